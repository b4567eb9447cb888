/*
 * Reads yes/no settings, prints bytes as hex lines through the debug output and scales byte counts
 * to a number and a unit; the three functions share no state.
 */
#include "common/text-util.h"

#include "common/debug.h"

namespace Common {

bool parseBool(const String &val, bool &valAsBool) {
	if (val.equalsIgnoreCase("true") || val.equalsIgnoreCase("yes") || val == "1") {
		valAsBool = true;
		return true;
	}
	if (val.equalsIgnoreCase("false") || val.equalsIgnoreCase("no") || val == "0" || val.empty()) {
		valAsBool = false;
		return true;
	}
	return false;
}

void hexdump(const byte *data, int len, int bytesPerLine, int startOffset) {
	assert(1 <= bytesPerLine && bytesPerLine <= 32);
	for (int offset = 0; offset < len; offset += bytesPerLine) {
		String line = String::format("%06x: ", startOffset + offset);
		// Past the end of the data both loops pad with spaces, so the closing bar of a short last
		// line stays in its column.
		for (int i = 0; i < bytesPerLine; ++i) {
			if (offset + i < len)
				line += String::format("%02x ", data[offset + i]);
			else
				line += "   ";
			if ((i + 1) % 4 == 0)
				line += ' ';
		}
		line += " |";
		for (int i = 0; i < bytesPerLine; ++i) {
			if (offset + i < len) {
				byte c = data[offset + i];
				// A raw control byte such as a newline would break the line, so it shows as a dot.
				line += (c < 0x20 || c > 0x7E) ? '.' : (char)c;
			} else {
				line += ' ';
			}
		}
		line += "|\n";
		debugNoNewline(0, "%s", line.c_str());
	}
}

String getHumanReadableBytes(uint64 bytes, const char *&unitsOut) {
	if (bytes < 1024) {
		unitsOut = "B";
		return String::format("%lu", (unsigned long)bytes);
	}
	static const char *const kUnits[] = {"KB", "MB", "GB", "TB"};
	double value = bytes / 1024.0;
	int unit = 0;
	// Stops at TB, the last entry of kUnits, however large the value. 5242880 bytes start as 5120
	// KB and divide once more to "5.0" with "MB".
	while (value >= 1024 && unit < 3) {
		value /= 1024;
		++unit;
	}
	unitsOut = kUnits[unit];
	return String::format("%.1f", value);
}

} // End of namespace Common

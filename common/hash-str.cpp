#include "common/hash-str.h"

#include "common/textconsole.h"

namespace Common {

uint hashString(const char *p) {
	// The seed takes the first byte as signed, the loop the bytes as unsigned.
	uint hash = (uint)(int)(signed char)*p * 128u;
	uint size = 0;
	for (; *p; ++p, ++size)
		hash = (1000003 * hash) ^ (uint)(unsigned char)*p;
	return hash ^ size;
}

namespace {

// ASCII folding, as the C library's tolower does it in the "C" locale the program runs
// in, but without a call per byte and without depending on the locale.
struct FoldTable {
	byte lower[256];
	constexpr FoldTable() : lower() {
		for (int i = 0; i < 256; ++i)
			lower[i] = (byte)((i >= 'A' && i <= 'Z') ? i + ('a' - 'A') : i);
	}
};

constexpr FoldTable kFold;

} // namespace

uint hashIgnoreCase(const char *p) {
	// The seed folds the first byte as the C library does: a negative byte comes back
	// as its unsigned value.
	uint hash = (uint)kFold.lower[(byte)*p] * 128u;
	uint size = 0;
	for (; *p; ++p, ++size)
		hash = (1000003 * hash) ^ (uint)kFold.lower[(byte)*p];
	return hash ^ size;
}

bool equalsIgnoreCaseAscii(const char *x, const char *y) {
	byte a, b;
	do {
		a = kFold.lower[(byte)*x++];
		b = kFold.lower[(byte)*y++];
	} while (a && a == b);
	return a == b;
}

void unknownKeyError(const String &key) {
	error("Unknown key \"%s\"", key.c_str());
}

} // namespace Common

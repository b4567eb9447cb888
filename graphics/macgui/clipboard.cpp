/*
 * Moves styled text between the toolkit and the system clipboard. The styled text stays in
 * _clipboard and only its plain form goes to the system. On the way back that plain form is worked
 * out again and compared with what the system holds, so the styled copy is returned only while the
 * two agree. Other text is returned with the caller's format in front and its U+0001 characters
 * doubled, a pair that plainLine reads back as one character.
 */
#include "common/system.h"
#include "common/text-to-speech.h"
#include "graphics/macgui/window_manager.h"

namespace Graphics {

namespace {

// A hexadecimal number of `count` characters from s; a character that is not a digit counts
// as 0, and a number cut off by the end of the text reads what is there.
uint32 readHexAt(const Common::U32String &s, uint32 pos, int count) {
	uint32 value = 0;
	for (int i = 0; i < count; i++) {
		const uint32 c = pos + i < s.size() ? (uint32)s[pos + i] : 0;
		const uint32 lower = (c >= 'A' && c <= 'F') ? c - 'A' + 'a' : c;
		uint32 digit = 0;
		if (lower >= '0' && lower <= '9')
			digit = lower - '0';
		else if (lower >= 'a' && lower <= 'f')
			digit = lower - 'a' + 10;
		// The digits "2A" give 2 * 16 + 10 = 42.
		value = value * 16 + digit;
	}
	return value;
}

// One line without its formatting codes; a code cut off by the line's end ends the line.
void plainLine(const Common::U32String &line, Common::U32String &out) {
	const uint32 len = line.size();
	uint32 i = 0;
	while (i < len) {
		uint32 c = line[i];
		if (c == 1) {
			if (i + 1 >= len)
				return;
			i++;
			c = line[i];
			if (c == 1) {
				out += (Common::U32String::value_type)1;
				i++;
				continue;
			}
		}
		// U+000E starts a code with or without a U+0001 before it. Another character is text, and
		// a single U+0001 in front of it is dropped.
		if (c != 14) {
			out += (Common::U32String::value_type)c;
			i++;
			continue;
		}
		if (i + 1 >= len)
			return;
		const uint32 code = line[i + 1];
		uint32 skip;
		// skip counts from the U+000E itself: '+' takes 6, the marker, the '+' and four more
		// characters. For '*' with the digits 05 it is 4 + 5 = 9.
		switch (code) {
			case '+':
			case '-':
			case 't':
				skip = 6;
				break;
			case '*':
			case 'l':
				skip = 4 + readHexAt(line, i + 2, 2);
				break;
			case '[':
				skip = 14;
				break;
			case ']':
				skip = 2;
				break;
			case 'i': {
				// Two characters after the 'i' are passed over, then come a counted text, the
				// counted name, two more characters and a last counted text. Only the name is
				// written out, in brackets.
				uint32 p = i + 4;
				p += 2 + readHexAt(line, p, 2);
				const uint32 nameLen = readHexAt(line, p, 2);
				const uint32 nameStart = p + 2;
				p = nameStart + nameLen + 2;
				p += 2 + readHexAt(line, p, 2);
				out += Common::U32String("[");
				for (uint32 k = nameStart; k < nameStart + nameLen && k < len; k++)
					out += line[k];
				out += Common::U32String("]");
				if (p > len)
					return;
				i = p;
				continue;
			}
			case 'T': {
				const uint32 sub = i + 2 < len ? (uint32)line[i + 2] : 0;
				if (sub == 'B' || sub == 'C' || sub == 'Z' || sub == '`' || sub == 'r')
					skip = 3;
				else if (sub == 'c')
					skip = 5;
				else
					skip = 2;
				break;
			}
			default:
				skip = 23;
				break;
		}
		if (i + skip > len)
			return;
		i += skip;
	}
}

} // namespace

Common::U32String MacWindowManager::convertToPlainText(const Common::U32String &str) {
	Common::U32String out;
	Common::U32String line;
	bool first = true;
	const uint32 len = str.size();
	uint32 i = 0;
	// The loop runs one step past the last character, so that the end of the text closes a line as
	// a line end does: "a\r\nb\n" gives "a\nb".
	while (i <= len) {
		const bool atEnd = i == len;
		const uint32 c = atEnd ? 0 : (uint32)str[i];
		if (atEnd || c == '\r' || c == '\n') {
			// An empty last line after a final line end is dropped.
			if (atEnd && line.empty() && !first)
				break;
			if (!first)
				out += (Common::U32String::value_type)'\n';
			plainLine(line, out);
			line.clear();
			first = false;
			if (atEnd)
				break;
			if (c == '\r' && i + 1 < len && str[i + 1] == '\n')
				i++;
			i++;
			continue;
		}
		line += (Common::U32String::value_type)c;
		i++;
	}
	return out;
}

// For "a\r\nb" the count is 2 with skipCR and 3 without.
int MacWindowManager::getTextLength(const Common::U32String &str, bool skipCR) {
	int n = 0;
	for (uint32 i = 0; i < str.size(); i++)
		if (str[i] != '\n' && !(skipCR && str[i] == '\r'))
			n++;
	return n;
}

void MacWindowManager::setTextInClipboard(const Common::U32String &str) {
	_clipboard = str;
	if (g_system)
		g_system->setTextInClipboard(convertToPlainText(str));
}

Common::U32String MacWindowManager::getTextFromClipboard(const Common::U32String &format, int *size) {
	const Common::U32String system = g_system ? g_system->getTextFromClipboard() : Common::U32String();
	if (!_clipboard.empty()) {
		const Common::U32String plain = convertToPlainText(_clipboard);
		if (plain == system) {
			if (size)
				*size = getTextLength(plain, false);
			return _clipboard;
		}
	}
	if (size)
		*size = getTextLength(system, true);
	// Another program's text is plain: a U+0001 in it is a character, never a code.
	Common::U32String escaped = format;
	for (uint32 i = 0; i < system.size(); i++) {
		if (system[i] == 1)
			escaped += (Common::U32String::value_type)1;
		escaped += system[i];
	}
	return escaped;
}

void MacWindowManager::sayText(const Common::U32String &text) const {
	if (!_ttsEnabled || !g_system)
		return;
	if (Common::TextToSpeechManager *tts = g_system->getTextToSpeechManager())
		tts->speak(text, Common::TextToSpeechManager::INTERRUPT);
}

} // namespace Graphics

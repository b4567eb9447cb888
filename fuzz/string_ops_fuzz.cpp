// Outside text (file names, archive member names, game strings) through the string
// operations: wildcard matching, path normalisation, wrapping and the printable forms.
// Input: a width byte, then the text, a zero byte, and a pattern.
#include "common/str.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	const uint32 width = data[0] % 40;
	const char *rest = (const char *)data + 1;
	const size_t restSize = size - 1;
	const char *zero = (const char *)memchr(rest, 0, restSize);
	Common::String text(rest, (uint32)(zero ? zero - rest : restSize));
	Common::String pattern;
	if (zero)
		pattern = Common::String(zero + 1, (uint32)(rest + restSize - zero - 1));

	Common::matchString(text.c_str(), pattern.c_str(), false, nullptr);
	Common::matchString(text.c_str(), pattern.c_str(), true, "/");
	Common::matchString(text.c_str(), pattern.c_str(), false, "");

	Common::String normal = Common::normalizePath(text, '/');
	if (Common::normalizePath(normal, '/') != normal)
		__builtin_trap(); // normalising twice changes nothing
	Common::lastPathComponent(text, '/');
	Common::stripLastPathComponent(text, '/');

	Common::String wrapped(text);
	wrapped.wordWrap(width);
	if (width > 0) {
		uint32 line = 0;
		for (uint32 i = 0; i < wrapped.size(); ++i) {
			line = wrapped[i] == '\n' ? 0 : line + 1;
			if (line > width)
				__builtin_trap(); // a line longer than asked for
		}
	}

	Common::makePrintable(text, width & 1);
	Common::percentEncode(text);
	text.numericValue();
	Common::String trimmed(text);
	trimmed.trim();
	text.find(pattern.c_str());
	text.rfind(pattern.c_str());
	text.findFirstOf(pattern);
	text.findLastNotOf(pattern);
	return 0;
}

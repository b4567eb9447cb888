#include "engines/quarn/gfx/bidi_text.h"

#include "engines/quarn/detection/detection.h"

#include "common/util.h"

#include <string.h>

#include <vector>

namespace Quarn {

namespace {

bool isEscape(byte b) {
	return b == 0xFF || b == 0xFE;
}

bool isDigit(byte b) {
	return b >= '0' && b <= '9';
}

// Reverses text[from, to) into its place, numbers kept in reading order: a ',' between two
// digits belongs to the number, and so does a '-' just before it at the start or after a space.
void turnSegment(byte *text, int from, int to, std::vector<byte> &work) {
	if (to - from < 2)
		return;
	work.clear();
	for (int i = to - 1; i >= from;) {
		if (!isDigit(text[i])) {
			work.push_back(text[i--]);
			continue;
		}
		int j = i;
		while (j > from && (isDigit(text[j - 1]) ||
		                    (text[j - 1] == ',' && j - 2 >= from && isDigit(text[j - 2]) && isDigit(text[j]))))
			--j;
		if (j > from && text[j - 1] == '-' && (j - 1 == from || text[j - 2] == ' '))
			--j;
		work.insert(work.end(), text + j, text + i + 1);
		i = j - 1;
	}
	memcpy(text + from, work.data(), work.size());
}

} // namespace

void turnTextRightToLeft(byte *text, bool ignoreVerb, int size, byte gameId) {
	if (!text || size <= 0)
		return;
	const int len = (int)strnlen((const char *)text, (size_t)size);
	if (len == size) // no end inside the buffer: leave it as it is
		return;
	const bool marked = text[0] == 127;

	int p = 0;
	if (gameId == GID_MONKEY2 && text[0] == 7) {
		// The wait mark goes behind the leading escapes, where it is not turned round.
		int e = 1;
		while (e + 3 < len && isEscape(text[e]))
			e += 4;
		memmove(text, text + 1, (size_t)(e - 1));
		text[e - 1] = 7;
		p = e;
	} else {
		while (p + 3 < len && isEscape(text[p]))
			p += 4;
		if (gameId == GID_ATLANTIS && p < len && text[p] == 127)
			++p;
	}

	std::vector<byte> work;
	work.reserve(384);
	int from = p;
	while (p < len) {
		const byte c = text[p];
		if (c == 13) {
			turnSegment(text, from, p, work);
			from = ++p;
			continue;
		}
		if (!isEscape(c) || p + 1 >= len) {
			++p;
			continue;
		}
		const byte code = text[p + 1];
		if (ignoreVerb && code == 8) {
			// Swapped, so that turning the segment round puts it back in its order.
			text[p + 1] = c;
			text[p] = code;
			p += 2;
			continue;
		}
		turnSegment(text, from, p, work);
		if (code == 2 || code == 3)
			return;
		p += code == 10 || code == 12 ? 4 : 2;
		from = p = MIN(p, len);
	}
	turnSegment(text, from, len, work);

	if (ignoreVerb || len + 2 > size)
		return;
	if (gameId == GID_ATLANTIS && marked) {
		text[len] = 0x80;
		text[len + 1] = 0;
	} else if (gameId == GID_MONKEY2) {
		text[len] = '@';
		text[len + 1] = 0;
	}
}

} // namespace Quarn

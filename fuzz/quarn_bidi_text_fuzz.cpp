// Any bytes as a Hebrew text turned round for display: every read and write must stay inside
// the buffer, whatever escapes, line ends and numbers it holds. The first byte gives the
// game's marks and the verb flag; the buffer is the rest, ended or not.
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/gfx/bidi_text.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1 || size > 4096)
		return 0;
	static const byte kGames[4] = {Quarn::GID_ATLANTIS, Quarn::GID_MONKEY2, Quarn::GID_LOOM, 255};
	std::vector<byte> buf(data + 1, data + size);
	Quarn::turnTextRightToLeft(buf.data(), (data[0] & 4) != 0, (int)buf.size(), kGames[data[0] & 3]);
	return 0;
}

#ifndef TEST_SUPPORT_AUDIO_PSID_FILE_H
#define TEST_SUPPORT_AUDIO_PSID_FILE_H

// The header of a one-song PSID (version 2, PAL, the 6581) whose code loads at $1000.

#include "common/types.h"

#include <string>

namespace TestSupport {

inline std::string psidHeader(uint16 init, uint16 play) {
	std::string h(0x7C, '\0');
	auto put16 = [&](size_t at, uint16 v) {
		h[at] = (char)(v >> 8);
		h[at + 1] = (char)v;
	};
	h.replace(0, 4, "PSID");
	put16(0x04, 2);
	put16(0x06, 0x7C);
	put16(0x08, 0x1000); // load address
	put16(0x0A, init);
	put16(0x0C, play);
	put16(0x0E, 1); // songs
	put16(0x10, 1); // start song
	put16(0x76, 0x14);
	return h;
}

} // namespace TestSupport

#endif

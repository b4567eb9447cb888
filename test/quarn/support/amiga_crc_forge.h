#ifndef TEST_QUARN_SUPPORT_AMIGA_CRC_FORGE_H
#define TEST_QUARN_SUPPORT_AMIGA_CRC_FORGE_H

// Four bytes chosen to give any CRC-32 (zlib's), for sound resources the Amiga version-2 player
// recognises by the checksum of their payload.

#include "common/types.h"

namespace QuarnTest {

inline uint32 crcEntry(uint32 i) {
	for (int k = 0; k < 8; ++k)
		i = (i & 1) ? 0xEDB88320 ^ (i >> 1) : i >> 1;
	return i;
}

// The four bytes whose CRC-32 is target.
inline void forgeCrc(uint32 target, byte out[4]) {
	uint32 t = target ^ 0xFFFFFFFF;
	for (int n = 0; n < 4; ++n) {
		uint32 k = 0;
		while ((crcEntry(k) >> 24) != (t >> 24))
			++k;
		t = ((t ^ crcEntry(k)) << 8) | k;
	}
	t ^= 0xFFFFFFFF;
	for (int i = 0; i < 4; ++i)
		out[i] = (byte)(t >> (8 * i));
}

} // namespace QuarnTest

#endif

#ifndef TEST_QUARN_ENGINE_PLAYERS_AMIGA_SOUND_H
#define TEST_QUARN_ENGINE_PLAYERS_AMIGA_SOUND_H

// Sound resources of the version-2 Amiga games written for a recognition row: the payload
// checksum covers four bytes at 10 that are chosen to give the row's CRC-32, and the samples are
// sine tones at the places the row names.

#include "amiga_crc_forge.h"
#include "sound_rig.h"

#include <cmath>

namespace QuarnTest {

// A resource of size bytes (its length word at 0), forged for key, with a sine of the given
// cycles per sample over [from, from + count).
inline Bytes forgedSound(uint32 key, uint32 size) {
	Bytes b(size, 0);
	b[0] = size & 0xFF;
	b[1] = (size >> 8) & 0xFF;
	b[8] = 0;
	b[9] = 4;
	byte x[4];
	forgeCrc(key, x);
	for (int i = 0; i < 4; ++i)
		b[10 + i] = x[i];
	return b;
}

inline void putSine(Bytes &b, uint32 from, uint32 count, double cyclesPerSample) {
	for (uint32 i = 0; i < count && from + i < b.size(); ++i)
		b[from + i] = (int8)std::lround(100 * std::sin(2 * M_PI * cyclesPerSample * i)) & 0xFF;
}

} // namespace QuarnTest

#endif

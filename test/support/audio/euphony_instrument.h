#ifndef TEST_SUPPORT_AUDIO_EUPHONY_INSTRUMENT_H
#define TEST_SUPPORT_AUDIO_EUPHONY_INSTRUMENT_H

// The 48-byte FM-Towns instrument the Euphony tests play: one sine operator (S1, multiple 1)
// at full level, the others silent.

#include <cstdint>
#include <vector>

namespace TestSupport {

inline std::vector<uint8_t> euphonySineInstrument() {
	std::vector<uint8_t> d(48, 0);
	for (int k = 0; k < 4; ++k) {
		d[8 + k] = 0x01;
		d[12 + k] = k ? 0x7F : 0x00;
		d[16 + k] = 0x1F;
		d[28 + k] = 0x0F;
	}
	d[32] = 0x07;
	d[33] = 0xC0;
	return d;
}

} // namespace TestSupport

#endif

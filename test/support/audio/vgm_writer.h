#ifndef TEST_SUPPORT_AUDIO_VGM_WRITER_H
#define TEST_SUPPORT_AUDIO_VGM_WRITER_H

// A VGM file (version 1.50) of YM2612 register writes and waits, for players such as libgme.

#include "common/types.h"

#include <algorithm>
#include <string>

namespace TestSupport {

class VgmWriter {
public:
	void write(int part, int reg, int value) {
		_data += (char)(part ? 0x53 : 0x52);
		_data += (char)reg;
		_data += (char)value;
	}
	// Waits of 44100 Hz samples.
	void wait(int samples) {
		_samples += (uint32)samples;
		for (int left = samples; left > 0; left -= 65535) {
			const int n = std::min(left, 65535);
			_data += (char)0x61;
			_data += (char)(n & 0xFF);
			_data += (char)(n >> 8);
		}
	}
	// The whole file, for a YM2612 of the clock.
	std::string file(uint32 clock) const {
		std::string h(0x100, '\0');
		auto le32 = [&](size_t at, uint32 v) {
			for (int i = 0; i < 4; ++i)
				h[at + i] = (char)(v >> (8 * i));
		};
		const std::string data = _data + (char)0x66;
		h.replace(0, 4, "Vgm ");
		le32(0x04, (uint32)(h.size() + data.size() - 4));
		le32(0x08, 0x150);
		le32(0x18, _samples);
		le32(0x2C, clock);
		le32(0x34, 0x100 - 0x34); // the data follow the header
		return h + data;
	}

private:
	std::string _data;
	uint32 _samples = 0;
};

} // namespace TestSupport

#endif

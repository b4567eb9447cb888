#ifndef TEST_SUPPORT_AUDIO_PROTRACKER_MODULE_H
#define TEST_SUPPORT_AUDIO_PROTRACKER_MODULE_H

// A 4-channel ProTracker ("M.K.") module of one sample, the wave looped whole at volume 64, and
// patterns played in order: period(row, channel) is a cell's note, 0 for an empty cell.

#include "common/types.h"

#include <string>

namespace TestSupport {

template<class PeriodFn>
std::string protrackerModule(const std::string &wave, int patterns, PeriodFn period) {
	std::string m(20, '\0');
	for (int s = 0; s < 31; ++s) {
		std::string header(30, '\0');
		if (s == 0) {
			const uint16 words = (uint16)(wave.size() / 2);
			header[22] = (char)(words >> 8);
			header[23] = (char)words;
			header[25] = 64;
			header[28] = (char)(words >> 8);
			header[29] = (char)words;
		}
		m += header;
	}
	m += (char)patterns;
	m += (char)127;
	std::string order(128, '\0');
	for (int p = 0; p < patterns; ++p)
		order[p] = (char)p;
	m += order;
	m += "M.K.";
	for (int row = 0; row < patterns * 64; ++row)
		for (int channel = 0; channel < 4; ++channel) {
			const uint16 note = period(row, channel);
			m += (char)(note >> 8);
			m += (char)note;
			m += (char)(note ? 0x10 : 0); // sample 1, no effect
			m += '\0';
		}
	return m + wave;
}

} // namespace TestSupport

#endif

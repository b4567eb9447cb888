#ifndef TEST_SUPPORT_AUDIO_ZERO_CROSSINGS_H
#define TEST_SUPPORT_AUDIO_ZERO_CROSSINGS_H

// The pitch of a held tone from the rising zero crossings of the left channel of stereo
// frames from..to; 0 when it crosses 100 times or fewer.

#include "common/types.h"

#include <cstddef>
#include <vector>

namespace TestSupport {

inline double crossingsHz(const std::vector<int16> &stereo, size_t from, size_t to, double rate) {
	int crossings = 0, first = -1, last = -1;
	for (size_t i = from + 1; i < to; ++i) {
		if (stereo[(i - 1) * 2] < 0 && stereo[i * 2] >= 0) {
			if (first < 0)
				first = (int)i;
			last = (int)i;
			++crossings;
		}
	}
	return crossings > 100 ? (crossings - 1) * rate / (last - first) : 0;
}

} // namespace TestSupport

#endif

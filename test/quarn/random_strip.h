#ifndef TEST_QUARN_RANDOM_STRIP_H
#define TEST_QUARN_RANDOM_STRIP_H

// Random strips for the codec round trips of the writer's tests and the engine's: runs, small
// steps, long runs and noise, all colours below a codec's limit.

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace strip_corpus {

// 8 x height colour numbers, row by row, each below colours.
inline std::vector<uint8_t> randomStrip(std::mt19937 &rng, int height, int colours) {
	std::vector<uint8_t> px((size_t)8 * height);
	size_t i = 0;
	int c = (int)(rng() % colours);
	while (i < px.size()) {
		const int mode = (int)(rng() % 4);
		const size_t n = 1 + rng() % (mode == 0 ? 300 : 12);
		for (size_t k = 0; k < n && i < px.size(); ++k, ++i) {
			if (mode == 1)
				c = std::min(colours - 1, std::max(0, c + (int)(rng() % 9) - 4));
			else if (mode == 2)
				c = (int)(rng() % colours);
			else if (mode == 3 && k % 2)
				c = (c + 1) % colours;
			px[i] = (uint8_t)c;
		}
	}
	return px;
}

} // namespace strip_corpus

#endif

/*
 * Fills the lookup tables the operators share, once, in the constructor. Sine and envelope are
 * held as logarithms, so an operator adds them and turns the sum into a signed sample through
 * level. rateIndex and rateShift say which row of kIncrement a rate uses and how often it steps.
 */
#include "audio/softsynth/fmtowns_pc98/fmsynth_tables.h"

#include <cmath>

// A rate index is the row number times 8, and three bits of the tick count choose the column.
const uint8 TownsPC98_FmSynthTables::kIncrement[152] = {
    0,  1,  0,  1,  0,  1,  0,  1,  // 0
    0,  1,  0,  1,  1,  1,  0,  1,  // 1
    0,  1,  1,  1,  0,  1,  1,  1,  // 2
    0,  1,  1,  1,  1,  1,  1,  1,  // 3
    1,  1,  1,  1,  1,  1,  1,  1,  // 4
    1,  1,  1,  2,  1,  1,  1,  2,  // 5
    1,  2,  1,  2,  1,  2,  1,  2,  // 6
    1,  2,  2,  2,  1,  2,  2,  2,  // 7
    2,  2,  2,  2,  2,  2,  2,  2,  // 8
    2,  2,  2,  4,  2,  2,  2,  4,  // 9
    2,  4,  2,  4,  2,  4,  2,  4,  // 10
    2,  4,  4,  4,  2,  4,  4,  4,  // 11
    4,  4,  4,  4,  4,  4,  4,  4,  // 12
    4,  4,  4,  8,  4,  4,  4,  8,  // 13
    4,  8,  4,  8,  4,  8,  4,  8,  // 14
    4,  8,  8,  8,  4,  8,  8,  8,  // 15
    8,  8,  8,  8,  8,  8,  8,  8,  // 16
    16, 16, 16, 16, 16, 16, 16, 16, // 17: the fastest attack
    0,  0,  0,  0,  0,  0,  0,  0,  // 18: rates that never step
};

namespace {

// Detune rows 1 to 3 per key code, before the rate-shift scaling; row 0 is all zeros.
const uint8 kDetuneBase[3][32] = {
    {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 8, 8},
    {1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 16, 16, 16},
    {2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 20, 22, 22, 22, 22},
};

} // namespace

TownsPC98_FmSynthTables::TownsPC98_FmSynthTables(int chipRateShift, bool sixChannels) {
	for (int i = 0; i < 4096; ++i)
		frequency[i] = i << (11 - chipRateShift);

	// Rows 4 to 7 mirror rows 0 to 3 with the sign turned.
	for (int k = 0; k < 32; ++k) {
		detune[k] = 0;
		detune[4 * 32 + k] = 0;
		for (int row = 1; row < 4; ++row) {
			const int32 v = (int32)kDetuneBase[row - 1][k] << (6 - chipRateShift);
			detune[row * 32 + k] = v;
			detune[(row + 4) * 32 + k] = -v;
		}
	}

	for (int i = 0; i < 1024; ++i) {
		// The odd numerator samples between the zero crossings, where the logarithm would be
		// infinite. Bit 0 carries the sign: entry 0 is 2 * 2137 = 4274, entry 512 is 4275.
		const double s = std::sin((2 * i + 1) * M_PI / 1024.0);
		const int32 r = (int32)std::floor(256.0 * std::log2(1.0 / std::fabs(s)) + 0.5);
		sine[i] = 2 * r + (s < 0 ? 1 : 0);
	}

	// Each block of 512 entries halves the one before, from a peak of 8168. Odd indices are
	// negative, matching the sign bit in sine. The 13 blocks end at index 6655, the limit generate
	// tests.
	for (int j = 0; j < 256; ++j) {
		const int32 v = (int32)(65536.0 / std::pow(2.0, (j + 1) / 256.0));
		const int32 e = ((v >> 5) + ((v >> 4) & 1)) * 4;
		for (int k = 0; k < 13; ++k) {
			level[512 * k + 2 * j] = e >> k;
			level[512 * k + 2 * j + 1] = -(e >> k);
		}
	}

	// The six-channel chips step their slowest rates two codes later.
	const int firstStepping = sixChannels ? 34 : 32;
	for (int n = 0; n < 130; ++n) {
		uint8 index;
		if (n < firstStepping)
			index = 144;
		else if (sixChannels && n < 38)
			index = 0;
		else if (sixChannels && n < 40)
			index = 16;
		else if (n < 80)
			index = (uint8)(((n - (sixChannels ? 40 : 32)) & 3) * 8);
		else if (n < 92)
			index = (uint8)(32 + (n - 80) * 8);
		else
			index = 128;
		rateIndex[n] = index;
		// For n = 50 the shift is 11 - 18 / 4 = 7 and the index 16, on both kinds of chip. From 76
		// up every tick steps, and only the row makes rates faster.
		rateShift[n] = (n >= 32 && n < 76) ? (uint8)(11 - (n - 32) / 4) : 0;
	}
}

// The two-pixel blend against each channel's own floor((x + y) / 2), in every layout: bits
// outside the channels are 0 in the result, and no channel's halving reaches the one below.
#include "graphics/scaler/pixel_blend.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct Channel {
	int shift, bits;
};

uint32 channelMean(uint32 x, uint32 y, const std::vector<Channel> &channels) {
	uint32 out = 0;
	for (const Channel &c : channels) {
		const uint32 mask = (1u << c.bits) - 1;
		out |= ((((x >> c.shift) & mask) + ((y >> c.shift) & mask)) / 2) << c.shift;
	}
	return out;
}

template<class L>
void expectChannelMeans(const std::vector<Channel> &channels, uint32 valueMask) {
	typedef typename L::Pixel P;
	std::vector<uint32> values = {0, valueMask, 0x0821, 0xF7DE, 0x8000, 0x7FFF, 0x01010101, 0xFEFEFEFE, 0xFF000000};
	std::mt19937 rng(5);
	for (int i = 0; i < 200; ++i)
		values.push_back(rng() & valueMask);
	for (uint32 x : values)
		for (uint32 y : values) {
			x &= valueMask, y &= valueMask;
			ASSERT_EQ((uint32)ScalerBlend::avg<L>((P)x, (P)y), channelMean(x, y, channels))
			    << std::hex << x << " " << y;
		}
}

TEST(PixelBlend, TwoPixelMeanIsEachChannelsFloor) {
	expectChannelMeans<ScalerBlend::Layout565>({{11, 5}, {5, 6}, {0, 5}}, 0xFFFF);
	expectChannelMeans<ScalerBlend::Layout555>({{10, 5}, {5, 5}, {0, 5}}, 0xFFFF);
	expectChannelMeans<ScalerBlend::Layout8888>({{24, 8}, {16, 8}, {8, 8}, {0, 8}}, 0xFFFFFFFF);
	expectChannelMeans<ScalerBlend::Layout888>({{16, 8}, {8, 8}, {0, 8}}, 0xFFFFFFFF);
}

} // namespace

// The blend blitter against pixman's compositing operators on the same pixels. pixman works
// on premultiplied ARGB and divides by 255 with rounding; the blitter shifts by 8, so the
// two agree within two steps where their operators mean the same.
#include "graphics/blit/blend_blit.h"

#include "blend_forms.h"

#include "support/outside_tool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#ifdef HAVE_PIXMAN
#include <pixman.h>
#endif

using Graphics::BlendBlit;

namespace {

#ifdef HAVE_PIXMAN

const int kW = 64, kH = 16;

typedef TestSupport::BlendForm Impl;

std::vector<Impl> implementations() {
	return TestSupport::blendForms();
}

uint32 channel(uint32 rgba, int shift) {
	return (rgba >> shift) & 0xFF;
}

// RGBA32 (straight alpha) to pixman's premultiplied a8r8g8b8.
uint32 toPremultiplied(uint32 p) {
	const uint32 a = p & 0xFF;
	uint32 out = a << 24;
	for (int i = 0; i < 3; ++i) {
		const uint32 c = channel(p, 24 - 8 * i);
		out |= ((c * a + 127) / 255) << (16 - 8 * i);
	}
	return out;
}

// Blends src over dst with ours and with pixman's operator; answers the largest difference
// of a colour channel among the pixels that pass the filter.
template<class Filter>
int largestDifference(const Impl &impl, const std::vector<uint32> &src, const std::vector<uint32> &dst,
                      Graphics::TSpriteBlendMode mode, pixman_op_t op, Filter filter) {
	std::vector<uint32> ours = dst;
	BlendBlit::Args a = BlendBlit::makeBlitArgs((byte *)ours.data(), (const byte *)src.data(), kW * 4, kW * 4, 0, 0, kW,
	                                            kH, 256, 256, 0, 0, 0xFFFFFFFF, 0);
	impl.blit(a, mode, Graphics::ALPHA_FULL);

	std::vector<uint32> psrc(src.size()), pdst(dst.size());
	for (size_t i = 0; i < src.size(); ++i) {
		psrc[i] = toPremultiplied(src[i]);
		pdst[i] = toPremultiplied(dst[i]);
	}
	pixman_image_t *s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, psrc.data(), kW * 4);
	pixman_image_t *d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, pdst.data(), kW * 4);
	pixman_image_composite32(op, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
	pixman_image_unref(s);
	pixman_image_unref(d);

	int worst = 0;
	for (size_t i = 0; i < src.size(); ++i) {
		if (!filter(src[i], dst[i]))
			continue;
		for (int c = 0; c < 3; ++c) {
			const int mine = (int)channel(ours[i], 24 - 8 * c), theirs = (int)((pdst[i] >> (16 - 8 * c)) & 0xFF);
			worst = std::max(worst, std::abs(mine - theirs));
		}
	}
	return worst;
}

std::vector<uint32> randomPixels(uint32 seed, bool opaque) {
	std::mt19937 rng(seed);
	std::vector<uint32> v((size_t)kW * kH);
	const uint32 alphas[] = {0, 255, 1, 128};
	for (uint32 &p : v)
		p = (rng() & 0xFFFFFF00) | (opaque ? 255 : rng() % 2 ? alphas[rng() % 4] : rng() & 0xFF);
	return v;
}

#endif

} // namespace

TEST(BlendBlitAgainstPixman, NormalIsOverMultiplyIsMultiplyAddIsAdd) {
#ifndef HAVE_PIXMAN
	if (!TestSupport::checkAvailable(false, "pixman (libpixman-1-dev)"))
		GTEST_SKIP() << "built without pixman";
#else
	const std::vector<uint32> translucent = randomPixels(1, false), opaque = randomPixels(2, true);
	const std::vector<uint32> background = randomPixels(3, true);
	auto all = [](uint32, uint32) { return true; };
	for (const Impl &impl : implementations()) {
		// Over an opaque destination.
		EXPECT_LE(largestDifference(impl, translucent, background, Graphics::BLEND_NORMAL, PIXMAN_OP_OVER, all), 2)
		    << impl.name;
		// An opaque source multiplies. (S D) >> 8 against pixman's rounded S D / 255 differs by
		// 2 for some pairs (1392 of the 65536), so 2 is the bound here as for the others.
		EXPECT_LE(largestDifference(impl, opaque, background, Graphics::BLEND_MUL, PIXMAN_OP_MULTIPLY, all), 2)
		    << impl.name;
		// Sums below 256, where pixman's saturation and our wrap agree.
		auto noCarry = [](uint32 s, uint32 d) {
			const uint32 a = s & 0xFF;
			for (int shift = 8; shift < 32; shift += 8)
				if (channel(s, shift) * a / 255 + 1 + channel(d, shift) >= 256)
					return false;
			return true;
		};
		EXPECT_LE(largestDifference(impl, translucent, background, Graphics::BLEND_ADD, PIXMAN_OP_ADD, noCarry), 2)
		    << impl.name;
	}
#endif
}

// Soft shadows: the square's bands and corner, and the rounded square's stack of rings.
#include "renderer_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Graphics::PixelFormat;
using Graphics::VectorRenderer;
using Graphics::VectorRendererSpec;
using VectorTest::Open;
using VectorTest::Scene;

namespace {

const uint32 kWhite = 0xFFFFFFFF;

// A channel of white after blends of black at the alphas, one after the other.
int afterBlends(const std::vector<int> &alphas) {
	int v = 255;
	for (int a : alphas)
		v = (v * (256 - (a & 255))) >> 8;
	return v;
}

struct ShadowScene {
	explicit ShadowScene(const PixelFormat &f, int w = 30, int h = 30)
	    : scene(f, false, w, h, f.bytesPerPixel == 4 ? kWhite : VectorTest::pixelOf(f, 255, 255, 255)), r32(f) {
		r32.setSurface(&scene.surface.surface());
	}
	int channel(int x, int y) const { return (int)(scene.at(x, y) & 0xFF); }
	Scene scene;
	Open<VectorRendererSpec<uint32>> r32;
};

} // namespace

TEST(VectorShadows, SquareShadowOfOffset3FadesOverTheOffset) {
	ShadowScene s(PixelFormat::createFormatARGB8888());
	const int x = 5, y = 5, w = 8, h = 6;
	s.r32.squareShadow(x, y, w, h, 3);
	// The right band: 170 next to the square, 85 outside it; 256 wraps to 0 on its own column.
	for (int row = y + 3; row < y + h; ++row) {
		EXPECT_EQ(s.channel(x + w - 1, row), 255) << row;
		EXPECT_EQ(s.channel(x + w, row), 85) << row;
		EXPECT_EQ(s.channel(x + w + 1, row), 170) << row;
		EXPECT_EQ(s.channel(x + w + 2, row), 255) << row;
	}
	EXPECT_EQ(s.channel(x + w, y + 2), 255);
	// The bottom band from column x + 3, and the corner at 170, 113, 85, 56.
	EXPECT_EQ(s.channel(x + 2, y + h), 255);
	EXPECT_EQ(s.channel(x + 3, y + h), 85);
	EXPECT_EQ(s.channel(x + 3, y + h + 1), 170);
	EXPECT_EQ(s.channel(x + 3, y + h + 2), 255);
	EXPECT_EQ(s.channel(x + w, y + h), 85);
	EXPECT_EQ(s.channel(x + w + 1, y + h), 142);
	EXPECT_EQ(s.channel(x + w, y + h + 1), 170);
	EXPECT_EQ(s.channel(x + w + 1, y + h + 1), 199);
	for (int i = 0; i < 30; ++i) {
		EXPECT_EQ(s.channel(i, y + h + 2), 255) << i;
		EXPECT_EQ(s.channel(x + w + 2, i), 255) << i;
	}
}

TEST(VectorShadows, SquareShadowEdgeCases) {
	struct Case {
		const char *what;
		int w, h, s;
		int changed; // pixels that differ from white
	};
	const std::vector<Case> cases = {
	    {"offset 1: only alpha 0 on the square's own edge", 6, 6, 1, 0},
	    {"7 x 7, offset 7: only the corner", 7, 7, 7, 6 * 6},
	    {"lower than the offset: no right band", 10, 3, 4, 6 * 3 + 3 * 3},
	};
	for (const Case &c : cases) {
		ShadowScene s(PixelFormat::createFormatARGB8888());
		s.r32.squareShadow(2, 2, c.w, c.h, c.s);
		int changed = 0;
		for (int y = 0; y < 30; ++y) {
			for (int x = 0; x < 30; ++x)
				changed += s.scene.at(x, y) != kWhite;
		}
		EXPECT_EQ(changed, c.changed) << c.what;
	}
}

TEST(VectorShadows, RoundedShadowRingsByIntensityAndFillMode) {
	// r = 0 makes plain rectangles: a pixel below the shape's bottom-right corner lies in
	// every ring, the outer ring's corner in those of inset 0 only. The shape is large
	// enough for all s + 1 rings (a ring narrower or lower than 2r ends the stack).
	struct Case {
		const char *what;
		PixelFormat format;
		uint32 mode, intensity;
		int s;
		std::vector<int> all, outer; // the alphas that reach each pixel
	};
	const PixelFormat argb = PixelFormat::createFormatARGB8888();
	const PixelFormat rgb565 = PixelFormat::createFormatRGB565();
	const std::vector<Case> cases = {
	    {"half intensity: 11 rings, each inset twice",
	     argb,
	     VectorRenderer::kShadowFillConstant,
	     0x8000,
	     5,
	     std::vector<int>(11, 4),
	     {4, 4}},
	    {"32-bit exponential alphas",
	     argb,
	     VectorRenderer::kShadowFillExponential,
	     0x10000,
	     11,
	     {4, 6, 9, 13, 19, 28, 42, 63, 94, 141, 211, 316},
	     {4}},
	    {"double intensity steps by two", argb, VectorRenderer::kShadowFillConstant, 0x20000, 6, {4, 4, 4, 4}, {4}},
	};
	for (const Case &c : cases) {
		ShadowScene s(c.format, 40, 40);
		s.r32.setShadowFillMode((int)c.mode);
		const int x = 4, y = 4, w = 12, h = 14;
		s.r32.roundedSquareShadow(x, y, 0, w, h, c.s, c.intensity);
		EXPECT_EQ(s.channel(x + w, y + h), afterBlends(c.all)) << c.what;
		EXPECT_EQ(s.channel(x + w + c.s, y + h + c.s), afterBlends(c.outer)) << c.what;
		EXPECT_EQ(s.channel(x + w + c.s + 1, y + h), 255) << c.what;
		// Beside the shape's straight sides nothing is blended under it.
		EXPECT_EQ(s.channel(x + w - 1, y + 3), 255) << c.what;
	}
	(void)rgb565;
}

TEST(VectorShadows, RoundedShadowAlphasOnNarrowPixels) {
	// 16-bit rings start at 8: 8, 12, ..., 202, then 303 taken as 47.
	VectorTest::Scene s(PixelFormat::createFormatRGB565(), false, 40, 40, 0xFFFF);
	Open<VectorRendererSpec<uint16>> r(PixelFormat::createFormatRGB565());
	r.setSurface(&s.surface.surface());
	r.roundedSquareShadow(4, 4, 0, 12, 10, 9, 0x10000);
	uint16 expected = 0xFFFF;
	for (int a : {8, 12, 18, 27, 40, 60, 90, 135, 202, 303 & 255})
		r.blendPixel(&expected, 0, (uint8)a);
	EXPECT_EQ(s.at(16, 14), expected);

	// On palette pixels the alphas of a short stack never reach 128: nothing changes.
	VectorTest::Scene p(PixelFormat::createFormatCLUT8(), false, 30, 30, 7);
	Open<VectorRendererSpec<uint8>> r8(PixelFormat::createFormatCLUT8());
	r8.setSurface(&p.surface.surface());
	r8.roundedSquareShadow(4, 4, 3, 12, 10, 3, 0x10000);
	for (int y = 0; y < 30; ++y) {
		for (int x = 0; x < 30; ++x)
			ASSERT_EQ(p.at(x, y), 7u) << x << "," << y;
	}
}

TEST(VectorShadows, EveryRowOfALargeCornerIsDarkenedOnce) {
	// One ring (offset 0) of radius 40: the walk meets some row distances twice, and rows
	// 32 apart must not be taken for one another.
	for (int radius : {5, 31, 40}) {
		ShadowScene s(PixelFormat::createFormatARGB8888(), 120, 120);
		s.r32.setShadowFillMode((int)VectorRenderer::kShadowFillConstant);
		const int x = 5, y = 5, w = 100, h = 100;
		s.r32.roundedSquareShadow(x, y, radius, w, h, 0, 0x10000);
		const int once = afterBlends({4});
		const int mid = x + w / 2;
		for (int row = y; row <= y + h; ++row) {
			const bool besideSides = row >= y + radius && row < y + h - radius;
			EXPECT_EQ(s.channel(mid, row), besideSides ? 255 : once) << "radius " << radius << " row " << row;
		}
	}
}

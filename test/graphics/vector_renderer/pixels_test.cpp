// The pixel routines: colours in each format, the blend of each pixel width, and the
// vertical gradient's table, colours and dither.
#include "renderer_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Graphics::PixelFormat;
using Graphics::VectorRendererSpec;
using VectorTest::Open;

namespace {

typedef Open<VectorRendererSpec<uint32>> Open32;
typedef Open<VectorRendererSpec<uint16>> Open16;
typedef Open<VectorRendererSpec<uint8>> Open8;

// The pixels of one gradient row, dither column 0 at the first.
template<class R>
std::vector<uint32> gradientRow(R &r, int y, int width = 4) {
	std::vector<decltype(r._fgColor)> row(width);
	r.fillGradientRow(row.data(), width, 0, y);
	return std::vector<uint32>(row.begin(), row.end());
}

} // namespace

TEST(VectorColors, AreOpaquePixelsOfTheFormat) {
	Open16 rgb565(PixelFormat::createFormatRGB565());
	rgb565.setForegroundColor(255, 255, 255);
	EXPECT_EQ(rgb565._fgColor, 0xFFFF);
	rgb565.setBackgroundColor(255, 0, 0);
	EXPECT_EQ(rgb565._bgColor, 0xF800);

	Open32 argb(PixelFormat::createFormatARGB8888());
	argb.setForegroundColor(255, 0, 0);
	EXPECT_EQ(argb._fgColor, 0xFFFF0000u);
	Open32 xrgb(PixelFormat::createFormatXRGB8888());
	xrgb.setBevelColor(1, 2, 3);
	EXPECT_EQ(xrgb.colorFromRGB(1, 2, 3), 0x00010203u);

	Open16 rgba4444(TestSupport::formatRGBA4444());
	EXPECT_EQ(rgba4444.colorFromRGB(0xFF, 0x80, 0x10), 0xF81Fu);

	// A palette format has no channels: every colour and the alpha mask are 0.
	Open8 clut(PixelFormat::createFormatCLUT8());
	clut.setForegroundColor(255, 255, 255);
	EXPECT_EQ(clut._fgColor, 0);
	EXPECT_EQ(clut._alphaMask, 0);
	clut.setGradientColors(0, 0, 0, 255, 255, 255);
	EXPECT_EQ(clut.gradientColorAt(5, 10), 0);
}

TEST(VectorBlend, MixesEachPixelWidthItsOwnWay) {
	struct Case {
		const char *what;
		uint32 dst, src;
		uint8 alpha;
		uint32 expected;
	};
	// 32 bits: dst + floor((src - dst) * alpha / 256) per channel, alpha toward full.
	const std::vector<Case> argb = {
	    {"alpha 0 keeps the colour, raises nothing", 0x00102030, 0xFFFFFFFF, 0, 0x00102030},
	    {"alpha 255 stores with full alpha", 0x00000000, 0x00123456, 255, 0xFF123456},
	    {"half of white over black", 0xFF000000, 0xFFFFFFFF, 128, 0xFF7F7F7F},
	    {"darkening rounds down", 0xFFFFFFFF, 0xFF000000, 200, 0xFF373737},
	    {"alpha channel a + (255 - a) * alpha / 256", 0x40FFFFFF, 0xFFFFFFFF, 100, 0x8AFFFFFF},
	};
	Open32 r32(PixelFormat::createFormatARGB8888());
	for (const Case &c : argb) {
		uint32 p = c.dst;
		r32.blendPixel(&p, c.src, c.alpha);
		EXPECT_EQ(p, c.expected) << c.what;
	}
	// An alpha channel the format lacks stays 0.
	Open32 x32(PixelFormat::createFormatXRGB8888());
	uint32 px = 0x00FFFFFF;
	x32.blendPixel(&px, 0x00000000, 100);
	EXPECT_EQ(px, 0x009B9B9Bu);

	// 16 bits: the fields in place, the alpha field toward full.
	const std::vector<Case> rgba4444 = {
	    {"alpha 0", 0x1230, 0xFFFF, 0, 0x1230},
	    {"half of white over transparent black", 0x0000, 0xFFFF, 128, 0x7777},
	    {"alpha 255", 0x0000, 0x1230, 255, 0x123F},
	};
	Open16 r16(TestSupport::formatRGBA4444());
	for (const Case &c : rgba4444) {
		uint16 p = (uint16)c.dst;
		r16.blendPixel(&p, (uint16)c.src, c.alpha);
		EXPECT_EQ(p, c.expected) << c.what;
	}

	// 8 bits: a threshold at 128.
	Open8 r8(PixelFormat::createFormatCLUT8());
	for (const auto &c : std::vector<std::pair<uint8, uint8>>{{127, 9}, {128, 3}, {254, 3}, {255, 3}}) {
		uint8 p = 9;
		r8.blendPixel(&p, 3, c.first);
		EXPECT_EQ(p, c.second) << "alpha " << (int)c.first;
	}
}

TEST(VectorBlend, SpansGiveTheSamePixelsAsSingleBlends) {
	// The vector span blend against the scalar blend, over many alphas, colours and lengths.
	for (const PixelFormat &f : {PixelFormat::createFormatARGB8888(), PixelFormat::createFormatXRGB8888(),
	                             PixelFormat::createFormatRGBA8888()}) {
		Open32 r(f);
		for (int alpha = 0; alpha < 256; alpha += 3) {
			std::vector<uint32> span(37), single(37);
			for (int i = 0; i < 37; ++i)
				span[i] = single[i] = 0x9E3779B9u * (uint32)(i + 1 + alpha);
			const uint32 color = 0x7F4A7C15u * (uint32)(alpha + 1);
			for (int i = 0; i < 37; ++i)
				r.blendPixel(&single[i], color, (uint8)alpha);
			r.blendSpan(span.data(), 37, color, (uint8)alpha);
			ASSERT_EQ(span, single) << f.toString().c_str() << " alpha " << alpha;
		}
	}
	for (const PixelFormat &f : {PixelFormat::createFormatRGB565(), TestSupport::formatRGBA4444()}) {
		Open16 r(f);
		for (int alpha = 0; alpha < 256; alpha += 3) {
			std::vector<uint16> span(37), single(37);
			for (int i = 0; i < 37; ++i)
				span[i] = single[i] = (uint16)(0x9E37u * (uint32)(i + 1 + alpha));
			const uint16 color = (uint16)(0x7F4Au * (uint32)(alpha + 1));
			for (int i = 0; i < 37; ++i)
				r.blendPixel(&single[i], color, (uint8)alpha);
			r.blendSpan(span.data(), 37, color, (uint8)alpha);
			ASSERT_EQ(span, single) << f.toString().c_str() << " alpha " << alpha;
		}
	}
}

TEST(VectorGradient, ColourFormulaReachesTheEndAndHonoursTheFactor) {
	Open32 r(PixelFormat::createFormatARGB8888());
	r.setGradientColors(255, 255, 255, 0, 0, 0); // white to black: negative deltas
	EXPECT_EQ(r.gradientColorAt(0, 100), 0xFFFFFFFFu);
	EXPECT_EQ(r.gradientColorAt(100, 100), 0xFF000000u);
	EXPECT_EQ(r.gradientColorAt(50, 100), 0xFF7F7F7Fu); // floor(255 - 127.5)
	EXPECT_EQ(r._gradientDeltaRed, -255);
	r.setGradientFactor(2);
	EXPECT_EQ(r.gradientColorAt(50, 100), 0xFF000000u);
	EXPECT_EQ(r.gradientColorAt(90, 100), 0xFF000000u);

	// 16 bits keep their deltas in place in the fields.
	Open16 r16(PixelFormat::createFormatRGB565());
	r16.setGradientColors(0, 0, 0, 255, 255, 255);
	EXPECT_EQ(r16._gradientDeltaRed, 0xF800);
	EXPECT_EQ(r16._gradientDeltaGreen, 0x07E0);
	EXPECT_EQ(r16.gradientColorAt(50, 100), 0x7BEFu);
	EXPECT_EQ(r16.gradientColorAt(100, 100), 0xFFFFu);
	r16.setGradientColors(255, 255, 255, 0, 0, 0);
	EXPECT_EQ(r16.gradientColorAt(50, 100), 0x7BEFu); // 0xF800 - 0x7C00 rounds down to 0x7800
}

TEST(VectorGradient, BlackToWhiteOver256RowsHas257Entries) {
	Open32 r(PixelFormat::createFormatARGB8888());
	r.setGradientColors(0, 0, 0, 255, 255, 255);
	r.buildGradientTable(256);
	ASSERT_EQ(r._gradientColors.size(), 257u);
	ASSERT_EQ(r._gradientIndexes.size(), 257u);
	EXPECT_EQ(r._gradientIndexes[0], 0);
	EXPECT_EQ(r._gradientColors[0], 0xFF000000u);
	for (int v = 1; v <= 254; ++v) {
		ASSERT_EQ(r._gradientIndexes[v], v + 1);
		ASSERT_EQ(r._gradientColors[v], 0xFF000000u | (uint32)v * 0x010101u);
	}
	EXPECT_EQ(r._gradientIndexes[255], 256);
	EXPECT_EQ(r._gradientIndexes[256], 257);
	EXPECT_EQ(r._gradientColors[255], 0xFFFFFFFFu);
	EXPECT_EQ(r._gradientColors[256], 0xFFFFFFFFu);
	// Row 1 lies in the two-row band of grey 0, in its third quarter, on an odd row: grey 1.
	EXPECT_EQ(gradientRow(r, 1), std::vector<uint32>(4, 0xFF010101u));
	EXPECT_EQ(gradientRow(r, 0), std::vector<uint32>(4, 0xFF000000u));
}

TEST(VectorGradient, DitherOfANarrowGradient) {
	// Blue 0 to 2 over 100 rows: table colours 0, 1, 2, 2 at rows 0, 50, 100, 101.
	for (const PixelFormat &f : {PixelFormat::createFormatARGB8888(), PixelFormat::createFormatXRGB8888()}) {
		Open32 r(f);
		r.setGradientColors(0, 0, 0, 0, 0, 2);
		r.buildGradientTable(100);
		ASSERT_EQ(r._gradientIndexes.size(), 4u);
		EXPECT_EQ(std::vector<int>(r._gradientIndexes.begin(), r._gradientIndexes.end()),
		          std::vector<int>({0, 50, 100, 101}));
		const uint32 a = r._alphaMask;
		const uint32 b0 = a, b1 = a | 1, b2 = a | 2;
		struct Case {
			int row;
			std::vector<uint32> pixels;
		};
		const std::vector<Case> cases = {
		    {13, {b0, b1, b0, b1}},
		    {25, {b1, b1, b1, b1}},
		    {26, {b0, b0, b0, b0}},
		    {38, {b0, b1, b0, b1}},
		    {49, {b1, b1, b1, b1}},
		    {63, {b1, b2, b1, b2}},
		    {100, {b2, b2, b2, b2}},
		    // Past the last band the lookup keeps to the last one.
		    {500, {b2, b2, b2, b2}},
		};
		for (const Case &c : cases)
			EXPECT_EQ(gradientRow(r, c.row), c.pixels) << f.toString().c_str() << " row " << c.row;
		// An odd first dither column starts the pattern on the other colour.
		std::vector<uint32> row(3);
		r.fillGradientRow(row.data(), 3, 1, 13);
		EXPECT_EQ(row, std::vector<uint32>({b1, b0, b1}));
	}
}

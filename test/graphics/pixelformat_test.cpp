/*
 * Checks how pixel values are split into 8-bit channels and packed again, and how formats are
 * named and compared. Unpacking fills the missing low bits from the high ones and packing cuts
 * them off, so the two cancel out for a packed value. The expected values are written out by hand
 * and not computed, which keeps them independent of the conversion.
 */
#include "graphics/pixelformat.h"

#include <gtest/gtest.h>

using Graphics::PixelFormat;

namespace {

struct UnpackCase {
	const char *name;
	PixelFormat format;
	uint32 color;
	uint8 a, r, g, b;
};

} // namespace

TEST(PixelFormat, UnpackingRepeatsTheHighBitsOfEachChannel) {
	// The arguments are the bytes per pixel, then the bits and then the shifts of red, green, blue
	// and alpha.
	const PixelFormat rgb332(1, 3, 3, 2, 0, 5, 2, 0, 0);
	const PixelFormat argb4444(2, 4, 4, 4, 4, 8, 4, 0, 12);
	const PixelFormat rgba7771(4, 7, 7, 7, 1, 25, 18, 11, 0);
	// Repeating the bits spreads a channel over 0 to 255: five bits 10000 become 10000100, which
	// is 132, and three bits 101 become 10110110, which is 182. One alpha bit gives 0 or 255.
	const UnpackCase cases[] = {
	    {"565 white", PixelFormat::createFormatRGB565(), 0xFFFF, 255, 255, 255, 255},
	    {"565 red 16", PixelFormat::createFormatRGB565(), 16u << 11, 255, 132, 0, 0},
	    {"565 green 63", PixelFormat::createFormatRGB565(), 63u << 5, 255, 0, 255, 0},
	    {"565 green 1", PixelFormat::createFormatRGB565(), 1u << 5, 255, 0, 4, 0},
	    {"5551 alpha only", PixelFormat::createFormatRGBA5551(), 0x0001, 255, 0, 0, 0},
	    {"5551 no alpha", PixelFormat::createFormatRGBA5551(), 0x0002, 0, 0, 0, 8},
	    {"1555 blue 1", PixelFormat::createFormatARGB1555(), 0x8001, 255, 0, 0, 8},
	    {"332 3-bit and 2-bit", rgb332, 0b101'011'10, 255, 182, 109, 170},
	    {"4444", argb4444, 0x8F31, 136, 255, 51, 17},
	    {"7-bit channels", rgba7771, (0x41u << 25) | (0x7Fu << 18) | (0x01u << 11) | 1, 255, 131, 255, 2},
	    {"8888", PixelFormat::createFormatARGB8888(), 0x80112233, 0x80, 0x11, 0x22, 0x33},
	    {"no alpha reads opaque", PixelFormat::createFormatXRGB8888(), 0x00ABCDEF, 255, 0xAB, 0xCD, 0xEF},
	};
	for (const UnpackCase &c : cases) {
		uint8 a, r, g, b;
		c.format.colorToARGB(c.color, a, r, g, b);
		EXPECT_EQ(a, c.a) << c.name;
		EXPECT_EQ(r, c.r) << c.name;
		EXPECT_EQ(g, c.g) << c.name;
		EXPECT_EQ(b, c.b) << c.name;
	}
}

TEST(PixelFormat, PackingTruncatesAndUnpackRoundTrips) {
	const PixelFormat f = PixelFormat::createFormatRGB565();
	// 0xFF keeps 31, 0x07 keeps 1 of its six-bit range and 0x0F keeps 1, giving 0xF800 + 0x20 + 1.
	EXPECT_EQ(f.ARGBToColor(0, 0xFF, 0x07, 0x0F), 0xF821u); // low bits dropped, alpha ignored
	EXPECT_EQ(f.RGBToColor(0x84, 0x82, 0x08), (16u << 11) | (32u << 5) | 1u);
	// Covers the whole 16-bit range: packing drops exactly the bits that unpacking had repeated.
	for (uint32 v = 0; v < 0x10000; ++v) {
		uint8 r, g, b;
		f.colorToRGB(v, r, g, b);
		ASSERT_EQ(f.RGBToColor(r, g, b), v);
	}
	const PixelFormat a = PixelFormat::createFormatRGBA5551();
	// One alpha bit takes the top bit of the byte, so the step from transparent to opaque lies
	// between 0x7F and 0x80.
	EXPECT_EQ(a.ARGBToColor(0x7F, 0, 0, 0), 0u);
	EXPECT_EQ(a.ARGBToColor(0x80, 0, 0, 0), 1u);
}

TEST(PixelFormat, ToStringNamesChannelsFromTheHighestShift) {
	// Digits are the channel widths and the number after @ is the bytes per pixel. A channel
	// without bits is left out, which is why XRGB8888 reads RGB888@4.
	const struct {
		PixelFormat format;
		const char *text;
	} cases[] = {
	    {PixelFormat::createFormatCLUT8(), "CLUT8"},
	    {PixelFormat(1, 3, 3, 2, 0, 5, 2, 0, 0), "CLUT8"}, // any 1-byte format
	    {PixelFormat::createFormatRGB565(), "RGB565@2"},
	    {PixelFormat::createFormatBGR565(), "BGR565@2"},
	    {PixelFormat::createFormatARGB1555(), "ARGB1555@2"},
	    {PixelFormat::createFormatRGBA5551(), "RGBA5551@2"},
	    {PixelFormat::createFormatRGBA8888(), "RGBA8888@4"},
	    {PixelFormat::createFormatARGB8888(), "ARGB8888@4"},
	    {PixelFormat::createFormatABGR8888(), "ABGR8888@4"},
	    {PixelFormat::createFormatRGB888(), "RGB888@3"},
	    {PixelFormat::createFormatXRGB8888(), "RGB888@4"},
	    // Equal shifts: the larger loss first, then the later letter.
	    {PixelFormat(2, 4, 4, 0, 0, 4, 4, 0, 0), "RG44@2"},
	};
	for (const auto &c : cases)
		EXPECT_STREQ(c.format.toString().c_str(), c.text);
}

TEST(PixelFormat, EqualityComparesAllNineBytesButCLUT8IgnoresLosses) {
	EXPECT_EQ(PixelFormat::createFormatRGB565(), PixelFormat::createFormatRGB565());
	EXPECT_NE(PixelFormat::createFormatRGB565(), PixelFormat::createFormatBGR565());
	EXPECT_NE(PixelFormat::createFormatXRGB8888(), PixelFormat::createFormatARGB8888());
	EXPECT_TRUE(PixelFormat::createFormatCLUT8().isCLUT8());
	// Eight bits in each channel with zero shifts still counts as CLUT8, while 332 with its shifts
	// of 5 and 2 does not, although both use one byte.
	EXPECT_TRUE(PixelFormat(1, 8, 8, 8, 8, 0, 0, 0, 0).isCLUT8());
	EXPECT_FALSE(PixelFormat(1, 3, 3, 2, 0, 5, 2, 0, 0).isCLUT8());
	EXPECT_FALSE(PixelFormat().isCLUT8());
}

// Colour icons: icons built from Pillow palette images against Pillow's RGBA of them, and
// hand-made icons for the rules of the format and its damaged forms.
#include "image/cicn.h"

#include "common/memstream.h"

#include "support/fixture_bytes.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;
using TestSupport::fixtureBytes;

namespace {

struct Loaded {
	bool ok;
	std::vector<std::string> warnings;
};

// Captures the warnings of this one load and copies them out before the capture ends. The stream
// is gone on return, so what the tests read afterwards must belong to the decoder.
Loaded load(Image::CicnDecoder &decoder, const std::string &bytes) {
	TestSupport::LogCapture log;
	Common::MemoryReadStream stream((const byte *)bytes.data(), bytes.size());
	const bool ok = decoder.loadStream(stream);
	return {ok, log.warnings()};
}

struct PillowIcon {
	const char *name;
	int width, height;
};

// Each parameter names a pair of fixtures: the icon itself and the RGBA bytes expected from it, 4
// per pixel with the top row first.
class PillowIcons : public testing::TestWithParam<PillowIcon> {};

TEST_P(PillowIcons, MatchPillowsRGBAWithTheMask) {
	const PillowIcon &icon = GetParam();
	const std::string cicn = fixtureBytes(std::string("image/cicn/") + icon.name + ".cicn");
	const std::string rgba = fixtureBytes(std::string("image/cicn/") + icon.name + ".rgba");
	// Guards the indexing below, which trusts that the fixture holds width * height * 4 bytes.
	ASSERT_EQ(rgba.size(), (size_t)icon.width * icon.height * 4);

	Image::CicnDecoder decoder;
	const Loaded result = load(decoder, cicn);
	ASSERT_TRUE(result.ok);
	EXPECT_THAT(result.warnings, IsEmpty());
	const Graphics::Surface *surface = decoder.getSurface();
	const Graphics::Surface *mask = decoder.getMask();
	ASSERT_NE(mask, nullptr);
	ASSERT_EQ(surface->w, icon.width);
	ASSERT_EQ(surface->h, icon.height);
	ASSERT_EQ(mask->w, icon.width);
	ASSERT_EQ(mask->h, icon.height);
	for (int y = 0; y < icon.height; ++y)
		for (int x = 0; x < icon.width; ++x) {
			byte r, g, b;
			// The surface holds palette indexes, so colours are compared after the lookup. The
			// mask is compared with alpha as it stands, 0xFF for a set bit and 0 for a clear one.
			decoder.getPalette().get(surface->getPixel(x, y), r, g, b);
			const byte *theirs = (const byte *)rgba.data() + (y * icon.width + x) * 4;
			ASSERT_EQ(r, theirs[0]) << x << "," << y;
			ASSERT_EQ(g, theirs[1]) << x << "," << y;
			ASSERT_EQ(b, theirs[2]) << x << "," << y;
			ASSERT_EQ(mask->getPixel(x, y), theirs[3]) << x << "," << y;
		}
}

INSTANTIATE_TEST_SUITE_P(, PillowIcons,
                         testing::Values(PillowIcon{"icon8", 32, 32}, PillowIcon{"icon4", 13, 11},
                                         PillowIcon{"icon2", 10, 7}, PillowIcon{"icon1", 16, 16}),
                         [](const testing::TestParamInfo<PillowIcon> &info) { return info.param.name; });

// A hand-made icon; the bitmaps' bounds are (0, 0) to their bottom and right.
struct IconSpec {
	// The defaults describe a 2x2 icon of one byte per pixel. The mask and icon bitmaps have one
	// bit per pixel, so their 2 row bytes have room for 16 pixels.
	int rowBytes = 2, width = 2, height = 2, pixelSize = 8;
	int maskRowBytes = 2, maskWidth = 2, maskHeight = 2;
	int iconRowBytes = 2, iconWidth = 2, iconHeight = 2;
	// 0 therefore gives one entry, and 0xFFFF, which is -1 in 16 bits, gives none.
	int paletteSize = 0; // the size field: entries less one
	std::string mask, pixels;
};

// Builds a big-endian byte string through chained calls. u16 keeps the low 16 bits of its
// argument, which lets u32 pass the whole value for its second half.
class BE {
public:
	BE &u16(uint32_t v) {
		_b.push_back((char)(v >> 8));
		_b.push_back((char)v);
		return *this;
	}
	BE &u32(uint32_t v) { return u16(v >> 16).u16(v); }
	BE &raw(const std::string &s) {
		_b += s;
		return *this;
	}
	const std::string &str() const { return _b; }

private:
	std::string _b;
};

// Writes the pixel map header, the mask and icon bitmap headers, the mask rows, the icon bitmap
// rows, the colour table and last the pixels. Mask and pixels go in as given, so a mask of the
// wrong length shifts all that follows it. The 0x8000 bit is not part of the row length.
std::string makeIcon(const IconSpec &s) {
	BE o;
	o.u32(0).u16(0x8000 | s.rowBytes).u16(0).u16(0).u16(s.height).u16(s.width);
	o.u16(0).u16(0).u32(0).u32(0x480000).u32(0x480000).u16(0).u16(s.pixelSize).u16(1).u16(s.pixelSize);
	o.u32(0).u32(0).u32(0);
	o.u32(0).u16(s.maskRowBytes).u16(0).u16(0).u16(s.maskHeight).u16(s.maskWidth);
	o.u32(0).u16(s.iconRowBytes).u16(0).u16(0).u16(s.iconHeight).u16(s.iconWidth);
	o.u32(0);
	o.raw(s.mask);
	// The decoder has to step over these rows to find the colour table; the filler would show up
	// as wrong colours or pixels if it did not.
	o.raw(std::string(s.iconRowBytes * s.iconHeight, '\x77'));
	o.u32(0).u16(0).u16(s.paletteSize);
	// An empty table must skip the loop, which would otherwise write 65536 entries. Channels have
	// 16 bits and the high byte is what the palette keeps: 0x12AB becomes 0x12.
	if (s.paletteSize != 0xFFFF)
		for (int i = 0; i <= s.paletteSize; ++i)
			o.u16(i).u16(0x12AB + i).u16(0x3400).u16(0x56FF);
	o.raw(s.pixels);
	return o.str();
}

TEST(CicnIcons, AnIconWithoutMaskRowsHasNoMask) {
	IconSpec spec;
	spec.maskRowBytes = 0;
	// With 3 bytes a row, the second row is EE 03 04 and its pixel 1 is 3. Rows 2 bytes apart
	// would give 0xEE there, and rows padded to 4 would give 4.
	spec.pixels = "\x01\x02\xEE\xEE\x03\x04";
	spec.rowBytes = 3;
	Image::CicnDecoder decoder;
	const Loaded result = load(decoder, makeIcon(spec));
	ASSERT_TRUE(result.ok);
	EXPECT_THAT(result.warnings, IsEmpty());
	EXPECT_FALSE(decoder.hasMask());
	EXPECT_EQ(decoder.getSurface()->getPixel(1, 0), 2u);
	EXPECT_EQ(decoder.getSurface()->getPixel(1, 1), 3u) << "rows are the pixel map's row bytes apart";
	ASSERT_EQ(decoder.getPalette().size(), 1u);
	byte r, g, b;
	decoder.getPalette().get(0, r, g, b);
	EXPECT_EQ(r, 0x12);
	EXPECT_EQ(g, 0x34);
	EXPECT_EQ(b, 0x56);
}

TEST(CicnIcons, AnEmptyColourTableReadsNoEntries) {
	IconSpec spec;
	spec.paletteSize = 0xFFFF;
	// The length is passed because the string contains zero bytes. The highest bit is the leftmost
	// pixel: 0x80 sets (0, 0) and 0x40 sets (1, 1).
	spec.mask = std::string("\x80\x00\x40\x00", 4);
	spec.pixels = "\x01\x02\x03\x04";
	Image::CicnDecoder decoder;
	ASSERT_TRUE(load(decoder, makeIcon(spec)).ok);
	EXPECT_FALSE(decoder.hasPalette());
	EXPECT_EQ(decoder.getSurface()->getPixel(0, 1), 3u);
	EXPECT_EQ(decoder.getMask()->getPixel(0, 0), 0xFFu);
	EXPECT_EQ(decoder.getMask()->getPixel(1, 0), 0u);
	EXPECT_EQ(decoder.getMask()->getPixel(1, 1), 0xFFu);
}

TEST(CicnIcons, RowCountsFollowTheBitmapsAndStayInsideTheSurface) {
	// 1-bit pixels take as many rows as the pixel map has.
	IconSpec one;
	one.maskRowBytes = 0;
	one.pixelSize = 1;
	one.height = 3;
	one.iconHeight = 1;
	// The three rows set pixel 0, pixel 1 and both. An icon bitmap height of 1 would have ended
	// the reading after the first.
	one.pixels = std::string("\x80\x00\x40\x00\xC0\x00", 6);
	Image::CicnDecoder decoder;
	ASSERT_TRUE(load(decoder, makeIcon(one)).ok);
	EXPECT_EQ(decoder.getSurface()->getPixel(0, 0), 1u);
	EXPECT_EQ(decoder.getSurface()->getPixel(1, 1), 1u);
	EXPECT_EQ(decoder.getSurface()->getPixel(0, 2), 1u);

	// 8-bit pixels take the icon bitmap's rows; those beyond the surface are cut.
	IconSpec eight;
	eight.maskRowBytes = 0;
	eight.iconHeight = 3;
	// Three rows arrive for a surface of two; 5 and 6 have no place in it.
	eight.pixels = "\x01\x02\x03\x04\x05\x06";
	Loaded result = load(decoder, makeIcon(eight));
	ASSERT_TRUE(result.ok);
	EXPECT_EQ(decoder.getSurface()->h, 2);
	EXPECT_EQ(decoder.getSurface()->getPixel(1, 1), 4u);

	// One row is read although the stream holds more. The decoder had 3 at (0, 1) from the load
	// before, so the 0 also shows that no old pixels remain.
	eight.iconHeight = 1;
	ASSERT_TRUE(load(decoder, makeIcon(eight)).ok);
	EXPECT_EQ(decoder.getSurface()->getPixel(0, 1), 0u);
}

struct DamagedIcon {
	const char *name;
	// A plain function pointer, so the lambdas passed here cannot capture anything.
	void (*change)(IconSpec &);
	const char *warning;
};

class DamagedIcons : public testing::TestWithParam<DamagedIcon> {};

TEST_P(DamagedIcons, AreRefusedWithTheirWarning) {
	// Before the change the icon is consistent, with a full mask and four pixels, so the refusal
	// comes from the one thing a case alters.
	IconSpec spec;
	spec.mask = std::string("\xC0\x00\xC0\x00", 4);
	spec.pixels = "\x01\x02\x03\x04";
	GetParam().change(spec);
	Image::CicnDecoder decoder;
	const Loaded result = load(decoder, makeIcon(spec));
	EXPECT_FALSE(result.ok);
	EXPECT_THAT(result.warnings, ElementsAre(GetParam().warning));
	EXPECT_EQ(decoder.getSurface(), nullptr);
	EXPECT_FALSE(decoder.hasMask());
}

// A mask 17 pixels wide needs 3 bytes where its rows have 2, and 3 pixels of 8 bits do not fit the
// pixel map's 2 bytes. Bounds are signed 16-bit values: 0xFFFE is -2 and 0x8000 is -32768.
INSTANTIATE_TEST_SUITE_P(, DamagedIcons,
                         testing::Values(DamagedIcon{"SixteenBits", [](IconSpec &s) { s.pixelSize = 16; },
                                                     "CicnDecoder::loadStream(): Invalid pixel size 16"},
                                         DamagedIcon{"MaskPastItsRows", [](IconSpec &s) { s.maskWidth = 17; },
                                                     "CicnDecoder::loadStream(): Icon wider than its rows"},
                                         DamagedIcon{"PixelsPastTheirRows", [](IconSpec &s) { s.iconWidth = 3; },
                                                     "CicnDecoder::loadStream(): Icon wider than its rows"},
                                         DamagedIcon{"NegativeHeight", [](IconSpec &s) { s.height = 0xFFFE; },
                                                     "CicnDecoder::loadStream(): Damaged icon bounds"},
                                         DamagedIcon{"NegativeMask", [](IconSpec &s) { s.maskWidth = 0x8000; },
                                                     "CicnDecoder::loadStream(): Damaged icon bounds"},
                                         DamagedIcon{"HugeMask",
                                                     [](IconSpec &s) {
	                                                     // 4000 bytes hold exactly 32000 bits, and both sides
	                                                     // are positive in 16 bits, so the row and bounds
	                                                     // checks pass and the size alone is refused.
	                                                     s.maskRowBytes = 4000;
	                                                     s.maskWidth = 32000;
	                                                     s.maskHeight = 32000;
                                                     },
                                                     "CicnDecoder::loadStream(): Icon too large"}),
                         [](const testing::TestParamInfo<DamagedIcon> &info) { return info.param.name; });

} // namespace

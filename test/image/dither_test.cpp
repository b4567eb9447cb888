/*
 * Checks the table that maps true colours to the nearest entries of a palette, and the codec
 * wrapper that applies it. The table tests read single cells through Table. The wrapper tests put
 * a real decoder or FrameCodec inside a DitherCodec, call setDither(), then decode and compare
 * each pixel with the cell that ditherPlane() and the pixel's colour select. The inner codec is
 * handed over with new and not deleted by the test, so raw pointers to it are used only while the
 * wrapper exists.
 */
#include "image/codecs/dither.h"

#include "image/codecs/qtrle.h"
#include "image/codecs/smc.h"

#include "codec_test_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using Image::Codec;
using Image::DitherCodec;

namespace {

struct Table {
	std::unique_ptr<byte[]> bytes;
	// The builder wants a count of colours, not bytes: six bytes are two colours. The array it
	// returns is released with delete[] by the unique_ptr.
	explicit Table(const std::vector<byte> &palette)
	    : bytes(DitherCodec::buildQuickTimeDitherTable(palette.data(), (uint)palette.size() / 3)) {}
	// A plane has 32 * 32 * 16 = 16384 cells, and four planes make 65536 bytes. Red is the highest
	// part of the index: cell (10, 20, 5) of plane 0 is 5120 + 320 + 5 = 5445.
	byte at(uint plane, uint r5, uint g5, uint b4) const { return bytes[plane * 16384 + r5 * 512 + g5 * 16 + b4]; }
};

TEST(DitherTable, BlackAndWhiteSplitTheGridByStepsWithBlackWinningTies) {
	// White comes first in the palette: black still wins a tie, as its cell is filled from first.
	const Table t({255, 255, 255, 0, 0, 0});
	for (uint r = 0; r < 32; ++r)
		for (uint g = 0; g < 32; ++g)
			for (uint b = 0; b < 16; ++b) {
				// Distances are counted in grid steps along the three axes. The two sums add up to
				// 77, so black, index 1, owns the cells whose r + g + b is at most 38, and white,
				// index 0, the others.
				const uint toBlack = r + g + b, toWhite = (31 - r) + (31 - g) + (15 - b);
				ASSERT_EQ(t.at(0, r, g, b), toBlack <= toWhite ? 1 : 0) << r << " " << g << " " << b;
			}
}

TEST(DitherTable, MidGreyAlternatesBetweenBlackAndWhiteAcrossThePlanes) {
	// (128, 128, 128): plane 0 is white, and each plane carries the error of the one before it.
	const Table t({0, 0, 0, 255, 255, 255});
	// The cell is 40 steps from black and 37 from white, so plane 0 takes white. Carrying the
	// error, 128 - 255 = -127 brings the next target down to 1, which is black; that leaves +1, so
	// 129 is white again, and then 2 is black.
	EXPECT_EQ(t.at(0, 16, 16, 8), 1);
	EXPECT_EQ(t.at(1, 16, 16, 8), 0);
	EXPECT_EQ(t.at(2, 16, 16, 8), 1);
	EXPECT_EQ(t.at(3, 16, 16, 8), 0);
}

TEST(DitherTable, SeedingOrderDecidesSharedCells) {
	// Cell (10, 20, 5) is shared by colours 1 and 2: the first wins. Cell 0 by 3 and 4: the last.
	const Table t({200, 0, 0, 80, 160, 80, 84, 164, 90, 0, 0, 0, 7, 7, 15, 255, 255, 255});
	EXPECT_EQ(t.at(0, 10, 20, 5), 1);
	EXPECT_EQ(t.at(0, 0, 0, 0), 4);
	EXPECT_EQ(t.at(0, 31, 31, 15), 5);
}

TEST(DitherTable, ColoursOnTheGridComeOutExactlyInEveryPlane) {
	std::vector<byte> palette;
	// A fixed seed makes the same C library produce the same palette on each run, so a failure can
	// be repeated.
	srand(29);
	for (int i = 0; i < 256; ++i) {
		// Channels that are multiples of 8 (blue of 16): no error to carry.
		palette.push_back((byte)((rand() % 32) * 8));
		palette.push_back((byte)((rand() % 32) * 8));
		palette.push_back((byte)((rand() % 16) * 16));
	}
	const Table t(palette);
	for (int i = 0; i < 256; ++i) {
		const uint r5 = palette[i * 3] >> 3, g5 = palette[i * 3 + 1] >> 3, b4 = palette[i * 3 + 2] >> 4;
		const byte owner = t.at(0, r5, g5, b4);
		// The cell's owner is the first colour of that cell, which is this colour or its equal.
		ASSERT_EQ(memcmp(&palette[owner * 3], &palette[i * 3], 3), 0);
		// The colour equals its palette entry exactly, so nothing is carried and the later planes
		// must choose the same index as plane 0.
		for (uint plane = 1; plane < 4; ++plane)
			ASSERT_EQ(t.at(plane, r5, g5, b4), owner) << "colour " << i << " plane " << plane;
	}
}

TEST(DitherTable, AnEmptyPaletteGivesZeros) {
	// With a count of 0 the null palette must not be read, yet the table still has its full size.
	std::unique_ptr<byte[]> t(DitherCodec::buildQuickTimeDitherTable(nullptr, 0));
	for (int i = 0; i < 65536; ++i)
		ASSERT_EQ(t[i], 0);
}

TEST(DitherPlanes, FollowTheTilePattern) {
	// Indexed by row, then column. Each plane occurs once in every row and column of the tile, and
	// the 8x8 loop below also covers its repetition.
	const int expected[4][4] = {{0, 1, 2, 3}, {3, 0, 1, 2}, {1, 2, 3, 0}, {2, 3, 0, 1}};
	for (uint y = 0; y < 8; ++y)
		for (uint x = 0; x < 8; ++x)
			EXPECT_EQ(Image::ditherPlane(x, y), (uint)expected[y & 3][x & 3]);
}

// A codec that hands out a fixed frame, for the dither codec to wrap.
class FrameCodec : public Codec {
public:
	FrameCodec(const Graphics::PixelFormat &format, int w, int h) { _surface.create(w, h, format); }
	~FrameCodec() override { _surface.free(); }
	// The stream is ignored, so tests can decode an empty byte list. Returning the address of the
	// codec's own surface lets a test tell a frame passed through from a converted one.
	const Graphics::Surface *decodeFrame(Common::SeekableReadStream &) override {
		return returnNull ? nullptr : &_surface;
	}
	Graphics::PixelFormat getPixelFormat() const override { return _surface.format; }
	bool setOutputPixelFormat(const Graphics::PixelFormat &format) override {
		// Requests are recorded in order, refused ones included, so a test can see what the
		// wrapper asked for.
		requested.push_back(format);
		return format == _surface.format;
	}
	bool containsPalette() const override { return palette != nullptr; }
	const byte *getPalette() override { return palette; }

	Graphics::Surface _surface;
	// Borrowed, not owned: the test's palette has to outlive the codec. Null means that the frame
	// has no palette.
	const byte *palette = nullptr;
	bool returnNull = false;
	std::vector<Graphics::PixelFormat> requested;
};

std::vector<byte> rampPalette() {
	std::vector<byte> p(768);
	for (int i = 0; i < 256; ++i) {
		// Red equals the index, so no two entries are alike. Blue wraps: entry 86 has 258 - 256 =
		// 2.
		p[i * 3] = (byte)i;
		p[i * 3 + 1] = (byte)(255 - i);
		p[i * 3 + 2] = (byte)(i * 3);
	}
	return p;
}

TEST(DitherCodec, WrappedCodecThatCanDitherDoesItItself) {
	const std::vector<byte> palette = rampPalette();
	DitherCodec codec(new Image::QTRLEDecoder(4, 4, 16));
	codec.setDither(Codec::kDitherTypeQT, palette.data());
	EXPECT_TRUE(codec.getPixelFormat().isCLUT8());
	EXPECT_TRUE(codec.containsPalette());
	EXPECT_EQ(memcmp(codec.getPalette(), palette.data(), 768), 0);
	const Graphics::Surface *frame = CodecTest::decode(codec, {0, 0, 0, 8, 0, 0, 0, 0});
	ASSERT_NE(frame, nullptr);
	EXPECT_EQ(frame->w, 4);
}

TEST(DitherCodec, CanAlwaysDitherTheQuickTimeWayButFixedOnlyThroughTheWrappedCodec) {
	DitherCodec codec(new Image::SMCDecoder(4, 4));
	EXPECT_TRUE(codec.canDither(Codec::kDitherTypeQT));
	EXPECT_FALSE(codec.canDither(Codec::kDitherTypeFixed));
}

TEST(DitherCodec, ForcedDitheringAsksForTheTablesFormatThenRGB555) {
	const std::vector<byte> palette = rampPalette();
	FrameCodec *inner = new FrameCodec(Graphics::PixelFormat::createFormatXRGB8888(), 2, 1);
	DitherCodec codec(inner);
	codec.setDither(Codec::kDitherTypeQT, palette.data());
	ASSERT_EQ(inner->requested.size(), 2u);
	// This layout is red << 9 | green << 4 | blue, the same as a cell number within a plane, so
	// such pixels could index the table directly. FrameCodec refuses it here, which brings on the
	// second request.
	EXPECT_EQ(inner->requested[0], Graphics::PixelFormat(2, 5, 5, 4, 0, 9, 4, 0, 0));
	EXPECT_EQ(inner->requested[1], Graphics::PixelFormat::createFormatRGB555());
	EXPECT_TRUE(codec.getPixelFormat().isCLUT8());
	EXPECT_TRUE(codec.setOutputPixelFormat(Graphics::PixelFormat::createFormatCLUT8()));
	EXPECT_FALSE(codec.setOutputPixelFormat(Graphics::PixelFormat::createFormatRGB555()));
	EXPECT_TRUE(codec.hasDirtyPalette());
	codec.getPalette();
	EXPECT_FALSE(codec.hasDirtyPalette());
}

TEST(DitherCodec, ConvertsTrueColourFramesThroughThePlanes) {
	const std::vector<byte> palette = rampPalette();
	std::unique_ptr<byte[]> table(DitherCodec::buildQuickTimeDitherTable(palette.data(), 256));
	struct Case {
		Graphics::PixelFormat format;
		uint32 pixel;
		uint cell; // red5 << 9 | green5 << 4 | blue4
	};
	// In the RGB565 case, green 0x2B of six bits becomes 0x15 and blue 0x13 of five bits becomes
	// 9. In the last case, 0x1234 >> 1 = 0x091A drops the lowest blue bit and leaves red, green
	// and blue in cell order.
	const Case cases[] = {
	    // Pure red from 8-bit channels.
	    {Graphics::PixelFormat::createFormatXRGB8888(), 0x00FF0000, 31 << 9},
	    // Green of 6 bits keeps its top 5, blue of 5 its top 4.
	    {Graphics::PixelFormat::createFormatRGB565(), (9u << 11) | (0x2Bu << 5) | 0x13u,
	     (9u << 9) | (0x15u << 4) | 0x9u},
	    // 4-bit channels repeat their top bits: r gives (r << 1) | (r >> 3).
	    {Graphics::PixelFormat(2, 4, 4, 4, 4, 8, 4, 0, 12), 0xF9C3, (0x13u << 9) | (0x18u << 4) | 0x3u},
	    // RGB555 with the alpha bit set takes the short path: the cell is the pixel shifted once.
	    {Graphics::PixelFormat::createFormatARGB1555(), 0x8000 | 0x1234, 0x1234 >> 1},
	};
	for (const Case &c : cases) {
		FrameCodec *inner = new FrameCodec(c.format, 2, 2);
		for (int y = 0; y < 2; ++y)
			for (int x = 0; x < 2; ++x)
				inner->_surface.setPixel(x, y, c.pixel);
		DitherCodec codec(inner);
		codec.setDither(Codec::kDitherTypeQT, palette.data());
		const Graphics::Surface *out = CodecTest::decode(codec, {});
		ASSERT_NE(out, nullptr);
		ASSERT_NE(out, &inner->_surface);
		EXPECT_TRUE(out->format.isCLUT8());
		// These four pixels use planes 0 and 1 in the first row, 3 and 0 in the second.
		for (uint y = 0; y < 2; ++y)
			for (uint x = 0; x < 2; ++x)
				EXPECT_EQ(CodecTest::pixel(out, x, y), table[Image::ditherPlane(x, y) * 16384 + c.cell])
				    << c.format.toString().c_str() << " at " << x << "," << y;
	}
}

TEST(DitherCodec, IndexedFramesAreMappedUnlessTheirPaletteIsTheForcedOne) {
	const std::vector<byte> forced = rampPalette();
	std::vector<byte> other(768, 0);
	other[3 * 5] = 255; // colour 5 is pure red
	std::unique_ptr<byte[]> table(DitherCodec::buildQuickTimeDitherTable(forced.data(), 256));

	FrameCodec *same = new FrameCodec(Graphics::PixelFormat::createFormatCLUT8(), 2, 1);
	same->palette = forced.data();
	DitherCodec passThrough(same);
	passThrough.setDither(Codec::kDitherTypeQT, forced.data());
	// Equal palettes need no mapping, so the inner surface itself comes back, not a copy.
	EXPECT_EQ(CodecTest::decode(passThrough, {}), &same->_surface);

	FrameCodec *mapped = new FrameCodec(Graphics::PixelFormat::createFormatCLUT8(), 2, 1);
	mapped->palette = other.data();
	mapped->_surface.setPixel(0, 0, 5);
	mapped->_surface.setPixel(1, 0, 5);
	DitherCodec converting(mapped);
	converting.setDither(Codec::kDitherTypeQT, forced.data());
	const Graphics::Surface *out = CodecTest::decode(converting, {});
	ASSERT_NE(out, &mapped->_surface);
	// Index 5 is first looked up in the frame's own palette, giving pure red, and only then in the
	// table. Columns 0 and 1 of row 0 use planes 0 and 1.
	EXPECT_EQ(CodecTest::pixel(out, 0, 0), table[0 * 16384 + (31 << 9)]);
	EXPECT_EQ(CodecTest::pixel(out, 1, 0), table[1 * 16384 + (31 << 9)]);
}

TEST(DitherCodec, PassesOnANullFrame) {
	const std::vector<byte> palette = rampPalette();
	FrameCodec *inner = new FrameCodec(Graphics::PixelFormat::createFormatXRGB8888(), 2, 1);
	// Dithering is switched on below, so the wrapper has to notice the null frame before it tries
	// to convert it.
	inner->returnNull = true;
	DitherCodec codec(inner);
	codec.setDither(Codec::kDitherTypeQT, palette.data());
	EXPECT_EQ(CodecTest::decode(codec, {}), nullptr);
}

} // namespace

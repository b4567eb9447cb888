#include "image/codecs/bmp_raw.h"

#include "codec_test_helpers.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using CodecTest::Bytes;
using CodecTest::decode;
using CodecTest::rows;
using testing::ElementsAre;

namespace {

// Each row of the stream is its pixel bytes then its padding; the marker byte 0xEE in the
// padding must never reach a pixel.
TEST(BitmapRaw, IndexedRowsHaveTheirOwnPaddingOrderAndValues) {
	struct Case {
		const char *what;
		int width, height, depth;
		bool flip;
		Bytes stream;
		std::vector<std::string> rows;
	};
	const Case cases[] = {
	    // 1 bit: 2 data bytes, no padding, top row first, a set bit is 15.
	    {"1 bit, width 10",
	     10,
	     2,
	     1,
	     false,
	     {0xFF, 0xC0, 0x80, 0x40},
	     {"0f0f0f0f0f0f0f0f0f0f", "0f00000000000000000f"}},
	    // 3 data bytes and 1 padding byte; the bits beyond the width are dropped.
	    {"1 bit, width 17",
	     17,
	     1,
	     1,
	     false,
	     {0x00, 0x00, 0xFF, 0xEE},
	     {"00000000000000000000000000000000"
	      "0f"}},
	    // 4 bits: 3 data bytes and 1 padding byte, bottom row first, the sixth nibble dropped.
	    {"4 bits, width 5",
	     5,
	     2,
	     4,
	     false,
	     {0x12, 0x34, 0x5F, 0xEE, 0xAB, 0xCD, 0xEF, 0xEE},
	     {"0a0b0c0d0e", "0102030405"}},
	    {"8 bits, width 6",
	     6,
	     2,
	     8,
	     false,
	     {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE},
	     {"0708090a0b0c", "010203040506"}},
	    {"8 bits, flipped",
	     6,
	     2,
	     8,
	     true,
	     {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE},
	     {"010203040506", "0708090a0b0c"}},
	};
	for (const Case &c : cases) {
		Image::BitmapRawDecoder codec(c.width, c.height, c.depth, false, c.flip);
		EXPECT_THAT(rows(decode(codec, c.stream)), testing::ElementsAreArray(c.rows)) << c.what;
	}
}

TEST(BitmapRaw, TrueColourRowsAreCopiedAsTheyStand) {
	// 24 bits, width 1: 3 bytes and 1 padding byte a row; memory stays blue, green, red.
	Image::BitmapRawDecoder rgb(1, 2, 24);
	const Graphics::Surface *s = decode(rgb, {0x10, 0x20, 0x30, 0xEE, 0x40, 0x50, 0x60, 0xEE});
	EXPECT_EQ(s->format, Graphics::PixelFormat(3, 8, 8, 8, 0, 16, 8, 0, 0));
	EXPECT_EQ(CodecTest::pixel(s, 0, 1) & 0xFFFFFF, 0x302010u);
	EXPECT_EQ(CodecTest::pixel(s, 0, 0) & 0xFFFFFF, 0x605040u);

	// 32 bits never pad; the fourth byte is alpha from a BMP and nothing from QuickTime.
	const Bytes argb = {1, 2, 3, 4, 5, 6, 7, 8};
	Image::BitmapRawDecoder bmp(1, 2, 32, false, false), qt(1, 2, 32, true, true);
	EXPECT_EQ(bmp.getPixelFormat(), Graphics::PixelFormat(4, 8, 8, 8, 8, 16, 8, 0, 24));
	EXPECT_EQ(qt.getPixelFormat(), Graphics::PixelFormat(4, 8, 8, 8, 0, 16, 8, 0, 0));
	EXPECT_EQ(CodecTest::pixel(decode(bmp, argb), 0, 1), 0x04030201u);
	EXPECT_EQ(CodecTest::pixel(decode(qt, argb), 0, 1), 0x04030201u) << "QuickTime rows are bottom-up too";

	Image::BitmapRawDecoder rgb555(2, 1, 16);
	EXPECT_EQ(rgb555.getPixelFormat(), Graphics::PixelFormat::createFormatRGB555());
	EXPECT_EQ(CodecTest::pixel(decode(rgb555, {0x34, 0x12, 0x78, 0x56}), 1, 0), 0x5678u);
}

TEST(BitmapRaw, AShortFrameLeavesThePreviousPixels) {
	Image::BitmapRawDecoder codec(4, 2, 8);
	decode(codec, {1, 1, 1, 1, 2, 2, 2, 2});
	// Only the bottom row and half of the top one arrive.
	EXPECT_THAT(rows(decode(codec, {3, 3, 3, 3, 4, 4})), ElementsAre("04040202", "03030303"));

	// What a short first frame leaves is black, bottom-up and top-first alike.
	Image::BitmapRawDecoder bottomUp(4, 3, 8), topFirst(4, 3, 8, false, true), wide(1, 2, 24);
	EXPECT_THAT(rows(decode(bottomUp, {5, 5, 5, 5, 6})), ElementsAre("00000000", "06000000", "05050505"));
	EXPECT_THAT(rows(decode(topFirst, {5, 5, 5, 5, 6})), ElementsAre("05050505", "06000000", "00000000"));
	EXPECT_THAT(rows(decode(wide, {}), 3, 2), ElementsAre("000000", "000000"));
}

TEST(BitmapRaw, HeightZeroReadsNothing) {
	Image::BitmapRawDecoder codec(4, 0, 8);
	const Bytes data = {1, 2, 3};
	Common::MemoryReadStream stream(data.data(), (uint32)data.size());
	const Graphics::Surface *s = codec.decodeFrame(stream);
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->h, 0);
	EXPECT_EQ(stream.pos(), 0);
}

// The depth and size come from the file: what cannot be decoded warns and decodes nothing.
TEST(BitmapRaw, AnUnsupportedDepthOrSizeWarnsInsteadOfEndingTheProgram) {
	TestSupport::LogCapture log;
	Image::BitmapRawDecoder two(4, 4, 2);
	EXPECT_EQ(decode(two, {0xFF, 0xFF})->pixels, nullptr);
	Image::BitmapRawDecoder wide(40000, 1, 24);
	const Graphics::Surface *empty = decode(wide, {0xFF});
	EXPECT_EQ(empty->pixels, nullptr);
	EXPECT_EQ(empty->format, wide.getPixelFormat());
	EXPECT_THAT(log.warnings(), ElementsAre("Unhandled BMP raw 2bpp", "BMP raw: unsupported frame size 40000x1"));
	EXPECT_FALSE(Image::BitmapRawDecoder::isSupportedDepth(2));
	EXPECT_TRUE(Image::BitmapRawDecoder::isSupportedDepth(32));
}

} // namespace

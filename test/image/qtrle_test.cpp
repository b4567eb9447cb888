/*
 * Feeds hand-built byte streams to the QTRLE decoder and compares the pixels, surface layout and
 * logged warnings with worked-out results. Most streams pass through frame(), which puts a header
 * before the line data, then through decode(), and rows() turns the surface into one hex string
 * per line. A codec keeps its picture from one frame to the next, so several tests decode a full
 * picture first and then check what a second frame changes or leaves alone. Where warnings matter,
 * the log capture is created before the decoding it watches.
 */
#include "image/codecs/qtrle.h"

#include "codec_test_helpers.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using CodecTest::Bytes;
using CodecTest::decode;
using CodecTest::pixel;
using CodecTest::rows;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// A frame: chunk size, header flags (with the line range when given) and the line data.
Bytes frame(const Bytes &lines, int start = -1, int count = 0) {
	Bytes out = {0, 0, 0, 0};
	if (start < 0) {
		out.insert(out.end(), {0, 0});
	} else {
		// Flag 8 announces a line range: the start line and the line count, high byte first, each
		// followed by two zero bytes. That makes a 14-byte header instead of 6.
		out.insert(out.end(), {0, 8, (byte)(start >> 8), (byte)start, 0, 0, (byte)(count >> 8), (byte)count, 0, 0});
	}
	out.insert(out.end(), lines.begin(), lines.end());
	// Set last, because the size counts the header as well as the line data.
	out[3] = (byte)out.size();
	return out;
}

TEST(QTRLE, UnitsOfEveryDepth) {
	{
		Image::QTRLEDecoder codec(8, 1, 8);
		// A line opens with a skip byte that is one more than the units to skip, so 1 starts at
		// column 0. The code 2 then copies two units, which at 8 bits are four pixels each, and
		// 0xFF ends the line.
		EXPECT_THAT(rows(decode(codec, frame({1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF}))), ElementsAre("0102030405060708"));
	}
	{
		Image::QTRLEDecoder codec(16, 1, 4);
		// 0xFE is -2 as a signed byte: the next four bytes are written twice. Each nibble becomes
		// one pixel byte, so a unit covers eight pixels.
		EXPECT_THAT(rows(decode(codec, frame({1, 0xFE, 0x12, 0x34, 0x56, 0x78, 0xFF}))),
		            ElementsAre("01020304050607080102030405060708"));
	}
	{
		Image::QTRLEDecoder codec(16, 1, 34);
		// Two bits a pixel, high bits first: 0x1B is 0, 1, 2, 3 and 0xE4 the reverse. The first
		// 0xFF is pixel data inside the copied unit; only the second ends the line.
		EXPECT_THAT(rows(decode(codec, frame({1, 1, 0x1B, 0xE4, 0x00, 0xFF, 0xFF}))),
		            ElementsAre("00010203030201000000000003030303"));
	}
	{
		Image::QTRLEDecoder codec(4, 1, 16);
		const Graphics::Surface *s = decode(codec, frame({1, 0xFD, 0x7F, 0xFF, 1, 0x12, 0x34, 0xFF}));
		EXPECT_EQ(s->format, Graphics::PixelFormat::createFormatRGB555());
		EXPECT_EQ(pixel(s, 0, 0), 0x7FFFu);
		EXPECT_EQ(pixel(s, 2, 0), 0x7FFFu);
		EXPECT_EQ(pixel(s, 3, 0), 0x1234u);
	}
	{
		// 24 and 32 bits keep the stream's byte order: red, green, blue and alpha, red, green, blue.
		Image::QTRLEDecoder rgb(4, 1, 24), argb(4, 1, 32);
		const Graphics::Surface *s = decode(rgb, frame({1, 1, 0x11, 0x22, 0x33, 0xFF}));
		EXPECT_EQ(rows(s, 3, 1)[0], "112233");
		EXPECT_EQ(s->format, Graphics::PixelFormat(3, 8, 8, 8, 0, 0, 8, 16, 0));
		s = decode(argb, frame({1, 0xFE, 0xAA, 0x11, 0x22, 0x33, 0xFF}));
		EXPECT_EQ(rows(s, 8, 1)[0], "aa112233aa112233");
		EXPECT_EQ(s->format, Graphics::PixelFormat(4, 8, 8, 8, 8, 8, 16, 24, 0));
	}
}

TEST(QTRLE, ATrueColourRunOfAnyLengthFillsJustItsPixels) {
	// Runs are filled several pixels a store: none may reach past its last pixel.
	const int width = 140;
	// As a signed byte, 256 - count runs from 0xFE (-2) to 0x80 (-128), the longest run. Starting
	// at pixel 3, that one ends before pixel 131, so background remains to its right to show an
	// overrun.
	for (int count = 2; count <= 128; ++count) { // -1 would end the line
		Image::QTRLEDecoder codec(width, 1, 24);
		Bytes background = {1};
		// A copy code is a positive signed byte, at most 127, so the 140 pixels take two copies,
		// of 127 and 13. The second code follows directly, with no skip byte between.
		for (int left = width; left > 0; left -= 127) {
			const int n = left < 127 ? left : 127;
			background.push_back((byte)n);
			for (int i = 0; i < n; ++i)
				background.insert(background.end(), {(byte)i, (byte)(i + 1), (byte)(i + 2)});
		}
		background.push_back(0xFF);
		const std::vector<std::string> before = rows(decode(codec, frame(background)), width * 3, 1);
		// Skip to pixel 3, then the run.
		const std::vector<std::string> after =
		    rows(decode(codec, frame({4, (byte)(256 - count), 0xA1, 0xB2, 0xC3, 0xFF})), width * 3, 1);
		// Each pixel takes six hex digits, so the run's first pixel, 3, starts at character 18.
		std::string expected = before[0];
		for (int i = 0; i < count; ++i)
			expected.replace((3 + i) * 6, 6, "a1b2c3");
		ASSERT_EQ(after[0], expected) << "a run of " << count;
	}
}

TEST(QTRLE, ALineRangeUpdatesOnlyItsLines) {
	TestSupport::LogCapture log;
	Image::QTRLEDecoder codec(10, 4, 8);
	// The padded line of 12 pixels is three units, hence a run of 0xFD (-3).
	const Graphics::Surface *s = decode(codec, frame({1, 0xFD, 1, 1, 1, 1, 0xFF}, 0, 1));
	EXPECT_EQ(s->w, 10);
	EXPECT_EQ(s->pitch, 12) << "rows are padded to a multiple of 4 pixels";
	// Start line 2, one line: its first pixel is index 24 of the padded grid.
	s = decode(codec, frame({1, 1, 9, 9, 9, 9, 0, 2, 1, 7, 7, 7, 7, 0xFF}, 2, 1));
	EXPECT_EQ(((const byte *)s->pixels)[24], 9);
	// Code 0 calls for another skip byte: 2 passes one unit, columns 4 to 7. The sevens cover
	// columns 8 to 11, the last two in the padding, which rows() leaves out.
	EXPECT_THAT(rows(s), ElementsAre("01010101010101010101", "00000000000000000000", "09090909000000000707",
	                                 "00000000000000000000"));
	EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST(QTRLE, ShortFramesLeaveThePictureWithoutAWord) {
	TestSupport::LogCapture log;
	Image::QTRLEDecoder codec(4, 2, 8);
	decode(codec, frame({1, 1, 5, 5, 5, 5, 0xFF, 1, 1, 6, 6, 6, 6, 0xFF}));
	EXPECT_THAT(rows(decode(codec, {0, 0, 0, 7, 0, 0, 1})), ElementsAre("05050505", "06060606"));
	// With flag 8 set the header needs 14 bytes; this frame has 13.
	EXPECT_THAT(rows(decode(codec, {0, 0, 0, 13, 0, 8, 0, 0, 0, 0, 0, 1, 0})), ElementsAre("05050505", "06060606"));
	EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST(QTRLE, DamagedFramesStopBeforeWritingOutside) {
	struct Case {
		const char *what;
		int width, height;
		Bytes data;
		std::vector<std::string> rows;
		const char *warning;
	};
	// The numbers in the warnings are where the refused step would end. The cut copy starts at
	// byte 8 and needs 4, giving 12 against 11 bytes. The skip byte of 0 moves back one unit to
	// pixel -4, so its copy ends at 0, within the limit, and has to be caught by its start.
	const Case cases[] = {
	    {"the second line's skip byte is missing",
	     4,
	     2,
	     {0, 0, 0, 8, 0, 0, 1, 0xFF},
	     {"00000000", "00000000"},
	     "QTRLE Problem: stream out of bounds (10 > 8)"},
	    {"a copy one pixel past the grid",
	     4,
	     2,
	     frame({1, 1, 1, 2, 3, 4, 0xFF, 2, 1, 5, 6, 7, 8, 0xFF}),
	     {"01020304", "00000000"},
	     "QTRLE Problem: pixel ptr = 12, pixel limit = 8"},
	    {"a skip byte of 0 on the first line",
	     4,
	     1,
	     frame({0, 1, 1, 2, 3, 4, 0xFF}),
	     {"00000000"},
	     "QTRLE Problem: pixel ptr = 0, pixel limit = 4"},
	    {"a copy cut short",
	     4,
	     1,
	     frame({1, 1, 1, 2, 3}),
	     {"00000000"},
	     "QTRLE Problem: stream out of bounds (12 > 11)"},
	    {"more lines than the picture",
	     4,
	     2,
	     frame({1, 1, 1, 1, 1, 1, 0xFF, 1, 1, 2, 2, 2, 2, 0xFF}, 1, 5),
	     {"00000000", "01010101"},
	     "QTRLE Problem: pixel ptr = 12, pixel limit = 8"},
	    {"a start line below the picture",
	     4,
	     2,
	     frame({1, 1, 1, 1, 1, 1, 0xFF}, 2, 1),
	     {"00000000", "00000000"},
	     "QTRLE Problem: start line 2 is past the last line 1"},
	};
	for (const Case &c : cases) {
		TestSupport::LogCapture log;
		Image::QTRLEDecoder codec((uint16)c.width, (uint16)c.height, 8);
		EXPECT_THAT(rows(decode(codec, c.data)), testing::ElementsAreArray(c.rows)) << c.what;
		// Exactly one warning: the frame is given up at its first problem, while lines already
		// written stay.
		EXPECT_THAT(log.warnings(), ElementsAre(c.warning)) << c.what;
	}
}

// Depth and size come from the movie: what cannot be decoded warns instead of ending the program.
TEST(QTRLE, AnUnsupportedDepthOrSizeDecodesNothing) {
	TestSupport::LogCapture log;
	Image::QTRLEDecoder twelve(4, 1, 12);
	EXPECT_THAT(rows(decode(twelve, frame({1, 1, 1, 1, 1, 1, 0xFF}))), ElementsAre("00000000"));
	// Padding to a multiple of 4 turns 32767 into the 32768 of the warning. decode() still returns
	// a surface, but its pixels are null.
	Image::QTRLEDecoder wide(32767, 1, 8);
	EXPECT_EQ(decode(wide, frame({1, 1, 1, 1, 1, 1, 0xFF}))->pixels, nullptr);
	EXPECT_THAT(log.warnings(),
	            ElementsAre("Unsupported QTRLE bits per pixel 12", "QTRLE: frame size 32768x1 is too large"));
	EXPECT_FALSE(Image::QTRLEDecoder::isSupportedDepth(12));
	EXPECT_TRUE(Image::QTRLEDecoder::isSupportedDepth(36));
}

TEST(QTRLE, DitheringGivesEachPixelThePlaneOfItsPlace) {
	// Black is colour 0, white the rest (the last white wins its cell, 255): mid grey comes out
	// white, black, white, black in planes 0 to 3.
	byte palette[768];
	memset(palette, 255, sizeof(palette));
	palette[0] = palette[1] = palette[2] = 0;
	Image::QTRLEDecoder codec(4, 2, 24);
	codec.setDither(Image::Codec::kDitherTypeQT, palette);
	const byte grey[] = {128, 128, 128};
	const Graphics::Surface *s =
	    decode(codec, frame({// Line 0: a run of two at columns 0 and 1, a skip to column 3, one copied pixel.
	                         1, 0xFE, grey[0], grey[1], grey[2], 0, 2, 1, grey[0], grey[1], grey[2], 0xFF,
	                         // Line 1: the same run, whose planes start at 3.
	                         1, 0xFE, grey[0], grey[1], grey[2], 0xFF}));
	EXPECT_TRUE(s->format.isCLUT8());
	EXPECT_THAT(rows(s), ElementsAre("ff000000", "00ff0000"));
}

} // namespace

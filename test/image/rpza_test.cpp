#include "image/codecs/rpza.h"

#include "codec_test_helpers.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using CodecTest::Bytes;
using CodecTest::decode;
using CodecTest::pixel;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// A chunk: 0xE1, its length in three bytes, then the blocks.
Bytes chunk(const Bytes &blocks, byte first = 0xE1) {
	Bytes out = {first, 0, 0, 0};
	out.insert(out.end(), blocks.begin(), blocks.end());
	out[2] = (byte)(out.size() >> 8);
	out[3] = (byte)out.size();
	return out;
}

// The 16 pixels of a block at pixel (x, y).
std::vector<uint32> block(const Graphics::Surface *s, int x, int y) {
	std::vector<uint32> out;
	for (int j = 0; j < 4; ++j)
		for (int i = 0; i < 4; ++i)
			out.push_back(pixel(s, x + i, y + j));
	return out;
}

TEST(RPZA, PartialBlocksAreWrittenIntoThePaddedPitch) {
	TestSupport::LogCapture log;
	Image::RPZADecoder codec(5, 3);
	const Graphics::Surface *s = decode(codec, chunk({0xA1, 0x12, 0x34}));
	EXPECT_EQ(s->w, 5);
	EXPECT_EQ(s->h, 3);
	EXPECT_EQ(s->pitch, 16);
	EXPECT_EQ(s->format, Graphics::PixelFormat::createFormatRGB555());
	// Both blocks filled, down to the fourth row and the eighth column beyond the picture.
	EXPECT_EQ(((const uint16 *)s->pixels)[3 * 8 + 7], 0x1234);
	EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST(RPZA, FourColourBlocks) {
	Image::RPZADecoder codec(4, 4);
	// Colours 0x7FFF and 0x0000: the two between have channels (11 * 31) >> 5 = 10 and 20.
	const Graphics::Surface *s = decode(codec, chunk({0xC0, 0x7F, 0xFF, 0x00, 0x00, 0x1B, 0xE4, 0x00, 0xFF}));
	const uint32 c1 = (10 << 10) | (10 << 5) | 10, c2 = (20 << 10) | (20 << 5) | 20;
	EXPECT_THAT(block(s, 0, 0),
	            ElementsAre(0, c1, c2, 0x7FFF, 0x7FFF, c2, c1, 0, 0, 0, 0, 0, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF));
	// A single block: colour A from the opcode and the next byte; B with bit 7 set makes it a
	// four-colour block whatever n the opcode says, and B loses bit 15.
	s = decode(codec, chunk({0x12, 0x34, 0x8F, 0xFF, 0x00, 0x00, 0x00, 0xFF}));
	EXPECT_EQ(pixel(s, 0, 0), 0x0FFFu);
	EXPECT_EQ(pixel(s, 3, 3), 0x1234u);
}

TEST(RPZA, SixteenColourBlockKeepsItsColoursAsRead) {
	Image::RPZADecoder codec(4, 4);
	Bytes data = {0x12, 0x34};
	for (int i = 1; i < 16; ++i) {
		data.push_back(i == 1 ? 0x0F : (byte)(0x80 | i));
		data.push_back((byte)i);
	}
	const Graphics::Surface *s = decode(codec, chunk(data));
	EXPECT_EQ(pixel(s, 0, 0), 0x1234u);
	EXPECT_EQ(pixel(s, 1, 0), 0x0F01u);
	EXPECT_EQ(pixel(s, 3, 3), 0x8F0Fu) << "bit 15 is stored as read";
}

TEST(RPZA, SkipsKeepThePreviousFrame) {
	TestSupport::LogCapture log;
	Image::RPZADecoder codec(12, 8);
	decode(codec, chunk({0xA5, 0x11, 0x11}));
	// 0x82 skips 3 blocks (the first block row), then one fill runs into the second.
	const Graphics::Surface *s = decode(codec, chunk({0x82, 0xA0, 0x22, 0x22}));
	EXPECT_EQ(pixel(s, 11, 3), 0x1111u);
	EXPECT_EQ(pixel(s, 0, 4), 0x2222u);
	EXPECT_EQ(pixel(s, 4, 4), 0x1111u);
	s = decode(codec, chunk({0x85}));
	EXPECT_EQ(pixel(s, 0, 4), 0x2222u);
	EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST(RPZA, HeaderProblemsWarnAndDecodingGoesOn) {
	TestSupport::LogCapture log;
	Image::RPZADecoder codec(4, 4);
	EXPECT_EQ(pixel(decode(codec, chunk({0xA0, 0x01, 0x23}, 0xE0)), 0, 0), 0x0123u);
	// A length beyond the data: the data's size bounds the frame.
	Bytes longer = chunk({0xA0, 0x04, 0x56});
	longer[2] = 0x10;
	EXPECT_EQ(pixel(decode(codec, longer), 3, 3), 0x0456u);
	EXPECT_THAT(log.warnings(), ElementsAre("First RPZA chunk byte is 0xe0 instead of 0xe1",
	                                        "MOV chunk size != encoded chunk size; using MOV chunk size"));
}

// The format ends the program on both of these; damaged data stops the frame instead.
TEST(RPZA, UnknownOpcodesAndSurplusBlocksStopTheFrame) {
	struct Case {
		Bytes blocks;
		const char *warning;
	};
	const Case cases[] = {
	    {{0xA0, 0x01, 0x11, 0xE3, 0xA0, 0x02, 0x22}, "Unknown opcode e3 in rpza chunk"},
	    {{0xA0, 0x01, 0x11, 0x85, 0xA0, 0x02, 0x22}, "rpza block counter just went negative (this should not happen)"},
	    {{0xA0, 0x01, 0x11, 0xA5, 0x02, 0x22}, "rpza block counter just went negative (this should not happen)"},
	};
	for (const Case &c : cases) {
		TestSupport::LogCapture log;
		Image::RPZADecoder codec(8, 4); // 2 blocks
		const Graphics::Surface *s = decode(codec, chunk(c.blocks));
		EXPECT_EQ(pixel(s, 0, 0), 0x0111u);
		EXPECT_EQ(pixel(s, 4, 0), c.blocks[3] == 0xA5 ? 0x0222u : 0u);
		EXPECT_THAT(log.warnings(), ElementsAre(c.warning));
	}
}

TEST(RPZA, DitheredFillsFollowTheTilePattern) {
	// Black is colour 0, white the rest: mid grey is white, black, white, black in planes 0 to 3.
	byte palette[768];
	memset(palette, 255, sizeof(palette));
	palette[0] = palette[1] = palette[2] = 0;
	Image::RPZADecoder codec(4, 4);
	codec.setDither(Image::Codec::kDitherTypeQT, palette);
	EXPECT_TRUE(codec.getPixelFormat().isCLUT8());
	const uint16 grey = (16 << 10) | (16 << 5) | 16;
	const Graphics::Surface *s = decode(codec, chunk({0xA0, (byte)(grey >> 8), (byte)grey}));
	EXPECT_EQ(s->pitch, 4);
	const uint32 W = 255, B = 0;
	EXPECT_THAT(block(s, 0, 0), ElementsAre(W, B, W, B, B, W, B, W, B, W, B, W, W, B, W, B));
	// A sixteen-colour block looks each pixel up by its own plane.
	Bytes data = {(byte)(grey >> 8), (byte)grey};
	for (int i = 1; i < 16; ++i) {
		data.push_back((byte)(grey >> 8));
		data.push_back((byte)grey);
	}
	EXPECT_THAT(block(decode(codec, chunk(data)), 0, 0), ElementsAre(W, B, W, B, B, W, B, W, B, W, B, W, W, B, W, B));
}

} // namespace

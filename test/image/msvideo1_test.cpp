#include "image/codecs/msvideo1.h"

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

TEST(MSVideo1, EightBitBlocks) {
	struct Case {
		const char *what;
		Bytes data;
		std::vector<std::string> rows;
	};
	const Case cases[] = {
	    {"two colours, every flag 0", {0x00, 0x00, 0x11, 0x22}, {"22222222", "22222222", "22222222", "22222222"}},
	    // Flags run from the bottom row up; bit 15 (top row, rightmost) is clear and takes B.
	    {"two colours, flags 0x7FFF", {0xFF, 0x7F, 0xAA, 0xBB}, {"aaaaaabb", "aaaaaaaa", "aaaaaaaa", "aaaaaaaa"}},
	    {"one colour", {0x42, 0x8B}, {"42424242", "42424242", "42424242", "42424242"}},
	    // Flag 1 takes the first colour of its quarter's pair: bottom-left c0/c1 ... top-right c6/c7.
	    {"eight colours", {0x0F, 0x90, 0, 1, 2, 3, 4, 5, 6, 7}, {"04050706", "05050707", "01010303", "00000202"}},
	};
	for (const Case &c : cases) {
		TestSupport::LogCapture log;
		Image::MSVideo1Decoder codec(4, 4, 8);
		EXPECT_THAT(rows(decode(codec, c.data)), testing::ElementsAreArray(c.rows)) << c.what;
		EXPECT_THAT(log.warnings(), IsEmpty()) << c.what;
	}
}

TEST(MSVideo1, SixteenBitBlocks) {
	Image::MSVideo1Decoder codec(8, 4, 16);
	// 0x90 is a one-colour block here: the word 0x9000. Then colour A with its top bit set:
	// eight colours follow.
	const Graphics::Surface *s =
	    decode(codec, {0x00, 0x90, 0x00, 0x00, 0x00, 0x80, 0x11, 0x11, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0});
	EXPECT_EQ(pixel(s, 0, 0), 0x9000u);
	EXPECT_EQ(pixel(s, 3, 3), 0x9000u);
	// All flags 0: each quarter's second colour.
	EXPECT_EQ(pixel(s, 4, 3), 0x1111u);
	EXPECT_EQ(pixel(s, 6, 3), 3u);
	EXPECT_EQ(pixel(s, 4, 0), 5u);
	EXPECT_EQ(pixel(s, 7, 0), 7u);
	// Top bit of A clear: two colours.
	Image::MSVideo1Decoder two(4, 4, 16);
	s = decode(two, {0x01, 0x00, 0x34, 0x12, 0x78, 0x56});
	EXPECT_EQ(pixel(s, 0, 3), 0x1234u);
	EXPECT_EQ(pixel(s, 1, 3), 0x5678u);
}

TEST(MSVideo1, SkipsRunAcrossBlockRowsAndKeepThePreviousFrame) {
	Image::MSVideo1Decoder codec(8, 8, 8);
	decode(codec, {0x11, 0x80, 0x22, 0x80, 0x33, 0x80, 0x44, 0x80});
	// 0x84 with a = 3: this block and two more (the second block row's first), then a fill.
	EXPECT_THAT(rows(decode(codec, {0x03, 0x84, 0x55, 0x80})),
	            ElementsAre("3333333355555555", "3333333355555555", "3333333355555555", "3333333355555555",
	                        "1111111122222222", "1111111122222222", "1111111122222222", "1111111122222222"));
	// a = 0: only this block.
	EXPECT_THAT(rows(decode(codec, {0x00, 0x84, 0x66, 0x80, 0x00, 0x84, 0x77, 0x80})),
	            ElementsAre("3333333377777777", "3333333377777777", "3333333377777777", "3333333377777777",
	                        "1111111166666666", "1111111166666666", "1111111166666666", "1111111166666666"));
}

TEST(MSVideo1, LongSkipCoversTheNext255Blocks) {
	Image::MSVideo1Decoder codec(4 * 257, 4, 8);
	Bytes data = {0x00, 0x85, 0x99, 0x80};
	const Graphics::Surface *s = decode(codec, data);
	EXPECT_EQ(pixel(s, 4 * 255, 0), 0u);
	EXPECT_EQ(pixel(s, 4 * 256, 0), 0x99u);
}

TEST(MSVideo1, ShortDataStopsTheFrameWithTheCountItNeeded) {
	struct Case {
		int depth;
		Bytes data;
		const char *warning;
	};
	const Case cases[] = {
	    {8, {0x00, 0x84}, "MS Video-1: Stream out of bounds (4 >= 2) d2"},
	    {8, {0x00, 0x00, 0x11}, "MS Video-1: Stream out of bounds (4 >= 3) d2"},
	    {8, {0x00, 0x90, 1, 2, 3}, "MS Video-1: Stream out of bounds (10 >= 5) d8"},
	    {16, {0x00, 0x00, 1, 2}, "MS Video-1: Stream out of bounds (6 >= 4) d4"},
	    {16,
	     {0x00, 0x00, 0x00, 0x80, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
	     "MS Video-1: Stream out of bounds (18 >= 17) d12"},
	};
	for (const Case &c : cases) {
		TestSupport::LogCapture log;
		Image::MSVideo1Decoder codec(8, 4, (byte)c.depth);
		decode(codec, c.data);
		EXPECT_THAT(log.warnings(), ElementsAre(c.warning));
	}
}

TEST(MSVideo1, PartialBlocksAreNeverWritten) {
	TestSupport::LogCapture log;
	// Height 3: not one block row, nothing read.
	Image::MSVideo1Decoder flat(8, 3, 8);
	const Bytes fill = {0x55, 0x80, 0x55, 0x80, 0x55, 0x80};
	Common::MemoryReadStream stream(fill.data(), (uint32)fill.size());
	EXPECT_THAT(rows(flat.decodeFrame(stream)),
	            ElementsAre("0000000000000000", "0000000000000000", "0000000000000000"));
	EXPECT_EQ(stream.pos(), 0);
	// Width 10, height 5: columns 8 and 9 and row 4 stay as they were.
	Image::MSVideo1Decoder narrow(10, 5, 8);
	EXPECT_THAT(rows(decode(narrow, fill)),
	            ElementsAre("55555555555555550000", "55555555555555550000", "55555555555555550000",
	                        "55555555555555550000", "00000000000000000000"));
	EXPECT_THAT(log.warnings(), IsEmpty());
}

} // namespace

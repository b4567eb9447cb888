#include "image/codecs/smc.h"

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

// A chunk: its size in four bytes, then the opcodes.
Bytes chunk(const Bytes &ops) {
	Bytes out = {0, 0, 0, 0};
	out.insert(out.end(), ops.begin(), ops.end());
	out[2] = (byte)(out.size() >> 8);
	out[3] = (byte)out.size();
	return out;
}

// The colour of each block of the top block row (its top-left pixel).
std::vector<uint32> topBlocks(const Graphics::Surface *s) {
	std::vector<uint32> out;
	for (int x = 0; x < s->w; x += 4)
		out.push_back(pixel(s, x, 0));
	return out;
}

TEST(SMC, SkipsFillsAndCountBytes) {
	TestSupport::LogCapture log;
	Image::SMCDecoder codec(8, 8);
	decode(codec, chunk({0x63, 0x11}));
	EXPECT_THAT(rows(decode(codec, chunk({0x03}))), testing::Each("1111111111111111"));
	// 0x13 with count byte 2 skips 3 blocks; 0x70 with count byte 0 fills 1.
	EXPECT_THAT(rows(decode(codec, chunk({0x13, 0x02, 0x70, 0x00, 0x22})), 8, 8),
	            ElementsAre("1111111111111111", "1111111111111111", "1111111111111111", "1111111111111111",
	                        "1111111122222222", "1111111122222222", "1111111122222222", "1111111122222222"));
	EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST(SMC, ColourSetsAreCachedAcrossRunsAndFrames) {
	Image::SMCDecoder codec(8, 4);
	const Graphics::Surface *s = decode(codec, chunk({0x80, 5, 9, 0x80, 0x00}));
	EXPECT_EQ(pixel(s, 0, 0), 9u);
	EXPECT_EQ(pixel(s, 1, 0), 5u);
	EXPECT_EQ(pixel(s, 3, 3), 5u);
	// Pair 0 again, in a later frame.
	s = decode(codec, chunk({0x00, 0x90, 0, 0x00, 0x01}));
	EXPECT_EQ(pixel(s, 7, 3), 9u);
	EXPECT_EQ(pixel(s, 4, 0), 5u);

	// Quads: two-bit indices from the top-left pixel down. Octets: the scattered three-bit layout.
	Image::SMCDecoder sets(8, 4);
	s = decode(sets, chunk({0xA0, 10, 11, 12, 13, 0x1B, 0x1B, 0x1B, 0x1B, 0xC0, 20,   21,
	                        22,   23, 24, 25, 26, 27,   0x05, 0x39, 0x77, 0x05, 0x39, 0x77}));
	EXPECT_EQ(rows(s, 4, 1)[0], "0a0b0c0d");
	// 0x05 0x39 0x77: rows 0 and 1 take their indices from 0x053770: 0, 1, 2, 3 and 3, 5, 6, 0.
	EXPECT_EQ(rows(s, 8, 1)[0].substr(8), "14151617");
	EXPECT_EQ(rows(s, 8, 2)[1].substr(8), "17191a14");
}

TEST(SMC, The257thPairOverwritesTheFirst) {
	Image::SMCDecoder codec(4 * 257, 4);
	Bytes ops;
	for (int i = 0; i < 257; ++i)
		ops.insert(ops.end(), {0x80, 0, (byte)(i < 256 ? 1 : 7), 0xFF, 0xFF});
	decode(codec, chunk(ops));
	// A set bit takes the pair's second colour: 7 from the 257th pair, not 1 from the first.
	EXPECT_EQ(pixel(decode(codec, chunk({0x90, 0x00, 0xFF, 0xFF})), 0, 0), 7u);
}

TEST(SMC, RepeatsCopyFixedSourceBlocks) {
	Image::SMCDecoder codec(32, 8);
	// Blocks 1 and 2 filled, then 0x42 at block 3 copies them alternately into blocks 3 to 8.
	const Graphics::Surface *s = decode(codec, chunk({0x60, 1, 0x60, 2, 0x42}));
	EXPECT_THAT(topBlocks(s), ElementsAre(1, 2, 1, 2, 1, 2, 1, 2));
	EXPECT_EQ(pixel(s, 0, 4), 0u);
	// The previous block at the start of a row is the last of the row above.
	s = decode(codec, chunk({0x06, 0x60, 7, 0x20}));
	EXPECT_EQ(pixel(s, 0, 4), 7u);
}

TEST(SMC, RepeatsWithoutEnoughBlocksAreSkippedWithAWarning) {
	TestSupport::LogCapture log;
	Image::SMCDecoder codec(16, 4);
	const Graphics::Surface *s = decode(codec, chunk({0x20, 0x60, 3, 0x40, 0x50, 0x00, 0xF0, 0x62, 5}));
	EXPECT_THAT(topBlocks(s), ElementsAre(3, 5, 5, 5));
	EXPECT_THAT(log.warnings(), ElementsAre("encountered repeat block opcode (20) but no blocks rendered yet",
	                                        "encountered repeat block opcode (40) but not enough blocks rendered yet",
	                                        "encountered repeat block opcode (50) but not enough blocks rendered yet",
	                                        "0xF0 opcode seen in SMC chunk (contact the developers)"));
}

TEST(SMC, DamagedFramesEndWithinTheFrame) {
	{
		TestSupport::LogCapture log;
		Image::SMCDecoder codec(8, 4);
		// Three fills for two blocks: the third lands outside the frame and ends it.
		const Graphics::Surface *s = decode(codec, chunk({0x62, 6}));
		EXPECT_THAT(topBlocks(s), ElementsAre(6, 6));
		EXPECT_THAT(log.warnings(), ElementsAre("block counter just went negative (this should not happen)"));
	}
	{
		TestSupport::LogCapture log;
		Image::SMCDecoder codec(8, 4);
		decode(codec, chunk({0x61, 6}));
		// The data ends after one block: missing opcodes read as skips.
		const Graphics::Surface *s = decode(codec, chunk({0x60, 7}));
		EXPECT_THAT(topBlocks(s), ElementsAre(7, 6));
		EXPECT_THAT(log.warnings(), IsEmpty());
		decode(codec, {0, 0, 0, 9, 0x60, 8});
		EXPECT_THAT(log.warnings(), ElementsAre("MOV chunk size != SMC chunk size (9 != 6); ignoring SMC chunk size"));
	}
}

// Rows narrower than a whole number of blocks: the last block of a row is cut at the right
// edge rather than spilling into the next row, and repeats never read outside the frame.
TEST(SMC, NarrowFramesStayInsideTheirRows) {
	for (int width : {4, 6}) {
		TestSupport::LogCapture log;
		Image::SMCDecoder codec((uint16)width, 8);
		SCOPED_TRACE(width);
		// The repeats of the second block row reach before the frame's start for such widths.
		const Graphics::Surface *s = decode(codec, chunk({0x60, 1, 0x60, 2, 0x40, 0x20, 0x60, 3, 0x20}));
		const std::vector<std::string> r = rows(s, width, 4);
		if (width == 6)
			EXPECT_THAT(r, testing::Each("010101010202"));
		else
			EXPECT_THAT(r, testing::Each("01010101"));
		EXPECT_THAT(log.warnings(), IsEmpty());
	}
}

} // namespace

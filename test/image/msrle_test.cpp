#include "image/codecs/msrle.h"

#include "codec_test_helpers.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using CodecTest::Bytes;
using CodecTest::decode;
using CodecTest::rows;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

TEST(MSRLE, CodesDrawBottomUp) {
	TestSupport::LogCapture log;
	Image::MSRLEDecoder codec(6, 3, 8);
	const Graphics::Surface *s =
	    decode(codec, {3, 0x11, 0,    3,    0xA1, 0xA2, 0xA3, 0xEE, // run, absolute run of 3 and its padding byte
	                   0, 0,                                        // end of line
	                   0, 4,    0xB1, 0xB2, 0xB3, 0xB4,             // absolute run of 4: no padding
	                   0, 2,    0,    1,                            // delta: straight up, keeping the column
	                   2, 0x22, 0,    1});
	EXPECT_THAT(rows(s), ElementsAre("000000002222", "b1b2b3b40000", "111111a1a2a3"));
	EXPECT_THAT(log.warnings(), IsEmpty());
	// A frame of only the end-of-picture code leaves everything as it was.
	EXPECT_THAT(rows(decode(codec, {0, 1})), ElementsAre("000000002222", "b1b2b3b40000", "111111a1a2a3"));
}

TEST(MSRLE4, CodesDrawNibblesHighFirst) {
	TestSupport::LogCapture log;
	Image::MSRLE4Decoder codec(7, 3, 4);
	const Graphics::Surface *s =
	    decode(codec, {5, 0x12, 0,    0,                        // run of 5: 1, 2, 1, 2, 1
	                   0, 5,    0x34, 0x56, 0x7F, 0xEE, 0, 0,   // absolute run of 5: 3 bytes and a padding byte
	                   0, 3,    0x89, 0xAF,                     // absolute run of 3: 2 bytes, no padding
	                   0, 6,    0x12, 0x34, 0x56, 0xEE, 0, 1}); // absolute run of 6: 3 bytes and a padding byte
	EXPECT_THAT(rows(s), ElementsAre("08090a01020304", "03040506070000", "01020102010000"));
	EXPECT_THAT(log.warnings(), IsEmpty());
}

// Encoders code rows past the width (ImageMagick codes the padding of its 4-byte rows): those
// pixels are cut at the row's end instead of running into the row below.
TEST(MSRLE, RunsStopAtTheRightEdge) {
	Image::MSRLEDecoder codec(4, 2, 8);
	EXPECT_THAT(rows(decode(codec, {6, 0x11, 0, 0, 0, 6, 1, 2, 3, 4, 5, 6, 0, 1})),
	            ElementsAre("01020304", "11111111"));
	Image::MSRLE4Decoder codec4(4, 2, 4);
	EXPECT_THAT(rows(decode(codec4, {6, 0x12, 0, 0, 0, 6, 0x34, 0x56, 0x78, 0xEE, 0, 1})),
	            ElementsAre("03040506", "01020102"));
}

TEST(MSRLE, MovingAboveTheTopRowEndsTheFrame) {
	struct Case {
		Bytes data;
		const char *warning;
	};
	const Case cases[] = {
	    {{0, 0, 0, 0, 2, 0x11, 0, 1}, "MS RLE Codec: Run data is beyond picture bounds"},
	    {{0, 0, 0, 0, 0, 2, 0, 1}, "MS RLE Codec: Skip beyond picture bounds"},
	    {{0, 0, 0, 0, 0, 3, 1, 2, 3, 0}, "MS RLE Codec: Copy data is beyond picture bounds"},
	    {{0, 2, 0, 5}, "MS RLE Codec: Skip beyond picture bounds"},
	};
	for (const Case &c : cases) {
		for (int depth : {8, 4}) {
			TestSupport::LogCapture log;
			Image::Codec *codec = depth == 8 ? (Image::Codec *)new Image::MSRLEDecoder(4, 2, 8)
			                                 : (Image::Codec *)new Image::MSRLE4Decoder(4, 2, 4);
			EXPECT_THAT(rows(decode(*codec, c.data)), ElementsAre("00000000", "00000000"));
			EXPECT_THAT(log.warnings(), ElementsAre(c.warning)) << depth;
			delete codec;
		}
	}
}

TEST(MSRLE, DataEndingWithoutTheEndOfPictureCodeWarnsOnce) {
	for (int depth : {8, 4}) {
		TestSupport::LogCapture log;
		Image::Codec *codec = depth == 8 ? (Image::Codec *)new Image::MSRLEDecoder(4, 2, 8)
		                                 : (Image::Codec *)new Image::MSRLE4Decoder(4, 2, 4);
		// The pair read past the end counts as an end of line.
		EXPECT_THAT(rows(decode(*codec, {2, 0x11})), ElementsAre("00000000", depth == 8 ? "11110000" : "01010000"));
		EXPECT_THAT(log.warnings(), ElementsAre("MS RLE Codec: No end-of-picture code"));
		delete codec;
	}
}

// The depth comes from the bitmap: a wrong one warns and refuses the frame.
TEST(MSRLE, AWrongDepthWarnsInsteadOfEndingTheProgram) {
	TestSupport::LogCapture log;
	Image::MSRLEDecoder codec(4, 1, 4);
	EXPECT_EQ(decode(codec, {4, 7, 0, 1}), nullptr);
	Image::MSRLE4Decoder codec4(4, 1, 8);
	EXPECT_EQ(decode(codec4, {4, 7, 0, 1}), nullptr);
	EXPECT_THAT(log.warnings(),
	            ElementsAre("Unhandled 4 bit Microsoft RLE encoding", "Unhandled 8 bit Microsoft RLE encoding"));
}

TEST(MSRLE, AnOversizedFrameWarnsAndDecodesNothing) {
	TestSupport::LogCapture log;
	Image::MSRLEDecoder codec(40000, 2, 8);
	const Graphics::Surface *s = decode(codec, {255, 1, 0, 1});
	EXPECT_EQ(s->pixels, nullptr);
	EXPECT_THAT(log.warnings(), ElementsAre("MS RLE Codec: frame size 40000x2 is too large"));
}

} // namespace

// What every codec answers by default, and the JPEG and PNG stand-ins.
#include "common/memstream.h"
#include "image/codecs/bmp_raw.h"
#include "image/codecs/msrle.h"
#include "image/codecs/msvideo1.h"
#include "image/codecs/qtrle.h"
#include "image/codecs/rpza.h"
#include "image/codecs/smc.h"
#include "image/jpeg.h"
#include "image/png.h"

#include "codec_test_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

using Graphics::PixelFormat;
using Image::Codec;

namespace {

TEST(CodecDefaults, OutputFormatIsAcceptedOnlyWhenItIsTheCodecsOwn) {
	Image::MSVideo1Decoder codec(8, 8, 16);
	EXPECT_TRUE(codec.setOutputPixelFormat(PixelFormat::createFormatRGB555()));
	PixelFormat shifted = PixelFormat::createFormatRGB555();
	// Only the green shift differs from RGB555. A codec that compared just the byte count or the
	// channel widths would accept this format, so the refusal shows that the shifts count too.
	shifted.gShift = 6;
	EXPECT_FALSE(codec.setOutputPixelFormat(shifted));
	// An 8x8 frame has four 4x4 blocks, and each word 0x9234, stored low byte first, fills one of
	// them. Decoding after the refused call shows that the refusal left the format alone and that
	// the colour keeps its top bit.
	const CodecTest::Bytes oneColour = {0x34, 0x92, 0x34, 0x92, 0x34, 0x92, 0x34, 0x92};
	const Graphics::Surface *s = CodecTest::decode(codec, oneColour);
	EXPECT_EQ(s->format, PixelFormat::createFormatRGB555());
	EXPECT_EQ(CodecTest::pixel(s, 0, 0), 0x9234u);
}

TEST(CodecDefaults, CodecsWithoutPaletteOrDitheringSayNo) {
	const std::function<Codec *()> makers[] = {
	    [] { return new Image::MSRLEDecoder(4, 4, 8); },      [] { return new Image::MSRLE4Decoder(4, 4, 4); },
	    [] { return new Image::MSVideo1Decoder(4, 4, 8); },   [] { return new Image::SMCDecoder(4, 4); },
	    [] { return new Image::BitmapRawDecoder(4, 4, 24); },
	};
	// 768 bytes make a full table of 256 colours. setDither() is given no length, so the array has
	// to be complete.
	const byte palette[768] = {1, 2, 3};
	for (const auto &make : makers) {
		std::unique_ptr<Codec> codec(make());
		const PixelFormat before = codec->getPixelFormat();
		EXPECT_FALSE(codec->containsPalette());
		EXPECT_EQ(codec->getPalette(), nullptr);
		EXPECT_FALSE(codec->hasDirtyPalette());
		EXPECT_FALSE(codec->canDither(Codec::kDitherTypeFixed));
		EXPECT_FALSE(codec->canDither(Codec::kDitherTypeQT));
		// A codec that cannot dither must take these two calls without effect, which is why the
		// format is compared with the one saved before them.
		codec->setDither(Codec::kDitherTypeQT, palette);
		codec->setDecodeOption(7);
		EXPECT_EQ(codec->getPixelFormat(), before);
		EXPECT_FALSE(codec->containsPalette());
	}
}

TEST(CodecDefaults, DitheringAQuickTimeCodecHandsOutItsPaletteOnce) {
	byte palette[768];
	// The values wrap at 256, so byte 37 is 259 - 256 = 3. Neighbouring bytes differ, so a copy
	// shifted by one byte fails the memcmp below.
	for (int i = 0; i < 768; ++i)
		palette[i] = (byte)(i * 7);
	Image::QTRLEDecoder codec(8, 2, 16);
	ASSERT_TRUE(codec.canDither(Codec::kDitherTypeQT));
	codec.setDither(Codec::kDitherTypeQT, palette);
	EXPECT_TRUE(codec.getPixelFormat().isCLUT8());
	EXPECT_TRUE(codec.containsPalette());
	// The flag has to be read before getPalette(), because fetching the palette clears it.
	EXPECT_TRUE(codec.hasDirtyPalette());
	const byte *held = codec.getPalette();
	ASSERT_NE(held, nullptr);
	EXPECT_NE(held, palette) << "the codec keeps a copy";
	EXPECT_EQ(memcmp(held, palette, 768), 0);
	EXPECT_FALSE(codec.hasDirtyPalette());
}

TEST(CodecDefaults, TheWorkingCodecsOnlyAnswerTheQuickTimeDither) {
	struct Row {
		int depth;
		bool qt;
	};
	// The answer depends on the depth given to the constructor, so each row builds its own codec.
	for (const Row &row : {Row{8, false}, Row{16, true}, Row{24, true}, Row{32, true}, Row{40, false}}) {
		Image::QTRLEDecoder codec(4, 4, (byte)row.depth);
		EXPECT_EQ(codec.canDither(Codec::kDitherTypeQT), row.qt) << row.depth;
		EXPECT_FALSE(codec.canDither(Codec::kDitherTypeFixed)) << row.depth;
	}
	Image::RPZADecoder rpza(4, 4);
	EXPECT_TRUE(rpza.canDither(Codec::kDitherTypeQT));
	EXPECT_FALSE(rpza.canDither(Codec::kDitherTypeFixed));
}

TEST(JPEGStandIn, LoadsNothingAndKeepsAnyTrueColourOutputFormat) {
	Image::JPEGDecoder jpeg;
	// The start of a real JPEG file: still refused.
	const byte soi[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0};
	Common::MemoryReadStream stream(soi, sizeof(soi));
	EXPECT_FALSE(jpeg.loadStream(stream));
	// Position 0 means that not even the signature was consumed: the refusal does not depend on
	// what the data holds.
	EXPECT_EQ(stream.pos(), 0);
	// After a refused load there is still a surface object, but an empty one. Testing the pointer
	// alone does not tell whether there are pixels.
	ASSERT_NE(jpeg.getSurface(), nullptr);
	EXPECT_EQ(jpeg.getSurface()->w, 0);
	EXPECT_EQ(jpeg.getSurface()->pixels, nullptr);
	EXPECT_FALSE(jpeg.hasPalette());
	EXPECT_FALSE(jpeg.hasMask());
	Codec &codec = jpeg;
	EXPECT_EQ(codec.decodeFrame(stream), nullptr);
	EXPECT_EQ(codec.getPixelFormat(), Image::rgbByteOrderFormat());
	// A refused format must not replace the default, so the default is checked again before RGB555
	// is accepted.
	EXPECT_FALSE(codec.setOutputPixelFormat(PixelFormat::createFormatCLUT8()));
	EXPECT_EQ(codec.getPixelFormat(), Image::rgbByteOrderFormat());
	EXPECT_TRUE(codec.setOutputPixelFormat(PixelFormat::createFormatRGB555()));
	EXPECT_EQ(codec.getPixelFormat(), PixelFormat::createFormatRGB555());
	EXPECT_FALSE(codec.containsPalette());
	EXPECT_FALSE(codec.canDither(Codec::kDitherTypeQT));
}

TEST(JPEGStandIn, ByteOrderFormatsPutRedFirstInMemory) {
	// The arguments are bytes per pixel, four channel widths and four shifts. Shift 0 puts red in
	// the lowest byte, which comes first in memory on a little-endian machine.
	EXPECT_EQ(Image::rgbByteOrderFormat(), PixelFormat(3, 8, 8, 8, 0, 0, 8, 16, 0));
	EXPECT_EQ(Image::rgbaByteOrderFormat(true), PixelFormat(4, 8, 8, 8, 8, 0, 8, 16, 24));
	EXPECT_EQ(Image::rgbaByteOrderFormat(false), Image::rgbByteOrderFormat());
}

TEST(PNGStandIn, LoadsAndWritesNothing) {
	Image::PNGDecoder png;
	const byte signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	Common::MemoryReadStream stream(signature, sizeof(signature));
	EXPECT_FALSE(png.loadStream(stream));
	// Here a refused load gives a null surface, unlike the JPEG decoder's empty one.
	EXPECT_EQ(png.getSurface(), nullptr);
	EXPECT_FALSE(png.hasPalette());
	EXPECT_FALSE(png.hasTransparentColor());
	EXPECT_EQ(png.getTransparentColor(), 0u);
	EXPECT_FALSE(png.hasMask());

	Graphics::Surface surface;
	surface.create(2, 2, PixelFormat::createFormatCLUT8());
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	EXPECT_FALSE(Image::writePNG(out, surface, nullptr, 256));
	// A refused write must leave the stream empty, without a partial header.
	EXPECT_EQ(out.size(), 0);
	surface.free();
}

} // namespace

// The BMP and TGA decoders against ffmpeg's decoding of files that ImageMagick and ffmpeg
// wrote (test/fixtures/image/still/regen.sh), pixel for pixel: pal8 references carry their
// palette (256 little-endian 0xAARRGGBB words) after the indices.
#include "common/memstream.h"
#include "image/bmp.h"
#include "image/tga.h"

#include "support/fixture_bytes.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using TestSupport::fixtureBytes;

namespace {

// One fixture pair. The reference path is the file's name up to its first dot plus the pixel
// format, so bmp4.bmp is compared with bmp4.pal8.
struct Still {
	const char *file;
	const char *reference; // ffmpeg's pixel format, also the reference file's extension
	int bytesPerPixel;     // of our surface
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so a failing case
// shows the file name instead of the raw bytes of the struct.
void PrintTo(const Still &s, std::ostream *os) {
	*os << s.file;
}

class StillFixture : public testing::TestWithParam<Still> {};

TEST_P(StillFixture, MatchesFfmpegBitForBit) {
	const Still &still = GetParam();
	const std::string name = still.file;
	const std::string file = fixtureBytes("image/still/" + name);
	const std::string ref = fixtureBytes("image/still/" + name.substr(0, name.find('.')) + "." + still.reference);
	ASSERT_FALSE(file.empty());
	ASSERT_FALSE(ref.empty());

	TestSupport::LogCapture log;
	Common::MemoryReadStream stream((const byte *)file.data(), (uint32)file.size());
	std::unique_ptr<Image::ImageDecoder> decoder;
	// The extension alone picks the decoder: any name without ".bmp" goes to the TGA decoder.
	if (name.find(".bmp") != std::string::npos)
		decoder.reset(new Image::BitmapDecoder());
	else
		decoder.reset(new Image::TGADecoder());
	ASSERT_TRUE(decoder->loadStream(stream));
	EXPECT_THAT(log.warnings(), testing::IsEmpty());
	const Graphics::Surface *s = decoder->getSurface();
	ASSERT_NE(s, nullptr);
	// All the fixtures share one size. An odd width exercises row padding in BMP, where rows are
	// padded to four bytes: 97 pixels of 24 bits take 291 bytes and are stored as 292.
	ASSERT_EQ(s->w, 97);
	ASSERT_EQ(s->h, 7);
	ASSERT_EQ(s->format.bytesPerPixel, still.bytesPerPixel);

	const std::string ref_format = still.reference;
	// Grey TGA files decode to three bytes per pixel while their reference holds one, so the two
	// strides differ: tga3.tga has still.bytesPerPixel 3 but refBytes 1.
	const int refBytes = ref_format == "pal8" || ref_format == "gray" ? 1 : still.bytesPerPixel;
	// Only a lower bound, because a pal8 reference goes on with its palette after the pixels.
	ASSERT_GE(ref.size(), (size_t)97 * 7 * refBytes);
	for (int y = 0; y < s->h; ++y) {
		for (int x = 0; x < s->w; ++x) {
			const byte *ours = (const byte *)s->getBasePtr(x, y);
			// The reference has no row padding, so a pixel's place follows from the width alone:
			// pixel (1, 2) of a bgr24 file starts at (2 * 97 + 1) * 3 = 585. Our surface may have
			// its own pitch and is addressed through getBasePtr.
			const byte *theirs = (const byte *)ref.data() + (y * 97 + x) * refBytes;
			// For grey, each of our three bytes is compared with the same single reference byte.
			for (int k = 0; k < still.bytesPerPixel; ++k)
				ASSERT_EQ(ours[k], theirs[ref_format == "gray" ? 0 : k]) << "pixel " << x << "," << y << " byte " << k;
		}
	}
	if (ref_format != "pal8")
		return;
	const Graphics::Palette &palette = decoder->getPalette();
	ASSERT_FALSE(palette.empty());
	// 679 indices and 256 four-byte colours make exactly 1703 bytes.
	ASSERT_EQ(ref.size(), (size_t)97 * 7 + 1024);
	const byte *refPalette = (const byte *)ref.data() + 97 * 7;
	// Only the entries our palette has are compared, as it may hold fewer than the reference's
	// 256.
	for (uint i = 0; i < palette.size(); ++i) {
		byte r, g, b;
		palette.get(i, r, g, b);
		// A little-endian 0xAARRGGBB word lies in memory as blue, green, red, alpha, so red is at
		// offset 2. Alpha is not compared.
		EXPECT_EQ(r, refPalette[i * 4 + 2]) << "colour " << i;
		EXPECT_EQ(g, refPalette[i * 4 + 1]) << "colour " << i;
		EXPECT_EQ(b, refPalette[i * 4]) << "colour " << i;
	}
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, StillFixture,
                         testing::Values(Still{"bmp4.bmp", "pal8", 1}, Still{"bmp8.bmp", "pal8", 1},
                                         Still{"rle8.bmp", "pal8", 1}, Still{"bmp16.bmp", "rgb555le", 2},
                                         Still{"bmp24.bmp", "bgr24", 3}, Still{"bmp32.bmp", "bgra", 4}));

INSTANTIATE_TEST_SUITE_P(Targa, StillFixture,
                         testing::Values(Still{"tga1.tga", "pal8", 1}, Still{"tga9.tga", "pal8", 1},
                                         Still{"tga2.tga", "bgr24", 3}, Still{"tga2top.tga", "bgr24", 3},
                                         Still{"tga2right.tga", "bgr24", 3}, Still{"tga10.tga", "bgr24", 3},
                                         Still{"tga10top.tga", "bgr24", 3}, Still{"tga10a.tga", "bgra", 4},
                                         Still{"tga3.tga", "gray", 3}, Still{"tga11.tga", "gray", 3},
                                         Still{"tga16.tga", "rgb555le", 2}, Still{"tga16rle.tga", "rgb555le", 2}));

} // namespace

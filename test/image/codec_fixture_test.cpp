// Each codec against ffmpeg's decoding of the same packets, frame by frame and bit for bit:
// the packets come from files that ffmpeg's encoders (or ImageMagick, or a script) made, and
// the expected frames from ffmpeg's decoder in the codec's native format.
#include "common/memstream.h"
#include "image/codecs/msrle.h"
#include "image/codecs/msvideo1.h"
#include "image/codecs/qtrle.h"
#include "image/codecs/rpza.h"
#include "image/codecs/smc.h"

#include "support/fixture_bytes.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using TestSupport::fixtureBytes;

namespace {

const std::string kDir = "image/codecs/";

// Byte range of one packet within the container file, which lets the tests feed a codec without
// parsing AVI or MOV.
struct Packet {
	size_t pos, size;
};

// The packets of a file, as ffprobe listed them ("size=N|pos=N").
std::vector<Packet> packetsOf(const std::string &name) {
	std::vector<Packet> out;
	for (const auto &row : TestSupport::fixtureRows(kDir + name + ".packets")) {
		Packet p = {0, 0};
		size_t at = 0;
		const std::string &line = row[0];
		// Splits at each bar, taking the fields in whatever order they come and skipping unknown
		// ones. For "size=120|pos=44" the first field ends at 8 and the next starts at 9; the last
		// one ends at the line's end, 15, so the following start, 16, stops the loop.
		while (at < line.size()) {
			size_t end = line.find('|', at);
			if (end == std::string::npos)
				end = line.size();
			const std::string field = line.substr(at, end - at);
			if (field.compare(0, 5, "size=") == 0)
				p.size = std::stoul(field.substr(5));
			else if (field.compare(0, 4, "pos=") == 0)
				p.pos = std::stoul(field.substr(4));
			at = end + 1;
		}
		out.push_back(p);
	}
	return out;
}

// One fixture: its name is both the stem of the files and the key by which makeCodec picks the
// decoder. The depth is 0 for rpza and smc, whose constructors take none.
struct Clip {
	const char *name;
	const char *container;
	int width, height;
	int depth;
	int outBytesPerPixel; // of ffmpeg's frames
	int trailer;          // bytes after each of ffmpeg's frames (a pal8 frame's palette)
	int frames;
};

// Our pixel x of a row: 1-bit frames keep the stream's packed bytes, ffmpeg gives an index a pixel.
byte ourPixel(const Clip &clip, const byte *row, int x) {
	// The leftmost pixel is the top bit: pixel 10 is in byte 1, shifted down by 5.
	if (clip.depth == 1)
		return (row[x / 8] >> (7 - x % 8)) & 1;
	return row[x];
}

std::unique_ptr<Image::Codec> makeCodec(const Clip &clip) {
	const std::string name = clip.name;
	// The prefix covers both msvideo1 and msvideo8. Names matched by no branch fall through to
	// QTRLEDecoder, so a clip for another codec needs its own branch above that return.
	if (name.compare(0, 7, "msvideo") == 0)
		return std::make_unique<Image::MSVideo1Decoder>(clip.width, clip.height, clip.depth);
	if (name == "rpza")
		return std::make_unique<Image::RPZADecoder>(clip.width, clip.height);
	if (name == "smc")
		return std::make_unique<Image::SMCDecoder>(clip.width, clip.height);
	return std::make_unique<Image::QTRLEDecoder>(clip.width, clip.height, clip.depth);
}

class CodecAgainstFFmpeg : public testing::TestWithParam<Clip> {};

TEST_P(CodecAgainstFFmpeg, DecodesEveryFrameAsFFmpegDoes) {
	const Clip &clip = GetParam();
	const std::string file = fixtureBytes(kDir + clip.name + "." + clip.container);
	const std::string expected = fixtureBytes(kDir + clip.name + ".raw");
	const std::vector<Packet> packets = packetsOf(clip.name);
	ASSERT_FALSE(file.empty());
	ASSERT_EQ(packets.size(), (size_t)clip.frames);
	const size_t rowBytes = (size_t)clip.width * clip.outBytesPerPixel;
	// For smc this is 18 * 10 + 1024 = 1204 bytes, so three frames make a file of 3612. The exact
	// size check catches a wrong trailer or pixel size before any pixel is compared.
	const size_t frameBytes = rowBytes * clip.height + clip.trailer;
	ASSERT_EQ(expected.size(), frameBytes * packets.size());

	TestSupport::LogCapture log;
	// One codec takes all packets in order, since a later packet may code only what changed from
	// the picture before it.
	std::unique_ptr<Image::Codec> codec = makeCodec(clip);
	const Graphics::Surface *first = nullptr;
	for (size_t f = 0; f < packets.size(); ++f) {
		ASSERT_LE(packets[f].pos + packets[f].size, file.size());
		Common::MemoryReadStream stream((const byte *)file.data() + packets[f].pos, (uint32)packets[f].size);
		const Graphics::Surface *surface = codec->decodeFrame(stream);
		ASSERT_NE(surface, nullptr);
		if (!first)
			first = surface;
		EXPECT_EQ(surface, first) << "every frame goes into the one surface";
		ASSERT_EQ(surface->w, clip.width);
		ASSERT_EQ(surface->format.bytesPerPixel, clip.outBytesPerPixel);
		// The surface may have more rows than the clip, for instance when blocks of four rows
		// cover a height of ten; only the clip's own rows are compared.
		ASSERT_GE(surface->h, clip.height);
		for (int y = 0; y < clip.height; ++y) {
			const byte *ours = (const byte *)surface->getBasePtr(0, y);
			// Stepping by frameBytes passes over the trailers of the earlier frames. Our rows come
			// from getBasePtr instead, as the surface's pitch needn't equal rowBytes.
			const byte *theirs = (const byte *)expected.data() + f * frameBytes + y * rowBytes;
			if (clip.outBytesPerPixel == 1) {
				for (int x = 0; x < clip.width; ++x)
					ASSERT_EQ(ourPixel(clip, ours, x), theirs[x]) << "frame " << f << " row " << y << " column " << x;
			} else {
				ASSERT_EQ(memcmp(ours, theirs, rowBytes), 0) << "frame " << f << " row " << y;
			}
		}
	}
	// The streamed text is evaluated only when the check fails, so there is a first warning to
	// index.
	EXPECT_TRUE(log.warnings().empty()) << log.warnings()[0];
}

// The last argument names each test after its clip, so clip names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Clips, CodecAgainstFFmpeg,
    testing::Values(Clip{"msvideo1", "avi", 16, 8, 16, 2, 0, 3}, Clip{"qtrle16", "mov", 18, 10, 16, 2, 0, 3},
                    Clip{"qtrle24", "mov", 18, 10, 24, 3, 0, 3}, Clip{"qtrle32", "mov", 18, 10, 32, 4, 0, 3},
                    Clip{"qtrle40", "mov", 16, 8, 40, 1, 1024, 3}, Clip{"rpza", "mov", 18, 10, 0, 2, 0, 3},
                    Clip{"smc", "mov", 18, 10, 0, 1, 1024, 3},
                    // Hand-made: depths that no encoder makes.
                    Clip{"qtrle1", "mov", 32, 4, 1, 1, 1024, 3}, Clip{"qtrle2", "mov", 32, 6, 2, 1, 1024, 3},
                    Clip{"qtrle4", "mov", 32, 6, 4, 1, 1024, 3}, Clip{"qtrle8", "mov", 32, 6, 8, 1, 1024, 3},
                    Clip{"msvideo8", "avi", 16, 8, 8, 1, 1024, 2}),
    [](const testing::TestParamInfo<Clip> &info) { return std::string(info.param.name); });

// A Windows bitmap's run-length pixel data, handed to the codec its header names.
struct Bitmap {
	int width, height, depth, compression;
	std::string data;
};

Bitmap bitmapOf(const std::string &file) {
	// Offsets are those of the file's own headers, read as little-endian on any host. The field at
	// 10 tells where the pixel data starts, and everything from there to the end of the file goes
	// to the codec.
	auto le32 = [&](size_t at) { return (uint32)READ_LE_UINT32(file.data() + at); };
	Bitmap b;
	b.width = (int)le32(18);
	b.height = (int)le32(22);
	b.depth = READ_LE_UINT16(file.data() + 28);
	b.compression = (int)le32(30);
	b.data = file.substr(le32(10));
	return b;
}

// The oracle is the extension of the file with the expected indices, one byte a pixel and top row
// first. The trailer is the number of bytes after them: 1024 for the palette in ffmpeg's output, 0
// for Pillow's. It counts in the size check but is not compared.
void expectBitmap(const char *name, const char *oracle, size_t trailer) {
	SCOPED_TRACE(std::string(name) + " against " + oracle);
	const Bitmap bmp = bitmapOf(fixtureBytes(kDir + name + ".bmp"));
	const std::string expected = fixtureBytes(kDir + name + "." + oracle);
	ASSERT_EQ(expected.size(), (size_t)bmp.width * bmp.height + trailer);

	TestSupport::LogCapture log;
	std::unique_ptr<Image::Codec> codec;
	// Compression 1 selects the 8-bit decoder; any other value goes to the 4-bit one, so a fixture
	// must use one of these two run-length forms.
	if (bmp.compression == 1)
		codec = std::make_unique<Image::MSRLEDecoder>(bmp.width, bmp.height, bmp.depth);
	else
		codec = std::make_unique<Image::MSRLE4Decoder>(bmp.width, bmp.height, bmp.depth);
	Common::MemoryReadStream stream((const byte *)bmp.data.data(), (uint32)bmp.data.size());
	const Graphics::Surface *surface = codec->decodeFrame(stream);
	for (int y = 0; y < bmp.height; ++y)
		ASSERT_EQ(memcmp(surface->getBasePtr(0, y), expected.data() + y * bmp.width, bmp.width), 0) << "row " << y;
	EXPECT_TRUE(log.warnings().empty());
}

// The same bitmap is decoded afresh for each oracle, so the two reference files must also agree
// with each other on every pixel.
TEST(MSRLEAgainstOthers, ImageMagicksRLE8DecodesAsFFmpegAndPillowDo) {
	expectBitmap("rle8", "raw", 1024);
	expectBitmap("rle8", "pillow", 0);
}

TEST(MSRLEAgainstOthers, EveryRLE4CodeDecodesAsFFmpegDoes) {
	expectBitmap("rle4", "raw", 1024);
}

} // namespace

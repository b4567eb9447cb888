#include "image/codecs/cinepak.h"

#include "codec_test_helpers.h"
#include "support/fixture_bytes.h"
#include "support/log_capture.h"
#include "support/test_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

using CodecTest::Bytes;
using CodecTest::decode;
using CodecTest::pixel;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Three frames from ffmpeg's encoder in an AVI file; ffmpeg's decoding of them as RGBA.
TEST(Cinepak, FfmpegMovieDecodesBitForBitInTrueColour) {
	const std::string file = TestSupport::fixtureBytes("image/still/cinepak.avi");
	const std::string ref = TestSupport::fixtureBytes("image/still/cinepak.rgba");
	const auto rows = TestSupport::fixtureRows("image/still/cinepak.packets");
	ASSERT_EQ(rows.size(), 3u);
	ASSERT_EQ(ref.size(), 3u * 32 * 16 * 4);

	TestSupport::LogCapture log; // its screen is CLUT8: true colour comes as R, G, B, A bytes
	Image::CinepakDecoder codec(24);
	EXPECT_EQ(codec.getPixelFormat(), Graphics::PixelFormat(4, 8, 8, 8, 8, 0, 8, 16, 24));
	for (size_t f = 0; f < rows.size(); ++f) {
		size_t size = 0, pos = 0;
		ASSERT_EQ(sscanf(rows[f][0].c_str(), "size=%zu|pos=%zu", &size, &pos), 2);
		ASSERT_LE(pos + size, file.size());
		Common::MemoryReadStream stream((const byte *)file.data() + pos, (uint32)size);
		const Graphics::Surface *s = codec.decodeFrame(stream);
		ASSERT_EQ(s->w, 32);
		ASSERT_EQ(s->h, 16);
		// Red, blue and alpha are ffmpeg's exactly. Green takes u >> 1, which rounds an odd
		// negative u down where ffmpeg truncates it toward zero: one level more, never other.
		int greenOneUp = 0;
		for (int y = 0; y < 16; ++y) {
			for (int x = 0; x < 32; ++x) {
				const uint32 ours = pixel(s, x, y);
				const uint32 theirs = READ_LE_UINT32(ref.data() + ((f * 16 + y) * 32 + x) * 4);
				ASSERT_EQ(ours & 0xFFFF00FFu, theirs & 0xFFFF00FFu) << "frame " << f << " pixel " << x << "," << y;
				const int dg = (int)((ours >> 8) & 255) - (int)((theirs >> 8) & 255);
				ASSERT_TRUE(dg == 0 || dg == 1) << "frame " << f << " pixel " << x << "," << y;
				greenOneUp += dg;
			}
		}
		EXPECT_LT(greenOneUp, 32 * 16 / 2) << "frame " << f;
	}
	EXPECT_THAT(log.warnings(), IsEmpty());
}

// Builders of frames: a header, strips and chunks, big-endian.
void put16(Bytes &b, uint v) {
	b.push_back((byte)(v >> 8));
	b.push_back((byte)v);
}
void put24(Bytes &b, uint v) {
	b.push_back((byte)(v >> 16));
	put16(b, v & 0xFFFF);
}
Bytes cat(std::initializer_list<Bytes> parts) {
	Bytes out;
	for (const Bytes &p : parts)
		out.insert(out.end(), p.begin(), p.end());
	return out;
}
Bytes chunk(byte id, const Bytes &body) {
	Bytes b = {id};
	put24(b, (uint)body.size() + 4);
	return cat({b, body});
}
Bytes strip(uint bottom, std::initializer_list<Bytes> chunks) {
	const Bytes body = cat(chunks);
	Bytes b;
	put16(b, 0x1000);
	put16(b, (uint)body.size() + 12);
	put16(b, 0);
	put16(b, 0);
	put16(b, bottom);
	put16(b, 0);
	return cat({b, body});
}
Bytes header(byte flags, uint length, uint width, uint height, uint strips) {
	Bytes b = {flags};
	put24(b, length);
	put16(b, width);
	put16(b, height);
	put16(b, strips);
	return b;
}
Bytes frame(byte flags, uint width, uint height, std::initializer_list<Bytes> strips) {
	const Bytes body = cat(strips);
	return cat({header(flags, (uint)body.size() + 10, width, height, (uint)strips.size()), body});
}
Bytes entry(byte y0, byte y1, byte y2, byte y3, int u, int v) {
	return {y0, y1, y2, y3, (byte)(int8)u, (byte)(int8)v};
}
Bytes flat(byte y, int u = 0, int v = 0) {
	return entry(y, y, y, y, u, v);
}
// A V1 codebook chunk of these entries, from entry 0.
Bytes v1Book(std::initializer_list<Bytes> entries) {
	return chunk(0x22, cat(entries));
}
Bytes v4Book(std::initializer_list<Bytes> entries) {
	return chunk(0x20, cat(entries));
}
Bytes v1Blocks(const Bytes &indices) {
	return chunk(0x32, indices);
}

uint32 rgba(byte r, byte g, byte b) {
	return r | (g << 8) | (b << 16) | 0xFF000000u;
}

TEST(Cinepak, ColourOfAnEntryGoesThroughTheClipTable) {
	TestSupport::LogCapture log;
	struct Case {
		int u, v;
		uint32 colour;
	} const cases[] = {
	    {0, 0, rgba(100, 100, 100)},   {127, 0, rgba(100, 37, 255)}, // blue 100 + 254 clips; green 100 - 63
	    {0, -128, rgba(0, 228, 100)},                                // red 100 - 256 clips at 0
	    {-1, 0, rgba(100, 101, 98)},                                 // -1 >> 1 is -1: an arithmetic shift
	    {-128, 127, rgba(255, 37, 0)},
	};
	for (const Case &c : cases) {
		Image::CinepakDecoder codec(24);
		const Graphics::Surface *s =
		    decode(codec, frame(0, 4, 4, {strip(4, {v1Book({flat(100, c.u, c.v)}), v1Blocks({0})})}));
		EXPECT_EQ(pixel(s, 0, 0), c.colour) << c.u << "," << c.v;
		EXPECT_EQ(pixel(s, 3, 3), c.colour);
	}
}

TEST(Cinepak, OutputFormatsByDepth) {
	TestSupport::LogCapture log;
	Image::CinepakDecoder codec(24);
	const Graphics::PixelFormat rgba32 = codec.getPixelFormat();
	EXPECT_FALSE(codec.setOutputPixelFormat(Graphics::PixelFormat(3, 8, 8, 8, 0, 16, 8, 0, 0)));
	EXPECT_EQ(codec.getPixelFormat(), rgba32);
	EXPECT_TRUE(codec.setOutputPixelFormat(Graphics::PixelFormat::createFormatRGB565()));
	const Graphics::Surface *s =
	    decode(codec, frame(0, 8, 4, {strip(4, {v1Book({flat(200, 0, 0)}), v1Blocks({0, 0})})}));
	ASSERT_EQ(s->format.bytesPerPixel, 2);
	EXPECT_EQ(pixel(s, 7, 3), Graphics::PixelFormat::createFormatRGB565().RGBToColor(200, 200, 200));

	Image::CinepakDecoder indexed(8);
	EXPECT_EQ(indexed.getPixelFormat(), Graphics::PixelFormat::createFormatCLUT8());
	EXPECT_FALSE(indexed.canDither(Image::Codec::kDitherTypeFixed));
	EXPECT_FALSE(indexed.canDither(Image::Codec::kDitherTypeQT));
	EXPECT_FALSE(indexed.setOutputPixelFormat(rgba32));
	EXPECT_TRUE(indexed.setOutputPixelFormat(Graphics::PixelFormat::createFormatCLUT8()));
	// 8-bit streams give the luma values themselves as indices; V4 blocks place each vector's
	// four values in their own quadrant.
	s = decode(indexed, frame(0, 4, 4,
	                          {strip(4, {v4Book({entry(1, 2, 3, 4, 9, 9), entry(5, 6, 7, 8, 0, 0),
	                                             entry(9, 10, 11, 12, 0, 0), entry(13, 14, 15, 16, 0, 0)}),
	                                     chunk(0x30, {0x80, 0, 0, 0, 0, 1, 2, 3})})}));
	EXPECT_THAT(CodecTest::rows(s), ElementsAre("01020506", "03040708", "090a0d0e", "0b0c0f10"));
}

// After the two length bytes: 0xFE 0x00 drops four more; otherwise they are taken back when the
// stream's size is a multiple of the header's length.
TEST(Cinepak, HeaderLengthThatDiffersFromTheStream) {
	TestSupport::LogCapture log;
	const Bytes body = strip(4, {v1Book({flat(50)}), v1Blocks({0})});
	struct Case {
		const char *what;
		Bytes stream;
	};
	Bytes stepBack = cat({header(0, 500, 4, 4, 1), body});
	stepBack.resize(1000, 0);
	Bytes kept = cat({header(0, 500, 4, 4, 1), {0x00, 0x10}, body});
	kept.resize(1001, 0);
	const Bytes dropped = cat({header(0, 7, 4, 4, 1), {0xFE, 0x00, 1, 2, 3, 4}, body});
	const Case cases[] = {{"size 1000", stepBack}, {"size 1001", kept}, {"0xFE 0x00", dropped}};
	for (const Case &c : cases) {
		Image::CinepakDecoder codec(24);
		EXPECT_EQ(pixel(decode(codec, c.stream), 2, 2), rgba(50, 50, 50)) << c.what;
	}
	EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST(Cinepak, CodebooksCarryOverStripsAndFrames) {
	TestSupport::LogCapture log;
	const Bytes book = v1Book({flat(10), flat(20)});
	{
		// Flag bit 0 clear: the second strip starts from the first strip's codebooks.
		Image::CinepakDecoder codec(24);
		const Graphics::Surface *s =
		    decode(codec, frame(0, 4, 8, {strip(4, {book, v1Blocks({0})}), strip(4, {v1Blocks({1})})}));
		EXPECT_EQ(pixel(s, 0, 4), rgba(20, 20, 20));
	}
	{
		// Bit 0 set: each strip keeps its own books from the frame before.
		Image::CinepakDecoder codec(24);
		decode(codec, frame(1, 4, 8,
		                    {strip(4, {v1Book({flat(30), flat(40)}), v1Blocks({0})}),
		                     strip(4, {v1Book({flat(60), flat(70)}), v1Blocks({0})})}));
		const Graphics::Surface *s =
		    decode(codec, frame(1, 4, 8, {strip(4, {book, v1Blocks({1})}), strip(4, {v1Blocks({1})})}));
		EXPECT_EQ(pixel(s, 0, 0), rgba(20, 20, 20));
		EXPECT_EQ(pixel(s, 0, 4), rgba(70, 70, 70));
	}
}

TEST(Cinepak, PartialCodebooksSkippedBlocksAndGreyBooks) {
	TestSupport::LogCapture log;
	Image::CinepakDecoder codec(24);
	decode(codec, frame(0, 12, 4, {strip(4, {v1Book({flat(10), flat(20), flat(30)}), v1Blocks({0, 1, 2})})}));
	// Only bit 31 of the mask is set: entry 0 alone changes.
	const Bytes partial = chunk(0x23, cat({{0x80, 0, 0, 0}, flat(90)}));
	// Greyscale books carry 4 bytes an entry and no chroma.
	const Bytes grey = chunk(0x26, {0, 0, 0, 0, 200, 200, 200, 200});
	// 0x31: skip (0), coded V1 (10), coded V1 (10): blocks 1 and 2 take entries 1 and 0.
	const Bytes sparse = chunk(0x31, {0x50, 0, 0, 0, 1, 0});
	const Graphics::Surface *s = decode(codec, frame(0, 12, 4, {strip(4, {partial, grey, sparse})}));
	EXPECT_EQ(pixel(s, 0, 0), rgba(10, 10, 10));
	EXPECT_EQ(pixel(s, 4, 0), rgba(200, 200, 200));
	EXPECT_EQ(pixel(s, 8, 0), rgba(0, 0, 0));
	EXPECT_THAT(log.warnings(), IsEmpty());
	(void)partial;
}

TEST(Cinepak, UnknownChunkEndsTheFrame) {
	TestSupport::LogCapture log;
	Image::CinepakDecoder codec(24);
	decode(codec, frame(0, 4, 8, {strip(4, {v1Book({flat(10), flat(20)}), v1Blocks({0})}), strip(4, {v1Blocks({0})})}));
	const Graphics::Surface *s =
	    decode(codec, frame(0, 4, 8, {strip(4, {v1Blocks({1}), chunk(0x40, {1, 2})}), strip(4, {v1Blocks({1})})}));
	EXPECT_THAT(log.warnings(), ElementsAre("Unknown Cinepak chunk ID 40"));
	EXPECT_EQ(pixel(s, 0, 0), rgba(20, 20, 20));
	EXPECT_EQ(pixel(s, 0, 4), rgba(10, 10, 10));
}

// Damaged frames: nothing is read or written outside the data or the surface (the sanitizers
// watch), and the frame stops where it can go no further.
TEST(Cinepak, DamagedFramesStayInsideDataAndSurface) {
	TestSupport::LogCapture log;
	struct Case {
		const char *what;
		Bytes data;
		const char *warning;
	};
	Bytes tooManyStrips = header(0, 10 + 70 * 12, 8, 8, 65535);
	for (int i = 0; i < 70; ++i) {
		const Bytes s = strip(0, {});
		tooManyStrips.insert(tooManyStrips.end(), s.begin(), s.end());
	}
	const Case cases[] = {
	    // The strip runs 64 rows below an 8-row surface, and its blocks past the right edge.
	    {"strip past the bottom", frame(0, 16, 64, {strip(64, {v1Book({flat(9)}), chunk(0x32, Bytes(64, 0))})}),
	     nullptr},
	    {"strip not whole blocks", frame(0, 8, 8, {strip(6, {v1Blocks({0, 0})})}),
	     "Cinepak: strip 0 of 8x6 pixels is not made of whole blocks"},
	    {"chunk size below its header", frame(0, 8, 8, {strip(4, {Bytes{0x22, 0, 0, 1}, v1Blocks({0, 0})})}), nullptr},
	    {"chunk longer than the data", frame(0, 8, 8, {strip(4, {Bytes{0x32, 0xFF, 0xFF, 0xFF, 1}})}), nullptr},
	    {"truncated header", Bytes{0, 0, 0}, nullptr},
	    {"strip count", tooManyStrips, "Cinepak: 65535 strips in a frame, decoding the first 2"},
	};
	for (const Case &c : cases) {
		TestSupport::LogCapture caseLog;
		Image::CinepakDecoder codec(24);
		// The first frame sizes the surface at 8x8; the damaged one follows.
		decode(codec, frame(0, 8, 8, {strip(8, {v1Book({flat(1)}), v1Blocks({0, 0, 0, 0})})}));
		const Graphics::Surface *s = decode(codec, c.data);
		ASSERT_NE(s, nullptr) << c.what;
		EXPECT_EQ(s->w, 8) << c.what;
		if (c.warning) {
			EXPECT_THAT(caseLog.warnings(), ElementsAre(c.warning)) << c.what;
		} else {
			EXPECT_THAT(caseLog.warnings(), IsEmpty()) << c.what;
		}
	}
}

// A frame has at most one strip per row of blocks: all of them are drawn, also when a later
// frame has more than the first; strips past that are damage.
TEST(Cinepak, EveryRowOfBlocksMayBeAStrip) {
	TestSupport::LogCapture log;
	const int kStrips = 70;
	Bytes body;
	for (int i = 0; i < kStrips; ++i) {
		const Bytes s = strip(4, {v1Book({flat((byte)(i + 1))}), v1Blocks({0})});
		body.insert(body.end(), s.begin(), s.end());
	}
	const Bytes first = cat({header(1, (uint)body.size() + 10, 4, 4 * kStrips, kStrips), body});
	Image::CinepakDecoder codec(24);
	const Graphics::Surface *s = decode(codec, first);
	ASSERT_EQ(s->h, 4 * kStrips);
	EXPECT_EQ(pixel(s, 3, 4 * kStrips - 1), rgba(kStrips, kStrips, kStrips));
	EXPECT_THAT(log.warnings(), IsEmpty());

	Image::CinepakDecoder two(24);
	decode(two, frame(1, 4, 8, {strip(4, {v1Book({flat(1)}), v1Blocks({0})})}));
	s = decode(two, frame(1, 4, 8,
	                      {strip(4, {v1Book({flat(2)}), v1Blocks({0})}), strip(4, {v1Book({flat(3)}), v1Blocks({0})}),
	                       strip(4, {v1Book({flat(4)}), v1Blocks({0})})}));
	EXPECT_EQ(pixel(s, 0, 0), rgba(2, 2, 2));
	EXPECT_EQ(pixel(s, 0, 4), rgba(3, 3, 3));
	EXPECT_THAT(log.warnings(), ElementsAre("Cinepak: 3 strips in a frame, decoding the first 2"));
}

// Without a format of its own the codec follows the screen where it can draw in its format.
TEST(Cinepak, TheDefaultFormatFollowsTheScreen) {
	struct Screen : TestSupport::TestSystem {
		Graphics::PixelFormat format;
		Graphics::PixelFormat getScreenFormat() const override { return format; }
	} screen;
	OSystem *previous = g_system;
	g_system = &screen;
	const Graphics::PixelFormat rgba32(4, 8, 8, 8, 8, 0, 8, 16, 24);
	const struct {
		const char *what;
		Graphics::PixelFormat screen, output;
	} cases[] = {
	    {"16-bit screen", Graphics::PixelFormat::createFormatRGB565(), Graphics::PixelFormat::createFormatRGB565()},
	    {"32-bit screen", Graphics::PixelFormat::createFormatARGB8888(), Graphics::PixelFormat::createFormatARGB8888()},
	    {"palette screen", Graphics::PixelFormat::createFormatCLUT8(), rgba32},
	    // Blocks are drawn as 2- or 4-byte pixels: a 3-byte screen gets the 4-byte format.
	    {"24-bit screen", Graphics::PixelFormat(3, 8, 8, 8, 0, 16, 8, 0, 0), rgba32},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		screen.format = c.screen;
		Image::CinepakDecoder codec(24);
		EXPECT_EQ(codec.getPixelFormat(), c.output);
		const Graphics::Surface *s = decode(codec, frame(0, 4, 4, {strip(4, {v1Book({flat(200)}), v1Blocks({0})})}));
		ASSERT_EQ(s->format, c.output);
		const uint32 want = c.output.RGBToColor(200, 200, 200);
		EXPECT_EQ(pixel(s, 3, 3), want);
	}
	g_system = previous;
}

// A first frame too large for memory leaves the codec with an empty surface, for good.
TEST(Cinepak, HugeFirstFrameGivesAnEmptySurface) {
	TestSupport::LogCapture log;
	Image::CinepakDecoder codec(24);
	const Graphics::Surface *s = decode(codec, frame(0, 8192, 4096, {strip(4, {v1Book({flat(1)}), v1Blocks({0})})}));
	EXPECT_THAT(log.warnings(), ElementsAre("Cinepak: frame of 8192x4096 pixels is too large"));
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->pixels, nullptr);
	EXPECT_EQ(decode(codec, frame(0, 4, 4, {strip(4, {v1Blocks({0})})})), s);
}

// The telling rows of the fixed dither tables.
TEST(Cinepak, FixedDitherTablesHonourTheirRows) {
	for (int phase = 0; phase < 4; ++phase) {
		for (int y = 0; y <= 2; ++y)
			EXPECT_EQ(Image::CinepakDecoder::fixedLumaLevel((byte)y, phase), 0);
		EXPECT_EQ(Image::CinepakDecoder::fixedLumaLevel(255, phase), 960);
		EXPECT_EQ(Image::CinepakDecoder::fixedLumaLevel(16, phase), phase < 3 ? 64 : 0);
		EXPECT_EQ(Image::CinepakDecoder::fixedULevel(0, phase), 32);
		EXPECT_EQ(Image::CinepakDecoder::fixedVLevel(0, phase), 3);
		EXPECT_EQ(Image::CinepakDecoder::fixedULevel(0x80, phase), 0);
		EXPECT_EQ(Image::CinepakDecoder::fixedVLevel(0x80, phase), 0);
		for (int b = 0; b < 256; ++b) {
			const uint16 y = Image::CinepakDecoder::fixedLumaLevel((byte)b, phase);
			const uint16 u = Image::CinepakDecoder::fixedULevel((byte)b, phase);
			const uint16 v = Image::CinepakDecoder::fixedVLevel((byte)b, phase);
			EXPECT_TRUE(y % 64 == 0 && y <= 960 && u % 8 == 0 && u <= 56 && v <= 7) << b;
			if (b > 0) {
				EXPECT_GE(y, Image::CinepakDecoder::fixedLumaLevel((byte)(b - 1), phase));
				// Chroma grows with the signed value.
				if (b != 0x80) {
					EXPECT_GE(u, Image::CinepakDecoder::fixedULevel((byte)(b - 1), phase));
					EXPECT_GE(v, Image::CinepakDecoder::fixedVLevel((byte)(b - 1), phase));
				}
			}
		}
	}

	const byte(*colors)[3] = Image::CinepakDecoder::fixedColors();
	const byte *index = Image::CinepakDecoder::fixedIndex();
	std::set<uint32> distinct;
	for (int i = 0; i < 221; ++i)
		distinct.insert(colors[i][0] << 16 | colors[i][1] << 8 | colors[i][2]);
	EXPECT_EQ(distinct.size(), 221u);
	for (int i = 221; i < 224; ++i)
		EXPECT_EQ(colors[i][0] | colors[i][1] | colors[i][2], 0);
	auto named = [&](int i) { return std::vector<int>{colors[index[i]][0], colors[index[i]][1], colors[index[i]][2]}; };
	for (int i = 0; i < 1024; ++i) {
		ASSERT_LT(index[i], 224);
		if (i < 64) {
			EXPECT_THAT(named(i), ElementsAre(2, 2, 2));
		} else if (i >= 960) {
			EXPECT_THAT(named(i), ElementsAre(248, 248, 248));
		}
	}
	EXPECT_THAT(named(512), ElementsAre(53, 246, 4));
}

// A palette of black, white and greys for the dithered modes.
Bytes greyPalette(int levels) {
	Bytes p(768, 0);
	for (int i = 0; i < 256; ++i) {
		const int g = (i % levels) * 255 / (levels - 1);
		p[i * 3] = p[i * 3 + 1] = p[i * 3 + 2] = (byte)g;
	}
	return p;
}

double meanGrey(const Graphics::Surface *s, const Bytes &palette, int x0, int y0) {
	double sum = 0;
	for (int y = 0; y < 4; ++y)
		for (int x = 0; x < 4; ++x)
			sum += palette[pixel(s, x0 + x, y0 + y) * 3];
	return sum / 16;
}

// Properties of both dithered modes: V1 and V4 blocks of the same colours give the same
// indices; a brighter flat block never comes out darker; and a two-colour palette dithers a
// mid grey into a mix of both.
TEST(Cinepak, DitheredModesKeepTheirProperties) {
	TestSupport::LogCapture log;
	const Bytes palette = greyPalette(2);
	for (Image::Codec::DitherType type : {Image::Codec::kDitherTypeQT, Image::Codec::kDitherTypeFixed}) {
		SCOPED_TRACE(type);
		Image::CinepakDecoder codec(24);
		ASSERT_TRUE(codec.canDither(type));
		codec.setDither(type, palette.data());
		EXPECT_EQ(codec.getPixelFormat(), Graphics::PixelFormat::createFormatCLUT8());
		EXPECT_TRUE(codec.containsPalette());
		EXPECT_TRUE(codec.hasDirtyPalette());
		EXPECT_EQ(0, memcmp(codec.getPalette(), palette.data(), 768));
		EXPECT_FALSE(codec.hasDirtyPalette());

		// 64 flat V1 entries of rising luma in a 256x4 strip, then the same colours as V4.
		Bytes v1, v4, blocks, v4blocks = {};
		for (int i = 0; i < 64; ++i) {
			const Bytes e = flat((byte)(i * 4), i % 8 - 4, 3 - i % 7);
			v1.insert(v1.end(), e.begin(), e.end());
			v4.insert(v4.end(), e.begin(), e.end());
			blocks.push_back((byte)i);
		}
		for (int w = 0; w < 2; ++w) {
			v4blocks.insert(v4blocks.end(), {0xFF, 0xFF, 0xFF, 0xFF});
			for (int i = w * 32; i < w * 32 + 32; ++i)
				v4blocks.insert(v4blocks.end(), {(byte)i, (byte)i, (byte)i, (byte)i});
		}
		const Graphics::Surface *s = decode(codec, frame(0, 256, 8,
		                                                 {strip(4, {chunk(0x22, v1), chunk(0x32, blocks)}),
		                                                  strip(4, {chunk(0x20, v4), chunk(0x30, v4blocks)})}));
		ASSERT_EQ(s->format.bytesPerPixel, 1);
		double last = -1;
		for (int i = 0; i < 64; ++i) {
			for (int y = 0; y < 4; ++y)
				for (int x = 0; x < 4; ++x)
					ASSERT_EQ(pixel(s, i * 4 + x, y), pixel(s, i * 4 + x, 4 + y)) << "block " << i;
			const double mean = meanGrey(s, palette, i * 4, 0);
			EXPECT_GE(mean + 64, last) << "block " << i; // chroma varies; the trend rises
			last = mean;
		}
		EXPECT_EQ(meanGrey(s, palette, 0, 0), 0);
		EXPECT_EQ(meanGrey(s, palette, 63 * 4, 0), 255);
		// Against greys of 16 levels a flat grey block averages close to its own luma.
		const Bytes greys = greyPalette(16);
		Image::CinepakDecoder grey(24);
		grey.setDither(type, greys.data());
		for (int luma = 0; luma < 256; luma += 15) {
			s = decode(grey, frame(0, 4, 4, {strip(4, {v1Book({flat((byte)luma)}), v1Blocks({0})})}));
			EXPECT_NEAR(meanGrey(s, greys, 0, 0), luma, 24) << "luma " << luma;
		}
	}
}

} // namespace

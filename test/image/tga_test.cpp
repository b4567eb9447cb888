#include "common/memstream.h"
#include "image/tga.h"

#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

typedef std::vector<byte> Bytes;

Bytes header(byte type, int width, int height, byte depth, byte descriptor, int mapLength = 0, byte mapBits = 0,
             byte idLength = 0) {
	return {idLength,
	        (byte)(mapLength || mapBits ? 1 : 0),
	        type,
	        0,
	        0,
	        (byte)mapLength,
	        (byte)(mapLength >> 8),
	        mapBits,
	        0,
	        0,
	        0,
	        0,
	        (byte)width,
	        (byte)(width >> 8),
	        (byte)height,
	        (byte)(height >> 8),
	        depth,
	        descriptor};
}

Bytes cat(std::initializer_list<Bytes> parts) {
	Bytes out;
	for (const Bytes &p : parts)
		out.insert(out.end(), p.begin(), p.end());
	return out;
}

bool load(Image::TGADecoder &decoder, const Bytes &bytes) {
	Common::MemoryReadStream stream(bytes.data(), (uint32)bytes.size());
	return decoder.loadStream(stream);
}

// The surface's bytes row by row.
std::vector<Bytes> rows(const Graphics::Surface *s) {
	std::vector<Bytes> out;
	for (int y = 0; y < s->h; ++y) {
		const byte *p = (const byte *)s->getBasePtr(0, y);
		out.push_back(Bytes(p, p + s->w * s->format.bytesPerPixel));
	}
	return out;
}

// A 16-bit pixel has one bit left for alpha: any count of alpha bits in the descriptor makes
// it the alpha bit, and a set bit is opaque.
TEST(TGADecoder, SixteenBitPixelsHaveOneAlphaBit) {
	const struct {
		byte alphaBits;
		byte aLoss, aShift;
	} cases[] = {{0, 8, 0}, {1, 7, 15}, {8, 7, 15}, {15, 7, 15}};
	for (const auto &c : cases) {
		SCOPED_TRACE((int)c.alphaBits);
		Image::TGADecoder decoder;
		ASSERT_TRUE(load(decoder, cat({header(2, 2, 1, 16, (byte)(0x20 | c.alphaBits)), {0x1F, 0x80, 0x00, 0x7C}})));
		const Graphics::Surface *s = decoder.getSurface();
		EXPECT_EQ(s->format.aLoss, c.aLoss);
		EXPECT_EQ(s->format.aShift, c.aShift);
		byte a, r, g, b;
		s->format.colorToARGB(*(const uint16 *)s->getBasePtr(0, 0), a, r, g, b);
		EXPECT_EQ(b, 255);
		EXPECT_EQ(a, 255); // bit 15 set, or no alpha at all
		s->format.colorToARGB(*(const uint16 *)s->getBasePtr(1, 0), a, r, g, b);
		EXPECT_EQ(r, 255);
		EXPECT_EQ(a, c.alphaBits ? 0 : 255);
	}
}

TEST(TGADecoder, RowAndColumnOrderFollowTheDescriptor) {
	struct Case {
		const char *what;
		Bytes file;
		std::vector<Bytes> rows;
	};
	const Bytes pixels24 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
	const Case cases[] = {
	    {"bottom first", cat({header(2, 2, 2, 24, 0), pixels24}), {{7, 8, 9, 10, 11, 12}, {1, 2, 3, 4, 5, 6}}},
	    {"top first", cat({header(2, 2, 2, 24, 0x20), pixels24}), {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}},
	    {"right to left", cat({header(2, 2, 2, 24, 0x30), pixels24}), {{4, 5, 6, 1, 2, 3}, {10, 11, 12, 7, 8, 9}}},
	    // Right to left at every pixel size.
	    {"right to left, indexes", cat({header(1, 3, 1, 8, 0x30, 1, 24), {0, 0, 0}, {1, 2, 3}}), {{3, 2, 1}}},
	    {"right to left, 16 bits", cat({header(2, 3, 1, 16, 0x30), {1, 2, 3, 4, 5, 6}}), {{5, 6, 3, 4, 1, 2}}},
	    {"right to left, grey", cat({header(3, 2, 1, 8, 0x30), {5, 6}}), {{6, 6, 6, 5, 5, 5}}},
	    {"right to left, 32 bits",
	     cat({header(2, 2, 1, 32, 0x38), {1, 2, 3, 4, 5, 6, 7, 8}}),
	     {{5, 6, 7, 8, 1, 2, 3, 4}}},
	    // Rows the data does not reach stay zero wherever they end up.
	    {"right to left, bottom first, rows cut short",
	     cat({header(2, 2, 2, 24, 0x10), {1, 2, 3, 4}}),
	     {{0, 0, 0, 0, 0, 0}, {4, 0, 0, 1, 2, 3}}},
	    {"run-length right to left, bottom first, one pixel of three rows",
	     cat({header(10, 2, 3, 32, 0x18), {0x00, 1, 2, 3, 4}}),
	     {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 2, 3, 4}}},
	    // Run-length, odd height 3 bottom first: rows 0 and 2 swap.
	    {"run-length bottom first", cat({header(11, 1, 3, 8, 0), {0x02, 1, 2, 3}}), {{3, 3, 3}, {2, 2, 2}, {1, 1, 1}}},
	    // A run of 4 copies one pixel four times; grey expands to three bytes.
	    {"32-bit run",
	     cat({header(10, 4, 1, 32, 0x28), {0x83, 9, 8, 7, 6}}),
	     {{9, 8, 7, 6, 9, 8, 7, 6, 9, 8, 7, 6, 9, 8, 7, 6}}},
	    {"grey raw packet", cat({header(11, 3, 1, 8, 0), {0x02, 5, 6, 7}}), {{5, 5, 5, 6, 6, 6, 7, 7, 7}}},
	    // Runs are cut at the last pixel; a file that ends early keeps the zero fill.
	    {"run past the end", cat({header(10, 2, 1, 16, 0x20), {0xFF, 1, 2}}), {{1, 2, 1, 2}}},
	    {"raw packet past the end", cat({header(9, 2, 1, 8, 0x20, 1, 24), {0, 0, 0}, {0x7F, 1, 2, 3}}), {{1, 2}}},
	    {"short data", cat({header(2, 2, 1, 24, 0x20), {1, 2, 3, 4}}), {{1, 2, 3, 4, 0, 0}}},
	    {"short packets", cat({header(10, 3, 1, 24, 0x20), {0x01, 1, 2, 3}}), {{1, 2, 3, 0, 0, 0, 0, 0, 0}}},
	};
	for (const Case &c : cases) {
		TestSupport::LogCapture log;
		Image::TGADecoder decoder;
		ASSERT_TRUE(load(decoder, c.file)) << c.what;
		EXPECT_EQ(rows(decoder.getSurface()), c.rows) << c.what;
		EXPECT_THAT(log.warnings(), IsEmpty()) << c.what;
	}
}

// A 22-byte file that claims 5127 x 2331 pixels stored right to left and bottom first: one
// pixel of data, in the last row's last place; every other pixel keeps the zero fill.
TEST(TGADecoder, ATinyFileClaimingAHugeImage) {
	Image::TGADecoder decoder;
	for (byte type : {2, 10}) {
		const Bytes file =
		    cat({header(type, 5127, 2331, 32, 0x18), type == 10 ? Bytes{0x80, 1, 2, 3} : Bytes{1, 2, 3}});
		ASSERT_EQ(file.size(), type == 10 ? 22u : 21u);
		ASSERT_TRUE(load(decoder, file)) << (int)type;
		const Graphics::Surface *s = decoder.getSurface();
		ASSERT_EQ(s->w, 5127);
		ASSERT_EQ(s->h, 2331);
		const byte *last = (const byte *)s->getBasePtr(5126, 2330);
		EXPECT_THAT(Bytes(last, last + 4), ElementsAre(1, 2, 3, 0)) << (int)type;
		uint64 sum = 0;
		for (int y = 0; y < s->h; ++y) {
			const byte *p = (const byte *)s->getBasePtr(0, y);
			for (int x = 0; x < s->w * 4; ++x)
				sum += p[x];
		}
		EXPECT_EQ(sum, 6u) << (int)type;
	}
}

TEST(TGADecoder, FormatsByTypeAndDepth) {
	TestSupport::LogCapture log;
	Image::TGADecoder decoder;
	ASSERT_TRUE(load(decoder, cat({header(2, 1, 1, 16, 0x21), {0, 0x80}})));
	EXPECT_EQ(decoder.getSurface()->format, Graphics::PixelFormat(2, 5, 5, 5, 1, 10, 5, 0, 15));
	ASSERT_TRUE(load(decoder, cat({header(2, 1, 1, 16, 0x20), {0, 0x80}})));
	EXPECT_EQ(decoder.getSurface()->format, Graphics::PixelFormat(2, 5, 5, 5, 0, 10, 5, 0, 0));
	ASSERT_TRUE(load(decoder, cat({header(3, 1, 1, 8, 0), {7}})));
	EXPECT_EQ(decoder.getSurface()->format, Graphics::PixelFormat(3, 8, 8, 8, 0, 16, 8, 0, 0));
	ASSERT_TRUE(load(decoder, cat({header(2, 1, 1, 32, 8), {1, 2, 3, 4}})));
	EXPECT_EQ(decoder.getSurface()->format, Graphics::PixelFormat(4, 8, 8, 8, 8, 16, 8, 0, 24));
	EXPECT_THAT(log.warnings(), IsEmpty());
}

// Colour maps of 32, 24 and 16 bits; the ID field is skipped; the first-entry index does not
// shift the entries.
TEST(TGADecoder, ColourMapEntries) {
	struct Case {
		byte bits;
		Bytes entry; // colour 1
		std::vector<int> rgb;
	};
	const Case cases[] = {
	    {32, {10, 20, 30, 40}, {30, 20, 10}},     {24, {10, 20, 30}, {30, 20, 10}},
	    {16, {0x1F, 0x7C | 0x80}, {255, 0, 255}}, // w = 0xFC1F: red 31, green 0, blue 31, bit 15 ignored
	    {16, {0xE0, 0x03}, {0, 255, 0}},          {16, {0x21, 0x04}, {8, 8, 8}}, // 1 widens to 8 (1 << 3 | 1 >> 2)
	};
	for (const Case &c : cases) {
		TestSupport::LogCapture log;
		Bytes map(c.bits / 8, 0);
		map.insert(map.end(), c.entry.begin(), c.entry.end());
		Bytes file = cat({header(1, 2, 1, 8, 0x20, 2, c.bits, 3), {'i', 'd', '!'}, map, {1, 0}});
		file[3] = 5; // first entry index
		Image::TGADecoder decoder;
		ASSERT_TRUE(load(decoder, file));
		ASSERT_EQ(decoder.getPalette().size(), 2u);
		byte r, g, b;
		decoder.getPalette().get(1, r, g, b);
		EXPECT_THAT(std::vector<int>({r, g, b}), ElementsAre(c.rgb[0], c.rgb[1], c.rgb[2])) << (int)c.bits;
		EXPECT_THAT(rows(decoder.getSurface()), ElementsAre(Bytes{1, 0}));
		EXPECT_THAT(log.warnings(), IsEmpty());
	}

	// 15-bit entries are not read: each gives a warning and black.
	TestSupport::LogCapture log;
	Image::TGADecoder decoder;
	ASSERT_TRUE(load(decoder, cat({header(9, 1, 1, 8, 0, 2, 15), {0x80, 1}})));
	EXPECT_THAT(log.warnings(), ElementsAre("Unsupported image type: 9", "Unsupported image type: 9"));
	byte r, g, b;
	decoder.getPalette().get(1, r, g, b);
	EXPECT_EQ(r | g | b, 0);
}

TEST(TGADecoder, RefusalsWarnThenFail) {
	struct Case {
		const char *what;
		Bytes file;
		const char *warning;
	};
	Bytes negativeMap = header(1, 1, 1, 8, 0, 0, 24);
	negativeMap[5] = 0x00;
	negativeMap[6] = 0x80;
	const Case cases[] = {
	    {"type 0", header(0, 1, 1, 8, 0), "Unsupported image type: 0"},
	    {"type 32", header(32, 1, 1, 8, 0), "Unsupported image type: 32"},
	    {"grey 16", header(3, 1, 1, 16, 0), "Unsupported pixel depth: 3, 16"},
	    {"true colour 8", header(10, 1, 1, 8, 0), "Unsupported pixel depth: 10, 8"},
	    {"index 16", header(1, 1, 1, 16, 0, 1, 24), "Unsupported index-depth: 16"},
	    {"negative width", header(2, 0x8000, 1, 24, 0), "TGA: unsupported image size -32768x1"},
	    {"colour map 32768", negativeMap, "TGA: colour map of -32768 entries"},
	    {"too many pixels", header(2, 5000, 4000, 24, 0), "TGA: image of 5000x4000 pixels is too large"},
	    {"cut header", Bytes{0, 0, 2, 0, 0}, "TGA: the header is cut short"},
	};
	for (const Case &c : cases) {
		TestSupport::LogCapture log;
		Image::TGADecoder decoder;
		EXPECT_FALSE(load(decoder, c.file)) << c.what;
		EXPECT_THAT(log.warnings(), ElementsAre(c.warning, "Failed reading TGA-file")) << c.what;
		EXPECT_EQ(decoder.getSurface()->pixels, nullptr);
	}
}

} // namespace

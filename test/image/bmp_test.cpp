/*
 * Checks the reading of whole bitmap files through Image::BitmapDecoder and the writing of them
 * through Image::writeBMP. The reading tests change a few fields of a small valid Bitmap, turn it
 * into bytes and load those from memory, then look at the surface, the palette and the captured
 * warnings. The writing tests pass a surface to writeBMP and compare bytes at fixed offsets, or
 * let ImageMagick and Pillow decode the result. A LogCapture has to exist before the load whose
 * warnings it is asked for.
 */
#include "common/memstream.h"
#include "image/bmp.h"

#include "support/log_capture.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

typedef std::vector<byte> Bytes;

// Appends the low bytes of v, lowest first, whatever the byte order of the host: put(b, 40, 4)
// adds 40, 0, 0, 0. The size may be at most 4, since a 32-bit value cannot be shifted by 32 or
// more.
void put(Bytes &b, uint32 v, int size) {
	for (int i = 0; i < size; ++i)
		b.push_back((byte)(v >> (8 * i)));
}

// A bitmap's headers, colour table and pixel bytes, with the fields a test changes.
struct Bitmap {
	bool fileHeader = true;
	uint32 infoSize = 40;
	int32 width = 2, height = 2;
	uint16 bits = 8;
	uint32 compression = 0;
	// With 0 the size is left unstated and the bitmap still loads; the sized v4 case sets 8, the
	// two padded rows.
	uint32 imageSize = 0;
	// Has to agree with the table's length when there is no file header, because the pixels are
	// then found by counting past the table.
	uint32 colors = 2;
	int32 offset = -1; // -1: right after the colour table
	// Blue, green, red and a zero per entry, so colour 1 reads back as red 60, green 50, blue 40.
	Bytes table = {10, 20, 30, 0, 40, 50, 60, 0};
	Bytes pixels = {1, 0, 0, 0, 0, 1, 0, 0}; // bottom row first

	// The info header is built before the file header because the data offset depends on its
	// length. The defaults give 14 + 40 + 8 + 8 = 70 bytes with the pixels at 62.
	Bytes bytes() const {
		Bytes info;
		put(info, infoSize, 4);
		put(info, (uint32)width, 4);
		put(info, (uint32)height, 4);
		put(info, 1, 2);
		put(info, bits, 2);
		put(info, compression, 4);
		put(info, imageSize, 4);
		put(info, 2835, 4);
		put(info, 2835, 4);
		put(info, colors, 4);
		put(info, 0, 4);
		// The fields above fill 40 bytes. A longer header gets zeros behind them, 84 for size 124;
		// one that declares 12 keeps its 40 bytes, and its declared size is what gets it refused.
		info.resize(infoSize >= 40 ? infoSize : 40, 0);
		Bytes out;
		if (fileHeader) {
			const uint32 at = offset >= 0 ? (uint32)offset : (uint32)(14 + info.size() + table.size());
			out = {'B', 'M'};
			put(out, 0, 4);
			put(out, 0, 4);
			put(out, at, 4);
		}
		out.insert(out.end(), info.begin(), info.end());
		out.insert(out.end(), table.begin(), table.end());
		out.insert(out.end(), pixels.begin(), pixels.end());
		return out;
	}
};

bool load(Image::BitmapDecoder &decoder, const Bytes &bytes) {
	Common::MemoryReadStream stream(bytes.data(), (uint32)bytes.size());
	return decoder.loadStream(stream);
}

TEST(BitmapDecoder, ReadsHeadersTableAndRowsWithOrWithoutTheFileHeader) {
	struct Case {
		const char *what;
		Bitmap bitmap;
	};
	Bitmap plain;
	Bitmap bare;
	bare.fileHeader = false; // data right after the 2-entry table
	Bitmap v5;
	// The 84 bytes after the basic fields must be skipped before the table is read, or colour 1
	// would come out as zeros.
	v5.infoSize = 124;
	Bitmap v4;
	v4.infoSize = 108;
	v4.imageSize = 8;
	v4.pixels.insert(v4.pixels.end(), {9, 9, 9}); // beyond the image size: not read
	Bitmap noSize;
	noSize.fileHeader = false;
	const Case cases[] = {
	    {"file header", plain}, {"no file header", bare}, {"v5 header", v5}, {"v4, sized", v4}, {"size 0", noSize}};
	for (const Case &c : cases) {
		TestSupport::LogCapture log;
		Image::BitmapDecoder decoder;
		ASSERT_TRUE(load(decoder, c.bitmap.bytes())) << c.what;
		EXPECT_THAT(log.warnings(), IsEmpty()) << c.what;
		const Graphics::Surface *s = decoder.getSurface();
		ASSERT_NE(s, nullptr);
		EXPECT_EQ(s->format, Graphics::PixelFormat::createFormatCLUT8());
		const byte *p = (const byte *)s->pixels;
		// The stream holds 1, 0 and then 0, 1; the bottom-up order makes 0, 1 the top row. The
		// second row is reached through pitch, which need not equal the width.
		EXPECT_THAT(std::vector<int>({p[0], p[1], p[s->pitch], p[s->pitch + 1]}), ElementsAre(0, 1, 1, 0)) << c.what;
		ASSERT_EQ(decoder.getPalette().size(), 2u);
		byte r, g, b;
		decoder.getPalette().get(1, r, g, b);
		EXPECT_THAT(std::vector<int>({r, g, b}), ElementsAre(60, 50, 40)) << c.what;
	}
}

TEST(BitmapDecoder, ColourTableSizeFollowsColoursUsed) {
	TestSupport::LogCapture log;
	Bitmap all;
	all.colors = 0;
	// A count of 0 means the full table for the depth: 256 entries at 8 bits, and 16 for the 4-bit
	// bitmap below.
	all.table.assign(256 * 4, 7);
	Image::BitmapDecoder decoder;
	ASSERT_TRUE(load(decoder, all.bytes()));
	EXPECT_EQ(decoder.getPalette().size(), 256u);

	// A table longer than the pixels can name is read whole; the pixels follow it.
	Bitmap longTable;
	longTable.colors = 300;
	longTable.table.assign(300 * 4, 0);
	longTable.table[299 * 4 + 2] = 99;
	longTable.table[1 * 4 + 2] = 11;
	ASSERT_TRUE(load(decoder, longTable.bytes()));
	ASSERT_EQ(decoder.getPalette().size(), 300u);
	byte r, g, b;
	decoder.getPalette().get(299, r, g, b);
	EXPECT_EQ(r, 99);
	// Without the file header no offset gives the start of the pixels, so all 1200 table bytes
	// must be consumed. Stopping after 256 entries would take zeros from entry 256 as the bottom
	// row, and the pixel checked would be 0.
	longTable.fileHeader = false;
	ASSERT_TRUE(load(decoder, longTable.bytes()));
	EXPECT_EQ(*(const byte *)decoder.getSurface()->getBasePtr(0, 1), 1); // the bottom row comes first
	EXPECT_THAT(log.warnings(), IsEmpty());

	Bitmap four;
	four.bits = 4;
	four.colors = 0;
	four.table.assign(16 * 4, 1);
	// Two 4-bit pixels share a byte, the high nibble on the left, and 3 padding bytes follow. 0x10
	// is the bottom row (1, 0) and 0x01 the top row (0, 1).
	four.pixels = {0x10, 0, 0, 0, 0x01, 0, 0, 0};
	ASSERT_TRUE(load(decoder, four.bytes()));
	EXPECT_EQ(decoder.getPalette().size(), 16u);
	const byte *p = (const byte *)decoder.getSurface()->pixels;
	EXPECT_EQ(p[0], 0);
	EXPECT_EQ(p[1], 1);

	// 24 bits: no colour table is read, whatever the count says.
	Bitmap rgb;
	rgb.bits = 24;
	rgb.colors = 5;
	rgb.table.clear();
	// Two pixels take 6 bytes and 2 of padding, so the top row begins at the ninth byte, 7. The
	// decoder still held 16 colours from the previous load, so the empty palette also shows that a
	// new load drops the old one.
	rgb.pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
	ASSERT_TRUE(load(decoder, rgb.bytes()));
	EXPECT_TRUE(decoder.getPalette().empty());
	EXPECT_EQ(((const byte *)decoder.getSurface()->pixels)[0], 7);
	EXPECT_THAT(log.warnings(), IsEmpty());
}

// A compression 3 (bit fields) bitmap of 32 bits is taken as raw rows; of 16 bits refused.
TEST(BitmapDecoder, RefusesWhatItCannotRepresent) {
	struct Case {
		const char *what;
		Bitmap bitmap;
		const char *warning; // null: refused without a message
	};
	std::vector<Case> cases;
	Bitmap b;
	b.infoSize = 12;
	cases.push_back({"header 12", b, "Only Windows v1-v5 bitmaps are supported, unknown header: 12"});
	// Starting again from the defaults keeps each case down to its own change; a field left over
	// from the case before could cause a different refusal.
	b = Bitmap();
	b.height = -10;
	cases.push_back({"top-down", b, "Right-side up bitmaps not supported"});
	b = Bitmap();
	b.width = 0;
	cases.push_back({"width 0", b, nullptr});
	b = Bitmap();
	b.height = 0;
	cases.push_back({"height 0", b, nullptr});
	// The 1-bit depth is refused here even though BitmapRawDecoder can unpack it when used
	// directly.
	for (uint16 bits : {1, 2, 15}) {
		b = Bitmap();
		b.bits = bits;
		cases.push_back({"depth", b,
		                 bits == 1   ? "1bpp bitmaps not supported"
		                 : bits == 2 ? "2bpp bitmaps not supported"
		                             : "15bpp bitmaps not supported"});
	}
	b = Bitmap();
	b.bits = 16;
	b.compression = 3;
	cases.push_back({"16-bit fields", b, "only RGB555 raw mode supported for 16bpp bitmaps"});
	b = Bitmap();
	b.compression = 4;
	cases.push_back({"compression 4", b, "Unknown BMP/AVI compression format 4"});
	// A run-length compression of another depth decodes nothing: the file is refused, not
	// taken as a blank picture.
	const struct {
		uint16 bits;
		uint32 compression;
		const char *warning;
	} rleDepths[] = {{4, 1, "Unhandled 4 bit Microsoft RLE encoding"},
	                 {24, 1, "Unhandled 24 bit Microsoft RLE encoding"},
	                 {8, 2, "Unhandled 8 bit Microsoft RLE encoding"}};
	for (const auto &r : rleDepths) {
		b = Bitmap();
		b.bits = r.bits;
		b.compression = r.compression;
		// In Microsoft run-length data 0, 1 is the end-of-bitmap code, so the stream is well
		// formed and the depth is what gets it refused.
		b.pixels = {0, 1};
		cases.push_back({"run-length of another depth", b, r.warning});
	}
	b = Bitmap();
	b.width = -2;
	cases.push_back({"negative width", b, "BMP: unsupported image size -2x2"});
	b = Bitmap();
	b.width = 40000;
	cases.push_back({"huge width", b, "BMP: unsupported image size 40000x2"});
	b = Bitmap();
	b.height = 0x7FFFFFFF;
	cases.push_back({"huge height", b, "BMP: unsupported image size 2x2147483647"});
	b = Bitmap();
	// Neither side draws the size warning that 40000 does; the product, 20000000 pixels, is what
	// is refused.
	b.width = 5000;
	b.height = 4000;
	cases.push_back({"too many pixels", b, "BMP: image of 5000x4000 pixels is too large"});
	b = Bitmap();
	// The table still holds 8 bytes, so the warning shows that the count is judged before the
	// entries are read.
	b.colors = 65536;
	cases.push_back({"65536 colours", b, "BMP: colour table of 65536 entries is larger than 65535"});
	b = Bitmap();
	// The 70 bytes in the message are the default file: 14 + 40 + 8 + 8.
	b.offset = 5000;
	cases.push_back({"offset past the end", b, "BMP: image data at 5000 lies past the end of the file (70 bytes)"});

	for (const Case &c : cases) {
		// A new capture and decoder per case let ElementsAre demand exactly one warning, and let
		// the null surface speak for this load alone.
		TestSupport::LogCapture log;
		Image::BitmapDecoder decoder;
		EXPECT_FALSE(load(decoder, c.bitmap.bytes())) << c.what;
		EXPECT_EQ(decoder.getSurface(), nullptr) << c.what;
		if (c.warning) {
			EXPECT_THAT(log.warnings(), ElementsAre(c.warning)) << c.what;
		} else {
			EXPECT_THAT(log.warnings(), IsEmpty()) << c.what;
		}
	}
}

// A stream that ends early: missing colours read as black, the codec decodes what is there.
TEST(BitmapDecoder, ShortFilesDecodeWhatTheyHold) {
	TestSupport::LogCapture log;
	Bitmap b;
	b.fileHeader = false;
	b.colors = 4;
	// The stream ends inside entry 1: blue 4 and green 5 are there, red is missing and reads as 0.
	// Entries 2 and 3 and the pixels are absent altogether.
	b.table = {1, 2, 3, 0, 4, 5};
	b.pixels.clear();
	Image::BitmapDecoder decoder;
	ASSERT_TRUE(load(decoder, b.bytes()));
	byte r, g, bl;
	decoder.getPalette().get(1, r, g, bl);
	EXPECT_THAT(std::vector<int>({r, g, bl}), ElementsAre(0, 5, 4));
	decoder.destroy();
	EXPECT_EQ(decoder.getSurface(), nullptr);
	EXPECT_TRUE(decoder.getPalette().empty());
}

// The top byte is widened before the shift because a byte promotes to int, where 0x80 << 24 would
// not fit. The caller must make sure that at + 3 lies inside the vector.
uint32 le32(const Bytes &b, size_t at) {
	return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | ((uint32)b[at + 3] << 24);
}

// Returns a copy because the stream releases its buffer when it goes out of scope. EXPECT is used
// since ASSERT cannot leave a function that returns a value.
Bytes written(const Graphics::Surface &s, const byte *palette, uint count) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	EXPECT_TRUE(Image::writeBMP(out, s, palette, count));
	return Bytes(out.getData(), out.getData() + out.size());
}

TEST(WriteBMP, HeaderFieldsPaddingAndRowOrder) {
	struct Case {
		const char *what;
		int w, h;
		Graphics::PixelFormat format;
		uint32 dataOffset, imageSize, fileSize, colors;
		uint16 bits;
	};
	const Graphics::PixelFormat clut8 = Graphics::PixelFormat::createFormatCLUT8();
	const Graphics::PixelFormat bgr24(3, 8, 8, 8, 0, 16, 8, 0, 0);
	// The headers take 54 bytes and a 256-colour table 1024, hence 1078. Rows are rounded up to 4
	// bytes: 3 CLUT8 pixels take 4, two 24-bit pixels take 8. The 32-bit and RGB565 surfaces are
	// written as 24 bits, and an empty surface still gets its headers.
	const Case cases[] = {
	    {"CLUT8 3x2", 3, 2, clut8, 1078, 8, 1086, 256, 8},
	    {"24-bit 2x2", 2, 2, bgr24, 54, 16, 70, 0, 24},
	    {"32-bit 2x2", 2, 2, Graphics::PixelFormat(4, 8, 8, 8, 8, 16, 8, 0, 24), 54, 16, 70, 0, 24},
	    {"RGB565 1x1", 1, 1, Graphics::PixelFormat::createFormatRGB565(), 54, 4, 58, 0, 24},
	    {"CLUT8 0x2", 0, 2, clut8, 1078, 0, 1078, 256, 8},
	    {"24-bit 2x0", 2, 0, bgr24, 54, 0, 54, 0, 24},
	};
	byte palette[768];
	for (int i = 0; i < 768; ++i)
		palette[i] = (byte)i;
	for (const Case &c : cases) {
		Graphics::Surface s;
		s.create((int16)c.w, (int16)c.h, c.format);
		const Bytes b = written(s, palette, 256);
		// This has to stop the test on a wrong size, because the reads below index fixed offsets
		// without a check.
		ASSERT_EQ(b.size(), c.fileSize) << c.what;
		EXPECT_EQ(b[0], 'B');
		EXPECT_EQ(b[1], 'M');
		EXPECT_EQ(le32(b, 2), c.fileSize) << c.what;
		EXPECT_EQ(le32(b, 6), 0u);
		EXPECT_EQ(le32(b, 10), c.dataOffset) << c.what;
		EXPECT_EQ(le32(b, 14), 40u);
		EXPECT_EQ(le32(b, 18), (uint32)c.w);
		EXPECT_EQ(le32(b, 22), (uint32)c.h);
		EXPECT_EQ(b[26] | (b[27] << 8), 1);
		EXPECT_EQ(b[28] | (b[29] << 8), c.bits) << c.what;
		EXPECT_EQ(le32(b, 30), 0u);
		EXPECT_EQ(le32(b, 34), c.imageSize) << c.what;
		EXPECT_EQ(le32(b, 38), 0u);
		EXPECT_EQ(le32(b, 42), 0u);
		EXPECT_EQ(le32(b, 46), c.colors);
		EXPECT_EQ(le32(b, 50), c.colors);
		if (c.colors) {
			// Blue, green, red, 0 of palette colour 1 (bytes 3, 4, 5).
			EXPECT_THAT(Bytes(b.begin() + 58, b.begin() + 62), ElementsAre(5, 4, 3, 0));
		}
		s.free();
	}

	// Rows bottom first, padded with zeros; a 32-bit pixel loses its alpha.
	Graphics::Surface s;
	s.create(1, 2, Graphics::PixelFormat(4, 8, 8, 8, 8, 16, 8, 0, 24));
	s.setPixel(0, 0, 0x80112233);
	s.setPixel(0, 1, 0xFF445566);
	// A null palette is fine for a true-colour surface: no table is written despite the count of
	// 256, and the pixels start at 54.
	const Bytes b = written(s, nullptr, 256);
	EXPECT_THAT(Bytes(b.begin() + 54, b.end()), ElementsAre(0x66, 0x55, 0x44, 0, 0x33, 0x22, 0x11, 0));
	s.free();
}

TEST(WriteBMP, ReportsAWriteError) {
	Graphics::Surface s;
	s.create(4, 4, Graphics::PixelFormat(3, 8, 8, 8, 0, 16, 8, 0, 0));
	// The 54 header bytes fit, but just 6 of the 48 pixel bytes do, so the failure comes while the
	// rows are written.
	byte buffer[60];
	Common::MemoryWriteStream full(buffer, sizeof(buffer));
	EXPECT_FALSE(Image::writeBMP(full, s));
	s.free();
}

// What ImageMagick and Pillow read from our file is the surface's own colours.
TEST(WriteBMP, ImageMagickAndPillowReadThePixelsBack) {
	if (!TestSupport::requireTool("convert"))
		GTEST_SKIP() << "ImageMagick not installed";
	const std::string python = TestSupport::pythonWithModule("PIL");
	if (!TestSupport::checkAvailable(!python.empty(), "python3 with Pillow"))
		GTEST_SKIP() << "Pillow not installed";

	// The three channels run differently along the index, so a wrong index or exchanged channels
	// would change the colours compared.
	byte palette[768];
	for (int i = 0; i < 256; ++i) {
		palette[i * 3] = (byte)i;
		palette[i * 3 + 1] = (byte)(255 - i);
		palette[i * 3 + 2] = (byte)(i * 7);
	}
	// The last format keeps red in the lowest byte, the reverse of the file's order, so its pixels
	// cannot simply be copied. A width of 5 makes padding necessary: 3 bytes a row at 8 bits, 1 at
	// 24.
	const Graphics::PixelFormat formats[] = {Graphics::PixelFormat::createFormatCLUT8(),
	                                         Graphics::PixelFormat(3, 8, 8, 8, 0, 16, 8, 0, 0),
	                                         Graphics::PixelFormat(4, 8, 8, 8, 8, 0, 8, 16, 24)};
	for (const Graphics::PixelFormat &format : formats) {
		SCOPED_TRACE(format.bytesPerPixel);
		Graphics::Surface s;
		s.create(5, 3, format);
		std::string expected;
		for (int y = 0; y < 3; ++y) {
			for (int x = 0; x < 5; ++x) {
				const int i = y * 5 + x;
				const byte r = (byte)(i * 17), g = (byte)(255 - i * 9), b = (byte)(i * 3 + 1);
				if (format.bytesPerPixel == 1) {
					// Indexes go up to 14 * 11 = 154. Three palette bytes per colour put index i *
					// 11 at i * 33.
					s.setPixel(x, y, (uint32)i * 11);
					expected += (char)palette[i * 33];
					expected += (char)palette[i * 33 + 1];
					expected += (char)palette[i * 33 + 2];
				} else {
					s.setPixel(x, y, format.RGBToColor(r, g, b));
					expected += (char)r;
					expected += (char)g;
					expected += (char)b;
				}
			}
		}
		const Bytes b = written(s, palette, 256);
		s.free();
		TestSupport::TempFile file(std::string(b.begin(), b.end()), ".bmp");
		std::string magick, pillow;
		// The rgb: output is bare triplets without a header, top row first, so it compares
		// directly with the expected bytes.
		ASSERT_EQ(TestSupport::runTool("convert " + TestSupport::shellQuote(file.path()) + " -depth 8 rgb:-", &magick),
		          0);
		EXPECT_EQ(magick, expected);
		ASSERT_EQ(
		    TestSupport::runTool(python +
		                             " -c 'import sys; from PIL import Image; "
		                             "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert(\"RGB\").tobytes())' " +
		                             TestSupport::shellQuote(file.path()),
		                         &pillow),
		    0);
		EXPECT_EQ(pillow, expected);
	}
}

} // namespace

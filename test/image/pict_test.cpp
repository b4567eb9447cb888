// QuickDraw pictures: ImageMagick's and GraphicsMagick's pictures and pictures wrapping the
// QuickTime codec fixtures, compared bit for bit; hand-made pictures for the opcodes, the
// PackBits rows and the refusals of damaged data.
#include "image/pict.h"

#include "common/memstream.h"

#include "support/fixture_bytes.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using TestSupport::fixtureBytes;

namespace {

// Big-endian bytes, appended.
class BE {
public:
	BE &u8(uint32_t v) {
		// The cast keeps the low byte, so the wider writers can pass shifted values without
		// masking: u16(0x0123) appends 01, then 23.
		_b.push_back((char)v);
		return *this;
	}
	BE &u16(uint32_t v) { return u8(v >> 8).u8(v); }
	BE &u32(uint32_t v) { return u16(v >> 16).u16(v); }
	// QuickDraw order: top and left, then bottom and right. Negative coordinates end up as two's
	// complement words.
	BE &rect(int top, int left, int bottom, int right) { return u16(top).u16(left).u16(bottom).u16(right); }
	BE &raw(const std::string &s) {
		_b += s;
		return *this;
	}
	BE &bytes(std::initializer_list<int> list) {
		for (int v : list)
			u8(v);
		return *this;
	}
	const std::string &str() const { return _b; }

private:
	std::string _b;
};

struct Rgb {
	int r, g, b;
};

// A version 2 picture of that frame: version and header opcodes, the opcodes, the end.
std::string pictV2(const std::string &opcodes, int width, int height, int top = 0, int left = 0) {
	BE p;
	p.u16(0x0123).rect(top, left, top + height, left + width); // the size, not read
	p.u16(0x0011).u16(0x02FF);
	// The header opcode and its 24 bytes of data take 26 bytes. With the size word, the frame and
	// the version before it, the caller's opcodes start at offset 2 + 8 + 4 + 26 = 40, which the
	// QuickTime tests rely on. 0x480000 is 72 in 16.16 fixed point.
	p.u16(0x0C00).u16(0xFFFE).u16(0).u32(0x480000).u32(0x480000).rect(top, left, top + height, left + width).u32(0);
	// The end opcode is the last two bytes. Tests cut those two bytes off or insert further
	// opcodes in front of them.
	p.raw(opcodes).u16(0x00FF);
	return p.str();
}

// A 1-bit bitmap opcode (BitsRect 0x90 or PackBitsRect 0x98); `rows` is the data as stored.
std::string monoBits(uint16_t op, int rowBytes, int width, int height, int destTop, int destLeft,
                     const std::string &rows) {
	BE o;
	// The top bit of the row bytes is left clear, which marks a plain bitmap; pixMap() sets it.
	// The caller has to pass a value below 0x8000.
	o.u16(op).u16(rowBytes).rect(0, 0, height, width);
	o.rect(0, 0, height, width).rect(destTop, destLeft, destTop + height, destLeft + width).u16(0);
	o.raw(rows);
	// Version 2 opcodes start at even offsets. Without the pad byte, the opcode after an odd
	// number of data bytes would be read one byte off.
	if (o.str().size() & 1)
		o.u8(0);
	return o.str();
}

struct PixMapSpec {
	uint16_t op = 0x0098; // PackBitsRect; 0x9A for DirectBitsRect
	int rowBytes = 0;
	int width = 0, height = 0;
	int packType = 0;
	int pixelSize = 8;
	int cmpCount = 1;
	// Must hold at least one colour for an indexed map, because the table's header stores the
	// count minus one.
	std::vector<Rgb> colours;
};

// An 8-bit PackBitsRect of one black colour.
PixMapSpec indexed(int rowBytes, int width, int height) {
	PixMapSpec spec;
	spec.rowBytes = rowBytes;
	spec.width = width;
	spec.height = height;
	// One entry is enough although tests store larger pixel values: they compare the raw indices,
	// not the colours behind them.
	spec.colours = {{0, 0, 0}};
	return spec;
}

// A pixel-map opcode with its colour table (not for direct pixels) and the rows as stored.
std::string pixMap(const PixMapSpec &s, const std::string &rows) {
	BE o;
	o.u16(s.op);
	// A direct pixel map has a four-byte base address before its row bytes; the indexed opcode has
	// no such field.
	if (s.op == 0x009A)
		o.u32(0xFF);
	o.u16(0x8000 | s.rowBytes).rect(0, 0, s.height, s.width);
	o.u16(0).u16(s.packType).u32(0).u32(0x480000).u32(0x480000);
	// Pixel type 16 means direct colour and 0 indexed. The component size stays 8 whatever the
	// pixel size is.
	o.u16(s.op == 0x009A ? 16 : 0).u16(s.pixelSize).u16(s.cmpCount).u16(8).u32(0).u32(0).u32(0);
	if (s.op != 0x009A) {
		// The last word is the number of entries minus one, so two colours are stored as 1.
		o.u32(0).u16(0).u16(s.colours.size() - 1);
		// Each entry is its index and three 16-bit channels. Multiplying by 257 repeats the byte
		// in both halves: 255 becomes 65535 and 0x80 becomes 0x8080.
		for (size_t i = 0; i < s.colours.size(); ++i)
			o.u16(i).u16(s.colours[i].r * 257).u16(s.colours[i].g * 257).u16(s.colours[i].b * 257);
	}
	// Source and destination both equal the bounds, so these maps are neither scaled nor moved.
	o.rect(0, 0, s.height, s.width).rect(0, 0, s.height, s.width).u16(0);
	o.raw(rows);
	if (o.str().size() & 1)
		o.u8(0);
	return o.str();
}

struct Loaded {
	bool ok;
	std::vector<std::string> warnings;
};

Loaded load(Image::PICTDecoder &decoder, const std::string &bytes) {
	// The capture has to exist before loadStream() runs, and the warnings are copied out before it
	// goes. The decoder belongs to the caller, so its surface can be checked afterwards or the
	// same decoder loaded again.
	TestSupport::LogCapture log;
	Common::MemoryReadStream stream((const byte *)bytes.data(), bytes.size());
	const bool ok = decoder.loadStream(stream);
	return {ok, log.warnings()};
}

uint32_t pixel(const Graphics::Surface &s, int x, int y) {
	return s.getPixel(x, y);
}

Rgb rgbAt(const Image::PICTDecoder &decoder, int x, int y) {
	const Graphics::Surface &s = *decoder.getSurface();
	const uint32_t value = s.getPixel(x, y);
	// One byte per pixel means an index, which is resolved through the decoder's palette; wider
	// pixels are split by the surface's own format. Both paths give 8-bit channels, so one
	// comparison serves both kinds.
	if (s.format.bytesPerPixel == 1) {
		byte r, g, b;
		decoder.getPalette().get(value, r, g, b);
		return {r, g, b};
	}
	byte r, g, b;
	s.format.colorToRGB(value, r, g, b);
	return {r, g, b};
}

// A fixture picture, which must decode without a warning into that size and pixel size.
void loadClean(Image::PICTDecoder &decoder, const std::string &pict, int width, int height, int bytesPerPixel) {
	const Loaded result = load(decoder, pict);
	// ASSERT macros leave only this function, which must return void for them. Callers wrap the
	// call in ASSERT_NO_FATAL_FAILURE, or they would go on to use a surface that may be null.
	ASSERT_TRUE(result.ok);
	EXPECT_THAT(result.warnings, IsEmpty());
	const Graphics::Surface *surface = decoder.getSurface();
	ASSERT_EQ(surface->w, width);
	ASSERT_EQ(surface->h, height);
	ASSERT_EQ(surface->format.bytesPerPixel, bytesPerPixel);
}

struct ToolPicture {
	const char *name;
	// Named apart from the picture because the pictures of both tools are compared with the same
	// pixel file.
	const char *pixels;
	int width, height;
	int bytesPerPixel;
};

class ToolPictures : public testing::TestWithParam<ToolPicture> {};

TEST_P(ToolPictures, DecodeToTheToolsPixels) {
	const ToolPicture &p = GetParam();
	const std::string pict = fixtureBytes(std::string("image/pict/") + p.name + ".pict");
	const std::string rgb = fixtureBytes(std::string("image/pict/") + p.pixels + ".rgb");
	ASSERT_FALSE(pict.empty());
	// The loop below indexes this data without bounds checks, so the exact size is required first:
	// 37 * 23 * 3 = 2553 bytes for the palette pictures.
	ASSERT_EQ(rgb.size(), (size_t)p.width * p.height * 3);

	Image::PICTDecoder decoder;
	ASSERT_NO_FATAL_FAILURE(loadClean(decoder, pict, p.width, p.height, p.bytesPerPixel));
	const Graphics::Surface *surface = decoder.getSurface();
	EXPECT_EQ(decoder.hasPalette(), p.bytesPerPixel == 1);
	for (int y = 0; y < p.height; ++y)
		for (int x = 0; x < p.width; ++x) {
			const Rgb ours = rgbAt(decoder, x, y);
			// The reference rows are packed, three bytes per pixel with no padding, whatever the
			// pitch of the decoded surface is.
			const byte *theirs = (const byte *)rgb.data() + (y * p.width + x) * 3;
			ASSERT_EQ(ours.r, theirs[0]) << x << "," << y;
			ASSERT_EQ(ours.g, theirs[1]) << x << "," << y;
			ASSERT_EQ(ours.b, theirs[2]) << x << "," << y;
		}
}

// The suite has no prefix, and the last argument names each case after its picture, so the names
// must be unique and use only characters that a test name allows.
INSTANTIATE_TEST_SUITE_P(
    , ToolPictures,
    testing::Values(ToolPicture{"im_palette", "palette", 37, 23, 1}, ToolPicture{"gm_palette", "palette", 37, 23, 1},
                    ToolPicture{"im_mono", "mono", 37, 23, 1}, ToolPicture{"gm_mono", "mono", 37, 23, 1},
                    ToolPicture{"im_direct", "direct", 70, 46, 3}, ToolPicture{"gm_direct", "direct", 70, 46, 3}),
    [](const testing::TestParamInfo<ToolPicture> &info) { return info.param.name; });

// ffmpeg's first frame of each codec fixture, in the codec's native format.
struct QuickTimePicture {
	const char *name;
	const char *frames; // ffmpeg's frames
	int width, height;
	int bytesPerPixel; // of ffmpeg's frames
	int trailer;       // bytes after each of ffmpeg's frames (a pal8 frame's palette)
};

class QuickTimePictures : public testing::TestWithParam<QuickTimePicture> {};

TEST_P(QuickTimePictures, DecodeAsFFmpegDecodesThePacket) {
	const QuickTimePicture &p = GetParam();
	const std::string pict = fixtureBytes(std::string("image/pict/qt_") + p.name + ".pict");
	const std::string frames = fixtureBytes(std::string("image/") + p.frames);
	const size_t rowBytes = (size_t)p.width * p.bytesPerPixel;
	// A lower bound, because the file may hold more frames than the first one, which is compared.
	// For qtrle8 it is 32 * 6 + 1024 = 1216 bytes.
	ASSERT_GE(frames.size(), rowBytes * p.height + p.trailer);

	Image::PICTDecoder decoder;
	ASSERT_NO_FATAL_FAILURE(loadClean(decoder, pict, p.width, p.height, p.bytesPerPixel));
	const Graphics::Surface *surface = decoder.getSurface();
	if (std::string(p.name) == "cvid") {
		// The Cinepak codec's green is ffmpeg's or one level above it (it rounds u >> 1 down
		// where ffmpeg truncates); red, blue and alpha are exact.
		for (int y = 0; y < p.height; ++y)
			for (int x = 0; x < p.width; ++x) {
				// Read as single bytes so that a level can be allowed on the second one alone;
				// comparing whole rows could not do that.
				const byte *ours = (const byte *)surface->getBasePtr(x, y);
				const byte *theirs = (const byte *)frames.data() + y * rowBytes + x * 4;
				ASSERT_EQ(ours[0], theirs[0]) << x << "," << y;
				ASSERT_TRUE(ours[1] == theirs[1] || ours[1] == theirs[1] + 1) << x << "," << y;
				ASSERT_EQ(ours[2], theirs[2]) << x << "," << y;
				ASSERT_EQ(ours[3], theirs[3]) << x << "," << y;
			}
		return;
	}
	// Rows are compared as stored, which checks the native pixel format too. They are taken one at
	// a time because the surface's pitch may exceed rowBytes.
	for (int y = 0; y < p.height; ++y)
		ASSERT_EQ(std::string((const char *)surface->getBasePtr(0, y), rowBytes), frames.substr(y * rowBytes, rowBytes))
		    << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(, QuickTimePictures,
                         testing::Values(QuickTimePicture{"qtrle8", "codecs/qtrle8.raw", 32, 6, 1, 1024},
                                         QuickTimePicture{"qtrle16", "codecs/qtrle16.raw", 18, 10, 2, 0},
                                         QuickTimePicture{"qtrle24", "codecs/qtrle24.raw", 18, 10, 3, 0},
                                         QuickTimePicture{"qtrle32", "codecs/qtrle32.raw", 18, 10, 4, 0},
                                         QuickTimePicture{"rpza", "codecs/rpza.raw", 18, 10, 2, 0},
                                         QuickTimePicture{"smc", "codecs/smc.raw", 18, 10, 1, 1024},
                                         QuickTimePicture{"raw8", "pict/raw8.raw", 20, 10, 1, 1024},
                                         QuickTimePicture{"cvid", "pict/cvid.raw", 24, 16, 4, 0}),
                         [](const testing::TestParamInfo<QuickTimePicture> &info) { return info.param.name; });

// The frame of a picture whose only opcodes are drawn on top of each other.
std::string oneBit(int rowBytes, int width, int height, int destTop, int destLeft, const std::string &rows,
                   bool packed = true) {
	// The flag selects the opcode and nothing more: `rows` must already be in the matching form,
	// with a length byte before each row when packed.
	return monoBits(packed ? 0x0098 : 0x0090, rowBytes, width, height, destTop, destLeft, rows);
}

TEST(PictOpcodes, VersionOnePicturesUseByteOpcodesWithoutPadding) {
	// A long comment of odd length, then a BitsRect of one row: 0xF0 gives pixels 1 1 1 1 0.
	BE v1;
	v1.u16(0x0123).rect(0, 0, 1, 5).bytes({0x11, 0x01});
	// Kind 7, length 3, three data bytes. A reader that padded the odd length here would step over
	// the opcode 0x90 that follows.
	v1.u8(0xA1).u16(7).u16(3).bytes({1, 2, 3});
	v1.u8(0x90).u16(2).rect(0, 0, 1, 5).rect(0, 0, 1, 5).rect(0, 0, 1, 5).u16(0).bytes({0xF0, 0x00});
	v1.u8(0xFF);
	Image::PICTDecoder decoder;
	const Loaded result = load(decoder, v1.str());
	ASSERT_TRUE(result.ok);
	EXPECT_THAT(result.warnings, IsEmpty());
	const Graphics::Surface &s = *decoder.getSurface();
	EXPECT_EQ(s.format, Graphics::PixelFormat::createFormatCLUT8());
	// A plain bitmap gives the values 0 and 1 in an 8-bit surface but no palette.
	EXPECT_FALSE(decoder.hasPalette());
	const int expected[] = {1, 1, 1, 1, 0};
	for (int x = 0; x < 5; ++x)
		EXPECT_EQ(pixel(s, x, 0), (uint32_t)expected[x]) << x;

	// Version 2: the same comment is followed by a pad byte.
	BE comment;
	comment.u16(0x00A1).u16(7).u16(3).bytes({1, 2, 3, 0});
	// The length is passed because the literal contains a zero byte, where a conversion from a
	// plain C string would stop.
	const std::string v2 = pictV2(comment.str() + oneBit(2, 5, 1, 0, 0, std::string("\xF0\x00", 2), false), 5, 1);
	// The decoder is reused on purpose: what it kept from the previous picture must not leak into
	// this one.
	ASSERT_TRUE(load(decoder, v2).ok);
	for (int x = 0; x < 5; ++x)
		EXPECT_EQ(pixel(*decoder.getSurface(), x, 0), (uint32_t)expected[x]) << x;

	// A 512-byte file header of zeros before the picture.
	ASSERT_TRUE(load(decoder, std::string(512, '\0') + v2).ok);
	EXPECT_EQ(decoder.getSurface()->w, 5);
}

TEST(PictOpcodes, PicturesWithoutBitmapsOrTheirLeadingOpcodesGiveNoImage) {
	Image::PICTDecoder decoder;
	BE text;
	// These operands have many different lengths, and byte-sized ones carry a pad byte. The empty
	// warning list depends on each being stepped over exactly, as a wrong length would have
	// operand bytes read as opcodes.
	text.u16(0x0003).u16(1).u16(0x0004).u8(1).u8(0).u16(0x000D).u16(12).u16(0x0028).rect(0, 0, 0, 0);
	text.u16(0x0022).u16(1).u16(2).bytes({3, 0xFF}).u16(0x0023).bytes({1, 1}).u16(0x0001).u16(10).rect(0, 0, 4, 4);
	text.u16(0x00A0).u16(5).u16(0x0009).raw(std::string(8, '\x55')).u16(0x001E).u16(0x0000);
	Loaded result = load(decoder, pictV2(text.str(), 4, 4));
	EXPECT_FALSE(result.ok);
	EXPECT_THAT(result.warnings, IsEmpty());
	// A picture that draws no bitmap is a failed load with a null surface, though nothing in it is
	// damaged and nothing is logged.
	EXPECT_EQ(decoder.getSurface(), nullptr);

	BE noHeader;
	// The end opcode stands where the header opcode should follow the version.
	noHeader.u16(0x0123).rect(0, 0, 4, 4).u16(0x0011).u16(0x02FF).u16(0x00FF);
	result = load(decoder, noHeader.str());
	EXPECT_FALSE(result.ok);
	EXPECT_THAT(result.warnings, ElementsAre("Cannot find PICT header opcode"));

	BE noVersion;
	noVersion.u16(0x0123).rect(0, 0, 4, 4).u16(0x0C00);
	result = load(decoder, noVersion.str());
	EXPECT_FALSE(result.ok);
	EXPECT_THAT(result.warnings, ElementsAre("Cannot find PICT version opcode"));
}

TEST(PictOpcodes, AnUnknownOpcodeIsNamedAndTheNextWordReadAsAnOpcode) {
	BE ops;
	// The length of an unknown opcode's data is not known, so none is skipped. Here the bitmap
	// follows at once and is still drawn: 0x81 sets the pixels 0 and 7.
	ops.u16(0x0030).raw(oneBit(2, 8, 1, 0, 0, std::string("\x81\x00", 2), false));
	Image::PICTDecoder decoder;
	const Loaded result = load(decoder, pictV2(ops.str(), 8, 1));
	EXPECT_TRUE(result.ok);
	EXPECT_THAT(result.warnings, ElementsAre("Unknown PICT opcode 0030"));
	EXPECT_EQ(pixel(*decoder.getSurface(), 0, 0), 1u);
	EXPECT_EQ(pixel(*decoder.getSurface(), 7, 0), 1u);
}

TEST(PictPixelMaps, PackBitsRunsLiteralsAndTheLongRepeat) {
	// 0x02: three literals; 0xFD: four copies; 0x80: 129 copies. 136 bytes, as the row holds.
	PixMapSpec spec = indexed(136, 136, 2);
	spec.colours.push_back({255, 0, 0});
	BE rows;
	for (int r = 0; r < 2; ++r)
		rows.u8(8).bytes({0x02, 0xAA, 0xBB, 0xCC, 0xFD, 0x55, 0x80, 0x77});
	Image::PICTDecoder decoder;
	const Loaded result = load(decoder, pictV2(pixMap(spec, rows.str()), 136, 2));
	ASSERT_TRUE(result.ok);
	EXPECT_THAT(result.warnings, IsEmpty());
	const Graphics::Surface &s = *decoder.getSurface();
	for (int y = 0; y < 2; ++y) {
		// 0xAA is far beyond the two colours of the table; indices are stored as they come,
		// without being checked against it.
		EXPECT_EQ(pixel(s, 0, y), 0xAAu);
		EXPECT_EQ(pixel(s, 2, y), 0xCCu);
		for (int x = 3; x < 7; ++x)
			EXPECT_EQ(pixel(s, x, y), 0x55u) << x;
		for (int x = 7; x < 136; ++x)
			ASSERT_EQ(pixel(s, x, y), 0x77u) << x;
	}
	ASSERT_EQ(decoder.getPalette().size(), 2u);
	byte r, g, b;
	decoder.getPalette().get(1, r, g, b);
	EXPECT_EQ(r, 255);
}

TEST(PictPixelMaps, NarrowRowsAreStoredUnpacked) {
	// Row bytes 6: six bytes a row, of which the first four are the pixels.
	PixMapSpec spec = indexed(6, 4, 2);
	Image::PICTDecoder decoder;
	const Loaded result = load(decoder, pictV2(pixMap(spec, "\x01\x02\x03\x04\xEE\xEE\x05\x06\x07\x08\xEE\xEE"), 4, 2));
	ASSERT_TRUE(result.ok);
	EXPECT_THAT(result.warnings, IsEmpty());
	EXPECT_EQ(pixel(*decoder.getSurface(), 3, 0), 4u);
	EXPECT_EQ(pixel(*decoder.getSurface(), 0, 1), 5u);
	EXPECT_EQ(pixel(*decoder.getSurface(), 3, 1), 8u);
}

TEST(PictPixelMaps, DirectPixelsOfSixteenAndThirtyTwoBits) {
	// 16 bits: four copies of 0x7C00, pure red.
	PixMapSpec spec;
	spec.op = 0x009A;
	spec.rowBytes = 8;
	spec.width = 4;
	spec.height = 1;
	spec.pixelSize = 16;
	spec.cmpCount = 3;
	Image::PICTDecoder decoder;
	// PackBits works on 16-bit units here, so 0xFD repeats two bytes four times and fills the 8
	// row bytes. The literal ends at its \x00, so three bytes arrive, and the pad byte from
	// pixMap() supplies the low byte of 0x7C00.
	Loaded result = load(decoder, pictV2(pixMap(spec, "\x03\xFD\x7C\x00"), 4, 1));
	ASSERT_TRUE(result.ok);
	EXPECT_THAT(result.warnings, IsEmpty());
	EXPECT_EQ(decoder.getSurface()->format, Graphics::PixelFormat::createFormatRGB555());
	for (int x = 0; x < 4; ++x)
		EXPECT_EQ(pixel(*decoder.getSurface(), x, 0), 0x7C00u);

	// 32 bits in four planes, alpha first: the alpha plane is dropped.
	spec.pixelSize = 32;
	spec.cmpCount = 4;
	// Two pixels of four components again need 8 row bytes, so rowBytes can stay as it is.
	spec.width = 2;
	// Length 9, then code 7 for eight literals: alpha 11 22, red A0 A1, green B0 B1, blue C0 C1.
	// The planes are interleaved into three bytes per pixel.
	result = load(decoder, pictV2(pixMap(spec, std::string("\x09\x07\x11\x22\xA0\xA1\xB0\xB1\xC0\xC1", 10)), 2, 1));
	ASSERT_TRUE(result.ok);
	EXPECT_THAT(result.warnings, IsEmpty());
	const byte *row = (const byte *)decoder.getSurface()->getBasePtr(0, 0);
	EXPECT_EQ(std::string((const char *)row, 6), "\xA0\xB0\xC0\xA1\xB1\xC1");
	EXPECT_FALSE(decoder.hasPalette());
}

TEST(PictPixelMaps, ARowThatDoesNotAddUpIsReportedAndKept) {
	PixMapSpec spec = indexed(8, 8, 1);
	Image::PICTDecoder decoder;
	// 0xFE gives 257 - 254 = 3 copies, so the row yields 3 of its 8 bytes. What was decoded stays,
	// and the rest of the row is zero.
	const Loaded result = load(decoder, pictV2(pixMap(spec, "\x02\xFE\x09"), 8, 1));
	EXPECT_TRUE(result.ok);
	EXPECT_THAT(result.warnings, ElementsAre("Mismatched PackBits read (3/8)"));
	EXPECT_EQ(pixel(*decoder.getSurface(), 2, 0), 9u);
	EXPECT_EQ(pixel(*decoder.getSurface(), 3, 0), 0u);
}

TEST(PictBitmaps, PackedBitmapsLandAtTheirDestinationWithTheirPaddingBits) {
	// Width 10, stored in 2 bytes a row: all 16 bits are drawn from column 30 of row 20.
	BE rows;
	// Length 3, then code 1 for two literal bytes. Their 16 bits reach the columns 30 to 45, six
	// more than the width of 10, so column 46 is the first clear one.
	rows.u8(3).bytes({0x01, 0xFF, 0xFF});
	Image::PICTDecoder decoder;
	const Loaded result = load(decoder, pictV2(oneBit(8, 10, 1, 20, 30, rows.str()), 50, 30));
	ASSERT_TRUE(result.ok);
	const Graphics::Surface &s = *decoder.getSurface();
	ASSERT_EQ(s.w, 50);
	EXPECT_EQ(pixel(s, 29, 20), 0u);
	for (int x = 30; x < 46; ++x)
		EXPECT_EQ(pixel(s, x, 20), 1u) << x;
	EXPECT_EQ(pixel(s, 46, 20), 0u);
	EXPECT_EQ(pixel(s, 30, 19), 0u);
}

TEST(PictBitmaps, UnpackedBitmapRowsFollowEachOtherWithoutPadding) {
	// Width 10: the second row starts at bit 10 of the stream, whatever the row bytes say.
	Image::PICTDecoder decoder;
	// The bits are 11111111 11100000 00010000. Row 0 takes bits 0 to 9 and row 1 bits 10 to 19, so
	// the set bits 10 and 19 are its first and last pixels.
	ASSERT_TRUE(load(decoder, pictV2(oneBit(2, 10, 2, 0, 0, std::string("\xFF\xE0\x10", 3), false), 10, 2)).ok);
	const Graphics::Surface &s = *decoder.getSurface();
	EXPECT_EQ(pixel(s, 9, 0), 1u);
	EXPECT_EQ(pixel(s, 0, 1), 1u);
	EXPECT_EQ(pixel(s, 1, 1), 0u);
	EXPECT_EQ(pixel(s, 9, 1), 1u);
}

TEST(PictBitmaps, AnUnpackedBitmapCutShortDrawsZerosAndStops) {
	// 30000 rows of 30000 bytes announced, two bytes there: the rows drawn on the frame
	// become 0 where the data is missing, and the rest costs nothing.
	const std::string earlier = oneBit(2, 8, 2, 0, 0, std::string("\xFF\xFF", 2), false);
	// Rows of 8 pixels take one byte each, so 0x81 is row 0 and 0x00 is row 1, which overwrites
	// the ones of the earlier bitmap. The frame is two rows high, so the remaining 29998 rows have
	// neither data nor a place to go.
	std::string pict = pictV2(earlier + oneBit(30000, 8, 30000, 0, 0, std::string("\x81\x00", 2), false), 8, 2);
	pict.resize(pict.size() - 2); // the picture ends inside the bitmap
	Image::PICTDecoder decoder;
	ASSERT_TRUE(load(decoder, pict).ok);
	EXPECT_EQ(pixel(*decoder.getSurface(), 0, 0), 1u);
	EXPECT_EQ(pixel(*decoder.getSurface(), 1, 0), 0u);
	EXPECT_EQ(pixel(*decoder.getSurface(), 7, 0), 1u);
	EXPECT_EQ(pixel(*decoder.getSurface(), 0, 1), 0u);
}

TEST(PictBitmaps, APackedRowEndsOnceItsLengthIsPassed) {
	// 127 runs and a literal make 256 bytes of a row of length 255: the row ends there, and
	// the next row is read from its own length.
	BE rows;
	rows.u8(255);
	// Each pair is two packed bytes and 128 zeros, so 254 of the 255 bytes are used before the
	// last literal. The output, 127 * 128 + 1 = 16257 bytes, is also far beyond the 200 of a row
	// and must not spill into the next one.
	for (int i = 0; i < 127; ++i)
		rows.bytes({0x81, 0x00});
	rows.bytes({0x00, 0x00});
	// Row 1 is one literal, 0x80, which sets its first pixel. It shows up only if reading resumed
	// at exactly this length byte.
	rows.u8(2).bytes({0x00, 0x80});
	Image::PICTDecoder decoder;
	ASSERT_TRUE(load(decoder, pictV2(oneBit(200, 8, 2, 0, 0, rows.str()), 8, 2)).ok);
	EXPECT_EQ(pixel(*decoder.getSurface(), 0, 1), 1u);
	EXPECT_EQ(pixel(*decoder.getSurface(), 1, 1), 0u);
}

TEST(PictBitmaps, PackedRowLengthsAreOneByteWhateverTheRowBytes) {
	BE rows;
	// 0xFF repeats the byte twice: 0xAA is 10101010 and 0x55 is 01010101. Read as a two-byte
	// length, 02 FF would be 767 and swallow the next row. Sixteen pixels are enough, as the frame
	// is 8 wide.
	rows.u8(2).bytes({0xFF, 0xAA}).u8(2).bytes({0xFF, 0x55});
	Image::PICTDecoder decoder;
	ASSERT_TRUE(load(decoder, pictV2(oneBit(300, 2400, 2, 0, 0, rows.str()), 8, 2)).ok);
	EXPECT_EQ(pixel(*decoder.getSurface(), 0, 0), 1u);
	EXPECT_EQ(pixel(*decoder.getSurface(), 1, 0), 0u);
	EXPECT_EQ(pixel(*decoder.getSurface(), 0, 1), 0u);
	EXPECT_EQ(pixel(*decoder.getSurface(), 7, 1), 1u);
}

TEST(PictBitmaps, BitmapsShareTheFrameUntilAPixelMapReplacesIt) {
	const std::string first = oneBit(2, 8, 1, 0, 0, std::string("\x80\x00", 2), false);
	// Same shape, but placed one row lower, so both bitmaps survive only if the second is drawn
	// into the frame of the first.
	const std::string second = oneBit(2, 8, 1, 1, 0, std::string("\x01\x00", 2), false);
	Image::PICTDecoder decoder;
	ASSERT_TRUE(load(decoder, pictV2(first + second, 8, 2)).ok);
	EXPECT_EQ(pixel(*decoder.getSurface(), 0, 0), 1u);
	EXPECT_EQ(pixel(*decoder.getSurface(), 7, 1), 1u);

	PixMapSpec spec = indexed(4, 3, 1);
	// The pixel map brings a surface of its own size, 3x1, in place of the 8x2 frame. Its 4 row
	// bytes are below 8, so the row is stored raw.
	ASSERT_TRUE(load(decoder, pictV2(first + second + pixMap(spec, "\x07\x08\x09\x00"), 8, 2)).ok);
	EXPECT_EQ(decoder.getSurface()->w, 3);
	EXPECT_EQ(decoder.getSurface()->h, 1);
	EXPECT_EQ(pixel(*decoder.getSurface(), 2, 0), 9u);
}

TEST(PictQuickTime, TheImageIsPlacedAtItsRowAndLaterBitmapsAreSkipped) {
	// The RLE fixture placed at row 16 of a taller frame, then a PackBitsRect that must not
	// replace it.
	std::string pict = fixtureBytes("image/pict/qt_qtrle16.pict");
	const std::string frames = fixtureBytes("image/codecs/qtrle16.raw");
	ASSERT_FALSE(pict.empty());
	// The frame follows the size word as top, left, bottom, right, two bytes each, so its bottom
	// is at offset 2 + 4.
	pict[2 + 4] = 0; // frame bottom: 40
	pict[2 + 5] = 40;
	const size_t op = 2 + 8 + 4 + 26;
	// Checks that the QuickTime opcode really starts at offset 40, since the patches below count
	// on that.
	ASSERT_EQ(pict.substr(op, 2), std::string("\x82\x00", 2));
	// Past the opcode, a four-byte size and a two-byte version comes the matrix. Seven four-byte
	// entries precede the vertical translation, a 16.16 number whose high word is the row.
	const size_t translation = op + 2 + 4 + 2 + 7 * 4;
	pict[translation] = 0;
	pict[translation + 1] = 16;
	PixMapSpec spec = indexed(8, 4, 1);
	// Inserted before the two-byte end opcode; pixMap() returns an even length, so the alignment
	// holds.
	pict.insert(pict.size() - 2, pixMap(spec, "\x02\xFD\x01"));

	Image::PICTDecoder decoder;
	const Loaded result = load(decoder, pict);
	ASSERT_TRUE(result.ok);
	EXPECT_THAT(result.warnings, IsEmpty());
	const Graphics::Surface &s = *decoder.getSurface();
	ASSERT_EQ(s.h, 40);
	ASSERT_EQ(s.w, 18);
	// 36 bytes are one row of 18 pixels at 2 bytes each. The row just above the image must still
	// be blank.
	EXPECT_EQ(std::string((const char *)s.getBasePtr(0, 15), 36), std::string(36, '\0'));
	for (int y = 0; y < 10; ++y)
		EXPECT_EQ(std::string((const char *)s.getBasePtr(0, 16 + y), 36), frames.substr(y * 36, 36)) << y;
}

TEST(PictQuickTime, AnImageAboveTheFrameShowsItsLowerRows) {
	// Placed at row -4: the frame's first row is the image's fifth.
	std::string pict = fixtureBytes("image/pict/qt_qtrle16.pict");
	const std::string frames = fixtureBytes("image/codecs/qtrle16.raw");
	ASSERT_FALSE(pict.empty());
	const size_t translation = 2 + 8 + 4 + 26 + 2 + 4 + 2 + 7 * 4;
	// 0xFFFC in the high word is -4 in two's complement. The image has 10 rows, so rows 4 to 9
	// land on frame rows 0 to 5 and frame row 6 stays blank.
	pict[translation] = (char)0xFF;
	pict[translation + 1] = (char)0xFC;
	Image::PICTDecoder decoder;
	ASSERT_TRUE(load(decoder, pict).ok);
	const Graphics::Surface &s = *decoder.getSurface();
	for (int y = 0; y < 6; ++y)
		EXPECT_EQ(std::string((const char *)s.getBasePtr(0, y), 36), frames.substr((y + 4) * 36, 36)) << y;
	EXPECT_EQ(std::string((const char *)s.getBasePtr(0, 6), 36), std::string(36, '\0'));
}

// Damaged pictures: each refused with its warning, nothing read or written outside.
struct Damaged {
	const char *name;
	std::string pict;
	const char *warning;
};

std::vector<Damaged> damagedPictures() {
	// This runs while the suite's parameters are being built, before a test body starts, so
	// problems with a fixture are met with plain size checks instead of assertions.
	std::vector<Damaged> out;
	// The base is a valid map: 8 row bytes, and 0xFD gives the four pixels. Each change breaks a
	// single aspect of it, so the warning can be traced to that change.
	PixMapSpec spec = indexed(8, 4, 1);
	const std::string row = "\x02\xFD\x01";
	// Works on a copy, so changes do not add up from case to case. The plain function pointer
	// accepts lambdas that capture nothing.
	auto with = [&](void (*change)(PixMapSpec &)) {
		PixMapSpec s = spec;
		change(s);
		return pictV2(pixMap(s, row), 4, 1);
	};

	BE clip;
	// A region's size counts its own two-byte size field, so 1 cannot be right.
	clip.u16(0x0001).u16(1);
	out.push_back({"ClipOfOneByte", pictV2(clip.str(), 4, 4), "PICT clip region of 1 bytes is damaged"});
	BE badVersion;
	badVersion.u16(0x0123).rect(0, 0, 4, 4).u16(0x0011).u16(0x0101);
	out.push_back({"VersionValue", badVersion.str(), "Unknown PICT version"});
	BE inverted;
	// Top 4 and bottom 0. The warning lists the sides as left, top, right, bottom, which is why it
	// reads 0, 4, 4, 0.
	inverted.u16(0x0123).rect(4, 0, 0, 4);
	out.push_back({"InvertedFrame", inverted.str(), "PICT frame 0, 4, 4, 0 is no rectangle"});
	BE huge;
	// Both sides fit a signed 16-bit coordinate, but the product is 400 million pixels. The
	// picture ends here, so the refusal must come from the frame alone.
	huge.u16(0x0123).rect(0, 0, 20000, 20000);
	out.push_back({"HugeFrame", huge.str(), "PICT frame of 20000x20000 is too large"});
	out.push_back({"PixelSizeZero", with([](PixMapSpec &s) { s.pixelSize = 0; }), "Unsupported PICT pixel size 0"});
	out.push_back({"PixelSize24", with([](PixMapSpec &s) { s.pixelSize = 24; }), "Unsupported PICT pixel size 24"});
	out.push_back({"TwoComponents", with([](PixMapSpec &s) {
		               s.op = 0x009A;
		               s.pixelSize = 32;
		               s.cmpCount = 2;
	               }),
	               "Unsupported PICT component count 2"});
	// Nine 8-bit pixels need 9 bytes, one more than the rows have.
	out.push_back({"RowsTooShort", with([](PixMapSpec &s) { s.width = 9; }),
	               "PICT rows of 8 bytes cannot hold 9 pixels of 8 bits"});
	out.push_back({"FourBitsUnpacked", with([](PixMapSpec &s) {
		               // Fewer than 8 row bytes selects the unpacked path, and four pixels of 4
		               // bits fit into them, so the refusal is about the pixel size there and not
		               // about the row length.
		               s.rowBytes = 4;
		               s.pixelSize = 4;
	               }),
	               "Unpacked DirectBitsRect data (padded) with bytes per pixel: 1 and pixel size: 4"});
	out.push_back(
	    {"PackTypeTwo", with([](PixMapSpec &s) { s.packType = 2; }), "Unpacked DirectBitsRect data (not padded)"});
	BE region;
	// The region follows the three rectangles and the mode word, and its size is again smaller
	// than the size field itself.
	region.u16(0x0091).u16(2).rect(0, 0, 1, 8).rect(0, 0, 1, 8).rect(0, 0, 1, 8).u16(0).u16(1);
	out.push_back({"RegionOfOneByte", pictV2(region.str(), 8, 1), "PICT region of 1 bytes is damaged"});

	// QuickTime images: an unknown codec, and a description shorter than its fields.
	std::string unknown = fixtureBytes("image/pict/qt_qtrle16.pict");
	// The image description starts after the opcode, its size and 68 bytes of fixed fields, at
	// offset 114. It opens with its own length, followed by the four-character codec type.
	const size_t desc = 2 + 8 + 4 + 26 + 2 + 4 + 68;
	// replace() throws when it starts past the end of the string, so the two cases are left out if
	// the fixture is too short.
	if (unknown.size() > desc + 8) {
		// Copied before the codec type is overwritten, so that this case differs from the fixture
		// in its length alone.
		std::string shortDesc = unknown;
		unknown.replace(desc + 4, 4, "zzzz");
		out.push_back({"UnknownCodec", unknown, "Unhandled CompressedQuickTime format"});
		shortDesc.replace(desc, 4, std::string("\0\0\0\x10", 4));
		out.push_back({"ShortDescription", shortDesc, "PICT QuickTime image description is damaged"});
	}
	// A Cinepak frame claiming 32767 x 32767 pixels: the codec makes no surface for it.
	std::string cinepak = fixtureBytes("image/pict/qt_cvid.pict");
	if (cinepak.size() > desc + 4) {
		// The frame data follows the description directly. Its length is a big-endian long whose
		// low two bytes are enough here; the casts stop bytes above 0x7F from turning negative.
		const size_t frame = desc + (((byte)cinepak[desc + 2] << 8) | (byte)cinepak[desc + 3]);
		// Width and height are two-byte fields after the four bytes of flags and length that open
		// a Cinepak frame.
		cinepak.replace(frame + 4, 4, "\x7F\xFF\x7F\xFF");
		out.push_back({"HugeCinepakFrame", cinepak, "PICTDecoder::decodeCompressedQuickTime(): Could not decode data"});
	}
	return out;
}

class DamagedPictures : public testing::TestWithParam<Damaged> {};

TEST_P(DamagedPictures, AreRefusedWithTheirWarning) {
	Image::PICTDecoder decoder;
	const Loaded result = load(decoder, GetParam().pict);
	EXPECT_FALSE(result.ok);
	// Contains, not ElementsAre: further warnings may come with the expected one.
	EXPECT_THAT(result.warnings, Contains(GetParam().warning));
}

INSTANTIATE_TEST_SUITE_P(, DamagedPictures, testing::ValuesIn(damagedPictures()),
                         [](const testing::TestParamInfo<Damaged> &info) { return info.param.name; });

TEST(PictPixelMaps, AnEmptySourceRectangleGivesAnEmptySurface) {
	PixMapSpec spec = indexed(8, 0, 2);
	Image::PICTDecoder decoder;
	// The rows are still well formed, eight copies of 5 in 8 row bytes, though none of it is
	// shown. A width of zero is a successful load without pixels, not damage.
	ASSERT_TRUE(load(decoder, pictV2(pixMap(spec, "\x02\xF9\x05\x02\xF9\x05"), 4, 2)).ok);
	EXPECT_EQ(decoder.getSurface()->w, 0);
	EXPECT_EQ(decoder.getSurface()->getPixels(), nullptr);
}

TEST(PictPixelMaps, APictureCutShortKeepsZeroRows) {
	PixMapSpec spec = indexed(8, 8, 3);
	// Three rows are announced and one is stored: 0xF9 gives 257 - 249 = 8 copies of 5. Row 2 has
	// no data and must read as zero, and the lost end opcode does not make the load fail.
	std::string pict = pictV2(pixMap(spec, std::string("\x02\xF9\x05", 3)), 8, 3);
	pict.resize(pict.size() - 2); // no end opcode
	Image::PICTDecoder decoder;
	const Loaded result = load(decoder, pict);
	ASSERT_TRUE(result.ok);
	EXPECT_EQ(pixel(*decoder.getSurface(), 7, 0), 5u);
	EXPECT_EQ(pixel(*decoder.getSurface(), 7, 2), 0u);
}

} // namespace

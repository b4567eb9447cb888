/*
 * Checks the copying, keyed, masked, converting and palette-mapping blits against results computed
 * one pixel at a time. Most conversion tests build packed source pixels, run the blit and compare
 * each pixel with oracle, which goes through the formats' own split and pack. withEachForm repeats
 * a body with the vector forms allowed and then forbidden, and allows them again afterwards, since
 * the setting is shared by the tests in the process. Other tests cover overlap, in-place
 * conversion, row gaps and refused formats. When SDL2 is built in, its converter serves as a
 * second, independent reference.
 */
#include "graphics/blit.h"

#include "graphics/blit/cpu_features.h"
#include "support/outside_tool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#ifdef HAVE_SDL2
#include <SDL.h>
#endif

using Graphics::PixelFormat;

namespace {

const PixelFormat kRGB565 = PixelFormat::createFormatRGB565();
const PixelFormat kBGR565 = PixelFormat::createFormatBGR565();
const PixelFormat kRGB555 = PixelFormat::createFormatRGB555();
const PixelFormat kBGR555 = PixelFormat::createFormatBGR555();
const PixelFormat kARGB1555 = PixelFormat::createFormatARGB1555();
const PixelFormat kABGR1555 = PixelFormat::createFormatABGR1555();
const PixelFormat kRGBA5551 = PixelFormat::createFormatRGBA5551();
const PixelFormat kBGRA5551 = PixelFormat::createFormatBGRA5551();
const PixelFormat kRGBA8888 = PixelFormat::createFormatRGBA8888();
const PixelFormat kARGB8888 = PixelFormat::createFormatARGB8888();
const PixelFormat kABGR8888 = PixelFormat::createFormatABGR8888();
const PixelFormat kBGRA8888 = PixelFormat::createFormatBGRA8888();
const PixelFormat kXRGB8888 = PixelFormat::createFormatXRGB8888();
const PixelFormat kRGB888 = PixelFormat::createFormatRGB888();
// The first number is bytes per pixel, then come the bit counts and the shifts of red, green, blue
// and alpha. Red sits in the lowest byte here.
const PixelFormat kBGR888(3, 8, 8, 8, 0, 0, 8, 16, 0);
const PixelFormat kCLUT8 = PixelFormat::createFormatCLUT8();
const PixelFormat kARGB4444(2, 4, 4, 4, 4, 8, 4, 0, 12);
// One byte per pixel without being a palette format; used as a target that conversion must refuse.
const PixelFormat kRGB332(1, 3, 3, 2, 0, 5, 2, 0, 0);
// Two-bit channels far apart in four bytes, so bits outside the channels must be ignored when
// reading and left clear when writing.
const PixelFormat kRGBA2222(4, 2, 2, 2, 2, 30, 20, 10, 0);

uint32 readPixel(const byte *p, uint bpp) {
	uint32 v = 0;
	// Three-byte pixels are put together lowest byte first, which also avoids reading a fourth
	// byte beyond the end of a buffer.
	if (bpp == 3)
		return p[0] | p[1] << 8 | p[2] << 16;
	memcpy(&v, p, bpp);
	return v;
}

void writePixel(byte *p, uint bpp, uint32 v) {
	// Writing exactly three bytes keeps the next pixel's first byte intact.
	if (bpp == 3) {
		p[0] = v;
		p[1] = v >> 8;
		p[2] = v >> 16;
		return;
	}
	memcpy(p, &v, bpp);
}

// The conversion as the pixel format's own split and pack define it.
uint32 oracle(uint32 v, const PixelFormat &dst, const PixelFormat &src) {
	uint8 a, r, g, b;
	// Both steps meet at 8 bits per channel, so a narrow channel is first widened and then cut to
	// the target's size.
	src.colorToARGB(v, a, r, g, b);
	return dst.ARGBToColor(a, r, g, b);
}

// The source pixels of a test: every 16-bit value, or 2^20 random 32-bit ones.
std::vector<uint32> inputsFor(const PixelFormat &src) {
	std::vector<uint32> values;
	if (src.bytesPerPixel == 2) {
		for (uint32 v = 0; v < 0x10000; ++v)
			values.push_back(v);
	} else {
		// The seed comes from the format, so a failing input turns up again on the next run.
		std::mt19937 rng(src.rShift * 7 + src.aShift + src.bytesPerPixel);
		// writePixel drops the top byte of a three-byte pixel, so the value handed to oracle must
		// not have one either.
		const uint32 mask = src.bytesPerPixel == 3 ? 0xFFFFFF : 0xFFFFFFFF;
		for (int i = 0; i < (1 << 20); ++i)
			values.push_back(rng() & mask);
	}
	return values;
}

std::vector<byte> pack(const std::vector<uint32> &values, uint bpp) {
	std::vector<byte> bytes(values.size() * bpp);
	for (size_t i = 0; i < values.size(); ++i)
		writePixel(&bytes[i * bpp], bpp, values[i]);
	return bytes;
}

// Runs a test body once with the vector forms allowed and once with the plain forms only.
template<class Body>
void withEachForm(Body body) {
	for (bool vector : {true, false}) {
		SCOPED_TRACE(vector ? "vector forms allowed" : "plain forms");
		Graphics::Internal::allowVectorBlits(vector);
		// An ASSERT that fails inside body returns from body alone, so the second round and the
		// reset below still run.
		body();
	}
	Graphics::Internal::allowVectorBlits(true);
}

void expectOracleBits(const PixelFormat &dst, const PixelFormat &src, uint w, const char *what) {
	std::vector<uint32> in = inputsFor(src);
	const uint h = in.size() / w;
	// Drops the values that do not fill a last row. Width 256 divides 65536 evenly, while width 97
	// gives 675 rows and leaves out the last 61 values.
	in.resize(w * h);
	const std::vector<byte> srcBytes = pack(in, src.bytesPerPixel);
	// Packed pitches take the whole-block path, padded ones the row path: try both.
	for (uint pad : {0u, 3u}) {
		// The padding is counted in pixels: 3 at four bytes each add 12 bytes to a row. The source
		// stays packed in both rounds.
		const uint dstPitch = w * dst.bytesPerPixel + pad * dst.bytesPerPixel;
		std::vector<byte> padded(dstPitch * h, 0xEE);
		ASSERT_TRUE(
		    Graphics::crossBlit(padded.data(), srcBytes.data(), dstPitch, w * src.bytesPerPixel, w, h, dst, src));
		for (size_t i = 0; i < in.size(); ++i) {
			// Input i sits in row i / w and column i % w; the padded pitch means it cannot be
			// indexed straight through.
			const byte *p = &padded[(i / w) * dstPitch + (i % w) * dst.bytesPerPixel];
			ASSERT_EQ(readPixel(p, dst.bytesPerPixel), oracle(in[i], dst, src))
			    << what << " " << src.toString().c_str() << " -> " << dst.toString().c_str() << " input " << std::hex
			    << in[i] << " pad " << pad;
		}
	}
}

} // namespace

TEST(CopyBlit, CopiesRowsByTheirOwnPitchesAndAllowsOverlap) {
	byte src[4 * 3], dst[5 * 3];
	for (int i = 0; i < 12; ++i)
		src[i] = (byte)i;
	memset(dst, 0xEE, sizeof(dst));
	// The target pitch comes before the source pitch. Source rows start at 0, 4 and 8, so bytes 3,
	// 7 and 11 are skipped, and the two spare target bytes per row keep 0xEE.
	Graphics::copyBlit(dst, src, 5, 4, 3, 3, 1);
	const byte expected[] = {0, 1, 2, 0xEE, 0xEE, 4, 5, 6, 0xEE, 0xEE, 8, 9, 10, 0xEE, 0xEE};
	EXPECT_EQ(memcmp(dst, expected, sizeof(dst)), 0);

	// Source and target may be the very same memory, which must come out unchanged.
	Graphics::copyBlit(src, src, 4, 4, 4, 3, 1);
	EXPECT_EQ(src[5], 5);

	// Overlapping rectangles, both directions, row path and block path.
	for (int shift : {1, -1, 8, -8}) {
		// Rows are 8 bytes wide, so pitch 8 makes one solid block and pitch 9 forces separate
		// rows. At shift 8 and pitch 8 each target row is the next source row, and copying from
		// the top down would repeat row 0.
		for (uint pitch : {8u, 9u}) {
			std::vector<byte> buf(64), ref(64);
			for (int i = 0; i < 64; ++i)
				buf[i] = (byte)i;
			ref = buf;
			byte *from = buf.data() + 16;
			// The blit overwrites part of its own source, so the expected bytes have to be saved
			// first.
			std::vector<byte> snapshot(from, from + 3 * pitch);
			Graphics::copyBlit(from + shift, from, pitch, pitch, 8, 3, 1);
			for (int y = 0; y < 3; ++y)
				for (int x = 0; x < 8; ++x)
					ASSERT_EQ(from[shift + y * (int)pitch + x], snapshot[y * pitch + x]) << shift << " " << pitch;
		}
	}
}

TEST(CopyBlit, CopiesRowsAtEveryAlignmentAndTouchesNothingBeside) {
	withEachForm([] {
		std::mt19937 rng(11);
		// 63, 64 and 65 straddle a 64-byte block, 1 is shorter than any vector, and 2560 gives a
		// long row.
		for (uint rowBytes : {1u, 16u, 63u, 64u, 65u, 100u, 2560u}) {
			// Sixty-four neighbouring offsets meet each alignment within 64 bytes wherever the
			// vector's memory starts. The long rows step by 4 to keep the number of runs down.
			for (uint dstOffset = 0; dstOffset < 64; dstOffset += (rowBytes > 100 ? 4 : 1)) {
				for (uint srcOffset : {0u, 3u, 16u}) {
					for (bool packed : {false, true}) {
						// Packed rows make one block; padded ones are copied row by row.
						const uint pad = packed ? 0 : 7, h = 3;
						const uint pitch = rowBytes + pad;
						// Another 64 bytes on both sides of the target catch writes before the
						// first row and after the last.
						std::vector<byte> src(srcOffset + pitch * h), buf(64 + dstOffset + pitch * h + 64);
						for (byte &b : src)
							b = (byte)rng();
						for (byte &b : buf)
							b = (byte)rng();
						// Starting from a copy of the random target means the whole-buffer
						// comparison also covers the gaps and both margins.
						std::vector<byte> expected = buf;
						byte *dst = buf.data() + 64 + dstOffset;
						for (uint y = 0; y < h; ++y)
							memcpy(expected.data() + 64 + dstOffset + y * pitch, src.data() + srcOffset + y * pitch,
							       rowBytes);
						Graphics::copyBlit(dst, src.data() + srcOffset, pitch, pitch, rowBytes, h, 1);
						ASSERT_EQ(buf, expected) << rowBytes << " " << dstOffset << " " << srcOffset << " " << packed;
					}
				}
			}
		}
		// Long rows that overlap their own source by a few bytes, in both directions.
		for (int shift : {4, -4, 20, -20}) {
			std::vector<byte> buf(4096);
			// 7 is odd, so any 256 neighbouring bytes differ and a shifted copy cannot pass for
			// the right one.
			for (size_t i = 0; i < buf.size(); ++i)
				buf[i] = (byte)(i * 7);
			byte *from = buf.data() + 1024;
			const std::vector<byte> snapshot(from, from + 2 * 1024);
			// Rows are 250 * 4 = 1000 bytes in a pitch of 1024. The 24 spare bytes exceed the
			// largest shift of 20, so a row overlaps its own source but not its neighbour's.
			Graphics::copyBlit(from + shift, from, 1024, 1024, 250, 2, 4);
			for (int y = 0; y < 2; ++y)
				for (int x = 0; x < 1000; ++x)
					ASSERT_EQ(from[shift + y * 1024 + x], snapshot[y * 1024 + x]) << shift;
		}
	});
}

TEST(KeyAndMaskBlit, SkipTheKeyOrTheUnmaskedPixelsInEverySize) {
	withEachForm([] {
		for (uint bpp = 1; bpp <= 4; ++bpp) {
			// Values 1 and 3 share their three low bytes. Both are keyed out at one to three bytes
			// per pixel, but at four bytes value 3 differs in its top byte and is copied.
			const uint32 values[] = {0x11223344, 0x00ABCDEF, 0x55667788, 0xAAABCDEF};
			byte src[16], dst[16];
			for (int i = 0; i < 4; ++i)
				writePixel(src + i * bpp, bpp, values[i]);
			memset(dst, 0, sizeof(dst));
			// The key's bytes above the pixel size are ignored for 3 bytes only where they are
			// ignored by the compare itself: 0xFFABCDEF keys out 0x..ABCDEF 3-byte pixels.
			const uint32 key = bpp == 3 ? 0xFFABCDEF : values[1] & (bpp == 4 ? 0xFFFFFFFF : (1u << (8 * bpp)) - 1);
			ASSERT_TRUE(Graphics::keyBlit(dst, src, 4 * bpp, 4 * bpp, 4, 1, bpp, key));
			for (int i = 0; i < 4; ++i) {
				const bool keyed = readPixel(src + i * bpp, bpp) == (bpp == 3 ? (key & 0xFFFFFF) : key);
				EXPECT_EQ(readPixel(dst + i * bpp, bpp), keyed ? 0u : readPixel(src + i * bpp, bpp)) << bpp << " " << i;
			}
			EXPECT_EQ(readPixel(dst + 1 * bpp, bpp), 0u) << bpp;

			// Any nonzero mask byte copies its pixel, so 1 and 255 act alike.
			const byte mask[] = {1, 0, 0, 255};
			memset(dst, 0, sizeof(dst));
			ASSERT_TRUE(Graphics::maskBlit(dst, src, mask, 4 * bpp, 4 * bpp, 4, 4, 1, bpp));
			for (int i = 0; i < 4; ++i)
				EXPECT_EQ(readPixel(dst + i * bpp, bpp), mask[i] ? readPixel(src + i * bpp, bpp) : 0u) << bpp;
		}
	});
	// A key that cannot occur in the size copies everything.
	byte src[2] = {0xFF, 0x01}, dst[2] = {};
	// The first pixel equals the low byte of 0x1FF: cutting the key to the pixel size would
	// wrongly skip it and leave 0.
	EXPECT_TRUE(Graphics::keyBlit(dst, src, 2, 2, 2, 1, 1, 0x1FF));
	EXPECT_EQ(dst[0], 0xFF);
	// Pixel sizes outside 1 to 4 are refused; 5 and 0 are the nearest on either side.
	EXPECT_FALSE(Graphics::keyBlit(dst, src, 2, 2, 1, 1, 5, 0));
	EXPECT_FALSE(Graphics::maskBlit(dst, src, src, 2, 2, 2, 1, 1, 0));
}

TEST(CrossBlit, RefusesPaletteSourcesAndOneByteDestinations) {
	byte src[8] = {1, 2, 3, 4, 5, 6, 7, 8}, dst[16];
	memset(dst, 0xEE, sizeof(dst));
	EXPECT_FALSE(Graphics::crossBlit(dst, src, 8, 2, 2, 1, kRGB565, kCLUT8));
	EXPECT_FALSE(Graphics::crossBlit(dst, src, 2, 4, 2, 1, kRGB332, kRGB565));
	// A default-made format is refused as a source as well.
	EXPECT_FALSE(Graphics::crossBlit(dst, src, 2, 4, 2, 1, kRGB565, PixelFormat()));
	EXPECT_FALSE(Graphics::crossKeyBlit(dst, src, 8, 2, 2, 1, kRGB565, kCLUT8, 0));
	EXPECT_FALSE(Graphics::crossMaskBlit(dst, src, src, 8, 2, 2, 2, 1, kRGB332, kRGB565));
	// A refusal must come before the first write, so the fill is still there after all five calls.
	for (byte b : dst)
		EXPECT_EQ(b, 0xEE);
}

TEST(CrossBlit, WidensWithRepeatedBits) {
	// The second pixel holds red 1, green 2 and blue 1. Repeating high bits gives 1 << 3 | 1 >> 2
	// = 8 for red and blue and 2 << 2 | 2 >> 4 = 8 for green. Alpha, missing in the source,
	// becomes 0xFF.
	const uint16 src[] = {0xF800, (1 << 11) | (2 << 5) | 1};
	uint32 dst[2];
	ASSERT_TRUE(Graphics::crossBlit((byte *)dst, (const byte *)src, 8, 4, 2, 1, kARGB8888, kRGB565));
	EXPECT_EQ(dst[0], 0xFFFF0000u);
	EXPECT_EQ(dst[1], 0xFF080808u);
}

TEST(CrossBlit, FindsTheConverterOfEachTableRow) {
	const struct {
		PixelFormat src, dst;
	} rows[] = {
	    {kABGR8888, kRGBA8888}, {kRGBA8888, kABGR8888}, {kARGB8888, kBGRA8888}, {kBGRA8888, kARGB8888},
	    {kRGBA8888, kARGB8888}, {kBGRA8888, kABGR8888}, {kABGR8888, kBGRA8888}, {kARGB8888, kRGBA8888},
	    {kABGR8888, kARGB8888}, {kARGB8888, kABGR8888}, {kRGBA8888, kBGRA8888}, {kBGRA8888, kRGBA8888},
	    {kRGB555, kRGB565},     {kBGR555, kBGR565},     {kARGB1555, kRGB565},   {kABGR1555, kBGR565},
	    {kRGB555, kRGBA5551},   {kBGR555, kBGRA5551},   {kRGB565, kBGR565},     {kBGR565, kRGB565},
	};
	// The rows list the source first, while findFastConversion takes the target first.
	for (const auto &r : rows)
		EXPECT_NE(Graphics::findFastConversion(r.dst, r.src), nullptr)
		    << r.src.toString().c_str() << " -> " << r.dst.toString().c_str();
	// Either direction reverses the four bytes, which undoes itself, so one converter serves both.
	EXPECT_EQ(Graphics::findFastConversion(kABGR8888, kRGBA8888), Graphics::findFastConversion(kRGBA8888, kABGR8888));
	// Null means there is no special converter, which callers must expect. Entries are one-way:
	// ARGB1555 to RGB565 has one, but RGB565 to ARGB1555 does not.
	EXPECT_EQ(Graphics::findFastConversion(kRGB565, kRGB565), nullptr);
	EXPECT_EQ(Graphics::findFastConversion(kARGB8888, kRGB565), nullptr);
	EXPECT_EQ(Graphics::findFastConversion(kARGB1555, kRGB565), nullptr);
	EXPECT_EQ(Graphics::findFastConversion(kXRGB8888, kARGB8888), nullptr);
}

TEST(CrossBlit, FastConvertersGiveTheGenericBits) {
	const std::pair<PixelFormat, PixelFormat> pairs[] = {
	    {kABGR8888, kRGBA8888}, {kRGBA8888, kABGR8888}, {kARGB8888, kBGRA8888}, {kBGRA8888, kARGB8888},
	    {kRGBA8888, kARGB8888}, {kBGRA8888, kABGR8888}, {kABGR8888, kBGRA8888}, {kARGB8888, kRGBA8888},
	    {kABGR8888, kARGB8888}, {kARGB8888, kABGR8888}, {kRGBA8888, kBGRA8888}, {kBGRA8888, kRGBA8888},
	    {kRGB555, kRGB565},     {kBGR555, kBGR565},     {kARGB1555, kRGB565},   {kABGR1555, kBGR565},
	    {kRGB555, kRGBA5551},   {kBGR555, kBGRA5551},   {kRGB565, kBGR565},     {kBGR565, kRGB565},
	};
	withEachForm([&] {
		// Width 256 uses up the inputs evenly, so the 16-bit sources are tested with their full
		// range of values.
		for (const auto &p : pairs)
			expectOracleBits(p.second, p.first, 256, "fast");
	});
}

TEST(CrossBlit, GenericPathFollowsTheFormatsSplitAndPack) {
	const std::pair<PixelFormat, PixelFormat> pairs[] = {
	    {kRGB565, kARGB8888},   {kARGB8888, kRGB565},   {kRGB555, kXRGB8888}, {kARGB1555, kABGR8888},
	    {kARGB4444, kRGBA8888}, {kRGBA8888, kARGB4444}, {kRGB565, kRGB888},   {kRGB888, kRGB565},
	    {kBGR888, kARGB8888},   {kARGB8888, kBGR888},   {kRGBA2222, kRGB565}, {kRGB565, kRGBA2222},
	    {kXRGB8888, kARGB8888}, {kARGB8888, kXRGB8888}, {kRGB565, kARGB1555}, {kRGBA5551, kRGB565},
	};
	withEachForm([&] {
		// Width 97 is 6 * 16 + 1, so a loop working in blocks of 8 or 16 must also finish a
		// leftover pixel.
		for (const auto &p : pairs)
			expectOracleBits(p.second, p.first, 97, "generic");
	});
}

TEST(CrossBlit, WidensInPlaceBecauseGrowingPairsWalkBackwards) {
	const uint w = 5, h = 3;
	for (const PixelFormat &dst : {kRGB888, kARGB8888}) {
		for (const PixelFormat &src : {kRGB565, kRGB888}) {
			// Leaves out RGB888 onto itself, the one combination here that does not grow.
			if (dst.bytesPerPixel <= src.bytesPerPixel)
				continue;
			std::vector<byte> buf(w * h * dst.bytesPerPixel, 0);
			std::vector<uint32> values;
			for (uint i = 0; i < w * h; ++i) {
				values.push_back((0x9E3779B9u * (i + 1)) & (src.bytesPerPixel == 2 ? 0xFFFF : 0xFFFFFF));
				// The source is packed at the front of a buffer sized for the result. Going from
				// two to four bytes, writing pixel 0 first would cover bytes 0 to 3 and destroy
				// source pixel 1 at bytes 2 and 3, hence the backward walk.
				writePixel(&buf[i * src.bytesPerPixel], src.bytesPerPixel, values.back());
			}
			withEachForm([&] {
				// Each round needs a fresh copy because the conversion overwrites its source.
				std::vector<byte> work = buf;
				ASSERT_TRUE(Graphics::crossBlit(work.data(), work.data(), w * dst.bytesPerPixel, w * src.bytesPerPixel,
				                                w, h, dst, src));
				for (uint i = 0; i < w * h; ++i)
					ASSERT_EQ(readPixel(&work[i * dst.bytesPerPixel], dst.bytesPerPixel), oracle(values[i], dst, src))
					    << i;
			});
		}
	}
}

TEST(CrossBlit, NarrowsAndReordersInPlaceWalkingForwards) {
	const uint w = 37, h = 5; // long enough for the vector forms
	const std::pair<PixelFormat, PixelFormat> pairs[] = {
	    {kARGB8888, kRGB565}, {kARGB8888, kBGRA8888}, {kRGB888, kRGB565}, {kRGB565, kBGR565}, {kARGB8888, kRGB888},
	};
	for (const auto &p : pairs) {
		const PixelFormat &src = p.first, &dst = p.second;
		std::vector<uint32> values;
		std::vector<byte> buf(w * h * src.bytesPerPixel);
		for (uint i = 0; i < w * h; ++i) {
			// Keeps the top bits of the product: the shift is 16 for two-byte pixels, 8 for three
			// and 0 for four.
			values.push_back((0x9E3779B9u * (i + 7)) >> (32 - 8 * src.bytesPerPixel));
			writePixel(&buf[i * src.bytesPerPixel], src.bytesPerPixel, values.back());
		}
		withEachForm([&] {
			std::vector<byte> work = buf;
			// Walking forwards works because target pixels are no larger than source pixels: pixel
			// i ends at or before the end of source pixel i, so unread pixels stay whole.
			ASSERT_TRUE(Graphics::crossBlit(work.data(), work.data(), w * dst.bytesPerPixel, w * src.bytesPerPixel, w,
			                                h, dst, src));
			for (uint i = 0; i < w * h; ++i)
				ASSERT_EQ(readPixel(&work[i * dst.bytesPerPixel], dst.bytesPerPixel), oracle(values[i], dst, src))
				    << src.toString().c_str() << " -> " << dst.toString().c_str() << " " << i;
		});
	}
}

TEST(CrossBlit, KeyAndMaskFormsConvertOnlyTheChosenPixels) {
	const uint16 src[] = {0xF800, 0x07E0, 0x001F, 0x07E0};
	const byte mask[] = {0, 1, 1, 0};
	for (const PixelFormat &dst : {kARGB8888, kRGB888}) {
		const uint bpp = dst.bytesPerPixel;
		byte keyed[16], masked[16];
		memset(keyed, 0x11, sizeof(keyed));
		memset(masked, 0x11, sizeof(masked));
		// The key is given in the source format, so it is compared before conversion. Pixels 1 and
		// 3 match and keep their 0x11 bytes.
		ASSERT_TRUE(Graphics::crossKeyBlit(keyed, (const byte *)src, 4 * bpp, 8, 4, 1, dst, kRGB565, 0x07E0));
		ASSERT_TRUE(Graphics::crossMaskBlit(masked, (const byte *)src, mask, 4 * bpp, 8, 4, 4, 1, dst, kRGB565));
		// Reads as many 0x11 bytes as the target has, giving 0x111111 or 0x11111111.
		const uint32 untouched = readPixel((const byte *)"\x11\x11\x11\x11", bpp);
		for (int i = 0; i < 4; ++i) {
			EXPECT_EQ(readPixel(keyed + i * bpp, bpp), src[i] == 0x07E0 ? untouched : oracle(src[i], dst, kRGB565));
			EXPECT_EQ(readPixel(masked + i * bpp, bpp), mask[i] ? oracle(src[i], dst, kRGB565) : untouched);
		}
	}
	// Equal formats fall back to the same-format loops.
	const uint16 same[] = {1, 2, 3};
	uint16 out[3] = {9, 9, 9};
	// Pixel 1 equals the key and so keeps the 9 already in the target.
	ASSERT_TRUE(Graphics::crossKeyBlit((byte *)out, (const byte *)same, 6, 6, 3, 1, kRGB565, kRGB565, 2));
	EXPECT_EQ(out[0], 1);
	EXPECT_EQ(out[1], 9);
	EXPECT_EQ(out[2], 3);
}

TEST(CrossBlitMap, MapsIndicesAndWidensInPlace) {
	uint32 map[256];
	// The three low bytes repeat the index and the top byte is 0xA0 up to the last entry: index 5
	// maps to 0xA0050505.
	for (int i = 0; i < 256; ++i)
		map[i] = 0xA0000000u | (uint32)i * 0x010101u;
	for (uint bpp = 1; bpp <= 4; ++bpp) {
		std::vector<byte> buf(4 * 2 * 4, 0);
		for (int i = 0; i < 8; ++i)
			buf[i] = (byte)(i * 3 + 1);
		// The indices lie in the first 8 bytes of the same buffer, so for larger pixels the walk
		// must run from the end or it would overwrite indices not yet read.
		ASSERT_TRUE(Graphics::crossBlitMap(buf.data(), buf.data(), 4 * bpp, 4, 4, 2, bpp, map));
		for (int i = 0; i < 8; ++i) {
			const uint32 full = map[i * 3 + 1];
			// Map entries are cut to their low bytes, not converted: index 5 becomes 0x0505 at two
			// bytes per pixel.
			const uint32 expected = bpp == 4 ? full : full & ((1u << (8 * bpp)) - 1);
			EXPECT_EQ(readPixel(&buf[i * bpp], bpp), expected) << bpp << " " << i;
		}
	}
	const byte src[] = {5, 6, 7, 6};
	const byte mask[] = {1, 1, 0, 0};
	uint16 keyed[4] = {}, masked[4] = {};
	// The key 6 is compared with the palette index, not with the mapped colour.
	ASSERT_TRUE(Graphics::crossKeyBlitMap((byte *)keyed, src, 8, 4, 4, 1, 2, map, 6));
	ASSERT_TRUE(Graphics::crossMaskBlitMap((byte *)masked, src, mask, 8, 4, 4, 4, 1, 2, map));
	EXPECT_EQ(keyed[0], 0x0505);
	EXPECT_EQ(keyed[1], 0);
	EXPECT_EQ(keyed[2], 0x0707);
	EXPECT_EQ(masked[1], 0x0606);
	EXPECT_EQ(masked[2], 0);
	byte dst[4];
	EXPECT_FALSE(Graphics::crossBlitMap(dst, src, 4, 4, 1, 1, 5, map));
	EXPECT_FALSE(Graphics::crossBlitMap(dst, src, 4, 4, 1, 1, 0, map));
}

// Separate buffers take an eight-at-a-time path: every width around its steps, odd pitches
// and both pixel sizes give the map's value at each pixel and touch nothing between rows.
TEST(CrossBlitMap, SeparateBuffersGiveEachPixelsMapValueAndLeaveTheGapsAlone) {
	std::mt19937 rng(5);
	uint32 map[256];
	for (uint32 &m : map)
		m = rng();
	for (uint bpp : {2u, 4u}) {
		for (uint w = 1; w <= 37; ++w) {
			// Three spare source bytes and five spare target bytes per row make the target pitch
			// odd, so row starts differ in alignment.
			const uint h = 3, srcPitch = w + 3, dstPitch = w * bpp + 5;
			std::vector<byte> src(srcPitch * h);
			for (byte &b : src)
				b = (byte)rng();
			std::vector<byte> dst(dstPitch * h, 0xEE);
			ASSERT_TRUE(Graphics::crossBlitMap(dst.data(), src.data(), dstPitch, srcPitch, w, h, bpp, map));
			for (uint y = 0; y < h; ++y) {
				for (uint x = 0; x < w; ++x) {
					const uint32 full = map[src[y * srcPitch + x]];
					const uint32 expected = bpp == 4 ? full : full & 0xFFFF;
					ASSERT_EQ(readPixel(&dst[y * dstPitch + x * bpp], bpp), expected) << bpp << " " << w << " " << x;
				}
				// Also covers the gap after the last row, since the buffer holds h full pitches.
				for (uint x = w * bpp; x < dstPitch; ++x)
					ASSERT_EQ(dst[y * dstPitch + x], 0xEE) << bpp << " " << w;
			}
		}
	}
}

#ifdef HAVE_SDL2
namespace {

// SDL widens 5- and 6-bit channels by a plain shift where we repeat the high bits, and it
// fills the unused byte of 32-bit pixels from 16-bit sources: those pairs are not compared.
bool sdlWidensOtherwise(const PixelFormat &dst, const PixelFormat &src) {
	const uint srcBits[3] = {src.rBits(), src.gBits(), src.bBits()};
	const uint dstBits[3] = {dst.rBits(), dst.gBits(), dst.bBits()};
	// RGB555 to RGB565 is left out too, because its green channel grows from 5 to 6 bits.
	for (int c = 0; c < 3; ++c)
		if ((srcBits[c] == 5 || srcBits[c] == 6) && dstBits[c] > srcBits[c])
			return true;
	// Catches pairs the loop lets through, such as ARGB4444 to XRGB8888, whose 4-bit channels are
	// not affected by the difference in widening.
	return src.bytesPerPixel == 2 && dst.bytesPerPixel == 4 && dst.aBits() == 0;
}

} // namespace

TEST(CrossBlit, AgreesWithSDLForTheFormatsBothKnow) {
	// SDL names its 24-bit formats by byte order in memory, so RGB888 with blue in the lowest byte
	// is BGR24. Its RGB888, despite the name, takes four bytes and matches XRGB8888.
	const struct {
		PixelFormat ours;
		Uint32 sdl;
	} formats[] = {
	    {kRGB565, SDL_PIXELFORMAT_RGB565},     {kBGR565, SDL_PIXELFORMAT_BGR565},
	    {kRGB555, SDL_PIXELFORMAT_RGB555},     {kBGR555, SDL_PIXELFORMAT_BGR555},
	    {kARGB1555, SDL_PIXELFORMAT_ARGB1555}, {kRGBA5551, SDL_PIXELFORMAT_RGBA5551},
	    {kARGB4444, SDL_PIXELFORMAT_ARGB4444}, {kRGB888, SDL_PIXELFORMAT_BGR24},
	    {kBGR888, SDL_PIXELFORMAT_RGB24},      {kXRGB8888, SDL_PIXELFORMAT_RGB888},
	    {kARGB8888, SDL_PIXELFORMAT_ARGB8888}, {kRGBA8888, SDL_PIXELFORMAT_RGBA8888},
	    {kABGR8888, SDL_PIXELFORMAT_ABGR8888}, {kBGRA8888, SDL_PIXELFORMAT_BGRA8888},
	};
	for (const auto &from : formats) {
		const std::vector<uint32> in = inputsFor(from.ours);
		const uint w = 256, h = in.size() / w;
		const std::vector<byte> srcBytes = pack(in, from.ours.bytesPerPixel);
		for (const auto &to : formats) {
			if (from.ours == to.ours || sdlWidensOtherwise(to.ours, from.ours))
				continue;
			const uint dstPitch = w * to.ours.bytesPerPixel;
			std::vector<byte> ours(dstPitch * h), theirs(dstPitch * h);
			ASSERT_TRUE(Graphics::crossBlit(ours.data(), srcBytes.data(), dstPitch, w * from.ours.bytesPerPixel, w, h,
			                                to.ours, from.ours));
			// SDL_ConvertPixels returns 0 on success, unlike the blits, which return true.
			ASSERT_EQ(SDL_ConvertPixels(w, h, from.sdl, srcBytes.data(), w * from.ours.bytesPerPixel, to.sdl,
			                            theirs.data(), dstPitch),
			          0)
			    << SDL_GetError();
			for (size_t i = 0; i < in.size(); ++i) {
				const uint32 a = readPixel(&ours[i * to.ours.bytesPerPixel], to.ours.bytesPerPixel);
				const uint32 b = readPixel(&theirs[i * to.ours.bytesPerPixel], to.ours.bytesPerPixel);
				ASSERT_EQ(a, b) << SDL_GetPixelFormatName(from.sdl) << " -> " << SDL_GetPixelFormatName(to.sdl)
				                << " input " << std::hex << in[i];
			}
		}
	}
}

#else

TEST(CrossBlit, AgreesWithSDLForTheFormatsBothKnow) {
	TestSupport::checkAvailable(false, "SDL2 (libsdl2-dev)");
	// Keeps the test's name in the results as skipped instead of letting it vanish from builds
	// without SDL2.
	GTEST_SKIP() << "built without SDL2";
}

#endif

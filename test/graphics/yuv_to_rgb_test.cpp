/*
 * Runs the conversions of YUVToRGBManager on whole frames, single pixels and made-up planes, and
 * checks the results against pictures from FFmpeg and libyuv, against the pixel rule worked out
 * from the lookup's own tables, or against literal values. Dest supplies a target with a marked
 * border, Frame splits a fixture into its planes, and tablePixel() computes the pixel a conversion
 * should have written. The manager and the switch for the vector loops are shared state that
 * outlives a single test. The last test checks that wrong arguments end in assertions.
 */
#include "graphics/yuv_to_rgb.h"

#include "graphics/blit/cpu_features.h"
#include "graphics/surface.h"
#include "test/support/fixture_bytes.h"
#include "test/support/outside_tool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#ifdef HAVE_LIBYUV
#include <libyuv.h>
#endif

namespace {

using Graphics::PixelFormat;
using Graphics::Surface;
using Graphics::YUVToRGBLookup;
using Graphics::YUVToRGBManager;

// Full leaves luminance 0 to 255 as it is; limited stretches 16 to 235 over 0 to 255 and clamps
// what lies outside.
const YUVToRGBManager::LuminanceScale kFull = YUVToRGBManager::kLuminanceScaleFull;
const YUVToRGBManager::LuminanceScale kLimited = YUVToRGBManager::kLuminanceScaleLimited;

// A destination with a border of marker pixels on the right and below, to see stray writes.
struct Dest {
	// A 2-byte format holds only the low half, so the marker is cut to 0xA5A5 where it is written
	// and where it is compared.
	static constexpr uint32 kMarker = 0xA5A5A5A5;
	Surface surface;
	int w, h;
	Dest(int width, int height, const PixelFormat &f, int border = 3) : w(width), h(height) {
		// The border also makes the pitch larger than a row of the picture, so a conversion that
		// stepped by the width would put its rows in the wrong place.
		surface.create((int16)(width + border), (int16)(height + border), f);
		for (int y = 0; y < surface.h; ++y)
			for (int x = 0; x < surface.w; ++x)
				surface.setPixel(x, y, f.bytesPerPixel == 2 ? (kMarker & 0xFFFF) : kMarker);
		// The conversion sees only the inner part; the border belongs to the same rows.
		view.init((int16)width, (int16)height, (int16)surface.pitch, surface.pixels, f);
	}
	// view shares the pixels of surface, so only surface is freed.
	~Dest() { surface.free(); }
	Surface view;
	uint32 at(int x, int y) const { return surface.getPixel(x, y); }
	bool borderIntact() const {
		const uint32 marker = surface.format.bytesPerPixel == 2 ? (kMarker & 0xFFFF) : kMarker;
		for (int y = 0; y < surface.h; ++y)
			for (int x = 0; x < surface.w; ++x)
				if ((x >= w || y >= h) && surface.getPixel(x, y) != marker)
					return false;
		return true;
	}
};

// As a number, alpha is the top byte and blue the lowest; the shifts by 24 and the 0xFF000000 in
// the tests rely on it.
const PixelFormat kARGB = PixelFormat::createFormatARGB8888();

// A frame of FFmpeg's testsrc2 (test/fixtures/graphics/yuv/regen.sh) split into its planes.
struct Frame {
	// w x h is the size of the luminance plane, cw x ch that of each chroma plane. The plane
	// pointers lead into bytes, so a Frame has to be used where it was built: a copy would still
	// point into the first one's string.
	int w, h, cw, ch;
	std::string bytes;
	const byte *y, *u, *v, *a;
	Frame(const char *name, int width, int height, int chromaW, int chromaH, bool alpha = false)
	    : w(width), h(height), cw(chromaW), ch(chromaH),
	      bytes(TestSupport::fixtureBytes(std::string("graphics/yuv/") + name)) {
		// The planes follow one another as Y, U, V and then alpha at luminance size. The 64 x 48
		// frame with alpha and 32 x 24 chroma takes 2 x 3072 + 2 x 768 = 7680 bytes.
		const size_t want = (size_t)w * h * (alpha ? 2 : 1) + (size_t)2 * cw * ch;
		EXPECT_EQ(bytes.size(), want) << name;
		// A short fixture has already failed the check above; the zeros only keep the plane
		// pointers inside the string for the rest of the test.
		if (bytes.size() < want)
			bytes.resize(want);
		y = (const byte *)bytes.data();
		u = y + (size_t)w * h;
		v = u + (size_t)cw * ch;
		a = alpha ? v + (size_t)cw * ch : nullptr;
	}
};

// The largest difference among the four bytes, not their sum: 0xFF102030 against 0xFF122031 gives
// 2. Bytes are compared by position, so both words need the same layout.
int channelDiff(uint32 ours, uint32 theirs) {
	int worst = 0;
	for (int shift = 0; shift < 32; shift += 8) {
		const int d = std::abs((int)((ours >> shift) & 0xFF) - (int)((theirs >> shift) & 0xFF));
		worst = d > worst ? d : worst;
	}
	return worst;
}

TEST(YUVToRGB, FullRange444AgreesWithFFmpeg) {
	const Frame f("testsrc2_444.yuv", 64, 48, 64, 48);
	const std::string rgb = TestSupport::fixtureBytes("graphics/yuv/testsrc2_444_full.rgb");
	ASSERT_EQ(rgb.size(), (size_t)64 * 48 * 3);
	Dest d(64, 48, kARGB);
	YUVToRGBMan.convert444(&d.view, kFull, f.y, f.u, f.v, 64, 48, 64, 64);
	int worst = 0;
	for (int y = 0; y < 48; ++y)
		for (int x = 0; x < 64; ++x) {
			const byte *p = (const byte *)rgb.data() + (y * 64 + x) * 3;
			// The fixture has red, green and blue bytes and no alpha. Filling in 255 lets the
			// comparison cover the alpha we write as well.
			const uint32 theirs = 0xFF000000u | (uint32)p[0] << 16 | (uint32)p[1] << 8 | p[2];
			const int diff = channelDiff(d.at(x, y), theirs);
			worst = diff > worst ? diff : worst;
		}
	// Converters round differently, so a channel may be off by 2, but no pixel by more.
	EXPECT_LE(worst, 2);
	EXPECT_TRUE(d.borderIntact());
}

#ifdef HAVE_LIBYUV
// libyuv's "ARGB" is B, G, R, A in memory: our ARGB8888 word on a little-endian machine.
std::vector<uint32> libyuvFrame(const Frame &f, char layout) {
	std::vector<uint32> out((size_t)f.w * f.h);
	uint8_t *dst = (uint8_t *)out.data();
	int rc = -1;
	// The J functions convert full-range video, which matches kFull on our side. The alpha layout
	// gets the same range through the JPEG constants, and its last argument, 0, keeps the colours
	// from being multiplied by alpha.
	if (layout == '2')
		rc = libyuv::J422ToARGB(f.y, f.w, f.u, f.cw, f.v, f.cw, dst, f.w * 4, f.w, f.h);
	else if (layout == 'a')
		rc = libyuv::I420AlphaToARGBMatrix(f.y, f.w, f.u, f.cw, f.v, f.cw, f.a, f.w, dst, f.w * 4,
		                                   &libyuv::kYuvJPEGConstants, f.w, f.h, 0);
	else
		rc = libyuv::J420ToARGB(f.y, f.w, f.u, f.cw, f.v, f.cw, dst, f.w * 4, f.w, f.h);
	EXPECT_EQ(rc, 0);
	return out;
}
#endif

TEST(YUVToRGB, SubsampledFramesAgreeWithLibyuv) {
#ifndef HAVE_LIBYUV
	if (!TestSupport::checkAvailable(false, "libyuv (libyuv-dev)"))
		GTEST_SKIP() << "libyuv not installed";
#else
	// The layout letter picks the converter on both sides. Chroma is halved in width for '2', and
	// in width and height for '0' and 'a'.
	struct Case {
		const char *name;
		char layout;
		int w, h, cw, ch;
	} cases[] = {
	    {"testsrc2_422.yuv", '2', 64, 48, 32, 48},
	    {"testsrc2_420.yuv", '0', 64, 48, 32, 24},
	    {"testsrc2_a420.yuv", 'a', 64, 48, 32, 24},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Frame f(c.name, c.w, c.h, c.cw, c.ch, c.layout == 'a');
		const std::vector<uint32> theirs = libyuvFrame(f, c.layout);
		Dest d(c.w, c.h, kARGB);
		if (c.layout == '2')
			YUVToRGBMan.convert422(&d.view, kFull, f.y, f.u, f.v, c.w, c.h, c.w, c.cw);
		else if (c.layout == 'a')
			YUVToRGBMan.convert420Alpha(&d.view, kFull, f.y, f.u, f.v, f.a, c.w, c.h, c.w, c.cw);
		else
			YUVToRGBMan.convert420(&d.view, kFull, f.y, f.u, f.v, c.w, c.h, c.w, c.cw);
		int worst = 0;
		bool alphaExact = true;
		for (int y = 0; y < c.h; ++y)
			for (int x = 0; x < c.w; ++x) {
				const uint32 ours = d.at(x, y);
				const int diff = channelDiff(ours, theirs[(size_t)y * c.w + x]);
				worst = diff > worst ? diff : worst;
				// Alpha is carried over, not computed, so it has to equal the plane exactly, or
				// 255 where the frame has none; the tolerance of 2 doesn't apply to it.
				const byte wantAlpha = f.a ? f.a[y * c.w + x] : 255;
				alphaExact = alphaExact && (ours >> 24) == wantAlpha;
			}
		EXPECT_LE(worst, 2);
		EXPECT_TRUE(alphaExact);
		EXPECT_TRUE(d.borderIntact());
	}
#endif
}

// Values at the format's own depth, not widened to 8 bits: white in RGB565 is 31, 63, 31.
struct Channels {
	int a, r, g, b;
};

Channels channelsOf(const PixelFormat &f, uint32 pixel) {
	// loss is the number of the 8 bits a format drops. Green in RGB565 loses 2, so its mask is
	// 0xFF >> 2 = 63. A loss of 8 means the format lacks the channel, which then reads as 0.
	const auto field = [](uint32 p, uint shift, uint loss) {
		return loss >= 8 ? 0 : (int)((p >> shift) & (0xFFu >> loss));
	};
	return {field(pixel, f.aShift, f.aLoss), field(pixel, f.rShift, f.rLoss), field(pixel, f.gShift, f.gLoss),
	        field(pixel, f.bShift, f.bLoss)};
}

// One pixel through convert444.
uint32 convertOne(const PixelFormat &f, YUVToRGBManager::LuminanceScale scale, byte y, byte u, byte v) {
	// Each plane is a single byte, so the addresses of the parameters serve as planes with a pitch
	// of 1.
	Dest d(1, 1, f);
	YUVToRGBMan.convert444(&d.view, scale, &y, &u, &v, 1, 1, 1, 1);
	return d.at(0, 0);
}

// The limited rows follow (y - 16) * 255 / 219: 126 gives 110 * 255 / 219 = 128, while 3 and 250
// fall outside and clamp. Chroma of 128 adds nothing, so the grey rows test luminance alone. With
// U at 0, blue falls below 0 and clamps while green rises to 44.
TEST(YUVToRGB, SinglePixels) {
	const PixelFormat rgb565 = PixelFormat::createFormatRGB565();
	const PixelFormat xrgb = PixelFormat::createFormatXRGB8888();
	const PixelFormat rgba = PixelFormat::createFormatRGBA8888();
	struct Case {
		const char *name;
		PixelFormat format;
		YUVToRGBManager::LuminanceScale scale;
		byte y, u, v;
		Channels want;
	} cases[] = {
	    {"grey is the luminance", kARGB, kFull, 77, 128, 128, {255, 77, 77, 77}},
	    {"limited black", kARGB, kLimited, 16, 128, 128, {255, 0, 0, 0}},
	    {"limited white", kARGB, kLimited, 235, 128, 128, {255, 255, 255, 255}},
	    {"limited mid grey", kARGB, kLimited, 126, 128, 128, {255, 128, 128, 128}},
	    {"limited below black", kARGB, kLimited, 3, 128, 128, {255, 0, 0, 0}},
	    {"limited above white", kARGB, kLimited, 250, 128, 128, {255, 255, 255, 255}},
	    // Cr-to-red[255] is 177 + 256: the sum lies past the identity part of the table.
	    {"red clamps", kARGB, kFull, 255, 128, 255, {255, 255, 165, 255}},
	    {"blue clamps low", kARGB, kFull, 0, 0, 128, {255, 0, 44, 0}},
	    {"no alpha bits", xrgb, kFull, 200, 128, 128, {0, 200, 200, 200}},
	    {"alpha in the low byte", rgba, kFull, 10, 128, 128, {255, 10, 10, 10}},
	    // RGB565: red and blue lose 3 bits, green 2.
	    {"rgb565 grey", rgb565, kFull, 200, 128, 128, {0, 200 >> 3, 200 >> 2, 200 >> 3}},
	    {"rgb565 limited white", rgb565, kLimited, 235, 128, 128, {0, 31, 63, 31}},
	};
	for (const Case &c : cases) {
		const Channels got = channelsOf(c.format, convertOne(c.format, c.scale, c.y, c.u, c.v));
		EXPECT_EQ(got.a, c.want.a) << c.name;
		EXPECT_EQ(got.r, c.want.r) << c.name;
		EXPECT_EQ(got.g, c.want.g) << c.name;
		EXPECT_EQ(got.b, c.want.b) << c.name;
	}
}

// The pixel rule written out on a lookup's tables.
uint32 tablePixel(const YUVToRGBLookup &lk, byte y, byte u, byte v, byte a) {
	const PixelFormat &f = lk.getFormat();
	// Each colour is a single read: the chroma entry says where to start in the tables and
	// luminance counts on from there. Neutral red starts at 256, so y = 100 reads t[356]; the
	// highest red index is 255 + 433 = 688, inside the table's 768 entries. The entries are
	// already clamped and cut to the channel's depth, so they only need shifting into place. Green
	// adds two entries, of which only the Cr one contains the start.
	const byte *t = lk.channelTables();
	// The tables serve the colours only. Alpha is cut to its depth here, and a loss of 8 leaves no
	// bits for it.
	const uint32 alpha = f.aLoss >= 8 ? 0 : (uint32)(a >> f.aLoss);
	return alpha << f.aShift | (uint32)t[y + lk.crToRed()[v]] << f.rShift |
	       (uint32)t[y + (int16)(lk.cbToGreen()[u] + lk.crToGreen()[v])] << f.gShift |
	       (uint32)t[y + lk.cbToBlue()[u]] << f.bShift;
}

// Every chroma sample with every luminance: the chroma terms must be the tables' own.
TEST(YUVToRGB, EveryChromaSampleFollowsTheTables) {
	// Each row has one luminance and runs U from 0 to 255 with V at 255 - U. That sets every U and
	// every V against every luminance, though not every U against every V.
	std::vector<byte> y(256 * 256), u(256 * 256), v(256 * 256);
	for (int row = 0; row < 256; ++row)
		for (int x = 0; x < 256; ++x) {
			y[row * 256 + x] = (byte)row;
			u[row * 256 + x] = (byte)x;
			v[row * 256 + x] = (byte)(255 - x);
		}
	for (bool avx2 : {true, false})
		for (YUVToRGBManager::LuminanceScale scale : {kFull, kLimited}) {
			// Set before the conversion, so that the vector loops and the plain ones both face the
			// same input.
			Graphics::Internal::allowVectorBlits(avx2);
			Dest d(256, 256, kARGB);
			YUVToRGBMan.convert444(&d.view, scale, y.data(), u.data(), v.data(), 256, 256, 256, 256);
			const YUVToRGBLookup *lk = YUVToRGBMan.getLookup(kARGB, scale);
			int wrong = 0;
			// wrong++ runs only for a pixel that differs, so the first three are reported and the
			// rest add no more messages.
			for (int row = 0; row < 256; ++row)
				for (int x = 0; x < 256; ++x)
					if (d.at(x, row) != tablePixel(*lk, (byte)row, (byte)x, (byte)(255 - x), 255) && wrong++ < 3)
						ADD_FAILURE() << "y " << row << " u " << x;
		}
	// The switch outlasts this test, so the vector loops are allowed again for what runs later.
	Graphics::Internal::allowVectorBlits(true);
}

// Every layout, format and scale against the pixel rule written out on the lookup's tables; the
// width of 61 leaves work for every block size the loops take at once (32, 16, 8, single pixels).
TEST(YUVToRGB, EveryPathFollowsTheTables) {
	// Not a multiple of the vector loops' widths: their tails are checked too.
	const int w = 62, h = 34;
	// Pixels of four and two bytes, with and without alpha. In the last two the colours have three
	// different depths (5, 6, 4 and 6, 7, 5 bits), so no two channels can share a table.
	const PixelFormat formats[] = {
	    kARGB,
	    PixelFormat::createFormatRGBA8888(),
	    PixelFormat::createFormatXRGB8888(),
	    PixelFormat::createFormatRGB565(),
	    PixelFormat::createFormatRGB555(),
	    PixelFormat::createFormatARGB1555(),
	    PixelFormat::createFormatRGBA5551(),
	    PixelFormat(2, 5, 6, 4, 0, 10, 4, 0, 0),
	    PixelFormat(4, 6, 7, 5, 4, 20, 10, 0, 28),
	};
	const int cw = (w + 1) / 2;
	// u and v have full size for 4:4:4. The subsampled layouts read only the front of them, in
	// rows of 31 samples.
	std::vector<byte> y(w * h), a(w * h), u(w * h), v(w * h);
	// The steps are odd, so each plane runs through all 256 values before it repeats, and they
	// differ, so the planes don't move together.
	for (int i = 0; i < w * h; ++i) {
		y[i] = (byte)(i * 7);
		a[i] = (byte)(i * 3 + 1);
		u[i] = (byte)(i * 5 + 3);
		v[i] = (byte)(i * 11 + 7);
	}
	// With and without the AVX2 loops, where the processor has them.
	for (bool avx2 : {true, false})
		for (const PixelFormat &f : formats)
			for (YUVToRGBManager::LuminanceScale scale : {kFull, kLimited})
				for (const char *layout : {"444", "422", "420", "420a"}) {
					Graphics::Internal::allowVectorBlits(avx2);
					SCOPED_TRACE(std::string(avx2 ? "avx2 " : "") + f.toString().c_str() + std::string(" ") + layout +
					             (scale == kFull ? " full" : " limited"));
					const std::string l(layout);
					const int uvPitch = l == "444" ? w : cw;
					Dest d(w, h, f);
					if (l == "444")
						YUVToRGBMan.convert444(&d.view, scale, y.data(), u.data(), v.data(), w, h, w, uvPitch);
					else if (l == "422")
						YUVToRGBMan.convert422(&d.view, scale, y.data(), u.data(), v.data(), w, h, w, uvPitch);
					else if (l == "420")
						YUVToRGBMan.convert420(&d.view, scale, y.data(), u.data(), v.data(), w, h, w, uvPitch);
					else
						YUVToRGBMan.convert420Alpha(&d.view, scale, y.data(), u.data(), v.data(), a.data(), w, h, w,
						                            uvPitch);
					const YUVToRGBLookup *lk = YUVToRGBMan.getLookup(f, scale);
					int wrong = 0;
					for (int row = 0; row < h; ++row)
						for (int x = 0; x < w; ++x) {
							// Subsampled chroma is repeated, not interpolated. Pixel (5, 3) takes
							// sample (2, 3) in 4:2:2, index 3 * 31 + 2 = 95, and sample (2, 1) in
							// 4:2:0, index 33. Comparing three characters makes 420a count as 420.
							const int cx = l == "444" ? x : x / 2, cy = l.compare(0, 3, "420") == 0 ? row / 2 : row;
							// Only 420a reads the alpha plane. The other layouts must write full
							// alpha, which comes to 0 in a format without alpha bits.
							const uint32 want = tablePixel(*lk, y[row * w + x], u[cy * uvPitch + cx],
							                               v[cy * uvPitch + cx], l == "420a" ? a[row * w + x] : 255);
							if (d.at(x, row) != want && wrong++ < 3)
								ADD_FAILURE() << "pixel " << x << "," << row << ": " << std::hex << d.at(x, row)
								              << " not " << want;
						}
					EXPECT_TRUE(d.borderIntact());
				}
}

// Tables of 768 entries lie one after another, red's first, and a channel with the same loss as an
// earlier one uses that table again. RGB565 loses 3, 2 and 3 bits: green starts a second table at
// 768 and blue goes back to the first. With 6, 5 and 5 bits blue shares green's table, so both
// offsets are 768.
TEST(YUVToRGB, ChannelsOfEqualLossShareATable) {
	struct Case {
		const char *name;
		PixelFormat format;
		uint tables;
		int greenOffset, blueOffset; // of Cr-to-green[128] and Cb-to-blue[128] above 256
	} cases[] = {
	    {"argb8888", kARGB, 1, 0, 0},
	    {"rgb565", PixelFormat::createFormatRGB565(), 2, 768, 0},
	    {"rgb555", PixelFormat::createFormatRGB555(), 1, 0, 0},
	    {"three losses", PixelFormat(2, 5, 6, 4, 0, 10, 4, 0, 0), 3, 768, 1536},
	    {"green and blue alike", PixelFormat(2, 6, 5, 5, 0, 10, 5, 0, 0), 2, 768, 768},
	};
	for (const Case &c : cases) {
		const YUVToRGBLookup *l = YUVToRGBMan.getLookup(c.format, kFull);
		EXPECT_EQ(l->channelTableCount(), c.tables) << c.name;
		// Chroma 128 is neutral, so its entry is the start of the channel's table plus 256. Green
		// keeps that start in its Cr half, hence the 0 expected from cbToGreen.
		EXPECT_EQ(l->crToGreen()[128], 256 + c.greenOffset) << c.name;
		EXPECT_EQ(l->cbToBlue()[128], 256 + c.blueOffset) << c.name;
		EXPECT_EQ(l->crToRed()[128], 256) << c.name;
		EXPECT_EQ(l->cbToGreen()[128], 0) << c.name;
	}
	const YUVToRGBLookup *l = YUVToRGBMan.getLookup(PixelFormat::createFormatRGB565(), kFull);
	EXPECT_EQ(l->channelTables()[256 + 255], 255 >> 3);
	EXPECT_EQ(l->channelTables()[768 + 256 + 255], 255 >> 2);
	EXPECT_EQ(l->crToRed()[255], 177 + 256);
}

TEST(YUVToRGB, TheLookupIsKeptUntilTheFormatOrScaleChanges) {
	YUVToRGBManager &m = YUVToRGBMan;
	const YUVToRGBLookup *first = m.getLookup(kARGB, kFull);
	EXPECT_EQ(m.getLookup(kARGB, kFull), first);
	// first is compared only before this call, since another scale needs other tables.
	const YUVToRGBLookup *limited = m.getLookup(kARGB, kLimited);
	EXPECT_EQ(limited->getScale(), kLimited);
	EXPECT_EQ(limited->channelTables()[256 + 16], 0);
	// Only the scale differs: a conversion must see the new tables.
	EXPECT_EQ(channelsOf(kARGB, convertOne(kARGB, kFull, 16, 128, 128)).r, 16);
	// Luminance 16 tells the scales apart: 16 in full, 0 in limited. Tables left from the
	// conversion before would give 16 here.
	EXPECT_EQ(channelsOf(kARGB, convertOne(kARGB, kLimited, 16, 128, 128)).r, 0);
	const YUVToRGBLookup *other = m.getLookup(PixelFormat::createFormatRGB565(), kLimited);
	EXPECT_EQ(other->getFormat(), PixelFormat::createFormatRGB565());
}

TEST(YUVToRGB, FourOneZeroInterpolatesBetweenChromaSamples) {
	// 8 x 8 luminance of 100; chroma 2 x 2. U stays 128 so that red follows V alone.
	const int w = 8, h = 8;
	// Each chroma sample stands for a block of 4 x 4 pixels: V is 128 and 192 for the upper two
	// blocks, 64 and 128 for the lower two.
	std::vector<byte> y(w * h, 100), u(4, 128), v = {128, 192, 64, 128};
	Dest d(w, h, kARGB);
	YUVToRGBMan.convert410(&d.view, kFull, y.data(), u.data(), v.data(), w, h, w, 2);
	const YUVToRGBLookup *l = YUVToRGBMan.getLookup(kARGB, kFull);
	const auto red = [&](int vIndex) { return l->channelTables()[100 + l->crToRed()[vIndex]]; };
	// Row 0, first block: Pk = 4 x 128, Pk1 = 4 x 192.
	const int pk = 4 * 128, pk1 = 4 * 192;
	// The terms are kept at four times their value, as the vertical weights add up to 4, and are
	// divided once at the end. V comes to 128, 144, 160 and 176, a quarter of the way to 192 with
	// each pixel.
	const int want[4] = {pk / 4, (3 * pk + pk1) / 16, (pk + pk1) / 8, (pk + 3 * pk1) / 16};
	for (int x = 0; x < 4; ++x)
		EXPECT_EQ(channelsOf(kARGB, d.at(x, 0)).r, red(want[x])) << "x " << x;
	// Row 2 of the last block: halfway down to row 1, and past the right edge column 1 repeats.
	const int qk = 2 * 192 + 2 * 128;
	// qk is 640, and 640 / 4 = 160 lies midway between 192 and 128. At x = 7 both neighbours are
	// this column, so (640 + 1920) / 16 gives 160 again.
	EXPECT_EQ(channelsOf(kARGB, d.at(4, 2)).r, red(qk / 4));
	EXPECT_EQ(channelsOf(kARGB, d.at(7, 2)).r, red((qk + 3 * qk) / 16));
	// Rows past the last chroma row repeat it.
	const int bottom[4] = {64, (3 * 4 * 64 + 4 * 128) / 16, (4 * 64 + 4 * 128) / 8, (4 * 64 + 3 * 4 * 128) / 16};
	// V runs 64, 80, 96, 112 here, on its way to 128 in the next block.
	for (int x = 0; x < 4; ++x)
		EXPECT_EQ(channelsOf(kARGB, d.at(x, 4)).r, red(bottom[x])) << "x " << x;
	EXPECT_TRUE(d.borderIntact());
}

TEST(YUVToRGB, FlatChromaStaysFlatInFourOneZero) {
	// 12 x 8: the chroma plane is 3 x 2, and the last block reads past its right and bottom edges.
	const int w = 12, h = 8;
	std::vector<byte> y(w * h), u(6, 90), v(6, 170);
	for (int i = 0; i < w * h; ++i)
		y[i] = (byte)(i * 4);
	// Interpolating between equal samples must give the sample back, so 4:1:0 has to match 4:4:4
	// exactly, with no tolerance. A neighbour taken from beyond the six samples could bring in
	// another value.
	Dest flat(w, h, kARGB), ref(w, h, kARGB);
	YUVToRGBMan.convert410(&flat.view, kFull, y.data(), u.data(), v.data(), w, h, w, 3);
	std::vector<byte> u444(w * h, 90), v444(w * h, 170);
	YUVToRGBMan.convert444(&ref.view, kFull, y.data(), u444.data(), v444.data(), w, h, w, w);
	for (int row = 0; row < h; ++row)
		for (int x = 0; x < w; ++x)
			EXPECT_EQ(flat.at(x, row), ref.at(x, row)) << x << "," << row;
	EXPECT_TRUE(flat.borderIntact());
}

TEST(YUVToRGB, ADestinationSmallerThanTheFrameGetsItsTopLeft) {
	const Frame f("testsrc2_420.yuv", 64, 48, 32, 24);
	// 21 x 9 cuts through chroma blocks: the frame has to consist of whole blocks, the destination
	// doesn't.
	Dest whole(64, 48, kARGB), part(21, 9, kARGB);
	YUVToRGBMan.convert420(&whole.view, kFull, f.y, f.u, f.v, 64, 48, 64, 32);
	YUVToRGBMan.convert420(&part.view, kFull, f.y, f.u, f.v, 64, 48, 64, 32);
	for (int y = 0; y < 9; ++y)
		for (int x = 0; x < 21; ++x)
			ASSERT_EQ(part.at(x, y), whole.at(x, y)) << x << "," << y;
	EXPECT_TRUE(part.borderIntact());

	Dest small444(5, 3, PixelFormat::createFormatRGB565());
	std::vector<byte> plane(64 * 48, 128);
	YUVToRGBMan.convert444(&small444.view, kFull, plane.data(), plane.data(), plane.data(), 64, 48, 64, 64);
	// This overwrites the 4:4:4 result, so the colour check below sees 4:1:0 alone while the
	// border check covers both. The plane of 128 serves as Y, U and V, which makes a mid grey.
	YUVToRGBMan.convert410(&small444.view, kFull, plane.data(), plane.data(), plane.data(), 64, 48, 64, 16);
	EXPECT_TRUE(small444.borderIntact());
	EXPECT_EQ(small444.at(4, 2), PixelFormat::createFormatRGB565().RGBToColor(128, 128, 128));
}

TEST(YUVToRGB, AnEmptyPictureWritesNothing) {
	byte plane[4] = {1, 2, 3, 4};
	Dest d(2, 2, kARGB);
	// A width of 0 here and a height of -1 in the next call: both must return without a write, so
	// the marker stays in every pixel.
	YUVToRGBMan.convert420(&d.view, kFull, plane, plane, plane, 0, 2, 2, 1);
	YUVToRGBMan.convert444(&d.view, kFull, plane, plane, plane, 2, -1, 2, 2);
	for (int y = 0; y < 2; ++y)
		for (int x = 0; x < 2; ++x)
			EXPECT_EQ(d.at(x, y), Dest::kMarker);
}

using YUVToRGBDeathTest = testing::Test;

// EXPECT_DEATH runs its call in a child process and matches what that prints to stderr, so this
// process goes on with its surfaces intact. The patterns quote the asserted conditions as regular
// expressions, with brackets and bars escaped; rewording a condition in the converter means
// changing its pattern here.
TEST(YUVToRGBDeathTest, ProgrammingErrorsAreAssertions) {
	byte plane[4] = {};
	Surface clut;
	clut.create(2, 2, PixelFormat::createFormatCLUT8());
	EXPECT_DEATH(YUVToRGBMan.convert444(&clut, kFull, plane, plane, plane, 2, 2, 2, 2),
	             "dst->format.bytesPerPixel == 2 \\|\\| dst->format.bytesPerPixel == 4");
	EXPECT_DEATH(YUVToRGBMan.convert444(nullptr, kFull, plane, plane, plane, 2, 2, 2, 2),
	             "dst && dst->getPixels\\(\\)");
	Dest d(2, 2, kARGB);
	EXPECT_DEATH(YUVToRGBMan.convert420(&d.view, kFull, plane, nullptr, plane, 2, 2, 2, 1), "ySrc && uSrc && vSrc");
	// Subsampled layouts take whole chroma blocks only.
	byte big[64] = {};
	// 8 x 8 pixels and planes with a pitch of 8 have room for every size below, so only the uneven
	// dimension trips the assertion.
	Dest wide(8, 8, kARGB);
	// One dimension is wrong at a time. 4:2:2 has no height case because it halves chroma in width
	// only; 4:1:0 needs multiples of 4 both ways, so even 6 is refused.
	const struct {
		const char *layout;
		int w, h;
		const char *assertion;
	} sizes[] = {
	    {"422", 3, 2, "\\(yWidth & 1\\) == 0"},   {"420", 3, 2, "\\(yWidth & 1\\) == 0"},
	    {"420", 2, 3, "\\(yHeight & 1\\) == 0"},  {"420a", 3, 2, "\\(yWidth & 1\\) == 0"},
	    {"420a", 2, 3, "\\(yHeight & 1\\) == 0"}, {"410", 6, 4, "\\(yWidth & 3\\) == 0"},
	    {"410", 4, 6, "\\(yHeight & 3\\) == 0"},
	};
	for (const auto &c : sizes) {
		SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
		const std::string l(c.layout);
		if (l == "422")
			EXPECT_DEATH(YUVToRGBMan.convert422(&wide.view, kFull, big, big, big, c.w, c.h, 8, 8), c.assertion);
		else if (l == "420")
			EXPECT_DEATH(YUVToRGBMan.convert420(&wide.view, kFull, big, big, big, c.w, c.h, 8, 8), c.assertion);
		else if (l == "420a")
			EXPECT_DEATH(YUVToRGBMan.convert420Alpha(&wide.view, kFull, big, big, big, big, c.w, c.h, 8, 8),
			             c.assertion);
		else
			EXPECT_DEATH(YUVToRGBMan.convert410(&wide.view, kFull, big, big, big, c.w, c.h, 8, 8), c.assertion);
	}
	// clut isn't held by a Dest, so its pixels are released by hand.
	clut.free();
}

} // namespace

/*
 * Checks the blits that copy, convert, key, mask, scale and alpha-blend between surfaces of
 * different pixel formats, indexed ones included. Most tests fill a small source with known
 * pixels, blit it onto a prepared background and compare a row of the result, so a skipped pixel
 * shows as the background value. The families treat the same input differently: simpleBlitFrom,
 * blitFrom and transBlitFrom differ in rounding, in the dirty rectangle they report and in what
 * they do with an index beyond the palette. The key is state of the surface, held in _transColor
 * and switched on by _hasTransColor. Misuse that ends the program is covered by death tests.
 */
#include "graphics/managed_surface.h"

#include "support/dirty_recorder.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Graphics::ManagedSurface;
using Graphics::Palette;
using Graphics::PixelFormat;

namespace {

const PixelFormat kCLUT8 = PixelFormat::createFormatCLUT8();
const PixelFormat kRGB565 = PixelFormat::createFormatRGB565();
const PixelFormat kARGB8888 = PixelFormat::createFormatARGB8888();
const PixelFormat kRGB888 = PixelFormat::createFormatRGB888();
// Two bytes per pixel with four bits per channel: alpha at bit 12, red at 8, green at 4 and blue
// at 0. 0x8FFF is therefore white at about half alpha.
const PixelFormat kARGB4444(2, 4, 4, 4, 4, 8, 4, 0, 12);

using TestSupport::RectValue;
using RecordingSurface = TestSupport::DirtyRecorder;

// Pixel (x, y) = 1 + x + 10 y: every source pixel can be told from every other.
void fillNumbered(ManagedSurface &s) {
	// Counting from 1 keeps source pixels apart from an untouched 0. The numbers stay distinct
	// only up to 10 columns, since column 10 would repeat the first pixel of the next row.
	for (int y = 0; y < s.h; ++y)
		for (int x = 0; x < s.w; ++x)
			s.setPixel(x, y, 1 + x + 10 * y);
}

// Reads the half-open range from..to, so to may equal the width.
std::vector<uint32> row(const ManagedSurface &s, int y, int from, int to) {
	std::vector<uint32> out;
	for (int x = from; x < to; ++x)
		out.push_back(s.getPixel(x, y));
	return out;
}

// The straight-alpha blend over a translucent destination, in doubles as the blits do it.
void translucentOver(uint8 a, uint8 s, uint8 dA, uint8 d, uint8 &outC, uint8 &outA) {
	// Example: alpha 128 and colour 255 over alpha 128 and colour 0 give sA = 0.502, bA = 0.498 *
	// 0.502 = 0.25 and sum = 0.752. That makes outC 170 and outA 191, both cut down to whole
	// numbers. a and dA must not both be 0, or sum is 0 and the division fails; the caller below
	// skips a == 0.
	const double sA = a / 255.0;
	const double bA = (1.0 - sA) * (dA / 255.0);
	const double sum = sA + bA;
	outC = (uint8)((d * bA + s * sA) / sum);
	outA = (uint8)(sum * 255);
}

} // namespace

TEST(ManagedSurfaceSimpleBlit, ClipsToTheDestinationAndReportsWhatItDrew) {
	ManagedSurface src(10, 10, kRGB565);
	fillNumbered(src);
	RecordingSurface dst(100, 100, kRGB565);
	// Three rows and columns are cut, which leaves 7 x 7. The first pixel drawn is source (3, 3) =
	// 34 and the last is source (9, 9) = 100.
	dst.simpleBlitFrom(src, Common::Point(-3, -3));
	EXPECT_EQ(dst.dirty, (std::vector<RectValue>{{0, 0, 7, 7}}));
	EXPECT_EQ(dst.getPixel(0, 0), 1u + 3 + 30);
	EXPECT_EQ(dst.getPixel(6, 6), 1u + 9 + 90);
	EXPECT_EQ(dst.getPixel(7, 0), 0u);

	// Alpha 0 draws and reports nothing; so does a blit wholly outside.
	dst.dirty.clear();
	dst.simpleBlitFrom(src, Common::Point(50, 50), 0, false, 0);
	dst.simpleBlitFrom(src, Common::Point(100, 0));
	EXPECT_TRUE(dst.dirty.empty());
	EXPECT_EQ(dst.getPixel(50, 50), 0u);
}

TEST(ManagedSurfaceSimpleBlit, SourceRectanglesOutsideTheSourceAreCut) {
	ManagedSurface src(4, 4, kRGB565);
	fillNumbered(src);
	RecordingSurface dst(20, 20, kRGB565);
	// (-2, -2)..(5, 5) of a 4 x 4 source: only its own pixels, two further right and down.
	dst.simpleBlitFrom(src, Common::Rect(-2, -2, 6, 6), Common::Point(10, 10));
	// Source column 0 belongs at 10 + 2 = 12, because the cut of two on the left moves the
	// destination along with it. Without that shift the 1 would land on x 10.
	EXPECT_EQ(row(dst, 12, 10, 18), (std::vector<uint32>{0, 0, 1, 2, 3, 4, 0, 0}));
	EXPECT_EQ(dst.getPixel(12, 11), 0u);
	EXPECT_EQ(dst.dirty, (std::vector<RectValue>{{12, 12, 16, 16}}));
	dst.dirty.clear();
	// The source rectangle starts beyond the source, and the three families must leave the
	// destination as it is.
	dst.simpleBlitFrom(src, Common::Rect(10, 10, 20, 20), Common::Point(0, 0));
	dst.blitFrom(src, Common::Rect(10, 10, 20, 20), Common::Point(0, 0));
	dst.transBlitFrom(src, Common::Rect(10, 10, 20, 20), Common::Point(0, 0), 0xFFFFFFFF);
	EXPECT_EQ(dst.getPixel(0, 0), 0u);
}

TEST(ManagedSurfaceSimpleBlit, ChoosesCopiesConversionsAndAlphaLoops) {
	ManagedSurface src(3, 1, kARGB8888);
	src.setPixel(0, 0, 0xFFFF0000);
	src.setPixel(1, 0, 0x80FF0000);
	src.setPixel(2, 0, 0x00FF0000);
	// The half-transparent red comes out as 0x7E over black when blended by its own alpha, and as
	// 0x7F under a constant alpha of 128. Mirroring blends although srcAlpha is false, whereas the
	// unmirrored equal-format copy keeps the raw pixels.
	const struct {
		const char *what;
		PixelFormat dstFormat;
		byte flip;
		bool srcAlpha;
		byte alpha;
		bool key;
		std::vector<uint32> expected;
	} cases[] = {
	    {"equal formats copy raw, alpha bits included",
	     kARGB8888,
	     0,
	     false,
	     255,
	     false,
	     {0xFFFF0000, 0x80FF0000, 0x00FF0000}},
	    {"the source alpha flag blends", kARGB8888, 0, true, 255, false, {0xFFFF0000, 0xFF7E0000, 0xFF000000}},
	    {"mirrored", kARGB8888, Graphics::kFlipHorizontal, false, 255, false, {0xFF000000, 0xFF7E0000, 0xFFFF0000}},
	    {"constant alpha on the keyed loop ignores source alpha",
	     kARGB8888,
	     0,
	     false,
	     128,
	     true,
	     {0xFF000000, 0xFF7F0000, 0xFF7F0000}},
	    {"converted by the plain loop", kRGB565, 0, false, 255, false, {0xF800, 0xF800, 0xF800}},
	    {"the key is left out", kARGB8888, 0, false, 255, true, {0xFF000000, 0x80FF0000, 0x00FF0000}},
	};
	for (const auto &c : cases) {
		ManagedSurface dst(3, 1, c.dstFormat);
		// An opaque background makes a pixel that was left out, 0xFF000000, differ from a copied
		// transparent one, 0x00FF0000.
		dst.clear(c.dstFormat.RGBToColor(0, 0, 0));
		// The key colour is set in every case, but it counts only where _hasTransColor is true.
		src._transColor = 0xFFFF0000;
		src._hasTransColor = c.key;
		dst.simpleBlitFrom(src, c.flip, c.srcAlpha, c.alpha);
		EXPECT_EQ(row(dst, 0, 0, 3), c.expected) << c.what;
	}
}

TEST(ManagedSurfaceSimpleBlit, IndexedSourcesGoThroughTheirPalette) {
	ManagedSurface src(4, 1, kCLUT8);
	const byte colors[] = {0, 0, 0, 255, 0, 0, 0, 0, 255};
	src.setPalette(colors, 0, 3);
	src._palette->resize(3, true); // a palette of three entries: index 3 lies beyond it
	for (int x = 0; x < 4; ++x)
		src.setPixel(x, 0, x);
	ManagedSurface dst(4, 1, kRGB565);
	dst.clear(0x1234);
	dst.simpleBlitFrom(src);
	// Index 3 is beyond the palette and is drawn as 0, not left as 0x1234. blitFrom and
	// transBlitFrom leave such a pixel alone.
	EXPECT_EQ(row(dst, 0, 0, 4), (std::vector<uint32>{0x0000, 0xF800, 0x001F, 0x0000}));

	src._transColor = 1;
	src._hasTransColor = true;
	dst.clear(0x1234);
	// The key is compared with the index, not with the colour. Mirrored, the indexes arrive as 3,
	// 2, 1, 0, so the keyed 1 leaves the background at x 2.
	dst.simpleBlitFrom(src, Graphics::kFlipHorizontal);
	EXPECT_EQ(row(dst, 0, 0, 4), (std::vector<uint32>{0x0000, 0x001F, 0x1234, 0x0000}));
}

TEST(ManagedSurfaceSimpleBlitDeathTest, AnIndexedSourceNeedsAPaletteAndADirectColourDestination) {
	ManagedSurface src(2, 2, kCLUT8);
	ManagedSurface dst(2, 2, kRGB565);
	// The raw surface brings no palette along, and none is passed, so the check on srcPalette
	// stops the program.
	EXPECT_DEATH(dst.simpleBlitFrom(src.rawSurface()), "srcPalette");
	const Palette pal(4);
	ManagedSurface indexed(2, 2, kCLUT8);
	// This time a palette is passed and the indexed destination is what fails. The expected text
	// is a regular expression, hence the escaped parentheses.
	EXPECT_DEATH(indexed.simpleBlitFrom(src.rawSurface(), Graphics::kFlipHorizontal, false, 255, &pal),
	             "!format.isCLUT8\\(\\)");
}

TEST(ManagedSurfaceMaskBlit, DrawsWhereTheMaskIsSetAndRefusesAMaskOfAnotherSize) {
	ManagedSurface src(3, 1, kRGB565);
	fillNumbered(src);
	ManagedSurface mask(3, 1, kCLUT8);
	mask.setPixel(0, 0, 255);
	// A mask value of 1 draws the pixel as fully as 255 does, since this call does not blend. The
	// middle pixel keeps the 0 of a new mask and is skipped.
	mask.setPixel(2, 0, 1);
	RecordingSurface dst(3, 1, kRGB565);
	dst.maskBlitFrom(src, mask);
	EXPECT_EQ(row(dst, 0, 0, 3), (std::vector<uint32>{1, 0, 3}));
	// The report covers the whole blitted rectangle, including the pixel the mask left out.
	EXPECT_EQ(dst.dirty, (std::vector<RectValue>{{0, 0, 3, 1}}));

	// Partial coverage through the alpha loop: 255 over 0 at mask 128 gives 126.
	ManagedSurface red(1, 1, kARGB8888);
	red.setPixel(0, 0, 0xFFFF0000);
	ManagedSurface half(1, 1, kCLUT8);
	half.setPixel(0, 0, 128);
	ManagedSurface out(1, 1, kARGB8888);
	out.clear(0xFF000000);
	out.maskBlitFrom(red, half, 0, true);
	EXPECT_EQ(out.getPixel(0, 0), 0xFF7E0000u);

	TestSupport::LogCapture log;
	ManagedSurface small(2, 1, kCLUT8);
	small.clear(255);
	dst.dirty.clear();
	dst.clear(0);
	// Emptied again because clear() may report a dirty rectangle of its own, which would hide what
	// the blits do.
	dst.dirty.clear();
	dst.maskBlitFrom(src, small);
	// Alpha 0 would draw nothing in any case, yet the warning still comes, so the mask's size is
	// checked before the alpha.
	dst.maskBlitFrom(src, small, 0, false, 0);
	EXPECT_EQ(row(dst, 0, 0, 3), (std::vector<uint32>{0, 0, 0}));
	EXPECT_TRUE(dst.dirty.empty());
	EXPECT_THAT(log.warnings(), testing::ElementsAre("Surface::maskBlitFrom: mask dimensions do not match src",
	                                                 "Surface::maskBlitFrom: mask dimensions do not match src"));
}

TEST(ManagedSurfaceBlit, ScaledStepsPickSourcePixels) {
	ManagedSurface src(10, 10, kRGB565);
	fillNumbered(src);
	RecordingSurface dst(20, 20, kRGB565);
	// The step is 10 * 256 / 20 = 128, so each source pixel covers two columns and two rows.
	// Destination row 3 reads source row 3 * 128 / 256 = 1, which begins with 11.
	dst.blitFrom(src, Common::Rect(0, 0, 10, 10), Common::Rect(0, 0, 20, 20));
	EXPECT_EQ(row(dst, 0, 0, 6), (std::vector<uint32>{1, 1, 2, 2, 3, 3}));
	EXPECT_EQ(row(dst, 3, 0, 4), (std::vector<uint32>{11, 11, 12, 12}));
	EXPECT_EQ(dst.dirty, (std::vector<RectValue>{{0, 0, 20, 20}}));

	// Three columns onto two: step 384 takes columns 0 and 1.
	ManagedSurface narrow(2, 1, kRGB565);
	// The step is 3 * 256 / 2 = 384. Position 384 / 256 is cut down to column 1, so column 2 is
	// never read.
	narrow.blitFrom(src, Common::Rect(0, 0, 3, 1), Common::Rect(0, 0, 2, 1));
	EXPECT_EQ(row(narrow, 0, 0, 2), (std::vector<uint32>{1, 2}));

	// Reported dirty as passed; the parts outside are clipped away by the report.
	dst.dirty.clear();
	dst.blitFrom(src, Common::Point(15, -5));
	// Five rows are cut at the top, so the pixel comes from source row 5, column 0.
	EXPECT_EQ(dst.getPixel(15, 0), 1u + 50);
	EXPECT_EQ(dst.dirty, (std::vector<RectValue>{{15, -5, 25, 5}}));
}

TEST(ManagedSurfaceBlit, BlendsBySourceAlpha) {
	// Over opaque black the red is 255 * 128 / 255 = 0x80, where simpleBlitFrom gives 0x7E. Over a
	// transparent pixel the colour is divided by the resulting alpha and stays 0xFF. Over
	// half-transparent black the alpha rises to 0xBF and the red becomes 0xAA.
	const struct {
		const char *what;
		uint32 src, dst, expected;
	} cases[] = {
	    {"over opaque black", 0x80FF0000, 0xFF000000, 0xFF800000},
	    {"over transparent", 0x80FF0000, 0x00000000, 0x80FF0000},
	    {"over half-transparent black", 0x80FF0000, 0x80000000, 0xBFAA0000},
	    {"transparent is left out", 0x00FF0000, 0xFF123456, 0xFF123456},
	    {"opaque is copied raw", 0xFF010203, 0x00000000, 0xFF010203},
	};
	for (const auto &c : cases) {
		ManagedSurface src(1, 1, kARGB8888), dst(1, 1, kARGB8888);
		src.setPixel(0, 0, c.src);
		dst.setPixel(0, 0, c.dst);
		dst.blitFrom(src);
		EXPECT_EQ(dst.getPixel(0, 0), c.expected) << c.what << std::hex << " got " << dst.getPixel(0, 0);
	}

	// An indexed source through its palette; an index beyond it is not drawn.
	ManagedSurface indexed(2, 1, kCLUT8);
	const byte colors[] = {0, 255, 0};
	indexed.setPalette(colors, 0, 1);
	indexed._palette->resize(1, true);
	// Pixel 0 keeps index 0, which is green, while 9 lies beyond the palette of one entry.
	indexed.setPixel(1, 0, 9);
	ManagedSurface out(2, 1, kRGB565);
	out.clear(0x1234);
	out.blitFrom(indexed);
	EXPECT_EQ(row(out, 0, 0, 2), (std::vector<uint32>{0x07E0, 0x1234}));
}

TEST(ManagedSurfaceTransBlit, LeavesOutTheTransparentColourAsTheFormsSay) {
	ManagedSurface src(3, 1, kRGB565);
	fillNumbered(src); // 1 2 3
	// The key matches the middle pixel, so it is also the middle one under mirroring.
	src._transColor = 2;
	src._hasTransColor = true;
	const struct {
		const char *what;
		// Wraps the call in a function because the cases use different overloads, and the meaning
		// of a key of 0 depends on which one is called.
		std::function<void(ManagedSurface &)> blit;
		std::vector<uint32> expected;
	} cases[] = {
	    {"-1 stands for the source's own",
	     [&](ManagedSurface &d) { d.transBlitFrom(src, Common::Point(0, 0), 0xFFFFFFFF); },
	     {1, 0x777, 3}},
	    {"0 with a rectangle and a position stands for it too",
	     [&](ManagedSurface &d) { d.transBlitFrom(src, Common::Rect(3, 1), Common::Point(0, 0), 0); },
	     {1, 0x777, 3}},
	    {"0 elsewhere is a real colour",
	     [&](ManagedSurface &d) { d.transBlitFrom(src, Common::Point(0, 0), 0); },
	     {1, 2, 3}},
	    {"an explicit colour", [&](ManagedSurface &d) { d.transBlitFrom(src, Common::Point(0, 0), 3); }, {1, 2, 0x777}},
	    {"blitFrom of a keyed source", [&](ManagedSurface &d) { d.blitFrom(src); }, {1, 0x777, 3}},
	    {"blitFrom of a keyed source, scaled",
	     [&](ManagedSurface &d) { d.blitFrom(src, Common::Rect(3, 1), Common::Rect(3, 1)); },
	     {1, 0x777, 3}},
	    {"mirrored",
	     [&](ManagedSurface &d) { d.transBlitFrom(src, Common::Point(0, 0), 0xFFFFFFFF, true); },
	     {3, 0x777, 1}},
	};
	for (const auto &c : cases) {
		ManagedSurface dst(3, 1, kRGB565);
		// 0x777 is none of the source values 1 to 3, so it marks the pixels that were left out.
		dst.clear(0x777);
		c.blit(dst);
		EXPECT_EQ(row(dst, 0, 0, 3), c.expected) << c.what;
	}

	// A narrower rectangle is mirrored within itself, never reading beyond it.
	ManagedSurface wide(4, 1, kRGB565);
	fillNumbered(wide); // 1 2 3 4
	ManagedSurface dst(2, 1, kRGB565);
	// The rectangle holds 2 and 3, which swap places. The pixels 1 and 4 on either side must not
	// appear, and the key 0 matches none of them.
	dst.transBlitFrom(wide, Common::Rect(1, 0, 3, 1), Common::Rect(0, 0, 2, 1), 0, true);
	EXPECT_EQ(row(dst, 0, 0, 2), (std::vector<uint32>{3, 2}));
}

TEST(ManagedSurfaceTransBlit, MinusOneWithoutAKeyComparesWithAllBitsSet) {
	// 2-byte source with alpha: compared by colour, so translucent white is left out too.
	ManagedSurface two(2, 1, kARGB4444);
	two.setPixel(0, 0, 0xFFFF);
	two.setPixel(1, 0, 0x8FFF);
	ManagedSurface dst16(2, 1, kARGB8888);
	// The source has no key of its own to fall back on. The new destination starts at 0, so 0
	// means that a pixel was left out.
	dst16.transBlitFrom(two, 0xFFFFFFFF);
	EXPECT_EQ(row(dst16, 0, 0, 2), (std::vector<uint32>{0, 0}));

	// 4-byte source: all bits set turns the comparison by colour off, so only the raw value matches.
	ManagedSurface four(2, 1, kARGB8888);
	four.setPixel(0, 0, 0xFFFFFFFF);
	// The same white with alpha 0xFE: a comparison by colour would leave it out, so drawing it
	// proves that the raw value is compared.
	four.setPixel(1, 0, 0xFEFFFFFF);
	ManagedSurface dst32(2, 1, kARGB8888);
	dst32.clear(0xFF000000);
	dst32.transBlitFrom(four, 0xFFFFFFFF);
	EXPECT_EQ(dst32.getPixel(0, 0), 0xFF000000u);
	// Only asks that something was drawn; the exact blended value is not fixed here.
	EXPECT_NE(dst32.getPixel(1, 0), 0xFF000000u);
}

TEST(ManagedSurfaceTransBlit, TheDestinationKeyIsDrawnOverAsNothing) {
	const uint32 kGreen = 0xFF00FF00;
	const struct {
		const char *what;
		uint32 src, alpha;
		// Whether the destination's own key is switched on. The pixel is kGreen either way, so
		// only this flag decides if it counts as empty.
		bool keyed;
	} cases[] = {
	    {"opaque replaces the key", 0xFFFF0000, 255, true},
	    {"half opacity blends over 0 instead of the key", 0xFFFF0000, 128, true},
	    {"half opacity blends over an ordinary pixel", 0xFFFF0000, 128, false},
	    {"nothing to draw leaves the key as it is", 0x01FF0000, 100, true},
	};
	for (const auto &c : cases) {
		ManagedSurface src(1, 1, kARGB8888);
		src.setPixel(0, 0, c.src);
		ManagedSurface dst(1, 1, kARGB8888);
		dst.setPixel(0, 0, kGreen);
		dst._transColor = kGreen;
		dst._hasTransColor = c.keyed;
		// The raw surface brings no key, and the 0 passed as key matches none of the source
		// pixels, so just the destination's key is at work.
		dst.transBlitFrom(src.rawSurface(), 0, false, c.alpha);

		uint8 a, r, g, b;
		kARGB8888.colorToARGB(c.src, a, r, g, b);
		// The pixel's alpha and the constant alpha multiply: 255 * 128 / 255 = 128, while 1 * 100
		// / 255 is cut down to 0 and draws nothing.
		a = (uint8)(a * c.alpha / 255);
		uint32 expected = kGreen;
		if (a == 255) {
			expected = 0xFFFF0000;
		} else if (a != 0) {
			// A keyed pixel enters the blend as transparent black. Half-opaque red over it gives
			// 0x80FF0000, without any of the key's green.
			const uint8 dA = c.keyed ? 0 : 255, dG = c.keyed ? 0 : 255;
			uint8 outR, outG, outB, outA;
			// The three calls write the same outA, because the alpha does not depend on the
			// colour.
			translucentOver(a, r, dA, 0, outR, outA);
			translucentOver(a, g, dA, dG, outG, outA);
			translucentOver(a, b, dA, 0, outB, outA);
			expected = kARGB8888.ARGBToColor(outA, outR, outG, outB);
		}
		EXPECT_EQ(dst.getPixel(0, 0), expected) << c.what << std::hex << " got " << dst.getPixel(0, 0);
	}
}

TEST(ManagedSurfaceTransBlit, MapsIndexesBetweenPalettes) {
	ManagedSurface src(4, 1, kCLUT8);
	const byte srcColors[] = {0, 0, 0, 255, 0, 0, 0, 0, 250, 9, 9, 9};
	src.setPalette(srcColors, 0, 4);
	src._palette->resize(3, true); // index 3 lies beyond the source palette
	for (int x = 0; x < 4; ++x)
		src.setPixel(x, 0, x);
	// No pixel has index 0xFF, so asking for the source's own key leaves nothing out, and index 3
	// is judged by the palette alone.
	src._transColor = 0xFF;
	src._hasTransColor = true;
	ManagedSurface dst(4, 1, kCLUT8);
	// 0 black as in the source; 1 blue; 2 red.
	const byte dstColors[] = {0, 0, 0, 0, 0, 255, 255, 0, 0};
	dst.setPalette(dstColors, 0, 3);
	dst.transBlitFrom(src, 0xFFFFFFFF);
	// Red moves from index 1 to 2. The blue of 250 has no exact partner and takes the 255 blue at
	// index 1. Index 3 has no colour to look up and is copied as it is.
	EXPECT_EQ(row(dst, 0, 0, 4), (std::vector<uint32>{0, 2, 1, 3}));

	// Into a direct-colour destination the source palette gives the colours.
	ManagedSurface rgb(4, 1, kRGB565);
	rgb.clear(0x1234);
	rgb.transBlitFrom(src, 0xFFFFFFFF);
	// The blue of 250 becomes 250 >> 3 = 31, or 0x1F. Index 3 is left out here, while the indexed
	// destination above received it unchanged.
	EXPECT_EQ(row(rgb, 0, 0, 4), (std::vector<uint32>{0x0000, 0xF800, 0x001F, 0x1234}));
}

// Stretched rows draw each source pixel over the run of destination pixels that picks it: keyed
// and empty runs stay as they were, opaque runs are copied, a translucent one is blended, in a
// 32-bit source of the destination's format and in an indexed one through its palette.
TEST(ManagedSurfaceTransBlit, StretchedRowsDrawEachSourcePixelsRun) {
	// kEmpty has alpha 0 but a colour other than 0, so it is the alpha that must keep it from
	// being drawn.
	const uint32 kKey = 0xFFFF00FF, kOpaque = 0xFF010203, kHalfRed = 0x80FF0000, kEmpty = 0x00123456;
	const uint32 kBlack = 0xFF000000, kRedOverBlack = 0xFF800000, kGreen = 0xFF00FF00;
	ManagedSurface direct(4, 1, kARGB8888);
	for (int x = 0; x < 4; ++x)
		direct.setPixel(x, 0, (std::vector<uint32>{kKey, kOpaque, kHalfRed, kEmpty})[x]);
	direct._transColor = kKey;
	direct._hasTransColor = true;
	ManagedSurface indexed(3, 1, kCLUT8);
	const byte colors[] = {255, 0, 255, 0, 255, 0};
	indexed.setPalette(colors, 0, 2);
	indexed._palette->resize(2, true);
	for (int x = 0; x < 3; ++x)
		indexed.setPixel(x, 0, (std::vector<uint32>{0, 1, 5})[x]); // 5 lies beyond the palette
	indexed._transColor = 0;
	indexed._hasTransColor = true;
	// B black as the destination was, O the opaque pixel, R the red over black, G the green.
	const uint32 B = kBlack, O = kOpaque, R = kRedOverBlack, G = kGreen;
	// Mirroring hands out the same runs of 3, 3, 2 and 2 from the other end: empty, red, opaque,
	// key. Starting at -2 cuts two of the three key pixels, so a single B comes before the opaque
	// run. A clipped start must therefore resume in the middle of a run.
	const struct {
		const char *what;
		const ManagedSurface &src;
		// The edges may lie outside the 8 pixels. The step follows from the full width, right -
		// left, so clipping must not change it.
		int left, right; // of the destination rectangle
		bool flipped;
		std::vector<uint32> expected; // destination of 8 pixels
	} cases[] = {
	    // Step 4 * 256 / 10 = 102: columns 0 0 0 1 1 1 2 2 3 3.
	    {"four onto ten, cut at eight", direct, 0, 10, false, {B, B, B, O, O, O, R, R}},
	    {"mirrored", direct, 0, 10, true, {B, B, B, R, R, R, O, O}},
	    {"starting left of the destination, inside a run", direct, -2, 8, false, {B, O, O, O, R, R, B, B}},
	    {"one to one", direct, 2, 6, false, {B, B, B, O, R, B, B, B}},
	    // Step 3 * 256 / 7 = 109: columns 0 0 0 1 1 2 2.
	    {"indexed, three onto seven", indexed, 1, 8, false, {B, B, B, B, G, G, B, B}},
	};
	for (const auto &c : cases) {
		ManagedSurface dst(8, 1, kARGB8888);
		dst.clear(kBlack);
		// The key is passed explicitly: kKey for the direct source and index 0 for the indexed
		// one.
		dst.transBlitFrom(c.src, Common::Rect(c.src.w, 1), Common::Rect(c.left, 0, c.right, 1), c.src._transColor,
		                  c.flipped);
		EXPECT_EQ(row(dst, 0, 0, 8), c.expected) << c.what;
	}
}

// Three-byte pixels are refused as source and as destination. EXPECT_DEATH runs its statement in a
// child process, so the surfaces can be used again for the next check.
TEST(ManagedSurfaceTransBlitDeathTest, ThreeBytePixelsEndTheProgram) {
	ManagedSurface src(2, 2, kRGB888);
	ManagedSurface dst(2, 2, kRGB565);
	EXPECT_DEATH(dst.transBlitFrom(src, 5), "Surface::transBlitFrom: bytesPerPixel must be 1, 2, or 4");
	EXPECT_DEATH(src.transBlitFrom(dst, 5), "Surface::transBlitFrom: bytesPerPixel must be 1, 2, or 4");
	ManagedSurface indexed(2, 2, kCLUT8);
	// Both depths are allowed here, so the missing palette is what ends the program: the raw
	// indexed surface comes without one.
	EXPECT_DEATH(dst.transBlitFrom(indexed.rawSurface(), 5), "srcPalette != nullptr && srcPalette->size\\(\\) > 0");
}

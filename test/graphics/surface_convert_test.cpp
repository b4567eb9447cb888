/*
 * Checks how a Surface changes its pixel format, through convertTo(), which returns a new surface,
 * and convertToInPlace(), which rewrites its own, with dithering where the target has few colours.
 * Most tests fill a tiny surface, convert it and compare the result, flattened row by row, with
 * values worked out by hand. Two wrappers release the pixels at the end of the scope, one for
 * surfaces made by a test and one for those a call returns. The remaining tests cover refused
 * conversions, alpha detection, scaling, rotation and the text dump.
 */
#include "graphics/surface.h"

#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using Graphics::PixelFormat;
using Graphics::Surface;

namespace {

const PixelFormat kCLUT8 = PixelFormat::createFormatCLUT8();
const PixelFormat kRGB565 = PixelFormat::createFormatRGB565();
const PixelFormat kRGB555 = PixelFormat::createFormatRGB555();
const PixelFormat kARGB1555 = PixelFormat::createFormatARGB1555();
const PixelFormat kRGB888 = PixelFormat::createFormatRGB888();
const PixelFormat kARGB8888 = PixelFormat::createFormatARGB8888();
const PixelFormat kRGBA8888 = PixelFormat::createFormatRGBA8888();
const PixelFormat kABGR8888 = PixelFormat::createFormatABGR8888();
// The arguments are bytes per pixel, then the bit counts and then the shifts of red, green, blue
// and alpha. Here red is in bits 5 to 7, green in 2 to 4 and blue in 0 to 1.
const PixelFormat kRGB332(1, 3, 3, 2, 0, 5, 2, 0, 0);
const PixelFormat kRGB121(1, 1, 2, 1, 0, 3, 1, 0, 0);

struct OwnedSurface : Surface {
	OwnedSurface(int16 width, int16 height, const PixelFormat &f) { create(width, height, f); }
	~OwnedSurface() { free(); }
};

// A surface returned by a conversion, freed and deleted at the end of the scope.
struct Converted {
	Surface *s;
	// Takes ownership of a surface that must not be null. A copy of this object would delete the
	// same surface a second time.
	explicit Converted(Surface *surface) : s(surface) {}
	~Converted() {
		s->free();
		delete s;
	}
	Surface *operator->() const { return s; }
};

// Pixel (x, y) ends up at y * w + x. The values are raw, so this serves for RGB surfaces as well
// as for indexes.
std::vector<int> indexes(const Surface &s) {
	std::vector<int> out;
	for (int y = 0; y < s.h; ++y)
		for (int x = 0; x < s.w; ++x)
			out.push_back((int)s.getPixel(x, y));
	return out;
}

// Greys 0..99 at indexes 0..99 and greys 200..255 at 100..155: a pixel of grey 150 is
// drawn as 200 with an error of -50, and every grey below 100 is exact, so the error of
// that one pixel is all that travels and every neighbour shows what it received.
std::vector<byte> gapPalette() {
	std::vector<byte> pal;
	for (int i = 0; i < 100; ++i)
		pal.insert(pal.end(), {(byte)i, (byte)i, (byte)i});
	// Grey i gets index i - 100, so 200 is index 100. Below 100 index and grey are equal, which
	// lets the expected lists be read as greys.
	for (int i = 200; i < 256; ++i)
		pal.insert(pal.end(), {(byte)i, (byte)i, (byte)i});
	return pal;
}

// A 5 x 3 grey-90 picture with one pixel of grey 150, dithered onto the gap palette.
std::vector<int> ditherOnePixel(int px, int py, Graphics::DitherMethod method) {
	OwnedSurface src(5, 3, kRGB888);
	for (int y = 0; y < 3; ++y)
		for (int x = 0; x < 5; ++x)
			src.setPixel(x, y, 0x5A5A5A);
	// 0x96 is 150, which is 51 away from grey 99 but 50 away from 200, so 200 wins and the error
	// is 150 - 200 = -50. The background 0x5A is 90.
	src.setPixel(px, py, 0x969696);
	const std::vector<byte> pal = gapPalette();
	Converted out(src.convertTo(kCLUT8, nullptr, 0, pal.data(), (int)pal.size() / 3, method));
	return indexes(*out.s);
}

} // namespace

// Take Floyd: the right neighbour receives -50 * 7 / 16 = -21.875, cut to -21, and becomes 69;
// rounding down would give 68. In the next row 3, 5 and 1 sixteenths give -9, -15 and -3, hence
// 81, 75 and 87. Those greys are in the palette, so no second error arises.
TEST(Dither, EveryKernelSpreadsTheErrorByItsWeightsTruncatingTowardZero) {
	using namespace Graphics;
	// The grey-150 pixel at (2, 0); -50 x weight / divisor truncated toward zero.
	const struct {
		DitherMethod method;
		std::vector<int> expected;
	} cases[] = {
	    {kDitherNaive, {90, 90, 100, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90}},
	    {kDitherFloyd, {90, 90, 100, 69, 90, 90, 81, 75, 87, 90, 90, 90, 90, 90, 90}},
	    {kDitherAtkinson, {90, 90, 100, 84, 84, 90, 84, 84, 84, 90, 90, 90, 84, 90, 90}},
	    {kDitherBurkes, {90, 90, 100, 78, 84, 87, 84, 78, 84, 87, 90, 90, 90, 90, 90}},
	    {kDitherFalseFloyd, {90, 90, 100, 72, 90, 90, 90, 72, 78, 90, 90, 90, 90, 90, 90}},
	    {kDitherSierra, {90, 90, 100, 83, 86, 87, 84, 83, 84, 87, 90, 87, 86, 87, 90}},
	    {kDitherSierraTwoRow, {90, 90, 100, 78, 81, 87, 84, 81, 84, 87, 90, 90, 90, 90, 90}},
	    {kDitherSierraLite, {90, 90, 100, 65, 90, 90, 78, 78, 90, 90, 90, 90, 90, 90, 90}},
	    {kDitherStucki, {90, 90, 100, 81, 86, 88, 86, 81, 86, 88, 89, 88, 86, 88, 89}},
	    {kDitherJarvis, {90, 90, 100, 83, 85, 87, 85, 83, 85, 87, 89, 87, 85, 87, 89}},
	};
	for (const auto &c : cases)
		EXPECT_EQ(ditherOnePixel(2, 0, c.method), c.expected) << "method " << (int)c.method;
}

TEST(Dither, ErrorsStopAtTheEdgesWithoutWrapping) {
	using namespace Graphics;
	// A weight that falls outside the picture is dropped, not given to another pixel. For Jarvis
	// at (4, 0) the row below gets 3, 5 and 7 parts of 48, that is -3, -5 and -7 for columns 2 to
	// 4, and nothing beyond.
	const struct {
		const char *what;
		int x, y;
		DitherMethod method;
		std::vector<int> expected;
	} cases[] = {
	    // Nothing goes to x - 1, and nothing wraps to the end of the row above.
	    {"left column", 0, 1, kDitherFloyd, {90, 90, 90, 90, 90, 100, 69, 90, 90, 90, 75, 87, 90, 90, 90}},
	    {"right column", 4, 0, kDitherFloyd, {90, 90, 90, 90, 100, 90, 90, 90, 81, 75, 90, 90, 90, 90, 90}},
	    {"right column, two wide", 4, 0, kDitherJarvis, {90, 90, 90, 90, 100, 90, 90, 87, 85, 83, 90, 90, 89, 87, 85}},
	    // The bottom row passes error only to its right.
	    {"bottom row", 2, 2, kDitherJarvis, {90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 100, 83, 85}},
	    {"bottom-left corner", 0, 2, kDitherSierra, {90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 100, 83, 86, 90, 90}},
	};
	for (const auto &c : cases)
		EXPECT_EQ(ditherOnePixel(c.x, c.y, c.method), c.expected) << c.what;
}

TEST(Dither, BlackAndWhiteThresholdsWithoutDiffusionAndMixesWithIt) {
	const byte bw[] = {0, 0, 0, 255, 255, 255};
	OwnedSurface grey(8, 8, kRGB565);
	grey.fillRect(Common::Rect(8, 8), kRGB565.RGBToColor(128, 128, 128));
	Converted naive(grey.convertTo(kCLUT8, nullptr, 0, bw, 2, Graphics::kDitherNaive));
	const std::vector<int> hard = indexes(*naive.s);
	// Grey 128 is close to the middle, so the test does not fix which colour wins, only that all
	// 64 pixels agree.
	EXPECT_EQ(std::count(hard.begin(), hard.end(), hard[0]), 64);

	Converted floyd(grey.convertTo(kCLUT8, nullptr, 0, bw, 2, Graphics::kDitherFloyd));
	const std::vector<int> mixed = indexes(*floyd.s);
	const long whites = std::count(mixed.begin(), mixed.end(), 1);
	// About half of the 64 pixels should be white; the bounds allow 25 to 39, so the exact pattern
	// is left open.
	EXPECT_GT(whites, 24);
	EXPECT_LT(whites, 40);
}

TEST(Dither, SmallFormatsWithoutAPaletteTruncateAndPassOnTheCutBits) {
	OwnedSurface src(2, 1, kRGB888);
	src.setPixel(0, 0, 0xFF807F);
	src.setPixel(1, 0, 0x800080);
	Converted rgb332(src.convertTo(kRGB332, nullptr, 0, nullptr, 0, Graphics::kDitherNaive));
	// Each channel keeps its top bits: 0xFF807F gives red 7, green 4 and blue 1, and 7 << 5 | 4 <<
	// 2 | 1 = 0xF1.
	EXPECT_EQ(indexes(*rgb332.s), (std::vector<int>{0xF1, 0x82}));
	Converted rgb121(src.convertTo(kRGB121, nullptr, 0, nullptr, 0, Graphics::kDitherNaive));
	// With 1, 2 and 1 bits the same pixel gives red 1, green 2 and blue 0: 1 << 3 | 2 << 1 = 0x0C.
	EXPECT_EQ(indexes(*rgb121.s), (std::vector<int>{0x0C, 0x09}));

	// Red 31 loses all 5 cut bits; 31 x 7 / 16 = 13 lifts the next red from 24 to 37, one step up.
	OwnedSurface carry(2, 1, kRGB888);
	carry.setPixel(0, 0, 0x1F0000);
	carry.setPixel(1, 0, 0x180000);
	Converted plain(carry.convertTo(kRGB332, nullptr, 0, nullptr, 0, Graphics::kDitherNaive));
	// Both reds are below 32, the first step of a 3-bit channel, so without diffusion both become
	// 0.
	EXPECT_EQ(indexes(*plain.s), (std::vector<int>{0, 0}));
	Converted spread(carry.convertTo(kRGB332, nullptr, 0, nullptr, 0, Graphics::kDitherFloyd));
	EXPECT_EQ(indexes(*spread.s), (std::vector<int>{0, 0x20}));
}

TEST(Dither, AnUnknownMethodWarnsAndDiffusesNothing) {
	TestSupport::LogCapture log;
	EXPECT_EQ(ditherOnePixel(2, 0, (Graphics::DitherMethod)42), ditherOnePixel(2, 0, Graphics::kDitherNaive));
	EXPECT_THAT(log.warnings(),
	            testing::Contains(testing::HasSubstr("Surface::ditherFloydImage(): Unknown dither method 42")));
}

TEST(SurfaceConvertDeathTest, RefusesWhatCannotBeConverted) {
	OwnedSurface index(2, 2, kCLUT8);
	// An indexed source has no colours of its own, so every target other than its own format needs
	// a source palette, even a 1-byte RGB one.
	EXPECT_DEATH(index.convertTo(kRGB565), "srcPalette");
	EXPECT_DEATH(index.convertTo(kRGB332), "srcPalette");
	OwnedSurface rgb(2, 2, kRGB565);
	EXPECT_DEATH(rgb.convertTo(kCLUT8), "Unsupported dithering target format or missing palette");
	EXPECT_DEATH(rgb.convertToInPlace(kCLUT8),
	             "Surface::convertToInPlace\\(\\): Can only convert to 2Bpp, 3Bpp and 4Bpp but requested 1bpp");
	const PixelFormat five(5, 8, 8, 8, 8, 24, 16, 8, 0);
	EXPECT_DEATH(rgb.convertTo(five),
	             "Surface::convertTo\\(\\): Can only convert to 1Bpp, 2Bpp, 3Bpp and 4Bpp but requested 5bpp");
	byte buffer[40] = {};
	Surface odd;
	// The pitch is 2 pixels of 5 bytes. The pixels belong to the local buffer, so this surface
	// must not be freed, which is why it is a plain Surface.
	odd.init(2, 2, 10, buffer, five);
	EXPECT_DEATH(odd.convertTo(kRGB565),
	             "Surface::convertTo\\(\\): Can only convert from 1Bpp, 2Bpp, 3Bpp, and 4Bpp but have 5bpp");
	Surface empty;
	EXPECT_DEATH(empty.convertTo(kRGB565), "pixels");
}

TEST(SurfaceConvert, EqualIndexedFormatsCopyUnlessThePalettesDiffer) {
	OwnedSurface src(3, 1, kCLUT8);
	src.setPixel(0, 0, 0);
	src.setPixel(1, 0, 1);
	src.setPixel(2, 0, 2);
	const byte pal[] = {0, 0, 0, 255, 0, 0, 0, 0, 255};
	Converted same(src.convertTo(kCLUT8, pal, 3, pal, 3));
	EXPECT_EQ(indexes(*same.s), (std::vector<int>{0, 1, 2}));
	// Without a source palette there is nothing to compare, so the indexes are copied although a
	// target palette is given.
	Converted noPalette(src.convertTo(kCLUT8, nullptr, 0, pal, 3));
	EXPECT_EQ(indexes(*noPalette.s), (std::vector<int>{0, 1, 2}));
	// Blue, black, red: every colour finds its own new index.
	const byte other[] = {0, 0, 255, 0, 0, 0, 255, 0, 0};
	// Index 0 is black, which the new palette holds at 1; red moves from 1 to 2 and blue from 2 to
	// 0.
	Converted remapped(src.convertTo(kCLUT8, pal, 3, other, 3, Graphics::kDitherNaive));
	EXPECT_EQ(indexes(*remapped.s), (std::vector<int>{1, 2, 0}));
}

TEST(SurfaceConvert, InPlaceConversionEqualsTheCopyingOne) {
	const struct {
		PixelFormat from, to;
	} cases[] = {
	    {kRGB565, kARGB8888},   {kRGB565, kRGB888},   {kRGB888, kRGBA8888}, {kARGB1555, kABGR8888}, // growing
	    {kARGB8888, kRGB565},   {kRGBA8888, kRGB888}, {kRGB888, kRGB555},                           // shrinking
	    {kARGB8888, kABGR8888}, {kRGB565, kARGB1555},                                               // same size
	    {kCLUT8, kARGB8888},    {kCLUT8, kRGB565},    {kCLUT8, kRGB888}, // through the palette
	};
	std::mt19937 rng(3);
	std::vector<byte> pal(16 * 3);
	for (byte &b : pal)
		b = rng() & 0xFF;
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.from.toString().c_str()) + " -> " + c.to.toString().c_str());
		OwnedSurface s(7, 5, c.from);
		for (int y = 0; y < s.h; ++y)
			for (int x = 0; x < s.w; ++x)
				s.setPixel(x, y, rng());
		// The copy has to come first, because the in-place call overwrites the pixels both start
		// from.
		Converted copy(s.convertTo(c.to, pal.data(), 16));
		s.convertToInPlace(c.to, pal.data(), 16);
		EXPECT_EQ(s.format, c.to);
		EXPECT_EQ(s.pitch, 7 * c.to.bytesPerPixel);
		// A failure has to stop here: memcmp() reads both buffers with the pitch of s and could
		// run past the end of the copy.
		ASSERT_EQ(copy->pitch, s.pitch);
		EXPECT_EQ(memcmp(copy->pixels, s.pixels, (size_t)s.pitch * s.h), 0);
	}
}

TEST(SurfaceConvert, IndexesBeyondASmallPaletteBecomeZero) {
	// Only the first colour is written out; the other 15 are black. Index 0 therefore becomes 0A
	// 14 1E with alpha FF, while index 200, past the 16 entries, yields 0 in every channel, alpha
	// included.
	const byte pal[16 * 3] = {10, 20, 30};
	OwnedSurface s(2, 1, kCLUT8);
	s.setPixel(0, 0, 0);
	s.setPixel(1, 0, 200);
	s.convertToInPlace(kARGB8888, pal, 16);
	EXPECT_EQ(s.getPixel(0, 0), 0xFF0A141Eu);
	EXPECT_EQ(s.getPixel(1, 0), 0u); // black with alpha 0
}

TEST(SurfaceConvert, DetectAlphaGivesItsThreeAnswers) {
	using namespace Graphics;
	// A single partial value such as 0x80 makes the answer ALPHA_FULL, even among pixels of alpha
	// 0 and 255. With one alpha bit, 0x7FFF has it clear and so counts as off. Formats without
	// alpha are opaque whatever their pixels hold, and so is a surface of width 0.
	const struct {
		const char *what;
		PixelFormat format;
		std::vector<uint32> pixels;
		AlphaType expected;
	} cases[] = {
	    {"all opaque", kARGB8888, {0xFF000000, 0xFFFFFFFF}, ALPHA_OPAQUE},
	    {"on and off", kARGB8888, {0xFF000000, 0x00FFFFFF, 0xFF123456}, ALPHA_ON_OFF},
	    {"one partial", kARGB8888, {0x00000000, 0x80FFFFFF, 0xFF000000}, ALPHA_FULL},
	    {"1-bit alpha off", kARGB1555, {0x8000, 0x7FFF}, ALPHA_ON_OFF},
	    {"no alpha channel", kRGB565, {0x0000, 0x1234}, ALPHA_OPAQUE},
	    {"indexes", kCLUT8, {0, 0x80}, ALPHA_OPAQUE},
	    {"empty", kARGB8888, {}, ALPHA_OPAQUE},
	};
	for (const auto &c : cases) {
		OwnedSurface s((int16)c.pixels.size(), 1, c.format);
		for (size_t i = 0; i < c.pixels.size(); ++i)
			s.setPixel((int)i, 0, c.pixels[i]);
		EXPECT_EQ(s.detectAlpha(), c.expected) << c.what;
	}
}

TEST(SurfaceConvert, ScaleAndRotoscaleReturnOwnedCopies) {
	OwnedSurface src(2, 2, kRGB565);
	src.setPixel(0, 0, 1);
	src.setPixel(1, 0, 2);
	src.setPixel(0, 1, 3);
	src.setPixel(1, 1, 4);
	Converted big(src.scale(4, 4));
	// Doubling repeats each pixel twice across and each row twice down, so 1, 2 becomes 1, 1, 2, 2
	// on two rows.
	EXPECT_EQ(indexes(*big.s), (std::vector<int>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
	Converted mirrored(src.scale(2, 2, false, Graphics::kFlipHorizontal));
	EXPECT_EQ(indexes(*mirrored.s), (std::vector<int>{2, 1, 4, 3}));
	Converted turned(src.rotoscale(Graphics::TransformStruct(100, 100, 90, 0, 0)));
	// Only lower bounds are checked for the turned surface, so its exact size and pixel positions
	// stay open.
	EXPECT_GE(turned->w, 2);
	EXPECT_GE(turned->h, 2);
	EXPECT_EQ(turned->format, kRGB565);
	EXPECT_NE(turned->pixels, src.pixels);
}

TEST(SurfaceConvert, DebugPrintDrawsTheSurfaceAsText) {
	TestSupport::LogCapture log;
	g_debugLevel = 0;
	OwnedSurface s(100, 2, kCLUT8);
	s.fillRect(Common::Rect(50, 0, 100, 2), 255);
	s.debugPrint(0, 0, 0, 0, 0, -1, 0);
	const std::vector<std::string> lines = log.debugLines();
	// The lines are indexed below, so a wrong count has to end the test. At scale 2 the 100 x 2
	// surface shrinks to 50 characters on one row, which with two headings and two borders makes 5
	// lines.
	ASSERT_EQ(lines.size(), 5u);
	EXPECT_THAT(lines[0], testing::StartsWith("Surface: 100 x 2, bpp: 1, format: CLUT8, address: "));
	EXPECT_EQ(lines[1], "displaying: 100 x 2 @ 0,0, scale: 2\n");
	const std::string border = "+" + std::string(50, '-') + "+\n";
	EXPECT_EQ(lines[2], border);
	// Grey 255 is 85 after the division by 3, ramp entry 5.
	EXPECT_EQ(lines[3], "|" + std::string(25, ' ') + std::string(25, '+') + "|\n");
	EXPECT_EQ(lines[4], border);
}

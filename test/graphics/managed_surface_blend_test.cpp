/*
 * Checks alpha blending between RGBA32 surfaces: clipping, scaling, mirroring, filling and the
 * refusal of other formats. Sources are filled with pixels that carry their own coordinates, so a
 * pixel read back from the destination tells which source pixel was picked. The two directions
 * report differently: blendBlitFrom and blendFillRect add to the dirty list that DirtyRecorder
 * keeps, while blendBlitTo leaves that list alone and returns a rectangle. The last test runs
 * random rectangles, scales and flips through both directions.
 */
#include "graphics/managed_surface.h"

#include "support/dirty_recorder.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using Graphics::ManagedSurface;
using Graphics::PixelFormat;
using testing::ElementsAre;
using TestSupport::RectValue;

namespace {

const PixelFormat kRGBA32 = PixelFormat::createFormatRGBA8888();

// Red sits in the top byte and alpha in the lowest, as in kRGBA32. Nothing is masked, so a value
// above 255 would spill into its neighbour.
uint32 rgba(uint32 r, uint32 g, uint32 b, uint32 a) {
	return r << 24 | g << 16 | b << 8 | a;
}

// Opaque pixels that name their place: red is the column, green the row.
void fillNumbered(ManagedSurface &s) {
	for (int y = 0; y < s.h; ++y)
		for (int x = 0; x < s.w; ++x)
			s.setPixel(x, y, rgba(x, y, 0, 255));
}

// Reads the red byte, which is the source column in a numbered picture. An untouched pixel also
// gives 0, so a 0 in an expected list can mean either column 0 or nothing drawn. count must not
// exceed the width of s.
std::vector<uint32> columns(const ManagedSurface &s, int y, int count) {
	std::vector<uint32> out;
	for (int x = 0; x < count; ++x)
		out.push_back(s.getPixel(x, y) >> 24);
	return out;
}

RectValue value(const Common::Rect &r) {
	return {r.left, r.top, r.right, r.bottom};
}

} // namespace

// Five calls have the wrong format on one side or the other, and each gives one warning, in the
// order of the calls. The answer to a refused blendBlitTo is an empty rectangle.
TEST(ManagedSurfaceBlend, OnlyRGBA32IsAcceptedAndAColourOfAlphaZeroDrawsNothing) {
	TestSupport::LogCapture log;
	ManagedSurface rgba32(4, 4, kRGBA32), argb(4, 4, PixelFormat::createFormatARGB8888());
	fillNumbered(rgba32);
	TestSupport::DirtyRecorder dst(4, 4, kRGBA32);
	dst.blendBlitFrom(argb);
	argb.blendBlitFrom(rgba32);
	EXPECT_EQ(argb.blendBlitTo(dst, 0, 0), Common::Rect());
	EXPECT_EQ(rgba32.blendBlitTo(argb, 0, 0), Common::Rect());
	argb.blendFillRect(Common::Rect(2, 2), 0x80808080, Graphics::BLEND_ADD);
	EXPECT_THAT(log.warnings(), ElementsAre("ManagedSurface::blendBlitFrom only accepts RGBA32!",
	                                        "ManagedSurface::blendBlitFrom only accepts RGBA32!",
	                                        "ManagedSurface::blendBlitTo only accepts RGBA32!",
	                                        "ManagedSurface::blendBlitTo only accepts RGBA32!",
	                                        "ManagedSurface::blendFillRect only accepts RGBA32!"));

	// The lowest byte of the colour is its alpha, so 0xFFFFFF00 is white at alpha 0. The formats
	// are right here, so this also shows that drawing nothing gives no dirty rectangle.
	dst.blendBlitFrom(rgba32, Graphics::kFlipNone, 0xFFFFFF00);
	dst.blendFillRect(Common::Rect(4, 4), 0x12345600, Graphics::BLEND_NORMAL);
	EXPECT_EQ(rgba32.blendBlitTo(dst, 0, 0, Graphics::kFlipNone, nullptr, 0x80808000), Common::Rect());
	EXPECT_TRUE(dst.dirty.empty());
	EXPECT_EQ(dst.getPixel(1, 1), 0u);
	EXPECT_TRUE(argb.getPixel(0, 0) == 0);
}

TEST(ManagedSurfaceBlend, ClipsTheDestinationAndCarriesTheSourceFraction) {
	ManagedSurface src(100, 100, kRGBA32);
	fillNumbered(src);

	// Unscaled, cut on the left and right: source columns 10 to 59 land on 0 to 49.
	TestSupport::DirtyRecorder narrow(50, 100, kRGBA32);
	narrow.blendBlitFrom(src, Common::Rect(100, 100), Common::Rect(-10, 0, 90, 100));
	EXPECT_EQ(narrow.dirty, (std::vector<RectValue>{{0, 0, 50, 100}}));
	EXPECT_EQ(narrow.getPixel(0, 0), rgba(10, 0, 0, 255));
	EXPECT_EQ(narrow.getPixel(49, 99), rgba(59, 99, 0, 255));

	// Stretched to 200 wide from -3: step 128 and half a source pixel carried in.
	TestSupport::DirtyRecorder wide(50, 100, kRGBA32);
	// The step is 100 * 256 / 200 = 128. Three cut columns give a start of 3 * 128 = 384, which is
	// source column 1 and a half; the next positions 512, 640, 768, 896 and 1024 give 2, 2, 3, 3,
	// 4. Dropping the fraction would give 1, 1, 2, 2, 3, 3.
	wide.blendBlitFrom(src, Common::Rect(100, 100), Common::Rect(-3, 0, 197, 100));
	EXPECT_EQ(columns(wide, 0, 6), (std::vector<uint32>{1, 2, 2, 3, 3, 4}));

	// Mirrored: the picture runs backwards, also when cut on the left.
	ManagedSurface ten(10, 2, kRGBA32);
	fillNumbered(ten);
	TestSupport::DirtyRecorder mirror(20, 2, kRGBA32);
	mirror.blendBlitFrom(ten, Common::Point(0, 0), Graphics::kFlipHorizontal);
	// Source column 0 lands on x 9; the last 0 in the list is x 10, which was not drawn.
	EXPECT_EQ(columns(mirror, 0, 11), (std::vector<uint32>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0}));
	TestSupport::DirtyRecorder cut(20, 2, kRGBA32);
	// The mirrored row begins 9, 8, 7, and those three are cut, so 6 comes first and 7 columns
	// remain. The vertical flip puts source row 1 at the top, which the green value below shows.
	cut.blendBlitFrom(ten, Common::Point(-3, 0), Graphics::kFlipHorizontal | Graphics::kFlipVertical);
	EXPECT_EQ(columns(cut, 0, 8), (std::vector<uint32>{6, 5, 4, 3, 2, 1, 0, 0}));
	EXPECT_EQ(cut.getPixel(0, 0), rgba(6, 1, 0, 255));
	EXPECT_EQ(cut.dirty, (std::vector<RectValue>{{0, 0, 7, 2}}));

	// Halved with a step of 512: every second column.
	TestSupport::DirtyRecorder half(20, 2, kRGBA32);
	half.blendBlitFrom(ten, Common::Rect(10, 2), Common::Rect(0, 0, 5, 1));
	EXPECT_EQ(columns(half, 0, 6), (std::vector<uint32>{0, 2, 4, 6, 8, 0}));
}

TEST(ManagedSurfaceBlend, BlitToAnswersWhatItDrew) {
	ManagedSurface src(10, 8, kRGBA32);
	fillNumbered(src);
	TestSupport::DirtyRecorder target(6, 5, kRGBA32);
	EXPECT_EQ(value(src.blendBlitTo(target, 0, 0)), (RectValue{0, 0, 6, 5}));
	EXPECT_EQ(target.getPixel(5, 4), rgba(5, 4, 0, 255));
	// blendBlitTo marks nothing dirty in the target; the returned rectangle is all that a caller
	// gets.
	EXPECT_TRUE(target.dirty.empty());

	TestSupport::DirtyRecorder offset(6, 5, kRGBA32);
	// The answer starts at 0, 0 and not at the position 2, 1. Only its size depends on the cut: 6
	// - 2 = 4 wide and 5 - 1 = 4 high.
	EXPECT_EQ(value(src.blendBlitTo(offset, 2, 1)), (RectValue{0, 0, 4, 4}));
	EXPECT_EQ(offset.getPixel(2, 1), rgba(0, 0, 0, 255));
	EXPECT_EQ(offset.getPixel(1, 1), 0u);

	// A part of the source, scaled up twice.
	const Common::Rect part(4, 2, 6, 4);
	TestSupport::DirtyRecorder scaled(6, 5, kRGBA32);
	// The 2 x 2 part is drawn 4 x 4, so columns 4 and 5 each appear twice and the fifth pixel
	// stays empty.
	EXPECT_EQ(value(src.blendBlitTo(scaled, 0, 0, Graphics::kFlipNone, &part, 0xFFFFFFFF, 4, 4)),
	          (RectValue{0, 0, 4, 4}));
	EXPECT_EQ(columns(scaled, 0, 5), (std::vector<uint32>{4, 4, 5, 5, 0}));

	// Into a plain surface, off the target entirely, and with sizes that hold no picture.
	Graphics::Surface &plain = target.rawSurface();
	EXPECT_EQ(value(src.blendBlitTo(plain, 1, 1, Graphics::kFlipNone, nullptr, 0xFFFFFF80)), (RectValue{0, 0, 5, 4}));
	// 6 is the first column past the target, and at -10 the 10 wide picture ends just before
	// column 0.
	EXPECT_EQ(src.blendBlitTo(target, 6, 0), Common::Rect());
	EXPECT_EQ(src.blendBlitTo(target, -10, 0), Common::Rect());
	EXPECT_EQ(src.blendBlitTo(target, 0, 0, Graphics::kFlipNone, nullptr, 0xFFFFFFFF, 0, 3), Common::Rect());
	EXPECT_EQ(src.blendBlitTo(target, 0, 0, Graphics::kFlipNone, nullptr, 0xFFFFFFFF, -5, 3), Common::Rect());

	// An empty source rectangle draws nothing, and the answer is still the destination cut to
	// the target (a caller's dirty rectangle must not reach past it).
	const struct {
		int x, y;
		Common::Rect source;
		int width, height, flip;
		// The answer is the asked size cut to the 6 x 5 target. At 2, 1 an 8 x 8 picture leaves 4
		// x 4; at -3, 0 a 5 x 9 one leaves 5 - 3 = 2 by 5; at x 7 nothing is left.
		RectValue answer;
	} empties[] = {
	    {2, 1, Common::Rect(3, 3, 3, 5), 8, 8, Graphics::kFlipNone, {0, 0, 4, 4}},
	    {-3, 0, Common::Rect(0, 0, 4, 0), 5, 9, Graphics::kFlipHorizontal, {0, 0, 2, 5}},
	    {0, 0, Common::Rect(20, 0, 30, 4), 10, 4, Graphics::kFlipNone, {0, 0, 6, 4}}, // outside the source
	    {7, 0, Common::Rect(3, 3, 3, 5), 8, 8, Graphics::kFlipNone, {0, 0, 0, 0}},    // outside the target
	};
	for (const auto &e : empties) {
		TestSupport::DirtyRecorder t(6, 5, kRGBA32);
		EXPECT_EQ(value(src.blendBlitTo(t, e.x, e.y, e.flip, &e.source, 0xFFFFFFFF, e.width, e.height)), e.answer)
		    << e.x << " " << e.source.left;
		EXPECT_EQ(t.getPixel(5, 4), 0u);
	}
}

TEST(ManagedSurfaceBlend, FillRect) {
	TestSupport::DirtyRecorder s(4, 3, kRGBA32);
	// OR-ing in 0xFF makes the alpha 255, so the colour is 0x112233FF and replaces what it covers.
	s.blendFillRect(Common::Rect(1, 1, 9, 9), 0x11223344 | 0xFF, Graphics::BLEND_NORMAL);
	EXPECT_EQ(s.getPixel(3, 2), 0x112233FFu);
	EXPECT_EQ(s.getPixel(0, 0), 0u);
	EXPECT_EQ(s.dirty, (std::vector<RectValue>{{1, 1, 9, 9}})); // clipped further up the chain

	s.dirty.clear();
	// Left and top are cut to 0 before the report, unlike right and bottom in the fill above.
	s.blendFillRect(Common::Rect(-2, -2, 2, 2), 0xFFFFFF80, Graphics::BLEND_NORMAL);
	EXPECT_EQ(s.dirty, (std::vector<RectValue>{{0, 0, 2, 2}}));
	// The values fit (255 * 128 + d * 127) >> 8 for a destination value d: 0 gives 127, and 0x11,
	// 0x22 and 0x33 give 135, 144 and 152. Alpha comes out as 255 over the empty pixel as well as
	// over the opaque one.
	EXPECT_EQ(s.getPixel(0, 0), rgba(127, 127, 127, 255));
	EXPECT_EQ(s.getPixel(1, 1), rgba(135, 144, 152, 255));
	EXPECT_EQ(s.getPixel(2, 2), 0x112233FFu);

	// Outside the surface: nothing.
	s.dirty.clear();
	s.blendFillRect(Common::Rect(10, 10, 20, 20), 0xFFFFFF80, Graphics::BLEND_ADD);
	EXPECT_TRUE(s.dirty.empty());
}

TEST(ManagedSurfaceBlend, SourceRectanglesOutsideTheSourceAreCut) {
	ManagedSurface src(10, 10, kRGBA32);
	fillNumbered(src);
	TestSupport::DirtyRecorder dst(30, 30, kRGBA32);
	// The source rectangle reaches to 30 but the source ends at 10, so 5 x 5 pixels remain and the
	// rest of the destination is not touched.
	dst.blendBlitFrom(src, Common::Rect(5, 5, 30, 30), Common::Point(0, 0));
	EXPECT_EQ(dst.dirty, (std::vector<RectValue>{{0, 0, 5, 5}}));
	EXPECT_EQ(dst.getPixel(0, 0), rgba(5, 5, 0, 255));
	EXPECT_EQ(dst.getPixel(4, 4), rgba(9, 9, 0, 255));
	EXPECT_EQ(dst.getPixel(5, 5), 0u);

	dst.dirty.clear();
	dst.blendBlitFrom(src, Common::Rect(-10, 0, -2, 10), Common::Point(0, 0));
	// Here the source is valid and the destination is the empty one, with left and right both 3.
	dst.blendBlitFrom(src, Common::Rect(0, 0, 10, 10), Common::Rect(3, 3, 3, 9));
	EXPECT_TRUE(dst.dirty.empty());

	// Any mix of odd rectangles, scales and flips reads and writes only inside the buffers
	// (the sanitizer watches) and reports only what lies in the destination.
	std::mt19937 rng(7);
	// The generator starts from a fixed seed, so a failing round comes back when the same build
	// runs again.
	for (int round = 0; round < 3000; ++round) {
		const int sw = 1 + (int)(rng() % 40), sh = 1 + (int)(rng() % 20);
		ManagedSurface s(sw, sh, kRGBA32);
		TestSupport::DirtyRecorder d(1 + (int)(rng() % 40), 1 + (int)(rng() % 20), kRGBA32);
		// Gives values from -span to 2 * span, so edges fall before, inside and after a surface of
		// that size.
		auto coord = [&](int span) { return (int16)((int)(rng() % (3 * span + 1)) - span); };
		int16 l = coord(sw), t = coord(sh), r = coord(sw), b = coord(sh);
		// Sorting the corners keeps left <= right and top <= bottom. Equal values give an empty
		// rectangle, which is one of the cases wanted here.
		const Common::Rect srcRect(MIN(l, r), MIN(t, b), MAX(l, r), MAX(t, b));
		l = coord(d.w), t = coord(d.h), r = coord(d.w), b = coord(d.h);
		const Common::Rect dstRect(MIN(l, r), MIN(t, b), MAX(l, r), MAX(t, b));
		const int flip = (int)(rng() % 4);
		d.blendBlitFrom(s, srcRect, dstRect, flip, rng() % 2 ? 0xFFFFFFFF : 0x808080C0,
		                (Graphics::TSpriteBlendMode)(rng() % 4), (Graphics::AlphaType)(rng() % 3));
		// A reported rectangle must lie inside d and must not be empty; a blit that draws nothing
		// has to report nothing at all.
		for (const RectValue &v : d.dirty)
			ASSERT_TRUE(v.left >= 0 && v.top >= 0 && v.right <= d.w && v.bottom <= d.h && v.left < v.right &&
			            v.top < v.bottom);
		// The answer is ignored, as this call is only there to exercise the memory accesses. Width
		// runs from -1 to 48 and height from -1 to 28, so sizes without a picture occur too.
		s.blendBlitTo(d, coord(d.w), coord(d.h), flip, &srcRect, 0xFFFFFFFF, (int)(rng() % 50) - 1,
		              (int)(rng() % 30) - 1);
	}
}

// Whole-surface work: fills, clearing, shading, overlay copies, blits and text.
#include "graphics/blit/cpu_features.h"
#include "renderer_harness.h"
#include "support/dirty_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Graphics::ManagedSurface;
using Graphics::PixelFormat;
using Graphics::VectorRenderer;
using TestSupport::FakeOverlaySystem;
using TestSupport::RectValue;
using VectorTest::Open;
using VectorTest::Scene;

namespace {

// Alpha is the top byte, then red, green and blue, so the literals below read as 0xAARRGGBB.
const PixelFormat kARGB = PixelFormat::createFormatARGB8888();

// Every character a solid cell 6 wide and 12 high; records where cells were drawn.
class CellFont : public Graphics::Font {
public:
	// Mutable because drawChar is const. Entries pile up over drawings, so a test that reads
	// cells[0] again has to clear the list first.
	mutable std::vector<std::pair<int, int>> cells;
	int getFontHeight() const override { return 12; }
	int getMaxCharWidth() const override { return 6; }
	int getCharWidth(uint32) const override { return 6; }
	void drawChar(Graphics::Surface *dst, uint32, int x, int y, uint32 color) const override {
		// Recorded before the loops cut the cell to dst, so a glyph partly off the surface still
		// reports where it was placed, in dst's own coordinates.
		cells.push_back({x, y});
		for (int yy = MAX(y, 0); yy < MIN(y + 12, (int)dst->h); ++yy) {
			for (int xx = MAX(x, 0); xx < MIN(x + 6, (int)dst->w); ++xx)
				dst->setPixel(xx, yy, color);
		}
	}
	using Graphics::Font::drawChar;
};

} // namespace

TEST(VectorSurfaceOps, GradientFillSpansTheWholeSurfaceInsideTheClip) {
	Scene s(kARGB, false, 100, 100, 0x12345678);
	s.r().setGradientColors(0, 0, 0, 255, 255, 255);
	s.r().setFillMode(VectorRenderer::kFillModeGradient);
	s.r().setClippingRect(Common::Rect(10, 10, 20, 20));
	s.r().fillSurface();
	Open<Graphics::VectorRendererSpec<uint32>> probe(kARGB);
	probe.setGradientColors(0, 0, 0, 255, 255, 255);
	// Built for the surface's 100 rows and not the clip's 10: a ramp fitted to the clip would give
	// rows 10 to 19 other colours.
	probe.buildGradientTable(100);
	for (int y = 0; y < 100; ++y) {
		std::vector<uint32> row(10);
		probe.fillGradientRow(row.data(), 10, 0, y);
		for (int x = 0; x < 100; ++x) {
			const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
			// row[0] belongs to column 10, the clip's left edge. Right and bottom are exclusive,
			// so column 20 and row 20 keep the background.
			ASSERT_EQ(s.at(x, y), inside ? row[x - 10] : 0x12345678u) << x << "," << y;
		}
	}
	// A clip off the surface writes nothing; fills in the colours by mode.
	Scene o(kARGB, false, 20, 20, 0x12345678);
	o.r().setFillMode(VectorRenderer::kFillModeForeground);
	// The clip starts at 30 on a surface of 20 x 20, so the two have no pixel in common.
	o.r().setClippingRect(Common::Rect(30, 30, 40, 40));
	o.r().fillSurface();
	EXPECT_EQ(o.at(19, 19), 0x12345678u);
	// Far larger than the surface, so the fill has to be cut to 20 x 20; the guard check at the
	// end would show a write beyond it.
	o.r().setClippingRect(Common::Rect(0, 0, 32767, 32767));
	o.r().setBackgroundColor(1, 2, 3);
	o.r().setFillMode(VectorRenderer::kFillModeBackground);
	o.r().fillSurface();
	EXPECT_EQ(o.at(19, 19), 0xFF010203u);
	EXPECT_EQ(o.surface.guardDamage(), "");
}

TEST(VectorSurfaceOps, ClearAndShadeWalkTheRowsOfAView) {
	for (const TestSupport::KitFormat &k : TestSupport::guiFormats()) {
		Scene s(k.format, false, 9, 5, 0xFFFFFFFF);
		s.r().clearSurface();
		EXPECT_EQ(s.at(8, 4), 0u) << k.name;
		// Back to white, since the clear left zeros and the shadings need something to darken.
		s.surface.fill(0xFFFFFFFF);
		s.r().applyScreenShading(VectorRenderer::kShadingDim);
		s.r().applyScreenShading(VectorRenderer::kShadingLuminance);
		// The surface was uniform, so the last pixel must match the first whatever the format
		// makes of the colour. This checks that the walk reaches the end of the last row;
		// DimAndLuminance checks the values.
		EXPECT_EQ(s.at(8, 4), s.at(0, 0)) << k.name;
		EXPECT_EQ(s.surface.guardDamage(), "") << k.name;
	}
}

TEST(VectorSurfaceOps, DimAndLuminance) {
	struct Case {
		PixelFormat format;
		uint32 before;
		VectorRenderer::ShadingStyle style;
		int times;
		uint32 after;
	};
	// Dimming halves a channel and drops the remainder: 255, 127, 63 over two passes, and in 565
	// 31 becomes 15 and 63 becomes 31, giving 0x7BEF. Luminance adds a quarter of red, half of
	// green and an eighth of blue, so white gives 221 = 0xDD, stored in 565 as 27, 55, 27. Both
	// shadings leave full alpha where the format has it, even from alpha 0; XRGB keeps its spare
	// byte at 0.
	const std::vector<Case> cases = {
	    {kARGB, 0xFFFFFFFF, VectorRenderer::kShadingDim, 2, 0xFF3F3F3F},
	    {kARGB, 0x00FFFFFF, VectorRenderer::kShadingDim, 1, 0xFF7F7F7F},
	    {PixelFormat::createFormatXRGB8888(), 0x00FFFFFF, VectorRenderer::kShadingDim, 1, 0x007F7F7F},
	    {PixelFormat::createFormatRGB565(), 0xFFFF, VectorRenderer::kShadingDim, 1, 0x7BEF},
	    {kARGB, 0xFFFFFFFF, VectorRenderer::kShadingLuminance, 1, 0xFFDDDDDD}, // 63 + 127 + 31
	    {kARGB, 0x00000000, VectorRenderer::kShadingLuminance, 1, 0xFF000000},
	    {kARGB, 0xFF00FF00, VectorRenderer::kShadingLuminance, 1, 0xFF7F7F7F},
	    {PixelFormat::createFormatRGB565(), 0xFFFF, VectorRenderer::kShadingLuminance, 1, 0xDEFB},
	    {TestSupport::formatRGBA4444(), 0xF000, VectorRenderer::kShadingLuminance, 1, 0x333F},
	    {kARGB, 0x12345678, VectorRenderer::kShadingNone, 1, 0x12345678},
	};
	for (const Case &c : cases) {
		Scene s(c.format, false, 3, 2, c.before);
		for (int i = 0; i < c.times; ++i)
			s.r().applyScreenShading(c.style);
		// The last pixel of the 3 x 2 surface stands for the rest, which started with the same
		// value.
		EXPECT_EQ(s.at(2, 1), c.after) << c.format.toString().c_str() << " " << std::hex << c.before;
	}
}

TEST(VectorSurfaceOps, FramesGoToTheOverlayUnchanged) {
	FakeOverlaySystem sys(kARGB, 640, 480);
	ManagedSurface screen(640, 480, kARGB);
	screen.clear(0xFF102030);
	// A distinct last pixel shows up a copy that stops a row or a column short.
	screen.setPixel(639, 479, 0xFFABCDEF);
	std::unique_ptr<VectorRenderer> r(Graphics::createRenderer(1));
	r->setSurface(&screen);
	r->copyWholeFrame(&sys);
	// An ASSERT, because the lines below index the list and must not run on an empty one.
	ASSERT_EQ(sys.copies().size(), 1u);
	EXPECT_EQ(sys.copies()[0].w, 640);
	EXPECT_EQ(sys.copies()[0].h, 480);
	EXPECT_EQ(sys.copies()[0].pitch, 640 * 4);
	EXPECT_EQ(sys.overlay().getPixel(639, 479), 0xFFABCDEFu);
	// The log keeps earlier copies, so this one is entry 1. Its size is 30 - 10 by 25 - 20.
	r->copyFrame(&sys, Common::Rect(10, 20, 30, 25));
	EXPECT_EQ(sys.copies()[1].x, 10);
	EXPECT_EQ(sys.copies()[1].y, 20);
	EXPECT_EQ(sys.copies()[1].w, 20);
	EXPECT_EQ(sys.copies()[1].h, 5);
	// What lies off the surface is not read.
	r->copyFrame(&sys, Common::Rect(600, 470, 700, 500));
	// Columns 600 to 639 and rows 470 to 479 are what remains inside 640 x 480.
	EXPECT_EQ(sys.copies()[2].w, 40);
	EXPECT_EQ(sys.copies()[2].h, 10);
}

TEST(VectorSurfaceOps, BackBufferRestoresARectangle) {
	Scene s(kARGB, false, 10, 10, 0xFF000000);
	ManagedSurface back(10, 10, kARGB);
	back.clear(0xFFFFFFFF);
	// Columns 2 to 4 of row 3 alone; the checks at (5, 3) and (2, 4) sit just past the exclusive
	// right and bottom edges.
	s.r().blitSurface(&back, Common::Rect(2, 3, 5, 4));
	EXPECT_EQ(s.at(2, 3), 0xFFFFFFFFu);
	EXPECT_EQ(s.at(4, 3), 0xFFFFFFFFu);
	EXPECT_EQ(s.at(5, 3), 0xFF000000u);
	EXPECT_EQ(s.at(2, 4), 0xFF000000u);
	s.r().blitSurface(&back, Common::Rect(8, 8, 20, 20)); // cut to the surface
	EXPECT_EQ(s.at(9, 9), 0xFFFFFFFFu);
	EXPECT_EQ(s.surface.guardDamage(), "");
}

TEST(VectorSurfaceOps, BitmapsAreClippedAndBlendedByTheirAlpha) {
	ManagedSurface bitmap(16, 16, kARGB);
	// Each pixel holds its own position, x in green and y in blue, so a wrong source offset shows
	// in the value: (4, 4) is 0xFF000404.
	for (int y = 0; y < 16; ++y) {
		for (int x = 0; x < 16; ++x)
			bitmap.setPixel(x, y, 0xFF000000u | (uint32)(x << 8 | y));
	}
	Scene s(kARGB, false, 20, 20, 0xFFFFFFFF);
	s.r().blitManagedSurface(&bitmap, Common::Point(-4, -4), Graphics::ALPHA_OPAQUE);
	EXPECT_EQ(s.at(0, 0), 0xFF000404u); // the bitmap's lower-right 12 x 12 at (0, 0)
	EXPECT_EQ(s.at(11, 11), 0xFF000F0Fu);
	EXPECT_EQ(s.at(12, 12), 0xFFFFFFFFu);

	// Half-transparent pixels: blended with alpha, copied without.
	ManagedSurface half(2, 1, kARGB);
	half.setPixel(0, 0, 0x80000000);
	half.setPixel(1, 0, 0x80000000);
	Scene a(kARGB, false, 4, 1, 0xFFFFFFFF);
	a.r().blitManagedSurface(&half, Common::Point(0, 0), Graphics::ALPHA_FULL);
	a.r().blitManagedSurface(&half, Common::Point(2, 0), Graphics::ALPHA_OPAQUE);
	// A blend must differ from both the white background and the raw source; its exact rounding is
	// left open here.
	EXPECT_NE(a.at(0, 0), 0xFFFFFFFFu);
	EXPECT_NE(a.at(0, 0), 0x80000000u);
	EXPECT_EQ(a.at(2, 0), 0x80000000u);

	// A palette surface keys out the bitmap's transparent colour when it has alpha.
	ManagedSurface keyed(2, 1, PixelFormat::createFormatCLUT8());
	keyed.setPixel(0, 0, 5);
	keyed.setPixel(1, 0, 9);
	keyed._transColor = 5;
	keyed._hasTransColor = true;
	// Background 1 differs from both bitmap colours, so a kept pixel can't be mistaken for a
	// copied 5.
	Scene p(PixelFormat::createFormatCLUT8(), false, 2, 1, 1);
	p.r().blitManagedSurface(&keyed, Common::Point(0, 0), Graphics::ALPHA_ON_OFF);
	EXPECT_EQ(p.at(0, 0), 1u);
	EXPECT_EQ(p.at(1, 0), 9u);
}

TEST(VectorSurfaceOps, TextIsPlacedInsideItsDrawingRectangle) {
	CellFont font;
	TestSupport::DirtyRecorder screen(60, 40, kARGB);
	std::unique_ptr<VectorRenderer> r(VectorTest::makeRenderer(kARGB, false));
	r->setSurface(&screen);
	r->setForegroundColor(255, 255, 255);
	const Common::U32String text("A");

	// A 12-pixel font centred in an area 20 high starts 4 pixels down.
	r->drawString(&font, text, Common::Rect(5, 2, 45, 22), Graphics::kTextAlignLeft, Graphics::kTextAlignVCenter, 0,
	              false, Common::Rect());
	ASSERT_EQ(font.cells.size(), 1u);
	// (20 - 12) / 2 = 4, counted from the area's corner (5, 2), so the glyph's first screen row is
	// 6 and row 5 stays empty.
	EXPECT_EQ(font.cells[0], std::make_pair(0, 4));
	// The whole area is marked dirty, not just the 6 x 12 glyph.
	EXPECT_EQ(screen.dirty, std::vector<RectValue>({{5, 2, 45, 22}}));
	EXPECT_EQ(screen.getPixel(5, 6), 0xFFFFFFFFu);
	EXPECT_EQ(screen.getPixel(5, 5), 0u);

	// An area lower than the font starts at its top whatever the alignment; the sub-surface
	// cuts the glyph.
	font.cells.clear();
	r->drawString(&font, text, Common::Rect(20, 30, 40, 40), Graphics::kTextAlignLeft, Graphics::kTextAlignVBottom, 0,
	              false, Common::Rect());
	// Bottom alignment by plain arithmetic would give 10 - 12 = -2 and lose the glyph's top rows.
	EXPECT_EQ(font.cells[0], std::make_pair(0, 0));
	EXPECT_EQ(screen.getPixel(20, 39), 0xFFFFFFFFu);

	// A drawable area disjoint from the area draws nothing and marks nothing.
	font.cells.clear();
	// The earlier drawings marked their areas, so the list must be emptied before it can prove
	// that nothing was marked.
	screen.dirty.clear();
	// The last argument is the drawable area. The empty rectangle passed in the other calls sets
	// no limit, as they do draw.
	r->drawString(&font, text, Common::Rect(0, 0, 10, 10), Graphics::kTextAlignLeft, Graphics::kTextAlignVTop, 0, false,
	              Common::Rect(20, 20, 30, 30));
	EXPECT_TRUE(font.cells.empty());
	EXPECT_TRUE(screen.dirty.empty());

	// deltax 5: from area.left + 5 in a width of area.width() - 10 (right-aligned text ends there).
	font.cells.clear();
	r->drawString(&font, text, Common::Rect(0, 0, 40, 12), Graphics::kTextAlignRight, Graphics::kTextAlignVTop, 5,
	              false, Common::Rect());
	// 29, so the 6-pixel cell covers columns 29 to 34 and leaves 5 free at the right.
	EXPECT_EQ(font.cells[0].first, 5 + (40 - 10) - 6);
}

// The AVX2 forms of the whole-surface loops (the shadings, the bevel's darkening) give the
// plain forms' pixels; rows are long enough for whole vector groups and a tail. On a processor
// without AVX2 both runs are plain.
TEST(VectorSurfaceOps, VectorFormsGiveThePlainFormsPixels) {
	for (const TestSupport::KitFormat &k : TestSupport::guiFormats()) {
		// Entry 0 holds the run with vector forms allowed, entry 1 the plain run.
		std::vector<uint32> pixels[2];
		for (int plain = 0; plain < 2; ++plain) {
			// The switch belongs to no object and outlasts the loop, so it is set before any
			// drawing and turned on again afterwards for later tests.
			Graphics::Internal::allowVectorBlits(!plain);
			FakeOverlaySystem sys(k.format);
			Scene s(k.format, false, 67, 13);
			// The multiplication wraps at 32 bits and scatters the values; the shift of 24, 16 or
			// 0 keeps as many top bytes as a pixel has. Both runs start from the same pattern.
			for (int y = 0; y < 13; ++y)
				for (int x = 0; x < 67; ++x)
					s.surface.set(x, y, (0x9E3779B9u * (uint32)(y * 67 + x + 1)) >> (32 - 8 * k.format.bytesPerPixel));
			// The steps build on one another's pixels. In groups of 32 bytes, a row of 67 pixels
			// leaves a tail of 3 at 1, 2 and 4 bytes per pixel.
			s.r().applyScreenShading(VectorRenderer::kShadingDim);
			s.r().applyScreenShading(VectorRenderer::kShadingLuminance);
			s.r().setBackgroundColor(0, 0, 0);
			s.r().setBevelSize(0);
			// Starts at column 2 and is 63 wide, so the darkening begins inside a row and its
			// length is no multiple of a vector group.
			s.r().drawBeveledSquare(2, 1, 63, 11);
			for (int y = 0; y < 13; ++y)
				for (int x = 0; x < 67; ++x)
					pixels[plain].push_back(s.at(x, y));
		}
		Graphics::Internal::allowVectorBlits(true);
		EXPECT_EQ(pixels[0], pixels[1]) << k.name;
	}
}

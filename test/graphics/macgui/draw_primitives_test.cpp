/*
 * Checks the pixel work of the toolkit: points, lines and polygon spans drawn straight through the
 * primitives, then the manager's colour slots, inversions and desktop. The drawing tests put a
 * surface, a pattern, origins and a pen into a MacPlotData, call one primitive and read pixels
 * back, mostly once for each depth in kDepths. The colour tests go through a manager, where
 * passPalette decides which index each named colour gets, so it has to run before the slots or the
 * desktop are read.
 */
#include "graphics/macgui/draw_primitives.h"
#include "test/graphics/macgui/macgui_fixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

using namespace Graphics::MacGUIConstants;

namespace {

using MacGuiTest::kDepths;

class MacColorsTest : public MacGuiTest::MacGuiFixture {};

// Records the runs the polygon fill asks for.
struct SpanRecorder : Graphics::MacDrawPrimitives<byte> {
	std::vector<std::vector<int>> spans;
	// Keeps x1, x2 and y and ignores colour and plot data, which is why the polygon test can pass
	// a null data pointer.
	void drawHLine(int x1, int x2, int y, uint32, void *) override { spans.push_back({x1, x2, y}); }
};

TEST(MacDrawPrimitives, FillTypesOriginsAndPens) {
	const Graphics::MacPatterns &patterns = Graphics::builtinMacPatterns();
	ASSERT_EQ(patterns.size(), 6u);
	const struct {
		const char *name;
		// Counts from 1, with 0 for no pattern: 6 is the last of the six built-in ones, so 7 draws
		// nothing.
		uint32 fillType;
		int originX;
		// Pen size in one number, the width in the low 16 bits and the height in the high 16.
		// 0x20003 is 3 wide and 2 high, so at -1, 0 it covers x -1 to 1 and y 0 to 1; column -1 is
		// cut off, and (2, 0) and (0, 2) stay at 7.
		int thickness;
		int x, y;
		// Pixels (x, y, value) after plotting colour 9 on background 2 into a surface of 7.
		std::vector<std::vector<int>> expect;
	} rows[] = {
	    {"no pattern", 0, 0, 0x10001, 0, 0, {{0, 0, 7}}},
	    {"past the set", 7, 0, 0x10001, 0, 0, {{0, 0, 7}}},
	    {"solid", kPatternSolid, 0, 0x10001, 1, 0, {{1, 0, 9}}},
	    {"checkers at 0", kPatternCheckers, 0, 0x10001, 0, 0, {{0, 0, 9}}},
	    {"checkers at 1", kPatternCheckers, 0, 0x10001, 1, 0, {{1, 0, 2}}},
	    {"checkers moved, at 0", kPatternCheckers, 1, 0x10001, 0, 0, {{0, 0, 2}}},
	    {"checkers moved, at 1", kPatternCheckers, 1, 0x10001, 1, 0, {{1, 0, 9}}},
	    {"3 by 2 pen at -1, 0",
	     kPatternSolid,
	     0,
	     0x20003,
	     -1,
	     0,
	     {{0, 0, 9}, {1, 0, 9}, {0, 1, 9}, {1, 1, 9}, {2, 0, 7}, {0, 2, 7}}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		for (const auto &depth : kDepths) {
			SCOPED_TRACE(depth.name);
			Graphics::ManagedSurface s(4, 4, depth.format);
			s.clear(7);
			Graphics::MacPlotData pd(&s, nullptr, &patterns, row.fillType, row.originX, 0, row.thickness, 2);
			if (depth.format.bytesPerPixel == 1) {
				Graphics::MacDrawPrimitives<byte> p;
				p.drawPoint(row.x, row.y, 9, &pd);
			} else {
				Graphics::MacDrawPrimitives<uint32> p;
				p.drawPoint(row.x, row.y, 9, &pd);
			}
			for (const auto &px : row.expect)
				EXPECT_EQ(s.getPixel(px[0], px[1]), (uint32)px[2]) << px[0] << "," << px[1];
		}
	}
}

TEST(MacDrawPrimitives, InvertingTwiceRestoresAndTheEightBitInverterSwapsBlackAndWhite) {
	const Graphics::MacPatterns &patterns = Graphics::builtinMacPatterns();
	Graphics::ManagedSurface s(3, 1, Graphics::PixelFormat::createFormatCLUT8());
	s.setPixel(0, 0, 0);
	s.setPixel(1, 0, 4);
	s.setPixel(2, 0, 9);
	Graphics::MacPlotData pd(&s, nullptr, &patterns, kPatternSolid, 0, 0, 0x10001, 0, true);
	Graphics::MacDrawPrimitives<byte> complement;
	for (int i = 0; i < 2; i++)
		for (int x = 0; x < 3; x++)
			complement.drawPoint(x, 0, 0, &pd);
	EXPECT_EQ(s.getPixel(2, 0), 9u) << "twice is nothing";

	// The surface is back at 0, 4, 9 here. Black 0 and white 4 change places, and 9, being
	// neither, becomes 0.
	Graphics::MacDrawInvertPrimitives swap;
	for (int x = 0; x < 3; x++)
		swap.drawPoint(x, 0, 0, &pd);
	EXPECT_EQ(s.getPixel(0, 0), 4u);
	EXPECT_EQ(s.getPixel(1, 0), 0u);
	EXPECT_EQ(s.getPixel(2, 0), 0u);
}

// A patterned line shows, at each pixel of the span inside the surface, bit (x + origin) mod 8
// of the pattern's row for y, at any start and length (whole and broken 8-pixel periods, ends
// given either way round, spans cut at both edges), and touches nothing else.
TEST(MacDrawPrimitives, PatternedLinesFollowThePatternAlongTheirWholeLength) {
	const Graphics::MacPatterns &patterns = Graphics::builtinMacPatterns();
	const int kW = 150;
	// 77 to 1 is given backwards, -20 to 200 is cut on both sides, and -5 to -1 lies wholly
	// outside, so its surface must stay at 7 all over.
	const struct {
		int x1, x2, y, originX, originY;
	} spans[] = {
	    {3, 3, 0, 0, 0},   {0, 7, 1, 0, 0},    {5, 13, 2, -3, 1},    {77, 1, 3, 5, -6},
	    {2, 65, 4, 1, 2},  {0, 149, 5, 7, 0},  {-20, 200, 6, -9, 3}, {140, 170, 7, 2, 5},
	    {9, 72, 8, 0, -1}, {64, 127, 9, 4, 4}, {-5, -1, 10, 0, 0},
	};
	for (const auto &depth : kDepths) {
		SCOPED_TRACE(depth.name);
		for (const auto &sp : spans) {
			SCOPED_TRACE(testing::Message() << sp.x1 << ".." << sp.x2);
			Graphics::ManagedSurface s(kW, 12, depth.format);
			s.clear(7);
			Graphics::MacPlotData pd(&s, nullptr, &patterns, kPatternLightGray, sp.originX, sp.originY, 0x10001, 2);
			if (depth.format.bytesPerPixel == 1)
				Graphics::MacDrawPrimitives<byte>().drawHLine(sp.x1, sp.x2, sp.y, 9, &pd);
			else
				Graphics::MacDrawPrimitives<uint32>().drawHLine(sp.x1, sp.x2, sp.y, 9, &pd);
			// In C++ the remainder of a negative number is negative, hence the second step. For y
			// 3 and origin -6, -3 % 8 is -3, plus 8 is 5, the pattern row used. The fill type
			// counts from 1, the pattern set from 0.
			const byte rowBits = patterns[kPatternLightGray - 1][((sp.y + sp.originY) % 8 + 8) % 8];
			for (int y = 0; y < s.h; y++)
				for (int x = 0; x < kW; x++) {
					// The leftmost pixel of a pattern row is its top bit. At x 5 with origin -3
					// the position is 2, so the mask is 0x80 >> 2 = 0x20; a set bit gives colour
					// 9, a clear one background 2.
					uint32 want = 7;
					if (y == sp.y && x >= std::min(sp.x1, sp.x2) && x <= std::max(sp.x1, sp.x2))
						want = (rowBits & (0x80 >> (((x + sp.originX) % 8 + 8) % 8))) ? 9 : 2;
					ASSERT_EQ(s.getPixel(x, y), want) << x << "," << y;
				}
		}
	}
}

TEST(MacDrawPrimitives, TheSquaresSpansLeaveTheRightEdgeOut) {
	const int xs[] = {0, 10, 10, 0}, ys[] = {0, 0, 10, 10};
	SpanRecorder p;
	p.drawPolygonScan(xs, ys, 4, Common::Rect(0, 0, 10, 10), 1, nullptr);
	std::vector<std::vector<int>> expected;
	for (int y = 0; y < 10; y++)
		expected.push_back({0, 9, y});
	EXPECT_EQ(p.spans, expected);
}

TEST_F(MacColorsTest, ThePaletteSetsTheColourSlots) {
	auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
	// In the order of the slots below, so that entry i must land in slot i. The count of 7 passed
	// with it is in colours, not in its 21 bytes.
	const byte builtin[] = {0,    0,   0,   0x80, 0x80, 0x80, 0x88, 0x88, 0x88, 0xEE, 0xEE,
	                        0xEE, 255, 255, 255,  0,    255,  0,    0,    0xCF, 0};
	wm->passPalette(builtin, 7);
	const uint32 slots[] = {wm->_colorBlack, wm->_colorGray80, wm->_colorGray88, wm->_colorGrayEE,
	                        wm->_colorWhite, wm->_colorGreen,  wm->_colorGreen2};
	for (uint32 i = 0; i < 7; i++)
		EXPECT_EQ(slots[i], i);

	// A game palette: grey ramp, white at 200, black at 17, greens far off.
	byte game[256 * 3];
	// The greys run from 1 to 128, each shared by two entries, so pure black and white occur just
	// where they are put in below.
	for (int i = 0; i < 256; i++)
		game[3 * i] = game[3 * i + 1] = game[3 * i + 2] = (byte)(i / 2 + 1);
	memset(game + 3 * 200, 255, 3);
	memset(game + 3 * 17, 0, 3);
	game[3 * 40] = 0;
	game[3 * 40 + 1] = 250;
	game[3 * 40 + 2] = 0;
	wm->passPalette(game, 256);
	EXPECT_EQ(wm->_colorWhite, 200u);
	EXPECT_EQ(wm->_colorBlack, 17u);
	EXPECT_EQ(wm->_colorGreen, 40u);
	EXPECT_EQ(wm->_colorGray80, 254u) << "the first entry of grey 128 (254 / 2 + 1)";

	// Inversions follow the new palette, not the old one.
	EXPECT_EQ(wm->invertColor(200), 17);
	// Entry 17 turns grey and 30 becomes the black one, so an answer kept from the invertColor
	// call above would still say 17.
	memset(game + 3 * 17, 50, 3);
	memset(game + 3 * 30, 0, 3);
	wm->passPalette(game, 256);
	EXPECT_EQ(wm->invertColor(200), 30);
}

TEST_F(MacColorsTest, DecomposingPastThePaletteGivesBlack) {
	auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
	// They start at 1 so that a call that left them alone would show: the sum would be 3, neither
	// 765 nor 0.
	byte r = 1, g = 1, b = 1;
	wm->decomposeColor(4, r, g, b);
	EXPECT_EQ(r + g + b, 3 * 255);
	wm->decomposeColor(7, r, g, b);
	EXPECT_EQ(r + g + b, 0);
	wm->decomposeColor(300, r, g, b); // 300 % 256 = 44, past the 7 entries
	EXPECT_EQ(r + g + b, 0);
}

TEST_F(MacColorsTest, TrueColourValuesCarryFullAlpha) {
	auto wm = makeManager(MacGuiTest::rgba32());
	EXPECT_EQ(wm->findBestColor(255, 0, 0), 0xFF0000FFu);
	EXPECT_EQ(wm->invertColor(0x0F), 0xF0);
	EXPECT_EQ(wm->getDrawInvertPrimitives(), nullptr);
	EXPECT_THAT(warnings(), testing::Contains("function of drawing invert pixel for default palette has not "
	                                          "implemented yet"));
}

TEST_F(MacColorsTest, TheDesktopIsCheckeredWithoutAWallpaper) {
	for (const auto &depth : kDepths) {
		SCOPED_TRACE(depth.name);
		auto wm = makeManager(depth.format, kWMNoVantrelWallpaper);
		Graphics::ManagedSurface *desk = wm->getDesktop();
		ASSERT_TRUE(desk);
		EXPECT_EQ(desk->getPixel(20, 20), wm->_colorBlack);
		EXPECT_EQ(desk->getPixel(21, 20), wm->_colorWhite);
		EXPECT_EQ(desk->getPixel(20, 21), wm->_colorWhite);
	}
}

TEST_F(MacColorsTest, TheBundlesWallpaperTilesTheDesktop) {
	for (const auto &depth : kDepths) {
		SCOPED_TRACE(depth.name);
		auto wm = makeManager(depth.format);
		// An 8-bit desktop can only use palette entries, so the two blues of the wallpaper are
		// supplied as 2 and 3. They must be in place before the desktop is asked for.
		const byte palette[] = {0, 0, 0, 255, 255, 255, 96, 128, 176, 112, 144, 192};
		wm->passPalette(palette, 4);
		Graphics::ManagedSurface *desk = wm->getDesktop();
		ASSERT_TRUE(desk);
		if (depth.format.isCLUT8())
			EXPECT_EQ(desk->getPixel(0, 0), 2u);
		// 4 x 4 squares of two blues, repeating every 16 pixels.
		EXPECT_EQ(desk->getPixel(0, 0), desk->getPixel(16, 16));
		EXPECT_NE(desk->getPixel(0, 0), desk->getPixel(4, 0));
		EXPECT_EQ(desk->getPixel(4, 0), desk->getPixel(0, 4));
	}
}

} // namespace

/*
 * Checks window geometry by plain numbers: a GeometryManager gets a game size, a stretch mode, a
 * turn and a window size, and the tests read back rectangles, converted points and counters. A
 * table of placements covers the game's draw rectangle; the tests after it take up empty input,
 * shake offsets, point conversion, the overlay and the mouse. Each test builds its own managers,
 * so no state passes between them. Most set the game's fields first and the window after them, and
 * read the results only then.
 */
#include "backends/graphics/geometry_manager.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

// The rows below fill this by position, so the field order is part of the table. The right and
// bottom edges are exclusive: CenterFits runs from 192 to 832, which is 640 pixels.
struct Placement {
	const char *name;
	int stretch, rotation;
	int gameW, gameH, renderScale;
	bool aspect;
	int winW, winH;
	int left, top, right, bottom;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the struct
// as raw bytes.
std::ostream &operator<<(std::ostream &os, const Placement &p) {
	return os << p.name;
}

class Placements : public ::testing::TestWithParam<Placement> {};

} // namespace

// Where the game picture lands, by stretch mode, rotation and window.
TEST_P(Placements, GameDrawRect) {
	const Placement &p = GetParam();
	GeometryManager m;
	m.stretch = p.stretch;
	m.gameW = p.gameW;
	m.gameH = p.gameH;
	m.renderScale = p.renderScale;
	m.aspect = p.aspect;
	m.setRotation(p.rotation);
	m.setWindow(p.winW, p.winH);
	const Common::Rect r = m.getGameDrawRect();
	EXPECT_EQ(p.left, r.left);
	EXPECT_EQ(p.top, r.top);
	EXPECT_EQ(p.right, r.right);
	EXPECT_EQ(p.bottom, r.bottom);
}

// Odd edges come from rounding down. FitNoAspect is 1000 wide and 1000 * 200 / 320 = 625 high, so
// its top is 375 / 2 = 187. FitWide ends at 1679 because its width comes out as 1439, not 1440.
// EvenPixels scales 320x200 by 4 across and 5 down to 1280x1000; a height of 900 is too small for
// that, so EvenPixelsBack gets 3 across and 4 down. The row names become test names and must be
// unique, with only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Geometry, Placements,
                         ::testing::Values(
                             // A 640x480 scaled game (320x200 at 2 with aspect).
                             Placement{"CenterFits", 0, 0, 320, 200, 2, true, 1024, 768, 192, 144, 832, 624},
                             Placement{"CenterTooSmall", 0, 0, 320, 200, 2, true, 600, 400, 140, 80, 460, 320},
                             Placement{"FitWide", 3, 0, 320, 200, 2, true, 1920, 1080, 240, 0, 1679, 1080},
                             Placement{"FitTall", 3, 0, 320, 200, 2, true, 800, 1000, 0, 200, 800, 800},
                             Placement{"FitExact", 3, 0, 320, 200, 2, true, 1280, 960, 0, 0, 1280, 960},
                             Placement{"FitNoAspect", 3, 0, 320, 200, 1, false, 1000, 1000, 0, 187, 1000, 812},
                             Placement{"ModeAboveFiveIsFit", 9, 0, 320, 200, 2, true, 1920, 1080, 240, 0, 1679, 1080},
                             Placement{"Stretch", 4, 0, 320, 200, 2, true, 1000, 700, 0, 0, 1000, 700},
                             Placement{"ForceAspectExact", 5, 0, 320, 200, 1, false, 1024, 768, 0, 0, 1024, 768},
                             Placement{"ForceAspectNarrow", 5, 0, 320, 200, 1, false, 1023, 768, 0, 0, 1023, 767},
                             Placement{"ForceAspectWide", 5, 0, 320, 200, 1, false, 1920, 1080, 240, 0, 1679, 1080},
                             Placement{"PixelPerfect", 1, 0, 320, 200, 1, false, 1000, 700, 20, 50, 980, 650},
                             Placement{"EvenPixels", 2, 0, 320, 200, 1, true, 1280, 1024, 0, 12, 1280, 1012},
                             Placement{"EvenPixelsBack", 2, 0, 320, 200, 1, true, 1280, 900, 160, 50, 1120, 850},
                             Placement{"Rotate90Center", 0, 90, 320, 200, 2, true, 1024, 768, 272, 64, 752, 704},
                             Placement{"Rotate270Fit", 3, 270, 320, 200, 2, true, 1080, 1920, 0, 240, 1080, 1679},
                             Placement{"Rotate180Center", 0, 180, 320, 200, 2, true, 1024, 768, 192, 144, 832, 624},
                             // Degenerate sizes give an empty rectangle, never a division by zero.
                             Placement{"ZeroWidthWindow", 3, 0, 320, 200, 2, true, 0, 768, 0, 0, 0, 0},
                             Placement{"ZeroAreaGame", 3, 0, 0, 0, 2, false, 800, 600, 0, 0, 0, 0},
                             Placement{"ZeroAreaGameCenter", 0, 0, 0, 0, 2, false, 800, 600, 0, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<Placement> &info) { return std::string(info.param.name); });

TEST(WindowGeometry, EmptyAspectOrSafeAreaGivesEmptyRect) {
	GeometryManager m;
	m.setWindow(800, 600);
	for (int mode = 0; mode <= 5; ++mode) {
		m.stretch = mode;
		// The three calls each take away one input: the aspect ratio, the height of the area, then
		// the height of the game. A Rect made from two numbers has that width and height; one made
		// from four has those edges.
		EXPECT_TRUE(m.place(0, 320, 200, Common::Rect(800, 600)).isEmpty()) << mode;
		EXPECT_TRUE(m.place(kAspect4To3, 320, 200, Common::Rect(0, 0, 800, 0)).isEmpty()) << mode;
		EXPECT_TRUE(m.place(kAspect4To3, 320, 0, Common::Rect(800, 600)).isEmpty()) << mode;
	}
}

TEST(WindowGeometry, ShakeMovesByScaledGamePixels) {
	GeometryManager m;
	m.gameW = 320;
	m.gameH = 240;
	m.stretch = 0;
	m.renderScale = 3;
	// At scale 3 the 320x240 game fills this window exactly, so the left edge starts at 0 and the
	// 6 below is the shake alone: 2 game pixels * 3.
	m.setWindow(960, 720);
	EXPECT_EQ(0, m.getGameDrawRect().left);
	m.clearCursorRedraw();
	m.setShakePos(2, 0);
	EXPECT_EQ(6, m.getGameDrawRect().left);
	EXPECT_TRUE(m.cursorNeedsRedraw());
	m.clearCursorRedraw();
	m.setShakePos(2, 0);
	EXPECT_FALSE(m.cursorNeedsRedraw()) << "the same offset does nothing";
}

TEST(WindowGeometry, ConversionRoundTripEveryRotation) {
	for (int rotation : {0, 90, 180, 270}) {
		GeometryManager m;
		m.gameW = 320;
		m.gameH = 240;
		m.stretch = 1;
		m.setRotation(rotation);
		// The square window leaves room for factor 3 in either orientation, 960x720 upright and
		// 720x960 on its side. The step of 11 ends at x = 319, so the last column is tried too.
		m.setWindow(960, 960);
		for (int y = 0; y < 240; y += 7)
			for (int x = 0; x < 320; x += 11) {
				const Common::Point w = m.convertVirtualToWindow(x, y);
				const Common::Point v = m.convertWindowToVirtual(w.x, w.y);
				ASSERT_EQ(x, v.x) << rotation << " " << x << "," << y;
				ASSERT_EQ(y, v.y) << rotation << " " << x << "," << y;
			}
	}
}

TEST(WindowGeometry, ConversionClampsAndRotates) {
	GeometryManager m;
	m.gameW = 320;
	m.gameH = 200;
	m.stretch = 0;
	m.setWindow(640, 400);
	// The game is centred at its own size, so this rectangle starts at (160, 100). Points beyond
	// it clamp to the nearest game pixel instead of failing.
	const Common::Rect r = m.getGameDrawRect();
	EXPECT_EQ(Common::Point(0, 0), m.convertWindowToVirtual(r.left - 50, r.top - 50));
	EXPECT_EQ(Common::Point(319, 199), m.convertWindowToVirtual(5000, 5000));
	m.setRotation(180);
	m.recalc();
	EXPECT_EQ(Common::Point(319, 199), m.convertWindowToVirtual(m.getGameDrawRect().left, m.getGameDrawRect().top));
	m.setRotation(90);
	m.recalc();
	// A quarter turn: the window's left column is the game's bottom row.
	const Common::Rect q = m.getGameDrawRect();
	EXPECT_EQ(200, q.width());
	EXPECT_EQ(320, q.height());
	EXPECT_EQ(Common::Point(0, 199), m.convertWindowToVirtual(q.left, q.top));
}

// No window has been set, so there is no rectangle to divide by. Each statement runs in a child
// process, which is why the second check can still use the same manager.
TEST(WindowGeometryDeathTest, ConversionWithoutDrawRectIsFatal) {
	GeometryManager m;
	EXPECT_DEATH(m.convertWindowToVirtual(1, 1), "convertWindowToVirtual called without a valid draw rect");
	EXPECT_DEATH(m.convertVirtualToWindow(1, 1), "convertVirtualToWindow called without a valid draw rect");
}

TEST(WindowGeometry, OverlayVisibilityAndActiveArea) {
	GeometryManager m;
	m.gameW = 320;
	m.gameH = 200;
	m.stretch = 0;
	m.setWindow(1280, 960);
	// Setting up the window may already have counted changes, so the checks are relative to this
	// value.
	const int changes = m.activeAreaChanges;
	m.showOverlay(true);
	EXPECT_TRUE(m.isOverlayVisible());
	EXPECT_TRUE(m.forceRedraw());
	EXPECT_EQ(changes + 1, m.activeAreaChanges);
	EXPECT_EQ(m.getOverlayDrawRect(), m.activeRect());
	// The argument picks the active rectangle: the overlay's for true, the game's for false.
	// Calling it while the overlay is visible switches the rectangle but leaves the counter alone.
	m.showOverlay(false);
	EXPECT_EQ(changes + 1, m.activeAreaChanges) << "already visible: no notification";
	EXPECT_EQ(m.getGameDrawRect(), m.activeRect());
	m.hideOverlay();
	EXPECT_FALSE(m.isOverlayVisible());
	EXPECT_EQ(changes + 2, m.activeAreaChanges);
	m.hideOverlay();
	EXPECT_EQ(changes + 2, m.activeAreaChanges);
}

TEST(WindowGeometry, SafeOverlayAreaByRotation) {
	struct Case {
		int rotation;
		Common::Rect want;
	};
	// Overlay pixels are unrotated: the whole overlay whatever the turn.
	for (const Case &c : {Case{0, Common::Rect(0, 0, 640, 480)}, Case{90, Common::Rect(0, 0, 640, 480)},
	                      Case{180, Common::Rect(0, 0, 640, 480)}, Case{270, Common::Rect(0, 0, 640, 480)}}) {
		GeometryManager m;
		m.stretch = 3;
		m.setRotation(c.rotation);
		m.setWindow(1280, 1280);
		int16 w = 0, h = 0;
		const Common::Rect r = m.getSafeOverlayArea(&w, &h);
		EXPECT_EQ(640, w);
		EXPECT_EQ(480, h);
		EXPECT_EQ(c.want, r) << c.rotation;
	}
	// A manager without a window has no overlay area, and the two output arguments can be left
	// out.
	GeometryManager empty;
	EXPECT_TRUE(empty.getSafeOverlayArea().isEmpty());
}

TEST(WindowGeometry, WarpMouse) {
	GeometryManager m;
	m.gameW = 320;
	m.gameH = 200;
	m.stretch = 0;
	m.warpMouse(10, 10);
	EXPECT_EQ(0, m.warps) << "no active area yet: nothing to warp to";
	m.setWindow(640, 400);
	m.warpMouse(10, 10);
	EXPECT_EQ(1, m.warps);
	// The target is in game pixels and the warp in window pixels: 160 + 10 = 170.
	EXPECT_EQ(m.getGameDrawRect().left + 10, m.warpX);
	m.warpMouse(10, 10);
	EXPECT_EQ(1, m.warps) << "already there";
}

TEST(WindowGeometry, ShowMouseReturnsThePreviousState) {
	GeometryManager m;
	EXPECT_FALSE(m.showMouse(true));
	EXPECT_TRUE(m.cursorNeedsRedraw());
	m.clearCursorRedraw();
	EXPECT_TRUE(m.showMouse(true));
	EXPECT_FALSE(m.cursorNeedsRedraw());
}

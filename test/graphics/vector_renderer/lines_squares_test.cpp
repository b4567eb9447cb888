// Lines and squares on every format and renderer.
#include "renderer_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Graphics::PixelFormat;
using Graphics::VectorRenderer;
using VectorTest::Flavour;
using VectorTest::InkScene;

// Draws lines and squares and compares the surface with text pictures, in which '#' is the
// foreground and '.' the background. Tests mostly run over all flavours; those whose pixels depend
// on the line algorithm keep to plain or anti-aliased renderers. A scene takes its settings first
// and then its draws, and several draws may share it, so a later shape can cover an earlier one.
// Guard checks after draws that reach past an edge show whether anything was written outside the
// surface.
typedef std::vector<std::string> Art;

// Horizontal and vertical lines include both ends, while 45 degree ones stop before the last row.
// A stroke begins stroke / 2 pixels before the line: at row 3, stroke 2 covers rows 2 and 3,
// stroke 3 covers rows 2 to 4. Anti-aliasing changes none of these pictures.
TEST(VectorLines, StraightLinesAreRowFillsInEveryRenderer) {
	struct Case {
		const char *what;
		// The ends are kept in drawing order, not sorted, so that lines running leftward and
		// upward are covered as well.
		int x1, y1, x2, y2, stroke;
		Art art;
	};
	const std::vector<Case> cases = {
	    {"horizontal, right to left",
	     10,
	     3,
	     3,
	     3,
	     1,
	     {"............", "............", "............", "...########.", "............", "............"}},
	    {"horizontal, stroke 2",
	     10,
	     3,
	     3,
	     3,
	     2,
	     {"............", "............", "...########.", "...########.", "............", "............"}},
	    {"horizontal, stroke 3",
	     10,
	     3,
	     3,
	     3,
	     3,
	     {"............", "............", "...########.", "...########.", "...########.", "............"}},
	    {"vertical, bottom up",
	     5,
	     5,
	     5,
	     0,
	     1,
	     {".....#......", ".....#......", ".....#......", ".....#......", ".....#......", ".....#......"}},
	    {"vertical, stroke 2",
	     5,
	     0,
	     5,
	     2,
	     2,
	     {"....##......", "....##......", "....##......", "............", "............", "............"}},
	    {"45 degrees leaves the last row",
	     0,
	     0,
	     5,
	     5,
	     1,
	     {"#...........", ".#..........", "..#.........", "...#........", "....#.......", "............"}},
	    {"45 degrees, stroke 2, leftward",
	     6,
	     1,
	     3,
	     4,
	     2,
	     {"............", ".....##.....", "....##......", "...##.......", "............", "............"}},
	    {"a point draws nothing",
	     4,
	     4,
	     4,
	     4,
	     1,
	     {"............", "............", "............", "............", "............", "............"}},
	};
	for (const Flavour &fl : VectorTest::allFlavours()) {
		for (const Case &c : cases) {
			InkScene s(fl.format, fl.antialias, 12, 6);
			s.r().setStrokeWidth(c.stroke);
			s.r().drawLine(c.x1, c.y1, c.x2, c.y2);
			EXPECT_EQ(s.art(), c.art) << fl.name << ": " << c.what;
			EXPECT_EQ(s.surface.guardDamage(), "") << fl.name << ": " << c.what;
		}
	}
}

TEST(VectorLines, BresenhamStepsTheMinorAxisAtTheMidpoint) {
	for (const Flavour &fl : VectorTest::allFlavours()) {
		if (fl.antialias)
			continue;
		InkScene s(fl.format, false, 12, 4);
		s.r().drawLine(0, 0, 10, 3);
		// The exact row is 0.3 * x, rounded to the nearest, with a tie going on to the next row:
		// column 4 (1.2) stays in row 1, column 5 (1.5) is already in row 2 and column 9 (2.7) in
		// row 3.
		EXPECT_EQ(s.art(), Art({"##..........", "..###.......", ".....####...", ".........##."})) << fl.name;

		// A thick x-major line is a column of the stroke at every point.
		InkScene t(fl.format, false, 12, 6);
		t.r().setStrokeWidth(3);
		t.r().drawLine(1, 2, 9, 3);
		// The line moves from row 2 to row 3 at column 5, halfway along. Columns 1 to 4 therefore
		// cover rows 1 to 3, and columns 5 to 9 cover rows 2 to 4.
		EXPECT_EQ(t.art(),
		          Art({"............", ".####.......", ".#########..", ".#########..", ".....#####..", "............"}))
		    << fl.name;
	}
}

TEST(VectorLines, AntiAliasedLineBlendsTheTwoRowsItCrosses) {
	for (const PixelFormat &f : {PixelFormat::createFormatARGB8888(), PixelFormat::createFormatXRGB8888()}) {
		InkScene s(f, true, 6, 3);
		s.r().drawLine(0, 0, 4, 1);
		// Turns a pixel back into its share between background and foreground, so both formats can
		// be held to the same numbers. The shares read one below the weights: at column 1, weight
		// 64 reads 63 and its complement 191 reads 190.
		TestSupport::CoverageReader cov(s.surface.surface().rawSurface(), s.ink.bg, s.ink.fg);
		// Accumulator steps of 16384: weights 64, 128, 192 below, their complements above.
		const int expected[2][5] = {{255, 190, 126, 62, 0}, {0, 63, 127, 191, 255}};
		for (int y = 0; y < 2; ++y) {
			for (int x = 0; x < 5; ++x)
				EXPECT_EQ(cov.at(x, y), expected[y][x]) << f.toString().c_str() << " " << x << "," << y;
		}
	}
}

TEST(VectorLines, EndsBeyondTheSurfaceAreClampedAndNeverWrittenOutside) {
	for (const Flavour &fl : VectorTest::allFlavours()) {
		// Clamped to column 12 (the width) and row 6 (the height): the pixels outside go.
		InkScene s(fl.format, fl.antialias, 12, 6);
		s.r().setStrokeWidth(3);
		s.r().drawLine(-20, 0, 40, 0); // stroke rows -1 to 1
		// Stroke 3 around column 11 covers columns 10 to 12, and the last of these is off the
		// surface. The next line, at row 6, leaves only row 5 of its rows 5 to 7.
		s.r().drawLine(11, -5, 11, 30);
		s.r().drawLine(0, 6, 30, 6);
		EXPECT_EQ(s.art(),
		          Art({"############", "############", "..........##", "..........##", "..........##", "############"}))
		    << fl.name;
		EXPECT_EQ(s.surface.guardDamage(), "") << fl.name;

		// A thick general line whose ends lie inside but whose stroke does not.
		InkScene t(fl.format, fl.antialias, 12, 6);
		t.r().setStrokeWidth(4);
		// Only the guard is checked for these two. Their strokes begin above the top row and pass
		// the right edge, although all the end points are on the surface.
		t.r().drawLine(0, 0, 11, 2);
		t.r().drawLine(11, 0, 9, 5);
		EXPECT_EQ(t.surface.guardDamage(), "") << fl.name;
	}
}

// A square is refused as a whole when it passes an edge: 3 + 5 = 8 just fits the width and is
// drawn, 4 + 5 = 9 is not. With one-byte pixels grey is stored as the same value as the
// foreground, so the inside cannot be told from its border.
TEST(VectorSquares, FillModesBordersAndEmptySquares) {
	for (const Flavour &fl : VectorTest::allFlavours()) {
		InkScene s(fl.format, fl.antialias, 8, 6);
		const uint32 grey = VectorTest::pixelOf(fl.format, 128, 128, 128);
		s.r().setBackgroundColor(128, 128, 128);
		s.r().setStrokeWidth(3);
		s.r().setFillMode(VectorRenderer::kFillModeForeground);
		s.r().drawSquare(0, 0, 2, 2); // foreground fill: no border even with a stroke
		s.r().setStrokeWidth(1);
		s.r().setFillMode(VectorRenderer::kFillModeBackground);
		s.r().drawSquare(3, 0, 5, 4);
		s.r().setFillMode(VectorRenderer::kFillModeNone);
		s.r().setStrokeWidth(0);
		s.r().drawSquare(0, 3, 3, 3); // nothing
		s.r().setStrokeWidth(1);
		s.r().drawSquare(4, 3, 5, 3); // one past the right edge: nothing at all
		const Art expected = fl.format.bytesPerPixel == 1
		                         ? Art({"##.#####", "##.#####", "...#####", "...#####", "........", "........"})
		                         : Art({"##.#####", "##.#ggg#", "...#ggg#", "...#####", "........", "........"});
		// The call names the base class because the art() of InkScene, which takes no arguments,
		// hides the one that takes a list of pixels.
		EXPECT_EQ(s.Scene::art({{s.ink.fg, '#'}, {s.ink.bg, '.'}, {grey, 'g'}}), expected) << fl.name;
	}
}

TEST(VectorSquares, GradientRowsAndAClippedHalf) {
	for (const Flavour &fl : VectorTest::allFlavours()) {
		if (fl.format.bytesPerPixel == 1)
			continue;
		InkScene s(fl.format, fl.antialias, 6, 4);
		s.r().setGradientColors(0, 0, 0, 200, 200, 200);
		s.r().setFillMode(VectorRenderer::kFillModeGradient);
		s.r().setStrokeWidth(0);
		s.r().drawSquare(0, 0, 6, 4);
		// Rows at 1/4, 2/4, 3/4 and 4/4 of the gradient, undithered.
		for (int y = 0; y < 4; ++y) {
			// The first row is already one step into the gradient: the four rows are 50, 100, 150
			// and 200, so the start colour itself does not appear.
			const uint8 v = (uint8)(200 * (y + 1) / 4);
			EXPECT_EQ(s.at(3, y), VectorTest::pixelOf(fl.format, v, v, v)) << fl.name << " row " << y;
		}
		// Half outside the clipping rectangle: only the inside half, the same colours.
		InkScene c(fl.format, fl.antialias, 6, 4);
		c.r().setGradientColors(0, 0, 0, 200, 200, 200);
		c.r().setFillMode(VectorRenderer::kFillModeGradient);
		c.r().setStrokeWidth(1);
		c.r().setClippingRect(Common::Rect(3, 0, 6, 4));
		c.r().drawSquare(0, 0, 6, 4);
		for (int y = 0; y < 4; ++y) {
			for (int x = 0; x < 6; ++x) {
				// The clipped square has a border that the reference lacks, hence the foreground
				// at column 5 and rows 0 and 3. The left border at column 0 needs no case, since
				// the clip removes it.
				const uint32 unclipped = (x == 5 || y == 0 || y == 3) ? s.ink.fg : s.at(x, y);
				EXPECT_EQ(c.at(x, y), x < 3 ? c.ink.bg : unclipped) << fl.name << " " << x << "," << y;
			}
		}
	}
}

TEST(VectorSquares, ShadowComesFirstAndOnlyWhenItFits) {
	for (const Flavour &fl : VectorTest::allFlavours()) {
		// Palette colours all come out as 0, so a white background would look just like the
		// shapes; 7 keeps them apart.
		const uint32 bg = fl.format.bytesPerPixel == 1 ? 7 : VectorTest::pixelOf(fl.format, 255, 255, 255);
		const uint32 red = VectorTest::pixelOf(fl.format, 255, 0, 0);
		VectorTest::Scene s(fl.format, fl.antialias, 10, 10, bg);
		s.r().setForegroundColor(255, 0, 0);
		s.r().setFillMode(VectorRenderer::kFillModeForeground);
		s.r().setShadowOffset(2);
		s.r().drawSquare(2, 2, 5, 5); // 2 + 5 + 2 < 10: a shadow, then the square over it
		// The square ends at column 6, so column 7 can only be shadow, while column 6 is red
		// because the square is drawn over it.
		EXPECT_NE(s.at(7, 5), bg) << fl.name;
		EXPECT_EQ(s.at(6, 5), red) << fl.name;
		EXPECT_EQ(s.at(8, 5), bg) << fl.name;

		VectorTest::Scene t(fl.format, fl.antialias, 10, 10, bg);
		t.r().setForegroundColor(255, 0, 0);
		t.r().setFillMode(VectorRenderer::kFillModeForeground);
		t.r().setShadowOffset(2);
		t.r().drawSquare(3, 3, 5, 5); // 3 + 5 + 2 = 10: not strictly inside, no shadow
		// Column 8 is the first one past this square, the place that held shadow in the scene
		// above.
		EXPECT_EQ(t.at(8, 5), bg) << fl.name;
		EXPECT_EQ(t.at(7, 5), red) << fl.name;
	}
}

TEST(VectorSquares, BorderWiderThanTheSquareStaysOnTheSurface) {
	for (const Flavour &fl : VectorTest::allFlavours()) {
		InkScene s(fl.format, fl.antialias, 6, 5);
		s.r().setStrokeWidth(7);
		// The square itself fits, so it is not refused; only its border is too wide. The picture
		// is a top band of columns 0 to 3, seven rows deep, joined with a left band of rows 0 to
		// 2, seven columns wide, both cut off at the surface.
		s.r().drawSquare(0, 0, 4, 3);
		EXPECT_EQ(s.surface.guardDamage(), "") << fl.name;
		EXPECT_EQ(s.art(), Art({"######", "######", "######", "####..", "####.."})) << fl.name;
	}
}

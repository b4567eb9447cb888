// Circles: midpoint disks and rings, Wu's anti-aliased ones, shadows and fill modes.
#include "renderer_harness.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using Graphics::PixelFormat;
using Graphics::VectorRenderer;
using VectorTest::Flavour;
using VectorTest::InkScene;
using VectorTest::Open;

// Checks how circles come out pixel by pixel: small plain disks and rings against text pictures, a
// wide ring against the union of single ones, anti-aliased edges as coverage numbers. A test
// builds a scene for a pixel format, sets fill, stroke or shadow on its renderer, draws, then
// reads the surface back. Settings stay on the renderer between draws, so they are made before
// drawCircle, and a case that needs a clean surface builds a new scene. One test goes past
// drawCircle to the primitive, to hand it a colour without alpha bits.
typedef std::vector<std::string> Art;

// The plain disk is lopsided: around centre 3, radius 1 covers columns 2 and 3 and radius 2 runs
// from column 1 to 4. The rings are symmetric, so a disk and a ring of the same radius do not
// share an outline.
TEST(VectorCircles, PlainDisksAndRingsOfSmallRadii) {
	struct Case {
		const char *what;
		int r, stroke;
		VectorRenderer::FillMode fill;
		Art art; // 7 x 7 around the centre (3, 3)
	};
	const std::vector<Case> cases = {
	    {"disk r 1: one column less on the right",
	     1,
	     1,
	     VectorRenderer::kFillModeForeground,
	     {".......", ".......", ".......", "..##...", ".......", ".......", "......."}},
	    {"disk r 2",
	     2,
	     1,
	     VectorRenderer::kFillModeForeground,
	     {".......", "..##...", ".####..", ".####..", ".####..", "..##...", "......."}},
	    {"ring r 1: the centre stays",
	     1,
	     1,
	     VectorRenderer::kFillModeNone,
	     {".......", ".......", "...#...", "..#.#..", "...#...", ".......", "......."}},
	    {"ring r 2",
	     2,
	     1,
	     VectorRenderer::kFillModeNone,
	     {".......", "..###..", ".#...#.", ".#...#.", ".#...#.", "..###..", "......."}},
	    {"ring r 1 of stroke 3: radii 1 and 0",
	     1,
	     3,
	     VectorRenderer::kFillModeNone,
	     {".......", ".......", "...#...", "..###..", "...#...", ".......", "......."}},
	};
	for (const Flavour &fl : VectorTest::allFlavours()) {
		if (fl.antialias)
			continue;
		for (const Case &c : cases) {
			InkScene s(fl.format, false, 7, 7);
			s.r().setFillMode(c.fill);
			s.r().setStrokeWidth(c.stroke);
			s.r().drawCircle(3, 3, c.r);
			EXPECT_EQ(s.art(), c.art) << fl.name << ": " << c.what;
		}
	}
}

// Stroke 3 at radius 6 stands for the rings of radii 6, 5 and 4. Those are drawn singly and
// collected, and the wide ring must contain them, fill pixels between them and stay within the
// band.
TEST(VectorCircles, WideRingsAreTheirRingsAndGapPixels) {
	for (const Flavour &fl : VectorTest::allFlavours()) {
		if (fl.antialias)
			continue;
		InkScene wide(fl.format, false, 15, 15);
		wide.r().setStrokeWidth(3);
		wide.r().drawCircle(7, 7, 6);
		std::set<std::pair<int, int>> rings;
		for (int radius = 4; radius <= 6; ++radius) {
			InkScene one(fl.format, false, 15, 15);
			one.r().drawCircle(7, 7, radius);
			for (int y = 0; y < 15; ++y) {
				for (int x = 0; x < 15; ++x) {
					if (one.at(x, y) == one.ink.fg)
						rings.insert({x, y});
				}
			}
		}
		int extra = 0;
		for (int y = 0; y < 15; ++y) {
			for (int x = 0; x < 15; ++x) {
				const bool drawn = wide.at(x, y) == wide.ink.fg;
				if (rings.count({x, y}))
					EXPECT_TRUE(drawn) << fl.name << " ring pixel " << x << "," << y;
				else if (drawn)
					extra++;
				// Nothing beyond the outer ring or inside the inner one.
				const int d2 = (x - 7) * (x - 7) + (y - 7) * (y - 7);
				// The outer limit of 42 is 6.5 squared, rounded down: an offset of (5, 4) gives 41
				// and passes, (6, 3) gives 45 and fails. The inner limit of 9 leaves one pixel of
				// slack inside radius 4.
				if (drawn)
					EXPECT_TRUE(d2 <= 6 * 6 + 6 && d2 >= 3 * 3) << fl.name << " " << x << "," << y;
			}
		}
		EXPECT_GT(extra, 0) << fl.name << ": the gaps between rings are closed";
	}
}

// The numbers follow from the root of 25 - d * d. For d = 1 it is 4.899, whose fraction times 256
// is 230; for d = 2 it is 4.583, giving 149. The outer pixel takes the fraction, the inner one its
// complement to 255, and the coverage read back is one lower in these cases.
TEST(VectorCircles, AntiAliasedRingOfRadius5) {
	for (const PixelFormat &f : {PixelFormat::createFormatARGB8888(), PixelFormat::createFormatXRGB8888()}) {
		InkScene s(f, true, 13, 13);
		s.r().drawCircle(6, 6, 5);
		TestSupport::CoverageReader cov(s.surface.surface().rawSurface(), s.ink.bg, s.ink.fg);
		auto at = [&](int dx, int dy) { return cov.at(6 + dx, 6 + dy); };
		for (int sx : {-1, 1}) {
			for (int sy : {-1, 1}) {
				const std::string where =
				    std::string(f.toString().c_str()) + " quadrant " + std::to_string(sx) + "," + std::to_string(sy);
				// Fraction bytes 230 and 149 outside, their complements 25 and 106 inside.
				EXPECT_EQ(at(sx * 1, sy * 5), 229) << where;
				// Swapping the two offsets mirrors the pixel across the diagonal; together with
				// the sign loops this reaches all eight octants.
				EXPECT_EQ(at(sx * 5, sy * 1), 229) << where;
				EXPECT_EQ(at(sx * 1, sy * 4), 24) << where;
				EXPECT_EQ(at(sx * 4, sy * 1), 24) << where;
				EXPECT_EQ(at(sx * 2, sy * 5), 148) << where;
				EXPECT_EQ(at(sx * 5, sy * 2), 148) << where;
				EXPECT_EQ(at(sx * 2, sy * 4), 105) << where;
				EXPECT_EQ(at(sx * 4, sy * 2), 105) << where;
				// For d = 3 the root of 25 - 9 is exactly 4, so no neighbour shares the pixel: (3,
				// 4) is solid and (4, 4) stays background.
				EXPECT_EQ(at(sx * 3, sy * 4), 255) << where;
				EXPECT_EQ(at(sx * 4, sy * 3), 255) << where;
				EXPECT_EQ(at(sx * 4, sy * 4), 0) << where;
			}
		}
		// The sign loops begin at offset 1 and so miss the pixels on the axes.
		for (const auto &axis : std::vector<std::pair<int, int>>{{5, 0}, {-5, 0}, {0, 5}, {0, -5}})
			EXPECT_EQ(at(axis.first, axis.second), 255);
		EXPECT_EQ(at(0, 0), 0);
	}
}

TEST(VectorCircles, AntiAliasedRingStoresItsAxisPixelsWithoutTheAlphaBits) {
	// Kept as drawn: the axis pixels take the colour as given, the blended ones gain alpha.
	VectorTest::Scene s(PixelFormat::createFormatARGB8888(), true, 13, 13, 0);
	// The colour goes straight to the primitive because setForegroundColor would set the alpha
	// bits, and then a stored pixel and a blended one would look the same.
	Open<Graphics::VectorRendererAA<uint32>> r(PixelFormat::createFormatARGB8888());
	r.setSurface(&s.surface.surface());
	r.setStrokeWidth(1);
	r.circlePrimitive(6, 6, 5, 0x00FFFFFF, VectorRenderer::kFillModeNone);
	EXPECT_EQ(s.at(11, 6), 0x00FFFFFFu);
	EXPECT_EQ(s.at(6, 1), 0x00FFFFFFu);
	EXPECT_EQ(s.at(9, 2), 0xFFFFFFFFu); // (3, -4) at full coverage
}

TEST(VectorCircles, FillModesAndShadow) {
	for (const Flavour &fl : VectorTest::allFlavours()) {
		// Background fill with a wide border: a foreground disk, then a background disk of
		// radius 0 (nothing plain, the centre anti-aliased).
		InkScene s(fl.format, fl.antialias, 11, 11);
		s.r().setBackgroundColor(255, 0, 0);
		s.r().setFillMode(VectorRenderer::kFillModeBackground);
		s.r().setStrokeWidth(4);
		s.r().drawCircle(5, 5, 4);
		const uint32 red = VectorTest::pixelOf(fl.format, 255, 0, 0);
		EXPECT_EQ(s.at(5, 5), fl.antialias ? red : s.ink.fg) << fl.name;
		EXPECT_EQ(s.at(4, 5), s.ink.fg) << fl.name;

		// No gradient circles: only the shadow, a disk of pixel value 0 moved by offset + 1.
		VectorTest::Scene g(fl.format, fl.antialias, 12, 12, fl.format.bytesPerPixel == 1 ? 7 : 0x12345678u);
		g.r().setFillMode(VectorRenderer::kFillModeGradient);
		g.r().setShadowOffset(1);
		g.r().drawCircle(4, 4, 3);
		// The untouched corner serves as the reference because 0x12345678 does not fit a 16-bit
		// pixel as it stands.
		EXPECT_EQ(g.at(3, 3), g.surface.get(0, 11)) << fl.name << ": the circle itself is not drawn";
		// With offset 1 the shadow's centre is (4 + 2, 4 + 2). The next pixel checked lies two
		// columns left of it, still within radius 3.
		EXPECT_EQ(g.at(6, 6), 0u) << fl.name;
		EXPECT_EQ(g.at(4, 6), 0u) << fl.name;
	}
}

// A circle is drawn whole or not at all. The three refused calls, one past the right edge, one
// above the top and one of radius 0, share a scene, so a single sweep covers them.
TEST(VectorCircles, TouchingTheRightEdgeIsDrawnOnePastIsNot) {
	for (const Flavour &fl : VectorTest::allFlavours()) {
		InkScene s(fl.format, fl.antialias, 10, 10);
		s.r().setFillMode(VectorRenderer::kFillModeForeground);
		s.r().drawCircle(6, 5, 3); // cx + r = width - 1
		EXPECT_EQ(s.at(6, 5), s.ink.fg) << fl.name;
		InkScene t(fl.format, fl.antialias, 10, 10);
		t.r().setFillMode(VectorRenderer::kFillModeForeground);
		t.r().drawCircle(7, 5, 3);
		t.r().drawCircle(3, 2, 3); // cy - r < 0
		t.r().drawCircle(5, 5, 0);
		for (int y = 0; y < 10; ++y) {
			for (int x = 0; x < 10; ++x)
				ASSERT_EQ(t.at(x, y), t.ink.bg) << fl.name;
		}
	}
}

TEST(VectorCircles, AntiAliasedDiskSmoothsAllButItsLeftEdge) {
	// The runs take in the left edge pixels, whose blends of the colour over itself change
	// nothing: each row starts solid and ends partly covered.
	for (const PixelFormat &f : {PixelFormat::createFormatARGB8888(), PixelFormat::createFormatRGB565()}) {
		for (int r : {3, 5, 9}) {
			InkScene s(f, true, 21, 21);
			s.r().setFillMode(VectorRenderer::kFillModeForeground);
			s.r().drawCircle(10, 10, r);
			// Radius 5's top and bottom rows end on a whole pixel (the root of 25 - 9 is 4).
			std::vector<int> rows = {9, 11};
			if (r != 5)
				rows.insert(rows.end(), {10 - r, 10 + r});
			for (int row : rows) {
				// After the scan these are the ends of the row's run; first stays -1 if nothing
				// was drawn, which the assertion below catches before it is used as a column.
				int first = -1, last = -1;
				for (int x = 0; x < 21; ++x) {
					if (s.at(x, row) != s.ink.bg) {
						last = x;
						if (first < 0)
							first = x;
					}
				}
				ASSERT_GE(first, 0) << r << " row " << row;
				EXPECT_EQ(s.at(first, row), s.ink.fg) << f.toString().c_str() << " r " << r << " row " << row;
				EXPECT_NE(s.at(last, row), s.ink.fg) << f.toString().c_str() << " r " << r << " row " << row;
			}
			// Row 9 is next to the centre row, and its solid start must reach out to column 10 -
			// r, which is column 5 for radius 5.
			EXPECT_EQ(s.at(10 - r, 9), s.ink.fg) << r;
		}
	}
}

// Rounded squares of the plain renderers: arcs, edges, strips, bevels, gradients and limits.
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

typedef std::vector<std::string> Art;
typedef std::pair<int, int> XY;

namespace {

std::vector<Flavour> plainFlavours() {
	std::vector<Flavour> out;
	for (const Flavour &fl : VectorTest::allFlavours()) {
		if (!fl.antialias)
			out.push_back(fl);
	}
	return out;
}

std::set<XY> drawn(const InkScene &s) {
	std::set<XY> out;
	for (int y = 0; y < s.surface.height(); ++y) {
		for (int x = 0; x < s.surface.width(); ++x) {
			if (s.at(x, y) != s.ink.bg)
				out.insert({x, y});
		}
	}
	return out;
}

} // namespace

TEST(VectorRounded, BorderArcsStopShortOfTheDiagonal) {
	for (const Flavour &fl : plainFlavours()) {
		InkScene s(fl.format, false, 40, 40);
		const int x = 2, y = 3, w = 30, h = 25, r = 8;
		s.r().drawRoundedSquare(x, y, r, w, h);
		const int trX = x + w - r, trY = y + r;
		// The top-right corner's arc, counted from its centre outward (column, row up).
		const std::vector<XY> arc = {{1, 8}, {2, 8}, {3, 7}, {4, 7}, {5, 6}, {8, 1}, {8, 2}, {7, 3}, {7, 4}, {6, 5}};
		std::set<XY> corner;
		for (const XY &p : arc) {
			EXPECT_EQ(s.at(trX + p.first, trY - p.second), s.ink.fg) << fl.name << " " << p.first << "," << p.second;
			corner.insert(p);
		}
		// Nothing else of that corner's quadrant beyond the edge runs and strips.
		for (int dy = 1; dy < r; ++dy) {
			for (int dx = 1; dx <= r; ++dx) {
				if (!corner.count({dx, dy}))
					EXPECT_EQ(s.at(trX + dx, trY - dy), s.ink.bg) << fl.name << " " << dx << "," << dy;
			}
		}
		// The top row holds the edge run and the arcs' first points (1, 8) and (2, 8).
		EXPECT_EQ(s.at(x + r - 2, y), s.ink.fg);
		EXPECT_EQ(s.at(x + r - 3, y), s.ink.bg);

		// Radius 10: the last points are (6, 8) and (8, 6); (7, 7) is the interior's.
		InkScene t(fl.format, false, 40, 40);
		t.r().setBackgroundColor(255, 0, 0);
		t.r().setFillMode(VectorRenderer::kFillModeBackground);
		t.r().drawRoundedSquare(x, y, 10, w, h);
		EXPECT_EQ(t.at(x + w - 10 + 6, y + 10 - 8), t.ink.fg) << fl.name;
		EXPECT_EQ(t.at(x + w - 10 + 7, y + 10 - 7), VectorTest::pixelOf(fl.format, 255, 0, 0)) << fl.name;
		InkScene u(fl.format, false, 40, 40);
		u.r().drawRoundedSquare(x, y, 10, w, h);
		EXPECT_EQ(u.at(x + w - 10 + 7, y + 10 - 7), u.ink.bg) << fl.name;
	}
}

TEST(VectorRounded, SmallRadiiHaveNoArcsAndNarrowShapesNothing) {
	for (const Flavour &fl : plainFlavours()) {
		InkScene s(fl.format, false, 10, 8);
		s.r().drawRoundedSquare(1, 1, 2, 6, 5);
		EXPECT_EQ(s.art(), Art({"..........", "...###....", "..........", ".#.....#..", ".#.....#..", ".#.....#..",
		                        "...###....", ".........."}))
		    << fl.name;
		InkScene n(fl.format, false, 10, 8);
		n.r().setFillMode(VectorRenderer::kFillModeForeground);
		n.r().drawRoundedSquare(1, 1, 3, 1, 5);
		n.r().drawRoundedSquare(1, 1, 3, 5, 1);
		n.r().drawRoundedSquare(1, 1, 0, 5, 5);
		n.r().drawRoundedSquare(5, 1, 3, 5, 5); // x + w = 10: fits the test, not the last column
		const std::set<XY> got = drawn(n);
		for (const XY &p : got)
			EXPECT_GE(p.first, 5) << fl.name;
		EXPECT_EQ(n.surface.guardDamage(), "") << fl.name;
	}
}

TEST(VectorRounded, RadiusShrinksToFit) {
	for (const Flavour &fl : plainFlavours()) {
		InkScene a(fl.format, false, 12, 32);
		a.r().drawRoundedSquare(0, 0, 20, 9, 30);
		InkScene b(fl.format, false, 12, 32);
		b.r().drawRoundedSquare(0, 0, 4, 9, 30);
		EXPECT_EQ(a.art(), b.art()) << fl.name;
		EXPECT_EQ(a.at(4, 0), a.ink.fg);
		EXPECT_EQ(a.at(2, 0), a.ink.bg); // the arc of radius 4 begins at (3, 0)
	}
}

TEST(VectorRounded, WideBordersAreOpaqueAndLimitedToTheRadius) {
	for (const Flavour &fl : plainFlavours()) {
		InkScene s(fl.format, false, 40, 40);
		s.r().setStrokeWidth(2);
		s.r().drawRoundedSquare(2, 2, 8, 30, 30);
		// Passes of radius 8 and 7: the second row's edge run is one pixel wider each side.
		EXPECT_EQ(s.at(2 + 8, 2), s.ink.fg);
		EXPECT_EQ(s.at(2 + 5, 2), s.ink.bg);
		EXPECT_EQ(s.at(2 + 7, 3), s.ink.fg);
		EXPECT_EQ(s.at(2 + 30 - 7, 3), s.ink.fg);

		// A border wider than r + 1 draws as one of r + 1.
		InkScene wide(fl.format, false, 20, 20), limited(fl.format, false, 20, 20);
		wide.r().setStrokeWidth(9);
		wide.r().drawRoundedSquare(2, 2, 3, 12, 12);
		limited.r().setStrokeWidth(4);
		limited.r().drawRoundedSquare(2, 2, 3, 12, 12);
		EXPECT_EQ(wide.art(), limited.art()) << fl.name;
		EXPECT_EQ(wide.surface.guardDamage(), "") << fl.name;
	}
}

TEST(VectorRounded, BevelledBorderIsDrawnTwiceWithFadingAlphas) {
	const PixelFormat f = PixelFormat::createFormatARGB8888();
	InkScene s(f, false, 30, 30);
	s.r().setBevelColor(255, 255, 255);
	s.r().setBevelSize(1);
	const int x = 2, y = 2, w = 20, h = 20, r = 6;
	s.r().drawRoundedSquare(x, y, r, w, h);
	auto channel = [&](int px, int py) { return (int)(s.at(px, py) & 0xFF); };
	EXPECT_EQ(channel(x + 10, y), 255);          // 0, then 255
	EXPECT_EQ(channel(x + 10, y + h), 255);      // 255, then 0
	EXPECT_EQ(channel(x + w, y + 10), 126 + 15); // 127, then 31
	EXPECT_EQ(channel(x, y + 10), 62 + 95);      // 63, then 127
	// The arcs fade between the edges' alphas: strictly between black and white somewhere.
	int partial = 0;
	for (int py = y; py < y + r; ++py) {
		for (int px = x + w - r; px <= x + w; ++px)
			partial += channel(px, py) > 0 && channel(px, py) < 255;
	}
	EXPECT_GT(partial, 0);

	// On palette pixels a bevel border writes only where the alpha reaches 128.
	InkScene p(PixelFormat::createFormatCLUT8(), false, 30, 30);
	p.r().setBevelSize(1);
	p.r().drawRoundedSquare(x, y, r, w, h);
	EXPECT_EQ(p.at(x + 10, y), 0u);
	EXPECT_EQ(p.at(x + 10, y + h), 0u);
	EXPECT_EQ(p.at(x + w, y + 10), 7u); // 127 then 31
	EXPECT_EQ(p.at(x, y + 10), 7u);     // 63 then 127
}

TEST(VectorRounded, StrokeAndFillSwitchPartsOff) {
	for (const Flavour &fl : VectorTest::allFlavours()) {
		InkScene s(fl.format, fl.antialias, 20, 20);
		s.r().setStrokeWidth(0);
		s.r().setShadowOffset(2);
		s.r().drawRoundedSquare(2, 2, 3, 10, 10); // no border, no fill, no shadow
		EXPECT_TRUE(drawn(s).empty()) << fl.name;
		InkScene t(fl.format, fl.antialias, 20, 20);
		t.r().setStrokeWidth(0);
		t.r().setFillMode(VectorRenderer::kFillModeForeground);
		t.r().drawRoundedSquare(2, 2, 3, 10, 10);
		EXPECT_EQ(t.at(7, 7), t.ink.fg) << fl.name;
		EXPECT_EQ(t.at(2, 2), t.ink.bg) << fl.name;
	}
}

TEST(VectorRounded, ShadowOnlyWhenItFitsAndTheShapeIsTallEnough) {
	const PixelFormat f = PixelFormat::createFormatARGB8888();
	struct Case {
		int y, h, o;
		bool shadow;
	};
	const std::vector<Case> cases = {
	    {2, 10, 2, true},  // h > 2o + 2
	    {2, 6, 2, false},  // h = 2o + 2
	    {2, 17, 2, false}, // y + h + o = 21 is not below the height 21
	    {2, 16, 2, true},
	};
	for (const Case &c : cases) {
		VectorTest::Scene s(f, false, 21, 21, 0xFFFFFFFF);
		s.r().setFillMode(VectorRenderer::kFillModeForeground);
		s.r().setShadowOffset(c.o);
		s.r().drawRoundedSquare(2, c.y, 3, 10, c.h);
		EXPECT_EQ(s.at(2 + 10 + 1, c.y + c.h / 2) != 0xFFFFFFFF, c.shadow) << c.h << " " << c.o;
	}
}

TEST(VectorRounded, GradientInteriorDithersFromTheShapesTop) {
	const PixelFormat f = PixelFormat::createFormatARGB8888();
	VectorTest::Open<Graphics::VectorRendererSpec<uint32>> probe(f);
	probe.setGradientColors(0, 0, 0, 0, 0, 64);
	const int x = 3, y = 2, w = 20, h = 30, r = 6;
	InkScene s(f, false, 30, 36);
	s.r().setGradientColors(0, 0, 0, 0, 0, 64);
	s.r().setFillMode(VectorRenderer::kFillModeGradient);
	s.r().setStrokeWidth(0);
	s.r().drawRoundedSquare(x, y, r, w, h);
	// The first step (p, q) = (1, 6): its row TL.y - q is the shape's first row; its
	// right-hand end pixel takes the undithered colour of that row.
	EXPECT_EQ(s.at(x + w - r + 1, y), probe.gradientColorAt(0, h));
	// Middle rows run the full width, to the last one at y + h - r + 1.
	probe.buildGradientTable(h);
	std::vector<uint32> row(w + 1);
	probe.fillGradientRow(row.data(), w + 1, x, h - r + 1);
	for (int i = 0; i <= w; ++i)
		EXPECT_EQ(s.at(x + i, y + h - r + 1), row[i]) << i;
}

// Triangles: orientations, the three steppings of the sides, fill modes and outlines.
#include "renderer_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using Graphics::PixelFormat;
using Graphics::VectorRenderer;
using VectorTest::Flavour;
using VectorTest::InkScene;

typedef std::vector<std::string> Art;

namespace {

const PixelFormat kARGB = PixelFormat::createFormatARGB8888();

// The white channel of each pixel of a row, from column x0 on.
std::vector<int> rowChannels(const InkScene &s, int y, int x0, int n) {
	std::vector<int> out;
	for (int x = x0; x < x0 + n; ++x)
		out.push_back((int)(s.at(x, y) & 0xFF));
	return out;
}

// 255 * alpha / 256: white blended at alpha over black.
int over(int alpha) {
	return 255 * alpha / 256;
}

} // namespace

TEST(VectorTriangles, SteepTopTriangleStepsItsSidesIn8Point8) {
	InkScene s(kARGB, false, 14, 14);
	s.r().setStrokeWidth(0);
	s.r().setFillMode(VectorRenderer::kFillModeForeground);
	const int x = 2, y = 1;
	s.r().drawTriangle(x, y, 10, 10, VectorRenderer::kTriangleTop);
	EXPECT_EQ(rowChannels(s, y + 10, x, 10), std::vector<int>(10, over(50)));
	// Rows y + 9 up to y + 1: the edge columns and their alphas.
	const int left[9] = {0, 1, 1, 2, 2, 3, 3, 4, 4};
	const int alpha[9] = {9, 64, 18, 73, 28, 82, 37, 92, 46};
	for (int i = 0; i < 9; ++i) {
		const int row = y + 9 - i;
		std::vector<int> expected(14, 0);
		for (int c = x + left[i] + 1; c < x + 9 - left[i]; ++c)
			expected[c] = 255;
		expected[x + left[i]] = expected[x + 9 - left[i]] = over(alpha[i]);
		EXPECT_EQ(rowChannels(s, row, 0, 14), expected) << "row " << row;
	}
	EXPECT_EQ(rowChannels(s, y, 0, 14), std::vector<int>(14, 0));
}

TEST(VectorTriangles, BottomTrianglesAt45DegreesAndSteep) {
	InkScene s(kARGB, false, 12, 12);
	s.r().setFillMode(VectorRenderer::kFillModeForeground);
	s.r().setStrokeWidth(0);
	s.r().drawTriangle(0, 0, 10, 5, VectorRenderer::kTriangleBottom); // hw = h
	EXPECT_EQ(rowChannels(s, 0, 0, 10), std::vector<int>(10, over(50)));
	for (int i = 1; i <= 4; ++i) {
		EXPECT_EQ(s.at(i, i) & 0xFF, (uint32)over(100)) << i;
		EXPECT_EQ(s.at(9 - i, i) & 0xFF, (uint32)over(100)) << i;
		EXPECT_EQ(s.at(i - 1, i) & 0xFF, 0u) << i;
	}
	InkScene t(kARGB, false, 12, 12);
	t.r().setFillMode(VectorRenderer::kFillModeForeground);
	t.r().setStrokeWidth(0);
	t.r().drawTriangle(0, 0, 7, 4, VectorRenderer::kTriangleBottom);
	EXPECT_EQ(rowChannels(t, 1, 0, 7), std::vector<int>({0, over(80), 255, 255, 255, over(80), 0}));
	EXPECT_EQ(rowChannels(t, 2, 0, 7), std::vector<int>({0, over(20), 255, 255, 255, over(20), 0}));
	EXPECT_EQ(rowChannels(t, 3, 0, 7), std::vector<int>({0, 0, over(60), 255, over(60), 0, 0}));
}

TEST(VectorTriangles, OrientationComesFromTheDynamicValueFirst) {
	struct Case {
		uint32 dynamic;
		VectorRenderer::TriangleOrientation arg;
		bool drawn;
	};
	const std::vector<Case> cases = {
	    {0, VectorRenderer::kTriangleAuto, false},
	    {0, (VectorRenderer::TriangleOrientation)5, false},
	    {0, VectorRenderer::kTriangleLeft, true},
	    {5, VectorRenderer::kTriangleTop, false}, // a tab's value is no orientation
	    {0x80000000u, VectorRenderer::kTriangleTop, false},
	    {2, VectorRenderer::kTriangleAuto, true},
	};
	for (const Case &c : cases) {
		InkScene s(kARGB, false, 12, 12);
		Graphics::DrawStep step;
		step.drawFunction = &VectorRenderer::stepVoid;
		step.fillMode = VectorRenderer::kFillModeForeground;
		s.r().drawStep(Common::Rect(12, 12), Common::Rect(12, 12), step, c.dynamic);
		s.r().drawTriangle(1, 1, 8, 8, c.arg);
		EXPECT_EQ(s.at(5, 5) != s.ink.bg, c.drawn) << c.dynamic << " " << (int)c.arg;
	}
}

TEST(VectorTriangles, OutlinesAndStrokes) {
	// Stroke 2 with no fill draws nothing.
	InkScene none(kARGB, false, 12, 12);
	none.r().setStrokeWidth(2);
	none.r().drawTriangle(1, 1, 8, 8, VectorRenderer::kTriangleTop);
	EXPECT_EQ(none.surface.guardDamage(), "");
	for (int y = 0; y < 12; ++y) {
		for (int x = 0; x < 12; ++x)
			ASSERT_EQ(none.at(x, y), none.ink.bg);
	}
	// Stroke 1 with no fill: the edge pixels in pixel value 0 over a base blended with 0.
	VectorTest::Scene grey(kARGB, false, 12, 12, 0xFF808080);
	grey.r().setStrokeWidth(1);
	grey.r().drawTriangle(0, 0, 10, 5, VectorRenderer::kTriangleBottom);
	EXPECT_EQ(grey.at(1, 1), 0u);
	EXPECT_EQ(grey.at(8, 1), 0u);
	EXPECT_EQ(grey.at(4, 1), 0xFF808080u);
	EXPECT_EQ(grey.at(4, 0), 0xFF676767u); // 128 * (256 - 50) / 256
	// Stroke 1 with the background fill: the filled triangle, its edges then set in the
	// foreground colour and its base blended again.
	InkScene bg(kARGB, false, 12, 12);
	bg.r().setBackgroundColor(255, 0, 0);
	bg.r().setFillMode(VectorRenderer::kFillModeBackground);
	bg.r().drawTriangle(0, 0, 10, 5, VectorRenderer::kTriangleBottom);
	EXPECT_EQ(bg.at(1, 1), 0xFFFFFFFFu);
	EXPECT_EQ(bg.at(4, 2), 0xFFFF0000u);
	// Red at 50 over black (49, 0, 0), then white at 50 over that.
	EXPECT_EQ(bg.at(4, 0), 0xFF593131u);
}

TEST(VectorTriangles, OnePixelWideTrianglesBlendTwice) {
	InkScene v(kARGB, false, 6, 6);
	v.r().setFillMode(VectorRenderer::kFillModeForeground);
	v.r().setStrokeWidth(0);
	v.r().drawTriangle(2, 0, 1, 3, VectorRenderer::kTriangleBottom);
	const int twice = over(100) + (255 - over(100)) * 100 / 256;
	EXPECT_EQ(std::vector<int>({(int)(v.at(2, 0) & 0xFF), (int)(v.at(2, 1) & 0xFF), (int)(v.at(2, 2) & 0xFF)}),
	          std::vector<int>({over(50), twice, twice}));
	InkScene h(kARGB, false, 6, 6);
	h.r().setFillMode(VectorRenderer::kFillModeForeground);
	h.r().setStrokeWidth(0);
	h.r().drawTriangle(0, 2, 3, 1, VectorRenderer::kTriangleRight);
	EXPECT_EQ(rowChannels(h, 2, 0, 3), std::vector<int>({over(50), twice, twice}));
}

TEST(VectorTriangles, PalettePixelsShowOnlyTheirInteriors) {
	// Every alpha of a triangle is at most 100: the 8-bit blend never writes.
	InkScene s(PixelFormat::createFormatCLUT8(), false, 12, 12);
	s.r().setFillMode(VectorRenderer::kFillModeForeground);
	s.r().setStrokeWidth(0);
	s.r().drawTriangle(0, 0, 10, 5, VectorRenderer::kTriangleBottom);
	EXPECT_EQ(s.art(),
	          Art({"............", "..######....", "...####.....", "....##......", "............", "............",
	               "............", "............", "............", "............", "............", "............"}));
}

TEST(VectorTriangles, EveryShapeStaysInItsBoxAndOnTheSurface) {
	struct Case {
		int x, y, w, h;
		VectorRenderer::TriangleOrientation o;
	};
	// Flat ones (w / 2 > h, h / 2 > w), whose base line is one pixel longer than the box, also
	// with that pixel past the surface; ones ending on the far edges, ones off the near edges.
	const std::vector<Case> cases = {
	    {1, 1, 18, 4, VectorRenderer::kTriangleTop},     {1, 1, 18, 4, VectorRenderer::kTriangleBottom},
	    {1, 1, 3, 16, VectorRenderer::kTriangleLeft},    {1, 1, 3, 16, VectorRenderer::kTriangleRight},
	    {2, 1, 18, 4, VectorRenderer::kTriangleBottom},  {1, 2, 3, 18, VectorRenderer::kTriangleRight},
	    {2, 16, 18, 4, VectorRenderer::kTriangleTop},    {16, 2, 4, 18, VectorRenderer::kTriangleLeft},
	    {4, 12, 8, 8, VectorRenderer::kTriangleTop},     {12, 4, 8, 8, VectorRenderer::kTriangleLeft},
	    {-3, -2, 8, 8, VectorRenderer::kTriangleBottom}, {-3, 5, 8, 8, VectorRenderer::kTriangleRight},
	};
	for (const Flavour &fl : VectorTest::allFlavours()) {
		for (const Case &c : cases) {
			for (VectorRenderer::FillMode fill : {VectorRenderer::kFillModeNone, VectorRenderer::kFillModeForeground,
			                                      VectorRenderer::kFillModeGradient}) {
				InkScene s(fl.format, fl.antialias, 20, 20);
				s.r().setFillMode(fill);
				s.r().setGradientColors(255, 255, 255, 255, 255, 255);
				s.r().setStrokeWidth(1);
				s.r().drawTriangle(c.x, c.y, c.w, c.h, c.o);
				EXPECT_EQ(s.surface.guardDamage(), "") << fl.name;
				// The box, moved one row (column) for the triangles that point up (left), and the
				// pixel a flat base line has past it.
				const bool up = c.o == VectorRenderer::kTriangleTop, left = c.o == VectorRenderer::kTriangleLeft;
				const bool vertical = up || c.o == VectorRenderer::kTriangleBottom;
				const int baseRow = up ? c.y + c.h : c.y, baseColumn = left ? c.x + c.w : c.x;
				for (int y = 0; y < 20; ++y) {
					for (int x = 0; x < 20; ++x) {
						const bool inBox =
						    x >= c.x + left && x < c.x + c.w + left && y >= c.y + up && y < c.y + c.h + up;
						const bool baseEnd = vertical ? c.w / 2 > c.h && y == baseRow && x == c.x + c.w
						                              : c.h / 2 > c.w && x == baseColumn && y == c.y + c.h;
						if (!inBox && !baseEnd)
							EXPECT_EQ(s.at(x, y), s.ink.bg) << fl.name << " " << x << "," << y;
					}
				}
			}
		}
	}
}

TEST(VectorTriangles, FlatTrianglesNarrowTowardTheirApex) {
	InkScene s(kARGB, false, 24, 8);
	s.r().setFillMode(VectorRenderer::kFillModeForeground);
	s.r().setStrokeWidth(0);
	s.r().drawTriangle(2, 1, 20, 5, VectorRenderer::kTriangleTop);
	// The base line is w + 1 pixels, columns x to x + w.
	std::vector<int> base(24, 0);
	std::fill(base.begin() + 2, base.begin() + 23, over(50));
	EXPECT_EQ(rowChannels(s, 6, 0, 24), base);
	InkScene t(kARGB, false, 8, 24);
	t.r().setFillMode(VectorRenderer::kFillModeForeground);
	t.r().setStrokeWidth(0);
	t.r().drawTriangle(1, 2, 5, 20, VectorRenderer::kTriangleRight);
	for (int y = 0; y < 24; ++y)
		EXPECT_EQ(t.at(1, y) & 0xFF, (uint32)(y >= 2 && y <= 22 ? over(50) : 0)) << y;
	int previous = 21;
	for (int row = 5; row >= 2; --row) {
		int covered = 0;
		for (int x = 0; x < 24; ++x)
			covered += (s.at(x, row) & 0xFF) != 0;
		EXPECT_LT(covered, previous) << row;
		EXPECT_GT(covered, 0) << row;
		previous = covered;
	}
}

TEST(VectorTriangles, SquareBoxTrianglesByLineStepping) {
	VectorTest::Open<Graphics::VectorRendererSpec<uint32>> r(kARGB);
	InkScene s(kARGB, false, 6, 6);
	r.setSurface(&s.surface.surface());
	r.triangleVerticalSquare(0, 0, 4, true, 0xFFFFFFFF, VectorRenderer::kFillModeForeground);
	EXPECT_EQ(s.art(), Art({"####..", "####..", ".##...", ".##...", "......", "......"}));
	InkScene t(kARGB, false, 6, 6);
	r.setSurface(&t.surface.surface());
	r.triangleHorizontalSquare(0, 0, 4, true, 0xFFFFFFFF, VectorRenderer::kFillModeForeground);
	EXPECT_EQ(t.art(), Art({"##....", "####..", "####..", "##....", "......", "......"}));
}

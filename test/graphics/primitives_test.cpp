/*
 * Draws lines, rectangles, polygons and ellipses and fills regions, then compares the result with
 * points or pictures written out by hand. Shapes go either to a recorder, which keeps the plotted
 * points without clipping, or to a small surface that is turned into rows of text. The recorder is
 * the stricter judge of strays, order and repeated pixels, and the surface shows clipping and
 * pixel sizes. Flood fills are seeded first and run afterwards, either on the surface itself or on
 * a separate mask.
 */
#include "graphics/primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using Graphics::FloodFill;
using Graphics::PixelFormat;
using Graphics::Primitives;
using Graphics::Surface;

namespace {

// The x coordinate comes first, so sets and maps of points are sorted by column and then by row.
typedef std::pair<int, int> XY;

// Records every plotted point in order; the runs are the base's, so they arrive as points.
class Recorder : public Primitives {
public:
	// Repeats and order are kept. Comparing this list checks the path of the drawing, comparing
	// set() checks just its shape.
	std::vector<XY> points;
	// Colour and target are ignored, which is why the tests can pass nullptr as the surface.
	void drawPoint(int x, int y, uint32, void *) override { points.push_back(XY(x, y)); }

	// A pixel that was plotted twice shows here as 2, while set() would hide it.
	std::map<XY, int> counts() const {
		std::map<XY, int> c;
		for (const XY &p : points)
			++c[p];
		return c;
	}
	std::set<XY> set() const { return std::set<XY>(points.begin(), points.end()); }
};

// Ties the pixels to the scope: Surface needs an explicit free, and a failed ASSERT leaves the
// test early.
struct OwnedSurface : Surface {
	OwnedSurface(int16 width, int16 height, const PixelFormat &f = PixelFormat::createFormatCLUT8()) {
		create(width, height, f);
	}
	~OwnedSurface() { free(); }
};

// A 1-byte surface as rows of text: '#' for colour 1, '.' for 0, a digit otherwise.
std::vector<std::string> picture(const Surface &s) {
	std::vector<std::string> rows;
	for (int y = 0; y < s.h; ++y) {
		std::string row;
		for (int x = 0; x < s.w; ++x) {
			const uint32 p = s.getPixel(x, y);
			// Only the last decimal digit is shown, so colours 7 and 17 look alike; the pictures
			// here stay below 10.
			row += p == 0 ? '.' : p == 1 ? '#' : (char)('0' + p % 10);
		}
		rows.push_back(row);
	}
	return rows;
}

} // namespace

TEST(PrimitivesLine, PlotsBresenhamPointsFromTheFirstEndToTheSecond) {
	struct Case {
		int x0, y0, x1, y1;
		std::vector<XY> expected;
	};
	// The minor axis follows the nearest row: from 0,0 to 5,2 the ideal heights are 0.4, 0.8, 1.2
	// and 1.6, which round to 0, 1, 1 and 2. In the tie from 0,0 to 4,2 the height at x = 1 is
	// exactly 0.5 and stays at 0.
	const Case cases[] = {
	    {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
	    {0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
	    {3, 4, 3, 4, {{3, 4}}},
	    // An exact tie does not step the minor axis.
	    {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
	    // Steep, and walking backwards.
	    {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
	    {5, 2, 0, 0, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
	    {0, 0, -3, 0, {{0, 0}, {-1, 0}, {-2, 0}, {-3, 0}}},
	};
	for (const Case &c : cases) {
		Recorder r;
		r.drawLine(c.x0, c.y0, c.x1, c.y1, 1, nullptr);
		// Whole lists are compared, so a repeated end point or a reversed walk fails as well.
		EXPECT_EQ(r.points, c.expected) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
	}
}

TEST(PrimitivesLine, ThickLinesStampThePenAndAnEmptyPenDrawsNothing) {
	Recorder thin, thick;
	thin.drawLine(0, 0, 5, 2, 1, nullptr);
	thick.drawThickLine(0, 0, 5, 2, 2, 1, 1, nullptr);
	// The expected order is the complete line once for each pen offset, first at 0 and then one
	// column to the right, not the whole pen at each point.
	std::vector<XY> expected = thin.points;
	for (const XY &p : thin.points)
		expected.push_back(XY(p.first + 1, p.second));
	EXPECT_EQ(thick.points, expected);

	Recorder pen11;
	pen11.drawThickLine(0, 0, 5, 2, 1, 1, 1, nullptr);
	EXPECT_EQ(pen11.points, thin.points);

	// One zero or negative dimension is enough to make the pen empty, even when the other is
	// positive.
	for (const XY &pen : {XY(0, 1), XY(1, 0), XY(-2, 3)}) {
		Recorder none;
		none.drawThickLine(0, 0, 5, 2, pen.first, pen.second, 1, nullptr);
		EXPECT_TRUE(none.points.empty()) << pen.first << "x" << pen.second;
	}
}

TEST(PrimitivesLine, WideLinesSpanAcrossTheLine) {
	// Diagonal, thickness 3: a span of 4 from 2 above the line at every column.
	Recorder diagonal;
	// Measured down a column, a diagonal band of thickness 3 is 3 times the root of 2 high, about
	// 4.2, hence spans of 4.
	diagonal.drawWideLine(0, 0, 10, 10, 3, 1, nullptr);
	std::set<XY> expected;
	for (int x = 0; x <= 10; ++x)
		for (int y = x - 2; y <= x + 1; ++y)
			expected.insert(XY(x, y));
	EXPECT_EQ(diagonal.set(), expected);
	// Equal sizes mean that none of the 44 pixels was plotted twice.
	EXPECT_EQ(diagonal.points.size(), expected.size());

	// From the other end: the same pixels.
	Recorder reversed;
	reversed.drawWideLine(10, 10, 0, 0, 3, 1, nullptr);
	// The set is compared here and not the list, because the walk from the other end may visit the
	// pixels in another order.
	EXPECT_EQ(reversed.set(), expected);

	// Axis-parallel lines are rectangles centred on the line.
	Recorder vertical;
	// Thickness 3 around column 5 covers columns 4 to 6. The ends stay at rows 0 and 9, so the
	// line gets wider but not longer.
	vertical.drawWideLine(5, 9, 5, 0, 3, 1, nullptr);
	expected.clear();
	for (int x = 4; x <= 6; ++x)
		for (int y = 0; y <= 9; ++y)
			expected.insert(XY(x, y));
	EXPECT_EQ(vertical.set(), expected);

	Recorder horizontal;
	// An even thickness has no middle row: with 2 the extra row lies above the line, at y = 2.
	horizontal.drawWideLine(0, 3, 4, 3, 2, 1, nullptr);
	expected.clear();
	for (int x = 0; x <= 4; ++x)
		for (int y = 2; y <= 3; ++y)
			expected.insert(XY(x, y));
	EXPECT_EQ(horizontal.set(), expected);

	// A thickness of 0 draws the one-pixel line, also along an axis.
	Recorder zero, one;
	zero.drawWideLine(1, 1, 4, 1, 0, 1, nullptr);
	one.drawWideLine(1, 1, 4, 1, 1, 1, nullptr);
	EXPECT_EQ(zero.set(), one.set());
	EXPECT_EQ(one.set(), (std::set<XY>{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));
	Recorder zeroDiagonal;
	zeroDiagonal.drawWideLine(0, 0, 3, 3, 0, 1, nullptr);
	EXPECT_EQ(zeroDiagonal.points, (std::vector<XY>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
}

TEST(PrimitivesRect, ExclusiveOutlinesPlotCornersTwiceInclusiveOnesEveryPixelOnce) {
	Recorder exclusive;
	// Right and bottom are exclusive, so the pixels run from 0,0 to 3,2. A corner belongs to a
	// horizontal and a vertical edge and is plotted by both.
	exclusive.drawRect(Common::Rect(0, 0, 4, 3), 1, nullptr);
	const std::map<XY, int> c = exclusive.counts();
	EXPECT_EQ(c.size(), 10u); // the border of 4 x 3
	EXPECT_EQ(c.at(XY(0, 0)), 2);
	EXPECT_EQ(c.at(XY(3, 2)), 2);
	EXPECT_EQ(c.at(XY(1, 0)), 1);

	// Inclusive outlines of every small size, also one and two pixels across.
	for (int w = 0; w <= 4; ++w) {
		for (int h = 0; h <= 3; ++h) {
			Recorder r;
			// Right and bottom belong to the shape here: w = 0 is a rectangle one pixel wide,
			// whose left and right edges are the same column.
			r.drawRectInclusive(Common::Rect(2, 1, 2 + w, 1 + h), 1, nullptr);
			std::map<XY, int> expected;
			for (int x = 2; x <= 2 + w; ++x)
				for (int y = 1; y <= 1 + h; ++y)
					if (x == 2 || x == 2 + w || y == 1 || y == 1 + h)
						expected[XY(x, y)] = 1;
			// Comparing counts and not sets is what catches a double plot where two edges meet or
			// coincide.
			EXPECT_EQ(r.counts(), expected) << w << "x" << h;
		}
	}
}

TEST(PrimitivesRect, FilledRectanglesAndEmptyOnes) {
	Recorder filled, inclusive;
	// Two spellings of the same 3 x 2 block, once with exclusive and once with inclusive right and
	// bottom.
	filled.drawFilledRect(Common::Rect(1, 1, 4, 3), 1, nullptr);
	inclusive.drawFilledRectInclusive(Common::Rect(1, 1, 3, 2), 1, nullptr);
	EXPECT_EQ(filled.counts(), inclusive.counts());
	EXPECT_EQ(filled.points.size(), 6u);

	// An empty exclusive rectangle draws nothing, however it is drawn.
	for (const Common::Rect &r : {Common::Rect(3, 3, 3, 8), Common::Rect(3, 3, 8, 3)}) {
		// The rectangles lack either width or height. The rounded forms are included because
		// corner arcs could plot points even when there is no area between them.
		Recorder rec;
		rec.drawFilledRect(r, 1, nullptr);
		rec.drawRect(r, 1, nullptr);
		rec.drawRoundRect(r, 2, 1, false, nullptr);
		rec.drawRoundRect(r, 2, 1, true, nullptr);
		EXPECT_TRUE(rec.points.empty());
	}
}

TEST(PrimitivesRoundRect, ArcZeroIsThePlainOutline) {
	OwnedSurface s(12, 8);
	// The surface is two columns and two rows larger than the rectangle, so an edge drawn one
	// pixel too far would be visible.
	s.drawRoundRect(Common::Rect(0, 0, 10, 6), 0, 1, false);
	EXPECT_EQ(picture(s), (std::vector<std::string>{
	                          "##########..",
	                          "#........#..",
	                          "#........#..",
	                          "#........#..",
	                          "#........#..",
	                          "##########..",
	                          "............",
	                          "............",
	                      }));
	// And the tall form, filled.
	OwnedSurface t(5, 7);
	// Three columns by six rows, so the height is the longer side this time, unlike the wide
	// outline above.
	t.drawRoundRect(Common::Rect(1, 1, 4, 7), 0, 1, true);
	EXPECT_EQ(picture(t), (std::vector<std::string>{
	                          ".....",
	                          ".###.",
	                          ".###.",
	                          ".###.",
	                          ".###.",
	                          ".###.",
	                          ".###.",
	                      }));
}

TEST(PrimitivesRoundRect, CornersAreQuarterCircles) {
	OwnedSurface s(12, 9);
	// Radius 3 puts the upper left centre at 3,3. The plotted corner pixels 2,0 and 1,1 and 0,2
	// lie about 3.2, 2.8 and 3.2 away from it.
	s.drawRoundRect(Common::Rect(0, 0, 12, 9), 3, 1, false);
	EXPECT_EQ(picture(s), (std::vector<std::string>{
	                          "..########..",
	                          ".#........#.",
	                          "#..........#",
	                          "#..........#",
	                          "#..........#",
	                          "#..........#",
	                          "#..........#",
	                          ".#........#.",
	                          "..########..",
	                      }));
}

TEST(PrimitivesRoundRect, ArcsBeyondHalfTheSizeStayInsideTheRectangle) {
	struct Case {
		Common::Rect rect;
		int arc;
	};
	const Case cases[] = {
	    {Common::Rect(2, 2, 9, 20), 5},   // tall, arc just above half the width
	    {Common::Rect(2, 2, 9, 20), 30},  // tall, arc far beyond the width
	    {Common::Rect(2, 2, 30, 9), 30},  // wide
	    {Common::Rect(2, 2, 12, 12), 40}, // square
	};
	for (const Case &c : cases) {
		for (bool filled : {false, true}) {
			Recorder r;
			// Recorded and not drawn on a surface, because a surface would clip the strays this
			// test looks for.
			r.drawRoundRect(c.rect, c.arc, 1, filled, nullptr);
			// Without this check a shape that plotted nothing would pass the loop below.
			ASSERT_FALSE(r.points.empty());
			for (const XY &p : r.points) {
				EXPECT_TRUE(p.first >= c.rect.left && p.first < c.rect.right && p.second >= c.rect.top &&
				            p.second < c.rect.bottom)
				    << "arc " << c.arc << (filled ? " filled" : "") << " plots " << p.first << "," << p.second;
			}
		}
	}
	OwnedSurface s(9, 12);
	// Column 3 is the middle of the seven, so two columns out gives the sides at 1 and 5, inside
	// the rectangle's own 0 to 6.
	s.drawRoundRect(Common::Rect(0, 0, 7, 12), 5, 1, false);
	// The corner centres meet in the middle column; the walk stops 2 columns out.
	EXPECT_EQ(picture(s), (std::vector<std::string>{
	                          ".#####...",
	                          ".#...#...",
	                          ".#...#...",
	                          ".#...#...",
	                          ".#...#...",
	                          ".#...#...",
	                          ".#...#...",
	                          ".#...#...",
	                          ".#...#...",
	                          ".#...#...",
	                          ".#...#...",
	                          ".#####...",
	                      }));
}

TEST(PrimitivesPolygon, FillsRowsInsideTheBoxAndClampsRuns) {
	const int xs[] = {1, 9, 1};
	const int ys[] = {0, 4, 8};
	OwnedSurface whole(11, 9);
	// The right side moves two columns per row: row 1 runs from 1 to 3 and row 4 from 1 to 9. The
	// row of the top corner stays empty, while the bottom corner gets its pixel.
	whole.drawPolygonScan(xs, ys, 3, Common::Rect(0, 0, 11, 9), 1);
	EXPECT_EQ(picture(whole), (std::vector<std::string>{
	                              "...........",
	                              ".###.......",
	                              ".#####.....",
	                              ".#######...",
	                              ".#########.",
	                              ".#######...",
	                              ".#####.....",
	                              ".###.......",
	                              ".#.........",
	                          }));

	OwnedSurface boxed(11, 9);
	// The box cuts the runs and does not move them: row 2 goes from 1..5 to 3..5, and row 3 from
	// 1..7 to 3..6.
	boxed.drawPolygonScan(xs, ys, 3, Common::Rect(3, 2, 6, 6), 1);
	// Rows 2 to 5 only; the runs end on bbox.right itself.
	EXPECT_EQ(picture(boxed), (std::vector<std::string>{
	                              "...........",
	                              "...........",
	                              "...###.....",
	                              "...####....",
	                              "...####....",
	                              "...####....",
	                              "...........",
	                              "...........",
	                              "...........",
	                          }));

	Recorder none;
	// No corners, or no arrays in spite of a count of 3, end the call before anything is read or
	// plotted.
	none.drawPolygonScan(xs, ys, 0, Common::Rect(0, 0, 11, 9), 1, nullptr);
	none.drawPolygonScan(nullptr, nullptr, 3, Common::Rect(0, 0, 11, 9), 1, nullptr);
	EXPECT_TRUE(none.points.empty());
}

TEST(PrimitivesEllipse, OutlineAndFilledShapes) {
	OwnedSurface outline(11, 8), filled(11, 8);
	// Both corners belong to the ellipse, so it is 9 wide and 6 high. An even height has no single
	// middle row, so rows 3 and 4 are equally wide.
	outline.drawEllipse(1, 1, 9, 6, 1, false);
	filled.drawEllipse(1, 1, 9, 6, 1, true);
	EXPECT_EQ(picture(outline), (std::vector<std::string>{
	                                "...........",
	                                "...#####...",
	                                "..#.....#..",
	                                ".#.......#.",
	                                ".#.......#.",
	                                "..#.....#..",
	                                "...#####...",
	                                "...........",
	                            }));
	EXPECT_EQ(picture(filled), (std::vector<std::string>{
	                               "...........",
	                               "...#####...",
	                               "..#######..",
	                               ".#########.",
	                               ".#########.",
	                               "..#######..",
	                               "...#####...",
	                               "...........",
	                           }));
}

TEST(PrimitivesEllipse, CornerOrderAndFlatBoxes) {
	for (bool filled : {false, true}) {
		Recorder ab, ba, flipped;
		// The corners may come in any order; the sets are compared because the order of plotting
		// may change with them.
		ab.drawEllipse(2, 3, 12, 9, 1, filled, nullptr);
		ba.drawEllipse(12, 3, 2, 9, 1, filled, nullptr);
		flipped.drawEllipse(12, 9, 2, 3, 1, filled, nullptr);
		EXPECT_EQ(ab.set(), ba.set());
		EXPECT_EQ(ab.set(), flipped.set());
	}
	// Height 0: the run from x0 to x1.
	Recorder flat;
	flat.drawEllipse(7, 4, 2, 4, 1, false, nullptr);
	EXPECT_EQ(flat.set(), (std::set<XY>{{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}}));
	// Narrow boxes: the tips reach the top and bottom rows of the box, never beyond.
	for (int width = 0; width <= 3; ++width) {
		for (int height = 0; height <= 9; ++height) {
			for (bool filled : {false, true}) {
				Recorder thin;
				thin.drawEllipse(3, 1, 3 + width, 1 + height, 1, filled, nullptr);
				// The start values lie outside the reach of these boxes, so the first point
				// replaces them and a shape without points fails the checks below.
				int top = 1000, bottom = -1000, left = 1000, right = -1000;
				for (const XY &p : thin.points) {
					top = std::min(top, p.second);
					bottom = std::max(bottom, p.second);
					left = std::min(left, p.first);
					right = std::max(right, p.first);
				}
				EXPECT_EQ(top, 1) << width << "x" << height;
				EXPECT_EQ(bottom, 1 + height) << width << "x" << height;
				// Equality on four sides works both ways: stopping short of a side fails just like
				// passing it.
				EXPECT_EQ(left, 3) << width << "x" << height;
				EXPECT_EQ(right, 3 + width) << width << "x" << height;
			}
		}
	}
	Recorder column;
	// Width 0 turns the filled ellipse into a single column that has to be closed from tip to tip.
	column.drawEllipse(3, 1, 3, 5, 1, true, nullptr);
	EXPECT_EQ(column.set(), (std::set<XY>{{3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}}));
}

TEST(PrimitivesEllipse, LargeEllipsesKeepTheirShape) {
	// 3000 pixels across: the error terms exceed 32 bits.
	const int x0 = -1500, x1 = 1500, y0 = -1000, y1 = 1000;
	Recorder r;
	// A product of the size seen in ellipse error terms, 3000 x 2000 x 2000, is 12,000,000,000 and
	// so beyond 32 bits. An overflow would bend or cut the curve.
	r.drawEllipse(x0, y0, x1, y1, 1, false, nullptr);
	const std::set<XY> points = r.set();
	// An unbroken outline takes about 4 times the root of 1500² + 1000² pixels, roughly 7211, so
	// 7000 leaves little room for gaps.
	ASSERT_GT(points.size(), 7000u);
	const double ra = 1500, rb = 1000;
	double worst = 0;
	for (const XY &p : points) {
		EXPECT_TRUE(p.first >= x0 && p.first <= x1 && p.second >= y0 && p.second <= y1);
		const double fx = p.first / ra, fy = p.second / rb;
		// Scaling by the half axes turns the ellipse into a unit circle, so the distance from 1 is
		// the relative error. The limit of 0.002 means 3 pixels at the ends of the long axis and 2
		// at those of the short one.
		worst = std::max(worst, std::fabs(std::sqrt(fx * fx + fy * fy) - 1));
		// The box is centred on 0,0, so mirroring a point is just a change of sign.
		EXPECT_TRUE(points.count(XY(-p.first, p.second)) && points.count(XY(p.first, -p.second)));
	}
	EXPECT_LT(worst, 0.002);
	for (const XY &extreme : {XY(x0, 0), XY(x1, 0), XY(0, y0), XY(0, y1)})
		EXPECT_TRUE(points.count(extreme)) << extreme.first << "," << extreme.second;
}

TEST(SurfacePrimitives, ClipsEveryShapeToTheSurfaceInEachPixelSize) {
	for (const PixelFormat &f :
	     {PixelFormat::createFormatCLUT8(), PixelFormat::createFormatRGB565(), PixelFormat::createFormatARGB8888()}) {
		OwnedSurface s(6, 5, f);
		// The value uses the full width of the pixel, so a write of too few bytes leaves a
		// different value behind.
		const uint32 color = f.bytesPerPixel == 1 ? 0xAB : f.bytesPerPixel == 2 ? 0xABCD : 0x89ABCDEF;
		// The shapes start and end far outside the 6 x 5 surface, so without clipping they would
		// write outside its memory. The filled rounded rectangle and the ellipse cover it
		// completely, which is why the loop below can expect the colour everywhere.
		s.drawLine(-40, -30, 50, 40, color);
		s.drawThickLine(-10, 2, 20, 2, 3, 2, color);
		s.drawRoundRect(Common::Rect(-20, -20, 30, 30), 8, color, true);
		s.drawEllipse(-100, -50, 100, 60, color, true);
		const int xs[] = {-50, 60, 3};
		const int ys[] = {-40, 2, 70};
		s.drawPolygonScan(xs, ys, 3, Common::Rect(-100, -100, 100, 100), color);
		// Everything inside got the whole colour value.
		for (int y = 0; y < s.h; ++y)
			for (int x = 0; x < s.w; ++x)
				EXPECT_EQ(s.getPixel(x, y), color) << x << "," << y << " at " << (int)f.bytesPerPixel << " bytes";
	}

	// A surface that holds nothing, or a null one, takes no pixels.
	Surface empty;
	// This surface was never created, so it has no pixels and no size.
	empty.drawLine(0, 0, 10, 10, 1);
	empty.drawEllipse(0, 0, 10, 10, 1, true);
	Graphics::SurfacePrimitives<byte> p;
	p.drawLine(0, 0, 5, 5, 1, nullptr);
	p.drawFilledRect(Common::Rect(0, 0, 5, 5), 1, nullptr);
	// A surface of another pixel size than the primitives' is left alone.
	OwnedSurface wide(4, 4, PixelFormat::createFormatARGB8888());
	// One-byte primitives on four-byte pixels: the call has to compare the sizes before it writes.
	p.drawFilledRect(Common::Rect(0, 0, 4, 4), 1, &wide);
	p.drawLine(0, 0, 3, 3, 1, &wide);
	// Both shapes include this corner, so it would have changed if either had been drawn.
	EXPECT_EQ(wide.getPixel(0, 0), 0u);
}

TEST(SurfacePrimitivesDeathTest, ThreeBytePixelsAreFatal) {
	const PixelFormat rgb888 = PixelFormat::createFormatRGB888();
	OwnedSurface s(4, 4, rgb888);
	const int xs[] = {0, 3, 0};
	const int ys[] = {0, 0, 3};
	// The message names the Surface method that was called, so the text shows which entry point
	// refused the format.
	EXPECT_DEATH(s.drawLine(0, 0, 3, 3, 1), "Surface::drawLine: bytesPerPixel must be 1, 2, or 4, got 3");
	EXPECT_DEATH(s.drawThickLine(0, 0, 3, 3, 2, 2, 1),
	             "Surface::drawThickLine: bytesPerPixel must be 1, 2, or 4, got 3");
	EXPECT_DEATH(s.drawRoundRect(Common::Rect(0, 0, 4, 4), 1, 1, false),
	             "Surface::drawRoundRect: bytesPerPixel must be 1, 2, or 4, got 3");
	EXPECT_DEATH(s.drawPolygonScan(xs, ys, 3, Common::Rect(0, 0, 4, 4), 1),
	             "Surface::drawPolygonScan: bytesPerPixel must be 1, 2, or 4, got 3");
	EXPECT_DEATH(s.drawEllipse(0, 0, 3, 3, 1, false), "Surface::drawEllipse: bytesPerPixel must be 1, 2, or 4, got 3");

	// Creating the fill on such a surface is accepted; the refusal comes with the first seed.
	FloodFill fill(&s, 0, 1);
	EXPECT_DEATH(fill.addSeed(0, 0), "Unsupported bpp in FloodFill, got 3");
}

namespace {

// Two regions of 0 walled apart by 1s.
const std::vector<std::string> kRegions = {
    "..#.....", "..#.###.", "###.#...", "....#.#.", "#####.#.",
};

// The rows must cover the surface, at least s.h strings of s.w characters, because they are
// indexed without a check.
void paint(Surface &s, const std::vector<std::string> &rows) {
	for (int y = 0; y < s.h; ++y)
		for (int x = 0; x < s.w; ++x)
			s.setPixel(x, y, rows[y][x] == '#' ? 1 : 0);
}

} // namespace

TEST(FloodFill, FillsTheFourConnectedRegionOfTheSeed) {
	OwnedSurface s(8, 5);
	paint(s, kRegions);
	// The arguments after the surface are the colour to replace and the colour to put there.
	FloodFill fill(&s, 0, 7);
	fill.addSeed(0, 0);
	fill.addSeed(-1, 0); // outside: ignored
	// The surface is 8 wide, so x = 8 is the first column past it; the seed is ignored like the
	// one before.
	fill.addSeed(8, 4);
	fill.fill();
	EXPECT_EQ(picture(s), (std::vector<std::string>{
	                          "77#.....",
	                          "77#.###.",
	                          "###.#...",
	                          "....#.#.",
	                          "#####.#.",
	                      }));
	// A plain fill writes to the surface and leaves no mask behind.
	EXPECT_EQ(fill.getMask(), nullptr);

	// A seed on another colour fills nothing.
	FloodFill onWall(&s, 0, 7);
	onWall.addSeed(2, 0);
	onWall.fill();
	// This is the neighbour of the wall that was seeded; it keeps 0, so the fill did not spread
	// from the wrong colour.
	EXPECT_EQ(s.getPixel(3, 0), 0u);
}

TEST(FloodFill, MaskModeMarksTheRegionAndLeavesTheSurfaceAlone) {
	for (const PixelFormat &f : {PixelFormat::createFormatCLUT8(), PixelFormat::createFormatARGB8888()}) {
		OwnedSurface s(8, 5, f);
		paint(s, kRegions);
		// Copies whole rows by pitch, so bytes between the end of a row and the next one are
		// compared as well.
		std::vector<byte> before((const byte *)s.pixels, (const byte *)s.pixels + s.pitch * s.h);

		// Mask mode can be chosen at construction or first by fillMask; both ways must give the
		// same mask.
		for (bool maskAtConstruction : {true, false}) {
			FloodFill fill(&s, 0, 7, maskAtConstruction);
			fill.addSeed(3, 0); // before fillMask: a seed taken outside mask mode moves to the mask
			fill.fillMask();
			EXPECT_EQ(std::vector<byte>((const byte *)s.pixels, (const byte *)s.pixels + s.pitch * s.h), before);
			Surface *mask = fill.getMask();
			ASSERT_NE(mask, nullptr);
			ASSERT_EQ(mask->w, 8);
			ASSERT_EQ(mask->format, f);
			// Marked pixels have all their bits set whatever the format, so the fill colour 7 does
			// not appear in the mask.
			const uint32 all = f.bytesPerPixel == 1 ? 0xFF : 0xFFFFFFFF;
			const std::vector<std::string> region = {
			    "...#####", "...#...#", "...#.###", "####.#.#", ".....#.#",
			};
			for (int y = 0; y < 5; ++y)
				for (int x = 0; x < 8; ++x)
					EXPECT_EQ(mask->getPixel(x, y), region[y][x] == '#' ? all : 0u) << x << "," << y;
		}
	}

	// No surface: nothing to fill, nothing to crash on.
	FloodFill none(nullptr, 0, 1);
	// Seeding and both ways of filling have to cope with the missing surface on their own, since
	// the constructor accepts null.
	none.addSeed(0, 0);
	none.fill();
	none.fillMask();
}

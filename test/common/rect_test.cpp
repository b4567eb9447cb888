#include "common/rect.h"

#include <gtest/gtest.h>

namespace {

using Common::Point;
using Common::Rect;

::testing::AssertionResult sameRect(const Rect &r, int l, int t, int ri, int b) {
	if (r.left == l && r.top == t && r.right == ri && r.bottom == b)
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom
	                                     << ")";
}

TEST(Rect, PointContainmentExcludesRightAndBottom) {
	const Rect r(10, 20, 30, 40);
	const struct {
		int16 x, y;
		bool inside;
	} cases[] = {
	    {10, 20, true}, {29, 39, true}, {30, 20, false}, {10, 40, false}, {9, 20, false}, {10, 19, false},
	};
	for (const auto &c : cases)
		EXPECT_EQ(r.contains(c.x, c.y), c.inside) << c.x << "," << c.y;
	EXPECT_TRUE(r.contains(Point(15, 25)));

	const Rect screen(320, 200);
	EXPECT_TRUE(sameRect(screen, 0, 0, 320, 200));
	EXPECT_TRUE(screen.contains(319, 199));
	EXPECT_FALSE(screen.contains(320, 199));
	EXPECT_EQ(screen.width(), 320);
	EXPECT_EQ(screen.height(), 200);
}

TEST(Rect, ZeroWidthIsEmptyButValid) {
	const Rect r(5, 5, 5, 10);
	EXPECT_TRUE(r.isEmpty());
	EXPECT_TRUE(r.isValidRect());
	EXPECT_FALSE(r.contains(5, 6));
	EXPECT_TRUE(Rect().isEmpty());
}

TEST(Rect, RectContainmentAllowsSharedEdges) {
	const Rect outer(0, 0, 10, 10);
	EXPECT_TRUE(outer.contains(Rect(0, 0, 10, 10)));
	EXPECT_TRUE(outer.contains(Rect(2, 2, 5, 5)));
	EXPECT_FALSE(outer.contains(Rect(5, 5, 11, 6)));
}

TEST(Rect, ClipLimitsEveryEdge) {
	const Rect bounds(10, 10, 50, 50);
	const struct {
		Rect in;
		int l, t, r, b;
	} cases[] = {
	    {Rect(0, 0, 100, 100), 10, 10, 50, 50}, {Rect(20, 20, 30, 30), 20, 20, 30, 30},
	    {Rect(60, 60, 80, 80), 50, 50, 50, 50}, // beyond the bottom right: collapses on that corner
	    {Rect(0, 0, 5, 5), 10, 10, 10, 10},     // before the top left
	    {Rect(0, 20, 5, 30), 10, 20, 10, 30},   // wholly left: a zero-width strip on the left edge
	    {Rect(20, 0, 30, 60), 20, 10, 30, 50},
	};
	for (const auto &c : cases) {
		Rect r = c.in;
		r.clip(bounds);
		EXPECT_TRUE(sameRect(r, c.l, c.t, c.r, c.b)) << "from (" << c.in.left << ", " << c.in.top << ")";
		EXPECT_TRUE(r.isValidRect());
		EXPECT_TRUE(bounds.contains(r));
	}

	Rect big(-5, -5, 400, 300);
	big.clip(320, 200);
	EXPECT_TRUE(sameRect(big, 0, 0, 320, 200));
}

TEST(Rect, Translate) {
	Rect r(1, 2, 3, 4);
	r.translate(10, -2);
	EXPECT_TRUE(sameRect(r, 11, 0, 13, 2));
}

TEST(Rect, InvalidRectanglesAreRejected) {
	EXPECT_DEATH(Rect(5, 0, 4, 10), "Assertion `isValidRect\\(\\)' failed");
	EXPECT_DEATH(Rect(-1, 3), "Assertion `isValidRect\\(\\)' failed");
	Rect inverted;
	inverted.right = -1;
	Rect fine(0, 0, 4, 4);
	EXPECT_DEATH(fine.clip(inverted), "Assertion `r.isValidRect\\(\\)' failed");
	EXPECT_DEATH(inverted.clip(fine), "Assertion `isValidRect\\(\\)' failed");
}

} // namespace

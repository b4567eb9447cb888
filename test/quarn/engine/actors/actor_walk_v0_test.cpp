// The version-0 kids' walks: the stepping of a straight walk, a route through the planned
// boxes, a box change the route did not plan, sliding along a blocked edge, and the pull of a
// point onto a border box's slanted edge.

#include "../state_record.h"
#include "v0_room_rig.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace QuarnTest;
using Common::Point;

// Walks frames until the kid stands again (at most limit frames); the positions of each frame.
std::vector<Point> walk(Quarn::Actor_v0 &kid, int limit = 200) {
	std::vector<Point> out;
	for (int i = 0; i < limit; ++i) {
		kid.walkActor();
		out.push_back(kid._pos);
		if ((kid._moving & 0x0F) == 2)
			break;
	}
	return out;
}

TEST(ActorV0Walk, ADiagonalStepsTheLongAxisEveryFrameAndTheShortOneByItsShare) {
	V0Room room({V0Box{0, 40, 0, 40}}, {{}});
	room.stand(10, 10, 0, 90);
	room.kid->startWalkActor(13, 11, -1);
	const std::vector<Point> path = walk(*room.kid);
	EXPECT_EQ(room.kid->_stepModulo, 3);
	// x moves each frame, y once in three; the frame after arrival stops the kid.
	EXPECT_EQ(path, (std::vector<Point>{{11, 10}, {12, 11}, {13, 11}, {13, 11}}));
	EXPECT_EQ(room.kid->_moving, 2);
	EXPECT_EQ(room.kid->_facing, 90);
}

TEST(ActorV0Walk, AKidWalksThroughTheRoutesBoxesToTheTarget) {
	V0Room room({{1}, {0, 2}, {1}});
	room.stand(5, 5, 0, 90);
	room.kid->startWalkActor(25, 5, -1);
	std::vector<int> boxes;
	for (int i = 0; i < 100; ++i) {
		room.kid->walkActor();
		if (boxes.empty() || boxes.back() != room.kid->_walkbox)
			boxes.push_back(room.kid->_walkbox);
		if (room.kid->_moving == 2)
			break;
	}
	EXPECT_EQ(room.kid->_pos, Point(25, 5));
	EXPECT_EQ(boxes, (std::vector<int>{0, 1, 2}));
}

TEST(ActorV0Walk, ABoxTheRouteDidNotPlanIsRefusedEvenWhenItHoldsThePoint) {
	// Box 1 meets box 0 but is no neighbour of it: no route, so the kid walks straight at the
	// target and stops at the edge of its own box.
	V0Room room(std::vector<std::vector<int>>{{}, {}});
	room.stand(5, 5, 0, 90);
	room.kid->startWalkActor(15, 5, -1);
	walk(*room.kid);
	EXPECT_EQ(room.kid->_pos, Point(9, 5));
	EXPECT_EQ(room.kid->_walkbox, 0);
	EXPECT_EQ(room.kid->_moving, 2);
}

TEST(ActorV0Walk, ABlockedKidSlidesAlongTheFreeAxisUntilItsWayIsClear) {
	// A tall box on the left and a low one on the right, meeting only in rows 20 to 30.
	V0Room room({V0Box{0, 9, 0, 30}, V0Box{10, 30, 20, 30}}, {{1}, {0}});
	room.stand(5, 5, 0, 90);
	// The target lies in box 1; the nearer box searched first lends it nothing.
	const Quarn::AdjustBoxResult target = room.kid->adjustXYToBeInBox(25, 22);
	EXPECT_EQ(Point(target.x, target.y), Point(25, 22));
	EXPECT_EQ(target.box, 1);
	room.kid->startWalkActor(25, 22, -1);
	const std::vector<Point> path = walk(*room.kid);
	EXPECT_EQ(room.kid->_pos, Point(25, 22));
	EXPECT_EQ(room.kid->_walkbox, 1);
	// Along the edge x stays 9 while y grows one row a frame (turning frames repeat a row).
	int slid = 0;
	for (size_t i = 1; i < path.size(); ++i) {
		if (path[i].x != 9 || path[i - 1].x != 9)
			continue;
		EXPECT_LE(path[i].y - path[i - 1].y, 1);
		slid += path[i].y - path[i - 1].y;
	}
	EXPECT_GE(slid, 5);
	for (const Point &p : path)
		EXPECT_TRUE(p.x <= 9 || p.y >= 20) << "the kid left the boxes at " << p.x << "," << p.y;
}

TEST(ActorV0Walk, AKidSavedMidWalkWalksOnAsBefore) {
	// Three boxes in a row: mid-walk the route still holds a box.
	V0Room room({{1}, {0, 2}, {1}});
	Quarn::Actor_v0 &kid = *room.kid;
	room.stand(2, 3, 0, 90);
	kid.startWalkActor(27, 8, -1);
	for (int i = 0; i < 6; ++i)
		kid.walkActor();
	ASSERT_NE(kid._boxQueueIndex, 0);
	const std::string bytes = saveRecord([&](Common::Serializer &s) { kid.saveLoadWithSerializer(s); });
	struct Frame {
		Point pos;
		int facing, moving, box;
		bool operator==(const Frame &o) const {
			return pos == o.pos && facing == o.facing && moving == o.moving && box == o.box;
		}
	};
	const auto walkOn = [&] {
		std::vector<Frame> out;
		for (int i = 0; i < 60; ++i) {
			kid.walkActor();
			out.push_back(Frame{kid._pos, kid._facing, kid._moving, kid._walkbox});
		}
		return out;
	};
	const std::vector<Frame> before = walkOn();
	EXPECT_EQ(kid._pos, Point(27, 8));
	// Loading starts from a reset actor, as the engine's load does.
	kid.initActor(-1);
	ASSERT_TRUE(loadRecord(bytes, 124, [&](Common::Serializer &s) { kid.saveLoadWithSerializer(s); }));
	EXPECT_TRUE(walkOn() == before);
}

TEST(ActorV0Walk, BorderBoxesPullAPointOntoTheirSlantedEdge) {
	// Left apex 0x8C, right apex 0x88, and a plain box with the border bit's shape bits.
	V0Room room({V0Box{10, 30, 0, 30, 0x8C}, V0Box{0, 60, 40, 70, 0x88}, V0Box{10, 30, 80, 110, 0x08}}, {{}, {}, {}});
	const struct {
		int box, x, y, wantX;
	} rows[] = {
	    {0, 25, 5, 14},  // row 5: 4 in from the top-left corner
	    {0, 12, 5, 12},  // already left of that
	    {1, 12, 45, 56}, // row 5: on or left of the edge goes onto it, even far left
	    {1, 58, 45, 58}, // right of the edge stays
	    {1, 12, 40, 60}, // row 0: the apex
	    {1, 12, 61, 44}, // row 21, the table's last
	    {1, 12, 62, 12}, // row 22: past the table, no correction
	    {1, 12, 65, 12}, // row 25
	    {2, 12, 85, 12}, // no border bit
	};
	for (const auto &r : rows) {
		Quarn::AdjustBoxResult abr;
		abr.x = (int16)r.x;
		abr.y = (int16)r.y;
		abr.box = (byte)r.box;
		room.kid->adjustPosInBorderWalkbox(abr);
		EXPECT_EQ(abr.x, r.wantX) << "box " << r.box << " at " << r.x << "," << r.y;
		EXPECT_EQ(abr.y, r.y);
	}
	// The nearest-point search goes through it too: (52, 45) lies in the box, left of the edge.
	const Quarn::AdjustBoxResult abr = room.kid->adjustXYToBeInBox(52, 45);
	EXPECT_EQ(abr.box, 1);
	EXPECT_EQ(abr.x, 56);
}

} // namespace

// Walking: the step arithmetic of each version (factors, scale, the version-3 step sizes), the
// turn through the front, the boxes' direction rules, snapping a point into the boxes, the
// planner's legs, and v5_play's walks frame by frame against the plain model's trace.

#include "box_rig.h"
#include "written_room.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>

namespace {

using namespace QuarnTest;
using Quarn::Actor;

// An engine of a version with its actors, in room 1, and the boxes the test lays out.
class WalkRig : public BoxRig {
public:
	explicit WalkRig(int version) : BoxRig(version) {
		Quarn::QuarnEngine &v = vm();
		v._numActors = 4;
		v._numGlobalObjects = 100;
		v._classData = (uint32 *)calloc(100, sizeof(uint32)); // the engine frees it
		v.resetActors();
	}
	Actor &actor() {
		Actor &a = *vm()._actors[1];
		a._room = 1;
		return a;
	}
};

TEST(QuarnWalk, AVersion5LegTakesItsFactorsFromTheFasterAxis) {
	WalkRig r(5);
	Actor &a = r.actor();
	a._pos = Point(100, 100);
	EXPECT_EQ(a.calcMovementFactor(Point(200, 101)), 1);
	EXPECT_EQ(a._walkdata.deltaXFactor, 8 << 16) << "x is capped at the x speed";
	EXPECT_EQ(a._walkdata.deltaYFactor, 5242) << "1 x 524288 / 100";
	EXPECT_EQ(a._targetFacing, 90);
	EXPECT_EQ(a._pos, Point(107, 100)) << "the first step is taken at once, 522240 / 65536 at scale 255";

	// A step at scale 128 is exactly half the factor; at 255 the fraction carries, so most
	// steps are 8 pixels and some 7.
	for (int scale : {128, 255}) {
		SCOPED_TRACE(scale);
		a._pos = Point(0, 100);
		a._scalex = a._scaley = (byte)scale;
		a.calcMovementFactor(Point(600, 101));
		int steps[9] = {};
		for (int i = 0; i < 40; ++i) {
			const int x = a._pos.x;
			ASSERT_EQ(a.actorWalkStep(), 1);
			const int step = a._pos.x - x;
			ASSERT_TRUE(step >= 0 && step <= 8) << step;
			++steps[step];
		}
		if (scale == 128) {
			EXPECT_EQ(steps[4], 40);
		} else {
			EXPECT_EQ(steps[7] + steps[8], 40);
			EXPECT_GT(steps[8], steps[7]);
			EXPECT_GT(steps[7], 0);
		}
	}
}

TEST(QuarnWalk, AnOvershotLegStopsOnItsEnd) {
	WalkRig r(5);
	Actor &a = r.actor();
	a._pos = Point(100, 100);
	// Along x alone the factor is 3 x (2 << 16): a step of 6 pixels for a leg of 3.
	EXPECT_EQ(a.calcMovementFactor(Point(103, 100)), 0);
	EXPECT_EQ(a._pos, Point(103, 100));
	EXPECT_FALSE(a._moving & Quarn::WALK_IN_LEG);
}

TEST(QuarnWalk, Version3StepSizes) {
	WalkRig r(3);
	Actor &a = r.actor();
	Quarn::Actor_v3 &v3 = static_cast<Quarn::Actor_v3 &>(a);
	a._pos = Point(100, 100);
	EXPECT_EQ(a.calcMovementFactor(Point(103, 100)), 0) << "a leg shorter than a step is skipped";
	EXPECT_EQ(a._pos, Point(100, 100));
	EXPECT_EQ(a._walkdata.next, Point(0, 0)) << "and not started";

	EXPECT_EQ(a.calcMovementFactor(Point(140, 130)), 1);
	EXPECT_EQ(v3._stepX, 3) << "40 / 8 = 5 is below (30 / 2) >> 1 = 7: the y speed + 1";
	EXPECT_EQ(v3._stepThreshold, 15u);
	EXPECT_EQ(a._walkdata.deltaXFactor, 3);
	EXPECT_EQ(a._walkdata.deltaYFactor, 2);
	EXPECT_EQ(a._walkdata.xAdd, 40 / 3);
	EXPECT_EQ(a._walkdata.yAdd, 30 / 2);
	EXPECT_EQ(a._walkdata.facing, 1) << "down-right";
	EXPECT_EQ(a._targetFacing, 180) << "40 < 30 x 3: version 3 weighs the way down threefold";

	// The leg ends on its point, through the snap within a step of it.
	for (int i = 0; i < 100 && a.actorWalkStep(); ++i) {
	}
	EXPECT_EQ(a._pos, Point(140, 130));
}

TEST(QuarnWalk, TurningGoesThroughTheFront) {
	WalkRig r(5);
	Actor &a = r.actor();
	a._facing = 270;
	a.turnToDirection(90);
	ASSERT_EQ(a._moving, Quarn::WALK_TURN);
	a.walkActor();
	EXPECT_EQ(a._facing, 180);
	a.walkActor();
	EXPECT_EQ(a._facing, 90);
	EXPECT_EQ(a._moving, Quarn::WALK_TURN);
	a.walkActor();
	EXPECT_EQ(a._moving, 0) << "the third frame finds the facing reached";
}

TEST(QuarnWalk, TheBoxesDirectionRules) {
	WalkRig r(5);
	r.setBoxes({rect(0, 0, 0, 0, 0x80), rect(0, 0, 100, 100, 1), rect(100, 0, 200, 100, 2)});
	Actor &a = r.actor();
	a._walkbox = 1;
	EXPECT_EQ(a.remapDirection(0, false), 270) << "horizontal only, standing";
	EXPECT_EQ(a.remapDirection(90, false), 90);
	a._walkdata.deltaXFactor = 5;
	EXPECT_EQ(a.remapDirection(0, true), 90) << "walking: the sign of the x movement";
	a._walkdata.deltaXFactor = -5;
	EXPECT_EQ(a.remapDirection(0, true), 270);
	a._walkbox = 2;
	EXPECT_EQ(a.remapDirection(0, false), 0) << "vertical only";
	EXPECT_EQ(a.remapDirection(90, false), 180);

	// The extended flags: bit 15 forces the angle, else the angle or its opposite.
	r.setBoxes({rect(0, 0, 0, 0, 0x80), rect(0, 0, 100, 100)});
	a._walkbox = 1;
	struct Row {
		uint16 flags;
		int request, want;
	};
	const Row rows[] = {{0x8000 | 45, 0, 45}, {0x8000 | 45, 200, 45}, {0x8000 | 45, 359, 45}, {45, 0, 45},
	                    {45, 134, 45},        {45, 135, 225},         {45, 359, 225},         {0, 10, 10}};
	for (const Row &row : rows) {
		SCOPED_TRACE(testing::Message() << row.flags << " " << row.request);
		r.vm()._extraBoxFlags[1] = row.flags;
		const int d = a.remapDirection(row.request, false);
		EXPECT_EQ(d & 0x3FF, row.want);
		EXPECT_TRUE(d & 0x400) << "a gradual turn";
	}
}

TEST(QuarnWalk, Versions1And2TurnByTheirTables) {
	WalkRig r(2);
	Actor &a = r.actor();
	// Outside any box (flags 0): standing keeps the request; walking maps it by the leg's
	// quadrant, and the result becomes the target.
	struct Row {
		byte moving;
		int quadrant, request, want;
	} rows[] = {{0, 0, 270, 270},
	            {Quarn::WALK_TURN, 0, 0, 0},
	            {Quarn::WALK_NEW_LEG, 0, 270, 0},
	            {Quarn::WALK_NEW_LEG, 1, 90, 90},
	            {Quarn::WALK_NEW_LEG, 2, 0, 90},
	            {Quarn::WALK_NEW_LEG, 3, 180, 270}};
	for (const Row &row : rows) {
		SCOPED_TRACE(testing::Message() << (int)row.moving << " " << row.quadrant << " " << row.request);
		a._moving = row.moving;
		a._walkdata.facing = (int16)row.quadrant;
		const int d = a.remapDirection(row.request, true);
		EXPECT_EQ(d, row.want | 0x400);
		EXPECT_EQ(a._targetFacing, row.want);
	}
}

TEST(QuarnWalk, APointSnapsIntoTheNearestAllowedBox) {
	WalkRig r(5);
	// Box 1 is 40 pixels right of the first point and 100 of the second; box 2 is invisible.
	r.setBoxes({rect(0, 0, 0, 0, 0x80), rect(200, 0, 300, 100), rect(150, 0, 160, 100, 0x80)});
	Actor &a = r.actor();
	struct Row {
		int x, y;
		Point want;
		int box;
	} rows[] = {{160, 50, {200, 50}, 1}, {100, 50, {200, 50}, 1}, {250, 20, {250, 20}, 1}};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.x);
		const Quarn::AdjustBoxResult abr = a.adjustXYToBeInBox(row.x, row.y);
		EXPECT_EQ(Point(abr.x, abr.y), row.want);
		EXPECT_EQ(abr.box, row.box);
		EXPECT_EQ(a._lastValidPos, row.want);
	}

	// Version 4 with boxes ignored answers where the actor last stood in a box.
	WalkRig r4(4);
	Actor &b = r4.actor();
	b._lastValidPos = Point(12, 34);
	b._ignoreBoxes = true;
	const Quarn::AdjustBoxResult ignored = b.adjustXYToBeInBox(200, 100);
	EXPECT_EQ(Point(ignored.x, ignored.y), Point(12, 34));
	// Without any box the point keeps its coordinates, in every version.
	b._ignoreBoxes = false;
	const Quarn::AdjustBoxResult none = b.adjustXYToBeInBox(200, 100);
	EXPECT_EQ(Point(none.x, none.y), Point(200, 100));
	EXPECT_EQ(none.box, r4.vm().invalidBox());
}

TEST(QuarnWalk, AWalkWithoutARouteStandsWhereItIs) {
	WalkRig r(5);
	r.setBoxes({rect(0, 0, 0, 0, 0x80), rect(0, 0, 100, 100), rect(200, 0, 300, 100)});
	r.vm().createBoxMatrix();
	Actor &a = r.actor();
	a._pos = Point(50, 50);
	a.setBox(1);
	a.startWalkActor(250, 50, 90);
	EXPECT_EQ(a._walkdata.destbox, 2);
	a.walkActor();
	EXPECT_EQ(a._walkdata.destbox, 1) << "no way: the walk ends in the actor's own box";
	EXPECT_EQ(a._moving, Quarn::WALK_LAST_LEG);
	a.walkActor();
	EXPECT_EQ(a._pos, Point(50, 50));
	EXPECT_EQ(a._moving, Quarn::WALK_TURN) << "standing, it turns to the direction asked for";
	EXPECT_EQ(a._targetFacing, 90);
}

// Version 3 plans through the gates between two boxes and stands at the destination.
TEST(QuarnWalk, Version3WalksIntoTheNextBoxAndStands) {
	WalkRig r(3);
	r.setBoxes({rect(0, 0, 0, 0, 0x80), rect(0, 0, 100, 100), rect(100, 0, 200, 100)});
	r.vm().createBoxMatrix();
	Actor &a = r.actor();
	a._pos = Point(50, 50);
	a.setBox(1);
	a.startWalkActor(170, 80, 90);
	int frames = 0;
	while (a._moving && frames < 200) {
		a.walkActor();
		++frames;
	}
	EXPECT_LT(frames, 200);
	EXPECT_EQ(a._pos, Point(170, 80));
	EXPECT_EQ(a._walkbox, 2);
}

// Versions 1 and 2 keep their boxes as two rows and four x edges, in their own units, and their
// route table in the room: a row offset per box, then each row's next box towards each box.
void setOldBoxes(BoxRig &r, const std::vector<std::array<int, 8>> &boxes, const std::vector<std::vector<int>> &routes) {
	Bytes out{(byte)boxes.size()};
	for (const auto &b : boxes)
		out.insert(out.end(), b.begin(), b.end());
	r.setMatrix(2, out);
	Bytes table;
	for (size_t i = 0; i < routes.size(); ++i)
		table.push_back((byte)(i * routes.size()));
	for (const auto &row : routes)
		for (int next : row)
			table.push_back((byte)next);
	r.setMatrix(1, table);
}

// A leg runs to the point of the actor's box nearest the next box, the last one to the
// destination; a locked next box ends the walk at the first leg's end.
TEST(QuarnWalk, Versions1And2WalkTheirLegsThroughTheNearestPoints) {
	for (const int version : {1, 2}) {
		for (const bool locked : {false, true}) {
			SCOPED_TRACE(testing::Message() << "version " << version << (locked ? ", locked" : ""));
			WalkRig r(version);
			// Box 1 rows 0-12 and columns 0-10; box 2 rows 10-20 and columns 10-20.
			setOldBoxes(r,
			            {{0, 0, 0, 0, 0, 0, 0, 0x80},
			             {0, 12, 0, 10, 0, 10, 0, 0},
			             {10, 20, 10, 20, 10, 20, 0, (byte)(locked ? 0x40 : 0)}},
			            {{0, 255, 255}, {255, 1, 2}, {255, 1, 2}});
			Actor &a = r.actor();
			a._pos = Point(5, 2);
			a._facing = a._targetFacing = 90;
			a.setBox(1);
			a.startWalkActor(15, 18, 90);
			std::vector<Point> legs, path;
			int frames = 0;
			while (a._moving && frames < 100) {
				a.walkActor();
				if (a._moving && (legs.empty() || legs.back() != a._walkdata.next))
					legs.push_back(a._walkdata.next);
				if (path.empty() || path.back() != a._pos)
					path.push_back(a._pos);
				++frames;
			}
			ASSERT_LT(frames, 100);
			const std::vector<Point> want =
			    locked ? std::vector<Point>{Point(10, 10)} : std::vector<Point>{Point(10, 10), Point(15, 18)};
			EXPECT_EQ(legs, want);
			EXPECT_EQ(a._pos, want.back());
			// Each frame moves at most one unit on each axis, never backwards.
			for (size_t i = 1; i < path.size(); ++i) {
				SCOPED_TRACE(i);
				const int dx = path[i].x - path[i - 1].x, dy = path[i].y - path[i - 1].y;
				EXPECT_TRUE(dx >= 0 && dx <= 1 && dy >= 0 && dy <= 1) << dx << " " << dy;
			}
			EXPECT_EQ(a._walkbox, locked ? 1 : 2);
			EXPECT_EQ(a._facing, locked ? 180 : 90) << "the lock drops the end direction: the leg's down stays";
		}
	}
}

// Facing away from the leg, the actor turns on the spot before its first step.
TEST(QuarnWalk, Versions1And2TurnBeforeTheyStep) {
	WalkRig r(2);
	setOldBoxes(r, {{0, 0, 0, 0, 0, 0, 0, 0x80}, {0, 20, 0, 40, 0, 40, 0, 0}}, {{0, 255}, {255, 1}});
	Actor &a = r.actor();
	a._pos = Point(5, 10);
	a._facing = a._targetFacing = 270;
	a.setBox(1);
	a.startWalkActor(20, 10, -1);
	a.walkActor();
	EXPECT_EQ(a._targetFacing, 90);
	EXPECT_TRUE(a._moving & Quarn::WALK_TURN);
	int turning = 0;
	while ((a._moving & Quarn::WALK_TURN) && turning < 10) {
		EXPECT_EQ(a._pos, Point(5, 10));
		a.walkActor();
		++turning;
	}
	EXPECT_GT(turning, 1) << "through the front, a step at a time";
	EXPECT_EQ(a._facing, 90);
	int frames = 0;
	while (a._moving && frames < 100) {
		a.walkActor();
		++frames;
	}
	EXPECT_EQ(a._pos, Point(20, 10));
}

TEST(QuarnWalk, AnActorOutsideTheRoomIsPutAtOnce) {
	WalkRig r(5);
	r.setBoxes({rect(0, 0, 0, 0, 0x80), rect(0, 0, 100, 100)});
	Actor &a = r.actor();
	a._room = 2;
	a.startWalkActor(150, 50, 90);
	EXPECT_EQ(a._pos, Point(100, 50)) << "snapped into the box in version 5";
	EXPECT_EQ(a._facing, 90);
	EXPECT_EQ(a._moving, 0);
}

// v5_play's actor walks from box 1 into box 3 through the point of their shared edge, back,
// and across into box 2; every frame's position is the model's.
TEST(QuarnWalk, TheV5PlayWalksFollowTheModelFrameByFrame) {
	std::ifstream in(std::string(QUARN_TESTGAME_GAMES_DIR) + "/../../fixtures/quarn/walk/v5_play_walk.txt");
	ASSERT_TRUE(in.good());
	WrittenRoom room("v5_play.txt");
	Quarn::QuarnEngine &vm = room.enter();
	Actor *a = nullptr;
	std::string line;
	int frames = 0;
	while (std::getline(in, line)) {
		if (line.empty() || line[0] == '#')
			continue;
		std::istringstream words(line);
		std::string word;
		words >> word;
		SCOPED_TRACE(line);
		if (word == "start") {
			int x, y;
			words >> x >> y;
			a = &standActor(vm, 1, 1, x, y);
			ASSERT_EQ(a->_walkbox, 1);
		} else if (word == "walk") {
			int x, y;
			words >> x >> y;
			a->startWalkActor(x, y, -1);
		} else {
			room.step();
			++frames;
			if (word == "stand") {
				EXPECT_EQ(a->_moving, 0);
				continue;
			}
			const int x = std::stoi(word);
			int y;
			words >> y;
			ASSERT_NE(a->_moving, 0);
			ASSERT_EQ(a->_pos, Point((int16)x, (int16)y)) << "frame " << frames;
		}
	}
	EXPECT_GT(frames, 100);
	EXPECT_EQ(a->_walkbox, 2);
}

} // namespace

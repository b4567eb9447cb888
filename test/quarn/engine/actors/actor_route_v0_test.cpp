// The version-0 kids' routes: the depth-first plan over the boxes' neighbour lists, its pops
// as each box is entered, the refusal of routes longer than the queue, and random box graphs.

#include "v0_room_rig.h"

#include "engines/quarn/actors/actor.h"
#include "engines/quarn/quarn_v0.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace QuarnTest;
using Quarn::Actor_v0;

// A C64 room of boxes 0..n-1 in a row, with the given neighbour lists.
struct RouteRig : V0Room {
	using V0Room::V0Room;
	bool plan(int from, int to) {
		kid->_walkbox = (byte)from;
		kid->_walkdata.destbox = (byte)to;
		return kid->planBoxRoute();
	}
	std::vector<int> queue() const { return std::vector<int>(kid->_boxQueue, kid->_boxQueue + kid->_boxQueueIndex); }
};

TEST(ActorV0Route, TwoBoxesAwayQueuesTheStartThenTheRouteFromTheTop) {
	RouteRig r({{}, {2}, {1, 3}, {2}});
	r.kid->_pos = Common::Point(15, 5);
	ASSERT_TRUE(r.plan(1, 3));
	EXPECT_EQ(r.queue(), (std::vector<int>{1, 3, 2}));
	EXPECT_TRUE(r.kid->_enteredNewBox);

	const Common::Point dest(25, 5);
	// The first pop is box 2: its point nearest the kid becomes the target.
	EXPECT_EQ(r.kid->nextRouteTarget(3, dest), 2);
	EXPECT_EQ(r.kid->_walkTargetNew, Common::Point(20, 5));
	// In box 2 the next is box 3, a neighbour: the destination itself. Two entries left made one,
	// and the queue is reset.
	r.kid->_walkbox = 2;
	EXPECT_EQ(r.kid->nextRouteTarget(3, dest), 3);
	EXPECT_EQ(r.kid->_walkTargetNew, dest);
	EXPECT_EQ(r.kid->_boxQueueIndex, 0);
	for (byte b : r.kid->_boxQueue)
		EXPECT_EQ(b, 255);
	// Nothing left: the destination, or the straight target when there is none.
	r.kid->_walkTarget = Common::Point(7, 7);
	EXPECT_EQ(r.kid->nextRouteTarget(3, Common::Point(-1, 0)), 255);
	EXPECT_EQ(r.kid->_walkTargetNew, Common::Point(7, 7));
}

TEST(ActorV0Route, TheSearchBacksOutOfDeadEndsAndFailsWhereNoneLeads) {
	// From 1 the first neighbour (4) leads nowhere; the route goes 1, 2, 3.
	RouteRig r({{}, {4, 2}, {1, 3}, {2}, {1}, {}});
	ASSERT_TRUE(r.plan(1, 3));
	EXPECT_EQ(r.queue(), (std::vector<int>{1, 3, 2}));
	// Box 5 has no neighbours: no route, an empty queue.
	EXPECT_FALSE(r.plan(1, 5));
	EXPECT_EQ(r.kid->_boxQueueIndex, 0);
	// In the destination already: nothing queued, and the box counts as entered.
	r.kid->_enteredNewBox = false;
	EXPECT_TRUE(r.plan(2, 2));
	EXPECT_EQ(r.kid->_boxQueueIndex, 0);
	EXPECT_TRUE(r.kid->_enteredNewBox);
}

TEST(ActorV0Route, ARouteThroughSeventeenBoxesIsRefused) {
	std::vector<std::vector<int>> chain(19);
	for (int i = 1; i <= 17; ++i) {
		if (i > 1)
			chain[i].push_back(i - 1);
		chain[i].push_back(i + 1);
	}
	RouteRig r(chain);
	EXPECT_TRUE(r.plan(1, 16)) << "sixteen boxes fit";
	EXPECT_EQ(r.kid->_boxQueueIndex, 16);
	EXPECT_FALSE(r.plan(1, 17));
	EXPECT_EQ(r.kid->_boxQueueIndex, 0);
}

TEST(ActorV0Route, RandomBoxGraphsEndAndQueueOnlyNeighbours) {
	uint32 seed = 12345;
	const auto next = [&seed](int n) {
		seed = seed * 1103515245u + 12345u;
		return (int)((seed >> 16) % (uint32)n);
	};
	for (int round = 0; round < 200; ++round) {
		const int n = 2 + next(40);
		std::vector<std::vector<int>> lists(n);
		for (int i = 0; i < n; ++i)
			for (int k = next(5); k > 0; --k)
				lists[i].push_back(next(n + 3)); // now and then a box the room lacks
		SCOPED_TRACE(round);
		RouteRig r(lists);
		const int from = next(n), to = next(n);
		const bool found = r.plan(from, to);
		ASSERT_LE(r.kid->_boxQueueIndex, 16);
		if (!found || from == to)
			continue;
		// From the top down the queue walks from neighbour to neighbour to the destination.
		const std::vector<int> q = r.queue();
		ASSERT_GE(q.size(), 2u);
		EXPECT_EQ(q[0], from);
		EXPECT_EQ(q[1], to);
		int at = from;
		for (size_t i = q.size() - 1; i >= 1; --i) {
			const std::vector<int> &l = lists[at];
			EXPECT_NE(std::find(l.begin(), l.end(), q[i]), l.end()) << at << " to " << q[i];
			at = q[i];
		}
	}
}

} // namespace

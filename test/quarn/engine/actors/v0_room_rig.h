#ifndef TEST_QUARN_ENGINE_ACTORS_V0_ROOM_RIG_H
#define TEST_QUARN_ENGINE_ACTORS_V0_ROOM_RIG_H

// A Commodore 64 room in memory: its walk boxes (x1, x2, y1, y2, mask) and their neighbour
// lists, with actor 1 standing in it.

#include "box_rig.h"

#include "engines/quarn/actors/actor.h"
#include "engines/quarn/quarn_v0.h"

#include <vector>

namespace QuarnTest {

struct V0Box {
	int x1, x2, y1, y2;
	byte mask = 0;
};

struct V0Room {
	BoxRig boxes{0, Common::kPlatformC64};
	Quarn::Actor_v0 *kid = nullptr;

	V0Room(const std::vector<V0Box> &list, const std::vector<std::vector<int>> &neighbours) {
		Bytes coords = {(byte)list.size()};
		for (const V0Box &b : list)
			for (int v : {b.x1, b.x2, b.y1, b.y2, (int)b.mask})
				coords.push_back((byte)v);
		boxes.setMatrix(2, coords);
		// The table may open with a 0xFF that its reader skips: with it, box 0's list may be empty.
		Bytes lists = {0xFF};
		for (const std::vector<int> &l : neighbours) {
			for (int n : l)
				lists.push_back((byte)n);
			lists.push_back(0xFF);
		}
		boxes.setMatrix(1, lists);
		boxes.rig.prepareActorsAndObjects();
		kid = static_cast<Quarn::Actor_v0 *>(boxes.vm()._actors[1]);
	}
	// Boxes 0..n-1 in a row, box i spanning x 10i..10i+9 and y 0..10 (the boxes of the C64
	// rooms meet at neighbouring columns, not on one).
	explicit V0Room(const std::vector<std::vector<int>> &neighbours) : V0Room(row(neighbours.size()), neighbours) {}
	static std::vector<V0Box> row(size_t n) {
		std::vector<V0Box> out;
		for (size_t i = 0; i < n; ++i)
			out.push_back(V0Box{(int)(10 * i), (int)(10 * i + 9), 0, 10});
		return out;
	}
	// The kid standing at (x, y) in box, in the current room, facing facing.
	void stand(int x, int y, int box, int facing = 180) {
		kid->_room = boxes.vm()._currentRoom;
		kid->_pos = Common::Point((int16)x, (int16)y);
		kid->setBox(box);
		kid->_facing = kid->_targetFacing = (uint16)facing;
		kid->_moving = 2;
		kid->placeWalkTarget();
	}
};

} // namespace QuarnTest

#endif

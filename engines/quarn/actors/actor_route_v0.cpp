// The version-0 kids' routes: a depth-first search over the boxes' neighbour lists that leaves
// a stack of boxes to walk through, popped one box at a time as each is entered; and the turns
// and costume commands their walks give.

#include "engines/quarn/actors/actor.h"
#include "engines/quarn/actors/costume.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/util.h"

namespace Quarn {

void Actor_v0::issueCostumeCommand(int command) {
	QuarnEngine &vm = *_vm;
	const bool here = isInCurrentRoom();
	if (here) {
		_pendingCommand = (byte)command;
		if (vm._costumeLoader)
			vm._costumeLoader->costumeDecodeData(this, 0, 0);
	}
	// The walk and stand commands face their direction; away from the room only standing does.
	if (command < 8 && (here || command >= 4))
		_facing = (uint16)oldDirToNewDir(command & 3);
}

void Actor_v0::setDirection(int direction) {
	_frameRepeat = 255;
	issueCostumeCommand(4 + newDirToOldDir(direction));
}

void Actor_v0::turnTowardsTarget() {
	const int dir = updateActorDirection(true);
	if (dir != _facing) {
		setDirection(dir);
		if (_facing != _targetFacing) {
			_moving |= 0x80;
			return;
		}
	}
	_moving &= (byte)~0x80;
}

void Actor_v0::clearBoxQueue() {
	for (byte &b : _boxQueue)
		b = kNoBox;
	_boxQueueIndex = 0;
}

bool Actor_v0::queueBox(byte box) {
	if (_boxQueueIndex >= kBoxQueueSize)
		return false;
	_boxQueue[_boxQueueIndex++] = box;
	return true;
}

bool Actor_v0::boxVisited(byte box) const {
	for (byte b : _boxHistory)
		if (b == box)
			return true;
	return false;
}

bool Actor_v0::planBoxRoute() {
	QuarnEngine_v0 &vm = static_cast<QuarnEngine_v0 &>(*_vm);
	_boxHistory.clear();
	clearBoxQueue();
	const byte destbox = _walkdata.destbox;
	if (_walkbox == destbox) {
		_enteredNewBox = true;
		return true;
	}

	byte box = _walkbox;
	for (;;) {
		// Each box enters the queue and the history once: the search ends within the boxes.
		if (!queueBox(box)) {
			clearBoxQueue();
			return false;
		}
		_boxHistory.push_back(box);

		int next = vm.getNextBox(box, destbox);
		while (next == kNoBox || next < 0) {
			const byte last = _boxQueue[_boxQueueIndex - 1];
			next = kNoBox;
			for (byte n : vm.boxNeighbours(last))
				if (!boxVisited(n)) {
					next = n;
					break;
				}
			if (next != kNoBox)
				break;
			// Every neighbour seen: back to the box before.
			_boxQueue[--_boxQueueIndex] = kNoBox;
			if (_boxQueueIndex == 0) {
				clearBoxQueue();
				return false;
			}
			box = _boxQueue[_boxQueueIndex - 1];
			next = vm.getNextBox(box, destbox);
		}

		box = (byte)next;
		if (box == destbox) {
			_enteredNewBox = true;
			if (!queueBox(box)) {
				clearBoxQueue();
				return false;
			}
			// The start box stays at the bottom; the next box to walk to is on top.
			for (int lo = 1, hi = _boxQueueIndex - 1; lo < hi; ++lo, --hi) {
				const byte t = _boxQueue[lo];
				_boxQueue[lo] = _boxQueue[hi];
				_boxQueue[hi] = t;
			}
			return true;
		}
	}
}

int Actor_v0::nextRouteTarget(int destbox, const Common::Point &dest) {
	QuarnEngine &vm = *_vm;
	int box = kNoBox;
	if (_boxQueueIndex >= 2) {
		box = _boxQueue[--_boxQueueIndex];
		_boxQueue[_boxQueueIndex] = kNoBox;
		if (_boxQueueIndex == 1)
			clearBoxQueue();
	}

	if (box == destbox && vm.areBoxesNeighbors(_walkbox, destbox)) {
		_walkTargetNew = dest;
	} else if (box != kNoBox && box != _walkbox) {
		int16 x = 0, y = 0;
		vm.getClosestPtOnBox(vm.getBoxCoordinates(box), _pos.x, _pos.y, x, y);
		_walkTargetNew = Common::Point(x, y);
	} else {
		_walkTargetNew = dest.x == -1 ? _walkTarget : dest;
	}
	return box;
}

} // namespace Quarn

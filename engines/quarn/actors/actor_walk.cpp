// Walking: a walk request becomes a destination snapped into the walk boxes, legs from box to
// box along the route table, a step per frame in the arithmetic of the game's version, turns
// through the boxes' direction rules, and the walk and stand animations (or the walk script).

#include "common/textconsole.h"
#include "common/util.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/util.h"

namespace Quarn {

namespace {

// The next old direction code on the way from current to target, by target | current << 2
// (0 left, 1 right, 2 front, 3 back): a turn goes through the front, or the back.
const byte kTurnTable[16] = {
    0, 2, 2, 3, // from left
    2, 1, 2, 3, // from right
    0, 1, 2, 1, // from front
    0, 1, 0, 3, // from back
};

// Versions 1 and 2: the direction code of a standing actor, by requested code × 8 + box flags & 7.
const byte kV2StandingTable[32] = {
    0, 0, 2, 0, 1, 3, 2, 0, // left
    1, 1, 2, 0, 1, 3, 2, 0, // right
    2, 1, 2, 0, 1, 3, 2, 0, // front
    3, 0, 3, 0, 1, 3, 2, 0, // back
};

// Versions 1 and 2: the row of the walking table, by the leg's quadrant × 8 + box flags & 7.
const byte kV2LegRowTable[32] = {
    4, 1, 2, 0, 1, 2, 3, 0, // up-right
    6, 1, 3, 0, 1, 2, 3, 0, // down-right
    7, 0, 3, 0, 1, 2, 3, 0, // down-left
    5, 0, 2, 0, 1, 2, 3, 0, // up-left
};

// Versions 1 and 2: the direction code of a walking actor, by row + requested code × 8.
const byte kV2WalkingTable[32] = {
    0, 1, 3, 2, 3, 0, 2, 0, // left
    0, 1, 3, 2, 1, 3, 1, 2, // right
    0, 1, 3, 2, 1, 0, 2, 2, // front
    0, 1, 3, 2, 3, 3, 1, 1, // back
};

// Plans are bounded: a route table that leads in a circle of legs without length would
// otherwise keep one frame planning for ever.
const int kMaxPlannedLegs = 256;

// The remainder of a negative number is negative in C++, hence the second round: -90 gives -90,
// then 270.
int normalizeDir(int dir) {
	return ((dir % 360) + 360) % 360;
}

} // namespace

// ---- Starting and stopping ----

void Actor::startWalkActor(int destX, int destY, int dir) {
	// For an actor in the room this only records the request: the flags set at the end make
	// walkActor plan the first leg when it next runs.
	QuarnEngine &vm = *_vm;
	const int version = vm._game.version;
	AdjustBoxResult abr;

	// An actor in another room isn't animated, so it is put at the destination at once. Up to
	// version 4 the point is taken as given; later versions snap it into a box.
	if (!isInCurrentRoom()) {
		if (version <= 4) {
			abr.x = (int16)destX;
			abr.y = (int16)destY;
		} else {
			abr = adjustXYToBeInBox(destX, destY);
		}
		_pos = Common::Point(abr.x, abr.y);
		if (!_ignoreTurns && dir != -1)
			_facing = (uint16)normalizeDir(dir);
		return;
	}

	if (version <= 4) {
		abr.x = (int16)destX;
		abr.y = (int16)destY;
		abr.box = (byte)vm.invalidBox();
	} else {
		abr = adjustXYToBeInBox(destX, destY);
	}

	// A request for the present position still goes on if the direction differs. It becomes a leg
	// without length, and the turn follows when that leg ends.
	if (version <= 2) {
		abr = adjustXYToBeInBox(abr.x, abr.y);
		if (_pos.x == abr.x && _pos.y == abr.y && (dir == -1 || dir == _facing))
			return;
	} else {
		if (_ignoreBoxes) {
			abr.box = (byte)vm.invalidBox();
			_walkbox = (byte)vm.invalidBox();
		} else {
			// Boxes can overlap, so a point still inside the previous destination box keeps that
			// box instead of being searched for again. A repeated request during a walk is then
			// dropped, and a script that asks again and again doesn't restart the leg.
			if (vm.checkXYInBoxBounds(_walkdata.destbox, abr.x, abr.y))
				abr.box = _walkdata.destbox;
			else
				abr = adjustXYToBeInBox(abr.x, abr.y);
			if (_moving && _walkdata.destdir == dir && _walkdata.dest.x == abr.x && _walkdata.dest.y == abr.y)
				return;
		}
		if (_pos.x == abr.x && _pos.y == abr.y) {
			if (dir != _facing)
				turnToDirection(dir);
			return;
		}
	}

	_walkdata.dest = Common::Point(abr.x, abr.y);
	_walkdata.destbox = abr.box;
	_walkdata.destdir = (int16)dir;
	// An x of 32000 means that no second part of a leg is waiting. A value left from the walk
	// before would send the actor there first.
	_walkdata.point3.x = 32000;
	_walkdata.curbox = _walkbox;

	if (version == 0) {
		// Without a route the kid walks straight at the target, up to where a box refuses it.
		if (!static_cast<Actor_v0 *>(this)->planBoxRoute())
			_enteredNewBox = true;
	} else if (version <= 2) {
		// In versions 1 and 2 WALK_IN_LEG says that a leg is finished, so setting it makes
		// Actor_v2::walkActor plan at once instead of stepping along the old leg.
		_moving = (byte)((_moving & 0xF4) | WALK_NEW_LEG | WALK_IN_LEG);
	} else {
		// WALK_IN_LEG survives from a walk in progress, so an actor sent elsewhere in mid-walk
		// moves on without its walk animation being started anew.
		_moving = (byte)((_moving & WALK_IN_LEG) | WALK_NEW_LEG);
	}
}

void Actor::stopActorMoving() {
	if (_walkScript)
		_vm->stopScript(_walkScript);
	if (_vm->_game.version == 0) {
		_moving = WALK_IN_LEG;
		setDirection(_facing);
	} else {
		_moving = 0;
	}
}

void Actor::setActorWalkSpeed(uint newSpeedX, uint newSpeedY) {
	if (newSpeedX == _speedx && newSpeedY == _speedy)
		return;
	_speedx = newSpeedX;
	_speedy = newSpeedY;
	// The step factors contain the speed and have to be worked out again, from the present
	// position to the same leg end.
	if (_moving)
		calcMovementFactor(_walkdata.next);
}

void Actor::startWalkAnim(int cmd, int dir) {
	if (dir == -1)
		dir = _facing;
	// With a walk script the script does all the animating and turning, and gets the actor, the
	// command and the direction. Without one, command 3 stands, 1 walks and any other only sets
	// the direction.
	if (_walkScript) {
		int args[26] = {};
		args[0] = _number;
		args[1] = cmd;
		args[2] = dir;
		_vm->runScript(_walkScript, true, false, args);
		return;
	}
	if (cmd == 3) {
		turnToDirection(dir);
		startAnimActor(_standFrame);
		return;
	}
	setDirection(dir);
	if (cmd == 1)
		startAnimActor(_walkFrame);
}

// ---- Snapping a point into the boxes ----

AdjustBoxResult Actor::adjustXYToBeInBox(int dstX, int dstY) {
	// Three passes look for the nearest box, within 30 pixels, within 80, then at any distance.
	// The result is compared with the square of the limit: a box 50 away gives 2500, too much for
	// 900 but accepted under 6400 in the second pass.
	QuarnEngine &vm = *_vm;
	AdjustBoxResult abr;
	if (vm._game.version >= 5) {
		abr.x = (int16)dstX;
		abr.y = (int16)dstY;
	} else {
		abr.x = _lastValidPos.x;
		abr.y = _lastValidPos.y;
	}
	abr.box = (byte)vm.invalidBox();
	if (_ignoreBoxes)
		return abr;

	// Without a usable box the point keeps its coordinates: versions 3 and 4 would otherwise
	// put the actor back where it last stood in a box, in another room perhaps.
	AdjustBoxResult none;
	none.x = (int16)dstX;
	none.y = (int16)dstY;
	none.box = abr.box;
	const int firstValidBox = (vm._game.features & GF_SMALL_HEADER) ? 0 : 1;
	static const int kThresholds[3] = {30, 80, 0};
	for (int t : kThresholds) {
		const int lastBox = vm.getNumBoxes() - 1;
		if (lastBox < firstValidBox)
			return none;
		uint bestDist = 0xFFFF;
		// Boxes are tried from the highest number down and only a smaller distance replaces the
		// best one, so where boxes overlap or tie the higher number wins.
		for (int box = lastBox; box >= firstValidBox; --box) {
			const byte flags = vm.getBoxFlags(box);
			// An invisible box is left out, unless it is also marked player-only and this actor
			// isn't a player.
			if ((flags & BOX_INVISIBLE) && !((flags & BOX_PLAYER_ONLY) && !isPlayer()))
				continue;
			// A cheap test before the distance is worked out: with a limit of 30 and x at 100, a
			// box whose corners all lie left of 70 is skipped. The last pass has a limit of 0 and
			// skips none this way.
			if (t > 0) {
				const BoxCoords b = vm.getBoxCoordinates(box);
				const Common::Point c[4] = {b.ul, b.ur, b.ll, b.lr};
				bool right = false, left = false, below = false, above = false;
				for (const Common::Point &p : c) {
					right |= p.x >= dstX - t;
					left |= p.x <= dstX + t;
					below |= p.y >= dstY - t;
					above |= p.y <= dstY + t;
				}
				if (!right || !left || !below || !above)
					continue;
			}
			if (vm.checkXYInBoxBounds(box, dstX, dstY)) {
				_lastValidPos = Common::Point((int16)dstX, (int16)dstY);
				abr.x = (int16)dstX;
				abr.y = (int16)dstY;
				abr.box = (byte)box;
				return abr;
			}
			int16 foundX = 0, foundY = 0;
			const uint d = vm.getClosestPtOnBox(vm.getBoxCoordinates(box), dstX, dstY, foundX, foundY);
			if (d < bestDist) {
				abr.x = foundX;
				abr.y = foundY;
				abr.box = (byte)box;
				_lastValidPos = Common::Point(foundX, foundY);
				if (d == 0)
					return abr;
				bestDist = d;
			}
		}
		if (t == 0 || bestDist <= (uint)(t * t))
			return abr.box == none.box ? none : abr;
	}
	return none;
}

AdjustBoxResult Actor_v2::adjustXYToBeInBox(int dstX, int dstY) {
	QuarnEngine &vm = *_vm;
	const bool v0 = vm._game.version == 0;
	AdjustBoxResult abr;
	abr.x = (int16)dstX;
	abr.y = (int16)dstY;
	abr.box = (byte)vm.invalidBox();
	// The distance must be below 255 for a box to be taken. If none is, the point comes back
	// unchanged with the invalid box.
	int best = 255;

	const int numBoxes = vm.getNumBoxes();
	for (int i = 0; i < numBoxes; ++i) {
		const int box = v0 ? i : numBoxes - 1 - i;
		const byte flags = vm.getBoxFlags(box);
		if ((flags & BOX_INVISIBLE) && !((flags & BOX_PLAYER_ONLY) && !isPlayer()))
			continue;
		const BoxCoords b = vm.getBoxCoordinates(box);

		// The edge of the box nearest to the point's row.
		int edgeY, leftX, rightX;
		if (dstY < b.ul.y) {
			edgeY = b.ul.y;
			leftX = b.ul.x;
			rightX = b.ur.x;
		} else if (dstY >= b.ll.y) {
			edgeY = b.ll.y;
			leftX = b.ll.x;
			rightX = b.lr.x;
		} else {
			if (b.ul.x <= dstX && dstX < b.ur.x && b.ll.x <= dstX && dstX < b.lr.x) {
				// Inside: the point itself, not the nearest point of a box searched before.
				abr.x = (int16)dstX;
				abr.y = (int16)dstY;
				abr.box = (byte)box;
				return abr;
			}
			// The row through the point, by halving between the top and the bottom edge.
			int topY = b.ul.y, topL = b.ul.x, topR = b.ur.x;
			// The row stays between the two edges while they close in on it, which makes the loop
			// end. With rows 10 and 20, left ends 0 and 40 and a point on row 12, the middles are
			// row 15 at 20, then row 12 at 10. Rounding puts the result slightly off the true
			// line, which would give 8.
			int botY = b.ll.y, botL = b.ll.x, botR = b.lr.x;
			for (;;) {
				const int midY = (topY + botY) / 2, midL = (topL + botL) / 2, midR = (topR + botR) / 2;
				if (midY < dstY) {
					topY = midY;
					topL = midL;
					topR = midR;
				} else if (midY > dstY) {
					botY = midY;
					botL = midL;
					botR = midR;
				} else {
					edgeY = midY;
					leftX = midL;
					rightX = midR;
					break;
				}
			}
		}

		const int nearestX = dstX < leftX ? leftX : MIN(dstX, rightX);
		int xDist = ABS(dstX - nearestX);
		const int yDist = ABS(dstY - edgeY);
		if (v0)
			xDist *= 2;
		// The distance is an estimate that weighs a row as a fraction of a column: 10 across and
		// 80 down gives 5 + 20 = 25, while 40 across and 80 down gives 40 + 10 = 50.
		const int d = xDist < yDist / 4 ? xDist / 2 + yDist / 4 : xDist + yDist / 8;
		if (d < best) {
			abr.x = (int16)nearestX;
			abr.y = (int16)edgeY;
			abr.box = (byte)box;
			if (d == 0)
				return abr;
			best = d;
		}
	}
	return abr;
}

// ---- Turning ----

int Actor::updateActorDirection(bool isWalking) {
	if (_vm->_game.version == 6 && _ignoreTurns)
		return _facing;
	// The bit 0x400 says that the direction may be reached by way of others. Without it a box
	// dictates the direction and it applies at once. With it a call goes one stage: from left to
	// right the table first gives front, and the next call, now from front, gives right.
	const int d = remapDirection(_targetFacing, isWalking);
	if (!(d & 0x400))
		return d;
	const int from = newDirToOldDir(_facing);
	const int to = newDirToOldDir(d & 0x3FF);
	return oldDirToNewDir(kTurnTable[to | (from << 2)]);
}

int Actor::remapDirection(int dir, bool isWalking) {
	QuarnEngine &vm = *_vm;
	if (vm._game.version >= 5 && _ignoreBoxes)
		return normalizeDir(dir) | 0x400;

	if (_walkbox != 255 && _walkbox < ARRAYSIZE(vm._extraBoxFlags)) {
		const uint16 e = vm._extraBoxFlags[_walkbox];
		if (e) {
			// The low 14 bits are an angle. With the top bit set it always applies; otherwise the
			// box is a two-way lane. For an angle of 90, a direction of 45 becomes 90 and one of
			// 270 becomes 270.
			const int a = e & 0x3FFF;
			if ((e & 0x8000) || (dir >= a - 89 && dir <= a + 89))
				dir = a;
			else
				dir = a + 180;
		}
	}

	const byte flags = vm.getBoxFlags(_walkbox);
	bool headingRight, headingDown;
	// In a mirrored box the asked direction and the heading of the leg are both reversed, so that
	// the rules below give matching answers for walking and standing actors.
	if ((flags & BOX_XFLIP) || isInClass(30)) {
		dir = 360 - dir;
		headingRight = _walkdata.deltaXFactor < 1;
	} else {
		headingRight = _walkdata.deltaXFactor > 0;
	}
	if ((flags & BOX_YFLIP) || isInClass(29)) {
		dir = 180 - dir;
		headingDown = _walkdata.deltaYFactor < 1;
	} else {
		headingDown = _walkdata.deltaYFactor > 0;
	}

	// Rule 1 allows only left and right, rule 2 only back and front, and 3 to 6 fix one direction.
	// A walking actor is judged by the way its leg runs, a standing one by the direction asked
	// for.
	switch (flags & 7) {
		case 1:
			if (isWalking)
				return headingRight ? 90 : 270;
			return dir == 90 ? 90 : 270;
		case 2:
			if (isWalking)
				return headingDown ? 180 : 0;
			return dir == 0 ? 0 : 180;
		case 3:
			return 270;
		case 4:
			return 90;
		case 5:
			return 0;
		case 6:
			return 180;
		default:
			break;
	}
	if (vm._game.version == 0 && (vm.getMaskFromBox(_walkbox) & 0x8C) == 0x84)
		return 0;
	return normalizeDir(dir) | 0x400;
}

int Actor_v2::remapDirection(int dir, bool isWalking) {
	// Version-0 actors keep the rules of the later versions.
	if (_vm->_game.version == 0)
		return Actor::remapDirection(dir, isWalking);
	// Besides returning the direction this stores it in _targetFacing, and walkActor relies on
	// that to see when a turn is complete. For a standing actor asked to face right (1) in a box
	// with rule 2, the entry is 1 * 8 + 2 = 10, which holds 2, front.
	const int d = newDirToOldDir(dir);
	const int f = _vm->getBoxFlags(_walkbox) & 7;
	int code;
	if (!(_moving & ~WALK_TURN))
		code = kV2StandingTable[d * 8 + f];
	else
		code = kV2WalkingTable[kV2LegRowTable[(_walkdata.facing & 3) * 8 + f] + d * 8];
	_targetFacing = (uint16)oldDirToNewDir(code);
	return _targetFacing | 0x400;
}

// ---- Legs of versions 4 to 6 ----

int Actor::calcMovementFactor(const Common::Point &next) {
	if (_pos == next)
		return 0;
	const int dx = next.x - _pos.x;
	const int dy = next.y - _pos.y;

	// The factors are pixels per frame in 16.16 fixed point, held in 64 bits because a distance
	// times a shifted speed can exceed 32. Y first gets its full speed and x follows the slope; if
	// x is then too fast, x gets its full speed and y follows. With speeds 8 and 2 and a leg of 40
	// by 5, x would be 16, so it becomes 8 and y 1.
	int64 deltaYFactor = (int64)_speedy << 16;
	if (dy < 0)
		deltaYFactor = -deltaYFactor;
	int64 deltaXFactor;
	if (dy != 0) {
		deltaXFactor = (int64)dx * deltaYFactor / dy;
	} else {
		deltaXFactor = (int64)dx * ((int64)_speedy << 16);
		deltaYFactor = 0;
	}
	if ((uint64)ABS(deltaXFactor / 65536) > (uint64)_speedx) {
		deltaXFactor = (int64)_speedx << 16;
		if (dx < 0)
			deltaXFactor = -deltaXFactor;
		deltaYFactor = (int64)dy * deltaXFactor / dx;
	}

	_walkdata.xfrac = _walkdata.yfrac = 0;
	_walkdata.cur = _pos;
	_walkdata.next = next;
	_walkdata.deltaXFactor = (int32)deltaXFactor;
	_walkdata.deltaYFactor = (int32)deltaYFactor;

	// The actor faces up or down unless the leg is at least three times as wide as it is high: 50
	// across and 20 down still faces front.
	if (ABS(dx) < 3 * ABS(dy))
		_targetFacing = _walkdata.deltaYFactor > 0 ? 180 : 0;
	else
		_targetFacing = _walkdata.deltaXFactor > 0 ? 90 : 270;

	return actorWalkStep();
}

int Actor::actorWalkStep() {
	QuarnEngine &vm = *_vm;
	_needRedraw = true;
	if (vm._game.heversion > 61)
		_needBgReset = true;

	const int d = updateActorDirection(true);
	if ((_frame != _walkFrame && !(_moving & WALK_IN_LEG)) || d != _facing)
		startWalkAnim(1, d);
	_moving |= WALK_IN_LEG;

	// The actor changes box as soon as it stands inside the next one, not only at the leg's end,
	// so the new box's rules apply from the next step.
	if (_walkdata.curbox != _walkbox && vm.checkXYInBoxBounds(_walkdata.curbox, _pos.x, _pos.y))
		setBox(_walkdata.curbox);

	// Here cur is where the leg began, not the present position. The leg is over once the distance
	// covered on both axes reaches its full length.
	const int distX = ABS(_walkdata.next.x - _walkdata.cur.x);
	const int distY = ABS(_walkdata.next.y - _walkdata.cur.y);
	if (ABS(_pos.x - _walkdata.cur.x) >= distX && ABS(_pos.y - _walkdata.cur.y) >= distY) {
		_moving &= ~WALK_IN_LEG;
		return 0;
	}

	// 16.16 fixed point: the factor scaled by the actor's scale out of 256, added to the
	// position with its fraction. Unsigned shifts keep negative positions defined.
	const int32 tmpX =
	    (int32)((uint32)(_walkdata.deltaXFactor >> 8) * _scalex + (((uint32)(uint16)_pos.x << 16) | _walkdata.xfrac));
	const int32 tmpY =
	    (int32)((uint32)(_walkdata.deltaYFactor >> 8) * _scaley + (((uint32)(uint16)_pos.y << 16) | _walkdata.yfrac));
	// The low 16 bits wait for the next frame. A factor of 2.5 pixels (163840) at scale 128 adds
	// 81920, or 1.25 pixels: x goes from 100 to 101 and 16384 is kept. Without this, slow or small
	// actors would lose part of their way on every step.
	_walkdata.xfrac = (uint16)tmpX;
	_walkdata.yfrac = (uint16)tmpY;
	int newX = tmpX >> 16;
	const int newY = tmpY >> 16;

	if (ABS(newX - _walkdata.cur.x) > distX)
		newX = _walkdata.next.x;
	_pos.x = (int16)newX;
	if (ABS(newY - _walkdata.cur.y) > distY)
		_pos.y = _walkdata.next.y;
	else
		_pos.y = (int16)newY;

	if (_pos == _walkdata.next) {
		_moving &= ~WALK_IN_LEG;
		return 0;
	}
	return 1;
}

void Actor::walkActor() {
	QuarnEngine &vm = *_vm;
	if (!_moving)
		return;

	if (!(_moving & WALK_NEW_LEG)) {
		// A step that returns 1 leaves the leg unfinished and the frame is done. Otherwise the
		// code below ends the walk, turns, or enters the next box and plans the following leg
		// within the same frame.
		if ((_moving & WALK_IN_LEG) && actorWalkStep())
			return;
		if (_moving & WALK_LAST_LEG) {
			_moving = 0;
			setBox(_walkdata.destbox);
			startAnimActor(_standFrame);
			if ((int)_targetFacing != _walkdata.destdir)
				turnToDirection(_walkdata.destdir);
			return;
		}
		if (_moving & WALK_TURN) {
			const int d = updateActorDirection(false);
			if (d != _facing)
				setDirection(d);
			else
				_moving = 0;
			return;
		}
		setBox(_walkdata.curbox);
		_moving &= WALK_IN_LEG;
	}
	_moving &= ~WALK_NEW_LEG;

	const int invalid = vm.invalidBox();
	int legs = 0;
	while (_walkbox != invalid) {
		if (_walkbox == _walkdata.destbox)
			break;
		const int next = ++legs > kMaxPlannedLegs ? -1 : vm.getNextBox(_walkbox, _walkdata.destbox);
		if (next < 0) {
			// With no route the walk ends where the actor stands. The destination box must become
			// the present one, because the end of the walk puts the actor into destbox.
			_walkdata.destbox = _walkbox;
			_moving |= WALK_LAST_LEG;
			return;
		}
		_walkdata.curbox = (byte)next;
		Common::Point foundPath;
		if (findPathTowards(_walkbox, (byte)next, _walkdata.destbox, foundPath))
			break;
		// A result of 0 means that the leg had no length or is already complete, so the box is
		// entered and planning goes on within this frame.
		if (calcMovementFactor(foundPath))
			return;
		setBox(_walkdata.curbox);
	}
	if (_walkbox == invalid) {
		setBox(_walkdata.destbox);
		_walkdata.curbox = _walkdata.destbox;
	}
	_moving |= WALK_LAST_LEG;
	calcMovementFactor(_walkdata.dest);
}

// ---- Legs of versions 0 to 3 ----

int Actor_v3::calcMovementFactor(const Common::Point &next) {
	const int version = _vm->_game.version;
	if (_pos == next) {
		if (version == 2)
			_moving |= WALK_IN_LEG;
		return 0;
	}
	const int dx = next.x - _pos.x;
	const int dy = next.y - _pos.y;
	const uint absX = (uint)ABS(dx), absY = (uint)ABS(dy);

	// A speed of 0 would divide by 0: such an actor makes no progress that way.
	auto div = [](uint a, uint b) { return b ? a / b : 0u; };
	if (version == 3) {
		// A leg shorter than one step on both axes is skipped, but not the last, which has to
		// reach the exact destination. The callers therefore set WALK_LAST_LEG before they call
		// this for the final leg.
		if (!(_moving & WALK_LAST_LEG) && absX < _speedx && absY < _speedy)
			return 0;
		_stepX = div(absX, _speedx) < (div(absY, _speedy) >> 1) ? (int32)_speedy + 1 : (int32)_speedx;
	}
	// The threshold is the number of steps on the slower axis. With speeds 8 and 2, a leg of 10 by
	// 40 has an x step of 3 and a threshold of 20: y gains 20 and moves on each step, while x
	// gains 3, starts from 3 and first moves on the sixth.
	_stepThreshold = MAX(div(absX, (uint)_stepX), div(absY, _speedy));

	_walkdata.deltaXFactor = dx < 0 ? -_stepX : _stepX;
	_walkdata.deltaYFactor = dy < 0 ? -(int32)_speedy : (int32)_speedy;
	_walkdata.xAdd = _walkdata.xfrac = (uint16)(_walkdata.deltaXFactor ? dx / _walkdata.deltaXFactor : 0);
	_walkdata.yAdd = _walkdata.yfrac = (uint16)(_walkdata.deltaYFactor ? dy / _walkdata.deltaYFactor : 0);
	_walkdata.cur = _pos;
	_walkdata.next = next;

	const uint f = absY * (uint)_facingXYratio;
	int dir;
	if (dx < 0 && dy < 0) {
		_walkdata.facing = 3;
		dir = absX < f ? 0 : 270;
	} else if (dx < 0) {
		_walkdata.facing = 2;
		dir = absX < f ? 180 : 270;
	} else if (dy < 0) {
		_walkdata.facing = 0;
		dir = absX >= f ? 90 : 0;
	} else {
		_walkdata.facing = 1;
		dir = absX >= f ? 90 : 180;
	}
	_targetFacing = (uint16)dir;

	// These versions turn before they walk. While the turn is pending no step is taken, and
	// WALK_IN_LEG stays clear so that walking starts once walkActor has finished the turn.
	if (version <= 2) {
		_moving &= ~WALK_IN_LEG;
		if (_targetFacing != _facing) {
			_moving |= WALK_TURN;
			startWalkAnim(1, _facing);
		} else if (_frame != _walkFrame) {
			startWalkAnim(1, _facing);
		}
		if (_moving & WALK_TURN)
			return 0;
	}
	return actorWalkStep();
}

namespace {

// One accumulator step of the versions 0 to 3: a whole step once the fraction passes the
// leg's threshold, never past the leg's end.
void stepAxis(int16 &pos, int16 next, int32 delta, uint16 &frac, uint16 add, uint32 threshold) {
	// A share is never larger than the threshold for a leg planned above, so one step per call is
	// enough and the remainder carries over.
	frac = (uint16)(frac + add);
	if (frac >= threshold) {
		if (pos != next)
			pos = (int16)(pos + delta);
		frac = (uint16)(frac - threshold);
	}
}

} // namespace

int Actor_v3::actorWalkStep() {
	QuarnEngine &vm = *_vm;
	_needRedraw = true;
	const int d = updateActorDirection(true);
	// Starting the walk animation takes a call of its own, and so does a change of direction
	// below: the position stays as it is, and the 1 tells the caller that the leg goes on.
	if (!(_moving & WALK_IN_LEG)) {
		if (_frame != _walkFrame || d != _facing)
			startWalkAnim(1, d);
		_moving |= WALK_IN_LEG;
		return 1;
	}
	if (d != _facing) {
		startWalkAnim(1, d);
		return 1;
	}

	const Common::Point &next = _walkdata.next;
	// stepAxis stops only on the exact end, which steps of more than one unit can jump over. On a
	// leg from 0 to 10 in steps of 3, the actor at 9 is within one step and is put on 10.
	if (next.x - _stepX <= _pos.x && _pos.x <= next.x + _stepX)
		_pos.x = next.x;
	if (next.y - (int)_speedy <= _pos.y && _pos.y <= next.y + (int)_speedy)
		_pos.y = next.y;

	if (_walkdata.curbox != _walkbox && vm.checkXYInBoxBounds(_walkdata.curbox, _pos.x, _pos.y))
		setBox(_walkdata.curbox);

	if (_pos == next) {
		_moving &= ~WALK_IN_LEG;
		return 0;
	}
	stepAxis(_pos.x, next.x, _walkdata.deltaXFactor, _walkdata.xfrac, _walkdata.xAdd, _stepThreshold);
	stepAxis(_pos.y, next.y, _walkdata.deltaYFactor, _walkdata.yfrac, _walkdata.yAdd, _stepThreshold);
	return 1;
}

void Actor_v3::walkActor() {
	QuarnEngine &vm = *_vm;
	if (!_moving)
		return;

	if (!(_moving & WALK_NEW_LEG)) {
		if (_moving & WALK_IN_LEG) {
			if (actorWalkStep())
				return;
			// A leg can have two parts. The marker is restored before the second part starts, so
			// it is walked only once.
			if (_walkdata.point3.x != 32000) {
				const Common::Point p3 = _walkdata.point3;
				_walkdata.point3.x = 32000;
				if (calcMovementFactor(p3))
					return;
			}
		}
		if (_moving & WALK_LAST_LEG) {
			_moving = 0;
			startAnimActor(_standFrame);
			if ((int)_targetFacing != _walkdata.destdir)
				turnToDirection(_walkdata.destdir);
			return;
		}
		if (_moving & WALK_TURN) {
			const int d = updateActorDirection(false);
			if (d != _facing) {
				setDirection(d);
			} else {
				if (vm._game.id == GID_ZAK && _moving == WALK_TURN)
					startAnimActor(_standFrame);
				_moving = 0;
			}
			return;
		}
		setBox(_walkdata.curbox);
		_moving &= WALK_IN_LEG;
	}
	_moving &= ~WALK_NEW_LEG;

	const int invalid = vm.invalidBox();
	int legs = 0;
	while (_walkbox != invalid) {
		if (_walkbox == _walkdata.destbox)
			break;
		const int next = ++legs > kMaxPlannedLegs ? -1 : vm.getNextBox(_walkbox, _walkdata.destbox);
		if (next < 0) {
			_moving |= WALK_LAST_LEG;
			return;
		}
		_walkdata.curbox = (byte)next;
		if (vm._game.id == GID_ZAK && vm.getBoxFlags(next) == BOX_LOCKED) {
			_moving |= WALK_LAST_LEG;
			return;
		}
		Common::Point p2, p3;
		findPathTowardsOld(_walkbox, (byte)next, _walkdata.destbox, p2, p3);
		// Two missing points mean that no detour is needed and the destination can be walked to
		// directly. Otherwise p2 comes first and p3 is kept in point3; if p2 takes no walking, p3
		// is started at once.
		if (p2.x == 32000 && p3.x == 32000)
			break;
		if (p2.x != 32000 && calcMovementFactor(p2)) {
			_walkdata.point3 = p3;
			return;
		}
		if (calcMovementFactor(p3))
			return;
		setBox(_walkdata.curbox);
	}
	if (_walkbox == invalid) {
		setBox(_walkdata.destbox);
		_walkdata.curbox = _walkdata.destbox;
	}
	_moving |= WALK_LAST_LEG;
	calcMovementFactor(_walkdata.dest);
}

int Actor_v2::actorWalkStep() {
	_needRedraw = true;
	const Common::Point &next = _walkdata.next;
	stepAxis(_pos.x, next.x, _walkdata.deltaXFactor, _walkdata.xfrac, _walkdata.xAdd, _stepThreshold);
	stepAxis(_pos.y, next.y, _walkdata.deltaYFactor, _walkdata.yfrac, _walkdata.yAdd, _stepThreshold);
	// Here the flag marks the end of the leg.
	if (_pos == next)
		_moving |= WALK_IN_LEG;
	return 0;
}

void Actor_v2::walkActor() {
	QuarnEngine &vm = *_vm;
	// A pending turn comes before any step and advances one stage per call. updateActorDirection
	// refreshes _targetFacing on the way, so the comparison must come after it.
	if (_moving & WALK_TURN) {
		const int d = updateActorDirection(false);
		if (d == _targetFacing)
			_moving &= ~WALK_TURN;
		setDirection(d);
		return;
	}
	// In this class WALK_NEW_LEG stays set for the whole walk and WALK_IN_LEG marks the end of a
	// leg. While the latter is clear the actor steps; once it is set the code below ends the walk
	// or plans the next leg.
	if (!(_moving & WALK_NEW_LEG))
		return;
	if (!(_moving & WALK_IN_LEG)) {
		actorWalkStep();
		return;
	}
	if (_moving & WALK_LAST_LEG) {
		_moving = WALK_TURN;
		startAnimActor(_standFrame);
		if (_walkdata.destdir != -1)
			turnToDirection(_walkdata.destdir);
		return;
	}

	setBox(_walkdata.curbox);
	Common::Point leg;
	if (_walkbox == _walkdata.destbox) {
		leg = _walkdata.dest;
		_moving |= WALK_LAST_LEG;
	} else {
		const int next = vm.getNextBox(_walkbox, _walkdata.destbox);
		if (next < 0) {
			_moving |= WALK_LAST_LEG;
			return;
		}
		const byte flags = vm.getBoxFlags(next);
		// A locked box doesn't cancel the leg: the actor still walks to the edge of its own box,
		// then stands there. The direction -1 suppresses the final turn that belonged to the real
		// destination.
		if ((flags & BOX_LOCKED) && !((flags & BOX_PLAYER_ONLY) && !isPlayer())) {
			_moving |= WALK_LAST_LEG;
			_walkdata.destdir = -1;
		}
		_walkdata.curbox = (byte)next;
		// The first call finds the point of the next box nearest to the actor, the second the
		// point of the present box nearest to that one. The leg so ends inside the present box, at
		// the crossing, and the next box is entered when the following leg is planned.
		int16 x2 = _pos.x, y2 = _pos.y;
		vm.getClosestPtOnBox(vm.getBoxCoordinates(next), _pos.x, _pos.y, x2, y2);
		int16 x = x2, y = y2;
		vm.getClosestPtOnBox(vm.getBoxCoordinates(_walkbox), x2, y2, x, y);
		leg = Common::Point(x, y);
	}
	calcMovementFactor(leg);
}

// ---- The engine's walks ----

void QuarnEngine::walkActors() {
	// Actors in other rooms take no steps here; startWalkActor has already put them at their
	// destination if they were away when the request came.
	for (int i = 1; i < _numActors && _actors; ++i)
		if (_actors[i]->isInCurrentRoom())
			_actors[i]->walkActor();
}

// walkActorToActor stands with the instruction that walks to an actor (script_v5_actor.cpp).

void QuarnEngine::walkActorToObject(int actor, int object) {
	if (whereIsObject(object) == WIO_NOT_FOUND)
		return;
	int x, y, dir;
	if (!getObjectXYPos(object, x, y, dir))
		return;
	derefActor(actor, "walkActorToObject")->startWalkActor(x, y, dir);
}

} // namespace Quarn

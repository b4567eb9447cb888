// The version-0 kids' walks: straight walks of one coarse unit per step towards the next route
// box, a box change allowed only into the box the route planned, and sliding along the free
// axis when the other is blocked. Also their reset and the pull onto a border box's edge.

#include "engines/quarn/actors/actor.h"
#include "engines/quarn/actors/boxes.h"
#include "engines/quarn/actors/costume_v0.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/util.h"

namespace Quarn {

namespace {

// The talk byte of each actor: 0x80 no talking head, 0x40 no talk-start frame, bits 0-5 the
// sound of the costume's sound marks.
const byte kV0TalkBytes[25] = {0, 6, 6, 6, 6, 6, 6, 0, 70, 6, 6, 6, 6, 255, 255, 6, 192, 6, 6, 0, 192, 192, 0, 6, 6};

// How far in from the top corner a border box's slanted edge lies, by row.
const byte kBorderEdge[22] = {0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12, 12, 13, 14, 15, 16, 16};

enum { kWalking = 0, kArrived = 1, kStanding = 2, kXBlocked = 3, kYBlocked = 4, kTurning = 0x80 };

} // namespace

void Actor_v0::initActor(int mode) {
	Actor_v2::initActor(mode);
	_talkStopFrame = 4;
	_pendingCommand = _currentCommand = 255;
	_boxHistory.clear();
	clearBoxQueue();
	_stateFlags = _talkFlags = 0;
	_enteredNewBox = false;
	_stepModulo = _stepDirX = _stepDirY = _yDominant = 0;
	_stepXCount = _stepXInc = _stepYCount = _stepYInc = _stepMaxInc = 0;
	_savedWalkbox = _savedEnteredNewBox = 0;
	_frameRepeat = 0;
	for (int i = 0; i < 8; ++i) {
		_limbRepeatInit[i] = _limbRepeat[i] = 0;
		_limbFlipped[i] = false;
	}
	_sound[0] = _number < (int)ARRAYSIZE(kV0TalkBytes) ? kV0TalkBytes[_number] : 0;
	if ((_vm->_game.features & GF_DEMO) && (_number == 13 || _number == 14))
		_sound[0] = 226;
}

void Actor_v0::placeWalkTarget() {
	_enteredNewBox = false;
	_walkTarget = _walkTargetNew = _pos;
}

int Actor_v0::setupStraightWalk() {
	_stepDirX = _walkTarget.x >= _stepPos.x;
	_stepXInc = (byte)(_stepDirX ? _walkTarget.x - _stepPos.x : _stepPos.x - _walkTarget.x);
	_stepDirY = _walkTarget.y >= _stepPos.y;
	_stepYInc = (byte)(_stepDirY ? _walkTarget.y - _stepPos.y : _stepPos.y - _walkTarget.y);
	if (!_stepXInc && !_stepYInc)
		return 1;
	_yDominant = _stepXInc <= _stepYInc;
	_stepMaxInc = _stepModulo = MAX(_stepXInc, _stepYInc);
	_stepXCount = _stepXInc;
	_stepYCount = _stepYInc;
	return 0;
}

int Actor_v0::enterRouteBox() {
	QuarnEngine &vm = *_vm;
	if (vm.checkXYInBoxBounds(_walkbox, _pos.x, _pos.y))
		return 0;
	const byte next = _walkdata.curbox;
	if (next >= vm.getNumBoxes() || !vm.checkXYInBoxBounds(next, _pos.x, _pos.y))
		return kNoBox;
	setBox(next);
	turnTowardsTarget();
	_enteredNewBox = true;
	return next;
}

bool Actor_v0::tryStepTo(const Common::Point &p) {
	_savedPos = _pos;
	_savedWalkbox = _walkbox;
	_savedEnteredNewBox = _enteredNewBox;
	_pos = p;
	return enterRouteBox() != kNoBox;
}

void Actor_v0::undoTrialStep() {
	_pos = _savedPos;
	_walkbox = _savedWalkbox;
	_enteredNewBox = _savedEnteredNewBox != 0;
}

int Actor_v0::stepAlong(int16 &coord, int16 target, byte &count, byte inc, int blocked) {
	count = (byte)(count + inc);
	if (count >= _stepModulo) {
		coord = towards(coord, target);
		count = (byte)(count - _stepModulo);
	}
	if (tryStepTo(_stepPos))
		return coord == target ? 1 : 0;
	undoTrialStep();
	_stepPos = _pos;
	return blocked;
}

int Actor_v0::stepAlongX() {
	return stepAlong(_stepPos.x, _walkTarget.x, _stepXCount, _stepXInc, 3);
}

int Actor_v0::stepAlongY() {
	if (_stepYInc == 255)
		return 4;
	return stepAlong(_stepPos.y, _walkTarget.y, _stepYCount, _stepYInc, 4);
}

void Actor_v0::walkCommand() {
	issueCostumeCommand(newDirToOldDir(_facing));
}

void Actor_v0::stopWalk() {
	// The stop of version 0: the walk script ends and the kid stands facing where it went.
	stopActorMoving();
}

void Actor_v0::walkActor() {
	if (_enteredNewBox) {
		_enteredNewBox = false;
		const int box = nextRouteTarget(_walkdata.destbox, _walkdata.dest);
		if (box != kNoBox)
			_walkdata.curbox = (byte)box;
	}
	_needRedraw = true;

	bool newWalk = false;
	if (_walkTargetNew == _walkTarget) {
		if ((_moving & 0x7F) != kArrived && _walkTargetNew == _pos)
			return;
	} else {
		_walkTarget = _walkTargetNew;
		newWalk = true;
	}

	for (;;) {
		if (newWalk) {
			newWalk = false;
			_stepPos = _pos;
			_moving = (byte)((_moving & 0xF0) | setupStraightWalk());
			_targetFacing = (uint16)(_yDominant ? (_stepDirY ? 180 : 0) : (_stepDirX ? 90 : 270));
			turnTowardsTarget();
			if (_moving & kTurning)
				return;
			walkCommand();
		}

		const int state = _moving & 0x0F;
		if (state == kStanding)
			return;
		if (state == kArrived) {
			stopWalk();
			return;
		}
		if (_moving & kTurning) {
			turnTowardsTarget();
			if (_moving & kTurning)
				return;
			walkCommand();
		}

		bool slideNow = false;
		if (state == kWalking) {
			const int r = stepAlongX();
			if (r == 1) {
				const int s = stepAlongY();
				if (s == 1)
					_moving = (byte)((_moving & 0xF0) | kArrived);
				else if (s == 4)
					stopWalk();
				return;
			}
			if (r == 3) {
				_moving = (byte)((_moving & 0xF0) | kXBlocked);
				_targetFacing = (uint16)(_stepDirY ? 180 : 0);
				turnTowardsTarget();
				walkCommand();
				// The demo's actor 13 slides at once.
				if (!((_vm->_game.features & GF_DEMO) && _number == 13))
					return;
				slideNow = true;
			} else {
				if (stepAlongY() == 4) {
					_moving = (byte)((_moving & 0xF0) | kYBlocked);
					_targetFacing = (uint16)(_stepDirX ? 90 : 270);
					turnTowardsTarget();
					walkCommand();
				}
				return;
			}
		}

		const int slide = slideNow ? kXBlocked : (_moving & 0x0F);
		if (slide != kXBlocked && slide != kYBlocked)
			return;
		const bool xBlocked = slide == kXBlocked;
		// The blocked axis first: free again, a new straight walk from here.
		Common::Point p = _stepPos;
		if (xBlocked)
			p.x = towards(p.x, _walkTarget.x);
		else
			p.y = towards(p.y, _walkTarget.y);
		const bool free = tryStepTo(p);
		undoTrialStep();
		if (free) {
			newWalk = true;
			continue;
		}
		const bool otherAtTarget = xBlocked ? _stepPos.y == _walkTarget.y : _stepPos.x == _walkTarget.x;
		if (otherAtTarget) {
			stopWalk();
			return;
		}
		p = _stepPos;
		if (xBlocked)
			p.y = towards(p.y, _walkTarget.y);
		else
			p.x = towards(p.x, _walkTarget.x);
		if (tryStepTo(p)) {
			_stepPos = _pos;
			return;
		}
		undoTrialStep();
		stopWalk();
		return;
	}
}

AdjustBoxResult Actor_v0::adjustXYToBeInBox(int dstX, int dstY) {
	AdjustBoxResult abr = Actor_v2::adjustXYToBeInBox(dstX, dstY);
	if (abr.box != kNoBox)
		adjustPosInBorderWalkbox(abr);
	return abr;
}

void Actor_v0::adjustPosInBorderWalkbox(AdjustBoxResult &result) {
	QuarnEngine &vm = *_vm;
	const byte mask = vm.getMaskFromBox(result.box);
	if (!(mask & 0x80))
		return;
	const BoxCoords b = vm.getBoxCoordinates(result.box);
	const byte row = (byte)(result.y - b.ul.y);
	// The edge table covers 22 rows; a taller border box is damaged data and stays as it is.
	if (row >= (int)ARRAYSIZE(kBorderEdge))
		return;
	if ((mask & 0x7C) == 0x0C) {
		result.x = (int16)MIN<int>(result.x, b.ul.x + kBorderEdge[row]);
	} else if ((mask & 0x7C) == 0x08) {
		// Apex at the right: a point on or left of the slanted edge goes onto it.
		const int a = b.ur.x - kBorderEdge[row];
		if (a >= result.x)
			result.x = (int16)a;
	}
}

void Actor_v0::startAnimActor(int frame) {
	if (frame == _talkStartFrame) {
		if (_sound[0] & 0x40)
			return;
		_talkFlags = 1;
		if (!(_sound[0] & 0x80))
			issueCostumeCommand(newDirToOldDir(_facing) + 16);
	} else if (frame == _talkStopFrame) {
		_talkFlags = 0;
	} else if (frame == _standFrame) {
		setDirection(_facing);
	}
}

void Actor_v0::animateCostume() {
	QuarnEngine &vm = *_vm;
	if (!(_sound[0] & 0x80)) {
		_frameRepeat = 255;
		issueCostumeCommand(newDirToOldDir(_facing) + ((_talkFlags & 0x80) ? 12 : 16));
	}
	if (!vm._costumeLoader)
		return;
	if (vm._costumeLoader->increaseAnims(this)) {
		++static_cast<QuarnEngine_v0 &>(vm)._v0Delay.costumeFrameCount;
		_needRedraw = true;
	}
}

void Actor_v0::restartLimbAnim(int limb) {
	if (_cost.animFrame[limb] == 0xFFFF || _cost.animFrame[limb] == _cost.animStart[limb])
		return;
	_cost.animStart[limb] = _cost.animFrame[limb];
	_limbRepeat[limb] = _limbRepeatInit[limb];
	QuarnEngine &vm = *_vm;
	if (V0CostumeLoader *loader = dynamic_cast<V0CostumeLoader *>(vm._costumeLoader))
		_cost.limbKind[limb] = loader->getFrame(this, limb);
	_cost.animPos[limb] = 0;
	_needRedraw = true;
}

} // namespace Quarn

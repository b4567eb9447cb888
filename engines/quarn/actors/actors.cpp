// The actors: the slots the engine holds, and what scripts do to an actor: reset it, place it,
// show and hide it, dress it in a costume, start and step its animations, and turn it. Walking
// and talking have files of their own.

#include "common/debug.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "engines/quarn/actors/costume.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

#include <cstring>

namespace Quarn {

// The three jump and condition arrays are cleared just for costumes of the newer kind; with akos
// false they keep whatever they held, so code for the older costumes must not read them.
void CostumeData::reset(bool akos) {
	resetLimbs();
	soundPos = 0;
	if (akos) {
		memset(jumpOffset, 0, sizeof(jumpOffset));
		memset(jumpCount, 0, sizeof(jumpCount));
		memset(condOffset, 0, sizeof(condOffset));
	}
}

// 0xFFFF in the four position arrays marks a limb with no animation. setDirection() skips limbs
// whose animFrame holds it, so after this call a turn decodes nothing until a frame is started
// again.
void CostumeData::resetLimbs() {
	memset(limbKind, 0, sizeof(limbKind));
	animCounter = 0;
	soundCounter = 0;
	stoppedLimbs = 0;
	for (int i = 0; i < 16; ++i)
		animPos[i] = animStart[i] = animEnd[i] = animFrame[i] = 0xFFFF;
}

Actor::Actor(QuarnEngine *vm, int number) : _vm(vm), _number((byte)number) {
	_walkdata.reset();
}

Actor_v3::Actor_v3(QuarnEngine *vm, int number) : Actor(vm, number), _facingXYratio(vm->_game.version == 3 ? 3 : 1) {}

// ---- The engine's actor slots ----

void QuarnEngine::resetActors() {
	// The old actors are counted by _actorSlots, the size the array was allocated with, because
	// _numActors may have been changed since then. Counting by _numActors could leak actors or run
	// past the array.
	if (_actors) {
		for (int i = 0; i < _actorSlots; ++i)
			delete _actors[i];
	}
	delete[] _actors;
	delete[] _sortedActors;
	_actorSlots = _numActors;
	_actors = new Actor *[_numActors ? _numActors : 1];
	_sortedActors = new Actor *[_numActors ? _numActors : 1];
	for (int i = 0; i < _numActors; ++i) {
		// The tests run from the oldest version up, so heversion counts only for games above
		// version 3.
		if (_game.version == 0)
			_actors[i] = new Actor_v0(this, i);
		else if (_game.version <= 2)
			_actors[i] = new Actor_v2(this, i);
		else if (_game.version == 3)
			_actors[i] = new Actor_v3(this, i);
		else if (_game.heversion)
			_actors[i] = new ActorHE(this, i);
		else
			_actors[i] = new Actor(this, i);
		// The full reset has to come before the costume is set: it clears _visible, so
		// setActorCostume() just stores the number and does not go through hiding and showing the
		// actor.
		_actors[i]->initActor(-1);
		// The first games dress each actor in the costume of its own number.
		if (_game.version <= 1 || (_game.id == GID_MANIAC && (_game.features & GF_DEMO)))
			_actors[i]->setActorCostume(i);
		_sortedActors[i] = nullptr;
	}
	if (_game.id == GID_MANIAC && _game.version <= 1) {
		resetV1ActorTalkColor();
	} else if (_game.id == GID_MANIAC && _game.version == 2 && (_game.features & GF_DEMO) && _numActors > 23) {
		// The demo's own script talks in these colours and never sets them.
		static const struct {
			int actor;
			byte colour;
		} kDemoTalkColors[] = {{9, 15}, {10, 7}, {11, 2}, {13, 5}, {23, 14}};
		// This runs after the loop because initActor() gives each actor talk colour 15 and would
		// overwrite these. The check for more than 23 actors keeps index 23 inside the array.
		for (const auto &c : kDemoTalkColors)
			_actors[c.actor]->_talkColor = c.colour;
	}
}

bool QuarnEngine::isValidActorSlot(int id) const {
	return _actors && id >= 0 && id < _numActors && _actors[id] && _actors[id]->_number == id;
}

// A _currentScript of 0xFF means that no script is running, which the log messages show as -1; it
// must not be used as an index into _slots.
int QuarnEngine::runningScriptNumber() const {
	return _currentScript == 0xFF ? -1 : (int)_slots[_currentScript].number;
}

Actor *QuarnEngine::derefActor(int id, const char *name) {
	// Actor 0 is logged but not refused: slot 0 holds a real actor and passes the check below like
	// any other valid number.
	if (id == 0)
		debugChannel(kDebugActors, "derefActor(0, \"%s\") in script %d, opcode 0x%x", name ? name : "",
		             runningScriptNumber(), _opcode);
	if (!isValidActorSlot(id)) {
		if (name)
			error("Invalid actor %d in %s", id, name);
		error("Invalid actor %d", id);
	}
	return _actors[id];
}

// Unlike derefActor(), which ends in error() and so never returns for a bad number, this gives
// back null, and the caller has to test for it.
Actor *QuarnEngine::derefActorSafe(int id, const char *name) {
	if (id == 0)
		debugChannel(kDebugActors, "derefActorSafe(0, \"%s\") in script %d, opcode 0x%x", name ? name : "",
		             runningScriptNumber(), _opcode);
	if (!isValidActorSlot(id)) {
		debug(2, "Invalid actor %d in %s (script %d, opcode 0x%x)", id, name ? name : "", runningScriptNumber(),
		      _opcode);
		return nullptr;
	}
	return _actors[id];
}

void QuarnEngine::showActors() {
	if (!_currentRoom)
		return;
	for (int i = 1; i < _numActors && _actors; ++i)
		if (_actors[i]->isInCurrentRoom() && !_actors[i]->_visible)
			_actors[i]->showActor();
}

// Putting each actor where it already stands has side effects that are wanted here: a visible one
// is fitted into the boxes again and stops walking, a hidden one is shown.
void QuarnEngine::refreshActorsInRoom() {
	for (int i = 1; i < _numActors && _actors; ++i) {
		Actor *a = _actors[i];
		if (a->isInCurrentRoom())
			a->putActor(a->_pos.x, a->_pos.y, a->_room);
	}
}

void QuarnEngine::redrawAllActors() {
	for (int i = 1; i < _numActors && _actors; ++i) {
		_actors[i]->_needRedraw = true;
		_actors[i]->_needBgReset = true;
	}
}

// ---- Reset, placement and presence ----

void Actor::initActor(int mode) {
	const GameSettings &game = _vm->_game;
	// Mode -1 resets everything, mode 1 takes the actor out of its room and costume and turns it
	// to 180, and mode 2 only restores the facing. Any other mode keeps room, costume, position
	// and facing. The settings after these branches are reset in every mode.
	if (mode == -1) {
		_top = _bottom = 0;
		_needRedraw = _needBgReset = _costumeNeedsInit = _visible = _flip = _drawToBackBuf = false;
		_speedx = 8;
		_speedy = 2;
		_frame = 0;
		_walkbox = 0;
		_animProgress = 0;
		memset(_animVariable, 0, sizeof(_animVariable));
		memset(_palette, 0, sizeof(_palette));
		resetCostumeState();
		_walkdata.reset();
		_walkScript = 0;
	}
	if (mode == -1 || mode == 1) {
		_room = 0;
		_costume = 0;
		_pos = Common::Point(0, 0);
		_facing = 180;
	} else if (mode == 2) {
		_facing = 180;
	}

	_talkColor = 15;
	_elevation = 0;
	// This copies the facing, so it has to follow the branches that may have set it to 180;
	// otherwise the actor would be left with a turn to its former direction.
	_targetFacing = _facing;
	_width = 24;
	_talkPosX = 0;
	_talkPosY = -80;
	_boxscale = 255;
	_scalex = _scaley = 255;
	_charset = 0;
	_lastValidPos = Common::Point(0, 0);
	_shadowMode = 0;
	_layer = 0;
	memset(_sound, 0, sizeof(_sound));
	stopActorMoving();
	setActorWalkSpeed(8, 2);
	_animSpeed = 0;
	if (game.version == 6)
		_animProgress = 0;
	_initFrame = 1;
	_walkFrame = 2;
	_standFrame = 3;
	_talkStartFrame = 4;
	_talkStopFrame = 5;
	_ignoreBoxes = false;
	_forceClip = 0;
	_talkPan = 64;
	_talkVolume = 127;
	_ignoreTurns = false;
	_talkFrequency = 256;
	_talkScript = _walkScript = 0;
	// The class table is shared with the objects and indexed by actor number, hence the bounds
	// check. A reset in any mode drops the actor's classes.
	if (_vm->_classData && _number < _vm->_numGlobalObjects)
		_vm->_classData[_number] = 0;
}

void Actor_v3::initActor(int mode) {
	if (mode == -1) {
		_stepThreshold = 0;
		_stepX = 1;
	}
	Actor::initActor(mode);
}

// The base reset writes its own frame numbers and speed, so the values for the old games must be
// set after it. Actor_v0 builds on this in the same way.
void Actor_v2::initActor(int mode) {
	Actor_v3::initActor(mode);
	_initFrame = 2;
	_walkFrame = 0;
	_standFrame = 1;
	_talkStartFrame = 5;
	_talkStopFrame = 4;
	_speedx = _speedy = 1;
}

void Actor::resetCostumeState() {
	_cost.reset((_vm->_game.features & GF_NEW_COSTUMES) != 0);
}

bool QuarnEngine::isCostumeInUse(int costume) const {
	if (!_roomResource || !_actors)
		return false;
	// Both limits are needed: _numActors may differ from the count the array was allocated for.
	// Slot 0 is not looked at.
	for (int i = 1; i < _numActors && i < _actorSlots; ++i)
		if (_actors[i] && _actors[i]->isInCurrentRoom() && _actors[i]->_costume == costume)
			return true;
	return false;
}

bool Actor::isInCurrentRoom() const {
	return _room == _vm->_currentRoom;
}

// Up to version 2 positions are kept in coarse units of 8 pixels across and 2 down, so a _pos of
// (10, 30) becomes (80, 60).
Common::Point Actor::getRealPos() const {
	if (_vm->_game.version <= 2)
		return Common::Point((int16)(_pos.x * 8), (int16)(_pos.y * 2));
	return _pos;
}

void Actor::putActor(int x, int y, int room) {
	QuarnEngine &vm = *_vm;
	// The talk is stopped while the actor still has its old state; _room and _visible change
	// further down.
	if (_visible && vm._currentRoom != room && vm.getTalkingActor() == _number)
		vm.stopTalk();

	if (vm._game.id == GID_SAMNMAX && _number == 5 && x == 235 && y == 236 && room == 16 && vm.enhancementEnabled(2))
		x = 236;

	// Position and room must be stored before the branches below, since isInCurrentRoom(),
	// adjustActorPos() and showActor() all read them.
	_pos = Common::Point((int16)x, (int16)y);
	_room = (byte)room;
	_needRedraw = true;
	if (vm._game.heversion > 61)
		_needBgReset = true;

	if (*vm.roleVar(vm.VAR_EGO, "_vm->VAR_EGO", __FILE__, __LINE__) == _number)
		vm._egoPositioned = true;

	// Four cases follow. A visible actor that stays in the current room is stopped and fitted into
	// the boxes, and one that leaves it is hidden. A hidden actor is shown if it arrives in the
	// current room, and otherwise just keeps its new place.
	if (_visible) {
		if (isInCurrentRoom()) {
			if (_moving) {
				stopActorMoving();
				startAnimActor(_standFrame);
			}
			adjustActorPos();
		} else {
			hideActor();
		}
	} else if (vm._currentRoom && vm._currentRoom == room) {
		showActor();
	}

	// The walk target is copied from _pos, which the box adjustment above may have moved. Taken
	// earlier, it could differ from where the kid stands and start a walk.
	if (vm._game.version == 0)
		static_cast<Actor_v0 *>(this)->placeWalkTarget();
	if (vm._game.id == GID_MANIAC && vm._game.version <= 1 && vm._game.platform != Common::kPlatformNES)
		setDirection(180);
}

void Actor::adjustActorPos() {
	const AdjustBoxResult abr = adjustXYToBeInBox(_pos.x, _pos.y);
	// The position is assigned before setBox(), because setBox() recomputes the scale from both
	// the box and _pos.
	_pos = Common::Point(abr.x, abr.y);
	_walkdata.destbox = abr.box;
	setBox(abr.box);
	_walkdata.dest.x = -1;
	stopActorMoving();
	_cost.soundCounter = 0;
	// The test for the invalid box comes first so that flags are asked for only when the actor
	// really is in a box.
	if (_walkbox != _vm->invalidBox() && (_vm->getBoxFlags(_walkbox) & 7))
		turnToDirection(_facing);
}

void Actor::setBox(int box) {
	_walkbox = (byte)box;
	setupActorScale();
}

void Actor::showActor() {
	QuarnEngine &vm = *_vm;
	if (!vm._currentRoom || _visible)
		return;
	// The actor may have been moved while hidden, so its position is made valid before it appears.
	adjustActorPos();
	vm.ensureResourceLoaded(rtCostume, _costume);
	if (vm._game.version == 0) {
		Actor_v0 &a = static_cast<Actor_v0 &>(*this);
		// Version 0 keeps repeat counts and pending commands of its own beside the costume state,
		// and all of them are cleared before the standing frame starts. This branch also sets
		// _visible itself, as the common ending below leaves version 0 out.
		memset(a._limbRepeatInit, 0, sizeof(a._limbRepeatInit));
		memset(a._limbRepeat, 0, sizeof(a._limbRepeat));
		_walkdata.dest = a._walkTarget;
		resetCostumeState();
		a._pendingCommand = a._currentCommand = 255;
		a._frameRepeat = 1;
		a._talkFlags = 0;
		startAnimActor(_standFrame);
		_visible = true;
	} else if (vm._game.version <= 2) {
		// These versions rebuild the costume on each showing: the limbs are emptied, then the
		// three frames are decoded one after another, so a later frame can replace limbs set by an
		// earlier one.
		resetCostumeState();
		startAnimActor(_standFrame);
		startAnimActor(_initFrame);
		startAnimActor(_talkStopFrame);
	} else if (_costumeNeedsInit) {
		// From version 3 on the initial frame is started only if the costume was changed since the
		// last showing; otherwise the limbs go on from where they were.
		startAnimActor(_initFrame);
		_costumeNeedsInit = false;
	}
	if (vm._game.version != 0) {
		stopActorMoving();
		_visible = true;
		_needRedraw = true;
	}
}

void Actor::hideActor() {
	if (!_visible)
		return;
	// The standing frame is started before the actor disappears, so that it does not come back in
	// the middle of a step.
	if (_moving) {
		stopActorMoving();
		startAnimActor(_standFrame);
	}
	_visible = false;
	_cost.soundCounter = 0;
	_needRedraw = false;
	_needBgReset = true;
}

// ---- Costume and animation ----

void Actor::setActorCostume(int c) {
	QuarnEngine &vm = *_vm;
	const GameSettings &game = vm._game;
	// showActor() uses this flag to start the initial frame of the new costume. For an actor that
	// is hidden now, the flag waits until it is next shown.
	_costumeNeedsInit = true;
	if (game.features & GF_NEW_COSTUMES) {
		const bool wasVisible = _visible;
		_costume = (uint16)c;
		resetCostumeState();
		memset(_animVariable, 0, sizeof(_animVariable));
		if (wasVisible) {
			if (_costume)
				vm.ensureResourceLoaded(rtCostume, _costume);
			startAnimActor(_initFrame);
		}
	} else if (_visible) {
		// A visible actor is taken off the screen first, because showActor() returns at once for
		// one that is visible. Showing it again loads the new costume and starts its frames.
		hideActor();
		resetCostumeState();
		_costume = (uint16)c;
		showActor();
	} else {
		_costume = (uint16)c;
		resetCostumeState();
	}

	if (game.version <= 1)
		return;
	// Each costume change refills the palette, so colours remapped for the old costume are lost
	// and have to be set again afterwards. The old bundle games get an identity map, in which
	// entry 5 is colour 5.
	if (game.features & GF_NEW_COSTUMES) {
		for (int i = 0; i < 256; ++i)
			_palette[i] = 0xFF;
	} else if (game.features & GF_OLD_BUNDLE) {
		for (int i = 0; i < 16; ++i)
			_palette[i] = (uint16)i;
	} else {
		for (int i = 0; i < 32; ++i)
			_palette[i] = 0xFF;
	}
	// This has to follow the fill above, which would otherwise overwrite the two entries.
	if (vm._renderMode == Common::kRenderCGA && (game.version == 3 || game.version == 4)) {
		_palette[6] = 5;
		_palette[7] = 15;
	}
}

void Actor::startAnimActor(int frame) {
	QuarnEngine &vm = *_vm;
	// Numbers 56 to 60 stand for the actor's own frames, so a script need not know them. With the
	// default settings 58 becomes frame 3, with those of Actor_v2 it becomes frame 1.
	switch (frame) {
		case 56:
			frame = _initFrame;
			break;
		case 57:
			frame = _walkFrame;
			break;
		case 58:
			frame = _standFrame;
			break;
		case 59:
			frame = _talkStartFrame;
			break;
		case 60:
			frame = _talkStopFrame;
			break;
		default:
			break;
	}

	// For an actor in another room or without a costume the request is dropped: _frame keeps its
	// value and nothing is played later.
	if (isInCurrentRoom() && _costume) {
		_animProgress = 0;
		_needRedraw = true;
		_cost.animCounter = 0;
		// From version 3 on the initial frame starts with empty limbs. This must happen before the
		// decoding, which fills them.
		if (vm._game.version >= 3 && frame == _initFrame)
			_cost.resetLimbs();
		if (vm._costumeLoader)
			vm._costumeLoader->costumeDecodeData(this, frame, 0xFFFFFFFF);
		_frame = (byte)frame;
	}
	if (vm._game.heversion > 61)
		_needBgReset = true;
}

void Actor::animateCostume() {
	if (!_costume)
		return;
	QuarnEngine &vm = *_vm;
	++_animProgress;
	// The costume steps on every _animSpeed-th call: with 3, two calls return here and the third
	// goes on. Both 0 and 1 step on every call.
	if (_animProgress < _animSpeed)
		return;
	_animProgress = 0;
	if (!vm._costumeLoader)
		return;
	// All actors share the one loader, so it is set to this actor's costume before the limbs are
	// stepped.
	vm._costumeLoader->loadCostume(_costume);
	if (vm._costumeLoader->increaseAnims(this)) {
		_needRedraw = true;
		if (vm._game.heversion > 61)
			_needBgReset = true;
	}
}

void Actor::animateActor(int anim) {
	const int version = _vm->_game.version;
	// The low two bits of anim are an old-style direction and the rest is a command that counts
	// down: 248 to 251 give 62 and so command 3, 252 to 255 give command 2, and 244 to 247 give
	// command 4.
	const int cmd = 65 - (anim >> 2);
	const int dir = oldDirToNewDir(anim & 3);
	// Before version 3 the commands work in any room.
	const bool inRoom = version < 3 || isInCurrentRoom();

	// In version 0 command 64, which is anim 4 to 7, turns the kid at once instead of starting
	// frame 1.
	if (version == 0 && cmd == 64) {
		_moving &= ~WALK_TURN;
		setDirection(dir);
		return;
	}
	switch (cmd) {
		case 2:
			if (!inRoom)
				return;
			startAnimActor(_standFrame);
			stopActorMoving();
			break;
		case 3:
			if (inRoom)
				_moving &= ~WALK_TURN;
			// The direction is set even for an actor in another room; only the clearing of a
			// running turn depends on the room.
			setDirection(dir);
			break;
		case 4:
			if (!inRoom)
				return;
			turnToDirection(dir);
			break;
		default:
			// The old games number frames without the direction bits: anim 20 starts frame 5
			// there, but frame 20 in later versions.
			startAnimActor(version <= 2 ? anim >> 2 : anim);
			break;
	}
}

// ---- Direction ----

void Actor::setDirection(int direction) {
	QuarnEngine &vm = *_vm;
	// Adding 360 after the first remainder brings negative angles into range: -90 becomes 270, and
	// 450 becomes 90.
	const int d = ((direction % 360) + 360) % 360;
	if (d == _facing)
		return;
	_facing = (uint16)d;

	const int version = vm._game.version;
	if (_costume && vm._costumeLoader && (isInCurrentRoom() || version <= 2)) {
		const bool akos = (vm._game.features & GF_NEW_COSTUMES) != 0;
		const int dir = newDirToOldDir(_facing);
		// Each limb with a running frame is decoded again so that it shows the new direction.
		for (int i = 0; i < 16; ++i) {
			const uint16 frame = _cost.animFrame[i];
			if (frame == 0xFFFF)
				continue;
			if (akos) {
				vm._costumeLoader->costumeDecodeData(this, frame, version <= 2 ? 0xFFFF : 0x8000 >> i);
				continue;
			}
			// For the older costumes a limb's frame holds the animation above two direction bits:
			// 22 is animation 5 in old direction 2. A limb that already has the right direction
			// needs no decoding from version 3 on.
			const int anim = frame >> 2;
			if ((frame & 3) == dir) {
				if (version <= 2 && _frame != anim) {
					_frame = (byte)anim;
					vm._costumeLoader->costumeDecodeData(this, anim, 0xFFFF);
				}
			} else if (version <= 2) {
				_frame = (byte)anim;
				vm._costumeLoader->costumeDecodeData(this, anim, 0xFFFF);
			} else {
				// The mask picks just this limb, with limb 0 in the top bit: limb 3 gives 0x1000.
				// Up to version 2 the mask covers all 16 limbs instead.
				vm._costumeLoader->costumeDecodeData(this, anim, 0x8000 >> i);
			}
		}
	}
	_needRedraw = true;
}

void Actor::turnToDirection(int newDir) {
	// A direction of -1 means no turn is wanted.
	if (newDir == -1 || _ignoreTurns)
		return;
	const int version = _vm->_game.version;
	_targetFacing = (uint16)newDir;
	// Version 0 turns at once. Versions 1 and 2 add the turn bit and keep the other bits of
	// _moving, while later versions replace the whole state, so the bits of a walk under way are
	// lost.
	if (version == 0)
		setDirection(newDir);
	else if (version <= 2)
		_moving |= WALK_TURN;
	else
		_moving = WALK_TURN;
}

void Actor::faceToObject(int object) {
	if (!isInCurrentRoom())
		return;
	QuarnEngine &vm = *_vm;
	int x, y;
	if (vm.getObjectOrActorXY(object, x, y) == -1)
		return;
	const int version = vm._game.version;
	int dir;
	// Before version 5 an object almost straight above or below makes the actor face up or down.
	// In versions 3 and 4 the limit is half its width: for a width of 24, a distance of 11 still
	// counts as above or below, 12 turns the actor sideways. At equal height it faces down.
	if (version < 5) {
		const int dx = ABS(x - _pos.x);
		const int threshold = version <= 2 ? 2 : vm.getObjectOrActorWidth(object) / 2;
		if (dx < threshold)
			dir = y < _pos.y ? 0 : 180;
		else
			dir = x > _pos.x ? 90 : 270;
	} else {
		dir = x > _pos.x ? 90 : 270;
	}
	turnToDirection(dir);
}

// ---- Scale, class and names ----

void Actor::setupActorScale() {
	QuarnEngine &vm = *_vm;
	// While boxes are ignored the last scale stays in force, so a scale set by other means is not
	// overwritten.
	if (_ignoreBoxes)
		return;
	if (vm._game.id == GID_SAMNMAX && (vm.getBoxFlags(_walkbox) & 0x20))
		return;
	_boxscale = (uint16)vm.getBoxScale(_walkbox);
	int scale = vm.getScale(_walkbox, _pos.x, _pos.y);
	// The scale is stored through a byte, so without the limit 256 would wrap to 0.
	if (scale > 255) {
		warning("Box %d has the scale %d; at most 255 can be drawn", _walkbox, scale);
		scale = 255;
	}
	_scalex = _scaley = (byte)scale;
}

void Actor_v3::setupActorScale() {
	const QuarnEngine &vm = *_vm;
	// These actors take no scale from the boxes; they are drawn at full size apart from the one
	// case below.
	_scalex = _scaley = 255;
	if (vm._game.id == GID_INDY3 && _number == 2 && _costume == 7 && vm._currentRoom == 12 && vm.enhancementEnabled(2))
		_scalex = _scaley = 80;
}

bool Actor::isPlayer() {
	return isInClass(31);
}

bool Actor_v2::isPlayer() {
	QuarnEngine &vm = *_vm;
	if (vm._game.id == GID_MANIAC && vm._game.version == 1)
		return _number == *vm.roleVar(vm.VAR_EGO, "_vm->VAR_EGO", __FILE__, __LINE__);
	// Variables 42 and 43 hold the first and last player actor, both included.
	return _number >= vm.readVar(42) && _number <= vm.readVar(43);
}

bool Actor::isInClass(int cls) {
	return _vm->objectHasClass(_number, cls);
}

// Classes 21 and 22 are mirrored in fields, which other methods here read directly, so a change of
// either class has to be passed on through this method.
void Actor::classChanged(int cls, bool value) {
	if (cls == 21)
		_forceClip = value;
	else if (cls == 22)
		_ignoreBoxes = value;
}

int Actor::getAnimVar(byte var) const {
	checkRange(0, var, 26, "getAnimVar:");
	return _animVariable[var];
}

void Actor::setAnimVar(byte var, int value) {
	checkRange(0, var, 26, "setAnimVar:");
	_animVariable[var] = (int16)value;
}

namespace {

// The version-0 names, English and German, by actor number - 1 (those this program knows).
const char *const kV0ActorNames[2][24] = {
    {"Syd",   "Razor", "Dave", "Michael", "Bernard", "Wendy", "Jeff",  "", nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, "",     "Meteor",  "",        "",      "Plant", "", "",      "",      "Sandy", ""},
    {"Syd",   "Razor", "Dave",  "Michael", "Bernard", "Wendy",  "Jeff", "", "Dr.Fred", "Schwester Edna",
     nullptr, "Ted",   nullptr, nullptr,   "",        "Meteor", "",     "", "Pflanze", "",
     "",      "",      "Sandy", ""},
};

} // namespace

// The result can be null, for actor 0 as well as for an unknown name, so callers must test it.
const byte *Actor::getActorName() {
	QuarnEngine &vm = *_vm;
	const byte *name = nullptr;
	if (vm._game.version == 0) {
		if (_number >= 1 && _number <= 24)
			name = (const byte *)kV0ActorNames[vm._language == Common::kLangGerman ? 1 : 0][_number - 1];
	} else if (_number) {
		name = vm.getResourceAddress(rtActorName, _number);
	}
	if (!name)
		debugChannel(kDebugActors, "Failed to find name of actor %d", _number);
	return name;
}

// Returns the palette block and hands the costume itself back through akos, so the caller can
// search it for further blocks. Null means the reason has already been logged.
const byte *Actor::findCostumePalette(const char *caller, const byte **akos) {
	QuarnEngine &vm = *_vm;
	*akos = _costume ? vm.getResourceAddress(rtCostume, _costume) : nullptr;
	if (!*akos) {
		debugChannel(kDebugActors, "Actor::%s: Can't remap actor %d, costume %d not found", caller, _number, _costume);
		return nullptr;
	}
	const byte *akpl = vm.findResourceData(makeTag('A', 'K', 'P', 'L'), *akos);
	if (!akpl)
		debugChannel(kDebugActors, "Actor::%s: Can't remap actor %d, costume %d doesn't contain an AKPL block", caller,
		             _number, _costume);
	return akpl;
}

void Actor::remapActorPaletteColor(int color, int newColor) {
	const byte *akos;
	const byte *akpl = findCostumePalette("remapActorPaletteColor", &akos);
	if (!akpl)
		return;
	const int size = MIN(_vm->getResourceDataSize(akpl), 256);
	for (int i = 0; i < size; ++i) {
		// The entry to change is the place of the colour in the costume's palette, not the colour
		// itself: if the block holds 0, 12, 40, remapping 12 to 200 sets entry 1 to 200. Only the
		// first match is changed.
		if (akpl[i] == color) {
			_palette[i] = (uint16)newColor;
			return;
		}
	}
}

void Actor::remapActorPalette(int r, int g, int b, int threshold) {
	QuarnEngine &vm = *_vm;
	if (!isInCurrentRoom()) {
		debugChannel(kDebugActors, "Actor::remapActorPalette: Actor %d not in current room", _number);
		return;
	}
	const byte *akos;
	const byte *akpl = findCostumePalette("remapActorPalette", &akos);
	if (!akpl)
		return;
	const byte *rgbs = vm.findResourceData(makeTag('R', 'G', 'B', 'S'), akos);
	if (!rgbs) {
		debugChannel(kDebugActors,
		             "Actor::remapActorPalette: Can't remap actor %d costume %d doesn't contain an RGB block", _number,
		             _costume);
		return;
	}
	// Entries past the colours the RGBS block holds keep theirs.
	const int count = MIN(MIN(vm.getResourceDataSize(akpl), 256), vm.getResourceDataSize(rgbs) / 3);
	for (int i = 0; i < count; ++i) {
		// In a shadow mode the entries that use colours 0 to 15 are left alone.
		if (_shadowMode && akpl[i] <= 15)
			continue;
		const byte *c = rgbs + 3 * i;
		// Each part is scaled in 256ths before the nearest match is looked up: r = 128 turns a red
		// of 200 into 100, and 256 leaves it as it is.
		_palette[i] = (uint16)vm.remapPaletteColor(r * c[0] / 256, g * c[1] / 256, b * c[2] / 256, threshold);
	}
}

} // namespace Quarn

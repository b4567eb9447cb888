// The version-5 instructions that place, move, dress, animate and query the actors. The
// version-3 and version-4 tables keep them, with actorOps's older sub-opcode numbers.

#include "common/util.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v5.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

namespace Quarn {

namespace {

// Reads an actor number and further operands from the script and applies them to the Actor that
// derefActor returns. The masks 0x80, 0x40 and 0x20 test flags in _opcode, so o5_actorOps loads
// each sub-opcode there before reading its operands. Queries call getResultPos first, because the
// target comes ahead of the operands in the code, and end with setResult. Several handlers
// recognise one exact scene by game, room, script and position and change what happens there, many
// of them only when enhancementEnabled allows it.
const uint32 kSpecialEditionTalkie = 0x40000;

// The version-3 and version-4 numbers of actorOps's sub-opcodes in the version-5 numbering.
const byte kOldActorOps[32] = {0,  1,  0,  0,  2,  3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                               14, 15, 16, 17, 20, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0};

bool isOneOf(int value, std::initializer_list<int> list) {
	for (int v : list)
		if (v == value)
			return true;
	return false;
}

// An unchanged elevation returns early, so that a script which sets it again and again causes no
// redraws. From heversion 70 on, the background behind the actor has to be reset too.
void setElevation(QuarnEngine &vm, Actor *a, int elevation) {
	if (a->_elevation == elevation)
		return;
	a->_elevation = elevation;
	a->_needRedraw = true;
	if (vm._game.heversion >= 70)
		a->_needBgReset = true;
}

} // namespace

// Moves the script pointer over code that is not to run. Stopping exactly at the end is allowed;
// going past it is an error, raised before the pointer moves.
void QuarnEngine_v5::skipCode(int bytes) {
	if (_scriptEnd - _scriptPointer < bytes)
		error("Skipping %d bytes leaves the script's code", bytes);
	_scriptPointer += bytes;
}

void QuarnEngine_v5::o5_putActor() {
	const int act = getVarOrDirectByte(0x80);
	int x = getVarOrDirectWord(0x40);
	int y = getVarOrDirectWord(0x20);
	Actor *a = derefActor(act, "o5_putActor");
	if (_game.id == GID_MONKEY && _currentRoom == 76 && act == 12 && enhancementEnabled(0x8)) {
		// The exact coordinates are part of the test, so the actor's other placements in this room
		// stay as the script gives them.
		if (x == 176 && y == 80) {
			x = 174;
			y = 86;
		} else if (x == 176 && y == 78) {
			x = 172;
		}
	}
	if (_game.id == GID_ZAK && _game.platform == Common::kPlatformFMTowns && _currentRoom == 42 &&
	    currentSlotNumber() == 201 && act == 6 && x == 136 && y == 0 && enhancementEnabled(0x8))
		return;
	a->putActor(x, y, a->_room);
}

void QuarnEngine_v5::o5_putActorAtObject() {
	const int act = getVarOrDirectByte(0x80);
	Actor *a = derefActor(act, "o5_putActorAtObject");
	const int object = getVarOrDirectWord(0x40);
	// These coordinates stand when the object is not found; otherwise getObjectXYPos replaces
	// them.
	int x = 240, y = 120;
	if (whereIsObject(object) != -1) {
		int dir;
		getObjectXYPos(object, x, y, dir);
	} else if (_game.id == GID_MONKEY2 && act == 1 && currentSlotNumber() == 58 && enhancementEnabled(0x2)) {
		setElevation(*this, a, 99);
	}
	a->putActor(x, y, a->_room);
}

void QuarnEngine_v5::o5_putActorInRoom() {
	const int act = getVarOrDirectByte(0x80);
	const int room = getVarOrDirectByte(0x40);
	Actor *a = derefActor(act, "o5_putActorInRoom");
	// An actor who is talking and leaves the current room would otherwise go on talking there, so
	// the speech is stopped while _room still has its old value.
	if (a->_visible && room != _currentRoom && getTalkingActor() == a->_number)
		stopTalk();
	if (_game.id == GID_MONKEY2 && _game.platform == Common::kPlatformMacintosh && _currentRoom == 7 &&
	    currentSlotNumber() == 10002 && act == 11) {
		if (room != 0) {
			a->_room = (byte)room;
		} else if (!enhancementEnabled(0x80)) {
			a->_room = 0;
			a->putActor(0, 0, 0);
		} else {
			// Rebuilt where the player stands, so that the Macintosh release's scene plays.
			a->animateActor(250);
			a->initActor(0);
			a->setActorCostume(142);
			a->_ignoreBoxes = true;
			VAR(VAR_SCROLL_SCRIPT) = 207;
			a->_room = _currentRoom;
		}
		return;
	}
	// Only the room number changes for a real room, and the actor keeps its coordinates. Room 0
	// takes the actor out of play, and putActor then resets the position as well.
	a->_room = (byte)room;
	if (room == 0)
		a->putActor(0, 0, 0);
}

void QuarnEngine_v5::o5_walkActorTo() {
	const int act = getVarOrDirectByte(0x80);
	const int x = getVarOrDirectWord(0x40);
	const int y = getVarOrDirectWord(0x20);
	Actor *a = derefActor(act, "o5_walkActorTo");
	const int slot = currentSlotNumber();
	if (_game.id == GID_MONKEY && !(_game.features & kSpecialEditionTalkie) &&
	    _game.platform != Common::kPlatformSegaCD && _currentRoom == 30 && slot == 207 && act == 11 && x == 232 &&
	    y == 141 && enhancementEnabled(0x8) && whereIsObject(387) == WIO_ROOM && getState(387) == 1 &&
	    getState(437) == 1) {
		// The script is started with both objects as its arguments, and before the walk below
		// begins. args has kNumLocals entries, and those not named are 0.
		int args[kNumLocals] = {387, 437};
		runScript(26, false, false, args);
	}
	// The same scene has room number 58 on the Amiga and 60 elsewhere.
	const int room = _game.platform == Common::kPlatformAmiga ? 58 : 60;
	if (_game.id == GID_ATLANTIS && slot == 10002 && _currentRoom == room && readVar(224) == 140 &&
	    act == VAR(VAR_EGO) && x == 45 && y == 137 && enhancementEnabled(0x1) && whereIsObject(829) == WIO_ROOM &&
	    getState(829) == 0 && getBoxFlags(7) != 128) {
		// Box 7 serves as the mark that this was done: the condition above fails once its flags
		// are 128, so a repeated walk does not change the boxes again. The box matrix is rebuilt
		// after the last flag and before the walk starts, so that the walk goes by the new flags.
		setBoxFlags(7, 128);
		for (int box = 12; box <= 15; ++box)
			setBoxFlags(box, 128);
		createBoxMatrix();
	}
	a->startWalkActor(x, y, -1);
}

void QuarnEngine_v5::o5_walkActorToObject() {
	const int act = getVarOrDirectByte(0x80);
	Actor *a = derefActor(act, "o5_walkActorToObject");
	const int object = getVarOrDirectWord(0x40);
	// Without an object there is no point to walk to, and x, y and dir would stay unset.
	if (whereIsObject(object) == -1)
		return;
	int x, y, dir;
	getObjectXYPos(object, x, y, dir);
	a->startWalkActor(x, y, dir);
}

void QuarnEngine_v5::o5_walkActorToActor() {
	const int act = getVarOrDirectByte(0x80);
	const int target = getVarOrDirectByte(0x40);
	// The distance is read before the checks return, or the next instruction would start one byte
	// early.
	const int distance = fetchScriptByte();
	// The slot is tested before derefActor is called, so a number that is no actor ends the
	// instruction quietly. Both actors must be in the current room.
	if (!isValidActorSlot(act) || !derefActor(act, "o5_walkActorToActor")->isInCurrentRoom())
		return;
	if (!isValidActorSlot(target) || !derefActor(target, "o5_walkActorToActor(2)")->isInCurrentRoom())
		return;
	walkActorToActor(act, target, distance);
}

// Finds a point beside the target, on the side from which the walker comes. With the target at x
// 100, the walker at 200 and a distance of 36, the point is at 136; a walker at the same x goes to
// the left side. Up to version 2 the sum is made in pixels and turned back into cells, and up to
// version 3 the point is moved into a walk box.
Common::Point QuarnEngine::walkToActorPoint(Actor *a, Actor *to, int distance) {
	const bool cells = _game.version <= 2;
	if (cells)
		distance *= 8;
	else if (distance == 255)
		distance = a->_scalex * (int)a->_width / 255 + to->_scalex * (int)to->_width / 510;
	const Common::Point target = to->getRealPos();
	int x = target.x, y = target.y;
	x = x < a->getRealPos().x ? x + distance : x - distance;
	if (cells) {
		y /= 2;
		x /= 8;
	}
	if (_game.version <= 3) {
		const AdjustBoxResult r = a->adjustXYToBeInBox(x, y);
		x = r.x;
		y = r.y;
	}
	return Common::Point((int16)x, (int16)y);
}

void QuarnEngine::walkActorToActor(int actor, int toActor, int distance) {
	Actor *a = derefActor(actor, "walkActorToActor");
	Actor *to = derefActor(toActor, "walkActorToActor(2)");
	const Common::Point p = walkToActorPoint(a, to, distance);
	a->startWalkActor(p.x, p.y, -1);
}

void QuarnEngine_v5::o5_animateActor() {
	const int act = getVarOrDirectByte(0x80);
	const int anim = getVarOrDirectByte(0x40);
	if (_game.id == GID_ZAK && _currentRoom == 182 && anim == 246 &&
	    ((_game.version <= 2 && currentSlotNumber() == 82) || (_game.version == 3 && currentSlotNumber() == 131)))
		return;
	if (!isValidActorSlot(act))
		return;
	derefActor(act, "o5_animateActor")->animateActor(anim);
}

void QuarnEngine_v5::o5_faceActor() {
	const int act = getVarOrDirectByte(0x80);
	const int object = getVarOrDirectWord(0x40);
	// Unlike the walking handlers, this one takes a missing actor as nothing to do, so the null
	// result has to be tested.
	if (Actor *a = derefActorSafe(act, "o5_faceActor"))
		a->faceToObject(object);
}

void QuarnEngine_v5::o5_actorFollowCamera() {
	actorFollowCamera(getVarOrDirectByte(0x80));
}

void QuarnEngine_v5::o5_actorOps() {
	// The test runs before the operands are read, since the offset 169 and the 46 bytes are both
	// counted from directly after the opcode.
	if (_game.id == GID_MONKEY2 && _game.platform == Common::kPlatformFMTowns && currentSlotNumber() == 45 &&
	    _currentRoom == 45 && codeOffset() == 169 && enhancementEnabled(0x80)) {
		skipCode(46);
		writeVar(0x802B, 0);
		return;
	}
	const int act = getVarOrDirectByte(0x80);
	Actor *a = derefActor(act, "o5_actorOps");
	if (workaroundJollyRoger(_opcode, a->_number)) {
		// The rest of the instruction stays unread here. That does no harm, because the code
		// holding it is stopped.
		stopObjectCode();
		return;
	}
	const bool oldNumbers = (_game.features & GF_SMALL_HEADER) != 0;
	// The sub-opcode takes the place of _opcode, so the masks in the cases test its own flags.
	// 0xFF ends the list, and it is compared before the renumbering.
	while ((_opcode = fetchScriptByte()) != 0xFF) {
		if (oldNumbers)
			_opcode = (byte)((_opcode & 0xE0) | kOldActorOps[_opcode & 0x1F]);
		switch (_opcode & 0x1F) {
			case 0:
				// The value has no use here, but it must be read to reach the next sub-opcode.
				// Sub-opcode 7 does the same with three values.
				getVarOrDirectByte(0x80);
				break;
			case 1: {
				int costume = getVarOrDirectByte(0x80);
				if (_game.id == GID_MONKEY && _currentRoom == 76 && act == 12 && costume == 0 &&
				    enhancementEnabled(0x8))
					costume = 76;
				a->setActorCostume(costume);
				break;
			}
			case 2: {
				const int x = getVarOrDirectByte(0x80);
				const int y = getVarOrDirectByte(0x40);
				a->setActorWalkSpeed(x, y);
				break;
			}
			case 3:
				a->_sound[0] = (uint16)getVarOrDirectByte(0x80);
				break;
			case 4:
				a->_walkFrame = (byte)getVarOrDirectByte(0x80);
				break;
			case 5:
				a->_talkStartFrame = (byte)getVarOrDirectByte(0x80);
				a->_talkStopFrame = (byte)getVarOrDirectByte(0x40);
				break;
			case 6:
				a->_standFrame = (byte)getVarOrDirectByte(0x80);
				break;
			case 7:
				getVarOrDirectByte(0x80);
				getVarOrDirectByte(0x40);
				getVarOrDirectByte(0x20);
				break;
			case 8:
				a->initActor(0);
				break;
			case 9:
				setElevation(*this, a, getVarOrDirectWord(0x80));
				break;
			case 10:
				setDefaultActorFrames(a);
				break;
			case 11: {
				const int index = getVarOrDirectByte(0x80);
				const int color = getVarOrDirectByte(0x40);
				actorOpsPalette(a, index, color);
				break;
			}
			case 12:
				a->_talkColor = (byte)getVarOrDirectByte(0x80);
				break;
			case 13:
				storeStringResource(rtActorName, a->_number, nullptr);
				break;
			case 14:
				a->_initFrame = (byte)getVarOrDirectByte(0x80);
				break;
			case 16:
				a->_width = (uint32)getVarOrDirectByte(0x80);
				break;
			case 17: {
				int x, y;
				// Version 4 codes hold one scale for both axes, later ones a scale for each.
				// Reading a second operand in version 4 would swallow the next sub-opcode.
				if (_game.version == 4) {
					x = y = getVarOrDirectByte(0x80);
				} else {
					x = getVarOrDirectByte(0x80);
					y = getVarOrDirectByte(0x40);
				}
				// Box scale takes the horizontal value even when it is -1, while -1 leaves the
				// actor's own scale on that axis unchanged.
				a->_boxscale = (uint16)x;
				if (x != -1)
					a->_scalex = (byte)x;
				if (y != -1)
					a->_scaley = (byte)y;
				a->_needRedraw = true;
				if (_game.heversion >= 70)
					a->_needBgReset = true;
				break;
			}
			case 18:
				a->_forceClip = 0;
				break;
			case 19:
				a->_forceClip = (byte)getVarOrDirectByte(0x80);
				break;
			case 20:
			case 21:
				// 20 makes the actor ignore the walk boxes and 21 makes it heed them again. An
				// actor in the current room is put at its own position once more, so that the new
				// setting applies at once and not only at the next step.
				a->_forceClip = 0;
				a->_ignoreBoxes = (_opcode & 0x1F) == 20;
				if (a->isInCurrentRoom())
					a->putActor(a->_pos.x, a->_pos.y, a->_room);
				break;
			case 22:
				a->_animSpeed = (byte)getVarOrDirectByte(0x80);
				// Progress starts again from 0, so that a count made under the old speed does not
				// carry over.
				a->_animProgress = 0;
				break;
			case 23:
				a->_shadowMode = (byte)getVarOrDirectByte(0x80);
				break;
			default:
				error("o5_actorOps: default case %d", _opcode & 0x1F);
		}
	}

	// The EGA Loom's talking frames of the two actors that share the shepherds' scenes.
	if (_game.id == GID_LOOM && _game.version == 3 && !(_game.features & GF_V3_256COLORS) && (act == 11 || act == 12) &&
	    enhancementEnabled(0x2)) {
		// This follows the loop because it judges the walk and stand frames that the sub-opcodes
		// have just set. An actor with frame 6 for both keeps frame 6 while talking; actor 11 with
		// frames 2 and 3 talks with 4 and 5.
		const int slot = currentSlotNumber();
		const bool still = a->_walkFrame == 6 && a->_standFrame == 6;
		if (slot == 88 && _roomResource == 34) {
			if (still) {
				a->_talkStartFrame = a->_talkStopFrame = 6;
			} else if (a->_walkFrame == 2 && a->_standFrame == 3 && act == 11) {
				a->_talkStartFrame = 4;
				a->_talkStopFrame = 5;
			}
		} else if (slot == 87 && _roomResource >= 38 && _roomResource <= 40 && still && act == 12) {
			a->_talkStartFrame = a->_talkStopFrame = 6;
		}
	}
}

// Sets one of the actor's 32 colours, after changing the slot or the colour for some games and
// displays. The slot is checked before use because it comes from the script.
void QuarnEngine_v5::actorOpsPalette(Actor *a, int index, int color) {
	checkRange(0, index, 31, "o5_actorOps: palette slot");
	if (_game.id == GID_INDY3 && _game.platform == Common::kPlatformFMTowns && isOneOf(a->_costume, {23, 28, 29}) &&
	    isOneOf(_currentRoom, {20, 24, 32}) && enhancementEnabled(0x8))
		return;
	if (_game.id == GID_MONKEY && _currentRoom == 76 && enhancementEnabled(0x8)) {
		// The second test hangs on an else, so a slot 9 that becomes 3 is not changed again to 1.
		if (index == 3)
			index = 1;
		else if (index == 9)
			index = 3;
		// The two colours are looked up by their red, green and blue values in the current
		// palette, so the result depends on the palette loaded at this moment.
		if (color == 3)
			color = findBestPaletteColor(_currentPalette, 256, 0, 171, 171);
		else if (color == 7)
			color = findBestPaletteColor(_currentPalette, 256, 171, 171, 171);
	}
	if (_game.id == GID_LOOM) {
		bool cga = false;
		if (_renderMode == Common::kRenderCGA && a->_number == 1) {
			// Each row holds a slot, the colour asked for and the colour used instead: slot 6 with
			// colour 6 gets 5. Other pairs go through as they are.
			static const int kCga[3][3] = {{6, 6, 5}, {7, 7, 15}, {8, 8, 0}};
			for (const auto &c : kCga) {
				if (index == c[0] && color == c[1]) {
					color = c[2];
					cga = true;
					break;
				}
			}
		}
		// Colour 0 in slot 0 is a request to clear the table: the 32 entries become 0xFF and the
		// single entry below is not written.
		if (!cga && _game.platform == Common::kPlatformPCEngine && index == 0 && color == 0) {
			for (int i = 0; i < 32; ++i)
				a->_palette[i] = 0xFF;
			a->_needRedraw = true;
			return;
		}
	}
	a->_palette[index] = (uint16)color;
	a->_needRedraw = true;
}

void QuarnEngine_v5::o5_actorFromPos() {
	getResultPos();
	const int x = getVarOrDirectWord(0x80);
	const int y = getVarOrDirectWord(0x40);
	setResult(getActorFromPos(x, y));
}

void QuarnEngine_v5::o5_getActorRoom() {
	getResultPos();
	const int act = getVarOrDirectByte(0x80);
	// A number that is no actor gives room 0, the same answer as an actor that is out of play. The
	// queries below call derefActor without this test.
	setResult(isValidActorSlot(act) ? derefActor(act, "o5_getActorRoom")->_room : 0);
}

void QuarnEngine_v5::o5_getActorCostume() {
	getResultPos();
	setResult(derefActor(getVarOrDirectByte(0x80), "o5_getActorCostume")->_costume);
}

void QuarnEngine_v5::o5_getActorElevation() {
	getResultPos();
	setResult(derefActor(getVarOrDirectByte(0x80), "o5_getActorElevation")->_elevation);
}

void QuarnEngine_v5::o5_getActorFacing() {
	getResultPos();
	// The actor holds its direction in the newer form, and scripts expect the older one.
	setResult(newDirToOldDir(derefActor(getVarOrDirectByte(0x80), "o5_getActorFacing")->_facing));
}

void QuarnEngine_v5::o5_getActorMoving() {
	getResultPos();
	// The script gets the whole _moving value and not just yes or no.
	setResult(derefActor(getVarOrDirectByte(0x80), "o5_getActorMoving")->_moving);
}

void QuarnEngine_v5::o5_getActorScale() {
	getResultPos();
	setResult(derefActor(getVarOrDirectByte(0x80), "o5_getActorScale")->_scalex);
}

void QuarnEngine_v5::o5_getActorWalkBox() {
	getResultPos();
	setResult(derefActor(getVarOrDirectByte(0x80), "o5_getActorWalkBox")->_walkbox);
}

void QuarnEngine_v5::o5_getActorWidth() {
	getResultPos();
	setResult((int)derefActor(getVarOrDirectByte(0x80), "o5_getActorWidth")->_width);
}

void QuarnEngine_v5::o5_getAnimCounter() {
	getResultPos();
	setResult(derefActor(getVarOrDirectByte(0x80), "o5_getAnimCounter")->_cost.animCounter);
}

void QuarnEngine_v5::o5_getActorX() {
	getResultPos();
	// The Indiana Jones releases but the Macintosh one wrote this operand as a byte.
	const bool byteOperand = _game.id == GID_INDY3 && _game.platform != Common::kPlatformMacintosh;
	const int object = byteOperand ? getVarOrDirectByte(0x80) : getVarOrDirectWord(0x80);
	setResult(getObjX(object));
}

void QuarnEngine_v5::o5_getActorY() {
	getResultPos();
	// The width has to match the operand in the code, as in o5_getActorX: reading a word where a
	// byte stands would take the first byte of the next instruction.
	const bool byteOperand = _game.id == GID_INDY3 && _game.platform != Common::kPlatformMacintosh;
	const int object = byteOperand ? getVarOrDirectByte(0x80) : getVarOrDirectWord(0x80);
	setResult(getObjY(object));
}

void QuarnEngine_v5::o5_getDist() {
	getResultPos();
	int a = getVarOrDirectWord(0x80);
	int b = getVarOrDirectWord(0x40);
	// Version 0 scripts name objects in another form, which is converted before the distance is
	// measured.
	if (_game.version == 0) {
		a = makeObjectId(a);
		b = makeObjectId(b);
	}
	setResult(getObjActToObjActDist(a, b));
}

void QuarnEngine_v5::o5_getClosestObjActor() {
	getResultPos();
	const int object = getVarOrDirectWord(0x80);
	// The limit is strict, so an actor at a distance of 255 or more is not chosen, and 0xFF is the
	// answer when none is nearer.
	int best = 0xFF, bestDistance = 0xFF;
	// Numbers that are neither an actor nor an object are never near: a range that reaches
	// beyond both is cut there, so that a damaged range cannot keep the frame from ending.
	const int top = MIN<int>(VAR(VAR_ACTOR_RANGE_MAX), MAX<int>(_numActors, _numGlobalObjects) - 1);
	const int bottom = MAX<int>(VAR(VAR_ACTOR_RANGE_MIN), 0);
	// Counting down with a strict comparison gives a tie to the higher number: of actors 3 and 5,
	// both 40 away, 5 is returned.
	for (int i = top; i >= bottom; --i) {
		const int d = getObjActToObjActDist(object, i);
		if (d < bestDistance) {
			best = i;
			bestDistance = d;
		}
	}
	setResult(best);
}

void QuarnEngine_v5::o5_isActorInBox() {
	const int act = getVarOrDirectByte(0x80);
	const int box = getVarOrDirectByte(0x40);
	const Actor *a = derefActor(act, "o5_isActorInBox");
	jumpRelative(checkXYInBoxBounds(box, a->_pos.x, a->_pos.y));
}

} // namespace Quarn

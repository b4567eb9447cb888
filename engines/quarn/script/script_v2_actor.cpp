// The version-1 and version-2 instructions that place, walk, query and configure actors.
// Positions are in the actor code's units: x in columns of 8, y in rows of 2.

#include "common/textconsole.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v2.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/script/vars.h"

namespace Quarn {

// Passing the actor's own room back to putActor() keeps it where it is, be that the room on screen
// or not; only the position changes.
void QuarnEngine_v2::o2_putActor() {
	const int act = getVarOrDirectByte(0x80);
	const int x = getVarOrDirectByte(0x40);
	const int y = getVarOrDirectByte(0x20);
	Actor *a = derefActor(act, "o2_putActor");
	a->putActor(x, y, a->_room);
}

void QuarnEngine_v2::o2_putActorInRoom() {
	const int act = getVarOrDirectByte(0x80);
	const int room = getVarOrDirectByte(0x40);
	Actor *a = derefActor(act, "o2_putActorInRoom");
	a->_room = (byte)room;
	// For any other room just _room has changed, and the actor keeps its old coordinates until a
	// script places it.
	if (room == 0) {
		if (_game.id == GID_MANIAC && _game.version <= 1 && _game.platform != Common::kPlatformNES)
			a->_facing = 180;
		a->putActor(0, 0, 0);
	}
	// A correction of Zak McKracken's own: actor 7 leaving while object 344 is locked.
	if (_game.id == GID_ZAK && _game.version <= 2 && act == 7 && room != 10 && room != 16 && (getState(344) & 0x04) &&
	    _currentRoom != 10)
		writeVar(245, 24);
}

void QuarnEngine_v2::o2_putActorAtObject() {
	const int act = getVarOrDirectByte(0x80);
	Actor *a = derefActor(act, "o2_putActorAtObject");
	putActorAtObject(a, getVarOrDirectWord(0x40));
}

// An object that is not found leaves the fallback of column 30, row 60, which is pixel 240, 120,
// and that point is not fitted to a walk box. The actor's room stays as it was in both cases.
void QuarnEngine_v2::putActorAtObject(Actor *a, int object) {
	int x = 30, y = 60;
	if (whereIsObject(object) != WIO_NOT_FOUND) {
		int dir;
		getObjectXYPos(object, x, y, dir);
		const AdjustBoxResult r = a->adjustXYToBeInBox(x, y);
		x = r.x;
		y = r.y;
	}
	a->putActor(x, y, a->_room);
}

void QuarnEngine_v2::o2_walkActorTo() {
	int act = getVarOrDirectByte(0x80);
	const int x = getVarOrDirectByte(0x40);
	const int y = getVarOrDirectByte(0x20);
	// Zak's script 115 names the ego by a number that is no actor.
	if (_game.id == GID_ZAK && _game.version == 1 && currentSlotNumber() == 115 && act == 249)
		act = VAR(VAR_EGO);
	derefActor(act, "o2_walkActorTo")->startWalkActor(x, y, -1);
}

void QuarnEngine_v2::o2_walkActorToObject() {
	const int act = getVarOrDirectByte(0x80);
	const int object = getVarOrDirectWord(0x40);
	if (whereIsObject(object) != WIO_NOT_FOUND)
		walkActorToObject(act, object);
}

void QuarnEngine_v2::o2_actorOps() {
	const int act = getVarOrDirectByte(0x80);
	const int arg = getVarOrDirectByte(0x40);
	// The sub-operation replaces _opcode, whose bits tell getVarOrDirectByte() how to read an
	// operand. Both act and arg must therefore be read before this line.
	_opcode = fetchScriptByte();
	// Actor 0 with sub-operation 5 sets the color of _string[0] instead, and returns before 0 is
	// looked up as an actor.
	if (act == 0 && _opcode == 5) {
		_string[0].color = (byte)arg;
		return;
	}
	Actor *a = derefActor(act, "actorOps");
	switch (_opcode) {
		case 1:
			a->_sound[0] = (uint16)arg;
			break;
		case 2: {
			// Version 1 has no index byte in the code and uses the actor's number; fetching one
			// there would swallow the next opcode.
			const int index = _game.version == 1 ? act : fetchScriptByte();
			a->_palette[index & 0xFF] = (uint16)arg;
			a->_needRedraw = true;
			break;
		}
		case 3: {
			int len;
			// The offset is taken before the text is read, because storing the name may move the
			// code; stepOverInlineText() finds its place again from offset and length.
			const uint32 at = codeOffset();
			const byte *text = inlineScriptText(len);
			storeStringResource(rtActorName, a->_number, text);
			stepOverInlineText(at, len);
			break;
		}
		case 4:
			a->setActorCostume(arg);
			break;
		case 5:
			a->_talkColor =
			    (byte)(_game.id == GID_MANIAC && _game.version == 2 && (_game.features & GF_DEMO) && arg == 1 ? 15
			                                                                                                  : arg);
			break;
		default:
			error("o2_actorOps: opcode %d not yet supported", _opcode);
	}
}

void QuarnEngine_v2::o2_getActorX() {
	getResultPos();
	const int act = getVarOrDirectByte(0x80);
	setResult(getObjX(makeObjectId(act)));
}

void QuarnEngine_v2::o2_getActorY() {
	getResultPos();
	const int act = getVarOrDirectByte(0x80);
	setResult(getObjY(makeObjectId(act)));
}

void QuarnEngine_v2::o2_getActorElevation() {
	getResultPos();
	setResult(derefActor(getVarOrDirectByte(0x80), "o2_getActorElevation")->_elevation);
}

void QuarnEngine_v2::o2_setActorElevation() {
	const int act = getVarOrDirectByte(0x80);
	// The byte is signed: 0xF6 means an elevation of -10, not 246.
	const int elevation = (int8)getVarOrDirectByte(0x40);
	Actor *a = derefActor(act, "o2_setActorElevation");
	if (a->_elevation != elevation) {
		a->_elevation = elevation;
		a->_needRedraw = true;
	}
}

void QuarnEngine_v2::o2_getActorWalkBox() {
	getResultPos();
	const Actor *a = derefActor(getVarOrDirectByte(0x80), "o2_getActorWalkbox");
	// Outside the current room the stored box is not reported; the script gets 0xFF.
	setResult(a->isInCurrentRoom() ? a->_walkbox : 0xFF);
}

void QuarnEngine_v2::o2_actorFromPos() {
	getResultPos();
	// The operands come in columns and rows, the search wants pixels: 20 and 30 become 160 and 60.
	const int x = getVarOrDirectByte(0x80) * 8;
	const int y = getVarOrDirectByte(0x40) * 2;
	setResult(getActorFromPos(x, y));
}

// On the C64 the operand has no effect but must still be fetched, or it would be run as the next
// opcode.
void QuarnEngine_v2::o2_switchCostumeSet() {
	if (_game.platform == Common::kPlatformNES)
		NES_loadCostumeSet(fetchScriptByte());
	else if (_game.platform == Common::kPlatformC64)
		fetchScriptByte();
	else
		o2_dummy();
}

} // namespace Quarn

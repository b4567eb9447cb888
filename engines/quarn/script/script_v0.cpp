// The handlers of version 0's own instructions: the interface mode, the sentence being built,
// objects named by number and type, the kids' flags, bit variables and resources.

#include "common/debug.h"
#include "common/textconsole.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

namespace Quarn {

// ---- Script flow ----

void QuarnEngine_v0::o_stopCurrentScript() {
	stopScriptV2(0);
}

void QuarnEngine_v0::o_nop() {}

void QuarnEngine_v0::o_screenPrepare() {}

void QuarnEngine_v0::o_setMode() {
	setMode(fetchScriptByte());
}

// The record goes to index 0 and _cutsceneStackPos is left alone, so nothing nests here. Mode and
// room are saved before setMode(0) is called, since they are what the cutscene's end has to go
// back to.
void QuarnEngine_v0::o_cutscene() {
	_cutsceneData[0] = _currentMode;
	_cutsceneData[2] = _currentRoom;
	freezeScripts(0);
	setMode(0);
	_sentenceNum = 0;
	resetSentence();
	_cutsceneOffset[0] = 0;
	_cutsceneSlot[0] = 0;
}

// ---- Sentences and text ----

void QuarnEngine_v0::o_doSentence() {
	const int verb = fetchScriptByte();
	// 0xFE and 0xFF name the objects of the sentence being executed.
	const auto object = [this](byte typeBit) {
		// One byte is read per call whichever branch is taken, and typeBit counts only for
		// ordinary numbers. With opcode bit 0x80 set, a first byte of 5 gives objectV0(5, 1),
		// while 0xFE gives _cmdObject whatever the bit says.
		const int b = fetchScriptByte();
		if (b == 0xFF)
			return (int)_cmdObject2;
		if (b == 0xFE)
			return (int)_cmdObject;
		return objectV0(b, (_opcode & typeBit) ? 1 : 0);
	};
	// Two statements rather than two arguments of one call: C++ leaves the order of arguments
	// open, and the bytes must be read in code order.
	const int a = object(0x80);
	const int b = object(0x40);
	doSentence(verb, a, b);
}

// _cmdObject2 holds the object's number in its low byte and its type in the byte above. For
// 0x0105, id 5 matches when opcode bit 0x80 is set; without the bit, the type 1 makes the answer
// false.
bool QuarnEngine_v0::equalsActiveObject2(int id) const {
	// Without bit 0x80 only a plain room object (type 0) can match.
	if (!(_opcode & 0x80) && ((_cmdObject2 >> 8) & 0xFF) != 0)
		return false;
	return id == (_cmdObject2 & 0xFF);
}

void QuarnEngine_v0::o_ifEqualActiveObject2() {
	jumpRelative(equalsActiveObject2(fetchScriptByte()));
}

void QuarnEngine_v0::o_ifNotEqualActiveObject2() {
	jumpRelative(!equalsActiveObject2(fetchScriptByte()));
}

void QuarnEngine_v0::o_print() {
	_actorToPrintStrFor = fetchScriptByte();
	decodeParseString();
}

void QuarnEngine_v0::o_printEgo() {
	_actorToPrintStrFor = (byte)VAR(VAR_EGO);
	decodeParseString();
}

// ---- Objects ----

void QuarnEngine_v0::o_pickupObject() {
	int obj = fetchScriptByte();
	if (obj == 0)
		obj = _cmdObject;
	// An object already carried is left as it is, so a repeated pickup neither adds it twice nor
	// runs the inventory script.
	if (whereIsObject(obj) == WIO_INVENTORY)
		return;
	addObjectToInventory(obj, _roomResource);
	markObjectRectAsDirty(obj);
	putOwner(obj, VAR(VAR_EGO));
	putState(obj, getState(obj) | 0x0A); // untouchable and intrinsic
	clearDrawObjectQue();
	runInventoryScript(1);
}

void QuarnEngine_v0::o_setObjectName() {
	int obj = fetchScriptByte();
	if (obj == 0)
		obj = _cmdObject;
	else if (_opcode & 0x80)
		obj = objectV0(obj, 1);
	setObjectName(obj);
}

void QuarnEngine_v0::o_setOwnerOf() {
	// Bit 0x80 rules the first operand and 0x40 the second: set, the byte names a variable; clear,
	// it is the value itself. The test for 0 comes after that, so a variable holding 0 also picks
	// _cmdObject.
	int obj = getVarOrDirectByte(0x80);
	const int owner = getVarOrDirectByte(0x40);
	if (obj == 0)
		obj = _cmdObject;
	setOwnerOf(obj, owner);
}

void QuarnEngine_v0::o_getObjectOwner() {
	// The destination stands before the operand in the code, so it has to be read first;
	// setResult() stores there at the end.
	getResultPos();
	int obj = getVarOrDirectByte(0x80);
	if (obj == 0)
		obj = _cmdObject;
	setResult(getOwner(obj));
}

void QuarnEngine_v0::o_walkActorToObject() {
	const int actor = getVarOrDirectByte(0x80);
	// Bit 0x40 picks the object's type here, not a variable operand. For an unknown object the
	// operands are still consumed, but nobody walks.
	const int obj = objectV0(fetchScriptByte(), (_opcode & 0x40) ? 1 : 0);
	if (whereIsObject(obj) != WIO_NOT_FOUND)
		walkActorToObject(actor, obj);
}

void QuarnEngine_v0::o_putActorAtObject() {
	Actor *a = derefActor(getVarOrDirectByte(0x80), "o_putActorAtObject");
	putActorAtObject(a, objectV0(fetchScriptByte(), (_opcode & 0x40) ? 1 : 0));
}

// ---- Actors ----

void QuarnEngine_v0::o_animateActor() {
	const int act = getVarOrDirectByte(0x80);
	const int anim = getVarOrDirectByte(0x40);
	// Read before the switch, so that the control values 0xFD to 0xFF consume it too.
	const byte repeat = fetchScriptByte();
	Actor_v0 *a = static_cast<Actor_v0 *>(derefActor(act, "o_animateActor"));
	a->_frameRepeat = repeat;
	switch (anim) {
		case 0xFE:
			a->_talkFlags = 0x80;
			break;
		case 0xFD:
			a->_talkFlags = 0;
			break;
		case 0xFF:
			a->stopActorMoving();
			break;
		default:
			// The C64 kids animate by costume command, not by the packed command of later games.
			a->issueCostumeCommand(anim);
			break;
	}
}

void QuarnEngine_v0::o_getActorMoving() {
	getResultPos();
	const int act = getVarOrDirectByte(0x80);
	setResult(derefActor(act, "o_getActorMoving")->_moving);
}

void QuarnEngine_v0::o_getClosestActor() {
	getResultPos();
	const int act = getVarOrDirectByte(0x80);
	const int last = (_opcode & 0x40) ? 25 : 7;
	// The start value 0xFF is also the cut-off: when no distance is below 255, no actor is taken
	// and the script gets 0xFF.
	int best = 0xFF, distance = 0xFF;
	// The operand itself takes part; on equal distances the higher number stays.
	for (int i = last; i >= 1; --i) {
		const int d = getObjActToObjActDist(makeObjectId(act), makeObjectId(i));
		if (d < distance) {
			distance = d;
			best = i;
		}
	}
	setResult(best);
}

void QuarnEngine_v0::o_setActorBitVar() {
	const int act = getVarOrDirectByte(0x80);
	const int mask = getVarOrDirectByte(0x40);
	const int set = getVarOrDirectByte(0x20);
	// The operands have been read by now, so ignoring a number past the last actor keeps the
	// script in step.
	if (act >= _numActors)
		return;
	Actor *a = derefActor(act, "o_setActorBitVar");
	// The mask may name several bits: from flags 0x02, mask 0x41 set gives 0x43, and cleared again
	// 0x02. The freeze test looks at the resulting flags, so an actor frozen earlier is stopped
	// again by a later change of another bit.
	if (set)
		a->_stateFlags |= (byte)mask;
	else
		a->_stateFlags &= (byte)~mask;
	// A frozen kid stops where it stands.
	if (a->_stateFlags & 0x40)
		a->stopActorMoving();
	debug(0, "o_setActorBitVar(%d, %d, %d)", act, mask, set);
}

void QuarnEngine_v0::o_getActorBitVar() {
	getResultPos();
	const int act = getVarOrDirectByte(0x80);
	const int mask = getVarOrDirectByte(0x40);
	// One set bit of the mask is enough: flags 0x42 with mask 0x03 leave 0x02, and the script gets
	// 1.
	const int flags = derefActor(act, "o_getActorBitVar")->_stateFlags & mask;
	setResult(flags ? 1 : 0);
	debug(0, "o_getActorBitVar(%d, %d, %d)", act, mask, flags);
}

void QuarnEngine_v0::o_loadRoomWithEgo() {
	const int obj = fetchScriptByte();
	const int room = fetchScriptByte();
	Actor *a = derefActor(VAR(VAR_EGO), "o_loadRoomWithEgo");
	if (a->_stateFlags & 0x40) {
		stopObjectCode();
		return;
	}
	// The stored position is in the original's units: columns of 8 and rows of 2 pixels.
	const int px = a->_pos.x, py = a->_pos.y;
	a->putActor(px * 8, py * 2, room);
	_egoPositioned = false;
	startScene(a->_room, a, obj);

	int x, y, dir;
	// Asked after startScene(), so that the object and the walk boxes are those of the room
	// entered.
	getObjectXYPos(obj, x, y, dir);
	const AdjustBoxResult r = a->adjustXYToBeInBox(x, y);
	x = r.x;
	y = r.y;
	a->putActor(x, y, _currentRoom);

	// The camera works in pixels: an ego at column 20 puts it at x 160. Position and destination
	// are set alike, so that it does not pan there.
	_camera.destX = _camera.curX = (int16)(a->_pos.x * 8);
	setCameraAt(a->_pos.x * 8, a->_pos.y * 2);
	setCameraFollows(a, false);
	_fullRedraw = true;
	resetSentence();
	if (x >= 0 && y >= 0)
		a->startWalkActor(x, y, -1);
}

void QuarnEngine_v0::o_lights() {
	const int state = getVarOrDirectByte(0x80);
	_currentLights = state == 2 ? 11 : state == 1 ? 4 : 0;
	_fullRedraw = true;
}

// ---- Bit variables ----

byte &QuarnEngine_v0::bitVarByte(int index) {
	// The index counts bytes, not bits, and the division rounds down: 20 bit variables give 2
	// bytes, so index 1 is the last in range. The reference returned lets o_setBitVar() change the
	// byte in place.
	const int bytes = _numBitVariables / 8;
	if (!_bitVars || index < 0 || index >= bytes)
		checkRange(0, index, bytes - 1, "bit variable byte");
	return _bitVars[index];
}

void QuarnEngine_v0::o_setBitVar() {
	const int index = getVarOrDirectByte(0x80);
	const int bit = getVarOrDirectByte(0x40);
	const int set = getVarOrDirectByte(0x20);
	byte &cell = bitVarByte(index);
	// A byte holds bits 0 to 7 only.
	if (bit >= 0 && bit < 8) {
		if (set)
			cell |= (byte)(1 << bit);
		else
			cell &= (byte) ~(1 << bit);
	}
	debug(0, "o_setBitVar (%d, %d %d)", index, bit, set);
}

void QuarnEngine_v0::o_getBitVar() {
	getResultPos();
	const int index = getVarOrDirectByte(0x80);
	const int bit = getVarOrDirectByte(0x40);
	const byte cell = bitVarByte(index);
	// A bit outside 0 to 7 reads as 0. For bit 5 the masked value is 0x20 or 0, which the script
	// gets as 1 or 0.
	const byte masked = bit >= 0 && bit < 8 ? (byte)(cell & (1 << bit)) : 0;
	setResult(masked ? 1 : 0);
	debug(0, "o_getBitVar (%d, %d %d)", index, bit, masked);
}

// ---- Resources ----

void QuarnEngine_v0::o_loadSound() {
	ensureResourceLoaded(rtSound, getVarOrDirectByte(0x80));
}

void QuarnEngine_v0::o_loadCostume() {
	ensureResourceLoaded(rtCostume, getVarOrDirectByte(0x80));
}

void QuarnEngine_v0::o_loadScript() {
	ensureResourceLoaded(rtScript, getVarOrDirectByte(0x80));
}

void QuarnEngine_v0::o_loadRoom() {
	ensureResourceLoaded(rtRoom, getVarOrDirectByte(0x80));
}

// The lock and unlock handlers take a literal byte, where the loads above may take the number from
// a variable.
void QuarnEngine_v0::o_lockSound() {
	_res->lock(rtSound, fetchScriptByte());
}

void QuarnEngine_v0::o_lockCostume() {
	_res->lock(rtCostume, fetchScriptByte());
}

void QuarnEngine_v0::o_lockScript() {
	_res->lock(rtScript, fetchScriptByte());
}

void QuarnEngine_v0::o_lockRoom() {
	_res->lock(rtRoom, fetchScriptByte());
}

void QuarnEngine_v0::o_unlockSound() {
	_res->unlock(rtSound, fetchScriptByte());
}

void QuarnEngine_v0::o_unlockCostume() {
	_res->unlock(rtCostume, fetchScriptByte());
}

void QuarnEngine_v0::o_unlockScript() {
	_res->unlock(rtScript, fetchScriptByte());
}

void QuarnEngine_v0::o_unlockRoom() {
	_res->unlock(rtRoom, fetchScriptByte());
}

} // namespace Quarn

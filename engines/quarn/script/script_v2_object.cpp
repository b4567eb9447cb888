// The version-1 and version-2 object instructions: the state bits that scripts set and test
// directly, drawing, picking up, owners, prepositions, classes and finding objects.

#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v2.h"
#include "engines/quarn/room.h"
#include "engines/quarn/script/vars.h"
#include "engines/quarn/sound/sound.h"

namespace Quarn {

// Changes and tests object state, mostly through helpers that take a bit mask and read the object
// operand themselves with getActiveObject. Bits 0x01, 0x02, 0x04 and 0x08 stand for pickupable,
// untouchable, locked and intrinsic on. Drawing an object sets 0x08, and picking one up sets 0x02
// and 0x08, so those instructions share the bits with the plain setters. Prepositions and class
// tests work instead on bytes in the object's code block, which objectCodeByte finds.
void QuarnEngine_v2::setObjectStateBits(byte mask) {
	const int object = getActiveObject();
	putState(object, getState(object) | mask);
	// Of the four bits only 0x08 touches the picture: the object's rectangle is marked for
	// redrawing and the queue of pending object drawings is dropped. Clearing the bit needs the
	// same two steps.
	if (mask & 0x08) {
		markObjectRectAsDirty(object);
		clearDrawObjectQue();
	}
}

void QuarnEngine_v2::clearObjectStateBits(byte mask) {
	const int object = getActiveObject();
	putState(object, getState(object) & ~mask);
	if (mask & 0x08) {
		markObjectRectAsDirty(object);
		clearDrawObjectQue();
	}
}

// Succeeds when a bit of the mask is set, and ifStateBitsClear when none is, so for the same
// object and mask exactly one of the two succeeds.
void QuarnEngine_v2::ifStateBitsSet(byte mask) {
	jumpRelative((getState(getActiveObject()) & mask) != 0);
}

void QuarnEngine_v2::ifStateBitsClear(byte mask) {
	jumpRelative((getState(getActiveObject()) & mask) == 0);
}

void QuarnEngine_v2::o2_setStatePickupable() {
	setObjectStateBits(0x01);
}
void QuarnEngine_v2::o2_setStateUntouchable() {
	setObjectStateBits(0x02);
}
void QuarnEngine_v2::o2_setStateLocked() {
	setObjectStateBits(0x04);
}
void QuarnEngine_v2::o2_setStateIntrinsicOn() {
	setObjectStateBits(0x08);
}
void QuarnEngine_v2::o2_setStateUnpickupable() {
	clearObjectStateBits(0x01);
}
void QuarnEngine_v2::o2_setStateTouchable() {
	clearObjectStateBits(0x02);
}
void QuarnEngine_v2::o2_setStateUnlocked() {
	clearObjectStateBits(0x04);
}
void QuarnEngine_v2::o2_setStateIntrinsicOff() {
	clearObjectStateBits(0x08);
}
// Each test is named after the condition under which it jumps.
void QuarnEngine_v2::o2_ifStateUnpickupable() {
	ifStateBitsSet(0x01);
}
void QuarnEngine_v2::o2_ifStateTouchable() {
	ifStateBitsSet(0x02);
}
void QuarnEngine_v2::o2_ifStateUnlocked() {
	ifStateBitsSet(0x04);
}
void QuarnEngine_v2::o2_ifStateIntrinsicOff() {
	ifStateBitsSet(0x08);
}
void QuarnEngine_v2::o2_ifStatePickupable() {
	ifStateBitsClear(0x01);
}
void QuarnEngine_v2::o2_ifStateUntouchable() {
	ifStateBitsClear(0x02);
}
void QuarnEngine_v2::o2_ifStateLocked() {
	ifStateBitsClear(0x04);
}
void QuarnEngine_v2::o2_ifStateIntrinsicOn() {
	ifStateBitsClear(0x08);
}

void QuarnEngine_v2::o2_drawObject() {
	const int object = getVarOrDirectWord(0x80);
	const int x = getVarOrDirectByte(0x40);
	const int y = getVarOrDirectByte(0x20);
	const int slot = getObjectIndex(object);
	if (slot == -1)
		return;
	RoomObject &od = _roomObjects[slot - 1];
	if (x != 0xFF) {
		// The walk-to point moves by the same distance as the object, so it has to be computed
		// while xPos and yPos still hold the old place. With xPos 80, walkX 96 and an operand of
		// 12, walkX becomes 96 + 96 - 80 = 112 and xPos becomes 96. An x of 0xFF keeps the object
		// where it is.
		od.walkX = (int16)(od.walkX + x * 8 - od.xPos);
		od.walkY = (int16)(od.walkY + y * 8 - od.yPos);
		od.xPos = (int16)(x * 8);
		od.yPos = (int16)(y * 8);
	}
	addObjectToDrawQue(slot);

	// Drawing an object switches off every other one with exactly its rectangle.
	for (int i = (int)_roomObjects.size(); i > 0; --i) {
		const RoomObject &other = _roomObjects[i - 1];
		if (i != slot && other.number && other.xPos == od.xPos && other.yPos == od.yPos && other.width == od.width &&
		    other.height == od.height)
			putState(other.number, getState(other.number) & ~0x08);
	}
	putState(od.number, getState(od.number) | 0x08);
}

void QuarnEngine_v2::o2_pickupObject() {
	const int object = getVarOrDirectWord(0x80);
	if (!takeIntoInventory(object, "pickupObject"))
		return;
	// 0x0A joins 0x08 and 0x02, intrinsic on and untouchable. An object that takeIntoInventory
	// refuses keeps its state, as the method has returned by now.
	putState(object, getState(object) | 0x0A);
	clearDrawObjectQue();
	runInventoryScript(1);
	if (_game.platform == Common::kPlatformNES && _sound)
		_sound->startSoundImmediately(51);
}

void QuarnEngine_v2::o2_setOwnerOf() {
	const int object = getVarOrDirectWord(0x80);
	const int owner = getVarOrDirectByte(0x40);
	setOwnerOf(object, owner);
}

// Gives a writable pointer into the object's own code block, or null when the object is not found
// or its block is too short. The callers must handle null; a write through the pointer changes the
// loaded block itself.
byte *QuarnEngine_v2::objectCodeByte(int object, int offset) {
	if (whereIsObject(object) == WIO_NOT_FOUND)
		return nullptr;
	uint32 size = 0;
	const byte *code = getOBCDFromObject(object, true, &size);
	// Bytes 6 and 12 are read only from a block long enough to hold both.
	if (!code || size < 13)
		return nullptr;
	return const_cast<byte *>(code) + offset;
}

void QuarnEngine_v2::o2_setObjPreposition() {
	const int object = getVarOrDirectWord(0x80);
	const int prep = fetchScriptByte();
	// The return comes after both operands are read, so the script goes on at the next
	// instruction.
	if (_game.platform == Common::kPlatformNES)
		return;
	// The preposition fills the top three bits and the low five are kept: a prep of 2 over a byte
	// 0x15 gives 0x40 | 0x15 = 0x55.
	if (byte *b = objectCodeByte(object, 12))
		*b = (byte)((*b & 0x1F) | (prep << 5));
}

void QuarnEngine_v2::o2_getObjPreposition() {
	getResultPos();
	const int object = getVarOrDirectWord(0x80);
	const byte *b = objectCodeByte(object, 12);
	// Three bits give 0 to 7, so 0xFF cannot be mistaken for a stored preposition.
	setResult(b ? (*b >> 5) & 7 : 0xFF);
}

void QuarnEngine_v2::o2_ifClassOfIs() {
	const int object = getVarOrDirectWord(0x80);
	const byte mask = (byte)getVarOrDirectByte(0x40);
	const byte *b = objectCodeByte(object, 6);
	if (!b) {
		jumpRelative(false);
		return;
	}
	// All bits of the mask must be present: a byte 0x10 fails against a mask 0x30, and a mask of 0
	// succeeds for an object that has the byte.
	jumpRelative((*b & mask) == mask);
}

void QuarnEngine_v2::o2_findObject() {
	getResultPos();
	const int x = getVarOrDirectByte(0x80) * 8;
	const int y = getVarOrDirectByte(0x40) * 2;
	int object = findObject(x, y);
	if (object == 0 && _game.platform == Common::kPlatformNES && (_userState & 0x40) && _mouseOverBoxV2 >= 0 &&
	    _mouseOverBoxV2 < 4) {
		const int ego = VAR(VAR_EGO);
		// The boxes count back from the end of the inventory: with six items, an offset of 0 and
		// box 1, item 5 is asked for.
		object = findInventory(ego, getInventoryCount(ego) - _inventoryOffset - _mouseOverBoxV2);
	}
	setResult(object);
}

} // namespace Quarn

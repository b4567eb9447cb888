// The version-5 instructions that draw the room's objects and change their state, class and
// owner, move them into the inventory and look them up. The version-3 and version-4 tables
// keep them.

#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v5.h"
#include "engines/quarn/util.h"

namespace Quarn {

namespace {

// Decodes operands from the running script and applies them to the engine's object tables, drawing
// queue and inventory. The operand masks such as 0x80 and 0x40 are tested against _opcode, so a
// handler with sub-opcodes stores the new byte there before it reads on. Reads must follow the
// order of the bytes in the script, because a skipped or swapped read misaligns what comes after.
// Handlers that return a value call getResultPos first and setResult last. Tests on game, room,
// script slot and object number mark corrections for single scenes, most of them subject to
// enhancementEnabled.
const uint32 kSpecialEditionTalkie = 0x40000;

} // namespace

void QuarnEngine_v5::o5_drawObject() {
	// Must be read before the sub-opcode replaces _opcode, since its mask bit belongs to the
	// instruction's own byte.
	int object = getVarOrDirectWord(0x80);
	int x, y, state;
	if (_game.features & GF_SMALL_HEADER) {
		x = getVarOrDirectWord(0x40);
		y = getVarOrDirectWord(0x20);
		state = 1;
	} else {
		_opcode = fetchScriptByte();
		switch (_opcode & 0x1F) {
			case 1:
				x = getVarOrDirectWord(0x80);
				y = getVarOrDirectWord(0x40);
				state = 1;
				break;
			case 2:
				state = getVarOrDirectWord(0x80);
				// 255 means "leave the object where it is"; only x is tested for it below.
				x = y = 255;
				break;
			case 31:
				state = 1;
				x = y = 255;
				break;
			default:
				error("o5_drawObject: unknown subopcode %d", _opcode & 0x1F);
		}
	}

	const int slot = currentSlotNumber();
	if (_game.id == GID_MONKEY2 && !(_game.features & kSpecialEditionTalkie) && _currentRoom == 22 && slot == 201 &&
	    object == 237 && state == 1 && readVar(0x8081) == 1 && enhancementEnabled(0x2)) {
		// Steps over the next 32 bytes of the script as well, so neither this draw nor what they
		// hold takes place.
		skipCode(32);
		return;
	}
	if (_game.id == GID_INDY3 && _roomResource == 87 && slot == 200 && object == 899 && state == 1 &&
	    VAR(VAR_TIMER_NEXT) != 12 && enhancementEnabled(0x80)) {
		// Puts the numbered objects of the room in state 0 and returns without queueing anything.
		for (int i = (int)_roomObjects.size() - 1; i >= 0; --i)
			if (_roomObjects[i].number)
				putState(_roomObjects[i].number, 0);
		return;
	}
	if (_game.id == GID_LOOM && _game.version == 3 && !(_game.features & GF_V3_256COLORS) && _roomResource == 32 &&
	    slot == 10002 && object == 540 && state == 1 && x == 255 && y == 255 && enhancementEnabled(0x2) &&
	    getState(541) == 1) {
		// From here on the method works on 541: that is the object queued, and the last line
		// leaves it in state 0.
		putState(540, 1);
		object = 541;
		state = 0;
	}

	// An object that is not found is not drawn, and its state stays unchanged too.
	const int idx = getObjectIndex(object);
	if (idx == -1)
		return;
	// The index counts from one, while the array starts at zero.
	RoomObject &od = _roomObjects[idx - 1];
	if (x != 255) {
		// Operands are in units of 8 pixels. With x = 10 and xPos = 64, dx is 16: xPos becomes 80
		// and walkX shifts by the same 16, so the walk-to point keeps its distance from the
		// object.
		const int dx = x * 8 - od.xPos, dy = y * 8 - od.yPos;
		od.xPos = (int16)(od.xPos + dx);
		od.yPos = (int16)(od.yPos + dy);
		od.walkX = (int16)(od.walkX + dx);
		od.walkY = (int16)(od.walkY + dy);
	}
	addObjectToDrawQue(idx);
	// Whatever else stands on exactly this rectangle is another state of the same picture.
	for (int i = (int)_roomObjects.size() - 1; i >= 0; --i) {
		const RoomObject &o = _roomObjects[i];
		if (o.number && o.xPos == od.xPos && o.yPos == od.yPos && o.width == od.width && o.height == od.height)
			putState(o.number, 0);
	}
	// Has to follow the loop, which also matches the object itself and has just set it to 0.
	putState(object, state);
}

void QuarnEngine_v5::o5_setState() {
	const int object = getVarOrDirectWord(0x80);
	const int state = getVarOrDirectByte(0x40);
	if (_game.id == GID_MONKEY2 && _currentRoom == 13 && currentSlotNumber() == 200 && object == 108 && state == 1 &&
	    getState(100) != 1 && getState(111) != 2 && enhancementEnabled(0x2)) {
		putState(111, 2);
		markObjectRectAsDirty(111);
		putClass(111, 0x80 + 32, true);
	}
	putState(object, state);
	markObjectRectAsDirty(object);
	// Queued object draws are dropped only when the background is due for a redraw.
	if (_bgNeedsRedraw)
		clearDrawObjectQue();
}

void QuarnEngine_v5::o5_getObjectState() {
	getResultPos();
	setResult(getState(getVarOrDirectWord(0x80)));
}

void QuarnEngine_v5::o5_setClass() {
	const int object = getVarOrDirectWord(0x80);
	// Each class has its own opcode byte, and 0xFF ends the list.
	while ((_opcode = fetchScriptByte()) != 0xFF) {
		const int cls = getVarOrDirectWord(0x80);
		// Bit 0x80 chooses between setting and clearing: 0xA0 sets class 32, 0x20 clears it.
		const bool set = (cls & 0x80) != 0;
		const int slot = currentSlotNumber();
		if (_game.id == GID_MONKEY && _game.platform != Common::kPlatformSegaCD &&
		    _game.platform != Common::kPlatformFMTowns && _roomResource == 59 && slot == 10002 && object == 915 &&
		    cls == 6) {
			// The bar's lights, which the room's palette leaves dark.
			if (_currentPalette[251 * 3] == 0 && enhancementEnabled(0x8) && !(_game.features & kSpecialEditionTalkie)) {
				if (readVar(260) <= 7) {
					setPalColor(245, 68, 68, 68);
					setPalColor(247, 252, 244, 0);
					setPalColor(249, 112, 212, 0);
				}
				setPalColor(251, 32, 84, 0);
			}
			putClass(object, cls, set);
		} else if (_game.id == GID_ZAK && _game.platform == Common::kPlatformFMTowns && slot == 205 &&
		           _currentRoom == 185 && (cls == 0 || cls == 1)) {
			// Here the operand is a state, not a class. Without this branch a 0 would wipe the
			// object's classes; o5_ifClassOfIs reads the state back for object 465.
			putState(object, cls);
		} else if (cls != 0) {
			putClass(object, cls, set);
		} else {
			// Class 0 clears all classes at once. The range check guards the direct write to the
			// table.
			checkRange(0, object, _numGlobalObjects - 1, "object");
			if (_classData)
				_classData[object] = 0;
			// In small-header games numbers below _numActors mean actors, which then also obey the
			// walk boxes again.
			if ((_game.features & GF_SMALL_HEADER) && object > 0 && object < _numActors)
				derefActor(object, "o5_setClass")->_ignoreBoxes = false;
		}
	}
}

void QuarnEngine_v5::o5_ifClassOfIs() {
	const int object = getVarOrDirectWord(0x80);
	// An empty list counts as true. A failed test does not end the loop, because the remaining
	// bytes up to 0xFF must be consumed before jumpRelative.
	bool cond = true;
	while ((_opcode = fetchScriptByte()) != 0xFF) {
		const int cls = getVarOrDirectWord(0x80);
		if (_game.id == GID_ZAK && _game.platform == Common::kPlatformFMTowns && currentSlotNumber() == 205 &&
		    _currentRoom == 185 && object == 465 && cls == 0 && enhancementEnabled(0x1)) {
			// The release asks a class where it means the state its setClass wrote.
			cond = getState(465) == 0;
			continue;
		}
		const bool b = getClass(object, cls);
		// 0xA0 fails if class 32 is not set, 0x20 fails if it is.
		if (((cls & 0x80) && !b) || (!(cls & 0x80) && b))
			cond = false;
	}
	jumpRelative(cond);
}

void QuarnEngine_v5::o5_setOwnerOf() {
	const int object = getVarOrDirectWord(0x80);
	const int owner = getVarOrDirectByte(0x40);
	setOwnerOf(object, owner);
}

void QuarnEngine_v5::o5_getObjectOwner() {
	getResultPos();
	setResult(getOwner(getVarOrDirectWord(0x80)));
}

void QuarnEngine_v5::o5_pickupObject() {
	const int object = getVarOrDirectWord(0x80);
	int room = getVarOrDirectByte(0x40);
	// Room 0 stands for the current room's resource.
	if (room == 0)
		room = _roomResource;
	addObjectToInventory(object, room);
	putOwner(object, VAR(VAR_EGO));
	putClass(object, 32, true);
	putState(object, 1);
	markObjectRectAsDirty(object);
	clearDrawObjectQue();
	// Runs last, so that the inventory script finds the new owner, class and state in place.
	runInventoryScript(1);
}

void QuarnEngine_v5::o5_findObject() {
	getResultPos();
	const int x = getVarOrDirectByte(0x80);
	const int y = getVarOrDirectByte(0x40);
	int object = findObject(x, y);
	if (_game.id == GID_LOOM && enhancementEnabled(0x2)) {
		const bool v3 = _game.version == 3 &&
		                (_game.platform == Common::kPlatformAmiga || _game.platform == Common::kPlatformAtariST ||
		                 _game.platform == Common::kPlatformDOS);
		if (v3 && _currentRoom == 38 && object == 623)
			object = 609;
		else if (_game.version == 4 && _currentRoom == 33 && object == 482)
			object = 468;
	}
	setResult(object);
}

void QuarnEngine_v5::o5_findInventory() {
	getResultPos();
	const int owner = getVarOrDirectByte(0x80);
	const int index = getVarOrDirectByte(0x40);
	setResult(findInventory(owner, index));
}

void QuarnEngine_v5::o5_getInventoryCount() {
	getResultPos();
	setResult(getInventoryCount(getVarOrDirectByte(0x80)));
}

void QuarnEngine_v5::o5_setObjectName() {
	// Taken before the operand is read, so that after a rewind the object number is decoded again.
	const uint32 after = codeOffset();
	const int object = getVarOrDirectWord(0x80);
	if (_game.id == GID_MONKEY && currentSlotNumber() == 68 && enhancementEnabled(0x1)) {
		// The name changes only once the inventory's cutscene is over.
		for (const ScriptSlot &s : _slots) {
			if (s.status != ssDead && s.where == WIO_INVENTORY && s.cutsceneOverride != 0) {
				rewindAndBreak(after);
				return;
			}
		}
	}
	setObjectName(object);
}

void QuarnEngine_v5::o5_getVerbEntrypoint() {
	getResultPos();
	const int object = getVarOrDirectWord(0x80);
	const int entry = getVarOrDirectWord(0x40);
	setResult(getVerbEntrypoint(object, entry));
}

void QuarnEngine_v5::o5_drawBox() {
	const int x = getVarOrDirectWord(0x80);
	const int y = getVarOrDirectWord(0x40);
	// The second corner and the colour take their mask bits from this byte, not from the
	// instruction's own.
	_opcode = fetchScriptByte();
	const int x2 = getVarOrDirectWord(0x80);
	const int y2 = getVarOrDirectWord(0x40);
	const int color = getVarOrDirectByte(0x20);
	drawBox(x, y, x2, y2, color);
}

} // namespace Quarn

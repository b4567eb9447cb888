// The version-6 instructions that draw room objects and queue blast objects, read and change
// an object's state, owner and classes, pick objects up, look them up and measure distances.

#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v6.h"
#include "engines/quarn/util.h"

namespace Quarn {

// Turns script operands into changes to objects and questions about them. Operands come off the
// stack in the reverse of the order the script pushed them, and a query leaves its one result
// there for a later instruction. Setting a state, or picking up an object not yet carried, also
// marks its area dirty, whereas stamping draws it at once.
void QuarnEngine_v6::o6_drawObject() {
	const int state = pop();
	const int object = pop();
	setObjectState(object, state ? state : 1, -1, -1);
}

void QuarnEngine_v6::o6_drawObjectAt() {
	int y = pop();
	int x = pop();
	const int object = pop();
	// The release draws this one away from where the room puts it.
	if (_game.id == GID_PUTTMOON && _game.platform == Common::kPlatform3DO && _roomResource == 38 &&
	    runningSlotNumber() == 206)
		x = y = -1;
	setObjectState(object, 1, x, y);
}

void QuarnEngine_v6::o6_drawBlastObject() {
	int32 args[16];
	// The list lies on top of the five operands, so it has to be popped to reach them, though its
	// values go unused.
	popArgumentList(args, 16);
	const int h = pop();
	const int w = pop();
	const int y = pop();
	const int x = pop();
	const int object = pop();
	enqueueObject(object, x, y, w, h, 255, 255, 1, 0);
}

// The four operands are dropped with no other effect, which keeps the stack balanced for the next
// instruction.
void QuarnEngine_v6::o6_setBlastObjectWindow() {
	for (int i = 0; i < 4; ++i)
		pop();
}

void QuarnEngine_v6::o6_stampObject() {
	int state = pop();
	const int y = pop();
	const int x = pop();
	const int object = pop();
	const int index = getObjectIndex(object);
	if (index == -1)
		return;
	// An x of -1 keeps the object's present position, whatever y is. Otherwise both count in units
	// of 8 pixels: x = 5 gives xPos 40.
	if (x != -1) {
		_roomObjects[index - 1].xPos = (int16)(x * 8);
		_roomObjects[index - 1].yPos = (int16)(y * 8);
	}
	if (state == 0)
		state = 1;
	putState(object, state);
	drawRoomObject(index, 0);
}

void QuarnEngine_v6::o6_getState() {
	push(getState(pop()));
}

void QuarnEngine_v6::o6_setState() {
	const int state = pop();
	const int object = pop();
	putState(object, state);
	markObjectRectAsDirty(object);
	if (_bgNeedsRedraw)
		clearDrawObjectQue();
}

void QuarnEngine_v6::o6_setOwner() {
	const int owner = pop();
	setOwnerOf(pop(), owner);
}

void QuarnEngine_v6::o6_getOwner() {
	push(getOwner(pop()));
}

void QuarnEngine_v6::o6_setClass() {
	int32 args[16];
	const int count = popArgumentList(args, 16);
	const int object = pop();
	// The walk runs from the last entry to the first, so a 0 wipes only what entries after it have
	// set. The list {0x86, 0} clears all classes and then sets one; {0, 0x86} ends with none.
	for (int i = count - 1; i >= 0; --i) {
		const int cls = args[i];
		if (cls == 0) {
			checkRange(0, object, _numGlobalObjects - 1, "object");
			if (_classData)
				_classData[object] = 0;
		} else {
			// Bit 0x80 of the entry chooses the direction: 0x86 turns its class on, 0x06 turns it
			// off.
			putClass(object, cls, (cls & 0x80) != 0);
		}
	}
}

// Pushes 1 only if every entry matches, with bit 0x80 telling whether the class must be present or
// absent. An empty list therefore gives 1.
void QuarnEngine_v6::o6_ifClassOfIs() {
	int32 args[16];
	const int count = popArgumentList(args, 16);
	const int object = pop();
	int cond = 1;
	for (int i = count - 1; i >= 0; --i) {
		const bool want = (args[i] & 0x80) != 0;
		if (getClass(object, args[i]) != want)
			cond = 0;
	}
	push(cond);
}

void QuarnEngine_v6::o6_pickupObject() {
	int32 room;
	const int object = popObjectAndRoom(&room);
	if (room == 0)
		room = _roomResource;
	// An object already carried only gets its owner set and the inventory script run; adding it
	// again would give it a second entry.
	for (int i = 0; _inventory && i < _numInventory; ++i) {
		if (_inventory[i] == object) {
			putOwner(object, VAR(VAR_EGO));
			runInventoryScript(object);
			return;
		}
	}
	addObjectToInventory(object, room);
	putOwner(object, VAR(VAR_EGO));
	putClass(object, 0x80 + 32, true);
	putState(object, 1);
	markObjectRectAsDirty(object);
	clearDrawObjectQue();
	runInventoryScript(object);
}

void QuarnEngine_v6::o6_findInventory() {
	const int index = pop();
	const int owner = pop();
	push(findInventory(owner, index));
}

void QuarnEngine_v6::o6_getInventoryCount() {
	push(getInventoryCount(pop()));
}

void QuarnEngine_v6::o6_findObject() {
	const int y = pop();
	const int x = pop();
	push(findObject(x, y));
}

void QuarnEngine_v6::o6_getObjectX() {
	push(getObjX(pop()));
}

void QuarnEngine_v6::o6_getObjectY() {
	push(getObjY(pop()));
}

void QuarnEngine_v6::o6_getObjectOldDir() {
	push(getObjOldDir(pop()));
}

void QuarnEngine_v6::o6_getObjectNewDir() {
	push(getObjNewDir(pop()));
}

void QuarnEngine_v6::o6_setObjectName() {
	setObjectName(pop());
}

void QuarnEngine_v6::o6_distObjectObject() {
	const int b = pop();
	const int a = pop();
	// Each end is a flag, an object number and a point: true measures from the object, false from
	// the coordinates.
	push(getDistanceBetween(true, a, 0, 0, true, b, 0, 0));
}

void QuarnEngine_v6::o6_distObjectPt() {
	const int y = pop();
	const int x = pop();
	const int object = pop();
	push(getDistanceBetween(true, object, 0, 0, false, 0, x, y));
}

void QuarnEngine_v6::o6_distPtPt() {
	const int y2 = pop();
	const int x2 = pop();
	const int y1 = pop();
	const int x1 = pop();
	push(getDistanceBetween(false, 0, x1, y1, false, 0, x2, y2));
}

} // namespace Quarn

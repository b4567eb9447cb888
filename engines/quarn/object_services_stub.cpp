// What the version-5 object and actor instructions call of the room objects, the inventory and
// the camera, in the least form until those are built: each call is recorded with its
// arguments, and the per-object tables are really read and written, as the instructions'
// callers read them back.

#include "common/textconsole.h"
#include "common/util.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource.h"
#include "engines/quarn/util.h"

namespace Quarn {

namespace {

// The class bit a class value names; the small-header games keep the last four lower down.
int classBit(const QuarnEngine &vm, int cls) {
	// Keeps the low seven bits, so a value with the 0x80 bit set names the same class as without
	// it: 0x85 becomes 5.
	cls &= 0x7F;
	checkRange(1, cls, 32, "class");
	if (vm._game.features & GF_SMALL_HEADER) {
		static const int kSmall[4] = {18, 19, 23, 24};
		// Classes 29 to 32 become 18, 19, 23 and 24. Class 31, for example, reads entry 2, becomes
		// 23 and returns bit 22.
		if (cls >= 29)
			cls = kSmall[cls - 29];
	}
	// Classes count from 1 and bits from 0, so class 32 is bit 31, the top bit of a 32-bit mask.
	return cls - 1;
}

} // namespace

// Without a state table every object in range reads as state 0. Reads are not recorded in the call
// log, unlike writes.
int QuarnEngine::getState(int object) {
	checkRange(0, object, _numGlobalObjects - 1, "object");
	return _objectStateTable ? _objectStateTable[object] : 0;
}

void QuarnEngine::putState(int object, int state) {
	checkRange(0, object, _numGlobalObjects - 1, "object");
	// The table holds bytes, so a larger state would be cut off when stored.
	checkRange(0, state, 255, "state");
	// Recorded before the table is looked at, so the call shows up in the log even when there is
	// nowhere to store the state.
	_callLog.record("objects.putState", {object, state});
	if (_objectStateTable)
		_objectStateTable[object] = (byte)state;
}

bool QuarnEngine::getClass(int object, int cls) const {
	// Version 0 answers before any range check, so object and class may hold any value there.
	if (_game.version == 0)
		return false;
	checkRange(0, object, _numGlobalObjects - 1, "object");
	const int bit = classBit(*this, cls);
	return _classData && (_classData[object] & (1u << bit)) != 0;
}

void QuarnEngine::putClass(int object, int cls, bool set) {
	if (_game.version == 0)
		return;
	checkRange(0, object, _numGlobalObjects - 1, "object");
	const int bit = classBit(*this, cls);
	// The log gets the class as the script named it, not the remapped bit: class 31 is logged as
	// 31 even where bit 22 changes.
	_callLog.record("objects.putClass", {object, cls & 0x7F, set ? 1 : 0});
	if (!_classData)
		return;
	if (set)
		_classData[object] |= 1u << bit;
	else
		_classData[object] &= ~(1u << bit);
	// Up to version 4, numbers below the actor count also name actors, so the actor is told of the
	// change. It comes after the table is updated and receives the class number before remapping.
	if (_game.version <= 4 && object > 0 && object < _numActors)
		derefActor(object, "putClass")->classChanged(cls & 0x7F, set);
}

int QuarnEngine::getOwner(int object) const {
	checkRange(0, object, _numGlobalObjects - 1, "object");
	return _objectOwnerTable ? _objectOwnerTable[object] : 0;
}

void QuarnEngine::putOwner(int object, int owner) {
	checkRange(0, object, _numGlobalObjects - 1, "object");
	checkRange(0, owner, 255, "owner");
	_callLog.record("objects.putOwner", {object, owner});
	if (_objectOwnerTable)
		_objectOwnerTable[object] = (byte)owner;
}

// The result is the position in the room's list plus one, so the first entry gives 1 and -1 means
// not found. Searching from the end makes the last entry win if a number occurs twice.
int QuarnEngine::getObjectIndex(int object) const {
	if (object <= 0)
		return -1;
	for (int i = (int)_roomObjects.size() - 1; i >= 0; --i)
		if (_roomObjects[i].number == object)
			return i + 1;
	return -1;
}

// Takes the first slot holding 0. The object is not looked for first, so adding it twice fills two
// slots. A full or absent table ends in the error, and the room is merely recorded.
void QuarnEngine::addObjectToInventory(int object, int room) {
	_callLog.record("objects.addObjectToInventory", {object, room});
	for (int i = 0; _inventory && i < _numInventory; ++i) {
		if (_inventory[i] == 0) {
			_inventory[i] = (uint16)object;
			return;
		}
	}
	error("Inventory full, %d max items", _numInventory);
}

void QuarnEngine::setObjectName(int object) {
	if (object > 0 && object < _numActors)
		error("Can't set actor %d name with new-name-of", object);
	_callLog.record("objects.setObjectName", {object});
	// Releasing the object's old entries first lets it be renamed even when the table is full. The
	// slot number is also the resource number, so name and slot are cleared together.
	for (int i = 0; _newNames && i < _numNewNames; ++i) {
		if (_newNames[i] == object) {
			_res->nukeResource(rtObjectName, (ResId)i);
			_newNames[i] = 0;
		}
	}
	for (int i = 0; _newNames && i < _numNewNames; ++i) {
		if (_newNames[i] == 0) {
			storeStringResource(rtObjectName, i, nullptr);
			_newNames[i] = (uint16)object;
			// Runs after the slot is filled, so the script finds the new entry in place.
			runInventoryScript(0);
			return;
		}
	}
	error("New name of %d overflows name table (max = %d)", object, _numNewNames);
}

int QuarnEngine::getObjX(int object) {
	if (object < 1)
		return 0;
	int x, y;
	// The coordinates have no initial value, so x is used only once the lookup has succeeded;
	// otherwise the result is -1.
	return getObjectOrActorXY(object, x, y) == -1 ? -1 : x;
}

int QuarnEngine::getObjY(int object) {
	if (object < 1)
		return 0;
	int x, y;
	return getObjectOrActorXY(object, x, y) == -1 ? -1 : y;
}

int QuarnEngine::getObjActToObjActDist(int a, int b) {
	const bool aIsActor = a > 0 && a<_numActors, bIsActor = b> 0 && b < _numActors;
	Actor *actorA = aIsActor ? derefActor(a, "getObjActToObjActDist") : nullptr;
	if (aIsActor && bIsActor) {
		const Actor *actorB = derefActor(b, "getObjActToObjActDist(2)");
		// Two actors together in a room other than the current one count as being at distance 0,
		// without their positions being read.
		if (actorA->_room == actorB->_room && actorA->_room && !actorA->isInCurrentRoom())
			return 0;
	}
	int x1, y1, x2, y2;
	// 255 stands for "no distance" when either side has no position.
	if (getObjectOrActorXY(a, x1, y1) == -1 || getObjectOrActorXY(b, x2, y2) == -1)
		return 255;
	// Measured from an actor to something that is not one, the target point is first moved to
	// where the actor's boxes allow. Swapping the arguments can therefore change the result.
	if (actorA && !bIsActor) {
		const AdjustBoxResult r = actorA->adjustXYToBeInBox(x2, y2);
		x2 = r.x;
		y2 = r.y;
	}
	// The larger of the two axis differences: from (10, 20) to (50, 35) they are 40 and 15, giving
	// 40.
	return MAX(ABS(x1 - x2), ABS(y1 - y2));
}

int QuarnEngine::makeObjectId(int number) const {
	// In version 0 number 5 becomes 517, while 300 stays as it is; other versions pass the number
	// through.
	return _game.version == 0 && number < 256 ? number + 512 : number;
}

} // namespace Quarn

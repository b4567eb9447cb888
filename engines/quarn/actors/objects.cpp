// Room objects and the inventory: the per-object owner, state and class tables, the list of
// the current room's objects built from its blocks, where an object is and where it stands,
// the object under a point, the inventory with its code copies, and floating objects.
//
// What damaged data gives: an object count above the slots is fatal with the room's number; a
// code block too short for its version's fields frees its slot with a warning; a parent chain
// that comes back on itself hides the object; every block read stays inside the room.

#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

#include <cstring>

namespace Quarn {

namespace {

// Keeps two views of an object: global tables indexed by object number, and _roomObjects, rebuilt
// from the room's blocks, whose slots count from 1. resetRoomObjectsExtra clears the list,
// resetRoomObjects fills it through resetRoomObject, and lookups by number go through
// getObjectIndex. To outlast its room an object is copied: addObjectToInventory copies its code,
// loadFlObject its code and its image into a floating resource. Changes of owner go through
// setOwnerOf, which frees such a copy before it writes the table.
const uint32 kTagOBCD = makeTag('O', 'B', 'C', 'D');
const uint32 kTagOBIM = makeTag('O', 'B', 'I', 'M');
const uint32 kTagCDHD = makeTag('C', 'D', 'H', 'D');
const uint32 kTagIMHD = makeTag('I', 'M', 'H', 'D');
const uint32 kTagBOLF = makeTag('B', 'O', 'L', 'F');
const uint32 kTagVERB = makeTag('V', 'E', 'R', 'B');

// The state a parent must have: 1 for 0x80, else the low nibble.
byte parentStateFrom(byte b) {
	// Without the special case 0x80 would give its low nibble, 0, and the child would wait for a
	// parent in state 0.
	return (byte)(b == 0x80 ? 1 : b & 0x0F);
}

} // namespace

// ---- The per-object tables ----

int QuarnEngine::getOwner(int obj) const {
	checkRange(0, obj, _numGlobalObjects - 1, "object");
	return _objectOwnerTable[obj];
}

// The table holds bytes, so the owner is checked before the cast, which would turn 256 into 0.
void QuarnEngine::putOwner(int obj, int owner) {
	checkRange(0, obj, _numGlobalObjects - 1, "object");
	checkRange(0, owner, 255, "owner");
	_objectOwnerTable[obj] = (byte)owner;
}

int QuarnEngine::getState(int obj) const {
	checkRange(0, obj, _numGlobalObjects - 1, "object");
	return _objectStateTable[obj];
}

// Changes the global table alone; the entry in the room's list keeps its old state until
// updateObjectStates copies the new one.
void QuarnEngine::putState(int obj, int state) {
	checkRange(0, obj, _numGlobalObjects - 1, "object");
	checkRange(0, state, 255, "state");
	_objectStateTable[obj] = (byte)state;
}

int QuarnEngine::getObjectRoom(int obj) const {
	checkRange(0, obj, _numGlobalObjects - 1, "object");
	// Games without a room table get 0 for each object.
	return _objectRoomTable ? _objectRoomTable[obj] : 0;
}

// Bit 7 is dropped first, so a caller may pass a class with a flag in it: 0x94 becomes class 20.
// The result stays in 1 to 32, one for each bit of a 32-bit word.
int QuarnEngine::mapClassNumber(int cls) const {
	cls &= 0x7F;
	checkRange(1, cls, 32, "class");
	// The small-header games keep these four classes at other bits.
	if (_game.features & GF_SMALL_HEADER) {
		switch (cls) {
			case 29:
				return 18;
			case 30:
				return 19;
			case 31:
				return 23;
			case 32:
				return 24;
			default:
				break;
		}
	}
	return cls;
}

bool QuarnEngine::getClass(int obj, int cls) const {
	if (_game.version == 0)
		return false;
	checkRange(0, obj, _numGlobalObjects - 1, "object");
	cls = mapClassNumber(cls);
	// Class n sits at bit n - 1. In a small-header game class 32 is mapped to 24 first, so bit 23
	// is tested.
	return (_classData[obj] & (1u << (cls - 1))) != 0;
}

void QuarnEngine::putClass(int obj, int cls, bool set) {
	if (_game.version == 0)
		return;
	checkRange(0, obj, _numGlobalObjects - 1, "object");
	const int bit = mapClassNumber(cls);
	if (set)
		_classData[obj] |= 1u << (bit - 1);
	else
		_classData[obj] &= ~(1u << (bit - 1));
	// In these versions a number below _numActors is an actor, which must hear of the change. It
	// is told the class as the caller gave it, before the mapping to another bit.
	if (_game.version <= 4 && obj > 0 && obj < _numActors && _actors)
		_actors[obj]->classChanged(cls & 0x7F, set);
}

bool QuarnEngine::objIsActor(int obj) const {
	// Version 0 keeps its actors at 512 to 767, so a low number is an object there and an actor
	// elsewhere.
	if (_game.version == 0)
		return obj >= 512 && obj <= 767;
	return obj < _numActors;
}

int QuarnEngine::objectIdToIndex(int obj) const {
	return _game.version == 0 ? (obj & 0xFF) : obj;
}

// For actors this undoes objectIdToIndex: in version 0 actor 3 becomes 515, and 515 & 0xFF is 3
// again.
int QuarnEngine::makeObjectId(int number) const {
	return _game.version == 0 ? number + 512 : number;
}

// ---- Where an object is ----

int QuarnEngine::getObjectIndex(int obj) const {
	if (obj < 1)
		return -1;
	// Searching from the end lets the last entry win when a number occurs twice. The result is a
	// slot, one more than the index, so users subtract 1 before they touch the list.
	for (int i = (int)_roomObjects.size() - 1; i >= 0; --i)
		if (_roomObjects[i].number == obj)
			return i + 1;
	return -1;
}

int QuarnEngine::whereIsObject(int obj) const {
	if (obj < 1)
		return WIO_NOT_FOUND;
	bool inRoom;
	if (_game.version == 0) {
		// In version 0 a number with a nonzero high byte is looked for in the room whatever its
		// owner; for the others the owner decides.
		inRoom = (obj >> 8) != 0 || getOwner(obj & 0xFF) == kOwnerRoom;
	} else {
		if (obj >= _numGlobalObjects)
			return WIO_NOT_FOUND;
		inRoom = _objectOwnerTable[obj] == kOwnerRoom;
	}
	// An object the room does not own is sought in the inventory alone. Without an entry there it
	// counts as not found, even if the room's list still has it.
	if (!inRoom) {
		for (int i = 0; _inventory && i < _numInventory; ++i)
			if (_inventory[i] == obj)
				return WIO_INVENTORY;
		return WIO_NOT_FOUND;
	}
	const int slot = getObjectIndex(obj);
	if (slot < 0)
		return WIO_NOT_FOUND;
	return _roomObjects[slot - 1].flObjectIndex ? WIO_FLOBJECT : WIO_ROOM;
}

// Gives the point and the facing for an object: versions 0 to 2 in units of 8 across and 2 down,
// later ones undivided. The outputs are zeroed first and stay zero on failure; getObjNewDir
// depends on that, as it ignores the result.
bool QuarnEngine::getObjectXYPos(int object, int &x, int &y, int &dir) {
	x = y = dir = 0;
	const int slot = getObjectIndex(object);
	if (slot < 0)
		return false;
	const RoomObject &od = _roomObjects[slot - 1];
	if (_game.version == 6) {
		// The hotspot of the object's current state, from its image header.
		const byte *imhd = nullptr;
		if (const byte *obim = getOBIMFromObject(od)) {
			const uint32 size = blockSize(obim, bytesHeldFrom(obim));
			imhd = findBlockWithin(kTagIMHD, obim, size);
		}
		if (!imhd) {
			debug(1, "getObjectXYPos: Can't find object %d", object);
			return false;
		}
		// States 0 and 1 share the first hotspot. State 3 gives h = 2, so its pair starts at byte
		// 8 + 18 + 8 = 34 and the block must hold at least 38 bytes.
		const int h = MAX(getState(object) - 1, 0);
		const uint32 at = 8 + 18 + 4 * (uint32)h;
		if (at + 4 > READ_BE_UINT32(imhd + 4)) {
			debug(1, "getObjectXYPos: Can't find object %d", object);
			return false;
		}
		x = od.xPos + (int16)READ_LE_UINT16(imhd + at);
		y = od.yPos + (int16)READ_LE_UINT16(imhd + at + 2);
	} else if (_game.version >= 3) {
		x = od.walkX;
		y = od.walkY;
	} else {
		x = od.walkX;
		y = od.walkY;
		// With actorDir 0 the object's centre replaces its walk point: xPos 80 and width 32 give
		// 96, which the division below turns into 12.
		if (_game.version == 0 && od.actorDir == 0) {
			x = od.xPos + od.width / 2;
			y = od.yPos + od.height / 2;
		}
		x /= 8;
		y /= 2;
	}
	dir = oldDirToNewDir(od.actorDir & 3);
	return true;
}

// The same offset field counts from different bases: the floating resource if flObjectIndex is
// set, else the room. The result points into that resource, so use it before anything that may
// move or free resources.
const byte *QuarnEngine::getOBIMFromObject(const RoomObject &od) {
	if (od.flObjectIndex) {
		const byte *fl = getResourceAddress(rtFlObject, od.flObjectIndex);
		const int size = getResourceSize(rtFlObject, od.flObjectIndex);
		return fl && od.obimOffset < (uint32)size ? fl + od.obimOffset : nullptr;
	}
	const byte *room = getResourceAddress(rtRoom, _roomResource);
	if (!room || !od.obimOffset)
		return nullptr;
	return od.obimOffset < bytesHeldFrom(room) ? room + od.obimOffset : nullptr;
}

int QuarnEngine::findObject(int x, int y) const {
	const int mask = _game.version <= 2 ? 8 : 15;
	const int count = (int)_roomObjects.size();
	// The first hit ends the search, so where objects overlap the lowest slot wins. 0 means
	// nothing is there.
	for (int slot = 1; slot <= count; ++slot) {
		const RoomObject &od = _roomObjects[slot - 1];
		if (!od.number)
			continue;
		if (_game.version >= 1 && getClass(od.number, 32))
			continue;
		// Up to version 2 state bit 1 also takes an object out of the search; in version 0 this
		// holds only for numbers with a zero high byte.
		if ((_game.version <= 2 && (_game.version != 0 || (od.number >> 8) == 0)) && (od.state & 2))
			continue;
		// The parent chain: each parent must be in the state its child asks for. A chain longer
		// than the list comes back on itself and hides the object.
		bool shown = true;
		const RoomObject *child = &od;
		for (int depth = 0; child->parent && shown; ++depth) {
			// Two slots that name each other in a list of 3 entries would be walked forever; here
			// the walk ends at depth 3. The test on parent comes before it is used as an index.
			if (depth >= count || child->parent > count) {
				shown = false;
				break;
			}
			const RoomObject &parent = _roomObjects[child->parent - 1];
			if ((parent.state & mask) != child->parentState)
				shown = false;
			child = &parent;
		}
		if (!shown)
			continue;
		// The right and bottom edges lie outside: xPos 80 and width 16 cover 80 to 95, so two
		// objects side by side never claim the same point.
		if (od.xPos <= x && x < od.xPos + od.width && od.yPos <= y && y < od.yPos + od.height)
			return od.number;
	}
	return 0;
}

void QuarnEngine::setObjectState(int obj, int state, int x, int y) {
	const int slot = getObjectIndex(obj);
	if (slot < 0) {
		debug(0, "setObjectState: no such object %d", obj);
		return;
	}
	RoomObject &od = _roomObjects[slot - 1];
	// An x of -1 keeps the place, and y is then ignored too. Otherwise both count in units of 8
	// pixels.
	if (x != -1) {
		od.xPos = (int16)(x * 8);
		od.yPos = (int16)(y * 8);
	}
	// The queue remembers only the slot. For the new state to show, updateObjectStates must copy
	// it from the table before the queue is drawn.
	addObjectToDrawQue(slot);
	putState(obj, state);
}

// ---- Positions and distances ----

int QuarnEngine::getObjX(int obj) {
	// Two different answers for failure: 0 when the number names no object, -1 when its position
	// can't be found.
	if (obj < 1)
		return 0;
	int x, y;
	return getObjectOrActorXY(obj, x, y) == -1 ? -1 : x;
}

int QuarnEngine::getObjY(int obj) {
	if (obj < 1)
		return 0;
	int x, y;
	return getObjectOrActorXY(obj, x, y) == -1 ? -1 : y;
}

int QuarnEngine::getObjNewDir(int obj) {
	if (objIsActor(obj))
		return derefActor(objectIdToIndex(obj), "getObjNewDir")->_facing;
	int x, y, dir;
	getObjectXYPos(obj, x, y, dir);
	return dir;
}

int QuarnEngine::getObjOldDir(int obj) {
	return newDirToOldDir(getObjNewDir(obj));
}

// The larger of the two axis distances, not the straight line: (10, 20) to (13, 90) gives 70.
int QuarnEngine::getDist(int x, int y, int x2, int y2) {
	return MAX(ABS(y - y2), ABS(x - x2));
}

int QuarnEngine::getObjActToObjActDist(int a, int b) {
	Actor *acta = objIsActor(a) ? derefActorSafe(objectIdToIndex(a), "getObjActToObjActDist") : nullptr;
	Actor *actb = objIsActor(b) ? derefActorSafe(objectIdToIndex(b), "getObjActToObjActDist(2)") : nullptr;
	// Two actors together in a room that isn't the current one count as touching, and no
	// coordinates are asked for.
	if (acta && actb && acta->_room == actb->_room && acta->_room && !acta->isInCurrentRoom())
		return 0;
	int x, y, x2, y2;
	// A missing end gives 255 here, while getDistanceBetween gives -1 for it.
	if (getObjectOrActorXY(a, x, y) == -1 || getObjectOrActorXY(b, x2, y2) == -1)
		return 255;
	// The other end moves to where the actor could walk.
	if (acta && !actb) {
		const AdjustBoxResult r = acta->adjustXYToBeInBox(x2, y2);
		x2 = r.x;
		y2 = r.y;
	}
	return getDist(x, y, x2, y2);
}

// For an end flagged as an object, its own position replaces the coordinates passed in; the other
// end uses them as they are.
int QuarnEngine::getDistanceBetween(bool isObj1, int a, int x1, int y1, bool isObj2, int b, int x2, int y2) {
	if (isObj1 && getObjectOrActorXY(a, x1, y1) == -1)
		return -1;
	if (isObj2 && getObjectOrActorXY(b, x2, y2) == -1)
		return -1;
	auto scaleOf = [&](bool isObj, int n) {
		return isObj && n > 0 && n < _numActors ? (int)derefActor(n, "getDistanceBetween")->_scalex : 255;
	};
	// Two actors of scale 0 would divide by 0: they count as scale 1.
	const int scale = MAX((scaleOf(isObj1, a) + scaleOf(isObj2, b)) / 2, 1);
	// Small actors count as further apart. Scales 255 and 127 average 191, so a distance of 100
	// becomes 25500 / 191 = 133. An end that is no actor counts as 255 and leaves the scale to the
	// other.
	return getDist(x1, y1, x2, y2) * 255 / scale;
}

// ---- The inventory ----

int QuarnEngine::findInventorySlot() const {
	for (int i = 0; _inventory && i < _numInventory; ++i)
		if (_inventory[i] == 0)
			return i;
	error("Inventory full, %d max items", _numInventory);
}

void QuarnEngine::addObjectToInventory(int obj, int room) {
	debug(1, "Adding object %d from room %d into inventory", obj, room);
	const byte *code = nullptr;
	uint32 size = 0;
	const int slot = getObjectIndex(obj);
	// A floating object's code comes from its own resource; any other is looked up in the given
	// room.
	if (slot > 0 && _roomObjects[slot - 1].flObjectIndex) {
		const int fl = _roomObjects[slot - 1].flObjectIndex;
		const byte *res = getResourceAddress(rtFlObject, fl);
		const uint32 held = res ? (uint32)getResourceSize(rtFlObject, fl) : 0;
		// The 8 bytes of wrapper and the code block's 8-byte header must be there before the
		// length at code + 4 can be read. The length is then cut to what the resource holds after
		// the wrapper.
		if (held >= 16) {
			code = res + 8;
			size = MIN(READ_BE_UINT32(code + 4), held - 8);
		}
	} else {
		ObjectBlocks blocks;
		findObjectInRoom(blocks, foCheckAlreadyLoaded | foCodeHeader, obj, room);
		code = blocks.code;
		size = blocks.codeSize;
	}
	// The slot number is also the id of the code copy, so the two must move together, as
	// compactInventory does. The entry is written even when no code is found: the object is then
	// carried without a copy.
	const int i = findInventorySlot();
	_inventory[i] = (uint16)obj;
	if (!code || !size) {
		warning("addObjectToInventory: object %d has no code block in room %d", obj, room);
		return;
	}
	// The copy's source may move while the resource is made: copy through a buffer.
	Common::Array<byte> copy(code, size);
	byte *dst = _res->createResource(rtInventory, (ResId)i, size);
	if (dst)
		memcpy(dst, copy.data(), size);
}

// Frees the copy that belongs to the present owner, so setOwnerOf has to call it before putOwner
// overwrites that owner.
void QuarnEngine::clearOwnerOf(int obj) {
	stopObjectScript(obj);
	if (getOwner(obj) == kOwnerRoom) {
		for (int slot = (int)_roomObjects.size(); slot >= 1; --slot) {
			RoomObject &od = _roomObjects[slot - 1];
			// An ordinary object of the room has no copy and keeps its slot; a floating one loses
			// both its resource and its entry.
			if (od.number == obj && od.flObjectIndex) {
				_res->nukeResource(rtFlObject, od.flObjectIndex);
				od = RoomObject();
			}
		}
		return;
	}
	for (int i = 0; _inventory && i < _numInventory; ++i) {
		if (_inventory[i] != obj)
			continue;
		_inventory[i] = 0;
		_res->nukeResource(rtInventory, (ResId)i);
		// Before version 4 the hole stays, and the other items keep their places.
		if (_game.version >= 4)
			compactInventory();
		return;
	}
}

// Keeps the items in order: 5, 0, 7, 9 becomes 5, 7, 9, 0. An entry moves down one place at most,
// which is enough for the single hole clearOwnerOf leaves.
void QuarnEngine::compactInventory() {
	// One pass: each entry after a free one moves down, its code copy with it.
	for (int i = 1; i < _numInventory; ++i) {
		if (_inventory[i] && !_inventory[i - 1]) {
			_inventory[i - 1] = _inventory[i];
			_inventory[i] = 0;
			ResourceManager::TypeTable &copies = _res->_types[rtInventory];
			// The table of copies may be shorter than the inventory, so the index is tested before
			// the swap.
			if ((uint)i < copies.size())
				SWAP(copies[i], copies[i - 1]);
		}
	}
}

void QuarnEngine::setOwnerOf(int obj, int owner) {
	if (obj < 1)
		return;
	if (owner == 0) {
		clearOwnerOf(obj);
		// The running code would be freed under it.
		if (_currentScript != 0xFF && _slots[_currentScript].where == WIO_INVENTORY) {
			const int number = _slots[_currentScript].number;
			if ((number < _numInventory && _inventory[number] == obj) || number == obj)
				error("setOwnerOf: object %d left the inventory while its own verb script ran; please report "
				      "where this happened",
				      obj);
		}
	}
	// In version 0 the owner is kept under the low byte of the number alone.
	putOwner(objectIdToIndex(obj), owner);
	// Only version 6 tells the script which object changed; the others pass 0.
	runInventoryScript(_game.version == 6 ? obj : 0);
}

// ---- Names ----

void QuarnEngine::setObjectName(int obj) {
	if (objIsActor(obj))
		error("Can't set actor %d name with new-name-of", obj);
	// An earlier name is freed first, so an object never holds two entries and renaming it can't
	// fill the table.
	for (int i = 0; _newNames && i < _numNewNames; ++i) {
		if (_newNames[i] == obj) {
			_res->nukeResource(rtObjectName, (ResId)i);
			_newNames[i] = 0;
		}
	}
	for (int i = 0; _newNames && i < _numNewNames; ++i) {
		if (_newNames[i] == 0) {
			storeStringResource(rtObjectName, i, nullptr);
			_newNames[i] = (uint16)obj;
			runInventoryScript(0);
			return;
		}
	}
	error("New name of %d overflows name table (max = %d)", obj, _numNewNames);
}

// ---- The room's list ----

int QuarnEngine::findLocalObjectSlot() {
	// A number of 0 marks a free entry. It is wiped before reuse, so no offset or floating index
	// of the former object survives.
	for (uint i = 0; i < _roomObjects.size(); ++i) {
		if (!_roomObjects[i].number) {
			_roomObjects[i] = RoomObject();
			return (int)i + 1;
		}
	}
	// Slots count from 1, so a limit of 200 allows 199 entries. push_back may move the list; the
	// callers here take their RoomObject reference only after this call.
	if ((int)_roomObjects.size() + 1 < _numLocalObjects) {
		_roomObjects.push_back(RoomObject());
		return (int)_roomObjects.size();
	}
	return -1;
}

int QuarnEngine::getObjectIdFromImage(const byte *obim, uint32 size) const {
	if (_game.features & GF_SMALL_HEADER)
		return size >= 8 ? READ_LE_UINT16(obim + 6) : 0;
	// The 10 bytes are the 8-byte header and the 16-bit number. 0 stands for an unreadable number,
	// and resetRoomObjects matches it with nothing.
	const byte *imhd = findBlockWithin(kTagIMHD, obim, size);
	return imhd && READ_BE_UINT32(imhd + 4) >= 10 ? READ_LE_UINT16(imhd + 8) : 0;
}

// Fills the list from the room's blocks. Old bundles give both offsets in tables at a fixed place;
// the other games need three passes, one for the code blocks, one for the images and one for the
// headers.
void QuarnEngine::resetRoomObjects() {
	const byte *room = roomData();
	const uint32 held = bytesHeldFrom(room);
	const int count = _numObjectsInRoom;
	if (count > _numLocalObjects)
		error("More than %d objects in room %d", _numLocalObjects, _roomResource);
	auto takeSlot = [&]() {
		const int slot = findLocalObjectSlot();
		if (slot < 0)
			error("More than %d objects in room %d", _numLocalObjects - 1, _roomResource);
		return slot;
	};

	if (_game.features & GF_OLD_BUNDLE) {
		const uint32 table = _game.version > 2 ? 29 : 28;
		if (table + 4 * (uint32)count > held)
			error("Room %d: its object tables run past its end", _roomResource);
		// The image offsets come first, the code offsets after them. With 3 objects and the table
		// at 28, the first object's image offset is at 28 and its code offset at 34.
		const uint32 firstCode = count ? READ_LE_UINT16(room + table + 2 * count) : 0;
		for (int i = 0; i < count; ++i) {
			const int slot = takeSlot();
			RoomObject &od = _roomObjects[slot - 1];
			od.obimOffset = READ_LE_UINT16(room + table + 2 * i);
			od.obcdOffset = READ_LE_UINT16(room + table + 2 * (count + i));
			// In version 0 an image offset equal to the first code offset stands for no image. It
			// becomes 0, which drawObject tests for.
			if (_game.version == 0 && od.obimOffset == firstCode)
				od.obimOffset = 0;
			resetRoomObject(slot, room, held);
		}
		return;
	}

	const bool small = (_game.features & GF_SMALL_HEADER) != 0;
	ResourceIterator codes(room, held, small);
	// The iterator goes on from the last block found, so objects enter the list in the order of
	// their code blocks. A room with fewer blocks than its count is fatal.
	for (int i = 0; i < count; ++i) {
		const byte *obcd = codes.findNext(kTagOBCD);
		if (!obcd)
			error("Room %d missing object code block(s)", _roomResource);
		const int slot = takeSlot();
		RoomObject &od = _roomObjects[slot - 1];
		od.obcdOffset = (uint32)(obcd - room);
		const uint32 size = blockSize(obcd, held - od.obcdOffset);
		if (small) {
			od.number = size >= 8 ? READ_LE_UINT16(obcd + 6) : 0;
		} else {
			const byte *cdhd = findBlockWithin(kTagCDHD, obcd, size);
			if (!cdhd || READ_BE_UINT32(cdhd + 4) < 10)
				error("Room %d missing CDHD blocks(s)", _roomResource);
			od.number = READ_LE_UINT16(cdhd + 8);
		}
	}

	ResourceIterator images(room, held, small);
	for (int i = 0; i < count; ++i) {
		const byte *obim = images.findNext(kTagOBIM);
		if (!obim) {
			// Small-header rooms may hold fewer images than objects; an object left over keeps
			// obimOffset 0 and isn't drawn.
			if (small)
				break;
			error("Room %d missing image blocks(s)", _roomResource);
		}
		const uint32 offset = (uint32)(obim - room);
		const int number = getObjectIdFromImage(obim, blockSize(obim, held - offset));
		// Images need not lie in the order of the code blocks, so they are joined by number. 0 is
		// barred because free entries carry it.
		for (RoomObject &od : _roomObjects)
			if (od.number == number && number)
				od.obimOffset = offset;
	}

	// The headers are read last because the HE branch of resetRoomObject needs obimOffset.
	// Floating entries are left out: their offsets count from their own resource, and
	// resetRoomObject would clear flObjectIndex.
	for (int slot = 1; slot <= (int)_roomObjects.size(); ++slot) {
		const RoomObject &od = _roomObjects[slot - 1];
		if (od.number && !od.flObjectIndex)
			resetRoomObject(slot, room, held);
	}
}

// Reads one object's header into its slot. The base passed as room is a whole room or, from
// loadFlObject, a floating resource, and obcdOffset must already count from it. The state isn't
// set here; updateObjectStates supplies it.
void QuarnEngine::resetRoomObject(int slot, const byte *room, uint32 held) {
	RoomObject &od = _roomObjects[slot - 1];
	od.flObjectIndex = 0;

	if (_game.version >= 5) {
		const uint32 size = od.obcdOffset < held ? blockSize(room + od.obcdOffset, held - od.obcdOffset) : 0;
		const byte *cdhd = size ? findBlockWithin(kTagCDHD, room + od.obcdOffset, size) : nullptr;
		if (!cdhd)
			error("Room %d missing CDHD blocks(s)", _roomResource);
		const uint32 cdhdSize = READ_BE_UINT32(cdhd + 4) - 8;
		const byte *c = cdhd + 8;
		// Version 6 reads as far as byte 16 of the payload, version 5 as far as byte 12. A shorter
		// one empties the slot.
		if (cdhdSize < (_game.version == 6 ? 17u : 13u)) {
			warning("Room %d: the header of object %d holds %u bytes", _roomResource, od.number, cdhdSize);
			od = RoomObject();
			return;
		}
		od.number = READ_LE_UINT16(c);
		// Version 6 stores 16-bit pixel values; version 5 stores bytes that count units of 8, so a
		// width byte of 5 means 40 pixels.
		if (_game.version == 6) {
			od.xPos = (int16)READ_LE_UINT16(c + 2);
			od.yPos = (int16)READ_LE_UINT16(c + 4);
			od.width = READ_LE_UINT16(c + 6);
			od.height = READ_LE_UINT16(c + 8);
			od.parentState = parentStateFrom(c[10]);
			od.parent = c[11];
			od.actorDir = c[16];
		} else {
			od.xPos = (int16)(c[2] * 8);
			od.yPos = (int16)(c[3] * 8);
			od.width = (uint16)(c[4] * 8);
			od.height = (uint16)(c[5] * 8);
			od.parentState = parentStateFrom(c[6]);
			od.parent = c[7];
			od.walkX = (int16)READ_LE_UINT16(c + 8);
			od.walkY = (int16)READ_LE_UINT16(c + 10);
			od.actorDir = c[12];
		}
		od.drawFlags = 1;
		// The HE games take the flag from the image header.
		if (_game.heversion && od.obimOffset && od.obimOffset < held) {
			const byte *obim = room + od.obimOffset;
			const byte *imhd = findBlockWithin(kTagIMHD, obim, blockSize(obim, held - od.obimOffset));
			if (imhd && READ_BE_UINT32(imhd + 4) >= 8 + 7)
				od.drawFlags = imhd[8 + 6] & 1;
		}
		if (_dumpScripts) {
			const uint32 size = blockSize(room + od.obcdOffset, held - od.obcdOffset);
			if (const byte *verb = findBlockWithin(kTagVERB, room + od.obcdOffset, size)) {
				char prefix[32];
				formatShortString(prefix, "roomobj-%d-", _roomResource);
				dumpResource(prefix, od.number, verb);
			}
		}
		return;
	}

	// Old bundles count their code offsets 2 bytes into the block.
	const bool oldBundle = (_game.features & GF_OLD_BUNDLE) != 0;
	const uint32 start = oldBundle ? od.obcdOffset - 2 : od.obcdOffset;
	const bool loomPCE = _game.id == GID_LOOM && _game.platform == Common::kPlatformPCEngine;
	// One more than the last byte read below: byte 12, 15 or 17, depending on the layout.
	const uint32 need = _game.version == 0 ? 13 : (_game.version <= 2 || loomPCE) ? 16 : 18;
	// The first test keeps the subtraction of 2 from wrapping. It comes ahead of the others, which
	// would compare a meaningless start.
	if (od.obcdOffset < 2 * oldBundle || start >= held || held - start < need) {
		warning("Room %d: the code block of object slot %d lies outside the room", _roomResource, slot);
		od = RoomObject();
		return;
	}
	const byte *c = room + start;
	byte b;
	if (_game.version == 0) {
		od.number = READ_LE_UINT16(c + 4);
		od.xPos = (int16)(c[6] * 8);
		od.yPos = (int16)((c[7] & 0x7F) * 8);
		// The top bit of the row byte carries the parent's state. 0x92 gives yPos 0x12 * 8 = 144
		// and parentState 8, the one bit these versions compare.
		od.parentState = (byte)((c[7] >> 7) * 8);
		od.width = (uint16)(c[8] * 8);
		od.parent = c[9];
		od.walkX = (int16)(c[10] * 8);
		od.walkY = (int16)((c[11] & 0x1F) * 8);
		b = c[12];
	} else if (loomPCE) {
		od.number = READ_LE_UINT16(c + 6);
		od.xPos = (int16)(c[8] * 8);
		od.yPos = (int16)((c[9] & 0x7F) * 8);
		od.parentState = (byte)(c[9] >> 7);
		od.width = (uint16)(c[10] * 8);
		// This layout has no byte for a parent, so its objects never depend on another.
		od.parent = 0;
		od.walkX = (int16)READ_LE_UINT16(c + 11);
		od.walkY = (int16)READ_LE_UINT16(c + 13);
		b = c[15];
	} else {
		od.number = READ_LE_UINT16(c + 6);
		od.xPos = (int16)(c[9] * 8);
		od.yPos = (int16)((c[10] & 0x7F) * 8);
		od.width = (uint16)(c[11] * 8);
		od.parent = c[12];
		if (_game.version <= 2) {
			od.parentState = (byte)((c[10] >> 7) * 8);
			od.walkX = (int16)(c[13] * 8);
			od.walkY = (int16)((c[14] & 0x1F) * 8);
			b = c[15];
		} else {
			// The state mask is 15 in these versions, so the same top bit stands for state 1, not
			// 8.
			od.parentState = (byte)(c[10] >> 7);
			od.walkX = (int16)READ_LE_UINT16(c + 13);
			od.walkY = (int16)READ_LE_UINT16(c + 15);
			b = c[17];
		}
	}
	// The last byte packs two values: 0x2B gives height 40 and actorDir 3.
	od.height = (uint16)(b & 0xF8);
	od.actorDir = (byte)(b & 7);
}

// Clearing the number is enough to free a slot, since findLocalObjectSlot wipes it on reuse.
// Small-header games drop the whole list; in the others a floating object whose resource is locked
// keeps its slot, and new objects fill in around it.
void QuarnEngine::resetRoomObjectsExtra() {
	for (RoomObject &od : _roomObjects) {
		if (_game.features & GF_SMALL_HEADER) {
			od.number = 0;
			continue;
		}
		if (!od.flObjectIndex) {
			od.number = 0;
		} else if (!_res->isLocked(rtFlObject, od.flObjectIndex)) {
			_res->nukeResource(rtFlObject, od.flObjectIndex);
			od.number = 0;
			od.flObjectIndex = 0;
		}
	}
}

// ---- Floating objects ----

int QuarnEngine::findFlObjectSlot() {
	// Id 0 is passed over because a flObjectIndex of 0 means the object doesn't float.
	const int slots = (int)_res->_types[rtFlObject].size();
	for (int i = 1; i < slots; ++i)
		if (!_res->_types[rtFlObject][(ResId)i]._address)
			return i;
	error("findFlObjectSlot: Out of FLObject slots");
}

// Makes a copy of an object from any room and adds it to the list. If the number is already
// listed, floating or not, nothing happens, so it never appears twice through here.
void QuarnEngine::loadFlObject(int object, int room) {
	if (getObjectIndex(object) > 0)
		return;
	ObjectBlocks blocks;
	findObjectInRoom(blocks, foCodeHeader | foImageHeader, object, room);
	// Old bundles leave an object they lack unset.
	if (!blocks.code)
		error("findObjectInRoom: Object %d not found in room %d", object, room);
	if (!blocks.image)
		error("findObjectInRoom: Object %d image not found in room %d", object, room);
	const int slot = findLocalObjectSlot();
	if (slot < 0)
		error("loadFlObject: Local Object Table overflow");

	// The source room stays put while its blocks are copied.
	const bool wasLocked = _res->isLocked(rtRoom, (ResId)room);
	_res->lock(rtRoom, (ResId)room);
	const int fl = findFlObjectSlot();
	const Common::Array<byte> code(blocks.code, blocks.codeSize), image(blocks.image, blocks.imageSize);
	// Wrapper, code, image: with 120 bytes of code and 500 of image the total is 628, the code
	// starts at 8 and the image at 128. The offsets stored below follow this layout.
	const uint32 total = 8 + blocks.codeSize + blocks.imageSize;
	byte *dst = _res->createResource(rtFlObject, (ResId)fl, total);
	// The lock is taken off only if it was set here, so one that the room already had survives.
	if (!wasLocked)
		_res->unlock(rtRoom, (ResId)room);
	if (!dst)
		error("loadFlObject: no room for object %d", object);
	WRITE_BE_UINT32(dst, kTagBOLF);
	WRITE_BE_UINT32(dst + 4, total);
	memcpy(dst + 8, code.data(), code.size());
	memcpy(dst + 8 + code.size(), image.data(), image.size());

	RoomObject &od = _roomObjects[slot - 1];
	od.obcdOffset = 8;
	od.obimOffset = 8 + blocks.codeSize;
	od.number = (uint16)object;
	// resetRoomObject clears flObjectIndex, so the index is set after it. Until then the entry
	// would pass for one of the room's own objects.
	resetRoomObject(slot, dst, total);
	od.flObjectIndex = (byte)fl;
}

// Both ends of the range are included. Locks aren't asked about, unlike in resetRoomObjectsExtra.
void QuarnEngine::nukeFlObjects(int min, int max) {
	debug(0, "nukeFlObjects(%d,%d)", min, max);
	for (RoomObject &od : _roomObjects) {
		if (od.flObjectIndex && od.number >= min && od.number <= max) {
			_res->nukeResource(rtFlObject, od.flObjectIndex);
			od = RoomObject();
		}
	}
}

// ---- The HE 70 floating objects kept over a room change ----

static_assert(sizeof(RoomObject) == QuarnEngine_v70he::kStoredRecordSize, "a kept record is one list entry");

// Saves the list entry as raw bytes. The resource stays in place under its lock, so the
// flObjectIndex in the record is still good when the entry comes back.
void QuarnEngine_v70he::storeFlObject(const RoomObject &od) {
	if (_numStoredFlObjects >= kNumStoredRecords)
		error("Too many flobjects saved on room transition");
	memcpy(_storedRecords + _numStoredFlObjects * kStoredRecordSize, &od, sizeof(od));
	++_numStoredFlObjects;
}

void QuarnEngine_v70he::restoreFlObjects() {
	for (int i = 0; i < _numStoredFlObjects; ++i) {
		const int slot = findLocalObjectSlot();
		if (slot < 0)
			error("loadFlObject: Local Object Table overflow");
		memcpy(&_roomObjects[slot - 1], _storedRecords + i * kStoredRecordSize, sizeof(RoomObject));
	}
	// Emptying the store here keeps a later call from adding the same objects again.
	_numStoredFlObjects = 0;
}

// The room's own objects take their slots first and the kept ones go into those left. The base
// method therefore doesn't meet the kept entries while it matches images by number.
void QuarnEngine_v70he::resetRoomObjects() {
	QuarnEngine::resetRoomObjects();
	restoreFlObjects();
}

// Unlike the base method this wipes each entry, so a locked floating object lives on only as a
// kept record.
void QuarnEngine_v70he::resetRoomObjectsExtra() {
	for (RoomObject &od : _roomObjects) {
		if (od.flObjectIndex) {
			if (_res->isLocked(rtFlObject, od.flObjectIndex))
				storeFlObject(od);
			else
				_res->nukeResource(rtFlObject, od.flObjectIndex);
		}
		od = RoomObject();
	}
	// With no current room the kept objects return at once; otherwise they wait for
	// resetRoomObjects. It has to follow the loop, which would wipe them again.
	if (!_currentRoom)
		restoreFlObjects();
}

// A kept object is not in the list, so the base method's own check would miss it and load a second
// copy.
void QuarnEngine_v70he::loadFlObject(int object, int room) {
	for (int i = 0; i < _numStoredFlObjects; ++i) {
		RoomObject od;
		memcpy(&od, _storedRecords + i * kStoredRecordSize, sizeof(od));
		if (od.number == object)
			return;
	}
	QuarnEngine::loadFlObject(object, room);
}

} // namespace Quarn

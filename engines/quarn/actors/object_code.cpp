// Where an object's code, image and name are found, and what the inventory holds: every block
// is read only as far as its buffer holds it.

#include "common/debug.h"
#include "common/endian.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"

namespace Quarn {

namespace {

const uint32 kTagOBCD = makeTag('O', 'B', 'C', 'D');
const uint32 kTagOBIM = makeTag('O', 'B', 'I', 'M');
const uint32 kTagCDHD = makeTag('C', 'D', 'H', 'D');
const uint32 kTagOBNA = makeTag('O', 'B', 'N', 'A');
const uint32 kTagRMHD = makeTag('R', 'M', 'H', 'D');

// A text inside [p, p + size) that ends there; null otherwise.
const byte *textWithin(const byte *p, uint32 size) {
	for (uint32 i = 0; i < size; ++i)
		if (p[i] == 0)
			return p;
	return nullptr;
}

} // namespace

// The version is tested before the bundle flag, so a version 2 game with GF_OLD_BUNDLE gets 15.
// The last byte of this header is where getObjOrActorName finds the name's offset.
uint32 QuarnEngine::smallCodeHeaderSize() const {
	if (_game.version == 0)
		return 14;
	if (_game.version <= 2)
		return 15;
	if ((_game.id == GID_LOOM && _game.platform == Common::kPlatformPCEngine) || (_game.features & GF_OLD_BUNDLE))
		return 17;
	return 19;
}

// The size a block declares, read in the form its header has and cut to the bytes held: 500
// declared with 300 held gives 300. When too little is held to read the size, the result is 0.
uint32 QuarnEngine::blockSize(const byte *block, uint32 held) const {
	uint32 declared;
	if (_game.features & GF_OLD_BUNDLE)
		declared = held >= 2 ? READ_LE_UINT16(block) : 0;
	else if (_game.features & GF_SMALL_HEADER)
		declared = held >= 4 ? READ_LE_UINT32(block) : 0;
	else
		declared = held >= 8 ? READ_BE_UINT32(block + 4) : 0;
	return MIN(declared, held);
}

// Walks the sub-blocks that follow the block's own 8-byte header, without entering them. A block
// it returns lies wholly inside size and is at least 8 long, so callers may subtract the header
// from its length.
const byte *QuarnEngine::findBlockWithin(uint32 tag, const byte *block, uint32 size) const {
	uint32 pos = 8;
	while (pos + 8 <= size) {
		const uint32 length = READ_BE_UINT32(block + pos + 4);
		// A length below 8 cannot cover its own header, and 0 would keep the walk in place for
		// ever. Comparing with size - pos avoids the overflow that pos + length could have.
		if (length < 8 || length > size - pos)
			return nullptr;
		if (READ_BE_UINT32(block + pos) == tag)
			return block + pos;
		pos += length;
	}
	return nullptr;
}

// Looks among the room's objects or in the inventory, depending on the owner. Null means no code
// was found; size, when asked for, is set either way, to 0 with null.
const byte *QuarnEngine::getOBCDFromObject(int object, bool inventoryToo, uint32 *size) {
	// The code comes from where the script machine reads it, so that both see the same bytes.
	const byte *block = nullptr;
	uint32 held = 0;
	// In version 0 a number above 255 counts as a room object without asking for its owner.
	const bool inRoom =
	    object > 0 && (_game.version == 0 ? (object >> 8) != 0 || getObjectOwner(object & 0xFF) == kOwnerRoom
	                                      : _objectOwnerTable && object < _numGlobalObjects &&
	                                            _objectOwnerTable[object] == kOwnerRoom);
	if (inRoom) {
		const int slot = getObjectIndex(object);
		if (slot > 0) {
			// Slots count from 1 here, as 0 does not stand for an object found.
			const RoomObject &od = _roomObjects[slot - 1];
			uint32 resSize = 0;
			const byte *const *cell = nullptr;
			if (od.flObjectIndex)
				cell = _codeSource ? _codeSource->codeCell(WIO_FLOBJECT, od.flObjectIndex, &resSize) : nullptr;
			else
				cell = _codeSource ? _codeSource->codeCell(WIO_ROOM, _roomResource, &resSize) : nullptr;
			// A floating object has a resource of its own, with the code block after its 8-byte
			// header; obcdOffset counts only within the room.
			const uint32 offset = od.flObjectIndex ? 8 : od.obcdOffset;
			if (cell && *cell && offset < resSize) {
				block = *cell + offset;
				held = resSize - offset;
			}
		}
	} else if (inventoryToo || _game.version != 0) {
		for (int i = 0; _inventory && i < _numInventory; ++i) {
			if (_inventory[i] != object)
				continue;
			const byte *const *cell = _codeSource ? _codeSource->codeCell(WIO_INVENTORY, i, &held) : nullptr;
			block = cell ? *cell : nullptr;
			break;
		}
	}
	if (size)
		*size = block ? blockSize(block, held) : 0;
	return block;
}

// The offset counts from the resource that holds the object: 8 for a floating one, whatever its
// obcdOffset says.
uint32 QuarnEngine::getOBCDOffs(int object) const {
	const int slot = getObjectIndex(object);
	if (slot < 0)
		return 0;
	return _roomObjects[slot - 1].flObjectIndex ? 8 : _roomObjects[slot - 1].obcdOffset;
}

// index counts from 1 in slot order, over this owner's objects only. An index of 0, or one past
// the last, gives 0.
int QuarnEngine::findInventory(int owner, int index) const {
	int n = 0;
	for (int i = 0; _inventory && i < _numInventory; ++i) {
		const int object = _inventory[i];
		if (object && getObjectOwner(object) == owner && ++n == index)
			return object;
	}
	return 0;
}

// Uses the same test as findInventory, so indexes from 1 to this count find an object there.
int QuarnEngine::getInventoryCount(int owner) const {
	int n = 0;
	for (int i = 0; _inventory && i < _numInventory; ++i)
		if (_inventory[i] && getObjectOwner(_inventory[i]) == owner)
			++n;
	return n;
}

// Returns 0 with the position, or -1 with x and y unchanged. Numbers below _numActors are taken as
// actors, so an object with such a number is not looked up.
int QuarnEngine::getObjectOrActorXY(int object, int &x, int &y) {
	if (object > 0 && object < _numActors) {
		const Actor *a = derefActor(object, "getObjectOrActorXY");
		if (!a->isInCurrentRoom())
			return -1;
		x = a->getRealPos().x;
		y = a->getRealPos().y;
		return 0;
	}
	switch (whereIsObject(object)) {
		case WIO_ROOM:
		case WIO_FLOBJECT: {
			int dir;
			getObjectXYPos(object, x, y, dir);
			return 0;
		}
		case WIO_INVENTORY: {
			// A carried object is where its owner stands, provided the owner is an actor in the
			// current room.
			const int owner = getObjectOwner(object);
			if (owner > 0 && owner < _numActors && _actors[owner]->isInCurrentRoom()) {
				x = _actors[owner]->getRealPos().x;
				y = _actors[owner]->getRealPos().y;
				return 0;
			}
			return -1;
		}
		default:
			return -1;
	}
}

// Actors come first, as in getObjectOrActorXY; an object missing from the room's list has width 0.
int QuarnEngine::getObjectOrActorWidth(int object) {
	if (object > 0 && object < _numActors)
		return (int)derefActor(object, "getObjectOrActorWidth")->_width;
	for (const RoomObject &o : _roomObjects)
		if (o.number == object)
			return o.width;
	return 0;
}

// An actor's name comes first, then a name given during play, then the one in the object's code.
// The new names must be searched before the code, or a renamed object would show its old name.
const byte *QuarnEngine::getObjOrActorName(int object) {
	if (object > 0 && objIsActor(object))
		return derefActor(objectIdToIndex(object), "getObjOrActorName")->getActorName();
	for (int i = 0; _newNames && i < _numNewNames; ++i) {
		if (_newNames[i] == object) {
			debug(5, "Found new name for object %d at _newNames[%d]", object, i);
			return getResourceAddress(rtObjectName, i);
		}
	}
	uint32 size = 0;
	const byte *code = getOBCDFromObject(object, true, &size);
	if (!code)
		return nullptr;
	if (!(_game.features & GF_SMALL_HEADER)) {
		const byte *name = findBlockWithin(kTagOBNA, code, size);
		// The subtraction cannot wrap, since findBlockWithin accepts no block shorter than 8.
		return name ? textWithin(name + 8, READ_BE_UINT32(name + 4) - 8) : nullptr;
	}
	// Where the block keeps the name's offset, in each case the last byte of the header that
	// smallCodeHeaderSize() measures.
	uint32 at;
	if (_game.version == 0)
		at = 13;
	else if (_game.version <= 2)
		at = 14;
	else if (_game.id == GID_LOOM && _game.platform == Common::kPlatformPCEngine)
		at = 16;
	else if (_game.features & GF_OLD_BUNDLE)
		at = 16;
	else
		at = 18;
	if (at >= size)
		return nullptr;
	uint32 offset = code[at];
	if (_game.id == GID_LOOM && _game.platform == Common::kPlatformPCEngine && at + 1 < size)
		offset += code[at + 1];
	// The offset comes from the data: it must fall inside the block, and the text must end there
	// too.
	return offset < size ? textWithin(code + offset, size - offset) : nullptr;
}

// Fills fo with the object's code, image or both, as what asks. fo is cleared first, so a part
// that was not found stays empty. In an old bundle a missing object simply leaves it so, whereas
// in the other formats a missing block ends in error().
void QuarnEngine::findObjectInRoom(ObjectBlocks &fo, int what, int object, int room) {
	fo = ObjectBlocks();
	const bool wantCode = (what & foCodeHeader) != 0, wantImage = (what & foImageHeader) != 0;

	// An object of the current list comes from where the list has it, floating or not.
	if (what & foCheckAlreadyLoaded) {
		const int slot = getObjectIndex(object);
		if (slot > 0) {
			const RoomObject &od = _roomObjects[slot - 1];
			if (wantCode) {
				// From the resource that holds it: a floating object's own, else the room's.
				const byte *res = od.flObjectIndex ? getResourceAddress(rtFlObject, od.flObjectIndex)
				                                   : getResourceAddress(rtRoom, _roomResource);
				const uint32 held = res ? bytesHeldFrom(res) : 0;
				const uint32 offset = od.flObjectIndex ? 8 : od.obcdOffset;
				if (offset < held) {
					fo.code = res + offset;
					fo.codeSize = blockSize(fo.code, held - offset);
				}
				fo.headerSize = (_game.features & GF_SMALL_HEADER) ? MIN(smallCodeHeaderSize(), fo.codeSize) : 0;
			}
			if (wantImage && (fo.image = getOBIMFromObject(od)) != nullptr)
				fo.imageSize = blockSize(fo.image, bytesHeldFrom(fo.image));
			// Leaves even when a part was not found: a listed object is not searched for in the
			// room again.
			return;
		}
	}

	const byte *roomPtr = getResourceAddress(rtRoom, room);
	if (!roomPtr)
		error("findObjectInRoom: failed getting roomptr to %d", room);
	uint32 held = 0;
	if (!_res->bytesHeldFrom(roomPtr, held))
		error("findObjectInRoom: failed getting roomptr to %d", room);
	fo.roomPtr = roomPtr;
	// Takes only blocks inside the room, as the bytes held are what remains after the block's
	// start.
	auto sizeOf = [&](const byte *block) { return blockSize(block, held - (uint32)(block - roomPtr)); };

	const bool oldBundle = (_game.features & GF_OLD_BUNDLE) != 0;
	int count = 0;
	// The object count is byte 20 of an old bundle's room, otherwise the fifth byte of the RMHD
	// payload. A room too short to hold it counts as having no objects.
	if (oldBundle) {
		count = held > 20 ? roomPtr[20] : 0;
	} else {
		const byte *rmhd = findResourceData(kTagRMHD, roomPtr);
		count = rmhd && payloadSize(rmhd) >= 5 ? rmhd[4] : 0;
	}
	if (count == 0)
		error("findObjectInRoom: No object found in room %d", room);
	if (count > _numLocalObjects)
		error("findObjectInRoom: More (%d) than %d objects in room %d", count, _numLocalObjects, room);

	if (oldBundle) {
		// The table lists all image offsets and then all code offsets, two bytes each. With 10
		// objects in version 3 it takes 40 bytes from 29, and the code offset of entry 4 is at 29
		// + 2 * 14 = 57.
		const uint32 table = _game.version > 2 ? 29 : 28;
		if (table + 4 * (uint32)count > held)
			error("findObjectInRoom: Not enough code blocks in room %d", room);
		for (int i = 0; i < count; ++i) {
			const uint32 imageOffs = READ_LE_UINT16(roomPtr + table + 2 * i);
			const uint32 codeOffs = READ_LE_UINT16(roomPtr + table + 2 * (count + i));
			// An old bundle's code block has the object number at byte 4, so six bytes must be
			// held before it is read.
			if (codeOffs + 6 > held || READ_LE_UINT16(roomPtr + codeOffs + 4) != object)
				continue;
			if (wantCode) {
				fo.code = roomPtr + codeOffs;
				fo.codeSize = sizeOf(fo.code);
				fo.headerSize = MIN(smallCodeHeaderSize(), fo.codeSize);
			}
			if (wantImage && imageOffs && imageOffs < held) {
				// The image has no size of its own: it ends where the room's next listed block starts.
				uint32 end = held;
				// Goes through both halves of the table, since a code block may follow the image.
				// An image at 400 with later blocks at 650 and 900 is 250 bytes long; with none
				// after it, it reaches the end of the room.
				for (int j = 0; j < 2 * count; ++j) {
					const uint32 o = READ_LE_UINT16(roomPtr + table + 2 * j);
					if (o > imageOffs && o < end)
						end = o;
				}
				fo.image = roomPtr + imageOffs;
				fo.imageSize = end - imageOffs;
			}
			return;
		}
		return;
	}

	// Small-header blocks hold the number at byte 6, big ones in the first field of their
	// header sub-block. Each walk looks at no more blocks than the room says it has.
	const bool small = (_game.features & GF_SMALL_HEADER) != 0;
	if (wantCode) {
		ResourceIterator it(roomPtr, held, small);
		for (int i = 0; i < count && !fo.code; ++i) {
			const byte *block = it.findNext(kTagOBCD);
			if (!block)
				error("findObjectInRoom: Not enough code blocks in room %d", room);
			const uint32 size = sizeOf(block);
			// A block too short to hold a number keeps -1 and so matches no real object.
			int number = -1;
			if (small) {
				if (size >= 8)
					number = READ_LE_UINT16(block + 6);
			} else if (const byte *cdhd = findBlockWithin(kTagCDHD, block, size)) {
				// Ten bytes are the 8-byte header and the two of the number.
				if (READ_BE_UINT32(cdhd + 4) >= 10)
					number = READ_LE_UINT16(cdhd + 8);
			}
			if (number == object) {
				fo.code = block;
				fo.codeSize = size;
			}
		}
		if (!fo.code)
			error("findObjectInRoom: Object %d not found in room %d", object, room);
		fo.headerSize = small ? MIN(smallCodeHeaderSize(), fo.codeSize) : 0;
	}
	if (wantImage) {
		ResourceIterator it(roomPtr, held, small);
		for (int i = 0; i < count && !fo.image; ++i) {
			const byte *block = it.findNext(kTagOBIM);
			if (!block)
				error("findObjectInRoom: Not enough image blocks in room %d", room);
			const uint32 size = sizeOf(block);
			// As for the code, the first block with the number wins and the walk stops there.
			if (getObjectIdFromImage(block, size) == object) {
				fo.image = block;
				fo.imageSize = size;
			}
		}
		if (!fo.image)
			error("findObjectInRoom: Object %d image not found in room %d", object, room);
	}
}

} // namespace Quarn

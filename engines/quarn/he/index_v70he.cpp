/*
 * Reads the index blocks that version 70 games handle differently and keeps what they say about
 * where rooms lie. Blocks arrive through readIndexBlock, which passes tags it does not know to the
 * version 60 class. allocateArrays has to make the room-offset table before the room list is read,
 * because readResTypeList copies offsets into that table only if it exists. readRoomOffsets later
 * sets the resource manager's own room offsets from the kept DLFL bytes.
 */
#include "common/debug.h"
#include "common/endian.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

#include <cstdlib>
#include <cstring>

namespace Quarn {

void QuarnEngine_v70he::readRoomOffsets() {
	debug(9, "readRoomOffsets()");
	if (!_heV7RoomOffsets || _heV7RoomOffsetsSize < 2)
		return;
	// A 16-bit count comes first, then 32-bit offsets, all little-endian: a block of 42 bytes has
	// room for (42 - 2) / 4 = 10 offsets.
	int count = READ_LE_UINT16(_heV7RoomOffsets);
	// The block holds what it holds, and only the rooms that have a slot take an offset.
	const int held = (int)((_heV7RoomOffsetsSize - 2) / 4);
	if (count > held) {
		warning("readRoomOffsets(): the room-offset block holds %d of its %d offsets", held, count);
		count = held;
	}
	ResourceManager::TypeTable &rooms = _res->_types[rtRoom];
	const int slots = (int)rooms.size() < _numRooms ? (int)rooms.size() : _numRooms;
	if (count > slots) {
		warning("readRoomOffsets(): %d room offsets for %d rooms; the rest are ignored", count, slots);
		count = slots;
	}
	// A room marked 0xFFFFFFFF keeps that mark, whatever offset the block gives for it.
	for (int i = 0; i < count; ++i)
		if (rooms[i]._roomOffset != 0xFFFFFFFF)
			rooms[i]._roomOffset = READ_LE_UINT32(_heV7RoomOffsets + 2 + 4 * i);
}

void QuarnEngine_v70he::allocateArrays() {
	QuarnEngine_v60he::allocateArrays();
	free(_heRoomOffsetTable);
	_heRoomOffsetTable = (uint32 *)reallocateZeroed(nullptr, _numRooms > 0 ? (size_t)_numRooms : 1, sizeof(uint32));
}

uint32 QuarnEngine_v70he::getResourceRoomOffset(ResType type, int index) {
	if (type != rtRoom)
		return QuarnEngine_v60he::getResourceRoomOffset(type, index);
	if (!_heRoomOffsetTable || index < 0 || index >= _numRooms)
		return 0;
	return _heRoomOffsetTable[index];
}

// The copy keeps the offsets as the index lists them; readRoomOffsets changes _roomOffset but
// leaves this table alone.
int QuarnEngine_v70he::readResTypeList(ResType type, Common::SeekableReadStream &in) {
	const int num = QuarnEngine_v60he::readResTypeList(type, in);
	if (type == rtRoom && _heRoomOffsetTable) {
		const ResourceManager::TypeTable &rooms = _res->_types[rtRoom];
		for (int i = 0; i < num && i < _numRooms; ++i)
			_heRoomOffsetTable[i] = rooms[i]._roomOffset;
	}
	return num;
}

void QuarnEngine_v70he::readIndexBlock(uint32 tag, uint32 size, Common::SeekableReadStream &in) {
	char buf[5];
	switch (tag) {
		case makeTag('D', 'I', 'R', 'I'):
			readResTypeList(rtRoomImage, in);
			return;
		case makeTag('D', 'I', 'R', 'M'):
			readResTypeList(rtImage, in);
			return;
		case makeTag('D', 'I', 'R', 'T'):
			readResTypeList(rtTalkie, in);
			return;
		case makeTag('D', 'I', 'S', 'K'): {
			if (in.size() - in.pos() < 2)
				error("Index block DISK overruns its block");
			const int num = in.readUint16LE();
			if (in.size() - in.pos() < num)
				error("Index block DISK overruns its block");
			free(_heRoomDiskTable);
			_heRoomDiskTable = (byte *)reallocateZeroed(nullptr, num > 0 ? (size_t)num : 1, 1);
			_heRoomDiskTableSize = num;
			in.read(_heRoomDiskTable, (uint32)num);
			return;
		}
		case makeTag('D', 'L', 'F', 'L'): {
			// Kept whole: the room offsets are set from it each time a room file opens.
			free(_heV7RoomOffsets);
			// The block's size counts its own 8-byte tag and size, so a size of 50 leaves 42 bytes
			// to keep.
			const uint32 bytes = size - 8;
			_heV7RoomOffsets = (byte *)malloc(bytes + 2);
			if (!_heV7RoomOffsets)
				error("Out of memory for the room-offset block of %u bytes", bytes);
			memset(_heV7RoomOffsets, 0, bytes + 2);
			// This is the count of bytes really read, which lets readRoomOffsets cut the number of
			// offsets down when the file ends early.
			_heV7RoomOffsetsSize = in.read(_heV7RoomOffsets, bytes);
			return;
		}
		case makeTag('I', 'N', 'I', 'B'):
		case makeTag('S', 'V', 'E', 'R'):
			debug(2, "%s index block not yet handled, skipping", tagToString(tag, buf));
			return;
		default:
			QuarnEngine_v60he::readIndexBlock(tag, size, in);
	}
}

void QuarnEngine_v70he::readGlobalObjects(Common::SeekableReadStream &in) {
	if (in.size() - in.pos() < 2)
		error("Index block DOBJ overruns its block");
	const int num = in.readUint16LE();
	if (num != _numGlobalObjects)
		error("Invalid number of global objects (%d) in directory, %d expected", num, _numGlobalObjects);
	if (!_objectOwnerTable || !_objectStateTable || !_classData || !_objectRoomTable)
		error("Global objects before the table limits in the index file");
	// An object takes 7 bytes: one each for state, owner and room, and four for its classes. They
	// are stored table by table, not object by object, so the reads below must keep their order.
	if (in.size() - in.pos() < (int64)num * 7)
		error("Index block DOBJ overruns its block");
	in.read(_objectStateTable, (uint32)num);
	in.read(_objectOwnerTable, (uint32)num);
	in.read(_objectRoomTable, (uint32)num);
	for (int i = 0; i < num; ++i)
		_classData[i] = in.readUint32LE();
}

} // namespace Quarn

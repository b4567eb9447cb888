#include "common/debug.h"
#include "common/endian.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/resource/resource.h"

namespace Quarn {

void QuarnEngine_v70he::readRoomOffsets() {
	debug(9, "readRoomOffsets()");
	if (!_heV7RoomOffsets || _heV7RoomOffsetsSize < 2)
		return;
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
	for (int i = 0; i < count; ++i)
		if (rooms[i]._roomOffset != 0xFFFFFFFF)
			rooms[i]._roomOffset = READ_LE_UINT32(_heV7RoomOffsets + 2 + 4 * i);
}

void QuarnEngine_v70he::readGlobalObjects(Common::SeekableReadStream &in) {
	if (in.size() - in.pos() < 2)
		error("Index block DOBJ overruns its block");
	const int num = in.readUint16LE();
	if (num != _numGlobalObjects)
		error("Invalid number of global objects (%d) in directory, %d expected", num, _numGlobalObjects);
	if (!_objectOwnerTable || !_objectStateTable || !_classData || !_objectRoomTable)
		error("Global objects before the table limits in the index file");
	if (in.size() - in.pos() < (int64)num * 7)
		error("Index block DOBJ overruns its block");
	in.read(_objectStateTable, (uint32)num);
	in.read(_objectOwnerTable, (uint32)num);
	in.read(_objectRoomTable, (uint32)num);
	for (int i = 0; i < num; ++i)
		_classData[i] = in.readUint32LE();
}

} // namespace Quarn

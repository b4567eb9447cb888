// The rooms of versions 0 to 2 and of the old version 3: one flat record with a fixed header,
// the object table, and the box data and matrix at offsets the header gives. Every field and
// list is read only where the room resource holds it; what lies past its end reads as absent.

#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v3.h"
#include "engines/quarn/resource/resource.h"

#include <cstring>

namespace Quarn {

namespace {

// The room resource and its size; fatal when it cannot be had.
const byte *flatRoom(QuarnEngine &vm, uint32 &size) {
	const byte *room = vm.roomData();
	size = vm._res->_types[rtRoom][(ResId)vm._roomResource]._size;
	return room;
}

struct FlatReader {
	const byte *p;
	uint32 size;
	uint8 u8(uint32 at) const { return at < size ? p[at] : 0; }
	uint16 u16(uint32 at) const { return at + 2 <= size ? READ_LE_UINT16(p + at) : 0; }
};

// Copies bytes [from, from + n) of the room into a matrix slot, cut to the room's end.
void flatMatrix(QuarnEngine &vm, int slot, uint32 from, uint32 n) {
	uint32 size;
	const byte *room = flatRoom(vm, size);
	if (from >= size)
		return;
	if (n > size - from)
		n = size - from;
	if (n == 0)
		return;
	byte *dst = vm._res->createResource(rtMatrix, (ResId)slot, n);
	if (dst)
		memcpy(dst, vm.roomData() + from, n);
	(void)room;
}

} // namespace

void QuarnEngine_v3old::initRoomSubBlocks() {
	_roomImageOffset = _roomClutOffset = _roomEpalOffset = _roomPalsOffset = 0;
	_roomExitCodeOffset = _roomEntryCodeOffset = 0;
	uint32 size;
	const FlatReader r{flatRoom(*this, size), size};
	const int version = _game.version;
	const bool nes = _game.platform == Common::kPlatformNES;

	if (version <= 1) {
		if (nes) {
			_roomWidth = r.u16(4) * 8;
			_roomHeight = r.u16(6) * 8;
			if (_roomWidth < 256)
				_roomWidth = 256;
		} else {
			_roomWidth = r.u8(4) * 8;
			_roomHeight = r.u8(5) * 8;
		}
	} else {
		_roomWidth = r.u16(4);
		_roomHeight = r.u16(6);
		_roomImageOffset = r.u16(10);
	}
	if (_game.id == GID_INDY3 && _roomResource == 64 && _roomWidth == 1793)
		_roomWidth = 320;
	_numObjectsInRoom = r.u8(20);

	const bool oldV3 = version == 3;
	_roomExitCodeOffset = oldV3 ? r.u16(25) : r.u16(24);
	_roomEntryCodeOffset = oldV3 ? r.u16(27) : r.u16(26);
	// Code offsets must name a place inside the room.
	if (_roomExitCodeOffset >= size)
		_roomExitCodeOffset = 0;
	if (_roomEntryCodeOffset >= size)
		_roomEntryCodeOffset = 0;

	memset(_roomLocalScripts, 0, sizeof(_roomLocalScripts));
	_localScriptOffsets = _roomLocalScripts;
	_numLocalScripts = kNumLocalScriptOffsets;
	if (oldV3) {
		uint32 at = 29 + 4 * (uint32)_numObjectsInRoom + r.u8(23) + r.u8(24);
		while (at + 3 <= size) {
			const int number = r.u8(at);
			if (number == 0)
				break;
			const uint32 offset = r.u16(at + 1);
			at += 3;
			const int index = number - _numGlobalScripts;
			if (index >= 0 && index < kNumLocalScriptOffsets && offset < size)
				_roomLocalScripts[index] = offset;
		}
	} else {
		const uint32 lists = 28 + 4 * (uint32)_numObjectsInRoom;
		const int sounds = r.u8(22), scripts = r.u8(23);
		for (int i = 0; i < sounds; ++i) {
			const int n = r.u8(lists + i);
			if (n && n < (int)_res->_types[rtSound].size())
				ensureResourceLoaded(rtSound, n);
		}
		for (int i = 0; i < scripts; ++i) {
			const int n = r.u8(lists + sounds + i);
			if (n && n < (int)_res->_types[rtScript].size())
				ensureResourceLoaded(rtScript, n);
		}
	}

	_gdi->roomChanged(roomData());
}

void QuarnEngine_v3old::resetRoomSubBlocks() {
	uint32 size;
	const FlatReader r{flatRoom(*this, size), size};
	const int version = _game.version;
	if (version <= 1)
		_roomPalette[0] = 0;
	_res->nukeResource(rtMatrix, 1);
	_res->nukeResource(rtMatrix, 2);

	const uint32 boxes = version == 3 ? r.u16(21) : r.u8(21);
	if (boxes && boxes < size) {
		if (version == 0) {
			// Boxes of 5 bytes up to the 0xFF mark; Matrix 2 is the count, the boxes and the mark.
			uint32 at = boxes, count = 0;
			while (at < size && r.u8(at) != 0xFF) {
				at += 5;
				++count;
			}
			const uint32 end = at < size ? at + 1 : size;
			byte *dst = _res->createResource(rtMatrix, 2, end - boxes + 1);
			if (dst) {
				dst[0] = (byte)count;
				memcpy(dst + 1, roomData() + boxes, end - boxes);
			}
			// The matrix: one list per box, each ended by 0xFF.
			uint32 m = end;
			for (uint32 i = 0; i < count && m < size; ++i) {
				while (m < size && r.u8(m) != 0xFF)
					++m;
				if (m < size)
					++m;
			}
			flatMatrix(*this, 1, end, m - end);
		} else {
			const uint32 count = r.u8(boxes);
			const uint32 boxBytes = 1 + count * (version == 3 ? 18 : 8);
			flatMatrix(*this, 2, boxes, boxBytes);
			const uint32 matrix = boxes + boxBytes;
			if (version == 3) {
				const uint32 end = r.u16(10);
				if (end > matrix)
					flatMatrix(*this, 1, matrix, end - matrix);
			} else {
				flatMatrix(*this, 1, matrix, count * (count + 1));
			}
		}
	}

	const int scaleSlots = (int)_res->_types[rtScaleTable].size();
	for (int i = 1; i < scaleSlots; ++i) {
		_res->nukeResource(rtScaleTable, (ResId)i);
		if (i <= kNumScaleSlots)
			_scaleSlots[i - 1] = ScaleSlot();
	}
}

} // namespace Quarn

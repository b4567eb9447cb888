#ifndef ENGINES_QUARN_ROOM_STATE_H
#define ENGINES_QUARN_ROOM_STATE_H

// The current room's state: its local scripts, size, block offsets and palettes, its scale
// slots and its list of objects. The engine object derives from it, so its members keep their
// names there.

#include "common/array.h"
#include "common/types.h"
#include "engines/quarn/room.h"

namespace Quarn {

struct RoomState {
	// What the room change reads of the room (room.cpp).
	uint32 _roomLocalScripts[kNumLocalScriptOffsets];
	int _roomWidth = 0, _roomHeight = 0, _numObjectsInRoom = 0;
	uint32 _roomEntryCodeOffset = 0, _roomExitCodeOffset = 0, _roomImageOffset = 0;
	uint32 _roomClutOffset = 0, _roomEpalOffset = 0, _roomPalsOffset = 0;
	byte _roomPalette[256];
	// HE 70: the room's own colour remap (its REMP block, identity without one), through which
	// palette changes and the actors' cels go; and the map every actor colour passes through.
	byte _heRoomRemap[256];
	byte _heActorColorMap[256];
	byte _transparentColor = 255;
	bool _egoPositioned = false;
	int _switchRoomEffect = 0, _switchRoomEffect2 = 0;
	ScaleSlot _scaleSlots[kNumScaleSlots];
	Common::Array<RoomObject> _roomObjects;
	int _colorCycleBytes = -1; // the colour-cycle payload size of the room, -1 for none
};

} // namespace Quarn

#endif

#ifndef ENGINES_QUARN_ROOM_H
#define ENGINES_QUARN_ROOM_H

// What the room change keeps of a room besides its offsets, and the script machine's view of
// the code that the resource manager holds.

#include "common/types.h"
#include "engines/quarn/script/script.h"

namespace Quarn {

class QuarnEngine;

enum { kNumLocalScriptOffsets = 1024, kNumScaleSlots = 20 };

// A colour cycle of the room; a delay of 0 is off.
struct ColorCycle {
	uint16 delay = 0;
	uint16 counter = 0;
	uint16 flags = 0; // bit 1: backwards
	byte start = 0;
	byte end = 0;
};

struct ScaleSlot {
	int x1 = 0, y1 = 0, scale1 = 0;
	int x2 = 0, y2 = 0, scale2 = 0;
};

// An object of the current room as the room change reads it from the object's code and
// image headers; the list's first entry is slot 1, and a number of 0 is a free slot.
struct RoomObject {
	uint16 number = 0;
	int16 walkX = 0, walkY = 0;
	byte actorDir = 0;      // the old direction code (0 to 3) an actor takes at the object
	byte flObjectIndex = 0; // the floating-object resource; 0 for an object of the room
	uint32 obimOffset = 0;  // the image block in the room resource (or the floating object's); 0 for none
	int16 xPos = 0, yPos = 0;
	uint16 width = 0, height = 0;
	byte parent = 0; // the slot of the parent object; 0 for none
	byte parentState = 0;
	byte state = 0; // the state table's value, copied every frame
	byte drawFlags = 0;
	uint32 obcdOffset = 0; // of the code block, from the room resource's start; 8 when floating
};

// What findObjectInRoom looks for: the code block, the image block, and the current list first.
enum { foCodeHeader = 1, foImageHeader = 2, foCheckAlreadyLoaded = 4 };

// An object's code and image blocks inside a room, each with the bytes it may be read over.
struct ObjectBlocks {
	const byte *roomPtr = nullptr; // the room searched; null when the current list had the object
	const byte *code = nullptr;
	uint32 codeSize = 0;
	uint32 headerSize = 0; // the code block's header, before its verb table
	const byte *image = nullptr;
	uint32 imageSize = 0;
};

// Code from the resource manager: global scripts, the room's resource (entry, exit and local
// code, room objects), inventory objects and flashlight objects. Loading a resource may expire
// others, which the cell shows the script machine.
class ResourceCodeSource : public ScriptCodeSource {
public:
	explicit ResourceCodeSource(QuarnEngine *vm) : _vm(vm) {}
	const byte *const *codeCell(ScriptWhere kind, int index, uint32 *size) override;

private:
	QuarnEngine *_vm;
};

} // namespace Quarn

#endif

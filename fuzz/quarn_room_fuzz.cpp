// Reads the input as a room resource and lays the room out as a room change does: header,
// image, exit, entry and local code, palettes, boxes, scale slots, colour cycles and the room's
// objects; then asks where each object is and what is under a few points, and walks an actor
// through the boxes for a while. Fatal errors of damaged data are expected; any other way out,
// a read outside the data, or a walk that never ends its frame, is not.
//
// Input: byte 0 picks the layout by its value mod 5: the blocks of version 5, the small
// blocks of version 4, the flat rooms of the old version 3, version 2 and version 0; from 0xF0
// on, the blocks of an HE 70 room. The rest is the room resource.
#include "engines/quarn/resource/resource.h"
#include "fuzz/support/quarn_room_input.h"
#include "harness.h"

#include "common/textconsole.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 1)
		return 0;
	static QuarnTest::Harness *h = nullptr;
	if (!h)
		h = new QuarnTest::Harness();
	static const int kVersions[] = {5, 4, 3, 2, 0};
	// 0xF0 and above: an HE 70 room, whose colour remap block is read with the rest.
	const bool he70 = input[0] >= 0xF0;
	const int version = he70 ? 6 : kVersions[input[0] % 5];
	// One engine per input; after a fatal error its state is simply dropped with it.
	Quarn::QuarnEngine *vm = &h->createEngine(he70 ? QuarnTest::Harness::record(6, 70, Common::kPlatformWindows)
	                                               : QuarnTest::Harness::record(version));
	Common::installErrorHandler(FuzzSupport::leaveOnFatal);
	if (setjmp(FuzzSupport::g_fatal) == 0) {
		FuzzSupport::putRoom(*vm, input + 1, size - 1, 550000);
		vm->_numLocalObjects = 200;
		vm->_numGlobalObjects = 0x10000;
		vm->_objectOwnerTable = (byte *)calloc(0x10000, 1); // the engine frees the tables
		vm->_objectStateTable = (byte *)calloc(0x10000, 1);
		vm->_classData = (uint32 *)calloc(0x10000, sizeof(uint32));
		memset(vm->_objectOwnerTable, Quarn::QuarnEngine::kOwnerRoom, 0x10000);
		vm->_numActors = 2;
		vm->resetActors();
		vm->initRoomSubBlocks();
		vm->resetRoomSubBlocks();
		vm->resetRoomObjects();
		for (const Quarn::RoomObject &o : vm->_roomObjects) {
			int x, y, dir;
			vm->whereIsObject(o.number);
			vm->getObjectXYPos(o.number, x, y, dir);
			vm->getObjOrActorName(o.number);
			vm->findObject(o.xPos, o.yPos);
		}
		// A walk between two points the input's last bytes give.
		Quarn::Actor &a = *vm->_actors[1];
		const uint8_t *p = input + (size >= 9 ? size - 8 : 1);
		auto at = [&](int i) { return p + i < input + size ? (int)p[i] * 4 : 0; };
		a.putActor(at(0), at(1), 1);
		a.startWalkActor(at(2), at(3), at(4) % 2 ? 90 : -1);
		for (int frame = 0; frame < 200 && a._moving; ++frame)
			vm->walkActors();
	}
	Common::installErrorHandler(nullptr);
	return 0;
}

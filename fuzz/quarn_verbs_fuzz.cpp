// An object's code block of any version's layout, in the inventory and in the room: the lookup
// of every verb's entry point and of the object's name must stay inside the block, answering 0
// or none for a damaged table, never a read outside it.
//
// Input: a layout byte (mod 6: version 0, 2, old 3, 4, PC-Engine Loom, 5), then the block.
#include "script_rig.h"

#include "engines/quarn/util.h"

#include <vector>

namespace {

struct Layout {
	int version;
	byte id;
	Common::Platform platform;
};

const Layout kLayouts[6] = {{0, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformC64},
                            {2, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformDOS},
                            {3, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformDOS},
                            {4, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformDOS},
                            {4, Quarn::GID_LOOM, Common::kPlatformPCEngine},
                            {5, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformDOS}};

const int kObject = 0x21;
// Each lookup walks the table up to its verb or its end: a few verbs, both wildcards among them.
const int kEntries[] = {1, 5, 8, 0x0F, 0xFF};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	static QuarnTest::ScriptRig *rigs[6] = {};
	if (size < 1)
		return 0;
	const int layout = input[0] % 6;
	if (!rigs[layout]) {
		const Layout &l = kLayouts[layout];
		rigs[layout] = new QuarnTest::ScriptRig(l.version, 0, l.id, l.platform);
		Quarn::QuarnEngine &vm = rigs[layout]->vm();
		vm._numInventory = 2;
		vm._inventory = (uint16 *)Quarn::reallocateZeroed(nullptr, 2, sizeof(uint16));
		vm._numGlobalObjects = 0x100;
		vm._objectOwnerTable = (byte *)Quarn::reallocateZeroed(nullptr, 0x100, 1);
	}
	QuarnTest::ScriptRig &rig = *rigs[layout];
	Quarn::QuarnEngine &vm = rig.vm();
	// The test system keeps every line logged: kept across inputs they would grow without end.
	rig.harness().system().clearLog();
	const std::vector<byte> block(input + 1, input + size);

	// First as an inventory object, then as the room's object behind a few bytes of room.
	vm._roomObjects.clear();
	vm._inventory[0] = kObject;
	vm._objectOwnerTable[kObject] = 1;
	rig.code().put(Quarn::WIO_INVENTORY, 0, block);
	rig.expectFatal([&] {
		for (int entry : kEntries)
			vm.getVerbEntrypoint(kObject, entry);
		vm.getObjOrActorName(kObject);
	});

	vm._inventory[0] = 0;
	std::vector<byte> room(3, 0);
	room.insert(room.end(), block.begin(), block.end());
	rig.code().put(Quarn::WIO_ROOM, vm._roomResource, room);
	Quarn::RoomObject o;
	o.number = kObject;
	o.obcdOffset = 3;
	vm._roomObjects.push_back(o);
	vm._objectOwnerTable[kObject] = Quarn::QuarnEngine::kOwnerRoom;
	rig.expectFatal([&] {
		for (int entry : kEntries)
			vm.getVerbEntrypoint(kObject, entry);
		vm.getObjOrActorName(kObject);
	});
	vm._roomObjects.clear();
	return 0;
}

// The version-6 box-set switch over a damaged room: the input's bytes are the room resource's
// payload, and every set the input's first byte reaches is chosen in turn. Each must end
// cleanly or with an orderly fatal error, never a read outside the room or a write outside a
// matrix.
#include "script_rig.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 1)
		return 0;
	QuarnTest::ScriptRig rig(6);
	Quarn::QuarnEngine &vm = rig.vm();
	vm._res->allocResTypeData(Quarn::rtRoom, 0, 10, Quarn::kResModeDynamic);
	vm._res->allocResTypeData(Quarn::rtMatrix, 0, 10, Quarn::kResModeDynamic);
	// The room block's header, then the input as its payload; the header's size may lie.
	const uint32 held = (uint32)(size - 1) + 8;
	byte *room = vm._res->createResource(Quarn::rtRoom, 1, held);
	memcpy(room, "ROOM", 4);
	const uint32 claimed = input[0] & 0x80 ? held + input[0] : held;
	for (int i = 0; i < 4; ++i)
		room[4 + i] = (byte)(claimed >> (24 - 8 * i));
	memcpy(room + 8, input + 1, size - 1);
	vm._roomResource = 1;
	const int sets = (input[0] & 7) + 2;
	for (int set = 0; set <= sets; ++set) {
		std::vector<byte> code = {0x01, (byte)set, (byte)(set >> 8), 0xE4};
		rig.setScriptBytes(1, code);
		rig.expectFatal([&] { vm.runScript(1, false, false, nullptr); });
	}
	return 0;
}

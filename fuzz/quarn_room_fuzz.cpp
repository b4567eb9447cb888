// Reads the input as a room resource and lays the room out as a room change does: header,
// image, exit, entry and local code, palettes, boxes, scale slots, colour cycles and the room's
// objects. Fatal errors of damaged data are expected; any other way out, or a read outside the
// data, is not.
//
// Input: byte 0 picks the layout by its value mod 5: the blocks of version 5, the small
// blocks of version 4, the flat rooms of the old version 3, version 2 and version 0; the rest
// is the room resource.
#include "engines/quarn/resource.h"
#include "harness.h"

#include "common/textconsole.h"

#include <csetjmp>
#include <cstring>

namespace {

jmp_buf g_fatal;

bool leaveOnError(const char *) {
	longjmp(g_fatal, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 1)
		return 0;
	static QuarnTest::Harness *h = nullptr;
	if (!h)
		h = new QuarnTest::Harness();
	static const int kVersions[] = {5, 4, 3, 2, 0};
	const int version = kVersions[input[0] % 5];
	// One engine per input; after a fatal error its state is simply dropped with it.
	Quarn::QuarnEngine *vm = &h->createEngine(QuarnTest::Harness::record(version));
	Common::installErrorHandler(leaveOnError);
	if (setjmp(g_fatal) == 0) {
		Quarn::ResourceManager &res = *vm->_res;
		res.allocResTypeData(Quarn::rtRoom, Quarn::makeTag('R', 'O', 'O', 'M'), 2, Quarn::kResModeStatic);
		res.allocResTypeData(Quarn::rtMatrix, 0, 10, Quarn::kResModeDynamic);
		res.allocResTypeData(Quarn::rtScaleTable, 0, 5, Quarn::kResModeDynamic);
		res.setHeapThreshold(400000, 550000);
		byte *room = res.createResource(Quarn::rtRoom, 1, (uint32)(size - 1));
		if (size > 1)
			memcpy(room, input + 1, size - 1);
		vm->_numGlobalScripts = 200;
		vm->_roomResource = 1;
		vm->_currentRoom = 1;
		vm->initRoomSubBlocks();
		vm->resetRoomSubBlocks();
		vm->resetRoomObjects();
	}
	Common::installErrorHandler(nullptr);
	return 0;
}

// Reads the input as a room resource and lays the room out as a room change does: header,
// image, exit, entry and local code, palettes, boxes, scale slots, colour cycles and the room's
// objects. Fatal errors of damaged data are expected; any other way out, or a read outside the
// data, is not.
//
// Input: byte 0 picks the layout by its value mod 5: the blocks of version 5, the small
// blocks of version 4, the flat rooms of the old version 3, version 2 and version 0; the rest
// is the room resource.
#include "engines/quarn/resource.h"
#include "fuzz/support/quarn_room_input.h"
#include "harness.h"

#include "common/textconsole.h"

#include <csetjmp>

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
	Common::installErrorHandler(FuzzSupport::leaveOnFatal);
	if (setjmp(FuzzSupport::g_fatal) == 0) {
		FuzzSupport::putRoom(*vm, input + 1, size - 1, 550000);
		vm->initRoomSubBlocks();
		vm->resetRoomSubBlocks();
		vm->resetRoomObjects();
	}
	Common::installErrorHandler(nullptr);
	return 0;
}

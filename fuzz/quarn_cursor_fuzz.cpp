// Reads the input as a room resource of a version-6 game, enters it and makes cursors of its
// objects' images as the cursor instructions would: every object of the room in the state the
// input gives, then a grab from the screen. Fatal errors of damaged data are expected; any
// other way out, or a read or write outside the data, is not.
//
// Input: byte 0 picks the game by its value mod 3: version 6, HE 60, version 6 with EGA
// dithering; byte 1 is the image state asked for; the rest is the room resource.
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/resource/resource.h"
#include "fuzz/support/quarn_room_input.h"
#include "harness.h"

#include "common/textconsole.h"

#include <csetjmp>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 2)
		return 0;
	static QuarnTest::Harness *h = nullptr;
	if (!h)
		h = new QuarnTest::Harness();
	const int game = input[0] % 3;
	Quarn::QuarnEngine *vm = &h->createEngine(QuarnTest::Harness::record(6, game == 1 ? 60 : 0));
	Common::installErrorHandler(FuzzSupport::leaveOnFatal);
	if (setjmp(FuzzSupport::g_fatal) == 0) {
		FuzzSupport::putRoom(*vm, input + 2, size - 2, 64 << 20);
		FuzzSupport::prepareScreens(*vm);
		vm->_egaDithering = game == 2;
		vm->_numGlobalObjects = 0x10000;
		vm->_objectStateTable = (byte *)calloc(0x10000, 1); // the engine frees it
		vm->initRoomSubBlocks();
		vm->resetRoomSubBlocks();
		vm->initBGBuffers(vm->_roomHeight);
		vm->resetRoomObjects();
		vm->_camera.curX = vm->_camera.lastX = (int16)(vm->_screenWidth / 2);
		vm->_camera.curY = (int16)(vm->_screenHeight / 2);
		vm->cameraMoved();

		for (const Quarn::RoomObject &o : vm->_roomObjects)
			if (o.number)
				vm->setCursorFromImg(o.number, vm->_roomResource, input[1]);
		vm->setCursorTransparency(input[1]);
		vm->grabCursorFromScreen(input[1], 16 + input[1] % 150, 16, 16);
	}
	Common::installErrorHandler(nullptr);
	return 0;
}

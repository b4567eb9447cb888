// Reads the input as a room resource, enters it as a room change does and draws it: the
// background strips with their z-planes, the room's objects in states taken from the input,
// a camera step of one strip, and the copy to the screen. Fatal errors of damaged data are
// expected; any other way out, or a read or write outside the data, is not.
//
// Input: byte 0 picks the game by its value mod 10: version 5, version 6, HE 60, the small
// blocks of version 4, the 256-colour version 3, the 16-colour flat rooms of version 3, the
// character-cell rooms of version 1, the column streams of version 2, the tile rooms of the
// PC-Engine Loom and of the NES Maniac Mansion;
// byte 1 is the state of every object; the rest is the room resource.
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/resource/resource.h"
#include "fuzz/support/quarn_room_input.h"
#include "harness.h"

#include "common/textconsole.h"

#include <csetjmp>
#include <cstring>

namespace {

struct Game {
	int version, heversion;
	uint32 features;
	Common::Platform platform;
	byte id;
};

const byte kAnyGame = QuarnTest::Harness::kTestGameIdByte;

const Game kGames[] = {
    {5, 0, 0, Common::kPlatformDOS, kAnyGame},
    {6, 0, 0, Common::kPlatformDOS, kAnyGame},
    {6, 60, 0, Common::kPlatformDOS, kAnyGame},
    {4, 0, Quarn::GF_SMALL_HEADER, Common::kPlatformDOS, kAnyGame},
    {3, 0, Quarn::GF_SMALL_HEADER | Quarn::GF_V3_256COLORS, Common::kPlatformDOS, kAnyGame},
    {3, 0, Quarn::GF_SMALL_HEADER | Quarn::GF_OLD_BUNDLE | Quarn::GF_16COLORS, Common::kPlatformDOS, kAnyGame},
    {1, 0, Quarn::GF_SMALL_HEADER | Quarn::GF_OLD_BUNDLE | Quarn::GF_16COLORS, Common::kPlatformDOS, kAnyGame},
    {2, 0, Quarn::GF_SMALL_HEADER | Quarn::GF_OLD_BUNDLE | Quarn::GF_16COLORS, Common::kPlatformDOS, kAnyGame},
    {3, 0, Quarn::GF_SMALL_HEADER | Quarn::GF_V3_256COLORS | Quarn::GF_16BIT_COLOR, Common::kPlatformPCEngine,
     Quarn::GID_LOOM},
    {1, 0, Quarn::GF_SMALL_HEADER | Quarn::GF_OLD_BUNDLE, Common::kPlatformNES, Quarn::GID_MANIAC},
};
const int kGameCount = (int)(sizeof(kGames) / sizeof(kGames[0]));

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 2)
		return 0;
	static QuarnTest::Harness *h = nullptr;
	if (!h)
		h = new QuarnTest::Harness();
	const Game &g = kGames[input[0] % kGameCount];
	// One engine per input; after a fatal error its state is simply dropped with it.
	Quarn::QuarnEngine *vm =
	    &h->createEngine(QuarnTest::Harness::record(g.version, g.heversion, g.platform, g.features, g.id));
	Common::installErrorHandler(FuzzSupport::leaveOnFatal);
	if (setjmp(FuzzSupport::g_fatal) == 0) {
		FuzzSupport::putRoom(*vm, input + 2, size - 2, 64 << 20);
		FuzzSupport::prepareScreens(*vm);
		vm->setV1ColorTable(Common::kRenderDefault);
		for (int i = 0; i < 256; ++i)
			vm->_roomPalette[i] = (byte)i;
		vm->_numGlobalObjects = 0x10000;
		vm->_numLocalObjects = 200;
		vm->_objectStateTable = (byte *)malloc(0x10000); // the engine frees it
		memset(vm->_objectStateTable, input[1], 0x10000);
		if (g.version <= 5)
			TVAR(*vm, VAR_CURRENT_LIGHTS) = 11;

		vm->initRoomSubBlocks();
		vm->resetRoomSubBlocks();
		vm->initBGBuffers(vm->_roomHeight);
		vm->resetRoomObjects();
		vm->updateObjectStates();

		vm->_camera.curX = vm->_camera.lastX = (int16)(vm->_screenWidth / 2);
		vm->_camera.curY = (int16)(vm->_screenHeight / 2);
		vm->cameraMoved();
		vm->_fullRedraw = true;
		vm->redrawBgStrips();
		vm->_fullRedraw = false;
		vm->drawDirtyScreenParts();
		vm->_camera.curX += 8;
		vm->cameraMoved();
		vm->redrawBgStrips();
		vm->drawDirtyScreenParts();
	}
	Common::installErrorHandler(nullptr);
	return 0;
}

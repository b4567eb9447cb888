// Reads the input as a classic or AKOS costume resource, dresses an actor in it and draws it the way
// the frame loop does: an animation started in one of the four directions, drawn at an anchor,
// scale, mask plane and shadow mode taken from the input, then stepped and drawn again. Fatal
// errors of damaged data are expected; any other way out, or a read or write outside the
// costume, the screen or the mask, is not.
//
// Input: byte 0 picks the game by its value mod 12 (version 5, version 6, the small blocks of
// version 4, the 256-colour version 3, old-bundle version 3, the version-1 two-bit form, the
// PC-Engine form, the AKOS costumes of HE 60, 61 and 70, whose limb programs run under their
// step budget and whose command queue is emptied after each step, and the C64 costumes, whose
// byte 1 is a costume command and byte 3 its repeat count, and the Amiga's version 5 with its
// row-ordered cels); byte 1 the animation, byte 2 the direction
// (bits 0-1) and the camera (bits 2-7), byte 3 the scale, bytes 4 and 5 the anchor, byte 6 the mask plane (bits 0-1)
// and the shadow mode (bit 5), byte 7 the steps; the rest is the costume resource with its
// block header.
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/actors/costume.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"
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

const Game kGames[] = {
    {5, 0, 0, Common::kPlatformDOS, QuarnTest::Harness::kTestGameIdByte},
    {6, 0, 0, Common::kPlatformDOS, QuarnTest::Harness::kTestGameIdByte},
    {4, 0, Quarn::GF_SMALL_HEADER, Common::kPlatformDOS, QuarnTest::Harness::kTestGameIdByte},
    {3, 0, Quarn::GF_SMALL_HEADER | Quarn::GF_V3_256COLORS, Common::kPlatformDOS, QuarnTest::Harness::kTestGameIdByte},
    {3, 0, Quarn::GF_SMALL_HEADER | Quarn::GF_OLD_BUNDLE | Quarn::GF_16COLORS, Common::kPlatformDOS,
     QuarnTest::Harness::kTestGameIdByte},
    {1, 0, Quarn::GF_SMALL_HEADER | Quarn::GF_OLD_BUNDLE | Quarn::GF_16COLORS, Common::kPlatformDOS,
     QuarnTest::Harness::kTestGameIdByte},
    {3, 0, Quarn::GF_SMALL_HEADER, Common::kPlatformPCEngine, Quarn::GID_LOOM},
    {6, 60, 0, Common::kPlatformWindows, QuarnTest::Harness::kTestGameIdByte},
    {6, 61, 0, Common::kPlatformWindows, QuarnTest::Harness::kTestGameIdByte},
    {6, 70, 0, Common::kPlatformWindows, QuarnTest::Harness::kTestGameIdByte},
    {0, 0, Quarn::GF_SMALL_HEADER | Quarn::GF_OLD_BUNDLE | Quarn::GF_16COLORS, Common::kPlatformC64,
     QuarnTest::Harness::kTestGameIdByte},
    {5, 0, 0, Common::kPlatformAmiga, QuarnTest::Harness::kTestGameIdByte},
};
const int kHeader = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < kHeader)
		return 0;
	static QuarnTest::Harness *h = nullptr;
	if (!h)
		h = new QuarnTest::Harness();
	const Game &g = kGames[input[0] % (sizeof(kGames) / sizeof(kGames[0]))];
	// One engine per input; after a fatal error its state is simply dropped with it.
	Quarn::QuarnEngine *vm =
	    &h->createEngine(QuarnTest::Harness::record(g.version, g.heversion, g.platform, g.features, g.id));
	Common::installErrorHandler(FuzzSupport::leaveOnFatal);
	if (setjmp(FuzzSupport::g_fatal) == 0) {
		FuzzSupport::putRoom(*vm, nullptr, 0, 64 << 20);
		Quarn::ResourceManager &res = *vm->_res;
		res.allocResTypeData(Quarn::rtCostume, 0, 4, Quarn::kResModeDynamic);
		res.allocResTypeData(Quarn::rtBuffer, 0, 10, Quarn::kResModeDynamic);
		res.allocResTypeData(Quarn::rtActorName, 0, 4, Quarn::kResModeDynamic);
		const uint32 costumeSize = (uint32)(size - kHeader);
		byte *costume = res.createResource(Quarn::rtCostume, 1, costumeSize);
		if (costumeSize)
			memcpy(costume, input + kHeader, costumeSize);

		vm->_roomWidth = 640;
		vm->_roomHeight = 144;
		vm->initScreens(16, 160);
		// A room of two mask planes whose bytes come from the input.
		Quarn::Gdi &gdi = *vm->_gdi;
		if (!gdi._numStrips)
			gdi.init();
		gdi._numZBuffer = 3;
		const int itemSize = gdi._numStrips * (vm->_roomHeight + 4);
		byte *mask = res.createResource(Quarn::rtBuffer, 9, (uint32)(gdi._numZBuffer * itemSize));
		for (int i = 0; i < gdi._numZBuffer * itemSize; ++i)
			mask[i] = costumeSize ? input[kHeader + (size_t)i % costumeSize] : 0;
		for (int p = 0; p < Quarn::kMaxMaskPlanes; ++p)
			gdi._maskPlaneOffsets[p] = (p < gdi._numZBuffer ? p : gdi._numZBuffer - 1) * itemSize;
		vm->_virtscr[Quarn::kRoomScreen].scrollX = (input[2] >> 2) * 8 % (vm->_roomWidth - vm->_screenWidth + 8);

		vm->setupCostumeRenderer();
		vm->_numActors = 3;
		vm->resetActors();
		Quarn::Actor &a = *vm->_actors[1];
		a._costume = 1;
		a._room = 1;
		a._visible = true;
		a._facing = (uint16)Quarn::oldDirToNewDir(input[2] & 3);
		a._scalex = a._scaley = input[3];
		a._pos = Common::Point((int16)(input[4] * 3 - 100), (int16)(input[5] - 40));
		a._forceClip = (byte)(input[6] & 3);
		a._shadowMode = (byte)(g.heversion ? (input[6] >> 5) & 3 : input[6] & 0x20);
		a._sound[0] = 7;
		if (g.version == 0) {
			Quarn::Actor_v0 &kid = static_cast<Quarn::Actor_v0 &>(a);
			kid._frameRepeat = input[3];
			kid.issueCostumeCommand(input[1] % 20);
		} else {
			a.startAnimActor(input[1]);
		}
		const int steps = 1 + input[7] % 8;
		for (int i = 0; i < steps; ++i) {
			a._needRedraw = true;
			a.drawActorCostume();
			a.animateCostume();
			if (g.heversion)
				vm->akos_processQueue();
		}
		// A turn decodes the limbs again for the new direction.
		a.setDirection(a._facing + 90);
		a._needRedraw = true;
		a.drawActorCostume();
	}
	Common::installErrorHandler(nullptr);
	// What the input made goes with it: a log or an engine kept to the next input would make
	// the leak check walk them after every input.
	h->destroyEngine();
	h->system().clearLog();
	return 0;
}

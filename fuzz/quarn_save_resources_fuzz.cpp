// Reads the input as the second section of a saved state, and the version class's fields, at
// the save version its first byte picks, into an engine with small tables of every kind. The
// reader either loads it or refuses it; it never writes past a table.
#include "common/memstream.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/saveload/serializer.h"
#include "gui/message.h"
#include "harness.h"

#include <cstdlib>

namespace {

int answer(const GUI::MessageDialog &) {
	return 0;
}

Quarn::QuarnEngine *makeEngine(QuarnTest::Harness &h, Common::Platform platform) {
	Quarn::QuarnEngine &vm = h.createEngine(QuarnTest::Harness::record(5, 0, platform));
	vm._numGlobalObjects = 4;
	vm._numRoomVariables = 2;
	vm._numInventory = vm._numNewNames = 3;
	vm._numCharsets = 2;
	vm._objectOwnerTable = (byte *)calloc(4, 1);
	vm._objectStateTable = (byte *)calloc(4, 1);
	vm._classData = (uint32 *)calloc(4, sizeof(uint32));
	vm._roomVars = (int32 *)calloc(2, sizeof(int32));
	vm._inventory = (uint16 *)calloc(3, sizeof(uint16));
	vm._newNames = (uint16 *)calloc(3, sizeof(uint16));
	vm._shadowPalette = (byte *)calloc(256, 1);
	// No sound slots: a sound would be looked for in game files that are not there.
	vm._res->allocResTypeData(Quarn::rtInventory, 0, 3, Quarn::kResModeDynamic);
	vm._res->allocResTypeData(Quarn::rtObjectName, 0, 3, Quarn::kResModeDynamic);
	vm._res->allocResTypeData(Quarn::rtString, 0, 4, Quarn::kResModeDynamic);
	vm._res->allocResTypeData(Quarn::rtScript, 0, 4, Quarn::kResModeStatic);
	return &vm;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	static QuarnTest::Harness *h = nullptr;
	static Quarn::QuarnEngine *dos = nullptr, *towns = nullptr;
	if (!h) {
		h = new QuarnTest::Harness();
		GUI::MessageDialog::setResponder(answer);
	}
	if (size < 2)
		return 0;
	// Two engines would share the harness: the platform is picked per input instead.
	const bool wantTowns = input[1] & 1;
	Quarn::QuarnEngine *&vm = wantTowns ? towns : dos;
	if (!vm || h->engine() != vm) {
		dos = towns = nullptr;
		vm = makeEngine(*h, wantTowns ? Common::kPlatformFMTowns : Common::kPlatformDOS);
	}
	vm->_palManipCounter = input[1] >> 1;
	Common::MemoryReadStream in(input + 2, (uint32)(size - 2));
	Quarn::Serializer s(&in, nullptr);
	s.setVersion(8 + input[0] % 117);
	vm->saveLoadResourcesAndVariables(s);
	if (!s.err())
		vm->saveLoadVersionFields(s);
	if (vm->_numCyclRects > Quarn::QuarnEngine::kNumCyclRects || in.pos() > in.size())
		abort();
	return 0;
}

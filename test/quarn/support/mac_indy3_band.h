#ifndef TEST_QUARN_SUPPORT_MAC_INDY3_BAND_H
#define TEST_QUARN_SUPPORT_MAC_INDY3_BAND_H

// A Macintosh Last Crusade on a script rig with what its verb band needs: the tall screen, the
// verb screen the band replaces, verb slots, the input script's role, the ego and the user's
// input on. The caller adds the verbs and what the ego carries.

#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/input/verbs.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "graphics/surface.h"
#include "harness.h"
#include "script_rig.h"

#include <cstdlib>
#include <string>

namespace QuarnTest {

inline void prepareIndy3Band(ScriptRig &rig, int numVerbs, int verbScript, int ego) {
	Quarn::QuarnEngine &v = rig.vm();
	rig.prepareActorsAndObjects();
	v._macScreen = new Graphics::Surface();
	v._macScreen->create(640, 480, Graphics::PixelFormat::createFormatCLUT8());
	v._virtscr[Quarn::kLowerBand].top = 144;
	v._virtscr[Quarn::kLowerBand].h = 56;
	v._numVerbs = numVerbs;
	v._res->allocResTypeData(Quarn::rtVerb, 0, numVerbs, Quarn::kResModeDynamic);
	v.resetVerbs();
	TVAR(v, VAR_VERB_SCRIPT) = verbScript;
	TVAR(v, VAR_EGO) = ego;
	v._userPut = 1;
}

inline Quarn::VerbSlot &addIndy3Verb(Quarn::QuarnEngine &v, int slot, int verbId, const char *text, byte key = 0) {
	Quarn::VerbSlot &vs = v._verbs[slot];
	vs.verbid = (uint16)verbId;
	vs.curmode = Quarn::kVerbActive;
	vs.key = key;
	v.storeStringResource(Quarn::rtVerb, slot, (const byte *)text);
	return vs;
}

// count objects 20.. carried by the ego, each with a name of its own.
inline void carryObjects(Quarn::QuarnEngine &v, int count, int ego) {
	v._numInventory = 80;
	v._inventory = (uint16 *)calloc(80, sizeof(uint16)); // the engine frees it
	v._numNewNames = 80;
	v._newNames = (uint16 *)calloc(80, sizeof(uint16));
	v._res->allocResTypeData(Quarn::rtObjectName, 0, 80, Quarn::kResModeDynamic);
	for (int i = 0; i < count; i++) {
		v._inventory[i] = (uint16)(20 + i);
		v._objectOwnerTable[20 + i] = ego;
		v._newNames[i] = (uint16)(20 + i);
		const std::string name = "thing " + std::to_string(i);
		v.storeStringResource(Quarn::rtObjectName, i, (const byte *)name.c_str());
	}
}

} // namespace QuarnTest

#endif

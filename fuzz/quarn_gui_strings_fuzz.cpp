// Any bytes as the game's menu strings and its colour table (string 21): every menu string
// looked up, every message dialog text, the slider bars, the colour slots, and a banner shown
// and taken away with a game string as its text must stay inside the strings and the screens.
// Fatal errors of damaged strings are expected; any other way out is not.
//
// Input: a flags byte (bits 0-1: version 2, 3, 5 or 6; bit 2: German, bit 3: Sega CD), the
// length of the colour table, the table, then the game strings 1 to 30 one after another, each
// ended by a 0 byte (the last may run to the input's end).
#include "script_rig.h"

#include "engines/quarn/dialogs/dialogs.h"
#include "engines/quarn/dialogs/gui_strings.h"
#include "engines/quarn/resource/resource.h"
#include "support/test_system.h"

#include <cstring>

namespace {

// Every place the strings are shown; the dialog is made outside the fatal error's guard, whose
// jump back would leave what it holds behind.
void lookEverywhere(Quarn::QuarnEngine &vm, Quarn::InfoDialog &dialog) {
	for (int slot = -2; slot < 40; ++slot)
		vm.getBannerColor(slot);
	// Every string read through the dialog first: one too damaged to read ends the run here,
	// rather than inside the lookups below, which make a dialog of their own that the jump back
	// would leave behind for the leak check to find after the input.
	const int last = vm._game.version >= 6 ? 39 : 46;
	for (int n = 0; n <= last; ++n)
		dialog.getPlainEngineString(n);
	for (int n = 0; n <= last; ++n)
		dialog.lookUpGuiMessage(n);
	for (int id = 0; id <= 62; ++id)
		vm.getGUIString(id);
	char bar[64];
	for (int id : {2, 27, 28, 29})
		for (int value : {-5, 0, 9, 127, 300})
			vm.getSliderString(id, value, bar, sizeof(bar));

	// A game string as a banner's text, with values it may or may not have conversions for.
	char text[600];
	Common::strlcpy(text, vm.getGUIString(14).c_str(), sizeof(text));
	vm.showBannerAndPause(0, 0, text, {7, "name", Quarn::GuiTextArg::character('x')});
	vm.clearBanner();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	static QuarnTest::ScriptRig *rigs[4] = {};
	static const int kVersions[4] = {2, 3, 5, 6};
	if (size < 2)
		return 0;
	const int which = input[0] & 3;
	if (!rigs[which]) {
		rigs[which] = new QuarnTest::ScriptRig(kVersions[which]);
		rigs[which]->vm()._res->allocResTypeData(Quarn::rtString, 0, 40, Quarn::kResModeDynamic);
	}
	QuarnTest::ScriptRig &rig = *rigs[which];
	Quarn::QuarnEngine &vm = rig.vm();
	vm._language = input[0] & 4 ? Common::kLangGerman : Common::kLangEnglish;
	vm._game.platform = input[0] & 8 ? Common::kPlatformSegaCD : Common::kPlatformDOS;

	size_t at = 2;
	const size_t tableSize = std::min<size_t>(input[1], size - at);
	if (tableSize) {
		byte *table = vm._res->createResource(Quarn::rtString, 21, (uint32)tableSize);
		memcpy(table, input + at, tableSize);
	}
	at += tableSize;
	for (int n = 1; n <= 30 && at < size; ++n) {
		if (n == 21)
			continue;
		const byte *end = (const byte *)memchr(input + at, 0, size - at);
		const size_t length = end ? (size_t)(end - (input + at)) : size - at;
		// Unended: the resource holds just the bytes, as a damaged file would.
		byte *text = vm._res->createResource(Quarn::rtString, (Quarn::ResId)n, (uint32)(length + (end ? 1 : 0)));
		if (text)
			memcpy(text, input + at, length + (end ? 1 : 0));
		at += length + 1;
		if (vm._game.version >= 6)
			vm._quarnVars[89 + n] = n;
	}

	{
		Quarn::InfoDialog dialog(&vm, Common::U32String());
		rig.expectFatal([&] { lookEverywhere(vm, dialog); });
	}
	// What the input made goes with it: the strings, and the lines the test system keeps, which
	// kept across inputs would grow without end and make the leak check walk them each input.
	for (int n = 1; n < 40; ++n)
		vm._res->nukeResource(Quarn::rtString, (Quarn::ResId)n);
	// The system of the rig made last is the one that logs, for every rig.
	static_cast<TestSupport::TestSystem *>(g_system)->clearLog();
	return 0;
}

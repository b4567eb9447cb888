// Runs the input as a script for a few frames under an instruction budget: it must end cleanly
// or with an orderly fatal error, never a sanitizer report or a hang. Byte 0 picks the kind of
// code the rest is (its value mod 8): version-5 code, version-6 code, the code of HE 60 or of
// HE 70 games, each run twice, with the fast forms and with the table's handlers alone, where
// both runs must end alike; or version-0 (Maniac Mansion's, whose talking actor is its own), 2,
// 3 or 4 code, whose tables have no fast forms, run once. One kind an input: a fresh engine
// costs far more than the script it runs. Every run starts from a fresh engine and fresh
// settings, so that what one run left behind (slots, nesting, pointers into its code, settings
// a script wrote) cannot reach the next.
#include "script_rig.h"

#include "common/config-manager.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Outcome {
	std::string fatal;
	QuarnTest::MachineState state;
};

Outcome run(const std::vector<byte> &code, bool forms, int version, int heversion) {
	for (const char *domain : {Common::ConfigManager::kApplicationDomain, Common::ConfigManager::kTransientDomain,
	                           Common::ConfigManager::kSessionDomain})
		ConfMan.getDomain(domain)->clear();
	const byte id = version == 0 ? (byte)Quarn::GID_MANIAC : QuarnTest::Harness::kTestGameIdByte;
	QuarnTest::ScriptRig rig(version, 0, id, version == 0 ? Common::kPlatformC64 : Common::kPlatformDOS, 0, heversion);
	Quarn::QuarnEngine &vm = rig.vm();
	if (!forms)
		rig.handlersOnly();
	ConfMan.setBool("subtitles", true);
	ConfMan.setInt("talkspeed", 60);
	rig.setScriptBytes(1, code);
	vm._opcodeBudget = 20000;
	Outcome o;
	o.fatal = rig.expectFatal([&] {
		vm.runScript(1, false, false, nullptr);
		for (int frame = 0; frame < 4; ++frame)
			vm.runAllScripts();
	});
	o.state = QuarnTest::MachineState::of(vm);
	return o;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 1)
		return 0;
	const struct {
		int version, heversion;
		bool bothForms;
	} kinds[] = {
	    {5, 0, true},  // version 5
	    {6, 0, true},  // version 6
	    {6, 60, true}, // HE 60
	    {6, 70, true}, // HE 70
	    {0, 0, false}, // Maniac Mansion's version 0
	    {2, 0, false}, // version 2
	    {3, 0, false}, // version 3
	    {4, 0, false}, // version 4
	};
	const auto &k = kinds[input[0] % 8];
	const std::vector<byte> code(input + 1, input + size);
	if (!k.bothForms) {
		run(code, false, k.version, k.heversion);
		return 0;
	}
	const Outcome fast = run(code, true, k.version, k.heversion), handlers = run(code, false, k.version, k.heversion);
	if (fast.fatal != handlers.fatal || !(fast.state == handlers.state)) {
		fprintf(stderr, "Version %d (HE %d): the fast forms and the handlers end apart: \"%s\" against \"%s\"\n",
		        k.version, k.heversion, fast.fatal.c_str(), handlers.fatal.c_str());
		abort();
	}
	return 0;
}

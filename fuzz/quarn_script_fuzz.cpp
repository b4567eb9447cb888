// Runs the input as a version-5 global script for a few frames under an instruction budget:
// it must end cleanly or with an orderly fatal error, never a sanitizer report or a hang. It
// runs twice, with the fast forms and with the table's handlers alone, and both runs must end
// alike; then the same as version-6 code, as the code of HE 60 and HE 70 games, and once each
// as version-0 (Maniac Mansion's, whose talking actor is its own), 2, 3 and 4 code, whose tables
// have no fast forms. Every run starts from a fresh
// engine and fresh settings, so that what one run left behind (slots, nesting, pointers into
// its code, settings a script wrote) cannot reach the next.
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
	const std::vector<byte> code(input, input + size);
	const struct { int version, heversion; } kinds[] = {{5, 0}, {6, 0}, {6, 60}, {6, 70}};
	for (const auto &k : kinds) {
		const Outcome fast = run(code, true, k.version, k.heversion),
		              handlers = run(code, false, k.version, k.heversion);
		if (fast.fatal != handlers.fatal || !(fast.state == handlers.state)) {
			fprintf(stderr, "Version %d (HE %d): the fast forms and the handlers end apart: \"%s\" against \"%s\"\n",
			        k.version, k.heversion, fast.fatal.c_str(), handlers.fatal.c_str());
			abort();
		}
	}
	for (int version : {0, 2, 3, 4})
		run(code, false, version, 0);
	return 0;
}

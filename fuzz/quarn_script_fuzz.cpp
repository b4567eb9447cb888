// Runs the input as a version-5 global script for a few frames under an instruction budget:
// it must end cleanly or with an orderly fatal error, never a sanitizer report or a hang. It
// runs twice, with the fast forms and with the table's handlers alone, and both runs must end
// alike; then the same as version-6 code. Every run starts from a fresh engine, so that what
// one run left behind (slots, nesting, pointers into its code, settings) cannot reach the next.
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

Outcome run(const std::vector<byte> &code, bool forms, int version) {
	QuarnTest::ScriptRig rig(version);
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
	for (int version : {5, 6}) {
		const Outcome fast = run(code, true, version), handlers = run(code, false, version);
		if (fast.fatal != handlers.fatal || !(fast.state == handlers.state)) {
			fprintf(stderr, "Version %d: the fast forms and the handlers end apart: \"%s\" against \"%s\"\n", version,
			        fast.fatal.c_str(), handlers.fatal.c_str());
			abort();
		}
	}
	return 0;
}

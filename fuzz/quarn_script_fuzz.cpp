// Runs the input as a version-5 global script for a few frames under an instruction budget:
// it must end cleanly or with an orderly fatal error, never a sanitizer report or a hang.
// Every input starts from a clean machine, so that what one input's fatal error left behind
// (slots, nesting, pointers into its code) cannot reach the next.
#include "script_rig.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	static QuarnTest::ScriptRig *rig = nullptr;
	if (!rig)
		rig = new QuarnTest::ScriptRig(5);
	rig->resetMachine();
	Quarn::QuarnEngine &vm = rig->vm();
	rig->setScriptBytes(1, std::vector<byte>(input, input + size));
	vm._opcodeBudget = 20000;
	rig->expectFatal([&] {
		vm.runScript(1, false, false, nullptr);
		for (int frame = 0; frame < 4; ++frame)
			vm.runAllScripts();
	});
	rig->resetMachine();
	return 0;
}

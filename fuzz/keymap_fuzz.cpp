// Keymap bindings from the configuration on arbitrary text: loading never crashes, what is
// stored loads back to the same bindings, and every id that names an input names the one
// that its own event gives back.
#include "backends/keymapper/hardware-input.h"
#include "backends/keymapper/keymap.h"
#include "support/fuzz_system.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static FuzzSystem fuzzSystem;
	g_system = &fuzzSystem;

	const Common::String value((const char *)data, (uint32)size);
	std::unique_ptr<Common::CompositeHardwareInputSet> inputs(Common::createStandardHardwareInputSet(true));
	Common::ConfigManager::Domain domain;
	domain.setVal("keymap_test_ACT", value);

	Common::Keymap keymap(Common::Keymap::kKeymapTypeGlobal, "test", "Test");
	Common::Action *action = new Common::Action("ACT", Common::U32String("Act"));
	action->addDefaultInputMapping("C+a");
	keymap.addAction(action);
	keymap.attachConfigDomain(&domain);
	keymap.attachHardwareInputSet(inputs.get());
	keymap.loadMappings();

	const Common::Array<Common::HardwareInput> bound = keymap.inputsOfAction(action);
	keymap.storeMappings();
	keymap.loadMappings();
	const Common::Array<Common::HardwareInput> again = keymap.inputsOfAction(action);
	if (bound.size() != again.size())
		__builtin_trap();
	for (uint i = 0; i < bound.size(); i++) {
		if (!Common::HardwareInput_EqualTo()(bound[i], again[i]))
			__builtin_trap();
		// A key input comes back from the event it stands for.
		if (bound[i].type == Common::kHardwareInputTypeKeyboard) {
			Common::Event event;
			event.type = Common::EVENT_KEYDOWN;
			event.kbd = bound[i].keyState;
			const Common::HardwareInput fromEvent = inputs->findHardwareInput(event);
			if (!Common::HardwareInput_EqualTo()(fromEvent, bound[i]) &&
			    Common::KeyboardHardwareInputSet::lookupKeyState(bound[i].keyState).flags == bound[i].keyState.flags)
				__builtin_trap();
		}
	}
	return 0;
}

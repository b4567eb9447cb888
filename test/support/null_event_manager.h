/*
 * Gives an empty answer to each query and ignores each request, so code that needs an event
 * manager can run without input.
 */
#ifndef TEST_SUPPORT_NULL_EVENT_MANAGER_H
#define TEST_SUPPORT_NULL_EVENT_MANAGER_H

// An event manager with no events and no input state: only its dispatcher is real.

#include "common/events.h"

namespace TestSupport {

class NullEventManager : public Common::EventManager {
public:
	// A loop that polls until false ends at once, even after pushEvent, which drops its event.
	bool pollEvent(Common::Event &) override { return false; }
	void pushEvent(const Common::Event &) override {}
	void purgeMouseEvents() override {}
	void purgeKeyboardEvents() override {}
	Common::Point getMousePos() const override { return Common::Point(); }
	int getButtonState() const override { return 0; }
	int getModifierState() const override { return 0; }
	int shouldQuit() const override { return 0; }
	int shouldReturnToLauncher() const override { return 0; }
	void resetReturnToLauncher() override {}
	void resetQuit() override {}
	// Code under test must cope with a null keymapper and a null global keymap.
	Common::Keymapper *getKeymapper() override { return nullptr; }
	Common::Keymap *getGlobalKeymap() override { return nullptr; }
};

} // namespace TestSupport

#endif

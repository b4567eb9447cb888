// The system object's input: the real event source and event manager with its keymapper,
// and the hardware inputs the system names.
#include "backends/events/default/default-events.h"
#include "backends/keymapper/keymapper.h"
#include "backends/platform/sdl/posix/posix.h"
#include "backends/platform/sdl/system_environment.h"
#include "common/config-manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Unlike the graphics fixture, this one starts the system in its constructor, so settings changed
// in a test body come after start-up.
class SdlSystemInputTest : public testing::Test {
protected:
	SdlSystemInputTest() : _previous(g_system) {
		// HOME and the SDL driver names must be in the environment before the system object
		// exists, because SDL reads the drivers when it initialises.
		prepareSystemEnvironment(_tree);
		_system = new OSystem_POSIX();
		g_system = _system;
		_system->init();
		_system->initBackend();
	}
	~SdlSystemInputTest() override {
		// The order counts: destroy() clears g_system, so restoring the earlier system has to
		// follow it.
		_system->destroy();
		g_system = _previous;
		Common::ConfigManager::destroy();
	}

	TestSupport::TempTree _tree;
	OSystem *_previous;
	OSystem_POSIX *_system;
};

TEST_F(SdlSystemInputTest, KeysReachTheGameThroughTheKeymapper) {
	DefaultEventManager *events = dynamic_cast<DefaultEventManager *>(_system->getEventManager());
	ASSERT_NE(events, nullptr);
	Common::Keymapper *keymapper = events->getKeymapper();
	ASSERT_NE(keymapper, nullptr);
	keymapper->registerHardwareInputSet(_system->getHardwareInputSet(), nullptr);
	keymapper->addGlobalKeymap(events->getGlobalKeymap());

	// Ctrl+q is the global quit.
	SDL_Event ev;
	memset(&ev, 0, sizeof(ev));
	ev.type = SDL_KEYDOWN;
	ev.key.keysym.sym = SDLK_q;
	ev.key.keysym.mod = KMOD_LCTRL;
	ASSERT_EQ(SDL_PushEvent(&ev), 1);
	Common::Event event;
	// One poll has to be enough: the quit must be the first event delivered, with no plain key
	// event for the q ahead of it.
	ASSERT_TRUE(events->pollEvent(event));
	EXPECT_EQ(event.type, Common::EVENT_QUIT);
	EXPECT_TRUE(events->shouldQuit());
}

TEST_F(SdlSystemInputTest, TheSystemNamesTheMouseAndTheKeyboard) {
	// The caller owns the returned set, so the unique_ptr frees it here.
	std::unique_ptr<Common::HardwareInputSet> inputs(_system->getHardwareInputSet());
	ASSERT_NE(inputs, nullptr);
	// The name joins a modifier and a key, so the lookup must split off the "C+" before it finds
	// F5.
	EXPECT_EQ(inputs->findHardwareInput(Common::String("C+F5")).type, Common::kHardwareInputTypeKeyboard);
	EXPECT_EQ(inputs->findHardwareInput(Common::String("MOUSE_LEFT")).type, Common::kHardwareInputTypeMouse);
	// No joystick is open.
	EXPECT_EQ(inputs->findHardwareInput(Common::String("JOY_A")).type, Common::kHardwareInputTypeInvalid);
}

} // namespace

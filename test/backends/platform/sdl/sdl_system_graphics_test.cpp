// The system object's graphics output: the manager its start-up installs and activates, the
// combined mode list, scalers by name, the "sdl-graphics" keymap on the real keyboard road,
// the window size reset around a game, and the exit question it asks.
#include "backends/events/default/console-confirmation.h"
#include "backends/events/default/default-events.h"
#include "backends/graphics/sdl/sdl-graphics.h"
#include "backends/graphics/surfacesdl/surfacesdl-graphics.h"
#include "backends/keymapper/keymap.h"
#include "backends/keymapper/keymapper.h"
#include "backends/platform/sdl/posix/posix.h"
#include "backends/platform/test_home.h"
#include "common/config-manager.h"
#include "graphics/scalerplugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// The real system object, with its graphics manager in view.
class GraphicsProbeSystem : public OSystem_POSIX {
public:
	GraphicsManager *graphics() const { return _graphicsManager; }
	int combinedMode() const { return _graphicsMode; }
};

// Each test gets a fresh folder and fresh settings, and starts the system itself through start(),
// so it can still change settings beforehand. The member order matters: _home is built from _tree,
// so _tree has to be declared first.
class SdlSystemGraphicsTest : public testing::Test {
protected:
	// Dropping the settings object first keeps values of an earlier test from reaching this one.
	// The screenshot folder is set before any system starts.
	SdlSystemGraphicsTest() : _home(_tree, "dummy"), _previous(g_system) {
		Common::ConfigManager::destroy();
		_tree.dir("shots");
		ConfMan.set("screenshotpath", _tree.path("shots").c_str());
	}
	// destroy() leaves g_system null, so the earlier system is put back only afterwards. _system
	// is null here when a test never started one or has ended it itself.
	~SdlSystemGraphicsTest() override {
		if (_system)
			_system->destroy();
		g_system = _previous;
		Common::ConfigManager::destroy();
	}

	// The global is set before init(), so code that goes through g_system during start-up finds
	// this object. The old pointer is overwritten without being destroyed: a test that starts
	// twice must first destroy the system and null _system.
	GraphicsProbeSystem &start() {
		_system = new GraphicsProbeSystem();
		g_system = _system;
		_system->init();
		_system->initBackend();
		return *_system;
	}

	// A game screen of 320 x 200 with the scaler. (A new size takes the factor of the setting
	// "scale_factor", which the main routine also gives the scaler: here the size comes first.)
	OSystem::TransactionError screen(const char *scaler, int factor, bool *scalerTaken = nullptr) {
		// Size, scaler and aspect setting are collected in one transaction and take effect
		// together at its end. With aspect correction off, the window height is plainly 200 times
		// the factor, which the size checks count on. A refused scaler shows up only in
		// scalerTaken, as the transaction itself still succeeds.
		_system->beginGFXTransaction();
		_system->initSize(320, 200);
		const bool taken = _system->setScaler(scaler, factor);
		if (scalerTaken)
			*scalerTaken = taken;
		_system->setFeatureState(OSystem::kFeatureAspectCorrection, false);
		return _system->endGFXTransaction();
	}

	// The file stays once it is written, so this can prove only the first screenshot of a test.
	// The step after deactivateManager() therefore looks at the delivered event instead.
	bool screenshotWritten() { return _tree.exists("shots/vantrel-00000.bmp"); }

	TestSupport::TempTree _tree;
	TestSupport::TestHome _home;
	OSystem *_previous;
	GraphicsProbeSystem *_system = nullptr;
};

TEST_F(SdlSystemGraphicsTest, StartUpInstallsTheSurfaceManagerActiveAndItsModesAreTheList) {
	GraphicsProbeSystem &system = start();
	SurfaceSdlGraphicsManager *surface = dynamic_cast<SurfaceSdlGraphicsManager *>(system.graphics());
	ASSERT_NE(nullptr, surface) << "the SDL 2D output, not a stand-in";

	const OSystem::GraphicsMode *modes = system.getSupportedGraphicsModes();
	// An entry with a null name ends the list, so each name is checked for null before it is
	// compared as a string.
	ASSERT_NE(nullptr, modes[0].name);
	EXPECT_STREQ("surfacesdl", modes[0].name);
	EXPECT_STREQ("SDL Surface", modes[0].description);
	EXPECT_EQ(0, modes[0].id);
	// The OpenGL output's mode follows, numbered on across both outputs.
	ASSERT_NE(nullptr, modes[1].name);
	EXPECT_STREQ("opengl", modes[1].name);
	EXPECT_EQ(1, modes[1].id);
	EXPECT_EQ(nullptr, modes[2].name);
	EXPECT_EQ(0, system.getDefaultGraphicsMode());
	EXPECT_EQ(0, system.getGraphicsMode());
	system.beginGFXTransaction();
	// The listed name is all lower case, so this passes only if names are matched without regard
	// to case.
	EXPECT_TRUE(system.setGraphicsMode("SurfaceSDL"));
	// The list holds the ids 0 and 1, so 2 is the first number past it.
	EXPECT_FALSE(system.setGraphicsMode(2, 0)) << "beyond the list";
	EXPECT_FALSE(system.setGraphicsMode(1, 0)) << "no OpenGL on the dummy driver";
	EXPECT_NE(nullptr, dynamic_cast<SurfaceSdlGraphicsManager *>(system.graphics())) << "nothing was switched";
	EXPECT_FALSE(system.setGraphicsMode(0, 1)) << "only OpenGL renders 3D, and there is none";
	EXPECT_EQ(0, system.getOpenGLType());
	system.endGFXTransaction();

	// Active: it sees the events before the event manager does.
	ASSERT_EQ(0, screen("default", 2));
	// The event is pushed straight into the event manager, with no key and no keymap involved. The
	// keymap test below covers the way from the keyboard.
	Common::Event action;
	action.type = Common::EVENT_CUSTOM_BACKEND_ACTION_START;
	action.customType = kActionSaveScreenshot;
	system.getEventManager()->pushEvent(action);
	Common::Event out;
	while (system.getEventManager()->pollEvent(out))
		EXPECT_NE(Common::EVENT_CUSTOM_BACKEND_ACTION_START, out.type) << "the graphics manager consumes it";
	EXPECT_TRUE(screenshotWritten());

	// Deactivated, it sees them no more.
	dynamic_cast<SdlGraphicsManager *>(system.graphics())->deactivateManager();
	system.getEventManager()->pushEvent(action);
	// Polling may return other events as well, so the flag gathers over the whole queue instead of
	// keeping the last answer.
	bool delivered = false;
	while (system.getEventManager()->pollEvent(out))
		delivered |= out.type == Common::EVENT_CUSTOM_BACKEND_ACTION_START;
	EXPECT_TRUE(delivered);
	dynamic_cast<SdlGraphicsManager *>(system.graphics())->activateManager();

	// The exit question is asked on the terminal until the GUI's dialog exists.
	DefaultEventManager *events = dynamic_cast<DefaultEventManager *>(system.getEventManager());
	ASSERT_NE(nullptr, events);
	EXPECT_EQ(ConsoleExitConfirmation::instance(), events->getExitConfirmation());
}

TEST_F(SdlSystemGraphicsTest, TheGfxModeSettingPicksTheManagerAndItsMode) {
	// "opengl" is in the mode list, yet ends at mode 0 as well, because the dummy driver offers no
	// OpenGL.
	for (const char *setting : {"", "normal", "DEFAULT", "SurfaceSDL", "opengl"}) {
		SCOPED_TRACE(setting);
		ConfMan.set("gfx_mode", setting);
		GraphicsProbeSystem &system = start();
		EXPECT_NE(nullptr, dynamic_cast<SurfaceSdlGraphicsManager *>(system.graphics()))
		    << "a name no mode has gives the surface manager too";
		EXPECT_EQ(0, system.combinedMode());
		// Each setting needs a system of its own, since it is read at start-up. Nulling the
		// pointer keeps the next start() from losing a live system and the fixture from destroying
		// this one twice.
		system.destroy();
		_system = nullptr;
	}
}

TEST_F(SdlSystemGraphicsTest, ScalersAreChosenByNameAndTheWindowFollowsTheFactor) {
	GraphicsProbeSystem &system = start();
	bool taken = false;
	// The mixed case is on purpose part of the check: the index must equal that of "advmame". With
	// factor 3 the window becomes 320 * 3 = 960 by 200 * 3 = 600.
	ASSERT_EQ(0, screen("AdvMame", 3, &taken));
	EXPECT_TRUE(taken);
	EXPECT_EQ(findScalerPluginIndex("advmame"), system.getScaler());
	EXPECT_EQ(3u, system.getScaleFactor());
	SurfaceSdlGraphicsManager *surface = dynamic_cast<SurfaceSdlGraphicsManager *>(system.graphics());
	ASSERT_NE(nullptr, surface);
	ASSERT_NE(nullptr, surface->getHardwareSurface());
	EXPECT_EQ(960, surface->getHardwareSurface()->w);
	EXPECT_EQ(600, surface->getHardwareSurface()->h);

	ASSERT_EQ(0, screen("hq", 2, &taken));
	EXPECT_TRUE(taken);
	EXPECT_EQ(findScalerPluginIndex("hq"), system.getScaler());
	// The surface is asked for again after the transaction, since a new size can replace it.
	// Factor 2 gives 320 * 2 = 640.
	EXPECT_EQ(640, surface->getHardwareSurface()->w);
	// A name that no scaler has changes nothing.
	ASSERT_EQ(0, screen("nonsense", 2, &taken));
	// The call before left taken at true, so false can only come from this one.
	EXPECT_FALSE(taken);
	EXPECT_EQ(findScalerPluginIndex("hq"), system.getScaler());
}

TEST_F(SdlSystemGraphicsTest, TheSdlGraphicsKeymapReachesTheKeymapperAndAltSTakesAScreenshot) {
	GraphicsProbeSystem &system = start();
	ASSERT_EQ(0, screen("normal", 2));
	Common::KeymapArray keymaps = system.getGlobalKeymaps();
	ASSERT_EQ(1u, keymaps.size());
	EXPECT_STREQ("sdl-graphics", keymaps[0]->getId().c_str());
	Common::Keymapper *keymapper = system.getEventManager()->getKeymapper();
	ASSERT_NE(nullptr, keymapper);
	keymapper->registerHardwareInputSet(system.getHardwareInputSet(), nullptr);
	// As the main routine hands them over.
	for (Common::Keymap *keymap : keymaps)
		keymapper->addGlobalKeymap(keymap);
	ASSERT_NE(nullptr, keymapper->getKeymap("sdl-graphics"));

	SDL_Event ev;
	// SDL_Event is a union, so clearing all of it leaves no stray values in the fields not set
	// below.
	memset(&ev, 0, sizeof(ev));
	ev.type = SDL_KEYDOWN;
	ev.key.keysym.sym = SDLK_s;
	ev.key.keysym.scancode = SDL_SCANCODE_S;
	ev.key.keysym.mod = KMOD_LALT;
	// SDL copies the event into its queue, so the same variable can serve for the key release. A
	// return of 1 means queued; 0 would mean that a filter dropped it.
	ASSERT_EQ(1, SDL_PushEvent(&ev));
	ev.type = SDL_KEYUP;
	ASSERT_EQ(1, SDL_PushEvent(&ev));
	Common::Event out;
	while (system.getEventManager()->pollEvent(out))
		EXPECT_NE(Common::EVENT_CUSTOM_BACKEND_ACTION_START, out.type) << "the graphics manager takes its actions";
	EXPECT_TRUE(screenshotWritten());
}

TEST_F(SdlSystemGraphicsTest, AroundAGameTheWindowMayTakeTheGameSizeAgain) {
	GraphicsProbeSystem &system = start();
	SdlGraphicsManager *sdl = dynamic_cast<SdlGraphicsManager *>(system.graphics());
	ASSERT_NE(nullptr, sdl);
	for (bool inGame : {true, false}) {
		// All three fields start at values opposite to the expected ones, so a call that does
		// nothing fails the test. engineInit() and engineDone() must each reset them.
		sdl->_allowWindowSizeReset = false;
		sdl->_hintedWidth = 800;
		sdl->_hintedHeight = 600;
		if (inGame)
			system.engineInit();
		else
			system.engineDone();
		EXPECT_TRUE(sdl->_allowWindowSizeReset) << inGame;
		EXPECT_EQ(0, sdl->_hintedWidth);
		EXPECT_EQ(0, sdl->_hintedHeight);
	}
}

} // namespace

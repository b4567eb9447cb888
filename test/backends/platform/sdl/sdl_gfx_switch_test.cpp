// The system object's choice between the surface and OpenGL outputs: detection on the
// dummy driver and on Mesa under Xvfb, "gfx_mode" at start, the switch while running with
// the state it carries, and a failed switch that brings the previous output back.
#include "backends/graphics/openglsdl/openglsdl-graphics.h"
#include "backends/graphics/surfacesdl/surfacesdl-graphics.h"
#include "backends/platform/sdl/posix/posix.h"
#include "backends/platform/test_home.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/textconsole.h"

#include "backends/keymapper/keymap.h"
#include "backends/keymapper/keymapper.h"

#include "../../../graphics/opengl/gl_harness.h"
#include "support/outside_tool.h"

#include <SDL_syswm.h>

#include <chrono>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class SwitchProbeSystem : public OSystem_POSIX {
public:
	GraphicsManager *graphics() const { return _graphicsManager; }
	int combinedMode() const { return _graphicsMode; }
	// Pretends OpenGL exists and makes OpenGL outputs that refuse every mode.
	bool fakeRefusingOpenGL = false;

protected:
	void detectOpenGLFeatures() override {
		OSystem_POSIX::detectOpenGLFeatures();
		if (fakeRefusingOpenGL)
			_oglType = 1;
	}
	SdlGraphicsManager *createGraphicsManager(SdlEventSource *source, SdlWindow *window,
	                                          GraphicsManagerType type) override;
};

class RefusingOpenGL : public OpenGLSdlGraphicsManager {
public:
	using OpenGLSdlGraphicsManager::OpenGLSdlGraphicsManager;
	bool setGraphicsMode(int, uint) override { return false; }
};

SdlGraphicsManager *SwitchProbeSystem::createGraphicsManager(SdlEventSource *source, SdlWindow *window,
                                                             GraphicsManagerType type) {
	if (fakeRefusingOpenGL && type == GraphicsManagerOpenGL)
		return new RefusingOpenGL(source, window);
	return OSystem_POSIX::createGraphicsManager(source, window, type);
}

class SdlGfxSwitchTest : public testing::Test {
protected:
	SdlGfxSwitchTest() : _home(_tree, "dummy"), _previous(g_system) { Common::ConfigManager::destroy(); }
	~SdlGfxSwitchTest() override {
		if (_system)
			_system->destroy();
		g_system = _previous;
		Common::ConfigManager::destroy();
	}

	SwitchProbeSystem &start(bool fake = false) {
		_system = new SwitchProbeSystem();
		_system->fakeRefusingOpenGL = fake;
		g_system = _system;
		_system->init();
		_system->initBackend();
		return *_system;
	}

	void gameScreen(int w, int h) {
		_system->beginGFXTransaction();
		_system->initSize(w, h);
		ASSERT_EQ(OSystem::kTransactionSuccess, _system->endGFXTransaction());
	}

	// In the parent: runs the current test again in a child on an X server with Mesa.
	bool inXChild() { return TestGL::enterXvfbChild("VANTREL_GFXSW_CHILD", std::string(), 1280, 1024); }

	TestSupport::TempTree _tree;
	TestSupport::TestHome _home;
	OSystem *_previous;
	SwitchProbeSystem *_system = nullptr;
};

TEST_F(SdlGfxSwitchTest, DummyDriverOffersNoOpenGL) {
	ConfMan.set("gfx_mode", "OpenGL");
	SwitchProbeSystem &system = start();
	EXPECT_EQ(0, system.getOpenGLType());
	EXPECT_FALSE(system.hasFeature(OSystem::kFeatureGameOpenGL));
	EXPECT_FALSE(system.hasFeature(OSystem::kFeatureGameShaders));
	EXPECT_TRUE(system.listAntiAliasingLevels().empty());
	EXPECT_NE(nullptr, dynamic_cast<SurfaceSdlGraphicsManager *>(system.graphics()));
	EXPECT_EQ(0, system.combinedMode());
}

std::vector<std::string> g_watched;
void watchWarningsAndDetection(LogMessageType::Type type, int level, uint32, const char *text) {
	if (type == LogMessageType::kWarning || (type == LogMessageType::kDebug && level == 2))
		g_watched.push_back(text);
}

// Start-up says at level 2 that it looks for OpenGL, and that OpenGL is missing once however
// often the OpenGL output is asked for.
TEST_F(SdlGfxSwitchTest, MissingOpenGLIsSaidOnceAndTheDetectionIsLogged) {
	const int oldLevel = g_debugLevel;
	const Common::LogWatcher oldWatcher = Common::currentLogWatcher();
	g_debugLevel = 2;
	g_watched.clear();
	Common::installLogWatcher(watchWarningsAndDetection);
	ConfMan.set("gfx_mode", "OpenGL");
	SwitchProbeSystem &system = start();
	gameScreen(320, 200);
	for (int i = 0; i < 3; ++i) {
		system.beginGFXTransaction();
		system.setGraphicsMode("OpenGL");
		system.endGFXTransaction();
	}
	Common::installLogWatcher(oldWatcher);
	g_debugLevel = oldLevel;
	std::vector<std::string> detection, missing;
	for (const std::string &line : g_watched) {
		if (line.compare(0, 10, "SDL Video ") == 0)
			detection.push_back(line);
		if (line.find("OpenGL is not available") != std::string::npos)
			missing.push_back(line);
	}
	EXPECT_THAT(detection, testing::ElementsAre("SDL Video Detecting OpenGL Features...\n",
	                                            "SDL Video Detecting Anti-aliasing Support...\n",
	                                            "SDL Video OpenGL Feature Detection Complete\n"));
	EXPECT_THAT(missing, testing::ElementsAre("OpenGL is not available; the SDL surface output is used"));
}

// Feature 33 is the event source's flag: true at start, kept as it is set.
TEST_F(SdlGfxSwitchTest, FeatureThirtyThreeIsTheEventSourcesFlag) {
	SwitchProbeSystem &system = start();
	EXPECT_TRUE(system.getFeatureState(OSystem::kFeatureEventSourceFlag));
	system.setFeatureState(OSystem::kFeatureEventSourceFlag, false);
	EXPECT_FALSE(system.getFeatureState(OSystem::kFeatureEventSourceFlag));
	system.setFeatureState(OSystem::kFeatureEventSourceFlag, true);
	EXPECT_TRUE(system.getFeatureState(OSystem::kFeatureEventSourceFlag));
}

// A switch the new output refuses brings back the old one with its screen, inside the
// transaction that the caller closes.
TEST_F(SdlGfxSwitchTest, FailedSwitchRestoresThePreviousOutput) {
	SwitchProbeSystem &system = start(true);
	gameScreen(320, 200);
	system.beginGFXTransaction();
	EXPECT_FALSE(system.setGraphicsMode(1, 0));
	EXPECT_NE(nullptr, dynamic_cast<SurfaceSdlGraphicsManager *>(system.graphics()));
	EXPECT_EQ(0, system.combinedMode());
	EXPECT_EQ(320, system.getWidth());
	EXPECT_EQ(200, system.getHeight());
	EXPECT_EQ(OSystem::kTransactionSuccess, system.endGFXTransaction());
	system.updateScreen();
}

TEST_F(SdlGfxSwitchTest, MesaOffersOpenGLAndTheOutputsSwitch) {
	if (!inXChild())
		return;
	ConfMan.set("gfx_mode", "OpenGL");
	SwitchProbeSystem &system = start();
	EXPECT_EQ(1, system.getOpenGLType()) << "desktop OpenGL";
	EXPECT_TRUE(system.hasFeature(OSystem::kFeatureGameOpenGL)) << "a game may render through it";
	for (int32 samples : system.listAntiAliasingLevels())
		EXPECT_TRUE(samples == 2 || samples == 4 || samples == 8 || samples == 16 || samples == 32) << samples;
	OpenGLSdlGraphicsManager *gl = dynamic_cast<OpenGLSdlGraphicsManager *>(system.graphics());
	ASSERT_NE(nullptr, gl) << "the setting is matched whatever its case";
	EXPECT_EQ(1, system.combinedMode());
	gameScreen(320, 200);
	system.updateScreen();

	// To the surface output and back: the game size stays, and the new output is left
	// inside a transaction for the caller to close.
	system.beginGFXTransaction();
	ASSERT_TRUE(system.setGraphicsMode(0, 0));
	ASSERT_NE(nullptr, dynamic_cast<SurfaceSdlGraphicsManager *>(system.graphics()));
	EXPECT_EQ(OSystem::kTransactionSuccess, system.endGFXTransaction());
	EXPECT_EQ(320, system.getWidth());
	EXPECT_EQ(200, system.getHeight());
	system.beginGFXTransaction();
	ASSERT_TRUE(system.setGraphicsMode(1, 0));
	EXPECT_EQ(OSystem::kTransactionSuccess, system.endGFXTransaction());
	gl = dynamic_cast<OpenGLSdlGraphicsManager *>(system.graphics());
	ASSERT_NE(nullptr, gl);
	EXPECT_TRUE(gl->hasContext());
	EXPECT_EQ(320, system.getWidth());
	system.updateScreen();
	// The same kind only changes the mode.
	system.beginGFXTransaction();
	EXPECT_TRUE(system.setGraphicsMode(1, 0));
	EXPECT_EQ(gl, system.graphics());
	system.endGFXTransaction();
}

// The hotkey on the real keyboard road: X delivers ctrl+alt and the keypad's plus, the keymapper makes the
// action, and the OpenGL window grows by one step of the game size, as the X server says.
TEST_F(SdlGfxSwitchTest, CtrlAltPlusGrowsTheOpenGLWindow) {
	if (!inXChild())
		return;
	ConfMan.set("gfx_mode", "opengl");
	SwitchProbeSystem &system = start();
	OpenGLSdlGraphicsManager *gl = dynamic_cast<OpenGLSdlGraphicsManager *>(system.graphics());
	ASSERT_NE(nullptr, gl);
	gameScreen(320, 200);
	system.updateScreen();
	Common::Keymapper *keymapper = system.getEventManager()->getKeymapper();
	keymapper->registerHardwareInputSet(system.getHardwareInputSet(), nullptr);
	for (Common::Keymap *keymap : system.getGlobalKeymaps())
		keymapper->addGlobalKeymap(keymap);

	SDL_Window *window = gl->getWindow()->getSDLWindow();
	ASSERT_NE(nullptr, window);
	int w = 0, h = 0;
	SDL_GetWindowSize(window, &w, &h);
	EXPECT_EQ(640, w) << "half the 1280 desktop, at least 640";
	EXPECT_EQ(480, h);
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
	const std::string id = std::to_string((unsigned long)info.info.x11.window);

	// Events are handled until the condition holds, within a bound.
	auto pumpUntil = [&](const std::function<bool()> &done) {
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		Common::Event e;
		while (!done() && std::chrono::steady_clock::now() < deadline) {
			while (system.getEventManager()->pollEvent(e)) {
			}
			SDL_WaitEventTimeout(nullptr, 20);
		}
		return done();
	};
	ASSERT_EQ(0, TestSupport::runTool("xdotool windowactivate --sync " + id));
	ASSERT_TRUE(pumpUntil([] { return SDL_GetKeyboardFocus() != nullptr; }));
	// The server's own keymap turns ctrl+alt+KP_Add into a video-mode switch: the key is
	// given back its plain meaning first.
	ASSERT_EQ(0, TestSupport::runTool("xmodmap -e 'keycode 86 = KP_Add'"));
	ASSERT_EQ(0, TestSupport::runTool("xdotool key ctrl+alt+KP_Add"));
	ASSERT_TRUE(pumpUntil([&] {
		SDL_GetWindowSize(window, &w, &h);
		return w == 960;
	})) << w
	    << "x" << h << " scale " << gl->getWindowScale();
	EXPECT_EQ(3, gl->getWindowScale());
	// SDL knows its new size before the X server has carried the request out.
	std::string out;
	EXPECT_TRUE(pumpUntil([&] {
		out.clear();
		return TestSupport::runTool("xwininfo -id " + id, &out) == 0 && out.find("Width: 960") != std::string::npos;
	})) << out;
	EXPECT_NE(std::string::npos, out.find("Height: 600")) << out;
}

} // namespace

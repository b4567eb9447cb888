// The OpenGL SDL output's window policy without a window: the size asked of the window for
// a game, the desktop and the remembered settings, their bad values, the DPI guard, the
// delayed writing of remembered sizes, and the context kind from SDL's attributes.

#include "backends/fs/posix/posix-fs-factory.h"
#include "backends/fs/temp_tree.h"
#include "backends/graphics/openglsdl/openglsdl-graphics.h"
#include "common/config-manager.h"

#include "support/test_system.h"

#include <gmock/gmock.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

// Remembered sizes are written into a configuration file of the test's own.
class FileTestSystem : public TestSupport::TestSystem {
public:
	FileTestSystem() { _fsFactory = new POSIXFilesystemFactory(); }
	// Asking is what costs: the real system probes the driver with contexts on first ask.
	Common::Array<int32> listAntiAliasingLevels() const override {
		++levelQueries;
		return Common::Array<int32>(1, 4);
	}
	mutable int levelQueries = 0;
};

class PolicyManager : public OpenGLSdlGraphicsManager {
public:
	PolicyManager(SdlEventSource *s, SdlWindow *w) : OpenGLSdlGraphicsManager(s, w) {}

	Common::Rect desktop = Common::Rect(1920, 1080);
	bool engine = true;
	int windowW = 0, windowH = 0;
	uint32 ticks = 0;
	std::vector<std::pair<int, int>> asked;

	using OpenGLSdlGraphicsManager::setupVideoMode;

protected:
	bool setupWindowAndContext(int width, int height) override {
		asked.push_back({width, height});
		if (realWindow)
			return OpenGLSdlGraphicsManager::setupWindowAndContext(width, height);
		if (failures > 0) {
			--failures;
			return false;
		}
		return true;
	}
	Common::Rect getDesktopResolution() const override { return desktop; }
	bool engineRunning() const override { return engine; }
	void getDrawableSize(int &w, int &h) const override {
		w = windowW;
		h = windowH;
	}
	uint32 getTicks() const override { return ticks; }
	float windowDpiFactor() const override { return dpi; }

public:
	float dpi = 1.0f;
	int failures = 0;
	bool realWindow = false;
	Common::U32String message() const { return _osdMessageText; }
	bool redrawForced() const { return _forceRedraw; }
	void clearRedraw() { _forceRedraw = false; }
};

class OpenGLSdlWindowTest : public testing::Test {
protected:
	OpenGLSdlWindowTest() : _previous(g_system) {
		g_system = &_system;
		resetConfig();
	}
	void resetConfig() {
		Common::ConfigManager::destroy();
		const std::string ini = _tree.path("vantrel.ini");
		std::ofstream(ini.c_str()) << "";
		ConfMan.loadConfigFile(Common::Path(ini.c_str()), Common::Path());
	}
	~OpenGLSdlWindowTest() override {
		_m.reset();
		Common::ConfigManager::destroy();
		g_system = _previous;
	}
	PolicyManager *make(int desktopW, int desktopH) {
		_m.reset(new PolicyManager(&_source, &_window));
		_m->desktop = Common::Rect(desktopW, desktopH);
		return _m.get();
	}
	int confInt(const char *key) { return ConfMan.getInt(key, Common::ConfigManager::kApplicationDomain); }

	TestSupport::TempTree _tree;
	FileTestSystem _system;
	OSystem *_previous;
	SdlEventSource _source;
	SdlWindow _window;
	std::unique_ptr<PolicyManager> _m;
};

TEST_F(OpenGLSdlWindowTest, FirstWindowSizeFollowsTheDesktop) {
	struct Case {
		int desktopW, desktopH;
		int wantW, wantH;
	};
	const Case cases[] = {{1920, 1080, 960, 720}, {1024, 768, 640, 480}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.desktopW);
		_m.reset();
		resetConfig();
		PolicyManager *m = make(c.desktopW, c.desktopH);
		m->initSize(320, 200, nullptr); // window scale 2
		ASSERT_TRUE(m->setupVideoMode(320, 200, true, 0));
		ASSERT_EQ(m->asked.size(), 1u);
		EXPECT_EQ(m->asked[0], std::make_pair(c.wantW, c.wantH));
		EXPECT_EQ(confInt("last_window_width"), c.wantW);
		EXPECT_EQ(confInt("last_window_height"), c.wantH);
		EXPECT_TRUE(m->hasPendingSettings()) << "written after a quiet second, not at once";
	}
}

TEST_F(OpenGLSdlWindowTest, RememberedSizesAreTakenWithinTheDesktop) {
	const char *app = Common::ConfigManager::kApplicationDomain;
	struct Case {
		int rememberedW, rememberedH;
		uint gameW, gameH;
		bool resizable;
		int wantW, wantH;
	};
	const Case cases[] = {
	    {640, 480, 320, 200, true, 640, 480},        // max of remembered and twice the game
	    {640, 480, 4000, 3000, true, 1440, 1080},    // too large: shrunk to the desktop, shape kept
	    {4000, 3000, 320, 200, true, 1920, 1080},    // a remembered size beyond the desktop is cut to it
	    {0, 0, 320, 200, true, 640, 400},            // nothing usable: twice the game
	    {-5, 480, 320, 200, true, 640, 480},         // a negative width is no size
	    {100000, 480, 320, 200, true, 1920, 480},    // wider than the desktop
	    {4000, 3000, 4000, 3000, false, 4000, 3000}, // not resizable: exactly the request
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.rememberedW << "x" << c.rememberedH);
		_m.reset();
		resetConfig();
		ConfMan.setInt("last_window_width", c.rememberedW, app);
		ConfMan.setInt("last_window_height", c.rememberedH, app);
		PolicyManager *m = make(1920, 1080);
		m->initSize(c.gameW, c.gameH, nullptr);
		ASSERT_TRUE(m->setupVideoMode(c.gameW, c.gameH, c.resizable, 0));
		EXPECT_EQ(m->asked.back(), std::make_pair(c.wantW, c.wantH));
	}
}

TEST_F(OpenGLSdlWindowTest, WithoutAnEngineTheRememberedSizeAlone) {
	const char *app = Common::ConfigManager::kApplicationDomain;
	ConfMan.setInt("last_window_width", 700, app);
	ConfMan.setInt("last_window_height", 500, app);
	PolicyManager *m = make(1920, 1080);
	m->engine = false;
	m->initSize(320, 200, nullptr);
	ASSERT_TRUE(m->setupVideoMode(320, 200, true, 0));
	EXPECT_EQ(m->asked.back(), std::make_pair(700, 500));
}

TEST_F(OpenGLSdlWindowTest, ResizesAreWrittenAfterAQuietSecond) {
	PolicyManager *m = make(1920, 1080);
	ConfMan.setInt("last_window_width", 640, Common::ConfigManager::kApplicationDomain);
	ConfMan.setInt("last_window_height", 480, Common::ConfigManager::kApplicationDomain);
	m->windowW = 800;
	m->windowH = 600;
	m->ticks = 5000;
	m->notifyResize(800, 600);
	m->ticks = 5500;
	m->windowW = 810;
	m->notifyResize(810, 600);
	EXPECT_EQ(confInt("last_window_width"), 810) << "kept in memory at once";
	EXPECT_TRUE(m->hasPendingSettings());
	m->ticks = 6400;
	m->updateScreen();
	EXPECT_TRUE(m->hasPendingSettings()) << "less than a second since the last resize";
	m->ticks = 6500;
	m->updateScreen();
	EXPECT_FALSE(m->hasPendingSettings());
	std::ifstream in(_tree.path("vantrel.ini").c_str());
	const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	EXPECT_NE(text.find("last_window_width=810"), std::string::npos) << text;
}

// "force_frame_update" forces a frame once its interval has gone by on the manager's clock.
TEST_F(OpenGLSdlWindowTest, ForcedFramesFollowTheClock) {
	ConfMan.setInt("force_frame_update", 100, Common::ConfigManager::kApplicationDomain);
	PolicyManager *m = make(1920, 1080);
	m->ticks = 1000;
	m->clearRedraw();
	m->updateScreen();
	EXPECT_TRUE(m->redrawForced());
	m->clearRedraw();
	m->ticks = 1100;
	m->updateScreen();
	EXPECT_FALSE(m->redrawForced()) << "not more than the interval yet";
	m->ticks = 1101;
	m->updateScreen();
	EXPECT_TRUE(m->redrawForced());
}

// The multisample levels are asked for only when a window wants them. (The dummy driver has
// no OpenGL: the window itself is not made.)
TEST_F(OpenGLSdlWindowTest, MultisampleLevelsAreAskedForOnlyWhenWanted) {
	for (const int samples : {0, 4}) {
		SCOPED_TRACE(samples);
		PolicyManager *m = make(1920, 1080);
		m->realWindow = true;
		_system.levelQueries = 0;
		EXPECT_FALSE(m->setupVideoMode(320, 200, true, samples));
		EXPECT_EQ(_system.levelQueries > 0, samples > 0);
		EXPECT_LE(_system.levelQueries, 1) << "one window asks once";
	}
}

// A hotkey resize that cannot be made goes back to the old scale with a message; the run goes on.
TEST_F(OpenGLSdlWindowTest, FailedHotkeyResizeRestoresTheScale) {
	PolicyManager *m = make(1920, 1080);
	m->initSize(320, 200, nullptr);
	ASSERT_TRUE(m->setupVideoMode(320, 200, true, 0));
	m->windowW = 640;
	m->windowH = 400;
	Common::Event e;
	e.type = Common::EVENT_CUSTOM_BACKEND_ACTION_START;
	e.customType = kActionIncreaseScaleFactor;
	m->asked.clear();
	ASSERT_TRUE(m->notifyEvent(e));
	EXPECT_EQ(m->getWindowScale(), 3);
	EXPECT_EQ(m->asked.back(), std::make_pair(960, 600));
	EXPECT_EQ(m->message().encode(), "Resolution: 640x400");

	m->failures = 1;
	m->asked.clear();
	ASSERT_TRUE(m->notifyEvent(e));
	EXPECT_EQ(m->getWindowScale(), 3) << "the scale before the failed step";
	ASSERT_EQ(m->asked.size(), 2u);
	EXPECT_EQ(m->asked[0], std::make_pair(960, 600)) << "640 / 320 + 1 = 3 again: the drawable did not grow";
	EXPECT_EQ(m->asked[1], std::make_pair(960, 600));
	EXPECT_EQ(m->message().encode(), "Could not resize the window");
	EXPECT_EQ(_system.quitCount(), 0);

	// Smaller from scale 1 stays at 1.
	m->windowW = 320;
	m->windowH = 200;
	e.customType = kActionDecreaseScaleFactor;
	ASSERT_TRUE(m->notifyEvent(e));
	EXPECT_EQ(m->getWindowScale(), 1);
}

// A factor out of reason is replaced (by 2, as the resize rule says); not a number reads as 1.
TEST_F(OpenGLSdlWindowTest, UnreasonableDpiFactors) {
	struct Case {
		float dpi;
		int wantW;
		bool warned;
	};
	const Case cases[] = {
	    {0.0f, 400, true}, {-3.0f, 400, true}, {1000.0f, 400, true}, {NAN, 800, false}, {2.0f, 400, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.dpi);
		_system.clearLog();
		PolicyManager *m = make(1920, 1080);
		m->dpi = c.dpi;
		m->windowW = 800;
		m->windowH = 600;
		m->notifyResize(800, 600);
		EXPECT_EQ(confInt("last_window_width"), c.wantW);
		bool warned = false;
		for (const TestSupport::LogLine &l : _system.logLines())
			warned |= l.text.find("Unreasonable DPI scale factor") != std::string::npos;
		EXPECT_EQ(warned, c.warned);
	}
}

TEST_F(OpenGLSdlWindowTest, FeaturesAndContextKind) {
	PolicyManager *m = make(1920, 1080);
	EXPECT_TRUE(m->hasFeature(OSystem::kFeatureScreenRotation));
	EXPECT_TRUE(m->hasFeature(OSystem::kFeatureIconifyWindow));
	EXPECT_TRUE(m->hasFeature(OSystem::kFeatureFullscreen));
	m->setFeatureState(OSystem::kFeatureIconifyWindow, false); // does nothing
	// SDL's video is not up: the attribute queries fail and desktop GL 1.3 is asked for.
	EXPECT_EQ(m->getContextType(), OpenGL::kContextGL);
	m->initSize(640, 480, nullptr);
	EXPECT_EQ(m->getWindowScale(), 1);
}

// "vsync" is read through the whole lookup, its registered default included.
TEST_F(OpenGLSdlWindowTest, VerticalSyncFollowsTheSettingOrItsDefault) {
	const struct {
		const char *value; // nullptr: not set
		bool want;
	} cases[] = {{nullptr, true}, {"false", false}, {"true", true}};
	for (const auto &c : cases) {
		resetConfig();
		ConfMan.registerDefault("vsync", true);
		if (c.value)
			ConfMan.set("vsync", c.value, Common::ConfigManager::kTransientDomain);
		EXPECT_EQ(make(1920, 1080)->getFeatureState(OSystem::kFeatureVerticalSync), c.want)
		    << (c.value ? c.value : "unset");
	}
}

} // namespace

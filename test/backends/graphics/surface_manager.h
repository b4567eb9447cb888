#ifndef TEST_BACKENDS_GRAPHICS_SURFACE_MANAGER_H
#define TEST_BACKENDS_GRAPHICS_SURFACE_MANAGER_H

// The SDL surface manager on SDL's video driver of the environment (dummy under ctest), with
// a test clock, failures to order, and a system object that offers fullscreen and vsync.

#include "backends/graphics/surfacesdl/surfacesdl-graphics.h"

#include "backends/fs/posix/posix-fs-factory.h"
#include "common/config-manager.h"
#include "common/text-to-speech.h"
#include "support/test_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class GfxTestSystem : public TestSupport::TestSystem {
public:
	// Translations and screenshots reach the files.
	GfxTestSystem() { _fsFactory = new POSIXFilesystemFactory(); }
	bool hasFeature(Feature f) override { return f == kFeatureFullscreen || f == kFeatureVerticalSync; }
	// The system's text-to-speech manager from now on; the system owns it.
	void installSpeech(Common::TextToSpeechManager *speech) {
		delete _textToSpeechManager;
		_textToSpeechManager = speech;
	}
};

class TestSurfaceManager : public SurfaceSdlGraphicsManager {
public:
	explicit TestSurfaceManager(SdlWindow *window) : SurfaceSdlGraphicsManager(nullptr, window) {}

	uint32 ticks = 0;
	int failVideoModes = 0; // how many of the next video modes fail
	bool refuseVsync = false;
	int rendererAttempts = 0;
	bool softwareRenderer = true; // false: SDL's first choice (OpenGL through Mesa under Xvfb)

	using SurfaceSdlGraphicsManager::convertSDLPixelFormat;
	using SurfaceSdlGraphicsManager::fixupResolutionForAspectRatio;
	int hardwareWidth() const { return _videoMode.hardwareWidth; }
	int hardwareHeight() const { return _videoMode.hardwareHeight; }
	bool cursorNeedsRedraw() const { return _cursorNeedsRedraw; }
	const MousePos &mouseState() const { return _mouseCurState; }
	void setCursorPos(int x, int y) {
		_cursorX = x;
		_cursorY = y;
		_cursorNeedsRedraw = true;
	}
	SDL_Renderer *renderer() const { return _renderer; }
	SDL_Surface *overlaySurface() const { return _overlayscreen; }
	using SurfaceSdlGraphicsManager::redrawHardwareSurface;

protected:
	uint32 getTicks() const override { return ticks; }
	SDL_Surface *SDL_SetVideoMode(int width, int height, int bpp, uint32 flags) override {
		if (failVideoModes > 0) {
			--failVideoModes;
			SDL_SetError("refused by the test");
			return nullptr;
		}
		return SurfaceSdlGraphicsManager::SDL_SetVideoMode(width, height, bpp, flags);
	}
	SDL_Renderer *createRenderer(SDL_Window *window, uint32 flags) override {
		++rendererAttempts;
		if (refuseVsync && (flags & SDL_RENDERER_PRESENTVSYNC))
			return nullptr;
		// Software rendering: the same on every machine, readable back.
		if (!softwareRenderer)
			return SDL_CreateRenderer(window, -1, flags & ~SDL_RENDERER_PRESENTVSYNC);
		return SDL_CreateRenderer(window, -1, (flags & ~SDL_RENDERER_PRESENTVSYNC) | SDL_RENDERER_SOFTWARE);
	}
};

// One SDL video session, a window wrapper, a system object and clean graphics settings.
class SurfaceManagerTest : public ::testing::Test {
protected:
	void SetUp() override {
		_previous = g_system;
		g_system = &_system;
		ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
		// Every test starts from the defaults below: no setting of an earlier test is left.
		Common::ConfigManager::destroy();
		for (const char *key : kKeys)
			ConfMan.registerDefault(key, "");
		ConfMan.registerDefault("aspect_ratio", false);
		ConfMan.registerDefault("fullscreen", false);
		ConfMan.registerDefault("filtering", false);
		ConfMan.registerDefault("vsync", false);
		ConfMan.registerDefault("scale_factor", -1);
		_window = new SdlWindow();
	}
	void TearDown() override {
		delete _manager;
		_manager = nullptr;
		delete _window;
		_window = nullptr;
		Common::ConfigManager::destroy();
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		g_system = _previous;
	}

	void setting(const char *key, const char *value) { ConfMan.set(key, value, ConfMan.kApplicationDomain); }

	TestSurfaceManager &manager() {
		if (!_manager)
			_manager = new TestSurfaceManager(_window);
		return *_manager;
	}

	// One transaction with the size (8-bit), scaler factor and aspect correction.
	OSystem::TransactionError start(int w, int h, int factor, bool aspect,
	                                const Graphics::PixelFormat *format = nullptr) {
		TestSurfaceManager &m = manager();
		m.beginGFXTransaction();
		m.initSize(w, h, format);
		m.setScaler(0, factor);
		m.setFeatureState(OSystem::kFeatureAspectCorrection, aspect);
		return m.endGFXTransaction();
	}

	std::vector<std::string> warnings() const {
		std::vector<std::string> out;
		for (const TestSupport::LogLine &line : _system.logLines())
			if (line.type == LogMessageType::kWarning)
				out.push_back(line.text);
		return out;
	}

	// Pixels of the hardware surface.
	uint16 hwPixel(int x, int y) {
		SDL_Surface *s = manager().getHardwareSurface();
		return *(const uint16 *)((const uint8 *)s->pixels + y * s->pitch + x * 2);
	}

	static constexpr const char *kKeys[] = {"desired_screen_aspect_ratio", "screenshotpath",
	                                        "disable_saved_screenshot_osd", "scaler", "use_sdl_debug_focusrect"};

	GfxTestSystem _system;
	OSystem *_previous = nullptr;
	SdlWindow *_window = nullptr;
	TestSurfaceManager *_manager = nullptr;
};

#endif

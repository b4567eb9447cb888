/*
 * Puts the OpenGL output into an SDL window: it picks a context version, works out a window size,
 * makes the window and context, and swaps finished frames. A mode change enters at setupVideoMode,
 * which settles a logical size and hands it to setupWindowAndContext. Hotkeys and discrete resizes
 * change the scale or full-screen size first and then call the latter directly. Logical sizes
 * become drawable pixels only after the window exists, and those pixels are what handleResizeImpl
 * receives. Window settings are changed in memory at once and flushed to disk later, from
 * updateScreen or on deactivation.
 */
#include "backends/graphics/openglsdl/openglsdl-graphics.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "graphics/opengl/context.h"
#include "graphics/scalerplugin.h"

#include <cmath>

namespace {

const uint32 kWindowFlagsGL = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
// The desktop flag already contains the plain full-screen bit, so a nonzero test against this mask
// matches either kind of full screen.
const uint32 kFullscreenFlags = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP;

// Looks only in the application domain, so a value set for a single game has no effect here; a
// missing key reads as false.
bool appBool(const Common::ConfigKey &key) {
	const char *app = Common::ConfigManager::kApplicationDomain;
	return ConfMan.getBoolOr(key, false, app);
}

// Rounds to nearest, halves away from zero. Sizes divided by a fractional DPI factor would
// otherwise lose a pixel to truncation, such as 639.99 becoming 639.
int roundToInt(float v) {
	return (int)lroundf(v);
}

// The window's own format and the matching one with alpha. Both go to notifyContextCreate as the
// defaults for a new context.
struct FormatPair {
	Graphics::PixelFormat window, alpha;
};

} // namespace

OpenGLSdlGraphicsManager::OpenGLSdlGraphicsManager(SdlEventSource *eventSource, SdlWindow *window)
    : SdlGraphicsManager(eventSource, window), _glContextProfileMask(0), _glContextMajor(0), _glContextMinor(0),
      _contextType(OpenGL::kContextGL), _glContext(nullptr), _resizable(true), _antialiasing(0),
      _contextAntialiasing(-1), _unofferedAntialiasing(0), _forcedFrameInterval(0), _lastForcedFrame(0),
      _requestedWidth(0), _requestedHeight(0), _windowScale(2), _vsync(false), _fullscreen(false), _fullscreenWidth(0),
      _fullscreenHeight(0), _settingsPending(false), _settingsChangedAt(0) {
	// A failed query leaves the version unknown, so a fixed one is chosen below. If the profile
	// query itself fails, the mask is zeroed and the desktop GL 1.3 branch is taken, not the ES
	// 1.1 one.
	bool failed = false;
	if (SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &_glContextProfileMask) != 0) {
		_glContextProfileMask = 0;
		failed = true;
	}
	if (SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &_glContextMajor) != 0)
		failed = true;
	if (SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &_glContextMinor) != 0)
		failed = true;
	if (failed) {
		if (_glContextProfileMask == SDL_GL_CONTEXT_PROFILE_ES) {
			_glContextMajor = 1;
			_glContextMinor = 1;
			_contextType = OpenGL::kContextGLES;
		} else {
			_glContextProfileMask = 0;
			_glContextMajor = 1;
			_glContextMinor = 3;
			_contextType = OpenGL::kContextGL;
		}
	} else if (_glContextProfileMask == SDL_GL_CONTEXT_PROFILE_ES) {
		// ES 2 and later are programmed through shaders, while ES 1.x has the fixed pipeline, so
		// the major version alone decides the type.
		_contextType = _glContextMajor > 1 ? OpenGL::kContextGLES2 : OpenGL::kContextGLES;
	} else if (_glContextProfileMask == SDL_GL_CONTEXT_PROFILE_CORE) {
		// The fixed and legacy calls of the output need a compatibility context.
		_glContextProfileMask = 0;
		_glContextMajor = 1;
		_glContextMinor = 3;
		_contextType = OpenGL::kContextGL;
	} else {
		_contextType = OpenGL::kContextGL;
	}

	_vsync = ConfMan.getBoolOr(Settings::kVsync, false);
	ConfMan.registerDefault(Settings::kOpenglDiscreteWindowResolutions);

	// The desktop size is the single full-screen mode entered here. An empty rectangle, as without
	// a window, leaves the list empty, and setupWindowAndContext then has its own fallback.
	const Common::Rect desktop = getDesktopResolution();
	if (!desktop.isEmpty()) {
		VideoMode mode = {desktop.width(), desktop.height()};
		_fullscreenModes.push_back(mode);
	}

	if (ConfMan.hasKey(Settings::kForceFrameUpdate))
		_forcedFrameInterval = ConfMan.getInt(Settings::kForceFrameUpdate, Common::ConfigManager::kApplicationDomain);

	const char *app = Common::ConfigManager::kApplicationDomain;
	// The remembered size counts only when both halves are present; otherwise the desktop size is
	// used, which may be 0 x 0 and is resolved when full screen is first set up.
	if (ConfMan.hasKey(Settings::kLastFullscreenModeWidth, app) &&
	    ConfMan.hasKey(Settings::kLastFullscreenModeHeight, app)) {
		_fullscreenWidth = ConfMan.getInt(Settings::kLastFullscreenModeWidth, app);
		_fullscreenHeight = ConfMan.getInt(Settings::kLastFullscreenModeHeight, app);
	} else {
		_fullscreenWidth = desktop.width();
		_fullscreenHeight = desktop.height();
	}
}

OpenGLSdlGraphicsManager::~OpenGLSdlGraphicsManager() {
	// Nothing is written here: at exit the configuration may be gone already, and writing a
	// fresh one would replace the user's file. The system object flushes before it ends.
	if (_glContext) {
		// The base class is told while the context still exists; after the delete, no GL object of
		// it could be released.
		notifyContextDestroy();
		SDL_GL_DeleteContext(_glContext);
		_glContext = nullptr;
	}
}

void OpenGLSdlGraphicsManager::deactivateManager() {
	// Pending settings are written before the base class lets go of its part.
	flushSettings();
	SdlGraphicsManager::deactivateManager();
}

void OpenGLSdlGraphicsManager::flushSettings() {
	// Without the system object or the configuration the call does nothing and the pending mark
	// stays set.
	if (!_settingsPending || !g_system || !Common::ConfigManager::hasInstance())
		return;
	_settingsPending = false;
	ConfMan.flushToDisk();
}

void OpenGLSdlGraphicsManager::rememberSettings() {
	// Each change restarts the clock, so a burst of resize events ends in one write, about a
	// second after the last of them.
	_settingsPending = true;
	_settingsChangedAt = getTicks();
}

Common::Rect OpenGLSdlGraphicsManager::getDesktopResolution() const {
	return _window ? _window->getDesktopResolution() : Common::Rect();
}

void OpenGLSdlGraphicsManager::getDrawableSize(int &width, int &height) const {
	// Physical pixels, which on a high-DPI display exceed the logical window size. Both stay 0
	// without a window, and callers rely on that instead of a failure code.
	width = height = 0;
	if (_window && _window->getSDLWindow())
		SDL_GL_GetDrawableSize(_window->getSDLWindow(), &width, &height);
}

float OpenGLSdlGraphicsManager::windowDpiFactor() const {
	return _window ? _window->getSdlDpiScalingFactor() : 1.0f;
}

float OpenGLSdlGraphicsManager::dpiFactor() const {
	// Used as a divisor, so NaN, zero and negative factors become 1. notifyResize takes the raw
	// factor and applies its own limits.
	const float f = windowDpiFactor();
	return (std::isnan(f) || f <= 0.0f) ? 1.0f : f;
}

// --- Features

bool OpenGLSdlGraphicsManager::hasFeature(OSystem::Feature f) const {
	switch ((int)f) {
		case OSystem::kFeatureFullscreen:
		case OSystem::kFeatureIconifyWindow:
		case OSystem::kFeatureVerticalSync:
		case OSystem::kFeatureScreenRotation:
			return true;
		default:
			return OpenGL::OpenGLGraphicsManager::hasFeature(f);
	}
}

void OpenGLSdlGraphicsManager::setFeatureState(OSystem::Feature f, bool enable) {
	switch ((int)f) {
		case OSystem::kFeatureFullscreen:
			// The flag only records the wish; the window follows when setupWindowAndContext next
			// runs. The assertion keeps such a change inside a transaction.
			assert(isInTransaction());
			_fullscreen = enable;
			break;
		case OSystem::kFeatureVerticalSync:
			assert(isInTransaction());
			_vsync = enable;
			break;
		case OSystem::kFeatureIconifyWindow:
			if (enable && _window)
				_window->iconifyWindow();
			break;
		default:
			OpenGL::OpenGLGraphicsManager::setFeatureState(f, enable);
			break;
	}
}

bool OpenGLSdlGraphicsManager::getFeatureState(OSystem::Feature f) const {
	switch ((int)f) {
		case OSystem::kFeatureFullscreen:
			// A live window is asked directly, so the answer can differ from _fullscreen between
			// the request and the window's update. Only without a window does the request itself
			// count.
			if (_window && _window->getSDLWindow())
				return (SDL_GetWindowFlags(_window->getSDLWindow()) & kFullscreenFlags) != 0;
			return _fullscreen;
		case OSystem::kFeatureVerticalSync:
			return _vsync;
		default:
			return OpenGL::OpenGLGraphicsManager::getFeatureState(f);
	}
}

void OpenGLSdlGraphicsManager::initSize(uint w, uint h, const Graphics::PixelFormat *format) {
	// Games up to 320 pixels wide start at double size, wider ones at their own: 320 x 200 asks
	// for at least 640 x 400, while 640 x 480 stays as it is.
	_windowScale = w < 321 ? 2 : 1;
	if (appBool(Settings::kDumperForceResize))
		notifyResize(w, h);
	OpenGL::OpenGLGraphicsManager::initSize(w, h, format);
}

float OpenGLSdlGraphicsManager::getHiDPIScreenFactor() const {
	return _window ? _window->getDpiScalingFactor() : 1.0f;
}

// --- Frames

void OpenGLSdlGraphicsManager::updateScreen() {
	if (_forcedFrameInterval != 0) {
		const uint32 now = getTicks();
		// A redraw that is due anyway restarts the interval, so a forced one comes only after a
		// stretch without any. The signed difference below also holds when the tick counter wraps.
		if (_forceRedraw)
			_lastForcedFrame = now;
		else if ((int32)(now - _lastForcedFrame) > _forcedFrameInterval) {
			_forceRedraw = true;
			_lastForcedFrame = now;
		}
	}
	// Flushing happens here, between frames, once the settings have been left alone for 1000
	// ticks.
	if (_settingsPending && getTicks() - _settingsChangedAt >= 1000)
		flushSettings();
	OpenGL::OpenGLGraphicsManager::updateScreen();
}

void OpenGLSdlGraphicsManager::presentFrame() {
	if (_window && _window->getSDLWindow())
		SDL_GL_SwapWindow(_window->getSDLWindow());
}

void OpenGLSdlGraphicsManager::handleResizeImpl(const int width, const int height) {
	OpenGL::OpenGLGraphicsManager::handleResizeImpl(width, height);
	SdlGraphicsManager::handleResizeImpl(width, height);
}

void OpenGLSdlGraphicsManager::destroyingWindow() {
	if (!_glContext)
		return;
	// The context goes before its window does. The count of -1 then marks that no context exists,
	// so a later setup does not compare against the old one's samples.
	notifyContextDestroy();
	SDL_GL_DeleteContext(_glContext);
	_glContext = nullptr;
	_contextAntialiasing = -1;
}

// --- Window size

bool OpenGLSdlGraphicsManager::setupVideoMode(uint width, uint height, bool resizable, int antialiasing) {
	// The unscaled game size is kept because discrete resizes, hotkeys and the recovery path all
	// multiply it by a scale again later.
	_requestedWidth = width;
	_requestedHeight = height;
	const Common::Rect desktop = getDesktopResolution();
	const int desktopW = desktop.width(), desktopH = desktop.height();
	int w = (int)width, h = (int)height;

	// The size kept from earlier runs, within the desktop; the first run writes its choice.
	auto remembered = [&]() {
		const char *app = Common::ConfigManager::kApplicationDomain;
		if (ConfMan.hasKey(Settings::kLastWindowWidth, app) && ConfMan.hasKey(Settings::kLastWindowHeight, app)) {
			w = ConfMan.getInt(Settings::kLastWindowWidth, app);
			h = ConfMan.getInt(Settings::kLastWindowHeight, app);
			// A stored height of 0 is replaced before clipping, which would otherwise turn it into
			// a window one pixel high.
			if (h == 0)
				h = 100;
			if (desktopW > 0 && desktopH > 0) {
				w = CLIP(w, 1, desktopW);
				h = CLIP(h, 1, desktopH);
			} else {
				w = MAX(w, 1);
				h = MAX(h, 1);
			}
		} else {
			// Half the desktop width but at least 640, in 4:3. A 1920-wide desktop gives 960 x
			// 720; an unknown desktop counts as 0 and gives 640 x 480.
			w = (int)MAX<uint>((uint)desktopW / 2, 640);
			h = w * 3 / 4;
			ConfMan.setInt(Settings::kLastWindowWidth, w, app);
			ConfMan.setInt(Settings::kLastWindowHeight, h, app);
			rememberSettings();
		}
	};

	// Without a running game, or with a 3D game that draws at any size, the window need not relate
	// to the game size, so the remembered size is used without a scaled minimum.
	const bool free = !engineRunning() || (hasRenderer3D() && engineDrawsAnySize());
	if (free) {
		if (!_fullscreen)
			remembered();
	} else if (_fullscreen) {
		w = MAX<int>(w, width * _windowScale);
		h = MAX<int>(h, height * _windowScale);
	} else if (ConfMan.getBool(Settings::kOpenglDiscreteWindowResolutions)) {
		int dw = 0, dh = 0;
		getDrawableSize(dw, dh);
		const float dpi = dpiFactor();
		const int logicalW = roundToInt(dw / dpi), logicalH = roundToInt(dh / dpi);
		// The larger whole multiple that fits either side of the present window is kept. A 1280 x
		// 960 drawable at DPI factor 2 is 640 x 480 logical; a 320 x 200 game gives max(2, 2) = 2,
		// hence 640 x 400. Without a window both quotients are 0 and the next line raises the
		// scale to 1.
		int scale = MAX<int>(width ? logicalW / (int)width : 0, height ? logicalH / (int)height : 0);
		scale = MAX(scale, 1);
		_windowScale = scale;
		w = (int)width * scale;
		h = (int)height * scale;
		if (h == 0)
			h = 100;
	} else {
		// The remembered size may be larger than the scaled game but not smaller: 500 x 300 with a
		// 320 x 200 game at scale 2 becomes 640 x 400.
		remembered();
		w = MAX<int>(w, width * _windowScale);
		h = MAX<int>(h, height * _windowScale);
	}

	if (w > 0 && h > 0 && desktopW > 0 && desktopH > 0) {
		// The ratio is taken once, before either side is cut, so both steps keep the same shape.
		// 2560 x 1600 on a 1920 x 1080 desktop goes to 1920 x 1200, then to 1728 x 1080.
		const float ratio = (float)w / h;
		if (w > desktopW) {
			w = desktopW;
			h = (int)(desktopW / ratio);
		}
		if (h > desktopH) {
			h = desktopH;
			w = (int)(desktopH * ratio);
		}
	}

	// A fixed-size window gets exactly the requested size, overriding the remembered size, the
	// scale and the desktop limit above.
	if (!resizable) {
		w = (int)width;
		h = (int)height;
	}
	// Kept in members because hotkeys and discrete resizes call setupWindowAndContext again
	// without passing these two.
	_resizable = resizable;
	_antialiasing = antialiasing;
	return setupWindowAndContext(w, h);
}

// Takes a logical size and makes or updates the window, then binds the kept context or creates
// one. Returns false only when no candidate format works, even without multisampling.
bool OpenGLSdlGraphicsManager::setupWindowAndContext(int width, int height) {
	// The levels cost probe contexts on first ask: a window without multisampling, made
	// after one without it, never asks.
	const bool wantAA = _antialiasing > 0 || _contextAntialiasing > 0;
	const Common::Array<int32> levels =
	    wantAA && g_system ? g_system->listAntiAliasingLevels() : Common::Array<int32>();
	const bool aaSupported = !levels.empty();
	int samples = aaSupported ? _antialiasing : 0;
	int unoffered = 0;
	if (samples > 0) {
		// A count the driver never offered would only fail or give another one.
		bool offered = false;
		for (int32 level : levels)
			offered |= level == samples;
		if (!offered) {
			unoffered = samples;
			samples = 0;
		}
	}
	// Said once while the same count is asked: those modes keep the window as it is.
	if (unoffered && unoffered != _unofferedAntialiasing)
		warning("Anti-aliasing with %d samples is not supported; drawing without it", unoffered);
	// Zero is stored too, so once a supported count has been used, a later unsupported one is
	// reported again.
	_unofferedAntialiasing = unoffered;
	// Against the samples the context would be made with, not those asked for.
	if (aaSupported && _glContext && _contextAntialiasing != samples && _window)
		_window->destroyWindow();

	if (_fullscreen) {
		// A size missing from a non-empty list is replaced by the last mode. A zero side takes the
		// last mode, or the requested game size if the list is empty; a nonzero size with an empty
		// list is kept.
		if (_fullscreenWidth != 0 && _fullscreenHeight != 0 && !_fullscreenModes.empty()) {
			bool found = false;
			for (const VideoMode &m : _fullscreenModes)
				if (m.width == _fullscreenWidth && m.height == _fullscreenHeight)
					found = true;
			if (!found) {
				_fullscreenWidth = _fullscreenModes.back().width;
				_fullscreenHeight = _fullscreenModes.back().height;
			}
		} else if (_fullscreenWidth == 0 || _fullscreenHeight == 0) {
			if (!_fullscreenModes.empty()) {
				_fullscreenWidth = _fullscreenModes.back().width;
				_fullscreenHeight = _fullscreenModes.back().height;
			} else {
				_fullscreenWidth = (int)_requestedWidth;
				_fullscreenHeight = (int)_requestedHeight;
			}
		}
		const char *app = Common::ConfigManager::kApplicationDomain;
		ConfMan.setInt(Settings::kLastFullscreenModeWidth, _fullscreenWidth, app);
		ConfMan.setInt(Settings::kLastFullscreenModeHeight, _fullscreenHeight, app);
	}

	Common::Array<FormatPair> candidates;
	// A live window with a known format has just that pair to try. A first window may step down
	// from 24-bit colour to 5-6-5 and then 5-5-5-1.
	if (_window && _window->getSDLWindow() && getDefaultFormat().bytesPerPixel != 0) {
		candidates.push_back({getDefaultFormat(), getDefaultFormatAlpha()});
	} else {
		candidates.push_back(
		    {Graphics::PixelFormat(3, 8, 8, 8, 0, 0, 8, 16, 0), Graphics::PixelFormat(4, 8, 8, 8, 8, 0, 8, 16, 24)});
		candidates.push_back(
		    {Graphics::PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0), Graphics::PixelFormat(2, 5, 5, 5, 1, 11, 6, 1, 0)});
		candidates.push_back(
		    {Graphics::PixelFormat(2, 5, 5, 5, 1, 11, 6, 1, 0), Graphics::PixelFormat(2, 5, 5, 5, 1, 11, 6, 1, 0)});
	}

	int used = -1;
	// Each pass tries the candidates in order until used holds an index. If none works with
	// multisampling, a second pass runs without it, and after that the setup fails.
	for (;;) {
		for (uint i = 0; i < candidates.size() && used < 0; ++i) {
			const Graphics::PixelFormat &f = candidates[i].window;
			// These attributes are global SDL state read when a window and its context are
			// created, so they are reset and set again for each candidate before
			// createOrUpdateWindow.
			SDL_GL_ResetAttributes();
			SDL_GL_SetAttribute(SDL_GL_RED_SIZE, f.rBits());
			SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, f.gBits());
			SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, f.bBits());
			SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, f.aBits());
			SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, _contextType == OpenGL::kContextGLES ? 16 : 24);
			SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
			SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
			if (aaSupported) {
				SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
				SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
			}
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, _glContextProfileMask);
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, _glContextMajor);
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, _glContextMinor);

			uint32 flags = kWindowFlagsGL;
			if (_resizable)
				flags |= SDL_WINDOW_RESIZABLE;
			int w = width, h = height;
			if (_fullscreen) {
				// On X11 a missing window is first made at the windowed size, and the call below
				// then switches it to full screen. The driver name can be null, hence the empty
				// string.
				if (_window && !_window->getSDLWindow() &&
				    !strcmp(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "", "x11"))
					createOrUpdateWindow(width, height, flags);
				w = _fullscreenWidth;
				h = _fullscreenHeight;
				flags |= kFullscreenFlags;
			} else if (appBool(Settings::kWindowMaximized)) {
				flags |= SDL_WINDOW_MAXIMIZED;
			}
			if (!createOrUpdateWindow(w, h, flags))
				continue;

			const int interval = _vsync ? 1 : 0;
			// A window made anew has no current context: the one kept is bound to it again, so
			// that shaders compiled for the new mode reach the context that draws it.
			if (_glContext && SDL_GL_MakeCurrent(_window->getSDLWindow(), _glContext) != 0) {
				// A context that cannot be bound is dropped here, and with _glContext null the
				// code falls through to creating a new one for the same candidate.
				warning("SDL_GL_MakeCurrent failed: %s", SDL_GetError());
				notifyContextDestroy();
				SDL_GL_DeleteContext(_glContext);
				_glContext = nullptr;
			}
			// A kept context still holds its textures and shaders, so notifyContextCreate is not
			// called for it; only the swap interval is applied again.
			if (_glContext) {
				_contextAntialiasing = samples;
				if (SDL_GL_SetSwapInterval(interval) != 0)
					warning("Unable to %s VSync: %s", _vsync ? "enable" : "disable", SDL_GetError());
				used = (int)i;
				break;
			}
			_glContext = createContext(_window->getSDLWindow(), f, samples);
			if (!_glContext) {
				warning("SDL_GL_CreateContext failed: %s", SDL_GetError());
				continue;
			}
			_contextAntialiasing = samples;
			// Failing to set the swap interval costs only the synchronisation, so it warns and the
			// context is still used.
			if (SDL_GL_SetSwapInterval(interval) != 0)
				warning("Unable to %s VSync: %s", _vsync ? "enable" : "disable", SDL_GetError());
			notifyContextCreate(_contextType, new OpenGL::Backbuffer(), candidates[i].window, candidates[i].alpha);
			used = (int)i;
		}
		if (used >= 0)
			break;
		// used is still -1 here, so the next pass starts again at the best colour format:
		// multisampling is given up only after every format was tried with it.
		if (samples > 0) {
			samples = 0;
			continue;
		}
		return false;
	}

	// The real drawable is read back, as it can differ from the size asked for: 640 x 400 at DPI
	// factor 2 draws into 1280 x 800 pixels.
	int dw = 0, dh = 0;
	getDrawableSize(dw, dh);
	_windowWidth = dw;
	_windowHeight = dh;
	handleResizeImpl(dw, dh);

	const bool lostAA = _antialiasing >= 1 && _contextAntialiasing == 0;
	if (used != 0 || lostAA) {
		const Graphics::PixelFormat &first = candidates[0].window, &got = candidates[used].window;
		// Each loss is 8 minus the channel's bits, so 32 minus their sum is the colour depth:
		// 8-8-8 without alpha gives 32 - 8 = 24, and 5-6-5 gives 32 - (3 + 2 + 3 + 8) = 16.
		const int firstBits = 32 - first.rLoss - first.gLoss - first.bLoss - first.aLoss;
		const int gotBits = 32 - got.rLoss - got.gLoss - got.bLoss - got.aLoss;
		warning("Couldn't create a %d-bit visual%s, using to %d-bit%s instead", firstBits, lostAA ? " with AA" : "",
		        gotBits, lostAA ? " without AA" : "");
	}
	return true;
}

void OpenGLSdlGraphicsManager::notifyResize(const int width, const int height) {
	int currentWidth = 0, currentHeight = 0;
	getDrawableSize(currentWidth, currentHeight);
	float scale = windowDpiFactor();
	const bool dumper = appBool(Settings::kDumperForceResize);
	// Normally the drawable is measured and the arguments are only logged; with this setting they
	// decide the size and the window is made to follow them.
	if (dumper) {
		currentWidth = width;
		currentHeight = height;
	}
	if (std::isnan(scale)) {
		scale = 1.0f;
	} else if (scale < 0.01f || scale > 100.0f) {
		warning("OpenGLSdlGraphicsManager::notifyResize: Unreasonable DPI scale factor %f, ignoring it", scale);
		scale = 2.0f;
	}
	debug(3, "req: %d x %d  cur: %d x %d, scale: %f", width, height, currentWidth, currentHeight, scale);
	if (dumper)
		createOrUpdateWindow(currentWidth, currentHeight, 0);

	// The flags are read before the discrete path destroys the window, because the replacement is
	// created with them.
	const uint32 lastFlags = _window ? _window->getLastFlags() : 0;
	const bool maximized = (lastFlags & SDL_WINDOW_MAXIMIZED) != 0;
	const bool fullscreen = getFeatureState(OSystem::kFeatureFullscreen);
	if (!fullscreen && !maximized && _requestedWidth && _requestedHeight && engineRunning() &&
	    !(hasRenderer3D() && engineDrawsAnySize()) && ConfMan.getBool(Settings::kOpenglDiscreteWindowResolutions)) {
		// A 320 x 200 game at scale 2 and DPI factor 1.5 is expected to fill 960 x 600 pixels. Any
		// other size counts as a drag and moves the scale by one step.
		const int expectedW = roundToInt(_requestedWidth * _windowScale * scale);
		const int expectedH = roundToInt(_requestedHeight * _windowScale * scale);
		if (currentWidth != expectedW || currentHeight != expectedH) {
			// One side being too large is enough to grow, even if the other shrank: 970 x 590 in
			// that case goes to scale 3. Otherwise the scale drops by one, but not below 1.
			const int step = (currentWidth > expectedW || currentHeight > expectedH) ? 1 : -1;
			const int oldScale = _windowScale;
			_windowScale = MAX(1, _windowScale + step);
			_allowWindowSizeReset = true;
			_hintedWidth = _hintedHeight = 0;
			if (_window)
				_window->destroyWindow();
			createOrUpdateWindow(roundToInt(_requestedWidth * _windowScale * scale),
			                     roundToInt(_requestedHeight * _windowScale * scale), lastFlags);
			if (!setupWindowAndContext(_requestedWidth * _windowScale, _requestedHeight * _windowScale)) {
				warning("OpenGLSdlGraphicsManager::notifyResize: Discrete resize failed ('%s')", SDL_GetError());
				restoreAfterFailedResize(oldScale, _fullscreenWidth, _fullscreenHeight);
			}
			return;
		}
	}

	_windowWidth = currentWidth;
	_windowHeight = currentHeight;
	handleResizeImpl(currentWidth, currentHeight);

	if (!fullscreen) {
		const char *app = Common::ConfigManager::kApplicationDomain;
		if (!maximized) {
			// Pixels are turned back into logical units, the form setupVideoMode reads: 1280 at
			// factor 2 is stored as 640, so the window does not grow with each start.
			ConfMan.setInt(Settings::kLastWindowWidth, roundToInt(currentWidth / scale), app);
			ConfMan.setInt(Settings::kLastWindowHeight, roundToInt(currentHeight / scale), app);
			ConfMan.setBool(Settings::kWindowMaximized, false, app);
		} else {
			// Only the maximized mark changes; the last normal size stays stored for when the
			// window is no longer maximized.
			ConfMan.setBool(Settings::kWindowMaximized, true, app);
		}
		rememberSettings();
	}
}

// A resize that could not be made goes back to the size before it; the game goes on. Only a
// window that cannot be made again at the old size ends the run.
bool OpenGLSdlGraphicsManager::restoreAfterFailedResize(int oldScale, int oldFullscreenWidth, int oldFullscreenHeight) {
	// setupWindowAndContext reads the full-screen members, so the old values must be back before
	// it runs. Windowed sizes carry the scale, while full screen takes its size from those
	// members.
	_windowScale = oldScale;
	_fullscreenWidth = oldFullscreenWidth;
	_fullscreenHeight = oldFullscreenHeight;
	_allowWindowSizeReset = true;
	const uint w = _fullscreen ? _requestedWidth : _requestedWidth * oldScale;
	const uint h = _fullscreen ? _requestedHeight : _requestedHeight * oldScale;
	if (!setupWindowAndContext(w, h))
		error("OpenGLSdlGraphicsManager: the window could not be made again ('%s')", SDL_GetError());
	displayMessageOnOSD(_("Could not resize the window"));
	return true;
}

bool OpenGLSdlGraphicsManager::resizeByHotkey(bool larger) {
	const int oldScale = _windowScale;
	const int oldFullscreenWidth = _fullscreenWidth, oldFullscreenHeight = _fullscreenHeight;
	if (getFeatureState(OSystem::kFeatureFullscreen)) {
		// With fewer than two modes there is nothing to cycle through; the key still counts as
		// handled.
		if (_fullscreenModes.size() < 2)
			return true;
		int index = -1;
		for (uint i = 0; i < _fullscreenModes.size(); ++i)
			if (_fullscreenModes[i].width == _fullscreenWidth && _fullscreenModes[i].height == _fullscreenHeight)
				index = (int)i;
		if (index < 0)
			return true;
		const int n = (int)_fullscreenModes.size();
		// Wraps at both ends. Adding n before subtracting keeps the remainder from going negative:
		// with 3 modes, index 0 going down gives (0 + 2) % 3 = 2.
		index = larger ? (index + 1) % n : (index + n - 1) % n;
		_fullscreenWidth = _fullscreenModes[index].width;
		_fullscreenHeight = _fullscreenModes[index].height;
		if (!setupWindowAndContext(_requestedWidth, _requestedHeight)) {
			warning("OpenGLSdlGraphicsManager::notifyEvent: Fullscreen resize failed ('%s')", SDL_GetError());
			return restoreAfterFailedResize(oldScale, oldFullscreenWidth, oldFullscreenHeight);
		}
	} else {
		// Either side at zero would be a division by zero in the scale computation below.
		if (!_requestedWidth || !_requestedHeight)
			return true;
		int dw = 0, dh = 0;
		getDrawableSize(dw, dh);
		const float dpi = dpiFactor();
		const int a = roundToInt(dw / dpi), b = roundToInt(dh / dpi);
		const int rw = (int)_requestedWidth, rh = (int)_requestedHeight;
		// For a 320 x 200 game in a 700 x 500 window, larger gives max(2, 2) + 1 = 3 and smaller
		// gives min(699 / 320, 499 / 200) = 2. Subtracting 1 matters at exact multiples: from 640
		// x 400, smaller gives 1 rather than staying at 2.
		int scale;
		if (larger)
			scale = MAX(a / rw, b / rh) + 1;
		else // one below the smallest scale that covers the window
			scale = MIN((a - 1) / rw, (b - 1) / rh);
		if (scale <= 0)
			scale = 1;
		_allowWindowSizeReset = true;
		_hintedWidth = _hintedHeight = 0;
		_windowScale = scale;
		if (!setupWindowAndContext(rw * scale, rh * scale)) {
			warning("OpenGLSdlGraphicsManager::notifyEvent: Window resize failed ('%s')", SDL_GetError());
			return restoreAfterFailedResize(oldScale, oldFullscreenWidth, oldFullscreenHeight);
		}
	}
	// The message shows the pixels actually obtained, measured after the change.
	int dw = 0, dh = 0;
	getDrawableSize(dw, dh);
	displayMessageOnOSD(Common::U32String::format(_("Resolution: %dx%d"), dw, dh));
	return true;
}

bool OpenGLSdlGraphicsManager::notifyEvent(const Common::Event &event) {
	if (event.type != Common::EVENT_CUSTOM_BACKEND_ACTION_START)
		return SdlGraphicsManager::notifyEvent(event);
	switch (event.customType) {
		case kActionToggleAspectRatioCorrection:
			// Feature changes are made inside a transaction and take effect when it ends. The
			// message then reads the state again, so it tells what is in force rather than what
			// was asked for.
			beginGFXTransaction();
			setFeatureState(OSystem::kFeatureAspectCorrection, !getFeatureState(OSystem::kFeatureAspectCorrection));
			endGFXTransaction();
			displayMessageOnOSD(getFeatureState(OSystem::kFeatureAspectCorrection)
			                        ? _("Enabled aspect ratio correction")
			                        : _("Disabled aspect ratio correction"));
			return true;
		case kActionToggleFilteredScaling:
			beginGFXTransaction();
			setFeatureState(OSystem::kFeatureLinearFiltering, !getFeatureState(OSystem::kFeatureLinearFiltering));
			endGFXTransaction();
			displayMessageOnOSD(getFeatureState(OSystem::kFeatureLinearFiltering) ? _("Filtering enabled")
			                                                                      : _("Filtering disabled"));
			return true;
		case kActionCycleStretchMode: {
			const OSystem::GraphicsMode *modes = getSupportedStretchModes();
			// The table ends with a null name. From the last mode the index steps onto that end
			// and wraps to 0; a current mode missing from the table stops there as well and also
			// leads to the first.
			int index = 0;
			while (modes[index].name && modes[index].id != getStretchMode())
				++index;
			if (modes[index].name)
				++index;
			if (!modes[index].name)
				index = 0;
			beginGFXTransaction();
			setStretchMode(modes[index].id);
			endGFXTransaction();
			displayMessageOnOSD(
			    Common::U32String::format("%S: %S", _("Stretch mode").c_str(), _(modes[index].description).c_str()));
			return true;
		}
		case kActionIncreaseScaleFactor:
			return resizeByHotkey(true);
		case kActionDecreaseScaleFactor:
			return resizeByHotkey(false);
		case kActionNextScaleFilter:
		case kActionPreviousScaleFilter: {
			const ScalerPluginArray &plugins = getScalerPlugins();
			// An empty list would make the remainder below divide by zero.
			if (plugins.empty())
				return true;
			const uint n = plugins.size();
			// The index is unsigned, so going back adds n - 1 instead of subtracting 1: with 5
			// plugins, 0 leads to 4. The scale factor is passed on unchanged.
			const uint index =
			    event.customType == kActionNextScaleFilter ? (getScaler() + 1) % n : (getScaler() + n - 1) % n;
			beginGFXTransaction();
			setScaler(index, getScaleFactor());
			endGFXTransaction();
			int dw = 0, dh = 0;
			getDrawableSize(dw, dh);
			// The scaler is looked up again after the transaction, so the message names the one
			// now active.
			const ScalerPluginObject *plugin = scalerPluginAt(getScaler());
			if (plugin->getPrettyName())
				displayMessageOnOSD(Common::U32String::format("%S %s%d\n%d x %d", _("Active graphics filter:").c_str(),
				                                              plugin->getPrettyName(), getScaleFactor(), dw, dh));
			return true;
		}
		default:
			return SdlGraphicsManager::notifyEvent(event);
	}
}

/*
 * Wraps one SDL window that can be absent: caption, grab state and mouse rectangle are recorded
 * either way and reach the window at once if it exists, or in createOrUpdateWindow if it does not.
 * That method compares the requested flags with _lastFlags to choose between altering the window
 * and replacing it. destroyWindow saves the windowed position for the next window and tells the
 * listener while the old one still lives. Mouse positions arrive in drawable pixels and are
 * divided by pointScale, because SDL takes window points.
 */
#include "backends/platform/sdl/sdl-window.h"

#include "backends/platform/sdl/sdl-window-icon.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/textconsole.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// SDL window flags the window compares and sets.
static const uint32 kFullscreenFlags = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP;
// Flags that an existing window can take without being made anew.
static const uint32 kUpdatableFlags = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE |
                                      SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MOUSE_GRABBED;

// Room left for the window manager's frame before the window exists.
static const int kFrameWidthGuess = 20;
static const int kFrameHeightGuess = 30;

static const float kDefaultDpi = 90.0f;

// Reads the header line, then ncols colour lines into a table indexed by the pixel character, then
// h rows through that table. width and height are set only at the very end, so they stay 0 on
// every failure.
uint32 *decodeXpmIcon(const char *const *xpm, int lineCount, int &width, int &height) {
	width = height = 0;
	if (!xpm || lineCount < 1)
		return nullptr;
	int w, h, ncols, nbytes;
	if (sscanf(xpm[0], "%d %d %d %d", &w, &h, &ncols, &nbytes) != 4) {
		warning("Wrong format of vantrel_icon[0] (%s)", xpm[0]);
		return nullptr;
	}
	// One byte per pixel is required because a single character indexes the 256-entry table below.
	// The size limits also bound the allocation: 512 x 512 pixels of 4 bytes are 1 MiB.
	if (w > 512 || h > 512 || ncols > 255 || nbytes > 1 || w <= 0 || h <= 0 || ncols < 0 || nbytes < 1) {
		warning("Could not load the built-in icon (%d %d %d %d)", w, h, ncols, nbytes);
		return nullptr;
	}
	// All later reads of xpm rely on this count. A 32 x 32 icon with 5 colours needs 1 + 5 + 32 =
	// 38 lines.
	if (lineCount < 1 + ncols + h) {
		warning("Could not load the built-in icon (%d %d %d %d)", w, h, ncols, nbytes);
		return nullptr;
	}
	uint32 *icon = (uint32 *)malloc((size_t)w * h * sizeof(uint32));
	if (!icon) {
		warning("Could not allocate temp storage for the built-in icon");
		return nullptr;
	}

	// Characters that no colour line defines keep 0 and come out transparent.
	uint32 rgba[256] = {};
	for (int i = 0; i < ncols; i++) {
		unsigned char code = 0;
		char color[32] = {};
		const char *line = xpm[1 + i];
		// %c does not skip blanks, so a space can be a pixel code too. The width 31 leaves room
		// for the terminator. A line that does not match leaves color empty, which ends in the
		// last branch below and gives up the icon.
		if (sscanf(line, "%c c %31s", (char *)&code, color) != 2)
			warning("Wrong format of vantrel_icon[%d] (%s)", i + 1, line);
		uint32 col;
		if (!strcmp(color, "None")) {
			col = 0;
		} else if (!strcmp(color, "black")) {
			col = 0xFF000000;
		} else if (!strcmp(color, "gray20")) {
			col = 0xFF333333;
		} else if (color[0] == '#') {
			unsigned int value = 0;
			if (sscanf(color + 1, "%06x", &value) != 1)
				warning("Wrong format of color (%s)", color + 1);
			// XPM colours carry no alpha, so it is set to opaque: "#336699" becomes 0xFF336699.
			col = (value & 0xFFFFFF) | 0xFF000000;
		} else {
			warning("Could not load the built-in icon (%d %s - %s) ", code, color, line);
			free(icon);
			return nullptr;
		}
		rgba[code] = col;
	}

	for (int y = 0; y < h; y++) {
		const char *line = xpm[1 + ncols + y];
		const size_t len = strlen(line);
		// A short row leaves the rest of it transparent.
		for (int x = 0; x < w; x++)
			icon[y * w + x] = (size_t)x < len ? rgba[(unsigned char)line[x]] : 0;
	}
	width = w;
	height = h;
	return icon;
}

SdlWindow::SdlWindow()
    : _resizable(true), _inputGrabState(false), _inputLockState(false), _window(nullptr), _lastFlags(0),
      _lastX(SDL_WINDOWPOS_UNDEFINED), _lastY(SDL_WINDOWPOS_UNDEFINED), _windowCaption("Vantrel"), _listener(nullptr) {
	_grabRect.x = _grabRect.y = _grabRect.w = _grabRect.h = 0;
}

SdlWindow::~SdlWindow() {
	destroyWindow();
}

void SdlWindow::setupIcon() {
	int w, h;
	uint32 *icon = decodeXpmIcon(vantrel_icon, (int)(sizeof(vantrel_icon) / sizeof(vantrel_icon[0])), w, h);
	if (!icon)
		return;
	// The masks match the ARGB layout of decodeXpmIcon. The surface borrows the pixels instead of
	// copying them, so icon may be freed only after the surface.
	SDL_Surface *sdlSurface =
	    SDL_CreateRGBSurfaceFrom(icon, w, h, 32, w * 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
	if (!sdlSurface) {
		warning("SDL_CreateRGBSurfaceFrom(icon) failed");
	} else {
		if (_window)
			SDL_SetWindowIcon(_window, sdlSurface);
		SDL_FreeSurface(sdlSurface);
	}
	free(icon);
}

void SdlWindow::setWindowCaption(const Common::String &caption) {
	_windowCaption = caption;
	if (_window)
		SDL_SetWindowTitle(_window, caption.c_str());
}

// Has an effect only if the last createOrUpdateWindow call asked for a resizable window. That call
// keeps the flag in _lastFlags even when _resizable suppressed it, so resizing can be turned on
// again here.
void SdlWindow::setResizable(bool resizable) {
	if (!(_lastFlags & SDL_WINDOW_RESIZABLE))
		return;
	if (_window)
		SDL_SetWindowResizable(_window, resizable ? SDL_TRUE : SDL_FALSE);
	_resizable = resizable;
}

void SdlWindow::grabMouse(bool grab) {
	if (_window) {
		SDL_SetWindowGrab(_window, grab ? SDL_TRUE : SDL_FALSE);
		SDL_SetWindowMouseRect(_window, grab ? &_grabRect : nullptr);
	}
	_inputGrabState = grab;
}

// A drawable 2880 wide in a window 1440 wide gives 2. The result is positive in every case, so
// callers can divide by it.
float SdlWindow::pointScale() const {
	if (!_window)
		return 1.0f;
	int drawableW = 0, drawableH = 0, windowW = 0, windowH = 0;
	SDL_GL_GetDrawableSize(_window, &drawableW, &drawableH);
	SDL_GetWindowSize(_window, &windowW, &windowH);
	if (windowW <= 0 || drawableW <= 0)
		return 1.0f;
	return (float)drawableW / (float)windowW;
}

// Adding 0.5 before the cast rounds to the nearest point: left 101 at scale 2 gives 51. The
// rectangle is stored even when it is not applied now, for a later grab. Fullscreen counts as
// grabbed, whatever _inputGrabState says.
void SdlWindow::setMouseRect(const Common::Rect &rect) {
	const float scale = pointScale();
	_grabRect.x = (int)(rect.left / scale + 0.5f);
	_grabRect.y = (int)(rect.top / scale + 0.5f);
	_grabRect.w = (int)(rect.width() / scale + 0.5f);
	_grabRect.h = (int)(rect.height() / scale + 0.5f);
	if (_window && (_inputGrabState || (_lastFlags & kFullscreenFlags)))
		SDL_SetWindowMouseRect(_window, &_grabRect);
}

bool SdlWindow::lockMouse(bool lock) {
	SDL_SetRelativeMouseMode(lock ? SDL_TRUE : SDL_FALSE);
	_inputLockState = lock;
	return true;
}

bool SdlWindow::hasMouseFocus() const {
	return _window && (SDL_GetWindowFlags(_window) & SDL_WINDOW_MOUSE_FOCUS);
}

bool SdlWindow::warpMouseInWindow(int x, int y) {
	if (!hasMouseFocus())
		return false;
	const float scale = pointScale();
	SDL_WarpMouseInWindow(_window, (int)(x / scale + 0.5f), (int)(y / scale + 0.5f));
	return true;
}

void SdlWindow::iconifyWindow() {
	if (_window)
		SDL_MinimizeWindow(_window);
}

Common::Rect SdlWindow::getDesktopResolution() {
	SDL_DisplayMode desktop;
	if (SDL_GetDesktopDisplayMode(getDisplayIndex(), &desktop) == 0)
		_desktopRes = Common::Rect(desktop.w, desktop.h);
	return _desktopRes;
}

// Falls back to display 0 without a window or on an SDL error, so the result can go straight into
// other SDL calls.
int SdlWindow::getDisplayIndex() const {
	if (!_window)
		return 0;
	const int index = SDL_GetWindowDisplayIndex(_window);
	return index < 0 ? 0 : index;
}

float SdlWindow::getSdlDpiScalingFactor() const {
	return pointScale();
}

// A forced value is used unclipped: 150 gives 1.5. Otherwise the horizontal DPI counts: 135 gives
// 1.5, while 72 gives 0.8 and is raised to 1.
float SdlWindow::getDpiScalingFactor() const {
	if (ConfMan.hasKey(Settings::kForcedDpiScaling))
		return ConfMan.getInt(Settings::kForcedDpiScaling) / 100.0f;

	float dpi = kDefaultDpi;
	float ratio = 1.0f;
	if (SDL_GetDisplayDPI(getDisplayIndex(), nullptr, &dpi, nullptr) != 0)
		dpi = kDefaultDpi;
	else
		ratio = dpi / kDefaultDpi;
	float clipped = ratio < 1.0f ? 1.0f : (ratio > 4.0f ? 4.0f : ratio);
	debug(4, "Reported DPI: %g default: %g, ratio %g, clipped: %g", dpi, kDefaultDpi, ratio, clipped);
	return clipped;
}

bool SdlWindow::createOrUpdateWindow(int width, int height, uint32 flags) {
	if (_inputGrabState)
		flags |= SDL_WINDOW_MOUSE_GRABBED;
	// Noted before the flag is stripped, so that _lastFlags can record the request itself at the
	// end.
	const bool askedResizable = (flags & SDL_WINDOW_RESIZABLE) != 0;
	if (!_resizable)
		flags &= ~SDL_WINDOW_RESIZABLE;

	const Common::Rect desktop = getDesktopResolution();
	// A desktop size never obtained gives no limits.
	if (!desktop.isEmpty()) {
		int maxW, maxH;
		// Fullscreen may fill the desktop, while a window must leave room for its frame. On a 1920
		// x 1080 desktop the first window is held to 1900 x 1050; later ones use the real border
		// sizes if SDL knows them.
		if (flags & kFullscreenFlags) {
			maxW = desktop.width();
			maxH = desktop.height();
		} else if (!_window) {
			maxW = desktop.width() - kFrameWidthGuess;
			maxH = desktop.height() - kFrameHeightGuess;
		} else {
			int top, left, bottom, right;
			if (SDL_GetWindowBordersSize(_window, &top, &left, &bottom, &right) == 0) {
				maxW = desktop.width() - (left + right);
				maxH = desktop.height() - (top + bottom);
			} else {
				maxW = desktop.width() - kFrameWidthGuess;
				maxH = desktop.height() - kFrameHeightGuess;
			}
		}
		if (width > maxW)
			width = maxW;
		if (height > maxH)
			height = maxH;
	}

	bool grab;
	// The XOR leaves the flags that changed. One outside kUpdatableFlags, such as
	// SDL_WINDOW_OPENGL, forces a new window.
	if (!_window || ((flags ^ _lastFlags) & ~kUpdatableFlags)) {
		// Must run before the creation, since it refreshes the _lastX and _lastY passed there.
		destroyWindow();
		_window = SDL_CreateWindow(_windowCaption.c_str(), _lastX, _lastY, width, height, flags);
		if (!_window)
			return false;
		setupIcon();
		grab = (flags & (kFullscreenFlags | SDL_WINDOW_MOUSE_GRABBED)) != 0;
	} else if (flags & kFullscreenFlags) {
		SDL_DisplayMode mode;
		// Only the size is asked for; the zeroed format and refresh rate leave those to SDL.
		memset(&mode, 0, sizeof(mode));
		mode.w = width;
		mode.h = height;
		SDL_SetWindowDisplayMode(_window, &mode);
		SDL_SetWindowFullscreen(_window, flags & kFullscreenFlags);
		grab = true;
	} else {
		// Fullscreen is left first, so that the size and state calls below act on an ordinary
		// window. A maximized window is not given the requested size.
		SDL_SetWindowFullscreen(_window, 0);
		if (!(SDL_GetWindowFlags(_window) & SDL_WINDOW_MAXIMIZED))
			SDL_SetWindowSize(_window, width, height);
		if (flags & SDL_WINDOW_MAXIMIZED)
			SDL_MaximizeWindow(_window);
		else
			SDL_RestoreWindow(_window);
		grab = (flags & SDL_WINDOW_MOUSE_GRABBED) != 0;
	}

	SDL_SetWindowGrab(_window, grab ? SDL_TRUE : SDL_FALSE);
	SDL_SetWindowMouseRect(_window, grab ? &_grabRect : nullptr);
	SDL_SetWindowResizable(_window, (flags & SDL_WINDOW_RESIZABLE) ? SDL_TRUE : SDL_FALSE);

	// Reached only on success, so a failed creation leaves the previous flags in place.
	_lastFlags = flags;
	if (askedResizable)
		_lastFlags |= SDL_WINDOW_RESIZABLE;
	return true;
}

void SdlWindow::destroyWindow() {
	if (!_window)
		return;
	// A fullscreen position is not saved, which keeps the last windowed one for the return.
	// _lastFlags still describes the old window here, because createOrUpdateWindow changes it only
	// later.
	if (!(_lastFlags & kFullscreenFlags))
		SDL_GetWindowPosition(_window, &_lastX, &_lastY);
	if (_listener)
		_listener->beforeWindowDestroyed();
	SDL_DestroyWindow(_window);
	_window = nullptr;
}

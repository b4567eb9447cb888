/*
 * Ties a graphics manager to the SDL window, the event source and the event dispatcher, and turns
 * pointer movement and hotkeys into calls on the manager. activateManager makes these links and
 * deactivateManager undoes them; in between, hotkeys arrive at notifyEvent and window points at
 * notifyMousePosition, which works from _activeArea.drawRect. Sizes computed by initSizeHint wait
 * in _hintedWidth and _hintedHeight until createOrUpdateWindow applies them. getState and setState
 * carry the settings from one manager to the next within a single transaction.
 */
#include "backends/graphics/sdl/sdl-graphics.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/fs.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "graphics/scaler/aspect.h"

#include "backends/keymapper/action.h"
#include "backends/keymapper/keymap.h"
#include "backends/platform/sdl/sdl.h"

#include <SDL.h>

// Row order is keymap order. A new row needs kSdlGraphicsHotkeyCount raised with it; a count above
// the number of rows would leave zeroed entries with a null id. _s only marks the text, and
// getKeymap translates it when it builds the action.
static const SdlGraphicsHotkey kHotkeys[kSdlGraphicsHotkeyCount] = {
    {"FULS",
     _s("Toggle fullscreen"),
     {"A+RETURN", "A+KP_ENTER"},
     kActionToggleFullscreen,
     OSystem::kFeatureFullscreen,
     true},
    {"CAPT", _s("Toggle mouse capture"), {"C+m", nullptr}, kActionToggleMouseCapture, -1, false},
    {"RSZW", _s("Toggle resizable window"), {"C+r", nullptr}, kActionToggleResizableWindow, -1, false},
    {"SCRS", _s("Save screenshot"), {"A+s", nullptr}, kActionSaveScreenshot, -1, false},
    {"ASPT",
     _s("Toggle aspect ratio correction"),
     {"C+A+a", nullptr},
     kActionToggleAspectRatioCorrection,
     OSystem::kFeatureAspectCorrection,
     false},
    {"FILT",
     _s("Toggle linear filtered scaling"),
     {"C+A+f", nullptr},
     kActionToggleFilteredScaling,
     OSystem::kFeatureLinearFiltering,
     false},
    {"STCH",
     _s("Cycle through stretch modes"),
     {"C+A+s", nullptr},
     kActionCycleStretchMode,
     OSystem::kFeatureStretchModes,
     false},
    {"SCL+", _s("Increase the scale factor"), {"C+A+PLUS", "C+A+KP_PLUS"}, kActionIncreaseScaleFactor, -1, false},
    {"SCL-", _s("Decrease the scale factor"), {"C+A+MINUS", "C+A+KP_MINUS"}, kActionDecreaseScaleFactor, -1, false},
    {"FLTN",
     _s("Switch to the next scaler"),
     {"C+A+0", nullptr},
     kActionNextScaleFilter,
     OSystem::kFeatureScalerPlugins,
     false},
    {"FLTP",
     _s("Switch to the previous scaler"),
     {"C+A+9", nullptr},
     kActionPreviousScaleFilter,
     OSystem::kFeatureScalerPlugins,
     false}};

const SdlGraphicsHotkey *getSdlGraphicsHotkeys() {
	return kHotkeys;
}

Common::Keymap *SdlGraphicsManager::getKeymap() const {
	Common::Keymap *keymap = new Common::Keymap(Common::Keymap::kKeymapTypeGlobal, "sdl-graphics", _("Graphics"));
	for (int i = 0; i < kSdlGraphicsHotkeyCount; ++i) {
		const SdlGraphicsHotkey &key = kHotkeys[i];
		if (key.feature >= 0) {
			const OSystem::Feature f = (OSystem::Feature)key.feature;
			// Fullscreen is asked of g_system, so without a system object that hotkey is left out;
			// the other features are asked of this manager. Rows with feature -1 skip the test and
			// are offered regardless.
			const bool offered = key.askSystem ? (g_system && g_system->hasFeature(f)) : hasFeature(f);
			if (!offered)
				continue;
		}
		Common::Action *action = new Common::Action(key.id, _(key.description));
		for (const char *input : key.inputs)
			if (input)
				action->addDefaultInputMapping(input);
		// This code comes back as event.customType in notifyEvent, which picks the handler by it.
		action->setCustomBackendActionEvent(key.code);
		keymap->addAction(action);
	}
	return keymap;
}

SdlGraphicsManager::SdlGraphicsManager(SdlEventSource *source, SdlWindow *window)
    : _allowWindowSizeReset(false), _hintedWidth(0), _hintedHeight(0), _eventSource(source), _window(window),
      _dispatcher(nullptr) {
	ConfMan.registerDefault(Settings::kFullscreenRes);
	SDL_GetMouseState(&_cursorX, &_cursorY);
}

// Clears only the window's listener. The event source and the dispatcher still point here unless
// deactivateManager ran first.
SdlGraphicsManager::~SdlGraphicsManager() {
	if (_window)
		_window->setListener(nullptr);
}

void SdlGraphicsManager::activateManager() {
	if (_eventSource)
		_eventSource->setGraphicsManager(this);
	if (_window)
		_window->setListener(this);
	if (g_system && g_system->getEventManager()) {
		_dispatcher = g_system->getEventManager()->getDispatcher();
		_dispatcher->registerObserver(this, 10, false);
	}
}

void SdlGraphicsManager::deactivateManager() {
	// The dispatcher it was registered with: the system object deactivates its manager while
	// tearing down, when g_system no longer names it.
	if (_dispatcher)
		_dispatcher->unregisterObserver(this);
	_dispatcher = nullptr;
	if (_eventSource)
		_eventSource->setGraphicsManager(nullptr);
	if (_window)
		_window->setListener(nullptr);
}

// With a real SDL window the answer comes from SDL itself; before one exists, the state kept by
// the SdlWindow object stands in.
bool SdlGraphicsManager::mouseIsGrabbed() const {
	if (_window && _window->getSDLWindow())
		return SDL_GetWindowGrab(_window->getSDLWindow()) == SDL_TRUE;
	return _window && _window->mouseIsGrabbed();
}

uint32 SdlGraphicsManager::getTicks() const {
	return SDL_GetTicks();
}

// Scales the point to drawable pixels, tests it against the picture and, when it lies outside,
// pulls it to the nearest edge. The argument is overwritten only when the result is true.
bool SdlGraphicsManager::notifyMousePosition(Common::Point &mouse) {
	// Before the first mode, or with a window too small for a picture, there is nothing to
	// point at: the event is dropped.
	if (!activeAreaIsUsable())
		return false;
	const float scale = _window ? _window->getSdlDpiScalingFactor() : 1.0f;
	// Adding 0.5 rounds to the nearest pixel: at scale 1.5, x = 101 gives 151.5 and becomes 152.
	int x = (int)(mouse.x * scale + 0.5f), y = (int)(mouse.y * scale + 0.5f);
	const Common::Rect &r = _activeArea.drawRect;
	const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
	if (inside) {
		_cursorLastInActiveArea = true;
		showSystemMouseCursor(false);
	} else {
		// The right and bottom limits stay one whole window unit inside the picture. At scale 2
		// with a picture from 0 to 640, x = 330 scales to 660 and is clipped to 638, which is
		// window unit 319. The inner MAX keeps the upper limit from falling below the lower one in
		// a very narrow picture.
		const int edge = (int)(scale + 0.5f);
		x = CLIP<int>(x, r.left, MAX<int>(r.left, r.right - edge));
		y = CLIP<int>(y, r.top, MAX<int>(r.top, r.bottom - edge));
		if (mouseIsGrabbed()) {
			setSystemMousePosition(x, y);
			showSystemMouseCursor(false);
		} else if (_cursorLastInActiveArea) {
			// A held button means a drag that began in the picture, so the pointer is pinned to
			// the edge as if grabbed. With no button down the pointer is let go, and this one
			// event is still delivered at the clipped edge position.
			if (SDL_GetMouseState(nullptr, nullptr) != 0) {
				setSystemMousePosition(x, y);
				showSystemMouseCursor(false);
			} else {
				_cursorLastInActiveArea = false;
				showSystemMouseCursor(_cursorVisible);
			}
		} else {
			showSystemMouseCursor(_cursorVisible);
			// Once the pointer has left, further outside events are dropped while the cursor is
			// visible. With a hidden cursor they still go through, clipped to the edge.
			if (_cursorVisible)
				return false;
		}
	}
	// Must compare before the new position is stored below, or movement would go unnoticed and the
	// cursor would not be redrawn.
	if (x != _cursorX || y != _cursorY)
		_cursorNeedsRedraw = true;
	_cursorX = x;
	_cursorY = y;
	mouse = convertWindowToVirtual(x, y);
	return true;
}

bool SdlGraphicsManager::showMouse(bool visible) {
	if (visible == _cursorVisible)
		return visible;
	if (!visible) {
		showSystemMouseCursor(false);
	} else {
		int x, y;
		SDL_GetMouseState(&x, &y);
		const Common::Rect &r = _activeArea.drawRect;
		// The system pointer is shown only while it lies outside the picture; over the picture it
		// stays hidden.
		showSystemMouseCursor(!(x >= r.left && x < r.right && y >= r.top && y < r.bottom));
	}
	return WindowedGraphicsManager::showMouse(visible);
}

bool SdlGraphicsManager::lockMouse(bool lock) {
	return _window ? _window->lockMouse(lock) : false;
}

void SdlGraphicsManager::showSystemMouseCursor(bool visible) {
	SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// Needs a window. When the window cannot move the real pointer, the event source is told of the
// move instead, in game or overlay pixels, which requires a usable active area for the conversion.
void SdlGraphicsManager::setSystemMousePosition(const int x, const int y) {
	assert(_window);
	if (!_window->warpMouseInWindow(x, y)) {
		if (_eventSource && activeAreaIsUsable()) {
			const Common::Point p = convertWindowToVirtual(x, y);
			_eventSource->fakeWarpMouse(p.x, p.y);
		}
	}
}

void SdlGraphicsManager::notifyActiveAreaChanged() {
	if (_window)
		_window->setMouseRect(_activeArea.drawRect);
}

void SdlGraphicsManager::handleResizeImpl(const int, const int) {
	_forceRedraw = true;
}

// Leaves an existing window at its present size when the flags are unchanged, no overlay is shown
// and no size reset was allowed; that counts as success.
bool SdlGraphicsManager::createOrUpdateWindow(int width, int height, uint32 sdlFlags) {
	if (!_window)
		return false;
	if (!_window->getSDLWindow() || _window->getLastFlags() != sdlFlags || _overlayVisible || _allowWindowSizeReset) {
		// The hints act as a minimum and only for a plain window: a request for 640x480 with hints
		// of 960x720 opens at 960x720. Fullscreen and maximized sizes are passed on untouched.
		if (!(sdlFlags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED))) {
			width = MAX(width, _hintedWidth);
			height = MAX(height, _hintedHeight);
		}
		if (!_window->createOrUpdateWindow(width, height, sdlFlags))
			return false;
		// Cleared only after success, so a failed attempt leaves the reset allowed for the next
		// call.
		_allowWindowSizeReset = false;
	}
	return true;
}

// A transient scaler other than "default" decides at once. A transient "default" does not: the
// active game's own setting is still read after it.
bool SdlGraphicsManager::usesDefaultScaler() {
	const Common::ConfigManager::Domain *transient = ConfMan.getDomain(Common::ConfigManager::kTransientDomain);
	if (transient && transient->contains(Settings::kScaler) &&
	    !transient->getVal(Settings::kScaler).equalsIgnoreCase("default"))
		return false;
	const Common::ConfigManager::Domain *game = ConfMan.getActiveDomain();
	if (game && game->contains(Settings::kScaler))
		return game->getVal(Settings::kScaler).equalsIgnoreCase("default");
	return true;
}

// Takes the largest width and the largest height separately, so the hint may combine two modes. At
// scale 3 without aspect correction and with the default scaler, 320x200 gives 960x600 and 640x480
// stays as it is, so the hint is 960x600. An empty list gives 0x0, which changes no request.
void SdlGraphicsManager::initSizeHint(const Graphics::ModeList &modes) {
	const bool useDefault = usesDefaultScaler();
	int scale = ConfMan.getInt(Settings::kScaleFactor);
	if (scale <= 0)
		scale = getDefaultScaleFactor();
	int16 bestW = 0, bestH = 0;
	for (uint i = 0; i < modes.size(); ++i) {
		int w = modes[i].width, h = modes[i].height;
		const bool aspect =
		    !ConfMan.get(Settings::kAspectRatio).empty() && ConfMan.getBoolOr(Settings::kAspectRatio, false);
		if (aspect && w == 320 && h == 200) {
			// The height is multiplied before the aspect correction, so rounding happens once, on
			// the final size.
			w = 320 * scale;
			h = real2Aspect(200 * scale);
		} else {
			if (aspect && w == 640 && h == 400)
				h = real2Aspect(400);
			// With the default scaler, modes wider than 320 keep their own size; a chosen scaler
			// multiplies them too.
			if (!(useDefault && w > 320)) {
				w *= scale;
				h *= scale;
			}
		}
		bestW = MAX<int16>(bestW, (int16)w);
		bestH = MAX<int16>(bestH, (int16)h);
	}
	_hintedWidth = bestW;
	_hintedHeight = bestH;
}

// Returns true for the four actions handled here even when nothing could be done, so the event
// counts as used. Other codes return false and are left to a derived manager or another observer.
bool SdlGraphicsManager::notifyEvent(const Common::Event &event) {
	if (event.type != Common::EVENT_CUSTOM_BACKEND_ACTION_START)
		return false;
	switch (event.customType) {
		case kActionToggleFullscreen:
			if (g_system && g_system->hasFeature(OSystem::kFeatureFullscreen) && canSwitchFullscreen()) {
				beginGFXTransaction();
				setFeatureState(OSystem::kFeatureFullscreen, !getFeatureState(OSystem::kFeatureFullscreen));
				endGFXTransaction();
				// Reads the state back after the transaction, so the message tells which mode is
				// really in force even if the switch did not take.
				if (getFeatureState(OSystem::kFeatureFullscreen))
					displayMessageOnOSD(_("Fullscreen mode"));
				else
					displayMessageOnOSD(_("Windowed mode"));
			}
			return true;
		case kActionToggleMouseCapture:
			if (_window)
				_window->grabMouse(!mouseIsGrabbed());
			return true;
		case kActionToggleResizableWindow:
			if (_window) {
				bool resizable = false;
				if (_window->getSDLWindow())
					resizable = (SDL_GetWindowFlags(_window->getSDLWindow()) & SDL_WINDOW_RESIZABLE) != 0;
				else
					resizable = (_window->getLastFlags() & SDL_WINDOW_RESIZABLE) != 0;
				_window->setResizable(!resizable);
			}
			return true;
		case kActionSaveScreenshot:
			saveScreenshot();
			return true;
		default:
			return false;
	}
}

Common::Path SdlGraphicsManager::getScreenshotsPath() const {
	// The system object knows the desktop's pictures folder; the setting alone is for a
	// system of another kind.
	if (OSystem_SDL *system = dynamic_cast<OSystem_SDL *>(g_system))
		return system->getScreenshotsPath();
	return ConfMan.getPath(Settings::kScreenshotpath);
}

// Counts up from 0 until a name is unused: in a game with domain "a/b" the first try is
// "vantrel-a_b-00000.bmp", then "vantrel-a_b-00001.bmp". Five digits are a minimum width, so
// 100000 simply prints six.
Common::String SdlGraphicsManager::nextScreenshotName(const Common::Path &folder, const Common::String &gameDomain,
                                                      bool inGame) {
	Common::String domain = gameDomain;
	// A domain name is the user's text: it names the file, never a folder.
	for (uint i = 0; i < domain.size(); ++i)
		if (domain[i] == '/' || domain[i] == '\\')
			domain.setChar('_', i);
	const Common::String dash = inGame ? "-" : "";
	for (int n = 0;; ++n) {
		const Common::String name =
		    Common::String::format("vantrel%s%s-%05d.%s", dash.c_str(), domain.c_str(), n, "bmp");
		Common::Path candidate = folder;
		candidate.joinInPlace(name);
		if (!Common::FSNode(candidate).exists())
			return name;
	}
}

void SdlGraphicsManager::saveScreenshot() {
	const Common::Path folder = getScreenshotsPath();
	const Common::String name =
	    nextScreenshotName(folder, ConfMan.getActiveDomainName(), ConfMan.getActiveDomain() != nullptr);
	Common::Path path = folder;
	path.joinInPlace(name);
	const Common::String dir = folder.toString();
	if (saveScreenshot(path)) {
		if (dir.empty())
			debug("Saved screenshot '%s' in current directory", name.c_str());
		else
			debug("Saved screenshot '%s' in directory '%s'", name.c_str(), dir.c_str());
		if (!ConfMan.getBool(Settings::kDisableSavedScreenshotOsd))
			displayMessageOnOSD(Common::U32String::format(_("Saved screenshot '%s'"), name.c_str()));
	} else {
		if (dir.empty())
			warning("Could not save screenshot in current directory");
		else
			warning("Could not save screenshot in directory '%s'", dir.c_str());
		// Shown whatever kDisableSavedScreenshotOsd says; that setting silences only the success
		// message.
		displayMessageOnOSD(_("Could not save screenshot"));
	}
}

SdlGraphicsManager::State SdlGraphicsManager::getState() const {
	State s;
	s.screenWidth = getWidth();
	s.screenHeight = getHeight();
	s.aspectRatio = getFeatureState(OSystem::kFeatureAspectCorrection);
	s.fullscreen = getFeatureState(OSystem::kFeatureFullscreen);
	s.cursorPalette = getFeatureState(OSystem::kFeatureCursorPalette);
	s.vsync = getFeatureState(OSystem::kFeatureVerticalSync);
	s.rotation = _rotationMode;
	s.pixelFormat = getScreenFormat();
	return s;
}

// Size, format and features are set between begin and end so that they take effect as one change
// of mode. The result is true only when the transaction reports complete success.
bool SdlGraphicsManager::setState(const State &state) {
	beginGFXTransaction();
	Graphics::PixelFormat format = state.pixelFormat;
	const Common::List<Graphics::PixelFormat> formats = getSupportedFormats();
	bool found = false;
	for (Common::List<Graphics::PixelFormat>::const_iterator i = formats.begin(); i != formats.end(); ++i)
		if (*i == format)
			found = true;
	// The previous manager's format may be unknown to this one; the first supported format then
	// replaces it. If no formats are listed, the saved one is tried as it is.
	if (!found && !formats.empty())
		format = formats.front();
	initSize(state.screenWidth, state.screenHeight, &format);
	setFeatureState(OSystem::kFeatureAspectCorrection, state.aspectRatio);
	setFeatureState(OSystem::kFeatureFullscreen, state.fullscreen);
	setFeatureState(OSystem::kFeatureCursorPalette, state.cursorPalette);
	setFeatureState(OSystem::kFeatureVerticalSync, state.vsync);
	setRotationMode(Common::validateRotationMode(state.rotation));
	return endGFXTransaction() == OSystem::kTransactionSuccess;
}

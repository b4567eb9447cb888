/*
 * Routes input to a menu bar or to a stack of windows and paints them over a desktop, either into
 * the client's surface or straight to g_system. Windows are looked up by id in _windows, which the
 * destructor also deletes from, and ordered back to front in _windowStack. processEvent offers an
 * event to the menu first and then to the front-most window that qualifies; activating another
 * window raises it and sets _fullRefresh. draw takes out the queued windows, paints desktop,
 * windows and menu in that order, and clears the flag. draw and the screen-copy calls share
 * _mutex.
 */
#include "graphics/macgui/window_manager.h"

#include "common/archive.h"
#include "common/debug.h"
#include "common/palette-manager.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/cursorman.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/macgui/mactextwindow.h"
#include "graphics/macgui/menu.h"
#include "graphics/macgui/window.h"
#include "graphics/managed_surface.h"
#include "image/bmp.h"

namespace Graphics {

using namespace MacGUIConstants;

namespace {

// Black, three greys, white, and the two greens that mark transparency.
const byte kBuiltinPalette[7 * 3] = {
    0x00, 0x00, 0x00, // black
    0x80, 0x80, 0x80, // grey 80
    0x88, 0x88, 0x88, // grey 88
    0xEE, 0xEE, 0xEE, // grey EE
    0xFF, 0xFF, 0xFF, // white
    0x00, 0xFF, 0x00, // green: frames' transparency
    0x00, 0xCF, 0x00, // green 2: widgets' transparency
};

// Red sits in the lowest byte and alpha in the highest, so opaque black is 0xFF000000 and stays
// distinct from the all-zero pixel that drawDesktop skips.
const PixelFormat kWallpaperFormat(4, 8, 8, 8, 8, 0, 8, 16, 24);

} // namespace

// The colour members start as 0 to 6, the row numbers of kBuiltinPalette, so the two must keep the
// same order. _mode starts at 0 rather than at the argument because setDesktopMode, called last,
// compares the old mode with the new one.
MacWindowManager::MacWindowManager(uint32 mode, const MacPatterns *patterns, Common::Language language,
                                   const PixelFormat *format)
    : _fontMan(nullptr), _menuDelay(0), _mouseDown(false), _colorBlack(0), _colorGray80(1), _colorGray88(2),
      _colorGrayEE(3), _colorWhite(4), _colorGreen(5), _colorGreen2(6), _hoveredWidget(nullptr), _lockedWidget(nullptr),
      _backgroundWindow(nullptr), _fullRefresh(true), _mode(0), _language(language), _menuTimer(0),
      _desktopWallpaper(nullptr), _desktop(nullptr), _pixelFormat(format ? *format : PixelFormat::createFormatCLUT8()),
      _screen(nullptr), _screenCopy(nullptr), _needsRemoval(false), _lastId(0), _activeWindow(-1),
      _inEditableArea(false), _macDrawPrimitives(nullptr), _macDrawInvertPrimitives(nullptr), _palette(nullptr),
      _paletteSize(7), _menu(nullptr), _engine(nullptr), _redrawEngineCallback(nullptr), _engineR(nullptr),
      _engineActivateMenuCallback(nullptr), _engineAM(nullptr), _savedCursorType(kMacCursorArrow),
      _savedCustomCursor(nullptr), _activeWidget(nullptr), _screenCopyPauseToken(nullptr), _ttsEnabled(false),
      _dataBundle(nullptr) {
	if (_pixelFormat.bytesPerPixel == 1) {
		_macDrawPrimitives = new MacDrawPrimitives<byte>();
		// Only a CLUT8 format gets the inverting plotter; for others the pointer stays null.
		if (_pixelFormat.isCLUT8())
			_macDrawInvertPrimitives = new MacDrawInvertPrimitives();
	} else if (_pixelFormat.bytesPerPixel == 2) {
		_macDrawPrimitives = new MacDrawPrimitives<uint16>();
	} else {
		_macDrawPrimitives = new MacDrawPrimitives<uint32>();
	}

	_builtinPatterns = builtinMacPatterns();
	_patterns = patterns ? *patterns : _builtinPatterns;

	if (g_system && g_system->getScreenFormat().isCLUT8() && g_system->getPaletteManager())
		g_system->getPaletteManager()->setPalette(kBuiltinPalette, 0, 7);

	// The manager keeps its own palette array: 7 entries of 3 bytes make 21 bytes, which agrees
	// with the initial _paletteSize of 7. The lookup is given this array, so it has to be filled
	// first.
	_palette = new byte[sizeof(kBuiltinPalette)];
	memcpy(_palette, kBuiltinPalette, sizeof(kBuiltinPalette));
	_paletteLookup.setPalette(_palette, _paletteSize);

	_fontMan = new MacFontManager(mode, language);

	if (!(mode & kWMModeNoCursorOverride)) {
		_savedCustomCursor = nullptr;
		_savedCursorType = kMacCursorArrow;
		replaceCursor(kMacCursorArrow);
		CursorMan.showMouse(true);
	}

	_ttsEnabled = false;
	// The bundle has to be loaded before setDesktopMode, because loadDesktop gives up at once when
	// _dataBundle is null.
	loadDataBundle();
	setDesktopMode(mode);
}

// Windows are deleted first, while the fonts, palette and plotters of the manager they were given
// still exist. _screen is left alone, since it belongs to the client that passed it in.
MacWindowManager::~MacWindowManager() {
	Common::StackLock lock(_mutex);
	// Windows queued by removeWindow but not yet taken out are still in this map, so they are
	// freed here too. Entries nulled by removeMenu or addMenu are harmless to delete.
	for (auto &entry : _windows)
		delete entry._value;
	_windows.clear();
	_windowStack.clear();
	// The menu was deleted through its entry in _windows; deleting it here as well would free it
	// twice.
	_menu = nullptr;
	delete[] _palette;
	delete _fontMan;
	if (_screenCopy)
		_screenCopy->free();
	delete _screenCopy;
	if (_desktop)
		_desktop->free();
	delete _desktop;
	delete _macDrawPrimitives;
	delete _macDrawInvertPrimitives;
	if (_desktopWallpaper)
		_desktopWallpaper->free();
	delete _desktopWallpaper;
	delete _screenCopyPauseToken;
	for (ZoomBox *box : _zoomBoxes)
		delete box;
	cleanupDataBundle();
}

bool MacWindowManager::isClut8() const {
	return _pixelFormat.isCLUT8();
}

// Must read the old _mode before storing the new one. The wallpaper is loaded only when the old
// mode was 0 or had wallpaper switched off: going from kWMModeAutohideMenu to kWMModalMenuMode
// therefore keeps the current one, including a tile made by setDesktopColor.
void MacWindowManager::setDesktopMode(uint32 mode) {
	if (mode & kWMNoVantrelWallpaper) {
		if (_desktopWallpaper)
			_desktopWallpaper->free();
		delete _desktopWallpaper;
		_desktopWallpaper = nullptr;
	} else if (_mode == 0 || (_mode & kWMNoVantrelWallpaper)) {
		loadDesktop();
	}
	_mode = mode;
}

// Unlike setDesktopMode this leaves the wallpaper as it is. Forcing the built-in fonts is one-way
// here: a later call without the flag does not undo it.
void MacWindowManager::setMode(uint32 mode) {
	_mode = mode;
	if (mode & kWMModeForceBuiltinFonts)
		_fontMan->forceBuiltinFonts();
}

void MacWindowManager::printWMMode(int debugLevel) const {
	static const char *const kNames[] = {
	    "kWMModeAutohideMenu",      // 0x2
	    "kWMModalMenuMode",         // 0x4
	    "kWMModeForceBuiltinFonts", // 0x8
	    "kWMModeUnicode",           // 0x10
	    "kWMModeManualDrawWidgets", // 0x20
	    nullptr,                    // 0x40, said either way
	    "kWMModeButtonDialogStyle", // 0x80
	    "kWMNoVantrelWallpaper",    // 0x100
	    "kWMModeWin95",             // 0x200
	};
	Common::String text = (_mode & kWMModeNoDesktop) ? "kWMModeNoDesktop" : "!kWMModeNoDesktop";
	for (int i = 0; i < 9; i++) {
		// The table index is the bit number less one, so the names must stay in bit order: i = 7
		// gives 0x2 << 7 = 0x100, the wallpaper entry. The null slot at i = 5 is never read, as
		// the fullscreen test catches 0x40 first.
		const uint32 bit = 0x2u << i;
		if (bit == kWMModeFullscreen)
			text += (_mode & bit) ? " kWMModeFullscreen" : " !kWMModeFullscreen";
		else if (_mode & bit)
			text += Common::String(" ") + kNames[i];
	}
	debug(debugLevel, "WM mode: %s", text.c_str());
}

void MacWindowManager::loadDesktop() {
	// No wallpaper is no fault: the desktop pattern stands in.
	const Common::Path name("vantrel_background.bmp");
	if (!_dataBundle || !_dataBundle->hasFile(name))
		return;
	Common::SeekableReadStream *file = getFile(name);
	if (!file)
		return;
	Image::BitmapDecoder bmpDecoder;
	if (bmpDecoder.loadStream(*file) && bmpDecoder.getSurface()) {
		const Palette &pal = bmpDecoder.getPalette();
		// On a palette screen the wallpaper is kept in true colour and matched to the palette each
		// time drawDesktop runs, so one loaded picture can follow palette changes.
		const PixelFormat target = isClut8() ? kWallpaperFormat : _pixelFormat;
		Surface *converted = bmpDecoder.getSurface()->convertTo(target, pal.empty() ? nullptr : pal.data(), pal.size(),
		                                                        nullptr, 0, kDitherFloyd);
		// The old wallpaper is released only once its replacement exists, so a failed conversion
		// leaves the previous one in use.
		if (converted) {
			if (_desktopWallpaper)
				_desktopWallpaper->free();
			delete _desktopWallpaper;
			_desktopWallpaper = converted;
		}
	} else {
		warning("MacWindowManager::loadDesktop(): Cannot read the wallpaper");
	}
	delete file;
}

// The surface stays the client's, but the manager keeps the pointer, so it must outlive its use
// here. The saved screen copy is dropped because it holds the former screen's pixels.
void MacWindowManager::setScreen(ManagedSurface *screen) {
	Common::StackLock lock(_mutex);
	_screen = screen;
	if (_screenCopy)
		_screenCopy->free();
	delete _screenCopy;
	_screenCopy = nullptr;
	if (_desktop)
		_desktop->free();
	else
		_desktop = new ManagedSurface();
	_screenDims = Common::Rect(screen->w, screen->h);
	_desktop->create(_screenDims.width(), _screenDims.height(), _pixelFormat);
	drawDesktop();
}

// Leaves _screen untouched. If no surface was ever set, draw takes its other path and sends the
// desktop and windows straight to g_system, using these dimensions as bounds.
void MacWindowManager::setScreen(int w, int h) {
	if (_desktop)
		_desktop->free();
	else
		_desktop = new ManagedSurface();
	_screenDims = Common::Rect(w, h);
	_desktop->create(w, h, _pixelFormat);
	drawDesktop();
}

// Reallocates the client's surface in place, so its pixels are lost and pointers into them become
// invalid. The desktop keeps its old size until a full refresh in draw sees the mismatch and
// rebuilds it.
void MacWindowManager::resizeScreen(int w, int h) {
	Common::StackLock lock(_mutex);
	if (!_screen)
		error("MacWindowManager::resizeScreen(): Trying to creating surface on non-existing screen");
	_screenDims = Common::Rect(w, h);
	_screen->free();
	_screen->create(w, h, _pixelFormat);
}

// A plain colour is stored as a 10 by 10 wallpaper tile, so drawDesktop needs no separate case for
// it. The new tile appears when drawDesktop next runs.
void MacWindowManager::setDesktopColor(byte r, byte g, byte b) {
	if (_desktopWallpaper)
		_desktopWallpaper->free();
	delete _desktopWallpaper;
	_desktopWallpaper = new Surface();
	if (isClut8()) {
		_desktopWallpaper->create(10, 10, kWallpaperFormat);
		// Alpha 255 matters for black: with alpha 0 its pixel would be 0, which drawDesktop takes
		// as transparent.
		_desktopWallpaper->fillRect(Common::Rect(10, 10), kWallpaperFormat.ARGBToColor(255, r, g, b));
	} else {
		_desktopWallpaper->create(10, 10, _pixelFormat);
		_desktopWallpaper->fillRect(Common::Rect(10, 10), findBestColor(r, g, b));
	}
}

void MacWindowManager::drawDesktop() {
	if (!_desktop || !_desktop->getPixels())
		return;
	// Without a usable tile the checker pattern is drawn instead. The size test also protects the
	// code below, where a zero width or height would stop the tiling loops from advancing or
	// divide by zero.
	if (!_desktopWallpaper || _desktopWallpaper->w <= 0 || _desktopWallpaper->h <= 0) {
		MacPlotData pd(_desktop, nullptr, &_patterns, kPatternCheckers, 0, 0, 0x10001, _colorWhite);
		_macDrawPrimitives->drawRoundRect(Common::Rect(_desktop->w, _desktop->h), 7, _colorBlack, true, &pd);
		return;
	}
	const Surface &wp = *_desktopWallpaper;
	if (!isClut8()) {
		for (int x = 0; x < _desktop->w; x += wp.w)
			for (int y = 0; y < _desktop->h; y += wp.h)
				_desktop->simpleBlitFrom(wp, Common::Rect(wp.w, wp.h), Common::Point(x, y));
		return;
	}
	for (int y = 0; y < _desktop->h; y++) {
		byte *dst = (byte *)_desktop->getBasePtr(0, y);
		// Rows and columns wrap by remainder, which repeats the tile: with a tile 10 pixels high,
		// desktop row 23 reads tile row 3.
		const uint32 *row = (const uint32 *)wp.getBasePtr(0, y % wp.h);
		for (int x = 0; x < _desktop->w; x++) {
			const uint32 c = row[x % wp.w];
			// A fully zero pixel is transparent and leaves the desktop's existing byte in place.
			if (c == 0)
				continue;
			byte r, g, b;
			wp.format.colorToRGB(c, r, g, b);
			dst[x] = (byte)findBestColor(r, g, b);
		}
	}
}

// Takes the picture from the client's surface if there is one and otherwise from the locked system
// screen, then pauses the engine. The pause lasts until disableScreenCopy clears the token.
void MacWindowManager::activateScreenCopy() {
	Common::StackLock lock(_mutex);
	if (_screen) {
		if (!_screenCopy)
			_screenCopy = new ManagedSurface();
		_screenCopy->copyFrom(*_screen);
	} else if (g_system) {
		Surface *surface = g_system->lockScreen();
		if (surface) {
			if (!_screenCopy)
				_screenCopy = new ManagedSurface(_screenDims.width(), _screenDims.height(), _pixelFormat);
			_screenCopy->copyFrom(*surface);
		}
		g_system->unlockScreen();
	}
	delete _screenCopyPauseToken;
	_screenCopyPauseToken = new PauseToken(pauseEngine());
}

// Ends the pause, then puts the saved pixels back on both the client's surface and the system
// screen. The copy is kept afterwards and is overwritten by the next activateScreenCopy.
void MacWindowManager::disableScreenCopy() {
	Common::StackLock lock(_mutex);
	if (_screenCopyPauseToken) {
		if (_screenCopyPauseToken->isActive())
			_screenCopyPauseToken->clear();
		delete _screenCopyPauseToken;
		_screenCopyPauseToken = nullptr;
	}
	if (_screenCopy) {
		if (_screen)
			_screen->simpleBlitFrom(*_screenCopy, _screenCopy->getBounds(), Common::Point(0, 0));
		if (g_system)
			g_system->copyRectToScreen(_screenCopy->getPixels(), _screenCopy->pitch, 0, 0, _screenCopy->w,
			                           _screenCopy->h);
	}
}

// Without an engine the token is an inactive one, which is why the callers test isActive before
// clear.
PauseToken MacWindowManager::pauseEngine() {
	return _engine ? _engine->pauseEngine() : PauseToken();
}

MacWindow *MacWindowManager::addWindow(bool scrollable, bool resizable, bool editable) {
	MacWindow *w = new MacWindow(_lastId, scrollable, resizable, editable, this);
	// Registration has to come before activation: setActiveWindow finds the window by id and would
	// only warn about one that is not in the map yet.
	addWindowInitialized(w);
	setActiveWindow(_lastId);
	_lastId++;
	return w;
}

MacWindow *MacWindowManager::addTextWindow(const MacFont *font, uint32 fgcolor, uint32 bgcolor, int maxWidth,
                                           TextAlign textAlignment, MacMenu *menu, int border) {
	MacTextWindow *w = new MacTextWindow(this, font, fgcolor, bgcolor, maxWidth, textAlignment, menu, border);
	addWindowInitialized(w);
	_lastId++;
	// The constructor is not passed an id, so the id is read back from the window instead of being
	// taken from _lastId, which has already moved on.
	setActiveWindow(w->getId());
	return w;
}

MacWindow *MacWindowManager::addTextWindow(const Font *font, uint32 fgcolor, uint32 bgcolor, int maxWidth,
                                           TextAlign textAlignment, MacMenu *menu, int /*border*/) {
	MacTextWindow *w = new MacTextWindow(this, font, fgcolor, bgcolor, maxWidth, textAlignment, menu);
	addWindowInitialized(w);
	_lastId++;
	setActiveWindow(w->getId());
	return w;
}

// A window needs both entries: the map serves lookup by id and final deletion, the stack serves
// drawing and event order. The newest window goes to the end, which is the front.
void MacWindowManager::addWindowInitialized(BaseMacWindow *window) {
	_windows[window->getId()] = window;
	_windowStack.push_back(window);
}

BaseMacWindow *MacWindowManager::getWindow(uint32 id) const {
	auto it = _windows.find(id);
	return it == _windows.end() ? nullptr : it->_value;
}

// An unknown id, or one whose map entry was nulled with its menu, warns and leaves the current
// window active.
void MacWindowManager::setActiveWindow(int id) {
	if (id == _activeWindow)
		return;
	BaseMacWindow *window = getWindow(id);
	if (!window) {
		warning("MacWindowManager::setActiveWindow(): No window with id %d", id);
		return;
	}
	if (_activeWindow != -1)
		if (BaseMacWindow *old = getWindow(_activeWindow))
			old->setActive(false);
	_activeWindow = id;
	window->setActive(true);
	// Removing and appending moves the window to the front. The full refresh is needed because
	// windows that overlapped it are now behind it.
	_windowStack.remove(window);
	_windowStack.push_back(window);
	_fullRefresh = true;
}

// Only queues the window, which stays in the map and the stack until removeMarked. The hovered
// widget may lie inside it, so that pointer is dropped now, and the active id is reset so that
// processEvent stops consulting the window.
void MacWindowManager::removeWindow(BaseMacWindow *window) {
	_windowsToRemove.push_back(window);
	_needsRemoval = true;
	_hoveredWidget = nullptr;
	if (window->getId() == _activeWindow)
		_activeWindow = -1;
}

void MacWindowManager::removeMarked() {
	for (BaseMacWindow *window : _windowsToRemove) {
		if (getWindow(window->getId()) != window)
			continue; // queued twice: gone already
		_windowStack.remove(window);
		_windows.erase(window->getId());
		// A lock left on a deleted window would make processEvent skip all the others.
		if (_lockedWidget == window)
			_lockedWidget = nullptr;
		if (_backgroundWindow == window)
			_backgroundWindow = nullptr;
		delete window;
		_fullRefresh = true;
		_activeWindow = -1;
	}
	_windowsToRemove.clear();
	_needsRemoval = false;
	// Ids above the largest remaining key are used again: if 0, 1 and 2 exist and 2 goes, _lastId
	// becomes 2, and with an empty map it becomes 0. Keys with a null window still count, so a
	// removed menu's id stays taken while a larger or equal key remains.
	int32 largest = -1;
	for (const auto &entry : _windows)
		largest = MAX<int32>(largest, (int32)entry._key);
	_lastId = largest + 1;
}

// The stack runs from back to front, so the search does not stop at the first hit: the last match
// is the window on top. Returns null when the point is over no window.
BaseMacWindow *MacWindowManager::findWindowAt(int16 x, int16 y) const {
	BaseMacWindow *found = nullptr;
	for (BaseMacWindow *w : _windowStack)
		if (w->getDimensions().contains(x, y))
			found = w;
	return found;
}

// The old widget is told before the pointer changes and the new one after, so during each
// setActive call _activeWidget names the widget being called. Null just deactivates the current
// one.
void MacWindowManager::setActiveWidget(MacWidget *widget) {
	if (_activeWidget == widget)
		return;
	if (_activeWidget)
		_activeWidget->setActive(false);
	_activeWidget = widget;
	if (_activeWidget)
		_activeWidget->setActive(true);
}

// Null releases the lock and lets processEvent consider the whole stack again.
void MacWindowManager::setLockedWidget(BaseMacWindow *window) {
	if (_lockedWidget != window)
		_lockedWidget = window;
}

// Forgets the widget without calling anything on it, unlike setActiveWidget, so it suits a widget
// that is being destroyed.
void MacWindowManager::clearWidgetRefs(MacWidget *widget) {
	if (_hoveredWidget == widget)
		_hoveredWidget = nullptr;
	if (_activeWidget == widget)
		_activeWidget = nullptr;
}

// Sends a made-up button release at the last click position through processEvent, so _mouseDown is
// cleared and the usual target can finish its press. This must come before the widget pointers are
// dropped.
void MacWindowManager::clearHandlingWidgets() {
	Common::Event event;
	event.type = Common::EVENT_LBUTTONUP;
	event.mouse = _lastClickPos;
	processEvent(event);
	if (_activeWidget)
		_activeWidget->setActive(false);
	_activeWidget = nullptr;
	_hoveredWidget = nullptr;
}

// The menu gets an id and a map entry but is not put on the stack, so the window loops in draw and
// processEvent do not meet it; both handle _menu separately.
MacMenu *MacWindowManager::addMenu() {
	if (_menu) {
		// The entry is nulled before the delete, so neither getWindow nor the destructor can reach
		// the freed menu.
		_windows[_menu->getId()] = nullptr;
		delete _menu;
		_menu = nullptr;
	}
	const int w = _screen ? _screen->w : _screenDims.width(), h = _screen ? _screen->h : _screenDims.height();
	_menu = new MacMenu(_lastId, Common::Rect(w, h), this);
	_windows[_menu->getId()] = _menu;
	_lastId++;
	return _menu;
}

void MacWindowManager::removeMenu() {
	if (!_menu)
		return;
	_windows[_menu->getId()] = nullptr;
	delete _menu;
	_menu = nullptr;
}

MacMenu *MacWindowManager::menuFor(const char *operation) const {
	if (!_menu)
		warning("MacWindowManager::%s: wm doesn't have menu", operation);
	return _menu;
}

void MacWindowManager::setMenuItemCheckMark(MacMenuItem *item, bool checkMark) {
	if (MacMenu *menu = menuFor("setMenuItemCheckMark"))
		menu->setCheckMark(item, checkMark);
}

void MacWindowManager::setMenuItemEnabled(MacMenuItem *item, bool enabled) {
	if (MacMenu *menu = menuFor("setMenuItemEnabled"))
		menu->setEnabled(item, enabled);
}

void MacWindowManager::setMenuItemName(MacMenuItem *item, const Common::String &name) {
	if (MacMenu *menu = menuFor("setMenuItemName"))
		menu->setName(item, name);
}

void MacWindowManager::setMenuItemAction(MacMenuItem *item, int actionId) {
	if (MacMenu *menu = menuFor("setMenuItemAction"))
		menu->setAction(item, actionId);
}

bool MacWindowManager::getMenuItemCheckMark(MacMenuItem *item) const {
	const MacMenu *menu = menuFor("getMenuItemCheckMark");
	return menu && menu->getCheckMark(item);
}

bool MacWindowManager::getMenuItemEnabled(MacMenuItem *item) const {
	const MacMenu *menu = menuFor("getMenuItemEnabled");
	return menu && menu->getEnabled(item);
}

Common::String MacWindowManager::getMenuItemName(MacMenuItem *item) const {
	const MacMenu *menu = menuFor("getMenuItemName");
	return menu ? menu->getName(item) : Common::String();
}

// Returns 0 when there is no menu bar, which a caller cannot tell from an item whose action is 0.
int MacWindowManager::getMenuItemAction(MacMenuItem *item) const {
	const MacMenu *menu = menuFor("getMenuItemAction");
	return menu ? menu->getAction(item) : 0;
}

bool MacWindowManager::isMenuActive() const {
	return _menu && _menu->isMenuVisible();
}

void MacWindowManager::activateMenu() {
	if (!_menu)
		return;
	if ((_mode & kWMModeAutohideMenu) && _menu->isMenuVisible())
		return;
	// The screen is saved before the menu becomes visible, so the copy that disableScreenCopy puts
	// back does not contain the menu.
	if (_mode & kWMModalMenuMode)
		activateScreenCopy();
	if (_engineActivateMenuCallback)
		_engineActivateMenuCallback(_engineAM);
	_menu->setVisible(true);
}

// Button and pointer state is recorded before any dispatch, so it stays right even when the menu
// consumes the event. The result is true if the menu took the event, otherwise the answer of the
// one window it was passed to, or false if none qualified.
bool MacWindowManager::processEvent(Common::Event &event) {
	switch (event.type) {
		case Common::EVENT_LBUTTONDOWN:
			_mouseDown = true;
			_lastClickPos = event.mouse;
			break;
		case Common::EVENT_LBUTTONUP:
			_mouseDown = false;
			break;
		case Common::EVENT_MOUSEMOVE:
			_lastMousePos = event.mouse;
			break;
		default:
			break;
	}

	if (_menu) {
		if (!_menu->isMenuVisible()) {
			// Zero means that no delay is running. Entering the hot zone at 1000 ms with a delay
			// of 250 sets the timer to 1250; the first event handled from then on opens the menu,
			// provided the last known pointer position is still in the zone. That event can be of
			// any type, hence _lastMousePos instead of event.mouse.
			const uint32 now = g_system ? g_system->getMillis() : 0;
			if (_menuTimer == 0 && event.type == Common::EVENT_MOUSEMOVE && (_mode & kWMModeAutohideMenu) &&
			    _menuHotzone.contains(event.mouse))
				_menuTimer = now + _menuDelay;
			if (_menuTimer != 0 && now >= _menuTimer) {
				if (_menuHotzone.contains(_lastMousePos))
					activateMenu();
				_menuTimer = 0;
			}
		}
		if (_menu->processEvent(event)) {
			if (_mode & kWMModalMenuMode) {
				_menu->draw(_screen, false);
				// In modal mode this call does not return to the client until the menu's own loop
				// has ended.
				_menu->runModalLoop();
				_fullRefresh = false;
			}
			return true;
		}
	}

	// Raising the window under the pointer first puts it at the front of the stack before the loop
	// below picks a target.
	if (event.type == Common::EVENT_WHEELUP || event.type == Common::EVENT_WHEELDOWN)
		if (BaseMacWindow *w = findWindowAt(event.mouse.x, event.mouse.y))
			setActiveWindow(w->getId());

	if (_activeWindow != -1) {
		BaseMacWindow *active = getWindow(_activeWindow);
		bool overEditable = false;
		// The type has to be checked before the cast, since the stack holds base pointers and only
		// a kWindowWindow is treated as a MacWindow.
		if (active && active->isEditable() && active->getType() == kWindowWindow &&
		    ((MacWindow *)active)->getInnerDimensions().contains(event.mouse))
			overEditable = true;
		else if (_activeWidget && _activeWidget->isEditable() &&
		         _activeWidget->getAbsoluteDimensions().contains(event.mouse))
			overEditable = true;
		if (overEditable) {
			// The type is saved only on entry; saving it again while the beam is showing would
			// record the beam itself as the cursor to return to.
			if (getCursorType() != kMacCursorBeam) {
				_savedCursorType = getCursorType();
				_inEditableArea = true;
				replaceCursor(kMacCursorBeam);
			}
		} else if (!_cursorTypeStack.empty() && _cursorTypeStack.back() == kMacCursorBeam && _inEditableArea) {
			replaceCursor(_savedCursorType, _savedCustomCursor);
			_inEditableArea = false;
		}
	}

	// Walks from front to back and stops at the first window that qualifies. A key press qualifies
	// without any position test, so it goes to the front window, or to the locked one if a lock is
	// set.
	for (auto it = _windowStack.reverse_begin(); it != _windowStack.end(); --it) {
		BaseMacWindow *w = *it;
		if (_lockedWidget && w != _lockedWidget)
			continue;
		if (w->hasAllFocus() || event.type == Common::EVENT_KEYDOWN ||
		    (w->isVisible() && w->getDimensions().contains(event.mouse))) {
			// setActiveWindow moves the entry within the list being walked. That is fine only
			// because w was copied out and the loop returns straight afterwards.
			if ((event.type == Common::EVENT_LBUTTONDOWN || event.type == Common::EVENT_LBUTTONUP) &&
			    w != _backgroundWindow)
				setActiveWindow(w->getId());
			return w->processEvent(event);
		}
	}
	return false;
}

void MacWindowManager::copyWindowToSystem(MacWindow *w, const Common::Rect &clip) {
	if (!g_system)
		return;
	ManagedSurface *border = w->getBorderSurface();
	const Common::Rect &outer = w->getDimensions();
	if (isClut8()) {
		Surface *screen = g_system->lockScreen();
		if (screen && screen->format.bytesPerPixel == 1) {
			for (int y = clip.top; y < clip.bottom; y++) {
				for (int x = clip.left; x < clip.right; x++) {
					// Turns screen coordinates into border coordinates: a window at left -10 is
					// clipped to x = 0, which reads border column 10.
					const int bx = x - outer.left, by = y - outer.top;
					if (bx < 0 || by < 0 || bx >= border->w || by >= border->h || x >= screen->w || y >= screen->h)
						continue;
					const byte c = *(const byte *)border->getBasePtr(bx, by);
					// The two greens mark transparent parts of the frame, so the screen's own
					// pixel stays there.
					if (c != _colorGreen2 && c != _colorGreen)
						*(byte *)screen->getBasePtr(x, y) = c;
				}
			}
		}
		g_system->unlockScreen();
	} else if (clip.left - outer.left < border->w && clip.top - outer.top < border->h) {
		g_system->copyRectToScreen(border->getBasePtr(clip.left - outer.left, clip.top - outer.top), border->pitch,
		                           clip.left, clip.top, MIN<int>(clip.width(), border->w - (clip.left - outer.left)),
		                           MIN<int>(clip.height(), border->h - (clip.top - outer.top)));
	}
	ManagedSurface *content = w->getSurface();
	Common::Rect inner = w->getInnerDimensions();
	Common::Rect onScreen = inner;
	onScreen.clip(_screenDims);
	// The content surface may be smaller than the inner rectangle, so the copy stops at whichever
	// ends first: inner.left 20 with content 100 wide ends at 120 at the latest.
	onScreen.right = MIN<int16>(onScreen.right, inner.left + content->w);
	onScreen.bottom = MIN<int16>(onScreen.bottom, inner.top + content->h);
	if (!onScreen.isEmpty())
		g_system->copyRectToScreen(content->getBasePtr(onScreen.left - inner.left, onScreen.top - inner.top),
		                           content->pitch, onScreen.left, onScreen.top, onScreen.width(), onScreen.height());
}

void MacWindowManager::draw() {
	Common::StackLock lock(_mutex);
	// Has to run before the stack is walked, as it deletes windows and takes their entries out of
	// the list.
	if (_needsRemoval)
		removeMarked();

	const Common::Rect bounds = _screen ? Common::Rect(_screen->w, _screen->h) : _screenDims;

	if (_fullRefresh) {
		if (!(_mode & kWMModeNoDesktop)) {
			// Catches a screen whose size changed since the desktop was built, as after
			// resizeScreen.
			if (!_desktop || _desktop->w != bounds.width() || _desktop->h != bounds.height()) {
				if (!_desktop)
					_desktop = new ManagedSurface();
				_desktop->free();
				_desktop->create(bounds.width(), bounds.height(), _pixelFormat);
				drawDesktop();
			}
			if (_screen) {
				_screen->simpleBlitFrom(*_desktop, _desktop->getBounds(), Common::Point(0, 0));
				if (g_system)
					g_system->copyRectToScreen(_screen->getPixels(), _screen->pitch, 0, 0, _screen->w, _screen->h);
			} else {
				delete _screenCopyPauseToken;
				_screenCopyPauseToken = new PauseToken(pauseEngine());
				if (g_system && _desktop->getPixels())
					g_system->copyRectToScreen(_desktop->getPixels(), _desktop->pitch, 0, 0, _desktop->w, _desktop->h);
			}
		}
		if (_redrawEngineCallback)
			_redrawEngineCallback(_engineR);
	}

	Common::Array<Common::Rect> drawn;
	for (BaseMacWindow *base : _windowStack) {
		if (!base->isVisible() || base->getType() != kWindowWindow)
			continue;
		MacWindow *w = (MacWindow *)base;
		Common::Rect inner = w->getInnerDimensions(), outer = w->getDimensions();
		inner.clip(bounds);
		outer.clip(bounds);
		if (inner.isEmpty() || outer.isEmpty())
			continue;
		bool forced = _fullRefresh;
		// Painting a lower window covers those above it, so each window that meets an area already
		// drawn in this frame must be redrawn. This carries upwards: if A repaints and touches B,
		// B is forced and added to the list, and then forces a C that touches only B.
		for (const Common::Rect &r : drawn)
			if (r.intersects(outer))
				forced = true;
		if (_screen) {
			if (w->draw(_screen, forced)) {
				w->_contentIsDirty = false;
				if (g_system)
					g_system->copyRectToScreen(_screen->getBasePtr(outer.left, outer.top), _screen->pitch, outer.left,
					                           outer.top, outer.width(), outer.height());
				drawn.push_back(outer);
			}
		} else {
			if (forced || w->isDirty()) {
				w->draw(forced);
				if (forced || w->isDirty())
					copyWindowToSystem(w, outer);
				drawn.push_back(outer);
			}
		}
	}
	// Without a screen surface the frame's pause ends here, whether or not a window drew.
	if (!_screen && _screenCopyPauseToken) {
		if (_screenCopyPauseToken->isActive())
			_screenCopyPauseToken->clear();
		delete _screenCopyPauseToken;
		_screenCopyPauseToken = nullptr;
	}

	// The menu is drawn last so that it lies over the windows, and is forced when a window drawn
	// in this frame reaches into its area.
	if (_menu && !(_mode & kWMModeFullscreen)) {
		if (_fullRefresh) {
			_menu->draw(_screen, true);
		} else {
			bool forced = false;
			for (const Common::Rect &r : drawn)
				if (_menu->intersectsRect(r))
					forced = true;
			_menu->draw(_screen, forced);
		}
	}
	_fullRefresh = false;
}

void MacWindowManager::drawZoomFrame(const Common::Rect &r) {
	if (!_screen)
		return;
	MacPlotData pd(_screen, nullptr, &_patterns, kPatternCheckers, 0, 0, 0x10001, 0, true);
	_macDrawPrimitives->drawHLine(r.left, r.right, r.top, 255, &pd);
	_macDrawPrimitives->drawVLine(r.right, r.top, r.bottom, 255, &pd);
	_macDrawPrimitives->drawHLine(r.left, r.right, r.bottom, 255, &pd);
	_macDrawPrimitives->drawVLine(r.left, r.top, r.bottom, 255, &pd);
}

// Only the first box in the queue advances; later ones wait until it is deleted. The frames
// remembered from the previous call are plotted again before the time check, and the list is
// emptied.
void MacWindowManager::stepZoomBox(bool updateScreen) {
	Common::StackLock lock(_mutex);
	if (_zoomBoxes.empty())
		return;
	if (!_screen) {
		warning("MacWindowManager::stepZoomBox(): No screen to draw on");
		return;
	}
	ZoomBox *box = _zoomBoxes[0];
	for (const Common::Rect &r : box->last)
		drawZoomFrame(r);
	box->last.clear();

	const uint32 now = g_system ? g_system->getMillis() : 0;
	if (now < box->nextTime)
		return;
	const int n = box->step;
	int first = 1, last = n - 1;
	// From step 6 on the trailing frames drop out: step 5 draws frames 1 to 4, step 6 draws 2 to
	// 5, step 8 draws 4 to 7 and step 11 only 7. At steps 12 and 13 first exceeds last, so nothing
	// is drawn.
	if (n >= 6) {
		first = n - 4;
		last = MIN(7, n - 1 - (n % 2));
	}
	for (int i = first; i <= last; i++) {
		Common::Rect r;
		// Frame i lies i eighths of the way from start to end, in whole pixels: from 0 to 80,
		// frame 3 is at 30. Multiplying before dividing keeps the fraction from being lost.
		r.left = (int16)(box->start.left + (box->end.left - box->start.left) * i / 8);
		r.top = (int16)(box->start.top + (box->end.top - box->start.top) * i / 8);
		r.right = (int16)(box->start.right + (box->end.right - box->start.right) * i / 8);
		r.bottom = (int16)(box->start.bottom + (box->end.bottom - box->start.bottom) * i / 8);
		drawZoomFrame(r);
		box->last.push_back(r);
	}
	box->step = n + 1;
	// Counted from startTime and not from now, so a late call does not push back later steps. With
	// a delay of 1, step 2 sets the next time to 1 * 3 * 1000 / 60 = 50 ms after the start.
	box->nextTime = box->delay * (n + 1) * 1000 / 60 + box->startTime;
	if (updateScreen && g_system)
		g_system->copyRectToScreen(_screen->getPixels(), _screen->pitch, 0, 0, _screen->w, _screen->h);
	// Step 13 is the last one handled. It drew no frames, so no remembered frame is lost with the
	// box, which the manager owns and frees here.
	if (box->step > 13) {
		delete box;
		_zoomBoxes.remove_at(0);
	}
}

} // namespace Graphics

#ifndef GRAPHICS_MACGUI_WINDOW_MANAGER_H
#define GRAPHICS_MACGUI_WINDOW_MANAGER_H

// The hub of the Macintosh-style toolkit. One manager owns its windows stacked back to front,
// at most one menu bar, the desktop, a copy of the client's palette with the standard colours,
// the fill patterns and plotters, the cursor-type stack, the clipboard and the speech switch.
// A client gives it a screen and a palette, routes each input event through processEvent and
// calls draw once a frame. Windows and the menu bar belong to the manager; a removal takes
// effect at the next draw, so a window may ask for its own removal from its event handling.

#include "common/array.h"
#include "common/events.h"
#include "common/hashmap.h"
#include "common/language.h"
#include "common/list.h"
#include "common/mutex.h"
#include "common/path.h"
#include "common/rect.h"
#include "common/ustr.h"
#include "engines/engine.h"
#include "graphics/font.h"
#include "graphics/macgui/draw_primitives.h"
#include "graphics/macgui/macgui_constants.h"
#include "graphics/macgui/window_border.h"
#include "graphics/palette.h"
#include "graphics/pixelformat.h"

namespace Common {
class Archive;
class SeekableReadStream;
} // namespace Common

namespace Graphics {

class Cursor;
class Font;
class ManagedSurface;
class MacFont;
class MacFontManager;
class MacMenu;
struct MacMenuItem;
class MacWidget;
class BaseMacWindow;
class MacWindow;
struct Surface;

struct ZoomBox {
	Common::Rect start;
	Common::Rect end;
	Common::Array<Common::Rect> last;
	int32 delay; // sixtieths of a second a step
	int32 step;
	uint32 startTime;
	uint32 nextTime;
};

class MacWindowManager {
public:
	MacWindowManager(uint32 mode = 0, const MacPatterns *patterns = nullptr,
	                 Common::Language language = Common::kLangUnknown, const PixelFormat *format = nullptr);
	~MacWindowManager();

	void setDesktopMode(uint32 mode);
	void setMode(uint32 mode);
	uint32 getMode() const { return _mode; }
	Common::Language getLanguage() const { return _language; }
	void printWMMode(int debugLevel = 1) const;

	void setScreen(ManagedSurface *screen);
	void setScreen(int w, int h);
	void resizeScreen(int w, int h);
	int getWidth() const { return _screenDims.width(); }
	int getHeight() const { return _screenDims.height(); }
	ManagedSurface *getScreen() { return _screen; }
	// The screen saved when the modal menu opened; null before.
	ManagedSurface *getScreenCopy() { return _screenCopy; }
	void setDesktopColor(byte r, byte g, byte b);
	void drawDesktop();
	ManagedSurface *getDesktop() { return _desktop; }
	void activateScreenCopy();
	void disableScreenCopy();

	MacWindow *addWindow(bool scrollable, bool resizable, bool editable);
	// A framed window of scrolling text with an input line; border is its text view's.
	MacWindow *addTextWindow(const MacFont *font, uint32 fgcolor, uint32 bgcolor, int maxWidth, TextAlign textAlignment,
	                         MacMenu *menu, int border);
	MacWindow *addTextWindow(const Font *font, uint32 fgcolor, uint32 bgcolor, int maxWidth, TextAlign textAlignment,
	                         MacMenu *menu, int border);
	void addWindowInitialized(BaseMacWindow *window);
	void setWindowForId(uint32 id, BaseMacWindow *window) { _windows[id] = window; }
	BaseMacWindow *getWindow(uint32 id) const;
	void setActiveWindow(int id);
	int getActiveWindow() const { return _activeWindow; }
	void removeWindow(BaseMacWindow *window);
	BaseMacWindow *findWindowAt(int16 x, int16 y) const;
	BaseMacWindow *findWindowAtPoint(Common::Point p) const { return findWindowAt(p.x, p.y); }
	const Common::List<BaseMacWindow *> &getWindowStack() const { return _windowStack; }
	int32 getLastId() const { return _lastId; }

	void setActiveWidget(MacWidget *widget);
	MacWidget *getActiveWidget() { return _activeWidget; }
	void setLockedWidget(BaseMacWindow *window);
	void setBackgroundWindow(BaseMacWindow *window) { _backgroundWindow = window; }
	void clearWidgetRefs(MacWidget *widget);
	void clearHandlingWidgets();

	MacMenu *addMenu();
	void removeMenu();
	MacMenu *getMenu() { return _menu; }
	bool isMenuActive() const;
	void activateMenu();
	// The menu bar's item operations; without a menu bar each warns and changes nothing.
	void setMenuItemCheckMark(MacMenuItem *item, bool checkMark);
	void setMenuItemEnabled(MacMenuItem *item, bool enabled);
	void setMenuItemName(MacMenuItem *item, const Common::String &name);
	void setMenuItemAction(MacMenuItem *item, int actionId);
	bool getMenuItemCheckMark(MacMenuItem *item) const;
	bool getMenuItemEnabled(MacMenuItem *item) const;
	Common::String getMenuItemName(MacMenuItem *item) const;
	int getMenuItemAction(MacMenuItem *item) const;

	void setEngine(Engine *engine) { _engine = engine; }
	void setEngineRedrawCallback(void *data, void (*cb)(void *)) {
		_redrawEngineCallback = cb;
		_engineR = data;
	}
	void setEngineActivateMenuCallback(void *data, void (*cb)(void *)) {
		_engineActivateMenuCallback = cb;
		_engineAM = data;
	}
	PauseToken pauseEngine();

	bool processEvent(Common::Event &event);
	void draw();
	void addZoomBox(ZoomBox *box) { _zoomBoxes.push_back(box); }
	void stepZoomBox(bool updateScreen = true);
	bool hasZoomBox() const { return !_zoomBoxes.empty(); }

	// Colours and plotters.
	void passPalette(const byte *colors, uint count);
	uint32 findBestColor(byte r, byte g, byte b);
	byte invertColor(byte color);
	void decomposeColor(uint32 color, byte &r, byte &g, byte &b);
	Primitives &getDrawPrimitives() const { return *_macDrawPrimitives; }
	Primitives *getDrawInvertPrimitives() const;
	const MacPatterns &getPatterns() const { return _patterns; }
	const MacPatterns &getBuiltinPatterns() const { return _builtinPatterns; }
	uint getPaletteSize() const { return _paletteSize; }
	const PixelFormat &getPixelFormat() const { return _pixelFormat; }
	bool isClut8() const;

	// Cursors.
	void replaceCursor(MacGUIConstants::MacCursorType type, Cursor *cursor = nullptr);
	void pushCursor(MacGUIConstants::MacCursorType type, Cursor *cursor = nullptr);
	void replaceCustomCursor(const byte *data, int w, int h, int hx, int hy, int keycolor);
	void pushCustomCursor(const byte *data, int w, int h, int hx, int hy, int keycolor);
	void popCursor();
	MacGUIConstants::MacCursorType getCursorType() const;
	void replaceCursorType(MacGUIConstants::MacCursorType type);
	bool getBuiltinCursor(MacGUIConstants::MacCursorType type, const byte *&data, const byte *&palette,
	                      const byte *&mask, int &w, int &h, int &hotspotX, int &hotspotY, int &keycolor) const;
	size_t getCursorStackDepth() const { return _cursorTypeStack.size(); }

	// Clipboard and speech.
	void setTextInClipboard(const Common::U32String &str);
	Common::U32String getTextFromClipboard(const Common::U32String &format = Common::U32String(), int *size = nullptr);
	static Common::U32String convertToPlainText(const Common::U32String &str);
	static int getTextLength(const Common::U32String &str, bool skipCR);
	void setTTSEnabled(bool enabled) { _ttsEnabled = enabled; }
	void sayText(const Common::U32String &text) const;

	// The data bundle "macgui.dat".
	void loadDataBundle();
	void cleanupDataBundle();
	bool hasDataBundle() const { return _dataBundle != nullptr; }
	const BorderOffsets &getBorderOffsets(uint32 windowType) const;
	Common::SeekableReadStream *getBorderFile(uint32 windowType, uint32 flags) const;
	Common::SeekableReadStream *getFile(const Common::Path &path) const;

	MacFontManager *_fontMan;
	Common::Rect _menuHotzone;
	uint32 _menuDelay;
	Common::Point _lastClickPos;
	Common::Point _lastMousePos;
	bool _mouseDown;

	uint32 _colorBlack, _colorGray80, _colorGray88, _colorGrayEE, _colorWhite, _colorGreen, _colorGreen2;

	MacWidget *_hoveredWidget;
	BaseMacWindow *_lockedWidget;
	BaseMacWindow *_backgroundWindow;
	bool _fullRefresh;

private:
	// The menu bar, or null with the warning that names the operation.
	MacMenu *menuFor(const char *operation) const;
	void loadDesktop();
	void removeMarked();
	void drawZoomFrame(const Common::Rect &r);
	void copyWindowToSystem(MacWindow *w, const Common::Rect &clip);
	void installBuiltinCursor(MacGUIConstants::MacCursorType type, bool push);
	void recomputeColors();

	uint32 _mode;
	Common::Language _language;
	uint32 _menuTimer;
	Surface *_desktopWallpaper;
	ManagedSurface *_desktop;
	PixelFormat _pixelFormat;
	ManagedSurface *_screen;
	ManagedSurface *_screenCopy;
	Common::Rect _screenDims;
	Common::Mutex _mutex;
	Common::List<BaseMacWindow *> _windowStack;
	Common::HashMap<uint32, BaseMacWindow *> _windows;
	Common::List<BaseMacWindow *> _windowsToRemove;
	bool _needsRemoval;
	int32 _lastId;
	int32 _activeWindow;
	bool _inEditableArea;
	Primitives *_macDrawPrimitives;
	Primitives *_macDrawInvertPrimitives;
	MacPatterns _patterns;
	MacPatterns _builtinPatterns;
	byte *_palette;
	uint _paletteSize;
	MacMenu *_menu;
	Engine *_engine;
	void (*_redrawEngineCallback)(void *);
	void *_engineR;
	void (*_engineActivateMenuCallback)(void *);
	void *_engineAM;
	MacGUIConstants::MacCursorType _savedCursorType;
	Common::Array<MacGUIConstants::MacCursorType> _cursorTypeStack;
	Cursor *_savedCustomCursor;
	MacWidget *_activeWidget;
	PauseToken *_screenCopyPauseToken;
	Common::Array<ZoomBox *> _zoomBoxes;
	PaletteLookup _paletteLookup;
	Common::HashMap<uint32, uint32> _invertColorCache;
	Common::U32String _clipboard;
	bool _ttsEnabled;
	Common::Archive *_dataBundle;

	MacWindowManager(const MacWindowManager &) = delete;
	MacWindowManager &operator=(const MacWindowManager &) = delete;
};

} // namespace Graphics

#endif

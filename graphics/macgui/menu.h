#ifndef GRAPHICS_MACGUI_MENU_H
#define GRAPHICS_MACGUI_MENU_H

// The menu bar: a row of titles across the top of the screen, each with a pull-down list,
// lists possibly nested. Menus are built item by item, from classic MENU and MBAR resources,
// from a Windows menu resource, from a fixed table or from a definition string; a chosen item
// reaches the client through its command callback. The window manager owns the bar.

#include "common/array.h"
#include "common/events.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/ustr.h"
#include "graphics/font.h"
#include "graphics/macgui/widget.h"

#include <atomic>

namespace Common {
class MacResManager;
class SeekableReadStream;
class WinResources;
} // namespace Common

namespace Graphics {

struct MacMenuSubMenu;

struct MacMenuItem {
	Common::String text;
	Common::U32String unicodeText;
	bool unicode = false;
	int action = -1;
	int style = 0; // Macintosh style bits, given to the font lookup as the slant
	char shortcut = 0;
	int shortcutPos = -1; // index in unicodeText of the underlined mnemonic
	bool enabled = true;
	bool checked = false;
	Common::Rect bbox; // a title's box on the bar, set once
	MacMenuSubMenu *submenu = nullptr;

	MacMenuItem(const Common::String &t, int a = -1, int s = 0, char sh = 0, bool e = true, bool c = false)
	    : text(t), action(a), style(s), shortcut(sh), enabled(e), checked(c) {}
	MacMenuItem(const Common::U32String &t, int a = -1, int s = 0, char sh = 0, int sp = -1, bool e = true,
	            bool c = false)
	    : unicodeText(t), unicode(true), action(a), style(s), shortcut(sh), shortcutPos(sp), enabled(e), checked(c) {}
	~MacMenuItem();

	bool isSeparator() const { return text.empty() && unicodeText.empty(); }

private:
	MacMenuItem(const MacMenuItem &) = delete;
	MacMenuItem &operator=(const MacMenuItem &) = delete;
};

struct MacMenuSubMenu {
	Common::Array<MacMenuItem *> items;
	Common::Rect bbox;
	int highlight = -1;
	int scrollOffset = 0;

	MacMenuSubMenu() {}
	~MacMenuSubMenu();

private:
	MacMenuSubMenu(const MacMenuSubMenu &) = delete;
	MacMenuSubMenu &operator=(const MacMenuSubMenu &) = delete;
};

// One row of a fixed menu table; menunum 0 ends the table, -1 starts a new title.
struct MacMenuData {
	int menunum;
	const char *title;
	int action;
	char shortcut;
	bool enabled;
};

typedef void (*MenuCommandsCallback)(int action, Common::String &text, void *data);
typedef void (*MenuUnicodeCommandsCallback)(int action, Common::U32String &text, void *data);

class MacMenu : public BaseMacWindow {
public:
	MacMenu(int id, const Common::Rect &bounds, MacWindowManager *wm);
	~MacMenu() override;

	// Building. Every structural change lays the menu out again before the next drawing.
	int addMenuItem(MacMenuSubMenu *submenu, const Common::String &text, int action = -1, int style = 0,
	                char shortcut = 0, bool enabled = true, bool checked = false);
	int addMenuItem(MacMenuSubMenu *submenu, const Common::U32String &text, int action = -1, int style = 0,
	                char shortcut = 0, bool enabled = true, bool checked = false);
	void insertMenuItem(MacMenuSubMenu *submenu, const Common::String &text, uint index, int action = -1, int style = 0,
	                    char shortcut = 0, bool enabled = true, bool checked = false);
	void insertMenuItem(MacMenuSubMenu *submenu, const Common::U32String &text, uint index, int action = -1,
	                    int style = 0, char shortcut = 0, bool enabled = true, bool checked = false);
	void removeMenuItem(MacMenuSubMenu *submenu, uint index);
	MacMenuSubMenu *addSubMenu(MacMenuSubMenu *parent, int index = -1);
	MacMenuSubMenu *getItemSubMenu(MacMenuSubMenu *list, int index);
	void clearSubMenu(int menuIndex);
	void createSubMenuFromString(int menuIndex, const char *definition, int commandId);
	void addStaticMenus(const MacMenuData *table);
	// The title that draws as the Apple menu's logo.
	Common::String appleTitle() const;
	void loadMenuResource(Common::MacResManager *resMan, uint16 id);
	void loadMenuBarResource(Common::MacResManager *resMan, uint16 id);
	// The title and an equivalent definition string of the MENU resource in the stream.
	static Common::Array<Common::String> *readMenuDefinition(Common::SeekableReadStream *stream);
	static MacMenu *loadWinMenuResource(Common::WinResources *exe, MacWindowManager *wm);
	// Lines up the parts after a tab in the Unicode items; a leading tab or a second one warns
	// and is dropped from the text.
	void alignTabbedItems();
	void alignTabbedItems(MacMenuSubMenu *list);
	// The readers of resource bytes, apart from where the bytes come from.
	void addMenuFromStream(Common::SeekableReadStream &stream);
	void addMenuBarFromStream(Common::SeekableReadStream &stream, Common::MacResManager *resMan);
	void addWinMenuFromStream(Common::SeekableReadStream &stream);

	// Queries and modifiers.
	int numberOfMenus() const { return (int)_items.size(); }
	MacMenuItem *getMenuItem(int index);
	MacMenuItem *getMenuItem(const Common::String &name);
	int numberOfMenuItems(MacMenuItem *menu);
	MacMenuItem *getSubMenuItem(MacMenuItem *menu, int itemId);
	MacMenuItem *getSubMenuItem(MacMenuItem *menu, const Common::String &name);
	void setName(MacMenuItem *item, const Common::String &name);
	Common::String getName(MacMenuItem *item) const { return item ? item->text : Common::String(); }
	void setAction(MacMenuItem *item, int action) {
		if (item)
			item->action = action;
	}
	int getAction(MacMenuItem *item) const { return item ? item->action : 0; }
	void setEnabled(MacMenuItem *item, bool enabled);
	bool getEnabled(MacMenuItem *item) const { return item && item->enabled; }
	void setCheckMark(MacMenuItem *item, bool checked);
	bool getCheckMark(MacMenuItem *item) const { return item && item->checked; }
	void enableCommand(const char *menuName, const char *itemName, bool state);
	void enableCommand(const Common::U32String &menuName, const Common::U32String &itemName, bool state);
	void enableCommandById(int menuIndex, int action, bool state);
	void enableAllItems();
	void disableAllItems();
	void setCommandsCallback(MenuCommandsCallback callback, void *data) {
		_ccallback = callback;
		_cdata = data;
	}
	void setUnicodeCommandsCallback(MenuUnicodeCommandsCallback callback, void *data) {
		_unicodeCcallback = callback;
		_cdata = data;
	}
	bool checkCallback(bool unicode = false);
	const Font *getMenuFont(int slant = 0);
	void setMenuFont(int id, int size);
	Common::CodePage getMenuEncoding() const;
	Common::String shortcutLabel(MacMenuItem *item, const char *prefix = "") const;
	void setAlignment(int align) { _align = (TextAlign)align; }
	void dumpMenu() const;
	const Common::Array<MacMenuItem *> &items() const { return _items; }

	// Drawing and interaction.
	void setVisible(bool visible, bool silent = false) override;
	bool isMenuVisible() const { return _menuVisible; }
	bool draw(ManagedSurface *g, bool forceRedraw = false) override;
	bool draw(bool /*forceRedraw*/ = false) override { return false; }
	void blit(ManagedSurface * /*g*/, Common::Rect & /*dest*/) override {}
	bool processEvent(Common::Event &event) override;
	bool isDirty() const { return _contentIsDirty || _layoutPending; }
	virtual void closeMenu();
	void runModalLoop();
	bool intersectsRect(const Common::Rect &r) const;
	bool containsPoint(int x, int y) const;
	void layoutBar();
	int subMenuWidth(MacMenuSubMenu *list);
	void placeSubMenu(MacMenuSubMenu *list, int x, int y);
	bool processShortcutKey(uint16 key);
	bool processShortcutEvent(const Common::Event &event);
	void findShortcut(uint16 key, int *menu, int *item) const;
	// The scroll timer's tick, on the timer's thread: it only counts a step, which the modal
	// loop and draw apply on the client's thread.
	static void scrollTimerTick(void *menu);
	// Applies the steps the timer counted; true when the list moved.
	bool applyScrollSteps();
	int visibleRows(const MacMenuSubMenu *list) const;

	// State, read by the window manager and the tests.
	Common::Array<MacMenuItem *> _items;
	Common::Array<MacMenuSubMenu *> _menuStack;
	Common::Rect _barBox;
	bool _menuVisible;
	bool _layoutPending;
	int _activeItem;
	int _activeSubItem;
	int _lastHighlight;
	bool _scrollTimerActive;
	int _scrollDirection;
	int _itemHeight;
	int _leftPadding;
	int _rightPadding;

private:
	MacMenuItem *newUnicodeItem(const Common::U32String &text, int action, int style, char shortcut, bool enabled,
	                            bool checked) const;
	// Takes the item; false (and the item deleted) when the index does not fit.
	bool insertItem(MacMenuSubMenu *submenu, uint index, MacMenuItem *item);
	void fillFromDefinition(MacMenuSubMenu *list, const Common::String &definition, int commandId);
	bool mouseMove(int x, int y);
	bool trackPointer(int x, int y);
	bool mouseRelease(int x, int y);
	void runCallback(MacMenuItem *item);
	void startScrollTimer(int direction);
	void stopScrollTimer();
	void restoreFromScreenCopy(const Common::Rect *area);
	void drawSubMenu(MacMenuSubMenu *list, bool withNested);
	void drawItemText(ManagedSurface *dst, MacMenuItem *item, int x, int y, int w, uint32 color);
	void drawScrollArrow(int x, int y, int direction);
	void underlineShortcut(ManagedSurface *dst, MacMenuItem *item, int x, int y, uint32 color);
	void blitThroughPattern(int x, int y, int width);
	void showOnSystemScreen(const Common::Rect &area, bool fromScreenCopy);
	Common::Rect shadowArea(const Common::Rect &box) const;
	void dumpList(const MacMenuSubMenu *list, int depth) const;

	TextAlign _align;
	uint16 _fontId;
	uint16 _fontSize;
	const Font *_font;
	ManagedSurface _tempSurface;
	MenuCommandsCallback _ccallback;
	MenuUnicodeCommandsCallback _unicodeCcallback;
	void *_cdata;
	std::atomic<int> _pendingScrollSteps;
};

} // namespace Graphics

#endif

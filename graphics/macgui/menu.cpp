// The menu model: items and lists, the builders and readers of menu resources, and the
// queries and modifiers the clients use. Layout, drawing and interaction are in
// menu_interaction.cpp.

#include "graphics/macgui/menu.h"

#include "common/debug.h"
#include "common/formats/macresman.h"
#include "common/formats/winexe.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "graphics/fontman.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/macgui/window_manager.h"

#include <functional>

namespace Graphics {

using namespace MacGUIConstants;

namespace {

// The mode bit that keeps the Macintosh look under the Windows 95 mode.
const uint32 kModeMacStyleMenus = 0x400;

const char kStyleLetters[] = "BIUOSCE";

const uint32 kTypeMENU = 0x4D454E55; // 'MENU'
const uint32 kTypeMBAR = 0x4D424152; // 'MBAR'

// A length-prefixed string with carriage returns turned into line feeds; false when the
// data ends before the string does.
bool readMenuString(Common::SeekableReadStream &stream, Common::String &out) {
	out.clear();
	// A length of 0 succeeds with an empty string, which the item loops take as the end of the
	// list. On failure the output may hold the characters read so far.
	const byte len = stream.readByte();
	if (stream.eos() || stream.err())
		return false;
	for (int i = 0; i < len; i++) {
		const byte c = stream.readByte();
		if (stream.eos() || stream.err())
			return false;
		out += (char)(c == '\r' ? '\n' : c);
	}
	return true;
}

// The fixed header of a MENU resource: the id, four skipped words and the enable flags.
bool readMenuHeader(Common::SeekableReadStream &stream, uint16 &menuId, uint32 &enableFlags) {
	menuId = stream.readUint16BE();
	stream.skip(8);
	enableFlags = stream.readUint32BE();
	return !stream.eos() && !stream.err();
}

// A Unicode text with its '&' mnemonic taken out.
Common::U32String stripMnemonic(const Common::U32String &text, char &shortcut, int &shortcutPos) {
	// "Save &As" becomes "Save As" with shortcut 'A' at position 5, where the letter stands once
	// the '&' is gone. Without a mnemonic the position is -1 and the caller's shortcut is left as
	// it was.
	Common::U32String out;
	shortcutPos = -1;
	for (uint i = 0; i < text.size(); i++) {
		if (text[i] != '&') {
			out += text[i];
			continue;
		}
		if (i + 1 >= text.size())
			break; // a trailing '&' is dropped
		if (text[i + 1] == '&') {
			out += (char32_t)'&';
			continue; // the second '&' is looked at in turn
		}
		shortcut = (char)(text[i + 1] & 0xFF);
		shortcutPos = (int)i;
	}
	return out;
}

} // namespace

// An item owns its submenu and a submenu owns its items, so deleting one item frees the whole tree
// below it.
MacMenuItem::~MacMenuItem() {
	delete submenu;
}

MacMenuSubMenu::~MacMenuSubMenu() {
	for (MacMenuItem *item : items)
		delete item;
}

MacMenu::MacMenu(int id, const Common::Rect &bounds, MacWindowManager *wm)
    : BaseMacWindow(id, false, wm), _menuVisible(true), _layoutPending(true), _activeItem(-1), _activeSubItem(-1),
      _lastHighlight(-1), _scrollTimerActive(false), _scrollDirection(0), _align(kTextAlignLeft), _fontId(0),
      _fontSize(12), _font(nullptr), _ccallback(nullptr), _unicodeCcallback(nullptr), _cdata(nullptr),
      _pendingScrollSteps(0) {
	_type = kWindowMenu;
	_dims = bounds;
	_composeSurface->create(bounds.width(), bounds.height(), wm->getPixelFormat());
	_barBox = Common::Rect(0, 0, bounds.width(), 20);
	const uint32 mode = wm->getMode();
	// With the autohide mode the menu starts out hidden.
	if (mode & kWMModeAutohideMenu)
		_menuVisible = false;
	// The Windows 95 measures apply only when the mode is not combined with the Macintosh look.
	const bool win95 = (mode & kWMModeWin95) && !(mode & kModeMacStyleMenus);
	_itemHeight = win95 ? 20 : 16;
	_leftPadding = win95 ? 34 : 17;
	_rightPadding = win95 ? 57 : 11;
	_font = getMenuFont(0);
	_tempSurface.create(bounds.width(), _font ? _font->getFontHeight() : 16, wm->getPixelFormat());
}

MacMenu::~MacMenu() {
	// The timer is stopped before the items are freed, so that scrolling does not go on over a
	// list being taken apart.
	stopScrollTimer();
	for (MacMenuItem *item : _items)
		delete item;
}

// A mnemonic in the text overrides the shortcut passed in; without one, the passed shortcut is
// used.
MacMenuItem *MacMenu::newUnicodeItem(const Common::U32String &text, int action, int style, char shortcut, bool enabled,
                                     bool checked) const {
	int pos = -1;
	const Common::U32String stripped = stripMnemonic(text, shortcut, pos);
	return new MacMenuItem(stripped, action, style, shortcut, pos, enabled, checked);
}

// A null submenu adds a title to the bar. Action, style, shortcut and flags are then ignored: a
// title gets action -1 and is enabled and unchecked. The result is the new entry's index in its
// list, fit for addSubMenu().
int MacMenu::addMenuItem(MacMenuSubMenu *submenu, const Common::String &text, int action, int style, char shortcut,
                         bool enabled, bool checked) {
	_layoutPending = true;
	if (submenu) {
		submenu->items.push_back(new MacMenuItem(text, action, style, shortcut, enabled, checked));
		return (int)submenu->items.size() - 1;
	}
	_items.push_back(new MacMenuItem(text, -1, 0, 0, true, false));
	return (int)_items.size() - 1;
}

int MacMenu::addMenuItem(MacMenuSubMenu *submenu, const Common::U32String &text, int action, int style, char shortcut,
                         bool enabled, bool checked) {
	_layoutPending = true;
	if (submenu) {
		submenu->items.push_back(newUnicodeItem(text, action, style, shortcut, enabled, checked));
		return (int)submenu->items.size() - 1;
	}
	// Unlike a plain title, a Unicode title keeps a shortcut, since its text may carry a mnemonic
	// such as "&File".
	_items.push_back(newUnicodeItem(text, -1, 0, shortcut, true, false));
	return (int)_items.size() - 1;
}

bool MacMenu::insertItem(MacMenuSubMenu *submenu, uint index, MacMenuItem *item) {
	// A list takes an item at its end too; the titles only before an existing one.
	const bool fits = submenu ? index <= submenu->items.size() : index < _items.size();
	_layoutPending = fits;
	if (!fits) {
		// The item is owned from the moment it is passed in, so it is freed when it does not fit,
		// and the caller must not use it after a false result.
		delete item;
		return false;
	}
	(submenu ? submenu->items : _items).insert_at(index, item);
	return true;
}

void MacMenu::insertMenuItem(MacMenuSubMenu *submenu, const Common::String &text, uint index, int action, int style,
                             char shortcut, bool enabled, bool checked) {
	insertItem(submenu, index,
	           submenu ? new MacMenuItem(text, action, style, shortcut, enabled, checked)
	                   : new MacMenuItem(text, -1, 0, 0, true, false));
}

void MacMenu::insertMenuItem(MacMenuSubMenu *submenu, const Common::U32String &text, uint index, int action, int style,
                             char shortcut, bool enabled, bool checked) {
	insertItem(submenu, index,
	           submenu ? newUnicodeItem(text, action, style, shortcut, enabled, checked)
	                   : newUnicodeItem(text, -1, 0, shortcut, true, false));
}

void MacMenu::removeMenuItem(MacMenuSubMenu *submenu, uint index) {
	_layoutPending = true;
	Common::Array<MacMenuItem *> &list = submenu ? submenu->items : _items;
	if (index >= list.size()) {
		_layoutPending = false;
		return;
	}
	MacMenuItem *item = list[index];
	// Taken out of the list before it is deleted, so the list does not hold a freed item.
	list.remove_at(index);
	delete item;
}

// An index of -1 means the entry added last, so adding an item and then calling this gives that
// item a submenu. For an empty list -1 stays out of range and the result is null.
MacMenuSubMenu *MacMenu::addSubMenu(MacMenuSubMenu *parent, int index) {
	Common::Array<MacMenuItem *> &list = parent ? parent->items : _items;
	if (index == -1)
		index = (int)list.size() - 1;
	if (index < 0 || index >= (int)list.size()) {
		warning("MacMenu::addSubMenu: no item #%d", index);
		return nullptr;
	}
	if (list[index]->submenu) {
		warning("MacMenu::addSubMenu: Overwriting submenu #%d", index);
		// Frees the old list with its items; pointers that callers still hold to it become
		// invalid.
		delete list[index]->submenu;
	}
	_layoutPending = true;
	list[index]->submenu = new MacMenuSubMenu();
	return list[index]->submenu;
}

MacMenuSubMenu *MacMenu::getItemSubMenu(MacMenuSubMenu *list, int index) {
	const Common::Array<MacMenuItem *> &items = list ? list->items : _items;
	if (index < 0 || index >= (int)items.size())
		return nullptr;
	return items[index]->submenu;
}

void MacMenu::clearSubMenu(int menuIndex) {
	if (menuIndex < 0 || menuIndex >= (int)_items.size() || !_items[menuIndex]->submenu)
		return;
	// The submenu object is kept and only emptied, so pointers to the list stay valid while
	// pointers to its items do not. The highlight is reset because it could name an item that is
	// gone.
	MacMenuSubMenu *list = _items[menuIndex]->submenu;
	for (MacMenuItem *item : list->items)
		delete item;
	list->items.clear();
	list->highlight = -1;
	_layoutPending = true;
}

void MacMenu::createSubMenuFromString(int menuIndex, const char *definition, int commandId) {
	if (menuIndex == -1)
		menuIndex = (int)_items.size() - 1;
	if (menuIndex < 0 || menuIndex >= (int)_items.size()) {
		warning("MacMenu::createSubMenuFromString: no menu #%d", menuIndex);
		return;
	}
	clearSubMenu(menuIndex);
	MacMenuSubMenu *list = _items[menuIndex]->submenu;
	if (!list)
		list = addSubMenu(nullptr, menuIndex);
	// A null definition is read as an empty one, which leaves the menu with an empty list.
	fillFromDefinition(list, definition ? definition : "", commandId);
}

// Parses item definitions split by ';' or a carriage return. "Open/O;(-;Bold<B;(Paste" gives
// "Open" with shortcut 'O', a separator, "Bold" with style bit 0, and a disabled "Paste". The
// marks are taken off in a fixed order: command number, shortcut, styles, then state.
void MacMenu::fillFromDefinition(MacMenuSubMenu *list, const Common::String &definition, int commandId) {
	_layoutPending = true;
	Common::Array<Common::String> pieces;
	Common::String current;
	for (uint i = 0; i < definition.size(); i++) {
		const char c = definition[i];
		if (c == ';' || c == '\r') {
			pieces.push_back(current);
			current.clear();
		} else {
			current += c;
		}
	}
	// A ';' at the very end adds no item, but two in a row do: "a;;b" gives three, the middle one
	// with an empty text.
	if (!current.empty())
		pieces.push_back(current);

	int command = commandId;
	for (Common::String piece : pieces) {
		// A number in brackets holds for this item and those after it; a ']' without its '['
		// keeps the text and the number as they are.
		if (!piece.empty() && piece.lastChar() == ']') {
			const size_t open = piece.findLastOf('[');
			if (open != Common::String::npos) {
				command = atoi(piece.c_str() + open + 1);
				piece = Common::String(piece.c_str(), open);
			}
		}
		// Tested after the number is taken off, so a separator may carry one and set the command
		// for the items after it. A separator is an item with an empty text and action 0.
		if (piece == "(-" || piece.hasPrefix("-")) {
			list->items.push_back(new MacMenuItem(Common::String(), 0, 0, 0, true, false));
			continue;
		}
		char shortcut = 0;
		const size_t slash = piece.findLastOf('/');
		if (slash != Common::String::npos) {
			if (slash + 1 < piece.size())
				shortcut = piece[slash + 1];
			// Cuts out the slash and its letter but keeps what follows, so "Bold/B<B" becomes
			// "Bold<B" and the style is still found. The minimum covers a slash at the very end,
			// where slash + 2 would pass the end of the string.
			piece = Common::String(piece.c_str(), slash) +
			        Common::String(piece.c_str() + MIN<size_t>(slash + 2, piece.size()));
		}
		int style = 0;
		// Styles are peeled off from the end: "X<B<I" gives 2 for 'I', then 1 for 'B', 3 in all.
		// An unknown letter is removed without setting a bit.
		while (piece.size() >= 2 && piece[piece.size() - 2] == '<') {
			const char *letter = strchr(kStyleLetters, piece.lastChar());
			// strchr() also finds the terminating zero, which would count as an eighth style,
			// hence the test for a zero character below.
			if (letter && piece.lastChar() != 0)
				style |= 1 << (letter - kStyleLetters);
			piece = Common::String(piece.c_str(), piece.size() - 2);
		}
		bool enabled = true, checked = false;
		Common::String trimmed = piece;
		trimmed.trim();
		if (!trimmed.empty()) {
			// The trimmed copy is used only for looking; the marks are erased from the piece
			// itself, so its own spaces stay.
			if (trimmed.firstChar() == '(' || trimmed.lastChar() == '(') {
				const size_t paren = piece.findFirstOf('(');
				piece.erase(paren, 1);
				enabled = false;
			} else if (trimmed.size() >= 2 && trimmed[0] == '!' && (byte)trimmed[1] == 0xC3) {
				piece.erase(0, 2);
				checked = true;
			}
		}
		list->items.push_back(new MacMenuItem(piece, command, style, shortcut, enabled, checked));
	}
}

Common::String MacMenu::appleTitle() const {
	return Common::String(_wm->_fontMan->hasBuiltInFonts() ? "\xA9" : "\xF0");
}

// Builds the bar from a table that ends at menunum 0. A row with -1 adds a title and other rows
// add an item to the title of that index, so a title has to come before its items. As 0 ends the
// table, its rows cannot add to the title at index 0.
void MacMenu::addStaticMenus(const MacMenuData *table) {
	addMenuItem(nullptr, appleTitle());
	for (const MacMenuData *row = table; row && row->menunum != 0; row++) {
		if (row->menunum == -1) {
			addMenuItem(nullptr, Common::String(row->title));
			continue;
		}
		if (row->menunum < 0 || row->menunum >= (int)_items.size()) {
			warning("MacMenu::addStaticMenus: no menu #%d", row->menunum);
			continue;
		}
		MacMenuSubMenu *list = _items[row->menunum]->submenu;
		if (!list)
			list = addSubMenu(nullptr, row->menunum);
		addMenuItem(list, Common::String(row->title), row->action, 0, row->shortcut, row->enabled, false);
	}
	layoutBar();
}

void MacMenu::loadMenuResource(Common::MacResManager *resMan, uint16 id) {
	Common::SeekableReadStream *stream = resMan ? resMan->getResource(kTypeMENU, id) : nullptr;
	if (!stream) {
		warning("MacMenu::loadMenuResource: no MENU %d", id);
		return;
	}
	addMenuFromStream(*stream);
	// The stream belongs to this method once the resource is returned, and is freed when the menu
	// has been read.
	delete stream;
}

void MacMenu::addMenuFromStream(Common::SeekableReadStream &stream) {
	uint16 menuId;
	uint32 enableFlags;
	Common::String title;
	if (!readMenuHeader(stream, menuId, enableFlags) || !readMenuString(stream, title) || title.empty())
		return;
	addMenuItem(nullptr, title);
	// The index -1 picks the title added just above, so these two calls must stay together.
	MacMenuSubMenu *list = addSubMenu(nullptr, -1);
	for (int index = 0;; index++) {
		Common::String name;
		if (!readMenuString(stream, name) || name.empty())
			break;
		stream.readByte(); // icon
		const byte key = stream.readByte();
		stream.readByte(); // mark character
		const byte style = stream.readByte();
		if (stream.eos() || stream.err())
			break;
		// Shifted before each test, so bit 0 is passed over and the first item uses bit 1. With
		// flags of 5 the first item is disabled and the second enabled.
		enableFlags >>= 1;
		// The action holds the menu id in the upper 16 bits and the item's index from 0 in the
		// lower: the third item of menu 2 gets 2 * 65536 + 2 = 131074.
		addMenuItem(list, name, ((int)menuId << 16) + index, style, (char)key, (enableFlags & 1) != 0, false);
	}
}

void MacMenu::loadMenuBarResource(Common::MacResManager *resMan, uint16 id) {
	Common::SeekableReadStream *stream = resMan ? resMan->getResource(kTypeMBAR, id) : nullptr;
	if (!stream) {
		warning("MacMenu::loadMenuBarResource: no MBAR %d", id);
		return;
	}
	addMenuBarFromStream(*stream, resMan);
	delete stream;
}

void MacMenu::addMenuBarFromStream(Common::SeekableReadStream &stream, Common::MacResManager *resMan) {
	const uint16 count = stream.readUint16BE();
	for (uint i = 0; i < count; i++) {
		const uint16 menuId = stream.readUint16BE();
		if (stream.eos() || stream.err())
			break;
		// A menu that cannot be found only gives a warning, and the bar goes on with the next id.
		loadMenuResource(resMan, menuId);
	}
}

// Turns a menu resource into two strings, the title and a definition in the form
// fillFromDefinition() reads. The array is new and the caller must delete it. It has two entries
// even when nothing could be read; they are then empty.
Common::Array<Common::String> *MacMenu::readMenuDefinition(Common::SeekableReadStream *stream) {
	Common::Array<Common::String> *result = new Common::Array<Common::String>(2);
	if (!stream)
		return result;
	stream->skip(10);
	const uint32 enableFlags = stream->readUint32BE();
	if (stream->eos() || stream->err())
		return result;
	Common::String title, name, definition;
	if (!readMenuString(*stream, title))
		return result;
	(*result)[0] = title;
	bool ok = readMenuString(*stream, name);
	for (int n = 1; ok && !name.empty(); n++) {
		if (!definition.empty())
			definition += ';';
		// Bit n stands for the n-th item, counted from 1. The remainder keeps the shift below the
		// width of the flags, so item 33 shares bit 1 with the first.
		if (!(enableFlags & (1u << (n % 32))))
			definition += '(';
		definition += name;
		stream->readByte(); // icon
		const byte key = stream->readByte();
		stream->readByte(); // mark character
		const byte style = stream->readByte();
		// Data that ends inside a record still leaves that item's name in the definition, without
		// its styles and key.
		if (stream->eos() || stream->err())
			break;
		// The marks go in the order styles, then key, as in "Bold<B/B". The parser takes the key
		// off first and then finds the styles at the end.
		for (int bit = 0; bit < 7; bit++) {
			if (style & (1 << bit)) {
				definition += '<';
				definition += kStyleLetters[bit];
			}
		}
		if (key != 0) {
			definition += '/';
			definition += (char)key;
		}
		ok = readMenuString(*stream, name);
	}
	(*result)[1] = definition;
	debug(4, "menuName: %s", title.c_str());
	debug(4, "menu: %s", definition.c_str());
	return result;
}

MacMenu *MacMenu::loadWinMenuResource(Common::WinResources *exe, MacWindowManager *wm) {
	if (!exe || !wm)
		return nullptr;
	Common::SeekableReadStream *stream = exe->getResource(Common::WinResourceID(4), Common::WinResourceID(128));
	if (!stream)
		return nullptr;
	// The menu is added only once the resource is found, so a failed load leaves no empty menu
	// behind.
	MacMenu *menu = wm->addMenu();
	menu->addWinMenuFromStream(*stream);
	delete stream;
	if (g_debugLevel > 5)
		menu->dumpMenu();
	// In the Windows 95 mode this overrides the disabled flags just read from the resource.
	if (wm->getMode() & kWMModeWin95)
		menu->enableAllItems();
	return menu;
}

// Reads a flat run of records into nested lists. A pop-up record has flags and a name and opens a
// list; any other has flags, an id and a name. The stack holds the open lists, and an empty stack
// means the bar itself.
void MacMenu::addWinMenuFromStream(Common::SeekableReadStream &stream) {
	enum { kPopUp = 0x10, kLast = 0x80, kDisabled = 0x01 };
	stream.readUint16LE(); // version
	stream.readUint16LE(); // header size

	// A pop-up's last-entry flag cannot be acted on when it is read, since its own items come
	// next. It is stored here until its list closes.
	struct Level {
		MacMenuSubMenu *list;
		bool lastOfParent;
	};
	Common::Array<Level> stack;
	auto readName = [&stream]() {
		Common::U32String name;
		for (;;) {
			const uint16 unit = stream.readUint16LE();
			// The end of the data ends the name as well, so callers check the stream after each
			// name before using it.
			if (stream.eos() || stream.err() || unit == 0)
				break;
			name += (char32_t)unit;
		}
		return name;
	};

	// Reading stops where the data ends, whatever lists are still open.
	bool topClosed = false;
	while (!topClosed) {
		const uint16 flags = stream.readUint16LE();
		if (stream.eos() || stream.err())
			break;
		MacMenuSubMenu *current = stack.empty() ? nullptr : stack.back().list;
		if (flags & kPopUp) {
			const Common::U32String name = readName();
			if (stream.eos() || stream.err())
				break;
			MacMenuSubMenu *list;
			if (!current) {
				addMenuItem(nullptr, name);
				list = addSubMenu(nullptr, -1);
			} else {
				// An item that opens a list gets action -1, as titles do.
				addMenuItem(current, name, -1, 0, 0, !(flags & kDisabled));
				list = addSubMenu(current, -1);
			}
			stack.push_back(Level{list, (flags & kLast) != 0});
			continue;
		}
		const uint16 id = stream.readUint16LE();
		const Common::U32String name = readName();
		if (stream.eos() || stream.err())
			break;
		// A record outside any pop-up has no list to go into; it is read to keep the stream in
		// step, and its last-entry flag still counts.
		if (current)
			addMenuItem(current, name, id, 0, 0, !(flags & kDisabled));
		if (!(flags & kLast))
			continue;
		if (stack.empty()) {
			topClosed = true;
			continue;
		}
		// The record closes its list, and every list whose pop-up was the last of its own.
		for (;;) {
			// Read before the pop removes the entry. If Help is the bar's last pop-up and About
			// its last item, About closes Help, the stack is then empty, and reading ends.
			const bool lastOfParent = stack.back().lastOfParent;
			stack.pop_back();
			if (!lastOfParent)
				break;
			if (stack.empty()) {
				topClosed = true;
				break;
			}
		}
	}
	// Runs after reading has ended, because a column's width depends on all the texts in its list.
	alignTabbedItems();
}

void MacMenu::alignTabbedItems() {
	for (MacMenuItem *title : _items)
		if (title->submenu)
			alignTabbedItems(title->submenu);
}

// Replaces the tab between a label and its key text with spaces, so the items of a list reach
// about the same width. Nested lists are done first and each gets a width of its own.
void MacMenu::alignTabbedItems(MacMenuSubMenu *list) {
	if (!list)
		return;
	for (MacMenuItem *item : list->items)
		if (item->submenu)
			alignTabbedItems(item->submenu);
	if (!_font)
		return;

	int columnWidth = 0;
	bool anyTab = false;
	for (MacMenuItem *item : list->items) {
		if (!item->unicode)
			continue;
		Common::U32String &text = item->unicodeText;
		size_t tab = text.find('\t');
		// The data decides these texts: a misplaced tab is dropped, and the text goes on without it.
		if (tab == 0) {
			warning("Malformed menu: tab position");
			while (!text.empty() && text[0] == '\t')
				text = text.substr(1);
			tab = text.find('\t');
		}
		if (tab != Common::U32String::npos) {
			// Only the first tab divides the text; whatever follows a second one is cut off.
			const size_t extra = text.find('\t', tab + 1);
			if (extra != Common::U32String::npos) {
				warning("Malformed menu: extra tab");
				text = text.substr(0, extra);
			}
		}
		Common::U32String measured = text;
		if (tab != Common::U32String::npos) {
			anyTab = true;
			// A tab is measured as two spaces. At 8 pixels a character, "Open", tab, "Ctrl+O"
			// measures 12 * 8 = 96, and "Save As", tab, "F2" measures 88, so the column is 96
			// wide. The second text then gets three spaces to reach 96.
			measured = text.substr(0, tab) + Common::U32String("  ") + text.substr(tab + 1);
		}
		columnWidth = MAX(columnWidth, _font->getStringWidth(measured));
	}
	// Without a tab there is nothing to line up, and the texts stay as they are.
	if (!anyTab)
		return;
	for (MacMenuItem *item : list->items) {
		if (!item->unicode)
			continue;
		const size_t tab = item->unicodeText.find('\t');
		if (tab == Common::U32String::npos)
			continue;
		const Common::U32String left = item->unicodeText.substr(0, tab);
		const Common::U32String right = item->unicodeText.substr(tab + 1);
		// Starts with one space, so label and key text stay apart even in the widest item.
		Common::U32String spaces(" ");
		Common::U32String rebuilt = left + spaces + right;
		// Bounded by the column: each space widens the text by at least a pixel or not at all.
		for (int guard = 0; _font->getStringWidth(rebuilt) < columnWidth && guard < columnWidth; guard++) {
			spaces += (char32_t)' ';
			rebuilt = left + spaces + right;
		}
		item->unicodeText = rebuilt;
	}
}

MacMenuItem *MacMenu::getMenuItem(int index) {
	if (index < 0 || index >= (int)_items.size())
		return nullptr;
	return _items[index];
}

// Looks through the plain titles without regard to case; Unicode titles are passed over. Gives
// null without a warning when none matches.
MacMenuItem *MacMenu::getMenuItem(const Common::String &name) {
	for (MacMenuItem *item : _items)
		if (!item->unicode && item->text.equalsIgnoreCase(name))
			return item;
	return nullptr;
}

// Both a null menu and one without a submenu give a warning and 0, so 0 alone does not tell an
// empty list from a missing one.
int MacMenu::numberOfMenuItems(MacMenuItem *menu) {
	if (!menu) {
		warning("MacMenu::numberOfMenuItems: can not find menu");
		return 0;
	}
	if (!menu->submenu) {
		warning("MacMenu::numberOfMenuItems: menu with id %s has no submenu", menu->text.c_str());
		return 0;
	}
	return (int)menu->submenu->items.size();
}

MacMenuItem *MacMenu::getSubMenuItem(MacMenuItem *menu, int itemId) {
	if (!menu) {
		warning("MacMenu::getSubMenuItem: menuId out of bounds");
		return nullptr;
	}
	if (!menu->submenu) {
		warning("MacMenu::getSubMenuItem: menu %s doesn't have submenu", menu->text.c_str());
		return nullptr;
	}
	if (itemId < 0 || itemId >= (int)menu->submenu->items.size()) {
		warning("MacMenu::getSubMenuItem: itemId %d out of bounds in menu %s", itemId, menu->text.c_str());
		return nullptr;
	}
	return menu->submenu->items[itemId];
}

// Searches the menu's direct items only, not lists nested in them. A name that is not found gives
// a warning as well as null.
MacMenuItem *MacMenu::getSubMenuItem(MacMenuItem *menu, const Common::String &name) {
	if (!menu) {
		warning("MacMenu::getSubMenuItem: can not find given menu");
		return nullptr;
	}
	if (!menu->submenu) {
		warning("MacMenu::getSubMenuItem: menu %s doesn't have submenu", menu->text.c_str());
		return nullptr;
	}
	for (MacMenuItem *item : menu->submenu->items)
		if (!item->unicode && item->text.equalsIgnoreCase(name))
			return item;
	warning("MacMenu::getSubMenuItem: menu %s doesn't have item with id %s", menu->text.c_str(), name.c_str());
	return nullptr;
}

// Like the two setters after it, it ignores a null item, so the result of a failed lookup can be
// passed straight in.
void MacMenu::setName(MacMenuItem *item, const Common::String &name) {
	if (!item)
		return;
	item->text = name;
	_contentIsDirty = true;
}

void MacMenu::setEnabled(MacMenuItem *item, bool enabled) {
	if (!item)
		return;
	item->enabled = enabled;
	_contentIsDirty = true;
}

void MacMenu::setCheckMark(MacMenuItem *item, bool checked) {
	if (!item)
		return;
	item->checked = checked;
	_contentIsDirty = true;
}

// Sets the enabled flag of the matching items of the first matching title; the menu is
// marked dirty once a title matched.
template<typename Matches>
static bool enableMatching(Common::Array<MacMenuItem *> &titles, const Matches &title, const Matches &item,
                           bool state) {
	for (MacMenuItem *t : titles) {
		if (!title(t))
			continue;
		if (t->submenu)
			for (MacMenuItem *i : t->submenu->items)
				if (item(i))
					i->enabled = state;
		return true;
	}
	return false;
}

void MacMenu::enableCommand(const char *menuName, const char *itemName, bool state) {
	typedef std::function<bool(MacMenuItem *)> Match;
	auto byName = [](const char *name) {
		return Match([name](MacMenuItem *i) {
			// The names are compared as plain text, so the titles up to the match, and the items
			// of the matched title, must be plain ones.
			assert(!i->unicode);
			return i->text.equalsIgnoreCase(name);
		});
	};
	if (enableMatching(_items, byName(menuName), byName(itemName), state))
		_contentIsDirty = true;
}

void MacMenu::enableCommand(const Common::U32String &menuName, const Common::U32String &itemName, bool state) {
	typedef std::function<bool(MacMenuItem *)> Match;
	auto byText = [](const Common::U32String &text) {
		// The text is held by reference, which is enough because the test is used only while this
		// call's arguments exist.
		return Match([&text](MacMenuItem *i) {
			assert(i->unicode);
			// Compared exactly, case included, unlike the plain names above.
			return i->unicodeText == text;
		});
	};
	if (enableMatching(_items, byText(menuName), byText(itemName), state))
		_contentIsDirty = true;
}

// Changes each item of that title with the given action, which may be more than one. Lists nested
// inside its items are not searched.
void MacMenu::enableCommandById(int menuIndex, int action, bool state) {
	if (menuIndex < 0 || menuIndex >= (int)_items.size()) {
		warning("MacMenu::enableCommandById: no menu #%d", menuIndex);
		return;
	}
	MacMenuSubMenu *list = _items[menuIndex]->submenu;
	if (!list)
		return;
	for (MacMenuItem *item : list->items)
		if (item->action == action)
			item->enabled = state;
	_contentIsDirty = true;
}

namespace {
void enableAllIn(MacMenuSubMenu *list) {
	if (!list)
		return;
	// Goes down through nested lists; an item without a submenu passes null, which ends the
	// descent.
	for (MacMenuItem *item : list->items) {
		item->enabled = true;
		enableAllIn(item->submenu);
	}
}
} // namespace

void MacMenu::enableAllItems() {
	for (MacMenuItem *title : _items)
		enableAllIn(title->submenu);
	_contentIsDirty = true;
}

void MacMenu::disableAllItems() {
	// Starts at 1, so the items under the first title stay as they are. Unlike enableAllItems() it
	// does not go into nested lists.
	for (uint i = 1; i < _items.size(); i++)
		if (_items[i]->submenu)
			for (MacMenuItem *item : _items[i]->submenu->items)
				item->enabled = false;
	_contentIsDirty = true;
}

// Plain and Unicode items report through separate callbacks, so having one set does not satisfy a
// check for the other.
bool MacMenu::checkCallback(bool unicode) {
	if (unicode ? _unicodeCcallback != nullptr : _ccallback != nullptr)
		return true;
	warning(unicode ? "MacMenu: no Unicode callback set" : "MacMenu: no callback set");
	return false;
}

// A size of 0 stands for 12. The GUI font serves as the request's fallback and again when the font
// manager returns none.
const Font *MacMenu::getMenuFont(int slant) {
	MacFont request(_fontId, _fontSize ? _fontSize : 12, slant);
	request.setFallback(FontMan.getFontByUsage(FontManager::kUsageBigGUI), Common::String());
	const Font *font = _wm->_fontMan->getFont(request);
	return font ? font : FontMan.getFontByUsage(FontManager::kUsageBigGUI);
}

void MacMenu::setMenuFont(int id, int size) {
	_fontId = (uint16)id;
	_fontSize = (uint16)size;
	_font = getMenuFont(0);
	// Item sizes depend on the font, so the layout has to be done again.
	_layoutPending = true;
}

Common::CodePage MacMenu::getMenuEncoding() const {
	return _wm->_fontMan->getFontEncoding(0);
}

// Joins the prefix, a modifier glyph and the shortcut: with built-in fonts, an empty prefix and
// 'S' it gives "^S". An item without a shortcut gives an empty string.
Common::String MacMenu::shortcutLabel(MacMenuItem *item, const char *prefix) const {
	if (!item || !item->shortcut)
		return Common::String();
	const char glyph = _wm->_fontMan->hasBuiltInFonts() ? '^' : (char)17;
	return Common::String::format("%s%c%c", prefix, glyph, item->shortcut);
}

void MacMenu::dumpMenu() const {
	for (const MacMenuItem *title : _items) {
		debugNoNewline("0. %s --> %d\n", title->unicode ? title->unicodeText.encode().c_str() : title->text.c_str(),
		               title->action);
		if (title->submenu)
			dumpList(title->submenu, 1);
	}
}

// Prints a list with two spaces of indent per level and calls itself for nested lists one level
// deeper.
void MacMenu::dumpList(const MacMenuSubMenu *list, int depth) const {
	for (const MacMenuItem *item : list->items) {
		Common::String indent;
		for (int i = 0; i < depth; i++)
			indent += "  ";
		debugNoNewline("%d. %s%s --> %d\n", depth, indent.c_str(),
		               item->unicode ? item->unicodeText.encode().c_str() : item->text.c_str(), item->action);
		if (item->submenu)
			dumpList(item->submenu, depth + 1);
	}
}

} // namespace Graphics

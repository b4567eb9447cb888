/*
 * Runs the Macintosh-style interface shell: it opens the game's resource file once, creates the
 * window manager, fills the menu bar and turns menu choices into engine actions. initialize() must
 * succeed before the menu, cursor and colour methods are used, because they work through the
 * window manager it creates. A chosen item reaches menuCallback(), which keeps the bar on screen
 * and passes a position-based number to handleMenu(), where dialogs, loading, saving, restarting
 * and pausing start. updateWindowManager() refreshes item states, cursor and palette before it
 * draws. The remaining methods serve the dialogs and subclasses with fonts, settings, remapped
 * images, waits and text conversion.
 */
#include "engines/quarn/macgui/macgui_impl.h"

#include "common/codepage-tables.h"
#include "common/config-manager.h"
#include "common/formats/macresman.h"
#include "common/system.h"
#include "common/text-util.h"
#include "common/textconsole.h"
#include "engines/quarn/macgui/macgui_dialog.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/sound/sound.h"
#include "graphics/cursorman.h"
#include "graphics/fontman.h"
#include "graphics/maccursor.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/macgui/menu.h"
#include "graphics/macgui/window_manager.h"
#include "graphics/surface.h"

#include <climits>
#include <cstdlib>

namespace Quarn {

namespace {

// The manager's modes: no desktop, an auto-hidden modal menu bar, the cursor left alone;
// the interface enhancement adds the later system's look.
const uint32 kPlainMode = 0x2807;
const uint32 kEnhancedMode = 0x3E07;
// Enhancement flag that selects the window manager mode, greys or enables Loom's extra menu item
// and adds "Smooth Graphics" to some games' menus.
const int32 kUIEnhancements = 0x100;

const uint32 kTypeMBAR = 0x4D424152; // 'MBAR'
const uint32 kTypeMENU = 0x4D454E55; // 'MENU'
const uint32 kTypeCURS = 0x43555253; // 'CURS'

const int kGameAreaWidth = 640, kGameAreaHeight = 400;
// Top of a re-centred dialog: four lines below the 23-line menu bar strip that buildMenuBar()
// reserves.
const int kDialogTop = 27;

} // namespace

// Builds the reverse table for toMacRoman() by walking the upper half of the Mac Roman code page.
// Only characters 0xA0 to 0xFF are kept: é is 0xE9 and has Mac Roman code 0x8E, so entry 0x49
// becomes 0x8E.
MacGuiImpl::MacGuiImpl(QuarnEngine *vm, const Common::Path &resourceFile)
    : _vm(vm), _surface(vm->_macScreen), _resourceFile(resourceFile) {
	// Characters without a Mac Roman code keep this 0, which toMacRoman() hands back as "no such
	// character".
	memset(_unicodeToMacRoman, 0, sizeof(_unicodeToMacRoman));
	const uint16 *table = Common::kCodePageTables8Bit[Common::kMacRoman];
	if (table) {
		for (int b = 0x80; b <= 0xFF; b++) {
			const uint16 c = table[b - 0x80];
			if (c >= 0xA0 && c <= 0xFF)
				_unicodeToMacRoman[c - 0xA0] = (byte)b;
		}
	}
}

MacGuiImpl::~MacGuiImpl() {
	// The banner goes first, while the window manager still exists.
	undrawBanner();
	delete _windowManager;
	delete _resources;
}

Common::MacResManager *MacGuiImpl::resourceFork() {
	if (!_resourcesOpened) {
		// Set before the attempt, so a file that fails to open is not tried again; later calls get
		// null at once and callers must cope with that.
		_resourcesOpened = true;
		_resources = new Common::MacResManager();
		if (!_resources->open(_resourceFile)) {
			delete _resources;
			_resources = nullptr;
		}
	}
	return _resources;
}

// Initialisation and the menu bar.

bool MacGuiImpl::initialize() {
	// The strings come first because buildMenuBar() may take the first menu's text from them.
	// Missing strings stop the start-up, except for Indy 3 and Loom, which go on with the original
	// interface switched off.
	if (!readStrings()) {
		if (_vm->_game.id != GID_INDY3 && _vm->_game.id != GID_LOOM)
			return false;
		_vm->_useOriginalGUI = false;
	}
	const uint32 mode = _vm->enhancementEnabled(kUIEnhancements) ? kEnhancedMode : kPlainMode;
	const Graphics::PixelFormat clut8 = Graphics::PixelFormat::createFormatCLUT8();
	_windowManager = new Graphics::MacWindowManager(mode, nullptr, Common::kLangUnknown, &clut8);
	_windowManager->setEngine(_vm);
	_windowManager->setScreen(640, _vm->_macScreenHas480Lines ? 480 : 400);
	_windowManager->setEngineActivateMenuCallback(this, activateMenuCallback);
	_windowManager->printWMMode(1);

	if (_vm->isUsingOriginalGUI())
		buildMenuBar();

	// Fonts are loaded even when no menu bar was built. Without the resource file or a family of
	// the game's name, _gameFontId stays -1.
	if (Common::MacResManager *resources = resourceFork()) {
		_windowManager->_fontMan->loadFonts(resources);
		// The font manager answers an unknown name with the application font: the game's font
		// is only the family that its own resource file brought.
		for (const Graphics::MacFontFamily *family : _windowManager->_fontMan->getFontFamilies())
			if (family->getName() == name()) {
				_gameFontId = _windowManager->_fontMan->getFontIdByName(family->getName());
				break;
			}
	}
	return true;
}

// Fills the bar from the MBAR resource, a 16-bit count followed by that many menu ids. Without
// one, the first menu is made from an interface string and the rest come from MENU resources 129
// up to a last id that depends on the game. Command numbers are assigned at the end, when all the
// items exist.
void MacGuiImpl::buildMenuBar() {
	_windowManager->_menuHotzone = Common::Rect(0, 0, 640, 23);
	_windowManager->_menuDelay = 250;
	Graphics::MacMenu *menu = _windowManager->addMenu();
	menu->setCommandsCallback(menuCallback, this);

	Common::MacResManager *resources = resourceFork();
	Common::SeekableReadStream *mbar = resources ? resources->getResource(kTypeMBAR, 128) : nullptr;
	if (mbar) {
		const uint16 count = mbar->readUint16BE();
		for (uint i = 0; i < count; i++) {
			const uint16 id = mbar->readUint16BE();
			// A list shorter than its count ends here instead of adding a menu for an id that was
			// never read.
			if (mbar->eos() || mbar->err())
				break;
			addMenuFromResource(*resources, id);
		}
		delete mbar;
	} else {
		Common::String first = _strsStrings.size() > 1 ? _strsStrings[1] : Common::String();
		// In a menu string ";" separates items and "(" disables the one after it, so without the
		// enhancement Loom shows "Drafts Inventory" greyed out.
		if (_vm->_game.id == GID_LOOM) {
			first += ";";
			if (!_vm->enhancementEnabled(kUIEnhancements))
				first += "(";
			first += "Drafts Inventory";
		}
		menu->addStaticMenus(nullptr);
		menu->createSubMenuFromString(0, first.c_str(), 0);
		const int gid = _vm->_game.id;
		const int last = (gid == GID_LOOM || gid == GID_INDY3) ? 130 : gid == GID_MONKEY ? 131 : 132;
		if (resources)
			for (int id = 129; id <= last; id++)
				addMenuFromResource(*resources, id);
	}

	// Commands by position: 100 (n + 1) + k for the k-th named item of menu n.
	for (int n = 0; n < menu->numberOfMenus(); n++) {
		Graphics::MacMenuItem *title = menu->getMenuItem(n);
		if (!title->submenu)
			continue;
		// Counts named items only, so separators do not shift the numbers. The first item of the
		// first menu gets 100, and the second menu's items get 200, 201 and so on; handleMenu()
		// depends on these values, so inserting an item in the middle of a menu renumbers those
		// after it.
		int k = 0;
		for (Graphics::MacMenuItem *item : title->submenu->items) {
			if (item->text.empty())
				continue;
			menu->setAction(item, 100 * (n + 1) + k++);
			// "^3" stands for the game's name. In "About ^3..." it is found at 6, so the result is
			// the first six characters, name(), and the text from position 8 on.
			const size_t at = item->text.find("^3");
			if (at != Common::String::npos)
				menu->setName(item, Common::String(item->text.c_str(), at) + name() + (item->text.c_str() + at + 2));
		}
	}
}

// Appends one MENU resource to the bar, its title from the first part and its items from the
// second. A missing resource is skipped, and later menus then move one place to the left, which
// also changes their command numbers.
void MacGuiImpl::addMenuFromResource(Common::MacResManager &resources, int id) {
	Common::SeekableReadStream *stream = resources.getResource(kTypeMENU, (uint16)id);
	if (!stream)
		return;
	Common::Array<Common::String> *parts = Graphics::MacMenu::readMenuDefinition(stream);
	delete stream;
	Graphics::MacMenu *menu = _windowManager->getMenu();
	// A title of character 0x14 is the Apple logo of the system font, which the menu font lacks.
	const int index = menu->addMenuItem(nullptr, (*parts)[0] == "\x14" ? menu->appleTitle() : (*parts)[0]);
	// Copied because the array that holds it is deleted next.
	Common::String items = (*parts)[1];
	delete parts;
	const int gid = _vm->_game.id;
	// Index 3 is the fourth menu. The separator and the new item go at its end, so the numbers of
	// the existing items stay as they are; Atlantis gets them only if its own menu lacks the item.
	if (_vm->enhancementEnabled(kUIEnhancements) && index == 3 &&
	    (gid == GID_MONKEY || gid == GID_MONKEY2 ||
	     (gid == GID_ATLANTIS && items.find("Smooth Graphics") == Common::String::npos)))
		items += ";(-;Smooth Graphics";
	menu->createSubMenuFromString(index, items.c_str(), 0);
}

// Entry point for menu commands; data is the MacGuiImpl given to setCommandsCallback(). Action 0
// is no command, since real ones start at 100.
void MacGuiImpl::menuCallback(int action, Common::String &name, void *data) {
	MacGuiImpl *gui = (MacGuiImpl *)data;
	if (action == 0)
		return;
	Graphics::MacMenu *menu = gui->_windowManager->getMenu();
	// Remembers whether the bar was inactive when the command came. In that case it is activated
	// for the command and closed afterwards; otherwise its state is left to the window manager.
	const bool activatedHere = !gui->_windowManager->isMenuActive();
	if (activatedHere)
		gui->_windowManager->activateMenu();
	// Folds the opened menu, then shows the bar again and redraws it before handleMenu() runs,
	// since that call may stay in a dialog for a long time.
	menu->closeMenu();
	menu->setActive(true);
	menu->setVisible(true);
	gui->updateWindowManager();
	gui->handleMenu(action, name);
	if (activatedHere)
		menu->closeMenu();
}

// Per frame.

void MacGuiImpl::updateWindowManager() {
	Graphics::MacMenu *menu = _windowManager ? _windowManager->getMenu() : nullptr;
	if (!menu)
		return;
	updateMenus();
	// The arrow pushed by activateMenuCallback() is taken back here, on the first update after the
	// menu stops being active.
	if (!_windowManager->isMenuActive() && _cursorWasPushed)
		popArrowCursor();
	// While the menu is hidden a changed palette stays marked dirty, and it is passed on once the
	// menu shows again.
	if (menu->isMenuVisible())
		updatePalette();
	_windowManager->draw();
}

void MacGuiImpl::updatePalette() {
	// Returns without clearing the dirty flag, so a change made while updates are suspended is not
	// lost.
	if (_suspendPaletteUpdates || !_paletteDirty || !_windowManager)
		return;
	_paletteDirty = false;
	_windowManager->passPalette(_vm->_currentPalette, getNumColors());
}

// Enables the first two items of the second menu, commands 200 (load) and 201 (save), according to
// what the engine allows now. The window manager and its menu must exist; updateWindowManager()
// checks this before calling.
void MacGuiImpl::updateMenus() {
	Graphics::MacMenu *menu = _windowManager->getMenu();
	Graphics::MacMenuItem *second = menu->getMenuItem(1);
	if (!second || !second->submenu)
		return;
	const Common::Array<Graphics::MacMenuItem *> &items = second->submenu->items;
	if (items.size() > 0)
		items[0]->enabled = _vm->canLoadGameStateCurrently();
	if (items.size() > 1)
		items[1]->enabled = _vm->canSaveGameStateCurrently();
}

bool MacGuiImpl::handleEvent(Common::Event event) {
	// During a banner the window manager gets no events, and false tells the caller that the event
	// was not used here.
	if (!_windowManager || _vm->isMessageBannerActive())
		return false;
	return _windowManager->processEvent(event);
}

// The arrow cursor over an open menu.

void MacGuiImpl::activateMenuCallback(void *data) {
	((MacGuiImpl *)data)->pushArrowCursor();
}

void MacGuiImpl::pushArrowCursor() {
	// A second push would overwrite the saved visibility with the "visible" set by the first, and
	// would leave an extra cursor on the stack.
	if (_cursorWasPushed)
		return;
	_cursorWasPushed = true;
	_cursorWasVisible = CursorMan.showMouse(true);
	_windowManager->pushCursor(Graphics::MacGUIConstants::kMacCursorArrow);
}

void MacGuiImpl::popArrowCursor() {
	if (!_cursorWasPushed)
		return;
	_cursorWasPushed = false;
	// Pops only if the arrow is still the current cursor, so a cursor set in the meantime is not
	// removed in its place.
	if (_windowManager->getCursorType() == Graphics::MacGUIConstants::kMacCursorArrow)
		_windowManager->popCursor();
	CursorMan.showMouse(_cursorWasVisible);
}

// Menu commands and questions.

bool MacGuiImpl::handleMenu(int id, const Common::String & /*name*/) {
	// Numbers are those assigned by buildMenuBar(). The result tells whether the command was dealt
	// with; other numbers give false, which an override can use to add its own.
	switch (id) {
		case 100:
			runAboutDialog();
			return true;
		case 200: {
			int slot = -1;
			if (runOpenDialog(slot) && slot >= 0)
				_vm->loadGameState(slot);
			return true;
		}
		case 201: {
			int slot = -1;
			Common::String saveName;
			// The engine's keymap is off while the save name is entered, and comes back whether
			// the dialog is confirmed or cancelled.
			_vm->disableEngineKeymap();
			if (runSaveDialog(slot, saveName) && slot >= 0)
				_vm->saveGameState(slot, saveName, false);
			_vm->enableEngineKeymap();
			return true;
		}
		case 202:
			if (runRestartDialog())
				_vm->restart();
			return true;
		case 203:
			// A pause command during a banner counts as handled but does not open a second one.
			if (_vm->isMessageBannerActive())
				return true;
			if (Graphics::MacMenu *menu = _windowManager->getMenu())
				menu->closeMenu();
			if (_vm->_game.version == 3)
				_vm->mac_showBannerAndPause(_vm->getGUIString(0).c_str(), -1);
			else
				_vm->showBannerAndPause(0, -1, _vm->getGUIString(0).c_str());
			return true;
		default:
			return id >= 300 && id <= 304; // the Edit menu does nothing
	}
}

bool MacGuiImpl::runQuitDialog() {
	// A string table too short for this entry gives a question with empty text instead of an
	// out-of-range access.
	return runQuestion(_strsStrings.size() > 3 ? _strsStrings[3] : Common::String());
}

bool MacGuiImpl::runRestartDialog() {
	return runQuestion(_strsStrings.size() > 4 ? _strsStrings[4] : Common::String());
}

void MacGuiImpl::handleQuitRequest(bool toLauncher) {
	Common::EventManager *events = g_system ? g_system->getEventManager() : nullptr;
	if (events) {
		Common::Event drained;
		// Pending events are thrown away and the quit flags cleared before asking. Otherwise the
		// request still queued would end the question's own event loop, and a refused exit would
		// leave the flags set.
		while (events->pollEvent(drained)) {
		}
		events->resetQuit();
		events->resetReturnToLauncher();
	}
	// A value that is not a boolean warns and counts as absent.
	if (ConfMan.hasKey(Settings::kConfirmExit)) {
		bool confirm = false;
		if (!Common::parseBool(ConfMan.get(Settings::kConfirmExit), confirm))
			warning("MacGui: \"confirm_exit\" is not a boolean: %s", ConfMan.get(Settings::kConfirmExit).c_str());
		else if (confirm && !runQuitDialog())
			return;
	}
	_vm->carryOutQuitRequest(toLauncher);
}

// Windows, delays and images.

Common::Rect MacGuiImpl::dialogWindowBounds(Common::Rect bounds) const {
	// Only the position changes, never the size. A 300 by 120 window with left at -10 moves to
	// left 170, right 470, top 27 and bottom 147. A right edge of 640 already counts as outside.
	if (bounds.top < 0 || bounds.left < 0 || bounds.right > kGameAreaWidth - 1 || bounds.bottom > kGameAreaHeight - 1) {
		const int w = bounds.width(), h = bounds.height();
		bounds.left = (kGameAreaWidth - w) / 2;
		bounds.right = bounds.left + w;
		bounds.top = kDialogTop;
		bounds.bottom = kDialogTop + h;
	}
	bounds.translate(0, 2 * _vm->_macScreenDrawOffset);
	return bounds;
}

int MacGuiImpl::delay(uint32 ms) {
	// Without a system there is nothing to wait on, so the answer is the same as for a quit.
	if (!g_system)
		return 2;
	const uint32 end = g_system->getMillis() + ms;
	Common::EventManager *events = g_system->getEventManager();
	for (;;) {
		uint32 now = g_system->getMillis();
		// The signed difference keeps working when the millisecond counter wraps: with end at 5
		// and now at 0xFFFFFFFB it is -10, so the wait goes on.
		if (ms != 0 && (int32)(now - end) >= 0)
			return 0;
		Common::Event event;
		// Events other than a left click or a quit are consumed and dropped during the wait.
		while (events && events->pollEvent(event)) {
			if (event.type == Common::EVENT_LBUTTONDOWN)
				return 1;
			if (event.type == Common::EVENT_QUIT)
				return 2;
		}
		// A wait without an end sleeps its steps too rather than spin.
		g_system->delayMillis(ms == 0 ? 10 : MIN<uint32>(end - now, 10));
		g_system->updateScreen();
	}
}

// Each row is one 16-bit word with its leftmost pixel in the top bit, hence the limit of 16
// columns: 0xC000 sets the first two. Clear bits leave the surface as it was, and pixels outside
// it are skipped.
void MacGuiImpl::drawBitmap(Graphics::Surface *surface, const Common::Rect &r, const uint16 *bitmap,
                            uint32 color) const {
	assert(r.width() <= 16);
	for (int y = 0; y < r.height(); y++)
		for (int x = 0; x < r.width(); x++)
			if ((bitmap[y] & (0x8000 >> x)) && r.left + x >= 0 && r.left + x < surface->w && r.top + y >= 0 &&
			    r.top + y < surface->h)
				surface->setPixel(r.left + x, r.top + y, color);
}

// Translates an 8-bit image from its own palette to the nearest colours of the window manager. The
// source is left unchanged and the caller owns the new surface.
Graphics::Surface *MacGuiImpl::createRemappedSurface(const Graphics::Surface *surface, const byte *palette,
                                                     uint paletteSize) const {
	static const byte kWhiteBlack[] = {255, 255, 255, 0, 0, 0};
	// An image without a palette is taken as two-coloured, with 0 as white and 1 as black.
	if (paletteSize == 0) {
		palette = kWhiteBlack;
		paletteSize = 2;
	}
	byte map[256];
	for (uint i = 0; i < 256; i++)
		map[i] = i < paletteSize
		             ? (byte)_windowManager->findBestColor(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2])
		             : (byte)i;
	Graphics::Surface *out = new Graphics::Surface();
	out->create(surface->w, surface->h, Graphics::PixelFormat::createFormatCLUT8());
	for (int y = 0; y < surface->h; y++) {
		const byte *src = (const byte *)surface->getBasePtr(0, y);
		byte *dst = (byte *)out->getBasePtr(0, y);
		// Values past the palette have no colour of their own: black, as the release shows them.
		for (int x = 0; x < surface->w; x++)
			dst[x] = src[x] >= paletteSize ? (byte)getBlack() : map[src[x]];
	}
	return out;
}

Common::SeekableReadStream *MacGuiImpl::readResource(uint32 type, int id) {
	Common::MacResManager *resources = resourceFork();
	return resources ? resources->getResource(type, (uint16)id) : nullptr;
}

// Makes a CURS resource the custom cursor. On failure it returns false and leaves the output
// values untouched, so a caller can fall back to arrowCursor().
bool MacGuiImpl::loadCursor(int id, int &width, int &height, int &hotspotX, int &hotspotY, int &animate) {
	Common::SeekableReadStream *stream = readResource(kTypeCURS, id);
	if (!stream)
		return false;
	Graphics::MacCursor cursor;
	const bool ok = cursor.readFromStream(*stream);
	delete stream;
	if (!ok)
		return false;
	width = height = 16;
	hotspotX = cursor.getHotspotX();
	hotspotY = cursor.getHotspotY();
	animate = 0;
	_windowManager->replaceCursor(Graphics::MacGUIConstants::kMacCursorCustom, &cursor);
	return true;
}

// Needs room for 768 bytes. Entries 0 to 245 become black and the ten interface colours fill 246
// to 255, which puts white at 254 and black at 255.
void MacGuiImpl::setMacGuiColors(byte *palette) {
	memset(palette, 0, 3 * 246);
	static const byte kColors[][3] = {{102, 102, 153}, {187, 187, 187}, {204, 204, 255}, {0, 207, 0},     {0, 255, 0},
	                                  {238, 238, 238}, {136, 136, 136}, {128, 128, 128}, {255, 255, 255}, {0, 0, 0}};
	memcpy(palette + 3 * 246, kColors, sizeof(kColors));
}

byte MacGuiImpl::toMacRoman(int unicodeChar) const {
	if (unicodeChar >= 32 && unicodeChar <= 127)
		return (byte)unicodeChar;
	if (unicodeChar >= 160 && unicodeChar <= 255) {
		const byte b = _unicodeToMacRoman[unicodeChar - 0xA0];
		// Codes from 217 up, apart from 240, are answered with 0 as well, like characters that
		// have no code at all.
		return (b < 217 || b == 240) ? b : 0;
	}
	return 0;
}

uint32 MacGuiImpl::getBlack() const {
	return _windowManager->_colorBlack;
}

uint32 MacGuiImpl::getWhite() const {
	return _windowManager->_colorWhite;
}

// Fonts.

bool MacGuiImpl::findFontParams(const FontRow *rows, int count, int fontNumber, int &fontId, int &size,
                                int &slant) const {
	// The first row with the number wins; without one the outputs keep their values and the result
	// is false.
	for (int i = 0; i < count; i++) {
		if (rows[i].number != fontNumber)
			continue;
		fontId = rows[i].gameFont ? _gameFontId : 1;
		size = rows[i].size;
		slant = rows[i].slant;
		return true;
	}
	return false;
}

// The style values are sums of bits: 0x43 is extended (0x40), italic (2) and bold (1), and 0x0B is
// outline (8), italic and bold.
bool MacGuiImpl::getFontParams(int fontNumber, int &fontId, int &size, int &slant) const {
	static const FontRow kFonts[] = {
	    {1, 9, 0, false},    // the application font
	    {2, 9, 0, true},     // the game's font
	    {4, 9, 1, true},     // bold
	    {5, 12, 0x43, true}, // bold, italic, extended
	    {6, 12, 0x0B, true}, // bold, italic, outline
	};
	return findFontParams(kFonts, ARRAYSIZE(kFonts), fontNumber, fontId, size, slant);
}

// Looks a font up once per number and keeps the pointer. Number 0 and numbers unknown to
// getFontParams() get font 0 at size 12.
const Graphics::Font *MacGuiImpl::getFont(int fontNumber) {
	if (_fonts.contains(fontNumber))
		return _fonts[fontNumber];
	// Nothing is cached here, so the same number can still be found after initialize().
	if (!_windowManager) // not initialised
		return nullptr;
	int id = 0, size = 12, slant = 0;
	if (fontNumber != 0 && getFontParams(fontNumber, id, size, slant)) {
		if (size == 0)
			size = 12;
	} else {
		// Set again because an override of getFontParams() may have changed them before returning
		// false.
		id = 0;
		size = 12;
		slant = 0;
	}
	Graphics::MacFont request(id, size, slant);
	request.setFallback(FontMan.getFontByUsage(Graphics::FontManager::kUsageBigGUI), Common::String());
	const Graphics::Font *font = _windowManager->_fontMan->getFont(request);
	// The answer is kept as long as this object lives, so fonts loaded later do not change a
	// number already asked for.
	_fonts[fontNumber] = font;
	return font;
}

bool MacGuiImpl::boolSetting(const Common::ConfigKey &key, bool absent) {
	if (!ConfMan.hasKey(key))
		return absent;
	bool value = absent;
	if (!Common::parseBool(ConfMan.get(key), value)) {
		warning("MacGui: \"%s\" is not a boolean: %s", key.name, ConfMan.get(key).c_str());
		return absent;
	}
	return value;
}

int MacGuiImpl::intSetting(const Common::ConfigKey &key, int absent) {
	if (!ConfMan.hasKey(key))
		return absent;
	const Common::String text = ConfMan.get(key);
	char *end = nullptr;
	const long value = strtol(text.c_str(), &end, 10);
	// The whole text must be a number: "12x" and an empty text both give the default. The range
	// test matters where long is wider than int.
	if (text.empty() || *end || value < INT_MIN || value > INT_MAX) {
		warning("MacGui: \"%s\" is not a number: %s", key.name, text.c_str());
		return absent;
	}
	return (int)value;
}

void MacGuiImpl::applySoundOptions(bool sound, bool music, int qualityGroup, int qualityLevel) {
	// Music cannot stay on without sound, and it is also stored as muted in that case.
	music = music && sound;
	if (_vm->_musicEngine) {
		_vm->_musicEngine->toggleMusic(music);
		_vm->_musicEngine->toggleSoundEffects(sound);
	}
	ConfMan.setBool(Settings::kMusicMute, !music);
	ConfMan.setBool(Settings::kMute, !sound);
	// Gives 1 to 9: group 1 and level 2 make 1 * 3 + 2 + 1 = 6. Values outside 0 to 2 are clipped
	// first, so one group cannot run into the next.
	const int quality = CLIP(qualityGroup, 0, 2) * 3 + CLIP(qualityLevel, 0, 2) + 1;
	if (_vm->_musicEngine)
		_vm->_musicEngine->setQuality(quality);
	ConfMan.setInt(Settings::kMacSndQuality, quality);
	_vm->syncSoundSettings();
	ConfMan.flushToDisk();
}

// Copies the format and replaces directives in one pass: "50%% of %s" with "A" gives "50% of A".
// Inserted text is not scanned again, so a percent sign in an argument is printed as it is.
Common::String MacGuiImpl::formatInterfaceString(const Common::String &format,
                                                 const Common::Array<Common::String> &args) {
	Common::String out;
	uint next = 0;
	for (uint i = 0; i < format.size(); i++) {
		const char c = format[i];
		// A percent sign at the very end sees 0 here and is copied as plain text.
		const char d = i + 1 < format.size() ? format[i + 1] : 0;
		if (c == '%' && d == '%') {
			out += '%';
			i++;
		} else if (c == '%' && (d == 's' || d == 'c') && next < args.size()) {
			// An empty argument to %c is still used up, though it prints nothing.
			const Common::String &arg = args[next++];
			if (d == 's')
				out += arg;
			else if (!arg.empty())
				out += arg[0];
			i++;
		} else {
			out += c;
		}
	}
	return out;
}

// The size and hotspot are filled in even when there is no window manager to show the arrow.
void MacGuiImpl::arrowCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) {
	if (_windowManager)
		_windowManager->replaceCursor(Graphics::MacGUIConstants::kMacCursorArrow);
	width = 11;
	height = 16;
	hotspotX = 1;
	hotspotY = 3;
	animate = 0;
}

// With slots 0, 1 and 3 in use, from 0 and count 10, the answer is 2. The list need not be sorted,
// and a start at or past count gives -1.
int MacGuiImpl::firstFreeSlot(const Common::Array<int> &slots, int from, int count) {
	for (int s = from; s < count; s++) {
		bool used = false;
		for (int u : slots)
			used = used || u == s;
		if (!used)
			return s;
	}
	return -1;
}

} // namespace Quarn

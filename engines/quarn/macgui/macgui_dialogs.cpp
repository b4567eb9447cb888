/*
 * Builds the interface's dialogs from Macintosh resources or from fixed coordinates, and decodes
 * icon and picture resources. createDialog reads its bounds and items through ResourceBytes and
 * adds a widget for each known item to a window from createWindow, which the open, save and banner
 * code calls directly. The run functions pass their window to runUntil with a handler that returns
 * true to finish, keep the result in locals or output parameters, then delete the window.
 * createWindow returns null when there is no surface to draw on, so its callers test for that. The
 * banner instead stays in _bannerWindow between calls.
 */
#include "common/formats/macresman.h"
#include "common/memstream.h"
#include "common/palette-manager.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/ustr.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/gfx/mac_gamma.h"
#include "engines/quarn/macgui/macgui_dialog.h"
#include "engines/quarn/quarn.h"
#include "graphics/macgui/window_manager.h"
#include "image/cicn.h"
#include "image/pict.h"

#include <vector>

namespace Quarn {

namespace {

// Resource types are four ASCII characters packed with the first in the top byte. Case counts, so
// 'cicn' is a different type from 'CICN'.
const uint32 kTypeDLOG = 0x444C4F47; // 'DLOG'
const uint32 kTypeDITL = 0x4449544C; // 'DITL'
const uint32 kTypeCNTL = 0x434E544C; // 'CNTL'
const uint32 kTypeMENU = 0x4D454E55; // 'MENU'
const uint32 kTypeCICN = 0x6369636E; // 'cicn'
const uint32 kTypePICT = 0x50494354; // 'PICT'

const int kSaveCount = 100;
const int kPaletteColours = 246; // the entries below the interface's own colours

const uint16 kFolderBitmap[] = {0x0000, 0x0000, 0x0000, 0x0000, 0x1E00, 0x21FC, 0x2002, 0xFFE2,
                                0x8012, 0x4012, 0x400A, 0x200A, 0x2006, 0x1FFE, 0x0000, 0x0000};
const uint16 kTriangleBitmap[] = {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x3FF8, 0x1FF0, 0x0FE0,
                                  0x07C0, 0x0380, 0x0100, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};
const uint16 kDiskBitmap[] = {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x7FFE, 0x8001, 0x8001,
                              0xA001, 0x8001, 0x7FFE, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};

// A resource's bytes, read through a cursor that never passes their end.
struct ResourceBytes {
	// Failure is sticky: a read that doesn't fit clears ok, moves pos to the end and yields 0 or
	// an empty string. Callers can therefore read a whole run of fields and test ok once
	// afterwards.
	std::vector<byte> data;
	size_t pos = 0;
	bool ok = true; // false once a read wanted more than there was

	// False means the resource is missing. An empty resource still loads with ok set, and only the
	// first read from it fails.
	bool load(Common::MacResManager &resources, uint32 type, int id) {
		Common::SeekableReadStream *stream = resources.getResource(type, (uint16)id);
		if (!stream)
			return false;
		// A stream may report a negative size on error, which would become a huge size_t without
		// the MAX. The resize after reading drops bytes that were asked for but not delivered.
		data.resize((size_t)MAX<int64>(stream->size(), 0));
		if (!data.empty())
			data.resize(stream->read(data.data(), (uint32)data.size()));
		delete stream;
		return true;
	}
	bool has(size_t n) const { return pos + n <= data.size(); }
	// Values are big-endian, so the bytes 0x01 0xF6 give 1 * 256 + 246 = 502. At most four bytes
	// fit the result.
	uint32 read(int bytes) {
		if (!has((size_t)bytes)) {
			ok = false;
			pos = data.size();
			return 0;
		}
		uint32 v = 0;
		for (int i = 0; i < bytes; i++)
			v = (v << 8) | data[pos++];
		return v;
	}
	// The cast restores the sign: 0xFFF8 becomes -8, which matters for rectangles that start off
	// the screen.
	int16 s16() { return (int16)read(2); }
	void skip(size_t n) {
		if (!has(n)) {
			ok = false;
			pos = data.size();
		} else {
			pos += n;
		}
	}
	// One length byte precedes the characters, and there is no terminator. If the length byte
	// itself is missing, read gives 0 and the result is an empty string with ok false, so callers
	// must test ok to tell that from a stored empty string.
	Common::String pascal() {
		const uint32 len = read(1);
		if (!has(len)) {
			ok = false;
			pos = data.size();
			return Common::String();
		}
		Common::String s((const char *)data.data() + pos, len);
		pos += len;
		return s;
	}
};

Common::Rect macScreenArea(const Graphics::Surface *surface) {
	return Common::Rect(640, surface ? surface->h : 400);
}

} // namespace

// Windows and dialogs from resources.

MacGuiImpl::MacDialogWindow *MacGuiImpl::createWindow(Common::Rect bounds, int windowStyle, int menuStyle) {
	if (!_surface || !_surface->getPixels())
		return nullptr;
	// Without a menu bar the white and black saved here are those in force after updatePalette.
	// With one, createDialog has already saved them before installing its own palette, and saving
	// again here would overwrite them with the new ones.
	if (!_vm->_hasMacMenuBar) {
		updatePalette();
		if (_windowManager) {
			_savedWhite = _windowManager->_colorWhite;
			_savedBlack = _windowManager->_colorBlack;
		}
	}
	bounds = dialogWindowBounds(bounds);
	bounds = orderedClippedRect(bounds.left, bounds.top, bounds.right, bounds.bottom, macScreenArea(_surface));
	return new MacDialogWindow(this, g_system, _surface, bounds, windowStyle, menuStyle);
}

MacGuiImpl::MacDialogWindow *MacGuiImpl::createDialog(int resourceId) {
	// These bounds are a fallback: they apply only when the DLOG is missing or too short.
	return createDialog(resourceId,
	                    _vm->_hasMacMenuBar ? Common::Rect(187, 94, 454, 207) : Common::Rect(86, 88, 426, 174));
}

MacGuiImpl::MacDialogWindow *MacGuiImpl::createDialog(int resourceId, Common::Rect bounds) {
	const uint32 black = getBlack();
	const Common::String defaultText = _strsStrings.size() > 8 ? _strsStrings[8] : Common::String();

	Common::MacResManager *resources = resourceFork();
	if (!resources)
		return nullptr;
	ResourceBytes dlog;
	if (dlog.load(*resources, kTypeDLOG, resourceId)) {
		// The resource stores top before left, unlike Common::Rect. The adjusted window is 16
		// pixels wider and higher and its centre moves up 40: top 100, left 100, bottom 200, right
		// 400 becomes left 92, top 52, right 408, bottom 168.
		const int top = dlog.s16(), left = dlog.s16(), bottom = dlog.s16(), right = dlog.s16();
		if (dlog.ok)
			bounds = orderedClippedRect(left - 8, top - 48, right + 8, bottom - 32,
			                            Common::Rect(-32768, -32768, 32767, 32767));
		else
			warning("MacGuiImpl::createDialog(): DLOG %d is too short", resourceId);
	}
	if (_windowManager) {
		_savedWhite = _windowManager->_colorWhite;
		_savedBlack = _windowManager->_colorBlack;
	}

	ResourceBytes ditl;
	const bool haveDitl = ditl.load(*resources, kTypeDITL, resourceId);
	// A missing item list is fatal, unlike a missing DLOG. Leaving here also keeps the screen and
	// palette untouched.
	if (!haveDitl)
		return nullptr;

	// Each item: 4 bytes, the rectangle, the type, the length, the data and a pad byte.
	struct Item {
		Common::Rect r;
		// Kept as int because the 2 added to each coordinate can carry a value past 32767, which a
		// Common::Rect cannot hold. The clipping when the widgets are made brings them back into
		// range.
		int left, top, right, bottom;
		byte type;
		std::vector<byte> data;
	};
	std::vector<Item> items;
	// The list stores its item count less one, so a stored 3 means four items. If even these two
	// bytes are missing, ok is false, the loop never runs and the dialog gets no items.
	const uint32 count = ditl.read(2) + 1;
	for (uint32 i = 0; i < count && ditl.ok; i++) {
		ditl.skip(4);
		Item item;
		item.top = ditl.s16() + 2;
		item.left = ditl.s16() + 2;
		item.bottom = ditl.s16() + 2;
		item.right = ditl.s16() + 2;
		item.type = (byte)ditl.read(1);
		const uint32 length = ditl.read(1);
		// The length must be checked before the assign below, which copies straight from the
		// vector and bypasses the cursor's own bounds test.
		if (!ditl.ok || !ditl.has(length)) {
			warning("MacGuiImpl::createDialog(): DITL %d ends after %u of %u items", resourceId, i, count);
			break;
		}
		item.data.assign(ditl.data.begin() + ditl.pos, ditl.data.begin() + ditl.pos + length);
		ditl.pos += length;
		// Item data is padded to an even length: 5 bytes of text are followed by one filler byte.
		// The item is kept even if that byte is missing, and a warning follows only when more
		// items were expected.
		if (length & 1)
			ditl.skip(1);
		items.push_back(item);
		if (!ditl.ok && i + 1 < count)
			warning("MacGuiImpl::createDialog(): DITL %d ends after %u of %u items", resourceId, i + 1, count);
	}

	if (_vm->_hasMacMenuBar) {
		// The version-6 dialogs bring the colours of their icons and pictures.
		saveScreen();
		Common::HashMap<uint32, int> colours;
		Common::Array<uint32> order;
		// Entry 0 is reserved for the grey 205, 205, 205. Image colours follow from entry 1 in the
		// order they are first met, with duplicates dropped through the map.
		colours[205 * 65536 + 205 * 256 + 205] = 0;
		order.push_back(205 * 65536 + 205 * 256 + 205);
		for (const Item &item : items) {
			const int kind = item.type & 0x7F;
			// Only icons (32) and pictures (64) carry colours, and both need two data bytes for
			// their resource ID.
			if ((kind != 32 && kind != 64) || item.data.size() < 2)
				continue;
			const int id = (item.data[0] << 8) | item.data[1];
			ResourceBytes bytes;
			if (!bytes.load(*resources, kind == 32 ? kTypeCICN : kTypePICT, id))
				continue;
			// The stream reads directly from bytes.data without copying, so bytes must outlive it.
			Common::MemoryReadStream stream(bytes.data.data(), (uint32)bytes.data.size());
			Image::CicnDecoder cicn;
			Image::PICTDecoder pict;
			Image::ImageDecoder *decoder = kind == 32 ? (Image::ImageDecoder *)&cicn : (Image::ImageDecoder *)&pict;
			if (!decoder->loadStream(stream))
				continue;
			const Graphics::Palette &pal = decoder->getPalette();
			for (uint c = 0; c < pal.size(); c++) {
				const byte *rgb = pal.data() + 3 * c;
				const uint32 key = rgb[0] * 65536 + rgb[1] * 256 + rgb[2];
				// Once 246 entries are taken, further new colours are dropped, so images late in
				// the item list lose out first.
				if (colours.contains(key) || order.size() >= (uint)kPaletteColours)
					continue;
				colours[key] = (int)order.size();
				order.push_back(key);
			}
		}
		byte palette[3 * 256];
		// This has to come before the loop, which then overwrites the low entries with the
		// collected colours. The loop stops at entry 245 at the latest, so what was set from 246
		// up survives.
		setMacGuiColors(palette);
		for (uint i = 0; i < order.size(); i++) {
			palette[3 * i] = (byte)(order[i] >> 16);
			palette[3 * i + 1] = (byte)(order[i] >> 8);
			palette[3 * i + 2] = (byte)order[i];
		}
		if (_windowManager)
			_windowManager->passPalette(palette, 256);
		// Gamma is applied after passPalette, so the window manager works with the uncorrected
		// colours and only the palette sent to the screen is corrected.
		if (_vm->_enableGammaCorrection) {
			const byte *gamma = macGammaTable();
			for (byte &c : palette)
				c = gamma[c];
		}
		if (PaletteManager *pm = g_system->getPaletteManager())
			pm->setPalette(palette, 0, 256);
	}

	MacDialogWindow *window = createWindow(bounds, 0, 1);
	if (!window)
		return nullptr;
	const Common::Rect any(-32768, -32768, 32767, 32767);
	for (const Item &item : items) {
		const Common::Rect r = orderedClippedRect(item.left, item.top, item.right, item.bottom, any);
		// The top bit of the type marks a disabled item and the low seven bits give the kind: 0x88
		// is static text (8) that is disabled.
		const bool enabled = !(item.type & 0x80);
		const Common::String text =
		    item.data.empty() ? Common::String() : Common::String((const char *)item.data.data(), item.data.size());
		// Control, icon and picture items hold a big-endian resource ID as their data. The -1
		// marks data too short for one, and those cases then add nothing.
		const int id = item.data.size() >= 2 ? (item.data[0] << 8) | item.data[1] : -1;
		switch (item.type & 0x7F) {
			case 0:
				break;
			case 4:
				window->addButton(r, text, enabled);
				break;
			case 5:
				window->addCheckbox(r, text, enabled);
				break;
			case 7:
				if (id >= 0)
					addPopUpMenu(window, r, id);
				break;
			case 8:
				window->addStaticText(r, text, enabled, Graphics::kTextAlignLeft);
				break;
			case 16: {
				// The field is shifted and the frame drawn around it. For an item from (10, 20) to
				// (110, 36), the field spans (11, 22) to (112, 38) and the frame (9, 19) to (115,
				// 41).
				MacEditText *edit = window->addEditText(
				    orderedClippedRect(r.left + 1, r.top + 2, r.right + 2, r.bottom + 2, any), defaultText, enabled);
				edit->selectAll();
				window->innerSurface()->frameRect(
				    orderedClippedRect(r.left - 1, r.top - 1, r.right + 5, r.bottom + 5, any), black);
				break;
			}
			case 32:
				if (id >= 0)
					window->addIcon(r.left, r.top, id, enabled);
				break;
			case 64:
				if (id >= 0)
					window->addPicture(r, id, enabled);
				break;
			default:
				warning("MacGuiImpl::createDialog(): Unknown item type %d", item.type);
				break;
		}
	}
	return window;
}

void MacGuiImpl::addPopUpMenu(MacDialogWindow *window, const Common::Rect &r, int cntlId) {
	Common::MacResManager *resources = resourceFork();
	if (!resources)
		return;
	ResourceBytes cntl;
	if (!cntl.load(*resources, kTypeCNTL, cntlId)) {
		warning("MacGuiImpl::addPopUpMenu: Could not load CNTL %d", cntlId);
		return;
	}
	// Skips the control's own rectangle; the menu is placed by the dialog item's rectangle r
	// instead.
	cntl.skip(8);
	cntl.read(2); // value
	cntl.read(1); // visible
	cntl.read(1); // fill
	// For a pop-up control, the fields that normally hold the maximum and minimum carry the title
	// width and the menu ID.
	const int titleWidth = cntl.s16();
	const int menuId = cntl.s16();
	const int procId = cntl.s16();
	cntl.read(4); // reference constant
	const Common::String title = cntl.pascal();
	if (!cntl.ok) {
		warning("MacGuiImpl::addPopUpMenu: Could not load CNTL %d", cntlId);
		return;
	}
	// The low four bits select a variation of the pop-up control, so 1008 to 1023 are accepted and
	// 1024 is not.
	if ((procId & ~0xF) != 1008) {
		warning("MacGuiImpl::addPopUpMenu: Unknown control ProcID: %d", procId);
		return;
	}
	ResourceBytes menu;
	if (!menu.load(*resources, kTypeMENU, menuId)) {
		warning("MacGuiImpl::addPopUpMenu: Could not load MENU %d", menuId);
		return;
	}
	// Passes over the fixed header, then the menu's title, which the dialog doesn't use.
	menu.skip(14);
	menu.pascal();
	Common::Array<Common::String> texts;
	// An empty string ends the items. The four bytes after each text hold its icon, key, mark and
	// style and are ignored. If the data breaks off, the texts read so far still make up the menu.
	while (menu.ok) {
		const Common::String text = menu.pascal();
		if (!menu.ok) {
			warning("MacGuiImpl::addPopUpMenu: MENU %d ends inside its items", menuId);
			break;
		}
		if (text.empty())
			break;
		menu.skip(4);
		texts.push_back(text);
	}
	window->addPopUpMenu(r, title, titleWidth, texts, true);
}

// Questions.

bool MacGuiImpl::runQuestion(const Common::String &text) {
	MacDialogWindow *window = createDialog(502);
	if (!window) {
		warning("MacGuiImpl::runQuestion(): no dialog 502 to ask \"%s\"", text.c_str());
		return true;
	}
	// The result depends on the dialog's button order: button 0 means yes and button 1 means no.
	MacWidget *yes = window->getWidget(kWidgetButton, 0);
	MacWidget *no = window->getWidget(kWidgetButton, 1);
	window->setDefaultWidget(yes);
	window->addSubstitution(text);
	bool answer = true; // also the answer to a quit request
	runUntil(window, [&](const MacDialogEvent &event) {
		if (event.type != kDialogActivated || (event.widget != yes && event.widget != no))
			return false;
		answer = event.widget == yes;
		return true;
	});
	delete window;
	return answer;
}

// Saved games and the Standard File dialogs.

void MacGuiImpl::listSaveGames(Common::Array<Common::String> &names, Common::Array<int> &slots, int count) {
	names.clear();
	slots.clear();
	if (count <= 0)
		return;
	// A vector of char is used because std::vector<bool> packs its bits and has no array to pass
	// on as bool pointers. The cast relies on bool being one byte.
	std::vector<char> marks((size_t)count, 0);
	_vm->listSavegames((bool *)marks.data(), count);
	for (int slot = 0; slot < count; slot++) {
		if (!marks[slot])
			continue;
		Common::String desc;
		Common::String name;
		// A game whose name can't be read still gets a row, which keeps both arrays the same
		// length. Readable names are converted from the dialog code page to MacRoman.
		if (_vm->getSavegameName(slot, desc))
			name = Common::U32String(desc.c_str(), _vm->getDialogCodePage()).encode(Common::kMacRoman);
		else
			name = "WARNING: wrong save version";
		slots.push_back(slot);
		names.push_back(name);
	}
}

void MacGuiImpl::drawFolderPopUp(MacDialogWindow *window, const Common::Rect &r, const Common::String &text) {
	Graphics::Surface *s = window->innerSurface();
	const uint32 black = getBlack();
	const Graphics::Font *font = getFont(0);
	// Leaves 23 pixels on each side for the icon, the triangle and the frame.
	const int width = r.width() - 46;
	const int w = font ? font->getStringWidth(text) : 0;
	if (font)
		font->drawString(s, text, r.left + 24, r.top + 2, width, black, Graphics::kTextAlignCenter, 0, true);
	int tx1 = r.left + 23, tx2 = r.right - 23;
	// Short text pulls the box in around it. With r from 14 to 232 and text 60 wide, tx1 is 93 and
	// tx2 is 153, so the frame runs from 70 to 176. Text that doesn't fit keeps the defaults, and
	// the frame spans all of r.
	if (w < width) {
		const int mid = (r.left + r.right) / 2;
		tx1 = mid - w / 2;
		tx2 = mid + w / 2;
	}
	drawBitmap(s, orderedClippedRect(tx1 - 19, r.top + 1, tx1 - 3, r.top + 17, Common::Rect(s->w, s->h)), kFolderBitmap,
	           black);
	drawBitmap(s, orderedClippedRect(tx2 + 4, r.top + 1, tx2 + 20, r.top + 17, Common::Rect(s->w, s->h)),
	           kTriangleBitmap, black);
	s->frameRect(
	    orderedClippedRect(tx1 - 23, r.top, tx2 + 23, r.bottom - 1, Common::Rect(-32768, -32768, 32767, 32767)), black);
	// These two lines lie just outside the frame's bottom and right edges and start 3 pixels in,
	// giving the box a drop shadow.
	s->hLine(tx1 - 20, r.bottom - 1, tx2 + 23, black);
	s->vLine(tx2 + 23, r.top + 3, r.bottom - 1, black);
	window->markRectAsDirty(r);
}

void MacGuiImpl::drawVolumeLabel(MacDialogWindow *window, const Common::Rect &r, const Common::String &text) {
	Graphics::Surface *s = window->innerSurface();
	const uint32 black = getBlack();
	const Graphics::Font *font = getFont(0);
	const int w = font ? font->getStringWidth(text) : 0;
	if (font)
		font->drawString(s, text, r.left, r.top, r.width(), black, Graphics::kTextAlignCenter, 9, true);
	// Centres the icon and text as one group. For r from 232 to 344 and text 40 wide, x is 258, so
	// the icon ends at 274 and the text, moved right by 9, starts at 277.
	const int x = w < r.width() ? (r.left + r.right - w - 20) / 2 : r.left;
	drawBitmap(s, orderedClippedRect(x, r.top, x + 16, r.top + 16, Common::Rect(s->w, s->h)), kDiskBitmap, black);
	window->markRectAsDirty(r);
}

namespace {

// The parts every Standard File dialog shares.
void standardFileParts(MacGuiImpl *gui, MacGuiImpl::MacDialogWindow *window, int separatorRow) {
	window->addButton(Common::Rect(254, 62, 334, 82), "Desktop", false);
	window->addButton(Common::Rect(254, 34, 334, 54), "Eject", false);
	window->drawDottedHLine(253, separatorRow, 334);
	gui->drawFolderPopUp(window, Common::Rect(14, 8, 232, 27), gui->name());
	gui->drawVolumeLabel(window, Common::Rect(232, 10, 344, 28), "Vantrel");
}

} // namespace

// True means the dialog was confirmed, not that a game was chosen: slot is still -1 if the list's
// value matches no row. Callers have to check both.
bool MacGuiImpl::runOpenDialog(int &slot) {
	slot = -1;
	MacDialogWindow *window = createWindow(Common::Rect(88, 28, 448, 210), 0, 1);
	if (!window)
		return false;
	MacButton *open = window->addButton(Common::Rect(254, 137, 334, 157), "Open", true);
	MacButton *cancel = window->addButton(Common::Rect(254, 106, 334, 126), "Cancel", true);
	standardFileParts(this, window, 93);
	Common::Array<Common::String> names;
	Common::Array<int> slots;
	listSaveGames(names, slots, kSaveCount);
	MacListBox *list = window->addListBox(Common::Rect(14, 31, 232, 161), names, true, false);
	window->setDefaultWidget(open);

	bool result = false;
	runUntil(window, [&](const MacDialogEvent &event) {
		if (event.type != kDialogActivated)
			return false;
		// Activating the list itself counts the same as pressing Open.
		if (event.widget == list || event.widget == open) {
			const int index = list->getValue();
			slot = index >= 0 && index < kSaveCount && index < (int)slots.size() ? slots[index] : -1;
			result = true;
			return true;
		}
		return event.widget == cancel;
	});
	delete window;
	return result;
}

bool MacGuiImpl::runSaveDialog(int &slot, Common::String &name) {
	slot = -1;
	// Entries 7 and 8, the prompt and the suggested name, are both used below, so nine strings are
	// required.
	if (_strsStrings.size() < 9)
		return false;
	MacDialogWindow *window = createWindow(Common::Rect(110, 27, 470, 231), 0, 1);
	if (!window)
		return false;
	Common::Array<Common::String> names;
	Common::Array<int> slots;
	listSaveGames(names, slots, kSaveCount);
	int proposed = firstFreeSlot(slots, 1, kSaveCount);
	// With every slot used, saving is refused (there is nowhere to put it).
	const bool slotFree = proposed >= 0;

	MacButton *save = window->addButton(Common::Rect(254, 163, 334, 183), "Save", slotFree);
	MacButton *cancel = window->addButton(Common::Rect(254, 132, 334, 152), "Cancel", true);
	window->addButton(Common::Rect(254, 90, 334, 110), "New", false);
	standardFileParts(this, window, 121);
	// The list is for display only. Its events are ignored and the game goes to the proposed slot,
	// so choosing a row never overwrites that game.
	window->addListBox(Common::Rect(14, 31, 232, 129), names, true, true);
	Graphics::Surface *s = window->innerSurface();
	if (const Graphics::Font *font = getFont(0))
		font->drawString(s, slotFree ? _strsStrings[7] : Common::String("No save slot is free."), 14, 138, 218,
		                 getBlack(), Graphics::kTextAlignLeft, 4);
	s->frameRect(Common::Rect(14, 156, 232, 178), getBlack());
	MacEditText *field = window->addEditText(Common::Rect(16, 159, 229, 175), _strsStrings[8], true);
	field->selectAll();
	window->setDefaultWidget(save);

	bool result = false;
	runUntil(window, [&](const MacDialogEvent &event) {
		if (event.type == kDialogActivated && event.widget == save && slotFree) {
			name = field->textAsUtf8();
			slot = proposed;
			result = true;
			return true;
		}
		// Save follows the field after each key it handles, so an empty name can't be confirmed.
		// This branch falls through to the cancel test, which is false for a key event, and the
		// dialog stays open.
		if (event.type == kDialogKeyHandled && event.widget == field)
			save->setEnabled(slotFree && !field->getText().empty());
		return event.type == kDialogActivated && event.widget == cancel;
	});
	delete window;
	return result;
}

// The banner.

void MacGuiImpl::drawBanner(const char *message) {
	// Removes an earlier banner first, since assigning _bannerWindow over it would leak that
	// window.
	undrawBanner();
	_bannerWindow = createWindow(Common::Rect(70, 189, 570, 211), 1, 0);
	if (!_bannerWindow)
		return;
	Graphics::Surface *s = _bannerWindow->innerSurface();
	if (const Graphics::Font *font = getFont(_vm->_game.id == GID_INDY3 ? 11 : 16))
		font->drawString(s, message ? Common::String(message) : Common::String(), 0, 0, s->w, getBlack(),
		                 Graphics::kTextAlignCenter);
	_bannerWindow->show();
}

void MacGuiImpl::undrawBanner() {
	delete _bannerWindow;
	// Clearing the pointer makes repeated calls harmless, because deleting null does nothing.
	_bannerWindow = nullptr;
}

// Resource images.

bool MacGuiImpl::decodeResource(uint32 type, int id, Image::ImageDecoder &decoder) {
	Common::SeekableReadStream *stream = readResource(type, id);
	if (!stream)
		return false;
	const bool ok = decoder.loadStream(*stream);
	delete stream;
	return ok;
}

// On failure both outputs are null. On success the mask may still be null, when the icon has none.
// The mask is copied because the decoder's surface dies with the decoder at the end of this
// function; the caller owns the copy.
bool MacGuiImpl::loadIcon(int id, Graphics::Surface **image, Graphics::Surface **mask) {
	*image = *mask = nullptr;
	Image::CicnDecoder decoder;
	if (!decodeResource(kTypeCICN, id, decoder) || !decoder.getSurface())
		return false;
	const Graphics::Palette &pal = decoder.getPalette();
	*image = createRemappedSurface(decoder.getSurface(), pal.data(), pal.size());
	if (const Graphics::Surface *m = decoder.getMask()) {
		*mask = new Graphics::Surface();
		(*mask)->copyFrom(*m);
	}
	return true;
}

Graphics::Surface *MacGuiImpl::loadPict(int id) {
	Image::PICTDecoder decoder;
	const bool ok = decodeResource(kTypePICT, id, decoder);
	const Graphics::Surface *surface = decoder.getSurface();
	// Only pictures with one byte per pixel are accepted, because the remapping treats pixels as
	// indexes into the decoder's palette.
	if (!ok || !surface || surface->format.bytesPerPixel != 1)
		return nullptr;
	const Graphics::Palette &pal = decoder.getPalette();
	return createRemappedSurface(surface, pal.data(), pal.size());
}

} // namespace Quarn

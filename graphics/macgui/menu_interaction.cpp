// The menu bar made visible and usable: layout of titles and lists, drawing with the
// Macintosh look, mouse tracking from a press on a title to the release on an item, the
// list-scrolling timer, command-key shortcuts and the modal menu loop.

#include "common/formats/unicode-bidi.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/timer.h"
#include "graphics/fontman.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/macgui/menu.h"
#include "graphics/macgui/window_manager.h"

namespace Graphics {

using namespace MacGUIConstants;

namespace {

// Mode bits without names of their own: Windows 95 lists with a rounded bar, and drawing left
// to the client (nothing copied to the system screen).
const uint32 kModeRoundedWin95Bar = 0x1000;
// When set, draw copies neither the bar nor the finished frame to the system screen.
const uint32 kModeNoSystemCopy = 0x4000;

// Rows 0 to 18 are the bar itself and row 19 its black base line. Row 20 is filled with the
// transparent green, so whatever lies beneath shows there.
const int kBarHeight = 20;
const int kFirstTitleX = 18;
const int kTitleLeftMargin = 7;
const int kTitleRightMargin = 6;
// Equal to the two title margins together (7 + 6), so the boxes of neighbouring titles touch
// without overlapping and a pointer moving along the titles meets no gap.
const int kTitleGap = 13;
const int kBarCornerRadius = 7;
const int kShortcutLabelOffset = 25;
const int kSubMenuArrowOffset = 14;
const int kCheckMarkOffset = 3;
// In microseconds: ten rows a second while the pointer rests on a scroll arrow.
const int kScrollIntervalUs = 100000;
const int kModalPauseMs = 10;

// The command-key and check marks have different codes in the Macintosh fonts and in the built-in
// fallback fonts. The drawing code picks a set by hasBuiltInFonts().
const byte kCommandKeyGlyph = 17, kCheckMarkGlyph = 18;
const byte kBuiltinCommandKeyGlyph = '^', kBuiltinCheckMarkGlyph = 215;

// Right and bottom edges are outside, so a point on the border of two touching boxes belongs to
// one of them, and an empty box holds no point.
bool inside(const Common::Rect &r, int x, int y) {
	return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

// Boxes that merely share an edge do not count as overlapping.
bool overlaps(const Common::Rect &a, const Common::Rect &b) {
	return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void fill(ManagedSurface *s, const Common::Rect &r, uint32 color) {
	Common::Rect clipped = r;
	// Lists, shadows and highlights may reach past the surface, so the box is cut before the raw
	// fill.
	clipped.clip(s->getBounds());
	if (clipped.isEmpty())
		return;
	s->rawSurface().fillRect(clipped, color);
	// Filling the raw surface bypasses the dirty-area tracking of ManagedSurface, so the area is
	// reported by hand.
	s->addDirtyRect(clipped);
}

// Takes the area by value because it is cut to the surface first. Source and destination use the
// same coordinates, so the surface must be laid out like the screen.
void copyToSystemScreen(const ManagedSurface &s, Common::Rect area) {
	area.clip(s.getBounds());
	if (!g_system || area.isEmpty())
		return;
	g_system->copyRectToScreen(s.getBasePtr(area.left, area.top), s.pitch, area.left, area.top, area.width(),
	                           area.height());
}

} // namespace

void MacMenu::setVisible(bool visible, bool /*silent*/) {
	_menuVisible = visible;
	// Nothing is drawn here; the flag makes the next draw() do the full work.
	_contentIsDirty = true;
}

// Layout.

void MacMenu::layoutBar() {
	const bool builtin = _wm->_fontMan->hasBuiltInFonts();
	int x = kFirstTitleX;
	for (MacMenuItem *title : _items) {
		const int w = !_font           ? 0
		              : title->unicode ? _font->getStringWidth(title->unicodeText)
		                               : _font->getStringWidth(title->text);
		// A bottom of 0 marks a title not yet placed. Later layouts keep an existing box but place
		// the lists again. With the first title 30 wide, x is 18 and the box runs from 11 to 54;
		// the next x is 61, and its box starts at 54.
		if (title->bbox.bottom == 0) {
			const int height = (_font ? _font->getFontHeight() : 12) + 3 + (builtin ? 1 : 0);
			title->bbox = Common::Rect(x - kTitleLeftMargin, 1, x + w + kTitleRightMargin, height);
		}
		// A list hangs from its title's box, so the box has to be set before this.
		if (title->submenu)
			placeSubMenu(title->submenu, title->bbox.left - 1, title->bbox.bottom + 1);
		x += w + kTitleGap;
	}
	_layoutPending = false;
}

// Returns the widest item without padding. Mac text is measured in its own style but the shortcut
// label in the plain menu font, matching how drawSubMenu draws the two.
int MacMenu::subMenuWidth(MacMenuSubMenu *list) {
	int maxWidth = 0;
	if (!_font)
		return 0;
	for (MacMenuItem *item : list->items) {
		int width = 0;
		if (!item->unicode && !item->text.empty()) {
			const Font *own = getMenuFont(item->style);
			width = own ? own->getStringWidth(item->text) : 0;
			// The two-space prefix keeps the label apart from the text.
			if (item->shortcut)
				width += _font->getStringWidth(shortcutLabel(item, "  "));
			if (item->submenu)
				width += _font->getStringWidth(Common::String("  "));
		} else if (item->unicode && !item->unicodeText.empty()) {
			Common::U32String text = item->unicodeText;
			if (item->submenu)
				text += Common::U32String("  ");
			width = _font->getStringWidth(text);
		}
		maxWidth = MAX(maxWidth, width);
	}
	// Capped so that the list with both paddings is no wider than the bar; longer texts do not
	// widen it further.
	return MIN(maxWidth, (int)_barBox.width() - _leftPadding - _rightPadding);
}

void MacMenu::placeSubMenu(MacMenuSubMenu *list, int x, int y) {
	const int w = subMenuWidth(list);
	const int screenHeight = _composeSurface->h;
	// A list that would start below the screen's last whole row is moved up into it.
	y = CLIP(y, 0, MAX(0, screenHeight - _itemHeight - 2));
	// Four pixels less than text plus paddings; the same 4 is used again below to let a nested
	// list overlap its parent's edge.
	int right = x + w + _leftPadding + _rightPadding - 4;
	int left = x;
	// The lower of two bounds: all items, or the whole rows that fit under y, each plus 2 pixels
	// of border. With rows of 20, y 21 and a screen 300 high, 5 items end at 123, while 20 items
	// want 423 and get 300 - 19 + 2 = 283, which is 13 rows.
	const int bottom =
	    MIN(y + _itemHeight * (int)list->items.size() + 2, screenHeight - ((screenHeight - y) % _itemHeight) + 2);
	const int limit = _barBox.width() - _rightPadding;
	// Too far right, the list slides left by the excess and keeps its width.
	if (right > limit) {
		left -= right - limit;
		right = limit;
	}
	list->bbox = Common::Rect(left, y, right, bottom);
	// Nested lists get their boxes now, before they are opened, because trackPointer tests the
	// pointer against the box of a list that is not yet on the stack.
	for (uint i = 0; i < list->items.size(); i++)
		if (list->items[i]->submenu)
			placeSubMenu(list->items[i]->submenu, right - 4, y + _itemHeight * (int)i + 1);
}

int MacMenu::visibleRows(const MacMenuSubMenu *list) const {
	// A list that has not been laid out has an empty box and shows no rows.
	if (list->bbox.isEmpty())
		return 0;
	// The division drops the 2 border pixels: a box 102 high with rows of 20 gives 5. Drawing and
	// pointer tracking both use this count, so they agree on which row holds the down arrow.
	return MIN((int)list->items.size(), (list->bbox.height()) / _itemHeight);
}

// Drawing.

bool MacMenu::draw(ManagedSurface *g, bool forceRedraw) {
	// Comes before the visibility and dirty checks, so steps counted by the timer are consumed
	// even when the rest of the drawing is skipped.
	applyScrollSteps();
	if (!_menuVisible)
		return false;
	// Layout must precede the drawing below, which reads the boxes of titles and lists.
	if (_layoutPending)
		layoutBar();
	if (!forceRedraw && !_contentIsDirty)
		return false;
	_contentIsDirty = false;

	const bool builtin = _wm->_fontMan->hasBuiltInFonts();
	const uint32 mode = _wm->getMode();
	const uint32 black = _wm->_colorBlack, white = _wm->_colorWhite, green = _wm->_colorGreen;
	ManagedSurface *s = _composeSurface;

	// Green is the transparent key: pixels left green here are skipped in the final blit, so the
	// desktop stays visible around the menu.
	s->clear(green);
	s->markAllDirty();
	fill(s, _barBox, black);
	MacPlotData pd(s, nullptr, &_wm->getPatterns(), kPatternSolid, 0, 0, 0x10001, white);
	// Windows 95 mode has a square bar unless the extra mode bit asks for rounded corners.
	const int radius = ((mode & kWMModeWin95) && !(mode & kModeRoundedWin95Bar)) ? 0 : kBarCornerRadius;
	_wm->getDrawPrimitives().drawRoundRect(_barBox, radius, white, true, &pd);
	// Order matters: black under a white rounded box gives the corners, then white from row 7 down
	// squares the sides again, leaving the rounding at the top. The base line goes over that.
	fill(s, Common::Rect(0, 7, _barBox.right, kBarHeight - 1), white);
	fill(s, Common::Rect(0, kBarHeight - 1, _barBox.right, kBarHeight), black);
	fill(s, Common::Rect(0, kBarHeight, _barBox.right, kBarHeight + 1), green);

	for (int i = 0; i < (int)_items.size(); i++) {
		MacMenuItem *title = _items[i];
		uint32 color = black;
		if (i == _activeItem) {
			fill(s, Common::Rect(title->bbox.left - 1, title->bbox.top, title->bbox.right + 3, title->bbox.bottom + 1),
			     black);
			color = white;
		}
		const int x = title->bbox.left + kTitleLeftMargin;
		const int y = title->bbox.top + 1 + (builtin ? 1 : 0);
		const int width = title->bbox.width();
		if (title->enabled) {
			drawItemText(s, title, x, y, width, color);
		} else {
			// The text of a disabled title is drawn on a green scratch surface, so that
			// blitThroughPattern can tell letters from background and thin out the letters alone.
			_tempSurface.clear(green);
			drawItemText(&_tempSurface, title, 0, 0, width, color);
			blitThroughPattern(x, y, width);
		}
	}

	// Copies the bar before the lists are drawn; in modal mode each list then copies its own area
	// from drawSubMenu.
	if (!(mode & kModeNoSystemCopy) && ((mode & kWMModalMenuMode) || !_wm->getScreen()))
		copyToSystemScreen(*s, _barBox);

	// Drawn from the outermost list inwards so that nested ones land on top. The innermost alone
	// previews its highlighted item's list, since the others have theirs on the stack already.
	for (uint i = 0; i < _menuStack.size(); i++)
		drawSubMenu(_menuStack[i], i + 1 == _menuStack.size());

	if (g) {
		// Without a target surface the frame stays in the compose surface, and the system screen
		// gets at most what was copied above.
		g->transBlitFrom(*s, green);
		if (!(mode & (kModeNoSystemCopy | kWMModalMenuMode)))
			copyToSystemScreen(*g, g->getBounds());
	}
	return true;
}

void MacMenu::drawItemText(ManagedSurface *dst, MacMenuItem *item, int x, int y, int w, uint32 color) {
	if (item->unicode) {
		if (!_font)
			return;
		// Drawn in display order, so that right-to-left texts read as they are written.
		const Common::BidiText bidi(item->unicodeText);
		_font->drawString(dst, bidi.visual(), x, y, w, color, _align, 0, true);
		if (item->shortcutPos != -1)
			underlineShortcut(dst, item, x, y, color);
		return;
	}
	const bool builtin = _wm->_fontMan->hasBuiltInFonts();
	const Font *font = getMenuFont(item->style);
	Common::String text = item->text;
	// The action test keeps a command item with the same one-character text from turning into the
	// logo.
	if (text == "\xF0" && item->action == -1) {
		// The Apple menu's logo is a glyph of the symbol font.
		MacFont apple(23, 12, 0);
		apple.setFallback(FontMan.getFontByUsage(FontManager::kUsageBigGUI), Common::String());
		font = _wm->_fontMan->getFont(apple);
		if (builtin)
			text = "\xA9";
	}
	if (font)
		font->drawString(dst, text, x, y, w, color, kTextAlignLeft, 0, true);
}

void MacMenu::underlineShortcut(ManagedSurface *dst, MacMenuItem *item, int x, int y, uint32 color) {
	// Also covers -1, the value for no mnemonic, and a position beyond the end of the text.
	if (!_font || item->shortcutPos < 0 || item->shortcutPos >= (int)item->unicodeText.size())
		return;
	// The underline sits under the letter where it is drawn, not where it is stored.
	const Common::BidiText bidi(item->unicodeText);
	const Common::U32String &text = bidi.visual();
	// In a right-to-left word of three letters, stored index 0 is drawn last, at visual position
	// 2.
	const int p = (int)bidi.getVisualPosition((uint32)item->shortcutPos);
	if (p >= (int)text.size())
		return;
	// The letter's extent is the difference between two prefix widths. For position 1 of "Open",
	// if "O" is 8 wide and "Op" 15, the line covers x + 8 to x + 14.
	const int w0 = _font->getStringWidth(text.substr(0, p));
	const int w1 = _font->getStringWidth(text.substr(0, p + 1));
	const int ly = y + _font->getFontHeight();
	if (ly < 0 || ly >= dst->h)
		return;
	for (int lx = x + w0; lx <= x + w1 - 1; lx++)
		if (lx >= 0 && lx < dst->w)
			dst->setPixel(lx, ly, color);
	dst->addDirtyRect(Common::Rect(x + w0, ly, x + w1, ly + 1));
}

void MacMenu::blitThroughPattern(int x, int y, int width) {
	const MacPatterns &patterns = _wm->getPatterns();
	// Dimming needs the fourth pattern; when the set is shorter, the disabled text is not drawn at
	// all.
	const byte *pattern = patterns.size() > 3 ? patterns[3] : nullptr;
	if (!pattern)
		return;
	const uint32 green = _wm->_colorGreen;
	ManagedSurface *dst = _composeSurface;
	for (int r = 0; r < _tempSurface.h; r++) {
		const int dy = y + r;
		if (dy < 0 || dy >= dst->h)
			continue;
		for (int j = 0; j < width && j < _tempSurface.w; j++) {
			const int dx = x + j;
			if (dx < 0 || dx >= dst->w)
				continue;
			const uint32 pixel = _tempSurface.getPixel(j, r);
			// Pattern rows follow the text's own rows, columns follow the screen. At dx 10 the
			// column is 10 % 8 = 2, so bit 5 of the row's byte decides. Unset bits leave the
			// destination pixel as it was.
			if (pixel != green && (pattern[r % 8] & (1 << (7 - (dx % 8)))))
				dst->setPixel(dx, dy, pixel);
		}
	}
	dst->addDirtyRect(Common::Rect(x, y, x + width, y + _tempSurface.h));
}

void MacMenu::drawScrollArrow(int x, int y, int direction) {
	const Font *font = getMenuFont(0);
	const int h = font ? font->getFontHeight() : 12;
	// A solid triangle with its tip at (x, y), growing by one pixel on each side per row.
	// Direction 1 grows downwards and so points up; -1 points down. With a font height of 12 there
	// are four rows, 1, 3, 5 and 7 wide.
	for (int k = 0; k <= h / 4; k++) {
		const int ly = y + k * direction;
		if (ly < 0 || ly >= _composeSurface->h)
			continue;
		for (int lx = MAX(0, x - k); lx <= x + k && lx < _composeSurface->w; lx++)
			_composeSurface->setPixel(lx, ly, _wm->_colorBlack);
	}
}

// The box with its 2-pixel shadow, kept within the surface because callers use it to read pixels
// from there and to address the screen.
Common::Rect MacMenu::shadowArea(const Common::Rect &box) const {
	Common::Rect area(box.left, box.top, box.right + 2, box.bottom + 2);
	const int w = _composeSurface->w, h = _composeSurface->h;
	if (area.right >= w)
		area.right = w - 1;
	if (area.bottom >= h)
		area.bottom = h - 1;
	area.clip(Common::Rect(w, h));
	return area;
}

// Updates part of the system screen in modal mode. The saved screen picture is laid down first and
// the menu put over it through the green key; with fromScreenCopy set, the menu is left out, which
// erases it from that area.
void MacMenu::showOnSystemScreen(const Common::Rect &area, bool fromScreenCopy) {
	ManagedSurface *copy = _wm->getScreenCopy();
	// With no saved picture there is no background to mix in, so the compose surface is copied as
	// it is.
	if (!copy || area.isEmpty()) {
		copyToSystemScreen(*_composeSurface, area);
		return;
	}
	ManagedSurface shown(area.width(), area.height(), _composeSurface->format);
	shown.simpleBlitFrom(*copy, area, Common::Point(0, 0));
	if (!fromScreenCopy)
		shown.transBlitFrom(*_composeSurface, area, Common::Point(0, 0), _wm->_colorGreen);
	if (g_system)
		g_system->copyRectToScreen(shown.getPixels(), shown.pitch, area.left, area.top, area.width(), area.height());
}

// A null area means the whole screen. Without a saved picture nothing happens.
void MacMenu::restoreFromScreenCopy(const Common::Rect *area) {
	ManagedSurface *copy = _wm->getScreenCopy();
	if (!copy)
		return;
	const Common::Rect whole = copy->getBounds();
	showOnSystemScreen(area ? *area : whole, true);
}

void MacMenu::drawSubMenu(MacMenuSubMenu *list, bool withNested) {
	if (list->bbox.isEmpty())
		return;
	const bool builtin = _wm->_fontMan->hasBuiltInFonts();
	const uint32 black = _wm->_colorBlack, white = _wm->_colorWhite, green = _wm->_colorGreen;
	// A disabled title dims every item of its lists, whatever the items' own flags. With no valid
	// active title the items' flags decide alone.
	const bool menuEnabled = _activeItem < 0 || _activeItem >= (int)_items.size() || _items[_activeItem]->enabled;
	ManagedSurface *s = _composeSurface;
	const Common::Rect &box = list->bbox;

	fill(s, box, white);
	s->rawSurface().frameRect(box, black);
	// The shadow: 2-pixel strips on the right and below, starting 3 pixels in from the corner so
	// that it looks offset.
	fill(s, Common::Rect(box.right, box.top + 3, box.right + 2, box.bottom + 2), black);
	fill(s, Common::Rect(box.left + 3, box.bottom, box.right + 2, box.bottom + 2), black);

	const int rows = visibleRows(list);
	const int count = (int)list->items.size();
	const int offset = list->scrollOffset;
	const int textX = box.left + _leftPadding;
	const int width = box.width();
	const int fontHeight = _font ? _font->getFontHeight() : 12;
	int y = box.top + 1;
	for (int row = 0; row < rows; row++, y += _itemHeight) {
		const int index = offset + row;
		if (index >= count)
			break;
		// An arrow takes the place of an item. With 20 items and 13 rows, offset 0 shows items 0
		// to 11 and a down arrow; offset 7, the last, shows an up arrow and items 8 to 19. Loop
		// and trackPointer must use the same tests.
		if (offset > 0 && row == 0) {
			drawScrollArrow(textX, box.top + _itemHeight / 2, 1);
			continue;
		}
		if (count - offset > rows && row == rows - 1) {
			drawScrollArrow(textX, box.bottom - _itemHeight / 2, -1);
			continue;
		}
		MacMenuItem *item = list->items[index];
		if (item->isSeparator()) {
			const int ly = y + _itemHeight / 2;
			// The dots alternate pixel by pixel across the inside of the list.
			bool dot = (box.left & 2) != 0;
			for (int lx = box.left + 1; lx <= box.right - 2; lx++, dot = !dot)
				if (lx >= 0 && lx < s->w && ly >= 0 && ly < s->h)
					s->setPixel(lx, ly, dot ? black : white);
			continue;
		}
		const bool enabled = menuEnabled && item->enabled;
		uint32 color = black;
		if (enabled && index == list->highlight) {
			fill(s, Common::Rect(box.left, builtin ? y - 1 : y, box.right, y + fontHeight), black);
			color = white;
			// Speech is triggered when the highlight differs from the one recorded by the last
			// list drawn, so repainting the same state does not repeat the text.
			if (index != _lastHighlight) {
				if (item->unicode)
					_wm->sayText(item->unicodeText);
				else
					_wm->sayText(Common::U32String(item->text.c_str(), getMenuEncoding()));
			}
		}
		ManagedSurface *dst = enabled ? s : &_tempSurface;
		// Shifts a disabled row to the scratch surface's origin. With textX 30 and box.right 180,
		// the shortcut label goes to 180 - 25 - 30 = 125 there, and blitThroughPattern brings it
		// back to 155.
		const int dx = enabled ? 0 : -textX, dy = enabled ? 0 : -y;
		if (!enabled)
			_tempSurface.clear(green);
		drawItemText(dst, item, textX + dx, y + dy, width, color);
		if (item->checked && enabled) {
			const Font *font = getMenuFont(item->style);
			if (font)
				font->drawChar(dst, builtin ? kBuiltinCheckMarkGlyph : kCheckMarkGlyph, box.left + kCheckMarkOffset, y,
				               color);
		}
		// An item with an underlined mnemonic shows no command-key label.
		if (item->shortcut && item->shortcutPos == -1 && _font) {
			Common::String label;
			label += (char)(builtin ? kBuiltinCommandKeyGlyph : kCommandKeyGlyph);
			label += item->shortcut;
			_font->drawString(dst, label, box.right - kShortcutLabelOffset + dx, y + dy, kShortcutLabelOffset, color);
		}
		if (item->submenu) {
			const int ax = box.right - kSubMenuArrowOffset + dx;
			// Six columns shrinking from 12 pixels to 2 make a triangle that points right.
			for (int k = 0; k < 6; k++)
				for (int ly = y + dy + 1 + k; ly <= y + dy + 12 - k; ly++)
					if (ax + k >= 0 && ax + k < dst->w && ly >= 0 && ly < dst->h)
						dst->setPixel(ax + k, ly, color);
		}
		if (!enabled)
			blitThroughPattern(textX, y, width);
	}
	// Recorded after the rows are drawn, because the loop above compares against the previous
	// value.
	_lastHighlight = list->highlight;

	// Previews the list of the highlighted item without opening it: it joins _menuStack when the
	// pointer enters it, in trackPointer. The false stops the recursion after one level.
	if (withNested && list->highlight >= 0 && list->highlight < count && menuEnabled) {
		MacMenuItem *item = list->items[list->highlight];
		if (item->enabled && item->submenu)
			drawSubMenu(item->submenu, false);
	}

	if (_wm->getMode() & kWMModalMenuMode)
		showOnSystemScreen(shadowArea(box), false);
}

// Interaction.

bool MacMenu::processEvent(Common::Event &event) {
	// Shortcuts keep working while the bar is hidden; other events are ignored then.
	if (!_menuVisible && event.type != Common::EVENT_KEYDOWN)
		return false;
	switch (event.type) {
		case Common::EVENT_KEYDOWN:
			return processShortcutEvent(event);
		case Common::EVENT_MOUSEMOVE:
			return mouseMove(event.mouse.x, event.mouse.y);
		case Common::EVENT_LBUTTONDOWN:
			return trackPointer(event.mouse.x, event.mouse.y);
		case Common::EVENT_LBUTTONUP:
			// A release counts only if a press on the bar made the menu active.
			return _active ? mouseRelease(event.mouse.x, event.mouse.y) : false;
		case Common::EVENT_QUIT:
			closeMenu();
			// The menu closes, which ends a modal loop, but the event is reported as unhandled so
			// that others still see the quit.
			return false;
		default:
			return false;
	}
}

bool MacMenu::processShortcutEvent(const Common::Event &event) {
	// One of the three modifiers is enough; plain typing is left to the other windows.
	if (!(event.kbd.flags & (Common::KBD_CTRL | Common::KBD_ALT | Common::KBD_META)))
		return false;
	if (event.kbd.ascii < 32 || event.kbd.ascii > 127)
		return false;
	return processShortcutKey(event.kbd.ascii);
}

void MacMenu::findShortcut(uint16 key, int *menu, int *item) const {
	*menu = *item = -1;
	if (key == 0)
		return;
	// Letters match in either case, so a shortcut stored as 'S' is found for 's'.
	const uint16 lower = (uint16)tolower(key & 0xFF);
	for (uint m = 0; m < _items.size(); m++) {
		const MacMenuItem *title = _items[m];
		if (!title->enabled || !title->submenu)
			continue;
		// Searches the titles' own lists, not nested ones. The first enabled match wins when two
		// items share a key.
		for (uint i = 0; i < title->submenu->items.size(); i++) {
			const MacMenuItem *it = title->submenu->items[i];
			if (it->enabled && it->shortcut && (uint16)tolower((byte)it->shortcut) == lower) {
				*menu = (int)m;
				*item = (int)i;
				return;
			}
		}
	}
}

bool MacMenu::processShortcutKey(uint16 key) {
	int menu, item;
	findShortcut(key, &menu, &item);
	if (menu < 0)
		return false;
	// Runs the command without opening a list or changing the active title.
	runCallback(_items[menu]->submenu->items[item]);
	return true;
}

void MacMenu::runCallback(MacMenuItem *item) {
	if (item->unicode) {
		if (checkCallback(true)) {
			// The callback takes a writable reference, so it gets a copy and its changes do not
			// reach the item.
			Common::U32String text = item->unicodeText;
			_unicodeCcallback(item->action, text, _cdata);
		}
	} else if (checkCallback(false)) {
		Common::String text = item->text;
		_ccallback(item->action, text, _cdata);
	}
}

bool MacMenu::mouseMove(int x, int y) {
	// With the menu active, each move is a step of the drag that began on the bar.
	if (_active)
		return trackPointer(x, y);
	// An auto-hiding bar disappears as soon as the pointer leaves it while no menu is in use.
	if ((_wm->getMode() & kWMModeAutohideMenu) && !inside(_barBox, x, y)) {
		_menuVisible = false;
		if (_wm->getMode() & kWMModalMenuMode)
			_wm->disableScreenCopy();
	}
	return false;
}

bool MacMenu::trackPointer(int x, int y) {
	const bool modal = (_wm->getMode() & kWMModalMenuMode) != 0;
	if (inside(_barBox, x, y)) {
		for (int i = 0; i < (int)_items.size(); i++) {
			MacMenuItem *title = _items[i];
			if (!inside(title->bbox, x, y))
				continue;
			// Staying on the open title changes nothing, which spares a redraw for every small
			// move.
			if (i == _activeItem)
				return true;
			if (_activeItem >= 0 && _activeItem < (int)_items.size() && _items[_activeItem]->submenu) {
				// In modal mode the old list is on the system screen itself and has to be wiped
				// before another title's list is drawn.
				if (modal)
					restoreFromScreenCopy(nullptr);
				_menuStack.clear();
				_contentIsDirty = true;
				_wm->_fullRefresh = true;
			}
			_activeItem = i;
			_activeSubItem = -1;
			_lastHighlight = -1;
			// Lists outlive their opening, so an old highlight is cleared here. A title without a
			// list becomes active but puts nothing on the stack.
			if (title->submenu) {
				title->submenu->highlight = -1;
				_menuStack.push_back(title->submenu);
				_contentIsDirty = true;
			}
		}
		if (!_active)
			_wm->activateMenu();
		// A press on the bar between titles also activates the menu, so a drag can start there.
		setActive(true);
		return true;
	}
	if (!_active)
		return false;

	const bool menuEnabled = _activeItem < 0 || _activeItem >= (int)_items.size() || _items[_activeItem]->enabled;
	if (!_menuStack.empty() && inside(_menuStack.back()->bbox, x, y)) {
		MacMenuSubMenu *list = _menuStack.back();
		const int count = (int)list->items.size();
		const int s = list->scrollOffset;
		const int rows = visibleRows(list);
		// Row under the pointer, held to the last item. A pointer 45 pixels below the top with
		// rows of 20 gives n 2; at scroll offset 3 the target is item 5.
		const int n = MIN((y - list->bbox.top) / _itemHeight, count - 1);
		const int target = MIN(s + n, count - 1);
		if (target == _activeSubItem)
			return true;
		if (modal) {
			const MacMenuItem *high =
			    list->highlight >= 0 && list->highlight < count ? list->items[list->highlight] : nullptr;
			// A nested list previewed beside the old highlight would stay on the screen, so the
			// saved picture is put back before the new row is drawn.
			if (!high || (menuEnabled && high->enabled && high->submenu))
				restoreFromScreenCopy(nullptr);
		}
		const bool moreBelow = count - s > rows;
		// On the up arrow the highlight is left as it was and the timer does the scrolling.
		if (s > 0 && n == 0) {
			startScrollTimer(-1);
			_contentIsDirty = true;
			_wm->_fullRefresh = true;
			return true;
		}
		const bool onDownArrow = moreBelow && n == rows - 1;
		if (!onDownArrow) {
			_activeSubItem = target;
			list->highlight = target;
		}
		if (onDownArrow)
			startScrollTimer(1);
		else if (n != 0)
			stopScrollTimer();
		_contentIsDirty = true;
		_wm->_fullRefresh = true;
		return true;
	}

	// The pointer has left the innermost list, so scrolling ends whichever case below applies.
	stopScrollTimer();
	if (!_menuStack.empty()) {
		MacMenuSubMenu *list = _menuStack.back();
		const int h = list->highlight;
		if (menuEnabled && h >= 0 && h < (int)list->items.size()) {
			MacMenuItem *item = list->items[h];
			// The pointer moved into the previewed list, which now becomes the innermost one. This
			// test comes before the one for the parent because the two boxes overlap by a few
			// pixels.
			if (item->enabled && item->submenu && inside(item->submenu->bbox, x, y)) {
				_menuStack.push_back(item->submenu);
				_activeSubItem = 0;
				item->submenu->highlight = 0;
				_contentIsDirty = true;
				_wm->_fullRefresh = true;
				return true;
			}
		}
	}
	if (_menuStack.size() >= 2 && inside(_menuStack[_menuStack.size() - 2]->bbox, x, y)) {
		MacMenuSubMenu *inner = _menuStack.back();
		inner->highlight = -1;
		if (modal) {
			// Just the closed list and its shadow are wiped; the lists that stay open are drawn
			// again by the next draw().
			const Common::Rect area = shadowArea(inner->bbox);
			restoreFromScreenCopy(&area);
		}
		_menuStack.pop_back();
		MacMenuSubMenu *list = _menuStack.back();
		const int row = MIN((y - list->bbox.top) / _itemHeight, (int)list->items.size() - 1);
		list->highlight = row;
		_activeSubItem = row;
		_contentIsDirty = true;
		_wm->_fullRefresh = true;
		return true;
	}
	if (_activeItem != -1) {
		// Forgetting the row makes a return to the same one count as a change; otherwise the early
		// return above would skip the redraw.
		_activeSubItem = -1;
		return true;
	}
	return false;
}

bool MacMenu::mouseRelease(int x, int y) {
	if (_activeItem >= 0 && _activeItem < (int)_items.size() && _items[_activeItem]->enabled && !_menuStack.empty()) {
		MacMenuSubMenu *list = _menuStack.back();
		const int h = list->highlight;
		if (h >= 0 && h < (int)list->items.size() && list->items[h]->enabled) {
			MacMenuItem *item = list->items[h];
			// An item that opens a list is not a command: the menu stays open.
			if (item->submenu)
				return false;
			// The command runs while the menu is still open; closing follows when the client
			// returns.
			runCallback(item);
			closeMenu();
			return true;
		}
	}
	// In Windows 95 mode a click that chooses nothing leaves the lists open as long as it falls on
	// the bar or a list.
	if ((_wm->getMode() & kWMModeWin95) && containsPoint(x, y))
		return true;
	closeMenu();
	return true;
}

void MacMenu::closeMenu() {
	setActive(false);
	stopScrollTimer();
	// Cleared after the timer is removed, so that a tick counted before the removal does not carry
	// over.
	_pendingScrollSteps = 0;
	if (_wm->getMode() & kWMModeAutohideMenu)
		_menuVisible = false;
	if (_wm->getMode() & kWMModalMenuMode)
		_wm->disableScreenCopy();
	// The stack holds borrowed pointers to lists that live on in their items, so highlights are
	// reset before the pointers are dropped.
	for (MacMenuSubMenu *list : _menuStack)
		list->highlight = -1;
	_activeItem = _activeSubItem = _lastHighlight = -1;
	_menuStack.clear();
	_wm->_fullRefresh = true;
}

// Scrolling.

void MacMenu::startScrollTimer(int direction) {
	// Further moves on an arrow leave a running timer alone, so they do not restart its interval.
	if (_scrollTimerActive)
		return;
	_scrollTimerActive = true;
	_scrollDirection = direction;
	// Zeroed before the timer is installed, so the first tick is not lost.
	_pendingScrollSteps = 0;
	if (g_system && g_system->getTimerManager())
		g_system->getTimerManager()->installTimerProc(&scrollTimerTick, kScrollIntervalUs, this,
		                                              direction < 0 ? "Scroll Up Handler" : "Scroll Down Handler");
}

void MacMenu::stopScrollTimer() {
	if (!_scrollTimerActive)
		return;
	_scrollTimerActive = false;
	if (g_system && g_system->getTimerManager())
		g_system->getTimerManager()->removeTimerProc(&scrollTimerTick);
}

void MacMenu::scrollTimerTick(void *menu) {
	((MacMenu *)menu)->_pendingScrollSteps.fetch_add(1);
}

bool MacMenu::applyScrollSteps() {
	// Reads and clears the counter in one atomic step, so a tick arriving at that moment is kept
	// for the next call. Steps left over with no timer running or no open list are discarded.
	int steps = _pendingScrollSteps.exchange(0);
	if (!_scrollTimerActive || _menuStack.empty())
		return false;
	MacMenuSubMenu *list = _menuStack.back();
	bool moved = false;
	// Several steps may have gathered if the client's thread was busy; all are applied, up to the
	// end of the list.
	for (; steps > 0; steps--) {
		if (_scrollDirection < 0) {
			if (list->scrollOffset <= 0)
				break;
			list->scrollOffset--;
		} else {
			// Stops when the last item is in view: 20 items in 13 rows scroll to offset 7 and no
			// further.
			if ((int)list->items.size() - list->scrollOffset <= visibleRows(list))
				break;
			list->scrollOffset++;
		}
		moved = true;
	}
	if (moved && _menuVisible) {
		if (_layoutPending)
			layoutBar();
		drawSubMenu(list, true);
	}
	return moved;
}

// The modal loop and hit tests.

void MacMenu::runModalLoop() {
	_contentIsDirty = true;
	// Without a system or event manager no event could end the loop, so it is not entered.
	if (!g_system || !g_system->getEventManager())
		return;
	while (_active) {
		Common::Event event;
		bool any = false;
		// Tested again before each poll, so events that follow the one that closed the menu stay
		// queued for the client.
		while (_active && g_system->getEventManager()->pollEvent(event)) {
			any = true;
			processEvent(event);
			// Drawing after each event shows every highlight change at once; it costs little when
			// nothing is dirty.
			draw(_wm->getScreen(), false);
		}
		if (!_active)
			break;
		if (applyScrollSteps())
			draw(_wm->getScreen(), false);
		(void)any;
		g_system->updateScreen();
		// Gives the processor a rest between rounds while the pointer is still.
		g_system->delayMillis(kModalPauseMs);
	}
}

// Looks at the bar and the lists on the stack; a list that is merely previewed is not counted.
bool MacMenu::intersectsRect(const Common::Rect &r) const {
	if (overlaps(r, _barBox))
		return true;
	for (const MacMenuSubMenu *list : _menuStack)
		if (overlaps(r, list->bbox))
			return true;
	return false;
}

bool MacMenu::containsPoint(int x, int y) const {
	if (inside(_barBox, x, y))
		return true;
	for (const MacMenuSubMenu *list : _menuStack)
		if (inside(list->bbox, x, y))
			return true;
	// A previewed list is on the screen but not on the stack, so it is tested separately through
	// the active row of the innermost list.
	if (!_menuStack.empty()) {
		const MacMenuSubMenu *list = _menuStack.back();
		if (_activeSubItem >= 0 && _activeSubItem < (int)list->items.size() && list->items[_activeSubItem]->submenu &&
		    inside(list->items[_activeSubItem]->submenu->bbox, x, y))
			return true;
	}
	return false;
}

} // namespace Graphics

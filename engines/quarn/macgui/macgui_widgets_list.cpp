/*
 * Draws and drives two dialog widgets, a scrolling list box and a pop-up menu. The list box lays a
 * small set of row widgets over a longer array of entries; the value of its scroll bar is the
 * index of the entry in the top row, so the rows are refilled when that value changes. The menu
 * opens on mouse down after saving the window pixels its list will cover, tracks the highlighted
 * row on mouse moves, and takes or drops the choice on mouse up. Closing puts the saved pixels
 * back.
 */
#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/quarn/macgui/macgui_dialog.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

namespace {

const int kRowHeight = 16;
const int32 kUIEnhancements = 0x100;

const uint16 kPopUpArrow[] = {0, 0, 0, 0, 0, 0x3FF8, 0x1FF0, 0x0FE0, 0x07C0, 0x0380, 0x0100, 0, 0, 0, 0, 0};
const uint16 kPopUpArrowDisabled[] = {0, 0, 0, 0, 0, 0x2AA8, 0x1550, 0x0AA0, 0x0540, 0x0280, 0x0100, 0, 0, 0, 0, 0};

} // namespace

// The list box.

MacGuiImpl::MacListBox::MacListBox(MacDialogWindow *window, const Common::Rect &bounds,
                                   const Common::Array<Common::String> &entries, bool enabled, bool contentUntouchable)
    : MacWidget(window, bounds, "ListBox", enabled), _entries(entries) {
	const Common::Rect &b = _bounds;
	const int pageLines = b.height() / kRowHeight;
	const uint n = MIN<uint>(entries.size(), (uint)pageLines);
	for (uint i = 0; i < n; i++) {
		const Common::Rect r = orderedClippedRect(b.left + 1, b.top + 16 * i + 1, b.right - 16, b.top + 16 * i + 17,
		                                          Common::Rect(-32768, -32768, 32767, 32767));
		MacStaticText *row = new MacStaticText(window, r, entries[i], !contentUntouchable);
		if (contentUntouchable)
			row->markForRedraw(true);
		_rows.push_back(row);
	}
	const Common::Rect bar =
	    orderedClippedRect(b.right - 16, b.top, b.right, b.bottom, Common::Rect(-32768, -32768, 32767, 32767));
	// The maximum is the last top index that still fills the page: 12 entries on 5 lines give 7,
	// which shows entries 7 to 11. With fewer entries than lines it is negative, and the slider
	// then has nothing to scroll.
	_scrollBar = new MacSlider(window, bar, 0, (int)entries.size() - pageLines, pageLines, enabled);
	_value = 0;
	updateRows();
}

MacGuiImpl::MacListBox::~MacListBox() {
	for (MacStaticText *row : _rows)
		delete row;
	delete _scrollBar;
}

// Row i shows entry first + i, so with the bar at 3 row 2 shows entry 5. Run it after a change of
// the scroll value or of _value, since text and highlight depend on both.
void MacGuiImpl::MacListBox::updateRows() {
	const int first = _scrollBar->getValue();
	for (uint i = 0; i < _rows.size(); i++) {
		const uint e = first + i;
		MacStaticText *row = _rows[i];
		if (e < _entries.size())
			row->setText(_entries[e]);
		if (row->isEnabled() && (int)e == _value)
			row->setColors(_whiteColor, _blackColor);
		else
			row->setColors(_blackColor, _whiteColor);
	}
}

void MacGuiImpl::MacListBox::markForRedraw(bool fullRedraw) {
	MacWidget::markForRedraw(fullRedraw);
	_scrollBar->markForRedraw(fullRedraw);
	for (MacStaticText *row : _rows)
		row->markForRedraw(fullRedraw);
}

void MacGuiImpl::MacListBox::setValue(int value) {
	if (value == _value)
		return;
	_value = value;
	updateRows();
}

bool MacGuiImpl::MacListBox::hitTest(int x, int y) {
	return (_enabled && _bounds.contains(x, y)) || _scrollBar->hitTest(x, y);
}

void MacGuiImpl::MacListBox::draw(bool drawFocused) {
	// Rows and bar are drawn before the box tests its own flags, as one of them may need
	// repainting while the frame does not.
	for (MacStaticText *row : _rows)
		row->draw(drawFocused);
	_scrollBar->draw(drawFocused);
	if (!_redraw && !_fullRedraw)
		return;
	debug(1, "MacGuiImpl::MacListBox: Drawing list box (_fullRedraw = %d, drawFocused = %d)", (int)_fullRedraw,
	      (int)drawFocused);
	Graphics::Surface *s = surface();
	const Common::Rect &b = _bounds;
	if (!b.isEmpty()) {
		// The lines stop one pixel before the bar, whose own frame closes the box on the right.
		// Line ends are inclusive: in a box from 0 to 100 they cover 0 to 83 and the bar starts at
		// 84.
		s->hLine(b.left, b.top, b.right - 17, _blackColor);
		s->hLine(b.left, b.bottom - 1, b.right - 17, _blackColor);
		s->vLine(b.left, b.top + 1, b.bottom - 2, _blackColor);
		_window->markRectAsDirty(b);
	}
	endDraw();
}

// The bar changes its value without telling the box, so callers pass the value from before the
// event and the rows are refilled if it moved.
void MacGuiImpl::MacListBox::afterScrollBar(int oldValue) {
	if (_scrollBar->getValue() != oldValue)
		updateRows();
}

void MacGuiImpl::MacListBox::handleMouseDown(Common::Event &event) {
	if (_scrollBar->hitTest(event.mouse.x, event.mouse.y)) {
		_scrollBarActive = true;
		const int old = _scrollBar->getValue();
		_scrollBar->handleMouseDown(event);
		afterScrollBar(old);
		return;
	}
	for (uint i = 0; i < _rows.size(); i++) {
		if (_rows[i]->hitTest(event.mouse.x, event.mouse.y)) {
			setValue(_scrollBar->getValue() + (int)i);
			return;
		}
	}
}

bool MacGuiImpl::MacListBox::handleDoubleClick(Common::Event &event) {
	for (MacStaticText *row : _rows)
		if (row->hitTest(event.mouse.x, event.mouse.y))
			return true;
	return false;
}

bool MacGuiImpl::MacListBox::handleMouseUp(Common::Event &event) {
	if (!_scrollBarActive)
		return false;
	_scrollBarActive = false;
	const int old = _scrollBar->getValue();
	// A dragged handle leaves the bar's value alone until the release, so this is where a drag
	// scrolls the rows.
	_scrollBar->handleMouseUp(event);
	afterScrollBar(old);
	return false;
}

void MacGuiImpl::MacListBox::handleMouseMove(Common::Event &event) {
	if (!_scrollBarActive)
		return;
	const int old = _scrollBar->getValue();
	_scrollBar->handleMouseMove(event);
	afterScrollBar(old);
}

void MacGuiImpl::MacListBox::handleMouseHeld() {
	if (!_scrollBarActive)
		return;
	const int old = _scrollBar->getValue();
	_scrollBar->handleMouseHeld();
	afterScrollBar(old);
}

bool MacGuiImpl::MacListBox::handleKeyDown(Common::Event &event) {
	if (_entries.size() < 2 || _rows.empty() || !_rows[0]->isEnabled() ||
	    (event.kbd.flags & (Common::KBD_CTRL | Common::KBD_ALT | Common::KBD_META)))
		return false;
	int selection;
	if (event.kbd.keycode == Common::KEYCODE_UP)
		selection = MAX(0, _value - 1);
	else if (event.kbd.keycode == Common::KEYCODE_DOWN)
		selection = MIN((int)_entries.size() - 1, _value + 1);
	else
		return false;
	if (selection == _value)
		return false;
	_value = selection;
	const int first = _scrollBar->getValue();
	const int page = _scrollBar->pageLines();
	// Scrolls just far enough to show the selection. With 5 lines, the bar at 0 and entry 4
	// selected, Down gives 5; as 5 >= 0 + 5 the bar goes to 5 - 5 + 1 = 1 and the page shows
	// entries 1 to 5.
	int scroll = first;
	if (selection < first)
		scroll = selection;
	else if (selection >= first + page)
		scroll = selection - page + 1;
	if (scroll != first) {
		_scrollBar->setValue(scroll);
		// setValue clamps and asks for a plain redraw, which does not repaint the handle, so the
		// handle is moved explicitly to the value that was really set.
		_scrollBar->moveHandle(first, _scrollBar->getValue());
	}
	updateRows();
	return false;
}

void MacGuiImpl::MacListBox::wheel(int dir) {
	if (_scrollBar->minValue() >= _scrollBar->maxValue())
		return;
	const Common::Point p = _window->getMousePos();
	const int step = _scrollBar->getBounds().contains(p.x, p.y) ? dir * _scrollBar->pageLines() : dir;
	const int old = _scrollBar->getValue();
	_scrollBar->setValue(old + step);
	if (_scrollBar->getValue() != old) {
		updateRows();
		_scrollBar->moveHandle(old, _scrollBar->getValue());
	}
}

// The pop-up menu.

MacGuiImpl::MacPopUpMenu::MacPopUpMenu(MacDialogWindow *window, const Common::Rect &bounds, const Common::String &label,
                                       int labelWidth, const Common::Array<Common::String> &items, bool enabled)
    : MacWidget(window, bounds, label, enabled), _items(items), _labelWidth(labelWidth) {
	_stickyAllowed = window->gui()->vm()->enhancementEnabled(kUIEnhancements);
	_listRect = orderedClippedRect(_bounds.left + labelWidth, _bounds.top, _bounds.right, _bounds.bottom,
	                               Common::Rect(-32768, -32768, 32767, 32767));
}

MacGuiImpl::MacPopUpMenu::~MacPopUpMenu() {
	_savedBackground.free();
}

bool MacGuiImpl::MacPopUpMenu::hitTest(int x, int y) {
	// While focused the menu claims every point, as its open list can reach beyond _bounds.
	return _window->getFocusedWidget() == this || _bounds.contains(x, y);
}

// The shadow lies just outside q, on column q.right and row q.bottom, so callers shrink the box by
// at least a pixel to keep the shadow inside their area.
void MacGuiImpl::MacPopUpMenu::shadowBox(Common::Rect q) {
	if (q.isEmpty())
		return;
	Graphics::Surface *s = surface();
	s->fillRect(q, _whiteColor);
	s->frameRect(q, _blackColor);
	s->hLine(q.left + 3, q.bottom, q.right, _blackColor);
	s->vLine(q.right, q.top + 3, q.bottom - 1, _blackColor);
}

void MacGuiImpl::MacPopUpMenu::draw(bool drawFocused) {
	if (!_redraw && !_fullRedraw)
		return;
	debug(1, "MacGuiImpl::MacPopUpMenu: Drawing pop-up menu (_fullRedraw = %d, drawFocused = %d)", (int)_fullRedraw,
	      (int)drawFocused);
	Graphics::Surface *s = surface();
	const Graphics::Font *f = font();
	const Common::Rect &b = _bounds;
	const Common::Rect labelArea =
	    orderedClippedRect(b.left, b.top + 1, b.left + _labelWidth, b.bottom - 3, Common::Rect(s->w, s->h));
	s->fillRect(labelArea, _listOpen ? _blackColor : _whiteColor);
	if (f)
		f->drawString(s, _text, b.left, b.top + 1, _labelWidth, _listOpen ? _whiteColor : _blackColor,
		              Graphics::kTextAlignLeft, 4);
	if (!_listOpen) {
		const Common::Rect box = orderedClippedRect(b.left + _labelWidth, b.top, b.right - 1, b.bottom - 2,
		                                            Common::Rect(-32768, -32768, 32767, 32767));
		shadowBox(box);
		if (f && _value >= 0 && _value < (int)_items.size())
			f->drawString(s, _items[_value], box.left, box.top + 1, box.width() - 20, _blackColor,
			              Graphics::kTextAlignLeft, 15);
		const Common::Rect arrow(box.right - 19, box.top + 1, box.right - 3, box.top + 17);
		_window->gui()->drawBitmap(s, arrow, _enabled ? kPopUpArrow : kPopUpArrowDisabled, _blackColor);
	} else {
		Common::Rect list(_listRect);
		list.right = MAX<int16>(list.left, list.right - 1);
		list.bottom = MAX<int16>(list.top, list.bottom - 1);
		shadowBox(list);
		const int textWidth = (_listRect.right - 2) - (_listRect.left + 1);
		for (uint j = 0; j < _items.size(); j++) {
			const int y = _listRect.top + 1 + kRowHeight * (int)j;
			const bool lit = (int)j == _highlighted;
			s->fillRect(orderedClippedRect(_listRect.left + 1, y, _listRect.right - 2, y + kRowHeight,
			                               Common::Rect(s->w, s->h)),
			            lit ? _blackColor : _whiteColor);
			if (!f)
				continue;
			f->drawString(s, _items[j], _listRect.left + 1, y, textWidth, lit ? _whiteColor : _blackColor,
			              Graphics::kTextAlignLeft, 14);
			if ((int)j == _value)
				f->drawString(s, Common::String('\x12'), _listRect.left + 3, y, 10, lit ? _whiteColor : _blackColor,
				              Graphics::kTextAlignLeft, 0);
		}
		_window->markRectAsDirty(_listRect);
	}
	_window->markRectAsDirty(b);
	endDraw();
}

void MacGuiImpl::MacPopUpMenu::handleMouseDown(Common::Event &event) {
	// In sticky mode the list is already open: a press outside closes it, while a press inside
	// leaves the choice to the release.
	if (_sticky) {
		if (!_listRect.contains(event.mouse.x, event.mouse.y))
			closeList();
		return;
	}
	const int n = (int)_items.size(), sel = _value;
	// The list lies over the window only: what would leave it is cut off.
	const Graphics::Surface *s = surface();
	// Placed so that the current item lies where the closed box showed it. With _bounds from y 100
	// to 119, five items and item 2 selected, the list runs from 100 - 32 = 68 to 119 + 48 - 17 =
	// 150, and row 2 starts at 68 + 1 + 32 = 101, the text line of the closed box.
	_listRect = orderedClippedRect(_bounds.left + _labelWidth, _bounds.top - kRowHeight * sel, _bounds.right,
	                               _bounds.bottom + kRowHeight * (n - sel) - 17, Common::Rect(s->w, s->h));
	_savedBackground.free();
	_savedAt = _listRect;
	if (!_savedAt.isEmpty()) {
		_savedBackground.create(_savedAt.width(), _savedAt.height(), s->format);
		// The pixels have to be copied before the list is painted over them; closeList restores
		// them at _savedAt.
		_savedBackground.copyRectToSurface(*s, 0, 0, _savedAt);
	}
	_listOpen = true;
	_sticky = false;
	_highlighted = _value;
	_warnedPastEnd = false;
}

void MacGuiImpl::MacPopUpMenu::handleMouseMove(Common::Event &event) {
	if (!_listOpen)
		return;
	const int x = event.mouse.x, y = event.mouse.y;
	int entry = -1;
	if (x >= _listRect.left + 1 && x < _listRect.right - 2 && y >= _listRect.top + 1 && y < _listRect.bottom - 2) {
		// Rows start one pixel below the top edge: with the list top at 68, y = 101 gives (101 -
		// 68 - 1) / 16 = 2. An index past the last item counts as no entry and is warned about
		// once per opening.
		entry = (y - _listRect.top - 1) / kRowHeight;
		if (entry >= (int)_items.size()) {
			if (!_warnedPastEnd)
				warning("MacGuiImpl::MacPopUpMenu::handleMouseMove: Max selection value exceeded");
			_warnedPastEnd = true;
			entry = -1;
		}
	}
	if (entry != _highlighted) {
		_highlighted = entry;
		markForRedraw(false);
	}
}

bool MacGuiImpl::MacPopUpMenu::handleMouseUp(Common::Event & /*event*/) {
	if (_highlighted < 0) {
		closeList();
		return false;
	}
	// A plain click ends on the item that was already current; the list then stays open and a
	// later release makes the choice.
	if (_stickyAllowed && !_sticky && _highlighted == _value) {
		_sticky = true;
		return false;
	}
	const int entry = _highlighted;
	OSystem *system = _window->system();
	Common::EventManager *events = system->getEventManager();
	// Six steps alternate between no highlight and the chosen row, ending on the row. Each waits
	// three times 10 ms, about 180 ms in total, and events that arrive meanwhile are read and
	// dropped.
	for (int step = 0; step < 6; step++) {
		_highlighted = step % 2 == 0 ? -1 : entry;
		markForRedraw(false);
		_window->update(false);
		for (int i = 0; i < 3; i++) {
			Common::Event drained;
			while (events && events->pollEvent(drained)) {
			}
			system->delayMillis(10);
			system->updateScreen();
		}
	}
	setValue(entry);
	closeList();
	return false;
}

void MacGuiImpl::MacPopUpMenu::closeList() {
	if (_listOpen) {
		// When clipping left the list rectangle empty no pixels were saved, and nothing is put
		// back.
		if (_savedBackground.getPixels())
			_window->drawSurface(&_savedBackground, _savedAt.left, _savedAt.top);
		_savedBackground.free();
	}
	_listOpen = false;
	_sticky = false;
	markForRedraw(false);
}

} // namespace Quarn

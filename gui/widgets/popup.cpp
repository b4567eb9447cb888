/*
 * Lets the user pick one label from a list that opens over a closed field. A press on the field
 * builds a temporary dialog, copies the labels into it in order and waits in runModal(), so the
 * index that comes back fits the field's own array; -1 means no choice. Inside the dialog,
 * pointer, wheel and keys move one highlighted index; Return takes that index, a release takes the
 * entry under the pointer. Empty labels are separators: they keep their index but cannot become
 * the result.
 */
#include "gui/widgets/popup.h"

#include "common/system.h"
#include "gui/gui-manager.h"
#include "gui/theme-eval.h"

namespace GUI {

enum {
	kQuickReleaseMillis = 300, // a release this soon and close ends the opening press
	kQuickReleaseDistance2 = 9
};

// No theme drawing exists for this kind: the dialog draws its own background.
static const ThemeEngine::DialogBackground kPopUpBackground = (ThemeEngine::DialogBackground)5;

// How far below its row a label is drawn.
static const int kLabelShiftY = 2;

// Font height plus 2 pixels of spacing. PopUpWidget::handleMouseDown() uses the same sum to place
// the list, so the two must change together.
static int lineHeightOfDefaultFont() {
	return (GuiManager::hasInstance() ? g_gui.getFontHeight() : 0) + 2;
}

// --- PopUpDialog ---

PopUpDialog::PopUpDialog(Widget *boss, const Common::String &name, int clickX, int clickY)
    : Dialog(0, 0, 16, 16), _opener(boss), _clickX(clickX), _clickY(clickY), _selection(-1), _initialSelection(-1),
      _openTime(0), _twoColumns(false), _entriesPerColumn(1), _leftPadding(0), _rightPadding(0),
      _lineHeight(lineHeightOfDefaultFont()), _lastSpokenEntry(-1) {
	_name = name;
	_backgroundType = kPopUpBackground;
	_w = boss->getWidth();
}

// Works out the final rectangle before the base class opens the dialog, so entries, position and
// selection have to be set by then. The selection at this moment is kept as the one to fall back
// to when the pointer is on no entry.
void PopUpDialog::open() {
	_openTime = GuiManager::getMillis();
	_initialSelection = _selection;

	const int count = (int)_entries.size();
	// The labels stand 2 pixels below their rows (drawMenuEntry): the last one's row needs them too.
	int h = count * _lineHeight + 2 + kLabelShiftY;
	int widest = 0;
	for (const Common::U32String &label : _entries)
		widest = MAX(widest, g_gui.getStringWidth(label));

	const Common::Rect area = g_system->getOverlayArea();
	int x = _x, y = _y, w;
	if (h < area.height()) {
		_twoColumns = false;
		w = MAX(widest + 20, (int)_opener->getWidth());
	} else {
		_twoColumns = true;
		// Rounded up, so an odd entry goes to the left column: 7 entries make 4 on the left and 3
		// on the right.
		_entriesPerColumn = (count + 1) / 2;
		w = widest * 2 + 11;
		h = _entriesPerColumn * _lineHeight + 2 + kLabelShiftY;
		// A selection in the right column should still lie over the opener. With 4 entries per
		// column, selection 5 is row 1 on the right, so the dialog moves left by half its width
		// and starts one line above the opener.
		if (_selection >= _entriesPerColumn) {
			x -= w / 2;
			y = _opener->getAbsY() - (_selection - _entriesPerColumn) * _lineHeight;
		}
	}

	// Sizes are cut before positions are corrected. As w is then at most the area's width minus 1,
	// pulling the dialog in from the right edge cannot push it out at the left; the same holds for
	// the height.
	if (w >= area.width())
		w = area.width() - 1;
	if (x < area.left)
		x = area.left;
	if (x + w >= area.right)
		x = area.right - w - 1;
	if (h >= area.height())
		h = area.height() - 1;
	if (y < area.top)
		y = area.top;
	if (y + h >= area.bottom)
		y = area.bottom - h - 1;
	_x = (int16)x;
	_y = (int16)y;
	_w = (uint16)MAX(w, 0);
	_h = (uint16)MAX(h, 0);

	_lastSpokenEntry = -1;
	Dialog::open();
}

// The row comes from y, and the right half adds one column. With a line height of 16, y = 40 gives
// row (40 - 2) / 16 = 2, or entry 6 in the right half when a column holds 4. A separator still
// answers its index, so callers have to test for an empty label.
int PopUpDialog::findItem(int x, int y) const {
	if (x < 0 || x >= _w || y < 0 || y >= _h || _lineHeight <= 0)
		return -1;
	int row = (y - 2) / _lineHeight;
	if (_twoColumns && x > _w / 2)
		row += _entriesPerColumn;
	return row < (int)_entries.size() ? row : -1;
}

void PopUpDialog::setSelection(int item) {
	if (item == _selection)
		return;
	_selection = item;
	if (_visible && GuiManager::hasInstance())
		g_gui.scheduleTopDialogRedraw();
}

void PopUpDialog::handleMouseMoved(int x, int y, int) {
	const int item = findItem(x, y);
	// Off the entries or on a separator, the highlight returns to the entry that was selected on
	// opening.
	if (item < 0 || _entries[item].empty()) {
		setSelection(_initialSelection);
		return;
	}
	setSelection(item);
	// Movement within one entry reads its label only once; handleMouseLeft() forgets the entry, so
	// coming back reads it again.
	if (item != _lastSpokenEntry) {
		_opener->read(_entries[item]);
		_lastSpokenEntry = item;
	}
}

void PopUpDialog::handleMouseLeft(int) {
	_lastSpokenEntry = -1;
}

// Supports both ways of choosing: click, then click an entry, or press, drag and release on an
// entry.
void PopUpDialog::handleMouseUp(int x, int y, int, int) {
	// Only the first release can be the end of the press that opened the list.
	if (_clickX >= 0) {
		// The release is relative to the dialog, the stored press is absolute, hence the added _x
		// and _y. The limit is a squared distance: 3 pixels straight across (9) still counts as
		// near, 3 across and 1 down (10) does not.
		const int dx = x + _x - _clickX, dy = y + _y - _clickY;
		const bool near = dx * dx + dy * dy <= kQuickReleaseDistance2;
		const bool soon = GuiManager::getMillis() - _openTime <= (uint32)kQuickReleaseMillis;
		// Clearing the press makes the test above a one-time one: a second quick click on the same
		// spot chooses an entry.
		_clickX = _clickY = -1;
		_openTime = (uint32)-1;
		if (near && soon)
			return;
	}
	const int item = findItem(x, y);
	setResult(item >= 0 && !_entries[item].empty() ? item : -1);
	close();
}

void PopUpDialog::handleMouseWheel(int, int, int direction) {
	if (direction < 0)
		moveUp();
	else if (direction > 0)
		moveDown();
}

// Skips separators and stops at the first entry without wrapping round. With nothing selected it
// starts from the last entry.
void PopUpDialog::moveUp() {
	const int count = (int)_entries.size();
	if (count == 0)
		return;
	if (_selection < 0) {
		setSelection(count - 1);
		return;
	}
	// MIN keeps the index inside the array if the selection lies beyond the entries.
	for (int i = MIN(_selection, count) - 1; i >= 0; --i)
		if (!_entries[i].empty()) {
			setSelection(i);
			return;
		}
}

void PopUpDialog::moveDown() {
	const int count = (int)_entries.size();
	if (count == 0)
		return;
	if (_selection < 0) {
		setSelection(0);
		return;
	}
	for (int i = _selection + 1; i < count; ++i)
		if (!_entries[i].empty()) {
			setSelection(i);
			return;
		}
}

void PopUpDialog::handleKeyDown(Common::KeyState state) {
	// With Num Lock off, the keypad digits act as arrows, Home and End.
	const bool keypad = !(state.flags & Common::KBD_NUM);
	const int count = (int)_entries.size();
	switch (state.keycode) {
		case Common::KEYCODE_RETURN:
		case Common::KEYCODE_KP_ENTER:
			// A separator reached by Home, End or the keys is no choice.
			setResult(_selection >= 0 && _selection < count && !_entries[_selection].empty() ? _selection : -1);
			close();
			return;
		case Common::KEYCODE_ESCAPE:
			setResult(-1);
			close();
			return;
		default:
			break;
	}
	const Common::KeyCode k = state.keycode;
	if (k == Common::KEYCODE_UP || (keypad && k == Common::KEYCODE_KP8))
		moveUp();
	else if (k == Common::KEYCODE_DOWN || (keypad && k == Common::KEYCODE_KP2))
		moveDown();
	else if (count > 0 && (k == Common::KEYCODE_HOME || (keypad && k == Common::KEYCODE_KP7)))
		setSelection(0);
	else if (count > 0 && (k == Common::KEYCODE_END || (keypad && k == Common::KEYCODE_KP1)))
		setSelection(count - 1);
}

void PopUpDialog::drawDialog(DrawLayer layer, bool resetClip) {
	Dialog::drawDialog(layer, resetClip);
	ThemeEngine *theme = g_gui.theme();
	if (!_visible || !theme)
		return;
	int left = _x;
	// Right-to-left layouts mirror only the drawn position: on a 640 pixel overlay, a dialog at
	// 100 with width 200 is drawn at 340. _x itself stays as it is.
	if (g_gui.useRTL())
		left = g_system->getOverlayWidth() - _x - _w;
	theme->drawWidgetBackground(Common::Rect(left, _y, left + _w, _y + _h), ThemeEngine::kWidgetBackgroundPlain);
	for (int i = 0; i < (int)_entries.size(); ++i)
		drawMenuEntry(i, i == _selection);
}

void PopUpDialog::drawMenuEntry(int entry, bool highlighted) {
	if (entry < 0 || entry >= (int)_entries.size())
		return;
	int row = entry, left = _x + 1, width = _w - 2;
	if (_twoColumns) {
		width = _w / 2 - 1;
		if (entry >= _entriesPerColumn) {
			row = entry - _entriesPerColumn;
			left = _x + 1 + _w / 2;
		}
	}
	const bool rtl = g_gui.useRTL();
	// Each entry is mirrored by itself, which also swaps the columns: the first one is drawn on
	// the right.
	if (rtl)
		left = g_system->getOverlayWidth() - left - width;
	const int top = _y + 1 + row * _lineHeight;
	const Common::Rect r(left, top, left + width, top + _lineHeight);
	ThemeEngine *theme = g_gui.theme();
	if (_entries[entry].empty()) {
		theme->drawLineSeparator(r);
		return;
	}
	// Only the text is shifted; a separator uses the unshifted row.
	Common::Rect text = r;
	text.translate(1, kLabelShiftY);
	theme->drawText(text, _entries[entry], highlighted ? ThemeEngine::kStateHighlight : ThemeEngine::kStateEnabled,
	                rtl ? Graphics::kTextAlignRight : Graphics::kTextAlignLeft, ThemeEngine::kTextInversionNone,
	                rtl ? _rightPadding : _leftPadding, false);
}

// --- PopUpWidget ---

PopUpWidget::PopUpWidget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip, uint32 cmd)
    : Widget(boss, name, tooltip), CommandSender(boss), _selectedItem(-1), _leftPadding(0), _rightPadding(0),
      _cmd(cmd) {
	setFlags(kWidgetEnabled | kWidgetClearBackground);
	_type = kPopUpWidget;
}

PopUpWidget::PopUpWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &tooltip, uint32 cmd)
    : Widget(boss, x, y, w, h, tooltip), CommandSender(boss), _selectedItem(-1), _leftPadding(0), _rightPadding(0),
      _cmd(cmd) {
	setFlags(kWidgetEnabled | kWidgetClearBackground);
	_type = kPopUpWidget;
}

void PopUpWidget::appendEntry(const Common::U32String &label, uint32 tag) {
	_entries.push_back(Entry{label, tag});
}

void PopUpWidget::appendEntry(const Common::String &label, uint32 tag) {
	appendEntry(label.decode(), tag);
}

void PopUpWidget::clearEntries() {
	_entries.clear();
	// The old index must not outlive the entries, because drawing and reading the label check it
	// only for being negative.
	_selectedItem = -1;
}

void PopUpWidget::setSelected(int item) {
	if (item < 0 || item >= (int)_entries.size())
		item = -1;
	_selectedItem = item;
}

// The first entry with the tag wins. An unknown tag leaves the selection as it was.
void PopUpWidget::setSelectedTag(uint32 tag) {
	for (uint i = 0; i < _entries.size(); ++i)
		if (_entries[i].tag == tag) {
			setSelected((int)i);
			return;
		}
}

void PopUpWidget::handleMouseDown(int x, int y, int, int) {
	if (!isEnabled())
		return;
	const int fontHeight = g_gui.getFontHeight();
	PopUpDialog popup(this, Common::String(), x + getAbsX(), y + getAbsY());
	// Raises the list so that the selected row covers the field: at y = 200 with a font height of
	// 14, selection 3 puts the top at 200 - 3 * 16 = 152. Without a selection (-1) the list starts
	// one row below.
	popup.setPosition(getAbsX(), getAbsY() - _selectedItem * (fontHeight + 2));
	popup.setWidth(getWidth() - fontHeight);
	popup.setPadding(_leftPadding, _rightPadding);
	for (const Entry &e : _entries)
		popup.appendEntry(e.label);
	popup.setSelection(_selectedItem);
	const int chosen = popup.runModal();
	if (chosen >= 0 && chosen < (int)_entries.size() && chosen != _selectedItem) {
		// The selection is stored before the command goes out, so a target that asks for it gets
		// the new entry.
		_selectedItem = chosen;
		sendCommand(_cmd, _entries[chosen].tag);
		markAsDirty();
	}
}

// Changes the selection without opening the list. Separators are stepped over, and at either end
// nothing is changed or sent.
void PopUpWidget::handleMouseWheel(int, int, int direction) {
	if (!isEnabled() || direction == 0)
		return;
	const int step = direction < 0 ? -1 : 1;
	const int count = (int)_entries.size();
	int item = _selectedItem + step;
	while (item >= 0 && item < count && _entries[item].label.empty())
		item += step;
	if (item < 0 || item >= count || item == _selectedItem)
		return;
	_selectedItem = item;
	sendCommand(_cmd, _entries[item].tag);
	markAsDirty();
}

void PopUpWidget::handleMouseEntered(int) {
	if (_selectedItem >= 0)
		read(_entries[_selectedItem].label);
	setFlags(kWidgetHighlighted);
	markAsDirty();
}

void PopUpWidget::handleMouseLeft(int) {
	clearFlags(kWidgetHighlighted);
	markAsDirty();
}

void PopUpWidget::reflowLayout() {
	ThemeEval *eval = g_gui.xmlEval();
	_leftPadding = eval ? eval->getVar("Globals.PopUpWidget.Padding.Left", 0) : 0;
	_rightPadding = eval ? eval->getVar("Globals.PopUpWidget.Padding.Right", 0) : 0;
	Widget::reflowLayout();
}

void PopUpWidget::drawWidget() {
	const Common::U32String label = _selectedItem >= 0 ? _entries[_selectedItem].label : Common::U32String();
	const bool rtl = drawsRTL();
	// The padding handed over is that of the side where the text begins, so right-to-left drawing
	// takes the right one.
	g_gui.theme()->drawPopUpWidget(Common::Rect(_x, _y, _x + _w, _y + _h), label, rtl ? _rightPadding : _leftPadding,
	                               _state, rtl);
}

} // namespace GUI

/*
 * Keeps entries by data index in _dataList and shows them as rows in _list, with _indexMap leading
 * from row to entry while a filter or grouping is in force. Marks belong to entries, whereas
 * _selectedItem, _rangeAnchor and _currentPos are row numbers and go stale when the rows are
 * rebuilt. Scrolling is held in pixels in _scrollPos; drags, the wheel and the scroll bar go
 * through the scroller, and the first row and the bar are then derived from that offset. Texts may
 * carry inline codes, which are stripped for matching, speech and editing and interpreted while
 * drawing.
 */
#include "gui/widgets/list.h"

#include "common/chartype.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/tokenizer.h"
#include "gui/dialog.h"
#include "gui/gui-manager.h"
#include "gui/theme-eval.h"
#include "gui/widgets/scrollbar.h"

#include <ctype.h>
#include <stdlib.h>

namespace GUI {

enum {
	kDragThreshold = 6,    // pixels before a press becomes a scroll
	kQuickSelectTime = 300 // ms a typed character extends the prefix
};

// Introduces an inline code in entry texts; doubled, it stands for the character itself.
static const char32_t kEscape = 1;

ListWidget::ListWidget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip, uint32 cmd)
    : EditableWidget(boss, name, tooltip, cmd) {
	init();
}

ListWidget::ListWidget(GuiObject *boss, int x, int y, int w, int h, bool scale, const Common::U32String &tooltip,
                       uint32 cmd)
    : EditableWidget(boss, x, y, w, h, scale, tooltip, cmd) {
	init();
}

// Delegates, so init() runs once, in the constructor it forwards to; a second run would create
// another scroll bar and scroller.
ListWidget::ListWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &tooltip, uint32 cmd)
    : ListWidget(boss, x, y, w, h, false, tooltip, cmd) {}

void ListWidget::init() {
	setFlags(kWidgetEnabled | kWidgetClearBackground | kWidgetWantsTickle | kWidgetTracksMouse |
	         kWidgetInterceptsChildMouse);
	_type = kListWidget;
	_disableSelection = true;
	_editable = true;
	_editMode = false;
	_numbering = 1;
	_currentPos = 0;
	_entriesPerPage = 0;
	_selectedItem = -1;
	_multiSelectEnabled = false;
	_lastKeyDown = 0;
	_scrollPos = 0;
	_clickedDuringScroll = false;
	_mouseDown = false;
	_isDragging = false;
	_dragStartY = _dragLastY = 0;
	_typedPrefixTime = 0;
	_hlLeftPadding = _hlRightPadding = 0;
	_leftPadding = _rightPadding = _topPadding = _bottomPadding = 0;
	_itemSpacing = 0;
	ThemeEval *eval = GuiManager::hasInstance() ? g_gui.xmlEval() : nullptr;
	// Read before the scroll bar is made below, which takes its place and size from it: a list 200
	// wide with a 12-pixel bar puts the bar at x 188.
	_scrollBarWidth = eval ? eval->getVar("Globals.Scrollbar.Width", 0) : 0;
	_typeToSelect = true;
	_skipArticles = false;
	_editColor = ThemeEngine::kFontColorNormal;
	_lastSpokenRow = -1;
	// Never null from here on, so filterEntries calls it without a check; setFilterMatcher keeps
	// to the same rule.
	_filterMatcher = defaultFilterMatcher;
	_filterMatcherArg = nullptr;
	_rangeAnchor = -1;
	_mappedView = false;
	_scrollBar = new ScrollBarWidget(this, _w - _scrollBarWidth, 0, _scrollBarWidth, _h);
	_scrollBar->setTarget(this);
	// Owned by the list and freed in the destructor.
	_scroller = new KineticScroller();
}

ListWidget::~ListWidget() {
	// Ends the registration made for wheel and drag glides, so that no tick reaches a deleted
	// list.
	if (_boss)
		_boss->unregisterTickleWidget(this);
	delete _scroller;
}

// Climbs from boss to boss for as long as they are widgets and tests the first one that is not.
// The result is null when the chain ends without a dialog, so callers check it.
Dialog *ListWidget::owningDialog() const {
	GuiObject *o = _boss;
	while (Widget *w = dynamic_cast<Widget *>(o))
		o = w->_boss;
	return dynamic_cast<Dialog *>(o);
}

int ListWidget::getRowHeight() const {
	// The added 2 keeps the height above zero as long as the spacing is not negative, even without
	// a GUI manager. That matters because findItem, applyScrollPos and reflowLayout divide by it.
	return (GuiManager::hasInstance() ? g_gui.getFontHeight() : 0) + _itemSpacing + 2;
}

// --- contents ---

void ListWidget::setList(const Common::U32StringArray &list) {
	if (_editMode && _caretVisible)
		drawCaret(true, false);
	_dataList.clear();
	_plainList.clear();
	// Each entry is kept in three forms: with its codes for drawing, plain for speech and editing,
	// and plain in lower case for the filter.
	for (const Common::U32String &s : list) {
		ListData d;
		d.text = s;
		d.plainText = stripGUIformatting(s);
		d.lowerText = d.plainText;
		d.lowerText.toLowercase();
		_plainList.push_back(d.plainText);
		_dataList.push_back(d);
	}
	_list = list;
	// The old filter is dropped, not applied to the new entries, and an empty map makes row and
	// data index the same number.
	_filter.clear();
	_indexMap.clear();
	const int size = (int)_list.size();
	// The view stays where it was as far as the new size allows: first row 25 becomes 9 with ten
	// entries, and an empty list passes through -1 to 0.
	if (_currentPos >= size)
		_currentPos = size - 1;
	if (_currentPos < 0)
		_currentPos = 0;
	_scrollPos = (float)(_currentPos * getRowHeight());
	_scroller->setPosition(_scrollPos, false);
	// Selection, marks and anchor would point at unrelated entries of the new list, so they are
	// all dropped.
	_selectedItem = -1;
	_marks.clear();
	_marks.resize(size);
	for (int i = 0; i < size; ++i)
		_marks[i] = false;
	_rangeAnchor = -1;
	// Editing ends here without storing the text or sending a command, as the row it belonged to
	// is gone.
	if (_editMode) {
		_editMode = false;
		setOnScreenKeyboard(false);
	}
	scrollBarRecalc();
}

void ListWidget::append(const Common::U32String &s) {
	ListData d;
	d.text = s;
	d.plainText = stripGUIformatting(s);
	d.lowerText = d.plainText;
	d.lowerText.toLowercase();
	_dataList.push_back(d);
	_plainList.push_back(d.plainText);
	_list.push_back(s);
	if (!_filter.empty()) {
		// Applied afresh: the new entry shows only when it matches.
		Common::U32String f = _filter;
		// Cleared first, since takeFilter refuses a filter equal to the present one. The
		// refiltering rebuilds _list, including the row pushed above, and returns the view to the
		// top.
		_filter.clear();
		setFilter(f, false);
	}
	// Needed in both cases: the filter was applied with redraw off, which leaves the scroll bar's
	// range as it was.
	scrollBarRecalc();
}

// Turns the selected row into a data index. Group headers have map values below -1, so the MAX
// makes a value such as -3 come out as plain -1.
int ListWidget::getSelected() const {
	if (_selectedItem < 0)
		return -1;
	return MAX(-1, dataIndexAt(_selectedItem));
}

// The way back from data index to row. Without a map the two are equal; with one the search is
// linear, and -1 means the entry is not among the rows on show.
int ListWidget::findDataIndex(int dataIndex) const {
	if (!_mappedView && _indexMap.empty())
		return dataIndex;
	for (uint i = 0; i < _indexMap.size(); ++i)
		if (_indexMap[i] == dataIndex)
			return (int)i;
	return -1;
}

void ListWidget::setSelected(int item) {
	if (item == -1) {
		clearSelection();
		_selectedItem = -1;
		markAsDirty();
		return;
	}
	// A data index: a filtered list shows fewer rows than it holds.
	if (item < 0 || item >= (int)_dataList.size() || !isEnabled())
		return;
	// Selecting the same entry again sends no second command and leaves the view alone.
	if (_selectedItem >= 0 && getSelected() == item)
		return;
	if (_editMode)
		abortEditMode();
	// May be -1 when the filter or a folded group hides the entry; the old marks are then cleared
	// all the same and the command carries -1.
	_selectedItem = findDataIndex(item);
	clearSelection();
	markSelectedItem(_selectedItem, true);
	sendCommand(kListCmdSelectionChanged, (uint32)_selectedItem);
	if (_selectedItem >= 0 && (_selectedItem < _currentPos || _selectedItem >= _currentPos + _entriesPerPage)) {
		// Places a row that was out of view near the middle of the page: row 50 with ten rows per
		// page gives first row 45, which scrollToCurrent then limits to the end of the list.
		_currentPos = _selectedItem - _entriesPerPage / 2;
		scrollToCurrent();
	}
	markAsDirty();
}

bool ListWidget::isItemSelected(int item) const {
	const int idx = item < 0 ? -1 : dataIndexAt(item);
	if (idx < 0 || idx >= (int)_marks.size())
		return false;
	return _marks[idx];
}

// Sets the mark of the entry behind a row. The first row marked while there is no anchor becomes
// the anchor from which Shift extends; a row of -1 marks nothing.
void ListWidget::markSelectedItem(int item, bool state) {
	if (state && _rangeAnchor < 0)
		_rangeAnchor = item;
	const int idx = item < 0 ? -1 : dataIndexAt(item);
	if (idx >= 0 && idx < (int)_marks.size())
		_marks[idx] = state;
	markAsDirty();
}

// Clears marks and anchor but leaves _selectedItem to the caller, which lets stepSelection and
// quickSelect go on from the current row.
void ListWidget::clearSelection() {
	for (uint i = 0; i < _marks.size(); ++i)
		_marks[i] = false;
	_rangeAnchor = -1;
	markAsDirty();
}

// Accepts the ends in either order and adds to the marks already set. Rows with no entry behind
// them, such as group headers, have a negative index and are passed over.
void ListWidget::selectItemRange(int from, int to) {
	const int lo = MIN(from, to), hi = MAX(from, to);
	for (int i = lo; i <= hi; ++i) {
		if (_rangeAnchor < 0)
			_rangeAnchor = i;
		const int idx = dataIndexAt(i);
		if (idx >= 0 && idx < (int)_marks.size())
			_marks[idx] = true;
	}
	markAsDirty();
}

void ListWidget::setFilterMatcher(FilterMatcher matcher, void *arg) {
	_filterMatcher = matcher ? matcher : defaultFilterMatcher;
	_filterMatcherArg = arg;
}

// A plain substring test; case does not matter because filterEntries passes the lower-case text
// and takeFilter has lowered the filter.
bool ListWidget::defaultFilterMatcher(void *, int, const Common::U32String &item, const Common::U32String &token) {
	return item.contains(token);
}

// Stores the lowered filter and tells whether it changed. On false the caller must leave the rows
// alone, so typing the same filter again does not move the view or drop the selection.
bool ListWidget::takeFilter(const Common::U32String &filter) {
	// A filter typed while an entry is edited drops the edit.
	if (_editMode)
		abortEditMode();
	Common::U32String f = filter;
	f.toLowercase();
	if (f == _filter)
		return false;
	_filter = f;
	return true;
}

void ListWidget::setFilter(const Common::U32String &filter, bool redraw) {
	if (!takeFilter(filter))
		return;
	if (_filter.empty()) {
		// Without a filter all entries are shown in data order, and the map stays empty because
		// rows and entries coincide.
		_list.clear();
		_indexMap.clear();
		for (const ListData &d : _dataList)
			_list.push_back(d.text);
	} else {
		filterEntries();
	}
	filteredViewToTop(redraw);
}

void ListWidget::filterEntries() {
	_list.clear();
	_indexMap.clear();
	const Common::U32StringArray tokens =
	    Common::U32StringTokenizer(_filter, Common::U32String(U" \t\r\n\f\v")).split();
	for (uint i = 0; i < _dataList.size(); ++i) {
		const Common::U32String &item = _dataList[i].lowerText;
		bool matches = true;
		// Every word must match, in any order: "red car" keeps "carmine red" but not "red cat".
		for (const Common::U32String &t : tokens)
			if (!_filterMatcher(_filterMatcherArg, (int)i, item, t)) {
				matches = false;
				break;
			}
		if (matches) {
			_list.push_back(_dataList[i].text);
			_indexMap.push_back((int)i);
		}
	}
}

// The rows have been renumbered, so the row numbers held in _selectedItem and _rangeAnchor are
// void. The marks are per entry and survive. With redraw off the caller must bring the scroll bar
// up to date itself.
void ListWidget::filteredViewToTop(bool redraw) {
	_currentPos = 0;
	_scrollPos = 0;
	_scroller->setPosition(0, false);
	_selectedItem = -1;
	_rangeAnchor = -1;
	if (redraw) {
		scrollBarRecalc();
		if (GuiManager::hasInstance())
			g_gui.scheduleTopDialogRedraw();
	}
}

// Gives an empty text for a row with no entry behind it, so callers need not test for headers or
// for a position out of range.
Common::U32String ListWidget::plainTextAt(int pos) const {
	const int idx = dataIndexAt(pos);
	if (idx < 0 || idx >= (int)_dataList.size())
		return Common::U32String();
	return _dataList[idx].plainText;
}

// --- scrolling ---

void ListWidget::scrollBarRecalc() {
	// The bar counts in pixels, not rows, despite the names of its fields: 20 rows of 16 in a view
	// of 100 give a content of 320 and a maximum of 220.
	const int rowH = getRowHeight();
	const int content = (int)_list.size() * rowH;
	const int view = _h - _topPadding - _bottomPadding;
	const int maximum = MAX(0, content - view);
	_scrollBar->_numEntries = content;
	_scrollBar->_entriesPerPage = view;
	// Clipped for the bar alone; _scrollPos itself may lie outside the range while the list is
	// pulled past an end.
	_scrollBar->_currentPos = CLIP((int)_scrollPos, 0, maximum);
	_scrollBar->_singleStep = rowH;
	_scrollBar->recalc();
	_scroller->setLimits(view, (float)maximum, (float)rowH);
}

// Called after _scrollPos has moved, to derive the first row from it: offset 35 with rows of 16
// gives row 2. Going the other way, from row to offset, is the task of scrollToCurrent and
// scrollTo.
void ListWidget::applyScrollPos() {
	_currentPos = (int)_scrollPos / getRowHeight();
	scrollBarRecalc();
	if (GuiManager::hasInstance())
		g_gui.scheduleTopDialogRedraw();
}

// Keeps the last page full: with 20 rows and 8 per page a first row of 15 becomes 12. A list
// shorter than a page starts at 0.
void ListWidget::clampCurrentPos() {
	const int size = (int)_list.size();
	if (_currentPos < 0 || size < _entriesPerPage)
		_currentPos = 0;
	else if (_currentPos + _entriesPerPage > size)
		_currentPos = size - _entriesPerPage;
}

// Moves the view by as little as brings the selected row in: with first row 0 and ten per page,
// row 12 makes the first row 3. Without a selection it just limits the position and aligns it to a
// whole row.
void ListWidget::scrollToCurrent() {
	if (_selectedItem >= 0) {
		if (_selectedItem < _currentPos)
			_currentPos = _selectedItem;
		else if (_selectedItem >= _currentPos + _entriesPerPage)
			_currentPos = _selectedItem - _entriesPerPage + 1;
	}
	clampCurrentPos();
	_scrollPos = (float)(_currentPos * getRowHeight());
	_scrollBar->_currentPos = (int)_scrollPos;
	_scrollBar->recalc();
	// A glide would carry the row just brought into view away again.
	_scroller->reset();
	_scroller->setPosition(_scrollPos, false);
}

void ListWidget::scrollTo(int item) {
	const int size = (int)_list.size();
	if (item >= size)
		item = size - 1;
	if (item < 0)
		item = 0;
	if (_currentPos == item)
		return;
	_currentPos = item;
	_scrollPos = (float)(item * getRowHeight());
	_scroller->setPosition(_scrollPos, false);
	clampCurrentPos();
	scrollBarRecalc();
	markAsDirty();
}

void ListWidget::scrollToEnd() {
	_currentPos = MAX(0, (int)_list.size() - _entriesPerPage);
	_scrollPos = (float)(_currentPos * getRowHeight());
	_scroller->setPosition(_scrollPos, false);
	scrollBarRecalc();
	_scrollBar->markAsDirty();
}

int ListWidget::findItem(int, int y) const {
	if (y < _topPadding || y >= _h - _bottomPadding)
		return -1;
	// The pointer's place in the content, not in the view, decides: y 20 with offset 40, top
	// padding 4 and rows of 16 gives 56 / 16, row 3.
	const int row = (y + (int)_scrollPos - _topPadding) / getRowHeight();
	if (row < 0 || row >= (int)_list.size())
		return -1;
	return row;
}

void ListWidget::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	if (cmd != kSetPositionCmd || sender != _scrollBar)
		return;
	// Compared in whole pixels, as the bar reports them; a report of the present position returns
	// before the reset and so does not stop a glide.
	if ((int)data == (int)_scrollPos)
		return;
	_scrollPos = (float)(int)data;
	_scroller->reset();
	// The offset is taken back from the scroller, so that both hold the same value before the rows
	// are derived from it.
	_scrollPos = _scroller->setPosition(_scrollPos, false);
	applyScrollPos();
	// The bar was used, but the keys should go on working the list.
	if (Dialog *d = owningDialog())
		d->setFocusWidget(this);
}

void ListWidget::handleMouseWheel(int, int, int direction) {
	if (!_scrollBar->isVisible())
		return;
	_scroller->scrollByWheel(direction, 1.0f);
	// The wheel moves nothing by itself; the scroller's progress is fetched in handleTickle, which
	// needs this registration.
	registerTickleWidget(this);
}

void ListWidget::handleTickle() {
	if (_editMode)
		EditableWidget::handleTickle();
	_scrollBar->handleTickle();
	// While the scroller reports movement the view follows it. The first tick without movement
	// ends the registration, and the wheel or the end of a drag makes it anew.
	if (_scroller->tick(GuiManager::getMillis(), _scrollPos))
		applyScrollPos();
	else
		unregisterTickleWidget(this);
}

// Forgets the press as well as the drag, so that a later release neither clicks a row nor starts a
// glide.
void ListWidget::handleDragCancel() {
	if (_isDragging)
		_scroller->reset();
	_dragStartY = _dragLastY = 0;
	_mouseDown = _isDragging = false;
}

void ListWidget::handleTickleCancel() {
	_scroller->reset();
}

bool ListWidget::containsWidget(Widget *widget) const {
	return widget == _scrollBar || _scrollBar->containsWidget(widget);
}

// Divides the list by x alone: with a width of 200 and a bar of 12, x 188 and beyond belong to the
// bar.
Widget *ListWidget::findWidget(int x, int) {
	if (x < _w - _scrollBarWidth)
		return this;
	return _scrollBar;
}

void ListWidget::reflowLayout() {
	Widget::reflowLayout();
	ThemeEval *eval = GuiManager::hasInstance() ? g_gui.xmlEval() : nullptr;
	if (eval) {
		_leftPadding = eval->getVar("Globals.ListWidget.Padding.Left", 0);
		_rightPadding = eval->getVar("Globals.ListWidget.Padding.Right", 0);
		_topPadding = eval->getVar("Globals.ListWidget.Padding.Top", 0);
		_bottomPadding = eval->getVar("Globals.ListWidget.Padding.Bottom", 0);
		_hlLeftPadding = eval->getVar("Globals.ListWidget.hlLeftPadding", 0);
		_hlRightPadding = eval->getVar("Globals.ListWidget.hlRightPadding", 0);
		_itemSpacing = eval->getVar("Globals.ListWidget.itemSpacing", 0);
		_scrollBarWidth = eval->getVar("Globals.Scrollbar.Width", 0);
	}
	// Rows that show more than 15/16 of themselves count as whole.
	const int64 view = (int64)(_h - _topPadding - _bottomPadding) * 65536 / getRowHeight();
	// The page is computed in 16.16 fixed point. With rows of 16, a view of 159 is 9.9375 rows, a
	// fraction of 0xF000, and counts as 10; a view of 158 is 9.875, a fraction of 0xE000, and
	// stays 9.
	int rows = (int)(view >> 16);
	if ((view & 0xFFFF) > 0xEFFF)
		++rows;
	// A layout with room for less than a row still pages by one.
	_entriesPerPage = MAX(1, rows);
	_scrollBar->resize(_w - _scrollBarWidth, 0, _scrollBarWidth, _h, false);
	scrollBarRecalc();
	// Comes last because it relies on the new row height and page size, and turns the first row
	// into an offset that fits them.
	scrollToCurrent();
}

// --- mouse ---

void ListWidget::handleMouseDown(int, int y, int button, int) {
	if (!isEnabled())
		return;
	_dragLastY = 0;
	_mouseDown = true;
	_isDragging = false;
	// Read before the reset, which would make the state idle. A press that catches a gliding list
	// merely stops it, and handleMouseUp uses the flag to select nothing.
	_clickedDuringScroll = _scroller->getState() != KineticScroller::kIdle;
	_scroller->reset();
	// Button 1 alone can drag; for the others _dragLastY stays 0, which handleMouseMoved takes as
	// no drag.
	if (button == 1)
		_dragStartY = _dragLastY = y;
	if (_editMode)
		abortEditMode();
}

void ListWidget::handleMouseMoved(int x, int y, int) {
	if (!isEnabled())
		return;
	if (_mouseDown && _dragLastY != 0 && _scrollBar->isVisible()) {
		if (!_isDragging) {
			// Small movements still count as a click: a press at 100 stays one at 104 and becomes
			// a drag at 106.
			if (abs(y - _dragStartY) < kDragThreshold)
				return;
			_isDragging = true;
		}
		// Pointer up means content up, hence the reversed sign. _dragLastY still holds the press
		// position at the first step, so the pixels spent on the threshold are scrolled too and
		// the content stays under the pointer.
		const int delta = _dragLastY - y;
		_dragLastY = y;
		if (delta == 0)
			return;
		_scroller->drag(GuiManager::getMillis(), (float)delta);
		_scrollPos = _scroller->update();
		applyScrollPos();
		return;
	}
	if (x < 0 || x > _w)
		return;
	const int row = findItem(x, y);
	if (row < 0) {
		// Leaving the rows forgets the last one spoken, so it is read again on return; within a
		// row it is read once.
		_lastSpokenRow = -1;
	} else if (row != _lastSpokenRow) {
		read(plainTextAt(row));
		_lastSpokenRow = row;
	}
}

void ListWidget::handleMouseLeft(int) {
	_lastSpokenRow = -1;
}

void ListWidget::selectRowByClick(int item) {
	Common::EventManager *events = g_system->getEventManager();
	const int mods = events ? events->getModifierState() : 0;
	const bool ctrl = (mods & Common::KBD_CTRL) != 0, shift = (mods & Common::KBD_SHIFT) != 0;
	// A plain click, or any click without multiple selection, replaces the selection. An item of
	// -1, from a click below the last row, thus clears it and reports -1.
	if (!_multiSelectEnabled || (!ctrl && !shift)) {
		clearSelection();
		_selectedItem = item;
		markSelectedItem(item, true);
		sendCommand(kListCmdSelectionChanged, (uint32)_selectedItem);
	} else if (shift && _rangeAnchor >= 0) {
		_selectedItem = item;
		selectItemRange(_rangeAnchor, item);
		// The anchor moves along, and earlier marks stay: from anchor 3 a Shift click on 7 marks 3
		// to 7, and the next one on 10 marks 7 to 10.
		_rangeAnchor = item;
		sendCommand(kListCmdSelectionChanged, (uint32)_selectedItem);
	} else if (ctrl) {
		// Ctrl toggles one row. Taking a mark away leaves _selectedItem and the anchor where they
		// were, so the command may name a row other than the one clicked.
		if (isItemSelected(item)) {
			markSelectedItem(item, false);
		} else {
			markSelectedItem(item, true);
			_selectedItem = item;
			_rangeAnchor = item;
		}
		sendCommand(kListCmdSelectionChanged, (uint32)_selectedItem);
	}
	if (item >= 0)
		sendCommand(kListCmdRowClicked, (uint32)_selectedItem);
	markAsDirty();
}

void ListWidget::handleMouseUp(int x, int y, int button, int clickCount) {
	if (button != 1 && button != 2)
		return;
	const bool stoppedScroller = _clickedDuringScroll;
	_clickedDuringScroll = false;
	if (button == 1 && _mouseDown && _isDragging) {
		// The end of a drag may turn into a glide, which needs ticks to run; no row is clicked
		// then.
		_scroller->release();
		registerTickleWidget(this);
	} else if (!stoppedScroller && _mouseDown) {
		clickRow(findItem(x, y));
	}
	_mouseDown = _isDragging = false;
	// The row is looked up again because clickRow may change the rows, as when a group folds.
	// Demanding the selected, selectable row keeps a double click on a header from counting.
	if (!stoppedScroller && clickCount == 2) {
		const int item = findItem(x, y);
		if (item >= 0 && item == _selectedItem && isItemSelectable(item))
			sendCommand(kListCmdDoubleClicked, (uint32)_selectedItem);
	}
}

// --- keys ---

bool ListWidget::handleKeyDown(Common::KeyState state) {
	if (_editMode)
		return EditableWidget::handleKeyDown(state);
	const int oldSelected = _selectedItem;
	bool handled = true;
	if (!(state.flags & (Common::KBD_CTRL | Common::KBD_ALT)) && state.keycode <= 122 && Common::isPrint(state.ascii)) {
		const uint32 now = GuiManager::getMillis();
		// Quick typing builds one prefix: "a" at 1000 ms is valid until 1300, "b" at 1200 makes
		// "ab" and moves the limit to 1500, and a key at 1600 starts afresh.
		if (_typedPrefixTime < now)
			_typedPrefix = Common::String((char)state.ascii);
		else
			_typedPrefix += (char)state.ascii;
		_typedPrefixTime = now + kQuickSelectTime;
		// With selection by typing switched off, the owner is told through the widget's own
		// command, if it has one, that the prefix has changed.
		if (_typeToSelect)
			quickSelect();
		else if (_cmd)
			sendCommand(_cmd, 0);
	} else {
		handled = handleNavigationKey(state);
	}
	// The key methods below just set _selectedItem; the change is reported here, once per key. A
	// key that alters marks but not the current row sends nothing.
	if (_selectedItem != oldSelected) {
		markAsDirty();
		sendCommand(kListCmdSelectionChanged, (uint32)_selectedItem);
		_scrollBar->markAsDirty();
	}
	return handled;
}

bool ListWidget::handleKeyUp(Common::KeyState state) {
	if (state.keycode == _lastKeyDown)
		_lastKeyDown = 0;
	return true;
}

// The first selectable row from start in steps of step, -1 none.
static int seekSelectable(const ListWidget &list, int start, int step) {
	// Both bounds are tested whatever the direction, so a start of -1 or one past the last row is
	// allowed and finds nothing.
	for (int i = start; i >= 0 && i < list.getVisibleCount(); i += step)
		if (list.isItemSelectable(i))
			return i;
	return -1;
}

// Makes one row the whole selection and brings it into view. -1 is accepted, as Home and End pass
// it when no row is selectable, and leaves nothing selected.
void ListWidget::selectFound(int item) {
	clearSelection();
	_selectedItem = item;
	markSelectedItem(item, true);
	scrollToCurrent();
}

void ListWidget::stepSelection(int dir, bool extend) {
	// Starts beside the current row and skips those that cannot be selected. With no selection,
	// Down starts at row 0.
	const int found = seekSelectable(*this, _selectedItem + dir, dir);
	if (extend) {
		// With the anchor at 5 and the current row 7, Down finds 8 and (8 - 5) * 1 is positive, so
		// 8 is marked; Up finds 6 and (6 - 5) * -1 is negative, so 7 loses its mark. Reaching the
		// anchor gives 0 and unmarks the row just left.
		if (found >= 0) {
			// Beyond the anchor the range grows; towards it, it shrinks.
			if ((found - _rangeAnchor) * dir > 0)
				markSelectedItem(found, true);
			else
				markSelectedItem(_selectedItem, false);
			_selectedItem = found;
			scrollToCurrent();
		} else if (dir > 0) {
			scrollToEnd();
		} else {
			scrollTo(0);
		}
	} else if (found >= 0) {
		selectFound(found);
	} else {
		// No selectable row lies further on, so several marks shrink to the current row, and the
		// view still moves to the end to show headers or other rows there.
		clearSelection();
		markSelectedItem(_selectedItem, true);
		if (dir > 0)
			scrollToEnd();
		else
			scrollTo(0);
	}
}

bool ListWidget::handleNavigationKey(const Common::KeyState &state) {
	int key = state.keycode;
	// The keypad navigates while Num Lock is off.
	static const struct {
		int pad, key;
	} kKeypad[] = {
	    {Common::KEYCODE_KP1, Common::KEYCODE_END},          {Common::KEYCODE_KP2, Common::KEYCODE_DOWN},
	    {Common::KEYCODE_KP3, Common::KEYCODE_PAGEDOWN},     {Common::KEYCODE_KP7, Common::KEYCODE_HOME},
	    {Common::KEYCODE_KP8, Common::KEYCODE_UP},           {Common::KEYCODE_KP9, Common::KEYCODE_PAGEUP},
	    {Common::KEYCODE_KP_PERIOD, Common::KEYCODE_DELETE},
	};
	if (!(state.flags & Common::KBD_NUM))
		for (const auto &k : kKeypad)
			if (key == k.pad)
				key = k.key;
	const int size = (int)_list.size();
	const bool extend = _multiSelectEnabled && (state.flags & Common::KBD_SHIFT);
	switch (key) {
		case Common::KEYCODE_RETURN:
		case Common::KEYCODE_KP_ENTER: {
			if (_multiSelectEnabled) {
				int marks = 0;
				for (bool m : _marks)
					marks += m;
				// Return acts on a single row; with several marked the key is taken but does
				// nothing.
				if (marks > 1)
					return true;
			}
			if (_selectedItem >= 0) {
				if (_editable && _lastKeyDown != Common::KEYCODE_RETURN && _lastKeyDown != Common::KEYCODE_KP_ENTER)
					startEditMode();
				else if (!_editable)
					sendCommand(kListCmdActivated, (uint32)_selectedItem);
			}
			scrollToCurrent();
			return true;
		}
		case Common::KEYCODE_BACKSPACE:
		case Common::KEYCODE_DELETE:
			// The row is not removed here; the receiver of the request decides.
			if (_selectedItem >= 0)
				sendCommand(kListCmdRemoveRequest, (uint32)_selectedItem);
			scrollToCurrent();
			return true;
		case Common::KEYCODE_DOWN:
			if (_selectedItem < size - 1)
				stepSelection(1, extend);
			return true;
		case Common::KEYCODE_UP:
			if (_selectedItem > 0)
				stepSelection(-1, extend);
			return true;
		case Common::KEYCODE_PAGEDOWN: {
			// One row less than a page, so that a row of the old page stays in sight: from row 5
			// with ten per page the target is 14.
			int target = _selectedItem + _entriesPerPage - 1;
			if (target >= size) {
				target = size - 1;
				scrollToEnd();
			}
			// Searches upwards from the target, so a header there yields the selectable row before
			// it; Page Up searches downwards for the same reason.
			for (int i = target; i >= 0; --i)
				if (isItemSelectable(i)) {
					selectFound(i);
					break;
				}
			return true;
		}
		case Common::KEYCODE_PAGEUP: {
			int target = _selectedItem - _entriesPerPage + 1;
			if (target < 0) {
				target = 0;
				scrollTo(0);
			}
			const int found = seekSelectable(*this, target, 1);
			if (found >= 0)
				selectFound(found);
			return true;
		}
		case Common::KEYCODE_HOME:
			clearSelection();
			scrollTo(0);
			selectFound(seekSelectable(*this, 0, 1));
			return true;
		case Common::KEYCODE_END:
			clearSelection();
			// For an empty list this passes -1, which scrollTo raises to 0, and the search below
			// then finds no row.
			scrollTo(size - 1);
			selectFound(seekSelectable(*this, size - 1, -1));
			return true;
		default:
			// Reports the key as not handled.
			return false;
	}
}

void ListWidget::quickSelect() {
	clearSelection();
	markSelectedItem(_selectedItem, false);
	const char *typed = _typedPrefix.c_str();
	// Done to the typed text and to each entry alike, as otherwise the two would be compared from
	// different words.
	if (_skipArticles)
		typed = Common::skipLeadingArticle(typed);
	int best = 0;
	int newSelection = _selectedItem;
	// Takes the row sharing the longest beginning with the typed text, relying on sorted rows.
	// Among Alpha, Beta, Bravo and Delta, "br" first takes Beta with one letter, then stops at
	// Bravo with two. "c" matches none and stops at Delta, the first row after it. If nothing
	// matches and no row sorts later, the selection stays.
	for (int i = 0; i < (int)_list.size(); ++i) {
		const Common::String entry = plainTextAt(i).encode();
		const char *e = entry.c_str();
		if (_skipArticles)
			e = Common::skipLeadingArticle(e);
		const char *p = typed;
		int match = 0;
		// The casts are needed because tolower is undefined for the negative values that bytes of
		// encoded non-ASCII text can have in a char.
		while (*p && *e && tolower((unsigned char)*e) == tolower((unsigned char)*p)) {
			++p;
			++e;
			++match;
		}
		// Sorted entries: the search stops at the first one past the typed text.
		const bool stop = !*p || (*e && tolower((unsigned char)*e) > tolower((unsigned char)*p));
		if (match > best || stop) {
			newSelection = i;
			best = match;
		}
		if (stop)
			break;
	}
	_selectedItem = newSelection;
	markSelectedItem(_selectedItem, true);
	scrollToCurrent();
}

// --- focus and editing ---

void ListWidget::setOnScreenKeyboard(bool on) {
	g_system->setFeatureState(OSystem::kFeatureVirtualKeyboard, on);
}

// Changes how marked rows are drawn, since drawRow takes its inversion from here; lostFocusWidget
// changes it back.
void ListWidget::receivedFocusWidget() {
	_inversion = ThemeEngine::kTextInversionFocus;
	markAsDirty();
}

void ListWidget::lostFocusWidget() {
	_inversion = ThemeEngine::kTextInversion;
	// Losing the focus gives up an edit: unlike endEditMode, nothing is written to the row and no
	// command is sent.
	_editMode = false;
	setOnScreenKeyboard(false);
	drawCaret(true, false);
	markAsDirty();
}

void ListWidget::startEditMode() {
	if (!_editable || _editMode || _selectedItem < 0)
		return;
	_editMode = true;
	// Editing works on the text without its codes. The string is set before the caret, whose place
	// at the end depends on its length.
	setEditString(plainTextAt(_selectedItem));
	_caretPos = (int)_editString.size();
	_editColor = ThemeEngine::kFontColorNormal;
	markAsDirty();
	setOnScreenKeyboard(true);
	sendCommand(kListCmdEditStarted, (uint32)_selectedItem);
}

void ListWidget::endEditMode() {
	if (!_editMode)
		return;
	// Cleared before the command goes out, so that its receiver finds editing already over.
	_editMode = false;
	if (_selectedItem >= 0 && _selectedItem < (int)_list.size())
		_list[_selectedItem] = _editString;
	setOnScreenKeyboard(false);
	sendCommand(kListCmdActivated, (uint32)_selectedItem);
}

void ListWidget::abortEditMode() {
	// Nothing is being edited without a selection.
	if (_selectedItem < 0) {
		_editMode = false;
		return;
	}
	// The row keeps its old text and no command is sent, which is the difference from endEditMode.
	_editMode = false;
	setOnScreenKeyboard(false);
}

int ListWidget::getCaretOffset() const {
	// Limits the caret to the string's length, so that the range built from the two pointers never
	// runs past its end.
	const Common::U32String before(_editString.c_str(), _editString.c_str() + MIN((int)_editString.size(), _caretPos));
	return textWidth(stripGUIformatting(before)) - _editScrollOffset;
}

// The area of the edited row's text, relative to the widget. drawRow takes its left and right
// edges for each row, so those must not depend on the selection.
Common::Rect ListWidget::getEditRect() const {
	const int rowH = getRowHeight();
	const int fontH = GuiManager::hasInstance() ? g_gui.getFontHeight() : 0;
	int left = _hlLeftPadding;
	int right = left + MAX(0, _w - _hlLeftPadding - _hlRightPadding - (_scrollBar->isVisible() ? _scrollBarWidth : 0));
	// The font's cell sits at the row's top, as the rows draw it (textAreaOfRow).
	const int top = (_selectedItem - _currentPos) * rowH + _topPadding;
	// The column is as wide as the highest number, so that all texts line up: 120 entries numbered
	// from 1 reserve the width of "120. ".
	if (_numbering >= 0 && GuiManager::hasInstance()) {
		const Common::U32String widest =
		    Common::U32String(Common::String::format("%2d. ", (int)(_numbering + (int)_list.size() - 1)));
		left += g_gui.getStringWidth(widest) + _leftPadding;
		// In a list too narrow for its numbers the rectangle becomes empty instead of inverted.
		if (right < left)
			right = left;
	}
	return Common::Rect(left, top, right, top + fontH);
}

// --- the in-text format ---

Common::U32String ListWidget::getThemeColor(byte r, byte g, byte b) {
	// An octal escape takes three digits at most, so the c after \001 is a character of its own.
	// Six hex digits follow, as 255, 128, 0 gives ff8000, and the readers below count on exactly
	// six.
	return Common::U32String(Common::String::format("\001c%02x%02x%02x", r, g, b));
}

Common::U32String ListWidget::getThemeColor(ThemeEngine::FontColor color) {
	switch (color) {
		case ThemeEngine::kFontColorNormal:
			return Common::U32String("\001C{normal}");
		case ThemeEngine::kFontColorAlternate:
			return Common::U32String("\001C{alternate}");
		default:
			// Read back by the overload below, this name draws a warning and becomes the normal
			// colour.
			return Common::U32String("\001C{unknown}");
	}
}

ThemeEngine::FontColor ListWidget::getThemeColor(const Common::U32String &color) {
	if (color == Common::U32String("normal"))
		return ThemeEngine::kFontColorNormal;
	if (color == Common::U32String("alternate"))
		return ThemeEngine::kFontColorAlternate;
	warning("ListWidget::getThemeColor(): Malformed color (\"%s\")", color.encode().c_str());
	return ThemeEngine::kFontColorNormal;
}

// Doubles the code character, so that foreign text comes out of stripGUIformatting unchanged
// instead of being read as codes.
Common::U32String ListWidget::escapeString(const Common::U32String &s) {
	Common::U32String out;
	for (char32_t c : s) {
		if (c == kEscape)
			out += kEscape;
		out += c;
	}
	return out;
}

// A character of a warning: '?' past the end, the character when it is printable ASCII.
static char shownChar(const Common::U32String &s, uint i) {
	if (i >= s.size())
		return '?';
	// The range is tested before the cast, so isPrint sees ASCII values alone.
	return s[i] < 0x80 && Common::isPrint((int)s[i]) ? (char)s[i] : '?';
}

// Returns what a reader would see: a colour code before "Hi" leaves "Hi", and a doubled code
// character leaves one.
Common::U32String ListWidget::stripGUIformatting(const Common::U32String &s) {
	Common::U32String out;
	const uint n = s.size();
	uint i = 0;
	while (i < n) {
		if (s[i] != kEscape) {
			out += s[i++];
			continue;
		}
		const uint code = i + 1;
		if (code < n && s[code] == 'C') {
			uint end = code + 1;
			// Runs to the closing brace; without one the rest of the text belongs to the code and
			// is dropped.
			while (end < n && s[end] != '}')
				++end;
			if (end >= n)
				break;
			i = end + 1;
		} else if (code < n && s[code] == 'c') {
			// A colour code with fewer than six characters after its letter is cut off, and the
			// text ends there.
			if (n - code - 1 < 6)
				break;
			i = code + 7;
		} else if (code < n && s[code] == kEscape) {
			out += kEscape;
			i = code + 1;
		} else {
			warning("Wrong string format (%c)", shownChar(s, code));
			// Just the code character is dropped from an unknown code and the character after it
			// is kept as text. At the end of the text this makes i equal to n and ends the loop.
			i = code;
		}
	}
	return out;
}

// Draws the text in runs of one colour, in the same rectangle each time and told apart by a
// growing offset.
void ListWidget::drawFormattedText(const Common::Rect &r, const Common::U32String &s,
                                   ThemeEngine::WidgetStateInfo state, Graphics::TextAlign align,
                                   ThemeEngine::TextInversionState inverted, int deltax, bool, int forcedColor,
                                   const Common::Rect &drawable) {
	ThemeEngine *theme = g_gui.theme();
	int color = ThemeEngine::kFontColorNormal;
	Common::U32String run;
	bool drewAny = false;
	auto flush = [&]() {
		theme->drawText(r, run, state, align, inverted, deltax, true, ThemeEngine::kFontStyleDefault,
		                (ThemeEngine::FontColor)color, true, drawable);
		// Moves the next run behind this one: with an offset of 4, runs 40 and 25 wide start at 4
		// and 44, and a third would start at 69.
		deltax += theme->getStringWidth(run);
		run.clear();
		drewAny = true;
	};
	const uint n = s.size();
	uint i = 0;
	while (i < n) {
		if (s[i] != kEscape) {
			run += s[i++];
			continue;
		}
		// Drawn before the code is read, so the text so far keeps the colour it was written under.
		if (!run.empty())
			flush();
		const uint code = i + 1;
		if (code < n && s[code] == 'C') {
			if (code + 1 >= n || s[code + 1] != '{') {
				// Outside text can carry this; it is drawn as text instead of ending the program.
				warning("ListWidget::drawFormattedText(): Malformatted \\001C color (%c)", shownChar(s, code + 1));
				i = code;
				continue;
			}
			uint end = code + 2;
			while (end < n && s[end] != '}')
				++end;
			const Common::U32String name(s.c_str() + code + 2, s.c_str() + end);
			color = forcedColor >= 0 ? forcedColor : getThemeColor(name);
			// An unclosed name reaches to the end of the text, and nothing after it is drawn.
			i = end < n ? end + 1 : n;
		} else if (code < n && s[code] == 'c') {
			if (n - code - 1 < 6)
				break;
			// Skips the letter and its six digits; the colour of the runs stays as it was.
			i = code + 7;
		} else if (code < n && s[code] == kEscape) {
			run += kEscape;
			i = code + 1;
		} else {
			warning("ListWidget::drawFormattedText(): Wrong string format (\\001%c)", shownChar(s, code));
			i = code;
		}
	}
	// Even an empty text makes one call, so the theme is still given the row's state and
	// inversion.
	if (!run.empty() || !drewAny)
		flush();
}

// --- drawing ---

// Where a row's text is drawn: the font's cell at the row's top rather than centred in it, since
// the big GUI font's '_' and descenders reach two rows below its cell, past a centred cell's
// margin. Centring in an area taller upwards by twice that margin puts the cell there; the row
// itself stays the limit of all that is drawn.
static Common::Rect textAreaOfRow(const Common::Rect &row) {
	const int fontH = g_gui.getFontHeight();
	// For a row of 20 from y 100 and a font of 14 the margin is 3, and the area runs from 94 to
	// 120. Centring 14 in these 26 leaves 6 above, which puts the cell at 100, the row's top.
	const int margin = row.height() > fontH ? (row.height() - fontH) >> 1 : 0;
	return Common::Rect(row.left, row.top - 2 * margin, row.right, row.bottom);
}

void ListWidget::drawWidget() {
	ThemeEngine *theme = g_gui.theme();
	theme->drawWidgetBackground(Common::Rect(_x, _y, _x + _w, _y + _h), ThemeEngine::kWidgetBackgroundBorder);
	const Common::Rect clip(_x, _y + _topPadding, _x + _w - _scrollBarWidth, _y + _h - _bottomPadding);
	// The list narrows the clip it finds and never widens it; the old one must be put back below,
	// before the edit field is drawn.
	const Common::Rect old = theme->swapClipRect(clip.findIntersectingRect(theme->getClipRect()));
	const int rowH = getRowHeight();
	const int first = MAX(0, (int)_scrollPos / rowH);
	// Above the first row the rubber band moves the rows down.
	const int offset = _scrollPos < 0 ? (int)_scrollPos : (int)_scrollPos % rowH;
	// One row more than a page is drawn to fill the gap left by a partly scrolled first row:
	// offset 35 with rows of 16 starts with row 2, 3 pixels above the top. An offset of -10 starts
	// row 0 ten pixels lower.
	for (int i = 0; i <= _entriesPerPage && first + i < (int)_list.size(); ++i)
		drawRow(first + i, _y + _topPadding + i * rowH - offset);
	theme->swapClipRect(old);
	if (_editMode)
		EditableWidget::drawWidget();
}

void ListWidget::drawRow(int pos, int y) {
	ThemeEngine *theme = g_gui.theme();
	const int rowH = getRowHeight();
	const Common::Rect edit = getEditRect();
	const ThemeEngine::TextInversionState inverted = isItemSelected(pos) ? _inversion : ThemeEngine::kTextInversionNone;
	const ThemeEngine::WidgetStateInfo state = getItemState(pos);
	// Just the columns come from the edit rectangle; the height is that of the row, as y is given
	// by the caller.
	Common::Rect r(_x + edit.left, y, _x + edit.right, y + rowH);
	int pad = _leftPadding;
	if (!g_gui.useRTL()) {
		if (_numbering >= 0) {
			const Common::U32String number = Common::U32String(Common::String::format("%2d. ", pos + _numbering));
			const Common::Rect cell(_x + _hlLeftPadding, y, _x + _leftPadding + edit.left, y + rowH);
			theme->drawText(textAreaOfRow(cell), number, state, Graphics::kTextAlignLeft, inverted, _leftPadding, true,
			                ThemeEngine::kFontStyleDefault, ThemeEngine::kFontColorNormal, true, cell);
			// With numbers shown, edit.left already contains the left padding, and adding it again
			// would shift the text.
			pad = 0;
		}
	} else {
		// From right to left the bar stands on the left, so the rows move over by its width.
		if (_scrollBar->isVisible())
			r.translate(_scrollBarWidth, 0);
		if (_numbering >= 0) {
			const int numberW = _leftPadding + edit.left - _hlLeftPadding;
			// The text makes room on its right, where the number goes, with the dot in front of
			// it.
			r.translate(-numberW, 0);
			const Common::U32String number = Common::U32String(Common::String::format(" .%2d", pos + _numbering));
			const Common::Rect cell(r.right, y, r.right + numberW, y + rowH);
			theme->drawText(textAreaOfRow(cell), number, state, Graphics::kTextAlignLeft, inverted, 0, true,
			                ThemeEngine::kFontStyleDefault, ThemeEngine::kFontColorNormal, true, cell);
			pad = 0;
		}
	}
	drawRowText(pos, r, pad, state, inverted);
}

void ListWidget::drawRowText(int pos, const Common::Rect &r, int pad, ThemeEngine::WidgetStateInfo state,
                             ThemeEngine::TextInversionState inverted) {
	if (pos == _selectedItem && _editMode) {
		// Done before the text is drawn, since _editScrollOffset is used in the call below to keep
		// the text in step with the caret.
		adjustOffset();
		drawFormattedText(textAreaOfRow(r), _editString, state, _drawAlign, inverted, pad - _editScrollOffset, true,
		                  _editColor, r);
	} else {
		// The -1 forces no colour, so the codes in the entry take effect. The row itself is passed
		// as the limit, because the text area reaches above it.
		drawFormattedText(textAreaOfRow(r), _list[pos], state, _drawAlign, inverted, pad, true, -1, r);
	}
}

} // namespace GUI

/*
 * Shows a flat list of entries as foldable groups by turning it into rows of headers and members.
 * groupByAttribute() numbers the distinct attribute values, and sortGroups() writes the rows:
 * _list holds their texts, and _indexMap says at the same position what a row stands for. A value
 * from 0 up is an index into _dataList; -2 and below is the header of group -2 - value. Folding
 * rebuilds the rows, so row numbers do not survive it, while data indices and group numbers do.
 * New entries need setList(), setAttributeValues() and groupByAttribute(), in that order.
 */
#include "gui/widgets/groupedlist.h"

#include "common/config-manager.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/tokenizer.h"
#include "common/translation.h"
#include "gui/gui-manager.h"
#include "gui/widgets/scrollbar.h"

#include <string.h>

namespace GUI {

GroupedListWidget::GroupedListWidget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip,
                                     uint32 cmd)
    : ListWidget(boss, name, tooltip, cmd) {
	init();
}

GroupedListWidget::GroupedListWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &tooltip,
                                     uint32 cmd)
    : ListWidget(boss, x, y, w, h, tooltip, cmd) {
	init();
}

void GroupedListWidget::init() {
	_groupsVisible = true;
	_mappedView = true;
	// Return activates: the entries are not edited here.
	_editable = false;
}

// The base class goes first because the grouping reads _dataList. Attribute values match entries
// by position, so the old ones are dropped and the new list starts as the single group "All".
void GroupedListWidget::setList(const Common::U32StringArray &list) {
	ListWidget::setList(list);
	_attributeValues.clear();
	groupByAttribute();
	scrollBarRecalc();
}

// Does not regroup: the rows stay as they are until groupByAttribute() runs. An empty array is
// accepted and leads to the single group "All".
void GroupedListWidget::setAttributeValues(const Common::U32StringArray &values) {
	// A count that does not fit the entries would group the wrong ones: none are grouped.
	if (!values.empty() && values.size() != _dataList.size()) {
		warning("GroupedListWidget::setAttributeValues(): %u values for %u entries", (uint)values.size(),
		        (uint)_dataList.size());
		_attributeValues.clear();
		return;
	}
	_attributeValues = values;
}

// Groups are numbered in order of first appearance, and _groupExpanded and _itemsOfGroup are
// indexed by that number. Values "b", "a", "b" make b group 0 with entries 0 and 2, and a group 1
// with entry 1. Groups start open, so a stored fold state has to be loaded after this.
void GroupedListWidget::groupByAttribute() {
	_groupExpanded.clear();
	_groupHeaders.clear();
	_groupValueIndex.clear();
	_itemsOfGroup.clear();
	if (_attributeValues.empty()) {
		_groupValueIndex[_("All").encode()] = 0;
		_groupHeaders.push_back(_("All"));
		_groupExpanded.push_back(true);
		_itemsOfGroup.push_back(Common::Array<int>());
		for (uint i = 0; i < _dataList.size(); ++i)
			_itemsOfGroup[0].push_back((int)i);
	} else {
		// Reading _attributeValues[i] relies on the count check in setAttributeValues() and on
		// setList() dropping old values.
		for (uint i = 0; i < _dataList.size(); ++i) {
			const Common::String key = _attributeValues[i].encode();
			if (!_groupValueIndex.contains(key)) {
				_groupValueIndex[key] = (int)_groupHeaders.size();
				_groupHeaders.push_back(_attributeValues[i]);
				_groupExpanded.push_back(true);
				_itemsOfGroup.push_back(Common::Array<int>());
			}
			_itemsOfGroup[_groupValueIndex[key]].push_back((int)i);
		}
	}
	sortGroups();
}

// Byte-wise on UTF-8, the empty name last.
static bool groupNameLess(const Common::U32String &a, const Common::U32String &b) {
	// Two empty names give false both ways, as a sort needs for equals. Below, byte order puts
	// "Zork" before "alpha".
	if (a.empty() || b.empty())
		return !a.empty() && b.empty();
	return strcmp(a.encode().c_str(), b.encode().c_str()) < 0;
}

// With a as group 1 holding entry 1 and b as group 0 holding entries 0 and 2, _indexMap becomes
// -3, 1, -2, 0, 2. Header codes start at -2 because -1 stands for "none". The selection is a row
// number, so it is dropped here; clickRow() carries it over.
void GroupedListWidget::sortGroups() {
	_list.clear();
	_indexMap.clear();
	// Sorting moves the names but not the group numbers, hence the lookup by name below. The order
	// follows the raw values, not the metadata names that are shown.
	Common::sort(_groupHeaders.begin(), _groupHeaders.end(), groupNameLess);
	for (const Common::U32String &name : _groupHeaders) {
		const Common::String key = name.encode();
		Common::U32String title = name;
		if (_metadataNames.contains(key))
			title = Common::U32String(_metadataNames[key]);
		const int g = _groupValueIndex[key];
		if (_groupsVisible) {
			_indexMap.push_back(-2 - g);
			title.toUppercase();
			_list.push_back(_groupHeaderPrefix + title + _groupHeaderSuffix);
		}
		// A folded group holds back its entries even when headers are switched off.
		if (_groupExpanded[g])
			for (int idx : _itemsOfGroup[g]) {
				_list.push_back(_dataList[idx].text);
				_indexMap.push_back(idx);
			}
	}
	_selectedItem = -1;
	// There may be fewer rows now, so the position is clamped before the pixel offset is derived
	// from it: row 3 at a row height of 20 gives 60. Bar and scroller get the same offset to stay
	// in step.
	clampCurrentPos();
	scrollBarRecalc();
	_scrollPos = (float)(_currentPos * getRowHeight());
	_scrollBar->_currentPos = (int)_scrollPos;
	_scroller->setPosition(_scrollPos, false);
	_scrollBar->recalc();
	// The bar may have come or gone: the whole dialog is drawn again.
	markAsDirty();
	if (GuiManager::hasInstance())
		g_gui.scheduleTopDialogRedraw();
}

void GroupedListWidget::toggleGroup(int groupId) {
	if (groupId < 0 || groupId >= (int)_groupExpanded.size())
		return;
	_groupExpanded[groupId] = !_groupExpanded[groupId];
	sortGroups();
}

static Common::String groupKey(const Common::U32String &groupName) {
	return Settings::kFoldedGroupsFamily.prefix + groupName.encode();
}

// Works on tables passed in, not on a widget; GridWidget keeps tables of the same types. The text
// is written even when no group is folded, so that it replaces an earlier state.
void storeFoldedGroups(const Common::U32String &groupName, const Common::U32StringArray &values,
                       const Common::HashMap<Common::String, int> &index, const Common::Array<bool> &expanded) {
	Common::String text;
	for (const Common::U32String &value : values) {
		const Common::String key = value.encode();
		const int g = index.contains(key) ? index.getVal(key) : -1;
		// An empty name would leave no word for the tokenizer to find, so it gets a word of its
		// own that loadFoldedGroups() turns back.
		if (g >= 0 && g < (int)expanded.size() && !expanded[g])
			text += (key.empty() ? Common::String("unnamed") : key) + " ";
	}
	ConfMan.set(groupKey(groupName), text, Common::ConfigManager::kApplicationDomain);
	ConfMan.flushToDisk();
}

// Folds the groups it finds stored but opens none, so expanded has to arrive with its groups open.
// Names without a group are passed over. False means that nothing was stored and expanded is
// unchanged.
bool loadFoldedGroups(const Common::U32String &groupName, const Common::HashMap<Common::String, int> &index,
                      Common::Array<bool> &expanded) {
	const Common::String key = groupKey(groupName);
	if (!ConfMan.hasKey(key, Common::ConfigManager::kApplicationDomain))
		return false;
	Common::StringTokenizer words(ConfMan.get(key, Common::ConfigManager::kApplicationDomain), " \t\r\n\f\v");
	while (!words.empty()) {
		Common::String word = words.nextToken();
		if (word == "unnamed")
			word.clear();
		const int g = index.contains(word) ? index.getVal(word) : -1;
		if (g >= 0 && g < (int)expanded.size())
			expanded[g] = false;
	}
	return true;
}

void GroupedListWidget::saveClosedGroups(const Common::U32String &groupName) {
	storeFoldedGroups(groupName, _groupHeaders, _groupValueIndex, _groupExpanded);
}

void GroupedListWidget::loadClosedGroups(const Common::U32String &groupName) {
	if (loadFoldedGroups(groupName, _groupValueIndex, _groupExpanded))
		sortGroups();
}

void GroupedListWidget::setFilter(const Common::U32String &filter, bool redraw) {
	if (!takeFilter(filter))
		return;
	// Without a filter the rows come from the groups again, with their fold state.
	if (_filter.empty())
		sortGroups();
	else
		filterEntries();
	filteredViewToTop(redraw);
}

// Takes a row but returns a data index. A row past the end counts as the last one; the search runs
// down first, then up. With _indexMap at -3, 1, -2, row 2 is a header with nothing below it, so
// row 1 is chosen.
int GroupedListWidget::findSelectableItem(int pos) const {
	const int rows = (int)_list.size();
	if (pos < 0 || rows == 0)
		return -1;
	pos = MIN(pos, rows - 1);
	for (int i = pos; i < rows; ++i)
		if (isItemSelectable(i))
			return dataIndexAt(i);
	for (int i = pos - 1; i >= 0; --i)
		if (isItemSelectable(i))
			return dataIndexAt(i);
	return -1;
}

// Marks go by data index: missing ones count as unmarked, surplus ones are ignored. Position and
// range anchor follow the marked rows in the view, so an entry in a folded group has no influence
// on them.
void GroupedListWidget::setSelectedItems(const Common::Array<bool> &marks) {
	_marks.clear();
	_marks.resize(_dataList.size());
	for (uint i = 0; i < _marks.size(); ++i)
		_marks[i] = i < marks.size() && marks[i];
	_selectedItem = _rangeAnchor = -1;
	int firstRow = -1, lastRow = -1;
	for (int i = 0; i < (int)_list.size(); ++i)
		if (isItemSelected(i)) {
			if (firstRow < 0)
				firstRow = i;
			lastRow = i;
		}
	_selectedItem = _rangeAnchor = firstRow;
	// With 10 rows to a page, a single row 25 puts the top at 20, and rows 20 to 24 put it at 17.
	// A span that does not fit starts at its first row. Row 2 alone gives -3, which is why the
	// clamp comes before the pixel offset.
	if (firstRow < 0 || _entriesPerPage < 1)
		_currentPos = 0;
	else if (firstRow == lastRow)
		_currentPos = firstRow - _entriesPerPage / 2;
	else if (lastRow - firstRow < _entriesPerPage)
		_currentPos = (firstRow + lastRow) / 2 - _entriesPerPage / 2;
	else
		_currentPos = firstRow;
	clampCurrentPos();
	_scrollPos = (float)(_currentPos * getRowHeight());
	_scroller->setPosition(_scrollPos, false);
	scrollBarRecalc();
	markAsDirty();
}

bool GroupedListWidget::isItemSelectable(int item) const {
	if (item < 0 || item >= (int)_list.size())
		return false;
	return !_groupsVisible || !isGroupHeader(item);
}

// error() does not return, so this must not be reached; init() clears _editable for that reason.
void GroupedListWidget::startEditMode() {
	error("Edit mode is not supported for Grouped Lists");
}

void GroupedListWidget::handleMouseDown(int x, int y, int button, int clickCount) {
	if (button == 1) {
		ListWidget::handleMouseDown(x, y, button, clickCount);
		return;
	}
	// Buttons other than the first just reset the press and drag state here, without the base
	// class's handling of a press.
	if (!isEnabled())
		return;
	_mouseDown = true;
	_isDragging = false;
	_dragLastY = 0;
	if (_editMode)
		abortEditMode();
}

// Folding shifts the rows, so the selection is remembered by data index and looked up again
// afterwards. With _indexMap at -3, 1, -2, 0, 2 and entry 0 selected in row 3, folding group 1
// leaves -3, -2, 0, 2, and the entry is found in row 2.
void GroupedListWidget::clickRow(int item) {
	if (_groupsVisible && isGroupHeader(item)) {
		const int selected = getSelected();
		if (selected >= 0)
			ListWidget::clearSelection();
		toggleGroup(-2 - _indexMap[item]);
		if (selected >= 0) {
			// The entry keeps its selection where it moved, or loses it with its group.
			_selectedItem = findDataIndex(selected);
			if (_selectedItem >= 0)
				markSelectedItem(_selectedItem, true);
			// When the entry vanished with its group, -1 is sent as 0xFFFFFFFF, so a receiver has
			// to cast it back to int.
			sendCommand(kListCmdSelectionChanged, (uint32)_selectedItem);
		}
	} else {
		selectRowByClick(item);
	}
	applyScrollPos();
}

void GroupedListWidget::drawRow(int pos, int y) {
	if (!_groupsVisible) {
		ListWidget::drawRow(pos, y);
		return;
	}
	ThemeEngine *theme = g_gui.theme();
	const int rowH = getRowHeight();
	const int fontH = g_gui.getFontHeight();
	const Common::Rect edit = getEditRect();
	const bool header = isGroupHeader(pos);
	const ThemeEngine::TextInversionState inverted = isItemSelected(pos) ? _inversion : ThemeEngine::kTextInversionNone;
	// Headers and entries both start one font height further in, which leaves room for the fold
	// indicator. MAX keeps the right edge from falling left of the left one in a narrow widget.
	int left = _x + edit.left + _leftPadding + fontH;
	int right = MAX(left, _x + edit.right - (header ? 0 : _rightPadding));
	if (header) {
		// A theme whose highlight inset exceeds the font height gets an empty indicator.
		const int indLeft = _x + _leftPadding + _hlLeftPadding;
		const int indRight = MAX(indLeft, _x + _leftPadding + fontH);
		// The group number comes from the row's code because _groupExpanded is not in display
		// order: code -3 reads flag 1.
		theme->drawFoldIndicator(Common::Rect(indLeft, y, indRight, y + rowH), _groupExpanded[-2 - _indexMap[pos]]);
	}
	drawRowText(pos, Common::Rect(left, y, right, y + rowH), 0, getItemState(pos), inverted);
}

} // namespace GUI

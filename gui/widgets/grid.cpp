/*
 * Shows a scrollable grid of entries under foldable group headers, using cells only for the part
 * in view. setEntryList(), setAttributeValues() and groupEntries() fill the data in that order;
 * sortGroups() then builds the displayed list, which points into the data and header arrays.
 * Sizes, positions, the visible range, thumbnails and cells are derived from that list, each step
 * relying on the one before. Mouse, wheel and scroll bar input changes _scrollPos, and
 * updateGrid() brings the cells in line with it.
 */
#include "gui/widgets/grid.h"

#include "common/config-manager.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/tokenizer.h"
#include "gui/gui-manager.h"
#include "gui/kinetic-scroller.h"
#include "gui/theme-eval.h"
#include "gui/widgets/groupedlist.h"
#include "gui/widgets/scrollbar.h"

#include <algorithm>
#include <cstdlib>

namespace GUI {

namespace {

const char kWhiteSpace[] = " \t\r\n\f\v";

int fontHeight() {
	// Without a theme the height is 0, which lets init() compute its first sizes at any time; the
	// reflow computes them again.
	return g_gui.theme() ? g_gui.theme()->getFontHeight(ThemeEngine::kFontStyleDefault) : 0;
}

// A value below 1 reads 1; one that does not parse warns and reads the default of 4.
int itemsPerRowSetting() {
	const Common::String raw = ConfMan.get(Settings::kGridItemsPerRow);
	char *end = nullptr;
	const long v = raw.empty() ? 4 : strtol(raw.c_str(), &end, 10);
	if (!raw.empty() && (end == raw.c_str() || *end != 0)) {
		warning("GridWidget: \"grid_items_per_row\" is '%s', not a number; 4 is used", raw.c_str());
		return 4;
	}
	// An empty setting arrives here as 4. Text such as "12x" was refused above because parsing
	// stopped before its end, and a huge number ends at the cap of 1000.
	return v < 1 ? 1 : v > 1000 ? 1000 : (int)v;
}

} // namespace

// A plain substring test. Both sides are already lower case: setFilter() converts the words and
// sortGroups() the title.
bool matchTitle(void *, int, const Common::U32String &title, const Common::U32String &word) {
	return title.contains(word);
}

GridWidget::GridWidget(GuiObject *boss, const Common::String &name)
    : ContainerWidget(boss, name), CommandSender(dynamic_cast<CommandReceiver *>(boss)) {
	init();
}

GridWidget::GridWidget(GuiObject *boss, int x, int y, int w, int h)
    : ContainerWidget(boss, x, y, w, h), CommandSender(dynamic_cast<CommandReceiver *>(boss)) {
	init();
}

void GridWidget::init() {
	_scrollBar = nullptr;
	_scrollBarWidth = 0;
	_scrollWindowHeight = 0;
	_scrollWindowWidth = 0;
	_scrollPos = 0;
	_innerHeight = 0;
	_thumbnailHeight = 0;
	_thumbnailWidth = 0;
	_flagIconHeight = 0;
	_flagIconWidth = 0;
	_platformIconHeight = 0;
	_platformIconWidth = 0;
	_extraIconHeight = 0;
	_extraIconWidth = 0;
	_gridXSpacing = 0;
	_gridYSpacing = 0;
	_rows = 0;
	_itemsPerRow = 0;
	_firstVisibleItem = 0;
	_lastVisibleItem = 0;
	_isGridInvalid = true;
	_gridMarginX = 0;
	_gridMarginY = 0;
	_gridHeaderHeight = 0;
	_gridHeaderWidth = 0;
	_trayHeight = 0;
	_multiSelectEnabled = false;
	_filterMatcher = matchTitle;
	_filterMatcherArg = nullptr;
	_isMouseDown = false;
	_isDragging = false;
	_clickPending = false;
	_dragStartY = 0;
	_dragLastY = 0;
	_scroller = new KineticScroller;
	_pressStoppedScroll = false;
	_hoveredItem = nullptr;
	_gridItemHeight = 0;
	_gridItemWidth = 0;
	_itemXGap = 0;
	_itemYGap = 0;
	// No thumbnail margin from the theme is expected to equal -1, so the first reflow sees a
	// change and builds the pictures.
	_thumbnailMargin = -1;
	_isTitlesVisible = false;
	_selectedEntry = nullptr;
	_lastSelectedEntryID = -1;
	_tray = nullptr;
	_scrollBar = new ScrollBarWidget(this, 0, 0, 0, 0);
	_scrollBar->setTarget(this);
	_gridHeaderHeight = fontHeight() + 2;
	_trayHeight = fontHeight() * 3 + 6;
	setFlags(kWidgetTracksMouse | kWidgetInterceptsChildMouse);
}

GridWidget::~GridWidget() {
	// The boss may still have this grid registered from a running scroll and would otherwise tick
	// a deleted widget.
	if (_boss)
		_boss->unregisterTickleWidget(this);
	delete _scroller;
}

void GridWidget::destroyItems() {
	for (GridItemWidget *item : _gridItems) {
		// A cell is unlinked from the grid's children before it is deleted. _hoveredItem is
		// cleared below because it may point to one of these cells.
		removeWidget(item);
		delete item;
	}
	_gridItems.clear();
	_hoveredItem = nullptr;
}

// --- entries and groups ---

void GridWidget::setEntryList(const Common::Array<GridItemInfo> &list) {
	// The sorted and visible lists hold pointers into the data and header arrays, so they are
	// emptied together with them. They stay empty until the groups are built again.
	_dataEntryList.clear();
	_headerEntryList.clear();
	_sortedEntryList.clear();
	_visibleEntryList.clear();
	_isGridInvalid = true;
	_selectedEntry = nullptr;
	_selectedEntries = Common::Array<bool>(list.size(), false);
	for (const GridItemInfo &e : list)
		_dataEntryList.push_back(e);
	// Existing cells still point to the old entries; the reflow deletes them.
	if (!_gridItems.empty())
		reflowLayout();
}

void GridWidget::setAttributeValues(const Common::U32StringArray &attrs) {
	// Value i goes to entry i of the last setEntryList(), so the counts must match. The values
	// take effect at the next groupEntries().
	assert(attrs.size() == _dataEntryList.size());
	for (uint i = 0; i < attrs.size(); ++i)
		_dataEntryList[i].attribute = attrs[i].encode();
}

// A group's id is the order in which its value first appears: "B", "A", "B" gives B id 0 with
// entries 0 and 2, and A id 1 with entry 1. Sorting the headers later does not change the ids, so
// _groupExpanded and _itemsOfGroup stay valid. Each group starts open.
void GridWidget::groupEntries() {
	_groupExpanded.clear();
	_groupHeaders.clear();
	_groupValueIndex.clear();
	_itemsOfGroup.clear();
	for (uint k = 0; k < _dataEntryList.size(); ++k) {
		const Common::String &value = _dataEntryList[k].attribute;
		if (!_groupValueIndex.contains(value)) {
			_groupValueIndex[value] = (int)_groupHeaders.size();
			_groupHeaders.push_back(value.decode());
			_groupExpanded.push_back(true);
		}
		_itemsOfGroup[_groupValueIndex[value]].push_back((int)k);
	}
	sortGroups();
}

// Rebuilds the displayed list and what depends on it. With a filter, the list holds the entries
// that match every word, in data order, without headers and regardless of closed groups; otherwise
// it holds the sorted headers, each followed by its entries if open.
void GridWidget::sortGroups() {
	const int oldHeight = _innerHeight;
	_sortedEntryList.clear();
	_headerEntryList.clear();
	_visibleEntryList.clear();

	if (!_filter.empty()) {
		Common::U32StringArray words;
		Common::U32StringTokenizer tok(_filter, Common::U32String(kWhiteSpace));
		while (!tok.empty())
			words.push_back(tok.nextToken());
		for (GridItemInfo &e : _dataEntryList) {
			Common::U32String title = e.title.decode();
			title.toLowercase();
			bool all = true;
			for (const Common::U32String &w : words)
				if (!_filterMatcher(_filterMatcherArg, e.entryID, title, w)) {
					all = false;
					break;
				}
			if (all)
				_sortedEntryList.push_back(&e);
		}
	} else {
		std::stable_sort(_groupHeaders.begin(), _groupHeaders.end(),
		                 [](const Common::U32String &a, const Common::U32String &b) {
			                 // The empty value sorts last: "", "b", "a" becomes "a", "b", "". Two
			                 // empty values compare as equal, as the sort requires.
			                 if (a.empty() || b.empty())
				                 return !a.empty() && b.empty();
			                 return a < b;
		                 });
		// Reserved first: the sorted list points into it.
		_headerEntryList.reserve(_groupHeaders.size());
		for (const Common::U32String &value : _groupHeaders) {
			const Common::String utf8 = value.encode();
			// The metadata name is only for display; the group is still looked up by its raw
			// value.
			const Common::String name = _metadataNames.contains(utf8) ? _metadataNames[utf8] : utf8;
			const int g = _groupValueIndex[utf8];
			GridItemInfo header;
			header.isHeader = true;
			header.isValid = true;
			// For a header this is the group's id, which can equal the id of a real entry. That is
			// why the lookups below skip headers.
			header.entryID = g;
			header.title = (_groupHeaderPrefix + name.decode() + _groupHeaderSuffix).encode();
			header.description = header.title;
			_headerEntryList.push_back(header);
			_sortedEntryList.push_back(&_headerEntryList.back());
			if (_groupExpanded[g])
				for (int k : _itemsOfGroup[g])
					_sortedEntryList.push_back(&_dataEntryList[k]);
		}
	}

	calcEntrySizes();
	calcEntryPositions();
	// The same index range may now hold other entries, so the visible list must be rebuilt even if
	// its first and last index do not change.
	_isGridInvalid = true;
	updateScrollbar();
	// Thumbnails are loaded before the cells are assigned, because each cell takes its picture
	// from the cache at that moment.
	if (updateVisibleEntries())
		reloadThumbnails();
	assignEntriesToItems();

	const int v = _scrollBar->_entriesPerPage;
	// The content has crossed the page height, so the need for a scroll bar changes: a page of 400
	// with content going from 600 to 300 takes the first case. The whole dialog is then redrawn,
	// not just the grid.
	if ((v < oldHeight && v > _innerHeight) || (v > oldHeight && v < _innerHeight))
		g_gui.scheduleTopDialogRedraw();
	else
		markAsDirty();
}

void GridWidget::saveClosedGroups(const Common::U32String &groupName) {
	storeFoldedGroups(groupName, _groupHeaders, _groupValueIndex, _groupExpanded);
}

void GridWidget::loadClosedGroups(const Common::U32String &groupName) {
	// This has to follow groupEntries(), which builds the value index and opens each group again.
	if (loadFoldedGroups(groupName, _groupValueIndex, _groupExpanded))
		sortGroups();
}

void GridWidget::setFilter(const Common::U32String &filter) {
	Common::U32String lower = filter;
	lower.toLowercase();
	if (lower == _filter)
		return;
	_filter = lower;
	// The old offset and selection belong to another list, so the filtered one starts at the top
	// with nothing selected.
	_scrollPos = 0;
	_selectedEntry = nullptr;
	sortGroups();
}

void GridWidget::toggleGroup(int groupID) {
	if (groupID < 0 || groupID >= (int)_groupExpanded.size())
		return;
	_groupExpanded[groupID] = !_groupExpanded[groupID];
	sortGroups();
	// This deletes the cells and makes new ones; a cell whose click led here must not be used
	// afterwards.
	reflowLayout();
}

// --- positions and marks ---

GridItemInfo *GridWidget::findGameEntry(int entryID) const {
	// Only the displayed list is searched, so an entry in a closed group or one filtered out gives
	// null.
	for (GridItemInfo *e : _sortedEntryList)
		if (!e->isHeader && e->entryID == entryID)
			return e;
	return nullptr;
}

// Counts entries in displayed order without headers: in header, entry 7, header, entry 3, the
// entry with id 3 is at position 1.
int GridWidget::getVisualPos(int entryID) const {
	int count = 0;
	for (const GridItemInfo *e : _sortedEntryList) {
		if (e->isHeader)
			continue;
		if (e->entryID == entryID)
			return count;
		++count;
	}
	return -1;
}

int GridWidget::getEntryAtVisualPos(int pos) const {
	int count = 0;
	for (const GridItemInfo *e : _sortedEntryList) {
		if (e->isHeader)
			continue;
		if (count == pos)
			return e->entryID;
		++count;
	}
	return count == pos && !_sortedEntryList.empty() ? _sortedEntryList.back()->entryID : -1;
}

// Both ends are included and may come in either order: 5 and 2 mark positions 2 to 5. Marks
// outside the range are left as they are.
void GridWidget::selectRange(int a, int b) {
	const int lo = MIN(a, b), hi = MAX(a, b);
	int pos = 0;
	for (const GridItemInfo *e : _sortedEntryList) {
		if (e->isHeader)
			continue;
		if (pos >= lo && pos <= hi && e->entryID >= 0)
			markSelected(e->entryID, true);
		++pos;
	}
}

void GridWidget::markSelected(int entryID, bool flag) {
	if (entryID < 0)
		return;
	// The marks are indexed by entry id, which may exceed the number of entries, so the array
	// grows when needed.
	if (entryID >= (int)_selectedEntries.size())
		_selectedEntries.resize(entryID + 1, false);
	_selectedEntries[entryID] = flag;
}

bool GridWidget::isMarkedSelected(int entryID) const {
	return entryID >= 0 && entryID < (int)_selectedEntries.size() && _selectedEntries[entryID];
}

void GridWidget::clearSelection() {
	for (uint i = 0; i < _selectedEntries.size(); ++i)
		_selectedEntries[i] = false;
}

// --- layout ---

void GridWidget::reflowLayout() {
	GuiObject::reflowLayout();
	destroyItems();
	// The old sizes are kept to tell below whether the pictures must be loaded again.
	const int oldW = _thumbnailWidth, oldH = _thumbnailHeight, oldMargin = _thumbnailMargin;

	_scrollWindowHeight = _h;
	_scrollWindowWidth = _w;
	_itemsPerRow = itemsPerRowSetting();

	ThemeEval *eval = g_gui.xmlEval();
	const float scale = g_gui.getScaleFactor();
	_gridXSpacing = (int)(eval->getVar("Globals.Grid.XSpacing") * scale + 0.5f);
	_gridYSpacing = (int)(eval->getVar("Globals.Grid.YSpacing") * scale + 0.5f);
	_isTitlesVisible = eval->getVar("Globals.Grid.ShowTitles") != 0;
	_scrollBarWidth = eval->getVar("Globals.Scrollbar.Width", 0);
	_thumbnailMargin = eval->getVar("Globals.Grid.ThumbnailMargin", 0);

	_gridMarginX = _gridXSpacing;
	_gridMarginY = _gridYSpacing;
	_itemYGap = _gridYSpacing;

	// One spacing is set aside per item: a width of 800, spacing 10, a bar of 20 and 4 per row
	// leave 760, and thumbnails of 760 / 4 - 10 = 180.
	const int available = (int)_w - 2 * _gridXSpacing - _scrollBarWidth;
	int t = available / _itemsPerRow - _gridXSpacing;
	const int minimum = (int)(36 * scale + 0.5f);
	// Below the minimum the row holds fewer items instead. At scale 1 with a width of 120 in the
	// same setup, 80 pixels are left and 10 per thumbnail is too small, so it becomes 36 and 80 /
	// 46 gives one per row.
	if (t < minimum) {
		t = minimum;
		_itemsPerRow = MAX(1, available / (minimum + _gridXSpacing));
	}
	_thumbnailWidth = _thumbnailHeight = t;

	_flagIconHeight = t / 8;
	_flagIconWidth = t / 4;
	_platformIconHeight = _platformIconWidth = t / 6;
	_extraIconHeight = _extraIconWidth = t;

	// Loading and scaling are costly, so a reflow that keeps the thumbnail size and margin keeps
	// the pictures.
	if (t != oldW || t != oldH || _thumbnailMargin != oldMargin)
		rebuildPictures();

	const int fh = fontHeight();
	_trayHeight = 3 * fh + 6;
	// Room for two title lines, whatever an entry uses; scrolling counts with this height, while
	// calcEntrySizes() gives each entry its own.
	_gridItemHeight = _isTitlesVisible ? t + 2 * (fh + 2) : t;
	_gridItemWidth = t;
	// The width left over is shared among the gaps beside and between the items, but a gap is
	// never less than the spacing.
	_itemXGap =
	    MAX(_gridXSpacing, ((int)_w - _scrollBarWidth - 2 * _gridMarginX - t * _itemsPerRow) / (_itemsPerRow + 1));

	calcEntrySizes();
	calcEntryPositions();
	_scrollBar->setPos((int)_w - _scrollBarWidth, 0);
	_scrollBar->setSize(_scrollBarWidth, _h);
	if (updateVisibleEntries())
		reloadThumbnails();
	assignEntriesToItems();
	if (_selectedEntry)
		scrollToEntry(_selectedEntry->entryID);
	updateScrollbar();
	markAsDirty();
}

void GridWidget::calcEntrySizes() {
	const int fh = fontHeight();
	_gridHeaderHeight = fh + 2;
	_gridHeaderWidth = (int)_w - _scrollBarWidth - 2 * _gridMarginX;
	const Graphics::Font *font = g_gui.theme() ? g_gui.theme()->getFont(ThemeEngine::kFontStyleDefault) : nullptr;
	for (GridItemInfo *e : _sortedEntryList) {
		if (e->isHeader) {
			e->w = _gridHeaderWidth;
			e->h = _gridHeaderHeight;
			continue;
		}
		// A cell is only as high as its title needs: with a thumbnail of 180 and a font height of
		// 14, one line gives 196 and two or more give 212.
		int lines = 0;
		if (_isTitlesVisible && font) {
			Common::Array<Common::U32String> wrapped;
			font->wordWrapText(e->title.decode(), _gridItemWidth, wrapped, 0, 2);
			lines = MIN<int>(2, wrapped.size());
		}
		e->w = _gridItemWidth;
		e->h = _thumbnailHeight + lines * (fh + 2);
	}
}

// Places entries in content coordinates, before scrolling; a row is as high as its tallest cell
// plus the gap. With margin and gap 10, a header 16 high at y 10 puts its entries at 36. If they
// are 196 and 212 high and the next header follows, that one goes to 36 + 222 = 258.
void GridWidget::calcEntryPositions() {
	const int startX = _gridMarginX + _itemXGap;
	int x = startX, y = _gridMarginY, column = 0, rowHeight = 0, rows = 0;
	for (GridItemInfo *e : _sortedEntryList) {
		if (e->isHeader) {
			// A header ends a row that is not full. A full row has already moved y on and set the
			// column back to 0.
			if (column > 0) {
				++rows;
				y += rowHeight;
				column = 0;
			}
			e->x = _gridMarginX;
			e->y = y;
			++rows;
			y += _itemYGap + e->h;
			rowHeight = 0;
			x = startX;
			continue;
		}
		e->x = x;
		e->y = y;
		rowHeight = MAX(rowHeight, _itemYGap + e->h);
		if (++column >= _itemsPerRow) {
			++rows;
			y += rowHeight;
			rowHeight = 0;
			column = 0;
			x = startX;
		} else {
			x += e->w + _itemXGap;
		}
	}
	_rows = rows;
	// y is still the top of a last row that is not full. The added cell and tray heights let that
	// row, and a tray opened under it, scroll into view.
	_innerHeight = _gridMarginY + y + _gridItemHeight + _trayHeight;
}

// A binary search for the last entry with a top strictly above y, or -1 if there is none. It needs
// tops that never decrease along the list, as calcEntryPositions() lays them out. With tops 10,
// 36, 36 and 258, y = 100 gives index 2 and y = 10 gives -1.
int GridWidget::findLastEntryAbove(int y) const {
	int low = 0, high = (int)_sortedEntryList.size() - 1, found = -1;
	while (low <= high) {
		const int mid = low + (high - low) / 2;
		if (_sortedEntryList[mid]->y >= y) {
			high = mid - 1;
		} else {
			found = mid;
			low = mid + 1;
		}
	}
	return found;
}

// Returns true when the visible list was rebuilt, which tells the caller to load thumbnails for
// it.
bool GridWidget::updateVisibleEntries() {
	const int s = (int)_scrollPos;
	int first = findLastEntryAbove(s);
	if (first >= 0) {
		const int rowY = _sortedEntryList[first]->y;
		// The search ends on the last cell of a row, so this steps back to the first; otherwise
		// the row at the top edge would be shown in part.
		while (first > 0 && _sortedEntryList[first - 1]->y == rowY)
			--first;
	} else {
		first = 0;
	}
	const int last = MAX(0, findLastEntryAbove(s + _scrollWindowHeight));
	if (first == _firstVisibleItem && last == _lastVisibleItem && !_isGridInvalid)
		return false;
	_firstVisibleItem = first;
	_lastVisibleItem = last;
	_isGridInvalid = false;
	_visibleEntryList.clear();
	// For an empty list last is 0, and this limit keeps index 0 from being read.
	const int end = MIN(last + 1, (int)_sortedEntryList.size());
	for (int i = first; i < end; ++i)
		_visibleEntryList.push_back(_sortedEntryList[i]);
	return true;
}

void GridWidget::updateScrollbar() {
	// The bar counts in pixels, not entries: content of 1000 and a page of 380 allow positions up
	// to 620. The scroller gets the same limit, so dragging and the bar agree.
	_scrollBar->_numEntries = _innerHeight;
	_scrollBar->_entriesPerPage = (int)_h - 2 * _gridMarginY;
	const int perPage = _scrollBar->_entriesPerPage;
	_scrollBar->_currentPos = MAX(0, MIN((int)_scrollPos, MAX(0, _innerHeight - perPage)));
	_scrollBar->_singleStep = fontHeight() + 2;
	_scrollBar->recalc();
	_scroller->setLimits(perPage, (float)MAX(0, _scrollBar->_numEntries - perPage), (float)_scrollBar->_singleStep);
}

// --- cells and scrolling ---

void GridWidget::assignEntriesToItems() {
	// The pool of cells grows to the largest number needed since the last reflow; scrolling reuses
	// cells instead of making new ones.
	while (_gridItems.size() < _visibleEntryList.size()) {
		GridItemWidget *item = new GridItemWidget(this);
		item->setVisible(false);
		item->markAsDirty();
		_gridItems.push_back(item);
	}
	for (uint i = 0; i < _gridItems.size(); ++i) {
		GridItemWidget *item = _gridItems[i];
		if (i >= _visibleEntryList.size()) {
			// A spare cell is hidden and parked beyond the lower right corner. Without an entry it
			// ignores clicks and draws nothing.
			item->setPos(_scrollWindowWidth, _scrollWindowHeight);
			item->setVisible(false);
			item->setActiveEntry(nullptr);
			continue;
		}
		GridItemInfo *e = _visibleEntryList[i];
		item->setVisible(true);
		item->setActiveEntry(e);
		item->setPos(e->x, e->y - (int)_scrollPos);
		item->setSize(e->w, e->h);
		// This comes after the entry is set, because it takes the picture and tooltip from it.
		item->update();
	}
}

void GridWidget::updateGrid() {
	if (updateVisibleEntries())
		reloadThumbnails();
	assignEntriesToItems();
	updateScrollbar();
	markAsDirty();
	// The content has moved under a resting pointer, so the highlight goes until the next mouse
	// move.
	if (_hoveredItem)
		_hoveredItem->handleMouseLeft(0);
	g_gui.scheduleTopDialogRedraw();
}

void GridWidget::updateAllItems() {
	for (GridItemWidget *item : _gridItems)
		if (item->activeEntry())
			item->update();
}

void GridWidget::moveItems(int dx, int dy) {
	// Moves the widgets alone; the entries keep their positions, and the next
	// assignEntriesToItems() places the cells from those again.
	for (GridItemWidget *item : _gridItems)
		item->move(dx, dy);
}

void GridWidget::scrollToEntry(int entryID) {
	// Scrolls only if the entry is not fully in view, leaving room for the tray below it. With a
	// window of 600, cells of 212 and a tray of 48, an entry at y 500 seen from 0 lies past 340,
	// so the view moves to 500 - 600 + 212 + 48 = 160.
	float p = _scrollPos;
	if (const GridItemInfo *e = findGameEntry(entryID)) {
		const int y = e->y;
		if ((int)p > y)
			p = (float)(y - _gridMarginY - _itemYGap);
		else if ((int)p + _scrollWindowHeight - _gridItemHeight - _trayHeight < y)
			p = (float)(y - _scrollWindowHeight + _gridItemHeight + _trayHeight);
	}
	// The scroll bar's position is unsigned: a row above the top margin goes there as 0.
	handleCommand(this, kSetPositionCmd, (uint32)MAX(0, (int)p));
	_scrollPos = p;
	updateGrid();
}

void GridWidget::setSelected(int entryID) {
	// An entry that is not displayed leaves the selection and the view unchanged.
	GridItemInfo *e = findGameEntry(entryID);
	if (!e)
		return;
	_selectedEntry = e;
	if (_multiSelectEnabled)
		clearSelection();
	if (entryID >= 0)
		markSelected(entryID, true);
	scrollToEntry(entryID);
}

void GridWidget::openTray() {
	if (!_selectedEntry)
		return;
	const GridItemInfo *e = _selectedEntry;
	// The tray is a third of the gap wider than the cell on each side, in line with the cell's
	// highlight.
	const int gap = _itemXGap / 3;
	GridItemTray *tray = new GridItemTray(this, getAbsX() + e->x - gap, getAbsY() + e->y + e->h - (int)_scrollPos,
	                                      _gridItemWidth + 2 * gap, _trayHeight, e->entryID, this);
	tray->loadButton()->setEnabled(e->isLoadable);
	_tray = tray;
	// Blocks until the tray closes. Commands sent meanwhile may replace the entries, so e is not
	// read after this.
	tray->runModal();
	_tray = nullptr;
	delete tray;
}

void GridWidget::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	switch (cmd) {
		case kItemClicked:
			// Scrolling first makes room for the tray, and drawing shows the cell in its final
			// place before the modal tray takes over. The boss hears of the click only after the
			// tray has closed.
			scrollToEntry((int)data);
			draw();
			if (_selectedEntry)
				openTray();
			sendCommand(kItemClicked, 0);
			break;
		case kSetPositionCmd:
			// An unchanged position must not stop a running scroll or trigger an update.
			if ((int)data == (int)_scrollPos)
				break;
			_scrollPos = (float)(int)data;
			_scroller->reset();
			_scrollPos = _scroller->setPosition(_scrollPos, false);
			updateGrid();
			if (Dialog *d = dynamic_cast<Dialog *>(_boss))
				d->setFocusWidget(this);
			break;
		default:
			(void)sender;
			// Other commands, such as those of the tray's buttons, go on to the boss with 0 in
			// place of their data.
			if (cmd)
				sendCommand(cmd, 0);
	}
}

// --- mouse ---

void GridWidget::handleMouseDown(int, int y, int button, int) {
	if (button == 1) {
		_isMouseDown = true;
		_isDragging = false;
		_dragStartY = _dragLastY = y;
	}
	_clickPending = true;
	// The state is read before the reset clears it: a press that stops a moving grid must not
	// count as a click on the entry that happens to be there.
	_pressStoppedScroll = _scroller->getState() != KineticScroller::kIdle;
	_scroller->reset();
}

void GridWidget::handleMouseMoved(int, int y, int) {
	if (!_isMouseDown || !_scrollBar->isVisible())
		return;
	if (!_isDragging) {
		// Up to 5 pixels still count as a click. From 100, a move to 105 does nothing; 106 starts
		// the drag, and its first step covers the full distance of -6.
		if (ABS(y - _dragStartY) <= 5)
			return;
		_isDragging = true;
		_clickPending = false;
	}
	const int delta = _dragLastY - y;
	_dragLastY = y;
	if (delta == 0)
		return;
	_scroller->drag(g_system->getMillis(), (float)delta);
	_scrollPos = _scroller->update();
	updateGrid();
}

void GridWidget::handleMouseUp(int x, int y, int, int) {
	// The flags are copied and cleared first, because handleClick() may run a modal tray before it
	// returns, and events during that time must not find an old press.
	const bool dragged = _isDragging, click = _clickPending;
	_isMouseDown = _isDragging = _clickPending = false;
	_dragStartY = _dragLastY = 0;
	if (dragged) {
		_scroller->release();
		// After release the movement goes on by ticks until the scroller comes to rest.
		if (_boss)
			_boss->registerTickleWidget(this);
	} else if (click && !_pressStoppedScroll) {
		Widget *w = ContainerWidget::findWidget(x, y);
		// The type and cast keep out the scroll bar and the grid itself, so only cells get the
		// click.
		if (w && w != this && w->getType() == kContainerWidget)
			if (GridItemWidget *cell = dynamic_cast<GridItemWidget *>(w))
				cell->handleClick();
	}
	_pressStoppedScroll = false;
}

void GridWidget::handleMouseWheel(int, int, int direction) {
	if (!_scrollBar->isVisible())
		return;
	_scroller->scrollByWheel(direction, 1.0f);
	if (_boss)
		_boss->registerTickleWidget(this);
}

void GridWidget::handleTickle() {
	float shown = _scrollPos;
	const bool moving = _scroller->tick(g_system->getMillis(), shown);
	// The last tick may still change the position while reporting the end of the movement; testing
	// both draws that final step too.
	const bool moved = shown != _scrollPos;
	_scrollPos = shown;
	if (moving || moved)
		updateGrid();
	// Once at rest the grid asks for no more ticks; the next wheel step or drag registers it
	// again.
	if (!moving && _boss)
		_boss->unregisterTickleWidget(this);
}

void GridWidget::handleDragCancel() {
	// A cancelled drag stops where it is, without the run-out that a normal release starts, and
	// the pending click is dropped.
	if (_isDragging)
		_scroller->reset();
	_isMouseDown = _isDragging = _clickPending = false;
	_dragStartY = _dragLastY = 0;
	_pressStoppedScroll = false;
}

void GridWidget::handleTickleCancel() {
	_scroller->reset();
}

} // namespace GUI

/*
 * Declares the records, cells, tray and container of a picture grid. A GridItemInfo describes an
 * entry or a header. GridWidget keeps these records by value in two arrays, while its sorted and
 * visible lists, its selection and the cells refer to records by pointer, so a record has to stay
 * at its address while they use it. Cells and tray point back to the grid, and the three widget
 * classes are CommandSenders, so clicks can travel as commands to a handleCommand(). The small
 * setters defined here just store their values; grouping and layout are separate calls.
 */
#ifndef GUI_WIDGETS_GRID_H
#define GUI_WIDGETS_GRID_H

// The icon grid: entries as picture cells with badges under collapsible group headers,
// narrowed by a search text, scrolled by bar, wheel and drag with momentum. Only the visible
// slice of entries has cell widgets; a click on a cell opens a tray of Play, Saves and Edit
// under it.

#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/ustr.h"
#include "gui/dialog.h"
#include "gui/widget.h"

namespace GUI {

class GridWidget;
class KineticScroller;
class ScrollBarWidget;

// handleCommand() tells commands apart by these values, so two that can reach the same handler
// must differ.
constexpr uint32 kItemClicked = fourCC("LBX1");
constexpr uint32 kItemDoubleClickedCmd = fourCC("LBX2");
constexpr uint32 kPlayButtonCmd = fourCC("PLAY");
constexpr uint32 kEditButtonCmd = fourCC("EDIT");
constexpr uint32 kLoadButtonCmd = fourCC("LOAD");

// One type serves for entries and group headers, told apart by isHeader, so code walking a mixed
// list has to test that flag before it treats a record as an entry.
struct GridItemInfo {
	bool isHeader = false;
	bool isValid = true;
	int32 entryID = 0;
	Common::String engineid;
	Common::String gameid;
	Common::String title;
	Common::String description;
	Common::String extra;
	Common::String thumbPath;
	Common::String attribute;
	// -1 is the default for both codes. An int8 goes no higher than 127, so a larger code would
	// not keep its value here, nor as an argument of getLanguageIcon() or getPlatformIcon().
	int8 language = -1;
	int8 platform = -1;
	bool isLoadable = false;
	// The rectangle is zero until a layout fills it in, and it is copied along with the record.
	int32 x = 0, y = 0, w = 0, h = 0;
};

// Reads a picture of the icons set, rendered at the size for an SVG; none when it has none.
SharedSurface loadIconSurface(const Common::String &name, int renderWidth, int renderHeight);
// Several SVG pictures at one size in one go; entry i answers names[i].
Common::Array<SharedSurface> loadIconSurfaces(const Common::StringArray &names, int renderWidth, int renderHeight);
// The pictures come from this reader while it is set (the tests' way); null restores the icons set.
typedef SharedSurface (*IconReader)(const Common::String &name, int renderWidth, int renderHeight);
// A reader is a plain function pointer, so a lambda with captures does not convert to it.
IconReader setIconReader(IconReader reader);
// The picture scaled to touch the box on one side, keeping its aspect; the same one when it fits.
SharedSurface scaleSurfaceToFit(const SharedSurface &surface, int maxW, int maxH, bool filtering);
// The signature is that of GridWidget::FilterMatcher, so this function can serve as one.
bool matchTitle(void *, int, const Common::U32String &title, const Common::U32String &word);

// A cell is not tied to one entry: setActiveEntry() changes the record it shows, which lets a few
// cells serve a long list. It holds a pointer and no copy, so cells need new pointers when the
// records are replaced.
class GridItemWidget : public ContainerWidget, public CommandSender {
public:
	explicit GridItemWidget(GridWidget *grid);

	void updateThumb();
	void update();
	void handleClick();
	void move(int dx, int dy);
	// Stores the pointer and nothing more. The picture in _thumbGfx still belongs to the former
	// entry after this call, so the cell has to be updated separately.
	void setActiveEntry(GridItemInfo *entry) { _activeEntry = entry; }
	GridItemInfo *activeEntry() const { return _activeEntry; }
	bool isHighlighted() const { return _isHighlighted; }

	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleMouseMoved(int x, int y, int button) override;
	void handleMouseEntered(int button) override;
	void handleMouseLeft(int button) override;
	void handleMouseWheel(int x, int y, int direction) override;
	// Returns the cell for whatever point is asked, so a lookup ends here and does not go on to
	// child widgets.
	Widget *findWidget(int, int) override { return this; }

	// The surface and its alpha type describe one picture, so a change of one calls for a matching
	// change of the other.
	SharedSurface _thumbGfx;
	Graphics::AlphaType _thumbAlpha;

protected:
	void drawWidget() override;

	GridItemInfo *_activeEntry;
	GridWidget *_grid;
	bool _isHighlighted;
};

// Holds the entry by ID, so it does not depend on where the record lies in the grid's arrays. The
// grid is held by plain pointer and has to outlive the tray.
class GridItemTray : public Dialog, public CommandSender {
public:
	GridItemTray(GuiObject *boss, int x, int y, int w, int h, int entryID, GridWidget *grid);

	void reflowLayout() override;
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleMouseMoved(int x, int y, int button) override;
	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleMouseWheel(int x, int y, int direction) override;
	void receivedFocus(int x = -1, int y = -1) override;

	PicButtonWidget *playButton() const { return _playButton; }
	PicButtonWidget *loadButton() const { return _loadButton; }
	PicButtonWidget *editButton() const { return _editButton; }
	bool mouseOutside() const { return _mouseOutside; }

private:
	bool isInside(int x, int y) const;

	int _entryID;
	GridWidget *_grid;
	PicButtonWidget *_playButton, *_loadButton, *_editButton;
	bool _mouseOutside;
};

class GridWidget : public ContainerWidget, public CommandSender {
public:
	// arg is an untyped pointer for the matcher's own data. It is kept in _filterMatcherArg beside
	// _filterMatcher; the two have to be changed together, since a matcher can only cast arg to
	// the type it expects.
	typedef bool (*FilterMatcher)(void *arg, int entryID, const Common::U32String &title,
	                              const Common::U32String &word);

	GridWidget(GuiObject *boss, const Common::String &name);
	GridWidget(GuiObject *boss, int x, int y, int w, int h);
	~GridWidget() override;

	void setEntryList(const Common::Array<GridItemInfo> &list);
	// Does not rebuild group headers, so names are best set before the entries are grouped. The
	// same holds for setGroupHeaderFormat().
	void setMetadataNames(const Common::StringMap &names) { _metadataNames = names; }
	void setGroupHeaderFormat(const Common::U32String &prefix, const Common::U32String &suffix) {
		_groupHeaderPrefix = prefix;
		_groupHeaderSuffix = suffix;
	}
	void setAttributeValues(const Common::U32StringArray &attrs);
	void groupEntries();
	void sortGroups();
	void loadClosedGroups(const Common::U32String &groupName);
	void saveClosedGroups(const Common::U32String &groupName);
	void setFilter(const Common::U32String &filter);
	void setSelected(int entryID);
	int getVisualPos(int entryID) const;
	int getEntryAtVisualPos(int pos) const;
	void selectRange(int a, int b);
	void markSelected(int entryID, bool flag);
	bool isMarkedSelected(int entryID) const;
	void clearSelection();
	void toggleGroup(int groupID);
	// Starts neither a layout nor a redraw; a caller that changes the flag on a filled grid has to
	// ask for both.
	void setTitlesVisible(bool on) { _isTitlesVisible = on; }

	void assignEntriesToItems();
	void updateGrid();
	void scrollToEntry(int entryID);
	void openTray();
	void updateAllItems();
	void moveItems(int dx, int dy);
	bool updateVisibleEntries();
	void updateScrollbar();
	void calcEntrySizes();
	void calcEntryPositions();

	void reloadThumbnails();
	void loadFlagIcons();
	void loadPlatformIcons();
	void loadExtraIcons();
	// The picture is the return value and alpha is a reference to the caller's variable, so one
	// call can deliver both.
	SharedSurface getPlatformIcon(int8 platform, Graphics::AlphaType &alpha);
	SharedSurface getLanguageIcon(int8 language, Graphics::AlphaType &alpha);
	SharedSurface getExtraIcon(const Common::String &extra, Graphics::AlphaType &alpha);
	SharedSurface getThumbnail(const Common::String &path);
	SharedSurface getDisabledOverlay() const { return _disabledIconOverlay; }

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void reflowLayout() override;
	void handleMouseWheel(int x, int y, int direction) override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleMouseMoved(int x, int y, int button) override;
	void handleTickle() override;
	void handleDragCancel() override;
	void handleTickleCancel() override;

	// -1 means that nothing is selected, so no real entry should use -1 as its ID.
	int selectedEntryID() const { return _selectedEntry ? _selectedEntry->entryID : -1; }
	// These accessors return references to the grid's own arrays. Refilling an array changes what
	// the caller sees and can invalidate its iterators.
	const Common::Array<GridItemInfo *> &sortedEntries() const { return _sortedEntryList; }
	const Common::Array<GridItemInfo *> &visibleEntries() const { return _visibleEntryList; }
	const Common::Array<GridItemWidget *> &items() const { return _gridItems; }
	ScrollBarWidget *scrollBar() const { return _scrollBar; }
	KineticScroller *scroller() const { return _scroller; }
	// The tray while it runs, for the tests' scripted events.
	GridItemTray *openedTray() const { return _tray; }

	typedef Common::HashMap<int, SharedSurface> IconMap;
	typedef Common::HashMap<int, Graphics::AlphaType> AlphaMap;
	// The keys are ints, while getExtraIcon() takes a string: a name has to be turned into a
	// number before it can find a picture here.
	IconMap _platformIcons, _languageIcons, _extraIcons;
	AlphaMap _platformIconsAlpha, _languageIconsAlpha, _extraIconsAlpha;
	SharedSurface _disabledIconOverlay;
	Common::HashMap<Common::String, SharedSurface> _loadedSurfaces;

	// Growing or reassigning an array of records can move them, which leaves pointers to them
	// dangling. Pointer lists, _selectedEntry and the cells' entries then have to be set again.
	Common::Array<GridItemInfo> _dataEntryList;
	Common::Array<GridItemInfo> _headerEntryList;
	Common::Array<GridItemInfo *> _sortedEntryList;
	Common::Array<GridItemInfo *> _visibleEntryList;
	Common::HashMap<Common::String, int> _groupValueIndex; // UTF-8 value -> group number
	Common::Array<bool> _groupExpanded;
	Common::U32String _groupHeaderPrefix, _groupHeaderSuffix;
	Common::U32StringArray _groupHeaders;
	// Keys are compared without regard to case, so "EN" and "en" share one name.
	Common::HashMap<Common::String, Common::String, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> _metadataNames;
	Common::HashMap<int, Common::Array<int>> _itemsOfGroup;
	Common::Array<GridItemWidget *> _gridItems;
	ScrollBarWidget *_scrollBar;
	int _scrollBarWidth;
	int _scrollWindowHeight, _scrollWindowWidth;
	// A float keeps fractions of a pixel between small steps: five steps of 0.4 add up to 2, where
	// an int cut off after each step would stay at 0.
	float _scrollPos;
	int _innerHeight;
	int _thumbnailHeight, _thumbnailWidth;
	int _flagIconHeight, _flagIconWidth, _platformIconHeight, _platformIconWidth, _extraIconHeight, _extraIconWidth;
	int _gridXSpacing, _gridYSpacing;
	int _rows;
	int _itemsPerRow;
	int _firstVisibleItem, _lastVisibleItem;
	bool _isGridInvalid;
	int _gridMarginX, _gridMarginY;
	int _gridHeaderHeight, _gridHeaderWidth;
	int _trayHeight;
	bool _multiSelectEnabled;
	FilterMatcher _filterMatcher;
	void *_filterMatcherArg;
	bool _isMouseDown, _isDragging, _clickPending;
	int _dragStartY, _dragLastY;
	KineticScroller *_scroller;
	bool _pressStoppedScroll;
	GridItemWidget *_hoveredItem;
	int _gridItemHeight, _gridItemWidth;
	int _itemXGap, _itemYGap;
	int _thumbnailMargin;
	bool _isTitlesVisible;
	// Null when nothing is selected. Otherwise selectedEntryID() reads through it, so it must be
	// reset before its record goes away.
	GridItemInfo *_selectedEntry;
	Common::U32String _filter;
	Common::Array<bool> _selectedEntries;
	int _lastSelectedEntryID;

private:
	void init();
	void destroyItems();
	int findLastEntryAbove(int y) const;
	GridItemInfo *findGameEntry(int entryID) const;
	void rebuildPictures();

	GridItemTray *_tray;
};

} // namespace GUI

#endif

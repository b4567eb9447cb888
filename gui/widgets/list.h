#ifndef GUI_WIDGETS_LIST_H
#define GUI_WIDGETS_LIST_H

// The scrollable one-column text list: a window of whole rows that scrolls by pixels (bar,
// wheel, drag with momentum), a filtered view over its entries, one selection plus optional
// marks, selection by typing, row numbers and editing the selected entry in place. Entries may
// carry colour codes introduced by U+0001; the static helpers build, escape and strip them.

#include "gui/kinetic-scroller.h"
#include "gui/widgets/editable.h"

namespace GUI {

class Dialog;
class ScrollBarWidget;

constexpr uint32 kListWidget = fourCC("LIST");

// Sent to the target with the visible row as data.
constexpr uint32 kListCmdSelectionChanged = fourCC("Lsch");
constexpr uint32 kListCmdRowClicked = fourCC("LIsc");
constexpr uint32 kListCmdDoubleClicked = fourCC("LIdc");
constexpr uint32 kListCmdActivated = fourCC("LIac");
constexpr uint32 kListCmdRemoveRequest = fourCC("LIrm");
constexpr uint32 kListCmdEditStarted = fourCC("LIes");

class ListWidget : public EditableWidget {
public:
	struct ListData {
		Common::U32String text;      // with its codes
		Common::U32String plainText; // without
		Common::U32String lowerText; // plainText lower-cased, once, for the filter
	};
	// (argument, data index, lower-cased plain text, one lower-cased word): does it match?
	typedef bool (*FilterMatcher)(void *arg, int idx, const Common::U32String &item, const Common::U32String &token);

	ListWidget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip = Common::U32String(),
	           uint32 cmd = 0);
	ListWidget(GuiObject *boss, int x, int y, int w, int h, bool scale,
	           const Common::U32String &tooltip = Common::U32String(), uint32 cmd = 0);
	ListWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &tooltip = Common::U32String(),
	           uint32 cmd = 0);
	~ListWidget() override;

	// --- contents ---
	virtual void setList(const Common::U32StringArray &list);
	void append(const Common::U32String &s);
	const Common::U32StringArray &getList() const { return _plainList; }
	// The data index of the selection, -1 none.
	int getSelected() const;
	virtual void setSelected(int item);
	const Common::Array<bool> &getSelectedItems() const { return _marks; }
	bool isItemSelected(int item) const;
	void markSelectedItem(int item, bool state);
	void clearSelection();
	void selectItemRange(int from, int to);
	int findDataIndex(int dataIndex) const;
	virtual void setFilter(const Common::U32String &filter, bool redraw = true);
	const Common::U32String &getFilter() const { return _filter; }
	int getVisibleCount() const { return (int)_list.size(); }
	const Common::U32String &getVisibleText(int pos) const { return _list[pos]; }

	void setNumberingMode(int numbering) { _numbering = numbering; }
	void setEditable(bool editable) { _editable = editable; }
	bool isEditable() const { return _editable; }
	bool isEditing() const { return _editMode; }
	void setTypeToSelect(bool on) { _typeToSelect = on; }
	void setSkipArticles(bool on) { _skipArticles = on; }
	void setMultiSelectEnabled(bool on) { _multiSelectEnabled = on; }
	bool isMultiSelectEnabled() const { return _multiSelectEnabled; }
	void setEditColor(ThemeEngine::FontColor color) { _editColor = color; }
	void setFilterMatcher(FilterMatcher matcher, void *arg);

	// --- scrolling ---
	void scrollTo(int item);
	void scrollToEnd();
	void scrollToCurrent();
	int getCurrentScrollPos() const { return _currentPos; }
	int getEntriesPerPage() const { return _entriesPerPage; }
	float getScrollPos() const { return _scrollPos; }
	int getRowHeight() const;
	// The visible row at a point, -1 none.
	int findItem(int x, int y) const;

	// --- the in-text format ---
	static Common::U32String getThemeColor(byte r, byte g, byte b);
	static Common::U32String getThemeColor(ThemeEngine::FontColor color);
	static ThemeEngine::FontColor getThemeColor(const Common::U32String &color);
	static Common::U32String escapeString(const Common::U32String &s);
	static Common::U32String stripGUIformatting(const Common::U32String &s);
	// Nothing is drawn outside drawable when it is given (a valid, non-empty rectangle).
	static void drawFormattedText(const Common::Rect &r, const Common::U32String &s, ThemeEngine::WidgetStateInfo state,
	                              Graphics::TextAlign align, ThemeEngine::TextInversionState inverted, int deltax,
	                              bool useEllipsis, int forcedColor, const Common::Rect &drawable = Common::Rect());
	static bool defaultFilterMatcher(void *arg, int idx, const Common::U32String &item, const Common::U32String &token);

	// --- the widget ---
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void reflowLayout() override;
	void handleMouseWheel(int x, int y, int direction) override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleMouseLeft(int button) override;
	void handleMouseMoved(int x, int y, int button) override;
	bool handleKeyDown(Common::KeyState state) override;
	bool handleKeyUp(Common::KeyState state) override;
	void handleTickle() override;
	void handleDragCancel() override;
	void handleTickleCancel() override;
	bool wantsFocus() override { return true; }
	bool containsWidget(Widget *widget) const override;
	Widget *findWidget(int x, int y) override;
	void receivedFocusWidget() override;
	void lostFocusWidget() override;
	void startEditMode() override;
	void endEditMode() override;
	void abortEditMode() override;
	Common::Rect getEditRect() const override;
	int getCaretOffset() const override;

	// Keyboard navigation skips rows that answer false.
	virtual bool isItemSelectable(int item) const { return item >= 0; }
	virtual ThemeEngine::WidgetStateInfo getItemState(int) const { return _state; }

	ScrollBarWidget *scrollBar() const { return _scrollBar; }
	KineticScroller *scroller() const { return _scroller; }

protected:
	void drawWidget() override;
	// One row at y, numbered when asked.
	virtual void drawRow(int pos, int y);
	void drawRowText(int pos, const Common::Rect &r, int pad, ThemeEngine::WidgetStateInfo state,
	                 ThemeEngine::TextInversionState inverted);
	void scrollBarRecalc();
	void applyScrollPos();
	void clampCurrentPos();
	// Clicks on a row: the marks by the modifiers, then 'Lsch' and 'LIsc'.
	void selectRowByClick(int item);
	// A release on a row that neither dragged nor stopped a glide.
	virtual void clickRow(int item) { selectRowByClick(item); }
	void quickSelect();
	// The plain text of a visible row.
	Common::U32String plainTextAt(int pos) const;
	// The data index of a visible row.
	int dataIndexAt(int pos) const {
		return _indexMap.empty() ? pos : (pos >= 0 && pos < (int)_indexMap.size() ? _indexMap[pos] : -1);
	}
	void setOnScreenKeyboard(bool on);
	// Lower-cases and stores a new filter (leaving edit mode); false when it is the same.
	bool takeFilter(const Common::U32String &filter);
	// The entries that match every word of the filter, flat.
	void filterEntries();
	void filteredViewToTop(bool redraw);
	Dialog *owningDialog() const;

	Common::U32StringArray _list;
	Common::U32StringArray _plainList;
	Common::Array<ListData> _dataList;
	Common::Array<int> _indexMap;
	bool _editable;
	bool _editMode;
	int _numbering;
	int _currentPos;
	int _entriesPerPage;
	int _selectedItem;
	Common::Array<bool> _marks;
	bool _multiSelectEnabled;
	ScrollBarWidget *_scrollBar;
	int _lastKeyDown;
	float _scrollPos;
	KineticScroller *_scroller;
	bool _clickedDuringScroll;
	bool _mouseDown; // the base's _isDragging tells a press that scrolls
	int _dragStartY, _dragLastY;
	Common::String _typedPrefix;
	uint32 _typedPrefixTime;
	int _hlLeftPadding, _hlRightPadding;
	int _leftPadding, _rightPadding, _topPadding, _bottomPadding;
	int _itemSpacing;
	int _scrollBarWidth;
	Common::U32String _filter;
	bool _typeToSelect;
	bool _skipArticles;
	int _editColor;
	int _lastSpokenRow;
	FilterMatcher _filterMatcher;
	void *_filterMatcherArg;
	int _rangeAnchor;
	// Every visible row goes through _indexMap, also without a filter (the grouped list).
	bool _mappedView;

private:
	void init();
	bool handleNavigationKey(const Common::KeyState &state);
	void selectFound(int item);
	// Down (1) or Up (-1) to the next selectable row; extend grows or shrinks the marks.
	void stepSelection(int dir, bool extend);
};

} // namespace GUI

#endif

/*
 * Shows one of several lists of child widgets at a time, under a row of titles that can itself be
 * scrolled. The list of the active tab lives in _firstWidget, so the head stored in its Tab may be
 * out of date; code that switches tabs or walks all of them writes it back first. The row is
 * described by the first and last visible tab, which fitVisibleTabs works out from the title
 * widths and the room left by the two arrow buttons. Those buttons are outside every list, so
 * layout, drawing, hit testing and deletion handle them separately.
 */
#include "gui/widgets/tab.h"

#include "common/textconsole.h"
#include "gui/gui-manager.h"
#include "gui/theme-eval.h"

namespace GUI {

TabWidget::TabWidget(GuiObject *boss, const Common::String &name, Graphics::TextAlignVertical alignV)
    : Widget(boss, name) {
	init(alignV);
}

TabWidget::TabWidget(GuiObject *boss, int x, int y, int w, int h, Graphics::TextAlignVertical alignV)
    : Widget(boss, x, y, w, h) {
	init(alignV);
}

void TabWidget::init(Graphics::TextAlignVertical alignV) {
	setFlags(kWidgetEnabled | kWidgetTracksMouse);
	_type = kTabWidget;
	_activeTab = -1;
	_firstVisibleTab = _lastVisibleTab = 0;
	_rowPosition = alignV;
	_bodyBackgroundType = ThemeEngine::kDialogBackgroundDefault;
	_navButtonsVisible = false;
	_lastSpokenTab = -1;
	readLayoutValues();

	const bool rtl = GuiManager::hasInstance() && g_gui.useRTL();
	const Common::U32String left("<"), right(">");
	_navLeft = new ButtonWidget(this, navLeftX(), navY(), _navButtonWidth, _navButtonHeight, rtl ? right : left,
	                            Common::U32String(), kTabLeftCmd);
	_navRight = new ButtonWidget(this, navLeftX() + _navButtonWidth + 2, navY(), _navButtonWidth, _navButtonHeight,
	                             rtl ? left : right, Common::U32String(), kTabRightCmd);
	// The buttons belong to the widget, not to any tab's list.
	setFirstWidget(nullptr);
	// Cuts the link between the two buttons, so that deleting one does not take the other with it;
	// the destructor deletes each by itself.
	_navLeft->_next = _navRight->_next = nullptr;
	_navLeft->setEnabled(false);
	_navRight->setEnabled(true);
}

TabWidget::~TabWidget() {
	// Without this, widgets added since the tab became active could be missed, because the stored
	// head may be older than _firstWidget.
	if (_activeTab >= 0)
		_tabs[_activeTab].widgets = _firstWidget;
	_firstWidget = nullptr;
	for (Tab &t : _tabs) {
		deleteList(t.widgets);
		t.widgets = nullptr;
	}
	delete _navLeft;
	delete _navRight;
}

void TabWidget::deleteList(Widget *first) {
	// The boss forgets them (focus, hover, drag) before they go; deleting the head takes the list.
	if (_boss)
		for (Widget *w = first; w; w = w->_next)
			_boss->removeWidget(w);
	delete first;
}

void TabWidget::readLayoutValues() {
	ThemeEval *eval = GuiManager::hasInstance() ? g_gui.xmlEval() : nullptr;
	if (!eval) {
		_tabHeight = _minTabWidth = _titleSpacing = _tabTopPadding = 0;
		_bodyTopPadding = _bodyBottomPadding = _bodyLeftPadding = _bodyRightPadding = 0;
		_navButtonRightPadding = _navButtonTopPadding = 0;
		_navButtonWidth = _navButtonHeight = 10;
		return;
	}
	_minTabWidth = eval->getVar("Globals.TabWidget.Tab.Width");
	_tabHeight = eval->getVar("Globals.TabWidget.Tab.Height");
	_tabTopPadding = eval->getVar("Globals.TabWidget.Tab.Padding.Top");
	_bodyTopPadding = eval->getVar("Globals.TabWidget.Body.Padding.Top");
	_bodyBottomPadding = eval->getVar("Globals.TabWidget.Body.Padding.Bottom");
	_bodyLeftPadding = eval->getVar("Globals.TabWidget.Body.Padding.Left");
	_bodyRightPadding = eval->getVar("Globals.TabWidget.Body.Padding.Right");
	_titleSpacing = eval->getVar("Globals.TabWidget.TitleSpacing");
	_navButtonRightPadding = eval->getVar("Globals.TabWidget.NavButton.Padding.Right", 0);
	_navButtonTopPadding = eval->getVar("Globals.TabWidget.NavButton.Padding.Top", 0);
	_navButtonWidth = eval->getVar("Globals.TabWidget.NavButton.Width", 10);
	_navButtonHeight = eval->getVar("Globals.TabWidget.NavButton.Height", 10);
}

int TabWidget::navY() const {
	// Children are placed from the top of the body, so a row above it has negative positions: with
	// a tab height of 20 and a padding of 2 the buttons sit at -18, two pixels below the row's
	// top.
	int y = _navButtonTopPadding - _tabHeight;
	if (_rowPosition == Graphics::kTextAlignVBottom)
		y += _h;
	return y;
}

int TabWidget::tabWidthFor(const Common::U32String &title) const {
	// With a minimum of 60 and a spacing of 16, a title 30 pixels wide gives a tab of 60, and one
	// 70 pixels wide a tab of 86.
	const int w = (GuiManager::hasInstance() ? g_gui.getStringWidth(title) : 0) + _titleSpacing;
	return MAX(_minTabWidth, w);
}

bool TabWidget::validTab(int tabID, const char *what) const {
	if (tabID >= 0 && tabID < (int)_tabs.size())
		return true;
	warning("TabWidget::%s: no tab %d of %d", what, tabID, (int)_tabs.size());
	return false;
}

int TabWidget::addTab(const Common::U32String &title, const Common::String &layoutName) {
	Tab t;
	t.title = title;
	t.layoutName = layoutName;
	t.widgets = nullptr;
	t.width = tabWidthFor(title);
	_tabs.push_back(t);
	const int id = (int)_tabs.size() - 1;
	// The new tab becomes active at once, so _firstWidget is now its empty list and widgets added
	// next go into it.
	setActiveTab(id);
	return id;
}

void TabWidget::setTabTitle(int tabID, const Common::U32String &title) {
	// Unlike the methods that go through validTab, which warn and carry on, a bad index here stops
	// at the assertion.
	assert(tabID >= 0 && tabID < (int)_tabs.size());
	_tabs[tabID].title = title;
	_tabs[tabID].width = tabWidthFor(title);
	markAsDirty();
}

void TabWidget::setActiveTab(int tabID) {
	if (!validTab(tabID, "setActiveTab") || tabID == _activeTab)
		return;
	if (_activeTab >= 0) {
		// The old list is stored before _firstWidget is replaced, or its widgets would be lost.
		// Focus is released because the focused widget may be on the page being hidden.
		_tabs[_activeTab].widgets = _firstWidget;
		releaseFocus();
	}
	_activeTab = tabID;
	_firstWidget = _tabs[tabID].widgets;
	if (tabID < _firstVisibleTab)
		setFirstVisible(tabID, true);
	// Moves the row on until the tab is in view, at the latest when it is the first one shown.
	// Sliding back must stay off: with widths 30, 30 and 100 in a row of 100, going from tab 0 to
	// tab 1 leaves room 70, tab 0 would be pulled in again, and the loop would never reach tab 2.
	while (_lastVisibleTab < tabID)
		setFirstVisible(_firstVisibleTab + 1, false);
	if (GuiManager::hasInstance())
		g_gui.scheduleTopDialogRedraw();
}

void TabWidget::removeTab(int tabID) {
	if (!validTab(tabID, "removeTab"))
		return;
	const bool wasActive = tabID == _activeTab;
	if (wasActive) {
		// The live list is handed back to the tab so that deleteList frees it like any other, and
		// _firstWidget is cleared so it does not point at deleted widgets.
		_tabs[tabID].widgets = _firstWidget;
		releaseFocus();
		_firstWidget = nullptr;
	}
	deleteList(_tabs[tabID].widgets);
	_tabs.remove_at(tabID);
	const int count = (int)_tabs.size();
	if (_firstVisibleTab >= count)
		_firstVisibleTab = MAX(0, count - 1);
	if (wasActive) {
		// With -1, setActiveTab neither returns early on an equal index nor stores the cleared
		// list into the tab that has moved into this place. Removing tab 1 of 3 then activates the
		// former tab 2, now at index 1; removing the last one activates its left neighbour.
		_activeTab = -1;
		if (count > 0)
			setActiveTab(tabID < count ? tabID : count - 1);
	} else if (tabID < _activeTab) {
		// The active tab moved down one place; its index follows, or its list would be
		// stored into its neighbour at the next switch.
		--_activeTab;
	}
	if (GuiManager::hasInstance())
		g_gui.scheduleTopDialogRedraw();
}

void TabWidget::setFirstVisible(int tabID, bool adjustIfRoom) {
	if (!validTab(tabID, "setFirstVisible"))
		return;
	_firstVisibleTab = tabID;
	fitVisibleTabs(adjustIfRoom);
	if (GuiManager::hasInstance())
		g_gui.scheduleTopDialogRedraw();
}

void TabWidget::fitVisibleTabs(bool adjustFirstIfRoom) {
	int room = _w;
	// The buttons take their right padding, two widths and the gap of 2 pixels between them.
	if (_navButtonsVisible)
		room -= _navButtonRightPadding + 2 * _navButtonWidth + 2;
	const int count = (int)_tabs.size();
	_lastVisibleTab = count - 1;
	for (int i = _firstVisibleTab; i < count; ++i) {
		if (_tabs[i].width > room) {
			// The first visible tab is shown even when it is too wide.
			_lastVisibleTab = MAX(_firstVisibleTab, i - 1);
			break;
		}
		room -= _tabs[i].width;
	}
	if (adjustFirstIfRoom) {
		// Uses left-over room to bring back tabs hidden on the left. With three tabs of 80 in a
		// row of 200 and tab 2 first, 120 is left; tab 1 comes back, and the remaining 40 is too
		// little for tab 0.
		while (_firstVisibleTab > 0 && _tabs[_firstVisibleTab - 1].width <= room) {
			--_firstVisibleTab;
			room -= _tabs[_firstVisibleTab].width;
		}
	}
}

void TabWidget::stepActiveTab(int direction) {
	const int count = (int)_tabs.size();
	if (count == 0)
		return;
	const int lastBefore = _lastVisibleTab;
	int next = _activeTab + direction;
	// Steps wrap around: past the last tab comes the first, and before the first comes the last.
	if (next >= count)
		next = 0;
	else if (next < 0)
		next = count - 1;
	setActiveTab(next);
	if (!_navButtonsVisible)
		return;
	// When the row has moved, both buttons are enabled first, and then the one that has reached
	// its end is disabled.
	if (_lastVisibleTab != lastBefore) {
		_navLeft->setEnabled(true);
		_navRight->setEnabled(true);
	}
	if (_firstVisibleTab == 0)
		_navLeft->setEnabled(false);
	else if (_lastVisibleTab == count - 1)
		_navRight->setEnabled(false);
}

void TabWidget::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	Widget::handleCommand(sender, cmd, data);
	const int count = (int)_tabs.size();
	if (cmd == kTabLeftCmd) {
		// The arrow buttons scroll the row only; the active tab stays as it is and may go out of
		// view. Leaving the left end means there is something to the right again, so the other
		// button is enabled.
		if (!_navRight->isEnabled())
			_navRight->setEnabled(true);
		if (_firstVisibleTab > 0)
			setFirstVisible(_firstVisibleTab - 1, false);
		if (_firstVisibleTab == 0)
			_navLeft->setEnabled(false);
	} else if (cmd == kTabRightCmd) {
		if (!_navLeft->isEnabled())
			_navLeft->setEnabled(true);
		if (_lastVisibleTab < count - 1)
			setFirstVisible(_firstVisibleTab + 1, false);
		if (_lastVisibleTab >= count - 1)
			_navRight->setEnabled(false);
	}
}

void TabWidget::reflowLayout() {
	Widget::reflowLayout();
	readLayoutValues();
	// The loop below goes through the stored heads, so the active one must be current. Hidden tabs
	// are laid out too.
	if (_activeTab >= 0)
		_tabs[_activeTab].widgets = _firstWidget;
	ThemeEval *eval = GuiManager::hasInstance() ? g_gui.xmlEval() : nullptr;
	for (Tab &t : _tabs) {
		if (eval && !t.layoutName.empty())
			eval->reflowDialogLayout(t.layoutName, t.widgets);
		for (Widget *w = t.widgets; w; w = w->_next)
			w->reflowLayout();
		t.width = tabWidthFor(t.title);
	}

	// Showing the buttons takes room, which may call for them in turn: settle the two.
	_navButtonsVisible = _firstVisibleTab > 0;
	// The number of passes is limited so that two answers that keep undoing each other cannot loop
	// forever. Four tabs of 60 in a row of 200 do not fit, so the buttons are turned on and the
	// second pass fits the tabs again in the smaller room.
	for (int pass = 0; pass < 3; ++pass) {
		fitVisibleTabs(true);
		const bool need = _firstVisibleTab > 0 || _lastVisibleTab < (int)_tabs.size() - 1;
		if (need == _navButtonsVisible)
			break;
		_navButtonsVisible = need;
	}
	// The buttons are in no tab's list, so the loop above does not reach them.
	_navLeft->resize(navLeftX(), navY(), _navButtonWidth, _navButtonHeight, false);
	_navRight->resize(navLeftX() + _navButtonWidth + 2, navY(), _navButtonWidth, _navButtonHeight, false);
}

int TabWidget::tabAt(int x) const {
	if (x < 0)
		return -1;
	// Takes off one width after another until x falls inside a tab. With tab 2 first and widths 80
	// and 60, x 100 becomes 20 and hits tab 3; a point past the last visible tab gives -1.
	for (int i = _firstVisibleTab; i <= _lastVisibleTab && i < (int)_tabs.size(); ++i) {
		if (x < _tabs[i].width)
			return i;
		x -= _tabs[i].width;
	}
	return -1;
}

void TabWidget::handleMouseDown(int x, int, int, int) {
	// The height is not checked here, because findWidget already looks among the children for
	// points over the page.
	const int tab = tabAt(x);
	if (tab >= 0)
		setActiveTab(tab);
}

void TabWidget::handleMouseWheel(int, int, int direction) {
	stepActiveTab(direction == 1 ? 1 : -1);
}

bool TabWidget::handleKeyDown(Common::KeyState state) {
	if (state.keycode == Common::KEYCODE_TAB) {
		// Only Shift by itself steps back; Tab with no modifier or with any other combination,
		// Ctrl+Shift included, steps forward.
		const int mods = state.flags & (Common::KBD_CTRL | Common::KBD_ALT | Common::KBD_SHIFT | Common::KBD_META);
		stepActiveTab(mods == Common::KBD_SHIFT ? -1 : 1);
	}
	// The dialog sees the key too.
	return false;
}

void TabWidget::handleMouseMoved(int x, int y, int) {
	const bool inRow =
	    _rowPosition == Graphics::kTextAlignVBottom ? (y >= _h && y < _h + _tabHeight) : (y >= 0 && y < _tabHeight);
	if (!inRow || x < 0)
		return;
	const int tab = tabAt(x);
	if (tab < 0) {
		// Forgetting the tab over the empty part of the row makes its title be read again when the
		// mouse returns to it. While the mouse stays on one tab, the title is read once.
		_lastSpokenTab = -1;
		return;
	}
	if (tab != _lastSpokenTab) {
		read(_tabs[tab].title);
		_lastSpokenTab = tab;
	}
}

void TabWidget::handleMouseLeft(int) {
	_lastSpokenTab = -1;
}

void TabWidget::markAsDirty() {
	Widget::markAsDirty();
	// The base class cannot be relied on to reach the buttons, since they are in no list.
	if (_navButtonsVisible) {
		_navLeft->markAsDirty();
		_navRight->markAsDirty();
	}
}

void TabWidget::draw() {
	Widget::draw();
	if (_navButtonsVisible) {
		_navLeft->draw();
		_navRight->draw();
	}
}

bool TabWidget::containsWidget(Widget *widget) const {
	return widget == _navLeft || widget == _navRight || containsWidgetInChain(_firstWidget, widget);
}

Widget *TabWidget::findWidget(int x, int y) {
	const bool below = _rowPosition == Graphics::kTextAlignVBottom;
	int bandTop, bandBottom;
	if (below) {
		if (y < _h - _tabHeight)
			return findWidgetInChainAt(_firstWidget, x, y);
		bandTop = _h + _tabHeight - _navButtonHeight - _navButtonTopPadding;
		bandBottom = _h + _tabHeight;
	} else {
		// Below the row the point is moved into body coordinates: with a tab height of 20, y 50 is
		// looked up at 30. In the row, points outside both buttons, the gap between them included,
		// belong to the tab widget itself.
		if (y >= _tabHeight)
			return findWidgetInChainAt(_firstWidget, x, y - _tabHeight);
		bandTop = _navButtonTopPadding;
		bandBottom = _navButtonTopPadding + _navButtonHeight;
	}
	if (_navButtonsVisible && y >= bandTop && y < bandBottom) {
		const int left = navLeftX();
		if (x >= left && x < left + _navButtonWidth)
			return _navLeft;
		const int right = _w - _navButtonRightPadding - _navButtonWidth;
		if (x >= right && x < right + _navButtonWidth)
			return _navRight;
	}
	return this;
}

void TabWidget::drawWidget() {
	Common::Array<Common::U32String> titles;
	Common::Array<int> widths;
	// The check against the size covers an empty widget, where both visible indices start at 0,
	// and a range worked out before a tab was removed.
	for (int i = _firstVisibleTab; i <= _lastVisibleTab && i < (int)_tabs.size(); ++i) {
		titles.push_back(_tabs[i].title);
		widths.push_back(_tabs[i].width);
	}
	ThemeEngine *theme = g_gui.theme();
	theme->drawDialogBackground(Common::Rect(_x + _bodyLeftPadding, _y + _bodyTopPadding, _x + _w - _bodyRightPadding,
	                                         _y + _tabHeight + _h - _bodyBottomPadding),
	                            _bodyBackgroundType);
	// The active index is counted from the first title drawn: with tab 2 first, active tab 3 is
	// passed as 1. It lies outside the drawn titles when the arrows have scrolled the active tab
	// away, for example -2 for tab 0.
	theme->drawTab(Common::Rect(_x, _y, _x + _w, _y + _h), _tabHeight, widths, titles, _activeTab - _firstVisibleTab,
	               drawsRTL(), _rowPosition);
}

} // namespace GUI

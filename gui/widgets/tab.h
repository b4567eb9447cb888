#ifndef GUI_WIDGETS_TAB_H
#define GUI_WIDGETS_TAB_H

// The notebook of the options dialogs: a row of titles over a body, one widget list per tab.
// The active tab's widgets are this widget's children; the others' are put aside. When the
// titles do not fit, the row scrolls with two small buttons at its end.

#include "gui/widget.h"

namespace GUI {

constexpr uint32 kTabLeftCmd = fourCC("LEFT");
constexpr uint32 kTabRightCmd = fourCC("RGHT");

class TabWidget : public Widget {
public:
	struct Tab {
		Common::U32String title;
		Common::String layoutName;
		Widget *widgets; // the tab's list while another tab is active
		int width;
	};

	TabWidget(GuiObject *boss, const Common::String &name,
	          Graphics::TextAlignVertical alignV = Graphics::kTextAlignVTop);
	TabWidget(GuiObject *boss, int x, int y, int w, int h,
	          Graphics::TextAlignVertical alignV = Graphics::kTextAlignVTop);
	~TabWidget() override;

	// Makes the new tab active; widgets made afterwards with this widget as boss are its own.
	int addTab(const Common::U32String &title, const Common::String &layoutName);
	// An index outside the tabs warns and changes nothing.
	void setActiveTab(int tabID);
	void removeTab(int tabID);
	int getActiveTab() const { return _activeTab; }
	int getTabCount() const { return (int)_tabs.size(); }
	const Common::U32String &getTabTitle(int tabID) const { return _tabs[tabID].title; }
	// The index must be a tab's.
	void setTabTitle(int tabID, const Common::U32String &title);
	int getLastVisible() const { return _lastVisibleTab; }
	int getTabHeight() const { return _tabHeight; }
	int getTabWidth(int tabID) const { return _tabs[tabID].width; }
	bool navButtonsVisible() const { return _navButtonsVisible; }
	ButtonWidget *navLeft() const { return _navLeft; }
	ButtonWidget *navRight() const { return _navRight; }

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	int16 getChildY() const override { return (int16)(getAbsY() + _tabHeight); }
	uint16 getHeight() const override { return (uint16)(_h + _tabHeight); }
	void reflowLayout() override;
	void handleMouseWheel(int x, int y, int direction) override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleMouseLeft(int button) override;
	void handleMouseMoved(int x, int y, int button) override;
	bool handleKeyDown(Common::KeyState state) override;
	void markAsDirty() override;
	void draw() override;
	bool containsWidget(Widget *widget) const override;
	Widget *findWidget(int x, int y) override;

	virtual int getFirstVisible() const { return _firstVisibleTab; }
	virtual void setFirstVisible(int tabID, bool adjustIfRoom = false);
	virtual void stepActiveTab(int direction);
	virtual void fitVisibleTabs(bool adjustFirstIfRoom);

protected:
	void drawWidget() override;

private:
	void init(Graphics::TextAlignVertical alignV);
	void readLayoutValues();
	int tabWidthFor(const Common::U32String &title) const;
	bool validTab(int tabID, const char *what) const;
	int navLeftX() const { return _w - _navButtonRightPadding - 2 * _navButtonWidth - 2; }
	int navY() const;
	// The visible tab under x in the row, or -1.
	int tabAt(int x) const;
	void deleteList(Widget *first);

	int _activeTab;
	int _firstVisibleTab, _lastVisibleTab;
	Common::Array<Tab> _tabs;
	int _tabHeight;
	int _minTabWidth;
	int _titleSpacing;
	Graphics::TextAlignVertical _rowPosition;
	int _bodyRightPadding, _bodyTopPadding, _bodyLeftPadding, _bodyBottomPadding;
	ThemeEngine::DialogBackground _bodyBackgroundType;
	int _tabTopPadding;
	int _navButtonRightPadding, _navButtonTopPadding, _navButtonWidth, _navButtonHeight;
	ButtonWidget *_navLeft, *_navRight;
	bool _navButtonsVisible;
	int _lastSpokenTab;
};

} // namespace GUI

#endif

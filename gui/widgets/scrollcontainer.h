#ifndef GUI_WIDGETS_SCROLLCONTAINER_H
#define GUI_WIDGETS_SCROLLCONTAINER_H

// A column of child widgets that may be taller than the container, with a scroll bar at its
// right edge. The bar, the wheel, or a drag anywhere over the contents scrolls it: a drag of
// 6 pixels or more takes the press away from the child under it.

#include "gui/kinetic-scroller.h"
#include "gui/widget.h"

namespace GUI {

class ScrollBarWidget;

class ScrollContainerWidget : public Widget, public CommandSender {
public:
	ScrollContainerWidget(GuiObject *boss, int x, int y, int w, int h, uint32 reflowCmd = 0);
	ScrollContainerWidget(GuiObject *boss, const Common::String &name, const Common::String &dialogName,
	                      uint32 reflowCmd = 0);
	~ScrollContainerWidget() override;

	void setBackgroundType(ThemeEngine::WidgetBackground type) { _backgroundType = type; }
	void recalc();

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	int16 getChildX() const override { return (int16)(getAbsX() - _scrolledX); }
	int16 getChildY() const override { return (int16)(getAbsY() - _scrolledY); }
	uint16 getWidth() const override { return (uint16)(_w + _scrollbarWidth); }
	uint16 getHeight() const override { return (uint16)_limitH; }
	void reflowLayout() override;
	void removeWidget(Widget *widget) override;

	void handleMouseWheel(int x, int y, int direction) override;
	void handleMouseDown(int x, int y, int button, int clickCount) override;
	void handleMouseUp(int x, int y, int button, int clickCount) override;
	void handleMouseMoved(int x, int y, int button) override;
	void handleTickle() override;
	bool handleChildMouseEvent(Widget *child, int kind, int x, int y, int button) override;
	void handleDragCancel() override;
	void handleTickleCancel() override;

	bool containsWidget(Widget *widget) const override;
	Widget *findWidget(int x, int y) override;

	ScrollBarWidget *scrollBar() const { return _verticalScroll; }
	const KineticScroller &scroller() const { return *_scroller; }
	int16 scrolledY() const { return _scrolledY; }

protected:
	void drawWidget() override;

private:
	void init();
	// Shows the scroller's latest position.
	void applyScrollPos();

	ScrollBarWidget *_verticalScroll;
	int16 _scrolledX, _scrolledY;
	int _scrollbarWidth;
	int _limitH;
	uint32 _reflowCmd;
	ThemeEngine::WidgetBackground _backgroundType;
	Common::String _dialogName;
	int _dragLastY;
	int _dragStartY;
	bool _mouseDown;
	bool _isDragging;
	float _scrollPos;
	KineticScroller *_scroller;
};

} // namespace GUI

#endif

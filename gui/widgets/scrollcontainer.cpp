/*
 * Scrolls a chain of children by shifting the origin they are placed from. recalc measures the
 * visible children, limits the offset and hands the result to the bar and the kinetic scroller. A
 * change made on the bar arrives as a command and lays the contents out again, while drags, wheel
 * turns and momentum go through the scroller and applyScrollPos, which moves only the offset and
 * the bar. Ticks are requested when a wheel turn or a released drag starts motion, and dropped
 * once the scroller reports none.
 */
#include "gui/widgets/scrollcontainer.h"

#include "gui/gui-manager.h"
#include "gui/theme-eval.h"
#include "gui/widgets/scrollbar.h"

#include <math.h>

namespace GUI {

enum {
	kDragThreshold = 6 // pixels before a press becomes a scroll
};

// Positions are 16-bit: a content offset beyond that range stops at its end instead of wrapping.
static int16 toPosition(float v) {
	// Written as a negated test so that NaN, which fails every comparison, also ends here; casting
	// it or an out-of-range float to int16 would be undefined.
	if (!(v > -32768.0f))
		return -32768;
	if (v > 32767.0f)
		return 32767;
	return (int16)v;
}

static int clampInt(int v, int lo, int hi) {
	return v < lo ? lo : (v > hi ? hi : v);
}

ScrollContainerWidget::ScrollContainerWidget(GuiObject *boss, int x, int y, int w, int h, uint32 reflowCmd)
    : Widget(boss, x, y, w, h), CommandSender(nullptr), _reflowCmd(reflowCmd) {
	init();
}

ScrollContainerWidget::ScrollContainerWidget(GuiObject *boss, const Common::String &name,
                                             const Common::String &dialogName, uint32 reflowCmd)
    : Widget(boss, name), CommandSender(nullptr), _reflowCmd(reflowCmd), _dialogName(dialogName) {
	init();
}

void ScrollContainerWidget::init() {
	setFlags(kWidgetEnabled | kWidgetTracksMouse | kWidgetInterceptsChildMouse);
	_type = kScrollContainerWidget;
	_backgroundType = ThemeEngine::kWidgetBackgroundPlain;
	_verticalScroll = new ScrollBarWidget(this, _w, 0, 16, _h);
	_verticalScroll->setTarget(this);
	_scrolledX = _scrolledY = 0;
	_scrollbarWidth = 0;
	_limitH = _h;
	_dragLastY = _dragStartY = 0;
	_mouseDown = _isDragging = false;
	_scrollPos = 0;
	_scroller = new KineticScroller();
	// recalc reads the bar, the scroller and _mouseDown, so it has to come after all of them are
	// set.
	recalc();
}

ScrollContainerWidget::~ScrollContainerWidget() {
	// handleTickle uses the scroller, so ticks must stop before it is deleted.
	if (_boss)
		_boss->unregisterTickleWidget(this);
	delete _scroller;
	// The boss forgets every child (focus, hover, drag) before the chain goes.
	if (_boss)
		for (Widget *w = _firstWidget; w; w = w->_next)
			_boss->removeWidget(w);
}

void ScrollContainerWidget::removeWidget(Widget *widget) {
	_boss->removeWidget(widget);
	Widget::removeWidget(widget);
}

void ScrollContainerWidget::recalc() {
	ThemeEval *eval = GuiManager::hasInstance() ? g_gui.xmlEval() : nullptr;
	_scrollbarWidth = eval ? eval->getVar("Globals.Scrollbar.Width", 0) : 0;
	_limitH = _h;
	const int g = eval ? eval->getVar("Globals.Font.Height", 16) : 16;

	int max = 0, min = g;
	for (Widget *w = _firstWidget; w; w = w->_next) {
		if (w == _verticalScroll || !w->isVisible())
			continue;
		// Subtracting the scrolled origin gives the child's place in the contents, which is the
		// same at any scroll offset.
		const int top = w->getAbsY() - getChildY();
		const int bottom = top + w->getHeight();
		if (bottom + g > max)
			max = bottom + g;
		if (top - g < min)
			min = top - g;
	}
	// With a font height of 16, children from 20 to 500 give max 516 and min 4, so the contents
	// count as 512 high, margins included, and a view of 200 can scroll by 312. With no visible
	// child the result is -16 and the offset goes back to 0.
	const int contentH = max - min;

	int pos;
	int scrollMax = 0;
	if (contentH > _limitH) {
		scrollMax = contentH - _limitH;
		// A moving or held view may show an overscroll: only the bar is kept in range.
		if (_scroller->getState() != KineticScroller::kIdle || _mouseDown) {
			pos = clampInt(_scrolledY, 0, scrollMax);
		} else {
			_scrolledY = (int16)clampInt(_scrolledY, 0, scrollMax);
			pos = _scrolledY;
		}
	} else {
		_scrolledY = 0;
		pos = 0;
	}

	const int step = (GuiManager::hasInstance() ? g_gui.getFontHeight() : 0) + 2;
	_verticalScroll->_numEntries = contentH;
	_verticalScroll->_entriesPerPage = _limitH;
	_verticalScroll->_currentPos = pos;
	_verticalScroll->_singleStep = step;
	// The bar is a child and would move with the contents; placing it at the scroll offset cancels
	// that and keeps it still on screen.
	_verticalScroll->setPos(_w, _scrolledY);
	_verticalScroll->setSize(_scrollbarWidth, _limitH - 1);
	_verticalScroll->recalc();
	_scroller->setLimits(_limitH, (float)scrollMax, (float)step);
}

void ScrollContainerWidget::reflowLayout() {
	GuiObject::reflowLayout();
	if (!_dialogName.empty() && g_gui.xmlEval())
		g_gui.xmlEval()->reflowDialogLayout(_dialogName, _firstWidget);
	for (Widget *w = _firstWidget; w; w = w->_next)
		w->reflowLayout();
	// Sent after the children are placed and before recalc measures them, so changes the target
	// makes to them in response are counted.
	sendCommand(_reflowCmd, 0);
	recalc();
	_verticalScroll->setVisible(_limitH < _verticalScroll->_numEntries);
	_verticalScroll->recalc();
}

void ScrollContainerWidget::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	Widget::handleCommand(sender, cmd, data);
	if (cmd == kSetPositionCmd && sender == _verticalScroll) {
		_scrolledY = toPosition((float)_verticalScroll->_currentPos);
		// Keeps the scroller in step with the bar, so the next drag or wheel turn starts from this
		// position.
		_scrollPos = _scroller->setPosition(_scrolledY, false);
		reflowLayout();
		g_gui.scheduleTopDialogRedraw();
	}
}

void ScrollContainerWidget::applyScrollPos() {
	_scrolledY = toPosition(_scrollPos);
	const int barMax = _verticalScroll->_numEntries - _limitH;
	// Only the bar is clamped; _scrolledY keeps any overscroll. The range comes from the last
	// recalc, as the contents are not measured again here.
	_verticalScroll->_currentPos = clampInt(_scrolledY, 0, barMax > 0 ? barMax : 0);
	_verticalScroll->setPos(_w, _scrolledY);
	_verticalScroll->recalc();
	markAsDirty();
	g_gui.scheduleTopDialogRedraw();
}

void ScrollContainerWidget::handleMouseDown(int, int y, int, int) {
	_mouseDown = true;
	_dragStartY = _dragLastY = y;
	_scroller->reset();
}

void ScrollContainerWidget::handleMouseMoved(int, int y, int) {
	if (!_mouseDown || !_verticalScroll->isVisible())
		return;
	if (!_isDragging) {
		if (abs(y - _dragStartY) < kDragThreshold)
			return;
		_isDragging = true;
	}
	// The threshold is measured from the press, but _dragLastY has not moved until it is passed,
	// so no distance is lost. After a press at 100, a move to 97 does nothing and a move to 93
	// scrolls by 7 at once. Moving up gives a positive delta, which scrolls towards the end.
	const int delta = _dragLastY - y;
	_dragLastY = y;
	if (delta == 0)
		return;
	_scroller->drag(GuiManager::getMillis(), (float)delta);
	_scrollPos = _scroller->update();
	applyScrollPos();
}

void ScrollContainerWidget::handleMouseUp(int, int, int, int) {
	if (_mouseDown && _isDragging) {
		_scroller->release();
		registerTickleWidget(this);
	}
	_dragLastY = _dragStartY = 0;
	_mouseDown = _isDragging = false;
}

void ScrollContainerWidget::handleMouseWheel(int, int, int direction) {
	if (!isEnabled() || !_verticalScroll->isVisible())
		return;
	// This only starts the motion; the offset changes in handleTickle.
	_scroller->scrollByWheel(direction, 1);
	registerTickleWidget(this);
}

void ScrollContainerWidget::handleTickle() {
	if (_scroller->tick(GuiManager::getMillis(), _scrollPos))
		applyScrollPos();
	else
		unregisterTickleWidget(this);
}

bool ScrollContainerWidget::handleChildMouseEvent(Widget *child, int kind, int x, int y, int button) {
	switch (kind) {
		case kChildMouseDown: {
			// A tap that stops a fling is the container's, not the child's.
			const bool wasMoving = _scroller->getState() != KineticScroller::kIdle;
			handleMouseDown(x, y, button, 1);
			return wasMoving;
		}
		case kChildMouseMoved:
			handleMouseMoved(x, y, button);
			if (!_isDragging)
				return false;
			if (child) {
				// The child has already seen the press, so it is told that the mouse left and the
				// drag is off before the container takes over.
				child->handleMouseLeft(button);
				child->handleDragCancel();
			}
			return true;
		case kChildMouseUp:
			_isDragging = false;
			handleMouseUp(x, y, button, 1);
			return false;
		default:
			handleDragCancel();
			return false;
	}
}

void ScrollContainerWidget::handleDragCancel() {
	if (_isDragging)
		_scroller->reset();
	_dragLastY = _dragStartY = 0;
	_mouseDown = _isDragging = false;
}

void ScrollContainerWidget::handleTickleCancel() {
	_scroller->reset();
}

bool ScrollContainerWidget::containsWidget(Widget *widget) const {
	return widget == _verticalScroll || _verticalScroll->containsWidget(widget) ||
	       containsWidgetInChain(_firstWidget, widget);
}

Widget *ScrollContainerWidget::findWidget(int x, int y) {
	// The bar lies beyond _w, in the extra width that getWidth reports. Other points are shifted
	// into the contents: at offset 100, y 30 looks for a child at 130.
	if (_verticalScroll->isVisible() && x >= _w)
		return _verticalScroll;
	Widget *w = findWidgetInChainAt(_firstWidget, x + _scrolledX, y + _scrolledY);
	return w ? w : this;
}

void ScrollContainerWidget::drawWidget() {
	g_gui.theme()->drawWidgetBackground(Common::Rect(_x, _y, _x + _w, _y + getHeight()), _backgroundType);
}

} // namespace GUI

/*
 * Opens, draws and closes a modal window and chooses which widget gets each input event. Raw
 * pointers to the hovered, focused, dragged, capturing and tickled widgets carry the state from
 * one event to the next, so removeWidget has to clear them before a widget goes. A press picks the
 * drag widget and perhaps a container above it that sees the mouse first; the release ends both
 * and works out the hover again. Keys go to the focused widget first, then to button hotkeys,
 * Escape and Tab.
 */
#include "gui/dialog.h"

#include "common/system.h"
#include "gui/gui-manager.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"

namespace GUI {

// The manager is made, and told of a screen change, before the base scales the dialog's
// size, so that "gui_scale" reaches the first dialog too. A run without a window never draws
// a dialog: it loads no theme for one.
static void readyManager() {
	if (GuiManager::hasInstance() || GuiManager::windowAvailable())
		g_gui.checkScreenChange();
}

// Hands its argument straight back, so that the manager can be readied inside the initialiser of
// the base class, which runs before any member or constructor body.
template<class T>
static const T &withReadyManager(const T &value) {
	readyManager();
	return value;
}

Dialog::Dialog(int x, int y, int w, int h, bool scale)
    : GuiObject(x, y, w, h, withReadyManager(scale)), _mouseWidget(nullptr), _focusedWidget(nullptr),
      _dragWidget(nullptr), _captureWidget(nullptr), _tickleWidget(nullptr), _visible(false),
      _backgroundType(ThemeEngine::kDialogBackgroundDefault), _result(-1), _inMouseWheel(false) {}

Dialog::Dialog(const Common::String &name)
    : GuiObject(withReadyManager(name)), _mouseWidget(nullptr), _focusedWidget(nullptr), _dragWidget(nullptr),
      _captureWidget(nullptr), _tickleWidget(nullptr), _visible(false),
      _backgroundType(ThemeEngine::kDialogBackgroundDefault), _result(-1), _inMouseWheel(false) {}

Dialog::~Dialog() {}

// open resets the result to 0, so a plain kCloseCmd answers 0 unless something set another, Escape
// answers -1 and kCloseWithResultCmd answers its data.
int Dialog::runModal() {
	open();
	// A dialog the full stack refused runs no loop (it would run the top one's).
	if (!_visible)
		return _result;
	g_gui.runLoop();
	return _result;
}

void Dialog::open() {
	// Set before the manager is called, because runModal reads it afterwards to learn whether the
	// dialog was refused.
	_visible = true;
	_result = 0;
	g_gui.openDialog(this);
	setDefaultFocusedWidget();
}

// The manager is not told which dialog closes, it just drops the top one, so this must be called
// on the top dialog.
void Dialog::close() {
	_visible = false;
	if (_mouseWidget) {
		_mouseWidget->handleMouseLeft(0);
		_mouseWidget = nullptr;
	}
	releaseFocus();
	g_gui.closeTopDialog();
}

void Dialog::centreOnOverlay(int w, int h) {
	int16 overlayW = 0, overlayH = 0;
	const Common::Rect area = g_system->getOverlayArea(&overlayW, &overlayH);
	int x = (overlayW - w) / 2, y = (overlayH - h) / 2;
	// Clipped only if the dialog fits both ways, else the bounds would cross. With a 640 wide
	// overlay, a usable area from 200 to 640 and w = 400, x starts at 120 and is pushed to 200,
	// within the range 200 to 240.
	if (area.width() >= w && area.height() >= h) {
		x = CLIP(x, (int)area.left, (int)area.right - w);
		y = CLIP(y, (int)area.top, (int)area.bottom - h);
	}
	_x = (int16)x;
	_y = (int16)y;
	_w = (uint16)MAX(1, w);
	_h = (uint16)MAX(1, h);
}

void Dialog::reflowLayout() {
	if (!_name.empty() && g_gui.xmlEval())
		g_gui.xmlEval()->reflowDialogLayout(_name, _firstWidget);
	GuiObject::reflowLayout();
	for (Widget *w = _firstWidget; w; w = w->_next)
		w->reflowLayout();
}

// A pointer is dropped when it names the widget itself or one inside it, as a container takes its
// children along. The widgets get no callback such as lostFocusWidget here.
void Dialog::removeWidget(Widget *del) {
	if (_mouseWidget && (_mouseWidget == del || del->containsWidget(_mouseWidget)))
		_mouseWidget = nullptr;
	if (_focusedWidget && (_focusedWidget == del || del->containsWidget(_focusedWidget)))
		_focusedWidget = nullptr;
	if (_dragWidget && (_dragWidget == del || del->containsWidget(_dragWidget))) {
		_dragWidget = nullptr;
		_captureWidget = nullptr;
	}
	if (_tickleWidget && (_tickleWidget == del || del->containsWidget(_tickleWidget)))
		_tickleWidget = nullptr;
	GuiObject::removeWidget(del);
}

// The old widget hears of its loss before the new one of its gain, even when both are the same
// widget. During receivedFocusWidget, getFocusWidget still answers null. A null widget just clears
// the focus.
void Dialog::setFocusWidget(Widget *widget) {
	releaseFocus();
	if (widget) {
		widget->_hasFocus = true;
		widget->receivedFocusWidget();
	}
	_focusedWidget = widget;
}

void Dialog::releaseFocus() {
	if (_focusedWidget) {
		_focusedWidget->_hasFocus = false;
		_focusedWidget->lostFocusWidget();
		_focusedWidget = nullptr;
	}
}

// Looks at the top-level widgets only, not inside containers; if none wants the focus, nothing has
// it.
void Dialog::setDefaultFocusedWidget() {
	Widget *w = _firstWidget;
	while (w && !w->wantsFocus())
		w = w->_next;
	setFocusWidget(w);
}

// There is one slot: a newcomer cancels the widget it displaces, while registering the same widget
// again cancels nothing.
void Dialog::registerTickleWidget(Widget *widget) {
	if (_tickleWidget && _tickleWidget != widget)
		_tickleWidget->handleTickleCancel();
	_tickleWidget = widget;
}

void Dialog::unregisterTickleWidget(Widget *widget) {
	// A displaced widget may unregister late; the test keeps it from throwing out its successor.
	if (_tickleWidget == widget)
		_tickleWidget = nullptr;
}

void Dialog::handleTickle() {
	if (_tickleWidget)
		_tickleWidget->handleTickle();
	// The comparisons keep a widget that holds several roles from being tickled twice in one pass.
	// The registered widget needs no flag; the other two do.
	if (_focusedWidget && _focusedWidget != _tickleWidget && (_focusedWidget->getFlags() & kWidgetWantsTickle))
		_focusedWidget->handleTickle();
	if (_dragWidget && _dragWidget != _tickleWidget && _dragWidget != _focusedWidget &&
	    (_dragWidget->getFlags() & kWidgetWantsTickle))
		_dragWidget->handleTickle();
}

// Ends a drag and a tickle in progress but keeps focus and hover. The capturing container is told
// first, while the drag widget is still known.
void Dialog::lostFocus() {
	if (_dragWidget) {
		if (_captureWidget) {
			_captureWidget->handleChildMouseEvent(_dragWidget, kChildMouseCancel, 0, 0, 0);
			_captureWidget = nullptr;
		}
		_dragWidget->handleDragCancel();
		_dragWidget = nullptr;
	}
	if (_tickleWidget) {
		_tickleWidget->handleTickleCancel();
		_tickleWidget = nullptr;
	}
}

void Dialog::receivedFocus(int x, int y) {
	// The default of -1 means that the pointer position is unknown, and then the hover is left
	// alone.
	if (x >= 0 && y >= 0)
		handleMouseMoved(x, y, 0);
}

// --- drawing ---

void Dialog::drawDialog(DrawLayer layer, bool resetClip) {
	ThemeEngine *theme = g_gui.theme();
	if (!_visible || !theme)
		return;
	if (resetClip)
		theme->resetClipRect();
	theme->setLayerToDraw(layer);
	int left = _x;
	// Right-to-left layouts mirror the dialog: on a 320 wide overlay, _x = 10 and _w = 100 give
	// left = 210.
	if (g_gui.useRTL())
		left = g_system->getOverlayWidth() - _w - _x;
	const Common::Rect area(left, _y, left + _w, _y + _h);
	// The theme's backgrounds darken or tint what lies under them: what shows through is the
	// picture behind the GUI, never a dialog beneath nor this one's last redraw.
	if (layer == kDrawLayerBackground)
		theme->restoreDesk(area);
	theme->drawDialogBackground(area, _backgroundType);
	// The background has just been painted over the widgets, so all of them must draw again.
	markWidgetsAsDirty();
	drawWidgets();
}

void Dialog::drawWidgets() {
	if (!_visible)
		return;
	for (Widget *w = _firstWidget; w; w = w->_next)
		w->draw();
}

void Dialog::markWidgetsAsDirty() {
	for (Widget *w = _firstWidget; w; w = w->_next)
		w->markAsDirty();
}

Common::Rect Dialog::getBackgroundArea() const {
	ThemeEngine *theme = g_gui.theme();
	int left = _x;
	if (g_gui.useRTL())
		left = g_system->getOverlayWidth() - _w - _x;
	const Common::Rect r(left, _y, left + _w, _y + _h);
	return theme ? theme->getDialogBackgroundArea(_backgroundType, r) : r;
}

// --- lookup ---

Widget *Dialog::findWidget(int x, int y) {
	return Widget::findWidgetInChainAt(_firstWidget, x, y);
}

Widget *Dialog::findWidget(const char *name) {
	// Searched through containers as well.
	struct Search {
		static Widget *in(Widget *first, const char *name) {
			for (Widget *w = first; w; w = w->_next) {
				// A container is compared before its children and they before its next sibling;
				// with duplicate names the first in that order wins.
				if (w->getName() == name)
					return w;
				if (Widget *inner = in(w->getFirstWidget(), name))
					return inner;
			}
			return nullptr;
		}
	};
	return Search::in(_firstWidget, name);
}

Widget *Dialog::findWidgetByType(uint32 type) {
	return Widget::findWidgetInChainByType(_firstWidget, type);
}

// Mouse positions count from the dialog's origin, so x - relX(w) is the position within the
// widget: dialog at 50, widget at 80, x = 35 gives 35 - 30 = 5.
int Dialog::relX(const Widget *w) const {
	return w->getAbsX() - _x;
}

int Dialog::relY(const Widget *w) const {
	return w->getAbsY() - _y;
}

// --- input ---

void Dialog::handleMouseDown(int x, int y, int button, int clickCount) {
	Widget *w = findWidget(x, y);
	if (!w && !_captureWidget)
		return;
	if (w) {
		_dragWidget = w;
		// Climbs from the hit widget to the nearest one that intercepts its children's mouse.
		// Below the dialog each owner is a widget, which is what makes the cast valid.
		for (GuiObject *o = w; o && o != this;) {
			Widget *ow = (Widget *)o;
			if (ow->getFlags() & kWidgetInterceptsChildMouse) {
				_captureWidget = ow;
				break;
			}
			o = ow->_boss;
		}
		// A widget that intercepts gets its own press directly and needs no capture.
		if (_captureWidget == w)
			_captureWidget = nullptr;
		if (w != _focusedWidget && w->wantsFocus())
			setFocusWidget(w);
	}
	// The container sees the press before the child, and w may be null here. If it takes the
	// press, it becomes the drag widget itself and the child never hears of it.
	if (_captureWidget && _captureWidget->handleChildMouseEvent(w, kChildMouseDown, x - relX(_captureWidget),
	                                                            y - relY(_captureWidget), button)) {
		_dragWidget = _captureWidget;
		_captureWidget = nullptr;
		return;
	}
	if (w)
		w->handleMouseDown(x - relX(w), y - relY(w), button, clickCount);
}

void Dialog::handleMouseUp(int x, int y, int button, int clickCount) {
	// The release goes to the widget that was pressed, wherever the pointer is now.
	Widget *w = _dragWidget ? _dragWidget : findWidget(x, y);
	// Read before the callbacks run, since they may change _dragWidget.
	const bool dragging = _dragWidget != nullptr;
	bool taken = false;
	if (_captureWidget)
		taken = _captureWidget->handleChildMouseEvent(_dragWidget, kChildMouseUp, x - relX(_captureWidget),
		                                              y - relY(_captureWidget), button);
	if (!taken && w)
		w->handleMouseUp(x - relX(w), y - relY(w), button, clickCount);
	if (dragging) {
		_dragWidget = nullptr;
		_captureWidget = nullptr;
		// The drag limited the hover to one widget; with it over, the widget now under the pointer
		// can be entered.
		handleMouseMoved(x, y, button);
	}
}

void Dialog::handleMouseWheel(int x, int y, int direction) {
	// Drops a wheel event that a widget passes back to the dialog while handling it, which would
	// otherwise recurse without end.
	if (_inMouseWheel)
		return;
	_inMouseWheel = true;
	Widget *w = findWidget(x, y);
	if (!w)
		w = _focusedWidget;
	if (w)
		w->handleMouseWheel(x - relX(w), y - relY(w), direction);
	_inMouseWheel = false;
}

void Dialog::handleKeyDown(Common::KeyState state) {
	if (_focusedWidget && _focusedWidget->handleKeyDown(state))
		return;

	// Keypad Enter counts as Return, and letters on both sides are folded to upper case, so 'o'
	// and 'O' both match a button with hotkey 'o'. A hotkey of 0 matches nothing.
	uint16 hotkey = state.keycode == Common::KEYCODE_KP_ENTER ? (uint16)Common::KEYCODE_RETURN : state.ascii;
	if (hotkey >= 'a' && hotkey <= 'z')
		hotkey = (uint16)(hotkey - 'a' + 'A');
	if (hotkey) {
		for (Widget *w = _firstWidget; w; w = w->_next) {
			if (w->getType() != kButtonWidget)
				continue;
			uint16 key = ((ButtonWidget *)w)->getHotkey();
			if (key >= 'a' && key <= 'z')
				key = (uint16)(key - 'a' + 'A');
			if (key && key == hotkey) {
				// The click may close and even delete this dialog's widgets: nothing after it.
				w->handleMouseDown(0, 0, 1, 1);
				w->handleMouseUp(0, 0, 1, 1);
				return;
			}
		}
	}

	if (state.keycode == Common::KEYCODE_ESCAPE) {
		setResult(-1);
		close();
		return;
	}
	if (state.keycode == Common::KEYCODE_TAB) {
		// Offered to each top-level tab widget in turn until one takes it.
		const Common::KeyState tab(Common::KEYCODE_TAB, hotkey, state.flags);
		for (Widget *w = _firstWidget; w; w = w->_next)
			if (w->getType() == kTabWidget && w->handleKeyDown(tab))
				return;
	}
}

void Dialog::handleKeyUp(Common::KeyState state) {
	if (_focusedWidget)
		_focusedWidget->handleKeyUp(state);
}

void Dialog::handleOtherEvent(const Common::Event &evt) {
	if (_focusedWidget)
		_focusedWidget->handleOtherEvent(evt);
}

void Dialog::handleMouseMoved(int x, int y, int button) {
	Widget *w;
	if (_dragWidget && (_dragWidget->getFlags() & kWidgetTracksMouse))
		w = _dragWidget;
	else
		w = findWidget(x, y);

	if (w != _mouseWidget) {
		if (_mouseWidget)
			_mouseWidget->handleMouseLeft(button);
		// During a drag only the dragged widget can be hovered. Press A, which does not track the
		// mouse, and move over B: A is left, B is not entered and gets no move; back over A, A is
		// entered again.
		if (!_dragWidget || _dragWidget == w) {
			if (w)
				w->handleMouseEntered(button);
			_mouseWidget = w;
		} else {
			_mouseWidget = nullptr;
			w = nullptr;
		}
	}

	// The container may take over in the middle of a drag; from then on it is the drag widget and
	// gets later events directly.
	if (_captureWidget && _captureWidget->handleChildMouseEvent(_dragWidget, kChildMouseMoved, x - relX(_captureWidget),
	                                                            y - relY(_captureWidget), button)) {
		_dragWidget = _captureWidget;
		_captureWidget = nullptr;
		return;
	}
	if (w && (w->getFlags() & kWidgetTracksMouse))
		w->handleMouseMoved(x - relX(w), y - relY(w), button);
}

void Dialog::handleCommand(CommandSender *, uint32 cmd, uint32 data) {
	switch (cmd) {
		case kCloseWithResultCmd:
			setResult((int)data);
			close();
			break;
		case kCloseCmd:
			close();
			break;
		default:
			break;
	}
}

} // namespace GUI

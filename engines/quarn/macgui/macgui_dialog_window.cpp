/*
 * Runs a modal window from the saving of the screen under it to its return. runDialog polls the
 * system's events, translates mouse positions and passes the input to the focused widget or the
 * one hit, then hands the caller one queued event. Between rounds delayAndUpdate repaints flagged
 * widgets and copies the dirty rectangles to the system screen. Everything is painted into the
 * Macintosh screen in memory first, except the I-beam, which goes to the system screen alone and
 * is removed by copying from memory again.
 */
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/macgui/macgui_dialog.h"
#include "engines/quarn/quarn.h"
#include "graphics/cursorman.h"
#include "graphics/macgui/menu.h"
#include "graphics/macgui/window_manager.h"

#include <cstdlib>

namespace Quarn {

namespace {

const int32 kUIEnhancements = 0x100;
const int kMenuBarRows = 19;

// The pixels of the I-beam inside its 7 by 16 box.
bool isBeamPixel(int x, int y) {
	if (y == 0 || y == 15)
		return x == 0 || x == 1 || x == 5 || x == 6;
	if (y == 1 || y == 14)
		return x == 2 || x == 4;
	return x == 3;
}

} // namespace

MacGuiImpl::MacDialogWindow::MacDialogWindow(MacGuiImpl *gui, OSystem *system, Graphics::Surface *from,
                                             const Common::Rect &bounds, int windowStyle, int menuStyle)
    : _from(from), _system(system), _gui(gui) {
	QuarnEngine *vm = gui->_vm;
	Graphics::MacWindowManager *wm = gui->_windowManager;
	// The menu styles change the look of the menu bar, so without an active one there is nothing
	// to do.
	if (!wm || !wm->isMenuActive())
		menuStyle = 0;

	// The token keeps the engine paused until the destructor clears it, and the shake setting is
	// put back there too.
	_pauseToken = vm->pauseEngine();
	_shakeWasEnabled = vm->_shakeEnabled;
	vm->setShake(false);
	_black = gui->getBlack();
	_white = gui->getWhite();

	_bounds = orderedClippedRect(bounds.left, bounds.top, bounds.right, bounds.bottom, Common::Rect(from->w, from->h));
	_margin = windowStyle == 0 ? 6 : 4;
	_backup.create(_bounds.width(), _bounds.height(), from->format);
	// A window that the screen cuts away entirely has nothing under it to keep.
	if (!_bounds.isEmpty())
		_backup.copyRectToSurface(*from, 0, 0, _bounds);
	// This shares its pixels with the Macintosh screen, so drawing from here on changes that
	// screen; the backup has to be complete before.
	_surface = from->getSubArea(_bounds);
	Common::Rect inner(_bounds);
	inner.grow(-_margin);
	// A small window can turn inside out: with a width of 10 and a margin of 6 the edges become 6
	// and 4. It then gets an inner area of size zero at its corner, and the clipping in the
	// drawing methods leaves nothing to paint.
	if (inner.isEmpty())
		inner = Common::Rect(_bounds.left, _bounds.top, _bounds.left, _bounds.top);
	_innerSurface = from->getSubArea(inner);

	const int w = _surface.w, h = _surface.h;
	if (w > 2 && h > 2)
		_surface.fillRect(Common::Rect(1, 1, w - 1, h - 1), _white);

	// The innermost frame lies 4 pixels in on each side, so at 8 pixels or fewer nothing would be
	// left between its edges.
	if (windowStyle == 0 && w > 8 && h > 8) {
		// The shaded frame takes its colours from the window manager, so without one the black
		// frame serves.
		if (vm->_game.version <= 5 || !wm) {
			_surface.frameRect(Common::Rect(0, 0, w, h), _black);
			_surface.frameRect(Common::Rect(3, 3, w - 3, h - 3), _black);
			_surface.frameRect(Common::Rect(4, 4, w - 4, h - 4), _black);
		} else {
			// The frames overlap, so their order makes the bevel. The first light frame covers the
			// dark one at the top and left and leaves it at the right and bottom; the middle grey
			// then covers the light one's right and bottom. The three inner frames repeat this
			// with the sides exchanged.
			const uint32 dark = wm->findBestColor(102, 102, 153);
			const uint32 mid = wm->findBestColor(187, 187, 187);
			const uint32 light = wm->findBestColor(204, 204, 255);
			_surface.frameRect(Common::Rect(1, 1, w - 1, h - 1), dark);
			_surface.frameRect(Common::Rect(1, 1, w - 2, h - 2), light);
			_surface.frameRect(Common::Rect(2, 2, w - 2, h - 2), mid);
			_surface.frameRect(Common::Rect(3, 3, w - 3, h - 3), dark);
			_surface.frameRect(Common::Rect(4, 4, w - 3, h - 3), light);
			_surface.frameRect(Common::Rect(4, 4, w - 4, h - 4), _black);
		}
	} else if (windowStyle == 1 && w > 6 && h > 6) {
		Common::Rect r(0, 0, w, h);
		// Two equal outlines with cut corners, the second 2 pixels further in. hLine and vLine
		// include their end point: with a width of 100 the top line runs from 2 to 97, and the
		// single pixels at 1 and 98 close the corners diagonally.
		for (int pass = 0; pass < 2; pass++) {
			_surface.hLine(r.left + 2, r.top, r.right - 3, _black);
			_surface.hLine(r.left + 2, r.bottom - 1, r.right - 3, _black);
			_surface.vLine(r.left, r.top + 2, r.bottom - 3, _black);
			_surface.vLine(r.right - 1, r.top + 2, r.bottom - 3, _black);
			_surface.setPixel(r.left + 1, r.top + 1, _black);
			_surface.setPixel(r.left + 1, r.bottom - 2, _black);
			_surface.setPixel(r.right - 2, r.top + 1, _black);
			_surface.setPixel(r.right - 2, r.bottom - 2, _black);
			r.grow(-2);
		}
	}

	if (menuStyle != 0) {
		// The bar is altered on the system screen and then copied into the Macintosh screen, so
		// that later copies from there show it the same way.
		Graphics::Surface *screen = _system->lockScreen();
		if (screen && screen->format.bytesPerPixel == 1) {
			const int rows = MIN<int>(kMenuBarRows, MIN<int>(screen->h, from->h));
			const int cols = MIN<int>(640, MIN<int>(screen->w, from->w));
			for (int y = 0; y < rows; y++) {
				byte *row = (byte *)screen->getBasePtr(0, y);
				for (int x = 0; x < cols; x++) {
					// The bar may still hold the black and white saved by the gui, and these are
					// turned into the window's own. The else matters when the new white equals the
					// saved black: a pixel just made white must not be turned black.
					if (_white != gui->_savedWhite) {
						if (row[x] == gui->_savedWhite)
							row[x] = (byte)_white;
						else if (row[x] == gui->_savedBlack)
							row[x] = (byte)_black;
					}
					// Whitening every second pixel in a checkerboard makes the bar look greyed
					// out.
					if (menuStyle == 1 && y <= 18 && x >= 5 && x <= 634 && (x + y) % 2 == 0)
						row[x] = (byte)_white;
					// Inverts this stretch of the bar: black becomes white, and whatever is not
					// black becomes black.
					if (menuStyle == 2 && y >= 1 && y <= 18 && x >= 10 && x <= 37)
						row[x] = (byte)(row[x] == _black ? _white : _black);
				}
			}
			from->copyRectToSurface(screen->getPixels(), screen->pitch, 0, 0, cols, rows);
		}
		_system->unlockScreen();
	}
}

MacGuiImpl::MacDialogWindow::~MacDialogWindow() {
	// Only show() pushes a cursor and records the old visibility, so a window that was never shown
	// has neither to give back.
	if (_visible) {
		// The I-beam may reach past the window's edge, where the copy of _bounds below restores
		// nothing. This also needs _beamCursor, so it comes before the surface is freed.
		undrawBeamCursor();
		CursorMan.showMouse(true);
		CursorMan.showMouse(_cursorWasVisible);
		if (_gui->_windowManager)
			_gui->_windowManager->popCursor();
	}
	if (_beamCursor) {
		_beamCursor->free();
		delete _beamCursor;
		_beamCursor = nullptr;
	}
	if (!_bounds.isEmpty()) {
		// The saved pixels go back into memory first, because copyToScreen reads from there.
		_from->copyRectToSurface(_backup, _bounds.left, _bounds.top, Common::Rect(_backup.w, _backup.h));
		copyToScreen(_bounds);
	}
	_backup.free();
	for (MacWidget *widget : _widgets)
		delete widget;
	_widgets.clear();
	_pauseToken.clear();
	_gui->_vm->setShake(_shakeWasEnabled);
	_gui->restoreScreen();
	_eventQueue.clear();
}

// Copies a rectangle of the Macintosh screen (its coordinates) to the system screen.
void MacGuiImpl::MacDialogWindow::copyToScreen(const Common::Rect &area) {
	const Common::Rect r =
	    orderedClippedRect(area.left, area.top, area.right, area.bottom, Common::Rect(_from->w, _from->h));
	// The area may lie partly or wholly off the screen, as the I-beam's box does near an edge; the
	// system's copy must get a rectangle inside it.
	if (r.isEmpty())
		return;
	_system->copyRectToScreen(_from->getBasePtr(r.left, r.top), _from->pitch, r.left, r.top, r.width(), r.height());
}

void MacGuiImpl::MacDialogWindow::show() {
	_visible = true;
	copyToScreen(_bounds);
	// What was drawn so far has just gone out with the whole window, so the older rectangles are
	// dropped. Those the widgets mark below reach the screen with the next update.
	_dirtyRects.clear();
	if (_gui->_windowManager)
		_gui->_windowManager->pushCursor(Graphics::MacGUIConstants::kMacCursorArrow);
	// showMouse answers the previous state, which the destructor puts back.
	_cursorWasVisible = CursorMan.showMouse(true);
	for (MacWidget *widget : _widgets) {
		if (!widget->isVisible())
			continue;
		widget->markForRedraw(true);
		widget->draw(false);
	}
}

void MacGuiImpl::MacDialogWindow::queue(MacWidget *widget, int type) {
	MacDialogEvent event;
	event.widget = widget;
	event.type = type;
	_eventQueue.push_back(event);
}

// Takes all waiting system events, lets a held widget act, queues the changed values and answers
// with the oldest entry of the queue. Further entries stay for later calls, each of which polls
// the system again.
bool MacGuiImpl::MacDialogWindow::runDialog(MacDialogEvent &dialogEvent) {
	for (MacWidget *widget : _widgets)
		widget->rememberValue();
	if (!_visible)
		show();

	QuarnEngine *vm = _gui->_vm;
	Common::EventManager *events = _system->getEventManager();
	bool buttonHeld = false; // a press this round that no release followed yet
	bool pressedThisRound = false;
	uint32 pressTime = 0;
	Common::Event event;
	while (events && events->pollEvent(event)) {
		switch (event.type) {
			case Common::EVENT_MOUSEMOVE:
			case Common::EVENT_LBUTTONDOWN:
			case Common::EVENT_LBUTTONUP:
			case Common::EVENT_RBUTTONDOWN:
			case Common::EVENT_RBUTTONUP:
			case Common::EVENT_WHEELUP:
			case Common::EVENT_WHEELDOWN:
				_oldMousePos = _mousePos;
				_realMousePos = event.mouse;
				// For a window at left 100 with a margin of 6, an event at x 150 becomes inner x
				// 44. It is written back into the event, so widgets see inner coordinates only.
				_mousePos =
				    Common::Point(event.mouse.x - _margin - _bounds.left, event.mouse.y - _margin - _bounds.top);
				// The engine's own mouse position is kept up to date as well, at half the screen's
				// coordinates: 150 becomes 75.
				vm->_mouse.x = (int16)(_realMousePos.x / 2);
				vm->_mouse.y = (int16)(_realMousePos.y / 2);
				event.mouse = _mousePos;
				break;
			default:
				break;
		}

		switch (event.type) {
			case Common::EVENT_KEYDOWN: {
				if (buttonHeld)
					break;
				if (event.kbd.keycode == Common::KEYCODE_RETURN && _defaultWidget && _defaultWidget->isEnabled() &&
				    _defaultWidget->isVisible()) {
					// Blinks the default widget: once drawn focused, once normal, each shown for
					// ten waits of 10 ms. For these 200 ms or so no events are read.
					for (int flash = 0; flash < 2; flash++) {
						_defaultWidget->markForRedraw(false);
						_defaultWidget->draw(flash == 0);
						update(false);
						for (int i = 0; i < 10; i++) {
							_system->delayMillis(10);
							_system->updateScreen();
						}
					}
					queue(_defaultWidget, kDialogActivated);
				}
				// Return is offered to the widgets too, after the default widget was queued. The
				// first one that takes the key, in the order they were added, ends the search, and
				// the I-beam stays hidden until the mouse is used again.
				for (MacWidget *widget : _widgets) {
					if (!widget->isVisible() || !widget->isEnabled() || !widget->handleKeyDown(event))
						continue;
					hideBeamCursor();
					if (widget->reportsKeys())
						queue(widget, kDialogKeyHandled);
					break;
				}
				break;
			}
			case Common::EVENT_MOUSEMOVE:
				if (_beamCursor)
					_beamCursorVisible = true;
				// While a widget has the focus, moves concern it alone, and the cursor's shape
				// does not change.
				if (_focusedWidget) {
					const bool wasOver = _focusedWidget->hitTest(_oldMousePos.x, _oldMousePos.y);
					const bool isOver = _focusedWidget->hitTest(_mousePos.x, _mousePos.y);
					// Crossing the widget's edge can change its pressed look, so it is repainted.
					if (wasOver != isOver)
						_focusedWidget->markForRedraw(false);
					// The move that leaves the widget is still reported, so it can react to that;
					// later moves outside are not.
					if (wasOver || isOver)
						_focusedWidget->handleMouseMove(event);
				} else {
					updateCursor();
				}
				break;
			case Common::EVENT_LBUTTONDOWN: {
				pressTime = _system->getMillis();
				pressedThisRound = true;
				buttonHeld = true;
				setFocusWidget(_mousePos.x, _mousePos.y);
				if (_focusedWidget)
					_focusedWidget->handleMouseDown(event);
				// A double click is a second press within 499 ms and at most 4 pixels away in both
				// directions: presses at 1000 and 1400 ms with x 50 and 53 count, if y is as
				// close. The unsigned subtraction stays right when the clock wraps.
				const bool newClick =
				    !_hadClick || pressTime - _lastClickTime > 499 || std::abs(_mousePos.x - _lastClickPos.x) > 4;
				if (!newClick && std::abs(_mousePos.y - _lastClickPos.y) <= 4 && _focusedWidget &&
				    _focusedWidget->handleDoubleClick(event))
					queue(_focusedWidget, kDialogActivated);
				_hadClick = true;
				// Stored after a double click too, so a third quick press counts as another one.
				_lastClickTime = pressTime;
				_lastClickPos = _mousePos;
				break;
			}
			case Common::EVENT_LBUTTONUP:
				buttonHeld = false;
				// A release off the widget skips handleMouseUp, and the focus is simply dropped
				// below.
				if (_focusedWidget && _focusedWidget->hitTest(_mousePos.x, _mousePos.y)) {
					MacWidget *widget = _focusedWidget;
					// This runs before clearFocus, since losing the focus can discard what the
					// release needs, such as the open list of a pop-up menu.
					if (widget->handleMouseUp(event))
						queue(widget, kDialogActivated);
					if (widget->keepsFocusAfterRelease(_mousePos.x, _mousePos.y)) {
						updateCursor();
						break;
					}
				}
				clearFocus();
				updateCursor();
				break;
			case Common::EVENT_WHEELUP:
			case Common::EVENT_WHEELDOWN: {
				// While a widget is focused the wheel is ignored, so it cannot change another one
				// in the middle of a drag.
				if (!vm->enhancementEnabled(kUIEnhancements) || _focusedWidget)
					break;
				const int id = hitTest(_mousePos.x, _mousePos.y);
				if (id < 0)
					break;
				if (event.type == Common::EVENT_WHEELUP)
					_widgets[id]->handleWheelUp();
				else
					_widgets[id]->handleWheelDown();
				break;
			}
			default:
				break;
		}
	}

	// In the round of the press itself this waits until more than 40 ms have passed, so that a
	// click is not at once a hold as well. In later rounds it is called straight away as long as
	// the focus lasts.
	if (_focusedWidget && (!pressedThisRound || _system->getMillis() > pressTime + 40))
		_focusedWidget->handleMouseHeld();

	// Comparing at the end catches changes by click, key, wheel or hold alike. A step from 3 to 5
	// in one round gives one event, and a value that returned to 3 gives none.
	for (MacWidget *widget : _widgets)
		if (widget->getValue() != widget->getValueAtStart())
			queue(widget, kDialogValueChanged);

	if (_eventQueue.empty())
		return false;
	dialogEvent = _eventQueue.front();
	_eventQueue.pop_front();
	return true;
}

void MacGuiImpl::MacDialogWindow::delayAndUpdate() {
	// Paces the caller's loop, which would otherwise spin without a rest.
	_system->delayMillis(10);
	update(false);
	_system->updateScreen();
}

void MacGuiImpl::MacDialogWindow::update(bool fullRedraw) {
	// Widgets are drawn first, because they may add dirty rectangles that should go out in this
	// same pass.
	for (MacWidget *widget : _widgets)
		if (widget->isVisible())
			widget->draw(false);
	if (fullRedraw) {
		_dirtyRects.clear();
		_dirtyRects.push_back(Common::Rect(_innerSurface.w, _innerSurface.h));
	}
	// Dirty rectangles are in inner coordinates: with a left edge of 100 and a margin of 6, a
	// rectangle at 10 goes to screen x 116.
	const int dx = _bounds.left + _margin, dy = _bounds.top + _margin;
	for (const Common::Rect &r : _dirtyRects)
		copyToScreen(Common::Rect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy));
	_dirtyRects.clear();
	// Comes after the copies, which may have painted over the I-beam. The old place is restored
	// before _beamCursorPos changes, as undrawBeamCursor works from that position.
	if (_beamCursor) {
		if (_beamCursorVisible) {
			undrawBeamCursor();
			_beamCursorPos = _realMousePos;
			drawBeamCursor();
		} else {
			_beamCursorPos = _realMousePos;
		}
	}
}

void MacGuiImpl::MacDialogWindow::markRectAsDirty(Common::Rect r) {
	r = orderedClippedRect(r.left, r.top, r.right, r.bottom, Common::Rect(_innerSurface.w, _innerSurface.h));
	if (!r.isEmpty())
		_dirtyRects.push_back(r);
}

MacGuiImpl::MacWidget *MacGuiImpl::MacDialogWindow::getWidget(int kind, int n) const {
	// n goes down only on a widget of the right kind, because && skips the second test for the
	// others. A negative n finds nothing.
	for (MacWidget *widget : _widgets)
		if (widget->getKind() == kind && n-- == 0)
			return widget;
	return nullptr;
}

int MacGuiImpl::MacDialogWindow::hitTest(int x, int y) const {
	// Where widgets overlap, the one added first wins.
	for (uint i = 0; i < _widgets.size(); i++)
		if (_widgets[i]->isVisible() && _widgets[i]->isEnabled() && _widgets[i]->hitTest(x, y))
			return (int)i;
	return -1;
}

void MacGuiImpl::MacDialogWindow::setFocusWidget(int x, int y) {
	const int id = hitTest(x, y);
	MacWidget *widget = id >= 0 ? _widgets[id] : nullptr;
	// A second press on the same widget does not go through focusLost, which would close the list
	// of a pop-up menu that is still open.
	if (widget && widget == _focusedWidget) {
		widget->focusGained();
		return;
	}
	if (_focusedWidget)
		_focusedWidget->focusLost();
	_focusedWidget = widget;
	if (widget)
		widget->focusGained();
}

void MacGuiImpl::MacDialogWindow::clearFocus() {
	if (_focusedWidget)
		_focusedWidget->focusLost();
	_focusedWidget = nullptr;
}

// The I-beam over text fields.

void MacGuiImpl::MacDialogWindow::updateCursor() {
	const int id = hitTest(_mousePos.x, _mousePos.y);
	if (id >= 0 && _widgets[id]->wantsTextCursor()) {
		// Already shown; update() moves it along with the mouse.
		if (_beamCursor)
			return;
		// The window draws the I-beam itself, inverting what lies under it, so the system's cursor
		// must not show on top.
		CursorMan.showMouse(false);
		_beamCursor = new Graphics::Surface();
		_beamCursor->create(7, 16, Graphics::PixelFormat::createFormatCLUT8());
		_beamCursorPos = _realMousePos;
		_beamCursorVisible = true;
		drawBeamCursor();
		return;
	}
	hideBeamCursor();
}

void MacGuiImpl::MacDialogWindow::hideBeamCursor() {
	if (!_beamCursor)
		return;
	CursorMan.showMouse(true);
	// Must run while _beamCursor still exists, since undrawBeamCursor does nothing without it.
	undrawBeamCursor();
	_beamCursor->free();
	delete _beamCursor;
	_beamCursor = nullptr;
	_beamCursorVisible = false;
}

void MacGuiImpl::MacDialogWindow::drawBeamCursor() {
	if (!_beamCursor)
		return;
	const int x0 = _beamCursorPos.x - _beamCursorHotspot.x, y0 = _beamCursorPos.y - _beamCursorHotspot.y;
	// Near an edge only part of the box is copied: with the pointer at x 1 the box starts at -2,
	// so the copy begins at its column 2 and at screen x 0.
	const Common::Rect r = orderedClippedRect(x0, y0, x0 + 7, y0 + 16, Common::Rect(_from->w, _from->h));
	if (r.isEmpty())
		return;
	Graphics::MacWindowManager *wm = _gui->_windowManager;
	_beamCursor->fillRect(Common::Rect(7, 16), 0);
	for (int y = r.top; y < r.bottom; y++) {
		for (int x = r.left; x < r.right; x++) {
			// Read from memory and not from the system screen, so an I-beam already shown there is
			// not inverted back. Pixels beside the shape are copied unchanged.
			byte pixel = *(const byte *)_from->getBasePtr(x, y);
			if (isBeamPixel(x - x0, y - y0) && wm)
				pixel = wm->invertColor(pixel);
			*(byte *)_beamCursor->getBasePtr(x - x0, y - y0) = pixel;
		}
	}
	_system->copyRectToScreen(_beamCursor->getBasePtr(r.left - x0, r.top - y0), _beamCursor->pitch, r.left, r.top,
	                          r.width(), r.height());
}

void MacGuiImpl::MacDialogWindow::undrawBeamCursor() {
	if (!_beamCursor)
		return;
	const int x0 = _beamCursorPos.x - _beamCursorHotspot.x, y0 = _beamCursorPos.y - _beamCursorHotspot.y;
	// The Macintosh screen never contains the I-beam, so copying the box from it removes the
	// shape.
	copyToScreen(Common::Rect(x0, y0, x0 + 7, y0 + 16));
}

// Adding widgets.

template<class W>
W *MacGuiImpl::MacDialogWindow::addWidget(W *widget, int kind) {
	// The size before the push is the widget's index, so the first one gets 0. The order of adding
	// also decides which widget is hit first and which is offered a key first. From here on the
	// window owns the widget.
	widget->setIdAndKind((int)_widgets.size(), kind);
	_widgets.push_back(widget);
	return widget;
}

MacGuiImpl::MacButton *MacGuiImpl::MacDialogWindow::addButton(const Common::Rect &r, const Common::String &text,
                                                              bool enabled) {
	return addWidget(new MacButton(this, r, text, enabled), kWidgetButton);
}

MacGuiImpl::MacCheckbox *MacGuiImpl::MacDialogWindow::addCheckbox(const Common::Rect &r, const Common::String &text,
                                                                  bool enabled) {
	return addWidget(new MacCheckbox(this, r, text, enabled), kWidgetCheckbox);
}

MacGuiImpl::MacStaticText *MacGuiImpl::MacDialogWindow::addStaticText(const Common::Rect &r, const Common::String &text,
                                                                      bool enabled, Graphics::TextAlign alignment) {
	return addWidget(new MacStaticText(this, r, text, enabled, alignment), kWidgetStaticText);
}

MacGuiImpl::MacEditText *MacGuiImpl::MacDialogWindow::addEditText(const Common::Rect &r, const Common::String &text,
                                                                  bool enabled) {
	return addWidget(new MacEditText(this, r, text, enabled), kWidgetEditText);
}

// The enabled argument has no effect: icons are made disabled, so hitTest passes them over.
MacGuiImpl::MacImage *MacGuiImpl::MacDialogWindow::addIcon(int x, int y, int id, bool /*enabled*/) {
	Graphics::Surface *image = nullptr, *mask = nullptr;
	if (!_gui->loadIcon(id, &image, &mask))
		return nullptr;
	// The wide area does no visible clipping; it keeps the edges within the 16 bits of a Rect.
	const Common::Rect r =
	    orderedClippedRect(x, y, x + image->w, y + image->h, Common::Rect(-32768, -32768, 32767, 32767));
	return addWidget(new MacImage(this, r, image, mask, false), kWidgetIcon);
}

MacGuiImpl::MacImage *MacGuiImpl::MacDialogWindow::addPicture(const Common::Rect &r, int id, bool /*enabled*/) {
	// A null picture is accepted by MacImage, so the widget takes its index in either case, and
	// the indexes of those after it stay put.
	return addWidget(new MacImage(this, r, _gui->loadPict(id), nullptr, false), kWidgetPicture);
}

MacGuiImpl::MacSlider *MacGuiImpl::MacDialogWindow::addSlider(int x, int y, int height, int minValue, int maxValue,
                                                              int pageLines, bool enabled) {
	// A negative height would give a rectangle upside down, so it counts as 0.
	const Common::Rect r((int16)x, (int16)y, (int16)(x + 16), (int16)(y + MAX(height, 0)));
	return addWidget(new MacSlider(this, r, minValue, maxValue, pageLines, enabled), kWidgetSlider);
}

MacGuiImpl::MacImageSlider *MacGuiImpl::MacDialogWindow::addImageSlider(const Common::Rect &r, MacImage *handle,
                                                                        bool enabled, int minX, int maxX, int minValue,
                                                                        int maxValue) {
	// Hidden, the handle is neither drawn by the window nor hit; showing it is up to the slider.
	handle->setVisible(false);
	return addWidget(new MacImageSlider(this, r, handle, enabled, minX, maxX, minValue, maxValue), kWidgetImageSlider);
}

MacGuiImpl::MacImageSlider *MacGuiImpl::MacDialogWindow::addImageSlider(int backgroundId, int handleId, bool enabled,
                                                                        int minX, int maxX, int minValue, int maxValue,
                                                                        int leftMargin, int rightMargin) {
	// Negative ids are caught before the cast to uint, and getWidget answers null for those past
	// the end. The kind test then makes the casts below valid.
	MacWidget *back = backgroundId >= 0 ? getWidget((uint)backgroundId) : nullptr;
	MacWidget *knob = handleId >= 0 ? getWidget((uint)handleId) : nullptr;
	if (!back || !knob || back->getKind() != kWidgetPicture || knob->getKind() != kWidgetPicture)
		return nullptr;
	MacImage *background = static_cast<MacImage *>(back);
	MacImage *handle = static_cast<MacImage *>(knob);
	background->setVisible(false);
	handle->setVisible(false);
	return addWidget(
	    new MacImageSlider(this, background, handle, enabled, minX, maxX, minValue, maxValue, leftMargin, rightMargin),
	    kWidgetImageSlider);
}

MacGuiImpl::MacListBox *MacGuiImpl::MacDialogWindow::addListBox(const Common::Rect &r,
                                                                const Common::Array<Common::String> &texts,
                                                                bool enabled, bool contentUntouchable) {
	return addWidget(new MacListBox(this, r, texts, enabled, contentUntouchable), kWidgetListBox);
}

MacGuiImpl::MacPopUpMenu *MacGuiImpl::MacDialogWindow::addPopUpMenu(const Common::Rect &r, const Common::String &text,
                                                                    int textWidth,
                                                                    const Common::Array<Common::String> &items,
                                                                    bool enabled) {
	return addWidget(new MacPopUpMenu(this, r, text, textWidth, items, enabled), kWidgetPopUpMenu);
}

// Drawing into the inner area.

void MacGuiImpl::MacDialogWindow::drawSurface(const Graphics::Surface *surface, int x, int y) {
	if (surface)
		drawSurfaceClipped(surface, x, y, Common::Rect(_innerSurface.w, _innerSurface.h));
}

void MacGuiImpl::MacDialogWindow::drawSurfaceClipped(const Graphics::Surface *surface, int x, int y,
                                                     const Common::Rect &clip) {
	// The copy moves raw pixels, so a surface in another format is not drawn at all.
	if (!surface || surface->format != _innerSurface.format)
		return;
	Common::Rect area = orderedClippedRect(clip.left, clip.top, clip.right, clip.bottom,
	                                       Common::Rect(_innerSurface.w, _innerSurface.h));
	// The second step limits the area to where the surface lies. A surface 20 wide at x -5 covers
	// 0 to 15, and its columns 5 to 20 are the source.
	area = orderedClippedRect(area.left, area.top, area.right, area.bottom,
	                          orderedClippedRect(x, y, x + surface->w, y + surface->h, area));
	if (area.isEmpty())
		return;
	_innerSurface.copyRectToSurface(*surface, area.left, area.top,
	                                Common::Rect(area.left - x, area.top - y, area.right - x, area.bottom - y));
	markRectAsDirty(area);
}

void MacGuiImpl::MacDialogWindow::drawSprite(const Graphics::Surface *image, const Graphics::Surface *mask, int x,
                                             int y) {
	if (!image)
		return;
	if (!mask) {
		drawSurface(image, x, y);
		return;
	}
	assert(image->format == _innerSurface.format);
	// Limited to the smaller of image and mask, so neither is read past its end. Pixels where the
	// mask is 0 keep the window's content.
	const Common::Rect area = orderedClippedRect(x, y, x + MIN(image->w, mask->w), y + MIN(image->h, mask->h),
	                                             Common::Rect(_innerSurface.w, _innerSurface.h));
	for (int py = area.top; py < area.bottom; py++)
		for (int px = area.left; px < area.right; px++)
			if (mask->getPixel(px - x, py - y))
				_innerSurface.setPixel(px, py, image->getPixel(px - x, py - y));
	markRectAsDirty(area);
}

void MacGuiImpl::MacDialogWindow::drawDottedHLine(int x1, int y, int x2) {
	QuarnEngine *vm = _gui->_vm;
	uint32 even = _black, odd = _white;
	// Games in 16 colours get two greys for the dots, unless they run in the black and white mode.
	if (vm->_renderMode != Common::kRenderMacintoshBW && (vm->_game.features & GF_16COLORS) && _gui->_windowManager) {
		even = _gui->_windowManager->findBestColor(117, 117, 117);
		odd = _gui->_windowManager->findBestColor(190, 190, 190);
	}
	if (y < 0 || y >= _innerSurface.h)
		return;
	// x2 is included. The colour depends on the window's x and not on the start, so dots of lines
	// under each other match. Nothing is marked dirty here.
	for (int x = MAX(x1, 0); x <= x2 && x < _innerSurface.w; x++)
		_innerSurface.setPixel(x, y, (x % 2) == 0 ? even : odd);
}

void MacGuiImpl::MacDialogWindow::fillPattern(Common::Rect r, uint16 pattern, bool fillBlack, bool fillWhite) {
	r = orderedClippedRect(r.left, r.top, r.right, r.bottom, Common::Rect(_innerSurface.w, _innerSurface.h));
	for (int y = r.top; y < r.bottom; y++) {
		for (int x = r.left; x < r.right; x++) {
			// With fillWhite off, clear bits keep what is there, so the pattern only darkens; with
			// fillBlack off it only lightens.
			const bool set = patternBit(pattern, x, y);
			if (set && fillBlack)
				_innerSurface.setPixel(x, y, _black);
			else if (!set && fillWhite)
				_innerSurface.setPixel(x, y, _white);
		}
	}
	markRectAsDirty(r);
}

} // namespace Quarn

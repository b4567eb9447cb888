/*
 * Converts between slider values and pixel positions and, on that base, runs a scroll bar and a
 * slider with a picture as its handle. Both paint straight into the window while the mouse is at
 * work; their draw methods paint only on a full redraw, so code that changes a value must also
 * move the handle. A press on the scroll bar either steps, and repeats while the button is held,
 * or drags an outline whose position becomes the value on release. _handleAt and _dragOffset carry
 * the drag, with -1 for none.
 */
#include "common/debug.h"
#include "common/system.h"
#include "engines/quarn/macgui/macgui_dialog.h"

namespace Quarn {

namespace {

const uint16 kUpArrow[] = {0x0600, 0x0900, 0x1080, 0x2040, 0x4020, 0xF0F0, 0x1080, 0x1080, 0x1080, 0x1F80};
const uint16 kUpArrowPressed[] = {0x0600, 0x0F00, 0x1F80, 0x3FC0, 0x7FE0, 0xFFF0, 0x1F80, 0x1F80, 0x1F80, 0x1F80};
const uint16 kDownArrow[] = {0x1F80, 0x1080, 0x1080, 0x1080, 0xF0F0, 0x4020, 0x2040, 0x1080, 0x0900, 0x0600};
const uint16 kDownArrowPressed[] = {0x1F80, 0x1F80, 0x1F80, 0x1F80, 0xFFF0, 0x7FE0, 0x3FC0, 0x1F80, 0x0F00, 0x0600};

// The light grey of the track, by (x mod 4, y mod 2): true where the cell is black.
bool trackCellBlack(int x, int y) {
	return (y % 2 == 0) ? (x % 4 == 2) : (x % 4 == 0);
}

} // namespace

// Values and positions.

MacGuiImpl::MacSliderBase::MacSliderBase(MacDialogWindow *window, const Common::Rect &bounds, int minValue,
                                         int maxValue, int minPos, int maxPos, bool enabled)
    : MacWidget(window, bounds, "SliderBase", enabled), _valueMin(minValue), _valueMax(maxValue), _posMin(minPos),
      _posMax(maxPos) {}

// Fixed stops win over the formula. Otherwise the result is linear, and half the divisor is added
// so that the division rounds instead of cutting off: with values 0 to 10 on positions 0 to 100,
// position 47 gives (470 + 50) / 100 = 5.
int MacGuiImpl::MacSliderBase::valueFromPos(int pos) const {
	if (_positionStops.contains(pos))
		return _positionStops[pos];
	// An empty range has one value only.
	if (_posMax == _posMin)
		return _valueMin;
	return _valueMin + ((_valueMax - _valueMin) * (pos - _posMin) + (_posMax - _posMin) / 2) / (_posMax - _posMin);
}

// Works like valueFromPos in the other direction; value 5 in that example gives (500 + 5) / 10 =
// 50. A round trip therefore need not return the same position: 47 comes back as 50.
int MacGuiImpl::MacSliderBase::posFromValue(int value) const {
	if (_valueStops.contains(value))
		return _valueStops[value];
	if (_valueMax == _valueMin)
		return _posMin;
	return _posMin +
	       ((_posMax - _posMin) * (value - _valueMin) + (_valueMax - _valueMin) / 2) / (_valueMax - _valueMin);
}

void MacGuiImpl::MacSliderBase::setValue(int value) {
	_value = CLIP(value, MIN(_valueMin, _valueMax), MAX(_valueMin, _valueMax));
	markForRedraw(false);
	_handleAt = posFromValue(_value);
}

// The scroll bar.

MacGuiImpl::MacSlider::MacSlider(MacDialogWindow *window, const Common::Rect &bounds, int minValue, int maxValue,
                                 int pageLines, bool enabled)
    : MacSliderBase(window, bounds, minValue, maxValue, 0, 0, enabled), _pageLines(pageLines) {
	const Common::Rect &b = _bounds;
	const int16 mid = (int16)((b.top + b.bottom) / 2);
	_upArrowRect = Common::Rect(b.left, b.top, b.right, (int16)MIN<int>(b.top + 16, b.bottom));
	_downArrowRect = Common::Rect(b.left, (int16)MAX<int>(b.bottom - 16, b.top), b.right, b.bottom);
	_trackRect = b.height() >= 32 ? Common::Rect(b.left, b.top + 16, b.right, b.bottom - 16)
	                              : Common::Rect(b.left, mid, b.right, mid);
	// Positions are tops of the 16-pixel handle. The lowest is 32 above the bottom, to fit the
	// handle and the arrow box: a bar from 0 to 112 has its track from 16 to 96 and positions 16
	// to 80.
	_posMin = b.top + 16;
	_posMax = b.bottom - 32;
}

int MacGuiImpl::MacSlider::handleTop(int value) const {
	if (_valueMax <= _valueMin)
		return _trackRect.top;
	// Truncates where posFromValue rounds. With a track from 16 to 96 and values 0 to 5, value 2
	// gives 16 + 64 * 2 / 5 = 41.
	return _trackRect.top + (_trackRect.height() - 16) * (value - _valueMin) / (_valueMax - _valueMin);
}

Common::Rect MacGuiImpl::MacSlider::handleRect(int top) const {
	return orderedClippedRect(_trackRect.left + 1, top, _trackRect.right - 1, top + 16, _trackRect);
}

// A bar with nothing to scroll takes no hits. During a drag the area grows by 25 pixels sideways
// and 50 up and down, so a slightly stray pointer keeps hold of the handle.
bool MacGuiImpl::MacSlider::hitTest(int x, int y) {
	if (_valueMin >= _valueMax)
		return false;
	Common::Rect r(_bounds);
	if (_dragOffset >= 0) {
		r.left -= 25;
		r.right += 25;
		r.top -= 50;
		r.bottom += 50;
	}
	return r.contains(x, y);
}

// The track's grey; in outline mode it inverts what lies under its white cells.
void MacGuiImpl::MacSlider::fillTrack(const Common::Rect &area, bool outline) {
	Graphics::Surface *s = surface();
	// Clipped to the surface before pixels are set one by one. The pattern follows surface
	// coordinates, so a patch refilled later joins its surroundings without a seam.
	const Common::Rect r = orderedClippedRect(area.left, area.top, area.right, area.bottom, Common::Rect(s->w, s->h));
	for (int y = r.top; y < r.bottom; y++) {
		for (int x = r.left; x < r.right; x++) {
			// In outline mode bare track turns solid black: its black cells are left alone and its
			// white ones are inverted.
			const bool black = trackCellBlack(x, y);
			if (!outline)
				s->setPixel(x, y, black ? _blackColor : _whiteColor);
			else if (!black)
				s->setPixel(x, y, s->getPixel(x, y) == _blackColor ? _whiteColor : _blackColor);
		}
	}
}

void MacGuiImpl::MacSlider::drawHandle(const Common::Rect &r) {
	debug(2, "MacGuiImpl::MacSlider::drawHandle(%d)", r.top);
	Graphics::Surface *s = surface();
	s->frameRect(r, _blackColor);
	if (r.width() > 2 && r.height() > 2)
		s->fillRect(Common::Rect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1), _whiteColor);
}

void MacGuiImpl::MacSlider::drawArrow(const Common::Rect &r, const uint16 *bitmap, bool markDirty) {
	Common::Rect inside(r);
	if (inside.width() <= 2 || inside.height() <= 2)
		return;
	inside.grow(-1);
	surface()->fillRect(inside, _whiteColor);
	const Common::Rect picture = orderedClippedRect(r.left + 2, r.top + 3, r.right - 2, r.top + 13,
	                                                Common::Rect(r.left, r.top, r.left + 16, r.top + 16));
	_window->gui()->drawBitmap(surface(), picture, bitmap, _blackColor);
	if (markDirty)
		_window->markRectAsDirty(inside);
}

void MacGuiImpl::MacSlider::drawUpArrow(bool markDirty) {
	debug(1, "MacGuiImpl::MacSlider: Drawing up arrow (_upArrowPressed = %d, markAsDirty = %d)", (int)_upArrowPressed,
	      (int)markDirty);
	drawArrow(_upArrowRect, _upArrowPressed ? kUpArrowPressed : kUpArrow, markDirty);
}

void MacGuiImpl::MacSlider::drawDownArrow(bool markDirty) {
	debug(1, "MacGuiImpl::MacSlider: Drawing down arrow (_downArrowPressed = %d, markAsDirty = %d)",
	      (int)_downArrowPressed, (int)markDirty);
	drawArrow(_downArrowRect, _downArrowPressed ? kDownArrowPressed : kDownArrow, markDirty);
}

void MacGuiImpl::MacSlider::draw(bool drawFocused) {
	if (!_redraw && !_fullRedraw)
		return;
	debug(1, "MacGuiImpl::MacSlider: Drawing slider (_fullRedraw = %d, drawFocused = %d, _value = %d)",
	      (int)_fullRedraw, (int)drawFocused, _value);
	// A plain redraw paints nothing here, since step() and the mouse handlers paint their own
	// changes.
	if (_fullRedraw && !_bounds.isEmpty()) {
		Graphics::Surface *s = surface();
		const Common::Rect &b = _bounds;
		s->frameRect(b, _blackColor);
		s->hLine(b.left + 1, b.top + 15, b.right - 2, _blackColor);
		s->hLine(b.left + 1, b.bottom - 16, b.right - 2, _blackColor);
		drawUpArrow(false);
		drawDownArrow(false);
		const Common::Rect inside(MIN<int16>(_trackRect.left + 1, _trackRect.right), _trackRect.top,
		                          MAX<int16>(_trackRect.right - 1, _trackRect.left), _trackRect.bottom);
		if (_valueMin < _valueMax) {
			fillTrack(inside, false);
			drawHandle(handleRect(handleTop(_value)));
		} else {
			s->fillRect(inside, _whiteColor);
		}
		_window->markRectAsDirty(b);
	}
	endDraw();
}

void MacGuiImpl::MacSlider::moveHandle(int fromValue, int toValue) {
	// The old place is refilled before the new handle is drawn; the two may overlap, and the other
	// order would wipe part of the new one.
	const Common::Rect from = handleRect(handleTop(fromValue));
	fillTrack(from, false);
	_window->markRectAsDirty(from);
	const Common::Rect to = handleRect(handleTop(toValue));
	drawHandle(to);
	_window->markRectAsDirty(to);
}

void MacGuiImpl::MacSlider::drawDragOutline(int top) {
	const Common::Rect r = handleRect(top);
	// The four strips do not share a pixel: the side strips run from top + 1 to top + 14 and leave
	// the corners to the horizontal ones. A pixel inverted twice would return to its old colour
	// and leave a hole.
	const int l = _trackRect.left + 1, rr = _trackRect.right - 2;
	fillTrack(Common::Rect((int16)l, (int16)top, (int16)(rr + 1), (int16)(top + 1)), true);
	fillTrack(Common::Rect((int16)l, (int16)(top + 15), (int16)(rr + 1), (int16)(top + 16)), true);
	fillTrack(Common::Rect((int16)l, (int16)(top + 1), (int16)(l + 1), (int16)(top + 15)), true);
	fillTrack(Common::Rect((int16)rr, (int16)(top + 1), (int16)(rr + 1), (int16)(top + 15)), true);
	_window->markRectAsDirty(r);
}

void MacGuiImpl::MacSlider::eraseDragOutline() {
	if (_handleAt < 0)
		return;
	const Common::Rect r = handleRect(_handleAt);
	fillTrack(r, false);
	_window->markRectAsDirty(r);
}

void MacGuiImpl::MacSlider::step(int delta) {
	const int old = _value;
	_value = CLIP(_value + delta, _valueMin, MAX(_valueMin, _valueMax));
	if (_value != old)
		moveHandle(old, _value);
}

void MacGuiImpl::MacSlider::handleMouseDown(Common::Event &event) {
	const int x = event.mouse.x, y = event.mouse.y;
	const uint32 now = _window->system()->getMillis();
	_pagingDir = 0;
	_handleAt = _dragOffset = -1;
	_pressPoint = Common::Point((int16)x, (int16)y);
	if (_upArrowRect.contains(x, y)) {
		// The first repeat is due after 200 ms; handleMouseHeld then uses 80 for the arrows and
		// 100 for paging.
		_repeatTime = now + 200;
		_upArrowPressed = true;
		step(-1);
		drawUpArrow(true);
	} else if (_downArrowRect.contains(x, y)) {
		_repeatTime = now + 200;
		_downArrowPressed = true;
		step(1);
		drawDownArrow(true);
	} else if (_trackRect.contains(x, y)) {
		const int h = handleTop(_value);
		if (y < h) {
			_repeatTime = now + 200;
			_pagingDir = -1;
			// A page step keeps one line of overlap: with 5 page lines it moves by 4, so the old
			// top line becomes the bottom one.
			step(-(_pageLines - 1));
		} else if (y < h + 16) {
			_handleAt = h;
			// Keeps the grabbed spot under the pointer: with the handle at 41 and a press at 50
			// the offset is 9.
			_dragOffset = y - h;
		} else {
			_repeatTime = now + 200;
			_pagingDir = 1;
			step(_pageLines - 1);
		}
	}
}

void MacGuiImpl::MacSlider::handleMouseMove(Common::Event &event) {
	const int x = event.mouse.x, y = event.mouse.y;
	const uint32 now = _window->system()->getMillis();
	if (_dragOffset < 0) {
		const bool inUp = _upArrowRect.contains(x, y), inDown = _downArrowRect.contains(x, y);
		// An arrow reacts to the pointer if the press began in it; leaving lets it up and coming
		// back presses it again.
		if (inUp && _upArrowRect.contains(_pressPoint) && !_upArrowPressed) {
			_upArrowPressed = true;
			_repeatTime = now + 200;
			drawUpArrow(true);
		} else if (!inUp && _upArrowPressed) {
			_upArrowPressed = false;
			drawUpArrow(true);
		}
		if (inDown && _downArrowRect.contains(_pressPoint) && !_downArrowPressed) {
			_downArrowPressed = true;
			_repeatTime = now + 200;
			drawDownArrow(true);
		} else if (!inDown && _downArrowPressed) {
			_downArrowPressed = false;
			drawDownArrow(true);
		}
		return;
	}
	const int current = handleTop(_value);
	eraseDragOutline();
	// Erasing an outline this close to the real handle may have wiped part of it, so the handle is
	// redrawn before the new outline is laid on top. _value itself does not change during the
	// drag.
	if (ABS(_handleAt - current) < 17) {
		const Common::Rect r = handleRect(current);
		drawHandle(r);
		_window->markRectAsDirty(r);
	}
	if (hitTest(x, y)) {
		_handleAt = CLIP<int>(y - _dragOffset, _trackRect.top, MAX<int>(_trackRect.top, _trackRect.bottom - 16));
		drawDragOutline(_handleAt);
	}
}

void MacGuiImpl::MacSlider::handleMouseHeld() {
	const uint32 now = _window->system()->getMillis();
	const Common::Point p = _window->getMousePos();
	if (now < _repeatTime || !hitTest(p.x, p.y))
		return;
	// Below, h + 8 is the middle of the handle. Paging goes on until that middle passes the
	// pointer: with the handle at 41 and the pointer at 45, 45 < 49 still steps up.
	const int h = handleTop(_value);
	if (_upArrowPressed) {
		_repeatTime = now + 80;
		step(-1);
	} else if (_downArrowPressed) {
		_repeatTime = now + 80;
		step(1);
	} else if (_pagingDir < 0 && p.y < h + 8 && _value > _valueMin) {
		_repeatTime = now + 100;
		step(-(_pageLines - 1));
	} else if (_pagingDir > 0 && p.y >= h + 8 && _value < _valueMax) {
		_repeatTime = now + 100;
		step(_pageLines - 1);
	}
}

bool MacGuiImpl::MacSlider::handleMouseUp(Common::Event & /*event*/) {
	if (_upArrowPressed) {
		_upArrowPressed = false;
		drawUpArrow(true);
	} else if (_downArrowPressed) {
		_downArrowPressed = false;
		drawDownArrow(true);
	} else if (_dragOffset >= 0 && _handleAt >= 0) {
		eraseDragOutline();
		// Position 70 on a track from 16 to 96 with values 0 to 5 gives (5 * 54 + 32) / 64 = 4,
		// and the handle settles at 16 + 64 * 4 / 5 = 67. moveHandle runs before _value changes
		// because it needs the old value.
		const int v = CLIP(valueFromPos(_handleAt), _valueMin, MAX(_valueMin, _valueMax));
		moveHandle(_value, v);
		_value = v;
	}
	_pagingDir = 0;
	_handleAt = _dragOffset = -1;
	_pressPoint = Common::Point(-1, -1);
	return false;
}

void MacGuiImpl::MacSlider::handleWheelUp() {
	step(-(_pageLines - 1));
}

void MacGuiImpl::MacSlider::handleWheelDown() {
	step(_pageLines - 1);
}

// The picture slider.

MacGuiImpl::MacImageSlider::MacImageSlider(MacDialogWindow *window, const Common::Rect &bounds, MacImage *handle,
                                           bool enabled, int minX, int maxX, int minValue, int maxValue)
    : MacSliderBase(window, bounds, minValue, maxValue, minX, maxX, enabled), _handle(handle), _leftLimit(minX),
      _rightLimit(maxX), _ownsBackground(true) {
	// Copies the background from the window as it is now, so whatever lies behind the slider has
	// to be painted before this runs.
	_background = new Graphics::Surface();
	_background->create(_bounds.width(), _bounds.height(), Graphics::PixelFormat::createFormatCLUT8());
	_background->copyRectToSurface(*window->innerSurface(), 0, 0, _bounds);
	if (_leftLimit > _rightLimit)
		SWAP(_leftLimit, _rightLimit);
}

// The handle may travel from minX to maxX, but the values are spread over the part inside the
// margins. In a margin valueFromPos can run past the range, and setValue clips the result: travel
// 0 to 100, margins of 10 and values 0 to 100 turn position 0 into -12, then 0.
MacGuiImpl::MacImageSlider::MacImageSlider(MacDialogWindow *window, MacImage *background, MacImage *handle,
                                           bool enabled, int minX, int maxX, int minValue, int maxValue, int leftMargin,
                                           int rightMargin)
    : MacSliderBase(window, background->getBounds(), minValue, maxValue, minX + leftMargin, maxX - rightMargin,
                    enabled),
      _background(background->getPicture()), _handle(handle), _leftLimit(minX), _rightLimit(maxX),
      _ownsBackground(false) {
	if (_leftLimit > _rightLimit)
		SWAP(_leftLimit, _rightLimit);
}

MacGuiImpl::MacImageSlider::~MacImageSlider() {
	if (_ownsBackground && _background) {
		// A borrowed picture belongs to the background image and is left alone. The explicit
		// free() is needed because a Surface does not release its pixels when deleted.
		_background->free();
		delete _background;
	}
}

bool MacGuiImpl::MacImageSlider::hitTest(int x, int y) {
	return _window->getFocusedWidget() == this || _bounds.contains(x, y);
}

void MacGuiImpl::MacImageSlider::eraseHandle() {
	if (_handleAt == -1 || !_background)
		return;
	const Common::Rect &hb = _handle->getBounds();
	const Graphics::Surface *picture = _handle->getPicture();
	const int w = picture ? picture->w : hb.width();
	const Common::Rect piece =
	    orderedClippedRect(_handleAt, hb.top - _bounds.top, _handleAt + w, hb.bottom - _bounds.top,
	                       Common::Rect(_background->w, _background->h));
	if (piece.isEmpty())
		return;
	const Graphics::Surface sub = _background->getSubArea(piece);
	_window->drawSurface(&sub, _bounds.left + piece.left, _bounds.top + piece.top);
}

void MacGuiImpl::MacImageSlider::drawHandleAt() {
	if (_handleAt == -1)
		return;
	_window->drawSprite(_handle->getPicture(), _handle->getMask(), _bounds.left + _handleAt, _handle->getBounds().top);
}

void MacGuiImpl::MacImageSlider::setValue(int value) {
	// The base call changes _handleAt, so the old place must be erased before it and the handle
	// drawn after it.
	eraseHandle();
	MacSliderBase::setValue(value);
	drawHandleAt();
}

void MacGuiImpl::MacImageSlider::draw(bool drawFocused) {
	if (!beginDraw("MacGuiImpl::MacImageSlider: Drawing slider %d (_fullRedraw = %d, drawFocused = %d, _value = %d)",
	               drawFocused))
		return;
	if (_fullRedraw) {
		_window->drawSurface(_background, _bounds.left, _bounds.top);
		drawHandleAt();
	}
	endDraw();
}

void MacGuiImpl::MacImageSlider::handleMouseDown(Common::Event &event) {
	const Graphics::Surface *picture = _handle->getPicture();
	const int w = picture ? picture->w : _handle->getBounds().width();
	const int p = event.mouse.x - _bounds.left;
	// A press beside the handle centres it on the pointer; handleMouseMove then makes it jump
	// there.
	if (_handleAt >= 0 && p >= _handleAt && p < _handleAt + w)
		_dragOffset = p - _handleAt;
	else
		_dragOffset = w / 2;
	handleMouseMove(event);
}

void MacGuiImpl::MacImageSlider::handleMouseMove(Common::Event &event) {
	const Graphics::Surface *picture = _handle->getPicture();
	const int w = picture ? picture->w : _handle->getBounds().width();
	int p = event.mouse.x - _bounds.left;
	if (_snapToStops) {
		p = CLIP(p - w / 2, _leftLimit, _rightLimit);
		// Going to a value and back moves the handle in steps: with values 0 to 10 on positions 0
		// to 100, 47 snaps to 50.
		p = posFromValue(valueFromPos(p));
	} else {
		p = CLIP(p - MAX(_dragOffset, 0), _leftLimit, _rightLimit);
	}
	if (p == _handleAt)
		return;
	eraseHandle();
	_handleAt = p;
	drawHandleAt();
}

bool MacGuiImpl::MacImageSlider::handleMouseUp(Common::Event & /*event*/) {
	// The value is settled here, not during the drag, and setValue moves the handle to that
	// value's own position.
	setValue(valueFromPos(_handleAt));
	_dragOffset = -1;
	return false;
}

} // namespace Quarn

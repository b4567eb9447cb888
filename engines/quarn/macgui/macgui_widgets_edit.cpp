/*
 * Implements a one-line text field with a caret, a selection and horizontal scrolling. The
 * selection runs from _caretIndex over _selLength characters, and a negative length means it
 * extends to the left. Mouse and key handlers change the text and these values and flag a redraw;
 * draw() then scrolls the caret into view, paints the text and blinks the caret, so it has to be
 * called regularly even when nothing changes. charX() and getTextPosFromMouse() convert between
 * character index and pixel position, both counting from _scrollX.
 */
#include "common/system.h"
#include "engines/quarn/macgui/macgui_dialog.h"

namespace Quarn {

MacGuiImpl::MacEditText::MacEditText(MacDialogWindow *window, const Common::Rect &bounds, const Common::String &text,
                                     bool enabled)
    : MacWidget(window, bounds, text, enabled) {
	if (_text.size() > (uint)_maxLength)
		_text = Common::String(_text.c_str(), _maxLength);
}

void MacGuiImpl::MacEditText::selectAll() {
	_caretIndex = 0;
	_selLength = (int)_text.size();
	markForRedraw(false);
}

bool MacGuiImpl::MacEditText::hitTest(int x, int y) {
	// While focused the field accepts every position, so a selection can be dragged beyond its
	// bounds.
	return _window->getFocusedWidget() == this || _bounds.contains(x, y);
}

// Where character index starts inside the text area.
int MacGuiImpl::MacEditText::charX(int index) const {
	const Graphics::Font *f = font();
	// The result is negative for a character scrolled out on the left; an index past the end gives
	// the end of the text.
	int x = _scrollX;
	for (int i = 0; i < index && i < (int)_text.size(); i++)
		x += f ? f->getCharWidth((byte)_text[i]) : 0;
	return x;
}

int MacGuiImpl::MacEditText::getTextPosFromMouse(int x, int y) const {
	const Graphics::Font *f = font();
	if (_text.empty() || y < _bounds.top || !f)
		return 0;
	if (y >= _bounds.bottom)
		return (int)_text.size();
	const int px = x - _bounds.left;
	int cx = _scrollX;
	int i = 0;
	for (; i < (int)_text.size() && cx <= _bounds.width(); i++) {
		const int w = f->getCharWidth((byte)_text[i]);
		// Past the middle of a character the position after it is chosen: for one starting at 20
		// and 10 wide, 25 still gives its own index and 26 the next.
		if (px >= cx && px < cx + w)
			return px > cx + w / 2 ? i + 1 : i;
		cx += w;
	}
	return x <= _bounds.left ? 0 : i;
}

void MacGuiImpl::MacEditText::handleMouseDown(Common::Event &event) {
	const int index = getTextPosFromMouse(event.mouse.x, event.mouse.y);
	if (_selLength != 0 || index != _caretIndex)
		markForRedraw(false);
	_caretIndex = index;
	_selLength = 0;
}

void MacGuiImpl::MacEditText::handleMouseMove(Common::Event &event) {
	// The caret stays put as the anchor; dragging from index 5 to 2 gives a length of -3.
	const int sel = getTextPosFromMouse(event.mouse.x, event.mouse.y) - _caretIndex;
	if (sel != _selLength) {
		_selLength = sel;
		markForRedraw(false);
	}
}

void MacGuiImpl::MacEditText::handleMouseHeld() {
	const Graphics::Font *f = font();
	if (_text.empty() || !f)
		return;
	const Common::Point p = _window->getMousePos();
	const int textWidth = f->getStringWidth(_text);
	const int old = _scrollX;
	// Scrolls 8 pixels per call while the mouse is held at or past a side. The text's start stops
	// at 1, and its end stops one pixel short of the right edge: a width of 100 and a text of 150
	// give a lowest offset of -51.
	if (p.x <= _bounds.left && p.y < _bounds.bottom && _scrollX <= 0)
		_scrollX = MIN(_scrollX + 8, 1);
	else if (p.x >= _bounds.right)
		_scrollX = MAX(_scrollX - 8, MIN(_bounds.width() - textWidth - 1, 1));
	if (_scrollX != old) {
		_selLength = getTextPosFromMouse(p.x, p.y) - _caretIndex;
		markForRedraw(false);
	}
}

bool MacGuiImpl::MacEditText::handleDoubleClick(Common::Event & /*event*/) {
	if (_text.empty())
		return false;
	const int len = (int)_text.size();
	// Starts at the caret, not at the event's position, and uses the last character if the caret
	// is at the end. The selection grows over neighbours of the same kind, spaces or non-spaces:
	// in "save game" with the caret at 6 it covers 5 to 8.
	const int i = MIN(_caretIndex, len - 1);
	const bool space = _text[i] == ' ';
	int start = i, end = i + 1;
	while (start > 0 && (_text[start - 1] == ' ') == space)
		start--;
	while (end < len && (_text[end] == ' ') == space)
		end++;
	_caretIndex = start;
	_selLength = end - start;
	markForRedraw(false);
	return false;
}

bool MacGuiImpl::MacEditText::deleteSelection() {
	if (_selLength == 0)
		return false;
	// Turns a leftward selection around: caret 5 and length -3 remove characters 2 to 4. No redraw
	// is flagged here, so callers do that when the answer is true.
	const int start = _selLength > 0 ? _caretIndex : _caretIndex + _selLength;
	const int count = _selLength > 0 ? _selLength : -_selLength;
	const int len = (int)_text.size();
	const int from = CLIP(start, 0, len), to = CLIP(start + count, 0, len);
	_text = Common::String(_text.c_str(), from) + (_text.c_str() + to);
	_caretIndex = from;
	_selLength = 0;
	return true;
}

bool MacGuiImpl::MacEditText::handleKeyDown(Common::Event &event) {
	if (event.kbd.flags & (Common::KBD_CTRL | Common::KBD_ALT | Common::KBD_META))
		return false;
	const uint32 now = _window->system()->getMillis();
	const int len = (int)_text.size();
	auto dropSelection = [this]() {
		if (_selLength != 0) {
			_selLength = 0;
			markForRedraw(false);
		}
	};
	switch (event.kbd.keycode) {
		case Common::KEYCODE_BACKSPACE:
			if (deleteSelection()) {
				markForRedraw(false);
			} else if (_caretIndex > 0) {
				_text = Common::String(_text.c_str(), _caretIndex - 1) + (_text.c_str() + _caretIndex);
				_caretIndex--;
				markForRedraw(false);
			}
			break;
		case Common::KEYCODE_DELETE:
			if (deleteSelection()) {
				markForRedraw(false);
			} else if (_caretIndex < len) {
				_text = Common::String(_text.c_str(), _caretIndex) + (_text.c_str() + _caretIndex + 1);
				markForRedraw(false);
			}
			break;
		case Common::KEYCODE_UP:
		case Common::KEYCODE_HOME:
			_caretIndex = 0;
			dropSelection();
			break;
		case Common::KEYCODE_DOWN:
		case Common::KEYCODE_END:
			_caretIndex = len;
			dropSelection();
			break;
		case Common::KEYCODE_RIGHT:
			// A selection is left by one character beyond its end: caret 2 and length 3 lead to 6.
			// The new caret must be worked out before dropSelection() clears the length.
			_caretIndex = _selLength > 0 ? MIN(len, _caretIndex + _selLength + 1) : MIN(len, _caretIndex + 1);
			dropSelection();
			break;
		case Common::KEYCODE_LEFT:
			_caretIndex = _selLength < 0 ? MAX(0, _caretIndex + _selLength - 1) : MAX(0, _caretIndex - 1);
			dropSelection();
			break;
		default: {
			const byte c = _window->gui()->toMacRoman((int)event.kbd.ascii);
			if (c == 0)
				return false;
			// The selection goes first, so typing over it works even in a full field. If there is
			// still no room, the key counts as handled but adds nothing.
			if (deleteSelection())
				markForRedraw(false);
			if ((int)_text.size() >= _maxLength)
				break;
			_text = Common::String(_text.c_str(), _caretIndex) + Common::String((const char *)&c, 1) +
			        (_text.c_str() + _caretIndex);
			_caretIndex++;
			markForRedraw(false);
			break;
		}
	}
	// Hidden and due at once, the caret is switched on by the next draw() and stays solid for a
	// full blink period after a key.
	_caretShown = false;
	_blinkTime = now;
	return true;
}

void MacGuiImpl::MacEditText::draw(bool /*drawFocused*/) {
	const Graphics::Font *f = font();
	if (!f || !_visible)
		return;
	Graphics::Surface *inner = surface();
	const Common::Rect areaRect(MIN<int16>(_bounds.left + 1, _bounds.right), _bounds.top, _bounds.right,
	                            _bounds.bottom);
	// The sub-area shares the inner surface's pixels, so painting into it clips glyphs to the
	// field.
	Graphics::Surface area = inner->getSubArea(areaRect);
	const int w = area.w;

	int cx = 0;
	if (_selLength == 0) {
		// The caret stands one pixel left of its character. If that is outside the area, the text
		// shifts just enough: with a width of 100, a caret at 104 moves everything by 5 and lands
		// on 99. _caretX shifts along so that it still matches the old caret's place.
		cx = charX(_caretIndex) - 1;
		if (cx < 0) {
			_scrollX -= cx;
			_caretX -= cx;
			cx = 0;
			markForRedraw(false);
		} else if (cx >= w && w > 0) {
			const int shift = cx - w + 1;
			_scrollX -= shift;
			_caretX -= shift;
			cx = w - 1;
			markForRedraw(false);
		}
	}

	// Read only now, because the scrolling above may itself have asked for a redraw.
	const bool redrawText = _redraw || _fullRedraw;
	if (redrawText) {
		inner->fillRect(_bounds, _whiteColor);
		const int selStart = _selLength > 0 ? _caretIndex : _caretIndex + _selLength;
		const int selEnd = _selLength > 0 ? _caretIndex + _selLength : _caretIndex;
		int x = _scrollX;
		bool firstVisible = true, lastSelected = false;
		for (int i = 0; i < (int)_text.size() && x < w; i++) {
			const byte c = (byte)_text[i];
			const int cw = f->getCharWidth(c);
			const bool selected = _selLength != 0 && i >= selStart && i < selEnd;
			if (x + cw >= 0) {
				if (selected)
					area.fillRect(Common::Rect((int16)MAX(x, 0), 0, (int16)MIN(x + cw, w), area.h), _blackColor);
				f->drawChar(&area, c, x, 0, selected ? _whiteColor : _blackColor);
				// Unscrolled text starts at 1, which would leave the area's first column white
				// beside a selected first character.
				if (firstVisible && selected)
					inner->vLine(_bounds.left + 1, _bounds.top, _bounds.bottom - 1, _blackColor);
				firstVisible = false;
			}
			lastSelected = selected;
			x += cw;
		}
		// A selection that includes the last character is drawn on to the right edge.
		if (lastSelected && x < w)
			area.fillRect(Common::Rect((int16)MAX(x, 0), 0, (int16)w, area.h), _blackColor);
		_window->markRectAsDirty(_bounds);
		endDraw();
	}

	if (_selLength != 0)
		return;
	const uint32 now = _window->system()->getMillis();
	bool blinked = false;
	if (now >= _blinkTime) {
		_caretShown = !_caretShown;
		_blinkTime = now + 500;
		blinked = true;
	}
	const bool moved = cx != _caretX;
	if (!blinked && !moved && !redrawText)
		return;
	// The old caret is erased by hand only if the text was not repainted, which would already have
	// removed it.
	if (moved && !redrawText && _caretX >= 0 && _caretX < w) {
		area.vLine(_caretX, 0, area.h - 1, _whiteColor);
		_window->markRectAsDirty(
		    Common::Rect(areaRect.left + _caretX, areaRect.top, areaRect.left + _caretX + 1, areaRect.bottom));
	}
	if (cx >= 0 && cx < w) {
		area.vLine(cx, 0, area.h - 1, _caretShown ? _blackColor : _whiteColor);
		_window->markRectAsDirty(
		    Common::Rect(areaRect.left + cx, areaRect.top, areaRect.left + cx + 1, areaRect.bottom));
	}
	_caretX = cx;
}

} // namespace Quarn

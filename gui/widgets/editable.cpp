/*
 * Implements the editing shared by text fields: caret, selection, scrolling, keys, mouse and
 * clipboard. _editString is in logical order while _caretPos is a visual position, so edits
 * convert with caretLogicalPos(), change the string and place the caret with caretVisualPos().
 * setCaretPos() ends in adjustOffset(), which keeps the caret inside the edit rectangle by moving
 * _editScrollOffset. A selection is an anchor, _selCaretPos, and a signed extent, _selOffset; an
 * anchor of -1 means none. The string has to be changed before the caret is placed, because both
 * the conversion and the range check read the current text.
 */
#include "gui/widgets/editable.h"

#include "common/formats/unicode-bidi.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "gui/gui-manager.h"

namespace GUI {

EditableWidget::EditableWidget(GuiObject *boss, int x, int y, int w, int h, bool scale,
                               const Common::U32String &tooltip, uint32 cmd)
    : Widget(boss, x, y, w, h, scale, tooltip), CommandSender(boss) {
	init(cmd);
}

EditableWidget::EditableWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &tooltip,
                               uint32 cmd)
    : EditableWidget(boss, x, y, w, h, false, tooltip, cmd) {}

EditableWidget::EditableWidget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip,
                               uint32 cmd)
    : Widget(boss, name, tooltip), CommandSender(boss) {
	init(cmd);
}

// Shared by the constructors, which cannot all delegate to one another because they use different
// Widget constructors. The text direction is read once here: in a right-to-left GUI the field
// aligns right and _disableSelection is set.
void EditableWidget::init(uint32 cmd) {
	setFlags(kWidgetTracksMouse | kWidgetInterceptsChildMouse);
	_cmd = cmd;
	_caretVisible = false;
	_caretTime = 0;
	_caretPos = 0;
	_editScrollOffset = 0;
	_selCaretPos = -1;
	_selOffset = 0;
	_shiftPressed = _isDragging = false;
	const bool rtl = GuiManager::hasInstance() && g_gui.useRTL();
	_disableSelection = rtl;
	_align = _drawAlign = rtl ? Graphics::kTextAlignRight : Graphics::kTextAlignLeft;
	_font = ThemeEngine::kFontStyleDefault;
	_inversion = ThemeEngine::kTextInversionNone;
}

// Gives 0 while there is no GUI manager, so the caret and scroll arithmetic still runs without a
// font.
int EditableWidget::textWidth(const Common::U32String &str) const {
	return GuiManager::hasInstance() ? g_gui.getStringWidth(str, _font) : 0;
}

// The first n characters. Out-of-range counts are harmless: -1, the mark for "no anchor", gives an
// empty string, and a count beyond the end gives the whole text.
static Common::U32String prefix(const Common::U32String &s, int n) {
	if (n <= 0)
		return Common::U32String();
	if (n >= (int)s.size())
		return s;
	return Common::U32String(s.c_str(), s.c_str() + n);
}

// Pixels from the left edge of the visible text to the caret. Text scrolled out counts as
// negative: a caret 40 pixels into the text with an offset of 60 gives -20, which adjustOffset()
// uses to scroll back.
int EditableWidget::getCaretOffset() const {
	return textWidth(prefix(_editString, _caretPos)) - _editScrollOffset;
}

int EditableWidget::getSelectionCaretOffset() const {
	return textWidth(prefix(_editString, _selCaretPos)) - _editScrollOffset;
}

// Refuses the control ranges 0 to 31 and 128 to 159. A key without a character arrives as 0 and is
// refused too, which is how handleKeyDown() comes to report it as unused.
bool EditableWidget::isCharAllowed(char32_t c) const {
	return (c >= 32 && c <= 127) || c >= 160;
}

// Replaces the text, drops the selection, whose positions belonged to the old text, and puts the
// caret at the end. No command is sent from here.
void EditableWidget::setEditString(const Common::U32String &str) {
	_editString = str;
	_selCaretPos = -1;
	_selOffset = 0;
	markAsDirty();
	setCaretPos(caretVisualPos((int)_editString.size()));
	adjustOffset();
	markAsDirty();
}

// An outside position is warned about and clamped: 12 in a text of 5 characters becomes 5. The
// result is that of adjustOffset(): true when the caret lay outside the visible stretch.
bool EditableWidget::setCaretPos(int newPos) {
	const int len = (int)_editString.size();
	if (newPos < 0 || newPos > len) {
		warning("EditableWidget::setCaretPos: %d is outside the text of %d characters", newPos, len);
		newPos = newPos < 0 ? 0 : len;
	}
	_caretPos = newPos;
	return adjustOffset();
}

// The appended space gives the position after the last character something to map to. In the
// left-to-right text "abc", logical position 3 falls on that space and maps to 3; without it, the
// end would have no counterpart.
int EditableWidget::caretVisualPos(int logicalPos) const {
	Common::BidiText bidi(_editString + Common::U32String(" "));
	return (int)bidi.getVisualPosition((uint32)logicalPos);
}

int EditableWidget::caretLogicalPos() const {
	Common::BidiText bidi(_editString + Common::U32String(" "));
	return (int)bidi.getLogicalPosition((uint32)_caretPos);
}

void EditableWidget::clearSelection() {
	_selCaretPos = -1;
	_selOffset = 0;
	markAsDirty();
}

// Turns anchor and signed extent into an ordered range, end excluded. An anchor of 5 with an
// extent of -3 gives 2 to 5. Clipping to the text keeps a stale anchor from reaching past the end.
void EditableWidget::selectionRange(int &start, int &end) const {
	const int len = (int)_editString.size();
	start = MIN(_selCaretPos, _selCaretPos + _selOffset);
	end = MAX(_selCaretPos, _selCaretPos + _selOffset);
	start = CLIP(start, 0, len);
	end = CLIP(end, 0, len);
}

Common::U32String EditableWidget::getSelectedText() const {
	if (_selCaretPos < 0 || _selOffset == 0)
		return Common::U32String();
	int start, end;
	selectionRange(start, end);
	return Common::U32String(_editString.c_str() + start, _editString.c_str() + end);
}

// Leaves the caret and the selection as they are; callers place the caret and clear the selection
// afterwards. An empty range does nothing.
void EditableWidget::deleteRange(int start, int end) {
	if (end > start)
		_editString.erase((uint32)start, (uint32)(end - start));
}

bool EditableWidget::tryInsertChar(char32_t c, int pos) {
	if (!isCharAllowed(c))
		return false;
	_editString.insertChar(c, (uint32)pos);
	return true;
}

// Starts a fresh blink period, so the caret stays lit for a full kCaretBlinkTime after an edit
// instead of vanishing at a tick that was already due.
void EditableWidget::makeCaretVisible() {
	_caretVisible = true;
	_caretTime = GuiManager::getMillis() + kCaretBlinkTime;
	drawCaret(false, false);
}

// When extending, the old caret position becomes the anchor unless there is one, so it must be
// recorded before the caret moves. The extent of -_selCaretPos makes the selection end at 0.
void EditableWidget::moveCaretToStart(bool extend) {
	if (extend) {
		if (_selCaretPos < 0)
			_selCaretPos = _caretPos;
		_selOffset = -_selCaretPos;
	} else {
		clearSelection();
	}
	setCaretPos(caretVisualPos(0));
}

void EditableWidget::moveCaretToEnd(bool extend) {
	const int len = (int)_editString.size();
	if (extend) {
		if (_selCaretPos < 0)
			_selCaretPos = _caretPos;
		_selOffset = len - _selCaretPos;
	} else {
		clearSelection();
	}
	setCaretPos(caretVisualPos(len));
}

// Scrolls just far enough to show the caret. In a field 100 wide, a caret at 130 raises the offset
// from 0 to 30. If the text then shrinks to 110 with the caret at its end, the caret is at 80 and
// visible, but 110 - 30 leaves a blank, so the offset falls to 10. That slide back alone still
// returns false.
bool EditableWidget::adjustOffset() {
	const int k = getCaretOffset();
	const int w = getEditRect().width();
	if (k < 0) {
		_editScrollOffset += k;
		return true;
	}
	if (k >= w) {
		_editScrollOffset += k - w;
		return true;
	}
	if (_editScrollOffset > 0) {
		// Text went at the end: the view slides back so that no blank shows at the right.
		const int total = textWidth(_editString);
		if (total - _editScrollOffset < w)
			_editScrollOffset = MAX(0, total - w);
	}
	return false;
}

// After a new layout the view shows the tail of the text: 250 pixels of text in a field of 200
// give an offset of 50. Scrolled text is drawn left-aligned, because the offset is counted from
// the left; text that fits keeps _align.
void EditableWidget::reflowLayout() {
	Widget::reflowLayout();
	_editScrollOffset = textWidth(_editString) - getEditRect().width();
	if (_editScrollOffset < 0) {
		_editScrollOffset = 0;
		_drawAlign = _align;
	} else {
		_drawAlign = Graphics::kTextAlignLeft;
	}
}

// Draws or erases the caret. relative picks coordinates for the normal drawing pass; calls from
// keys and timers use absolute ones. Both kinds of call can come at moments when nothing may be
// drawn, hence the tests for visibility, GUI and theme.
void EditableWidget::drawCaret(bool erase, bool relative) {
	if (!isVisible() || !_boss->isVisible() || !GuiManager::hasInstance() || !g_gui.theme())
		return;
	const Common::Rect r = getEditRect();
	const int ox = relative ? getRelX() : getAbsX();
	const int oy = relative ? getRelY() : getAbsY();
	int x = r.left;
	// Right-aligned text starts at the right edge minus its visible width: 80 pixels of text in a
	// rectangle from 0 to 100 start at 20. Text wider than the field fills it, so the start
	// becomes the left edge and the drawing alignment switches to left.
	if (_align == Graphics::kTextAlignRight) {
		int v = textWidth(_editString) - _editScrollOffset;
		if (v > r.width()) {
			_drawAlign = Graphics::kTextAlignLeft;
			v = r.width();
		} else {
			_drawAlign = _align;
		}
		x = r.right - v;
	}
	const int k = getCaretOffset();
	if (r.top < 0 || r.bottom > _h)
		return;
	x += k;
	// In a right-to-left GUI the widget's place is mirrored across the overlay. With an overlay of
	// 640, a widget 200 wide at 50 starts at 640 - 200 - 50 = 390.
	if (g_gui.useRTL())
		x += g_system->getOverlayWidth() - _w - ox;
	else
		x += ox;
	const int y = r.top + oy;
	ThemeEngine *theme = g_gui.theme();
	theme->drawCaret(Common::Rect(x, y, x + 1, y + r.height()), erase);

	if (erase) {
		// The character under the caret is drawn again, so that no trace of the caret stays.
		Common::U32String ch(" ");
		int width;
		if (_caretPos < (int)_editString.size()) {
			Common::BidiText bidi(_editString);
			const char32_t c = bidi.visual()[_caretPos];
			const char32_t prev = _caretPos > 0 ? bidi.visual()[_caretPos - 1] : 0;
			ch = Common::U32String(&c, 1);
			width = theme->getCharWidth(c, _font);
			x += theme->getKerningOffset(prev, c, _font);
		} else {
			width = theme->getCharWidth(' ', _font);
		}
		// Keeps the redrawn character inside the field. With the caret exactly on the right edge
		// nothing is left, and the drawing is skipped.
		width = MIN(width, r.width() - k);
		if (width > 0) {
			ThemeEngine::TextInversionState inversion = _inversion;
			if (!_disableSelection)
				inversion = _selOffset < 0 ? ThemeEngine::kTextInversionFocus : ThemeEngine::kTextInversionNone;
			theme->drawText(Common::Rect(x, y, x + width, y + r.height()), ch, _state, _drawAlign, inversion, 0, false,
			                _font, ThemeEngine::kFontColorNormal, true, _textDrawableArea);
		}
	}
	// Remembered so that handleTickle() can toggle and the input handlers know whether there is a
	// caret to erase.
	_caretVisible = !erase;
}

// Blinks by passing the current visibility as the erase argument. The signed difference survives a
// wrap of the millisecond counter: with now = 5 and _caretTime = 0xFFFFFFF0 it is 21, so the blink
// is still due.
void EditableWidget::handleTickle() {
	const uint32 now = GuiManager::getMillis();
	if (isEnabled() && (int32)(now - _caretTime) > 0) {
		_caretTime = now + kCaretBlinkTime;
		drawCaret(_caretVisible, false);
	}
}

void EditableWidget::drawWidget() {
	if (_caretVisible)
		drawCaret(false, true);
}

// Finds the character at a horizontal position counted from the start of the text, so callers add
// the scroll offset. With characters 10 wide and no kerning, a target of 25 gives index 2, the
// first whose right edge reaches it. Characters wholly scrolled out on the left are passed over,
// and a target beyond the text gives its length.
int EditableWidget::indexAt(int target) const {
	ThemeEngine *theme = GuiManager::hasInstance() ? g_gui.theme() : nullptr;
	if (!theme)
		return (int)_editString.size();
	int width = 0;
	if (_drawAlign == Graphics::kTextAlignRight)
		width = _editScrollOffset + getEditRect().width() - textWidth(_editString);
	char32_t prev = 0;
	for (uint i = 0; i < _editString.size(); ++i) {
		const char32_t c = _editString[i];
		width += theme->getCharWidth(c, _font) + theme->getKerningOffset(prev, c, _font);
		prev = c;
		if (width >= target && width > _editScrollOffset)
			return (int)i;
	}
	return (int)_editString.size();
}

void EditableWidget::handleMouseDown(int x, int, int, int clickCount) {
	if (!isEnabled())
		return;
	_isDragging = true;
	const int len = (int)_editString.size();
	// A repeated click selects the whole text: the anchor goes to 0 and the extent becomes the
	// full length.
	if (clickCount > 1) {
		_selCaretPos = 0;
		setCaretPos(caretVisualPos(len));
		_selOffset = len - _selCaretPos;
		markAsDirty();
		return;
	}
	// A plain click drops any anchor, even one without extent, else it would select.
	if (_selCaretPos >= 0 || _selOffset != 0 || _shiftPressed) {
		if (!_shiftPressed)
			clearSelection();
		else if (_selCaretPos < 0 && !_disableSelection)
			_selCaretPos = _caretPos;
	}
	if (GuiManager::hasInstance() && g_gui.useRTL())
		x = _w - x;
	setCaretPos(indexAt(x + _editScrollOffset));
	if (_selCaretPos >= 0 && !_disableSelection)
		_selOffset = _caretPos - _selCaretPos;
	markAsDirty();
}

void EditableWidget::handleMouseMoved(int x, int, int) {
	if (!_isDragging || !isEnabled() || _disableSelection)
		return;
	if (_selCaretPos < 0)
		_selCaretPos = _caretPos;
	int target;
	// Dragging past the left edge scrolls by the distance outside: with an offset of 30 and x =
	// -10 the offset becomes 20 and the target 10. indexAt() then picks the first character
	// reaching past the new left edge. An offset smaller than that distance stops at 0.
	if (x < 0 && _editScrollOffset > 0) {
		if (_editScrollOffset + x < 0) {
			_editScrollOffset = 0;
			target = x;
		} else {
			_editScrollOffset += x;
			target = _editScrollOffset + x;
		}
	} else {
		target = x + _editScrollOffset;
	}
	setCaretPos(indexAt(target));
	if (_selCaretPos >= 0)
		_selOffset = _caretPos - _selCaretPos;
	markAsDirty();
}

void EditableWidget::handleMouseUp(int, int, int, int) {
	if (isEnabled())
		_isDragging = false;
}

// Flag bits 0x70 are masked off and do not count; any other bit set beside Shift makes this false,
// so a combination with Shift does not extend the selection.
static bool shiftOnly(byte flags) {
	return (flags & 0x8F) == Common::KBD_SHIFT;
}

// Returns whether the key was used. The cases only note what follows from them, and the tail acts
// in a fixed order: the command for a changed text, the redraw request, then a freshly lit caret.
bool EditableWidget::handleKeyDown(Common::KeyState state) {
	if (!isEnabled())
		return false;
	// The caret must go before any case moves it, because erasing redraws the character at the
	// current _caretPos.
	if (_caretVisible)
		drawCaret(true, false);
	_shiftPressed = shiftOnly(state.flags);

	// Without Num Lock the keypad is a cursor block; its digits are not typed then.
	if (!(state.flags & Common::KBD_NUM)) {
		static const struct {
			Common::KeyCode from, to;
		} keypad[] = {
		    {Common::KEYCODE_KP0, Common::KEYCODE_INSERT},      {Common::KEYCODE_KP1, Common::KEYCODE_END},
		    {Common::KEYCODE_KP2, Common::KEYCODE_DOWN},        {Common::KEYCODE_KP3, Common::KEYCODE_PAGEDOWN},
		    {Common::KEYCODE_KP4, Common::KEYCODE_LEFT},        {Common::KEYCODE_KP5, Common::KEYCODE_INVALID},
		    {Common::KEYCODE_KP6, Common::KEYCODE_RIGHT},       {Common::KEYCODE_KP7, Common::KEYCODE_HOME},
		    {Common::KEYCODE_KP8, Common::KEYCODE_UP},          {Common::KEYCODE_KP9, Common::KEYCODE_PAGEUP},
		    {Common::KEYCODE_KP_PERIOD, Common::KEYCODE_DELETE}};
		for (const auto &k : keypad)
			if (state.keycode == k.from) {
				state.keycode = k.to;
				// Without this, a key such as keypad 5, which maps to no key, would reach the
				// default case and be typed as a digit; with 0 it is refused there.
				state.ascii = 0;
				break;
			}
	}

	bool dirty = false, forceVisible = false, changed = false, handled = true;
	const int len = (int)_editString.size();
	switch (state.keycode) {
		case Common::KEYCODE_RETURN:
		case Common::KEYCODE_KP_ENTER:
			endEditMode();
			dirty = true;
			break;
		case Common::KEYCODE_ESCAPE:
			abortEditMode();
			dirty = true;
			break;
		case Common::KEYCODE_BACKSPACE: {
			const int logical = caretLogicalPos();
			// Without a selection the character before the caret goes: at logical position 3 that
			// is index 2, and the caret moves to 2. With a selection the whole range goes instead,
			// even when the caret stands at 0.
			if (_selOffset == 0 && logical > 0) {
				_editString.deleteChar((uint32)(logical - 1));
				setCaretPos(caretVisualPos(logical - 1));
				_selCaretPos = -1;
				changed = true;
			} else if (_selOffset != 0 && logical >= 0) {
				int start, end;
				selectionRange(start, end);
				deleteRange(start, end);
				setCaretPos(caretVisualPos(start));
				clearSelection();
				changed = true;
			}
			dirty = changed;
			forceVisible = true;
			break;
		}
		case Common::KEYCODE_DELETE: {
			const int logical = caretLogicalPos();
			if (logical < len) {
				_editString.deleteChar((uint32)logical);
				setCaretPos(caretVisualPos(logical));
				clearSelection();
				changed = true;
			}
			dirty = changed;
			forceVisible = true;
			break;
		}
		case Common::KEYCODE_UP:
		case Common::KEYCODE_HOME:
			moveCaretToStart(_shiftPressed);
			dirty = forceVisible = true;
			break;
		case Common::KEYCODE_DOWN:
		case Common::KEYCODE_END:
			moveCaretToEnd(_shiftPressed);
			dirty = forceVisible = true;
			break;
		case Common::KEYCODE_LEFT:
			// The extent follows the caret one step at a time and only while the caret can still
			// move, so it cannot run past the start. Where selection is disabled the key is
			// consumed without moving the caret.
			if (_shiftPressed) {
				if (_disableSelection)
					return true;
				if (_selCaretPos < 0)
					_selCaretPos = _caretPos;
				if (_caretPos > 0)
					--_selOffset;
			} else {
				clearSelection();
			}
			if (_caretPos > 0)
				setCaretPos(_caretPos - 1);
			dirty = forceVisible = true;
			break;
		case Common::KEYCODE_RIGHT:
			if (_shiftPressed) {
				if (_disableSelection)
					return true;
				if (_selCaretPos < 0)
					_selCaretPos = _caretPos;
				if (_selCaretPos + _selOffset < len)
					++_selOffset;
			} else {
				clearSelection();
			}
			if (_caretPos < len)
				setCaretPos(_caretPos + 1);
			dirty = forceVisible = true;
			break;
		default:
			handled = handleCharacter(state.ascii);
			dirty = forceVisible = changed = handled;
			break;
	}
	if (changed)
		sendCommand(_cmd, 0);
	if (dirty)
		markAsDirty();
	if (forceVisible)
		makeCaretVisible();
	return handled;
}

// With an anchor set, the typed character replaces the range: typing over 2 to 5 leaves the caret
// at 3. The range has to be read before the string changes, as it is clipped to the current
// length.
bool EditableWidget::handleCharacter(char32_t c) {
	if (!isCharAllowed(c))
		return false;
	if (_selCaretPos < 0) {
		const int logical = caretLogicalPos();
		_editString.insertChar(c, (uint32)logical);
		setCaretPos(caretVisualPos(logical + 1));
		return true;
	}
	int start, end;
	selectionRange(start, end);
	_editString.replace((uint32)start, (uint32)(end - start), Common::U32String(&c, 1));
	setCaretPos(caretVisualPos(start + 1));
	clearSelection();
	return true;
}

bool EditableWidget::handleKeyUp(Common::KeyState state) {
	_shiftPressed = shiftOnly(state.flags);
	return false;
}

void EditableWidget::handleOtherEvent(const Common::Event &evt) {
	if (!isEnabled())
		return;
	if (_caretVisible)
		drawCaret(true, false);
	if (evt.type != Common::EVENT_CUSTOM_ENGINE_ACTION_START || evt.customType > 6)
		return;
	// Odd numbers up to 3 extend the selection while moving, even ones just move. The test above
	// lets nothing beyond 6 through, so the default case is the paste.
	switch (evt.customType) {
		case 0:
		case 1:
			moveCaretToEnd(evt.customType == 1);
			markAsDirty();
			makeCaretVisible();
			break;
		case 2:
		case 3:
			moveCaretToStart(evt.customType == 3);
			markAsDirty();
			makeCaretVisible();
			break;
		case 4:
			if (!getEditString().empty())
				g_system->setTextInClipboard(getSelectedText());
			break;
		case 5:
			if (!getEditString().empty() && _selOffset != 0) {
				int start, end;
				selectionRange(start, end);
				// The text is copied before it is deleted, since getSelectedText() reads it from
				// the string.
				g_system->setTextInClipboard(getSelectedText());
				deleteRange(start, end);
				setCaretPos(caretVisualPos(start));
				clearSelection();
				markAsDirty();
			}
			break;
		default: {
			if (!g_system->hasTextInClipboard())
				break;
			// Pasted text passes the same filter as typed text, and only so much of it is taken.
			const Common::U32String clip = g_system->getTextFromClipboard();
			Common::U32String text;
			for (uint i = 0; i < clip.size() && text.size() < (uint)kMaxPasteLength; ++i)
				if (isCharAllowed(clip[i]))
					text += clip[i];
			if (_selOffset != 0) {
				int start, end;
				selectionRange(start, end);
				_editString.replace((uint32)start, (uint32)(end - start), text);
				// The caret first goes to the start of the replaced range, so that
				// caretLogicalPos() can be advanced by the pasted length. Four characters pasted
				// over 2 to 5 of a left-to-right text leave it at 6.
				setCaretPos(caretVisualPos(start));
				setCaretPos(caretVisualPos(caretLogicalPos() + (int)text.size()));
				clearSelection();
			} else {
				const int logical = caretLogicalPos();
				_editString.replace((uint32)logical, 0, text);
				setCaretPos(caretVisualPos(logical + (int)text.size()));
				// An anchor without extent (Shift+Left at the start) stays behind the moved caret
				// otherwise, and the next Shift+arrow selects from there past the text.
				if (_selCaretPos >= 0)
					clearSelection();
			}
			markAsDirty();
			break;
		}
	}
}

} // namespace GUI

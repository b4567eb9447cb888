// Editing the styled text: activation, the blinking caret, keys, mouse selection with its
// highlight, the wheel and the scroll strip, and the clipboard.
#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/timer.h"
#include "graphics/macgui/mactext.h"
#include "graphics/macgui/window_manager.h"

#include <algorithm>
#include <mutex>

namespace Graphics {

using namespace MacGUIConstants;

namespace {

// The timer manager removes every timer of a procedure and refuses a procedure installed
// twice, so the views share one timer: each view blinking is registered here, and the timer
// runs while any is. Only the timer thread and the views' own thread touch the list.
struct CaretBlink {
	std::mutex changes; // installs and removals, never taken by the timer thread
	std::mutex views;   // the list, also taken by the timer thread
	std::vector<MacText *> blinking;
};

CaretBlink &caretBlink() {
	static CaretBlink *blink = new CaretBlink(); // outlives every view, also at exit
	return *blink;
}

// Runs on the timer thread and holds the list's lock for the whole sweep, so once
// setCaretBlinking(false) has returned, no tick still touches that view.
void blinkCarets(void *) {
	CaretBlink &b = caretBlink();
	std::lock_guard<std::mutex> lock(b.views);
	for (MacText *v : b.blinking)
		MacText::cursorTimerHandler(v);
}

const char *const kCaretTimerId = "macEditableText";
const int kCaretInterval = 200000; // microseconds

// A point of the selection.
struct SelEnd {
	// The x and y are canvas pixels and decide which end comes first; row and col address the text
	// itself, col counting characters from the start of the line.
	int x, y, row, col;
};

// Shift is left out on purpose of the test, so shifted letters still reach the typing branch of
// editKey.
bool hasModifier(const Common::Event &event) {
	return (event.kbd.flags & (Common::KBD_CTRL | Common::KBD_ALT | Common::KBD_META)) != 0;
}

} // namespace

// _blinking mirrors whether this view is in the list, which keeps a view from being entered twice.
void MacText::setCaretBlinking(bool on) {
	if (on == _blinking)
		return;
	CaretBlink &b = caretBlink();
	// Held across both the list change and the timer call. Otherwise one view could empty the
	// list, another could install the timer for itself, and the first one's late removal would
	// then stop it.
	std::lock_guard<std::mutex> changes(b.changes);
	bool first = false, last = false;
	{
		std::lock_guard<std::mutex> lock(b.views);
		if (on) {
			first = b.blinking.empty();
			b.blinking.push_back(this);
		} else {
			b.blinking.erase(std::remove(b.blinking.begin(), b.blinking.end(), this), b.blinking.end());
			last = b.blinking.empty();
		}
	}
	_blinking = on;
	// The timer's own lock is taken outside the list's: its thread holds it while it calls
	// blinkCarets.
	Common::TimerManager *timer = g_system ? g_system->getTimerManager() : nullptr;
	if (!timer)
		return;
	if (first)
		timer->installTimerProc(&blinkCarets, kCaretInterval, nullptr, kCaretTimerId);
	else if (last)
		timer->removeTimerProc(&blinkCarets);
}

// Called on the timer thread, so it just flips flags and leaves the drawing to others. With
// _cursorOff the state stays as it is, but the caret is still marked for redrawing.
void MacText::cursorTimerHandler(void *refCon) {
	MacText *view = static_cast<MacText *>(refCon);
	if (!view->_cursorOff)
		view->_cursorState = !view->_cursorState;
	view->_cursorDirty = true;
}

// Activation.

void MacText::setActive(bool active) {
	if (_active == active)
		return;
	// The base class goes first, because the tests below read _active and need the new state.
	MacWidget::setActive(active);
	setCaretBlinking(false);
	if (_active && _editable) {
		setCaretBlinking(true);
		// The saved positions go through setSelection, where -1 means the start of the text for
		// the first mark and the end of the text for the second, so a saved pair of -1 and -1
		// selects everything.
		if (_restoreSelection) {
			setSelection(_savedSelStart, true);
			setSelection(_savedSelEnd, false);
		}
	} else {
		_selectedText.endY = -1;
		_cursorState = false;
		_inTextSelection = false;
	}
	_contentIsDirty = true;
	if (!_cursorOff && _cursorState)
		undrawCursor();
}

void MacText::setEditable(bool editable) {
	if (editable == _editable)
		return;
	// Turning editing on sets flags and nothing more; the blinking is started by setActive.
	if (editable) {
		_editable = true;
		_cursorOff = false;
		_selectable = true;
		_focusable = true;
		return;
	}
	// Deactivating comes before the window manager is told, so a setActive(false) it might send
	// back finds nothing to do, and the blinking has stopped before the flags change.
	if (_active)
		setActive(false);
	if (_wm && _wm->getActiveWidget() == this)
		_wm->setActiveWidget(nullptr);
	_editable = false;
	_selectable = false;
	_focusable = false;
	_cursorOff = true;
	undrawCursor();
}

// The caret.

void MacText::updateCursorPos() {
	if (_canvas._lines.empty()) {
		_cursorX = _cursorY = 0;
	} else {
		// The old caret has to be erased first, since undrawCursor works from the _cursorX and
		// _cursorY that are replaced below.
		undrawCursor();
		// The row is limited before the column, whose range depends on it. With 5 lines, row 7
		// becomes 4; if that line has 12 characters, column 20 becomes 12, which is the place
		// after the last one.
		_cursorRow = std::max(0, std::min(_cursorRow, _canvas.lineCount() - 1));
		_cursorCol = std::max(0, std::min(_cursorCol, _canvas.lineLength(_cursorRow)));
		// _cursorY is relative to the visible top: a line at 120 with a scroll position of 100
		// gives 20, and a line scrolled out above gives a negative value.
		_cursorY = _canvas._lines[_cursorRow].top - _scrollPos;
		_cursorX = _canvas.lineWidth(_cursorRow, false, _cursorCol) + _canvas.lineAlignOffset(_cursorRow);
	}
	int h = _canvas._lines.empty() ? 0 : _canvas.lineHeight(_cursorRow);
	if (h == 0)
		h = 12;
	// The caret is as tall as its line, or 12 when there is no line or no height, but at most 100
	// or the height of the view, and at least 1.
	h = std::min(h, std::min<int>(_dims.height(), 100));
	_cursorRect.bottom = _cursorRect.top + std::max(h, 1);
	_cursorDirty = true;
}

// Covers the caret's place by blitting from _cursorSurface2, shifted by the border. The dirty flag
// is set even when there are no surfaces to draw on.
void MacText::undrawCursor() {
	_cursorDirty = true;
	if (!_composeSurface || !_cursorSurface2)
		return;
	const Common::Point off = getBorderOffset();
	_composeSurface->simpleBlitFrom(*_cursorSurface2, _cursorRect, Common::Point(off.x + _cursorX, off.y + _cursorY));
}

// Events.

MacGUIConstants::WindowClick MacText::scrollBarHit(int x, int y) {
	// The strip lies along the right edge, without its top and bottom ends, and is split at the
	// middle of the view. With a top of 0, a bottom of 200 and the default of 17, y from 17 to 99
	// scrolls up and 100 to 182 scrolls down; anything else is kBorderBorder.
	const BorderOffsets &o = _scrollBorder.getOffset();
	const bool offsets = _scrollBorder.hasOffsets();
	const int right = offsets ? o.right : 17, top = offsets ? o.top : 17, bottom = offsets ? o.bottom : 17;
	if (x < _dims.right - right || x >= _dims.right || y < _dims.top + top || y >= _dims.bottom - bottom)
		return kBorderBorder;
	if (y >= _dims.top + (int16)(_dims.bottom - _dims.top) / 2)
		return kBorderScrollDown;
	return kBorderScrollUp;
}

// The result tells whether the event was used up. Keys need _editable, the mouse needs
// _selectable, and the wheel and the scroll strip need neither.
bool MacText::processEvent(Common::Event &event) {
	if (event.type == Common::EVENT_KEYDOWN) {
		if (!_editable)
			return false;
		if (!_active)
			setActive(true);
		bool consumed = true;
		editKey(event, consumed);
		return consumed;
	}
	if (event.type == Common::EVENT_WHEELUP || event.type == Common::EVENT_WHEELDOWN) {
		if (_fixedDims)
			scroll(event.type == Common::EVENT_WHEELUP ? -2 : 2);
		return true;
	}
	if (event.type == Common::EVENT_LBUTTONDOWN) {
		// Tested before _selectable, so text that can't be selected still scrolls, and a press on
		// the strip never starts a selection.
		if (_scrollBar) {
			const WindowClick part = scrollBarHit(event.mouse.x, event.mouse.y);
			if (part == kBorderScrollUp || part == kBorderScrollDown) {
				if (_fixedDims)
					scroll(part == kBorderScrollUp ? -2 : 2);
				return true;
			}
		}
		if (!_selectable)
			return false;
		// Read before setActiveWidget, which may activate this view. The click that activates it
		// therefore doesn't start marking; the next one does.
		const bool wasActive = _active;
		if (_wm)
			_wm->setActiveWidget(this);
		if (wasActive && !_canvas._lines.empty())
			startMarking(event.mouse.x, event.mouse.y);
		return true;
	}
	if (!_selectable)
		return false;
	if (event.type == Common::EVENT_LBUTTONUP) {
		if (!_inTextSelection)
			return true;
		_inTextSelection = false;
		// A drag with two different ends keeps its selection. If the ends coincide it was a plain
		// click: the marks are dropped and the caret goes to the mouse position.
		if (hasSelection() &&
		    (_selectedText.startX != _selectedText.endX || _selectedText.startY != _selectedText.endY))
			return true;
		_selectedText.startY = _selectedText.endY = -1;
		_contentIsDirty = true;
		_selectionIsDirty = true;
		int cx, cy;
		toCanvas(event.mouse.x, event.mouse.y, cx, cy);
		getRowCol(cx, cy, nullptr, nullptr, &_cursorRow, &_cursorCol, nullptr);
		updateCursorPos();
		return true;
	}
	if (event.type == Common::EVENT_MOUSEMOVE) {
		if (!_inTextSelection)
			return false;
		updateTextSelection(event.mouse.x, event.mouse.y);
		return true;
	}
	return false;
}

// consumed arrives as true and is cleared for keys not handled here, so the branches that return
// early for lack of anything to do still use up the key.
void MacText::editKey(Common::Event &event, bool &consumed) {
	const int key = event.kbd.keycode;
	if (hasModifier(event)) {
		switch (key) {
			case Common::KEYCODE_v:
				if (g_system && g_system->hasTextInClipboard()) {
					// Cutting moves the caret to where the selection began, so the pasted text
					// takes its place.
					if (hasSelection())
						cutSelection();
					insertTextFromClipboard();
				}
				return;
			case Common::KEYCODE_x:
				// The cut is made inside the call, so without a window manager to take the text
				// nothing is deleted.
				if (_wm)
					_wm->setTextInClipboard(cutSelection());
				return;
			case Common::KEYCODE_c:
				if (_wm)
					_wm->setTextInClipboard(getSelection(true, true));
				return;
			default:
				consumed = false;
				return;
		}
	}
	const int lines = _canvas.lineCount();
	switch (key) {
		case Common::KEYCODE_BACKSPACE:
			if (hasSelection()) {
				cutSelection();
				_contentIsDirty = true;
			} else if (_cursorRow > 0 || _cursorCol > 0) {
				deletePreviousChar(&_cursorRow, &_cursorCol);
				updateCursorPos();
				_contentIsDirty = true;
			}
			return;
		case Common::KEYCODE_RETURN:
			addNewLine(&_cursorRow, &_cursorCol);
			updateCursorPos();
			_contentIsDirty = true;
			return;
		case Common::KEYCODE_DELETE:
			if (hasSelection()) {
				cutSelection();
				_contentIsDirty = true;
				return;
			}
			if (lines == 0)
				return;
			// Delete is a step to the right followed by a backspace. From column 3 the caret goes
			// to 4, the character at index 3 is removed and the caret is back at 3. At a line's
			// end the step leads to the next line's start, so the two lines are joined; at the end
			// of the text nothing happens.
			if (_cursorCol < _canvas.lineLength(_cursorRow)) {
				_cursorCol++;
			} else if (_cursorRow + 1 < lines) {
				_cursorCol = 0;
				_cursorRow++;
			} else {
				return;
			}
			deletePreviousChar(&_cursorRow, &_cursorCol);
			updateCursorPos();
			_contentIsDirty = true;
			return;
		case Common::KEYCODE_UP:
		case Common::KEYCODE_DOWN: {
			if (lines == 0)
				return;
			if (key == Common::KEYCODE_UP ? _cursorRow == 0 : _cursorRow >= lines - 1)
				return;
			_cursorRow += key == Common::KEYCODE_UP ? -1 : 1;
			// Finds the column under the caret's current x in the new row. updateCursorPos then
			// recomputes _cursorX, so the original column isn't remembered when the caret passes
			// through a shorter line.
			getRowCol(_cursorX, _canvas._lines[_cursorRow].top, nullptr, nullptr, &_cursorRow, &_cursorCol, nullptr);
			updateCursorPos();
			return;
		}
		case Common::KEYCODE_RIGHT:
			if (lines == 0)
				return;
			if (_cursorCol < _canvas.lineLength(_cursorRow)) {
				_cursorCol++;
			} else if (_cursorRow + 1 < lines) {
				_cursorRow++;
				_cursorCol = 0;
			}
			updateCursorPos();
			return;
		case Common::KEYCODE_LEFT:
			if (_cursorCol > 0) {
				_cursorCol--;
			} else if (_cursorRow > 0) {
				_cursorRow--;
				_cursorCol = _canvas.lineLength(_cursorRow);
			}
			updateCursorPos();
			return;
		default:
			break;
	}
	const uint16 ch = event.kbd.ascii;
	// Codes from 32 to 127 other than '~' are typed; the rest is handed back as not consumed.
	if (ch < 32 || ch > 127 || ch == '~') {
		consumed = false;
		return;
	}
	// Typing replaces the selection: the cut leaves _cursorRow and _cursorCol at its start, and
	// insertChar uses them next.
	if (hasSelection()) {
		cutSelection();
		_contentIsDirty = true;
	}
	insertChar((byte)ch, &_cursorRow, &_cursorCol);
	updateCursorPos();
	_contentIsDirty = true;
}

// Editing.

void MacText::insertChar(byte ch, int *row, int *col) {
	// With no run to insert into, the character is appended as new text in the default formatting.
	if (_canvas._lines.empty() || *row < 0 || *row >= _canvas.lineCount() || _canvas._lines[*row].runs.empty()) {
		appendTextDefault(Common::U32String(Common::String((char)ch), Common::kISO8859_1));
		*col += 1;
		return;
	}
	MacTextLine &line = _canvas._lines[*row];
	const int oldLineWidth = _canvas.lineWidth(*row);
	// Starts as a column of the line; getChunkNum picks the run and turns pos into an offset
	// within that run.
	int pos = *col;
	MacFontRun &run = line.runs[line.getChunkNum(&pos)];
	Common::U32String text = run.text;
	if (pos < (int)text.size())
		text.insertChar(ch, pos);
	else
		text += (Common::U32String::value_type)ch;
	// The line's new width is its old width plus the change in this one run. A line of 200 whose
	// run grows from 50 to 57 becomes 207, which needs a rewrap if _maxWidth is 205. Both old
	// widths must be taken before run.text is replaced.
	const int oldWidth = run.getStringWidth(run.text);
	const int newWidth = run.getStringWidth(text);
	run.text = text;
	// The stored width and length describe the old text; -1 discards them.
	line.width = -1;
	line.length = -1;
	*col += 1;
	const int widthNow = oldLineWidth + newWidth - oldWidth;
	// A negative _maxWidth sets no limit. Text that isn't left-aligned is laid out again at each
	// character, because the whole line shifts; otherwise redrawing the single row is enough.
	if ((_canvas._maxWidth >= 0 && _canvas._maxWidth < widthNow) || _canvas._alignment != kTextAlignLeft) {
		_canvas.rewrapParagraph(row, col, _defaultFormatting);
		_fullRefresh = true;
		recomputeDimensions();
		render();
	} else {
		recomputeDimensions();
		_canvas.renderLines(*row, *row);
	}
}

void MacText::addNewLine(int *row, int *col) {
	if (_canvas._lines.empty()) {
		appendTextDefault(Common::U32String("\n"));
		*row += 1;
		return;
	}
	*row = std::max(0, std::min(*row, _canvas.lineCount() - 1));
	MacTextLine &line = _canvas._lines[*row];
	MacTextLine fresh;
	// The new line takes over the tail and with it the old line's paragraph flag, while the old
	// line now ends a paragraph itself. Splitting "abcdef" at column 2 gives "ab" and "cdef", and
	// if the original ended a paragraph, both do.
	fresh.endsParagraph = line.endsParagraph;
	int pos = *col;
	const int chunk = line.runs.empty() ? -1 : line.getChunkNum(&pos);
	if (chunk >= 0) {
		MacFontRun &run = line.runs[chunk];
		// Copying the whole run keeps its formatting for the tail; the text is then divided
		// between the two. The split point is limited to the run's length, so a caret at the end
		// leaves an empty tail.
		MacFontRun tail = run;
		const int at = std::min<int>(pos, run.text.size());
		tail.text = run.text.substr(at);
		run.text = run.text.substr(0, at);
		fresh.runs.push_back(tail);
		for (size_t i = chunk + 1; i < line.runs.size(); i++)
			fresh.runs.push_back(line.runs[i]);
		line.runs.resize(chunk + 1);
	} else {
		// Even an empty line gets one run, which gives later typing a format to use.
		fresh.runs.push_back(_defaultFormatting.format());
	}
	line.endsParagraph = true;
	line.width = -1;
	line.length = -1;
	// Inserting may move the lines in memory, so the reference line must not be used after this.
	_canvas._lines.insert(_canvas._lines.begin() + *row + 1, std::move(fresh));
	*row += 1;
	*col = 0;
	_canvas.rewrapParagraph(row, col, _defaultFormatting);
	_fullRefresh = true;
	recomputeDimensions();
	render();
}

void MacText::deletePreviousChar(int *row, int *col) {
	if (*row == 0 && *col == 0)
		return;
	// The internal step changes the text alone. Layout and drawing are done here, which lets
	// deleteSelection repeat the step many times and lay out once.
	deletePreviousCharInternal(row, col);
	_canvas.rewrapParagraph(row, col, _defaultFormatting);
	_fullRefresh = true;
	recomputeDimensions();
	render();
}

void MacText::deletePreviousCharInternal(int *row, int *col) {
	if (_canvas._lines.empty() || *row < 0 || *row >= _canvas.lineCount())
		return;
	if (*col > 0) {
		MacTextLine &line = _canvas._lines[*row];
		int pos = *col - 1;
		if (!line.runs.empty()) {
			MacFontRun &run = line.runs[line.getChunkNum(&pos)];
			if (!run.text.empty()) {
				const int at = pos >= (int)run.text.size() ? (int)run.text.size() - 1 : pos;
				run.text.deleteChar(at);
			}
		}
		*col -= 1;
		line.width = -1;
		line.length = -1;
		return;
	}
	if (*row == 0)
		return;
	*col = _canvas.lineLength(*row - 1);
	*row -= 1;
	// The line is moved out before its slot is erased, and prev is fetched after that, since
	// erasing may invalidate references. From row 3, column 0, behind a line of 10 characters, the
	// caret has gone to row 2, column 10.
	MacTextLine joined = std::move(_canvas._lines[*row + 1]);
	_canvas._lines.erase(_canvas._lines.begin() + *row + 1);
	MacTextLine &prev = _canvas._lines[*row];
	if (!joined.runs.empty()) {
		// Neighbouring runs of equal format are merged, so repeated splitting and joining doesn't
		// break the text into ever more runs.
		if (!prev.runs.empty() && prev.runs.back().equals(joined.runs.front()))
			prev.runs.back().text += joined.runs.front().text;
		else
			prev.runs.push_back(joined.runs.front());
		for (size_t i = 1; i < joined.runs.size(); i++)
			prev.runs.push_back(joined.runs[i]);
	}
	// The joined line now supplies the end, so its flag replaces the one of prev, whose own break
	// has been removed.
	prev.endsParagraph = joined.endsParagraph;
	prev.width = -1;
	prev.length = -1;
}

void MacText::insertTextFromClipboard() {
	if (!_wm)
		return;
	int n = 0;
	// The default formatting goes along as a header for the clipboard text; n comes back as the
	// character count used to place the caret.
	const Common::U32String header(_defaultFormatting.toString(), Common::kISO8859_1);
	const Common::U32String text = _wm->getTextFromClipboard(header, &n);
	if (_canvas._lines.empty()) {
		_canvas.parseText(text, -1, _defaultFormatting);
	} else {
		const int lines = _canvas.lineCount();
		_cursorRow = std::max(0, std::min(_cursorRow, lines - 1));
		_cursorCol = std::max(0, std::min(_cursorCol, _canvas.lineLength(_cursorRow)));
		int start = 0;
		for (int i = _cursorRow - 1; i >= 0; i--)
			if (_canvas._lines[i].endsParagraph) {
				start = i + 1;
				break;
			}
		int end = lines - 1;
		for (int i = _cursorRow; i < lines; i++)
			if (_canvas._lines[i].endsParagraph) {
				end = i;
				break;
			}
		// The caret's target, counted in characters from the start of the paragraph: one full line
		// of 30 before it, column 5 and 8 pasted characters make 43.
		int offset = n + _cursorCol;
		for (int i = start; i < _cursorRow; i++)
			offset += _canvas.lineLength(i);
		// Both halves are taken with their formatting codes, and before the erase below removes
		// the lines they come from.
		const Common::U32String before = _canvas.getTextChunk(start, 0, _cursorRow, _cursorCol, true, true);
		const Common::U32String after =
		    _canvas.getTextChunk(_cursorRow, _cursorCol, end, _canvas.lineLength(end), true, true);
		_canvas._lines.erase(_canvas._lines.begin() + start, _canvas._lines.begin() + end + 1);
		// An empty slot for the parse to fill, where the paragraph stood.
		_canvas._lines.insert(_canvas._lines.begin() + start, MacTextLine());
		_canvas._lines[start].runs.push_back(_defaultFormatting.format());
		Common::U32String whole = before;
		whole += text;
		whole += after;
		_canvas.parseText(whole, start, _defaultFormatting);
		_cursorRow = start;
		// Turns the offset back into a row and column after the new wrapping. With lines of 20
		// characters, 43 becomes 23 and then 3: two rows below start, column 3. An offset equal to
		// a line's length stays at the end of that line.
		while (_cursorRow < _canvas.lineCount() - 1 && _canvas.lineLength(_cursorRow) < offset) {
			offset -= _canvas.lineLength(_cursorRow);
			_cursorRow++;
		}
		_cursorCol = std::min(offset, _canvas.lineLength(_cursorRow));
	}
	recomputeDimensions();
	updateCursorPos();
	_fullRefresh = true;
	render();
	_contentIsDirty = true;
}

// The selection.

void MacText::startMarking(int x, int y) {
	int cx, cy;
	toCanvas(x, y, cx, cy);
	getRowCol(cx, cy, &_selectedText.startX, &_selectedText.startY, &_selectedText.startRow, &_selectedText.startCol,
	          nullptr);
	_inTextSelection = true;
	// There is no end mark until the mouse moves and updateTextSelection sets one.
	_selectedText.endY = -1;
	_selectionIsDirty = true;
}

void MacText::updateTextSelection(int x, int y) {
	int cx, cy;
	toCanvas(x, y, cx, cy);
	// The end may lie before the start when dragging backwards. The marks are stored as they come
	// and put in order by orderEnds where they are used.
	getRowCol(cx, cy, &_selectedText.endX, &_selectedText.endY, &_selectedText.endRow, &_selectedText.endCol, nullptr);
	debug(3, "s: %d,%d (%d, %d) e: %d,%d (%d, %d)", _selectedText.startX, _selectedText.startY, _selectedText.startRow,
	      _selectedText.startCol, _selectedText.endX, _selectedText.endY, _selectedText.endRow, _selectedText.endCol);
	_contentIsDirty = true;
	_selectionIsDirty = true;
}

// pos counts characters from the start of the text, line after line, without counting line breaks.
// A value of -1 means the start or the end of the text, depending on which mark is set.
void MacText::setSelection(int pos, bool start) {
	int x = 0, y = 0, row = 0, col = 0;
	const int lines = _canvas.lineCount();
	if ((pos == -1 && start) || pos == 0) {
		y = lines ? _canvas._lines[0].top : 0;
	} else if (pos < 0) {
		if (lines) {
			row = lines - 1;
			col = _canvas.lineLength(row);
			x = _canvas._textWidth;
			y = _canvas._lines[row].top;
		}
	} else if (lines) {
		// With two lines of 10 characters, 13 gives row 1, column 3, and 10 gives row 1, column 0.
		// The break at 0 matters for empty lines, which the loop would otherwise step over.
		while (row < lines && pos >= _canvas.lineLength(row)) {
			pos -= _canvas.lineLength(row);
			row++;
			if (pos == 0)
				break;
		}
		// Past the end of the text the mark goes to the end of the last line, with x at the right
		// edge.
		if (row >= lines) {
			row = lines - 1;
			col = _canvas.lineLength(row);
			x = _canvas._surface ? _canvas._surface->w : _canvas._textWidth;
		} else {
			// Adds up the width run by run, as each may have its own font. With the runs "abc" and
			// "defg", position 5 gives the width of "abc" plus that of "de", and column 5.
			for (MacFontRun &r : _canvas._lines[row].runs) {
				if (pos <= 0)
					break;
				if ((int)r.text.size() > pos) {
					x += r.getStringWidth(r.text.substr(0, pos));
					col += pos;
					pos = 0;
					break;
				}
				x += r.getStringWidth(r.text);
				col += r.text.size();
				pos -= r.text.size();
			}
		}
		y = _canvas._lines[row].top;
	}
	if (start) {
		_selectedText.startX = x;
		_selectedText.startY = y;
		_selectedText.startRow = row;
		_selectedText.startCol = col;
	} else {
		_selectedText.endX = x;
		_selectedText.endY = y;
		_selectedText.endRow = row;
		_selectedText.endCol = col;
	}
	_contentIsDirty = true;
	_selectionIsDirty = true;
}

void MacText::clearSelection() {
	// Resetting y is what drops the marks; the rows and columns keep stale values that must not be
	// read on their own.
	_selectedText.startY = _selectedText.endY = -1;
	_selectionIsDirty = true;
}

int MacText::getSelectionIndex(bool start) {
	if (!_inTextSelection && _selectedText.startY < 0 && _selectedText.endY < 0)
		return 0;
	const int row = start ? _selectedText.startRow : _selectedText.endRow;
	int pos = start ? _selectedText.startCol : _selectedText.endCol;
	// The reverse of the walk in setSelection: row 1, column 3 after a line of 10 characters gives
	// 13.
	for (int i = 0; i < row && i < _canvas.lineCount(); i++)
		pos += _canvas.lineLength(i);
	return pos;
}

namespace {

void orderEnds(const SelEnd &s, const SelEnd &e, SelEnd &earlier, SelEnd &later) {
	// Compares by height first and then by x. Two equal points keep the order in which they came.
	const bool endIsLater = e.y > s.y || (e.y == s.y && e.x >= s.x);
	earlier = endIsLater ? s : e;
	later = endIsLater ? e : s;
}

} // namespace

Common::U32String MacText::getSelection(bool formatted, bool newlines) {
	if (!hasSelection())
		return Common::U32String();
	const auto &t = _selectedText;
	SelEnd a, b;
	orderEnds({t.startX, t.startY, t.startRow, t.startCol}, {t.endX, t.endY, t.endRow, t.endCol}, a, b);
	return _canvas.getTextChunk(a.row, a.col, b.row, b.col, formatted, newlines);
}

Common::U32String MacText::cutSelection() {
	// The rows outlive a cut: without the marks they name no selection any more.
	if (!isCutAllowed() || !hasSelection())
		return Common::U32String();
	const auto &t = _selectedText;
	SelEnd a, b;
	orderEnds({t.startX, t.startY, t.startRow, t.startCol}, {t.endX, t.endY, t.endRow, t.endCol}, a, b);
	// The text has to be copied before it is deleted, and the marks are dropped afterwards because
	// deleteSelection reads them.
	const Common::U32String cut = _canvas.getTextChunk(a.row, a.col, b.row, b.col, true, true);
	deleteSelection();
	_selectionIsDirty = true;
	_selectedText.startY = _selectedText.endY = -1;
	return cut;
}

void MacText::deleteSelection() {
	auto &t = _selectedText;
	if (!hasSelection() || (t.startX == t.endX && t.startY == t.endY))
		return;
	if (t.startRow < 0 || t.startCol < 0 || t.endRow < 0 || t.endCol < 0) {
		// Nothing of the text is touched: the marks are what is wrong.
		warning("deleting non-existing selected area");
		clearSelection();
		return;
	}
	SelEnd a, b;
	orderEnds({t.startX, t.startY, t.startRow, t.startCol}, {t.endX, t.endY, t.endRow, t.endCol}, a, b);
	// Rows past the last line are pulled back to the end of that line.
	int row = std::min(b.row, _canvas.lineCount() - 1);
	int col = row == b.row ? b.col : _canvas.lineLength(row);
	col = std::min(col, _canvas.lineLength(row));
	// Deletes backwards from the later end. From row 2, column 3 to row 1, column 8, three
	// characters go, then the lines are joined at row 1, column 10 if that line has 10 characters,
	// and two more deletions reach the goal.
	while (!(row == a.row && col == a.col) && !(row == 0 && col == 0) && (row > a.row || col > a.col))
		deletePreviousCharInternal(&row, &col);
	// One layout for the whole deletion. It may move row and col, so the caret is set from them
	// afterwards.
	_canvas.rewrapParagraph(&row, &col, _defaultFormatting);
	_fullRefresh = true;
	recomputeDimensions();
	render();
	_cursorRow = row;
	_cursorCol = col;
	updateCursorPos();
}

void MacText::drawSelection(int xoff, int yoff) {
	if (!hasSelection() || !_selectionIsDirty)
		return;
	// The highlight is made by swapping colours in place, and a second pass over the same pixels
	// would undo it. Clearing the flag allows one pass for each change.
	_selectionIsDirty = false;
	auto &t = _selectedText;
	// A finished selection with no extent becomes a caret position.
	if (!_inTextSelection && t.startX == t.endX && t.startY == t.endY) {
		_cursorRow = t.startRow;
		_cursorCol = t.startCol;
		updateCursorPos();
		t.startY = t.endY = -1;
		return;
	}
	const int lines = _canvas.lineCount();
	if (lines == 0)
		return;
	SelEnd a, b;
	orderEnds({t.startX, t.startY, t.startRow, t.startCol}, {t.endX, t.endY, t.endRow, t.endCol}, a, b);
	a.row = std::max(0, std::min(a.row, lines - 1));
	b.row = std::max(0, std::min(b.row, lines - 1));
	const int H = _dims.height(), W = _dims.width();
	const int innerBottom = H - _border - _gutter / 2;
	const int innerWidth = W - _border - _gutter;
	// From here on, first, end and limit are pixel rows of the view: canvas height less the scroll
	// position.
	const int first = std::max(a.y - _scrollPos, 0);
	if (first > H)
		return;
	const int bHeight = _canvas.lineHeight(b.row);
	if (b.y + bHeight - _scrollPos < 0)
		return;
	// An end at the full length of its line extends the highlight to the right edge, not just to
	// the last character.
	if (b.col == _canvas.lineLength(b.row))
		b.x = innerWidth;
	const int end = b.row == lines - 1 ? innerBottom : std::min(b.y + bHeight - _scrollPos, innerBottom);
	const int limit = std::min(innerBottom - yoff, end);
	if (first >= limit)
		return;

	ManagedSurface *compose = _composeSurface;
	ManagedSurface *mask = _glyphMaskSurface.get();
	const uint32 text = _canvas._fgColor, back = _canvas._bgColor;
	auto clampX = [&](int x) { return std::max(0, std::min(x, innerWidth)); };

	int row, rowsLeft = 0, x1 = 0, x2 = 0;
	if (a.y >= _scrollPos) {
		row = a.row;
	} else {
		// The selection starts above the visible part, so drawing begins inside the line at the
		// scroll position. A line with its top at 90 and a height of 16 has 6 pixel rows left at a
		// scroll position of 100.
		int r = 0, top = 0;
		getRowCol(a.x, _scrollPos, nullptr, &top, &r, nullptr, nullptr);
		rowsLeft = top + _canvas.lineHeight(r) - _scrollPos;
		x1 = (r == a.row ? a.x : 0) + xoff;
		x2 = (r == b.row ? b.x : innerWidth) + xoff + _canvas.lineAlignOffset(r);
		// A selection from column 0 is highlighted from the left edge even if the line is indented
		// by its alignment; from a later column it starts at the text.
		if (a.col != 0 && r == a.row)
			x1 += _canvas.lineAlignOffset(r);
		x1 = clampX(x1);
		x2 = clampX(x2);
		row = r + 1;
	}
	for (int v = first; v < limit; v++) {
		// The last line's pixel rows are used up, so the next line's left and right limits are
		// worked out here, once per line.
		if (rowsLeft <= 0) {
			if (row >= lines)
				break;
			rowsLeft = _canvas.lineHeight(row);
			x1 = (a.y == v + _scrollPos ? std::max(a.x, 0) : 0) + xoff;
			if (a.col != 0 && row == a.row)
				x1 += _canvas.lineAlignOffset(row);
			// Lines above the one holding the later end run to the right edge; that last line
			// stops at b.x.
			x2 = (b.y > v + _scrollPos ? innerWidth : b.x) + xoff + _canvas.lineAlignOffset(row);
			x1 = clampX(x1);
			x2 = clampX(x2);
			row++;
			if (rowsLeft <= 0)
				continue;
		}
		rowsLeft--;
		const int y = std::min(yoff + v, innerBottom - 1);
		if (y < 0)
			continue;
		// In the surface's own pixel format: the GUI's surfaces have 16 or 32 bits.
		if (compose && y < compose->h)
			for (int x = x1; x < x2 && x < compose->w; x++) {
				Surface &s = compose->rawSurface();
				// Text colour becomes background, and any other colour becomes text colour, so
				// blended edge pixels don't survive the swap.
				s.setPixel(x, y, s.getPixel(x, y) == text ? back : text);
			}
		if (mask && y < mask->h)
			for (int x = x1; x < x2 && x < mask->w; x++) {
				// The mask has one byte for each pixel and is inverted along with the surface: 255
				// becomes 0, anything else 255.
				byte *p = (byte *)mask->rawSurface().getBasePtr(x, y);
				*p = *p != 255 ? 255 : 0;
			}
	}
	if (compose)
		compose->addDirtyRect(Common::Rect(compose->w, compose->h));
}

} // namespace Graphics

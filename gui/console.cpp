/*
 * A text console that slides down over the screen, takes command lines and passes them to a
 * callback. Text lives in cells addressed by one running position, kCharsPerLine to a line, and
 * only the latest _linesInBuffer lines are kept. The current input lies between _promptStartPos
 * and _promptEndPos with the caret at _currentPos, and edits go through rewriteInput. _scrollLine
 * is the buffer line in the bottom row of the page, which drawing, mouse and scroll bar all count
 * from. handleTickle drives the slide, the blinking caret and scrolling during a drag.
 */
#include "gui/console.h"

#include "common/debug.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/version.h"
#include "graphics/font.h"
#include "gui/gui-manager.h"
#include "gui/theme-eval.h"
#include "gui/widgets/scrollbar.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace GUI {

namespace {

const char *const kHistoryFile = "vantrel-history.txt";

// The keymap's copy and paste actions.
enum { kActionCopy = 4, kActionPaste = 6 };

// Null without a GUI manager, so text can be printed into the buffer before there is anything to
// draw on.
ThemeEngine *currentTheme() {
	return GuiManager::hasInstance() ? g_gui.theme() : nullptr;
}

int layoutVar(const char *name) {
	if (!GuiManager::hasInstance() || !g_gui.theme())
		return 0;
	ThemeEval *eval = g_gui.xmlEval();
	return eval ? eval->getVar(name, 0) : 0;
}

} // namespace

// Reads one line into buf without its line end and returns false when nothing is left. With a size
// of 6, "abc" and a line end fit and come back as "abc", while "abcdefgh" comes back as "abcde"
// with overlong set and "fgh" passed over, so the next call starts on a new line.
bool readBoundedLine(Common::SeekableReadStream &stream, char *buf, size_t size, bool &overlong) {
	overlong = false;
	if (!stream.readLine(buf, size))
		return false;
	size_t len = strlen(buf);
	if (len > 0 && buf[len - 1] == '\n') {
		buf[len - 1] = '\0';
		return true;
	}
	// No line end and room to spare means that the stream ended, not that the buffer was too
	// short.
	if (len + 1 < size)
		return true; // the last line, without a line end
	// The rest of an overlong line is passed over.
	overlong = true;
	char skip[256];
	while (stream.readLine(skip, sizeof(skip))) {
		const size_t n = strlen(skip);
		if (n > 0 && skip[n - 1] == '\n')
			break;
	}
	return true;
}

Common::StringArray readHistoryLines(Common::SeekableReadStream &stream) {
	Common::StringArray lines;
	// Room for one character past the longest entry, so that a longer line shows.
	char buf[ConsoleDialog::kMaxInputLength + 2];
	bool overlong;
	while ((int)lines.size() < ConsoleDialog::kHistorySize && readBoundedLine(stream, buf, sizeof(buf), overlong)) {
		// A longer entry keeps its first characters.
		const size_t len = std::min(strlen(buf), (size_t)ConsoleDialog::kMaxInputLength);
		// An empty line ends the history, which is why saveHistory leaves out empty entries.
		if (len == 0)
			break;
		lines.push_back(Common::String(buf, len));
	}
	return lines;
}

ConsoleDialog::ConsoleDialog(float widthPercent, float heightPercent)
    : Dialog(0, 0, 1, 1), _font(nullptr), _linesInBuffer(kLinesInBuffer), _pageWidth(1), _linesPerPage(1),
      _currentPos(0), _scrollLine(0), _firstLineInBuffer(0), _promptStartPos(-1), _promptEndPos(-1),
      _caretVisible(false), _caretTime(0), _scrollTime(0), _slideMode(kNoSlideMode), _slideTime(0), _scrollBar(nullptr),
      _callbackProc(nullptr), _callbackRefCon(nullptr), _completionCallbackProc(nullptr),
      _completionCallbackRefCon(nullptr), _historySize(0), _historyIndex(0), _historyLine(0),
      _widthPercent(widthPercent), _heightPercent(heightPercent), _leftPadding(0), _rightPadding(0), _topPadding(0),
      _bottomPadding(0), _prompt(") "), _isDragging(false), _selBegin(-1), _selEnd(-1), _scrollDirection(0) {
	memset(_buffer, ' ', kBufferSize);
	// The scroll bar must exist before init, which places it.
	_scrollBar = new ScrollBarWidget(this, 0, 0, 5, 10);
	_scrollBar->setTarget(this);
	init();
	_scrollLine = _linesPerPage - 1;
	print(Common::fullVersion().c_str());
	print("\nConsole is ready\n");
}

ConsoleDialog::~ConsoleDialog() {
	// An empty history is not written, so a console that was never used leaves the file as it is.
	if (_historySize > 0)
		saveHistory();
}

// At least 1 here and in fontHeight, since init and positionAt divide by both.
int ConsoleDialog::charWidth() const {
	return _font ? std::max(1, _font->getCharWidth('M')) : 8;
}

int ConsoleDialog::fontHeight() const {
	return _font ? std::max(1, _font->getFontHeight()) : 8;
}

void ConsoleDialog::init() {
	const Common::Rect area = g_system->getOverlayArea();
	ThemeEngine *theme = currentTheme();
	_font = theme ? theme->getFont(ThemeEngine::kFontStyleConsole) : nullptr;

	_leftPadding = layoutVar("Globals.Console.Padding.Left");
	_rightPadding = layoutVar("Globals.Console.Padding.Right");
	// An open console sits at y 0, so the top padding has to cover whatever lies above the usable
	// overlay area.
	_topPadding = std::max(layoutVar("Globals.Console.Padding.Top"), (int)area.top);
	_bottomPadding = layoutVar("Globals.Console.Padding.Bottom");

	// Takes a twentieth off the width and shifts the console right by about half of that. An area
	// of 640 at full width gives 640 - 32 = 608 and x = 608 / 40 = 15, leaving 17 on the right.
	int width = (int)(area.width() * _widthPercent);
	width -= width / 20;
	const int fh = fontHeight();
	// The height is cut to whole text lines. At half of a 480 pixel area with a 16 pixel font,
	// (240 - 2) / 16 gives 14 lines, and the height becomes 14 * 16 + 2 = 226.
	const int lines = std::max(0, (int)((area.height() * _heightPercent - 2.0f) / fh));
	const int height = area.top + lines * fh + 2;
	_x = (int16)std::max((int)area.left, width / 40);
	_w = (uint16)std::max(1, width);
	_h = (uint16)std::max(1, height);

	// Room for the bar is taken off twice in the page width. With a width of 608, a bar of 15, no
	// padding and 8 pixel characters, (608 - 30 - 2) / 8 gives 72 columns.
	const int s = layoutVar("Globals.Scrollbar.Width");
	_scrollBar->setPos(width - s - 1, 0);
	_scrollBar->setSize(s, height);

	// A displayed line shows at most the cells a buffer line has, and a page has a line at least.
	_pageWidth = (width - 2 * s - 2 - _leftPadding - _rightPadding) / charWidth();
	_pageWidth = std::min(std::max(_pageWidth, 1), (int)kCharsPerLine);
	_linesPerPage = std::max(1, (height - 2 - _topPadding - _bottomPadding) / fh);
	_linesInBuffer = kLinesInBuffer;

	_isDragging = false;
	_selBegin = _selEnd = -1;
	_scrollDirection = 0;
	_prompt = ") ";
}

// Only starts the slide; handleTickle moves the console and closes it at the end. A slide already
// under way is not restarted.
void ConsoleDialog::slideUpAndClose() {
	if (_slideMode == kNoSlideMode) {
		_slideTime = GuiManager::getMillis();
		_slideMode = kUpSlideMode;
	}
}

void ConsoleDialog::open() {
	// A new overlay size or font measures the console again; the prompt text stays.
	const Common::String prompt = _prompt;
	init();
	_prompt = prompt;
	// Starts just above the screen; handleTickle brings it down.
	_y = (int16)-_h;
	_slideTime = GuiManager::getMillis();
	_slideMode = kDownSlideMode;
	Dialog::open();
	// A new prompt is needed the first time, or when output has gone past the old one. Otherwise
	// the half-typed input is still there and is kept.
	if (_promptStartPos == -1 || _currentPos > _promptEndPos)
		printPrompt();
	if (_historySize == 0)
		loadHistory();
}

// Start, end and caret together mean an empty input; output printed before this can no longer be
// edited.
void ConsoleDialog::printPrompt() {
	print(_prompt.c_str());
	_promptStartPos = _promptEndPos = _currentPos;
}

void ConsoleDialog::drawDialog(DrawLayer layer, bool resetClip) {
	Dialog::drawDialog(layer, resetClip);
	for (int line = 0; line < _linesPerPage; line++)
		drawLine(line);
}

// Counts from _y, so the text moves with the console while it slides.
int ConsoleDialog::lineTop(int row) const {
	return _y + 2 + _topPadding + row * fontHeight();
}

void ConsoleDialog::drawLine(int line) {
	ThemeEngine *theme = currentTheme();
	if (!theme || !_font)
		return;
	const int cw = charWidth();
	const int fh = fontHeight();
	const int y = lineTop(line);
	const int start = (_scrollLine - _linesPerPage + 1 + line) * kCharsPerLine;
	if (start < 0)
		return;
	// A drag may run backwards, so the ends are put in order here. The cell at the higher end is
	// not part of the selection.
	const int selLow = std::min(_selBegin, _selEnd), selHigh = std::max(_selBegin, _selEnd);
	int x = _x + 1 + _leftPadding;
	for (int column = 0; column < std::min(_pageWidth, (int)kCharsPerLine); column++) {
		const int pos = start + column;
		const bool selected = _selBegin >= 0 && pos >= selLow && pos < selHigh;
		theme->drawChar(Common::Rect(x, y, x + cw, y + fh), (byte)cell(pos), _font, kTextColorNormal,
		                selected ? ThemeEngine::kTextInversionFocus : ThemeEngine::kTextInversionNone);
		x += cw;
	}
}

void ConsoleDialog::reflowLayout() {
	init();
	_scrollLine = std::max(_promptEndPos / kCharsPerLine, _linesPerPage - 1);
	updateScrollBuffer();
	Dialog::reflowLayout();
	if (GuiManager::hasInstance())
		g_gui.scheduleTopDialogRedraw();
}

void ConsoleDialog::handleTickle() {
	const uint32 now = GuiManager::getMillis();
	if (now > _caretTime) {
		_caretTime = now + kCaretBlinkTime;
		// Passing the present state as erase toggles the caret: a visible one is removed, a hidden
		// one drawn.
		drawCaret(_caretVisible);
	}

	if (now > _scrollTime) {
		// Steps catch up one a tick after a pause rather than jumping.
		_scrollTime += 10;
		// The view scrolls and the selection's moving end shifts by one line per step, even while
		// the mouse rests. When the end is clamped at the first cell or at the limit, the
		// direction is cleared and scrolling stops.
		if (_isDragging && _scrollDirection != 0) {
			_scrollBar->handleMouseWheel(0, 0, -_scrollDirection);
			const int wanted = _selEnd - _scrollDirection * kCharsPerLine;
			const int clamped = std::min(std::max(wanted, 0), selectionLimit());
			_selEnd = clamped;
			if (clamped != wanted)
				_scrollDirection = 0;
		}
	}

	if (_slideMode != kNoSlideMode) {
		// t goes from 0 to 1 over the slide. With a height of 200 and t at 0.25, a closing console
		// is at -50 and an opening one at -150.
		const double t = (double)((float)(now - _slideTime) / (float)kConsoleSlideDuration);
		if (_slideMode == kUpSlideMode) {
			_y = (int16)(_h * (0 - t));
			if (_y <= -_h) {
				_slideMode = kNoSlideMode;
				close();
				return;
			}
			g_gui.scheduleFullRedraw();
		} else {
			const int y = (int)(_h * (t - 1));
			if (y > 0) {
				_slideMode = kNoSlideMode;
				_y = 0;
				g_gui.scheduleTopDialogRedraw();
			} else {
				_y = (int16)y;
				g_gui.scheduleFullRedraw();
			}
		}
	}

	_scrollBar->handleTickle();
}

void ConsoleDialog::handleMouseWheel(int x, int y, int direction) {
	_scrollBar->handleMouseWheel(x, y, direction);
}

int ConsoleDialog::selectionLimit() const {
	const int last = std::max(std::max(_currentPos, _promptEndPos), _linesPerPage * kCharsPerLine);
	return (last / kCharsPerLine + 1) * kCharsPerLine;
}

int ConsoleDialog::positionAt(int x, int y, bool limitRow) const {
	const int fh = fontHeight();
	const int cw = charWidth();
	int row = (std::min(std::max(y, _topPadding), std::max(_topPadding, (int)_h - fh)) - _topPadding) / fh;
	if (limitRow)
		row = std::min(row, _linesPerPage - 1);
	const int column = (std::min(std::max(x, _leftPadding), _leftPadding + kCharsPerLine * cw) - _leftPadding) / cw;
	const int pos = (row + _scrollLine - _linesPerPage + 1) * kCharsPerLine + column;
	return std::min(std::max(pos, 0), selectionLimit());
}

void ConsoleDialog::clearSelection() {
	_selBegin = _selEnd = -1;
	_isDragging = false;
}

void ConsoleDialog::handleMouseDown(int x, int y, int button, int clickCount) {
	if (_scrollBar->isPointIn(x, y)) {
		Dialog::handleMouseDown(x, y, button, clickCount);
		return;
	}
	// With a selection present, a press only removes it; the next press starts a new one.
	if (_selBegin < 0) {
		_isDragging = true;
		_selBegin = _selEnd = positionAt(x, y, false);
	} else {
		_selBegin = _selEnd = -1;
		g_gui.scheduleTopDialogRedraw();
	}
}

void ConsoleDialog::handleMouseMoved(int x, int y, int button) {
	if (!_isDragging) {
		Dialog::handleMouseMoved(x, y, button);
		return;
	}
	const int pos = positionAt(x, y, true);
	if (pos == _selEnd)
		return;
	_selEnd = pos;
	const int fh = fontHeight();
	// On the top row the drag scrolls back and on the bottom row forward; handleTickle carries it
	// out for as long as the direction stays set.
	const int row = (std::min(std::max(y, _topPadding), std::max(_topPadding, (int)_h - fh)) - _topPadding) / fh;
	if (row <= 0)
		_scrollDirection = 1;
	else if (row >= _linesPerPage - 1)
		_scrollDirection = -1;
	else
		_scrollDirection = 0;
	g_gui.scheduleTopDialogRedraw();
}

void ConsoleDialog::handleMouseUp(int x, int y, int button, int clickCount) {
	Dialog::handleMouseUp(x, y, button, clickCount);
	_isDragging = false;
	// A click without a drag leaves no selection, or the next press would be spent on removing an
	// empty one.
	if (_selBegin == _selEnd)
		_selBegin = _selEnd = -1;
	_scrollDirection = 0;
}

void ConsoleDialog::handleKeyDown(Common::KeyState state) {
	// Keys are ignored while the console slides in or out.
	if (_slideMode != kNoSlideMode)
		return;
	const bool numLock = (state.flags & Common::KBD_NUM) != 0;
	const bool shift = (state.flags & 0x8F) == Common::KBD_SHIFT;
	// Without Num Lock the keypad acts as the cursor keys.
	Common::KeyCode key = state.keycode;
	if (!numLock) {
		switch (key) {
			case Common::KEYCODE_KP8:
				key = Common::KEYCODE_UP;
				break;
			case Common::KEYCODE_KP2:
				key = Common::KEYCODE_DOWN;
				break;
			case Common::KEYCODE_KP4:
				key = Common::KEYCODE_LEFT;
				break;
			case Common::KEYCODE_KP6:
				key = Common::KEYCODE_RIGHT;
				break;
			case Common::KEYCODE_KP7:
				key = Common::KEYCODE_HOME;
				break;
			case Common::KEYCODE_KP1:
				key = Common::KEYCODE_END;
				break;
			case Common::KEYCODE_KP9:
				key = Common::KEYCODE_PAGEUP;
				break;
			case Common::KEYCODE_KP3:
				key = Common::KEYCODE_PAGEDOWN;
				break;
			case Common::KEYCODE_KP_PERIOD:
				key = Common::KEYCODE_DELETE;
				break;
			// These two have no cursor function, and without Num Lock they must not type a digit
			// either.
			case Common::KEYCODE_KP0:
			case Common::KEYCODE_KP5:
				return;
			default:
				break;
		}
	}

	switch (key) {
		case Common::KEYCODE_RETURN:
		case Common::KEYCODE_KP_ENTER: {
			if (_caretVisible)
				drawCaret(true);
			// Moves the caret to a fresh line so that the command's output starts there. The
			// prompt positions do not change, so getUserInput can still read the input afterwards.
			nextLine();
			bool keepRunning = true;
			const Common::String input = getUserInput();
			if (!input.empty()) {
				// _historyIndex is the next slot to fill; once all slots are used it is also the
				// oldest entry, which is overwritten.
				_history[_historyIndex] = input;
				_historyIndex = (_historyIndex + 1) % kHistorySize;
				_historyLine = 0;
				if (_historySize < kHistorySize)
					_historySize++;
				if (_callbackProc)
					keepRunning = (*_callbackProc)(this, input.c_str(), _callbackRefCon);
			}
			// Printed even when the callback asks to close, so the next open finds a prompt ready.
			printPrompt();
			g_gui.scheduleTopDialogRedraw();
			if (!keepRunning)
				slideUpAndClose();
			break;
		}
		case Common::KEYCODE_ESCAPE:
			slideUpAndClose();
			break;
		case Common::KEYCODE_BACKSPACE:
			if (_caretVisible)
				drawCaret(true);
			if (_currentPos > _promptStartPos) {
				// Backspace is a step back followed by a delete at the caret, and it stops at the
				// start of the input.
				_currentPos = retreat(_currentPos);
				killChar();
			}
			scrollToCurrent();
			g_gui.scheduleTopDialogRedraw();
			break;
		case Common::KEYCODE_DELETE:
			if (_currentPos < _promptEndPos) {
				killChar();
				g_gui.scheduleTopDialogRedraw();
			}
			break;
		case Common::KEYCODE_TAB:
			if (_completionCallbackProc) {
				const int len = _currentPos - _promptStartPos;
				assert(len >= 0);
				// The callback sees only the text before the caret. Its answer is inserted at the
				// caret, so it has to be the part still missing, not the whole word.
				const Common::String typed = inputBetween(_promptStartPos, _currentPos);
				Common::String completion;
				if ((*_completionCallbackProc)(this, typed.c_str(), completion, _completionCallbackRefCon)) {
					if (_caretVisible)
						drawCaret(true);
					insertText(completion);
					scrollToCurrent();
					g_gui.scheduleTopDialogRedraw();
				}
			}
			break;
		case Common::KEYCODE_UP:
			if (_historySize > 0)
				historyScroll(+1);
			break;
		case Common::KEYCODE_DOWN:
			if (_historySize > 0)
				historyScroll(-1);
			break;
		case Common::KEYCODE_LEFT:
			if (_currentPos > _promptStartPos) {
				if (_caretVisible)
					drawCaret(true);
				_currentPos = retreat(_currentPos);
				g_gui.scheduleTopDialogRedraw();
			}
			break;
		case Common::KEYCODE_RIGHT:
			if (_currentPos < _promptEndPos) {
				if (_caretVisible)
					drawCaret(true);
				_currentPos = advance(_currentPos);
				g_gui.scheduleTopDialogRedraw();
			}
			break;
		case Common::KEYCODE_HOME:
			if (shift) {
				// Brings the oldest line still kept to the top row; the caret does not move.
				_scrollLine = _firstLineInBuffer + _linesPerPage - 1;
				updateScrollBuffer();
			} else {
				if (_caretVisible)
					drawCaret(true);
				_currentPos = _promptStartPos;
			}
			g_gui.scheduleTopDialogRedraw();
			break;
		case Common::KEYCODE_END:
			if (shift) {
				_scrollLine = std::max(_promptEndPos / kCharsPerLine, _linesPerPage - 1);
				updateScrollBuffer();
			} else {
				if (_caretVisible)
					drawCaret(true);
				_currentPos = _promptEndPos;
			}
			g_gui.scheduleTopDialogRedraw();
			break;
		case Common::KEYCODE_PAGEUP:
			if (shift) {
				_scrollLine = std::max(_scrollLine - _linesPerPage + 1, _firstLineInBuffer + _linesPerPage - 1);
				updateScrollBuffer();
				g_gui.scheduleTopDialogRedraw();
			}
			break;
		case Common::KEYCODE_PAGEDOWN:
			if (shift) {
				_scrollLine += _linesPerPage - 1;
				if (_scrollLine > _promptEndPos / kCharsPerLine)
					_scrollLine = std::max(_promptEndPos / kCharsPerLine, _firstLineInBuffer + _linesPerPage - 1);
				updateScrollBuffer();
				g_gui.scheduleTopDialogRedraw();
			}
			break;
		default:
			defaultKeyDownHandler(state);
			break;
	}
}

void ConsoleDialog::defaultKeyDownHandler(Common::KeyState &state) {
	if ((state.flags & 0x8F) == Common::KBD_CTRL) {
		switch (state.keycode) {
			case Common::KEYCODE_a:
				_currentPos = _promptStartPos;
				break;
			case Common::KEYCODE_d:
				if (_currentPos < _promptEndPos)
					killChar();
				break;
			case Common::KEYCODE_e:
				_currentPos = _promptEndPos;
				break;
			case Common::KEYCODE_k:
				killLine();
				break;
			case Common::KEYCODE_w:
				killLastWord();
				break;
			default:
				// Other Ctrl combinations do nothing and must not reach the code below, which
				// would type them.
				return;
		}
		g_gui.scheduleTopDialogRedraw();
		return;
	}
	const uint16 c = state.ascii;
	// Codes below 32 and from 128 to 159 are not typed.
	if ((c >= 32 && c <= 127) || (c >= 160 && c <= 255)) {
		_selBegin = _selEnd = -1;
		g_gui.scheduleTopDialogRedraw();
		insertIntoPrompt((char)c);
		scrollToCurrent();
	}
}

void ConsoleDialog::insertIntoPrompt(char c) {
	insertText(Common::String(c));
}

// Inserts at the caret and cuts the text to the room left: with 3 characters free, a text of 5
// loses its last 2. The caret ends up behind the inserted part.
void ConsoleDialog::insertText(const Common::String &text) {
	const uint room = (uint)std::max(0, kMaxInputLength - inputLength());
	const Common::String added(text.c_str(), std::min(room, (uint)text.size()));
	if (added.empty())
		return;
	rewriteInput(_currentPos, added + inputBetween(_currentPos, _promptEndPos), (int)added.size());
}

void ConsoleDialog::handleOtherEvent(const Common::Event &evt) {
	if (evt.type != Common::EVENT_CUSTOM_ENGINE_ACTION_START) {
		Dialog::handleOtherEvent(evt);
		return;
	}
	if (evt.customType == kActionCopy) {
		Common::String text;
		if (_selBegin >= 0 && _selBegin != _selEnd) {
			const int low = std::min(_selBegin, _selEnd), high = std::max(_selBegin, _selEnd);
			// Blanks are held back until a further character shows that they lie inside the text.
			// "a b" keeps its blank, while the empty cells after it are dropped at the line break
			// or at the end of the selection.
			int heldBlanks = 0;
			for (int pos = low; pos < high; pos++) {
				if (pos % kCharsPerLine == kCharsPerLine - 1) {
					text += '\n';
					heldBlanks = 0;
					continue;
				}
				const char c = cell(pos);
				if (c == ' ') {
					heldBlanks++;
					continue;
				}
				for (; heldBlanks > 0; heldBlanks--)
					text += ' ';
				text += c;
			}
		} else {
			// Without a selection, copy takes the current input.
			text = getUserInput();
		}
		if (!text.empty())
			g_system->setTextInClipboard(Common::U32String(text));
	} else if (evt.customType == kActionPaste) {
		if (g_system->hasTextInClipboard()) {
			const Common::String text = g_system->getTextFromClipboard().encode();
			insertText(text);
			scrollToCurrent();
			clearSelection();
			g_gui.scheduleTopDialogRedraw();
		}
	}
}

void ConsoleDialog::handleCommand(CommandSender *, uint32 cmd, uint32 data) {
	if (cmd != kSetPositionCmd)
		return;
	const int newLine = (int)data + _firstLineInBuffer + _linesPerPage - 1;
	if (newLine != _scrollLine) {
		_scrollLine = newLine;
		g_gui.scheduleTopDialogRedraw();
	}
}

void ConsoleDialog::nextLine() {
	const int line = _currentPos / kCharsPerLine;
	// The view follows the output only when the caret's line is the bottom row; a user who has
	// scrolled back keeps the view.
	if (line == _scrollLine)
		_scrollLine++;
	_currentPos = (line + 1) * kCharsPerLine;
	updateScrollBuffer();
}

void ConsoleDialog::updateScrollBuffer() {
	const int lastchar = std::max(_currentPos, _promptEndPos);
	const int line = lastchar / kCharsPerLine;
	const int numlines = line < _linesInBuffer ? line + 1 : _linesInBuffer;
	const int firstline = line < _linesInBuffer ? 0 : line - _linesInBuffer + 1;
	if (firstline > _firstLineInBuffer) {
		// The line now reused may still hold text of the one it replaced.
		for (int i = lastchar; i < (line + 1) * kCharsPerLine; i++)
			cell(i) = ' ';
		_firstLineInBuffer = firstline;
	}
	_scrollBar->_numEntries = numlines;
	// The scroll bar wants the top visible entry. At the end of those 100 lines, with 10 per page,
	// that is 100 - (120 - 120 + 10) = 90.
	_scrollBar->_currentPos = numlines - (line - _scrollLine + _linesPerPage);
	_scrollBar->_entriesPerPage = _linesPerPage;
	_scrollBar->recalc();
}

// Goes by the end of the input, not the caret, and only ever scrolls down.
void ConsoleDialog::scrollToCurrent() {
	const int line = _promptEndPos / kCharsPerLine;
	if (_scrollLine < line) {
		_scrollLine = line;
		updateScrollBuffer();
		if (GuiManager::hasInstance())
			g_gui.scheduleTopDialogRedraw();
	}
}

int ConsoleDialog::advance(int pos) const {
	pos++;
	// A line shows _pageWidth cells; output and input go on at the next line's start.
	if (pos % kCharsPerLine >= _pageWidth)
		pos = (pos / kCharsPerLine + 1) * kCharsPerLine;
	return pos;
}

// The reverse of advance. With 72 columns shown, advance goes from column 71 to the next line's
// start, and retreat goes from there back to column 71, past the cells that are not shown.
int ConsoleDialog::retreat(int pos) const {
	if (pos % kCharsPerLine == 0 && pos > 0)
		return pos - kCharsPerLine + _pageWidth - 1;
	return pos - 1;
}

Common::String ConsoleDialog::inputBetween(int from, int to) const {
	Common::String text;
	for (int pos = from; pos < to; pos = advance(pos))
		text += cell(pos);
	return text;
}

// Counted by walking, since the difference of the positions would include the unused cells at the
// right of each wrapped line.
int ConsoleDialog::inputLength() const {
	int count = 0;
	for (int pos = _promptStartPos; pos < _promptEndPos; pos = advance(pos))
		count++;
	return count;
}

// Replaces the input from a position to its end and sets the new end. caretOffset says after how
// many characters of tail the caret goes, with 0 leaving it at from. Inserting "cd" into "abef" at
// its middle passes "cdef" and 2, and the caret lands before "e". The old cells are blanked first,
// so callers read what they want to keep beforehand.
void ConsoleDialog::rewriteInput(int from, const Common::String &tail, int caretOffset) {
	for (int pos = from; pos < _promptEndPos; pos = advance(pos))
		cell(pos) = ' ';
	_currentPos = from;
	int caret = from;
	for (uint i = 0; i < tail.size(); i++) {
		putcIntern((byte)tail[i]);
		// Taken after the character is written, so that a wrap to the next line counts.
		if ((int)i + 1 == caretOffset)
			caret = _currentPos;
	}
	_promptEndPos = _currentPos;
	_currentPos = caret;
	updateScrollBuffer();
}

void ConsoleDialog::killChar() {
	const Common::String rest = inputBetween(_currentPos, _promptEndPos);
	if (rest.empty())
		return;
	rewriteInput(_currentPos, Common::String(rest.c_str() + 1), 0);
}

void ConsoleDialog::killLine() {
	rewriteInput(_currentPos, Common::String(), 0);
}

// Goes back over blanks first and then over the word: "load game " becomes "load ". Text behind
// the caret is kept and moves up.
void ConsoleDialog::killLastWord() {
	const int caret = _currentPos;
	int pos = caret;
	while (pos > _promptStartPos && cell(retreat(pos)) == ' ')
		pos = retreat(pos);
	while (pos > _promptStartPos && cell(retreat(pos)) != ' ')
		pos = retreat(pos);
	rewriteInput(pos, inputBetween(caret, _promptEndPos), 0);
}

void ConsoleDialog::historyScroll(int direction) {
	if (_historySize == 0)
		return;
	if (_historyLine == 0 && direction > 0)
		_history[_historyIndex] = getUserInput();

	const int line = _historyLine + direction;
	if ((direction < 0 && line < 0) ||
	    (direction > 0 && (line > _historySize || (_historySize == kHistorySize && line == kHistorySize))))
		return;
	_historyLine = line;

	if (_caretVisible)
		drawCaret(true);
	for (int i = _promptStartPos; i < _promptEndPos; i++)
		cell(i) = ' ';
	_currentPos = _promptStartPos;
	_promptEndPos = _promptStartPos;
	scrollToCurrent();

	const int slot = line > 0 ? (_historyIndex + _historySize - line) % _historySize : _historyIndex;
	const Common::String &entry = _history[slot];
	for (uint i = 0; i < entry.size() && (int)i < kMaxInputLength; i++)
		putcIntern((byte)entry[i]);
	_promptEndPos = _currentPos;
	scrollToCurrent();
	g_gui.scheduleTopDialogRedraw();
}

Common::String ConsoleDialog::getUserInput() const {
	assert(_promptEndPos >= _promptStartPos);
	return inputBetween(_promptStartPos, _promptEndPos);
}

// Answers a buffer line without its trailing blanks, or an empty text for a line that is no longer
// kept.
Common::String ConsoleDialog::lineText(int line) const {
	if (line < _firstLineInBuffer || line < 0)
		return Common::String();
	int end = kCharsPerLine;
	while (end > 0 && cell(line * kCharsPerLine + end - 1) == ' ')
		end--;
	Common::String text;
	for (int i = 0; i < end; i++)
		text += cell(line * kCharsPerLine + i);
	return text;
}

// Writes without erasing the caret or asking for a redraw; print and printChar do both around it.
void ConsoleDialog::putcIntern(int c) {
	if (c == '\n') {
		nextLine();
		return;
	}
	cell(_currentPos) = (char)c;
	_currentPos++;
	// The scroll bar changes only with a new line.
	if (_currentPos % kCharsPerLine == _pageWidth)
		nextLine();
}

void ConsoleDialog::print(const char *str) {
	// The caret is erased at the place _currentPos gives, so this has to happen before the
	// position moves.
	if (_caretVisible)
		drawCaret(true);
	while (*str)
		putcIntern((byte)*str++);
	if (GuiManager::hasInstance())
		g_gui.scheduleTopDialogRedraw();
}

int ConsoleDialog::printFormat(int dummy, const char *format, ...) {
	va_list args;
	va_start(args, format);
	const int count = vprintFormat(dummy, format, args);
	va_end(args);
	return count;
}

int ConsoleDialog::vprintFormat(int, const char *format, va_list argptr) {
	const Common::String text = Common::String::vformat(format, argptr);
	print(text.c_str());
	// Formatted output goes to the debug output as well, with "%s" so that a percent sign in the
	// text is not read as a format.
	debugNoNewline("%s", text.c_str());
	return (int)text.size();
}

void ConsoleDialog::printChar(int c) {
	if (_caretVisible)
		drawCaret(true);
	putcIntern(c);
	if (GuiManager::hasInstance())
		g_gui.scheduleTopDialogRedraw();
}

void ConsoleDialog::clearBuffer() {
	memset(_buffer, ' ', kBufferSize);
	_currentPos = 0;
	_firstLineInBuffer = 0;
	_scrollLine = _linesPerPage - 1;
	updateScrollBuffer();
}

void ConsoleDialog::drawCaret(bool erase) {
	const int row = _currentPos / kCharsPerLine - (_scrollLine - _linesPerPage + 1);
	ThemeEngine *theme = currentTheme();
	// With the caret's row scrolled out of the page there is nothing to draw or erase, and the
	// caret counts as hidden.
	if (!isVisible() || !theme || row < 0 || row >= _linesPerPage) {
		_caretVisible = false;
		return;
	}
	const int x = _x + 1 + _leftPadding + (_currentPos % kCharsPerLine) * charWidth();
	const int y = lineTop(row);
	theme->drawCaret(Common::Rect(x, y, x + 1, y + fontHeight()), erase);
	_caretVisible = !erase;
}

void ConsoleDialog::loadHistory() {
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	if (!saves)
		return;
	Common::InSaveFile *in = saves->openRawFile(kHistoryFile);
	if (!in)
		return;
	const Common::StringArray lines = readHistoryLines(*in);
	delete in;
	for (const Common::String &line : lines) {
		// Entries are added oldest first, in the same way as typed commands, so the last line of
		// the file becomes the newest entry.
		_history[_historyIndex] = line;
		_historyIndex = (_historyIndex + 1) % kHistorySize;
		_historyLine = 0;
		if (_historySize < kHistorySize)
			_historySize++;
	}
	debug("Read %i history entries", _historySize);
}

void ConsoleDialog::saveHistory() {
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	Common::OutSaveFile *out = saves ? saves->openForSaving(kHistoryFile, false) : nullptr;
	if (!out) {
		warning("Failed to open %s for writing", kHistoryFile);
		return;
	}
	// A full history gives up the slot at _historyIndex, which may hold unfinished input stored by
	// historyScroll, and starts with the one after it. The entries are written oldest first.
	const int first = _historySize < kHistorySize ? 0 : (_historyIndex + 1) % kHistorySize;
	const int count = _historySize < kHistorySize ? _historySize : kHistorySize - 1;
	int written = 0;
	for (int i = 0; i < count; i++) {
		const Common::String &entry = _history[(first + i) % kHistorySize];
		if (entry.empty())
			continue;
		out->writeString(entry);
		out->writeByte('\n');
		written++;
	}
	out->finalize();
	delete out;
	debug("Wrote %i history entries", written);
}

} // namespace GUI

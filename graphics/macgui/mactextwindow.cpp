/*
 * Runs a window whose text view also holds the user's input as its last rows. Typing changes
 * _inputText and sets _inputDirty; the next draw() takes the old input rows out and appends the
 * new ones, with _inputLines telling how many rows to take out. Appended text goes the same way,
 * so it lands ahead of the input. processEvent() handles scroll bar drags and arrows, keys and the
 * wheel before passing what is left inside the frame to the view. Scrolling works through the
 * view's _scrollPos, from which the scroll bar's thumb is worked out.
 */
#include "graphics/macgui/mactextwindow.h"

#include "common/events.h"
#include "common/system.h"
#include "common/timer.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/macgui/window_manager.h"

#include <algorithm>

namespace Graphics {

using namespace MacGUIConstants;

// The font pointer is stored as given and read again whenever the input is drawn, so the caller
// has to keep the font alive. The matching _font is looked up through a local copy.
MacTextWindow::MacTextWindow(MacWindowManager *wm, const MacFont *font, uint32 fgcolor, uint32 bgcolor, int maxWidth,
                             TextAlign textAlignment, MacMenu *menu, uint16 border)
    : MacWindow(wm->getLastId(), true, true, true, wm), _textFont(font), _maxWidth(maxWidth), _menu(menu),
      _windowBgColor(bgcolor) {
	_textWidget = new MacText(this, 0, 0, 0, 0, wm, Common::U32String(), font, fgcolor, bgcolor, maxWidth,
	                          textAlignment, 0, border, 0, 0, 0, true, false);
	if (font && wm->_fontMan) {
		MacFont copy = *font;
		_font = wm->_fontMan->getFont(copy);
	}
	init();
}

// Leaves _textFont null, which makes appendText() use the plain _font for the input line as well.
MacTextWindow::MacTextWindow(MacWindowManager *wm, const Font *font, uint32 fgcolor, uint32 bgcolor, int maxWidth,
                             TextAlign textAlignment, MacMenu *menu)
    : MacWindow(wm->getLastId(), true, true, true, wm), _font(font), _maxWidth(maxWidth), _menu(menu),
      _windowBgColor(bgcolor) {
	_textWidget = new MacText(Common::U32String(), wm, font, fgcolor, bgcolor, maxWidth, textAlignment, 0, true, false);
	init();
}

// Shared by both constructors and called last, since it sets fields of the text view, which must
// exist by then.
void MacTextWindow::init() {
	_inputLines = 0;
	_inputEnabled = _selectionEnabled = _inputDirty = true;
	_scrollDirection = 0;
	_scrollDelay = 50;
	_thumbDragging = false;
	_textWidget->_restoreSelection = false;
	// Its copy shortcut and its caret are the view's, which answer only an editable view;
	// typing itself goes to the input line.
	_textWidget->setEditable(true);
	// Appended texts are lines: the input line starts on a line of its own.
	_textWidget->_appendEndsLine = true;
	if (_wm->getMode() & kWMModeWin95) {
		_scrollBar = true;
		setBorderType(1000);
		loadInternalBorder(kWindowBorderActive | kWindowBorderScrollbar);
	}
}

MacTextWindow::~MacTextWindow() {
	delete _textWidget;
}

// The input line.

void MacTextWindow::undrawInput() {
	// The input is the tail of the text, so removing as many last rows as were counted takes out
	// the input and nothing before it.
	for (int i = 0; i < _inputLines; i++)
		_textWidget->removeLastLine();
	_inputLines = 0;
}

void MacTextWindow::drawInput() {
	if (!_inputEnabled)
		return;
	// Counted before appendText(), which resets _inputLines by undrawing the old input. With 12
	// rows of which 2 are input, before is 10; if 13 rows result, the new input takes 3.
	const int before = _textWidget->getLineCount() - _inputLines;
	appendText(_inputText, _textFont, true);
	_contentIsDirty = true;
	_inputLines = _textWidget->getLineCount() - before;
}

// The string is added to _inputText even while input is disabled; it is just not drawn then.
void MacTextWindow::appendInput(const Common::U32String &str) {
	_inputText += str;
	if (_inputEnabled)
		drawInput();
}

void MacTextWindow::appendInput(const Common::String &str) {
	appendInput(Common::U32String(str.c_str(), Common::kUtf8));
}

// Text.

void MacTextWindow::appendText(const Common::U32String &str, const MacFont *macFont, bool skipAdd) {
	// The input rows must come off first, or the new text would land after them. Setting
	// _inputDirty below makes the next draw() put the input back at the end.
	undrawInput();
	if (macFont)
		_textWidget->appendText(str, macFont->_id, macFont->_size, macFont->_slant, 0, 0, 0, skipAdd);
	else
		_textWidget->appendText(str, _font, 0, 0, 0, skipAdd);
	_contentIsDirty = true;
	_inputDirty = true;
	if (_inputEnabled) {
		const int last = _textWidget->getLineCount() - 1;
		const int lastHeight = std::min(last >= 0 ? _textWidget->getLineHeight(last) : 0, contentHeight());
		const int old = _textWidget->_scrollPos;
		// Scrolls to the end of the text with one last-row height to spare. For a text height of
		// 500, a content height of 200 and a last row of 16 the position is 316; a text of 100
		// gives -84, raised to 0.
		_textWidget->_scrollPos = std::max(0, _textWidget->_canvas._textHeight - contentHeight() + lastHeight);
		if (_textWidget->_scrollPos != old) {
			// The caret is taken off at its old place before its position changes. It then moves
			// against the scroll: scrolling down by 16 puts it 16 higher.
			_textWidget->undrawCursor();
			_textWidget->_cursorDirty = true;
			_textWidget->_cursorY -= _textWidget->_scrollPos - old;
		}
	}
	if ((_wm->getMode() & kWMModeWin95) && _scrollBar)
		updateScrollBar();
}

void MacTextWindow::appendText(const Common::String &str, const MacFont *macFont, bool skipAdd) {
	appendText(Common::U32String(str.c_str(), Common::kUtf8), macFont, skipAdd);
}

void MacTextWindow::setMarkdownText(const Common::U32String &str) {
	_textWidget->setMarkdownText(str);
	_contentIsDirty = true;
}

void MacTextWindow::clearText() {
	_textWidget->clearText();
	// The input rows went with the rest of the text. A count left over would make undrawInput()
	// remove rows of text added later. The typed string itself stays in _inputText.
	_inputLines = 0;
	_contentIsDirty = true;
	_borderIsDirty = true;
}

// Keeps the pointer, not a copy. A null font leaves _font as it was, so later text without a font
// of its own still has one to use.
void MacTextWindow::setFont(const MacFont *macFont) {
	_textFont = macFont;
	if (macFont && _wm->_fontMan) {
		MacFont copy = *macFont;
		_font = _wm->_fontMan->getFont(copy);
		_textWidget->setDefaultFormatting(macFont->_id, macFont->_slant, macFont->_size, 0, 0, 0);
	}
}

Common::U32String MacTextWindow::getSelection(bool formatted, bool newlines) {
	return _textWidget->getSelection(formatted, newlines);
}

int MacTextWindow::mouseParagraph(int x, int y) {
	return _textWidget->mouseParagraph(x - _innerDims.left, y - _innerDims.top - 12);
}

// The scroll bar.

void MacTextWindow::getScrollBarGeometry(int *trackTop, int *trackLength, int *thumbPos, int *thumbLength) {
	// Works out the track and thumb in pixels from the window's top; callers pass null for values
	// they do not need.
	const BorderOffsets &o = _macBorder.getOffset();
	const int length = _dims.height() - o.upperScrollHeight - o.lowerScrollHeight;
	const int textHeight = _textWidget->_canvas._textHeight;
	const int content = contentHeight();
	int thumb = length, pos = o.upperScrollHeight;
	if (content < textHeight && textHeight != 0) {
		// The thumb takes the visible share of the track, but at least 8 pixels. With a text of
		// 400, a content height of 100 and a track of 200 it is 50 long, and a scroll of 150 out
		// of 300 puts it 75 below the track's top. A text that fits fills the track.
		thumb = std::max(8, (int)((float)content / (float)textHeight * (float)length));
		pos = (int)((float)_textWidget->_scrollPos / (float)(textHeight - content) * (float)(length - thumb)) +
		      o.upperScrollHeight;
	}
	if (trackTop)
		*trackTop = o.upperScrollHeight;
	if (trackLength)
		*trackLength = length;
	if (thumbPos)
		*thumbPos = pos;
	if (thumbLength)
		*thumbLength = thumb;
}

void MacTextWindow::updateScrollBar() {
	if (!_scrollBar)
		return;
	int trackLength = 0;
	getScrollBarGeometry(nullptr, &trackLength, nullptr, nullptr);
	const int content = contentHeight();
	const int textHeight = _textWidget->_canvas._textHeight;
	if ((_wm->getMode() & kWMModeWin95) && content > textHeight && !_inputEnabled)
		return;
	const int range = _inputEnabled ? textHeight - 12 : textHeight - content;
	// Here the thumb is measured against content and text together: 100 * 200 / (100 + 300) = 50.
	// The lower bound of 1 keeps the division defined when both heights are 0.
	const float thumb = (float)content * (float)trackLength / (float)std::max(1, content + textHeight);
	const int position = trackLength - (int)thumb - 1;
	// Nothing to scroll: the thumb rests at the top.
	float ratio = range > 0 ? (float)_textWidget->_scrollPos / (float)range : 0.0f;
	// The scroll position can lie beyond the range, so the ratio is held between 0 and 1 to keep
	// the thumb on the track.
	ratio = std::max(0.0f, std::min(1.0f, ratio));
	setScroll((float)position * ratio, thumb);
}

// Outside the Windows 95 mode the thumb is shown only while scrolling, so it is cleared here; in
// that mode the bar stays.
void MacTextWindow::stopArrowScrolling() {
	_scrollDirection = 0;
	_clickedScrollPart = kBorderNone;
	setHighlight(kBorderNone);
	if (!(_wm->getMode() & kWMModeWin95))
		setScroll(0, 0);
}

// Drawing.

bool MacTextWindow::draw(bool forceRedraw) {
	const uint32 now = g_system ? g_system->getMillis() : 0;
	const bool win95 = (_wm->getMode() & kWMModeWin95) != 0;
	// Takes away the thumb that a wheel turn brought up once its time is over, unless an arrow is
	// being held. A time of 0 means that none is waiting.
	if (!win95 && _wheelScrollUntil && Common::millisReached(now, _wheelScrollUntil) && _scrollDirection == 0 &&
	    _clickedScrollPart == kBorderNone) {
		setScroll(0, 0);
		_wheelScrollUntil = 0;
	}
	if (_scrollDirection != 0) {
		Common::Point mouse;
		if (g_system && g_system->getEventManager())
			mouse = g_system->getEventManager()->getMousePos();
		// Scrolling pauses when the pointer leaves the pressed arrow. _clickedScrollPart is kept,
		// so outside the Windows 95 mode processEvent() can resume when the pointer comes back.
		if (isInBorder(mouse.x, mouse.y) != _clickedScrollPart) {
			_scrollDirection = 0;
			setHighlight(kBorderNone);
			if (_scrollBar)
				updateScrollBar();
			if (!win95)
				setScroll(0, 0);
		} else if (Common::millisReached(now, _nextScrollTime)) {
			_textWidget->scroll(_scrollDirection == 1 ? -1 : 1);
			if (_scrollBar)
				updateScrollBar();
			// Sets the pace of a held arrow: with a delay of 50 ms the text moves at most 20 steps
			// a second, and only when draw() is called.
			_nextScrollTime = now + _scrollDelay;
		}
	}
	bool borderDrawn = false;
	if (_borderIsDirty || forceRedraw) {
		drawBorder();
		borderDrawn = true;
	}
	if (!_contentIsDirty && !_inputDirty && !_textWidget->needsRedraw() && !forceRedraw)
		return borderDrawn;
	if (_inputDirty || forceRedraw) {
		drawInput();
		// Cleared after drawInput(), because the appendText() in there sets the flag again; the
		// other order would redraw the input every time.
		_inputDirty = false;
	}
	_composeSurface->clear(win95 ? _windowBgColor : _wm->_colorWhite);
	_contentIsDirty = false;
	_textWidget->draw(_composeSurface, forceRedraw);
	return true;
}

bool MacTextWindow::draw(ManagedSurface *g, bool forceRedraw) {
	if (!draw(forceRedraw))
		return false;
	g->blitFrom(*_composeSurface, Common::Point(_innerDims.left, _innerDims.top));
	// The border goes over the content, and its pixels of the key colour let the content show
	// through.
	g->transBlitFrom(_borderSurface, Common::Point(_dims.left, _dims.top), _wm->isClut8() ? _wm->_colorGreen : 0);
	return true;
}

void MacTextWindow::blit(ManagedSurface *g, Common::Rect &dest) {
	g->transBlitFrom(*_composeSurface, _composeSurface->getBounds(), dest, _wm->_colorGreen2);
}

void MacTextWindow::resize(int w, int h) {
	if (_composeSurface->w == w && _composeSurface->h == h)
		return;
	// The input rows were counted at the old width. They come off before the text is wrapped anew,
	// when the same input could take a different number of rows.
	undrawInput();
	MacWindow::resize(w, h);
	_maxWidth = _innerDims.width();
	_textWidget->resize(_innerDims.width(), _innerDims.height());
}

void MacTextWindow::setDimensions(const Common::Rect &r) {
	resize(r.width(), r.height());
	// The size is read back from _dims after the resize, so the size the window settled on is kept
	// and only the position comes from r.
	const int w = _dims.width(), h = _dims.height();
	_dims.moveTo(r.left, r.top);
	_dims.setWidth(w);
	_dims.setHeight(h);
	updateInnerDims();
	_contentIsDirty = true;
	_wm->_fullRefresh = true;
	_textWidget->setDimensions(Common::Rect(0, 0, _innerDims.width(), _innerDims.height()));
}

void MacTextWindow::setActive(bool active) {
	MacWindow::setActive(active);
	if (_inputEnabled)
		_textWidget->setActive(active);
}

void MacTextWindow::setBorderColor(uint32 color) {
	_textWidget->setBorderColor(color);
}

// Events.

bool MacTextWindow::processEvent(Common::Event &event) {
	const WindowClick part = isInBorder(event.mouse.x, event.mouse.y);
	const bool win95 = (_wm->getMode() & kWMModeWin95) != 0;
	const int buttons = g_system && g_system->getEventManager() ? g_system->getEventManager()->getButtonState() : 0;
	const bool mouseEvent = event.type != Common::EVENT_KEYDOWN && event.type != Common::EVENT_KEYUP;

	// The button's state is asked for rather than waiting for a release event, so a release that
	// this window never received still ends a drag or a held arrow.
	if (mouseEvent && !(buttons & Common::LBUTTON)) {
		_thumbDragging = false;
		if (_clickedScrollPart != kBorderNone || _scrollDirection != 0) {
			stopArrowScrolling();
			return true;
		}
	}

	if (event.type == Common::EVENT_MOUSEMOVE) {
		if (win95 && _thumbDragging) {
			int trackTop, trackLength, thumbPos, thumbLength;
			getScrollBarGeometry(&trackTop, &trackLength, &thumbPos, &thumbLength);
			const int dy = (event.mouse.y - _dims.top) - _dragStartY;
			if (dy == 0 || trackLength - thumbLength <= 0)
				return true;
			const int range = _textWidget->_canvas._textHeight - contentHeight();
			// Scales the pointer's way since the press to the text. With a range of 300, a track
			// of 200 and a thumb of 50, each pixel scrolls 2, so moving 10 down adds 20 to the
			// starting position.
			int pos = (int)((float)range / (float)(trackLength - thumbLength) * (float)dy) + _dragStartScroll;
			// The inner bound keeps the upper limit from going negative when the text is shorter
			// than the window.
			pos = std::max(0, std::min(pos, std::max(0, range)));
			if (pos == _textWidget->_scrollPos)
				return true;
			_textWidget->_scrollPos = pos;
			_textWidget->_contentIsDirty = true;
			_contentIsDirty = _borderIsDirty = true;
			if (_scrollBar)
				updateScrollBar();
			return true;
		}
		if (!win95 && _clickedScrollPart != kBorderNone) {
			if (part == kBorderScrollUp || part == kBorderScrollDown) {
				const int direction = part == kBorderScrollUp ? 1 : 2;
				if (_scrollDirection != direction) {
					_scrollDirection = direction;
					setHighlight(part);
					updateScrollBar();
				}
			} else if (_scrollDirection != 0) {
				_scrollDirection = 0;
				setHighlight(kBorderNone);
				updateScrollBar();
				setScroll(0, 0);
			}
			return true;
		}
	}

	// The thumb lies within the parts reported as scroll arrows, so it is tested first. A press
	// beside the thumb falls through to the arrow handling below.
	if (event.type == Common::EVENT_LBUTTONDOWN && win95 && (part == kBorderScrollUp || part == kBorderScrollDown) &&
	    event.mouse.x >= _dims.right - _macBorder.getOffset().right && event.mouse.x < _dims.right) {
		int thumbPos, thumbLength;
		getScrollBarGeometry(nullptr, nullptr, &thumbPos, &thumbLength);
		const int y = event.mouse.y - _dims.top;
		if (y >= thumbPos && y < thumbPos + thumbLength) {
			_thumbDragging = true;
			_dragStartY = y;
			_dragStartScroll = _textWidget->_scrollPos;
			return true;
		}
	}

	if (event.type == Common::EVENT_LBUTTONUP && _thumbDragging) {
		_thumbDragging = false;
		return true;
	}

	if (event.type == Common::EVENT_KEYDOWN) {
		if (!_inputEnabled)
			return false;
		_wm->setActiveWindow(getId());
		// Keys with a modifier are offered to the view first for its shortcuts; those it does not
		// take go on as typing.
		if (event.kbd.flags & (Common::KBD_CTRL | Common::KBD_ALT | Common::KBD_META)) {
			if (_textWidget->processEvent(event))
				return true;
		}
		if (event.kbd.keycode == Common::KEYCODE_BACKSPACE) {
			if (_inputText.empty())
				return true;
			if (_textWidget->hasSelection())
				_textWidget->cutSelection();
			else
				_inputText.deleteChar(_inputText.size() - 1);
			_inputDirty = true;
			return true;
		}
		// Takes the input rows off but keeps _inputText, so the client that gets the unhandled
		// event can still read it with getInput(). The input is drawn again at the next draw().
		if (event.kbd.keycode == Common::KEYCODE_RETURN) {
			undrawInput();
			_inputDirty = true;
			return false;
		}
		const uint16 ch = event.kbd.ascii;
		// Takes character codes 32 to 127 except '~'; other keys are reported as unhandled.
		if (ch == '~' || ch < 32 || ch > 127)
			return false;
		if (_textWidget->hasSelection())
			_textWidget->cutSelection();
		_inputText += (Common::U32String::value_type)ch;
		_inputDirty = true;
		return true;
	}

	if (hasAllFocus())
		return MacWindow::processEvent(event);

	if (event.type == Common::EVENT_WHEELUP || event.type == Common::EVENT_WHEELDOWN) {
		_textWidget->scroll(event.type == Common::EVENT_WHEELUP ? -2 : 2);
		_contentIsDirty = true;
		if (_scrollBar)
			updateScrollBar();
		// Each turn of the wheel moves the end time, so outside the Windows 95 mode the thumb goes
		// 300 ms after the last turn.
		_wheelScrollUntil = (g_system ? g_system->getMillis() : 0) + 300;
		return true;
	}

	if (part == kBorderScrollUp || part == kBorderScrollDown) {
		if (event.type == Common::EVENT_LBUTTONDOWN) {
			setHighlight(part);
			_scrollDirection = part == kBorderScrollUp ? 1 : 2;
			_clickedScrollPart = part;
			if (_scrollBar)
				updateScrollBar();
			return true;
		}
		if (event.type == Common::EVENT_LBUTTONUP) {
			stopArrowScrolling();
			return true;
		}
		return false;
	}
	// Catches a release away from the arrows after a press that began on one.
	if (event.type == Common::EVENT_LBUTTONUP && _clickedScrollPart != kBorderNone) {
		stopArrowScrolling();
		return true;
	}

	if (part != kBorderInner)
		return MacWindow::processEvent(event);

	// The callback sees the event in its original coordinates and is called even when selection is
	// disabled.
	if (_callback)
		_callback(kBorderInner, event, _dataPtr);
	if (!_selectionEnabled)
		return false;
	// The view counts from the inner area's corner. The event is a reference, so the caller finds
	// the shifted coordinates in it afterwards.
	event.mouse.x -= _innerDims.left;
	event.mouse.y -= _innerDims.top;
	return _textWidget->processEvent(event);
}

} // namespace Graphics

// The rich text view: construction, text replacement and appending, sizing, scrolling,
// composing the rendered canvas into the widget, and points to text positions.
#include "graphics/macgui/mactext.h"
#include "common/debug.h"
#include "common/textconsole.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/macgui/macgui_constants.h"
#include "graphics/macgui/window_manager.h"

#include <algorithm>

namespace Graphics {

namespace {

// Builds the formatting that stands for a MacFont and a foreground colour. With no font the run
// keeps its default id, size and colour and gets just the window manager. The run's fgColor is not
// set here; init() fills it in for all constructors.
MacFontRun runFromMacFont(MacWindowManager *wm, const MacFont *macFont, uint32 fgcolor) {
	MacFontRun run;
	run.wm = wm;
	if (!macFont)
		return run;
	byte r = 0, g = 0, b = 0;
	// On an 8-bit screen the colour is a palette index and has to be looked up; in other formats
	// the channels are packed in the value itself.
	if (wm->isClut8()) {
		wm->decomposeColor(fgcolor, r, g, b);
	} else {
		byte a;
		wm->getPixelFormat().colorToARGB(fgcolor, a, r, g, b);
	}
	run.fontId = macFont->_id;
	run.slant = macFont->_slant;
	run.fontSize = macFont->_size;
	run.colorR = r;
	run.colorG = g;
	run.colorB = b;
	return run;
}

} // namespace

MacText::MacText(MacWidget *parent, int x, int y, int w, int h, MacWindowManager *wm, const Common::U32String &s,
                 const MacFont *macFont, uint32 fgcolor, uint32 bgcolor, int maxWidth, TextAlign textAlignment,
                 int interlinear, uint16 border, uint16 gutter, uint16 boxShadow, uint16 textShadow, bool fixedDims,
                 bool scrollBar)
    : MacWidget(parent, x, y, w, h, wm, true, border, gutter, boxShadow, 0, 0xff), _str(s), _macFont(macFont),
      _fixedDims(fixedDims), _scrollBar(scrollBar) {
	// The border needs its window manager before setupScrollBar() loads any border images. init()
	// comes last, because it parses with _defaultFormatting and renders straight away.
	_scrollBorder.setWindowManager(wm);
	setupScrollBar(scrollBar);
	_defaultFormatting = runFromMacFont(wm, macFont, fgcolor);
	init(fgcolor, bgcolor, maxWidth, textAlignment, interlinear, textShadow, true);
}

// A text without a parent starts from an empty rectangle. With fixedDims off, init() widens it to
// maxWidth and recomputeDimensions() then extends it down to the height of the text.
MacText::MacText(const Common::U32String &s, MacWindowManager *wm, const MacFont *macFont, uint32 fgcolor,
                 uint32 bgcolor, int maxWidth, TextAlign textAlignment, int interlinear, bool fixedDims, bool scrollBar)
    : MacWidget(nullptr, 0, 0, 0, 0, wm, false, 0, 0, 0, 0, 0xff), _str(s), _macFont(macFont), _fixedDims(fixedDims),
      _scrollBar(scrollBar) {
	_scrollBorder.setWindowManager(wm);
	setupScrollBar(scrollBar);
	_defaultFormatting = runFromMacFont(wm, macFont, fgcolor);
	init(fgcolor, bgcolor, maxWidth, textAlignment, interlinear, 0, true);
}

MacText::MacText(const Common::U32String &s, MacWindowManager *wm, const Font *font, uint32 fgcolor, uint32 bgcolor,
                 int maxWidth, TextAlign textAlignment, int interlinear, bool fixedDims, bool scrollBar)
    : MacWidget(nullptr, 0, 0, 0, 0, wm, false, 0, 0, 0, 0, 0xff), _str(s), _fixedDims(fixedDims),
      _scrollBar(scrollBar) {
	_scrollBorder.setWindowManager(wm);
	setupScrollBar(scrollBar);
	// A bare Font has no Macintosh id, so the run gets id 0, the font's pixel height as its size
	// (0 for a null font) and the pointer itself.
	_defaultFormatting = MacFontRun(wm, 0, 0, font ? font->getFontHeight() : 0, 0, 0, 0);
	_defaultFormatting.fgColor = wm->findBestColor(0, 0, 0);
	_defaultFormatting.font = font;
	init(fgcolor, bgcolor, maxWidth, textAlignment, interlinear, 0, false);
}

MacText::~MacText() {
	// The window manager must not be left pointing at a destroyed widget.
	if (_wm && _wm->getActiveWidget() == this)
		_wm->setActiveWidget(nullptr);
	setCaretBlinking(false);
	_borderSurface.free();
	_borderMask.free();
}

// Shared tail of the constructors. It resets the editable and selectable flags, so those can be
// set only once construction is over. The order matters: canvas settings, then parsing, then
// measuring, then the caret, and rendering last.
void MacText::init(uint32 fgcolor, uint32 bgcolor, int maxWidth, TextAlign textAlignment, int interlinear,
                   uint16 textShadow, bool macFontMode) {
	_fullRefresh = true;
	_canvas._alignment = textAlignment;
	_canvas._bgColor = bgcolor;
	_canvas._lineSpacing = interlinear;
	_canvas._shadowOffset = textShadow;
	// The canvas wraps at the width left inside the decorations. With maxWidth 200, border 1,
	// gutter 4 and shadow 2, lines get 200 - 2 - 8 - 2 = 188 pixels.
	_canvas._maxWidth = maxWidth - 2 * _border - 2 * _gutter - _shadow;
	_canvas._wm = _wm;
	_canvas._fgColor = fgcolor;
	_canvas._macFontMode = macFontMode;
	_canvas._owner = this;
	_canvas._textWidth = _canvas._textHeight = 0;

	if (!_fixedDims) {
		// The view is widened to maxWidth but never narrowed here: with left 10, right 150 and
		// maxWidth 200, right becomes 210.
		const int right = std::max<int>(_dims.right, _dims.left + maxWidth);
		if (right != _dims.right) {
			_dims.right = right;
			recreateComposeSurface();
		}
	}
	recreateMaskSurfaces();

	_defaultFormatting.fgColor = fgcolor;
	_defaultFormatting.wm = _wm;
	_savedSelEnd = _savedSelStart = -1;

	_canvas.parseText(_str, -1, _defaultFormatting);
	// Empty text still has its one line.
	if (_canvas._lines.empty()) {
		_canvas._lines.emplace_back();
		_canvas._lines.back().runs.push_back(_defaultFormatting.format());
		_canvas._lines.back().endsParagraph = true;
	}
	// _fullRefresh is still true at this point, so growing the view does not trigger a render
	// before the caret and its surfaces are set up.
	recomputeDimensions();

	_inTextSelection = false;
	_editable = false;
	_fullRefresh = true;
	_selectionIsDirty = false;
	_scrollPos = 0;
	_restoreSelection = true;
	_cursorX = _cursorY = 0;
	_cursorState = false;
	_cursorOff = false;
	_selectable = false;
	// The caret starts after the last character of the last line.
	_cursorRow = std::max(0, _canvas.lineCount() - 1);
	_cursorCol = _canvas.lineLength(_cursorRow);
	_cursorRect = Common::Rect(0, 0, 1, 1);

	// The text may carry its own formatting, so the first run with characters replaces the
	// defaults. Later calls such as setText(), clearText() and appendTextDefault() then continue
	// in that format.
	for (MacTextLine &l : _canvas._lines) {
		bool found = false;
		for (MacFontRun &r : l.runs)
			if (!r.text.empty()) {
				_canvas._fgColor = r.fgColor;
				debug(9, "Reading fg color though text, instead of the argument, read %d", r.fgColor);
				_defaultFormatting = r.format();
				_defaultFormatting.wm = _wm;
				found = true;
				break;
			}
		if (found)
			break;
	}
	_currentFormatting = _defaultFormatting;

	_composeSurface->clear(bgcolor);
	// The caret images are made after the loop above because that loop can change _fgColor. The
	// second one has the background colour and paints the caret out in the off phase of blinking.
	// Both are 100 pixels tall, and _cursorRect selects the part to copy.
	_cursorSurface.reset(new ManagedSurface(1, 100, _wm->getPixelFormat()));
	_cursorSurface->clear(_canvas._fgColor);
	_cursorSurface2.reset(new ManagedSurface(1, 100, _wm->getPixelFormat()));
	_cursorSurface2->clear(bgcolor);

	_canvas.ensureSurfaces();
	updateCursorPos();
	render();
}

void MacText::recreateComposeSurface() {
	// The compose surface may belong to someone else, in which case it is just replaced. The new
	// one is owned by this object. Its size comes from _dims, so _dims must be updated before the
	// call, and it starts blank, so the content has to be drawn again.
	if (_composeSurfaceDisposal && _composeSurface) {
		_composeSurface->free();
		delete _composeSurface;
	}
	_composeSurface = new ManagedSurface(_dims.width(), _dims.height(), _wm->getPixelFormat());
	_composeSurfaceDisposal = true;
	_composeSurface->clear(_canvas._bgColor);
}

void MacText::recreateMaskSurfaces() {
	const PixelFormat clut8 = PixelFormat::createFormatCLUT8();
	_boxMaskSurface.reset(new ManagedSurface(_dims.width(), _dims.height(), clut8));
	_boxMaskSurface->clear(0);
	_glyphMaskSurface.reset(new ManagedSurface(_dims.width(), _dims.height(), clut8));
	_glyphMaskSurface->clear(0);
}

void MacText::setupScrollBar(bool enable) {
	// A scroll bar needs fixed dimensions: a view that grows with its text is never scrolled, as
	// scroll() returns at once for it. The border is loaded first because updateBorderSurfaces()
	// paints from it.
	if (enable && _fixedDims) {
		_scrollBorder.setBorderType(1002);
		_scrollBorder.loadInternalBorder(MacGUIConstants::kWindowBorderActive |
		                                 MacGUIConstants::kWindowBorderScrollbar);
		updateBorderSurfaces(_dims.width(), _dims.height());
	} else {
		_scrollBorder.disableBorder();
	}
}

void MacText::updateBorderSurfaces(int w, int h) {
	const uint32 flags = MacGUIConstants::kWindowBorderActive | MacGUIConstants::kWindowBorderScrollbar;
	_borderSurface.free();
	_borderSurface.create(w, h, _wm->getPixelFormat());
	// On 8-bit screens the surface is filled with the colour that drawRegion() passes as the
	// transparent key, so the text shows through wherever the border paints nothing.
	if (_wm->isClut8())
		_borderSurface.clear(_wm->_colorGreen);
	if (_scrollBorder.hasBorder(flags))
		_scrollBorder.blitBorderInto(_borderSurface, flags);
	_borderMask.free();
	_borderMask.create(w, h, PixelFormat::createFormatCLUT8());
	// Zero is the key used for the mask, so pixels outside the border leave the widget's own masks
	// unchanged.
	_borderMask.clear(0);
	if (_scrollBorder.hasBorder(flags))
		_scrollBorder.blitBorderInto(_borderMask, flags, true, 255);
}

// Text content.

void MacText::setText(const Common::U32String &str) {
	_str = str;
	// parseText() adds to the lines already there, so the old ones are cleared first.
	_canvas.clearLines();
	_canvas.parseText(_str, -1, _defaultFormatting);
	// At least one line with one run must remain, since the caret and later appends rely on a last
	// line being present.
	if (_canvas._lines.empty()) {
		_canvas._lines.emplace_back();
		_canvas._lines.back().runs.push_back(_defaultFormatting.format());
		_canvas._lines.back().endsParagraph = true;
	}
	// The old caret position may lie beyond the new text, so it is reset before updateCursorPos()
	// looks it up.
	_cursorRow = _cursorCol = 0;
	recomputeDimensions();
	updateCursorPos();
	_fullRefresh = true;
	render();
	// The saved selection bounds are applied again once the new lines are laid out and rendered.
	if (_selectable) {
		setSelection(_savedSelStart, true);
		setSelection(_savedSelEnd, false);
	}
	_contentIsDirty = true;
}

void MacText::clearText() {
	_contentIsDirty = true;
	_canvas.clearLines();
	_canvas._lines.emplace_back();
	_canvas._lines.back().runs.push_back(_defaultFormatting.format());
	_canvas._lines.back().endsParagraph = true;
	_str.clear();
	// The canvas is wiped directly instead of through render(), since there are no glyphs left to
	// draw.
	if (_canvas._surface)
		_canvas._surface->clear(_canvas._bgColor);
	recomputeDimensions();
	_cursorRow = _cursorCol = 0;
	updateCursorPos();
}

void MacText::appendText(const Common::U32String &str, int fontId, int fontSize, int fontSlant, uint16 r, uint16 g,
                         uint16 b, bool skipAdd) {
	_currentFormatting = MacFontRun(_wm, fontId, fontSlant, fontSize, r, g, b);
	// Channels are 16 bits wide here, while findBestColor() takes 8 bits: 0xFFFF becomes 0xFF.
	_currentFormatting.fgColor = _wm->findBestColor(r >> 8, g >> 8, b >> 8);
	appendInCurrentFormat(str, skipAdd);
}

void MacText::appendText(const Common::U32String &str, const Font *font, uint16 r, uint16 g, uint16 b, bool skipAdd) {
	_currentFormatting = MacFontRun(_wm, 0, 0, font ? font->getFontHeight() : 0, r, g, b);
	_currentFormatting.fgColor = _wm->findBestColor(r >> 8, g >> 8, b >> 8);
	_currentFormatting.font = font;
	appendInCurrentFormat(str, skipAdd);
}

// Appends text in _currentFormatting by putting that format in front of it as markup, which
// parseText() reads back. With skipAdd the text is shown but not stored in _str.
void MacText::appendInCurrentFormat(const Common::U32String &given, bool skipAdd) {
	Common::U32String str = given;
	if (_appendEndsLine)
		str += (Common::U32String::value_type)'\n';
	// Appending nothing drops the unfinished lines at the end, back to the last one that closes a
	// paragraph. This cannot happen while _appendEndsLine is set, because the string then holds a
	// newline.
	if (str.empty())
		while (_canvas.lineCount() > 0 && !_canvas._lines.back().endsParagraph)
			removeLastLine();
	// Counted after the removal above, so that rendering starts at the right line.
	const int oldLen = _canvas.lineCount();
	Common::U32String text(_currentFormatting.toString(), Common::kISO8859_1);
	text += str;
	if (!skipAdd)
		_str += text;
	appendTextInternal(text, oldLen);
}

void MacText::appendTextDefault(const Common::U32String &str, bool skipAdd) {
	_currentFormatting = _defaultFormatting;
	const int oldLen = _canvas.lineCount();
	Common::U32String text(_defaultFormatting.toString(), Common::kISO8859_1);
	text += str;
	if (!skipAdd)
		_str += text;
	_canvas.parseText(text, -1, _defaultFormatting);
	recomputeDimensions();
	// Rendering begins one line early, because new text can continue the last existing line: with
	// 5 old lines it starts at index 4.
	_canvas.renderLines(oldLen - 1, _canvas.lineCount());
	_contentIsDirty = true;
}

void MacText::appendTextInternal(const Common::U32String &str, int oldLen) {
	if (_editable && _canvas.lineCount() > 0 && !_canvas._lines.back().runs.empty()) {
		_canvas._lines.back().runs.back().text.clear();
		// The cached measurements no longer match the emptied run; -1 marks them as unknown.
		_canvas._lines.back().width = _canvas._lines.back().length = -1;
	}
	_canvas.parseText(str, -1, _defaultFormatting);
	recomputeDimensions();
	_canvas.renderLines(oldLen - 1, _canvas.lineCount());
	_contentIsDirty = true;
	// An editable view follows its text: it scrolls until the last page shows and puts the caret
	// at the end. Other views keep their scroll position.
	if (_editable) {
		_scrollPos = std::max(0, _canvas._textHeight - _dims.height());
		_cursorRow = std::max(0, _canvas.lineCount() - 1);
		_cursorCol = _canvas.lineLength(_cursorRow);
		updateCursorPos();
	}
}

void MacText::removeLastLine() {
	if (_canvas._lines.empty())
		return;
	// The height is read before the line is popped. With a text height of 60, a line of 14 and
	// spacing 2, the band from 44 to 60 is cleared and 44 is the new height.
	const int h = _canvas.lineHeight(_canvas.lineCount() - 1) + _canvas._lineSpacing;
	if (_canvas._surface) {
		const int top = std::max(0, _canvas._textHeight - h);
		// The text can be taller than its surface, so the band is cut at the surface's lower edge.
		const int bottom = std::min<int>(_canvas._textHeight, _canvas._surface->h);
		if (bottom > top) {
			const Common::Rect band(0, top, _canvas._surface->w, bottom);
			_canvas._surface->rawSurface().fillRect(band, _canvas._bgColor);
			_canvas._surface->addDirtyRect(band);
		}
	}
	_canvas._lines.pop_back();
	_canvas._textHeight = std::max(0, _canvas._textHeight - h);
}

// Layout.

void MacText::recomputeDimensions() {
	_canvas.computeTextSize();
	if (_fixedDims)
		return;
	// A rectangle's edges are 16 bits: a very long text grows the view to the largest surface, and
	// what lies below is cut, as on the canvas.
	const int bottom = std::min(_dims.top + _canvas._textHeight + 2 * _border + _gutter + _shadow, 32767);
	if (_dims.bottom >= bottom)
		return;
	_dims.bottom = bottom;
	recreateComposeSurface();
	_canvas.ensureSurfaces();
	// If the canvas was up to date, it is rendered again now, as its surfaces may have been
	// replaced. If a refresh was already pending, the caller or the next draw does it.
	if (!_fullRefresh) {
		_fullRefresh = true;
		render();
	}
	_fullRefresh = true;
	_contentIsDirty = true;
	recreateMaskSurfaces();
}

void MacText::setMaxWidth(int maxWidth) {
	const int inner = maxWidth - 2 * _border - 2 * _gutter - _shadow;
	if (inner == _canvas._maxWidth)
		return;
	if (inner < 0) {
		warning("trying to set maxWidth to %d", inner);
		return;
	}
	// Text with a table keeps its width; one table anywhere is enough to leave all lines as they
	// are.
	for (const MacTextLine &l : _canvas._lines)
		if (l.table) {
			debug(0, "MacText::setMaxWidth(): Skipping resize for MacText with tables");
			return;
		}
	// Rewrapping changes rows and columns, so the caret is remembered as a character count. With
	// lines of 10 and 8 characters, row 1 and column 3 give 13; if both merge into one line of 18,
	// the caret lands at row 0, column 13.
	int offset = _cursorCol;
	for (int i = 0; i < _cursorRow && i < _canvas.lineCount(); i++)
		offset += _canvas.lineLength(i);
	_canvas.setMaxWidth(inner, _defaultFormatting);
	_cursorRow = 0;
	while (_cursorRow < _canvas.lineCount() - 1 && _canvas.lineLength(_cursorRow, true) < offset) {
		offset -= _canvas.lineLength(_cursorRow);
		_cursorRow++;
	}
	offset = std::min(offset, _canvas.lineLength(_cursorRow));
	_cursorCol = offset;
	// The selection is stored by rows of the old wrapping, so it is dropped.
	_selectedText.endY = -1;
	recomputeDimensions();
	updateCursorPos();
	_fullRefresh = true;
	_contentIsDirty = true;
}

void MacText::resize(int w, int h) {
	if (_canvas._surface && _canvas._surface->w == w && _canvas._surface->h == h)
		return;
	setMaxWidth(w);
	if (_composeSurface->w != w || _composeSurface->h != h) {
		// The rectangle changes first, because both surface functions take their size from it.
		// This happens even when setMaxWidth() declined to rewrap.
		_dims.bottom = _dims.top + h;
		_dims.right = _dims.left + w;
		recreateComposeSurface();
		recreateMaskSurfaces();
		_contentIsDirty = true;
		_fullRefresh = true;
	}
}

void MacText::setLineSpacing(int interLinear) {
	_canvas._lineSpacing = interLinear;
	recomputeDimensions();
	_fullRefresh = true;
	render();
	_contentIsDirty = true;
}

void MacText::setAlignOffset(TextAlign align) {
	if (_canvas._alignment == align)
		return;
	// Nothing is rendered here; the flags make the next draw lay out the lines with the new
	// alignment.
	_canvas._alignment = align;
	_contentIsDirty = true;
	_fullRefresh = true;
}

int MacText::getLastLineWidth() {
	if (_canvas._lines.empty())
		return 0;
	return _canvas.lineWidth(_canvas.lineCount() - 1, true);
}

void MacText::scroll(int delta) {
	if (!_fixedDims)
		return;
	const int old = _scrollPos;
	// One step is 12 pixels. For a text height of 300 in a view of 100, an editable text can
	// scroll to 288, leaving 12 pixels in sight, while other texts stop at 200, with the last page
	// filling the view.
	_scrollPos += delta * 12;
	if (_editable) {
		if (_canvas._textHeight < 12)
			_scrollPos = 0;
		else
			_scrollPos = std::max(0, std::min(_scrollPos, _canvas._textHeight - 12));
	} else {
		_scrollPos = std::max(0, std::min(_scrollPos, std::max(0, _canvas._textHeight - _dims.height())));
	}
	_contentIsDirty = true;
	// _cursorY is relative to the view, so it moves against the scroll by the distance really
	// covered after clamping.
	_cursorY += old - _scrollPos;
}

// Drawing.

void MacText::render() {
	if (!_fullRefresh)
		return;
	_canvas.ensureSurfaces();
	_canvas._surface->clear(_canvas._bgColor);
	_canvas._glyphMask->clear(0);
	_canvas._boxMask->clear(0);
	if (_canvas._shadowOffset && _canvas._shadowSurface)
		_canvas._shadowSurface->clear(_canvas._bgColor);
	_canvas.renderLinesGuarded(0, _canvas.lineCount());
	_fullRefresh = false;
}

bool MacText::draw(bool forceRedraw) {
	if (!needsRedraw() && !forceRedraw)
		return false;
	if (!_canvas._surface) {
		warning("MacText::draw: Null surface");
		return false;
	}
	if (_contentIsDirty)
		_composeSurface->clear(_canvas._bgColor);
	_cursorDirty = false;
	const Common::Point off = getBorderOffset();
	const bool selection = _selectedText.endY != -1;
	if ((!_inTextSelection && !selection) || !_active)
		_composeSurface->simpleBlitFrom(_cursorState ? *_cursorSurface : *_cursorSurface2, _cursorRect,
		                                Common::Point(off.x + _cursorX, off.y + _cursorY));
	// When just the caret has changed, the small copy above is enough and the text is not composed
	// again.
	if (!_contentIsDirty && !forceRedraw)
		return true;
	// The full canvas size is passed with the scroll position as the top; drawSubSurface() cuts
	// off what lies beyond the canvas. At position 200 on a canvas 300 high, rows 200 to 299 are
	// copied.
	if (!_canvas._lines.empty())
		drawRegion(_composeSurface, 0, _scrollPos, _canvas._surface->w, _canvas._surface->h, off.x, off.y);
	const int w = _composeSurface->w, h = _composeSurface->h;
	for (int i = 0; i < _shadow; i++) {
		_composeSurface->rawSurface().hLine(_shadow, h - _shadow + i, w, 0);
		_composeSurface->rawSurface().vLine(w - _shadow + i, _shadow, h - _shadow, 0);
	}
	for (int i = 0; i < _border; i++)
		_composeSurface->rawSurface().frameRect(Common::Rect(i, i, w - i, h - i), _borderColor);
	_composeSurface->addDirtyRect(Common::Rect(w, h));
	_contentIsDirty = false;
	// The selection goes on after the text, which would otherwise overwrite it.
	if (hasSelection())
		drawSelection(off.x, off.y);
	return true;
}

bool MacText::draw(ManagedSurface *g, bool forceRedraw) {
	if (!draw(forceRedraw))
		return false;
	// Pixels in the key colour are left out, so whatever is already on the target stays visible
	// there.
	g->transBlitFrom(*_composeSurface, Common::Point(_dims.left, _dims.top), _wm->_colorGreen2);
	return true;
}

void MacText::drawToSurface(ManagedSurface *g, int x, int y, int w, int h, int xoff, int yoff) {
	if (_canvas._lines.empty())
		return;
	drawRegion(g, x, y, w, h, xoff, yoff);
}

void MacText::drawRegion(ManagedSurface *g, int x, int y, int w, int h, int xoff, int yoff) {
	render();
	drawSubSurface(g, _canvas._surface.get(), &_borderSurface, x, y, w, h, xoff, yoff, _canvas._bgColor,
	               _wm->isClut8() ? _wm->_colorGreen : 0);
	// The masks are copied with the same rectangle and offsets as the picture, which keeps them
	// aligned with the text after scrolling.
	drawSubSurface(_glyphMaskSurface.get(), _canvas._glyphMask.get(), &_borderMask, x, y, w, h, xoff, yoff, 0, 0);
	drawSubSurface(_boxMaskSurface.get(), _canvas._boxMask.get(), &_borderMask, x, y, w, h, xoff, yoff, 0, 0);
	_contentIsDirty = false;
	_cursorDirty = false;
}

void MacText::drawSubSurface(ManagedSurface *dst, ManagedSurface *src, ManagedSurface *borderSrc, int x, int y, int w,
                             int h, int xoff, int yoff, uint32 fill, uint32 key) {
	if (!dst || !src)
		return;
	// The start is clamped to the source and the end is kept at or after the start, so a position
	// beyond the canvas gives an empty rectangle and no negative size.
	const int sl = std::max(0, std::min<int>(x, src->w)), st = std::max(0, std::min<int>(y, src->h));
	const int sr = std::max(sl, std::min<int>(x + w, src->w)), sb = std::max(st, std::min<int>(y + h, src->h));
	const Common::Rect srcRect(sl, st, sr, sb);
	if (x + w < src->w || y + h < src->h) {
		const int right = std::min<int>(dst->w, xoff + w), bottom = std::min<int>(dst->h, yoff + h);
		if (xoff >= 0 && yoff >= 0 && right > xoff && bottom > yoff) {
			const Common::Rect r(xoff, yoff, right, bottom);
			dst->rawSurface().fillRect(r, fill);
			dst->addDirtyRect(r);
		}
	}
	if (srcRect.isEmpty())
		return;
	// The shadow belongs to the text picture alone, not to the masks. It is drawn first so that
	// the glyphs cover it.
	if (_canvas._shadowOffset && _canvas._shadowSurface && src == _canvas._surface.get())
		dst->blitFrom(*_canvas._shadowSurface, srcRect,
		              Common::Point(xoff + _canvas._shadowOffset, yoff + _canvas._shadowOffset));
	dst->simpleBlitFrom(*src, srcRect, Common::Point(xoff, yoff));
	// The border comes last and lies over the text, always from the target's top left corner,
	// whatever the offsets are.
	if (_scrollBar && _scrollBorder.hasBorder(MacGUIConstants::kWindowBorderScrollbar) && borderSrc && borderSrc->w > 0)
		dst->transBlitFrom(*borderSrc, Common::Point(0, 0), key);
}

void MacText::drawToPoint(ManagedSurface *g, Common::Rect srcRect, Common::Point dstPoint) {
	if (_canvas._lines.empty())
		return;
	render();
	// The requested part may reach past the canvas; what remains after clipping is copied, and an
	// empty remainder draws nothing.
	srcRect.clip(Common::Rect(_canvas._surface->w, _canvas._surface->h));
	if (srcRect.isEmpty())
		return;
	g->simpleBlitFrom(*_canvas._surface, srcRect, dstPoint);
}

void MacText::drawToPoint(ManagedSurface *g, Common::Point dstPoint) {
	if (_canvas._lines.empty())
		return;
	render();
	g->simpleBlitFrom(*_canvas._surface, dstPoint);
}

// Points to positions.

void MacText::getRowCol(int x, int y, int *sx, int *sy, int *row, int *col, int *chunk) {
	// The point is in canvas pixels, so callers must have accounted for scrolling and borders. A
	// run index of -1 means that no run was found, as with empty text.
	int nsx = 0, nsy = 0, nrow = 0, ncol = 0, nchunk = -1;
	if (!_canvas._lines.empty()) {
		// A point below the text counts as the right end of the last line.
		if (y > _canvas._textHeight)
			x = _canvas._surface ? _canvas._surface->w : _canvas._maxWidth;
		y = std::max(0, std::min(y, _canvas._textHeight));
		// Binary search for the last line whose top is not below y; it needs the tops in ascending
		// order. With tops 0, 16 and 32 and y 20, lo moves to 1, hi drops to 2, and row 1 is the
		// result.
		int lo = 0, hi = _canvas.lineCount();
		while (hi - lo > 1) {
			const int mid = (lo + hi) / 2;
			if (_canvas._lines[mid].top > y)
				hi = mid;
			else
				lo = mid;
		}
		nrow = lo;
		MacTextLine &l = _canvas._lines[nrow];
		nsy = l.top;
		if (!l.runs.empty()) {
			// Alignment and indents shift where the line begins on the canvas. They take part in
			// the comparisons, but the x position handed back is measured from this start.
			const int start = _canvas.lineAlignOffset(nrow) + l.indent + l.firstIndent;
			int widthBefore = 0, charsBefore = 0;
			int chosen = (int)l.runs.size() - 1;
			bool stopped = false;
			for (int i = 0; i < (int)l.runs.size(); i++) {
				MacFontRun &r = l.runs[i];
				if (r.text.empty()) {
					if (x < start + widthBefore) {
						chosen = i;
						stopped = true;
						break;
					}
					continue;
				}
				const int w = r.getStringWidth(r.text);
				if (x < start + widthBefore + w) {
					chosen = i;
					stopped = true;
					break;
				}
				if (i + 1 < (int)l.runs.size()) {
					widthBefore += w;
					charsBefore += r.text.size();
				}
			}
			if (!stopped) {
				// The caret goes to the end of the line: the widths before the last run.
				widthBefore = charsBefore = 0;
				for (int i = 0; i < chosen; i++) {
					widthBefore += l.runs[i].getStringWidth(l.runs[i].text);
					charsBefore += l.runs[i].text.size();
				}
			}
			MacFontRun &r = l.runs[chosen];
			bool fitted = false;
			// Tries ever shorter prefixes until one ends at or before x. With characters 8 pixels
			// wide, a start of 0 and x 20, lengths 4 and 3 end at 32 and 24, so length 2 is taken,
			// giving column 2 and position 16.
			for (int len = (int)r.text.size(); len >= 0; len--) {
				const int pw = r.getStringWidth(r.text.substr(0, len));
				if (start + widthBefore + pw <= x) {
					ncol = charsBefore + len;
					nsx = widthBefore + pw;
					fitted = true;
					break;
				}
			}
			if (!fitted) {
				ncol = charsBefore + (int)r.text.size();
				nsx = widthBefore;
			}
			nchunk = chosen;
		}
	}
	// Each result is optional: callers pass null for those they do not need.
	if (sx)
		*sx = nsx;
	if (sy)
		*sy = nsy;
	if (row)
		*row = nrow;
	if (col)
		*col = ncol;
	if (chunk)
		*chunk = nchunk;
}

void MacText::getChunkPosFromIndex(int index, int *row, int *chunk, int *offset) {
	if (_canvas._lines.empty()) {
		*row = *chunk = *offset = 0;
		return;
	}
	int i = 0;
	// The index counts one extra place per line for the break. With lines of 5 and 4 characters,
	// index 7 becomes 7 - 6 = 1, which is offset 1 in row 1; getChunkNum() then reduces it to an
	// offset within its run.
	while (i < _canvas.lineCount() && index >= _canvas.lineLength(i)) {
		index -= _canvas.lineLength(i) + 1;
		i++;
	}
	// An index past the end gives the last run of the last line, with offset 0.
	if (i >= _canvas.lineCount()) {
		*row = _canvas.lineCount() - 1;
		*chunk = std::max(0, (int)_canvas._lines[*row].runs.size() - 1);
		*offset = 0;
		return;
	}
	*row = i;
	*chunk = _canvas._lines[i].getChunkNum(&index);
	*offset = index;
}

} // namespace Graphics

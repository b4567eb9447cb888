// The rich text view's formatting over character ranges and its text and mouse queries.
#include "common/debug.h"
#include "common/textconsole.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/macgui/mactext.h"
#include "graphics/macgui/window_manager.h"

#include <algorithm>

namespace Graphics {

namespace {

// The colour travels through the callback's int parameter and is cast back here, so a value with
// its top bit set, such as 0xFF00FF00, arrives with the same bits.
void setRunColor(MacFontRun &r, int c) {
	r.fgColor = (uint32)c;
}
void setRunSize(MacFontRun &r, int s) {
	r.fontSize = (uint16)s;
}
void setRunFont(MacFontRun &r, int id) {
	r.fontId = (uint16)id;
}
void setRunSlant(MacFontRun &r, int s) {
	r.slant = (byte)s;
}

} // namespace

// Formats the characters between two indexes, given in either order, by cutting runs at both ends
// and passing the runs in between to the callback. With one run "abcdef" and the range 2 to 4, the
// cuts give "ab", "cd" and "ef", and just "cd" is changed.
void MacText::setTextChunks(int start, int end, int param, void (*callback)(MacFontRun &, int)) {
	if (_canvas._lines.empty())
		return;
	if (start > end)
		std::swap(start, end);
	// Splits the run at a position so that a run begins there; returns (row, run).
	auto splitAt = [&](int index, int &row, int &run) {
		int offset;
		getChunkPosFromIndex(index, &row, &run, &offset);
		MacTextLine &l = _canvas._lines[row];
		// An empty row has no run to cut, and indexing its run list below would read past the end.
		if (l.runs.empty()) {
			run = 0;
			return;
		}
		// An offset inside the run cuts it in two. An offset at its end only moves on to the next
		// run, which may be one past the last, so run can equal the number of runs in the row.
		if (offset > 0 && offset < (int)l.runs[run].text.size()) {
			// The tail starts as a full copy of the run, so both halves keep the same formatting
			// and only their texts differ.
			MacFontRun tail = l.runs[run];
			tail.text = l.runs[run].text.substr(offset);
			l.runs[run].text = l.runs[run].text.substr(0, offset);
			l.runs.insert(l.runs.begin() + run + 1, tail);
			run++;
		} else if (offset > 0) {
			run++;
		}
	};
	int startRow, startRun, endRow, endRun;
	// The start is cut first, because a cut inserts a run. Were the end found first, a start cut
	// in the same row would leave endRun one too low.
	splitAt(start, startRow, startRun);
	splitAt(end, endRow, endRun);
	for (int row = startRow; row <= endRow; row++) {
		MacTextLine &l = _canvas._lines[row];
		// The first row begins at the start cut and the last row stops at the end cut; rows
		// between them are changed whole.
		const int from = row == startRow ? startRun : 0;
		const int to = row == endRow ? std::min(endRun, (int)l.runs.size()) : (int)l.runs.size();
		for (int i = from; i < to; i++)
			callback(l.runs[i], param);
		l.width = -1;
	}
	_fullRefresh = true;
	render();
	_contentIsDirty = true;
}

void MacText::setTextColor(uint32 color, int start, int end) {
	setTextChunks(start, end, (int)color, setRunColor);
}
void MacText::setTextSize(int size, int start, int end) {
	setTextChunks(start, end, size, setRunSize);
}
void MacText::setTextFont(int fontId, int start, int end) {
	setTextChunks(start, end, fontId, setRunFont);
}
void MacText::setTextSlant(int slant, int start, int end) {
	setTextChunks(start, end, slant, setRunSlant);
}

// Changes whole rows, so no run needs cutting, and renders once after the last run rather than
// once per run.
void MacText::setEveryRun(int value, void (*setter)(MacFontRun &, int)) {
	for (MacTextLine &l : _canvas._lines)
		for (MacFontRun &r : l.runs)
			setter(r, value);
	_fullRefresh = true;
	render();
	_contentIsDirty = true;
}

void MacText::setTextFont(int fontId) {
	setEveryRun(fontId, setRunFont);
}
void MacText::setTextSize(int size) {
	setEveryRun(size, setRunSize);
}
void MacText::setTextSlant(int slant) {
	setEveryRun(slant, setRunSlant);
}

// Recolours one row, counted from 0, and leaves the refresh to the caller; setColors() does it
// once after going through the rows.
void MacText::setTextColor(uint32 color, int line) {
	if (line < 0 || line >= _canvas.lineCount()) {
		warning("MacText::setTextColor(): line %d is out of bounds", line);
		return;
	}
	for (MacFontRun &r : _canvas._lines[line].runs)
		r.fgColor = color;
}

void MacText::setColors(uint32 fg, uint32 bg) {
	_canvas._bgColor = bg;
	_canvas._fgColor = fg;
	if (_cursorSurface)
		_cursorSurface->clear(fg);
	for (int i = 0; i < _canvas.lineCount(); i++)
		setTextColor(fg, i);
	_fullRefresh = true;
	render();
	_contentIsDirty = true;
}

void MacText::setDefaultFormatting(uint16 fontId, byte slant, uint16 fontSize, uint16 colorR, uint16 colorG,
                                   uint16 colorB) {
	_defaultFormatting.fontId = fontId;
	_defaultFormatting.slant = slant;
	_defaultFormatting.fontSize = fontSize;
	_defaultFormatting.colorR = colorR;
	_defaultFormatting.colorG = colorG;
	_defaultFormatting.colorB = colorB;
	// The components are 16 bits wide and the colour lookup is given their high bytes: 0xFFFF
	// becomes 0xFF and 0x8000 becomes 0x80.
	_defaultFormatting.fgColor = _wm->findBestColor(colorR >> 8, colorG >> 8, colorB >> 8);
	// The font pointer may still belong to the previous id, size or slant, so it is dropped before
	// the font is asked for again.
	_defaultFormatting.font = nullptr;
	_defaultFormatting.getFont();
}

// Returns a copy of the run at the lower of the two indexes, so changing the result leaves the
// text alone. Without a row or a run to look at, the default formatting stands in.
MacFontRun MacText::getFormattingAt(int start, int end) {
	if (_canvas._lines.empty())
		return _defaultFormatting;
	int row, run, offset;
	getChunkPosFromIndex(std::min(start, end), &row, &run, &offset);
	const MacTextLine &l = _canvas._lines[row];
	if (l.runs.empty())
		return _defaultFormatting;
	return l.runs[run];
}

Common::U32String MacText::getPlainText() {
	Common::U32String res;
	for (const MacTextLine &l : _canvas._lines)
		for (const MacFontRun &r : l.runs)
			res += r.text;
	return res;
}

MacFontRun MacText::getFirstChunkFormatting() {
	for (const MacTextLine &l : _canvas._lines)
		for (const MacFontRun &r : l.runs)
			if (!r.text.empty())
				return r;
	return MacFontRun();
}

int MacText::getNewlinesInString(const Common::U32String &text) {
	int n = 0;
	for (uint i = 0; i < text.size(); i++)
		if (text[i] == '\n')
			n++;
	return n;
}

// Takes off the view's origin and border, then adds the scroll position. With the top at 10, a
// border of 2 and a scroll of 100, y = 30 becomes 118.
void MacText::toCanvas(int x, int y, int &cx, int &cy) const {
	const Common::Point off = getBorderOffset();
	cx = x - _dims.left - off.x;
	cy = y - _dims.top - off.y + _scrollPos;
}

// Counts words from 1 up to the clicked character. The count rises at the first space after a
// word, before the position is compared, so in "ab cd" a click on the space already gives 2, as
// does one on "c".
int MacText::mouseWord(int x, int y) {
	int cx, cy, row, col;
	toCanvas(x, y, cx, cy);
	getRowCol(cx, cy, nullptr, nullptr, &row, &col, nullptr);
	debug(5, "mouseWord: x: %d, y: %d, row: %d, col: %d", cx, cy, row, col);
	int count = 1;
	for (int i = 0; i < _canvas.lineCount(); i++) {
		// Each row starts as if after a space, so leading spaces do not count as the end of a
		// word.
		bool prevSpace = true;
		Common::String word;
		int c = 0;
		for (MacFontRun &r : _canvas._lines[i].runs) {
			const Common::String text = r.getEncodedText();
			for (uint k = 0; k < text.size(); k++) {
				const bool space = text[k] == ' ';
				if (space && !prevSpace) {
					count++;
					debug(5, "mouseWord: word %d: %s", count, word.c_str());
					word.clear();
				}
				if (!space)
					word += text[k];
				prevSpace = space;
				if (i == row && c == col)
					return count;
				c++;
			}
		}
		if (i == row)
			return count;
		// The end of a row also ends a word, unless a trailing space has already counted it.
		if (!prevSpace) {
			count++;
			debug(5, "mouseWord: word %d: <redacted>", count);
		}
	}
	return count;
}

int MacText::mouseItem(int x, int y) {
	int cx, cy, row, col;
	toCanvas(x, y, cx, cy);
	getRowCol(cx, cy, nullptr, nullptr, &row, &col, nullptr);
	int count = 1;
	// Kept across rows, so a comma that ends one row makes the first character of the next the
	// start of a new item. A comma belongs to the item before it: in "a,b" it gives 1 and "b"
	// gives 2.
	bool afterComma = false;
	for (int i = 0; i <= row && i < _canvas.lineCount(); i++) {
		int c = 0;
		for (MacFontRun &r : _canvas._lines[i].runs) {
			const Common::String text = r.getEncodedText();
			for (uint k = 0; k < text.size(); k++) {
				if (afterComma)
					count++;
				afterComma = text[k] == ',';
				if (i == row && c == col)
					return count;
				c++;
			}
		}
	}
	return count;
}

// Turns a row and column into a paragraph number and an offset in that paragraph, both from 0. If
// "abc" wraps into "de", column 1 of the second row gives offset 3 + 1 = 4.
void MacText::findParagraphPos(int cx, int cy, int *paragraph, int *offset) {
	int row, col;
	getRowCol(cx, cy, nullptr, nullptr, &row, &col, nullptr);
	int p = 0, o = 0;
	for (int i = 0; i < row; i++) {
		if (_canvas._lines[i].endsParagraph) {
			p++;
			o = 0;
		} else {
			o += _canvas.lineLength(i);
		}
	}
	if (row < _canvas.lineCount()) {
		// The column is used up run by run, so one beyond the row's text adds no more than the
		// row's length.
		int left = col;
		for (const MacFontRun &r : _canvas._lines[row].runs) {
			const int take = std::min(left, (int)r.text.size());
			o += take;
			left -= take;
		}
	}
	*paragraph = p;
	*offset = o;
}

int MacText::mouseChar(int x, int y) {
	int cx, cy, p, q;
	toCanvas(x, y, cx, cy);
	findParagraphPos(cx, cy, &p, &q);
	debug(5, "mouseChar: x: %d, y: %d, row: %d, col: %d", cx, cy, p, q);
	int n = 1;
	for (int i = 0; i < p && i < _canvas.lineCount(); i++) {
		debug(5, "mouseChar: char %d: \"%s\"", n, _canvas.getTextChunk(i, 0, i, -1, false, true).encode().c_str());
		n += _canvas.lineLength(i) + 1;
	}
	if (p < _canvas.lineCount())
		debug(5, "mouseChar: char %d: \"%s\"", n, _canvas.getTextChunk(p, 0, p, q, false, true).encode().c_str());
	return n + q;
}

int MacText::mouseParagraph(int x, int y) {
	int cx, cy, p, q;
	toCanvas(x, y, cx, cy);
	findParagraphPos(cx, cy, &p, &q);
	return p + 1;
}

// A row with an image answers with the image's title before its runs are looked at. Otherwise the
// clicked run's link is returned, or an empty string when there is none.
Common::U32String MacText::getMouseLink(int x, int y) {
	int cx, cy, row, chunk;
	toCanvas(x, y, cx, cy);
	getRowCol(cx, cy, nullptr, nullptr, &row, nullptr, &chunk);
	if (chunk < 0 || row >= _canvas.lineCount())
		return Common::U32String();
	const MacTextLine &l = _canvas._lines[row];
	if (l.hasImage())
		return l.imageTitle;
	if (chunk < (int)l.runs.size() && !l.runs[chunk].link.empty())
		return Common::U32String(l.runs[chunk].link);
	return Common::U32String();
}

} // namespace Graphics

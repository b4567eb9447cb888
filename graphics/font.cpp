/*
 * Measures, shortens, draws, boxes and wraps text for a font that supplies character widths,
 * kerning, glyph boxes and glyph drawing. The public methods for both string types forward to
 * shared templates, so one change there reaches both. Drawing shortens the text if asked, walks a
 * pen along the characters and, on a managed surface, ends by marking the text's box dirty.
 * Measuring and boxing repeat that walk (kerning, glyph, advance, with 0 as the character before
 * the first), so the walks must stay in step. Wrapping gathers words into lines against a target
 * width, and resampling turns a drawn glyph into a scaled one through coverage sums.
 */
#include "graphics/font.h"

#include "common/endian.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "graphics/managed_surface.h"
#include "graphics/surface.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Graphics {

namespace {

// 8-bit strings hold character codes 0 to 255, never negative chars.
inline uint32 charAt(const Common::String &s, uint i) {
	// Where char is signed, 0xE9 would otherwise widen to 4294967273 instead of 233 and miss its
	// glyph.
	return (byte)s[i];
}
inline uint32 charAt(const Common::U32String &s, uint i) {
	return (uint32)s[i];
}
inline void appendChar(Common::String &s, uint32 c) {
	s += (char)c;
}
inline void appendChar(Common::U32String &s, uint32 c) {
	s += (Common::U32String::value_type)c;
}

// ASCII whitespace only: code points of 128 and above never break a line.
inline bool isWrapSpace(uint32 c) {
	return c == ' ' || (c >= '\t' && c <= '\r');
}

// Widths and positions are summed in 64 bits and clamped where they leave: a damaged font
// may claim advances near the int limits.
inline int clampToInt(int64 v) {
	return (int)CLIP<int64>(v, INT_MIN, INT_MAX);
}

// Sums advances and kerning. The first character is kerned against 0, so an empty string measures
// 0 and the font sees a pair (0, first) at the start.
template<class StringT>
int64 stringWidth64(const Font &font, const StringT &str) {
	int64 width = 0;
	uint32 prev = 0;
	for (uint i = 0; i < str.size(); ++i) {
		const uint32 ch = charAt(str, i);
		width += (int64)font.getCharWidth(ch) + font.getKerningOffset(prev, ch);
		prev = ch;
	}
	return width;
}

template<class StringT>
int stringWidth(const Font &font, const StringT &str) {
	return clampToInt(stringWidth64(font, str));
}

// Gives the pen's start for a text of the given width in the band of w pixels from x. With x 10, w
// 100 and width 41, centred text starts at 10 + 59 / 2 = 39. Text wider than the band starts left
// of x when centred or right aligned. Start and end alignments fall through to left, so callers
// resolve them first with resolveTextAlign.
inline int64 alignedStart(TextAlign align, int64 x, int64 w, int64 width) {
	if (align == kTextAlignCenter)
		return x + (w - width) / 2;
	if (align == kTextAlignRight)
		return x + w - width;
	return x;
}

// Cuts the middle out of a text that is too wide and puts three dots there, keeping a head and a
// tail. With 10-pixel characters, no kerning and w 60, "ABCDEFGH" (80) becomes "A...GH": the head
// may use (60 - 30) / 2 = 15 pixels, which only A fits, and dropping B to F removes the 50 pixels
// in excess.
template<class StringT>
StringT shorten(const Font &font, const StringT &str, int w) {
	StringT s(str);
	int64 width = stringWidth64(font, s);
	const uint n = s.size();
	if (n > 3 && charAt(s, n - 1) == '.' && charAt(s, n - 2) == '.' && charAt(s, n - 3) == '.') {
		if (w >= width)
			return s;
		// Dots already at the end go first, so that the result never carries two ellipses; if the
		// rest then fits, it comes back without dots.
		s.erase(n - 3);
		width = stringWidth64(font, s);
	}
	if (width <= w)
		return s;

	StringT dots;
	for (int i = 0; i < 3; ++i)
		appendChar(dots, '.');
	const int64 e = stringWidth64(font, dots);
	const int64 half = ((int64)w - e) / 2;

	// Stays at the full length if no prefix passes half; otherwise it is the index of the first
	// character that no longer belongs to the head.
	uint cut = s.size();
	int64 sum = 0;
	uint32 prev = 0;
	for (uint i = 0; i < s.size(); ++i) {
		const uint32 ch = charAt(s, i);
		sum += (int64)font.getCharWidth(ch) + font.getKerningOffset(prev, ch);
		if (sum > half) {
			cut = i;
			break;
		}
		prev = ch;
	}
	StringT result;
	for (uint i = 0; i < cut; ++i)
		appendChar(result, charAt(s, i));
	result += dots;

	// Pixels still to remove once the dots are added. When w is less than the width of the dots
	// this exceeds the whole text (kerning aside), so the tail is used up too and the dots alone
	// remain, wider than w.
	int64 need = e + width - w;
	uint end = cut;
	// What follows the cut now stands behind a dot, so its kerning is counted against one.
	prev = '.';
	while (end < s.size()) {
		const uint32 ch = charAt(s, end);
		need -= (int64)font.getCharWidth(ch) + font.getKerningOffset(prev, ch);
		prev = ch;
		++end;
		if (need < 1)
			break;
	}
	for (uint i = end; i < s.size(); ++i)
		appendChar(result, charAt(s, i));
	return result;
}

// Walks the pen over the text and draws each character that lies in the band. The text must
// already be shortened, because the alignment is worked out from its full width. With overflow the
// right limit is ignored, but the left one still holds.
template<class SurfaceT, class StringT>
void drawStringImpl(const Font &font, SurfaceT *dst, const StringT &str, int x, int y, int w, uint32 color,
                    TextAlign align, int deltax, bool overflow, bool clearBox) {
	assert(dst != nullptr);
	const int64 width = stringWidth64(font, str);
	// One pixel of slack: with x 10 and w 20 the limit is 31, so a glyph ending at 30 or 31 is
	// drawn and the first one ending past 31 stops the text.
	const int64 rightBound = (int64)x + w + 1;
	// Glyphs ending left of the band or of the surface are skipped, yet the pen still advances
	// over them so that later glyphs keep their places.
	const int64 leftBound = x >= 0 ? x : 0;
	int64 pos = alignedStart(align, x, w, width) + deltax;
	uint32 prev = 0;
	for (uint i = 0; i < str.size(); ++i) {
		const uint32 ch = charAt(str, i);
		pos += font.getKerningOffset(prev, ch);
		const int64 r = font.getBoundingBox(ch).right;
		if (!overflow && rightBound < pos + r)
			break;
		// A pen beyond the int range is far off every surface.
		if (pos + r >= leftBound && pos >= INT_MIN && pos <= INT_MAX) {
			if (clearBox)
				font.drawCharOnClearBox(dst, ch, (int)pos, y, color);
			else
				font.drawChar(dst, ch, (int)pos, y, color);
		}
		pos += font.getCharWidth(ch);
		prev = ch;
	}
}

template<class StringT>
Common::Rect stringBox(const Font &font, const StringT &str, int x, int y, int w, TextAlign align, int deltax,
                       bool useEllipsis, bool overflow);

// A managed surface also gets the box of the whole text as dirty, when there is a band.
template<class StringT>
inline void markText(const Font &, Surface *, const StringT &, int, int, int, TextAlign, int, bool) {}
// Takes the original text, as stringBox does the shortening again itself. A w of 0 is kept out
// because stringBox reads it as "no band" and would warn about any ellipsis or alignment.
template<class StringT>
inline void markText(const Font &font, ManagedSurface *dst, const StringT &str, int x, int y, int w, TextAlign align,
                     int deltax, bool useEllipsis) {
	if (w != 0)
		dst->addDirtyRect(stringBox(font, str, x, y, w, align, deltax, useEllipsis, false));
}

// Every drawString form: the ellipsis step, the characters, then the dirty box.
template<class SurfaceT, class StringT>
void drawText(const Font &font, SurfaceT *dst, const StringT &str, int x, int y, int w, uint32 color, TextAlign align,
              int deltax, bool useEllipsis, bool overflow, bool clearBox) {
	// Only the text is replaced by its shortened form; x, w and the alignment stay as they are, so
	// the shorter text is aligned anew in the same band.
	drawStringImpl(font, dst, useEllipsis ? shorten(font, str, w) : str, x, y, w, color, align, deltax, overflow,
	               clearBox);
	markText(font, dst, str, x, y, w, align, deltax, useEllipsis);
}

// Joins the boxes of the characters that drawStringImpl would reach, using the same start and
// right limit. A w of 0 means no band: the text starts at x, and ellipsis and alignment are
// ignored with a warning. An empty rectangle comes back when no character counts.
template<class StringT>
Common::Rect stringBox(const Font &font, const StringT &str, int x, int y, int w, TextAlign align, int deltax,
                       bool useEllipsis, bool overflow) {
	StringT s;
	int64 rightBound, start;
	if (w != 0) {
		s = useEllipsis ? shorten(font, str, w) : str;
		rightBound = (int64)x + w + 1;
		start = alignedStart(align, x, w, stringWidth64(font, s));
	} else {
		if (useEllipsis)
			warning("Font::getBoundingBox: Requested ellipsis when no width was specified");
		if (align != kTextAlignLeft)
			warning("Font::getBoundingBox: Requested text alignment when no width was specified");
		s = str;
		// Half the maximum works as "no limit" while leaving room to subtract a negative box.right
		// below without overflow.
		rightBound = INT64_MAX / 2;
		start = x;
	}
	int64 pos = start + deltax;
	bool any = false;
	int64 left = 0, top = 0, right = 0, bottom = 0;
	uint32 prev = 0;
	for (uint i = 0; i < s.size(); ++i) {
		const uint32 ch = charAt(s, i);
		pos += font.getKerningOffset(prev, ch);
		const Common::Rect box = font.getBoundingBox(ch);
		if (!overflow && rightBound - box.right < pos)
			break;
		// Tested against x itself and not against 0, so with a negative x the box also takes in
		// glyphs left of the surface.
		if (pos + box.right >= x) {
			const int64 l = box.left + pos, t = box.top + (int64)y, r = box.right + pos, b = box.bottom + (int64)y;
			// The first box is taken as it is; joining it to the initial zeros would stretch the
			// result to the origin.
			if (!any) {
				left = l, top = t, right = r, bottom = b;
				any = true;
			} else {
				left = MIN(left, l), top = MIN(top, t), right = MAX(right, r), bottom = MAX(bottom, b);
			}
		}
		pos += font.getCharWidth(ch);
		prev = ch;
	}
	if (!any)
		return Common::Rect();
	Common::Rect result;
	result.left = (int16)left, result.top = (int16)top, result.right = (int16)right, result.bottom = (int16)bottom;
	return result;
}

// Breaks text into lines for one wrapText call. It appends to the caller's two arrays in step, so
// an index means the same line in both only if they had equal sizes beforehand.
template<class StringT>
class WordWrapper {
public:
	WordWrapper(const Font &font, Common::Array<StringT> &lines, Common::Array<bool> &breaks)
	    : _font(font), _lines(lines), _breaks(breaks) {}

	// Greedy wrapping. line holds the words already settled, word the pending one with the
	// whitespace before it; each has its width, and lineWidth starts at initWidth for text already
	// standing on the first line. With 10-pixel characters and target 50, "ab cd ef" gives "ab",
	// "cd", "ef": d would bring the first line to 50, and a line must stay below the target.
	// Returns the widest line, 20 here.
	int run(const StringT &str, int target, int initWidth, uint32 mode) {
		const bool onNewlines = (mode & kWrapOnNewlines) != 0;
		const bool keepSpace = (mode & kWrapKeepTrailingSpace) != 0;
		StringT line, word;
		int64 lineWidth = initWidth, wordWidth = 0, maxLine = 0;
		uint32 prev = 0;
		for (uint i = 0; i < str.size(); ++i) {
			uint32 ch = charAt(str, i);
			// "\r\n" and a lone "\r" both count as one newline.
			if (ch == '\r') {
				if (i + 1 < str.size() && charAt(str, i + 1) == '\n')
					++i;
				ch = '\n';
			}
			// Replaced before measuring, so the width of a space is counted and not that of a
			// newline character.
			if (ch == '\n' && !onNewlines)
				ch = ' ';
			const int64 w = (int64)_font.getCharWidth(ch) + _font.getKerningOffset(prev, ch);
			prev = ch;
			const bool space = isWrapSpace(ch);
			// With keepSpace, whitespace is accepted even past the target.
			const bool fits = lineWidth + wordWidth + w < target || (keepSpace && space);
			if (fits && space) {
				// Whitespace settles the pending word and then opens the next one, so a later
				// break can still strip it.
				line += word;
				word.clear();
				if (ch == '\n' && onNewlines) {
					maxLine = MAX(maxLine, lineWidth + wordWidth);
					push(line, false);
					line.clear();
					lineWidth = wordWidth = 0;
				} else {
					lineWidth += wordWidth;
					appendChar(word, ch);
					wordWidth = w;
				}
			} else if (fits) {
				appendChar(word, ch);
				wordWidth += w;
			} else if (space) {
				// The whitespace itself does not fit: the line ends here and the character is
				// dropped. A newline in this place makes one break, not two.
				line += word;
				word.clear();
				maxLine = MAX(maxLine, lineWidth + wordWidth);
				push(line, false);
				line.clear();
				lineWidth = wordWidth = 0;
			} else if (lineWidth > 0) {
				// Only the settled words go out; the pending word moves to the next line. When
				// initWidth is above 0 and the first word does not fit after it, this pushes an
				// empty line, which tells the caller to start on a new one.
				maxLine = MAX(maxLine, lineWidth);
				push(line, false);
				line.clear();
				lineWidth = 0;
				// A line made by wrapping must not begin with the blank that separated the words.
				// The width is measured again because the new first character is kerned against 0.
				while (!word.empty() && isWrapSpace(charAt(word, 0))) {
					word.erase(0, 1);
					wordWidth = stringWidth64(_font, word);
				}
				if (!word.empty()) {
					wordWidth += w;
					appendChar(word, ch);
				} else {
					// Nothing but whitespace was pending, so ch opens the line and its kerning is
					// taken against 0 and not against the dropped blank.
					appendChar(word, ch);
					wordWidth = (int64)_font.getCharWidth(ch) + _font.getKerningOffset(0, ch);
				}
			} else {
				// Nothing is settled on the line, so the word alone reaches the target and has to
				// be split before ch. This is the one place that marks a line as broken inside a
				// word.
				maxLine = MAX(maxLine, wordWidth);
				push(word, true);
				word.clear();
				appendChar(word, ch);
				wordWidth = w;
			}
		}
		line += word;
		// Tests the width and not the text: a final newline adds no empty line after it, while an
		// empty text with initWidth above 0 still yields one empty line.
		if (lineWidth + wordWidth > 0) {
			push(line, false);
			maxLine = MAX(maxLine, lineWidth + wordWidth);
		}
		return clampToInt(maxLine);
	}

private:
	void push(const StringT &s, bool brokenWord) {
		_lines.push_back(s);
		_breaks.push_back(brokenWord);
	}

	const Font &_font;
	Common::Array<StringT> &_lines;
	Common::Array<bool> &_breaks;
};

// Chooses the target width and runs the wrapper. Plain wrapping appends to lines and breaks,
// whereas the even-lines path clears both first. Even lines are given up when the text has
// newlines that must break, since one total width then says nothing about the single lines.
template<class StringT>
int wrapText(const Font &font, const StringT &str, int maxWidth, Common::Array<StringT> &lines,
             Common::Array<bool> &breaks, int initWidth, uint32 mode) {
	WordWrapper<StringT> wrapper(font, lines, breaks);
	if (!(mode & kWrapEvenLines))
		return wrapper.run(str, maxWidth, initWidth, mode);

	bool hasNewline = false;
	// Used for measuring only; it has the newlines as spaces, just as run will see them.
	StringT flat;
	for (uint i = 0; i < str.size(); ++i) {
		uint32 ch = charAt(str, i);
		if (ch == '\r' || ch == '\n') {
			hasNewline = true;
			if (ch == '\r' && i + 1 < str.size() && charAt(str, i + 1) == '\n')
				++i;
			ch = ' ';
		}
		appendChar(flat, ch);
	}
	if ((mode & kWrapOnNewlines) && hasNewline)
		return wrapper.run(str, maxWidth, initWidth, mode);

	const int64 full = (int64)initWidth + stringWidth64(font, flat);
	const int64 spaces = 10 * (int64)font.getCharWidth(' ');
	// The first n of the series (full + 2) / n + spaces that fits the width, found directly:
	// (full + 2) / n <= room holds from n = (full + 2) / (room + 1) + 1 on. When ten spaces
	// alone are wider than the width no n fits; the text is then wrapped at the width itself.
	int target = maxWidth;
	const int64 room = (int64)maxWidth - spaces;
	if (room >= 0) {
		const int64 numerator = full + 2;
		// With maxWidth 320, full 600 and 8-pixel spaces, room is 240 and n is 602 / 241 + 1 = 3,
		// so the target is 602 / 3 + 80 = 280; n = 2 would need 301, more than the room. A
		// negative numerator, possible with a negative initWidth, takes n = 1 so that the divisor
		// stays positive.
		const int64 n = numerator < 0 ? 1 : numerator / (room + 1) + 1;
		target = (int)(numerator / n + spaces);
	}
	lines.clear();
	breaks.clear();
	return wrapper.run(str, target, initWidth, mode);
}

} // namespace

// Turns start and end into a side by reading direction: start is right in right-to-left text.
// Left, right and centre pass through unchanged.
TextAlign resolveTextAlign(TextAlign align, bool rtl) {
	if (align == kTextAlignStart)
		return rtl ? kTextAlignRight : kTextAlignLeft;
	if (align == kTextAlignEnd)
		return rtl ? kTextAlignLeft : kTextAlignRight;
	return align;
}

// No kerning by default. Overrides also receive 0 as the left character at the start of a text.
int Font::getKerningOffset(uint32, uint32) const {
	return 0;
}

// The default box runs from the pen position over the advance width and the full font height.
// Fonts whose glyphs reach outside it need their own version, since clipping and dirty boxes rely
// on it.
Common::Rect Font::getBoundingBox(uint32 chr) const {
	Common::Rect box;
	box.right = (int16)getCharWidth(chr);
	box.bottom = (int16)getFontHeight();
	return box;
}

// Drawing on the raw surface bypasses the dirty tracking, so the glyph's box has to be reported
// afterwards.
void Font::drawChar(ManagedSurface *dst, uint32 chr, int x, int y, uint32 color) const {
	drawChar(&dst->rawSurface(), chr, x, y, color);
	Common::Rect box = getBoundingBox(chr);
	box.translate((int16)x, (int16)y);
	dst->addDirtyRect(box);
}

// Fills the glyph's box with the colour at zero alpha, then draws the glyph in the same colour at
// full alpha. The fill must come first or it would wipe the glyph.
void Font::drawCharOnClearBox(Surface *dst, uint32 chr, int x, int y, uint32 color) const {
	const PixelFormat &f = dst->format;
	// The alpha bits of the format: loss 4 and shift 12 give 0xF000. A loss of 8 means no alpha
	// bits and a mask of 0.
	const uint32 alphaMask = f.aLoss >= 8 ? 0 : ((255u >> f.aLoss) << f.aShift);
	Common::Rect box = getBoundingBox(chr);
	box.translate((int16)x, (int16)y);
	dst->fillRect(box, color & ~alphaMask);
	drawChar(dst, chr, x, y, color | alphaMask);
}

void Font::drawCharOnClearBox(ManagedSurface *dst, uint32 chr, int x, int y, uint32 color) const {
	drawCharOnClearBox(&dst->rawSurface(), chr, x, y, color);
	Common::Rect box = getBoundingBox(chr);
	box.translate((int16)x, (int16)y);
	dst->addDirtyRect(box);
}

int Font::getStringWidth(const Common::String &str) const {
	return stringWidth(*this, str);
}
int Font::getStringWidth(const Common::U32String &str) const {
	return stringWidth(*this, str);
}

Common::String Font::shortenToWidth(const Common::String &str, int w) const {
	return shorten(*this, str, w);
}
Common::U32String Font::shortenToWidth(const Common::U32String &str, int w) const {
	return shorten(*this, str, w);
}

void Font::drawString(Surface *dst, const Common::String &str, int x, int y, int w, uint32 color, TextAlign align,
                      int deltax, bool useEllipsis, bool overflow) const {
	drawText(*this, dst, str, x, y, w, color, align, deltax, useEllipsis, overflow, false);
}

void Font::drawString(Surface *dst, const Common::U32String &str, int x, int y, int w, uint32 color, TextAlign align,
                      int deltax, bool useEllipsis, bool overflow) const {
	drawText(*this, dst, str, x, y, w, color, align, deltax, useEllipsis, overflow, false);
}

void Font::drawString(ManagedSurface *dst, const Common::String &str, int x, int y, int w, uint32 color,
                      TextAlign align, int deltax, bool useEllipsis, bool overflow) const {
	drawText(*this, dst, str, x, y, w, color, align, deltax, useEllipsis, overflow, false);
}

void Font::drawString(ManagedSurface *dst, const Common::U32String &str, int x, int y, int w, uint32 color,
                      TextAlign align, int deltax, bool useEllipsis, bool overflow) const {
	drawText(*this, dst, str, x, y, w, color, align, deltax, useEllipsis, overflow, false);
}

// The clear-box forms differ from drawString only in the last argument, which makes drawStringImpl
// call drawCharOnClearBox for each glyph.
void Font::drawStringOnClearBox(Surface *dst, const Common::String &str, int x, int y, int w, uint32 color,
                                TextAlign align, int deltax, bool useEllipsis, bool overflow) const {
	drawText(*this, dst, str, x, y, w, color, align, deltax, useEllipsis, overflow, true);
}

void Font::drawStringOnClearBox(Surface *dst, const Common::U32String &str, int x, int y, int w, uint32 color,
                                TextAlign align, int deltax, bool useEllipsis, bool overflow) const {
	drawText(*this, dst, str, x, y, w, color, align, deltax, useEllipsis, overflow, true);
}

void Font::drawStringOnClearBox(ManagedSurface *dst, const Common::String &str, int x, int y, int w, uint32 color,
                                TextAlign align, int deltax, bool useEllipsis, bool overflow) const {
	drawText(*this, dst, str, x, y, w, color, align, deltax, useEllipsis, overflow, true);
}

void Font::drawStringOnClearBox(ManagedSurface *dst, const Common::U32String &str, int x, int y, int w, uint32 color,
                                TextAlign align, int deltax, bool useEllipsis, bool overflow) const {
	drawText(*this, dst, str, x, y, w, color, align, deltax, useEllipsis, overflow, true);
}

Common::Rect Font::getBoundingBox(const Common::String &str, int x, int y, int w, TextAlign align, int deltax,
                                  bool useEllipsis, bool overflow) const {
	return stringBox(*this, str, x, y, w, align, deltax, useEllipsis, overflow);
}

Common::Rect Font::getBoundingBox(const Common::U32String &str, int x, int y, int w, TextAlign align, int deltax,
                                  bool useEllipsis, bool overflow) const {
	return stringBox(*this, str, x, y, w, align, deltax, useEllipsis, overflow);
}

int Font::wordWrapText(const Common::String &str, int maxWidth, Common::Array<Common::String> &lines, int initWidth,
                       uint32 mode) const {
	// The wrapper always records breaks, so this form gives it a local array that is thrown away.
	Common::Array<bool> breaks;
	return wrapText(*this, str, maxWidth, lines, breaks, initWidth, mode);
}

int Font::wordWrapText(const Common::U32String &str, int maxWidth, Common::Array<Common::U32String> &lines,
                       int initWidth, uint32 mode) const {
	Common::Array<bool> breaks;
	return wrapText(*this, str, maxWidth, lines, breaks, initWidth, mode);
}

// lineBreaks gains one entry for each line added: true where the line ended inside a word, false
// where it ended at whitespace, a newline or the end of the text.
int Font::wordWrapText(const Common::String &str, int maxWidth, Common::Array<Common::String> &lines,
                       Common::Array<bool> &lineBreaks, int initWidth, uint32 mode) const {
	return wrapText(*this, str, maxWidth, lines, lineBreaks, initWidth, mode);
}

int Font::wordWrapText(const Common::U32String &str, int maxWidth, Common::Array<Common::U32String> &lines,
                       Common::Array<bool> &lineBreaks, int initWidth, uint32 mode) const {
	return wrapText(*this, str, maxWidth, lines, lineBreaks, initWidth, mode);
}

namespace {
// Eight lanes at a time, for the coverage sums and their threshold.
typedef int Ints8 __attribute__((vector_size(32)));
typedef signed char Bytes8 __attribute__((vector_size(8)));
} // namespace

// Draws the glyph into the 8-bit scratch surface, adds up in array how much ink covers each target
// cell, then writes the scaled glyph as 0 and 1 over the top left of the same surface. All reading
// of the source must therefore end before the first result is written. Source and target are
// compared on a common grid: a source pixel is W by H units and a target cell sw by sh, so a fully
// covered cell sums to sw * sh, the scale on which threshold is measured.
void Font::resampleGlyph(Surface *scratch, int *array, int arraySize, int targetWidth, int targetHeight, int x, int y,
                         int threshold, uint32 chr, int srcHeight, int srcWidth, float scale) const {
	assert(scratch && scratch->format.bytesPerPixel == 1);
	for (int row = 0; row < scratch->h; ++row)
		memset(scratch->getBasePtr(0, row), 0, scratch->w);
	drawChar(scratch, chr, x, y, 1);
	// A negative arraySize would turn into a huge size_t, so it counts as 0.
	memset(array, 0, sizeof(int) * (size_t)MAX(arraySize, 0));

	const int sw = srcWidth, sh = srcHeight;
	if (sw <= 0 || sh <= 0)
		return;
	const int W = (int)(sw * scale), H = (int)(sh * scale);
	byte *const pixels = (byte *)scratch->getPixels();
	const int pitch = scratch->pitch;
	const int rows = MIN<int>(sh, scratch->h), cols = MIN<int>(sw, scratch->w);
	// The coverage of target cell (k, m) sums, over the source pixels of ink, their overlap with
	// row k times their overlap with column m: each source row first sums its pixels' column
	// overlaps, then adds them once to each target row it overlaps. A source row is tested eight
	// pixels at a time, so rows and runs without ink cost next to nothing.
	std::vector<int> rowStore((size_t)MAX(targetWidth, 1), 0);
	int *const rowCover = rowStore.data();
	for (int i = 0; i < rows; ++i) {
		const byte *src = pixels + (size_t)i * pitch;
		int lo = 0, hi = 0; // the columns of rowCover in use
		bool ink = false;
		for (int j = 0; j < cols; ++j) {
			if (j + 8 <= cols && READ_UINT64(src + j) == 0) {
				// Together with the loop's own step this moves on by eight pixels.
				j += 7;
				continue;
			}
			// The glyph was drawn with colour 1, so only that value is ink.
			if (src[j] != 1)
				continue;
			// The target columns this pixel touches, the end rounded up. With sw 4 and W 6, pixel
			// 1 covers units 6 to 12 and touches columns 1 and 2, with overlaps of 2 and 4.
			const int mBegin = j * W / sw, mEnd = MIN(((j + 1) * W + sw - 1) / sw, targetWidth);
			if (!ink) {
				lo = mBegin;
				ink = true;
			}
			for (int m = mBegin; m < mEnd; ++m) {
				const int colOverlap = MIN((j + 1) * W, (m + 1) * sw) - MAX(j * W, m * sw);
				if (colOverlap > 0)
					rowCover[m] += colOverlap;
			}
			hi = MAX(hi, mEnd);
		}
		// An empty range means that no overlap was stored, so skipping the clearing at the end of
		// the loop leaves rowCover all zero.
		if (!ink || lo >= hi)
			continue;
		const int kEnd = ((i + 1) * H + sh - 1) / sh;
		for (int k = i * H / sh; k < kEnd; ++k) {
			const int rowOverlap = MIN((i + 1) * H, (k + 1) * sh) - MAX(i * H, k * sh);
			if (rowOverlap <= 0)
				continue;
			int *const out = array + (ptrdiff_t)k * targetWidth;
			// Keeps the writes inside array: rows beyond arraySize get an end at or below 0, and a
			// partly held row is cut short.
			const int end = (int)MIN<int64>(hi, (int64)arraySize - (int64)k * targetWidth);
			int m = lo;
			for (; m + 8 <= end; m += 8) {
				// Copied in and out with memcpy because neither array is known to have the
				// alignment of the vector type.
				Ints8 o, c;
				memcpy(&o, out + m, sizeof(o));
				memcpy(&c, rowCover + m, sizeof(c));
				o += rowOverlap * c;
				memcpy(out + m, &o, sizeof(o));
			}
			for (; m < end; ++m)
				out[m] += rowOverlap * rowCover[m];
		}
		// The next source row needs zeros to add to; only the columns in use were changed.
		memset(rowCover + lo, 0, sizeof(int) * (size_t)(hi - lo));
	}
	// Each target pixel is on where its coverage passes the threshold, eight at a time.
	const int outRows = MIN<int>(targetHeight, scratch->h), outCols = MIN<int>(targetWidth, scratch->w);
	for (int k = 0; k < outRows && outCols > 0; ++k) {
		byte *dst = pixels + (size_t)k * pitch;
		const int64 base = (int64)k * targetWidth;
		// The cells of this row that array really holds; the rest of the row has no coverage and
		// is cleared below.
		const int valid = (int)CLIP<int64>((int64)arraySize - base, 0, outCols);
		const int *cover = array + base;
		int m = 0;
		for (; m + 8 <= valid; m += 8) {
			Ints8 c;
			memcpy(&c, cover + m, sizeof(c));
			// A vector comparison gives -1 in each true lane, and the mask turns that into the
			// pixel value 1.
			const Bytes8 on = __builtin_convertvector(c > threshold, Bytes8) & 1;
			memcpy(dst + m, &on, sizeof(on));
		}
		for (; m < valid; ++m)
			dst[m] = cover[m] > threshold ? 1 : 0;
		memset(dst + valid, 0, (size_t)(outCols - valid));
	}
}

} // namespace Graphics

// The text canvas: parsing of the inline formatting codes, wrapping, tables, image sizes,
// measuring, rendering and the extraction of text between two positions.
#include "common/debug.h"
#include "common/formats/unicode-bidi.h"
#include "common/textconsole.h"
#include "common/tokenizer.h"
#include "graphics/fontman.h"
#include "graphics/fonts/macfont.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/macgui/macgui_constants.h"
#include "graphics/macgui/mactext.h"
#include "graphics/macgui/window_manager.h"

#include <algorithm>

namespace Graphics {

using Char = Common::U32String::value_type;

namespace {

// A code in the text is this character, then kCodeCommand, then a command letter or hex digit with
// its fields. The start character doubled stands for one literal character 1.
const Char kCodeStart = 1;
const Char kCodeCommand = 0x0E;

// Surfaces and rectangles hold 16-bit sizes; so much text is cut at this many pixels.
const int kMaxSurfaceSize = 32767;
// Sizes the codes may ask for; beyond this the font would be larger than any screen.
const int kMaxFontSize = 255;

// Cells hold canvases that parse their own codes; cells in cells end here.
const int kMaxCellNesting = 8;

// Fixed-width hex fields and length-prefixed strings over [pos, end). A field cut off by
// the end marks the reader as cut; non-hex digits count as 0.
struct FieldReader {
	const Char *pos;
	const Char *end;
	bool cut = false;

	// Reads up to the given number of digits, most significant first, so "0c" read as two digits
	// gives 12. When the field is cut off, the digits read so far are returned; callers test `cut`
	// before they use the value.
	uint32 hex(int digits) {
		uint32 v = 0;
		for (int i = 0; i < digits; i++) {
			if (pos >= end) {
				cut = true;
				return v;
			}
			const Char c = *pos++;
			uint32 d = 0;
			if (c >= '0' && c <= '9')
				d = c - '0';
			else if (c >= 'a' && c <= 'f')
				d = c - 'a' + 10;
			else if (c >= 'A' && c <= 'F')
				d = c - 'A' + 10;
			v = v * 16 + d;
		}
		return v;
	}
	// The length comes first as two hex digits, so a string holds at most 255 characters: "03abc"
	// gives "abc" and leaves pos behind the c. If fewer characters remain than announced, none are
	// returned and pos moves to the end.
	Common::U32String string() {
		const uint32 len = hex(2);
		if (cut)
			return Common::U32String();
		if ((uint32)(end - pos) < len) {
			cut = true;
			pos = end;
			return Common::U32String();
		}
		Common::U32String s(pos, len);
		pos += len;
		return s;
	}
};

// Indexed by heading level minus 1 and applied to the default font size, with the fraction cut
// off. For a default of 12 the levels 1 to 6 give 24, 16, 13, 12, 10 and 9.
const double kHeaderFactors[6] = {2.0, 1.41, 1.155, 1.0, 0.894, 0.816};

// Both parts are needed: the table exists as soon as its opening code is parsed, but its surface
// is made by layoutTable(). Until then the line is still measured and drawn as text.
bool isTableLine(const MacTextLine &l) {
	return l.table && l.tableSurface;
}

} // namespace

// Runs.

const Font *MacFontRun::getFont() {
	// The looked-up font is cached in the run, so whoever changes fontId, slant or fontSize must
	// set font to nullptr, or the old font stays in use. A size of 0 asks for 12.
	if (font)
		return font;
	MacFont request(fontId, fontSize ? std::min<int>(fontSize, kMaxFontSize) : 12, slant);
	const Font *fallback = FontMan.getFontByUsage(FontManager::kUsageBigGUI);
	if (fallback)
		request.setFallback(fallback, fallback->getFontName());
	if (wm && wm->_fontMan)
		font = wm->_fontMan->getFont(request);
	if (!font)
		font = fallback;
	return font;
}

// Writes the long formatting code that the default branch of parseText() reads back, so the order
// and widths of the fields must match there. Font 3, slant 1, size 12 in black gives the two
// control characters followed by 0003 01 000c and three times 0000, without the spaces.
Common::String MacFontRun::toString() const {
	return Common::String::format("\001\016%04x%02x%04x%04x%04x%04x", fontId, slant, fontSize, colorR, colorG, colorB);
}

int MacFontRun::getEncoding() {
	if (!wm || (wm->getMode() & MacGUIConstants::kWMModeWin95))
		return Common::kUtf8;
	if (!wm->_fontMan)
		return Common::kCodePageInvalid;
	return wm->_fontMan->getFontEncoding(fontId);
}

// True only when the font manager gives the run's font a real code page. For UTF-8 and for an
// unknown encoding the text is measured and drawn as U32String without conversion.
bool MacFontRun::needsEncoding() {
	const int e = getEncoding();
	return e != Common::kUtf8 && e != Common::kCodePageInvalid;
}

Common::String MacFontRun::getEncodedText() {
	const int e = getEncoding();
	return text.encode(e == Common::kCodePageInvalid ? Common::kUtf8 : (Common::CodePage)e);
}

int MacFontRun::getStringWidth(const Common::U32String &str) {
	const Font *f = getFont();
	if (!f)
		return 0;
	if (needsEncoding())
		return f->getStringWidth(str.encode((Common::CodePage)getEncoding()));
	return f->getStringWidth(str);
}

// Measures each whitespace-separated word alone and keeps the widest. lineWidth() builds minWidth
// from it, and layoutTable() uses that as the least width of a column.
int MacFontRun::getMaxWordWidth(const Common::U32String &str) {
	const Font *f = getFont();
	if (!f)
		return 0;
	int widest = 0;
	if (needsEncoding()) {
		Common::StringTokenizer tok(str.encode((Common::CodePage)getEncoding()), " \t\r\n\f\v");
		while (!tok.empty())
			widest = std::max(widest, f->getStringWidth(tok.nextToken()));
	} else {
		Common::U32StringTokenizer tok(str, Common::U32String(U" \t\r\n\f\v"));
		while (!tok.empty())
			widest = std::max(widest, f->getStringWidth(tok.nextToken()));
	}
	return widest;
}

// Lines.

MacTextLine::~MacTextLine() = default;

// Turns a column of the line, passed in *col, into a run index and a column inside that run. With
// runs of 5 and 3 characters, column 6 becomes run 1, column 1; column 5 is run 1, column 0;
// column 9 is held at the end, run 1, column 3. A line without runs also returns 0, so callers
// must not index runs on that result alone.
int MacTextLine::getChunkNum(int *col) const {
	if (runs.empty()) {
		*col = 0;
		return 0;
	}
	for (size_t i = 0; i < runs.size(); i++) {
		const int len = (int)runs[i].text.size();
		if (*col < len) {
			*col = std::max(*col, 0);
			return (int)i;
		}
		*col -= len;
	}
	*col = (int)runs.back().text.size();
	return (int)runs.size() - 1;
}

// The canvas.

MacTextCanvas::MacTextCanvas() = default;
MacTextCanvas::~MacTextCanvas() = default;
MacTextCanvas::MacTextCanvas(MacTextCanvas &&) noexcept = default;
MacTextCanvas &MacTextCanvas::operator=(MacTextCanvas &&) noexcept = default;

bool MacTextCanvas::isHebrew() const {
	return _wm && _wm->getLanguage() == Common::kLangHebrew;
}

// Inserting into the vector may move every line, so references to lines or runs taken before this
// call are invalid afterwards. Callers go on with an index.
void MacTextCanvas::insertLine(int at, const MacFontRun &format, int indent, int firstIndent) {
	MacTextLine l;
	l.runs.push_back(format.format());
	l.indent = indent;
	l.firstIndent = firstIndent;
	_lines.insert(_lines.begin() + at, std::move(l));
}

// An empty string returns nullptr and leaves the lines and the default formatting as they were.
const Char *MacTextCanvas::parseText(const Common::U32String &s, int line, MacFontRun &defaultFormatting) {
	if (s.empty())
		return nullptr;
	return parseText(s.c_str(), s.c_str() + s.size(), line, defaultFormatting);
}

// Works in segments: text up to the next code or line end is appended to the current line, then
// the code changes `current`, then an empty run in the new format is pushed to take the next
// segment. A line number that is negative or out of range means the last line. The result is the
// position where parsing stopped, which lets a table cell hand the rest of the text back to the
// canvas around it.
const Char *MacTextCanvas::parseText(const Char *s, const Char *end, int line, MacFontRun &defaultFormatting) {
	if (_lines.empty()) {
		_lines.emplace_back();
		_lines.back().runs.push_back(defaultFormatting);
	}
	_defaultFormatting = defaultFormatting;
	int cur = (line < 0 || line >= (int)_lines.size()) ? (int)_lines.size() - 1 : line;
	if (_lines[cur].runs.empty())
		_lines[cur].runs.push_back(_defaultFormatting.format());
	MacFontRun current = _lines[cur].runs.back().format();
	int indentation = 0;
	int firstIndent = _lines[cur].firstIndent;
	bool tableMode = false;
	bool trailingNewline = false;

	const Char *p = s;
	while (true) {
		// Collect one segment.
		Common::U32String buffer;
		bool endsLine = false;
		bool codeFollows = false;
		while (p < end) {
			const Char c = *p;
			if (c == kCodeStart) {
				// The doubled start character must be tested before the single one, or a literal
				// character 1 would be taken for the start of a code.
				if (p + 1 < end && p[1] == kCodeStart) {
					buffer += kCodeStart;
					p += 2;
					continue;
				}
				p++;
				codeFollows = true;
				break;
			}
			if (c == '\n' || c == '\r') {
				p++;
				if (c == '\r' && p < end && *p == '\n')
					p++;
				endsLine = true;
				// Text that ends in a newline gets one more, empty line. For "ab\n" the loop
				// leaves with p at the end, and the code behind the loop adds that second line
				// because of this flag.
				if (p == end && (c == '\n' || p[-1] == '\n'))
					trailingNewline = true;
				// A code right after the line end takes effect before the line is ended.
				if (p < end && *p == kCodeStart && !(p + 1 < end && p[1] == kCodeStart)) {
					p++;
					codeFollows = true;
				}
				break;
			}
			buffer += c;
			p++;
		}

		// A width of -1 means no wrapping and has to stay exactly -1 for appendToLine().
		// Subtracting an indentation of 24 would turn it into -25, which is no longer recognized.
		const int width = _maxWidth < 1 ? _maxWidth : _maxWidth - indentation;
		appendToLine(buffer, &cur, indentation, width);
		// If the text was wrapped, cur is now a continuation line whose firstIndent is 0. Without
		// reading it back, the assignment further down would give that line the bullet's negative
		// offset.
		firstIndent = _lines[cur].firstIndent;

		if (p >= end)
			break;

		// A start character followed by something other than the command character is dropped, and
		// what follows it is read as text. The check above guarantees that p can be read here.
		if (codeFollows && *p == kCodeCommand) {
			FieldReader f{p + 1, end};
			const Char cmd = f.pos < end ? *f.pos : 0;
			bool skipRun = false;
			switch (cmd) {
				case '+':
				case '-': {
					f.pos++;
					const uint32 style = f.hex(2), level = f.hex(1), steps = f.hex(1);
					if (f.cut)
						break;
					// Styles are added bit by bit, so nested codes combine and '-' takes away only
					// the bits it names. The indentation is counted with the size just set: one
					// step at size 12 adds 24 pixels.
					if (cmd == '+') {
						current.slant |= (byte)style;
						if (level >= 1 && level <= 6)
							current.fontSize = (uint16)(_defaultFormatting.fontSize * kHeaderFactors[level - 1]);
						indentation += steps * current.fontSize * 2;
					} else {
						current.slant &= (byte)~style;
						// Level 15, the hex digit f, brings back the default size; other levels
						// leave the size alone here. This comes before the indentation is reduced,
						// so the steps are counted with the restored size.
						if (level == 15)
							current.fontSize = _defaultFormatting.fontSize;
						indentation = std::max(0, indentation - (int)(steps * current.fontSize * 2));
					}
					// A bullet hangs the lines of its own item only: a change of indentation ends it.
					if (steps)
						firstIndent = 0;
					// The cached font still matches the old size and slant; clearing it makes
					// getFont() look it up again.
					current.font = nullptr;
					break;
				}
				case '*': {
					f.pos++;
					const Common::U32String bullet = f.string();
					if (f.cut)
						break;
					// Negative, so the bullet hangs to the left of the text. With an indentation
					// of 24 and a bullet 10 pixels wide, the first line starts at 14 and the
					// wrapped lines, whose firstIndent is 0, start at 24.
					firstIndent = -current.getStringWidth(bullet);
					break;
				}
				case 'T': {
					f.pos++;
					const Char sub = f.pos < end ? *f.pos++ : 0;
					if (sub == 0) {
						f.cut = true;
						break;
					}
					MacTextLine &l = _lines[cur];
					if (sub == 'h') {
						// The table belongs to the current line and replaces one already there.
						// The old surface goes with it, so the line doesn't count as laid out
						// before layoutTable() has run again.
						l.table.reset(new std::vector<MacTextTableRow>());
						l.tableSurface.reset();
						tableMode = true;
					} else if (sub == 'b') {
					} else if (sub == 'r') {
						if (l.table)
							l.table->emplace_back();
					} else if (sub == 'c') {
						const int align = (int)f.hex(2);
						if (f.cut)
							break;
						// Cells without a row to take them, or past the first row's count, are read and
						// dropped.
						MacTextCanvas scratch;
						MacTextCanvas *cell = &scratch;
						// The first row sets the number of columns, and layoutTable() relies on
						// it. If the first row has 3 cells, a fourth cell in a later row goes to
						// the scratch canvas, which still has to parse it so that p gets past its
						// text.
						const bool fits =
						    l.table && !l.table->empty() &&
						    (l.table->size() == 1 || l.table->back().cells.size() < l.table->front().cells.size());
						if (_nesting < kMaxCellNesting) {
							if (fits) {
								l.table->back().cells.emplace_back();
								cell = &l.table->back().cells.back();
							}
							cell->_alignment = align;
							cell->_wm = _wm;
							cell->_owner = _owner;
							cell->_macFontMode = _macFontMode;
							cell->_fgColor = _fgColor;
							cell->_bgColor = _bgColor;
							// Cells are parsed without wrapping, so that layoutTable() first sees
							// the natural width of their lines. It sets the real width once the
							// columns are shared out.
							cell->_maxWidth = -1;
							cell->_nesting = _nesting + 1;
							cell->_inCell = true;
							// The cell reads from the shared text up to its own closing code and
							// returns the position behind it. Its line list is still empty, so the
							// line number passed here is out of range or 0 and ends up as the
							// cell's first line.
							f.pos = cell->parseText(f.pos, end, cur, _defaultFormatting);
							cell->_inCell = false;
						}
					} else if (sub == 'C') {
						// Ends the recursive call made for this cell. On a canvas that isn't
						// parsing a cell, the code has no effect on the table.
						if (_inCell) {
							_lines[cur].width = -1;
							return f.pos;
						}
					} else if (sub == 'B') {
						// The end of the table is the point where all cells are known and the
						// columns can be measured. A table without rows is dropped, and the line
						// goes on as a text line.
						if (l.table && !l.table->empty())
							layoutTable(cur, _maxWidth);
						else
							l.table.reset();
						tableMode = false;
						skipRun = true;
					} else {
						warning("MacText: Unknown table subcommand (%c)", (char)sub);
					}
					break;
				}
				case '[': {
					f.pos++;
					const uint32 r = f.hex(4), g = f.hex(4), b = f.hex(4);
					if (f.cut)
						break;
					current.colorR = r;
					current.colorG = g;
					current.colorB = b;
					if (_wm)
						current.fgColor = _wm->findBestColor(r & 0xff, g & 0xff, b & 0xff);
					break;
				}
				case ']':
					f.pos++;
					current.colorR = _defaultFormatting.colorR;
					current.colorG = _defaultFormatting.colorG;
					current.colorB = _defaultFormatting.colorB;
					current.fgColor = _defaultFormatting.fgColor;
					break;
				case 'i': {
					f.pos++;
					const uint32 percent = f.hex(2);
					// Each call moves the reader on, so the order of these declarations is the
					// order of the fields in the code: path, alternative text, title, size.
					const Common::U32String path = f.string(), alt = f.string(), title = f.string(), size = f.string();
					if (f.cut)
						break;
					MacTextLine &l = _lines[cur];
					l.imagePercent = percent;
					l.imagePath = Common::Path(path.encode(), '/');
					l.imageAlt = alt;
					l.imageTitle = title;
					l.imageSize = Common::U32String(parseImageExtension(size.encode().c_str()));
					l.width = -1;
					break;
				}
				case 'l': {
					f.pos++;
					const Common::U32String link = f.string();
					if (f.cut)
						break;
					// The link stays with the current format until another link code replaces it;
					// one with an empty string ends it.
					current.link = link.encode();
					break;
				}
				case 't': {
					f.pos++;
					const uint32 id = f.hex(4);
					if (f.cut)
						break;
					current.fontId = id == 0xffff ? _defaultFormatting.fontId : (uint16)id;
					current.font = nullptr;
					break;
				}
				// The long form has no letter of its own: cmd is already the first digit of the
				// font id, which is why pos isn't advanced here. That works because none of the
				// command characters above is a hex digit.
				default: {
					const uint32 id = f.hex(4), slant = f.hex(2), size = f.hex(4);
					const uint32 r = f.hex(4), g = f.hex(4), b = f.hex(4);
					if (f.cut)
						break;
					current.fontId = id;
					current.slant = slant;
					current.fontSize = size;
					current.colorR = r;
					current.colorG = g;
					current.colorB = b;
					if (_wm)
						current.fgColor = _wm->findBestColor(r >> 8, g >> 8, b >> 8);
					// With Mac fonts the run looks up its font from the new id, size and slant.
					// Otherwise it keeps the default run's font object, which getFont() returns as
					// long as it is set.
					current.font = _macFontMode ? nullptr : _defaultFormatting.font;
					break;
				}
			}
			// A code cut off by the end of the text is dropped together with its partial fields,
			// and the loop ends. The current line is still completed below.
			if (f.cut) {
				p = end;
				break;
			}
			p = f.pos;
			if (skipRun) {
				// The table stays on its line; what follows starts a line of its own.
				MacTextLine &l = _lines[cur];
				if (isTableLine(l)) {
					l.endsParagraph = true;
					if (p < end) {
						insertLine(cur + 1, current, indentation, firstIndent);
						cur++;
					}
				}
				continue;
			}
		}

		_lines[cur].indent = indentation;
		_lines[cur].firstIndent = firstIndent;
		_lines[cur].runs.push_back(current.format());
		_lines[cur].width = -1;

		if (endsLine) {
			// Between the codes of an open table, line ends only separate the codes in the source
			// and must not start a new line, since the whole table lives on this one.
			if (tableMode)
				continue;
			MacTextLine &l = _lines[cur];
			l.endsParagraph = true;
			if (l.runs.empty())
				l.runs.push_back(_defaultFormatting.format());
			if (p < end || trailingNewline) {
				insertLine(cur + 1, current, indentation, firstIndent);
				cur++;
			}
			if (p >= end)
				return p;
		}
	}

	if (!tableMode) {
		MacTextLine &l = _lines[cur];
		l.endsParagraph = true;
		if (l.runs.empty())
			l.runs.push_back(_defaultFormatting.format());
		if (trailingNewline)
			insertLine(cur + 1, current, indentation, firstIndent);
	} else if (!isTableLine(_lines[cur])) {
		// A table never closed: laid out as far as it goes, or dropped.
		if (_lines[cur].table && !_lines[cur].table->empty())
			layoutTable(cur, _maxWidth);
		else
			_lines[cur].table.reset();
	}
	return end;
}

void MacTextCanvas::appendToLine(const Common::U32String &str, int *line, int indent, int maxWidth) {
	MacTextLine *l = &_lines[*line];
	if (l->runs.empty())
		l->runs.push_back(_defaultFormatting.format());
	// Two codes in a row leave an empty run between them. It is removed here, and the caller then
	// pushes one in the newer format. The only run of a line is kept, because it gives an empty
	// line its font and height.
	if (l->runs.back().text.empty() && str.empty()) {
		if (l->runs.size() > 1) {
			l->runs.pop_back();
			l->width = l->length = -1;
		}
		return;
	}
	if (maxWidth == -1) {
		l->runs.back().text += str;
		l->width = l->length = -1;
		return;
	}
	// Measured before anything is added: the wrapping needs to know how much of the first line is
	// already taken.
	const int w = lineWidth(*line);
	MacFontRun &last = l->runs.back();
	const Font *font = last.getFont();
	Common::Array<Common::U32String> pieces;
	Common::Array<bool> flags;
	if (font)
		font->wordWrapText(str, maxWidth, pieces, flags, w, kWrapOnNewlines);
	if (pieces.empty()) {
		if (w < maxWidth || !font)
			last.text += str;
		l->width = l->length = -1;
		return;
	}
	last.text += pieces[0];
	// Kept for rewrapParagraph(), which puts a space back between two joined lines unless this
	// flag is set.
	l->brokenWord = !flags.empty() && flags[0];
	l->width = l->length = -1;
	// A copy is needed, because the insertions in the loop can move the lines and leave `l` and
	// `last` dangling.
	const MacFontRun format = last.format();
	for (uint i = 1; i < pieces.size(); i++) {
		MacTextLine nl;
		nl.runs.push_back(format);
		nl.runs.back().text = pieces[i];
		nl.indent = indent;
		nl.firstIndent = 0;
		nl.brokenWord = i < flags.size() && flags[i];
		_lines.insert(_lines.begin() + *line + 1, std::move(nl));
		(*line)++;
	}
}

// Gathers the text of the lines as runs, replaces the lines by a single empty one and appends the
// runs again with the current _maxWidth. The position in *row and *col is carried across as a
// character offset from the first gathered line and turned back into a row and column at the end.
void MacTextCanvas::rewrapParagraph(int *row, int *col, MacFontRun &defaultFormatting) {
	_defaultFormatting = defaultFormatting;
	if (_lines.empty())
		return;
	*row = std::max(0, std::min(*row, (int)_lines.size() - 1));
	int start = *row;
	if (start > 0 && !_lines[start - 1].endsParagraph)
		start--;
	int endLine = (int)_lines.size() - 1;
	for (int i = *row; i < (int)_lines.size() - 1; i++)
		if (_lines[i].endsParagraph) {
			endLine = i;
			break;
		}
	int offset = *col;
	for (int i = start; i < *row; i++)
		offset += lineLength(i);

	std::vector<MacFontRun> gathered;
	for (int i = start; i <= endLine; i++) {
		for (const MacFontRun &r : _lines[i].runs) {
			// Wrapping copies the format into every new line, so joining neighbours of equal
			// format keeps the number of runs from growing with each rewrap.
			if (!gathered.empty() && r.equals(gathered.back()))
				gathered.back().text += r.text;
			else
				gathered.push_back(r);
		}
		if (i != endLine && !_lines[i].brokenWord && !gathered.empty())
			gathered.back().text += ' ';
	}
	// Read before the lines are erased; the flag is given to the last of the new lines, whichever
	// that turns out to be.
	const bool ends = _lines[endLine].endsParagraph;
	const int indent = _lines[start].indent, firstIndent = _lines[start].firstIndent;
	_lines.erase(_lines.begin() + start, _lines.begin() + endLine + 1);
	MacTextLine fresh;
	fresh.indent = indent;
	fresh.firstIndent = firstIndent;
	_lines.insert(_lines.begin() + start, std::move(fresh));

	int cur = start;
	for (const MacFontRun &r : gathered) {
		_lines[cur].runs.push_back(r.format());
		_lines[cur].width = _lines[cur].length = -1;
		appendToLine(r.text, &cur, indent, _maxWidth);
	}
	if (_lines[cur].runs.empty())
		_lines[cur].runs.push_back(_defaultFormatting.format());
	_lines[cur].endsParagraph = ends;

	int line = start;
	// Walks the offset down the new lines. With lines of 6 and 5 characters, offset 9 becomes
	// column 3 of the second line, while offset 6 stays at the end of the first, since the
	// comparison is strict. An offset past the end stays on the last line.
	while (line < (int)_lines.size() - 1 && lineLength(line, true) < offset) {
		offset -= lineLength(line);
		line++;
	}
	*row = line;
	*col = offset;
}

// Lays out everything again for a new width: tables through layoutTable(), text one paragraph at a
// time. An unchanged width returns at once, and a negative one is refused with a warning, so -1
// can't be set through this method.
void MacTextCanvas::setMaxWidth(int maxWidth, MacFontRun &defaultFormatting) {
	if (maxWidth == _maxWidth)
		return;
	if (maxWidth < 0) {
		warning("MacTextCanvas::setMaxWidth(): trying to set maxWidth to %d", maxWidth);
		return;
	}
	_defaultFormatting = defaultFormatting;
	_maxWidth = maxWidth;
	int i = 0;
	while (i < (int)_lines.size()) {
		if (isTableLine(_lines[i])) {
			layoutTable(i, maxWidth);
			i++;
			continue;
		}
		int row = i, col = 0;
		rewrapParagraph(&row, &col, _defaultFormatting);
		// Rewrapping has changed the number of lines, so the start of the next paragraph has to be
		// searched for in the new lines. If none is found, this was the last paragraph.
		int next = -1;
		for (int j = i; j < (int)_lines.size() - 1; j++)
			if (_lines[j].endsParagraph) {
				next = j + 1;
				break;
			}
		if (next < 0)
			break;
		i = next;
	}
}

// Measures the cells, shares the width out among the columns, wraps and renders each cell on its
// own surface, then draws the grid and copies the cells into tableSurface. Width 400 with natural
// column widths of 50 and 600: avail is 360, less 10 between the columns leaves 350, the average
// is 175. The first column keeps 50, and the second, being wider than 350, is flexible and gets
// the remaining 300.
void MacTextCanvas::layoutTable(int line, int maxWidth) {
	MacTextLine &l = _lines[line];
	if (!l.table || l.table->empty())
		return;
	std::vector<MacTextTableRow> &rows = *l.table;
	const int n = (int)rows.front().cells.size();
	const int avail = (int)(maxWidth * 0.9);
	std::vector<int> colMax(n, 0), colMin(n, 0), width(n, 0);
	for (MacTextTableRow &row : rows)
		for (int i = 0; i < n && i < (int)row.cells.size(); i++) {
			MacTextCanvas &cell = row.cells[i];
			for (int j = 0; j < cell.lineCount(); j++) {
				colMax[i] = std::max(colMax[i], cell.lineWidth(j));
				colMin[i] = std::max(colMin[i], cell._lines[j].minWidth);
			}
		}
	if (n > 0) {
		int space = avail - (10 * n - 10);
		const int avg = space / n;
		std::vector<bool> flexible(n, false), wrappable(n, false);
		int flexCount = 0;
		for (int i = 0; i < n; i++) {
			// A column whose widest line is as wide as its least width gains nothing from
			// wrapping, so it isn't made to shrink below.
			wrappable[i] = colMax[i] != colMin[i];
			if (colMax[i] > 2 * avg) {
				flexible[i] = true;
				flexCount++;
			} else {
				width[i] = colMax[i];
				space -= width[i];
			}
		}
		// If the flexible columns can't get an average share each, the fixed ones that can wrap
		// give their width back and join in the sharing.
		if ((long)flexCount * avg > space)
			for (int i = 0; i < n; i++)
				if (!flexible[i] && wrappable[i]) {
					flexible[i] = true;
					flexCount++;
					space += width[i];
					width[i] = 0;
				}
		long total = 0;
		for (int i = 0; i < n; i++)
			if (flexible[i]) {
				colMax[i] = std::min(colMax[i], avail);
				total += colMax[i];
			}
		int flexLeft = flexCount;
		for (int i = 0; i < n; i++) {
			if (!flexible[i])
				continue;
			// A total of 0 shares the space equally.
			const long share = total > 0 ? (long)space * colMax[i] / total : (flexLeft > 0 ? space / flexLeft : 0);
			// No column gets less than its least width, even if the space is used up, so the table
			// can become wider than avail.
			width[i] = std::max((int)share, colMin[i]);
			space -= width[i];
			flexLeft--;
		}
		for (int i = 0; i < n; i++)
			width[i] = std::max(width[i], 1);
	}

	std::vector<int> rowHeight(rows.size(), 0);
	for (size_t r = 0; r < rows.size(); r++) {
		for (int i = 0; i < n && i < (int)rows[r].cells.size(); i++) {
			MacTextCanvas &cell = rows[r].cells[i];
			// A text fits only while narrower than its width: the natural width needs one more.
			cell.setMaxWidth(width[i] + 1, _defaultFormatting);
			if (!cell._lines.empty())
				cell.computeTextSize();
			cell.ensureSurfaces();
			cell._surface->clear(_bgColor);
			if (!cell._lines.empty())
				cell.renderLines(0, cell.lineCount());
			rowHeight[r] = std::max(rowHeight[r], cell._textHeight);
		}
	}
	int tableHeight = 1, tableWidth = 1;
	for (int h : rowHeight)
		tableHeight += h + 21;
	// Each column takes its text width, 10 pixels of padding on both sides and one grid line; the
	// initial 1 is the left border. Widths of 50 and 300 give 1 + 71 + 321 = 393. The heights
	// above are added up the same way.
	for (int w : width)
		tableWidth += w + 21;
	const PixelFormat format = _wm ? _wm->getPixelFormat() : PixelFormat::createFormatCLUT8();
	tableWidth = std::min(tableWidth, kMaxSurfaceSize);
	tableHeight = std::min(tableHeight, kMaxSurfaceSize);
	l.tableSurface.reset(new ManagedSurface(tableWidth, tableHeight, format));
	ManagedSurface &ts = *l.tableSurface;
	ts.clear(_bgColor);
	l.height = tableHeight;
	l.width = tableWidth;
	ts.rawSurface().hLine(0, 0, tableWidth - 1, _fgColor);
	ts.rawSurface().vLine(0, 0, tableHeight - 1, _fgColor);
	int y = 1;
	for (size_t r = 0; r < rows.size(); r++) {
		ts.rawSurface().hLine(0, y + rowHeight[r] + 20, tableWidth - 1, _fgColor);
		int x = 1;
		for (int i = 0; i < n; i++) {
			// The vertical lines run over the full height of the table, so drawing them once, with
			// the first row, is enough.
			if (r == 0)
				ts.rawSurface().vLine(x + width[i] + 20, 0, tableHeight - 1, _fgColor);
			if (i < (int)rows[r].cells.size() && rows[r].cells[i]._surface && x + 10 < tableWidth &&
			    y + 10 < tableHeight)
				ts.simpleBlitFrom(*rows[r].cells[i]._surface, Common::Point(x + 10, y + 10));
			x += width[i] + 21;
		}
		y += rowHeight[r] + 21;
	}
	ts.addDirtyRect(Common::Rect(tableWidth, tableHeight));
}

// Measuring.

int MacTextCanvas::lineWidth(int line, bool enforce, int col) {
	if (line < 0 || line >= (int)_lines.size())
		return 0;
	MacTextLine &l = _lines[line];
	if (l.width != -1 && !enforce && col == -1)
		return l.width;
	if (l.hasImage()) {
		const Surface *image = _imageArchive.getImageSurface(l.imagePath);
		// An image line takes the full width. Its length and height hold the size of the scaled
		// picture in pixels, not a character count; renderPass() uses them to scale and center it.
		l.width = _maxWidth;
		if (image) {
			uint16 w = image->w, h = image->h;
			applyImageExtension(l.imageSize, &w, &h, l.imagePercent);
			l.length = w;
			l.height = h;
		} else {
			l.height = 1;
			l.length = 1;
		}
		l.minWidth = l.width;
		return l.width;
	}
	if (isTableLine(l)) {
		l.width = _maxWidth;
		l.height = l.tableSurface->h;
		l.length = _maxWidth;
		l.minWidth = l.width;
		return l.width;
	}
	int width = l.indent + l.firstIndent;
	int height = 0, minWidth = 0, length = 0;
	bool firstNonEmpty = true;
	for (MacFontRun &r : l.runs) {
		if (enforce && _macFontMode)
			r.font = nullptr;
		const int len = (int)r.text.size();
		if (col >= 0 && col < len) {
			const Font *f = r.getFont();
			return width + (f ? r.getStringWidth(r.text.substr(0, col)) : 0);
		}
		if (col >= 0)
			col -= len;
		if (len > 0) {
			const int before = width;
			width += r.getStringWidth(r.text);
			length += len;
			const int word = r.getMaxWordWidth(r.text);
			// The indentation counts only towards the first run with text: with 24 pixels of
			// indentation and a widest word of 40, it asks for 64. Later runs count with their
			// words alone.
			if (firstNonEmpty) {
				minWidth = before + word;
				firstNonEmpty = false;
			} else {
				minWidth = std::max(minWidth, word);
			}
		}
		// Empty runs count too, so that a line without text still gets the height of its font.
		const Font *f = r.getFont();
		if (f)
			height = std::max(height, f->getFontHeight());
	}
	if (col >= 0)
		return width; // past the end: the whole line, measured but not cached
	l.width = width;
	l.height = height;
	l.minWidth = minWidth;
	l.length = length;
	return width;
}

int MacTextCanvas::lineHeight(int line) {
	if (line < 0 || line >= (int)_lines.size())
		return 0;
	// Called for its side effect: it fills the cached height if the line hasn't been measured yet.
	lineWidth(line);
	return _lines[line].height;
}

int MacTextCanvas::lineLength(int line, bool enforce) {
	if (line < 0 || line >= (int)_lines.size())
		return 0;
	MacTextLine &l = _lines[line];
	if (l.length != -1 && !enforce)
		return l.length;
	int len = 0;
	for (const MacFontRun &r : l.runs)
		len += (int)r.text.size();
	l.length = len;
	return len;
}

// For a width of 400 and a line of 100 pixels this gives 299 when aligned right and 150 when
// centered. The 1 taken off on the right makes room for the pixel that renderPass() adds on the
// left.
int MacTextCanvas::lineAlignOffset(int line) {
	const int w = lineWidth(line);
	if (_alignment == kTextAlignRight)
		return std::max(0, _maxWidth - w - 1);
	if (_alignment == kTextAlignCenter)
		return _maxWidth / 2 - w / 2;
	return 0;
}

// Sets the top of each line, which rendering relies on, and the total size, from which
// ensureSurfaces() takes the height. It therefore has to run after the lines change and before
// they are rendered. _lineSpacing is the least distance from one line to the next.
void MacTextCanvas::computeTextSize() {
	_textWidth = 0;
	int y = 0;
	for (int i = 0; i < (int)_lines.size(); i++) {
		_lines[i].top = y;
		_textWidth = std::max(_textWidth, lineWidth(i));
		y += std::max(_lineSpacing, lineHeight(i));
	}
	_textHeight = y;
}

// Image sizes.

Common::String MacTextCanvas::parseImageExtension(const char *text) {
	if (!text || !*text)
		return "0000 0000 0000 ";
	uint32 value[3] = {0, 0, 0};
	char unit[3] = {' ', ' ', ' '};
	int key = -1;
	const char *p = text;
	while (*p) {
		const char c = *p;
		if (c == ' ' || c == '\t' || c == ',' || c == '=') {
			p++;
			continue;
		}
		if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
			if (!strncmp(p, "maxw", 4))
				key = 2;
			else if (c == 'w')
				key = 0;
			else if (c == 'h')
				key = 1;
			else {
				warning("MacTextCanvas: Malformatted image extension: unknown key at '%s'", p);
				return "";
			}
			while (*p && *p != '=')
				p++;
			if (!*p) {
				warning("MacTextCanvas: Malformatted image extension: '=' expected at '%s'", p);
				return "";
			}
			continue;
		}
		if (c >= '0' && c <= '9') {
			if (key < 0) {
				warning("MacTextCanvas: Malformatted image extension: unexpected digit at '%s'", p);
				return "";
			}
			uint32 v = 0;
			while (*p >= '0' && *p <= '9') {
				// Held at 0xffff, so that the value fits the four digits of its field; a longer
				// one would shift the fields behind it.
				v = std::min<uint32>(v * 10 + (*p - '0'), 0xffff);
				p++;
			}
			char u;
			if (*p == '%')
				u = '%';
			else if (*p == 'e')
				u = 'm';
			else if (*p == 'p')
				u = 'p';
			else {
				warning("MacTextCanvas: Malformatted image extension: %% or e[m] or p[x] expected at '%s'", p);
				return "";
			}
			value[key] = v;
			unit[key] = u;
			while (*p && *p != ' ' && *p != '\t' && *p != ',')
				p++;
			// Each number needs a key of its own: in "w=10px 20px" the second number is rejected
			// as unexpected.
			key = -1;
			continue;
		}
		warning("MacTextCanvas: Malformatted image extension: w[idth], h[eight] or maxw[idth] expected at '%s'", p);
		return "";
	}
	return Common::String::format("%04x%c%04x%c%04x%c", value[0], unit[0], value[1], unit[1], value[2], unit[2]);
}

// Changes *w and *h in place from the size of the picture to the size it is shown at. Without a
// usable size, percent of _maxWidth decides: 25 percent of 400 turns a 200x100 picture into
// 100x50.
void MacTextCanvas::applyImageExtension(const Common::U32String &sizeField, uint16 *w, uint16 *h, int percent) {
	const Common::String f = sizeField.encode();
	auto scaleBy = [&](double s) {
		*w = (uint16)(float)(*w * s);
		*h = (uint16)(float)(*h * s);
	};
	// The factors below divide by the width or the height, so an empty picture is left as it is.
	if (*w == 0 || *h == 0)
		return;
	const bool noUnit = f.size() >= 15 && f[4] == ' ' && f[9] == ' ' && f[14] == ' ';
	if (f.size() < 15 || noUnit) {
		scaleBy((double)percent * _maxWidth / 100 / *w);
		return;
	}
	if (f[4] != ' ' && f[9] != ' ' && f[4] != f[9]) {
		warning("MacTextCanvas: Non-matching dimension unitss in image extension: '%s'", f.c_str());
		scaleBy((double)percent * _maxWidth / 100 / *w);
		return;
	}
	auto hexAt = [&](int at) {
		uint32 v = 0;
		for (int i = at; i < at + 4; i++) {
			const char c = f[i];
			v = v * 16 + (c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 0);
		}
		return v;
	};
	const uint32 wv = hexAt(0), mv = hexAt(10);
	uint32 hv = hexAt(5);
	if (f[9] == '%') {
		warning("MacTextCanvas: image height in %% is not supported");
		hv = 0;
	}
	// The units are equal if both are given, so one of them stands for both dimensions.
	const char mode = f[4] != ' ' ? f[4] : f[9];
	const int em = _defaultFormatting.fontSize;
	switch (mode) {
		case '%':
			scaleBy((double)wv * _maxWidth / 100 / *w);
			break;
		case 'm':
			// Given only one dimension, the other follows in proportion; given both, they are
			// taken as they are, even if that distorts the picture. With a font size of 12, a
			// width of 10 turns 200x100 into 120x60. The case for 'p' works the same way in
			// pixels.
			if (wv == 0)
				scaleBy((double)em * hv / *h);
			else if (hv) {
				*w = em * wv;
				*h = em * hv;
			} else
				scaleBy((double)em * wv / *w);
			break;
		case 'p':
			if (wv == 0)
				scaleBy((double)hv / *h);
			else if (hv) {
				*w = wv;
				*h = hv;
			} else
				scaleBy((double)wv / *w);
			break;
		default:
			warning("MacTextCanvas: malformed image extension '%s", f.c_str());
			return;
	}
	const char mu = f[14];
	if (mu == ' ' || mv == 0)
		return;
	int limit;
	if (mu == '%')
		limit = (int)(mv * _maxWidth / 100);
	else if (mu == 'm')
		limit = em * (int)mv;
	else if (mu == 'p')
		limit = (int)mv;
	else {
		warning("MacTextCanvas: unknown max width unit '%c' in image extension '%s'", mu, f.c_str());
		return;
	}
	if (limit <= 0)
		return;
	// The maximum applies to the size worked out above: 400x200 with a limit of 300 becomes
	// 300x150. The height has to be scaled first, while *w still holds the old width.
	if (*w > limit) {
		*h = (uint16)(float)(*h * (float)limit / *w);
		*w = limit;
	}
}

// Rendering.

void MacTextCanvas::ensureSurfaces() {
	const PixelFormat format = _wm ? _wm->getPixelFormat() : PixelFormat::createFormatCLUT8();
	const PixelFormat clut8 = PixelFormat::createFormatCLUT8();
	// Surfaces are at least one pixel each way.
	const int w = std::max(1, std::min(_maxWidth, kMaxSurfaceSize)),
	          h = std::max(1, std::min(_textHeight, kMaxSurfaceSize));
	if (!_surface) {
		_surface.reset(new ManagedSurface(w, h, format));
		_boxMask.reset(new ManagedSurface(w, h, clut8));
		_boxMask->clear(0);
		_glyphMask.reset(new ManagedSurface(w, h, clut8));
		_glyphMask->clear(0);
		if (_shadowOffset)
			_shadowSurface.reset(new ManagedSurface(w, h, format));
		return;
	}
	if (_surface->w >= w && _surface->h >= h)
		return;
	auto grow = [&](std::unique_ptr<ManagedSurface> &s, const PixelFormat &f, uint32 fill) {
		ManagedSurface *n = new ManagedSurface(std::max<int>(w, s ? s->w : 0), std::max<int>(h, s ? s->h : 0), f);
		n->clear(fill);
		if (s)
			n->simpleBlitFrom(*s, Common::Point(0, 0));
		s.reset(n);
	};
	grow(_surface, format, _bgColor);
	if (_shadowOffset)
		grow(_shadowSurface, format, _bgColor);
	grow(_glyphMask, clut8, 0);
	grow(_boxMask, clut8, 0);
}

// Both ends are inclusive and held to the existing lines, so passing lineCount() as the end is
// fine. The lines need their tops from computeTextSize().
void MacTextCanvas::renderLines(int from, int to) {
	if (_lines.empty())
		return;
	ensureSurfaces();
	to = std::min(to, (int)_lines.size() - 1);
	from = std::max(from, 0);
	if (from > to)
		return;
	const int top = _lines[from].top;
	const int bottom = _lines[to].top + lineHeight(to);
	if (top < _surface->h && std::min<int>(bottom, _surface->h) > top) {
		const Common::Rect band(0, top, _surface->w, std::min<int>(bottom, _surface->h));
		_surface->rawSurface().fillRect(band, _bgColor);
		_surface->addDirtyRect(band);
	}
	if (_shadowOffset && _shadowSurface)
		renderPass(from, to, _shadowSurface.get(), _wm ? _wm->_colorBlack : 0, false);
	// The same lines are drawn several times: the glyphs into one mask, the rectangles behind the
	// runs into the other, and last, with no target, onto the visible surface in each run's own
	// color.
	renderPass(from, to, _glyphMask.get(), 255, false);
	renderPass(from, to, _boxMask.get(), 255, true);
	renderPass(from, to, nullptr, 0, false);
}

void MacTextCanvas::renderPass(int from, int to, ManagedSurface *target, uint32 color, bool boxesOnly) {
	ManagedSurface *dst = target ? target : _surface.get();
	const int limit = std::min(_maxWidth, _textWidth);
	const bool hebrew = isHebrew();
	for (int k = from; k <= to; k++) {
		const int i = hebrew ? to - (k - from) : k;
		MacTextLine &l = _lines[i];
		if (l.top >= dst->h)
			continue;
		if (l.hasImage()) {
			// Images and tables go only onto the visible surface and leave nothing in the masks or
			// the shadow.
			if (target || boxesOnly)
				continue;
			const Surface *image = _imageArchive.getImageSurface(l.imagePath, l.length, l.height);
			if (image)
				dst->blitFrom(*image, Common::Point((l.width - l.length) / 2, l.top));
			continue;
		}
		if (isTableLine(l)) {
			if (!target && !boxesOnly)
				dst->simpleBlitFrom(*l.tableSurface, Common::Point(0, l.top));
			continue;
		}
		int x = lineAlignOffset(i) + l.indent + l.firstIndent + 1;
		// Runs of different fonts share one baseline. If the largest ascent in the line is 20, a
		// run with an ascent of 12 is drawn 8 pixels lower. A negative ascent is replaced by the
		// font height.
		int ascent = 0;
		for (MacFontRun &r : l.runs) {
			const Font *f = r.getFont();
			if (f)
				ascent = std::max(ascent, f->getFontAscent() < 0 ? f->getFontHeight() : f->getFontAscent());
		}
		const int n = (int)l.runs.size();
		for (int k2 = 0; k2 < n; k2++) {
			// x always moves from left to right, so for Hebrew the runs are taken from last to
			// first, which puts the first one at the right.
			MacFontRun &r = l.runs[hebrew ? n - 1 - k2 : k2];
			if (r.text.empty())
				continue;
			const Font *f = r.getFont();
			if (!f)
				continue;
			const int runAscent = f->getFontAscent() < 0 ? f->getFontHeight() : f->getFontAscent();
			const int y = l.top + (ascent - runAscent);
			const uint32 c = target ? color : r.fgColor;
			int advance;
			if (r.needsEncoding()) {
				const Common::String enc = r.getEncodedText();
				advance = f->getStringWidth(enc);
				if (!boxesOnly)
					f->drawString(dst, enc, x, y, limit, c, kTextAlignLeft, 0, true);
			} else {
				advance = f->getStringWidth(r.text);
				if (!boxesOnly) {
					Common::BidiText bidi(r.text, hebrew ? 2 : 0);
					f->drawString(dst, bidi.visual(), x, y, limit, c, kTextAlignLeft, 0, true);
				}
			}
			if (boxesOnly) {
				// The box is clipped to the surface first, since a run may start left of it or
				// reach beyond its edges.
				const int left = std::max(0, x), top = std::max(0, y);
				const int right = std::min<int>(dst->w, x + advance),
				          bottom = std::min<int>(dst->h, y + f->getFontHeight());
				if (right > left && bottom > top) {
					const Common::Rect box(left, top, right, bottom);
					dst->rawSurface().fillRect(box, 255);
					dst->addDirtyRect(box);
				}
			}
			x += advance;
		}
	}
}

// Extraction.

Common::U32String MacTextCanvas::getTextChunk(int startRow, int startCol, int endRow, int endCol, bool formatted,
                                              bool newlines) {
	Common::U32String res;
	if (_lines.empty())
		return res;
	const int last = (int)_lines.size() - 1;
	if (endRow == -1)
		endRow = last;
	startRow = std::max(0, std::min(startRow, last));
	endRow = std::max(0, std::min(endRow, last));
	if (endCol == -1)
		endCol = lineLength(endRow);
	if (endRow < startRow)
		return res;
	Common::String lastCode;
	bool haveCode = false;
	auto addCode = [&](const MacFontRun &r) {
		if (!formatted)
			return;
		const Common::String code = r.toString();
		// A code is written only where the format differs from the last one written, so runs that
		// differ in nothing toString() records share one code.
		if (!haveCode || code != lastCode) {
			res += Common::U32String(code, Common::kISO8859_1);
			lastCode = code;
			haveCode = true;
		}
	};
	// The part [from, to) of one row; to -1 is its end.
	auto takeRow = [&](int row, int from, int to, bool single, const char *what) {
		for (const MacFontRun &r : _lines[row].runs) {
			const int len = (int)r.text.size();
			if (len == 0) {
				// Within a single row an empty run still writes its code, so copying from an empty
				// line keeps its format.
				if (single)
					addCode(r);
				continue;
			}
			if (to != -1 && to <= 0)
				break;
			if (from >= len) {
				from -= len;
				if (to != -1)
					to -= len;
				continue;
			}
			const int a = std::max(from, 0);
			const int b = to == -1 ? len : std::min(to, len);
			if (b > a) {
				addCode(r);
				const Common::U32String piece = r.text.substr(a, b - a);
				res += piece;
				debugNoNewline(5, "MacTextCanvas::getTextChunk: %srow %d, startCol %d, endCol %d - %s\n", what, row, a,
				               b, piece.encode().c_str());
			}
			from = 0;
			if (to != -1)
				to -= len;
		}
	};
	if (startRow == endRow) {
		takeRow(startRow, startCol, endCol, true, "");
		return res;
	}
	takeRow(startRow, startCol, -1, false, "(topline) ");
	if (newlines && _lines[startRow].endsParagraph)
		res += '\n';
	for (int row = startRow + 1; row < endRow; row++) {
		takeRow(row, 0, -1, false, "(midline) ");
		if (newlines && _lines[row].endsParagraph)
			res += '\n';
	}
	takeRow(endRow, 0, endCol, false, "(endline) ");
	return res;
}

} // namespace Graphics

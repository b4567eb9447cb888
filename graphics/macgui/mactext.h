#ifndef GRAPHICS_MACGUI_MACTEXT_H
#define GRAPHICS_MACGUI_MACTEXT_H

// Styled text of the toolkit. The text canvas turns text carrying inline formatting codes
// into wrapped lines of formatted runs (with tables and image lines) and renders them into
// its own surfaces; MacText is the widget over it, which composes the rendered text into its
// surface, answers where a point lies in the text and fills itself from Markdown.
//
// A code is U+0001 U+000E and a command; U+0001 U+0001 is a literal U+0001 and U+0001 before
// anything else starts a new run. Codes come from the clipboard, translations and Markdown,
// so none of them ends the program: what cannot be understood is warned about or ignored.

#include "common/encoding.h"
#include "common/path.h"
#include "common/str.h"
#include "common/ustr.h"
#include "graphics/font.h"
#include "graphics/macgui/image_archive.h"
#include "graphics/macgui/widget.h"
#include "graphics/macgui/window_border.h"
#include "graphics/managed_surface.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Graphics {

class MacFont;
class MacText;
class MacTextCanvas;
class MacWindowManager;

// One run of characters in one format.
struct MacFontRun {
	Common::U32String text;
	uint16 fontId = 0;
	byte slant = 0;
	uint16 fontSize = 0;
	uint16 colorR = 0, colorG = 0, colorB = 0;
	uint32 fgColor = 0;
	const Font *font = nullptr; // resolved on first use
	MacWindowManager *wm = nullptr;
	Common::String link;

	MacFontRun() = default;
	MacFontRun(MacWindowManager *w, uint16 id, byte s, uint16 size, uint16 r, uint16 g, uint16 b)
	    : fontId(id), slant(s), fontSize(size), colorR(r), colorG(g), colorB(b), wm(w) {}

	const Font *getFont();
	Common::String toString() const;
	bool equals(const MacFontRun &other) const {
		return fontId == other.fontId && slant == other.slant && fontSize == other.fontSize && colorR == other.colorR &&
		       colorG == other.colorG && colorB == other.colorB;
	}
	int getEncoding();
	bool needsEncoding();
	Common::String getEncodedText();
	int getStringWidth(const Common::U32String &str);
	int getMaxWordWidth(const Common::U32String &str);
	// The run with its text emptied: the format alone.
	MacFontRun format() const {
		MacFontRun r = *this;
		r.text.clear();
		return r;
	}
};

struct MacTextTableRow;

struct MacTextLine {
	int width = -1, height = -1, minWidth = -1;
	int top = 0;
	int length = -1; // characters; for an image line the scaled image width
	bool endsParagraph = false;
	bool brokenWord = false;
	int indent = 0;
	int firstIndent = 0;
	Common::Path imagePath;
	Common::U32String imageAlt, imageTitle, imageSize;
	uint16 imagePercent = 50;
	std::unique_ptr<std::vector<MacTextTableRow>> table;
	std::unique_ptr<ManagedSurface> tableSurface;
	std::vector<MacFontRun> runs;

	MacTextLine() = default;
	MacTextLine(MacTextLine &&) noexcept = default;
	MacTextLine &operator=(MacTextLine &&) noexcept = default;
	~MacTextLine();

	// The run for a column; *col becomes the offset within it.
	int getChunkNum(int *col) const;
	bool hasImage() const { return !imagePath.empty(); }
};

class MacTextCanvas {
public:
	MacTextCanvas();
	~MacTextCanvas();
	MacTextCanvas(MacTextCanvas &&) noexcept;
	MacTextCanvas &operator=(MacTextCanvas &&) noexcept;

	// Parses the text into the line (-1: the last one) and returns where it stopped: the
	// end, or just after a cell's closing code.
	const Common::U32String::value_type *parseText(const Common::U32String::value_type *s,
	                                               const Common::U32String::value_type *end, int line,
	                                               MacFontRun &defaultFormatting);
	const Common::U32String::value_type *parseText(const Common::U32String &s, int line, MacFontRun &defaultFormatting);
	void appendToLine(const Common::U32String &str, int *line, int indent, int maxWidth);
	void rewrapParagraph(int *row, int *col, MacFontRun &defaultFormatting);
	void setMaxWidth(int maxWidth, MacFontRun &defaultFormatting);
	void layoutTable(int line, int maxWidth);
	void computeTextSize();
	void computeTextSizeGuarded() {
		if (!_lines.empty())
			computeTextSize();
	}

	int lineWidth(int line, bool enforce = false, int col = -1);
	int lineHeight(int line);
	int lineLength(int line, bool enforce = false);
	int lineAlignOffset(int line);
	Common::U32String getTextChunk(int startRow, int startCol, int endRow, int endCol, bool formatted = false,
	                               bool newlines = true);

	void ensureSurfaces();
	void renderLines(int from, int to);
	void renderLinesGuarded(int from, int to) {
		if (!_lines.empty())
			renderLines(from, to);
	}

	static Common::String parseImageExtension(const char *text);
	void applyImageExtension(const Common::U32String &sizeField, uint16 *w, uint16 *h, int percent);

	void clearLines() { _lines.clear(); }
	int lineCount() const { return (int)_lines.size(); }

	std::vector<MacTextLine> _lines;
	std::unique_ptr<ManagedSurface> _surface, _shadowSurface, _glyphMask, _boxMask;
	int _maxWidth = 0;
	int _textWidth = 0, _textHeight = 0;
	int _alignment = kTextAlignLeft;
	int _lineSpacing = 0;
	int _shadowOffset = 0;
	MacWindowManager *_wm = nullptr;
	uint32 _fgColor = 0, _bgColor = 0;
	bool _macFontMode = true;
	MacText *_owner = nullptr;
	MacFontRun _defaultFormatting;
	ImageArchive _imageArchive;
	int _nesting = 0;     // cells in cells below this canvas's parse
	bool _inCell = false; // a cell's closing code ends the parse

private:
	void renderPass(int from, int to, ManagedSurface *target, uint32 color, bool boxesOnly);
	void insertLine(int at, const MacFontRun &format, int indent, int firstIndent);
	bool isHebrew() const;
};

struct MacTextTableRow {
	std::vector<MacTextCanvas> cells;
	int height = -1;
};

class MacText : public MacWidget {
public:
	MacText(MacWidget *parent, int x, int y, int w, int h, MacWindowManager *wm, const Common::U32String &s,
	        const MacFont *macFont, uint32 fgcolor, uint32 bgcolor, int maxWidth, TextAlign textAlignment,
	        int interlinear, uint16 border, uint16 gutter, uint16 boxShadow, uint16 textShadow, bool fixedDims,
	        bool scrollBar);
	MacText(const Common::U32String &s, MacWindowManager *wm, const MacFont *macFont, uint32 fgcolor, uint32 bgcolor,
	        int maxWidth, TextAlign textAlignment, int interlinear, bool fixedDims, bool scrollBar);
	MacText(const Common::U32String &s, MacWindowManager *wm, const Font *font, uint32 fgcolor, uint32 bgcolor,
	        int maxWidth, TextAlign textAlignment, int interlinear, bool fixedDims, bool scrollBar);
	~MacText() override;

	bool needsRedraw() override { return _contentIsDirty || _cursorDirty; }
	void setActive(bool active) override;
	bool processEvent(Common::Event &event) override;
	void setEditable(bool editable);
	bool draw(ManagedSurface *g, bool forceRedraw = false) override;
	bool draw(bool forceRedraw = false) override;
	void setColors(uint32 fg, uint32 bg) override;
	virtual void resize(int w, int h);
	Common::Point getBorderOffset() const { return Common::Point(_border + _gutter, _border + _gutter / 2); }

	// Text content.
	void setText(const Common::U32String &str);
	void appendText(const Common::U32String &str, int fontId, int fontSize, int fontSlant, uint16 r, uint16 g, uint16 b,
	                bool skipAdd = false);
	void appendText(const Common::U32String &str, int fontId, int fontSize, int fontSlant, bool skipAdd = false) {
		appendText(str, fontId, fontSize, fontSlant, 0, 0, 0, skipAdd);
	}
	void appendText(const Common::U32String &str, const Font *font, uint16 r, uint16 g, uint16 b, bool skipAdd = false);
	void appendTextDefault(const Common::U32String &str, bool skipAdd = false);
	void appendTextDefault(const Common::String &str, bool skipAdd = false) {
		appendTextDefault(Common::U32String(str.c_str()), skipAdd);
	}
	void clearText();
	void setMarkdownText(const Common::U32String &str);
	// The colour the next setMarkdownText gives links (blue unless set).
	void setMarkdownLinkColor(uint8 r, uint8 g, uint8 b) {
		_linkRed = r;
		_linkGreen = g;
		_linkBlue = b;
	}
	const Common::U32String &getText() const { return _str; }

	// Layout and size.
	void setMaxWidth(int maxWidth);
	void setLineSpacing(int interLinear);
	void setAlignOffset(TextAlign align);
	int getLineCount() const { return _canvas.lineCount(); }
	int getLineHeight(int line) { return _canvas.lineHeight(line); }
	int getLastLineWidth();
	int getTextHeight() const { return _canvas._textHeight; }
	int getTextWidth() const { return _canvas._textWidth; }
	void getRowCol(int x, int y, int *sx, int *sy, int *row, int *col, int *chunk);
	void getChunkPosFromIndex(int index, int *row, int *chunk, int *offset);
	// Pictures of image lines come from this ZIP archive.
	bool setImageArchive(const Common::Path &name) { return _canvas._imageArchive.setImageArchive(name); }

	void scroll(int delta);

	// Drawing.
	void render();
	void drawToSurface(ManagedSurface *g, int x, int y, int w, int h, int xoff, int yoff);
	void drawRegion(ManagedSurface *g, int x, int y, int w, int h, int xoff, int yoff);
	void drawToPoint(ManagedSurface *g, Common::Rect srcRect, Common::Point dstPoint);
	void drawToPoint(ManagedSurface *g, Common::Point dstPoint);

	// Formatting.
	void setTextChunks(int start, int end, int param, void (*callback)(MacFontRun &, int));
	void setTextColor(uint32 color, int start, int end);
	void setTextSize(int size, int start, int end);
	void setTextFont(int fontId, int start, int end);
	void setTextSlant(int slant, int start, int end);
	void setTextFont(int fontId);
	void setTextSize(int size);
	void setTextSlant(int slant);
	void setTextColor(uint32 color, int line);
	void setDefaultFormatting(uint16 fontId, byte slant, uint16 fontSize, uint16 colorR, uint16 colorG, uint16 colorB);
	MacFontRun getFormattingAt(int start, int end);
	int getTextSize(int start, int end) { return getFormattingAt(start, end).fontSize; }
	uint32 getTextColor(int start, int end) { return getFormattingAt(start, end).fgColor; }
	int getTextFont(int start, int end) { return getFormattingAt(start, end).fontId; }
	int getTextSlant(int start, int end) { return getFormattingAt(start, end).slant; }

	// Queries.
	Common::U32String getTextChunk(int startRow, int startCol, int endRow, int endCol, bool formatted = false,
	                               bool newlines = true) {
		return _canvas.getTextChunk(startRow, startCol, endRow, endCol, formatted, newlines);
	}
	Common::U32String getPlainText();
	Common::U32String getEditedString() { return _canvas.getTextChunk(0, 0, -1, -1, false, true); }
	MacFontRun getFirstChunkFormatting();
	static int getNewlinesInString(const Common::U32String &text);
	int mouseWord(int x, int y);
	int mouseItem(int x, int y);
	int mouseChar(int x, int y);
	int mouseParagraph(int x, int y);
	Common::U32String getMouseLink(int x, int y);
	void findParagraphPos(int cx, int cy, int *paragraph, int *offset);

	// Editing (the caret, keys and the clipboard).
	void updateCursorPos();
	void undrawCursor();
	static void cursorTimerHandler(void *refCon);
	void insertChar(byte ch, int *row, int *col);
	void addNewLine(int *row, int *col);
	void deletePreviousChar(int *row, int *col);
	void insertTextFromClipboard();

	// The selection. Its two ends are kept in the order they were made.
	void startMarking(int x, int y);
	void updateTextSelection(int x, int y);
	void setSelection(int pos, bool start);
	void setSelRange(int selStart, int selEnd) {
		_savedSelStart = selStart;
		_savedSelEnd = selEnd;
	}
	void clearSelection();
	Common::U32String getSelection(bool formatted = false, bool newlines = true);
	Common::U32String cutSelection();
	void deleteSelection();
	bool isCutAllowed() const { return _selectedText.startRow >= 0 && _selectedText.endRow >= 0; }
	int getSelectionIndex(bool start);
	void drawSelection(int xoff, int yoff);
	bool hasSelection() const { return _selectedText.endY != -1; }

	void removeLastLine();
	// Every appended text ends with a line feed (the text window's lines).
	bool _appendEndsLine = false;

	int _cursorX = 0, _cursorY = 0;
	// Flipped by the caret timer on the timer's thread.
	std::atomic<bool> _cursorState{false};
	int _cursorRow = 0, _cursorCol = 0;
	std::atomic<bool> _cursorDirty{false};
	Common::Rect _cursorRect;
	bool _cursorOff = false;
	bool _selectable = false;
	int _scrollPos = 0;
	bool _fullRefresh = true;
	Common::U32String _str;
	const MacFont *_macFont = nullptr;
	bool _fixedDims = false;
	bool _scrollBar = false;
	MacWindowBorder _scrollBorder;
	ManagedSurface _borderSurface;
	ManagedSurface _borderMask;
	int _savedSelEnd = -1, _savedSelStart = -1;
	MacTextCanvas _canvas;
	MacFontRun _defaultFormatting;
	MacFontRun _currentFormatting;
	std::unique_ptr<ManagedSurface> _cursorSurface, _cursorSurface2;
	std::unique_ptr<ManagedSurface> _glyphMaskSurface, _boxMaskSurface;
	bool _inTextSelection = false;
	struct {
		int startX = -1, startY = -1, endX = -1, endY = -1;
		int startRow = -1, startCol = -1, endRow = -1, endCol = -1;
	} _selectedText;
	bool _selectionIsDirty = false;
	bool _restoreSelection = true;

private:
	void init(uint32 fgcolor, uint32 bgcolor, int maxWidth, TextAlign textAlignment, int interlinear, uint16 textShadow,
	          bool macFontMode);
	void setupScrollBar(bool enable);
	void updateBorderSurfaces(int w, int h);
	void recomputeDimensions();
	void appendInCurrentFormat(const Common::U32String &str, bool skipAdd);
	void appendTextInternal(const Common::U32String &str, int oldLen);
	void setEveryRun(int value, void (*setter)(MacFontRun &, int));
	void recreateComposeSurface();
	void recreateMaskSurfaces();
	void drawSubSurface(ManagedSurface *dst, ManagedSurface *src, ManagedSurface *borderSrc, int x, int y, int w, int h,
	                    int xoff, int yoff, uint32 fill, uint32 key);
	void toCanvas(int x, int y, int &cx, int &cy) const;
	void deletePreviousCharInternal(int *row, int *col);
	MacGUIConstants::WindowClick scrollBarHit(int x, int y);
	void editKey(Common::Event &event, bool &consumed);
	void setCaretBlinking(bool on);
	bool _blinking = false;
	uint8 _linkRed = 0, _linkGreen = 0, _linkBlue = 0xff;
};

} // namespace Graphics

#endif

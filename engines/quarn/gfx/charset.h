#ifndef ENGINES_QUARN_GFX_CHARSET_H
#define ENGINES_QUARN_GFX_CHARSET_H

// The charset renderers: every line of game text is measured, broken and drawn through the
// engine's one renderer, chosen at start-up by version and platform. The classic renderer
// draws the charsets of versions 4 to 6 and the HE games; the others serve the older versions,
// the NES, the PC-Engine and the FM-Towns (the Macintosh fonts' renderer is in charset_mac.h).
//
// Texts are read with their size: escapes carry argument bytes that may be 0, so a text's end
// is only known from its buffer.

#include "common/language.h"
#include "common/rect.h"
#include "common/serializer.h"
#include "common/types.h"
#include "graphics/surface.h"

namespace Quarn {

class QuarnEngine;
struct VirtScreen;

// Reads a text of a known size; past its end it reads zeros.
struct TextCursor {
	TextCursor(const byte *t, uint s) : text(t), size(s) {}
	byte at(uint i) const { return i < size ? text[i] : 0; }
	byte peek() const { return at(pos); }
	byte next() { return at(pos++); }
	void skip(uint n) { pos += n; }
	int le16() {
		const int v = at(pos) | at(pos + 1) << 8;
		pos += 2;
		return v;
	}

	const byte *text;
	uint size;
	uint pos = 0;
};

class CharsetRenderer {
public:
	explicit CharsetRenderer(QuarnEngine *vm) : _vm(vm) {}
	virtual ~CharsetRenderer() {}

	// Draws one character at the pen into the virtual screen of the pen's row and advances it.
	virtual void printChar(int chr, bool ignoreCharsetMask) = 0;
	// Draws one character at x, y of any surface; the pen stays.
	virtual void drawChar(int /*chr*/, Graphics::Surface & /*s*/, int /*x*/, int /*y*/) {}
	// The width of the line that starts the text, in pixels.
	virtual int getStringWidth(int arg, const byte *text, uint size);
	virtual void setCurID(int32 id) = 0;
	virtual int getFontHeight() = 0;
	virtual int getCharHeight(byte /*chr*/) { return getFontHeight(); }
	virtual int getCharWidth(uint16 chr) = 0;
	// shadowFlag: the text lies on the room screen (the EGA Loom's outlined colours ask it).
	virtual void setColor(byte color, bool shadowFlag = false);
	virtual byte getColor() { return _color; }
	virtual void setShadowMode(int /*mode*/) {}

	// Breaks the message from pos on in place so that no line passes maxwidth; size is the
	// buffer's, which a Korean break may grow the text into.
	void addLinebreaks(int arg, byte *str, int pos, int maxwidth, uint size);
	// The colour the render mode shows for the text colour.
	void translateColor();
	void saveLoadWithSerializer(Common::Serializer &s);

	// The rectangle of the characters drawn since the pen was last reset.
	Common::Rect _str;
	int32 _top = 0;       // pen row, in screen rows
	int32 _left = 0;      // pen column
	int32 _startLeft = 0; // where a new line starts
	int32 _right = 0;     // no character passes column _right + 1
	byte _color = 0;
	bool _center = false;
	bool _hasMask = false; // removable text is on screen
	int32 _textScreenID = 0;
	bool _blitAlso = false;
	bool _firstChar = false;
	bool _disableOffsX = false;
	QuarnEngine *_vm;
	int32 _curId = -1;

protected:
	bool isKoreanMode() const;
};

// The renderers of charset resources.
class CharsetRendererCommon : public CharsetRenderer {
public:
	explicit CharsetRendererCommon(QuarnEngine *vm) : CharsetRenderer(vm) {}
	void setCurID(int32 id) override;
	int getFontHeight() override;

	const byte *_fontPtr = nullptr; // the glyph header
	uint32 _fontSize = 0;           // the bytes the resource holds from _fontPtr
	int32 _bitsPerPixel = 0;
	int32 _fontHeight = 0;
	int32 _numChars = 0;
	byte _shadowColor = 0;
	int32 _shadowMode = 0; // 0 none, 1 right and below, 2 right, 3 outline

protected:
	// Makes charset id the current one: its resource, which must be there, and its size.
	const byte *selectCharset(int32 id, uint32 &size);
};

class CharsetRendererPC : public CharsetRendererCommon {
public:
	explicit CharsetRendererPC(QuarnEngine *vm) : CharsetRendererCommon(vm) {}
	void setShadowMode(int mode) override;
	// A glyph of one bit a pixel, rows starting on whole bytes, with the shadow of the mode;
	// drawTop is the row's place on the surface. Pixels off the surface are not drawn.
	virtual void drawBits1(Graphics::Surface &dest, int x, int y, const byte *src, int drawTop, int width, int height);
	// The Korean double-byte glyph with its font's shadow type.
	void drawBits1Korean(Graphics::Surface &dest, int x, int y, const byte *src, int drawTop, int width, int height);
};

class CharsetRendererClassic : public CharsetRendererPC {
public:
	// verticalOffset: rows the text is drawn lower (the Japanese Fate of Atlantis: -3).
	explicit CharsetRendererClassic(QuarnEngine *vm, int verticalOffset = 0)
	    : CharsetRendererPC(vm), _verticalOffset(verticalOffset) {}

	void printChar(int chr, bool ignoreCharsetMask) override;
	void drawChar(int chr, Graphics::Surface &s, int x, int y) override;
	int getCharWidth(uint16 chr) override;
	// The glyph of bpp bits a pixel at x, y of the surface, through the charset colour map.
	virtual void drawBitsN(const Graphics::Surface &s, int x, int y, const byte *src, byte bpp, int width, int height);
	// Finds the glyph and its sizes; false when the character has none (or a damaged one).
	virtual bool prepareDraw(uint16 chr);
	void printCharIntern(bool is2byte, const byte *charPtr, int origWidth, int origHeight, int width, int height,
	                     VirtScreen *vs, bool ignoreCharsetMask);

	int32 _width = 0, _height = 0, _origWidth = 0, _origHeight = 0;
	int32 _offsX2 = 0;
	int32 _offsX = 0, _offsY = 0;
	const byte *_charPtr = nullptr;
	int32 _drawScreen = 0;

	// Glyph offsets at or past this are damaged data.
	enum { kMaxGlyphOffset = 0x14000 };

protected:
	// The glyph header of a character, with its bits checked to lie in the resource; null when
	// it has none or it is damaged.
	const byte *findGlyph(uint16 chr);

	int _verticalOffset;
};

// The 1-bit charsets of version 3: eight bytes a glyph, one a row, with a width table.
class CharsetRendererV3 : public CharsetRendererPC {
public:
	explicit CharsetRendererV3(QuarnEngine *vm) : CharsetRendererPC(vm) {}
	void printChar(int chr, bool ignoreCharsetMask) override;
	void drawChar(int chr, Graphics::Surface &s, int x, int y) override;
	void setCurID(int32 id) override;
	void setColor(byte color, bool shadowFlag = false) override;
	int getCharWidth(uint16 chr) override;

	virtual int getDrawWidthIntern(uint16 chr) { return getCharWidth(chr); }
	virtual int getDrawHeightIntern(uint16 /*chr*/) { return 8; }
	virtual void setDrawCharIntern(uint16 /*chr*/) {}

	const byte *_widthTable = nullptr;

protected:
	// The glyph's eight bytes, or null for a character the charset does not hold.
	const byte *glyph(int chr) const;
	// How many of a glyph's rows of this width its charset holds, at most the height.
	int rowsHeld(int chr, int width, int height) const;
};

// The built-in fonts of versions 1 and 2, chosen by the game's language; every character is 8
// pixels wide.
class CharsetRendererV2 : public CharsetRendererV3 {
public:
	CharsetRendererV2(QuarnEngine *vm, Common::Language language);
	void setCurID(int32 /*id*/) override {}
	int getCharWidth(uint16 /*chr*/) override { return 8; }

private:
	byte _fontBuffer[128 * 8] = {}; // a font built from the base font and a language's map
};

// The NES text: 8 x 8 tiles of the background pattern table, found through the translation
// table of costume resource 77, drawn opaque in two of the room's sub-palettes.
class CharsetRendererNES : public CharsetRendererCommon {
public:
	explicit CharsetRendererNES(QuarnEngine *vm) : CharsetRendererCommon(vm) {}
	void printChar(int chr, bool ignoreCharsetMask) override;
	void drawChar(int chr, Graphics::Surface &s, int x, int y) override;
	void setCurID(int32 /*id*/) override {}
	int getFontHeight() override { return 8; }
	int getCharWidth(uint16 /*chr*/) override { return 8; }

	const byte *_trTable = nullptr;
	uint32 _trTableSize = 0;

private:
	// The tile of a character, or null when the table does not hold it.
	const byte *tile(int chr);
	void drawTile(const byte *tile, Graphics::Surface &s, int x, int y) const;
};

// The PC-Engine text: version-3 charsets with a text colour of the console's own in palette
// entry 15 and a shadow; in Japanese the double-byte characters are measured and drawn by the
// system card's kanji font.
class CharsetRendererPCE : public CharsetRendererV3 {
public:
	explicit CharsetRendererPCE(QuarnEngine *vm) : CharsetRendererV3(vm) {}
	void setColor(byte color, bool shadowFlag = false) override;
	void drawBits1(Graphics::Surface &dest, int x, int y, const byte *src, int drawTop, int width, int height) override;
	int getDrawWidthIntern(uint16 chr) override;
	int getDrawHeightIntern(uint16 chr) override;
	void setDrawCharIntern(uint16 chr) override;

	uint16 _sjisCurChar = 0;
};

// The FM-Towns version-3 text: double-byte characters from the ROM font, the charset's glyphs
// as 2 x 2 blocks on the double-size text surface.
class CharsetRendererTownsV3 : public CharsetRendererV3 {
public:
	explicit CharsetRendererTownsV3(QuarnEngine *vm) : CharsetRendererV3(vm) {}
	void setShadowMode(int mode) override;
	int getFontHeight() override;
	int getCharWidth(uint16 chr) override;
	int getDrawWidthIntern(uint16 chr) override;
	int getDrawHeightIntern(uint16 chr) override;
	void setDrawCharIntern(uint16 chr) override;
	void drawBits1(Graphics::Surface &dest, int x, int y, const byte *src, int drawTop, int width, int height) override;

	uint16 _sjisCurChar = 0;

private:
	bool isRomChar(uint16 chr) const;
};

// The FM-Towns text of versions 4 and 5: charsets through the FM-Towns colour map, and the ROM
// font for double-byte characters and, in two games, for the letters of most charsets.
class CharsetRendererTownsClassic : public CharsetRendererClassic {
public:
	explicit CharsetRendererTownsClassic(QuarnEngine *vm);
	int getFontHeight() override;
	int getCharWidth(uint16 chr) override;
	bool prepareDraw(uint16 chr) override;
	// Always into the text surface, at the pen.
	void drawBitsN(const Graphics::Surface &s, int x, int y, const byte *src, byte bpp, int width, int height) override;
	bool useFontRomCharacter(uint16 chr) const;

	uint16 _sjisCurChar = 0;

private:
	void setupTownsColors();
	void setupShadowMode();
};

} // namespace Quarn

#endif

#ifndef GRAPHICS_SJIS_H
#define GRAPHICS_SJIS_H

// The Japanese Shift JIS fonts of the FM-Towns, PC-98 and PC Engine releases: a common
// interface with its drawing modes, fat print and flipped drawing, the fonts read from the
// machines' ROM dumps, and the program's own "SJIS.FNT". A two-byte character is held with
// its lead byte in the low 8 bits and its trail byte in the high 8 bits; a code up to 0xFF
// is a single-byte character. These are not Graphics::Font objects: they draw into raw
// pixel buffers of 1 or 2 bytes per pixel, in a text and a border colour.

#include "common/platform.h"
#include "common/types.h"

namespace Graphics {

struct Surface;

class FontSJIS {
public:
	virtual ~FontSJIS() {}

	// The font for a platform (FM-Towns, PC Engine, PC-98 ROM dumps), else "SJIS.FNT"; null
	// when nothing loads. Owned by the caller.
	static FontSJIS *createFont(Common::Platform platform);

	virtual bool loadData() = 0;

	// 0 plain, 1 outline, 2 shadow right, 3 shadow left, 4 two-sided shadow, 5 as 2.
	virtual void setDrawingMode(int mode) = 0;
	virtual void toggleFatPrint(bool enable) = 0;
	virtual void toggleFlippedMode(bool enable) = 0;
	// Two slots every font of the family keeps and leaves empty; nothing calls them.
	virtual void reservedSlot1() {}
	virtual void reservedSlot2() {}

	// The character box of the current mode (its border or shadow included).
	virtual uint getFontHeight() const = 0;
	virtual uint getWideCharWidth() const = 0;
	virtual uint getCharWidth(uint16 ch) const = 0;

	// Draws into a surface of 1 or 2 bytes per pixel at (x, y), which lie inside it.
	void drawChar(Surface &dst, uint16 ch, int x, int y, uint32 c1, uint32 c2);
	// dst is the cell's top-left pixel; c1 the text and c2 the border colour; maxW and maxH
	// limit the drawn area (-1: no limit). Mode 3 draws one column left of dst.
	virtual void drawChar(void *dst, uint16 ch, int pitch, int bpp, uint32 c1, uint32 c2, int maxW, int maxH) = 0;

protected:
	// As drawChar, never writing left of column minX (the surface form passes -x).
	virtual void drawCharLimited(void *dst, uint16 ch, int pitch, int bpp, uint32 c1, uint32 c2, int maxW, int maxH,
	                             int minX) = 0;
};

// The drawing state and the renderer; concrete fonts supply the glyph bytes.
class FontSJISBase : public FontSJIS {
public:
	FontSJISBase();

	void setDrawingMode(int mode) override;
	void toggleFatPrint(bool enable) override;
	void toggleFlippedMode(bool enable) override;

	uint getFontHeight() const override;
	uint getWideCharWidth() const override;
	uint getCharWidth(uint16 ch) const override;

	using FontSJIS::drawChar;
	void drawChar(void *dst, uint16 ch, int pitch, int bpp, uint32 c1, uint32 c2, int maxW, int maxH) override;

	// ASCII and half-width katakana: 8 pixels wide.
	static bool isHalfWidth(uint16 ch) { return ch <= 0x7F || (ch >= 0xA1 && ch <= 0xDF); }

	// Feature bits: 1 << mode for the modes 0 to 5; the bits of modes 4 and 5 also stand for
	// flipped drawing and fat print.
	enum { kFeatureFlipped = 1 << 4, kFeatureFatPrint = 1 << 5 };

	// The glyph bytes of a character, or null when the font has none.
	virtual const uint8 *getGlyphData(uint16 ch) const = 0;
	// True when any set bit of the argument is a feature of the font.
	virtual bool supportsFeature(int feature) const = 0;

protected:
	void drawCharLimited(void *dst, uint16 ch, int pitch, int bpp, uint32 c1, uint32 c2, int maxW, int maxH,
	                     int minX) override;

	uint8 _flipBuffer[32];
	uint8 _fatBuffer[32];
	int _drawingMode;
	bool _flippedMode;
	bool _fatPrint;
	int _width;
	int _height;
	// 0 when every glyph row starts in a new byte; 4 when 12-pixel rows follow at 12-bit steps.
	uint8 _rowStartMask;
};

// FM-Towns: "FMT_FNT.ROM".
class FontTowns : public FontSJISBase {
public:
	FontTowns();
	bool loadData() override;
	const uint8 *getGlyphData(uint16 ch) const override;
	bool supportsFeature(int feature) const override { return (feature & 0x3F) != 0; }

	// The glyph number in the ROM; a lead byte below 0x81 gives 0 (never a negative number).
	static int sjisToChunk(uint16 ch);

	enum { kFont16x16Chars = 7808, kFont8x16Chars = 256 };

private:
	uint8 _fontData16x16[kFont16x16Chars * 32];
	uint8 _fontData8x16[kFont8x16Chars * 16];
};

// PC-98: "FONT.BMP" or "FONT.ROM".
class FontPC98 : public FontSJISBase {
public:
	FontPC98();
	bool loadData() override;
	bool loadBitmapFont();
	const uint8 *getGlyphData(uint16 ch) const override;
	bool supportsFeature(int feature) const override { return (feature & 0x3F) != 0; }

	enum { kFont16x16Chars = 8831, kFont8x16Chars = 256 };

private:
	uint8 _fontData16x16[kFont16x16Chars * 32];
	uint8 _fontData8x16[kFont8x16Chars * 16];
};

// PC Engine CD: the font in the system card image "pce.cdbios".
class FontPCEngine : public FontSJISBase {
public:
	FontPCEngine();
	bool loadData() override;
	const uint8 *getGlyphData(uint16 ch) const override;
	bool supportsFeature(int feature) const override { return (feature & 0x0D) != 0; }

	enum { kFont12x12Chars = 3418, kGlyphBytes = 18 };

	// The glyph number of the byte-swapped code (lead byte high), or -1.
	static int glyphNumber(uint16 leadHighCode);

private:
	uint8 _fontData12x12[kFont12x12Chars * kGlyphBytes];
};

// The program's own "SJIS.FNT": 16x16 and 8x16 glyphs, or the 12x12 table for the PC Engine.
class FontSjisKTL : public FontSJISBase {
public:
	FontSjisKTL(int width = 16, int height = 16);
	~FontSjisKTL() override;
	FontSjisKTL(const FontSjisKTL &) = delete;
	FontSjisKTL &operator=(const FontSjisKTL &) = delete;

	bool loadData() override;
	const uint8 *getGlyphData(uint16 ch) const override;
	bool supportsFeature(int feature) const override { return (feature & (_width == 12 ? 0x0F : 0x3F)) != 0; }

	// Both -1 for a code outside the table.
	static void locateGlyph(uint8 lead, uint8 trail, int &leadIndex, int &trailIndex);

	enum { kVersion = 3 };

private:
	const uint8 *getCharDataPCE(uint16 ch) const;
	const uint8 *getCharDataDefault(uint16 ch) const;

	uint8 *_fontData16x16;
	uint32 _fontData16x16Size;
	uint8 *_fontData8x16;
	uint32 _fontData8x16Size;
	uint8 *_fontData12x12;
	uint32 _fontData12x12Size;
};

} // namespace Graphics

#endif

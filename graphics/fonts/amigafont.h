#ifndef GRAPHICS_FONTS_AMIGAFONT_H
#define GRAPHICS_FONTS_AMIGAFONT_H

#include "common/types.h"
#include "graphics/font.h"

namespace Common {
class SeekableReadStream;
} // namespace Common

namespace Graphics {

// The compiled-in 8 x 8 font, as an Amiga disk-font file (generated).
extern const byte kAmigaBuiltinFont[];
extern const uint32 kAmigaBuiltinFontSize;

// A font read from an Amiga disk-font file: the hunk file whose first code hunk holds the
// text-font descriptor, the glyph strike and its tables.
// A damaged file gives a warning and a font whose unreadable parts are left out: glyphs that
// lie outside the file are drawn empty, tables that do not fit are treated as absent.
// Characters outside the font's range are drawn empty and, with a spacing table, measure 0.
class AmigaFont : public Font {
public:
	// Reads the stream from byte 32 to its end; without one, the compiled-in font. The stream
	// stays the caller's.
	explicit AmigaFont(Common::SeekableReadStream *stream = nullptr);
	~AmigaFont() override;
	AmigaFont(const AmigaFont &) = delete;
	AmigaFont &operator=(const AmigaFont &) = delete;

	int getFontHeight() const override { return _ySize; }
	int getMaxCharWidth() const override { return _maxCharWidth; }
	int getCharWidth(uint32 chr) const override;
	int getKerningOffset(uint32 left, uint32 right) const override;
	void drawChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const override;
	using Font::drawChar;

	// Every glyph row drawn twice, into a surface of any of 1, 2 or 4 bytes per pixel.
	void drawCharDoubleHeight(Surface *dst, uint32 chr, int x, int y, uint32 color) const;

	uint8 getLoChar() const { return _loChar; }
	uint8 getHiChar() const { return _hiChar; }
	bool isProportional() const { return (_flags & kProportional) != 0; }

private:
	enum { kProportional = 0x20 };

	byte *_image;
	uint32 _imageSize;
	uint16 _ySize;
	uint8 _flags;
	uint16 _xSize;
	uint8 _loChar, _hiChar;
	uint16 _modulo;
	// Into _image; null where absent or not inside the image.
	const byte *_charData;
	const byte *_charLoc;
	const byte *_charSpace;
	const byte *_charKern;
	int _maxCharWidth;

	void load(const byte *data, uint32 size);
	bool inRange(uint32 chr) const { return chr >= _loChar && chr <= _hiChar; }
	int kerning(uint32 chr) const;
	int cellWidth(uint32 chr) const;
};

} // namespace Graphics

#endif

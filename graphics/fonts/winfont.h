#ifndef GRAPHICS_FONTS_WINFONT_H
#define GRAPHICS_FONTS_WINFONT_H

// Windows raster fonts (FNT versions 2 and 3), alone or as font resources of an NE or PE
// executable or font library. Glyphs are held unpacked, one byte per pixel.

#include "common/str.h"
#include "common/types.h"
#include "graphics/font.h"

namespace Common {
class Path;
class SeekableReadStream;
class WinResources;
} // namespace Common

namespace Graphics {

// Which font of an executable to take: an empty face name takes the directory's first.
struct WinFontFace {
	WinFontFace() : points(0) {}
	WinFontFace(const Common::String &name, uint16 size) : faceName(name), points(size) {}

	Common::String faceName;
	uint16 points;
};

class WinFont : public Font {
public:
	enum { kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4 };

	WinFont();
	~WinFont() override;

	// One FNT font from the stream's position, its offsets counted from there. On failure the
	// header fields read so far stay but there are no glyphs.
	bool loadFromFNT(Common::SeekableReadStream &stream);
	bool loadFromFNT(const Common::Path &fileName);
	// The font of the requested face from the executable's font directory. The stream stays
	// the caller's.
	bool loadFromEXE(const Common::Path &fileName, const WinFontFace &face);
	bool loadFromEXE(Common::SeekableReadStream *stream, const WinFontFace &face);
	// The same over resources already open; fileText names them in messages.
	bool loadFromEXE(Common::WinResources &exe, const Common::String &fileText, const WinFontFace &face);

	int getFontHeight() const override { return _pixHeight; }
	int getFontAscent() const override { return _ascent; }
	int getMaxCharWidth() const override { return _maxWidth; }
	int getCharWidth(uint32 chr) const override;
	void drawChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const override;
	using Font::drawChar;

	// Set when the font came from an executable without a requested face.
	const Common::String &getName() const { return _name; }
	uint16 getPointSize() const { return _points; }
	uint16 getResolution() const { return _resolution; }
	// Point size x resolution / divisor: 72 gives the size in pixels.
	int getScaledSize(int divisor) const;
	int getStyle() const;
	bool isStrikeOut() const { return _strikeOut; }

	// A new font resampled to newSize pixels high, or null.
	static WinFont *scaleFont(const WinFont *src, int newSize);

private:
	struct Glyph {
		uint16 width;
		uint32 offset;
		byte *bitmap; // pixel height x width bytes, 1 for ink; null for the table's last entry
	};

	void freeGlyphs();
	int glyphIndex(uint32 chr) const;
	// The id of the requested face, -1 when missing, kDamagedDirectory when the directory
	// does not hold its entries.
	int findFaceInDirectory(Common::SeekableReadStream &stream, const WinFontFace &face);
	int findFaceInFonts(Common::WinResources &exe, const WinFontFace &face);
	static bool readFaceName(Common::SeekableReadStream &stream, Common::String &name);

	enum { kDamagedDirectory = -2 };

	uint16 _pixHeight;
	uint16 _maxWidth;
	uint16 _ascent;
	uint16 _points;
	uint16 _resolution;
	uint8 _firstChar, _lastChar, _defaultChar;
	bool _italic, _strikeOut, _underline;
	uint16 _weight;
	Common::String _name;
	uint16 _glyphCount;
	Glyph *_glyphs;
};

} // namespace Graphics

#endif

#ifndef GRAPHICS_FONTS_BDF_H
#define GRAPHICS_FONTS_BDF_H

#include "common/types.h"
#include "graphics/font.h"

namespace Common {
class Path;
class SeekableReadStream;
} // namespace Common

namespace Graphics {

struct BdfBoundingBox {
	uint8 width, height;
	// From the pen position to the left edge, and from the baseline up to the bottom edge.
	int8 xOffset, yOffset;
};

// One bitmap font. Glyphs are one bit per pixel, rows of (width + 7) / 8 bytes, top row first,
// leftmost pixel in the most significant bit. advances and boxes are absent when every
// character has maxAdvance and defaultBox.
struct BdfFontData {
	const char *familyName;
	const char *slant;
	int maxAdvance;
	int height;
	int size;
	BdfBoundingBox defaultBox;
	int ascent;
	int firstCharacter;
	int defaultCharacter; // -1 for none
	int numCharacters;
	const byte *const *bitmaps;
	const byte *advances;
	const BdfBoundingBox *boxes;
};

class BdfFont : public Font {
public:
	// Copies the record, not what it points to; with YES the font frees all of it.
	BdfFont(const BdfFontData &data, DisposeAfterUse::Flag dispose);
	~BdfFont() override;

	int getFontHeight() const override { return _data.height; }
	int getFontAscent() const override { return _data.ascent; }
	int getMaxCharWidth() const override { return _data.maxAdvance; }
	int getCharWidth(uint32 chr) const override;
	void drawChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const override;
	using Font::drawChar;

	const char *getFamilyName() const { return _data.familyName; }
	const char *getFontSlant() const { return _data.slant; }
	int getFontSize() const { return _data.size; }
	const BdfFontData &getFontData() const { return _data; }

	// The glyph index of chr, or of the default character; negative for none.
	int mapToIndex(uint32 chr) const;

	// Each returns null (after a warning where one is due) on bad data; the font owns its data.
	static BdfFont *loadFont(Common::SeekableReadStream &stream);
	static BdfFont *loadFromCache(Common::SeekableReadStream &stream);
	static bool cacheFontData(const BdfFont &font, const Common::Path &filename);
	static BdfFont *scaleFont(const BdfFont *src, int newSize);

private:
	BdfFontData _data;
	DisposeAfterUse::Flag _dispose;
};

// Frees everything an owned record points to.
void freeBdfFontData(BdfFontData &data);

} // namespace Graphics

#endif

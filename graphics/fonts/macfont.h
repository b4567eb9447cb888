#ifndef GRAPHICS_FONTS_MACFONT_H
#define GRAPHICS_FONTS_MACFONT_H

// Classic Macintosh bitmap fonts: one size of a face from a 'FONT' or 'NFNT' resource, and
// the family record of a 'FOND' resource with its kerning pairs. All numbers in both
// resources are big-endian.

#include "common/array.h"
#include "common/hashmap.h"
#include "common/str.h"
#include "common/types.h"
#include "graphics/font.h"

#include <vector>

namespace Common {
class SeekableReadStream;
}

namespace Graphics {

class ManagedSurface;

// The standard Macintosh text-face bits.
enum MacFontStyle {
	kMacFontBold = 1,
	kMacFontItalic = 2,
	kMacFontUnderline = 4,
	kMacFontOutline = 8,
	kMacFontShadow = 16,
	kMacFontCondense = 32,
	kMacFontExtend = 64
};

class MacFontFamily {
public:
	struct AsscEntry {
		uint16 _fontSize = 0;
		uint16 _fontStyle = 0;
		uint16 _fontID = 0;
	};

	struct BBoxEntry {
		uint16 _style = 0;
		// 4.12 fixed point.
		int16 _left = 0, _bottom = 0, _right = 0, _top = 0;
	};

	struct KernPair {
		uint8 _firstChar = 0;
		uint8 _secondChar = 0;
		int16 _distance = 0; // 4.12 fixed point of the point size
	};

	struct KernEntry {
		uint16 _style = 0;
		uint16 _entryLength = 0; // pair count
		Common::Array<KernPair> _kernTable;
		Common::HashMap<uint16, int16> _subtable; // first << 8 | second
	};

	struct StyleWidthEntry {
		uint16 _style = 0;
		Common::Array<uint16> _widths; // ffFirstChar .. ffLastChar + 2
	};

	explicit MacFontFamily(const Common::String &name);
	~MacFontFamily();
	MacFontFamily(const MacFontFamily &) = delete;
	MacFontFamily &operator=(const MacFontFamily &) = delete;

	// Reads one 'FOND' resource from the stream's start. A resource whose tables do not fit
	// in it, or whose last character is below its first, is refused with a warning.
	bool load(Common::SeekableReadStream &stream);

	// 4.12 fixed point; 0 when the style has no such pair.
	int getKerning(int style, int left, int right) const;
	// The width-table word of chr for the style, -1 when there is none.
	int getStyleWidth(int style, uint32 chr) const;

	const Common::String &getName() const { return _name; }
	uint16 getFontFamilyId() const { return _ffFamID; }
	uint16 getFlags() const { return _ffFlags; }
	uint16 getFirstChar() const { return _ffFirstChar; }
	uint16 getLastChar() const { return _ffLastChar; }
	int16 getAscent() const { return _ffAscent; }
	int16 getDescent() const { return _ffDescent; }
	int16 getLeading() const { return _ffLeading; }
	int16 getWidMax() const { return _ffWidMax; }
	uint16 getVersion() const { return _ffVersion; }
	const Common::Array<AsscEntry> &getAssocTable() const { return _ffAssocEntries; }
	const Common::Array<BBoxEntry> &getBBoxes() const { return _ffBBoxes; }
	const Common::Array<KernEntry> &getKernTable() const { return _ffKernEntries; }
	const Common::Array<StyleWidthEntry> &getStyleWidths() const { return _ffStyleWidths; }
	const Common::Array<uint32> &getOffsets() const { return _ffOffsets; }

private:
	void clearTables();

	Common::String _name;

	uint16 _ffFlags = 0, _ffFamID = 0, _ffFirstChar = 0, _ffLastChar = 0;
	int16 _ffAscent = 0, _ffDescent = 0, _ffLeading = 0, _ffWidMax = 0;
	uint32 _ffWTabOff = 0, _ffKernOff = 0, _ffStylOff = 0;
	uint16 _ffProperty[9] = {};
	uint16 _ffIntl[2] = {};
	uint16 _ffVersion = 0;

	uint16 _ffNumAssoc = 0; // as stored: count - 1
	Common::Array<AsscEntry> _ffAssocEntries;
	uint16 _ffNumOffsets = 0;
	Common::Array<uint32> _ffOffsets;
	uint16 _ffNumBBoxes = 0;
	Common::Array<BBoxEntry> _ffBBoxes;
	uint16 _ffNumKerns = 0;
	Common::Array<KernEntry> _ffKernEntries;
	uint16 _ffStyleWidthCount = 0; // the count itself
	Common::Array<StyleWidthEntry> _ffStyleWidths;
};

struct MacGlyph {
	uint16 bitmapOffset = 0; // first strike column, in bits from the start of a row
	uint16 height = 0;       // image-height table word, kept only
	uint16 bitmapWidth = 0;
	uint16 widthEntry = 0;   // glyph-width table word, kept only
	uint8 width = 0;         // advance; 0 means missing
	int32 kerningOffset = 0; // from the pen to the bitmap's left edge
};

// Everything a MacFONTFont holds; scaleFont builds one and hands it over.
struct MacFONTdata {
	uint16 fontType = 0;
	uint16 firstChar = 0, lastChar = 0;
	uint16 maxWidth = 0;
	int16 kernMax = 0;
	int16 nDescent = 0;
	uint16 fRectWidth = 0, fRectHeight = 0;
	uint32 owTLoc = 0; // byte position of the offset/width table in the resource
	uint16 ascent = 0, descent = 0, leading = 0;
	uint32 rowBytes = 0; // a strike row; wider than the resource's word so rowWords * 2 cannot wrap
	uint16 strikeRows = 0;
	// 1 bit per pixel, most significant bit leftmost; a std::vector, whose fill and free are one
	// memset and one free, where the fuzz build would trace a test per byte.
	std::vector<byte> strike;
	Common::Array<MacGlyph> glyphs;
	MacGlyph defaultChar;
	MacFontFamily *family = nullptr; // not owned
	int size = 12;
	int style = 0;
	int slant = 0; // the style bits scaleFont applied
};

class MacFONTFont : public Font {
public:
	MacFONTFont();
	explicit MacFONTFont(const MacFONTdata &data);
	~MacFONTFont() override;

	// Reads one 'FONT'/'NFNT' resource from the stream's start. Only 1-bit strikes load; a
	// resource whose strike or tables do not fit in it is refused with a warning, and the
	// font keeps what it had.
	bool loadFont(Common::SeekableReadStream &stream, MacFontFamily *family = nullptr, int size = 12, int style = 0);

	int getFontHeight() const override { return _data.fRectHeight + getFontLeading(); }
	int getFontAscent() const override { return _data.ascent; }
	int getFontDescent() const override { return _data.descent; }
	int getFontLeading() const override { return _data.leading; }
	int getMaxCharWidth() const override { return _data.maxWidth; }
	int getCharWidth(uint32 chr) const override;
	int getKerningOffset(uint32 left, uint32 right) const override;
	void drawChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const override;
	using Font::drawChar;

	// Null without glyphs; the default glyph outside first char .. last char.
	const MacGlyph *lookupGlyph(uint32 chr) const;

	// Sets (x + k, y + r) wherever strike bit 64 + k of row r is ink, k < count.
	void drawStrikeRun(ManagedSurface *dst, uint32 color, int x, int y, int count) const;

	// A new font of newSize with the style bits of slant applied, owned by the caller; null
	// with a warning for a missing or unscalable source or a result that does not fit.
	static MacFONTFont *scaleFont(const MacFONTFont *src, int newSize, int slant);

	const MacFONTdata &getFontData() const { return _data; }
	MacFontFamily *getFamily() const { return _data.family; }
	int getFontSize() const { return _data.size; }
	int getStyle() const { return _data.style; }
	int getSlant() const { return _data.slant; }

private:
	MacFONTdata _data;
};

} // namespace Graphics

#endif

#ifndef GRAPHICS_FONT_H
#define GRAPHICS_FONT_H

#include "common/array.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"
#include "common/ustr.h"

namespace Graphics {

struct Surface;
class ManagedSurface;

enum TextAlign {
	kTextAlignInvalid = 0,
	kTextAlignStart = 1,
	kTextAlignLeft = 2,
	kTextAlignCenter = 3,
	kTextAlignEnd = 4,
	kTextAlignRight = 5
};

// Bits of the word-wrap mode.
enum WordWrapMode {
	kWrapPlain = 0,
	kWrapEvenLines = 1 << 0,
	kWrapOnNewlines = 1 << 1,
	kWrapKeepTrailingSpace = 1 << 2
};

// Start and end become left or right for the reading direction; the string operations know
// only centre and right, so callers resolve the relative values first.
TextAlign resolveTextAlign(TextAlign align, bool rtl);

// A bitmap font. Concrete fonts give the per-character facts and the drawing of one
// character; everything about whole strings is done here, for 8-bit strings (bytes taken as
// codes 0 to 255) and 32-bit strings alike.
class Font {
public:
	virtual ~Font() {}

	virtual int getFontHeight() const = 0;
	virtual Common::String getFontName() const { return Common::String(); }
	// -1 where the font does not say.
	virtual int getFontAscent() const { return -1; }
	virtual int getFontDescent() const { return -1; }
	virtual int getFontLeading() const { return -1; }
	virtual int getMaxCharWidth() const = 0;
	virtual int getCharWidth(uint32 chr) const = 0;
	virtual int getKerningOffset(uint32 left, uint32 right) const;
	// The pixels the character may touch, relative to its drawing position.
	virtual Common::Rect getBoundingBox(uint32 chr) const;
	// (x, y) is the top left of the character's cell on the line; drawing is clipped to dst.
	virtual void drawChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const = 0;
	virtual void drawChar(ManagedSurface *dst, uint32 chr, int x, int y, uint32 color) const;
	// The glyph opaque over its box filled with the colour made fully transparent.
	virtual void drawCharOnClearBox(Surface *dst, uint32 chr, int x, int y, uint32 color) const;
	virtual void drawCharOnClearBox(ManagedSurface *dst, uint32 chr, int x, int y, uint32 color) const;

	int getStringWidth(const Common::String &str) const;
	int getStringWidth(const Common::U32String &str) const;

	// One line in the band [x, x + w]: characters reaching past it end the text unless
	// overflow is set; with useEllipsis a too-wide text loses its middle to "...".
	void drawString(Surface *dst, const Common::String &str, int x, int y, int w, uint32 color,
	                TextAlign align = kTextAlignLeft, int deltax = 0, bool useEllipsis = false,
	                bool overflow = false) const;
	void drawString(Surface *dst, const Common::U32String &str, int x, int y, int w, uint32 color,
	                TextAlign align = kTextAlignLeft, int deltax = 0, bool useEllipsis = false,
	                bool overflow = false) const;
	void drawString(ManagedSurface *dst, const Common::String &str, int x, int y, int w, uint32 color,
	                TextAlign align = kTextAlignLeft, int deltax = 0, bool useEllipsis = false,
	                bool overflow = false) const;
	void drawString(ManagedSurface *dst, const Common::U32String &str, int x, int y, int w, uint32 color,
	                TextAlign align = kTextAlignLeft, int deltax = 0, bool useEllipsis = false,
	                bool overflow = false) const;
	void drawStringOnClearBox(Surface *dst, const Common::String &str, int x, int y, int w, uint32 color,
	                          TextAlign align = kTextAlignLeft, int deltax = 0, bool useEllipsis = false,
	                          bool overflow = false) const;
	void drawStringOnClearBox(Surface *dst, const Common::U32String &str, int x, int y, int w, uint32 color,
	                          TextAlign align = kTextAlignLeft, int deltax = 0, bool useEllipsis = false,
	                          bool overflow = false) const;
	void drawStringOnClearBox(ManagedSurface *dst, const Common::String &str, int x, int y, int w, uint32 color,
	                          TextAlign align = kTextAlignLeft, int deltax = 0, bool useEllipsis = false,
	                          bool overflow = false) const;
	void drawStringOnClearBox(ManagedSurface *dst, const Common::U32String &str, int x, int y, int w, uint32 color,
	                          TextAlign align = kTextAlignLeft, int deltax = 0, bool useEllipsis = false,
	                          bool overflow = false) const;

	// The union of the boxes of the characters drawString would draw with these arguments.
	Common::Rect getBoundingBox(const Common::String &str, int x = 0, int y = 0, int w = 0,
	                            TextAlign align = kTextAlignLeft, int deltax = 0, bool useEllipsis = false,
	                            bool overflow = false) const;
	Common::Rect getBoundingBox(const Common::U32String &str, int x = 0, int y = 0, int w = 0,
	                            TextAlign align = kTextAlignLeft, int deltax = 0, bool useEllipsis = false,
	                            bool overflow = false) const;

	// Appends the lines of str wrapped at maxWidth and returns the widest line's width;
	// lineBreaks gets true for each line that ends inside a word too wide for the width.
	int wordWrapText(const Common::String &str, int maxWidth, Common::Array<Common::String> &lines, int initWidth = 0,
	                 uint32 mode = kWrapOnNewlines) const;
	int wordWrapText(const Common::U32String &str, int maxWidth, Common::Array<Common::U32String> &lines,
	                 int initWidth = 0, uint32 mode = kWrapOnNewlines) const;
	int wordWrapText(const Common::String &str, int maxWidth, Common::Array<Common::String> &lines,
	                 Common::Array<bool> &lineBreaks, int initWidth = 0, uint32 mode = kWrapOnNewlines) const;
	int wordWrapText(const Common::U32String &str, int maxWidth, Common::Array<Common::U32String> &lines,
	                 Common::Array<bool> &lineBreaks, int initWidth = 0, uint32 mode = kWrapOnNewlines) const;

	// The middle ellipsis of drawString.
	Common::String shortenToWidth(const Common::String &str, int w) const;
	Common::U32String shortenToWidth(const Common::U32String &str, int w) const;

	// For the font scalers: resamples one glyph by area coverage. scratch is a 1-byte
	// surface; the result is left as bytes 0 and 1 in its first rows.
	void resampleGlyph(Surface *scratch, int *array, int arraySize, int targetWidth, int targetHeight, int x, int y,
	                   int threshold, uint32 chr, int srcHeight, int srcWidth, float scale) const;
};

} // namespace Graphics

#endif

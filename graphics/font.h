#ifndef GRAPHICS_FONT_H
#define GRAPHICS_FONT_H

#include "common/types.h"
#include "common/ustr.h"

namespace Graphics {

struct Surface;

enum TextAlign {
	kTextAlignInvalid = 0,
	kTextAlignStart = 1,
	kTextAlignLeft = 2,
	kTextAlignCenter = 3,
	kTextAlignEnd = 4,
	kTextAlignRight = 5
};

// Text drawing in one face and size.
class Font {
public:
	virtual ~Font() {}
	virtual int getFontHeight() const = 0;
	virtual int getMaxCharWidth() const = 0;
	virtual int getCharWidth(uint32 chr) const = 0;
	// Clipped to the surface.
	virtual void drawChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const = 0;

	int getStringWidth(const Common::U32String &str) const;
	// One line within w pixels from x; with useEllipsis a text too wide ends in "...".
	void drawString(Surface *dst, const Common::U32String &str, int x, int y, int w, uint32 color,
	                TextAlign align = kTextAlignLeft, int deltax = 0, bool useEllipsis = false) const;
};

} // namespace Graphics

#endif

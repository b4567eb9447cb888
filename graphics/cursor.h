#ifndef GRAPHICS_CURSOR_H
#define GRAPHICS_CURSOR_H

// A mouse cursor as games keep it: a CLUT8 picture with its hotspot, transparent colour,
// optional mask (values as the cursor manager takes them) and optional palette.

#include "common/types.h"

namespace Graphics {

class Cursor {
public:
	virtual ~Cursor() {}

	virtual uint16 getWidth() const = 0;
	virtual uint16 getHeight() const = 0;
	virtual uint16 getHotspotX() const = 0;
	virtual uint16 getHotspotY() const = 0;
	// The pixel value that is transparent.
	virtual byte getKeyColor() const = 0;

	// Width x height palette indices, rows packed top to bottom.
	virtual const byte *getSurface() const = 0;
	// Width x height mask bytes, or null.
	virtual const byte *getMask() const { return nullptr; }

	// RGB triplets, red first, or null.
	virtual const byte *getPalette() const = 0;
	virtual byte getPaletteStartIndex() const = 0;
	virtual uint16 getPaletteCount() const = 0;
};

// Turns rows of '.', 'B' and 'W' (transparent, black, white) into the indices 0, 1 and 2:
// the built-in cursors are typed as pictures.
void decodeCursorRows(const char *const *rows, int width, int height, byte *out);

} // namespace Graphics

#endif

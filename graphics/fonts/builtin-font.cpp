/*
 * Answers each font request, whatever the usage, with one shared fixed-width font that draws its
 * glyph bits straight into the surface and leaves the background untouched.
 */
#include "graphics/fontman.h"

#include "graphics/font.h"
#include "graphics/surface.h"

#include "graphics/fonts/builtin-font-data.h"

#include <cstring>

namespace Graphics {

namespace {

// The one font built into the program: fixed 6x13 cells, printable ASCII; other characters
// show as '?'.
class BuiltinFont : public Font {
public:
	int getFontHeight() const override { return kBuiltinFontHeight; }
	int getMaxCharWidth() const override { return kBuiltinFontWidth; }
	int getCharWidth(uint32) const override { return kBuiltinFontWidth; }
	void drawChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const override {
		if (!dst || !dst->getPixels())
			return;
		// Must come before the subtraction below, which would wrap for codes under 32; 'A' (65)
		// reads entry 33.
		if (chr < 32 || chr > 126)
			chr = '?';
		const unsigned char *rows = kBuiltinFontGlyphs[chr - 32];
		const int bpp = dst->format.bytesPerPixel;
		for (int r = 0; r < kBuiltinFontHeight; ++r) {
			const int py = y + r;
			if (py < 0 || py >= dst->h)
				continue;
			for (int c = 0; c < kBuiltinFontWidth; ++c) {
				const int px = x + c;
				// Column 0 is the high bit, so column 2 tests 0x20.
				if (px < 0 || px >= dst->w || !(rows[r] & (0x80 >> c)))
					continue;
				byte *p = (byte *)dst->getBasePtr(px, py);
				if (bpp == 1)
					*p = (byte)color;
				else if (bpp == 2) {
					// Narrowing first keeps the low 16 bits on either byte order.
					const uint16 v = (uint16)color;
					memcpy(p, &v, 2);
				} else if (bpp == 4)
					memcpy(p, &color, 4);
			}
		}
	}
};

} // namespace

const Font *FontManager::getFontByUsage(FontUsage) const {
	// Built on the first call and shared afterwards, so callers must not delete it.
	static const BuiltinFont font;
	return &font;
}

} // namespace Graphics

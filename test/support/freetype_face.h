#ifndef TEST_SUPPORT_FREETYPE_FACE_H
#define TEST_SUPPORT_FREETYPE_FACE_H

// A FreeType face of a bitmap font file and its rendering of single glyphs, for the font
// tests that hold our readers against FreeType. Include only where FreeType is there
// (HAVE_FREETYPE).

#include "graphics/surface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace TestSupport {

class FreeTypeFace {
public:
	// The face of that index in the file, at its first fixed size, with its first charmap
	// when FreeType chose none.
	explicit FreeTypeFace(const std::string &path, int index = 0) {
		if (FT_Init_FreeType(&_lib))
			return;
		if (FT_New_Face(_lib, path.c_str(), index, &_face)) {
			_face = nullptr;
			return;
		}
		if (_face->num_fixed_sizes > 0)
			FT_Select_Size(_face, 0);
		if (!_face->charmap && _face->num_charmaps > 0)
			FT_Set_Charmap(_face, _face->charmaps[0]);
	}
	~FreeTypeFace() {
		if (_face)
			FT_Done_Face(_face);
		if (_lib)
			FT_Done_FreeType(_lib);
	}
	FreeTypeFace(const FreeTypeFace &) = delete;
	FreeTypeFace &operator=(const FreeTypeFace &) = delete;

	bool ok() const { return _face != nullptr; }
	FT_Face face() const { return _face; }
	bool has(uint32 code) const { return FT_Get_Char_Index(_face, code) != 0; }

	// Draws the glyph in colour 1 with its pen at x and its baseline at y = baseline, clipped
	// to dst; answers the advance, -1 when the face has no glyph for the code or cannot
	// render it.
	int draw(uint32 code, Graphics::Surface &dst, int x, int baseline) const {
		const FT_UInt index = FT_Get_Char_Index(_face, code);
		if (!index || FT_Load_Glyph(_face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
			return -1;
		const FT_GlyphSlot g = _face->glyph;
		const FT_Bitmap &bm = g->bitmap;
		if (bm.pixel_mode != FT_PIXEL_MODE_MONO)
			return -1;
		for (uint row = 0; row < bm.rows; ++row)
			for (uint col = 0; col < bm.width; ++col) {
				const unsigned char *bits = bm.buffer + (int)row * bm.pitch;
				if (!(bits[col >> 3] & (0x80 >> (col & 7))))
					continue;
				const int px = x + g->bitmap_left + (int)col, py = baseline - g->bitmap_top + (int)row;
				if (px >= 0 && py >= 0 && px < dst.w && py < dst.h)
					dst.setPixel(px, py, 1);
			}
		return (int)(g->advance.x >> 6);
	}

private:
	FT_Library _lib = nullptr;
	FT_Face _face = nullptr;
};

} // namespace TestSupport

#endif

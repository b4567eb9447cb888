#ifndef TEST_GRAPHICS_FONTS_GLYPH_CANVAS_H
#define TEST_GRAPHICS_FONTS_GLYPH_CANVAS_H

// A surface for the font tests, freed with the object and shown as rows of '#' (any non-zero
// pixel) and '.'.

#include "graphics/surface.h"

#include <string>
#include <vector>

namespace FontTest {

struct Canvas {
	Graphics::Surface s;
	// 1, 2 (RGB565) or 4 (RGBA8888) bytes a pixel.
	Canvas(int w, int h, int bpp = 1) : Canvas(w, h, formatOf(bpp)) {}
	Canvas(int w, int h, const Graphics::PixelFormat &f) { s.create((int16)w, (int16)h, f); }
	~Canvas() { s.free(); }
	Canvas(const Canvas &) = delete;
	Canvas &operator=(const Canvas &) = delete;

	std::vector<std::string> rows() const {
		std::vector<std::string> out;
		for (int y = 0; y < s.h; ++y) {
			std::string r;
			for (int x = 0; x < s.w; ++x)
				r += s.getPixel(x, y) ? '#' : '.';
			out.push_back(r);
		}
		return out;
	}
	int inked() const {
		int n = 0;
		for (int y = 0; y < s.h; ++y)
			for (int x = 0; x < s.w; ++x)
				n += s.getPixel(x, y) != 0;
		return n;
	}
	std::string text() const {
		std::string out;
		for (const std::string &r : rows())
			out += r + "\n";
		return out;
	}

	static Graphics::PixelFormat formatOf(int bpp) {
		return bpp == 1   ? Graphics::PixelFormat::createFormatCLUT8()
		       : bpp == 2 ? Graphics::PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0)
		                  : Graphics::PixelFormat(4, 8, 8, 8, 8, 24, 16, 8, 0);
	}
};

} // namespace FontTest

#endif

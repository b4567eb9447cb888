#include "graphics/font.h"

#include "graphics/surface.h"

namespace Graphics {

int Font::getStringWidth(const Common::U32String &str) const {
	int width = 0;
	for (uint i = 0; i < str.size(); ++i)
		width += getCharWidth(str[i]);
	return width;
}

void Font::drawString(Surface *dst, const Common::U32String &str, int x, int y, int w, uint32 color,
                      TextAlign align, int deltax, bool useEllipsis) const {
	Common::U32String text = str;
	if (useEllipsis && getStringWidth(text) > w) {
		const Common::U32String dots("...");
		const int dotsWidth = getStringWidth(dots);
		Common::U32String cut;
		int width = 0;
		for (uint i = 0; i < text.size(); ++i) {
			const int cw = getCharWidth(text[i]);
			if (width + cw + dotsWidth > w)
				break;
			cut += text[i];
			width += cw;
		}
		text = cut + dots;
	}
	const int width = getStringWidth(text);
	if (align == kTextAlignCenter)
		x += (w - width) / 2;
	else if (align == kTextAlignRight || align == kTextAlignEnd)
		x += w - width;
	x += deltax;
	for (uint i = 0; i < text.size(); ++i) {
		drawChar(dst, text[i], x, y, color);
		x += getCharWidth(text[i]);
	}
}

} // namespace Graphics

// Triangles: the theme's arrows. Written once for a triangle whose base is a row; the
// horizontal ones are the same walk on a canvas with its axes exchanged.
#include "graphics/managed_surface.h"
#include "graphics/vector_renderer/canvas.h"
#include "graphics/vector_renderer/renderer_spec.h"

namespace Graphics {

template<typename PixelType>
void VectorRendererSpec<PixelType>::drawTriangle(int x, int y, int w, int h, TriangleOrientation orientation) {
	if (!surfaceReady())
		return;
	if (x + w > _activeSurface->w || y + h > _activeSurface->h || w < 1 || h < 1)
		return;
	PixelType color;
	if (_strokeWidth <= 1) {
		color = _fillMode == kFillModeForeground ? _fgColor : _fillMode == kFillModeBackground ? _bgColor : 0;
	} else {
		if (_fillMode == kFillModeNone)
			return;
		color = _fgColor;
	}
	const uint32 o = _dynamicData != 0 ? _dynamicData : (uint32)orientation;
	if (o < kTriangleTop || o > kTriangleRight)
		return;
	const bool vertical = o == kTriangleTop || o == kTriangleBottom;
	const bool inverted = o == kTriangleBottom || o == kTriangleRight;

	// A triangle pointing up or left lies one row or column past its box's top-left corner;
	// a flat one's base line is one pixel longer than the box.
	const PixelBox box{x, y, x + w, y + h};
	PixelBox extent = box;
	if (!inverted) {
		if (vertical) {
			extent.top++;
			extent.bottom++;
		} else {
			extent.left++;
			extent.right++;
		}
	}
	if (vertical && w / 2 > h)
		extent.right++;
	if (!vertical && h / 2 > w)
		extent.bottom++;
	const bool clipped = needsClipping(box, extent);
	auto triangle = [&](PixelType c, FillMode fill) {
		if (vertical) {
			if (clipped)
				triangleVerticalClipped(x, y, w, h, inverted, c, fill);
			else
				triangleVertical(x, y, w, h, inverted, c, fill);
		} else {
			if (clipped)
				triangleHorizontalClipped(x, y, w, h, inverted, c, fill);
			else
				triangleHorizontal(x, y, w, h, inverted, c, fill);
		}
	};
	triangle(color, _fillMode);
	// A foreground outline over a filled triangle.
	if (_strokeWidth > 0 && (_fillMode == kFillModeBackground || _fillMode == kFillModeGradient))
		triangle(_fgColor, kFillModeNone);
}

// In the canvas's coordinates the base is a row from column x, w pixels long, and the apex
// h - 1 rows away, above the base row y + h (apex up) or below the base row y (inverted).
template<typename PixelType>
template<class Canvas>
void VectorRendererSpec<PixelType>::triangleWalk(Canvas &c, int x, int y, int w, int h, bool inverted, PixelType color,
                                                 FillMode fill) {
	if (w < 1 || h < 1)
		return;
	const int dir = inverted ? 1 : -1;
	int row = inverted ? y : y + h;
	const int hw = w / 2;

	auto rowSpan = [&](int left, int right, int alpha, int k) {
		switch (fill) {
			case kFillModeNone:
				c.pixel(left, row, color);
				c.pixel(right, row, color);
				break;
			case kFillModeForeground:
			case kFillModeBackground:
				c.span(left + 1, row, right - left - 1, color);
				c.blend(left, row, color, (uint8)alpha);
				c.blend(right, row, color, (uint8)alpha);
				break;
			case kFillModeGradient:
				// From the base (gradient start) toward the apex.
				c.span(left, row, right - left, gradientColorAt(k, h));
				c.blend(left, row, color, (uint8)alpha);
				c.blend(right, row, color, (uint8)alpha);
				break;
			default:
				break;
		}
	};

	// A flat triangle's base line reaches one pixel past the box, to column x + w.
	const int base = hw > h ? w + 1 : w;
	for (int i = 0; i < base; ++i)
		c.blend(x + i, row, color, 50);
	if (h == 1)
		return;

	int left = x, right = x + w - 1;
	if (hw == h) {
		for (int n = 1; n < h; ++n) {
			row += dir;
			left++;
			right--;
			rowSpan(left, right, 100, n - 1);
		}
	} else if (hw < h) {
		// The advance per row in 8.8, measured against h + 1 rows.
		const int slope = (int)((int64)hw * 65536 / ((int64)(h + 1) * 256));
		int accumulator = x * 256 + slope;
		for (int n = 1; n < h; ++n) {
			row += dir;
			const int old = accumulator;
			accumulator += slope;
			if ((old | 255) < accumulator) {
				left++;
				right--;
			}
			rowSpan(left, right, ((256 - (accumulator & 255)) * 100) >> 8, n - 1);
		}
	} else {
		// Flat: the sides step several pixels a row. Row n is inset n * hw / h pixels (8.8)
		// on each side, so the apex row stays inside the base's columns; the outline covers
		// the columns each side crosses and closes the apex row.
		for (int n = 1; n < h; ++n) {
			row += dir;
			const int64 inset = (int64)n * hw * 256 / h;
			const int prevLeft = left, prevRight = right;
			left = x + (int)(inset >> 8);
			right = x + w - 1 - (int)(inset >> 8);
			const int alpha = ((256 - (int)(inset & 255)) * 100) >> 8;
			if (fill == kFillModeNone) {
				if (n == h - 1) {
					c.span(left, row, right - left + 1, color);
				} else {
					const int from = MIN(prevLeft + 1, left);
					c.span(from, row, left - from + 1, color);
					const int to = MAX(prevRight - 1, right);
					c.span(right, row, to - right + 1, color);
				}
			} else {
				rowSpan(left, right, alpha, n - 1);
			}
		}
	}
}

template<typename PixelType>
template<class Canvas>
void VectorRendererSpec<PixelType>::triangleSquareWalk(Canvas &c, int x, int y, int size, bool inverted,
                                                       PixelType color, FillMode fill) {
	if (size < 1)
		return;
	const int half = size / 2;
	const int dir = inverted ? 1 : -1;
	const int start = inverted ? y : y + size;
	c.span(x, start, size, color);

	// Bresenham from the base's first end toward the apex; both span ends move inward as the
	// walk steps sideways.
	int first = x, second = x + size;
	int col = x, row = start;
	const int targetCol = x + half, targetRow = start + dir * size;
	const int dx = half, dy = size, sx = half > 0 ? 1 : -1;
	int error = half - size;
	for (int k = 0; k <= 2 * (size + half) + 1; ++k) {
		switch (fill) {
			case kFillModeNone:
				c.pixel(first, row, color);
				c.pixel(second, row, color);
				break;
			case kFillModeForeground:
			case kFillModeBackground:
				c.span(first, row, second - first, color);
				break;
			case kFillModeGradient:
				c.span(first, row, second - first, gradientColorAt(k, size));
				break;
			default:
				break;
		}
		if (col == targetCol && row == targetRow)
			break;
		const int e2 = 2 * error;
		if (e2 > -dy) {
			error -= dy;
			col += sx;
			first++;
			second--;
		}
		if (e2 < dx) {
			error += dx;
			row += dir;
		}
	}
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::triangleVertical(int x, int y, int w, int h, bool inverted, PixelType color,
                                                     FillMode fill) {
	DirectCanvas<PixelType> c(*this);
	triangleWalk(c, x, y, w, h, inverted, color, fill);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::triangleVerticalClipped(int x, int y, int w, int h, bool inverted, PixelType color,
                                                            FillMode fill) {
	ClippedCanvas<PixelType> c(*this);
	triangleWalk(c, x, y, w, h, inverted, color, fill);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::triangleHorizontal(int x, int y, int w, int h, bool inverted, PixelType color,
                                                       FillMode fill) {
	DirectCanvas<PixelType> c(*this);
	TransposedCanvas<DirectCanvas<PixelType>, PixelType> t(c);
	triangleWalk(t, y, x, h, w, inverted, color, fill);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::triangleHorizontalClipped(int x, int y, int w, int h, bool inverted,
                                                              PixelType color, FillMode fill) {
	ClippedCanvas<PixelType> c(*this);
	TransposedCanvas<ClippedCanvas<PixelType>, PixelType> t(c);
	triangleWalk(t, y, x, h, w, inverted, color, fill);
}

// Never chosen by drawTriangle: triangles in a square box by plain line stepping.
template<typename PixelType>
void VectorRendererSpec<PixelType>::triangleVerticalSquare(int x, int y, int size, bool inverted, PixelType color,
                                                           FillMode fill) {
	DirectCanvas<PixelType> c(*this);
	triangleSquareWalk(c, x, y, size, inverted, color, fill);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::triangleHorizontalSquare(int x, int y, int size, bool inverted, PixelType color,
                                                             FillMode fill) {
	DirectCanvas<PixelType> c(*this);
	TransposedCanvas<DirectCanvas<PixelType>, PixelType> t(c);
	triangleSquareWalk(t, y, x, size, inverted, color, fill);
}

#define VANTREL_TRIANGLE_MEMBERS(P)                                                                                    \
	template void VectorRendererSpec<P>::drawTriangle(int, int, int, int, TriangleOrientation);                        \
	template void VectorRendererSpec<P>::triangleVertical(int, int, int, int, bool, P, FillMode);                      \
	template void VectorRendererSpec<P>::triangleVerticalClipped(int, int, int, int, bool, P, FillMode);               \
	template void VectorRendererSpec<P>::triangleHorizontal(int, int, int, int, bool, P, FillMode);                    \
	template void VectorRendererSpec<P>::triangleHorizontalClipped(int, int, int, int, bool, P, FillMode);             \
	template void VectorRendererSpec<P>::triangleVerticalSquare(int, int, int, bool, P, FillMode);                     \
	template void VectorRendererSpec<P>::triangleHorizontalSquare(int, int, int, bool, P, FillMode);
VANTREL_TRIANGLE_MEMBERS(uint8)
VANTREL_TRIANGLE_MEMBERS(uint16)
VANTREL_TRIANGLE_MEMBERS(uint32)
#undef VANTREL_TRIANGLE_MEMBERS

} // namespace Graphics

// Anti-aliased tabs: the corners by Wu's circle algorithm. The outline is always black.
#include "graphics/vector_renderer/canvas.h"
#include "graphics/vector_renderer/renderer_aa.h"

namespace Graphics {

template<typename PixelType>
void VectorRendererAA<PixelType>::tabPrimitive(int x, int y, int w, int h, int r, PixelType color, FillMode fill,
                                               int baseLeft, int baseRight, bool) {
	DirectCanvas<PixelType> c(*this);
	const uint32 rsq = (uint32)r * (uint32)r;

	// The arc walk from distance j0: i steps along the edge, j falls when the integer part
	// of sqrt(r^2 - i^2) does; `a` is the covered part of the pixel beyond it.
	auto walkArc = [rsq](int j0, auto &&step) {
		int i = 0, j = j0;
		uint32 previous = 0;
		while (j > i) {
			i++;
			const uint32 root = sqrtFixed16(rsq - (uint32)(i * i));
			const uint32 t = root ^ 0xFFFF;
			const bool dropped = t < previous;
			if (dropped)
				j--;
			previous = t;
			step(i, j, dropped, (uint8)((root >> 8) & 255));
		}
	};

	if (fill != VectorRenderer::kFillModeNone) {
		if (w < 1 || h < 1)
			return;
		this->buildGradientTable(h);
		const bool gradient = fill == VectorRenderer::kFillModeGradient;
		auto row = [&](int yy, int from, int n, int dither, int index) {
			if (gradient)
				c.gradientSpan(from, yy, n, dither, index);
			else
				c.span(from, yy, n, color);
		};
		auto edge = [&](int index) { return gradient ? this->gradientColorAt(index, h) : color; };
		if (r > 0) {
			walkArc(r, [&](int i, int j, bool dropped, uint8 a) {
				const int dither = x + r - i - j + 1;
				row(y + r - i, x + r - j + 1, w - 2 * r + 2 * j - 1, dither, r - i);
				if (i == 1 || dropped)
					row(y + r - j, x + r - i + 1, w - 2 * r + 2 * i - 1, dither, r - j);
				c.blend(x + w - r + i, y + r - j, edge(r - j), a);
				c.blend(x + r - i, y + r - j, edge(r - j), a);
				c.blend(x + w - r + j, y + r - i, edge(r - i), a);
				c.blend(x + r - j, y + r - i, edge(r - i), a);
			});
		}
		for (int yy = y + r; yy < y + h; ++yy) {
			if (gradient)
				c.gradientSpan(x, yy, w + 1, x, yy - y);
			else
				c.span(x, yy, w + 1, color);
		}
		return;
	}

	// The outline ignores its colour: every pixel is black.
	const int s = this->_strokeWidth;
	const PixelType opaqueBlack = this->_alphaMask;
	for (int k = 0; k < s; ++k) {
		c.span(x + r, y + k, w + 1 - 2 * r, 0);
		c.span(x + r, y - k, w + 1 - 2 * r, 0);
		if (r - k <= 0)
			continue;
		// Each layer is the outer arc moved inward by k.
		walkArc(r - k, [&](int i, int j, bool, uint8 a) {
			const int pts[4][2] = {
			    {x + w - r + i, y + r - j}, {x + w - r + j, y + r - i}, {x + r - j, y + r - i}, {x + r - i, y + r - j}};
			for (const auto &pt : pts) {
				if (k == s - 1)
					c.blend(pt[0], pt[1], 0, (uint8)(255 - a));
				else
					c.pixel(pt[0], pt[1], opaqueBlack);
			}
			if (k == 0) {
				c.blend(x + w - r + i, y + r - j + 1, 0, a);
				c.blend(x + w - r + j - 1, y + r - i, 0, a);
				c.blend(x + r - j + 1, y + r - i, 0, a);
				c.blend(x + r - i, y + r - j + 1, 0, a);
			}
		});
	}
	this->tabSidesAndBase(c, x, y, w, h, r, 0, baseLeft, baseRight);
}

template void VectorRendererAA<uint16>::tabPrimitive(int, int, int, int, int, uint16, FillMode, int, int, bool);
template void VectorRendererAA<uint32>::tabPrimitive(int, int, int, int, int, uint32, FillMode, int, int, bool);

} // namespace Graphics

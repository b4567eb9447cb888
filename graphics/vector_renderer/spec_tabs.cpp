// Tabs of a tab widget's row: a rectangle with rounded (or, at radius 0, bevelled) top
// corners and an open bottom; the active tab carries base lines along the rest of the row.
#include "common/util.h"
#include "graphics/managed_surface.h"
#include "graphics/vector_renderer/canvas.h"
#include "graphics/vector_renderer/renderer_spec.h"

namespace Graphics {

template<typename PixelType>
void VectorRendererSpec<PixelType>::drawTab(int x, int y, int r, int w, int h, int s) {
	if (!surfaceReady())
		return;
	if (x + w > _activeSurface->w || y + h > _activeSurface->h || w < 1 || h < 1 || x < 0 || y < 0 || r > MIN(w, h))
		return;
	// Bits 16 to 30 and 0 to 15: the base line lengths left and right of the tab.
	const int baseLeft = (int)((_dynamicData >> 16) & 0x7FFF);
	const int baseRight = (int)(_dynamicData & 0xFFFF);
	const bool flag = (_dynamicData >> 31) != 0;
	const PixelBox box{x, y, x + w, y + h};

	if (r == 0) {
		const int b = _bevelSize;
		if (b <= 0)
			return;
		const PixelBox extent{MIN(MIN(x, x - baseLeft), x + w - b), MIN(y, y + h - b),
		                      MAX(MAX(x + w, x + b), x + w + baseRight), MAX(y + h, y + b)};
		if (needsClipping(box, extent))
			bevelTabPrimitiveClipped(x, y, w, h, b, _bevelColor, _fgColor, baseLeft, baseRight, flag);
		else
			bevelTabPrimitive(x, y, w, h, b, _bevelColor, _fgColor, baseLeft, baseRight, flag);
		return;
	}
	if (r < 0)
		return;

	// A radius above half the width turns the corner spans round: their end pixels reach left
	// to x + width - r + 1 and (gradient) right to x + r - 1; a radius as large as the height
	// puts the corners' last row at y + r, below the tab.
	auto filled = [&](int width, PixelType color, FillMode fill) {
		if (needsClipping(box,
		                  PixelBox{MIN(x, x + width - r + 1), y, MAX(x + width + 1, x + r), MAX(y + h, y + r + 1)}))
			tabPrimitiveClipped(x, y, width, h, r, color, fill, 0, 0, flag);
		else
			tabPrimitive(x, y, width, h, r, color, fill, 0, 0, flag);
	};
	switch (_fillMode) {
		case kFillModeForeground:
			filled(w, _fgColor, kFillModeForeground);
			break;
		case kFillModeBackground:
		case kFillModeGradient: {
			// The shadow passes move right by the accumulated intensity, up to offset + 1 pixels.
			const int64 reach = MAX<int64>(((int64)s * 65536 + _shadowIntensity) / 65536, 0);
			const PixelBox shadow{x, y, (int)(x + reach + w - 1), MAX(y + r + 1, y + h + s - r + 1)};
			// The shadow and interior are two pixels narrower than the tab; a tab one pixel
			// wide has none.
			const int inner = MAX(w - 2, 0);
			if (needsClipping(box, shadow))
				tabShadowClipped(x, y, inner, h, r, s, _shadowIntensity, flag);
			else
				tabShadow(x, y, inner, h, r, s, _shadowIntensity, flag);
			filled(inner, _bgColor, _fillMode);
			if (_strokeWidth != 0) {
				// The outline's upper top lines rise above the tab; its base lines lie below it.
				const int st = MAX(_strokeWidth, 0);
				PixelBox outline{MIN(x, MIN(x + r - st + 1, x + w - st + 1)), y - MAX(st - 1, 0),
				                 MAX(x + w + 1, MAX(x + w - r + st, x + st)), MAX(MAX(y + h, y + st), y + r + 1)};
				if (st > 0 && (baseLeft || baseRight))
					outline = outline.unite(PixelBox{x - baseLeft, y + h + 1, x + w + baseRight, y + h + st + 1});
				if (needsClipping(box, outline))
					tabPrimitiveClipped(x, y, w, h, r, _fgColor, kFillModeNone, baseLeft, baseRight, flag);
				else
					tabPrimitive(x, y, w, h, r, _fgColor, kFillModeNone, baseLeft, baseRight, flag);
			}
			break;
		}
		default:
			break;
	}
}

template<typename PixelType>
template<class Canvas>
void VectorRendererSpec<PixelType>::tabFillWalk(Canvas &c, int x, int y, int w, int h, int r, PixelType color,
                                                FillMode fill) {
	if (w < 1 || h < 1)
		return;
	buildGradientTable(h);
	const bool gradient = fill == kFillModeGradient;
	// A corner row from column `from` to column `to`, its end pixels undithered.
	auto cornerRow = [&](int row, int from, int to, int dither, int index) {
		if (gradient) {
			const PixelType ends = gradientColorAt(index, h);
			c.gradientSpan(from, row, to - from, dither, index);
			c.pixel(from, row, ends);
			c.pixel(to, row, ends);
		} else {
			c.span(from, row, to - from, color);
			c.pixel(to, row, color);
		}
	};
	if (r > 0) {
		MidpointCircle m(r);
		while (m.p < m.q) {
			m.step();
			const int i = m.p, j = m.q;
			const int dither = x + r - i - j;
			cornerRow(y + r - j, x + r - i, x + w - r + i, dither, r - j);
			cornerRow(y + r - i, x + r - j, x + w - r + j, dither, r - i);
		}
	}
	for (int row = y + r; row < y + h; ++row) {
		if (gradient)
			c.gradientSpan(x, row, w + 1, x, row - y);
		else
			c.span(x, row, w + 1, color);
	}
}

template<typename PixelType>
template<class Canvas>
void VectorRendererSpec<PixelType>::tabSidesAndBase(Canvas &c, int x, int y, int w, int h, int r, PixelType color,
                                                    int baseLeft, int baseRight) {
	const int s = _strokeWidth;
	for (int row = y + r; row < y + h; ++row) {
		c.span(x, row, s, color);
		c.span(x + w - s + 1, row, s, color);
	}
	if (s <= 0)
		return;
	// Row y + h, just below the tab, stays open.
	for (int row = y + h + 1; row <= y + h + s; ++row) {
		if (baseLeft)
			c.span(x - baseLeft, row, baseLeft, color);
		if (baseRight)
			c.span(x + w, row, baseRight, color);
	}
}

template<typename PixelType>
template<class Canvas>
void VectorRendererSpec<PixelType>::tabOutlineWalk(Canvas &c, int x, int y, int w, int h, int r, PixelType color,
                                                   int baseLeft, int baseRight) {
	const int s = _strokeWidth;
	for (int k = 0; k < s; ++k) {
		// From the second layer on, the top edge thickens both into and above the tab.
		c.span(x + r - k, y + k, w - 2 * r + 1 + 2 * k, color);
		c.span(x + r - k, y - k, w - 2 * r + 1 + 2 * k, color);
		const int rk = r - k;
		if (rk <= 0)
			continue;
		MidpointCircle m(rk);
		while (m.p < m.q) {
			m.step();
			const int i = m.p, j = m.q;
			c.pixel(x + w - r + j, y + r - i, color);
			c.pixel(x + w - r + i, y + r - j, color);
			c.pixel(x + r - i, y + r - j, color);
			c.pixel(x + r - j, y + r - i, color);
			if (s > 1) {
				c.pixel(x + w - r + j, y + r - i + 1, color);
				c.pixel(x + r - j, y + r - i + 1, color);
			}
		}
	}
	tabSidesAndBase(c, x, y, w, h, r, color, baseLeft, baseRight);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::tabPrimitive(int x, int y, int w, int h, int r, PixelType color, FillMode fill,
                                                 int baseLeft, int baseRight, bool) {
	DirectCanvas<PixelType> c(*this);
	tabWalk(c, x, y, w, h, r, color, fill, baseLeft, baseRight);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::tabPrimitiveClipped(int x, int y, int w, int h, int r, PixelType color,
                                                        FillMode fill, int baseLeft, int baseRight, bool) {
	ClippedCanvas<PixelType> c(*this);
	tabWalk(c, x, y, w, h, r, color, fill, baseLeft, baseRight);
}

template<typename PixelType>
template<class Canvas>
void VectorRendererSpec<PixelType>::tabWalk(Canvas &c, int x, int y, int w, int h, int r, PixelType color,
                                            FillMode fill, int baseLeft, int baseRight) {
	if (fill == kFillModeNone)
		tabOutlineWalk(c, x, y, w, h, r, color, baseLeft, baseRight);
	else
		tabFillWalk(c, x, y, w, h, r, color, fill);
}

template<typename PixelType>
template<class Canvas>
void VectorRendererSpec<PixelType>::tabShadowWalk(Canvas &c, int x, int y, int w, int h, int r, int offset,
                                                  uint32 intensity) {
	const int64 limit = (int64)offset * 65536 + intensity;
	if (limit > 0xFFFFFFFFll)
		return;
	uint16 alpha = sizeof(PixelType) <= 2 ? 8 : 4;
	uint64 accumulator = intensity;
	int left = x;
	do {
		const uint8 a = (uint8)alpha;
		auto shade = [&](int row, int from, int n) {
			if (sizeof(PixelType) == 1) {
				// Palette pixels take the shadow only where it is at least half dark.
				if (a >= 128)
					c.span(from, row, n, _alphaMask);
			} else {
				c.blendSpan(from, row, n, 0, a);
			}
		};
		if (r > 0) {
			// No pixel is darkened twice in one pass.
			ShadedDistances done;
			MidpointCircle m(r);
			while (m.p < m.q) {
				m.step();
				const int i = m.p, j = m.q;
				if (done.firstAsP(i))
					shade(y + r - i, left + r - j, w - 2 * r + 2 * j);
				if (done.firstAsQ(j))
					shade(y + r - j, left + r - i, w - 2 * r + 2 * i);
			}
		}
		for (int row = y + r; row <= y + h + offset - r; ++row)
			shade(row, left, w + 1);
		// The rows stay; each pass moves right and grows half as dark again.
		left = x + (int)(accumulator / 65536);
		alpha = (uint16)((alpha * 3u) >> 1);
		accumulator += intensity;
	} while ((int64)accumulator <= limit);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::tabShadow(int x, int y, int w, int h, int r, int offset, uint32 intensity, bool) {
	DirectCanvas<PixelType> c(*this);
	tabShadowWalk(c, x, y, w, h, r, offset, intensity);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::tabShadowClipped(int x, int y, int w, int h, int r, int offset, uint32 intensity,
                                                     bool) {
	ClippedCanvas<PixelType> c(*this);
	tabShadowWalk(c, x, y, w, h, r, offset, intensity);
}

template<typename PixelType>
template<class Canvas>
void VectorRendererSpec<PixelType>::bevelTabWalk(Canvas &c, int x, int y, int w, int h, int bevel, PixelType topColor,
                                                 PixelType bottomColor, int baseLeft, int baseRight) {
	if (bevel != 0) {
		for (int row = y; row < y + bevel; ++row)
			c.span(x, row, w, topColor);
	}
	// No left band for an inactive tab or the first tab of the row.
	if (baseLeft > 0) {
		for (int row = y; row < y + h - bevel; ++row)
			c.span(x, row, bevel, topColor);
	}
	// Cut diagonally over the top band: one pixel on the first row, then up to the bevel.
	for (int k = 0; k < h - bevel; ++k) {
		const int from = x + w - bevel + MAX(bevel - 1 - k, 0);
		c.span(from, y + k, x + w - from, bottomColor);
	}
	// The base lines lie in the tab's own last bevel rows: light to the left, dark to the right.
	if (bevel != 0) {
		for (int row = y + h - bevel; row < y + h; ++row) {
			c.span(x + w - bevel, row, bevel + baseRight, bottomColor);
			if (baseLeft)
				c.span(x - baseLeft, row, baseLeft + bevel, topColor);
		}
	}
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::bevelTabPrimitive(int x, int y, int w, int h, int bevel, PixelType topColor,
                                                      PixelType bottomColor, int baseLeft, int baseRight, bool) {
	DirectCanvas<PixelType> c(*this);
	bevelTabWalk(c, x, y, w, h, bevel, topColor, bottomColor, baseLeft, baseRight);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::bevelTabPrimitiveClipped(int x, int y, int w, int h, int bevel, PixelType topColor,
                                                             PixelType bottomColor, int baseLeft, int baseRight, bool) {
	ClippedCanvas<PixelType> c(*this);
	bevelTabWalk(c, x, y, w, h, bevel, topColor, bottomColor, baseLeft, baseRight);
}

#define VANTREL_TAB_MEMBERS(P)                                                                                         \
	template void VectorRendererSpec<P>::drawTab(int, int, int, int, int, int);                                        \
	template void VectorRendererSpec<P>::tabPrimitive(int, int, int, int, int, P, FillMode, int, int, bool);           \
	template void VectorRendererSpec<P>::tabPrimitiveClipped(int, int, int, int, int, P, FillMode, int, int, bool);    \
	template void VectorRendererSpec<P>::tabShadow(int, int, int, int, int, int, uint32, bool);                        \
	template void VectorRendererSpec<P>::tabShadowClipped(int, int, int, int, int, int, uint32, bool);                 \
	template void VectorRendererSpec<P>::bevelTabPrimitive(int, int, int, int, int, P, P, int, int, bool);             \
	template void VectorRendererSpec<P>::bevelTabPrimitiveClipped(int, int, int, int, int, P, P, int, int, bool);      \
	template void VectorRendererSpec<P>::tabSidesAndBase(DirectCanvas<P> &, int, int, int, int, int, P, int, int);
VANTREL_TAB_MEMBERS(uint8)
VANTREL_TAB_MEMBERS(uint16)
VANTREL_TAB_MEMBERS(uint32)
#undef VANTREL_TAB_MEMBERS

} // namespace Graphics

// Circles of the plain renderer: disks and rings by the integer midpoint algorithm.
#include "graphics/managed_surface.h"
#include "graphics/vector_renderer/canvas.h"
#include "graphics/vector_renderer/renderer_spec.h"

namespace Graphics {

// Draws disks and rings with an optional shadow on the active surface. drawCircle turns away
// circles that do not fit, decides per shape whether clipping is needed, and paints back to front:
// shadow, disk, border. Each step goes through one of two primitives, which differ only in the
// canvas they hand to circleWalk, where the geometry lives. Colours, stroke width, fill mode and
// shadow offset are renderer state, read at the time of the call.
template<typename PixelType>
void VectorRendererSpec<PixelType>::drawCircle(int cx, int cy, int r) {
	if (!surfaceReady())
		return;
	if (r <= 0 || cx - r < 0 || cy - r < 0 || cx + r >= _activeSurface->w || cy + r >= _activeSurface->h)
		return;
	// Right and bottom are exclusive, hence the + 1. Strokes grow inward from r, so this box holds
	// for wide rings too.
	const PixelBox box{cx - r, cy - r, cx + r + 1, cy + r + 1};
	const bool clipped = needsClipping(box, box);
	auto circle = [this](int x, int y, int radius, PixelType color, FillMode fill, bool clip) {
		if (clip)
			circlePrimitiveClipped(x, y, radius, color, fill);
		else
			circlePrimitive(x, y, radius, color, fill);
	};

	if (_fillMode == kFillModeNone) {
		if (_strokeWidth != 0)
			circle(cx, cy, r, _fgColor, kFillModeNone, clipped);
		return;
	}

	// A hard shadow: a black disk moved o + 1 pixels right and down.
	const int o = _shadowOffset;
	// A shadow that does not fit is left out whole, while the disk is still drawn. It comes first
	// so that the disk covers the overlap.
	if (o != 0 && cx + r + o + 1 < _activeSurface->w && cy + r + o + 1 < _activeSurface->h) {
		const int d = o + 1;
		const PixelBox shadow{box.left + d, box.top + d, box.right + d, box.bottom + d};
		circle(cx + d, cy + d, r, 0, kFillModeForeground, needsClipping(box, shadow));
	}

	switch (_fillMode) {
		case kFillModeForeground:
			circle(cx, cy, r, _fgColor, kFillModeForeground, clipped);
			break;
		case kFillModeBackground:
			if (_strokeWidth > 1) {
				// The border is what the background disk leaves of the foreground one.
				circle(cx, cy, r, _fgColor, kFillModeForeground, clipped);
				circle(cx, cy, r - _strokeWidth, _bgColor, kFillModeBackground, clipped);
			} else {
				// With a stroke of 0 the ring call draws nothing, because its loop runs
				// _strokeWidth times.
				circle(cx, cy, r, _bgColor, kFillModeBackground, clipped);
				circle(cx, cy, r, _fgColor, kFillModeNone, clipped);
			}
			break;
		default:
			// No gradient circles: such a step draws only its shadow.
			break;
	}
}

template<typename PixelType>
template<class Canvas>
void VectorRendererSpec<PixelType>::circleWalk(Canvas &c, int cx, int cy, int r, PixelType color, FillMode fill) {
	if (fill != kFillModeNone) {
		// Runs start at their left end with an even length: one column less on the right.
		c.span(cx - r, cy, 2 * r, color);
		// Each step gives one arc point, used as (p, q) and as (q, p) to fill four rows. With p =
		// 3 and q = 4, rows cy + 4 and cy - 4 run from cx - 3 to cx + 2, rows cy + 3 and cy - 3
		// from cx - 4 to cx + 3.
		MidpointCircle m(r);
		while (m.p < m.q) {
			m.step();
			const int p = m.p, q = m.q;
			c.span(cx - p, cy + q, 2 * p, color);
			c.span(cx - p, cy - q, 2 * p, color);
			c.span(cx - q, cy + p, 2 * q, color);
			c.span(cx - q, cy - p, 2 * q, color);
		}
		return;
	}

	const int stroke = _strokeWidth;
	for (int k = 0; k < stroke; ++k) {
		const int rho = r - k;
		// A stroke wider than the radius ends at the centre: r = 2 with stroke 5 gives rings of
		// radius 2, 1 and 0.
		if (rho < 0)
			break;
		c.pixel(cx + rho, cy, color);
		c.pixel(cx - rho, cy, color);
		c.pixel(cx, cy + rho, color);
		c.pixel(cx, cy - rho, color);
		MidpointCircle m(rho);
		while (m.p < m.q) {
			m.step();
			const int p = m.p, q = m.q;
			c.pixel(cx + q, cy - p, color);
			c.pixel(cx + p, cy - q, color);
			c.pixel(cx - p, cy - q, color);
			c.pixel(cx - q, cy - p, color);
			c.pixel(cx - q, cy + p, color);
			c.pixel(cx - p, cy + q, color);
			c.pixel(cx + p, cy + q, color);
			c.pixel(cx + q, cy + p, color);
			if (stroke > 1) {
				// Closes the gaps between neighbouring rings.
				c.pixel(cx + p - 1, cy - q, color);
				c.pixel(cx - p + 1, cy - q, color);
				c.pixel(cx + p - 1, cy + q, color);
				c.pixel(cx - p + 1, cy + q, color);
				c.pixel(cx + q, cy - p + 1, color);
				c.pixel(cx - q, cy - p + 1, color);
				c.pixel(cx + q, cy + p - 1, color);
				c.pixel(cx - q, cy + p - 1, color);
			}
		}
	}
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::circlePrimitive(int cx, int cy, int r, PixelType color, FillMode fill) {
	DirectCanvas<PixelType> c(*this);
	circleWalk(c, cx, cy, r, color, fill);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::circlePrimitiveClipped(int cx, int cy, int r, PixelType color, FillMode fill) {
	ClippedCanvas<PixelType> c(*this);
	circleWalk(c, cx, cy, r, color, fill);
}

// The definitions are in this source, so it has to instantiate them for each pixel type.
// circleWalk needs no entry, since the primitives instantiate it.
#define VANTREL_CIRCLE_MEMBERS(P)                                                                                      \
	template void VectorRendererSpec<P>::drawCircle(int, int, int);                                                    \
	template void VectorRendererSpec<P>::circlePrimitive(int, int, int, P, FillMode);                                  \
	template void VectorRendererSpec<P>::circlePrimitiveClipped(int, int, int, P, FillMode);
VANTREL_CIRCLE_MEMBERS(uint8)
VANTREL_CIRCLE_MEMBERS(uint16)
VANTREL_CIRCLE_MEMBERS(uint32)
#undef VANTREL_CIRCLE_MEMBERS

} // namespace Graphics

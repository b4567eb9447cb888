// Lines and squares of the plain renderer.
#include "common/util.h"
#include "graphics/managed_surface.h"
#include "graphics/vector_renderer/canvas.h"
#include "graphics/vector_renderer/renderer_spec.h"

namespace Graphics {

// Draws straight lines and axis-aligned squares in the current stroke, fill and shadow settings.
// Both public calls first work out the box of pixels the shape can touch, then use needsClipping
// to choose between a direct and a clipped canvas. Horizontal, vertical and 45 degree lines are
// drawn as plain runs, while other slopes go through lineWalk. Squares are painted as shadow, then
// fill, then border, with squareWalk doing both of the latter.
template<typename PixelType>
void VectorRendererSpec<PixelType>::drawLine(int x1, int y1, int x2, int y2) {
	if (!surfaceReady())
		return;
	const int width = _activeSurface->w, height = _activeSurface->h;
	// The limits are inclusive, so an end point can lie at width or height, one past the last
	// pixel. A pixel to be drawn there makes the extent below leave the surface, which selects the
	// clipped canvas.
	x1 = CLIP(x1, 0, width);
	x2 = CLIP(x2, 0, width);
	y1 = CLIP(y1, 0, height);
	y2 = CLIP(y2, 0, height);
	// From here on y1 <= y2, so the walks only ever go down and just x needs a direction.
	if (y1 > y2) {
		SWAP(x1, x2);
		SWAP(y1, y2);
	}
	if ((x1 == x2 && y1 == y2) || _strokeWidth == 0)
		return;

	const int stroke = _strokeWidth;
	// Stroke 3 gives u = 1 and v = 2, offsets -1 to 1; stroke 4 gives u = 2 and v = 2, offsets -2
	// to 1.
	const int u = floorShift(stroke, 1); // the stroke covers offsets -u to v - 1 across the line
	const int v = stroke - u;
	const int dx = ABS(x2 - x1);
	const int dy = y2 - y1;
	const int xdir = x1 < x2 ? 1 : -1;
	const int minX = MIN(x1, x2), maxX = MAX(x1, x2);

	// What the line can touch: its end points, widened by the stroke where it is thick.
	PixelBox extent{minX, y1, maxX + 1, y2 + 1};
	if (dy == 0) {
		extent = PixelBox{minX, y1 - u, maxX + 1, y1 + v};
	} else if (dx == 0) {
		extent = PixelBox{x1 - u, y1, x1 + v, y2 + 1};
	} else if (dx == dy) {
		// Each row is a run of stroke columns, so the first and last left edges bound the shape.
		// From (10, 0) to (6, 4) with stroke 1 they are 10 and 7, which gives columns 7 to 10 and
		// rows 0 to 3.
		const int firstLeft = x1 - u, lastLeft = x1 + (dy - 1) * xdir - u;
		extent = PixelBox{MIN(firstLeft, lastLeft), y1, MAX(firstLeft, lastLeft) + stroke, y1 + dy};
	} else if (stroke >= 2) {
		// A flat line is thickened in y and a steep one in x. The odd pixel of an odd stroke goes
		// to the far side of the exclusive bound: stroke 3 has half = 1 and end = 2.
		const int half = stroke >> 1, end = half + (stroke & 1);
		if (dy < dx)
			extent = PixelBox{minX, y1 - half, maxX + 1, y2 + end};
		else // the anti-aliased walk reaches one column further than the plain one
			extent = PixelBox{minX - half, y1, maxX + end + 1, y2 + 1};
	}
	// needsClipping tests the ends against the clip rectangle alone, and the extent against that
	// rectangle cut to the surface. The extent must therefore cover the full stroke, or the direct
	// canvas could be chosen for a line that leaves the surface.
	const PixelBox ends{minX, y1, maxX + 1, y2 + 1};
	const bool clipped = needsClipping(ends, extent);

	auto rows = [&](auto &c) {
		if (dy == 0) {
			for (int y = y1 - u; y < y1 + v; ++y)
				c.span(minX, y, dx + 1, _fgColor);
		} else if (dx == 0) {
			for (int y = y1; y <= y2; ++y)
				c.span(x1 - u, y, stroke, _fgColor);
		} else {
			// 45 degrees: the end point's own row is not drawn.
			for (int i = 0; i < dy; ++i)
				c.span(x1 + i * xdir - u, y1 + i, stroke, _fgColor);
		}
	};
	if (dy == 0 || dx == 0 || dx == dy) {
		if (clipped) {
			ClippedCanvas<PixelType> c(*this);
			rows(c);
		} else {
			DirectCanvas<PixelType> c(*this);
			rows(c);
		}
		return;
	}
	if (clipped)
		linePrimitiveClipped(x1, y1, x2, y2, dx, dy, _fgColor);
	else
		linePrimitive(x1, y1, x2, y2, dx, dy, _fgColor);
}

// Integer error walk along the longer axis, one plotted point per step. It relies on y1 <= y2 and
// on dx and dy being absolute distances, as drawLine prepares them.
template<typename PixelType>
template<class Canvas>
void VectorRendererSpec<PixelType>::lineWalk(Canvas &c, int x1, int y1, int x2, int y2, int dx, int dy,
                                             PixelType color) {
	const int stroke = _strokeWidth;
	const int xdir = x1 < x2 ? 1 : -1;
	const bool xMajor = dy < dx;
	auto plot = [&](int x, int y) { plotStroke(c, x, y, color, stroke, xMajor); };

	int x = x1, y = y1;
	plot(x, y);
	if (xMajor) {
		// The sign of e tells whether the shorter axis moves as well. For dx = 5 and dy = 2, e
		// starts at -1 and goes 3, -3, 1, -5, -1, so y advances at the second and fourth step and
		// ends 2 lower.
		int e = 2 * dy - dx;
		for (int i = 0; i < dx; ++i) {
			x += xdir;
			if (e < 0) {
				e += 2 * dy;
			} else {
				y++;
				e += 2 * dy - 2 * dx;
			}
			plot(x, y);
		}
	} else {
		int e = 2 * dx - dy;
		for (int i = 0; i < dy; ++i) {
			y++;
			if (e < 0) {
				e += 2 * dx;
			} else {
				x += xdir;
				e += 2 * dx - 2 * dy;
			}
			plot(x, y);
		}
	}
	plot(x2, y2);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::linePrimitive(int x1, int y1, int x2, int y2, int dx, int dy, PixelType color) {
	DirectCanvas<PixelType> c(*this);
	lineWalk(c, x1, y1, x2, y2, dx, dy, color);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::linePrimitiveClipped(int x1, int y1, int x2, int y2, int dx, int dy,
                                                         PixelType color) {
	ClippedCanvas<PixelType> c(*this);
	lineWalk(c, x1, y1, x2, y2, dx, dy, color);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::drawSquare(int x, int y, int w, int h) {
	if (!surfaceReady())
		return;
	if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > _activeSurface->w || y + h > _activeSurface->h)
		return;
	const PixelBox box{x, y, x + w, y + h};
	// A border wider than half the square reaches past its other side.
	const int s = MAX(_strokeWidth, 0);
	// With x = 10, w = 4 and a stroke of 6 the border spans columns 8 to 15. For strokes within
	// the square's size this equals the box.
	const PixelBox border{MIN(x, x + w - s), MIN(y, y + h - s), MAX(x + w, x + s), MAX(y + h, y + s)};

	if (_fillMode == kFillModeNone) {
		if (_strokeWidth > 0) {
			if (needsClipping(box, border))
				squarePrimitiveClipped(x, y, w, h, _fgColor, 0);
			else
				squarePrimitive(x, y, w, h, _fgColor, 0);
		}
		return;
	}

	const int o = _shadowOffset;
	if (o > 0 && x + w + o < _activeSurface->w && y + h + o < _activeSurface->h) {
		if (needsClipping(box, PixelBox{x, y, x + w + o, y + h + o}))
			squareShadowClipped(x, y, w, h, o);
		else
			squareShadow(x, y, w, h, o);
	}

	// The fill stays inside the box while a wide border may not, so each gets its own decision.
	const bool clipFill = needsClipping(box, box);
	const bool clipBorder = needsClipping(box, border);
	auto square = [&](PixelType color, int fill, bool clip) {
		if (clip)
			squarePrimitiveClipped(x, y, w, h, color, fill);
		else
			squarePrimitive(x, y, w, h, color, fill);
	};
	switch (_fillMode) {
		case kFillModeForeground:
			square(_fgColor, kFillModeForeground, clipFill);
			break;
		case kFillModeBackground:
			square(_bgColor, kFillModeBackground, clipFill);
			square(_fgColor, 0, clipBorder);
			break;
		case kFillModeGradient:
			// The colour argument is ignored here, as squareWalk computes one for each row.
			square(0, kFillModeGradient, clipFill);
			if (_strokeWidth > 0)
				square(_fgColor, 0, clipBorder);
			break;
		default:
			break;
	}
}

// A fill of 0 means the border; other values fill the whole area, either in one colour or as a
// gradient.
template<typename PixelType>
template<class Canvas>
void VectorRendererSpec<PixelType>::squareWalk(Canvas &c, int x, int y, int w, int h, PixelType color, int fill) {
	if (w < 1 || h < 1)
		return;
	// The gradient is asked for step i + 1 of h: with h = 4 and a factor of 1 the rows sit at
	// 1024, 2048, 3072 and 4096 of 4096.
	if (fill != 0) {
		// The first row already has the colour of the gradient's first step, the last its end.
		for (int i = 0; i < h; ++i)
			c.span(x, y + i, w, fill == kFillModeGradient ? gradientColorAt(i + 1, h) : color);
		return;
	}
	const int s = _strokeWidth;
	// The horizontal runs take the full width and the vertical ones the full height, so both loops
	// write the corners, in the same colour.
	for (int i = 0; i < s; ++i) {
		c.span(x, y + i, w, color);
		c.span(x, y + h - 1 - i, w, color);
	}
	for (int i = 0; i < h; ++i) {
		c.span(x, y + i, s, color);
		c.span(x + w - s, y + i, s, color);
	}
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::squarePrimitive(int x, int y, int w, int h, PixelType color, int fill) {
	DirectCanvas<PixelType> c(*this);
	squareWalk(c, x, y, w, h, color, fill);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::squarePrimitiveClipped(int x, int y, int w, int h, PixelType color, int fill) {
	ClippedCanvas<PixelType> c(*this);
	squareWalk(c, x, y, w, h, color, fill);
}

// lineWalk and squareWalk are instantiated through the primitives, so only the members that other
// sources may call are listed.
#define VANTREL_LINE_MEMBERS(P)                                                                                        \
	template void VectorRendererSpec<P>::drawLine(int, int, int, int);                                                 \
	template void VectorRendererSpec<P>::linePrimitive(int, int, int, int, int, int, P);                               \
	template void VectorRendererSpec<P>::linePrimitiveClipped(int, int, int, int, int, int, P);                        \
	template void VectorRendererSpec<P>::drawSquare(int, int, int, int);                                               \
	template void VectorRendererSpec<P>::squarePrimitive(int, int, int, int, P, int);                                  \
	template void VectorRendererSpec<P>::squarePrimitiveClipped(int, int, int, int, P, int);
VANTREL_LINE_MEMBERS(uint8)
VANTREL_LINE_MEMBERS(uint16)
VANTREL_LINE_MEMBERS(uint32)
#undef VANTREL_LINE_MEMBERS

} // namespace Graphics

// Rounded squares of the plain renderer: the interior by midpoint arcs and rows, the border
// as concentric arcs with edge alphas that fade from one edge to the next.
#include "common/util.h"
#include "graphics/managed_surface.h"
#include "graphics/vector_renderer/canvas.h"
#include "graphics/vector_renderer/renderer_spec.h"

namespace Graphics {

// Draws a rounded square as an optional shadow, a solid or gradient interior, and a blended border
// that may be bevelled. drawRoundedSquare checks the shape, limits the radius and picks direct or
// clipped drawing. roundedSquareParts then orders interior and border and calls the wrappers,
// which supply the canvas for the two walks. Both walks place their arcs around the same four
// corner centres and cover w + 1 columns, so a change to the geometry of one has to be matched in
// the other.
template<typename PixelType>
void VectorRendererSpec<PixelType>::drawRoundedSquare(int x, int y, int r, int w, int h) {
	if (!surfaceReady())
		return;
	if (x + w > _activeSurface->w || y + h > _activeSurface->h || w <= 0 || h <= 0 || x < 0 || y < 0 || r <= 0)
		return;
	// The radius is cut to half the shorter side, so a 20 by 7 square asked for r = 5 gets r = 3.
	// A side of 1 leaves radius 0, and nothing is drawn.
	if (2 * r > MIN(w, h)) {
		r = MIN(h >> 1, w >> 1);
		if (r == 0)
			return;
	}
	// The shape covers columns x to x + w and rows y to y + h; the anti-aliased side strips
	// reach one row further when the radius is 1.
	const PixelBox box{x, y, x + w + 1, y + h + 1};
	// A shape with x + w equal to the surface width passes the check above, although its last
	// column lies just outside. The extent then leaves the surface, which forces the clipped
	// version.
	const PixelBox extent{x, y, x + w + 1, y + h + (r == 1 ? 2 : 1)};

	const int o = _shadowOffset;
	// The shadow needs a filled shape, room on the surface and enough height: an offset of 4 takes
	// h of at least 11. It is drawn first, so the shape lies over it.
	if (_fillMode != kFillModeNone && o != 0 && x + w + o < _activeSurface->w && y + h + o < _activeSurface->h &&
	    h > 2 * o + 2) {
		if (needsClipping(box, PixelBox{x, y, x + w + o + 1, y + h + o + 1}))
			roundedSquareShadowClipped(x, y, r, w, h, o, _shadowIntensity);
		else
			roundedSquareShadow(x, y, r, w, h, o, _shadowIntensity);
	}
	if (needsClipping(box, extent))
		roundedSquarePrimitiveClipped(x, y, r, w, h, _fgColor, _fillMode);
	else
		roundedSquarePrimitive(x, y, r, w, h, _fgColor, _fillMode);
}

// The border is blended with what is already on the surface, so the order of the two parts changes
// the result. With interiorLast false the border blends over the fresh interior; with true it
// blends over the old background and the interior follows. Without a stroke only the interior is
// drawn.
template<typename PixelType>
void VectorRendererSpec<PixelType>::roundedSquareParts(int x, int y, int r, int w, int h, PixelType color,
                                                       FillMode fill, bool clipped, bool interiorLast) {
	auto interior = [&]() {
		if (h <= 0 || w <= 0 || fill == kFillModeNone)
			return;
		// For a gradient the colour is passed on but not used, since the interior walk takes its
		// colours from the table.
		const PixelType inside = fill == kFillModeBackground ? _bgColor : color;
		if (clipped)
			roundedSquareInteriorClipped(x, y, r, w, h, inside, fill);
		else
			roundedSquareInterior(x, y, r, w, h, inside, fill);
	};
	if (!interiorLast)
		interior();
	if (_strokeWidth == 0) {
		if (interiorLast)
			interior();
		return;
	}
	auto border = [&](PixelType c, uint8 aT, uint8 aR, uint8 aB, uint8 aL) {
		if (clipped)
			roundedSquareBorderClipped(x, y, r, w, h, c, fill, aT, aR, aB, aL);
		else
			roundedSquareBorder(x, y, r, w, h, c, fill, aT, aR, aB, aL);
	};
	// A bevel takes two passes over the same pixels, and the second blends onto the result of the
	// first, so they cannot be swapped freely.
	if (r != 0 && _bevelSize > 0) {
		// Strongest at the bottom and right in the colour, at the top and left in the bevel colour.
		border(color, 0, 127, 255, 63);
		border(_bevelColor, 255, 31, 0, 127);
	} else {
		border(color, 255, 255, 255, 255);
	}
	if (interiorLast)
		interior();
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::roundedSquarePrimitive(int x, int y, int r, int w, int h, PixelType color,
                                                           FillMode fill) {
	roundedSquareParts(x, y, r, w, h, color, fill, false, false);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::roundedSquarePrimitiveClipped(int x, int y, int r, int w, int h, PixelType color,
                                                                  FillMode fill) {
	roundedSquareParts(x, y, r, w, h, color, fill, true, false);
}

// Draws the border in s concentric passes, from radius r inward, each with a top run, a bottom run
// and eight arc pieces. The side strips follow once, after all passes.
template<typename PixelType>
template<class Canvas>
void VectorRendererSpec<PixelType>::roundedBorderWalk(Canvas &c, int x, int y, int r, int w, int h, PixelType color,
                                                      uint8 aT, uint8 aR, uint8 aB, uint8 aL) {
	// Passes past radius 0 would reach outside the shape: the border is at most r + 1 wide.
	const int s = MIN(_strokeWidth, r + 1);
	const int trX = x + w - r, tlX = x + r, topY = y + r, bottomY = y + h - r;
	for (int k = 0; k < s; ++k) {
		const int i = r - k;
		// The edge runs widen by one pixel on each side per pass.
		c.blendSpan(x + i, y + k, w - 2 * i + 1, color, aT);
		// With w = 20 and r = 5 the first pass covers x + 5 to x + 15, the second x + 4 to x + 16.
		c.blendSpan(x + i, y + h - k, w - 2 * i + 1, color, aB);
		// Radii of 2 and less get no arcs, only the edge runs.
		if (i <= 2)
			continue;
		// The alpha of step p in the octant next to edge E moves toward the edge F it meets.
		auto stepTo = [i](uint8 from, uint8 to) { return ((int)to - (int)from) / (i + 1); };
		// The letters name the edge an arc piece starts at and the edge it moves toward. From 127
		// to 0 with i = 5 the step is -127 / 6 = -21, so p = 3 gives 127 - 63 = 64. Division by i
		// + 1 truncates toward zero, so the alpha stays between its two end values and the cast to
		// uint8 does not wrap.
		const int dRT = stepTo(aR, aT), dBR = stepTo(aB, aR), dLB = stepTo(aL, aB), dTL = stepTo(aT, aL);
		const int dTR = stepTo(aT, aR), dRB = stepTo(aR, aB), dBL = stepTo(aB, aL), dLT = stepTo(aL, aT);
		MidpointCircle m(i);
		do {
			m.step();
			const int p = m.p, q = m.q;
			c.blend(trX + q, topY - p, color, (uint8)(aR + p * dRT));
			c.blend(trX + p, bottomY + q, color, (uint8)(aB + p * dBR));
			c.blend(tlX - q, bottomY + p, color, (uint8)(aL + p * dLB));
			c.blend(tlX - p, topY - q, color, (uint8)(aT + p * dTL));
			c.blend(trX + p, topY - q, color, (uint8)(aT + p * dTR));
			c.blend(trX + q, bottomY + p, color, (uint8)(aR + p * dRB));
			c.blend(tlX - p, bottomY + q, color, (uint8)(aB + p * dBL));
			c.blend(tlX - q, topY - p, color, (uint8)(aL + p * dLT));
			// These stores come after the blends and replace them, so the fading alphas show in
			// the corners only when the border is one pixel wide.
			if (s > 1) {
				// A wide border is opaque in its corners: the arc and its gaps are stored.
				c.pixel(trX + q, topY - p, color);
				c.pixel(trX + p, bottomY + q, color);
				c.pixel(tlX - q, bottomY + p, color);
				c.pixel(tlX - p, topY - q, color);
				c.pixel(trX + p, topY - q, color);
				c.pixel(trX + q, bottomY + p, color);
				c.pixel(tlX - p, bottomY + q, color);
				c.pixel(tlX - q, topY - p, color);
				c.pixel(trX + p - 1, topY - q, color);
				c.pixel(tlX - p + 1, topY - q, color);
				c.pixel(trX + p - 1, bottomY + q, color);
				c.pixel(tlX - p + 1, bottomY + q, color);
				c.pixel(trX + q, topY - p + 1, color);
				c.pixel(tlX - q, topY - p + 1, color);
				c.pixel(trX + q, bottomY + p - 1, color);
				c.pixel(tlX - q, bottomY + p - 1, color);
			}
			// The arcs stop short of the diagonal, which is left to the interior.
		} while (m.p < m.q - 2);
	}
	// The side strips reach one row below the bottom corner centres.
	for (int row = y + r; row <= y + h - r + 1; ++row) {
		// Each strip is blended in one run of s pixels, not once per pass, as repeated blending
		// would strengthen its colour. With w = 20 and s = 3 the right one covers x + 18 to x +
		// 20.
		c.blendSpan(x, row, s, color, aL);
		c.blendSpan(x + w - s + 1, row, s, color, aR);
	}
}

// Fills the arcs' rows from four runs per step, then the full-width rows between them.
template<typename PixelType>
template<class Canvas>
void VectorRendererSpec<PixelType>::roundedInteriorWalk(Canvas &c, int x, int y, int r, int w, int h, PixelType color,
                                                        FillMode fill) {
	if (w < 1 || h < 1)
		return;
	const bool gradient = fill == kFillModeGradient;
	// The table is renderer state that gradientSpan draws from, so it has to be rebuilt for this
	// height before the first run. Rows are counted from y.
	if (gradient)
		buildGradientTable(h);
	auto run = [&](int row, int from, int n, int ditherX) {
		if (gradient)
			c.gradientSpan(from, row, n, ditherX, row - y);
		else
			c.span(from, row, n, color);
	};
	// Single pixels take the row's exact gradient colour, without the dithering of the runs.
	auto dot = [&](int col, int row) { c.pixel(col, row, gradient ? gradientColorAt(row - y, h) : color); };

	const int tlX = x + r, trX = x + w - r, topY = y + r, bottomY = y + h - r;
	if (r > 0) {
		MidpointCircle m(r);
		while (m.p < m.q) {
			m.step();
			const int p = m.p, q = m.q;
			const int dither = x + r - p - q; // the same for the four runs of a step
			// For w = 20, r = 5 and p = 3 this run starts at x + 2 and has 16 pixels, ending at x
			// + 17. The dot at trX + p then adds x + 18.
			run(topY - q, tlX - p, w - 2 * r + 2 * p, dither);
			run(topY - p, tlX - q, w - 2 * r + 2 * q, dither);
			run(bottomY + q, tlX - p, w - 2 * r + 2 * p, dither);
			run(bottomY + p, tlX - q, w - 2 * r + 2 * q, dither);
			// The runs stop one column short: these complete them on the right.
			dot(trX + q, topY - p);
			dot(trX + p, topY - q);
			// The left dots fall on the first pixel of a run just drawn. In a gradient they
			// replace its dithered colour with the plain one.
			dot(tlX - p, topY - q);
			dot(tlX - q, topY - p);
			dot(tlX - q, bottomY + p);
			dot(tlX - p, bottomY + q);
			dot(trX + p, bottomY + q);
			dot(trX + q, bottomY + p);
		}
	}
	// These rows come after the arcs, so a row that both reach ends up as one full-width run. With
	// r = 0 this loop draws the whole interior.
	for (int row = y + r; row <= y + h - r + 1; ++row)
		run(row, x, w + 1, x);
}

// The fill mode has no name here because the border does not depend on it.
template<typename PixelType>
void VectorRendererSpec<PixelType>::roundedSquareBorder(int x, int y, int r, int w, int h, PixelType color, FillMode,
                                                        uint8 alphaT, uint8 alphaR, uint8 alphaB, uint8 alphaL) {
	DirectCanvas<PixelType> c(*this);
	roundedBorderWalk(c, x, y, r, w, h, color, alphaT, alphaR, alphaB, alphaL);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::roundedSquareBorderClipped(int x, int y, int r, int w, int h, PixelType color,
                                                               FillMode, uint8 alphaT, uint8 alphaR, uint8 alphaB,
                                                               uint8 alphaL) {
	ClippedCanvas<PixelType> c(*this);
	roundedBorderWalk(c, x, y, r, w, h, color, alphaT, alphaR, alphaB, alphaL);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::roundedSquareInterior(int x, int y, int r, int w, int h, PixelType color,
                                                          FillMode fill) {
	DirectCanvas<PixelType> c(*this);
	roundedInteriorWalk(c, x, y, r, w, h, color, fill);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::roundedSquareInteriorClipped(int x, int y, int r, int w, int h, PixelType color,
                                                                 FillMode fill) {
	ClippedCanvas<PixelType> c(*this);
	roundedInteriorWalk(c, x, y, r, w, h, color, fill);
}

// roundedSquareParts is listed along with the wrappers, so it can be linked from other sources.
// The two walks are instantiated by the wrappers themselves.
#define VANTREL_ROUNDED_MEMBERS(P)                                                                                     \
	template void VectorRendererSpec<P>::drawRoundedSquare(int, int, int, int, int);                                   \
	template void VectorRendererSpec<P>::roundedSquareParts(int, int, int, int, int, P, FillMode, bool, bool);         \
	template void VectorRendererSpec<P>::roundedSquarePrimitive(int, int, int, int, int, P, FillMode);                 \
	template void VectorRendererSpec<P>::roundedSquarePrimitiveClipped(int, int, int, int, int, P, FillMode);          \
	template void VectorRendererSpec<P>::roundedSquareBorder(int, int, int, int, int, P, FillMode, uint8, uint8,       \
	                                                         uint8, uint8);                                            \
	template void VectorRendererSpec<P>::roundedSquareBorderClipped(int, int, int, int, int, P, FillMode, uint8,       \
	                                                                uint8, uint8, uint8);                              \
	template void VectorRendererSpec<P>::roundedSquareInterior(int, int, int, int, int, P, FillMode);                  \
	template void VectorRendererSpec<P>::roundedSquareInteriorClipped(int, int, int, int, int, P, FillMode);
VANTREL_ROUNDED_MEMBERS(uint8)
VANTREL_ROUNDED_MEMBERS(uint16)
VANTREL_ROUNDED_MEMBERS(uint32)
#undef VANTREL_ROUNDED_MEMBERS

} // namespace Graphics

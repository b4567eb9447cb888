/*
 * Breaks lines, rectangles, rounded corners, polygons and ellipses down into points and runs,
 * which go to virtual plotting methods. SurfacePrimitives turns those into pixel writes on the
 * Surface behind the data pointer. The drawing members of Surface enter from the other side:
 * drawOnSurface picks the instance for the surface's pixel size, and the surface passes itself as
 * data. FloodFill is separate from the shapes and spreads from a queue of seeds, so addSeed has to
 * come before fill() or fillMask() for them to have any effect.
 */
#include "graphics/primitives.h"

#include "common/algorithm.h"
#include "common/textconsole.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Graphics {

namespace {

// The rasterisers run in 64 bits so that no coordinate or error term overflows; a point
// outside the int range cannot be on any target and is left out.
inline bool inIntRange(int64 v) {
	return v >= INT_MIN && v <= INT_MAX;
}

void plot(Primitives &p, int64 x, int64 y, uint32 color, void *data) {
	if (inIntRange(x) && inIntRange(y))
		p.drawPoint((int)x, (int)y, color, data);
}

int clampInt(int64 v) {
	return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : (int)v;
}

// A run is clamped where a point would be dropped, because a run that starts outside the int range
// can still cross the target. Only its row decides whether it is skipped.
void hRun(Primitives &p, int64 x1, int64 x2, int64 y, uint32 color, void *data) {
	if (inIntRange(y))
		p.drawHLine(clampInt(x1), clampInt(x2), (int)y, color, data);
}

void vRun(Primitives &p, int64 x, int64 y1, int64 y2, uint32 color, void *data) {
	if (inIntRange(x))
		p.drawVLine((int)x, clampInt(y1), clampInt(y2), color, data);
}

int16 clampInt16(int64 v) {
	return v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : (int16)v;
}

// Rectangles are 16-bit: larger coordinates lie outside every surface and are pulled in
// to the edge of the range, which keeps the visible part of the shape.
Common::Rect rectOf(int64 left, int64 top, int64 right, int64 bottom) {
	return Common::Rect(clampInt16(left), clampInt16(top), clampInt16(right), clampInt16(bottom));
}

// Beyond this half-million-pixel extent the ellipse's error terms no longer fit in 64 bits.
const int64 kMaxEllipseExtent = (int64)1 << 19;

} // namespace

// Does nothing, yet the base runs call it for every pixel, so a subclass that overrides only this
// method still gets all the shapes.
void Primitives::drawPoint(int, int, uint32, void *) {}

void Primitives::drawLine(int x0, int y0, int x1, int y1, uint32 color, void *data) {
	const int64 adx = std::llabs((int64)x1 - x0), ady = std::llabs((int64)y1 - y0);
	const bool steep = ady > adx;
	int64 major = steep ? y0 : x0, minor = steep ? x0 : y0;
	const int64 majorEnd = steep ? y1 : x1;
	const int64 majorStep = majorEnd >= major ? 1 : -1;
	const int64 minorStep = (steep ? x1 >= x0 : y1 >= y0) ? 1 : -1;
	const int64 majorDelta = steep ? ady : adx, minorDelta = steep ? adx : ady;

	plot(*this, x0, y0, color, data);
	int64 err = 0;
	while (major != majorEnd) {
		major += majorStep;
		err += minorDelta;
		// err is the minor distance still owed, scaled by majorDelta. From (0,0) to (4,2) it
		// becomes 2, then 4, which steps and leaves 0, so the points are (0,0), (1,0), (2,1),
		// (3,1), (4,2). As a tie stays put, the same line drawn backwards passes through (3,2) and
		// (1,1) instead.
		if (2 * err > majorDelta) {
			err -= majorDelta;
			minor += minorStep;
		}
		if (steep)
			plot(*this, minor, major, color, data);
		else
			plot(*this, major, minor, color, data);
	}
}

void Primitives::drawHLine(int x1, int x2, int y, uint32 color, void *data) {
	const int64 from = MIN(x1, x2), to = MAX(x1, x2);
	// The counter is wider than int so that a run up to INT_MAX can end; an int would overflow on
	// the last increment.
	for (int64 x = from; x <= to; ++x)
		drawPoint((int)x, y, color, data);
}

void Primitives::drawVLine(int x, int y1, int y2, uint32 color, void *data) {
	const int64 from = MIN(y1, y2), to = MAX(y1, y2);
	for (int64 y = from; y <= to; ++y)
		drawPoint(x, (int)y, color, data);
}

void Primitives::drawThickLine(int x0, int y0, int x1, int y1, int penX, int penY, uint32 color, void *data) {
	if (penX <= 0 || penY <= 0)
		return;
	if (penX == 1 && penY == 1) {
		drawLine(x0, y0, x1, y1, color, data);
		return;
	}
	// One whole line per pen pixel: a 3 x 2 pen draws six lines. They overlap, so a target that
	// inverts pixels would flip some of them more than once.
	for (int i = 0; i < penX; ++i)
		for (int j = 0; j < penY; ++j)
			drawLine(clampInt((int64)x0 + i), clampInt((int64)y0 + j), clampInt((int64)x1 + i), clampInt((int64)y1 + j),
			         color, data);
}

void Primitives::drawWideLine(int x1, int y1, int x2, int y2, int thickness, uint32 color, void *data) {
	const int64 t = thickness < 1 ? 1 : thickness;
	if (x1 == x2) {
		// An even thickness puts its extra column on the low side: t = 4 at x = 10 covers columns
		// 8 to 11, while t = 3 covers 9 to 11.
		const int64 left = x1 - t / 2;
		drawFilledRectInclusive(rectOf(left, MIN(y1, y2), left + t - 1, MAX(y1, y2)), color, data);
		return;
	}
	if (y1 == y2) {
		const int64 top = y1 - t / 2;
		drawFilledRectInclusive(rectOf(MIN(x1, x2), top, MAX(x1, x2), top + t - 1), color, data);
		return;
	}

	const int64 adx = std::llabs((int64)x2 - x1), ady = std::llabs((int64)y2 - y1);
	const bool majorY = adx < ady;
	const int64 majorDelta = majorY ? ady : adx, minorDelta = majorY ? adx : ady;
	// The runs lie along the minor axis, so the width across the line is stretched by length /
	// majorDelta. At 45 degrees t = 3 becomes 4.24, cut to n = 4, and o = -2 makes each run span
	// minor - 2 to minor + 1. majorDelta cannot be 0, since equal x or equal y has returned above.
	const double span = (double)t * (1.0 / (double)majorDelta) * std::sqrt((double)adx * adx + (double)ady * ady);
	const int64 n = (int64)span;
	const int64 o = -(n / 2);

	// Start at the end with the smaller major coordinate.
	int64 major, minor, minorEnd;
	if ((majorY ? y1 : x1) <= (majorY ? y2 : x2)) {
		major = majorY ? y1 : x1;
		minor = majorY ? x1 : y1;
		minorEnd = majorY ? x2 : y2;
	} else {
		major = majorY ? y2 : x2;
		minor = majorY ? x2 : y2;
		minorEnd = majorY ? x1 : y1;
	}
	const int64 minorStep = minorEnd >= minor ? 1 : -1;
	// Unlike in drawLine a tie steps, because err = 0 takes the second branch: from (0,0) to (4,2)
	// the minor coordinate is already 1 in the second run. With the start fixed at the lower major
	// end, swapping the two end points gives the same runs.
	int64 err = 2 * minorDelta - majorDelta;
	for (int64 i = 0; i <= majorDelta; ++i, ++major) {
		// Runs accept their ends in either order, so n = 0 would not be empty: the base drawHLine
		// would plot both minor and minor - 1.
		if (n > 0) {
			if (majorY)
				hRun(*this, minor + o, minor + o + n - 1, major, color, data);
			else
				vRun(*this, major, minor + o, minor + o + n - 1, color, data);
		}
		if (err < 0) {
			err += 2 * minorDelta;
		} else {
			minor += minorStep;
			err += 2 * (minorDelta - majorDelta);
		}
	}
}

void Primitives::drawFilledRect(const Common::Rect &rect, uint32 color, void *data) {
	// Without this test a rectangle of no width would reach drawHLine as left to left - 1 and be
	// drawn two pixels wide. No height needs no test, as the loop then never runs.
	if (rect.right <= rect.left)
		return;
	for (int y = rect.top; y < rect.bottom; ++y)
		drawHLine(rect.left, rect.right - 1, y, color, data);
}

void Primitives::drawFilledRectInclusive(const Common::Rect &rect, uint32 color, void *data) {
	for (int y = rect.top; y <= rect.bottom; ++y)
		drawHLine(rect.left, rect.right, y, color, data);
}

void Primitives::drawRect(const Common::Rect &rect, uint32 color, void *data) {
	if (rect.right <= rect.left || rect.bottom <= rect.top)
		return;
	// The rows and the columns both include the corners, so those are plotted more than once;
	// drawRectInclusive avoids this.
	drawHLine(rect.left, rect.right - 1, rect.top, color, data);
	drawHLine(rect.left, rect.right - 1, rect.bottom - 1, color, data);
	drawVLine(rect.left, rect.top, rect.bottom - 1, color, data);
	drawVLine(rect.right - 1, rect.top, rect.bottom - 1, color, data);
}

void Primitives::drawRectInclusive(const Common::Rect &rect, uint32 color, void *data) {
	// Each pixel once, also for outlines one or two pixels across: inverting targets rely on it.
	if (rect.right == rect.left) {
		drawVLine(rect.left, rect.top, rect.bottom, color, data);
		return;
	}
	if (rect.bottom == rect.top) {
		drawHLine(rect.left, rect.right, rect.top, color, data);
		return;
	}
	// The columns below own the corners, so the rows cover only what lies between. With left = 5
	// and right = 6 that would be the run 6 to 5, which drawHLine would turn round and plot over
	// both columns.
	if (rect.right - rect.left >= 2) {
		drawHLine(rect.left + 1, rect.right - 1, rect.top, color, data);
		drawHLine(rect.left + 1, rect.right - 1, rect.bottom, color, data);
	}
	drawVLine(rect.left, rect.top, rect.bottom, color, data);
	drawVLine(rect.right, rect.top, rect.bottom, color, data);
}

void Primitives::drawRoundRect(const Common::Rect &rect, int arc, uint32 color, bool filled, void *data) {
	if (rect.right <= rect.left || rect.bottom <= rect.top)
		return;
	drawRoundRectInclusive(Common::Rect(rect.left, rect.top, rect.right - 1, rect.bottom - 1), arc, color, filled,
	                       data);
}

void Primitives::drawRoundRectInclusive(const Common::Rect &rect, int arc, uint32 color, bool filled, void *data) {
	const int64 r = arc < 0 ? 0 : arc;
	const int64 left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
	const int64 w = right - left, h = bottom - top;
	const bool tall = w <= h;
	// d is the distance between the corner centres along the shorter side. When the arcs do not
	// fit it is negative, and off moves the centres back by half the overlap: a width of 10 with r
	// = 7 gives d = -4 and off = 2, which puts both centres at left + 5.
	const int64 d = (tall ? w : h) - 2 * r;
	const int64 off = d < 0 ? -(d / 2) : 0;
	// An arc wider than the rectangle would carry the corners past its sides: the walk also
	// stops where the corner reaches the side.
	const int64 limit = MIN(off, r - off);

	int64 cL, cR, cT, cB;
	if (tall) {
		cL = left + r - off;
		cR = right - r + off;
		cT = top + r;
		cB = bottom - r;
	} else {
		cL = left + r;
		cR = right - r;
		cT = top + r - off;
		cB = bottom - r + off;
	}

	// Walks one quarter circle from (-r, 0) towards x = 0 and mirrors it into the four corners.
	// For r = 3 it visits (-3,0), (-3,1), (-2,2) and (-1,3). The body runs once even for r = 0,
	// which then yields the two long sides of a plain rectangle.
	int64 x = -r, y = 0, err = 2 - 2 * r;
	int64 lastX = x, lastY = y;
	do {
		if (tall) {
			if (filled) {
				vRun(*this, cL - y, cT + x, cB - x, color, data);
				vRun(*this, cR + y, cT + x, cB - x, color, data);
			} else {
				plot(*this, cL - y, cT + x, color, data);
				plot(*this, cL - y, cB - x, color, data);
				plot(*this, cR + y, cT + x, color, data);
				plot(*this, cR + y, cB - x, color, data);
			}
		} else {
			if (filled) {
				hRun(*this, cL + x, cR - x, cT - y, color, data);
				hRun(*this, cL + x, cR - x, cB + y, color, data);
			} else {
				plot(*this, cL + x, cT - y, color, data);
				plot(*this, cR - x, cT - y, color, data);
				plot(*this, cL + x, cB + y, color, data);
				plot(*this, cR - x, cB + y, color, data);
			}
		}
		// Remembers the offsets just plotted, because x and y have already moved on when the loop
		// ends and the straight sides must start from the last plotted points.
		lastX = x;
		lastY = y;
		const int64 e = err;
		if (e <= y) {
			++y;
			err += 2 * y + 1;
		}
		if (e > x || err > y) {
			++x;
			err += 2 * x + 1;
		}
	} while (x < 0 && !(off > 0 && y > limit));

	// Joins the last points of the upper and lower (or left and right) corners into the long
	// sides. The filled form has covered these pixels with its runs already.
	if (!filled) {
		if (tall) {
			vRun(*this, cL - lastY, cT + lastX, cB - lastX, color, data);
			vRun(*this, cR + lastY, cT + lastX, cB - lastX, color, data);
		} else {
			hRun(*this, cL + lastX, cR - lastX, cT - lastY, color, data);
			hRun(*this, cL + lastX, cR - lastX, cB + lastY, color, data);
		}
	}
	// Fills in the shorter sides between the corner centres, which the walk has drawn at y = 0.
	// With a width of 10 and r = 3, d is 4 and the columns left + 4 to left + 6 remain. For d
	// below 2 nothing is left to do.
	for (int64 i = 1; i <= d - 1; ++i) {
		if (tall) {
			const int64 k = left + r + i;
			if (filled) {
				vRun(*this, k, top, bottom, color, data);
			} else {
				plot(*this, k, top, color, data);
				plot(*this, k, bottom, color, data);
			}
		} else {
			const int64 row = top + r + i;
			if (filled) {
				hRun(*this, left, right, row, color, data);
			} else {
				plot(*this, left, row, color, data);
				plot(*this, right, row, color, data);
			}
		}
	}
}

void Primitives::drawPolygonScan(const int *polyX, const int *polyY, int npoints, const Common::Rect &bbox,
                                 uint32 color, void *data) {
	if (npoints < 1 || !polyX || !polyY)
		return;
	// Each edge crosses a row at most once.
	int *nodeX = (int *)calloc((size_t)npoints, sizeof(int));
	if (!nodeX)
		return;
	for (int y = bbox.top; y < bbox.bottom; ++y) {
		int nodes = 0;
		for (int j = 0, previous = npoints - 1; j < npoints; previous = j++) {
			// A vertex on the row itself counts as not below y, so a corner where the outline
			// passes through the row is counted once, and level edges are never counted. The
			// number of crossings is therefore even. A polygon reaching from row 0 to row 10 gets
			// rows 1 to 10.
			const bool jBelow = polyY[j] < y, previousBelow = polyY[previous] < y;
			if (jBelow == previousBelow)
				continue;
			// The divisor cannot be 0, as the two ends lie on different sides of the test above.
			// Adding 0.5 before the cut to an integer rounds positive positions: the edge from
			// (0,0) to (5,10) meets row 3 at 1.5, which becomes 2.
			const double cross = (double)(y - (int64)polyY[j]) / ((double)polyY[previous] - polyY[j]) *
			                         ((double)polyX[previous] - polyX[j]) +
			                     polyX[j] + 0.5;
			nodeX[nodes++] = clampInt((int64)MAX(MIN(cross, (double)INT_MAX), (double)INT_MIN));
		}
		Common::sort(nodeX, nodeX + nodes);
		// Sorted crossings pair up as entry and exit. The order also lets the loop stop at the
		// first run that starts at or beyond bbox.right.
		for (int i = 0; i + 1 < nodes; i += 2) {
			int start = nodeX[i], end = nodeX[i + 1];
			if (start >= bbox.right)
				break;
			if (end <= bbox.left)
				continue;
			if (start < bbox.left)
				start = bbox.left;
			if (end > bbox.right)
				end = bbox.right;
			drawHLine(start, end, y, color, data);
		}
	}
	free(nodeX);
}

void Primitives::drawEllipse(int x0arg, int y0arg, int x1arg, int y1arg, uint32 color, bool filled, void *data) {
	int64 x0 = x0arg, y0 = y0arg, x1 = x1arg, y1 = y1arg;
	const int64 a = std::llabs(x1 - x0), b = std::llabs(y1 - y0), b1 = b & 1;
	if (a > kMaxEllipseExtent || b > kMaxEllipseExtent)
		return;
	int64 dx = 4 * (1 - a) * b * b, dy = 4 * (b1 + 1) * a * a;
	int64 err = dx + dy + b1 * a * a;

	if (x0 > x1) {
		x0 = x1;
		x1 += a;
	}
	// Both rows start in the middle of the box: for rows 0 to 4 they share row 2, and for rows 0
	// to 5 y0 is 3 and y1 is 2.
	y0 = MIN(y0, y1) + ((b + 1) >> 1);
	y1 = y0 - b1;
	const int64 a8 = 8 * a * a, b8 = 8 * b * b;

	// Starts at the left and right extremes and moves the columns inwards while the rows move
	// apart, until the columns pass each other.
	do {
		if (filled) {
			hRun(*this, x0, x1, y0, color, data);
			hRun(*this, x0, x1, y1, color, data);
		} else {
			plot(*this, x1, y0, color, data);
			plot(*this, x0, y0, color, data);
			plot(*this, x0, y1, color, data);
			plot(*this, x1, y1, color, data);
		}
		const int64 e2 = 2 * err;
		if (e2 <= dy) {
			++y0;
			--y1;
			dy += a8;
			err += dy;
		}
		if (e2 >= dx || 2 * err > dy) {
			++x0;
			--x1;
			dx += b8;
			err += dx;
		}
	} while (x0 <= x1);

	// The tips of very narrow ellipses, up to the top and bottom rows of the box.
	while (y0 - y1 <= b) {
		// x0 and x1 have already stepped past the last plotted columns, hence the - 1 and + 1. A
		// box of no width depends on this loop: the walk above plots only its middle, and the
		// remaining rows are added here.
		if (filled) {
			hRun(*this, x0 - 1, x0 - 1, y0, color, data);
			hRun(*this, x1 + 1, x1 + 1, y0, color, data);
		} else {
			plot(*this, x0 - 1, y0, color, data);
			plot(*this, x1 + 1, y0, color, data);
		}
		++y0;
		if (filled) {
			hRun(*this, x0 - 1, x0 - 1, y1, color, data);
			hRun(*this, x1 + 1, x1 + 1, y1, color, data);
		} else {
			plot(*this, x0 - 1, y1, color, data);
			plot(*this, x1 + 1, y1, color, data);
		}
		--y1;
	}
}

// --- SurfacePrimitives ---

namespace {

template<typename PixelType>
Surface *targetOf(void *data) {
	// The cast cannot check what data points to, so callers must pass a Surface pointer.
	Surface *s = static_cast<Surface *>(data);
	if (!s || !s->pixels || s->format.bytesPerPixel != sizeof(PixelType))
		return nullptr;
	return s;
}

} // namespace

template<typename PixelType>
void SurfacePrimitives<PixelType>::drawPoint(int x, int y, uint32 color, void *data) {
	Surface *s = targetOf<PixelType>(data);
	if (s && x >= 0 && x < s->w && y >= 0 && y < s->h)
		*static_cast<PixelType *>(s->getBasePtr(x, y)) = (PixelType)color;
}

template<typename PixelType>
void SurfacePrimitives<PixelType>::drawHLine(int x1, int x2, int y, uint32 color, void *data) {
	Surface *s = targetOf<PixelType>(data);
	// Only the row is tested here; x1 and x2 go on to hLine as they are.
	if (s && y >= 0 && y < s->h)
		s->hLine(x1, y, x2, color);
}

template<typename PixelType>
void SurfacePrimitives<PixelType>::drawVLine(int x, int y1, int y2, uint32 color, void *data) {
	Surface *s = targetOf<PixelType>(data);
	if (s && x >= 0 && x < s->w)
		s->vLine(x, y1, y2, color);
}

template<typename PixelType>
void SurfacePrimitives<PixelType>::drawFilledRect(const Common::Rect &rect, uint32 color, void *data) {
	// Hands over the whole rectangle instead of going row by row, so a subclass that overrides
	// drawHLine does not see filled rectangles.
	if (Surface *s = targetOf<PixelType>(data))
		s->fillRect(rect, color);
}

template<typename PixelType>
void SurfacePrimitives<PixelType>::drawFilledRectInclusive(const Common::Rect &rect, uint32 color, void *data) {
	// The 1 is added in 64 bits because a right edge of 32767 would wrap to a negative value in
	// 16; rectOf then holds it at 32767.
	if (Surface *s = targetOf<PixelType>(data))
		s->fillRect(rectOf(rect.left, rect.top, (int64)rect.right + 1, (int64)rect.bottom + 1), color);
}

// The member templates are defined in this source file, so other sources can link only the pixel
// types instantiated here. They match the sizes handled by drawOnSurface.
template class SurfacePrimitives<byte>;
template class SurfacePrimitives<uint16>;
template class SurfacePrimitives<uint32>;

// --- The surface's drawing members ---

namespace {

template<typename Draw>
void drawOnSurface(Surface &s, const char *name, Draw draw) {
	// Tested before the pixel size, so that drawing on a surface without pixels is silently
	// ignored rather than reported as an error.
	if (!s.pixels || s.w <= 0 || s.h <= 0)
		return; // nothing to draw into
	switch (s.format.bytesPerPixel) {
		case 1: {
			SurfacePrimitives<byte> p;
			draw(p);
			break;
		}
		case 2: {
			SurfacePrimitives<uint16> p;
			draw(p);
			break;
		}
		case 4: {
			SurfacePrimitives<uint32> p;
			draw(p);
			break;
		}
		default:
			error("Surface::%s: bytesPerPixel must be 1, 2, or 4, got %d", name, s.format.bytesPerPixel);
	}
}

} // namespace

// The colour is a raw pixel value in this surface's format; single points store its low bytes
// without conversion.
void Surface::drawLine(int x0, int y0, int x1, int y1, uint32 color) {
	drawOnSurface(*this, "drawLine", [&](Primitives &p) { p.drawLine(x0, y0, x1, y1, color, this); });
}

void Surface::drawThickLine(int x0, int y0, int x1, int y1, int penX, int penY, uint32 color) {
	drawOnSurface(*this, "drawThickLine",
	              [&](Primitives &p) { p.drawThickLine(x0, y0, x1, y1, penX, penY, color, this); });
}

void Surface::drawRoundRect(const Common::Rect &rect, int arc, uint32 color, bool filled) {
	drawOnSurface(*this, "drawRoundRect", [&](Primitives &p) { p.drawRoundRect(rect, arc, color, filled, this); });
}

void Surface::drawPolygonScan(const int *polyX, const int *polyY, int npoints, const Common::Rect &bbox, uint32 color) {
	drawOnSurface(*this, "drawPolygonScan",
	              [&](Primitives &p) { p.drawPolygonScan(polyX, polyY, npoints, bbox, color, this); });
}

void Surface::drawEllipse(int x0, int y0, int x1, int y1, uint32 color, bool filled) {
	drawOnSurface(*this, "drawEllipse", [&](Primitives &p) { p.drawEllipse(x0, y0, x1, y1, color, filled, this); });
}

// --- FloodFill ---

FloodFill::FloodFill(Surface *surface, uint32 oldColor, uint32 fillColor, bool maskMode)
    : _surface(surface), _oldColor(oldColor), _fillColor(fillColor), _w(0), _h(0), _visited(nullptr), _mask(nullptr),
      _maskMode(maskMode) {
	if (_surface && _surface->pixels && _surface->w > 0 && _surface->h > 0) {
		_w = _surface->w;
		_h = _surface->h;
	}
	// Has to follow the size set above, which createMask uses, and precede the reset below, so the
	// mask keeps the surface's size even if the visited map cannot be allocated.
	if (_maskMode)
		createMask();
	if (_w > 0 && _h > 0)
		_visited = (byte *)calloc((size_t)_w * _h, 1);
	// With a size of 0 addSeed rejects every point, which keeps it from touching a null map or
	// surface.
	if (!_visited)
		_w = _h = 0;
}

FloodFill::~FloodFill() {
	// Seeds that were added but never filled from are still owned by the queue. The surface itself
	// belongs to the caller and is left alone.
	while (!_queue.empty()) {
		delete _queue.front();
		_queue.pop_front();
	}
	free(_visited);
	if (_mask) {
		_mask->free();
		delete _mask;
	}
}

void FloodFill::createMask() {
	if (_mask || !_surface)
		return;
	_mask = new Surface();
	_mask->create(_w, _h, _surface->format);
}

void FloodFill::addSeed(int x, int y) {
	if (x < 0 || x >= _w || y < 0 || y >= _h)
		return;
	byte &seen = _visited[(size_t)y * _w + x];
	if (seen)
		return;
	// Marked before the colour is compared, so each pixel is examined once whatever its colour.
	// The colour alone could not end the fill when fillColor equals oldColor, or in mask mode,
	// where the surface does not change.
	seen = 1;

	const uint bpp = _surface->format.bytesPerPixel;
	const void *p = _surface->getBasePtr(x, y);
	uint32 pixel;
	switch (bpp) {
		case 1:
			pixel = *(const byte *)p;
			break;
		case 2:
			pixel = *(const uint16 *)p;
			break;
		case 4:
			pixel = *(const uint32 *)p;
			break;
		default:
			error("Unsupported bpp in FloodFill, got %d", bpp);
	}
	if (pixel != _oldColor)
		return;

	if (_maskMode && _mask && _mask->pixels)
		memset(_mask->getBasePtr(x, y), 0xFF, bpp);
	else if (!_maskMode)
		_surface->setPixel(x, y, _fillColor);
	// The pixel is already painted or masked at this point; the queue only holds places whose
	// neighbours are still to be tried. fill() or the destructor deletes the point.
	_queue.push_back(new Common::Point((int16)x, (int16)y));
}

void FloodFill::fill() {
	// Spreads breadth first. Neighbours may lie outside the surface, since addSeed does the range
	// check, and the visited map lets no pixel into the queue twice, so the loop ends.
	while (!_queue.empty()) {
		Common::Point *p = _queue.front();
		_queue.pop_front();
		const int x = p->x, y = p->y;
		delete p;
		addSeed(x, y - 1);
		addSeed(x - 1, y);
		addSeed(x, y + 1);
		addSeed(x + 1, y);
	}
}

void FloodFill::fillMask() {
	createMask();
	if (!_maskMode) {
		// Seeds taken before mask mode were painted on the surface: move them to the mask.
		_maskMode = true;
		// Putting back _oldColor is exact, as only pixels of that colour are queued. Pixels spread
		// by an earlier fill() have left the queue and stay painted.
		for (Common::Point *p : _queue) {
			_surface->setPixel(p->x, p->y, _oldColor);
			if (_mask && _mask->pixels)
				memset(_mask->getBasePtr(p->x, p->y), 0xFF, _surface->format.bytesPerPixel);
		}
	}
	fill();
}

} // namespace Graphics

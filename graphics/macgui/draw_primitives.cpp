/*
 * Plots points, horizontal runs and filled polygons in an 8 x 8 pattern, for three pixel sizes.
 * The data pointer must lead to a MacPlotData, since the methods cast it and read the surface,
 * pattern and pen from it. Polygons are broken into runs; a run is filled in one go for a
 * one-pixel pen without mask or inversion, and is otherwise plotted point by point with each pixel
 * clipped.
 */
#include "graphics/macgui/draw_primitives.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Graphics {

namespace {

const byte kBuiltinPatterns[6][8] = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // solid
    {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}, // stripes
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, // checkers
    {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}, // checkers, other phase
    {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}, // light grey
    {0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}, // dark grey
};

const byte *patternOf(const MacPlotData *p) {
	// fillType is unsigned, so 0 - 1 wraps to the largest value and fails the same test as an
	// index past the set.
	if (!p->patterns || p->fillType - 1 >= p->patterns->size())
		return nullptr;
	return (*p->patterns)[p->fillType - 1];
}

template<typename T>
void plot(MacPlotData *p, const byte *pat, int x, int y, uint32 color) {
	ManagedSurface *s = p->surface;
	if (x < 0 || y < 0 || x >= s->w || y >= s->h)
		return;
	T *pixel = (T *)s->getBasePtr(x, y);
	if (p->invert) {
		*pixel = (T) ~*pixel;
	} else {
		// Adding 8 and taking % 8 again keeps the index in 0 to 7 for negative sums: x 2 with
		// origin -5 gives -3, then 5.
		const int px = ((x + p->fillOriginX) % 8 + 8) % 8, py = ((y + p->fillOriginY) % 8 + 8) % 8;
		*pixel = (T)((pat[py] & (0x80 >> px)) ? color : p->bgColor);
	}
	if (p->mask && x < p->mask->w && y < p->mask->h)
		*(T *)p->mask->getBasePtr(x, y) = (T)255;
}

} // namespace

const MacPatterns &builtinMacPatterns() {
	static const MacPatterns patterns = [] {
		MacPatterns p;
		for (const byte *row : kBuiltinPatterns)
			p.push_back(row);
		return p;
	}();
	return patterns;
}

template<typename T>
void MacDrawPrimitives<T>::drawPoint(int x, int y, uint32 color, void *data) {
	MacPlotData *p = (MacPlotData *)data;
	const byte *pat = patternOf(p);
	if (!pat || !p->surface)
		return;
	if (p->thickness == 0x10001) {
		plot<T>(p, pat, x, y, color);
		return;
	}
	// Thickness 0x20003 is a pen 3 wide and 2 high, reaching right and down from the point. A zero
	// or negative half plots nothing.
	const int penW = (int16)(p->thickness & 0xFFFF), penH = (int16)((uint32)p->thickness >> 16);
	for (int yy = y; yy < y + penH; yy++)
		for (int xx = x; xx < x + penW; xx++)
			plot<T>(p, pat, xx, yy, color);
}

template<typename T>
void MacDrawPrimitives<T>::drawHLine(int x1, int x2, int y, uint32 color, void *data) {
	MacPlotData *p = (MacPlotData *)data;
	if (p->thickness != 0x10001 || p->invert || p->mask) {
		Primitives::drawHLine(x1, x2, y, color, data);
		return;
	}
	const byte *pat = patternOf(p);
	ManagedSurface *s = p->surface;
	if (!pat || !s || y < 0 || y >= s->h)
		return;
	const int from = MAX(MIN(x1, x2), 0), to = MIN(MAX(x1, x2), s->w - 1);
	if (from > to)
		return;
	const byte row = pat[((y + p->fillOriginY) % 8 + 8) % 8];
	// The pattern repeats every 8 pixels: one block of whole periods from the line's first
	// phase is made once, then copied along the line.
	const int kBlock = 64;
	T block[kBlock];
	const int phase = ((from + p->fillOriginX) % 8 + 8) % 8;
	for (int i = 0; i < 8; i++)
		block[i] = (T)((row & (0x80 >> ((phase + i) & 7))) ? color : p->bgColor);
	// Doubles the filled part from 8 to 16, 32 and 64 pixels. A run of 150 then takes two blocks
	// and 22 pixels more.
	for (int n = 8; n < kBlock; n *= 2)
		memcpy(block + n, block, n * sizeof(T));
	T *pixel = (T *)s->getBasePtr(from, y);
	int left = to - from + 1;
	for (; left >= kBlock; left -= kBlock, pixel += kBlock)
		memcpy(pixel, block, sizeof(block));
	memcpy(pixel, block, left * sizeof(T));
}

template<typename T>
void MacDrawPrimitives<T>::drawPolygonScan(const int *polyX, const int *polyY, int npoints, const Common::Rect &bbox,
                                           uint32 color, void *data) {
	if (npoints < 1)
		return;
	std::vector<int> nodeX(npoints, 0);
	for (int y = bbox.top; y < bbox.bottom; y++) {
		int nodes = 0;
		for (int i = npoints - 1, j = 0; j < npoints; i = j++) {
			// An edge counts at its upper end but not at its lower one, so a corner where the
			// outline continues downwards is counted once, and a level edge not at all.
			if ((polyY[i] <= y && y < polyY[j]) || (polyY[j] <= y && y < polyY[i])) {
				const double cross =
				    (double)(y - polyY[j]) / (double)(polyY[i] - polyY[j]) * (double)(polyX[i] - polyX[j]) + polyX[j] +
				    0.5;
				nodeX[nodes++] = (int)cross;
			}
		}
		std::sort(nodeX.begin(), nodeX.begin() + nodes);
		// The sorted crossings pair up into inside spans. A square from x 0 to 10 has crossings 0
		// and 10 and is filled from 0 to 9.
		for (int n = 0; n + 1 < nodes; n += 2) {
			int x0 = nodeX[n], x1 = nodeX[n + 1];
			if (x0 >= bbox.right)
				break;
			if (bbox.left < x1) {
				x0 = std::max<int>(x0, bbox.left);
				x1 = std::min<int>(bbox.right, x1 - 1);
				if (x0 < x1)
					this->drawHLine(x0, x1, y, color, data);
			}
		}
	}
}

// Pattern bits, colour and pen size are ignored: 0 becomes 4 and another value becomes 0. A valid
// fillType is still needed.
void MacDrawInvertPrimitives::drawPoint(int x, int y, uint32 /*color*/, void *data) {
	MacPlotData *p = (MacPlotData *)data;
	ManagedSurface *s = p->surface;
	if (!patternOf(p) || !s || x < 0 || y < 0 || x >= s->w || y >= s->h)
		return;
	byte *pixel = (byte *)s->getBasePtr(x, y);
	*pixel = *pixel == 0 ? 4 : 0;
	if (p->mask && x < p->mask->w && y < p->mask->h)
		*(byte *)p->mask->getBasePtr(x, y) = 255;
}

// The templates are defined here and not in the header, so a pixel type without a line here would
// not link.
template class MacDrawPrimitives<byte>;
template class MacDrawPrimitives<uint16>;
template class MacDrawPrimitives<uint32>;

} // namespace Graphics

#ifndef GRAPHICS_MACGUI_DRAW_PRIMITIVES_H
#define GRAPHICS_MACGUI_DRAW_PRIMITIVES_H

// The toolkit's plotters for the shape rasteriser: points filled with 8 x 8 one-bit patterns,
// a pen of any size and an optional mask, and on 8-bit screens a plotter that swaps black
// and white.

#include "common/array.h"
#include "graphics/managed_surface.h"
#include "graphics/primitives.h"

namespace Graphics {

// Each pattern is 8 rows; bit 7 of a row is its leftmost pixel.
typedef byte MacPattern[8];
typedef Common::Array<const byte *> MacPatterns;

struct MacPlotData {
	ManagedSurface *surface;
	ManagedSurface *mask; // gets 255 at every plotted pixel when set
	const MacPatterns *patterns;
	uint32 fillType; // 1-based pattern index; 0 or past the set plots nothing
	int32 fillOriginX;
	int32 fillOriginY;
	int32 thickness; // low half the pen width, high half its height
	uint32 bgColor;  // colour of a pattern's clear bits
	bool invert;     // complement the pixel instead of colouring it

	MacPlotData(ManagedSurface *s, ManagedSurface *m, const MacPatterns *p, uint f, int fx, int fy, int t, uint bg,
	            bool inv = false)
	    : surface(s), mask(m), patterns(p), fillType(f), fillOriginX(fx), fillOriginY(fy), thickness(t), bgColor(bg),
	      invert(inv) {}
};

// The six built-in patterns, in index order.
const MacPatterns &builtinMacPatterns();

template<typename T>
class MacDrawPrimitives : public Primitives {
public:
	void drawPoint(int x, int y, uint32 color, void *data) override;
	// A one-pixel pen without mask or inversion fills the run in one pass; anything else
	// plots point by point.
	void drawHLine(int x1, int x2, int y, uint32 color, void *data) override;
	void drawPolygonScan(const int *polyX, const int *polyY, int npoints, const Common::Rect &bbox, uint32 color,
	                     void *data) override;
};

// Swaps the built-in palette's black (0) and white (4) of an 8-bit surface.
class MacDrawInvertPrimitives : public MacDrawPrimitives<byte> {
public:
	void drawPoint(int x, int y, uint32 color, void *data) override;
};

} // namespace Graphics

#endif

#ifndef GRAPHICS_PRIMITIVES_H
#define GRAPHICS_PRIMITIVES_H

// The shape rasteriser. Every shape comes down to three plotting operations (a point, a
// horizontal run, a vertical run) that a subclass implements for its own target; `data` is
// handed to them untouched. SurfacePrimitives plots into a Surface, clipping point by point
// and run by run, so nothing drawn through it lands outside the surface.

#include "common/list.h"
#include "common/rect.h"
#include "common/types.h"
#include "graphics/surface.h"

namespace Graphics {

class Primitives {
public:
	virtual ~Primitives() {}

	virtual void drawPoint(int x, int y, uint32 color, void *data);
	// Bresenham, both ends included; ties on the minor axis do not step.
	virtual void drawLine(int x0, int y0, int x1, int y1, uint32 color, void *data);
	// Both ends included, in either order.
	virtual void drawHLine(int x1, int x2, int y, uint32 color, void *data);
	virtual void drawVLine(int x, int y1, int y2, uint32 color, void *data);
	// The line stamped with a penX x penY pen whose top-left corner follows it. A pen
	// without area draws nothing.
	virtual void drawThickLine(int x0, int y0, int x1, int y1, int penX, int penY, uint32 color, void *data);
	// A line whose width is measured across it; a thickness below 1 counts as 1.
	virtual void drawWideLine(int x1, int y1, int x2, int y2, int thickness, uint32 color, void *data);
	// Right and bottom exclusive.
	virtual void drawFilledRect(const Common::Rect &rect, uint32 color, void *data);
	// Every edge included.
	virtual void drawFilledRectInclusive(const Common::Rect &rect, uint32 color, void *data);
	// Outlines; the inclusive form plots each pixel of the outline exactly once.
	virtual void drawRect(const Common::Rect &rect, uint32 color, void *data);
	virtual void drawRectInclusive(const Common::Rect &rect, uint32 color, void *data);
	// Rounded rectangles whose corners are quarter circles of radius arc (a negative arc
	// counts as 0). An empty exclusive rectangle draws nothing.
	virtual void drawRoundRect(const Common::Rect &rect, int arc, uint32 color, bool filled, void *data);
	virtual void drawRoundRectInclusive(const Common::Rect &rect, int arc, uint32 color, bool filled, void *data);
	// Even-odd fill of the closed polygon, rows bbox.top to bbox.bottom - 1; runs are clamped
	// to bbox.left..bbox.right. Fewer than one point draws nothing.
	virtual void drawPolygonScan(const int *polyX, const int *polyY, int npoints, const Common::Rect &bbox,
	                             uint32 color, void *data);
	// The ellipse fitted into the box of the two corners, both included.
	virtual void drawEllipse(int x0, int y0, int x1, int y1, uint32 color, bool filled, void *data);
};

// Plots into the Surface passed as `data`, whose pixel size must be sizeof(PixelType); a
// null surface or one of another pixel size gets nothing drawn.
template<typename PixelType>
class SurfacePrimitives : public Primitives {
public:
	void drawPoint(int x, int y, uint32 color, void *data) override;
	void drawHLine(int x1, int x2, int y, uint32 color, void *data) override;
	void drawVLine(int x, int y1, int y2, uint32 color, void *data) override;
	void drawFilledRect(const Common::Rect &rect, uint32 color, void *data) override;
	void drawFilledRectInclusive(const Common::Rect &rect, uint32 color, void *data) override;
};

// Fills the 4-connected region of oldColor around the seeds. In mask mode the surface stays
// as it is and the region is marked with all bits set in a mask surface of the same size and
// format instead.
class FloodFill {
public:
	FloodFill(Surface *surface, uint32 oldColor, uint32 fillColor, bool maskMode = false);
	~FloodFill();

	// Points outside the surface and points already seen are ignored.
	void addSeed(int x, int y);
	void fill();
	void fillMask();
	// Null until mask mode has made it; owned by this object.
	Surface *getMask() { return _mask; }

private:
	FloodFill(const FloodFill &) = delete;
	FloodFill &operator=(const FloodFill &) = delete;

	void createMask();

	Surface *_surface;
	uint32 _oldColor;
	uint32 _fillColor;
	Common::List<Common::Point *> _queue;
	int _w, _h;
	byte *_visited;
	Surface *_mask;
	bool _maskMode;
};

} // namespace Graphics

#endif

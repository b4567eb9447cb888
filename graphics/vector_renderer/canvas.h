#ifndef GRAPHICS_VECTOR_RENDERER_CANVAS_H
#define GRAPHICS_VECTOR_RENDERER_CANVAS_H

// The two ways a shape algorithm writes, so that each algorithm exists once: a direct
// canvas stores into the active surface with no test (the caller has checked that the
// whole shape fits), a clipped canvas first cuts every pixel and run to the effective clip.
// Used only inside the renderer's sources.

#include "graphics/managed_surface.h"
#include "graphics/vector_renderer/renderer_spec.h"

#include <cstddef>

namespace Graphics {

template<typename PixelType>
class DirectCanvas {
public:
	explicit DirectCanvas(const VectorRendererSpec<PixelType> &r)
	    : _r(r), _base((PixelType *)r._activeSurface->getPixels()),
	      _pitch(r._activeSurface->pitch / (int)sizeof(PixelType)) {}

	PixelType *at(int x, int y) const { return _base + (ptrdiff_t)y * _pitch + x; }
	int pitch() const { return _pitch; }

	void pixel(int x, int y, PixelType c) const { *at(x, y) = c; }
	void blend(int x, int y, PixelType c, uint8 alpha) const { _r.blendPixel(at(x, y), c, alpha); }
	void span(int x, int y, int n, PixelType c) const {
		if (n > 0) {
			PixelType *p = at(x, y);
			VectorRendererSpec<PixelType>::fillSpan(p, p + n, c);
		}
	}
	void blendSpan(int x, int y, int n, PixelType c, uint8 alpha) const {
		if (n > 0)
			_r.blendSpan(at(x, y), n, c, alpha);
	}
	void column(int x, int y, int n, PixelType c) const {
		PixelType *p = at(x, y);
		for (; n > 0; --n, p += _pitch)
			*p = c;
	}
	// Gradient row `row` over n pixels; ditherX is the dither column of the first pixel.
	void gradientSpan(int x, int y, int n, int ditherX, int row) const {
		if (n > 0)
			_r.fillGradientRow(at(x, y), n, ditherX, row);
	}
	// Hands the run of n pixels from (x, y) to f(first pixel, count) in one piece.
	template<class F>
	void runSpan(int x, int y, int n, F f) const {
		if (n > 0)
			f(at(x, y), n);
	}

private:
	const VectorRendererSpec<PixelType> &_r;
	PixelType *_base;
	int _pitch;
};

template<typename PixelType>
class ClippedCanvas {
public:
	explicit ClippedCanvas(const VectorRendererSpec<PixelType> &r) : _d(r), _clip(r.effectiveClip()) {}

	void pixel(int x, int y, PixelType c) const {
		if (_clip.contains(x, y))
			_d.pixel(x, y, c);
	}
	void blend(int x, int y, PixelType c, uint8 alpha) const {
		if (_clip.contains(x, y))
			_d.blend(x, y, c, alpha);
	}
	void span(int x, int y, int n, PixelType c) const {
		int a, b;
		if (cutRow(x, y, n, a, b))
			_d.span(a, y, b - a, c);
	}
	void blendSpan(int x, int y, int n, PixelType c, uint8 alpha) const {
		int a, b;
		if (cutRow(x, y, n, a, b))
			_d.blendSpan(a, y, b - a, c, alpha);
	}
	void column(int x, int y, int n, PixelType c) const {
		if (x < _clip.left || x >= _clip.right || n <= 0)
			return;
		const int a = y > _clip.top ? y : _clip.top;
		const int b = y + n < _clip.bottom ? y + n : _clip.bottom;
		if (a < b)
			_d.column(x, a, b - a, c);
	}
	void gradientSpan(int x, int y, int n, int ditherX, int row) const {
		int a, b;
		if (cutRow(x, y, n, a, b))
			_d.gradientSpan(a, y, b - a, ditherX + (a - x), row);
	}
	template<class F>
	void runSpan(int x, int y, int n, F f) const {
		int a, b;
		if (cutRow(x, y, n, a, b))
			_d.runSpan(a, y, b - a, f);
	}

private:
	// The part [a, b) of the run of n pixels from (x, y) inside the clip.
	bool cutRow(int x, int y, int n, int &a, int &b) const {
		if (y < _clip.top || y >= _clip.bottom || n <= 0)
			return false;
		a = x > _clip.left ? x : _clip.left;
		b = x + n < _clip.right ? x + n : _clip.right;
		return a < b;
	}

	DirectCanvas<PixelType> _d;
	PixelBox _clip;
};

// A canvas seen with its axes exchanged: (u, v) is column v, row u of the canvas, so a run
// along u is a column run. The horizontal triangles are the vertical ones drawn through it.
template<class Canvas, typename PixelType>
class TransposedCanvas {
public:
	explicit TransposedCanvas(Canvas &c) : _c(c) {}

	void pixel(int u, int v, PixelType c) const { _c.pixel(v, u, c); }
	void blend(int u, int v, PixelType c, uint8 alpha) const { _c.blend(v, u, c, alpha); }
	void span(int u, int v, int n, PixelType c) const { _c.column(v, u, n, c); }
	void column(int u, int v, int n, PixelType c) const { _c.span(v, u, n, c); }

private:
	Canvas &_c;
};

// One point of a line as its stroke shapes it: a pixel, or a run of `stroke` pixels across
// the major axis starting stroke / 2 before the point.
template<class Canvas, typename PixelType>
void plotStroke(const Canvas &c, int x, int y, PixelType color, int stroke, bool xMajor) {
	if (stroke < 2)
		c.pixel(x, y, color);
	else if (xMajor)
		c.column(x, y - (stroke >> 1), stroke, color);
	else
		c.span(x - (stroke >> 1), y, stroke, color);
}

} // namespace Graphics

#endif

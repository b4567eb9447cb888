#ifndef GRAPHICS_VECTOR_RENDERER_RASTER_MATH_H
#define GRAPHICS_VECTOR_RENDERER_RASTER_MATH_H

// The integer arithmetic the renderer's shapes share, written so that every width and wrap
// is explicit: no signed overflow, no shift of a negative value, no shift past the width.

#include "common/types.h"

namespace Graphics {

// A rectangle of pixels with exclusive right and bottom edges, in plain ints so that the
// extents of shapes near the int16 limits are compared without wrapping.
struct PixelBox {
	int left, top, right, bottom;

	bool empty() const { return left >= right || top >= bottom; }
	bool contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
	// An empty box is contained in anything.
	bool contains(const PixelBox &b) const {
		return b.empty() || (left <= b.left && b.right <= right && top <= b.top && b.bottom <= bottom);
	}
	PixelBox unite(const PixelBox &b) const {
		if (b.empty())
			return *this;
		if (empty())
			return b;
		return PixelBox{left < b.left ? left : b.left, top < b.top ? top : b.top, right > b.right ? right : b.right,
		                bottom > b.bottom ? bottom : b.bottom};
	}
};

// The value v takes when stored in 16 signed bits.
inline int wrap16(int v) {
	const int low = (int)((uint32)v & 0xFFFF);
	return low >= 0x8000 ? low - 0x10000 : low;
}

// floor(v / 2^n) for any sign of v.
inline int floorShift(int v, int n) {
	return v >= 0 ? v >> n : ~(~v >> n);
}

// floor(sqrt(v) * 65536): 24 steps of the digit-by-digit root of v << 16. Only the low 16
// bits of v take part (the input word has 32 bits), which is exact below 65536.
inline uint32 sqrtFixed16(uint32 v) {
	uint32 input = v << 16;
	uint32 remainder = 0;
	uint32 root = 0;
	for (int i = 0; i < 24; ++i) {
		remainder = (remainder << 2) | (input >> 30);
		input <<= 2;
		const uint32 trial = (root << 2) | 1;
		root <<= 1;
		if (remainder >= trial) {
			remainder -= trial;
			root |= 1;
		}
	}
	return root;
}

// The integer midpoint circle: from (0, radius) one column step at a time; q moves inward
// when the error term is exactly 0.
struct MidpointCircle {
	int p, q, f, ddy;

	explicit MidpointCircle(int radius) : p(0), q(radius), f(1 - radius), ddy(-2 * radius) {}
	void step() {
		if (f >= 0) {
			q--;
			ddy += 2;
			f += ddy;
		}
		p++;
		f += 2 * p + 1;
	}
};

// The row distances a shadow ring has already darkened. A midpoint walk meets each column
// distance p once, in increasing order, and row distances q in one descending run, so the
// distances done are [1, maxP] and [minQ, firstQ].
class ShadedDistances {
public:
	ShadedDistances() : _maxP(0), _minQ(1), _firstQ(0) {}
	// True the first time d comes up as a p (the walk's column distance).
	bool firstAsP(int d) {
		const bool done = isDone(d);
		_maxP = d;
		return !done;
	}
	// True the first time d comes up as a q (the walk's row distance).
	bool firstAsQ(int d) {
		const bool done = isDone(d);
		if (_firstQ < _minQ)
			_firstQ = d;
		_minQ = d;
		return !done;
	}

private:
	bool isDone(int d) const { return (d >= 1 && d <= _maxP) || (d >= _minQ && d <= _firstQ); }
	int _maxP, _minQ, _firstQ; // no q seen while _firstQ < _minQ
};

} // namespace Graphics

#endif

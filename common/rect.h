#ifndef COMMON_RECT_H
#define COMMON_RECT_H

// Screen-coordinate points and rectangles. A rectangle covers x in [left, right) and
// y in [top, bottom): the left and top edges belong to it, the right and bottom do not.

#include "common/types.h"
#include "common/util.h"

namespace Common {

struct Point {
	int16 x;
	int16 y;

	constexpr Point() : x(0), y(0) {}
	constexpr Point(int16 x1, int16 y1) : x(x1), y(y1) {}

	bool operator==(const Point &p) const { return x == p.x && y == p.y; }
	bool operator!=(const Point &p) const { return x != p.x || y != p.y; }

	Point operator+(const Point &delta) const { return Point(x + delta.x, y + delta.y); }
	Point operator-(const Point &delta) const { return Point(x - delta.x, y - delta.y); }

	Point &operator+=(const Point &delta) {
		x += delta.x;
		y += delta.y;
		return *this;
	}

	Point &operator-=(const Point &delta) {
		x -= delta.x;
		y -= delta.y;
		return *this;
	}
};

template<typename T, typename ConcreteRect, typename ConcretePoint>
struct RectBase {
	T top, left;
	T bottom, right;

	constexpr RectBase() : top(0), left(0), bottom(0), right(0) {}

	RectBase(T w, T h) : top(0), left(0), bottom(h), right(w) { assert(isValidRect()); }

	RectBase(T x1, T y1, T x2, T y2) : top(y1), left(x1), bottom(y2), right(x2) { assert(isValidRect()); }

	bool operator==(const ConcreteRect &rhs) const { return equals(rhs); }
	bool operator!=(const ConcreteRect &rhs) const { return !equals(rhs); }

	ConcretePoint origin() const { return ConcretePoint(left, top); }

	T width() const { return right - left; }
	T height() const { return bottom - top; }

	void setWidth(T aWidth) { right = left + aWidth; }
	void setHeight(T aHeight) { bottom = top + aHeight; }

	bool contains(T x, T y) const { return (left <= x) && (x < right) && (top <= y) && (y < bottom); }
	bool contains(const ConcretePoint &p) const { return contains(p.x, p.y); }

	// Edges may coincide: a rectangle contains itself.
	bool contains(const ConcreteRect &r) const {
		return (left <= r.left) && (r.right <= right) && (top <= r.top) && (r.bottom <= bottom);
	}

	bool equals(const ConcreteRect &r) const {
		return (left == r.left) && (right == r.right) && (top == r.top) && (bottom == r.bottom);
	}

	bool intersects(const ConcreteRect &r) const {
		return (left < r.right) && (r.left < right) && (top < r.bottom) && (r.top < bottom);
	}

	ConcreteRect findIntersectingRect(const ConcreteRect &r) const {
		if (!intersects(r))
			return ConcreteRect();
		return ConcreteRect(MAX(r.left, left), MAX(r.top, top), MIN(r.right, right), MIN(r.bottom, bottom));
	}

	// Grows to cover r as well; an empty r changes nothing, an empty self takes r.
	void extend(const ConcreteRect &r) {
		if (r.isEmpty())
			return;
		if (isEmpty()) {
			top = r.top;
			left = r.left;
			bottom = r.bottom;
			right = r.right;
			return;
		}
		left = MIN(left, r.left);
		right = MAX(right, r.right);
		top = MIN(top, r.top);
		bottom = MAX(bottom, r.bottom);
	}

	void grow(T offset) {
		top -= offset;
		left -= offset;
		bottom += offset;
		right += offset;
	}

	// Limits every edge to r; a rectangle wholly outside r collapses onto r's nearest
	// edge as an empty rectangle, so the result stays valid and inside r.
	void clip(const ConcreteRect &r) {
		assert(isValidRect());
		assert(r.isValidRect());

		if (top < r.top)
			top = r.top;
		else if (top > r.bottom)
			top = r.bottom;

		if (left < r.left)
			left = r.left;
		else if (left > r.right)
			left = r.right;

		if (bottom > r.bottom)
			bottom = r.bottom;
		else if (bottom < r.top)
			bottom = r.top;

		if (right > r.right)
			right = r.right;
		else if (right < r.left)
			right = r.left;
	}

	void clip(T maxw, T maxh) { clip(ConcreteRect(0, 0, maxw, maxh)); }

	bool isEmpty() const { return (left >= right || top >= bottom); }

	bool isValidRect() const { return (left <= right && top <= bottom); }

	void translate(T dx, T dy) {
		left += dx;
		right += dx;
		top += dy;
		bottom += dy;
	}

	void moveTo(T x, T y) {
		bottom += y - top;
		right += x - left;
		top = y;
		left = x;
	}

	void moveTo(const ConcretePoint &p) { moveTo(p.x, p.y); }
};

struct Rect : public RectBase<int16, Rect, Point> {
	constexpr Rect() : RectBase() {}
	Rect(int16 w, int16 h) : RectBase(w, h) {}
	Rect(int16 x1, int16 y1, int16 x2, int16 y2) : RectBase(x1, y1, x2, y2) {}
};

} // namespace Common

#endif

#ifndef COMMON_ORDERED_RECT_H
#define COMMON_ORDERED_RECT_H

#include "common/rect.h"
#include "common/util.h"

namespace Common {

// A rectangle from edges that may come from any arithmetic, out of order too: the far edges
// never pass the near ones.
inline Rect orderedRect(int left, int top, int right, int bottom) {
	Rect r;
	r.left = (int16)left;
	r.top = (int16)top;
	r.right = (int16)MAX(left, right);
	r.bottom = (int16)MAX(top, bottom);
	return r;
}

} // namespace Common

#endif

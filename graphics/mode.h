#ifndef GRAPHICS_MODE_H
#define GRAPHICS_MODE_H

#include "common/array.h"
#include "common/types.h"

namespace Graphics {

// A screen size that a game announces before it sets one.
struct Mode {
	int16 width;
	int16 height;
	Mode(int16 w, int16 h) : width(w), height(h) {}
};

typedef Common::Array<Mode> ModeList;

} // namespace Graphics

#endif

#ifndef ENGINES_QUARN_ACTORS_BOXES_H
#define ENGINES_QUARN_ACTORS_BOXES_H

// The walk boxes of a room: four-cornered areas where actors may stand, each with a mask plane,
// flags and (from version 4 on) a scale, and the route table that says which box to enter next
// on the way from one box to another. The room loader puts the boxes in matrix resource 2 and
// the route table in matrix resource 1; the engine's box operations read them in place.

#include "common/rect.h"

namespace Quarn {

// Box flags.
enum {
	kBoxDirectionMask = 0x07,
	BOX_XFLIP = 0x08,
	BOX_YFLIP = 0x10,
	BOX_PLAYER_ONLY = 0x20,
	BOX_LOCKED = 0x40,
	BOX_INVISIBLE = 0x80
};

// The boxes that createBoxMatrix can route, and the size of the table it writes.
enum { kMaxRoutedBoxes = 64, kBoxMatrixSize = 2000 };

// The four corners of a box.
struct BoxCoords {
	Common::Point ul, ur, ll, lr;
};

// The point of the segment from start to end nearest to p, in the games' integer arithmetic.
Common::Point closestPtOnLine(const Common::Point &start, const Common::Point &end, const Common::Point &p);

} // namespace Quarn

#endif

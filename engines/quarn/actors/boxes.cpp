// Walk boxes and the route table: the box records of every version as the room supplies them,
// the queries on them, the point-in-box and nearest-point geometry, the route table built from
// the boxes' adjacency and the next-box lookup.
//
// The box data is the game's: a count asking for more records than the resource holds counts
// only those it holds, and route lookups never read past the table.

#include "engines/quarn/actors/boxes.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

#include <cmath>
#include <cstring>

namespace Quarn {

namespace {

// The box record of a version: the header before the first record and the record's size.
struct BoxLayout {
	int header;
	// Every field offset used below must fit in this size. The scale at bytes 18 and 19 exists
	// only in the 20-byte records.
	int recordSize;
};

BoxLayout boxLayout(int version) {
	switch (version) {
		case 0:
			return {1, 5};
		case 1:
		case 2:
			return {1, 8};
		case 3:
			return {1, 18};
		case 4:
			return {1, 20};
		default:
			return {2, 20};
	}
}

// Coordinates are little-endian signed words, so a negative corner keeps its sign.
Common::Point readPoint(const byte *p) {
	return Common::Point((int16)READ_LE_UINT16(p), (int16)READ_LE_UINT16(p + 2));
}

// Moves every corner one place: ul takes ur, ur takes lr, lr takes ll, ll takes ul.
void rotate(BoxCoords &b) {
	// ul is saved because the next line overwrites it. Four calls restore the starting order,
	// which the nested edge loops below rely on.
	const Common::Point ul = b.ul;
	b.ul = b.ur;
	b.ur = b.lr;
	b.lr = b.ll;
	b.ll = ul;
}

// Whether two ranges of one line overlap in more than a shared end (a range of length 0 may
// touch).
bool rangesMeet(int a1, int a2, int b1, int b2) {
	if (a1 > a2)
		SWAP(a1, a2);
	if (b1 > b2)
		SWAP(b1, b2);
	if (b2 < a1 || b1 > a2)
		return false;
	// Ranges 0..10 and 10..20 share just an end and do not meet, so boxes touching at a corner are
	// not joined. 10..10 and 10..20 do meet, because the first has length 0.
	if ((a1 == b2 || a2 == b1) && a1 != a2 && b1 != b2)
		return false;
	return true;
}

} // namespace

// Projects p onto the endless line through start and end, then clamps the result to the segment.
// The work is done in int64 because the slanted cases multiply several coordinates together.
Common::Point closestPtOnLine(const Common::Point &start, const Common::Point &end, const Common::Point &p) {
	const int64 dx = end.x - start.x, dy = end.y - start.y;
	int64 x, y;
	// A start equal to end also lands here: y becomes p.y, and the clamping below brings it back
	// to that one point.
	if (dx == 0) {
		x = start.x;
		y = p.y;
	} else if (dy == 0) {
		x = p.x;
		y = start.y;
	} else {
		// Solves for the crossing of the line and its perpendicular through p, dividing by the
		// longer axis to lose less to truncation. From (0,0) to (20,10) with p (10,0): a = 0, b =
		// 20, x = 20 * 10 * 20 / 500 = 8 and y = 4.
		const int64 dist = dx * dx + dy * dy;
		if (ABS(dx) > ABS(dy)) {
			const int64 a = start.x * dy / dx;
			const int64 b = p.x * dx / dy;
			x = (a + b - start.y + p.y) * dy * dx / dist;
			y = x * dy / dx - a + start.y;
		} else {
			const int64 a = start.y * dx / dy;
			const int64 b = p.y * dy / dx;
			y = (a + b - start.x + p.x) * dy * dx / dist;
			x = y * dx / dy - a + start.x;
		}
	}

	// The longer axis decides the clamping, since it is the one sure to differ between the ends
	// unless the segment is a single point.
	if (ABS(dy) < ABS(dx)) {
		if (dx > 0) {
			if (x < start.x)
				return start;
			if (x > end.x)
				return end;
		} else {
			if (x > start.x)
				return start;
			if (x < end.x)
				return end;
		}
	} else {
		if (dy > 0) {
			if (y < start.y)
				return start;
			if (y > end.y)
				return end;
		} else {
			if (y > start.y)
				return start;
			if (y < end.y)
				return end;
		}
	}
	return Common::Point((int16)x, (int16)y);
}

byte QuarnEngine::getNumBoxes() {
	const byte *ptr = getResourceAddress(rtMatrix, 2);
	if (!ptr)
		return 0;
	const BoxLayout layout = boxLayout(_game.version);
	const int size = getResourceSize(rtMatrix, 2);
	if (size < layout.header)
		return 0;
	// Only whole records count: a version-3 resource of 37 bytes holds (37 - 1) / 18 = 2, so a
	// count byte of 5 yields 2.
	const int held = (size - layout.header) / layout.recordSize;
	return (byte)MIN<int>(ptr[0], held);
}

// Returns a pointer into the resource itself, so the setters change the room's box data in place.
// Box 255 stands for no box and gives null, as does a room without boxes; callers have to test for
// it.
byte *QuarnEngine::getBoxBaseAddr(int box) {
	byte *ptr = getResourceAddress(rtMatrix, 2);
	if (!ptr || box == 255)
		return nullptr;
	const int count = getNumBoxes();
	if (count == 0)
		return nullptr;
	if (_game.version <= 4) {
		if (_game.id == GID_MANIAC && _game.platform == Common::kPlatformNES) {
			if (box >= count)
				return nullptr;
		} else if (box == count) {
			// Up to version 4 a number one past the end means the last box: with 6 boxes, box 6 is
			// read as box 5. Higher numbers go on to the range check.
			box = count - 1;
		}
	}
	checkRange(0, box, count - 1, "box");
	const BoxLayout layout = boxLayout(_game.version);
	return ptr + layout.header + box * layout.recordSize;
}

BoxCoords QuarnEngine::getBoxCoordinates(int box) {
	BoxCoords c;
	const byte *bp = getBoxBaseAddr(box);
	if (!bp)
		return c;
	switch (_game.version) {
		case 0: {
			// Version 0 stores a rectangle as left, right, top, bottom, and the mask byte also
			// carries the shape bits tested below.
			const int16 x1 = bp[0], x2 = bp[1], y1 = bp[2], y2 = bp[3];
			const byte mask = bp[4];
			c.ul = Common::Point(x1, y1);
			c.ur = Common::Point(x2, y1);
			c.ll = Common::Point(x1, y2);
			c.lr = Common::Point(x2, y2);
			// A box that narrows to a point at its top.
			if ((mask & 0x88) == 0x88)
				c.ul.x = c.ur.x = (mask & 0x04) ? x1 : x2;
			break;
		}
		case 1:
		case 2:
			// Top and bottom are level here: bytes 0 and 1 are their y values, followed by the two
			// x values of the top and the two of the bottom.
			c.ul = Common::Point(bp[2], bp[0]);
			c.ur = Common::Point(bp[3], bp[0]);
			c.ll = Common::Point(bp[4], bp[1]);
			c.lr = Common::Point(bp[5], bp[1]);
			break;
		default:
			// The record runs round the box, with lr before ll, unlike the field order of
			// BoxCoords.
			c.ul = readPoint(bp);
			c.ur = readPoint(bp + 4);
			c.lr = readPoint(bp + 8);
			c.ll = readPoint(bp + 12);
			break;
	}
	return c;
}

byte QuarnEngine::getBoxFlags(int box) {
	const byte *bp = getBoxBaseAddr(box);
	if (!bp || _game.version == 0)
		return 0;
	return _game.version <= 2 ? bp[7] : bp[17];
}

void QuarnEngine::setBoxFlags(int box, int value) {
	debug(2, "setBoxFlags(%d, 0x%02x)", box, value);
	// A value with either of the top two bits set is stored whole in _extraBoxFlags and leaves the
	// record alone, so getBoxFlags does not report it.
	if (value & 0xC000) {
		checkRange(0, box, kMaxRoutedBoxes, "setBoxFlags: box");
		_extraBoxFlags[box] = (uint16)value;
		return;
	}
	byte *bp = getBoxBaseAddr(box);
	// Version-0 boxes have no flags byte.
	if (!bp || _game.version == 0)
		return;
	bp[_game.version <= 2 ? 7 : 17] = (byte)value;
}

byte QuarnEngine::getMaskFromBox(int box) {
	if (_game.version <= 3 && box == 255)
		return 1;
	if (_game.id == GID_ATLANTIS && _currentRoom == 225 && _roomResource == 94 && box == 8 && enhancementEnabled(2))
		return 0;
	const byte *bp = getBoxBaseAddr(box);
	if (!bp)
		return 0;
	switch (_game.version) {
		case 0:
			// This is the same byte whose bits 0x88 and 0x04 shape the box in getBoxCoordinates.
			return bp[4];
		case 1:
		case 2:
			return bp[6];
		default:
			return bp[16];
	}
}

// Gives the scale word as stored. If its top bit is set it names a scale slot rather than a size,
// which getScale resolves.
int QuarnEngine::getBoxScale(int box) {
	if (_game.version <= 3)
		return 255;
	const byte *bp = getBoxBaseAddr(box);
	return bp ? READ_LE_UINT16(bp + 18) : 255;
}

void QuarnEngine::setBoxScale(int box, int scale) {
	if (_game.version <= 2)
		error("This should not ever be called");
	byte *bp = getBoxBaseAddr(box);
	if (!bp) {
		warning("setBoxScale: the room has no box %d", box);
		return;
	}
	// A version-3 record ends before where the scale would be: writing it would change the
	// next box.
	if (_game.version == 3) {
		warning("setBoxScale: version-3 boxes hold no scale");
		return;
	}
	WRITE_LE_UINT16(bp + 18, (uint16)scale);
}

int QuarnEngine::getScale(int box, int x, int y) {
	if (_game.version <= 3)
		return 255;
	const byte *bp = getBoxBaseAddr(box);
	if (!bp)
		return 255;
	const int scale = READ_LE_UINT16(bp + 18);
	// The low 15 bits count slots from 0 while getScaleFromSlot counts from 1, so 0x8002 asks for
	// slot 3.
	if (scale & 0x8000)
		return getScaleFromSlot((scale & 0x7FFF) + 1, x, y);
	return scale;
}

int QuarnEngine::getScaleFromSlot(int slot, int x, int y) {
	if (slot < 1 || slot > kNumScaleSlots) {
		warning("Scale slot %d does not exist: drawn at full size", slot);
		return 255;
	}
	const ScaleSlot &s = _scaleSlots[slot - 1];
	// Two equal points would leave no axis to interpolate along, and both divisions below would be
	// skipped.
	if (s.y1 == s.y2 && s.x1 == s.x2)
		error("Invalid scale slot %d", slot);
	int scaleX = 0, scaleY = 0;
	// Linear in y, with y above the room taken as 0. For scale 100 at y1 = 50 and 200 at y2 = 150,
	// y = 100 gives 100 + 50 * 100 / 100 = 150.
	if (s.y1 != s.y2)
		scaleY = s.scale1 + (MAX(y, 0) - s.y1) * (s.scale2 - s.scale1) / (s.y2 - s.y1);
	if (s.x1 != s.x2)
		scaleX = s.scale1 + (x - s.x1) * (s.scale2 - s.scale1) / (s.x2 - s.x1);
	int scale;
	if (s.y1 == s.y2)
		scale = scaleX;
	else if (s.x1 == s.x2)
		scale = scaleY;
	else
		scale = (scaleX + scaleY) / 2;
	// Positions beyond the slot's two points extrapolate, so the result can leave the range of a
	// scale. The lower bound keeps it from reaching 0.
	return CLIP(scale, 1, 255);
}

// Replaces a table of 200 scales, one a row, with a slot of two points. Rows flattened at 1 or 255
// at either end are left out, since a line drawn through them would have the wrong slope.
void QuarnEngine::convertScaleTableToScaleSlot(int slot) {
	const byte *t = getResourceAddress(rtScaleTable, slot);
	if (!t)
		return;
	if (getResourceSize(rtScaleTable, slot) < 200) {
		warning("Scale table %d holds fewer than its 200 rows", slot);
		return;
	}
	// Equal ends give no slope to work with, so the slot becomes a constant 255 whatever value the
	// rows hold.
	if (t[0] == t[199]) {
		setScaleSlot(slot, 0, 0, 255, 0, 199, 255);
		return;
	}
	const float m = (float)(t[199] - t[0]) / 199.0f;
	// True once dropping another row no longer makes the remaining slope steeper, which means the
	// flat run has ended.
	auto bends = [](float slope, float previous) {
		return (slope > 0 && slope <= previous) || (slope <= 0 && slope >= previous);
	};

	// With 1 in rows 0 to 99 and then a rise of 1 a row to 101 at row 199, the slope grows from
	// 100/199 to 1. At row 99 it stops growing, so the line starts there with scale 1.
	int lower = 0;
	float previous = m;
	while (lower < 199 && (t[lower] == 1 || t[lower] == 255)) {
		// The last row has no slope of its own left of it: the search runs on to its end.
		if (lower == 198) {
			lower = 199;
			break;
		}
		const float slope = (float)(t[199] - t[lower + 1]) / (float)(198 - lower);
		if (bends(slope, previous))
			break;
		previous = slope;
		++lower;
	}

	int upper = 199;
	previous = m;
	// The same search from the bottom. Stopping at row 1 keeps the divisor upper - 1 above zero.
	while (upper > 1 && (t[upper] == 1 || t[upper] == 255)) {
		const float slope = (float)(t[upper - 1] - t[0]) / (float)(upper - 1);
		if (bends(slope, previous))
			break;
		previous = slope;
		--upper;
	}

	// Both searches ending on one row would make a slot of a single point, which getScaleFromSlot
	// rejects with an error. The table's ends are used instead.
	if (lower == upper) {
		lower = 0;
		upper = 199;
	}
	setScaleSlot(slot, 0, lower, t[lower], 0, upper, t[upper]);
}

bool QuarnEngine::checkXYInBoxBounds(int box, int x, int y) {
	if (box < 0 || box == invalidBox())
		return false;
	const BoxCoords b = getBoxCoordinates(box);

	// Points outside the range of the corners are refused first, so the line case below sees only
	// points within it.
	if (x < b.ul.x && x < b.ur.x && x < b.lr.x && x < b.ll.x)
		return false;
	if (x > b.ul.x && x > b.ur.x && x > b.lr.x && x > b.ll.x)
		return false;
	if (y < b.ul.y && y < b.ur.y && y < b.lr.y && y < b.ll.y)
		return false;
	if (y > b.ul.y && y > b.ur.y && y > b.lr.y && y > b.ll.y)
		return false;

	// A box folded to a line takes the points close to it.
	if (_game.version >= 5 && ((b.ul == b.ur && b.ll == b.lr) || (b.ul == b.ll && b.ur == b.lr))) {
		// ul and lr are the two ends of the line in either kind of fold. A squared distance below
		// 5 accepts an offset of (2,0) but not (2,1), and the 4096 limit keeps the squares within
		// int.
		const Common::Point p = closestPtOnLine(b.ul, b.lr, Common::Point((int16)x, (int16)y));
		const int dx = p.x - x, dy = p.y - y;
		if (ABS(dx) < 4096 && ABS(dy) < 4096 && dx * dx + dy * dy < 5)
			return true;
	}

	// Each edge is tested in turn round the box, and a point on its outer side is refused. For ul
	// (0,0), ur (10,0) and point (5,-1) the test is 0 > -10, so it is outside; on the edge itself
	// 0 > 0 fails and the point counts as inside.
	if ((int64)(b.ur.y - b.ul.y) * (x - b.ul.x) > (int64)(y - b.ul.y) * (b.ur.x - b.ul.x))
		return false;
	if ((int64)(b.lr.y - b.ur.y) * (x - b.ur.x) > (int64)(y - b.ur.y) * (b.lr.x - b.ur.x))
		return false;
	if ((int64)(b.ll.y - b.lr.y) * (x - b.lr.x) > (int64)(y - b.lr.y) * (b.ll.x - b.lr.x))
		return false;
	if ((int64)(b.ul.y - b.ll.y) * (x - b.ll.x) > (int64)(y - b.ll.y) * (b.ul.x - b.ll.x))
		return false;
	return true;
}

// Returns the squared distance to the nearest edge, so a point inside the box does not give 0
// unless it lies on an edge. When no edge comes closer than 0xFFFFFF, outX and outY are left as
// the caller set them.
uint QuarnEngine::getClosestPtOnBox(const BoxCoords &box, int x, int y, int16 &outX, int16 &outY) {
	const Common::Point p((int16)x, (int16)y);
	uint best = 0xFFFFFF;
	const Common::Point *edges[4][2] = {{&box.ul, &box.ur}, {&box.ur, &box.lr}, {&box.lr, &box.ll}, {&box.ll, &box.ul}};
	for (int i = 0; i < 4; ++i) {
		const Common::Point c = closestPtOnLine(*edges[i][0], *edges[i][1], p);
		const int dx = c.x - x, dy = c.y - y;
		if (ABS(dx) > 4095 || ABS(dy) > 4095)
			continue;
		const uint d = (uint)(dx * dx + dy * dy);
		if (d < best) {
			best = d;
			outX = c.x;
			outY = c.y;
		}
	}
	return best;
}

int QuarnEngine::findBoxAtPoint(int x, int y) {
	// Runs from the highest number down, so where boxes overlap the higher one wins.
	for (int box = getNumBoxes() - 1; box >= 0; --box) {
		const byte flags = getBoxFlags(box);
		if ((flags & BOX_PLAYER_ONLY) && !(flags & BOX_INVISIBLE))
			return -1;
		if (checkXYInBoxBounds(box, x, y))
			return box;
	}
	return -1;
}

// Skips the 0xFF that createBoxMatrix writes ahead of the first row. The end pointer is one past
// the resource, and readers must check against it before each read.
const byte *QuarnEngine::getBoxMatrixBaseAddr(const byte **end) {
	const byte *ptr = getResourceAddress(rtMatrix, 1);
	if (!ptr)
		return nullptr;
	const byte *stop = ptr + getResourceSize(rtMatrix, 1);
	if (ptr < stop && *ptr == 0xFF)
		++ptr;
	if (end)
		*end = stop;
	return ptr;
}

bool QuarnEngine::areBoxesNeighbors(int box1, int box2) {
	if ((getBoxFlags(box1) & BOX_INVISIBLE) || (getBoxFlags(box2) & BOX_INVISIBLE))
		return false;
	BoxCoords a = getBoxCoordinates(box1);
	BoxCoords b = getBoxCoordinates(box2);
	// Four turns of each box bring all 16 pairs of edges into the upper position. Only vertical or
	// horizontal edges on one common line can join two boxes; slanted ones do not.
	for (int j = 0; j < 4; ++j) {
		for (int k = 0; k < 4; ++k) {
			if (a.ur.x == a.ul.x && a.ul.x == b.ul.x && a.ur.x == b.ur.x) {
				if (rangesMeet(a.ul.y, a.ur.y, b.ul.y, b.ur.y))
					return true;
			} else if (a.ur.y == a.ul.y && a.ul.y == b.ul.y && a.ur.y == b.ur.y) {
				if (rangesMeet(a.ul.x, a.ur.x, b.ul.x, b.ur.x))
					return true;
			}
			rotate(a);
		}
		rotate(b);
	}
	return false;
}

Common::Array<byte> QuarnEngine_v0::boxNeighbours(int box) {
	Common::Array<byte> out;
	const byte *end = nullptr;
	const byte *ptr = getBoxMatrixBaseAddr(&end);
	if (!ptr || box < 0)
		return out;
	// Each row lists neighbours and closes with 0xFF, so passing box terminators reaches the right
	// row. In 1 FF 0 2 FF, box 1 yields 0 and 2.
	for (int i = 0; i < box && ptr < end; ++ptr)
		if (*ptr == 0xFF)
			++i;
	for (; ptr < end && *ptr != 0xFF; ++ptr)
		out.push_back(*ptr);
	return out;
}

bool QuarnEngine_v0::areBoxesNeighbors(int box1, int box2) {
	const int count = getNumBoxes();
	if (box1 < 0 || box1 >= count || box2 < 0 || box2 >= count) {
		warning("areBoxesNeighbors: box %d or %d is not one of the room's %d boxes", box1, box2, count);
		return false;
	}
	for (byte b : boxNeighbours(box1))
		if (b == box2)
			return true;
	return false;
}

// Finds the shortest route between all pairs of boxes and stores, for each pair, the box to enter
// first. Everything is built in local arrays, so an oversized table stops with an error before the
// resource is created.
void QuarnEngine::createBoxMatrix() {
	const int n = getNumBoxes();
	if (n > kMaxRoutedBoxes)
		error("createBoxMatrix: room %d has %d boxes; at most %d can be routed", _roomResource, n, kMaxRoutedBoxes);
	const byte none = (byte)invalidBox();

	byte dist[kMaxRoutedBoxes][kMaxRoutedBoxes];
	byte next[kMaxRoutedBoxes][kMaxRoutedBoxes];
	for (int i = 0; i < n; ++i) {
		for (int j = 0; j < n; ++j) {
			if (i == j) {
				dist[i][j] = 0;
				next[i][j] = (byte)j;
			} else if (areBoxesNeighbors(i, j)) {
				dist[i][j] = 1;
				next[i][j] = (byte)j;
			} else {
				// 255 marks no route. It cannot be mistaken for a length, as a route through 64
				// boxes takes at most 63 steps.
				dist[i][j] = 255;
				next[i][j] = none;
			}
		}
	}
	// k must be the outermost loop: each pass allows one more box as a stop on the way and builds
	// on the finished results of the passes before.
	for (int k = 0; k < n; ++k)
		for (int i = 0; i < n; ++i)
			for (int j = 0; j < n; ++j) {
				if (i == j)
					continue;
				// The sum is an int, so 255 + 255 stays 510 and fails the comparison instead of
				// wrapping. The strict comparison keeps the earlier of two equally long routes.
				const int d = dist[i][k] + dist[k][j];
				if (d < dist[i][j]) {
					dist[i][j] = (byte)d;
					next[i][j] = next[i][k];
				}
			}

	byte table[kBoxMatrixSize];
	int at = 0;
	auto put = [&](int v) {
		if (at >= kBoxMatrixSize)
			error("createBoxMatrix: the route table of room %d needs more than %d bytes", _roomResource,
			      kBoxMatrixSize);
		table[at++] = (byte)v;
	};
	put(0xFF);
	for (int i = 0; i < n; ++i) {
		for (int j = 0; j < n; ++j) {
			const byte via = next[i][j];
			if (via == none)
				continue;
			// Neighbouring destinations with the same first step share one entry of first, last,
			// via. For a chain 0-1-2-3, row 0 becomes 0 0 0, 1 3 1, FF. Unreachable boxes get no
			// entry.
			int k = j;
			while (k < n - 1 && next[i][k + 1] == via)
				++k;
			put(j);
			put(k);
			put(via);
			j = k;
		}
		put(0xFF);
	}

	byte *dst = _res->createResource(rtMatrix, 1, kBoxMatrixSize);
	// A game without route-table slots has been warned about by the resource manager.
	if (!dst)
		return;
	memset(dst, 0, kBoxMatrixSize);
	memcpy(dst, table, (size_t)at);
}

// Returns the box to enter next, or -1 when there is no route. An actor outside any box goes
// straight to its target box.
int QuarnEngine::getNextBox(byte from, byte to) {
	if (from == to)
		return to;
	if (to == invalidBox())
		return -1;
	if (from == invalidBox())
		return to;
	const int count = getNumBoxes();
	if (from >= count || to >= count) {
		warning("getNextBox: box %d or %d is not one of the room's %d boxes", from, to, count);
		return -1;
	}

	const byte *end = nullptr;
	const byte *ptr = getBoxMatrixBaseAddr(&end);
	if (!ptr) {
		warning("getNextBox: room %d has no route table", _roomResource);
		return -1;
	}

	// The version-0 table knows direct neighbours only, so a box further away gives 255 rather
	// than -1.
	if (_game.version == 0) {
		for (int i = 0; i < from && ptr < end; ++ptr)
			if (*ptr == 0xFF)
				++i;
		for (; ptr < end && *ptr != 0xFF; ++ptr)
			if (*ptr == to)
				return to;
		return 255;
	}

	if (_game.version <= 2) {
		// One offset byte per box comes first, then the rows with one byte per destination. With 4
		// boxes, an offset of 4 for box 1 and destination 2, the answer is at 4 + 4 + 2 = 10.
		// Reading it as int8 turns 0xFF into -1.
		const int64 size = end - ptr;
		if (from >= size || count + ptr[from] + to >= size) {
			warning("getNextBox: the route table of room %d ends before box %d's row", _roomResource, from);
			return -1;
		}
		return (int8)ptr[count + ptr[from] + to];
	}

	if (_game.id == GID_INDY3 && _roomResource == 46 && from == 1 && to == 0 && enhancementEnabled(1))
		return 0;

	// Entries are three bytes, so stepping by 3 tests for 0xFF only where an entry or a terminator
	// can start.
	for (int i = 0; i < from; ++i) {
		while (ptr < end && *ptr != 0xFF)
			ptr += 3;
		if (ptr >= end)
			break;
		++ptr;
	}
	int dest = -1;
	while (ptr < end && *ptr != 0xFF) {
		if (end - ptr < 3)
			break;
		// The scan goes on to the end of the row, so a later entry covering the same box replaces
		// an earlier one.
		if (ptr[0] <= to && to <= ptr[1])
			dest = ptr[2];
		ptr += 3;
	}
	if (ptr >= end || *ptr != 0xFF)
		debug(0, "The box matrix apparently is truncated (room %d)", _roomResource);
	return dest;
}

} // namespace Quarn

namespace Quarn {

namespace {

// Whether r lies on one side of the line from p through q (the same answer for both points of
// a gate means the line misses it).
bool sideOf(const Common::Point &p, const Common::Point &q, const Common::Point &r) {
	// Compares the two halves of a cross product, in int64 because the factors are coordinate
	// differences. A point on the line counts with the side where the left product is greater.
	return (int64)(r.y - p.y) * (q.x - p.x) >= (int64)(r.x - p.x) * (q.y - p.y);
}

// Clamps v into [lo, hi] the games' way: first the lower bound, then the upper one.
int clampInto(int v, int lo, int hi) {
	if (v < lo)
		v = lo;
	if (v > hi)
		v = hi;
	return v;
}

} // namespace

// Looks for the edge shared by box1nr and box2nr. True means the straight way to the destination
// passes through it and no stop is needed; false with foundPath set gives the point to walk to
// first. Without a shared edge it returns false and leaves foundPath alone.
bool Actor::findPathTowards(byte box1nr, byte box2nr, byte box3nr, Common::Point &foundPath) {
	QuarnEngine &vm = *_vm;
	BoxCoords box1 = vm.getBoxCoordinates(box1nr);
	BoxCoords box2 = vm.getBoxCoordinates(box2nr);
	const Common::Point dest = _walkdata.dest;

	for (int j = 0; j < 4; ++j) {
		for (int i = 0; i < 4; ++i) {
			// The shared edge is the upper edge of both, on one vertical or one horizontal line.
			const bool vertical = box1.ul.x == box1.ur.x && box1.ul.x == box2.ul.x && box1.ul.x == box2.ur.x;
			const bool horizontal =
			    !vertical && box1.ul.y == box1.ur.y && box1.ul.y == box2.ul.y && box1.ul.y == box2.ur.y;
			if (vertical || horizontal) {
				// Along the edge: y for a vertical one, x for a horizontal one.
				auto along = [vertical](const Common::Point &p) { return vertical ? p.y : p.x; };
				int a1 = along(box1.ul), a2 = along(box1.ur), b1 = along(box2.ul), b2 = along(box2.ur);
				if (a1 > a2)
					SWAP(a1, a2);
				if (b1 > b2)
					SWAP(b1, b2);
				const bool apart = b2 < a1 || b1 > a2 || ((a2 == b1 || b2 == a1) && a1 != a2 && b1 != b2);
				if (!apart) {
					const int edge = vertical ? box1.ul.x : box1.ul.y;
					const int posAlong = vertical ? _pos.y : _pos.x, posAcross = vertical ? _pos.x : _pos.y;
					const int destAlong = vertical ? dest.y : dest.x, destAcross = vertical ? dest.x : dest.y;
					int pos = posAlong;
					// In the last box the target is where the line to the destination crosses the
					// edge: from (10,20) to (30,40) over x = 20 it is 20 + 20 * 10 / 20 = 30.
					// Before that, the actor's own position along the edge is used.
					if (box2nr == box3nr && destAcross != posAcross) {
						const int64 diffAcross = destAcross - posAcross;
						const int64 product = (int64)(destAlong - posAlong) * (edge - posAcross);
						int64 t = product / diffAcross;
						// A quotient of 0 becomes -1 unless product and divisor have the same
						// sign, so -3 / 10 moves the crossing back by one.
						if (t == 0 && !((product > 0 && diffAcross > 0) || (product < 0 && diffAcross < 0)))
							t = -1;
						pos = (int)(pos + t);
					}
					// Since the ranges overlap, clamping to one and then the other leaves a point
					// that lies on both edges.
					int q = clampInto(pos, b1, b2);
					q = clampInto(q, a1, a2);
					if (q == pos && box2nr == box3nr)
						return true;
					foundPath = vertical ? Common::Point((int16)edge, (int16)q) : Common::Point((int16)q, (int16)edge);
					return false;
				}
			}
			rotate(box1);
		}
		rotate(box2);
	}
	return false;
}

// Handles boxes that need not share an edge: it picks the corners where the two come closest and
// makes a gate on each box from them. The results are p2 on box 1 and p3 on box 2.
void Actor_v3::findPathTowardsOld(byte box1nr, byte box2nr, byte finalBox, Common::Point &p2, Common::Point &p3) {
	QuarnEngine &vm = *_vm;
	const BoxCoords box1 = vm.getBoxCoordinates(box1nr);
	const BoxCoords box2 = vm.getBoxCoordinates(box2nr);
	const Common::Point corners1[4] = {box1.ul, box1.ur, box1.lr, box1.ll};
	const Common::Point corners2[4] = {box2.ul, box2.ur, box2.lr, box2.ll};

	// The distance of every corner of one box to the other box, and the point where it comes
	// nearest.
	uint dist[8];
	Common::Point closest[8];
	for (int i = 0; i < 4; ++i) {
		// Preset because getClosestPtOnBox writes no point when the other box is too far away.
		closest[i] = corners1[i];
		dist[i] = vm.getClosestPtOnBox(box2, corners1[i].x, corners1[i].y, closest[i].x, closest[i].y);
		closest[4 + i] = corners2[i];
		dist[4 + i] = vm.getClosestPtOnBox(box1, corners2[i].x, corners2[i].y, closest[4 + i].x, closest[4 + i].y);
	}

	// The three nearest corners, with the side they belong to.
	int k[3] = {0, 0, 0}, md[3];
	bool side[3];
	for (int j = 0; j < 3; ++j) {
		uint best = 0xFFFF;
		for (int i = 0; i < 8; ++i) {
			if (dist[i] < best) {
				best = dist[i];
				k[j] = i;
			}
		}
		side[j] = k[j] > 3;
		// Takes the chosen corner out of the next round.
		dist[k[j]] = 0xFFFF;
		md[j] = (int)sqrt((double)best);
	}

	int l1, l2;
	// Prefers two corners of the same box at about the same distance, as they span a real opening.
	// Distances 0 and 2 on one side qualify; with 0, 10 and 20 nothing pairs up and the gate
	// shrinks to the nearest corner.
	if (side[0] == side[1] && ABS(md[0] - md[1]) < 4) {
		l1 = k[0], l2 = k[1];
	} else if (side[0] == side[1] && md[0] == md[1]) {
		l1 = k[0], l2 = k[1];
	} else if (side[0] == side[2] && md[0] == md[2]) {
		l1 = k[0], l2 = k[2];
	} else if (side[1] == side[2] && md[1] == md[2]) {
		l1 = k[1], l2 = k[2];
	} else if (side[0] == side[2] && ABS(md[0] - md[2]) < 4) {
		l1 = k[0], l2 = k[2];
	} else if (ABS(md[0] - md[2]) < 4) {
		l1 = k[1], l2 = k[2];
	} else if (ABS(md[0] - md[1]) < 4) {
		l1 = k[0], l2 = k[1];
	} else {
		l1 = l2 = k[0];
	}

	// Each gate runs from a point of box 1 to a point of box 2.
	auto box1Side = [&](int l) { return l < 4 ? corners1[l] : closest[l]; };
	auto box2Side = [&](int l) { return l < 4 ? closest[l] : corners2[l - 4]; };
	const Common::Point gateA0 = box1Side(l1), gateB0 = box1Side(l2);
	const Common::Point gateA1 = box2Side(l1), gateB1 = box2Side(l2);

	// An x of 32000 marks a point as not needed. Both keep it when the straight line to the
	// destination already passes through both gates in the final box.
	p2.x = p3.x = 32000;
	const Common::Point pos = _pos, dest = _walkdata.dest;
	if (box2nr == finalBox && sideOf(pos, dest, gateA0) != sideOf(pos, dest, gateB0) &&
	    sideOf(pos, dest, gateA1) != sideOf(pos, dest, gateB1))
		return;

	p3 = closestPtOnLine(gateA1, gateB1, pos);
	// p2 is needed only if the line from the actor to p3 misses the gate on box 1, so p3 has to be
	// settled first.
	if (sideOf(pos, p3, gateA0) == sideOf(pos, p3, gateB0))
		p2 = closestPtOnLine(gateA0, gateB0, pos);
}

} // namespace Quarn

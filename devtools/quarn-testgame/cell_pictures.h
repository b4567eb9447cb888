// Pictures of the version-1 rooms: 8 x 8 character cells of four double-wide colours, three
// shared by the room and one per cell, packed with the runs of the format; the room's objects
// draw with the room's characters.
#ifndef QUARN_TESTGAME_CELL_PICTURES_H
#define QUARN_TESTGAME_CELL_PICTURES_H

#include "bytes.h"
#include "picture.h"

#include <string>
#include <vector>

namespace testgame {

struct CellImage {
	const Picture *picture = nullptr; // colour numbers, multiples of 8 in both sizes
	const Picture *mask = nullptr;    // null, or non-zero pixels set
};

struct CellRoom {
	uint8_t colours[4] = {};                            // the room's three colours, and 0
	Bytes chars, picMap, colourMap, maskMap, maskChars; // packed
	uint32_t maskLength = 8;                            // the mask characters' stored length
	std::vector<Bytes> objects;                         // packed planes, one an object
};

// The room's picture and its objects' as one character set. Refuses what cells cannot hold:
// pixels whose pairs differ, a cell of more than the room's colours and one below 8, more
// than 256 characters or mask characters.
bool encodeCellRoom(const CellImage &room, const std::vector<CellImage> &objects, CellRoom &out, std::string &error);

// The run packing: four common bytes, then runs of a common byte, runs of a byte and copies.
Bytes packCells(const Bytes &raw);

} // namespace testgame

#endif

// Walk boxes and their route table, computed the way the engine rebuilds it.
#ifndef QUARN_TESTGAME_BOXES_H
#define QUARN_TESTGAME_BOXES_H

#include <cstdint>
#include <string>
#include <vector>

namespace testgame {

struct BoxPoint {
	int x = 0, y = 0;
};

struct Box {
	BoxPoint ul, ur, lr, ll; // the stored order
	int mask = 0, flags = 0, scale = 255;
	int line = 0;
};

// The route table's working tables hold 64 boxes.
const int kMaxBoxes = 64;
// The engine's route table resource.
const size_t kBoxMatrixLimit = 2000;

bool boxesAreNeighbours(const Box &a, const Box &b);

// Runs of (first, last, next) per box, ended by 0xFF, after one leading 0xFF. invalidBox is the
// version's "no box" (255 with small headers, 0 from version 5 on). False when the table would
// not fit the engine's resource.
bool buildBoxMatrix(const std::vector<Box> &boxes, uint8_t invalidBox, std::vector<uint8_t> &out);

// The box data of a version (3 to 6): the count, then one record a box.
void encodeBoxes(const std::vector<Box> &boxes, int version, bool smallHeader, std::vector<uint8_t> &out);

} // namespace testgame

#endif

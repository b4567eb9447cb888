// The NES rooms: a picture of room palette entries (0 to 15: sub-palette x 4 + colour) cut
// into 2-bit tiles, one sub-palette a 16 x 16 square, written as the room's graphics,
// attribute and mask blocks; object images in the same form; and the tile-set resource that
// holds the tiles.
#ifndef QUARN_TESTGAME_NES_TILES_H
#define QUARN_TESTGAME_NES_TILES_H

#include "bytes.h"
#include "picture.h"

#include <string>
#include <vector>

namespace testgame {

// The tiles a room adds to the pattern table after the common ones (first is their count).
struct NESTiles {
	int first = 0;
	std::vector<Bytes> patterns; // 16 bytes a tile
};

struct NESRoomBlocks {
	Bytes graphics, attributes, mask; // mask: the count byte 0 without a z-plane
};

// pic: room palette entries, 16 tile rows high and up to 60 tiles wide, a whole number of
// 16 x 16 squares; mask: the z-plane (a tile with any non-zero pixel stands in front) or null.
bool buildNESRoom(const Picture &pic, const Picture *mask, int tileSet, const Bytes &palette, NESTiles &tiles,
                  NESRoomBlocks &out, std::string &error);

// An object's picture at tile (x, y), both even; hasMask: the room has a mask table, which
// the image then leaves as it is.
bool buildNESObject(const Picture &pic, int x, bool hasMask, NESTiles &tiles, Bytes &out, std::string &error);

// A title screen as the ROM holds it: pic is 256 x 240 palette entries (colour 0 of any
// sub-palette shows palette entry 0).
bool buildNESTitle(const Picture &pic, const Bytes &palette, Bytes &out, std::string &error);

// The second title screen's sparkles: six 8 x 8 tiles side by side, 2-bit values.
bool buildNESSparkles(const Picture &pic, Bytes &out, std::string &error);

// The tile-set resource's data: the tile count, then the tiles as literal runs.
Bytes nesTileData(const NESTiles &tiles);

} // namespace testgame

#endif

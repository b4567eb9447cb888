// The PC-Engine Loom's rooms: a picture of palette entries cut into 8 x 8 tiles of one
// 16-colour sub-palette each, written as the tile set (TL), the mask set (ZP) and the image
// (BM) of tile numbers, sub-palettes and mask numbers a strip; and its palette block.
#ifndef QUARN_TESTGAME_PCE_TILES_H
#define QUARN_TESTGAME_PCE_TILES_H

#include "bytes.h"
#include "picture.h"

#include <string>
#include <vector>

namespace testgame {

struct PCERoomBlocks {
	Bytes tiles, masks, image;  // masks empty without a z-plane
	std::vector<Bytes> objects; // the objects' images, of the room's tiles
};

// pic: palette entries, its size a whole number of tiles (at least two a strip); mask: the
// z-plane (non-zero pixels set) or null; objects: the objects' pictures (whole tiles), whose
// tiles join the room's set and whose mask numbers are all the empty mask.
bool buildPCERoom(const Picture &pic, const Picture *mask, const std::vector<Picture> &objects, PCERoomBlocks &out,
                  std::string &error);

// The palette block from RGB entries (up to 256): sub-palettes of 16, entry 0 the background
// of them all, entries 1 to 14 of each stored and 15 the machine's grey. Every colour is one of
// the machine's (8 levels a channel, k * 255 / 7).
bool buildPCEPalette(const Bytes &rgb, Bytes &out, std::string &error);

} // namespace testgame

#endif

// Room and object images of versions 5 and 6: a picture cut into strips (SMAP) and its z-plane
// masks (ZP01 to ZP04), with the picture damage that acts while they are written; and the room
// image of the 16-colour version-4 games.
#ifndef QUARN_TESTGAME_IMAGES_H
#define QUARN_TESTGAME_IMAGES_H

#include "game.h"
#include "pce_tiles.h"

#include <string>
#include <vector>

namespace testgame {

struct SubBlock {
	std::string tag;
	Bytes data;
};

// The sub-blocks of one image block (IM00 or IMnn) whose selector is parentPath. width and
// height are the image's size, which the picture and its z-planes must have.
bool buildImageBlocks(const Game &game, const ImageSpec &spec, const Bytes &palette, int width, int height,
                      const std::string &parentPath, std::vector<SubBlock> &out, Diag &diag);

// The room or object image of a 16-colour version-4 game, as the room's BM block (or after the
// object's number, its OI block) holds it: its 16-bit size and strip offsets, the strips in
// 16-colour runs, then up to 3 z-planes: the picture's, then empty ones (no strip masked) up to
// `planes`, as an object has as many as its room.
bool buildSixteenColourImage(const Game &game, const ImageSpec &spec, const Bytes &palette, int width, int height,
                             Bytes &out, Diag &diag, size_t planes = 0);

// The room image of a 256-colour game of small headers (version 3 with v3_256colors, version 4),
// as its BM block holds it: its 32-bit size and strip offsets, the strips in their codecs, and no
// z-plane.
bool buildSmallImage(const Game &game, const ImageSpec &spec, const Bytes &palette, int width, int height, Bytes &out,
                     Diag &diag);

// The room image of the PC-Engine Loom: its tile set, masks (from the first z-plane, if any)
// and strip streams, and the images of its objects (one picture each, of the room's tiles);
// the pictures' pixels are palette entries.
bool buildPCERoomImage(const Game &game, const Room &room, const Bytes &palette, PCERoomBlocks &out, Diag &diag);

} // namespace testgame

#endif

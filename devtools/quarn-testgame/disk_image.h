#ifndef QUARN_TESTGAME_DISK_IMAGE_H
#define QUARN_TESTGAME_DISK_IMAGE_H

// The floppy images of the version-0 releases: the index and room files the old-bundle writer
// made are laid out on the sectors of a Commodore 64 (.d64) or Apple II (.dsk) disk pair.

#include "game.h"
#include "writer.h"

#include <map>
#include <string>

namespace testgame {

// The image of disk 1 or 2 of a version-0 game: maniac1.d64, maniacdemo.d64 (one disk),
// zak1.d64, maniac1.dsk (platform apple2).
std::string diskImageName(const GameInfo &info, int disk);

// The fixed counts of the version-0 index: objects, rooms, costumes, scripts, sounds.
bool diskImageCounts(const GameInfo &info, int counts[5]);

// Replaces the files "00.LFL" and "NN.LFL" of out by the disk images, applying the image
// damage of the game. roomDisks gives the disk (1 or 2) each described room asks for.
bool packDiskImages(const Game &game, const std::map<int, int> &roomDisks, Output &out, Diag &diag);

} // namespace testgame

#endif

#ifndef QUARN_TESTGAME_NES_ROM_H
#define QUARN_TESTGAME_NES_ROM_H

// The NES release: the index and room files the old-bundle writer made are taken apart into
// the resources of a ROM image, laid out to a table of the writer's own (written beside the
// ROM in the manifest), from which the engine's reader builds the files again.

#include "game.h"
#include "writer.h"

namespace testgame {

// Entries of each resource kind the table holds, by kind number (0 unused).
extern const int kRomKindCounts[18];

// Replaces the files "00.LFL" and "NN.LFL" of out by the ROM named by the game's pattern.
bool packRom(const Game &game, Output &out, Diag &diag);

} // namespace testgame

#endif

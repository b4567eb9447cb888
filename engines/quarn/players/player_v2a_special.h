#ifndef ENGINES_QUARN_PLAYERS_PLAYER_V2A_SPECIAL_H
#define ENGINES_QUARN_PLAYERS_PLAYER_V2A_SPECIAL_H

// The scripted effects of the version-2 Amiga games, each a sound kind of its own.

#include "engines/quarn/players/player_v2a_sounds.h"

namespace Quarn {

// Null for a key that is not one of theirs.
V2A_SoundKind *makeV2ASpecialSound(uint32 crc);

} // namespace Quarn

#endif

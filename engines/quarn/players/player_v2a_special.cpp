#include "engines/quarn/players/player_v2a_special.h"

namespace Quarn {

V2A_SoundKind *makeV2ASpecialSound(uint32 /*crc*/) {
	return nullptr;
}

} // namespace Quarn

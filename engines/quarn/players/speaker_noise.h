#ifndef ENGINES_QUARN_PLAYERS_SPEAKER_NOISE_H
#define ENGINES_QUARN_PLAYERS_SPEAKER_NOISE_H

// The fixed pseudo-random bytes that the speaker players' noise modulation and the PC-speaker
// music driver's noise vibrato share.

#include "common/types.h"

namespace Quarn {

extern const int8 kSpeakerNoise[256];

} // namespace Quarn

#endif

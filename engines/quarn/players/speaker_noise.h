#ifndef ENGINES_QUARN_PLAYERS_SPEAKER_NOISE_H
#define ENGINES_QUARN_PLAYERS_SPEAKER_NOISE_H

// The waves that the speaker players' modulation and the PC-speaker music driver's vibrato
// share: fixed pseudo-random bytes and a sine.

#include "common/types.h"

namespace Quarn {

extern const int8 kSpeakerNoise[256];
// 256 values: the integer part of 127 x sin(2 pi i / 256), limited to -126 .. 126.
const int8 *speakerSine();

} // namespace Quarn

#endif

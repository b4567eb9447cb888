#ifndef ENGINES_QUARN_SOUND_ADLIB_CONVERT_H
#define ENGINES_QUARN_SOUND_ADLIB_CONVERT_H

// The AdLib music and effects of the small-header games, rewritten as the MIDI resource that
// the interactive music system plays through its AdLib driver.

#include "common/array.h"
#include "common/types.h"

namespace Quarn {

// Converts the len bytes of AdLib data of sound `sound` into out, sized to what is written.
// False, with out empty, for data of no defined form: music shorter than its 147-byte head or
// with more than 8 instruments, or an effect of more than three tracks.
bool convertADResource(const byte *src, uint32 len, int sound, Common::Array<byte> &out);

} // namespace Quarn

#endif

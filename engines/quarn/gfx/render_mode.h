#ifndef ENGINES_QUARN_GFX_RENDER_MODE_H
#define ENGINES_QUARN_GFX_RENDER_MODE_H

// The kernels of the retro looks that write a larger picture: each writes only the whole rows
// that fit in outSize bytes.

#include "common/types.h"

namespace Quarn {

// Hercules for versions 3 and 4: every 4 source rows become 7 rows of 1-bit pixels, each
// source pixel two of them.
void hercules7For4(const byte *src, int srcPitch, int width, int height, byte *out, int outPitch, uint32 outSize);
// EGA dithering: each source pixel becomes a 2 x 2 block of its two EGA colours, alternating
// from row to row; out's pitch is twice pitch.
void ditherEGARows(const byte *src, int pitch, int width, int height, int destY, const byte (*map)[256], byte *out,
                   uint32 outSize);

} // namespace Quarn

#endif

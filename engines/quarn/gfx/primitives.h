#ifndef ENGINES_QUARN_GFX_PRIMITIVES_H
#define ENGINES_QUARN_GFX_PRIMITIVES_H

// Rectangle fills and copies of pixel buffers, one or two bytes a pixel.

#include "common/types.h"

namespace Quarn {

// colour is 16 bits wide for two-byte pixels, its low byte otherwise.
void fill(byte *dst, int dstPitch, uint16 color, int w, int h, byte bytesPerPixel);
void blit(byte *dst, int dstPitch, const byte *src, int srcPitch, int w, int h, byte bytesPerPixel);
// An 8-pixel column of height rows cleared (to 29 on the NES).
void clear8Col(byte *dst, int dstPitch, int height, byte bytesPerPixel, bool nes = false);

} // namespace Quarn

#endif

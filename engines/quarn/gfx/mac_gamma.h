#ifndef ENGINES_QUARN_GFX_MAC_GAMMA_H
#define ENGINES_QUARN_GFX_MAC_GAMMA_H

#include "common/types.h"

namespace Quarn {

// The Macintosh releases' gamma, one level per colour component: floor(255 (c / 255)^(1 / 1.45)).
// The game palettes and the dialog palettes share it.
const byte *macGammaTable();

} // namespace Quarn

#endif

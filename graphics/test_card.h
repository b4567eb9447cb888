#ifndef GRAPHICS_TEST_CARD_H
#define GRAPHICS_TEST_CARD_H

#include "common/str.h"

namespace Graphics {

class ManagedSurface;

// A calibration picture of the given size in a new CLUT8 surface owned by the caller: grid,
// border, colour and grey bars, a resolution pattern and a frequency sweep inside a circle,
// and the program's name and version. The palette holds the card's 22 colours at 0 to 21.
// Sizes below 1 give an empty surface; every size from 1 x 1 up draws what fits.
ManagedSurface *renderTestCard(int width, int height);
// The same with the version text given; the form above shows the running program's version,
// which the main routine records in the application domain as "versioninfo".
ManagedSurface *renderTestCard(int width, int height, const Common::String &version);

} // namespace Graphics

#endif

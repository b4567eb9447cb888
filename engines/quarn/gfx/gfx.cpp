// The room graphics' operations whose base form is empty: the versions that have them override.

#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

// Only versions 0 to 2 have a sentence line.
void QuarnEngine::drawSentence() {}

} // namespace Quarn

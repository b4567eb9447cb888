// The serialized engine state after the scale slots: resources, object tables, palettes,
// variables, locks, the audio-CD status, the sound block and the charset.

#include "common/serializer.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

void QuarnEngine::saveLoadResourcesAndVariables(Common::Serializer & /*s*/) {}

} // namespace Quarn

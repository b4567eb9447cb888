// The serialized engine state: its first section, from the game's checksum to the scale
// slots, followed by the resources, tables and variables.

#include "common/serializer.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

void QuarnEngine::saveLoadWithSerializer(Common::Serializer &s) {
	saveLoadResourcesAndVariables(s);
}

} // namespace Quarn

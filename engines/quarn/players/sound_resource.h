#ifndef ENGINES_QUARN_PLAYERS_SOUND_RESOURCE_H
#define ENGINES_QUARN_PLAYERS_SOUND_RESOURCE_H

// A sound resource's bytes and size as the players read them.

#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"

namespace Quarn {

// Null when the resource is missing; size then is 0.
inline const byte *soundResource(QuarnEngine *vm, int sound, uint32 &size) {
	size = 0;
	const byte *data = vm->getResourceAddress(rtSound, sound);
	if (!data)
		return nullptr;
	const int held = vm->getResourceSize(rtSound, sound);
	size = held > 0 ? (uint32)held : 0;
	return data;
}

} // namespace Quarn

#endif

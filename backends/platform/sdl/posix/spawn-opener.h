#ifndef BACKENDS_PLATFORM_SDL_POSIX_SPAWN_OPENER_H
#define BACKENDS_PLATFORM_SDL_POSIX_SPAWN_OPENER_H

#include "common/str-array.h"

namespace Backends {

// Starts the program args[0] (searched in PATH) with the arguments as they are, no shell
// between. True when it exited with status 0, or is still running after waitMillis (a
// viewer or browser that stays open); a child still running is reaped in the background.
bool spawnOpener(const Common::StringArray &args, uint32 waitMillis = 2000);

} // namespace Backends

#endif

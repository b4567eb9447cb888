#ifndef TEST_BACKENDS_PLATFORM_SDL_SYSTEM_ENVIRONMENT_H
#define TEST_BACKENDS_PLATFORM_SDL_SYSTEM_ENVIRONMENT_H

#include "backends/fs/temp_tree.h"
#include "common/config-manager.h"

#include <cstdlib>

// What a real system object needs to start in a test: fresh settings, a home folder in the
// tree (for its cache and save folders) and SDL's dummy drivers.
inline void prepareSystemEnvironment(const TestSupport::TempTree &tree) {
	Common::ConfigManager::destroy();
	tree.dir("home");
	setenv("HOME", tree.path("home").c_str(), 1);
	unsetenv("XDG_CACHE_HOME");
	unsetenv("XDG_DATA_HOME");
	setenv("SDL_VIDEODRIVER", "dummy", 1);
	setenv("SDL_AUDIODRIVER", "dummy", 1);
}

#endif

#ifndef TEST_BACKENDS_PLATFORM_TEST_HOME_H
#define TEST_BACKENDS_PLATFORM_TEST_HOME_H

// A home folder in a temporary tree, SDL's dummy video and a chosen audio driver ("disk"
// writes into the tree), as the tests of the real system object run it. The variables come
// back when it goes.

#include "backends/fs/temp_tree.h"
#include "support/saved_environment.h"

#include <cstdlib>

namespace TestSupport {

class TestHome {
public:
	TestHome(TempTree &tree, const char *audioDriver)
	    : _saved({"HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "VANTREL_SAVEPATH", "SDL_VIDEODRIVER",
	              "SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE"}) {
		tree.dir("home");
		setenv("HOME", tree.path("home").c_str(), 1);
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		setenv("SDL_AUDIODRIVER", audioDriver, 1);
		setenv("SDL_DISKAUDIOFILE", tree.path("audio.raw").c_str(), 1);
	}

private:
	SavedEnvironment _saved;
};

} // namespace TestSupport

#endif

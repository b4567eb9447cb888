// The process entry: makes the one system object, runs the main routine on it and tears
// it down again.
#include "backends/platform/sdl/posix/posix.h"

#include <cstdio>

namespace {

// The portable main routine: it initialises the backend, runs launcher and games and
// answers the exit code. Until the launcher exists the backend only comes up and goes down.
int runMainRoutine(int /*argc*/, char * /*argv*/[]) {
	g_system->initBackend();
	printf("Vantrel: no game can be started yet.\n");
	return 0;
}

} // End of anonymous namespace

int main(int argc, char *argv[]) {
	g_system = new OSystem_POSIX();
	assert(g_system);

	g_system->init();
	const int res = runMainRoutine(argc, argv);
	g_system->destroy();
	return res;
}

// The process entry: makes the one system object, runs the main routine on it and tears
// it down again.
#include "backends/platform/sdl/posix/posix.h"
#include "base/main.h"

int main(int argc, char *argv[]) {
	g_system = new OSystem_POSIX();
	assert(g_system);

	g_system->init();
	const int res = vantrel_main(argc, argv);
	g_system->destroy();
	return res;
}

// The process entry: makes the one system object, runs the main routine on it and tears
// it down again.
#include "backends/platform/sdl/posix/posix.h"
#include "base/main.h"
#include "lsan_suppressions.h"

// A sanitizer build of the program reports no leak of the system's libraries; other builds
// never call this.
extern "C" const char *__lsan_default_suppressions() {
	return kLsanSuppressions;
}

int main(int argc, char *argv[]) {
	g_system = new OSystem_POSIX();
	assert(g_system);

	g_system->init();
	const int res = vantrel_main(argc, argv);
	g_system->destroy();
	return res;
}

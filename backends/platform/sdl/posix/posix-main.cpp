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

#if defined(__SANITIZE_ADDRESS__)
#define VANTREL_PIN_GL_DRIVERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTREL_PIN_GL_DRIVERS 1
#endif
#endif

#ifdef VANTREL_PIN_GL_DRIVERS
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace {

// The GL library unloads its driver when the display closes, before LeakSanitizer looks: the
// driver's own leaks would then come from no module, and no suppression could name them. Kept
// loaded, they keep their library's name.
int pinGlDriver(struct dl_phdr_info *info, size_t, void *) {
	const char *name = info->dlpi_name;
	if (name && (strstr(name, "_dri.so") || strstr(name, "libgallium")))
		dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
	return 0;
}

} // namespace
#endif

int main(int argc, char *argv[]) {
	g_system = new OSystem_POSIX();
	assert(g_system);

	g_system->init();
	const int res = vantrel_main(argc, argv);
#ifdef VANTREL_PIN_GL_DRIVERS
	dl_iterate_phdr(pinGlDriver, nullptr);
#endif
	g_system->destroy();
	return res;
}

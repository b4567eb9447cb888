// Reads the input as the first line of a THEMERC file. A header taken as usable names the
// theme with a part of the line.
#include "gui/theme-engine.h"
#include "support/fuzz_system.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static FuzzSystem fuzzSystem;
	g_system = &fuzzSystem;
	const Common::String line((const char *)data, (uint32)size);
	Common::String name;
	if (GUI::ThemeEngine::themeConfigParseHeader(line, name) && name.size() > line.size())
		abort();
	return 0;
}

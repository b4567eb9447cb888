// Writes the input as a zip in a folder of its own, lists the themes of the folder and opens
// each one found, as the GUI does with a theme zip put on the theme path.
#include "common/fs.h"
#include "gui/theme-engine.h"
#include "support/theme_fuzz_system.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static ThemeFuzzSystem fuzzSystem;
	static std::string folder;
	if (folder.empty()) {
		char pattern[] = "/tmp/vantrel-theme-fuzz-XXXXXX";
		if (!mkdtemp(pattern))
			abort();
		folder = pattern;
		// Each input's zip is gone after it; the empty folder goes at exit.
		atexit([] { rmdir(folder.c_str()); });
	}
	const std::string zip = folder + "/fuzzed.zip";
	FILE *out = fopen(zip.c_str(), "wb");
	if (!out)
		abort();
	if (size && fwrite(data, 1, size, out) != size)
		abort();
	fclose(out);

	GUI::ThemeEngine::ThemeDescList found;
	GUI::ThemeEngine::listUsableThemesIn(Common::FSNode(Common::Path(folder.c_str())), found);
	for (GUI::ThemeEngine::ThemeDescList::const_iterator i = found.begin(); i != found.end(); ++i) {
		GUI::ThemeEngine engine(i->filename.toString('/'), GUI::ThemeEngine::kGfxStandard);
		engine.init();
		engine.drawButton(Common::Rect(4, 4, 80, 24), Common::U32String("OK"));
	}
	unlink(zip.c_str());
	fuzzSystem.endInput();
	return 0;
}

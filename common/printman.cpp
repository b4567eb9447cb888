#include "common/printman.h"

#include "common/config-manager.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/textconsole.h"

namespace Common {

PrintingManager::~PrintingManager() {}

void PrintingManager::doPrint(const Graphics::ManagedSurface &page) {
	(void)page;
	warning("PrintingManager::doPrint: No printing support in this backend");
}

bool PrintingManager::savePage(const Graphics::Surface &page, const byte *palette, const String &fileName,
                               PageWriter writer) {
	SaveFileManager *saves = g_system ? g_system->getSavefileManager() : nullptr;
	String name = fileName;
	const bool picked = name.empty();
	for (uint n = 0; saves && picked && name.empty() && n < 100000; ++n) {
		const String candidate =
		    String::format("%s-%s-%05d.%s", ConfMan.getActiveDomainName().c_str(), "printout", n, "bmp");
		if (saves->listSavefiles(candidate).empty())
			name = candidate;
	}

	OutSaveFile *out = !saves || name.empty() ? nullptr : saves->openForSaving(name, false);
	if (!out) {
		warning("PrintingManager::saveAsImage: Could not open file to save");
		return false;
	}
	bool written = writer(*out, page, palette, 256);
	out->finalize();
	written = written && !out->err();
	// Closing a failed save keeps the earlier file of that name and drops the broken one.
	delete out;
	if (!written) {
		// A name picked here had no earlier file: whatever a manager kept of it is broken.
		if (picked)
			saves->removeSavefile(name);
		warning("PrintingManager::saveAsImage: Could not write file '%s'", name.c_str());
		return false;
	}
	return true;
}

} // namespace Common

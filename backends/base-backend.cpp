#include "backends/base-backend.h"

#include "backends/audiocd/null/null-audiocd.h"
#include "common/debug.h"
#include "common/printman.h"
#include "common/str.h"
#include "graphics/scalerplugin.h"
#include "graphics/surface.h"

void BaseBackend::initBackend() {
	if (!_audiocdManager)
		_audiocdManager = new NullAudioCDManager();
	OSystem::initBackend();
	if (!_printingManager) {
		Common::PrintingManager *printing = new Common::PrintingManager();
		printing->setJobName("Vantrel");
		_printingManager = printing;
	}
}

bool BaseBackend::setScaler(const char *name, int factor) {
	if (!name)
		return false;
	if (!Common::stricmp(name, "default"))
		return setScaler(getDefaultScaler(), factor);
	// The scaler list is the plug-in manager's: its index is the one the graphics output knows.
	const int index = findScalerPluginByName(name);
	if (index < 0)
		return false;
	return setScaler((uint)index, factor);
}

void BaseBackend::fillScreen(uint32 col) {
	Graphics::Surface *screen = lockScreen();
	if (screen)
		screen->fillRect(Common::Rect(screen->w, screen->h), col);
	unlockScreen();
}

void BaseBackend::fillScreen(const Common::Rect &r, uint32 col) {
	Graphics::Surface *screen = lockScreen();
	if (screen && r.isValidRect()) {
		Common::Rect clipped(r);
		clipped.clip(Common::Rect(screen->w, screen->h));
		if (!clipped.isEmpty())
			screen->fillRect(clipped, col);
	}
	unlockScreen();
}

void BaseBackend::displayMessageOnOSD(const Common::U32String &msg) {
	// Until the GUI can show a timed message, the text goes to the debug output.
	debug(1, "OSD: %s", msg.encode().c_str());
}

/*
 * Supplies what a graphics output gets unless it overrides it: a table with one mode, an overlay
 * area without insets and the speaking of on-screen messages.
 */
#include "backends/graphics/graphics.h"

#include "common/config-manager.h"

// Shared by the graphics and the stretch modes; the second entry ends the table.
static const OSystem::GraphicsMode kNoModes[] = {{"NONE", "Normal", 0}, {nullptr, nullptr, 0}};

const OSystem::GraphicsMode *GraphicsManager::getSupportedGraphicsModes() const {
	return kNoModes;
}

const OSystem::GraphicsMode *GraphicsManager::getSupportedStretchModes() const {
	return kNoModes;
}

Common::Rect GraphicsManager::getSafeOverlayArea(int16 *width, int16 *height) const {
	const int16 w = getOverlayWidth(), h = getOverlayHeight();
	if (width)
		*width = w;
	if (height)
		*height = h;
	return Common::Rect(w, h);
}

void GraphicsManager::speakOSDMessage(const Common::U32String &text, Common::TextToSpeechManager::Action action) {
	const char *app = Common::ConfigManager::kApplicationDomain;
	if (!ConfMan.getBool(Settings::kTtsEnabled, app))
		return;
	// Without a speech manager the message is silently left unspoken.
	if (Common::TextToSpeechManager *tts = g_system->getTextToSpeechManager())
		tts->speak(text, action);
}

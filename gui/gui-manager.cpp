#include "gui/gui-manager.h"

#include "common/config-manager.h"
#include "common/system.h"
#include "common/text-to-speech.h"
#include "common/translation.h"

namespace GUI {

void GuiManager::initTextToSpeech() {
	Common::TextToSpeechManager *tts = g_system ? g_system->getTextToSpeechManager() : nullptr;
	if (!tts)
		return;
	const Common::String &app = Common::ConfigManager::kApplicationDomain;
	tts->enable(ConfMan.hasKey("tts_enabled", app) && ConfMan.getBool("tts_enabled", app));
	tts->setSpeechLanguage(TransMan.currentLanguageCode());
	const bool muted = ConfMan.hasKey("mute", app) && ConfMan.getBool("mute", app);
	tts->setSpeechVolume(muted ? 0 : ConfMan.getInt("speech_volume", app) * 100 / 256);
	int voice = tts->defaultVoiceIndex();
	if (ConfMan.hasKey("tts_voice", app)) {
		const int wanted = ConfMan.getInt("tts_voice", app);
		if (wanted >= 0 && (uint)wanted < tts->getVoicesArray().size())
			voice = wanted;
	}
	tts->selectVoice(voice);
}

SpeechScope::SpeechScope() : _tts(g_system ? g_system->getTextToSpeechManager() : nullptr) {
	if (_tts) {
		_tts->pushState();
		g_gui.initTextToSpeech();
	}
}

SpeechScope::~SpeechScope() {
	if (_tts)
		_tts->popState();
}

} // namespace GUI

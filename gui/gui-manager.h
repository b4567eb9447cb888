#ifndef GUI_GUI_MANAGER_H
#define GUI_GUI_MANAGER_H

#include "common/singleton.h"

namespace Common {
class TextToSpeechManager;
}

namespace GUI {

// What the rest of the program needs of the GUI's manager until the GUI toolkit draws: the
// flag that the launcher was built in this run, and the speech set-up for reading the GUI.
class GuiManager : public Common::Singleton<GuiManager> {
public:
	GuiManager() : _launched(false) {}

	// Speech on or off, its language, volume and voice from the settings; nothing without a
	// speech manager.
	void initTextToSpeech();

	// Set when the launcher is built; the start-up logo shows only before.
	bool _launched;
};

// The GUI's speech settings for the time of one dialog, then the caller's again: the speech
// manager's state is pushed and set up for the GUI, and popped when the scope ends.
class SpeechScope {
public:
	SpeechScope();
	~SpeechScope();
	SpeechScope(const SpeechScope &) = delete;
	SpeechScope &operator=(const SpeechScope &) = delete;

private:
	Common::TextToSpeechManager *_tts;
};

} // namespace GUI

#define g_gui (GUI::GuiManager::instance())

#endif

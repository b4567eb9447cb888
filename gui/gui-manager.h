#ifndef GUI_GUI_MANAGER_H
#define GUI_GUI_MANAGER_H

#include "common/singleton.h"

namespace Common {
class TextToSpeechManager;
}

namespace GUI {

class ThemeEngine;

// What the rest of the program needs of the GUI's manager until the GUI toolkit draws: the
// flag that the launcher was built in this run, and the speech set-up for reading the GUI.
class GuiManager : public Common::Singleton<GuiManager> {
public:
	GuiManager() : _launched(false), _useRTL(false), _scaleFactor(1.0f), _theme(nullptr) {}

	// What the theme's layouts read of the GUI: its direction, its scale factor and the theme
	// engine it draws with (not owned). Until the toolkit's screen set-up keeps them, only the
	// tests set them; the GUI runs left to right at scale 1 without an engine.
	bool useRTL() const { return _useRTL; }
	float getScaleFactor() const { return _scaleFactor; }
	ThemeEngine *theme() { return _theme; }
	void setRTL(bool rtl) { _useRTL = rtl; }
	void setScaleFactor(float scale) { _scaleFactor = scale; }
	void setTheme(ThemeEngine *theme) { _theme = theme; }

	// Speech on or off, its language, volume and voice from the settings; nothing without a
	// speech manager.
	void initTextToSpeech();

	// Set when the launcher is built; the start-up logo shows only before.
	bool _launched;

private:
	bool _useRTL;
	float _scaleFactor;
	ThemeEngine *_theme;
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

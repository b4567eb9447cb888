#ifndef BACKENDS_PLATFORM_SDL_SDL_H
#define BACKENDS_PLATFORM_SDL_SDL_H

#include "backends/modular-backend.h"
#include "common/path.h"

#include <SDL.h>

class SdlWindow;
class SdlEventSource;

namespace Backends {
namespace Log {
class Log;
}
} // namespace Backends

namespace Common {
class EventSource;
}

// The system object on SDL2: starts SDL, owns the window and creates and owns every manager
// of the backend. OSystem_POSIX is the class actually made.
class OSystem_SDL : public ModularMixerBackend, public ModularGraphicsBackend {
public:
	OSystem_SDL();
	~OSystem_SDL() override;

	// SDL video, the hidden system pointer and the window object.
	void init() override;
	// Every manager, in the order in which they need one another.
	void initBackend() override;
	void engineInit() override;
	void engineDone() override;
	// The audio device, then the timer thread.
	void stopThreads() override;

	bool hasFeature(Feature f) override;
	void setFeatureState(Feature f, bool enable) override;
	bool getFeatureState(Feature f) override;

	// Tear down, then end the process with status 0.
	void quit() override;
	// Closes the log, then ends the process with status 1.
	void fatalError() override;

	void logMessage(LogMessageType::Type type, const char *message) override;
	void messageBox(LogMessageType::Type type, const char *message) override;
	Common::String getSystemLanguage() const override;
	bool hasTextInClipboard() override;
	Common::U32String getTextFromClipboard() override;
	bool setTextInClipboard(const Common::U32String &text) override;
	bool openUrl(const Common::String &url) override;
	void setWindowCaption(const Common::U32String &caption) override;
	void addSysArchivesToSearchSet(Common::SearchSet &s, int priority = 0) override;
	Common::MutexInternal *createMutex() override;
	uint32 getMillis(bool skipRecord = false) override;
	void delayMillis(uint msecs) override;
	void getTimeAndDate(TimeDate &td, bool skipRecord = false) const override;
	uint getDoubleClickTime() const override;
	const char *const *getBackendHelpPages() const override;
	// A new set: the mouse, the keyboard and, while one is open, the joystick.
	Common::HardwareInputSet *getHardwareInputSet() override;

	virtual Common::Path getDefaultIconsPath();
	virtual Common::Path getDefaultDLCsPath();
	virtual Common::Path getScreenshotsPath();

	// The path of the open log file, empty when there is none.
	const Common::Path &getLogFilePath() const { return _logFilePath; }

protected:
	virtual void initSDL();
	virtual AudioCDManager *createAudioCDManager();
	// The stream of the log file, or null when there is none; sets _logFilePath.
	virtual Common::WriteStream *createLogFile();
	virtual uint getSystemDoubleClickTime() const { return 0; }
	// "de_DE.UTF-8" gives "de_DE"; no locale, "C" and "POSIX" give "en_US".
	static Common::String languageOfLocale(const Common::String &locale);

	bool _inited;
	bool _initedSDL;
	Common::Path _logFilePath;
	SdlEventSource *_eventSource;
	Common::EventSource *_eventSourceWrapper;
	SdlWindow *_window;
	Backends::Log::Log *_logger;
};

#endif

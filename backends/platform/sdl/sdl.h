#ifndef BACKENDS_PLATFORM_SDL_SDL_H
#define BACKENDS_PLATFORM_SDL_SDL_H

#include "backends/modular-backend.h"
#include "common/path.h"

#include <SDL.h>

class SdlWindow;
class SdlEventSource;
class SdlGraphicsManager;
class ExitConfirmation;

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

	// The window object; SDL's video waits for initBackend.
	void init() override;
	// SDL video and the hidden system pointer, then every manager, in the order in which they
	// need one another.
	void initBackend() override;
	void engineInit() override;
	void engineDone() override;
	// The audio device, then the timer thread.
	void stopThreads() override;
	// The first transaction makes the window and its renderer; the audio device opens after it.
	TransactionError endGFXTransaction() override;

	bool hasFeature(Feature f) override;
	void setFeatureState(Feature f, bool enable) override;
	bool getFeatureState(Feature f) override;

	// Tear down, then end the process with status 0.
	void quit() override;
	// Closes the log, then ends the process with status 1.
	void fatalError() override;

	void logMessage(LogMessageType::Type type, const char *message) override;
	void messageBox(LogMessageType::Type type, const char *message) override;
	// The video driver SDL chose shows its windows on a screen: not the dummy or offscreen
	// driver (which SDL falls back to by itself without a display), nor none.
	static bool videoDriverShowsWindows();
	Common::String getSystemLanguage() const override;
	bool hasTextInClipboard() override;
	Common::U32String getTextFromClipboard() override;
	bool setTextInClipboard(const Common::U32String &text) override;
	bool openUrl(const Common::String &url) override;
	void setWindowCaption(const Common::U32String &caption) override;
	void addSysArchivesToSearchSet(Common::SearchSet &s, int priority = 0) override;
	Common::MutexInternal *createMutex() override;
	void *lookupGLFunction(const char *name) const override;
	uint32 getMillis(bool skipRecord = false) override;
	void delayMillis(uint msecs) override;
	void getTimeAndDate(TimeDate &td, bool skipRecord = false) const override;
	uint getDoubleClickTime() const override;
	const char *const *getBackendHelpPages() const override;
	// A new set: the mouse, the keyboard and, while one is open, the joystick.
	Common::HardwareInputSet *getHardwareInputSet() override;
	// The "sdl-graphics" keymap of the graphics manager in use; the caller owns it.
	Common::KeymapArray getGlobalKeymaps() override;

	// The graphics modes of every kind of graphics manager as one list, numbered across them.
	const GraphicsMode *getSupportedGraphicsModes() const override;
	int getDefaultGraphicsMode() const override;
	bool setGraphicsMode(int mode, uint flags = 0) override;
	int getGraphicsMode() const override;
	using ModularGraphicsBackend::setGraphicsMode;
	// The multisample counts that a context could be made with, probed when first asked.
	Common::Array<int32> listAntiAliasingLevels() const override;
	// The kind of OpenGL the machine offers (OpenGL::ContextType), 0 for none.
	int getOpenGLType() const { return _oglType; }

	virtual Common::Path getDefaultIconsPath();
	virtual Common::Path getDefaultDLCsPath();
	virtual Common::Path getScreenshotsPath();

	// The path of the open log file, empty when there is none.
	const Common::Path &getLogFilePath() const { return _logFilePath; }

	// The kinds of graphics manager, in the order of the combined mode list.
	enum GraphicsManagerType { GraphicsManagerSurfaceSDL = 0, GraphicsManagerOpenGL = 1, GraphicsManagerCount = 2 };

protected:
	// SDL's video and the hidden system pointer, once.
	virtual void initSDL();
	virtual GraphicsManagerType getDefaultGraphicsManager() const { return GraphicsManagerSurfaceSDL; }
	// A new, inactive manager of the kind.
	virtual SdlGraphicsManager *createGraphicsManager(SdlEventSource *source, SdlWindow *window,
	                                                  GraphicsManagerType type);
	// Builds the combined mode list from a temporary manager of each kind.
	void setupGraphicsModes();
	// The first manager, of the kind whose mode "gfx_mode" names.
	void chooseFirstGraphicsManager();
	// What OpenGL a hidden probe window gets, and which multisample counts work.
	virtual void detectOpenGLFeatures();
	virtual void detectAntiAliasingSupport() const;
	// Replaces the manager by one of the other kind that shows the mode; on failure the
	// previous manager is made again. Either way the manager is left in an open transaction.
	bool switchGraphicsManager(GraphicsManagerType type, int mode, uint flags);
	// Whether the mode of the combined list is one of the kind's.
	bool isModeOf(GraphicsManagerType type, int mode) const;
	// The warning that OpenGL is missing, given the first time only.
	void warnOpenGLMissing(const char *text);
	// The graphics manager in use as the SDL manager it is; null for any other output.
	SdlGraphicsManager *sdlGraphicsManager() const;
	// The exit confirmation that the event manager asks; the terminal's until the GUI's exists.
	virtual ExitConfirmation *getExitConfirmation();
	virtual AudioCDManager *createAudioCDManager();
	// Opens the mixer's device once; when it fails, the silent output takes the mixer over.
	void openAudioOutput();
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

	// The combined mode list, ended by an entry whose name is null; its texts are held in
	// _graphicsModeTexts. Element i of _graphicsModeIds is the id that mode i has for its own
	// manager.
	Common::Array<GraphicsMode> _graphicsModes;
	Common::Array<Common::String> _graphicsModeTexts;
	Common::Array<int> _graphicsModeIds;
	int _graphicsMode;
	// By manager kind: the first, last and default mode of its range (an empty range for a
	// kind that is not built), and whether it renders 3D.
	int _firstMode[GraphicsManagerCount];
	int _lastMode[GraphicsManagerCount];
	int _defaultMode[GraphicsManagerCount];
	bool _supports3D[GraphicsManagerCount];
	int _oglType;
	bool _supportsShaders;
	mutable Common::Array<int32> _antiAliasLevels;
	mutable bool _antiAliasDetected;
	bool _openGLMissingWarned;
	// Set once the audio device was opened, or could no longer be.
	bool _audioOutputOpened;
};

#endif

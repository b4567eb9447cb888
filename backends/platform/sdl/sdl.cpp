/*
 * Runs the program on SDL: init starts the library and makes the window wrapper, which initBackend
 * needs when it builds the event, graphics, save, mixer and timer managers. The modes of both
 * graphics managers are joined into one table whose index is the public mode number;
 * setGraphicsMode turns it into the manager's own id and changes managers when the index belongs
 * to the other kind. The audio device is opened after a graphics transaction, with a silent mixer
 * as the fallback. The destructor stops the threads first, then deletes the managers in an order
 * that follows their dependencies.
 */
#include "backends/platform/sdl/sdl.h"

#include "backends/audiocd/null/null-audiocd.h"
#include "backends/events/default/console-confirmation.h"
#include "backends/events/default/default-events.h"
#include "backends/events/sdl/sdl-events.h"
#include "backends/graphics/openglsdl/openglsdl-graphics.h"
#include "backends/graphics/surfacesdl/surfacesdl-graphics.h"
#include "backends/keymapper/hardware-input.h"
#include "backends/keymapper/keymap.h"
#include "backends/log/log.h"
#include "backends/mixer/null/null-mixer.h"
#include "backends/mixer/sdl/sdl-mixer.h"
#include "backends/platform/sdl/sdl-window.h"
#include "backends/saves/default/default-saves.h"
#include "backends/timer/sdl/sdl-mutex.h"
#include "backends/timer/sdl/sdl-timer.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/fs.h"
#include "common/searchman.h"
#include "common/textconsole.h"
#include "graphics/opengl/context.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

const char *const kDataFolder = "/usr/local/share/vantrel";

// A flat list of strings: a page takes a title, a second string that is empty here, and its
// Markdown text. The null pointer ends the list.
const char *const kHelpPages[] = {
    "Keyboard", "",
    "## Keyboard shortcuts\n"
    "\n"
    "The shortcuts can be configured in the **Keymaps tab** or in the **configuration file**. "
    "Game-specific controls are described in the documentation of each game.\n"
    "\n"
    "Default shortcuts are shown in the table.\n"
    "\n"
    "| Shortcut | Description |\n"
    "|---|---|\n"
    "| Ctrl+F5 | Displays the Global Main Menu |\n"
    "| Ctrl+q | Quit (Linux/Unix) |\n"
    "| Ctrl+z | Quit (other platforms) |\n"
    "| Ctrl+u | Mutes all sounds |\n"
    "| Ctrl+m | Toggles mouse capture |\n"
    "| Ctrl+Alt and 9 or 0 | Cycles forwards/backwards between graphics filters |\n"
    "| Ctrl+Alt and + or - | Increases/decreases the scale factor |\n"
    "| Ctrl+Alt+a | Toggles aspect ratio correction on/off |\n"
    "| Ctrl+Alt+f | Toggles between nearest neighbor and bilinear interpolation (graphics filtering on/off) |\n"
    "| Ctrl+Alt+s | Cycles through stretch modes |\n"
    "| Alt+Enter | Toggles full screen/windowed mode |\n"
    "| Alt+s | Takes a screenshot |\n"
    "| Ctrl+F7 | Opens virtual keyboard (if enabled). This can also be opened with a long press of the middle mouse "
    "button or wheel. |\n"
    "| Ctrl+Alt+d | Opens the Vantrel debugger |\n",
    nullptr};

} // End of anonymous namespace

OSystem_SDL::OSystem_SDL()
    : _inited(false), _initedSDL(false), _eventSource(nullptr), _eventSourceWrapper(nullptr), _window(nullptr),
      _logger(nullptr), _graphicsMode(0), _oglType(0), _supportsShaders(false), _antiAliasDetected(false),
      _openGLMissingWarned(false), _audioOutputOpened(false) {
	// First 0 with last -1 is an empty range, so isModeOf matches no mode until setupGraphicsModes
	// has run.
	for (int i = 0; i < GraphicsManagerCount; ++i) {
		_firstMode[i] = 0;
		_lastMode[i] = -1;
		_defaultMode[i] = -1;
		_supports3D[i] = false;
	}
}

OSystem_SDL::~OSystem_SDL() {
	// Nothing below may go while a thread still calls back; destroy has stopped them already.
	OSystem_SDL::stopThreads();
	if (_initedSDL)
		SDL_ShowCursor(SDL_ENABLE);

	// The order matters: the graphics manager goes before the window it was given, and the mixer
	// before the timer that may be pacing it.
	delete _savefileManager;
	_savefileManager = nullptr;
	// Deactivated while the event manager, whose dispatcher it observes, still exists.
	if (SdlGraphicsManager *graphics = sdlGraphicsManager())
		graphics->deactivateManager();
	delete _graphicsManager;
	_graphicsManager = nullptr;
	delete _window;
	_window = nullptr;
	delete _eventManager;
	_eventManager = nullptr;
	delete _eventSourceWrapper;
	_eventSourceWrapper = nullptr;
	delete _eventSource;
	_eventSource = nullptr;
	delete _audiocdManager;
	_audiocdManager = nullptr;
	delete _mixerManager;
	_mixerManager = nullptr;
	delete _timerManager;
	_timerManager = nullptr;
	// Closed this late so that messages logged by the deletions above can still reach the file.
	if (_logger) {
		_logger->close();
		delete _logger;
		_logger = nullptr;
	}
	// Comes last because the deletions above still call SDL, for example to destroy the window.
	if (_initedSDL) {
		SDL_Quit();
		_initedSDL = false;
	}
}

// Ends the audio and timer callbacks before their managers are deleted. Raising _audioOutputOpened
// also keeps openAudioOutput from opening a device once the teardown has begun. The null checks
// and casts let it run again, or before the managers exist.
void OSystem_SDL::stopThreads() {
	// The audio thread first: it mixes streams that timer procedures may still feed. The silent
	// mixer's pacing runs on the timer and goes with it.
	_audioOutputOpened = true;
	if (_mixerManager)
		_mixerManager->stopAudio();
	if (DefaultTimerManager *timer = dynamic_cast<DefaultTimerManager *>(_timerManager))
		timer->stopThread();
}

// The audio attempt follows whether or not the transaction succeeded, and its own flag makes later
// transactions skip it.
OSystem::TransactionError OSystem_SDL::endGFXTransaction() {
	const TransactionError result = ModularGraphicsBackend::endGFXTransaction();
	openAudioOutput();
	return result;
}

// Tries the device once. As long as the mixer or timer manager is absent the flag stays down, so a
// later transaction tries again.
void OSystem_SDL::openAudioOutput() {
	if (_audioOutputOpened || !_mixerManager || !_timerManager)
		return;
	_audioOutputOpened = true;
	SdlMixerManager *sdlMixer = dynamic_cast<SdlMixerManager *>(_mixerManager);
	// The cast fails when initBackend already chose the silent mixer, and then there is nothing to
	// open.
	if (!sdlMixer || sdlMixer->openAudio())
		return;
	// The device would not open. The mixer is taken out of the SDL manager before that manager is
	// deleted, so the silent manager carries on with the same one, now driven by the timer.
	NullMixerManager *nullMixer = new NullMixerManager(SDL_GetTicks);
	nullMixer->takeOver(sdlMixer->releaseMixer());
	delete sdlMixer;
	_mixerManager = nullMixer;
	nullMixer->startTimer(_timerManager);
}

// Does nothing after the first success. _initedSDL also tells the destructor and fatalError
// whether SDL may be called.
void OSystem_SDL::initSDL() {
	if (_initedSDL)
		return;
	uint32 flags = SDL_INIT_VIDEO;
	// The presence of the key counts, not its value.
	if (ConfMan.hasKey(Settings::kDisableSdlParachute))
		flags |= SDL_INIT_NOPARACHUTE;
	if (SDL_Init(flags) == -1)
		error("Could not initialize SDL: %s", SDL_GetError());
	_initedSDL = true;
}

// Makes only the wrapper; the real SDL window comes later, through createOrUpdateWindow.
void OSystem_SDL::init() {
	initSDL();
	// The program draws its own cursor.
	SDL_ShowCursor(SDL_DISABLE);
	if (!_window)
		_window = new SdlWindow();
}

// Runs once, after init. A manager that is already set is kept, and only the absent ones are made
// here.
void OSystem_SDL::initBackend() {
	assert(!_inited);

	// The log comes first, so that messages from the steps below can be written to it. Without a
	// log file the logger stays unopened.
	if (!_logger)
		_logger = new Backends::Log::Log(this);
	if (Common::WriteStream *logFile = createLogFile())
		_logger->open(logFile);

	const char *videoDriver = SDL_GetCurrentVideoDriver();
	// SDL turns the screen saver off by default. It is allowed here and blocked only between
	// engineInit and engineDone.
	SDL_EnableScreenSaver();
	debug(1, "Using SDL Video Driver \"%s\"", videoDriver ? videoDriver : "");

	if (!_eventSource)
		_eventSource = new SdlEventSource();
	if (!_eventManager) {
		DefaultEventManager *events = new DefaultEventManager(_eventSourceWrapper ? _eventSourceWrapper : _eventSource);
		events->setExitConfirmation(getExitConfirmation());
		_eventManager = events;
	}

	// The order is fixed: the OpenGL probe comes before the mode table, and
	// chooseFirstGraphicsManager needs both the table and _oglType.
	if (!_graphicsManager) {
		debug(2, "SDL Video Detecting OpenGL Features...");
		detectOpenGLFeatures();
		// The multisample probe waits for its first caller (listAntiAliasingLevels).
		debug(2, "SDL Video Detecting Anti-aliasing Support...");
		debug(2, "SDL Video OpenGL Feature Detection Complete");
		setupGraphicsModes();
		chooseFirstGraphicsManager();
	}

	if (!_savefileManager)
		_savefileManager = new DefaultSaveFileManager();

	// An SDL manager that ends up without a mixer is replaced by the silent one at once. One that
	// has a mixer still has no open device; openAudioOutput sees to that later.
	if (!_mixerManager) {
		SdlMixerManager *sdlMixer = new SdlMixerManager();
		sdlMixer->init();
		if (sdlMixer->getMixer()) {
			_mixerManager = sdlMixer;
		} else {
			delete sdlMixer;
			NullMixerManager *nullMixer = new NullMixerManager(SDL_GetTicks);
			nullMixer->init();
			_mixerManager = nullMixer;
		}
	}

	if (!_timerManager)
		_timerManager = new SdlTimerManager();

	// Without a device nothing pulls the mixer: the timer does, so that sounds still end.
	if (_mixerManager->isNullDevice())
		static_cast<NullMixerManager *>(_mixerManager)->startTimer(_timerManager);

	_audiocdManager = createAudioCDManager();

	_window->setupIcon();

	ConfMan.registerDefault(Settings::kIconspath, getDefaultIconsPath());
	ConfMan.registerDefault(Settings::kDlcspath, getDefaultDLCsPath());

	_inited = true;

	BaseBackend::initBackend();

	// Activated last, when the event manager exists; the destructor deactivates it while that is
	// still so.
	if (SdlGraphicsManager *graphics = sdlGraphicsManager())
		graphics->activateManager();
}

// The caller owns the result.
SdlGraphicsManager *OSystem_SDL::createGraphicsManager(SdlEventSource *source, SdlWindow *window,
                                                       GraphicsManagerType type) {
	switch (type) {
		case GraphicsManagerSurfaceSDL:
			debug(1, "creating SurfaceSDL graphics manager");
			return new SurfaceSdlGraphicsManager(source, window);
		case GraphicsManagerOpenGL:
			debug(1, "creating OpenGL graphics manager");
			return new OpenGLSdlGraphicsManager(source, window);
		default:
			// A negated string literal is false, so the assert fires for any unknown type and
			// shows its text. With asserts compiled out, the caller gets null.
			assert(!"type >= GraphicsManagerSurfaceSDL && type < GraphicsManagerCount");
			return nullptr;
	}
}

// Builds each kind of graphics manager for a moment, just to ask for its modes and 3D support, and
// appends the modes to one table.
void OSystem_SDL::setupGraphicsModes() {
	// The texts first, the entries after: the entries point into the texts.
	Common::Array<GraphicsMode> modes;
	_graphicsModeTexts.clear();
	_graphicsModeIds.clear();
	for (int i = 0; i < GraphicsManagerCount; ++i) {
		const GraphicsManagerType type = (GraphicsManagerType)i;
		_defaultMode[i] = -1;
		// The kinds take adjoining index ranges. If the first has 3 modes and the second 2, the
		// ranges are 0 to 2 and 3 to 4, and index 4 maps through _graphicsModeIds to the second
		// manager's own id. A kind without modes gets a last index below its first.
		_firstMode[i] = (int)modes.size();
		_supports3D[i] = false;
		SdlGraphicsManager *manager = createGraphicsManager(_eventSource, _window, type);
		if (manager) {
			const int defaultId = manager->getDefaultGraphicsMode();
			for (const GraphicsMode *m = manager->getSupportedGraphicsModes(); m && m->name; ++m) {
				if (m->id == defaultId && _defaultMode[i] == -1)
					_defaultMode[i] = (int)modes.size();
				// Two texts are stored for each mode, even without a description, because the loop
				// below finds them at i * 2 and i * 2 + 1.
				_graphicsModeTexts.push_back(m->name);
				_graphicsModeTexts.push_back(m->description ? m->description : "");
				_graphicsModeIds.push_back(m->id);
				modes.push_back(GraphicsMode());
			}
			_supports3D[i] = manager->hasFeature(kFeatureGameOpenGL);
			delete manager;
			// A manager has to list its own default mode, since chooseFirstGraphicsManager and
			// getDefaultGraphicsMode use this index unchecked.
			assert(_defaultMode[i] != -1 && "_defaultMode[i] != -1");
		}
		_lastMode[i] = (int)modes.size() - 1;
	}
	// A growing array may move its strings, so the pointers are taken only now that no more texts
	// are added.
	for (uint i = 0; i < modes.size(); ++i) {
		modes[i].name = _graphicsModeTexts[i * 2].c_str();
		modes[i].description = _graphicsModeTexts[i * 2 + 1].c_str();
		modes[i].id = (int)i;
	}
	// The null name ends the list for callers. It also counts in size(), which is why other
	// methods test for more than 1 entry to see whether there are modes.
	GraphicsMode end = {nullptr, nullptr, 0};
	modes.push_back(end);
	_graphicsModes = modes;
}

// Makes the manager for the configured mode name, or the default one if the name is empty,
// "normal" or "default".
void OSystem_SDL::chooseFirstGraphicsManager() {
	const Common::String wanted = ConfMan.get(Settings::kGfxMode);
	if (!wanted.empty() && !wanted.equalsIgnoreCase("normal") && !wanted.equalsIgnoreCase("default")) {
		// The kinds are searched in order, so a name that both have goes to the earlier one. The
		// outer loop stops once a manager exists; the break below leaves only the inner loop.
		for (int type = 0; type < GraphicsManagerCount && !_graphicsManager; ++type) {
			for (int i = _firstMode[type]; i <= _lastMode[type]; ++i) {
				if (wanted.equalsIgnoreCase(_graphicsModes[i].name)) {
					// Without OpenGL its output could not open a window at all.
					if (type == GraphicsManagerOpenGL && !_oglType) {
						warnOpenGLMissing("OpenGL is not available; the SDL surface output is used");
						break;
					}
					_graphicsManager = createGraphicsManager(_eventSource, _window, (GraphicsManagerType)type);
					if (_graphicsManager)
						_graphicsMode = i;
					break;
				}
			}
		}
	} else {
		const GraphicsManagerType type = getDefaultGraphicsManager();
		_graphicsManager = createGraphicsManager(_eventSource, _window, type);
		if (_graphicsManager)
			_graphicsMode = _defaultMode[type];
	}
	// A name that no mode has gives the surface manager.
	if (!_graphicsManager)
		_graphicsManager = new SurfaceSdlGraphicsManager(_eventSource, _window);
}

// Every later request for the OpenGL output meets the same answer: it is said once a run.
void OSystem_SDL::warnOpenGLMissing(const char *text) {
	if (_openGLMissingWarned)
		return;
	_openGLMissingWarned = true;
	warning("%s", text);
}

// Null when there is no manager or when it is not an SDL one, so callers test the result.
SdlGraphicsManager *OSystem_SDL::sdlGraphicsManager() const {
	return dynamic_cast<SdlGraphicsManager *>(_graphicsManager);
}

ExitConfirmation *OSystem_SDL::getExitConfirmation() {
	return ConsoleExitConfirmation::instance();
}

const OSystem::GraphicsMode *OSystem_SDL::getSupportedGraphicsModes() const {
	if (_graphicsModes.size() > 1)
		return _graphicsModes.data();
	return _graphicsManager ? ModularGraphicsBackend::getSupportedGraphicsModes()
	                        : OSystem::getSupportedGraphicsModes();
}

// The answer is an index into the joined table, not the manager's own mode id.
int OSystem_SDL::getDefaultGraphicsMode() const {
	if (_graphicsModes.size() > 1) {
		const GraphicsManagerType type = getDefaultGraphicsManager();
		assert(type >= GraphicsManagerSurfaceSDL && type < GraphicsManagerCount);
		return _defaultMode[type];
	}
	return _graphicsManager ? ModularGraphicsBackend::getDefaultGraphicsMode() : 0;
}

int OSystem_SDL::getGraphicsMode() const {
	if (_graphicsModes.size() > 1)
		return _graphicsMode;
	return _graphicsManager ? ModularGraphicsBackend::getGraphicsMode() : 0;
}

// Both ends are included, and an empty range matches nothing.
bool OSystem_SDL::isModeOf(GraphicsManagerType type, int mode) const {
	return mode >= _firstMode[type] && mode <= _lastMode[type];
}

// Bit 0 of flags asks for 3D. The mode may be replaced by one whose manager can render 3D, and the
// manager itself is exchanged when the final mode belongs to the other kind.
bool OSystem_SDL::setGraphicsMode(int mode, uint flags) {
	const bool render3D = (flags & 1) != 0;
	// Without a joined table the number goes to the current manager unchanged, and 3D is refused
	// because no kind is known to support it.
	if (_graphicsModes.size() <= 1) {
		if (render3D)
			return false;
		return _graphicsManager && ModularGraphicsBackend::setGraphicsMode(mode, flags);
	}
	if (mode < 0 || mode >= (int)_graphicsModeIds.size())
		return false;
	if (render3D) {
		// Only a kind that renders 3D takes the mode; when none does, nothing can.
		const GraphicsManagerType surface = GraphicsManagerSurfaceSDL;
		// A surface mode stays if the surface kind renders 3D. Otherwise OpenGL is preferred: with
		// ranges 0 to 2 and 3 to 4 and only OpenGL capable, mode 1 becomes 3 and mode 4 stays 4.
		if (!(_supports3D[surface] && isModeOf(surface, mode))) {
			if (_supports3D[GraphicsManagerOpenGL])
				mode = isModeOf(GraphicsManagerOpenGL, mode) ? mode : _firstMode[GraphicsManagerOpenGL];
			else if (_supports3D[surface])
				mode = _firstMode[surface];
			else
				return false;
		}
	}
	int target = -1;
	for (int type = 0; type < GraphicsManagerCount && target < 0; ++type)
		if (isModeOf((GraphicsManagerType)type, mode))
			target = type;
	// Compares the kind of the requested mode with that of the current one. Within one kind the
	// present manager stays and just receives its own id for the mode.
	const bool sameKind = target < 0 || isModeOf((GraphicsManagerType)target, _graphicsMode);
	if (sameKind || !sdlGraphicsManager()) {
		_graphicsMode = mode;
		return _graphicsManager && _graphicsManager->setGraphicsMode(_graphicsModeIds[mode], flags);
	}
	return switchGraphicsManager((GraphicsManagerType)target, mode, flags);
}

Common::KeymapArray OSystem_SDL::getGlobalKeymaps() {
	Common::KeymapArray keymaps;
	if (SdlGraphicsManager *graphics = sdlGraphicsManager())
		keymaps.push_back(graphics->getKeymap());
	return keymaps;
}

Common::HardwareInputSet *OSystem_SDL::getHardwareInputSet() {
	return Common::createStandardHardwareInputSet(_eventSource && _eventSource->isJoystickConnected());
}

// Around a game the window may take the game's size again, whatever the user made of it.
static void allowWindowSizeReset(SdlGraphicsManager *graphics) {
	if (!graphics)
		return;
	graphics->_allowWindowSizeReset = true;
	graphics->_hintedWidth = 0;
	graphics->_hintedHeight = 0;
}

// Needs the event source from initBackend, which is used here without a null check. engineDone
// undoes the screen saver and event source settings.
void OSystem_SDL::engineInit() {
	allowWindowSizeReset(sdlGraphicsManager());
	SDL_DisableScreenSaver();
	_eventSource->setEngineRunning(true);
}

void OSystem_SDL::engineDone() {
	if (OpenGLSdlGraphicsManager *gl = dynamic_cast<OpenGLSdlGraphicsManager *>(_graphicsManager))
		gl->flushSettings();
	allowWindowSizeReset(sdlGraphicsManager());
	SDL_EnableScreenSaver();
	_eventSource->setEngineRunning(false);
}

// Input, processor and OpenGL features are answered here, so they work without a graphics manager.
// The rest are passed to that manager and count as absent while there is none.
bool OSystem_SDL::hasFeature(Feature f) {
	switch (f) {
		case kFeatureClipboardSupport:
		case kFeatureOpenUrl:
			return true;
		case kFeatureTouchpadMouse:
			return SDL_GetNumTouchDevices() > 0;
		case kFeaturePointerSpeed:
		case kFeatureJoystickDeadZone:
			return _eventSource && _eventSource->isJoystickConnected();
		case kFeatureCpuNEON:
			return SDL_HasNEON();
		case kFeatureCpuSSE2:
			return SDL_HasSSE2();
		case kFeatureCpuSSE41:
			return SDL_HasSSE41();
		case kFeatureCpuAVX2:
			return SDL_HasAVX2();
		case kFeatureCpuAltivec:
			return SDL_HasAltiVec();
		case kFeatureGameOpenGL:
			// What the start-up probe found; OpenGL ES 1 cannot run a game's renderer.
			return _oglType != 0 && OpenGLContext.type != OpenGL::kContextGLES;
		case kFeatureGameShaders:
			return _supportsShaders;
		default:
			return _graphicsManager && ModularGraphicsBackend::hasFeature(f);
	}
}

// Touchpad mode is kept only in the configuration, and the event source holds its own flag. Both
// can therefore be set before a graphics manager exists.
void OSystem_SDL::setFeatureState(Feature f, bool enable) {
	if (f == kFeatureTouchpadMouse) {
		ConfMan.setBool(Settings::kTouchpadMouseMode, enable);
		return;
	}
	if (f == kFeatureEventSourceFlag) {
		if (_eventSource)
			_eventSource->setSystemFeatureFlag(enable);
		return;
	}
	if (_graphicsManager)
		ModularGraphicsBackend::setFeatureState(f, enable);
}

bool OSystem_SDL::getFeatureState(Feature f) {
	if (f == kFeatureTouchpadMouse)
		return ConfMan.getBool(Settings::kTouchpadMouseMode);
	if (f == kFeatureEventSourceFlag)
		return _eventSource && _eventSource->getSystemFeatureFlag();
	return _graphicsManager && ModularGraphicsBackend::getFeatureState(f);
}

void OSystem_SDL::quit() {
	// Window sizes the OpenGL output remembers are written while the configuration exists.
	if (OpenGLSdlGraphicsManager *gl = dynamic_cast<OpenGLSdlGraphicsManager *>(_graphicsManager))
		gl->flushSettings();
	destroy();
	exit(0);
}

void OSystem_SDL::fatalError() {
	// A fatal error may come from a timer procedure or the audio thread, under a lock that
	// tearing the managers down would wait for: only the log is closed, the process ends.
	if (_logger)
		_logger->close();
	if (_initedSDL)
		SDL_ShowCursor(SDL_ENABLE);
	// _exit skips the usual flushing of stdio buffers, so pending output would be lost without
	// this.
	fflush(nullptr);
	_exit(1);
}

void OSystem_SDL::logMessage(LogMessageType::Type type, const char *message) {
	FILE *output = (type == LogMessageType::kError || type == LogMessageType::kWarning) ? stderr : stdout;
	fputs(message, output);
	// Flushed after each message, so the text is out even if the program dies right afterwards.
	fflush(output);
	if (_logger)
		_logger->print(message);
}

void OSystem_SDL::messageBox(LogMessageType::Type type, const char *message) {
	// A window of SDL's dummy or offscreen driver is none the desktop has (SDL's box would
	// crash taking it for a parent), and no one looks at such a run: the console line is all.
	// Without video (SDL could not start it) the box still tries a desktop of its own.
	if (SDL_WasInit(SDL_INIT_VIDEO) && !videoDriverShowsWindows())
		return;
	Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
	if (type == LogMessageType::kError) {
		flags = SDL_MESSAGEBOX_ERROR;
		// The program ends once the box is answered. SDL turns termination signals into quit
		// events that nothing reads any more: they end the program at once instead, so that a
		// box nobody answers never keeps it alive.
		signal(SIGTERM, SIG_DFL);
		signal(SIGINT, SIG_DFL);
	} else if (type == LogMessageType::kWarning)
		flags = SDL_MESSAGEBOX_WARNING;
	SDL_ShowSimpleMessageBox(flags, "Vantrel", message, _window ? _window->getSDLWindow() : nullptr);
}

// No driver counts as showing no windows. That is why messageBox asks SDL_WasInit first: without
// video it still tries to show its box.
bool OSystem_SDL::videoDriverShowsWindows() {
	const char *driver = SDL_GetCurrentVideoDriver();
	return driver && strcmp(driver, "dummy") != 0 && strcmp(driver, "offscreen") != 0;
}

// Asks SDL for the user's first preferred language, giving for example "pt_BR", or "pt" without a
// country. The C library's locale is used only when SDL has no answer.
Common::String OSystem_SDL::getSystemLanguage() const {
	SDL_Locale *locales = SDL_GetPreferredLocales();
	if (locales) {
		Common::String answer;
		if (locales[0].language) {
			// A language without a country stands alone.
			answer = locales[0].country ? Common::String::format("%s_%s", locales[0].language, locales[0].country)
			                            : Common::String(locales[0].language);
		}
		// The whole list is a single allocation, freed after the strings have been copied into
		// answer.
		SDL_free(locales);
		if (!answer.empty())
			return answer;
	}

	// The empty name selects the locale of the environment. The result is copied at once, because
	// the next setlocale call may overwrite it.
	const char *current = setlocale(LC_ALL, "");
	const Common::String locale = current ? current : "";
	// Back to "C", so that number parsing and printing keep the decimal point whatever the user's
	// language.
	setlocale(LC_ALL, "C");
	return languageOfLocale(locale);
}

// Cuts off the encoding and the modifier: "de_DE.UTF-8" gives "de_DE" and "sr_RS@latin" gives
// "sr_RS". A locale that names no language counts as US English.
Common::String OSystem_SDL::languageOfLocale(const Common::String &locale) {
	if (locale.empty() || locale == "C" || locale == "POSIX")
		return "en_US";
	uint32 cut = 0;
	while (cut < locale.size() && locale[cut] != ' ' && locale[cut] != '.' && locale[cut] != '@')
		++cut;
	return Common::String(locale.c_str(), cut);
}

bool OSystem_SDL::hasTextInClipboard() {
	return SDL_HasClipboardText() == SDL_TRUE;
}

Common::U32String OSystem_SDL::getTextFromClipboard() {
	if (!hasTextInClipboard())
		return Common::U32String();
	// SDL hands over an allocated UTF-8 copy, which has to go back through SDL_free once it is
	// decoded.
	char *text = SDL_GetClipboardText();
	Common::U32String result(text ? text : "", Common::kUtf8);
	SDL_free(text);
	return result;
}

bool OSystem_SDL::setTextInClipboard(const Common::U32String &text) {
	return SDL_SetClipboardText(text.encode().c_str()) == 0;
}

bool OSystem_SDL::openUrl(const Common::String &url) {
	if (SDL_OpenURL(url.c_str()) != 0) {
		warning("Failed to open URL: %s", SDL_GetError());
		return false;
	}
	return true;
}

void OSystem_SDL::setWindowCaption(const Common::U32String &caption) {
	if (_window)
		_window->setWindowCaption(caption.encode());
}

// If the data folder is absent, only the base class's archives are added.
void OSystem_SDL::addSysArchivesToSearchSet(Common::SearchSet &s, int priority) {
	Common::FSNode dataNode{Common::Path(kDataFolder)};
	if (dataNode.exists() && dataNode.isDirectory())
		s.add(kDataFolder, new Common::FSDirectory(dataNode, 4), priority);
	BaseBackend::addSysArchivesToSearchSet(s, priority);
}

Common::MutexInternal *OSystem_SDL::createMutex() {
	return new SdlMutexInternal();
}

void *OSystem_SDL::lookupGLFunction(const char *name) const {
	return SDL_GL_GetProcAddress(name);
}

// The 32-bit count wraps to 0 after about 49.7 days, so times should be compared by unsigned
// difference.
uint32 OSystem_SDL::getMillis(bool) {
	return SDL_GetTicks();
}

void OSystem_SDL::delayMillis(uint msecs) {
	SDL_Delay(msecs);
}

// Fields keep the conventions of struct tm: months run from 0 and years count from 1900, so 2024
// is 124. If the conversion fails, the caller gets a default TimeDate instead of stale values.
void OSystem_SDL::getTimeAndDate(TimeDate &td, bool) const {
	time_t now = time(nullptr);
	struct tm local;
	if (!localtime_r(&now, &local)) {
		td = TimeDate();
		return;
	}
	td.tm_sec = local.tm_sec;
	td.tm_min = local.tm_min;
	td.tm_hour = local.tm_hour;
	td.tm_mday = local.tm_mday;
	td.tm_mon = local.tm_mon;
	td.tm_year = local.tm_year;
	td.tm_wday = local.tm_wday;
}

// A configured time takes precedence over the system's own.
uint OSystem_SDL::getDoubleClickTime() const {
	if (ConfMan.hasKey(Settings::kDoubleClickTime))
		return ConfMan.getInt(Settings::kDoubleClickTime);
	return getSystemDoubleClickTime();
}

const char *const *OSystem_SDL::getBackendHelpPages() const {
	return kHelpPages;
}

Common::Path OSystem_SDL::getDefaultIconsPath() {
	return ConfMan.getPath(Settings::kIconspath);
}

Common::Path OSystem_SDL::getDefaultDLCsPath() {
	return Common::Path(ConfMan.get(Settings::kDlcspath));
}

Common::Path OSystem_SDL::getScreenshotsPath() {
	return ConfMan.getPath(Settings::kScreenshotpath);
}

AudioCDManager *OSystem_SDL::createAudioCDManager() {
	return new NullAudioCDManager();
}

// _logFilePath is cleared first and set only once the stream is open, so it never names a file
// that could not be created.
Common::WriteStream *OSystem_SDL::createLogFile() {
	_logFilePath.clear();
	// A configured path wins even when it is empty, and an empty path means that no log file is
	// written.
	Common::Path logFile =
	    ConfMan.hasKey(Settings::kLogfile) ? ConfMan.getPath(Settings::kLogfile) : getDefaultLogFileName();
	if (logFile.empty())
		return nullptr;
	Common::FSNode file(logFile);
	Common::WriteStream *stream = file.createWriteStream(false);
	if (stream)
		_logFilePath = logFile;
	return stream;
}

/*
 * Runs what engines share while a game plays: nested pauses, the play clock, sound settings,
 * quitting, the console and the main menu. Constructing an Engine publishes it through g_engine
 * and g_runningEngine and installs the error hooks; destroying it withdraws the pointers. Requests
 * from the backend enter through Engine::Running, which forwards them, and dialogs are reached
 * through EngineDialogs::installed(), which may be null. PauseToken objects hold the levels
 * counted in _pauseLevel: the first stops the engine and the last one to go restarts it.
 */
#include "engines/engine.h"

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/events.h"
#include "common/searchman.h"
#include "common/system.h"
#include "common/text-util.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "engines/engine-dialogs.h"

#include <cassert>
#include <cstring>

Engine *g_engine = nullptr;

// Set by quitGame and cleared when the next engine is constructed, so a quit request holds even
// without an event manager.
static bool s_quitRequested = false;

// Fatal errors carry the running engine's context.
static void defaultErrorFormatter(char *dst, const char *src, size_t dstSize) {
	// The formatter stays installed after the engine is destroyed; the message is then copied
	// unchanged.
	if (g_engine)
		g_engine->decorateErrorMessage(src, dst, dstSize);
	else
		Common::strlcpy(dst, src, dstSize);
}

// Attaches the engine's console with the entry and runs its frame step; false where it is open
// already or cannot be shown.
static bool openConsole(Engine &engine, const char *entry) {
	// With no dialogs installed this can still answer a debugger the engine set itself, so both
	// pointers are tested.
	GUI::Debugger *debugger = engine.getOrCreateDebugger();
	EngineDialogs *dialogs = EngineDialogs::installed();
	return debugger && dialogs && dialogs->openConsole(*debugger, entry);
}

// Opens the engine's console on a fatal error, where a console can be shown and read;
// otherwise the system's own fatal message stands and the program ends.
static bool defaultErrorHandler(const char *msg) {
	if (!g_engine)
		return false;
	return openConsole(*g_engine, msg);
}

Engine::Engine(OSystem *syst)
    : _system(syst), _mixer(syst->getMixer()), _timer(syst->getTimerManager()), _eventMan(syst->getEventManager()),
      _saveFileMan(syst->getSavefileManager()), _mainMenuDialog(nullptr), _targetName(ConfMan.getActiveDomainName()),
      _activeEnhancements(1), _showHotspots(false), _hotspotsDirty(false), _cursorVisibleBeforeHotspots(false),
      _metaEngine(nullptr), _pauseLevel(0), _pauseStartTime(0), _pauseScreenChangeId(-1),
      _engineStartTime(syst->getMillis()), _autosaveInterval(ConfMan.getInt(Settings::kAutosavePeriod)),
      _lastAutosaveTime(syst->getMillis()), _saveSlotToLoad(-1), _autosaving(false), _debugger(nullptr),
      _running(*this) {
	// Set before the hooks are installed, so an error raised further down already finds this
	// engine. Until construction ends, virtual calls reach Engine's versions and not those of a
	// derived class.
	g_engine = this;
	g_runningEngine = &_running;
	s_quitRequested = false;
	Common::installErrorFormatter(defaultErrorFormatter);
	Common::installErrorHandler(defaultErrorHandler);

	if (!_mixer || !_mixer->isReady())
		warning("Sound initialization failed. This may cause severe problems in some games");

	Engine::syncSoundSettings();

	ConfMan.registerDefault(Settings::kEnhancements);
	const Common::ConfigManager::Domain *domain = _targetName.empty() ? nullptr : ConfMan.getDomain(_targetName);
	// The domain itself is asked, so the default registered above does not count as a stored
	// value. A target with only the yes/no key gets 511 when that key parses as true. 511 has the
	// nine lowest bits set, so enhancementEnabled(4) computes 511 & 4 = 4 and answers true. Text
	// that does not parse changes nothing.
	if (domain && !domain->contains(Settings::kEnhancements) && domain->contains(Settings::kEnableEnhancements)) {
		bool on = false;
		if (Common::parseBool(domain->getVal(Settings::kEnableEnhancements), on) && on)
			ConfMan.setInt(Settings::kEnhancements, 511);
	}
	_activeEnhancements = ConfMan.getInt(Settings::kEnhancements);
}

Engine::~Engine() {
	if (_mixer)
		_mixer->stopAll();
	// The installed dialogs made them; an engine's own debugger is gone already.
	if (EngineDialogs *dialogs = EngineDialogs::installed()) {
		dialogs->deleteDebugger(_debugger);
		dialogs->deleteDialog(_mainMenuDialog);
	}
	_debugger = nullptr;
	_mainMenuDialog = nullptr;
	g_engine = nullptr;
	// Cleared only while it still points here, so another running engine's pointer is kept.
	if (g_runningEngine == &_running)
		g_runningEngine = nullptr;
}

bool Engine::Running::hasFeature(int feature) const {
	return _engine.hasFeature((EngineFeature)feature);
}

bool Engine::Running::isPaused() const {
	return _engine.isPaused();
}

void Engine::Running::pauseEngine() {
	// The list keeps the token alive, and with it the pause level, until resumeEngine drops it.
	_tokens.push_back(_engine.pauseEngine());
}

void Engine::Running::resumeEngine() {
	// Destroying the token lowers the level. After two pauses one resume leaves the engine paused,
	// and a resume without a pause is ignored instead of tripping the assert in
	// Engine::resumeEngine.
	if (!_tokens.empty())
		_tokens.pop_back();
}

void Engine::Running::openMainMenuDialog() {
	_engine.openMainMenuDialog();
}

void Engine::Running::flipMute() {
	_engine.flipMute();
}

bool Engine::Running::openDebugger() {
	return openConsole(_engine, nullptr);
}

void Engine::Running::runDebuggerFrame() {
	// getDebugger does not create one, so an engine whose console was never opened does no work
	// here.
	GUI::Debugger *debugger = _engine.getDebugger();
	if (debugger && EngineDialogs::installed())
		EngineDialogs::installed()->runDebuggerFrame(*debugger);
}

void Engine::Running::toggleHotspots(bool on) {
	_engine.toggleHotspots(on);
}

void Engine::Running::handleAutoSave() {
	_engine.handleAutoSave();
}

void Engine::addGamePathToSearch(const Common::FSNode &gamePath) {
	SearchMan.addDirectory(gamePath, 0, 4, false);
}

void Engine::decorateErrorMessage(const char *msg, char *buf, size_t bufSize) {
	Common::strlcpy(buf, msg, bufSize);
}

void Engine::syncSoundSettings() {
	const int musicVolume = ConfMan.getInt(Settings::kMusicVolume);
	const int sfxVolume = ConfMan.getInt(Settings::kSfxVolume);
	const int speechVolume = ConfMan.getInt(Settings::kSpeechVolume);

	const bool mute = ConfMan.getBool(Settings::kMute);
	// The general mute covers speech too, while the speech mute silences speech alone. Muting is
	// kept apart from the volumes, so unmuting brings the stored levels back.
	const bool speechMute = mute || ConfMan.getBool(Settings::kSpeechMute);

	if (!_mixer)
		return;
	_mixer->muteSoundType(Audio::Mixer::kPlainSoundType, mute);
	_mixer->muteSoundType(Audio::Mixer::kMusicSoundType, mute);
	_mixer->muteSoundType(Audio::Mixer::kSFXSoundType, mute);
	_mixer->muteSoundType(Audio::Mixer::kSpeechSoundType, speechMute);
	_mixer->setVolumeForSoundType(Audio::Mixer::kPlainSoundType, Audio::Mixer::kMaxMixerVolume);
	_mixer->setVolumeForSoundType(Audio::Mixer::kMusicSoundType, musicVolume);
	_mixer->setVolumeForSoundType(Audio::Mixer::kSFXSoundType, sfxVolume);
	_mixer->setVolumeForSoundType(Audio::Mixer::kSpeechSoundType, speechVolume);
}

void Engine::flipMute() {
	ConfMan.setBool(Settings::kMute, !ConfMan.getBool(Settings::kMute));
	// The key is the game's setting like the one the options store: it outlasts the run.
	ConfMan.flushToDisk();
	syncSoundSettings();
}

void Engine::pauseEngineIntern(bool pause) {
	if (_mixer)
		_mixer->pauseAll(pause);
}

// Only the step from level 0 to 1 stops the machinery and notes the time. The returned token owns
// the level already counted here; a caller that drops it resumes at once.
PauseToken Engine::pauseEngine() {
	assert(_pauseLevel >= 0);
	if (_pauseLevel++ == 0) {
		_pauseStartTime = _system->getMillis();
		_pauseScreenChangeId = _system->getScreenChangeID();
		pauseEngineIntern(true);
	}
	return PauseToken(this);
}

void Engine::resumeEngine() {
	assert(_pauseLevel > 0);
	if (--_pauseLevel == 0) {
		// A screen change during the pause is announced once, as the last level ends.
		if (_system->getScreenChangeID() != _pauseScreenChangeId && _eventMan) {
			Common::Event event;
			event.type = Common::EVENT_SCREEN_CHANGED;
			_eventMan->pushEvent(event);
		}
		_pauseScreenChangeId = -1;
		pauseEngineIntern(false);
		// Moves the start forward by the length of the pause. Started at 1000, paused at 5000 and
		// resumed at 8000, the start becomes 4000, and the play time is still 4000.
		_engineStartTime += _system->getMillis() - _pauseStartTime;
		_pauseStartTime = 0;
	}
}

uint32 Engine::getTotalPlayTime() const {
	if (_pauseLevel)
		return _pauseStartTime - _engineStartTime;
	return _system->getMillis() - _engineStartTime;
}

void Engine::setTotalPlayTime(uint32 time) {
	const uint32 now = _system->getMillis();
	// Restarting the pause at now makes getTotalPlayTime answer exactly the given time while
	// paused. With now 9000 and time 2000 the start is 7000, and 9000 - 7000 = 2000. A time larger
	// than now wraps in uint32, and the later subtraction wraps back.
	if (_pauseLevel)
		_pauseStartTime = now;
	_engineStartTime = now - time;
}

void Engine::quitGame() {
	Common::EventManager *eventMan = g_system->getEventManager();
	if (eventMan) {
		Common::Event event;
		event.type = Common::EVENT_QUIT;
		eventMan->pushEvent(event);
	}
	s_quitRequested = true;
}

bool Engine::shouldQuit() {
	Common::EventManager *eventMan = g_system->getEventManager();
	// Returning to the launcher also counts as quitting, since the engine has to end for it.
	if (eventMan && (eventMan->shouldQuit() || eventMan->shouldReturnToLauncher()))
		return true;
	return s_quitRequested;
}

GUI::Dialog *Engine::makeMainMenuDialog() {
	EngineDialogs *dialogs = EngineDialogs::installed();
	return dialogs ? dialogs->makeMainMenu(this) : nullptr;
}

void Engine::openMainMenuDialog() {
	// Made once and reused until the destructor; without a menu nothing below runs, not even
	// afterMainMenu.
	if (!_mainMenuDialog)
		_mainMenuDialog = makeMainMenuDialog();
	if (!_mainMenuDialog)
		return;
	{
		EngineDialogSpeech speech;
		// Forgets an earlier choice, so a slot found after the dialog was set while it ran. Slot 0
		// is valid, hence the test for >= 0 below; loading waits until the menu has closed.
		setSaveSlotToLoad(-1);

		// The on-screen keyboard would cover the menu.
		const bool keyboard = _system->getFeatureState(OSystem::kFeatureVirtualKeyboard);
		if (keyboard)
			_system->setFeatureState(OSystem::kFeatureVirtualKeyboard, false);
		runDialog(*_mainMenuDialog);
		if (keyboard)
			_system->setFeatureState(OSystem::kFeatureVirtualKeyboard, true);

		if (_saveSlotToLoad >= 0) {
			const Common::Error status = loadGameState(_saveSlotToLoad);
			if (status.getCode() != Common::kNoError) {
				const Common::U32String failMessage = Common::U32String::format(
				    _("Failed to load saved game (%s)! Please consult the README for basic information, and for "
				      "instructions on how to obtain further assistance."),
				    status.getDesc().c_str());
				showEngineMessage(failMessage);
			}
		}
	}
	afterMainMenu();
	// The menu may have changed the volumes or the mute.
	syncSoundSettings();
}

GUI::Debugger *Engine::getOrCreateDebugger() {
	if (!_debugger && EngineDialogs::installed())
		_debugger = EngineDialogs::installed()->makeDebugger();
	return _debugger;
}

void Engine::setDebugger(GUI::Debugger *debugger) {
	// Has to come before getOrCreateDebugger makes one, or the assert fails.
	assert(!_debugger);
	_debugger = debugger;
}

GUI::Debugger *Engine::releaseDebugger() {
	GUI::Debugger *debugger = _debugger;
	_debugger = nullptr;
	return debugger;
}

PauseToken::PauseToken(const PauseToken &other) : _engine(other._engine) {
	// The other token already keeps the engine paused, so only the count rises and
	// pauseEngineIntern is not called again.
	if (_engine)
		++_engine->_pauseLevel;
}

PauseToken::PauseToken(PauseToken &&other) : _engine(other._engine) {
	// The level changes hands and the count stays; the emptied token's destructor does nothing.
	other._engine = nullptr;
}

PauseToken &PauseToken::operator=(const PauseToken &other) {
	// Overwriting a held engine would lose its level and leave the pause without an end, so an
	// active token must be cleared first.
	if (_engine)
		error("Tried to assign to an already busy PauseToken");
	_engine = other._engine;
	if (_engine)
		++_engine->_pauseLevel;
	return *this;
}

PauseToken &PauseToken::operator=(PauseToken &&other) {
	if (_engine)
		error("Tried to assign to an already busy PauseToken");
	_engine = other._engine;
	other._engine = nullptr;
	return *this;
}

void PauseToken::clear() {
	if (!_engine)
		error("Tried to clear an already cleared PauseToken");
	Engine *engine = _engine;
	// Emptied before resuming, so the destructor cannot give the same level back twice.
	_engine = nullptr;
	engine->resumeEngine();
}

PauseToken::~PauseToken() {
	if (_engine)
		_engine->resumeEngine();
}

void ChainedGamesManager::push(const Common::String &target, int slot) {
	Game game;
	game.target = target;
	game.slot = slot;
	_chainedGames.push_back(game);
}

// Games come out in the order they were pushed. On an empty queue target and slot are left
// unchanged.
bool ChainedGamesManager::pop(Common::String &target, int &slot) {
	if (_chainedGames.empty())
		return false;
	target = _chainedGames.front().target;
	slot = _chainedGames.front().slot;
	_chainedGames.pop_front();
	return true;
}

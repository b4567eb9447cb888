#ifndef ENGINES_ENGINE_H
#define ENGINES_ENGINE_H

// The base class of every game engine: its links to the system's managers, the pause
// nesting and play-time clock, the sound settings, quitting, the debugger and the hooks
// through which fatal errors reach it.

#include "common/array.h"
#include "common/error.h"
#include "common/fs.h"
#include "common/list.h"
#include "common/singleton.h"
#include "common/str-array.h"
#include "common/str.h"
#include "common/types.h"
#include "common/ustr.h"
#include "engines/running-engine.h"
#include "graphics/hotspots.h"

class MetaEngine;
class MetaEngineDetection;
class OSystem;
class Engine;
struct DetectedGame;

namespace Audio {
class Mixer;
} // namespace Audio

namespace Common {
class FSDirectory;
class EventManager;
class SaveFileManager;
class SeekableReadStream;
class TimerManager;
class WriteStream;
} // namespace Common

namespace GUI {
class Debugger;
class Dialog;
class MessageDialog;
} // namespace GUI

// One held level of an engine's pause; the engine resumes when the last token goes.
class PauseToken {
public:
	PauseToken() : _engine(nullptr) {}
	PauseToken(const PauseToken &other);
	PauseToken(PauseToken &&other);
	~PauseToken();

	PauseToken &operator=(const PauseToken &other);
	PauseToken &operator=(PauseToken &&other);

	// Resumes the engine and empties the token.
	void clear();
	bool isActive() const { return _engine != nullptr; }

private:
	friend class Engine;
	explicit PauseToken(Engine *engine) : _engine(engine) {}

	Engine *_engine;
};

class Engine {
public:
	// Feature codes of hasFeature.
	enum EngineFeature {
		kSupportsSubtitleOptions = 0,
		kSupportsReturnToLauncher = 1,
		kSupportsLoadingDuringRuntime = 2,
		kSupportsSavingDuringRuntime = 3,
		kSupportsChangingOptionsDuringRuntime = 4,
		kSupportsArbitraryResolutions = 5,
		kSupportsHelp = 6,
		kSupportsQuitDialogOverride = 7
	};

	explicit Engine(OSystem *syst);
	virtual ~Engine();

	// Adds the game folder to the search path.
	virtual void addGamePathToSearch(const Common::FSNode &gamePath);
	virtual Common::Error run() = 0;
	// Lets an engine add its context to a fatal message.
	virtual void decorateErrorMessage(const char *msg, char *buf, size_t bufSize);
	virtual GUI::Debugger *getDebugger() { return _debugger; }
	virtual bool hasFeature(EngineFeature /*f*/) const { return false; }
	// Applies the volume and mute settings to the mixer.
	virtual void syncSoundSettings();
	virtual void afterMainMenu() {}
	virtual void flipMute();
	virtual bool canLoadGameStateCurrently(Common::U32String * /*msg*/ = nullptr) { return false; }
	virtual bool canSaveGameStateCurrently(Common::U32String * /*msg*/ = nullptr) { return false; }
	// Pauses or resumes the engine's own machinery; the base pauses every mixer channel.
	virtual void pauseEngineIntern(bool pause);
	virtual bool canSaveAutosaveCurrently() { return canSaveGameStateCurrently(); }
	virtual int getAutosaveSlot() const { return 0; }

	// Saving and loading through the save-file manager, with the extended save header.
	virtual Common::String getSaveStateName(int slot) const;
	virtual Common::Error saveGameState(int slot, const Common::String &desc, bool isAutosave = false);
	virtual Common::Error loadGameState(int slot);
	// The engine's own state, in its own format.
	virtual Common::Error saveGameStream(Common::WriteStream *stream, bool isAutosave = false);
	virtual Common::Error loadGameStream(Common::SeekableReadStream *stream);
	// The chooser flows; true when a game was loaded or saved.
	bool runLoadDialog();
	bool runSaveDialog();
	// Autosaves when the period has passed; the event poll asks it.
	void handleAutoSave();
	void saveAutosaveIfEnabled();
	// True when the autosave may be written into its slot; asks the user about a save there.
	bool warnBeforeOverwritingAutosave();
	// Runs the dialog with the engine paused.
	virtual int runDialog(GUI::Dialog &dialog);
	// Add-ons: engines that play them from sub-folders of the game's folder switch this on.
	virtual bool handlesAddOns() const { return false; }
	virtual bool isAddOnCandidate(const Common::FSDirectory & /*folder*/) const { return true; }
	virtual bool warnsOnUnmatchedAddOn(const Common::FSDirectory & /*folder*/) const { return false; }

	// What the add-on scan needs of the engine manager, which the engines do not link.
	class AddOnTargetRegistry {
	public:
		virtual ~AddOnTargetRegistry() {}
		// The detection of that engine, or null when it is not there.
		virtual MetaEngineDetection *findDetection(const Common::String &engineId) = 0;
		// The name of a new target for the game.
		virtual Common::String createTarget(const DetectedGame &game) = 0;
	};
	// Keeps one target per add-on found below the active target's folder; kUserCanceled
	// when the user stopped it.
	Common::Error updateAddOnTargets(MetaEngine &metaEngine, AddOnTargetRegistry &registry);
	// True when an add-on that is not fully supported may be used.
	static bool confirmUnsupportedAddOn(const Common::String &description);

	// The chooser between add-ons that one folder matches; until the GUI draws a chooser,
	// the responder answers (cancel, -1, when none is installed). Returns the previous one.
	typedef int (*AddOnChooser)(const Common::U32String &title, const Common::U32StringArray &items);
	static AddOnChooser setAddOnChooser(AddOnChooser chooser);

	// Whether extracted audio files of the CD track exist.
	static bool hasExtractedCDAudioTrack(int track);

	// The hotspot overlay: engines that know their hotspots report them and call drawHotspots
	// after their screen updates.
	virtual void collectHotspots(Common::Array<Graphics::HotspotInfo> & /*hotspots*/) {}
	virtual bool hotspotsAvailable() { return true; }
	virtual void toggleHotspots(bool on);
	virtual void drawHotspots();

	// One pause level, held by the token.
	PauseToken pauseEngine();
	bool isPaused() const { return _pauseLevel != 0; }

	// The error screen of an engine that cannot start: a 320x200 screen and a message box,
	// with the address when one is given.
	static void GUIErrorMessage(const Common::U32String &msg, const char *url = nullptr);
	static void GUIErrorMessage(const Common::String &msg, const char *url = nullptr);
	static void GUIErrorMessageFormatted(const char *fmt, ...) GCC_PRINTF(1, 2);

	// Start-up warnings. True when the game may start.
	static bool confirmUnsupportedGameStart(const Common::String &reason);
	static void warnTestingGame();
	static void showUnsupportedGameError(const Common::String &reason);
	static void errorAddOnNotRunnable(const Common::String &addOnName, const Common::String &gameName);
	// True when the warning about playing from the disc was shown.
	bool checkCD();
	void warnAboutCDAudio();

	static void quitGame();
	static bool shouldQuit();

	bool enhancementEnabled(int32 mask) const { return (_activeEnhancements & mask) != 0; }

	// Milliseconds of play, not counting pauses.
	uint32 getTotalPlayTime() const;
	void setTotalPlayTime(uint32 time = 0);

	void setSaveSlotToLoad(int slot) { _saveSlotToLoad = slot; }
	int getSaveSlotToLoad() const { return _saveSlotToLoad; }
	void openMainMenuDialog();
	// The menu openMainMenuDialog makes the first time: the framework's own unless the engine has one.
	virtual GUI::Dialog *makeMainMenuDialog();

	GUI::Debugger *getOrCreateDebugger();
	// Installs the engine's own debugger; only once. The engine that made it deletes it, after
	// taking it back with releaseDebugger.
	void setDebugger(GUI::Debugger *debugger);

	void setMetaEngine(MetaEngine *metaEngine) { _metaEngine = metaEngine; }
	MetaEngine *getMetaEngine() const { return _metaEngine; }
	const Common::String &getTargetName() const { return _targetName; }

protected:
	// Takes the debugger out of the engine, which then leaves it alone.
	GUI::Debugger *releaseDebugger();

	OSystem *_system;
	Audio::Mixer *_mixer;
	Common::TimerManager *_timer;
	Common::EventManager *_eventMan;
	Common::SaveFileManager *_saveFileMan;
	GUI::Dialog *_mainMenuDialog;
	const Common::String _targetName;
	int32 _activeEnhancements;
	bool _showHotspots;
	bool _hotspotsDirty;
	bool _cursorVisibleBeforeHotspots;

private:
	friend class PauseToken;
	void resumeEngine();

	MetaEngine *_metaEngine;
	int32 _pauseLevel;
	uint32 _pauseStartTime;
	int32 _pauseScreenChangeId;
	uint32 _engineStartTime;

protected:
	int32 _autosaveInterval;
	uint32 _lastAutosaveTime;
	int32 _saveSlotToLoad;
	bool _autosaving;

private:
	GUI::Debugger *_debugger;

	// What the backend's event handling asks of this engine while it runs.
	class Running : public RunningEngine {
	public:
		explicit Running(Engine &engine) : _engine(engine) {}
		bool hasFeature(int feature) const override;
		bool isPaused() const override;
		void pauseEngine() override;
		void resumeEngine() override;
		void openMainMenuDialog() override;
		void flipMute() override;
		bool openDebugger() override;
		void runDebuggerFrame() override;
		void toggleHotspots(bool on) override;
		void handleAutoSave() override;

	private:
		Engine &_engine;
		Common::List<PauseToken> _tokens;
	};
	Running _running;
};

// The one live engine, or null.
extern Engine *g_engine;

// Targets a running game asks to start after it, each with a save slot (-1: none).
class ChainedGamesManager : public Common::Singleton<ChainedGamesManager> {
public:
	ChainedGamesManager() {}
	void clear() { _chainedGames.clear(); }
	void push(const Common::String &target, int slot = -1);
	// False when nothing is queued.
	bool pop(Common::String &target, int &slot);
	bool empty() const { return _chainedGames.empty(); }

private:
	struct Game {
		Common::String target;
		int slot;
	};
	Common::List<Game> _chainedGames;
};

#define ChainedGamesMan ChainedGamesManager::instance()

#endif

#ifndef ENGINES_RUNNING_ENGINE_H
#define ENGINES_RUNNING_ENGINE_H

// What the backend's event handling and graphics outputs ask of the running game engine: the
// quit, launcher and window-size features, pausing, the main menu, mute, the debugger,
// hotspots and autosave. The engine framework's engine provides it while a game runs.
class RunningEngine {
public:
	// Features asked through hasFeature.
	enum {
		kSupportsReturnToLauncher = 1,
		kSupportsArbitraryResolutions = 5, // the engine draws at any window size
		kSupportsQuitDialogOverride = 7    // the engine asks its own quit question
	};

	virtual ~RunningEngine() {}

	virtual bool hasFeature(int feature) const = 0;
	// True while the pause level is above 0.
	virtual bool isPaused() const = 0;
	// One pause level up, and down again.
	virtual void pauseEngine() = 0;
	virtual void resumeEngine() = 0;
	// Runs the in-game main menu, where the user may ask to quit or return to the launcher.
	virtual void openMainMenuDialog() = 0;
	// Toggles the "mute" setting and applies the sound settings again.
	virtual void flipMute() = 0;
	// Attaches the engine's debugger without a message and runs its frame step, when it has
	// one that is not active yet; true when it did.
	virtual bool openDebugger() = 0;
	// The frame step of the engine's debugger, where it has one; none is made for it.
	virtual void runDebuggerFrame() {}
	virtual void toggleHotspots(bool on) = 0;
	// Saves the autosave slot when its period has passed.
	virtual void handleAutoSave() = 0;
};

// The running engine; null outside games.
inline RunningEngine *g_runningEngine = nullptr;

#endif

#ifndef BACKENDS_GRAPHICS_SDL_SDL_GRAPHICS_H
#define BACKENDS_GRAPHICS_SDL_SDL_GRAPHICS_H

// The SDL layer shared by the SDL graphics managers: the window, the event source's link,
// the system pointer, window creation with size hints, the "sdl-graphics" hotkeys,
// screenshot names and the state carried across a switch of manager.

#include "backends/events/sdl/sdl-events.h"
#include "backends/graphics/windowed.h"
#include "backends/platform/sdl/sdl-window.h"
#include "common/events.h"
#include "common/path.h"

namespace Common {
class Keymap;
}

// Action codes of the "sdl-graphics" keymap.
enum SdlGraphicsAction {
	kActionToggleFullscreen = 100,
	kActionToggleMouseCapture = 101,
	kActionToggleResizableWindow = 102,
	kActionSaveScreenshot = 103,
	kActionToggleAspectRatioCorrection = 104,
	kActionToggleFilteredScaling = 105,
	kActionCycleStretchMode = 106,
	kActionIncreaseScaleFactor = 107,
	kActionDecreaseScaleFactor = 108,
	kActionNextScaleFilter = 109,
	kActionPreviousScaleFilter = 110
};

// One hotkey of the "sdl-graphics" keymap, in the order the keymap adds them.
struct SdlGraphicsHotkey {
	const char *id;
	const char *description; // translated when shown
	const char *inputs[2];   // default hardware inputs; null when absent
	SdlGraphicsAction code;
	// The feature the hotkey needs, -1 for none; fullscreen is asked of the system object.
	int feature;
	bool askSystem;
};
enum { kSdlGraphicsHotkeyCount = 11 };
const SdlGraphicsHotkey *getSdlGraphicsHotkeys();

class SdlGraphicsManager : virtual public WindowedGraphicsManager,
                           public Common::EventObserver,
                           public SdlGraphicsLink,
                           public SdlWindowListener {
public:
	SdlGraphicsManager(SdlEventSource *source, SdlWindow *window);
	~SdlGraphicsManager() override;

	bool notifyEvent(const Common::Event &event) override;
	void onPoll() override {}

	// Makes it the event source's graphics manager and an observer of the events (priority 10).
	virtual void activateManager();
	virtual void deactivateManager();
	// The window contents were lost.
	void notifyVideoExpose() override = 0;
	void notifyResize(const int /*width*/, const int /*height*/) override {}
	// Converts a window point into game or overlay pixels; false drops the event.
	bool notifyMousePosition(Common::Point &mouse) override;

	bool showMouse(bool visible) override;
	bool lockMouse(bool lock) override;
	// Writes the picture to the file; false when it could not.
	virtual bool saveScreenshot(const Common::Path &filename) const {
		(void)filename;
		return false;
	}
	void saveScreenshot() override;
	bool setRotationMode(Common::RotationMode rotation) override {
		_rotationMode = rotation;
		return true;
	}
	void initSizeHint(const Graphics::ModeList &modes) override;
	virtual void showSystemMouseCursor(bool visible);
	void setSystemMousePosition(const int x, const int y) override;
	void notifyActiveAreaChanged() override;
	virtual void destroyingWindow() {}
	virtual bool canSwitchFullscreen() const { return false; }

	void beforeWindowDestroyed() override { destroyingWindow(); }

	// The record kept across a switch of manager.
	struct State {
		int screenWidth, screenHeight;
		bool aspectRatio;
		bool fullscreen;
		bool cursorPalette;
		bool vsync;
		int rotation;
		Graphics::PixelFormat pixelFormat;
	};
	State getState() const;
	bool setState(const State &state);

	SdlWindow *getWindow() const override { return _window; }
	// A new "sdl-graphics" keymap of the hotkeys this manager offers; the caller owns it.
	Common::Keymap *getKeymap() const;
	// True when no setting chooses a scaler.
	static bool usesDefaultScaler();
	// The folder screenshots go to; empty is the current folder.
	virtual Common::Path getScreenshotsPath() const;
	// The first free screenshot name in the folder, after the pattern
	// "vantrel%s%s-%05d.%s"; the domain name cannot leave the folder.
	static Common::String nextScreenshotName(const Common::Path &folder, const Common::String &domain, bool inGame);

	bool _allowWindowSizeReset;
	int _hintedWidth, _hintedHeight;

protected:
	void handleResizeImpl(const int width, const int height) override;
	bool createOrUpdateWindow(int width, int height, uint32 sdlFlags);
	// Whether the mouse is grabbed: the window's state.
	bool mouseIsGrabbed() const;
	// The clock of the on-screen messages.
	virtual uint32 getTicks() const;

	SdlEventSource *_eventSource;
	SdlWindow *_window;
	// Where the active manager observes the events; null while it is not active.
	Common::EventDispatcher *_dispatcher;
};

#endif

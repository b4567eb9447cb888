#ifndef BACKENDS_PLATFORM_SDL_SDL_WINDOW_H
#define BACKENDS_PLATFORM_SDL_SDL_WINDOW_H

#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

#include <SDL.h>

// Told before the window goes away, so that what draws into it can let go of it first
// (the active SDL graphics manager).
class SdlWindowListener {
public:
	virtual ~SdlWindowListener() {}
	virtual void beforeWindowDestroyed() = 0;
};

// The one SDL window of the program. The wrapper exists before any real window; the
// graphics managers create or update the real one for each video mode.
class SdlWindow {
public:
	SdlWindow();
	virtual ~SdlWindow();

	// Sets the built-in icon on the window (warnings only on a broken icon).
	virtual void setupIcon();
	// The display's scale: "forced_dpi_scaling" / 100, else the DPI / 90 within 1.0..4.0.
	virtual float getDpiScalingFactor() const;
	// Creates the window or updates it to the size and SDL flags; false when a new
	// window cannot be made.
	virtual bool createOrUpdateWindow(int width, int height, uint32 flags);

	void setWindowCaption(const Common::String &caption);
	const Common::String &getWindowCaption() const { return _windowCaption; }
	void setResizable(bool resizable);
	void grabMouse(bool grab);
	// The confinement rectangle in drawable pixels.
	void setMouseRect(const Common::Rect &rect);
	bool lockMouse(bool lock);
	bool hasMouseFocus() const;
	// False without a window or mouse focus: the caller then simulates the move.
	bool warpMouseInWindow(int x, int y);
	void iconifyWindow();
	// The desktop size last reported by SDL (0, 0, width, height).
	Common::Rect getDesktopResolution();
	int getDisplayIndex() const;
	// Drawable width / window width: the HiDPI factor of the window.
	float getSdlDpiScalingFactor() const;
	void destroyWindow();

	SDL_Window *getSDLWindow() const { return _window; }
	bool mouseIsGrabbed() const { return _inputGrabState; }
	bool mouseIsLocked() const { return _inputLockState; }
	uint32 getLastFlags() const { return _lastFlags; }

	// Not owned; may be null.
	void setListener(SdlWindowListener *listener) { _listener = listener; }

protected:
	Common::Rect _desktopRes;
	bool _resizable;
	bool _inputGrabState;
	bool _inputLockState;
	SDL_Rect _grabRect;
	SDL_Window *_window;
	uint32 _lastFlags;
	int _lastX, _lastY;
	Common::String _windowCaption;
	SdlWindowListener *_listener;

private:
	// Drawable pixels per window point; 1 without a window.
	float pointScale() const;
};

// Decodes an XPM picture of single-character colours ("None", "black", "gray20" and
// "#rrggbb") into ARGB pixels (malloc'ed, the caller frees them), with the warnings of a
// broken picture. Null when there is no picture to show.
uint32 *decodeXpmIcon(const char *const *xpm, int lineCount, int &width, int &height);

#endif

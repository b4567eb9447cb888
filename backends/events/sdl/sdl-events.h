#ifndef BACKENDS_EVENTS_SDL_SDL_EVENTS_H
#define BACKENDS_EVENTS_SDL_SDL_EVENTS_H

#include "backends/platform/sdl/sdl-window.h"
#include "common/events.h"

#include <SDL.h>

#include <map>

// What the event source asks of the active SDL graphics manager, which attaches itself
// while it is active.
class SdlGraphicsLink {
public:
	virtual ~SdlGraphicsLink() {}
	// The window contents were lost.
	virtual void notifyVideoExpose() = 0;
	// The window's size changed.
	virtual void notifyResize(const int width, const int height) = 0;
	// Converts a window point into game or overlay pixels in place; false drops the event.
	virtual bool notifyMousePosition(Common::Point &mouse) = 0;
	virtual SdlWindow *getWindow() const = 0;
};

// The one reader of SDL's event queue: each poll reads SDL events until one of them makes a
// program event.
class SdlEventSource : public Common::EventSource {
public:
	SdlEventSource();
	~SdlEventSource() override;

	bool pollEvent(Common::Event &event) override;

	// A mouse move, in converted coordinates, for the next poll: the pointer could not be
	// moved for real.
	void fakeWarpMouse(const int x, const int y);
	void setEngineRunning(const bool value) { _engineRunning = value; }
	// A joystick or a game controller is open.
	bool isJoystickConnected() const { return _joystick || _controller; }
	// Not owned; null detaches.
	void setGraphicsManager(SdlGraphicsLink *gm) { _graphicsManager = gm; }
	// The system object's feature 33; the source itself never reads it.
	bool getSystemFeatureFlag() const { return _systemFeatureFlag; }
	void setSystemFeatureFlag(bool value) { _systemFeatureFlag = value; }

	// The program's key code of an SDL key; 0 for keys it does not know.
	static Common::KeyCode translateKeyCode(SDL_Keycode key);
	// The character of a key: the text SDL made for it when that is usable, else one of the
	// key's own.
	static uint16 computeAscii(SDL_Keycode key, Uint16 mod, uint16 unicode);
	// The first code point of UTF-8 text, 0 for empty or invalid text.
	static uint32 firstCodePoint(const char *text);
	// The character that the program's 16-bit events can carry: 0 beyond 16 bits.
	static uint16 firstCharacter(const char *text);

	// Wheel motions beyond this many notches are refused.
	static const int kMaxWheelNotches = 100;

	// The program's joystick button of an SDL button of a raw joystick or a game
	// controller; -1 for the buttons it has none for.
	static int mapJoystickButton(int sdlButton);
	static int mapControllerButton(int sdlButton);

protected:
	virtual void preprocessSdlEvent(SDL_Event & /*ev*/) {}
	virtual bool dispatchSdlEvent(SDL_Event &ev, Common::Event &event);
	virtual bool handleKeyDown(SDL_Event &ev, Common::Event &event);
	virtual bool handleKeyUp(SDL_Event &ev, Common::Event &event);
	virtual bool handleMouseMotion(SDL_Event &ev, Common::Event &event);
	virtual bool handleMouseButtonDown(SDL_Event &ev, Common::Event &event);
	virtual bool handleMouseButtonUp(SDL_Event &ev, Common::Event &event);
	virtual bool handleSystemWindowEvent(SDL_Event & /*ev*/, Common::Event & /*event*/) { return false; }
	virtual bool processMouseEvent(Common::Event &event, int x, int y, int relx = 0, int rely = 0);
	// A platform's own key handling; none here.
	virtual bool remapKey(SDL_Event & /*ev*/, Common::Event & /*event*/) { return false; }
	virtual void translateModifiers(Uint16 mod, Common::Event &event);

	virtual bool handleJoystickButtonDown(SDL_Event &ev, Common::Event &event);
	virtual bool handleJoystickButtonUp(SDL_Event &ev, Common::Event &event);
	virtual bool handleJoystickAxis(SDL_Event &ev, Common::Event &event);
	virtual bool handleJoystickHat(SDL_Event &ev, Common::Event &event);
	virtual bool handleJoystickAdded(const SDL_JoyDeviceEvent &device, Common::Event &event);
	virtual bool handleJoystickRemoved(const SDL_JoyDeviceEvent &device, Common::Event &event);
	virtual bool handleControllerButton(const SDL_Event &ev, Common::Event &event, bool buttonUp);
	virtual bool handleControllerAxis(const SDL_Event &ev, Common::Event &event);

	// Fingers as mouse input: taps click, two- and three-finger gestures right-click, drag
	// and toggle the virtual keyboard.
	enum { kMaxFingers = 3, kTapMaxMillis = 250, kTapMaxPixels = 10, kDragAfterMillis = 250, kTapReleaseMillis = 50 };
	struct FingerState {
		int32 id; // -1: a free slot
		uint32 timeLastDown;
		int lastX, lastY;           // window pixels
		float lastDownX, lastDownY; // 0..1 of the touch area
		FingerState() : id(-1), timeLastDown(0), lastX(0), lastY(0), lastDownX(0), lastDownY(0) {}
	};
	struct TouchPanelState {
		FingerState fingers[kMaxFingers];
		int multiFingerDragging;          // 0, 1 (left button held) or 2 (right button held)
		uint32 leftTapTime, rightTapTime; // a tap whose release is due; 0 for none
		int hiresDX, hiresDY;             // sixteenths of a pixel
		bool tapMade;
		TouchPanelState()
		    : multiFingerDragging(0), leftTapTime(0), rightTapTime(0), hiresDX(0), hiresDY(0), tapMade(false) {}
	};

	// Reads one SDL event as pollEvent does: fingers first, then the dispatch.
	bool processSdlEvent(SDL_Event &ev, Common::Event &event);
	virtual bool isTouchpadMode(SDL_TouchID touchId);
	virtual bool isTouchDeviceActive(SDL_TouchID /*touchId*/) { return true; }
	void getTouchAreaSize(int &width, int &height) const;
	void convertTouchToWindow(float x, float y, int &windowX, int &windowY) const;
	void handleFingerDown(SDL_Event &ev);
	bool handleFingerUp(SDL_Event &ev, Common::Event &event);
	void handleFingerMotion(SDL_Event &ev);
	void releaseTapClicks();
	// SDL's clock, which the finger events' timestamps follow.
	virtual uint32 getTicks() const { return SDL_GetTicks(); }

	// Opens the joystick the setting "joystick_num" names, and the mapping database.
	void setupJoysticks();
	void loadControllerDatabase();
	void openJoystick(int index);
	void closeJoystick();
	// "joystick_num", -1 (off) when it is no number.
	static int configuredJoystick();

	bool handleTextInput(SDL_Event &ev, Common::Event &event);
	bool handleWheel(SDL_Event &ev, Common::Event &event);
	bool handleWindowEvent(SDL_Event &ev, Common::Event &event);
	bool handleWindowResize(int width, int height, Common::Event &event);
	// The code point of the text input that SDL made for the key press being handled.
	uint16 peekTextInput();

	bool _scrollLock;
	bool _engineRunning;
	int _mouseX, _mouseY;
	int _lastScreenID;
	SdlGraphicsLink *_graphicsManager;
	bool _queuedFakeMouseMove;
	Common::Event _fakeMouseMove;
	bool _systemFeatureFlag;
	bool _queuedFakeKeyUp;
	Common::Event _fakeKeyUp;
	int _wheelRepeats;
	Common::Event _wheelEvent;
	SDL_Joystick *_joystick;         // owned; at most one of the two is open
	SDL_GameController *_controller; // owned
	bool _joystickSubsystemsStarted;
	uint8 _lastHatPosition;
	std::map<SDL_TouchID, TouchPanelState> _touchPanels;
};

#endif

/*
 * Translates SDL's event queue into the program's own events. pollEvent first hands out what is
 * pending on this side (a key release, wheel notches, a screen change, a warped mouse), then reads
 * SDL until processSdlEvent yields something; finger events are converted there before
 * dispatchSdlEvent picks a handler by type. A handler fills the event and returns true to deliver
 * it, or returns false to drop it. One SDL event can stand for several of the program's, and the
 * pending ones sit in single slots and a counter, so they must go out before SDL is read again.
 */
#include "backends/events/sdl/sdl-events.h"

#include "common/system.h"
#include "common/textconsole.h"

using Common::Event;
using Common::KeyCode;

// An SDL key made from a scan code, where SDL has no name of its own for it.
static const SDL_Keycode kGraveScancodeKey = SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_GRAVE);

// SDL keys made from scan codes and the program's key codes; every other key is 0.
static const struct {
	SDL_Keycode sdl;
	// An int rather than the enumeration, since some rows hold bare numbers that are cast on the
	// way out.
	int code;
} kScancodeKeys[] = {
    {SDLK_F1, Common::KEYCODE_F1},
    {SDLK_F2, Common::KEYCODE_F2},
    {SDLK_F3, Common::KEYCODE_F3},
    {SDLK_F4, Common::KEYCODE_F4},
    {SDLK_F5, Common::KEYCODE_F5},
    {SDLK_F6, Common::KEYCODE_F6},
    {SDLK_F7, Common::KEYCODE_F7},
    {SDLK_F8, Common::KEYCODE_F8},
    {SDLK_F9, Common::KEYCODE_F9},
    {SDLK_F10, Common::KEYCODE_F10},
    {SDLK_F11, Common::KEYCODE_F11},
    {SDLK_F12, Common::KEYCODE_F12},
    {SDLK_F13, Common::KEYCODE_F13},
    {SDLK_F14, Common::KEYCODE_F14},
    {SDLK_F15, Common::KEYCODE_F15},
    {SDLK_F16, Common::KEYCODE_F16},
    {SDLK_F17, Common::KEYCODE_F17},
    {SDLK_F18, Common::KEYCODE_F18}, // F19 to F24 have no key code
    {SDLK_KP_1, Common::KEYCODE_KP1},
    {SDLK_KP_2, Common::KEYCODE_KP2},
    {SDLK_KP_3, Common::KEYCODE_KP3},
    {SDLK_KP_4, Common::KEYCODE_KP4},
    {SDLK_KP_5, Common::KEYCODE_KP5},
    {SDLK_KP_6, Common::KEYCODE_KP6},
    {SDLK_KP_7, Common::KEYCODE_KP7},
    {SDLK_KP_8, Common::KEYCODE_KP8},
    {SDLK_KP_9, Common::KEYCODE_KP9},
    {SDLK_KP_0, Common::KEYCODE_KP0},
    {SDLK_KP_PERIOD, Common::KEYCODE_KP_PERIOD},
    {SDLK_KP_DIVIDE, Common::KEYCODE_KP_DIVIDE},
    {SDLK_KP_MULTIPLY, Common::KEYCODE_KP_MULTIPLY},
    {SDLK_KP_MINUS, Common::KEYCODE_KP_MINUS},
    {SDLK_KP_PLUS, Common::KEYCODE_KP_PLUS},
    {SDLK_KP_ENTER, Common::KEYCODE_KP_ENTER},
    {SDLK_KP_EQUALS, Common::KEYCODE_KP_EQUALS},
    {SDLK_UP, Common::KEYCODE_UP},
    {SDLK_DOWN, Common::KEYCODE_DOWN},
    {SDLK_RIGHT, Common::KEYCODE_RIGHT},
    {SDLK_LEFT, Common::KEYCODE_LEFT},
    {SDLK_INSERT, Common::KEYCODE_INSERT},
    {SDLK_HOME, Common::KEYCODE_HOME},
    {SDLK_END, Common::KEYCODE_END},
    {SDLK_PAGEUP, Common::KEYCODE_PAGEUP},
    {SDLK_PAGEDOWN, Common::KEYCODE_PAGEDOWN},
    {SDLK_NUMLOCKCLEAR, Common::KEYCODE_NUMLOCK},
    {SDLK_CAPSLOCK, Common::KEYCODE_CAPSLOCK},
    {SDLK_SCROLLLOCK, Common::KEYCODE_SCROLLOCK},
    {SDLK_RSHIFT, Common::KEYCODE_RSHIFT},
    {SDLK_LSHIFT, Common::KEYCODE_LSHIFT},
    {SDLK_RCTRL, Common::KEYCODE_RCTRL},
    {SDLK_LCTRL, Common::KEYCODE_LCTRL},
    {SDLK_RALT, Common::KEYCODE_RALT},
    {SDLK_LALT, Common::KEYCODE_LALT},
    {SDLK_LGUI, 311}, // the GUI, mode and application keys have codes but no hardware input
    {SDLK_RGUI, 312},
    {SDLK_MODE, 313},
    {SDLK_APPLICATION, 314},
    {SDLK_HELP, Common::KEYCODE_HELP},
    {SDLK_PRINTSCREEN, Common::KEYCODE_PRINT},
    {SDLK_SYSREQ, Common::KEYCODE_SYSREQ},
    {SDLK_MENU, Common::KEYCODE_MENU},
    {SDLK_POWER, Common::KEYCODE_POWER},
    {SDLK_PAUSE, Common::KEYCODE_PAUSE},
    {SDLK_CLEAR, Common::KEYCODE_CLEAR},
    {SDLK_UNDO, Common::KEYCODE_UNDO},
    {SDLK_SLEEP, Common::KEYCODE_SLEEP},
    {SDLK_EJECT, Common::KEYCODE_EJECT},
    {SDLK_VOLUMEUP, Common::KEYCODE_VOLUMEUP},
    {SDLK_VOLUMEDOWN, Common::KEYCODE_VOLUMEDOWN}, // SDLK_MUTE has no key code
    {SDLK_WWW, Common::KEYCODE_WWW},
    {SDLK_MAIL, Common::KEYCODE_MAIL},
    {SDLK_CALCULATOR, Common::KEYCODE_CALCULATOR},
    {SDLK_CUT, Common::KEYCODE_CUT},
    {SDLK_COPY, Common::KEYCODE_COPY},
    {SDLK_PASTE, Common::KEYCODE_PASTE},
    {SDLK_SELECT, Common::KEYCODE_SELECT},
    {SDLK_CANCEL, Common::KEYCODE_CANCEL},
    {SDLK_AC_SEARCH, Common::KEYCODE_AC_SEARCH},
    {SDLK_AC_HOME, Common::KEYCODE_AC_HOME},
    {SDLK_AC_BACK, Common::KEYCODE_AC_BACK},
    {SDLK_AC_FORWARD, Common::KEYCODE_AC_FORWARD},
    {SDLK_AC_STOP, Common::KEYCODE_AC_STOP},
    {SDLK_AC_REFRESH, Common::KEYCODE_AC_REFRESH},
    {SDLK_AC_BOOKMARKS, Common::KEYCODE_AC_BOOKMARKS},
    {SDLK_AUDIONEXT, Common::KEYCODE_AUDIONEXT},
    {SDLK_AUDIOPREV, Common::KEYCODE_AUDIOPREV},
    {SDLK_AUDIOSTOP, Common::KEYCODE_AUDIOSTOP},
    {SDLK_AUDIOPLAY, Common::KEYCODE_AUDIOPLAYPAUSE}, // SDL's play key toggles
    {SDLK_AUDIOMUTE, Common::KEYCODE_AUDIOMUTE},
    {SDLK_AUDIOREWIND, Common::KEYCODE_AUDIOREWIND},
    {SDLK_AUDIOFASTFORWARD, Common::KEYCODE_AUDIOFASTFORWARD},
    {kGraveScancodeKey, 176}, // a code without a hardware input
};

// Below 128 an SDL key is its ASCII character and passes unchanged if it belongs to a known key.
// Capitals are refused, because SDL names letter keys by their small letter: 97 is accepted, 65 is
// not. Everything else is looked up in the table, and a miss gives KEYCODE_INVALID.
KeyCode SdlEventSource::translateKeyCode(SDL_Keycode key) {
	if (key >= 0 && key < 128) {
		if (key == SDLK_BACKSPACE || key == SDLK_TAB || key == SDLK_RETURN || key == SDLK_ESCAPE ||
		    (key >= SDLK_SPACE && key <= SDLK_AT) || (key >= SDLK_LEFTBRACKET && key <= SDLK_BACKQUOTE) ||
		    (key >= SDLK_a && key <= SDLK_z) || key == SDLK_DELETE)
			return (KeyCode)key;
		return Common::KEYCODE_INVALID;
	}
	// Keys made from scan codes have a high bit set, so they can't collide with the ASCII range
	// above.
	for (const auto &row : kScancodeKeys) {
		if (row.sdl == key)
			return (KeyCode)row.code;
	}
	return Common::KEYCODE_INVALID;
}

// Combines the key, its modifiers and the text typed with it into one character. Text is 0 when
// there is none, as for every key release; the character is then worked out from the key alone.
uint16 SdlEventSource::computeAscii(SDL_Keycode key, Uint16 mod, uint16 unicode) {
	const int k = translateKeyCode(key);

	if (unicode >= 0x20) {
		// A key without a code of its own is known only by its text, so that is returned whatever
		// the modifiers.
		if (k == 0)
			return unicode;
		// With Ctrl or Alt held only plain ASCII text is kept; for anything else the key decides
		// below.
		if (mod & (KMOD_CTRL | KMOD_ALT)) {
			if (unicode >= 0x7F)
				unicode = 0;
		} else {
			// Hebrew and Cyrillic letters stand for themselves on any key.
			if ((unicode >= 0x5D0 && unicode <= 0x5EA) || (unicode >= 0x400 && unicode <= 0x45F))
				return unicode;
			// Up to 0xFF the text stands, so an accented Latin letter such as 0xE9 survives;
			// higher characters give way to the key.
			if (unicode >= 0x100)
				unicode = 0;
		}
	} else {
		unicode = 0;
	}

	// The function, keypad and cursor keys are tested before the text, so their value doesn't
	// depend on whether text came with them.
	if (k >= Common::KEYCODE_F1 && k <= Common::KEYCODE_F9)
		return (uint16)(k + 33);
	// Keypad digits count as characters only with Num Lock on.
	if (k >= Common::KEYCODE_KP0 && k <= Common::KEYCODE_KP9)
		return (mod & KMOD_NUM) ? (uint16)(k - 208) : 0;
	if (k >= Common::KEYCODE_UP && k <= Common::KEYCODE_PAGEDOWN)
		return (uint16)k;
	if (unicode)
		return unicode;
	// Reached without usable text, for instance on release: a gives 97, or 65 with Shift.
	if (k >= Common::KEYCODE_a && k <= Common::KEYCODE_z)
		return (uint16)((mod & KMOD_SHIFT) ? k - 32 : k);
	if (k >= Common::KEYCODE_NUMLOCK && k <= Common::KEYCODE_AUDIOFASTFORWARD)
		return 0;
	// What is left stands for its own code, so Return gives 13 and Escape 27.
	return (uint16)k;
}

// Decodes the first UTF-8 character and ignores the rest of the text. The lead byte gives the
// number of continuation bytes and the first bits, and each further byte adds six: C3 A9 becomes 3
// shifted by 6, plus 0x29, which is 0xE9. Null, empty or malformed text gives 0.
uint32 SdlEventSource::firstCodePoint(const char *text) {
	const unsigned char *s = (const unsigned char *)text;
	if (!s || !s[0])
		return 0;
	const unsigned char lead = s[0];
	if (lead < 0x80)
		return lead;
	int extra;
	uint32 cp, minimum;
	if ((lead & 0xE0) == 0xC0) {
		extra = 1;
		cp = lead & 0x1F;
		// The smallest value that needs this length. A lower result is an overlong form, such as
		// C0 80 for 0, and is refused at the end.
		minimum = 0x80;
	} else if ((lead & 0xF0) == 0xE0) {
		extra = 2;
		cp = lead & 0x0F;
		minimum = 0x800;
	} else if ((lead & 0xF8) == 0xF0) {
		extra = 3;
		cp = lead & 0x07;
		minimum = 0x10000;
	} else {
		return 0;
	}
	for (int i = 1; i <= extra; i++) {
		// A NUL ends the text before a continuation byte could.
		if ((s[i] & 0xC0) != 0x80)
			return 0;
		cp = (cp << 6) | (s[i] & 0x3F);
	}
	// Surrogates are halves of UTF-16 pairs and no characters in UTF-8.
	if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
		return 0;
	return cp;
}

// Cut to 16 bits, 0x1F600 would turn into 0xF600, so 0 is returned for it instead.
uint16 SdlEventSource::firstCharacter(const char *text) {
	const uint32 cp = firstCodePoint(text);
	// A character beyond 16 bits cut down would be another character.
	return cp > 0xFFFF ? 0 : (uint16)cp;
}

SdlEventSource::SdlEventSource()
    : _scrollLock(false), _engineRunning(false), _mouseX(0), _mouseY(0), _lastScreenID(0), _graphicsManager(nullptr),
      _queuedFakeMouseMove(false), _systemFeatureFlag(true), _queuedFakeKeyUp(false), _wheelRepeats(0),
      _joystick(nullptr), _controller(nullptr), _joystickSubsystemsStarted(false), _lastHatPosition(0) {
	setupJoysticks();
}

SdlEventSource::~SdlEventSource() {
	// The device is closed first, while the subsystem it belongs to is still running.
	closeJoystick();
	// One quit for each start: SDL counts them per subsystem.
	if (_joystickSubsystemsStarted) {
		SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
		SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
	}
}

// There is one slot: a second warp before the next poll replaces the first, and only the last
// position is reported.
void SdlEventSource::fakeWarpMouse(const int x, const int y) {
	_queuedFakeMouseMove = true;
	_fakeMouseMove = Event();
	_fakeMouseMove.type = Common::EVENT_MOUSEMOVE;
	_fakeMouseMove.mouse = Common::Point((int16)x, (int16)y);
}

bool SdlEventSource::pollEvent(Event &event) {
	// The caller may hand in the last event again: nothing of it may leak into this one.
	event = Event();
	// The release made up for typed text goes out before anything else, so that it directly
	// follows its press and the slot is free for the next text.
	if (_queuedFakeKeyUp) {
		event = _fakeKeyUp;
		_queuedFakeKeyUp = false;
		return true;
	}
	// A motion of 3 notches comes as three events: one from handleWheel and two from here.
	if (_wheelRepeats > 0) {
		event = _wheelEvent;
		_wheelRepeats--;
		return true;
	}
	const int screenID = g_system->getScreenChangeID();
	// Catches screen changes from any cause, not only those a window event announces.
	if (screenID != _lastScreenID) {
		_lastScreenID = screenID;
		event.type = Common::EVENT_SCREEN_CHANGED;
		return true;
	}
	if (_queuedFakeMouseMove) {
		event = _fakeMouseMove;
		_queuedFakeMouseMove = false;
		return true;
	}

	releaseTapClicks();
	SDL_Event ev;
	while (SDL_PollEvent(&ev)) {
		// Events that mean nothing to the program are skipped within the same call, so false means
		// that SDL's queue is empty.
		if (processSdlEvent(ev, event))
			return true;
		// A refused event may be half filled: handleMouseMotion, for one, sets the type before the
		// graphics manager turns the position down.
		event = Event();
	}
	return false;
}

// A finger press or motion goes on to dispatchSdlEvent after its handler, so one rewritten as a
// mouse event is treated like any other. A finger event left as it was matches no case there and
// is dropped. Only a lifted finger can deliver its event directly.
bool SdlEventSource::processSdlEvent(SDL_Event &ev, Event &event) {
	preprocessSdlEvent(ev);
	// Finger events become mouse events here, or push them; the coordinates come from the
	// graphics manager's window.
	const bool finger = ev.type == SDL_FINGERDOWN || ev.type == SDL_FINGERUP || ev.type == SDL_FINGERMOTION;
	if (finger && _graphicsManager && isTouchDeviceActive(ev.tfinger.touchId)) {
		if (ev.type == SDL_FINGERDOWN)
			handleFingerDown(ev);
		else if (ev.type == SDL_FINGERMOTION)
			handleFingerMotion(ev);
		else if (handleFingerUp(ev, event))
			return true;
	}
	return dispatchSdlEvent(ev, event);
}

bool SdlEventSource::dispatchSdlEvent(SDL_Event &ev, Event &event) {
	switch (ev.type) {
		case SDL_KEYDOWN:
			return handleKeyDown(ev, event);
		case SDL_KEYUP:
			return handleKeyUp(ev, event);
		case SDL_TEXTINPUT:
			return handleTextInput(ev, event);
		case SDL_MOUSEMOTION:
			return handleMouseMotion(ev, event);
		case SDL_MOUSEBUTTONDOWN:
			return handleMouseButtonDown(ev, event);
		case SDL_MOUSEBUTTONUP:
			return handleMouseButtonUp(ev, event);
		case SDL_MOUSEWHEEL:
			return handleWheel(ev, event);
		case SDL_SYSWMEVENT:
			return handleSystemWindowEvent(ev, event);
		case SDL_WINDOWEVENT:
			return handleWindowEvent(ev, event);
		case SDL_QUIT:
			event.type = Common::EVENT_QUIT;
			return true;
		case SDL_CLIPBOARDUPDATE:
			event.type = Common::EVENT_CLIPBOARD_UPDATE;
			return true;
		case SDL_DROPFILE:
			event.type = Common::EVENT_DROP_FILE;
			// SDL leaves the name for the receiver to free, which happens only after the path is
			// set from it. A null name gives an empty path.
			event.path = ev.drop.file ? ev.drop.file : "";
			SDL_free(ev.drop.file);
			return true;
		// Devices come and go before the checks for an open one, since the first to be plugged in
		// arrives when none is open.
		case SDL_JOYDEVICEADDED:
			return handleJoystickAdded(ev.jdevice, event);
		case SDL_JOYDEVICEREMOVED:
			return handleJoystickRemoved(ev.jdevice, event);
		default:
			break;
	}
	// A device's events count only while it is open the way they come: the raw events
	// that SDL also sends for a game controller are dropped.
	if (_joystick) {
		switch (ev.type) {
			case SDL_JOYBUTTONDOWN:
				return handleJoystickButtonDown(ev, event);
			case SDL_JOYBUTTONUP:
				return handleJoystickButtonUp(ev, event);
			case SDL_JOYAXISMOTION:
				return handleJoystickAxis(ev, event);
			case SDL_JOYHATMOTION:
				return handleJoystickHat(ev, event);
			default:
				break;
		}
	}
	if (_controller) {
		switch (ev.type) {
			case SDL_CONTROLLERBUTTONDOWN:
				return handleControllerButton(ev, event, false);
			case SDL_CONTROLLERBUTTONUP:
				return handleControllerButton(ev, event, true);
			case SDL_CONTROLLERAXISMOTION:
				return handleControllerAxis(ev, event);
			default:
				break;
		}
	}
	return false;
}

// Left and right keys count alike. The flags are cleared first and scroll lock is not among SDL's
// bits tested here, so callers must add KBD_SCRL after this call, not before.
void SdlEventSource::translateModifiers(Uint16 mod, Event &event) {
	event.kbd.flags = 0;
	if (mod & KMOD_SHIFT)
		event.kbd.flags |= Common::KBD_SHIFT;
	if (mod & KMOD_GUI)
		event.kbd.flags |= Common::KBD_META;
	if (mod & KMOD_ALT)
		event.kbd.flags |= Common::KBD_ALT;
	if (mod & KMOD_CTRL)
		event.kbd.flags |= Common::KBD_CTRL;
	if (mod & KMOD_NUM)
		event.kbd.flags |= Common::KBD_NUM;
	if (mod & KMOD_CAPS)
		event.kbd.flags |= Common::KBD_CAPS;
}

// Finds the text belonging to the key press being handled, which SDL queues as a separate event,
// and takes it off the queue so that handleTextInput doesn't report it as a second press. Returns
// 0 when there is none.
uint16 SdlEventSource::peekTextInput() {
	// Peeking does not collect new input by itself, so without this the text might not be in the
	// queue yet.
	SDL_PumpEvents();
	SDL_Event events[2];
	const int count = SDL_PeepEvents(events, 2, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_TEXTINPUT);
	if (count <= 0)
		return 0;
	// Text counts if it is next, or second behind something other than a key press. A release
	// followed by "a" gives a; a press of b followed by "b" gives nothing, as that text belongs to
	// the later press.
	const bool take = events[0].type == SDL_TEXTINPUT ||
	                  (events[0].type != SDL_KEYDOWN && count == 2 && events[1].type == SDL_TEXTINPUT);
	if (!take)
		return 0;
	SDL_Event text;
	if (SDL_PeepEvents(&text, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) != 1)
		return 0;
	return firstCharacter(text.text.text);
}

// Key events carry the modifiers as they were at that key: SDL's current state may
// already be that of keys queued after it.
bool SdlEventSource::handleKeyDown(SDL_Event &ev, Event &event) {
	translateModifiers(ev.key.keysym.mod, event);
	const KeyCode key = translateKeyCode(ev.key.keysym.sym);
	// The lock state is kept here and switched before the flag is set, so the press that turns it
	// on already carries the flag.
	if (key == Common::KEYCODE_SCROLLOCK)
		_scrollLock = !_scrollLock;
	if (_scrollLock)
		event.kbd.flags |= Common::KBD_SCRL;

	if (remapKey(ev, event))
		return true;

	event.type = Common::EVENT_KEYDOWN;
	event.kbd.keycode = key;
	event.kbd.ascii = computeAscii(ev.key.keysym.sym, ev.key.keysym.mod, peekTextInput());
	event.kbdRepeat = ev.key.repeat != 0;
	return true;
}

bool SdlEventSource::handleKeyUp(SDL_Event &ev, Event &event) {
	if (remapKey(ev, event))
		return true;

	translateModifiers(ev.key.keysym.mod, event);
	if (_scrollLock)
		event.kbd.flags |= Common::KBD_SCRL;
	event.type = Common::EVENT_KEYUP;
	event.kbd.keycode = translateKeyCode(ev.key.keysym.sym);
	// A release has no text, so its character can differ from that of its press: Shift and 1 may
	// press as 33, the exclamation mark, but release as 49.
	event.kbd.ascii = computeAscii(ev.key.keysym.sym, ev.key.keysym.mod, 0);
	return true;
}

// Handles text that no key press has claimed, as from an input method. It becomes a press without
// a key code, and since no release will follow from SDL, one is queued for the next poll. Only the
// first character is used, and text without a usable one is dropped.
bool SdlEventSource::handleTextInput(SDL_Event &ev, Event &event) {
	event.type = Common::EVENT_KEYDOWN;
	event.kbd.keycode = Common::KEYCODE_INVALID;
	// Text events carry no modifiers, so SDL's current state has to serve.
	translateModifiers(SDL_GetModState(), event);
	if (_scrollLock)
		event.kbd.flags |= Common::KBD_SCRL;
	event.kbd.ascii = firstCharacter(ev.text.text);
	if (!event.kbd.ascii)
		return false;
	_fakeKeyUp = event;
	_fakeKeyUp.type = Common::EVENT_KEYUP;
	_queuedFakeKeyUp = true;
	return true;
}

// Stores the position as SDL gave it and lets the graphics manager decide: if it refuses the
// position, the whole event is dropped, clicks and wheel motions included. Without a manager every
// position is accepted.
bool SdlEventSource::processMouseEvent(Event &event, int x, int y, int relx, int rely) {
	_mouseX = x;
	_mouseY = y;
	event.mouse.x = (int16)x;
	event.mouse.y = (int16)y;
	event.relMouse.x = (int16)relx;
	event.relMouse.y = (int16)rely;
	if (_graphicsManager)
		return _graphicsManager->notifyMousePosition(event.mouse);
	return true;
}

bool SdlEventSource::handleMouseMotion(SDL_Event &ev, Event &event) {
	event.type = Common::EVENT_MOUSEMOVE;
	return processMouseEvent(event, ev.motion.x, ev.motion.y, ev.motion.xrel, ev.motion.yrel);
}

bool SdlEventSource::handleMouseButtonDown(SDL_Event &ev, Event &event) {
	switch (ev.button.button) {
		case SDL_BUTTON_LEFT:
			event.type = Common::EVENT_LBUTTONDOWN;
			break;
		case SDL_BUTTON_MIDDLE:
			event.type = Common::EVENT_MBUTTONDOWN;
			break;
		case SDL_BUTTON_RIGHT:
			event.type = Common::EVENT_RBUTTONDOWN;
			break;
		case SDL_BUTTON_X1:
			event.type = Common::EVENT_X1BUTTONDOWN;
			break;
		case SDL_BUTTON_X2:
			event.type = Common::EVENT_X2BUTTONDOWN;
			break;
		default:
			// An unknown button is dropped before the stored position is touched.
			return false;
	}
	return processMouseEvent(event, ev.button.x, ev.button.y);
}

bool SdlEventSource::handleMouseButtonUp(SDL_Event &ev, Event &event) {
	switch (ev.button.button) {
		case SDL_BUTTON_LEFT:
			event.type = Common::EVENT_LBUTTONUP;
			break;
		case SDL_BUTTON_MIDDLE:
			event.type = Common::EVENT_MBUTTONUP;
			break;
		case SDL_BUTTON_RIGHT:
			event.type = Common::EVENT_RBUTTONUP;
			break;
		case SDL_BUTTON_X1:
			event.type = Common::EVENT_X1BUTTONUP;
			break;
		case SDL_BUTTON_X2:
			event.type = Common::EVENT_X2BUTTONUP;
			break;
		default:
			return false;
	}
	return processMouseEvent(event, ev.button.x, ev.button.y);
}

bool SdlEventSource::handleWheel(SDL_Event &ev, Event &event) {
	if (!processMouseEvent(event, ev.wheel.mouseX, ev.wheel.mouseY))
		return false;
	const Sint32 y = ev.wheel.y;
	// A purely sideways motion has no vertical part and gives no event, though its position has
	// been recorded.
	if (y == 0)
		return false;
	// In 64 bits: the most negative amount has no 32-bit magnitude.
	const int64 notches = y < 0 ? -(int64)y : (int64)y;
	// Each notch becomes an event of its own, so an absurd amount would keep pollEvent busy with
	// repeats; it is dropped whole rather than cut down.
	if (notches > kMaxWheelNotches) {
		warning("Ignoring a mouse wheel motion of %d notches", (int)y);
		return false;
	}
	event.type = y > 0 ? Common::EVENT_WHEELUP : Common::EVENT_WHEELDOWN;
	// Copied once type and position are set, because the repeats are handed out exactly as stored.
	_wheelEvent = event;
	_wheelRepeats = (int)notches - 1;
	return true;
}

bool SdlEventSource::handleWindowEvent(SDL_Event &ev, Event &event) {
	if (_graphicsManager) {
		SdlWindow *window = _graphicsManager->getWindow();
		SDL_Window *sdlWindow = window ? window->getSDLWindow() : nullptr;
		// Events of other windows are ignored, and so are all of them while the manager has no SDL
		// window. Without a manager there is nothing to compare with and each one is taken.
		if (!sdlWindow || ev.window.windowID != SDL_GetWindowID(sdlWindow))
			return false;
	}

	switch (ev.window.event) {
		case SDL_WINDOWEVENT_EXPOSED:
			if (_graphicsManager)
				_graphicsManager->notifyVideoExpose();
			return false;
		// SDL sends this for every change of size, including those the program makes itself.
		case SDL_WINDOWEVENT_SIZE_CHANGED:
			return handleWindowResize(ev.window.data1, ev.window.data2, event);
		case SDL_WINDOWEVENT_FOCUS_GAINED:
			event.type = Common::EVENT_FOCUS_GAINED;
			// The screen saver is held off only while an engine runs in the focused window; losing
			// the focus allows it again.
			if (_engineRunning)
				SDL_DisableScreenSaver();
			else
				SDL_EnableScreenSaver();
			return true;
		case SDL_WINDOWEVENT_FOCUS_LOST:
			event.type = Common::EVENT_FOCUS_LOST;
			SDL_EnableScreenSaver();
			return true;
		case SDL_WINDOWEVENT_CLOSE:
			event.type = Common::EVENT_QUIT;
			return true;
		default:
			return false;
	}
}

// Reports a screen change only if the resize caused one; otherwise the event is dropped, though
// the manager has been told the new size.
bool SdlEventSource::handleWindowResize(int width, int height, Event &event) {
	if (!_graphicsManager)
		return false;
	_graphicsManager->notifyResize(width, height);
	// Read after the manager was told, since that call may change the number. Storing it here
	// keeps pollEvent from reporting the same change again.
	const int screenID = g_system->getScreenChangeID();
	if (screenID != _lastScreenID) {
		_lastScreenID = screenID;
		event.type = Common::EVENT_SCREEN_CHANGED;
		return true;
	}
	return false;
}

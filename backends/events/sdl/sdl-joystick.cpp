// The joystick half of the SDL event source: one joystick or game controller, chosen by
// "joystick_num", followed across hot-plugging.
#include "backends/events/sdl/sdl-events.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/fs.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <cerrno>
#include <cstdlib>

using Common::Event;

namespace {

// Raw joystick buttons 0 to 9; the rest have no program button.
const int kJoystickButtons[] = {
    1,  // 0: JOY_A
    2,  // 1: JOY_B
    3,  // 2: JOY_X
    4,  // 3: JOY_Y
    10, // 4: JOY_LEFT_SHOULDER
    11, // 5: JOY_RIGHT_SHOULDER
    5,  // 6: JOY_BACK
    7,  // 7: JOY_START
    8,  // 8: JOY_LEFT_STICK
    9,  // 9: JOY_RIGHT_STICK
};

// SDL's controller buttons in SDL's order (A to D-pad right) are program buttons 1 to 15.
const int kControllerButtons = 15;

// The hat's directions in the order their buttons are released and pressed.
const struct {
	// A mask rather than a value to compare with: a diagonal sets two bits at once, so up and
	// right together hold buttons 12 and 15.
	uint8 sdlBit;
	int button;
} kHatButtons[] = {
    {SDL_HAT_UP, 12},    // JOY_UP
    {SDL_HAT_DOWN, 13},  // JOY_DOWN
    {SDL_HAT_LEFT, 14},  // JOY_LEFT
    {SDL_HAT_RIGHT, 15}, // JOY_RIGHT
};

// A button without a program button gives no event.
bool buttonEvent(Common::EventType type, int button, Event &event) {
	// The map functions hand over -1 for such a button. The event stays untouched and false tells
	// the caller that nothing was made.
	if (button < 0)
		return false;
	event.type = type;
	event.joystick.button = (byte)button;
	return true;
}

// Hands a button event to the event manager's queue instead of returning it. The hat handler needs
// this because one hat movement can change several buttons, while a handler fills a single event.
// Without a manager the event is dropped.
void pushJoystickButton(Common::EventType type, int button) {
	Common::EventManager *manager = g_system->getEventManager();
	if (!manager)
		return;
	Event event;
	event.type = type;
	event.joystick.button = (byte)button;
	manager->pushEvent(event);
}

} // namespace

// Looks the button up by its index, so button 4 gives 10, while 10 and above give -1.
int SdlEventSource::mapJoystickButton(int sdlButton) {
	if (sdlButton < 0 || sdlButton >= (int)ARRAYSIZE(kJoystickButtons))
		return -1;
	return kJoystickButtons[sdlButton];
}

int SdlEventSource::mapControllerButton(int sdlButton) {
	// SDL's invalid button is -1 and newer SDL versions number extra buttons from 15 up; both ends
	// are refused. D-pad up, 11 in SDL, becomes 12, the same button as the hat's up direction.
	if (sdlButton < SDL_CONTROLLER_BUTTON_A || sdlButton >= kControllerButtons)
		return -1;
	return sdlButton + 1;
}

int SdlEventSource::configuredJoystick() {
	const Common::String value = ConfMan.get(Settings::kJoystickNum);
	// An empty setting selects the first joystick; turning joysticks off takes a negative number.
	if (value.empty())
		return 0;
	char *end = nullptr;
	// strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
	// otherwise reject a good number.
	errno = 0;
	const long index = strtol(value.c_str(), &end, 0);
	// Text without digits, trailing characters as in "2x", and values that do not fit an int are
	// refused. Where long is as narrow as int, ERANGE catches the overflow; where it is wider, the
	// two comparisons do. Base 0 also accepts "0x1" as 1 and reads "010" as 8.
	if (end == value.c_str() || *end != '\0' || errno == ERANGE || index > 0x7fffffffL || index < -0x7fffffffL) {
		warning("Invalid joystick_num \"%s\": joysticks are off", value.c_str());
		return -1;
	}
	return (int)index;
}

void SdlEventSource::setupJoysticks() {
	const int index = configuredJoystick();
	if (index >= 0) {
		if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == -1) {
			warning("Could not initialize SDL joystick: %s", SDL_GetError());
			return;
		}
		if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == -1) {
			warning("Could not initialize SDL game controller: %s", SDL_GetError());
			// Undoes the joystick start above, so that a failure leaves neither subsystem running
			// and the started flag unset.
			SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
			return;
		}
		_joystickSubsystemsStarted = true;
		// The mappings must be known before the joystick is opened: openJoystick asks SDL whether
		// the device is a game controller, and SDL answers from its mappings.
		loadControllerDatabase();
		openJoystick(index);
	}
	// Fingers are turned into mouse events by the source itself.
	SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
}

void SdlEventSource::loadControllerDatabase() {
	// A file SDL refuses costs the mappings only, not the program.
	const auto load = [](const Common::FSNode &file) {
		const Common::String path = file.getPath().toString('/');
		// The final 1 makes SDL close the stream itself, so there is nothing to free here.
		const int added = SDL_GameControllerAddMappingsFromRW(SDL_RWFromFile(path.c_str(), "rb"), 1);
		if (added < 0)
			warning("File %s not valid: %s", path.c_str(), SDL_GetError());
		else
			debug("Game controller DB file loaded: %s", path.c_str());
	};
	if (ConfMan.hasKey(Settings::kControllerMapDb)) {
		const Common::FSNode file(ConfMan.getPath(Settings::kControllerMapDb));
		// SDL would take a folder's size for a file's.
		if (file.exists() && !file.isDirectory()) {
			load(file);
			// A configured file that exists ends the search even if SDL refused it; the one in the
			// extra path is tried when the setting is absent or its file is not found.
			return;
		}
		warning("Game controller DB file not found: %s", file.getPath().toString('/').c_str());
	}
	if (ConfMan.hasKey(Settings::kExtrapath)) {
		const Common::FSNode file =
		    Common::FSNode(ConfMan.getPath(Settings::kExtrapath)).getChild("gamecontrollerdb.txt");
		if (file.exists() && !file.isDirectory())
			load(file);
	}
}

// Takes SDL's device index, not an instance id. Callers must have closed the previous device,
// since the handles are overwritten without being released. A failed open leaves the handle null,
// which counts as not connected.
void SdlEventSource::openJoystick(int index) {
	if (index >= SDL_NumJoysticks()) {
		debug(5, "Invalid joystick: %d", index);
		return;
	}
	if (SDL_IsGameController(index)) {
		_controller = SDL_GameControllerOpen(index);
		debug("Using game controller: %s", _controller ? SDL_GameControllerName(_controller) : "(none)");
	} else {
		_joystick = SDL_JoystickOpen(index);
		debug("Using joystick: %s", _joystick ? SDL_JoystickName(_joystick) : "(none)");
	}
}

// Can be called with nothing open. The handles must become null, as isJoystickConnected and
// handleJoystickRemoved judge by them.
void SdlEventSource::closeJoystick() {
	if (_controller) {
		SDL_GameControllerClose(_controller);
		_controller = nullptr;
	}
	if (_joystick) {
		SDL_JoystickClose(_joystick);
		_joystick = nullptr;
	}
	// The next device starts with a centred hat; with the old value kept, its first hat event
	// would release directions it had not pressed.
	_lastHatPosition = 0;
}

bool SdlEventSource::handleJoystickButtonDown(SDL_Event &ev, Event &event) {
	return buttonEvent(Common::EVENT_JOYBUTTON_DOWN, mapJoystickButton(ev.jbutton.button), event);
}

bool SdlEventSource::handleJoystickButtonUp(SDL_Event &ev, Event &event) {
	return buttonEvent(Common::EVENT_JOYBUTTON_UP, mapJoystickButton(ev.jbutton.button), event);
}

bool SdlEventSource::handleJoystickAxis(SDL_Event &ev, Event &event) {
	event.type = Common::EVENT_JOYAXIS_MOTION;
	// Raw axes keep the numbering of the device, whereas handleControllerAxis passes on SDL's
	// uniform controller axes.
	event.joystick.axis = ev.jaxis.axis;
	event.joystick.position = ev.jaxis.value;
	return true;
}

// Compares the new hat value with the last one and queues the differences, releases before
// presses. From up to down gives 12 up, then 13 down; from up to up-right gives just 15 down, as
// the up bit stays set.
bool SdlEventSource::handleJoystickHat(SDL_Event &ev, Event & /*event*/) {
	const uint8 now = ev.jhat.value;
	for (const auto &hat : kHatButtons) {
		if ((_lastHatPosition & hat.sdlBit) && !(now & hat.sdlBit))
			pushJoystickButton(Common::EVENT_JOYBUTTON_UP, hat.button);
	}
	for (const auto &hat : kHatButtons) {
		if (!(_lastHatPosition & hat.sdlBit) && (now & hat.sdlBit))
			pushJoystickButton(Common::EVENT_JOYBUTTON_DOWN, hat.button);
	}
	_lastHatPosition = now;
	// The button events are already in the manager's queue, so there is none to return from here.
	return false;
}

bool SdlEventSource::handleJoystickAdded(const SDL_JoyDeviceEvent &device, Event &event) {
	debug(5, "SdlEventSource: Received joystick added event for index '%d'", device.which);
	// For an added device, which is a device index and can be compared with the setting. If
	// joysticks are off the setting is negative and matches no index.
	if (device.which != configuredJoystick())
		return false;
	debug(5, "SdlEventSource: Newly added joystick with index '%d' matches 'joysticky_num', trying to use it",
	      device.which);
	closeJoystick();
	openJoystick(device.which);
	event.type = Common::EVENT_INPUT_CHANGED;
	return true;
}

bool SdlEventSource::handleJoystickRemoved(const SDL_JoyDeviceEvent &device, Event &event) {
	debug(5, "SdlEventSource: Received joystick removed event for instance id '%d'", device.which);
	// For a removed device, which is an instance id, not an index. A game controller has a
	// joystick underneath that carries this id; SDL lends that handle, so it must not be closed
	// here.
	SDL_Joystick *current = _controller ? SDL_GameControllerGetJoystick(_controller) : _joystick;
	if (!current || SDL_JoystickInstanceID(current) != device.which)
		return false;
	debug(5,
	      "SdlEventSource: Newly removed joystick with instance id '%d' matches currently used joystick, closing "
	      "current joystick",
	      device.which);
	closeJoystick();
	event.type = Common::EVENT_INPUT_CHANGED;
	return true;
}

bool SdlEventSource::handleControllerButton(const SDL_Event &ev, Event &event, bool buttonUp) {
	return buttonEvent(buttonUp ? Common::EVENT_JOYBUTTON_UP : Common::EVENT_JOYBUTTON_DOWN,
	                   mapControllerButton(ev.cbutton.button), event);
}

bool SdlEventSource::handleControllerAxis(const SDL_Event &ev, Event &event) {
	event.type = Common::EVENT_JOYAXIS_MOTION;
	event.joystick.axis = ev.caxis.axis;
	event.joystick.position = ev.caxis.value;
	return true;
}

#ifndef COMMON_EVENTS_H
#define COMMON_EVENTS_H

#include "common/keyboard.h"
#include "common/list.h"
#include "common/noncopyable.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

namespace Common {

class Keymap;
class Keymapper;

enum EventType {
	EVENT_INVALID = 0,
	EVENT_KEYDOWN = 1,
	EVENT_KEYUP = 2,
	EVENT_MOUSEMOVE = 3,
	EVENT_LBUTTONDOWN = 4,
	EVENT_LBUTTONUP = 5,
	EVENT_RBUTTONDOWN = 6,
	EVENT_RBUTTONUP = 7,
	EVENT_WHEELUP = 8,
	EVENT_WHEELDOWN = 9,
	EVENT_QUIT = 10,
	EVENT_SCREEN_CHANGED = 11,
	EVENT_PREDICTIVE_DIALOG = 12,
	EVENT_MBUTTONDOWN = 13,
	EVENT_MBUTTONUP = 14,
	EVENT_MAINMENU = 15,
	EVENT_RETURN_TO_LAUNCHER = 16,
	EVENT_MUTE = 17,
	// Produced only by mappers, never by a source whose events may be mapped.
	EVENT_CUSTOM_BACKEND_ACTION_START = 18,
	EVENT_CUSTOM_BACKEND_ACTION_END = 19,
	EVENT_CUSTOM_ENGINE_ACTION_START = 20,
	EVENT_CUSTOM_ENGINE_ACTION_END = 21,
	EVENT_VIRTUAL_KEYBOARD = 22,
	EVENT_DROP_FILE = 23,
	EVENT_JOYAXIS_MOTION = 24,
	EVENT_JOYBUTTON_DOWN = 25,
	EVENT_JOYBUTTON_UP = 26,
	EVENT_CLIPBOARD_UPDATE = 27,
	EVENT_CUSTOM_BACKEND_HARDWARE = 28,
	EVENT_DEBUGGER = 29,
	EVENT_X1BUTTONDOWN = 30,
	EVENT_X1BUTTONUP = 31,
	EVENT_X2BUTTONDOWN = 32,
	EVENT_X2BUTTONUP = 33,
	EVENT_CUSTOM_BACKEND_ACTION_AXIS = 34,
	EVENT_INPUT_CHANGED = 35,
	EVENT_FOCUS_GAINED = 36,
	EVENT_FOCUS_LOST = 37,
	EVENT_HOTSPOTS_ON = 38,
	EVENT_HOTSPOTS_OFF = 39
};

// Bits of EventManager::getButtonState.
enum { LBUTTON = 1 << 0, RBUTTON = 1 << 1 };

// The state of a joystick axis or button, filled by the platform source.
struct JoystickState {
	byte axis;      // axis number
	int16 position; // axis value, 32767 at full deflection
	byte button;    // button number

	JoystickState() : axis(0), position(0), button(0) {}
};

// One input or system event. A new event has every field zero or empty.
struct Event {
	EventType type;
	bool kbdRepeat; // a key-down made by key repeat
	KeyState kbd;
	Point mouse;       // pointer position in game or overlay coordinates
	uint32 customType; // action id of the custom action events
	String path;       // a dropped file
	Point relMouse;    // relative motion
	JoystickState joystick;

	Event() : type(EVENT_INVALID), kbdRepeat(false), customType(0) {}
};

bool isMouseEvent(const Event &event);

class EventSource {
public:
	virtual ~EventSource() {}
	// Fills the next event and answers true, or answers false when there is none.
	virtual bool pollEvent(Event &event) = 0;
	// Whether the dispatcher hands this source's events to the mappers.
	virtual bool mayBeMapped() const { return true; }
};

class EventObserver {
public:
	virtual ~EventObserver() {}
	// True when the observer consumed the event.
	virtual bool notifyEvent(const Event &event) = 0;
	// Called once per dispatch pass, for observers registered for it.
	virtual void onPoll() {}
};

class EventMapper {
public:
	virtual ~EventMapper() {}
	// True when the event was mapped; the replacement events are appended to mappedEvents.
	virtual bool mapEvent(const Event &ev, List<Event> &mappedEvents) = 0;
};

// Routes events from sources through the mappers to the observers.
class EventDispatcher : NonCopyable {
public:
	EventDispatcher();
	~EventDispatcher();

	void dispatch();
	void deliverEvent(const Event &event);

	void registerMapper(EventMapper *mapper, bool autoFree);
	void unregisterMapper(EventMapper *mapper);

	void registerSource(EventSource *source, bool autoFree);
	void unregisterSource(EventSource *source);

	// Higher priorities are offered events first; equal ones in registration order.
	void registerObserver(EventObserver *obs, uint priority, bool autoFree, bool notifyPoll = false);
	void unregisterObserver(EventObserver *obs);

	void setSourcesIgnored(bool ignored);
	// Polls every source that is not ignored until it is empty, dropping the events.
	void drainSources();

private:
	struct Entry {
		bool autoFree;
	};
	struct MapperEntry : public Entry {
		EventMapper *mapper;
	};
	struct SourceEntry : public Entry {
		bool ignore;
		EventSource *source;
	};
	struct ObserverEntry : public Entry {
		uint priority;
		EventObserver *observer;
		bool poll;
	};

	List<MapperEntry> _mappers;
	List<SourceEntry> _sources;
	List<ObserverEntry> _observers;

	List<Event> _mappedEvents;

	void dispatchPoll();
};

// The event queue that engines and the GUI poll; the platform backend implements it.
class EventManager : NonCopyable {
public:
	EventManager() {}
	virtual ~EventManager();

	virtual void init() {}
	virtual bool pollEvent(Event &event) = 0;
	virtual void pushEvent(const Event &event) = 0;
	virtual void purgeMouseEvents() = 0;
	virtual void purgeKeyboardEvents() = 0;
	virtual Point getMousePos() const = 0;
	virtual int getButtonState() const = 0;
	virtual int getModifierState() const = 0;
	virtual int shouldQuit() const = 0;
	virtual int shouldReturnToLauncher() const = 0;
	virtual void resetReturnToLauncher() = 0;
	virtual void resetQuit() = 0;
	// Whether a quit or a return to the launcher waits among the events not polled yet. It
	// takes in what the platform holds (a signal to end the program arrives that way) and
	// polls nothing, so that a caller busy between two polls can see such a request.
	virtual bool exitRequestPending() { return false; }
	virtual Keymapper *getKeymapper() = 0;
	virtual Keymap *getGlobalKeymap() = 0;

	EventDispatcher *getDispatcher() { return &_dispatcher; }

protected:
	EventDispatcher _dispatcher;
};

// Repeats a held key of the wrapped source: first after 400 ms, then every 100 ms.
class KeyboardRepeatEventSourceWrapper : public EventSource {
public:
	explicit KeyboardRepeatEventSourceWrapper(EventSource *delegate);

	bool pollEvent(Event &event) override;
	bool mayBeMapped() const override { return _delegate->mayBeMapped(); }

private:
	static const uint32 kKeyRepeatInitialDelay = 400;
	static const uint32 kKeyRepeatSustainDelay = 100;

	EventSource *_delegate; // not owned
	KeyState _currentKeyDown;
	uint32 _keyRepeatTime;
};

// A new key-repeat wrapper around source (not owned), or null for a null source.
EventSource *createKeyRepeatSource(EventSource *source);

} // namespace Common

#endif

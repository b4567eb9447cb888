/*
 * Turns raw input events into the events of bound actions and keeps the keymaps that hold the
 * bindings. An event enters at mapEvent, which gathers matching actions from keymaps of the
 * enabled type, falls back on the global ones, decides whether the input starts, ends or does both
 * at once, and builds the events to send. Ends that no hardware release will bring wait in the
 * delayed event source, which the dispatcher polls. Hardware inputs must be registered before
 * keymaps are added, since a keymap added earlier gets neither a config domain nor bindings.
 */
#include "backends/keymapper/keymapper.h"

#include "common/system.h"
#include "common/textconsole.h"
#include "common/timer.h"

#include <cassert>

namespace Common {

// Widens to 32 bits before negating: the magnitude of -32768 is 32768, which an int16 cannot hold.
static int32 axisMagnitude(int16 position) {
	return position < 0 ? -(int32)position : (int32)position;
}

void DelayedEventSource::queueEvent(const Event &event, uint32 delayMillis) {
	// The first entry's delay goes into _dueTime, so its stored delay is 0; later entries keep
	// theirs until they reach the front. Delays of 250 and 50 queued together at 1000 fall due at
	// 1250 and 1300: events leave in the order queued, and a short delay does not overtake a long
	// one.
	if (_queue.empty()) {
		_dueTime = g_system->getMillis(true) + delayMillis;
		_queue.push_back(DelayedEventsEntry(0, event));
	} else {
		_queue.push_back(DelayedEventsEntry(delayMillis, event));
	}
}

bool DelayedEventSource::pollEvent(Event &event) {
	if (_queue.empty() || !millisReached(g_system->getMillis(true), _dueTime))
		return false;
	event = _queue.front().event;
	_queue.pop_front();
	// The next delay is added to the due time just reached, not to the current time, so a late
	// poll does not push the following events back.
	if (!_queue.empty())
		_dueTime += _queue.front().delayMillis;
	return true;
}

Keymapper::Keymapper(EventManager *eventManager)
    : _eventManager(eventManager), _hardwareInputs(nullptr), _backendDefaultBindings(nullptr),
      _delayedEventSource(new DelayedEventSource()), _enabled(true), _enabledKeymapType(Keymap::kKeymapTypeGame),
      _middleButtonPressTime(0) {
	_eventManager->getDispatcher()->registerSource(_delayedEventSource, true);
	clearAxisStates();
}

Keymapper::~Keymapper() {
	clear();
}

void Keymapper::clear() {
	// Keymaps go before the input set and default bindings they were attached to. The pointers are
	// reset so that clear can run again, as it does in the destructor.
	for (Keymap *keymap : _keymaps)
		delete keymap;
	_keymaps.clear();
	delete _backendDefaultBindings;
	_backendDefaultBindings = nullptr;
	delete _hardwareInputs;
	_hardwareInputs = nullptr;
}

void Keymapper::registerHardwareInputSet(HardwareInputSet *inputs, KeymapperDefaultBindings *backendDefaultBindings) {
	// Noted before the members are replaced: the input set is never null afterwards, so a later
	// test would always hold.
	const bool reRegistering = _hardwareInputs || _backendDefaultBindings;
	delete _hardwareInputs;
	delete _backendDefaultBindings;

	if (!inputs) {
		warning("No hardware input were defined, using defaults");
		inputs = createStandardHardwareInputSet();
	}
	_hardwareInputs = inputs;
	_backendDefaultBindings = backendDefaultBindings;

	// The listed keymaps were attached to the set and bindings deleted above, so they must be
	// bound to the new ones before the next event is matched.
	if (reRegistering) {
		for (Keymap *keymap : _keymaps)
			rebindKeymap(keymap);
	}
}

void Keymapper::addGlobalKeymap(Keymap *keymap) {
	assert(keymap->getType() == Keymap::kKeymapTypeGlobal || keymap->getType() == Keymap::kKeymapTypeGui);
	initKeymap(keymap, ConfMan.getDomain(ConfigManager::kKeymapperDomain));
	_keymaps.push_back(keymap);
}

void Keymapper::addGameKeymap(Keymap *keymap) {
	assert(keymap->getType() == Keymap::kKeymapTypeGame);
	ConfigManager::Domain *gameDomain = ConfMan.getActiveDomain();
	// The bindings of a game keymap are read from the active domain, so without one there is
	// nothing to attach and the call is a fatal error.
	if (!gameDomain)
		error("Call to Keymapper::addGameKeymap when no game loaded");
	initKeymap(keymap, gameDomain);
	_keymaps.push_back(keymap);
}

void Keymapper::initKeymap(Keymap *keymap, ConfigManager::Domain *domain) {
	// Both add methods still list a keymap that returns early here. It has no domain, so a later
	// rebind attaches the inputs but loads no mappings.
	if (!_hardwareInputs) {
		warning("No hardware inputs were registered yet (%s)", keymap->getId().c_str());
		return;
	}
	keymap->attachConfigDomain(domain);
	keymap->attachHardwareInputSet(_hardwareInputs);
	keymap->attachDefaultBindings(_backendDefaultBindings);
	keymap->loadMappings();
}

void Keymapper::rebindKeymap(Keymap *keymap) {
	keymap->attachHardwareInputSet(_hardwareInputs);
	keymap->attachDefaultBindings(_backendDefaultBindings);
	// A keymap listed before any input set has no domain yet: nothing to load from.
	if (keymap->getConfigDomain())
		keymap->loadMappings();
}

void Keymapper::reloadAllMappings() {
	for (Keymap *keymap : _keymaps)
		rebindKeymap(keymap);
}

void Keymapper::cleanupGameKeymaps() {
	// Survivors are collected apart so that nothing is removed from the array being walked. They
	// keep their order, on which getKeymap and the order of gathered actions depend.
	KeymapArray kept;
	for (Keymap *keymap : _keymaps) {
		if (keymap->getType() == Keymap::kKeymapTypeGame)
			delete keymap;
		else
			kept.push_back(keymap);
	}
	_keymaps = kept;
}

Keymap *Keymapper::getKeymap(const String &id) const {
	for (Keymap *keymap : _keymaps) {
		if (keymap->getId() == id)
			return keymap;
	}
	return nullptr;
}

// An id that is not listed is ignored. Where ids repeat, getKeymap finds the one added first, and
// only that one changes.
void Keymapper::setKeymapEnabledById(const String &id, bool enabled) {
	Keymap *keymap = getKeymap(id);
	if (keymap)
		keymap->setEnabled(enabled);
}

void Keymapper::disableGameKeymaps() {
	for (Keymap *keymap : _keymaps) {
		if (keymap->getType() == Keymap::kKeymapTypeGame)
			keymap->setEnabled(false);
	}
}

void Keymapper::setEnabledKeymapType(Keymap::KeymapType type) {
	// The global type cannot be chosen, because mapEvent consults those keymaps anyway as its
	// fallback.
	assert(type == Keymap::kKeymapTypeGui || type == Keymap::kKeymapTypeGame);
	_enabledKeymapType = type;
}

HardwareInput Keymapper::inputForEvent(const Event &event) const {
	if (!_hardwareInputs)
		return HardwareInput();
	return _hardwareInputs->findHardwareInput(event);
}

void Keymapper::clearAxisStates() {
	for (uint i = 0; i < kAxisCount; i++)
		_joystickAxisPreviouslyPressed[i] = false;
}

Keymap::MatchKind Keymapper::collectActions(Keymap::KeymapType type, const Event &event,
                                            Keymap::ActionArray &actions) const {
	Keymap::MatchKind best = Keymap::kMatchNone;
	for (Keymap *keymap : _keymaps) {
		if (!keymap->isEnabled() || keymap->getType() != type)
			continue;
		Keymap::ActionArray matched;
		const Keymap::MatchKind kind = keymap->matchEvent(event, matched);
		// Relies on the match kinds rising in value up to the exact one. A better kind replaces
		// what was gathered, an equal one adds to it and a worse one is dropped: after partial,
		// exact, exact, the actions of the two exact keymaps remain.
		if (kind > best) {
			actions = matched;
			best = kind;
		} else if (kind == best) {
			actions.push_back(matched);
		}
	}
	return best;
}

void Keymapper::watchMiddleButtonHold(const Event &event) {
	if (event.type == EVENT_MBUTTONDOWN) {
		_middleButtonPressTime = g_system->getMillis();
	} else if (event.type == EVENT_MBUTTONUP) {
		// The unsigned difference stays right if the clock wraps during the hold. A press at 5000
		// counts as long when released at 6000, but not at 5999.
		if (g_system->getMillis() - _middleButtonPressTime >= kMiddleHoldMillis) {
			Event keyboard;
			keyboard.type = EVENT_VIRTUAL_KEYBOARD;
			_delayedEventSource->queueEvent(keyboard, kOnScreenKeyboardDelayMillis);
		}
	}
}

bool Keymapper::mapEvent(const Event &ev, List<Event> &mappedEvents) {
	if (!_enabled)
		return false;

	watchMiddleButtonHold(ev);

	Keymap::ActionArray actions;
	const Keymap::MatchKind kind = collectActions(_enabledKeymapType, ev, actions);
	if (kind != Keymap::kMatchExact) {
		// A global exact match beats a partial one of the game or GUI keymaps.
		Keymap::ActionArray globalActions;
		const Keymap::MatchKind globalKind = collectActions(Keymap::kKeymapTypeGlobal, ev, globalActions);
		if (globalKind == Keymap::kMatchExact || actions.empty())
			actions = globalActions;
	}

	const InputPhase phase = phaseOf(ev);
	for (const Action *action : actions) {
		const Event mapped = makeActionEvent(action, ev, phase);
		// An action may yield nothing in this phase, such as the release of one whose event type
		// has no end.
		if (mapped.type == EVENT_INVALID)
			continue;
		// Observers keep track of the pointer even when a click becomes something else.
		if (isMouseEvent(ev) && !isMouseEvent(mapped)) {
			Event move;
			move.type = EVENT_MOUSEMOVE;
			move.mouse = ev.mouse;
			mappedEvents.push_back(move);
		}
		mappedEvents.push_back(mapped);
	}

	// Updated only now, because phaseOf had to compare this motion with the state before it.
	// Magnitudes between the two thresholds leave the state alone, and the index check keeps
	// higher axes out of the array.
	if (ev.type == EVENT_JOYAXIS_MOTION && ev.joystick.axis < kAxisCount) {
		const int32 magnitude = axisMagnitude(ev.joystick.position);
		if (magnitude > kAxisPressThreshold)
			_joystickAxisPreviouslyPressed[ev.joystick.axis] = true;
		else if (magnitude <= kAxisReleaseThreshold)
			_joystickAxisPreviouslyPressed[ev.joystick.axis] = false;
	}

	// True even when each action was dropped, as for an unwanted key repeat: a bound input counts
	// as mapped though it sends nothing.
	return !actions.empty();
}

Keymapper::InputPhase Keymapper::phaseOf(const Event &event) const {
	if (isPressEventType(event.type))
		return kPhaseStart;
	switch (event.type) {
		case EVENT_WHEELUP:
		case EVENT_WHEELDOWN:
		case EVENT_CUSTOM_BACKEND_HARDWARE:
			return kPhaseInstant;
		// Two thresholds keep a stick that trembles around one value from pressing repeatedly.
		// From rest, 17000 starts the action, 12000 is then ignored and 8190 ends it; 12000 after
		// that is ignored again.
		case EVENT_JOYAXIS_MOTION: {
			if (event.joystick.axis >= kAxisCount)
				return kPhaseIgnored;
			const int32 magnitude = axisMagnitude(event.joystick.position);
			if (!_joystickAxisPreviouslyPressed[event.joystick.axis])
				return magnitude > kAxisPressThreshold ? kPhaseStart : kPhaseIgnored;
			return magnitude <= kAxisReleaseThreshold ? kPhaseEnd : kPhaseIgnored;
		}
		default:
			return kPhaseEnd;
	}
}

// A start type missing here has no second half: its release sends nothing, and an instant input
// queues no end for it.
EventType Keymapper::endTypeOf(EventType type) {
	switch (type) {
		case EVENT_KEYDOWN:
			return EVENT_KEYUP;
		case EVENT_LBUTTONDOWN:
			return EVENT_LBUTTONUP;
		case EVENT_RBUTTONDOWN:
			return EVENT_RBUTTONUP;
		case EVENT_MBUTTONDOWN:
			return EVENT_MBUTTONUP;
		case EVENT_CUSTOM_BACKEND_ACTION_START:
			return EVENT_CUSTOM_BACKEND_ACTION_END;
		case EVENT_CUSTOM_ENGINE_ACTION_START:
			return EVENT_CUSTOM_ENGINE_ACTION_END;
		case EVENT_JOYBUTTON_DOWN:
			return EVENT_JOYBUTTON_UP;
		case EVENT_X1BUTTONDOWN:
			return EVENT_X1BUTTONUP;
		case EVENT_X2BUTTONDOWN:
			return EVENT_X2BUTTONUP;
		case EVENT_HOTSPOTS_ON:
			return EVENT_HOTSPOTS_OFF;
		default:
			return EVENT_INVALID;
	}
}

Event Keymapper::makeActionEvent(const Action *action, const Event &incoming, InputPhase phase) {
	Event event = action->event;

	// Axis actions leave before the phase is tested, because their strength must follow each
	// motion, including those that phaseOf ignores. A key or button gives full strength when
	// pressed and 0 when released.
	if (event.type == EVENT_JOYAXIS_MOTION || event.type == EVENT_CUSTOM_BACKEND_ACTION_AXIS) {
		if (incoming.type == EVENT_JOYAXIS_MOTION) {
			// Bindings are to half axes: the strength without its sign, -32768 as full.
			const int32 magnitude = axisMagnitude(incoming.joystick.position);
			event.joystick.position = (int16)(magnitude > 32767 ? 32767 : magnitude);
		} else if (phase == kPhaseStart) {
			event.joystick.position = 32767;
		} else if (phase == kPhaseEnd) {
			event.joystick.position = 0;
		}
		return event;
	}

	if (phase == kPhaseIgnored)
		return Event();
	if (incoming.type == EVENT_KEYDOWN && incoming.kbdRepeat && !action->triggerOnKeyRepeat)
		return Event();

	if (phase == kPhaseEnd) {
		event.type = endTypeOf(event.type);
	} else if (event.type == EVENT_KEYDOWN && incoming.type == EVENT_KEYDOWN) {
		event.kbdRepeat = incoming.kbdRepeat;
	}

	// A key or stick bound to a click carries no position of its own, so the click lands where the
	// pointer is now.
	if (isMouseEvent(event))
		event.mouse = isMouseEvent(incoming) ? incoming.mouse : _eventManager->getMousePos();

	if (phase == kPhaseInstant) {
		// The start goes out now and the end follows after a hold, never before it.
		const EventType endType = endTypeOf(event.type);
		// A wheel step bound to a key sends the key down now and the key up 250 ms later; bound to
		// a mouse button, the release follows after 50 ms. Either waits longer if other events are
		// already queued.
		if (endType != EVENT_INVALID) {
			Event end = event;
			end.type = endType;
			_delayedEventSource->queueEvent(end, endType == EVENT_KEYUP ? kInstantKeyHoldMillis : kInstantHoldMillis);
		}
	}
	return event;
}

} // namespace Common

#ifndef BACKENDS_KEYMAPPER_KEYMAPPER_H
#define BACKENDS_KEYMAPPER_KEYMAPPER_H

#include "backends/keymapper/keymap.h"
#include "common/events.h"
#include "common/list.h"

namespace Common {

// Events due later: the second half of an input that has no release of its own. Its
// events are not mapped again.
class DelayedEventSource : public EventSource {
public:
	DelayedEventSource() : _dueTime(0) {}

	bool pollEvent(Event &event) override;
	bool mayBeMapped() const override { return false; }

	// The delay counts from now when the queue is empty, else from the delivery of the
	// event queued before.
	void queueEvent(const Event &event, uint32 delayMillis);

private:
	struct DelayedEventsEntry {
		uint32 delayMillis;
		Event event;
		DelayedEventsEntry() : delayMillis(0) {}
		DelayedEventsEntry(uint32 d, const Event &e) : delayMillis(d), event(e) {}
	};

	List<DelayedEventsEntry> _queue;
	uint32 _dueTime; // when the front entry is due
};

// Turns the press and release of bound hardware inputs into the events of their actions.
// The event manager installs it as its dispatcher's mapper.
class Keymapper : public EventMapper {
public:
	explicit Keymapper(EventManager *eventManager);
	~Keymapper() override;
	Keymapper(const Keymapper &) = delete;
	Keymapper &operator=(const Keymapper &) = delete;

	bool mapEvent(const Event &ev, List<Event> &mappedEvents) override;

	// Both owned from now on; a null set gives the standard mouse and keyboard.
	void registerHardwareInputSet(HardwareInputSet *inputs, KeymapperDefaultBindings *backendDefaultBindings);
	// Global and GUI keymaps keep their bindings in the "keymapper" domain; owned.
	void addGlobalKeymap(Keymap *keymap);
	// A game's keymaps keep theirs in the game's domain; owned.
	void addGameKeymap(Keymap *keymap);
	void initKeymap(Keymap *keymap, ConfigManager::Domain *domain);
	void rebindKeymap(Keymap *keymap);
	void reloadAllMappings();
	void cleanupGameKeymaps();
	void clear();

	Keymap *getKeymap(const String &id) const;
	const KeymapArray &getKeymaps() const { return _keymaps; }
	void setKeymapEnabledById(const String &id, bool enabled);
	void disableGameKeymaps();
	void setEnabledKeymapType(Keymap::KeymapType type);
	Keymap::KeymapType enabledKeymapType() const { return _enabledKeymapType; }

	void setEnabled(bool enabled) { _enabled = enabled; }
	bool isEnabled() const { return _enabled; }

	HardwareInput findHardwareInput(const Event &event) const { return inputForEvent(event); }
	HardwareInput inputForEvent(const Event &event) const;
	const HardwareInputSet *getHardwareInputs() const { return _hardwareInputs; }

	void clearAxisStates();

	enum InputPhase { kPhaseIgnored = 0, kPhaseStart = 1, kPhaseEnd = 2, kPhaseInstant = 3 };

	// A long middle press opens the on-screen keyboard after the release.
	static const uint32 kMiddleHoldMillis = 1000;
	static const uint32 kOnScreenKeyboardDelayMillis = 100;
	// How long an instant input holds a key action, and any other action.
	static const uint32 kInstantKeyHoldMillis = 250;
	static const uint32 kInstantHoldMillis = 50;
	// Axis magnitudes that press and release a half axis.
	static const int32 kAxisPressThreshold = 16382;
	static const int32 kAxisReleaseThreshold = 8190;
	static const uint kAxisCount = 8;

private:
	Keymap::MatchKind collectActions(Keymap::KeymapType type, const Event &event, Keymap::ActionArray &actions) const;
	InputPhase phaseOf(const Event &event) const;
	Event makeActionEvent(const Action *action, const Event &incoming, InputPhase phase);
	void watchMiddleButtonHold(const Event &event);
	static EventType endTypeOf(EventType type);

	EventManager *_eventManager;
	HardwareInputSet *_hardwareInputs;
	KeymapperDefaultBindings *_backendDefaultBindings;
	DelayedEventSource *_delayedEventSource;
	bool _enabled;
	Keymap::KeymapType _enabledKeymapType;
	KeymapArray _keymaps;
	bool _joystickAxisPreviouslyPressed[kAxisCount];
	uint32 _middleButtonPressTime;
};

} // namespace Common

#endif

#ifndef BACKENDS_KEYMAPPER_INPUT_WATCHER_H
#define BACKENDS_KEYMAPPER_INPUT_WATCHER_H

#include "backends/keymapper/hardware-input.h"
#include "common/events.h"

namespace Common {

class Keymapper;

// Captures the next input the user presses. While it watches, the key mapper is off and the
// watcher is asked before every other observer, so the raw event is what it sees.
class InputWatcher : public EventObserver {
public:
	// Asked before the event manager's own observer (priority 0) and the graphics manager's (10).
	static const uint kObserverPriority = 999;

	InputWatcher(EventDispatcher *eventDispatcher, Keymapper *keymapper);

	void startWatching();
	void endWatching();
	bool isActive() const { return _watching; }
	// The captured input, reset to none by taking it.
	HardwareInput takeCapturedInput();

	bool notifyEvent(const Event &event) override;

private:
	EventDispatcher *_dispatcher;
	Keymapper *_mapper;
	bool _watching;
	HardwareInput _hwInput;
};

} // namespace Common

#endif

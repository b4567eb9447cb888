/*
 * Records one hardware input for rebinding: startWatching turns the mapper off and registers the
 * observer, notifyEvent fills _hwInput from the first event the mapper can name, and endWatching
 * undoes both steps. The result stays in _hwInput until takeCapturedInput collects it.
 */
#include "backends/keymapper/input-watcher.h"

#include "backends/keymapper/keymapper.h"

#include <cassert>

namespace Common {

InputWatcher::InputWatcher(EventDispatcher *eventDispatcher, Keymapper *keymapper)
    : _dispatcher(eventDispatcher), _mapper(keymapper), _watching(false) {}

void InputWatcher::startWatching() {
	assert(!_watching);
	// An earlier result must have been taken by now, since notifyEvent also insists on an empty
	// _hwInput.
	assert(_hwInput.type == kHardwareInputTypeInvalid);
	_mapper->setEnabled(false);
	_dispatcher->registerObserver(this, kObserverPriority, false);
	_watching = true;
}

void InputWatcher::endWatching() {
	_mapper->setEnabled(true);
	_dispatcher->unregisterObserver(this);
	_watching = false;
}

HardwareInput InputWatcher::takeCapturedInput() {
	HardwareInput input = _hwInput;
	_hwInput = HardwareInput();
	return input;
}

bool InputWatcher::notifyEvent(const Event &event) {
	assert(_watching);
	assert(_hwInput.type == kHardwareInputTypeInvalid);
	// Taken on release, with the modifiers still held then.
	if (isPressEventType(event.type))
		return true;
	switch (event.type) {
		case EVENT_KEYUP:
		case EVENT_LBUTTONUP:
		case EVENT_RBUTTONUP:
		// The wheel has no release event, so a single notch is captured at once.
		case EVENT_WHEELUP:
		case EVENT_WHEELDOWN:
		case EVENT_MBUTTONUP:
		case EVENT_JOYAXIS_MOTION:
		case EVENT_JOYBUTTON_UP:
		case EVENT_CUSTOM_BACKEND_HARDWARE:
		case EVENT_X1BUTTONUP:
		case EVENT_X2BUTTONUP: {
			// An input without a table row, or an axis moved too little, leaves the capture running.
			const HardwareInput input = _mapper->inputForEvent(event);
			if (input.type != kHardwareInputTypeInvalid) {
				_hwInput = input;
				endWatching();
			}
			return true;
		}
		// Other events, such as mouse movement, go on to the remaining observers.
		default:
			return false;
	}
}

} // namespace Common

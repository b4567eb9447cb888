#ifndef BACKENDS_KEYMAPPER_ACTION_H
#define BACKENDS_KEYMAPPER_ACTION_H

#include "common/events.h"
#include "common/str-array.h"
#include "common/ustr.h"

namespace Common {

// Something the user can trigger through a bound input, and the event it emits. Owned by
// the keymap it is added to.
struct Action {
	// Stable within its keymap; the text is not copied, so it must outlive the action.
	const char *id;
	U32String description;
	// What the action emits; type 0 (no event) until the creator fills it.
	Event event;
	// Hardware-input ids bound when the configuration holds nothing for the action.
	StringArray defaultInputs;
	// Whether auto-repeated key presses trigger it again.
	bool triggerOnKeyRepeat;

	Action(const char *i, const U32String &des);

	// Appends the id unless it is empty or already there.
	void addDefaultInputMapping(const String &hwId);

	void setEvent(const Event &evt) { event = evt; }
	void setEvent(EventType type) {
		event = Event();
		event.type = type;
	}
	void setKeyEvent(const KeyState &key) {
		event = Event();
		event.type = EVENT_KEYDOWN;
		event.kbd = key;
	}
	void setCustomEngineActionEvent(uint32 customType) {
		event = Event();
		event.type = EVENT_CUSTOM_ENGINE_ACTION_START;
		event.customType = customType;
	}
	void setCustomBackendActionEvent(uint32 customType) {
		event = Event();
		event.type = EVENT_CUSTOM_BACKEND_ACTION_START;
		event.customType = customType;
	}
	void setCustomBackendActionAxisEvent(uint32 customType) {
		event = Event();
		event.type = EVENT_CUSTOM_BACKEND_ACTION_AXIS;
		event.customType = customType;
	}
};

} // namespace Common

#endif

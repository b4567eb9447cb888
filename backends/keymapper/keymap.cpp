/*
 * Holds the link between actions and hardware inputs in _hwActionMap, which maps one input to
 * every action it triggers. loadMappings fills the map from the configuration or from defaults,
 * matchEvent turns an event into a lookup key and reads it, and storeMappings writes back only
 * what differs from the defaults. The config domain and the input set must be attached before
 * loading.
 */
#include "backends/keymapper/keymap.h"

#include "common/algorithm.h"
#include "common/config-keys.h"
#include "common/debug.h"
#include "common/textconsole.h"
#include "common/tokenizer.h"

#include <cassert>
#include <cstring>

namespace Common {

// The flags that partial matching may ignore; any flag outside this mask still has to agree.
static const byte kModifierMask = KBD_CTRL | KBD_ALT | KBD_SHIFT | KBD_META;

Keymap::Keymap(KeymapType type, const String &id, const U32String &description)
    : _type(type), _id(id), _description(description), _partialMatchAllowed(true), _enabled(true),
      _configDomain(nullptr), _hardwareInputSet(nullptr), _backendDefaultBindings(nullptr) {}

Keymap::Keymap(KeymapType type, const String &id, const String &description)
    : Keymap(type, id, U32String(description, kUtf8)) {}

Keymap::Keymap(KeymapType type, const String &id, const char *description)
    : Keymap(type, id, U32String(description, kUtf8)) {}

Keymap::~Keymap() {
	// Actions belong to the keymap, so pointers got from getActions or matchEvent die with it. The
	// attached domain, input set and default bindings are left alone.
	for (Action *action : _actions)
		delete action;
}

void Keymap::addAction(Action *action) {
	// Ids must be unique because they form the configuration key: two actions with one id would
	// overwrite each other's stored binding.
	if (actionById(action->id))
		error("Action with id %s already in KeyMap", action->id);
	_actions.push_back(action);
}

Action *Keymap::actionById(const char *id) const {
	for (Action *action : _actions) {
		if (strcmp(action->id, id) == 0)
			return action;
	}
	return nullptr;
}

void Keymap::bindInput(Action *action, const HardwareInput &input) {
	// Creates an empty list when the input is new. Several actions may share one input, but each
	// is listed once, which unbindAction relies on when it stops at the first hit.
	ActionArray &actions = _hwActionMap[input];
	for (Action *bound : actions) {
		if (bound == action)
			return;
	}
	actions.push_back(action);
}

void Keymap::registerMappings(Action *action, const StringArray &hwInputIds) {
	assert(_hardwareInputSet);
	for (const String &id : hwInputIds) {
		HardwareInput input = _hardwareInputSet->findHardwareInput(id);
		if (input.type == kHardwareInputTypeInvalid) {
			debug(1, "HardwareInput with ID '%s' not known", id.c_str());
			continue;
		}
		bindInput(action, input);
	}
}

void Keymap::unbindAction(Action *action) {
	for (HardwareActionMap::iterator it = _hwActionMap.begin(); it != _hwActionMap.end();) {
		ActionArray &actions = it->_value;
		for (uint i = 0; i < actions.size(); i++) {
			if (actions[i] == action) {
				actions.remove_at(i);
				break;
			}
		}
		// The iterator moves on before the erase, so the loop never advances from a removed entry.
		// Dropping empty lists keeps only inputs that still trigger something.
		HardwareActionMap::iterator current = it;
		++it;
		if (current->_value.empty())
			_hwActionMap.erase(current);
	}
}

void Keymap::restoreDefaultMapping(Action *action) {
	// registerMappings only adds, so without this step the user's old inputs would stay bound
	// beside the defaults. The configuration changes only at the next storeMappings.
	unbindAction(action);
	registerMappings(action, defaultInputIdsOf(action));
}

Array<HardwareInput> Keymap::inputsOfAction(const Action *action) const {
	Array<HardwareInput> inputs;
	for (HardwareActionMap::const_iterator it = _hwActionMap.begin(); it != _hwActionMap.end(); ++it) {
		for (const Action *bound : it->_value) {
			if (bound == action) {
				inputs.push_back(it->_key);
				break;
			}
		}
	}
	// Hash map order is arbitrary; sorting gives the stored string and any listing a stable order.
	Common::sort(inputs.begin(), inputs.end(), [](const HardwareInput &a, const HardwareInput &b) {
		if (a.type != b.type)
			return a.type < b.type;
		return strcmp(a.id.c_str(), b.id.c_str()) < 0;
	});
	return inputs;
}

StringArray Keymap::defaultInputIdsOf(const Action *action) const {
	StringArray ids;
	// The backend's entry for this keymap wins over its standard one, and both win over the
	// action's own list. An entry with an empty list counts as found, so a backend can leave an
	// action unbound by default.
	if (_backendDefaultBindings) {
		if (_backendDefaultBindings->findDefaultBinding(_id, action->id, ids))
			return ids;
		if (_backendDefaultBindings->findDefaultBinding("standard-actions", action->id, ids))
			return ids;
	}
	return action->defaultInputs;
}

void Keymap::appendActionsOf(const HardwareInput &input, ActionArray &actions) const {
	// A const find is used so that looking up an unbound input adds no entry to the map.
	HardwareActionMap::const_iterator it = _hwActionMap.find(input);
	if (it != _hwActionMap.end())
		actions.push_back(it->_value);
}

Keymap::MatchKind Keymap::matchEvent(const Event &event, ActionArray &actions) const {
	switch (event.type) {
		case EVENT_KEYDOWN:
		case EVENT_KEYUP: {
			const KeyState normalized = KeyboardHardwareInputSet::lookupKeyState(event.kbd);
			// The id and description can stay empty because map equality compares only type, code,
			// key code and flags.
			HardwareInput exact = HardwareInput::createKeyboard("", normalized, U32String());
			exact.keyState.ascii = 0;
			appendActionsOf(exact, actions);
			if (!actions.empty())
				return kMatchExact;

			// Without a held modifier there is nothing to ignore, so the exact lookup was the last
			// word.
			if (!_partialMatchAllowed || !(normalized.flags & kModifierMask))
				return kMatchNone;

			// A binding with fewer modifiers, such as C+a for Ctrl+Shift+a.
			for (HardwareActionMap::const_iterator it = _hwActionMap.begin(); it != _hwActionMap.end(); ++it) {
				const HardwareInput &input = it->_key;
				if (input.type != kHardwareInputTypeKeyboard || input.keyState.keycode != normalized.keycode)
					continue;
				const byte flags = input.keyState.flags;
				// Skips bindings without modifiers, left to the bare lookup below, and those
				// needing a modifier that is not held. With Ctrl+Shift held, C+a passes, while
				// C+A+a fails because Alt remains after masking.
				if (!(flags & kModifierMask) || (flags & ~normalized.flags))
					continue;
				actions.push_back(it->_value);
				return kMatchPartial;
			}

			// Last resort: the key with its modifiers removed, so Shift+a reaches an action bound
			// to plain a.
			HardwareInput bare = exact;
			bare.keyState.flags = normalized.flags & ~kModifierMask;
			appendActionsOf(bare, actions);
			return actions.empty() ? kMatchNone : kMatchPartial;
		}
		case EVENT_JOYAXIS_MOTION: {
			const uint8 axis = event.joystick.axis;
			// A centred axis does not tell which side it came from, so the actions of both halves
			// are reported. For axis 1 these are codes 3 and 2.
			if (event.joystick.position == 0) {
				appendActionsOf(HardwareInput::createJoystickHalfAxis("", axis, true, U32String()), actions);
				appendActionsOf(HardwareInput::createJoystickHalfAxis("", axis, false, U32String()), actions);
			} else {
				appendActionsOf(
				    HardwareInput::createJoystickHalfAxis("", axis, event.joystick.position > 0, U32String()), actions);
			}
			break;
		}
		case EVENT_JOYBUTTON_DOWN:
		case EVENT_JOYBUTTON_UP:
			appendActionsOf(HardwareInput::createJoystickButton("", event.joystick.button, U32String()), actions);
			break;
		case EVENT_CUSTOM_BACKEND_HARDWARE:
			appendActionsOf(HardwareInput::createCustom("", event.customType, U32String()), actions);
			break;
		default: {
			const int code = mouseButtonCodeOf(event.type);
			// Zero is a valid code, the left button; only -1 means that the event belongs to no
			// button.
			if (code >= 0)
				appendActionsOf(HardwareInput::createMouse("", (uint8)code, U32String()), actions);
			break;
		}
	}
	return actions.empty() ? kMatchNone : kMatchExact;
}

String Keymap::getConfigKey(const Action *action) const {
	return Settings::kKeymapFamily.prefix + _id + "_" + action->id;
}

void Keymap::loadMappings() {
	assert(_configDomain);
	assert(_hardwareInputSet);
	if (_actions.empty())
		return;

	// Bindings are rebuilt from scratch, so any change not yet stored is lost here.
	_hwActionMap.clear();
	for (Action *action : _actions) {
		const String key = getConfigKey(action);
		String value;
		// A key that is present but empty yields no ids and leaves the action unbound on purpose;
		// only a missing key brings in the defaults.
		if (_configDomain->tryGetVal(key, value)) {
			StringArray ids;
			StringTokenizer tokenizer(value, " \t\r\n\f\v");
			while (!tokenizer.empty())
				ids.push_back(tokenizer.nextToken());
			registerMappings(action, ids);
		} else {
			registerMappings(action, defaultInputIdsOf(action));
		}
	}
}

void Keymap::storeMappings() {
	if (!_configDomain)
		return;
	for (Action *action : _actions) {
		const Array<HardwareInput> inputs = inputsOfAction(action);
		const String key = getConfigKey(action);
		// Default bindings are not written, and a stale key is erased, so the action follows the
		// defaults again at the next load. An action stripped of its default inputs is stored as
		// an empty string instead.
		if (sameAsDefaults(inputs, defaultInputIdsOf(action))) {
			if (_configDomain->contains(key))
				_configDomain->erase(key);
			continue;
		}
		String value;
		for (uint i = 0; i < inputs.size(); i++) {
			if (i > 0)
				value += " ";
			value += inputs[i].id;
		}
		_configDomain->setVal(key, value);
	}
}

bool Keymap::sameAsDefaults(const Array<HardwareInput> &inputs, const StringArray &defaults) const {
	// Defaults the input set does not know are left out of the count, as they could never be
	// bound. With defaults a, b and one unknown id, inputs a and b give 2, 2 and 2, hence equal; a
	// further input c makes the size 3 and the result false.
	uint valid = 0, matching = 0;
	for (const String &id : defaults) {
		if (!_hardwareInputSet)
			break;
		const HardwareInput input = _hardwareInputSet->findHardwareInput(id);
		if (input.type == kHardwareInputTypeInvalid)
			continue;
		valid++;
		for (const HardwareInput &bound : inputs) {
			if (bound.id == input.id) {
				matching++;
				break;
			}
		}
	}
	return valid == matching && valid == inputs.size();
}

} // namespace Common

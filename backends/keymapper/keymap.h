#ifndef BACKENDS_KEYMAPPER_KEYMAP_H
#define BACKENDS_KEYMAPPER_KEYMAP_H

#include "backends/keymapper/action.h"
#include "backends/keymapper/hardware-input.h"
#include "common/array.h"
#include "common/config-manager.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/str-array.h"

namespace Common {

// Bindings a backend gives in place of the actions' own defaults, keyed by keymap id +
// "_" + action id, or "standard-actions_" + action id for an action of every keymap.
class KeymapperDefaultBindings : public HashMap<String, StringArray> {
public:
	void setDefaultBinding(const String &keymapId, const String &actionId, const StringArray &hwInputIds) {
		setVal(keymapId + "_" + actionId, hwInputIds);
	}
	bool findDefaultBinding(const String &keymapId, const String &actionId, StringArray &out) const {
		const_iterator it = find(keymapId + "_" + actionId);
		if (it == end())
			return false;
		out = it->_value;
		return true;
	}
};

// A named group of actions with the binding of hardware inputs to them, kept in the
// configuration under "keymap_" + keymap id + "_" + action id.
class Keymap {
public:
	enum KeymapType { kKeymapTypeGlobal = 0, kKeymapTypeGui = 1, kKeymapTypeGame = 2 };

	enum MatchKind { kMatchNone = 0, kMatchPartial = 1, kMatchExact = 2 };

	typedef Array<Action *> ActionArray;

	Keymap(KeymapType type, const String &id, const U32String &description);
	Keymap(KeymapType type, const String &id, const String &description);
	Keymap(KeymapType type, const String &id, const char *description);
	~Keymap();
	Keymap(const Keymap &) = delete;
	Keymap &operator=(const Keymap &) = delete;

	// Takes ownership. A second action of the same id is a programming error: fatal.
	void addAction(Action *action);
	Action *actionById(const char *id) const;

	void attachConfigDomain(ConfigManager::Domain *configDomain) { _configDomain = configDomain; }
	void attachHardwareInputSet(HardwareInputSet *hardwareInputSet) { _hardwareInputSet = hardwareInputSet; }
	void attachDefaultBindings(const KeymapperDefaultBindings *backendDefaultBindings) {
		_backendDefaultBindings = backendDefaultBindings;
	}

	void bindInput(Action *action, const HardwareInput &input);
	// Binds every id the input set knows; unknown ones are skipped with a debug line.
	void registerMappings(Action *action, const StringArray &hwInputIds);
	void unbindAction(Action *action);
	void restoreDefaultMapping(Action *action);

	// Bound inputs by type, then by id in byte order.
	Array<HardwareInput> inputsOfAction(const Action *action) const;
	StringArray defaultInputIdsOf(const Action *action) const;

	// Appends the actions the event triggers to actions (passed empty).
	MatchKind matchEvent(const Event &event, ActionArray &actions) const;

	void loadMappings();
	void saveMappings() { storeMappings(); }
	void storeMappings();
	bool sameAsDefaults(const Array<HardwareInput> &inputs, const StringArray &defaults) const;

	KeymapType getType() const { return _type; }
	const String &getId() const { return _id; }
	const U32String &getDescription() const { return _description; }
	const ActionArray &getActions() const { return _actions; }
	bool isEnabled() const { return _enabled; }
	void setEnabled(bool enabled) { _enabled = enabled; }
	void setPartialMatchAllowed(bool partialMatchAllowed) { _partialMatchAllowed = partialMatchAllowed; }
	void setAllowPartialMatch(bool allow) { _partialMatchAllowed = allow; }
	ConfigManager::Domain *getConfigDomain() const { return _configDomain; }

	// The configuration key of an action's binding.
	String getConfigKey(const Action *action) const;

private:
	typedef HashMap<HardwareInput, ActionArray, HardwareInput_Hash, HardwareInput_EqualTo> HardwareActionMap;

	void appendActionsOf(const HardwareInput &input, ActionArray &actions) const;

	KeymapType _type;
	String _id;
	U32String _description;
	bool _partialMatchAllowed;
	bool _enabled;
	ActionArray _actions;
	HardwareActionMap _hwActionMap;
	ConfigManager::Domain *_configDomain;
	HardwareInputSet *_hardwareInputSet;
	const KeymapperDefaultBindings *_backendDefaultBindings;
};

typedef Array<Keymap *> KeymapArray;

} // namespace Common

#endif

#include "common/config-keys.h"

#include "common/config-manager.h"

namespace Common {
namespace Settings {

#define COMMON_CONFIG_KEY_ADDRESS(id, text, type, def, registered, gameMaySet) &id,
const ConfigKey *const kAllKeys[] = {COMMON_CONFIG_KEYS(COMMON_CONFIG_KEY_ADDRESS)};
#undef COMMON_CONFIG_KEY_ADDRESS
const uint kAllKeysCount = ARRAYSIZE(kAllKeys);

const ConfigKeyFamily *const kAllFamilies[] = {&kKeymapFamily, &kFoldedGroupsFamily};
const uint kAllFamiliesCount = ARRAYSIZE(kAllFamilies);

const ConfigKey *findKey(const String &name) {
	for (const ConfigKey *key : kAllKeys)
		if (name.equalsIgnoreCase(key->name))
			return key;
	return nullptr;
}

const ConfigKeyFamily *findFamily(const String &name) {
	for (const ConfigKeyFamily *family : kAllFamilies)
		if (name.hasPrefixIgnoreCase(family->prefix))
			return family;
	return nullptr;
}

bool gameMaySet(const String &name) {
	if (findFamily(name))
		return false;
	const ConfigKey *key = findKey(name);
	return !key || (key->gameMaySet && !key->holdsPath());
}

void registerStartDefaults(ConfigManager &cfg) {
	for (const ConfigKey *key : kAllKeys)
		if (key->registered == ConfigDefault::kAtStart)
			cfg.registerDefault(*key);
}

} // namespace Settings
} // namespace Common

/*
 * Turns the key table into arrays searched at run time, and answers name lookups, range clamping
 * and script permission from them. Names are matched ignoring case by linear scan, with the first
 * match winning. The permission check builds on both name lookups, and start-up registration walks
 * the same key array.
 */
#include "common/config-keys.h"

#include "common/config-manager.h"

namespace Common {

String ConfigKey::defaultText() const {
	switch (defaultValue.kind) {
		case ConfigDefaultValue::kText:
			return String(defaultValue.text);
		case ConfigDefaultValue::kNumber:
			return String::format("%i", defaultValue.number);
		case ConfigDefaultValue::kFlag:
			return String(defaultValue.flag ? "true" : "false");
		case ConfigDefaultValue::kNone:
			break;
	}
	// A key without a default gives the same empty text as one whose default is "".
	return String();
}

namespace Settings {

#define COMMON_CONFIG_KEY_ADDRESS(id, text, type, def, registered, gameMaySet) &id,
const ConfigKey *const kAllKeys[] = {COMMON_CONFIG_KEYS(COMMON_CONFIG_KEY_ADDRESS)};
#undef COMMON_CONFIG_KEY_ADDRESS
const uint kAllKeysCount = ARRAYSIZE(kAllKeys);

const ConfigKeyFamily *const kAllFamilies[] = {&kKeymapFamily, &kFoldedGroupsFamily};
const uint kAllFamiliesCount = ARRAYSIZE(kAllFamilies);

const ConfigRange kGameNumberRanges[] = {
    {&kMusicVolume, 0, 256},  // the volume sliders, up to the mixer's full volume
    {&kSfxVolume, 0, 256},    // the volume sliders
    {&kSpeechVolume, 0, 256}, // the volume sliders
    {&kTalkspeed, 0, 255},    // the subtitle speed slider
};
const uint kGameNumberRangesCount = ARRAYSIZE(kGameNumberRanges);

// Matches by address, so pass the declared key itself: a copy would come back unclamped. For
// kMusicVolume, 300 gives 256 and -5 gives 0.
int clampToRange(const ConfigKey &key, int value) {
	for (const ConfigRange &range : kGameNumberRanges)
		if (range.key == &key)
			return value < range.min ? range.min : value > range.max ? range.max : value;
	return value;
}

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
	// Judged as the file's reader will take the key at the next start.
	const String asRead = ConfigManager::keyAsRead(name);
	// Families go first: findKey knows no computed names, so "keymap_x" would otherwise pass below
	// as an undeclared key.
	if (findFamily(asRead))
		return false;
	const ConfigKey *key = findKey(asRead);
	return !key || (key->gameMaySet && !key->holdsPath());
}

void registerStartDefaults(ConfigManager &cfg) {
	for (const ConfigKey *key : kAllKeys)
		if (key->registered == ConfigDefault::kAtStart)
			cfg.registerDefault(*key);
}

} // namespace Settings
} // namespace Common

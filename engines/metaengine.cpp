#include "engines/metaengine.h"

#include "common/config-manager.h"
#include "engines/engine.h"

bool MetaEngine::createThumbnail(Graphics::Surface & /*thumb*/) {
	// The thumbnail maker of the screen is not in the program yet.
	return false;
}

ExtraGuiOptions MetaEngine::getExtraGuiOptions(const Common::String & /*target*/) const {
	return ExtraGuiOptions();
}

void MetaEngine::deleteInstance(Engine *engine, const DetectedGame & /*gameDescriptor*/,
                                const void * /*meDescriptor*/) {
	delete engine;
}

int MetaEngine::getMaximumSaveSlot() const {
	return hasFeature(kMetaFeatureExtendedSaves) ? 99 : 0;
}

Common::String MetaEngine::getSavegameFile(int saveGameIdx, const char *target) const {
	if (!target)
		target = getName();
	const bool simple = hasFeature(kMetaFeatureSimpleSaveNames);
	if (saveGameIdx == kSaveFilePatternSlot)
		return Common::String::format(simple ? "%s.###" : "%s.s##", target);
	return Common::String::format(simple ? "%s.%03d" : "%s.s%02d", target, saveGameIdx);
}

Common::KeymapArray MetaEngine::initKeymaps(const char * /*target*/) const {
	return Common::KeymapArray();
}

void MetaEngine::registerDefaultSettings(const Common::String & /*target*/) const {
	const ExtraGuiOptions options = getExtraGuiOptions(Common::String());
	for (uint i = 0; i < options.size(); ++i)
		ConfMan.registerDefault(options[i].configKey, options[i].defaultState);
}

int MetaEngine::getAchievementsPlatform(const Common::String &target) const {
	const Common::String extra = ConfMan.get("extra", target);
	if (extra.contains("GOG"))
		return 1;
	if (extra.contains("Steam"))
		return 0;
	return -1;
}

bool MetaEngine::hasFeature(MetaEngineFeature f) const {
	return f >= kMetaFeatureListSaves && f <= kMetaFeatureExtendedSaves;
}

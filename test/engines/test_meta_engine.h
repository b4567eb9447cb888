/*
 * Lets a test script what an engine reports about itself: the public fields hold the answers and
 * the overrides read them at each call, so a change in mid-test shows at the next query.
 */
#ifndef TEST_ENGINES_TEST_META_ENGINE_H
#define TEST_ENGINES_TEST_META_ENGINE_H

// A meta engine with the framework's defaults, whose features and answers a test sets.

#include "engines/metaengine.h"

namespace EngineTest {

class Meta : public MetaEngine {
public:
	const char *getName() const override { return "meta"; }
	Common::Error createInstance(OSystem *, Engine **, const DetectedGame &, const void *) override {
		return Common::kUnsupportedGameidError;
	}
	// The two save features come from the fields; the base class decides the others.
	bool hasFeature(MetaEngineFeature f) const override {
		if (f == kMetaFeatureSimpleSaveNames)
			return simpleNames;
		if (f == kMetaFeatureExtendedSaves)
			return extended;
		return MetaEngine::hasFeature(f);
	}
	int getAutosaveSlot() const override { return autosave; }
	ExtraGuiOptions getExtraGuiOptions(const Common::String &) const override { return options; }
	const AchievementsGameEntry *getAchievementsInfo() const override { return achievements; }

	bool simpleNames = false;
	bool extended = true;
	int autosave = 0;
	ExtraGuiOptions options;
	// Borrowed and never freed here, so the entry must outlive its readers.
	const AchievementsGameEntry *achievements = nullptr;
};

} // namespace EngineTest

#endif

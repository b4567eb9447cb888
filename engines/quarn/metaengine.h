#ifndef ENGINES_QUARN_METAENGINE_H
#define ENGINES_QUARN_METAENGINE_H

// The run-time half of the adventure engine's plug-in: creates the engine of a target's
// version class and answers for the engine while it is not running.

#include "engines/metaengine.h"
#include "engines/quarn/detection/detection.h"

#include <functional>

class QuarnMetaEngine : public MetaEngine {
public:
	// The checksum table may be another than the built-in one, for tests.
	explicit QuarnMetaEngine(const Quarn::MD5Table *table = nullptr);

	static MetaEngine *create() { return new QuarnMetaEngine(); }

	const char *getName() const override { return "quarn"; }
	Common::Error createInstance(OSystem *syst, Engine **engine, const DetectedGame &gameDescriptor,
	                             const void *meDescriptor) override;
	SaveStateList listSaves(const char *target) const override;
	int getMaximumSaveSlot() const override { return 99; }
	bool removeSaveState(const char *target, int slot) const override;
	SaveStateDescriptor querySaveMetaInfos(const char *target, int slot) const override;
	Common::KeymapArray initKeymaps(const char *target) const override;
	ExtraGuiOptions getExtraGuiOptions(const Common::String &target) const override;
	void registerDefaultSettings(const Common::String &target) const override;
	GUI::OptionsContainerWidget *buildEngineOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
	                                                      const Common::String &target) const override;
	bool hasFeature(MetaEngineFeature f) const override;

	// Settles on one candidate for the active target and writes its options back; the steps
	// of createInstance before an engine class is picked. Fills the record on success.
	Common::Error chooseGame(Quarn::DetectorResult &chosen) const;

	// The damaged fan translation that is refused; the room file's checksum is asked only when
	// the detected game matches.
	static bool isBrokenFanTranslation(const Quarn::DetectorResult &dr,
	                                   const std::function<Common::String()> &digestOfRoom7);

private:
	const Quarn::MD5Table *_table;
};

#endif

#ifndef ENGINES_METAENGINE_H
#define ENGINES_METAENGINE_H

// The two halves of an engine plug-in: detection names the engine and identifies games;
// the meta engine creates the engine object and answers for an engine that is not running.

#include "base/plugins.h"
#include "common/array.h"
#include "common/error.h"
#include "common/fs.h"
#include "common/str.h"
#include "common/system.h"
#include "engines/game.h"
#include "engines/savestate.h"

class Engine;
struct ExtendedSaveHeader;

namespace Common {
struct DebugChannelDef;
} // namespace Common

namespace Graphics {
struct Surface;
} // namespace Graphics

namespace GUI {
class GuiObject;
class OptionsContainerWidget;
} // namespace GUI

// One extra option of an engine: a checkbox in its options tab, stored as a boolean setting.
struct ExtraGuiOption {
	const char *label;
	const char *tooltip;
	const char *configKey;
	bool defaultState;
	byte groupId;
	byte groupLeaderId;
};

typedef Common::Array<ExtraGuiOption> ExtraGuiOptions;

// A row of an engine's achievements table; the table ends with a null game id.
struct AchievementsGameEntry {
	const char *gameId;
	int platform; // 0 Steam, 1 GOG
	const char *appId;
};

struct AchievementsGameInfo {
	int platform = -1; // -1: none
	Common::String appId;
};

// The string with a backslash before every double quote and backslash; null gives "".
Common::String escapeQuotedString(const char *s);

// The slot value that asks getSavegameFile for the pattern of all of a target's saves.
enum { kSaveFilePatternSlot = -99 };

// Detection: names the engine and identifies games.
class MetaEngineDetection : public PluginObject {
public:
	~MetaEngineDetection() override {}

	const char *getName() const override = 0;
	virtual const char *getEngineName() const = 0;
	virtual const char *getOriginalCopyright() const = 0;
	virtual PlainGameList getSupportedGames() const = 0;
	virtual PlainGameDescriptor findGame(const char *gameId) const = 0;
	// Fills the game of the active target and the engine's own descriptor.
	virtual Common::Error identifyGame(DetectedGame &game, const void **descriptor) = 0;
	virtual DetectedGames detectGames(const Common::FSList &fslist, uint32 skipADFlags = 0,
	                                  bool skipIncomplete = false) = 0;
	virtual uint getMD5Bytes() const = 0;
	virtual int getGameVariantCount() const { return 0; }
	virtual void dumpDetectionEntries() const {}
	// The engine's channels, ended by an empty row; null when it has none.
	virtual const Common::DebugChannelDef *getDebugChannels() const { return nullptr; }
};

// Creates the engine object and answers for it while it is not running.
class MetaEngine : public PluginObject {
public:
	// Feature codes of hasFeature.
	enum MetaEngineFeature {
		kMetaFeatureListSaves = 0,
		kMetaFeatureLoadAtStart = 1,
		kMetaFeatureDeleteSave = 2,
		kMetaFeatureSaveMetaInfo = 3,
		kMetaFeatureSaveThumbnail = 4,
		kMetaFeatureSaveDate = 5,
		kMetaFeatureSavePlayTime = 6,
		kMetaFeatureSimpleSaveNames = 7,
		kMetaFeatureExtendedSaves = 8
	};

	~MetaEngine() override {}

	const char *getName() const override = 0;
	virtual bool createThumbnail(Graphics::Surface &thumb);
	virtual ExtraGuiOptions getExtraGuiOptions(const Common::String &target) const;
	virtual Common::Error createInstance(OSystem *syst, Engine **engine, const DetectedGame &gameDescriptor,
	                                     const void *meDescriptor) = 0;
	virtual void deleteInstance(Engine *engine, const DetectedGame &gameDescriptor, const void *meDescriptor);
	virtual SaveStateList listSaves(const char *target) const;
	virtual int getAutosaveSlot() const { return 0; }
	virtual int getMaximumSaveSlot() const;
	virtual bool removeSaveState(const char *target, int slot) const;
	// An empty descriptor (slot -1) when the save cannot be read.
	virtual SaveStateDescriptor querySaveMetaInfos(const char *target, int slot) const;
	// The save-file name of a slot, or with kSaveFilePatternSlot the pattern of all of them.
	virtual Common::String getSavegameFile(int saveGameIdx, const char *target = nullptr) const;
	virtual Common::KeymapArray initKeymaps(const char *target) const;
	// The game keymap "engine-default" that initKeymaps gives by default.
	static Common::Keymap *createDefaultKeymap();
	virtual void registerDefaultSettings(const Common::String &target) const;
	// The engine's tab of the options dialogs, or null for none; the caller owns it.
	virtual GUI::OptionsContainerWidget *buildEngineOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
	                                                              const Common::String &target) const;
	virtual int getAchievementsPlatform(const Common::String &target) const;
	virtual AchievementsGameInfo initAchievements(const Common::String &target) const;
	virtual const AchievementsGameEntry *getAchievementsInfo() const { return nullptr; }
	virtual bool hasFeature(MetaEngineFeature f) const;

	// The saves for a save dialog: with forSaving, a placeholder takes a free autosave slot.
	SaveStateList listSavesWithAutosave(const char *target, bool forSaving) const;
	// The lowest slot, not the autosave slot, without a save file; -1 when all are taken.
	int findFreeSaveSlot(const char *target) const;
	bool copySaveFileToFreeSlot(const char *target, int slot) const;

	// The extended save header (engines/save_header.h). The writers append the block at the
	// stream's position; the trailer is that position plus baseOffset.
	void writeExtendedHeader(Common::WriteStream *out, uint32 playtime, const Common::String &desc,
	                         bool isAutosave = false);
	void writeExtendedHeaderAt(Common::WriteStream *out, uint32 playtime, const Common::String &desc, bool isAutosave,
	                           uint32 baseOffset);
	// True when a block was found; the stream's position is kept whatever the result.
	static bool readExtendedHeader(Common::SeekableReadStream *in, ExtendedSaveHeader *header,
	                               bool skipThumbnail = true);
	static void applyExtendedHeader(const ExtendedSaveHeader &header, SaveStateDescriptor &desc);
	static void setDefaultExtendedHeader(ExtendedSaveHeader &header);
	static void getExtendedHeaderDate(uint32 date, uint16 &year, uint8 &month, uint8 &day);
	static void getExtendedHeaderTime(uint16 time, uint8 &hour, uint8 &minutes);
};

#endif

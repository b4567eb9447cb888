#ifndef ENGINES_GAME_H
#define ENGINES_GAME_H

// The records that carry a game from detection to a target and to its engine.

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/language.h"
#include "common/path.h"
#include "common/platform.h"
#include "common/str.h"
#include "common/ustr.h"

// One row of an engine's game-id table; a table ends with a row whose gameId is null.
struct PlainGameDescriptor {
	const char *gameId;
	const char *description;

	static PlainGameDescriptor empty() {
		PlainGameDescriptor pgd = {nullptr, nullptr};
		return pgd;
	}
	static PlainGameDescriptor none() { return empty(); }
	static PlainGameDescriptor of(const char *gameId, const char *description) {
		PlainGameDescriptor pgd = {gameId, description};
		return pgd;
	}
	static PlainGameDescriptor make(const char *gameId, const char *description) { return of(gameId, description); }
};

typedef Common::Array<PlainGameDescriptor> PlainGameList;

// The first row whose game id equals the id (any case), or null.
const PlainGameDescriptor *findPlainGameDescriptor(const char *gameid, const PlainGameDescriptor *list);

// A game id with the engine it belongs to.
struct QualifiedGameDescriptor {
	Common::String engineId;
	Common::String gameId;
	Common::String description;

	QualifiedGameDescriptor() {}
	QualifiedGameDescriptor(const char *engine, const PlainGameDescriptor &pgd);
};

typedef Common::Array<QualifiedGameDescriptor> QualifiedGameList;

// Bits of FileProperties::md5Mode; 0 is the head of the plain file.
enum MD5Properties : uint32 {
	kMD5Head = 0,
	kMD5ModeTail = 1 << 1,
	kMD5ModeResourceFork = 1 << 2,
	kMD5ModeDataFork = 1 << 3,
	kMD5ModeArchive = 1 << 4,
	kMD5ModeForkMask = kMD5ModeResourceFork | kMD5ModeDataFork
};

// What detection learnt of one file.
struct FileProperties {
	int64 size;
	Common::String md5;
	uint32 md5Mode;

	FileProperties() : size(-1), md5Mode(kMD5Head) {}
};

// The mode letters of a report or cache key: "t" or "f", then "r" or "d", then "A".
Common::String md5PrefixForKey(uint32 mode);

typedef Common::HashMap<Common::Path, FileProperties, Common::Path::IgnoreCase_Hash, Common::Path::IgnoreCase_EqualTo>
    FilePropertiesMap;

enum SupportLevel : int32 {
	kSupportStable = 0,
	kSupportTesting = 1,
	kSupportUnstable = 2,
	kSupportUnsupported = 3,
	kSupportUnstableWithReason = 4
};

// One detected game.
struct DetectedGame {
	DetectedGame();
	DetectedGame(const Common::String &engine, const PlainGameDescriptor &pgd);
	// The description gets the variant suffix; the extra text is left out of it when unsupported.
	DetectedGame(const Common::String &engine, const Common::String &id, const Common::String &description,
	             Common::Language language = Common::kLangUnknown, Common::Platform platform = Common::kPlatformUnknown,
	             const Common::String &extra = Common::String(), bool unsupported = false);

	void setGUIOptions(const Common::String &options);
	void appendGUIOptions(const Common::String &str);
	const Common::String &getGUIOptions() const { return guiOptions; }

	Common::String engineId;
	bool hasUnknownFiles;
	bool selected;
	FilePropertiesMap matchedFiles;
	bool canBeAdded;
	bool isAddOn;
	Common::String gameId;
	Common::String suggestedTarget;
	Common::String description;
	Common::Language language;
	Common::Platform platform;
	Common::Path path;
	Common::String displayPath;
	Common::String extra;
	SupportLevel supportLevel;
	Common::StringMap additionalSettings;
	Common::String guiOptions;

private:
	// " (extra/platform/language)" of the parts that are present; empty when none is.
	static Common::String updateDesc(const Common::String &extra, Common::Platform platform, Common::Language language);
};

typedef Common::Array<DetectedGame> DetectedGames;

// The unknown-variant report over the games that have unknown files.
Common::U32String generateUnknownGameReport(const DetectedGames &detectedGames, bool translate, bool fullPath,
                                            uint32 wordwrapAt = 0);
Common::U32String generateUnknownGameReport(const DetectedGame &detectedGame, bool translate, bool fullPath,
                                            uint32 wordwrapAt = 0);

// The results of one detection run.
class DetectionResults {
public:
	explicit DetectionResults(const DetectedGames &detectedGames) : _detectedGames(detectedGames) {}

	DetectedGames listRecognizedGames() const;
	DetectedGames listDetectedGames() const { return _detectedGames; }
	bool hasUnknownGames() const;
	Common::U32String generateUnknownGameReport(bool translate, uint32 wordwrapAt = 0) const;

private:
	DetectedGames _detectedGames;
};

// One row of an engine's table of obsolete game ids; ends with a row whose from is null.
struct ObsoleteGameIdEntry {
	const char *from;
	const char *to;
	Common::Platform platform;
};

// The descriptor of a game id, obsolete ids included; the empty descriptor when unknown.
PlainGameDescriptor findGameID(const char *gameid, const PlainGameDescriptor *gameids,
                               const ObsoleteGameIdEntry *obsoleteList = nullptr);

namespace Engines {
// Rewrites the active target when its game id is obsolete.
void upgradeObsoleteGameId(const ObsoleteGameIdEntry *obsoleteList);
} // namespace Engines

// The address of the tracker that the unknown-variant report sends users to.
extern const char *const kBugTrackerUrl;

#endif

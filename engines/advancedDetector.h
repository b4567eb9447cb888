#ifndef ENGINES_ADVANCEDDETECTOR_H
#define ENGINES_ADVANCEDDETECTOR_H

// The table-driven detector: an engine gives a table of games, each named by its files with
// their checksums and sizes, and inherits detection in a folder, identification of a target,
// target names, table checks and the creation side of its meta engine.

#include "common/archive.h"
#include "common/array.h"
#include "common/error.h"
#include "common/fs.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/language.h"
#include "common/path.h"
#include "common/platform.h"
#include "common/singleton.h"
#include "common/str.h"
#include "engines/game.h"
#include "engines/metaengine.h"

#include <utility>

struct ADFileEntry {
	const char *fileName; // '|' first: an escaped path; "type:archive:member" in archive rows
	uint16 fileType;      // the engine's own; the detector does not read it
	const char *md5;      // null: no check; may begin with mode letters and ':'
	uint32 fileSize;      // AD_NO_SIZE: any size
};

enum { AD_NO_SIZE = 0xFFFFFFFF };

enum ADGameFlags : uint32 {
	ADGF_NO_FLAGS = 0,
	kADEntryAddOn = 1u << 15,
	kADEntryTailMD5 = 1u << 16,
	kADEntryTargetFromExtra = 1u << 17,
	kADEntryUnstable = 1u << 18,
	kADEntryTesting = 1u << 19,
	kADEntryUnsupported = 1u << 21,
	kADEntryUnstableWithReason = 1u << 22,
	kADEntryAlsoEnglish = 1u << 23,
	kADEntryResourceForkMD5 = 1u << 24,
	kADEntryExtraAsTitle = 1u << 25,
	kADEntryNoLanguageSuffix = 1u << 26,
	kADEntryNoPlatformSuffix = 1u << 27,
	kADEntryCD = 1u << 28,
	kADEntryDVD = 1u << 29,
	kADEntryDemo = 1u << 30,
	kADEntryRemastered = 1u << 31
};

enum { kADMaxFiles = 14 };

struct ADGameEntry {
	const char *gameId; // null ends the table
	const char *extra;
	ADFileEntry files[kADMaxFiles]; // up to the first row without a name
	Common::Language language;
	Common::Platform platform;
	uint32 flags;
	const char *guiOptions;
};

enum ADFlags : uint32 {
	kADFlagMatchExtra = 1 << 0,
	kADFlagMatchFullPaths = 1 << 1,
	kADFlagFallbackReplaces = 1 << 2,
	kADFlagAllowUnknownVariants = 1 << 3,
	kADFlagMatchTraditionalChinese = 1 << 4
};

// Every file below the game folder, under each key a file row may name it by.
typedef Common::HashMap<Common::Path, Common::FSNode, Common::Path::IgnoreCase_Hash, Common::Path::IgnoreCase_EqualTo>
    FileMap;

struct ADDetectedGame {
	bool hasUnknownFiles;
	FilePropertiesMap matchedFiles;
	const ADGameEntry *desc; // null: no match

	ADDetectedGame() : hasUnknownFiles(false), desc(nullptr) {}
	explicit ADDetectedGame(const ADGameEntry *d) : hasUnknownFiles(false), desc(d) {}
};

typedef Common::Array<ADDetectedGame> ADDetectedGames;

// What a fallback may return besides its match.
struct ADExtraInfo {
	Common::String gameName;
	Common::String targetId;
};

enum { kADMaxFallbackFiles = 10 };

struct ADFileBasedFallbackRow {
	const ADGameEntry *desc; // null ends the table
	const char *filenames[kADMaxFallbackFiles];
};

// A short target name from an extra text, at most about budget characters; fatal when the
// text holds no word that counts.
Common::String shortNameFromExtra(const char *extra, int budget);

// The (device, inode) of a folder of the host, (0, 0) for one that is not; false for a
// symbolic link, which folder walks do not follow, so that a loop ends.
bool folderIdentity(const Common::FSNode &node, std::pair<uint64, uint64> &id);

// The checksum's mode letters as a table row writes them: "r" or "d", "t", "A".
Common::String md5ModePrefix(uint32 mode);

// The file properties learnt in one detection run, and the installer archives opened in it.
class AdvancedDetectorCacheManager : public Common::Singleton<AdvancedDetectorCacheManager> {
public:
	AdvancedDetectorCacheManager();
	~AdvancedDetectorCacheManager();

	void clear();
	void clearArchives();

	// Off: every question reads the file again (for measuring what the caches save).
	void setEnabled(bool enabled) { _enabled = enabled; }
	bool enabled() const { return _enabled; }

	bool lookup(const Common::String &key, Common::String &md5, int64 &size) const;
	void store(const Common::String &key, const Common::String &md5, int64 size);
	Common::Archive *findArchive(const Common::Path &path) const;
	void storeArchive(const Common::Path &path, Common::Archive *archive);

private:
	typedef Common::HashMap<Common::String, Common::String, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> MD5Map;
	typedef Common::HashMap<Common::String, int64, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> SizeMap;
	typedef Common::HashMap<Common::Path, Common::Archive *, Common::Path::IgnoreCase_Hash,
	                        Common::Path::IgnoreCase_EqualTo>
	    ArchiveMap;

	MD5Map _md5Cache;
	SizeMap _sizeCache;
	ArchiveMap _archiveCache;
	bool _enabled;
};

#define ADCacheMan AdvancedDetectorCacheManager::instance()

// The detector's file map as an archive, so the resource-fork reader finds companion files.
class FileMapArchive : public Common::Archive {
public:
	explicit FileMapArchive(const FileMap &fileMap) : _fileMap(fileMap) {}

	bool hasFile(const Common::Path &path) const override;
	int listMembers(Common::ArchiveMemberList &list) const override;
	const Common::ArchiveMemberPtr getMember(const Common::Path &path) const override;
	Common::SeekableReadStream *createReadStreamForMember(const Common::Path &path) const override;

private:
	const FileMap &_fileMap;
};

class AdvancedMetaEngineDetectionBase : public MetaEngineDetection {
public:
	AdvancedMetaEngineDetectionBase(const void *descs, uint descItemSize, const PlainGameDescriptor *gameIds);
	~AdvancedMetaEngineDetectionBase() override {}

	PlainGameList getSupportedGames() const override;
	PlainGameDescriptor findGame(const char *gameId) const override;
	Common::Error identifyGame(DetectedGame &game, const void **descriptor) override;
	DetectedGames detectGames(const Common::FSList &fslist, uint32 skipADFlags = 0,
	                          bool skipIncomplete = false) override;
	uint getMD5Bytes() const override { return _md5Bytes; }
	int getGameVariantCount() const override;
	void dumpDetectionEntries() const override;

	// Size and checksum of a file of the map, read now; true when it was found and read.
	static bool getFilePropertiesExtern(uint md5Bytes, const FileMap &allFiles, uint32 mode,
	                                    const Common::Path &fileName, FileProperties &fileProps);
	// The same through the caches of the current run.
	bool getFileProperties(const FileMap &allFiles, uint32 mode, const Common::Path &fileName,
	                       FileProperties &fileProps) const;

	uint32 md5ModeOfFile(const ADGameEntry &entry, const ADFileEntry &file) const;
	static Common::String getGameIdOfTarget(const Common::String &target);

protected:
	// The engine's own: no match by default. The detector calls it only when replaced.
	virtual ADDetectedGame fallbackDetect(const FileMap &allFiles, const Common::FSList &fslist,
	                                      ADExtraInfo **extra = nullptr) const;
	virtual bool hasFallbackDetect() const { return false; }

	virtual ADDetectedGames detectGame(const Common::FSNode &parent, const FileMap &allFiles, Common::Language language,
	                                   Common::Platform platform, const Common::String &extra, uint32 skipADFlags = 0,
	                                   bool skipIncomplete = false);
	virtual DetectedGame toDetectedGame(const ADDetectedGame &adGame, ADExtraInfo *extraInfo = nullptr) const;

	ADDetectedGame detectGameFilebased(const FileMap &allFiles, const ADFileBasedFallbackRow *fileBasedFallback) const;

	void composeFileMap(FileMap &allFiles, const Common::FSList &fslist, int depth,
	                    const Common::Path &parentPath = Common::Path()) const;
	void preprocessDescriptions();
	void checkDetectionTables() const;
	bool isEntryGrayListed(const ADGameEntry &entry) const;
	Common::String generateTargetName(const ADGameEntry &entry, const Common::String &wanted) const;

	const ADGameEntry &entryAt(uint index) const {
		return *reinterpret_cast<const ADGameEntry *>(_gameEntries + index * _entrySize);
	}

	const byte *_gameEntries;
	const uint32 _entrySize;
	const PlainGameDescriptor *_gameIds;
	uint32 _md5Bytes;
	uint32 _flags;
	Common::String _guiOptions;
	int _maxScanDepth;
	const char *const *_directoryGlobs;
	int _maxTargetNameLength;
	int _fullPathSearchDepth;

	typedef Common::HashMap<Common::String, bool, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> NameSet;
	NameSet _blacklist;
	NameSet _globs;
	bool _preprocessed;

private:
	void composeFileMapIn(FileMap &allFiles, const Common::FSList &fslist, int depth, const Common::Path &parentPath,
	                      Common::Array<std::pair<uint64, uint64>> &visited) const;
};

template<class Descriptor>
class AdvancedMetaEngineDetection : public AdvancedMetaEngineDetectionBase {
public:
	AdvancedMetaEngineDetection(const Descriptor *descs, const PlainGameDescriptor *gameIds)
	    : AdvancedMetaEngineDetectionBase(descs, sizeof(Descriptor), gameIds) {}
};

// One row of an engine's extra options; the option is offered when the game has guioFlag.
struct ADExtraGuiOptionRow {
	const char *guioFlag; // null ends the table
	ExtraGuiOption option;
};

class AdvancedMetaEngineBase : public MetaEngine {
public:
	ExtraGuiOptions getExtraGuiOptions(const Common::String &target) const override;
	Common::Error createInstance(OSystem *syst, Engine **engine, const DetectedGame &gameDescriptor,
	                             const void *meDescriptor) override;
	// The engine's own: the engine object for the matched table entry.
	virtual Common::Error createInstance(OSystem *syst, Engine **engine, const void *desc) = 0;
	virtual ADDetectedGame fallbackDetectExtern(uint /*md5Bytes*/, const FileMap & /*allFiles*/,
	                                            const Common::FSList & /*fslist*/,
	                                            ADExtraInfo ** /*extra*/ = nullptr) const {
		return ADDetectedGame();
	}
	virtual const ADExtraGuiOptionRow *getAdvancedExtraGuiOptions() const { return nullptr; }
};

#endif

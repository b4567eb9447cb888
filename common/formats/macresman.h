#ifndef COMMON_FORMATS_MACRESMAN_H
#define COMMON_FORMATS_MACRESMAN_H

// Resource forks of Macintosh files, wherever a copy to another file system put them: an
// alternate stream, a ".rsrc" file (bare or AppleDouble), MacBinary (".bin" or the file
// itself) or an AppleDouble companion "._name" beside the file or under "__MACOSX".

#include "common/array.h"
#include "common/path.h"
#include "common/str.h"
#include "common/types.h"

struct TimeDate;

namespace Common {

class Archive;
class SeekableReadStream;
class WriteStream;

struct FinderInfo {
	FinderInfo() : type(0), creator(0), flags(0), windowId(0) { location.x = location.y = 0; }
	explicit FinderInfo(const byte record[16]);
	// The 16-byte Finder-info record.
	void toRecord(byte record[16]) const;

	uint32 type;
	uint32 creator;
	uint16 flags;
	struct {
		int16 x, y;
	} location;
	int16 windowId;
};

struct FinderExtendedInfo {
	FinderExtendedInfo() : iconId(0), commentId(0), putAwayDirId(0) {}
	explicit FinderExtendedInfo(const byte record[16]);
	void toRecord(byte record[16]) const;

	int16 iconId;
	int16 commentId;
	int32 putAwayDirId;
};

class MacResManager {
public:
	enum ForkMode { kForkNone = 0, kForkRaw = 1, kForkMacBinary = 2, kForkAppleDouble = 3 };

	struct VersionInfo {
		uint8 majorVersion = 0;
		uint8 minorVersion = 0;
		String stage;
		uint8 preReleaseNumber = 0;
		uint16 region = 0;
		String shortVersion;
		String longVersion;
	};

	MacResManager();
	~MacResManager();
	MacResManager(const MacResManager &) = delete;
	MacResManager &operator=(const MacResManager &) = delete;

	// Loads the resource fork of the file at path; true also when only the data fork exists.
	bool open(const Path &path, Archive &archive);
	// The same through the global search path.
	bool open(const Path &path);
	void close();

	bool hasResFork() const;
	bool hasResourceData() const;
	uint32 getResourceDataSize() const;
	ForkMode getMode() const { return _mode; }
	const String &getMacFileName() const { return _macFileName; }
	const Path &getBaseFileName() const { return _baseFileName; }

	// The MD5 of the resource data area (not the whole fork): `length` bytes (0: all), from
	// the end with `tail`. Empty when there is no fork.
	String computeResourceForkMD5(uint32 length, bool tail, bool (*progress)(void *, int) = nullptr,
	                              void *param = nullptr) const;

	// On success the manager owns the stream; on failure the caller keeps it.
	bool loadRawFork(SeekableReadStream *stream);
	bool loadFromMacBinary(SeekableReadStream *stream);
	bool loadFromAppleDouble(SeekableReadStream *stream);

	Array<uint32> listResourceTypes() const;
	Array<uint16> listResourceIds(uint32 type) const;
	// New streams that the caller owns, or null.
	SeekableReadStream *getResource(uint32 type, uint16 id) const;
	SeekableReadStream *getResourceByName(const String &fileName) const;
	SeekableReadStream *getResourceByName(uint32 type, const String &fileName) const;
	String getResName(uint32 type, uint16 id) const;
	uint32 getResLength(uint32 type, uint16 id) const;
	uint16 findResourceIdByName(uint32 type, const String &name) const;
	// Writes every resource to "./dumps/<file>-<type>-<index>", for looking at by hand.
	void dumpRaw();

	static SeekableReadStream *openDataFork(const Path &path, Archive &archive);
	static SeekableReadStream *openDataFork(const Path &path);
	// Whether the file is there in any of its containers, through the global search path.
	static bool exists(const Path &path);
	static bool isMacBinary(SeekableReadStream &stream, byte header[128]);
	static bool isMacBinary(SeekableReadStream &stream);
	static bool looksLikeRawFork(SeekableReadStream &stream);
	static SeekableReadStream *openMacBinaryDataFork(SeekableReadStream *stream, DisposeAfterUse::Flag dispose);
	// Appends the Macintosh files of the search path matching pattern, each once, whatever
	// containers hold it (name, name.rsrc, name.bin, ._name) and however its case is spelt.
	static void listMacFiles(Array<Path> &files, const Path &pattern);
	static Path appleDoubleNameFor(const Path &path);
	static Path stripAppleDoublePrefix(const Path &path, bool *hadPrefix = nullptr);
	static SeekableReadStream *findAppleDoubleCompanion(Archive &archive, const Path &path);
	static bool readFinderInfo(const Path &path, Archive &archive, FinderInfo &info, FinderExtendedInfo &extended);
	static bool readFinderInfo(const Path &path, Archive &archive, FinderInfo &info);
	static bool readFinderInfo(const Path &path, FinderInfo &info, FinderExtendedInfo &extended);
	static bool readFinderInfo(const Path &path, FinderInfo &info);
	static bool readAppleDoubleFinderInfo(SeekableReadStream *stream, FinderInfo &info, FinderExtendedInfo &extended);
	static bool readMacBinaryFinderInfo(SeekableReadStream *stream, FinderInfo &info, FinderExtendedInfo &extended);
	static VersionInfo *parseVersionResource(SeekableReadStream *stream);
	static void writeMacBinary(WriteStream *out, SeekableReadStream *dataFork, SeekableReadStream *resourceFork,
	                           const String &fileName, const FinderInfo &info, const TimeDate *creationDate,
	                           const TimeDate *modificationDate);

	// The CRC-16 of MacBinary headers (polynomial 0x1021, initial 0, unreflected).
	static uint16 crc16(const byte *data, uint32 len);

private:
	struct ResReference {
		uint16 id = 0;
		int16 nameOffset = -1;
		uint8 attributes = 0;
		uint32 dataOffset = 0;
		char *name = nullptr;
	};
	struct ResType {
		uint32 tag = 0;
		uint16 items = 0;
		uint16 offset = 0;
	};

	bool readHeader(SeekableReadStream *stream);
	bool readMap();
	void freeTables();
	bool loadFork(SeekableReadStream *stream);
	bool loadRsrcFile(SeekableReadStream *stream);
	// Runs the loader; on failure deletes the stream and closes.
	bool tryLoad(SeekableReadStream *s, bool (MacResManager::*load)(SeekableReadStream *), const Path &path);
	const ResReference *findReference(uint32 type, uint16 id) const;
	SeekableReadStream *readResourceAt(uint32 dataOffset) const;
	bool resourceBounds(uint32 dataOffset, uint64 &start, uint32 &length) const;

	ForkMode _mode;
	SeekableReadStream *_stream;
	Path _baseFileName;
	String _macFileName;
	int64 _resForkOffset;
	uint32 _resForkSize;
	uint64 _dataOffset, _mapOffset; // absolute, the fork offset added
	uint32 _dataLength, _mapLength;
	uint16 _resMapAttributes, _resMapTypeOffset, _resMapNameOffset, _resMapNumTypes;
	ResType *_resTypes;
	ResReference **_resLists;
};

} // namespace Common

#endif

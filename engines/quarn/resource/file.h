#ifndef ENGINES_QUARN_FILE_H
#define ENGINES_QUARN_FILE_H

// The streams through which the engine reads every game-data file, whatever the packaging:
// a plain file (or a Macintosh data fork), a member of a Macintosh container, the index file
// inside a Steam executable, or a member of a PAK container. Every byte read is XORed with
// the file's encryption byte.

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/path.h"
#include "common/platform.h"
#include "common/str.h"
#include "common/stream.h"
#include "engines/quarn/detection/detection.h"

namespace Quarn {

class QuarnEngine;
struct SteamIndexEntry;

class BaseQuarnFile : public Common::SeekableReadStream {
public:
	BaseQuarnFile() {}
	~BaseQuarnFile() override;
	BaseQuarnFile(const BaseQuarnFile &) = delete;
	BaseQuarnFile &operator=(const BaseQuarnFile &) = delete;

	bool err() const override { return false; }

	virtual bool open(const Common::Path &path) = 0;
	virtual bool openSubFile(const Common::Path &path) = 0;
	virtual void close();

	void setEnc(byte value) { _xorByte = value; }
	byte getEnc() const { return _xorByte; }
	bool isOpen() const { return _baseStream != nullptr; }
	// The opened path with "/" separators; empty when closed.
	const char *getName() const { return _fileName.c_str(); }

protected:
	void xorBytes(void *dataPtr, uint32 n) const;
	// The number NN of a name "...NN.ext" (the two characters before its last "."), or -1.
	static int roomNumberOf(const Common::Path &path);

	byte _xorByte = 0;
	Common::SeekableReadStream *_baseStream = nullptr;
	Common::String _fileName;
};

class QuarnFile : public BaseQuarnFile {
public:
	explicit QuarnFile(const QuarnEngine *vm);
	// Macintosh games open their files as data forks.
	explicit QuarnFile(Common::Platform platform);

	bool open(const Common::Path &path) override;
	// A member of a Macintosh container opened with open().
	bool openSubFile(const Common::Path &path) override;
	void close() override;

	int64 pos() const override;
	int64 size() const override;
	bool eos() const override;
	void clearErr() override;
	bool seek(int64 offset, int whence = SEEK_SET) override;
	uint32 read(void *dataPtr, uint32 dataSize) override;

	// Restricts reading to len bytes from start; false (window unchanged) when that does not
	// lie within the file.
	bool setSubfileRange(int64 start, int32 len);
	void resetSubfile();

protected:
	bool hasWindow() const { return _windowSet; }
	int64 baseSize() const;

	int64 _subFileStart = 0;
	int32 _subFileLen = 0;
	bool _subFileEos = false;
	// Set with the window, so that an empty member is an empty window and not the whole file.
	bool _windowSet = false;
	bool _openDataFork = false;
};

// The index file of a Steam release, read from its window in the executable.
class QuarnSteamFile : public QuarnFile {
public:
	QuarnSteamFile(Common::Platform platform, const char *indexFileName, const char *executableName, int32 start,
	               int32 len);
	QuarnSteamFile(const QuarnEngine *vm, const SteamIndexEntry &indexFile);

	bool open(const Common::Path &path) override;

private:
	Common::String _indexFileName;
	Common::String _executableName;
	int32 _start;
	int32 _len;
};

struct PAKFile {
	int64 start = 0;
	int32 len = 0;
};

// The members of a PAK container that the game uses, found by their lowercased base names.
class QuarnPAKFile : public QuarnFile {
public:
	enum EntryForm { kEntry20 = 20, kEntry24 = 24 };

	explicit QuarnPAKFile(Common::Platform platform);
	// Reads the container's index at once; the container is closed again afterwards.
	QuarnPAKFile(Common::Platform platform, const Common::Path &container, EntryForm form);

	bool openSubFile(const Common::Path &path) override;

	// Reads the index of the container opened with open(), then closes it. Entries that do not
	// lie within the container are skipped with a warning.
	void readIndex(EntryForm form);

	bool hasPAKFileIndex(const Common::String &name) const;
	// The entry of that name, or an empty entry when the index lacks it.
	PAKFile getPAKFileIndex(const Common::String &name) const;
	void setPAKFileIndex(const Common::String &name, const PAKFile &entry);
	uint indexSize() const { return _pakIndex.size(); }

	// The entry form of a game: 24 bytes for Full Throttle, 20 for the others.
	static EntryForm entryFormFor(byte gameId);

private:
	Common::HashMap<Common::String, PAKFile> _pakIndex;
};

// The counts of the classic index of versions 0 and 1, which the file does not hold; false for
// a game other than Maniac Mansion and Zak McKracken.
struct ClassicIndexCounts {
	int objects, rooms, costumes, scripts, sounds;
};
bool classicIndexCounts(const GameSettings &game, ClassicIndexCounts &c);

// A game file built in memory out of an image (the floppies or the NES ROM): reads go to the
// built bytes, XORed like any other file's.
class BuiltQuarnFile : public BaseQuarnFile {
public:
	~BuiltQuarnFile() override;
	void close() override;

	int64 pos() const override;
	int64 size() const override;
	bool eos() const override;
	void clearErr() override;
	bool seek(int64 offset, int whence = SEEK_SET) override;
	uint32 read(void *dataPtr, uint32 dataSize) override;

protected:
	// Takes buf (from malloc) as the file that reads go to, in place of the previous one.
	void keep(byte *buf, uint32 length);
	void discard();

private:
	Common::SeekableReadStream *_stream = nullptr;
	byte *_buf = nullptr;
};

// The floppy images of the Commodore 64 and Apple II releases, presented as the game's files:
// "00.LFL" is the index and "NN.LFL" room NN, each extracted into memory when opened. A damaged
// image (wrong signature, a position off its disk, a missing second disk) is refused with a
// warning rather than ending the program, so that detection can pass over it. Each disk file is
// read once, whole, on its first use and kept until destruction (close() keeps it), because the
// engine reopens the pair for every room. Detection, which needs only the index, opens the pair
// for the index alone: then only the signatures and the index are read, and rooms do not open.
class QuarnDiskImage : public BuiltQuarnFile {
public:
	enum Use { kWholeGame, kIndexOnly };

	QuarnDiskImage(const char *disk1, const char *disk2, const GameSettings &game, Use use = kWholeGame);
	~QuarnDiskImage() override;

	// Opens disk 1 (and disk 2 unless the layout has one disk) and checks their signatures;
	// the path is not used.
	bool open(const Common::Path &path) override;
	bool openSubFile(const Common::Path &path) override;
	void close() override;

	// The first sector of a track, or -1 for a track the disk does not have.
	static int firstSectorOfTrack(bool apple, int track);
	static int sectorsOfTrack(bool apple, int track);

private:
	bool openDisk(int disk);
	// Reads the disk file whole, or (for the index alone) just its bytes from..from+length.
	bool readDisk(int disk, const Common::String &name, int64 from, int64 length);
	// The disk's bytes at a sector; false (with a warning) when they lie off the disk.
	bool seekSector(int track, int sector, const char *what);
	bool copy(Common::WriteStream *out, uint32 n, uint32 &length);
	bool extractIndex(Common::WriteStream *out, uint32 &length);
	// The index's bytes after its signature.
	uint32 indexBody() const;
	bool extractRoom(Common::WriteStream *out, int room, uint32 &length);

	bool isApple() const { return _game.platform == Common::kPlatformApple2GS; }

	GameSettings _game;
	Use _use;
	Common::String _disk1, _disk2;
	int _openedDisk = 0;
	int _numGlobalObjects = 0, _numRooms = 0, _numCostumes = 0, _numScripts = 0, _numSounds = 0;
	const int *_resourcesPerFile = nullptr;
	byte _roomDisks[59] = {}, _roomTracks[59] = {}, _roomSectors[59] = {};
	// The bytes of disks 1 and 2 once read, from the disk's offset _diskStarts on; null until
	// then. The disk ends at _diskSizes.
	byte *_diskBytes[2] = {};
	uint32 _diskStarts[2] = {};
	uint32 _diskSizes[2] = {};
};

// Where one resource lies in the NES ROM; offset 0 with length 0 is "no resource".
struct NESResource {
	uint32 offset;
	uint16 length;
};

// The resource kinds of the ROM, by their numbers.
enum NESResourceKind {
	kNESGlobalObjects = 1,
	kNESRoom = 2,
	kNESScript = 3,
	kNESSound = 4,
	kNESCostume = 5,
	kNESRoomGraphics = 6,
	kNESGraphics2 = 7,
	kNESCostumeData1 = 8, // to 12
	kNESCostumeData5 = 12,
	kNESPalette = 13,
	kNESNames = 14,
	kNESTitleScreen = 15,
	kNESTitleSprites = 16,
	kNESTitlePalette = 17,
	kNESKinds = 18
};

struct NESRoomResource {
	int kind; // 0 ends the list
	int number;
};

// The resources of one room file, in the order they are laid out in it.
struct NESRoomFile {
	int number; // -1 ends the table
	const NESRoomResource *resources;
};

// The tables of one ROM: where each resource of each kind lies, and what each room file holds.
struct NESROMTables {
	struct Kind {
		const NESResource *entries;
		uint count;
	};
	Kind kinds[kNESKinds]; // by kind number; 0 unused
	const NESRoomFile *roomFiles;
};

// A known ROM, identified by the MD5 of the whole file.
struct NESROM {
	const char *md5;
	const char *name;
	int debugLevel;
	const NESROMTables *tables; // null, or without room files: the release's files cannot be built
};

// The NES ROM image of Maniac Mansion, presented as the game's version-1 files: "00.LFL" is the
// index and "NN.LFL" room file NN, each built in memory from the ROM's resources when opened.
// The ROM is identified by its MD5 first. Of the tables that locate its resources this program
// carries the place of the global objects alone: the rest are data of the release, installed
// with setKnownROMs. Damaged data (a length that does not match, a resource past the ROM) is
// refused with a warning.
class QuarnNESFile : public BuiltQuarnFile {
public:
	struct NESTitleScreen {
		Common::Array<byte> tiles; // 16 bytes a tile
		Common::Array<byte> nameTable;
		Common::Array<byte> attributes;
		Common::Array<byte> palette;
	};

	bool open(const Common::Path &path) override;
	bool openSubFile(const Common::Path &path) override;

	// Whether the identified ROM's tables, room files among them, are installed, so that its
	// files can be built.
	bool hasTables() const;
	// The identified ROM, or null before a successful open.
	const NESROM *rom() const { return _rom; }

	// The title sequence's data; false when the ROM's tables do not locate it.
	bool loadTitleScreen(int screen, NESTitleScreen &out);
	bool loadTitleSprites(Common::Array<byte> &out);
	bool loadTitlePalette(Common::Array<byte> &out);

	// The ROMs open() accepts; the built-in list names the seven releases with their global
	// objects' place alone. The previous list is returned, so that a caller can put it back.
	// Only the tests install a list with whole tables today: without them the releases' games
	// cannot start.
	static const NESROM *setKnownROMs(const NESROM *roms, uint count, uint *previousCount = nullptr);
	static const NESROM *builtInROMs(uint &count);

	static const uint kIndexSize = 2082;

private:
	bool identify(const Common::Path &path);
	const NESResource *entry(int kind, int number, bool quiet = false) const;
	// Appends one resource to out (or only counts it when out is null).
	bool extractResource(Common::Array<byte> *out, const NESResource &res, int kind, int number, uint32 &length);
	bool readROM(uint32 offset, uint32 length, Common::Array<byte> &data);
	bool readTitleBlock(int kind, Common::Array<byte> &out);
	bool buildRoomFile(int n, Common::Array<byte> &out);
	bool buildIndex(Common::Array<byte> &out);

	const NESROM *_rom = nullptr;
};

// Draws a title screen into a frame of kNESTitleWidth x kNESTitleHeight NES colour numbers.
enum { kNESTitleWidth = 256, kNESTitleHeight = 240 };
void drawNESTitleScreen(const QuarnNESFile::NESTitleScreen &title, byte *frame);

} // namespace Quarn

#endif

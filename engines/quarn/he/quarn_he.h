#ifndef ENGINES_QUARN_HE_QUARN_HE_H
#define ENGINES_QUARN_HE_QUARN_HE_H

// The engines of the HE games, versions 60 and 70.

#include "common/rect.h"
#include "engines/quarn/quarn_v6.h"

#include <cstring>

namespace Quarn {

class ResExtractor;

class QuarnEngine_v60he : public QuarnEngine_v6 {
public:
	QuarnEngine_v60he(OSystem *syst, const DetectorResult &dr);
	~QuarnEngine_v60he() override;
	// Saves: the engine's state, then each array's owner slot.
	void saveLoadWithSerializer(Common::Serializer &s) override;
	void saveLoadVersionFields(Common::Serializer &s) override;
	Common::Path generateFilename(int room) const override;
	void resetQuarn() override;

	void setHETimer(int timer);
	int getHETimer(int timer);

	// The HE timers do not count a pause.
	void pauseEngineIntern(bool pause) override;
	bool _heTimersPaused = false;
	uint32 _heTimersPausedAt = 0;

	// Slot 255 is the save file that a script names (saveload.cpp).
	Common::SeekableReadStream *openSaveFileForReading(int slot, bool temporary, Common::String &fileName) override;
	Common::WriteStream *openSaveFileForWriting(int slot, bool temporary, Common::String &fileName) override;
	Common::String _saveLoadFileName;
	// The names of the files that scripts read and write, in the save folder (he/file_names_he.cpp).
	Common::Path convertFilePath(const Common::String &name) const;
	Common::String convertSavePath(const Common::String &name) const;
	Common::String convertOldSavePath(const Common::String &name) const;
	// The old-style name when it is this target's own, else "".
	Common::String ownOldSavePath(const Common::String &name) const;
	// The name this program gave the file before, when it cannot be another target's, else "".
	Common::String ownEarlierSavePath(const Common::String &name) const;
	// The names a file is read from, in order: its own, the earlier one and the old-style one.
	Common::StringArray ownSavePathsToRead(const Common::String &name) const;
	// Between the target's name and the file's: a character no target name holds.
	static const char kSaveNameSeparator = '+';

	// The scripts' own files: opened from the save folder first, then from the game's files.
	Common::SeekableReadStream *openSaveFileByNameForReading(const Common::String &name);
	Common::SeekableReadStream *openFileForReading(const Common::String &name);
	Common::SeekableWriteStream *openSaveFileByNameForWriting(const Common::String &name);
	Common::SeekableWriteStream *openSaveFileByNameForAppend(const Common::String &name);
	bool removeListedSaveFile(const Common::String &fileName);
	void deleteSaveFile(const Common::String &name);
	void renameSaveFile(const Common::String &from, const Common::String &to);

	enum { kNumFileSlots = 17 };
	// A slot holds at most one file, read or written; the slot number is the script's handle.
	Common::SeekableReadStream *_hInFileTable[kNumFileSlots];
	Common::SeekableWriteStream *_hOutFileTable[kNumFileSlots];

	// The table edits of the HE games (he/script_v60he.cpp).
	void setupOpcodes() override;
	void decodeParseString(int slot, bool withActor) override;
	void redimArray(int arrayVar, int newX, int newY, int type);
	void swapObjects(int object1, int object2);
	// An expanded inline text, held on the stack: a fatal error in the instruction that reads it
	// (a damaged script, an empty stack) leaves nothing behind on the heap.
	struct InlineText {
		enum { kCapacity = 512 };
		char text[kCapacity];
		const char *c_str() const { return text; }
		size_t size() const { return strlen(text); }
		bool operator==(const char *other) const { return strcmp(text, other) == 0; }
		operator Common::String() const { return Common::String(text); }
	};
	// The inline text at the code pointer, expanded into a buffer of bufSize bytes (at most
	// 512) and stepped over.
	InlineText expandInlineText(int bufSize);
	void o60_setState();
	void o60_isSoundRunning();
	void o60_roomOps();
	void o60_actorOps();
	void o60_soundOps();
	void o60_localizeArrayToScript();
	void o60_redimArray();

	// The file instructions (he/script_v60he_files.cpp).
	void o60_openFile();
	void o60_closeFile();
	void o60_readFile();
	void o60_writeFile();
	void o60_seekFilePos();
	void o60_readFilePos();
	void o60_deleteFile();
	void o60_rename();

	// Screen rectangles kept packed in byte arrays (he/virt_screen_he.cpp).
	void o60_kernelGetFunctions();
	void o60_kernelSetFunctions();
	int32 virtScreenSave(byte *dst, int x1, int y1, int x2, int y2);
	static int32 virtScreenSavePack(byte *dst, const byte *src, int len, int unused);
	void virtScreenLoad(int resIdx, int x1, int y1, int x2, int y2);

	uint32 _heTimers[16];
	int16 _heDrawWidth = 0, _heDrawHeight = 0;
};

class QuarnEngine_v70he : public QuarnEngine_v60he {
public:
	QuarnEngine_v70he(OSystem *syst, const DetectorResult &dr);
	~QuarnEngine_v70he() override;
	void saveLoadVersionFields(Common::Serializer &s) override;
	// The digital sound the scripts last set up, as saves keep it.
	uint32 _heSndSoundId = 0, _heSndOffset = 0, _heSndChannel = 0, _heSndFlags = 0;
	// The frequency of the request being built; the request sent passes a fixed one.
	int32 _heSndFrequency = 0;

	// The actor passes of HE 70 (he/actors_v70he.cpp): actors over strips that others share
	// and the frame changed are drawn again until nothing changes, only those that asked for it
	// get their background back, and the actor found under a point is the one standing lowest.
	void setActorRedrawFlags() override;
	void resetActorBgs() override;
	int getActorFromPos(int x, int y) override;

	// The table edits of HE 70 (he/script_v70he.cpp).
	void setupOpcodes() override;
	void o70_soundOps();
	void o70_pickupObject();
	void o70_getActorRoom();
	void o70_resourceRoutines();
	void o70_systemOps();
	void o70_getStringLen();
	void o70_isResourceLoaded();
	void o70_readINI();
	void o70_writeINI();
	void o70_createDirectory();
	void o70_setSystemMessage();
	// The arrow of 32 x 32 and the cursors of the game's executable (cursor.cpp).
	void setDefaultCursor() override;
	void setCursorFromImg(int object, int room, int state) override;
	// The cursors of the game's executable (he/cursor_he.cpp).
	ResExtractor *_resExtractor = nullptr;
	Common::Path generateFilename(int room) const override;
	// A byte per room naming its container file, when the game has one.
	const byte *_heV7ContainerTable = nullptr;

	enum { kNumStoredRecords = 100, kStoredRecordSize = 28 };
	// The index's disk-number block: a byte per room.
	byte *_heRoomDiskTable = nullptr;
	int _heRoomDiskTableSize = 0;
	// The index's room-offset block: LE16 count, then the LE32 offsets.
	byte *_heV7RoomOffsets = nullptr;
	uint32 _heV7RoomOffsetsSize = 0;
	// The index blocks of HE 70 (he/index_v70he.cpp): rooms from the room-offset block, and the
	// global objects with a room byte each.
	void readRoomOffsets() override;
	void readGlobalObjects(Common::SeekableReadStream &in) override;
	void readIndexBlock(uint32 tag, uint32 size, Common::SeekableReadStream &in) override;
	int readResTypeList(ResType type, Common::SeekableReadStream &in) override;
	void allocateArrays() override;
	// A room lies at its directory's offset within its place in the data file.
	uint32 getResourceRoomOffset(ResType type, int index) override;
	uint32 *_heRoomOffsetTable = nullptr;
	byte *_storedRecords = nullptr;
	int32 _heSndResId = 0;
	int _numStoredFlObjects = 0;

	// Locked floating objects outlast a room change: their records are kept and put back into
	// the next room's list (objects.cpp).
	void resetRoomObjects() override;
	void resetRoomObjectsExtra() override;
	void loadFlObject(int object, int room) override;
	void storeFlObject(const RoomObject &od);
	void restoreFlObjects();
};

} // namespace Quarn

#endif

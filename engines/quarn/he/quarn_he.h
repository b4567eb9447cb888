#ifndef ENGINES_QUARN_HE_QUARN_HE_H
#define ENGINES_QUARN_HE_QUARN_HE_H

// The engines of the HE games, versions 60 and 70.

#include "engines/quarn/quarn_v6.h"

namespace Quarn {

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

	enum { kNumFileSlots = 17 };
	Common::SeekableReadStream *_hInFileTable[kNumFileSlots];
	Common::WriteStream *_hOutFileTable[kNumFileSlots];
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
	// The arrow of 32 x 32 and the cursors of the game's executable (cursor.cpp).
	void setDefaultCursor() override;
	void setCursorFromImg(int object, int room, int state) override;
	Common::Path generateFilename(int room) const override;
	// A byte per room naming its container file, when the game has one.
	const byte *_heV7ContainerTable = nullptr;

	enum { kNumStoredRecords = 100, kStoredRecordSize = 28 };
	byte *_heV7DiskOffsets = nullptr;
	byte *_heV7RoomOffsets = nullptr;
	uint32 *_heV7RoomIntOffsets = nullptr;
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

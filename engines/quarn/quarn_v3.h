#ifndef ENGINES_QUARN_QUARN_V3_H
#define ENGINES_QUARN_QUARN_V3_H

// The engines of the version-4 and version-3 games, the old version 3 among them.

#include "engines/quarn/quarn_v5.h"

namespace Quarn {

class QuarnEngine_v4 : public QuarnEngine_v5 {
public:
	QuarnEngine_v4(OSystem *syst, const DetectorResult &dr);
	void resetQuarn() override;

	// The index of two-letter blocks, the fixed table limits and the charset files
	// (resource_index_old.cpp); the old version 3 and the older versions read theirs apart.
	void readIndexFile() override;
	void readSmallIndexBlock(uint16 tag, Common::SeekableReadStream &in);
	int readResTypeList(ResType type, Common::SeekableReadStream &in) override;
	void readGlobalObjects(Common::SeekableReadStream &in) override;
	void readMAXS(int blockSize, Common::SeekableReadStream &in) override;
	void loadCharset(int no) override;
	void redirectDisk09Sounds();

	// The points of Indiana Jones and the Last Crusade that the series keeps in a file of its
	// own, one byte a puzzle (iq_points.cpp).
	enum { kIQPointsSize = 73 };
	void loadIQPoints(byte *dest, int length);
	void writeIQPointsFile(const byte *bytes, int length);
	// Merges the episode's points (string 7) into the series file; the sums go to variables
	// 244 (Macintosh) and 245.
	void updateIQPoints();
	// A series file of zeros as long as string 7, then the merge; nothing when it cannot be made.
	void zeroSeriesIQPoints();

	// The version-5 table with this version's entries (opcodes_v4.cpp).
	void setupOpcodes() override;
	void o4_ifState();
	void o4_ifNotState();
	void o4_pickupObject();
	// The start both pickups share: fatal below 1; false when the object is not in the room or
	// already carried; else it goes to the ego's inventory.
	bool takeIntoInventory(int object, const char *name);
	void o4_oldRoomEffect();
	// The game's own save screens and the save-vars file (script_v4_saveload.cpp).
	void o4_saveLoadGame();
	void o4_saveLoadVars();
	void saveVars();
	void loadVars();
	// The loop both share, and their string-range steps.
	void saveLoadVars(bool saving);
	void saveVarsStrings(int a, int b);
	void loadVarsStrings(int a, int b);
	// The room of the game's own save screen.
	int saveRoom() const;
	// The string resource that holds a slot's description in version 3.
	int saveNameString(int slot) const;
	char _saveLoadVarsFilename[256] = {};
	bool _bootingFromLoad = false; // the boot script after a load outside the save room runs
};

class QuarnEngine_v3 : public QuarnEngine_v4 {
public:
	QuarnEngine_v3(OSystem *syst, const DetectorResult &dr);
	void processKeyboard(const Common::KeyState &key) override;
	void loopHandleSaveLoad() override;
	void terminateSaveMenuScript() override;
	// Closes the save screen's script that a load interrupted.
	void closeSaveMenuScript();

	// The version-4 table with three more entries (opcodes_v4.cpp).
	void setupOpcodes() override;
	void o3_setBoxFlags();
	void o3_waitForActor();
	void o3_waitForSentence();
};

class QuarnEngine_v3old : public QuarnEngine_v3 {
public:
	QuarnEngine_v3old(OSystem *syst, const DetectorResult &dr);
	// The fixed layout with its counts in front of each list (resource_index_old.cpp).
	void readIndexFile() override;
	void readCountedIndex(int objectRecordSize);
	int readResTypeList(ResType type, Common::SeekableReadStream &in) override;
	// The flat rooms of versions 0 to 2 and of this version (room_flat.cpp).
	void initRoomSubBlocks() override;
	void resetRoomSubBlocks() override;
};

} // namespace Quarn

#endif

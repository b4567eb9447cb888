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
};

class QuarnEngine_v3 : public QuarnEngine_v4 {
public:
	QuarnEngine_v3(OSystem *syst, const DetectorResult &dr);
	void processKeyboard(const Common::KeyState &key) override;
	void loopHandleSaveLoad() override;
	void terminateSaveMenuScript() override;
	// Closes the save screen's script that a load interrupted.
	void closeSaveMenuScript();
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

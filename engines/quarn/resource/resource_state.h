#ifndef ENGINES_QUARN_RESOURCE_RESOURCE_STATE_H
#define ENGINES_QUARN_RESOURCE_RESOURCE_STATE_H

// The game files' and the index's state: the open data file, the resource lookups' guards
// and resume points, the counts the index gives and the per-object tables it fills. The engine
// object derives from it, so its members keep their names there.

#include "common/mutex.h"
#include "common/path.h"
#include "common/types.h"

namespace Quarn {

class BaseQuarnFile;

struct ResourceState {
	// Resources (resource.cpp, file.cpp).
	int32 _resourceHeaderSize = 8;
	Common::Mutex _resourceAccessMutex;
	int32 _insideCreateResource = 0;
	const byte *_findResumePtr = nullptr;
	uint32 _findResumeSize = 0;
	byte _resourceMapper[128] = {};
	BaseQuarnFile *_fileHandle = nullptr;
	Common::Path _containerFile;
	int32 _fileOffset = 0;
	int32 _lastLoadedRoom = -1;
	byte _charsetData[23][16] = {};
	// The index's counts and the tables it fills (resource_index*.cpp).
	int _numLocalObjects = 0, _numNewNames = 0, _numInventory = 0, _numVerbs = 0, _numArray = 0;
	int _numRooms = 0, _numScripts = 0, _numSounds = 0, _numCharsets = 0, _numCostumes = 0;
	int _numGlobalObjects = 0, _numGlobalScripts = 0, _numFlObject = 0, _numRoomVariables = 0;
	int _numImages = 0, _numTalkies = 0;
	byte *_objectOwnerTable = nullptr, *_objectStateTable = nullptr, *_objectRoomTable = nullptr;
	uint32 *_classData = nullptr;
	uint16 *_newNames = nullptr, *_inventory = nullptr;
	int32 *_roomVars = nullptr;
	byte *_arraySlot = nullptr;
};

} // namespace Quarn

#endif

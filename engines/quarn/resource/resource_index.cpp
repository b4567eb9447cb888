// The index file of versions 5, 6 and HE: a flat run of tagged blocks holding the directories,
// the table limits and the global objects. A block that runs past the end of the file ends the
// reading there, and each handler reads only its own payload.
#include "common/debug.h"
#include "common/endian.h"
#include "common/substream.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/data_file.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

#include <cstdlib>
#include <cstring>

namespace Quarn {

namespace {

// Fatal when a payload holds fewer bytes than its counts ask for.
void needBytes(Common::SeekableReadStream &in, int64 bytes, const char *what) {
	// The subtraction is signed and 64-bit, so a position past the end gives a negative rest and
	// fails too. Callers multiply counts as int64 for the same reason.
	if (in.size() - in.pos() < bytes)
		error("Index block %s overruns its block", what);
}

// The directory blocks of the file-backed types, under their two names, and the count a
// version-5 index takes from each.
const struct Directory {
	// A version-5 counting pass compares tag only; readIndexBlock accepts either name for the same
	// table.
	uint32 tag, heTag;
	ResType type;
	// Null for charsets, whose count MAXS supplies even in version 5; the counting pass must test
	// it before writing through it.
	int QuarnEngine::*count;
} kDirectories[] = {
    {makeTag('D', 'R', 'O', 'O'), makeTag('D', 'I', 'R', 'R'), rtRoom, &QuarnEngine::_numRooms},
    {makeTag('D', 'S', 'C', 'R'), makeTag('D', 'I', 'R', 'S'), rtScript, &QuarnEngine::_numScripts},
    {makeTag('D', 'S', 'O', 'U'), makeTag('D', 'I', 'R', 'N'), rtSound, &QuarnEngine::_numSounds},
    {makeTag('D', 'C', 'O', 'S'), makeTag('D', 'I', 'R', 'C'), rtCostume, &QuarnEngine::_numCostumes},
    {makeTag('D', 'C', 'H', 'R'), makeTag('D', 'I', 'R', 'F'), rtCharset, nullptr},
};

// The old contents are dropped, not carried over. A count of 0 still asks for one element, so an
// empty table is not mistaken for one never made, which readGlobalObjects tests by null pointer.
template<class T>
T *reallocTable(T *old, int count) {
	free(old);
	return (T *)reallocateZeroed(nullptr, count > 0 ? (size_t)count : 1, sizeof(T));
}

} // namespace

void QuarnEngine::freeResourceTables() {
	// Must come before the delete, because closeRoom still closes the file through _fileHandle.
	closeRoom();
	delete _fileHandle;
	_fileHandle = nullptr;
	free(_objectOwnerTable);
	free(_objectStateTable);
	free(_objectRoomTable);
	free(_classData);
	free(_newNames);
	free(_inventory);
	free(_roomVars);
	free(_arraySlot);
	// allocateArrays frees whatever these pointers hold before making new tables, so a stale one
	// would be freed twice.
	_objectOwnerTable = _objectStateTable = _objectRoomTable = _arraySlot = nullptr;
	_classData = nullptr;
	_newNames = _inventory = nullptr;
	_roomVars = nullptr;
}

// Every size comes from a count member, so readMAXS must have run. In version 5 the rooms,
// scripts, sounds, costumes and global objects are counted by the first pass of readIndexFile
// instead.
void QuarnEngine::allocateArrays() {
	_objectOwnerTable = reallocTable(_objectOwnerTable, _numGlobalObjects);
	_objectStateTable = reallocTable(_objectStateTable, _numGlobalObjects);
	_classData = reallocTable(_classData, _numGlobalObjects);
	_newNames = reallocTable(_newNames, _numNewNames);
	_inventory = reallocTable(_inventory, _numInventory);
	_roomVars = reallocTable(_roomVars, _numRoomVariables);
	_quarnVars = reallocTable(_quarnVars, _numVariables);
	// Eight variables share a byte: 2048 of them take 256 bytes. The division loses nothing
	// because readMAXS refuses a count that is not a multiple of 8.
	_bitVars = reallocTable(_bitVars, _numBitVariables / 8);
	if (_game.heversion >= 60)
		_arraySlot = reallocTable(_arraySlot, _numArray);

	const uint32 costumeTag =
	    (_game.features & GF_NEW_COSTUMES) ? makeTag('A', 'K', 'O', 'S') : makeTag('C', 'O', 'S', 'T');
	// The sizes given to the file-backed types are binding: readResTypeList stops the game when a
	// directory's entry count differs from its table's size.
	_res->allocResTypeData(rtCostume, costumeTag, _numCostumes, kResModeStatic);
	_res->allocResTypeData(rtRoom, makeTag('R', 'O', 'O', 'M'), _numRooms, kResModeStatic);
	_res->allocResTypeData(rtRoomImage, makeTag('R', 'M', 'I', 'M'), _numRooms, kResModeStatic);
	_res->allocResTypeData(rtRoomScripts, makeTag('R', 'M', 'S', 'C'), _numRooms, kResModeStatic);
	_res->allocResTypeData(rtSound, makeTag('S', 'O', 'U', 'N'), _numSounds, kResModeSound);
	_res->allocResTypeData(rtScript, makeTag('S', 'C', 'R', 'P'), _numScripts, kResModeStatic);
	_res->allocResTypeData(rtCharset, makeTag('C', 'H', 'A', 'R'), _numCharsets, kResModeStatic);
	_res->allocResTypeData(rtObjectName, 0, _numNewNames, kResModeDynamic);
	_res->allocResTypeData(rtInventory, 0, _numInventory, kResModeDynamic);
	_res->allocResTypeData(rtTemp, 0, 10, kResModeDynamic);
	_res->allocResTypeData(rtScaleTable, 0, 5, kResModeDynamic);
	_res->allocResTypeData(rtActorName, 0, _numActors, kResModeDynamic);
	_res->allocResTypeData(rtVerb, 0, _numVerbs, kResModeDynamic);
	_res->allocResTypeData(rtString, 0, _numArray, kResModeDynamic);
	_res->allocResTypeData(rtFlObject, 0, _numFlObject, kResModeDynamic);
	_res->allocResTypeData(rtMatrix, 0, 10, kResModeDynamic);
	_res->allocResTypeData(rtImage, makeTag('A', 'W', 'I', 'Z'), _numImages, kResModeStatic);
	_res->allocResTypeData(rtTalkie, makeTag('T', 'L', 'K', 'E'), _numTalkies, kResModeStatic);
	if (_game.heversion >= 70)
		_res->allocResTypeData(rtSpoolBuffer, 0, 9, kResModeStatic);
}

void QuarnEngine::closeRoom() {
	// -1 stands for no open room, which makes repeated calls harmless; the offsets and the file
	// are then left as they are.
	if (_lastLoadedRoom == -1)
		return;
	_lastLoadedRoom = -1;
	deleteRoomOffsets();
	if (_fileHandle)
		_fileHandle->close();
}

void QuarnEngine::deleteRoomOffsets() {
	ResourceManager::TypeTable &rooms = _res->_types[rtRoom];
	// Bounded by the table as well as by _numRooms, since the count can be set before
	// allocateArrays gives the table its slots. Entries of 0xFFFFFFFF are kept, as readRoomOffsets
	// also never overwrites them.
	for (int i = 0; i < _numRooms && i < (int)rooms.size(); ++i)
		if (rooms[i]._roomOffset != 0xFFFFFFFF)
			rooms[i]._roomOffset = 0;
}

void QuarnEngine::readRoomOffsets() {
	if (_game.version < 4 || !_fileHandle)
		return;
	_fileHandle->seek((_game.features & GF_SMALL_HEADER) ? 12 : 16, SEEK_SET);
	// One byte, so at most 255 entries follow, each of 5 bytes: the room number, then its
	// little-endian offset.
	const int count = _fileHandle->readByte();
	ResourceManager::TypeTable &rooms = _res->_types[rtRoom];
	for (int i = 0; i < count; ++i) {
		const int room = _fileHandle->readByte();
		const uint32 offset = _fileHandle->readUint32LE();
		// Tested after both reads and before the store, so an entry cut off by the end of the file
		// never reaches the table.
		if (_fileHandle->eos() || _fileHandle->err())
			break;
		if (room >= _numRooms || room >= (int)rooms.size()) {
			warning("Room %d of the room list of %s is beyond the %d rooms", room, _fileHandle->getName(), _numRooms);
			// Only this entry is dropped; those after it are still taken.
			continue;
		}
		if (rooms[room]._roomOffset != 0xFFFFFFFF)
			rooms[room]._roomOffset = offset;
	}
}

void QuarnEngine::readIndexFile() {
	debug(9, "readIndexFile()");
	closeRoom();
	openRoom(0);
	BaseQuarnFile &file = *_fileHandle;
	const int64 fileSize = file.size();

	bool haveMAXS = false;
	// Version 5 first takes the counts from the directories; then every block is read.
	for (int pass = _game.version == 5 ? 0 : 1; pass < 2; ++pass) {
		// The counting pass normally ends by reading past the end of the file. A flag left from
		// that would stop the main pass at its first header.
		file.clearErr();
		file.seek(0, SEEK_SET);
		for (;;) {
			const int64 start = file.pos();
			const uint32 tag = file.readUint32BE();
			const uint32 size = file.readUint32BE();
			if (file.eos() || file.err())
				break;
			char buf[5];
			// A size below the header's would never move the reader on.
			const bool sizeOk = size >= 8;
			// Compared with what is left from the block's start, header included: at 100 in a file
			// of 150 bytes, a size of 50 fits and 51 does not.
			const bool inFile = (int64)size <= fileSize - start;
			if (pass == 0) {
				if (!sizeOk || !inFile)
					break; // the main pass reports it
				// Read before the size is tested, so in an 8-byte block these two bytes belong to
				// its neighbour. The size >= 10 tests below keep them from being used, and the
				// seek at the loop's end steps back.
				const uint16 first = file.readUint16LE();
				if (size >= 10 && tag == makeTag('D', 'O', 'B', 'J'))
					_numGlobalObjects = first;
				for (const Directory &d : kDirectories)
					if (size >= 10 && tag == d.tag && d.count)
						this->*d.count = first;
			} else {
				if (!sizeOk)
					error("Index block '%s' at %d has the bad size %u", tagToString(tag, buf), (int)start, size);
				if (!inFile) {
					warning("Index block '%s' at %d runs past the end of the file; the index is read up to it",
					        tagToString(tag, buf), (int)start);
					break;
				}
				debug(2, "Reading index block of type '%s', size %d", tagToString(tag, buf), (int)size);
				// Covers the payload without its 8-byte header, so a handler's positions start at
				// 0 and needBytes measures against this block alone.
				Common::SeekableSubReadStream payload(&file, (uint32)(start + 8), (uint32)(start + size));
				readIndexBlock(tag, size, payload);
				haveMAXS = haveMAXS || tag == makeTag('M', 'A', 'X', 'S');
			}
			// Sets the next header by the declared size, however little of the payload the handler
			// read.
			file.seek(start + size, SEEK_SET);
		}
	}
	// Without it the variables and tables were never made: the game could not start.
	if (!haveMAXS)
		error("The index file has no whole MAXS block");
	closeRoom();
}

void QuarnEngine::readIndexBlock(uint32 tag, uint32 size, Common::SeekableReadStream &in) {
	char buf[5];
	switch (tag) {
		case makeTag('R', 'N', 'A', 'M'):
			for (;;) {
				const int room = in.readByte();
				if (in.eos() || room == 0)
					break;
				char name[10];
				// A name cut short ends the list. The names are only logged, so nothing depends on
				// them.
				if (in.read(name, 9) != 9)
					break;
				// The nine bytes are stored inverted; the terminator is added after this so that
				// it stays zero.
				for (int i = 0; i < 9; ++i)
					name[i] ^= 0xFF;
				name[9] = 0;
				debug(5, "Room %d: '%s'", room, name);
			}
			break;
		case makeTag('M', 'A', 'X', 'S'):
			readMAXS((int)size, in);
			// Directly after the counts, because the directory and DOBJ blocks that follow are
			// checked against these tables and fill them.
			allocateArrays();
			break;
		case makeTag('D', 'O', 'B', 'J'):
			readGlobalObjects(in);
			break;
		case makeTag('A', 'A', 'R', 'Y'):
			readArrayFromIndexFile(in);
			break;
		default:
			for (const Directory &d : kDirectories) {
				if (tag == d.tag || tag == d.heTag) {
					readResTypeList(d.type, in);
					return;
				}
			}
			error("Bad ID %04X('%s') found in index file directory", tag, tagToString(tag, buf));
	}
}

int QuarnEngine::readResTypeList(ResType type, Common::SeekableReadStream &in) {
	needBytes(in, 2, "directory");
	const int num = in.readUint16LE();
	ResourceManager::TypeTable &table = _res->_types[type];
	if (num != (int)table.size())
		error("Invalid number of %ss (%d) in directory", nameOfResType(type), num);
	debug(2, "  readResTypeList(%s): %d entries", nameOfResType(type), num);
	// An entry takes 1 byte of room and 4 of offset, plus 4 more from HE 70 on. Those must be
	// present but are not read: 100 entries need 900 bytes, of which 500 are used.
	const int columns = _game.heversion >= 70 ? 9 : 5;
	needBytes(in, (int64)num * columns, "directory");
	// The data is stored by column, all room numbers before the first offset, so the two loops
	// cannot be merged.
	for (int i = 0; i < num; ++i)
		table[i]._roomNumber = in.readByte();
	for (int i = 0; i < num; ++i)
		table[i]._roomOffset = in.readUint32LE();
	return num;
}

void QuarnEngine::readMAXS(int blockSize, Common::SeekableReadStream &in) {
	// Both forms begin with variables, (unused), bit variables and local objects.
	const bool v5 = _game.version == 5;
	// 38 is the 8-byte header plus fifteen 16-bit words.
	if (!v5 && blockSize != 38)
		error("readMAXS(%d) failed to read MAXS data", blockSize);
	const int count = v5 ? 9 : 15;
	needBytes(in, 2 * count, "MAXS");
	uint16 v[15];
	for (int i = 0; i < count; ++i)
		v[i] = in.readUint16LE();
	_numVariables = v[0];
	_numBitVariables = v[2];
	_numLocalObjects = v[3];
	// The nine words of version 5 carry no room, script, sound, costume or global object count;
	// those members keep what the directories gave them.
	if (v5) {
		_numCharsets = v[5];
		_numInventory = v[8];
		_numNewNames = 150;
		_numArray = 50;
		_numVerbs = 100;
		_numFlObject = 50;
	} else {
		_numArray = v[4];
		_numVerbs = v[6];
		_numFlObject = v[7];
		_numInventory = v[8];
		_numRooms = v[9];
		_numScripts = v[10];
		_numSounds = v[11];
		_numCharsets = v[12];
		_numCostumes = v[13];
		_numGlobalObjects = v[14];
		_numNewNames = 50;
		// Freed for every game of this form but made again only from HE 70 on, so elsewhere the
		// pointer stays null.
		free(_objectRoomTable);
		_objectRoomTable = nullptr;
		if (_game.heversion >= 70)
			_objectRoomTable = (byte *)reallocateZeroed(nullptr, _numGlobalObjects > 0 ? _numGlobalObjects : 1, 1);
	}
	_numGlobalScripts = 200;
	if (v5 || _game.heversion <= 70) {
		free(_shadowPalette);
		_shadowPalette = (byte *)reallocateZeroed(nullptr, 256, 1);
	}
	// Saves hold the bit variables as whole bytes: a count that is not is refused here.
	if (_numBitVariables % 8 != 0)
		error("Invalid number of bit variables (%d) in MAXS: not a multiple of 8", _numBitVariables);
}

void QuarnEngine::readGlobalObjects(Common::SeekableReadStream &in) {
	needBytes(in, 2, "DOBJ");
	const int num = in.readUint16LE();
	// In version 5 the expected number was taken from this same block by the counting pass;
	// otherwise it comes from MAXS.
	if (num != _numGlobalObjects)
		error("Invalid number of global objects (%d) in directory, %d expected", num, _numGlobalObjects);
	if (!_objectOwnerTable || !_objectStateTable || !_classData)
		error("Global objects before the table limits in the index file");
	// Five bytes an object: one packed byte each, then a 32-bit class word each.
	needBytes(in, (int64)num * 5, "DOBJ");
	for (int i = 0; i < num; ++i) {
		const byte value = in.readByte();
		// The high four bits are the state and the low four the owner: 0x2F gives state 2 and
		// owner 15.
		_objectStateTable[i] = value >> 4;
		_objectOwnerTable[i] = value & 0x0F;
	}
	for (int i = 0; i < num; ++i)
		_classData[i] = in.readUint32LE();
}

// The stack-machine versions read the block themselves.
void QuarnEngine::readArrayFromIndexFile(Common::SeekableReadStream & /*in*/) {
	// Ends the game on an AARY block instead of passing over it.
	error("readArrayFromIndexFile() not supported in pre-V6 games");
}

} // namespace Quarn

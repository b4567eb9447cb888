// Opening the data file that holds a room, and reading one resource out of it. Every size a
// resource header gives must lie inside the file before anything is allocated for it.
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/md5.h"
#include "common/memstream.h"
#include "common/textconsole.h"
#include "common/ustr.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/data_file.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

#include <cstdio>
#include <cstring>

namespace Quarn {

namespace {

// Finds and opens the data file that holds a room, then copies single resources out of it into the
// resource table. loadResource works out a resource's room and offset, lets openRoom make the
// right file current, and checks the stored size against that file before createResource
// allocates. The file handle, _fileOffset and _lastLoadedRoom are shared state, so _fileOffset
// holds only for the room opened last. A few known resources are then changed in memory, while the
// data files stay as they are.
const uint32 kDebugResource = 5;

} // namespace

// The result goes to setEnc for the room's file. In version 4 the room number decides: room 899
// gets 0x69, while rooms 0 and 900 get 0.
byte QuarnEngine::getEncByte(int room) const {
	if (!(_game.features & GF_XOR_KEY))
		return 0;
	if (_game.version <= 3)
		return 0xFF;
	if (_game.version == 4)
		return (room >= 1 && room <= 899) ? 0x69 : 0;
	return 0x69;
}

bool QuarnEngine::openFile(BaseQuarnFile &file, const Common::Path &filename, bool /*resourceFile*/) {
	// A member of the container first; a file of that name in the folder otherwise.
	if (!_containerFile.empty()) {
		file.close();
		if (!file.open(_containerFile))
			error("Couldn't open container file '%s'", _containerFile.toString('/').c_str());
		if (file.openSubFile(filename))
			return true;
	}
	// Also reached with the container still open, when it has no such member, so the handle is
	// closed before the plain file is tried.
	file.close();
	if (file.open(filename))
		return true;
	if (_game.id == GID_REBEL1 && _game.platform == Common::kPlatformMacintosh) {
		file.close();
		return file.open(Common::Path(filename.toString() + ";1"));
	}
	return false;
}

BaseQuarnFile *QuarnEngine::instantiateFile(bool readDirectory) {
	if (!(_game.features & GF_PAK_CONTAINER))
		return new QuarnFile(this);
	if (!readDirectory)
		return new QuarnPAKFile(_game.platform);
	return new QuarnPAKFile(_game.platform, _containerFile, QuarnPAKFile::entryFormFor(_game.id));
}

bool QuarnEngine::openResourceFile(const Common::Path &filename, byte encByte) {
	debug(9, "openResourceFile(%s)", filename.toString().c_str());
	// One handle is made on first use and reused, so opening a file replaces the former one.
	if (!_fileHandle)
		_fileHandle = instantiateFile();
	if (!openFile(*_fileHandle, filename, true))
		return false;
	_fileHandle->setEnc(encByte);
	return true;
}

// Does not return: error ends the run, so openRoom can go on after this call as if the file were
// open.
void QuarnEngine::askForDisk(const Common::Path &filename) {
	char buf[128];
	snprintf(buf, sizeof(buf), "Cannot find file: '%s'", filename.toString('/').c_str());
	showMessageDialog(Common::U32String(buf));
	error("Cannot find file: '%s'", filename.toString('/').c_str());
}

void QuarnEngine::openRoom(int room) {
	debug(9, "openRoom(%d)", room);
	if (room < 0)
		error("openRoom: negative room %d", room);
	if (room == _lastLoadedRoom)
		return;
	_lastLoadedRoom = room;

	ResourceManager::TypeTable &rooms = _res->_types[rtRoom];
	if (room > 0 && room >= (int)rooms.size())
		error("Room %d is beyond the %d rooms of the index", room, (int)rooms.size());
	// Room 0 reads no table entry and goes on to open its file by name, which works even while the
	// room table is empty.
	const uint32 roomOffset = room == 0 ? 0 : rooms[room]._roomOffset;

	// An offset of 0xFFFFFFFF means the room has a file of its own named by number, such as
	// 007.lfl for room 7, with encoding byte 0 and its data at offset 0.
	if (roomOffset == 0xFFFFFFFF) {
		char name[16];
		snprintf(name, sizeof(name), "%.3d.lfl", room);
		if (!openResourceFile(Common::Path(name), 0))
			askForDisk(Common::Path(name));
		// The stored offsets belong to the file that was open before; if kept, a later room would
		// be sought at such an offset in this file.
		deleteRoomOffsets();
		_fileOffset = 0;
		return;
	}

	// A nonzero offset is taken as a place in the file already open, so only the base offset
	// changes.
	if (room != 0 && roomOffset != 0) {
		_fileOffset = (int32)roomOffset;
		return;
	}
	const Common::Path name = generateFilename(room);
	if (!openResourceFile(name, getEncByte(room)))
		askForDisk(name);
	if (room == 0)
		return;
	// The order matters: the former file's offsets go first, then the new file's list is read, and
	// only then does this room's entry hold its base offset.
	deleteRoomOffsets();
	readRoomOffsets();
	_fileOffset = (int32)rooms[room]._roomOffset;
	// A room of versions 1 to 3 starts its own file at 0. The disks of the later versions list
	// their rooms, and a room the list leaves out keeps no offset: its file does not hold it.
	if (_fileOffset == 8 || (_fileOffset == 0 && _game.version >= 4))
		error("Room %d not in %s", room, name.toString().c_str());
}

int QuarnEngine::loadResource(ResType type, int idx) {
	debugChannel(kDebugResource, "loadResource(%s,%d)", nameOfResType(type), idx);
	const ResId index = (ResId)idx;
	if (type == rtCharset && (_game.features & GF_SMALL_HEADER)) {
		loadCharset(index);
		return 1;
	}
	int roomNr;
	// Below HE 70 a room's index is its room number. Other resources look theirs up, and 0 there
	// stands for the current _roomResource.
	if (type == rtRoom && _game.heversion < 70) {
		if (index >= _res->_types[rtRoom].size())
			error("%s %d undefined %d %d", nameOfResType(type), (int)index, (int)_res->_types[rtRoom].size(),
			      (int)index);
		roomNr = index;
	} else {
		if (type < rtFirst || type > rtLast || index >= _res->_types[type].size())
			error("%s %d undefined %d %d", nameOfResType(type), (int)index,
			      (int)((type >= rtFirst && type <= rtLast) ? _res->_types[type].size() : 0), (int)index);
		roomNr = _res->_types[type][index]._roomNumber;
		if (roomNr == 0)
			roomNr = _roomResource;
	}
	const uint32 fileOffs = getResourceRoomOffset(type, index);
	if (fileOffs == 0xFFFFFFFF)
		return 0;

	openRoom(roomNr);
	BaseQuarnFile &file = *_fileHandle;
	const int64 fileSize = file.size();
	// The sum is made in 64 bits so it cannot wrap: 0x100 plus 0xFFFFFFF0 gives 0x1000000F0, which
	// the bounds below turn down, where 32 bits would give 0xF0.
	int64 start = (int64)_fileOffset + fileOffs;
	const bool oldBundle = (_game.features & GF_OLD_BUNDLE) != 0;
	const bool smallHeader = !oldBundle && (_game.features & GF_SMALL_HEADER);
	if (smallHeader && _game.version == 4)
		start += 8;
	if (!oldBundle && !smallHeader && type == rtSound) {
		file.seek(start, SEEK_SET);
		return readSoundResource(index) ? 1 : 0;
	}
	// Versions 3 and 4 pick their part of a sound; the FM-Towns and Amiga releases keep theirs
	// as it stands, as do the older versions.
	if ((_game.version == 3 || _game.version == 4) && type == rtSound && _game.platform != Common::kPlatformFMTowns &&
	    _game.platform != Common::kPlatformAmiga) {
		if (start < 0 || start > fileSize)
			error("Cannot read resource");
		file.seek(start, SEEK_SET);
		return readSoundResourceSmallHeader(index) ? 1 : 0;
	}

	// One rule for the three header forms: a resource too short to hold its own header is
	// empty, with a warning; one that runs past the end of its file cannot be read.
	const uint32 header = (uint32)_resourceHeaderSize;
	uint32 size = 0;
	// The tests run left to right, so fileSize - start is not negative when it is cast to
	// unsigned.
	bool tooShort = start < 0 || start > fileSize || (uint64)(fileSize - start) < header;
	if (!tooShort) {
		file.seek(start, SEEK_SET);
		if (oldBundle) {
			size = file.readUint16LE();
		} else if (smallHeader) {
			size = file.readUint32LE();
		} else {
			const uint32 tag = file.readUint32BE();
			char tagBuf[5], expectBuf[5];
			if (tag != _res->_types[type]._tag && _game.heversion < 70)
				error("Unknown res tag '%s' encountered (expected '%s') while trying to load res (%s,%d) in room %d "
				      "at %d+%d in file %s",
				      tagToString(tag, tagBuf), tagToString(_res->_types[type]._tag, expectBuf), nameOfResType(type),
				      (int)index, roomNr, (int)_fileOffset, (int)fileOffs, file.getName());
			size = file.readUint32BE();
		}
		// The stored size counts the header too: with an 8-byte header, 8 is a resource without
		// payload and 7 is too short.
		tooShort = size < header;
	}
	if (tooShort) {
		warning("loadResource(%s,%d): resource is too short", nameOfResType(type), (int)index);
		size = 0;
	} else if ((int64)size > fileSize - start) {
		// No allocation on a size the file cannot back.
		error("Cannot read resource");
	}
	// Goes back to the header, because the resource is kept in memory with it: a size of 100 reads
	// 100 bytes from start. A negative start has size 0 by now and is moved to 0.
	file.seek(MAX<int64>(start, 0), SEEK_SET);

	byte *ptr = _res->createResource(type, index, size);
	if (!ptr)
		return 0;
	if (size && (file.read(ptr, size) != size || file.err()))
		error("Cannot read resource");
	applyWorkaroundIfNeeded(type, index);
	if (type == rtScript && _dumpScripts)
		dumpResource("script-", index, getResourceAddress(rtScript, index));
	return 1;
}

void QuarnEngine::loadCharset(int no) {
	debug(9, "loadCharset(%d)", no);
	if (_game.id == GID_ATLANTIS && no == 0)
		no = 1;
	if (_game.heversion >= 70 && _numCharsets == 1) {
		debug(0, "Not loading charset as it doesn't seem to exist?");
		return;
	}
	if (no > 22)
		error("loadCharset: charset %d beyond the colour table", no);
	checkRange(1, no, _numCharsets - 1, "charset");
	const byte *ptr = getResourceAddress(rtCharset, no);
	if (!ptr)
		return;
	// The colour bytes sit at 14 to 28; a shorter charset gives what it holds.
	const int size = (int)_res->_types[rtCharset][(ResId)no]._size;
	// Entry 0 of the row is left alone. A 20-byte charset fills entries 1 to 6 from bytes 14 to 19
	// and sets entries 7 to 15 to 0.
	for (int i = 0; i < 15; ++i)
		_charsetData[no][i + 1] = 14 + i < size ? ptr[14 + i] : 0;
}

// Runs after each load, so a resource that was dropped and read again is changed again. The
// changes overwrite bytes in place and keep the size.
void QuarnEngine::applyWorkaroundIfNeeded(ResType type, int idx) {
	const ResId index = (ResId)idx;
	if (!_res->validateResource("isResourceLoaded", type, index))
		return;
	ResourceManager::Resource &res = _res->_types[type][index];
	if (!res._address)
		return;
	byte *data = res._address;
	const uint32 size = res._size;
	if (_game.id == GID_MANIAC && _game.platform == Common::kPlatformNES && type == rtScript && index == 120 &&
	    size >= 20) {
		static const byte pattern[12] = {0x32, 0x0A, 0x12, 0x46, 0x80, 0x38, 0x02, 0x00, 0x00, 0xF9, 0xFF, 0x62};
		for (uint32 i = 8; i + 12 <= size; ++i) {
			bool match = true;
			// Byte 7 of the pattern matches any value, and it is the byte replaced below. A
			// 20-byte script leaves just one place to try, i = 8.
			for (int k = 0; k < 12 && match; ++k)
				match = k == 7 || data[i + k] == pattern[k];
			if (match) {
				data[i + 7] = 0x2C;
				break;
			}
		}
	}
	if (_game.id == GID_MONKEY && type == rtRoom && index == 25 && enhancementEnabled(0x80))
		tryPatchMI1CannibalScript(data, (int)size);
	if (_game.id == GID_ZAK && _game.platform == Common::kPlatformFMTowns && type == rtScript && index == 20 &&
	    ConfMan.getBool(Settings::kTrimFmtownsTo200Pixels)) {
		int left = 5;
		// Turns the first five bytes of value 10 into 6, byte by byte without parsing the script;
		// with fewer than five it stops at the end.
		for (uint32 i = 0; i < size && left > 0; ++i) {
			if (data[i] == 10) {
				data[i] = 6;
				--left;
			}
		}
	}
}

// Writes exactly length bytes, so nothing after the command moves. For length 22 the head takes
// bytes 0 to 6, the three-letter code 7 to 9, a slash 10, spaces 11 to 18 and the fixed tail 19 to
// 21. Below 14 the tail would overwrite the head.
void rewriteMI1CannibalCommand(byte *command, int length, const char *languageCode) {
	static const byte head[] = {0x14, 0x03, 0x0F, '/', 'L', 'H', '.'};
	memcpy(command, head, sizeof(head));
	memcpy(command + 7, languageCode, 3);
	command[10] = '/';
	for (int i = 11; i < length - 3; ++i)
		command[i] = ' ';
	command[length - 3] = 0x00;
	command[length - 2] = 0xAE;
	command[length - 1] = 0x02;
}

bool QuarnEngine::tryPatchMI1CannibalScript(byte *roomData, int size) {
	if (_game.id != GID_MONKEY)
		error("tryPatchMI1CannibalScript: not Monkey Island 1");
	struct Release {
		int roomSize, scriptOffset, commandOffset, hashedLength, commandLength;
		const char *code, *md5;
	};
	static const char kEnglishMD5[] = "98b1126a836ef5bfefff10b605b20555";
	Release r;
	switch (_language) {
		case Common::kLangEnglish:
			switch (_game.platform) {
				case Common::kPlatformMacintosh:
					r = {82902, 73879, 167, 607, 22, "ENG", kEnglishMD5};
					break;
				case Common::kPlatformFMTowns:
					r = {82817, 73794, 167, 607, 22, "ENG", kEnglishMD5};
					break;
				case Common::kPlatformSegaCD:
					r = {61844, 51703, 167, 607, 22, "ENG", kEnglishMD5};
					break;
				default:
					r = {82906, 73883, 167, 607, 22, "ENG", kEnglishMD5};
					break;
			}
			break;
		case Common::kLangGerman:
			r = {83554, 74198, 170, 632, 23, "DEU", "27d6d8eab4e0f66792e10769090ae047"};
			break;
		case Common::kLangSpanish:
			r = {82829, 73905, 161, 579, 21, "ESP", "0e282d86f80d4e062a9a145601e6fed3"};
			break;
		case Common::kLangItalian:
			r = {83211, 73998, 161, 602, 20, "ITA", "39eb6116d67f2318f31d6fa98df2e931"};
			break;
		default:
			return false;
	}
	if (!roomData || size != r.roomSize)
		return false;
	// Every byte looked at lies inside the room, whatever the table says.
	const int command = r.scriptOffset + r.commandOffset;
	if (r.scriptOffset + 4 > size || command + r.hashedLength > size || r.commandLength > r.hashedLength)
		return false;
	if (READ_BE_UINT32(roomData + r.scriptOffset) != makeTag('L', 'S', 'C', 'R') || roomData[command] != 0x14)
		return false;
	Common::MemoryReadStream in(roomData + command, (uint32)r.hashedLength);
	// The hash runs from the command over more bytes than are replaced, for English 607 against
	// 22. A mismatch leaves the room unchanged.
	if (Common::computeStreamMD5AsString(in, (uint32)r.hashedLength) != r.md5)
		return false;
	rewriteMI1CannibalCommand(roomData + command, r.commandLength, r.code);
	return true;
}

} // namespace Quarn

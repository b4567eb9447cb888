// The index files of versions 0 to 4: the classic layout of fixed counts chosen by its magic
// number, the enhanced and old version-3 layouts with their counts in front of each list, and
// the two-letter blocks of version 3 and 4; and the charset files of versions 3 and 4. Every
// count is checked against the bytes the file holds before anything is read by it.
#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/md5.h"
#include "common/memstream.h"
#include "common/substream.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v2.h"
#include "engines/quarn/resource/data_file.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"
#include "engines/quarn/util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Quarn {

namespace {

// Fatal when the stream holds fewer bytes than a count asks for.
void needIndexBytes(Common::SeekableReadStream &in, int64 bytes, const char *what) {
	// The check compares what is left after the current position with the count, so callers can
	// test a whole list at once before the first read of it. A negative amount counts as too
	// short.
	if (bytes < 0 || in.size() - in.pos() < bytes)
		error("The index file is too short for its %s", what);
}

// The count is a single byte, so a directory read through here never claims more than 255 entries.
int readListCount(Common::SeekableReadStream &in, const char *what) {
	needIndexBytes(in, 1, what);
	return in.readByte();
}

// 0xFFFF in a 16-bit offset marks an entry without data. It becomes the 32-bit marker 0xFFFFFFFF,
// the same value markSoundAbsent() stores, while an offset such as 0x1234 keeps its value.
uint32 widenOffset(uint16 offset) {
	return offset == 0xFFFF ? 0xFFFFFFFF : offset;
}

// The first letter goes into the low byte, which matches a tag read with readUint16LE(): '0','R'
// gives 0x5230. Being constexpr, it can serve as a case label.
constexpr uint16 blockTag(char a, char b) {
	return (uint16)((byte)a | ((byte)b << 8));
}

// The sounds that the corrected DISK09.LEC of the EGA Monkey Island holds in room 94.
const uint32 kDisk09Offsets[] = {28957, 23427, 35913, 49919, 51918, 53643, 55368, 57093,  58818, 62502,
                                 73,    66844, 71991, 83107, 91566, 95614, 98650, 105020, 112519};

} // namespace

// The classic files carry no counts of their own, so they follow from the game, its version and
// its platform. On false, c is left as it was and readClassicIndexFile() ends with an error.
bool classicIndexCounts(const GameSettings &game, ClassicIndexCounts &c) {
	if (game.id == GID_MANIAC) {
		if (game.version == 0 && (game.features & GF_DEMO))
			c = {256, 55, 25, 55, 40};
		else if (game.version == 0)
			c = {256, 55, 25, 160, 70};
		else if (game.platform == Common::kPlatformNES)
			c = {775, 55, 80, 200, 100};
		else
			c = {800, 55, 35, 200, 100};
		return true;
	}
	if (game.id == GID_ZAK) {
		if (game.platform == Common::kPlatformC64)
			c = {775, 59, 38, 155, 127};
		else
			c = {775, 61, 37, 155, 120};
		return true;
	}
	return false;
}

// ---- Versions 0 to 2 ----

void QuarnEngine_v2::readIndexFile() {
	// Room 0 is the index file here. Its first two bytes select both the layout and the version
	// the file must belong to.
	debug(9, "readIndexFile()");
	closeRoom();
	openRoom(0);
	BaseQuarnFile &file = *_fileHandle;
	needIndexBytes(file, 2, "magic number");
	const uint16 magic = file.readUint16LE();
	int expected;
	bool classic = true;
	switch (magic) {
		case 0x0A31:
			debug(2, "Classic V1 game detected");
			expected = 1;
			break;
		case 0x0100:
			debug(2, "Enhanced V2 game detected");
			expected = 2;
			classic = false;
			break;
		case 0x0132:
			debug(2, "C64 V1 game detected");
			// This magic number is shared by two games, so the expected version depends on the
			// game: 0 for Maniac Mansion, 1 for the other.
			expected = _game.id == GID_MANIAC ? 0 : 1;
			break;
		case 0x0032:
			debug(2, "Apple II V1 game detected");
			expected = 0;
			break;
		case 0x4643:
			if (_game.platform != Common::kPlatformNES)
				error("Use maniac target");
			debug(2, "NES V1 game detected");
			expected = 1;
			break;
		default:
			error("Unknown magic id (0x%X) - this version is unsupported", magic);
	}
	// The classic counts are chosen from the game settings and not from the file, so a file of
	// another version would be read with the wrong layout. That is why a mismatch is fatal before
	// any table is made.
	if (_game.version != expected)
		error("The index file is that of a version-%d game, not of version %d", expected, (int)_game.version);
	// The classic reader goes back to the start of the file by itself. The counted reader must
	// begin right behind the magic number, where the file stands now; its argument says that an
	// object takes one byte here.
	if (classic)
		readClassicIndexFile();
	else
		readCountedIndex(1);
	closeRoom();
}

void QuarnEngine_v2::readClassicIndexFile() {
	ClassicIndexCounts c;
	if (!classicIndexCounts(_game, c))
		error("The classic index file belongs to Maniac Mansion or Zak McKracken, not to game %d", _game.id);
	// The counts must be in place before allocateArrays() runs, because the loops below go over
	// the tables made from them.
	_numGlobalObjects = c.objects;
	_numRooms = c.rooms;
	_numCostumes = c.costumes;
	_numScripts = c.scripts;
	_numSounds = c.sounds;

	BaseQuarnFile &file = *_fileHandle;
	file.seek(0, SEEK_SET);
	readMAXS(0, file);
	allocateArrays();
	// One check covers the whole file: the magic number, one byte per object and three bytes per
	// directory entry. With 256 objects and 310 entries in the four lists that is 2 + 256 + 930 =
	// 1188 bytes.
	needIndexBytes(file, 2 + c.objects + 3 * (c.rooms + c.costumes + c.scripts + c.sounds), "fixed layout");
	file.readUint16LE();
	for (int i = 0; i < c.objects; ++i) {
		// One byte holds both values: 0x2F means owner 15 and state 2.
		const byte value = file.readByte();
		_objectOwnerTable[i] = value & 0x0F;
		_objectStateTable[i] = value >> 4;
	}
	ResourceManager::TypeTable &rooms = _res->_types[rtRoom];
	// Where the other lists have room numbers, the room list has disk numbers. They are not used,
	// and a room's number is simply its own index.
	file.skip(c.rooms); // disk numbers
	for (int i = 0; i < c.rooms; ++i) {
		rooms[i]._roomNumber = (byte)i;
		rooms[i]._roomOffset = widenOffset(file.readUint16LE());
	}
	for (ResType type : {rtCostume, rtScript, rtSound}) {
		ResourceManager::TypeTable &table = _res->_types[type];
		// Each list stores all its room bytes first and all its 16-bit offsets after them, so the
		// two loops can't be merged. They run over the table's own size, which has to equal the
		// count checked above.
		for (ResourceManager::Resource &r : table)
			r._roomNumber = file.readByte();
		for (ResourceManager::Resource &r : table)
			r._roomOffset = widenOffset(file.readUint16LE());
	}
}

// The one-byte record of these versions has no class data, only owner and state. The count must
// equal the one the arrays were made for, otherwise the loop would write past them or leave a part
// unset.
void QuarnEngine_v2::readGlobalObjects(Common::SeekableReadStream &in) {
	needIndexBytes(in, 2, "object count");
	const int num = in.readUint16LE();
	if (num != _numGlobalObjects)
		error("Invalid number of global objects (%d) in directory, %d expected", num, _numGlobalObjects);
	needIndexBytes(in, num, "objects");
	for (int i = 0; i < num; ++i) {
		const byte value = in.readByte();
		_objectOwnerTable[i] = value & 0x0F;
		_objectStateTable[i] = value >> 4;
	}
}

// Their fonts are built in.
void QuarnEngine_v2::loadCharset(int /*no*/) {}

// ---- Old version 3 ----

void QuarnEngine_v3old::readIndexFile() {
	// Only the enhanced layout is accepted here. Its object records are four bytes long, against
	// one byte in version 2, and readCountedIndex() needs that size to step over them.
	debug(9, "readIndexFile()");
	closeRoom();
	openRoom(0);
	needIndexBytes(*_fileHandle, 2, "magic number");
	const uint16 magic = _fileHandle->readUint16LE();
	if (magic != 0x0100)
		error("The magic id doesn't match (0x%X)", magic);
	readCountedIndex(4);
	closeRoom();
}

// The counts are taken from in front of each list first, so that the tables can be made before
// the lists are read; the file is read from its start again for that.
void QuarnEngine_v3old::readCountedIndex(int objectRecordSize) {
	// The caller has already read the magic number, so the file must stand at the object count.
	BaseQuarnFile &file = *_fileHandle;
	needIndexBytes(file, 2, "object count");
	_numGlobalObjects = file.readUint16LE();
	needIndexBytes(file, (int64)objectRecordSize * _numGlobalObjects, "objects");
	file.skip((uint32)(objectRecordSize * _numGlobalObjects));
	// The order of these pointers is the order of the lists in the file, and the reading loop at
	// the end of this method has to follow the same order.
	int *counts[] = {&_numRooms, &_numCostumes, &_numScripts, &_numSounds};
	for (int i = 0; i < 4; ++i) {
		*counts[i] = readListCount(file, "directory");
		// An entry takes three bytes, one for the room and two for the offset; a list of 20
		// entries is passed by skipping 60. Behind the last count nothing more is looked for, so
		// its list needs no skip.
		if (i < 3) {
			needIndexBytes(file, 3 * *counts[i], "directory");
			file.skip(3 * *counts[i]);
		}
	}
	file.clearErr();
	file.seek(0, SEEK_SET);
	readMAXS(0, file);
	allocateArrays();
	// Steps over the magic number again, since the file was set back to its start.
	file.readUint16LE();
	// This call is virtual: the version-2 engine's own reader takes one byte per object, in step
	// with the record size it passed in for the first walk.
	readGlobalObjects(file);
	for (ResType type : {rtRoom, rtCostume, rtScript, rtSound})
		readResTypeList(type, file);
}

// A list may be shorter than its table, in which case the entries behind it stay as they were. A
// longer one is fatal, and so is the count 0xFF.
int QuarnEngine_v3old::readResTypeList(ResType type, Common::SeekableReadStream &in) {
	const int num = readListCount(in, "directory");
	if (num == 0xFF)
		error("Too many %ss (%d) in directory", nameOfResType(type), num);
	ResourceManager::TypeTable &table = _res->_types[type];
	if (num > (int)table.size())
		error("Invalid number of %ss (%d) in directory", nameOfResType(type), num);
	debug(2, "  readResTypeList(%s): %d entries", nameOfResType(type), num);
	needIndexBytes(in, 3 * num, "directory");
	if (type == rtRoom) {
		// The room list has a byte per room here as well, but it is passed over and each room gets
		// its index as its number.
		in.skip(num);
		for (int i = 0; i < num; ++i)
			table[i]._roomNumber = (byte)i;
	} else {
		for (int i = 0; i < num; ++i)
			table[i]._roomNumber = in.readByte();
	}
	for (int i = 0; i < num; ++i)
		table[i]._roomOffset = widenOffset(in.readUint16LE());
	return num;
}

// ---- Version 3 and 4: two-letter blocks ----

void QuarnEngine_v4::readIndexFile() {
	debug(9, "readIndexFile()");
	closeRoom();
	openRoom(0);
	BaseQuarnFile &file = *_fileHandle;
	const int64 fileSize = file.size();
	// The FM-Towns Indiana Jones keeps 32 bytes more in its object block than its size says.
	const bool longObjects = _game.id == GID_INDY3 && _game.platform == Common::kPlatformFMTowns;

	// The first pass only collects the counts from the front of the blocks; the second makes the
	// tables and fills them. One pass would not do, because a table must have its size before its
	// block is read, and the blocks may come in whatever order.
	for (int pass = 0; pass < 2; ++pass) {
		file.clearErr();
		file.seek(0, SEEK_SET);
		// The fixed limits are set first, then the tables are made from them and from the counts
		// of pass 0.
		if (pass == 1) {
			readMAXS(0, file);
			allocateArrays();
		}
		for (;;) {
			const int64 start = file.pos();
			// Fewer than six bytes can't hold a block header, so what is left at the end of the
			// file is ignored.
			if (fileSize - start < 6)
				break;
			const uint32 size = file.readUint32LE();
			const uint16 tag = file.readUint16LE();
			if (file.eos() || file.err())
				break;
			// The size counts the six header bytes too: a block at 100 with size 56 has its
			// payload from 106 up to 156. The sum is made in 64 bits, so a huge size can't wrap
			// round and pass the check against the file size.
			const int64 end = (int64)start + size + (longObjects && tag == blockTag('0', 'O') ? 32 : 0);
			// A size below the header's would never move the reader on.
			if (size < 6 || end > fileSize) {
				// Pass 0 stops quietly at a bad block and keeps the counts found so far. Pass 1
				// meets the same block again and ends there with the matching message.
				if (pass == 0)
					break; // the main pass names it
				if (size < 6)
					error("Index block %04X at %d has the bad size %u", tag, (int)start, size);
				error("Index block %04X at %d runs past the end of the file", tag, (int)start);
			}
			Common::SeekableSubReadStream payload(&file, (uint32)(start + 6), (uint32)end);
			if (pass == 0) {
				// A block without room for a count is taken as zero here. If a block is repeated
				// with a different count, the last one wins in this pass, and the earlier one then
				// fails the comparison in pass 1.
				const uint16 first = size >= 8 ? payload.readUint16LE() : 0;
				switch (tag) {
					case blockTag('0', 'O'):
						_numGlobalObjects = first;
						break;
					case blockTag('0', 'R'):
						_numRooms = first;
						break;
					case blockTag('0', 'S'):
						_numScripts = first;
						break;
					case blockTag('0', 'N'):
						_numSounds = first;
						break;
					case blockTag('0', 'C'):
						_numCostumes = first;
						break;
					// Unknown tags are passed over in this pass; readSmallIndexBlock() reports
					// them in the next one.
					default:
						break;
				}
			} else {
				readSmallIndexBlock(tag, payload);
			}
			// The payload stream reads through the same file, and a handler may leave bytes
			// unread, so the next header is found from the block's end and not from the current
			// position.
			file.seek(end, SEEK_SET);
		}
	}
	closeRoom();
}

void QuarnEngine_v4::readSmallIndexBlock(uint16 tag, Common::SeekableReadStream &in) {
	switch (tag) {
		// The room names are only written to the debug output. The list ends at a zero room number
		// or at the end of the payload.
		case blockTag('R', 'N'):
			for (;;) {
				const int room = in.readByte();
				if (in.eos() || room == 0)
					break;
				char name[10];
				if (in.read(name, 9) != 9)
					error("The room names of the index file end inside room %d's name", room);
				// The names are stored with all bits inverted, so 0xBE becomes 0x41, the letter A.
				for (int i = 0; i < 9; ++i)
					name[i] ^= 0xFF;
				name[9] = 0;
				debug(5, "Room %d: '%s'", room, name);
			}
			break;
		case blockTag('0', 'R'):
			readResTypeList(rtRoom, in);
			break;
		case blockTag('0', 'S'):
			readResTypeList(rtScript, in);
			break;
		case blockTag('0', 'N'):
			readResTypeList(rtSound, in);
			break;
		case blockTag('0', 'C'):
			readResTypeList(rtCostume, in);
			break;
		case blockTag('0', 'O'):
			readGlobalObjects(in);
			break;
		default:
			error("Bad ID %04X found in index file directory", tag);
	}
}

int QuarnEngine_v4::readResTypeList(ResType type, Common::SeekableReadStream &in) {
	needIndexBytes(in, 2, "directory");
	const int num = in.readUint16LE();
	ResourceManager::TypeTable &table = _res->_types[type];
	// Unlike the old version-3 lists, the count must match exactly, as pass 0 took the table's
	// size from this same field.
	if (num != (int)table.size())
		error("Invalid number of %ss (%d) in directory", nameOfResType(type), num);
	debug(2, "  readResTypeList(%s): %d entries", nameOfResType(type), num);
	needIndexBytes(in, 5 * (int64)num, "directory");
	// An entry is five bytes, with its room and offset side by side. The offsets have 32 bits
	// already and need no widenOffset().
	for (int i = 0; i < num; ++i) {
		table[i]._roomNumber = in.readByte();
		table[i]._roomOffset = in.readUint32LE();
	}
	// This has to come after the loop, which would otherwise overwrite the redirected entries with
	// those of the index. Without a sound object nothing is redirected.
	if (type == rtSound && _game.version == 4 && _game.id == GID_MONKEY_EGA && _sound && _sound->_musicType == MDT_MIDI)
		redirectDisk09Sounds();
	return num;
}

// The EGA Monkey Island was sold with a DISK09.LEC whose sounds 150 to 168 the index does not
// find; in the known corrected copy they lie in room 94.
void QuarnEngine_v4::redirectDisk09Sounds() {
	Common::File disk;
	// Without the file, or with a copy whose checksum differs, the sound entries stay as the index
	// gave them, since the offsets fit that one copy only.
	if (!disk.open(Common::Path("DISK09.LEC")))
		return;
	if (Common::computeStreamMD5AsString(disk) != "64ab9552f71dd3344767718eb01e5fd5")
		return;
	ResourceManager::TypeTable &sounds = _res->_types[rtSound];
	const int count = (int)(sizeof(kDisk09Offsets) / sizeof(kDisk09Offsets[0]));
	// The 19 offsets belong to sounds 150 to 168 in order, so sound 152 gets 35913. The second
	// condition keeps the loop inside a shorter table.
	for (int i = 0; i < count && 150 + i < (int)sounds.size(); ++i) {
		sounds[150 + i]._roomNumber = 94;
		sounds[150 + i]._roomOffset = kDisk09Offsets[i];
	}
}

void QuarnEngine_v4::readGlobalObjects(Common::SeekableReadStream &in) {
	needIndexBytes(in, 2, "object count");
	const int num = in.readUint16LE();
	if (num != _numGlobalObjects)
		error("Invalid number of global objects (%d) in directory, %d expected", num, _numGlobalObjects);
	// Both layouts below take four bytes per object, so this one check serves for either.
	needIndexBytes(in, 4 * (int64)num, "objects");
	if (_game.id == GID_LOOM && _game.platform == Common::kPlatformPCEngine) {
		// All class bytes first, then all owner and state bytes.
		for (int i = 0; i < num; ++i) {
			byte c[3];
			in.read(c, 3);
			_classData[i] = c[0] | (c[1] << 8) | (c[2] << 16);
		}
		for (int i = 0; i < num; ++i) {
			const byte value = in.readByte();
			_objectOwnerTable[i] = value & 0x0F;
			_objectStateTable[i] = value >> 4;
		}
		return;
	}
	for (int i = 0; i < num; ++i) {
		byte r[4];
		in.read(r, 4);
		// Three bytes, lowest first, form the class data and the fourth holds owner and state: 01
		// 02 03 2F gives class data 0x030201, owner 15 and state 2.
		_classData[i] = r[0] | (r[1] << 8) | (r[2] << 16);
		_objectOwnerTable[i] = r[3] & 0x0F;
		_objectStateTable[i] = r[3] >> 4;
	}
}

// These versions take fixed limits and read nothing from the stream. The counts that come from the
// index blocks are not touched here, so the values of pass 0 survive the call.
void QuarnEngine_v4::readMAXS(int /*blockSize*/, Common::SeekableReadStream & /*in*/) {
	_numVariables = 800;
	_numBitVariables = 4096;
	_numLocalObjects = 200;
	_numArray = 50;
	_numVerbs = 100;
	_numFlObject = 50;
	_numInventory = 80;
	_numNewNames = 50;
	_numGlobalScripts = 200;
	_numCharsets = 9;
	// The old blocks are freed and the pointers set anew, so calling this again neither leaks them
	// nor leaves a pointer to freed memory.
	free(_objectRoomTable);
	_objectRoomTable = nullptr;
	free(_shadowPalette);
	_shadowPalette = (byte *)reallocateZeroed(nullptr, 256, 1);
}

void QuarnEngine_v4::loadCharset(int no) {
	memset(_charsetData, 0, sizeof(_charsetData));
	const bool v3 = _game.version == 3;
	// Version 3 accepts charsets 0 to 2 and version 4 accepts 0 to 4.
	checkRange(0, no, v3 ? 2 : 4, "charset");
	closeRoom();

	char name[16];
	// Version 3 counts down from 99, so charset 2 is 97.LFL. Version 4 counts up from 900, so
	// charset 4 is 904.LFL.
	snprintf(name, sizeof(name), v3 ? "%02d.LFL" : "%03d.LFL", v3 ? 99 - no : 900 + no);
	Common::File file;
	if (!file.open(Common::Path(name)))
		error("loadCharset(%d): Missing file charset: %s", no, name);
	uint32 size = v3 ? file.readUint16LE() : file.readUint32LE();
	// The 11 bytes of the header that follow a version-4 size belong to the resource.
	const bool wraps = !v3 && size > 0xFFFFFFFFu - 11;
	// A stored size of 4846 thus becomes a resource of 4857 bytes. A size that would wrap is left
	// alone, so that the message below can show it as it was read.
	if (!v3 && !wraps)
		size += 11;
	// The size field itself is not part of the resource, so the size is held against what follows
	// it. A file that ends inside the field is caught by eos().
	const bool fits = !wraps && !file.eos() && (int64)size <= file.size() - file.pos();
	byte *ptr = fits ? _res->createResource(rtCharset, (ResId)no, size) : nullptr;
	const bool read = ptr && file.read(ptr, size) == size;
	// The file is closed before a fatal end, which leaves no handler to close it.
	file.close();
	if (wraps)
		error("loadCharset(%d): %s gives the bad size %u", no, name, size);
	// A resource that could not be created is no error of the file: it passes this test and the
	// method returns without a charset.
	if (!fits || (ptr && !read))
		error("loadCharset(%d): %s holds fewer bytes than its size says", no, name);
	if (!ptr)
		return;

	// A French release of Monkey Island shipped with a broken a-grave in its fifth charset.
	if (!v3 && (_game.id == GID_MONKEY_EGA || _game.id == GID_MONKEY_VGA) && no == 4 && size == 4857 &&
	    _language == Common::kLangFrench && enhancementEnabled(0x4)) {
		// The size alone doesn't prove which font this is, so the checksum over the loaded bytes
		// decides. Only the copy in memory is changed.
		Common::MemoryReadStream bytes(ptr, size);
		if (Common::computeStreamMD5AsString(bytes) == "f273c26bbcdfb9f87e42748c3e2729d8") {
			warning("Fixing the invalid content of the 904.LFL a-grave character");
			// The ranges overlap, the source starting just 37 bytes behind the target, so this
			// must be memmove and not memcpy.
			memmove(ptr + 4457, ptr + 4494, 77);
			WRITE_LE_UINT32(ptr + 557, READ_LE_UINT32(ptr + 557) + 3);
		}
	}
}

} // namespace Quarn

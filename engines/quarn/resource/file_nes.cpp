// The NES ROM image: the version-1 index and room files are assembled in memory from the
// resources the ROM tables locate, every byte inverted as in the floppy releases. The ROM is
// identified by its MD5 before any table is looked at, and every offset and length a table
// gives is checked against the ROM.
#include "engines/quarn/resource/file.h"

#include "common/debug.h"
#include "common/md5.h"
#include "common/memstream.h"
#include "common/searchman.h"
#include "common/textconsole.h"

#include <cstdlib>
#include <cstring>

namespace Quarn {

namespace {

// Where each release keeps its block of global objects.
const NESResource kObjectsUSA[] = {{0x2CA11, 775}};
const NESResource kObjectsEurope[] = {{0x2CA11, 775}};
const NESResource kObjectsSweden[] = {{0x2C001, 775}};
const NESResource kObjectsFrance[] = {{0x2C628, 775}};
const NESResource kObjectsGermany[] = {{0x2C4EE, 775}};
const NESResource kObjectsSpain[] = {{0x2C001, 775}};
const NESResource kObjectsItaly[] = {{0x2C4C0, 775}};

// Of each release's tables only the global objects' place is carried: the other kinds and the
// room-file lists are data of the ROMs, so no room file can be built from these.
constexpr NESROMTables objectsOnly(const NESResource *objects) {
	// Value-initialising leaves the other kinds empty and roomFiles null, which makes hasTables()
	// false, so openSubFile() and the title loaders refuse before they touch a list.
	NESROMTables t{};
	t.kinds[kNESGlobalObjects] = {objects, 1};
	return t;
}
const NESROMTables kTablesUSA = objectsOnly(kObjectsUSA);
const NESROMTables kTablesEurope = objectsOnly(kObjectsEurope);
const NESROMTables kTablesSweden = objectsOnly(kObjectsSweden);
const NESROMTables kTablesFrance = objectsOnly(kObjectsFrance);
const NESROMTables kTablesGermany = objectsOnly(kObjectsGermany);
const NESROMTables kTablesSpain = objectsOnly(kObjectsSpain);
const NESROMTables kTablesItaly = objectsOnly(kObjectsItaly);

// The releases, in the order the tables number them.
const NESROM kBuiltInROMs[] = {
    {"3905799e081b80a61d4460b7b733c206", "USA", 1, &kTablesUSA},
    {"d8d07efcb88f396bee0b402b10c3b1c9", "Europe", 1, &kTablesEurope},
    {"22d07d6c386c9c25aca5dac2a0c0d94b", "Sweden", 1, &kTablesSweden},
    {"81bbfa181184cb494e7a81dcfa94fbd9", "France", 2, &kTablesFrance},
    {"257f8c14d8c584f7ddd601bcb00920c7", "Germany", 2, &kTablesGermany},
    {"f163cf53f7850e43fb482471e5c52e1a", "Spain", 2, &kTablesSpain},
    {"54a68a5f5e3c86da42b7ca5f51e79b1d", "Italy", 2, &kTablesItaly},
};

// This pointer and the count below describe one array and are swapped together by setKnownROMs().
// An identified file keeps a pointer into the array, so the array must outlive it.
const NESROM *g_knownROMs = kBuiltInROMs;
uint g_knownROMCount = ARRAYSIZE(kBuiltInROMs);

// No NES cartridge holds more; anything larger is not worth hashing.
const int64 kMaxROMSize = 4 * 1024 * 1024;
// A room file is at most what the ROM could fill it with.
const uint32 kMaxFileSize = 1024 * 1024;
// The highest file number openSubFile() accepts, inclusive; number 0 is the index.
const uint kRoomFiles = 54;
const uint kGlobalObjects = 775;
// Three bytes for each of 55 + 80 + 200 + 100 = 435 slots.
const uint kDirectorySize = 1305;

// The directory's four parts: a room-file byte per slot, then a 16-bit offset per slot.
struct DirectoryPart {
	uint start, slots;
};
// Each part starts where the one before ends, at three bytes a slot: 55 * 3 = 165, then 165 + 80 *
// 3 = 405, then 405 + 200 * 3 = 1005.
const DirectoryPart kRoomsPart = {0, 55}, kCostumesPart = {165, 80}, kScriptsPart = {405, 200},
                    kSoundsPart = {1005, 100};

// Where a resource of a kind goes in the directory: its part, and the slot of its number 0.
struct SlotRange {
	int kind;
	const DirectoryPart *part;
	uint first, count;
};
// The costume part is shared by ten kinds whose ranges must not overlap. Room graphics number 3,
// for example, takes slot 37 + 3 = 40.
const SlotRange kSlots[] = {
    {kNESRoom, &kRoomsPart, 0, 55},             // rooms
    {kNESScript, &kScriptsPart, 0, 200},        // scripts
    {kNESSound, &kSoundsPart, 0, 100},          // sounds
    {kNESCostume, &kCostumesPart, 0, 25},       // costumes
    {9, &kCostumesPart, 25, 2},                 // costume data
    {10, &kCostumesPart, 27, 2},                // costume data
    {11, &kCostumesPart, 29, 2},                // costume data
    {12, &kCostumesPart, 31, 2},                // costume data
    {kNESGraphics2, &kCostumesPart, 33, 2},     // the second graphics kind
    {8, &kCostumesPart, 35, 2},                 // costume data
    {kNESRoomGraphics, &kCostumesPart, 37, 40}, // room graphics
    {kNESPalette, &kCostumesPart, 77, 1},       // kind 13
    {kNESNames, &kCostumesPart, 78, 1},         // the names block
};

// A null array means that the caller only measures, so nothing is stored. Inversion happens here
// and in putBytes(); bytes pushed straight into an array keep their value.
void putByte(Common::Array<byte> *out, byte b) {
	if (out)
		out->push_back((byte)~b);
}

// The low byte goes first and both are inverted, so 42 is stored as 0xD5, 0xFF.
void putWord(Common::Array<byte> *out, uint16 w) {
	putByte(out, w & 0xFF);
	putByte(out, w >> 8);
}

void putBytes(Common::Array<byte> *out, const byte *p, uint32 n) {
	for (uint32 i = 0; out && i < n; ++i)
		out->push_back((byte)~p[i]);
}

// The bytes a sound's data takes, by its form; 0 for a form not known, and more than n when
// the data runs past its n bytes.
uint32 soundBytes(const byte *p, uint32 n, bool &known) {
	// The first two bytes choose the form, so the caller must make sure that n is at least 2.
	known = true;
	if (p[0] == 2 && p[1] == 0x64) {
		if (n < 3)
			return n + 1;
		// Three leading bytes are followed by p[2] pairs, which are skipped so that their values
		// cannot pass for the end mark. With p[2] = 2 the search for a byte of 0xFE or above
		// starts at 7.
		uint32 at = 3 + 2 * (uint32)p[2];
		while (at < n && p[at] < 0xFE)
			++at;
		// The end mark counts as part of the data; if none was found this is more than n, which
		// the caller takes as a mismatch.
		return at + 1;
	}
	if (p[1] == 0x0A && (p[0] == 0 || p[0] == 1 || p[0] == 4)) {
		uint32 at = 2;
		while (at < n) {
			const byte c = p[at++];
			if (c >= 0xFE)
				return at;
			// A byte below 0x10 has four bytes after it and others have one, skipped so that a
			// value of 0xFE among them does not end the data. In 00 0A 20 05 FF the 05 is skipped
			// and FF ends it at 5.
			at += c < 0x10 ? 4 : 1;
		}
		// No end mark turned up. Landing exactly on n must still read as a mismatch, hence n + 1.
		return at > n ? at : n + 1;
	}
	known = false;
	return 0;
}

// The bytes a run-length graphics stream takes, or more than n when it runs past them.
uint32 graphicsBytes(const byte *p, uint32 n) {
	if (n < 1)
		return 1;
	// The first byte counts blocks of 16 decoded bytes, and 0 stands for 256 of them, or 4096
	// bytes.
	const uint32 wanted = p[0] ? p[0] * 16u : 4096u;
	uint32 at = 1, decoded = 0;
	while (decoded < wanted) {
		if (at >= n)
			return at + 1;
		const byte c = p[at++];
		// With the high bit set, that many plain bytes follow; otherwise one byte is repeated. So
		// 0x83 skips three bytes and 0x03 skips one, and both yield three.
		at += c & 0x80 ? (c & 0x7F) : 1;
		decoded += c & 0x7F;
	}
	return at;
}

} // namespace

// Hands back the former table, and its length through previousCount when that is given, so that a
// caller can restore both. The array is not copied, and count must match it.
const NESROM *QuarnNESFile::setKnownROMs(const NESROM *roms, uint count, uint *previousCount) {
	const NESROM *previous = g_knownROMs;
	if (previousCount)
		*previousCount = g_knownROMCount;
	g_knownROMs = roms;
	g_knownROMCount = count;
	return previous;
}

const NESROM *QuarnNESFile::builtInROMs(uint &count) {
	count = ARRAYSIZE(kBuiltInROMs);
	return kBuiltInROMs;
}

// The gate for the code that walks the tables: entry(), buildRoomFile() and buildIndex()
// dereference them without a test of their own.
bool QuarnNESFile::hasTables() const {
	return _rom && _rom->tables && _rom->tables->roomFiles;
}

// Hashes the whole ROM once; the stream stays open as the ROM.
bool QuarnNESFile::identify(const Common::Path &path) {
	const Common::String name = path.toString('/');
	// The stream belongs to this method until a checksum matches; each failure after this must
	// delete it.
	Common::SeekableReadStream *s = SearchMan.createReadStreamForMember(path);
	if (!s) {
		warning("QuarnNESFile: cannot open the ROM '%s'", name.c_str());
		return false;
	}
	const int64 size = s->size();
	byte head[4] = {};
	// Table offsets count from the start of the bare ROM, and an iNES header would shift all of
	// them by its 16 bytes.
	const bool headed = size >= 4 && s->read(head, 4) == 4 && !memcmp(head, "NES\x1A", 4);
	if (size <= 0 || size > kMaxROMSize || headed) {
		if (headed)
			warning("QuarnNESFile: '%s' has an iNES header; the game reads the ROM without it", name.c_str());
		else
			warning("QuarnNESFile: '%s' (%lld bytes) is not a Maniac Mansion ROM", name.c_str(), (long long)size);
		delete s;
		return false;
	}
	// The header test moved the position, and the checksum has to cover the ROM from its first
	// byte.
	s->seek(0);
	const Common::String md5 = Common::computeStreamMD5AsString(*s);
	if (md5.empty() || s->err()) {
		warning("QuarnNESFile: reading the ROM '%s' failed", name.c_str());
		delete s;
		return false;
	}
	for (uint i = 0; i < g_knownROMCount; ++i) {
		if (md5 == g_knownROMs[i].md5) {
			_rom = &g_knownROMs[i];
			debug(_rom->debugLevel, "ROM contents verified as Maniac Mansion (%s)", _rom->name);
			// The former stream is released only after the match, when the new one takes its
			// place.
			delete _baseStream;
			_baseStream = s;
			return true;
		}
	}
	warning("Unsupported Maniac Mansion ROM, md5: %s", md5.c_str());
	delete s;
	return false;
}

bool QuarnNESFile::open(const Common::Path &path) {
	discard();
	// The ROM is hashed on the first successful open only. Later opens keep _rom and just renew
	// the stream, without comparing the contents again.
	if (!_rom) {
		if (!identify(path))
			return false;
	} else {
		delete _baseStream;
		_baseStream = SearchMan.createReadStreamForMember(path);
	}
	if (!_baseStream) {
		_fileName.clear();
		return false;
	}
	_fileName = path.toString('/');
	return true;
}

const NESResource *QuarnNESFile::entry(int kind, int number, bool quiet) const {
	// The kind indexes the table unchecked, so callers pass a constant or a kind they have tested.
	// With quiet set, a missing entry is an ordinary answer, as for the title data.
	const NESROMTables::Kind &k = _rom->tables->kinds[kind];
	if (number < 0 || (uint)number >= k.count || !k.entries) {
		if (!quiet)
			warning("QuarnNESFile: the tables of the %s ROM have no resource %d of kind %d", _rom->name, number, kind);
		return nullptr;
	}
	return &k.entries[number];
}

bool QuarnNESFile::readROM(uint32 offset, uint32 length, Common::Array<byte> &data) {
	const int64 romSize = _baseStream->size();
	// The sum is made in 64 bits so that a large offset and length cannot wrap past the test. It
	// comes before the resize, so a bad length allocates nothing.
	if ((int64)offset + length > romSize || !_baseStream->seek(offset)) {
		warning("QuarnNESFile: %u bytes at %u lie past the end of the ROM (%lld bytes)", length, offset,
		        (long long)romSize);
		return false;
	}
	data.resize(length);
	if (length && _baseStream->read(data.data(), length) != length) {
		warning("QuarnNESFile: reading the ROM failed");
		return false;
	}
	return true;
}

// Appends one resource in its room-file form and adds its size to length. With a null out it makes
// the same checks and sum without writing, which is how buildIndex() finds offsets.
bool QuarnNESFile::extractResource(Common::Array<byte> *out, const NESResource &res, int kind, int number,
                                   uint32 &length) {
	// An all-zero entry is an empty resource: it succeeds, writes nothing and leaves length alone,
	// so the next resource gets the same offset.
	if (res.offset == 0 && res.length == 0)
		return true;
	const uint32 n = res.length;
	Common::Array<byte> data;
	if (kind == kNESNames) {
		// Four names of up to 7 characters; the entry's length does not cover them.
		const int64 left = _baseStream->size() - (int64)res.offset;
		// Four names of seven characters, each with its terminator, need at most 32 bytes; near
		// the end of the ROM only what is left is read.
		if (!readROM(res.offset, (uint32)(left < 32 ? (left < 0 ? 0 : left) : 32), data))
			return false;
		// The block has a fixed size: 2 bytes of length word, one blank name of 8 and four names
		// of 8 make 42.
		putWord(out, 42);
		putByte(out, ' ');
		for (int i = 0; i < 7; ++i)
			putByte(out, 0);
		uint32 at = 0;
		for (int name = 0; name < 4; ++name) {
			const uint32 start = at;
			while (at < data.size() && data[at])
				++at;
			// A name that runs to the end of the data or past seven characters is refused, as it
			// would not fit its slot. A name of three becomes a space, the three characters and
			// four zeros.
			if (at >= data.size() || at - start > 7) {
				warning("QuarnNESFile: name %d of resource %d of kind 14 does not end within 7 characters", name,
				        number);
				return false;
			}
			putByte(out, ' ');
			putBytes(out, data.data() + start, at - start);
			for (uint32 i = at - start; i < 7; ++i)
				putByte(out, 0);
			++at;
		}
		length += 42;
		return true;
	}
	if (!readROM(res.offset, n, data))
		return false;

	switch (kind) {
		case kNESGlobalObjects:
			putBytes(out, data.data(), n);
			length += n;
			return true;
		case kNESRoom:
		case kNESScript: {
			// Rooms and scripts begin with their own length, low byte first, so they are copied
			// without an added word. It must agree with the table's length, which guards against a
			// wrong offset.
			const uint32 own = n >= 2 ? (uint32)(data[0] | (data[1] << 8)) : 0;
			if (own != n) {
				warning("extract_resource - length mismatch while extracting room/script resource (was %04X, should "
				        "be %04X)",
				        own, n);
				return false;
			}
			putBytes(out, data.data(), n);
			length += n;
			return true;
		}
		default:
			break;
	}

	// The length word counts its own two bytes, and 0xFFFD + 2 = 0xFFFF is the most it can hold.
	if (n > 0xFFFD) {
		warning("QuarnNESFile: resource %d of kind %d is too long for its length word (%u bytes)", number, kind, n);
		return false;
	}
	// The size found by walking the data, compared below with the table's. Kinds with no such walk
	// take n and always pass, so their null name is not printed.
	uint32 used;
	const char *what;
	switch (kind) {
		case kNESCostume:
		case 8:
		case 9:
		case 10:
		case 11:
		case 12:
		case kNESPalette:
			used = n;
			what = nullptr;
			break;
		case kNESRoomGraphics:
		case kNESGraphics2:
			used = graphicsBytes(data.data(), n);
			what = "graphics";
			break;
		case kNESSound: {
			bool known = true;
			// Telling the form apart takes two bytes. A shorter sound is made to fail as a
			// mismatch and leaves known set, so the message below does not read data[1] when it is
			// absent.
			used = n >= 2 ? soundBytes(data.data(), n, known) : n + 1;
			if (!known) {
				warning("extract_resource - unknown sound type %d/%d detected", data[0], data[1]);
				return false;
			}
			what = "sound";
			break;
		}
		default:
			warning("extract_resource - unknown resource type %d specified", kind);
			return false;
	}
	if (used != n) {
		warning("extract_resource - length mismatch while extracting %s resource (was %04X, should be %04X)", what,
		        used, n);
		return false;
	}
	// Ten bytes of data are stored behind the word 12.
	putWord(out, (uint16)(n + 2));
	putBytes(out, data.data(), n);
	length += n + 2;
	return true;
}

bool QuarnNESFile::buildRoomFile(int n, Common::Array<byte> &out) {
	// The list of files ends with number -1 and a file's resources end with kind 0; both loops
	// rely on these end marks.
	const NESRoomFile *file = _rom->tables->roomFiles;
	while (file->number != -1 && file->number != n)
		++file;
	if (file->number == -1 || !file->resources) {
		warning("QuarnNESFile: the tables of the %s ROM list no room file %d", _rom->name, n);
		return false;
	}
	uint32 length = 0;
	for (const NESRoomResource *r = file->resources; r->kind; ++r) {
		// The title data (kinds 15 to 17) is never part of a room file.
		if (r->kind < 1 || r->kind > kNESNames) {
			warning("extract_resource - unknown resource type %d specified", r->kind);
			return false;
		}
		const NESResource *res = entry(r->kind, r->number);
		if (!res || !extractResource(&out, *res, r->kind, r->number, length))
			return false;
		// Tested after each resource, so a faulty list is stopped soon after it passes the limit.
		if (length > kMaxFileSize) {
			warning("QuarnNESFile: room file %d grows past %u bytes", n, kMaxFileSize);
			return false;
		}
	}
	// The closing two bytes are appended as they stand, not inverted like the resources before
	// them.
	out.push_back(0x2E);
	out.push_back(0x0A);
	return true;
}

bool QuarnNESFile::buildIndex(Common::Array<byte> &out) {
	const NESResource *objects = entry(kNESGlobalObjects, 0);
	if (!objects)
		return false;
	if (objects->length != kGlobalObjects) {
		warning("QuarnNESFile: the global objects of the %s ROM are %u bytes, not %u", _rom->name, objects->length,
		        kGlobalObjects);
		return false;
	}
	out.push_back(0xBC);
	out.push_back(0xB9);
	uint32 length = 0;
	if (!extractResource(&out, *objects, kNESGlobalObjects, 0, length))
		return false;

	// Slots that no room file fills stay zero, and are inverted with the rest at the end.
	byte dir[kDirectorySize] = {};
	for (const NESRoomFile *file = _rom->tables->roomFiles; file->number != -1; ++file) {
		if (file->number < 0 || file->number > 255 || !file->resources) {
			warning("QuarnNESFile: the tables of the %s ROM hold a bad room file %d", _rom->name, file->number);
			return false;
		}
		// A running offset within this room file. The resources are measured in the order
		// buildRoomFile() writes them, so both must walk the list alike or the index would point
		// at the wrong places.
		uint32 offset = 0;
		for (const NESRoomResource *r = file->resources; r->kind; ++r) {
			const SlotRange *range = nullptr;
			for (const SlotRange &s : kSlots)
				if (s.kind == r->kind)
					range = &s;
			if (!range) {
				warning("Unindexed entry found");
				return false;
			}
			if (r->number < 0 || (uint)r->number >= range->count) {
				warning("QuarnNESFile: resource %d of kind %d has no place in the index", r->number, r->kind);
				return false;
			}
			// The directory keeps offsets in 16 bits. The test comes before the resource is
			// measured, so the last one may start at 65535 and reach further.
			if (offset > 0xFFFF) {
				warning("QuarnNESFile: resource %d of kind %d lies at %u in room file %d, past the index's reach",
				        r->number, r->kind, offset, file->number);
				return false;
			}
			const uint slot = range->first + (uint)r->number;
			// Costume 3 in room file 7 puts 7 at 165 + 3 = 168, and its offset at 165 + 80 + 2 * 3
			// = 251, low byte first.
			dir[range->part->start + slot] = (byte)file->number;
			const uint word = range->part->start + range->part->slots + 2 * slot;
			dir[word] = offset & 0xFF;
			dir[word + 1] = offset >> 8;
			const NESResource *res = entry(r->kind, r->number);
			if (!res || !extractResource(nullptr, *res, r->kind, r->number, offset))
				return false;
		}
	}
	putBytes(&out, dir, kDirectorySize);
	return true;
}

bool QuarnNESFile::openSubFile(const Common::Path &path) {
	if (!_baseStream || !_rom)
		return false;
	// Number 0 asks for the index and 1 to 54 for a room file; names outside that range are
	// refused without a warning.
	const int n = roomNumberOf(path);
	if (n < 0 || n > (int)kRoomFiles)
		return false;
	if (!hasTables()) {
		warning("QuarnNESFile: the tables of the %s ROM are not known, so its files cannot be built", _rom->name);
		return false;
	}
	Common::Array<byte> data;
	if (!(n == 0 ? buildIndex(data) : buildRoomFile(n, data)))
		return false;
	// A separate malloc block is made because the array frees its own storage on return; keep() is
	// handed this one, and it is not freed here.
	byte *buf = (byte *)malloc(data.size());
	if (!buf) {
		warning("QuarnNESFile: no memory for the %u bytes of %s", data.size(), path.toString('/').c_str());
		return false;
	}
	memcpy(buf, data.data(), data.size());
	keep(buf, data.size());
	return true;
}

// The title screen data: tile patterns, a name table and attributes in the run-length form,
// and a palette.
bool QuarnNESFile::loadTitleScreen(int screen, NESTitleScreen &out) {
	if (!hasTables() || !_baseStream)
		return false;
	const NESResource *res = entry(kNESTitleScreen, screen, true);
	if (!res || (res->offset == 0 && res->length == 0))
		return false;
	Common::Array<byte> data;
	// The entry's length is not used: the size of packed data is known only once it is decoded, so
	// all of the ROM from the offset on is read.
	const int64 left = _baseStream->size() - (int64)res->offset;
	if (left <= 0 || !readROM(res->offset, (uint32)left, data))
		return false;
	uint32 at = 0;
	auto need = [&](uint32 n) { return (uint64)at + n <= data.size(); };
	// Run-length blocks until wanted bytes are out; false when the data ends first.
	auto decode = [&](Common::Array<byte> &to, uint32 wanted) {
		to.clear();
		while (to.size() < wanted) {
			if (!need(1))
				return false;
			const byte c = data[at++];
			const uint32 count = c & 0x7F;
			// A count of zero yields nothing and uses up only its own byte.
			if (!count)
				continue;
			if (c & 0x80) {
				if (!need(count))
					return false;
				// The position moves over the whole run even once the output is full, so that the
				// next block is read from its true start.
				for (uint32 i = 0; i < count; ++i, ++at)
					if (to.size() < wanted)
						to.push_back(data[at]);
			} else {
				if (!need(1))
					return false;
				for (uint32 i = 0; i < count && to.size() < wanted; ++i)
					to.push_back(data[at]);
				++at;
			}
		}
		return true;
	};
	if (!need(5))
		return false;
	at = 4;
	// The count is stored less one, so 255 means 256 tiles, or 4096 bytes to decode.
	const uint32 tiles = data[at++] + 1u;
	if (!decode(out.tiles, tiles * 16))
		return false;
	Common::Array<byte> *blocks[2] = {&out.nameTable, &out.attributes};
	for (Common::Array<byte> *block : blocks) {
		if (!need(5))
			return false;
		// Three bytes are passed over, then width and height follow, each stored less one: 31 and
		// 29 give 32 * 30 = 960 bytes.
		at += 3;
		const uint32 w = data[at++] + 1u, h = data[at++] + 1u;
		if (!decode(*block, w * h))
			return false;
	}
	if (!need(18))
		return false;
	++at;
	out.palette = Common::Array<byte>(data.data() + at, 16);
	return true;
}

bool QuarnNESFile::loadTitleSprites(Common::Array<byte> &out) {
	return readTitleBlock(kNESTitleSprites, out);
}

bool QuarnNESFile::loadTitlePalette(Common::Array<byte> &out) {
	return readTitleBlock(kNESTitlePalette, out);
}

// Copies entry 0 of a kind as it lies in the ROM, with neither inversion nor length word, because
// this data does not go through a room file.
bool QuarnNESFile::readTitleBlock(int kind, Common::Array<byte> &out) {
	if (!hasTables() || !_baseStream)
		return false;
	const NESResource *res = entry(kind, 0, true);
	if (!res || (res->offset == 0 && res->length == 0))
		return false;
	return readROM(res->offset, res->length, out);
}

} // namespace Quarn

// The Commodore 64 and Apple II floppy images: the index and the room files are read out of the
// disks' sectors into memory, every byte inverted, so that the engine reads them with the XOR
// byte of the early releases. Every track, sector and length is checked against the disk.
#include "engines/quarn/resource/file.h"

#include "common/array.h"
#include "common/memstream.h"
#include "common/searchman.h"
#include "common/textconsole.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Quarn {

namespace {

const int kSectorSize = 256;
const int kAppleTracks = 35;
const int kAppleSectorsPerTrack = 16;
const int kC64Tracks = 35;
// Where the index (after its 2-byte signature) and disk 2's signature lie.
const int kAppleIndexPos = 142080;
const int kAppleDisk2SignaturePos = 143104;

// Resources held by each room's file, by room number.
const int kManiacResourcesPerFile[55] = {0, 11, 1, 3, 9, 12, 1,  13, 10, 6, 4, 1,  7,  1,  1, 2, 7, 8, 19,
                                         9, 6,  9, 2, 6, 8,  4,  16, 8,  3, 3, 12, 12, 2,  8, 1, 1, 2, 1,
                                         9, 1,  3, 7, 3, 3,  13, 5,  4,  3, 1, 1,  3,  10, 1, 0, 0};
const int kManiacDemoResourcesPerFile[55] = {0, 12, 0, 2, 1, 12, 1, 13, 6, 0, 31, 0, 1, 0, 0,  0, 0, 1, 1,
                                             1, 0,  1, 0, 0, 2,  0, 0,  1, 0, 0,  2, 7, 1, 11, 0, 0, 5, 1,
                                             0, 0,  1, 0, 1, 3,  4, 3,  1, 0, 0,  1, 2, 2, 0,  0, 0};
const int kZakResourcesPerFile[59] = {0, 29, 12, 14, 13, 4, 4, 10, 7,  4,  14, 19, 5, 4, 7, 6,  11, 9, 4, 4,
                                      1, 3,  3,  5,  1,  9, 4, 10, 13, 6,  7,  10, 2, 6, 1, 11, 2,  5, 7, 1,
                                      7, 1,  4,  2,  8,  6, 6, 6,  4,  13, 3,  1,  2, 1, 2, 1,  10, 1, 1};

// A room file is at most what one disk holds.
const uint32 kMaxExtracted = kC64Tracks * 21 * kSectorSize;
// The last sector of a disk plus the longest room lies well within this; the rest of a larger
// file is never reached, so it is not read.
const int64 kMaxDiskBytes = 512 * 1024;

// The kept part of a disk at its place on the disk, which ends with the part. What lies before
// the part reads as zeros: the index-only reader never looks there, and it need not be held.
class DiskPartStream : public Common::SeekableReadStream {
public:
	DiskPartStream(const byte *part, uint32 start, uint32 end) : _part(part), _start(start), _end(end) {}

	uint32 read(void *dataPtr, uint32 dataSize) override {
		if (!dataPtr)
			return 0;
		uint32 n = _end - _pos;
		if (dataSize > n)
			_eos = true;
		else
			n = dataSize;
		byte *out = (byte *)dataPtr;
		const uint32 zeros = _pos < _start ? std::min(n, _start - _pos) : 0;
		memset(out, 0, zeros);
		if (n > zeros)
			memcpy(out + zeros, _part + (_pos + zeros - _start), n - zeros);
		_pos += n;
		return n;
	}
	bool eos() const override { return _eos; }
	void clearErr() override { _eos = false; }
	int64 pos() const override { return _pos; }
	int64 size() const override { return _end; }
	// As a memory stream: a target outside the disk puts the stream at its end.
	bool seek(int64 offset, int whence = SEEK_SET) override {
		const int64 target = seekTarget(offset, whence, 0, _pos, _end);
		_pos = target < 0 || target > (int64)_end ? _end : (uint32)target;
		_eos = false;
		return true;
	}

private:
	const byte *_part;
	const uint32 _start, _end;
	uint32 _pos = 0;
	bool _eos = false;
};

int diskNumber(int d) {
	if (d == 1 || d == '1')
		return 1;
	if (d == 2 || d == '2')
		return 2;
	return 0;
}

} // namespace

QuarnDiskImage::QuarnDiskImage(const char *disk1, const char *disk2, const GameSettings &game, Use use)
    : _game(game), _use(use), _disk1(disk1), _disk2(disk2) {
	// The images hold Maniac Mansion or the Commodore 64 Zak McKracken, whose index has 59 rooms.
	GameSettings layout = _game;
	layout.version = 0;
	if (layout.id != GID_MANIAC) {
		layout.id = GID_ZAK;
		layout.platform = Common::kPlatformC64;
	}
	ClassicIndexCounts c;
	classicIndexCounts(layout, c);
	_numGlobalObjects = c.objects;
	_numRooms = c.rooms;
	_numCostumes = c.costumes;
	_numScripts = c.scripts;
	_numSounds = c.sounds;
	if (layout.id == GID_ZAK)
		_resourcesPerFile = kZakResourcesPerFile;
	else if (_game.features & GF_DEMO)
		_resourcesPerFile = kManiacDemoResourcesPerFile;
	else
		_resourcesPerFile = kManiacResourcesPerFile;
}

QuarnDiskImage::~QuarnDiskImage() {
	free(_diskBytes[0]);
	free(_diskBytes[1]);
}

int QuarnDiskImage::sectorsOfTrack(bool apple, int track) {
	if (apple)
		return track >= 0 && track < kAppleTracks ? kAppleSectorsPerTrack : 0;
	if (track < 0 || track > kC64Tracks)
		return 0;
	if (track <= 17)
		return 21;
	if (track <= 24)
		return 19;
	if (track <= 30)
		return 18;
	return 17;
}

int QuarnDiskImage::firstSectorOfTrack(bool apple, int track) {
	if (apple)
		return track >= 0 && track < kAppleTracks ? kAppleSectorsPerTrack * track : -1;
	if (track < 0 || track > kC64Tracks)
		return -1;
	int first = 0;
	for (int t = 1; t < track; ++t)
		first += sectorsOfTrack(false, t);
	return first;
}

// One read of the file: detection and every room the engine loads reopen the pair.
bool QuarnDiskImage::readDisk(int disk, const Common::String &name, int64 from, int64 length) {
	Common::SeekableReadStream *file = SearchMan.createReadStreamForMember(Common::Path::fromString(name));
	if (!file)
		return false;
	const int64 size = file->size();
	const uint32 n = size < 0 ? 0 : (uint32)(size < kMaxDiskBytes ? size : kMaxDiskBytes);
	// The part read ends the disk: every check of the index-only reader then finds the ends it
	// would find in the whole file. Only the part is kept.
	const uint32 end = (uint32)std::min<int64>(n, from + length);
	const uint32 start = (uint32)std::min<int64>(end, from);
	const uint32 wanted = end - start;
	byte *bytes = (byte *)malloc(wanted ? wanted : 1);
	const bool ok = size >= 0 && bytes &&
	                (wanted == 0 || ((start == 0 || file->seek(start)) && file->read(bytes, wanted) == wanted));
	delete file;
	if (!ok) {
		free(bytes);
		warning("QuarnDiskImage: reading %s failed", name.c_str());
		return false;
	}
	_diskBytes[disk - 1] = bytes;
	_diskStarts[disk - 1] = start;
	_diskSizes[disk - 1] = end;
	return true;
}

bool QuarnDiskImage::openDisk(int d) {
	const int disk = diskNumber(d);
	if (!disk) {
		warning("QuarnDiskImage::open(): wrong disk (%c)", (char)d);
		return false;
	}
	if (disk == _openedDisk && _baseStream)
		return true;
	const Common::String &name = disk == 1 ? _disk1 : _disk2;
	delete _baseStream;
	_baseStream = nullptr;
	_openedDisk = 0;
	int64 from = 0, length = kMaxDiskBytes;
	if (_use == kIndexOnly) {
		const bool apple = isApple();
		from = disk == 1 ? (apple ? kAppleIndexPos : 0) : (apple ? kAppleDisk2SignaturePos : 0);
		length = disk == 1 ? 2 + (int64)indexBody() : 2;
	}
	if (!_diskBytes[disk - 1] && !readDisk(disk, name, from, length)) {
		_fileName.clear();
		warning("QuarnDiskImage::open(): cannot open disk (%d)", disk);
		return false;
	}
	const int i = disk - 1;
	if (_diskStarts[i])
		_baseStream = new DiskPartStream(_diskBytes[i], _diskStarts[i], _diskSizes[i]);
	else
		_baseStream = new Common::MemoryReadStream(_diskBytes[i], _diskSizes[i]);
	_openedDisk = disk;
	_fileName = name;
	return true;
}

bool QuarnDiskImage::seekSector(int track, int sector, const char *what) {
	const bool apple = isApple();
	const int first = firstSectorOfTrack(apple, track);
	if (first < 0 || sector < 0 || sector >= sectorsOfTrack(apple, track)) {
		warning("QuarnDiskImage: %s lies at track %d, sector %d, which %s does not have", what, track, sector,
		        _fileName.c_str());
		return false;
	}
	const int64 at = (int64)(first + sector) * kSectorSize;
	if (at >= _baseStream->size() || !_baseStream->seek(at)) {
		warning("QuarnDiskImage: %s lies past the end of %s", what, _fileName.c_str());
		return false;
	}
	return true;
}

// Copies n bytes of the disk at its position, inverted; out may be null to count only.
bool QuarnDiskImage::copy(Common::WriteStream *out, uint32 n, uint32 &length) {
	if ((int64)n > _baseStream->size() - _baseStream->pos() || length + (uint64)n > kMaxExtracted) {
		warning("QuarnDiskImage: data runs past the end of %s", _fileName.c_str());
		return false;
	}
	byte chunk[kSectorSize];
	for (uint32 left = n; left > 0;) {
		const uint32 step = left < sizeof(chunk) ? left : (uint32)sizeof(chunk);
		if (_baseStream->read(chunk, step) != step) {
			warning("QuarnDiskImage: reading %s failed", _fileName.c_str());
			return false;
		}
		if (out) {
			for (uint32 i = 0; i < step; ++i)
				chunk[i] ^= 0xFF;
			out->write(chunk, step);
		}
		left -= step;
	}
	length += n;
	return true;
}

bool QuarnDiskImage::extractIndex(Common::WriteStream *out, uint32 &length) {
	length = 0;
	if (!openDisk(1) || !_baseStream->seek(isApple() ? kAppleIndexPos + 2 : 2)) {
		warning("QuarnDiskImage: %s holds no index", _disk1.c_str());
		return false;
	}
	const uint32 body = indexBody();
	if ((int64)body > _baseStream->size() - _baseStream->pos()) {
		warning("QuarnDiskImage: the index runs past the end of %s", _disk1.c_str());
		return false;
	}
	if (out) {
		const uint16 signature = isApple() ? 0xFFCD : 0xFECD;
		out->writeByte(signature & 0xFF);
		out->writeByte(signature >> 8);
	}
	length = 2;
	if (!copy(out, (uint32)_numGlobalObjects, length))
		return false;
	// The rooms' disks and first sectors are kept for their extraction.
	const int64 rooms = _baseStream->pos();
	if (_baseStream->read(_roomDisks, _numRooms) != (uint32)_numRooms)
		return false;
	for (int i = 0; i < _numRooms; ++i) {
		_roomSectors[i] = _baseStream->readByte();
		_roomTracks[i] = _baseStream->readByte();
	}
	_baseStream->seek(rooms);
	return copy(out, body - (uint32)_numGlobalObjects, length);
}

uint32 QuarnDiskImage::indexBody() const {
	const uint32 lists = (uint32)(_numCostumes + _numScripts + _numSounds);
	return (uint32)_numGlobalObjects + 3 * (uint32)_numRooms + 3 * lists;
}

bool QuarnDiskImage::extractRoom(Common::WriteStream *out, int room, uint32 &length) {
	length = 0;
	const int resources = _resourcesPerFile[room];
	if (resources == 0)
		return true;
	char what[16];
	snprintf(what, sizeof(what), "room %d", room);
	if (!openDisk(_roomDisks[room]) || !seekSector(_roomTracks[room], _roomSectors[room], what))
		return false;
	for (int copied = 0; copied < resources;) {
		// Markers count towards the cap too, or a run of them would grow the file unchecked.
		if (_baseStream->size() - _baseStream->pos() < 2 || length + 2 > kMaxExtracted) {
			warning("QuarnDiskImage: room %d runs past the end of %s", room, _fileName.c_str());
			return false;
		}
		const uint16 len = _baseStream->readUint16LE();
		if (out)
			out->writeUint16LE(len ^ 0xFFFF);
		length += 2;
		if (len == 0xFFFF)
			continue; // a marker, not a resource
		if (len < 2) {
			warning("QuarnDiskImage: resource %d of room %d has the bad length %u", copied, room, len);
			return false;
		}
		if (!copy(out, len - 2u, length))
			return false;
		++copied;
	}
	return true;
}

bool QuarnDiskImage::open(const Common::Path & /*path*/) {
	const bool apple = isApple();
	if (!openDisk(1))
		return false;
	if (!_baseStream->seek(apple ? kAppleIndexPos : 0) || _baseStream->size() - _baseStream->pos() < 2 ||
	    _baseStream->readUint16LE() != 0x0A31) {
		warning("QuarnDiskImage::open(): signature not found in disk 1");
		return false;
	}
	uint32 length;
	if (!extractIndex(nullptr, length))
		return false;
	if (_game.features & GF_DEMO)
		return true;
	if (!openDisk(2))
		return false;
	const int64 at = apple ? kAppleDisk2SignaturePos : 0;
	if (!_baseStream->seek(at) || _baseStream->size() - at < 2 ||
	    _baseStream->readUint16LE() != (apple ? 0x0032 : 0x0132)) {
		warning("Error: signature not found in disk 2");
		return false;
	}
	return true;
}

bool QuarnDiskImage::openSubFile(const Common::Path &path) {
	if (!_baseStream)
		return false;
	const int n = roomNumberOf(path);
	if (n < 0 || (n != 0 && (n >= _numRooms || _use == kIndexOnly)))
		return false;

	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::NO);
	uint32 length;
	const bool ok = n == 0 ? extractIndex(&out, length) : extractRoom(&out, n, length);
	if (!ok) {
		free(out.getData());
		return false;
	}
	byte *buf = out.getData();
	if (!buf)
		buf = (byte *)malloc(1);
	keep(buf, length);
	return true;
}

void QuarnDiskImage::close() {
	_openedDisk = 0;
	BuiltQuarnFile::close();
}

} // namespace Quarn

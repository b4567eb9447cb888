/*
 * Finds the resource fork of a Macintosh file in whichever wrapping holds it (native fork,
 * AppleDouble, MacBinary or bare fork), indexes its map and serves resources by type, id or name.
 * open() tries the wrappings in turn, mostly through tryLoad(); a loader sets _mode,
 * _resForkOffset and _resForkSize, then readHeader() and readMap() build _resTypes and _resLists.
 * Lookups search those tables and read the data from _stream, whose position they move even in
 * const methods. The functions for data forks, Finder information and MacBinary output work
 * without the loaded tables.
 */
#include "common/formats/macresman.h"

#include "common/archive.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/hashmap.h"
#include "common/md5.h"
#include "common/memstream.h"
#include "common/searchman.h"
#include "common/stream.h"
#include "common/substream.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Common {

namespace {

const uint32 kAppleDoubleMagic = 0x00051607;
const uint32 kMacBinaryHeaderSize = 128;
// Seconds from 1904-01-01, the Macintosh epoch, to 1970-01-01.
const uint32 kMacEpochOffset = 2082844800;

// A four-character code as text, with unprintable bytes shown as '.'.
String tagText(uint32 tag) {
	char s[5];
	for (int i = 0; i < 4; ++i) {
		// Works from the top byte down, so 0x53545220 gives "STR " with its trailing space kept.
		char c = (char)(tag >> (24 - 8 * i));
		s[i] = (c >= 32 && c < 127) ? c : '.';
	}
	s[4] = 0;
	return String(s);
}

// Expects the stream at its start and rewinds it whatever the result, so the caller can hand it
// straight to a loader.
bool hasAppleDoubleMagic(SeekableReadStream &s) {
	byte m[4];
	bool ok = s.read(m, 4) == 4 && READ_BE_UINT32(m) == kAppleDoubleMagic;
	s.seek(0);
	return ok;
}

// One 12-byte table record; offset counts from the start of the AppleDouble file.
struct AppleDoubleEntry {
	uint32 id, offset, length;
};

// The entry table of an AppleDouble file; false without the magic.
bool readAppleDoubleEntries(SeekableReadStream *stream, Array<AppleDoubleEntry> &entries) {
	stream->seek(0);
	if (stream->readUint32BE() != kAppleDoubleMagic)
		return false;
	// Steps over the version and filler fields to the entry count at byte 24; the records follow
	// from byte 26.
	stream->skip(20);
	uint16 count = stream->readUint16BE();
	for (uint32 i = 0; i < count && !stream->eos(); ++i) {
		AppleDoubleEntry e;
		e.id = stream->readUint32BE();
		e.offset = stream->readUint32BE();
		e.length = stream->readUint32BE();
		// A table cut short keeps the records that were read whole and still counts as success.
		if (stream->eos())
			break;
		entries.push_back(e);
	}
	return true;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64 daysFromCivil(int64 y, unsigned m, unsigned d) {
	// Years are counted from March, which puts the leap day last, so January and February belong
	// to the year before. 1970-01-01 becomes year 1969: era 4, year of era 369, day of year 306,
	// hence day 135080 of the era, and 4 * 146097 + 135080 - 719468 = 0.
	y -= m <= 2;
	const int64 era = (y >= 0 ? y : y - 399) / 400;
	const unsigned yoe = (unsigned)(y - era * 400);
	const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
	const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
	return era * 146097 + (int64)doe - 719468;
}

// A null date stands for the current time. The sums are signed 64-bit because days before 1970 are
// negative: 1904-01-01 is day -24107, or -2082844800 seconds, which the epoch offset brings to 0.
// The final cast keeps 32 bits, enough for dates from 1904 to early 2040.
uint32 macDate(const TimeDate *date) {
	TimeDate now;
	if (!date) {
		memset(&now, 0, sizeof(now));
		if (g_system)
			g_system->getTimeAndDate(now, false);
		date = &now;
	}
	int64 days = daysFromCivil(date->tm_year + 1900, (unsigned)date->tm_mon + 1, (unsigned)date->tm_mday);
	int64 unixTime = days * 86400 + date->tm_hour * 3600 + date->tm_min * 60 + date->tm_sec;
	return (uint32)(unixTime + kMacEpochOffset);
}

} // namespace

// ---- Finder information ----

FinderInfo::FinderInfo(const byte record[16]) {
	type = READ_BE_UINT32(record);
	creator = READ_BE_UINT32(record + 4);
	flags = READ_BE_UINT16(record + 8);
	// The record stores the vertical coordinate first. Going through int16 keeps negative
	// positions negative: 0xFFFF is -1, not 65535.
	location.y = (int16)READ_BE_UINT16(record + 10);
	location.x = (int16)READ_BE_UINT16(record + 12);
	windowId = (int16)READ_BE_UINT16(record + 14);
}

void FinderInfo::toRecord(byte record[16]) const {
	WRITE_BE_UINT32(record, type);
	WRITE_BE_UINT32(record + 4, creator);
	WRITE_BE_UINT16(record + 8, flags);
	WRITE_BE_UINT16(record + 10, (uint16)location.y);
	WRITE_BE_UINT16(record + 12, (uint16)location.x);
	WRITE_BE_UINT16(record + 14, (uint16)windowId);
}

FinderExtendedInfo::FinderExtendedInfo(const byte record[16]) {
	iconId = (int16)READ_BE_UINT16(record);
	commentId = (int16)READ_BE_UINT16(record + 10);
	putAwayDirId = (int32)READ_BE_UINT32(record + 12);
}

void FinderExtendedInfo::toRecord(byte record[16]) const {
	// The constructor does not keep bytes 2 to 9, so they are written as zero and a record read
	// and written back can differ there.
	memset(record, 0, 16);
	WRITE_BE_UINT16(record, (uint16)iconId);
	WRITE_BE_UINT16(record + 10, (uint16)commentId);
	WRITE_BE_UINT32(record + 12, (uint32)putAwayDirId);
}

// ---- The manager ----

MacResManager::MacResManager()
    : _mode(kForkNone), _stream(nullptr), _resForkOffset(-1), _resForkSize(0), _dataOffset(0), _mapOffset(0),
      _dataLength(0), _mapLength(0), _resMapAttributes(0), _resMapTypeOffset(0), _resMapNameOffset(0),
      _resMapNumTypes(0), _resTypes(nullptr), _resLists(nullptr) {}

MacResManager::~MacResManager() {
	close();
}

// Copes with tables left half built by a failing readMap(), where lists not yet allocated are
// null. Names and lists go before _resTypes because their counts are stored there. Setting
// _resMapNumTypes to 0 turns the lookup loops into no-ops on a closed manager.
void MacResManager::freeTables() {
	if (_resLists) {
		for (uint32 i = 0; i < _resMapNumTypes; ++i) {
			if (!_resLists[i])
				continue;
			for (uint32 j = 0; j < _resTypes[i].items; ++j)
				delete[] _resLists[i][j].name;
			delete[] _resLists[i];
		}
		delete[] _resLists;
	}
	delete[] _resTypes;
	_resLists = nullptr;
	_resTypes = nullptr;
	_resMapNumTypes = 0;
}

void MacResManager::close() {
	freeTables();
	delete _stream;
	_stream = nullptr;
	_resForkOffset = -1;
	_resForkSize = 0;
	_mode = kForkNone;
	_macFileName.clear();
}

// close() leaves _baseFileName set, so _mode is what tells an open fork from a closed one. The
// name is set by open() and tryLoad(), not by loadRawFork().
bool MacResManager::hasResFork() const {
	return !_baseFileName.empty() && _mode != kForkNone && _resForkSize != 0;
}

bool MacResManager::hasResourceData() const {
	return !_baseFileName.empty() && _mode != kForkNone && _dataLength != 0;
}

uint32 MacResManager::getResourceDataSize() const {
	if (!hasResFork() || !_stream)
		return 0;
	// The third word of the fork header is the length of the data section.
	_stream->seek(_resForkOffset + 8);
	return _stream->readUint32BE();
}

bool MacResManager::loadFork(SeekableReadStream *stream) {
	_mode = kForkRaw;
	_resForkOffset = 0;
	_resForkSize = (uint32)stream->size();
	return readHeader(stream);
}

// Ownership rule for the loaders: on true the manager keeps s in _stream; on false s is still the
// caller's and _stream must be null, or close() would delete s a second time. close() also clears
// an offset, mode or name that the failed loader had set, so that the next attempt does not
// inherit it.
bool MacResManager::tryLoad(SeekableReadStream *s, bool (MacResManager::*load)(SeekableReadStream *),
                            const Path &path) {
	if (!s)
		return false;
	if ((this->*load)(s)) {
		_baseFileName = path;
		return true;
	}
	delete s;
	close();
	return false;
}

bool MacResManager::loadRsrcFile(SeekableReadStream *stream) {
	// A ".rsrc" file is AppleDouble or, failing that, the bare fork.
	if (hasAppleDoubleMagic(*stream) && loadFromAppleDouble(stream))
		return true;
	stream->seek(0);
	return loadFork(stream);
}

// Search order: a member with native forks, "<path>.rsrc", "<path>.bin", the file itself as
// MacBinary, an AppleDouble companion, then the alternate resource stream. The first that loads
// wins. A true result does not promise resources; hasResFork() tells that.
bool MacResManager::open(const Path &path, Archive &archive) {
	close();
	ArchiveMemberPtr member = archive.getMember(path);

	if (member && member->hasMacForks()) {
		_baseFileName = path;
		SeekableReadStream *s = archive.createReadStreamForMemberAltStream(path, kAltStreamResourceFork);
		// A missing or damaged fork is no failure here, because the member itself exists. When
		// loadFork() fails, s still belongs to this method.
		if (s && !loadFork(s)) {
			delete s;
			_stream = nullptr;
		}
		return true;
	}

	if (tryLoad(archive.createReadStreamForMember(path.append(".rsrc")), &MacResManager::loadRsrcFile, path))
		return true;
	if (tryLoad(archive.createReadStreamForMember(path.append(".bin")), &MacResManager::loadFromMacBinary, path))
		return true;

	bool fileExists = false;
	if (member) {
		SeekableReadStream *s = archive.createReadStreamForMember(path);
		if (s) {
			fileExists = true;
			byte header[kMacBinaryHeaderSize];
			bool macBinary = isMacBinary(*s, header);
			// The check consumed the 128 header bytes, and loadFromMacBinary() reads from the
			// current position.
			s->seek(0);
			if (!macBinary)
				delete s;
			else if (tryLoad(s, &MacResManager::loadFromMacBinary, path))
				return true;
		}
	}

	if (tryLoad(findAppleDoubleCompanion(archive, path), &MacResManager::loadFromAppleDouble, path))
		return true;
	if (tryLoad(archive.createReadStreamForMemberAltStream(path, kAltStreamResourceFork), &MacResManager::loadFork,
	            path))
		return true;

	// A plain file without a fork still opens, with _mode left at kForkNone.
	if (fileExists) {
		_baseFileName = path;
		return true;
	}
	return false;
}

bool MacResManager::open(const Path &path) {
	return open(path, SearchMan);
}

SeekableReadStream *MacResManager::openDataFork(const Path &path) {
	return openDataFork(path, SearchMan);
}

bool MacResManager::readFinderInfo(const Path &path, FinderInfo &info, FinderExtendedInfo &extended) {
	return readFinderInfo(path, SearchMan, info, extended);
}

bool MacResManager::readFinderInfo(const Path &path, FinderInfo &info) {
	return readFinderInfo(path, SearchMan, info);
}

// The ".bin" and "._" forms are judged by content, so an unrelated file of that name does not
// count; a ".rsrc" file counts by its name alone.
bool MacResManager::exists(const Path &path) {
	if (File::exists(path) || File::exists(path.append(".rsrc")))
		return true;
	File bin;
	if (bin.open(path.append(".bin")) && isMacBinary(bin))
		return true;
	File ad;
	if (!ad.open(appleDoubleNameFor(path)))
		return false;
	return hasAppleDoubleMagic(ad);
}

bool MacResManager::loadRawFork(SeekableReadStream *stream) {
	if (!stream)
		return false;
	return loadFork(stream);
}

// Unlike isMacBinary(), this does not compare the checksum; it goes by the zero bytes, the name
// length and the sizes.
bool MacResManager::loadFromMacBinary(SeekableReadStream *stream) {
	if (!stream)
		return false;
	byte h[kMacBinaryHeaderSize];
	if (stream->read(h, kMacBinaryHeaderSize) != kMacBinaryHeaderSize)
		return false;
	if (h[0] != 0 || h[74] != 0 || h[82] != 0 || h[1] > 63)
		return false;
	uint64 dataSize = READ_BE_UINT32(h + 83);
	uint64 rsrcSize = READ_BE_UINT32(h + 87);
	// The data fork is padded to a multiple of 128 bytes. With 300 data bytes, padded is 384 and
	// the resource fork starts at 128 + 384 = 512. If the sizes exceed the stream, the offset
	// stays at the -1 left by close() and the test below refuses the file.
	uint64 padded = (dataSize + 127) & ~(uint64)127;
	if (kMacBinaryHeaderSize + padded + rsrcSize <= (uint64)stream->size()) {
		_resForkSize = (uint32)rsrcSize;
		_resForkOffset = (int64)(kMacBinaryHeaderSize + padded);
	}
	if (_resForkOffset < 0)
		return false;
	if (h[1]) {
		_macFileName = String((const char *)h + 2, h[1]);
		debug(1, "MacResManager: Extracted original filename '%s' from MacBinary", _macFileName.c_str());
	}
	_mode = kForkMacBinary;
	return readHeader(stream);
}

bool MacResManager::loadFromAppleDouble(SeekableReadStream *stream) {
	if (!stream)
		return false;
	Array<AppleDoubleEntry> entries;
	if (!readAppleDoubleEntries(stream, entries))
		return false;
	for (const AppleDoubleEntry &e : entries) {
		uint32 id = e.id, offset = e.offset, length = e.length;
		// Entry 2 is the resource fork and entry 3 the original name. _mode doubles as the sign
		// that entry 2 was seen: a file that carries Finder information alone is refused after the
		// loop.
		if (id == 2) {
			_resForkOffset = offset;
			_resForkSize = length;
			_mode = kForkAppleDouble;
		} else if (id == 3 && length) {
			int64 here = stream->pos();
			if (stream->seek(offset)) {
				String name;
				// The name ends at its stated length or at a zero byte, whichever comes first.
				for (uint32 k = 0; k < length; ++k) {
					byte c;
					if (stream->read(&c, 1) != 1 || !c)
						break;
					name += (char)c;
				}
				_macFileName = name;
				debug(1, "MacResManager: Extracted original filename '%s' from AppleDouble", _macFileName.c_str());
			}
			stream->seek(here);
		}
	}
	if (_mode != kForkAppleDouble)
		return false;
	return readHeader(stream);
}

// Expects _mode, _resForkOffset and _resForkSize from a loader. An empty fork is accepted without
// tables, so a MacBinary file with nothing but a data fork loads. On false the stream stays with
// the caller.
bool MacResManager::readHeader(SeekableReadStream *stream) {
	if (!stream || _mode == kForkNone)
		return false;
	if (_resForkSize == 0) {
		_stream = stream;
		return true;
	}
	const uint64 size = (uint64)stream->size();
	bool ok = _resForkOffset >= 0 && (uint64)_resForkOffset + 16 <= size && stream->seek(_resForkOffset);
	if (ok) {
		uint32 data = stream->readUint32BE();
		uint32 map = stream->readUint32BE();
		_dataLength = stream->readUint32BE();
		_mapLength = stream->readUint32BE();
		// The header's offsets count from the start of the fork; these are positions in the
		// stream. With a fork at 512, a map offset of 4096 gives _mapOffset 4608. The 64-bit sums
		// keep the range tests below from wrapping.
		_dataOffset = (uint64)_resForkOffset + data;
		_mapOffset = (uint64)_resForkOffset + map;
		ok = !stream->eos() && _dataOffset < size && _mapOffset < size && (uint64)_dataLength + _mapLength <= size &&
		     _dataOffset + _dataLength <= size && _mapOffset + _mapLength <= size;
	}
	if (!ok) {
		_resForkOffset = -1;
		_mode = kForkNone;
		return false;
	}
	debug(7, "got header: data %d [%d] map %d [%d]", (int)_dataOffset, (int)_dataLength, (int)_mapOffset,
	      (int)_mapLength);
	_stream = stream;
	if (!readMap()) {
		// A damaged map leaves no fork behind; the caller still owns the stream.
		freeTables();
		_stream = nullptr;
		_resForkOffset = -1;
		_mode = kForkNone;
		return false;
	}
	return true;
}

// Reads the attributes at byte 22 of the map, the type list offset at 24, the name list offset at
// 26 and the type count at 28. The counts come from the file, so the space a table needs is
// compared with the stream size before it is allocated. Returning false midway leaves partial
// tables, which readHeader() frees.
bool MacResManager::readMap() {
	SeekableReadStream *s = _stream;
	const uint64 size = (uint64)s->size();
	if (_mapOffset + 30 > size) {
		warning("MacResManager::readMap(): resource map cut short");
		return false;
	}
	s->seek(_mapOffset + 22);
	_resMapAttributes = s->readUint16BE();
	_resMapTypeOffset = s->readUint16BE();
	_resMapNameOffset = s->readUint16BE();
	// Counts are stored less one: 0 means one type, and 0xFFFF wraps to none. The item counts
	// below work the same way.
	uint16 numTypes = (uint16)(s->readUint16BE() + 1);

	uint64 typeList = _mapOffset + _resMapTypeOffset;
	debug(8, "numResTypes: %d total size: %u", numTypes, (uint32)size);
	// The type list opens with its 2-byte count, followed by 8 bytes for each type.
	if (typeList + 2 + 8 * (uint64)numTypes > size) {
		warning("MacResManager::readMap(): incorrect resource map, too big, %d types", numTypes);
		return false;
	}
	_resTypes = new ResType[numTypes];
	// The empty parentheses set the pointers to null; freeTables() relies on that when a later
	// list is refused.
	_resLists = new ResReference *[numTypes]();
	_resMapNumTypes = numTypes;
	s->seek(typeList + 2);
	uint64 totalItems = 0;
	for (uint32 i = 0; i < numTypes; ++i) {
		_resTypes[i].tag = s->readUint32BE();
		_resTypes[i].items = (uint16)(s->readUint16BE() + 1);
		_resTypes[i].offset = s->readUint16BE();
		totalItems += _resTypes[i].items;
		debug(8, "resType: <%s> items: %d offset: %d (0x%x)", tagText(_resTypes[i].tag).c_str(), _resTypes[i].items,
		      _resTypes[i].offset, _resTypes[i].offset);
	}
	if (size < 4 * totalItems) {
		warning("MacResManager::readMap(): incorrect resource map, too big, %d total items", (int)totalItems);
		return false;
	}
	for (uint32 i = 0; i < numTypes; ++i) {
		uint32 items = _resTypes[i].items;
		// Reference list offsets count from the start of the type list, and each reference takes
		// 12 bytes.
		uint64 refs = typeList + _resTypes[i].offset;
		if (refs + 12 * (uint64)items > size) {
			warning("MacResManager::readMap(): incorrect resource map, too big, %d items", (int)items);
			return false;
		}
		_resLists[i] = new ResReference[items];
		s->seek(refs);
		for (uint32 j = 0; j < items; ++j) {
			ResReference &r = _resLists[i][j];
			r.id = s->readUint16BE();
			r.nameOffset = (int16)s->readUint16BE();
			// One word packs two fields: 0x20000104 gives attributes 0x20 and data offset 0x104.
			uint32 word = s->readUint32BE();
			r.attributes = (uint8)(word >> 24);
			r.dataOffset = word & 0xFFFFFF;
			s->readUint32BE();
		}
		// Names need a second pass, since seeking to one during the first would lose the place in
		// the reference list.
		for (uint32 j = 0; j < items; ++j) {
			ResReference &r = _resLists[i][j];
			if (r.nameOffset == -1)
				continue;
			// The offset is relative to the name list. One that points outside the stream yields
			// an empty name instead of failing the whole map.
			int64 at = (int64)_mapOffset + _resMapNameOffset + r.nameOffset;
			byte len = 0;
			if (at >= 0 && (uint64)at < size) {
				s->seek(at);
				if (s->read(&len, 1) != 1)
					len = 0;
			}
			r.name = new char[len + 1];
			uint32 got = len ? s->read(r.name, len) : 0;
			// Terminated after the bytes really read, so a name cut off by the end of the stream
			// is just shorter.
			r.name[got] = 0;
		}
	}
	return true;
}

// ---- Lookups ----

const MacResManager::ResReference *MacResManager::findReference(uint32 type, uint16 id) const {
	for (uint32 i = 0; i < _resMapNumTypes; ++i) {
		if (_resTypes[i].tag != type)
			continue;
		for (uint32 j = 0; j < _resTypes[i].items; ++j)
			if (_resLists[i][j].id == id)
				return &_resLists[i][j];
		// The search ends at the first entry with this tag, even if a later entry repeats it.
		return nullptr;
	}
	return nullptr;
}

// On success the stream stands at the first data byte; readResourceAt() and dumpRaw() read from
// there, so nothing may move it in between. A 4-byte length precedes the data: with the data
// section at 0x100 and dataOffset 0x20, the length is at 0x120 and start becomes 0x124.
bool MacResManager::resourceBounds(uint32 dataOffset, uint64 &start, uint32 &length) const {
	if (!_stream)
		return false;
	uint64 at = _dataOffset + dataOffset;
	// The limit is the end of the fork, so a wrong length cannot reach into whatever is stored
	// after it. It is lowered to the stream size when the fork claims more than the stream holds.
	uint64 forkEnd = (uint64)_resForkOffset + _resForkSize;
	uint64 size = (uint64)_stream->size();
	if (forkEnd > size)
		forkEnd = size;
	if (at + 4 > forkEnd || !_stream->seek(at))
		return false;
	length = _stream->readUint32BE();
	start = at + 4;
	if (start + length > forkEnd) {
		warning("MacResManager: resource of %u bytes at %u runs past its fork", length, (uint32)at);
		return false;
	}
	return true;
}

// An empty resource gives null, the same as a damaged one.
SeekableReadStream *MacResManager::readResourceAt(uint32 dataOffset) const {
	uint64 start;
	uint32 length;
	if (!resourceBounds(dataOffset, start, length) || !length)
		return nullptr;
	return _stream->readStream(length);
}

Array<uint32> MacResManager::listResourceTypes() const {
	Array<uint32> out;
	if (!hasResFork())
		return out;
	for (uint32 i = 0; i < _resMapNumTypes; ++i)
		out.push_back(_resTypes[i].tag);
	return out;
}

Array<uint16> MacResManager::listResourceIds(uint32 type) const {
	Array<uint16> out;
	for (uint32 i = 0; i < _resMapNumTypes; ++i) {
		if (_resTypes[i].tag != type)
			continue;
		for (uint32 j = 0; j < _resTypes[i].items; ++j)
			out.push_back(_resLists[i][j].id);
		break;
	}
	return out;
}

SeekableReadStream *MacResManager::getResource(uint32 type, uint16 id) const {
	const ResReference *r = findReference(type, id);
	return r ? readResourceAt(r->dataOffset) : nullptr;
}

// Goes through the types in map order. The first name that matches, ignoring case, decides the
// result, even if its data then proves unreadable.
SeekableReadStream *MacResManager::getResourceByName(const String &fileName) const {
	for (uint32 i = 0; i < _resMapNumTypes; ++i)
		for (uint32 j = 0; j < _resTypes[i].items; ++j)
			if (_resLists[i][j].name && fileName.equalsIgnoreCase(_resLists[i][j].name))
				return readResourceAt(_resLists[i][j].dataOffset);
	return nullptr;
}

SeekableReadStream *MacResManager::getResourceByName(uint32 type, const String &fileName) const {
	for (uint32 i = 0; i < _resMapNumTypes; ++i) {
		if (_resTypes[i].tag != type)
			continue;
		for (uint32 j = 0; j < _resTypes[i].items; ++j)
			if (_resLists[i][j].name && fileName.equalsIgnoreCase(_resLists[i][j].name))
				return readResourceAt(_resLists[i][j].dataOffset);
	}
	return nullptr;
}

String MacResManager::getResName(uint32 type, uint16 id) const {
	const ResReference *r = findReference(type, id);
	return r && r->name ? String(r->name) : String();
}

// A result of 0 stands for an empty, a missing and a damaged resource alike.
uint32 MacResManager::getResLength(uint32 type, uint16 id) const {
	const ResReference *r = findReference(type, id);
	uint64 start;
	uint32 length;
	if (!r || !resourceBounds(r->dataOffset, start, length))
		return 0;
	return length;
}

// A result of 0 means no match, yet 0 can also be the id of a resource.
uint16 MacResManager::findResourceIdByName(uint32 type, const String &name) const {
	for (uint32 i = 0; i < _resMapNumTypes; ++i) {
		if (_resTypes[i].tag != type)
			continue;
		for (uint32 j = 0; j < _resTypes[i].items; ++j)
			if (_resLists[i][j].name && name.equalsIgnoreCase(_resLists[i][j].name))
				return _resLists[i][j].id;
	}
	return 0;
}

// Names each file after the base name, the tag and the position within the type, not the id: the
// third "STR " resource of "Game" becomes "./dumps/Game-STR -2". One buffer grows to the largest
// resource met and is reused.
void MacResManager::dumpRaw() {
	DumpFile out;
	byte *buffer = nullptr;
	uint32 capacity = 0;
	// A '/' in the file name or a tag would name a folder of its own under dumps.
	String base = _baseFileName.baseName();
	base.replace('/', '_');
	for (uint32 i = 0; i < _resMapNumTypes; ++i) {
		String tag = tagText(_resTypes[i].tag);
		tag.replace('/', '_');
		for (uint32 j = 0; j < _resTypes[i].items; ++j) {
			uint64 start;
			uint32 length;
			// A resource running past its fork has been warned about and is left out.
			if (!resourceBounds(_resLists[i][j].dataOffset, start, length))
				continue;
			if (length > capacity) {
				// A failed realloc leaves the old block allocated. Assigning the result straight
				// to buffer would lose that block, which still has to be freed.
				byte *grown = (byte *)realloc(buffer, length);
				if (!grown) {
					warning("MacResManager::dumpRaw(): out of memory for a resource of %u bytes", length);
					free(buffer);
					return;
				}
				buffer = grown;
				capacity = length;
			}
			// Reads from where resourceBounds() left the stream, and got limits the output to the
			// bytes that arrived.
			uint32 got = _stream->read(buffer, length);
			String fileName = String::format("./dumps/%s-%s-%d", base.c_str(), tag.c_str(), (int)j);
			if (!out.open(Path(fileName))) {
				warning("MacResManager::dumpRaw(): Can not open dump file %s", fileName.c_str());
				free(buffer);
				return;
			}
			out.write(buffer, got);
			out.flush();
			out.close();
		}
	}
	free(buffer);
}

// Hashes the data section without the fork's header and map. With tail set it takes the last
// length bytes: for 10000 data bytes and a length of 4000, hashing starts at 6000. A length of 0,
// or one not smaller than the section, starts at the beginning.
String MacResManager::computeResourceForkMD5(uint32 length, bool tail, bool (*progress)(void *, int),
                                             void *param) const {
	if (_baseFileName.empty() || _mode == kForkNone || _resForkSize == 0 || !_stream)
		return String();
	_stream->seek(_resForkOffset);
	uint64 dataOffset = (uint64)_resForkOffset + _stream->readUint32BE();
	_stream->readUint32BE();
	uint32 dataLength = _stream->readUint32BE();
	uint64 size = (uint64)_stream->size();
	if (dataOffset > size)
		return String();
	if (dataOffset + dataLength > size)
		dataLength = (uint32)(size - dataOffset);
	// DisposeAfterUse::NO keeps _stream alive when sub goes out of scope; the manager still needs
	// it.
	SeekableSubReadStream sub(_stream, (uint32)dataOffset, (uint32)(dataOffset + dataLength), DisposeAfterUse::NO);
	if (tail && length && length < dataLength)
		sub.seek(-(int64)length, SEEK_END);
	uint32 limit = length < _resForkSize ? length : _resForkSize;
	return computeStreamMD5AsString(sub, limit, progress, param);
}

// ---- Containers ----

uint16 MacResManager::crc16(const byte *data, uint32 len) {
	// A CRC with polynomial 0x1021, start value 0 and the high bit first, taking one table step
	// per byte. The table is filled on the first call: for table[1], seven rounds shift 0x0100 up
	// to 0x8000 and the eighth turns it into 0x1021.
	static uint16 table[256];
	static bool built = false;
	if (!built) {
		for (uint32 i = 0; i < 256; ++i) {
			uint16 c = (uint16)(i << 8);
			for (int k = 0; k < 8; ++k)
				c = (c & 0x8000) ? (uint16)((c << 1) ^ 0x1021) : (uint16)(c << 1);
			table[i] = c;
		}
		built = true;
	}
	uint16 crc = 0;
	for (uint32 i = 0; i < len; ++i)
		crc = (uint16)((crc << 8) ^ table[((crc >> 8) ^ data[i]) & 0xFF]);
	return crc;
}

// Reads 128 bytes from the current position, which must be the start of the file, and does not
// rewind.
bool MacResManager::isMacBinary(SeekableReadStream &stream, byte h[128]) {
	if (stream.read(h, kMacBinaryHeaderSize) != kMacBinaryHeaderSize)
		return false;
	uint32 dataSize = READ_BE_UINT32(h + 83), rsrcSize = READ_BE_UINT32(h + 87);
	// The CRC of zero bytes is 0, so a header of zeros would pass the checksum below. One without
	// name, sizes, type and creator is therefore refused first.
	if (!h[1] && !dataSize && !rsrcSize && !READ_BE_UINT32(h + 65) && !READ_BE_UINT32(h + 69))
		return false;
	if (crc16(h, 124) != READ_BE_UINT16(h + 124))
		return false;
	if (h[0] || h[74] || h[82] || h[1] > 63)
		return false;
	// Widened before 127 is added, as a 32-bit sum would wrap for sizes near 4 GiB: 0xFFFFFFFF
	// would become 126.
	uint64 padded = ((uint64)dataSize + 127) & ~(uint64)127;
	return kMacBinaryHeaderSize + padded + rsrcSize <= (uint64)stream.size();
}

bool MacResManager::isMacBinary(SeekableReadStream &stream) {
	byte h[kMacBinaryHeaderSize];
	return isMacBinary(stream, h);
}

// A plausibility test, as a bare fork has no signature: both sections must lie within the stream.
// It reads 16 bytes from the current position and does not rewind.
bool MacResManager::looksLikeRawFork(SeekableReadStream &stream) {
	uint64 data = stream.readUint32BE();
	uint64 map = stream.readUint32BE();
	uint64 dataLen = stream.readUint32BE();
	uint64 mapLen = stream.readUint32BE();
	if (stream.eos() || stream.err())
		return false;
	uint64 size = (uint64)stream.size();
	return data < size && data + dataLen <= size && map < size && map + mapLen <= size;
}

// On null the stream is not disposed of, whatever the flag says. It stays with the caller, who
// must rewind it before using it again or delete it.
SeekableReadStream *MacResManager::openMacBinaryDataFork(SeekableReadStream *stream, DisposeAfterUse::Flag dispose) {
	byte h[kMacBinaryHeaderSize];
	if (!stream || !isMacBinary(*stream, h))
		return nullptr;
	uint32 dataSize = READ_BE_UINT32(h + 83);
	return new SeekableSubReadStream(stream, kMacBinaryHeaderSize, kMacBinaryHeaderSize + dataSize, dispose);
}

// Looks in the member itself, then in "<path>.bin", then for "<path>.data". A member that is not
// MacBinary is returned whole, rewound because the check has read its first bytes.
SeekableReadStream *MacResManager::openDataFork(const Path &path, Archive &archive) {
	ArchiveMemberPtr member = archive.getMember(path);
	if (member) {
		if (member->hasMacForks()) {
			SeekableReadStream *s = member->createReadStream();
			if (s) {
				s->seek(0);
				return s;
			}
			return archive.createReadStreamForMember(path.append(".data"));
		}
		SeekableReadStream *s = archive.createReadStreamForMember(path);
		if (s) {
			SeekableReadStream *fork = openMacBinaryDataFork(s, DisposeAfterUse::YES);
			if (fork)
				return fork;
			s->seek(0);
			return s;
		}
	}
	SeekableReadStream *bin = archive.createReadStreamForMember(path.append(".bin"));
	if (bin) {
		SeekableReadStream *fork = openMacBinaryDataFork(bin, DisposeAfterUse::YES);
		if (fork)
			return fork;
		delete bin;
	}
	return archive.createReadStreamForMember(path.append(".data"));
}

// The patterns can match one file several times: "Game", "Game.rsrc", "Game.bin" and "._Game" can
// all reduce to "Game", which the case-insensitive set reports once. An ending or prefix is
// dropped when the content confirms it; otherwise the name is listed as found. Results are
// appended to files in hash order, not sorted.
void MacResManager::listMacFiles(Array<Path> &files, const Path &pattern) {
	ArchiveMemberList members;
	SearchMan.listMatchingMembers(members, pattern);
	SearchMan.listMatchingMembers(members, pattern.append(".rsrc"));
	SearchMan.listMatchingMembers(members, pattern.append(".bin"));
	SearchMan.listMatchingMembers(members, appleDoubleNameFor(pattern));

	typedef HashMap<Path, bool, Path::IgnoreCase_Hash, Path::IgnoreCase_EqualTo> PathSet;
	PathSet found;
	for (ArchiveMemberList::iterator it = members.begin(); it != members.end(); ++it) {
		const ArchiveMemberPtr &member = *it;
		String name = member->getFileName();
		const char *dot = strrchr(name.c_str(), '.');
		bool rsrc = dot && stricmp(dot + 1, "rsrc") == 0, bin = dot && stricmp(dot + 1, "bin") == 0;
		if (rsrc || bin) {
			SeekableReadStream *s = member->createReadStream();
			if (s && (rsrc ? looksLikeRawFork(*s) : isMacBinary(*s)))
				name = String(name.c_str(), dot);
			delete s;
		}
		bool hadPrefix;
		// kNoSeparator keeps a '/' inside a Macintosh file name from being taken for a folder.
		Path stripped = stripAppleDoublePrefix(Path(name, Path::kNoSeparator), &hadPrefix);
		if (hadPrefix) {
			SeekableReadStream *s = member->createReadStream();
			if (s && hasAppleDoubleMagic(*s))
				name = stripped.baseName();
			delete s;
		}
		found[member->getPathInArchive().getParent().join(name)] = true;
	}
	for (PathSet::const_iterator it = found.begin(); it != found.end(); ++it)
		files.push_back(it->_key);
}

// For example, "dir/Game" gives "dir/._Game".
Path MacResManager::appleDoubleNameFor(const Path &path) {
	return path.getParent().append("._" + path.baseName());
}

Path MacResManager::stripAppleDoublePrefix(const Path &path, bool *hadPrefix) {
	if (hadPrefix)
		*hadPrefix = false;
	String last = path.baseName();
	if (!last.hasPrefix("._"))
		return path;
	if (hadPrefix)
		*hadPrefix = true;
	// Rebuilding the path from its parent and last component drops a trailing separator, so it is
	// noted here and put back at the end.
	bool trailing = path.toString().lastChar() == '/';
	Path out = path.getParent().append(String(last.c_str() + 2));
	if (trailing)
		out = out.append("/");
	return out;
}

SeekableReadStream *MacResManager::findAppleDoubleCompanion(Archive &archive, const Path &path) {
	// A companion beside the file is returned without a look at its content; loadFromAppleDouble()
	// and readAppleDoubleFinderInfo() test the magic themselves.
	SeekableReadStream *s = archive.createReadStreamForMember(appleDoubleNameFor(path));
	if (s)
		return s;
	Path full = path;
	ArchiveMemberPtr member = archive.getMember(path);
	const FSNode *memberNode = member ? dynamic_cast<const FSNode *>(member.get()) : nullptr;
	if (memberNode)
		full = memberNode->getPath();
	StringArray comps = full.splitComponents();
	int n = (int)comps.size();
	int m = path.numComponents();
	if (n == 0 || comps[n - 1].empty())
		return nullptr;
	// Tries "__MACOSX" at each level from the file's own folder upwards. For "a/b/Game" in an
	// archive: "a/b/__MACOSX/._Game", "a/__MACOSX/b/._Game", "__MACOSX/a/b/._Game". When full is a
	// longer host path, n - m stops the climb at the folder where the archive's own path begins.
	int lowest = n - m > 0 ? n - m : 0;
	for (int i = n - 1; i >= lowest; --i) {
		// Nothing can stand in front of a drive such as "C:", so the search ends there.
		if (i == 0 && comps[0].contains(':'))
			return nullptr;
		StringArray parts;
		for (int k = 0; k < i; ++k)
			parts.push_back(comps[k]);
		parts.push_back("__MACOSX");
		for (int k = i; k < n - 1; ++k)
			parts.push_back(comps[k]);
		parts.push_back("._" + comps[n - 1]);
		Path candidate = Path::joinComponents(parts);
		s = archive.createReadStreamForMember(candidate);
		// Levels above the archive's own are reached through the host file system.
		if (!s && memberNode) {
			FSNode node(candidate);
			if (node.exists() && !node.isDirectory())
				s = node.createReadStream();
		}
		if (!s)
			continue;
		if (hasAppleDoubleMagic(*s))
			return s;
		delete s;
	}
	return nullptr;
}

// Entry 9 holds two 16-byte records, the basic one and the extended one. The outputs are assigned
// after both have been read, so a false result leaves them as they were.
bool MacResManager::readAppleDoubleFinderInfo(SeekableReadStream *stream, FinderInfo &info,
                                              FinderExtendedInfo &extended) {
	if (!stream)
		return false;
	Array<AppleDoubleEntry> entries;
	if (!readAppleDoubleEntries(stream, entries))
		return false;
	for (const AppleDoubleEntry &e : entries) {
		if (e.id != 9)
			continue;
		byte a[16], b[16];
		if (e.length < 32 || !stream->seek(e.offset) || stream->read(a, 16) != 16 || stream->read(b, 16) != 16)
			return false;
		info = FinderInfo(a);
		extended = FinderExtendedInfo(b);
		return true;
	}
	return false;
}

bool MacResManager::readMacBinaryFinderInfo(SeekableReadStream *stream, FinderInfo &info,
                                            FinderExtendedInfo &extended) {
	byte h[kMacBinaryHeaderSize];
	if (!stream || !isMacBinary(*stream, h))
		return false;
	info = FinderInfo();
	info.type = READ_BE_UINT32(h + 65);
	info.creator = READ_BE_UINT32(h + 69);
	// The header keeps the two halves of the flags apart: 0x21 at byte 73 and 0x04 at byte 101
	// give 0x2104.
	info.flags = (uint16)(h[73] * 256 + h[101]);
	info.location.x = (int16)READ_BE_UINT16(h + 77);
	info.location.y = (int16)READ_BE_UINT16(h + 75);
	info.windowId = (int16)READ_BE_UINT16(h + 79);
	// No extended record is taken from the header, so values left from an earlier call are reset
	// here.
	extended = FinderExtendedInfo();
	return true;
}

// Sources in order: the Finder information stream, an AppleDouble ".rsrc" file, MacBinary as
// ".bin" or under the name itself, then the AppleDouble companion. A source that fails falls
// through to the next, and the outputs change when one succeeds.
bool MacResManager::readFinderInfo(const Path &path, Archive &archive, FinderInfo &info, FinderExtendedInfo &extended) {
	SeekableReadStream *s = archive.createReadStreamForMemberAltStream(path, kAltStreamFinderInfo);
	if (s) {
		byte a[16], b[16];
		uint32 first = s->read(a, 16);
		uint32 second = s->read(b, 16);
		if (first == 16) {
			info = FinderInfo(a);
			// The basic record alone is enough; without a whole second one, extended takes its
			// defaults.
			if (second == 16) {
				extended = FinderExtendedInfo(b);
			} else {
				extended = FinderExtendedInfo();
				if (second)
					warning("Finder extended info metadata file was too small");
			}
			delete s;
			return true;
		}
		if (first)
			warning("Finder info metadata file was too small");
		delete s;
	}
	s = archive.createReadStreamForMember(path.append(".rsrc"));
	if (s) {
		bool ok = hasAppleDoubleMagic(*s) && readAppleDoubleFinderInfo(s, info, extended);
		delete s;
		if (ok)
			return true;
	}
	for (const Path &p : {path.append(".bin"), path}) {
		s = archive.createReadStreamForMember(p);
		if (!s)
			continue;
		bool ok = readMacBinaryFinderInfo(s, info, extended);
		delete s;
		if (ok)
			return true;
	}
	s = findAppleDoubleCompanion(archive, path);
	if (!s)
		return false;
	bool ok = readAppleDoubleFinderInfo(s, info, extended);
	delete s;
	return ok;
}

bool MacResManager::readFinderInfo(const Path &path, Archive &archive, FinderInfo &info) {
	FinderExtendedInfo scratch;
	return readFinderInfo(path, archive, info, scratch);
}

// Reads the fields in stored order from the current position. The caller must delete the result
// and keeps the stream. A stage byte other than the four below leaves v->stage as constructed.
MacResManager::VersionInfo *MacResManager::parseVersionResource(SeekableReadStream *stream) {
	VersionInfo *v = new VersionInfo;
	v->majorVersion = stream->readByte();
	v->minorVersion = stream->readByte();
	switch (stream->readByte()) {
		case 0x20:
			v->stage = "Prealpha";
			break;
		case 0x40:
			v->stage = "Alpha";
			break;
		case 0x60:
			v->stage = "Beta";
			break;
		case 0x80:
			v->stage = "Final";
			break;
		default:
			break;
	}
	v->preReleaseNumber = stream->readByte();
	v->region = stream->readUint16BE();
	v->shortVersion = stream->readLengthPrefixedString(true);
	v->longVersion = stream->readLengthPrefixedString(true);
	return v;
}

// Writes the header, the data fork with its padding, then the resource fork. Either fork may be
// null and then counts as empty. Names are cut to 63 bytes, the longest that isMacBinary()
// accepts.
void MacResManager::writeMacBinary(WriteStream *out, SeekableReadStream *dataFork, SeekableReadStream *resourceFork,
                                   const String &fileName, const FinderInfo &info, const TimeDate *creationDate,
                                   const TimeDate *modificationDate) {
	if (!out)
		return;
	byte h[kMacBinaryHeaderSize];
	memset(h, 0, sizeof(h));
	uint32 nameLen = fileName.size() < 63 ? fileName.size() : 63;
	h[1] = (byte)nameLen;
	memcpy(h + 2, fileName.c_str(), nameLen);
	WRITE_BE_UINT32(h + 65, info.type);
	WRITE_BE_UINT32(h + 69, info.creator);
	h[73] = (byte)(info.flags >> 8);
	WRITE_BE_UINT16(h + 75, (uint16)info.location.y);
	WRITE_BE_UINT16(h + 77, (uint16)info.location.x);
	WRITE_BE_UINT32(h + 83, dataFork ? (uint32)dataFork->size() : 0);
	WRITE_BE_UINT32(h + 87, resourceFork ? (uint32)resourceFork->size() : 0);
	WRITE_BE_UINT32(h + 91, macDate(creationDate));
	WRITE_BE_UINT32(h + 95, macDate(modificationDate));
	h[101] = (byte)(info.flags & 0xFF);
	h[122] = 129;
	h[123] = 129;
	// Must follow the last write to bytes 0 to 123, since the checksum covers them.
	WRITE_BE_UINT16(h + 124, crc16(h, 124));
	out->write(h, kMacBinaryHeaderSize);
	int64 written = kMacBinaryHeaderSize;
	if (dataFork) {
		dataFork->seek(0);
		written += out->writeStream(dataFork);
		// Pads to the boundary where loadFromMacBinary() looks for the resource fork: 300 data
		// bytes make 428 written, and 84 zeros bring that to 512. The header is itself 128 bytes
		// long, so counting it does not shift the alignment.
		while (written % 128) {
			out->writeByte(0);
			++written;
		}
	}
	if (resourceFork) {
		resourceFork->seek(0);
		out->writeStream(resourceFork);
	}
}

} // namespace Common

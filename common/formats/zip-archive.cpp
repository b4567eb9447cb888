/*
 * Opens ZIP archives from a seekable stream and serves their members by path, ignoring case.
 * unzOpen finds the end record, walks the central directory once and stores a copy of each usable
 * entry in the handle's map. Loading a member goes through locate, which makes the stored entry
 * the handle's current one, then unzOpenCurrentFile, which checks the local header, reads the
 * data, inflates it if needed and compares the CRC. Loads on one handle share the current entry
 * and the stream position, so they must not interleave.
 */
#include "common/formats/zip-archive.h"

#include "common/compression/crc32.h"
#include "common/compression/deflate.h"
#include "common/endian.h"
#include "common/fs.h"
#include "common/hashmap.h"
#include "common/ptr.h"
#include "common/searchman.h"
#include "common/stream.h"
#include "common/textconsole.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Common {

namespace {

enum UnzResult { kUnzOk = 0, kUnzReadError = -1, kUnzEndOfList = -100, kUnzBadHandle = -102, kUnzBadArchive = -103 };

// These cover the fixed parts only; the name, extra field and comment that may follow a record
// have lengths of their own.
const uint32 kEndRecordSize = 22;
const uint32 kCentralEntrySize = 46;
const uint32 kLocalHeaderSize = 30;
const uint32 kZip64LocatorSize = 20;
const uint32 kMaxComment = 65535;
const uint32 kNameBufferSize = 256;
// No deflate stream expands further than this.
const uint64 kMaxDeflateRatio = 1032;

} // namespace

// On disk these fields are 16 or 32 bits wide; holding them as uint64 keeps the sums of offsets
// and lengths from wrapping.
struct UnzEntryInfo {
	uint64 versionMadeBy = 0;
	uint64 versionNeeded = 0;
	uint64 flags = 0;
	uint64 method = 0;
	uint64 dosDate = 0;
	uint64 crc = 0;
	uint64 compressedSize = 0;
	uint64 uncompressedSize = 0;
	uint64 nameLength = 0;
	uint64 extraLength = 0;
	uint64 commentLength = 0;
	uint64 diskStart = 0;
	uint64 internalAttributes = 0;
	uint64 externalAttributes = 0;
};

struct CachedFileInZip {
	uint64 index = 0;
	uint64 posInCentralDir = 0;
	bool valid = false;
	UnzEntryInfo info;
	uint64 localHeaderOffset = 0;
};

// Owns the stream. posInCentralDir counts from the start of the central directory, while
// centralDirOffset and localHeaderOffset count from the start of the archive, so archiveOffset
// must be added to reach a stream position.
struct UnzipHandle {
	SeekableReadStream *stream = nullptr;
	uint64 entries = 0;
	uint64 commentLength = 0;
	uint64 archiveOffset = 0;
	uint64 index = 0;
	uint64 posInCentralDir = 0;
	bool currentValid = false;
	uint64 endRecordPos = 0;
	uint64 centralDirSize = 0;
	uint64 centralDirOffset = 0;
	UnzEntryInfo current;
	uint64 localHeaderOffset = 0;
	String currentName;
	HashMap<Path, CachedFileInZip, Path::IgnoreCase_Hash, Path::IgnoreCase_EqualTo> members;

	~UnzipHandle() { delete stream; }
};

namespace {

bool readAt(SeekableReadStream *s, uint64 pos, byte *dst, uint32 n) {
	// The first test guards the subtraction, which would wrap for a position past the end. With a
	// size of 100 and pos 90, a request for 20 bytes fails because only 10 remain.
	if (pos > (uint64)s->size() || n > (uint64)s->size() - pos)
		return false;
	if (!s->seek((int64)pos))
		return false;
	return s->read(dst, n) == n && !s->err();
}

// Reads the central-directory entry at the handle's position into its current entry.
int readCurrentEntry(UnzipHandle *h) {
	byte e[kCentralEntrySize];
	if (h->posInCentralDir + kCentralEntrySize > h->centralDirSize)
		return kUnzBadArchive;
	if (!readAt(h->stream, h->archiveOffset + h->centralDirOffset + h->posInCentralDir, e, kCentralEntrySize))
		return kUnzReadError;
	if (READ_LE_UINT32(e) != 0x02014b50)
		return kUnzBadArchive;
	UnzEntryInfo &i = h->current;
	i.versionMadeBy = READ_LE_UINT16(e + 4);
	i.versionNeeded = READ_LE_UINT16(e + 6);
	i.flags = READ_LE_UINT16(e + 8);
	i.method = READ_LE_UINT16(e + 10);
	i.dosDate = READ_LE_UINT32(e + 12);
	i.crc = READ_LE_UINT32(e + 16);
	i.compressedSize = READ_LE_UINT32(e + 20);
	i.uncompressedSize = READ_LE_UINT32(e + 24);
	i.nameLength = READ_LE_UINT16(e + 28);
	i.extraLength = READ_LE_UINT16(e + 30);
	i.commentLength = READ_LE_UINT16(e + 32);
	i.diskStart = READ_LE_UINT16(e + 34);
	i.internalAttributes = READ_LE_UINT16(e + 36);
	i.externalAttributes = READ_LE_UINT32(e + 38);
	h->localHeaderOffset = READ_LE_UINT32(e + 42);
	// The whole entry must lie inside the central directory.
	if (h->posInCentralDir + kCentralEntrySize + i.nameLength + i.extraLength + i.commentLength > h->centralDirSize)
		return kUnzBadArchive;
	// The stream already stands just past the fixed part, where the name begins. At most 256 bytes
	// are kept, but nameLength holds the full length, which the step to the next entry needs.
	uint32 n = (uint32)(i.nameLength < kNameBufferSize ? i.nameLength : kNameBufferSize);
	char name[kNameBufferSize + 1];
	if (n && h->stream->read(name, n) != n)
		return kUnzReadError;
	name[n] = 0;
	h->currentName = String(name, n);
	return kUnzOk;
}

int goToNextEntry(UnzipHandle *h) {
	if (!h->currentValid || h->index + 1 >= h->entries)
		return kUnzEndOfList;
	// i refers to the entry that readCurrentEntry overwrites, so the new position is worked out
	// first. A 10-byte name with no extra field or comment moves it by 46 + 10 = 56 bytes.
	const UnzEntryInfo &i = h->current;
	uint64 oldPos = h->posInCentralDir;
	h->posInCentralDir += kCentralEntrySize + i.nameLength + i.extraLength + i.commentLength;
	++h->index;
	int r = readCurrentEntry(h);
	// After a failure, current may already hold fields of the entry that failed, so restoring the
	// position is not enough and currentValid is cleared too.
	if (r != kUnzOk) {
		h->posInCentralDir = oldPos;
		--h->index;
	}
	h->currentValid = r == kUnzOk;
	return r;
}

// Whether the entry's host attributes call it a directory.
bool hostSaysDirectory(const UnzEntryInfo &i) {
	// The high byte of versionMadeBy tells which system's attribute layout applies.
	uint32 host = (uint32)(i.versionMadeBy >> 8);
	uint32 attr = (uint32)i.externalAttributes;
	switch (host) {
		case 0:
		case 6:
		case 11:
		case 14:
			return (attr & 0x10) != 0;
		// The Unix mode fills the upper 16 bits, with the file type in the top four: 0x41ED0000
		// gives 4, a directory, and 0x81A40000 gives 8, a regular file.
		case 3:
			return (attr >> 28) == 4;
		case 1:
			return ((attr >> 26) & 3) == 2;
		default:
			return false;
	}
}

// The member-map key of an entry, or false when it has none (a directory entry of a
// flattened tree, or a name that would climb out of the archive).
bool keyForName(String name, const UnzEntryInfo &info, bool flattenTree, Path &key) {
	bool isDirEntry = !name.empty() && (name.lastChar() == '/' || name.lastChar() == '\\');
	if (isDirEntry)
		name.deleteChar(name.size() - 1);
	if (flattenTree) {
		if (isDirEntry || hostSaysDirectory(info))
			return false;
		// Keeps what follows the last separator of either kind, so "data/gfx/a.png" becomes
		// "a.png". Members with the same name in different directories then share a key, and
		// unzOpen keeps the later one.
		for (int i = (int)name.size() - 1; i >= 0; --i) {
			if (name[i] == '/' || name[i] == '\\') {
				name = String(name.c_str() + i + 1);
				break;
			}
		}
	} else {
		for (uint32 i = 0; i < name.size(); ++i)
			if (name[i] == '\\')
				name.setChar('/', i);
	}
	if (name.empty())
		return false;
	key = Path(name, '/');
	return key.isSafeRelative();
}

// Info-ZIP writes a ZIP64 locator (PK 6 7, 20 bytes) just before the end record whenever it
// needs 64-bit fields: members written from a pipe, "zip -fz", more than 65,535 entries.
// Its 32-bit fields are then stand-ins, and the directory cannot be found from them.
bool isZip64(SeekableReadStream *stream, uint64 endPos, const byte *end) {
	if (READ_LE_UINT32(end + 12) == 0xFFFFFFFF || READ_LE_UINT32(end + 16) == 0xFFFFFFFF)
		return true;
	byte locator[4];
	// The size test comes first because endPos is unsigned: for an endPos of 10 the subtraction
	// would wrap.
	return endPos >= kZip64LocatorSize && readAt(stream, endPos - kZip64LocatorSize, locator, 4) &&
	       READ_LE_UINT32(locator) == 0x07064b50;
}

// On failure this returns null and leaves the stream to the caller; on success the handle owns it.
// The name is used only in the ZIP64 warning.
UnzipHandle *unzOpen(SeekableReadStream *stream, bool flattenTree, const String &name) {
	if (stream->err())
		return nullptr;
	uint64 size = (uint64)stream->size();
	if (size < kEndRecordSize + 1)
		return nullptr;
	// The end record lies within the largest comment the format allows from the end.
	uint64 window = size < kMaxComment + kEndRecordSize ? size : kMaxComment + kEndRecordSize;
	// A 100,000-byte stream gives a window of 65,557 bytes, starting at 34,443; a short stream is
	// read whole.
	ScopedPtr<byte, FreeDeleter<byte>> buf((byte *)malloc((size_t)window));
	if (!buf || !readAt(stream, size - window, buf.get(), (uint32)window))
		return nullptr;

	UnzipHandle *h = new UnzipHandle;
	h->stream = stream;
	bool found = false;
	// Nearest the end first; a candidate that fails the checks (say, inside a comment)
	// lets the search go on.
	for (int64 i = (int64)window - kEndRecordSize; i >= 0 && !found; --i) {
		const byte *r = buf.get() + i;
		if (r[0] != 'P' || r[1] != 'K' || r[2] != 5 || r[3] != 6)
			continue;
		uint64 pos = size - window + (uint64)i;
		if (pos == 0)
			break; // an end record alone is no archive
		// This has to run before the fields below are used. A ZIP64 match ends the search instead
		// of trying an earlier candidate.
		if (isZip64(stream, pos, r)) {
			if (name.empty())
				warning("ZipArchive: ZIP64 archives are not supported");
			else
				warning("ZipArchive: '%s' is a ZIP64 archive, which is not supported", name.c_str());
			break;
		}
		uint32 disk = READ_LE_UINT16(r + 4), cdDisk = READ_LE_UINT16(r + 6);
		uint32 entriesHere = READ_LE_UINT16(r + 8), entriesTotal = READ_LE_UINT16(r + 10);
		uint64 cdSize = READ_LE_UINT32(r + 12), cdOffset = READ_LE_UINT32(r + 16);
		// Archives split over several disks are passed over. The directory must also fit before
		// the end record, which keeps the subtraction for archiveOffset from wrapping.
		if (disk != 0 || cdDisk != 0 || entriesHere != entriesTotal || pos < cdOffset + cdSize)
			continue;
		h->entries = entriesHere;
		h->centralDirSize = cdSize;
		h->centralDirOffset = cdOffset;
		h->commentLength = READ_LE_UINT16(r + 20);
		h->endRecordPos = pos;
		// The directory is taken to end where the end record starts, so any surplus is data placed
		// before the archive. With pos 1100, cdOffset 900 and cdSize 100, archiveOffset is 100.
		h->archiveOffset = pos - (cdOffset + cdSize);
		found = true;
	}
	buf.reset();
	if (!found) {
		h->stream = nullptr; // the caller deletes it
		delete h;
		return nullptr;
	}

	h->index = 0;
	h->posInCentralDir = 0;
	// With no entries, or an unreadable first one, the map stays empty but the handle is still
	// returned.
	h->currentValid = h->entries > 0 && readCurrentEntry(h) == kUnzOk;
	while (h->currentValid) {
		CachedFileInZip cached;
		cached.index = h->index;
		cached.posInCentralDir = h->posInCentralDir;
		cached.valid = true;
		cached.info = h->current;
		cached.localHeaderOffset = h->localHeaderOffset;
		Path key;
		if (keyForName(h->currentName, h->current, flattenTree, key)) {
			// A later entry replaces an earlier one that differs only in case.
			auto it = h->members.find(key);
			// Erasing first also drops the old spelling of the key, so listMembers reports the
			// later entry's.
			if (it != h->members.end())
				h->members.erase(it);
			h->members[key] = cached;
		}
		if (goToNextEntry(h) != kUnzOk)
			break;
	}
	// Members read before any damage stay usable; the current entry is whichever is located.
	h->currentValid = false;
	return h;
}

// A miss leaves the handle's current entry as it was.
bool locate(UnzipHandle *h, const Path &path) {
	auto it = h->members.find(path);
	if (it == h->members.end())
		return false;
	const CachedFileInZip &c = it->_value;
	h->index = c.index;
	h->posInCentralDir = c.posInCentralDir;
	h->currentValid = c.valid;
	h->current = c.info;
	h->localHeaderOffset = c.localHeaderOffset;
	return true;
}

SharedArchiveContents unzOpenCurrentFile(UnzipHandle *h, const Path &path) {
	if (!h->currentValid)
		return SharedArchiveContents::makeMissing();
	const UnzEntryInfo &info = h->current;
	SeekableReadStream *s = h->stream;
	byte l[kLocalHeaderSize];
	uint64 headerPos = h->archiveOffset + h->localHeaderOffset;
	if (!readAt(s, headerPos, l, kLocalHeaderSize) || READ_LE_UINT32(l) != 0x04034b50)
		return SharedArchiveContents::makeMissing();
	uint32 flags = READ_LE_UINT16(l + 6);
	uint32 method = READ_LE_UINT16(l + 8);
	if (method != info.method)
		return SharedArchiveContents::makeMissing();
	if (method != 0 && method != 8) {
		warning("ZipArchive: '%s' uses the unsupported compression method %u", path.toString().c_str(), method);
		return SharedArchiveContents::makeMissing();
	}
	// Flag bit 3 means the CRC and sizes follow the data, so the local copies may be unset; the
	// central directory's values are used in any case.
	if (!(flags & 8) && (READ_LE_UINT32(l + 14) != info.crc || READ_LE_UINT32(l + 18) != info.compressedSize ||
	                     READ_LE_UINT32(l + 22) != info.uncompressedSize))
		return SharedArchiveContents::makeMissing();
	if (READ_LE_UINT16(l + 26) != info.nameLength)
		return SharedArchiveContents::makeMissing();
	// The extra field's length comes from the local header because it may differ from the one in
	// the central directory.
	uint64 dataPos = headerPos + kLocalHeaderSize + info.nameLength + READ_LE_UINT16(l + 28);
	uint64 compSize = info.compressedSize, size = info.uncompressedSize;
	// The CRC below runs over size bytes of a buffer that holds compSize, so for a stored member
	// the two must agree.
	if (method == 0 && compSize != size) {
		warning("ZipArchive: stored member '%s' has differing sizes", path.toString().c_str());
		return SharedArchiveContents::makeMissing();
	}
	// Rejects an impossible size before memory is allocated for it: 10 compressed bytes allow at
	// most 11 * 1032 = 11,352.
	if (method == 8 && size > (compSize + 1) * kMaxDeflateRatio)
		return SharedArchiveContents::makeMissing();
	if (dataPos > (uint64)s->size() || compSize > (uint64)s->size() - dataPos)
		return SharedArchiveContents::makeMissing();

	byte *data = new (std::nothrow) byte[compSize ? (size_t)compSize : 1];
	if (!data)
		return SharedArchiveContents::makeMissing();
	if (compSize && !readAt(s, dataPos, data, (uint32)compSize)) {
		delete[] data;
		return SharedArchiveContents::makeMissing();
	}
	if (method == 8) {
		byte *out = new (std::nothrow) byte[size ? (size_t)size : 1];
		if (!out) {
			delete[] data;
			return SharedArchiveContents::makeMissing();
		}
		uint32 outLen = (uint32)size;
		bool ok = inflateRawDeflateBuffer(out, outLen, data, (uint32)compSize);
		delete[] data;
		// From here data holds the uncompressed bytes for either method, so the CRC check and the
		// return serve both.
		data = out;
		if (!ok || outLen != size) {
			if (ok)
				warning("ZipArchive: '%s' holds less data than its size", path.toString().c_str());
			delete[] data;
			return SharedArchiveContents::makeMissing();
		}
	}
	uint32 crc = CRC32::crc(data, (size_t)size);
	if (crc != info.crc) {
		warning("CRC32 mismatch: %08x, %08x", crc, (uint32)info.crc);
		delete[] data;
		return SharedArchiveContents::makeMissing();
	}
	return SharedArchiveContents(data, (uint32)size);
}

} // namespace

// Takes ownership of the handle, and through it the stream; the destructor deletes both.
ZipArchive::ZipArchive(UnzipHandle *zipFile, bool flattenTree)
    : MemcachingCaseInsensitiveArchive(512), _zipFile(zipFile), _flattenTree(flattenTree) {
	assert(_zipFile);
}

ZipArchive::~ZipArchive() {
	delete _zipFile;
}

bool ZipArchive::hasFile(const Path &path) const {
	return _zipFile->members.contains(path);
}

bool ZipArchive::isPathDirectory(const Path &path) const {
	auto it = _zipFile->members.find(path);
	if (it == _zipFile->members.end())
		return false;
	return (it->_value.info.externalAttributes & 0x10) != 0;
}

// When the tree is kept, directory entries are in the map as well, so they are listed and counted
// too.
int ZipArchive::listMembers(ArchiveMemberList &list) const {
	int count = 0;
	for (auto it = _zipFile->members.begin(); it != _zipFile->members.end(); ++it) {
		list.push_back(ArchiveMemberPtr(new GenericArchiveMember(it->_key, *this)));
		++count;
	}
	return count;
}

const ArchiveMemberPtr ZipArchive::getMember(const Path &path) const {
	if (!hasFile(path))
		return ArchiveMemberPtr();
	return ArchiveMemberPtr(new GenericArchiveMember(path, *this));
}

// Reduces a path the way keyForName does for a flattened tree, so that "data/gfx/a.png" finds the
// key "a.png".
Path ZipArchive::mapPath(const Path &path) const {
	if (_flattenTree)
		return path.getLastComponent();
	return path;
}

SharedArchiveContents ZipArchive::loadMemberContents(const Path &translatedPath) const {
	if (!locate(_zipFile, translatedPath))
		return SharedArchiveContents::makeMissing();
	return unzOpenCurrentFile(_zipFile, translatedPath);
}

// Takes over the stream whatever the outcome: it is deleted here if unzOpen fails, and otherwise
// by the archive.
ZipArchive *openZipArchive(SeekableReadStream *stream, bool flattenTree, const String &name) {
	if (!stream)
		return nullptr;
	UnzipHandle *h = unzOpen(stream, flattenTree, name);
	if (!h) {
		delete stream;
		return nullptr;
	}
	return new ZipArchive(h, flattenTree);
}

ZipArchive *openZipArchive(const FSNode &node, bool flattenTree) {
	// If no stream could be created, the null check in the overload above turns that into a null
	// archive.
	return openZipArchive(node.createReadStream(), flattenTree, node.getPath().toString());
}

ZipArchive *openZipArchive(const Path &path, bool flattenTree) {
	return openZipArchive(SearchMan.createReadStreamForMember(path), flattenTree, path.toString());
}

} // namespace Common

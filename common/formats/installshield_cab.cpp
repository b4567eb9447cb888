/*
 * Presents the members of an InstallShield cabinet set as an Archive. Opening reads the headers of
 * the numbered volumes, then the file table from the .hdr file, or from volume 1 without one, into
 * a map from path to entry. No volume stays open between reads: each member request reopens its
 * volume, gathers the parts of a split member, descrambles and inflates as the flags ask, and
 * returns a stream the caller owns. A raw scrambled member is instead descrambled while it is
 * read. The file table has two layouts, one up to version 5 and one above.
 */
#include "common/formats/installshield_cab.h"

#include "common/array.h"
#include "common/compression/deflate.h"
#include "common/file.h"
#include "common/hashmap.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/searchman.h"
#include "common/substream.h"
#include "common/textconsole.h"

#include <cstdlib>
#include <cstring>

namespace Common {

namespace {

// Undoes the byte scrambling of obfuscated members in place; start is the position of
// b[0] among the member's stored bytes, on which alone the key depends.
void deobfuscate(byte *b, uint32 n, int64 start) {
	// XOR, rotate right by two bits, then subtract the position modulo 71. A stored 0xD1 becomes
	// 0x04, then 0x01; at position 0 the result is 1, at position 72 it is 0, since 72 % 71 is 1.
	// The casts keep the arithmetic modulo 256.
	for (uint32 i = 0; i < n; ++i) {
		const byte x = b[i] ^ 0xD5;
		const byte rotated = (byte)((x >> 2) | (x << 6));
		b[i] = (byte)(rotated - (byte)((start + i) % 71));
	}
}

// A raw member's stored bytes are its contents, so any read at any position gives the
// plain bytes.
class SeekableDeobfuscationReadStream : public SeekableReadStream {
public:
	SeekableDeobfuscationReadStream(SeekableReadStream *parent, DisposeAfterUse::Flag dispose)
	    : _parent(parent), _dispose(dispose) {
		assert(parent);
	}
	~SeekableDeobfuscationReadStream() override {
		if (_dispose == DisposeAfterUse::YES)
			delete _parent;
	}

	bool err() const override { return _parent->err(); }
	void clearErr() override { _parent->clearErr(); }
	bool eos() const override { return _parent->eos(); }
	int64 pos() const override { return _parent->pos(); }
	int64 size() const override { return _parent->size(); }
	bool seek(int64 offset, int whence = SEEK_SET) override { return _parent->seek(offset, whence); }

	uint32 read(void *dataPtr, uint32 dataSize) override {
		// The position has to be taken before the read moves it, and it must count from the
		// member's first byte, so the parent has to be a stream of that member alone. Only the n
		// bytes really read are descrambled.
		const int64 start = _parent->pos();
		const uint32 n = _parent->read(dataPtr, dataSize);
		deobfuscate((byte *)dataPtr, n, start);
		return n;
	}

private:
	SeekableReadStream *_parent;
	DisposeAfterUse::Flag _dispose;
};

// Raw deflate produces at most 1032 bytes per input byte.
const uint64 kMaxInflateRatio = 1032;

class InstallShieldCabinet : public Archive {
public:
	InstallShieldCabinet() : _version(0), _archive(nullptr) {}

	bool open(const Path *baseName, Archive *archive, const FSNode *node);

	bool hasFile(const Path &path) const override { return _map.contains(path); }
	int listMembers(ArchiveMemberList &list) const override {
		for (FileMap::const_iterator it = _map.begin(); it != _map.end(); ++it)
			list.push_back(ArchiveMemberPtr(new GenericArchiveMember(it->_key, *this)));
		return _map.size();
	}
	const ArchiveMemberPtr getMember(const Path &path) const override {
		return ArchiveMemberPtr(new GenericArchiveMember(path, *this));
	}
	SeekableReadStream *createReadStreamForMember(const Path &path) const override;

private:
	// What readHeader takes from the start of a volume. The index range assigns files to volumes
	// in the older layout; the offsets and sizes of the first and last file say where the parts of
	// a split member lie.
	struct VolumeHeader {
		int32 version = 0;
		uint32 cabDescriptorOffset = 0;
		uint32 dataOffset = 0;
		uint32 firstFileIndex = 0;
		uint32 lastFileIndex = 0;
		uint32 firstFileOffset = 0;
		uint32 firstFileSizeExpanded = 0;
		uint32 firstFileSizeCompressed = 0;
		uint32 lastFileOffset = 0;
		uint32 lastFileSizeExpanded = 0;
		uint32 lastFileSizeCompressed = 0;
		uint32 fileSize = 0; // bytes in the volume file
	};

	// Where a member lies. The volume counts from 1, so its header is at position volume - 1 of
	// _volumeHeaders; in the older layout 0 marks a volume not yet found.
	struct FileEntry {
		uint32 uncompressedSize;
		uint32 compressedSize;
		uint32 offset;
		uint16 flags;
		uint16 volume;
	};

	// Bits that can be combined: a value of 6 is a member both scrambled and compressed. Entries
	// with kInvalid are left out of the map.
	enum { kSplit = 1, kObfuscated = 2, kCompressed = 4, kInvalid = 8 };

	bool readHeader(SeekableReadStream *stream, VolumeHeader &header);
	SeekableReadStream *openVolume(uint32 volume) const;
	SeekableReadStream *openFile(const Path &path) const;
	SeekableReadStream *readSplitFile(const Path &path) const;
	byte *readPacked(const FileEntry &entry, const String &printable, SeekableReadStream *volume, uint32 &held) const;
	void addEntry(const String &name, const FileEntry &entry);
	void reset();

	int32 _version;
	// Paths are hashed and compared without regard to case, so names that differ only in case
	// share one entry.
	typedef HashMap<Path, FileEntry, Path::IgnoreCase_Hash, Path::IgnoreCase_EqualTo> FileMap;
	FileMap _map;
	Path _baseName;
	Array<VolumeHeader> _volumeHeaders;
	// Borrowed, not deleted here. It has to outlive the cabinet, because each member read opens
	// volumes through it again.
	Archive *_archive;
	bool _useNodes = false;
};

SeekableReadStream *InstallShieldCabinet::openFile(const Path &path) const {
	if (_archive)
		return _archive->createReadStreamForMember(path);
	if (_useNodes) {
		FSNode node(path);
		if (!node.exists() || node.isDirectory())
			return nullptr;
		ScopedPtr<File> file(new File());
		if (!file->open(node))
			return nullptr;
		return file.release();
	}
	return nullptr;
}

SeekableReadStream *InstallShieldCabinet::openVolume(uint32 volume) const {
	return openFile(_baseName.append(String::format("%u.cab", volume)));
}

// Fills in the header from the start of the stream and returns false on a wrong signature or a
// version outside 5 to 13. The reads must stay in this order, as each field is found by its place
// after the one before.
bool InstallShieldCabinet::readHeader(SeekableReadStream *stream, VolumeHeader &header) {
	stream->seek(0);
	const uint32 signature = stream->readUint32LE();
	if (signature != 0x28635349) {
		warning("InstallShieldCabinet signature doesn't match: expecting %x but got %x", 0x28635349u, signature);
		return false;
	}
	const uint32 magic = stream->readUint32LE();
	int32 version;
	// The version has two encodings, told apart by the top byte. 0x01005000 has 1 there and gives
	// 5 from bits 12 to 15; a low half of 1200 without that byte gives 12. A result of 0 is taken
	// as 5.
	if ((magic >> 24) == 1)
		version = (magic >> 12) & 0xF;
	else
		version = (magic & 0xFFFF) / 100;
	if (version == 0)
		version = 5;
	if (version < 5 || version > 13) {
		warning("Unsupported CAB version %d, magic bytes %08x", version, magic);
		return false;
	}
	header.version = version;
	header.fileSize = (uint32)stream->size();
	stream->skip(4);
	header.cabDescriptorOffset = stream->readUint32LE();
	stream->skip(4);
	header.dataOffset = stream->readUint32LE();
	stream->skip(4);
	header.firstFileIndex = stream->readUint32LE();
	header.lastFileIndex = stream->readUint32LE();
	// Listed in the order they are stored. Above version 5 each takes eight bytes, of which the
	// low four are kept.
	uint32 *fields[6] = {&header.firstFileOffset, &header.firstFileSizeExpanded, &header.firstFileSizeCompressed,
	                     &header.lastFileOffset,  &header.lastFileSizeExpanded,  &header.lastFileSizeCompressed};
	for (uint32 *field : fields) {
		*field = stream->readUint32LE();
		if (version > 5)
			stream->readUint32LE(); // the high half
	}
	return true;
}

void InstallShieldCabinet::reset() {
	_map.clear();
	_baseName.clear();
	_volumeHeaders.clear();
	_version = 0;
}

void InstallShieldCabinet::addEntry(const String &name, const FileEntry &entry) {
	// Member names use backslashes between their parts. The check works on the split path, so a
	// name that would lead out of the folder never enters the map.
	const Path path(name, '\\');
	if (!path.isSafeRelative()) {
		warning("InstallShieldCabinet: skipping the member '%s', whose name leaves its folder", name.c_str());
		return;
	}
	// Of several entries for one path, the one in the lowest volume stays, and the first wins a
	// tie. readPacked only walks forward from the recorded volume, so a split member must be
	// entered at its first part.
	if (_map.contains(path) && _map.getVal(path).volume <= entry.volume)
		return;
	_map.setVal(path, entry);
}

// Sets up the cabinet from a base name looked up in an archive, or from a file system node. On
// failure after the base name is set, reset leaves no members behind, so a partly read table is
// never served.
bool InstallShieldCabinet::open(const Path *baseName, Archive *archive, const FSNode *node) {
	reset();
	if (baseName)
		_baseName = *baseName;
	else if (node)
		_baseName = node->getPath();
	if (_baseName.empty())
		return false;
	_archive = node ? nullptr : archive;
	_useNodes = node != nullptr;

	// "data1.cab" and "data1.hdr" name the set "data".
	const String last = _baseName.baseName();
	if (last.hasSuffix(".cab") || last.hasSuffix(".hdr")) {
		// Five characters go: the extension and one digit. The volume number and extension are
		// added again whenever a file of the set is opened.
		const String prefix(last.c_str(), last.size() - 5);
		_baseName = _baseName.getParent().join(prefix);
	}

	// Volumes are numbered without gaps; the first one that does not open ends the search. A
	// header is pushed for each volume opened, which keeps position v matched to volume v + 1.
	for (uint32 volume = 1;; ++volume) {
		ScopedPtr<SeekableReadStream> stream(openVolume(volume));
		if (!stream)
			break;
		_volumeHeaders.push_back(VolumeHeader());
		readHeader(stream.get(), _volumeHeaders.back());
	}

	ScopedPtr<SeekableReadStream> header(openFile(_baseName.append("1.hdr")));
	if (!header)
		header.reset(openVolume(1));
	if (!header) {
		reset();
		return false;
	}
	VolumeHeader headerHeader;
	if (!readHeader(header.get(), headerHeader)) {
		reset();
		return false;
	}
	_version = headerHeader.version;

	const uint32 descriptor = headerHeader.cabDescriptorOffset;
	header->seek((int64)descriptor + 12);
	const uint32 fileTableOffset = header->readUint32LE();
	header->skip(4);
	const uint32 fileTableSize = header->readUint32LE();
	const uint32 fileTableSize2 = header->readUint32LE();
	const uint32 directoryCount = header->readUint32LE();
	header->skip(8);
	const uint32 fileCount = header->readUint32LE();
	const uint32 fileRecordsOffset = header->readUint32LE();
	if (fileTableSize != fileTableSize2)
		warning("file table sizes do not match");

	// Name offsets and record offsets count from here, not from the start of the file. The sums
	// are 64-bit so that large offsets from the file cannot wrap round and pass the size checks.
	const int64 tableStart = (int64)descriptor + fileTableOffset;
	const int64 headerSize = header->size();
	// Moves the header stream, so both loops below finish reading a record before they call it and
	// seek afresh for the next one.
	auto readName = [&](uint32 nameOffset) {
		header->seek(tableStart + nameOffset);
		return header->readString();
	};

	bool ok = true;
	if (_version <= 5) {
		// The offset table must lie inside the header file.
		if (tableStart + ((int64)directoryCount + fileCount) * 4 > headerSize) {
			warning("InstallShieldCabinet: the file table lies beyond the header file");
			ok = false;
		}
		uint32 fileIndex = 0;
		for (uint32 i = 0; ok && i < fileCount; ++i) {
			// The offset table lists the directories first, then the files: with 3 directories,
			// file 2 has its offset at (3 + 2) * 4 = 20 bytes into the table.
			header->seek(tableStart + ((int64)directoryCount + i) * 4);
			const int64 record = tableStart + header->readUint32LE();
			header->seek(record);
			const uint32 nameOffset = header->readUint32LE();
			header->skip(4); // directory index
			FileEntry entry;
			entry.flags = header->readUint16LE();
			entry.uncompressedSize = header->readUint32LE();
			entry.compressedSize = header->readUint32LE();
			header->skip(20);
			entry.offset = header->readUint32LE();
			entry.volume = 0;
			if (entry.offset == 0 || nameOffset == 0 || (entry.flags & kInvalid))
				continue;
			// Only entries that pass the test above are numbered, and this number is what the
			// volumes' index ranges are compared with.
			const uint32 index = fileIndex++;
			for (uint32 v = 0; v < _volumeHeaders.size(); ++v) {
				const VolumeHeader &vh = _volumeHeaders[v];
				if (vh.firstFileIndex <= index && index <= vh.lastFileIndex) {
					entry.volume = (uint16)(v + 1);
					// The last file of a volume goes on in the next one when the volume records a
					// different packed size than the table does: 600 against 1000 marks it as
					// split.
					if (index == vh.lastFileIndex && vh.lastFileSizeCompressed != 0 &&
					    vh.lastFileSizeCompressed != entry.compressedSize)
						entry.flags |= kSplit;
					break;
				}
			}
			const String name = readName(nameOffset);
			if (entry.volume == 0) {
				warning("Couldn't find the volume for file %s", name.c_str());
				// One file without a volume fails the whole cabinet, as the entries gathered so
				// far are cleared below.
				ok = false;
				break;
			}
			addEntry(name, entry);
		}
	} else {
		const int64 records = tableStart + fileRecordsOffset;
		// Records have a fixed length here: the reads and skips in the loop add up to 87 bytes.
		// Checking the whole table once covers each seek to a record.
		if (records + (int64)fileCount * 87 > headerSize) {
			warning("InstallShieldCabinet: the file table lies beyond the header file");
			ok = false;
		}
		for (uint32 i = 0; ok && i < fileCount; ++i) {
			header->seek(records + (int64)i * 87);
			FileEntry entry;
			// This layout stores the split flag and the volume number in the record, so no search
			// through the volume headers is needed.
			entry.flags = header->readUint16LE();
			entry.uncompressedSize = header->readUint32LE();
			header->skip(4);
			entry.compressedSize = header->readUint32LE();
			header->skip(4);
			entry.offset = header->readUint32LE();
			header->skip(4 + 32);
			const uint32 nameOffset = header->readUint32LE();
			header->skip(2 + 21);
			entry.volume = header->readUint16LE();
			if (entry.offset == 0 || nameOffset == 0 || (entry.flags & kInvalid))
				continue;
			addEntry(readName(nameOffset), entry);
		}
	}
	if (!ok)
		reset();
	return ok;
}

// The packed bytes of a compressed or split member: from its offset in its volume and, when
// split, on from the first file of each following volume. Null, with the warning, when they are
// not all there; held is how many were read.
byte *InstallShieldCabinet::readPacked(const FileEntry &entry, const String &printable, SeekableReadStream *volume,
                                       uint32 &held) const {
	const uint32 packed = entry.compressedSize;
	const bool split = entry.flags & kSplit;
	uint32 want = packed;
	if (split) {
		// The parts must come from the volumes there are.
		uint64 room = 0;
		// Sums the sizes of this volume and the later ones. A packed size above that cannot be
		// real, and it is refused before memory is asked for.
		for (uint32 v = entry.volume; v <= _volumeHeaders.size(); ++v)
			room += _volumeHeaders[v - 1].fileSize;
		if (packed > room) {
			warning("Failed to read split file %s", printable.c_str());
			return nullptr;
		}
		// The first part is no longer than what this volume holds of its last file; the rest comes
		// from the loop below.
		const uint32 first = _volumeHeaders[entry.volume - 1].lastFileSizeCompressed;
		if (first < want)
			want = first;
	} else if ((int64)entry.offset + packed > volume->size()) {
		warning("InstallShieldCabinet: data of '%s' lies beyond its volume", printable.c_str());
		return nullptr;
	}
	// The size comes from the file: memory refused is a member not read, not the end.
	ScopedPtr<byte, FreeDeleter<byte>> src((byte *)malloc(packed ? packed : 1));
	if (!src)
		return nullptr;
	volume->seek(entry.offset);
	held = volume->read(src.get(), want);
	if (!split) {
		held = packed;
		return src.release();
	}
	ScopedPtr<SeekableReadStream> next;
	// For 1000 packed bytes with 600 read, a volume whose first file part is 300 brings held to
	// 900, and the next gives at most 100. The volume number rises on each turn, so the loop ends
	// even if a volume adds nothing.
	for (uint32 v = entry.volume + 1; held < packed; ++v) {
		if (v > _volumeHeaders.size() || !(next = ScopedPtr<SeekableReadStream>(openVolume(v)))) {
			warning("Failed to read split file %s", printable.c_str());
			return nullptr;
		}
		const VolumeHeader &vh = _volumeHeaders[v - 1];
		next->seek(vh.firstFileOffset);
		const uint32 left = packed - held;
		held += next->read(src.get() + held, vh.firstFileSizeCompressed < left ? vh.firstFileSizeCompressed : left);
	}
	return src.release();
}

// Builds the stream for a member already known to be in the map. A raw, unsplit one is a window on
// its volume, with nothing copied; others are gathered in memory, and compressed ones are inflated
// in full before the stream is returned.
SeekableReadStream *InstallShieldCabinet::readSplitFile(const Path &path) const {
	const FileEntry &entry = _map.getVal(path);
	const String printable = path.toString('/');
	ScopedPtr<SeekableReadStream> volume(openVolume(entry.volume));
	if (!volume) {
		warning("Failed to open volume for file '%s'", printable.c_str());
		return nullptr;
	}

	if (!(entry.flags & (kSplit | kCompressed))) {
		if ((int64)entry.offset + entry.uncompressedSize > volume->size()) {
			warning("InstallShieldCabinet: data of '%s' lies beyond its volume", printable.c_str());
			return nullptr;
		}
		// The substream takes over the volume and closes it when it is deleted itself.
		return new SeekableSubReadStream(volume.release(), entry.offset, entry.offset + entry.uncompressedSize,
		                                 DisposeAfterUse::YES);
	}
	uint32 held = 0;
	ScopedPtr<byte, FreeDeleter<byte>> src(readPacked(entry, printable, volume.get(), held));
	// The packed bytes are in memory now, so the volume can be closed before inflating.
	volume.reset();
	if (!src)
		return nullptr;
	if (!(entry.flags & kCompressed)) {
		// A raw split member is what was read: never more than that.
		const uint32 size = entry.uncompressedSize < held ? entry.uncompressedSize : held;
		return new MemoryReadStream(src.release(), size, DisposeAfterUse::YES);
	}

	// Decompression. No output may come from nothing, and none past what deflate can give.
	const uint32 size = entry.uncompressedSize;
	// With 10 packed bytes, a claimed size above 10320 is refused before it is allocated. Both
	// sizes being 0 passes and gives an empty stream; only one of them being 0 does not.
	if ((uint64)size > (uint64)entry.compressedSize * kMaxInflateRatio || (entry.compressedSize && size == 0)) {
		warning("failed to inflate CAB file '%s'", printable.c_str());
		return nullptr;
	}
	// At least one byte is requested, so null can only mean that memory was refused.
	ScopedPtr<byte, FreeDeleter<byte>> out((byte *)calloc(size ? size : 1, 1));
	if (!out)
		return nullptr;
	byte *const dst = out.get();
	// The scrambling covers the packed bytes, chunk lengths included.
	if (entry.flags & kObfuscated)
		deobfuscate(src.get(), entry.compressedSize, 0);
	bool ok = true;
	uint32 produced = 0;
	const uint32 packed = entry.compressedSize;
	const byte *const in = src.get();
	// Packed data ending in 00 00 FF FF, the mark of a deflate sync flush, is inflated as one
	// stream. Other data is a row of chunks, each with its own length in front.
	if (packed >= 4 && !memcmp(in + packed - 4, "\x00\x00\xff\xff", 4)) {
		produced = size;
		ok = inflateRawDeflateBuffer(dst, produced, in, packed);
	} else {
		uint32 at = 0;
		while (ok && at < packed && produced < size) {
			if (packed - at < 2) {
				ok = false;
				break;
			}
			// The length is little-endian: bytes 34 12 mean a chunk of 0x1234, or 4660 bytes. It
			// is compared with what is left before the chunk is used, so the inflater never reads
			// past the buffer.
			const uint32 chunk = in[at] | in[at + 1] << 8;
			at += 2;
			if (chunk > packed - at) {
				ok = false;
				break;
			}
			// Goes in as the room left in the output and is read back as the bytes produced, so
			// each chunk continues where the last one stopped.
			uint32 got = size - produced;
			ok = inflateRawDeflateBuffer(dst + produced, got, in + at, chunk);
			produced += got;
			at += chunk;
		}
	}
	// Output the data does not give is damage, not zeros.
	if (!ok || produced != size) {
		warning("failed to inflate CAB file '%s'", printable.c_str());
		return nullptr;
	}
	return new MemoryReadStream(out.release(), size, DisposeAfterUse::YES);
}

SeekableReadStream *InstallShieldCabinet::createReadStreamForMember(const Path &path) const {
	if (!_map.contains(path))
		return nullptr;
	SeekableReadStream *stream = readSplitFile(path);
	if (!stream)
		return nullptr;
	const uint16 flags = _map.getVal(path).flags;
	// Compressed members were descrambled before inflating, so doing it again would spoil them.
	// Only raw ones get the wrapper, which then owns the inner stream.
	if ((flags & kObfuscated) && !(flags & kCompressed))
		return new SeekableDeobfuscationReadStream(stream, DisposeAfterUse::YES);
	return stream;
}

// The cabinet is held by a scoped pointer until it has opened, so a failed open frees it and
// returns null. On success the caller owns it.
Archive *openCabinet(const Path *baseName, Archive *archive, const FSNode *node) {
	ScopedPtr<InstallShieldCabinet> cab(new InstallShieldCabinet());
	if (!cab->open(baseName, archive, node))
		return nullptr;
	return cab.release();
}

} // namespace

Archive *openInstallShieldCabinet(const Path &baseName, Archive &archive) {
	return openCabinet(&baseName, &archive, nullptr);
}

Archive *openInstallShieldCabinet(const Path &baseName) {
	return openCabinet(&baseName, &SearchMan, nullptr);
}

Archive *openInstallShieldCabinet(const FSNode &node) {
	return openCabinet(nullptr, nullptr, &node);
}

} // namespace Common

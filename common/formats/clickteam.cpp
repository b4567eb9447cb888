/*
 * Opens a Clickteam installer by scanning the start of the stream for three markers, following one
 * of them to a list of blocks, and turning the file list blocks into descriptors keyed by name.
 * The position just behind that list becomes the base for member data, which is read later, when a
 * member is loaded. Complete members are inflated straight from the stream, while patches are
 * matched against a file of the reference archive and rebuilt from it. A checksum gathered over
 * the header and the text block while opening unmasks the stored checksums in both cases. Loads
 * share the one stream and move its position, so each step seeks first.
 */
#include "common/formats/clickteam.h"

#include "common/compression/deflate.h"
#include "common/memstream.h"
#include "common/substream.h"
#include "common/textconsole.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Common {

namespace {

// Upper limit for the marker search; a shorter stream is searched whole.
const uint32 kMarkerScanSize = 90112;
// Deflate gives at most 1032 bytes per input byte.
const uint64 kMaxInflateRatio = 1032;

// The top byte is widened before its shift because a byte promotes to int, where a value from 0x80
// up would run into the sign bit.
uint32 le32(const byte *p) {
	return p[0] | p[1] << 8 | p[2] << 16 | (uint32)p[3] << 24;
}
uint16 le16(const byte *p) {
	return (uint16)(p[0] | p[1] << 8);
}

// Rotates left by one bit, so the top bit comes back at the bottom: 0x80000001 gives 3.
uint32 rotl1(uint32 v) {
	return (v << 1) | (v >> 31);
}

// Up to the first zero byte or the end.
String nameAt(const byte *p, uint32 len) {
	uint32 n = 0;
	while (n < len && p[n])
		++n;
	return String((const char *)p, n);
}

// Decodes one file list entry, in one of two layouts. Every early return leaves supported false,
// which tells open to pass over the entry. The caller guarantees that offset lies inside the tag,
// so the subtraction for left can't wrap.
ClickteamInstaller::ClickteamFileDescriptor parseEntry(const byte *tag, uint32 tagSize, uint32 offset,
                                                       bool secondForm) {
	ClickteamInstaller::ClickteamFileDescriptor d;
	const uint32 left = tagSize - offset;
	const byte *e = tag + offset;
	// Either minimum covers the fixed fields read below, so one check of left is enough for them.
	const uint32 minimum = secondForm ? 33 : 36;
	if (left < minimum)
		return d;
	const uint32 entrySize = le32(e);
	if (entrySize < minimum)
		return d;
	uint32 nameStart;
	if (!secondForm) {
		d.dataOffset = le32(e + 6);
		d.compressedSize = le32(e + 10);
		d.uncompressedSize = le32(e + 14);
		d.checksum = le32(e + 18);
		const uint32 flags = le32(e + 22);
		d.checksumXored = true;
		// Optional fields push the name back. Bits 2 and 4 add 18 bytes once, whether one or both
		// are set, and bit 8 adds 24: flags 0x0A put the name at 36 + 18 + 24 = 78.
		nameStart = 36 + ((flags & 6) ? 18 : 0) + ((flags & 8) ? 24 : 0);
	} else {
		if (e[7] != 0)
			return d;
		const bool complete = (e[8] & 2) != 0;
		d.uncompressedSize = le32(e + 10);
		d.checksum = le32(e + 14);
		const uint32 count = le16(e + 18);
		const uint32 table = le16(e + 22);
		// The descriptors must lie inside the tag.
		if ((uint64)table + (uint64)count * 16 > left)
			return d;
		for (uint32 i = 0; i < count; ++i) {
			const byte *p = e + table + 16 * i;
			ClickteamInstaller::ClickteamPatchDescriptor pd = {le32(p), le32(p + 4), le32(p + 8), le32(p + 12)};
			d.descriptors.push_back(pd);
		}
		d.patch = !complete;
		// A complete member of this layout has its data where the first descriptor says. Its
		// checksumXored stays false, so its checksum is later compared as stored.
		if (complete && !d.descriptors.empty()) {
			d.dataOffset = d.descriptors[0].dataOffset;
			d.compressedSize = d.descriptors[0].dataSize;
		}
		nameStart = 54;
	}
	// The name has to begin inside the entry and inside the tag; left was the bound for the fixed
	// fields only.
	if (nameStart >= entrySize || nameStart >= left)
		return d;
	d.name = Path(nameAt(e + nameStart, left - nameStart), Path::kNoSeparator);
	d.supported = true;
	return d;
}

// Zeroed array storage (the member cache frees with delete[]), or null.
byte *allocZeroed(uint32 n) {
	// An empty request still gets one byte, so null means nothing but a failed allocation.
	byte *p = new (std::nothrow) byte[n ? n : 1];
	if (p)
		memset(p, 0, n ? n : 1);
	return p;
}

// Bytes from a stream, zero where it has none; false once it has nothing at all.
bool readOrZero(ReadStream &s, byte *out, uint32 n) {
	const uint32 got = s.read(out, n);
	if (got < n)
		memset(out + got, 0, n - got);
	return got > 0 || n == 0;
}

} // namespace

ClickteamInstaller::ClickteamTag::~ClickteamTag() {
	// The bytes come from malloc or calloc in open, hence free and not delete[].
	free(contents);
}

// Takes whole little-endian words first, then the odd bytes one by one. From value 0, the bytes 01
// 00 00 00 02 give 1 for the word, then 2 + 2 = 4. A checksum continued over several calls equals
// that of a single call only if each piece but the last is a multiple of four bytes long.
uint32 ClickteamInstaller::checksum(uint32 value, const byte *data, uint32 len) {
	uint32 i = 0;
	for (; i + 4 <= len; i += 4)
		value = rotl1(value) + le32(data + i);
	for (; i < len; ++i)
		value = rotl1(value) + data[i];
	return value;
}

int ClickteamInstaller::ClickteamFileDescriptor::findPatchIndex(SeekableReadStream &reference, const Path &printName,
                                                                uint32 headerChecksum, bool warn) const {
	const uint32 refSize = (uint32)reference.size();
	// A reference whose size fits no descriptor, nor the finished file, is turned away before any
	// of it is read.
	bool sizeKnown = refSize == uncompressedSize;
	for (uint32 i = 0; i < descriptors.size(); ++i)
		sizeKnown = sizeKnown || descriptors[i].referenceSize == refSize;
	if (!sizeKnown) {
		if (warn)
			warning("Couldn't find matching patch entry for file %s size %d", printName.baseName().c_str(),
			        (int)refSize);
		return -1;
	}
	reference.seek(0);
	uint32 crc = 0;
	// The buffer size is a multiple of four, which keeps the checksum's words aligned across
	// reads.
	byte buf[4096];
	for (;;) {
		const uint32 n = reference.read(buf, sizeof(buf));
		crc = ClickteamInstaller::checksum(crc, buf, n);
		// A short read marks the end. A file of exactly 4096 bytes takes a second read of 0 bytes,
		// which leaves the checksum as it is.
		if (n < sizeof(buf))
			break;
	}
	for (uint32 i = 0; i < descriptors.size(); ++i)
		if (descriptors[i].referenceSize == refSize && descriptors[i].referenceChecksum == (crc ^ headerChecksum))
			return (int)i;
	// Here checksum is the descriptor's field, not the static function, and it is compared without
	// the header checksum.
	if (refSize == uncompressedSize && crc == checksum)
		return -2;
	if (warn)
		warning("Couldn't find matching patch entry for file %s size %d and CRC 0x%x", printName.baseName().c_str(),
		        (int)refSize, crc);
	return -1;
}

ClickteamInstaller::ClickteamInstaller(const FileMap &files, const TagMap &tags, SeekableReadStream *stream,
                                       DisposeAfterUse::Flag dispose, uint32 headerChecksum, uint32 dataOffset,
                                       Archive *reference)
    : MemcachingCaseInsensitiveArchive(512), _files(files), _tags(tags), _stream(stream), _dispose(dispose),
      _headerChecksum(headerChecksum), _dataOffset(dataOffset), _reference(reference) {}

// The reference archive is not deleted, so it has to outlive the installer's patch loads.
ClickteamInstaller::~ClickteamInstaller() {
	if (_dispose == DisposeAfterUse::YES)
		delete _stream;
}

// Without a reference archive, each patch is marked as missing its reference and stays out of the
// listing; complete members remain.
ClickteamInstaller *ClickteamInstaller::open(SeekableReadStream *stream, DisposeAfterUse::Flag dispose) {
	return open(stream, false, true, nullptr, dispose);
}

ClickteamInstaller *ClickteamInstaller::openFromMember(const ArchiveMember &member) {
	SeekableReadStream *stream = member.createReadStream();
	if (!stream)
		return nullptr;
	// A failed open leaves the stream with its caller, so it is deleted here; after success the
	// installer owns it.
	ClickteamInstaller *installer = open(stream, false, true, nullptr, DisposeAfterUse::YES);
	if (!installer)
		delete stream;
	return installer;
}

ClickteamInstaller *ClickteamInstaller::open(SeekableReadStream *stream, bool checkReferences,
                                             bool skipMissingReferences, Archive *reference,
                                             DisposeAfterUse::Flag dispose) {
	if (!stream)
		return nullptr;
	const int64 streamSize = stream->size();
	if (streamSize <= 22)
		return nullptr;

	const uint32 t = streamSize < kMarkerScanSize ? (uint32)streamSize : kMarkerScanSize;
	Array<byte> head;
	head.resize(t);
	stream->seek(0);
	if (stream->read(head.data(), t) != t)
		return nullptr;
	int64 blockMarker = -1, headerStart = -1, headerEnd = -1;
	// The bound keeps p + 9 inside the buffer, so the four-byte offset behind the block marker can
	// be read without another check.
	for (uint32 p = 0; p + 9 < t; ++p) {
		const byte *b = head.data() + p;
		// An end marker counts only once a start marker has been seen. The search stops at the
		// first point where all three are known.
		if (!memcmp(b, "wwgT\x29\x48", 6))
			blockMarker = p;
		else if (!memcmp(b, "wwINSE", 6) && headerStart >= 0)
			headerEnd = p;
		else if (!memcmp(b, "wwINSS", 6))
			headerStart = p;
		if (blockMarker >= 0 && headerStart >= 0 && headerEnd >= 0)
			break;
	}
	if (blockMarker < 0 || headerStart < 0 || headerEnd < 0)
		return nullptr;

	uint32 headerChecksum = 0;
	// While the block marker is still being sought, a later start marker can overtake the end
	// already found. The range then counts as empty and the checksum stays 0.
	if (headerEnd > headerStart)
		headerChecksum = checksum(0, head.data() + headerStart, (uint32)(headerEnd - headerStart));
	const uint32 blockList = le32(head.data() + blockMarker + 6);
	head.clear();

	FileMap files;
	TagMap tags;
	if (!stream->seek(blockList))
		return nullptr;
	// Each block has an eight-byte head of id, flags and size. The end tag is recognised before
	// its size is looked at, so that size doesn't matter.
	for (;;) {
		byte blockHead[8];
		if (stream->read(blockHead, 8) != 8)
			return nullptr;
		const uint16 tagId = le16(blockHead);
		const uint16 flags = le16(blockHead + 2);
		const uint32 size = le32(blockHead + 4);
		if (tagId == kTagEnd)
			break;
		// A block must be there whole.
		if (size == 0 || size > streamSize - stream->pos())
			return nullptr;
		byte *raw = (byte *)malloc(size);
		if (!raw)
			return nullptr;
		stream->read(raw, size);

		byte *contents = raw;
		uint32 contentsSize = size;
		// A compressed block begins with its unpacked size in four bytes. One that is too short or
		// fails to unpack is dropped, and reading goes on, since the stream already stands behind
		// it.
		if (flags & 1) {
			if (size <= 3) {
				free(raw);
				continue;
			}
			const uint32 declared = le32(raw);
			// Checks the declared size before memory is taken for it: a block of 104 bytes has 100
			// packed ones and may declare at most 103200.
			if ((uint64)declared > (uint64)(size - 4) * kMaxInflateRatio) {
				warning("Decompression error for tag 0x%04x", tagId);
				free(raw);
				continue;
			}
			contents = (byte *)calloc(declared ? declared : 1, 1);
			uint32 got = declared;
			if (!contents || !inflateClickteamBuffer(contents, got, raw + 4, size - 4)) {
				warning("Decompression error for tag 0x%04x", tagId);
				free(contents);
				free(raw);
				continue;
			}
			free(raw);
			contentsSize = declared;
		}
		// The tag owns contents from here on, so the returns below need no free. The map's
		// reference keeps the bytes valid while they are parsed, and a repeated id replaces the
		// earlier tag.
		SharedPtr<ClickteamTag> tag(new ClickteamTag(tagId, contents, contentsSize));
		tags[tagId] = tag;

		if (tagId == kTagText) {
			uint32 n = 0;
			while (n < contentsSize && contents[n])
				++n;
			// Text before the first zero byte continues the header checksum. Nothing uses the
			// result until the whole list is read, so text and file list blocks may come in either
			// order.
			headerChecksum = checksum(headerChecksum, contents, n);
		} else if (tagId == kTagFileList || tagId == kTagFileListWithPatches) {
			if (contentsSize < 4)
				return nullptr;
			const uint32 count = le32(contents);
			uint64 offset = 4;
			// The offset is 64 bits wide so that a huge entry size ends the loop instead of
			// wrapping back into the tag: 4 + 0xFFFFFFFF stays above any contentsSize.
			for (uint32 read = 0; read < count && offset + 36 < contentsSize; ++read) {
				const uint32 entrySize = le32(contents + offset);
				if (entrySize <= 32)
					break;
				ClickteamFileDescriptor d =
				    parseEntry(contents, contentsSize, (uint32)offset, tagId == kTagFileListWithPatches);
				// Advancing before the checks lets each continue below go on with the next entry.
				offset += entrySize;
				if (!d.supported)
					continue;
				// A name that leaves its folder ("..", or a separator on the host) is no member.
				if (!d.name.isSafeRelative() || d.name.empty()) {
					warning("Clickteam: skipping the member '%s', whose name leaves its folder",
					        d.name.baseName().c_str());
					continue;
				}
				// A patch gives way to an entry already stored under its name, while a complete
				// member replaces whatever is there.
				if (d.patch && files.contains(d.name))
					continue;
				files.setVal(d.name, d);
			}
		}
	}

	stream->skip(4);
	// Member offsets count from here, four bytes past the head of the end tag. The word read next
	// only tests that data follows.
	const int64 dataOffset = stream->pos();
	if (dataOffset <= 0 || stream->readUint32LE() == 0 || stream->eos())
		return nullptr;

	// Settles which patches can be offered. This has to wait for the end of the block list, as
	// comparing references needs the finished header checksum.
	for (FileMap::iterator it = files.begin(); it != files.end(); ++it) {
		ClickteamFileDescriptor &d = it->_value;
		if (!d.patch)
			continue;
		if (!reference) {
			d.referenceMissing = true;
			continue;
		}
		if (!checkReferences)
			continue;
		SeekableReadStream *ref = reference->createReadStreamForMember(d.name);
		if (!ref) {
			if (!skipMissingReferences)
				return nullptr;
			d.referenceMissing = true;
			continue;
		}
		const int index = d.findPatchIndex(*ref, d.name, headerChecksum, false);
		delete ref;
		// A result of -2 passes, since such a reference can be served as the member itself.
		if (index == -1)
			return nullptr;
	}

	return new ClickteamInstaller(files, tags, stream, dispose, headerChecksum, (uint32)dataOffset, reference);
}

bool ClickteamInstaller::hasFile(const Path &path) const {
	return _files.contains(mapPath(path));
}

int ClickteamInstaller::listMembers(ArchiveMemberList &list) const {
	int n = 0;
	for (FileMap::const_iterator it = _files.begin(); it != _files.end(); ++it) {
		if (it->_value.referenceMissing)
			continue;
		list.push_back(ArchiveMemberPtr(new GenericArchiveMember(it->_value.name, *this)));
		++n;
	}
	return n;
}

const ArchiveMemberPtr ClickteamInstaller::getMember(const Path &path) const {
	const Path mapped = mapPath(path);
	if (!_files.contains(mapped) || _files.getVal(mapped).referenceMissing)
		return ArchiveMemberPtr();
	// The member carries the name as stored in the installer, whatever case the caller used.
	return ArchiveMemberPtr(new GenericArchiveMember(_files.getVal(mapped).name, *this));
}

// The shared pointer keeps the tag's bytes alive even after the installer is gone; an unknown id
// gives a null one.
SharedPtr<ClickteamInstaller::ClickteamTag> ClickteamInstaller::getTag(uint16 tagId) const {
	return _tags.contains(tagId) ? _tags.getVal(tagId) : SharedPtr<ClickteamTag>();
}

// Bit 1 means compressed, bit 2 a 32-bit unpacked size, bit 4 a 32-bit stored size, which is
// allowed only with bit 1. Flags 3 thus make a head of 1 + 4 + 2 bytes; flags 0 make one of three
// bytes, whose single size serves as both.
bool ClickteamInstaller::readBlockHead(bool &compressed, uint32 &uncompressedSize, uint32 &storedSize) const {
	const byte flags = _stream->readByte();
	if (flags > 7 || ((flags & 4) && !(flags & 1))) {
		warning("Unknown block codec %d", flags);
		return false;
	}
	compressed = flags & 1;
	uncompressedSize = (flags & 2) ? _stream->readUint32LE() : _stream->readUint16LE();
	storedSize = uncompressedSize;
	if (compressed)
		storedSize = (flags & 4) ? _stream->readUint32LE() : _stream->readUint16LE();
	return !_stream->eos();
}

// A patch is two blocks in a row, instructions and then literal bytes. Each instruction takes some
// literals, then a run from the reference, and either part may be absent.
bool ClickteamInstaller::rebuildPatch(const ClickteamFileDescriptor &desc, const ClickteamPatchDescriptor &patch,
                                      SeekableReadStream &reference, Array<byte> &out) const {
	bool instrCompressed, litCompressed;
	uint32 instrSize, instrStored, litSize, litStored;
	if (!_stream->seek((int64)_dataOffset + patch.dataOffset) ||
	    !readBlockHead(instrCompressed, instrSize, instrStored))
		return false;
	const int64 instrStart = _stream->pos();
	_stream->skip(instrStored);
	if (!readBlockHead(litCompressed, litSize, litStored))
		return false;
	const int64 litStart = _stream->pos();

	// Windows of the installer: a block claiming more than the file holds ends with it.
	const int64 streamSize = _stream->size();
	if (litStart > streamSize)
		return false;
	auto window = [&](int64 start, uint32 stored) {
		const int64 end = MIN<int64>(start + stored, streamSize);
		return new SafeSeekableSubReadStream(_stream, (uint32)start, (uint32)MAX<int64>(end, start));
	};
	SeekableReadStream *instr = window(instrStart, instrStored);
	// The inflating stream takes over its window, so the one delete at the end frees both.
	if (instrCompressed)
		instr = new GzioReadStream(GzioReadStream::kModeClickteam, instr, DisposeAfterUse::YES, instrSize);
	SeekableReadStream *lit = window(litStart, litStored);
	if (litCompressed)
		lit = new GzioReadStream(GzioReadStream::kModeClickteam, lit, DisposeAfterUse::YES, litSize);

	const uint32 limit = desc.uncompressedSize;
	bool full = limit == 0;
	// Cuts the last piece to the member's size: with limit 100 and 98 bytes out, five more bytes
	// become two and full ends the loop. As out never passes limit, room can't wrap.
	auto emit = [&](const byte *p, uint32 n) {
		const uint32 room = limit - out.size();
		if (n >= room) {
			n = room;
			full = true;
		}
		if (out.capacity() < out.size() + n)
			out.reserve(MAX<uint32>(out.size() + n, out.capacity() * 2));
		const uint32 at = out.size();
		out.resize(at + n);
		if (n)
			memcpy(out.data() + at, p, n);
	};
	const uint32 refSize = (uint32)reference.size();
	uint32 refPos = 0;
	Array<byte> copyBuf;
	byte b[4];
	while (!full && instr->read(b, 1) == 1) {
		const byte op = b[0];
		uint32 literals = 0, copy = 0;
		// 0xC5 means 2 literals and a copy of 5 + 2 = 7. 0x80 to 0x9F mean 1 to 32 literals alone,
		// which is what l has room for. 0x01 to 0x7F copy 2 to 128 bytes, and 0 takes a 16-bit
		// length that carries on from 129.
		if (op >= 0x80 && (op & 0x60)) {
			literals = (op >> 5) & 3;
			copy = (op & 0x1F) + 2;
		} else if (op >= 0x80) {
			literals = (op & 0x1F) + 1;
		} else if (op) {
			copy = op + 1;
		} else {
			if (instr->read(b, 2) != 2)
				break;
			copy = le16(b) + 129u;
		}
		if (literals) {
			byte l[32];
			readOrZero(*lit, l, literals);
			emit(l, literals);
		}
		if (!copy || full)
			continue;
		if (instr->read(b, 1) != 1)
			break;
		// The distance from the end of the previous copy, in forms whose ranges join up. One byte
		// covers -32 to 31, two bytes reach from 32 to 16415 and from -33 to -16416, and three
		// bytes go on from there. The three-byte value 0x100000 is an escape for a full big-endian
		// 32-bit distance.
		int32 d;
		const byte o = b[0];
		if (o < 0x80) {
			if (instr->read(b + 1, 1) != 1)
				break;
			const uint32 v = (uint32)o << 8 | b[1];
			d = (o & 0x40) ? (int32)(v | 0xFFFFC000u) - 32 : (int32)v + 32;
		} else if (o < 0xC0) {
			d = (o & 0x20) ? (int32)(o & 0x3F) - 64 : (int32)(o & 0x1F);
		} else {
			if (instr->read(b, 2) != 2)
				break;
			const uint32 v = (uint32)(o & 0x3F) << 16 | (uint32)b[0] << 8 | b[1];
			if (v == 0x100000) {
				if (instr->read(b, 4) != 4)
					break;
				d = (int32)((uint32)b[0] << 24 | (uint32)b[1] << 16 | (uint32)b[2] << 8 | b[3]);
			} else {
				d = (o & 0x20) ? (int32)(v | 0xFFC00000u) - 16416 : (int32)v + 16416;
			}
		}
		// Unsigned arithmetic lets a negative distance wrap as intended: from 100, a distance of
		// -33 gives 67, and after a copy of 10 the next base is 77. A position before the start
		// becomes huge and is caught by the refSize test, giving zeros.
		const uint32 from = refPos + (uint32)d;
		copyBuf.resize(copy);
		if (from >= refSize || !reference.seek(from))
			memset(copyBuf.data(), 0, copy);
		else
			readOrZero(reference, copyBuf.data(), copy);
		emit(copyBuf.data(), copy);
		refPos = from + copy;
	}
	delete instr;
	delete lit;
	// Instructions that break off also end here with true; the caller notices by the size and the
	// checksum.
	return true;
}

bool ClickteamInstaller::checksumMatches(const ClickteamFileDescriptor &desc, uint32 actual,
                                         const String &printName) const {
	if (desc.checksum == 0 && desc.name.baseName().equalsIgnoreCase("Uninstal.exe"))
		return true;
	// Entries of the first layout store the checksum XORed with the header's, those of the second
	// store it plain.
	const uint32 expected = desc.checksumXored ? desc.checksum ^ _headerChecksum : desc.checksum;
	if (actual == expected)
		return true;
	warning("CRC mismatch for %s: expected=%08x (obfuscated %08x), actual=%08x (back %08x)", printName.c_str(),
	        expected, desc.checksum, actual, actual ^ _headerChecksum);
	return false;
}

// Inflates or rebuilds one member and hands over the buffer only after its checksum matched. Each
// failure gives a missing member and frees what was taken so far.
SharedArchiveContents ClickteamInstaller::loadMemberContents(const Path &path) const {
	if (!_files.contains(path))
		return SharedArchiveContents::makeMissing();
	const ClickteamFileDescriptor &desc = _files.getVal(path);
	if (desc.referenceMissing)
		return SharedArchiveContents::makeMissing();
	const String printName = desc.name.baseName();

	byte *out = nullptr;
	if (!desc.patch) {
		// The packed bytes must be there, and able to give the size claimed.
		const uint64 start = (uint64)_dataOffset + desc.dataOffset;
		if (start + desc.compressedSize > (uint64)_stream->size() ||
		    (uint64)desc.uncompressedSize > (uint64)desc.compressedSize * kMaxInflateRatio) {
			warning("Decompression error");
			return SharedArchiveContents::makeMissing();
		}
		out = allocZeroed(desc.uncompressedSize);
		if (!out)
			return SharedArchiveContents::makeMissing();
		GzioReadStream gz(GzioReadStream::kModeClickteam,
		                  new SafeSeekableSubReadStream(_stream, (uint32)start, (uint32)(start + desc.compressedSize)),
		                  DisposeAfterUse::YES, desc.uncompressedSize);
		const uint32 got = gz.read(out, desc.uncompressedSize);
		if (got < desc.uncompressedSize) {
			warning("Decompression error");
			delete[] out;
			return SharedArchiveContents::makeMissing();
		}
	} else {
		SeekableReadStream *ref = _reference ? _reference->createReadStreamForMember(desc.name) : nullptr;
		if (!ref) {
			warning("Couldn't open reference file for %s. Skipping", desc.name.baseName().c_str());
			return SharedArchiveContents::makeMissing();
		}
		const int index = desc.findPatchIndex(*ref, desc.name, _headerChecksum, true);
		if (index == -1) {
			delete ref;
			return SharedArchiveContents::makeMissing();
		}
		if (index == -2) {
			// The reference was read to its end while matching, so it is rewound. It becomes the
			// contents itself and, unlike on the other paths, is not deleted here.
			ref->seek(0);
			return SharedArchiveContents(ref);
		}
		Array<byte> rebuilt;
		const bool ok = rebuildPatch(desc, desc.descriptors[index], *ref, rebuilt);
		delete ref;
		if (!ok)
			return SharedArchiveContents::makeMissing();
		// A patch that gives less than its member's size is damaged: its claim alone
		// never decides how much memory is taken.
		const uint32 size = desc.uncompressedSize;
		if (rebuilt.size() < size) {
			warning("Decompression error");
			return SharedArchiveContents::makeMissing();
		}
		if (!checksumMatches(desc, checksum(0, rebuilt.data(), size), printName))
			return SharedArchiveContents::makeMissing();
		// The result moves to storage made with new[], as the array keeps and frees its own.
		out = allocZeroed(size);
		if (!out)
			return SharedArchiveContents::makeMissing();
		if (size)
			memcpy(out, rebuilt.data(), size);
		return SharedArchiveContents(out, size);
	}

	if (!checksumMatches(desc, checksum(0, out, desc.uncompressedSize), printName)) {
		delete[] out;
		return SharedArchiveContents::makeMissing();
	}
	return SharedArchiveContents(out, desc.uncompressedSize);
}

} // namespace Common

// What the index readers of versions 0 to 4 ask of an unknown copy's index: its magic number,
// or the names and sizes of its blocks. A variant whose reader would stop at the index is no
// candidate for the copy.
#include "engines/quarn/detection/detection_internal.h"

#include "common/endian.h"
#include "engines/quarn/resource/file.h"

namespace Quarn {

namespace {

// The script the variant's boot starts: the Maniac Mansion demos outside the C64 start at 9.
int bootScript(const GameSettings &g) {
	return g.id == GID_MANIAC && (g.features & GF_DEMO) && g.platform != Common::kPlatformC64 ? 9 : 1;
}

// The index's bytes, XORed with the key its reader applies; empty when it does not read whole.
Common::Array<byte> readIndex(Common::SeekableReadStream &f, byte key) {
	Common::Array<byte> bytes;
	const int64 size = f.size();
	// The largest index of these versions is a few KiB: a huge file is no such index.
	if (size <= 0 || size > 1024 * 1024 || !f.seek(0))
		return bytes;
	bytes.resize((uint)size);
	if (f.read(bytes.data(), (uint32)size) != (uint32)size) {
		bytes.clear();
		return bytes;
	}
	for (byte &b : bytes)
		b ^= key;
	return bytes;
}

// The lists of the counted index after its magic: the objects (count, then records of the
// given size), then rooms, costumes, scripts and sounds (a count byte, then three bytes each).
bool countedIndexFits(const Common::Array<byte> &b, uint objectRecordSize, int boot) {
	size_t at = 2;
	if (b.size() < at + 2)
		return false;
	at += 2 + (size_t)objectRecordSize * READ_LE_UINT16(&b[at]);
	for (int list = 0; list < 4; ++list) {
		if (at >= b.size())
			return false;
		const uint count = b[at];
		if (count == 0xFF || (list == 2 && (int)count <= boot))
			return false;
		at += 1 + 3 * (size_t)count;
	}
	return at <= b.size();
}

// The magic numbers of the version-0 to version-2 reader.
bool oldIndexFits(const GameSettings &g, const Common::Array<byte> &b) {
	if (b.size() < 2)
		return false;
	int expected;
	bool classic = true;
	switch (READ_LE_UINT16(&b[0])) {
		case 0x0A31:
			expected = 1;
			break;
		case 0x0100:
			expected = 2;
			classic = false;
			break;
		case 0x0132:
			expected = g.id == GID_MANIAC ? 0 : 1;
			break;
		case 0x0032:
			expected = 0;
			break;
		case 0x4643:
			if (g.platform != Common::kPlatformNES)
				return false;
			expected = 1;
			break;
		default:
			return false;
	}
	if (g.version != expected)
		return false;
	if (!classic)
		return countedIndexFits(b, 1, bootScript(g));
	ClassicIndexCounts c;
	return classicIndexCounts(g, c) &&
	       b.size() >= 2 + (size_t)c.objects + 3 * (size_t)(c.rooms + c.costumes + c.scripts + c.sounds);
}

// The two-letter blocks of versions 3 and 4: each lies whole in the file, is one the reader
// knows, and holds the entries its count names.
bool blockIndexFits(const GameSettings &g, const Common::Array<byte> &b) {
	// The FM-Towns Indiana Jones keeps 32 bytes more in its object block than its size says.
	const bool longObjects = g.id == GID_INDY3 && g.platform == Common::kPlatformFMTowns;
	bool scripts = false;
	size_t at = 0;
	while (b.size() - at >= 6) {
		const uint32 size = READ_LE_UINT32(&b[at]);
		const char tag[2] = {(char)b[at + 4], (char)b[at + 5]};
		const bool objects = tag[0] == '0' && tag[1] == 'O';
		if (size < 6 || size > b.size() - at || (objects && longObjects && size + 32 > b.size() - at))
			return false;
		const byte *payload = b.data() + at + 6;
		const size_t held = size - 6;
		if (tag[0] == 'R' && tag[1] == 'N') {
			// Room number, then its nine-byte name, up to a room 0.
			size_t i = 0;
			while (i < held && payload[i] != 0) {
				if (held - i - 1 < 9)
					return false;
				i += 10;
			}
		} else if (tag[0] == '0' && (tag[1] == 'R' || tag[1] == 'S' || tag[1] == 'N' || tag[1] == 'C' || objects)) {
			if (held < 2)
				return false;
			const uint count = READ_LE_UINT16(payload);
			if (held - 2 < (size_t)count * (objects ? 4 : 5))
				return false;
			if (tag[1] == 'S') {
				if ((int)count <= bootScript(g))
					return false;
				scripts = true;
			}
		} else {
			return false;
		}
		at += size + (objects && longObjects ? 32 : 0);
	}
	return scripts;
}

} // namespace

namespace {

// Bytes of a game file at an offset, XORed with its key.
bool readAt(Common::SeekableReadStream &f, int64 at, byte key, byte *out, uint32 n) {
	if (at < 0 || !f.seek(at) || f.read(out, n) != n)
		return false;
	for (uint32 i = 0; i < n; ++i)
		out[i] ^= key;
	return true;
}

// The first small-header block of the tag among those from `from` to `end`: its offset and size.
bool findSmallBlock(Common::SeekableReadStream &f, byte key, int64 from, int64 end, const char *tag, int64 &at,
                    uint32 &size) {
	end = MIN<int64>(end, f.size());
	// A room holds some twenty blocks, a disk some hundreds; a damaged file is not walked without end.
	for (int blocks = 0; end - from >= 6 && blocks < 4096; ++blocks) {
		byte header[6];
		if (!readAt(f, from, key, header, 6))
			return false;
		size = READ_LE_UINT32(header);
		if (size < 6 || size > end - from)
			return false;
		if (header[4] == (byte)tag[0] && header[5] == (byte)tag[1]) {
			at = from;
			return true;
		}
		from += size;
	}
	return false;
}

} // namespace

RoomDrawing smallRoomDrawing(Common::SeekableReadStream &room) {
	int64 at, block;
	uint32 size, blockSize;
	if (!findSmallBlock(room, 0, 0, room.size(), "RO", at, size))
		return kRoomUnknown;
	if (findSmallBlock(room, 0, at + 6, at + size, "TL", block, blockSize))
		return kRoomOfTiles;
	if (findSmallBlock(room, 0, at + 6, at + size, "BM", block, blockSize) && blockSize > 6)
		return kRoomOfStrips;
	return kRoomUnknown;
}

VersionFourImage firstVersionFourImage(Common::SeekableReadStream &disk) {
	const byte key = 0x69;
	int64 lecf, lflf, room, image;
	uint32 lecfSize, lflfSize, roomSize, imageSize;
	// The disk's rooms: each a room number, then its room block.
	if (!findSmallBlock(disk, key, 0, disk.size(), "LE", lecf, lecfSize) ||
	    !findSmallBlock(disk, key, lecf + 6, lecf + lecfSize, "LF", lflf, lflfSize) ||
	    !findSmallBlock(disk, key, lflf + 8, lflf + lflfSize, "RO", room, roomSize) ||
	    !findSmallBlock(disk, key, room + 6, room + roomSize, "BM", image, imageSize) || imageSize < 10)
		return kImageUnknown;
	byte head[4];
	if (!readAt(disk, image + 6, key, head, 4))
		return kImageUnknown;
	// The 256-colour image counts its bytes in 32 bits; the 16-colour one in 16, followed by its
	// strips' offsets, which are never 0, so that read as 32 bits its size leaves the block.
	const uint32 vgaSize = READ_LE_UINT32(head);
	return vgaSize > 0 && vgaSize <= imageSize - 6 ? kImage256Colours : kImage16Colours;
}

bool indexReaderTakes(const GameSettings &g, Common::SeekableReadStream &index) {
	if (g.version > 4)
		return true;
	const bool oldBundle = g.version < 3 || (g.version == 3 && !(g.features & GF_V3_256COLORS));
	// Those readers' files are XORed with 0xFF; the others' index is plain.
	const Common::Array<byte> b = readIndex(index, oldBundle ? 0xFF : 0);
	if (g.version < 3)
		return oldIndexFits(g, b);
	if (oldBundle)
		return b.size() >= 2 && READ_LE_UINT16(&b[0]) == 0x0100 && countedIndexFits(b, 4, bootScript(g));
	return blockIndexFits(g, b);
}

} // namespace Quarn

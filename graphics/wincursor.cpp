/*
 * Decodes Windows cursor resources into one byte per pixel, and builds two cursors from pictures
 * compiled into the program. createCursorGroup reads a group's directory, opens the cursor
 * resource named by each entry, takes the hotspot from its first four bytes and passes the rest of
 * the stream to readFromStream. That method reads header, colour table, colour rows and mask rows
 * in stored order. Transparency ends up in a separate mask if the system supports cursor masks,
 * otherwise as a key colour written into the pixels. One unreadable cursor makes the whole group
 * fail.
 */
#include "graphics/wincursor.h"

#include "common/endian.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <cstdlib>
#include <cstring>

namespace Graphics {

namespace {

const uint32 kInfoHeaderSize = 40;
const uint16 kResTypeCursor = 1;
const uint16 kResTypeCursorGroup = 12;
const int kGroupHeaderSize = 6;
const int kGroupEntrySize = 14;

bool isWhite(const byte *color) {
	return color[0] == 0xFF && color[1] == 0xFF && color[2] == 0xFF;
}

} // namespace

// The hotspot is passed in because it is stored ahead of the bitmap header, where readFromStream
// begins. Until a read succeeds there are no pixels and the size is 0.
WinCursor::WinCursor(uint16 hotspotX, uint16 hotspotY)
    : _surface(nullptr), _mask(nullptr), _width(0), _height(0), _hotspotX(hotspotX), _hotspotY(hotspotY), _keyColor(0) {
	memset(_palette, 0, sizeof(_palette));
}

WinCursor::~WinCursor() {
	clear();
}

// Resetting the pointers lets the destructor or another read call this again without freeing
// twice. Palette and key colour are left alone.
void WinCursor::clear() {
	free(_surface);
	free(_mask);
	_surface = nullptr;
	_mask = nullptr;
	_width = _height = 0;
}

// The stream must stand at the bitmap header. On failure the cursor is left without pixels and
// with size 0, whatever it held before.
bool WinCursor::readFromStream(Common::SeekableReadStream &stream) {
	clear();
	const bool masks = g_system->hasFeature(OSystem::kFeatureCursorMask);
	const bool invert = g_system->hasFeature(OSystem::kFeatureCursorMaskInvert);

	byte info[kInfoHeaderSize];
	if (stream.read(info, sizeof(info)) != sizeof(info))
		return false;
	const uint32 headerSize = READ_LE_UINT32(info);
	const uint32 width = READ_LE_UINT32(info + 4);
	// The stored height counts the colour rows and the mask rows together, so 64 means a cursor 32
	// pixels high.
	const uint32 height = READ_LE_UINT32(info + 8) / 2;
	const uint16 planes = READ_LE_UINT16(info + 12);
	const uint16 bitsPerPixel = READ_LE_UINT16(info + 14);
	const uint32 compression = READ_LE_UINT32(info + 16);
	if (headerSize != kInfoHeaderSize || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8) ||
	    compression != 0)
		return false;
	if (width % 4) {
		warning("Non-divisible-by-4 width cursor found");
		return false;
	}
	// The size is kept in 16-bit fields. A negative stored height, read as unsigned, is still far
	// above the limit after halving and is refused here too.
	if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) {
		warning("Windows cursor of %u x %u pixels refused", width, height);
		return false;
	}

	// Zero stands for a full table: 16 entries at 4 bits, 256 at 8 bits.
	uint32 numColors = READ_LE_UINT32(info + 32);
	if (numColors == 0)
		numColors = 1u << bitsPerPixel;
	// Checking the remaining bytes first is what lets the loop below ignore the result of its
	// reads.
	if (numColors > 256 || (int64)numColors * 4 > stream.size() - stream.pos()) {
		warning("Windows cursor with a colour table of %u entries refused", numColors);
		return false;
	}
	// Indices beyond a short table stay black, which the mask step below treats as not white.
	memset(_palette, 0, sizeof(_palette));
	for (uint32 i = 0; i < numColors; i++) {
		// Entries are stored as blue, green, red and an unused byte; the palette wants red first.
		byte entry[4];
		stream.read(entry, sizeof(entry));
		_palette[i * 3 + 0] = entry[2];
		_palette[i * 3 + 1] = entry[1];
		_palette[i * 3 + 2] = entry[0];
	}

	const int64 left = stream.size() - stream.pos();
	// Rows are normally padded to whole 4-byte words; resources that store them packed are
	// read packed. The two agree for the usual 32-pixel-wide cursors.
	const uint64 xorPacked = ((uint64)bitsPerPixel * width + 7) / 8;
	const uint64 andPacked = (width + 7) / 8;
	// Rounds up to a multiple of 4. At 20 pixels and 4 bits, a colour row has 10 bytes packed and
	// 12 padded, a mask row 3 and 4.
	uint64 xorPitch = (xorPacked + 3) & ~(uint64)3;
	uint64 andPitch = (andPacked + 3) & ~(uint64)3;
	if ((xorPitch + andPitch) * height > (uint64)left) {
		xorPitch = xorPacked;
		andPitch = andPacked;
	}
	if ((xorPitch + andPitch) * height > (uint64)left) {
		warning("Windows cursor bitmap cut short: %u x %u at %u bits needs more than %d bytes", width, height,
		        bitsPerPixel, (int)left);
		return false;
	}
	const uint32 dataSize = (uint32)((xorPitch + andPitch) * height);
	byte *data = (byte *)malloc(dataSize);
	const size_t pixelCount = (size_t)width * height;
	_surface = (byte *)malloc(pixelCount);
	if (masks)
		_mask = (byte *)malloc(pixelCount);
	// The read comes last in the condition, so it runs only once the buffers exist. Freeing a null
	// pointer does nothing, so one exit serves every failure here.
	if (!data || !_surface || (masks && !_mask) || stream.read(data, dataSize) != dataSize) {
		free(data);
		clear();
		return false;
	}
	_width = (uint16)width;
	_height = (uint16)height;

	// The first stored row is the bottom one.
	for (uint32 y = 0; y < height; y++) {
		const byte *src = data + (height - 1 - y) * xorPitch;
		byte *dst = _surface + (size_t)y * width;
		for (uint32 x = 0; x < width; x++) {
			switch (bitsPerPixel) {
				case 8:
					dst[x] = src[x];
					break;
				case 4:
					// The high half of a byte is the left pixel: 0x3A gives 3, then 10.
					dst[x] = (src[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F;
					break;
				default:
					// The top bit of a byte is the leftmost of its eight pixels.
					dst[x] = (src[x / 8] >> (7 - (x % 8))) & 1;
					break;
			}
		}
	}

	// The key colour must be an index that no visible pixel has. It is chosen before the mask
	// step, which may write it into the surface. A full table has no spare index, so the pixels
	// are searched for the lowest unused one.
	if (numColors == 256) {
		bool used[256] = {};
		for (size_t i = 0; i < pixelCount; i++)
			used[_surface[i]] = true;
		for (int i = 0; i < 256; i++) {
			if (!used[i]) {
				_keyColor = (byte)i;
				break;
			}
		}
	} else {
		// The first index after the table: with 16 colours it is 16, which a 4-bit pixel cannot
		// hold.
		_keyColor = (byte)numColors;
	}

	// The mask rows follow directly after the colour rows and are also stored bottom row first.
	const byte *andData = data + xorPitch * height;
	for (uint32 y = 0; y < height; y++) {
		const byte *src = andData + (height - 1 - y) * andPitch;
		for (uint32 x = 0; x < width; x++) {
			const size_t i = (size_t)y * width + x;
			// A clear mask bit means an opaque pixel. A set bit means transparent, unless the
			// colour is white, which asks for the screen to be inverted.
			if (!((src[x / 8] >> (7 - (x % 8))) & 1)) {
				if (_mask)
					_mask[i] = 1;
			} else if (!isWhite(_palette + _surface[i] * 3)) {
				// Without a mask the pixel itself is overwritten; its colour has been tested by
				// then, and no pixel is visited twice.
				if (_mask)
					_mask[i] = 0;
				else
					_surface[i] = _keyColor;
			} else if (_mask) {
				// Systems that cannot invert get an opaque white pixel instead; without a mask the
				// pixel simply stays white.
				_mask[i] = invert ? 2 : 1;
			}
		}
	}

	free(data);
	return true;
}

// The group owns its cursors, so pointers taken from it end with it.
WinCursorGroup::~WinCursorGroup() {
	for (uint i = 0; i < cursors.size(); i++)
		delete cursors[i].cursor;
}

// Returns null if the group or one of its cursors is missing or unreadable; otherwise the caller
// owns the group. Each early exit has to delete the stream, and the group's destructor frees the
// cursors already added.
WinCursorGroup *WinCursorGroup::createCursorGroup(Common::WinResources &exe, const Common::WinResourceID &id) {
	Common::SeekableReadStream *stream = exe.getResource(Common::WinResourceID(kResTypeCursorGroup), id);
	if (!stream)
		return nullptr;

	byte header[kGroupHeaderSize];
	// Asks for at least one byte beyond the header. A count of 0 in a long enough resource still
	// gives a valid group without cursors.
	if (stream->size() < kGroupHeaderSize + 1 || stream->read(header, sizeof(header)) != sizeof(header)) {
		delete stream;
		return nullptr;
	}
	const uint16 count = READ_LE_UINT16(header + 4);
	// Three entries need 3 * 14 + 6 = 48 bytes. This one check covers the seeks and reads of the
	// loop below.
	if (stream->size() < (int64)count * kGroupEntrySize + kGroupHeaderSize) {
		delete stream;
		return nullptr;
	}

	WinCursorGroup *group = new WinCursorGroup();
	for (uint i = 0; i < count; i++) {
		byte entry[kGroupEntrySize];
		stream->seek(kGroupHeaderSize + (int64)i * kGroupEntrySize);
		stream->read(entry, sizeof(entry));
		// The last two bytes of an entry hold the id of the cursor resource; the rest of the entry
		// is not used, as size and depth come from the bitmap header.
		const uint16 cursorId = READ_LE_UINT16(entry + 12);

		Common::SeekableReadStream *cursorStream =
		    exe.getResource(Common::WinResourceID(kResTypeCursor), Common::WinResourceID(cursorId));
		byte hotspot[4];
		// These four bytes must be consumed first, so that the stream stands at the bitmap header
		// for readFromStream.
		if (!cursorStream || cursorStream->read(hotspot, sizeof(hotspot)) != sizeof(hotspot)) {
			delete cursorStream;
			delete group;
			delete stream;
			return nullptr;
		}
		WinCursor *cursor = new WinCursor(READ_LE_UINT16(hotspot), READ_LE_UINT16(hotspot + 2));
		const bool read = cursor->readFromStream(*cursorStream);
		// The cursor has its own copy of the pixels, so the stream can go whether or not the read
		// succeeded.
		delete cursorStream;
		if (!read) {
			delete cursor;
			delete group;
			delete stream;
			return nullptr;
		}
		CursorItem item;
		item.id = Common::WinResourceID(cursorId);
		item.cursor = cursor;
		// From here on the group is responsible for deleting the cursor.
		group->cursors.push_back(item);
	}

	delete stream;
	return group;
}

namespace {

// The entries belong to pixel values 1 and 2, because 0 is the key colour of the built-in cursors.
const byte kWinCursorPalette[2 * 3] = {
    0,   0,   0,   // 1: black
    255, 255, 255, // 2: white
};

// The number of rows and their length must match the 12 and 20 given to DefaultWinCursor's base
// class, since the decoder is told only those sizes.
const char *const kDefaultWinRows[20] = {
    "BB..........", //  0
    "BWB.........", //  1
    "BWWB........", //  2
    "BWWWB.......", //  3
    "BWWWWB......", //  4
    "BWWWWWB.....", //  5
    "BWWWWWWB....", //  6
    "BWWWWWWWB...", //  7
    "BWWWWWWWWB..", //  8
    "BWWWWWWWWWB.", //  9
    "BWWWWWWBBBBB", // 10
    "BWWWBWWB....", // 11
    "BWWBBWWB....", // 12
    "BWB.BBWWB...", // 13
    "BB...BWWB...", // 14
    "B.....BWWB..", // 15
    "......BWWB..", // 16
    ".......BWWB.", // 17
    ".......BWWB.", // 18
    "........BB..", // 19
};

const char *const kBusyWinRows[27] = {
    "BBBBBBBBBBBBBBB", //  0
    "BBBBBBBBBBBBBBB", //  1
    "BBWWWWWWWWWWWBB", //  2
    ".BBBBBBBBBBBBB.", //  3
    ".BBWWWWWWWWWBB.", //  4
    ".BBWWWWWWWWWBB.", //  5
    ".BBWWWWWWBWWBB.", //  6
    ".BBWBWBWBWBWBB.", //  7
    ".BBWWBWBWBWWBB.", //  8
    "..BBWWBWBWWBB..", //  9
    "...BBWWBWWBB...", // 10
    "....BBWWWBB....", // 11
    ".....BBWBB.....", // 12
    ".....BBWBB.....", // 13
    ".....BBWBB.....", // 14
    "....BBWWWBB....", // 15
    "...BBWWWWWBB...", // 16
    "..BBWWWBWWWBB..", // 17
    ".BBWWWWWWWWWBB.", // 18
    ".BBWWWWBWWWWBB.", // 19
    ".BBWWWBWBWWWBB.", // 20
    ".BBWWBWBWBWWBB.", // 21
    ".BBWBWBWBWBWBB.", // 22
    ".BBBBBBBBBBBBB.", // 23
    "BBWWWWWWWWWWWBB", // 24
    "BBBBBBBBBBBBBBB", // 25
    "BBBBBBBBBBBBBBB", // 26
};

// A cursor compiled into the program: the picture is decoded once, on construction.
template<int W, int H, int HotX, int HotY>
class BuiltinWinCursor : public Cursor {
public:
	// The rows must hold at least H strings of W characters; _pixels has exactly one byte for
	// each.
	explicit BuiltinWinCursor(const char *const *rows) { decodeCursorRows(rows, W, H, _pixels); }
	uint16 getWidth() const override { return W; }
	uint16 getHeight() const override { return H; }
	uint16 getHotspotX() const override { return HotX; }
	uint16 getHotspotY() const override { return HotY; }
	// Value 0 lies outside the palette range of 1 to 2, so transparency takes no colour away.
	byte getKeyColor() const override { return 0; }
	const byte *getSurface() const override { return _pixels; }
	const byte *getPalette() const override { return kWinCursorPalette; }
	byte getPaletteStartIndex() const override { return 1; }
	uint16 getPaletteCount() const override { return 2; }

private:
	byte _pixels[W * H];
};

// The hotspot is the arrow's tip in the top left corner.
class DefaultWinCursor : public BuiltinWinCursor<12, 20, 0, 0> {
public:
	DefaultWinCursor() : BuiltinWinCursor(kDefaultWinRows) {}
};

// The hotspot is the exact middle: column 7 of 15 and row 13 of 27, in the hourglass's neck.
class BusyWinCursor : public BuiltinWinCursor<15, 27, 7, 13> {
public:
	BusyWinCursor() : BuiltinWinCursor(kBusyWinRows) {}
};

} // namespace

// Returns a new object on each call, which the caller has to delete.
Cursor *newDefaultWinCursor() {
	return new DefaultWinCursor();
}

Cursor *newBusyWinCursor() {
	return new BusyWinCursor();
}

} // namespace Graphics

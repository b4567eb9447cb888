// The PC-Engine tile rooms: a tile set, a column of tile numbers, sub-palettes and mask numbers
// per strip, and a set of 8 x 8 one-bit masks, all decoded when the room is entered (an
// object's columns when it is drawn).
//
// What damaged rooms give: every offset table and stream is read inside its block; an image of
// more entries than the tables hold is refused with a warning naming the room, and tile or mask
// numbers past their sets draw nothing.

#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/nes_tiles.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"
#include "graphics/blit/cpu_features.h"

#include <cstring>

#if VANTREL_BLIT_AVX2
#include <immintrin.h>
#endif

namespace Quarn {

namespace {

const uint32 kTagTILE = makeTag('T', 'I', 'L', 'E');
const uint32 kTagZP00 = makeTag('Z', 'P', '0', '0');
const uint32 kTagIM00 = makeTag('I', 'M', '0', '0');

// An offset table at table (size bytes held from there): entry i locates item i at
// 2 * i + 2 + entry i. Answers the item count, 0 when the table does not fit.
int offsetCount(const byte *table, uint32 size) {
	if (size < 2)
		return 0;
	const uint32 n = READ_LE_UINT16(table) / 2 + 1;
	return 2 * n <= size ? (int)n : 0;
}

// Item i of a table that offsetCount accepted; null when it lies outside.
const byte *offsetItem(const byte *table, uint32 size, int i) {
	const uint32 at = 2 * (uint32)i + 2 + READ_LE_UINT16(table + 2 * i);
	return at < size ? table + at : nullptr;
}

void decodeTile(BoundedBytes in, byte *tile) {
	memset(tile, 0, 64);
	for (int j = 0; j < 16 && !in.atEnd();) {
		const byte a = in.u8();
		const int count = (a & 15) + 1;
		byte lo = 0, hi = 0;
		for (int step = 0; step < count && j < 16; ++step, ++j) {
			if (step == 0 || !(a & 0x80)) {
				lo = (a & 0x10) ? 0 : in.u8();
				hi = (a & 0x40) ? 0 : in.u8();
			}
			const int plane = j < 8 ? 0 : 2;
			byte *row = tile + 8 * (j & 7);
			for (int k = 0; k < 8; ++k)
				row[k] |= (byte)((((lo >> (7 - k)) & 1) << plane) | (((hi >> (7 - k)) & 1) << (plane + 1)));
		}
	}
}

void decodeMaskItem(BoundedBytes in, byte *mask) {
	memset(mask, 0, 8);
	int filled = 0;
	auto put = [&](byte v) {
		if (filled < 8)
			mask[filled] = v;
		++filled;
	};
	while (filled < 8 && !in.atEnd()) {
		const byte a = in.u8();
		const int len = a & 31;
		if (a & 0x80) {
			const byte v = (a & 0x40) ? 0xFF : (a & 0x20) ? 0x00 : (byte)~in.u8();
			for (int i = 0; i < len; ++i)
				put(v);
		} else {
			for (int i = 0; i < len; ++i)
				put((byte)~in.u8());
		}
	}
}

} // namespace

void GdiPCEngine::loadTiles(const byte *room) {
	const byte *tiles = _vm->findResourceData(kTagTILE, room);
	std::vector<byte> &set = _useAltTileSet ? _pceAltTiles : _pceMainTiles;
	set.clear();
	_pceNumTiles = 0;
	if (!tiles)
		return;
	const uint32 size = (uint32)_vm->payloadSize(tiles);
	const int n = offsetCount(tiles, size);
	set.assign((size_t)n * 64, 0);
	for (int i = 0; i < n; ++i)
		if (const byte *item = offsetItem(tiles, size, i))
			decodeTile(BoundedBytes{item, tiles + size}, &set[(size_t)i * 64]);
	_pceNumTiles = n;
}

void GdiPCEngine::roomChanged(const byte *room) {
	loadTiles(room);

	_pceMasks.clear();
	_pceNumMasks = 0;
	if (const byte *masks = _vm->findResourceData(kTagZP00, room)) {
		const uint32 size = (uint32)_vm->payloadSize(masks);
		const int n = offsetCount(masks, size);
		_pceMasks.assign((size_t)n * 8, 0);
		for (int i = 0; i < n; ++i)
			if (const byte *item = offsetItem(masks, size, i))
				decodeMaskItem(BoundedBytes{item, masks + size}, &_pceMasks[(size_t)i * 8]);
		_pceNumMasks = n;
	}

	memset(_pceRoomTiles, 0, sizeof(_pceRoomTiles));
	memset(_pceRoomPalettes, 0, sizeof(_pceRoomPalettes));
	const byte *image = _vm->findResourceData(kTagIM00, room);
	if (!image)
		return;
	const uint32 size = (uint32)_vm->payloadSize(image);
	if (size < 5) {
		warning("Room %d: its PC-Engine image of %u bytes has no header", _vm->_roomResource, size);
		return;
	}
	_pceMaskIDSize = image[3];
	int strips = 0;
	if (!decodeImage(image + 5, size - 5, image[2], false, _pceRoomTiles, _pceRoomPalettes, _pceRoomMasks,
	                 kMaxRoomEntries, strips))
		warning("Room %d: its PC-Engine image of %d strips of %d tiles holds more than %d", _vm->_roomResource, strips,
		        image[2], kMaxRoomEntries);
}

bool GdiPCEngine::decodeImage(const byte *table, uint32 size, int n, bool object, uint16 *tiles, byte *palettes,
                              uint16 *masks, int max, int &strips) {
	strips = offsetCount(table, size);
	if (n <= 0)
		return true;
	if ((int64)strips * n > max)
		return false;
	for (int s = 0; s < strips; ++s)
		if (const byte *item = offsetItem(table, size, s))
			decodeStrip(item, table + size, n, object, tiles + s * n, palettes + s * n, masks + s * n);
	return true;
}

void GdiPCEngine::decodeStrip(const byte *src, const byte *end, int n, bool object, uint16 *tiles, byte *palettes,
                              uint16 *masks) const {
	BoundedBytes in{src, end};

	// Tile numbers: the prefix codes set the two entries outside a room's run area.
	int16 e = (int16)in.u16();
	if (e & 0x8000) {
		tiles[0] = (uint16)(e & 0xFFF);
		e = (int16)in.u16();
	}
	if (e & 0x4000) {
		tiles[n - 1] = (uint16)(e & 0xFFF);
		e = (int16)in.u16();
	}
	const int first = object ? 0 : 1;
	const int last = object ? n : n - 1;
	uint16 current = (uint16)e;
	if (first < last)
		tiles[first] = current;
	for (int i = first + 1; i < last && !in.atEnd();) {
		const byte f = in.u8();
		const int count = f & 31;
		for (int k = 0; k < count && i < last; ++k, ++i) {
			if (f & 0x80) {
				tiles[i] = current;
			} else if (f & 0x40) {
				tiles[i] = ++current;
			} else {
				current = in.u16();
				tiles[i] = current;
			}
		}
	}

	// Sub-palettes, two nibbles a byte.
	int i = 0;
	auto pair = [&](byte v) {
		if (i < n)
			palettes[i++] = v >> 4;
		if (i < n)
			palettes[i++] = v & 15;
	};
	byte f = in.u8();
	if (f == 254) {
		for (int k = 0; k < (n + 1) / 2; ++k)
			pair(in.u8());
	} else {
		pair(f);
		while (i < n && !in.atEnd()) {
			const byte g = in.u8();
			const int h = g & 31;
			for (int k = 0; k < h && i < n; ++k) {
				if (!(g & 0x80))
					f = in.u8();
				pair(f);
			}
		}
	}

	// Mask numbers: the alternate set and tall images have none.
	if (_useAltTileSet || n > 18 || !_pceMaskIDSize)
		return;
	auto maskNumber = [&]() -> uint16 { return _pceMaskIDSize == 1 ? in.u8() : in.u16(); };
	for (i = 0; i < n && !in.atEnd();) {
		const byte l = in.u8();
		const int count = l & 31;
		if (l & 0x80) {
			const uint16 v = (l & 0x40) ? 0 : (l & 0x20) ? 255 : maskNumber();
			for (int k = 0; k < count && i < n; ++k)
				masks[i++] = v;
		} else {
			for (int k = 0; k < count && i < n; ++k)
				masks[i++] = maskNumber();
		}
	}
}

void GdiPCEngine::prepareDrawBitmap(const byte *image, VirtScreen *, int, int, int width, int height, int, int) {
	if (!_drawingObject)
		return;
	memset(_pceObjectTiles, 0, sizeof(_pceObjectTiles));
	memset(_pceObjectPalettes, 0, sizeof(_pceObjectPalettes));
	_objectTilesHigh = height / 8;
	if (!decodeImage(image, bytesHeld(image), _objectTilesHigh, true, _pceObjectTiles, _pceObjectPalettes,
	                 _pceObjectMasks, kMaxObjectEntries, _objectStrips))
		warning("Room %d: a PC-Engine object image of %d strips, %d pixels wide, of %d tiles holds more than %d",
		        _vm->_roomResource, _objectStrips, width, _objectTilesHigh, kMaxObjectEntries);
}

namespace {

// A tile's 64 colour values as 16-bit pixels, 8 rows of 8 from row on.
void drawTilePlain(byte *row, size_t pitch, const byte *tile, const uint16 *palette) {
	// The colours and each row gathered apart from the screen, which the compiler could not
	// otherwise tell from them.
	uint16 colours[16];
	memcpy(colours, palette, sizeof(colours));
	for (int py = 0; py < 8; ++py, row += pitch) {
		uint16 out[8];
		for (int px = 0; px < 8; ++px)
			out[px] = colours[tile[py * 8 + px] & 15];
		memcpy(row, out, sizeof(out));
	}
}

#if VANTREL_BLIT_AVX2
// The same, two rows at once: the colour values pick the low and the high bytes of their
// colours by a byte shuffle each.
VANTREL_TARGET_AVX2 void drawTileWide(byte *row, size_t pitch, const byte *tile, const uint16 *palette) {
	alignas(16) byte low[16], high[16];
	for (int v = 0; v < 16; ++v) {
		low[v] = (byte)palette[v];
		high[v] = (byte)(palette[v] >> 8);
	}
	const __m128i lows = _mm_load_si128((const __m128i *)low), highs = _mm_load_si128((const __m128i *)high);
	const __m128i values = _mm_set1_epi8(15);
	for (int py = 0; py < 8; py += 2, row += 2 * pitch) {
		const __m128i index = _mm_and_si128(_mm_loadu_si128((const __m128i *)(tile + py * 8)), values);
		const __m128i l = _mm_shuffle_epi8(lows, index), h = _mm_shuffle_epi8(highs, index);
		_mm_storeu_si128((__m128i *)row, _mm_unpacklo_epi8(l, h));
		_mm_storeu_si128((__m128i *)(row + pitch), _mm_unpackhi_epi8(l, h));
	}
}
#else
void drawTileWide(byte *row, size_t pitch, const byte *tile, const uint16 *palette) {
	drawTilePlain(row, pitch, tile, palette);
}
#endif

} // namespace

bool GdiPCEngine::drawStrip(byte *dst, VirtScreen *vs, int, int, int, int height, int stripnr, const byte *, uint32) {
	const int n = height / 8;
	const int max = _drawingObject ? kMaxObjectEntries : kMaxRoomEntries;
	const uint16 *tiles = _drawingObject ? _pceObjectTiles : _pceRoomTiles;
	const byte *palettes = _drawingObject ? _pceObjectPalettes : _pceRoomPalettes;
	const std::vector<byte> &set = tileSet();
	const size_t count = set.size() / 64;
	const size_t pitch = (size_t)vs->pitch;
	const bool wide = Graphics::Internal::useAvx2();
	for (int r = 0; r < n; ++r) {
		const int64 i = (int64)stripnr * n + r;
		if (i < 0 || i >= max || tiles[i] >= count)
			continue;
		const byte *tile = &set[(size_t)tiles[i] * 64];
		const uint16 *colours = _vm->_16BitPalette + palettes[i] * 16;
		byte *row = dst + (size_t)r * 8 * vs->pitch;
		if (wide)
			drawTileWide(row, pitch, tile, colours);
		else
			drawTilePlain(row, pitch, tile, colours);
	}
	return false;
}

void GdiPCEngine::decodeMask(int x, int y, int, int height, int stripnr, int, const byte *const *, bool, byte) {
	const int n = height / 8;
	const int max = _drawingObject ? kMaxObjectEntries : kMaxRoomEntries;
	const uint16 *masks = _drawingObject ? _pceObjectMasks : _pceRoomMasks;
	const int rows = maskRowsFitting(x, y, height);
	for (int r = 0; r < n; ++r) {
		const int64 i = (int64)stripnr * n + r;
		const byte *mask = nullptr;
		if (_pceNumMasks > 0 && i >= 0 && i < max && masks[i] < _pceMasks.size() / 8)
			mask = &_pceMasks[(size_t)masks[i] * 8];
		for (int py = 0; py < 8 && r * 8 + py < rows; ++py)
			*getMaskBuffer(x, y + r * 8 + py, 1) = mask ? mask[py] : 0;
	}
}

} // namespace Quarn

// The room and object pictures of versions 0 and 1: 8 x 8 character cells of four double-wide
// colours, the fourth taken per cell, with run-length packed maps decoded at the room change.
//
// What damaged rooms give: a room whose maps would not fit their tables, a mask character set
// whose length lies outside 8 to 4104, an object of more cells than its table holds, or packed
// data that ends before its map is full, is refused with a message naming the room. Cells read
// beyond a decoded map read as character 0.

#include "common/endian.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"

#include <cassert>
#include <cstring>

namespace Quarn {

namespace {

template<size_t N>
byte cellAt(const byte (&map)[N], int64 i) {
	return i >= 0 && i < (int64)N ? map[i] : 0;
}

} // namespace

bool GdiV1::decodeV1Gfx(const byte *src, uint32 held, byte *dst, uint32 size) const {
	if (held < 4)
		return false;
	const byte common[4] = {src[0], src[1], src[2], src[3]};
	uint32 at = 4, out = 0;
	while (out < size) {
		if (at >= held)
			return false;
		const byte r = src[at++];
		uint32 n;
		if (r & 0x80) {
			n = MIN<uint32>((r & 0x1F) + 1u, size - out);
			memset(dst + out, common[(r >> 5) & 3], n);
		} else if (r & 0x40) {
			if (at >= held)
				return false;
			n = MIN<uint32>((r & 0x3F) + 1u, size - out);
			memset(dst + out, src[at++], n);
		} else {
			// A copy that would pass the end is cut there, as the runs are.
			n = MIN<uint32>(r + 1u, size - out);
			if (held - at < n)
				return false;
			memcpy(dst + out, src + at, n);
			at += n;
		}
		out += n;
	}
	return true;
}

void GdiV1::roomChanged(const byte *room) {
	const uint32 held = bytesHeld(room);
	if (held < 20)
		damaged("a room header of %u bytes", held);
	const int wide = room[4], high = room[5];
	if (wide * high > (int)sizeof(_v1PicMap))
		damaged("a room of %d x %d cells; at most %d cells fit", wide, high, (int)sizeof(_v1PicMap));
	_cellsHigh = high;
	memcpy(_v1Colors, room + 6, 4);

	memset(_v1CharMap, 0, sizeof(_v1CharMap));
	memset(_v1PicMap, 0, sizeof(_v1PicMap));
	memset(_v1ColorMap, 0, sizeof(_v1ColorMap));
	memset(_v1MaskMap, 0, sizeof(_v1MaskMap));
	memset(_v1MaskChar, 0, sizeof(_v1MaskChar));
	// An offset of 0 is a part the room leaves out: its map stays empty.
	auto unpack = [&](int field, uint32 skip, byte *dst, uint32 size, const char *what) {
		if (!READ_LE_UINT16(room + field))
			return;
		const uint32 at = READ_LE_UINT16(room + field) + skip;
		if (at > held || !decodeV1Gfx(room + at, held - at, dst, size))
			damaged("its %s (at %u) ends before its %u bytes", what, at, size);
	};
	const uint32 cells = (uint32)(wide * high);
	unpack(10, 0, _v1CharMap, sizeof(_v1CharMap), "character set");
	unpack(12, 0, _v1PicMap, cells, "picture map");
	unpack(14, 0, _v1ColorMap, cells, "colour map");
	unpack(16, 0, _v1MaskMap, cells, "mask map");

	const uint32 maskAt = READ_LE_UINT16(room + 18);
	if (!maskAt)
		return;
	if (maskAt > held || held - maskAt < 2)
		damaged("its mask characters at %u lie beyond its %u bytes", maskAt, held);
	const uint32 length = READ_LE_UINT16(room + maskAt);
	if (length < 8 || length > sizeof(_v1MaskChar) + 8)
		damaged("a mask character set of length %u; 8 to %u fit", length, (uint32)sizeof(_v1MaskChar) + 8);
	unpack(18, 2, _v1MaskChar, length - 8, "mask characters");
}

void GdiV1::prepareDrawBitmap(const byte *image, VirtScreen *, int, int, int width, int height, int, int) {
	if (!_drawingObject)
		return;
	_objectCellsWide = width / 8;
	_objectCellsHigh = height / 8;
	const int64 size = (int64)_objectCellsWide * _objectCellsHigh * 3;
	if (size > (int64)sizeof(_v1ObjectMap))
		damaged("an object of %d x %d cells; at most %d bytes of planes fit", _objectCellsWide, _objectCellsHigh,
		        (int)sizeof(_v1ObjectMap));
	memset(_v1ObjectMap, 0, sizeof(_v1ObjectMap));
	if (!decodeV1Gfx(image, bytesHeld(image), _v1ObjectMap, (uint32)size))
		damaged("an object image ends before its %d bytes", (int)size);
}

byte GdiV1::remapColorToRenderMode(byte color) {
	assert(_colorMap && "_colorMap");
	return _colorMap[color & 15];
}

bool GdiV1::drawStrip(byte *dst, VirtScreen *vs, int, int, int, int height, int stripnr, const byte *, uint32) {
	assert(_colorMap && "_colorMap");
	const int pitch = vs->pitch;
	const int64 objectCells = (int64)_objectCellsWide * _objectCellsHigh;
	for (int cy = 0; cy < height / 8; ++cy) {
		byte k;
		if (_drawingObject) {
			const int64 i = (int64)cy * _objectCellsWide + stripnr;
			k = cellAt(_v1ObjectMap, i);
			_v1Colors[3] = cellAt(_v1ObjectMap, i + objectCells) & 7;
		} else {
			const int64 i = (int64)stripnr * _cellsHigh + cy;
			k = cellAt(_v1PicMap, i);
			_v1Colors[3] = cellAt(_v1ColorMap, i) & 7;
		}
		if (_roomColorMap[0] == 255) {
			_v1Colors[1] = _roomColorMap[1];
			_v1Colors[2] = _roomColorMap[2];
		}
		const byte pen[4] = {_colorMap[_v1Colors[0] & 15], _colorMap[_v1Colors[1] & 15], _colorMap[_v1Colors[2] & 15],
		                     _colorMap[_v1Colors[3] & 15]};
		const byte *rows = _v1CharMap + k * 8;
		for (int row = 0; row < 8; ++row, dst += pitch) {
			const byte bits = rows[row];
			for (int p = 0; p < 4; ++p)
				dst[2 * p] = dst[2 * p + 1] = pen[(bits >> (6 - 2 * p)) & 3];
		}
	}
	return false;
}

void GdiV1::decodeMask(int x, int y, int, int height, int stripnr, int, const byte *const *, bool, byte) {
	const int rows = maskRowsFitting(x, y, height / 8 * 8);
	if (rows <= 0)
		return;
	byte *dst = getMaskBuffer(x, y, 1);
	const int64 objectCells = (int64)_objectCellsWide * _objectCellsHigh;
	for (int r = 0; r < rows; ++r, dst += _numStrips) {
		const int cy = r / 8;
		const byte k = _drawingObject ? cellAt(_v1ObjectMap, 2 * objectCells + (int64)cy * _objectCellsWide + stripnr)
		                              : cellAt(_v1MaskMap, (int64)stripnr * _cellsHigh + cy);
		// Mask characters are stored inverted.
		*dst = (byte)~_v1MaskChar[k * 8 + (r & 7)];
	}
}

} // namespace Quarn

// The NES tile rooms: a room's name, attribute and mask tables decoded when it is entered,
// object images into copies of them, and strips drawn as colours of the NES master palette.
//
// What damaged rooms give: a room wider than the tables is cut to 60 tiles, mask rows wider
// than 8 bytes to 8, with a warning naming the room; runs that pass the end of their row or
// table are cut there, and object columns past the tables are skipped.

#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/nes_tiles.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"

#include <cstring>

namespace Quarn {

namespace {

const byte kUnlitPalette[16] = {0x2D, 0x1D, 0x3D, 0x20, 0x2D, 0x1D, 0x3D, 0x20,
                                0x2D, 0x1D, 0x3D, 0x20, 0x2D, 0x1D, 0x3D, 0x20};

int attributeIndex(int r, int col) {
	return ((r * 4) & 0x30) | ((col >> 2) & 15);
}

int attributeShift(int r, int col) {
	return (r & 2) * 2 + (col & 2);
}

} // namespace

int GdiNES::subPalette(const byte *attributes, int r, int col) {
	return (attributes[attributeIndex(r, col)] >> attributeShift(r, col)) & 3;
}

void GdiNES::roomChanged(const byte *room) {
	const uint32 held = bytesHeld(room);
	auto u16 = [&](uint32 at) -> uint32 { return at + 2 <= held ? READ_LE_UINT16(room + at) : 0; };
	int width = (int)u16(4);
	if (width > kMaxWidth) {
		warning("NES room %d is %d tiles wide; its tables hold %d", _vm->_roomResource, width, kMaxWidth);
		width = kMaxWidth;
	}
	_vm->_nesStartStrip = width <= 31 ? (32 - width) / 2 : 0;

	// The graphics block: the tile set, the palette and the name table rows.
	const uint32 gfx = u16(10);
	BoundedBytes in{room + MIN(gfx, held), room + held};
	const int tileSet = in.u8();
	for (int i = 0; i < 16; ++i)
		_vm->_nesRoomPalette[i] = in.u8();
	_vm->NES_decodeTileData(37 + tileSet, 1, _vm->_nesBaseTiles);
	memset(_nesNameTable, 0, sizeof(_nesNameTable));
	for (int r = 0; r < kRows; ++r)
		if (!decodeNESRuns(in, &_nesNameTable[r][2], width))
			break;
	memcpy(_nesNameTableObj, _nesNameTable, sizeof(_nesNameTable));

	// The attributes; a room 28 tiles wide leaves the right half of each table row alone.
	in = BoundedBytes{room + MIN(u16(12), held), room + held};
	for (int i = 0; i < 64 && !in.atEnd();) {
		const byte b = in.u8();
		const int n = b & 0x7F;
		const byte repeated = (b & 0x80) ? 0 : in.u8();
		for (int k = 0; k < n; ++k) {
			const byte v = (b & 0x80) ? in.u8() : repeated;
			if (i < 64)
				_nesAttributes[i++] = v;
		}
		if (width == 28 && !(i & 7))
			i += 8;
	}
	memcpy(_nesAttributesObj, _nesAttributes, sizeof(_nesAttributes));

	// The mask table: a bit per tile of the tiles that stand in front of actors.
	in = BoundedBytes{room + MIN(u16(14), held), room + held};
	const int count = in.u8();
	_nesHasMask = count != 0;
	if (!_nesHasMask)
		return;
	if (count != 1)
		debug(0, "NES room %i has irregular mask count %i", _vm->_roomResource, count);
	const int w = in.u8();
	if (w > 8)
		warning("NES room %d has mask rows of %d bytes; its table holds 8", _vm->_roomResource, w);
	for (int r = 0; r < kRows && w > 0; ++r) {
		// The width is a byte: a row as wide as it can say fits.
		byte row[256];
		if (!decodeNESRuns(in, row, w))
			break;
		memcpy(_nesMaskTable[r], row, MIN(w, 8));
	}
	memcpy(_nesMaskTableObj, _nesMaskTable, sizeof(_nesMaskTable));
}

void GdiNES::prepareDrawBitmap(const byte *image, VirtScreen *, int x, int y, int width, int height, int stripnr, int) {
	if (!_drawingObject)
		return;
	_nesObjX = x - stripnr;
	BoundedBytes in{image, image + bytesHeld(image)};
	const int first = y / 8, rows = height / 8, columns = width / 8;

	// Tile numbers, a run stream a row; columns past the table are read and dropped.
	for (int r = first; r < first + rows; ++r) {
		if (columns <= 0)
			break;
		byte row[256];
		decodeNESRuns(in, row, MIN(columns, 256));
		for (int c = 0; c < columns && c < 256; ++c) {
			const int col = _nesObjX + 2 + c;
			if (r >= 0 && r < kRows && col >= 0 && col < 64)
				_nesNameTableObj[r][col] = row[c];
		}
	}

	// A sub-palette for every 2 x 2 tiles, four to a byte from the low bits up.
	int have = 0;
	byte bits = 0;
	for (int k = 0; k < height / 16; ++k) {
		const int r = first + 2 * k;
		for (int p = 0; p < columns / 2; ++p) {
			if (!have) {
				bits = in.u8();
				have = 4;
			}
			const int value = bits & 3;
			bits >>= 2;
			--have;
			const int col = _nesObjX + 2 + 2 * p;
			if (r < 0 || r >= kRows || col < 0 || col > 63)
				continue;
			byte &a = _nesAttributesObj[attributeIndex(r, col)];
			const int shift = attributeShift(r, col);
			a = (byte)((a & ~(3 << shift)) | (value << shift));
		}
	}

	if (!_nesHasMask)
		return;
	const int column = in.u8(), n = in.u8();
	const byte leftKeep = in.u8(), rightKeep = in.u8();
	for (int r = first; r < first + rows; ++r) {
		for (int i = 0; i < n; ++i) {
			const byte data = in.u8();
			const int at = column + i;
			if (r < 0 || r >= kRows || at >= 8)
				continue;
			byte &m = _nesMaskTableObj[r][at];
			if (i == 0)
				m = (byte)((m & leftKeep) | data);
			else if (i == n - 1)
				m = (byte)(data | (m & rightKeep));
			else
				m = data;
		}
	}
}

bool GdiNES::drawStrip(byte *dst, VirtScreen *vs, int x, int y, int, int height, int stripnr, const byte *, uint32) {
	const int col = stripnr + 2 + (_drawingObject ? _nesObjX : 0);
	if (col < 0 || col > 63) {
		debug(0, "NES tried to render invalid strip %i", col);
		return false;
	}
	const byte *palette = (_vm->getCurrentLights() & 2) ? _vm->_nesRoomPalette : kUnlitPalette;
	const byte(*names)[64] = _drawingObject ? _nesNameTableObj : _nesNameTable;
	const byte *attributes = _drawingObject ? _nesAttributesObj : _nesAttributes;
	const byte *patterns = _vm->_nesPatternTables[1];
	const int rows = maskRowsFitting(x, y, height);
	for (int k = 0; k < height / 8; ++k) {
		const int r = y / 8 + k;
		if (r < 0 || r >= kRows)
			break;
		const byte *tile = patterns + 16 * names[r][col];
		const int sub = subPalette(attributes, r, col);
		for (int row = 0; row < 8; ++row) {
			const byte p0 = tile[row], p1 = tile[row + 8];
			byte *out = dst + (size_t)(k * 8 + row) * vs->pitch;
			for (int px = 0; px < 8; ++px)
				out[px] = palette[sub * 4 + ((p0 >> (7 - px)) & 1) + 2 * ((p1 >> (7 - px)) & 1)];
			if (k * 8 + row < rows)
				*getMaskBuffer(x, y + k * 8 + row, 1) = p0 | p1;
		}
	}
	return false;
}

void GdiNES::decodeMask(int x, int y, int, int height, int stripnr, int, const byte *const *, bool, byte) {
	const int col = stripnr + (_drawingObject ? _nesObjX : 0);
	if (col < 0 || col > 63) {
		debug(0, "NES tried to mask invalid strip %i", col);
		return;
	}
	const byte(*masks)[8] = _drawingObject ? _nesMaskTableObj : _nesMaskTable;
	const int rows = maskRowsFitting(x, y, height);
	for (int k = 0; k < height / 8; ++k) {
		const int r = y / 8 + k;
		if (r < 0 || r >= kRows)
			break;
		if (_nesHasMask && (masks[r][col >> 3] & (1 << (col & 7))))
			continue;
		for (int row = 0; row < 8 && k * 8 + row < rows; ++row)
			*getMaskBuffer(x, y + k * 8 + row, 1) = 0;
	}
}

} // namespace Quarn

// The NES tile rooms: a room's name, attribute and mask tables decoded when it is entered,
// object images into copies of them, and strips drawn as colours of the NES master palette.
//
// What damaged rooms give: a room wider than the tables is cut to 60 tiles, mask rows wider
// than 8 bytes to 8, attribute runs past the table's 64 bytes are cut there, each with a
// warning naming the room; other runs that pass the end of their row or table are cut there,
// and object columns past the tables are skipped.

#include "common/debug.h"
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

const byte kUnlitPalette[16] = {0x2D, 0x1D, 0x3D, 0x20, 0x2D, 0x1D, 0x3D, 0x20,
                                0x2D, 0x1D, 0x3D, 0x20, 0x2D, 0x1D, 0x3D, 0x20};

int attributeIndex(int r, int col) {
	return ((r * 4) & 0x30) | ((col >> 2) & 15);
}

int attributeShift(int r, int col) {
	return (r & 2) * 2 + (col & 2);
}

// A pattern byte as a word of 0xFF and 0x00 bytes in screen order (bit 7 the first byte).
struct SpreadTable {
	uint64 words[256];
	SpreadTable() : words() {
		for (int b = 0; b < 256; ++b) {
			byte bytes[8];
			for (int px = 0; px < 8; ++px)
				bytes[px] = (b >> (7 - px)) & 1 ? 0xFF : 0x00;
			memcpy(&words[b], bytes, 8);
		}
	}
};

const SpreadTable kSpread;

// A tile's 8 rows into 8-bit pixels from out on: each row chosen from the sub-palette's four
// colours, each repeated across a word, by the spread bits of the two planes.
void drawTilePlain(byte *out, size_t pitch, const byte *tile, const byte *palette, int sub) {
	uint64 c[4];
	for (int v = 0; v < 4; ++v)
		c[v] = palette[sub * 4 + v] * 0x0101010101010101ULL;
	const uint64 c01 = c[0] ^ c[1], c23 = c[2] ^ c[3];
	for (int row = 0; row < 8; ++row, out += pitch) {
		const uint64 m0 = kSpread.words[tile[row]], m1 = kSpread.words[tile[row + 8]];
		const uint64 lo = c[0] ^ (m0 & c01), hi = c[2] ^ (m0 & c23);
		const uint64 pixels = lo ^ (m1 & (lo ^ hi));
		memcpy(out, &pixels, 8);
	}
}

#if VANTREL_BLIT_AVX2
// The same, two rows at once: each row's plane bytes spread over 8 bytes, tested bit by bit,
// give the colour numbers that a byte shuffle looks up in the palette.
VANTREL_TARGET_AVX2 void drawTileWide(byte *out, size_t pitch, const byte *tile, const byte *palette, int sub) {
	const __m128i planes = _mm_loadu_si128((const __m128i *)tile);
	const __m128i colours = _mm_loadu_si128((const __m128i *)palette);
	const __m128i bits = _mm_set_epi8(1, 2, 4, 8, 16, 32, 64, (char)128, 1, 2, 4, 8, 16, 32, 64, (char)128);
	const __m128i base = _mm_set1_epi8((char)(sub * 4));
	const __m128i one = _mm_set1_epi8(1), two = _mm_set1_epi8(2);
	for (int row = 0; row < 8; row += 2, out += 2 * pitch) {
		const __m128i lowRows = _mm_set_epi64x(0x0101010101010101LL * (row + 1), 0x0101010101010101LL * row);
		const __m128i highRows = _mm_add_epi8(lowRows, _mm_set1_epi8(8));
		const __m128i p0 = _mm_shuffle_epi8(planes, lowRows), p1 = _mm_shuffle_epi8(planes, highRows);
		const __m128i m0 = _mm_cmpeq_epi8(_mm_and_si128(p0, bits), bits);
		const __m128i m1 = _mm_cmpeq_epi8(_mm_and_si128(p1, bits), bits);
		const __m128i index = _mm_or_si128(base, _mm_or_si128(_mm_and_si128(m0, one), _mm_and_si128(m1, two)));
		const __m128i pixels = _mm_shuffle_epi8(colours, index);
		_mm_storel_epi64((__m128i *)out, pixels);
		_mm_storel_epi64((__m128i *)(out + pitch), _mm_unpackhi_epi64(pixels, pixels));
	}
}

// Four rows of a tile (picked by rows, a row number to each 8 bytes) as palette colours; the
// palette holds all four sub-palettes in both halves.
// 32 pixels as palette colours from their plane bytes, each repeated over its tile's 8 bytes.
VANTREL_TARGET_AVX2 inline __m256i spreadColours(__m256i p0, __m256i p1, __m256i palette, __m256i base) {
	const __m256i bits = _mm256_set1_epi64x((long long)0x0102040810204080ULL);
	// Set bits compare to -1: the colour number is base - m0 - 2 m1.
	const __m256i m0 = _mm256_cmpeq_epi8(_mm256_and_si256(p0, bits), bits);
	const __m256i m1 = _mm256_cmpeq_epi8(_mm256_and_si256(p1, bits), bits);
	return _mm256_shuffle_epi8(palette, _mm256_sub_epi8(_mm256_sub_epi8(base, m0), _mm256_add_epi8(m1, m1)));
}

VANTREL_TARGET_AVX2 inline __m256i tileColours(__m256i planes, __m256i rows, __m256i palette, __m256i base) {
	return spreadColours(_mm256_shuffle_epi8(planes, rows),
	                     _mm256_shuffle_epi8(planes, _mm256_add_epi8(rows, _mm256_set1_epi8(8))), palette, base);
}

// Four rows of four tiles (a register a tile) as four screen rows of 32 pixels.
VANTREL_TARGET_AVX2 inline void storeRows(byte *out, size_t pitch, const __m256i t[4]) {
	const __m256i u0 = _mm256_unpacklo_epi64(t[0], t[1]), u1 = _mm256_unpackhi_epi64(t[0], t[1]);
	const __m256i u2 = _mm256_unpacklo_epi64(t[2], t[3]), u3 = _mm256_unpackhi_epi64(t[2], t[3]);
	_mm256_storeu_si256((__m256i *)out, _mm256_permute2x128_si256(u0, u2, 0x20));
	_mm256_storeu_si256((__m256i *)(out + pitch), _mm256_permute2x128_si256(u1, u3, 0x20));
	_mm256_storeu_si256((__m256i *)(out + 2 * pitch), _mm256_permute2x128_si256(u0, u2, 0x31));
	_mm256_storeu_si256((__m256i *)(out + 3 * pitch), _mm256_permute2x128_si256(u1, u3, 0x31));
}

// Four neighbouring strips a tile row at a time: a screen row of 32 pixels and a mask row of
// 4 bytes per store. The caller has checked the columns and that every mask row fits.
VANTREL_TARGET_AVX2 void drawFourStrips(byte *dst, size_t pitch, byte *mask, size_t maskPitch, const byte (*names)[64],
                                        const byte *attributes, int col, int y, int height, const byte *palette,
                                        const byte *patterns) {
	const __m256i colours = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i *)palette));
	const long long n = 0x0101010101010101LL;
	const __m256i upper = _mm256_setr_epi64x(0, n, 2 * n, 3 * n),
	              lower = _mm256_setr_epi64x(4 * n, 5 * n, 6 * n, 7 * n);
	for (int k = 0; k < height / 8; ++k) {
		const int r = y / 8 + k;
		if (r < 0 || r >= GdiNES::kRows)
			break;
		__m256i both[4], base[4], t[4];
		__m128i opaque[4];
		for (int i = 0; i < 4; ++i) {
			const byte *tile = patterns + 16 * names[r][col + i];
			const int sub = (attributes[attributeIndex(r, col + i)] >> attributeShift(r, col + i)) & 3;
			const __m128i planes = _mm_loadu_si128((const __m128i *)tile);
			both[i] = _mm256_broadcastsi128_si256(planes);
			base[i] = _mm256_set1_epi8((char)(sub * 4));
			opaque[i] = _mm_or_si128(planes, _mm_srli_si128(planes, 8));
		}
		byte *out = dst + (size_t)k * 8 * pitch;
		for (int i = 0; i < 4; ++i)
			t[i] = tileColours(both[i], upper, colours, base[i]);
		storeRows(out, pitch, t);
		for (int i = 0; i < 4; ++i)
			t[i] = tileColours(both[i], lower, colours, base[i]);
		storeRows(out + 4 * pitch, pitch, t);
		// The mask bytes of the four tiles, row by row.
		const __m128i lo = _mm_unpacklo_epi8(opaque[0], opaque[1]), hi = _mm_unpacklo_epi8(opaque[2], opaque[3]);
		alignas(16) uint32 rows[8];
		_mm_store_si128((__m128i *)rows, _mm_unpacklo_epi16(lo, hi));
		_mm_store_si128((__m128i *)(rows + 4), _mm_unpackhi_epi16(lo, hi));
		byte *m = mask + (size_t)k * 8 * maskPitch;
		for (int row = 0; row < 8; ++row)
			memcpy(m + row * maskPitch, &rows[row], 4);
	}
}

// Two tiles' planes, a tile a lane.
VANTREL_TARGET_AVX2 inline __m256i twoTiles(const byte *patterns, byte first, byte second) {
	return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128((const __m128i *)(patterns + 16 * first))),
	                               _mm_loadu_si128((const __m128i *)(patterns + 16 * second)), 1);
}

// Eight neighbouring strips a tile row at a time: two screen rows of 32 pixels and a mask row
// of 8 bytes a row. The tiles' planes are turned into rows across the tiles once, so each
// 32 pixels take two spreads and a palette look-up. The caller has checked the columns and
// that every mask row fits.
VANTREL_TARGET_AVX2 void drawEightStrips(byte *dst, size_t pitch, byte *mask, size_t maskPitch, const byte (*names)[64],
                                         const byte *attributes, int col, int y, int height, const byte *palette,
                                         const byte *patterns) {
	const __m256i colours = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i *)palette));
	// The attribute byte of each of the eight columns and whether it takes the upper pair of
	// its half.
	alignas(16) byte pickBytes[16], upperBytes[16];
	for (int i = 0; i < 16; ++i) {
		pickBytes[i] = i < 8 ? (byte)(((col + i) >> 2) & 15) : 0x80;
		upperBytes[i] = i < 8 && ((col + i) & 2) ? 0xFF : 0x00;
	}
	const __m128i pick = _mm_load_si128((const __m128i *)pickBytes);
	const __m128i upper = _mm_load_si128((const __m128i *)upperBytes);
	// A lane holds two tiles' rows for the left 32 pixels and the next two for the right 32.
	const long long n = 0x0101010101010101LL;
	const __m256i leftSubs = _mm256_setr_epi64x(0, n, 2 * n, 3 * n),
	              rightSubs = _mm256_setr_epi64x(4 * n, 5 * n, 6 * n, 7 * n);
	__m256i leftPicks[4], rightPicks[4];
	for (int j = 0; j < 4; ++j) {
		const long long at = 4 * j * n;
		leftPicks[j] = _mm256_setr_epi64x(at, at + n, at, at + n);
		rightPicks[j] = _mm256_setr_epi64x(at + 2 * n, at + 3 * n, at + 2 * n, at + 3 * n);
	}
	for (int k = 0; k < height / 8; ++k) {
		const int r = y / 8 + k;
		if (r < 0 || r >= GdiNES::kRows)
			break;
		// Sub-palette times four for each column.
		const __m128i row = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i *)(attributes + ((r * 4) & 0x30))), pick);
		__m128i sub = _mm_srl_epi16(row, _mm_cvtsi32_si128((r & 2) * 2));
		sub = _mm_blendv_epi8(sub, _mm_srli_epi16(sub, 2), upper);
		sub = _mm_and_si128(_mm_slli_epi16(sub, 2), _mm_set1_epi8(0x0C));
		const __m256i subs = _mm256_broadcastq_epi64(sub);
		const __m256i leftSub = _mm256_shuffle_epi8(subs, leftSubs), rightSub = _mm256_shuffle_epi8(subs, rightSubs);

		const byte *name = names[r] + col;
		const __m256i y0 = twoTiles(patterns, name[0], name[2]), y1 = twoTiles(patterns, name[1], name[3]),
		              y2 = twoTiles(patterns, name[4], name[6]), y3 = twoTiles(patterns, name[5], name[7]);
		// Rows of planes 0 and 1 across the tiles: lane 0 holds tiles 0, 1, 4 and 5 of four
		// rows, lane 1 tiles 2, 3, 6 and 7.
		const __m256i e = _mm256_unpacklo_epi8(y0, y1), f = _mm256_unpackhi_epi8(y0, y1);
		const __m256i g = _mm256_unpacklo_epi8(y2, y3), h = _mm256_unpackhi_epi8(y2, y3);
		const __m256i plane0[2] = {_mm256_unpacklo_epi16(e, g), _mm256_unpackhi_epi16(e, g)};
		const __m256i plane1[2] = {_mm256_unpacklo_epi16(f, h), _mm256_unpackhi_epi16(f, h)};

		byte *out = dst + (size_t)k * 8 * pitch;
		for (int half = 0; half < 2; ++half) {
			const __m256i p0 = plane0[half], p1 = plane1[half];
			for (int j = 0; j < 4; ++j, out += pitch) {
				const __m256i left = _mm256_shuffle_epi8(p0, leftPicks[j]),
				              right = _mm256_shuffle_epi8(p0, rightPicks[j]);
				_mm256_storeu_si256((__m256i *)out,
				                    spreadColours(left, _mm256_shuffle_epi8(p1, leftPicks[j]), colours, leftSub));
				_mm256_storeu_si256((__m256i *)(out + 32),
				                    spreadColours(right, _mm256_shuffle_epi8(p1, rightPicks[j]), colours, rightSub));
			}
			// The mask bytes of the eight tiles, four rows of eight.
			const __m256i opaque = _mm256_or_si256(plane0[half], plane1[half]);
			const __m128i lo = _mm256_castsi256_si128(opaque), hi = _mm256_extracti128_si256(opaque, 1);
			const __m128i rows01 = _mm_unpacklo_epi16(lo, hi), rows23 = _mm_unpackhi_epi16(lo, hi);
			byte *m = mask + (size_t)(k * 8 + 4 * half) * maskPitch;
			_mm_storel_epi64((__m128i *)m, rows01);
			_mm_storel_epi64((__m128i *)(m + maskPitch), _mm_unpackhi_epi64(rows01, rows01));
			_mm_storel_epi64((__m128i *)(m + 2 * maskPitch), rows23);
			_mm_storel_epi64((__m128i *)(m + 3 * maskPitch), _mm_unpackhi_epi64(rows23, rows23));
		}
	}
}
#else
void drawTileWide(byte *out, size_t pitch, const byte *tile, const byte *palette, int sub) {
	drawTilePlain(out, pitch, tile, palette, sub);
}

void drawFourStrips(byte *, size_t, byte *, size_t, const byte (*)[64], const byte *, int, int, int, const byte *,
                    const byte *) {}

void drawEightStrips(byte *, size_t, byte *, size_t, const byte (*)[64], const byte *, int, int, int, const byte *,
                     const byte *) {}
#endif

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
	bool pastTable = false;
	for (int i = 0; i < 64 && !in.atEnd();) {
		const byte b = in.u8();
		const int n = b & 0x7F;
		const byte repeated = (b & 0x80) ? 0 : in.u8();
		for (int k = 0; k < n; ++k) {
			const byte v = (b & 0x80) ? in.u8() : repeated;
			if (i < 64)
				_nesAttributes[i++] = v;
			else
				pastTable = true;
		}
		if (width == 28 && !(i & 7))
			i += 8;
	}
	if (pastTable)
		warning("NES room %d has attribute runs past its 64 bytes; the rest is dropped", _vm->_roomResource);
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
	byte *mask = rows > 0 ? getMaskBuffer(x, y, 1) : nullptr;
	const size_t pitch = (size_t)vs->pitch, maskPitch = (size_t)_numStrips;
	const bool wide = Graphics::Internal::useAvx2();
	for (int k = 0; k < height / 8; ++k) {
		const int r = y / 8 + k;
		if (r < 0 || r >= kRows)
			break;
		const byte *tile = patterns + 16 * names[r][col];
		byte *out = dst + (size_t)k * 8 * pitch;
		const int sub = subPalette(attributes, r, col);
		if (wide)
			drawTileWide(out, pitch, tile, palette, sub);
		else
			drawTilePlain(out, pitch, tile, palette, sub);
		for (int row = 0; row < 8 && k * 8 + row < rows; ++row)
			mask[(size_t)(k * 8 + row) * maskPitch] = tile[row] | tile[row + 8];
	}
	return false;
}

bool GdiNES::drawStrips(byte *dst, VirtScreen *vs, int x, int y, int, int height, int stripnr, int count) {
	const bool wide = VANTREL_BLIT_AVX2 && Graphics::Internal::useAvx2();
	const byte *palette = (_vm->getCurrentLights() & 2) ? _vm->_nesRoomPalette : kUnlitPalette;
	const byte(*names)[64] = _drawingObject ? _nesNameTableObj : _nesNameTable;
	const byte *attributes = _drawingObject ? _nesAttributesObj : _nesAttributes;
	// Runs of eight, then of four, then single strips. The mask buffer is looked up once, for
	// the first run, as each look-up locks the resources.
	byte *maskRow = nullptr;
	for (int k = 0; k < count;) {
		const int col = stripnr + k + 2 + (_drawingObject ? _nesObjX : 0);
		int together = 1;
		for (const int run : {8, 4})
			if (wide && together == 1 && count - k >= run && col >= 0 && col + run - 1 <= 63 && x + k >= 0 &&
			    maskRowsFitting(x + k + run - 1, y, height) == height)
				together = run;
		if (together > 1) {
			if (!maskRow)
				maskRow = getMaskBuffer(0, y, 1);
			(together == 8 ? drawEightStrips : drawFourStrips)(dst + 8 * k, (size_t)vs->pitch, maskRow + x + k,
			                                                   (size_t)_numStrips, names, attributes, col, y, height,
			                                                   palette, _vm->_nesPatternTables[1]);
			k += together;
		} else {
			drawStrip(dst + 8 * k, vs, x + k, y, 0, height, stripnr + k, nullptr, 0);
			++k;
		}
	}
	return true;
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

// The room and object pictures of version 2: one run-length stream of colours read column by
// column, where a "dither" run repeats, row by row, the colours of the last colour runs, then a
// stream of mask bytes of 8 pixels read strip by strip. A room change notes where each strip
// of the room's streams begins, so that a strip can be drawn on its own.
//
// What damaged rooms give: a picture wider than its tables, taller than 128 rows or whose data
// ends early is refused with a message naming the room; columns and mask rows that would fall
// outside their buffers are not written.

#include "common/endian.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"

#include <cstring>

namespace Quarn {

namespace {

const int kColourStrips = 160, kMaskStrips = 120, kMaxRows = 128;
// A decoded column and the slack its runs write past their end: a run is filled eight bytes
// at a time, which costs less than a fill of its exact length.
const int kColumnSlack = 8, kColumnBytes = kMaxRows + kColumnSlack;

// The mask stream: a count byte, bit 7 for a run of the one byte after it, else that many
// bytes one by one.
struct MaskRuns {
	const byte *src;
	uint32 held;
	uint32 pos;
	int count;
	bool run;

	// Reads count bytes until one holds mask bytes; false at the end of the data.
	bool ready() {
		while (count == 0) {
			if (pos >= held)
				return false;
			const byte d = src[pos++];
			run = (d & 0x80) != 0;
			count = d & 0x7F;
			if (run && count == 0)
				++pos; // a run of nothing still has its byte
		}
		return pos < held;
	}
	// The next n mask bytes, the first `rows` of them written to dst a stride apart; false at
	// the end of the data.
	bool copy(int n, byte *dst, int stride, int rows) {
		for (int row = 0; row < n;) {
			if (!ready())
				return false;
			const int k = MIN(count, n - row);
			const int w = MAX(0, MIN(k, rows - row));
			if (run) {
				for (int i = 0; i < w; ++i)
					dst[(int64)(row + i) * stride] = src[pos];
				count -= k;
				if (!count)
					++pos;
			} else {
				if (held - pos < (uint32)k)
					return false;
				for (int i = 0; i < w; ++i)
					dst[(int64)(row + i) * stride] = src[pos + i];
				pos += k;
				count -= k;
			}
			row += k;
		}
		return true;
	}
};

// One step of the colour stream: the run goes on, or a new one is read. Shared by the table
// and the drawing so that both count rows alike.
struct ColourRuns {
	const byte *src;
	uint32 held;
	uint32 pos;
	int32 run;
	byte code; // the low nibble of the last run byte
	bool dither;

	bool step() {
		if (run != 1) {
			--run;
			return true;
		}
		if (pos >= held)
			return false;
		const byte d = src[pos++];
		dither = (d & 0x80) != 0;
		run = dither ? d & 0x7F : d >> 4;
		code = d & 0x0F;
		if (run == 0) {
			if (pos >= held)
				return false;
			run = src[pos++];
		}
		return true;
	}

	// Takes as many of the next `want` rows as the current run covers, as that many steps
	// would; -1 at the end of the data. fresh tells whether a new run was read.
	bool fresh = false;
	int take(int want) {
		fresh = false;
		if (run == 1) {
			if (!step())
				return -1;
			fresh = true;
			// The read row is the run's first; a run of 0 never ends.
			if (run <= 0) {
				run -= want - 1;
				return want;
			}
			const int n = MIN<int>(run, want);
			run = run - n + 1;
			return n;
		}
		if (run <= 0) {
			run -= want;
			return want;
		}
		const int n = MIN<int>(run - 1, want);
		run -= n;
		return n;
	}
};

// Eight rows from `row` of eight gathered columns, as eight rows of eight pixels a pitch apart:
// an 8 x 8 byte transpose in three rounds, swapping halves, then quarters, then single bytes.
void transpose8x8(const byte (*columns)[kColumnBytes], int row, byte *dst, int pitch) {
	uint64 a[8];
	for (int j = 0; j < 8; ++j)
		a[j] = READ_LE_UINT64(columns[j] + row);
	for (int j = 0; j < 4; ++j) {
		const uint64 t = ((a[j] >> 32) ^ a[j + 4]) & 0x00000000FFFFFFFFull;
		a[j] ^= t << 32;
		a[j + 4] ^= t;
	}
	for (int j : {0, 1, 4, 5}) {
		const uint64 t = ((a[j] >> 16) ^ a[j + 2]) & 0x0000FFFF0000FFFFull;
		a[j] ^= t << 16;
		a[j + 2] ^= t;
	}
	for (int j = 0; j < 8; j += 2) {
		const uint64 t = ((a[j] >> 8) ^ a[j + 1]) & 0x00FF00FF00FF00FFull;
		a[j] ^= t << 8;
		a[j + 1] ^= t;
	}
	for (int k = 0; k < 8; ++k)
		WRITE_LE_UINT64(dst + (int64)k * pitch, a[k]);
}

} // namespace

GdiV2::GdiV2(QuarnEngine *vm) : Gdi(vm), _roomStrips(new StripTable()) {}

GdiV2::~GdiV2() {
	delete _roomStrips;
}

void GdiV2::roomChanged(const byte *room) {
	const uint32 held = bytesHeld(room);
	if (held < 12)
		damaged("a room header of %u bytes", held);
	const uint32 at = READ_LE_UINT16(room + 10);
	// A room without a picture has nothing to note.
	if (!at) {
		memset(_roomStrips, 0, sizeof(*_roomStrips));
		return;
	}
	if (at >= held)
		damaged("its picture at %u lies beyond its %u bytes", at, held);
	generateStripTable(room + at, held - at, _vm->_roomWidth, _vm->_roomHeight, _roomStrips);
}

void GdiV2::generateStripTable(const byte *src, uint32 held, int width, int height, StripTable *table) const {
	memset(table, 0, sizeof(*table));
	if (width / 8 > kMaskStrips)
		damaged("a picture %d pixels wide; at most %d fit", width, kMaskStrips * 8);
	if (height > kMaxRows)
		damaged("a picture of %d rows; at most %d fit", height, kMaxRows);
	if (width <= 0 || height <= 0)
		return;

	ColourRuns c{src, held, 0, 1, 0, false};
	for (int x = 0; x < width; ++x) {
		if ((x & 7) == 0) {
			table->offsets[x / 8] = (int32)c.pos;
			table->run[x / 8] = c.run;
			table->color[x / 8] = c.code;
		}
		for (int y = 0; y < height; ++y)
			if (!c.step())
				damaged("its picture ends in column %d", x);
	}

	MaskRuns m{src, held, c.pos, 0, false};
	for (int strip = 0; strip < width / 8; ++strip) {
		if (!m.ready())
			damaged("its mask ends in strip %d", strip);
		table->zoffsets[strip] = (int32)m.pos;
		table->zrun[strip] = m.count | (m.run ? 0x80 : 0);
		if (!m.copy(height, nullptr, 0, 0))
			damaged("its mask ends in strip %d", strip);
	}
}

void GdiV2::prepareDrawBitmap(const byte *image, VirtScreen *vs, int x, int y, int width, int height, int stripnr,
                              int numstrip) {
	const StripTable *table = _drawingObject ? nullptr : _roomStrips;
	if (height > kMaxRows)
		damaged("a picture of %d rows; at most %d fit", height, kMaxRows);
	if (height <= 0 || numstrip <= 0 || stripnr < 0)
		return;
	const int left = stripnr * 8;
	// Nothing lies right of the picture, and reading on would take the mask for colours.
	const int right = MIN(left + numstrip * 8, width);
	if (left >= right)
		return;
	const uint32 held = bytesHeld(image);

	const int pitch = vs->pitch;
	byte *buffer = vs->hasBackBuffer ? vs->backBuffer : (byte *)vs->pixels;
	const int64 bufferSize = (int64)pitch * (vs->h + (vs->number == kRoomScreen ? 4 : 0));
	const int64 base = (int64)y * pitch + (int64)x * 8;

	ColourRuns c{image, held, 0, 1, 0, false};
	int from = 0;
	if (table) {
		if (stripnr >= kColourStrips)
			return;
		c.pos = (uint32)table->offsets[stripnr];
		c.run = table->run[stripnr];
		c.code = (byte)table->color[stripnr];
		from = left;
	}
	// A run going on from the strip before is mapped as a run read here would be.
	byte colour = _roomColorMap[c.code & 0x0F];
	uint64 colours = 0x0101010101010101ull * colour;
	const byte blank[kColumnBytes] = {};
	// Drawn columns gather, a strip of up to 8 at a time, column by column, and go to the
	// buffer a row at a time: single bytes a pitch apart would cost a store each.
	byte gathered[8][kColumnBytes];
	int group = left;
	auto flush = [&](int end) {
		for (int j = group; j < end; ++j) {
			const int64 at = base + (j - left);
			if (y < 0 || at < 0 || at + (int64)(height - 1) * pitch >= bufferSize)
				continue; // a column outside the buffer is not written
			byte *dst = buffer + at;
			const byte *src = gathered[j - group];
			for (int row = 0; row < height; ++row)
				dst[(int64)row * pitch] = src[row];
		}
		group = end;
	};
	auto flushWhole = [&](int end) {
		const int64 at = base + (group - left);
		if (end - group != 8 || y < 0 || at < 0 || at + 7 + (int64)(height - 1) * pitch >= bufferSize)
			return flush(end);
		byte *dst = buffer + at;
		int row = 0;
		for (; row + 8 <= height; row += 8, dst += 8 * pitch)
			transpose8x8(gathered, row, dst, pitch);
		for (; row < height; ++row, dst += pitch)
			for (int j = 0; j < 8; ++j)
				dst[j] = gathered[j][row];
		group = end;
	};
	// A dither run repeats the column before; the first one repeats a column of colour 0.
	// Skipped columns are decoded as drawn ones are, so that a picture drawn from a later strip
	// shows what it shows when drawn whole.
	byte spare[2][kColumnBytes];
	const byte *previous = blank;
	for (int col = from; col < right; ++col) {
		byte *column = col >= left ? gathered[(col - left) & 7] : spare[col & 1];
		// A run at a time: the rows it covers in this column take its colour, or the column before's.
		for (int row = 0; row < height;) {
			const int n = c.take(height - row);
			if (n < 0)
				damaged("its picture ends in column %d", col);
			if (c.fresh) {
				colour = _roomColorMap[c.code];
				colours = 0x0101010101010101ull * colour;
			}
			// Past the run lie only rows a later run writes, or the column's slack.
			if (c.dither)
				for (int i = row; i < row + n; i += 8)
					memcpy(column + i, previous + i, 8);
			else
				for (int i = row; i < row + n; i += 8)
					memcpy(column + i, &colours, 8);
			row += n;
		}
		previous = column;
		if (col >= left && (((col - left) & 7) == 7 || col == right - 1))
			flushWhole(col + 1);
	}

	MaskRuns m{image, held, c.pos, 0, false};
	int strip = 0;
	if (table) {
		if (stripnr >= kMaskStrips)
			return;
		m.pos = (uint32)table->zoffsets[stripnr];
		m.count = table->zrun[stripnr] & 0x7F;
		m.run = (table->zrun[stripnr] & 0x80) != 0;
		strip = stripnr;
	} else {
		// An object reads its colours to the end, wherever it is drawn from.
		for (int col = right; col < width; ++col)
			for (int row = 0; row < height; ++row)
				if (!c.step())
					damaged("its picture ends in column %d", col);
		m.pos = c.pos;
	}
	for (; strip * 8 < right; ++strip) {
		byte *dst = nullptr;
		int rows = 0;
		if (strip * 8 >= left) {
			const int mx = x + strip - stripnr;
			rows = maskRowsFitting(mx, y, height);
			if (rows > 0)
				dst = getMaskBuffer(mx, y, 1);
		}
		if (!m.copy(height, dst, _numStrips, rows))
			damaged("its mask ends in strip %d", strip);
	}
}

} // namespace Quarn

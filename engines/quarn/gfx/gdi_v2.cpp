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
	byte take() {
		const byte v = src[pos];
		if (!run || count == 1)
			++pos;
		--count;
		return v;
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
};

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
	if (width > kColourStrips * 8 || width / 8 > kMaskStrips)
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
		for (int y = 0; y < height; ++y) {
			if (!m.ready())
				damaged("its mask ends in strip %d", strip);
			if (y == 0) {
				table->zoffsets[strip] = (int32)m.pos;
				table->zrun[strip] = m.count | (m.run ? 0x80 : 0);
			}
			m.take();
		}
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
	byte colour = _roomColorMap[c.code & 0x0F];
	// Skipped columns fill the table as drawn ones do, so that a picture drawn from a later
	// strip shows what it shows when drawn whole.
	byte dither[kMaxRows] = {};
	for (int col = from; col < right; ++col) {
		byte *dst = nullptr;
		if (col >= left) {
			const int64 at = base + (col - left);
			if (y >= 0 && at >= 0 && at + (int64)(height - 1) * pitch < bufferSize)
				dst = buffer + at;
		}
		for (int row = 0; row < height; ++row) {
			const uint32 before = c.pos;
			if (!c.step())
				damaged("its picture ends in column %d", col);
			if (c.pos != before)
				colour = _roomColorMap[c.code];
			if (!c.dither)
				dither[row] = colour;
			if (dst)
				dst[(int64)row * pitch] = dither[row];
		}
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
		for (int row = 0; row < height; ++row) {
			if (!m.ready())
				damaged("its mask ends in strip %d", strip);
			const byte v = m.take();
			if (row < rows)
				dst[(int64)row * _numStrips] = v;
		}
	}
}

} // namespace Quarn

// Drawing room and object images strip by strip into the room area's back buffer, and their
// z-plane masks into the mask buffer.
//
// What damaged images give: every strip table, strip offset, z-plane table and mask offset is
// checked against the block that holds it, and a strip must land inside its virtual screen's
// buffer; anything else ends the game with a message naming the room. Mask rows that would
// fall below a plane are not written.

#include "engines/quarn/gfx/gdi.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/primitives.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Quarn {

namespace {

const uint32 kTagSMAP = makeTag('S', 'M', 'A', 'P');
const uint32 kTagBMAP = makeTag('B', 'M', 'A', 'P');
// Entry i is the tag of plane i + 1. Four tags mean that tagged images supply at most four planes.
const uint32 kTagZP[4] = {makeTag('Z', 'P', '0', '1'), makeTag('Z', 'P', '0', '2'), makeTag('Z', 'P', '0', '3'),
                          makeTag('Z', 'P', '0', '4')};

// A z-plane: where its strip offsets begin, and its size.
struct PlaneTable {
	// Counted in bytes from the start of the plane. The 16-bit strip offsets found there count
	// from the same point.
	uint32 first;
	uint32 size;
};

// Decodes a run-length mask strip into rows bytes a row apart; false when the data ends first.
template<bool Or>
bool decodeMaskRuns(byte *dst, int pitch, int rows, const byte *src, const byte *end) {
	// A control byte with bit 7 set repeats one value, otherwise that many literal bytes follow,
	// one mask byte per row. For example 83 FF gives three rows of FF, and 02 10 20 gives the two
	// rows 10 and 20. With no rows to fill it succeeds without reading.
	while (rows > 0) {
		if (src >= end)
			return false;
		const int b = *src++;
		int count = b & 0x7F;
		if (b & 0x80) {
			// A count of zero stands for 256, here and for literals below.
			if (!count)
				count = 256;
			if (src >= end)
				return false;
			const byte v = *src++;
			// A run may be longer than the rows left; the surplus is dropped and is no error.
			for (; count > 0 && rows > 0; --count, --rows, dst += pitch)
				*dst = Or ? (byte)(*dst | v) : v;
		} else {
			if (!b)
				count = 256;
			// The end is tested per byte, not against the whole count, so a long count passes when
			// the rows are full before the data ends.
			for (; count > 0 && rows > 0; --count, --rows, dst += pitch) {
				if (src >= end)
					return false;
				*dst = Or ? (byte)(*dst | *src) : *src;
				++src;
			}
		}
	}
	return true;
}

} // namespace

// The colour map is set from the parameter vm, not from _vm: _roomColorMap is declared earlier in
// the class and is therefore initialised before _vm.
Gdi::Gdi(QuarnEngine *vm) : _roomColorMap(vm->_roomPalette), _vm(vm) {
	memset(_maskPlaneOffsets, 0, sizeof(_maskPlaneOffsets));
}

void Gdi::writeRoomColor(byte *dst, byte color) const {
	*dst = _roomColorMap[(byte)(color + _paletteOffset)];
}

void Gdi::prepareDrawBitmap(const byte *, VirtScreen *, int, int, int, int, int, int) {}

// Answering false makes drawBitmap call drawStrip for each strip. An override that answers true
// must have drawn them all.
bool Gdi::drawStrips(byte *, VirtScreen *, int, int, int, int, int, int) {
	return false;
}

void Gdi::setRenderModeColorMap(const byte *) {}

byte Gdi::remapColorToRenderMode(byte color) {
	return color;
}

void Gdi::init() {
	// Strips are 8 pixels wide, so a 320-pixel screen has 40. The number is also the byte pitch of
	// a mask plane, and until it is set drawBitmap clips every image to nothing.
	_numStrips = _vm->_screenWidth / 8;
}

void Gdi::roomChanged(const byte *) {}

void Gdi::loadTiles(const byte *) {}

// Callers go on as if their check had held, so this must not return. Text beyond 511 characters is
// cut off.
void Gdi::damaged(const char *fmt, ...) const {
	// On the stack: nothing is left behind when the error handler does not return.
	char what[512];
	va_list args;
	va_start(args, fmt);
	vsnprintf(what, sizeof(what), fmt, args);
	va_end(args);
	// The text goes in as an argument, so a percent sign in it is not read as a format.
	error("Room %d: %s", _vm->_roomResource, what);
}

uint32 Gdi::bytesHeld(const byte *p) const {
	// A detached copy lies outside the resource blocks, so it is looked up first: 30 bytes into a
	// copy of 100, the answer is 70.
	if (_detached && p >= _detached && p < _detached + _detachedSize)
		return (uint32)(_detached + _detachedSize - p);
	uint32 held = 0;
	if (!_vm->_res || !_vm->_res->bytesHeldFrom(p, held))
		damaged("an image outside the game's data");
	return held;
}

// One byte masks the 8 pixels of a strip in one row, so with 40 strips, x = 3 and y = 2 lie 83
// bytes into the plane. Nothing is checked here; writers limit their rows with maskRowsFitting.
byte *Gdi::getMaskBuffer(int x, int y, int z) {
	return _vm->getResourceAddress(rtBuffer, 9) + _maskPlaneOffsets[z] + y * _numStrips + x;
}

int Gdi::maskRowsFitting(int x, int y, int height) const {
	// A plane has four rows more than the room. With 40 strips and a room height of 144 it is 5920
	// bytes.
	const int64 item = (int64)_numStrips * (_vm->_roomHeight + 4);
	const int64 first = (int64)y * _numStrips + x;
	if (y < 0 || x < 0 || first >= item)
		return 0;
	// Rounds up so that the last row, of which just the part from x on remains, still counts. In
	// that plane, x = 3 and y = 146 start at 5843; 77 bytes remain and give 2 rows.
	const int64 rows = (item - first + _numStrips - 1) / _numStrips;
	return rows < height ? (int)rows : height;
}

// The answer counts plane 0, so callers loop from 1 to below it. A null entry means that the image
// has no such plane, and decodeMask skips it.
int Gdi::getZPlanes(const byte *image, const byte *planes[kMaxMaskPlanes + 1], bool bitmapImage) {
	const GameSettings &game = _vm->_game;
	const bool small = (game.features & GF_SMALL_HEADER) != 0;
	for (int i = 0; i <= kMaxMaskPlanes; ++i)
		planes[i] = nullptr;
	planes[0] = small ? image : _vm->findResource(bitmapImage ? kTagBMAP : kTagSMAP, image);

	// planes[0] is already set, so the picture still draws; the zero count keeps the mask loop
	// from running.
	if (_zPlanesDisabled)
		return 0;
	const int numzbuf = _numZBuffer;
	if (numzbuf <= 1 || game.version <= 2)
		return numzbuf;
	// planes has nine entries, 0 to 8, so a larger count would write past its end.
	assert(numzbuf <= 9 && "numzbuf <= 9");

	if (game.id == GID_LOOM && game.platform == Common::kPlatformPCEngine) {
		planes[1] = nullptr;
	} else if (small) {
		// The planes follow the image back to back, each with its 16-bit size first.
		const uint32 held = bytesHeld(image);
		const bool sixteen = (game.features & GF_16COLORS) != 0;
		if (held < (sixteen ? 2u : 4u))
			damaged("an image of %u bytes has no size", held);
		// The image's own size is the offset of plane 1, and each plane's size leads to the next:
		// an image of 500 bytes and a first plane of 120 put plane 2 at 620.
		uint32 at = sixteen ? READ_LE_UINT16(image) : READ_LE_UINT32(image);
		for (int i = 1; i < numzbuf; ++i) {
			// The order matters: the values are unsigned, so held - at would wrap if at were
			// larger.
			if (at > held || held - at < 2)
				damaged("z-plane %d lies beyond its image (at %u of %u bytes)", i, at, held);
			planes[i] = image + at;
			if (i == 1 && (game.features & GF_V3_256COLORS) && held - at >= 4 && READ_LE_UINT32(image + at) == 0)
				planes[i] = nullptr;
			at += READ_LE_UINT16(image + at);
		}
	} else {
		for (int i = 1; i < numzbuf && i <= 4; ++i)
			planes[i] = _vm->findResource(kTagZP[i - 1], image);
	}
	return numzbuf;
}

// Checks and clips the request, then for each visible strip widens the dirty range, decodes the
// pixels, copies them to the front buffer and decodes the masks. The mask step comes last because
// it needs drawStrip's answer about transparency.
void Gdi::drawBitmap(const byte *image, VirtScreen *vs, int x, const int y, const int width, const int height,
                     int stripnr, int numstrip, byte flags) {
	assert(image && "ptr");
	assert(height > 0 && "height > 0");
	const GameSettings &game = _vm->_game;
	const bool small = (game.features & GF_SMALL_HEADER) != 0;

	const byte *planes[kMaxMaskPlanes + 1];
	const int numPlanes = getZPlanes(image, planes, false);
	const byte *smap = planes[0];
	if (!smap)
		damaged("an image without its strip table (SMAP)");
	uint32 smapSize = bytesHeld(smap);
	// placeholder
	if (!small)
		smapSize = MIN<uint32>(smapSize, READ_BE_UINT32(smap + 4));

	if (height > vs->h)
		damaged("an image of %d rows is taller than its screen of %d", height, vs->h);
	// Reaching below the window is just reported here; the buffer check further down decides
	// whether it is fatal.
	if (y + height > vs->h)
		warning("Gdi::drawBitmap, strip drawn to %d below window bottom %d", y + height, vs->h);

	const int bpp = vs->format.bytesPerPixel;
	// Blanks the area of the text surface that lies over the picture, scaled by the surface's
	// multiplier and clipped before it is filled.
	if (game.platform == Common::kPlatformFMTowns && (_vm->_townsScreenFlags & 2) && _vm->_textSurface.getPixels()) {
		const int m = _vm->_textSurfaceMultiplier;
		Common::Rect r((int16)((x * 8 - vs->scrollX) * m), (int16)((y - _vm->_viewTop + vs->top) * m),
		               (int16)((x * 8 - vs->scrollX + numstrip * 8) * m),
		               (int16)((y - _vm->_viewTop + vs->top + height) * m));
		r.clip(Common::Rect(_vm->_textSurface.w, _vm->_textSurface.h));
		if (!r.isEmpty())
			_vm->_textSurface.fillRect(r, 0);
	}

	// For decoders that go down a column: after height steps of pitch, subtracting this leaves the
	// pointer at the top of the next column. With 8 rows, pitch 320 and one byte per pixel, 2560 -
	// 2559 = 1.
	_columnRewind = height * vs->pitch - bpp;
	_drawingObject = (flags & kDrawObjectImage) != 0;
	prepareDrawBitmap(image, vs, x, y, width, height, stripnr, numstrip);

	// x counts strips in the room, sx on the screen. With x = 2 and scrollX = 40, sx is -3, so
	// three strips are skipped: ten become seven, x becomes 5 and stripnr rises by 3.
	int sx = x - vs->scrollX / 8;
	if (sx < 0) {
		numstrip += sx;
		x -= sx;
		stripnr -= sx;
		sx = 0;
	}
	numstrip = MIN(numstrip, _numStrips - sx);
	numstrip = MIN(numstrip, MAX<int>(_vm->_roomWidth, vs->w) / 8 - x);
	if (numstrip <= 0)
		return;

	// A strip of the scrolled room area may run on into the spare rows after the last row.
	const int64 bufferSize = (int64)vs->pitch * (vs->h + (vs->number == kRoomScreen ? 4 : 0));
	// Adds up the end of the last row in 64 bits, so large values cannot overflow, and must pass
	// before any pixel address is used.
	if (y < 0 || (int64)y * vs->pitch + (int64)(x + numstrip) * 8 * bpp + (int64)(height - 1) * vs->pitch > bufferSize)
		damaged("strips %d to %d drawn at row %d, %d rows high, lie outside the screen", x, x + numstrip - 1, y,
		        height);

	const int lights = vs->hasBackBuffer ? _vm->getCurrentLights() : 0;
	const byte unlit = game.platform == Common::kPlatformNES ? 29 : 0;
	// Strips are decoded into the back buffer where there is one, so the copy below can show or
	// darken them without losing the picture.
	byte *const pixels = vs->hasBackBuffer ? vs->backBuffer : (byte *)vs->pixels;
	// Strips drawn together count as not transparent.
	const bool together =
	    drawStrips(pixels + (size_t)y * vs->pitch + (size_t)x * 8 * bpp, vs, x, y, width, height, stripnr, numstrip);
	// The room, screen and image strip numbers advance together; the dirty arrays are indexed by
	// the screen strip, the buffers by the room strip.
	for (int k = 0; k < numstrip; ++k, ++x, ++sx, ++stripnr) {
		if (y < vs->dirtyTop[sx])
			vs->dirtyTop[sx] = (uint16)y;
		if (y + height > vs->dirtyBottom[sx])
			vs->dirtyBottom[sx] = (uint16)(y + height);

		const size_t offset = (size_t)y * vs->pitch + (size_t)x * 8 * bpp;
		byte *dst = pixels + offset;
		_stripHasLeftNeighbour = x > 0;
		bool transparent = !together && drawStrip(dst, vs, x, y, width, height, stripnr, smap, smapSize);
		// From this version on, the caller's kDrawMaskOr flag alone decides whether masks are
		// ORed, whatever the strip contained.
		if (game.heversion >= 60)
			transparent = true;

		if (vs->hasBackBuffer) {
			byte *front = (byte *)vs->pixels + offset;
			for (int row = 0; row < height; ++row, front += vs->pitch, dst += vs->pitch) {
				if (lights & 2)
					memcpy(front, dst, 8 * bpp);
				else
					memset(front, unlit, 8 * bpp);
			}
		}

		decodeMask(x, y, width, height, stripnr, numPlanes, planes, transparent, flags);
	}
}

// Looks up the strip's offset in the table, adjusts the colour map for certain pictures and
// decompresses. The table has three layouts, so the entry of strip 3 is at byte 8 for 16 colours,
// 16 for other small headers and 20 for tagged blocks.
bool Gdi::drawStrip(byte *dst, VirtScreen *vs, int x, int y, int width, int height, int stripnr, const byte *smap,
                    uint32 smapSize) {
	(void)width;
	const GameSettings &game = _vm->_game;
	uint32 size, entry, entryBytes = 4;
	if (game.features & GF_16COLORS) {
		if (smapSize < 2)
			damaged("an image of %u bytes has no size", smapSize);
		size = READ_LE_UINT16(smap);
		entry = 2 + 2 * (uint32)stripnr;
		entryBytes = 2;
	} else if (game.features & GF_SMALL_HEADER) {
		if (smapSize < 4)
			damaged("an image of %u bytes has no size", smapSize);
		size = READ_LE_UINT32(smap);
		entry = 4 + 4 * (uint32)stripnr;
	} else {
		size = READ_BE_UINT32(smap + 4);
		entry = 8 + 4 * (uint32)stripnr;
	}
	if (size > smapSize)
		damaged("an image of %u bytes where its block holds %u", size, smapSize);
	// Stays -1 when the strip has no entry in the table, so the check below refuses a missing
	// entry and a bad offset alike. 64 bits keep a large unsigned offset from turning negative.
	int64 offset = -1;
	if (stripnr >= 0 && entry + entryBytes <= size)
		offset = entryBytes == 2 ? READ_LE_UINT16(smap + entry) : READ_LE_UINT32(smap + entry);
	if (offset < 0 || offset >= (int64)size)
		damaged("screen strip %d is out of bounds (%d,%d)", (int)offset, 0, (int)size - 1);

	// Corrections of single pictures, on the room colour map.
	byte *store = _vm->_roomPalette;
	bool restoreEntry1 = false;
	// Chosen anew for each strip, because the lower band and the room use different maps.
	if (game.platform == Common::kPlatformAmiga && game.id == GID_ATLANTIS) {
		_roomColorMap = vs->number == kLowerBand ? _vm->_verbColorMap : store;
	} else if (game.id == GID_INDY3 && (game.features & GF_V3_256COLORS) && game.platform != Common::kPlatformFMTowns &&
	           _vm->_roomResource == 46 && vs->number == kRoomScreen &&
	           size == (_vm->_language == Common::kLangGerman ? 42953u : 43159u) && _vm->enhancementEnabled(2)) {
		// Changed only while both entries still map to themselves, so a map altered elsewhere is
		// kept and a second strip changes nothing more.
		if (store[11] == 11 && store[86] == 86)
			store[11] = 86;
		if (store[13] == 13 && store[80] == 80)
			store[13] = 80;
	} else if (game.id == GID_MONKEY_VGA && _vm->_language == Common::kLangFrench &&
	           game.platform != Common::kPlatformAmiga && _vm->_currentRoom == 11 && vs->number == kRoomScreen &&
	           x >= 28 && x <= 52 && y == 24 && height == 56 && _vm->enhancementEnabled(8)) {
		store[1] = 15;
		restoreEntry1 = true;
	}

	const StripResult result = decompressBitmap(dst, vs->pitch, smap + offset, size - (uint32)offset, height);
	// Reset before the result is examined, because damaged does not return and would leave the
	// entry changed.
	if (restoreEntry1)
		store[1] = 1;
	if (result == kStripTruncated)
		damaged("screen strip %d ends before its %d rows", stripnr, height);
	return result == kStripTransparent;
}

void Gdi::decodeMask(int x, int y, int width, int height, int stripnr, int numPlanes, const byte *const *planes,
                     bool transparent, byte flags) {
	(void)width;
	const GameSettings &game = _vm->_game;
	const bool small = (game.features & GF_SMALL_HEADER) != 0;
	const int rows = maskRowsFitting(x, y, height);
	// ORing needs both a transparent strip and the caller's flag; otherwise the new mask replaces
	// the old bytes.
	const bool orMask = transparent && (flags & kDrawMaskOr);

	// Where a plane's strip offsets begin and how far the plane reaches.
	auto table = [&](const byte *plane, int i) -> PlaneTable {
		if (!small)
			return PlaneTable{8, READ_BE_UINT32(plane + 4)};
		const uint32 held = bytesHeld(plane);
		// The oldest bundle's planes start with strip 0's offset, not a size: they reach as far
		// as the room's data.
		if (game.features & GF_OLD_BUNDLE)
			return PlaneTable{0, held};
		const uint32 size = READ_LE_UINT16(plane);
		if (size > held)
			damaged("z-plane %d of %u bytes where %u are held", i, size, held);
		// The 256-colour images of version 3 have two more bytes before the first strip offset.
		const uint32 first = (game.features & GF_V3_256COLORS) ? 4 : 2;
		return PlaneTable{first, size};
	};
	auto stripOffset = [&](const byte *plane, int i, const PlaneTable &t) -> uint32 {
		// With a tagged plane, strip 5 has its entry at 8 + 10 = 18, and the plane must be at
		// least 20 bytes long.
		const uint32 at = t.first + 2 * (uint32)stripnr;
		if (stripnr < 0 || at + 2 > t.size)
			damaged("z-plane %d has no entry for strip %d", i, stripnr);
		const uint32 offset = READ_LE_UINT16(plane + at);
		if (offset >= t.size)
			damaged("z-plane %d strip %d at %u lies beyond its %u bytes", i, stripnr, offset, t.size);
		return offset;
	};
	auto decode = [&](byte *dst, const byte *plane, uint32 offset, const PlaneTable &t, int i) {
		const bool ok = orMask ? decodeMaskRuns<true>(dst, _numStrips, rows, plane + offset, plane + t.size)
		                       : decodeMaskRuns<false>(dst, _numStrips, rows, plane + offset, plane + t.size);
		if (!ok)
			damaged("z-plane %d strip %d ends before its %d rows", i, stripnr, rows);
	};

	// Plane 1's strip is decoded again into each plane's buffer. The header is read as a tagged
	// one, and errors name plane 1 because the data is its own.
	if (flags & kDrawMaskOnAllPlanes) {
		const byte *plane = planes[1];
		if (!plane)
			return;
		const PlaneTable t{8, READ_BE_UINT32(plane + 4)};
		const uint32 offset = stripOffset(plane, 1, t);
		for (int i = 1; i < numPlanes; ++i)
			decode(getMaskBuffer(x, y, i), plane, offset, t, 1);
		return;
	}

	for (int i = 1; i < numPlanes; ++i) {
		const byte *plane = planes[i];
		if (!plane)
			continue;
		const PlaneTable t = table(plane, i);
		const uint32 offset = stripOffset(plane, i, t);
		// Offset 0 means that the strip has no mask data. Its bytes are cleared so that no old
		// mask remains, except when ORing, where an empty mask adds nothing.
		if (offset) {
			decode(getMaskBuffer(x, y, i), plane, offset, t, i);
		} else if (!orMask) {
			byte *dst = getMaskBuffer(x, y, i);
			for (int row = 0; row < rows; ++row, dst += _numStrips)
				*dst = 0;
		}
	}
}

void GdiHE::decodeMask(int x, int y, int width, int height, int stripnr, int numPlanes, const byte *const *planes,
                       bool transparent, byte flags) {
	// Every plane has the tagged header; there is no all-planes form.
	Gdi::decodeMask(x, y, width, height, stripnr, numPlanes, planes, transparent, flags & ~kDrawMaskOnAllPlanes);
}

// Restores rows top up to but not including bottom of one screen strip from the back buffer. An
// empty range returns before the dirty marks are touched.
void Gdi::resetBackground(int top, int bottom, int strip) {
	VirtScreen *vs = &_vm->_virtscr[kRoomScreen];
	if (top < 0)
		top = 0;
	if (bottom > vs->h)
		bottom = vs->h;
	if (top >= bottom)
		return;
	assert(0 <= strip && strip < _numStrips && "0 <= strip && strip < _numStrips");
	if (top < vs->dirtyTop[strip])
		vs->dirtyTop[strip] = (uint16)top;
	if (bottom > vs->dirtyBottom[strip])
		vs->dirtyBottom[strip] = (uint16)bottom;

	const int bpp = vs->format.bytesPerPixel;
	// strip counts on the screen, the buffer by room position: strip 2 with scrollX at 80 is
	// column 12 of the buffer. The dirty arrays above use the screen number.
	const size_t offset = (size_t)top * vs->pitch + (size_t)(strip + vs->scrollX / 8) * 8 * bpp;
	byte *front = (byte *)vs->pixels + offset;
	const byte *back = vs->backBuffer + offset;
	const bool lit = (_vm->getCurrentLights() & 2) != 0;
	// Without light or without a back buffer the column is cleared instead, with the NES passed on
	// as a special case.
	if (lit && vs->backBuffer)
		blit(front, vs->pitch, back, vs->pitch, 8, bottom - top, (byte)bpp);
	else
		clear8Col(front, vs->pitch, bottom - top, (byte)bpp, _vm->_game.platform == Common::kPlatformNES);
}

void Gdi::clearCharsetMask() {
	// The same plane size as in maskRowsFitting, spare rows included; the two must agree.
	const int planeBytes = _numStrips * (_vm->_roomHeight + 4);
	// Does nothing while the mask buffer is not loaded, so it can be called before a room has one.
	if (byte *mask = _vm->_res->isResourceLoaded(rtBuffer, 9) ? _vm->getResourceAddress(rtBuffer, 9) : nullptr)
		memset(mask, 0, (size_t)planeBytes);
}

} // namespace Quarn

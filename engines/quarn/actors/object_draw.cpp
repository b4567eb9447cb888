// Drawing the room's objects into the room strips over the background: which objects show,
// in which order, and which of their strips a partly refreshed screen needs; the queue of
// objects whose state changed; and version 6's blast objects, BOMP images drawn over the
// finished frame and erased before the next.

#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/bomp.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

#include <cstdio>
#include <cstring>

namespace Quarn {

// Turns the room's object list into pixels along two paths. updateObjectStates copies the global
// states into the list; drawRoomObjects then walks the list and drawRoomObject filters by state
// and parent chain, while the draw queue sends changed slots straight to drawObject, which clips
// to the visible strips, marks them dirty and hands the image to the gdi. Blast objects wait in a
// second queue: drawBlastObjects paints them and leaves the queue filled, because
// removeBlastObjects needs the same rectangles to bring the background back before it empties the
// queue.
void QuarnEngine::updateObjectStates() {
	for (RoomObject &o : _roomObjects) {
		// Version 0's objects of type 1 keep the state their list entry has.
		if (!o.number || (_game.version == 0 && (o.number >> 8) == 1))
			continue;
		if (_objectStateTable && o.number < _numGlobalObjects)
			o.state = _objectStateTable[o.number];
	}
}

// Finds the picture for a state inside an image block. With full block headers the picture is
// tagged IM plus two hex digits, so state 10 looks for IM0A; the two older layouts ignore the
// state and give the same picture for each. A null result means there is nothing to draw.
const byte *QuarnEngine::getObjectImage(const byte *obim, int state) const {
	if (_game.features & GF_OLD_BUNDLE)
		return obim;
	if (_game.features & GF_SMALL_HEADER)
		return obim + 8;
	// The range also keeps the tag at four characters, which with the closing zero just fill the
	// buffer.
	if (state < 0 || state > 16)
		return nullptr;
	char tag[5];
	snprintf(tag, sizeof(tag), "IM%02X", state);
	return const_cast<QuarnEngine *>(this)->findResource(makeTag(tag[0], tag[1], tag[2], tag[3]), obim);
}

void QuarnEngine::drawRoomObjects(int arg) {
	// Up to version 2 bit 3 of the state alone decides whether an object shows; later versions
	// accept any of the low four bits.
	const int mask = _game.version <= 2 ? 8 : 15;
	const int count = (int)_roomObjects.size();
	// This game's list is walked upwards and without the mask test; drawRoomObject still drops
	// state 0 and failed parents.
	if (_game.id == GID_SAMNMAX) {
		for (int slot = 1; slot <= count; ++slot)
			if (_roomObjects[slot - 1].number)
				drawRoomObject(slot, arg);
		return;
	}
	// The HE games draw their floating objects in a pass of their own, so they end on top.
	const int passes = _game.heversion ? 2 : 1;
	for (int pass = 0; pass < passes; ++pass) {
		// Going down from the last slot lets lower slots paint over higher ones within a pass.
		// findObject relies on this order: it searches from slot 1 up and so meets the upper
		// object first.
		for (int slot = count; slot >= 1; --slot) {
			const RoomObject &o = _roomObjects[slot - 1];
			if (passes == 2 && (o.flObjectIndex != 0) != (pass == 1))
				continue;
			if (o.number && (o.state & mask))
				drawRoomObject(slot, arg);
		}
	}
}

// Draws a slot only if its whole parent chain agrees: each parent's masked state must equal the
// parentState its child asks for. With mask 8, a child with parentState 8 shows while its parent's
// bit 3 is set, one with parentState 0 while it is clear.
void QuarnEngine::drawRoomObject(int slot, int arg) {
	const int count = (int)_roomObjects.size();
	if (slot <= 0 || slot > count)
		return;
	const RoomObject &o = _roomObjects[slot - 1];
	if (!o.number || !o.state)
		return;
	const int mask = _game.version <= 2 ? 8 : 15;
	// A chain longer than the list has a loop; such an object shows nowhere.
	const RoomObject *od = &o;
	for (int depth = 0; od->parent; ++depth) {
		if (od->parent > count || depth >= count)
			return;
		const RoomObject &parent = _roomObjects[od->parent - 1];
		if ((parent.state & mask) != od->parentState)
			return;
		od = &parent;
	}
	drawObject(slot, arg);
}

// Paints one slot without looking at its parents. Here arg picks the strips: 0 takes all visible
// ones, a positive value the first arg of them, a negative one the last -arg. With strips 10 to 49
// visible, arg 1 leaves strip 10 and arg -1 leaves strip 49.
void QuarnEngine::drawObject(int slot, int arg) {
	RoomObject &o = _roomObjects[slot - 1];
	if (!o.number)
		return;
	checkRange(0, o.number, _numGlobalObjects - 1, "object");

	// Cuts the height to a multiple of 8 in the list itself, so 43 becomes 40 for later readers
	// too.
	o.height &= 0xFFF8;
	if (o.width < 8)
		return;
	const int xpos = o.xPos / 8, ypos = o.yPos, width = o.width / 8, height = o.height;
	if (xpos > _lastVisibleStrip || xpos + width < _firstVisibleStrip)
		return;
	if (!o.obimOffset || !height)
		return;
	// A floating object's image lies in its own resource, not in the room.
	const byte *obim = getOBIMFromObject(o);
	const byte *image = obim ? getObjectImage(obim, o.state) : nullptr;
	if (!image)
		return;

	// When the background needs redrawing, edge strips alone are not enough, so the object is
	// drawn over its whole visible width.
	if (_bgNeedsRedraw)
		arg = 0;
	int first = 0, numstrip = 0;
	for (int a = 0; a < width; ++a) {
		const int strip = xpos + a;
		if (strip < _firstVisibleStrip || strip > _lastVisibleStrip)
			continue;
		if (arg > 0 && strip >= _firstVisibleStrip + arg)
			continue;
		if (arg < 0 && strip <= _lastVisibleStrip + arg)
			continue;
		setGfxUsageBit(strip, kUsageBitDirty);
		// The strips that pass the tests are contiguous, so the first one and a count describe
		// them to drawBitmap.
		if (!numstrip)
			first = strip;
		++numstrip;
	}
	if (!numstrip)
		return;

	byte flags = (byte)(o.drawFlags | kDrawObjectImage);
	if (_game.id == GID_SAMNMAX && objectHasClass(o.number, 22))
		flags |= kDrawMaskOnAllPlanes;

	// The 256-colour Indy 3 draws one picture of room 135 from a corrected copy.
	if (_game.id == GID_INDY3 && (_game.features & GF_V3_256COLORS) && (_game.features & GF_SMALL_HEADER) &&
	    _currentRoom == 135 && o.number == 324 && numstrip == width && enhancementEnabled(8)) {
		// The distance to object 325's image, the bytes held and the stored length must all match
		// before the picture is patched; otherwise it is drawn as it stands.
		const RoomObject *other = nullptr;
		for (const RoomObject &r : _roomObjects)
			if (r.number == 325)
				other = &r;
		uint32 held = 0;
		if (other && other->obimOffset == o.obimOffset + 6184 && _res->bytesHeldFrom(image, held) && held >= 6176 &&
		    READ_LE_UINT32(image) == 6146) {
			static const byte kFix[8] = {0x08, 0xAF, 0xE0, 0xC7, 0x47, 0xB8, 0xF1, 0x11};
			Common::Array<byte> copy;
			copy.resize(6181);
			// Three bytes at offset 123 give way to eight, so all that follows moves up by 5:
			// source byte 126 lands at 131.
			memcpy(copy.data(), image, 123);
			memcpy(copy.data() + 123, kFix, 8);
			memcpy(copy.data() + 131, image + 126, 6181 - 131);
			// The length and the table offsets of the strips after the first grow by the same 5.
			// The entry at byte 4 is left alone, as the first strip still starts where it did.
			WRITE_LE_UINT32(copy.data(), READ_LE_UINT32(copy.data()) + 5);
			for (int i = 8; i <= 4 * width; i += 4)
				WRITE_LE_UINT32(copy.data() + i, READ_LE_UINT32(copy.data() + i) + 5);
			_gdi->setDetachedImage(copy.data(), (uint32)copy.size());
			_gdi->drawBitmap(copy.data(), &_virtscr[kRoomScreen], first, ypos, width * 8, height, first - xpos,
			                 numstrip, flags);
			// The copy dies with this block, so the gdi must let go of it first.
			_gdi->setDetachedImage(nullptr, 0);
			return;
		}
	}

	_gdi->drawBitmap(image, &_virtscr[kRoomScreen], first, ypos, width * 8, height, first - xpos, numstrip, flags);
}

void QuarnEngine::addObjectToDrawQue(int slot) {
	if (_drawObjectQueNr >= kMaxDrawObjects)
		error("Draw Object Que overflow");
	_drawObjectQue[_drawObjectQueNr++] = (byte)slot;
}

// Entries are zeroed, not closed up, so positions in the queue stay valid; processDrawQue skips
// the zeros.
void QuarnEngine::removeObjectFromDrawQue(int slot) {
	for (int i = 0; i < _drawObjectQueNr; ++i)
		if (_drawObjectQue[i] == slot)
			_drawObjectQue[i] = 0;
}

void QuarnEngine::clearDrawObjectQue() {
	_drawObjectQueNr = 0;
	// This forgets pending blast objects without restoring the background under them, unlike
	// removeBlastObjects.
	if (_game.version == 6)
		_blastObjectQueuePos = 0;
}

void QuarnEngine::processDrawQue() {
	// Objects queued while the queue is drawn are drawn too.
	for (int i = 0; i < _drawObjectQueNr; ++i) {
		const int slot = _drawObjectQue[i];
		if (slot && slot <= (int)_roomObjects.size())
			drawObject(slot, 0);
	}
	_drawObjectQueNr = 0;
}

void QuarnEngine::markObjectRectAsDirty(int object) {
	++_drawWorkCounters[0];
	for (const RoomObject &o : _roomObjects) {
		if (o.number != object)
			continue;
		if (o.width) {
			const int first = MAX(o.xPos / 8, _firstVisibleStrip);
			// The end is exclusive: xPos 80 and width 24 give strips 10 to 12.
			const int end = MIN(o.xPos / 8 + o.width / 8, _lastVisibleStrip + 1);
			for (int strip = first; strip < end; ++strip) {
				if (strip >= 0 && strip < 410)
					setGfxUsageBit(strip, kUsageBitDirty);
				++_drawWorkCounters[1];
			}
		}
		// Set even for an object without width or outside the view. It also makes drawObject
		// ignore its arg.
		_bgNeedsRedraw = true;
		return;
	}
}

// Records a blast object; nothing is painted until drawBlastObjects. A number of 0 or less, or one
// not in the room's list, is dropped silently, and a zero width or height falls back to the
// object's own.
void QuarnEngine::enqueueObject(int number, int x, int y, int width, int height, int scaleX, int scaleY, int image,
                                int mode) {
	if (_blastObjectQueuePos >= kMaxBlastObjects)
		error("enqueueObject: overflow");
	if (number <= 0)
		return;
	const RoomObject *slot = nullptr;
	for (int i = (int)_roomObjects.size(); i >= 1 && !slot; --i)
		if (_roomObjects[i - 1].number == number)
			slot = &_roomObjects[i - 1];
	if (!slot)
		return;

	BlastObject &bo = _blastObjectQueue[_blastObjectQueuePos++];
	bo.number = (uint16)number;
	// _viewTop is added here once, so drawing and restoring share the same rectangle.
	bo.rect.top = (int16)(y + _viewTop);
	bo.rect.left = (int16)x;
	bo.rect.bottom = (int16)(bo.rect.top + (height ? height : slot->height));
	bo.rect.right = (int16)(x + (width ? width : slot->width));
	bo.scaleX = (uint16)scaleX;
	bo.scaleY = (uint16)scaleY;
	bo.image = (uint16)image;
	bo.mode = (uint16)mode;
}

void QuarnEngine::drawBlastObjects() {
	for (int i = 0; i < _blastObjectQueuePos; ++i)
		drawBlastObject(_blastObjectQueue[i]);
}

void QuarnEngine::drawBlastObject(const BlastObject &bo) {
	VirtScreen *vs = &_virtscr[kRoomScreen];
	checkRange(30, bo.number, _numGlobalObjects - 1, "blast object");

	const RoomObject *slot = nullptr;
	for (int i = (int)_roomObjects.size(); i >= 1 && !slot; --i)
		if (_roomObjects[i - 1].number == bo.number)
			slot = &_roomObjects[i - 1];
	if (!slot)
		error("drawBlastObject: getObjectIndex on BlastObject %d failed", bo.number);
	const byte *obim = slot->obimOffset ? getOBIMFromObject(*slot) : nullptr;
	if (!obim)
		error("BlastObject object %d image not found", bo.number);

	// An image number the object lacks falls back to image 1.
	const byte *img = getObjectImage(obim, bo.image);
	if (!img)
		img = getObjectImage(obim, 1);
	if (!img)
		return;
	const byte *bomp = findResourceData(makeTag('B', 'O', 'M', 'P'), img);
	if (!bomp)
		error("object %d is not a blast object", bo.number);
	// The payload as its block header gives it, never beyond the resource.
	uint32 size = READ_BE_UINT32(bomp - 4);
	// The stored length counts its own 8-byte header, so 508 means 500 bytes of payload. A length
	// below 8 gives 0 instead of wrapping round.
	size = size >= 8 ? MIN(size - 8, bytesHeldFrom(bomp)) : 0;
	if (size < kBompLinesOffset) {
		warning("drawBlastObject: the image of object %d is too short", bo.number);
		return;
	}

	BompDrawData bd;
	bd.dst = vs->getPixels(0, 0);
	bd.dstWidth = vs->w;
	bd.dstHeight = vs->h;
	bd.dstPitch = vs->pitch;
	bd.dstBytesPerPixel = (byte)vs->format.bytesPerPixel;
	bd.x = bo.rect.left;
	bd.y = bo.rect.top;
	bd.src = bomp + kBompLinesOffset;
	bd.srcSize = size - kBompLinesOffset;
	bd.srcWidth = READ_LE_UINT16(bomp + 2);
	bd.srcHeight = READ_LE_UINT16(bomp + 4);
	bd.scaleX = (byte)bo.scaleX;
	bd.scaleY = (byte)bo.scaleY;
	bd.maskPitch = _gdi->_numStrips;
	// The mode is kept only when both scales are 255; a scaled object is drawn with mode 0.
	bd.shadowMode = (bo.scaleX == 255 && bo.scaleY == 255) ? bo.mode : 0;
	bd.shadowPalette = _shadowPalette;
	bd.shadowPaletteSize = _shadowPalette ? 256 : 0;
	drawBomp(bd);

	markRectAsDirty(kRoomScreen, bd.x, bd.x + bd.srcWidth, bd.y, bd.y + bd.srcHeight, 0);
}

// Run this before the next frame's objects are enqueued, since it empties the whole queue.
void QuarnEngine::removeBlastObjects() {
	for (int i = 0; i < _blastObjectQueuePos; ++i)
		restoreBlastObjectRect(_blastObjectQueue[i].rect);
	_blastObjectQueuePos = 0;
}

void QuarnEngine::restoreBlastObjectRect(Common::Rect r) {
	if (r.right < r.left || r.bottom < r.top)
		return;
	VirtScreen *vs = &_virtscr[kRoomScreen];
	r.left = MAX<int16>(r.left, 0);
	r.top = MAX<int16>(r.top, 0);
	r.right = MIN<int16>(r.right, vs->w);
	r.bottom = MIN<int16>(r.bottom, vs->h);
	if (r.left >= r.right || r.top >= r.bottom)
		return;

	// The background is reset by whole strips, and the fine scroll can push the right edge into
	// one more: right 100 with scrollX 6 gives 106 / 8 = 13, not 12.
	const int last = MIN((r.right + (vs->scrollX & 7)) / 8, _gdi->_numStrips - 1);
	for (int strip = r.left / 8; strip <= last; ++strip)
		_gdi->resetBackground(r.top, r.bottom, strip);
	markRectAsDirty(kRoomScreen, r.left, r.right, r.top, r.bottom, kUsageBitRestored);
}

} // namespace Quarn

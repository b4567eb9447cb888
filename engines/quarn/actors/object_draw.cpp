// Drawing the room's objects into the room strips over the background: which objects show,
// in which order, and which of their strips a partly refreshed screen needs.

#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource.h"
#include "engines/quarn/util.h"

#include <cstdio>
#include <cstring>

namespace Quarn {

void QuarnEngine::updateObjectStates() {
	for (RoomObject &o : _roomObjects)
		if (o.number && _objectStateTable && o.number < _numGlobalObjects)
			o.state = _objectStateTable[o.number];
}

const byte *QuarnEngine::getObjectImage(const byte *obim, int state) const {
	if (_game.features & GF_OLD_BUNDLE)
		return obim;
	if (_game.features & GF_SMALL_HEADER)
		return obim + 8;
	if (state < 0 || state > 16)
		return nullptr;
	char tag[5];
	snprintf(tag, sizeof(tag), "IM%02X", state);
	return const_cast<QuarnEngine *>(this)->findResource(makeTag(tag[0], tag[1], tag[2], tag[3]), obim);
}

void QuarnEngine::drawRoomObjects(int arg) {
	const int mask = _game.version <= 2 ? 8 : 15;
	const int count = (int)_roomObjects.size();
	if (_game.id == GID_SAMNMAX) {
		for (int slot = 1; slot <= count; ++slot)
			if (_roomObjects[slot - 1].number)
				drawRoomObject(slot, arg);
		return;
	}
	// Floating objects are not built yet: every object is a room object, so the HE games'
	// second pass over floating objects has nothing to draw.
	for (int slot = count; slot >= 1; --slot) {
		const RoomObject &o = _roomObjects[slot - 1];
		if (o.number && (o.state & mask))
			drawRoomObject(slot, arg);
	}
}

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

void QuarnEngine::drawObject(int slot, int arg) {
	RoomObject &o = _roomObjects[slot - 1];
	if (!o.number)
		return;
	checkRange(0, o.number, _numGlobalObjects - 1, "object");

	o.height &= 0xFFF8;
	if (o.width < 8)
		return;
	const int xpos = o.xPos / 8, ypos = o.yPos, width = o.width / 8, height = o.height;
	if (xpos > _lastVisibleStrip || xpos + width < _firstVisibleStrip)
		return;
	if (!o.obimOffset || !height)
		return;
	const byte *room = roomData();
	const byte *image = getObjectImage(room + o.obimOffset, o.state);
	if (!image)
		return;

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
			memcpy(copy.data(), image, 123);
			memcpy(copy.data() + 123, kFix, 8);
			memcpy(copy.data() + 131, image + 126, 6181 - 131);
			WRITE_LE_UINT32(copy.data(), READ_LE_UINT32(copy.data()) + 5);
			for (int i = 8; i <= 4 * width; i += 4)
				WRITE_LE_UINT32(copy.data() + i, READ_LE_UINT32(copy.data() + i) + 5);
			_gdi->setDetachedImage(copy.data(), (uint32)copy.size());
			_gdi->drawBitmap(copy.data(), &_virtscr[kRoomScreen], first, ypos, width * 8, height, first - xpos,
			                 numstrip, flags);
			_gdi->setDetachedImage(nullptr, 0);
			return;
		}
	}

	_gdi->drawBitmap(image, &_virtscr[kRoomScreen], first, ypos, width * 8, height, first - xpos, numstrip, flags);
}

} // namespace Quarn

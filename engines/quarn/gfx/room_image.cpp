// The room picture: the mask buffer of a new room, and the per-frame redraw of the background
// strips that the camera uncovered or that something asked to be redrawn.

#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"

#include <cstring>

namespace Quarn {

namespace {

const uint32 kTagRMIM = makeTag('R', 'M', 'I', 'M');
const uint32 kTagRMIH = makeTag('R', 'M', 'I', 'H');

} // namespace

int QuarnEngine::getCurrentLights() {
	if (_game.version >= 6)
		return 10;
	return VAR(VAR_CURRENT_LIGHTS);
}

void QuarnEngine::initBGBuffers(int height) {
	Gdi &gdi = *_gdi;
	if (!gdi._numStrips)
		gdi.init();
	const byte *room = roomData();

	// A strip of the room area may run on into its four spare rows, no further.
	const int widest = 5 * _screenWidth;
	if (_roomWidth > widest)
		error("Room %d is %d pixels wide; at most %d fit its screen", _roomResource, _roomWidth, widest);

	if (_game.version <= 3) {
		gdi._numZBuffer = 2;
	} else if (_game.features & GF_SMALL_HEADER) {
		if (!_roomImageOffset)
			error("Room %d has no image", _roomResource);
		const byte *image = room + _roomImageOffset;
		// The 16-colour games give their images a 16-bit size.
		const bool sixteen = (_game.features & GF_16COLORS) != 0;
		uint32 held = 0;
		if (!_res->bytesHeldFrom(image, held) || held < (sixteen ? 2u : 4u))
			error("Room %d: its image holds no size", _roomResource);
		const uint32 imageSize = sixteen ? READ_LE_UINT16(image) : READ_LE_UINT32(image);
		if (imageSize == 0 || imageSize > held)
			error("Room %d: an image of %u bytes where %u are held", _roomResource, imageSize, held);
		int planes = 0;
		uint32 at = imageSize;
		while (planes < 3 && held - at >= 2) {
			const uint16 size = READ_LE_UINT16(image + at);
			if (!size)
				break;
			++planes;
			if (size > held - at)
				break;
			at += size;
		}
		gdi._numZBuffer = planes + 1;
	} else {
		const byte *from =
		    _game.heversion >= 70 ? getResourceAddress(rtRoomImage, _roomResource) : findResource(kTagRMIM, room);
		const byte *rmih = from ? findResource(kTagRMIH, from) : nullptr;
		if (!rmih || READ_BE_UINT32(rmih + 4) < 10)
			error("Room %d has no image header (RMIH)", _roomResource);
		const int count = READ_LE_UINT16(rmih + 8);
		if (count + 1 > kMaxMaskPlanes)
			error("Room %d declares %d z-planes; at most %d are possible", _roomResource, count, kMaxMaskPlanes - 1);
		gdi._numZBuffer = count + 1;
	}

	const int itemSize = gdi._numStrips * (height + 4);
	byte *mask = _res->createResource(rtBuffer, 9, (uint32)(gdi._numZBuffer * itemSize));
	memset(mask, 0, (size_t)gdi._numZBuffer * itemSize);
	for (int p = 0; p < kMaxMaskPlanes; ++p)
		gdi._maskPlaneOffsets[p] = (p < gdi._numZBuffer ? p : gdi._numZBuffer - 1) * itemSize;
}

byte *QuarnEngine::getMaskBuffer(int x, int y, int z) {
	return _gdi->getMaskBuffer((x + _virtscr[kRoomScreen].scrollX) / 8, y, z);
}

void QuarnEngine::redrawBgStrip(int start, int num) {
	// The oldest rooms are their own picture: their maps lie at offsets the header gives.
	const bool wholeRoom = _game.version <= 1;
	if (!_roomResource || (!_roomImageOffset && !wholeRoom))
		return;
	const int s = _firstVisibleStrip + start;
	for (int i = 0; i < num; ++i)
		setGfxUsageBit(s + i, kUsageBitDirty);
	const byte *base = _game.heversion >= 70 ? getResourceAddress(rtRoomImage, _roomResource) : roomData();
	if (!base)
		return;
	const byte *image = base + _roomImageOffset;
	// An empty image block is a room without a picture, as a missing one is.
	if (!(_game.features & GF_SMALL_HEADER) && READ_BE_UINT32(image + 4) <= 8)
		return;
	VirtScreen *vs = &_virtscr[kRoomScreen];
	_gdi->drawBitmap(image, vs, s, 0, _roomWidth, vs->h, s, num, 0);
}

void QuarnEngine::redrawBgStrips() {
	const int strips = _gdi->_numStrips;
	if (_game.version >= 4 && _game.version <= 6 && _game.id != GID_PASS && _camera.curX != _camera.lastX && _charset &&
	    _charset->_hasMask)
		stopTalk();

	if (!_fullRedraw && _bgNeedsRedraw) {
		for (int i = 0; i < strips; ++i)
			if (testGfxUsageBit(_firstVisibleStrip + i, kUsageBitDirty))
				redrawBgStrip(i, 1);
	}

	int direction = 0;
	bool full = _fullRedraw;
	if (!full) {
		// On the FM-Towns a one-strip move scrolls the layer smoothly to the uncovered strip.
		const bool towns = _townsScreen != nullptr;
		const int moved = _camera.curX - _camera.lastX;
		if (moved == 8) {
			if (towns)
				towns_feedScrollStrip(-1);
			else
				redrawBgStrip(strips - 1, 1);
			direction = -1;
		} else if (moved == -8) {
			if (towns)
				towns_feedScrollStrip(1);
			else
				redrawBgStrip(0, 1);
			direction = 1;
		} else if (moved != 0) {
			full = true;
		}
	}
	if (full) {
		if (_game.version != 6)
			_flashlight.isDrawn = false;
		_bgNeedsRedraw = false;
		redrawBgStrip(0, strips);
	}

	drawRoomObjects(direction);
	_bgNeedsRedraw = false;
}

} // namespace Quarn

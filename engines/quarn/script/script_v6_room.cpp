// The version-6 instructions that change rooms, map pseudo-rooms, set up the room's screen,
// scroll limits, palettes and effects, switch walk-box sets, steer the camera, load, lock and
// free resources, and read or fill screen pixels. They decode the stack and call the engine's
// own services.

#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v6.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

#include <climits>
#include <cstring>

namespace Quarn {

namespace {

const uint32 kTagBOXD = makeTag('B', 'O', 'X', 'D');
const uint32 kTagBOXM = makeTag('B', 'O', 'X', 'M');

} // namespace

void QuarnEngine_v6::o6_loadRoom() {
	// The mapper and the room byte hold 0 to 255; beyond, a room would silently be another.
	const int room = checkRange(0, pop(), 255, "o6_loadRoom: room");
	// Sam & Max: the actors of the car scene stop their animations on entering room 6.
	if (_game.id == GID_SAMNMAX && runningSlotNumber() == 65 && room == 6 && enhancementEnabled(0x20)) {
		for (int id : {2, 3, 10}) {
			Actor *a = derefActorSafe(id, "o6_animateActor");
			if (a && a->_animSpeed) {
				a->_animSpeed = 0;
				a->_animProgress = 0;
			}
		}
	}
	startScene(room, nullptr, 0);
	if (_game.heversion >= 61)
		setCameraAt(_camera.curX, 0);
	_fullRedraw = true;
}

void QuarnEngine_v6::o6_loadRoomWithEgo() {
	const int y = pop();
	const int x = pop();
	int32 room;
	const int object = popObjectAndRoom(&room);
	checkRange(0, room, 255, "o6_loadRoomWithEgo: room");

	Actor *ego = derefActor(VAR(VAR_EGO), "o6_loadRoomWithEgo");
	ego->putActor(0, 0, room);
	_egoPositioned = false;

	VAR(VAR_WALKTO_OBJ) = object;
	startScene(ego->_room, ego, object);
	VAR(VAR_WALKTO_OBJ) = 0;

	_camera.destX = _camera.curX = ego->_pos.x;
	setCameraFollows(ego, _game.heversion >= 60);
	_fullRedraw = true;

	if (x != -1 && x != 0x7FFFFFFF)
		ego->startWalkActor(x, y, -1);
}

void QuarnEngine_v6::o6_pseudoRoom() {
	int32 list[100];
	const int count = popArgumentList(list, 100);
	const int value = checkRange(0, pop(), 255, "o6_pseudoRoom: room");
	for (int i = 0; i < count; ++i)
		if (list[i] > 127)
			_resourceMapper[list[i] & 0x7F] = (byte)value;
}

void QuarnEngine_v6::o6_roomOps() {
	const int sub = fetchScriptByte();
	switch (sub) {
		case 172: { // scroll limits
			const int max = pop();
			const int min = pop();
			const int half = _screenWidth / 2;
			const int right = _roomWidth - half;
			VAR(VAR_CAMERA_MIN_X) = MIN(MAX(min, half), right);
			VAR(VAR_CAMERA_MAX_X) = MIN(MAX(max, half), right);
			break;
		}
		case 174: { // the rows of the room area
			const int bottom = pop();
			const int top = pop();
			checkRange(0, top, _screenHeight, "o6_roomOps: 174: top row");
			checkRange(top, bottom, _screenHeight, "o6_roomOps: 174: bottom row");
			initScreens(top, bottom);
			break;
		}
		case 175: {
			const int index = pop();
			const int b = pop();
			const int g = pop();
			const int r = pop();
			setPalColor(index, r, g, b);
			break;
		}
		case 176:
			setShake(true);
			break;
		case 177:
			setShake(false);
			break;
		case 179: {
			const int end = pop();
			const int start = pop();
			const int scale = pop();
			darkenPalette(scale, scale, scale, start, end);
			break;
		}
		case 180: { // save or load the temporary state
			const int slot = pop();
			const int flag = pop();
			_saveTemporaryState = true;
			_saveLoadSlot = (byte)slot;
			_saveLoadFlag = (byte)flag;
			if (_game.id == GID_TENTACLE)
				_saveSoundState = (byte)slot != 0 ? 1 : 0;
			break;
		}
		case 181: {
			const int effects = pop();
			if (effects == 0) {
				fadeIn(_newEffect);
			} else {
				_switchRoomEffect = effects & 0xFF;
				_switchRoomEffect2 = (effects >> 8) & 0xFF;
			}
			break;
		}
		case 182:
		case 183: {
			const int end = pop();
			const int start = pop();
			const int b = pop();
			const int g = pop();
			const int r = pop();
			if (sub == 182)
				darkenPalette(r, g, b, start, end);
			else
				setShadowPalette(r, g, b, start, end, 0, 256);
			break;
		}
		case 184:
			error("save string not implemented");
			break;
		case 185:
			error("load string not implemented");
			break;
		case 186: {
			const int time = pop();
			const int end = pop();
			const int start = pop();
			const int resource = pop();
			palManipulateInit(resource, start, end, time);
			break;
		}
		case 187: { // a colour cycle's speed
			// Beyond this the product below would not fit; a negative delay means nothing.
			const int delay = checkRange(0, pop(), INT_MAX / 76, "o6_roomOps: 187: delay");
			const int cycle = checkRange(1, pop(), 16, "o6_roomOps: 187: color cycle");
			_colorCycle[cycle - 1].delay = (uint16)(delay ? 0x4000 / (delay * 76) : 0);
			break;
		}
		case 213: {
			const int palette = pop();
			// Sam & Max's script 64 asks for the palette again: refresh it, keep it.
			if (_game.id == GID_SAMNMAX && runningSlotNumber() == 64 && enhancementEnabled(0x2))
				setDirtyColors(0, 255);
			else
				setCurrentPalette(palette);
			break;
		}
		default:
			error("o6_roomOps: default case %d", sub);
	}
}

void QuarnEngine_v6::o6_setBoxFlags() {
	const int value = pop();
	int32 boxes[65];
	const int count = popArgumentList(boxes, 65);
	for (int i = count - 1; i >= 0; --i)
		setBoxFlags(boxes[i], value);
}

void QuarnEngine_v6::o6_createBoxMatrix() {
	createBoxMatrix();
	// The actors stand again on the boxes as they now are.
	refreshActorsInRoom();
}

void QuarnEngine_v6::copyBoxSetBlock(int set, uint32 tag, int matrix, const char *what) {
	const byte *room = getResourceAddress(rtRoom, _roomResource);
	if (!room)
		error("QuarnEngine_v6::o6_setBoxSet: Can't find %s for set %d", what, set);
	ResourceIterator it(room, bytesHeldFrom(room), false);
	const byte *block = nullptr;
	for (int i = 0; i < set; ++i)
		if (!(block = it.findNext(tag)))
			error("QuarnEngine_v6::o6_setBoxSet: Can't find %s for set %d", what, set);
	// The iterator has kept the block inside the room; its header must fit inside the block.
	const uint32 size = READ_BE_UINT32(block + 4);
	if (size < 8)
		error("QuarnEngine_v6::o6_setBoxSet: the %s block of set %d is %u bytes, less than its header", what, set,
		      size);
	const uint32 offset = (uint32)(block - room) + 8;
	byte *dst = _res->createResource(rtMatrix, (ResId)matrix, size - 8);
	if (!dst)
		error("QuarnEngine_v6::o6_setBoxSet: no room for matrix %d", matrix);
	// The creation may have moved the room: find it again.
	memcpy(dst, getResourceAddress(rtRoom, _roomResource) + offset, size - 8);
}

void QuarnEngine_v6::o6_setBoxSet() {
	const int set = pop() - 1;
	if (set < 1)
		error("QuarnEngine_v6::o6_setBoxSet: Can't find dboxes for set %d", set);
	copyBoxSetBlock(set, kTagBOXD, 2, "dboxes");
	copyBoxSetBlock(set, kTagBOXM, 1, "mboxes");
	refreshActorsInRoom();
}

void QuarnEngine_v6::o6_panCameraTo() {
	panCameraTo(pop(), 0);
}

void QuarnEngine_v6::o6_actorFollowCamera() {
	actorFollowCamera(pop());
}

void QuarnEngine_v6::o6_setCameraAt() {
	setCameraNormalAt(pop());
}

void QuarnEngine_v6::o6_resourceRoutines() {
	static const ResType kTypes[] = {rtScript, rtSound, rtCostume, rtRoom};
	const int sub = fetchScriptByte();
	if (sub == 116)
		error("clear heap not working yet");
	if (sub == 119) {
		int32 room;
		const int object = popObjectAndRoom(&room);
		loadFlObject(object, room);
		return;
	}
	if (sub < 100 || sub > 118)
		error("o6_resourceRoutines: default case %d", sub);
	const int n = pop();
	if (sub == 117) {
		loadCharset(n);
		return;
	}
	if (sub == 118) {
		nukeCharset(n);
		return;
	}
	const ResType type = kTypes[(sub - 100) % 4];
	switch ((sub - 100) / 4) {
		case 0:
			ensureResourceLoaded(type, n);
			break;
		case 1: // the first to be freed
			_res->setResourceCounter(type, (ResId)n, 127);
			break;
		case 2:
		case 3: {
			// Local scripts live in their room.
			if (type == rtScript && n >= _numGlobalScripts)
				break;
			const int index = type == rtRoom && n > 127 ? _resourceMapper[n & 0x7F] : n;
			if (sub <= 111)
				_res->lock(type, (ResId)index);
			else
				_res->unlock(type, (ResId)index);
			break;
		}
	}
}

void QuarnEngine_v6::o6_getPixel() {
	int x, y;
	if (_game.heversion == 61 || _game.heversion == 62) {
		x = pop();
		y = pop();
	} else {
		y = pop();
		x = pop();
	}
	VirtScreen *vs = findVirtScreen(y);
	if (!vs || x < 0 || x >= _screenWidth) {
		push(-1);
		return;
	}
	// A screen narrower than the window, or the banner that stands for every row, has no
	// pixel there.
	const int column = x + vs->scrollX, row = y - vs->top;
	if (!vs->getPixels() || column >= vs->w || row < 0 || row >= vs->h) {
		push(-1);
		return;
	}
	push(*((const byte *)vs->getPixels() + row * vs->pitch + column));
}

void QuarnEngine_v6::o6_drawBox() {
	const int color = pop();
	const int y2 = pop();
	const int x2 = pop();
	const int y = pop();
	const int x = pop();
	drawBox(x, y, x2, y2, color);
}

} // namespace Quarn

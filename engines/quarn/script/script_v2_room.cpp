// The version-1 and version-2 instructions that enter rooms with the player character, set a
// room's scroll limits and colours, switch the lights, move the camera, keep resources and set
// the cursor and user input.

#include "common/util.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v2.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/script/vars.h"

namespace Quarn {

// Turns script operands given in character cells or packed bytes into room, camera, light,
// resource and cursor state. Entering a room with the player places the actor, starts the scene,
// moves the actor to the object's point and only then sets the camera, as each step uses the
// position left by the one before. Changes to the palette or lights set _fullRedraw so that the
// whole picture follows them.
void QuarnEngine_v2::o2_loadRoomWithEgo() {
	const int object = getVarOrDirectWord(0x80);
	const int room = getVarOrDirectByte(0x40);
	Actor *a = derefActor(VAR(VAR_EGO), "o2_loadRoomWithEgo");
	if (_game.id == GID_MANIAC && _game.platform != Common::kPlatformNES) {
		const Common::Point p = a->getRealPos();
		a->putActor(p.x, p.y, room);
	} else {
		a->putActor(0, 0, room);
	}
	_egoPositioned = false;
	// Signed bytes let 0xFF arrive as -1, which means no walk after the entry. Both are read
	// before startScene, while the script pointer still stands at the operands.
	const int x = (int8)fetchScriptByte();
	const int y = (int8)fetchScriptByte();

	startScene(a->_room, a, object);

	int ox = 0, oy = 0, dir = 0;
	getObjectXYPos(object, ox, oy, dir);
	const AdjustBoxResult r = a->adjustXYToBeInBox(ox, oy);
	a->putActor(r.x, r.y, _currentRoom);
	// The object's direction is turned half round for the actor.
	a->setDirection(dir + 180);

	const Common::Point p = a->getRealPos();
	_camera.destX = _camera.curX = (int16)p.x;
	setCameraAt(p.x, p.y);
	setCameraFollows(a, false);

	_fullRedraw = true;
	resetSentence();

	if (x >= 0 && y >= 0)
		a->startWalkActor(x, y, -1);
	runScript(5, false, false, nullptr);
}

void QuarnEngine_v2::o2_roomOps() {
	int a = getVarOrDirectByte(0x80);
	int b = getVarOrDirectByte(0x40);
	// The sub-opcode replaces _opcode only after a and b are read, because their masks test the
	// flags of the outer opcode.
	_opcode = fetchScriptByte();
	switch (_opcode & 0x1F) {
		case 1: {
			const int half = _screenWidth / 2;
			// The limits keep half a screen on either side of the camera. In a room 640 wide on a
			// screen 320 wide, an operand of 5 gives 40, which is raised to 160, and nothing goes
			// above 480.
			a = MIN(MAX(a * 8, half), _roomWidth - half);
			b = MIN(MAX(b * 8, half), _roomWidth - half);
			VAR(VAR_CAMERA_MIN_X) = a;
			VAR(VAR_CAMERA_MAX_X) = b;
			break;
		}
		case 2:
			// Version 1 takes two colours for entries 1 and 2 and fixes entry 0; elsewhere b is
			// the entry and a its colour.
			if (_game.version == 1) {
				_roomPalette[0] = 255;
				_roomPalette[1] = (byte)a;
				_roomPalette[2] = (byte)b;
			} else {
				_roomPalette[b & 0xFF] = (byte)a;
			}
			_fullRedraw = true;
			break;
		default:
			break;
	}
}

void QuarnEngine_v2::o2_lights() {
	const int a = getVarOrDirectByte(0x80);
	const int b = fetchScriptByte();
	const int mode = fetchScriptByte();
	if (mode == 0) {
		int lights = a;
		if (_game.id == GID_MANIAC && _game.version == 1 && _game.platform != Common::kPlatformNES)
			lights = a == 2 ? 11 : a == 1 ? 4 : 0;
		VAR(VAR_CURRENT_LIGHTS) = lights;
	} else if (mode == 1) {
		_flashlight.xStrips = (uint16)a;
		_flashlight.yStrips = (uint16)b;
	}
	_fullRedraw = true;
}

void QuarnEngine_v2::o2_setCameraAt() {
	setCameraNormalAt(getVarOrDirectByte(0x80) * 8);
}

void QuarnEngine_v2::o2_panCameraTo() {
	panCameraTo(getVarOrDirectByte(0x80) * 8, 0);
}

void QuarnEngine_v2::o2_resourceRoutines() {
	const int resid = getVarOrDirectByte(0x80);
	const int sub = fetchScriptByte();
	if (sub > 0x6F || (sub & 0x0F) == 0)
		return;
	ResType type;
	switch (sub >> 4) {
		case 2:
			type = rtCostume;
			break;
		case 3:
			type = rtRoom;
			break;
		case 5:
			type = rtScript;
			break;
		case 6:
			type = rtSound;
			break;
		default:
			return;
	}
	// Maniac Mansion's script 9 leaves sound 1 as it is.
	if (_game.id == GID_MANIAC && _game.version == 2 && currentSlotNumber() == 9 && type == rtSound && resid == 1)
		return;
	const int action = sub & 0x0F;
	// The high digit of sub has chosen the type; the low digit chooses the action. 1 loads, other
	// odd digits lock and even ones unlock: 0x61 loads a sound, 0x23 locks a costume and 0x54
	// unlocks a script.
	if (action == 1)
		ensureResourceLoaded(type, resid);
	else if (action & 1)
		_res->lock(type, (ResId)resid);
	else
		_res->unlock(type, (ResId)resid);
}

void QuarnEngine_v2::o2_cursorCommand() {
	const int value = getVarOrDirectWord(0x80);
	// The low byte sets the cursor state unless it is 0, and the high byte goes to the user state:
	// 0x0FC8 gives cursor state 200 and user state 0x0F, the pair that o2_cutscene sets.
	if (value & 0xFF)
		VAR(VAR_CURSORSTATE) = value & 0xFF;
	applyUserState((value >> 8) & 0xFF);
}

} // namespace Quarn

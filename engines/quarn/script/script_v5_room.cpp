// The version-5 instructions that change rooms, set up a room's screen, palette, lights and
// walk boxes, steer the camera, load, lock and free resources, keep a text in a file of the
// save folder, and restart, pause or quit. The version-3 and version-4 tables keep them.

#include "common/debug.h"
#include "common/savefile.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/players/player_towns.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v5.h"
#include "engines/quarn/util.h"

#include <climits>

namespace Quarn {

int QuarnEngine_v5::checkRoomNumber(int room, const char *desc) {
	// The mapper and the room byte hold 0 to 255; beyond, a room would silently be another.
	return checkRange(0, room, 255, desc);
}

void QuarnEngine_v5::o5_loadRoom() {
	int room = checkRoomNumber(getVarOrDirectByte(0x80), "o5_loadRoom: room");
	if (_game.id == GID_ATLANTIS && room == 1 && getObjectOwner(23) == 1 && enhancementEnabled(0x2) &&
	    _objectStateTable && _numGlobalObjects > 25) {
		_objectStateTable[24] = 1;
		_objectStateTable[25] = 1;
	}
	if (_game.id == GID_LOOM && _game.version == 3 && room == 29 && currentSlotNumber() == 112 &&
	    enhancementEnabled(0x8)) {
		const Actor *ego = derefActorSafe(VAR(VAR_EGO), "o5_loadRoom");
		if (ego && ego->_costume != 1)
			room = 68;
	}
	if (!(_game.features & GF_SMALL_HEADER) || room != _currentRoom)
		startScene(room, nullptr, 0);
	if (_game.version <= 6 || _game.id == GID_FT)
		_fullRedraw = true;
}

void QuarnEngine_v5::o5_loadRoomWithEgo() {
	const int object = getVarOrDirectWord(0x80);
	const int room = checkRoomNumber(getVarOrDirectByte(0x40), "o5_loadRoomWithEgo: room");

	Actor *a = derefActor(VAR(VAR_EGO), "o5_loadRoomWithEgo");
	a->putActor(a->_pos.x, a->_pos.y, room);
	const int oldFacing = a->_facing;
	_egoPositioned = false;
	// Always immediate, whatever the opcode's bits say.
	const int x = (int16)fetchScriptWordSigned();
	const int y = (int16)fetchScriptWordSigned();

	VAR(VAR_WALKTO_OBJ) = object;
	startScene(a->_room, a, object);
	VAR(VAR_WALKTO_OBJ) = 0;

	if (_game.version <= 4) {
		if (whereIsObject(object) != WIO_ROOM)
			error("o5_loadRoomWithEgo: Object %d is not in room %d", object, _currentRoom);
		if (!_egoPositioned) {
			int ox, oy, dir;
			getObjectXYPos(object, ox, oy, dir);
			a->putActor(ox, oy, _currentRoom);
			if (a->_facing == oldFacing)
				a->turnToDirection((dir + 180) % 360);
		}
		a->_moving = 0;
	}

	const int scaleX = _game.version < 3 ? 8 : 1;
	_camera.destX = _camera.curX = (int16)(a->_pos.x * scaleX);
	if ((_game.id == GID_ZAK || _game.id == GID_LOOM) && _game.platform == Common::kPlatformFMTowns)
		setCameraAt(a->_pos.x * scaleX, a->_pos.y * (_game.version < 3 ? 2 : 1));
	setCameraFollows(a, false);
	_fullRedraw = true;

	if (x != -1)
		a->startWalkActor(x, y, -1);
}

void QuarnEngine_v5::o5_pseudoRoom() {
	const int room = fetchScriptByte();
	int b;
	while ((b = fetchScriptByte()) != 0)
		if (b & 0x80)
			_resourceMapper[b & 0x7F] = (byte)room;
}

void QuarnEngine_v5::o5_roomOps() {
	// Version 3 reads the two operands of sub-opcodes 1 to 4 before the sub-opcode itself.
	const bool operandsFirst = _game.version == 3 && _game.platform != Common::kPlatformPCEngine;
	int a = 0, b = 0;
	if (operandsFirst) {
		a = getVarOrDirectWord(0x80);
		b = getVarOrDirectWord(0x40);
	}
	_opcode = fetchScriptByte();
	const int sub = _opcode & 0x1F;
	auto readPair = [&] {
		if (!operandsFirst) {
			a = getVarOrDirectWord(0x80);
			b = getVarOrDirectWord(0x40);
		}
	};
	const bool smallHeader = (_game.features & GF_SMALL_HEADER) != 0;

	switch (sub) {
		case 1: { // the camera's scroll limits
			readPair();
			const int half = _screenWidth / 2;
			VAR(VAR_CAMERA_MIN_X) = MIN(MAX(a, half), _roomWidth - half);
			VAR(VAR_CAMERA_MAX_X) = MIN(MAX(b, half), _roomWidth - half);
			break;
		}
		case 2: // a room colour of the small-header games
			readPair();
			if (!smallHeader)
				error("room-color is no longer a valid command");
			checkRange(0, a, 256, "o5_roomOps: 2: room color slot");
			checkRange(0, b, 255, "o5_roomOps: 2: room color index");
			_roomPalette[b] = (byte)a;
			_fullRedraw = true;
			break;
		case 3: // the rows of the room area
			readPair();
			checkRange(0, a, _screenHeight, "o5_roomOps: 3: top row");
			checkRange(a, b, _screenHeight, "o5_roomOps: 3: bottom row");
			initScreens(a, b);
			break;
		case 4:
			if (smallHeader) { // a shadow colour
				readPair();
				checkRange(0, a, 256, "o5_roomOps: 4: room color slot");
				checkRange(0, b, 255, "o5_roomOps: 4: room color index");
				if (_shadowPalette)
					_shadowPalette[b] = (byte)a;
				if (_renderMode == Common::kRenderMacintoshBW)
					_fullRedraw = true;
				else
					setDirtyColors(b, b);
			} else { // a palette entry
				const int r = getVarOrDirectWord(0x80);
				const int g = getVarOrDirectWord(0x40);
				const int bl = getVarOrDirectWord(0x20);
				_opcode = fetchScriptByte();
				const int index = checkRange(0, getVarOrDirectByte(0x80), 255, "o5_roomOps: 4: palette index");
				// The light of room 76 keeps the colour the room's palette gives it.
				if (!(_game.id == GID_MONKEY && _currentRoom == 76 && index == 3 && enhancementEnabled(0x8)))
					setPalColor(index, r, g, bl);
			}
			break;
		case 5:
			setShake(true);
			break;
		case 6:
			setShake(false);
			break;
		case 7: { // a scale slot
			const int scale1 = getVarOrDirectByte(0x80);
			const int y1 = getVarOrDirectByte(0x40);
			_opcode = fetchScriptByte();
			const int scale2 = getVarOrDirectByte(0x80);
			const int y2 = getVarOrDirectByte(0x40);
			_opcode = fetchScriptByte();
			const int slot = getVarOrDirectByte(0x40);
			setScaleSlot(slot - 1, 0, y1, scale1, 0, y2, scale2);
			break;
		}
		case 8: { // darken a range of colours evenly
			const int scale = getVarOrDirectByte(0x80);
			const int start = checkRange(0, getVarOrDirectByte(0x40), 255, "o5_roomOps: 8: start color");
			const int end = checkRange(0, getVarOrDirectByte(0x20), 255, "o5_roomOps: 8: end color");
			darkenPalette(scale, scale, scale, start, end);
			break;
		}
		case 9: { // save or load the temporary state
			_saveLoadFlag = (byte)getVarOrDirectByte(0x80);
			getVarOrDirectByte(0x40); // the slot: always the temporary one
			_saveLoadSlot = 99;
			_saveTemporaryState = true;
			break;
		}
		case 10:
			roomOpsScreenEffect(getVarOrDirectWord(0x80));
			break;
		case 11:   // darken a range of colours
		case 12: { // the shadow palette
			const int r = getVarOrDirectWord(0x80);
			const int g = getVarOrDirectWord(0x40);
			const int bl = getVarOrDirectWord(0x20);
			_opcode = fetchScriptByte();
			const char *startName = sub == 11 ? "o5_roomOps: 11: start color" : "o5_roomOps: 12: start color";
			const char *endName = sub == 11 ? "o5_roomOps: 11: end color" : "o5_roomOps: 12: end color";
			const int start = checkRange(0, getVarOrDirectByte(0x80), 255, startName);
			const int end = checkRange(0, getVarOrDirectByte(0x40), 255, endName);
			if (sub == 11)
				darkenPalette(r, g, bl, start, end);
			else
				setShadowPalette(r, g, bl, start, end, 0, 256);
			break;
		}
		case 13:
			roomOpsSaveOrLoadString(true);
			break;
		case 14:
			roomOpsSaveOrLoadString(false);
			break;
		case 15: { // a palette fade
			const int resource = getVarOrDirectByte(0x80);
			_opcode = fetchScriptByte();
			const int start = checkRange(0, getVarOrDirectByte(0x80), 255, "o5_roomOps: 15: start color");
			// The last entry changed is end - 1.
			const int end = checkRange(0, getVarOrDirectByte(0x40), 256, "o5_roomOps: 15: end color");
			_opcode = fetchScriptByte();
			const int time = getVarOrDirectByte(0x80);
			palManipulateInit(resource, start, end, time);
			break;
		}
		case 16: { // a colour cycle's speed
			const int cycle = checkRange(1, getVarOrDirectByte(0x80), 16, "o5_roomOps: 16: color cycle");
			// Beyond this the product below would not fit; a negative delay means nothing.
			const int delay = checkRange(0, getVarOrDirectByte(0x40), INT_MAX / 76, "o5_roomOps: 16: delay");
			_colorCycle[cycle - 1].delay = (uint16)(delay ? 0x4000 / (delay * 76) : 0);
			break;
		}
		default:
			error("o5_roomOps: unknown subopcode %d", sub);
	}
}

void QuarnEngine_v5::roomOpsScreenEffect(int effect) {
	if (_game.platform == Common::kPlatformFMTowns) {
		switch (effect) {
			case 8:
			case 9:
			case 10:
			case 11:
			case 12:
			case 13:
			case 16:
			case 17:
			case 18:
			case 19:
			case 20:
			case 21:
			case 22:
			case 30:
				roomOpsTownsDisplay(effect);
				return;
			default:
				break;
		}
	}
	if (effect == 0) {
		fadeIn(_newEffect);
		return;
	}
	_switchRoomEffect = effect & 0xFF;
	_switchRoomEffect2 = (effect >> 8) & 0xFF;
}

void QuarnEngine_v5::roomOpsTownsDisplay(int control) {
	VirtScreen &vs = _virtscr[kRoomScreen];
	switch (control) {
		case 8: // the whole room area again
			towns_drawStripToScreen(&vs, 0, vs.top, 0, 0, vs.w, vs.h);
			towns_refreshLayers();
			break;
		case 9:
		case 10:
		case 12:
		case 13: {
			static const byte kMasks[] = {2, 3, 0, 0, 1};
			_townsActiveLayerFlags = kMasks[control - 9];
			towns_toggleLayers(_townsActiveLayerFlags);
			break;
		}
		case 11:
			towns_clearLayer(1);
			break;
		case 16:
			_townsScreenFlags |= 2;
			break;
		case 17:
			_townsScreenFlags &= ~2;
			break;
		case 18: { // the text over the room area
			const int m = _textSurfaceMultiplier;
			_textSurface.fillRect(
			    Common::Rect(0, (int16)(vs.top * m), (int16)_textSurface.w, (int16)((vs.top + vs.h) * m)), 0);
			break;
		}
		case 19:
			_townsScreenFlags |= 1;
			break;
		case 20:
			_townsScreenFlags &= ~1;
			break;
		case 21:
			_townsOverrideShadowColor = true;
			break;
		case 22:
			_townsOverrideShadowColor = false;
			break;
		case 30:
			_townsDarkestTextColor = 3;
			break;
		default:
			break;
	}
}

void QuarnEngine_v5::roomOpsSaveOrLoadString(bool save) {
	const char *what = save ? "SO_SAVE_STRING" : "SO_LOAD_STRING";
	const int string = getVarOrDirectByte(0x80);
	// The name in the code only names the file in messages; the file is the target's own. It
	// is kept on the stack, so an unsupported name's fatal end leaves nothing behind.
	char codeName[64];
	size_t nameLength = 0;
	byte c;
	while ((c = fetchScriptByte()) != 0)
		if (nameLength + 1 < sizeof(codeName))
			codeName[nameLength++] = (char)c;
	codeName[nameLength] = 0;
	if (_game.id != GID_ATLANTIS && _game.id != GID_MONKEY && _game.id != GID_MONKEY2)
		error("%s: Unsupported filename %s", what, codeName);

	const Common::String fileName = _targetName + (_game.id == GID_ATLANTIS ? ".iq" : ".cfg");
	if (!isPlainFileName(fileName)) {
		warning("%s: %s is not a plain file name of the save folder", what, fileName.c_str());
		return;
	}

	if (save) {
		const byte *text = getStringAddress(string);
		if (!text) {
			warning("%s: string %d does not exist", what, string);
			return;
		}
		const int length = resourceStringLength(text) + 1;
		Common::ScopedPtr<Common::OutSaveFile> out(_saveFileMan->openForSaving(fileName, true));
		if (!out)
			return;
		out->write(text, (uint32)length);
		out->finalize();
		if (out->err()) {
			warning("%s: could not write %s", what, fileName.c_str());
			return;
		}
		VAR(VAR_SOUNDRESULT) = 0;
		return;
	}

	Common::ScopedPtr<Common::InSaveFile> in(_saveFileMan->openForLoading(fileName));
	if (!in)
		return;
	const int64 size = in->size();
	if (size < 0 || size >= INT_MAX) {
		warning("%s: %s is too large for a string", what, fileName.c_str());
		return;
	}
	Common::Array<byte> text;
	text.resize((uint)size + 1);
	const uint32 got = in->read(text.data(), (uint32)size);
	if (got != (uint32)size || in->err()) {
		warning("%s: read %u of the %d bytes of %s", what, got, (int)size, fileName.c_str());
		return;
	}
	text[(uint)size] = 0;
	storeStringResource(rtString, string, text.data());
}

void QuarnEngine_v5::o5_resourceRoutines() {
	static const ResType kTypes[] = {rtScript, rtSound, rtCostume, rtRoom};
	_opcode = fetchScriptByte();
	// The byte itself, not its low bits: 0x91 reads its operand.
	if (_opcode == 0x11)
		return;
	const int id = getVarOrDirectByte(0x80);
	if (_game.platform != Common::kPlatformFMTowns && (_opcode & 0x20))
		error("Oops, this shouldn't happen: o5_resourceRoutines opcode %d", _opcode);
	const bool loomPCE = _game.id == GID_LOOM && _game.platform == Common::kPlatformPCEngine;
	// The PC-Engine Loom has no sound resources to load or free.
	if (loomPCE && (_opcode & 0x3B) == 2)
		return;

	const int sub = _opcode & 0x3F;
	// Rooms above 127 are pseudo-rooms of the mapper.
	auto room = [&] {
		const int r = checkRoomNumber(id, "o5_resourceRoutines: room");
		return r > 127 ? _resourceMapper[r - 128] : r;
	};
	switch (sub) {
		case 1:
		case 2:
		case 3:
			ensureResourceLoaded(kTypes[sub - 1], id);
			break;
		case 4: {
			const int mapped = room();
			ensureResourceLoaded(rtRoom, id);
			if (_game.version == 3 && mapped != _currentRoom)
				_res->setResourceCounter(rtRoom, (ResId)mapped, 1);
			break;
		}
		case 5:
		case 6:
		case 7:
		case 8:
			if (_game.id == GID_ZAK && _game.platform == Common::kPlatformFMTowns)
				error("o5_resourceRoutines %d should not occur in Zak256", sub);
			// The next to be freed.
			_res->setResourceCounter(kTypes[sub - 5], (ResId)(sub == 8 ? room() : id), 0x7F);
			break;
		case 9:
		case 10:
		case 11:
		case 12:
		case 13:
		case 14:
		case 15:
		case 16: { // lock 9 to 12, unlock 13 to 16
			const ResType type = kTypes[(sub - 9) % 4];
			// Local scripts live in their room; the PC-Engine Loom has no sound resources.
			if ((type == rtScript && id >= _numGlobalScripts) || (type == rtSound && loomPCE))
				break;
			const ResId index = (ResId)(type == rtRoom ? room() : id);
			if (sub <= 12)
				_res->lock(type, index);
			else
				_res->unlock(type, index);
			break;
		}
		case 17:
			break;
		case 18:
			loadCharset(id);
			break;
		case 19:
			nukeCharset(id);
			break;
		case 20:
			loadFlObject(getVarOrDirectWord(0x40), id);
			break;
		case 32:
		case 33:
			debug(1, "o5_resourceRoutines %d not yet handled (script %d)", sub,
			      _currentScript != 0xFF ? (int)_slots[_currentScript].number : -1);
			break;
		case 35: { // the CD's volume pair
			const int left = getVarOrDirectByte(0x40);
			if (_townsPlayer)
				_townsPlayer->setVolumeCD(left, id);
			break;
		}
		case 36: { // a sound's volume pair
			const int left = getVarOrDirectByte(0x40);
			const int right = fetchScriptByte();
			if (_townsPlayer)
				_townsPlayer->setSoundVolume(id, left, right);
			break;
		}
		case 37: { // a sound's note
			const int note = getVarOrDirectByte(0x40);
			if (_townsPlayer)
				_townsPlayer->setSoundNote(id, note);
			break;
		}
		default:
			error("o5_resourceRoutines: default case %d", sub);
	}
}

void QuarnEngine_v5::o5_setCameraAt() {
	setCameraNormalAt(getVarOrDirectWord(0x80));
}

void QuarnEngine_v5::o5_panCameraTo() {
	panCameraTo(getVarOrDirectWord(0x80), 0);
}

void QuarnEngine_v5::o5_lights() {
	const int level = getVarOrDirectByte(0x80);
	const int height = fetchScriptByte();
	const int mode = fetchScriptByte();
	if (mode == 0) {
		VAR(VAR_CURRENT_LIGHTS) = level;
	} else if (mode == 1) {
		_flashlight.xStrips = (uint16)level;
		_flashlight.yStrips = (uint16)height;
	}
	_fullRedraw = true;
}

void QuarnEngine_v5::o5_matrixOps() {
	_opcode = fetchScriptByte();
	switch (_opcode & 0x1F) {
		case 1: {
			const int box = getVarOrDirectByte(0x80);
			setBoxFlags(box, getVarOrDirectByte(0x40));
			break;
		}
		case 2: {
			const int box = getVarOrDirectByte(0x80);
			setBoxScale(box, getVarOrDirectByte(0x40));
			break;
		}
		case 3: { // a scale slot in place of a scale
			const int box = getVarOrDirectByte(0x80);
			setBoxScale(box, (getVarOrDirectByte(0x40) - 1) | 0x8000);
			break;
		}
		case 4:
			createBoxMatrix();
			break;
		default:
			break;
	}
}

void QuarnEngine_v5::o5_systemOps() {
	const int sub = fetchScriptByte();
	switch (sub) {
		case 1:
			restart();
			break;
		case 2:
			pauseGame();
			break;
		case 3:
			_quitByScript = true;
			quitGame();
			break;
		default:
			error("o5_systemOps: unknown subopcode %d", sub);
	}
}

} // namespace Quarn

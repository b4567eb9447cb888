// The room change: leaving the old room through its exit scripts, loading the new room and
// reading its blocks, placing the entering actor and starting the entry scripts.
//
// What a damaged room gives: a room without its header block (RMHD) cannot be laid out and is
// fatal, naming the room. The optional blocks read as empty when missing: no boxes (BOXD,
// BOXM), no scale slots (SCAL), no colour cycles (CYCL). A short optional block is clamped to
// its payload: a box count asking for more than BOXD holds takes what it holds, and only the
// SCAL records that lie whole in the payload are read.

#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"
#include "engines/quarn/util.h"

#include <cstring>

namespace Quarn {

namespace {

// Moves the game from one room to the next and lays out the new room from its tagged blocks.
// startScene runs the exit script while the old room is still current, clears the per-room state
// and loads the new resource. initRoomSubBlocks then stores sizes and offsets, and
// resetRoomSubBlocks fills boxes, scale slots, palette and colour cycles. Places in the room are
// kept as offsets, 0 for a missing block, because creating a resource may move the room; roomData
// looks its address up anew. The entry script runs once all this is in place.
const uint32 kTagRMHD = makeTag('R', 'M', 'H', 'D');
const uint32 kTagRMIM = makeTag('R', 'M', 'I', 'M');
const uint32 kTagIM00 = makeTag('I', 'M', '0', '0');
const uint32 kTagEXCD = makeTag('E', 'X', 'C', 'D');
const uint32 kTagENCD = makeTag('E', 'N', 'C', 'D');
const uint32 kTagLSCR = makeTag('L', 'S', 'C', 'R');
const uint32 kTagEPAL = makeTag('E', 'P', 'A', 'L');
const uint32 kTagCLUT = makeTag('C', 'L', 'U', 'T');
const uint32 kTagPALS = makeTag('P', 'A', 'L', 'S');
const uint32 kTagTRNS = makeTag('T', 'R', 'N', 'S');
const uint32 kTagREMP = makeTag('R', 'E', 'M', 'P');
const uint32 kTagBOXD = makeTag('B', 'O', 'X', 'D');
const uint32 kTagBOXM = makeTag('B', 'O', 'X', 'M');
const uint32 kTagSCAL = makeTag('S', 'C', 'A', 'L');
const uint32 kTagCYCL = makeTag('C', 'Y', 'C', 'L');

uint32 offsetIn(const byte *room, const byte *p) {
	return p ? (uint32)(p - room) : 0;
}

// Copies a payload into a matrix slot; an empty payload leaves the slot empty.
void setMatrix(QuarnEngine &vm, int slot, uint32 tag, int skip, int maxBytes) {
	const byte *room = vm.roomData();
	const byte *ptr = vm.findResourceData(tag, room);
	if (!ptr)
		return;
	// A negative maxBytes sets no limit: with a payload of 100, skip 55 and maxBytes -1, the last
	// 45 bytes are copied.
	const int size = vm.payloadSize(ptr) - skip;
	const int bytes = maxBytes >= 0 && maxBytes < size ? maxBytes : size;
	if (bytes <= 0)
		return;
	const uint32 offset = (uint32)(ptr - room) + (uint32)skip;
	byte *dst = vm._res->createResource(rtMatrix, (ResId)slot, (uint32)bytes);
	if (!dst)
		return;
	// The creation may have moved the room: find it again.
	memcpy(dst, vm.roomData() + offset, (size_t)bytes);
}

} // namespace

int QuarnEngine::payloadSize(const byte *payload) const {
	// The size field stands before the payload in both header forms; the finders have checked
	// that the block lies inside its parent.
	if (!payload)
		return 0;
	const int32 size = (_game.features & GF_SMALL_HEADER) ? (int32)READ_LE_UINT32(payload - 6) - 6
	                                                      : (int32)READ_BE_UINT32(payload - 4) - 8;
	return size < 0 ? 0 : size;
}

const byte *QuarnEngine::roomData() {
	const byte *room = getResourceAddress(rtRoom, _roomResource);
	if (!room)
		error("Room %d: data not found (%s:%d)", _roomResource, sourceFileName(__FILE__), __LINE__);
	return room;
}

// Returns the address of the table's own pointer and not of the data, so a caller reading through
// it sees where the resource is now, even after a move. size is written only on success.
const byte *const *ResourceCodeSource::codeCell(ScriptWhere kind, int index, uint32 *size) {
	ResType type;
	int slot = index;
	switch (kind) {
		case WIO_GLOBAL:
			type = rtScript;
			break;
		case WIO_ROOM:
		case WIO_LOCAL:
			type = rtRoom;
			break;
		case WIO_INVENTORY:
			type = rtInventory;
			break;
		case WIO_FLOBJECT:
			type = rtFlObject;
			break;
		default:
			return nullptr;
	}
	ResourceManager &res = *_vm->_res;
	if (type < rtFirst || slot < 0 || slot >= (int)res._types[type].size())
		return nullptr;
	if (!_vm->getResourceAddress(type, slot))
		return nullptr;
	ResourceManager::Resource &r = res._types[type][(ResId)slot];
	*size = r._size;
	return &r._address;
}

void QuarnEngine::startScene(int room, Actor *a, int objectNr) {
	debug(1, "Loading room %d", room);
	stopTalk();
	fadeOut(_switchRoomEffect2);
	_newEffect = _switchRoomEffect;

	// A running script that belongs to the room being left is detached before that room goes; 0xFF
	// stands for no current script. From version 5 on, an open cutscene override at this point is
	// fatal.
	if (_currentScript != 0xFF) {
		const ScriptSlot &ss = _slots[_currentScript];
		if (ss.where == WIO_ROOM || ss.where == WIO_FLOBJECT || ss.where == WIO_LOCAL) {
			if (ss.cutsceneOverride && _game.version >= 5)
				error(ss.where == WIO_LOCAL ? "Script %d stopped with active cutscene/override in exit"
				                            : "Object %d stopped with active cutscene/override in exit",
				      ss.number);
			freeSlotArrays(_currentScript);
			_currentScript = 0xFF;
		}
	}

	// An index of 0xFF marks a variable this game does not have, here and in the tests below. It
	// is set early, so the exit script can already read the new room's number.
	if (VAR_NEW_ROOM != 0xFF)
		VAR(VAR_NEW_ROOM) = room;

	// Must come before the room's scripts are killed and before _currentRoom and _roomResource
	// change, since the exit code lies in the old room.
	runExitScript();
	killRoomScriptsAndNames();

	if (_game.version >= 4 && _game.heversion <= 62)
		stopCycle(0);
	if (_game.heversion >= 1 && _game.heversion <= 70)
		_palManipCounter = 0;
	if (_game.id == GID_SAMNMAX && _sound)
		_sound->processSound();

	clearDrawObjectQue();
	for (int i = 0; i < _numRoomVariables && _roomVars; ++i)
		_roomVars[i] = 0;
	freeSlotArrays(0xFF);

	if (_game.version == 1 || _game.version == 2)
		resetSentence();
	for (int i = 1; i < _numActors && _actors; ++i)
		_actors[i]->hideActor();

	// Both tables go back to mapping each colour to itself. The change of entry 47 for room 36 has
	// to follow this loop or it would be lost.
	for (int i = 0; i < 256; ++i) {
		_roomPalette[i] = (byte)i;
		if (_shadowPalette)
			_shadowPalette[i] = (byte)i;
	}
	if (_game.features & GF_SMALL_HEADER)
		setDirtyColors(0, 255);

	if (room == 36 && isMonkeyRoom36PaletteFixed())
		_roomPalette[47] = 15;

	VAR(VAR_ROOM) = room;
	_fullRedraw = true;
	_res->increaseResourceCounters();
	_currentRoom = (byte)room;
	VAR(VAR_ROOM) = room;

	// Rooms above 127 go through the mapper: room 200 uses entry 72, which is 200 & 0x7F. The mask
	// keeps the index within the 128 entries.
	_roomResource = room > 127 ? _resourceMapper[room & 0x7F] : room;
	if (VAR_ROOM_RESOURCE != 0xFF)
		VAR(VAR_ROOM_RESOURCE) = _roomResource;

	if (room != 0)
		ensureResourceLoaded(rtRoom, room);

	resetRoomObjectsExtra();

	// Room 0 has no layout. Clearing the offsets and the object count keeps the old room's values
	// from being used, and the return skips camera, actors and entry script.
	if (_currentRoom == 0) {
		_roomEntryCodeOffset = _roomExitCodeOffset = 0;
		_numObjectsInRoom = 0;
		return;
	}

	if (_game.id == GID_LOOM && _game.version == 4 && _quarnVars && _numVariables > 66)
		_quarnVars[66] = 1;

	// The order is needed: initRoomSubBlocks sets _roomHeight for initBGBuffers and the palette
	// offsets that resetRoomSubBlocks tests.
	initRoomSubBlocks();
	resetRoomSubBlocks();
	initBGBuffers(_roomHeight);
	towns_clearRepaintRects();
	resetRoomObjects();

	if (VAR_ROOM_WIDTH != 0xFF && VAR_ROOM_HEIGHT != 0xFF) {
		VAR(VAR_ROOM_WIDTH) = _roomWidth;
		VAR(VAR_ROOM_HEIGHT) = _roomHeight;
	}
	// The camera's centre stays half a screen from each edge: a screen 320 wide and a room 640
	// wide give 160 and 480.
	if (VAR_CAMERA_MIN_X != 0xFF)
		VAR(VAR_CAMERA_MIN_X) = _screenWidth / 2;
	if (VAR_CAMERA_MAX_X != 0xFF)
		VAR(VAR_CAMERA_MAX_X) = _roomWidth - _screenWidth / 2;

	_camera.mode = 1;
	if (_game.version >= 3)
		_camera.curX = _camera.destX = (int16)(_screenWidth / 2);
	// Every version centres the view's rows: an old room at y 0 would show 100 rows down.
	_camera.curY = _camera.destY = (int16)(_screenHeight / 2);

	if (_roomResource == 0)
		return;

	memset(gfxUsageBits, 0, sizeof(gfxUsageBits));

	// objectNr counts only when an actor is given. The actor takes the object's position and faces
	// the object's direction plus 180 degrees, so 90 becomes 270.
	if (_game.version >= 5 && a) {
		const int where = whereIsObject(objectNr);
		if (where != WIO_ROOM && where != WIO_FLOBJECT)
			error("startScene: Object %d is not in room %d", objectNr, _currentRoom);
		int x, y, dir;
		getObjectXYPos(objectNr, x, y, dir);
		a->putActor(x, y, _currentRoom);
		a->setDirection(dir + 180);
		a->stopActorMoving();
		if (_game.id == GID_SAMNMAX) {
			_camera.curX = _camera.destX = a->_pos.x;
			setCameraAt(a->_pos.x, a->_pos.y);
		}
	}

	if (_game.id == GID_ZAK && _game.platform == Common::kPlatformFMTowns && room == 138 && !a)
		setBoxFlags(4, 0);

	showActors();
	// If this flag is still false after the entry script, versions 5 and 6 put the actor at the
	// object once more, reading the position anew in case the script changed it.
	_egoPositioned = false;
	runEntryScript();

	if (_game.version == 1 || _game.version == 2) {
		runScript(5, false, false, nullptr);
	} else if (_game.version >= 5 && _game.version <= 6 && a && !_egoPositioned) {
		int x, y, dir;
		getObjectXYPos(objectNr, x, y, dir);
		a->putActor(x, y);
		a->_moving = 0;
	}

	_screenEffectDue = true;
}

void QuarnEngine::initRoomSubBlocks() {
	_roomImageOffset = _roomClutOffset = _roomEpalOffset = _roomPalsOffset = 0;
	_roomExitCodeOffset = _roomEntryCodeOffset = 0;
	const byte *room = roomData();
	const bool small = (_game.features & GF_SMALL_HEADER) != 0;

	const byte *rmhd = findResourceData(kTagRMHD, room);
	if (!rmhd)
		error("Room %d has no RMHD block", _roomResource);
	if (payloadSize(rmhd) < 5)
		error("Room %d: its RMHD block holds %d bytes", _roomResource, payloadSize(rmhd));
	// The layout needs five bytes: 40 01 C8 00 05 gives width 320, height 200 and 5 objects.
	_roomWidth = READ_LE_UINT16(rmhd);
	_roomHeight = READ_LE_UINT16(rmhd + 2);
	_numObjectsInRoom = rmhd[4];

	// In the small form the offset is that of the image's payload; in the other forms it is that
	// of the IM00 block's header, inside RMIM.
	if (small) {
		_roomImageOffset = offsetIn(room, findResourceData(kTagIM00, room));
	} else if (_game.heversion >= 70) {
		// HE 70 keeps the image as a resource of its own, and its offset counts from there.
		const byte *rmim = getResourceAddress(rtRoomImage, _roomResource);
		_roomImageOffset = rmim ? offsetIn(rmim, findResource(kTagIM00, rmim)) : 0;
	} else {
		const byte *rmim = findResource(kTagRMIM, room);
		_roomImageOffset = rmim ? offsetIn(room, findResource(kTagIM00, rmim)) : 0;
	}

	const byte *excd = findResourceData(kTagEXCD, room);
	_roomExitCodeOffset = offsetIn(room, excd);
	if (_dumpScripts && excd)
		dumpResource("exit-", _roomResource, excd - _resourceHeaderSize, -1);
	const byte *encd = findResourceData(kTagENCD, room);
	_roomEntryCodeOffset = offsetIn(room, encd);
	if (_dumpScripts && encd)
		dumpResource("entry-", _roomResource, encd - _resourceHeaderSize, -1);

	memset(_roomLocalScripts, 0, sizeof(_roomLocalScripts));
	_localScriptOffsets = _roomLocalScripts;
	_numLocalScripts = kNumLocalScriptOffsets;
	ResourceIterator it(room, bytesHeldFrom(room), small);
	while (const byte *lscr = it.findNext(kTagLSCR)) {
		const byte *payload = lscr + _resourceHeaderSize;
		if (payloadSize(payload) < 1) {
			warning("Room %d: a local script block without its number", _roomResource);
			continue;
		}
		const int number = payload[0];
		// With 200 global scripts, script 203 goes to slot 3. The stored offset is that of the
		// byte after the number. Numbers outside the table are passed over, and for a repeated
		// number the last block counts.
		const int index = number - _numGlobalScripts;
		if (index < 0 || index >= kNumLocalScriptOffsets)
			continue;
		_roomLocalScripts[index] = offsetIn(room, payload + 1);
		if (_dumpScripts) {
			char name[32];
			snprintf(name, sizeof(name), "room-%d-", _roomResource);
			dumpResource(name, number, lscr, -1);
		}
	}

	_roomEpalOffset = offsetIn(room, findResourceData(kTagEPAL, room));
	_roomClutOffset = offsetIn(room, findResourceData(kTagCLUT, room));
	// Unlike the two offsets above, this one points at the block's header and not at its payload.
	if (_game.version == 6)
		_roomPalsOffset = offsetIn(room, findResource(kTagPALS, room));
	if (_game.version <= 6) {
		const byte *trns = findResourceData(kTagTRNS, room);
		// Without a TRNS block the colour is 255. Small-header games get that too, as the tag has
		// no small form. From version 7 on the former value stays.
		_transparentColor = (trns && payloadSize(trns) >= 1) ? trns[0] : 255;
	}
	_gdi->_transparentIndex = _transparentColor;
	if (_game.heversion == 70)
		readRoomRemap(findResourceData(kTagREMP, room));

	// Class 32 sits in bit 31 of the object's class word, and only that bit is cleared.
	if (_game.id == GID_TENTACLE && _roomResource == 26 && readVar(0x8000 + 69) && objectHasClass(182, 32) &&
	    enhancementEnabled(0x1))
		_classData[182] &= ~(1u << 31);

	_gdi->roomChanged(room);
}

void QuarnEngine::readRoomRemap(const byte *remp) {
	for (int i = 0; i < 256; ++i)
		_heRoomRemap[i] = (byte)i;
	if (!remp)
		return;
	// A short block maps the colours it holds; the rest stay themselves.
	const int size = payloadSize(remp);
	if (size < 256)
		warning("Room %d: its REMP block holds %d of its 256 colours", _roomResource, MAX(size, 0));
	for (int i = 0; i < MIN(size, 256); ++i)
		_heRoomRemap[i] = remp[i];
}

void QuarnEngine::resetRoomSubBlocks() {
	const byte *room = roomData();
	_res->nukeResource(rtMatrix, 1);
	_res->nukeResource(rtMatrix, 2);
	if (_game.version >= 4)
		memset(_extraBoxFlags, 0, sizeof(_extraBoxFlags));

	if (_game.features & GF_SMALL_HEADER) {
		const byte *boxd = findResourceData(kTagBOXD, room);
		if (boxd) {
			const int payload = payloadSize(boxd);
			const int count = payload >= 1 ? boxd[0] : 0;
			// The small form keeps both parts in BOXD: the count byte and the boxes go to slot 2,
			// and what follows goes to slot 1 as the matrix. In version 3, three boxes take 3 * 18
			// + 1 = 55 bytes, so a payload of 100 leaves 45.
			int size = count * (_game.version == 3 ? 18 : 20) + 1;
			if (size > payload)
				size = payload;
			setMatrix(*this, 2, kTagBOXD, 0, size);
			setMatrix(*this, 1, kTagBOXD, size, -1);
		}
	} else {
		setMatrix(*this, 2, kTagBOXD, 0, -1);
		setMatrix(*this, 1, kTagBOXM, 0, -1);
	}

	room = roomData();
	const int scaleSlots = (int)_res->_types[rtScaleTable].size();
	for (int i = 1; i < scaleSlots; ++i) {
		_res->nukeResource(rtScaleTable, (ResId)i);
		// Slots count from 1 and the array from 0; the test guards the array when the resource
		// table is longer.
		if (i <= kNumScaleSlots)
			_scaleSlots[i - 1] = ScaleSlot();
	}
	const byte *scal = findResourceData(kTagSCAL, room);
	if (scal) {
		const int payload = payloadSize(scal);
		// Slot i uses the 8-byte record i - 1: a payload of 20 gives slots 1 and 2, as the third
		// record would end at 24. A record of zeros leaves its slot cleared.
		for (int i = 1; i < scaleSlots && i * 8 <= payload; ++i) {
			const byte *rec = scal + (i - 1) * 8;
			const int s1 = READ_LE_UINT16(rec), y1 = READ_LE_UINT16(rec + 2);
			const int s2 = READ_LE_UINT16(rec + 4), y2 = READ_LE_UINT16(rec + 6);
			if (s1 || y1 || s2 || y2)
				setScaleSlot(i, 0, y1, s1, 0, y2, s2);
		}
	}

	if (_roomPalsOffset || _roomClutOffset)
		setCurrentPalette(0);
	if (_game.id == GID_TENTACLE && VAR(VAR_VIDEOMODE) == 13 && _roomPalsOffset &&
	    findPalInPals(room + _roomPalsOffset, 1))
		setCurrentPalette(1);

	if (_game.version >= 4 && _game.heversion <= 62) {
		const byte *cycl = findResourceData(kTagCYCL, room);
		// A missing block is passed as null with size 0, so the call is made either way.
		initColorCycles(cycl, cycl ? payloadSize(cycl) : 0);
	}
}

void QuarnEngine::setScaleSlot(int slot, int x1, int y1, int scale1, int x2, int y2, int scale2) {
	checkRange(1, slot, kNumScaleSlots, "setScaleSlot: slot");
	ScaleSlot &s = _scaleSlots[slot - 1];
	s.x1 = x1;
	s.y1 = y1;
	s.scale1 = scale1;
	s.x2 = x2;
	s.y2 = y2;
	s.scale2 = scale2;
}

} // namespace Quarn

// The serialized engine state: its first section, from the game's checksum to the scale
// slots, followed by the resources, tables and variables.

#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/saveload/serializer.h"
#include "engines/quarn/sound/sound.h"

namespace Quarn {

namespace {

// Moves the engine's state between memory and a save stream, with one list of calls for both
// directions, so the order of the calls is the layout of the save. The versions given to a call
// say which saves hold that field; outside them nothing moves and memory keeps its value.
// saveLoadWithSerializer leads through it: room, camera, cursor and screen fields first, then a
// check of what was loaded, then the tables of actors, sound, scripts, objects and verbs. The
// check acts on loads only, and an impossible value there marks the load as failed without ending
// the walk.
typedef Common::Serializer::Version Version;

// The calls follow the order of the save, not that of the struct, so a new field needs a first
// version of its own, as priority has with 46. The byte skipped at the end exists in versions 8 to
// 10 only.
void syncScriptSlot(Common::Serializer &s, ScriptSlot &slot) {
	s.syncAsUint32LE(slot.offset, 8);
	s.syncAsSint32LE(slot.delay, 8);
	s.syncAsUint16LE(slot.number, 8);
	s.syncAsUint16LE(slot.delayFrames, 8);
	s.syncAsByte(slot.status, 8);
	s.syncAsByte(slot.where, 8);
	s.syncAsByte(slot.freezeResistant, 8);
	s.syncAsByte(slot.recursive, 8);
	s.syncAsByte(slot.freezeCount, 8);
	s.syncAsByte(slot.ranThisFrame, 8);
	s.syncAsByte(slot.cutsceneOverride, 8);
	s.syncAsByte(slot.priority, 46);
	s.skip(1, 8, 10);
}

void syncRoomObject(Common::Serializer &s, RoomObject &od) {
	s.syncAsUint32LE(od.obimOffset, 8);
	s.syncAsUint32LE(od.obcdOffset, 8);
	s.syncAsUint16LE(od.walkX, 8);
	s.syncAsUint16LE(od.walkY, 8);
	s.syncAsUint16LE(od.number, 8);
	s.syncAsSint16LE(od.xPos, 8);
	s.syncAsSint16LE(od.yPos, 8);
	s.syncAsUint16LE(od.width, 8);
	s.syncAsUint16LE(od.height, 8);
	s.syncAsByte(od.actorDir, 8);
	s.syncAsByte(od.parentState, 8);
	s.syncAsByte(od.parent, 8);
	s.syncAsByte(od.state, 8);
	s.syncAsByte(od.flObjectIndex, 8);
	s.syncAsByte(od.drawFlags, 46);
}

// Right-to-left games keep the left edge the script set in place of the current one.
void syncVerbSlot(Common::Serializer &s, VerbSlot &v, bool origLeftFirst) {
	// Both branches move one 16-bit value at the same place, so the record has the same length in
	// either case.
	if (origLeftFirst)
		s.syncAsSint16LE(v.origLeft, 8);
	else
		s.syncAsSint16LE(v.curRect.left, 8);
	s.syncAsSint16LE(v.curRect.top, 8);
	s.syncAsSint16LE(v.curRect.right, 8);
	s.syncAsSint16LE(v.curRect.bottom, 8);
	syncRect(s, v.oldRect, 8);
	// One byte up to version 11, two from 12 on: the ranges do not overlap, so a given save moves
	// the number once.
	s.syncAsByte(v.verbid, 8, 11);
	s.syncAsSint16LE(v.verbid, 12);
	s.syncAsByte(v.color, 8);
	s.syncAsByte(v.hicolor, 8);
	s.syncAsByte(v.dimcolor, 8);
	s.syncAsByte(v.bkcolor, 8);
	s.syncAsByte(v.type, 8);
	s.syncAsByte(v.charset, 8);
	s.syncAsByte(v.curmode, 8);
	s.syncAsByte(v.saveid, 8);
	s.syncAsByte(v.key, 8);
	s.syncAsByte(v.center, 8);
	s.syncAsByte(v.prep, 8);
	s.syncAsUint16LE(v.imgindex, 8);
}

void syncNestedScript(Common::Serializer &s, NestedScript &n) {
	s.syncAsUint16LE(n.number, 8);
	s.syncAsByte(n.where, 8);
	s.syncAsByte(n.slot, 8);
}

void syncSentence(Common::Serializer &s, Sentence &st) {
	s.syncAsByte(st.verb, 8);
	s.syncAsByte(st.preposition, 8);
	s.syncAsUint16LE(st.objectA, 8);
	s.syncAsUint16LE(st.objectB, 8);
	s.syncAsByte(st.freezeCount, 8);
}

// The current settings and their defaults alternate, field by field.
void syncStringTab(Common::Serializer &s, StringTab &st) {
	StringSlot &d = st._default;
	s.syncAsSint16LE(st.xpos, 8);
	s.syncAsSint16LE(d.xpos, 8);
	s.syncAsSint16LE(st.ypos, 8);
	s.syncAsSint16LE(d.ypos, 8);
	s.syncAsSint16LE(st.right, 8);
	s.syncAsSint16LE(d.right, 8);
	s.syncAsByte(st.color, 8);
	s.syncAsByte(d.color, 8);
	s.syncAsByte(st.charset, 8);
	s.syncAsByte(d.charset, 8);
	s.syncAsByte(st.center, 8);
	s.syncAsByte(d.center, 8);
	s.syncAsByte(st.overhead, 8);
	s.syncAsByte(d.overhead, 8);
	s.syncAsByte(st.no_talk_anim, 8);
	s.syncAsByte(d.no_talk_anim, 8);
	// Saves before version 71 have neither wrapping flag, and a load of one leaves both as they
	// are in memory.
	s.syncAsByte(st.wrapping, 71);
	s.syncAsByte(d.wrapping, 71);
}

void syncColorCycle(Common::Serializer &s, QuarnEngine::ColorCycle &c) {
	s.syncAsUint16LE(c.delay, 8);
	s.syncAsUint16LE(c.counter, 8);
	s.syncAsUint16LE(c.flags, 8);
	s.syncAsByte(c.start, 8);
	s.syncAsByte(c.end, 8);
}

void syncScaleSlot(Common::Serializer &s, ScaleSlot &slot) {
	s.syncAsUint16LE(slot.x1, 13);
	s.syncAsUint16LE(slot.y1, 13);
	s.syncAsUint16LE(slot.scale1, 13);
	s.syncAsUint16LE(slot.x2, 13);
	s.syncAsUint16LE(slot.y2, 13);
	s.syncAsUint16LE(slot.scale2, 13);
}

// Two lowercase digits for each of the 16 bytes, with a leading zero where needed (10 gives "0a"),
// so the text is 32 characters long.
Common::String md5Text(const byte *md5) {
	Common::String text;
	for (int i = 0; i < 16; ++i)
		text += Common::String::format("%02x", md5[i]);
	return text;
}

// Compares the same fields that syncRoomObject moves. That lets syncRoomObjects drop a matching
// record and write a fresh one in its place later; a field added there must be added here too, or
// its value could be lost.
bool isDefaultRoomObject(const RoomObject &od) {
	const RoomObject d;
	return od.number == d.number && od.walkX == d.walkX && od.walkY == d.walkY && od.actorDir == d.actorDir &&
	       od.flObjectIndex == d.flObjectIndex && od.obimOffset == d.obimOffset && od.xPos == d.xPos &&
	       od.yPos == d.yPos && od.width == d.width && od.height == d.height && od.parent == d.parent &&
	       od.parentState == d.parentState && od.state == d.state && od.drawFlags == d.drawFlags &&
	       od.obcdOffset == d.obcdOffset;
}

} // namespace

// Sets the error and returns, so the caller runs on and must itself keep away from the bad value.
// With the engine's own Serializer the first reason is kept for later; a plain common serializer
// only gets its error flag.
void refuseLoad(Common::Serializer &s, const Common::String &reason) {
	warning("Saved game refused: %s", reason.c_str());
	if (Serializer *qs = dynamic_cast<Serializer *>(&s))
		qs->refuse(reason);
	else
		s.setError();
}

void QuarnEngine::saveLoadWithSerializer(Common::Serializer &s) {
	saveLoadFirstSection(s);
	saveLoadResourcesAndVariables(s);
}

void QuarnEngine::saveLoadFirstSection(Common::Serializer &s) {
	const uint32 version = s.getVersion();
	// Set on loads only, for version-3 Macintosh games saved by versions 112 to 120.
	// syncCameraAndText and syncScreenEffects both take it, so that the camera and the room area
	// move by the same 20 rows.
	const bool macV3Fix = s.isLoading() && _game.version == 3 && _game.platform == Common::kPlatformMacintosh &&
	                      version >= 112 && version <= 120;

	// The copy must be taken before the sync, which overwrites _gameMD5 on a load;
	// checkLoadedFirstSection compares the two and puts the copy back when they differ.
	byte runningMD5[16];
	memcpy(runningMD5, _gameMD5, sizeof(runningMD5));
	s.syncBytes(_gameMD5, 16, 39);

	syncRoomAndLocals(s);
	syncCameraAndText(s, macV3Fix);
	syncCutscenesAndCursor(s);
	syncScreenEffects(s, macV3Fix);
	checkLoadedFirstSection(s, runningMD5);
	syncEngineTables(s);
}

void QuarnEngine::syncRoomAndLocals(Common::Serializer &s) {
	const uint32 version = s.getVersion();
	s.skip(2, 8, 50);
	s.skip(2, 8, 50);
	s.skip(16, 8, 50);
	s.skip(4, 8, 9);
	s.skip(4, 8, 50);
	s.syncAsByte(_curPalIndex, 8);
	s.syncAsByte(_currentRoom, 8);
	s.syncAsByte(_roomResource, 8);
	s.syncAsByte(_numObjectsInRoom, 8);
	s.syncAsByte(_currentScript, 8);
	// The clamp matters because the count turns unsigned: -1 would otherwise become a skip of
	// billions of bytes.
	if (version >= 8 && version <= 50)
		s.skip(4 * (uint32)MAX<int32>(_numLocalScripts, 0));

	// The local variables: fewer slots, fewer cells and narrower cells in older saves.
	// Whole rows are one run of cells in memory.
	const uint32 rowCells = ARRAYSIZE(_localVars[0]);
	// Rows that an old save does not hold keep what they had in memory: a version 18 save fills
	// slots 0 to 39 and leaves 40 to 79 alone.
	if (version >= 20) {
		s.syncArrayAsSint32LE(&_localVars[0][0], 80 * rowCells);
	} else if (version >= 18) {
		s.syncArrayAsSint32LE(&_localVars[0][0], 40 * rowCells);
	} else if (version >= 15) {
		s.syncArrayAsUint16LE(&_localVars[0][0], 38 * rowCells);
		s.skip(24);
	} else if (version >= 8) {
		// These saves hold 17 cells a slot, which need not be the length of a row in memory, so
		// the rows are moved one by one and not as a single run.
		const int slots = version == 8 ? 25 : 40;
		for (int i = 0; i < slots; ++i)
			s.syncArrayAsUint16LE(_localVars[i], 17);
	}

	s.syncBytes(_resourceMapper, 128, 8);
	s.syncBytes(_charsetColorMap, 16, 8);
	// The colour maps grew twice, so the 23 rows are moved in three parts: 0 to 9 from version 8,
	// 10 to 14 from version 10, 15 to 22 from version 67.
	s.syncBytes(&_charsetData[0][0], 10 * 16, 8);
	s.syncBytes(&_charsetData[10][0], 5 * 16, 10);
	s.syncBytes(&_charsetData[15][0], 8 * 16, 67);
	s.skip(2, 8, 62);
}

// Those saves counted the Macintosh screen's rows from its top border: macV3Fix moves them.
void QuarnEngine::syncCameraAndText(Common::Serializer &s, bool macV3Fix) {
	s.syncAsUint16LE(_camera.destX, 8);
	s.syncAsUint16LE(_camera.destY, 8);
	s.syncAsUint16LE(_camera.curX, 8);
	s.syncAsUint16LE(_camera.curY, 8);
	// The row from the stream is replaced in memory by the middle of the screen, 100 for a height
	// of 200. The assignment has to follow the sync, or a load would undo it.
	if (_game.platform == Common::kPlatformFMTowns)
		_camera.curY = (int16)(_screenHeight / 2);
	s.syncAsUint16LE(_camera.lastX, 8);
	s.syncAsUint16LE(_camera.lastY, 8);
	s.syncAsUint16LE(_camera.accelX, 8);
	s.syncAsUint16LE(_camera.accelY, 8);
	s.syncAsSint16LE(_firstVisibleStrip, 8);
	s.syncAsSint16LE(_lastVisibleStrip, 8);
	s.syncAsByte(_camera.mode, 8);
	s.syncAsByte(_camera.follows, 8);
	s.syncAsSint16LE(_camera.leftTrigger, 8);
	s.syncAsSint16LE(_camera.rightTrigger, 8);
	s.syncAsSint16LE(_camera.movingToActor, 8);
	s.syncAsByte(_savedStateFlag, 108);
	s.skip(2, 112, 121);
	s.syncAsByte(_macScreenHas480Lines, 112);
	// Those saves counted the Macintosh screen's rows from its top border.
	if (macV3Fix) {
		_camera.curY = (int16)(_camera.curY - 20);
		_camera.lastY = (int16)(_camera.lastY - 20);
	}

	s.syncAsByte(_actorToPrintStrFor, 8);
	s.syncAsByte(_charsetColor, 8);
	s.syncAsByte(_charsetBufPos, 8, 9);
	s.syncAsSint16LE(_charsetBufPos, 10);
	s.syncAsByte(_haveMsg, 8);
	// Absent before version 61; checkLoadedFirstSection then derives it from _haveMsg.
	s.syncAsByte(_haveActorSpeechMsg, 61);
	s.syncAsByte(_useTalkAnims, 8);
	s.syncAsUint16LE(_talkDelay, 8);
	s.syncAsSint16LE(_defaultTextSpeed, 8);
	s.skip(2, 8, 27);
	s.syncAsByte(_sentenceNum, 8);
}

void QuarnEngine::syncCutscenesAndCursor(Common::Serializer &s) {
	const uint32 version = s.getVersion();
	const bool loading = s.isLoading();
	s.syncAsByte(_cutsceneStackPos, 8);
	s.syncArrayAsUint32LE(_cutsceneOffset, kMaxCutsceneNum, 8);
	s.syncBytes(_cutsceneSlot, kMaxCutsceneNum, 8);
	s.syncArrayAsSint16LE(_cutsceneData, kMaxCutsceneNum, 8);
	s.syncAsUint16LE(_cutsceneStartSlot, 8);
	s.syncAsByte(_numNestedScripts, 8);
	s.syncAsByte(_userPut, 8);
	s.syncAsSint16LE(_userState, 17);
	s.syncAsByte(_cursorState, 8);
	s.skip(1, 8, 20);
	s.syncAsByte(_currentCursor, 8);

	// The grabbed cursor: 8192 bytes of it are kept.
	if (_bytesPerPixel == 2 && version >= 107) {
		uint16 pixels[4096];
		memcpy(pixels, _grabbedCursor, sizeof(pixels));
		s.syncArrayAsUint16LE(pixels, 4096);
		memcpy(_grabbedCursor, pixels, sizeof(pixels));
	} else {
		s.syncBytes(_grabbedCursor, 8192, 20);
		// Pixel 1023 serves as the mark: a value of 0xFF00 there means that the bytes of all 4096
		// pixels are to be swapped, which turns it into 0x00FF.
		uint16 probe;
		memcpy(&probe, _grabbedCursor + 2 * 1023, 2);
		// Those saves held the 16-bit pixels in the other byte order.
		if (loading && _bytesPerPixel == 2 && version >= 20 && probe == 0xFF00) {
			for (int i = 0; i < 4096; ++i) {
				const byte b = _grabbedCursor[2 * i];
				_grabbedCursor[2 * i] = _grabbedCursor[2 * i + 1];
				_grabbedCursor[2 * i + 1] = b;
			}
		}
	}
	s.syncAsSint16LE(_cursor.width, 20);
	s.syncAsSint16LE(_cursor.height, 20);
	s.syncAsSint16LE(_cursor.hotspotX, 20);
	s.syncAsSint16LE(_cursor.hotspotY, 20);
	const bool mac = _game.platform == Common::kPlatformMacintosh;
	// Tests the size in memory and not the version, so a save older than 20, which brings no size,
	// is judged by the size the engine already had. Games not named here keep a zero size.
	if (_cursor.width == 0 || _cursor.height == 0) {
		if (_game.version == 6 || (_game.id == GID_INDY3 && mac)) {
			_cursor.hotspotX = _cursor.hotspotY = 7;
			_cursor.width = _cursor.height = 15;
		} else if (_game.id == GID_LOOM) {
			_cursor.width = _cursor.height = 16;
			_cursor.hotspotX = mac ? 3 : 0;
			_cursor.hotspotY = mac ? 2 : 0;
		}
	} else if (mac && (_cursor.width > 640 || _cursor.height > 480 || _cursor.width < 0 || _cursor.height < 0)) {
		// A size beyond 640 x 480 or below zero is replaced on the Macintosh only; on other
		// platforms it stays and is left to the size check in checkLoadedFirstSection.
		_cursor.hotspotX = _cursor.hotspotY = 1;
		_cursor.width = 11;
		_cursor.height = 16;
	}
	s.syncAsByte(_cursor.animate, 20);
	s.syncAsByte(_cursor.animateIndex, 20);
	if (loading && isUsingOriginalGUI()) {
		// The game's own interface keeps the pointer where it is.
		s.skip(4, 20);
	} else {
		// These two fields are the 4 bytes skipped in the other branch, so the stream stands at
		// the same place after either.
		s.syncAsUint16LE(_mouse.x, 20);
		s.syncAsUint16LE(_mouse.y, 20);
	}
}

void QuarnEngine::syncScreenEffects(Common::Serializer &s, bool macV3Fix) {
	const uint32 version = s.getVersion();
	const bool loading = s.isLoading();
	s.syncBytes(_colorUsedByCycle, 256, 60);
	// Without this, a save that lacks the table would leave the marks of the game played before
	// the load.
	if (loading && version <= 59)
		memset(_colorUsedByCycle, 0, sizeof(_colorUsedByCycle));
	s.syncAsByte(_screenEffectDue, 8);
	s.syncAsByte(_switchRoomEffect, 8);
	s.syncAsByte(_newEffect, 8);
	s.syncAsByte(_switchRoomEffect2, 8);
	s.syncAsByte(_bgNeedsRedraw, 8);
	s.syncAsByte(_palManipStart, 10);
	s.syncAsByte(_palManipEnd, 10);
	s.syncAsSint16LE(_palManipCounter, 10);

	// 1230 words from version 14, 410 in versions 10 to 13, 200 before. The shorter forms fill
	// only the front of the array; for them upgradeGfxUsageBits runs once the section is read.
	const int usageWords = version >= 14 ? 410 * 3 : version >= 10 ? 410 : 200;
	s.syncArrayAsUint32LE(gfxUsageBits, usageWords, 8);
	s.skip(1, 8, 50);
	s.syncBytes(_currentPalette, 768, 8);
	s.syncBytes(_darkenPalette, 768, 53);
	// Saves before version 53 have no darkened palette, so it starts as a copy of the palette just
	// read; the copy must come after that read.
	if (loading && version >= 8 && version <= 52)
		memcpy(_darkenPalette, _currentPalette, sizeof(_darkenPalette));
	s.skip(256, 8, 33);
	s.syncBytes(_charsetBuffer, 256, 8);
	s.syncAsByte(_egoPositioned, 8);
	s.skip(8, 8, 9);
	s.skip(10, 10, 26);
	s.skip(1, 8, 26);
	s.syncAsByte(_screenEffectFlag, 8);
	s.skip(4, 8, 9);
	s.skip(4, 8, 9);
	// The same flag in two widths: 16 bits in versions 8 and 9, one byte from 10 on.
	s.syncAsSint16LE(_shakeEnabled, 8, 9);
	s.syncAsByte(_shakeEnabled, 10);
	s.syncAsUint32LE(_shakeFrame, 10);
	s.syncAsByte(_keepText, 8);
	s.syncAsSint16LE(_roomAreaTop, 8);
	s.syncAsSint16LE(_roomAreaBottom, 8);
	if (macV3Fix) {
		_roomAreaTop -= 20;
		_roomAreaBottom -= 20;
	}
	s.syncAsUint16LE(_nesCostumeSet, 47);
	// Only version 9 has these four 16-bit values, 8 bytes in all.
	for (int i = 0; i < 4; ++i)
		s.skip(2, 9, 9);
}

// What a load checks of the fields read so far, and what it repairs of older saves.
void QuarnEngine::checkLoadedFirstSection(Common::Serializer &s, const byte *runningMD5) {
	if (!s.isLoading())
		return;
	const uint32 version = s.getVersion();
	debug(2, "Save version: %d", version);
	debug(2, "Saved game MD5: %s", version >= 39 ? md5Text(_gameMD5).c_str() : "unknown");
	// Other game data is a warning and no refusal. The running game's checksum is put back, so
	// that the next save carries it and not the one just loaded.
	if (version >= 39 && memcmp(runningMD5, _gameMD5, sizeof(_gameMD5)) != 0) {
		warning("Game was saved with different gamedata - you may encounter problems");
		debug(1, "You have %s and save is %s.", md5Text(runningMD5).c_str(), md5Text(_gameMD5).c_str());
		memcpy(_gameMD5, runningMD5, sizeof(_gameMD5));
	}
	if (version <= 13)
		upgradeGfxUsageBits();
	if (version >= 10)
		_system->setShakePos(0, 0);
	// The signs are tested apart from the product, since two negative sizes multiply to a positive
	// one: -10 x -10 would pass as 100 pixels.
	const int64 cursorBytes = (int64)_cursor.width * _cursor.height * _bytesPerPixel;
	const bool cursorFits = _cursor.width >= 0 && _cursor.height >= 0 && cursorBytes <= kCursorImageSize;
	if (!cursorFits)
		Quarn::refuseLoad(s, Common::String::format("a cursor of %d x %d", (int)_cursor.width, (int)_cursor.height));
	// A refused size does not leave the method, so cursorFits also keeps updateCursor from working
	// with an image larger than its buffer.
	if (version >= 20 && cursorFits) {
		updateCursor();
		int x = _mouse.x, y = _mouse.y;
		// The saved position is in game pixels and the warp wants screen pixels. On a 320 x 200
		// game, (160, 100) becomes (360, 175) in the Hercules modes and (320, 200) where the
		// picture is doubled.
		if (_renderMode == Common::kRenderHercA || _renderMode == Common::kRenderHercG) {
			x = (360 - _screenWidth) + 2 * x;
			y = 7 * y / 4;
		} else if (_textSurfaceMultiplier == 2 || _renderMode == Common::kRenderCGA_BW || _egaDithering || _macScreen) {
			x *= 2;
			y *= 2;
		}
		_system->warpMouse(x, y);
	}
	// Up to version 60 one byte told both things: 0xFE stood for a message that is not an actor's
	// speech, and is split here into 0xFF and false. Any other value, 0 included, sets the speech
	// flag.
	if (version <= 60) {
		if (_haveMsg == 0xFE) {
			_haveMsg = 0xFF;
			_haveActorSpeechMsg = false;
		} else {
			_haveActorSpeechMsg = true;
		}
	}

	// The rebuild makes the screens from the room area's lines: they must lie on the screen,
	// with room for the verb band below them.
	const int bandShift = _game.platform == Common::kPlatformNES && _roomAreaBottom != _screenHeight ? 16 : 0;
	// An empty area (top equal to bottom) is accepted. With a height of 240 on the NES the band
	// shift of 16 allows a bottom of up to 224, or exactly 240, where no shift is added.
	if (_roomAreaTop < 0 || _roomAreaTop > _roomAreaBottom || _roomAreaBottom + bandShift > _screenHeight)
		Quarn::refuseLoad(
		    s, Common::String::format("a room area from line %d to line %d", (int)_roomAreaTop, (int)_roomAreaBottom));
	// What indexes the engine's own tables must lie inside them.
	if (_currentScript != 0xFF && _currentScript >= NUM_SCRIPT_SLOT)
		Quarn::refuseLoad(s, Common::String::format("running script slot %d", _currentScript));
	// The position is itself an index, so 4 is the highest that passes. The nested call and
	// sentence values below are counts and may equal their table's size.
	if (_cutsceneStackPos >= kMaxCutsceneNum)
		Quarn::refuseLoad(s, Common::String::format("cutscene depth %d", _cutsceneStackPos));
	if (_numNestedScripts > kMaxScriptNesting)
		Quarn::refuseLoad(s, Common::String::format("nested call depth %d", _numNestedScripts));
	if (_sentenceNum < 0 || _sentenceNum > NUM_SENTENCE)
		Quarn::refuseLoad(s, Common::String::format("sentence count %d", (int)_sentenceNum));
}

void QuarnEngine::syncEngineTables(Common::Serializer &s) {
	const uint32 version = s.getVersion();
	const bool loading = s.isLoading();
	for (int i = 0; i < _numActors; ++i)
		_actors[i]->saveLoadWithSerializer(s);
	if (_sound)
		_sound->saveLoadWithSerializer(s);

	// Versions 9 to 19 hold 40 slots and version 8 holds 25; the slots beyond are not touched by
	// the load. Below version 8 the loop does not run at all.
	const int slotCount = version >= 20 ? 80 : version >= 9 ? 40 : 25;
	for (int i = 0; i < slotCount && version >= 8; ++i)
		syncScriptSlot(s, _slots[i]);
	// Priority entered the slot record with version 46. Older loads give it to all 80 slots, also
	// to those that the save did not hold.
	if (loading && version <= 45)
		for (ScriptSlot &slot : _slots)
			slot.priority = 1;

	syncRoomObjects(s);

	// Grows the list and never shrinks it, so that the loop below can index up to _numVerbs.
	if ((int)_verbs.size() < _numVerbs)
		_verbs.resize(_numVerbs);
	const bool hebrew = _language == Common::kLangHebrew;
	for (int i = 0; i < _numVerbs && version >= 8; ++i) {
		syncVerbSlot(s, _verbs[i], hebrew);
		// For Hebrew the record carried origLeft in place of the current left edge, which
		// therefore has to be set from it here.
		if (loading && hebrew)
			_verbs[i].curRect.left = _verbs[i].origLeft;
	}

	const int nestCount = version >= 120 ? kMaxScriptNesting : 16;
	for (int i = 0; i < nestCount && version >= 8; ++i)
		syncNestedScript(s, _nest[i]);
	for (int i = 0; i < NUM_SENTENCE && version >= 8; ++i)
		syncSentence(s, _sentence[i]);
	for (int i = 0; i < kNumStringSlots && version >= 8; ++i)
		syncStringTab(s, _string[i]);
	for (int i = 0; i < kNumColorCycles && version >= 8; ++i)
		syncColorCycle(s, _colorCycle[i]);
	for (int i = 0; i < kNumScaleSlots && version >= 13; ++i)
		syncScaleSlot(s, _scaleSlots[i]);
}

void QuarnEngine::syncRoomObjects(Common::Serializer &s) {
	const uint32 version = s.getVersion();
	if (version < 8)
		return;
	// Slot 0 of the room's list is never used and has no record in memory; the list holds
	// slots 1 on.
	const int count = MAX(_numLocalObjects, 1);
	// Record i of the save is element i - 1 of the list: a count of 200 gives 199 elements, and
	// the last record lands in element 198.
	if (s.isLoading())
		_roomObjects.resize(count - 1);
	// Takes record 0, which still has its place in the save although the list has no element for
	// it.
	RoomObject unused;
	for (int i = 0; i < count; ++i) {
		// Loading trims the list, but the save must hold all count records. With a count of 200
		// and 30 elements, records 31 to 199 are written from default objects.
		if (!s.isLoading() && i > 0 && i > (int)_roomObjects.size()) {
			RoomObject empty;
			syncRoomObject(s, empty);
			continue;
		}
		syncRoomObject(s, i == 0 ? unused : _roomObjects[i - 1]);
	}
	if (!s.isLoading())
		return;

	if (version <= 12) {
		// Slots from _numObjectsInRoom on do not count as objects in these saves: with 5, slots 5
		// and up lose their number. The lower bound of 1 keeps the index from going below 0.
		for (int i = MAX(_numObjectsInRoom, 1); i < count; ++i)
			_roomObjects[i - 1].number = 0;
	}
	if (_game.version == 0 && version >= 13 && version <= 90) {
		// Those saves kept the type of a version-0 object apart from its number.
		for (RoomObject &od : _roomObjects) {
			// Number 5 with type 2 becomes 5 + 2 * 256 = 517. Numbers above 255 are left alone,
			// and the type is cleared in either case because the field holds draw flags otherwise.
			if (od.number >= 1 && od.number <= 255 && od.drawFlags != 0)
				od.number = (uint16)(od.number + 256 * od.drawFlags);
			od.drawFlags = 0;
		}
	}
	// Only the tail is trimmed: a default record between others stays, since removing it would
	// shift the slots behind it. This comes after the repairs above, which can turn a record into
	// a default one.
	while (!_roomObjects.empty() && isDefaultRoomObject(_roomObjects.back()))
		_roomObjects.pop_back();
}

} // namespace Quarn

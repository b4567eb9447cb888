// The opcode table of versions 1 and 2 and their operand decoders: one-byte variable numbers
// and result positions.

#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v2.h"
#include "engines/quarn/script/opcode_rows.h"
#include "engines/quarn/script/vars.h"
#include "engines/quarn/util.h"

#include <cstring>

namespace Quarn {

namespace {

enum { kDebugVars = 4 };

// Every byte has a handler; the bytes without an instruction of their own run o2_dummy.
const OpcodeRow<QuarnEngine_v2> kV2Opcodes[] = {
    {"o5_stopObjectCode", &QuarnEngine_v2::o5_stopObjectCode, {0x00, 0xA0}},                         // end the script
    {"o2_putActor", &QuarnEngine_v2::o2_putActor, {0x01, 0x21, 0x41, 0x61, 0x81, 0xA1, 0xC1, 0xE1}}, // actor, x, y
    {"o5_startMusic", &QuarnEngine_v2::o5_startMusic, {0x02, 0x82}},                                 // sound
    {"o5_getActorRoom", &QuarnEngine_v2::o5_getActorRoom, {0x03, 0x83}},                             // res, actor
    {"o2_isGreaterEqual", &QuarnEngine_v2::o2_isGreaterEqual, {0x04, 0x84}},                         // var, value, jump
    {"o2_drawObject", &QuarnEngine_v2::o2_drawObject, {0x05, 0x25, 0x45, 0x65, 0x85, 0xA5, 0xC5, 0xE5}}, // object, x, y
    {"o2_getActorElevation", &QuarnEngine_v2::o2_getActorElevation, {0x06, 0x86}},                       // res, actor
    {"o2_setStateIntrinsicOn", &QuarnEngine_v2::o2_setStateIntrinsicOn, {0x07, 0x87}},                   // object
    {"o5_isNotEqual", &QuarnEngine_v2::o5_isNotEqual, {0x08, 0x88}},                           // var, value, jump
    {"o5_faceActor", &QuarnEngine_v2::o5_faceActor, {0x09, 0x49, 0x89, 0xC9}},                 // actor, object
    {"o2_assignVarWordIndirect", &QuarnEngine_v2::o2_assignVarWordIndirect, {0x0A, 0x8A}},     // indirect res, value
    {"o2_setObjPreposition", &QuarnEngine_v2::o2_setObjPreposition, {0x0B, 0x4B, 0x8B, 0xCB}}, // object, preposition
    {"o2_resourceRoutines", &QuarnEngine_v2::o2_resourceRoutines, {0x0C, 0x8C}},               // number, sub-opcode
    {"o5_walkActorToActor", &QuarnEngine_v2::o5_walkActorToActor, {0x0D, 0x4D, 0x8D, 0xCD}}, // actor, target, distance
    {"o2_putActorAtObject", &QuarnEngine_v2::o2_putActorAtObject, {0x0E, 0x4E, 0x8E, 0xCE}}, // actor, object
    {"o2_ifStateIntrinsicOn", &QuarnEngine_v2::o2_ifStateIntrinsicOn, {0x0F, 0x8F}},         // object, jump
    {"o5_getObjectOwner", &QuarnEngine_v2::o5_getObjectOwner, {0x10, 0x90}},                 // res, object
    {"o5_animateActor", &QuarnEngine_v2::o5_animateActor, {0x11, 0x51, 0x91, 0xD1}},         // actor, animation
    {"o2_panCameraTo", &QuarnEngine_v2::o2_panCameraTo, {0x12, 0x92}},                       // x in columns
    {"o2_actorOps", &QuarnEngine_v2::o2_actorOps, {0x13, 0x53, 0x93, 0xD3}},         // actor, argument, sub-opcode
    {"o5_print", &QuarnEngine_v2::o5_print, {0x14, 0x94}},                           // actor, message
    {"o2_actorFromPos", &QuarnEngine_v2::o2_actorFromPos, {0x15, 0x55, 0x95, 0xD5}}, // res, x, y
    {"o5_getRandomNr", &QuarnEngine_v2::o5_getRandomNr, {0x16, 0x96}},               // res, max
    {"o2_setStateTouchable", &QuarnEngine_v2::o2_setStateTouchable, {0x17, 0x97}},   // object
    {"o5_jumpRelative", &QuarnEngine_v2::o5_jumpRelative, {0x18}},                   // offset
    {"o2_doSentence",
     &QuarnEngine_v2::o2_doSentence,
     {0x19, 0x39, 0x59, 0x79, 0x99, 0xB9, 0xD9, 0xF9}},                            // verb, objects, sub-opcode
    {"o5_move", &QuarnEngine_v2::o5_move, {0x1A, 0x9A}},                           // res, value
    {"o2_setBitVar", &QuarnEngine_v2::o2_setBitVar, {0x1B, 0x5B, 0x9B, 0xDB}},     // base, offset, value
    {"o5_startSound", &QuarnEngine_v2::o5_startSound, {0x1C, 0x9C}},               // sound
    {"o2_ifClassOfIs", &QuarnEngine_v2::o2_ifClassOfIs, {0x1D, 0x5D, 0x9D, 0xDD}}, // object, class mask, jump
    {"o2_walkActorTo",
     &QuarnEngine_v2::o2_walkActorTo,
     {0x1E, 0x3E, 0x5E, 0x7E, 0x9E, 0xBE, 0xDE, 0xFE}},                                    // actor, x, y
    {"o2_ifStateTouchable", &QuarnEngine_v2::o2_ifStateTouchable, {0x1F, 0x9F}},           // object, jump
    {"o5_stopMusic", &QuarnEngine_v2::o5_stopMusic, {0x20}},                               //
    {"o4_saveLoadGame", &QuarnEngine_v2::o4_saveLoadGame, {0x22, 0xA2}},                   // res, slot and mode
    {"o2_getActorY", &QuarnEngine_v2::o2_getActorY, {0x23, 0xA3}},                         // res, actor
    {"o2_loadRoomWithEgo", &QuarnEngine_v2::o2_loadRoomWithEgo, {0x24, 0x64, 0xA4, 0xE4}}, // object, room, x, y
    {"o5_setVarRange", &QuarnEngine_v2::o5_setVarRange, {0x26, 0xA6}},                     // res, count, values
    {"o2_setStateLocked", &QuarnEngine_v2::o2_setStateLocked, {0x27, 0xA7}},               // object
    {"o5_equalZero", &QuarnEngine_v2::o5_equalZero, {0x28}},                               // var, jump
    {"o2_setOwnerOf", &QuarnEngine_v2::o2_setOwnerOf, {0x29, 0x69, 0xA9, 0xE9}},           // object, owner
    {"o2_addIndirect", &QuarnEngine_v2::o2_addIndirect, {0x2A, 0xAA}},                     // indirect res, value
    {"o5_delayVariable", &QuarnEngine_v2::o5_delayVariable, {0x2B}},                       // variable
    {"o2_assignVarByte", &QuarnEngine_v2::o2_assignVarByte, {0x2C}},                       // res, byte
    {"o2_putActorInRoom", &QuarnEngine_v2::o2_putActorInRoom, {0x2D, 0x6D, 0xAD, 0xED}},   // actor, room
    {"o2_delay", &QuarnEngine_v2::o2_delay, {0x2E}},                                       // 24-bit complement
    {"o2_ifStateLocked", &QuarnEngine_v2::o2_ifStateLocked, {0x2F, 0xAF}},                 // object, jump
    {"o3_setBoxFlags", &QuarnEngine_v2::o3_setBoxFlags, {0x30, 0xB0}},                     // box, flags
    {"o2_getBitVar", &QuarnEngine_v2::o2_getBitVar, {0x31, 0xB1}},                         // res, base, offset
    {"o2_setCameraAt", &QuarnEngine_v2::o2_setCameraAt, {0x32, 0xB2}},                     // x in columns
    {"o2_roomOps", &QuarnEngine_v2::o2_roomOps, {0x33, 0x73, 0xB3, 0xF3}},                 // a, b, sub-opcode
    {"o5_getDist", &QuarnEngine_v2::o5_getDist, {0x34, 0x74, 0xB4, 0xF4}},                 // res, object A, object B
    {"o2_findObject", &QuarnEngine_v2::o2_findObject, {0x35, 0x75, 0xB5, 0xF5}},           // res, x, y
    {"o2_walkActorToObject", &QuarnEngine_v2::o2_walkActorToObject, {0x36, 0x76, 0xB6, 0xF6}}, // actor, object
    {"o2_setStatePickupable", &QuarnEngine_v2::o2_setStatePickupable, {0x37, 0xB7}},           // object
    {"o2_isLessEqual", &QuarnEngine_v2::o2_isLessEqual, {0x38, 0xB8}},                         // var, value, jump
    {"o2_subtract", &QuarnEngine_v2::o2_subtract, {0x3A, 0xBA}},                               // res, value
    {"o2_waitForActor", &QuarnEngine_v2::o2_waitForActor, {0x3B, 0xBB}},                       // actor
    {"o5_stopSound", &QuarnEngine_v2::o5_stopSound, {0x3C, 0xBC}},                             // sound
    {"o2_setActorElevation", &QuarnEngine_v2::o2_setActorElevation, {0x3D, 0x7D, 0xBD, 0xFD}}, // actor, elevation
    {"o2_ifStatePickupable", &QuarnEngine_v2::o2_ifStatePickupable, {0x3F, 0xBF}},             // object, jump
    {"o2_cutscene", &QuarnEngine_v2::o2_cutscene, {0x40}},                                     //
    {"o2_startScript", &QuarnEngine_v2::o2_startScript, {0x42, 0xC2}},                         // script
    {"o2_getActorX", &QuarnEngine_v2::o2_getActorX, {0x43, 0xC3}},                             // res, actor
    {"o2_isLess", &QuarnEngine_v2::o2_isLess, {0x44, 0xC4}},                                   // var, value, jump
    {"o5_increment", &QuarnEngine_v2::o5_increment, {0x46}},                                   // res
    {"o2_setStateIntrinsicOff", &QuarnEngine_v2::o2_setStateIntrinsicOff, {0x47, 0xC7}},       // object
    {"o5_isEqual", &QuarnEngine_v2::o5_isEqual, {0x48, 0xC8}},                                 // var, value, jump
    {"o2_chainScript", &QuarnEngine_v2::o2_chainScript, {0x4A, 0xCA}},                         // script
    {"o2_waitForSentence", &QuarnEngine_v2::o2_waitForSentence, {0x4C}},                       //
    {"o2_ifStateIntrinsicOff", &QuarnEngine_v2::o2_ifStateIntrinsicOff, {0x4F, 0xCF}},         // object, jump
    {"o2_pickupObject", &QuarnEngine_v2::o2_pickupObject, {0x50, 0xD0}},                       // object
    {"o5_actorFollowCamera", &QuarnEngine_v2::o5_actorFollowCamera, {0x52, 0xD2}},             // actor
    {"o5_setObjectName", &QuarnEngine_v2::o5_setObjectName, {0x54, 0xD4}},                     // object, name
    {"o5_getActorMoving", &QuarnEngine_v2::o5_getActorMoving, {0x56, 0xD6}},                   // res, actor
    {"o2_setStateUntouchable", &QuarnEngine_v2::o2_setStateUntouchable, {0x57, 0xD7}},         // object
    {"o2_beginOverride", &QuarnEngine_v2::o2_beginOverride, {0x58}},                           // the resuming jump
    {"o2_add", &QuarnEngine_v2::o2_add, {0x5A, 0xDA}},                                         // res, value
    {"o2_dummy", &QuarnEngine_v2::o2_dummy, {0x5C, 0x6B, 0x6E, 0xDC, 0xEB, 0xEE}},       // nothing, with a warning
    {"o2_ifStateUntouchable", &QuarnEngine_v2::o2_ifStateUntouchable, {0x5F, 0xDF}},     // object, jump
    {"o2_cursorCommand", &QuarnEngine_v2::o2_cursorCommand, {0x60, 0xE0}},               // cursor and user state
    {"o2_stopScript", &QuarnEngine_v2::o2_stopScript, {0x62, 0xE2}},                     // script
    {"o5_getActorFacing", &QuarnEngine_v2::o5_getActorFacing, {0x63, 0xE3}},             // res, actor
    {"o5_getClosestObjActor", &QuarnEngine_v2::o5_getClosestObjActor, {0x66, 0xE6}},     // res, object
    {"o2_setStateUnlocked", &QuarnEngine_v2::o2_setStateUnlocked, {0x67, 0xE7}},         // object
    {"o5_isScriptRunning", &QuarnEngine_v2::o5_isScriptRunning, {0x68, 0xE8}},           // res, script
    {"o2_subIndirect", &QuarnEngine_v2::o2_subIndirect, {0x6A, 0xEA}},                   // indirect res, value
    {"o2_getObjPreposition", &QuarnEngine_v2::o2_getObjPreposition, {0x6C, 0xEC}},       // res, object
    {"o2_ifStateUnlocked", &QuarnEngine_v2::o2_ifStateUnlocked, {0x6F, 0xEF}},           // object, jump
    {"o2_lights", &QuarnEngine_v2::o2_lights, {0x70, 0xF0}},                             // a, b, mode
    {"o5_getActorCostume", &QuarnEngine_v2::o5_getActorCostume, {0x71, 0xF1}},           // res, actor
    {"o5_loadRoom", &QuarnEngine_v2::o5_loadRoom, {0x72, 0xF2}},                         // room
    {"o2_setStateUnpickupable", &QuarnEngine_v2::o2_setStateUnpickupable, {0x77, 0xF7}}, // object
    {"o2_isGreater", &QuarnEngine_v2::o2_isGreater, {0x78, 0xF8}},                       // var, value, jump
    {"o2_verbOps", &QuarnEngine_v2::o2_verbOps, {0x7A, 0xFA}},                           // verb, then by case
    {"o2_getActorWalkBox", &QuarnEngine_v2::o2_getActorWalkBox, {0x7B, 0xFB}},           // res, actor
    {"o5_isSoundRunning", &QuarnEngine_v2::o5_isSoundRunning, {0x7C, 0xFC}},             // res, sound
    {"o2_ifStateUnpickupable", &QuarnEngine_v2::o2_ifStateUnpickupable, {0x7F, 0xFF}},   // object, jump
    {"o5_breakHere", &QuarnEngine_v2::o5_breakHere, {0x80}},                             // yield
    {"o2_restart", &QuarnEngine_v2::o2_restart, {0x98}},                                 //
    {"o5_notEqualZero", &QuarnEngine_v2::o5_notEqualZero, {0xA8}},                       // var, jump
    {"o2_switchCostumeSet", &QuarnEngine_v2::o2_switchCostumeSet, {0xAB}},               // NES and C64: a set
    {"o2_drawSentence", &QuarnEngine_v2::o2_drawSentence, {0xAC}},                       //
    {"o2_waitForMessage", &QuarnEngine_v2::o2_waitForMessage, {0xAE}},                   //
    {"o2_endCutscene", &QuarnEngine_v2::o2_endCutscene, {0xC0}},                         //
    {"o5_decrement", &QuarnEngine_v2::o5_decrement, {0xC6}},                             // res
    {"o5_pseudoRoom", &QuarnEngine_v2::o5_pseudoRoom, {0xCC}},                           // room, bytes until 0
    {"o5_printEgo", &QuarnEngine_v2::o5_printEgo, {0xD8}},                               // message
};

} // namespace

void QuarnEngine_v2::setupOpcodes() {
	for (OpcodeEntry &e : _opcodes) {
		e.proc = nullptr;
		e.desc = nullptr;
	}
	bindOpcodeRows(_opcodes, kV2Opcodes);
	assignFastForms();
}

void QuarnEngine_v2::fetchIndirectResultPos() {
	const int v = fetchScriptByte();
	_resultVarNumber = varCell(v);
}

int QuarnEngine_v2::getActiveObject() {
	return getVarOrDirectWord(0x80);
}

int32 &QuarnEngine_v2::varCell(int var) {
	if (var < 0 || var >= _numVariables)
		checkRange(0, var, _numVariables - 1, "variable (reading)");
	return _quarnVars[var];
}

int32 &QuarnEngine_v2::bitVarCell(int n) {
	const int var = n >> 4;
	if (n < 0 || var >= _numVariables)
		checkRange(0, var, _numVariables - 1, "bit variable");
	return _quarnVars[var];
}

int QuarnEngine_v2::readVarLongWay(uint var) {
	// Versions 1 and 2 read 14, 15 and 16 as pointers to another variable.
	if (_game.version != 0 && var >= 14 && var <= 16 && (int)var < _numVariables)
		var = (uint)_quarnVars[var];
	if ((int)var < 0 || (int)var >= _numVariables)
		checkRange(0, (int)var, _numVariables - 1, "variable (reading)");
	if (scriptDebugOn(kDebugVars))
		debugChannel(kDebugVars, "readvar(%d) = %d", var, _quarnVars[var]);
	return _quarnVars[var];
}

void QuarnEngine_v2::writeVar(uint var, int value) {
	if ((int)var < 0 || (int)var >= _numVariables)
		checkRange(0, (int)var, _numVariables - 1, "variable (writing)");
	if (scriptDebugOn(kDebugVars))
		debugChannel(kDebugVars, "writeVar(%d) = %d", var, value);

	if (VAR_CUTSCENE_EXIT_KEY != 0xFF && var == VAR_CUTSCENE_EXIT_KEY && (value == 4 || value == 13 || value == 64))
		value = 27;

	// Maniac Mansion's script 4 clears variable 34 where the restored content keeps it set.
	if (_game.id == GID_MANIAC && _game.version >= 1 && _game.platform != Common::kPlatformNES &&
	    _currentScript != 0xFF && _slots[_currentScript].number == 4 && VAR_CLICK_AREA != 0xFF &&
	    VAR(VAR_CLICK_AREA) == 5 && var == 34 && value == 0)
		value = enhancementEnabled(0x80) ? 1 : 0;

	_quarnVars[var] = value;
}

void QuarnEngine_v2::decodeParseString() {
	byte buffer[kMessageBufferSize];
	int len = 0;
	bool warned = false;
	// The bytes stop one short of the end, so that the terminator always fits.
	const auto put = [&](byte b) {
		if (len < kMessageBufferSize - 1) {
			buffer[len++] = b;
		} else if (!warned) {
			warning("decodeParseString: message longer than %d bytes, cut", kMessageBufferSize - 1);
			warned = true;
		}
	};
	byte ch;
	while ((ch = fetchScriptByte()) != 0) {
		if (ch & 0x78) {
			put(ch & 0x7F);
		} else {
			put(0xFF);
			put(ch & 0x7F);
			if (ch & 0x7C) {
				put(fetchScriptByte());
				put(0);
			}
		}
		if (ch & 0x80)
			put(' ');
	}
	buffer[len] = 0;

	const int script = _currentScript != 0xFF ? _slots[_currentScript].number : -1;
	const bool nes = _game.platform == Common::kPlatformNES;
	if (_game.id == GID_MANIAC && !nes && _language == Common::kLangFrench && script == 155 && _roomResource == 31 &&
	    _actorToPrintStrFor == 9 && enhancementEnabled(0x01)) {
		while (len < 100 && len < kMessageBufferSize - 1)
			buffer[len++] = ' ';
		buffer[len] = 0;
	}
	if (_game.id == GID_MANIAC && _game.version == 1 && _game.platform == Common::kPlatformDOS &&
	    !(_game.features & GF_DEMO) && _language == Common::kLangEnglish && script == 260 && enhancementEnabled(0x04) &&
	    len >= 33 && len < kMessageBufferSize - 1 && memcmp(buffer + 26, " tri", 4) == 0 &&
	    memcmp(buffer + 29, "ing ", 4) == 0) {
		memmove(buffer + 30, buffer + 29, (size_t)(len - 29 + 1));
		buffer[29] = 'y';
		++len;
	}

	StringTab &st = _string[0];
	const bool c64 = _game.platform == Common::kPlatformC64;
	st.xpos = c64 ? 1 : 0;
	st.ypos = 0;
	st.right = (int16)(c64 ? _screenWidth : _screenWidth - 1);
	st.center = false;
	if (_game.id == GID_MANIAC && _actorToPrintStrFor == 0xFF) {
		if (_game.version == 0)
			st.color = 14;
		else if (_game.features & GF_DEMO)
			st.color = _game.version == 2 ? 15 : 1;
	}
	actorTalk(buffer);
}

} // namespace Quarn

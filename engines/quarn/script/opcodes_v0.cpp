// The opcode table of version 0 and its decoders: every operand is one byte, objects are named
// by a number and a type, and the interface's sentence has instructions of its own.

#include "common/textconsole.h"
#include "common/util.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/script/opcode_rows.h"

#include <cstring>

namespace Quarn {

namespace {

using E = QuarnEngine_v0;

// Every byte has a handler: the bytes without an instruction of their own end the script.
const OpcodeRow<E> kV0Opcodes[] = {
    {"o_animateActor", &E::o_animateActor, {0x11, 0x51, 0x91, 0xD1}},           // actor, animation, repeat
    {"o_cutscene", &E::o_cutscene, {0x40}},                                     //
    {"o_doSentence", &E::o_doSentence, {0x03, 0x43, 0x83, 0xC3}},               // verb, object A, object B
    {"o_endCutscene", &E::o_endCutscene, {0xC0}},                               //
    {"o_getActorBitVar", &E::o_getActorBitVar, {0x1B, 0x5B, 0x9B, 0xDB}},       // res, actor, mask
    {"o_getActorMoving", &E::o_getActorMoving, {0x56, 0xD6}},                   // res, actor
    {"o_getBitVar", &E::o_getBitVar, {0x31, 0x71, 0xB1, 0xF1}},                 // res, byte, bit
    {"o_getClosestActor", &E::o_getClosestActor, {0x26, 0x66}},                 // res, actor
    {"o_getObjectOwner", &E::o_getObjectOwner, {0x73, 0xF3}},                   // res, object
    {"o_ifEqualActiveObject2", &E::o_ifEqualActiveObject2, {0x64, 0xE4}},       // object, jump
    {"o_ifNotEqualActiveObject2", &E::o_ifNotEqualActiveObject2, {0x24, 0xA4}}, // object, jump
    {"o_lights", &E::o_lights, {0x70, 0xF0}},                                   // state
    {"o_loadCostume", &E::o_loadCostume, {0x30, 0xB0}},                         // costume
    {"o_loadRoom", &E::o_loadRoom, {0x4A, 0xCA}},                               // room
    {"o_loadRoomWithEgo", &E::o_loadRoomWithEgo, {0xE5}},                       // object, room
    {"o_loadScript", &E::o_loadScript, {0x4C, 0xCC}},                           // script
    {"o_loadSound", &E::o_loadSound, {0x0C, 0x8C}},                             // sound
    {"o_lockCostume", &E::o_lockCostume, {0x13}},                               // costume
    {"o_lockRoom", &E::o_lockRoom, {0x4D}},                                     // room
    {"o_lockScript", &E::o_lockScript, {0x33}},                                 // script
    {"o_lockSound", &E::o_lockSound, {0x53}},                                   // sound
    {"o_nop", &E::o_nop, {0x50, 0x72, 0x86, 0xD0, 0xF2}},                       //
    {"o_pickupObject", &E::o_pickupObject, {0x90}},                             // object
    {"o_print", &E::o_print, {0x14, 0x2E, 0xAE}},                               // actor, message
    {"o_printEgo", &E::o_printEgo, {0x0D, 0x75}},                               // message
    {"o_putActorAtObject", &E::o_putActorAtObject, {0x0E, 0x4E, 0x8E, 0xCE}},   // actor, object
    {"o_screenPrepare", &E::o_screenPrepare, {0x6E}},                           //
    {"o_setActorBitVar", &E::o_setActorBitVar, {0x0B, 0x2B, 0x4B, 0x6B, 0x8B, 0xAB, 0xCB, 0xEB}}, // actor, mask, set
    {"o_setBitVar", &E::o_setBitVar, {0x1D, 0x3D, 0x5D, 0x7D, 0x9D, 0xBD, 0xDD, 0xFD}},           // byte, bit, set
    {"o_setMode", &E::o_setMode, {0x60, 0xE0}},                                                   // mode
    {"o_setObjectName", &E::o_setObjectName, {0x54, 0xD4}},                                       // object, name
    {"o_setOwnerOf", &E::o_setOwnerOf, {0x29, 0x69, 0xA9, 0xE9}},                                 // object, owner
    {"o_stopCurrentScript", &E::o_stopCurrentScript, {0x05, 0x09, 0x0A, 0x19, 0x23, 0x2C, 0x35, 0x39}},
    {"o_stopCurrentScript", &E::o_stopCurrentScript, {0x3B, 0x45, 0x49, 0x59, 0x63, 0x65, 0x6A, 0x6C}},
    {"o_stopCurrentScript", &E::o_stopCurrentScript, {0x79, 0x7A, 0x7B, 0x80, 0x82, 0x85, 0x89, 0x8A}},
    {"o_stopCurrentScript", &E::o_stopCurrentScript, {0x8D, 0x96, 0x99, 0xA3, 0xA6, 0xAA, 0xAC, 0xB5}},
    {"o_stopCurrentScript", &E::o_stopCurrentScript, {0xB9, 0xBB, 0xC5, 0xC9, 0xD8, 0xD9, 0xE3, 0xE6}},
    {"o_stopCurrentScript", &E::o_stopCurrentScript, {0xEA, 0xEC, 0xF5, 0xF9, 0xFA, 0xFB}},
    {"o_unlockCostume", &E::o_unlockCostume, {0x93}},                                         // costume
    {"o_unlockRoom", &E::o_unlockRoom, {0xCD}},                                               // room
    {"o_unlockScript", &E::o_unlockScript, {0xB3}},                                           // script
    {"o_unlockSound", &E::o_unlockSound, {0xD3}},                                             // sound
    {"o_walkActorToObject", &E::o_walkActorToObject, {0x36, 0x76, 0xB6, 0xF6}},               // actor, object
    {"o2_actorFromPos", &E::o2_actorFromPos, {0x95, 0xD5}},                                   // res, x, y
    {"o2_add", &E::o2_add, {0x5A, 0xDA}},                                                     // res, value
    {"o2_beginOverride", &E::o2_beginOverride, {0x58}},                                       // the resuming jump
    {"o2_delay", &E::o2_delay, {0x2A}},                                                       // 24-bit complement
    {"o2_dummy", &E::o2_dummy, {0xEE}},                                                       //
    {"o2_getActorX", &E::o2_getActorX, {0x47, 0xC7}},                                         // res, actor
    {"o2_getActorY", &E::o2_getActorY, {0x27, 0xA7}},                                         // res, actor
    {"o2_ifStateIntrinsicOff", &E::o2_ifStateIntrinsicOff, {0x2F, 0x6F}},                     // object, jump
    {"o2_ifStateIntrinsicOn", &E::o2_ifStateIntrinsicOn, {0xAF, 0xEF}},                       // object, jump
    {"o2_ifStateLocked", &E::o2_ifStateLocked, {0x9F, 0xDF}},                                 // object, jump
    {"o2_ifStateTouchable", &E::o2_ifStateTouchable, {0x3F, 0xFF}},                           // object, jump
    {"o2_ifStateUnlocked", &E::o2_ifStateUnlocked, {0x1F, 0x5F}},                             // object, jump
    {"o2_ifStateUntouchable", &E::o2_ifStateUntouchable, {0x7F, 0xBF}},                       // object, jump
    {"o2_isGreater", &E::o2_isGreater, {0x78, 0xF8}},                                         // var, value, jump
    {"o2_isGreaterEqual", &E::o2_isGreaterEqual, {0x04, 0x84}},                               // var, value, jump
    {"o2_isLess", &E::o2_isLess, {0x44, 0xC4}},                                               // var, value, jump
    {"o2_isLessEqual", &E::o2_isLessEqual, {0x38, 0xB8}},                                     // var, value, jump
    {"o2_panCameraTo", &E::o2_panCameraTo, {0x12, 0x92}},                                     // x in columns
    {"o2_putActor", &E::o2_putActor, {0x01, 0x21, 0x41, 0x61, 0x81, 0xA1, 0xC1, 0xE1}},       // actor, x, y
    {"o2_putActorInRoom", &E::o2_putActorInRoom, {0x2D, 0x6D, 0xAD, 0xED}},                   // actor, room
    {"o2_restart", &E::o2_restart, {0x98}},                                                   //
    {"o2_setCameraAt", &E::o2_setCameraAt, {0x32, 0xB2}},                                     // x in columns
    {"o2_setStateIntrinsicOff", &E::o2_setStateIntrinsicOff, {0x17, 0x57}},                   // object
    {"o2_setStateIntrinsicOn", &E::o2_setStateIntrinsicOn, {0x97, 0xD7}},                     // object
    {"o2_setStateLocked", &E::o2_setStateLocked, {0xB7, 0xF7}},                               // object
    {"o2_setStateTouchable", &E::o2_setStateTouchable, {0x0F, 0x4F}},                         // object
    {"o2_setStateUnlocked", &E::o2_setStateUnlocked, {0x37, 0x77}},                           // object
    {"o2_setStateUntouchable", &E::o2_setStateUntouchable, {0x8F, 0xCF}},                     // object
    {"o2_startScript", &E::o2_startScript, {0x42, 0xC2}},                                     // script
    {"o2_stopScript", &E::o2_stopScript, {0x62, 0xE2}},                                       // script
    {"o2_subtract", &E::o2_subtract, {0x3A, 0xBA}},                                           // res, value
    {"o2_walkActorTo", &E::o2_walkActorTo, {0x1E, 0x3E, 0x5E, 0x7E, 0x9E, 0xBE, 0xDE, 0xFE}}, // actor, x, y
    {"o4_saveLoadGame", &E::o4_saveLoadGame, {0x22, 0xA2}},                                   // res, slot and mode
    {"o5_actorFollowCamera", &E::o5_actorFollowCamera, {0x52, 0xD2}},                         // actor
    {"o5_breakHere", &E::o5_breakHere, {0x10}},                                               //
    {"o5_decrement", &E::o5_decrement, {0xC6}},                                               // res
    {"o5_equalZero", &E::o5_equalZero, {0x28}},                                               // var, jump
    {"o5_getActorFacing", &E::o5_getActorFacing, {0x67, 0xE7}},                               // res, actor
    {"o5_getActorRoom", &E::o5_getActorRoom, {0x07, 0x87}},                                   // res, actor
    {"o5_getDist", &E::o5_getDist, {0x06, 0x34, 0x74, 0xB4, 0xF4}},                           // res, object A, object B
    {"o5_getRandomNr", &E::o5_getRandomNr, {0x16}},                                           // res, max
    {"o5_increment", &E::o5_increment, {0x46}},                                               // res
    {"o5_isEqual", &E::o5_isEqual, {0x48, 0xC8}},                                             // var, value, jump
    {"o5_isNotEqual", &E::o5_isNotEqual, {0x08, 0x88}},                                       // var, value, jump
    {"o5_isScriptRunning", &E::o5_isScriptRunning, {0x68, 0xE8}},                             // res, script
    {"o5_isSoundRunning", &E::o5_isSoundRunning, {0x7C, 0xFC}},                               // res, sound
    {"o5_jumpRelative", &E::o5_jumpRelative, {0x18}},                                         // offset
    {"o5_loadRoom", &E::o5_loadRoom, {0x25, 0xA5}},                                           // room
    {"o5_move", &E::o5_move, {0x1A, 0x9A}},                                                   // res, value
    {"o5_notEqualZero", &E::o5_notEqualZero, {0xA8}},                                         // var, jump
    {"o5_print", &E::o5_print, {0x94}},                                                       // actor variable, message
    {"o5_startMusic", &E::o5_startMusic, {0x02}},                                             // sound
    {"o5_startSound", &E::o5_startSound, {0x1C, 0x5C, 0x9C, 0xDC}},                           // sound
    {"o5_stopMusic", &E::o5_stopMusic, {0x20}},                                               //
    {"o5_stopObjectCode", &E::o5_stopObjectCode, {0x00, 0xA0}},                               //
    {"o5_stopSound", &E::o5_stopSound, {0x3C, 0xBC}},                                         // sound
    {"o5_walkActorToActor", &E::o5_walkActorToActor, {0x15, 0x55}},                           // actor, target, distance
};

} // namespace

void QuarnEngine_v0::setupOpcodes() {
	for (OpcodeEntry &e : _opcodes)
		e = OpcodeEntry();
	bindOpcodeRows(_opcodes, kV0Opcodes);
	assignFastForms();
}

int QuarnEngine_v0::objectV0(int number, int type) {
	if (number < 0 || number >= 256)
		error("id < 256 fails for object %d of type %d", number, type);
	return type * 256 + number;
}

int QuarnEngine_v0::getActiveObject() {
	// Bit 0x40 names the object of the sentence being executed, which takes no byte.
	if (_opcode & 0x40)
		return _cmdObject & 0xFF;
	return fetchScriptByte();
}

void QuarnEngine_v0::decodeParseString() {
	byte buffer[kV0MessageBufferSize];
	int len = 0;
	bool warned = false;
	// The bytes stop one short of the end, so that the terminator always fits; and the talk
	// machinery's own buffer is shorter.
	const int limit = MIN((int)kV0MessageBufferSize, (int)sizeof(_charsetBuffer)) - 1;
	const auto put = [&](byte b) {
		if (len < limit) {
			buffer[len++] = b;
		} else if (!warned) {
			warning("decodeParseString: message longer than %d bytes, cut", limit);
			warned = true;
		}
	};
	byte ch;
	while ((ch = fetchScriptByte()) != 0) {
		const byte c = ch & 0x7F;
		put(c == '/' ? 13 : c);
		if (ch & 0x80)
			put(' ');
	}
	buffer[len] = 0;

	const int c64 = _game.platform == Common::kPlatformC64 ? 1 : 0;
	StringTab &st = _string[0];
	st.xpos = (int16)c64;
	st.ypos = 0;
	st.right = (int16)(_screenWidth - 1 + c64);
	st.center = false;
	st.overhead = false;
	if (_actorToPrintStrFor == 0xFF)
		st.color = _game.platform == Common::kPlatformApple2GS && !enhancementEnabled(8) ? 1 : 14;
	actorTalk(buffer);
}

} // namespace Quarn

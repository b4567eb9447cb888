// The version-6 opcode table, its stack operands and the instructions that move values between
// the stack, the variables and the arrays.

#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v6.h"
#include "engines/quarn/script/instruction_rules.h"

namespace Quarn {

namespace {

struct V6Opcode {
	const char *name;
	void (QuarnEngine_v6::*proc)();
	byte bytes[2]; // the bytes it fills; a second 0 is no second byte
};

const V6Opcode kV6Opcodes[] = {
    {"o6_pushByte", &QuarnEngine_v6::o6_pushByte, {0x00}},
    {"o6_pushWord", &QuarnEngine_v6::o6_pushWord, {0x01}},
    {"o6_pushByteVar", &QuarnEngine_v6::o6_pushByteVar, {0x02}},
    {"o6_pushWordVar", &QuarnEngine_v6::o6_pushWordVar, {0x03}},
    {"o6_byteArrayRead", &QuarnEngine_v6::o6_byteArrayRead, {0x06}},
    {"o6_wordArrayRead", &QuarnEngine_v6::o6_wordArrayRead, {0x07}},
    {"o6_byteArrayIndexedRead", &QuarnEngine_v6::o6_byteArrayIndexedRead, {0x0A}},
    {"o6_wordArrayIndexedRead", &QuarnEngine_v6::o6_wordArrayIndexedRead, {0x0B}},
    {"o6_dup", &QuarnEngine_v6::o6_dup, {0x0C}},
    {"o6_not", &QuarnEngine_v6::o6_not, {0x0D}},
    {"o6_eq", &QuarnEngine_v6::o6_eq, {0x0E}},
    {"o6_neq", &QuarnEngine_v6::o6_neq, {0x0F}},
    {"o6_gt", &QuarnEngine_v6::o6_gt, {0x10}},
    {"o6_lt", &QuarnEngine_v6::o6_lt, {0x11}},
    {"o6_le", &QuarnEngine_v6::o6_le, {0x12}},
    {"o6_ge", &QuarnEngine_v6::o6_ge, {0x13}},
    {"o6_add", &QuarnEngine_v6::o6_add, {0x14}},
    {"o6_sub", &QuarnEngine_v6::o6_sub, {0x15}},
    {"o6_mul", &QuarnEngine_v6::o6_mul, {0x16}},
    {"o6_div", &QuarnEngine_v6::o6_div, {0x17}},
    {"o6_land", &QuarnEngine_v6::o6_land, {0x18}},
    {"o6_lor", &QuarnEngine_v6::o6_lor, {0x19}},
    {"o6_pop", &QuarnEngine_v6::o6_pop, {0x1A, 0xA7}},
    {"o6_writeByteVar", &QuarnEngine_v6::o6_writeByteVar, {0x42}},
    {"o6_writeWordVar", &QuarnEngine_v6::o6_writeWordVar, {0x43}},
    {"o6_byteArrayWrite", &QuarnEngine_v6::o6_byteArrayWrite, {0x46}},
    {"o6_wordArrayWrite", &QuarnEngine_v6::o6_wordArrayWrite, {0x47}},
    {"o6_byteArrayIndexedWrite", &QuarnEngine_v6::o6_byteArrayIndexedWrite, {0x4A}},
    {"o6_wordArrayIndexedWrite", &QuarnEngine_v6::o6_wordArrayIndexedWrite, {0x4B}},
    {"o6_byteVarInc", &QuarnEngine_v6::o6_byteVarInc, {0x4E}},
    {"o6_wordVarInc", &QuarnEngine_v6::o6_wordVarInc, {0x4F}},
    {"o6_byteArrayInc", &QuarnEngine_v6::o6_byteArrayInc, {0x52}},
    {"o6_wordArrayInc", &QuarnEngine_v6::o6_wordArrayInc, {0x53}},
    {"o6_byteVarDec", &QuarnEngine_v6::o6_byteVarDec, {0x56}},
    {"o6_wordVarDec", &QuarnEngine_v6::o6_wordVarDec, {0x57}},
    {"o6_byteArrayDec", &QuarnEngine_v6::o6_byteArrayDec, {0x5A}},
    {"o6_wordArrayDec", &QuarnEngine_v6::o6_wordArrayDec, {0x5B}},
    {"o6_if", &QuarnEngine_v6::o6_if, {0x5C}},
    {"o6_ifNot", &QuarnEngine_v6::o6_ifNot, {0x5D}},
    {"o6_startScript", &QuarnEngine_v6::o6_startScript, {0x5E}},
    {"o6_startScriptQuick", &QuarnEngine_v6::o6_startScriptQuick, {0x5F}},
    {"o6_startObject", &QuarnEngine_v6::o6_startObject, {0x60}},
    {"o6_drawObject", &QuarnEngine_v6::o6_drawObject, {0x61}},
    {"o6_drawObjectAt", &QuarnEngine_v6::o6_drawObjectAt, {0x62}},
    {"o6_drawBlastObject", &QuarnEngine_v6::o6_drawBlastObject, {0x63}},
    {"o6_setBlastObjectWindow", &QuarnEngine_v6::o6_setBlastObjectWindow, {0x64}},
    {"o6_stopObjectCode", &QuarnEngine_v6::o6_stopObjectCode, {0x65, 0x66}},
    {"o6_endCutscene", &QuarnEngine_v6::o6_endCutscene, {0x67}},
    {"o6_cutscene", &QuarnEngine_v6::o6_cutscene, {0x68}},
    {"o6_stopMusic", &QuarnEngine_v6::o6_stopMusic, {0x69}},
    {"o6_freezeUnfreeze", &QuarnEngine_v6::o6_freezeUnfreeze, {0x6A}},
    {"o6_cursorCommand", &QuarnEngine_v6::o6_cursorCommand, {0x6B}},
    {"o6_breakHere", &QuarnEngine_v6::o6_breakHere, {0x6C}},
    {"o6_ifClassOfIs", &QuarnEngine_v6::o6_ifClassOfIs, {0x6D}},
    {"o6_setClass", &QuarnEngine_v6::o6_setClass, {0x6E}},
    {"o6_getState", &QuarnEngine_v6::o6_getState, {0x6F}},
    {"o6_setState", &QuarnEngine_v6::o6_setState, {0x70}},
    {"o6_setOwner", &QuarnEngine_v6::o6_setOwner, {0x71}},
    {"o6_getOwner", &QuarnEngine_v6::o6_getOwner, {0x72}},
    {"o6_jump", &QuarnEngine_v6::o6_jump, {0x73}},
    {"o6_startSound", &QuarnEngine_v6::o6_startSound, {0x74}},
    {"o6_stopSound", &QuarnEngine_v6::o6_stopSound, {0x75}},
    {"o6_startMusic", &QuarnEngine_v6::o6_startMusic, {0x76}},
    {"o6_stopObjectScript", &QuarnEngine_v6::o6_stopObjectScript, {0x77}},
    {"o6_panCameraTo", &QuarnEngine_v6::o6_panCameraTo, {0x78}},
    {"o6_actorFollowCamera", &QuarnEngine_v6::o6_actorFollowCamera, {0x79}},
    {"o6_setCameraAt", &QuarnEngine_v6::o6_setCameraAt, {0x7A}},
    {"o6_loadRoom", &QuarnEngine_v6::o6_loadRoom, {0x7B}},
    {"o6_stopScript", &QuarnEngine_v6::o6_stopScript, {0x7C}},
    {"o6_walkActorToObj", &QuarnEngine_v6::o6_walkActorToObj, {0x7D}},
    {"o6_walkActorTo", &QuarnEngine_v6::o6_walkActorTo, {0x7E}},
    {"o6_putActorAtXY", &QuarnEngine_v6::o6_putActorAtXY, {0x7F}},
    {"o6_putActorAtObject", &QuarnEngine_v6::o6_putActorAtObject, {0x80}},
    {"o6_faceActor", &QuarnEngine_v6::o6_faceActor, {0x81}},
    {"o6_animateActor", &QuarnEngine_v6::o6_animateActor, {0x82}},
    {"o6_doSentence", &QuarnEngine_v6::o6_doSentence, {0x83}},
    {"o6_pickupObject", &QuarnEngine_v6::o6_pickupObject, {0x84}},
    {"o6_loadRoomWithEgo", &QuarnEngine_v6::o6_loadRoomWithEgo, {0x85}},
    {"o6_getRandomNumber", &QuarnEngine_v6::o6_getRandomNumber, {0x87}},
    {"o6_getRandomNumberRange", &QuarnEngine_v6::o6_getRandomNumberRange, {0x88}},
    {"o6_getActorMoving", &QuarnEngine_v6::o6_getActorMoving, {0x8A}},
    {"o6_isScriptRunning", &QuarnEngine_v6::o6_isScriptRunning, {0x8B}},
    {"o6_getActorRoom", &QuarnEngine_v6::o6_getActorRoom, {0x8C}},
    {"o6_getObjectX", &QuarnEngine_v6::o6_getObjectX, {0x8D}},
    {"o6_getObjectY", &QuarnEngine_v6::o6_getObjectY, {0x8E}},
    {"o6_getObjectOldDir", &QuarnEngine_v6::o6_getObjectOldDir, {0x8F}},
    {"o6_getActorWalkBox", &QuarnEngine_v6::o6_getActorWalkBox, {0x90}},
    {"o6_getActorCostume", &QuarnEngine_v6::o6_getActorCostume, {0x91}},
    {"o6_findInventory", &QuarnEngine_v6::o6_findInventory, {0x92}},
    {"o6_getInventoryCount", &QuarnEngine_v6::o6_getInventoryCount, {0x93}},
    {"o6_getVerbFromXY", &QuarnEngine_v6::o6_getVerbFromXY, {0x94}},
    {"o6_beginOverride", &QuarnEngine_v6::o6_beginOverride, {0x95}},
    {"o6_endOverride", &QuarnEngine_v6::o6_endOverride, {0x96}},
    {"o6_setObjectName", &QuarnEngine_v6::o6_setObjectName, {0x97}},
    {"o6_isSoundRunning", &QuarnEngine_v6::o6_isSoundRunning, {0x98}},
    {"o6_setBoxFlags", &QuarnEngine_v6::o6_setBoxFlags, {0x99}},
    {"o6_createBoxMatrix", &QuarnEngine_v6::o6_createBoxMatrix, {0x9A}},
    {"o6_resourceRoutines", &QuarnEngine_v6::o6_resourceRoutines, {0x9B}},
    {"o6_roomOps", &QuarnEngine_v6::o6_roomOps, {0x9C}},
    {"o6_actorOps", &QuarnEngine_v6::o6_actorOps, {0x9D}},
    {"o6_verbOps", &QuarnEngine_v6::o6_verbOps, {0x9E}},
    {"o6_getActorFromXY", &QuarnEngine_v6::o6_getActorFromXY, {0x9F}},
    {"o6_findObject", &QuarnEngine_v6::o6_findObject, {0xA0}},
    {"o6_pseudoRoom", &QuarnEngine_v6::o6_pseudoRoom, {0xA1}},
    {"o6_getActorElevation", &QuarnEngine_v6::o6_getActorElevation, {0xA2}},
    {"o6_getVerbEntrypoint", &QuarnEngine_v6::o6_getVerbEntrypoint, {0xA3}},
    {"o6_arrayOps", &QuarnEngine_v6::o6_arrayOps, {0xA4}},
    {"o6_saveRestoreVerbs", &QuarnEngine_v6::o6_saveRestoreVerbs, {0xA5}},
    {"o6_drawBox", &QuarnEngine_v6::o6_drawBox, {0xA6}},
    {"o6_getActorWidth", &QuarnEngine_v6::o6_getActorWidth, {0xA8}},
    {"o6_wait", &QuarnEngine_v6::o6_wait, {0xA9}},
    {"o6_getActorScaleX", &QuarnEngine_v6::o6_getActorScaleX, {0xAA}},
    {"o6_getActorAnimCounter", &QuarnEngine_v6::o6_getActorAnimCounter, {0xAB}},
    {"o6_soundKludge", &QuarnEngine_v6::o6_soundKludge, {0xAC}},
    {"o6_isAnyOf", &QuarnEngine_v6::o6_isAnyOf, {0xAD}},
    {"o6_systemOps", &QuarnEngine_v6::o6_systemOps, {0xAE}},
    {"o6_isActorInBox", &QuarnEngine_v6::o6_isActorInBox, {0xAF}},
    {"o6_delay", &QuarnEngine_v6::o6_delay, {0xB0}},
    {"o6_delaySeconds", &QuarnEngine_v6::o6_delaySeconds, {0xB1}},
    {"o6_delayMinutes", &QuarnEngine_v6::o6_delayMinutes, {0xB2}},
    {"o6_stopSentence", &QuarnEngine_v6::o6_stopSentence, {0xB3}},
    {"o6_printLine", &QuarnEngine_v6::o6_printLine, {0xB4}},
    {"o6_printText", &QuarnEngine_v6::o6_printText, {0xB5}},
    {"o6_printDebug", &QuarnEngine_v6::o6_printDebug, {0xB6}},
    {"o6_printSystem", &QuarnEngine_v6::o6_printSystem, {0xB7}},
    {"o6_printActor", &QuarnEngine_v6::o6_printActor, {0xB8}},
    {"o6_printEgo", &QuarnEngine_v6::o6_printEgo, {0xB9}},
    {"o6_talkActor", &QuarnEngine_v6::o6_talkActor, {0xBA}},
    {"o6_talkEgo", &QuarnEngine_v6::o6_talkEgo, {0xBB}},
    {"o6_dimArray", &QuarnEngine_v6::o6_dimArray, {0xBC}},
    {"o6_dummy", &QuarnEngine_v6::o6_dummy, {0xBD}},
    {"o6_startObjectQuick", &QuarnEngine_v6::o6_startObjectQuick, {0xBE}},
    {"o6_startScriptQuick2", &QuarnEngine_v6::o6_startScriptQuick2, {0xBF}},
    {"o6_dim2dimArray", &QuarnEngine_v6::o6_dim2dimArray, {0xC0}},
    {"o6_abs", &QuarnEngine_v6::o6_abs, {0xC4}},
    {"o6_distObjectObject", &QuarnEngine_v6::o6_distObjectObject, {0xC5}},
    {"o6_distObjectPt", &QuarnEngine_v6::o6_distObjectPt, {0xC6}},
    {"o6_distPtPt", &QuarnEngine_v6::o6_distPtPt, {0xC7}},
    {"o6_kernelGetFunctions", &QuarnEngine_v6::o6_kernelGetFunctions, {0xC8}},
    {"o6_kernelSetFunctions", &QuarnEngine_v6::o6_kernelSetFunctions, {0xC9}},
    {"o6_delayFrames", &QuarnEngine_v6::o6_delayFrames, {0xCA}},
    {"o6_pickOneOf", &QuarnEngine_v6::o6_pickOneOf, {0xCB}},
    {"o6_pickOneOfDefault", &QuarnEngine_v6::o6_pickOneOfDefault, {0xCC}},
    {"o6_stampObject", &QuarnEngine_v6::o6_stampObject, {0xCD}},
    {"o6_getDateTime", &QuarnEngine_v6::o6_getDateTime, {0xD0}},
    {"o6_stopTalking", &QuarnEngine_v6::o6_stopTalking, {0xD1}},
    {"o6_getAnimateVariable", &QuarnEngine_v6::o6_getAnimateVariable, {0xD2}},
    {"o6_shuffle", &QuarnEngine_v6::o6_shuffle, {0xD4}},
    {"o6_jumpToScript", &QuarnEngine_v6::o6_jumpToScript, {0xD5}},
    {"o6_band", &QuarnEngine_v6::o6_band, {0xD6}},
    {"o6_bor", &QuarnEngine_v6::o6_bor, {0xD7}},
    {"o6_isRoomScriptRunning", &QuarnEngine_v6::o6_isRoomScriptRunning, {0xD8}},
    {"o6_findAllObjects", &QuarnEngine_v6::o6_findAllObjects, {0xDD}},
    {"o6_getPixel", &QuarnEngine_v6::o6_getPixel, {0xE1}},
    {"o6_pickVarRandom", &QuarnEngine_v6::o6_pickVarRandom, {0xE3}},
    {"o6_setBoxSet", &QuarnEngine_v6::o6_setBoxSet, {0xE4}},
    {"o6_getActorLayer", &QuarnEngine_v6::o6_getActorLayer, {0xEC}},
    {"o6_getObjectNewDir", &QuarnEngine_v6::o6_getObjectNewDir, {0xED}},
};

} // namespace

void QuarnEngine_v6::setupOpcodes() {
	for (const V6Opcode &op : kV6Opcodes) {
		for (int i = 0; i < 2; ++i) {
			if (i > 0 && op.bytes[i] == 0)
				break;
			OpcodeEntry &e = _opcodes[op.bytes[i]];
			e.proc = static_cast<OpcodeProc>(op.proc);
			e.desc = op.name;
		}
	}
	assignFastForms();
}

void QuarnEngine_v6::o6_unbuilt() {
	error("Invalid opcode '%x' at %lx (%s is not built)", _opcode, (long)(_scriptPointer - _scriptBase),
	      getOpcodeName(_opcode));
}

int QuarnEngine_v6::popArgumentList(int32 *buffer, int32 capacity) {
	for (int32 i = 0; i < capacity; ++i)
		buffer[i] = 0;
	const int count = pop();
	// Unsigned, so that a negative count is refused with the long ones.
	if ((uint32)count > (uint32)capacity)
		error("Too many items %d in stack list, max %d", count, capacity);
	for (int i = count - 1; i >= 0; --i)
		buffer[i] = pop();
	return count;
}

int QuarnEngine_v6::popObjectAndRoom(int32 *room) {
	*room = pop();
	return pop();
}

void QuarnEngine_v6::o6_pushByte() {
	push(fetchScriptByte());
}

void QuarnEngine_v6::o6_pushWord() {
	push(fetchScriptWordSigned());
}

void QuarnEngine_v6::o6_pushByteVar() {
	push(readVar(fetchScriptByte()));
}

void QuarnEngine_v6::o6_pushWordVar() {
	push(readVar(fetchScriptWord()));
}

void QuarnEngine_v6::o6_byteArrayRead() {
	const int array = fetchScriptByte();
	const int base = pop();
	push(readArray(array, 0, base));
}

void QuarnEngine_v6::o6_wordArrayRead() {
	const int array = fetchScriptWord();
	const int base = pop();
	push(readArray(array, 0, base));
}

void QuarnEngine_v6::o6_byteArrayIndexedRead() {
	const int array = fetchScriptByte();
	const int base = pop();
	const int index = pop();
	push(readArray(array, index, base));
}

void QuarnEngine_v6::o6_wordArrayIndexedRead() {
	const int array = fetchScriptWord();
	const int base = pop();
	const int index = pop();
	push(readArray(array, index, base));
}

void QuarnEngine_v6::o6_dup() {
	const int value = pop();
	push(value);
	push(value);
}

void QuarnEngine_v6::o6_pop() {
	pop();
}

void QuarnEngine_v6::o6_writeByteVar() {
	const uint var = fetchScriptByte();
	writeVar(var, pop());
}

void QuarnEngine_v6::o6_writeWordVar() {
	const uint var = fetchScriptWord();
	writeVar(var, pop());
}

void QuarnEngine_v6::o6_byteArrayWrite() {
	const int array = fetchScriptByte();
	const int value = pop();
	const int base = pop();
	writeArray(array, 0, base, value);
}

void QuarnEngine_v6::o6_wordArrayWrite() {
	const int array = fetchScriptWord();
	const int value = pop();
	const int base = pop();
	writeArray(array, 0, base, value);
}

void QuarnEngine_v6::o6_byteArrayIndexedWrite() {
	const int array = fetchScriptByte();
	const int value = pop();
	const int base = pop();
	const int index = pop();
	writeArray(array, index, base, value);
}

void QuarnEngine_v6::o6_wordArrayIndexedWrite() {
	const int array = fetchScriptWord();
	const int value = pop();
	const int base = pop();
	const int index = pop();
	writeArray(array, index, base, value);
}

void QuarnEngine_v6::o6_byteVarInc() {
	const uint var = fetchScriptByte();
	writeVar(var, Rule::increment(readVar(var), 0));
}

void QuarnEngine_v6::o6_wordVarInc() {
	const uint var = fetchScriptWord();
	writeVar(var, Rule::increment(readVar(var), 0));
}

void QuarnEngine_v6::o6_byteArrayInc() {
	const int array = fetchScriptByte();
	const int base = pop();
	writeArray(array, 0, base, wrapAdd(readArray(array, 0, base), 1));
}

void QuarnEngine_v6::o6_wordArrayInc() {
	const int array = fetchScriptWord();
	const int base = pop();
	writeArray(array, 0, base, wrapAdd(readArray(array, 0, base), 1));
}

void QuarnEngine_v6::o6_byteVarDec() {
	const uint var = fetchScriptByte();
	writeVar(var, Rule::decrement(readVar(var), 0));
}

void QuarnEngine_v6::o6_wordVarDec() {
	const uint var = fetchScriptWord();
	writeVar(var, Rule::decrement(readVar(var), 0));
}

void QuarnEngine_v6::o6_byteArrayDec() {
	const int array = fetchScriptByte();
	const int base = pop();
	writeArray(array, 0, base, wrapSub(readArray(array, 0, base), 1));
}

void QuarnEngine_v6::o6_wordArrayDec() {
	const int array = fetchScriptWord();
	const int base = pop();
	writeArray(array, 0, base, wrapSub(readArray(array, 0, base), 1));
}

void QuarnEngine_v6::o6_dummy() {}

} // namespace Quarn

// The version-5 opcode table and the operand decoders that versions 3 to 5 share.

#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v5.h"
#include "engines/quarn/script/instruction_rules.h"
#include "engines/quarn/script/opcode_rows.h"

namespace Quarn {

namespace {

// Maps opcode bytes to handlers and decodes the operands that follow them in the code. One handler
// can cover several bytes because high bits of the byte tell how its operands are coded: a set bit
// means a variable number, a clear one a literal. Handlers share _opcode, which those bit tests
// read, and _resultVarNumber, which getResultPos sets for setResult. They must read in code order:
// the result first, then the values, and for a test the jump word last, through jumpRelative.
// setupOpcodes has to bind the table before executeOpcode can run a byte.
const OpcodeRow<QuarnEngine_v5> kV5Opcodes[] = {
    {"o5_stopObjectCode", &QuarnEngine_v5::o5_stopObjectCode, {0x00, 0xA0}},
    {"o5_putActor", &QuarnEngine_v5::o5_putActor, {0x01, 0x21, 0x41, 0x61, 0x81, 0xA1, 0xC1, 0xE1}},
    {"o5_startMusic", &QuarnEngine_v5::o5_startMusic, {0x02, 0x82}},
    {"o5_getActorRoom", &QuarnEngine_v5::o5_getActorRoom, {0x03, 0x83}},
    {"o5_isGreaterEqual", &QuarnEngine_v5::o5_isGreaterEqual, {0x04, 0x84}},
    {"o5_drawObject", &QuarnEngine_v5::o5_drawObject, {0x05, 0x85}},
    {"o5_getActorElevation", &QuarnEngine_v5::o5_getActorElevation, {0x06, 0x86}},
    {"o5_setState", &QuarnEngine_v5::o5_setState, {0x07, 0x47, 0x87, 0xC7}},
    {"o5_isNotEqual", &QuarnEngine_v5::o5_isNotEqual, {0x08, 0x88}},
    {"o5_faceActor", &QuarnEngine_v5::o5_faceActor, {0x09, 0x49, 0x89, 0xC9}},
    {"o5_startScript", &QuarnEngine_v5::o5_startScript, {0x0A, 0x2A, 0x4A, 0x6A, 0x8A, 0xAA, 0xCA, 0xEA}},
    {"o5_getVerbEntrypoint", &QuarnEngine_v5::o5_getVerbEntrypoint, {0x0B, 0x4B, 0x8B, 0xCB}},
    {"o5_resourceRoutines", &QuarnEngine_v5::o5_resourceRoutines, {0x0C, 0x8C}},
    {"o5_walkActorToActor", &QuarnEngine_v5::o5_walkActorToActor, {0x0D, 0x4D, 0x8D, 0xCD}},
    {"o5_putActorAtObject", &QuarnEngine_v5::o5_putActorAtObject, {0x0E, 0x4E, 0x8E, 0xCE}},
    {"o5_getObjectState", &QuarnEngine_v5::o5_getObjectState, {0x0F, 0x8F}},
    {"o5_getObjectOwner", &QuarnEngine_v5::o5_getObjectOwner, {0x10, 0x90}},
    {"o5_animateActor", &QuarnEngine_v5::o5_animateActor, {0x11, 0x51, 0x91, 0xD1}},
    {"o5_panCameraTo", &QuarnEngine_v5::o5_panCameraTo, {0x12, 0x92}},
    {"o5_actorOps", &QuarnEngine_v5::o5_actorOps, {0x13, 0x53, 0x93, 0xD3}},
    {"o5_print", &QuarnEngine_v5::o5_print, {0x14, 0x94}},
    {"o5_actorFromPos", &QuarnEngine_v5::o5_actorFromPos, {0x15, 0x55, 0x95, 0xD5}},
    {"o5_getRandomNr", &QuarnEngine_v5::o5_getRandomNr, {0x16, 0x96}},
    {"o5_and", &QuarnEngine_v5::o5_and, {0x17, 0x97}},
    {"o5_jumpRelative", &QuarnEngine_v5::o5_jumpRelative, {0x18}},
    {"o5_doSentence", &QuarnEngine_v5::o5_doSentence, {0x19, 0x39, 0x59, 0x79, 0x99, 0xB9, 0xD9, 0xF9}},
    {"o5_move", &QuarnEngine_v5::o5_move, {0x1A, 0x9A}},
    {"o5_multiply", &QuarnEngine_v5::o5_multiply, {0x1B, 0x9B}},
    {"o5_startSound", &QuarnEngine_v5::o5_startSound, {0x1C, 0x9C}},
    {"o5_ifClassOfIs", &QuarnEngine_v5::o5_ifClassOfIs, {0x1D, 0x9D}},
    {"o5_walkActorTo", &QuarnEngine_v5::o5_walkActorTo, {0x1E, 0x3E, 0x5E, 0x7E, 0x9E, 0xBE, 0xDE, 0xFE}},
    {"o5_isActorInBox", &QuarnEngine_v5::o5_isActorInBox, {0x1F, 0x5F, 0x9F, 0xDF}},
    {"o5_stopMusic", &QuarnEngine_v5::o5_stopMusic, {0x20}},
    {"o5_getAnimCounter", &QuarnEngine_v5::o5_getAnimCounter, {0x22, 0xA2}},
    {"o5_getActorY", &QuarnEngine_v5::o5_getActorY, {0x23, 0xA3}},
    {"o5_loadRoomWithEgo", &QuarnEngine_v5::o5_loadRoomWithEgo, {0x24, 0x64, 0xA4, 0xE4}},
    {"o5_pickupObject", &QuarnEngine_v5::o5_pickupObject, {0x25, 0x65, 0xA5, 0xE5}},
    {"o5_setVarRange", &QuarnEngine_v5::o5_setVarRange, {0x26, 0xA6}},
    {"o5_stringOps", &QuarnEngine_v5::o5_stringOps, {0x27}},
    {"o5_equalZero", &QuarnEngine_v5::o5_equalZero, {0x28}},
    {"o5_setOwnerOf", &QuarnEngine_v5::o5_setOwnerOf, {0x29, 0x69, 0xA9, 0xE9}},
    {"o5_delayVariable", &QuarnEngine_v5::o5_delayVariable, {0x2B}},
    {"o5_cursorCommand", &QuarnEngine_v5::o5_cursorCommand, {0x2C}},
    {"o5_putActorInRoom", &QuarnEngine_v5::o5_putActorInRoom, {0x2D, 0x6D, 0xAD, 0xED}},
    {"o5_delay", &QuarnEngine_v5::o5_delay, {0x2E}},
    {"o5_matrixOps", &QuarnEngine_v5::o5_matrixOps, {0x30, 0xB0}},
    {"o5_getInventoryCount", &QuarnEngine_v5::o5_getInventoryCount, {0x31, 0xB1}},
    {"o5_setCameraAt", &QuarnEngine_v5::o5_setCameraAt, {0x32, 0xB2}},
    {"o5_roomOps", &QuarnEngine_v5::o5_roomOps, {0x33, 0x73, 0xB3, 0xF3}},
    {"o5_getDist", &QuarnEngine_v5::o5_getDist, {0x34, 0x74, 0xB4, 0xF4}},
    {"o5_findObject", &QuarnEngine_v5::o5_findObject, {0x35, 0x75, 0xB5, 0xF5}},
    {"o5_walkActorToObject", &QuarnEngine_v5::o5_walkActorToObject, {0x36, 0x76, 0xB6, 0xF6}},
    {"o5_startObject", &QuarnEngine_v5::o5_startObject, {0x37, 0x77, 0xB7, 0xF7}},
    {"o5_isLessEqual", &QuarnEngine_v5::o5_isLessEqual, {0x38, 0xB8}},
    {"o5_subtract", &QuarnEngine_v5::o5_subtract, {0x3A, 0xBA}},
    {"o5_getActorScale", &QuarnEngine_v5::o5_getActorScale, {0x3B, 0xBB}},
    {"o5_stopSound", &QuarnEngine_v5::o5_stopSound, {0x3C, 0xBC}},
    {"o5_findInventory", &QuarnEngine_v5::o5_findInventory, {0x3D, 0x7D, 0xBD, 0xFD}},
    {"o5_drawBox", &QuarnEngine_v5::o5_drawBox, {0x3F, 0x7F, 0xBF, 0xFF}},
    {"o5_cutscene", &QuarnEngine_v5::o5_cutscene, {0x40}},
    {"o5_chainScript", &QuarnEngine_v5::o5_chainScript, {0x42, 0xC2}},
    {"o5_getActorX", &QuarnEngine_v5::o5_getActorX, {0x43, 0xC3}},
    {"o5_isLess", &QuarnEngine_v5::o5_isLess, {0x44, 0xC4}},
    {"o5_increment", &QuarnEngine_v5::o5_increment, {0x46}},
    {"o5_isEqual", &QuarnEngine_v5::o5_isEqual, {0x48, 0xC8}},
    {"o5_soundKludge", &QuarnEngine_v5::o5_soundKludge, {0x4C}},
    {"o5_actorFollowCamera", &QuarnEngine_v5::o5_actorFollowCamera, {0x52, 0xD2}},
    {"o5_setObjectName", &QuarnEngine_v5::o5_setObjectName, {0x54, 0xD4}},
    {"o5_getActorMoving", &QuarnEngine_v5::o5_getActorMoving, {0x56, 0xD6}},
    {"o5_or", &QuarnEngine_v5::o5_or, {0x57, 0xD7}},
    {"o5_beginOverride", &QuarnEngine_v5::o5_beginOverride, {0x58}},
    {"o5_add", &QuarnEngine_v5::o5_add, {0x5A, 0xDA}},
    {"o5_divide", &QuarnEngine_v5::o5_divide, {0x5B, 0xDB}},
    {"o5_setClass", &QuarnEngine_v5::o5_setClass, {0x5D, 0xDD}},
    {"o5_freezeScripts", &QuarnEngine_v5::o5_freezeScripts, {0x60, 0xE0}},
    {"o5_stopScript", &QuarnEngine_v5::o5_stopScript, {0x62, 0xE2}},
    {"o5_getActorFacing", &QuarnEngine_v5::o5_getActorFacing, {0x63, 0xE3}},
    {"o5_getClosestObjActor", &QuarnEngine_v5::o5_getClosestObjActor, {0x66, 0xE6}},
    {"o5_getStringWidth", &QuarnEngine_v5::o5_getStringWidth, {0x67, 0xE7}},
    {"o5_isScriptRunning", &QuarnEngine_v5::o5_isScriptRunning, {0x68, 0xE8}},
    {"o5_debug", &QuarnEngine_v5::o5_debug, {0x6B, 0xEB}},
    {"o5_getActorWidth", &QuarnEngine_v5::o5_getActorWidth, {0x6C, 0xEC}},
    {"o5_stopObjectScript", &QuarnEngine_v5::o5_stopObjectScript, {0x6E, 0xEE}},
    {"o5_lights", &QuarnEngine_v5::o5_lights, {0x70, 0xF0}},
    {"o5_getActorCostume", &QuarnEngine_v5::o5_getActorCostume, {0x71, 0xF1}},
    {"o5_loadRoom", &QuarnEngine_v5::o5_loadRoom, {0x72, 0xF2}},
    {"o5_isGreater", &QuarnEngine_v5::o5_isGreater, {0x78, 0xF8}},
    {"o5_verbOps", &QuarnEngine_v5::o5_verbOps, {0x7A, 0xFA}},
    {"o5_getActorWalkBox", &QuarnEngine_v5::o5_getActorWalkBox, {0x7B, 0xFB}},
    {"o5_isSoundRunning", &QuarnEngine_v5::o5_isSoundRunning, {0x7C, 0xFC}},
    {"o5_breakHere", &QuarnEngine_v5::o5_breakHere, {0x80}},
    {"o5_systemOps", &QuarnEngine_v5::o5_systemOps, {0x98}},
    {"o5_dummy", &QuarnEngine_v5::o5_dummy, {0xA7}},
    {"o5_notEqualZero", &QuarnEngine_v5::o5_notEqualZero, {0xA8}},
    {"o5_saveRestoreVerbs", &QuarnEngine_v5::o5_saveRestoreVerbs, {0xAB}},
    {"o5_expression", &QuarnEngine_v5::o5_expression, {0xAC}},
    {"o5_wait", &QuarnEngine_v5::o5_wait, {0xAE}},
    {"o5_endCutscene", &QuarnEngine_v5::o5_endCutscene, {0xC0}},
    {"o5_decrement", &QuarnEngine_v5::o5_decrement, {0xC6}},
    {"o5_pseudoRoom", &QuarnEngine_v5::o5_pseudoRoom, {0xCC}},
    {"o5_printEgo", &QuarnEngine_v5::o5_printEgo, {0xD8}},
};

} // namespace

void QuarnEngine_v5::setupOpcodes() {
	bindOpcodeRows(_opcodes, kV5Opcodes);
	// Swaps the handler of 0x1A alone, the move with a literal value; 0x9A, which takes its value
	// from a variable, keeps o5_move. The description changes too, so that traces show which
	// handler ran.
	if (_game.id == GID_MONKEY && _game.platform == Common::kPlatformSegaCD && _language == Common::kLangEnglish &&
	    enhancementEnabled(0x2)) {
		_opcodes[0x1A].proc = static_cast<OpcodeProc>(&QuarnEngine_v5::o5_move_segafix);
		_opcodes[0x1A].desc = "o5_move_segafix";
	}
	// Comes after the swap, when 0x1A already has its final handler for this game.
	assignFastForms();
}

int QuarnEngine_v5::getVar() {
	return readVar(fetchScriptWord());
}

// Chooses the operand's form by one bit of the current opcode. In o3_setBoxFlags, with mask 0x80,
// opcode 0xB0 reads a word as a variable number and gives that variable's value, while 0x30 reads
// one byte, 0 to 255.
int QuarnEngine_v5::getVarOrDirectByte(byte mask) {
	if (_opcode & mask)
		return getVar();
	return fetchScriptByte();
}

// Like the byte form, but a literal goes through the signed word read, so that it can be negative.
int QuarnEngine_v5::getVarOrDirectWord(byte mask) {
	if (_opcode & mask)
		return getVar();
	return fetchScriptWordSigned();
}

// Has to run before the value operands are read, because the result word stands first in the code.
// Bit 0x2000 marks an indexed target, which addScriptIndex turns into the final number; o5_add and
// o5_increment then read and write that same number without resolving the index twice.
void QuarnEngine_v5::getResultPos() {
	_resultVarNumber = fetchScriptWord();
	if (_resultVarNumber & 0x2000)
		_resultVarNumber = addScriptIndex(_resultVarNumber);
}

// Fills out, which must hold kNumLocals ints, with zeros and then with the values read, and
// returns their count. Each value has its own type byte, loaded into _opcode so that bit 0x80
// picks literal or variable; 0xFF ends the list. With 16-bit words, 01 05 00 FF gives out[0] = 5
// and a count of 1. Afterwards _opcode is 0xFF, so a caller must test bits of its own opcode
// beforehand.
int QuarnEngine_v5::readArgumentList(int *out) {
	for (int i = 0; i < kNumLocals; ++i)
		out[i] = 0;
	int count = 0;
	while ((_opcode = fetchScriptByte()) != 0xFF) {
		// Refused rather than dropped: a longer list is damaged code, not a game's intent.
		if (count == kNumLocals)
			error("Argument list longer than %d values", kNumLocals);
		out[count++] = getVarOrDirectWord(0x80);
	}
	return count;
}

// Reads the offset word in either case, so that a true condition leaves the pointer at the next
// instruction. A false one jumps, counting from the byte after the word: with F6 FF at offset 20,
// the pointer stands at 22, the offset is -10 and the jump lands on 12.
void QuarnEngine_v5::jumpRelative(bool cond) {
	// The base word read: offsets stay 16-bit where a version reads its other words otherwise.
	const int offset = (int16)readScriptWord();
	if (cond)
		return;
	// Damaged code may aim anywhere; the pointer never leaves the resource that holds it.
	const long target = (long)(_scriptPointer - _scriptBase) + offset;
	// A target equal to the code's size is let through, since prepareCodeRead refuses the first
	// read there.
	if (target < 0 || target > (long)(_scriptEnd - _scriptBase))
		error("Jump to offset %ld leaves the script's code of %ld bytes", target, (long)(_scriptEnd - _scriptBase));
	_scriptPointer += offset;
}

// o5_jumpRelative, o5_move, o5_add, o5_increment and o5_isLess have fast forms
// (script_v5_fast.cpp) for plain operands, which share their rules (instruction_rules.h): a
// game's correction added to one of them names the game there too.

void QuarnEngine_v5::o5_jumpRelative() {
	jumpRelative(false);
}

void QuarnEngine_v5::o5_stopObjectCode() {
	stopObjectCode();
}

void QuarnEngine_v5::o5_breakHere() {
	if (_game.id == GID_LOOM && _game.platform == Common::kPlatformPCEngine && _language == Common::kLangEnglish &&
	    _slots[_currentScript].number == 44 && _currentRoom == 69) {
		// Set before yieldTurn, which clears the _currentScript that indexes the slot.
		// decreaseScriptDelay wakes the script once the delay falls below zero: steps of 6 bring
		// 120 to 0 in twenty calls, and the twenty-first resumes it.
		_slots[_currentScript].delay = 120;
		_slots[_currentScript].status = ssPaused;
	}
	yieldTurn();
}

void QuarnEngine_v5::o5_move() {
	getResultPos();
	setResult(Rule::move(0, getVarOrDirectWord(0x80)));
}

void QuarnEngine_v5::o5_add() {
	getResultPos();
	int val = getVarOrDirectWord(0x80);
	const int r = _resultVarNumber;
	const int slot = _slots[_currentScript].number;
	// The corrections are picked by game, script, room, variable and operand together, so that the
	// same addition elsewhere keeps its value. Both operands are already read by now, so a
	// replaced value leaves the code position as it was.
	if (_game.id == GID_MONKEY && _game.platform == Common::kPlatformSegaCD && _language == Common::kLangEnglish &&
	    val == 8 && r == 229 && enhancementEnabled(0x40)) {
		if ((slot == 216 && _currentRoom == 35) || (slot == 204 && _currentRoom == 19))
			val = 1;
	} else if (_game.id == GID_LOOM && _game.version == 4 && slot == 210 && _currentRoom == 20 && r == 0x4000) {
		// The first number of a pair is the operand in the code, the second the one used instead:
		// 138 is added as 145. An operand not listed stays.
		static const int kFixes[][2] = {{130, 170}, {138, 145}, {324, 186}, {342, 227}, {384, 42}, {564, 180}};
		for (const auto &f : kFixes)
			if (val == f[0]) {
				val = f[1];
				break;
			}
	} else if (_game.id == GID_MONKEY && _game.platform != Common::kPlatformSegaCD && slot == 210 &&
	           _currentRoom == 35 && val == 1 && r == 248 && enhancementEnabled(0x80)) {
		val = 0;
	}
	setResult(Rule::add(readVar(r), val));
}

void QuarnEngine_v5::o5_increment() {
	getResultPos();
	setResult(Rule::increment(readVar(_resultVarNumber), 0));
}

void QuarnEngine_v5::o5_isLess() {
	// Both sides are cut to 16 bits with sign, so 0xFFFF compares as -1. The first is read as a
	// variable whatever the opcode's bits say; Rule::isLess decides which side has to be smaller.
	const int16 a = (int16)getVar();
	const int16 b = (int16)getVarOrDirectWord(0x80);
	jumpRelative(Rule::isLess(a, b));
}

// Resolves the indexed target itself instead of calling getResultPos, because the correction
// depends on the value, which follows the index word in the code. Bound to 0x1A alone, it reads
// that value as a literal. Example: w is 0xA180, the index word 0x2064 names variable 100, which
// holds 123, and the value is 1; n becomes 3, the sum 0xA183, and without bit 0x2000 the target is
// 0x8183.
void QuarnEngine_v5::o5_move_segafix() {
	const int w = fetchScriptWord();
	_resultVarNumber = w;
	int value;
	if (w & 0x2000) {
		const int i = fetchScriptWord();
		value = getVarOrDirectWord(0x80);
		if (i & 0x2000) {
			int n = readVar(i & ~0x2000);
			// The cursed bit of the Sega CD release: indexed by variable 100 from 120, it means from 0.
			if (w == 0xA180 && (i & ~0x2000) == 100 && n - 120 >= 0 && n - 120 <= 8 && value == 1)
				n -= 120;
			_resultVarNumber = w + n;
		} else {
			_resultVarNumber = w + (i & 0xFFF);
		}
		_resultVarNumber &= ~0x2000;
	} else {
		value = getVarOrDirectWord(0x80);
	}
	writeVar(_resultVarNumber, value);
}

} // namespace Quarn

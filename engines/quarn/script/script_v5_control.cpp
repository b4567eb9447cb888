// The version-5 instructions that steer the script machine: starting, chaining and stopping
// scripts and object code, waits and delays, freezing, cutscenes and overrides, and queued
// sentences. The version-3 and version-4 tables keep them.

#include "common/debug.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v3.h"
#include "engines/quarn/quarn_v5.h"

namespace Quarn {

namespace {

// The special-edition talkie release of the first Monkey Island.
const uint32 kSpecialEditionTalkie = 0x40000;

// The features test applies to GID_MONKEY alone: with bit 0x40000 set it falls outside the family,
// while the EGA and VGA ids belong to it whatever their features.
bool monkey1Family(const QuarnEngine &vm) {
	const GameSettings &g = vm._game;
	return g.id == GID_MONKEY_EGA || g.id == GID_MONKEY_VGA ||
	       (g.id == GID_MONKEY && !(g.features & kSpecialEditionTalkie));
}

} // namespace

// The owner is the low four bits of the table entry, so an entry of 0x2F gives 15. Object 0, a
// number past the table or an absent table gives 0, so callers need no check of their own.
int QuarnEngine::getObjectOwner(int object) const {
	if (object < 1 || object >= _numGlobalObjects || !_objectOwnerTable)
		return 0;
	return _objectOwnerTable[object] & 0x0F;
}

bool QuarnEngine::objectHasClass(int object, int cls) const {
	// Bit 0x80 of a class number only says "set" to the class instructions.
	cls &= 0x7F;
	// Tested after the mask: class 146 (0x92) becomes 18 and is looked up as bit 17, while 128
	// becomes 0 and is refused here, before the shift below could go negative.
	if (object < 1 || object >= _numGlobalObjects || !_classData || cls < 1 || cls > 32)
		return false;
	return (_classData[object] & (1u << (cls - 1))) != 0;
}

// With no script running this gives 0, so the corrections that compare it with a particular script
// number do not apply.
int QuarnEngine_v5::currentSlotNumber() const {
	return _currentScript != 0xFF ? _slots[_currentScript].number : 0;
}

// Makes the current instruction run again from its opcode on the script's next turn. The offset
// must be taken before any operand is read: with the opcode at 100 it is 101, and the pointer goes
// back to 100. Callers return straight afterwards.
void QuarnEngine_v5::rewindAndBreak(uint32 afterOpcode) {
	// An offset, not a pointer: the code may have moved since the instruction began.
	_scriptPointer = _scriptBase + afterOpcode - 1;
	o5_breakHere();
}

uint32 QuarnEngine_v5::codeOffset() const {
	return (uint32)(_scriptPointer - _scriptBase);
}

void QuarnEngine_v5::o5_startScript() {
	// The flag bits 0x20 and 0x40 are used only after the operands are read, so they come from
	// this copy and not from whatever _opcode holds by then.
	const byte op = _opcode;
	const int script = getVarOrDirectByte(0x80);
	int list[kNumLocals];
	readArgumentList(list);
	const int slotNr = currentSlotNumber();

	// The early returns stand after the operands and the list have been read. Returning sooner
	// would leave those bytes to be run as instructions.
	if (_game.id == GID_LOOM && _game.version == 3 && script == 207 && isScriptRunning(98) && enhancementEnabled(0x8))
		return;
	if (_game.id == GID_ZAK && _game.platform == Common::kPlatformFMTowns && script == 171 && enhancementEnabled(0x1))
		return;
	bool updateIQ = false;
	if (_game.id == GID_INDY3 && slotNr == 106 && script == 125) {
		// Set whether or not the enhancement is on; only the replaced arguments depend on it.
		updateIQ = true;
		if (readVar(115) != 2 && enhancementEnabled(0x2)) {
			list[0] = 29;
			list[1] = 10;
		}
	}
	if (_game.id == GID_LOOM && _game.version == 3 && _roomResource == 23 && script == 232 && list[0] == 0 &&
	    slotNr >= 422 && slotNr <= 425 && enhancementEnabled(0x80)) {
		// The last digit of the script number becomes the argument: 422 gives 2 and 425 gives 5.
		// For 423 the 3 turns into 4 when actor 3 is in another room.
		list[0] = slotNr % 10;
		if (list[0] == 3) {
			const Actor *a = derefActorSafe(3, "o5_startScript");
			if (a && a->_room != _currentRoom)
				list[0] = 4;
		}
	}

	runScript(script, (op & 0x20) != 0, (op & 0x40) != 0, list);

	if (updateIQ)
		if (QuarnEngine_v4 *v4 = dynamic_cast<QuarnEngine_v4 *>(this))
			v4->updateIQPoints();
	if (_game.id == GID_MONKEY_VGA && _roomResource == 39 && script == 211 && enhancementEnabled(0x80)) {
		// The large monkey of the jungle can be missing when its room is entered again.
		Actor *a = derefActorSafe(12, "o5_startScript");
		// An actor already in this room with a costume is left alone.
		if (a && (a->_room != _roomResource || a->_costume == 0)) {
			a->initActor(0);
			a->setActorCostume(76);
			a->_needRedraw = true;
			a->_palette[9] = 4;
			a->_palette[2] = 12;
			a->_palette[3] = 8;
			putClass(12, 150, true);
			putClass(12, 149, true);
			a->animateActor(250);
			a->_room = _roomResource;
			a->putActor(list[0], list[1]);
			a->animateActor(6);
		}
	}
}

void QuarnEngine_v5::o5_chainScript() {
	const int script = getVarOrDirectByte(0x80);
	int list[kNumLocals];
	// Read while the old script is still current, since an argument may be one of its local
	// variables.
	readArgumentList(list);
	if (_currentScript == 0xFF)
		error("o5_chainScript: no script is running");
	ScriptSlot &cur = _slots[_currentScript];
	// Copied out before the slot is given up, so that the new script inherits both flags.
	const bool freezeResistant = cur.freezeResistant, recursive = cur.recursive;
	cur.number = 0;
	cur.status = ssDead;
	_currentScript = 0xFF;
	runScript(script, freezeResistant, recursive, list);
}

void QuarnEngine_v5::o5_stopScript() {
	const uint32 after = codeOffset();
	const int script = getVarOrDirectByte(0x80);
	// While the message lasts, the stop is put off and tried again each turn. The operand has been
	// read by now, hence the offset taken at the start.
	if (_game.id == GID_ATLANTIS && script == 164 && _roomResource == 50 && currentSlotNumber() == 213 &&
	    VAR(VAR_HAVE_MSG) != 0 && getObjectOwner(933) == VAR(VAR_EGO) && objectHasClass(933, 146) &&
	    enhancementEnabled(0x80)) {
		rewindAndBreak(after);
		return;
	}
	if (script == 0)
		stopObjectCode();
	else
		stopScript(script);
}

void QuarnEngine_v5::o5_startObject() {
	const int object = getVarOrDirectWord(0x80);
	const int entry = getVarOrDirectByte(0x40);
	int list[kNumLocals];
	readArgumentList(list);
	runObjectScript(object, entry, false, false, list);
}

void QuarnEngine_v5::o5_stopObjectScript() {
	stopObjectScript(getVarOrDirectWord(0x80));
}

// Moves actor 9 to room 0 and returns true only if it did so. Opcodes are compared whole, so 0x68
// matches only with its script number written in the code (bit 0x80 clear): 122 in version 5,
// otherwise 119.
bool QuarnEngine_v5::workaroundJollyRoger(byte opcode, int value) {
	if (!monkey1Family(*this) || _roomResource != 87 || currentSlotNumber() != 10002 || !enhancementEnabled(0x8))
		return false;
	const int d = _game.version == 5 ? 122 : 119;
	if (!((opcode == 0x13 && value == 9) || (opcode == 0x68 && value == d)))
		return false;
	Actor *a = derefActorSafe(9, "workaroundMonkey1JollyRoger");
	if (!a || isScriptRunning(d))
		return false;
	a->_room = 0;
	return true;
}

void QuarnEngine_v5::o5_isScriptRunning() {
	getResultPos();
	const int script = getVarOrDirectByte(0x80);
	setResult(isScriptRunning(script) ? 1 : 0);
	if (_game.id == GID_MONKEY && currentSlotNumber() == 204 && _currentRoom == 25 && enhancementEnabled(0x1)) {
		// The plain answer is already stored; one live inventory script with an override turns it
		// into 1.
		for (const ScriptSlot &s : _slots) {
			if (s.status != ssDead && s.where == WIO_INVENTORY && s.cutsceneOverride != 0) {
				setResult(1);
				return;
			}
		}
	}
	workaroundJollyRoger(_opcode, script);
}

void QuarnEngine_v5::o5_freezeScripts() {
	const int flag = getVarOrDirectByte(0x80);
	if (flag)
		freezeScripts(flag);
	else
		unfreezeScripts();
}

void QuarnEngine_v5::o5_cutscene() {
	int list[kNumLocals];
	readArgumentList(list);
	if (_game.id == GID_INDY3 && _game.platform == Common::kPlatformFMTowns && _currentRoom == 80 &&
	    currentSlotNumber() == 201 && list[0] == 0 && enhancementEnabled(0x8))
		list[0] = 1;
	beginCutscene(list);
}

void QuarnEngine_v5::o5_endCutscene() {
	if (monkey1Family(*this) && _roomResource == 30 && currentSlotNumber() == 211 && enhancementEnabled(0x80) &&
	    readVar(0x8000 + 28) == 1 && readVar(0x8000 + 320) == 0 && readVar(0x8000 + 101) == 1 &&
	    _actorToPrintStrFor == 11 && readVar(_game.version == 4 ? 193 : 194) == 121 && VAR(VAR_OVERRIDE) == 0 &&
	    VAR(VAR_HAVE_MSG) != 0) {
		// This instruction has no operands, so the offset is still the one just after the opcode.
		rewindAndBreak(codeOffset());
		return;
	}
	endCutscene();
}

void QuarnEngine_v5::o5_beginOverride() {
	if (fetchScriptByte() != 0)
		beginOverride();
	else
		endOverride();
}

void QuarnEngine_v5::o5_delay() {
	// Three bytes, lowest first: 0x10, 0x02, 0x00 make 528. Separate statements fix the order of
	// the reads.
	int delay = fetchScriptByte();
	delay |= fetchScriptByte() << 8;
	delay |= fetchScriptByte() << 16;
	if (_currentScript == 0xFF)
		error("o5_delay: no script is running");
	_slots[_currentScript].delay = delay;
	_slots[_currentScript].status = ssPaused;
	o5_breakHere();
}

void QuarnEngine_v5::o5_delayVariable() {
	const int delay = getVar();
	if (_currentScript == 0xFF)
		error("o5_delayVariable: no script is running");
	_slots[_currentScript].delay = delay;
	_slots[_currentScript].status = ssPaused;
	o5_breakHere();
}

// Waits by polling: while the condition holds, the whole instruction is rewound and tested again
// next turn; otherwise the script goes on after it.
void QuarnEngine_v5::o5_wait() {
	const uint32 after = codeOffset();
	int sub;
	// Here the instruction has no subopcode byte and waits only for the message; fetching one
	// would swallow the next opcode.
	if (_game.id == GID_INDY3 && _game.platform != Common::kPlatformMacintosh) {
		sub = 2;
	} else {
		// The subopcode replaces _opcode so that its own bit 0x80 says whether the actor is a
		// variable: 0x81 is case 1 with a variable.
		_opcode = fetchScriptByte();
		sub = _opcode & 0x1F;
	}
	switch (sub) {
		case 1: {
			const Actor *a = derefActorSafe(getVarOrDirectByte(0x80), "o5_wait");
			if (a && a->_moving)
				rewindAndBreak(after);
			return;
		}
		case 2:
			if (VAR(VAR_HAVE_MSG))
				rewindAndBreak(after);
			return;
		case 3:
			// Compared in steps of 8 pixels: 160 and 167 both give 20 and end the wait, while 168
			// gives 21.
			if (_camera.curX / 8 != _camera.destX / 8)
				rewindAndBreak(after);
			return;
		case 4:
			// A frozen sentence does not hold the script up by itself; the sentence script may.
			if ((_sentenceNum && _sentence[_sentenceNum - 1].freezeCount == 0) ||
			    isScriptInUse(VAR(VAR_SENTENCE_SCRIPT)))
				rewindAndBreak(after);
			return;
		default:
			error("o5_wait: unknown subopcode %d", sub);
	}
}

void QuarnEngine_v5::o5_doSentence() {
	const int verb = getVarOrDirectByte(0x80);
	// Verb 254 carries no objects, so it must return before the two operand reads below.
	if (verb == 254) {
		_sentenceNum = 0;
		stopScript(VAR(VAR_SENTENCE_SCRIPT));
		clearInputState();
		return;
	}
	const int objectA = getVarOrDirectWord(0x40);
	const int objectB = getVarOrDirectWord(0x20);
	doSentence(verb, objectA, objectB);
}

void QuarnEngine_v5::o5_debug() {
	const int v = getVarOrDirectWord(0x80);
	// A request already pending is kept.
	if (_game.id == GID_DEMAKE && v == 30001 && _mainMenuRequest == 0)
		_mainMenuRequest = 1;
	debug(1, "o5_debug(%d)", v);
}

void QuarnEngine_v5::o5_dummy() {
	if (_opcode == 0xA7 && _game.id != GID_MONKEY2)
		return;
	warning("o5_dummy invoked (opcode %d)", _opcode);
}

} // namespace Quarn

// The version-1 and version-2 instructions that compute with variables, compare, start, chain,
// stop and delay scripts, wait, and open and close cutscenes. Version 0 shares many of them.

#include "common/textconsole.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v2.h"
#include "engines/quarn/script/instruction_rules.h"
#include "engines/quarn/script/vars.h"

namespace Quarn {

// In place: the cell changes without writeVar's rules, as the originals changed it.

void QuarnEngine_v2::o2_assignVarByte() {
	getResultPos();
	// The target is read from the script before the value byte, in the order of the instruction's
	// bytes. Swapping the two reads would misread both.
	writeVar(_resultVarNumber, fetchScriptByte());
}

void QuarnEngine_v2::o2_assignVarWordIndirect() {
	fetchIndirectResultPos();
	writeVar(_resultVarNumber, getVarOrDirectWord(0x80));
}

// The add and subtract instructions meet here: indirect chooses how the target variable is found,
// a sign above zero adds, and otherwise the value is subtracted. The target is read from the
// script before the operand, and the result goes straight into the cell that varCell returns.
void QuarnEngine_v2::addInPlace(bool indirect, int sign) {
	if (indirect)
		fetchIndirectResultPos();
	else
		getResultPos();
	const int value = getVarOrDirectWord(0x80);
	int32 &cell = varCell(_resultVarNumber);
	cell = sign > 0 ? Rule::add(cell, value) : Rule::subtract(cell, value);
}

void QuarnEngine_v2::o2_add() {
	addInPlace(false, 1);
}

void QuarnEngine_v2::o2_subtract() {
	addInPlace(false, -1);
}

void QuarnEngine_v2::o2_addIndirect() {
	addInPlace(true, 1);
}

void QuarnEngine_v2::o2_subIndirect() {
	addInPlace(true, -1);
}

void QuarnEngine_v2::o2_setBitVar() {
	const int base = (int)readScriptWord();
	const int n = base + getVarOrDirectByte(0x80);
	const int value = getVarOrDirectByte(0x40);
	// bitVarCell picks the cell for n, and the low four bits of n pick the bit inside it: n = 35
	// uses bit 3, since 35 & 15 is 3. o2_getBitVar splits n the same way, so the two have to
	// change together.
	int32 &cell = bitVarCell(n);
	if (value)
		cell |= (int32)(1u << (n & 15));
	else
		cell &= ~(int32)(1u << (n & 15));
}

void QuarnEngine_v2::o2_getBitVar() {
	getResultPos();
	const int base = (int)readScriptWord();
	const int n = base + getVarOrDirectByte(0x80);
	const int bit = (bitVarCell(n) >> (n & 15)) & 1;
	writeVar(_resultVarNumber, bit);
}

// The comparisons are of the low 16 bits, unsigned; these, o2_add, o2_subtract and the
// increments have fast forms (script_v5_fast.cpp) sharing their rules (instruction_rules.h).

void QuarnEngine_v2::o2_isGreater() {
	// The cast drops the upper half first, so a variable holding -1 counts as 65535 and is greater
	// than 1. The three comparisons below convert both sides alike.
	const uint16 a = (uint16)getVar();
	const uint16 b = (uint16)getVarOrDirectWord(0x80);
	jumpRelative(Rule::isGreaterUnsigned(a, b));
}

void QuarnEngine_v2::o2_isGreaterEqual() {
	const uint16 a = (uint16)getVar();
	const uint16 b = (uint16)getVarOrDirectWord(0x80);
	jumpRelative(Rule::isGreaterEqualUnsigned(a, b));
}

void QuarnEngine_v2::o2_isLess() {
	const uint16 a = (uint16)getVar();
	const uint16 b = (uint16)getVarOrDirectWord(0x80);
	jumpRelative(Rule::isLessUnsigned(a, b));
}

void QuarnEngine_v2::o2_isLessEqual() {
	const uint16 a = (uint16)getVar();
	const uint16 b = (uint16)getVarOrDirectWord(0x80);
	jumpRelative(Rule::isLessEqualUnsigned(a, b));
}

void QuarnEngine_v2::o2_startScript() {
	const int script = getVarOrDirectByte(0x80);
	// Maniac Mansion starts these while their partners run, and the scenes then break.
	if (_game.id == GID_MANIAC) {
		if (_game.version >= 1) {
			if (script == 87 && (isScriptRunning(88) || isScriptRunning(89)))
				return;
			if (script == 155 && readVar(120) == 1)
				return;
		} else {
			if (script == 82 && (isScriptRunning(83) || isScriptRunning(84)))
				return;
			if (script == 150 && readVar(104) == 1)
				return;
		}
	}
	runScript(script, false, false, nullptr);
}

void QuarnEngine_v2::o2_chainScript() {
	const int script = getVarOrDirectByte(0x80);
	if (_currentScript == 0xFF)
		error("o2_chainScript: no script is running");
	// The running script is stopped by its slot's number, and _currentScript becomes 0xFF, meaning
	// none, before the next script starts, so the stopped slot no longer counts as the running
	// one. The operand has to be read before this, while the script is still current.
	stopScript(_slots[_currentScript].number);
	_currentScript = 0xFF;
	runScript(script, false, false, nullptr);
}

void QuarnEngine_v2::o2_stopScript() {
	stopScriptV2(getVarOrDirectByte(0x80));
}

// Script 0 stands for the running code itself. Code in a slot other than 0 that names its own
// number ends through stopObjectCode as well, while slot 0 is stopped by its number.
void QuarnEngine_v2::stopScriptV2(int script) {
	const int running = currentSlotNumber();
	if (_game.id == GID_MANIAC && _roomResource == 4) {
		// Only state bit 0x08 of one object is cleared here; control then goes on and the script
		// is still stopped below. The room 26 case differs, as it returns and leaves the script
		// running.
		if (_game.version >= 1 && isScriptRunning(143) && running == 163 && script == 143)
			putState(157, getState(157) & ~0x08);
		else if (_game.version == 0 && isScriptRunning(138) && running == 130 && script == 138)
			putState(124, getState(124) & ~0x08);
	}
	if (_game.id == GID_MANIAC && _roomResource == 26 && running == 10001) {
		if (_game.version >= 1 && script == 116 && isScriptRunning(89))
			return;
		if (_game.version == 0 && script == 111 && isScriptRunning(84))
			return;
	}
	if (script == 0) {
		if (_currentScript != 0)
			stopObjectCode();
		else
			stopScript(_slots[0].number);
		return;
	}
	if (_currentScript != 0 && _currentScript != 0xFF && _slots[_currentScript].number == script)
		stopObjectCode();
	else
		stopScript(script);
}

void QuarnEngine_v2::o2_delay() {
	int delay = fetchScriptByte();
	delay |= fetchScriptByte() << 8;
	delay |= fetchScriptByte() << 16;
	if (_currentScript == 0xFF)
		error("o2_delay: no script is running");
	// The data holds the complement: FE FF FF waits one tick.
	_slots[_currentScript].delay = 0xFFFFFF - delay;
	// The delay and the paused status must be in the slot before o5_breakHere gives up the
	// script's turn.
	_slots[_currentScript].status = ssPaused;
	o5_breakHere();
}

void QuarnEngine_v2::o2_waitForActor() {
	// The offset is taken before the actor operand is read, so that the repeated instruction reads
	// the operand again. The two waits below have no operand and pass the current offset.
	const uint32 after = codeOffset();
	Actor *a = derefActor(getVarOrDirectByte(0x80), "o2_waitForActor");
	if (a->_moving)
		rewindAndBreak(after);
}

void QuarnEngine_v2::o2_waitForSentence() {
	if (_sentenceNum || isScriptInUse(2))
		rewindAndBreak(codeOffset());
}

void QuarnEngine_v2::o2_waitForMessage() {
	if (VAR(VAR_HAVE_MSG))
		rewindAndBreak(codeOffset());
}

void QuarnEngine_v2::o2_cutscene() {
	// What o2_endCutscene needs is kept before the lines below overwrite it: the user state with
	// 0x10 added while input is on, the cursor state, the room and the camera mode.
	_cutsceneData[0] = (int16)((_userPut ? 0x10 : 0) | _userState);
	_cutsceneData[1] = (int16)VAR(VAR_CURSORSTATE);
	_cutsceneData[2] = _currentRoom;
	_cutsceneData[3] = _camera.mode;

	VAR(VAR_CURSORSTATE) = 200;
	applyUserState(0x0F);

	_sentenceNum = 0;
	stopScript(2);
	resetSentence();
	_cutsceneOffset[0] = 0;
}

void QuarnEngine_v2::o2_endCutscene() {
	_cutsceneStackPos = 0;
	VAR(VAR_OVERRIDE) = 0;
	_cutsceneSlot[0] = 0;
	_cutsceneOffset[0] = 0;

	VAR(VAR_CURSORSTATE) = _cutsceneData[1];
	// The low three bits are switched on whatever was saved: a saved 0x10 is applied as 0x17.
	applyUserState((_cutsceneData[0] & 0xFF) | 0x07);

	if (_game.id == GID_MANIAC && _game.version <= 1 && _game.platform != Common::kPlatformNES) {
		_camera.mode = (byte)_cutsceneData[3];
		// Camera mode 2 goes back to following the player; in another mode the room saved at the
		// start is entered again if the cutscene ended elsewhere.
		if (_camera.mode == 2)
			actorFollowCamera(VAR(VAR_EGO));
		else if (_cutsceneData[2] != _currentRoom)
			startScene(_cutsceneData[2], nullptr, 0);
	} else {
		actorFollowCamera(VAR(VAR_EGO));
	}
}

void QuarnEngine_v2::o2_beginOverride() {
	// The recorded offset is that of the jump itself, so it is taken before the jump's three bytes
	// are read past.
	_cutsceneOffset[0] = codeOffset();
	_cutsceneSlot[0] = _currentScript;
	// The jump at which an override of the cutscene resumes.
	fetchScriptByte();
	readScriptWord();
}

void QuarnEngine_v2::o2_restart() {
	// The boot script that a restart runs may restart again: refused, not recursed without end.
	if (_restarting)
		error("o2_restart: the game restarts while it restarts");
	_restarting = true;
	restart();
	_restarting = false;
}

void QuarnEngine_v2::o2_dummy() {
	if (_opcode != 0xEE)
		warning("o2_dummy invoked (opcode %d)", _opcode);
}

} // namespace Quarn

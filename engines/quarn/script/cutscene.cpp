// Cutscenes and their override points, and the scripts the engine starts on events: the
// inventory and input scripts and a room's exit and entry code.

#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/quarn_v2.h"
#include "engines/quarn/resource/resource.h"

#include <cstring>

namespace Quarn {

namespace {

// A free slot for a room's own code, filled as the exit and entry code want it.
int prepareRoomCodeSlot(QuarnEngine &vm, uint16 number, uint32 offset) {
	// The search begins at 1, so slot 0 is never handed out here. With no dead slot left the
	// engine stops with an error, and callers need not test the result.
	int slot = -1;
	for (int i = 1; i < NUM_SCRIPT_SLOT; ++i)
		if (vm._slots[i].status == ssDead) {
			slot = i;
			break;
		}
	if (slot < 0)
		error("Too many scripts running, %d max", NUM_SCRIPT_SLOT);
	ScriptSlot &s = vm._slots[slot];
	s.status = ssRunning;
	s.where = WIO_ROOM;
	s.offset = offset;
	s.number = number;
	s.delayFrames = 0;
	s.freezeResistant = false;
	s.recursive = false;
	s.freezeCount = 0;
	s.priority = 1;
	return slot;
}

void clearLocals(QuarnEngine &vm, int slot) {
	// Clears the whole row, since the slot may still hold the locals of the script that used it
	// before.
	memset(vm._localVars[slot], 0, sizeof(vm._localVars[slot]));
}

// Runs the script a role variable names, when the version has the role and it names one.
void runRoleScript(QuarnEngine &vm, byte role) {
	// Three cases end quietly: a role of 0xFF, which this game version does not have, no variable
	// table yet, and an index past its end. A variable holding 0 names no script.
	if (role == 0xFF || !vm._quarnVars || role >= vm._numVariables)
		return;
	const int script = vm._quarnVars[role];
	if (script)
		vm.runScript(script, false, false, nullptr);
}

} // namespace

void QuarnEngine::beginCutscene(const int *args) {
	if (_currentScript == 0xFF)
		error("beginCutscene: no script is running");
	// Counts the cutscenes that the running script has open; endCutscene and abortCutscene take it
	// down again, but not below 0.
	++_slots[_currentScript].cutsceneOverride;
	// Raised before use, so index 0 is the level outside any cutscene. From there levels 1 to 4
	// can be opened; the fifth stops at the check, before anything is written past the arrays.
	++_cutsceneStackPos;
	if (_cutsceneStackPos >= kMaxCutsceneNum)
		error("Cutscene stack overflow");
	_cutsceneData[_cutsceneStackPos] = (int16)args[0];
	_cutsceneSlot[_cutsceneStackPos] = 0;
	_cutsceneOffset[_cutsceneStackPos] = 0;

	// Holds the slot only while the start script is called; 0xFF means that no cutscene is
	// starting.
	_cutsceneStartSlot = _currentScript;
	const int script = VAR(VAR_CUTSCENE_START_SCRIPT);
	if (script)
		runScript(script, false, false, args);
	_cutsceneStartSlot = 0xFF;
}

void QuarnEngine::endCutscene() {
	if (_currentScript == 0xFF)
		error("endCutscene: no script is running");
	ScriptSlot &ss = _slots[_currentScript];
	if (ss.cutsceneOverride > 0)
		--ss.cutsceneOverride;

	int args[kNumLocals] = {};
	// The end script receives the value that beginCutscene got as its first argument, read before
	// the level is given up.
	args[0] = _cutsceneData[_cutsceneStackPos];
	VAR(VAR_OVERRIDE) = 0;

	if (_cutsceneOffset[_cutsceneStackPos] && ss.cutsceneOverride > 0)
		--ss.cutsceneOverride;
	_cutsceneSlot[_cutsceneStackPos] = 0;
	_cutsceneOffset[_cutsceneStackPos] = 0;

	if (_cutsceneStackPos == 0) {
		// One script of one game ends a cutscene at level 0, and it is let through without an end
		// script. Elsewhere this is a fatal error.
		if (_game.id == GID_ZAK && _game.platform == Common::kPlatformFMTowns && ss.number == 205 &&
		    _currentRoom == 185)
			return;
		error("Cutscene stack underflow");
	}
	// The level is left before the end script runs, so a cutscene opened by that script takes this
	// level again.
	--_cutsceneStackPos;

	const int script = VAR(VAR_CUTSCENE_END_SCRIPT);
	if (script)
		runScript(script, false, false, args);
}

void QuarnEngine::beginOverride() {
	const int idx = _cutsceneStackPos;
	if (idx >= kMaxCutsceneNum)
		error("beginOverride: cutscene level %d", idx);
	// Stored before the fetches below, so it points at the jump itself. With the jump at offset
	// 100, the script goes on at 103 now and an abort resumes it at 100.
	_cutsceneOffset[idx] = (uint32)(_scriptPointer - _scriptBase);
	_cutsceneSlot[idx] = _currentScript;
	// The jump that leaves the cutscene is skipped now and taken on an abort.
	fetchScriptByte();
	fetchScriptWord();
	if (_game.version >= 5)
		VAR(VAR_OVERRIDE) = 0;
}

void QuarnEngine::endOverride() {
	const int idx = _cutsceneStackPos;
	if (idx >= kMaxCutsceneNum)
		error("endOverride: cutscene level %d", idx);
	_cutsceneOffset[idx] = 0;
	_cutsceneSlot[idx] = 0;
	if (_game.version >= 4)
		VAR(VAR_OVERRIDE) = 0;
}

void QuarnEngine::abortCutscene() {
	const int idx = _cutsceneStackPos;
	if (idx >= kMaxCutsceneNum)
		error("abortCutscene: cutscene level %d", idx);
	// An offset of 0 means that this level has no override point, and the abort does nothing.
	const uint32 offs = _cutsceneOffset[idx];
	if (!offs)
		return;
	// The slot can come straight from a save, where its range is not checked, and beginOverride
	// may have stored 0xFF; this test stands before its use as an index.
	if (_cutsceneSlot[idx] >= NUM_SCRIPT_SLOT)
		error("abortCutscene: slot %d", _cutsceneSlot[idx]);
	ScriptSlot &s = _slots[_cutsceneSlot[idx]];
	s.offset = offs;
	// Setting the status outright also drops the frozen bit and a pause, and the zero freeze count
	// goes with it, so the script can run again at once.
	s.status = ssRunning;
	s.freezeCount = 0;
	if (s.cutsceneOverride > 0)
		--s.cutsceneOverride;
	VAR(VAR_OVERRIDE) = 1;
	// With the offset cleared, a second abort of the same cutscene returns early and does not
	// restart the script.
	_cutsceneOffset[idx] = 0;
}

void QuarnEngine::runInventoryScript(int item) {
	if (VAR_INVENTORY_SCRIPT == 0xFF)
		return;
	const int script = VAR(VAR_INVENTORY_SCRIPT);
	if (!script)
		return;
	int args[kNumLocals] = {};
	args[0] = item;
	runScript(script, false, false, args);
}

void QuarnEngine::runInputScript(int clickArea, int val, int mode) {
	const int script = VAR(VAR_VERB_SCRIPT);
	int args[kNumLocals] = {};
	args[0] = clickArea;
	args[1] = val;
	args[2] = mode;
	if (_game.platform == Common::kPlatformMacintosh && (_game.id == GID_INDY3 || _game.id == GID_LOOM)) {
		// Two calls less than 500 ms apart count as a double click, whatever their click area. The
		// time is stored on each call, so a third quick one counts again. The unsigned difference
		// stays right when the millisecond clock wraps.
		const uint32 now = _system->getMillis();
		const int doubleClick = (now - _lastClickTime < 500) ? 1 : 0;
		_lastClickTime = now;
		if (_game.id == GID_INDY3)
			args[2] = doubleClick;
		else if (_quarnVars && _numVariables > 52)
			_quarnVars[52] = doubleClick;
	}
	if (script)
		runScript(script, false, false, args);
}

void QuarnEngine_v2::runInputScript(int clickArea, int val, int mode) {
	// The variables are set before script 4 starts, so it can read the click from them. Areas
	// other than 1 and 3 leave both the verb and the object variable as they were.
	VAR(VAR_CLICK_AREA) = clickArea;
	if (clickArea == 1)
		VAR(VAR_CLICK_VERB) = val;
	else if (clickArea == 3)
		VAR(VAR_CLICK_OBJECT) = val;
	int args[kNumLocals] = {};
	args[0] = clickArea;
	args[1] = val;
	args[2] = mode;
	runScript(4, false, false, args);
}

void QuarnEngine::runExitScript() {
	runRoleScript(*this, VAR_EXIT_SCRIPT);
	if (_roomExitCodeOffset) {
		const int slot = prepareRoomCodeSlot(*this, 10001, _roomExitCodeOffset);
		if (_game.id == GID_INDY3 && !(_game.features & 0x40)) {
			const byte *room = getResourceAddress(rtRoom, _roomResource);
			const byte *excd = room ? findResourceData(makeTag('E', 'X', 'C', 'D'), room) : nullptr;
			// A block without payload holds no instruction to run, so the method ends here.
			if (!excd || payloadSize(excd) <= 0) {
				debug(2, "Exit-%d is empty", _roomResource);
				return;
			}
		}
		clearLocals(*this, slot);
		runScriptNested(slot);
	}
	runRoleScript(*this, VAR_EXIT_SCRIPT2);
}

void QuarnEngine::runEntryScript() {
	runRoleScript(*this, VAR_ENTRY_SCRIPT);
	if (_roomEntryCodeOffset) {
		// Room code has no script number of its own: entry code runs as 10002 and exit code as
		// 10001.
		const int slot = prepareRoomCodeSlot(*this, 10002, _roomEntryCodeOffset);
		clearLocals(*this, slot);
		runScriptNested(slot);
	}
	runRoleScript(*this, VAR_ENTRY_SCRIPT2);
	if (_game.id == GID_MONKEY2 && _game.platform == Common::kPlatformMacintosh && _currentRoom == 20 &&
	    enhancementEnabled(0x80)) {
		int args[kNumLocals] = {};
		runScript(215, false, false, args);
	}
}

void QuarnEngine::runQuitScript() {
	// Returning here or on a zero script leaves the quit countdown untouched.
	if (VAR_QUIT_SCRIPT == 0xFF)
		return;
	const int script = VAR(VAR_QUIT_SCRIPT);
	if (!script)
		return;
	int args[kNumLocals] = {};
	args[0] = 2;
	args[1] = 1003;
	// The program is ending already; the script still gets its turn, up to the next look.
	_quitCheckCountdown = kQuitCheckInterval;
	runScript(script, false, false, args);
}

// ---- The user state of versions 0 to 2 ----

void QuarnEngine_v2::applyUserState(int flags) {
	const bool nes = _game.platform == Common::kPlatformNES;
	// Bits 0x04, 0x02 and 0x01 choose what changes; the others give the new values. Thus 6 clears
	// the state bits, turns the cursor off and leaves freezing alone, 0x1F turns the cursor on and
	// freezes, and 0xF7 sets the state to 0xE0, turns the cursor on and unfreezes.
	if (flags & 0x04)
		_userState = (uint16)(nes ? ((_userState & ~0xE0) | (flags & 0xE0)) : (flags & 0xE0));
	if (flags & 0x01) {
		if (flags & 0x08)
			freezeScripts(0);
		else
			unfreezeScripts();
	}
	if (flags & 0x02) {
		if (nes)
			_userState = (uint16)((_userState & ~0x10) | (flags & 0x10));
		_userPut = _cursorState = (int8)((flags & 0x10) ? 1 : 0);
	}
	const VirtScreen &verbs = _virtscr[kLowerBand];
	// The background comes first, as it would wipe out verbs and inventory drawn before it.
	restoreBackground(Common::Rect(nes ? 16 : 0, verbs.top, verbs.w - 1, verbs.top + 8 * 88));
	redrawVerbs();
	inventoryChanged(0);
}

void QuarnEngine_v2::inventoryChanged(int item) {
	(void)item;
	redrawV2Inventory();
	if (_game.version >= 1)
		drawSentence();
}

void QuarnEngine_v0::setMode(byte mode) {
	_currentMode = mode;
	switch (mode) {
		case 0:
		case 1:
			if ((_game.features & GF_DEMO) && readVar(11) != 0)
				_drawDemo = true;
			_redrawSentenceLine = false;
			applyUserState(mode == 0 ? 6 : 0x1F);
			break;
		case 2:
		case 3:
			if (_game.features & GF_DEMO) {
				initVerbSlots();
				_activeVerb = kVerbWalkTo;
				_redrawSentenceLine = true;
				_drawDemo = false;
			}
			applyUserState(0xF7);
			break;
		default:
			error("Invalid mode: %d", mode);
	}
}

void QuarnEngine_v0::o_endCutscene() {
	_cutsceneStackPos = 0;
	VAR(VAR_OVERRIDE) = 0;
	_cutsceneSlot[0] = 0;
	_cutsceneOffset[0] = 0;
	setMode((byte)_cutsceneData[0]);
	// Mode 1 goes back to the room the cutscene began in; the others to the ego.
	if (_currentMode == 1) {
		startScene(_cutsceneData[2], nullptr, 0);
		// Needed because setMode(1) passes 0x1F, which froze the scripts.
		unfreezeScripts();
		return;
	}
	unfreezeScripts();
	actorFollowCamera(VAR(VAR_EGO));
	// For modes 0 and 1 this clears _redrawSentenceLine, so the flag has to be set after it.
	setMode((byte)_cutsceneData[0]);
	_redrawSentenceLine = true;
}

void QuarnEngine_v0::terminateSaveMenuScript() {
	stopScript(128);
	o_endCutscene();
	if (_currentScript != 0xFF)
		stopObjectCode();
}

} // namespace Quarn

// The script machine: slots, nested calls, the frame's scheduler, freezing and stopping, and
// the bounded reading of code whose resource may move between two instructions.

#include "common/debug.h"
#include "common/events.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"

#include <cstring>

namespace Quarn {

// Runs scripts cooperatively in a fixed set of slots. runScript and runObjectScript fill a slot
// and enter it through runScriptNested, which remembers the caller, lets executeScript loop until
// _currentScript becomes 0xFF and then resumes the caller if it still stands; runAllScripts gives
// the running slots their turn in a frame. A slot keeps an offset, not a pointer, since resources
// move, so getScriptBaseAddress must come before refreshScriptPointer, and updateScriptPtr before
// a script is left to be resumed. prepareCodeRead follows such a move and keeps reads inside the
// resource.
enum { kDebugScripts = 2, kDebugOpcodes = 3 };

namespace {

bool isScriptWhere(byte where) {
	return where == WIO_GLOBAL || where == WIO_LOCAL;
}

bool isObjectWhere(byte where) {
	return where == WIO_INVENTORY || where == WIO_ROOM || where == WIO_FLOBJECT;
}

int findFreeSlot(const QuarnEngine &vm) {
	// Starts at 1, so slot 0 is not handed out here. Nothing is reserved until the caller sets the
	// status.
	for (int i = 1; i < NUM_SCRIPT_SLOT; ++i)
		if (vm._slots[i].status == ssDead)
			return i;
	error("Too many scripts running, %d max", NUM_SCRIPT_SLOT);
}

} // namespace

// Finds where the code lies, fills a free slot and runs it at once, returning when the new script
// has ended or first yielded. The slot may hold something else by then. lvarptr is null, for
// zeroed locals, or points to kNumLocals values.
void QuarnEngine::runScript(int script, bool freezeResistant, bool recursive, const int *lvarptr, int priority) {
	if (enhancementEnabled(0x1) && _game.id == GID_MANIAC && _game.version == 0 && (_game.features & GF_DEMO) &&
	    script == 43)
		return;
	if (script == 0)
		return;
	// A script that restarts itself is stopped here too; _currentScript is then 0xFF, and the new
	// run has no caller to return to.
	if (!recursive)
		stopScript(script);

	uint32 offset;
	byte where;
	const int caller = _currentScript != 0xFF ? _slots[_currentScript].number : 0;
	// Numbers from _numGlobalScripts on belong to the room: with 200 globals, script 203 uses
	// entry 3 of the room's offset table.
	if (script < _numGlobalScripts) {
		uint32 size = 0;
		const byte *const *cell = _codeSource ? _codeSource->codeCell(WIO_GLOBAL, script, &size) : nullptr;
		// The old versions let the slot die when it runs; the later ones cannot go on without code.
		if ((!cell || !*cell) && _game.version >= 3)
			error("Script %d not found", script);
		if (scriptDebugOn(kDebugScripts))
			debugChannel(kDebugScripts, "runScript(Global-%d) from %d-%d", script, caller, _roomResource);
		offset = _resourceHeaderSize;
		where = WIO_GLOBAL;
	} else {
		const int index = script - _numGlobalScripts;
		// A number past the room's table is as absent as a zero entry.
		offset = (_localScriptOffsets && index < _numLocalScripts) ? _localScriptOffsets[index] : 0;
		if (offset == 0)
			error("Local script %d is not in room %d", script, _roomResource);
		if (scriptDebugOn(kDebugScripts))
			debugChannel(kDebugScripts, "runScript(%d) from %d-%d", script, caller, _roomResource);
		where = WIO_LOCAL;
	}

	// runAllScripts resumes slots of priority 1 alone, so an unset priority becomes 1.
	if (priority == 0)
		priority = 1;
	const int slot = findFreeSlot(*this);
	ScriptSlot &s = _slots[slot];
	s.where = where;
	s.number = (uint16)script;
	s.offset = offset;
	s.status = ssRunning;
	s.freezeResistant = freezeResistant;
	s.recursive = recursive;
	s.freezeCount = 0;
	s.delayFrames = 0;
	s.priority = (byte)priority;

	for (int i = 0; i < kNumLocals; ++i)
		_localVars[slot][i] = lvarptr ? lvarptr[i] : 0;

	runScriptNested(slot);
}

// Works like runScript for an object's code, with entry choosing the routine. An object not found
// gives a warning and an absent entry a silent return, both before the slot is written. Older
// copies of a non-recursive start are stopped first from version 3 on.
void QuarnEngine::runObjectScript(int object, int entry, bool freezeResistant, bool recursive, const int *vars,
                                  int slot, int priority) {
	if (object == 0)
		return;
	if (!recursive && _game.version >= 3)
		stopObjectScript(object);
	const int where = whereIsObject(object);
	if (where == -1) {
		warning("Code for object %d not in room %d", object, _roomResource);
		return;
	}
	// The slot's offsets count from the start of the resource that holds the code block.
	const uint32 base = where == WIO_ROOM ? getOBCDOffs(object) : where == WIO_FLOBJECT ? 8 : 0;
	if (slot == -1)
		slot = findFreeSlot(*this);
	else if (slot < 0 || slot >= NUM_SCRIPT_SLOT)
		error("runObjectScript: slot %d is out of range", slot);
	const int entryOffset = getVerbEntrypoint(object, entry);
	if (entryOffset == 0)
		return;

	if (priority == 0)
		priority = 1;
	ScriptSlot &s = _slots[slot];
	s.number = (uint16)object;
	s.status = ssRunning;
	s.offset = base + (uint32)entryOffset;
	s.recursive = recursive;
	s.where = (byte)where;
	s.freezeCount = 0;
	s.freezeResistant = freezeResistant;
	s.delayFrames = 0;
	s.priority = (byte)priority;
	for (int i = 0; i < kNumLocals; ++i)
		_localVars[slot][i] = vars ? vars[i] : 0;

	runScriptNested(slot);
}

// Saves the caller in _nest by number, kind and slot, runs the new slot and goes back only if the
// slot still holds that same caller. The comparison is needed because the slot may have been freed
// and given to another script during the run.
void QuarnEngine::runScriptNested(int slot) {
	const int n = _numNestedScripts;
	if (n >= kMaxScriptNestingUsed)
		error("Too many nested scripts");

	NestedScript &nest = _nest[n];
	if (_currentScript == 0xFF) {
		nest.number = 0;
		nest.where = 0xFF;
	} else {
		updateScriptPtr();
		const ScriptSlot &cur = _slots[_currentScript];
		nest.number = cur.number;
		nest.where = cur.where;
		nest.slot = _currentScript;
	}

	_numNestedScripts = (byte)(n + 1);
	_currentScript = (byte)slot;
	getScriptBaseAddress();
	refreshScriptPointer();
	executeScript();

	if (_numNestedScripts != 0)
		--_numNestedScripts;

	// stopMatching cancels an entry by zeroing its number. A caller that is frozen is not resumed
	// here either; its saved offset serves when it is next run.
	if (nest.number && nest.slot < NUM_SCRIPT_SLOT) {
		const ScriptSlot &caller = _slots[nest.slot];
		if (caller.number == nest.number && caller.where == nest.where && caller.status != ssDead &&
		    caller.freezeCount == 0) {
			_currentScript = nest.slot;
			getScriptBaseAddress();
			refreshScriptPointer();
			return;
		}
	}
	_currentScript = 0xFF;
}

void QuarnEngine::executeScript() {
	// The traces are looked up once per turn, so that the loop pays one test while they are off.
	const bool opcodeTrace = scriptDebugOn(kDebugOpcodes);
	const bool traced = opcodeTrace || _showStack || _hexdumpScripts;
	const bool markRan = _game.version >= 3;
	// A handler ends the loop by yielding or stopping, which sets _currentScript to 0xFF; a nested
	// run inside a handler puts the caller back, so the loop goes on.
	while (_currentScript != 0xFF) {
		if (traced && _showStack) {
			debugNoNewline("Stack:");
			for (int i = 0; i < _quarnStackPos; ++i)
				debugNoNewline(" %d", _vmStack[i]);
			debug("%s", "");
		}
		// What has a fast form runs there; the instruction it stops at takes its handler.
		if (!traced && fastFormAhead())
			runFastForms();
		// The yield comes before the opcode is fetched, so the script later resumes at this very
		// instruction.
		if (!countInstruction()) {
			yieldTurn();
			break;
		}
		_opcode = fetchScriptByte();
		// Keeps runAllScripts from running a slot again in the frame in which another script
		// started it.
		if (markRan)
			_slots[_currentScript].ranThisFrame = true;
		if (traced) {
			if (opcodeTrace)
				debugChannel(kDebugOpcodes, "Script %d, offset 0x%x: [%X] %s()", _slots[_currentScript].number,
				             (uint)(_scriptPointer - _scriptBase), _opcode, getOpcodeName(_opcode));
			if (_hexdumpScripts) {
				const byte *p = _scriptPointer - 1;
				for (int i = 0; i < 16 && p + i < _scriptEnd; ++i)
					debugNoNewline(" %02x", p[i]);
				debug("%s", "");
			}
		}
		executeOpcode(_opcode);
	}
}

bool QuarnEngine::quitRequested() {
	const bool quit = shouldQuit() || (_eventMan && _eventMan->exitRequestPending());
	// While a quit is pending the countdown is 1, so that the question comes up again soon.
	_quitCheckCountdown = quit ? 1 : kQuitCheckInterval;
	return quit;
}

void QuarnEngine::yieldTurn() {
	// Must come first: with _currentScript at 0xFF updateScriptPtr stores nothing. The status
	// stays as it is, so a running script goes on in the next pass.
	updateScriptPtr();
	_currentScript = 0xFF;
}

void QuarnEngine::executeOpcode(int i) {
	const OpcodeProc proc = _opcodes[i].proc;
	if (!proc)
		error("Invalid opcode '%x' at %lx", i, (long)(_scriptPointer - _scriptBase));
	(this->*proc)();
}

const char *QuarnEngine::getOpcodeName(int i) const {
	return _opcodes[i].desc ? _opcodes[i].desc : "";
}

void QuarnEngine::runAllScripts() {
	for (int i = 0; i < NUM_SCRIPT_SLOT; ++i)
		_slots[i].ranThisFrame = false;
	_currentScript = 0xFF;
	for (int i = 0; i < NUM_SCRIPT_SLOT; ++i) {
		const ScriptSlot &s = _slots[i];
		// A frozen slot fails this test because its status carries 0x80. Below version 3
		// executeScript does not set ranThisFrame, so a script started during the pass in a higher
		// slot, and still running, gets a second turn when the loop reaches it.
		if (s.priority == 1 && s.status == ssRunning && !s.ranThisFrame) {
			_currentScript = (byte)i;
			getScriptBaseAddress();
			refreshScriptPointer();
			executeScript();
		}
	}
}

void QuarnEngine::decreaseScriptDelay(int amount) {
	for (int i = 0; i < NUM_SCRIPT_SLOT; ++i) {
		ScriptSlot &slot = _slots[i];
		if (slot.status != ssPaused)
			continue;
		slot.delay -= amount;
		// Waking needs a value below zero: with steps of 5, a delay of 10 goes to 5, 0 and -5 and
		// ends on the third call. A frozen slot fails the ssPaused test above, so its delay stands
		// still.
		if (slot.delay < 0) {
			// The Macintosh Last Crusade's credits leave their text box up: it goes when the
			// credits script wakes.
			if (_game.id == GID_INDY3 && _game.platform == Common::kPlatformMacintosh && slot.number == 134)
				mac_clearIndy3CreditsBox();
			slot.status = ssRunning;
			slot.delay = 0;
		}
	}
}

// Freezing sets bit 0x80 over the status, so the state beneath survives. From version 3 on it also
// counts, so freezes nest: two of them need two calls of unfreezeScripts, and a flag of 0x80 or
// more takes freeze-resistant scripts too. Up to version 2 one unfreeze clears the bit however
// often it was set.
void QuarnEngine::freezeScripts(int flag) {
	if (_game.version <= 2) {
		for (int i = 0; i < NUM_SCRIPT_SLOT; ++i)
			if (i != _currentScript && _slots[i].status != ssDead && !_slots[i].freezeResistant)
				_slots[i].status |= 0x80;
		return;
	}
	const bool forced = flag >= 0x80;
	for (int i = 0; i < NUM_SCRIPT_SLOT; ++i) {
		ScriptSlot &s = _slots[i];
		if (i == _currentScript || s.status == ssDead)
			continue;
		if (s.freezeResistant && !forced)
			continue;
		s.status |= 0x80;
		++s.freezeCount;
	}
	for (int i = 0; i < NUM_SENTENCE; ++i)
		++_sentence[i].freezeCount;
	// The cutscene's starting slot has to keep running, so its freeze is lifted whole, count
	// included.
	if (_cutsceneStartSlot != 0xFF) {
		_slots[_cutsceneStartSlot].status &= 0x7F;
		_slots[_cutsceneStartSlot].freezeCount = 0;
	}
}

void QuarnEngine::unfreezeScripts() {
	if (_game.version <= 2) {
		for (int i = 0; i < NUM_SCRIPT_SLOT; ++i)
			_slots[i].status &= 0x7F;
		return;
	}
	for (int i = 0; i < NUM_SCRIPT_SLOT; ++i) {
		ScriptSlot &s = _slots[i];
		if (s.status & 0x80) {
			--s.freezeCount;
			if (s.freezeCount == 0)
				s.status &= 0x7F;
		}
	}
	for (int i = 0; i < NUM_SENTENCE; ++i)
		if (_sentence[i].freezeCount > 0)
			--_sentence[i].freezeCount;
}

// Ends the running script; how far depends on the version. Up to 2, a script takes its other
// copies with it while an object ends in its own slot; from 3 to 5 it is the other way round;
// later versions end just the slot.
void QuarnEngine::stopObjectCode() {
	ScriptSlot &s = _slots[_currentScript];
	if (_game.version <= 2) {
		if (isScriptWhere(s.where)) {
			stopScript(s.number);
		} else {
			s.number = 0;
			s.status = ssDead;
		}
	} else if (_game.version <= 5) {
		if (isScriptWhere(s.where)) {
			if (s.cutsceneOverride && _game.version != 3)
				error("Script %d ending with active cutscene/override (%d)", s.number, s.cutsceneOverride);
			s.number = 0;
			s.status = ssDead;
		} else {
			stopObjectScript(s.number);
		}
	} else {
		if (s.cutsceneOverride) {
			if (isScriptWhere(s.where))
				error("Script %d ending with active cutscene/override (%d)", s.number, s.cutsceneOverride);
			error("Object %d ending with active cutscene/override (%d)", s.number, s.cutsceneOverride);
		}
		s.number = 0;
		s.status = ssDead;
	}
	freeSlotArrays(_currentScript);
	_currentScript = 0xFF;
}

namespace {

// Stops the slots and cancels the nested entries of one number whose kind matches.
void stopMatching(QuarnEngine &vm, int number, bool (*kind)(byte), const char *message) {
	if (number == 0)
		return;
	for (int i = 0; i < NUM_SCRIPT_SLOT; ++i) {
		ScriptSlot &s = vm._slots[i];
		if (s.number != number || s.status == ssDead || !kind(s.where))
			continue;
		if (s.cutsceneOverride && vm._game.version >= 5)
			error(message, number);
		s.status = ssDead;
		s.number = 0;
		vm.freeSlotArrays(i);
		if (vm._currentScript == i)
			vm._currentScript = 0xFF;
	}
	for (int i = 0; i < vm._numNestedScripts; ++i) {
		NestedScript &n = vm._nest[i];
		// A cancelled entry keeps runScriptNested from going back to a caller that was stopped.
		if (n.number == number && kind(n.where)) {
			vm.freeSlotArrays(n.slot);
			n.number = 0;
			n.where = 0xFF;
			n.slot = 0xFF;
		}
	}
}

} // namespace

void QuarnEngine::stopScript(int script) {
	stopMatching(*this, script, isScriptWhere, "Script %d stopped with active cutscene/override");
}

void QuarnEngine::stopObjectScript(int object) {
	stopMatching(*this, object, isObjectWhere, "Object %d stopped with active cutscene/override");
}

void QuarnEngine::killRoomScriptsAndNames() {
	for (int i = 0; i < NUM_SCRIPT_SLOT; ++i) {
		ScriptSlot &s = _slots[i];
		// Code of these kinds goes with the room; global and inventory scripts carry on. An active
		// override is dropped with a warning at most, not an error as in stopMatching.
		const bool object = s.where == WIO_ROOM || s.where == WIO_FLOBJECT;
		if (!object && s.where != WIO_LOCAL)
			continue;
		if (s.cutsceneOverride) {
			if (_game.version >= 5)
				warning(object ? "Object %d stopped with active cutscene/override in exit"
				               : "Script %d stopped with active cutscene/override in exit",
				        s.number);
			s.cutsceneOverride = 0;
		}
		freeSlotArrays(i);
		s.status = ssDead;
	}
	// The names the room's objects were given go with the room; inventory keeps its own.
	for (int i = 0; _newNames && i < _numNewNames; ++i) {
		const int obj = _newNames[i];
		if (!obj)
			continue;
		// A number past the object table belongs to no one.
		const int index = objectIdToIndex(obj);
		const int owner = index < _numGlobalObjects && _objectOwnerTable ? _objectOwnerTable[index] : 0;
		if (owner != 0 && owner != kOwnerRoom)
			continue;
		// Fate of Atlantis expects these to keep theirs from one visit to the next.
		if (_game.id == GID_ATLANTIS && owner == kOwnerRoom && obj >= 336 && obj <= 340)
			continue;
		_newNames[i] = 0;
		_res->nukeResource(rtObjectName, (ResId)i);
	}
}

void QuarnEngine::freeSlotArrays(int slot) {
	if (_game.heversion == 0 || slot == 0 || !_arraySlot || !_res)
		return;
	for (int i = 1; i < _numArray; ++i) {
		if (_arraySlot[i] == slot) {
			_res->nukeResource(rtString, i);
			_arraySlot[i] = 0;
		}
	}
}

void QuarnEngine::killAllScriptsExceptCurrent() {
	for (int i = 0; i < NUM_SCRIPT_SLOT; ++i) {
		if (i == _currentScript)
			continue;
		// _nest is left alone: runScriptNested sees the dead status and does not resume such a
		// caller.
		_slots[i].status = ssDead;
		_slots[i].cutsceneOverride = 0;
	}
}

// Compares numbers without the status. stopMatching zeroes the number, but a slot marked dead by
// killAllScriptsExceptCurrent keeps it and still counts.
bool QuarnEngine::isScriptInUse(int script) const {
	for (int i = 0; i < NUM_SCRIPT_SLOT; ++i)
		if (_slots[i].number == script)
			return true;
	return false;
}

bool QuarnEngine::isScriptRunning(int script) const {
	for (int i = 0; i < NUM_SCRIPT_SLOT; ++i)
		if (_slots[i].number == script && _slots[i].status != ssDead && isScriptWhere(_slots[i].where))
			return true;
	return false;
}

bool QuarnEngine::isRoomScriptRunning(int script) const {
	for (int i = 0; i < NUM_SCRIPT_SLOT; ++i)
		if (_slots[i].number == script && _slots[i].status != ssDead && _slots[i].where == WIO_ROOM)
			return true;
	return false;
}

// Sets base, end and cell for the current slot, not the read pointer. The cell is the address of
// the pointer to the code, so a later difference between its content and _scriptBase reveals that
// the resource moved.
void QuarnEngine::getScriptBaseAddress() {
	if (_currentScript == 0xFF)
		return;
	ScriptSlot &s = _slots[_currentScript];
	ScriptWhere kind;
	int index;
	switch (s.where) {
		case WIO_INVENTORY: {
			index = -1;
			for (int i = 0; i < _numInventory && _inventory; ++i)
				if (_inventory[i] == s.number) {
					index = i;
					break;
				}
			if (index < 0)
				error("Object %d is not in the inventory", s.number);
			kind = WIO_INVENTORY;
			break;
		}
		case WIO_GLOBAL:
			if (s.number >= _numScripts)
				error("Script %d is out of range (%d scripts)", s.number, _numScripts);
			kind = WIO_GLOBAL;
			index = s.number;
			break;
		case WIO_FLOBJECT:
			kind = WIO_FLOBJECT;
			index = s.number;
			break;
		case WIO_ROOM:
		case WIO_LOCAL:
			if (_roomResource < 0 || _roomResource >= _numRooms)
				error("Room %d is out of range (%d rooms)", _roomResource, _numRooms);
			kind = WIO_ROOM;
			index = _roomResource;
			break;
		default:
			error("Bad type while getting base address");
	}

	uint32 size = 0;
	const byte *const *cell = _codeSource ? _codeSource->codeCell(kind, index, &size) : nullptr;
	if (!cell || !*cell) {
		if (_game.version <= 2) {
			// An empty code range: any further fetch of this instruction is refused.
			_scriptBase = nullptr;
			// Cell content and base are both null, so prepareCodeRead sees no move and finds a
			// size of 0.
			_scriptBaseCell = &kNoScriptCode;
			_scriptEnd = nullptr;
			s.status = ssDead;
			_currentScript = 0xFF;
			return;
		}
		if (kind == WIO_GLOBAL)
			error("Script %d not found", index);
		error("The code of script %d is not loaded", s.number);
	}
	_scriptBaseCell = cell;
	_scriptBase = *cell;
	_scriptEnd = _scriptBase + size;
}

void QuarnEngine::updateScriptPtr() {
	if (_currentScript == 0xFF)
		return;
	_slots[_currentScript].offset = (uint32)(_scriptPointer - _scriptBase);
}

void QuarnEngine::refreshScriptPointer() {
	if (_currentScript == 0xFF)
		return;
	_scriptPointer = _scriptBase + _slots[_currentScript].offset;
}

void QuarnEngine::rebaseScriptPointer() {
	if (!_scriptBaseCell || *_scriptBaseCell == _scriptBase)
		return;
	// The distance is taken before getScriptBaseAddress replaces the base: 0x1020 over base 0x1000
	// becomes 0x5020 when the code moves to 0x5000.
	const ptrdiff_t offset = _scriptPointer - _scriptBase;
	getScriptBaseAddress();
	// Without code (an old version's slot whose resource went) nothing more is read.
	_scriptPointer = _scriptBase ? _scriptBase + offset : nullptr;
}

const byte *const kNoScriptCode = nullptr;

namespace {

// Past this point a read would leave the resource that holds the code.
NORETURN_PRE void readPastEnd() NORETURN_POST;
void readPastEnd() {
	error("Script code read beyond the end of its resource");
}

} // namespace

// Each read is checked against both ends of the code: one unsigned compare of the offset
// catches a pointer past the end as well as one before the start.
void QuarnEngine::prepareCodeRead(size_t bytes) {
	if (*_scriptBaseCell != _scriptBase)
		rebaseScriptPointer();
	const size_t pos = (size_t)(_scriptPointer - _scriptBase), size = (size_t)(_scriptEnd - _scriptBase);
	// The position is tested first, so the subtraction cannot wrap. At offset 9 of 10 bytes, a
	// word needs 2 and finds 1.
	if (pos >= size || size - pos < bytes)
		readPastEnd();
}

byte QuarnEngine::fetchScriptByteSlow() {
	prepareCodeRead(1);
	return *_scriptPointer++;
}

uint QuarnEngine::readScriptWordSlow() {
	prepareCodeRead(2);
	const uint w = _scriptPointer[0] | (_scriptPointer[1] << 8);
	_scriptPointer += 2;
	return w;
}

uint32 QuarnEngine::fetchScriptDWord() {
	prepareCodeRead(4);
	const uint32 d = (uint32)_scriptPointer[0] | ((uint32)_scriptPointer[1] << 8) | ((uint32)_scriptPointer[2] << 16) |
	                 ((uint32)_scriptPointer[3] << 24);
	_scriptPointer += 4;
	return d;
}

void QuarnEngine::push(int value) {
	if (_quarnStackPos >= kScriptStackSize)
		error("Value stack overflow (%d values)", kScriptStackSize);
	_vmStack[_quarnStackPos++] = value;
}

int QuarnEngine::pop() {
	if (_quarnStackPos <= 0)
		error("Value stack underflow");
	return _vmStack[--_quarnStackPos];
}

// Copies the text out, so that it stays readable if the script's resource moves, and pads it with
// kInlineTextEnd zeros. The script pointer stays at the text until stepOverInlineText; the copy
// lasts until the next call refills the buffer.
const byte *QuarnEngine::inlineScriptText(int &len) {
	len = resourceStringLength(nullptr);
	_inlineText.resize((uint)len + kInlineTextEnd);
	memcpy(_inlineText.data(), _scriptPointer, (size_t)len);
	memset(_inlineText.data() + len, 0, kInlineTextEnd);
	return _inlineText.data();
}

void QuarnEngine::stepOverInlineText(uint32 at, int len) {
	if (*_scriptBaseCell != _scriptBase)
		rebaseScriptPointer();
	// One more for the terminator: text at 40 of length 5 leads to 46.
	_scriptPointer = _scriptBase + at + len + 1;
}

// Returns the length without the terminator, escapes included. A null ptr means the current code
// position, rebased first. In code, 41 FF 04 12 00 42 00 gives 6; as a caller's text without an
// end, the same bytes give 4.
int QuarnEngine::resourceStringLength(const byte *ptr, const byte *end) {
	if (!ptr) {
		if (_scriptBaseCell && *_scriptBaseCell != _scriptBase)
			rebaseScriptPointer();
		ptr = _scriptPointer;
		end = _scriptEnd;
	}
	// Otherwise a caller's own text, bounded by the end it gives (or by its terminator alone).
	const bool germanIndy3Fix = enhancementEnabled(0x1) && _game.id == GID_INDY3 && _language == Common::kLangGerman;
	const byte *p = ptr;
	int len = 0;
	while (true) {
		if (end && p >= end)
			error("String runs beyond the end of its resource");
		const byte b = *p;
		if (b == 0)
			break;
		if (b == 0xFF) {
			if (end && p + 1 >= end)
				error("String runs beyond the end of its resource");
			const byte next = p[1];
			// In these two rooms the 0xFF counts as an ordinary character of one byte, not as the
			// start of an escape.
			if (germanIndy3Fix && ((_roomResource == 23 && next == '.') || (_roomResource == 21 && next == ' '))) {
				++p;
				++len;
				continue;
			}
			const int n = (next == 1 || next == 2 || next == 3 || next == 8) ? 2 : 4;
			// In the code an escape's argument bytes may be 0 (variable 18 is FF 04 12 00): the escape
			// counts whole, inside the code's end. A caller's own text has no known end, so there a
			// terminator inside the escape ends the string.
			if (end) {
				if (end - p < n)
					error("String runs beyond the end of its resource");
				p += n;
				len += n;
				continue;
			}
			int k = 1;
			while (k < n && p[k] != 0)
				++k;
			if (k < n) {
				len += k;
				break;
			}
			p += n;
			len += n;
			continue;
		}
		++p;
		++len;
	}
	return len;
}

void QuarnEngine::copyScriptString(byte *dst, int dstSize) {
	// This length counts the terminator, and a second zero follows it, so a text of 5 bytes needs
	// a buffer of 7.
	const int len = resourceStringLength(nullptr) + 1;
	if (len + 1 > dstSize)
		error("String of %d bytes does not fit a buffer of %d", len, dstSize);
	memcpy(dst, _scriptPointer, len);
	_scriptPointer += len;
	dst[len] = 0;
}

} // namespace Quarn

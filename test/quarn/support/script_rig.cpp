/*
 * Puts a script engine under a test's control: it builds the engine, feeds it code held in memory,
 * runs scripts and hands back fatal errors as strings. Code goes from assembly text through
 * assemble() into _code, which the engine reads as its code source; runAs() takes that whole path
 * in one call. Errors travel the other way: recordFatal() stores the text and jumps back into
 * expectFatal(), through two statics that all rigs share. MachineState copies the engine's state
 * so that two runs can be compared.
 */
#include "script_rig.h"

#include "assembler.h"
#include "common/config-manager.h"
#include "common/textconsole.h"
#include "least_verb_canvas.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace QuarnTest {

namespace {

// Non-null only while expectFatal() runs; it points at a jump buffer local to that call.
jmp_buf *s_fatalJump = nullptr;
std::string s_fatalText;

bool recordFatal(const char *message) {
	s_fatalText = message;
	// The newline goes first, since it hides the exclamation mark before it: "Bad!" with a newline
	// is kept as "Bad".
	if (!s_fatalText.empty() && s_fatalText.back() == '\n')
		s_fatalText.pop_back();
	if (!s_fatalText.empty() && s_fatalText.back() == '!')
		s_fatalText.pop_back();
	// With a jump buffer set, control never returns to the code that raised the error; without one
	// the text is kept and the caller gets false.
	if (s_fatalJump)
		longjmp(*s_fatalJump, 1);
	return false;
}

} // namespace

const byte *const *MemoryCodeSource::codeCell(Quarn::ScriptWhere kind, int index, uint32 *size) {
	auto it = _res.find({(int)kind, index});
	if (it == _res.end())
		return nullptr;
	*size = (uint32)it->second.bytes.size();
	// The caller gets the address of the cell, not of the code. Map nodes do not move, so it stays
	// good through put() and expire(), until clear(). On a miss, size is left untouched.
	return &it->second.cell;
}

void MemoryCodeSource::put(Quarn::ScriptWhere kind, int index, const std::vector<byte> &bytes) {
	Res &r = _res[{(int)kind, index}];
	r.bytes = bytes;
	// The assignment can move the buffer, so the cell is set again.
	r.cell = r.bytes.data();
}

void MemoryCodeSource::expire(Quarn::ScriptWhere kind, int index) {
	Res &r = _res[{(int)kind, index}];
	// The copy is made while the old buffer still lives, so non-empty code gets a different
	// address. The old buffer is freed on return, and only the cell leads to the new one.
	std::vector<byte> moved(r.bytes);
	r.bytes.swap(moved);
	r.cell = r.bytes.data();
}

ScriptRig::ScriptRig(int version, uint32 features, byte id, Common::Platform platform, int enhancements,
                     int heversion) {
	Quarn::DetectorResult record = Harness::record(version, heversion, platform, features, id);
	ConfMan.setInt("enhancements", enhancements);
	_vm = &_harness.createEngine(record);
	Quarn::QuarnEngine &vm = *_vm;
	vm._numBitVariables = 4096;
	// The bit array is replaced by one that fits the new count: 4096 bits take 512 bytes.
	free(vm._bitVars);
	vm._bitVars = (byte *)calloc(vm._numBitVariables / 8, 1); // the engine frees it
	vm.setupQuarnVars();
	vm.resetQuarnVars();
	vm.setupOpcodes();
	vm._codeSource = &_code;
	vm._numGlobalScripts = 200;
	vm._numScripts = 200;
	vm._numRooms = 100;
	vm._roomResource = 1;
	// No charset renderer is made here: the verbs are measured, not drawn.
	vm.setVerbCanvas(new LeastVerbCanvas(vm));
	Common::installErrorHandler(recordFatal);
}

ScriptRig::ScriptRig(const std::function<Quarn::DetectorResult()> &game) {
	_vm = &_harness.createEngine(game());
	// Unlike the other constructor, this one does not point the engine's code source at _code or
	// set up variables and opcodes.
	Common::installErrorHandler(recordFatal);
}

ScriptRig::~ScriptRig() {
	Common::installErrorHandler(nullptr);
}

std::vector<byte> ScriptRig::assemble(int version, const std::string &source, int heversion) {
	testgame::Bytes out;
	testgame::Diag diag;
	// A script that does not assemble ends the whole process; it never shows up as expectFatal()'s
	// result.
	if (!testgame::assemble(testgame::asmFamilyFor(version, heversion), source, 1, out, diag)) {
		fprintf(stderr, "assembly failed, line %d: %s\n", diag.line, diag.message.c_str());
		abort();
	}
	return std::vector<byte>(out.begin(), out.end());
}

void ScriptRig::setScript(int n, const std::string &source) {
	setScriptBytes(n, assemble(_vm->_game.version, source, _vm->_game.heversion));
}

void ScriptRig::setScriptBytes(int n, const std::vector<byte> &code) {
	// Zeros fill the header's place, and enterScript() starts at the same offset: with a header of
	// 8, three code bytes make an 11-byte resource whose first opcode is at 8.
	std::vector<byte> res((size_t)_vm->_resourceHeaderSize, 0);
	res.insert(res.end(), code.begin(), code.end());
	_code.put(Quarn::WIO_GLOBAL, n, res);
}

void ScriptRig::setRoom(const std::vector<byte> &bytes, const std::vector<uint32> &localOffsets) {
	_code.put(Quarn::WIO_ROOM, _vm->_roomResource, bytes);
	// The engine gets a bare pointer, so the rig keeps its own copy of the offsets and takes
	// data() after the assignment, which can move the buffer.
	_localOffsets = localOffsets;
	_vm->_localScriptOffsets = _localOffsets.data();
	_vm->_numLocalScripts = (int)_localOffsets.size();
}

void ScriptRig::enterScript(int number) {
	Quarn::QuarnEngine &vm = *_vm;
	vm._currentScript = 1;
	vm._slots[1] = Quarn::ScriptSlot();
	vm._slots[1].where = Quarn::WIO_GLOBAL;
	vm._slots[1].number = (uint16)number;
	vm._slots[1].offset = (uint32)vm._resourceHeaderSize;
	vm.getScriptBaseAddress();
	vm.refreshScriptPointer();
}

std::string ScriptRig::expectFatal(const std::function<void()> &f) {
	jmp_buf here;
	s_fatalText.clear();
	s_fatalJump = &here;
	if (setjmp(here) == 0) {
		f();
	} else {
		Quarn::QuarnEngine &vm = *_vm;
		vm._currentScript = 0xFF;
		vm._numNestedScripts = 0;
	}
	// The buffer dies with this frame, so a later error must not find a pointer to it.
	s_fatalJump = nullptr;
	return s_fatalText;
}

std::string ScriptRig::runAs(int number, const std::string &source, const int *args) {
	Quarn::QuarnEngine &vm = *_vm;
	const std::vector<byte> code = assemble(vm._game.version, source, vm._game.heversion);
	return expectFatal([&] {
		if (number < 10000) {
			setScriptBytes(number, code);
			vm.runScript(number, false, false, args);
			return;
		}
		// From 10000 up, the code sits in the room resource with no local scripts, and slot 1 is
		// filled by hand. args is not used on this path.
		std::vector<byte> room(kRoomCodeAt, 0);
		room.insert(room.end(), code.begin(), code.end());
		setRoom(room, {});
		Quarn::ScriptSlot &s = vm._slots[1];
		s = Quarn::ScriptSlot();
		s.status = Quarn::ssRunning;
		s.where = Quarn::WIO_ROOM;
		s.number = (uint16)number;
		s.offset = kRoomCodeAt;
		s.priority = 1;
		vm.runScriptNested(1);
	});
}

void ScriptRig::prepareActorsAndObjects() {
	Quarn::QuarnEngine &vm = *_vm;
	vm._numGlobalScripts = vm._numScripts = 1000;
	vm._numActors = 13;
	vm.resetActors();
	vm._numGlobalObjects = 1000;
	vm._objectOwnerTable = (byte *)calloc(1000, 1);
	vm._objectStateTable = (byte *)calloc(1000, 1);
	vm._classData = (uint32 *)calloc(1000, sizeof(uint32));
}

// Script counts, actors and object tables keep what prepareActorsAndObjects() gave them.
void ScriptRig::resetMachine() {
	Quarn::QuarnEngine &vm = *_vm;
	for (Quarn::ScriptSlot &s : vm._slots)
		s = Quarn::ScriptSlot();
	for (Quarn::NestedScript &n : vm._nest)
		n = Quarn::NestedScript();
	for (Quarn::Sentence &s : vm._sentence)
		s = Quarn::Sentence();
	vm._numNestedScripts = 0;
	vm._currentScript = 0xFF;
	vm._cutsceneStartSlot = 0xFF;
	vm._cutsceneStackPos = 0;
	vm._sentenceNum = 0;
	vm._quarnStackPos = 0;
	memset(vm._vmStack, 0, sizeof(vm._vmStack));
	memset(vm._localVars, 0, sizeof(vm._localVars));
	vm._opcode = 0;
	vm._resultVarNumber = 0;
	vm._opcodeBudget = 0;
	// The code goes with the pointers into it.
	_code.clear();
	_localOffsets.clear();
	vm._localScriptOffsets = nullptr;
	vm._numLocalScripts = 0;
	// The base cell may lie in the map just cleared, so it must be pointed elsewhere.
	vm._scriptBaseCell = &Quarn::kNoScriptCode;
	vm._scriptBase = vm._scriptPointer = vm._scriptEnd = nullptr;
	// Zeroing comes before resetQuarnVars(), or it would wipe the values that call sets.
	memset(vm._quarnVars, 0, sizeof(int32) * (size_t)vm._numVariables);
	memset(vm._bitVars, 0, (size_t)vm._numBitVariables / 8);
	vm.resetQuarnVars();
	_harness.system().clearLog();
}

void ScriptRig::handlersOnly() {
	for (Quarn::OpcodeEntry &e : _vm->_opcodes)
		e.proc = static_cast<Quarn::OpcodeProc>(e.proc);
}

MachineState MachineState::of(const Quarn::QuarnEngine &vm) {
	MachineState m;
	m.vars.assign(vm._quarnVars, vm._quarnVars + vm._numVariables);
	m.bits.assign(vm._bitVars, vm._bitVars + vm._numBitVariables / 8);
	for (const auto &slot : vm._localVars)
		m.locals.insert(m.locals.end(), slot, slot + Quarn::kNumLocals);
	// Three values per slot, so those of slot 2 begin at index 6.
	for (const Quarn::ScriptSlot &s : vm._slots)
		m.slots.insert(m.slots.end(), {s.status, s.offset, s.ranThisFrame});
	// Only entries below the stack position are taken; leftovers above it do not make two states
	// differ.
	m.stack.assign(vm._vmStack, vm._vmStack + vm._quarnStackPos);
	// A distance from the base, so the same place in code that has moved, as after expire(),
	// compares equal.
	m.pointer = vm._scriptPointer - vm._scriptBase;
	m.opcode = vm._opcode;
	m.resultVar = vm._resultVarNumber;
	m.budget = vm._opcodeBudget;
	m.subtitles = ConfMan.getBool("subtitles");
	m.talkspeed = ConfMan.getInt("talkspeed");
	return m;
}

bool MachineState::operator==(const MachineState &o) const {
	// A field added to the struct must be filled in of() and compared here, or a difference in it
	// goes unseen.
	return vars == o.vars && locals == o.locals && stack == o.stack && bits == o.bits && slots == o.slots &&
	       pointer == o.pointer && opcode == o.opcode && resultVar == o.resultVar && budget == o.budget &&
	       subtitles == o.subtitles && talkspeed == o.talkspeed;
}

} // namespace QuarnTest

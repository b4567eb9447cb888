// The fast forms: the commonest assignments, arithmetic and compare-jumps of versions 3 to 5,
// and the pushes, stores, operators and jumps of the version-6 stack code, run straight from
// the code bytes and back to back, without a call per instruction, while their operands are
// plain: an immediate, a local, a bit, or a global variable whose access is
// only its array cell, each also indexed. Each form does what its handler does with such
// operands, by the rule both call (instruction_rules.h). Anything else (a variable bound to a setting, a number out of
// range, a jump out of the code, a game's correction, a trace) leaves the instruction to its handler, which reads it
// from its opcode byte as always: a form decides before it changes anything. The stack code's
// commonest turn (two pushes and an operator, with the store or the jump that takes the result)
// runs as one, with one dispatch for the four.
//
// The code is decoded afresh at every run, so code that moves, is reloaded or is rewritten in
// place is read as it stands.

#include "common/debug.h"
#include "common/util.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v2.h"
#include "engines/quarn/quarn_v5.h"
#include "engines/quarn/quarn_v6.h"
#include "engines/quarn/script/instruction_rules.h"

#include <type_traits>

namespace Quarn {

namespace {

enum FastForm : byte {
	kFormNone = 0,
	kFormMove,
	kFormAdd,
	kFormSubtract,
	kFormIncrement,
	kFormDecrement,
	kFormIsEqual,
	kFormIsNotEqual,
	kFormIsGreater,
	kFormIsGreaterEqual,
	kFormIsLess,
	kFormIsLessEqual,
	kFormEqualZero,
	kFormNotEqualZero,
	kFormJump,
	// The stack code's.
	kFormPushByte,
	kFormPushWord,
	kFormPushByteVar,
	kFormPushWordVar,
	kFormWriteByteVar,
	kFormWriteWordVar,
	kFormByteVarInc,
	kFormWordVarInc,
	kFormByteVarDec,
	kFormWordVarDec,
	kFormDup,
	kFormPop,
	kFormNot,
	kFormEq,
	kFormNeq,
	kFormGt,
	kFormLt,
	kFormLe,
	kFormGe,
	kFormPlus,
	kFormMinus,
	kFormTimes,
	kFormLand,
	kFormLor,
	kFormBand,
	kFormBor,
	kFormIf,
	kFormIfNot,
	// Versions 0 to 2's, on one-byte variable numbers.
	kFormAddInPlace,
	kFormSubtractInPlace,
	kFormByteIncrement,
	kFormByteDecrement,
	kFormIsGreaterUnsigned,
	kFormIsGreaterEqualUnsigned,
	kFormIsLessUnsigned,
	kFormIsLessEqualUnsigned
};

const byte kNoGame = 0xFF;

// Each form, the handler it stands in for, and the games whose corrections in that handler
// keep the handler route.
template<typename Engine>
struct FormOf {
	void (Engine::*proc)();
	FastForm form;
	byte corrected[4];
};

const FormOf<QuarnEngine_v5> kForms[] = {
    {&QuarnEngine_v5::o5_move, kFormMove, {kNoGame}},
    {&QuarnEngine_v5::o5_add, kFormAdd, {GID_MONKEY, GID_LOOM, kNoGame}},
    {&QuarnEngine_v5::o5_subtract, kFormSubtract, {kNoGame}},
    {&QuarnEngine_v5::o5_increment, kFormIncrement, {kNoGame}},
    {&QuarnEngine_v5::o5_decrement, kFormDecrement, {kNoGame}},
    {&QuarnEngine_v5::o5_isEqual, kFormIsEqual, {GID_MONKEY_EGA, GID_MONKEY_VGA, GID_MONKEY2, GID_MANIAC}},
    {&QuarnEngine_v5::o5_isNotEqual, kFormIsNotEqual, {kNoGame}},
    {&QuarnEngine_v5::o5_isGreater, kFormIsGreater, {kNoGame}},
    {&QuarnEngine_v5::o5_isGreaterEqual, kFormIsGreaterEqual, {kNoGame}},
    {&QuarnEngine_v5::o5_isLess, kFormIsLess, {kNoGame}},
    {&QuarnEngine_v5::o5_isLessEqual, kFormIsLessEqual, {GID_INDY3, GID_LOOM, kNoGame}},
    {&QuarnEngine_v5::o5_equalZero, kFormEqualZero, {GID_LOOM, kNoGame}},
    {&QuarnEngine_v5::o5_notEqualZero, kFormNotEqualZero, {GID_MONKEY_EGA, GID_MONKEY_VGA, GID_MONKEY, GID_MONKEY2}},
    {&QuarnEngine_v5::o5_jumpRelative, kFormJump, {kNoGame}},
};

const FormOf<QuarnEngine_v6> kStackForms[] = {
    {&QuarnEngine_v6::o6_pushByte, kFormPushByte, {kNoGame}},
    {&QuarnEngine_v6::o6_pushWord, kFormPushWord, {kNoGame}},
    {&QuarnEngine_v6::o6_pushByteVar, kFormPushByteVar, {kNoGame}},
    {&QuarnEngine_v6::o6_pushWordVar, kFormPushWordVar, {kNoGame}},
    {&QuarnEngine_v6::o6_writeByteVar, kFormWriteByteVar, {kNoGame}},
    {&QuarnEngine_v6::o6_writeWordVar, kFormWriteWordVar, {kNoGame}},
    {&QuarnEngine_v6::o6_byteVarInc, kFormByteVarInc, {kNoGame}},
    {&QuarnEngine_v6::o6_wordVarInc, kFormWordVarInc, {kNoGame}},
    {&QuarnEngine_v6::o6_byteVarDec, kFormByteVarDec, {kNoGame}},
    {&QuarnEngine_v6::o6_wordVarDec, kFormWordVarDec, {kNoGame}},
    {&QuarnEngine_v6::o6_dup, kFormDup, {kNoGame}},
    {&QuarnEngine_v6::o6_pop, kFormPop, {kNoGame}},
    {&QuarnEngine_v6::o6_not, kFormNot, {kNoGame}},
    {&QuarnEngine_v6::o6_eq, kFormEq, {kNoGame}},
    {&QuarnEngine_v6::o6_neq, kFormNeq, {kNoGame}},
    {&QuarnEngine_v6::o6_gt, kFormGt, {kNoGame}},
    {&QuarnEngine_v6::o6_lt, kFormLt, {kNoGame}},
    {&QuarnEngine_v6::o6_le, kFormLe, {kNoGame}},
    {&QuarnEngine_v6::o6_ge, kFormGe, {kNoGame}},
    {&QuarnEngine_v6::o6_add, kFormPlus, {kNoGame}},
    {&QuarnEngine_v6::o6_sub, kFormMinus, {kNoGame}},
    {&QuarnEngine_v6::o6_mul, kFormTimes, {kNoGame}},
    {&QuarnEngine_v6::o6_land, kFormLand, {kNoGame}},
    {&QuarnEngine_v6::o6_lor, kFormLor, {kNoGame}},
    {&QuarnEngine_v6::o6_band, kFormBand, {kNoGame}},
    {&QuarnEngine_v6::o6_bor, kFormBor, {kNoGame}},
    {&QuarnEngine_v6::o6_jump, kFormJump, {GID_SAMNMAX, kNoGame}},
    {&QuarnEngine_v6::o6_if, kFormIf, {GID_SAMNMAX, kNoGame}},
    {&QuarnEngine_v6::o6_ifNot, kFormIfNot, {GID_SAMNMAX, kNoGame}},
};

const FormOf<QuarnEngine_v2> kByteForms[] = {
    {&QuarnEngine_v2::o2_add, kFormAddInPlace, {kNoGame}},
    {&QuarnEngine_v2::o2_subtract, kFormSubtractInPlace, {kNoGame}},
    {&QuarnEngine_v2::o5_increment, kFormByteIncrement, {kNoGame}},
    {&QuarnEngine_v2::o5_decrement, kFormByteDecrement, {kNoGame}},
    {&QuarnEngine_v2::o2_isGreater, kFormIsGreaterUnsigned, {kNoGame}},
    {&QuarnEngine_v2::o2_isGreaterEqual, kFormIsGreaterEqualUnsigned, {kNoGame}},
    {&QuarnEngine_v2::o2_isLess, kFormIsLessUnsigned, {kNoGame}},
    {&QuarnEngine_v2::o2_isLessEqual, kFormIsLessEqualUnsigned, {kNoGame}},
    {&QuarnEngine_v2::o5_jumpRelative, kFormJump, {kNoGame}},
};

template<typename Engine>
bool correctedIn(const FormOf<Engine> &f, byte game) {
	for (byte g : f.corrected) {
		if (g == kNoGame)
			break;
		if (g == game)
			return true;
	}
	return false;
}

// The longest form: an opcode, an indexed variable, an indexed variable as the value and a jump
// offset. A form runs only where this many bytes are left, so that its reads stay inside the
// code.
const size_t kLongestForm = 11;

// A form known where the code is written, so that a step given it keeps only its own case.
template<byte F>
using Form = std::integral_constant<byte, F>;

// The steps of a form are inlined into it, so that the loop keeps its state in registers
// rather than in an object passed to calls.
#define FORM_STEP __attribute__((always_inline))

// The highest local variable index that readVar and writeVar accept.
const uint kLastLocal = 20;

// The variables the forms reach, as readVar and writeVar reach them once an index is added: a
// global whose access is only its array cell, a local of the running slot, a bit. False for the
// kinds left to the handlers (out of range, bound to a setting, no kind), before anything is
// stored.
struct FormVars {
	int32 *vars, *locals;
	byte *bits;
	const byte *direct;
	uint numVars, numBits, localMask;
	bool bitVariables;

	FORM_STEP bool read(uint ref, int32 &out) const {
		if (ref >= QuarnEngine::kDirectVarRange)
			return readOther(ref, out);
		if (!(direct[ref] & QuarnEngine::kDirectRead))
			return false;
		out = vars[ref];
		return true;
	}
	FORM_STEP bool write(uint ref, int32 value) const {
		if (ref >= QuarnEngine::kDirectVarRange)
			return writeOther(ref, value);
		if (!(direct[ref] & QuarnEngine::kDirectWrite))
			return false;
		vars[ref] = value;
		return true;
	}
	struct Place {
		int32 *local = nullptr;
		byte *bitByte = nullptr;
		int32 *bitWord = nullptr;
		int32 mask = 0;
	};
	bool locate(uint ref, Place &at) const;
	bool readOther(uint ref, int32 &out) const;
	bool writeOther(uint ref, int32 value) const;
};

// Where a reference that is no global lives: a local's cell, or the byte or the global that
// holds a bit, with the bit's mask. False for the kinds left to the handlers.
bool FormVars::locate(uint ref, Place &at) const {
	const uint kind = ref & 0xE000;
	if (kind == 0x4000) {
		const uint i = ref & localMask;
		if (i > kLastLocal)
			return false;
		at.local = locals + i;
		return true;
	}
	if (kind != 0x8000 && kind != 0xC000)
		return false;
	if (bitVariables) {
		const uint n = ref & 0x7FFF;
		if (n >= numBits)
			return false;
		at.bitByte = bits + (n >> 3);
		at.mask = 1 << (n & 7);
		return true;
	}
	const uint n = (ref >> 4) & 0xFF;
	if (n >= numVars)
		return false;
	at.bitWord = vars + n;
	at.mask = 1 << (ref & 0xF);
	return true;
}

bool FormVars::readOther(uint ref, int32 &out) const {
	Place at;
	if (!locate(ref, at))
		return false;
	if (at.local)
		out = *at.local;
	else
		out = ((at.bitByte ? *at.bitByte : *at.bitWord) & at.mask) != 0;
	return true;
}

bool FormVars::writeOther(uint ref, int32 value) const {
	Place at;
	if (!locate(ref, at))
		return false;
	if (at.local)
		*at.local = value;
	else if (at.bitByte)
		*at.bitByte = (byte)(value ? *at.bitByte | at.mask : *at.bitByte & ~at.mask);
	else
		*at.bitWord = value ? *at.bitWord | at.mask : *at.bitWord & ~at.mask;
	return true;
}

// Marks each entry bound to a form's handler with the form, unless the game corrects it there.
template<typename Engine, size_t N>
void giveForms(OpcodeEntry (&table)[256], const FormOf<Engine> (&forms)[N], byte game) {
	for (OpcodeEntry &e : table)
		for (const FormOf<Engine> &f : forms)
			if (e.proc == static_cast<OpcodeProc>(f.proc) && !correctedIn(f, game))
				e.proc.setForm(f.form);
}

} // namespace

void QuarnEngine_v5::assignFastForms() {
	// Versions 1 and 2 read their operands and variables otherwise.
	if (_game.version >= 3)
		giveForms(_opcodes, kForms, _game.id);
}

void QuarnEngine_v2::assignFastForms() {
	giveForms(_opcodes, kByteForms, _game.id);
}

void QuarnEngine_v6::assignFastForms() {
	giveForms(_opcodes, kStackForms, _game.id);
}

namespace {

// How many instructions forms may run at the script pointer: none where the code's first is not
// a form, too little code is left for the longest, or the next instruction reaches a check.
uint32 formRoom(const QuarnEngine &vm) {
	// The traces and the variable watch print only from debug level 0 on; moved code is re-based
	// by the handler route's fetch first.
	if (vm._currentScript >= NUM_SCRIPT_SLOT || !vm.fastFormAhead())
		return 0;
	if ((size_t)(vm._scriptEnd - vm._scriptPointer) < kLongestForm)
		return 0;
	// The instructions count as countInstruction counts them; the one that reaches a quit check
	// or the end of the budget takes the handler route, which makes the check.
	uint32 room = vm._quitCheckCountdown ? vm._quitCheckCountdown - 1 : 0;
	if (vm._opcodeBudget)
		room = MIN(room, vm._opcodeBudget - 1);
	return room;
}

// One run of forms: the machine's state it works on, held apart from the engine's so that the
// loop keeps it in registers, and each form's steps. Made and used inside one function, whose
// steps are all inlined, and never passed to a call, so that it never lives in memory.
class FormRun {
public:
	FORM_STEP FormRun(QuarnEngine &vm, const FormVars &fv, uint32 room)
	    : _table(vm._opcodes), _base(vm._scriptBase), _size((size_t)(vm._scriptEnd - vm._scriptBase)),
	      _last(vm._scriptEnd - kLongestForm), _fv(fv), _oldestVersion(vm._game.version == 0),
	      _byteOperandWords(vm._byteOperandWords), _maniac(vm._game.id == GID_MANIAC),
	      _cutsceneExitKey(vm.VAR_CUTSCENE_EXIT_KEY), _stack(vm._vmStack), _room(room), _pc(vm._scriptPointer),
	      _lastOp(vm._opcode), _resultVar(vm._resultVarNumber), _sp(vm._quarnStackPos) {}

	// Runs forms up to the first instruction that needs its handler, or until the room is spent.
	FORM_STEP void run() {
		const uint32 room = _room;
		while (_room && _pc <= _last) {
			_op = *_pc;
			_at = _pc + 1;
			_count = 1;
			_countOp = _op;
			if (!runForm(formOf(_op)))
				break;
			_lastOp = _countOp;
			_room -= _count;
		}
		_ran = room - _room;
	}

	// What the handlers would have left.
	FORM_STEP void leave(QuarnEngine &vm) const {
		if (!_ran)
			return;
		vm._scriptPointer = _pc;
		vm._opcode = _lastOp;
		vm._resultVarNumber = _resultVar;
		vm._quarnStackPos = _sp;
		if (vm._game.version >= 3)
			vm._slots[vm._currentScript].ranThisFrame = true;
		vm._quitCheckCountdown -= _ran;
		if (vm._opcodeBudget)
			vm._opcodeBudget -= _ran;
	}

private:
	FORM_STEP byte formOf(byte op) const { return _table[op].proc.form(); }

	// The form of the instruction at the run's place; false where it leaves it to its handler.
	FORM_STEP bool runForm(byte form) {
		switch (form) {
			case kFormMove:
				return assign(false, true, Rule::move);
			case kFormAdd:
				return assign(true, true, Rule::add);
			case kFormSubtract:
				return assign(true, true, Rule::subtract);
			case kFormIncrement:
				return assign(true, false, Rule::increment);
			case kFormDecrement:
				return assign(true, false, Rule::decrement);
			case kFormIsEqual:
				return test(Rule::isEqual);
			case kFormIsNotEqual:
				return test(Rule::isNotEqual);
			case kFormIsGreater:
				return test(Rule::isGreater);
			case kFormIsGreaterEqual:
				return test(Rule::isGreaterEqual);
			case kFormIsLess:
				return test(Rule::isLess);
			case kFormIsLessEqual:
				return test(Rule::isLessEqual);
			case kFormEqualZero:
				return testZero(Rule::equalZero);
			case kFormNotEqualZero:
				return testZero(Rule::notEqualZero);
			case kFormJump:
				return jump(false);
			case kFormPushByte:
				return push(Form<kFormPushByte>());
			case kFormPushWord:
				return push(Form<kFormPushWord>());
			case kFormPushByteVar:
				return push(Form<kFormPushByteVar>());
			case kFormPushWordVar:
				return push(Form<kFormPushWordVar>());
			case kFormWriteByteVar:
			case kFormWriteWordVar:
				return storeTop(form);
			case kFormByteVarInc:
				return step(*_at++, Rule::increment);
			case kFormWordVarInc:
				return step(word(), Rule::increment);
			case kFormByteVarDec:
				return step(*_at++, Rule::decrement);
			case kFormWordVarDec:
				return step(word(), Rule::decrement);
			case kFormDup:
				return _sp >= 1 && pushValue(_stack[_sp - 1]);
			case kFormPop:
				return onTop(1, [&] { --_sp; });
			case kFormNot:
				return onTop(1, [&] { _stack[_sp - 1] = Rule::logicalNot(_stack[_sp - 1]); });
			case kFormEq:
			case kFormNeq:
			case kFormGt:
			case kFormLt:
			case kFormLe:
			case kFormGe:
			case kFormPlus:
			case kFormMinus:
			case kFormTimes:
			case kFormLand:
			case kFormLor:
			case kFormBand:
			case kFormBor:
				return operateOnTop(form);
			case kFormIf:
			case kFormIfNot:
				return branchOnTop(form);
			case kFormAddInPlace:
				return inPlace(Rule::add);
			case kFormSubtractInPlace:
				return inPlace(Rule::subtract);
			case kFormByteIncrement:
				return byteStep(Rule::increment);
			case kFormByteDecrement:
				return byteStep(Rule::decrement);
			case kFormIsGreaterUnsigned:
				return byteTest(Rule::isGreaterUnsigned);
			case kFormIsGreaterEqualUnsigned:
				return byteTest(Rule::isGreaterEqualUnsigned);
			case kFormIsLessUnsigned:
				return byteTest(Rule::isLessUnsigned);
			case kFormIsLessEqualUnsigned:
				return byteTest(Rule::isLessEqualUnsigned);
			default:
				return false;
		}
	}

	// The instruction's operands; the room check keeps every form's bytes inside the code.
	FORM_STEP uint word() {
		const uint w = _at[0] | _at[1] << 8;
		_at += 2;
		return w;
	}
	// A variable word as readVar and getResultPos decode it: with bit 0x2000 the index word
	// after it adds the value of a variable (when it has 0x2000 itself) or its low 12 bits.
	FORM_STEP bool variable(uint &ref) {
		ref = word();
		if (!(ref & 0x2000))
			return true;
		const uint i = word();
		if (i & 0x2000) {
			int32 index;
			if (!_fv.read(i & ~0x2000u, index))
				return false;
			ref += (uint)index;
		} else {
			ref += i & 0xFFF;
		}
		ref &= ~0x2000u;
		return true;
	}
	// getVarOrDirectWord(0x80).
	FORM_STEP bool value(int32 &out) {
		if (!(_op & 0x80)) {
			out = (int16)word();
			return true;
		}
		uint ref;
		return variable(ref) && _fv.read(ref, out);
	}
	// jumpRelative(cond): on when cond holds, else by the offset word from after it.
	FORM_STEP bool jump(bool cond) {
		const int16 offset = (int16)word();
		if (cond) {
			_pc = _at;
			return true;
		}
		const ptrdiff_t target = (_at - _base) + offset;
		if (target < 0 || (size_t)target > _size)
			return false;
		_pc = _base + target;
		return true;
	}
	// The instruction's bytes are read: the run goes on after them.
	FORM_STEP bool passed() {
		_pc = _at;
		return true;
	}

	// Versions 3 to 5's forms. getResultPos, an optional value operand, setResult(f(result,
	// value)).
	template<typename F>
	FORM_STEP bool assign(bool readsResult, bool withValue, F f) {
		uint dst;
		int32 r = 0, v = 0;
		if (!variable(dst) || (withValue && !value(v)) || (readsResult && !_fv.read(dst, r)) ||
		    !_fv.write(dst, f(r, v)))
			return false;
		_resultVar = (int32)dst;
		return passed();
	}
	// A variable, a value and a jump; the relation compares them as 16-bit values.
	template<typename F>
	FORM_STEP bool test(F holds) {
		uint ref;
		int32 var, val;
		return variable(ref) && _fv.read(ref, var) && value(val) && jump(holds((int16)var, (int16)val));
	}
	// A variable and a jump; the whole value is tested.
	template<typename F>
	FORM_STEP bool testZero(F holds) {
		uint ref;
		int32 var;
		return variable(ref) && _fv.read(ref, var) && jump(holds(var));
	}

	// The stack forms: each checks the stack's room and its variable before it changes either.
	FORM_STEP bool pushValue(int32 v) {
		if (_sp >= kScriptStackSize)
			return false;
		_stack[_sp++] = v;
		return passed();
	}
	// With the `depth` values it works on, f changes the stack.
	template<typename F>
	FORM_STEP bool onTop(int32 depth, F f) {
		if (_sp < depth)
			return false;
		f();
		return passed();
	}
	// The stack code's operands, operators, stores and conditional jumps by their forms; false
	// for another form, or where the variable is left to the handlers.
	template<typename Kind>
	FORM_STEP bool pushed(Kind form, int32 &v) {
		switch (form) {
			case kFormPushByte:
				v = *_at++;
				return true;
			case kFormPushWord:
				v = (int16)word();
				return true;
			case kFormPushByteVar:
				return _fv.read(*_at++, v);
			case kFormPushWordVar:
				return _fv.read(word(), v);
			default:
				return false;
		}
	}
	// b was pushed first, a last.
	FORM_STEP static bool operated(byte form, int32 b, int32 a, int32 &r) {
		switch (form) {
			case kFormEq:
				r = Rule::eq(b, a);
				return true;
			case kFormNeq:
				r = Rule::neq(b, a);
				return true;
			case kFormGt:
				r = Rule::gt(b, a);
				return true;
			case kFormLt:
				r = Rule::lt(b, a);
				return true;
			case kFormLe:
				r = Rule::le(b, a);
				return true;
			case kFormGe:
				r = Rule::ge(b, a);
				return true;
			case kFormPlus:
				r = Rule::plus(b, a);
				return true;
			case kFormMinus:
				r = Rule::minus(b, a);
				return true;
			case kFormTimes:
				r = Rule::times(b, a);
				return true;
			case kFormLand:
				r = Rule::land(b, a);
				return true;
			case kFormLor:
				r = Rule::lor(b, a);
				return true;
			case kFormBand:
				r = Rule::band(b, a);
				return true;
			case kFormBor:
				r = Rule::bor(b, a);
				return true;
			default:
				return false;
		}
	}
	// The value popped stored, or jumped on; the stack is the caller's.
	FORM_STEP bool stored(byte form, int32 v) {
		switch (form) {
			case kFormWriteByteVar:
				return _fv.write(*_at++, v);
			case kFormWriteWordVar:
				return _fv.write(word(), v);
			default:
				return false;
		}
	}
	FORM_STEP bool branched(byte form, int32 v) {
		switch (form) {
			case kFormIf:
				return jump(!Rule::ifJumps(v));
			case kFormIfNot:
				return jump(!Rule::ifNotJumps(v));
			default:
				return false;
		}
	}
	// The single forms of the operators, the stores and the conditional jumps, on the stack.
	FORM_STEP bool operateOnTop(byte form) {
		int32 r;
		if (_sp < 2 || !operated(form, _stack[_sp - 2], _stack[_sp - 1], r))
			return false;
		_stack[_sp - 2] = r;
		--_sp;
		return passed();
	}
	FORM_STEP bool storeTop(byte form) {
		if (_sp < 1 || !stored(form, _stack[_sp - 1]))
			return false;
		--_sp;
		return passed();
	}
	FORM_STEP bool branchOnTop(byte form) {
		if (_sp < 1 || !branched(form, _stack[_sp - 1]))
			return false;
		--_sp;
		return true;
	}
	template<typename Kind>
	FORM_STEP bool push(Kind form) {
		int32 v;
		return pushed(form, v) && pushRun(v);
	}
	// A push that opens push, push, operator runs the three as one, and with them the store or
	// the conditional jump that takes the result: the commonest turns of the stack code (a
	// variable compared with a constant and branched on, a variable changed by a constant)
	// with one dispatch. Each does what its own form does; where the next would not run as a
	// form (or would reach the end of the room), the instructions before it run.
	FORM_STEP bool pushRun(int32 a) {
		const byte *const afterPush = _at;
		int32 b, r;
		if (_room >= 3 && _sp <= kScriptStackSize - 2 && pushed(formOf(*_at++), b)) {
			const byte opOperator = *_at++;
			if (operated(formOf(opOperator), a, b, r)) {
				const byte *const afterOperator = _at;
				if (_room >= 4) {
					const byte opTaker = *_at++;
					const byte taker = formOf(opTaker);
					if (stored(taker, r) ? passed() : branched(taker, r))
						return ranAsOne(4, opTaker);
				}
				_stack[_sp++] = r;
				_pc = afterOperator;
				return ranAsOne(3, opOperator);
			}
		}
		_at = afterPush;
		return pushValue(a);
	}
	FORM_STEP bool ranAsOne(uint32 count, byte lastOp) {
		_count = count;
		_countOp = lastOp;
		return true;
	}
	template<typename F>
	FORM_STEP bool step(uint ref, F f) {
		int32 v;
		return _fv.read(ref, v) && _fv.write(ref, f(v, 0)) && passed();
	}

	// Versions 0 to 2's forms: a variable number is one byte, read as readVar reads a plain
	// one (versions 1 and 2 read 14 to 16 as pointers, left to the handlers).
	FORM_STEP bool byteVar(uint ref, int32 &out) const {
		if (ref >= _fv.numVars || (ref - 14u <= 2u && !_oldestVersion))
			return false;
		out = _fv.vars[ref];
		return true;
	}
	// getVarOrDirectWord(0x80).
	FORM_STEP bool byteValue(int32 &out) {
		if (_op & 0x80)
			return byteVar(*_at++, out);
		out = _byteOperandWords ? *_at++ : (int16)word();
		return true;
	}
	// The in-place add and subtract: the cell changes without writeVar's rules.
	template<typename F>
	FORM_STEP bool inPlace(F f) {
		const uint dst = *_at++;
		int32 v;
		if (dst >= _fv.numVars || !byteValue(v))
			return false;
		_fv.vars[dst] = f(_fv.vars[dst], v);
		_resultVar = (int32)dst;
		return passed();
	}
	// The increments store through writeVar, whose corrections keep the handler route.
	template<typename F>
	FORM_STEP bool byteStep(F f) {
		const uint dst = *_at++;
		int32 v;
		if (!byteVar(dst, v) || dst == _cutsceneExitKey || (_maniac && dst == 34))
			return false;
		_fv.vars[dst] = f(v, 0);
		_resultVar = (int32)dst;
		return passed();
	}
	template<typename F>
	FORM_STEP bool byteTest(F holds) {
		int32 var, val;
		return byteVar(*_at++, var) && byteValue(val) && jump(holds((uint16)var, (uint16)val));
	}

	const OpcodeEntry *const _table;
	const byte *const _base;
	const size_t _size;
	// The last place a form may start: from there on its longest kind still fits in the code.
	const byte *const _last;
	// Apart from the run, as its slow reads and writes are calls.
	const FormVars &_fv;
	const bool _oldestVersion, _byteOperandWords, _maniac;
	const uint _cutsceneExitKey;
	int32 *const _stack;

	// The instructions the forms may still run, and how many they ran.
	uint32 _room, _ran = 0;
	const byte *_pc;
	byte _lastOp;
	int32 _resultVar, _sp;

	// The instruction at _pc: its opcode, its next operand byte, how many instructions its form
	// runs (a run as one runs several) and the opcode of the last.
	byte _op = 0;
	const byte *_at = nullptr;
	uint32 _count = 0;
	byte _countOp = 0;
};

} // namespace

void QuarnEngine::runFastForms() {
	const uint32 room = formRoom(*this);
	if (!room)
		return;
	refreshDirectVars();
	const FormVars fv = {_quarnVars,
	                     _localVars[_currentScript],
	                     _bitVars,
	                     _directVars,
	                     _numVariables < 0 ? 0 : (uint)_numVariables,
	                     _numBitVariables < 0 ? 0 : (uint)_numBitVariables,
	                     (_game.features & GF_FEW_LOCALS) ? 0xFu : 0xFFFu,
	                     usesBitVariables()};
	FormRun forms(*this, fv, room);
	forms.run();
	forms.leave(*this);
}

} // namespace Quarn

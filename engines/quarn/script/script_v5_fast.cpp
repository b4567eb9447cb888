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
// rather than in the closures of calls.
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

void QuarnEngine::runFastForms() {
	// The traces and the variable watch print only from debug level 0 on; moved code is re-based
	// by the handler route's fetch first.
	if (_currentScript >= NUM_SCRIPT_SLOT || !fastFormAhead())
		return;
	const byte *const base = _scriptBase;
	const size_t size = (size_t)(_scriptEnd - base);
	size_t pos = (size_t)(_scriptPointer - base);
	if (size - pos < kLongestForm)
		return;
	// The instructions count as countInstruction counts them; the one that reaches a quit check
	// or the end of the budget takes the handler route, which makes the check.
	uint32 left = _quitCheckCountdown ? _quitCheckCountdown - 1 : 0;
	if (_opcodeBudget)
		left = MIN(left, _opcodeBudget - 1);
	if (!left)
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

	const bool oldestVersion = _game.version == 0, byteOperandWords = _byteOperandWords;
	const bool maniac = _game.id == GID_MANIAC;
	const uint cutsceneExitKey = VAR_CUTSCENE_EXIT_KEY;

	const OpcodeEntry *const table = _opcodes;
	const auto formOf = [table](byte op) FORM_STEP { return table[op].proc.form(); };
	// The last place a form may start: from there on its longest kind still fits in the code.
	const byte *const last = base + size - kLongestForm;
	const byte *pc = base + pos;
	// The instructions the forms may still run.
	uint32 room = left;
	byte lastOp = _opcode;
	int32 resultVar = _resultVarNumber;
	int32 *const stack = _vmStack;
	int32 sp = _quarnStackPos;
	while (room && pc <= last) {
		const byte op = *pc;
		// The next operand byte; the check above keeps every form's bytes inside the code.
		const byte *at = pc + 1;
		// How many instructions the form ran, and the opcode of its last: a fused form runs several.
		uint32 ran = 1;
		byte ranOp = op;
		const auto word = [&]() FORM_STEP -> uint {
			const uint w = at[0] | at[1] << 8;
			at += 2;
			return w;
		};
		// A variable word as readVar and getResultPos decode it: with bit 0x2000 the index word
		// after it adds the value of a variable (when it has 0x2000 itself) or its low 12 bits.
		const auto variable = [&](uint &ref) FORM_STEP -> bool {
			ref = word();
			if (!(ref & 0x2000))
				return true;
			const uint i = word();
			if (i & 0x2000) {
				int32 index;
				if (!fv.read(i & ~0x2000u, index))
					return false;
				ref += (uint)index;
			} else {
				ref += i & 0xFFF;
			}
			ref &= ~0x2000u;
			return true;
		};
		// getVarOrDirectWord(0x80).
		const auto value = [&](int32 &out) FORM_STEP -> bool {
			if (!(op & 0x80)) {
				out = (int16)word();
				return true;
			}
			uint ref;
			return variable(ref) && fv.read(ref, out);
		};
		// jumpRelative(cond): on when cond holds, else by the offset word from after it.
		const auto jump = [&](bool cond) FORM_STEP -> bool {
			const int16 offset = (int16)word();
			if (cond) {
				pc = at;
				return true;
			}
			const ptrdiff_t target = (at - base) + offset;
			if (target < 0 || (size_t)target > size)
				return false;
			pc = base + target;
			return true;
		};
		// getResultPos, an optional value operand, setResult(f(result, value)).
		const auto assign = [&](bool readsResult, bool withValue, auto f) FORM_STEP -> bool {
			uint dst;
			int32 r = 0, v = 0;
			if (!variable(dst) || (withValue && !value(v)) || (readsResult && !fv.read(dst, r)) ||
			    !fv.write(dst, f(r, v)))
				return false;
			resultVar = (int32)dst;
			pc = at;
			return true;
		};
		// A variable, a value and a jump; the relation compares them as 16-bit values.
		const auto test = [&](auto holds) FORM_STEP -> bool {
			uint ref;
			int32 var, val;
			return variable(ref) && fv.read(ref, var) && value(val) && jump(holds((int16)var, (int16)val));
		};
		// A variable and a jump; the whole value is tested.
		const auto testZero = [&](auto holds) FORM_STEP -> bool {
			uint ref;
			int32 var;
			return variable(ref) && fv.read(ref, var) && jump(holds(var));
		};

		// The stack forms: each checks the stack's room and its variable before it changes either.
		const auto pushValue = [&](int32 v) FORM_STEP -> bool {
			if (sp >= kScriptStackSize)
				return false;
			stack[sp++] = v;
			pc = at;
			return true;
		};
		// The stack code's operands, operators, stores and conditional jumps by their forms; false
		// for another form, or where the variable is left to the handlers.
		const auto pushed = [&](auto form, int32 &v) FORM_STEP -> bool {
			switch (form) {
				case kFormPushByte:
					v = *at++;
					return true;
				case kFormPushWord:
					v = (int16)word();
					return true;
				case kFormPushByteVar:
					return fv.read(*at++, v);
				case kFormPushWordVar:
					return fv.read(word(), v);
				default:
					return false;
			}
		};
		// b was pushed first, a last.
		const auto operated = [&](byte form, int32 b, int32 a, int32 &r) FORM_STEP -> bool {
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
		};
		// The value popped stored, or jumped on; the stack is the caller's.
		const auto stored = [&](byte form, int32 v) FORM_STEP -> bool {
			switch (form) {
				case kFormWriteByteVar:
					return fv.write(*at++, v);
				case kFormWriteWordVar:
					return fv.write(word(), v);
				default:
					return false;
			}
		};
		const auto branched = [&](byte form, int32 v) FORM_STEP -> bool {
			switch (form) {
				case kFormIf:
					return jump(!Rule::ifJumps(v));
				case kFormIfNot:
					return jump(!Rule::ifNotJumps(v));
				default:
					return false;
			}
		};
		// A push that opens push, push, operator runs the three as one, and with them the store or
		// the conditional jump that takes the result: the commonest turns of the stack code (a
		// variable compared with a constant and branched on, a variable changed by a constant)
		// with one dispatch. Each does what its own form does; where the next would not run as a
		// form (or would reach the end of the room), the instructions before it run.
		const auto pushRun = [&](int32 a) FORM_STEP -> bool {
			const byte *const afterPush = at;
			int32 b, r;
			if (room >= 3 && sp <= kScriptStackSize - 2 && pushed(formOf(*at++), b)) {
				const byte opOperator = *at++;
				if (operated(formOf(opOperator), a, b, r)) {
					const byte *const afterOperator = at;
					if (room >= 4) {
						const byte opTaker = *at++;
						const byte taker = formOf(opTaker);
						if (stored(taker, r)) {
							pc = at;
							ran = 4;
							ranOp = opTaker;
							return true;
						}
						if (branched(taker, r)) {
							ran = 4;
							ranOp = opTaker;
							return true;
						}
					}
					stack[sp++] = r;
					pc = afterOperator;
					ran = 3;
					ranOp = opOperator;
					return true;
				}
			}
			at = afterPush;
			return pushValue(a);
		};
		const auto push = [&](auto form) FORM_STEP -> bool {
			int32 v;
			return pushed(form, v) && pushRun(v);
		};
		const auto step = [&](uint ref, auto f) FORM_STEP -> bool {
			int32 v;
			if (!fv.read(ref, v) || !fv.write(ref, f(v, 0)))
				return false;
			pc = at;
			return true;
		};

		// Versions 0 to 2's forms: a variable number is one byte, read as readVar reads a plain
		// one (versions 1 and 2 read 14 to 16 as pointers, left to the handlers).
		const auto byteVar = [&](uint ref, int32 &out) FORM_STEP -> bool {
			if (ref >= fv.numVars || (ref - 14u <= 2u && !oldestVersion))
				return false;
			out = fv.vars[ref];
			return true;
		};
		// getVarOrDirectWord(0x80).
		const auto byteValue = [&](int32 &out) FORM_STEP -> bool {
			if (op & 0x80)
				return byteVar(*at++, out);
			out = byteOperandWords ? *at++ : (int16)word();
			return true;
		};
		// The in-place add and subtract: the cell changes without writeVar's rules.
		const auto inPlace = [&](auto f) FORM_STEP -> bool {
			const uint dst = *at++;
			int32 v;
			if (dst >= fv.numVars || !byteValue(v))
				return false;
			fv.vars[dst] = f(fv.vars[dst], v);
			resultVar = (int32)dst;
			pc = at;
			return true;
		};
		// The increments store through writeVar, whose corrections keep the handler route.
		const auto byteStep = [&](auto f) FORM_STEP -> bool {
			const uint dst = *at++;
			int32 v;
			if (!byteVar(dst, v) || dst == cutsceneExitKey || (maniac && dst == 34))
				return false;
			fv.vars[dst] = f(v, 0);
			resultVar = (int32)dst;
			pc = at;
			return true;
		};
		const auto byteTest = [&](auto holds) FORM_STEP -> bool {
			int32 var, val;
			return byteVar(*at++, var) && byteValue(val) && jump(holds((uint16)var, (uint16)val));
		};

		bool done;
		const byte form = formOf(op);
		switch (form) {
			case kFormMove:
				done = assign(false, true, Rule::move);
				break;
			case kFormAdd:
				done = assign(true, true, Rule::add);
				break;
			case kFormSubtract:
				done = assign(true, true, Rule::subtract);
				break;
			case kFormIncrement:
				done = assign(true, false, Rule::increment);
				break;
			case kFormDecrement:
				done = assign(true, false, Rule::decrement);
				break;
			case kFormIsEqual:
				done = test(Rule::isEqual);
				break;
			case kFormIsNotEqual:
				done = test(Rule::isNotEqual);
				break;
			case kFormIsGreater:
				done = test(Rule::isGreater);
				break;
			case kFormIsGreaterEqual:
				done = test(Rule::isGreaterEqual);
				break;
			case kFormIsLess:
				done = test(Rule::isLess);
				break;
			case kFormIsLessEqual:
				done = test(Rule::isLessEqual);
				break;
			case kFormEqualZero:
				done = testZero(Rule::equalZero);
				break;
			case kFormNotEqualZero:
				done = testZero(Rule::notEqualZero);
				break;
			case kFormJump:
				done = jump(false);
				break;
			case kFormPushByte:
				done = push(Form<kFormPushByte>());
				break;
			case kFormPushWord:
				done = push(Form<kFormPushWord>());
				break;
			case kFormPushByteVar:
				done = push(Form<kFormPushByteVar>());
				break;
			case kFormPushWordVar:
				done = push(Form<kFormPushWordVar>());
				break;
			case kFormWriteByteVar:
			case kFormWriteWordVar:
				done = sp >= 1 && stored(form, stack[sp - 1]);
				if (done) {
					--sp;
					pc = at;
				}
				break;
			case kFormByteVarInc:
				done = step(*at++, Rule::increment);
				break;
			case kFormWordVarInc:
				done = step(word(), Rule::increment);
				break;
			case kFormByteVarDec:
				done = step(*at++, Rule::decrement);
				break;
			case kFormWordVarDec:
				done = step(word(), Rule::decrement);
				break;
			case kFormDup:
				done = sp >= 1 && pushValue(stack[sp - 1]);
				break;
			case kFormPop:
				done = sp >= 1;
				if (done) {
					--sp;
					pc = at;
				}
				break;
			case kFormNot:
				done = sp >= 1;
				if (done) {
					stack[sp - 1] = Rule::logicalNot(stack[sp - 1]);
					pc = at;
				}
				break;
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
			case kFormBor: {
				int32 r;
				done = sp >= 2 && operated(form, stack[sp - 2], stack[sp - 1], r);
				if (done) {
					stack[sp - 2] = r;
					--sp;
					pc = at;
				}
				break;
			}
			case kFormIf:
			case kFormIfNot:
				done = sp >= 1 && branched(form, stack[sp - 1]);
				if (done)
					--sp;
				break;
			case kFormAddInPlace:
				done = inPlace(Rule::add);
				break;
			case kFormSubtractInPlace:
				done = inPlace(Rule::subtract);
				break;
			case kFormByteIncrement:
				done = byteStep(Rule::increment);
				break;
			case kFormByteDecrement:
				done = byteStep(Rule::decrement);
				break;
			case kFormIsGreaterUnsigned:
				done = byteTest(Rule::isGreaterUnsigned);
				break;
			case kFormIsGreaterEqualUnsigned:
				done = byteTest(Rule::isGreaterEqualUnsigned);
				break;
			case kFormIsLessUnsigned:
				done = byteTest(Rule::isLessUnsigned);
				break;
			case kFormIsLessEqualUnsigned:
				done = byteTest(Rule::isLessEqualUnsigned);
				break;
			default:
				done = false;
				break;
		}
		if (!done)
			break;
		lastOp = ranOp;
		room -= ran;
	}
	const uint32 ran = left - room;
	if (!ran)
		return;
	// What the handlers would have left.
	_scriptPointer = pc;
	_opcode = lastOp;
	_resultVarNumber = resultVar;
	_quarnStackPos = sp;
	if (_game.version >= 3)
		_slots[_currentScript].ranThisFrame = true;
	_quitCheckCountdown -= ran;
	if (_opcodeBudget)
		_opcodeBudget -= ran;
}

} // namespace Quarn

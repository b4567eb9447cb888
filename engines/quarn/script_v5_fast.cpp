// The fast forms: the commonest assignments, arithmetic and compare-jumps of versions 3 to 5,
// run straight from the code bytes and back to back, without a call per instruction, while
// their operands are plain: an immediate, a local, or a global variable whose access is only
// its array cell. Each form does what its handler does with such operands. Anything else (an
// indexed or bit variable, a variable bound to a setting, a number out of range, a jump out of
// the code, a game's correction, a trace) leaves the instruction to its handler, which reads it
// from its opcode byte as always: a form decides before it changes anything.
//
// The code is decoded afresh at every run, so code that moves, is reloaded or is rewritten in
// place is read as it stands.

#include "common/debug.h"
#include "common/util.h"
#include "engines/quarn/quarn.h"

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
	kFormJump
};

const byte kNoGame = 0xFF;

// Each form, the handler it stands in for, and the games whose corrections in that handler
// keep the handler route.
struct FormOf {
	void (QuarnEngine_v5::*proc)();
	FastForm form;
	byte corrected[4];
};

const FormOf kForms[] = {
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

bool correctedIn(const FormOf &f, byte game) {
	for (byte g : f.corrected) {
		if (g == kNoGame)
			break;
		if (g == game)
			return true;
	}
	return false;
}

// The longest form: an opcode, a variable, a value and a jump offset. A form runs only where
// this many bytes are left, so that its reads stay inside the code.
const size_t kLongestForm = 7;

// The highest local variable index that readVar and writeVar accept.
const uint kLastLocal = 20;

} // namespace

void QuarnEngine_v5::assignFastForms() {
	// Versions 1 and 2 read their operands and variables otherwise.
	if (_game.version < 3)
		return;
	for (OpcodeEntry &e : _opcodes)
		for (const FormOf &f : kForms)
			if (e.proc == static_cast<OpcodeProc>(f.proc) && !correctedIn(f, _game.id))
				e.proc.setForm(f.form);
}

void QuarnEngine::runFastForms() {
	// The traces and the variable watch print only from debug level 0 on.
	if (g_debugLevel >= 0 || _currentScript >= NUM_SCRIPT_SLOT)
		return;
	const byte *const base = _scriptBase;
	// Moved code: the handler route's fetch re-bases first.
	if (*_scriptBaseCell != base)
		return;
	const size_t size = (size_t)(_scriptEnd - base);
	size_t pos = (size_t)(_scriptPointer - base);
	if (pos >= size || size - pos < kLongestForm || !_opcodes[base[pos]].proc.form())
		return;
	// The instructions count as countInstruction counts them; the one that reaches a quit check
	// or the end of the budget takes the handler route, which makes the check.
	uint32 left = _quitCheckCountdown ? _quitCheckCountdown - 1 : 0;
	if (_opcodeBudget)
		left = MIN(left, _opcodeBudget - 1);
	if (!left)
		return;

	refreshDirectVars();
	int32 *const vars = _quarnVars;
	int32 *const locals = _localVars[_currentScript];
	const byte *const direct = _directVars;
	const uint localMask = (_game.features & GF_FEW_LOCALS) ? 0xF : 0xFFF;

	// The cell of a variable reference that is a global with the access asked or a local; null
	// for every other kind, which is the handler's to decode.
	const auto cell = [&](uint ref, byte access) -> int32 * {
		if (ref < kDirectVarRange)
			return (direct[ref] & access) == access ? vars + ref : nullptr;
		if ((ref & 0xE000) == 0x4000) {
			const uint i = ref & localMask;
			return i <= kLastLocal ? locals + i : nullptr;
		}
		return nullptr;
	};
	// jumpRelative: on when cond holds, else to the offset from after the instruction.
	const auto jump = [&](bool cond, size_t after, uint offset) -> bool {
		if (cond) {
			pos = after;
			return true;
		}
		const long target = (long)after + (int16)offset;
		if (target < 0 || (size_t)target > size)
			return false;
		pos = (size_t)target;
		return true;
	};

	uint32 ran = 0;
	byte lastOp = _opcode;
	int32 resultVar = _resultVarNumber;
	while (ran < left && size - pos >= kLongestForm) {
		const byte *const code = base + pos;
		const byte op = code[0];
		const uint w1 = code[1] | code[2] << 8, w2 = code[3] | code[4] << 8, w3 = code[5] | code[6] << 8;

		// getVarOrDirectWord(0x80).
		const auto value = [&](uint w, int32 &out) -> bool {
			if (!(op & 0x80)) {
				out = (int16)w;
				return true;
			}
			const int32 *const c = cell(w, kDirectRead);
			if (c)
				out = *c;
			return c != nullptr;
		};
		// getResultPos, an optional value operand, setResult(f(result, value)).
		const auto assign = [&](byte access, bool withValue, auto f) -> bool {
			int32 *const dst = cell(w1, access);
			int32 v = 0;
			if (!dst || (withValue && !value(w2, v)))
				return false;
			*dst = f(*dst, v);
			resultVar = (int32)w1;
			pos += withValue ? 5 : 3;
			return true;
		};
		// A variable, a value and a jump; the relation compares them as 16-bit values.
		const auto test = [&](auto holds) -> bool {
			const int32 *const var = cell(w1, kDirectRead);
			int32 val;
			return var && value(w2, val) && jump(holds((int16)*var, (int16)val), pos + 7, w3);
		};
		// A variable and a jump; the whole value is tested.
		const auto testZero = [&](auto holds) -> bool {
			const int32 *const var = cell(w1, kDirectRead);
			return var && jump(holds(*var), pos + 5, w2);
		};

		const byte rw = kDirectRead | kDirectWrite;
		bool done;
		switch (_opcodes[op].proc.form()) {
			case kFormMove:
				done = assign(kDirectWrite, true, [](int32, int32 v) { return v; });
				break;
			case kFormAdd:
				done = assign(rw, true, wrapAdd);
				break;
			case kFormSubtract:
				done = assign(rw, true, wrapSub);
				break;
			case kFormIncrement:
				done = assign(rw, false, [](int32 r, int32) { return wrapAdd(r, 1); });
				break;
			case kFormDecrement:
				done = assign(rw, false, [](int32 r, int32) { return wrapSub(r, 1); });
				break;
			case kFormIsEqual:
				done = test([](int16 var, int16 val) { return val == var; });
				break;
			case kFormIsNotEqual:
				done = test([](int16 var, int16 val) { return val != var; });
				break;
			case kFormIsGreater:
				done = test([](int16 var, int16 val) { return val > var; });
				break;
			case kFormIsGreaterEqual:
				done = test([](int16 var, int16 val) { return val >= var; });
				break;
			case kFormIsLess:
				done = test([](int16 var, int16 val) { return val < var; });
				break;
			case kFormIsLessEqual:
				done = test([](int16 var, int16 val) { return val <= var; });
				break;
			case kFormEqualZero:
				done = testZero([](int32 var) { return var == 0; });
				break;
			case kFormNotEqualZero:
				done = testZero([](int32 var) { return var != 0; });
				break;
			case kFormJump:
				done = jump(false, pos + 3, w1);
				break;
			default:
				done = false;
				break;
		}
		if (!done)
			break;
		lastOp = op;
		++ran;
	}
	if (!ran)
		return;
	// What the handlers would have left.
	_scriptPointer = base + pos;
	_opcode = lastOp;
	_resultVarNumber = resultVar;
	_slots[_currentScript].ranThisFrame = true;
	_quitCheckCountdown -= ran;
	if (_opcodeBudget)
		_opcodeBudget -= ran;
}

} // namespace Quarn

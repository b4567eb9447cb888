// The version-6 comparisons, arithmetic, jumps, list choices and random numbers. Values are
// signed 32-bit and wrap, done in unsigned form so that an overflow is defined.

#include "common/debug.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v6.h"
#include "engines/quarn/script/instruction_rules.h"

#include <climits>

namespace Quarn {

namespace {

// The one quotient that does not fit (the most negative number by -1) wraps to itself, as the
// product would.
int32 quotient(int32 b, int32 a) {
	if (a == 0)
		error("division by zero");
	if (b == INT32_MIN && a == -1)
		return INT32_MIN;
	return b / a;
}

// The truncating remainder of a random draw; a divisor of 0 (a maximum one below the
// minimum) has no numbers to give and yields 0.
int32 drawRemainder(int32 r, int32 divisor) {
	if (divisor == 0)
		return 0;
	// r is 0 to 32767, so no quotient overflows.
	return r % divisor;
}

enum { kListCapacity = 100 };

} // namespace

// The two-operand operators: the right operand was pushed last.
#define V6_BINARY_OP(name, expr)                                                                                       \
	void QuarnEngine_v6::name() {                                                                                      \
		const int32 a = pop();                                                                                         \
		const int32 b = pop();                                                                                         \
		push(expr);                                                                                                    \
	}

V6_BINARY_OP(o6_eq, Rule::eq(b, a))
V6_BINARY_OP(o6_neq, Rule::neq(b, a))
V6_BINARY_OP(o6_gt, Rule::gt(b, a))
V6_BINARY_OP(o6_lt, Rule::lt(b, a))
V6_BINARY_OP(o6_le, Rule::le(b, a))
V6_BINARY_OP(o6_ge, Rule::ge(b, a))
V6_BINARY_OP(o6_add, Rule::plus(b, a))
V6_BINARY_OP(o6_sub, Rule::minus(b, a))
V6_BINARY_OP(o6_mul, Rule::times(b, a))
V6_BINARY_OP(o6_div, quotient(b, a))
V6_BINARY_OP(o6_land, Rule::land(b, a))
V6_BINARY_OP(o6_lor, Rule::lor(b, a))
V6_BINARY_OP(o6_band, Rule::band(b, a))
V6_BINARY_OP(o6_bor, Rule::bor(b, a))

#undef V6_BINARY_OP

void QuarnEngine_v6::o6_not() {
	push(Rule::logicalNot(pop()));
}

void QuarnEngine_v6::o6_abs() {
	const int32 v = pop();
	// Negated in unsigned form: the most negative number stays itself.
	push(v < 0 ? (int32)(0u - (uint32)v) : v);
}

void QuarnEngine_v6::jumpIf(bool cond) {
	int offset = fetchScriptWordSigned();
	if (!cond)
		return;
	// The game's own correction: in script 101, while bit 97 is set, the one-byte jump goes
	// back 18 bytes instead.
	if (_game.id == GID_SAMNMAX && _currentScript != 0xFF && _slots[_currentScript].number == 101 && offset == 1 &&
	    readVar(0x8061) == 1 && enhancementEnabled(0x1))
		offset = -18;
	moveByOffset(offset);
}

void QuarnEngine_v6::o6_jump() {
	jumpIf(true);
}

void QuarnEngine_v6::o6_if() {
	jumpIf(Rule::ifJumps(pop()));
}

void QuarnEngine_v6::o6_ifNot() {
	jumpIf(Rule::ifNotJumps(pop()));
}

void QuarnEngine_v6::o6_isAnyOf() {
	int32 list[kListCapacity];
	const int count = popArgumentList(list, kListCapacity);
	const int32 value = pop();
	int found = 0;
	for (int i = 0; i < count && !found; ++i)
		found = list[i] == value;
	push(found);
}

void QuarnEngine_v6::o6_pickOneOf() {
	int32 list[kListCapacity];
	const int count = popArgumentList(list, kListCapacity);
	const int index = pop();
	if (index < 0 || index >= count)
		error("o6_pickOneOf: %d out of range (0, %d)", index, count - 1);
	push(list[index]);
}

void QuarnEngine_v6::o6_pickOneOfDefault() {
	const int32 def = pop();
	int32 list[kListCapacity];
	const int count = popArgumentList(list, kListCapacity);
	const int index = pop();
	push(index >= 0 && index < count ? list[index] : def);
}

void QuarnEngine_v6::o6_getRandomNumber() {
	// The draw comes before the pop, so that a seeded game sees the same numbers.
	const int32 r = (int32)_rnd.getRandomNumber(0x7FFF);
	const int32 max = pop();
	const int32 result = drawRemainder(r, wrapAdd(max, 1));
	if (VAR_RANDOM_NR != 0xFF)
		VAR(VAR_RANDOM_NR) = result;
	push(result);
	debug(6, "o6_getRandomNumber(): %d", result);
}

void QuarnEngine_v6::o6_getRandomNumberRange() {
	const int32 max = pop();
	const int32 min = pop();
	const int32 r = (int32)_rnd.getRandomNumber(0x7FFF);
	const int32 result = wrapAdd(min, drawRemainder(r, wrapAdd(wrapSub(max, min), 1)));
	if (VAR_RANDOM_NR != 0xFF)
		VAR(VAR_RANDOM_NR) = result;
	push(result);
	debug(6, "o6_getRandomNumberRange(): %d (min: %d, max: %d)", result, min, max);
}

} // namespace Quarn

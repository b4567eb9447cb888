#ifndef ENGINES_QUARN_SCRIPT_INSTRUCTION_RULES_H
#define ENGINES_QUARN_SCRIPT_INSTRUCTION_RULES_H

// What each instruction with a fast form computes, once: its handler and its fast form
// (script_v5_fast.cpp) both call these, so a change to an instruction is made here. Each is an
// object of its own type, so that a form given one as an argument inlines it; forced, since the
// forms' loop runs slower where the compiler weighs them as calls.

#include "engines/quarn/script/script.h"

#define RULE_INLINE __attribute__((always_inline))

namespace Quarn {
namespace Rule {

// The assignments: the result variable's new value from its old one r and the operand v; the
// stack code's variable steps are increment and decrement too.
inline constexpr struct Move {
	RULE_INLINE int32 operator()(int32, int32 v) const { return v; }
} move{};
inline constexpr struct Add {
	RULE_INLINE int32 operator()(int32 r, int32 v) const { return wrapAdd(r, v); }
} add{};
inline constexpr struct Subtract {
	RULE_INLINE int32 operator()(int32 r, int32 v) const { return wrapSub(r, v); }
} subtract{};
inline constexpr struct Increment {
	RULE_INLINE int32 operator()(int32 r, int32) const { return wrapAdd(r, 1); }
} increment{};
inline constexpr struct Decrement {
	RULE_INLINE int32 operator()(int32 r, int32) const { return wrapSub(r, 1); }
} decrement{};

// The compare-jumps: whether the relation between the variable and the value holds, on their
// 16-bit forms; the code goes on when it does and jumps when it does not.
inline constexpr struct IsEqual {
	RULE_INLINE bool operator()(int16 var, int16 val) const { return val == var; }
} isEqual{};
inline constexpr struct IsNotEqual {
	RULE_INLINE bool operator()(int16 var, int16 val) const { return val != var; }
} isNotEqual{};
inline constexpr struct IsGreater {
	RULE_INLINE bool operator()(int16 var, int16 val) const { return val > var; }
} isGreater{};
inline constexpr struct IsGreaterEqual {
	RULE_INLINE bool operator()(int16 var, int16 val) const { return val >= var; }
} isGreaterEqual{};
inline constexpr struct IsLess {
	RULE_INLINE bool operator()(int16 var, int16 val) const { return val < var; }
} isLess{};
inline constexpr struct IsLessEqual {
	RULE_INLINE bool operator()(int16 var, int16 val) const { return val <= var; }
} isLessEqual{};
// Versions 0 to 2 compare the low 16 bits unsigned.
inline constexpr struct IsGreaterUnsigned {
	RULE_INLINE bool operator()(uint16 var, uint16 val) const { return val > var; }
} isGreaterUnsigned{};
inline constexpr struct IsGreaterEqualUnsigned {
	RULE_INLINE bool operator()(uint16 var, uint16 val) const { return val >= var; }
} isGreaterEqualUnsigned{};
inline constexpr struct IsLessUnsigned {
	RULE_INLINE bool operator()(uint16 var, uint16 val) const { return val < var; }
} isLessUnsigned{};
inline constexpr struct IsLessEqualUnsigned {
	RULE_INLINE bool operator()(uint16 var, uint16 val) const { return val <= var; }
} isLessEqualUnsigned{};
// On the whole value.
inline constexpr struct EqualZero {
	RULE_INLINE bool operator()(int32 var) const { return var == 0; }
} equalZero{};
inline constexpr struct NotEqualZero {
	RULE_INLINE bool operator()(int32 var) const { return var != 0; }
} notEqualZero{};

// The stack code's operators: b was pushed first, a last.
inline constexpr struct Eq {
	RULE_INLINE int32 operator()(int32 b, int32 a) const { return b == a; }
} eq{};
inline constexpr struct Neq {
	RULE_INLINE int32 operator()(int32 b, int32 a) const { return b != a; }
} neq{};
inline constexpr struct Gt {
	RULE_INLINE int32 operator()(int32 b, int32 a) const { return b > a; }
} gt{};
inline constexpr struct Lt {
	RULE_INLINE int32 operator()(int32 b, int32 a) const { return b < a; }
} lt{};
inline constexpr struct Le {
	RULE_INLINE int32 operator()(int32 b, int32 a) const { return b <= a; }
} le{};
inline constexpr struct Ge {
	RULE_INLINE int32 operator()(int32 b, int32 a) const { return b >= a; }
} ge{};
inline constexpr struct Plus {
	RULE_INLINE int32 operator()(int32 b, int32 a) const { return wrapAdd(b, a); }
} plus{};
inline constexpr struct Minus {
	RULE_INLINE int32 operator()(int32 b, int32 a) const { return wrapSub(b, a); }
} minus{};
inline constexpr struct Times {
	RULE_INLINE int32 operator()(int32 b, int32 a) const { return wrapMul(b, a); }
} times{};
inline constexpr struct Land {
	RULE_INLINE int32 operator()(int32 b, int32 a) const { return b && a; }
} land{};
inline constexpr struct Lor {
	RULE_INLINE int32 operator()(int32 b, int32 a) const { return b || a; }
} lor{};
inline constexpr struct Band {
	RULE_INLINE int32 operator()(int32 b, int32 a) const { return b & a; }
} band{};
inline constexpr struct Bor {
	RULE_INLINE int32 operator()(int32 b, int32 a) const { return b | a; }
} bor{};
inline constexpr struct LogicalNot {
	RULE_INLINE int32 operator()(int32 a) const { return a == 0; }
} logicalNot{};
// The stack's conditional jumps: whether they jump, for the popped value.
inline constexpr struct IfJumps {
	RULE_INLINE bool operator()(int32 v) const { return v != 0; }
} ifJumps{};
inline constexpr struct IfNotJumps {
	RULE_INLINE bool operator()(int32 v) const { return v == 0; }
} ifNotJumps{};

} // namespace Rule
} // namespace Quarn

#undef RULE_INLINE

#endif

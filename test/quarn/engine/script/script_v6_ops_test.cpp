// The version-6 stack machine: its opcode table, operands, value transfers, operators, jumps,
// list choices and random numbers, on the script rig; and the example game's boot.

#include "opcode_names.h"
#include "script_rig.h"

#include "../resource_game.h"
#include "common/endian.h"
#include "common/random.h"
#include "engines/quarn/quarn_v6.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>

using QuarnTest::ScriptRig;
using namespace Quarn;

namespace {

// Fatal messages carry more text than a test wants to pin down, so they are matched by a part. An
// empty message, which stands for no error, holds no such part and therefore fails these checks
// too.
bool contains(const std::string &text, const std::string &part) {
	return text.find(part) != std::string::npos;
}

// The cast is unchecked, so the rig must already have been built for a version-6 game; a rig of
// another version would give a reference to an object of the wrong type.
QuarnEngine_v6 &v6(ScriptRig &rig) {
	return static_cast<QuarnEngine_v6 &>(rig.vm());
}

// _quarnStackPos is both the number of values held and the index of the next free slot, so the
// copy runs from the bottom value to the top one and leaves out stale values above it.
std::vector<int32> stackOf(const QuarnEngine &vm) {
	return std::vector<int32>(vm._vmStack, vm._vmStack + vm._quarnStackPos);
}

// An empty fatal means that the code ran to its end. After a fatal error the stack holds what the
// failing instruction left behind, so tests compare it only after checking fatal.
struct Outcome {
	std::vector<int32> stack; // bottom first
	std::string fatal;
};

// Runs code as global script `number` to its last byte, one instruction after the other, on a
// stack that holds `below` first; what the stack then holds, or the fatal error.
Outcome runCode(ScriptRig &rig, const std::vector<byte> &code, const std::vector<int32> &below = {}, int number = 1) {
	QuarnEngine &vm = rig.vm();
	// Tests run many snippets on one rig, and a snippet that ended in a fatal error may have left
	// values behind. Starting from zero makes the resulting stack depend on `below` and the code
	// alone.
	vm._quarnStackPos = 0;
	for (int32 v : below)
		vm.push(v);
	// The bytes must be in place before enterScript sets the script pointers that the loop below
	// reads.
	rig.setScriptBytes(number, code);
	Outcome o;
	o.fatal = rig.expectFatal([&] {
		rig.enterScript(number);
		// The loop ends when the pointer stands exactly on the end of the code, so snippets need
		// no closing stopObjectCode, and their values stay on the stack to be compared.
		while (vm._scriptPointer != vm._scriptEnd) {
			vm._opcode = vm.fetchScriptByte();
			vm.executeOpcode(vm._opcode);
		}
	});
	o.stack = stackOf(vm);
	return o;
}

// Takes assembler text in place of bytes and runs it as script 1, the default number of runCode.
// Tests that need an exact encoding or a malformed jump call runCode with bytes instead.
Outcome run(ScriptRig &rig, const std::string &source, const std::vector<int32> &below = {}) {
	return runCode(rig, ScriptRig::assemble(6, source), below);
}

TEST(V6OpcodeTable, NamesMatchTheTranscriptionAndEmptyBytesAreFatal) {
	ScriptRig rig(6);
	QuarnTest::expectTableMatches(rig.vm(), VANTREL_OPCODE_NAMES_V6, 160);
	// Byte 0x00 pushes the byte after it, so 0xC1 is the second instruction. The position in the
	// message is hexadecimal and counts from the start of the resource, whose header takes 8
	// bytes: 8 + 3 = 11, or b, is where the pointer stands once 0xC1 has been fetched.
	EXPECT_TRUE(contains(runCode(rig, {0x00, 0x01, 0xC1}).fatal, "Invalid opcode 'c1' at b"));
}

TEST(V6Operands, TheAccessFamilysStackEffects) {
	ScriptRig rig(6);
	QuarnEngine &vm = rig.vm();
	// The rows fix the width and sign of each operand. A byte operand is unsigned, so 255 stays
	// 255, while a word is sign-extended, so 65535 arrives as -1. The column var uses the engine's
	// own numbering: plain numbers are globals, 0x4000 + n is local n and 0x8000 + n is bit n, so
	// L1 is 0x4001 and B7 is 0x8007.
	struct Row {
		const char *source;
		std::vector<int32> below, stack;
		int var; // checked when not 0
		int32 value;
	} rows[] = {
	    {"pushByte 255", {}, {255}, 0, 0},
	    {"pushWord 65535", {}, {-1}, 0, 0},
	    {"pushWord 32767", {}, {32767}, 0, 0},
	    {"pushByteVar 100", {}, {41}, 0, 0},
	    {"pushWordVar V300", {}, {-9}, 0, 0},
	    {"pushWordVar L2", {}, {0}, 0, 0},
	    {"dup", {3, 8}, {3, 8, 8}, 0, 0},
	    {"dup\npop", {3, 8}, {3, 8}, 0, 0},
	    {"pop", {3, 8}, {3}, 0, 0},
	    {"dummy", {3}, {3}, 0, 0},
	    {"writeByteVar 100", {5, 70000}, {5}, 100, 70000},
	    {"writeWordVar V300", {-4}, {}, 300, -4},
	    {"writeWordVar L1", {12}, {}, 0x4001, 12},
	    {"writeWordVar B7", {1}, {}, 0x8007, 1},
	    {"byteVarInc 100", {}, {}, 100, 42},
	    {"byteVarDec 100", {}, {}, 100, 40},
	    {"wordVarInc V300", {}, {}, 300, -8},
	    {"wordVarDec L2", {}, {}, 0x4002, -1},
	    {"pushWordVar V301\nwordVarInc V301\npushWordVar V301", {}, {INT32_MAX, INT32_MIN}, 0, 0},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.source);
		// These values are set again for each row because the write, increment and decrement rows
		// change them. From 41 the increment must give 42 and the decrement 40, whatever ran
		// before. V301 starts at the largest int32 so that one increment shows the wrap to the
		// smallest.
		vm._quarnVars[100] = 41;
		vm._quarnVars[300] = -9;
		vm._quarnVars[301] = INT32_MAX;
		// The first index is the script slot that the rig runs the code in, the second the local's
		// number. It is the cell that L2 names in the rows and that readVar finds under 0x4002.
		vm._localVars[1][2] = 0;
		const Outcome o = run(rig, r.source, r.below);
		ASSERT_EQ(o.fatal, "");
		EXPECT_EQ(o.stack, r.stack);
		if (r.var)
			EXPECT_EQ(vm.readVar((uint)r.var), r.value);
	}
}

// The array forms on a two-row array whose cell (row, column) holds row * 100 + column: what
// they pop, in which order, shows in the cell they reach.
TEST(V6Operands, TheArrayFormsPopTheirOperandsInOrder) {
	ScriptRig rig(6);
	QuarnEngine_v6 &vm = v6(rig);
	// defineArray needs a table of string resources to take its numbers from. The table has to be
	// allocated, and its size set, before the first definition below.
	vm._numArray = 10;
	vm._res->allocResTypeData(rtString, 0, vm._numArray, kResModeDynamic);
	// In the rows the value to write lies on top, then the column, then the row. {1, 4, 9} thus
	// puts 9 into row 1, column 4. Taken in the other order, the indexed reads would ask for row 4
	// of a two-row array.
	const struct {
		const char *source;
		std::vector<int32> below, stack;
		int row, column; // the cell checked afterwards
		int32 cell;
	} rows[] = {
	    {"byteArrayRead 110", {4}, {4}, 0, 4, 4},
	    {"wordArrayRead 300", {4}, {4}, 0, 4, 4},
	    {"byteArrayIndexedRead 110", {1, 4}, {104}, 1, 4, 104},
	    {"wordArrayIndexedRead 300", {1, 4}, {104}, 1, 4, 104},
	    {"byteArrayWrite 110", {4, 9}, {}, 0, 4, 9},
	    {"wordArrayWrite 300", {4, 9}, {}, 0, 4, 9},
	    {"byteArrayIndexedWrite 110", {1, 4, 9}, {}, 1, 4, 9},
	    {"wordArrayIndexedWrite 300", {1, 4, 9}, {}, 1, 4, 9},
	    {"byteArrayInc 110", {4}, {}, 0, 4, 5},
	    {"wordArrayDec 300", {4}, {}, 0, 4, 3},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.source);
		// The row's own text tells which array it works on. The byte forms carry the variable
		// number in one byte, so they use 110; the word forms use 300, which no byte can hold.
		const int var = contains(r.source, "110") ? 110 : 300;
		// The two bounds are the highest indexes, not sizes: 1 and 9 give rows 0 to 1 and columns
		// 0 to 9. Defining the array afresh and filling it for each row undoes the writes of the
		// row before.
		vm.defineArray(var, QuarnEngine_v6::kIntArray, 1, 9);
		for (int row = 0; row < 2; ++row)
			for (int column = 0; column < 10; ++column)
				vm.writeArray(var, row, column, row * 100 + column);
		const Outcome o = run(rig, r.source, r.below);
		ASSERT_EQ(o.fatal, "");
		EXPECT_EQ(o.stack, r.stack);
		// For reads this shows that the cell was left alone, for writes and steps that the right
		// cell changed. The increment at column 4 turns 4 into 5, the decrement turns it into 3.
		EXPECT_EQ(vm.readArray(var, r.row, r.column), r.cell);
	}
}

TEST(V6Operands, ArgumentListsAndObjectRoomPairs) {
	ScriptRig rig(6);
	QuarnEngine_v6 &vm = v6(rig);
	int32 buf[25];
	auto pushAll = [&](const std::vector<int32> &values) {
		vm._quarnStackPos = 0;
		for (int32 v : values)
			vm.push(v);
	};

	pushAll({7, 0});
	// A filler other than 0 shows that popArgumentList clears the whole buffer itself, even for an
	// empty list, and doesn't rely on the caller to do so.
	for (int32 &v : buf)
		v = -1;
	EXPECT_EQ(vm.popArgumentList(buf, 25), 0);
	EXPECT_EQ(std::vector<int32>(buf, buf + 25), std::vector<int32>(25, 0));
	EXPECT_EQ(stackOf(vm), std::vector<int32>{7}) << "only the count is popped";

	// The count lies on top and the list below it. The value pushed first goes to buf[0], so the
	// list keeps the order in which the script wrote it, although it is popped from the end. The 7
	// at the bottom shows that nothing beyond the list is taken.
	pushAll({7, 10, 20, 30, 3});
	EXPECT_EQ(vm.popArgumentList(buf, 25), 3);
	EXPECT_EQ(std::vector<int32>(buf, buf + 4), (std::vector<int32>{10, 20, 30, 0}));
	EXPECT_EQ(stackOf(vm), std::vector<int32>{7});

	// A list that exactly fills the buffer is still accepted. The values 1 to 25 differ from each
	// other, so the first and last cells also prove the order.
	std::vector<int32> full(25);
	for (int i = 0; i < 25; ++i)
		full[i] = i + 1;
	full.push_back(25);
	pushAll(full);
	EXPECT_EQ(vm.popArgumentList(buf, 25), 25);
	EXPECT_EQ(buf[0], 1);
	EXPECT_EQ(buf[24], 25);

	// Both counts replace the one on top of the same 25 values. For 26 the stack holds too few
	// values, yet the message is about the count and not about an underflow, so the count is
	// checked before the list is popped. A negative count is refused in the same way.
	for (int32 count : {26, -1}) {
		full.back() = count;
		pushAll(full);
		const std::string err = rig.expectFatal([&] { vm.popArgumentList(buf, 25); });
		EXPECT_TRUE(contains(err, "Too many items " + std::to_string(count) + " in stack list, max 25")) << err;
	}

	// The room lies on top of the object. It comes back through the pointer, while the object is
	// the return value.
	pushAll({1234, 5});
	int32 room = 0;
	EXPECT_EQ(vm.popObjectAndRoom(&room), 1234);
	EXPECT_EQ(room, 5);
}

TEST(V6Operands, TheStacksLimitsAreOrderlyErrors) {
	ScriptRig rig(6);
	EXPECT_TRUE(contains(run(rig, "pop").fatal, "Value stack underflow"));
	EXPECT_TRUE(contains(run(rig, "add", {1}).fatal, "Value stack underflow"));
	// The 256 values of `below` fill the stack exactly. They are pushed outside expectFatal, so
	// the overflow reported here comes from the extra value that dup pushes.
	EXPECT_TRUE(contains(run(rig, "dup", std::vector<int32>(256, 1)).fatal, "Value stack overflow (256 values)"));
}

TEST(V6Operators, TheTable) {
	ScriptRig rig(6);
	// b is pushed first and a lies on top; the result is b op a, so 7 and 2 give 5 for sub.
	// Arithmetic wraps to 32 bits: 65536 * 65536 is 2^32 and leaves 0, and the smallest int32
	// divided by -1 gives itself, since its positive counterpart doesn't fit. Division rounds
	// toward zero, so -7 / 2 is -3. The logical operators give 0 or 1, the bitwise ones keep the
	// bits.
	const struct {
		const char *op;
		int32 b, a, result;
	} rows[] = {
	    {"sub", 7, 2, 5},
	    {"div", 7, 2, 3},
	    {"gt", 7, 2, 1},
	    {"lt", 7, 2, 0},
	    {"div", -7, 2, -3},
	    {"div", INT32_MIN, -1, INT32_MIN},
	    {"add", INT32_MAX, 1, INT32_MIN},
	    {"sub", INT32_MIN, 1, INT32_MAX},
	    {"mul", 65536, 65536, 0},
	    {"mul", -3, 4, -12},
	    {"eq", 4, 4, 1},
	    {"eq", 4, -4, 0},
	    {"neq", 4, -4, 1},
	    {"le", -5, -5, 1},
	    {"le", -4, -5, 0},
	    {"ge", -4, -5, 1},
	    {"gt", -1, -2, 1},
	    {"lt", -1, 0, 1},
	    {"land", 5, 0, 0},
	    {"land", 5, -2, 1},
	    {"lor", 0, -1, 1},
	    {"lor", 0, 0, 0},
	    {"band", 6, 3, 2},
	    {"bor", 6, 3, 7},
	    {"band", -1, 0x7F0, 0x7F0},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(std::string(r.op) + " " + std::to_string(r.b) + " " + std::to_string(r.a));
		// The 99 underneath shows that an operator takes two values and leaves one; a third pop
		// would remove it.
		const Outcome o = run(rig, r.op, {99, r.b, r.a});
		ASSERT_EQ(o.fatal, "");
		EXPECT_EQ(o.stack, (std::vector<int32>{99, r.result}));
	}
	// `not` tests for zero and doesn't flip bits, so -1 gives 0 just as 7 does. The smallest int32
	// has no positive counterpart, and abs gives it back unchanged.
	const struct {
		const char *op;
		int32 value, result;
	} unary[] = {
	    {"not", 0, 1}, {"not", 7, 0}, {"not", -1, 0}, {"abs", -5, 5}, {"abs", 5, 5}, {"abs", INT32_MIN, INT32_MIN},
	};
	for (const auto &r : unary) {
		SCOPED_TRACE(std::string(r.op) + " " + std::to_string(r.value));
		EXPECT_EQ(run(rig, r.op, {r.value}).stack, std::vector<int32>{r.result});
	}
	// The divisor is the value on top. The second check makes sure that the error has the wording
	// wanted here and not the similar one.
	const std::string err = run(rig, "div", {7, 0}).fatal;
	EXPECT_TRUE(contains(err, "division by zero")) << err;
	EXPECT_FALSE(contains(err, "Divide by zero")) << err;
}

TEST(V6Jumps, ForwardBackConditionsAndTheirLimits) {
	ScriptRig rig(6);
	QuarnEngine &vm = rig.vm();
	// A countdown loop: V300 from 3 to 0, V301 counting the turns; the jump skips a push.
	Outcome o = run(rig, "pushByte 3\nwriteWordVar V300\npushByte 0\nwriteWordVar V301\n"
	                     "top:\nwordVarInc V301\nwordVarDec V300\npushWordVar V300\nif top\n"
	                     "jump over\npushByte 77\nover:\npushByte 1\nifNot never\npushByte 2\n"
	                     "pushByte 0\nifNot done\nnever:\npushByte 88\ndone:\n");
	// The loop body runs with V300 going 3, 2, 1 and ends when the decrement gives 0, after 3
	// turns. `jump over` skips the 77, the first ifNot finds 1 and falls through to push 2, and
	// the second finds 0 and skips the 88. Each condition is popped by its test, so 2 is left
	// alone on the stack.
	ASSERT_EQ(o.fatal, "");
	EXPECT_EQ(vm._quarnVars[300], 0);
	EXPECT_EQ(vm._quarnVars[301], 3);
	EXPECT_EQ(o.stack, std::vector<int32>{2}) << "the ifNot on 1 goes on after its offset word";

	// Offsets count from the byte after the word, and never leave the code.
	EXPECT_TRUE(
	    contains(runCode(rig, {0x73, 0xF0, 0xFF}).fatal, "Jump to offset -5 leaves the script's code of 11 bytes"));
	// Targets count from the start of the resource, with its 8 header bytes. Here the word ends at
	// 8 + 5 = 13 and an offset of 1 aims at 14, one past the end of the code. In the case before,
	// the word ends at 11 and the offset 0xFFF0 is -16, which gives -5.
	EXPECT_TRUE(contains(runCode(rig, {0x00, 0x01, 0x5C, 0x01, 0x00}).fatal, "Jump to offset 14 leaves"));
	// The offset 0x8000 is -32768 and lies far outside the code, but the condition on the stack is
	// 0. The target is checked only when the jump is taken.
	EXPECT_EQ(runCode(rig, {0x00, 0x00, 0x5C, 0x00, 0x80}).fatal, "") << "an untaken jump aims nowhere";
}

// The one game correction: a forward jump of one byte in script 101 of the game goes back 18
// bytes while bit 97 is set, when the enhancement is on.
TEST(V6Jumps, TheSamAndMaxCorrection) {
	// `after` is the position in the code without its header. The jump stands at 18 and its word
	// ends at 21, so an offset of 1 leads to 22 and an offset of 2 to 23. The corrected jump leads
	// to 21 - 18 = 3. Each later row changes one condition of the first, and any one of them is
	// enough to keep the plain jump.
	const struct {
		byte id;
		int enhancements, script, bit, offset;
		long after;
	} rows[] = {
	    {GID_SAMNMAX, 0x1, 101, 1, 1, 21 - 18}, {GID_SAMNMAX, 0x0, 101, 1, 1, 22}, {GID_SAMNMAX, 0x1, 101, 0, 1, 22},
	    {GID_SAMNMAX, 0x1, 102, 1, 1, 22},      {GID_SAMNMAX, 0x1, 101, 1, 2, 23}, {GID_TENTACLE, 0x1, 101, 1, 1, 22},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(std::to_string(r.id) + " " + std::to_string(r.enhancements) + " " + std::to_string(r.script) +
		             " " + std::to_string(r.bit) + " " + std::to_string(r.offset));
		ScriptRig rig(6, 0, r.id, Common::kPlatformDOS, r.enhancements);
		QuarnEngine &vm = rig.vm();
		// Numbers from 0x8000 up name bit variables, and 0x61 is 97, the bit that the correction
		// looks at.
		vm.writeVar(0x8061, r.bit);
		// The 18 filler bytes in front leave room for the jump back by 18 to land inside the
		// script. They are stepped over and not executed, since one single instruction is run
		// below.
		std::vector<byte> code(18, 0xBD);
		code.insert(code.end(), {0x73, (byte)r.offset, 0x00, 0xBD, 0xBD});
		rig.setScriptBytes(r.script, code);
		const std::string err = rig.expectFatal([&] {
			rig.enterScript(r.script);
			vm._scriptPointer += 18;
			vm._opcode = vm.fetchScriptByte();
			vm.executeOpcode(vm._opcode);
		});
		ASSERT_EQ(err, "");
		// _scriptBase points at the resource's header, so its size is taken off to compare
		// positions in the code itself.
		EXPECT_EQ((long)(vm._scriptPointer - vm._scriptBase) - vm._resourceHeaderSize, r.after);
	}
}

TEST(V6Lists, PickAndIsAnyOf) {
	ScriptRig rig(6);
	const struct {
		const char *source;
		std::vector<int32> below, stack;
	} rows[] = {
	    // index, then the list and its count
	    {"pickOneOf", {2, 10, 20, 30, 3}, {30}},
	    {"pickOneOf", {0, 10, 20, 30, 3}, {10}},
	    // index, the list, then the default on top
	    {"pickOneOfDefault", {3, 10, 20, 30, 3, 99}, {99}},
	    {"pickOneOfDefault", {-1, 10, 20, 30, 3, 99}, {99}},
	    {"pickOneOfDefault", {1, 10, 20, 30, 3, 99}, {20}},
	    // the value, then the list
	    {"isAnyOf", {5, 0}, {0}},
	    {"isAnyOf", {20, 10, 20, 30, 3}, {1}},
	    {"isAnyOf", {0, 10, 20, 30, 3}, {0}},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.source);
		const Outcome o = run(rig, r.source, r.below);
		ASSERT_EQ(o.fatal, "");
		EXPECT_EQ(o.stack, r.stack);
	}
	// These are the nearest indexes outside a list of three. The form with a default answers them
	// with that default, but the plain form has nothing to give and stops with an error.
	for (int32 index : {3, -1}) {
		const std::string err = run(rig, "pickOneOf", {index, 10, 20, 30, 3}).fatal;
		EXPECT_TRUE(contains(err, "o6_pickOneOf: " + std::to_string(index) + " out of range (0, 2)")) << err;
	}
	std::vector<int32> longList(101, 1);
	longList.insert(longList.begin(), 1); // the value
	longList.push_back(101);
	EXPECT_TRUE(contains(run(rig, "isAnyOf", longList).fatal, "Too many items 101 in stack list, max 100"));
	// The count now asks for 100 of the 101 ones. The remaining one is then popped as the value to
	// look for, and the real value at the bottom stays, so the stack ends as that 1 with the
	// result 1 above it.
	longList.back() = 100;
	EXPECT_EQ(run(rig, "isAnyOf", longList).stack, (std::vector<int32>{1, 1}));
}

TEST(V6Random, TheDrawsOrderBoundsAndTheVariable) {
	ScriptRig rig(6);
	QuarnEngine &vm = rig.vm();
	const uint32 seed = 1234;
	// The divisor is the number of possible results, max - min + 1, so -5 to 5 gives 11. A divisor
	// of 0 marks the rows whose range is empty and whose result is min alone.
	const struct {
		const char *op;
		std::vector<int32> below;
		int32 min, divisor;
	} rows[] = {
	    {"getRandomNumber", {9}, 0, 10},
	    {"getRandomNumber", {0}, 0, 1},
	    {"getRandomNumberRange", {-5, 5}, -5, 11},
	    {"getRandomNumberRange", {7, 7}, 7, 1},
	    // A maximum of -1, or one below the minimum, has nothing to give: 0 and the minimum.
	    {"getRandomNumber", {-1}, 0, 0},
	    {"getRandomNumberRange", {7, 6}, 7, 0},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(std::string(r.op) + " " + std::to_string(r.below[0]));
		// A second source with the same seed foretells each draw. The two stay in step only as
		// long as an instruction takes exactly one number from the engine's source.
		Common::RandomSource same("test");
		same.setSeed(seed);
		vm._rnd.setSeed(seed);
		for (int turn = 0; turn < 3; ++turn) {
			// The number is drawn even for rows with an empty range, because the instruction uses
			// up a draw there as well. Without this the second and third turns of later rows with
			// a range would still start afresh, but the order checked here would no longer be the
			// engine's.
			const int32 drawn = (int32)same.getRandomNumber(0x7FFF);
			const int32 expected = r.min + (r.divisor ? drawn % r.divisor : 0);
			const Outcome o = run(rig, r.op, r.below);
			ASSERT_EQ(o.fatal, "");
			EXPECT_EQ(o.stack, std::vector<int32>{expected});
			EXPECT_EQ(vm._quarnVars[vm.VAR_RANDOM_NR], expected);
		}
	}
	// The single form draws before it pops: a pop that fails has already drawn; the range form
	// pops first.
	Common::RandomSource same("test");
	same.setSeed(seed);
	vm._rnd.setSeed(seed);
	EXPECT_TRUE(contains(run(rig, "getRandomNumber").fatal, "Value stack underflow"));
	// The failed instruction has used up one number, so the second source has to skip one before
	// both give the same next number.
	same.getRandomNumber(0x7FFF);
	EXPECT_EQ(vm._rnd.getRandomNumber(0x7FFF), same.getRandomNumber(0x7FFF));
	vm._rnd.setSeed(seed);
	same.setSeed(seed);
	// The one value on the stack satisfies the first pop and the second fails. No number has been
	// drawn by then, so the sources agree without a skip.
	EXPECT_TRUE(contains(run(rig, "getRandomNumberRange", {3}).fatal, "Value stack underflow"));
	EXPECT_EQ(vm._rnd.getRandomNumber(0x7FFF), same.getRandomNumber(0x7FFF));
}

// The example game boots through run(): its index and predefined arrays are read, and its boot
// script loops on its break, alike on two runs.
TEST(V6Boot, TheExampleGameBootsWithItsArraysAndItsScriptYieldsEachFrame) {
	std::ifstream in(std::string(QUARN_TESTGAME_GAMES_DIR) + "/v6_array.txt");
	std::stringstream desc;
	desc << in.rdbuf();
	QuarnTest::WrittenGame game(desc.str());
	ASSERT_TRUE(game.ok()) << game.error();
	std::vector<uint64_t> hashes[2];
	for (int run = 0; run < 2; ++run) {
		SCOPED_TRACE(run);
		// Each pass boots its own engine from the same written game. Any state carried over from
		// the first pass, or taken from outside the game, would show as a difference between the
		// hashes.
		ScriptRig rig([&] { return game.record(); });
		QuarnEngine_v6 &vm = v6(rig);
		ASSERT_EQ(rig.expectFatal([&] { rig.harness().runGame(4); }), "");
		EXPECT_TRUE(vm._setupIsComplete);
		EXPECT_EQ(vm._quarnVars[100], -1) << "pushWord -1; writeWordVar V100";
		EXPECT_EQ(vm._quarnStackPos, 0);
		EXPECT_TRUE(vm.isScriptRunning(1)) << "the boot script waits on its break";
		// var=110 dim1=0 dim2=99 type=int and var=111 dim1=9 dim2=9 type=bit: in version 6 both
		// are int arrays.
		const struct { int var, dim1, type, dim2; } arrays[] = {{110, 100, 5, 1}, {111, 10, 5, 10}};
		for (const auto &a : arrays) {
			// The variable holds an array number, and lookUpArray follows it to the array's
			// header. The header stores sizes and not bounds: the bounds 0 and 99 become 1 and
			// 100, with the size of dim2 in the first word and that of dim1 in the third.
			const byte *h = vm.lookUpArray(a.var);
			ASSERT_NE(h, nullptr) << a.var;
			EXPECT_EQ(READ_UINT16(h), a.dim1);
			EXPECT_EQ(READ_UINT16(h + 2), a.type);
			EXPECT_EQ(READ_UINT16(h + 4), a.dim2);
		}
		EXPECT_EQ(vm._quarnVars[110], 1) << "the first free array number";
		EXPECT_EQ(vm._quarnVars[111], 2);
		hashes[run] = rig.harness().stateHashes();
	}
	// Checking the length first keeps two empty lists from passing as equal; there is one hash for
	// each of the four steps asked of runGame.
	EXPECT_EQ(hashes[0].size(), 4u);
	EXPECT_EQ(hashes[0], hashes[1]);
}

} // namespace

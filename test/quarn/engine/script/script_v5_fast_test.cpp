// The fast forms of the common instructions, on the script rig. Each row runs twice: with the
// forms, and with every entry of the table bound again to its own handler (which drops them);
// both runs must leave the same machine behind, down to a fatal error's text. Then what only
// a run of forms meets: code rewritten or moved between its instructions, a trace turned on
// inside a turn, and the variable roles and count changing between turns.

#include "script_rig.h"

#include "engines/quarn/script/instruction_rules.h"

#include "common/config-manager.h"
#include "common/debug-channels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>

using QuarnTest::ScriptRig;
using namespace Quarn;

namespace {

// The match is a plain substring search, so an empty part is found in every text. The fatal-error
// checks rely on this to test only the telling piece of a message.
bool contains(const std::string &text, const std::string &part) {
	return text.find(part) != std::string::npos;
}

// The forms run only while no trace can print; another test may have left a debug level.
struct NoTraces {
	// The default initialiser runs before the constructor's body, so this holds the level from
	// before the guard lowered it. Being const, it cannot change until the destructor puts it
	// back.
	const int saved = g_debugLevel;
	NoTraces() { g_debugLevel = -1; }
	~NoTraces() { g_debugLevel = saved; }
};

// A form runs where its longest kind fits in the code: assembled code gets room after its end
// (never reached), so that its last instructions may run as forms too.
std::vector<byte> padded(int version, const std::string &source) {
	// The assembler's output ends at the last instruction, and the zero bytes go after it. A short
	// instruction at the very end, such as a three-byte increment, would otherwise take the
	// handler for lack of room, and the row would no longer compare the two routes there.
	std::vector<byte> code = ScriptRig::assemble(version, source);
	code.insert(code.end(), 12, 0x00);
	return code;
}

// The version comes from the rig's own engine, so the text cannot be assembled for another version
// than the one that will run it.
void setScript(ScriptRig &rig, int n, const std::string &source) {
	rig.setScriptBytes(n, padded(rig.vm()._game.version, source));
}

// What a run leaves behind, with its fatal error.
struct Outcome {
	// Empty when the script ended without a fatal error, so comparing it also catches a run that
	// fails on one route only.
	std::string fatal;
	QuarnTest::MachineState state;
};

// One program with its set-up, run by run() on both routes. Either source or bytes gives script 1.
// Version and features come last and have defaults, so a version-5 row without features leaves
// them out.
struct Row {
	const char *name;
	const char *source;      // script 1
	const char *second;      // script 2, or null
	// These bytes get no padding: they are for rows about the exact end of the code, where 12 more
	// bytes would move that end and change what the row tests.
	std::vector<byte> bytes; // script 1 as bytes, when source is null
	// May be empty, which is what nullptr in a row gives; run() tests it before the call.
	std::function<void(QuarnEngine &)> setup;
	int version = 5;
	uint32 features = 0;
};

// Builds a fresh rig for each call, so the second route cannot see variables, stack or slots left
// by the first. The only intended difference between the two calls is `forms`; whatever else is
// set here must be the same for both, or the comparison would report a difference the instructions
// did not make.
Outcome run(const Row &row, bool forms) {
	NoTraces quiet;
	ScriptRig rig(row.version, row.features);
	QuarnEngine &vm = rig.vm();
	// The table has to be settled before the script runs, since the choice between form and
	// handler is read from its entries.
	if (!forms)
		rig.handlersOnly();
	// Without this check a table that lost its forms would still pass each row, because the
	// handlers would then be compared with themselves. It also catches the reverse, a form left in
	// the run that should have none.
	const bool anyForm =
	    std::any_of(std::begin(vm._opcodes), std::end(vm._opcodes), [](const OpcodeEntry &e) { return e.proc.form(); });
	EXPECT_EQ(anyForm, forms) << "the forms are where the row expects them";
	// The rows in bytes are ends of code as they stand.
	rig.setScriptBytes(1, row.source ? padded(row.version, row.source) : row.bytes);
	// Stored after script 1 and only where a row starts it; the nested-locals row is the one that
	// gives a second source.
	if (row.second)
		setScript(rig, 2, row.second);
	// The configuration is shared by the whole process and outlives the rig. A row that writes a
	// variable bound to a setting changes it, so both settings are put back to known values before
	// each run; otherwise the second run would start from what the first one left.
	ConfMan.setBool("subtitles", true);
	ConfMan.setInt("talkspeed", 60);
	vm._currentRoom = 3; // in a room: the text-speed variable writes the setting
	// The locals a row begins with: L0 is 2, L1 is 40, L2 is -7, L5 is 3 and the others are 0. The
	// rows count on them. For example, V100[L0] names V102, and the stack row that multiplies L1
	// by L2 stores -280 in L3.
	int locals[kNumLocals] = {2, 40, -7, 0, 0, 3};
	// Runs after the common values above, so a row can override any of them, and before the script
	// starts.
	if (row.setup)
		row.setup(vm);

	Outcome o;
	// A fatal error comes back here as text instead of ending the test, so the lines below still
	// run and can record the state the engine was in when it failed.
	o.fatal = rig.expectFatal([&] { vm.runScript(1, false, false, locals); });
	// Taken while the rig is alive, as the engine goes away with it at the end of this function.
	// The outcome returned must stand on its own.
	o.state = QuarnTest::MachineState::of(vm);
	return o;
}

// Sets global variables to values.
std::function<void(QuarnEngine &)> globals(std::vector<std::pair<int, int32>> values) {
	// The list is captured by value because the returned function is called long after the
	// argument is gone. It writes the array directly and not through writeVar, so giving V60 a
	// start value does not touch the text-speed setting.
	return [values](QuarnEngine &vm) {
		for (const auto &v : values)
			vm._quarnVars[v.first] = v.second;
	};
}

// The stack code's set-up: globals and `depth` values on the stack.
std::function<void(QuarnEngine &)> stackCode(std::vector<std::pair<int, int32>> values, int depth = 0) {
	// Rows use depth to start near the limit of the stack: with 254 values there is room for two
	// more pushes, with 255 for one.
	return [values, depth](QuarnEngine &vm) {
		globals(values)(vm);
		// The values pushed are 0, 1, 2 and so on, all different in a deep stack, so a form that
		// reads or drops the wrong entry shows up in the stack comparison.
		for (int i = 0; i < depth; ++i)
			vm.push(i);
	};
}

// move V100, 1 / isLess V100, 5 jumping by offset / four stops: code of 8 header bytes and 16
// of these, whose jump counts from offset 20.
std::vector<byte> moveThenJump(int16 offset) {
	// Words are stored low byte first, so the offset is split that way. The move leaves 1 in V100,
	// and isLess asks whether 5 is below it; it is not, so the jump is taken. From 20, an offset
	// of 4 lands on 24, the end of the code, and 5 lands one past it; -20 lands on 0 and -21
	// before the start.
	return {
	    0x1A, 0x64, 0x00, 0x01, 0x00, 0x44, 0x64, 0x00, 0x05, 0x00, (byte)(offset & 0xFF), (byte)(offset >> 8 & 0xFF),
	    0x00, 0x00, 0x00, 0x00};
}

// An instruction budget.
std::function<void(QuarnEngine &)> budget(uint32 instructions) {
	// Needed by rows whose loop has no exit of its own: they end only through the fatal error
	// raised when the budget is used up.
	return [instructions](QuarnEngine &vm) { vm._opcodeBudget = instructions; };
}

// Compares the two routes with each other and not with expected values. A mistake made alike by
// both passes here, which is why SpotResults and the InstructionRules test check literal results.
TEST(FastForms, DoWhatTheirHandlersDo) {
	// Two pushes, an operator and a store, which can run as one. Used with 254 values on the
	// stack, where both pushes fit, and with 255, where the second must fail just as it does when
	// each instruction runs alone.
	const char *const kPushTwice = "pushByte 1\npushByte 2\nadd\nwriteWordVar V100\nstopObjectCode";
	// The loop has five instructions, and the rows give it budgets of 51 to 55. Five budgets in a
	// row differ by one instruction each, so the limit falls once on each place in the loop, also
	// in the middle of what would run as one.
	const char *const kAddLoop = "top:\npushWordVar V100\npushByte 1\nadd\nwriteWordVar V100\njump top";
	// The fields go in the order of Row. Start values sit on edges: in the wrapping row V100 goes
	// from INT32_MAX to INT32_MIN, and L0 then becomes INT32_MIN + 2. In the compare row V100 is
	// 0x10005, whose low 16 bits are 5, so isEqual with 5 holds. Rows that fail on purpose run a
	// good instruction first, so that its effect is compared along with the error. A new form or a
	// new edge of an old one needs a row here.
	const Row rows[] = {
	    {"assignments between globals, locals and immediates",
	     "move V100, 7\nmove V101, V100\nmove L3, -2\nmove V102, L3\nmove L4, V101\nmove V103, 65535\n"
	     "move V104, L2\nstopObjectCode",
	     nullptr,
	     {},
	     nullptr},
	    {"arithmetic wraps",
	     "add V100, 1\nsubtract V101, 1\nadd V102, V102\nsubtract V103, -32768\nincrement V104\ndecrement V101\n"
	     "add L0, V100\nsubtract L1, L0\nincrement L2\ndecrement L5\nstopObjectCode",
	     nullptr,
	     {},
	     globals({{100, INT32_MAX}, {101, INT32_MIN}, {102, -1}, {103, 9}, {104, INT32_MAX}})},
	    {"compares fall through or jump on 16-bit values",
	     "isEqual V100, 5, a\nincrement V120\na:\nisNotEqual V100, 5, b\nincrement V121\nb:\n"
	     "isGreater V101, 5, c\nincrement V122\nc:\nisGreater V101, 3, d\nincrement V123\nd:\n"
	     "isGreaterEqual V101, 3, e\nincrement V124\ne:\nisLess V101, V102, f\nincrement V125\nf:\n"
	     "isLessEqual V102, -4, g\nincrement V126\ng:\nisLess L2, V101, h\nincrement V127\nh:\n"
	     "isGreaterEqual V103, L0, i\nincrement V128\ni:\nisNotEqual L1, 40, j\nincrement V129\nj:\nstopObjectCode",
	     nullptr,
	     {},
	     globals({{100, 0x10005}, {101, 3}, {102, -4}, {103, 0x7FFF0002}})},
	    {"zero tests read the whole value",
	     "equalZero V100, a\nincrement V120\na:\nnotEqualZero V100, b\nincrement V121\nb:\n"
	     "equalZero V101, c\nincrement V122\nc:\nnotEqualZero L5, d\nincrement V123\nd:\n"
	     "equalZero L3, e\nincrement V124\ne:\nstopObjectCode",
	     nullptr,
	     {},
	     globals({{100, 0x10000}})},
	    {"loops with backward jumps",
	     "top:\nincrement V100\nadd V101, V100\nisLess V100, 300, top\n"
	     "down:\ndecrement V100\nnotEqualZero V100, done\njumpRelative down\ndone:\nstopObjectCode",
	     nullptr,
	     {},
	     nullptr},
	    {"bit variables",
	     "move B5, 3\nadd B6, 1\nincrement B7\nisEqual B5, 1, a\nincrement V120\na:\nequalZero B8, b\n"
	     "increment V121\nb:\nmove V100, B5\nadd L0, B6\nmove B5, 0\nsubtract B6, 1\nmove V101, B6\n"
	     "move B4095, 1\nisLess B4095, 0, c\nincrement V122\nc:\nstopObjectCode",
	     nullptr,
	     {},
	     nullptr},
	    {"indexed variables",
	     "move V100[3], 5\nmove V100[L0], 6\nadd V100[V7], 2\nincrement V100[1]\nmove V110, V100[3]\n"
	     "isLess V100[2], 10, a\nincrement V120\na:\nmove V100[B5], 7\nmove B5, 1\nsubtract V100[B5], 3\n"
	     "move L0[3], 9\nadd V111, L0[3]\nmove B8[2], 1\nmove V112, B10\nisGreater V100[L5], V100[V7], b\n"
	     "increment V121\nb:\nequalZero V100[L1], c\nincrement V122\nc:\ndecrement V100[V60]\nstopObjectCode",
	     nullptr,
	     {},
	     globals({{7, 4}})},
	    {"an index beyond the variables",
	     "move V9, 700\nmove V100[V9], 1\nmove V99[V9], 1\nstopObjectCode",
	     nullptr,
	     {},
	     nullptr},
	    {"a negative index", "move V9, -101\nmove V100[V9], 1\nstopObjectCode", nullptr, {}, nullptr},
	    {"a negative index to a variable", "move V9, -50\nmove V100[V9], 1\nstopObjectCode", nullptr, {}, nullptr},
	    {"an index word's high bits", "move V100[2048], 1\nstopObjectCode", nullptr, {}, nullptr},
	    {"an index variable's high bits", "move V9, 4101\nmove V100[V9], 1\nstopObjectCode", nullptr, {}, nullptr},
	    {"an index into no kind", "move V100[4095], 1\nstopObjectCode", nullptr, {}, nullptr},
	    {"an index past the locals", "move L0[20], 1\nmove L0[21], 1\nstopObjectCode", nullptr, {}, nullptr},
	    {"variables bound to the settings take their handlers",
	     "move V100, V60\nisEqual V60, 1, a\nincrement V120\na:\nadd V60, 1\nmove V101, V60\nmove V60, 0\nmove V37, 3\n"
	     "add V37, 2\nincrement V37\nmove V102, V37\nstopObjectCode",
	     nullptr,
	     {},
	     globals({{60, 1}})},
	    {"a nested script has locals of its own",
	     "move L0, 1\nstartScript 2, [L0, 5]\nadd L0, 5\nmove V100, L0\nstopObjectCode",
	     "add L1, L0\nmove V101, L1\nstopObjectCode",
	     {},
	     nullptr},
	    {"a write past the variables",
	     "move V100, 1\nmove V799, 2\nmove V800, 1\nstopObjectCode",
	     nullptr,
	     {},
	     nullptr},
	    {"a read past the variables",
	     "move V100, 1\nadd V100, V799\nadd V100, V800\nstopObjectCode",
	     nullptr,
	     {},
	     nullptr},
	    {"a bit past the bit variables", "move B4095, 1\nmove B4096, 1\nstopObjectCode", nullptr, {}, nullptr},
	    {"a bit read past the bit variables",
	     "move V100, B4095\nmove V101, B4096\nstopObjectCode",
	     nullptr,
	     {},
	     nullptr},
	    {"a local past index 20", "move L20, 1\nincrement L21\nstopObjectCode", nullptr, {}, nullptr},
	    {"kind bits no variable has", "move V100, 2\nadd V4101, 1\nstopObjectCode", nullptr, {}, nullptr},
	    {"a jump to the end", nullptr, nullptr, moveThenJump(4), nullptr},
	    {"a jump past the end", nullptr, nullptr, moveThenJump(5), nullptr},
	    {"a jump to the start", nullptr, nullptr, moveThenJump(-20), nullptr},
	    {"a jump before the start", nullptr, nullptr, moveThenJump(-21), nullptr},
	    {"an instruction cut short by the end of the code",
	     nullptr,
	     nullptr,
	     {0x1A, 0x64, 0x00, 0x01, 0x00, 0x5A, 0x64, 0x00, 0x05},
	     nullptr},
	    {"code that ends after a whole instruction",
	     nullptr,
	     nullptr,
	     {0x1A, 0x64, 0x00, 0x01, 0x00, 0x46, 0x64, 0x00},
	     nullptr},
	    {"the budget runs out inside a run of forms",
	     "top:\nincrement V100\njumpRelative top",
	     nullptr,
	     {},
	     [](QuarnEngine &vm) { vm._opcodeBudget = 51; }},
	    {"quit checks fall inside a run of forms",
	     "top:\nincrement V100\nisLess V100, 100, top\nstopObjectCode",
	     nullptr,
	     {},
	     [](QuarnEngine &vm) { vm._quitCheckCountdown = 7; }},
	    {"version 4",
	     "move V100, 3\nadd V100, V100\nisLess V100, 7, a\nincrement V120\na:\nstopObjectCode",
	     nullptr,
	     {},
	     nullptr,
	     4},
	    {"version 3 keeps its bits in globals",
	     "move V100, 5\nmove B293, 1\nadd V100, B293\nincrement V18\nmove B294, 7\nmove B290, 0\n"
	     "isEqual B294, 1, a\nincrement V120\na:\nmove B300, 1\nmove B301, 1\nmove B301, 0\nmove V102, B300\n"
	     "move V103, B301\nmove V101, V18\nstopObjectCode",
	     nullptr,
	     {},
	     nullptr,
	     3,
	     GF_V3_256COLORS},
	    {"a game with few locals",
	     "move L17, 5\nadd L1, 2\nmove V100, L17\nmove L21, 1\nstopObjectCode",
	     nullptr,
	     {},
	     nullptr,
	     5,
	     GF_FEW_LOCALS},
	    {"stack code: pushes, stores and operators",
	     "pushByte 200\nwriteWordVar V100\npushWord -3\nwriteByteVar 101\npushWordVar V100\npushByteVar 101\nadd\n"
	     "writeWordVar V102\npushWordVar L1\npushWordVar L2\nmul\nwriteWordVar L3\npushWordVar V103\npushByte 1\n"
	     "add\nwriteWordVar V104\npushByte 7\npushByte 2\nsub\npushByte 3\neq\npushByte 5\npushByte 0\nland\n"
	     "pushByte 0\npushWord -1\nlor\npushByte 6\npushByte 3\nband\npushByte 6\npushByte 3\nbor\npushByte 9\n"
	     "not\npushWord -4\npushWord -5\ngt\npushWord -4\npushWord -5\nlt\npushByte 4\npushByte 4\nle\npushByte 3\n"
	     "pushByte 4\nge\npushByte 1\nneq\ndup\npop\npop\nwordVarInc V105\nbyteVarDec 106\nwordVarInc L4\n"
	     "wordVarDec B7\npushWord -2\nwriteWordVar B8\npushWordVar B8\nstopObjectCode",
	     nullptr,
	     {},
	     stackCode({{103, INT32_MAX}, {106, INT32_MIN}}),
	     6},
	    {"stack code: loops and branches",
	     "pushByte 3\nwriteWordVar V100\ntop:\nwordVarInc V101\nwordVarDec V100\npushWordVar V100\nif top\n"
	     "jump over\npushByte 77\nover:\npushByte 1\nifNot never\npushByte 2\npushByte 0\nifNot done\n"
	     "never:\npushByte 88\ndone:\nstopObjectCode",
	     nullptr,
	     {},
	     stackCode({}),
	     6},
	    {"stack code: a store past the variables",
	     "pushByte 1\nwriteWordVar V799\npushByte 2\nwriteWordVar V800\nstopObjectCode",
	     nullptr,
	     {},
	     stackCode({}),
	     6},
	    {"stack code: a read past the locals",
	     "pushWordVar L20\npushWordVar L21\nstopObjectCode",
	     nullptr,
	     {},
	     stackCode({}),
	     6},
	    {"stack code: an operator short of operands", "pushByte 1\nadd\nstopObjectCode", nullptr, {}, stackCode({}), 6},
	    {"stack code: a full stack", "pushByte 1\npushByte 2\nstopObjectCode", nullptr, {}, stackCode({}, 255), 6},
	    {"stack code: a jump past the end", "pushByte 1\nif 100\nstopObjectCode", nullptr, {}, stackCode({}), 6},
	    {"version 2: in place, increments and unsigned compares; 14 to 16 name another variable",
	     "add V100, 1\nsubtract V101, 1\nadd V102, V103\nincrement V104\ndecrement V105\nincrement V15\n"
	     "add V15, 2\nisLess V106, 5, a\nincrement V120\na:\nisGreater V106, V107, b\nincrement V121\nb:\n"
	     "isLessEqual V107, -1, c\nincrement V122\nc:\nisGreaterEqual V15, 3, d\nincrement V123\nd:\n"
	     "isLess V16, 2, e\nincrement V124\ne:\nstopObjectCode",
	     nullptr,
	     {},
	     globals({{100, INT32_MAX},
	              {101, INT32_MIN},
	              {102, 7},
	              {103, -9},
	              {104, INT32_MAX},
	              {106, 0x10004},
	              {107, -2},
	              {15, 30},
	              {16, 31},
	              {31, 1}}),
	     2},
	    {"version 0: in place, increments and unsigned compares",
	     "add V100, 3\nincrement V15\ndecrement V101\nisLess V100, V110, a\nincrement V120\na:\n"
	     "isGreater V15, 200, b\nincrement V121\nb:\nsubtract V102, V101\nstopObjectCode",
	     nullptr,
	     {},
	     globals({{100, 5}, {101, 0}, {102, 9}, {110, 300}, {15, 40}}),
	     0},
	    {"stack code: the budget runs out in a loop",
	     "top:\nwordVarInc V100\npushByte 1\nif top",
	     nullptr,
	     {},
	     [](QuarnEngine &vm) { vm._opcodeBudget = 52; },
	     6},
	    {"stack code: push, push and operator run as one, with the store or the jump after them",
	     "pushWordVar V100\npushByte 3\nadd\nwriteWordVar V101\npushByteVar 100\npushWord -7\nsub\nwriteByteVar 102\n"
	     "pushWordVar L1\npushWordVar L2\nmul\nwriteWordVar L3\npushWordVar V103\npushByte 1\nadd\nwriteWordVar B9\n"
	     "pushWordVar V100\npushByte 5\neq\nwriteWordVar V104\npushWordVar V100\npushByte 5\nneq\nwriteWordVar V105\n"
	     "pushWordVar V100\npushByte 4\ngt\nwriteWordVar V106\npushWordVar V100\npushByte 4\nlt\nwriteWordVar V107\n"
	     "pushWordVar V100\npushByte 5\nle\nwriteWordVar V108\npushWordVar V100\npushByte 6\nge\nwriteWordVar V109\n"
	     "pushByte 0\npushWordVar V100\nland\nwriteWordVar V110\npushByte 0\npushWordVar V100\nlor\nwriteWordVar V111\n"
	     "pushByte 6\npushByte 3\nband\nwriteWordVar V112\npushByte 6\npushByte 3\nbor\nwriteWordVar V113\n"
	     "pushWordVar V100\npushByte 9\nlt\nif a\nwordVarInc V120\na:\npushWordVar V100\npushByte 9\ngt\nif b\n"
	     "wordVarInc V121\nb:\npushByte 9\npushWordVar V100\nlt\nifNot c\nwordVarInc V122\nc:\npushByte 9\n"
	     "pushWordVar V100\ngt\nifNot d\nwordVarInc V123\nd:\npushByte 2\npushByte 3\nbor\ndup\nwriteWordVar V124\n"
	     "pushByte 2\npushByte 3\nband\nstopObjectCode",
	     nullptr,
	     {},
	     stackCode({{100, 5}, {103, INT32_MAX}}),
	     6},
	    {"stack code: a run as one gives way where an instruction would not run as a form",
	     "pushByte 1\npushByte 2\npushByte 3\nadd\nwriteWordVar V100\npushByte 7\npushByte 2\ndiv\nwriteWordVar V101\n"
	     "pushWordVar V100\npushByte 2\nadd\nwriteWordVar V37\npushByte 1\npushWordVar L21\nadd\nwriteWordVar V102\n"
	     "stopObjectCode",
	     nullptr,
	     {},
	     stackCode({}),
	     6},
	    {"stack code: a store past the variables after an operator",
	     "pushByte 1\npushByte 2\nadd\nwriteWordVar V800\nstopObjectCode",
	     nullptr,
	     {},
	     stackCode({}),
	     6},
	    {"stack code: a jump past the end after a compare",
	     "pushByte 1\npushByte 1\neq\nif 100\nstopObjectCode",
	     nullptr,
	     {},
	     stackCode({}),
	     6},
	    {"stack code: room for the two pushes", kPushTwice, nullptr, {}, stackCode({}, 254), 6},
	    {"stack code: room for one push", kPushTwice, nullptr, {}, stackCode({}, 255), 6},
	    // Budgets that end at each instruction of the loop.
	    {"stack code: the budget runs out in a run as one (1)", kAddLoop, nullptr, {}, budget(51), 6},
	    {"stack code: the budget runs out in a run as one (2)", kAddLoop, nullptr, {}, budget(52), 6},
	    {"stack code: the budget runs out in a run as one (3)", kAddLoop, nullptr, {}, budget(53), 6},
	    {"stack code: the budget runs out in a run as one (4)", kAddLoop, nullptr, {}, budget(54), 6},
	    {"stack code: the budget runs out in a run as one (5)", kAddLoop, nullptr, {}, budget(55), 6},
	};
	for (const Row &row : rows) {
		// Names the row in each failure below, since the line number alone would be the same for
		// all of them.
		SCOPED_TRACE(row.name);
		// Each call makes and drops its own rig, so the order of the two does not matter to the
		// result.
		const Outcome fast = run(row, true), table = run(row, false);
		// The text must match to the letter, including the number and the range it names, because
		// a form that stops has to report what the handler would.
		EXPECT_EQ(fast.fatal, table.fatal);
		// The checks are EXPECT, not ASSERT, so one row shows all the parts in which it differs
		// and the later rows still run.
		const QuarnTest::MachineState &f = fast.state, &t = table.state;
		EXPECT_EQ(f.vars, t.vars);
		EXPECT_EQ(f.locals, t.locals);
		EXPECT_EQ(f.stack, t.stack);
		EXPECT_EQ(f.bits, t.bits);
		EXPECT_EQ(f.slots, t.slots);
		// The place in the code where the run stopped. After a fatal error it tells whether a form
		// had read as many operand bytes as the handler had.
		EXPECT_EQ(f.pointer, t.pointer);
		EXPECT_EQ(f.opcode, t.opcode);
		EXPECT_EQ(f.resultVar, t.resultVar);
		// A form that runs several instructions as one still has to charge the budget for each of
		// them; the other fields could agree while this one does not.
		EXPECT_EQ(f.budget, t.budget);
		// Variables bound to a setting are kept in the configuration, so a form that wrote the
		// plain array instead would be caught here as well as in the variables.
		EXPECT_EQ(f.subtitles, t.subtitles);
		EXPECT_EQ(f.talkspeed, t.talkspeed);
	}
}

// Shared by the tests that look at one engine over several runs. Here the state carries over from
// one runScript to the next, unlike in run().
class FastFormsOnV5 : public testing::Test {
protected:
	// Declared first, so the level is lowered before the rig is built and restored only after the
	// rig is gone.
	NoTraces quiet;
	ScriptRig rig{5};
	// Must stay below rig: members are initialised in order of declaration, and this one refers to
	// the engine the rig owns.
	QuarnEngine &vm = rig.vm();
};

// Spot values of the rows above, so that both routes cannot be wrong alike.
TEST_F(FastFormsOnV5, SpotResults) {
	// isLess falls through once 299 is below V100, so the loop ends with V100 at 300. V101 has by
	// then taken in 1 + 2 + ... + 300, which is 45150.
	setScript(rig, 1, "top:\nincrement V100\nadd V101, V100\nisLess V100, 299, top\nstopObjectCode");
	vm.runScript(1, false, false, nullptr);
	EXPECT_EQ(vm._quarnVars[100], 300);
	EXPECT_EQ(vm._quarnVars[101], 300 * 301 / 2);

	// Cut to 16 bits this is 5, so isEqual holds and V120 is incremented; a compare of the whole
	// value would see 65541 and jump.
	vm._quarnVars[100] = 0x10005;
	setScript(rig, 1, "isEqual V100, 5, a\nincrement V120\na:\nequalZero V100, b\nincrement V121\nb:\nstopObjectCode");
	vm.runScript(1, false, false, nullptr);
	EXPECT_EQ(vm._quarnVars[120], 1) << "16-bit compare";
	EXPECT_EQ(vm._quarnVars[121], 0) << "32-bit zero test";

	const std::string err = rig.expectFatal([&] {
		setScript(rig, 1, "move V100, 1\nmove V900, 1\nstopObjectCode");
		vm.runScript(1, false, false, nullptr);
	});
	// The range names the last valid index, so 800 variables give 0 to 799.
	EXPECT_TRUE(contains(err, "variable (writing) 900 is out of bounds (0,799)")) << err;
	// The move before the failing one replaced the 0x10005 from above: an error stops the script
	// where it happens and does not undo what ran.
	EXPECT_EQ(vm._quarnVars[100], 1);
}

// The one rule each instruction has, which both routes call: the edges where a second copy
// would most likely differ (wrapping, the 16-bit compares, the zero tests on the whole value).
TEST(InstructionRules, WrapAndCompareAtTheEdges) {
	// Calls the rules directly, without rig or script. The compares take the variable first and
	// the value second: isLess(5, 4) asks whether 4 is below 5. The casts stand for the cut to 16
	// bits: 0x18000 becomes -32768 and so equals it. The zero tests get 0x10000, whose low half is
	// 0, and must still call it nonzero. land gets 2 and 4, which share no bit, so a bitwise and
	// would give 0 in place of 1.
	const struct {
		const char *name;
		int32 got, want;
	} rows[] = {
	    {"add wraps", Rule::add(INT32_MAX, 1), INT32_MIN},
	    {"subtract wraps", Rule::subtract(INT32_MIN, 1), INT32_MAX},
	    {"increment wraps", Rule::increment(INT32_MAX, 7), INT32_MIN},
	    {"decrement wraps", Rule::decrement(INT32_MIN, 7), INT32_MAX},
	    {"move takes the value", Rule::move(5, -3), -3},
	    {"isLess: value below variable", Rule::isLess((int16)0x10005, 4), 1},
	    {"isGreaterEqual on equal", Rule::isGreaterEqual(-2, -2), 1},
	    {"isNotEqual on 16 bits", Rule::isNotEqual((int16)0x18000, -32768), 0},
	    {"equalZero on the whole value", Rule::equalZero(0x10000), 0},
	    {"notEqualZero on the whole value", Rule::notEqualZero(0x10000), 1},
	    {"times wraps", Rule::times(0x10000, 0x10000), 0},
	    {"minus: first pushed less last", Rule::minus(10, 3), 7},
	    {"lt: first pushed below last", Rule::lt(2, 3), 1},
	    {"land of two truths", Rule::land(2, 4), 1},
	    {"band", Rule::band(6, 3), 2},
	    {"not of a truth", Rule::logicalNot(-1), 0},
	    {"if jumps on a truth", Rule::ifJumps(-1), 1},
	    {"ifNot jumps on zero", Rule::ifNotJumps(0), 1},
	};
	for (const auto &r : rows)
		EXPECT_EQ(r.got, r.want) << r.name;
}

// A game's correction lives in its handler: a game that has one keeps the handler for that
// instruction where a form could run (here with code after it).
TEST(FastForms, GamesWithACorrectionKeepTheHandler) {
	NoTraces quiet;
	// In each row the plain instruction would leave another value in `var` than `expected`. Adding
	// 1 to V248 would give 1, not 0. V4 at 37 is not 29, so the plain test would skip the move
	// that must run. With V101 at 0, the plain isLessEqual against -256 would hold and let the
	// move run that must be skipped.
	const struct {
		const char *name;
		int version;
		byte id;
		Common::Platform platform;
		int enhancements, slot;
		const char *source;
		std::function<void(QuarnEngine &)> setup;
		int var, expected;
	} rows[] = {
	    {"monkey: the count of room 35", 5, GID_MONKEY, Common::kPlatformDOS, 0x80, 210, "add V248, 1\nmove V100, 1",
	     [](QuarnEngine &vm) { vm._currentRoom = 35; }, 248, 0},
	    {"loom v4: the notes of the draft", 4, GID_LOOM, Common::kPlatformDOS, 0, 210, "add L0, 138\nmove V100, L0",
	     [](QuarnEngine &vm) { vm._currentRoom = 20; }, 100, 145},
	    {"monkey ega: the room test of script 120", 5, GID_MONKEY_EGA, Common::kPlatformDOS, 0x1, 120,
	     "isEqual V4, 29, skip\nmove V100, 1\nskip:", [](QuarnEngine &vm) { vm._quarnVars[4] = 37; }, 100, 1},
	    {"monkey2: any sound card passes", 5, GID_MONKEY2, Common::kPlatformDOS, 0, 1,
	     "isEqual V48, 5, skip\nmove V100, 1\nskip:", [](QuarnEngine &vm) { vm._quarnVars[48] = 3; }, 100, 1},
	    {"indy3 fm-towns: the test that always jumps", 5, GID_INDY3, Common::kPlatformFMTowns, 0x1, 203,
	     "isLessEqual V101, -256, skip\nmove V100, 1\nskip:", [](QuarnEngine &vm) { vm._currentRoom = 70; }, 100, 0},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		ScriptRig rig(row.version, 0, row.id, row.platform, row.enhancements);
		QuarnEngine &vm = rig.vm();
		// The corrections look at the script number, and the rows use numbers up to 210; both
		// counts at 1000 keep these within range.
		vm._numGlobalScripts = vm._numScripts = 1000;
		row.setup(vm);
		// The stop goes on here, so a row may end with its label `skip:` and still have an
		// instruction to jump to. setScript adds room behind it, so it is not a lack of room that
		// keeps the forms away.
		setScript(rig, row.slot, std::string(row.source) + "\nstopObjectCode");
		EXPECT_EQ(rig.expectFatal([&] { vm.runScript(row.slot, false, false, nullptr); }), "");
		EXPECT_EQ(vm._quarnVars[row.var], row.expected);
	}
}

// The harness binds its hook over a handler; the form bound with that handler must go too.
TEST_F(FastFormsOnV5, ABoundHandlerReplacesTheForm) {
	// Counts the calls, because an unchanged variable alone would not prove that the hook ran.
	int calls = 0;
	rig.harness().bindOpcodeHook(0x46);
	rig.harness().opcodeHook = [&] {
		++calls;
		// The hook stands in for the whole instruction, so it has to read the variable's word
		// itself. Left unread, the byte 0x64 of V100 would be taken for the next opcode.
		vm.fetchScriptWord();
	};
	// Checked before the script runs: binding alone must drop the form, without waiting for a turn
	// to begin.
	EXPECT_EQ(vm._opcodes[0x46].proc.form(), 0);
	setScript(rig, 1, "increment V100\nincrement V100\nstopObjectCode");
	vm.runScript(1, false, false, nullptr);
	EXPECT_EQ(calls, 2);
	// Still 0, since the hook does not increment. A form left in the table would have made it 2.
	EXPECT_EQ(vm._quarnVars[100], 0);
}

// A rig whose opcode 0x2F runs the test's hook: an instruction without a form among forms.
class FastFormsAroundAHook : public FastFormsOnV5 {
protected:
	// Bound before each test body, which then gives the hook its action through onHook. In the
	// scripts below 0x2F stands alone without operands, so the actions must not fetch anything
	// from the code.
	void SetUp() override { rig.harness().bindOpcodeHook(0x2F); }
	void onHook(std::function<void()> hook) { rig.harness().opcodeHook = std::move(hook); }
};

// Between two runs of forms the hook's instruction rewrites code that ran before or moves it.
TEST_F(FastFormsAroundAHook, CodeRewrittenOrMovedBetweenInstructionsIsReadAsItStands) {
	// top: add V100, 1 / hook / increment V101 / isLess V101, 5, top / stop
	rig.setScriptBytes(1, {0x5A, 0x64, 0x00, 0x01, 0x00, 0x2F, 0x46, 0x65, 0x00, 0x44, 0x65, 0x00, 0x04, 0x00, 0xF0,
	                       0xFF, 0x00, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0});
	// The script base points at the resource header, while the bytes given above start after it.
	// The add is the first instruction, with its opcode at 0, its variable at 1 and 2 and its
	// value from 3, so header + 3 is the low byte of that value.
	const size_t header = (size_t)vm._resourceHeaderSize;
	int calls = 0;
	// The hook runs after the add of its round. A change made in call 2 therefore shows from round
	// 3, and the move in call 4 is first met by the increment right after it.
	onHook([&] {
		++calls;
		if (calls == 2) // the add's value, in place
			const_cast<byte *>(vm._scriptBase)[header + 3] = 10;
		if (calls == 4) // the code moves; the old copy is freed
			rig.code().expire(WIO_GLOBAL, 1);
	});
	vm.runScript(1, false, false, nullptr);
	// The jump offset of -16 leads from the end of isLess back to the first byte. The loop ends
	// when 4 is below V101, so after five rounds.
	EXPECT_EQ(calls, 5);
	// Rounds 1 and 2 add the old value and rounds 3 to 5 the new one, 32 in all. Round 5 runs from
	// the moved code, which must still hold the rewritten byte. A value remembered from the first
	// reading would give 5.
	EXPECT_EQ(vm._quarnVars[100], 1 + 1 + 10 + 10 + 10);
	EXPECT_EQ(vm._quarnVars[101], 5);
}

// A trace turned on inside a turn reaches the instructions after it: the forms give way.
TEST_F(FastFormsAroundAHook, ATraceTurnedOnInsideATurnPrintsFromThere) {
	// The fixture starts with traces off, so the move before the hook has nothing to print; only
	// the add after it runs with the level and the channel turned on.
	onHook([] {
		g_debugLevel = 1;
		DebugMan.enableDebugChannel(4); // VARS
	});
	rig.setScriptBytes(1, {0x1A, 0x64, 0x00, 0x05, 0x00, 0x2F, 0x5A, 0x64, 0x00, 0x03, 0x00, 0x00,
	                       0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0});
	vm.runScript(1, false, false, nullptr);
	// Turned off before the log is read. The fixture's guard restores the level but knows nothing
	// of the channel, which would stay enabled for later tests.
	g_debugLevel = -1;
	DebugMan.disableDebugChannel(4);

	// The script is move V100, 5, then the hook, then add V100, 3. The move's line must be
	// missing, while the add must print its read and its write, two lines together, and the watch
	// line once.
	int before = 0, after = 0, watch = 0;
	for (const TestSupport::LogLine &line : rig.harness().system().logLines()) {
		before += contains(line.text, "writeVar(100, 5)");
		after += contains(line.text, "readvar(100)") + contains(line.text, "writeVar(100, 8)");
		watch += contains(line.text, "vars[100] = 8 (via script-1)");
	}
	EXPECT_EQ(vm._quarnVars[100], 8);
	EXPECT_EQ(before, 0);
	EXPECT_EQ(after, 2);
	EXPECT_EQ(watch, 1) << "a new engine watches every variable";
}

// The forms' table of plain variables follows the roles and the variable count.
TEST_F(FastFormsOnV5, RolesAndTheVariableCountAreFollowedBetweenTurns) {
	// The same code runs twice, first with V50 as a plain variable and then with the text speed in
	// it, so only the change of role can make the difference.
	setScript(rig, 1, "move V50, 3\nstopObjectCode");
	vm.runScript(1, false, false, nullptr);
	EXPECT_EQ(vm._quarnVars[50], 3);

	// Set to a value the script cannot leave by accident, so that the check below proves a write.
	ConfMan.setInt("talkspeed", 0);
	vm._currentRoom = 3;
	// Changed on the engine directly, between two runs. A table built once at the start would
	// still call 50 plain and store the 3 there without touching the setting.
	vm.VAR_CHARINC = 50;
	vm.runScript(1, false, false, nullptr);
	// The 3 from the script becomes 6 * 255 / 9 = 170, counted down from 9 and scaled to 255.
	EXPECT_EQ(ConfMan.getInt("talkspeed"), 6 * 255 / 9) << "the text speed now lives in 50";

	// Nothing has been stored in V51, so a plain read would give 0. The 1 can only come from the
	// setting, with subtitles off.
	vm.VAR_NOSUBTITLES = 51;
	ConfMan.setBool("subtitles", false);
	setScript(rig, 1, "move V100, V51\nstopObjectCode");
	vm.runScript(1, false, false, nullptr);
	EXPECT_EQ(vm._quarnVars[100], 1) << "read from the setting";

	// The array keeps its size and only the count shrinks, so a form with an old limit would write
	// V40 without complaint. V39 is now the last index that may be written.
	vm._numVariables = 40;
	setScript(rig, 1, "move V39, 1\nmove V40, 1\nstopObjectCode");
	const std::string err = rig.expectFatal([&] { vm.runScript(1, false, false, nullptr); });
	EXPECT_TRUE(contains(err, "variable (writing) 40 is out of bounds (0,39)")) << err;
	EXPECT_EQ(vm._quarnVars[39], 1);
	// Put back so that the engine is taken down with the count it was built with.
	vm._numVariables = 800;
}

} // namespace

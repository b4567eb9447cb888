// The version-5 control, test and arithmetic instructions on the script rig: their edge
// cases as rows, the bad input they must stop at, and every game correction twice, once with
// its conditions met and once with its enhancement off (or its condition missed).

#include "script_rig.h"
#include "script_v5_rows.h"

#include "common/config-manager.h"
#include "engines/quarn/quarn_v2.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

using QuarnTest::ScriptRig;
using namespace Quarn;

namespace {

// Plain substring search, so tests can name a fragment of a message instead of its full text. An
// empty part matches whatever the text is, so a row that left its message blank would pass for
// nothing.
bool contains(const std::string &text, const std::string &part) {
	return text.find(part) != std::string::npos;
}

// Hands the script text, its number and optional arguments to the rig and returns what it returns.
// The tests here take "" as a run that met no fatal error, and otherwise look for a fragment of
// the error text.
std::string runAs(ScriptRig &rig, int number, const std::string &source, const int *args = nullptr) {
	return rig.runAs(number, source, args);
}

void prepare(ScriptRig &rig) {
	rig.prepareActorsAndObjects();
}

// Reads the variable table directly, with no bounds check, so n must be a valid index. The table
// ends at 799, as the setVarRange case below shows.
int var(ScriptRig &rig, int n) {
	return rig.vm()._quarnVars[n];
}

// ---- Arithmetic and assignment ----

struct ArithRow {
	const char *source;
	int expected; // of V100
	// Stored in V101 before the script runs. Rows use it for operands such as INT_MAX; a row that
	// does not read V101 leaves it 0.
	int preset101;
};

TEST(ScriptV5Arith, ResultsWrapAndTruncate) {
	// In an expression, sub:1 pushes an operand, sub:2 to sub:5 add, subtract, multiply and divide
	// the top two values, and sub:6 runs a nested instruction and pushes its result. The left
	// operand is the one pushed first. The row with V101 = 6 pushes 6 and 3, multiplies to 18,
	// pushes 2 and adds to 20. Division truncates towards zero, so -7 / 2 is -3.
	const ArithRow rows[] = {
	    {"move V100, 10\nsubtract V100, 3", 7, 0},
	    {"expression r:V100, sub:1, W:10, sub:1, W:3, sub:3, end", 7, 0},
	    {"expression r:V100, sub:1, W:7, sub:1, W:2, sub:5, end", 3, 0},
	    {"expression r:V100, sub:1, W:-7, sub:1, W:2, sub:5, end", -3, 0},
	    {"expression r:V100, sub:1, W:V101, sub:1, W:3, sub:4, sub:1, W:2, sub:2, end", 20, 6},
	    {"move V100, -7\ndivide V100, 2", -3, 0},
	    {"move V100, 12\nand V100, 10", 8, 0},
	    {"move V100, 12\nor V100, 3", 15, 0},
	    {"move V100, 0\ndecrement V100", -1, 0},
	    {"move V100, 6\nmultiply V100, -7", -42, 0},
	    // Signed 32-bit values wrap.
	    {"move V100, V101\nincrement V100", INT_MIN, INT_MAX},
	    {"move V100, V101\nadd V100, 1", INT_MIN, INT_MAX},
	    {"move V100, V101\ndecrement V100", INT_MAX, INT_MIN},
	    {"move V100, V101\nmultiply V100, 2", -2, INT_MAX},
	    // The one quotient that does not fit wraps to itself.
	    {"move V100, V101\ndivide V100, -1", INT_MIN, INT_MIN},
	    {"expression r:V100, sub:1, W:V101, sub:1, W:-1, sub:5, end", INT_MIN, INT_MIN},
	    {"getRandomNr V100, 0", 0, 0},
	    {"getRandomNr V100, V101", 0, -5}, // a negative bound has nothing above 0
	    // A nested instruction leaves its result in variable 0.
	    {"expression r:V100, sub:1, W:4, sub:6, b:0x1A, w:0, w:5, sub:2, end", 9, 0},
	};
	for (const ArithRow &row : rows) {
		SCOPED_TRACE(row.source);
		ScriptRig rig(5);
		rig.vm()._quarnVars[101] = row.preset101;
		// A marker that no row expects. Without it, the rows whose result is 0 would pass even if
		// the instruction never wrote V100.
		rig.vm()._quarnVars[100] = 12345;
		EXPECT_EQ(runAs(rig, 1, std::string(row.source) + "\nstopObjectCode"), "");
		EXPECT_EQ(var(rig, 100), row.expected);
	}
}

TEST(ScriptV5Arith, SetVarRangeWritesConsecutiveVariables) {
	// The @0xA6 form is fed 16-bit values and the plain form single bytes. Bytes are taken as
	// unsigned, so 200 and 255 stay positive, while the word -1 keeps its sign.
	ScriptRig rig(5);
	EXPECT_EQ(runAs(rig, 1,
	                "setVarRange@0xA6 r:V100, b:3, w:1, w:-1, w:0x7FFF\n"
	                "setVarRange r:V110, b:2, b:200, b:255\n"
	                "setVarRange r:V120, b:0\nmove V121, 9\nstopObjectCode"),
	          "");
	EXPECT_EQ(var(rig, 100), 1);
	EXPECT_EQ(var(rig, 101), -1);
	EXPECT_EQ(var(rig, 102), 0x7FFF);
	EXPECT_EQ(var(rig, 110), 200);
	EXPECT_EQ(var(rig, 111), 255);
	EXPECT_EQ(var(rig, 120), 0) << "a count of 0 writes nothing";
	EXPECT_EQ(var(rig, 121), 9) << "and the next instruction follows the count";
}

TEST(ScriptV5Arith, BadInputIsFatal) {
	// The scripts need no stopObjectCode, since the fatal error has to end them first. In the
	// underflow row the add comes with nothing on the value stack. In the last row the first two
	// bytes go to V798 and V799, and the third would go to index 800, one past the table.
	const struct {
		const char *source;
		const char *message;
	} rows[] = {
	    {"move V100, 1\ndivide V100, 0", "Divide by zero"},
	    {"expression r:V100, sub:1, W:1, sub:1, W:0, sub:5, end", "Divide by zero"},
	    {"expression r:V100, sub:2, end", "Value stack underflow"},
	    // A nested instruction that gives up the slot leaves nowhere to go on from.
	    {"expression r:V100, sub:1, W:1, sub:6, b:0x80, end", "left the script"},
	    {"expression r:V100, sub:1, W:1, sub:6, b:0x00, end", "left the script"},
	    // The list ends with the code, before its end mark.
	    {"expression r:V100, sub:1, W:1", "beyond the end"},
	    {"setVarRange r:V798, b:3, b:1, b:2, b:3", "out of bounds"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.source);
		ScriptRig rig(5);
		const std::string err = runAs(rig, 1, row.source);
		EXPECT_TRUE(contains(err, row.message)) << err;
		// Pins where the error strikes: V799 already holds the second value, so the range is
		// checked at each write and not once before the first.
		if (contains(row.source, "V798"))
			EXPECT_EQ(var(rig, 799), 2) << "the writes inside the table happened, none beyond";
	}
}

TEST(ScriptV5Arith, ANestedJumpBackIntoTheExpressionCountsAgainstTheBudget) {
	ScriptRig rig(5);
	// Small, so that the loop ends at once. The jump offset 0xFFFC is -4, the length of sub:6, the
	// 0x18 opcode and its two-byte offset, which brings the script back to the same sub:6.
	rig.vm()._opcodeBudget = 100;
	// The nested jumpRelative lands on its own sub:6 again, for ever.
	const std::string err = runAs(rig, 1, "expression r:V100, sub:1, W:1, sub:6, b:0x18, w:0xFFFC, end");
	EXPECT_TRUE(contains(err, "Instruction budget spent")) << err;
}

TEST(ScriptV5Arith, EveryElementOfAnExpressionCountsAgainstTheBudget) {
	// The fuzz input's form: a long list of additions, then nested instructions that count the
	// passes in V200 and jump back to its start. Counted once a pass, the 20,000 instructions
	// of the budget ran the list 10,000 times (2 s); counted an element at a time, at most
	// 20,000 elements run.
	ScriptRig rig(5);
	// The nested increment and jump are two instructions a pass, so a budget that counted
	// instructions alone would allow 20000 / 2 = 10000 passes.
	rig.vm()._opcodeBudget = 20000;
	std::string list;
	// Each round adds four bytes and two elements: 240 bytes and 120 elements in all. The closing
	// jump of 0xFF06, or -250, goes back over these 240 and the 9 bytes of the nested part, then
	// one more, to the sub:2 in front of the list. Changing the number of rounds means changing
	// that offset and the 124 below.
	for (int i = 0; i < 60; ++i)
		list += "sub:1, W:1, sub:2, ";
	const std::string err = runAs(rig, 1,
	                              "expression r:V100, sub:1, W:1, sub:1, W:1, sub:2, " + list +
	                                  "sub:6, b:0x46, w:200, sub:2, sub:6, b:0x18, w:0xFF06, end");
	// The budget has to be what ends the run. Each pass begins and ends with two values on the
	// stack, so the stack neither grows nor runs dry however long it goes on.
	EXPECT_TRUE(contains(err, "Instruction budget spent")) << err;
	// Guards against a script that failed early for some other reason and would satisfy the upper
	// bound with hardly a pass made.
	EXPECT_GT(var(rig, 200), 100) << "the passes ran";
	// A pass is the leading sub:2, the 120 elements of the list, the nested increment, a sub:2 and
	// the nested jump: 124. The budget allows 20000 / 124 = 161 whole passes, and the 1 covers a
	// last pass that was cut short after its increment.
	EXPECT_LE(var(rig, 200), 20000 / 124 + 1) << "124 elements a pass";
}

TEST(ScriptV5Arith, ANestedJumpBackIntoTheExpressionStillHearsTheQuit) {
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	// About four million elements, far more than should run before the waiting quit event is
	// noticed. If it were not noticed, the budget error would replace the empty result expected
	// below.
	vm._opcodeBudget = 1 << 22; // a regression stops here instead of hanging
	Common::Event quit;
	quit.type = Common::EVENT_QUIT;
	rig.harness().events().pushEvent(quit);
	// Two values, then for ever: add them, and a nested jump back to the add, which pushes one.
	EXPECT_EQ(
	    runAs(rig, 1, "move V99, 1\nexpression r:V100, sub:1, W:1, sub:1, W:1, sub:2, sub:6, b:0x18, w:0xFFFB, end"),
	    "");
	// 0xFF means that no script is current: the interpreter has left the script in an orderly way
	// instead of abandoning it halfway.
	EXPECT_EQ(vm._currentScript, 0xFF);
	// The slot is still alive and is rewound to the start of the expression, so a later run would
	// evaluate it afresh and not from the middle with an empty stack. The offset is 8 for where
	// the code starts plus 5 for the move (opcode, two-byte variable, two-byte value).
	EXPECT_EQ(vm._slots[1].status, ssRunning);
	EXPECT_EQ(vm._slots[1].offset, 8u + 5u) << "at the expression's opcode byte";
	EXPECT_EQ(rig.harness().events().pending(), 1u) << "seen, not taken: the frame loop's poll takes it";
}

// ---- Tests ----

TEST(ScriptV5Arith, TestsCompareTheValueWithTheVariable) {
	// The literal stands on the left of the comparison: "isGreater V101, 5" asks whether 5 > V101,
	// so it holds for 3 and not for 5. A test that holds falls through to the next instruction and
	// one that fails jumps to its label. Comparisons with a literal use the low 16 bits, so
	// 0x10005 equals 5, but the zero tests use all 32, so 0x10000 is not zero.
	const struct {
		const char *test;
		int value; // of V101
		bool fallsThrough;
	} rows[] = {
	    {"isEqual V101, 5", 0x10005, true}, // 16-bit comparison
	    {"isEqual V101, 5", 6, false},        {"isNotEqual V101, 5", 6, true},
	    {"isNotEqual V101, 5", 5, false},     {"equalZero V101", 0x10000, false}, // 32-bit test
	    {"equalZero V101", 0, true},          {"notEqualZero V101", 0x10000, true},
	    {"notEqualZero V101", 0, false},      {"isGreater V101, 5", 3, true},
	    {"isGreater V101, 5", 5, false},      {"isGreaterEqual V101, 5", 5, true},
	    {"isGreaterEqual V101, 5", 6, false}, {"isLess V101, 3", 5, true},
	    {"isLess V101, 5", 5, false},         {"isLessEqual V101, 5", 5, true},
	    {"isLessEqual V101, 6", 5, false},    {"isLessEqual V101, -1", 0xFFFF, true}, // 0xFFFF is -1 in 16 bits
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(std::string(row.test) + " with " + std::to_string(row.value));
		ScriptRig rig(5);
		rig.vm()._quarnVars[101] = row.value;
		// The move sits between the test and its label, so V100 becomes 1 only when the test falls
		// through, and keeps its starting 0 when it jumps.
		EXPECT_EQ(runAs(rig, 1, std::string(row.test) + ", skip\nmove V100, 1\nskip:\nstopObjectCode"), "");
		EXPECT_EQ(var(rig, 100), row.fallsThrough ? 1 : 0);
	}
}

TEST(ScriptV5Control, LoopsAndBackwardJumps) {
	// The loop goes back as long as 10 < V100 is false. It therefore runs once more at 10 and
	// leaves at 11.
	ScriptRig rig(5);
	EXPECT_EQ(runAs(rig, 1,
	                "move V100, 0\nmove V101, 0\n"
	                "again:\nincrement V100\nadd V101, V100\nisLess V100, 10, again\n"
	                "jumpRelative done\nmove V101, -1\ndone:\nstopObjectCode"),
	          "");
	// isLess falls through once the variable is above the value.
	EXPECT_EQ(var(rig, 100), 11);
	// The sum of 1 to 11. A forward jump that failed to skip the move before "done" would leave -1
	// here instead.
	EXPECT_EQ(var(rig, 101), 66);
}

// ---- Control ----

TEST(ScriptV5Control, StartScriptFlagsFromTheOpcode) {
	// All four forms start the same script and differ in two opcode bits: 0x20 makes it freeze
	// resistant and 0x40 makes it recursive. The arguments must arrive whichever bits are set.
	const struct {
		const char *form;
		bool freezeResistant, recursive;
	} rows[] = {{"startScript@0x0A", false, false},
	            {"startScript@0x2A", true, false},
	            {"startScript@0x4A", false, true},
	            {"startScript@0x6A", true, true}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.form);
		ScriptRig rig(5);
		// A script that breaks for ever keeps its slot, so the flags and locals can still be read
		// after the starting script has ended.
		rig.setScript(2, "top:\nbreakHere\njumpRelative top");
		EXPECT_EQ(runAs(rig, 1, std::string(row.form) + " 2, [7, 8]\nstopObjectCode"), "");
		// The starting script has slot 1, so the started one gets slot 2. Locals are kept by slot
		// and not by script number; here both happen to be 2.
		const ScriptSlot &s = rig.vm()._slots[2];
		EXPECT_EQ(s.number, 2);
		EXPECT_EQ(s.status, ssRunning);
		EXPECT_EQ(s.freezeResistant, row.freezeResistant);
		EXPECT_EQ(s.recursive, row.recursive);
		EXPECT_EQ(rig.vm()._localVars[2][0], 7);
		EXPECT_EQ(rig.vm()._localVars[2][1], 8);
	}
}

TEST(ScriptV5Control, ChainStopAndRunningQueries) {
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	// Chaining hands the slot and its flags over; the chained-from script never resumes.
	rig.setScript(2, "move V101, L0\nisScriptRunning V102, 1\nstopObjectCode");
	// The move after chainScript must never run. Script 2 receives 41 as its first local and
	// copies it to V101.
	rig.setScript(3, "chainScript 2, [41]\nmove V103, 1\nstopObjectCode");
	// Not 0, so that the 0 expected below proves that the query wrote its answer.
	vm._quarnVars[102] = -1;
	EXPECT_EQ(runAs(rig, 4, "startScript@0x2A 3, []\nstopObjectCode"), "");
	EXPECT_EQ(var(rig, 101), 41);
	EXPECT_EQ(var(rig, 102), 0);
	EXPECT_EQ(var(rig, 103), 0);

	// stopScript 0 stops the running script itself.
	EXPECT_EQ(runAs(rig, 5, "stopScript 0\nmove V104, 1\nstopObjectCode"), "");
	EXPECT_EQ(var(rig, 104), 0);
	EXPECT_FALSE(vm.isScriptRunning(5));

	// Another script is stopped by number.
	rig.setScript(6, "top:\nbreakHere\njumpRelative top");
	// Started from outside and never ending, so it is still running when script 7 comes to query
	// it, stop it and query it again.
	vm.runScript(6, false, false, nullptr);
	EXPECT_TRUE(vm.isScriptRunning(6));
	EXPECT_EQ(runAs(rig, 7, "isScriptRunning V105, 6\nstopScript 6\nisScriptRunning V106, 6\nstopObjectCode"), "");
	EXPECT_EQ(var(rig, 105), 1);
	EXPECT_EQ(var(rig, 106), 0);
}

TEST(ScriptV5Control, DelaysAndFreezes) {
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	// The three bytes are the delay, lowest first: 0x002710 is 10000. The script pauses straight
	// after the instruction, so the move waits for the delay to run out.
	EXPECT_EQ(runAs(rig, 1, "delay 0x10, 0x27, 0x00\nmove V100, 1\nstopObjectCode"), "");
	const ScriptSlot &s = vm._slots[1];
	EXPECT_EQ(s.delay, 10000);
	EXPECT_EQ(s.status, ssPaused);
	EXPECT_EQ(var(rig, 100), 0);
	// Brings the counter to exactly 0, which is not yet enough. The pause ends at -1, so a delay
	// of 10000 lasts 10001 steps.
	vm.decreaseScriptDelay(10000);
	EXPECT_EQ(s.status, ssPaused) << "the delay ends below 0";
	vm.decreaseScriptDelay(1);
	// Counting down only makes the slot runnable again. The script goes on, from the move after
	// the delay, when the scripts are next run.
	vm.runAllScripts();
	EXPECT_EQ(var(rig, 100), 1);

	vm._quarnVars[110] = 3;
	// The first script has ended and freed slot 1, so this one takes it over and stays there
	// paused.
	EXPECT_EQ(runAs(rig, 2, "delayVariable V110\nstopObjectCode"), "");
	EXPECT_EQ(vm._slots[1].delay, 3);

	// With slot 1 still held by the paused script 2, this one lands in slot 2, which the checks
	// below read.
	rig.setScript(3, "top:\nbreakHere\njumpRelative top");
	vm.runScript(3, false, false, nullptr);
	EXPECT_EQ(runAs(rig, 4, "freezeScripts 1\nstopObjectCode"), "");
	// Freezing adds the 0x80 bit on top of the status, so the old status survives underneath and
	// unfreezing just removes the bit.
	EXPECT_EQ(vm._slots[2].status, ssRunning | 0x80);
	EXPECT_EQ(runAs(rig, 4, "freezeScripts 0\nstopObjectCode"), "");
	EXPECT_EQ(vm._slots[2].status, ssRunning);
}

TEST(ScriptV5Control, WaitsRewindToTheirOwnInstruction) {
	// Each row sets up one condition and says whether the wait holds the script. The rows come in
	// pairs around each condition, so a wait that always or never held would fail one of them.
	const struct {
		const char *name;
		const char *wait;
		std::function<void(QuarnEngine &)> setup;
		bool waits;
	} rows[] = {
	    {"actor moving", "wait sub:1, B:5", [](QuarnEngine &vm) { vm._actors[5]->_moving = 1; }, true},
	    {"actor still", "wait sub:1, B:5", [](QuarnEngine &) {}, false},
	    {"no such actor", "wait sub:1, B:40", [](QuarnEngine &) {}, false},
	    {"message", "wait sub:2", [](QuarnEngine &vm) { TVAR(vm, VAR_HAVE_MSG) = 1; }, true},
	    {"no message", "wait sub:2", [](QuarnEngine &) {}, false},
	    {"camera 160 to 167", "wait sub:3",
	     [](QuarnEngine &vm) {
		     vm._camera.curX = 160;
		     // Counted in strips of 8 pixels, 160 to 167 all lie in strip 20, so the camera is
		     // taken to have arrived.
		     vm._camera.destX = 167;
	     },
	     false},
	    {"camera 160 to 168", "wait sub:3",
	     [](QuarnEngine &vm) {
		     vm._camera.curX = 160;
		     // 168 is the first pixel of strip 21, so the camera still has a strip to go.
		     vm._camera.destX = 168;
	     },
	     true},
	    {"sentence queued", "wait sub:4", [](QuarnEngine &vm) { vm.doSentence(3, 10, 0); }, true},
	    {"frozen sentence, its script idle", "wait sub:4",
	     [](QuarnEngine &vm) {
		     vm.doSentence(3, 10, 0);
		     // A frozen sentence does not count as pending by itself. Whether the wait holds then
		     // depends on the sentence script alone, which has no slot in this row.
		     vm._sentence[0].freezeCount = 1;
		     TVAR(vm, VAR_SENTENCE_SCRIPT) = 50;
	     },
	     false},
	    {"frozen sentence, its script running", "wait sub:4",
	     [](QuarnEngine &vm) {
		     vm.doSentence(3, 10, 0);
		     vm._sentence[0].freezeCount = 1;
		     TVAR(vm, VAR_SENTENCE_SCRIPT) = 50;
		     // Only the number is filled in and the slot's status is left alone, so it is the
		     // number that makes the script count as in use.
		     vm._slots[40].number = 50;
	     },
	     true},
	    {"sentence script in use", "wait sub:4",
	     [](QuarnEngine &vm) {
		     TVAR(vm, VAR_SENTENCE_SCRIPT) = 50;
		     // No sentence is queued here, so the sentence script in its slot is by itself enough
		     // to hold the wait.
		     vm._slots[40].number = 50;
	     },
	     true},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		ScriptRig rig(5);
		// Has to come before the row's setup, which may reach into the actors.
		prepare(rig);
		QuarnEngine &vm = rig.vm();
		row.setup(vm);
		// The leading move takes 5 bytes, so the wait does not sit at the very start of the code
		// and a rewind to the start of the script would be told apart from one to the wait.
		EXPECT_EQ(runAs(rig, 1, "move V99, 1\n" + std::string(row.wait) + "\nmove V100, 1\nstopObjectCode"), "");
		EXPECT_EQ(var(rig, 100), row.waits ? 0 : 1);
		if (row.waits) {
			// A holding wait steps back onto itself and gives up its turn, so it is tried again
			// the next time the script runs. The slot stays running and is not paused.
			EXPECT_EQ(vm._slots[1].offset, 8u + 5u) << "at the wait's opcode byte";
			EXPECT_EQ(vm._slots[1].status, ssRunning);
		}
	}
}

TEST(ScriptV5Control, DoSentence) {
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	TVAR(vm, VAR_SENTENCE_SCRIPT) = 6;
	// Never ends, so it is certain to be running when verb 254 has to stop it.
	rig.setScript(6, "top:\nbreakHere\njumpRelative top");
	EXPECT_EQ(runAs(rig, 1, "doSentence 3, 100, 101\ndoSentence 4, 102, 0\nstopObjectCode"), "");
	// doSentence only queues. Both sentences are still on the stack once the script has ended.
	ASSERT_EQ(vm._sentenceNum, 2);
	EXPECT_EQ(vm._sentence[0].verb, 3);
	EXPECT_EQ(vm._sentence[0].objectA, 100);
	EXPECT_EQ(vm._sentence[0].objectB, 101);
	// Follows from the second object: 101 gives a preposition and 0 gives none.
	EXPECT_TRUE(vm._sentence[0].preposition);
	EXPECT_FALSE(vm._sentence[1].preposition);

	// Verb 254 takes no more operands: it clears the stack and stops the sentence script.
	vm.runScript(6, false, false, nullptr);
	// Set to something other than the cleared state, so that the checks below can see verb 254
	// clear it.
	vm._inputCode = 0x8000;
	vm._leftButtonState = 3;
	// 0x19 is doSentence with verb 254, followed directly by 0x1A, a move of 7 to V100, and a
	// stop. If the verb still read its two objects, it would swallow the bytes of the move and
	// V100 would not become 7.
	rig.setScriptBytes(3, {0x19, 254, 0x1A, 100, 0, 7, 0, 0x00});
	EXPECT_EQ(rig.expectFatal([&] { vm.runScript(3, false, false, nullptr); }), "");
	EXPECT_EQ(var(rig, 100), 7) << "the next instruction follows the verb";
	EXPECT_EQ(vm._sentenceNum, 0);
	EXPECT_FALSE(vm.isScriptRunning(6));
	EXPECT_EQ(vm._inputCode, 0) << "the input state is cleared";
	// From 3 to 1: the 2 bit is cleared and the 1 bit stays.
	EXPECT_EQ(vm._leftButtonState, 1);

	// Verb 254 has left the stack empty, so the overflow comes from these seven sentences alone.
	EXPECT_TRUE(contains(runAs(rig, 4,
	                           "doSentence 1, 1, 1\ndoSentence 1, 1, 1\ndoSentence 1, 1, 1\n"
	                           "doSentence 1, 1, 1\ndoSentence 1, 1, 1\ndoSentence 1, 1, 1\n"
	                           "doSentence 1, 1, 1\nstopObjectCode"),
	                     "Sentence stack overflow"));
}

TEST(ScriptV5Control, BadInputIsFatal) {
	// Sub-opcodes 0 and 5 lie just outside the 1 to 4 that wait knows. Script 250 is looked up as
	// a local script of the current room, which has none of that number.
	const struct {
		const char *source;
		const char *message;
	} rows[] = {
	    {"wait sub:5", "o5_wait: unknown subopcode 5"},
	    {"wait sub:0", "o5_wait: unknown subopcode 0"},
	    {"startScript 250, []", "Local script 250 is not in room 1"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.source);
		ScriptRig rig(5);
		const std::string err = runAs(rig, 1, row.source);
		EXPECT_TRUE(contains(err, row.message)) << err;
	}
}

TEST(ScriptV5Control, DebugAndDummy) {
	// debug asks for the main menu only with the value 30001 and only in this game. The value
	// 30000 here and the other game below each miss one of the two conditions.
	ScriptRig marlock(5, 0, GID_DEMAKE);
	EXPECT_EQ(runAs(marlock, 1, "debug 30000\nstopObjectCode"), "");
	EXPECT_EQ(marlock.vm()._mainMenuRequest, 0);
	EXPECT_EQ(runAs(marlock, 1, "debug 30001\nstopObjectCode"), "");
	EXPECT_EQ(marlock.vm()._mainMenuRequest, 1);
	ScriptRig other(5);
	EXPECT_EQ(runAs(other, 1, "debug 30001\ndummy\nstopObjectCode"), "");
	EXPECT_EQ(other.vm()._mainMenuRequest, 0);
	// Neither the ignored debug value nor dummy says anything in this game; in the next one dummy
	// warns once and gives its opcode in decimal.
	EXPECT_TRUE(other.harness().warnings().empty());
	ScriptRig monkey2(5, 0, GID_MONKEY2);
	EXPECT_EQ(runAs(monkey2, 1, "dummy\nstopObjectCode"), "");
	ASSERT_EQ(monkey2.harness().warnings().size(), 1u);
	EXPECT_EQ(monkey2.harness().warnings()[0], "o5_dummy invoked (opcode 167)");
}

// ---- Cutscenes and overrides through their instructions ----

TEST(ScriptV5Control, CutscenesNestToFourAndOverridesResumeAtTheJump) {
	// The breakHere stops the script with all four levels open, so the depth can be checked before
	// the second run closes them again.
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	TVAR(vm, VAR_CUTSCENE_START_SCRIPT) = 20;
	TVAR(vm, VAR_CUTSCENE_END_SCRIPT) = 21;
	rig.setScript(20, "move V110, L0\nstopObjectCode");
	rig.setScript(21, "move V111, L0\nstopObjectCode");
	EXPECT_EQ(runAs(rig, 1,
	                "cutscene [5]\ncutscene [6]\ncutscene [7]\ncutscene [8]\nbreakHere\n"
	                "endCutscene\nendCutscene\nendCutscene\nendCutscene\nstopObjectCode"),
	          "");
	EXPECT_EQ(vm._cutsceneStackPos, 4);
	// The slot keeps count of the levels that it opened itself. It has to be back at 0 by the time
	// the script ends.
	EXPECT_EQ(vm._slots[1].cutsceneOverride, 4);
	EXPECT_EQ(var(rig, 110), 8) << "the start script gets the arguments";
	vm.runAllScripts();
	EXPECT_EQ(vm._cutsceneStackPos, 0);
	// Levels close from the innermost out, so the last to close is the one opened with 5, and its
	// argument is what remains in V111.
	EXPECT_EQ(var(rig, 111), 5) << "the end script gets the level's first argument";

	ScriptRig deep(5);
	// Four levels fit, as shown above, so the fifth is the one that must fail.
	EXPECT_TRUE(contains(runAs(deep, 1, "cutscene []\ncutscene []\ncutscene []\ncutscene []\ncutscene []"),
	                     "Cutscene stack overflow"));
	ScriptRig under(5);
	EXPECT_TRUE(contains(runAs(under, 1, "endCutscene"), "Cutscene stack underflow"));

	// An override skips its jump now; an abort sends the slot to it.
	ScriptRig ov(5);
	QuarnEngine &o = ov.vm();
	// Neither 0 nor 1, so that both the reset by beginOverride and the mark set by the abort show
	// up.
	TVAR(o, VAR_OVERRIDE) = 7;
	// beginOverride 1 notes where the jump after it stands and steps over it, so at first the
	// script runs on to the move to V100 and the break. The abort puts the slot on that jump,
	// which leads past the move to V101. The code at "skipped" must still close the cutscene,
	// because the abort leaves the level open.
	EXPECT_EQ(runAs(ov, 1,
	                "cutscene []\nbeginOverride 1\njumpRelative skipped\nmove V100, 1\nbreakHere\n"
	                "move V101, 1\nskipped:\nbeginOverride 0\nendCutscene\nmove V102, 1\nstopObjectCode"),
	          "");
	EXPECT_EQ(var(ov, 100), 1);
	EXPECT_EQ(TVAR(o, VAR_OVERRIDE), 0);
	EXPECT_EQ(o._slots[1].cutsceneOverride, 1);
	o.abortCutscene();
	EXPECT_EQ(TVAR(o, VAR_OVERRIDE), 1);
	// The noted offset is used up, so a second abort of the same level would find nothing to jump
	// to.
	EXPECT_EQ(o._cutsceneOffset[1], 0u);
	o.runAllScripts();
	EXPECT_EQ(var(ov, 101), 0) << "the rest of the cutscene is skipped";
	EXPECT_EQ(var(ov, 102), 1);
	EXPECT_EQ(o._cutsceneStackPos, 0);
	EXPECT_EQ(o._slots[1].cutsceneOverride, 0);
	EXPECT_EQ(o._slots[1].status, ssDead) << "and the script ended cleanly";

	// Skipping a level without an override point does nothing.
	o._cutsceneStackPos = 1;
	TVAR(o, VAR_OVERRIDE) = 0;
	// The offset of level 1 is 0, which stands for no override point, so VAR_OVERRIDE must stay 0.
	o.abortCutscene();
	EXPECT_EQ(TVAR(o, VAR_OVERRIDE), 0);
}

TEST(ScriptV5Control, CutsceneUnderflowExceptionInFmTownsZak) {
	// The exception holds for script 205 in room 185. Room 184 shows that the same script still
	// fails everywhere the room does not match.
	for (int room : {185, 184}) {
		ScriptRig rig(3, 0x100, GID_ZAK, Common::kPlatformFMTowns);
		// Raised so that 205 is taken as a global script and not looked up among the local scripts
		// of the room.
		rig.vm()._numGlobalScripts = rig.vm()._numScripts = 300;
		rig.vm()._currentRoom = (byte)room;
		const std::string err = runAs(rig, 205, "endCutscene\nstopObjectCode");
		EXPECT_EQ(contains(err, "Cutscene stack underflow"), room != 185) << err;
	}
}

// ---- Game corrections ----

using QuarnTest::Correction;

// After the name come the version, game, platform, features, enhancement bits, script number and
// script text, then the setup and the check. The script number matters, since many corrections act
// in one particular script. Rows with enhancement bits are missed by switching these off; rows
// with 0 there have no such switch, so their setup must spoil a condition itself when met is
// false.
const Correction kCorrections[] = {
    {"loom v3: 207 waits for 98", 3, GID_LOOM, Common::kPlatformDOS, 0x100, 0x8, 1, "startScript 207, []",
     [](ScriptRig &rig, bool) {
	     // Keeps script 98 running for good, so the corrected start of 207 is put off and V100
	     // stays 0. Without the correction 207 runs at once.
	     rig.setScript(98, "top:\nbreakHere\njumpRelative top");
	     rig.vm().runScript(98, false, false, nullptr);
	     rig.setScript(207, "move V100, 1\nstopObjectCode");
     },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(var(rig, 100), met ? 0 : 1); }},
    {"zak fm-towns: no 171", 5, GID_ZAK, Common::kPlatformFMTowns, 0, 0x1, 1, "startScript 171, []",
     [](ScriptRig &rig, bool) { rig.setScript(171, "move V100, 1\nstopObjectCode"); },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(var(rig, 100), met ? 0 : 1); }},
    {"indy3: the IQ script's arguments", 3, GID_INDY3, Common::kPlatformDOS, 0, 0x2, 106, "startScript 125, [5, 6]",
     [](ScriptRig &rig, bool) {
	     rig.setScript(125, "move V100, L0\nmove V101, L1\nstopObjectCode");
	     // The episode's points, which the start merges into the series whatever the arguments.
	     rig.vm()._res->allocResTypeData(Quarn::rtString, 0, 10, Quarn::kResModeDynamic);
	     // All 73 bytes are cleared but for a 7 and a 3, so the sum of the series in V245 must be
	     // 10. The sum and the saved file are checked in both runs, because the merge does not
	     // depend on the correction.
	     byte *episode = rig.vm()._res->createResource(Quarn::rtString, 7, 73);
	     memset(episode, 0, 73);
	     episode[1] = 7;
	     episode[4] = 3;
     },
     [](ScriptRig &rig, bool met, const std::string &) {
	     EXPECT_EQ(var(rig, 100), met ? 29 : 5);
	     EXPECT_EQ(var(rig, 101), met ? 10 : 6);
	     EXPECT_EQ(var(rig, 245), 10) << "the series' sum";
	     const std::string file = rig.harness().saves().get(std::string(QuarnTest::Harness::kTarget) + ".iq");
	     ASSERT_EQ(file.size(), 73u);
	     EXPECT_EQ(file[1], 7);
	     EXPECT_EQ(file[4], 3);
     }},
    {"loom v3: the shepherds' positions", 3, GID_LOOM, Common::kPlatformDOS, 0x100, 0x80, 423, "startScript 232, [0]",
     [](ScriptRig &rig, bool) {
	     rig.vm()._roomResource = 23;
	     rig.vm()._currentRoom = 5; // actor 3 stays off stage
	     // Copies its argument to V100, so the check sees that the 0 in the script text was
	     // replaced by 4.
	     rig.setScript(232, "move V100, L0\nstopObjectCode");
     },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(var(rig, 100), met ? 4 : 0); }},
    {"monkey vga: the large monkey", 5, GID_MONKEY_VGA, Common::kPlatformDOS, 0, 0x80, 1, "startScript 211, [120, 100]",
     [](ScriptRig &rig, bool) {
	     rig.vm()._roomResource = 39;
	     rig.setScript(211, "stopObjectCode");
     },
     [](ScriptRig &rig, bool met, const std::string &) {
	     // Actor 12 was in no room: it is built again where the script's arguments put it.
	     const Quarn::Actor &a = *rig.vm()._actors[12];
	     // Without the correction the actor keeps the zeroes it began with, so each line below
	     // gives the corrected value first and the untouched one second.
	     EXPECT_EQ(a._costume, met ? 76 : 0);
	     EXPECT_EQ(a._room, met ? 39 : 0);
	     EXPECT_EQ(a._pos, met ? Common::Point(120, 100) : Common::Point(0, 0));
	     EXPECT_EQ(a._palette[9], met ? 4 : 0);
	     EXPECT_EQ(a._palette[2], met ? 12 : 0);
	     EXPECT_EQ(a._palette[3], met ? 8 : 0);
	     EXPECT_EQ(rig.vm().getClass(12, 22), met);
	     EXPECT_EQ(rig.vm().getClass(12, 21), met);
     }},
    {"atlantis: the stop waits for the message", 5, GID_ATLANTIS, Common::kPlatformDOS, 0, 0x80, 213,
     "stopScript 164\nmove V100, 1",
     [](ScriptRig &rig, bool) {
	     QuarnEngine &vm = rig.vm();
	     vm._roomResource = 50;
	     TVAR(vm, VAR_HAVE_MSG) = 1;
	     TVAR(vm, VAR_EGO) = 3;
	     // The correction needs the object to belong to the ego, so the owner has to be the same 3
	     // that VAR_EGO was just given.
	     vm._objectOwnerTable[933] = 3;
	     // Classes are numbered from 1 and their bits from 0, so class 18 is bit 17.
	     vm._classData[933] = 1u << (18 - 1);
	     rig.setScript(164, "top:\nbreakHere\njumpRelative top");
	     vm.runScript(164, false, false, nullptr);
     },
     [](ScriptRig &rig, bool met, const std::string &) {
	     // When corrected, stopScript holds its own script while the message is up: script 164
	     // goes on and the move behind the stop is not reached.
	     EXPECT_EQ(rig.vm().isScriptRunning(164), met);
	     EXPECT_EQ(var(rig, 100), met ? 0 : 1);
     }},
    {"monkey: inventory code in a cutscene", 5, GID_MONKEY, Common::kPlatformDOS, 0, 0x1, 204,
     "isScriptRunning V100, 150",
     [](ScriptRig &rig, bool) {
	     QuarnEngine &vm = rig.vm();
	     vm._currentRoom = 25;
	     // The slot is filled by hand and passes for an inventory script that runs inside a
	     // cutscene. Script 150 itself does not run, so an answer of 1 can come only from the
	     // correction.
	     vm._slots[50].status = ssRunning;
	     vm._slots[50].where = WIO_INVENTORY;
	     vm._slots[50].number = 77;
	     vm._slots[50].cutsceneOverride = 1;
     },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(var(rig, 100), met ? 1 : 0); }},
    {"monkey vga: the Jolly Roger", 5, GID_MONKEY_VGA, Common::kPlatformDOS, 0, 0x8, 10002, "isScriptRunning V100, 122",
     [](ScriptRig &rig, bool) {
	     rig.vm()._roomResource = 87;
	     rig.vm()._actors[9]->_room = 5;
     },
     [](ScriptRig &rig, bool met, const std::string &) {
	     // The correction works as a side effect of the query: actor 9 is taken out of its room,
	     // while the answer itself stays 0.
	     EXPECT_EQ(rig.vm()._actors[9]->_room, met ? 0 : 5);
	     EXPECT_EQ(var(rig, 100), 0);
     }},
    {"indy3: wait reads no sub-opcode", 5, GID_INDY3, Common::kPlatformDOS, 0, 0, 1, "db 0xAE\nmove V100, 1",
     [](ScriptRig &rig, bool met) { TVAR(rig.vm(), VAR_HAVE_MSG) = met ? 1 : 0; },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(var(rig, 100), met ? 0 : 1); }},
    {"indy3 fm-towns: the cutscene's argument", 5, GID_INDY3, Common::kPlatformFMTowns, 0, 0x8, 201,
     "cutscene [0]\nendCutscene",
     [](ScriptRig &rig, bool) {
	     rig.vm()._currentRoom = 80;
	     TVAR(rig.vm(), VAR_CUTSCENE_END_SCRIPT) = 20;
	     // The end script gets the level's first argument. The script text passes 0, so a 1 in
	     // V100 shows that the correction replaced it.
	     rig.setScript(20, "move V100, L0\nstopObjectCode");
     },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(var(rig, 100), met ? 1 : 0); }},
    {"monkey: the cutscene waits for the message", 5, GID_MONKEY, Common::kPlatformDOS, 0, 0x80, 211,
     "cutscene []\nendCutscene\nmove V100, 1",
     [](ScriptRig &rig, bool) {
	     QuarnEngine &vm = rig.vm();
	     vm._roomResource = 30;
	     // Variable numbers with 0x8000 set address bit variables, so this sets bit 28 and the
	     // next line bit 101.
	     vm.writeVar(0x8000 + 28, 1);
	     vm.writeVar(0x8000 + 101, 1);
	     vm._actorToPrintStrFor = 11;
	     vm._quarnVars[194] = 121;
	     TVAR(vm, VAR_HAVE_MSG) = 1;
     },
     [](ScriptRig &rig, bool met, const std::string &) {
	     EXPECT_EQ(var(rig, 100), met ? 0 : 1);
	     // The level is still open, so it is endCutscene that waits; cutscene itself has already
	     // done its work.
	     EXPECT_EQ(rig.vm()._cutsceneStackPos, met ? 1 : 0);
     }},
    {"loom pc-engine: the break of script 44", 5, GID_LOOM, Common::kPlatformPCEngine, 0, 0, 44, "breakHere",
     [](ScriptRig &rig, bool met) { rig.vm()._currentRoom = met ? 69 : 68; },
     [](ScriptRig &rig, bool met, const std::string &) {
	     EXPECT_EQ(rig.vm()._slots[1].status, met ? ssPaused : ssRunning);
	     // The plain break becomes a pause of 120, so the slot is paused and not merely out of its
	     // turn.
	     EXPECT_EQ(rig.vm()._slots[1].delay, met ? 120 : 0);
     }},
    {"monkey ega: the room test of script 120", 5, GID_MONKEY_EGA, Common::kPlatformDOS, 0, 0x1, 120,
     "isEqual V4, 29, skip\nmove V100, 1\nskip:", [](ScriptRig &rig, bool) { TVAR(rig.vm(), VAR_ROOM) = 37; },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(var(rig, 100), met ? 1 : 0); }},
    {"monkey ega: room 48 too", 5, GID_MONKEY_EGA, Common::kPlatformDOS, 0, 0x2, 120,
     "isEqual V4, 29, skip\nmove V100, 1\nskip:", [](ScriptRig &rig, bool) { TVAR(rig.vm(), VAR_ROOM) = 48; },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(var(rig, 100), met ? 1 : 0); }},
    {"monkey2: any sound card passes", 5, GID_MONKEY2, Common::kPlatformDOS, 0, 0, 1,
     "isEqual V48, 5, skip\nmove V100, 1\nskip:",
     [](ScriptRig &rig, bool met) {
	     TVAR(rig.vm(), VAR_SOUNDCARD) = 3;
	     // No enhancement bit guards this correction, so the other run changes the game after the
	     // rig is built. The test then compares 3 with 5 as usual and jumps over the move.
	     if (!met)
		     rig.vm()._game.id = GID_MONKEY;
     },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(var(rig, 100), met ? 1 : 0); }},
    {"monkey2 special edition: the map's value", 5, GID_MONKEY2, Common::kPlatformDOS, 0x40000, 0, 215,
     "move L0, 550\nisEqual L0, 530, skip\nmove V100, 1\nskip:",
     [](ScriptRig &rig, bool met) {
	     rig.vm()._roomResource = 48;
	     // The feature bit is the condition here. Without it 550 is compared with 530 as it
	     // stands, and the test jumps.
	     if (!met)
		     rig.vm()._game.features &= ~0x40000u;
     },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(var(rig, 100), met ? 1 : 0); }},
    {"monkey2 special edition: the counted lines", 5, GID_MONKEY2, Common::kPlatformDOS, 0x40000, 0, 218,
     "move L1, 7\nisEqual L1, 7, skip\ndb 0x27, 0x01, 0x1D, 0x00, 0x00\nskip:",
     [](ScriptRig &rig, bool met) {
	     QuarnEngine &vm = rig.vm();
	     vm._roomResource = 47;
	     vm.writeVar(0x824C, 1);
	     vm._quarnVars[516] = 7;
	     // Speech being on is the condition that the other run misses. The setting is global and
	     // outlives the rig, so the test that walks this table has to put it back.
	     ConfMan.setBool("speech_mute", !met);
     },
     [](ScriptRig &rig, bool met, const std::string &err) {
	     if (met) {
		     EXPECT_EQ(err, "");
		     // V516 starts at 7, the same as L1, and the correction counts it on to 8.
		     EXPECT_EQ(var(rig, 516), 8);
	     } else {
		     EXPECT_EQ(err, "") << "falls through onto the string instruction, which runs";
		     EXPECT_EQ(var(rig, 516), 7);
	     }
     }},
    {"indy3 fm-towns: the test that always jumps", 5, GID_INDY3, Common::kPlatformFMTowns, 0, 0x1, 203,
     "isLessEqual V101, -256, skip\nmove V100, 1\nskip:", [](ScriptRig &rig, bool) { rig.vm()._currentRoom = 70; },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(var(rig, 100), met ? 0 : 1); }},
    {"loom v4: the music timer", 4, GID_LOOM, Common::kPlatformDOS, 0, 0x8, 95,
     "isLessEqual V14, 1708, skip\nmove V100, 1\nskip:", [](ScriptRig &rig, bool) { rig.vm()._quarnVars[14] = 1750; },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(var(rig, 100), met ? 0 : 1); }},
    {"loom pc-engine: wait for the message", 5, GID_LOOM, Common::kPlatformPCEngine, 0, 0x2, 109,
     "equalZero B92, skip\nmove V101, 1\nskip:\nmove V100, 1",
     [](ScriptRig &rig, bool) {
	     // 0x805C is bit variable 92, the B92 of the script text. It is 1, so equalZero jumps over
	     // the move to V101 in both runs.
	     rig.vm().writeVar(0x805C, 1);
	     TVAR(rig.vm(), VAR_HAVE_MSG) = 1;
     },
     [](ScriptRig &rig, bool met, const std::string &) {
	     // When corrected, the script stays at the test while the message is up, so even the move
	     // behind the label is not reached.
	     EXPECT_EQ(var(rig, 100), met ? 0 : 1);
	     EXPECT_EQ(var(rig, 101), 0);
     }},
    {"monkey2: the map piece", 5, GID_MONKEY2, Common::kPlatformDOS, 0, 0x1, 97,
     "notEqualZero B0x45, skip\nmove V100, 1\nskip:",
     [](ScriptRig &rig, bool) {
	     QuarnEngine &vm = rig.vm();
	     TVAR(vm, VAR_EGO) = 1;
	     vm.writeVar(0x8045, 1);
	     // The object belongs to the ego, and the bits set around this line complete the
	     // condition. Bit 0x45 is 1, so without the correction the test falls through and sets
	     // V100.
	     vm._objectOwnerTable[519] = 1;
	     vm.writeVar(0x8037, 1);
	     vm.writeVar(0x816E, 1);
	     vm.writeVar(0x8043, 1);
     },
     // The test falls through when its variable is not 0; the correction makes it jump.
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(var(rig, 100), met ? 0 : 1); }},
    {"monkey2: the other map piece", 5, GID_MONKEY2, Common::kPlatformDOS, 0, 0x81, 97,
     "notEqualZero B0x46, skip\nmove V100, 1\nskip:",
     [](ScriptRig &rig, bool) {
	     TVAR(rig.vm(), VAR_EGO) = 1;
	     // The reverse of the row above: bit 0x46 is left 0, so the plain test jumps, and the
	     // correction makes it fall through to the move.
	     rig.vm()._objectOwnerTable[519] = 1;
     },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(var(rig, 100), met ? 1 : 0); }},
    {"monkey sega cd: the counter of two rooms", 5, GID_MONKEY, Common::kPlatformSegaCD, 0, 0x40, 216, "add V229, 8",
     [](ScriptRig &rig, bool) { rig.vm()._currentRoom = 35; },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(var(rig, 229), met ? 1 : 8); }},
    {"loom v4: the notes of the draft", 4, GID_LOOM, Common::kPlatformDOS, 0, 0, 210, "add L0, 138\nmove V100, L0",
     [](ScriptRig &rig, bool met) { rig.vm()._currentRoom = met ? 20 : 21; },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(var(rig, 100), met ? 145 : 138); }},
    {"monkey: the count of room 35", 5, GID_MONKEY, Common::kPlatformDOS, 0, 0x80, 210, "add V248, 1",
     [](ScriptRig &rig, bool) { rig.vm()._currentRoom = 35; },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(var(rig, 248), met ? 0 : 1); }},
    {"monkey: the inverted bit of room 8", 5, GID_MONKEY, Common::kPlatformDOS, 0, 0x80, 10002,
     "notEqualZero B0x141, skip\nmove V100, 1\nskip:", [](ScriptRig &rig, bool) { rig.vm()._roomResource = 8; },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(var(rig, 100), met ? 1 : 0); }},
};

TEST(ScriptV5Corrections, EachActsOnlyWhenItsConditionsHold) {
	for (const Correction &c : kCorrections) {
		for (bool met : {true, false}) {
			SCOPED_TRACE(std::string(c.name) + (met ? ": conditions met" : ": enhancement off"));
			// The features stay the same in both runs and only the enhancement bits are dropped,
			// so a difference in the result comes from the correction or from what the setup did
			// with met.
			ScriptRig rig(c.version, c.features, c.id, c.platform, met ? c.enhancements : 0);
			// Comes before the setup, because several rows change actors and object owners that
			// have to be in place first.
			prepare(rig);
			c.setup(rig, met);
			const std::string err = runAs(rig, c.slot, c.source + "\nstopObjectCode");
			// The row with the counted lines judges the error text in its own check.
			if (!contains(c.name, "counted lines"))
				EXPECT_EQ(err, "");
			c.check(rig, met, err);
		}
	}
	// The configuration is shared between tests, so the last value set by the row with the counted
	// lines must not leak into later ones.
	ConfMan.setBool("speech_mute", false);
}

TEST(ScriptV5Corrections, ManiacDemoTestWhileScript173Runs) {
	for (bool running : {true, false}) {
		SCOPED_TRACE(running ? "173 running" : "173 not running");
		ScriptRig rig(2, GF_DEMO, GID_MANIAC);
		QuarnEngine &vm = rig.vm();
		// Not the 180 that the script compares with, so the plain test jumps 4 bytes, over the
		// whole move to V101. V101 can become 1 only if the correction lets the test pass.
		vm._quarnVars[100] = 100;
		if (running) {
			// Script 173 has no code here. A slot that is filled in as running is all that the
			// correction looks for.
			vm._slots[60].status = ssRunning;
			vm._slots[60].where = WIO_GLOBAL;
			vm._slots[60].number = 173;
		}
		// The version-2 form of the test reads its variable as a byte.
		rig.setScriptBytes(1, {0x48, 100, 180, 0, 4, 0, 0x1A, 101, 1, 0, 0x00});
		EXPECT_EQ(rig.expectFatal([&] { vm.runScript(1, false, false, nullptr); }), "");
		EXPECT_EQ(var(rig, 101), running ? 1 : 0);
	}
}

} // namespace

namespace {

// ---- The scripts the engine starts on events ----

TEST(ScriptEvents, InputScriptsAndTheDoubleClickOfTheMacintoshReleases) {
	// The second click counts as a double click below 500 milliseconds, and at exactly 500 no
	// longer. One game learns of it through the third argument, as 1 or 0; the other keeps its
	// mode of 3 and gets the news in V52.
	const struct {
		byte id;
		uint32 gap;
		int arg2, var52;
	} rows[] = {
	    {GID_INDY3, 499, 1, 0},
	    {GID_INDY3, 500, 0, 0},
	    {GID_LOOM, 499, 3, 1},
	    {GID_LOOM, 500, 3, 0},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(std::to_string(row.id) + " after " + std::to_string(row.gap));
		ScriptRig rig(5, 0, row.id, Common::kPlatformMacintosh);
		QuarnEngine &vm = rig.vm();
		rig.setScript(1, "move V100, L0\nmove V101, L1\nmove V102, L2\nstopObjectCode");
		TVAR(vm, VAR_VERB_SCRIPT) = 1;
		// Far from 0, so that the first click is not itself taken for the second half of a double
		// click.
		rig.harness().system().setMillis(10000);
		EXPECT_EQ(rig.expectFatal([&] { vm.runInputScript(4, 5, 3); }), "");
		// Both clicks run the same script and write the same variables, so the checks below see
		// the values of the second one.
		rig.harness().system().setMillis(10000 + row.gap);
		EXPECT_EQ(rig.expectFatal([&] { vm.runInputScript(4, 5, 3); }), "");
		EXPECT_EQ(var(rig, 100), 4);
		EXPECT_EQ(var(rig, 101), 5);
		EXPECT_EQ(var(rig, 102), row.arg2);
		EXPECT_EQ(var(rig, 52), row.var52);
	}
	// Elsewhere the mode is handed on as it is.
	ScriptRig dos(5, 0, GID_INDY3);
	dos.setScript(1, "move V102, L2\nstopObjectCode");
	TVAR(dos.vm(), VAR_VERB_SCRIPT) = 1;
	EXPECT_EQ(dos.expectFatal([&] { dos.vm().runInputScript(4, 5, 3); }), "");
	EXPECT_EQ(var(dos, 102), 3);
}

TEST(ScriptEvents, InventoryScriptGetsTheItem) {
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	rig.setScript(2, "move V100, L0\nstopObjectCode");
	vm.inventoryChanged(7); // no inventory script yet: nothing runs
	EXPECT_EQ(var(rig, 100), 0);
	TVAR(vm, VAR_INVENTORY_SCRIPT) = 2;
	// The script is looked up through the variable at the time of the call, so setting it is
	// enough to make the same call run the script.
	EXPECT_EQ(rig.expectFatal([&] { vm.inventoryChanged(7); }), "");
	EXPECT_EQ(var(rig, 100), 7);
}

TEST(ScriptEvents, AnEmptyExitCodeInIndy3RunsNothingMore) {
	for (bool empty : {true, false}) {
		SCOPED_TRACE(empty ? "empty" : "with code");
		ScriptRig rig(3, GF_V3_256COLORS, GID_INDY3);
		QuarnEngine &vm = rig.vm();
		// A small-header room: its header block, then an exit block of no code or one stop.
		std::vector<byte> room = {0, 0, 0, 0, 'R', 'O', 12, 0, 0, 0, 'H', 'D', 0x40, 1, 144, 0, 0, 0};
		// A block begins with its size in four bytes, lowest first, and a two-letter tag. The size
		// includes these 6 bytes, so a block of 6 holds no code.
		std::vector<byte> excd = {6, 0, 0, 0, 'E', 'X'};
		if (!empty)
			excd.push_back(0x00);
		// The size is set after the optional stop byte is added, giving 6 or 7. Both this and the
		// room's size fit in the lowest byte.
		excd[0] = (byte)excd.size();
		room.insert(room.end(), excd.begin(), excd.end());
		room[0] = (byte)room.size();
		vm._res->allocResTypeData(rtRoom, 0, 2, kResModeStatic);
		memcpy(vm._res->createResource(rtRoom, 1, (uint32)room.size()), room.data(), room.size());
		rig.setRoom(room, {});
		// The room's own 6 bytes and the 12 of its header block put the exit block at 18, and its
		// code begins 6 later. With no code, 24 is also the very end of the room.
		vm._roomExitCodeOffset = 24;
		TVAR(vm, VAR_EXIT_SCRIPT2) = 2;
		rig.setScript(2, "move V100, 1\nstopObjectCode");
		EXPECT_EQ(rig.expectFatal([&] { vm.runExitScript(); }), "");
		// The second exit script must run after a normal exit, even one that is a single stop, but
		// not after an empty one.
		EXPECT_EQ(var(rig, 100), empty ? 0 : 1);
		int prepared = 0;
		// Slots that still run as number 10001, the one prepared for the exit code. With code it
		// has run and ended, so none is left.
		for (const ScriptSlot &s : vm._slots)
			prepared += s.number == 10001 && s.status == ssRunning;
		EXPECT_EQ(prepared, empty ? 1 : 0) << "the prepared slot is left for the room change to kill";
	}
}

TEST(ScriptEvents, TheVersion2InputScriptSetsTheClickVariables) {
	ScriptRig rig(2);
	// The cast is valid because a rig of version 2 holds that engine class.
	QuarnEngine_v2 &vm = static_cast<QuarnEngine_v2 &>(rig.vm());
	// A single stop byte. No variable names script 4 here, unlike in the version-5 tests above;
	// the click reaches the script through the click variables and not through arguments.
	rig.setScriptBytes(4, {0x00});
	EXPECT_EQ(rig.expectFatal([&] { vm.runInputScript(1, 9, 0); }), "");
	EXPECT_EQ(TVAR(vm, VAR_CLICK_AREA), 1);
	EXPECT_EQ(TVAR(vm, VAR_CLICK_VERB), 9);
	EXPECT_EQ(rig.expectFatal([&] { vm.runInputScript(3, 12, 0); }), "");
	EXPECT_EQ(TVAR(vm, VAR_CLICK_OBJECT), 12);
	// The click on an object writes only the object variable, so the verb from the first call has
	// to survive.
	EXPECT_EQ(TVAR(vm, VAR_CLICK_VERB), 9);
}

} // namespace

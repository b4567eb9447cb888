// The script machine, variables, layouts and the version-5 table, on the script rig.

#include "opcode_names.h"
#include "script_rig.h"

#include "common/config-manager.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/quarn_v5.h"
#include "engines/quarn/resource/resource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using QuarnTest::ScriptRig;
using namespace Quarn;

namespace {

bool contains(const std::string &text, const std::string &part) {
	return text.find(part) != std::string::npos;
}

// A script that marks variable `var` and then waits for the next frame, forever.
std::string marker(int var) {
	// The body runs to the break as soon as the script is started, so the variable already holds 1
	// when runScript returns; each later turn adds one more.
	std::ostringstream s;
	s << "top:\nincrement V" << var << "\nbreakHere\njumpRelative top\n";
	return s.str();
}

TEST(ScriptMachine, EightiethScriptIsFatalAndSlotZeroStaysFree) {
	ScriptRig rig(5);
	rig.setScript(1, "top:\nbreakHere\njumpRelative top");
	// The third argument lets copies of one script run side by side. Slot 0 is not handed out, so
	// 79 starts fill slots 1 to 79 of the 80 and the next start finds no place.
	for (int i = 0; i < 79; ++i)
		rig.vm().runScript(1, false, true, nullptr);
	EXPECT_EQ(rig.vm()._slots[0].status, ssDead);
	const std::string err = rig.expectFatal([&] { rig.vm().runScript(1, false, true, nullptr); });
	EXPECT_TRUE(contains(err, "Too many scripts running, 80 max")) << err;
}

TEST(ScriptMachine, NonRecursiveRestartStopsTheRunningInstance) {
	ScriptRig rig(5);
	rig.setScript(1, marker(100));
	rig.vm().runScript(1, false, false, nullptr);
	rig.vm().runScript(1, false, false, nullptr);
	// Counts over the whole table rather than looking at slot 1 alone, so a second copy in another
	// slot would show up.
	int live = 0;
	for (const ScriptSlot &s : rig.vm()._slots)
		live += s.status != ssDead && s.number == 1;
	EXPECT_EQ(live, 1);
	EXPECT_EQ(rig.vm()._slots[1].status, ssRunning); // the same slot, found again
}

// A signal to end the program arrives as a quit event; a script that never yields must still
// let it through: one spinning at start-up with the quit not yet polled, and one spinning in a
// game step after the frame's wait took the quit.
TEST(ScriptMachine, AScriptThatNeverYieldsStillHearsTheQuit) {
	// In the second boot script the label of isEqual is taken when the comparison fails. V100 at 1
	// and 2 therefore leads to the break, and at 3 the script falls through into the spin, so it
	// yields in its first turns and hangs in a later one.
	const struct {
		const char *events;
		const char *boot;
		int frames;
	} rows[] = {
	    {"frame 1: quit\n", "spin:\njumpRelative spin", 1},
	    {"frame 2: quit\n",
	     "top:\nincrement V100\nisEqual V100, 3, wait\nspin:\njumpRelative spin\n"
	     "wait:\nbreakHere\njumpRelative top",
	     2},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.events);
		ScriptRig rig(5);
		QuarnEngine &vm = rig.vm();
		vm._opcodeBudget = 1 << 24; // a regression stops here instead of hanging
		rig.setScript(1, row.boot);
		// A quit script that counts its runs.
		vm.VAR_QUIT_SCRIPT = 250;
		// The role field holds a variable number and that variable holds the script number: role
		// 250, V250 = 7, so script 7 is the one run on quit.
		vm._quarnVars[250] = 7;
		rig.setScript(7, "increment V120\nstopObjectCode");
		ASSERT_TRUE(rig.harness().setEventScript(row.events));
		Common::Error err;
		// An empty string from expectFatal means no fatal error was raised. The error code is
		// carried out through the captured err, since the lambda's own result is not used.
		EXPECT_EQ(rig.expectFatal([&] { err = rig.harness().runFrames(100); }), "");
		EXPECT_EQ(err.getCode(), Common::kNoError);
		EXPECT_EQ(rig.harness().framesRun(), row.frames);
		EXPECT_EQ(vm._slots[1].status, ssRunning) << "the script gave up its turn, nothing more";
		EXPECT_EQ(vm._quarnVars[120], 1) << "the quit script ran";
	}
}

TEST(ScriptMachine, BreakResumesNextTurnAndDelayCountsTicks) {
	ScriptRig rig(5);
	rig.setScript(2, marker(101));
	// Script 1 breaks first, so its slot runs before script 2's slot is reached.
	rig.setScript(1, "breakHere\nmove V102, 1\nstopObjectCode");
	rig.vm().runScript(1, false, false, nullptr);
	rig.vm()._slots[1].status = ssRunning;
	// Resumes script 1 at the instruction after its break. It sets V102 and stops, which frees
	// slot 1 for the next start.
	rig.vm().runAllScripts();
	EXPECT_EQ(rig.vm()._quarnVars[102], 1);

	rig.vm().runScript(2, false, false, nullptr); // slot 1 again, marks once
	EXPECT_EQ(rig.vm()._quarnVars[101], 1);
	// The mark is set by hand to look like one left from the last turn. The second increment below
	// shows that runAllScripts does not let such a mark hold a script back in a new turn.
	rig.vm()._slots[1].ranThisFrame = true;
	ScriptSlot &s = rig.vm()._slots[1];
	s.status = ssPaused;
	s.delay = 3;
	// Four ticks against a delay of 3 overshoots. The delay must end at 0, not -1, and the paused
	// script must go back to running.
	rig.vm().decreaseScriptDelay(4);
	EXPECT_EQ(s.status, ssRunning);
	EXPECT_EQ(s.delay, 0);
	rig.vm().runAllScripts();
	EXPECT_EQ(rig.vm()._quarnVars[101], 2);
}

TEST(ScriptMachine, SlotStartedThisFrameIsSkippedWhenReached) {
	// From version 3 on a script started during the frame's turn runs once, nested; before, it
	// runs again when the loop reaches its slot.
	for (int version : {5, 2}) {
		ScriptRig rig(version);
		QuarnEngine &vm = rig.vm();
		// The hook gives script 1 an opcode that starts script 2 from inside a running script,
		// which is the nested start this test is about.
		rig.harness().bindOpcodeHook(0x2F);
		rig.harness().opcodeHook = [&] { vm.runScript(2, false, false, nullptr); };
		// Script 2's jump goes back over its whole length in both encodings: 0xFFF9 is -7 for the
		// 7 bytes of version 5, and 0xFFFA is -6 for the 6 bytes of version 2, where the variable
		// number is one byte shorter.
		rig.setScriptBytes(1, {0x80, 0x2F, 0x80, 0x00}); // break, start 2, break, stop
		// increment V101, break, loop: a variable number is a word in version 5, a byte in 2
		if (version >= 3)
			rig.setScriptBytes(2, {0x46, 0x65, 0x00, 0x80, 0x18, 0xF9, 0xFF});
		else
			rig.setScriptBytes(2, {0x46, 0x65, 0x80, 0x18, 0xFA, 0xFF});
		vm.runScript(1, false, false, nullptr);
		// Slot 1 resumes after its first break and starts script 2 in slot 2, which marks once.
		// The loop then goes on to slot 2: version 5 skips it and V101 stays 1, version 2 runs it
		// again and V101 becomes 2. The next turn adds one in both.
		vm.runAllScripts();
		EXPECT_EQ(vm._slots[2].number, 2) << version;
		EXPECT_EQ(vm._quarnVars[101], version >= 3 ? 1 : 2) << version;
		vm.runAllScripts();
		EXPECT_EQ(vm._quarnVars[101], version >= 3 ? 2 : 3) << version;
	}
}

TEST(ScriptMachine, FreezeCountsAndForcedFreeze) {
	ScriptRig rig(5);
	rig.setScript(1, marker(100));
	rig.vm().runScript(1, true, false, nullptr); // freeze-resistant
	rig.setScript(2, marker(101));
	rig.vm().runScript(2, false, false, nullptr);
	// Both scripts have stopped at their break, so they sit in slots 1 and 2 in the order they
	// were started.
	ScriptSlot &resistant = rig.vm()._slots[1], &plain = rig.vm()._slots[2];
	// A plain freeze passes over the freeze-resistant script. For the other one the bit 0x80 is
	// added on top of the status, so the state to return to is kept underneath.
	rig.vm().freezeScripts(1);
	EXPECT_EQ(resistant.status, ssRunning);
	EXPECT_EQ(plain.status, ssRunning | 0x80);
	// 128 is the forced freeze, which takes the resistant script too. The plain script is now
	// frozen twice and the resistant one once.
	rig.vm().freezeScripts(128);
	EXPECT_EQ(resistant.status, ssRunning | 0x80);
	EXPECT_EQ(plain.freezeCount, 2);
	// Freezes nest, and one unfreeze takes back one level. The resistant script goes from 1 to 0
	// and runs again, while the plain one goes from 2 to 1 and needs the second call.
	rig.vm().unfreezeScripts();
	EXPECT_EQ(plain.status, ssRunning | 0x80);
	EXPECT_EQ(resistant.status, ssRunning);
	rig.vm().unfreezeScripts();
	EXPECT_EQ(plain.status, ssRunning);
}

TEST(ScriptMachine, CallerIsResumedOnlyWhenStillTheSameAndNotFrozen) {
	struct Case {
		const char *name;
		void (*meddle)(QuarnEngine &vm); // what the callee does to its caller (slot 1)
		bool resumed;
	} cases[] = {
	    {"untouched", [](QuarnEngine &) {}, true},
	    {"stopped by the callee", [](QuarnEngine &vm) { vm.stopScript(1); }, false},
	    {"frozen while nested",
	     [](QuarnEngine &vm) {
		     vm._slots[1].freezeCount = 1;
		     vm._slots[1].status |= 0x80;
	     },
	     false},
	};
	for (const Case &c : cases) {
		ScriptRig rig(5);
		QuarnEngine &vm = rig.vm();
		rig.setScript(1, "breakHere\nstopObjectCode");
		rig.setScript(2, "stopObjectCode");
		vm.runScript(1, false, false, nullptr);
		// Slot 1 runs and starts slot 2 nested, as a start opcode would.
		vm._currentScript = 1;
		// Base and pointer have to belong to slot 1 before the nested run, as they would if slot 1
		// had just fetched a start opcode.
		vm.getScriptBaseAddress();
		vm.refreshScriptPointer();
		ScriptSlot &callee = vm._slots[2];
		callee = ScriptSlot();
		callee.number = 2;
		callee.where = WIO_GLOBAL;
		callee.status = ssRunning;
		// Offsets count from the start of the resource, whose header takes 8 bytes, so 8 is the
		// first instruction.
		callee.offset = 8;
		callee.priority = 1;
		// The change is made once the callee's slot is filled and before it runs, so the machine
		// finds it when it decides whether to go back to slot 1.
		c.meddle(vm);
		vm.runScriptNested(2);
		// 0xFF means that no script is current, which is how the machine is left when the caller
		// may not be resumed.
		EXPECT_EQ(vm._currentScript, c.resumed ? 1 : 0xFF) << c.name;
		vm._currentScript = 0xFF;
	}
}

TEST(ScriptMachine, StoppedSlotsFreeTheArraysTheyOwn) {
	ScriptRig rig(6);
	QuarnEngine &vm = rig.vm();
	vm._game.heversion = 60;
	vm._numArray = 4;
	vm._arraySlot = (byte *)calloc(4, 1); // the engine frees it
	vm._res->allocResTypeData(rtString, 0, 4, kResModeDynamic);
	// Slot 1 gets script 5 and array 2, slot 2 gets script 6 and array 3. Slot, script and array
	// numbers all differ, so mixing one up with another would free the wrong array.
	for (int slot : {1, 2}) {
		vm._slots[slot].number = (uint16)(4 + slot);
		vm._slots[slot].where = WIO_GLOBAL;
		vm._slots[slot].status = ssRunning;
		vm._res->createResource(rtString, slot + 1, 8);
		vm._arraySlot[slot + 1] = (byte)slot;
	}
	// stopScript takes a script number, not a slot: script 5 is in slot 1, which owns array 2. Its
	// owner entry must go back to 0 together with the resource.
	vm.stopScript(5);
	EXPECT_FALSE(vm._res->isResourceLoaded(rtString, 2));
	EXPECT_EQ(vm._arraySlot[2], 0);
	EXPECT_TRUE(vm._res->isResourceLoaded(rtString, 3)); // slot 2's array stays
	vm._game.heversion = 0;
	vm.stopScript(6); // not an HE game: arrays are not the machine's to free
	EXPECT_TRUE(vm._res->isResourceLoaded(rtString, 3));
}

TEST(ScriptMachine, ForcedExpiryBetweenInstructionsRebasesThePointer) {
	ScriptRig rig(5);
	rig.setScript(1, "move V100, 5\nbreakHere\nmove V101, 6\nstopObjectCode");
	rig.vm().runScript(1, false, false, nullptr);
	const byte *before = rig.vm()._scriptBase;
	// Forces the script's resource out, so the code has to be found again at another address. The
	// last check, that the base differs from the old one, proves that it really moved.
	rig.code().expire(WIO_GLOBAL, 1);
	rig.vm()._currentScript = 1;
	// The old base stays in place: the fetch must notice the changed cell by itself.
	rig.vm()._scriptPointer = before + rig.vm()._slots[1].offset;
	// The slot's offset lies just after the break, so a correct rebase carries on with the second
	// move and does not start the script again.
	rig.vm().executeScript();
	EXPECT_EQ(rig.vm()._quarnVars[101], 6);
	EXPECT_NE(rig.vm()._scriptBase, before);
}

TEST(ScriptMachine, BadInputIsAnOrderlyFatal) {
	// Offsets in the messages include the 8-byte resource header. The bad opcode is the first
	// byte, at 8, and is reported as 9 because the fetch has already stepped past it; four bytes
	// of code make a resource of 12.
	struct Case {
		const char *name;
		// In the indexed row the result word is 0x2100, where 0x2000 asks for an index word. That
		// word is 0x0300, so the target is 256 + 768 = 1024, beyond the last variable, 799.
		std::vector<byte> code;
		// Jump targets count from the byte after the offset word. In the backward row that is 12,
		// and 0xFF5A is -166, which gives -154. In the forward row it is 11, and 11 + 16 gives 27.
		const char *message;
	} cases[] = {
	    {"empty entry 0x2F", {0x2F}, "Invalid opcode '2f' at 9"},
	    {"an unhandled text sub-opcode", {0xD8, 0x05}, "QuarnEngine_v5::decodeParseString: Unhandled case 5"},
	    {"ends mid-instruction", {0x1A, 0x64}, "beyond the end of its resource"},
	    {"indexed result beyond the table",
	     {0x1A, 0x00, 0x21, 0x00, 0x03, 0x01, 0x00},
	     "variable (writing) 1024 is out of bounds (0,799)"},
	    {"falls off the end", {0x80}, "beyond the end"},
	    // Resumed after the break, the jump aims 154 bytes before the resource.
	    {"jump before the start", {0x80, 0x18, 0x5A, 0xFF}, "Jump to offset -154 leaves the script's code of 12 bytes"},
	    {"jump past the end", {0x18, 0x10, 0x00}, "Jump to offset 27 leaves the script's code of 11 bytes"},
	};
	for (const Case &c : cases) {
		ScriptRig rig(5);
		rig.setScriptBytes(1, c.code);
		std::string err = rig.expectFatal([&] {
			// The rows that begin with a break survive this first run and fail only when the next
			// line resumes them.
			rig.vm().runScript(1, false, false, nullptr);
			rig.vm().runAllScripts();
		});
		EXPECT_TRUE(contains(err, c.message)) << c.name << ": " << err;
		EXPECT_TRUE(contains(err, "(1:1:0x")) << c.name << ": " << err; // decorated with room, script and offset
	}
}

TEST(ScriptMachine, FatalErrorsLeaveNothingForTheNextRun) {
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	rig.setScriptBytes(1, {0x2F});
	// More fatal runs than the nesting allows: each must leave the nesting as it found it.
	for (int i = 0; i < kMaxScriptNestingUsed + 1; ++i)
		EXPECT_TRUE(contains(rig.expectFatal([&] { vm.runScript(1, false, false, nullptr); }), "Invalid opcode"));
	// A fatal error leaves the nested calls halfway, so these two are what a later run would trip
	// over: a nesting level still counted, or a dead script still taken as current.
	EXPECT_EQ(vm._numNestedScripts, 0);
	EXPECT_EQ(vm._currentScript, 0xFF);

	rig.resetMachine();
	// The old code is gone with its pointers: a fetch now has nothing to read.
	EXPECT_TRUE(contains(rig.expectFatal([&] { vm.fetchScriptByte(); }), "beyond the end"));
	// The reset dropped the installed code, so the script has to be set again before the machine
	// can show that it still works.
	rig.setScript(1, "move V100, 7\nstopObjectCode");
	vm.runScript(1, false, false, nullptr);
	EXPECT_EQ(vm._quarnVars[100], 7);
	for (const ScriptSlot &s : vm._slots)
		EXPECT_EQ(s.status, ssDead);
}

TEST(ScriptMachine, NestingLimitMissingScriptsAndTheStack) {
	{
		ScriptRig rig(5);
		// Fifteen calls deep, the sixteenth is refused.
		std::string err = rig.expectFatal([&] {
			// Setting the counter stands in for fifteen real calls. The limit is checked against
			// it before script 1, which has not been set here, would be needed.
			rig.vm()._numNestedScripts = 15;
			rig.vm().runScriptNested(1);
		});
		EXPECT_TRUE(contains(err, "Too many nested scripts")) << err;
		rig.vm()._numNestedScripts = 0;
	}
	{
		ScriptRig rig(5);
		// Numbers below 200 are looked up as global scripts, and those from 200 up in the current
		// room, hence the two different messages.
		EXPECT_TRUE(
		    contains(rig.expectFatal([&] { rig.vm().runScript(9, false, false, nullptr); }), "Script 9 not found"));
		EXPECT_TRUE(contains(rig.expectFatal([&] { rig.vm().runScript(200, false, false, nullptr); }),
		                     "Local script 200 is not in room 1"));
		const std::vector<byte> room(64, 0);
		// The table gives offsets for scripts 200 and 201. Offset 0 marks an absent script, so 200
		// is still refused, and 202 lies past the end of the table. The room is all zero bytes,
		// and 0 is the stop opcode.
		rig.setRoom(room, {0, 16});
		EXPECT_TRUE(contains(rig.expectFatal([&] { rig.vm().runScript(200, false, false, nullptr); }),
		                     "Local script 200 is not in room 1"));
		EXPECT_TRUE(contains(rig.expectFatal([&] { rig.vm().runScript(202, false, false, nullptr); }),
		                     "Local script 202 is not in room 1"));
		// The script stops on its first instruction, so runScript returns with the slot already
		// dead, but the slot still shows where the code came from.
		rig.vm().runScript(201, false, false, nullptr); // room offset 16 holds a stop
		EXPECT_EQ(rig.vm()._slots[1].where, WIO_LOCAL);
		EXPECT_EQ(rig.vm()._slots[1].status, ssDead);
		EXPECT_TRUE(contains(rig.expectFatal([&] { rig.vm().pop(); }), "Value stack underflow"));
		// Fills the stack to its last place. The push after that must be refused without changing
		// anything, so the pop still gives the last value stored, kScriptStackSize - 1.
		for (int i = 0; i < kScriptStackSize; ++i)
			rig.vm().push(i);
		EXPECT_TRUE(contains(rig.expectFatal([&] { rig.vm().push(1); }), "Value stack overflow"));
		EXPECT_EQ(rig.vm().pop(), kScriptStackSize - 1);
	}
}

TEST(ScriptMachine, StringLengthFollowsTheEscapeRule) {
	// The length counts the escape bytes and their arguments but not the closing 0. Escape 0xFF
	// 0x02 takes two bytes, while 0x04 and 0x0A carry two argument bytes more, so 0xFF 0x0A 0 0
	// 'a' is 5 long.
	struct Case {
		std::vector<byte> text;
		int length;
	} cases[] = {
	    {{'a', 'b', 0}, 2},
	    {{0xFF, 0x02, 0x41, 0x00}, 3}, // the two-byte escape, then one letter
	    {{0xFF, 0x04, 1, 2, 0x00}, 4},
	    {{0xFF, 0x04, 0x12, 0x00, 0x00}, 4}, // variable 18: a 0 inside the escape is its argument
	    {{0xFF, 0x0A, 0x00, 0x00, 'a', 0x00}, 5},
	};
	for (const Case &c : cases) {
		ScriptRig rig(5);
		std::vector<byte> code = c.text;
		rig.setScriptBytes(1, code);
		rig.enterScript(1);
		// A null argument measures the text at the script pointer. Measuring must leave the
		// pointer where it is, since the copy below reads the same text from its start.
		EXPECT_EQ(rig.vm().resourceStringLength(nullptr), c.length);
		byte buf[16];
		rig.vm().copyScriptString(buf, sizeof(buf));
		EXPECT_EQ(buf[c.length], 0);
		rig.vm()._currentScript = 0xFF;
	}
	// A caller's own text has no known end: there a terminator inside the escape ends it.
	{
		ScriptRig rig(5);
		const byte own[] = {0xFF, 0x04, 0x00, 0x00};
		// Only the two escape bytes count here. Skipping two arguments blindly, as in script code,
		// would step over the terminators and read past the array.
		EXPECT_EQ(rig.vm().resourceStringLength(own), 2);
	}
	ScriptRig rig(5);
	rig.setScriptBytes(2, {'a', 0xFF, 0x04, 0x12}); // an escape cut by the code's end
	rig.enterScript(2);
	EXPECT_TRUE(contains(rig.expectFatal([&] { rig.vm().resourceStringLength(nullptr); }), "beyond the end"));
	rig.setScriptBytes(1, {'a', 'b'}); // no terminator before the end
	rig.enterScript(1);
	EXPECT_TRUE(contains(rig.expectFatal([&] { rig.vm().resourceStringLength(nullptr); }), "beyond the end"));
	byte small[2];
	// Three letters and the terminator need 4 bytes, and the buffer has 2. The copy must refuse
	// this rather than cut the text short.
	rig.setScriptBytes(2, {'a', 'b', 'c', 0});
	rig.enterScript(2);
	EXPECT_TRUE(contains(rig.expectFatal([&] { rig.vm().copyScriptString(small, sizeof(small)); }), "does not fit"));
}

TEST(Variables, DecodeTable) {
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	for (int i = 0; i < 20; ++i)
		vm._quarnVars[i] = 100 + i;
	// Variable 7 serves as an index below. Its neighbours hold 100 plus their own number, so a
	// value read back tells which variable it came from.
	vm._quarnVars[7] = 4;
	// Indexed reads take their index word from the code.
	rig.setScriptBytes(1, {0x03, 0x00, 0x07, 0x20});
	rig.enterScript(1);
	// 0x2005 is variable 5 plus an index word. The first read takes 0x0003, a plain 3, and gets V8
	// = 108. The second takes 0x2007, meaning the value of V7, which is 4, and gets V9 = 109.
	EXPECT_EQ(vm.readVar(0x2005), 108);
	EXPECT_EQ(vm.readVar(0x2005), 109);

	// 0x8000 selects bit variables, and the rest, 0x123, is the bit number: byte 0x123 / 8 = 0x24,
	// bit 3. Any nonzero value sets the bit, so 5 reads back as 1.
	vm.writeVar(0x8123, 5);
	EXPECT_EQ(vm._bitVars[0x24], 1 << 3);
	EXPECT_EQ(vm.readVar(0x8123), 1);
	vm.writeVar(0x8123, 0);
	EXPECT_EQ(vm.readVar(0x8123), 0);

	// 0x4000 selects the locals of the current slot, here slot 1. 0x14 is local 20, the last one,
	// so 0x4015 below is the first to be refused.
	vm.writeVar(0x4014, 77);
	EXPECT_EQ(vm.readVar(0x4014), 77);
	EXPECT_EQ(vm._localVars[1][20], 77);
	EXPECT_TRUE(
	    contains(rig.expectFatal([&] { vm.readVar(0x4015); }), "local variable (reading) 21 is out of bounds (0,20)"));
	EXPECT_TRUE(contains(rig.expectFatal([&] { vm.writeVar(0x1000, 1); }), "Illegal varbits (w)"));
	EXPECT_TRUE(contains(rig.expectFatal([&] { vm.readVar(0x1000); }), "Illegal varbits (r)"));
	vm._currentScript = 0xFF;
	// No slot, no locals: refused, never a row past the table.
	EXPECT_TRUE(
	    contains(rig.expectFatal([&] { vm.writeVar(0x4001, 1); }), "Local variable 1 written with no script running"));
	EXPECT_TRUE(contains(rig.expectFatal([&] { vm.readVar(0x4001); }), "Local variable 1 read with no script running"));

	// Subtitles and talk speed live in the settings.
	ConfMan.setBool("subtitles", false);
	vm._quarnVars[60] = 0;
	// The variable means "no subtitles", the reverse of the setting. The read follows the setting
	// and gives 1 although the stored value is 0.
	EXPECT_EQ(vm.readVar(60), 1);
	vm.writeVar(60, 0);
	EXPECT_TRUE(ConfMan.getBool("subtitles"));
	vm.writeVar(60, 1);
	EXPECT_FALSE(ConfMan.getBool("subtitles"));
	EXPECT_EQ(vm._quarnVars[60], 1);
	// A room other than 0 is needed here, because before the first room a written text speed gives
	// way to the user's own setting.
	vm._currentRoom = 3;
	// The variable runs against the talk speed: 3 stands for speed 9 - 3 = 6, stored on the 0 to
	// 255 scale as 170.
	vm.writeVar(37, 3);
	EXPECT_EQ(vm._quarnVars[37], 3);
	EXPECT_EQ(ConfMan.getInt("talkspeed"), 6 * 255 / 9);
}

TEST(Variables, WritesArePrintedUntilAResetTurnsTheWatchOff) {
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	auto watchLines = [&] {
		int n = 0;
		for (const TestSupport::LogLine &line : rig.harness().system().logLines())
			n += contains(line.text, "vars[100] = ");
		return n;
	};
	rig.setScript(42, "stopObjectCode");
	// The watch lines are debug output and need a raised level. The level is global, so the test
	// puts it back to -1 at the end.
	g_debugLevel = 1;
	rig.enterScript(42);
	vm.writeVar(100, 5);
	EXPECT_EQ(watchLines(), 1) << "a new engine watches every variable";
	vm.resetQuarn();
	rig.enterScript(42);
	vm.writeVar(100, 6);
	EXPECT_EQ(watchLines(), 1) << "the reset turns the watch off";
	vm._varWatch = 100;
	vm.writeVar(100, 7);
	vm.writeVar(101, 7);
	EXPECT_EQ(watchLines(), 2) << "one watched variable";
	g_debugLevel = -1;
	vm._currentScript = 0xFF;
}

TEST(Variables, TheTalkSpeedRoundsBothWays) {
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	// Speeds 0 to 9 are spread over 0 to 255 and rounded to the nearest: 2 * 255 / 9 is 56.7,
	// stored as 57.
	const struct { int speed, stored; } writes[] = {{0, 0}, {2, 57}, {6, 170}, {9, 255}};
	for (const auto &w : writes) {
		vm.setTalkSpeed(w.speed);
		EXPECT_EQ(ConfMan.getInt("talkspeed"), w.stored) << w.speed;
		EXPECT_EQ(vm.getTalkSpeed(), w.speed) << w.speed;
	}
	// Reading rounds as well: 56 * 9 / 255 is 1.98 and gives 2, where cutting off would give 1. 15
	// gives 0.53 and so 1, while 14 gives 0.49 and so 0.
	for (const auto &r : {std::make_pair(255, 9), std::make_pair(60, 2), std::make_pair(56, 2), std::make_pair(15, 1),
	                      std::make_pair(14, 0)}) {
		ConfMan.setInt("talkspeed", r.first);
		EXPECT_EQ(vm.getTalkSpeed(), r.second) << r.first;
	}
	// The text-speed variable goes through the same rounding.
	vm._currentRoom = 3;
	vm.writeVar(vm.VAR_CHARINC, 7);
	EXPECT_EQ(ConfMan.getInt("talkspeed"), 57);
	vm._currentRoom = 0;
	// 56 reads as speed 2, and 9 - 2 = 7 is what the variable must hold in place of the 0 written
	// to it.
	ConfMan.setInt("talkspeed", 56, QuarnTest::Harness::kTarget);
	vm.writeVar(vm.VAR_CHARINC, 0);
	EXPECT_EQ(vm._quarnVars[vm.VAR_CHARINC], 7) << "before the first room the user's speed wins";
}

// Loom's script 44 sets the pace through the timer; with the audio-visual fixes on, actor 4's
// animation follows: speed 6 when the timer is 0, else 0, its counter started again.
TEST(Variables, LoomsScript44PacesActor4) {
	const struct {
		const char *name;
		int script;
		uint32 features;
		int enhancements;
		int value;
		int speed, progress; // actor 4's afterwards
	} rows[] = {
	    {"timer 0", 44, 0, 0x20, 0, 6, 0},        {"another timer", 44, 0, 0x20, 2, 0, 0},
	    {"another script", 45, 0, 0x20, 0, 3, 5}, {"the fix off", 44, 0, 0, 0, 3, 5},
	    {"the demo", 44, GF_DEMO, 0x20, 0, 3, 5},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		ScriptRig rig(3, r.features, GID_LOOM, Common::kPlatformDOS, r.enhancements);
		rig.prepareActorsAndObjects();
		QuarnEngine &vm = rig.vm();
		ASSERT_NE(vm.VAR_TIMER_NEXT, 0xFF);
		Actor &a = *vm._actors[4];
		// The starting values 3 and 5 differ from all that the fix sets, so a row that expects 3
		// and 5 proves the actor was left alone.
		a._animSpeed = 3;
		a._animProgress = 5;
		const std::string timer = "V" + std::to_string(vm.VAR_TIMER_NEXT);
		ASSERT_EQ(rig.runAs(r.script, "move " + timer + ", " + std::to_string(r.value) + "\nstopObjectCode"), "");
		EXPECT_EQ(vm._quarnVars[vm.VAR_TIMER_NEXT], r.value) << "the value itself is stored";
		EXPECT_EQ(a._animSpeed, r.speed);
		EXPECT_EQ(a._animProgress, r.progress);
	}
}

TEST(Variables, Version3BitsLiveInGlobals) {
	ScriptRig rig(3, GF_V3_256COLORS);
	rig.vm().writeVar(0x8123, 1);
	// Here a global holds 16 bits of the bit table: 0x123 / 16 = 0x12 is the variable, and the
	// remainder 3 is the bit.
	EXPECT_EQ(rig.vm()._quarnVars[0x12], 1 << 3);
	EXPECT_EQ(rig.vm().readVar(0x8123), 1);
}

TEST(Variables, RoleLayoutsAndResetValuesPerVersion) {
	struct Case {
		int version;
		byte id;
		Common::Platform platform;
		const char *role;
		// The variable number that the role is bound to, not the variable's value. 0xFF means the
		// role has no variable in that layout.
		int number;
	} cases[] = {
	    {3, 255, Common::kPlatformDOS, "VAR_SCROLL_SCRIPT", 0xFF},
	    {3, 255, Common::kPlatformDOS, "VAR_MAINMENU_KEY", 0xFF},
	    {3, 255, Common::kPlatformDOS, "VAR_CURSORSTATE", 0xFF},
	    {3, GID_LOOM, Common::kPlatformPCEngine, "VAR_MAINMENU_KEY", 50},
	    {4, 255, Common::kPlatformDOS, "VAR_V5_TALK_STRING_Y", 54},
	    {4, 255, Common::kPlatformDOS, "VAR_NOSUBTITLES", 0xFF},
	    {4, GID_LOOM, Common::kPlatformDOS, "VAR_NOSUBTITLES", 60},
	    {5, 255, Common::kPlatformDOS, "VAR_NOSUBTITLES", 60},
	    {5, 255, Common::kPlatformDOS, "VAR_CURRENT_LIGHTS", 9},
	    {6, 255, Common::kPlatformDOS, "VAR_ROOM_HEIGHT", 54},
	    {6, 255, Common::kPlatformDOS, "VAR_V5_TALK_STRING_Y", 0xFF},
	    {6, 255, Common::kPlatformDOS, "VAR_VOICE_MODE", 60},
	    {6, GID_SAMNMAX, Common::kPlatformDOS, "VAR_V6_SOUNDMODE", 9},
	    {2, 255, Common::kPlatformDOS, "VAR_CLICK_OBJECT", 35},
	    {2, 255, Common::kPlatformDOS, "VAR_TALK_ACTOR", 41},
	    {2, 255, Common::kPlatformDOS, "VAR_CHARINC", 0xFF},
	    {0, 255, Common::kPlatformC64, "VAR_ACTIVE_VERB", 9},
	    {0, 255, Common::kPlatformC64, "VAR_OVERRIDE", 6},
	};
	for (const Case &c : cases) {
		ScriptRig rig(c.version, c.version == 3 ? GF_V3_256COLORS : 0, c.id, c.platform);
		byte *field = roleField(rig.vm(), c.role);
		ASSERT_NE(field, nullptr) << c.role;
		EXPECT_EQ(*field, c.number) << "version " << c.version << " " << c.role;
	}
	{
		ScriptRig rig(5);
		// No reset is called here: the starting values must be in place as soon as the rig is
		// built.
		EXPECT_EQ(rig.vm()._quarnVars[rig.vm().VAR_V5_TALK_STRING_Y], -80);
		EXPECT_EQ(rig.vm()._quarnVars[rig.vm().VAR_CURRENT_LIGHTS], 11);
		EXPECT_EQ(rig.vm()._quarnVars[rig.vm().VAR_CHARINC], 4);
		EXPECT_EQ(rig.vm()._quarnVars[rig.vm().VAR_INPUTMODE], 3);
		EXPECT_EQ(rig.vm()._quarnVars[rig.vm().VAR_HEAPSPACE], 1400);
	}
	{
		ScriptRig rig(3, 0, GID_LOOM);
		EXPECT_EQ(rig.vm()._quarnVars[39], 80);
		EXPECT_EQ(rig.vm()._quarnVars[rig.vm().VAR_HEAPSPACE], 1400);
		EXPECT_EQ(rig.vm().VAR_FIXEDDISK, 0xFF);
	}
	{
		ScriptRig rig(0, 0, 255, Common::kPlatformC64);
		EXPECT_EQ(rig.vm()._quarnVars[0], 3);
	}
	{
		ScriptRig rig(2, 0, GID_ZAK);
		EXPECT_EQ(rig.vm()._quarnVars[6], 0x7FFF);
	}
}

TEST(OpcodeTable, NamesMatchTheTranscription) {
	ScriptRig rig(5);
	QuarnTest::expectTableMatches(rig.vm(), VANTREL_OPCODE_NAMES, 244);
}

TEST(OpcodeTable, SegaCdRebinding) {
	{
		ScriptRig plain(5, 0, GID_MONKEY, Common::kPlatformSegaCD);
		EXPECT_STREQ(plain.vm().getOpcodeName(0x1A), "o5_move");
	}
	ScriptRig rig(5, 0, GID_MONKEY, Common::kPlatformSegaCD, 0x2);
	EXPECT_STREQ(rig.vm().getOpcodeName(0x1A), "o5_move_segafix");
	// 0x9A, the form of the move that takes its value from a variable, keeps the ordinary handler.
	EXPECT_STREQ(rig.vm().getOpcodeName(0x9A), "o5_move");
	// Bit 0x180 + n, indexed by variable 100 holding 120 + n, lands on bit 0x180 + n.
	rig.vm()._quarnVars[100] = 123;
	// The result word 0xA180 is bit 0x180 with an index, and 0x2064 takes that index from V100,
	// which is 123. Used as it stands it would set bit 0x180 + 123; the special handler takes 120
	// off and sets 0x183. The last check makes sure the other bit stays clear.
	rig.setScriptBytes(1, {0x1A, 0x80, 0xA1, 0x64, 0x20, 0x01, 0x00, 0xA0});
	rig.vm().runScript(1, false, false, nullptr);
	EXPECT_EQ(rig.vm().readVar(0x8183), 1);
	EXPECT_EQ(rig.vm().readVar(0x8183 + 120), 0);
}

TEST(OperandDecoders, Rows) {
	ScriptRig rig(5);
	QuarnEngine_v5 &vm = rig.v5();
	// Puts the bytes in as script 1, moves the pointer to the first of them and sets the opcode by
	// hand, because the decoders look at its high bits to tell a direct operand from a variable.
	auto at = [&](const std::vector<byte> &code, byte opcode) {
		rig.setScriptBytes(1, code);
		rig.enterScript(1);
		vm._opcode = opcode;
	};
	at({0xFF}, 0x01);
	// Opcode 0x01 has bit 0x80 clear, so the operand is direct. A byte is read unsigned and gives
	// 255, while the word below is signed and gives -1. With opcode 0x81 the word is a variable
	// number instead.
	EXPECT_EQ(vm.getVarOrDirectByte(0x80), 255);
	at({0xFF, 0xFF}, 0x01);
	EXPECT_EQ(vm.getVarOrDirectWord(0x80), -1);
	vm._quarnVars[9] = 42;
	at({0x09, 0x00}, 0x81);
	EXPECT_EQ(vm.getVarOrDirectWord(0x80), 42);
	at({0x05, 0x20, 0x03, 0x00}, 0x1A);
	vm.getResultPos();
	// getResultPos works out the target without storing to it: 5 plus the direct index 3 is 8. In
	// the second case the index is V7 = 4, which gives 9.
	EXPECT_EQ(vm._resultVarNumber, 8);
	vm._quarnVars[7] = 4;
	at({0x05, 0x20, 0x07, 0x20}, 0x1A);
	vm.getResultPos();
	EXPECT_EQ(vm._resultVarNumber, 9);

	// Each argument has its own leading byte, whose bit 0x80 picks variable or direct, and 0xFF
	// ends the list. 25 is the limit, so the array is exactly as long as the longest list allowed.
	int args[25];
	at({0xFF}, 0);
	EXPECT_EQ(vm.readArgumentList(args), 0);
	std::vector<byte> list;
	for (int i = 0; i < 25; ++i)
		list.insert(list.end(), {0x01, (byte)i, 0x00});
	list.push_back(0xFF);
	at(list, 0);
	EXPECT_EQ(vm.readArgumentList(args), 25);
	EXPECT_EQ(args[24], 24);
	// Takes off the end mark, adds a 26th argument and closes the list again, so the count is the
	// one thing wrong with it.
	list.pop_back();
	list.insert(list.end(), {0x01, 0x01, 0x00, 0xFF});
	at(list, 0);
	EXPECT_TRUE(contains(rig.expectFatal([&] { vm.readArgumentList(args); }), "Argument list longer than 25"));

	// Jumps count from the word after the offset.
	at({0x00, 0x00}, 0x18);
	const byte *after = vm._scriptPointer + 2;
	vm.jumpRelative(false);
	EXPECT_EQ(vm._scriptPointer, after);
	// The two leading bytes give the jump room to go back. The pointer is moved past them, and -4
	// from the end of the offset word lands on the first byte of the code.
	at({0x00, 0x00, 0xFC, 0xFF}, 0x18);
	vm._scriptPointer += 2;
	after = vm._scriptPointer + 2;
	vm.jumpRelative(false);
	EXPECT_EQ(vm._scriptPointer, after - 4);
	vm._currentScript = 0xFF;
}

TEST(OperandDecoders, Version0WordsAreBytesButJumpsAreNot) {
	ScriptRig rig(0, 0, 255, Common::kPlatformC64);
	QuarnEngine_v5 &vm = rig.v5();
	rig.setScriptBytes(1, {0xC8, 0xC8, 0xFC, 0xFF});
	rig.enterScript(1);
	// Each of the two word fetches uses up one byte, 0xC8, and so the pointer stands on the jump
	// offset afterwards.
	EXPECT_EQ(vm.fetchScriptWord(), 200u);
	EXPECT_EQ(vm.fetchScriptWordSigned(), 200); // not -56
	const byte *after = vm._scriptPointer + 2;
	vm.jumpRelative(false); // a 16-bit offset, -4
	EXPECT_EQ(vm._scriptPointer, after - 4);
	vm._currentScript = 0xFF;
}

TEST(ScriptMachine, AssembledLoopRunsThroughTheTable) {
	ScriptRig rig(5);
	// The label is taken as long as 999 is not less than V100. At 999 the loop therefore goes
	// round once more, and it ends with 1000.
	rig.setScript(1, "move V100, 0\ntop:\nincrement V100\nisLess V100, 999, top\nstopObjectCode");
	rig.vm().runScript(1, false, false, nullptr);
	EXPECT_EQ(rig.vm()._quarnVars[100], 1000);
	EXPECT_EQ(rig.vm()._slots[1].status, ssDead);
}

} // namespace

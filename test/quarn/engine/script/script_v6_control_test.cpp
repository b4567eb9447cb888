// The stack machine's script control: starting and stopping scripts, the queries, cutscenes,
// overrides and freezing, delays, the waits that repeat themselves frame by frame, sentences,
// and the two games' corrections.

#include "../actors/written_room.h"
#include "engines/quarn/quarn_v6.h"
#include "script_rig.h"

#include <gtest/gtest.h>

#include <functional>

using QuarnTest::ScriptRig;
using namespace Quarn;

namespace {

// Gives the lowest live slot that holds the script, or -1. Paused and frozen slots still count,
// because ssDead is the one status ruled out. The search begins at slot 1, so a script sitting in
// slot 0 would be reported as -1.
int slotOf(const QuarnEngine &vm, int number) {
	for (int i = 1; i < NUM_SCRIPT_SLOT; ++i)
		if (vm._slots[i].number == number && vm._slots[i].status != ssDead)
			return i;
	return -1;
}

// Unlike slotOf this walks the whole slot table and counts, which tells a restarted script (1)
// from two copies running side by side (2).
int instancesOf(const QuarnEngine &vm, int number) {
	int n = 0;
	for (const ScriptSlot &s : vm._slots)
		n += s.number == number && s.status != ssDead;
	return n;
}

// A rig whose script 2 runs until stopped and whose script 3 ends at once.
struct ControlRig {
	explicit ControlRig(byte id = QuarnTest::Harness::kTestGameIdByte, int enhancements = 0)
	    : rig(6, 0, id, Common::kPlatformDOS, enhancements) {
		rig.prepareActorsAndObjects();
		// The break in the loop matters: without it the first run of script 2 would not return to
		// the test. With it the script stays in its slot, where its flags and locals can be
		// examined.
		rig.setScript(2, "top:\nbreakHere\njump top");
		rig.setScript(3, "stopObjectCode");
	}
	// The cast is unchecked and holds because the constructor builds the rig for version 6.
	QuarnEngine_v6 &vm() { return static_cast<QuarnEngine_v6 &>(rig.vm()); }
	// Runs source as script 1 from outside any script, as a frame starts it, on a stack that
	// holds `below`.
	std::string start(const std::string &source, const std::vector<int32> &below = {}, int number = 1) {
		// Scripts that end on a break or an error may leave values behind, so each start begins on
		// an empty stack. `below` is pushed in order, its last value on top, and carries numbers
		// too large for pushByte.
		vm()._quarnStackPos = 0;
		for (int32 v : below)
			vm().push(v);
		rig.setScript(number, source);
		// Comes back when the script yields, ends or fails, with the fatal error's text or an
		// empty string. It starts without the recursive flag, so a leftover instance of the same
		// number is stopped first and tests can reuse script 1.
		return rig.expectFatal([&] { vm().runScript(number, false, false, nullptr); });
	}
	// One pass over the scripts, each going on to its next yield. Delay ticks are not counted down
	// here; a test that needs them calls decreaseScriptDelay itself.
	std::string frame() {
		return rig.expectFatal([&] { vm().runAllScripts(); });
	}
	ScriptRig rig;
};

TEST(V6ScriptControl, StartHandlersPassFlagsAndLocals) {
	const struct {
		const char *source;
		bool freezeResistant, recursive;
	} rows[] = {
	    {"pushByte 3\npushByte 2\npushByte 11\npushByte 22\npushByte 2\nstartScript", true, true},
	    {"pushByte 1\npushByte 2\npushByte 11\npushByte 22\npushByte 2\nstartScript", true, false},
	    {"pushByte 0\npushByte 2\npushByte 11\npushByte 22\npushByte 2\nstartScript", false, false},
	    {"pushByte 2\npushByte 11\npushByte 22\npushByte 2\nstartScriptQuick", false, false},
	    {"pushByte 2\npushByte 11\npushByte 22\npushByte 2\nstartScriptQuick2", false, true},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.source);
		ControlRig c;
		ASSERT_EQ(c.start(std::string(r.source) + "\npushByte 1\nwriteWordVar V200\nstopObjectCode"), "");
		const int slot = slotOf(c.vm(), 2);
		ASSERT_GE(slot, 0);
		EXPECT_EQ(c.vm()._slots[slot].freezeResistant, r.freezeResistant);
		EXPECT_EQ(c.vm()._slots[slot].recursive, r.recursive);
		// Arguments keep the order they were pushed in: 11, the deeper one, becomes local 0. Local
		// 2 lies past the count of two and reads zero.
		EXPECT_EQ(c.vm()._localVars[slot][0], 11);
		EXPECT_EQ(c.vm()._localVars[slot][1], 22);
		EXPECT_EQ(c.vm()._localVars[slot][2], 0);
		EXPECT_EQ(c.vm()._quarnVars[200], 1) << "the caller goes on after the call";
		EXPECT_EQ(c.vm()._quarnStackPos, 0);
	}

	// Without the recursive flag a running instance is stopped first; with it, both run.
	for (int flags : {0, 2}) {
		ControlRig c;
		// Two identical starts in a row: flags 0 leave one instance of script 2, flags 2 leave
		// two.
		const std::string twice = "pushByte " + std::to_string(flags) + "\npushByte 2\npushByte 0\nstartScript\n";
		ASSERT_EQ(c.start(twice + twice + "stopObjectCode"), "");
		EXPECT_EQ(instancesOf(c.vm(), 2), flags ? 2 : 1) << flags;
	}
}

TEST(V6ScriptControl, StartObjectPopsEntryObjectAndFlags) {
	ControlRig c;
	ASSERT_EQ(c.start("pushByte 3\npushWord 900\npushByte 5\npushByte 0\nstartObject\n"
	                  "pushByte 0\npushWord 901\npushByte 6\npushByte 0\nstartObjectQuick\nstopObjectCode"),
	          "");
	// Neither object is in the room, so nothing starts and the warning is the evidence: its number
	// shows that the object was taken from the right place, between the entry and what lies below
	// it.
	const std::vector<std::string> w = c.rig.harness().warnings();
	ASSERT_EQ(w.size(), 2u);
	EXPECT_EQ(w[0], "Code for object 900 not in room 1");
	EXPECT_EQ(w[1], "Code for object 901 not in room 1");
}

TEST(V6ScriptControl, JumpToScriptAndStopEndTheCaller) {
	ControlRig c;
	QuarnEngine_v6 &vm = c.vm();
	// The caller ends before script 2 starts, so script 2 runs with no caller under it.
	c.rig.setScript(2, "pushByte 0\nisScriptRunning\nwriteWordVar V201\npushByte 1\nisScriptRunning\n"
	                   "writeWordVar V202\nbreakHere\nstopObjectCode");
	// The write to V200 stands after the jump, so the variable keeps its 0 if the caller really
	// ended there.
	ASSERT_EQ(c.start("pushByte 0\npushByte 2\npushByte 0\njumpToScript\npushByte 1\nwriteWordVar V200"), "");
	EXPECT_EQ(vm._quarnVars[200], 0);
	EXPECT_EQ(vm._quarnVars[202], 0) << "script 1 is no longer running while script 2 runs";
	EXPECT_EQ(slotOf(vm, 1), -1);
	EXPECT_GE(slotOf(vm, 2), 0);
	EXPECT_EQ(vm._numNestedScripts, 0);
	// 0xFF means that no script is current, the state to which the engine must return once the
	// outermost script has yielded.
	EXPECT_EQ(vm._currentScript, 0xFF);

	// stopScript 0 is the caller itself; another number stops that script.
	ASSERT_EQ(c.start("pushByte 2\nstopScript\npushByte 0\nstopScript\npushByte 1\nwriteWordVar V200"), "");
	EXPECT_EQ(slotOf(vm, 2), -1);
	EXPECT_EQ(slotOf(vm, 1), -1);
	EXPECT_EQ(vm._quarnVars[200], 0);

	// The queries, and stopObjectScript over a room object's slot.
	vm._slots[5].number = 77;
	vm._slots[5].where = WIO_ROOM;
	vm._slots[5].status = ssRunning;
	ASSERT_EQ(c.start("pushByte 3\npushByte 2\npushByte 0\nstartScript\n"
	                  "pushByte 2\nisScriptRunning\npushByte 3\nisScriptRunning\n"
	                  "pushByte 77\nisRoomScriptRunning\npushByte 2\nisRoomScriptRunning\n"
	                  "pushByte 77\nstopObjectScript\npushByte 77\nisRoomScriptRunning\nbreakHere"),
	          "");
	// In order: script 2 runs (1), script 3 has already ended (0), 77 runs as a room script (1),
	// script 2 is global and so no room script (0), and 77 is gone once stopped (0).
	EXPECT_EQ(std::vector<int32>(vm._vmStack, vm._vmStack + vm._quarnStackPos), (std::vector<int32>{1, 0, 1, 0, 0}));
	EXPECT_EQ(vm._slots[5].status, ssDead);
}

TEST(V6ScriptControl, CutscenesOverridesAndFreezing) {
	ControlRig c;
	QuarnEngine_v6 &vm = c.vm();
	ASSERT_EQ(c.start("pushByte 7\npushByte 1\ncutscene\nbreakHere\nendCutscene\nbreakHere\nstopObjectCode"), "");
	const int slot = slotOf(vm, 1);
	ASSERT_GE(slot, 0);
	EXPECT_EQ(vm._cutsceneStackPos, 1);
	// The list's single argument is stored at index 1, not 0, since the first cutscene has stack
	// position 1. Index 0 belongs to code outside any cutscene, which is why the override further
	// down is checked there.
	EXPECT_EQ(vm._cutsceneData[1], 7);
	EXPECT_EQ(vm._slots[slot].cutsceneOverride, 1);
	ASSERT_EQ(c.frame(), "");
	EXPECT_EQ(vm._cutsceneStackPos, 0);
	EXPECT_EQ(vm._slots[slot].cutsceneOverride, 0);

	// The override skips the jump after it, which an abort would take.
	ASSERT_EQ(c.start("beginOverride\njump skip\npushByte 1\nwriteWordVar V200\nskip:\nendOverride\n"
	                  "pushByte 2\nwriteWordVar V201\nstopObjectCode"),
	          "");
	EXPECT_EQ(vm._quarnVars[200], 1);
	EXPECT_EQ(vm._quarnVars[201], 2);
	EXPECT_EQ(vm._cutsceneOffset[0], 0u);

	// Freezing spares freeze-resistant scripts unless the flag is 128 or more.
	ASSERT_EQ(c.start("pushByte 1\npushByte 2\npushByte 0\nstartScript\npushByte 0\npushByte 3\npushByte 0\n"
	                  "startScript\nstopObjectCode"),
	          "");
	// The instance of script 3 started above has already ended, so its code can be exchanged for a
	// loop. Script 2 was started with flag 1 and stays in its slot, freeze-resistant.
	c.rig.setScript(3, "top:\nbreakHere\njump top");
	// Script 4 does one step per frame: freeze with 1, freeze with 128, then unfreeze twice. It
	// goes on running itself, so a freeze passes over the script that asks for it.
	ASSERT_EQ(c.start("pushByte 0\npushByte 3\npushByte 0\nstartScript\npushByte 1\nfreezeUnfreeze\nbreakHere\n"
	                  "pushByte 128\nfreezeUnfreeze\nbreakHere\npushByte 0\nfreezeUnfreeze\nbreakHere\n"
	                  "pushByte 0\nfreezeUnfreeze\nstopObjectCode",
	                  {}, 4),
	          "");
	const int two = slotOf(vm, 2), three = slotOf(vm, 3);
	EXPECT_EQ(vm._slots[three].status & 0x80, 0x80);
	EXPECT_EQ(vm._slots[two].status & 0x80, 0);
	ASSERT_EQ(c.frame(), "");
	// Freezes are counted. Script 2 was spared by the first and has 1, script 3 took both and has
	// 2. The first unfreeze releases script 2 and leaves script 3 at 1; the second releases script
	// 3.
	EXPECT_EQ(vm._slots[two].freezeCount, 1);
	EXPECT_EQ(vm._slots[three].freezeCount, 2);
	ASSERT_EQ(c.frame(), "");
	ASSERT_EQ(c.frame(), "");
	EXPECT_EQ(vm._slots[two].status, ssRunning);
	EXPECT_EQ(vm._slots[three].status & 0x80, 0);
}

TEST(V6ScriptControl, DelaysWaitTheirTicksAndYield) {
	const struct {
		const char *op;
		int32 value, delay;
	} rows[] = {
	    {"delay", 65536, 0},       {"delay", -1, 65535},
	    {"delay", 30, 30},         {"delaySeconds", 2, 120},
	    {"delaySeconds", -1, -60}, {"delayMinutes", 65537, 3600},
	    {"delayMinutes", 1, 3600}, {"delayMinutes", -1, 65535 * 3600},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(std::string(r.op) + " " + std::to_string(r.value));
		ControlRig c;
		QuarnEngine_v6 &vm = c.vm();
		ASSERT_EQ(c.start(std::string(r.op) + "\npushByte 1\nwriteWordVar V200\nstopObjectCode", {r.value}), "");
		const int slot = slotOf(vm, 1);
		ASSERT_GE(slot, 0);
		EXPECT_EQ(vm._slots[slot].status, ssPaused);
		EXPECT_EQ(vm._slots[slot].delay, r.delay);
		// The script stands one byte on, just past the delay's opcode, so the delay is not
		// executed again when the script resumes. The waits tested below do the opposite.
		EXPECT_EQ(vm._slots[slot].offset, (uint32)vm._resourceHeaderSize + 1);
		EXPECT_EQ(vm._quarnVars[200], 0);
	}

	// 65536 gives no delay: the script goes on in the next frame.
	ControlRig c;
	QuarnEngine_v6 &vm = c.vm();
	ASSERT_EQ(c.start("delay\npushByte 1\nwriteWordVar V200\nstopObjectCode", {65536}), "");
	// A paused script is not resumed by a frame alone; the countdown has to set it running first.
	// One tick is enough for a delay of 0.
	vm.decreaseScriptDelay(1);
	ASSERT_EQ(c.frame(), "");
	EXPECT_EQ(vm._quarnVars[200], 1);
}

TEST(V6ScriptControl, DelayFramesCountsFramesWithoutPoppingAgain) {
	ControlRig c;
	QuarnEngine_v6 &vm = c.vm();
	ASSERT_EQ(c.start("pushByte 3\ndelayFrames\npushByte 1\nwriteWordVar V200\nstopObjectCode"), "");
	std::vector<int32> seen;
	for (int frame = 0; frame < 3; ++frame) {
		// The instruction is executed anew in each frame, but the 3 was pushed once. An empty
		// stack here shows that the remaining count is kept elsewhere; a second pop would find
		// nothing to take.
		ASSERT_EQ(vm._quarnStackPos, 0);
		seen.push_back(vm._quarnVars[200]);
		ASSERT_EQ(c.frame(), "");
	}
	seen.push_back(vm._quarnVars[200]);
	EXPECT_EQ(seen, (std::vector<int32>{0, 0, 0, 1})) << "three frames after it began, at its fourth execution";
	EXPECT_EQ(slotOf(vm, 1), -1);

	ASSERT_EQ(c.start("pushByte 0\ndelayFrames\npushByte 1\nwriteWordVar V201\nstopObjectCode"), "");
	EXPECT_EQ(vm._quarnVars[201], 1) << "0 does not wait";
}

// Each wait runs two frames: in the first its condition holds and the script stands at the
// instruction's start (its opcode, or the label its offset names); in the second it does not
// and the script goes on.
TEST(V6ScriptControl, EveryWaitRewindsToItsOwnStartUntilItsConditionEnds) {
	const struct {
		const char *name;
		const char *source; // "top:" marks where the repeat starts
		std::function<void(QuarnEngine_v6 &)> hold, release;
	} rows[] = {
	    {"168 walk", "top:\npushByte 3\nwait sub:168 j:top", [](QuarnEngine_v6 &vm) { vm._actors[3]->_moving = 1; },
	     [](QuarnEngine_v6 &vm) { vm._actors[3]->_moving = 0; }},
	    {"169 message", "top:\nwait sub:169", [](QuarnEngine_v6 &vm) { TVAR(vm, VAR_HAVE_MSG) = 1; },
	     [](QuarnEngine_v6 &vm) { TVAR(vm, VAR_HAVE_MSG) = 0; }},
	    {"170 camera", "top:\nwait sub:170",
	     [](QuarnEngine_v6 &vm) {
		     // Positions are compared in strips of 8: 100 / 8 is 12 and 200 / 8 is 25, so the wait
		     // holds. 103 / 8 is 12 again and ends it, though the camera is not exactly at its
		     // destination.
		     vm._camera.curX = 100;
		     vm._camera.destX = 200;
	     },
	     [](QuarnEngine_v6 &vm) { vm._camera.destX = 103; }}, // the same strip of 8
	    {"170 camera, negative", "top:\nwait sub:170",
	     [](QuarnEngine_v6 &vm) {
		     // -9 / 8 is -1 and -16 / 8 is -2, so the wait holds. A right shift in place of the
		     // division would put both in strip -2 and let the script through at once.
		     vm._camera.curX = -9;
		     vm._camera.destX = -16;
	     },
	     // Division truncates: -9 and -8 are in one strip, -16 in another.
	     [](QuarnEngine_v6 &vm) { vm._camera.destX = -8; }},
	    {"171 sentence", "top:\nwait sub:171",
	     [](QuarnEngine_v6 &vm) {
		     TVAR(vm, VAR_SENTENCE_SCRIPT) = 2;
		     vm._sentenceNum = 1;
		     // A queued sentence holds the wait while it is not frozen, even with no sentence
		     // script running. Freezing it is enough for release; it stays in the queue.
		     vm._sentence[0].freezeCount = 0;
	     },
	     [](QuarnEngine_v6 &vm) { vm._sentence[0].freezeCount = 1; }},
	    {"171 sentence script", "top:\nwait sub:171",
	     [](QuarnEngine_v6 &vm) {
		     TVAR(vm, VAR_SENTENCE_SCRIPT) = 2;
		     // Here the queue is not touched: the running sentence script holds the wait. Script 2
		     // loops, so it lasts over the frames until it is stopped.
		     vm.runScript(2, false, false, nullptr);
	     },
	     [](QuarnEngine_v6 &vm) { vm.stopScript(2); }},
	    {"226 animation", "top:\npushByte 3\nwait sub:226 j:top",
	     [](QuarnEngine_v6 &vm) {
		     vm._actors[3]->_room = vm._currentRoom;
		     vm._actors[3]->_needRedraw = true;
	     },
	     [](QuarnEngine_v6 &vm) { vm._actors[3]->_room = (byte)(vm._currentRoom + 1); }},
	    {"232 turn", "top:\npushByte 3\nwait sub:232 j:top",
	     [](QuarnEngine_v6 &vm) {
		     vm._actors[3]->_room = vm._currentRoom;
		     vm._actors[3]->_moving = 4;
	     },
	     [](QuarnEngine_v6 &vm) { vm._actors[3]->_moving = 1; }},
	    {"232 turn of the chosen actor", "top:\npushByte 90\nwait sub:232 j:top",
	     [](QuarnEngine_v6 &vm) {
		     // 90 is not used as an actor's number here: the wait falls on the actor in
		     // _actorOpsActor, which is 3.
		     vm._actorOpsActor = 3;
		     vm._actors[3]->_room = vm._currentRoom;
		     vm._actors[3]->_moving = 4;
	     },
	     [](QuarnEngine_v6 &vm) { vm._actors[3]->_moving = 0; }},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		ControlRig c;
		QuarnEngine_v6 &vm = c.vm();
		// Must come before `hold`, which copies the current room into the actor.
		vm._currentRoom = 1;
		// Code before the wait shows the repeat starts at the wait, not at the script's start.
		const std::string source = std::string("pushByte 1\nwordVarInc V201\npop\n") + r.source +
		                           "\npushByte 1\nwriteWordVar V200\nstopObjectCode";
		r.hold(vm);
		ASSERT_EQ(c.start(source), "");
		const int slot = slotOf(vm, 1);
		ASSERT_GE(slot, 0);
		// The code in front takes 6 bytes: pushByte 2, wordVarInc 3, pop 1. For the waits on an
		// actor this is the pushByte before the wait, so that each repeat pushes the number again;
		// returning to the opcode would find the stack empty.
		EXPECT_EQ(vm._slots[slot].offset, (uint32)vm._resourceHeaderSize + 6) << "back at the instruction's start";
		EXPECT_EQ(vm._quarnVars[200], 0);
		ASSERT_EQ(c.frame(), "");
		EXPECT_EQ(vm._quarnVars[200], 0) << "still waiting in the next frame";
		EXPECT_EQ(vm._quarnStackPos, 0);
		r.release(vm);
		ASSERT_EQ(c.frame(), "");
		EXPECT_EQ(vm._quarnVars[200], 1);
		EXPECT_EQ(vm._quarnVars[201], 1) << "the code before the wait ran once";
		EXPECT_EQ(vm._quarnStackPos, 0);
	}

	ControlRig c;
	// The text keeps its prefix of room, script and offset. The offset is already past the opcode
	// and its sub-opcode, and 0x64 is the 100 of the source.
	EXPECT_EQ(c.start("wait sub:100"), "(1:1:0xA): o6_wait: default case 0x64");
	EXPECT_NE(c.start("pushByte 99\nwait sub:168 j:0").find("o6_wait:168"), std::string::npos);
}

TEST(V6ScriptControl, SentencesAreQueuedAndStopped) {
	ControlRig c;
	QuarnEngine_v6 &vm = c.vm();
	ASSERT_EQ(c.start("pushByte 5\npushByte 20\npushByte 99\npushByte 30\ndoSentence\nstopObjectCode"), "");
	ASSERT_EQ(vm._sentenceNum, 1);
	// Of the four values the 99 is popped but appears in none of the checked fields; objectB is
	// the 30 pushed after it.
	EXPECT_EQ(vm._sentence[0].verb, 5);
	EXPECT_EQ(vm._sentence[0].objectA, 20);
	EXPECT_EQ(vm._sentence[0].objectB, 30);
	EXPECT_EQ(vm._quarnStackPos, 0);

	// stopSentence finds the script to stop through this variable, so it has to be set first.
	TVAR(vm, VAR_SENTENCE_SCRIPT) = 2;
	vm.runScript(2, false, false, nullptr);
	vm._leftButtonState = 3;
	ASSERT_EQ(c.start("stopSentence\nstopObjectCode"), "");
	EXPECT_EQ(vm._sentenceNum, 0);
	EXPECT_EQ(slotOf(vm, 2), -1);
	// 3 loses bit 2, the click, and keeps bit 1, the button still held down.
	EXPECT_EQ(vm._leftButtonState, 1) << "the click is forgotten";
}

TEST(V6ScriptControl, TheGamesCorrections) {
	// Day of the Tentacle: in room 13, script 21 does not start script 106 for 91.
	for (int enhancements : {0x80, 0}) {
		SCOPED_TRACE(enhancements);
		ControlRig c(GID_TENTACLE, enhancements);
		QuarnEngine_v6 &vm = c.vm();
		vm._roomResource = 13;
		c.rig.setScript(106, "breakHere\nstopObjectCode");
		ASSERT_EQ(c.start("pushByte 0\npushByte 106\npushByte 91\npushByte 1\nstartScript\nbreakHere", {}, 21), "");
		EXPECT_EQ(slotOf(vm, 106) >= 0, enhancements == 0);
		// The refused start has still taken its flags, number and arguments from the stack, so the
		// code after it finds the stack as usual.
		EXPECT_EQ(vm._quarnStackPos, 0);
		ASSERT_EQ(c.start("pushByte 0\npushByte 106\npushByte 90\npushByte 1\nstartScript\nbreakHere", {}, 21), "");
		EXPECT_GE(slotOf(vm, 106), 0) << "another argument starts it";
	}
	// Sam & Max: in room 59, script 201 gives up its turn before it starts script 48.
	for (int enhancements : {0x80, 0}) {
		SCOPED_TRACE(enhancements);
		ControlRig c(GID_SAMNMAX, enhancements);
		QuarnEngine_v6 &vm = c.vm();
		vm._roomResource = 59;
		c.rig.setScript(48, "pushByte 1\nisScriptRunning\nwriteWordVar V202\nbreakHere\nstopObjectCode");
		ASSERT_EQ(c.start("pushByte 0\npushByte 48\npushByte 0\nstartScript\npushByte 1\nwriteWordVar "
		                  "V200\nbreakHere\nstopObjectCode",
		                  {}, 201),
		          "");
		EXPECT_GE(slotOf(vm, 48), 0);
		// Script 48 is started in the same pass either way. With the correction the caller has
		// yielded by then and has not reached its write to V200; without it the caller has already
		// gone on.
		EXPECT_EQ(vm._quarnVars[200], enhancements ? 0 : 1);
		ASSERT_EQ(c.frame(), "");
		EXPECT_EQ(vm._quarnVars[200], 1) << "the caller goes on in the next frame";
	}
}

} // namespace

// The example game's room entry starts its script through the stack machine's start
// instruction; two entries step alike.
TEST(V6ScriptControl, TheExampleGamesRoomEntryStartsItsScript) {
	// One list of state hashes per entry, each from a freshly built room, so that nothing carries
	// over from the first run to the second.
	std::vector<uint64_t> hashes[2];
	for (int run = 0; run < 2; ++run) {
		SCOPED_TRACE(run);
		QuarnTest::WrittenRoom room("v6_array.txt");
		ASSERT_TRUE(room.game.ok()) << room.game.error();
		QuarnEngine &vm = room.enter();
		EXPECT_TRUE(vm.isScriptRunning(1));
		EXPECT_EQ(vm._quarnVars[100], -1);
		EXPECT_EQ(vm._quarnStackPos, 0);
		for (int step = 0; step < 3; ++step) {
			// Taken before the step, so the hashes cover the state right after entry and after the
			// first and second steps. Comparing each step rather than the end alone also catches
			// runs that part and meet again.
			hashes[run].push_back(room.h.stateHash());
			room.step();
		}
		EXPECT_TRUE(vm.isScriptRunning(1)) << "it waits on its break while V100 holds -1";
	}
	EXPECT_EQ(hashes[0], hashes[1]);
}

// The instruction sets of versions 1 to 4 on the script rig: the tables against their
// transcriptions, the version-2 decoders, each family's edge cases as rows of one table, the
// bad input they stop at, and the games' corrections once met and once missed.

#include "opcode_names.h"
#include "opcodes.h"
#include "script_rig.h"
#include "script_v5_rows.h"

#include "engines/quarn/actors/actor.h"
#include "engines/quarn/quarn_v2.h"
#include "engines/quarn/quarn_v3.h"
#include "engines/quarn/resource/resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using QuarnTest::contains;
using QuarnTest::ScriptRig;
using namespace Quarn;

namespace {

// The cast is unchecked, so call this only on a rig whose engine derives from QuarnEngine_v2. The
// callers below all build theirs for version 2.
QuarnEngine_v2 &v2(ScriptRig &rig) {
	return static_cast<QuarnEngine_v2 &>(rig.vm());
}

// Reads the variable array directly, so no decoder rule gets between the test and the stored
// value. V14 gives its own content here, even in versions where a script reading V14 is sent on to
// another variable.
int var(ScriptRig &rig, int n) {
	return rig.vm()._quarnVars[n];
}

// Runs the code and then a move of 1 into V100, which shows that the code read exactly its
// operands and went on (or jumped over the mark when "jumped" is wanted).
std::string runMarked(ScriptRig &rig, const std::string &code, int slot = 1) {
	// Clearing the mark first lets one rig take several runs; a 1 left by an earlier run would
	// otherwise pass for this one. The returned text is the fatal error, empty when there was
	// none, and a script that merely waits also returns empty. Callers therefore check V100 as
	// well.
	rig.vm()._quarnVars[100] = 0;
	return rig.runAs(slot, code + "\nmove V100, 1\nstopObjectCode");
}

// The walk point follows from the rectangle: 4 pixels in from the left, on the bottom edge. Object
// 22 at (80, 8), 24 by 16, gets (84, 24), and the drawing test relies on that 84.
RoomObject roomObject(int number, int x, int y, int w, int h, uint32 obcd) {
	RoomObject o;
	o.number = (uint16)number;
	o.xPos = (int16)x;
	o.yPos = (int16)y;
	o.width = (uint16)w;
	o.height = (uint16)h;
	o.walkX = (int16)(x + 4);
	o.walkY = (int16)(y + h);
	o.obcdOffset = obcd;
	return o;
}

// Room 1 with objects 20 and 21 on one rectangle, 22 elsewhere, and 23 whose code block is only
// 10 bytes long; 20 has class byte 0x05 and preposition byte 0xE5.
void prepareObjects(ScriptRig &rig) {
	// This has to come first, because the lines below replace the room, its objects and their
	// owners. A test that wants another current room sets it after calling this function.
	rig.prepareActorsAndObjects();
	QuarnEngine &vm = rig.vm();
	vm._currentRoom = 1;
	std::vector<byte> room(256, 0);
	const uint32 blocks[] = {100, 130, 160};
	for (uint32 at : blocks)
		room[at] = 20; // the old bundle's 16-bit block size
	// Both bytes are counted from the start of object 20's block at 100, so they land at 106 and
	// 112, inside its 20 bytes.
	room[100 + 6] = 0x05;
	room[100 + 12] = 0xE5;
	// A block of 10 bytes ends before offset 12, where the preposition byte would be. Object 23
	// thus stands for blocks that exist but are too short to be read that far.
	room[190] = 10;
	rig.setRoom(room, {});
	vm._roomObjects = {roomObject(20, 16, 8, 24, 16, 100), roomObject(21, 16, 8, 24, 16, 130),
	                   roomObject(22, 80, 8, 24, 16, 160), roomObject(23, 120, 8, 8, 8, 190)};
	for (int o : {20, 21, 22, 23})
		vm._objectOwnerTable[o] = QuarnEngine::kOwnerRoom;
}

// ---- The tables ----

TEST(ScriptOldTables, EachVersionFillsTheBytesOfItsTranscription) {
	{
		ScriptRig rig(2);
		QuarnTest::expectTableMatches(rig.vm(), VANTREL_OPCODE_NAMES_V2, 256);
	}
	{
		// Version 1 is held to version 2's list, so a change to one table that leaves the other
		// alone shows up here.
		ScriptRig rig(1);
		QuarnTest::expectTableMatches(rig.vm(), VANTREL_OPCODE_NAMES_V2, 256);
	}
	{
		// The number is 253 here and 256 for the other versions, because version 4 leaves some
		// bytes empty. The next test runs into one of them, 0x3B.
		ScriptRig rig(4);
		QuarnTest::expectTableMatches(rig.vm(), VANTREL_OPCODE_NAMES_V4, 253);
	}
	{
		ScriptRig rig(3, 0, GID_LOOM);
		QuarnTest::expectTableMatches(rig.vm(), VANTREL_OPCODE_NAMES_V3, 256);
	}
	// Loom on the PC-Engine keeps version 5's matrix instruction.
	ScriptRig pce(3, 0, GID_LOOM, Common::kPlatformPCEngine);
	// 0x30 and 0xB0 differ only in bit 7, the bit that says whether the first operand is a
	// variable, so both forms must lead to the same instruction.
	EXPECT_STREQ(pce.vm().getOpcodeName(0x30), "o5_matrixOps");
	EXPECT_STREQ(pce.vm().getOpcodeName(0xB0), "o5_matrixOps");
	EXPECT_STREQ(pce.vm().getOpcodeName(0x3B), "o3_waitForActor");
}

TEST(ScriptOldTables, VersionFourStopsOnItsEmptyBytesAndVersionThreeWaits) {
	ScriptRig v4(4);
	v4.prepareActorsAndObjects();
	EXPECT_TRUE(contains(v4.runAs(1, "db 0x3B, 1\nstopObjectCode"), "Invalid opcode '3b'"));
	// Outside Indiana Jones the wait is one byte that does nothing.
	ScriptRig loom(3, 0, GID_LOOM);
	loom.prepareActorsAndObjects();
	// Were this byte to read an operand, it would swallow the first byte of the move that follows
	// and V100 would not become 1.
	EXPECT_EQ(runMarked(loom, "db 0x3B"), "");
	EXPECT_EQ(var(loom, 100), 1);
	ScriptRig indy(3, 0, GID_INDY3);
	indy.prepareActorsAndObjects();
	// The flag is set by hand, with no walk under way, so the actor counts as moving until the
	// test clears it.
	indy.vm()._actors[2]->_moving = 1;
	EXPECT_EQ(runMarked(indy, "waitForActor 2"), "");
	EXPECT_EQ(var(indy, 100), 0) << "waits while actor 2 moves";
	indy.vm()._actors[2]->_moving = 0;
	// The waiting script is still in its slot after runMarked returns, so one more pass over the
	// scripts is enough. It decodes waitForActor from its first byte again, finds actor 2 at rest
	// and goes on to the mark.
	indy.vm().runAllScripts();
	EXPECT_EQ(var(indy, 100), 1) << "and runs the whole instruction again";
}

// ---- The version-2 decoders ----

TEST(ScriptV2Decoders, VariablesFourteenToSixteenNameAnotherInVersionsOneAndTwo) {
	for (int version : {0, 1, 2}) {
		SCOPED_TRACE(version);
		ScriptRig rig(version);
		// V14 holds 100 and V100 holds 7. Versions 1 and 2 take V14's content as the number of the
		// variable to read, so V20 gets 7; version 0 copies the 100 itself.
		rig.vm()._quarnVars[14] = 100;
		rig.vm()._quarnVars[100] = 7;
		EXPECT_EQ(rig.runAs(1, "move V20, V14\nstopObjectCode"), "");
		EXPECT_EQ(var(rig, 20), version == 0 ? 100 : 7);
	}
}

TEST(ScriptV2Decoders, TheExitKeyVariableStoresEscape) {
	ScriptRig rig(2);
	const int exitKey = rig.vm().VAR_CUTSCENE_EXIT_KEY;
	// 0xFF is the number of a variable that the version does not have. Going on with it would test
	// V255, so the test ends here instead.
	ASSERT_NE(exitKey, 0xFF);
	const std::string key = "V" + std::to_string(exitKey);
	// V30 is the control: the same instruction with the same 13 leaves 13 there, so the change to
	// 27 belongs to the exit key variable and not to assignVarByte.
	EXPECT_EQ(rig.runAs(1, "assignVarByte " + key + ", 13\nassignVarByte V30, 13\nstopObjectCode"), "");
	EXPECT_EQ(var(rig, exitKey), 27);
	EXPECT_EQ(var(rig, 30), 13);
	// In place, without writeVar's rule.
	EXPECT_EQ(rig.runAs(1, "assignVarByte " + key + ", 10\nadd " + key + ", 3\nstopObjectCode"), "");
	// 10 + 3 gives the same 13 that an assignment turns into 27, yet it stays 13, because add
	// changes the variable where it lies.
	EXPECT_EQ(var(rig, exitKey), 13);
}

TEST(ScriptV2Decoders, BadVariableNumbersAreFatal) {
	const struct {
		const char *code;
		const char *fatal;
	} rows[] = {
	    {"assignVarWordIndirect V40, 5", "variable (writing) 1000000 is out of bounds"},
	    {"addIndirect V40, 5", "variable (reading) 1000000 is out of bounds"},
	    {"move V20, V15", "variable (reading) 1000000 is out of bounds"},
	    {"setBitVar 0x7FF0, 255, 1", "bit variable"},
	    {"getBitVar V20, 0x7FF0, 255", "bit variable"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.code);
		ScriptRig rig(2);
		// V40 is the pointer for the two indirect rows and V15 the one the decoder follows by
		// itself. addIndirect fails on reading, since it needs the old value before it can add.
		// The bit rows need no setup: 0x7FF0 + 255 is bit 0x80EF, which at 16 bits a variable
		// would lie in variable 2062.
		rig.vm()._quarnVars[40] = 1000000;
		rig.vm()._quarnVars[15] = 1000000;
		const std::string fatal = rig.runAs(1, std::string(row.code) + "\nstopObjectCode");
		EXPECT_TRUE(contains(fatal, row.fatal)) << fatal;
	}
}

TEST(ScriptV2Decoders, AMessageByteWithBit7EndsInASpace) {
	ScriptRig rig(2);
	rig.prepareActorsAndObjects();
	// After the opcode and the actor operand 0xFF come the characters: 0xC1 is 'A' with bit 7 set
	// and gives "A ", 0x41 gives a plain "A", 0xC2 gives "B ", and 0 ends the message.
	EXPECT_EQ(rig.runAs(1, "db 0x14, 0xFF, 0xC1, 0x41, 0xC2, 0\nstopObjectCode"), "");
	EXPECT_STREQ((const char *)rig.vm()._charsetBuffer, "A AB ");
}

TEST(ScriptV2Decoders, AMessageStopsAtItsBufferWithAWarning) {
	ScriptRig rig(2);
	rig.prepareActorsAndObjects();
	// 600 characters overrun the 511 that are kept. The decoder must still read on to the closing
	// 0, or the rest of the text would be run as instructions.
	EXPECT_EQ(runMarked(rig, "print 255, \"" + std::string(600, 'A') + "\""), "");
	EXPECT_EQ(var(rig, 100), 1) << "the whole message is read";
	bool warned = false;
	for (const std::string &w : rig.harness().warnings())
		warned = warned || contains(w, "message longer than 511 bytes");
	EXPECT_TRUE(warned);
}

// ---- Flow, variables, scripts (one row a case) ----

struct FlowRow {
	const char *name;
	// Run through runMarked, so the code has to reach its end within that one run. A row that
	// stopped or waited would leave V100 at 0 and fail.
	const char *code;
	std::function<void(ScriptRig &)> setup;
	std::function<void(ScriptRig &)> check;
};

TEST(ScriptV2Flow, EdgeCases) {
	// The comparisons set the operand against the variable, not the other way round. isLess V30, 1
	// goes on when 1 < V30: 65535 passes, while as a signed number it would be -1 and jump.
	// isGreater V30, 3 asks whether 3 > 5, which is false, so it jumps and V31 stays 0.
	const FlowRow rows[] = {
	    {"isLess compares unsigned 16 bits", "isLess V30, 1, skip\nmove V31, 1\nskip:",
	     [](ScriptRig &r) { r.vm()._quarnVars[30] = 65535; }, [](ScriptRig &r) { EXPECT_EQ(var(r, 31), 1); }},
	    {"isGreater jumps when not greater", "isGreater V30, 3, skip\nmove V31, 1\nskip:",
	     [](ScriptRig &r) { r.vm()._quarnVars[30] = 5; }, [](ScriptRig &r) { EXPECT_EQ(var(r, 31), 0); }},
	    {"subtract and subIndirect work in place", "subtract V30, 2\nsubIndirect V32, 4",
	     [](ScriptRig &r) {
		     // V32 holds the number 33, so subIndirect V32, 4 takes its 4 from V33: 5 - 4 = 1. V30
		     // goes from 10 to 8.
		     r.vm()._quarnVars[30] = 10;
		     r.vm()._quarnVars[32] = 33;
		     r.vm()._quarnVars[33] = 5;
	     },
	     [](ScriptRig &r) {
		     EXPECT_EQ(var(r, 30), 8);
		     EXPECT_EQ(var(r, 33), 1);
	     }},
	    {"bit variables", "setBitVar 0x300, 3, 1\ngetBitVar V31, 0x300, 3\ngetBitVar V32, 0x300, 4", [](ScriptRig &) {},
	     [](ScriptRig &r) {
		     EXPECT_EQ(var(r, 31), 1);
		     EXPECT_EQ(var(r, 32), 0);
		     // Base and offset add up to bit 0x303, and 16 bits share a variable. 0x303 >> 4 is 48
		     // and 0x303 & 15 is 3, so V48 holds 8.
		     EXPECT_EQ(var(r, 0x303 >> 4), 1 << (0x303 & 15));
	     }},
	    {"assignVarWordIndirect", "assignVarWordIndirect V40, 300", [](ScriptRig &r) { r.vm()._quarnVars[40] = 41; },
	     [](ScriptRig &r) { EXPECT_EQ(var(r, 41), 300); }},
	    {"dummy 0xEE is silent", "db 0xEE", [](ScriptRig &) {},
	     [](ScriptRig &r) { EXPECT_TRUE(r.harness().warnings().empty()); }},
	    {"dummy 0x5C warns", "db 0x5C", [](ScriptRig &) {},
	     [](ScriptRig &r) {
		     // ASSERT rather than EXPECT, because the next line indexes the list and must not run
		     // when it is empty. 0x5C is the 92 of the message.
		     ASSERT_EQ(r.harness().warnings().size(), 1u);
		     EXPECT_EQ(r.harness().warnings()[0], "o2_dummy invoked (opcode 92)");
	     }},
	};
	for (const FlowRow &row : rows) {
		SCOPED_TRACE(row.name);
		ScriptRig rig(2);
		row.setup(rig);
		EXPECT_EQ(runMarked(rig, row.code), "");
		EXPECT_EQ(var(rig, 100), 1);
		row.check(rig);
	}
}

// The three bytes form a 24-bit number, low byte first, and the delay is 0xFFFFFF minus it. 0xFE,
// 0xFF, 0xFF is 0xFFFFFE and gives 1. A delay of 0 still pauses the script, so each row can check
// the slot right after the run.
TEST(ScriptV2Flow, DelayIsTheDatasComplement) {
	const struct {
		const char *bytes;
		int delay;
	} rows[] = {{"0xFF, 0xFF, 0xFF", 0}, {"0xFE, 0xFF, 0xFF", 1}, {"0, 0, 0", 0xFFFFFF}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.bytes);
		ScriptRig rig(2);
		EXPECT_EQ(rig.runAs(1, std::string("db 0x2E, ") + row.bytes + "\nstopObjectCode"), "");
		EXPECT_EQ(rig.vm()._slots[1].status, ssPaused);
		EXPECT_EQ(rig.vm()._slots[1].delay, row.delay);
	}
}

TEST(ScriptV2Flow, StopScriptZeroFromSlotZeroStopsItsNumberEverywhere) {
	ScriptRig rig(2);
	QuarnEngine &vm = rig.vm();
	rig.setScript(7, "stopScript 0\nstopObjectCode");
	// Two slots carry the same script number. The code runs in slot 0 and its operand 0 stands for
	// the running script, so number 7 is stopped in both. The slots are filled by hand and run
	// with runScriptNested because the case depends on the running slot being 0.
	for (int s : {0, 5}) {
		vm._slots[s].number = 7;
		vm._slots[s].status = ssRunning;
		vm._slots[s].where = WIO_GLOBAL;
		vm._slots[s].offset = 8;
	}
	vm._currentScript = 0;
	EXPECT_EQ(rig.expectFatal([&] { vm.runScriptNested(0); }), "");
	EXPECT_EQ(vm._slots[0].status, ssDead);
	EXPECT_EQ(vm._slots[5].status, ssDead);
}

TEST(ScriptV2Flow, CutsceneKeepsAndRestoresTheUserState) {
	ScriptRig rig(2);
	rig.prepareActorsAndObjects();
	QuarnEngine_v2 &vm = v2(rig);
	// The three values differ from one another and from what the cutscene sets, so a value that
	// was not saved, or came back in the wrong place, would show.
	vm._userState = 0xE0;
	vm._userPut = 1;
	vm._quarnVars[vm.VAR_CURSORSTATE] = 3;
	EXPECT_EQ(rig.runAs(1, "cutscene\nstopObjectCode"), "");
	EXPECT_EQ(vm._userState, 0);
	EXPECT_EQ(vm._userPut, 0);
	EXPECT_EQ(vm._quarnVars[vm.VAR_CURSORSTATE], 200);
	// The end comes in a run of its own, so what cutscene saved has to outlast the script that
	// started it.
	EXPECT_EQ(rig.runAs(1, "endCutscene\nstopObjectCode"), "");
	EXPECT_EQ(vm._userState, 0xE0);
	EXPECT_EQ(vm._userPut, 1);
	EXPECT_EQ(vm._quarnVars[vm.VAR_CURSORSTATE], 3);
}

// ---- Actors ----

TEST(ScriptV2Actors, EdgeCases) {
	const struct {
		const char *name;
		int version;
		Common::Platform platform;
		const char *code;
		std::function<void(ScriptRig &)> check;
	} rows[] = {
	    {"actorOps 2 in version 1 takes the actor as the index", 1, Common::kPlatformDOS, "actorOps 3, 9, sub:2",
	     [](ScriptRig &r) { EXPECT_EQ(r.vm()._actors[3]->_palette[3], 9); }},
	    {"actorOps 2 in version 2 reads the index", 2, Common::kPlatformDOS, "actorOps 3, 9, sub:2, b:6",
	     [](ScriptRig &r) { EXPECT_EQ(r.vm()._actors[3]->_palette[6], 9); }},
	    {"actorOps 5 of actor 0 colours the message", 2, Common::kPlatformDOS, "actorOps 0, 4, sub:5",
	     [](ScriptRig &r) { EXPECT_EQ(r.vm()._string[0].color, 4); }},
	    {"actorOps 5 sets the talk colour", 2, Common::kPlatformDOS, "actorOps 2, 4, sub:5",
	     [](ScriptRig &r) { EXPECT_EQ(r.vm()._actors[2]->_talkColor, 4); }},
	    {"elevation is a signed byte", 2, Common::kPlatformDOS, "setActorElevation 2, 0xF0",
	     [](ScriptRig &r) { EXPECT_EQ(r.vm()._actors[2]->_elevation, -16); }},
	    {"walk box of an actor elsewhere", 2, Common::kPlatformDOS, "getActorWalkBox V30, 2",
	     [](ScriptRig &r) { EXPECT_EQ(var(r, 30), 255); }},
	    {"switchCostumeSet on DOS warns and reads nothing", 2, Common::kPlatformDOS, "switchCostumeSet",
	     [](ScriptRig &r) {
		     // The last warning is the one checked, so earlier ones do no harm. The ASSERT keeps
		     // back() from being called on an empty list. 171 is 0xAB, the byte of
		     // switchCostumeSet.
		     ASSERT_FALSE(r.harness().warnings().empty());
		     EXPECT_EQ(r.harness().warnings().back(), "o2_dummy invoked (opcode 171)");
	     }},
	    {"switchCostumeSet on the C64 reads its byte", 2, Common::kPlatformC64, "switchCostumeSet b:3",
	     [](ScriptRig &r) { EXPECT_TRUE(r.harness().warnings().empty()); }},
	    {"putActorInRoom 0 takes it off stage", 2, Common::kPlatformDOS, "putActor 2, 5, 6\nputActorInRoom 2, 0",
	     [](ScriptRig &r) {
		     // The row first puts the actor at 5, 6, so that a position of 0 afterwards is the
		     // work of putActorInRoom and not just the starting value.
		     EXPECT_EQ(r.vm()._actors[2]->_room, 0);
		     EXPECT_EQ(r.vm()._actors[2]->_pos.x, 0);
	     }},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		ScriptRig rig(row.version, 0, QuarnTest::Harness::kTestGameIdByte, row.platform);
		rig.prepareActorsAndObjects();
		// Actor 2 is in room 3 while room 1 is shown. The walk box row needs that difference: for
		// an actor outside the current room the answer is 255.
		rig.vm()._currentRoom = 1;
		rig.vm()._actors[2]->_room = 3;
		EXPECT_EQ(runMarked(rig, row.code), "");
		EXPECT_EQ(var(rig, 100), 1);
		row.check(rig);
	}
}

TEST(ScriptV2Actors, BadInputIsFatal) {
	ScriptRig rig(2);
	rig.prepareActorsAndObjects();
	EXPECT_TRUE(
	    contains(rig.runAs(1, "actorOps 2, 1, sub:9\nstopObjectCode"), "o2_actorOps: opcode 9 not yet supported"));
	EXPECT_TRUE(contains(rig.runAs(1, "putActor 200, 1, 1\nstopObjectCode"), "Invalid actor 200 in o2_putActor"));
}

// ---- Objects ----

TEST(ScriptV2Objects, StateBitsAndTheirTests) {
	const struct {
		const char *code;
		// The whole state byte is compared, so a row also shows that the other bits are left
		// alone: unlocking 0x0F takes away 0x04 and leaves 0x0B.
		int before, after;
		// These tests jump when the state holds, the opposite of ifClassOfIs, which goes on when
		// it matches. A jump skips the move and leaves V31 at 0.
		bool jumps;
	} rows[] = {
	    {"setStateLocked 20", 0, 0x04, false},
	    {"setStateUnlocked 20", 0x0F, 0x0B, false},
	    {"setStateIntrinsicOn 20", 0, 0x08, false},
	    {"setStateUnpickupable 20", 0x01, 0, false},
	    {"ifStateLocked 20, skip", 0x04, 0x04, true},
	    {"ifStateLocked 20, skip", 0, 0, false},
	    {"ifStateUnlocked 20, skip", 0x04, 0x04, false},
	    {"ifStateUnlocked 20, skip", 0, 0, true},
	    {"ifStateIntrinsicOn V30, skip", 0x08, 0x08, true},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.code);
		ScriptRig rig(2);
		prepareObjects(rig);
		// For the row that names its object through a variable: V30 leads to object 20 like the
		// direct rows.
		rig.vm()._quarnVars[30] = 20;
		rig.vm()._objectStateTable[20] = (byte)row.before;
		EXPECT_EQ(rig.runAs(1, std::string(row.code) + "\nmove V31, 1\nskip:\nstopObjectCode"), "");
		EXPECT_EQ(rig.vm()._objectStateTable[20], row.after);
		EXPECT_EQ(var(rig, 31), row.jumps ? 0 : 1);
	}
}

TEST(ScriptV2Objects, CodeBlockBytes) {
	// prepareObjects writes its block sizes in the old bundle's 16-bit form, so the engine needs
	// these features to read the blocks as they are meant here.
	ScriptRig rig(2, GF_OLD_BUNDLE | GF_SMALL_HEADER);
	prepareObjects(rig);
	EXPECT_EQ(runMarked(rig, "getObjPreposition V30, 20\ngetObjPreposition V31, 23\ngetObjPreposition V32, 99"), "");
	EXPECT_EQ(var(rig, 30), 7) << "0xE5 >> 5";
	EXPECT_EQ(var(rig, 31), 255) << "a 10-byte block has none";
	EXPECT_EQ(var(rig, 32), 255);
	// Reading shifts the byte right by 5, so 2 has to be stored as 2 << 5, or 0x40, to come back
	// as 2.
	EXPECT_EQ(runMarked(rig, "setObjPreposition 20, 2\ngetObjPreposition V30, 20"), "");
	EXPECT_EQ(var(rig, 30), 2);
	const struct {
		const char *code;
		// The class matches when the object has every bit asked for. Object 20 has 0x05, so 5
		// passes and 2 does not, and 0 asks for nothing and passes. The short block of object 23
		// and the unknown object 99 fail even with 0.
		bool continues;
	} classes[] = {{"ifClassOfIs 20, 0", true},
	               {"ifClassOfIs 20, 5", true},
	               {"ifClassOfIs 20, 2", false},
	               {"ifClassOfIs 23, 0", false},
	               {"ifClassOfIs 99, 0", false}};
	for (const auto &row : classes) {
		SCOPED_TRACE(row.code);
		EXPECT_EQ(rig.runAs(1, std::string(row.code) + ", skip\nmove V31, 1\nskip:\nstopObjectCode"), "");
		EXPECT_EQ(var(rig, 31), row.continues ? 1 : 0);
		// One rig serves all the rows, so V31 must be cleared here. The 1 from a row that went on
		// would otherwise look like the result of the next row that jumps.
		rig.vm()._quarnVars[31] = 0;
	}
}

TEST(ScriptV2Objects, DrawingSwitchesOffTheSameRectangle) {
	ScriptRig rig(2, GF_OLD_BUNDLE | GF_SMALL_HEADER);
	prepareObjects(rig);
	QuarnEngine &vm = rig.vm();
	for (int o : {20, 21, 22})
		vm._objectStateTable[o] = 0x08;
	// Objects 20 and 21 share the rectangle at (16, 8), so drawing 21 switches 20 off. Object 22
	// has the same size but stands at x 80 and keeps its state; the match is on place as well as
	// size.
	EXPECT_EQ(runMarked(rig, "drawObject 21, 255, 0"), "");
	EXPECT_EQ(vm._objectStateTable[20], 0);
	EXPECT_EQ(vm._objectStateTable[21], 0x08);
	EXPECT_EQ(vm._objectStateTable[22], 0x08);
	EXPECT_EQ(vm._roomObjects[1].xPos, 16) << "255 draws in place";
	EXPECT_EQ(runMarked(rig, "drawObject 22, 3, 2"), "");
	// Positions are given in units of 8 pixels: 3 and 2 become 24 and 16. The walk point moves by
	// the same distance as the object, from 84 to 84 + 24 - 80 = 28.
	EXPECT_EQ(vm._roomObjects[2].xPos, 24);
	EXPECT_EQ(vm._roomObjects[2].yPos, 16);
	EXPECT_EQ(vm._roomObjects[2].walkX, 84 + 24 - 80);
	EXPECT_TRUE(contains(rig.runAs(1, "pickupObject 0\nstopObjectCode"), "pickupObject received invalid index 0"));
}

// ---- Verbs and sentences ----

TEST(ScriptV2Verbs, CreatedVerbsTakeTheirKeys) {
	const struct {
		Common::Platform platform;
		// The operand is one less than the slot the verb lands in. On DOS slot 15 is the last one
		// tested that has a key and slot 16 has none; on the NES the same step lies between slots
		// 12 and 13.
		int s;
		byte key;
	} rows[] = {{Common::kPlatformDOS, 14, 'b'},
	            {Common::kPlatformDOS, 15, 0},
	            {Common::kPlatformDOS, 0, 'q'},
	            {Common::kPlatformNES, 11, 'v'},
	            {Common::kPlatformNES, 12, 0}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.s);
		ScriptRig rig(2, 0, QuarnTest::Harness::kTestGameIdByte, row.platform);
		rig.prepareActorsAndObjects();
		QuarnEngine &vm = rig.vm();
		vm._numVerbs = 30;
		vm._verbs.resize(30);
		const std::string code = "verbOps b:9, b:2, b:3, B:" + std::to_string(row.s) + ", b:1, s:\"Open\"";
		EXPECT_EQ(runMarked(rig, code), "");
		EXPECT_EQ(var(rig, 100), 1);
		const VerbSlot &vs = vm._verbs[row.s + 1];
		EXPECT_EQ(vs.verbid, 9);
		EXPECT_EQ(vs.key, row.key);
		EXPECT_EQ(vs.prep, 1);
		EXPECT_EQ(vs.curRect.top, 24);
		EXPECT_EQ(vs.curRect.left, row.platform == Common::kPlatformNES ? 24 : 16);
	}
}

TEST(ScriptV2Verbs, SentencesQueueRunAndShow) {
	ScriptRig rig(2);
	rig.prepareActorsAndObjects();
	QuarnEngine_v2 &vm = v2(rig);
	EXPECT_EQ(runMarked(rig, "doSentence 8, W:20, W:21, sub:0"), "");
	EXPECT_EQ(vm._sentenceNum, 1);
	EXPECT_EQ(vm._sentence[0].verb, 8);
	EXPECT_TRUE(vm._sentence[0].preposition);
	// Shown: the stack stays as it was.
	EXPECT_EQ(runMarked(rig, "doSentence 9, W:22, W:0, sub:2"), "");
	EXPECT_EQ(vm._sentenceNum, 1);
	EXPECT_EQ(vm._quarnVars[vm.VAR_SENTENCE_VERB], 9);
	EXPECT_EQ(vm._quarnVars[vm.VAR_SENTENCE_OBJECT1], 22);
	// Verb 252 takes no objects and no sub-opcode, and it empties the queue that the first run
	// filled.
	EXPECT_EQ(runMarked(rig, "doSentence 252"), "");
	EXPECT_EQ(vm._sentenceNum, 0);
}

TEST(ScriptV2Verbs, BadInputIsFatal) {
	const struct {
		// The slot is the operand plus 1, so 255 becomes 256 and 40 becomes 41, both past the 30
		// slots made below. Verb 77 was not created, and the slot 0 that stands for it is refused
		// too. The last row queues seven sentences: numbers 0 to 5 fit, and the seventh would be
		// number 6.
		const char *code;
		const char *fatal;
	} rows[] = {
	    {"verbOps b:0, B:255", "new verb slot 256 is out of bounds"},
	    {"verbOps b:9, b:2, b:3, B:40, b:1, s:\"X\"", "new verb slot 41 is out of bounds"},
	    {"verbOps b:255, b:77, b:1", "new verb slot 0 is out of bounds"},
	    {"doSentence 8, W:1, W:0, sub:7", "o2_doSentence: unknown subopcode 7"},
	    {"doSentence 8, W:1, W:0, sub:0\ndoSentence 8, W:1, W:0, sub:0\ndoSentence 8, W:1, W:0, sub:0\n"
	     "doSentence 8, W:1, W:0, sub:0\ndoSentence 8, W:1, W:0, sub:0\ndoSentence 8, W:1, W:0, sub:0\n"
	     "doSentence 8, W:1, W:0, sub:0",
	     "sentence 6 is out of bounds"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.code);
		ScriptRig rig(2);
		rig.prepareActorsAndObjects();
		rig.vm()._numVerbs = 30;
		rig.vm()._verbs.resize(30);
		EXPECT_TRUE(contains(rig.runAs(1, std::string(row.code) + "\nstopObjectCode"), row.fatal));
	}
}

// ---- Rooms, lights, resources, cursor ----

TEST(ScriptV2Rooms, EdgeCases) {
	const struct {
		const char *name;
		const char *code;
		std::function<void(ScriptRig &)> check;
	} rows[] = {
	    {"scroll limits clamp to half the screen", "roomOps 0, 200, sub:1",
	     [](ScriptRig &r) {
		     // The limits asked for lie too close to the room's edges, so the camera is held half
		     // a screen away from each side. The right limit follows from the room width of 640
		     // set before the run.
		     EXPECT_EQ(r.vm()._quarnVars[r.vm().VAR_CAMERA_MIN_X], r.vm()._screenWidth / 2);
		     EXPECT_EQ(r.vm()._quarnVars[r.vm().VAR_CAMERA_MAX_X], r.vm()._roomWidth - r.vm()._screenWidth / 2);
	     }},
	    {"room colour of version 2", "roomOps 7, 3, sub:2", [](ScriptRig &r) { EXPECT_EQ(r.vm()._roomPalette[3], 7); }},
	    {"lights mode 0", "lights 5, 0, 0",
	     [](ScriptRig &r) { EXPECT_EQ(r.vm()._quarnVars[r.vm().VAR_CURRENT_LIGHTS], 5); }},
	    {"lights mode 1 is the flashlight", "lights 6, 4, 1",
	     [](ScriptRig &r) {
		     EXPECT_EQ(r.vm()._flashlight.xStrips, 6);
		     EXPECT_EQ(r.vm()._flashlight.yStrips, 4);
	     }},
	    {"lights mode 2 only redraws", "lights 5, 0, 2",
	     [](ScriptRig &r) {
		     EXPECT_TRUE(r.vm()._fullRedraw);
		     // The value is still the 0 from the setup, so the operand 5 was read but not stored
		     // in this mode.
		     EXPECT_EQ(r.vm()._quarnVars[r.vm().VAR_CURRENT_LIGHTS], 0);
	     }},
	    {"cursorCommand 0x0300 keeps the cursor state", "cursorCommand 0x0300",
	     [](ScriptRig &r) {
		     // The low byte is the cursor state and 0 there means no change, so the 9 from the
		     // setup survives. The high byte is the user state: 0x03 ends with _userPut at 0,
		     // while 0x13 in the next row ends with 1.
		     EXPECT_EQ(r.vm()._quarnVars[r.vm().VAR_CURSORSTATE], 9);
		     EXPECT_EQ(r.vm()._userPut, 0);
	     }},
	    {"cursorCommand 0x1305", "cursorCommand 0x1305",
	     [](ScriptRig &r) {
		     EXPECT_EQ(r.vm()._quarnVars[r.vm().VAR_CURSORSTATE], 5);
		     EXPECT_EQ(r.vm()._userPut, 1);
	     }},
	    {"resourceRoutines 0x20 and 0x41 do nothing", "resourceRoutines 3, sub:0x20\nresourceRoutines 3, sub:0x41",
	     [](ScriptRig &) {}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		ScriptRig rig(2);
		rig.prepareActorsAndObjects();
		QuarnEngine &vm = rig.vm();
		vm._roomWidth = 640;
		vm._fullRedraw = false;
		vm._quarnVars[vm.VAR_CURSORSTATE] = 9;
		vm._quarnVars[vm.VAR_CURRENT_LIGHTS] = 0;
		EXPECT_EQ(runMarked(rig, row.code), "");
		EXPECT_EQ(var(rig, 100), 1);
		row.check(rig);
	}
}

// ---- Versions 3 and 4 ----

TEST(ScriptV4Instructions, EdgeCases) {
	ScriptRig rig(4);
	prepareObjects(rig);
	QuarnEngine &vm = rig.vm();
	vm._objectStateTable[20] = 1;
	// The two instructions are opposites run on the same state. State 1 equals the operand 1, so
	// ifNotState jumps past the first move and ifState goes on to the second.
	EXPECT_EQ(rig.runAs(1, "ifNotState 20, 1, skip\nmove V31, 1\nskip:\nifState 20, 1, skip2\nmove V32, 1\nskip2:\n"
	                       "stopObjectCode"),
	          "");
	EXPECT_EQ(var(rig, 31), 0) << "an equal state jumps";
	EXPECT_EQ(var(rig, 32), 1);
	// The word that follows 0x23 holds two effects: the low byte 2 goes to _switchRoomEffect and
	// the high byte 1 to _switchRoomEffect2.
	EXPECT_EQ(rig.runAs(1, "oldRoomEffect sub:0x23, W:0x0102\nstopObjectCode"), "");
	EXPECT_EQ(vm._switchRoomEffect, 2);
	EXPECT_EQ(vm._switchRoomEffect2, 1);
	EXPECT_EQ(runMarked(rig, "oldRoomEffect sub:0x24"), "") << "other sub-opcodes read nothing more";
	EXPECT_TRUE(contains(rig.runAs(1, "pickupObject 0\nstopObjectCode"), "pickupObjectOld received invalid index 0"));
}

TEST(ScriptV4Instructions, Corrections) {
	for (bool met : {true, false}) {
		SCOPED_TRACE(met);
		// The enhancement mask is all that differs between the two passes. Object 367 has state 0,
		// so ifState with 1 jumps by the plain rule and V31 stays 0; with the correction on, the
		// script goes on and sets it.
		ScriptRig rig(3, 0, GID_INDY3, Common::kPlatformDOS, met ? 0x02 : 0);
		prepareObjects(rig);
		// Set after prepareObjects, which leaves the current room at 1.
		rig.vm()._currentRoom = 25;
		rig.vm()._objectStateTable[367] = 0;
		EXPECT_EQ(rig.runAs(363, "ifState 367, 1, skip\nmove V31, 1\nskip:\nstopObjectCode"), "");
		EXPECT_EQ(var(rig, 31), met ? 1 : 0);
	}
}

// ---- The games' corrections, each once met and once missed ----

struct OldCorrection {
	const char *name;
	int version;
	byte id;
	uint32 features;
	// A run with the conditions missed passes 0 instead. For the rows with a mask, that is the
	// whole difference between the two runs; the other rows differ through setup or, for the demo,
	// through the features.
	int enhancements; // for the row with the conditions met
	// Handed to runAs as its first argument. The rows about scripts 4 and 115 give those numbers,
	// since their corrections look at which script is running.
	int slot;
	std::string code;
	std::function<void(ScriptRig &, bool)> setup; // bool: the conditions are met
	std::function<void(ScriptRig &, bool)> check;
};

TEST(ScriptV2Corrections, EachFiresWhereItsConditionsHoldAndNowhereElse) {
	const OldCorrection rows[] = {
	    {"Maniac's script 4 keeps variable 34", 2, GID_MANIAC, 0, 0x80, 4, "assignVarByte V34, 0",
	     [](ScriptRig &r, bool) {
		     QuarnEngine_v2 &vm = v2(r);
		     vm._quarnVars[vm.VAR_CLICK_AREA] = 5;
	     },
	     [](ScriptRig &r, bool met) { EXPECT_EQ(var(r, 34), met ? 1 : 0); }},
	    {"Maniac's script 87 waits for 88", 2, GID_MANIAC, 0, 0, 1, "startScript 87",
	     [](ScriptRig &r, bool met) {
		     // Script 87 does nothing but set V50, so V50 tells whether it really ran. With script
		     // 88 marked as running in slot 60, the start has no effect and V50 stays 0.
		     r.setScript(87, "move V50, 1\nstopObjectCode");
		     if (met) {
			     r.vm()._slots[60].status = ssRunning;
			     r.vm()._slots[60].where = WIO_GLOBAL;
			     r.vm()._slots[60].number = 88;
		     }
	     },
	     [](ScriptRig &r, bool met) { EXPECT_EQ(var(r, 50), met ? 0 : 1); }},
	    {"Zak's script 115 walks the ego", 1, GID_ZAK, 0, 0, 115, "walkActorTo V60, 10, 10",
	     [](ScriptRig &r, bool met) {
		     r.vm()._quarnVars[r.vm().VAR_EGO] = 3;
		     // The script names actor 249 when the conditions are met, and the walk goes to the
		     // ego, actor 3. With an ordinary actor 4 the operand is used as it stands and the ego
		     // stays put.
		     r.vm()._quarnVars[60] = met ? 249 : 4;
	     },
	     [](ScriptRig &r, bool met) {
		     EXPECT_EQ(r.vm()._actors[3]->_walkdata.dest.x, met ? 10 : 0);
		     EXPECT_EQ(r.vm()._actors[4]->_walkdata.dest.x, met ? 0 : 10);
	     }},
	    {"the Maniac demo's talk colour 1 is 15", 2, GID_MANIAC, GF_DEMO, 0, 1, "actorOps 2, 1, sub:5",
	     [](ScriptRig &, bool) {}, [](ScriptRig &r, bool) { EXPECT_EQ(r.vm()._actors[2]->_talkColor, 15); }},
	    {"Maniac version 1 translates its lights", 1, GID_MANIAC, 0, 0, 1, "lights V60, 0, 0",
	     [](ScriptRig &r, bool met) { r.vm()._quarnVars[60] = met ? 2 : 3; },
	     [](ScriptRig &r, bool met) { EXPECT_EQ(r.vm()._quarnVars[r.vm().VAR_CURRENT_LIGHTS], met ? 11 : 0); }},
	    {"Zak's actor 7 leaving", 2, GID_ZAK, 0, 0, 1, "putActorInRoom 7, 3",
	     [](ScriptRig &r, bool met) {
		     r.vm()._currentRoom = 5;
		     r.vm()._objectStateTable[344] = met ? 0x04 : 0;
	     },
	     [](ScriptRig &r, bool met) { EXPECT_EQ(var(r, 245), met ? 24 : 0); }},
	    {"Maniac's room 4 clears object 157", 2, GID_MANIAC, 0, 0, 163, "stopScript 143",
	     [](ScriptRig &r, bool met) {
		     r.vm()._roomResource = met ? 4 : 5;
		     // 0x0C is two bits, and the correction takes away 0x08 alone, leaving 0x04. Script
		     // 143 is stopped either way, which shows that the instruction still does its own
		     // work.
		     r.vm()._objectStateTable[157] = 0x0C;
		     r.vm()._slots[60].status = ssRunning;
		     r.vm()._slots[60].where = WIO_GLOBAL;
		     r.vm()._slots[60].number = 143;
	     },
	     [](ScriptRig &r, bool met) {
		     EXPECT_EQ(r.vm()._objectStateTable[157], met ? 0x04 : 0x0C);
		     EXPECT_EQ(r.vm()._slots[60].status, ssDead);
	     }},
	    {"the Italian Maniac's verb 15 stands on the screen", 2, GID_MANIAC, 0, 0x04, 1,
	     "verbOps b:9, b:2, b:200, B:14, b:1, s:\"Use\"",
	     [](ScriptRig &r, bool) {
		     r.vm()._language = Common::kLangItalian;
		     r.vm()._numVerbs = 30;
		     r.vm()._verbs.resize(30);
	     },
	     [](ScriptRig &r, bool met) { EXPECT_EQ(r.vm()._verbs[15].curRect.top, met ? 168 : 1600); }},
	};
	for (const OldCorrection &c : rows) {
		for (bool met : {true, false}) {
			SCOPED_TRACE(std::string(c.name) + (met ? ": conditions met" : ": conditions missed"));
			// The demo's colour has no enhancement: its missed row is the full release.
			const bool demoRow = c.features == GF_DEMO;
			ScriptRig rig(c.version, demoRow && !met ? 0 : c.features, c.id, Common::kPlatformDOS,
			              met ? c.enhancements : 0);
			rig.prepareActorsAndObjects();
			// Runs after prepareActorsAndObjects, so that the values a row sets are not
			// overwritten by the common ones.
			c.setup(rig, met);
			EXPECT_EQ(rig.runAs(c.slot, c.code + "\nstopObjectCode"), "");
			// The demo row's own check expects 15 in both cases, so its missed run is judged here:
			// the colour 1 stays as the script gave it.
			if (demoRow && !met)
				EXPECT_EQ(rig.vm()._actors[2]->_talkColor, 1);
			else
				c.check(rig, met);
		}
	}
}

// ---- Operand lengths ----

// Every byte of the tables of versions 2, 3 and 4, its operands of value 1 in the forms its
// parameter bits give (a jump of 0 lands on the next instruction either way), then a move of 1
// into V100: the move runs only when the instruction read exactly its operands.
std::vector<byte> sweepInstruction(const testgame::OpcodeDef &def, byte opcode, bool oneByteVars) {
	// The result is the opcode followed by its operands in signature order. An empty result means
	// that the signature holds a letter this function cannot build, such as '*', and the caller
	// skips that byte.
	std::vector<byte> out = {opcode};
	// Counts the operands that have a parameter bit: the first uses 0x80, the second 0x40, the
	// third 0x20. Letters without such a bit must not advance it, or the operands after them would
	// take the wrong form.
	int bit = 0;
	const auto var = [&] {
		// Names variable 1, in one byte up to version 2 and in two bytes, low byte first, from
		// version 3 on.
		out.push_back(1);
		if (!oneByteVars)
			out.push_back(0);
	};
	for (const char *c = def.sig; *c; ++c) {
		switch (*c) {
			case 'B':
			case 'P':
			case 'W': {
				const bool isVar = opcode & (0x80 >> bit++);
				if (isVar)
					var();
				else
					out.push_back(1);
				// A direct word needs its high byte. The variable form is already complete, as its
				// length depends on the version and not on the operand's type.
				if (!isVar && *c == 'W')
					out.push_back(0);
				break;
			}
			case 'r':
			case 'R':
			case 'v':
				// These letters stand for a variable in every form of the opcode, so no parameter
				// bit is used up.
				var();
				break;
			case 'b':
				out.push_back(1);
				break;
			case 'w':
			case 'j':
				// A 'w' becomes the word 1, low byte first, and a 'j' becomes the word 0.
				out.push_back(*c == 'w');
				out.push_back(0);
				break;
			case 'l':
				out.push_back(0xFF);
				break;
			case 's':
			case 'm':
				out.push_back('A');
				out.push_back(0);
				break;
			default:
				return {};
		}
	}
	return out;
}

TEST(ScriptOldTables, EveryInstructionReadsExactlyItsOperands) {
	// Bytes with a '*' signature have rows of their own. These leave the sweep's reach: rooms and
	// files the rig lacks, the yields and waits, a following jump the override takes as its own,
	// object 1 (an actor) named, string 1 (none) measured.
	const std::set<std::string> elsewhere = {"loadRoom",      "loadRoomWithEgo", "restart",       "systemOps",
	                                         "cutscene",      "endCutscene",     "breakHere",     "delay",
	                                         "delayVariable", "stopObjectCode",  "chainScript",   "waitForMessage",
	                                         "print",         "printEgo",        "pickupObject",  "saveLoadGame",
	                                         "beginOverride", "setObjectName",   "getStringWidth"};
	const struct {
		int version;
		testgame::AsmFamily family;
	} families[] = {{2, testgame::kAsmV2}, {3, testgame::kAsmV3}, {4, testgame::kAsmV4}};
	for (const auto &f : families) {
		int swept = 0;
		for (const testgame::OpcodeDef &def : testgame::opcodeTable(f.family)) {
			if (elsewhere.count(def.name))
				continue;
			for (byte opcode : def.bytes) {
				std::vector<byte> code = sweepInstruction(def, opcode, f.version <= 2);
				if (code.empty())
					continue;
				SCOPED_TRACE(std::to_string(f.version) + " " + def.name + " " + std::to_string(opcode));
				// Indiana Jones's version 3: its actor wait reads the actor the sweep gives.
				const bool indyWait = f.version == 3 && std::string(def.name) == "waitForActor";
				ScriptRig rig(f.version, 0, indyWait ? GID_INDY3 : QuarnTest::Harness::kTestGameIdByte);
				prepareObjects(rig);
				QuarnEngine &vm = rig.vm();
				// With V1 at 1, an operand read from variable 1 has the same value as a direct 1,
				// so every form of an instruction acts on the same things.
				vm._quarnVars[1] = 1;
				// A version without the sentence script has 0xFF here, and storing through that
				// would overwrite V255.
				if (vm.VAR_SENTENCE_SCRIPT != 0xFF)
					vm._quarnVars[vm.VAR_SENTENCE_SCRIPT] = 250;
				vm._numVerbs = 30;
				vm._verbs.resize(30);
				// Operands of value 1 also name scripts, so script 1 must exist and end at once.
				// The code under test is script 3, out of reach of an instruction that starts or
				// stops script 1.
				rig.setScript(1, "stopObjectCode");
				rig.setScript(2, "stopObjectCode");
				// The move to V100 and the stop, written as bytes: opcode 0x1A, the variable, the
				// value 1 as a word, then 0x00. The variable's number takes a second byte from
				// version 3 on.
				const std::vector<byte> mark = f.version <= 2 ? std::vector<byte>{0x1A, 100, 1, 0, 0x00}
				                                              : std::vector<byte>{0x1A, 100, 0, 1, 0, 0x00};
				code.insert(code.end(), mark.begin(), mark.end());
				rig.setScriptBytes(3, code);
				vm._quarnVars[100] = 0;
				const std::string fatal = rig.expectFatal([&] {
					vm.runScript(3, false, false, nullptr);
					// Some instructions give up the rest of the frame, so the script gets up to
					// three more passes to reach the mark. The loop is inside expectFatal so that
					// an error in a later pass is caught as well.
					for (int frame = 0; frame < 3 && vm._quarnVars[100] == 0; ++frame)
						vm.runAllScripts();
				});
				EXPECT_EQ(fatal, "");
				EXPECT_EQ(vm._quarnVars[100], 1);
				++swept;
			}
		}
		// Guards against a sweep that passes because it skipped nearly everything, for example
		// after a change to the signatures.
		EXPECT_GT(swept, 150) << f.version;
	}
}

} // namespace

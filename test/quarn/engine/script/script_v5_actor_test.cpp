// The version-5 actor instructions on the script rig: actorOps's sub-opcodes as rows (each
// followed by an instruction that shows it read exactly its operands), the older numbering of
// versions 3 and 4, the walk to another actor, the queries, the bad input they refuse, and each
// game correction once with its conditions met and once without.

#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"
#include "script_rig.h"
#include "script_v5_rows.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <set>

using QuarnTest::ScriptRig;
using namespace Quarn;

namespace {

using QuarnTest::contains;
using QuarnTest::runThenMark;

// Shared setup for every test below. It also goes to runCorrections as a callback, so a change
// here alters the starting state of the corrections as well.
void prepare(ScriptRig &rig) {
	rig.prepareActorsAndObjects();
	// One name slot for each of actors 0 to 12. The name sub-opcode stores its text here, and 13
	// is the first actor number the instructions refuse.
	rig.vm()._res->allocResTypeData(rtActorName, 0, 13, kResModeDynamic);
	// Room 1 is where the tests place their actors. An actor in any other room counts as absent:
	// getActorX, for one, answers -1 for it.
	rig.vm()._currentRoom = 1;
}

// The index is not checked here, so n must be a number for which the engine holds an actor. The
// reference is live: tests write fields through it before a script and read results after.
Actor &actor(ScriptRig &rig, int n) {
	return *rig.vm()._actors[n];
}

// The names are the handlers' own, spelled as strings, so a renamed handler has to be renamed here
// too. In a set their order does not matter.
TEST(ScriptV5Actors, EveryActorObjectAndVerbInstructionHasItsHandler) {
	const std::set<std::string> family = {
	    "o5_putActor",          "o5_putActorAtObject",  "o5_putActorInRoom", "o5_walkActorTo",
	    "o5_walkActorToObject", "o5_walkActorToActor",  "o5_animateActor",   "o5_faceActor",
	    "o5_actorFollowCamera", "o5_actorOps",          "o5_actorFromPos",   "o5_getActorRoom",
	    "o5_getActorCostume",   "o5_getActorElevation", "o5_getActorFacing", "o5_getActorMoving",
	    "o5_getActorScale",     "o5_getActorWalkBox",   "o5_getActorWidth",  "o5_getAnimCounter",
	    "o5_getActorX",         "o5_getActorY",         "o5_getDist",        "o5_getClosestObjActor",
	    "o5_isActorInBox",      "o5_drawObject",        "o5_setState",       "o5_getObjectState",
	    "o5_setClass",          "o5_ifClassOfIs",       "o5_setOwnerOf",     "o5_getObjectOwner",
	    "o5_pickupObject",      "o5_findObject",        "o5_findInventory",  "o5_getInventoryCount",
	    "o5_setObjectName",     "o5_getVerbEntrypoint", "o5_drawBox",        "o5_verbOps",
	    "o5_saveRestoreVerbs"};
	QuarnTest::expectFamilyBuilt(family);
}

// One row of either sub-opcode table. The loop splices subs into a script for actor 1, runs it,
// and hands that actor to check, so a row can look only at what the instruction left behind.
struct OpsRow {
	const char *name;
	const char *subs; // after "actorOps 1, ", before ", end"
	// Takes a const actor: a row's starting state belongs in the loop that runs it, not in its
	// check.
	std::function<void(const Actor &)> check;
};

// Each row gets a rig of its own, so a row may rely on the initial values of actor 1, such as
// costume 0, and none sees what an earlier one wrote.
TEST(ScriptV5Actors, ActorOpsSubOpcodes) {
	const OpsRow rows[] = {
	    {"0 reads one operand", "sub:0, B:9", [](const Actor &a) { EXPECT_EQ(a._costume, 0); }},
	    {"1 costume", "sub:1, B:5", [](const Actor &a) { EXPECT_EQ(a._costume, 5); }},
	    {"1 costume from a variable", "sub:1, B:V101", [](const Actor &a) { EXPECT_EQ(a._costume, 6); }},
	    {"2 walk speed", "sub:2, B:4, B:3",
	     [](const Actor &a) {
		     EXPECT_EQ(a._speedx, 4u);
		     EXPECT_EQ(a._speedy, 3u);
	     }},
	    {"3 sound", "sub:3, B:9", [](const Actor &a) { EXPECT_EQ(a._sound[0], 9); }},
	    {"4 walk frame", "sub:4, B:7", [](const Actor &a) { EXPECT_EQ(a._walkFrame, 7); }},
	    {"5 talk frames", "sub:5, B:8, B:9",
	     [](const Actor &a) {
		     EXPECT_EQ(a._talkStartFrame, 8);
		     EXPECT_EQ(a._talkStopFrame, 9);
	     }},
	    {"6 stand frame", "sub:6, B:2", [](const Actor &a) { EXPECT_EQ(a._standFrame, 2); }},
	    {"7 reads three operands", "sub:7, B:1, B:2, B:3", [](const Actor &a) { EXPECT_EQ(a._costume, 0); }},
	    {"8 init", "sub:12, B:3, sub:8", [](const Actor &a) { EXPECT_EQ(a._talkColor, 15); }},
	    {"9 elevation", "sub:9, W:-20",
	     [](const Actor &a) {
		     // The operand is a signed word, so -20 has to arrive with its sign. A new elevation
		     // also has to mark the actor for redrawing.
		     EXPECT_EQ(a._elevation, -20);
		     EXPECT_TRUE(a._needRedraw);
	     }},
	    {"10 default frames", "sub:4, B:9, sub:14, B:9, sub:10",
	     [](const Actor &a) {
		     // The row first sets the walk and init frames to 9, so finding 2 and 1 here proves
		     // that sub-opcode 10 restored them rather than that they were never changed.
		     EXPECT_EQ(a._initFrame, 1);
		     EXPECT_EQ(a._walkFrame, 2);
		     EXPECT_EQ(a._standFrame, 3);
		     EXPECT_EQ(a._talkStartFrame, 4);
		     EXPECT_EQ(a._talkStopFrame, 5);
	     }},
	    {"11 palette", "sub:11, B:31, B:77",
	     [](const Actor &a) {
		     // Slot 31 is the last one accepted; BadInputIsRefused tries 32 and expects an error.
		     EXPECT_EQ(a._palette[31], 77);
		     EXPECT_TRUE(a._needRedraw);
	     }},
	    {"12 talk colour", "sub:12, B:7", [](const Actor &a) { EXPECT_EQ(a._talkColor, 7); }},
	    {"13 name", "sub:13, s:\"Guybrush\"",
	     [](const Actor &a) { EXPECT_STREQ((const char *)a._vm->getResourceAddress(rtActorName, 1), "Guybrush"); }},
	    {"14 init frame", "sub:14, B:11", [](const Actor &a) { EXPECT_EQ(a._initFrame, 11); }},
	    {"16 width", "sub:16, B:40", [](const Actor &a) { EXPECT_EQ(a._width, 40u); }},
	    {"17 scale", "sub:17, B:100, B:200",
	     [](const Actor &a) {
		     // The first operand lands in both the box scale and the horizontal scale, the second
		     // only in the vertical one.
		     EXPECT_EQ(a._boxscale, 100);
		     EXPECT_EQ(a._scalex, 100);
		     EXPECT_EQ(a._scaley, 200);
	     }},
	    {"17 keeps a scale given as -1", "sub:17, B:V102, B:50",
	     [](const Actor &a) {
		     // The -1 comes from V102, which the loop fills. The horizontal scale is still 255
		     // afterwards, while the 50 given for the vertical one is taken.
		     EXPECT_EQ(a._scalex, 255);
		     EXPECT_EQ(a._scaley, 50);
	     }},
	    {"18 and 19 clipping", "sub:19, B:6", [](const Actor &a) { EXPECT_EQ(a._forceClip, 6); }},
	    {"18 no clipping", "sub:19, B:6, sub:18", [](const Actor &a) { EXPECT_EQ(a._forceClip, 0); }},
	    {"20 ignores boxes", "sub:20", [](const Actor &a) { EXPECT_TRUE(a._ignoreBoxes); }},
	    {"21 follows boxes", "sub:20, sub:21", [](const Actor &a) { EXPECT_FALSE(a._ignoreBoxes); }},
	    {"22 animation speed", "sub:22, B:4",
	     [](const Actor &a) {
		     // The loop starts the progress at 3, so 0 shows that setting the speed also restarts
		     // the count.
		     EXPECT_EQ(a._animSpeed, 4);
		     EXPECT_EQ(a._animProgress, 0);
	     }},
	    {"23 shadow", "sub:23, B:2", [](const Actor &a) { EXPECT_EQ(a._shadowMode, 2); }},
	};
	for (const OpsRow &row : rows) {
		SCOPED_TRACE(row.name);
		ScriptRig rig(5);
		prepare(rig);
		// These two variables feed the rows with a V operand: V101 is the costume number 6, V102
		// the -1 of the scale row. Changing them means changing the values those rows expect.
		rig.vm()._quarnVars[101] = 6;
		rig.vm()._quarnVars[102] = -1;
		actor(rig, 1)._animProgress = 3;
		// An empty string means the script ended without an error. For the costume row the source
		// becomes "actorOps 1, sub:1, B:5, end".
		EXPECT_EQ(runThenMark(rig, std::string("actorOps 1, ") + row.subs + ", end"), "");
		row.check(actor(rig, 1));
	}
}

// Versions 3 and 4 number the sub-opcodes otherwise; the conversion keeps the parameter bits.
TEST(ScriptV5Actors, TheOlderSubOpcodesMapOntoTheNewOnes) {
	// Several old numbers lie two above the new ones: 4 becomes 2, 13 becomes 11 and 19 becomes
	// 17. Others break the pattern, as 20 does, so the rows check them one by one.
	const OpsRow rows[] = {
	    {"4 is the walk speed", "sub:4, B:4, B:3",
	     [](const Actor &a) {
		     // The two values differ so that swapped operands would show.
		     EXPECT_EQ(a._speedx, 4u);
		     EXPECT_EQ(a._speedy, 3u);
	     }},
	    {"2 is read and ignored", "sub:2, B:9", [](const Actor &a) { EXPECT_EQ(a._speedx, 8u); }},
	    {"3 is read and ignored", "sub:3, B:9", [](const Actor &a) { EXPECT_EQ(a._sound[0], 0); }},
	    {"5 is the sound", "sub:5, B:9", [](const Actor &a) { EXPECT_EQ(a._sound[0], 9); }},
	    {"13 is the palette, from a variable", "sub:13, B:V101, B:4",
	     [](const Actor &a) { EXPECT_EQ(a._palette[6], 4); }},
	    {"18 is the width", "sub:18, B:30", [](const Actor &a) { EXPECT_EQ(a._width, 30u); }},
	    {"19 is the scale, one operand in version 4", "sub:19, B:90",
	     [](const Actor &a) {
		     // Version 5 reads two operands here. In version 4 the single 90 serves both
		     // directions, and reading a second would swallow the byte that follows.
		     EXPECT_EQ(a._scalex, 90);
		     EXPECT_EQ(a._scaley, 90);
	     }},
	    {"20 stays 20", "sub:20", [](const Actor &a) { EXPECT_TRUE(a._ignoreBoxes); }},
	    {"21 and above read one operand", "sub:21, B:1, sub:31, B:2", [](const Actor &a) { EXPECT_EQ(a._costume, 0); }},
	};
	for (const OpsRow &row : rows) {
		SCOPED_TRACE(row.name);
		ScriptRig rig(4, GF_SMALL_HEADER);
		prepare(rig);
		// Picks the slot in the palette row: V101 is 6, so the value 4 must land in slot 6. This
		// works only if the conversion leaves the bit that marks the operand as a variable.
		rig.vm()._quarnVars[101] = 6;
		EXPECT_EQ(runThenMark(rig, std::string("actorOps 1, ") + row.subs + ", end"), "");
		row.check(actor(rig, 1));
	}
	ScriptRig rig(4, GF_SMALL_HEADER);
	prepare(rig);
	// The message carries the converted number: 17 becomes 15, which version 5 refuses as well.
	EXPECT_TRUE(contains(runThenMark(rig, "actorOps 1, sub:17, end"), "o5_actorOps: default case 15"));
}

// Each row stops with an error, so each needs a new rig. The text is searched for within the
// message, which may hold more around it.
TEST(ScriptV5Actors, BadInputIsRefused) {
	const struct {
		const char *source;
		const char *message;
	} rows[] = {
	    {"actorOps 1, sub:11, B:32, B:1, end", "o5_actorOps: palette slot 32 is out of bounds (0,31)"},
	    {"actorOps 1, sub:11, B:V101, B:1, end", "o5_actorOps: palette slot -1 is out of bounds (0,31)"},
	    {"actorOps 1, sub:15, end", "o5_actorOps: default case 15"},
	    {"actorOps 1, sub:24, end", "o5_actorOps: default case 24"},
	    {"actorOps 13, sub:10, end", "Invalid actor 13 in o5_actorOps"},
	    {"putActor 200, 1, 1", "Invalid actor 200 in o5_putActor"},
	    {"putActorInRoom 13, 1", "Invalid actor 13 in o5_putActorInRoom"},
	    {"getActorCostume V1, 13", "Invalid actor 13 in o5_getActorCostume"},
	    {"isActorInBox 13, 1, next\nnext:", "Invalid actor 13 in o5_isActorInBox"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.source);
		ScriptRig rig(5);
		prepare(rig);
		// Supplies the slot of the second row. The expected message says -1 and not 255, so the
		// range check has to see the signed value before anything narrows it to a byte.
		rig.vm()._quarnVars[101] = -1;
		const std::string err = runThenMark(rig, row.source);
		EXPECT_TRUE(contains(err, row.message)) << err;
	}
	// The queries that name no error give their neutral answer.
	ScriptRig rig(5);
	prepare(rig);
	// V101 holds 9 beforehand, so the 0 read afterwards must have been written by getActorRoom.
	// The other two instructions have to pass over actor 13 without an error.
	EXPECT_EQ(runThenMark(rig, "move V101, 9\ngetActorRoom V101, 13\nanimateActor 13, 4\nfaceActor 13, 1"), "");
	EXPECT_EQ(rig.vm()._quarnVars[101], 0);
}

// The steps share one rig and build on each other: the actor is placed, its fields are filled,
// then it is moved to objects and finally out of the room. Their order matters.
TEST(ScriptV5Actors, PlacementAndQueries) {
	ScriptRig rig(5);
	prepare(rig);
	QuarnEngine &vm = rig.vm();
	Actor &a = actor(rig, 2);
	EXPECT_EQ(runThenMark(rig, "putActorInRoom 2, 1\nputActor 2, 100, 90"), "");
	EXPECT_EQ(a._room, 1);
	EXPECT_EQ(a._pos, Common::Point(100, 90));
	// The fields are set directly and hold values that differ from one another, so a query that
	// reads the wrong field gives a wrong number.
	a._facing = 270;
	a._costume = 4;
	a._elevation = -3;
	a._moving = 2;
	a._scalex = 120;
	a._walkbox = 3;
	a._width = 30;
	a._cost.animCounter = 17;
	EXPECT_EQ(runThenMark(rig, "getActorRoom V101, 2\ngetActorFacing V102, 2\ngetActorCostume V103, 2\n"
	                           "getActorElevation V104, 2\ngetActorMoving V105, 2\ngetActorScale V106, 2\n"
	                           "getActorWalkBox V107, 2\ngetActorWidth V108, 2\ngetAnimCounter V109, 2\n"
	                           "getActorX V110, 2\ngetActorY V111, 2"),
	          "");
	// Entry i belongs to V101 + i, in the order of the queries above. The facing of 270 comes back
	// as 0, since the query answers with a direction number and not an angle.
	const int want[] = {1, 0, 4, -3, 2, 120, 3, 30, 17, 100, 90};
	for (int i = 0; i < 11; ++i)
		EXPECT_EQ(vm._quarnVars[101 + i], want[i]) << "V" << 101 + i;

	// An object that is nowhere puts the actor at the fallback position; one in the room at its
	// walk-to point.
	RoomObject o;
	// Object 300 gets both an entry in the room's list and the room as its owner. Object 301 gets
	// neither and therefore counts as nowhere.
	o.number = 300;
	o.walkX = 40;
	o.walkY = 110;
	vm._roomObjects.push_back(o);
	vm._objectOwnerTable[300] = 0x0F; // the room's
	EXPECT_EQ(runThenMark(rig, "putActorAtObject 2, 301"), "");
	EXPECT_EQ(a._pos, Common::Point(240, 120));
	EXPECT_EQ(runThenMark(rig, "putActorAtObject 2, 300"), "");
	EXPECT_EQ(a._pos, Common::Point(40, 110));

	// Leaving for room 0 puts the actor off stage.
	EXPECT_EQ(runThenMark(rig, "putActorInRoom 2, 0"), "");
	EXPECT_EQ(a._room, 0);
	EXPECT_EQ(a._pos, Common::Point(0, 0));
	// The stored position is (0, 0), yet the answer is -1: the query goes by the actor's room,
	// which is no longer the current one.
	EXPECT_EQ(runThenMark(rig, "getActorX V101, 2"), "");
	EXPECT_EQ(vm._quarnVars[101], -1) << "an actor outside the room has no position";
}

// The Indiana Jones releases wrote getActorX's operand as a byte, but for the Macintosh one.
TEST(ScriptV5Actors, GetActorXReadsAByteInIndy3) {
	for (Common::Platform platform : {Common::kPlatformDOS, Common::kPlatformMacintosh}) {
		ScriptRig rig(5, 0, GID_INDY3, platform);
		prepare(rig);
		rig.vm()._actors[3]->putActor(77, 60, 1);
		// Only the DOS run uses the byte form. The Macintosh run keeps the word, so its code is
		// one byte longer.
		const bool byteOperand = platform == Common::kPlatformDOS;
		// Written as bytes because the width of the operand is what is tested: the opcode, the
		// result variable 101 as a word with its low byte first, then actor 3. The Macintosh run
		// adds a zero high byte.
		std::vector<byte> code = {0x43, 101, 0, 3};
		if (!byteOperand)
			code.push_back(0);
		// Sets V100 to 1 and stops. Had getActorX read an operand of the wrong width, execution
		// would resume one byte off and this move would not run as written.
		code.insert(code.end(), {0x1A, 100, 0, 1, 0, 0x00});
		rig.setScriptBytes(1, code);
		EXPECT_EQ(rig.expectFatal([&] { rig.vm().runScript(1, false, false, nullptr); }), "");
		EXPECT_EQ(rig.vm()._quarnVars[101], 77);
		EXPECT_EQ(rig.vm()._quarnVars[100], 1);
	}
}

// Calls the calculation directly, so no actor has to move. The walker stops on the side it comes
// from: at distance 30 a walker at 300 heading for 200 ends at 230. With 255 the division gives
// 10, hence 166 from the left and 234 from the right.
TEST(ScriptV5Actors, TheWalkToAnotherActorStopsShort) {
	const struct {
		const char *name;
		int version, distance, actorX, targetX, targetScale, targetWidth;
		Common::Point want;
	} rows[] = {
	    // 255: the walker's own scaled width and half the other's: 24 + 40 * 128 / 510.
	    {"255 from the left", 5, 255, 50, 200, 128, 40, Common::Point(200 - 24 - 10, 100)},
	    {"255 from the right", 5, 255, 300, 200, 128, 40, Common::Point(200 + 24 + 10, 100)},
	    {"a distance in pixels", 5, 30, 300, 200, 255, 24, Common::Point(230, 100)},
	    // Versions 0 to 2 count in character cells: 3 cells of 8 pixels, back in cells.
	    {"cells in version 2", 2, 3, 5, 20, 255, 24, Common::Point((20 * 8 - 24) / 8, 50)},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		ScriptRig rig(row.version);
		prepare(rig);
		QuarnEngine &vm = rig.vm();
		Actor &a = actor(rig, 1), &to = actor(rig, 2);
		// Both actors stand at the same height, in cells up to version 2 and in pixels above, so
		// only x should change. In the cell row (160 - 24) / 8 gives 17.
		a._pos = Common::Point((int16)row.actorX, row.version <= 2 ? 50 : 100);
		to._pos = Common::Point((int16)row.targetX, row.version <= 2 ? 50 : 100);
		// Only the target's scale and width vary. The walker keeps its initial size, which is the
		// 24 in the expected points.
		to._scalex = (byte)row.targetScale;
		to._width = (uint32)row.targetWidth;
		EXPECT_EQ(vm.walkToActorPoint(&a, &to, row.distance), row.want);
	}
	// Nothing walks when either actor is elsewhere; the instruction still reads its operands.
	ScriptRig rig(5);
	prepare(rig);
	// Only actor 1 is put in the room. Actor 2 is missing as target in the first walk and as
	// walker in the second, and 13 is no actor at all; none of the three may raise an error.
	rig.vm()._actors[1]->putActor(10, 100, 1);
	EXPECT_EQ(runThenMark(rig, "walkActorToActor 1, 2, 255\nwalkActorToActor 2, 1, 10\nwalkActorToActor 1, 13, 4"), "");
}

TEST(ScriptV5Actors, TheClosestActorAndDistances) {
	ScriptRig rig(5);
	prepare(rig);
	QuarnEngine &vm = rig.vm();
	// The range sets which actors are candidates. Starting at 1, it includes the actor that asks.
	TVAR(vm, VAR_ACTOR_RANGE_MIN) = 1;
	TVAR(vm, VAR_ACTOR_RANGE_MAX) = 12;
	vm._actors[1]->putActor(100, 100, 1);
	EXPECT_EQ(runThenMark(rig, "getClosestObjActor V101, 1"), "");
	EXPECT_EQ(vm._quarnVars[101], 1) << "the actor itself, at distance 0, when no other is near";
	EXPECT_EQ(runThenMark(rig, "getClosestObjActor V101, 400"), "");
	EXPECT_EQ(vm._quarnVars[101], 0xFF) << "an object that is nowhere";

	// Starting at 2 leaves out actor 1 itself. With nobody else placed yet, the answer is 0xFF.
	TVAR(vm, VAR_ACTOR_RANGE_MIN) = 2;
	EXPECT_EQ(runThenMark(rig, "getClosestObjActor V101, 1"), "");
	EXPECT_EQ(vm._quarnVars[101], 0xFF) << "no actor of the range in the room";
	// Actor 3 is 30 away. Actor 5 is 30 across and 10 down, which also counts as 30 because the
	// larger difference is the distance. That makes the tie checked below.
	vm._actors[3]->putActor(130, 100, 1);
	vm._actors[5]->putActor(70, 110, 1);
	vm._actors[7]->putActor(400, 100, 1); // 300 away: not closer than 255
	EXPECT_EQ(runThenMark(rig, "getClosestObjActor V101, 1\ngetDist V102, 1, 5\ngetDist V103, 3, 7"), "");
	EXPECT_EQ(vm._quarnVars[101], 5) << "on a tie the higher number";
	EXPECT_EQ(vm._quarnVars[102], 30);
	// getDist has no limit at 255: from 130 to 400 is 270.
	EXPECT_EQ(vm._quarnVars[103], 270);

	// A range beyond every actor and object is answered at once, the actor itself in it again.
	TVAR(vm, VAR_ACTOR_RANGE_MIN) = INT_MIN;
	// With these limits, trying every number in the range would take billions of steps, so the
	// search has to be confined to numbers that exist. Actor 1, at distance 0, then beats actors 3
	// and 5 at 30.
	TVAR(vm, VAR_ACTOR_RANGE_MAX) = INT_MAX;
	EXPECT_EQ(runThenMark(rig, "getClosestObjActor V101, 1"), "");
	EXPECT_EQ(vm._quarnVars[101], 1);
}

// ---- Game corrections ----

using QuarnTest::dummies;

using QuarnTest::Correction;

// In each row the first function prepares the rig and the second checks the result, both told
// whether the correction should apply. Where the first ignores that flag, the state it sets is the
// same in both runs and the difference comes from elsewhere in the row or the runner.
const Correction kCorrections[] = {
    {"monkey: the costume of room 76", 5, GID_MONKEY, Common::kPlatformDOS, 0, 0x8, 1, "actorOps 12, sub:1, B:0, end",
     [](ScriptRig &rig, bool) { rig.vm()._currentRoom = 76; },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(actor(rig, 12)._costume, met ? 76 : 0); }},
    {"monkey: the palette of room 76", 5, GID_MONKEY, Common::kPlatformDOS, 0, 0x8, 1,
     "actorOps 12, sub:11, B:3, B:7, end",
     [](ScriptRig &rig, bool) {
	     rig.vm()._currentRoom = 76;
	     // Makes palette entry 40 an exact grey of 171, so the search for the closest colour has a
	     // perfect match to find.
	     rig.vm()._currentPalette[40 * 3] = rig.vm()._currentPalette[40 * 3 + 1] =
	         rig.vm()._currentPalette[40 * 3 + 2] = 171;
     },
     [](ScriptRig &rig, bool met, const std::string &) {
	     // Looked up rather than written as 40, because the check needs whichever entry the
	     // engine's own search prefers.
	     const int grey = rig.vm().findBestPaletteColor(rig.vm()._currentPalette, 256, 171, 171, 171);
	     EXPECT_EQ(actor(rig, 12)._palette[1], met ? grey : 0);
	     // The corrected run replaces the write instead of adding to it: slot 1 gets the grey and
	     // slot 3 stays 0. Otherwise slot 3 takes the 7 from the script.
	     EXPECT_EQ(actor(rig, 12)._palette[3], met ? 0 : 7);
     }},
    {"indy3 fm-towns: the costumes that keep their colours", 5, GID_INDY3, Common::kPlatformFMTowns, 0, 0x8, 1,
     "actorOps 2, sub:11, B:3, B:7, end",
     [](ScriptRig &rig, bool) {
	     rig.vm()._currentRoom = 24;
	     actor(rig, 2)._costume = 28;
     },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(actor(rig, 2)._palette[3], met ? 0 : 7); }},
    {"loom cga: the ego's colours", 3, GID_LOOM, Common::kPlatformDOS, GF_SMALL_HEADER, 0, 1,
     "actorOps 1, sub:13, B:6, B:6, sub:13, B:8, B:8, end",
     [](ScriptRig &rig, bool met) {
	     // The render mode is the condition here, so the setup itself makes the two runs differ.
	     if (met)
		     rig.vm()._renderMode = Common::kRenderCGA;
     },
     [](ScriptRig &rig, bool met, const std::string &) {
	     EXPECT_EQ(actor(rig, 1)._palette[6], met ? 5 : 6);
	     EXPECT_EQ(actor(rig, 1)._palette[8], met ? 0 : 8);
     }},
    {"loom pc-engine: the palette reset", 5, GID_LOOM, Common::kPlatformPCEngine, 0, 0, 1,
     "actorOps 3, sub:11, B:0, B:V101, end", [](ScriptRig &rig, bool met) { rig.vm()._quarnVars[101] = met ? 0 : 1; },
     [](ScriptRig &rig, bool met, const std::string &) {
	     // A 0 written to slot 0 is taken as a reset that fills the palette with 255, seen here at
	     // both ends. A 1 is an ordinary write: slot 0 changes and slot 31 stays 0.
	     EXPECT_EQ(actor(rig, 3)._palette[0], met ? 255 : 1);
	     EXPECT_EQ(actor(rig, 3)._palette[31], met ? 255 : 0);
     }},
    {"loom ega: the shepherd's talking frames", 3, GID_LOOM, Common::kPlatformDOS, GF_SMALL_HEADER, 0x2, 88,
     "actorOps 11, sub:6, B:6, sub:8, B:6, end", [](ScriptRig &rig, bool) { rig.vm()._roomResource = 34; },
     [](ScriptRig &rig, bool met, const std::string &) {
	     // The script sets no talk frames, so without the correction they keep their defaults, 4
	     // and 5.
	     EXPECT_EQ(actor(rig, 11)._talkStartFrame, met ? 6 : 4);
	     EXPECT_EQ(actor(rig, 11)._talkStopFrame, met ? 6 : 5);
     }},
    {"loom ega: the other shepherd", 3, GID_LOOM, Common::kPlatformDOS, GF_SMALL_HEADER, 0x2, 87,
     "actorOps 12, sub:6, B:6, sub:8, B:6, end", [](ScriptRig &rig, bool) { rig.vm()._roomResource = 39; },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(actor(rig, 12)._talkStartFrame, met ? 6 : 4); }},
    {"monkey2 fm-towns: the skipped actorOps", 5, GID_MONKEY2, Common::kPlatformFMTowns, 0, 0x80, 45,
     // The instruction's opcode at offset 169 of the script (its header of 8 bytes first), the
     // skip ending on 42 one-byte no-ops after it.
     dummies(160) + "actorOps 2, sub:12, B:9, end\n" + dummies(42),
     [](ScriptRig &rig, bool) {
	     rig.vm()._currentRoom = 45;
	     // Starts at 1 so that the correction's clearing of it can be seen.
	     rig.vm().writeVar(0x802B, 1);
     },
     [](ScriptRig &rig, bool met, const std::string &) {
	     EXPECT_EQ(rig.vm().readVar(0x802B), met ? 0 : 1);
	     // 15 is the initial talk colour, so finding it means the instruction was skipped; 9 means
	     // it ran.
	     EXPECT_EQ(actor(rig, 2)._talkColor, met ? 15 : 9);
     }},
    {"monkey: the lookout's place in room 76", 5, GID_MONKEY, Common::kPlatformDOS, 0, 0x8, 1, "putActor 12, 176, 80",
     [](ScriptRig &rig, bool) { rig.vm()._currentRoom = 76; },
     [](ScriptRig &rig, bool met, const std::string &) {
	     EXPECT_EQ(actor(rig, 12)._pos, met ? Common::Point(174, 86) : Common::Point(176, 80));
     }},
    {"monkey: the other place in room 76", 5, GID_MONKEY, Common::kPlatformDOS, 0, 0x8, 1, "putActor 12, 176, 78",
     [](ScriptRig &rig, bool) { rig.vm()._currentRoom = 76; },
     [](ScriptRig &rig, bool met, const std::string &) {
	     // This request differs from the one in the row above only in y, 78 against 80, and is
	     // moved to another place. The correction has to compare both coordinates.
	     EXPECT_EQ(actor(rig, 12)._pos, met ? Common::Point(172, 78) : Common::Point(176, 78));
     }},
    {"zak fm-towns: the actor left where it is", 5, GID_ZAK, Common::kPlatformFMTowns, 0, 0x8, 201,
     "putActor 6, 136, 0",
     [](ScriptRig &rig, bool) {
	     rig.vm()._currentRoom = 42;
	     // A position unlike the requested (136, 0), so an actor that was left alone can be told
	     // from one that was moved.
	     actor(rig, 6)._pos = Common::Point(5, 5);
     },
     [](ScriptRig &rig, bool met, const std::string &) {
	     EXPECT_EQ(actor(rig, 6)._pos, met ? Common::Point(5, 5) : Common::Point(136, 0));
     }},
    {"monkey2: the raised ego of script 58", 5, GID_MONKEY2, Common::kPlatformDOS, 0, 0x2, 58,
     "putActorAtObject 1, 500", [](ScriptRig &, bool) {},
     [](ScriptRig &rig, bool met, const std::string &) {
	     EXPECT_EQ(actor(rig, 1)._elevation, met ? 99 : 0);
	     // Object 500 is nowhere, so both runs end at the fallback position and only the elevation
	     // tells them apart.
	     EXPECT_EQ(actor(rig, 1)._pos, Common::Point(240, 120));
     }},
    {"monkey2 mac: the actor rebuilt in the room", 5, GID_MONKEY2, Common::kPlatformMacintosh, 0, 0x80, 10002,
     "putActorInRoom 11, 0", [](ScriptRig &rig, bool) { rig.vm()._currentRoom = 7; },
     [](ScriptRig &rig, bool met, const std::string &) {
	     // The script asks for room 0. When corrected, the actor ends up in the current room 7
	     // instead, with a costume and with boxes ignored.
	     EXPECT_EQ(actor(rig, 11)._room, met ? 7 : 0);
	     EXPECT_EQ(actor(rig, 11)._costume, met ? 142 : 0);
	     EXPECT_EQ(actor(rig, 11)._ignoreBoxes, met);
	     EXPECT_EQ(TVAR(rig.vm(), VAR_SCROLL_SCRIPT), met ? 207 : 0);
     }},
    {"monkey: the lookout's fire", 5, GID_MONKEY, Common::kPlatformDOS, 0, 0x8, 207, "walkActorTo 11, 232, 141",
     [](ScriptRig &rig, bool) {
	     QuarnEngine &vm = rig.vm();
	     vm._currentRoom = 30;
	     RoomObject o;
	     o.number = 387;
	     vm._roomObjects.push_back(o);
	     vm._objectOwnerTable[387] = 0x0F;
	     vm._objectStateTable[387] = vm._objectStateTable[437] = 1;
	     // Script 26 copies its first two locals into variables, so the check can see that it was
	     // started and with which two objects. Without the correction both variables stay 0.
	     rig.setScript(26, "move V100, L0\nmove V101, L1\nstopObjectCode");
     },
     [](ScriptRig &rig, bool met, const std::string &) {
	     EXPECT_EQ(rig.vm()._quarnVars[100], met ? 387 : 0);
	     EXPECT_EQ(rig.vm()._quarnVars[101], met ? 437 : 0);
     }},
    {"monkey vga: the Jolly Roger's actor", 5, GID_MONKEY_VGA, Common::kPlatformDOS, 0, 0x8, 10002,
     "actorOps 9, sub:12, B:3, end\nmove V101, 1",
     [](ScriptRig &rig, bool) {
	     rig.vm()._roomResource = 87;
	     actor(rig, 9)._room = 5;
     },
     [](ScriptRig &rig, bool met, const std::string &) {
	     EXPECT_EQ(actor(rig, 9)._room, met ? 0 : 5);
	     EXPECT_EQ(actor(rig, 9)._talkColor, met ? 15 : 3);
	     // The move after actorOps is the probe: V101 stays 0 when the correction ends the script
	     // at that instruction.
	     EXPECT_EQ(rig.vm()._quarnVars[101], met ? 0 : 1) << "the code stops";
     }},
    {"atlantis: the boxes closed behind the ego", 5, GID_ATLANTIS, Common::kPlatformDOS, 0, 0x1, 10002,
     "walkActorTo 3, 45, 137",
     [](ScriptRig &rig, bool) {
	     QuarnEngine &vm = rig.vm();
	     vm._currentRoom = 60;
	     vm._quarnVars[224] = 140;
	     TVAR(vm, VAR_EGO) = 3;
	     RoomObject o;
	     o.number = 829;
	     vm._roomObjects.push_back(o);
	     vm._objectOwnerTable[829] = 0x0F;
	     // Sixteen boxes of version 5: a count, a pad byte, and 20 bytes a box.
	     vm._res->allocResTypeData(rtMatrix, 0, 10, kResModeDynamic);
	     const uint32 size = 2 + 16 * 20;
	     byte *boxes = vm._res->createResource(rtMatrix, 2, size);
	     // Clears every box's flags, so any 128 found later was set by the correction. The count
	     // has to be written after this, or it would be wiped.
	     memset(boxes, 0, size);
	     boxes[0] = 16;
     },
     [](ScriptRig &rig, bool met, const std::string &) {
	     for (int box : {7, 12, 15})
		     EXPECT_EQ(rig.vm().getBoxFlags(box), met ? 128 : 0) << "box " << box;
	     // A box outside the three must keep its flags, which shows that the correction closes
	     // single boxes and not the whole table.
	     EXPECT_EQ(rig.vm().getBoxFlags(8), 0);
     }},
    {"zak: the animation of room 182", 3, GID_ZAK, Common::kPlatformDOS, GF_SMALL_HEADER, 0, 131, "animateActor 2, 246",
     [](ScriptRig &rig, bool met) {
	     // The room is the condition, so the other run uses 181. The actor's room follows it,
	     // which keeps the actor on stage in both runs.
	     rig.vm()._currentRoom = met ? 182 : 181;
	     actor(rig, 2)._room = rig.vm()._currentRoom;
	     // Animation 246 turns the actor to 180. Starting from 0 shows whether that turn took
	     // place or was held back.
	     actor(rig, 2)._targetFacing = 0;
     },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(actor(rig, 2)._targetFacing, met ? 0 : 180); }},
};

TEST(ScriptV5Corrections, TheActorInstructionsCorrectOnlyWhereTheyApply) {
	// Passing prepare gives the corrections the same actors, name slots and current room as the
	// tests above; each row's own setup then changes what it needs.
	QuarnTest::runCorrections(kCorrections, prepare);
}

} // namespace

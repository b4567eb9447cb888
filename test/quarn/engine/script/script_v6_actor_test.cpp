// The version-6 actor instructions on the script rig: actorOps's sub-opcodes as rows, the
// chosen actor that outlives the script, a missing actor, placing and walking, the queries,
// the bad input they refuse, and each game correction once with its conditions met and once
// without.

#include "common/random.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/quarn_v6.h"
#include "engines/quarn/resource/resource.h"
#include "script_rig.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using QuarnTest::ScriptRig;
using namespace Quarn;

namespace {

bool contains(const std::string &text, const std::string &part) {
	return text.find(part) != std::string::npos;
}

QuarnEngine_v6 &v6(ScriptRig &rig) {
	return static_cast<QuarnEngine_v6 &>(rig.vm());
}

void prepare(ScriptRig &rig) {
	rig.prepareActorsAndObjects();
	rig.vm()._res->allocResTypeData(rtActorName, 0, 13, kResModeDynamic);
	rig.vm()._currentRoom = 1;
}

Actor &actor(ScriptRig &rig, int n) {
	return *rig.vm()._actors[n];
}

// Runs source as script `number`, then marks V100, which shows the stack and the code were
// left as the instructions found them; "" when all went well.
std::string run(ScriptRig &rig, const std::string &source, int number = 1) {
	QuarnEngine &vm = rig.vm();
	vm._quarnVars[100] = 0;
	vm._quarnStackPos = 0;
	const std::string err = rig.runAs(number, source + "\npushByte 1\nwriteWordVar V100\nstopObjectCode");
	if (!err.empty())
		return err;
	if (vm._quarnVars[100] != 1)
		return "the mark did not run";
	if (vm._quarnStackPos != 0)
		return "the stack holds " + std::to_string(vm._quarnStackPos) + " values";
	return "";
}

// The value the instructions leave on the stack, written to V101.
int result(ScriptRig &rig, const std::string &source, int number = 1) {
	const std::string err = run(rig, source + "\nwriteWordVar V101", number);
	EXPECT_EQ(err, "") << source;
	return rig.vm()._quarnVars[101];
}

std::string select(int act) {
	return "pushByte " + std::to_string(act) + "\nactorOps sub:197\n";
}

TEST(V6Actors, EveryActorObjectAndVerbInstructionHasItsHandler) {
	const std::set<std::string> family = {"o6_actorOps",
	                                      "o6_putActorAtXY",
	                                      "o6_putActorAtObject",
	                                      "o6_walkActorTo",
	                                      "o6_walkActorToObj",
	                                      "o6_faceActor",
	                                      "o6_animateActor",
	                                      "o6_getActorMoving",
	                                      "o6_getActorRoom",
	                                      "o6_getActorWalkBox",
	                                      "o6_getActorCostume",
	                                      "o6_getActorElevation",
	                                      "o6_getActorWidth",
	                                      "o6_getActorScaleX",
	                                      "o6_getActorAnimCounter",
	                                      "o6_getActorLayer",
	                                      "o6_getAnimateVariable",
	                                      "o6_isActorInBox",
	                                      "o6_getActorFromXY",
	                                      "o6_drawObject",
	                                      "o6_drawObjectAt",
	                                      "o6_drawBlastObject",
	                                      "o6_setBlastObjectWindow",
	                                      "o6_stampObject",
	                                      "o6_getState",
	                                      "o6_setState",
	                                      "o6_setOwner",
	                                      "o6_getOwner",
	                                      "o6_setClass",
	                                      "o6_ifClassOfIs",
	                                      "o6_pickupObject",
	                                      "o6_findInventory",
	                                      "o6_getInventoryCount",
	                                      "o6_findObject",
	                                      "o6_getObjectX",
	                                      "o6_getObjectY",
	                                      "o6_getObjectOldDir",
	                                      "o6_getObjectNewDir",
	                                      "o6_setObjectName",
	                                      "o6_distObjectObject",
	                                      "o6_distObjectPt",
	                                      "o6_distPtPt",
	                                      "o6_verbOps",
	                                      "o6_saveRestoreVerbs",
	                                      "o6_getVerbFromXY",
	                                      "o6_getVerbEntrypoint"};
	ScriptRig rig(6);
	std::set<std::string> seen;
	for (int b = 0; b < 256; ++b) {
		const OpcodeEntry &e = rig.vm()._opcodes[b];
		if (e.desc && family.count(e.desc))
			seen.insert(e.desc);
	}
	EXPECT_EQ(seen, family);
}

struct OpsRow {
	const char *name;
	const char *code; // after actor 3 is chosen
	std::function<void(const Actor &)> check;
};

TEST(V6Actors, ActorOpsSubOpcodes) {
	const OpsRow rows[] = {
	    {"76 costume", "pushByte 5\nactorOps sub:76", [](const Actor &a) { EXPECT_EQ(a._costume, 5); }},
	    {"77 walk speed", "pushByte 4\npushByte 3\nactorOps sub:77",
	     [](const Actor &a) {
		     EXPECT_EQ(a._speedx, 4u);
		     EXPECT_EQ(a._speedy, 3u);
	     }},
	    {"78 two sounds leave the rest", "pushByte 7\npushByte 8\npushByte 2\nactorOps sub:78",
	     [](const Actor &a) {
		     EXPECT_EQ(a._sound[0], 7);
		     EXPECT_EQ(a._sound[1], 8);
		     for (int i = 2; i < 8; ++i)
			     EXPECT_EQ(a._sound[i], 50 + i);
	     }},
	    {"78 an empty list", "pushByte 0\nactorOps sub:78", [](const Actor &a) { EXPECT_EQ(a._sound[0], 50); }},
	    {"79 walk frame", "pushByte 7\nactorOps sub:79", [](const Actor &a) { EXPECT_EQ(a._walkFrame, 7); }},
	    {"80 talk frames", "pushByte 8\npushByte 9\nactorOps sub:80",
	     [](const Actor &a) {
		     EXPECT_EQ(a._talkStartFrame, 8);
		     EXPECT_EQ(a._talkStopFrame, 9);
	     }},
	    {"81 stand frame", "pushByte 6\nactorOps sub:81", [](const Actor &a) { EXPECT_EQ(a._standFrame, 6); }},
	    {"82 three values ignored", "pushByte 1\npushByte 2\npushByte 3\nactorOps sub:82",
	     [](const Actor &a) { EXPECT_EQ(a._costume, 0); }},
	    {"83 init", "pushByte 3\nactorOps sub:87\nactorOps sub:83",
	     [](const Actor &a) { EXPECT_EQ(a._talkColor, 15); }},
	    {"84 elevation", "pushWord -20\nactorOps sub:84",
	     [](const Actor &a) {
		     EXPECT_EQ(a._elevation, -20);
		     EXPECT_TRUE(a._needRedraw);
	     }},
	    {"84 the same elevation redraws nothing", "pushByte 0\nactorOps sub:84",
	     [](const Actor &a) { EXPECT_FALSE(a._needRedraw); }},
	    {"85 default frames", "pushByte 9\nactorOps sub:79\nactorOps sub:85",
	     [](const Actor &a) {
		     EXPECT_EQ(a._initFrame, 1);
		     EXPECT_EQ(a._walkFrame, 2);
		     EXPECT_EQ(a._standFrame, 3);
		     EXPECT_EQ(a._talkStartFrame, 4);
		     EXPECT_EQ(a._talkStopFrame, 5);
	     }},
	    {"86 palette slot 255", "pushByte 255\npushByte 44\nactorOps sub:86",
	     [](const Actor &a) {
		     EXPECT_EQ(a._palette[255], 44);
		     EXPECT_TRUE(a._needRedraw);
	     }},
	    {"87 talk colour", "pushByte 15\nactorOps sub:87", [](const Actor &a) { EXPECT_EQ(a._talkColor, 15); }},
	    {"89 initial frame", "pushByte 9\nactorOps sub:89", [](const Actor &a) { EXPECT_EQ(a._initFrame, 9); }},
	    {"91 width", "pushByte 40\nactorOps sub:91", [](const Actor &a) { EXPECT_EQ(a._width, 40u); }},
	    {"92 scale 300 is 44", "pushWord 300\nactorOps sub:92",
	     [](const Actor &a) {
		     EXPECT_EQ(a._scalex, 44);
		     EXPECT_EQ(a._scaley, 44);
		     EXPECT_TRUE(a._needRedraw);
	     }},
	    {"92 -1 only redraws", "pushWord -1\nactorOps sub:92",
	     [](const Actor &a) {
		     EXPECT_EQ(a._scalex, 255);
		     EXPECT_TRUE(a._needRedraw);
	     }},
	    {"93 clipping off", "pushByte 9\nactorOps sub:94\nactorOps sub:93",
	     [](const Actor &a) { EXPECT_EQ(a._forceClip, 0); }},
	    {"94 clipping", "pushByte 9\nactorOps sub:94", [](const Actor &a) { EXPECT_EQ(a._forceClip, 9); }},
	    {"225 clipping", "pushByte 7\nactorOps sub:225", [](const Actor &a) { EXPECT_EQ(a._forceClip, 7); }},
	    {"96 boxes again", "actorOps sub:95\nactorOps sub:96", [](const Actor &a) { EXPECT_FALSE(a._ignoreBoxes); }},
	    {"97 animation speed", "pushByte 6\nactorOps sub:97",
	     [](const Actor &a) {
		     EXPECT_EQ(a._animSpeed, 6);
		     EXPECT_EQ(a._animProgress, 0);
	     }},
	    {"98 shadow", "pushByte 2\nactorOps sub:98", [](const Actor &a) { EXPECT_EQ(a._shadowMode, 2); }},
	    {"99 talk position", "pushByte 12\npushWord -30\nactorOps sub:99",
	     [](const Actor &a) {
		     EXPECT_EQ(a._talkPosX, 12);
		     EXPECT_EQ(a._talkPosY, -30);
	     }},
	    {"198 animation variable", "pushWord 258\npushByte 77\nactorOps sub:198",
	     [](const Actor &a) { EXPECT_EQ(a.getAnimVar(2), 77) << "the variable's low byte"; }},
	    {"215 ignore turns", "actorOps sub:215", [](const Actor &a) { EXPECT_TRUE(a._ignoreTurns); }},
	    {"216 turns again", "actorOps sub:215\nactorOps sub:216", [](const Actor &a) { EXPECT_FALSE(a._ignoreTurns); }},
	    {"217 init 2", "pushByte 3\nactorOps sub:87\nactorOps sub:217",
	     [](const Actor &a) { EXPECT_EQ(a._talkColor, 15); }},
	    {"227 layer", "pushWord -5\nactorOps sub:227", [](const Actor &a) { EXPECT_EQ(a._layer, -5); }},
	    {"228 walk script", "pushWord 300\nactorOps sub:228", [](const Actor &a) { EXPECT_EQ(a._walkScript, 300); }},
	    {"229 stop", "actorOps sub:229", [](const Actor &a) { EXPECT_EQ(a._moving, 0); }},
	    {"230 turn at once", "pushWord 90\nactorOps sub:230", [](const Actor &a) { EXPECT_EQ(a._facing, 90); }},
	    {"233 and 234 the walk flag", "actorOps sub:233", [](const Actor &a) { EXPECT_EQ(a._moving & 0x80, 0x80); }},
	    {"234", "actorOps sub:233\nactorOps sub:234", [](const Actor &a) { EXPECT_EQ(a._moving & 0x80, 0); }},
	    {"235 talk script", "pushWord 301\nactorOps sub:235", [](const Actor &a) { EXPECT_EQ(a._talkScript, 301); }},
	};
	for (const OpsRow &r : rows) {
		SCOPED_TRACE(r.name);
		ScriptRig rig(6);
		prepare(rig);
		for (int i = 0; i < 8; ++i)
			actor(rig, 3)._sound[i] = (uint16)(50 + i);
		ASSERT_EQ(run(rig, select(3) + r.code), "");
		r.check(actor(rig, 3));
		EXPECT_EQ(actor(rig, 4)._talkColor, 15) << "only the chosen actor changes";
	}
}

TEST(V6Actors, TheChosenActorOutlivesTheScriptAndItsName) {
	ScriptRig rig(6);
	prepare(rig);
	ASSERT_EQ(run(rig, select(3) + "pushByte 15\nactorOps sub:87"), "");
	EXPECT_EQ(actor(rig, 3)._talkColor, 15);
	EXPECT_EQ(v6(rig)._actorOpsActor, 3);
	ASSERT_EQ(run(rig, "pushByte 9\nactorOps sub:87\nactorOps sub:88, s:\"Bernard\"", 2), "");
	EXPECT_EQ(actor(rig, 3)._talkColor, 9) << "another script still works on actor 3";
	const byte *name = rig.vm().getResourceAddress(rtActorName, 3);
	ASSERT_NE(name, nullptr);
	EXPECT_STREQ((const char *)name, "Bernard");
}

// A missing actor changes nothing, and its sub-opcode's operands are used up all the same, so
// that the stack stays level and an inline name never runs as code.
TEST(V6Actors, AMissingActorChangesNothingAndTheCodeGoesOn) {
	for (const char *code :
	     {"pushByte 15\nactorOps sub:87", "pushByte 1\npushByte 2\npushByte 2\nactorOps sub:78",
	      "actorOps sub:88, s:\"Nobody\"", "pushByte 1\npushByte 2\nactorOps sub:86", "actorOps sub:229"}) {
		SCOPED_TRACE(code);
		ScriptRig rig(6);
		prepare(rig);
		EXPECT_EQ(run(rig, select(200) + code), "");
	}
}

TEST(V6Actors, BadActorOpsInputIsRefused) {
	const struct {
		const char *code, *fatal;
	} rows[] = {
	    {"pushWord 256\npushByte 1\nactorOps sub:86", "o6_actorOps: palette slot 256 is out of bounds (0,255)"},
	    {"pushWord -1\npushByte 1\nactorOps sub:86", "o6_actorOps: palette slot -1 is out of bounds (0,255)"},
	    {"pushByte 1\npushByte 1\npushByte 1\npushByte 1\npushByte 1\npushByte 1\npushByte 1\npushByte 1\n"
	     "pushByte 1\npushByte 9\nactorOps sub:78",
	     "Too many items 9 in stack list, max 8"},
	    {"actorOps sub:90", "o6_actorOps: default case 90"},
	    {"actorOps sub:218", "o6_actorOps: default case 218"},
	    {"actorOps sub:232", "o6_actorOps: default case 232"},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.code);
		ScriptRig rig(6);
		prepare(rig);
		EXPECT_TRUE(contains(run(rig, select(3) + r.code), r.fatal));
	}
}

TEST(V6Actors, IgnoringBoxesPutsTheActorAgainOnlyInTheCurrentRoom) {
	ScriptRig rig(6);
	prepare(rig);
	actor(rig, 3)._room = 1;
	actor(rig, 4)._room = 2;
	actor(rig, 3)._pos = Common::Point(40, 50);
	actor(rig, 4)._pos = Common::Point(60, 70);
	actor(rig, 4)._forceClip = 5;
	ASSERT_EQ(run(rig, select(3) + "actorOps sub:95\n" + select(4) + "actorOps sub:95"), "");
	EXPECT_TRUE(actor(rig, 3)._ignoreBoxes);
	EXPECT_TRUE(actor(rig, 4)._ignoreBoxes);
	EXPECT_EQ(actor(rig, 4)._forceClip, 0);
	EXPECT_EQ(actor(rig, 4)._pos, Common::Point(60, 70));
	EXPECT_EQ(actor(rig, 4)._room, 2) << "not moved";
	EXPECT_EQ(actor(rig, 3)._pos, Common::Point(40, 50));
}

TEST(V6Actors, PuttingActors) {
	ScriptRig rig(6);
	prepare(rig);
	actor(rig, 3)._room = 2;
	// Room 255 is the actor's own room; room 0 is not stored but handed on as it is.
	ASSERT_EQ(run(rig, "pushByte 3\npushByte 31\npushByte 41\npushByte 255\nputActorAtXY"), "");
	EXPECT_EQ(actor(rig, 3)._room, 2);
	EXPECT_EQ(actor(rig, 3)._pos, Common::Point(31, 41));
	ASSERT_EQ(run(rig, "pushByte 3\npushByte 32\npushByte 42\npushByte 1\nputActorAtXY"), "");
	EXPECT_EQ(actor(rig, 3)._room, 1);
	EXPECT_EQ(actor(rig, 3)._pos, Common::Point(32, 42));
	ASSERT_EQ(run(rig, "pushByte 3\npushByte 30\npushByte 40\npushByte 0\nputActorAtXY"), "");
	EXPECT_EQ(actor(rig, 3)._pos, Common::Point(30, 40));
	EXPECT_EQ(actor(rig, 3)._room, 0) << "the put's own room 0";
	actor(rig, 3)._room = 1;

	// An object that is nowhere puts the actor at (160, 120) in its own room.
	ASSERT_EQ(run(rig, "pushByte 3\npushWord 500\npushByte 255\nputActorAtObject"), "");
	EXPECT_EQ(actor(rig, 3)._pos, Common::Point(160, 120));
	EXPECT_EQ(actor(rig, 3)._room, 1);

	EXPECT_TRUE(contains(run(rig, "pushByte 99\npushByte 1\npushByte 1\npushByte 0\nputActorAtXY"), "o6_putActorAtXY"));
	EXPECT_TRUE(contains(run(rig, "pushByte 99\npushByte 1\npushByte 1\nwalkActorTo"), "o6_walkActorTo"));
	EXPECT_TRUE(contains(run(rig, "pushByte 99\npushByte 1\nfaceActor"), "o6_faceActor"));
}

TEST(V6Actors, WalkingToAnotherActorStopsShortOfIt) {
	const struct {
		int targetX, distance, aimX;
	} rows[] = {
	    {200, 0, 170},  // to the right: scale 255, width 20 gives 20 + 10
	    {40, 0, 70},    // to the left
	    {200, 12, 188}, // a distance of the script's own
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.targetX);
		ScriptRig rig(6);
		prepare(rig);
		Actor &walker = actor(rig, 3), &target = actor(rig, 4);
		walker._room = target._room = 1;
		walker._pos = Common::Point(100, 80);
		target._pos = Common::Point((int16)r.targetX, 90);
		target._width = 20;
		target._scalex = 255;
		walker._ignoreBoxes = true;
		ASSERT_EQ(run(rig, "pushByte 3\npushByte 4\npushByte " + std::to_string(r.distance) + "\nwalkActorToObj"), "");
		EXPECT_EQ(walker._walkdata.dest, Common::Point((int16)r.aimX, 90)) << "walking to " << r.aimX;
		EXPECT_NE(walker._moving, 0);
	}

	// A target in another room is not walked to.
	ScriptRig rig(6);
	prepare(rig);
	actor(rig, 3)._room = 1;
	actor(rig, 4)._room = 2;
	ASSERT_EQ(run(rig, "pushByte 3\npushByte 4\npushByte 0\nwalkActorToObj"), "");
	EXPECT_EQ(actor(rig, 3)._moving, 0);
}

TEST(V6Actors, Queries) {
	ScriptRig rig(6);
	prepare(rig);
	Actor &a = actor(rig, 3);
	a._room = 1;
	a._moving = 2;
	a._walkbox = 4;
	a._costume = 17;
	a._elevation = -3;
	a._width = 33;
	a._scalex = 128;
	a._cost.animCounter = 9;
	a._layer = 6;
	a.setAnimVar(5, 66);
	EXPECT_EQ(result(rig, "pushByte 3\ngetActorMoving"), 2);
	EXPECT_EQ(result(rig, "pushByte 3\ngetActorRoom"), 1);
	EXPECT_EQ(result(rig, "pushByte 3\ngetActorWalkBox"), 4);
	EXPECT_EQ(result(rig, "pushByte 3\ngetActorCostume"), 17);
	EXPECT_EQ(result(rig, "pushByte 3\ngetActorElevation"), -3);
	EXPECT_EQ(result(rig, "pushByte 3\ngetActorWidth"), 33);
	EXPECT_EQ(result(rig, "pushByte 3\ngetActorScaleX"), 128);
	EXPECT_EQ(result(rig, "pushByte 3\ngetActorAnimCounter"), 9);
	EXPECT_EQ(result(rig, "pushByte 3\ngetActorLayer"), 6);
	EXPECT_EQ(result(rig, "pushByte 3\npushByte 5\ngetAnimateVariable"), 66);
	a._ignoreBoxes = true;
	EXPECT_EQ(result(rig, "pushByte 3\ngetActorWalkBox"), 0);

	// No actor: 0 for the room, quietly; fatal for the others, naming the handler.
	for (const char *act : {"0", "255", "200"})
		EXPECT_EQ(result(rig, std::string("pushByte ") + act + "\ngetActorRoom"), 0) << act;
	EXPECT_TRUE(contains(run(rig, "pushByte 200\ngetActorCostume"), "o6_getActorCostume"));
	EXPECT_TRUE(contains(run(rig, "pushByte 200\ngetActorLayer"), "getActorLayer"));
	EXPECT_TRUE(contains(run(rig, "pushByte 200\npushByte 1\nisActorInBox"), "o6_isActorInBox"));
}

TEST(V6Actors, AnimationsAndTheirCorrections) {
	// A seed whose first bit is 1: tentacle's animation 13 then becomes 14, when all else holds.
	uint32 seed = 1;
	for (;; ++seed) {
		Common::RandomSource r("probe");
		r.setSeed(seed);
		if (r.getRandomBit() == 1)
			break;
	}
	for (bool met : {true, false}) {
		SCOPED_TRACE(met);
		ScriptRig rig(6, 0, GID_TENTACLE, Common::kPlatformDOS, met ? 0x80 : 0);
		prepare(rig);
		rig.vm()._roomResource = 54;
		actor(rig, 5)._room = 1;
		actor(rig, 5)._costume = 1;
		rig.vm()._rnd.setSeed(seed);
		ASSERT_EQ(run(rig, "pushByte 5\npushByte 13\nanimateActor", 80), "");
		EXPECT_EQ(actor(rig, 5)._frame, met ? 14 : 13);
	}
	// Sam and Max: actor 4's animation ends its talk while it talks.
	for (bool met : {true, false}) {
		SCOPED_TRACE(met);
		ScriptRig rig(6, 0, GID_SAMNMAX, Common::kPlatformDOS, met ? 0x2 : 0);
		prepare(rig);
		rig.vm()._roomResource = 35;
		TVAR(rig.vm(), VAR_TALK_ACTOR) = 4;
		ASSERT_EQ(run(rig, "pushByte 4\npushByte 14\nanimateActor", 202), "");
		EXPECT_EQ(TVAR(rig.vm(), VAR_TALK_ACTOR), met ? 0xFF : 4) << "the talk ended";
	}
	// A missing actor is no error.
	ScriptRig rig(6);
	prepare(rig);
	EXPECT_EQ(run(rig, "pushByte 200\npushByte 14\nanimateActor"), "");
}

// Besides what the put itself does for a talking actor, the instruction ends the talk of a
// visible one that goes to another room.
TEST(V6Actors, PuttingATalkingActorElsewhereEndsItsTalk) {
	int stops[2][2]; // [visible][to another room]
	for (bool visible : {false, true}) {
		for (int room : {1, 2}) {
			ScriptRig rig(6);
			prepare(rig);
			actor(rig, 3)._room = 1;
			actor(rig, 3)._visible = visible;
			TVAR(rig.vm(), VAR_TALK_ACTOR) = 3;
			ASSERT_EQ(
			    run(rig, "pushByte 3\npushByte 10\npushByte 10\npushByte " + std::to_string(room) + "\nputActorAtXY"),
			    "");
			stops[visible][room - 1] = TVAR(rig.vm(), VAR_TALK_ACTOR) == 0xFF;
		}
	}
	// The put ends it once more of its own.
	EXPECT_EQ(stops[1][1], 1);
	EXPECT_EQ(stops[0][1], 0);
	EXPECT_EQ(stops[1][0], 0);
	EXPECT_EQ(stops[0][0], 0);
}

TEST(V6Actors, WalkingToAnObjectWhereItIs) {
	ScriptRig rig(6);
	prepare(rig);
	RoomObject o;
	o.number = 100;
	o.walkX = 30;
	o.walkY = 60;
	o.actorDir = 1; // east
	rig.vm()._roomObjects = {o};
	rig.vm()._objectOwnerTable[100] = 0x0F; // the room's
	ASSERT_EQ(run(rig, "pushByte 3\npushByte 100\npushByte 0\nwalkActorToObj"), "");
	// Version 6 takes the walk-to point from the object's image, which this one lacks.
	actor(rig, 3)._moving = 0;
	const Common::Point before = actor(rig, 3)._walkdata.dest;
	ASSERT_EQ(run(rig, "pushByte 3\npushByte 101\npushByte 0\nwalkActorToObj"), "");
	EXPECT_EQ(actor(rig, 3)._moving, 0) << "an object that is nowhere";
	EXPECT_EQ(actor(rig, 3)._walkdata.dest, before);
	EXPECT_TRUE(contains(run(rig, "pushByte 99\npushByte 100\npushByte 0\nwalkActorToObj"), "o6_walkActorToObj"));
}

TEST(V6Actors, HEVersion70RedrawsTheBackgroundToo) {
	for (const char *code : {"pushByte 0\nactorOps sub:84", "pushByte 90\nactorOps sub:92"}) {
		for (int he : {70, 0}) {
			SCOPED_TRACE(std::string(code) + " " + std::to_string(he));
			ScriptRig rig(6);
			prepare(rig);
			rig.vm()._game.heversion = (byte)he;
			ASSERT_EQ(run(rig, select(3) + code), "");
			EXPECT_EQ(actor(rig, 3)._needBgReset, he == 70);
			EXPECT_EQ(actor(rig, 3)._needRedraw, he == 70 || std::string(code).find("92") != std::string::npos);
		}
	}
}

// The rig's slot numbers are its script numbers.
TEST(V6Actors, GameCorrections) {
	struct Row {
		const char *name;
		byte id;
		int enhancements, room, script;
		std::string code;
		std::function<void(ScriptRig &, bool)> setup, check;
	};
	const Row rows[] = {
	    {"tentacle's costume 53 becomes 69", GID_TENTACLE, 0x8, 13, 211, select(8) + "pushByte 53\nactorOps sub:76",
	     [](ScriptRig &, bool) {}, [](ScriptRig &rig, bool met) { EXPECT_EQ(actor(rig, 8)._costume, met ? 69 : 53); }},
	    {"tentacle's object 81 closes under an override", GID_TENTACLE, 0x2, 13, 22,
	     select(8) + "pushByte 40\nactorOps sub:76",
	     [](ScriptRig &rig, bool) {
		     QuarnEngine &vm = rig.vm();
		     TVAR(vm, VAR_OVERRIDE) = 1;
		     vm._objectStateTable[540] = 1;
		     vm._objectStateTable[81] = 1;
		     RoomObject o;
		     o.number = 81;
		     vm._roomObjects = {o};
		     vm._objectOwnerTable[81] = 0x0F;
	     },
	     [](ScriptRig &rig, bool met) {
		     EXPECT_EQ(rig.vm()._objectStateTable[81], met ? 0 : 1);
		     EXPECT_EQ(actor(rig, 8)._costume, 40);
	     }},
	    {"samnmax's actor 6 leaves", GID_SAMNMAX, 0x2, 47, 202, "pushByte 2\npushByte 249\nanimateActor",
	     [](ScriptRig &rig, bool) {
		     actor(rig, 6)._costume = 243;
		     actor(rig, 6)._room = 47;
		     actor(rig, 6)._pos = Common::Point(50, 60);
	     },
	     [](ScriptRig &rig, bool met) { EXPECT_EQ(actor(rig, 6)._room, met ? 0 : 47); }},
	};
	for (const Row &r : rows) {
		for (bool met : {true, false}) {
			SCOPED_TRACE(std::string(r.name) + (met ? ": met" : ": missed"));
			ScriptRig rig(6, 0, r.id, Common::kPlatformDOS, met ? r.enhancements : 0);
			prepare(rig);
			rig.vm()._currentRoom = (byte)r.room;
			rig.vm()._roomResource = (byte)r.room;
			r.setup(rig, met);
			ASSERT_EQ(run(rig, r.code, r.script), "");
			r.check(rig, met);
		}
	}
}

} // namespace

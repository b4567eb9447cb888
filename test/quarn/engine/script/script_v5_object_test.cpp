// The version-5 object and inventory instructions on the script rig: the drawing of an object
// and the states of the objects it covers, the class lists, picking up, the queries, the bad
// input they refuse, and each game correction once with its conditions met and once without.

#include "engines/quarn/resource/resource.h"
#include "script_rig.h"
#include "script_v5_rows.h"

#include <gtest/gtest.h>

#include <functional>

using QuarnTest::ScriptRig;
using namespace Quarn;

namespace {

using QuarnTest::contains;
using QuarnTest::runThenMark;

// Makes a room object with just the fields the tests need; the others keep their defaults.
// Positions and sizes are in pixels, not in strips.
RoomObject object(int number, int x, int y, int w, int h) {
	RoomObject o;
	o.number = (uint16)number;
	o.xPos = (int16)x;
	o.yPos = (int16)y;
	o.width = (uint16)w;
	o.height = (uint16)h;
	// The walk-to point is tied to the position: 4 to the right and 2 below the lower edge. Object
	// 22 at (80, 8) with height 16 gets (84, 26), so a test can see whether the point moves along
	// with the object.
	o.walkX = (int16)(x + 4);
	o.walkY = (int16)(y + h + 2);
	return o;
}

// Objects 20 and 21 share a rectangle, 22 stands elsewhere; all start in state 1.
void prepare(ScriptRig &rig) {
	rig.prepareActorsAndObjects();
	QuarnEngine &vm = rig.vm();
	vm._currentRoom = 1;
	// Replaces the whole list, so index 0 is object 20, index 1 is 21 and index 2 is 22. The tests
	// below use these indexes directly; a correction that puts an object in front shifts them.
	vm._roomObjects = {object(20, 16, 8, 24, 16), object(21, 16, 8, 24, 16), object(22, 80, 8, 24, 16)};
	for (int o : {20, 21, 22})
		vm._objectStateTable[o] = 1;
}

// Reads the table itself and not the script instruction, so a check does not depend on
// getObjectState.
int state(ScriptRig &rig, int object) {
	return rig.vm()._objectStateTable[object];
}

TEST(ScriptV5Objects, DrawingAnObjectClearsTheStatesOfItsRectangle) {
	ScriptRig rig(5);
	prepare(rig);
	QuarnEngine &vm = rig.vm();
	// Sub-opcode 2 carries the new state, here 3. Objects 20 and 21 have the same position and
	// size, so drawing 21 must turn 20 off and leave 22 alone.
	EXPECT_EQ(runThenMark(rig, "drawObject 21, sub:2, W:3"), "");
	EXPECT_EQ(state(rig, 21), 3);
	EXPECT_EQ(state(rig, 20), 0) << "the other state of the same picture";
	EXPECT_EQ(state(rig, 22), 1);
	// An ASSERT, because the next line would read index -1 if the queue were empty.
	ASSERT_GE(vm._drawObjectQueNr, 1);
	EXPECT_EQ(vm._drawObjectQue[vm._drawObjectQueNr - 1], 2);
	EXPECT_EQ(vm._roomObjects[1].xPos, 16) << "drawn where it stands";

	// Moved, in strips of 8, with its walk-to point; then 20 and 22 no longer share with it.
	EXPECT_EQ(runThenMark(rig, "drawObject 22, sub:1, W:2, W:1\ndrawObject 20, sub:31"), "");
	// Strip 2 is pixel 16 and row 1 is pixel 8, so 22 moves 64 to the left. Its walk-to point goes
	// with it, from 84 to 20, while 26 stays because the height does not change.
	EXPECT_EQ(vm._roomObjects[2].xPos, 16);
	EXPECT_EQ(vm._roomObjects[2].yPos, 8);
	EXPECT_EQ(vm._roomObjects[2].walkX, 20);
	EXPECT_EQ(vm._roomObjects[2].walkY, 26);
	// Sub-opcode 31 gives no state, and the object gets 1. The draw of 22 just before had turned
	// 20 off, as 22 then covered the same rectangle; now 20 is on again and turns 22 off in its
	// turn.
	EXPECT_EQ(state(rig, 20), 1);
	EXPECT_EQ(state(rig, 21), 0);
	EXPECT_EQ(state(rig, 22), 0) << "moved onto the rectangle of 20 and 21";

	// An object that is not in the room draws nothing and still reads its operands.
	const int queued = vm._drawObjectQueNr;
	// The operands must be read although nothing is drawn, or their bytes would run as the next
	// instructions. The empty error text and the unchanged queue show both halves.
	EXPECT_EQ(runThenMark(rig, "drawObject 99, sub:2, W:V101"), "");
	EXPECT_EQ(vm._drawObjectQueNr, queued);
	EXPECT_TRUE(contains(runThenMark(rig, "drawObject 20, sub:3"), "o5_drawObject: unknown subopcode 3"));
}

TEST(ScriptV5Objects, Version4DrawsWithoutASubOpcode) {
	ScriptRig rig(4, GF_SMALL_HEADER);
	prepare(rig);
	QuarnEngine &vm = rig.vm();
	// The two words are the position itself, 5 and 2 strips, which makes (40, 16). That is not the
	// rectangle of 20 and 21, so 20 keeps its state.
	EXPECT_EQ(runThenMark(rig, "drawObject 22, W:5, W:2"), "");
	EXPECT_EQ(vm._roomObjects[2].xPos, 40);
	EXPECT_EQ(vm._roomObjects[2].yPos, 16);
	EXPECT_EQ(state(rig, 22), 1);
	EXPECT_EQ(state(rig, 20), 1);
}

TEST(ScriptV5Objects, ClassListsSetClearAndTest) {
	ScriptRig rig(5);
	prepare(rig);
	QuarnEngine &vm = rig.vm();
	// Class n is bit n - 1. In a list the high bit 0x80 sets the class and its absence clears it:
	// 0x85 and 0x87 add 5 and 7 beside the 2 that is there, and 0x05 then takes only 5 away.
	vm._classData[20] = 1u << 1; // class 2
	EXPECT_EQ(runThenMark(rig, "setClass 20, [0x85, 0x87]"), "");
	EXPECT_EQ(vm._classData[20], (1u << 1) | (1u << 4) | (1u << 6));
	EXPECT_EQ(runThenMark(rig, "setClass 20, [0x05]"), "");
	EXPECT_EQ(vm._classData[20], (1u << 1) | (1u << 6));
	EXPECT_EQ(runThenMark(rig, "setClass 20, [0]"), "");
	EXPECT_EQ(vm._classData[20], 0u) << "class 0 clears every class";

	vm._classData[21] = 1u << 4;
	// In a test, 0x85 asks that the object has class 5, and 5 that it does not. All entries must
	// hold, so an empty list holds too. Object 21 has only class 5, so [0x85, 6] holds and [0x85,
	// 0x86] does not.
	const struct {
		const char *list;
		bool holds;
	} tests[] = {{"[]", true}, {"[0x85]", true}, {"[5]", false}, {"[0x85, 6]", true}, {"[0x85, 0x86]", false}};
	for (const auto &t : tests) {
		SCOPED_TRACE(t.list);
		// V101 is cleared in each script because the rig is shared by all the lists; a 1 from an
		// earlier list would otherwise hide a jump that was taken.
		EXPECT_EQ(
		    runThenMark(rig, std::string("move V101, 0\nifClassOfIs 21, ") + t.list + ", skip\nmove V101, 1\nskip:"),
		    "");
		EXPECT_EQ(vm._quarnVars[101], t.holds ? 1 : 0);
	}
	// 0xA1 is 0x80 + 33, one past the last class. The error names the class without its high bit.
	EXPECT_TRUE(contains(runThenMark(rig, "setClass 20, [0xA1]"), "class 33 is out of bounds (1,32)"));
	EXPECT_TRUE(contains(runThenMark(rig, "setClass 1000, [0]"), "object 1000 is out of bounds (0,999)"));
}

// In versions 3 and 4 clearing an actor's classes lets it follow the boxes again.
TEST(ScriptV5Objects, ClearingAnActorsClassesInVersion4) {
	ScriptRig rig(4, GF_SMALL_HEADER);
	prepare(rig);
	// Set by hand first, since the check would mean nothing if the flag were already off. Number 3
	// is an actor here, not a room object.
	rig.vm()._actors[3]->_ignoreBoxes = true;
	EXPECT_EQ(runThenMark(rig, "setClass 3, [0]"), "");
	EXPECT_FALSE(rig.vm()._actors[3]->_ignoreBoxes);
}

TEST(ScriptV5Objects, PickingUpTakesTheObjectFromTheCurrentRoom) {
	ScriptRig rig(5);
	prepare(rig);
	QuarnEngine &vm = rig.vm();
	vm._roomResource = 7;
	vm._numInventory = 4;
	// Allocated with calloc to match the free at the end of the test. The pointer is cleared there
	// so that the engine does not meet freed memory when it goes away.
	vm._inventory = (uint16 *)calloc(4, sizeof(uint16));
	TVAR(vm, VAR_EGO) = 2;
	TVAR(vm, VAR_INVENTORY_SCRIPT) = 30;
	// Copies its first argument to V102, which shows both that the script ran and what it was
	// started with.
	rig.setScript(30, "move V102, L0\nstopObjectCode");
	// State and redraw flag start at the opposite of what picking up must leave, so that the
	// checks below see a change.
	vm._objectStateTable[22] = 0;
	vm._bgNeedsRedraw = false;
	EXPECT_EQ(runThenMark(rig, "pickupObject 22, 0"), "");
	EXPECT_EQ(vm._objectOwnerTable[22], 2);
	EXPECT_TRUE(vm.getClass(22, 32)) << "untouchable";
	EXPECT_EQ(state(rig, 22), 1);
	EXPECT_TRUE(vm._bgNeedsRedraw) << "the object's place is drawn again";
	EXPECT_EQ(vm._quarnVars[102], 1) << "the inventory script ran with 1";
	// Asks through the script instructions what the tables were just checked for. The last count
	// comes after the change of owner, so actor 2 drops from one object to none.
	EXPECT_EQ(runThenMark(rig, "getObjectOwner V103, 22\nfindInventory V104, 2, 1\ngetInventoryCount V105, 2\n"
	                           "setOwnerOf 22, 3\ngetInventoryCount V106, 2"),
	          "");
	EXPECT_EQ(vm._quarnVars[103], 2);
	EXPECT_EQ(vm._quarnVars[104], 22);
	EXPECT_EQ(vm._quarnVars[105], 1);
	EXPECT_EQ(vm._quarnVars[106], 0);
	free(vm._inventory);
	vm._inventory = nullptr;
}

TEST(ScriptV5Objects, StatesAndLookups) {
	ScriptRig rig(5);
	prepare(rig);
	QuarnEngine &vm = rig.vm();
	vm._bgNeedsRedraw = false;
	vm._drawObjectQueNr = 1; // a pending draw, which a clear of the queue drops
	// The point (85, 10) lies inside object 22, which covers x from 80 and y from 8. At (5, 5)
	// there is nothing, and the answer is 0.
	EXPECT_EQ(runThenMark(rig, "setState 22, 4\ngetObjectState V101, 22\nfindObject V102, 85, 10\n"
	                           "findObject V103, 5, 5"),
	          "");
	EXPECT_EQ(state(rig, 22), 4);
	EXPECT_EQ(vm._quarnVars[101], 4);
	EXPECT_EQ(vm._quarnVars[102], 22);
	EXPECT_EQ(vm._quarnVars[103], 0);
	EXPECT_TRUE(vm._bgNeedsRedraw) << "the object's place is drawn again";
	EXPECT_EQ(vm._drawObjectQueNr, 0) << "the background is redrawn anyway";
	EXPECT_TRUE(contains(runThenMark(rig, "setState 1000, 1"), "object 1000 is out of bounds (0,999)"));
	EXPECT_TRUE(contains(runThenMark(rig, "getObjectState V101, -1"), "object -1 is out of bounds (0,999)"));
}

TEST(ScriptV5Objects, NewNamesComeFromTheCode) {
	ScriptRig rig(5);
	prepare(rig);
	QuarnEngine &vm = rig.vm();
	// Room for two names. Naming 20 twice must use one place again, as 21 still fits after it; 22
	// is then the third object and overflows the table.
	vm._numNewNames = 2;
	vm._newNames = (uint16 *)calloc(2, sizeof(uint16));
	vm._res->allocResTypeData(rtObjectName, 0, 2, kResModeDynamic);
	EXPECT_EQ(runThenMark(rig, "setObjectName 20, \"rope\"\nsetObjectName 20, \"old rope\""), "");
	EXPECT_STREQ((const char *)vm.getObjOrActorName(20), "old rope");
	EXPECT_EQ(runThenMark(rig, "setObjectName 21, \"hook\""), "");
	EXPECT_TRUE(
	    contains(runThenMark(rig, "setObjectName 22, \"net\""), "New name of 22 overflows name table (max = 2)"));
	// A number in the range of the actors is refused whether or not the table has room.
	EXPECT_TRUE(contains(runThenMark(rig, "setObjectName 3, \"Bob\""), "Can't set actor 3 name with new-name-of"));
	free(vm._newNames);
	vm._newNames = nullptr;
}

TEST(ScriptV5Objects, DrawBoxTakesItsBitsFromTheSecondByte) {
	ScriptRig rig(5);
	prepare(rig);
	rig.vm()._quarnVars[101] = 70;
	// Only the second pair and the colour come from the sub-opcode byte's bits.
	EXPECT_TRUE(contains(runThenMark(rig, "drawBox 10, 20, sub:0, W:V101, W:40, B:3"), ""));
	// The script itself does not write V100, so the 1 comes from the mark after it. The mark is
	// reached only if drawBox read exactly its own operands.
	EXPECT_EQ(rig.vm()._quarnVars[100], 1);
}

// ---- Game corrections ----

// The FM-Towns Zak asks class 0 of object 465 where it means its state: with the correction the
// test is the state's; without it class 0 is out of range.
TEST(ScriptV5Corrections, TheZakClassTestAsAStateTest) {
	// Both states run with the correction and without it. Without it the error comes in either
	// state, so the loop goes on before looking at V101.
	for (int enhancements : {0x1, 0}) {
		for (int objectState : {0, 1}) {
			SCOPED_TRACE(testing::Message() << "enhancements " << enhancements << ", state " << objectState);
			ScriptRig rig(3, GF_SMALL_HEADER, GID_ZAK, Common::kPlatformFMTowns, enhancements);
			prepare(rig);
			rig.vm()._currentRoom = 185;
			rig.vm()._objectStateTable[465] = (byte)objectState;
			const std::string err =
			    runThenMark(rig, "move V101, 0\nifClassOfIs 465, [0], skip\nmove V101, 1\nskip:", 205);
			if (!enhancements) {
				EXPECT_TRUE(contains(err, "class 0 is out of bounds (1,32)")) << err;
				continue;
			}
			EXPECT_EQ(err, "");
			// The entry 0 has no high bit, so it asks for state 0: the test holds for a state of 0
			// and jumps for 1.
			EXPECT_EQ(rig.vm()._quarnVars[101], objectState == 0 ? 1 : 0);
		}
	}
}

using QuarnTest::Correction;

using QuarnTest::dummies;

// Each entry gives the game, its features, the enhancement bits, the script number, the source, a
// set-up and a check. The check gets `met`, so one function states both the corrected and the
// plain result. The same set-up serves both runs unless it looks at `met` itself.
const Correction kCorrections[] = {
    {"monkey2: the skipped drawing of object 237", 5, GID_MONKEY2, Common::kPlatformDOS, 0, 0x2, 201,
     "drawObject 237, sub:31\n" + dummies(32) + "move V101, 1",
     [](ScriptRig &rig, bool) {
	     rig.vm()._currentRoom = 22;
	     rig.vm().writeVar(0x8081, 1);
	     rig.vm()._roomObjects.push_back(object(237, 0, 0, 8, 8));
     },
     [](ScriptRig &rig, bool met, const std::string &) {
	     // Must hold in both runs: leaving out the drawing may not stop the script.
	     EXPECT_EQ(rig.vm()._quarnVars[101], 1);
	     EXPECT_EQ(rig.vm()._drawObjectQueNr, met ? 0 : 1);
     }},
    {"indy3: the objects of room 87 turned off", 5, GID_INDY3, Common::kPlatformDOS, 0, 0x80, 200,
     "drawObject 899, sub:31",
     [](ScriptRig &rig, bool) {
	     rig.vm()._roomResource = 87;
	     rig.vm()._roomObjects.push_back(object(899, 200, 0, 8, 8));
     },
     [](ScriptRig &rig, bool met, const std::string &) {
	     // Object 22 stands away from 899, so the plain drawing leaves it at 1 and turns 899 on.
	     // With the correction both end at 0.
	     EXPECT_EQ(state(rig, 22), met ? 0 : 1);
	     EXPECT_EQ(state(rig, 899), met ? 0 : 1);
     }},
    {"loom ega: object 541 drawn for 540", 3, GID_LOOM, Common::kPlatformDOS, GF_SMALL_HEADER, 0x2, 10002,
     "drawObject 540, W:255, W:255",
     [](ScriptRig &rig, bool) {
	     QuarnEngine &vm = rig.vm();
	     vm._roomResource = 32;
	     vm._roomObjects.push_back(object(540, 0, 0, 8, 8));
	     vm._roomObjects.push_back(object(541, 40, 0, 8, 8));
	     vm._objectStateTable[541] = 1;
     },
     [](ScriptRig &rig, bool met, const std::string &) {
	     EXPECT_EQ(state(rig, 540), 1);
	     EXPECT_EQ(state(rig, 541), met ? 0 : 1);
     }},
    {"monkey2: the state of object 111", 5, GID_MONKEY2, Common::kPlatformDOS, 0, 0x2, 200, "setState 108, 1",
     [](ScriptRig &rig, bool) { rig.vm()._currentRoom = 13; },
     [](ScriptRig &rig, bool met, const std::string &) {
	     // The plain instruction touches only 108, so the state 2 and class 32 of object 111 come
	     // from the correction. Object 108 gets its own state either way.
	     EXPECT_EQ(state(rig, 111), met ? 2 : 0);
	     EXPECT_EQ(rig.vm().getClass(111, 32), met);
	     EXPECT_EQ(state(rig, 108), 1);
     }},
    {"monkey: the bar's lights", 5, GID_MONKEY, Common::kPlatformDOS, 0, 0x8, 10002, "setClass 915, [6]",
     [](ScriptRig &rig, bool) {
	     rig.vm()._roomResource = 59;
	     rig.vm()._classData[915] = 1u << 5;
     },
     [](ScriptRig &rig, bool met, const std::string &) {
	     // The palette has three bytes for each colour, so these are the second byte of colour 251
	     // and the first of 247. Class 6 is cleared in both runs, as the correction adds to the
	     // instruction and does not replace it.
	     EXPECT_EQ(rig.vm()._currentPalette[251 * 3 + 1], met ? 84 : 0);
	     EXPECT_EQ(rig.vm()._currentPalette[247 * 3], met ? 252 : 0);
	     EXPECT_EQ(rig.vm()._classData[915], 0u);
     }},
    {"zak fm-towns: classes 0 and 1 as states", 3, GID_ZAK, Common::kPlatformFMTowns, GF_SMALL_HEADER, 0, 205,
     "setClass 465, [1]",
     [](ScriptRig &rig, bool met) {
	     // No enhancement bit governs this correction, so the set-up makes the difference itself
	     // by choosing the room.
	     rig.vm()._currentRoom = met ? 185 : 184;
	     rig.vm()._objectStateTable[465] = 0;
     },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(state(rig, 465), met ? 1 : 0); }},
    {"loom ega: the object found in room 38", 3, GID_LOOM, Common::kPlatformDOS, GF_SMALL_HEADER, 0x2, 1,
     "findObject V101, 4, 4",
     [](ScriptRig &rig, bool) {
	     rig.vm()._currentRoom = 38;
	     // The only object over (4, 4), since the others begin at x 16. The plain search finds
	     // 623, and 609 is not in the room at all, so that number can only come from the
	     // correction.
	     rig.vm()._roomObjects.insert(rig.vm()._roomObjects.begin(), object(623, 0, 0, 8, 8));
     },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(rig.vm()._quarnVars[101], met ? 609 : 623); }},
    {"loom v4: the object found in room 33", 4, GID_LOOM, Common::kPlatformDOS, GF_SMALL_HEADER, 0x2, 1,
     "findObject V101, 4, 4",
     [](ScriptRig &rig, bool) {
	     rig.vm()._currentRoom = 33;
	     rig.vm()._roomObjects.insert(rig.vm()._roomObjects.begin(), object(482, 0, 0, 8, 8));
     },
     [](ScriptRig &rig, bool met, const std::string &) { EXPECT_EQ(rig.vm()._quarnVars[101], met ? 468 : 482); }},
    {"monkey: the new name waits for the cutscene", 5, GID_MONKEY, Common::kPlatformDOS, 0, 0x1, 68,
     "setObjectName 20, \"x\"\nmove V101, 1",
     [](ScriptRig &rig, bool) {
	     QuarnEngine &vm = rig.vm();
	     // Makes slot 50 look like a running inventory script inside a cutscene. It is there in
	     // both runs, so the enhancement bit alone decides whether the naming waits.
	     vm._slots[50].status = ssRunning;
	     vm._slots[50].where = WIO_INVENTORY;
	     vm._slots[50].cutsceneOverride = 1;
	     vm._numNewNames = 2;
	     vm._newNames = (uint16 *)calloc(2, sizeof(uint16)); // the engine frees it
	     vm._res->allocResTypeData(rtObjectName, 0, 2, kResModeDynamic);
     },
     [](ScriptRig &rig, bool met, const std::string &) {
	     // While it waits, the move after it is not reached, so V101 stays 0 and no place in the
	     // name table is taken.
	     EXPECT_EQ(rig.vm()._quarnVars[101], met ? 0 : 1);
	     EXPECT_EQ(rig.vm()._newNames[0], met ? 0 : 20);
     }},
};

TEST(ScriptV5Corrections, TheObjectInstructionsCorrectOnlyWhereTheyApply) {
	QuarnTest::runCorrections(kCorrections, prepare);
}

} // namespace

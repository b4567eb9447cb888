// The version-6 object, class and inventory instructions on the script rig: drawing and
// stamping, blast objects, state and owner, the class lists read last to first, picking up,
// the look-ups and distances, and the corrections and bad input they meet.

#include "engines/quarn/actors/actor.h"
#include "engines/quarn/resource/resource.h"
#include "script_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

using QuarnTest::ScriptRig;
using namespace Quarn;

namespace {

bool contains(const std::string &text, const std::string &part) {
	return text.find(part) != std::string::npos;
}

RoomObject object(int number, int x, int y) {
	RoomObject o;
	o.number = (uint16)number;
	o.xPos = (int16)x;
	o.yPos = (int16)y;
	o.width = o.height = 16;
	o.walkX = (int16)(x + 4);
	o.walkY = (int16)(y + 20);
	o.actorDir = 1; // east
	return o;
}

struct ObjectRig {
	explicit ObjectRig(byte id = QuarnTest::Harness::kTestGameIdByte, Common::Platform platform = Common::kPlatformDOS)
	    : rig(6, 0, id, platform) {
		rig.prepareActorsAndObjects();
		QuarnEngine &vm = rig.vm();
		vm._currentRoom = vm._roomResource = 1;
		vm._roomObjects = {object(20, 16, 8), object(21, 80, 8)};
		vm._objectOwnerTable[20] = vm._objectOwnerTable[21] = 0x0F; // the room's
		vm._numInventory = 8;
		vm._inventory = inventory = (uint16 *)calloc(8, sizeof(uint16));
		TVAR(vm, VAR_EGO) = 3;
	}
	// Runs source as script `number` and then a mark in V100; "" when all went well and the
	// stack is level.
	std::string run(const std::string &source, int number = 1) {
		QuarnEngine &vm = rig.vm();
		vm._quarnVars[100] = 0;
		vm._quarnStackPos = 0;
		const std::string err = rig.runAs(number, source + "\npushByte 1\nwriteWordVar V100\nstopObjectCode");
		if (!err.empty())
			return err;
		if (vm._quarnVars[100] != 1)
			return "the mark did not run";
		return vm._quarnStackPos ? "the stack is not level" : "";
	}
	int result(const std::string &source) {
		EXPECT_EQ(run(source + "\nwriteWordVar V101"), "") << source;
		return rig.vm()._quarnVars[101];
	}
	ScriptRig rig;
	uint16 *inventory = nullptr; // the engine's, freed with it
};

TEST(V6Objects, DrawingAndStamping) {
	ObjectRig o;
	QuarnEngine &vm = o.rig.vm();
	ASSERT_EQ(o.run("pushByte 20\npushByte 0\ndrawObject"), "");
	EXPECT_EQ(vm._objectStateTable[20], 1) << "state 0 draws state 1";
	ASSERT_GE(vm._drawObjectQueNr, 1);
	EXPECT_EQ(vm._drawObjectQue[vm._drawObjectQueNr - 1], 1) << "queued for drawing";
	EXPECT_EQ(vm._roomObjects[0].xPos, 16) << "where it stands";
	ASSERT_EQ(o.run("pushByte 21\npushByte 3\ndrawObject"), "");
	EXPECT_EQ(vm._objectStateTable[21], 3);
	EXPECT_EQ(vm._drawObjectQue[vm._drawObjectQueNr - 1], 2);

	ASSERT_EQ(o.run("pushByte 20\npushByte 5\npushByte 6\ndrawObjectAt"), "");
	EXPECT_EQ(vm._objectStateTable[20], 1);
	EXPECT_EQ(vm._roomObjects[0].xPos, 40);
	EXPECT_EQ(vm._roomObjects[0].yPos, 48);

	// Stamping counts in strips of 8; x -1 keeps the place; state 0 is 1; absent, nothing.
	ASSERT_EQ(o.run("pushByte 21\npushByte 2\npushByte 3\npushByte 0\nstampObject"), "");
	EXPECT_EQ(vm._roomObjects[1].xPos, 16);
	EXPECT_EQ(vm._roomObjects[1].yPos, 24);
	EXPECT_EQ(vm._objectStateTable[21], 1);
	ASSERT_EQ(o.run("pushByte 21\npushWord -1\npushByte 9\npushByte 2\nstampObject"), "");
	EXPECT_EQ(vm._roomObjects[1].xPos, 16);
	EXPECT_EQ(vm._objectStateTable[21], 2);
	ASSERT_EQ(o.run("pushWord 300\npushByte 1\npushByte 1\npushByte 2\nstampObject"), "");
	EXPECT_EQ(vm._objectStateTable[300], 0);
}

TEST(V6Objects, TheMoonReleaseDrawsItsObjectWhereItStands) {
	for (int script : {206, 205}) {
		ObjectRig o(GID_PUTTMOON, Common::kPlatform3DO);
		o.rig.vm()._roomResource = 38;
		ASSERT_EQ(o.run("pushByte 20\npushByte 5\npushByte 6\ndrawObjectAt", script), "");
		const RoomObject &drawn = o.rig.vm()._roomObjects[0];
		EXPECT_EQ(drawn.xPos, script == 206 ? 16 : 40) << script;
		EXPECT_EQ(drawn.yPos, script == 206 ? 8 : 48) << script;
		EXPECT_EQ(o.rig.vm()._objectStateTable[20], 1) << script;
	}
}

TEST(V6Objects, BlastObjectsTakeTheirListFirst) {
	ObjectRig o;
	// A draw left pending, which a clear of the queue would drop.
	o.rig.vm()._drawObjectQueNr = 1;
	ASSERT_EQ(o.run("pushByte 20\npushByte 10\npushByte 11\npushByte 12\npushByte 13\n"
	                "pushByte 7\npushByte 8\npushByte 2\ndrawBlastObject\n"
	                "pushByte 1\npushByte 2\npushByte 3\npushByte 4\nsetBlastObjectWindow"),
	          "");
	QuarnEngine &vm = o.rig.vm();
	ASSERT_EQ(vm._blastObjectQueuePos, 1);
	const QuarnEngine::BlastObject &bo = vm._blastObjectQueue[0];
	EXPECT_EQ(bo.number, 20);
	EXPECT_EQ(bo.rect, Common::Rect(10, (int16)(11 + vm._viewTop), 22, (int16)(24 + vm._viewTop)));
	EXPECT_EQ(bo.scaleX, 255);
	EXPECT_EQ(bo.scaleY, 255);
	EXPECT_EQ(bo.image, 1);
	EXPECT_EQ(bo.mode, 0);
	EXPECT_EQ(vm._drawObjectQueNr, 1) << "the draw queue is kept";
}

TEST(V6Objects, StateAndOwner) {
	ObjectRig o;
	QuarnEngine &vm = o.rig.vm();
	// A draw left pending, which a clear of the queue drops.
	vm._drawObjectQueNr = 1;
	vm._bgNeedsRedraw = false;
	ASSERT_EQ(o.run("pushByte 20\npushByte 4\nsetState"), "");
	EXPECT_EQ(vm._objectStateTable[20], 4);
	EXPECT_TRUE(vm._bgNeedsRedraw) << "the object's place is drawn again";
	// Marking the object's rectangle asks for the background, which clears the draw queue.
	EXPECT_EQ(vm._drawObjectQueNr, 0);
	ASSERT_EQ(o.run("pushByte 20\npushByte 7\nsetOwner"), "");
	vm._drawObjectQueNr = 1;
	EXPECT_EQ(o.result("pushByte 20\ngetState"), 4);
	EXPECT_EQ(o.result("pushByte 20\ngetOwner"), 7);
	vm._bgNeedsRedraw = true;
	ASSERT_EQ(o.run("pushByte 20\npushByte 1\nsetState"), "");
	EXPECT_EQ(vm._drawObjectQueNr, 0);

	EXPECT_TRUE(contains(o.run("pushWord 1000\ngetState"), "object 1000 is out of bounds (0,999)"));
	EXPECT_TRUE(contains(o.run("pushByte 20\npushWord 256\nsetState"), "state 256 is out of bounds (0,255)"));
}

TEST(V6Objects, ClassListsAreReadLastToFirst) {
	ObjectRig o;
	QuarnEngine &vm = o.rig.vm();
	vm._classData[21] = 0xFFFFFFFFu;
	vm._classData[20] = 1u << 2;
	// 0x85 sets 5 and 3 clears it: read last to first, 3 goes, then 5 comes.
	ASSERT_EQ(o.run("pushByte 20\npushByte 133\npushByte 3\npushByte 2\nsetClass"), "");
	EXPECT_EQ(vm._classData[20], 1u << 4);
	// Last to first: the 0 at the front clears what the later values set.
	ASSERT_EQ(o.run("pushByte 20\npushByte 0\npushByte 134\npushByte 2\nsetClass"), "");
	EXPECT_EQ(vm._classData[20], 0u);
	ASSERT_EQ(o.run("pushByte 20\npushByte 134\npushByte 0\npushByte 2\nsetClass"), "");
	EXPECT_EQ(vm._classData[20], 1u << 5);
	ASSERT_EQ(o.run("pushByte 20\npushByte 0\nsetClass"), "") << "an empty list";
	EXPECT_EQ(vm._classData[20], 1u << 5);
	EXPECT_EQ(vm._classData[21], 0xFFFFFFFFu) << "no other object";

	vm._classData[20] = 1u << 31;
	EXPECT_EQ(o.result("pushByte 20\npushByte 160\npushByte 1\nifClassOfIs"), 1);
	EXPECT_EQ(o.result("pushByte 20\npushByte 32\npushByte 1\nifClassOfIs"), 0);
	EXPECT_EQ(o.result("pushByte 20\npushByte 0\nifClassOfIs"), 1);
	EXPECT_EQ(o.result("pushByte 20\npushByte 160\npushByte 1\npushByte 2\nifClassOfIs"), 1);
	EXPECT_EQ(o.result("pushByte 20\npushByte 160\npushByte 129\npushByte 2\nifClassOfIs"), 0);

	EXPECT_TRUE(contains(o.run("pushByte 20\npushByte 33\npushByte 1\nsetClass"), "class 33 is out of bounds (1,32)"));
	std::string list = "pushByte 20\n";
	for (int i = 0; i < 17; ++i)
		list += "pushByte 1\n";
	EXPECT_TRUE(contains(o.run(list + "pushByte 17\nifClassOfIs"), "Too many items 17 in stack list, max 16"));
}

TEST(V6Objects, PickingUp) {
	ObjectRig o;
	QuarnEngine &vm = o.rig.vm();
	TVAR(vm, VAR_INVENTORY_SCRIPT) = 5;
	o.rig.setScript(5, "pushByte 1\nwriteWordVar V102\nstopObjectCode");
	vm._drawObjectQueNr = 1; // a pending draw, which the pick-up's redraw drops
	ASSERT_EQ(o.run("pushByte 20\npushByte 0\npickupObject"), "");
	EXPECT_EQ(o.inventory[0], 20);
	// Its code is looked for in room 1, the current room; the rig's objects have none.
	const std::vector<std::string> warned = o.rig.harness().warnings();
	EXPECT_NE(std::find(warned.begin(), warned.end(), "addObjectToInventory: object 20 has no code block in room 1"),
	          warned.end());
	EXPECT_EQ(vm._objectOwnerTable[20], 3);
	EXPECT_NE(vm._classData[20] & (1u << 31), 0u) << "untouchable";
	EXPECT_EQ(vm._objectStateTable[20], 1);
	EXPECT_EQ(vm._drawObjectQueNr, 0);
	EXPECT_EQ(vm._quarnVars[102], 1) << "the inventory script ran";

	// Already held: only the owner changes and the script runs.
	vm._classData[20] = 0;
	vm._objectStateTable[20] = 2;
	vm._quarnVars[102] = 0;
	TVAR(vm, VAR_EGO) = 4;
	ASSERT_EQ(o.run("pushByte 20\npushByte 7\npickupObject"), "");
	EXPECT_EQ(vm._objectOwnerTable[20], 4);
	EXPECT_EQ(vm._classData[20], 0u);
	EXPECT_EQ(vm._objectStateTable[20], 2);
	EXPECT_EQ(o.inventory[1], 0) << "not added again";
	EXPECT_EQ(vm._quarnVars[102], 1);

	EXPECT_EQ(o.result("pushByte 4\ngetInventoryCount"), 1);
	EXPECT_EQ(o.result("pushByte 4\npushByte 1\nfindInventory"), 20);
	EXPECT_EQ(o.result("pushByte 4\npushByte 2\nfindInventory"), 0);
}

TEST(V6Objects, LookUpsAndDistances) {
	ObjectRig o;
	QuarnEngine &vm = o.rig.vm();
	Actor &a = *vm._actors[3];
	a._room = 1;
	a._pos = Common::Point(100, 50);
	a._facing = 270;
	// Version 6 takes an object's place from its image's hotspot: these objects have no image.
	EXPECT_EQ(o.result("pushByte 20\ngetObjectX"), 0);
	EXPECT_EQ(o.result("pushByte 20\ngetObjectNewDir"), 0);
	EXPECT_EQ(o.result("pushByte 3\ngetObjectNewDir"), 270);
	EXPECT_EQ(o.result("pushByte 3\ngetObjectX"), 100);
	EXPECT_EQ(o.result("pushByte 84\npushByte 16\nfindObject"), 21);
	EXPECT_EQ(o.result("pushByte 1\npushByte 1\nfindObject"), 0);

	// The larger of the two offsets, in pixels at full scale.
	EXPECT_EQ(o.result("pushByte 10\npushByte 20\npushByte 13\npushByte 60\ndistPtPt"), 40);
	EXPECT_EQ(o.result("pushByte 3\npushByte 100\npushByte 60\ndistObjectPt"), 10);
	// An actor drawn at half scale is nearer by its mean scale.
	a._scalex = 0;
	EXPECT_EQ(o.result("pushByte 3\npushByte 100\npushByte 60\ndistObjectPt"), 20);
	vm._actors[4]->_scalex = 0;
	vm._actors[4]->_room = 1;
	vm._actors[4]->_pos = Common::Point(100, 58);
	EXPECT_EQ(o.result("pushByte 3\npushByte 4\ndistObjectObject"), 8 * 255) << "no scale at all counts as scale 1";
}

TEST(V6Objects, ANewNameComesFromTheCode) {
	ObjectRig o;
	QuarnEngine &vm = o.rig.vm();
	vm._numNewNames = 4;
	uint16 *names = vm._newNames = (uint16 *)calloc(4, sizeof(uint16));
	vm._res->allocResTypeData(rtObjectName, 0, 4, kResModeDynamic);
	ASSERT_EQ(o.run("pushByte 20\nsetObjectName \"lamp\""), "");
	EXPECT_EQ(names[0], 20);
	EXPECT_STREQ((const char *)vm.getResourceAddress(rtObjectName, 0), "lamp");
}

} // namespace

// Room objects and the inventory: the list built from v5_play's rooms, the object under a point
// through the parent chain, where an object is, the inventory's gaps by version, owners and
// classes, and the damaged lists: too many objects, a looping parent chain, a name past its block.

#include "engines/quarn/he/quarn_he.h"
#include "script_rig.h"
#include "written_room.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace QuarnTest;
using Quarn::QuarnEngine;
using Quarn::RoomObject;

// Builds a list entry without a room file. The parent is a slot of the list counted from 1, not an
// object number, and 0 means none. Fields not set here, such as the state and the floating index,
// keep the defaults of RoomObject.
RoomObject object(int number, int x, int y, int w, int h, int parent = 0, int parentState = 0) {
	RoomObject o;
	o.number = (uint16)number;
	o.xPos = (int16)x;
	o.yPos = (int16)y;
	o.width = (uint16)w;
	o.height = (uint16)h;
	o.parent = (byte)parent;
	o.parentState = (byte)parentState;
	return o;
}

TEST(QuarnObjects, TheRoomsListComesFromItsBlocks) {
	WrittenRoom room("v5_play.txt");
	QuarnEngine &vm = room.enter();
	ASSERT_EQ(vm._roomObjects.size(), 2u);
	// This refers into the list itself, so it is read before startScene below refills the slots.
	const RoomObject &shell = vm._roomObjects[0];
	EXPECT_EQ(shell.number, 100);
	EXPECT_EQ(shell.xPos, 200);
	EXPECT_EQ(shell.yPos, 112);
	EXPECT_EQ(shell.width, 16);
	EXPECT_EQ(shell.height, 8);
	EXPECT_NE(shell.obimOffset, 0u);
	EXPECT_EQ(vm._roomObjects[1].number, 101);
	EXPECT_NE(vm._roomObjects[1].obimOffset, shell.obimOffset);

	EXPECT_EQ(vm.whereIsObject(100), Quarn::WIO_ROOM);
	int x, y, dir;
	ASSERT_TRUE(vm.getObjectXYPos(100, x, y, dir));
	// The position answered is not the object's corner: 200 + 8 and 112 + 12, which lies below the
	// shell's last row, 119.
	EXPECT_EQ(Common::Point((int16)x, (int16)y), Common::Point(208, 124));
	EXPECT_EQ(dir, 180) << "direction code 2, the front";
	EXPECT_EQ(vm.findObject(205, 115), 100);
	EXPECT_EQ(vm.getObjX(100), 208);

	// The list is rebuilt on entering the other room, in the freed slots.
	vm.startScene(2, nullptr, 0);
	// Slots are answered counting from 1 and a missing object gives -1, so a caller must check and
	// subtract 1 before indexing _roomObjects.
	EXPECT_EQ(vm.getObjectIndex(201), 1);
	EXPECT_EQ(vm.getObjectIndex(100), -1);
	EXPECT_EQ(vm.whereIsObject(100), Quarn::WIO_NOT_FOUND) << "owned by a room but not in this one's list";
}

TEST(QuarnObjects, PickedUpAndFloatingObjectsCarryTheirCode) {
	WrittenRoom room("v5_play.txt");
	QuarnEngine &vm = room.enter();
	uint32 size = 0;
	const byte *code = vm.getOBCDFromObject(100, false, &size);
	ASSERT_NE(code, nullptr);
	// The bytes are copied out because the block is compared again after the room has changed,
	// when the pointer into the old room's data can no longer be relied on.
	const std::vector<byte> block(code, code + size);

	// Picked up: the inventory holds a copy of the code block.
	vm.addObjectToInventory(100, 1);
	vm.putOwner(100, 1);
	EXPECT_EQ(vm.whereIsObject(100), Quarn::WIO_INVENTORY);
	const byte *copy = vm.getResourceAddress(Quarn::rtInventory, 0);
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(std::vector<byte>(copy, copy + size), block);
	// This compares addresses, not contents: asked to look in the inventory, the lookup must
	// return the inventory's own copy.
	EXPECT_EQ(vm.getOBCDFromObject(100, true, &size), copy);

	// Floating: in room 2 the object is loaded from room 1, with its code and image.
	vm.putOwner(100, QuarnEngine::kOwnerRoom);
	// Changing the owner back is enough for the object to stop counting as carried, though no call
	// here removes its inventory entry.
	vm.startScene(2, nullptr, 0);
	EXPECT_EQ(vm.whereIsObject(100), Quarn::WIO_NOT_FOUND);
	vm.loadFlObject(100, 1);
	const int slot = vm.getObjectIndex(100);
	ASSERT_GT(slot, 0);
	const RoomObject &fl = vm._roomObjects[slot - 1];
	EXPECT_NE(fl.flObjectIndex, 0);
	EXPECT_EQ(fl.xPos, 200);
	EXPECT_EQ(vm.whereIsObject(100), Quarn::WIO_FLOBJECT);
	EXPECT_EQ(vm.getOBCDOffs(100), 8u);
	const byte *flCode = vm.getOBCDFromObject(100, false, &size);
	ASSERT_NE(flCode, nullptr);
	EXPECT_EQ(std::vector<byte>(flCode, flCode + size), block);
	EXPECT_NE(vm.getOBIMFromObject(fl), nullptr);
	vm.loadFlObject(100, 1);
	EXPECT_EQ(vm.getObjectIndex(100), slot) << "loaded once";

	// The index is saved first, since fl refers to the very entry that nukeFlObjects clears, and
	// its resource must then be checked as freed too.
	const int index = fl.flObjectIndex;
	vm.nukeFlObjects(100, 100);
	EXPECT_EQ(vm.getObjectIndex(100), -1);
	EXPECT_EQ(vm.getResourceAddress(Quarn::rtFlObject, index), nullptr);
}

TEST(QuarnObjects, He70KeepsLockedFloatingObjectsOverARoomChange) {
	// The record must describe version 6 with HE version 70, or the cast on the next line would be
	// to a class the engine is not.
	ScriptRig rig([] { return Harness::record(6, 70); });
	auto &vm = static_cast<Quarn::QuarnEngine_v70he &>(rig.vm());
	vm._numLocalObjects = 10;
	vm._res->allocResTypeData(Quarn::rtFlObject, 0, 4, Quarn::kResModeDynamic);
	// Makes both halves of a floating object: the resource, locked if asked, and the list entry
	// tied to it by flObjectIndex. Indices start at 1 because 0 marks an entry that is not
	// floating.
	auto floating = [&](int number, int index, bool locked) {
		vm._res->createResource(Quarn::rtFlObject, (Quarn::ResId)index, 16);
		if (locked)
			vm._res->lock(Quarn::rtFlObject, (Quarn::ResId)index);
		RoomObject o = object(number, 8, 16, 24, 32);
		o.flObjectIndex = (byte)index;
		return o;
	};
	// One ordinary object, one locked and one unlocked floating object: all three leave the list,
	// but just the locked one is stored and keeps its resource.
	vm._roomObjects = {object(5, 0, 0, 8, 8), floating(60, 1, true), floating(61, 2, false)};
	vm._currentRoom = 3;
	vm.resetRoomObjectsExtra();
	EXPECT_EQ(vm.getObjectIndex(60), -1) << "every list entry is cleared";
	EXPECT_EQ(vm._numStoredFlObjects, 1);
	EXPECT_EQ(vm.getResourceAddress(Quarn::rtFlObject, 2), nullptr) << "the unlocked one is freed";
	EXPECT_NE(vm.getResourceAddress(Quarn::rtFlObject, 1), nullptr);
	vm.loadFlObject(60, 7);
	EXPECT_EQ(vm.getObjectIndex(60), -1) << "a kept object is not loaded again";

	// Without a current room the kept records come back at once.
	vm._currentRoom = 0;
	vm.resetRoomObjectsExtra();
	ASSERT_EQ(vm.getObjectIndex(60), 1);
	EXPECT_EQ(vm._roomObjects[0].flObjectIndex, 1);
	EXPECT_EQ(vm._roomObjects[0].height, 32);
	EXPECT_EQ(vm._numStoredFlObjects, 0);

	// The restored object 60 is still locked, so it has to be stored again. With the count already
	// at its limit there is no record left for it, and the room change must stop instead of
	// writing past the array.
	vm._numStoredFlObjects = Quarn::QuarnEngine_v70he::kNumStoredRecords;
	vm._currentRoom = 3;
	EXPECT_EQ(rig.expectFatal([&] { vm.resetRoomObjectsExtra(); }), "Too many flobjects saved on room transition");
}

TEST(QuarnObjects, TheObjectUnderAPointGoesThroughTheParentChain) {
	ScriptRig rig(5);
	rig.prepareActorsAndObjects();
	QuarnEngine &vm = rig.vm();
	// Slots: 1 a parent in state 1; 2 its child wanting state 1; 3 a child wanting state 2;
	// 4 and 5 each other's parent; 6 untouchable.
	vm._roomObjects = {object(10, 0, 0, 100, 100),       object(11, 0, 0, 10, 10, 1, 1),
	                   object(12, 20, 0, 10, 10, 1, 2),  object(13, 200, 0, 10, 10, 5, 0),
	                   object(14, 200, 0, 10, 10, 4, 0), object(15, 300, 0, 10, 10)};
	// State 1 satisfies the child in slot 2 and not the one in slot 3, which wants 2.
	vm._roomObjects[0].state = 1;
	// Class n is bit n - 1 here, so bit 31 is class 32.
	vm._classData[15] = 1u << 31;
	struct Row {
		int x, y, want;
	} rows[] = {
	    {5, 5, 10},   // the lowest slot holding the point wins
	    {25, 5, 10},  // the child of the other state is passed over
	    {205, 5, 0},  // a chain that loops hides both
	    {305, 5, 0},  // class 32: untouchable
	    {100, 50, 0}, // the right edge is outside
	    {99, 99, 10},
	};
	for (const Row &r : rows)
		EXPECT_EQ(vm.findObject(r.x, r.y), r.want) << r.x << "," << r.y;

	// Without the parent that covers it, the child answers once its parent is in its state.
	vm._roomObjects[0].xPos = 50;
	// The parent now covers x from 50 to 149, so the search gets past slot 1. The child has not
	// moved with it: a child's coordinates are the room's, not relative to its parent.
	EXPECT_EQ(vm.findObject(5, 5), 11);
	// The children change places: 11 wanted state 1 and disappears, while 12 wanted state 2 and
	// now answers at x 20 to 29.
	vm._roomObjects[0].state = 2;
	EXPECT_EQ(vm.findObject(5, 5), 0);
	EXPECT_EQ(vm.findObject(25, 5), 12);
}

TEST(QuarnObjects, RemovingFromTheInventoryClosesTheGapFromVersion4On) {
	// Versions 3 and 4 stand on either side of the change in behaviour.
	for (int version : {3, 4, 5}) {
		SCOPED_TRACE(version);
		ScriptRig rig(version);
		rig.prepareActorsAndObjects();
		QuarnEngine &vm = rig.vm();
		vm._res->allocResTypeData(Quarn::rtInventory, 0, 4, Quarn::kResModeDynamic);
		vm._numInventory = 4;
		vm._inventory = (uint16 *)calloc(4, sizeof(uint16)); // the engine frees it
		// Objects 20, 21 and 22 take slots 0 to 2 and slot 3 stays free. Each code copy is filled
		// with its object's number, so a copy can be recognised after it has moved.
		for (int i = 0; i < 3; ++i) {
			vm._inventory[i] = (uint16)(20 + i);
			vm._objectOwnerTable[20 + i] = 1;
			byte *copy = vm._res->createResource(Quarn::rtInventory, (Quarn::ResId)i, 4);
			memset(copy, 20 + i, 4);
		}
		// The second argument counts the owner's things from 1, not slots, which is why 22 becomes
		// the second thing below whether or not the gap is closed.
		EXPECT_EQ(vm.findInventory(1, 2), 21);
		EXPECT_EQ(vm.getInventoryCount(1), 3);

		// Owner 0 takes the object out of the inventory along with its code copy. From 20, 21, 22,
		// 0 the slots become 20, 0, 22, 0 in version 3 and 20, 22, 0, 0 from version 4 on, so the
		// first free slot is 1 or 2.
		vm.setOwnerOf(21, 0);
		EXPECT_EQ(vm.getOwner(21), 0);
		EXPECT_EQ(vm.getInventoryCount(1), 2);
		EXPECT_EQ(vm.findInventory(1, 2), 22);
		const bool closes = version >= 4;
		EXPECT_EQ(vm._inventory[1], closes ? 22 : 0);
		EXPECT_EQ(vm._inventory[2], closes ? 0 : 22);
		const byte *moved = vm.getResourceAddress(Quarn::rtInventory, closes ? 1 : 2);
		ASSERT_NE(moved, nullptr);
		EXPECT_EQ(moved[0], 22) << "the code copy moves with its entry";
		EXPECT_EQ(vm.getResourceAddress(Quarn::rtInventory, closes ? 2 : 1), nullptr);
		EXPECT_EQ(vm.findInventorySlot(), closes ? 2 : 1);
		EXPECT_EQ(vm.whereIsObject(22), Quarn::WIO_INVENTORY);

		// A slot is free when its number is 0. Filling the table alone, without code copies,
		// therefore leaves no slot to find.
		vm._inventory[0] = vm._inventory[1] = vm._inventory[2] = vm._inventory[3] = 30;
		EXPECT_EQ(rig.expectFatal([&] { vm.findInventorySlot(); }), "Inventory full, 4 max items");
	}
}

TEST(QuarnObjects, OwnersStatesAndClassesAreChecked) {
	ScriptRig rig(4, Quarn::GF_SMALL_HEADER);
	rig.prepareActorsAndObjects();
	QuarnEngine &vm = rig.vm();
	vm.setOwnerOf(0, 3);
	EXPECT_EQ(vm.getOwner(0), 0) << "object 0 changes nothing";
	vm.putState(5, 200);
	EXPECT_EQ(vm.getState(5), 200);
	// The first number past each range is tried: 1000 objects count from 0, a state fits a byte,
	// and classes count from 1 to 32.
	EXPECT_EQ(rig.expectFatal([&] { vm.getOwner(1000); }), "object 1000 is out of bounds (0,999)");
	EXPECT_EQ(rig.expectFatal([&] { vm.putState(5, 256); }), "state 256 is out of bounds (0,255)");
	EXPECT_EQ(rig.expectFatal([&] { vm.getClass(5, 33); }), "class 33 is out of bounds (1,32)");

	// The small-header games keep classes 29 to 32 at 18, 19, 23 and 24; version 4 tells the
	// actor of the same number.
	vm.putClass(2, 32, true);
	// Class 32 is kept as class 24, hence bit 23. getClass translates the number in the same way,
	// so asking for 32 still finds it.
	EXPECT_EQ(vm._classData[2], 1u << 23);
	EXPECT_TRUE(vm.getClass(2, 32));
	// Class 22 is not one of the four moved classes. Number 2 is also an actor's, so setting the
	// class must reach that actor's own flag.
	vm.putClass(2, 22, true);
	EXPECT_TRUE(vm._actors[2]->_ignoreBoxes);
}

TEST(QuarnObjects, ANameOffsetPastItsBlockGivesNoName) {
	ScriptRig rig(4, Quarn::GF_SMALL_HEADER);
	rig.prepareActorsAndObjects();
	// Offset 20 points at the name inside the block, 24 is the first byte after it, and 200 is far
	// beyond. The block also ends the room's data, so following either of the last two would read
	// outside the resource.
	QuarnEngine &vm = rig.vm();
	// A small-header code block of 24 bytes whose name offset (byte 18) is given as stated.
	for (int offset : {20, 24, 200}) {
		SCOPED_TRACE(offset);
		// Ten bytes stand before the block so that its offset in the room, given as obcdOffset
		// below, is not 0.
		std::vector<byte> room(10, 0);
		std::vector<byte> block(24, 0);
		block[0] = 24;
		block[4] = 'O';
		block[5] = 'C';
		block[6] = 40;
		block[18] = (byte)offset;
		block[20] = 'k';
		block[21] = 'e';
		block[22] = 'y';
		room.insert(room.end(), block.begin(), block.end());
		rig.code().put(Quarn::WIO_ROOM, vm._roomResource, room);
		RoomObject o;
		o.number = 40;
		o.obcdOffset = 10;
		vm._roomObjects = {o};
		// The room has to own the object for its code to be looked up in the room's data, where
		// the block was put.
		vm._objectOwnerTable[40] = QuarnEngine::kOwnerRoom;
		const byte *name = vm.getObjOrActorName(40);
		if (offset == 20) {
			ASSERT_NE(name, nullptr);
			EXPECT_STREQ((const char *)name, "key");
		} else {
			EXPECT_EQ(name, nullptr);
		}
	}
}

TEST(QuarnObjects, NewNamesAreRefusedForActorsAndBeyondTheTable) {
	ScriptRig rig(5);
	rig.prepareActorsAndObjects();
	QuarnEngine &vm = rig.vm();
	vm._numNewNames = 2;
	vm._newNames = (uint16 *)calloc(2, sizeof(uint16)); // the engine frees it
	// Both entries are taken by other objects, so a name for 50 finds no place. Actor 3 is refused
	// for being an actor, whatever room the table has.
	vm._newNames[0] = 7;
	vm._newNames[1] = 8;
	EXPECT_EQ(rig.expectFatal([&] { vm.setObjectName(3); }), "Can't set actor 3 name with new-name-of");
	EXPECT_EQ(rig.expectFatal([&] { vm.setObjectName(50); }), "New name of 50 overflows name table (max = 2)");
}

// Each frame the list takes the state table's values; version 0's objects of type 1 keep theirs.
TEST(QuarnObjects, TheListTakesTheStatesOfTheFrame) {
	for (const int version : {0, 5}) {
		SCOPED_TRACE(version);
		ScriptRig rig(version);
		rig.prepareActorsAndObjects();
		QuarnEngine &vm = rig.vm();
		// The type is the number's high byte: 0, 1 and 2. The table gets the type plus 1, and the
		// list starts at 9, so an entry that was not updated shows.
		const int numbers[] = {5, 0x105, 0x205};
		for (const int n : numbers) {
			RoomObject o = object(n, 0, 0, 8, 8);
			o.state = 9;
			vm._roomObjects.push_back(o);
			vm._objectStateTable[n] = (byte)(n >> 8) + 1;
		}
		vm._roomObjects.push_back(RoomObject());
		vm.updateObjectStates();
		EXPECT_EQ(vm._roomObjects[0].state, 1);
		EXPECT_EQ(vm._roomObjects[1].state, version == 0 ? 9 : 2);
		EXPECT_EQ(vm._roomObjects[2].state, 3);
		EXPECT_EQ(vm._roomObjects[3].state, 0) << "a free slot stays as it is";
	}
}

TEST(QuarnObjects, DistancesCountTheLongerAxisAtTheActorsScale) {
	ScriptRig rig(5);
	rig.prepareActorsAndObjects();
	QuarnEngine &vm = rig.vm();
	vm._currentRoom = 1;
	Quarn::Actor &a = *vm._actors[2];
	a._room = 1;
	a._pos = Common::Point(100, 50);
	// The larger of 30 and 40 counts, with the sign dropped; the axes are not added.
	EXPECT_EQ(QuarnEngine::getDist(0, 0, 30, -40), 40);
	// Each end is a flag, a number and a point. With the flag set the actor's own position is
	// used, so from (100, 50) to (130, 60) the longer axis is 30.
	EXPECT_EQ(vm.getDistanceBetween(true, 2, 0, 0, false, 0, 130, 60), 30) << "scale 255 and 255";
	a._scalex = 85;
	// The point counts as scale 255, and the mean of 85 and 255 is 170, so 30 becomes 45: a
	// smaller actor is farther away.
	EXPECT_EQ(vm.getDistanceBetween(true, 2, 0, 0, false, 0, 130, 60), 30 * 255 / 170);
	a._scalex = 0;
	EXPECT_EQ(vm.getDistanceBetween(true, 2, 0, 0, true, 2, 0, 0), 0) << "two scales of 0 do not divide by 0";
	a._room = 2;
	EXPECT_EQ(vm.getDistanceBetween(true, 2, 0, 0, false, 0, 130, 60), -1) << "not in this room";
}

// The engine is made inside the statement because EXPECT_DEATH runs it in a child process, which
// the fatal error may end. Room 1 has two objects, so a limit of 1, set after init and before the
// room is entered, is exceeded. A failed init aborts without the expected message, so it cannot
// pass for the right death.
TEST(QuarnObjectsDeathTest, MoreObjectsThanSlotsEndTheGame) {
	EXPECT_DEATH(
	    {
		    WrittenRoom room("v5_play.txt");
		    Harness &h = room.h;
		    QuarnEngine &vm = h.createEngine(room.game.record());
		    if (vm.init().getCode() != Common::kNoError)
			    abort();
		    vm._numLocalObjects = 1;
		    vm.startScene(1, nullptr, 0);
	    },
	    "More than 1 objects in room 1!");
}

} // namespace

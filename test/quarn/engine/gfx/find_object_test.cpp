// Finding an object's blocks in a room that is not entered: what each damaged room ends the game
// with, the current list looked at first, and the HE games drawing their floating objects last.

#include "gfx_rig.h"

#include <gtest/gtest.h>

namespace {

using namespace QuarnTest;
using Quarn::ObjectBlocks;

// Builds rooms in memory whose headers and blocks can disagree, looks objects up in them and
// checks the pointers returned or the fatal text. The lookup tests enter room 1 through GfxRig,
// which fills the list of current objects, then write room 2 with putRoom, which leaves that list
// alone; findObjectInRoom can answer from either. The floating tests go through loadFlObject,
// which needs its resource type allocated first, and the last one draws two overlapping objects to
// see which ends on top.
const int kRows = 128;

// Strip i has colour i + 1, so forty strips cover 320 pixels in colours 1 to 40, clear of the 70
// and 71 the objects use.
Bytes plainImage() {
	std::vector<Bytes> strips;
	for (int i = 0; i < 40; ++i)
		strips.push_back(rawStrip(i + 1, kRows));
	return rmim(0, smap(strips));
}

// Replaces whatever the resource slot held. The room is not entered, so the engine's current room
// and its object list still describe room 1.
void putRoom(Quarn::QuarnEngine &vm, int number, const Bytes &bytes) {
	vm._res->nukeResource(Quarn::rtRoom, (Quarn::ResId)number);
	byte *r = vm._res->createResource(Quarn::rtRoom, (Quarn::ResId)number, (uint32)bytes.size());
	memcpy(r, bytes.data(), bytes.size());
}

TEST(QuarnFindObject, ADamagedRoomEndsTheGameWithWhatItLacks) {
	const Bytes code100 = obcd(100, 2, 0, 1, 1), code101 = obcd(101, 4, 0, 1, 1);
	const Bytes image100 = obim(100, {smap({rawStrip(70, 8)})});
	const int both = Quarn::foCodeHeader | Quarn::foImageHeader;
	// The count goes into the room header apart from the blocks, so a row can make the two
	// disagree. An empty fatal text marks a lookup that must succeed.
	const struct {
		const char *name;
		int count, object, what;
		std::vector<Bytes> blocks;
		const char *fatal;
	} rows[] = {
	    {"no objects", 0, 100, both, {code100, image100}, "findObjectInRoom: No object found in room 2"},
	    {"more than the slots",
	     201,
	     100,
	     both,
	     {code100, image100},
	     "findObjectInRoom: More (201) than 200 objects in room 2"},
	    {"fewer code blocks than counted",
	     2,
	     101,
	     both,
	     {code100, image100},
	     "findObjectInRoom: Not enough code blocks in room 2"},
	    {"the object is not there",
	     1,
	     101,
	     both,
	     {code100, image100},
	     "findObjectInRoom: Object 101 not found in room 2"},
	    {"fewer image blocks than counted",
	     2,
	     101,
	     both,
	     {code100, code101, image100},
	     "findObjectInRoom: Not enough image blocks in room 2"},
	    {"its image is not there",
	     2,
	     101,
	     both,
	     {code100, code101, image100, image100},
	     "findObjectInRoom: Object 101 image not found in room 2"},
	    {"no image asked for", 2, 101, Quarn::foCodeHeader, {code100, code101, image100}, ""},
	    {"the count counts up to the slots",
	     200,
	     101,
	     both,
	     {code100, code101, image100, obim(101, {smap({rawStrip(71, 8)})})},
	     ""},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		GfxRig rig;
		ASSERT_EQ(rig.enterRoom(room(320, kRows, 1, {plainImage(), code100, image100})), "");
		Quarn::QuarnEngine &vm = rig.vm();
		std::vector<Bytes> blocks = {plainImage()};
		blocks.insert(blocks.end(), row.blocks.begin(), row.blocks.end());
		putRoom(vm, 2, room(320, kRows, row.count, blocks));
		ObjectBlocks fo;
		EXPECT_EQ(rig.expectFatal([&] { vm.findObjectInRoom(fo, row.what, row.object, 2); }), row.fatal);
		if (!*row.fatal) {
			EXPECT_EQ(fo.roomPtr, vm.getResourceAddress(Quarn::rtRoom, 2));
			ASSERT_NE(fo.code, nullptr);
			// The size covers the whole OBCD block: 13 bytes of CDHD data and two 8-byte headers
			// make 29. Both rows that succeed look for object 101.
			EXPECT_EQ(fo.codeSize, code101.size());
			EXPECT_EQ(memcmp(fo.code, code101.data(), code101.size()), 0);
			EXPECT_EQ(fo.image != nullptr, (row.what & Quarn::foImageHeader) != 0);
		}
	}
}

TEST(QuarnFindObject, AnObjectOfTheCurrentListComesFromTheList) {
	GfxRig rig;
	const Bytes code100 = obcd(100, 2, 0, 1, 1);
	ASSERT_EQ(rig.enterRoom(room(320, kRows, 1, {plainImage(), code100, obim(100, {smap({rawStrip(70, 8)})})})), "");
	Quarn::QuarnEngine &vm = rig.vm();
	// GfxRig's constructor allocates the state table but no owner table; 300 entries match its
	// _numGlobalObjects.
	vm._objectOwnerTable = (byte *)calloc(300, 1); // the engine frees it
	vm._objectOwnerTable[100] = Quarn::QuarnEngine::kOwnerRoom;
	// Room 2 has no such object: only the list can answer.
	putRoom(vm, 2, room(320, kRows, 1, {plainImage(), obcd(7, 2, 0, 1, 1), obim(7, {smap({rawStrip(1, 8)})})}));
	ObjectBlocks fo;
	const int all = Quarn::foCodeHeader | Quarn::foImageHeader | Quarn::foCheckAlreadyLoaded;
	EXPECT_EQ(rig.expectFatal([&] { vm.findObjectInRoom(fo, all, 100, 2); }), "");
	// Null shows that the answer did not come from room 2, so code and image must point into room
	// 1's resource.
	EXPECT_EQ(fo.roomPtr, nullptr);
	const byte *room1 = vm.getResourceAddress(Quarn::rtRoom, 1);
	EXPECT_EQ(fo.code, room1 + vm._roomObjects[0].obcdOffset);
	EXPECT_EQ(fo.codeSize, code100.size());
	EXPECT_EQ(fo.image, room1 + vm._roomObjects[0].obimOffset);
	// Without the flag the same request goes to room 2 and fails, which proves that the list was
	// the source above.
	EXPECT_EQ(rig.expectFatal([&] { vm.findObjectInRoom(fo, all & ~Quarn::foCheckAlreadyLoaded, 100, 2); }),
	          "findObjectInRoom: Object 100 not found in room 2");
}

// The rig is built inside the statement, so it lives in the child process. A room that fails to
// enter aborts without the expected text, which fails the test as well.
TEST(QuarnFindObjectDeathTest, FloatingAnObjectTheRoomLacksEndsTheProgram) {
	EXPECT_DEATH(
	    {
		    GfxRig rig;
		    if (rig.enterRoom(room(320, kRows, 1,
		                           {plainImage(), obcd(100, 2, 0, 1, 1), obim(100, {smap({rawStrip(70, 8)})})})) != "")
			    abort();
		    rig.vm()._res->allocResTypeData(Quarn::rtFlObject, 0, 4, Quarn::kResModeDynamic);
		    rig.vm().loadFlObject(101, 1);
	    },
	    "findObjectInRoom: Object 101 not found in room 1");
}

TEST(QuarnFindObject, HeGamesDrawTheirFloatingObjectsOverTheRoomsOwn) {
	for (const int he : {0, 60}) {
		SCOPED_TRACE(he);
		GfxRig rig;
		ASSERT_EQ(rig.enterRoom(room(320, kRows, 2,
		                             {plainImage(), obcd(100, 2, 0, 1, 1), obcd(101, 2, 0, 1, 1),
		                              obim(100, {smap({rawStrip(70, 8)})}), obim(101, {smap({rawStrip(71, 8)})})})),
		          "");
		Quarn::QuarnEngine &vm = rig.vm();
		vm._res->allocResTypeData(Quarn::rtFlObject, 0, 4, Quarn::kResModeDynamic);
		// Object 101 leaves the list and comes back into slot 2 as a floating object.
		vm._roomObjects[1].number = 0;
		vm.loadFlObject(101, 1);
		// Slots count from 1 while _roomObjects counts from 0, so slot 2 is _roomObjects[1].
		ASSERT_EQ(vm.getObjectIndex(101), 2);
		ASSERT_NE(vm._roomObjects[1].flObjectIndex, 0);
		// Set after loading, so the two runs differ only from here on. Both objects cover strip 2
		// from row 0 and compete for the pixel read below.
		vm._game.heversion = he;
		vm._objectStateTable[100] = vm._objectStateTable[101] = 1;
		vm.updateObjectStates();
		vm._camera.curY = 100;
		vm.cameraMoved();
		vm._fullRedraw = true;
		vm.redrawBgStrips();
		vm.drawRoomObjects(0);
		// From the last slot down, slot 1 lands on top; the HE games' second pass puts the
		// floating one there.
		EXPECT_EQ(rig.back(2 * 8, 0), he ? 71 : 70);
	}
}

} // namespace

// What the engine still reads is never expired: the current charset and the costumes worn in
// the room survive a heap pressed far past its ceiling, and are read afterwards
// (AddressSanitizer sees any read of a freed buffer).
#include "actors/written_room.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/resource.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Quarn;
using QuarnTest::WrittenRoom;

// Every loaded resource made old enough to go, then a heap ceiling of one byte and an allocation
// that runs the expiry.
void pressTheHeap(QuarnEngine &vm) {
	for (int type = rtFirst; type <= rtLast; ++type)
		for (uint i = 0; i < vm._res->_types[type].size(); ++i)
			if (vm._res->_types[type][i]._address)
				vm._res->setResourceCounter((ResType)type, (ResId)i, 100);
	vm._res->setHeapThreshold(0, 1);
	vm._res->_expireTick = 255;
	vm._res->createResource(rtTemp, 1, 16);
}

TEST(QuarnResourceLifetime, TheCurrentCharsetAndWornCostumesSurviveExpiry) {
	WrittenRoom room("v5_play.txt");
	ASSERT_TRUE(room.game.ok()) << room.game.error();
	QuarnEngine &vm = room.enter();
	vm._charset->setCurID(1);
	const byte walkTo[] = "Walk to";
	const int width = vm._charset->getStringWidth(0, walkTo, sizeof(walkTo));
	ASSERT_GT(width, 0);
	QuarnTest::standActor(vm, 1, 1, 160, 120);
	room.step();
	ASSERT_TRUE(vm._res->isResourceLoaded(rtCostume, 1));

	pressTheHeap(vm);
	EXPECT_TRUE(vm._res->isResourceLoaded(rtCharset, 1));
	EXPECT_TRUE(vm._res->isResourceLoaded(rtCostume, 1));
	EXPECT_EQ(vm._charset->getStringWidth(0, walkTo, sizeof(walkTo)), width);
	room.step(); // draws the actor from its costume again
	EXPECT_TRUE(vm.isCostumeInUse(1));

	// Out of the room the costume is no one's: it may go.
	vm._actors[1]->_room = 2;
	EXPECT_FALSE(vm.isCostumeInUse(1));
	pressTheHeap(vm);
	EXPECT_FALSE(vm._res->isResourceLoaded(rtCostume, 1));
	EXPECT_TRUE(vm._res->isResourceLoaded(rtCharset, 1));
	// With no room loaded nothing is worn.
	vm._actors[1]->_room = vm._currentRoom;
	vm._roomResource = 0;
	EXPECT_FALSE(vm.isCostumeInUse(1));
}

} // namespace

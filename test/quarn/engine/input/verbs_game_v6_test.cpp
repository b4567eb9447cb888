// The verb interface end to end in the written version-6 game v6_verbs: its boot script puts an
// actor and builds a verb through the stack machine's instructions, and through run() and the
// frame's events a click on the verb and one on the lamp run the lamp's verb code.

#include "../resource_game.h"
#include "engines/quarn/actors/actor.h"
#include "game_folder.h"

#include <gtest/gtest.h>

namespace {

using Quarn::QuarnEngine;
using QuarnTest::Harness;
using QuarnTest::WrittenGame;

TEST(QuarnVerbsGameV6, AVerbAndAnObjectRunTheObjectsVerbCode) {
	WrittenGame game(QuarnTest::exampleDescription("v6_verbs.txt"));
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	QuarnEngine &vm = h.createEngine(game.record());
	ASSERT_EQ(vm.init().getCode(), Common::kNoError);
	// The verb "Use" stands at (16, 150); the lamp covers (16, 32) to (48, 64) of the room,
	// whose first screen row is 16.
	ASSERT_TRUE(h.setEventScript("frame 2: mousemove 20 152\n"
	                             "frame 2: lbuttondown 20 152\n"
	                             "frame 3: lbuttonup 20 152\n"
	                             "frame 4: mousemove 30 60\n"
	                             "frame 4: lbuttondown 30 60\n"
	                             "frame 5: lbuttonup 30 60\n"));
	ASSERT_EQ(h.runFrames(8).getCode(), Common::kNoError);
	const int slot = vm.getVerbSlot(1, 0);
	ASSERT_GT(slot, 0) << "the boot script made the verb";
	EXPECT_EQ(vm._verbs[slot].color, 15);
	EXPECT_EQ(vm._verbs[slot].curmode, Quarn::kVerbActive);
	const Quarn::Actor &a = *vm._actors[1];
	EXPECT_EQ(a._room, 1);
	EXPECT_EQ(a._pos, Common::Point(100, 120));
	EXPECT_EQ(a._talkColor, 12);
	EXPECT_EQ(vm._quarnVars[200], 1) << "the click on the verb reached the input script";
	EXPECT_EQ(vm._quarnVars[201], 4242) << "the lamp's verb code ran";
	EXPECT_EQ(vm.getState(100), 2);
	EXPECT_EQ(vm._sentenceNum, 0);
}

} // namespace

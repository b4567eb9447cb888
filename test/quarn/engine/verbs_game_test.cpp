// The verb interface end to end in a written version-5 game (data/v5_verbs.txt),
// through run() and the frame's events: a click on the verb and one in the room make the
// sentence whose script starts the object's verb code, and a key reaches the input script.
#include "resource_game.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using Quarn::QuarnEngine;
using QuarnTest::Harness;
using QuarnTest::WrittenGame;

std::string description(const char *name) {
	std::ifstream in(std::string(VANTREL_TEST_DATA_DIR) + "/quarn/engine/data/" + name);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

TEST(QuarnVerbsGame, AVerbAndAnObjectRunTheObjectsVerbCode) {
	WrittenGame game(description("v5_verbs.txt"));
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	QuarnEngine &vm = h.createEngine(game.record());
	// The verb "Use" stands at (16, 150); the lamp covers (16, 32) to (48, 64) of the room,
	// whose first screen row is 16.
	ASSERT_TRUE(h.setEventScript("frame 2: mousemove 20 152\n"
	                             "frame 2: lbuttondown 20 152\n"
	                             "frame 3: lbuttonup 20 152\n"
	                             "frame 4: mousemove 30 60\n"
	                             "frame 4: lbuttondown 30 60\n"
	                             "frame 5: lbuttonup 30 60\n"
	                             "frame 7: keydown 107 107\n"));
	ASSERT_EQ(h.runGame(8).getCode(), Common::kNoError);
	EXPECT_EQ(vm.getVerbSlot(1, 0), 1) << "the boot script made the verb";
	EXPECT_EQ(vm._userPut, 1);
	EXPECT_EQ(vm._quarnVars[200], 1) << "the click on the verb reached the input script";
	EXPECT_EQ(vm._quarnVars[201], 4242) << "the lamp's verb code ran";
	EXPECT_EQ(vm._quarnVars[202], 10107) << "the key reached the input script";
	EXPECT_EQ(vm._sentenceNum, 0);
}

} // namespace

// The written version-6 game v6_print played through run() and the frame's events: its boot
// script sets the charset, the cursor and the verb and enters the room through the version-6
// instructions; a click on the verb and one on the shell print the shell's line over the room,
// and the screen shows the room and then the line as the reference renderer's goldens draw them.

#include "game_folder.h"
#include "text_rig.h"

#include <gtest/gtest.h>

namespace {

using namespace QuarnTest;

RGBPicture golden(const std::string &file) {
	RGBPicture p;
	std::string error;
	EXPECT_TRUE(readPPM(goldenPath("v6_print", file), p, &error)) << error;
	return p;
}

TEST(QuarnV6Print, TheRoomShowsAndTheVerbPrintsItsLine) {
	WrittenGame game(exampleDescription("v6_print.txt"), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	Quarn::QuarnEngine &vm = h.createEngine(game.record());
	const int roomAreaTop = 16;
	const RGBPicture room = golden("room1.ppm");
	ASSERT_EQ(h.runGame(4).getCode(), Common::kNoError);
	ASSERT_EQ(vm._currentRoom, 1);
	EXPECT_EQ(firstDifference(cropped(h.screenPicture(), 0, roomAreaTop, room.width, room.height), room), "");
	EXPECT_EQ(firstDifference(cropped(h.screenPicture(), 16, 166, 56, 8), golden("verb_look_at.ppm")), "");

	// "Look at" at (16, 166); the shell covers (200, 100) to (216, 116) of the room.
	ASSERT_TRUE(h.setEventScript("frame 5: mousemove 20 168\n"
	                             "frame 5: lbuttondown 20 168\n"
	                             "frame 6: lbuttonup 20 168\n"
	                             "frame 7: mousemove 208 124\n"
	                             "frame 7: lbuttondown 208 124\n"
	                             "frame 8: lbuttonup 208 124\n"));
	ASSERT_EQ(h.runFrames(8).getCode(), Common::kNoError);
	EXPECT_EQ(vm._quarnVars[201], 4242) << "the shell's verb code ran";
	const RGBPicture line = golden("room1_line.ppm");
	EXPECT_EQ(firstDifference(cropped(h.screenPicture(), 0, roomAreaTop, line.width, line.height), line), "");
}

} // namespace

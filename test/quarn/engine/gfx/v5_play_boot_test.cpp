// The written v5_play played as a player starts it, its whole boot script included: the verbs,
// the ego's costume, frames and talk colour, its room and place, and the camera that follows
// it all come from the game's own instructions, and after 60 frames the screen shows room 1
// with the ego standing in it, and the verbs (the one under the mouse highlighted), as the
// reference renderer's goldens draw them.

#include "game_folder.h"
#include "text_rig.h"

#include <gtest/gtest.h>

namespace {

using namespace QuarnTest;

RGBPicture golden(const std::string &file) {
	RGBPicture p;
	std::string error;
	EXPECT_TRUE(readPPM(goldenPath("v5_play", file), p, &error)) << error;
	return p;
}

TEST(QuarnV5Play, TheBootScriptSetsUpTheEgoAndTheVerbs) {
	const std::string description = exampleDescription("v5_play.txt");
	int dropped = 0;
	bootReachingTheRoom(description, &dropped);
	ASSERT_EQ(dropped, 4) << "the boot script holds the actor set-up";
	WrittenGame game(description, QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	Quarn::QuarnEngine &vm = h.createEngine(game.record());
	ASSERT_TRUE(h.setEventScript("frame 3: mousemove 92 168\n")); // over "Pick up"
	ASSERT_EQ(h.runGame(60).getCode(), Common::kNoError);

	ASSERT_EQ(vm._currentRoom, 1);
	const Quarn::Actor &ego = *vm._actors[1];
	EXPECT_EQ(ego._room, 1);
	EXPECT_EQ(ego._pos, Common::Point(160, 120));
	EXPECT_EQ(ego._costume, 1);
	EXPECT_EQ(ego._speedx, 4u);
	EXPECT_EQ(ego._speedy, 2u);
	EXPECT_EQ(ego._talkColor, 15);
	EXPECT_TRUE(ego._visible);
	EXPECT_EQ(vm._camera.follows, 1);
	for (int verb : {20, 21, 22})
		EXPECT_NE(vm.getVerbSlot(verb, 0), 0) << "verb " << verb;

	const RGBPicture screen = h.screenPicture();
	const RGBPicture room = golden("boot_ego.ppm");
	const int roomAreaTop = 16;
	EXPECT_EQ(firstDifference(cropped(screen, 0, roomAreaTop, room.width, room.height), room), "");
	EXPECT_EQ(firstDifference(cropped(screen, 8, 166, 64, 8), golden("text_walk_to.ppm")), "");
	EXPECT_EQ(firstDifference(cropped(screen, 88, 166, 64, 8), golden("text_pick_up.ppm")), "") << "highlighted";
	EXPECT_EQ(firstDifference(cropped(screen, 168, 166, 64, 8), golden("text_look_at.ppm")), "");
}

// "Look at" and then the shell: the sentence runs the shell's verb code, whose print puts its
// description in the top band over the room, as the reference renderer draws that line.
TEST(QuarnV5Play, LookingAtTheShellShowsItsDescriptionAsTheGoldenDrawsIt) {
	WrittenGame game(exampleDescription("v5_play.txt"), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	Quarn::QuarnEngine &vm = h.createEngine(game.record());
	ASSERT_TRUE(h.setEventScript("frame 5: lbuttondown 180 168\n"
	                             "frame 6: lbuttonup 180 168\n"
	                             "frame 10: lbuttondown 208 131\n"
	                             "frame 11: lbuttonup 208 131\n"));
	// At frame 60 the sea's colour cycle stands where the golden has it, as in the boot above;
	// the line, printed at frame 11, is still up.
	ASSERT_EQ(h.runGame(60).getCode(), Common::kNoError);
	EXPECT_EQ(vm._quarnVars[101], 22) << "the verb clicked";
	EXPECT_EQ(vm._quarnVars[104], 1) << "the shell's look-at code ran";
	const RGBPicture want = golden("look_at_shell.ppm");
	EXPECT_EQ(firstDifference(cropped(h.screenPicture(), 0, 0, want.width, want.height), want), "");
}

} // namespace

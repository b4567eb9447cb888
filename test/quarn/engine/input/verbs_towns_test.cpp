// The verbs of the written v5_play as the player's pointer and clicks meet them, on the DOS and
// the FM-Towns screen (where verb text lies on the text layer): a verb hovered and left goes back
// to its normal colour, and after looking at the shell, picking it up and walking, every verb is
// drawn as it was.
#include "../resource_game.h"
#include "harness.h"
#include "recoloured_verbs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace QuarnTest;

TEST(QuarnTownsVerbs, AVerbLeftAndTheShellsVerbsGiveEveryVerbBackAsOnDOS) {
	for (const Common::Platform platform : {Common::kPlatformDOS, Common::kPlatformFMTowns}) {
		SCOPED_TRACE(platform == Common::kPlatformDOS ? "DOS" : "FM-Towns");
		const std::string description = recolouredVerbs();
		ASSERT_FALSE(description.empty()) << "v5_play's verbs changed";
		WrittenGame game(description, QUARN_TESTGAME_GAMES_DIR);
		ASSERT_TRUE(game.ok()) << game.error();
		Harness h;
		h.system().lendScreen = true; // the FM-Towns layers are composed on the locked screen
		Quarn::DetectorResult dr = game.record();
		dr.game.id = Quarn::GID_MONKEY; // the FM-Towns Monkey Island restores its verb band its own way
		dr.game.platform = platform;
		Quarn::QuarnEngine &vm = h.createEngine(dr);
		ASSERT_TRUE(h.setEventScript(
		    // Over "Pick up", then away.
		    "frame 31: mousemove 100 168\n"
		    "frame 36: mousemove 100 100\n"
		    // Look at the shell, pick it up, walk on the sand, the pointer in the room.
		    "frame 45: lbuttondown 180 168\nframe 46: lbuttonup 180 168\n"
		    "frame 50: lbuttondown 208 131\nframe 51: lbuttonup 208 131\n"
		    "frame 100: lbuttondown 92 168\nframe 101: lbuttonup 92 168\n"
		    "frame 110: lbuttondown 208 131\nframe 111: lbuttonup 208 131\n"
		    "frame 200: lbuttondown 100 140\nframe 201: lbuttonup 100 140\n"
		    "frame 210: mousemove 100 100\n"));
		std::map<int, RGBPicture> shots;
		h.frameHook = [&](int frame) {
			if (frame == 30 || frame == 35 || frame == 40 || frame == 260)
				shots[frame] = h.screenPicture();
		};
		ASSERT_EQ(h.runGame(260).getCode(), Common::kNoError);
		ASSERT_EQ(shots.size(), 4u);
		EXPECT_EQ(vm._quarnVars[104], 1) << "the shell was looked at";
		EXPECT_EQ(vm._quarnVars[103], 1) << "the shell was picked up";

		const RGBPicture &normal = shots[30];
		for (int i = 0; i < 3; ++i) {
			SCOPED_TRACE(kVerbNames[i]);
			EXPECT_GT(litVerbPixels(normal, i), 20) << "the verb is drawn";
			if (i == 1)
				EXPECT_NE(firstDifference(verbPicture(shots[35], i), verbPicture(normal, i)), "") << "highlighted";
			EXPECT_EQ(firstDifference(verbPicture(shots[40], i), verbPicture(normal, i)), "") << "after the hover";
			EXPECT_EQ(firstDifference(verbPicture(shots[260], i), verbPicture(normal, i)), "") << "after the shell";
		}
	}
}

// v5_play's own verbs, in colours above the text layer's sixteen: that layer takes such a colour
// from the palette as it is when the verb is drawn. The boot script draws them before the room
// gives its palette, so they are drawn again once it has: before and after a hover they show
// what the room's palette makes of their colour (all three bright, the layer's white).
TEST(QuarnTownsVerbs, VerbsInColoursAboveTheLayersAreTheSameBeforeAndAfterAHover) {
	WrittenGame game(exampleDescription("v5_play.txt"), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	Harness h;
	h.system().lendScreen = true;
	Quarn::DetectorResult dr = game.record();
	dr.game.platform = Common::kPlatformFMTowns;
	h.createEngine(dr);
	ASSERT_TRUE(h.setEventScript("frame 31: mousemove 100 168\nframe 36: mousemove 100 100\n"));
	std::map<int, RGBPicture> shots;
	h.frameHook = [&](int frame) {
		if (frame == 30 || frame == 40)
			shots[frame] = h.screenPicture();
	};
	ASSERT_EQ(h.runGame(40).getCode(), Common::kNoError);
	ASSERT_EQ(shots.size(), 2u);
	for (int i = 0; i < 3; ++i) {
		SCOPED_TRACE(kVerbNames[i]);
		const RGBPicture before = verbPicture(shots[30], i);
		int white = 0, lit = 0;
		for (size_t at = 0; at + 2 < before.rgb.size(); at += 3) {
			lit += before.rgb[at] + before.rgb[at + 1] + before.rgb[at + 2] > 0;
			white += before.rgb[at] > 240 && before.rgb[at + 1] > 240 && before.rgb[at + 2] > 240;
		}
		EXPECT_GT(white, 20) << "the verb is drawn in the layer's white";
		EXPECT_EQ(white, lit);
		EXPECT_EQ(firstDifference(verbPicture(shots[40], i), before), "") << "after the hover";
	}
}

} // namespace

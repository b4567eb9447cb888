// The verbs of the written v5_play as the player's pointer and clicks meet them, on the DOS and
// the FM-Towns screen (where verb text lies on the text layer): a verb hovered and left goes back
// to its normal colour, and after looking at the shell, picking it up and walking, every verb is
// drawn as it was. The FM-Towns text layer shows the first sixteen colours only: v5_play's verb
// colours (25 to 27, all bright) would all become its white, so the verbs are given three of them.
#include "../resource_game.h"
#include "game_folder.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using QuarnTest::Harness;
using QuarnTest::RGBPicture;
using QuarnTest::WrittenGame;

// The verbs' columns in the verb row (rows 166 to 173); the pointer rests in the room between.
const int kVerbX[] = {8, 88, 168};
const int kVerbTop = 166, kVerbWidth = 64, kVerbHeight = 8;
const char *const kVerbNames[] = {"Walk to", "Pick up", "Look at"};

// The description with the three verbs recoloured; empty when v5_play's verbs are not as known.
std::string recolouredVerbs() {
	std::string text = QuarnTest::exampleDescription("v5_play.txt");
	int verbs = 0;
	// Normal in a steady blue (entries 5 to 7 cycle), highlighted in white, dimmed in grey.
	const std::string from = "sub:3, B:25, sub:4, B:26, sub:16, B:27", to = "sub:3, B:3, sub:4, B:15, sub:16, B:13";
	for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
		text.replace(at, from.size(), to), ++verbs;
	return verbs == 3 ? text : std::string();
}

RGBPicture verb(const RGBPicture &screen, int i) {
	return QuarnTest::cropped(screen, kVerbX[i], kVerbTop, kVerbWidth, kVerbHeight);
}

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
			int lit = 0;
			for (size_t at = 0; at < verb(normal, i).rgb.size(); at += 3)
				lit += verb(normal, i).rgb[at] + verb(normal, i).rgb[at + 1] + verb(normal, i).rgb[at + 2] > 0;
			EXPECT_GT(lit, 20) << "the verb is drawn";
			if (i == 1)
				EXPECT_NE(QuarnTest::firstDifference(verb(shots[35], i), verb(normal, i)), "") << "highlighted";
			EXPECT_EQ(QuarnTest::firstDifference(verb(shots[40], i), verb(normal, i)), "") << "after the hover";
			EXPECT_EQ(QuarnTest::firstDifference(verb(shots[260], i), verb(normal, i)), "") << "after the shell";
		}
	}
}

} // namespace

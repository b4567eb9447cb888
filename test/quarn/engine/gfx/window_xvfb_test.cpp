// The real program under a virtual X server: written version-5 games started from the command
// line show their rooms in the window, scaled by the window's scaler, through the window's
// 16-bit surface: the hand-made room as hand_room_picture.py computes it, and room 1 of v5_play
// as the reference renderer's golden draws it, with and without its ego.
#ifdef VANTREL_PROGRAM

#include "game_folder.h"
#include "hand_room.h"
#include "hand_room_picture.h"
#include "ppm.h"
#include "support/outside_tool.h"
#include "window_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using namespace QuarnTest;

const int kFactor = 2;
const int kDeadlineSeconds = 90; // generous: a loaded machine keeps the X server busy

// Starts the program on the game folder under the X server and takes pictures of its window
// until the part at (left, top) equals want, or the deadline passes; answers the last
// difference, "" when a picture matched.
std::string windowShows(TestSupport::XvfbSession &x, const std::string &game, const RGBPicture &want, int left,
                        int top) {
	std::string lastDifference = "no window";
	GameWindow window(VANTREL_PROGRAM, x, game, "monkey", kFactor);
	if (!window.started())
		return "the program does not start";
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
	// The window first shows the program's logo; the room follows once the game runs.
	while (std::chrono::steady_clock::now() < deadline && window.running()) {
		RGBPicture got;
		if (!window.shot(got, lastDifference))
			continue;
		lastDifference =
		    firstDifference(cropped(got, left, top, want.width, want.height), want, kWindowChannelTolerance);
		if (lastDifference.empty())
			break;
	}
	return lastDifference;
}

class QuarnWindow : public testing::Test {
protected:
	void SetUp() override {
		_x.reset(new TestSupport::XvfbSession(96, 1280, 1024));
		if (!_x->ok()) {
			if (_x->mayBeSkipped())
				GTEST_SKIP() << _x->error();
			FAIL() << _x->error();
		}
		if (!TestSupport::requireTool("python3") || !TestSupport::requireTool("import"))
			GTEST_SKIP() << "python3 or ImageMagick missing";
	}
	void TearDown() override {
		if (!_game.empty() && !getenv("VANTREL_KEEP_SHOTS"))
			TestSupport::runTool("rm -rf " + TestSupport::shellQuote(_game));
	}
	std::unique_ptr<TestSupport::XvfbSession> _x;
	std::string _game;
};

TEST_F(QuarnWindow, AVersion5GameShowsItsRoomInTheWindow) {
	std::string error;
	_game = writeGameFolder(handRoomGame("monkey"), "quarn-window", &error);
	ASSERT_FALSE(_game.empty()) << error;
	TestSupport::TempFile want("", ".ppm");
	RGBPicture expected;
	ASSERT_TRUE(handRoomPicture(want.path(), expected, &error)) << error;
	EXPECT_EQ(windowShows(*_x, _game, scaledForWindow(expected, kFactor), 0, 0), "");
}

// The written v5_play shows room 1 in the window as its golden shows it (the camera where room
// entry puts it, the shell in its first state), scaled by the window's scaler, in the room area
// of the boot script's screen split (rows 16 to 159, set by its roomOps).
TEST_F(QuarnWindow, TheV5PlayGameShowsRoom1AsItsGolden) {
	int dropped = 0;
	const std::string description = bootReachingTheRoom(exampleDescription("v5_play.txt"), &dropped);
	ASSERT_EQ(dropped, 4) << "the boot script's actor set-up";
	ASSERT_NE(description.find("    loadRoom 1\n"), std::string::npos);
	std::string error;
	_game = writeGameFolder(description, "quarn-window-play", &error, QUARN_TESTGAME_GAMES_DIR);
	ASSERT_FALSE(_game.empty()) << error;
	RGBPicture golden;
	ASSERT_TRUE(readPPM(VANTREL_TEST_DATA_DIR "/fixtures/quarn/v5_play/room1_cam160.ppm", golden, &error)) << error;
	const int roomAreaTop = 16;
	EXPECT_EQ(windowShows(*_x, _game, scaledForWindow(golden, kFactor), 0, roomAreaTop * kFactor), "");
}

// The whole boot of v5_play, its actor set-up too: the ego stands in room 1 as its golden
// draws it, over the room at the camera's place.
TEST_F(QuarnWindow, TheV5PlayEgoStandsInRoom1AsItsGolden) {
	std::string error;
	_game = writeGameFolder(exampleDescription("v5_play.txt"), "quarn-window-ego", &error, QUARN_TESTGAME_GAMES_DIR);
	ASSERT_FALSE(_game.empty()) << error;
	RGBPicture golden;
	ASSERT_TRUE(readPPM(VANTREL_TEST_DATA_DIR "/fixtures/quarn/v5_play/boot_ego.ppm", golden, &error)) << error;
	const int roomAreaTop = 16;
	EXPECT_EQ(windowShows(*_x, _game, scaledForWindow(golden, kFactor), 0, roomAreaTop * kFactor), "");
}

// The shell looked at in the window: the boot script runs the shell's look-at code once the
// ego stands (with a character delay that keeps the line up for half a minute), and the
// window's top band and room area show the description as the golden draws it.
TEST_F(QuarnWindow, TheV5PlayShellsDescriptionShowsAsItsGolden) {
	std::string description = exampleDescription("v5_play.txt");
	const std::string follow = "    actorFollowCamera 1\n";
	const size_t at = description.find(follow);
	ASSERT_NE(at, std::string::npos);
	description.insert(at + follow.size(), "    move V37, 200\n    startObject 100, 22, []\n");
	std::string error;
	_game = writeGameFolder(description, "quarn-window-look", &error, QUARN_TESTGAME_GAMES_DIR);
	ASSERT_FALSE(_game.empty()) << error;
	RGBPicture golden;
	ASSERT_TRUE(readPPM(VANTREL_TEST_DATA_DIR "/fixtures/quarn/v5_play/look_at_shell.ppm", golden, &error)) << error;
	EXPECT_EQ(windowShows(*_x, _game, scaledForWindow(golden, kFactor), 0, 0), "");
}

} // namespace

#endif

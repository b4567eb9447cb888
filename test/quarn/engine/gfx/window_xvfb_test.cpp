// The real program under a virtual X server: a written version-5 game started from the
// command line shows its room in the window: the picture that hand_room_picture.py computes,
// scaled by the window's scaler, through the window's 16-bit surface.
//
// Disabled until the SDL window is the graphics output the program installs at start: with
// the null output of today no window appears. Run it with --gtest_also_run_disabled_tests.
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

namespace {

using namespace QuarnTest;

const int kFactor = 2;
const int kDeadlineSeconds = 90; // generous: a loaded machine keeps the X server busy

TEST(QuarnWindow, AVersion5GameShowsItsRoomInTheWindow) {
	TestSupport::XvfbSession x(96, 1280, 1024);
	if (!x.ok()) {
		if (x.mayBeSkipped())
			GTEST_SKIP() << x.error();
		FAIL() << x.error();
	}
	if (!TestSupport::requireTool("python3") || !TestSupport::requireTool("import"))
		GTEST_SKIP() << "python3 or ImageMagick missing";

	std::string error;
	const std::string game = writeGameFolder(handRoomGame("monkey"), "quarn-window", &error);
	ASSERT_FALSE(game.empty()) << error;
	RGBPicture expected;
	ASSERT_TRUE(handRoomPicture(game + "/want.ppm", expected, &error)) << error;
	expected = scaledForWindow(expected, kFactor);

	std::string lastDifference = "no window";
	{
		GameWindow window(VANTREL_PROGRAM, x, game, "monkey", kFactor);
		ASSERT_TRUE(window.started());
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		// The window first shows the program's logo; the room follows once the game runs.
		while (std::chrono::steady_clock::now() < deadline && window.running()) {
			RGBPicture got;
			if (!window.shot(got, lastDifference))
				continue;
			lastDifference = firstDifference(got, expected, kWindowChannelTolerance);
			if (lastDifference.empty())
				break;
		}
	}
	EXPECT_EQ(lastDifference, "");
	if (!getenv("VANTREL_KEEP_SHOTS"))
		TestSupport::runTool("rm -rf " + TestSupport::shellQuote(game));
}

} // namespace

#endif

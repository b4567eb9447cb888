// The real program under a virtual X server goes from room 1 of v5_play to room 2 through the
// block wipe: the window shows room 1 as its golden, then room 2 as its golden.
#ifdef VANTREL_PROGRAM

#include "room_transition_game.h"
#include "support/outside_tool.h"
#include "window_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

using namespace QuarnTest;

const int kFactor = 2;
const int kDeadlineSeconds = 120; // generous: a loaded machine keeps the X server busy
const int kRoomAreaTop = 16;

TEST(QuarnTransitionWindow, V5PlayShowsRoom1ThenRoom2AsTheirGoldens) {
	TestSupport::XvfbSession x(96, 1280, 1024);
	QUARN_REQUIRE_WINDOW_SESSION(x);

	int dropped = 0;
	const std::string description = v5PlayThroughTheWipe(&dropped);
	ASSERT_FALSE(description.empty());
	RGBPicture room1, room2;
	std::string error;
	ASSERT_TRUE(v5PlayGolden("room1_cam160.ppm", room1, &error)) << error;
	ASSERT_TRUE(v5PlayGolden("room2_cam160.ppm", room2, &error)) << error;
	const RGBPicture want[2] = {scaledForWindow(room1, kFactor), scaledForWindow(room2, kFactor)};

	const std::string folder = writeGameFolder(description, "quarn-transition", &error, QUARN_TESTGAME_GAMES_DIR);
	ASSERT_FALSE(folder.empty()) << error;
	int shown = 0; // the goldens seen, in order
	std::string lastDifference = "no window";
	{
		GameWindow window(VANTREL_PROGRAM, x, folder, "monkey", kFactor);
		ASSERT_TRUE(window.started());
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (shown < 2 && std::chrono::steady_clock::now() < deadline && window.running()) {
			RGBPicture got;
			if (!window.shot(got, lastDifference))
				continue;
			const RGBPicture area = cropped(got, 0, kRoomAreaTop * kFactor, want[shown].width, want[shown].height);
			lastDifference = firstDifference(area, want[shown], kWindowChannelTolerance);
			if (lastDifference.empty())
				++shown;
			else
				lastDifference = (shown ? "room 2: " : "room 1: ") + lastDifference;
		}
	}
	EXPECT_EQ(shown, 2) << lastDifference;
	if (!getenv("VANTREL_KEEP_SHOTS"))
		TestSupport::runTool("rm -rf " + TestSupport::shellQuote(folder));
}

} // namespace

#endif

// The real program under a virtual X server cycles the colours of the v5_play room: pictures
// of the window taken over its frames differ, and only where the room shows the palette
// entries of its colour cycle (5 to 7, the sea), as a headless run of the same game finds them.
#ifdef VANTREL_PROGRAM

#include "game_folder.h"
#include "support/outside_tool.h"
#include "text_rig.h"
#include "window_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

using namespace QuarnTest;

const int kFactor = 2;
const int kDeadlineSeconds = 90; // generous: a loaded machine keeps the X server busy

// The first pixel, outside (or inside) the mask, where two pictures differ by more than the
// window's tolerance, as "x,y"; "" when there is none.
std::string difference(const RGBPicture &a, const RGBPicture &b, const std::vector<bool> &mask, bool inside) {
	if (a.width != b.width || a.height != b.height)
		return "sizes " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " + std::to_string(b.width) +
		       "x" + std::to_string(b.height);
	for (int y = 0; y < a.height; ++y)
		for (int x = 0; x < a.width; ++x) {
			const size_t i = (size_t)y * a.width + x;
			if (mask[i] != inside || GameWindow::underPointer(x, y))
				continue;
			for (int c = 0; c < 3; ++c)
				if (abs(a.rgb[3 * i + c] - b.rgb[3 * i + c]) > kWindowChannelTolerance)
					return std::to_string(x) + "," + std::to_string(y);
		}
	return "";
}

TEST(QuarnCycleWindow, TheV5PlayRoomCyclesItsColoursInTheWindow) {
	TestSupport::XvfbSession x(96, 1280, 1024);
	QUARN_REQUIRE_WINDOW_SESSION(x);

	const std::string description = v5PlayWithBuiltBoot();
	ASSERT_FALSE(description.empty());
	// The headless run: the picture, and the window's pixels that show a cycled entry.
	RGBPicture expected;
	std::vector<bool> cycled;
	{
		WrittenGame game(description, QUARN_TESTGAME_GAMES_DIR);
		ASSERT_TRUE(game.ok()) << game.error();
		Harness h;
		h.createEngine(game.record());
		ASSERT_EQ(h.runGame(3).getCode(), Common::kNoError);
		expected = scaledForWindow(h.screenPicture(), kFactor);
		const std::vector<byte> &screen = h.system().screen();
		const int width = (int)h.system().screenWidth();
		cycled.resize((size_t)expected.width * expected.height);
		for (int y = 0; y < expected.height; ++y)
			for (int x = 0; x < expected.width; ++x) {
				const byte index = screen[(size_t)(y / kFactor) * width + x / kFactor];
				cycled[(size_t)y * expected.width + x] = index >= 5 && index <= 7;
			}
	}
	ASSERT_NE(std::count(cycled.begin(), cycled.end(), true), 0) << "the room shows no cycled entry";

	std::string error;
	const std::string folder = writeGameFolder(description, "quarn-cycle", &error, QUARN_TESTGAME_GAMES_DIR);
	ASSERT_FALSE(folder.empty()) << error;
	std::string lastDifference = "no window";
	{
		GameWindow window(VANTREL_PROGRAM, x, folder, "monkey", kFactor);
		ASSERT_TRUE(window.started());
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		RGBPicture first;
		while (std::chrono::steady_clock::now() < deadline && window.running()) {
			RGBPicture got;
			if (!window.shot(got, lastDifference))
				continue;
			// Everything but the cycled pixels stands as the headless run drew it, once the room
			// is up (the program's logo comes first).
			const std::string outside = difference(got, expected, cycled, false);
			if (!outside.empty()) {
				lastDifference = first.width
				                     ? "a picture differs from the room outside the cycled colours at " + outside
				                     : "the room does not show yet: " + outside;
				if (first.width)
					break;
				continue;
			}
			if (!first.width) {
				first = got;
				lastDifference = "the cycled colours never changed";
				continue;
			}
			if (!difference(got, first, cycled, true).empty()) {
				lastDifference = "";
				break;
			}
		}
	}
	EXPECT_EQ(lastDifference, "");
	if (!getenv("VANTREL_KEEP_SHOTS"))
		TestSupport::runTool("rm -rf " + TestSupport::shellQuote(folder));
}

} // namespace

#endif

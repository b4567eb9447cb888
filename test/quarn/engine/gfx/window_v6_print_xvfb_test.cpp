// The real program under a virtual X server plays the written version-6 game v6_print: its
// window shows the room as the reference renderer's golden draws it, and a click on the verb
// and one on the shell print the shell's line over the room, as the golden with the line draws
// it, scaled by the window's scaler.
#ifdef VANTREL_PROGRAM

#include "game_folder.h"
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
const int kRoomAreaTop = 16;

// The game's "Look at" and the shell, in screen pixels.
const int kVerbX = 20, kVerbY = 168, kShellX = 208, kShellY = 124;

using QuarnV6PrintWindow = WindowGameTest;

RGBPicture windowGolden(const std::string &file) {
	RGBPicture p;
	std::string error;
	EXPECT_TRUE(readPPM(VANTREL_TEST_DATA_DIR "/fixtures/quarn/v6_print/" + file, p, &error)) << error;
	return scaledForWindow(p, kFactor);
}

TEST_F(QuarnV6PrintWindow, TheRoomShowsAndTwoClicksPrintTheLine) {
	std::string error;
	_game =
	    writeGameFolder(exampleDescription("v6_print.txt"), "quarn-window-v6print", &error, QUARN_TESTGAME_GAMES_DIR);
	ASSERT_FALSE(_game.empty()) << error;
	const RGBPicture room = windowGolden("room1.ppm"), line = windowGolden("room1_line.ppm");
	ASSERT_EQ(room.width, line.width);

	GameWindow window(VANTREL_PROGRAM, *_x, _game, "tentacle", kFactor);
	ASSERT_TRUE(window.started());
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
	auto differenceNow = [&](const RGBPicture &want, std::string &difference) {
		RGBPicture got;
		if (!window.shot(got, difference))
			return false;
		difference = firstDifference(cropped(got, 0, kRoomAreaTop * kFactor, want.width, want.height), want,
		                             kWindowChannelTolerance);
		return difference.empty();
	};

	// The window first shows the program's logo; the room follows once the game runs.
	std::string roomDifference = "no window";
	while (std::chrono::steady_clock::now() < deadline && window.running() && !differenceNow(room, roomDifference)) {
	}
	ASSERT_EQ(roomDifference, "");

	// A click's press and release may fall into one frame with the next click's: the pair is
	// clicked again until the line shows, which the same sentence prints again.
	std::string lineDifference = "not clicked";
	while (std::chrono::steady_clock::now() < deadline && window.running()) {
		ASSERT_TRUE(window.click(kVerbX, kVerbY, kFactor));
		std::string ignored;
		differenceNow(line, ignored); // a picture's worth of time between the clicks
		ASSERT_TRUE(window.click(kShellX, kShellY, kFactor));
		bool shown = false;
		for (int i = 0; i < 5 && !shown; ++i)
			shown = differenceNow(line, lineDifference);
		if (shown)
			break;
	}
	EXPECT_EQ(lineDifference, "");
}

} // namespace

#endif

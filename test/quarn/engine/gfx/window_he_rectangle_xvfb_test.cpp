// The real program under a virtual X server plays the written HE 60 game he60_rectangles: a
// rectangle of the room is packed into an array, painted over, painted back from the array and
// painted once more beside it, and the window shows the room's golden with that copy.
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
// The rectangle the script packs, in screen pixels, and where it paints the copy.
const int kLeft = 40, kTop = 40, kRight = 79, kBottom = 71, kCopyLeft = 150;

using QuarnHERectangleWindow = WindowGameTest;

// The room's golden with the rectangle copied where the script paints it again.
RGBPicture withTheCopy() {
	RGBPicture p;
	std::string error;
	EXPECT_TRUE(readPPM(VANTREL_TEST_DATA_DIR "/fixtures/quarn/he60_rectangles/room1.ppm", p, &error)) << error;
	for (int y = kTop; y <= kBottom; ++y)
		for (int x = kLeft; x <= kRight; ++x)
			for (int c = 0; c < 3; ++c) {
				const size_t row = (size_t)(y - kRoomAreaTop) * p.width;
				p.rgb[(row + x - kLeft + kCopyLeft) * 3 + c] = p.rgb[(row + x) * 3 + c];
			}
	return scaledForWindow(p, kFactor);
}

TEST_F(QuarnHERectangleWindow, APackedRectangleIsPaintedBackAndCopied) {
	std::string error;
	_game = writeGameFolder(exampleDescription("he60_rectangles.txt"), "quarn-window-herect", &error,
	                        QUARN_TESTGAME_GAMES_DIR);
	ASSERT_FALSE(_game.empty()) << error;
	const RGBPicture want = withTheCopy();

	GameWindow window(VANTREL_PROGRAM, *_x, _game, "puttputt", kFactor);
	ASSERT_TRUE(window.started());
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
	// The window first shows the program's logo, then the room, the box and the copy.
	std::string difference = "no window";
	while (std::chrono::steady_clock::now() < deadline && window.running()) {
		RGBPicture got;
		if (!window.shot(got, difference))
			continue;
		difference = firstDifference(cropped(got, 0, kRoomAreaTop * kFactor, want.width, want.height), want,
		                             kWindowChannelTolerance);
		if (difference.empty())
			break;
	}
	EXPECT_EQ(difference, "");
}

} // namespace

#endif

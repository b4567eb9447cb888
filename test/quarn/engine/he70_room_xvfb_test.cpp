// The real program on the written he70_room under a virtual X server, started as a user starts
// it: the HE 70 game enters room 1, and the window's room area shows the room's picture as the
// reference renderer draws it, taken from the room image the index's directory points to.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "game_on_x.h"
#include "he70_song_game.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

namespace {

using namespace QuarnTest;

// The room area of the 320 x 200 screen: rows 16 to 143, as the boot script lays it.
const int kTop = 16, kWidth = 320, kHeight = 128;

class QuarnHE70RoomOnX : public GameOnX {
protected:
	QuarnHE70RoomOnX() : GameOnX("quarn-he70-room-x", "vantrel-he70-room-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		writeGame(exampleDescription("he70_room.txt"));
		ASSERT_TRUE(writeHE70Extras(_game));
		_target = "puttmoon";
	}

	void golden(RGBPicture &scaled) {
		renderedGolden("he70_room.txt", "\"kind\": \"room\", \"room\": 1, \"camera\": 160, \"crop\": [0, 0, 320, 128]",
		               kFactor, scaled);
	}
};

// HE 70 keeps the 320 x 200 screen of the other version-6 games: the window shows it at the
// program's scale factor, the room area from window row 2 x 16.
TEST_F(QuarnHE70RoomOnX, TheRoomShowsItsPicture) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	RGBPicture scaled;
	ASSERT_NO_FATAL_FAILURE(golden(scaled));
	bool started = false;
	std::string shown = "not reached";
	StartupTest::ChildResult r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (started || !has(out, "Loading room 1"))
			    return;
		    started = true;
		    xdo("mousemove 1279 1023");
		    if (!findWindow()) {
			    kill(-pid, SIGKILL);
			    return;
		    }
		    RGBPicture got;
		    const auto roomArea = [](const RGBPicture &p) {
			    return cropped(p, 0, kTop * kFactor, kWidth * kFactor, kHeight * kFactor);
		    };
		    if (actUntil([&](const RGBPicture &p) { return alike(roomArea(p), scaled); }, got, [] {}))
			    shown = "";
		    else
			    shown = got.width < kWidth * kFactor || got.height < (kTop + kHeight) * kFactor
			                ? "no picture of the window"
			                : firstDifference(roomArea(got), scaled, kWindowChannelTolerance);
		    kill(-pid, SIGKILL);
	    },
	    {"--platform=windows"}); // the Windows release is the HE 70 one
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(shown, "") << r.out;
}

} // namespace

#endif

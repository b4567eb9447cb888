// The real program on the written PC-Engine Loom under a virtual X server, started as a user
// starts it (`--path=FOLDER loom`): the room of tiles and its object show in the window through
// the game's 16-bit screen as the reference renderer's golden draws them.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

namespace {

using namespace QuarnTest;

const int kRoomAreaTop = 16;

class QuarnPCELoomOnX : public GameOnX {
protected:
	QuarnPCELoomOnX() : GameOnX("quarn-pce-loom-x", "vantrel-pce-loom-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		writeGame(exampleDescription("pce_loom.txt"));
		_target = "loom";
		std::ofstream(_root + "/vantrel.ini") << "[vantrel]\noriginal_gui=true\n";
	}
};

TEST_F(QuarnPCELoomOnX, TheRoomOfTilesAndItsObjectShowAsTheirGolden) {
	RGBPicture golden;
	std::string error;
	ASSERT_TRUE(readPPM(VANTREL_TEST_DATA_DIR "/fixtures/quarn/pce_loom/room1.ppm", golden, &error)) << error;
	const RGBPicture want = scaledForWindow(golden, kFactor);
	std::string last = "not reached";
	bool started = false;
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (started || !has(out, "Loading room 1"))
			return;
		started = true;
		if (!findWindow()) {
			kill(-pid, SIGKILL);
			return;
		}
		// Over the window the game draws its cursor.
		xdo("mousemove 1279 1023");
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (!last.empty() && std::chrono::steady_clock::now() < deadline) {
			RGBPicture got;
			if (shot(got))
				last = firstDifference(cropped(got, 0, kRoomAreaTop * kFactor, want.width, want.height), want,
				                       kWindowChannelTolerance);
		}
		kill(-pid, SIGKILL);
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(last, "") << r.out;
}

} // namespace

#endif

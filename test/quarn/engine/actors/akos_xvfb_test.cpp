// The real program on the written he60_akos under a virtual X server: `vantrel --path=FOLDER
// puttputt` opens its window, and the room shows actor 1 in the layered AKOS costume the boot
// script dressed it in, as the reference renderer draws it: standing facing the viewer
// (mirrored, animation 14), talk condition 1 set, so the hat rather than the cap. Started with
// the boot parameter 1, the actor walks to (220, 100) and talks: its costume's program shows the
// mouth while the actor talks and sets talk condition 2, which gives it the cap. With 2, the
// actor is stamped into the room and moved on; with 3, its walk is stopped on the way.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>

namespace {

using namespace QuarnTest;

class QuarnAkosOnX : public GameOnX {
protected:
	QuarnAkosOnX() : GameOnX("quarn-akos-x", "vantrel-akos-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		writeGame(exampleDescription("he60_akos.txt"));
		_target = "puttputt";
	}
	// The golden of the costume's pose, the room area of 320 x 128 rows the boot script lays out
	// from screen row 16, scaled as the window shows it.
	void golden(const std::string &pose, RGBPicture &scaled) {
		renderedGolden("he60_akos.txt",
		               "\"kind\": \"costume\", \"room\": 1, \"camera\": 160, \"costume\": 4, \"mirror\": true, "
		               "\"conditions\": 1, " +
		                   pose + ", \"crop\": [0, 0, 320, 128]",
		               kFactor, scaled);
	}

	// Runs the program until its window's room area shows `scaled`: "" then, else what differed.
	std::string shows(const RGBPicture &scaled, const std::vector<std::string> &options) {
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
				    return cropped(p, 0, 16 * kFactor, 320 * kFactor, 128 * kFactor);
			    };
			    if (actUntil([&](const RGBPicture &p) { return alike(roomArea(p), scaled); }, got, [] {}))
				    shown = "";
			    else
				    shown = got.width < 320 * kFactor || got.height < 144 * kFactor
				                ? "no picture of the window"
				                : firstDifference(roomArea(got), scaled, kWindowChannelTolerance);
			    kill(-pid, SIGKILL);
		    },
		    options);
		if (_window.empty())
			return "the program opened no window\n" + r.out;
		return shown.empty() ? "" : shown + "\n" + r.out;
	}
};

TEST_F(QuarnAkosOnX, TheActorStandsInItsLayeredCostumeAsTheReferenceDrawsIt) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	RGBPicture scaled;
	ASSERT_NO_FATAL_FAILURE(golden("\"anim\": 14, \"steps\": 0, \"at\": [160, 100]", scaled));
	EXPECT_EQ(shows(scaled, {}), "");
}

// The talking pose lasts while the script talks on; the window shows it at the walk's end.
TEST_F(QuarnAkosOnX, TheActorWalksAndTalksInItsLayeredCostumeAsTheReferenceDrawsIt) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	RGBPicture scaled;
	ASSERT_NO_FATAL_FAILURE(golden("\"anim\": 13, \"steps\": 2, \"talking\": true, \"at\": [220, 100]", scaled));
	EXPECT_EQ(shows(scaled, {"--boot-param=1"}), "");
}

// A frame of the walk, held: the script stops the walk once the actor has passed x 190, and the
// actor stands where the walk left it, at 191.
TEST_F(QuarnAkosOnX, AnActorStoppedOnItsWalkStandsWhereTheWalkLeftIt) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	RGBPicture scaled;
	ASSERT_NO_FATAL_FAILURE(golden("\"anim\": 13, \"steps\": 0, \"at\": [191, 100]", scaled));
	EXPECT_EQ(shows(scaled, {"--boot-param=3"}), "");
}

// Stamped into the room where it stood, the figure stays there after the actor moves on.
TEST_F(QuarnAkosOnX, AnActorStampedIntoTheRoomStaysThereAfterItMoves) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	RGBPicture scaled;
	ASSERT_NO_FATAL_FAILURE(golden("\"anim\": 14, \"steps\": 0, \"stamps\": [[160, 100]], \"at\": [220, 100]", scaled));
	EXPECT_EQ(shows(scaled, {"--boot-param=2"}), "");
}

} // namespace

#endif

// The real program on a written Monkey Island 2 started with --platform=amiga under a virtual X
// server, its instrument banks written by devtools/make-amiga-ims.py but for "amiga2.ims": the
// window shows the message naming the missing file as its golden draws it.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "game_on_x.h"
#include "ppm.h"
#include "song_part_set_up.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>

namespace {

using namespace QuarnTest;

const char *const kGolden = VANTREL_TEST_DATA_DIR "/fixtures/quarn/amiga_missing_bank/message.ppm";

class QuarnAmigaMissingBankOnX : public GameOnX {
protected:
	QuarnAmigaMissingBankOnX() : GameOnX("quarn-amiga-bank-x", "vantrel-amiga-bank-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		const std::string description = amigaSongGameDescription();
		ASSERT_FALSE(description.empty()) << "the song game's header has changed";
		writeGame(description);
		std::string out;
		ASSERT_EQ(TestSupport::runTool(
		              "python3 " +
		                  TestSupport::shellQuote(std::string(VANTREL_SOURCE_DIR) + "/devtools/make-amiga-ims.py") +
		                  " " + TestSupport::shellQuote(_game) + " --without 2 2>&1",
		              &out),
		          0)
		    << out;
		_target = "monkey2";
		std::ofstream(_root + "/vantrel.ini") << "[vantrel]\n";
	}
};

TEST_F(QuarnAmigaMissingBankOnX, TheMessageNamesTheMissingBankAsItsGolden) {
	RGBPicture want;
	std::string error;
	const bool haveGolden = readPPM(kGolden, want, &error);
	std::string last = "not reached";
	RGBPicture got;
	bool started = false;
	StartupTest::ChildResult r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (started || !has(out, "This AMIGA version is missing"))
			    return;
		    started = true;
		    if (!findWindow()) {
			    kill(-pid, SIGKILL);
			    return;
		    }
		    // Away from the window: over it the pointer is drawn.
		    xdo("mousemove 1279 1023");
		    if (!haveGolden) {
			    last = pictureSettles(RGBPicture(), got);
		    } else {
			    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
			    while (!last.empty() && std::chrono::steady_clock::now() < deadline)
				    if (shot(got))
					    last = firstDifference(got, want, kWindowChannelTolerance);
		    }
		    kill(-pid, SIGKILL);
	    },
	    {"--platform=amiga"});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_NE(r.out.find("AMIGA2.IMS"), std::string::npos) << r.out;
	EXPECT_EQ(r.out.find("AMIGA1.IMS"), std::string::npos) << r.out;
	if (!haveGolden) {
		// Without its golden, a run with VANTREL_WRITE_GOLDEN set writes it, for review.
		const char *write = getenv("VANTREL_WRITE_GOLDEN");
		if (write && *write && last.empty())
			writePPM(kGolden, got);
		FAIL() << "no golden: " << error;
	}
	if (!last.empty())
		writePPM(_root + "/differs.ppm", got);
	EXPECT_EQ(last, "") << r.out;
}

} // namespace

#endif

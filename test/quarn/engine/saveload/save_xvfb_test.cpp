// The real program under a virtual X server saves and loads a game: in the written v5_play,
// as it stands (its boot names F5 its main-menu key), a click on the verb "Pick up" and one on
// the shell pick it up, Alt+1 saves in slot 1, Alt+X quits; started again, Ctrl+1 loads the
// slot, and started with "--save-slot=1" the program loads it by itself: each time the room
// shows without the shell, the ego where it stood, as the golden draws it. The program's debug
// output at level 1, with the scripts' channel, tells each step that the one before was done.
#ifdef VANTREL_PROGRAM

#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace QuarnTest;

class QuarnSaveOnX : public GameOnX {
protected:
	QuarnSaveOnX() : GameOnX("quarn-save-x", "vantrel-save-test") {}
	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		RGBPicture golden;
		std::string error;
		ASSERT_TRUE(readPPM(VANTREL_TEST_DATA_DIR "/fixtures/quarn/v5_play/pickup_ego.ppm", golden, &error)) << error;
		_want = scaledForWindow(golden, kFactor);
	}

	// Runs the program once with the scripts' channel, the options before the target.
	StartupTest::ChildResult play(const std::function<void(const std::string &, pid_t)> &watch,
	                              const std::vector<std::string> &options = {}) {
		std::vector<std::string> all = {"--debugflags=SCRIPTS"};
		all.insert(all.end(), options.begin(), options.end());
		return GameOnX::play(watch, all);
	}

	// The pointer goes to the centre of a game pixel and clicks.
	void clickGamePixel(int x, int y) {
		xdo("mousemove --window " + _window + " " + std::to_string(x * kFactor + 1) + " " +
		    std::to_string(y * kFactor + 1) + " click 1");
	}

	// Pictures of the window until its room area is the golden or the deadline passes; the last
	// difference, "" on a match. The pointer waits below the room area.
	std::string roomAreaShowsGolden() {
		xdo("mousemove --window " + _window + " " + std::to_string(GameWindow::kPointerX) + " " +
		    std::to_string(GameWindow::kPointerY));
		const std::string shot = _root + "/shot.ppm";
		std::string last = "no picture";
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline) {
			RGBPicture got;
			// import may hang on a busy X server: it is given up, and the loop tries again.
			const std::string import = "timeout 30 import -window " + _window + " -depth 8 ppm:";
			if (_x->run(import + TestSupport::shellQuote(shot)) != 0 || !readPPM(shot, got, &last))
				continue;
			last = firstDifference(cropped(got, 0, 16 * kFactor, _want.width, _want.height), _want,
			                       kWindowChannelTolerance);
			if (last.empty())
				break;
		}
		return last;
	}

	RGBPicture _want;
};

TEST_F(QuarnSaveOnX, PickedUpSavedQuitAndLoadedTheShellStaysGone) {
	// The first run: pick the shell up, save with Alt+1, quit with Alt+X.
	int step = 0;
	size_t mark = 0;
	std::string pickedUp = "not reached", afterLoad = "not reached", savedBoxClosed = "not reached";
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			if (!findWindow()) {
				kill(pid, SIGTERM);
				return;
			}
			mark = out.size();
			clickGamePixel(100, 170); // "Pick up"
		} else if (step == 1 && has(out, "runScript(Global-2)", mark)) {
			++step;
			mark = out.size();
			clickGamePixel(208, 132); // the shell
		} else if (step == 2 && has(out, "runScript(Global-3)", mark)) {
			++step;
			pickedUp = roomAreaShowsGolden();
			key("alt+1");
		} else if (step == 3 && has(out, "State saved as 'monkey.s01'")) {
			++step;
			mark = out.find("State saved as 'monkey.s01'");
		}
		// Both lines may come in one piece of output.
		if (step == 4 && has(out, "Timed message closed", mark)) {
			// The timed box that says the game is saved takes the keys until it closes; a
			// picture cannot tell a box not yet open from one already gone, the log can.
			++step;
			savedBoxClosed = roomAreaShowsGolden();
			key("alt+x");
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(pickedUp, "") << "the shell was picked up";
	EXPECT_EQ(savedBoxClosed, "") << "the saved message closes by itself";
	ASSERT_EQ(step, 5) << r.out;
	EXPECT_EQ(r.status, 0) << "Alt+X ends the program\n" << r.out;

	// The second run: load with Ctrl+1.
	step = 0;
	r = play([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			if (!findWindow()) {
				kill(pid, SIGTERM);
				return;
			}
			key("ctrl+1");
		} else if (step == 1 && has(out, "State loaded from 'monkey.s01'")) {
			++step;
			afterLoad = roomAreaShowsGolden();
			kill(pid, SIGTERM);
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(step, 2) << r.out;
	EXPECT_EQ(afterLoad, "") << "the loaded game shows the room without the shell";

	// The third run: the command line names the slot, and start-up loads it instead of booting.
	step = 0;
	afterLoad = "not reached";
	r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (step == 0 && has(out, "runScript(Global-1)")) {
			    kill(pid, SIGTERM); // booted: the slot was not loaded
			    step = -1;
		    } else if (step == 0 && has(out, "State loaded from 'monkey.s01'")) {
			    ++step;
			    if (!findWindow()) {
				    kill(pid, SIGTERM);
				    return;
			    }
			    afterLoad = roomAreaShowsGolden();
			    kill(pid, SIGTERM);
		    }
	    },
	    {"--save-slot=1"});
	EXPECT_EQ(step, 1) << "--save-slot=1 loads the slot\n" << r.out;
	EXPECT_EQ(afterLoad, "") << "the game loaded at start shows the room without the shell";
}

} // namespace

#endif

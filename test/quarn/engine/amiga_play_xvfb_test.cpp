// The real program under a virtual X server plays v5_amiga, v5_play as Monkey Island 2 for the
// Amiga (the strips of its rooms and of the shell shown through the Amiga's palette offset of
// 16), started with --platform=amiga as a user starts it, its song started by the boot script on
// the Amiga's own instrument bank (the description's amiga1.ims) into SDL's disk audio driver: the
// room area is render.py's golden (its sea cycling), "Look at" the shell puts its line up in the
// band above the room and takes it away, "Pick up" takes the shell from the room, Alt+1 saves,
// "Walk to" the sand walks the ego off its place, Alt+X ends with 0 and the song was heard;
// started again with -x 1 the saved room comes back.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>

namespace {

using namespace QuarnTest;

const char *const kGoldens = VANTREL_TEST_DATA_DIR "/fixtures/quarn/v5_amiga/";

class QuarnAmigaPlayOnX : public GameOnX {
protected:
	QuarnAmigaPlayOnX() : GameOnX("quarn-amiga-play-x", "vantrel-amiga-play-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		// As written: its boot script starts the song before it sets the room up.
		ASSERT_NO_FATAL_FAILURE(writeGame(exampleDescription("v5_amiga.txt")));
		_target = "monkey2";
		// The program's own save message and quit key.
		std::ofstream(_root + "/vantrel.ini") << "[vantrel]\noriginal_gui=false\n";
		for (const char *file : {"boot_ego.ppm", "pickup_ego.ppm", "look_at_shell.ppm"}) {
			RGBPicture golden;
			std::string error;
			ASSERT_TRUE(readPPM(std::string(kGoldens) + file, golden, &error)) << error;
			_goldens.push_back(scaledForWindow(golden, kFactor));
		}
		// The line is printed in the band above the room area, which does not cycle: the band
		// of "look at" with it, and the band without it, all of the band's colour.
		const RGBPicture &lookedAt = _goldens[2];
		_bandWithLine = cropped(lookedAt, 0, 0, lookedAt.width, kBandRows * kFactor);
		_bandWithoutLine = _bandWithLine;
		for (size_t i = 0; i < _bandWithoutLine.rgb.size(); ++i)
			_bandWithoutLine.rgb[i] = lookedAt.rgb[i % 3];
	}

	// The Amiga release as a user starts it, with the script trace the test follows.
	static std::vector<std::string> amiga(const std::vector<std::string> &options = {}) {
		std::vector<std::string> all = {"--debugflags=SCRIPTS", "--platform=amiga"};
		all.insert(all.end(), options.begin(), options.end());
		return all;
	}
	StartupTest::ChildResult play(const std::function<void(const std::string &, pid_t)> &watch) {
		return GameOnX::play(watch, amiga());
	}
	void clickGamePixel(int x, int y) {
		xdo("mousemove --window " + _window + " " + std::to_string(x * kFactor + 1) + " " +
		    std::to_string(y * kFactor + 1) + " click 1");
	}
	void pointerAway() {
		xdo("mousemove --window " + _window + " " + std::to_string(GameWindow::kPointerX) + " " +
		    std::to_string(GameWindow::kPointerY));
	}
	// Pictures until the part from screen row `top` is `want`; the last difference, "" on a match.
	std::string shows(const RGBPicture &want, int top, RGBPicture &got) {
		pointerAway();
		std::string last = "no picture";
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline) {
			if (!shot(got))
				continue;
			last =
			    firstDifference(cropped(got, 0, top * kFactor, want.width, want.height), want, kWindowChannelTolerance);
			if (last.empty())
				break;
		}
		return last;
	}
	// Pictures until the room area is no longer `was`; "" then.
	std::string roomAreaLeaves(const RGBPicture &was) {
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline) {
			RGBPicture got;
			if (shot(got) &&
			    !firstDifference(cropped(got, 0, 16 * kFactor, was.width, was.height), was, kWindowChannelTolerance)
			         .empty())
				return "";
		}
		return "the room area stayed as it was";
	}

	static const int kBandRows = 16;
	std::vector<RGBPicture> _goldens; // boot, picked up, looked at
	RGBPicture _bandWithLine, _bandWithoutLine;
};

TEST_F(QuarnAmigaPlayOnX, TheRoomVerbsLineSongSaveAndLoadPlayAsTheGoldens) {
	_audioFile = _root + "/out.raw";
	const RGBPicture &boot = _goldens[0], &pickedUp = _goldens[1];
	int step = 0;
	size_t mark = 0;
	std::string room = "not reached", lineUp = "not reached", lineGone = "not reached", shellGone = "not reached",
	            walked = "not reached";
	RGBPicture got;
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			if (!findWindow()) {
				kill(pid, SIGTERM);
				return;
			}
			room = shows(boot, 16, got);
			mark = out.size();
			clickGamePixel(176, 170); // "Look at"
		} else if (step == 1 && has(out, "runScript(Global-2)", mark)) {
			++step;
			mark = out.size();
			clickGamePixel(208, 132); // the shell
		} else if (step == 2 && has(out, "runScript(Global-3)", mark)) {
			++step;
			lineUp = shows(_bandWithLine, 0, got);
			lineGone = shows(_bandWithoutLine, 0, got);
			mark = out.size();
			clickGamePixel(100, 170); // "Pick up"
		} else if (step == 3 && has(out, "runScript(Global-2)", mark)) {
			++step;
			mark = out.size();
			clickGamePixel(208, 132); // the shell
		} else if (step == 4 && has(out, "runScript(Global-3)", mark)) {
			++step;
			shellGone = shows(pickedUp, 16, got);
			key("alt+1");
		} else if (step == 5 && has(out, "Timed message closed", out.find("State saved as 'monkey2.s01'"))) {
			++step;
			mark = out.size();
			clickGamePixel(16, 170); // "Walk to"
		} else if (step == 6 && has(out, "runScript(Global-2)", mark)) {
			++step;
			clickGamePixel(60, 140); // the sand, left of the ego
			walked = roomAreaLeaves(pickedUp);
			key("alt+x");
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(room, "") << "the room area after the boot";
	EXPECT_EQ(lineUp, "") << "the shell's line over the room";
	EXPECT_EQ(lineGone, "") << "the line is taken away";
	EXPECT_EQ(shellGone, "") << "the shell is picked up";
	EXPECT_EQ(walked, "") << "the ego walks";
	ASSERT_EQ(step, 7) << r.out;
	EXPECT_EQ(r.status, 0) << "Alt+X ends the program\n" << r.out;
	const std::vector<int16_t> left = diskOutputLeft(_audioFile);
	EXPECT_TRUE(std::any_of(left.begin(), left.end(), [](int16_t s) { return s != 0; }))
	    << "the song is heard: " << left.size() << " samples";

	// Started with the slot, the program loads it in place of the boot.
	const std::string loaded = startedUntil(
	    "State loaded from 'monkey2.s01'", amiga({"-x", "1"}),
	    [&](pid_t pid) {
		    const std::string back = shows(pickedUp, 16, got);
		    kill(pid, SIGTERM);
		    return back;
	    },
	    r);
	EXPECT_EQ(loaded, "") << "-x 1 loads the slot and shows the room without the shell\n" << r.out;
}

} // namespace

#endif

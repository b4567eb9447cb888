// The real program under a virtual X server plays v5_play as the Macintosh release (its
// executable beside it), started as --add makes its target, with the settings as they come: the
// games' own interface, the picture smoothed and gamma corrected. The top band and room area show
// as the reference renderer's golden of the Macintosh screen draws them, "Look at" the shell puts
// its line up in the band above the room and takes it away, "Pick up" takes the shell out of the
// room and starts a score on the executable's sampled instrument (silence before it on SDL's disk
// audio driver, heard after), Alt+1 saves, a click on the sand walks the ego off its place, and
// Alt+Q asks the interface's question, whose Return ends the program with 0; started again with
// "-x 1" the saved room comes back.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace QuarnTest;

// Game pixels; the game's screen row y shows on the Macintosh screen's rows 2 × (y + 20).
struct Area {
	int x, y, w, h;
};
const int kMacWidth = 640, kMacRowOffset = 20;
const int kWalkVerbX = 16, kPickUpVerbX = 96, kLookAtVerbX = 176, kVerbY = 170, kShellX = 208, kShellY = 132,
          kSandX = 60, kSandY = 136;
// The goldens' part: the top band and the room area; the band alone; what the ego covers where
// the boot put it.
const Area kScreen = {0, 0, 320, 160}, kBand = {0, 0, 320, 16}, kEgoAtBoot = {148, 112, 24, 28};

class QuarnMacPlayOnX : public GameOnX {
protected:
	QuarnMacPlayOnX() : GameOnX("quarn-mac-play-x", "vantrel-mac-play-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		// v5_play with the writer's executable and font, as the examples' page has the user add
		// them; "Pick up" starts the score.
		const std::string description =
		    editedDescription(exampleDescription("v5_play.txt"),
		                      {{"gid=11 version=5 platform=pc", "gid=11 version=5 platform=pc features=mac_executable "
		                                                        "macfont=mac_font.bdf"}});
		ASSERT_FALSE(description.empty()) << "v5_play's game line has changed";
		ASSERT_NO_FATAL_FAILURE(writeGame(description));
		// The target as --add writes it for the copy with its Macintosh application.
		_target = "monkey-mac";
		std::ofstream(_root + "/vantrel.ini")
		    << "[vantrel]\n\n[monkey-mac]\nengineid=quarn\ngameid=monkey\nextra=Mac\nplatform=macintosh\n";
		ASSERT_NO_FATAL_FAILURE(goldens());
	}

	// The goldens of the manifest, drawn into the test's folder.
	void goldens() {
		const std::string manifest = _root + "/manifest.json";
		ASSERT_EQ(TestSupport::runTool("cp " VANTREL_TEST_DATA_DIR "/fixtures/quarn/v5_mac/manifest.json " +
		                               TestSupport::shellQuote(manifest)),
		          0);
		ASSERT_EQ(TestSupport::runTool("python3 " VANTREL_SOURCE_DIR "/devtools/quarn-testgame/render.py goldens " +
		                               TestSupport::shellQuote(std::string(QUARN_TESTGAME_GAMES_DIR) + "/v5_play.txt") +
		                               " " + TestSupport::shellQuote(manifest)),
		          0);
		const std::pair<const char *, RGBPicture *> files[] = {
		    {"boot_ego.ppm", &_boot}, {"look_at_shell.ppm", &_lookedAt}, {"pickup_ego.ppm", &_pickedUp}};
		for (const auto &file : files) {
			std::string error;
			RGBPicture golden;
			ASSERT_TRUE(readPPM(_root + "/" + file.first, golden, &error)) << error;
			// At the Macintosh screen's own size, through the window's 16-bit surface.
			*file.second = scaledForWindow(golden, 1);
		}
	}

	// The window's picture at the Macintosh screen's resolution.
	static RGBPicture mac(const RGBPicture &window) { return unscaled(window, kMacWidth); }
	// Whether the Macintosh screen's area a (game pixels) is the golden's.
	static bool shows(const RGBPicture &window, const RGBPicture &golden, const Area &a) {
		return alike(cropped(mac(window), 2 * a.x, 2 * (a.y + kMacRowOffset), 2 * a.w, 2 * a.h),
		             cropped(golden, 2 * a.x, 2 * a.y, 2 * a.w, 2 * a.h));
	}
	// The window's pixels a game pixel, from its picture.
	int scale() {
		RGBPicture p;
		return shot(p) && p.width >= 2 * kMacWidth ? 2 * p.width / kMacWidth : 2;
	}
	// The pointer on the middle of a game pixel, and a click.
	void click(int x, int y) {
		const int s = _scale;
		xdo("mousemove --window " + _window + " " + std::to_string(x * s + s / 2) + " " +
		    std::to_string((y + kMacRowOffset) * s + s / 2) + " click 1");
	}
	// The pointer below the game's picture, away from the bar at the top.
	void pointerAway() {
		xdo("mousemove --window " + _window + " 20 " + std::to_string((200 + kMacRowOffset + 10) * _scale));
	}
	std::string seen(const char *what, const std::function<bool(const RGBPicture &)> &wanted,
	                 const std::function<void()> &act = nullptr) {
		return GameOnX::seen(what, wanted, act, [this] { pointerAway(); });
	}
	void sentence(int verbX, int objectX, int objectY) {
		click(verbX, kVerbY);
		click(objectX, objectY);
	}
	// Alt+Q once the game plays; the question's window at (150, 120) of the Macintosh screen, 40
	// rows further down on the taller screen, its inner area 6 pixels in: white once it is up,
	// and Return before that would go to the game. "" once Return is sent.
	std::string answerTheQuestion() {
		RGBPicture got;
		if (!actUntil(
		        [](const RGBPicture &p) {
			        const RGBPicture m = mac(p);
			        const size_t at = ((size_t)(120 + 40 + 10) * m.width + 160) * 3;
			        return at + 2 < m.rgb.size() && m.rgb[at] > 240 && m.rgb[at + 1] > 240 && m.rgb[at + 2] > 240;
		        },
		        got, [&] { key("alt+q"); }))
			return "the question did not show";
		key("Return");
		return "";
	}

	RGBPicture _boot, _lookedAt, _pickedUp;
	int _scale = 4;
};

TEST_F(QuarnMacPlayOnX, WalksTalksTakesPlaysSavesLoadsAndQuits) {
	_audioFile = _root + "/sound.raw";
	std::string booted = "not reached", lineShown = "not reached", lineGone = "not reached", taken = "not reached",
	            walked = "not reached", asked = "not reached";
	off_t beforeSong = 0;
	int step = 0;
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			if (!findWindow()) {
				kill(pid, SIGTERM);
				return;
			}
			_scale = scale();
			booted = seen("boot", [&](const RGBPicture &p) { return shows(p, _boot, kScreen); });
			lineShown = seen(
			    "line-shown", [&](const RGBPicture &p) { return shows(p, _lookedAt, kBand); },
			    [&] { sentence(kLookAtVerbX, kShellX, kShellY); });
			lineGone = seen("line-gone", [&](const RGBPicture &p) { return shows(p, _boot, kBand); });
			beforeSong = audioBytes();
			taken = seen(
			    "taken", [&](const RGBPicture &p) { return shows(p, _pickedUp, kScreen); },
			    [&] { sentence(kPickUpVerbX, kShellX, kShellY); });
			key("alt+1");
		} else if (step == 1 && has(out, "State saved as 'monkey-mac.s01'")) {
			++step;
			walked = seen(
			    "walked", [&](const RGBPicture &p) { return !shows(p, _pickedUp, kEgoAtBoot); },
			    [&] { sentence(kWalkVerbX, kSandX, kSandY); });
			asked = answerTheQuestion();
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(booted, "") << "the band and the room as the boot leaves them, smoothed and gamma corrected";
	EXPECT_EQ(lineShown, "") << "the shell's line in the band";
	EXPECT_EQ(lineGone, "") << "the line goes";
	EXPECT_EQ(taken, "") << "the shell is picked up";
	EXPECT_EQ(walked, "") << "the ego walks off its place";
	EXPECT_EQ(asked, "");
	ASSERT_EQ(step, 2) << r.out;
	EXPECT_EQ(r.status, 0) << "Alt+Q and Return end the program\n" << r.out;

	EXPECT_EQ(silentThenHeard(beforeSong), "") << "the score starts once the shell is picked up";

	// The second run loads slot 1 as it starts: the room without the shell, the ego where it stood.
	asked = "not reached";
	const std::string loaded = startedUntil(
	    "State loaded from 'monkey-mac.s01'", {"-x", "1"},
	    [&](pid_t) {
		    _scale = scale();
		    const std::string back = seen("loaded", [&](const RGBPicture &p) { return shows(p, _pickedUp, kScreen); });
		    asked = answerTheQuestion();
		    return back;
	    },
	    r);
	EXPECT_EQ(loaded, "") << "-x 1 loads the slot and the saved picture comes back\n" << r.out;
	EXPECT_EQ(asked, "");
	EXPECT_EQ(r.status, 0) << r.out;
}

} // namespace

#endif

// The real program under a virtual X server opens the main menu over the written v5_play: F5
// shows it, About opens the about box whose text scrolls (two pictures differ), "v" opens the
// volleyball game, Escape closes the game and a second Escape the about box, the menu is there
// again and Resume gives the game back; F5 and Quit then end the program with status 0.
#ifdef VANTREL_PROGRAM

#include "game_folder.h"
#include "ppm.h"
#include "support/outside_tool.h"
#include "support/xvfb_session.h"
#include "test/base/startup_support.h"
#include "window_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <sys/stat.h>

namespace {

using namespace QuarnTest;

const char *const kWindowClass = "vantrel-menu-test";
const int kDeadlineSeconds = 60; // for a picture; generous on a loaded machine

bool has(const std::string &text, const std::string &part) {
	return text.find(part) != std::string::npos;
}

class QuarnMainMenuOnX : public testing::Test {
protected:
	void SetUp() override {
		_x.reset(new TestSupport::XvfbSession(96, 1280, 1024));
		QUARN_REQUIRE_WINDOW_SESSION(*_x);
		char tmpl[] = "/tmp/quarn-menu-x-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		_root = tmpl;
		for (const char *dir : {"/home", "/config", "/data", "/cache", "/saves"})
			ASSERT_EQ(mkdir((_root + dir).c_str(), 0755), 0) << dir;
		std::string error;
		_game = writeGameFolder(exampleDescription("v5_play.txt"), "quarn-menu-x", &error, QUARN_TESTGAME_GAMES_DIR);
		ASSERT_FALSE(_game.empty()) << error;
	}
	void TearDown() override {
		if (getenv("VANTREL_KEEP_SHOTS"))
			return;
		for (const std::string &dir : {_root, _game})
			if (!dir.empty())
				TestSupport::runTool("rm -rf " + TestSupport::shellQuote(dir));
	}

	StartupTest::ChildResult play(const std::function<void(const std::string &, pid_t)> &watch) {
		_window.clear();
		const std::string root = _root, game = _game, display = _x->display();
		auto start = [root, game, display]() {
			std::vector<std::string> env = {"HOME=" + root + "/home",
			                                "XDG_CONFIG_HOME=" + root + "/config",
			                                "XDG_DATA_HOME=" + root + "/data",
			                                "XDG_CACHE_HOME=" + root + "/cache",
			                                "DISPLAY=" + display,
			                                "SDL_VIDEODRIVER=x11",
			                                "SDL_AUDIODRIVER=dummy",
			                                std::string("SDL_VIDEO_X11_WMCLASS=") + kWindowClass,
			                                "LP_NUM_THREADS=0",
			                                "PATH=/usr/bin:/bin",
			                                "ASAN_OPTIONS=detect_leaks=0"};
			std::vector<std::string> args = {"timeout",
			                                 "150",
			                                 VANTREL_PROGRAM,
			                                 "-d1",
			                                 "--config=" + root + "/vantrel.ini",
			                                 "--savepath=" + root + "/saves",
			                                 "--path=" + game,
			                                 "--scaler=normal",
			                                 "--scale-factor=2",
			                                 "--no-aspect-ratio",
			                                 "monkey"};
			StartupTest::execProgram("/usr/bin/timeout", args, env);
		};
		return StartupTest::runInChildWatched(start, watch);
	}

	bool findWindow() {
		std::string out;
		if (_x->run("timeout 30 xdotool search --sync --onlyvisible --class " + std::string(kWindowClass), &out) != 0)
			return false;
		std::istringstream ids(out);
		return (bool)(ids >> _window);
	}
	void key(const std::string &keys) { _x->run("xdotool windowactivate --sync " + _window + " key " + keys); }
	bool shot(RGBPicture &got) {
		const std::string file = _root + "/shot.ppm";
		std::string error;
		// import may hang on a busy X server: it is given up, and the caller tries again.
		return _x->run("timeout 30 import -window " + _window + " -depth 8 ppm:" + TestSupport::shellQuote(file)) ==
		           0 &&
		       readPPM(file, got, &error);
	}
	static bool alike(const RGBPicture &a, const RGBPicture &b) {
		return firstDifference(a, b, kWindowChannelTolerance).empty();
	}
	// Pictures until one differs from every picture of `away`; "" when one did, into `got`.
	std::string pictureLeaves(const std::vector<const RGBPicture *> &away, RGBPicture &got) {
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline) {
			if (!shot(got))
				continue;
			bool fresh = true;
			for (const RGBPicture *picture : away)
				fresh = fresh && !alike(got, *picture);
			if (fresh)
				return "";
		}
		return "the window did not change";
	}
	// Pictures until two in a row are alike and differ from `before`; "" then, into `got`.
	std::string pictureSettles(const RGBPicture &before, RGBPicture &got) {
		RGBPicture previous;
		bool havePrevious = false;
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline) {
			if (!shot(got))
				continue;
			if (!alike(got, before) && havePrevious && alike(got, previous))
				return "";
			previous = got;
			havePrevious = true;
		}
		return "the window did not settle";
	}
	// Pictures until one is `want` again; the last difference, "" on a match.
	std::string pictureReturnsTo(const RGBPicture &want) {
		std::string last = "no picture";
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline) {
			RGBPicture got;
			if (!shot(got))
				continue;
			last = firstDifference(got, want, kWindowChannelTolerance);
			if (last.empty())
				break;
		}
		return last;
	}

	std::unique_ptr<TestSupport::XvfbSession> _x;
	std::string _root, _game, _window;
};

TEST_F(QuarnMainMenuOnX, F5AboutScrollsTheGameOpensAndQuitEndsTheProgram) {
	bool started = false;
	std::string menuShown = "not reached", aboutShown = "not reached", aboutScrolls = "not reached",
	            gameShown = "not reached", menuBack = "not reached", resumed = "not reached", menuAgain = "not reached";
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (started || !has(out, "Loading room 1"))
			return;
		started = true;
		RGBPicture game, menu, about, scrolled, volley, again;
		if (!findWindow() || !shot(game)) {
			kill(pid, SIGTERM);
			return;
		}
		key("F5");
		menuShown = pictureSettles(game, menu);
		key("a");
		aboutShown = pictureLeaves({&game, &menu}, about);
		// After its pause the text moves a pixel every 60 ms.
		aboutScrolls = pictureLeaves({&game, &menu, &about}, scrolled);
		key("v");
		gameShown = pictureLeaves({&game, &menu, &about, &scrolled}, volley);
		key("Escape");
		key("Escape");
		menuBack = pictureReturnsTo(menu);
		key("p");
		resumed = pictureReturnsTo(game);
		// The game behind it may have moved on: the menu is a new picture over it.
		key("F5");
		menuAgain = pictureSettles(game, again);
		key("q");
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(menuShown, "") << "F5 opens the menu";
	EXPECT_EQ(aboutShown, "") << "About opens the about box";
	EXPECT_EQ(aboutScrolls, "") << "its text scrolls";
	EXPECT_EQ(gameShown, "") << "v opens the game";
	EXPECT_EQ(menuBack, "") << "two Escapes close the game and the about box";
	EXPECT_EQ(resumed, "") << "Resume gives the game back";
	EXPECT_EQ(menuAgain, "") << "F5 opens the menu again";
	EXPECT_EQ(r.status, 0) << "Quit ends the program\n" << r.out;
}

} // namespace

#endif

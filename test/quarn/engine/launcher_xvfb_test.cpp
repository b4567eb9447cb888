// The real program under a virtual X server, started without a target on a configuration
// that holds the written v5_play, a target whose folder was deleted and an add-on of v5_play:
// the launcher shows, Return starts the last selected v5_play, the main menu's Return to
// Launcher comes back to the launcher, and Escape there ends the program with status 0 and
// "lastselectedgame" written.
#ifdef VANTREL_PROGRAM

#include "game_on_x.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace QuarnTest;

const char *const kWindowClass = "vantrel-launcher-test";

class QuarnLauncherOnX : public GameOnX {
protected:
	QuarnLauncherOnX() : GameOnX("quarn-launcher-x", kWindowClass) {}

	void writeConfig() {
		std::ofstream(_root + "/vantrel.ini")
		    << "[vantrel]\nlastselectedgame=v5play\n"
		    << "[v5play]\nengineid=quarn\ngameid=monkey\ndescription=V5 Play\npath=" << _game << "\n"
		    << "[zeta]\nengineid=quarn\ngameid=monkey\ndescription=Zeta\npath=" << _root << "/deleted\n"
		    << "[v5play-extra]\nengineid=quarn\ngameid=monkey\n"
		       "description=V5 Play extra\nparent=v5play\npath="
		    << _game << "\n";
	}
	std::string config() {
		std::ifstream in(_root + "/vantrel.ini");
		return std::string(std::istreambuf_iterator<char>(in), {});
	}
	// The program without a target, as a user starts it.
	StartupTest::ChildResult launch(const std::function<void(const std::string &, pid_t)> &watch) {
		_window.clear();
		const std::string root = _root, display = _x->display();
		auto start = [root, display]() {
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
			                                 "--scaler=normal",
			                                 "--scale-factor=2",
			                                 "--no-aspect-ratio"};
			StartupTest::execProgram("/usr/bin/timeout", args, env);
		};
		return StartupTest::runInChildWatched(start, watch);
	}
};

TEST_F(QuarnLauncherOnX, ReturnStartsTheGameItsMenuComesBackAndEscapeEndsTheProgram) {
	writeConfig();
	bool started = false;
	std::string launcherShown = "not reached", gameShown = "not reached", menuShown = "not reached",
	            launcherBack = "not reached";
	StartupTest::ChildResult r = launch([&](const std::string &, pid_t pid) {
		if (started)
			return;
		started = true;
		RGBPicture blank, launcher, game, menu, back;
		if (!findWindow()) {
			kill(pid, SIGTERM);
			return;
		}
		shot(blank);
		launcherShown = pictureSettles(blank, launcher);
		key("Return");
		gameShown = pictureLeaves({&launcher}, game);
		// The splash and the room follow: the menu is opened over whatever shows then.
		RGBPicture room;
		if (pictureSettles(launcher, room).empty())
			game = room;
		key("F5");
		menuShown = pictureSettles(game, menu, "F5");
		key("r");
		launcherBack = pictureLeaves({&game, &menu}, back, "r");
		key("Escape");
		Resend again{*this, "Escape"};
		for (int i = 0; i < 2 && kill(pid, 0) == 0; ++i) {
			sleep(5);
			again();
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(launcherShown, "") << "the launcher shows";
	EXPECT_EQ(gameShown, "") << "Return starts the game";
	EXPECT_EQ(menuShown, "") << "F5 opens the main menu";
	EXPECT_EQ(launcherBack, "") << "Return to Launcher leaves the game";
	EXPECT_TRUE(has(r.out, "User picked target 'v5play'")) << r.out;
	EXPECT_EQ(r.status, 0) << "Escape in the launcher ends the program\n" << r.out;
	EXPECT_TRUE(has(config(), "lastselectedgame=v5play")) << config();
	EXPECT_TRUE(has(config(), "[zeta]")) << "a target whose folder is gone stays listed";
}

} // namespace

#endif

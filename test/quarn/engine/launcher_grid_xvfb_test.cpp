// The real program under a virtual X server in the grid test theme with the grid form asked
// for: the launcher shows the targets as cells with their flags, a click on a cell opens the
// tray under it, and the tray's Play starts the game.
#ifdef VANTREL_PROGRAM

#include "game_on_x.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

using namespace QuarnTest;

const char *const kWindowClass = "vantrel-launcher-grid-test";

// A pixel close to a colour: at most this far in every channel.
bool near(const uint8_t *p, int r, int g, int b, int tolerance = 16) {
	return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

// The middle of the pixels of a colour, when at least `least` of them show.
bool findColour(const RGBPicture &p, int r, int g, int b, int least, int &x, int &y) {
	long sx = 0, sy = 0, n = 0;
	for (int j = 0; j < p.height; ++j)
		for (int i = 0; i < p.width; ++i)
			if (near(&p.rgb[((size_t)j * p.width + i) * 3], r, g, b)) {
				sx += i;
				sy += j;
				++n;
			}
	if (n < least)
		return false;
	x = (int)(sx / n);
	y = (int)(sy / n);
	return true;
}

class QuarnLauncherGridOnX : public GameOnX {
protected:
	QuarnLauncherGridOnX() : GameOnX("quarn-launcher-grid-x", kWindowClass) {}

	StartupTest::ChildResult launch(const std::function<void(const std::string &, pid_t)> &watch) {
		std::ofstream(_root + "/vantrel.ini")
		    << "[vantrel]\ngui_launcher_chooser=grid\niconspath=" << VANTREL_DISTS << "\n"
		    << "[v5play]\nengineid=quarn\ngameid=monkey\ndescription=V5 Play\nlanguage=fr\npath=" << _game << "\n";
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
			                                 std::string("--themepath=") + GRID_THEME_FIXTURES,
			                                 "--gui-theme=gridtest-unpacked",
			                                 "--scaler=normal",
			                                 "--scale-factor=2",
			                                 "--no-aspect-ratio"};
			StartupTest::execProgram("/usr/bin/timeout", args, env);
		};
		return StartupTest::runInChildWatched(start, watch);
	}
	void click(int x, int y) {
		xdo("mousemove --window " + _window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
	}
	void moveTo(int x, int y) {
		xdo("mousemove --window " + _window + " " + std::to_string(x) + " " + std::to_string(y));
	}
	// Pictures until one shows the colour; its middle then.
	bool colourShows(int r, int g, int b, int least, int &x, int &y, RGBPicture &got) {
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline)
			if (shot(got) && findColour(got, r, g, b, least, x, y))
				return true;
		return false;
	}
};

TEST_F(QuarnLauncherGridOnX, ACellShowsItsFlagAClickOpensTheTrayAndPlayStartsTheGame) {
	bool started = false, flagShown = false, trayShown = false;
	StartupTest::ChildResult r = launch([&](const std::string &, pid_t pid) {
		if (started)
			return;
		started = true;
		if (!findWindow()) {
			kill(pid, SIGTERM);
			return;
		}
		RGBPicture grid, tray;
		// The French flag's blue stripe marks the cell's top right corner.
		int fx = 0, fy = 0;
		flagShown = colourShows(0x00, 0x24, 0x7b, 20, fx, fy, grid);
		if (!flagShown) {
			kill(pid, SIGTERM);
			return;
		}
		// Into the cell's picture, left of and below the flag, then a click.
		moveTo(fx - 30, fy + 40);
		click(fx - 30, fy + 40);
		// The tray's Play picture is green.
		int px = 0, py = 0;
		trayShown = colourShows(0x2f, 0x7d, 0x32, 20, px, py, tray);
		if (!trayShown) {
			kill(pid, SIGTERM);
			return;
		}
		click(px, py);
		for (int i = 0; i < 30 && kill(pid, 0) == 0; ++i)
			sleep(1);
		kill(pid, SIGTERM);
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_TRUE(flagShown) << "the cell shows its flag\n" << r.out;
	EXPECT_TRUE(trayShown) << "a click opens the tray";
	EXPECT_TRUE(has(r.out, "User picked target 'v5play'")) << r.out;
}

} // namespace

#endif

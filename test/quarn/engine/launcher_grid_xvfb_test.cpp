// The real program under a virtual X server in the grid test theme with the grid form asked
// for: the launcher shows the targets as cells with their flags, a click on a cell opens the
// tray under it, and the tray's Play starts the game. A second run drags nothing: a click at
// the slider's right end stores 12 icons a row and the cells shrink, and the list switch
// brings the list form, which the program keeps when it ends.
#ifdef VANTREL_PROGRAM

#include "game_on_x.h"
#include "gui/support/gui_test_kit.h"

#include "common/config-manager.h"
#include "gui/gui-manager.h"
#include "gui/launcher.h"
#include "gui/theme-engine.h"
#include "gui/widget.h"

#include <gtest/gtest.h>

#include <iterator>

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

int countColour(const RGBPicture &p, int r, int g, int b) {
	int n = 0;
	for (size_t i = 0; i + 2 < p.rgb.size(); i += 3)
		n += near(&p.rgb[i], r, g, b);
	return n;
}

// The French flag's blue stripe.
const int kBlue[3] = {0x00, 0x24, 0x7b};

struct Place {
	int x = 0, y = 0, w = 0, h = 0;
};

// Where the grid test theme lays out a widget of the grid launcher in the 640x400 window.
Place gridLauncherPlace(const char *name) {
	TestSupport::GuiRig rig(640, 400);
	ConfMan.set("themepath", GRID_THEME_FIXTURES, Common::ConfigManager::kTransientDomain);
	Place at;
	if (g_gui.loadNewTheme("gridtest-unpacked", GUI::ThemeEngine::kGfxStandard)) {
		GUI::LauncherGrid launcher;
		launcher.reflowLayout();
		if (const GUI::Widget *w = launcher.findWidget(name))
			at = Place{w->getAbsX(), w->getAbsY(), w->getWidth(), w->getHeight()};
	}
	ConfMan.removeKey("themepath", Common::ConfigManager::kTransientDomain);
	return at;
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

TEST_F(QuarnLauncherGridOnX, TheSliderStoresTheRowAndReflowsAndTheListSwitchBringsTheList) {
	const Place slider = gridLauncherPlace("LauncherGrid.GridItemsPerRow");
	const Place list = gridLauncherPlace("LauncherGrid.ListSwitch");
	ASSERT_GT(slider.w, 0);
	ASSERT_GT(list.w, 0);
	auto config = [&] {
		std::ifstream in(_root + "/vantrel.ini");
		return std::string(std::istreambuf_iterator<char>(in), {});
	};
	bool started = false;
	std::string step = "not started";
	int flagBefore = 0, flagAfter = 0;
	StartupTest::ChildResult r = launch([&](const std::string &, pid_t pid) {
		if (started)
			return;
		started = true;
		step = "the window";
		if (!findWindow()) {
			kill(pid, SIGTERM);
			return;
		}
		RGBPicture p;
		int fx = 0, fy = 0;
		step = "the flag";
		if (!colourShows(kBlue[0], kBlue[1], kBlue[2], 20, fx, fy, p)) {
			kill(pid, SIGTERM);
			return;
		}
		flagBefore = countColour(p, kBlue[0], kBlue[1], kBlue[2]);
		// The slider's right end is its largest value.
		step = "the slider";
		click(slider.x + slider.w - 2, slider.y + slider.h / 2);
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (!has(config(), "grid_items_per_row=12") && std::chrono::steady_clock::now() < deadline)
			usleep(100 * 1000);
		if (!has(config(), "grid_items_per_row=12")) {
			kill(pid, SIGTERM);
			return;
		}
		step = "the smaller cells";
		while (std::chrono::steady_clock::now() < deadline) {
			if (!shot(p))
				continue;
			flagAfter = countColour(p, kBlue[0], kBlue[1], kBlue[2]);
			if (flagAfter > 0 && flagAfter < flagBefore / 2)
				break;
		}
		if (!(flagAfter > 0 && flagAfter < flagBefore / 2)) {
			kill(pid, SIGTERM);
			return;
		}
		// The list form has no flags.
		step = "the list";
		click(list.x + list.w / 2, list.y + list.h / 2);
		while (std::chrono::steady_clock::now() < deadline)
			if (shot(p) && countColour(p, kBlue[0], kBlue[1], kBlue[2]) == 0)
				break;
		if (countColour(p, kBlue[0], kBlue[1], kBlue[2]) != 0) {
			kill(pid, SIGTERM);
			return;
		}
		step = "";
		key("Escape");
		for (int i = 0; i < 30 && kill(pid, 0) == 0; ++i)
			sleep(1);
		kill(pid, SIGTERM);
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(step, "") << "flag " << flagBefore << " then " << flagAfter << "\n" << r.out;
	EXPECT_TRUE(has(config(), "gui_launcher_chooser=list")) << config();
}

} // namespace

#endif

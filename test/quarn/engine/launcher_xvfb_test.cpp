// The real program under a virtual X server, started without a target on a configuration
// that holds the written v5_play, a target whose folder was deleted and an add-on of v5_play:
// the launcher shows, Return starts the last selected v5_play, the main menu's Return to
// Launcher comes back to the launcher, and Escape there ends the program with status 0 and
// "lastselectedgame" written. A second run uses the launcher with the mouse: the search
// filter, grouping, Add Game, Mass Add over a tree with a symlink loop, and removing two
// Ctrl-clicked targets, judged from the configuration file and the window's pictures. A third
// renames a target in its options (after "vantrel" was refused), cancels a change there, and
// stores a larger GUI scale from the global options, which lays the launcher out again, the
// run's own save folder left out of the file. A fourth changes the engine's own box in a
// game's options and finds it stored; a fifth switches autosave on over a save in the autosave
// slot and moves it. Two more pick a save folder the program cannot write, which is refused,
// and apply a theme that cannot be loaded, which is rolled back in the GUI's language.
#ifdef VANTREL_PROGRAM

#include "game_on_x.h"
#include "gui/support/gui_test_kit.h"

#include "gui/browser.h"
#include "gui/launcher.h"
#include "gui/theme-eval.h"
#include "gui/widgets/edittext.h"
#include "gui/widgets/list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace QuarnTest;

const char *const kWindowClass = "vantrel-launcher-test";

class QuarnLauncherOnX : public GameOnX {
protected:
	QuarnLauncherOnX() : GameOnX("quarn-launcher-x", kWindowClass) {}

	void writeConfig(const std::string &v5playExtra = "") {
		std::ofstream(_root + "/vantrel.ini")
		    << "[vantrel]\nlastselectedgame=v5play\n"
		    << "[v5play]\nengineid=quarn\ngameid=monkey\ndescription=V5 Play\n"
		    << v5playExtra << "path=" << _game << "\n"
		    << "[zeta]\nengineid=quarn\ngameid=monkey\ndescription=Zeta\npath=" << _root << "/zeta\n"
		    << "[v5play-extra]\nengineid=quarn\ngameid=monkey\n"
		       "description=V5 Play extra\nparent=v5play\npath="
		    << _game << "\n";
	}
	std::string config() {
		std::ifstream in(_root + "/vantrel.ini");
		return std::string(std::istreambuf_iterator<char>(in), {});
	}
	// The window's coordinates of the launcher's widgets at 640x400 in the built-in theme.
	void click(int x, int y, const char *modifier = nullptr) {
		const std::string at = "mousemove --window " + _window + " " + std::to_string(x) + " " + std::to_string(y);
		if (modifier)
			xdo(at + " keydown " + modifier + " click 1 keyup " + modifier);
		else
			xdo(at + " click 1");
	}
	void type(const std::string &text) {
		xdo("windowactivate --sync " + _window + " type --delay 30 " + TestSupport::shellQuote(text));
	}
	// Whether a part of a picture shows anything on the black background: a row's text.
	static bool lit(const RGBPicture &p, int x, int y, int w = 50, int h = 10) {
		const RGBPicture part = cropped(p, x, y, w, h);
		for (uint8_t c : part.rgb)
			if (c > 60)
				return true;
		return false;
	}
	// The launcher's list rows and the browser's and mass add's rows: the top of row n.
	static int listRow(int n) { return 76 + 12 * n; }
	int browserRow(int n) const { return _browser.firstRow + _browser.rowHeight * n; }
	static int massAddRow(int n) { return 96 + 12 * n; }
	// Where the built-in theme puts the file browser's path field and its first row in the
	// launcher's 640x400 window, read from a browser laid out by the same theme over a
	// launcher, whose game list it covers.
	struct BrowserPlaces {
		int pathX = 0, pathY = 0, firstRow = 0, rowHeight = 0;
	};
	static BrowserPlaces browserPlaces() {
		TestSupport::GuiRig rig(640, 400);
		GUI::LauncherSimple launcher("Launcher");
		launcher.reflowLayout();
		GUI::BrowserDialog browser(Common::U32String("Pick"), true);
		browser.reflowLayout();
		const GUI::EditTextWidget *path = browser.pathField();
		const GUI::ListWidget *list = browser.list();
		BrowserPlaces at;
		at.pathX = path->getAbsX() + path->getWidth() / 2;
		at.pathY = path->getAbsY() + path->getHeight() / 2;
		at.rowHeight = list->getRowHeight();
		at.firstRow = list->getAbsY() + rig.gui().xmlEval()->getVar("Globals.ListWidget.Padding.Top", 0);
		return at;
	}
	BrowserPlaces _browser = browserPlaces();
	// Pictures until one satisfies `want`; false at the deadline.
	bool pictureUntil(const std::function<bool(const RGBPicture &)> &want, RGBPicture &got) {
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline)
			if (shot(got) && want(got))
				return true;
		return false;
	}
	// The configuration file read until `want` holds of it; false at the deadline.
	bool configUntil(const std::function<bool(const std::string &)> &want) {
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline) {
			if (want(config()))
				return true;
			usleep(100 * 1000);
		}
		return false;
	}
	// The picture after an action, once it changed and settled; "" then.
	std::string after(const std::function<void()> &action, RGBPicture &got) {
		RGBPicture before;
		if (!pictureSettles(RGBPicture(), before).empty())
			return "no picture";
		action();
		return pictureSettles(before, got);
	}
	// Types a folder into the browser's path field and waits for its listing, at most three
	// entries, to show.
	bool browseTo(const std::string &folder) {
		click(_browser.pathX, _browser.pathY);
		std::string erase = "End";
		for (int i = 0; i < 120; ++i)
			erase += " BackSpace";
		key(erase);
		type(folder);
		key("Return");
		RGBPicture got;
		return pictureUntil(
		    [this](const RGBPicture &p) { return lit(p, 28, browserRow(0)) && !lit(p, 28, browserRow(3)); }, got);
	}
	void writeTestGame(const char *description, const std::string &folder) {
		ASSERT_EQ(TestSupport::runTool(TestSupport::shellQuote(QUARN_TESTGAME_PATH) + " " QUARN_TESTGAME_GAMES_DIR "/" +
		                               description + " " + TestSupport::shellQuote(folder) + " >/dev/null"),
		          0)
		    << description;
	}
	// The middle rows of the window, where a message box shows, the options dialog covers the
	// launcher's empty list and the pointer stays away.
	static const int kBoxTop = 160, kBoxHeight = 85;
	static RGBPicture box(const RGBPicture &q) { return cropped(q, 20, kBoxTop, 600, kBoxHeight); }
	static bool exists(const std::string &path) {
		struct stat st;
		return stat(path.c_str(), &st) == 0;
	}
	static int count(const std::string &text, const std::string &part) {
		int n = 0;
		for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
			++n;
		return n;
	}
	// A theme folder holding the French catalogue and a theme zip that the theme browser lists
	// (its THEMERC is sound) but that cannot be loaded (it holds no layout).
	void writeThemes() {
		const std::string themes = _root + "/themes", stage = _root + "/stage";
		ASSERT_EQ(mkdir(themes.c_str(), 0755), 0);
		ASSERT_EQ(mkdir(stage.c_str(), 0755), 0);
		std::ofstream(stage + "/THEMERC") << "[VANTREL_STX0.9.24:Broken]\n";
		ASSERT_EQ(TestSupport::runTool("cd " + TestSupport::shellQuote(stage) + " && zip -q " +
		                               TestSupport::shellQuote(themes + "/broken.zip") + " THEMERC"),
		          0);
		ASSERT_EQ(TestSupport::runTool(
		              "python3 " +
		              TestSupport::shellQuote(std::string(VANTREL_SOURCE_DIR) + "/devtools/create_translations.py") +
		              " -o " + TestSupport::shellQuote(themes + "/translations.dat") + " " +
		              TestSupport::shellQuote(std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/common/po/fr.po")),
		          0);
	}
	typedef std::vector<std::pair<const char *, std::function<bool()>>> Steps;
	struct Walk {
		StartupTest::ChildResult run;
		std::string failed; // the first step that failed, "" when every one passed
	};
	// The launcher once its rows show, then the steps in order until one fails; the program is
	// ended after them.
	Walk walk(const Steps &steps) {
		Walk w;
		w.run = launch([&](const std::string &, pid_t pid) {
			if (!_window.empty())
				return;
			if (!findWindow()) {
				kill(pid, SIGTERM);
				return;
			}
			RGBPicture p;
			if (!pictureUntil([](const RGBPicture &q) { return lit(q, 18, listRow(2)); }, p))
				w.failed = "the launcher lists the targets";
			for (const auto &s : steps)
				if (w.failed.empty() && !s.second())
					w.failed = s.first;
			kill(pid, SIGTERM);
		});
		return w;
	}
	// The program without a target, as a user starts it.
	StartupTest::ChildResult launch(const std::function<void(const std::string &, pid_t)> &watch,
	                                const char *limit = "150") {
		_window.clear();
		const std::string root = _root, display = _x->display();
		auto start = [root, display, limit]() {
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
			                                 limit,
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
	// F5 opens the program's main menu, not the game's.
	writeConfig("original_gui=false\n");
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

TEST_F(QuarnLauncherOnX, FiltersGroupsAddsMassAddsAndRemovesWithTheMouse) {
	writeConfig();
	// Add Game finds three variants of this one, so the chooser opens.
	const std::string added = _root + "/added";
	writeTestGame("v6_room.txt", added);
	// Mass add: one game already configured, two new ones, and a loop back to the top.
	const std::string tree = _root + "/tree";
	ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
	ASSERT_EQ(mkdir((tree + "/sub").c_str(), 0755), 0);
	writeTestGame("v1_classic.txt", tree + "/zak");
	writeTestGame("v1_pictures.txt", tree + "/pictures");
	writeTestGame("v1_maniac.txt", tree + "/sub/maniac");
	ASSERT_EQ(symlink("..", (tree + "/sub/loop").c_str()), 0);
	std::ofstream(_root + "/vantrel.ini", std::ios::app)
	    << "[zak-v1]\nengineid=quarn\ngameid=zak\ndescription=Zak\npath=" << tree << "/zak\n";

	std::string failed;
	std::string afterMassAdd;
	StartupTest::ChildResult r = launch(
	    [&](const std::string &, pid_t pid) {
		    if (!_window.empty())
			    return;
		    if (!findWindow()) {
			    kill(pid, SIGTERM);
			    return;
		    }
		    RGBPicture p;
		    // Each step acts and says whether the window or the file answered; the first that
		    // did not ends the run.
		    const std::vector<std::pair<const char *, std::function<bool()>>> steps = {
		        // Rows: V5 Play, its add-on under it, Zak, Zeta.
		        {"the launcher lists four targets",
		         [&] { return pictureUntil([](const RGBPicture &q) { return lit(q, 18, listRow(3)); }, p); }},
		        {"the filter leaves out the target whose path holds zeta",
		         [&] {
			         click(165, 48);
			         type("engine:quarn !p:zeta");
			         return pictureUntil(
			             [](const RGBPicture &q) {
				             return lit(q, 18, listRow(0)) && lit(q, 18, listRow(2)) && !lit(q, 18, listRow(3));
			             },
			             p);
		         }},
		        {"clearing the filter lists all again",
		         [&] {
			         click(254, 48);
			         return pictureUntil([](const RGBPicture &q) { return lit(q, 18, listRow(3)); }, p);
		         }},
		        {"the group popup opens", [&] { return after([&] { click(466, 49); }, p).empty(); }},
		        {"grouping by engine is written",
		         [&] {
			         click(420, 73);
			         return configUntil([](const std::string &c) { return has(c, "grouping=engine"); });
		         }},
		        {"the header click closes the group",
		         [&] {
			         click(150, 81);
			         return pictureUntil([](const RGBPicture &q) { return !lit(q, 18, listRow(1)); }, p);
		         }},
		        {"the group popup opens again", [&] { return after([&] { click(466, 49); }, p).empty(); }},
		        // "None" lies above the selected "Engine"; leaving the grouping writes its closed groups.
		        {"the closed group is written",
		         [&] {
			         click(420, 25);
			         return configUntil(
			             [](const std::string &c) { return has(c, "group_engine=quarn") && has(c, "grouping=none"); });
		         }},
		        // Add Game: the browser, the folder, the chooser's first variant, its options.
		        {"Add Game opens the browser", [&] { return after([&] { click(233, 334); }, p).empty(); }},
		        {"the browser lists the folder", [&] { return browseTo(added); }},
		        {"the chooser opens for three variants", [&] { return after([&] { click(560, 288); }, p).empty(); }},
		        {"the chosen variant's options open",
		         [&] {
			         click(100, 113);
			         return after([&] { click(560, 288); }, p).empty();
		         }},
		        {"their OK writes the new target",
		         [&] {
			         click(537, 288);
			         return configUntil(
			             [&](const std::string &c) { return has(c, "[tentacle]") && has(c, "path=" + added); });
		         }},
		        // Mass Add from the Add Game button's menu, confirmed.
		        {"the add menu opens", [&] { return after([&] { click(307, 334); }, p).empty(); }},
		        {"Mass Add asks first", [&] { return after([&] { click(220, 357); }, p).empty(); }},
		        {"Yes opens the browser", [&] { return after([&] { click(260, 212); }, p).empty(); }},
		        {"the browser lists the tree", [&] { return browseTo(tree); }},
		        // Two new finds: the loop added none twice and the configured game none at all.
		        {"the scan ends with two rows",
		         [&] {
			         click(560, 288);
			         return pictureUntil(
			             [](const RGBPicture &q) {
				             return lit(q, 86, massAddRow(1), 90) && !lit(q, 86, massAddRow(2), 90);
			             },
			             p);
		         }},
		        {"the scan settles", [&] { return pictureSettles(RGBPicture(), p).empty(); }},
		        {"a click unmarks the first find", [&] { return after([&] { click(250, 101); }, p).empty(); }},
		        {"OK adds the marked find",
		         [&] {
			         click(260, 365);
			         const bool ok = configUntil([](const std::string &c) { return has(c, "[maniac"); });
			         afterMassAdd = config();
			         return ok;
		         }},
		        // Rows now: Day of the Tentacle, Maniac Mansion, V5 Play, ...: the first two go.
		        {"the list shows the new targets",
		         [&] { return pictureUntil([](const RGBPicture &q) { return lit(q, 18, listRow(5)); }, p); }},
		        {"Remove Game asks",
		         [&] {
			         click(150, 81);
			         click(150, 93, "ctrl");
			         return after([&] { click(550, 334); }, p).empty();
		         }},
		        {"Yes removes both",
		         [&] {
			         click(260, 315);
			         return configUntil(
			             [](const std::string &c) { return !has(c, "[tentacle]") && !has(c, "[maniac"); });
		         }},
		    };
		    for (const auto &s : steps)
			    if (!s.second()) {
				    failed = s.first;
				    kill(pid, SIGTERM);
				    return;
			    }
		    key("Escape");
		    Resend again{*this, "Escape"};
		    for (int i = 0; i < 2 && kill(pid, 0) == 0; ++i) {
			    sleep(5);
			    again();
		    }
	    },
	    "400");
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(failed, "") << r.out;
	EXPECT_EQ(r.status, 0) << r.out;
	// Exactly one of the two finds was added, under the tree, and nothing through the loop.
	EXPECT_EQ(count(afterMassAdd, "[maniac"), 1) << afterMassAdd;
	EXPECT_NE(has(afterMassAdd, "path=" + tree + "/pictures\n"), has(afterMassAdd, "path=" + tree + "/sub/maniac\n"))
	    << afterMassAdd;
	EXPECT_FALSE(has(afterMassAdd, "loop")) << afterMassAdd;
	EXPECT_EQ(count(afterMassAdd, "path=" + tree + "/zak\n"), 1) << "the configured game is not added again";
	const std::string last = config();
	for (const char *kept : {"[v5play]", "[v5play-extra]", "[zeta]", "[zak-v1]"})
		EXPECT_TRUE(has(last, kept)) << kept << "\n" << last;
}

TEST_F(QuarnLauncherOnX, EditRenamesAGameAndOptionsStoreTheGuiScale) {
	writeConfig();
	std::string failed, beforeCancel, afterCancel;
	RGBPicture first, launcher100;
	StartupTest::ChildResult r = launch([&](const std::string &, pid_t pid) {
		if (!_window.empty())
			return;
		if (!findWindow()) {
			kill(pid, SIGTERM);
			return;
		}
		RGBPicture p;
		auto clearAndType = [&](int x, int y, const std::string &text) {
			click(x, y);
			std::string erase = "End";
			for (int i = 0; i < 30; ++i)
				erase += " BackSpace";
			key(erase);
			type(text);
		};
		// The edit dialog's and the global options' widgets at 640x400 in the built-in theme.
		const std::vector<std::pair<const char *, std::function<bool()>>> steps = {
		    {"the launcher lists the targets",
		     [&] { return pictureUntil([](const RGBPicture &q) { return lit(q, 18, listRow(2)); }, first); }},
		    {"Game Options opens the first target's options",
		     [&] {
			     click(100, listRow(0) + 5);
			     return after([&] { click(397, 334); }, p).empty();
		     }},
		    {"an ID that names the program's own settings is refused",
		     [&] {
			     clearAndType(377, 119, "vantrel");
			     return after([&] { click(537, 288); }, p).empty();
		     }},
		    {"the refusal closes and the dialog stays",
		     [&] {
			     // Nothing is written before an ID is accepted.
			     return after([&] { key("Return"); }, p).empty() && has(config(), "[v5play]\n");
		     }},
		    {"a free ID renames the game",
		     [&] {
			     clearAndType(377, 119, "beach2");
			     click(537, 288);
			     return configUntil([](const std::string &c) { return has(c, "[beach2]") && !has(c, "[v5play]\n"); });
		     }},
		    {"the renamed game's options open",
		     [&] {
			     if (!pictureSettles(RGBPicture(), p).empty())
				     return false;
			     beforeCancel = config();
			     click(100, listRow(0) + 5);
			     return after([&] { click(397, 334); }, p).empty();
		     }},
		    {"Cancel closes them",
		     [&] {
			     clearAndType(377, 146, "Another title");
			     return after([&] { click(421, 288); }, p).empty();
		     }},
		    {"Global Options opens",
		     [&] {
			     afterCancel = config();
			     if (!pictureSettles(RGBPicture(), launcher100).empty())
				     return false;
			     return after([&] { click(397, 374); }, p).empty();
		     }},
		    {"the GUI tab shows", [&] { return after([&] { click(353, 80); }, p).empty(); }},
		    {"the scale popup opens", [&] { return after([&] { click(380, 152); }, p).empty(); }},
		    {"150% and OK store the scale",
		     [&] {
			     click(220, 127);
			     click(537, 288);
			     return configUntil([](const std::string &c) { return has(c, "gui_scale=150\n"); });
		     }},
		    {"the launcher is laid out again, larger",
		     [&] { return pictureUntil([&](const RGBPicture &q) { return q.rgb != first.rgb; }, p); }},
		};
		for (const auto &s : steps)
			if (!s.second()) {
				failed = s.first;
				kill(pid, SIGTERM);
				return;
			}
		key("Escape");
		Resend again{*this, "Escape"};
		for (int i = 0; i < 2 && kill(pid, 0) == 0; ++i) {
			sleep(5);
			again();
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(failed, "") << r.out << "\n" << config();
	EXPECT_EQ(r.status, 0) << r.out;
	EXPECT_EQ(afterCancel, beforeCancel) << "Cancel writes nothing";
	const std::string last = config();
	EXPECT_TRUE(has(last, "[beach2]\n")) << last;
	EXPECT_FALSE(has(last, "[v5play]\n")) << last;
	EXPECT_TRUE(has(last, "description=V5 Play\n")) << last;
	EXPECT_TRUE(has(last, "gui_scale=150\n")) << last;
	// The run's --savepath and --no-aspect-ratio stay out of the file.
	EXPECT_FALSE(has(last, "savepath=")) << last;
	EXPECT_FALSE(has(last, "aspect_ratio=false")) << last;
}

TEST_F(QuarnLauncherOnX, TheEnginesOwnBoxInAGamesOptionsIsStoredOnOk) {
	// "gameOption4" gives the engine's tab one box, "original_gui", checked by default.
	writeConfig("guioptions=gameOption4\n");
	const std::string want = "\noriginal_gui=false\n";
	const auto section = [](const std::string &c) {
		const size_t at = c.find("[v5play]\n");
		return at == std::string::npos ? std::string() : c.substr(at, c.find("\n[", at + 1) - at);
	};
	RGBPicture p;
	const Walk w = walk({
	    {"Game Options opens the first target's options",
	     [&] {
		     click(100, listRow(0) + 5);
		     return after([&] { click(397, 334); }, p).empty();
	     }},
	    // The box below the platform in the Game tab, at 640x400 in the built-in theme.
	    {"the engine's box changes", [&] { return after([&] { click(37, 236); }, p).empty(); }},
	    {"OK stores it in the game's section",
	     [&] {
		     click(537, 288);
		     return configUntil([&](const std::string &c) { return has(section(c), want); });
	     }},
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << w.run.out;
	EXPECT_EQ(w.failed, "") << w.run.out << "\n" << config();
	// The tab offers no enhancements, so it stores none.
	EXPECT_FALSE(has(section(config()), "enhancements=")) << config();
}

// Autosave switched on over an ordinary save in the autosave slot: the global options ask,
// and Move puts the save in the first free slot. The widgets' places are those of 640x400 in
// the built-in theme.
TEST_F(QuarnLauncherOnX, SwitchingAutosaveOnMovesASaveOutOfTheAutosaveSlot) {
	// A save of the game itself, made with Alt+1 and copied to the autosave slot of v5play.
	int step = 0;
	StartupTest::ChildResult first = play([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			if (!findWindow()) {
				kill(pid, SIGTERM);
				return;
			}
			key("alt+1");
		} else if (step == 1 && has(out, "State saved as 'monkey.s01'")) {
			++step;
			kill(pid, SIGTERM);
		}
	});
	ASSERT_EQ(step, 2) << first.out;
	ASSERT_EQ(TestSupport::runTool("cp " + TestSupport::shellQuote(_root + "/saves/monkey.s01") + " " +
	                               TestSupport::shellQuote(_root + "/saves/v5play.s00")),
	          0);
	writeConfig();
	{
		std::string text = config();
		text.insert(text.find("\n") + 1, "autosave_period=0\n");
		std::ofstream(_root + "/vantrel.ini") << text;
	}
	RGBPicture p;
	const Walk w = walk({
	    {"Global Options opens", [&] { return after([&] { click(397, 374); }, p).empty(); }},
	    {"the Misc tab shows", [&] { return after([&] { click(397, 80); }, p).empty(); }},
	    {"the autosave popup opens", [&] { return after([&] { click(380, 119); }, p).empty(); }},
	    {"Every 5 mins is chosen", [&] { return after([&] { click(205, 131); }, p).empty(); }},
	    {"Apply asks about the save", [&] { return after([&] { click(421, 288); }, p).empty(); }},
	    {"Move copies the save to a free slot and removes it from the autosave slot",
	     [&] {
		     click(201, 236);
		     const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		     while (std::chrono::steady_clock::now() < deadline) {
			     if (!exists(_root + "/saves/v5play.s00") && exists(_root + "/saves/v5play.s01"))
				     return true;
			     usleep(100 * 1000);
		     }
		     return false;
	     }},
	    {"OK stores the period",
	     [&] {
		     click(537, 288);
		     return configUntil([](const std::string &c) { return has(c, "autosave_period=300\n"); });
	     }},
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << w.run.out;
	EXPECT_EQ(w.failed, "") << w.run.out << "\n" << config();
	// The moved save is the game's own, byte for byte.
	EXPECT_EQ(TestSupport::runTool("cmp -s " + TestSupport::shellQuote(_root + "/saves/monkey.s01") + " " +
	                               TestSupport::shellQuote(_root + "/saves/v5play.s01")),
	          0);
}

// A save folder the program cannot write, chosen through the browser of the global options'
// Paths tab, is refused: the field keeps what it showed and OK stores no save path. The folder
// is one under /proc that root cannot write either, so the check holds as the tests' root.
TEST_F(QuarnLauncherOnX, AnUnwritableSaveFolderChosenInTheBrowserIsRefused) {
	const std::string unwritable = "/proc/sys/fs/inotify";
	// The save path's field, beside its button.
	const auto field = [](const RGBPicture &q) { return cropped(q, 145, 112, 420, 20); };
	ASSERT_NE(access(unwritable.c_str(), W_OK), 0) << unwritable << " is writable here";
	writeConfig();
	RGBPicture launcher, paths, refusal, p;
	const Walk w = walk({
	    {"Global Options opens",
	     [&] { return pictureSettles(RGBPicture(), launcher).empty() && after([&] { click(397, 374); }, p).empty(); }},
	    {"the Paths tab shows", [&] { return after([&] { click(310, 80); }, paths).empty(); }},
	    {"the save path's button opens the browser", [&] { return after([&] { click(86, 122); }, p).empty(); }},
	    {"the browser lists the folder", [&] { return browseTo(unwritable); }},
	    {"Choose shows the refusal over the Paths tab",
	     [&] { return after([&] { click(560, 288); }, refusal).empty() && !alike(refusal, paths); }},
	    {"closing the refusal leaves the field as it was",
	     [&] {
		     key("Return");
		     return pictureUntil([&](const RGBPicture &q) { return alike(field(q), field(paths)); }, p);
	     }},
	    {"OK closes the options",
	     [&] {
		     click(537, 288);
		     return pictureUntil([&](const RGBPicture &q) { return !alike(box(q), box(paths)); }, p);
	     }},
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << w.run.out;
	EXPECT_EQ(w.failed, "") << w.run.out << "\n" << config();
	EXPECT_FALSE(has(config(), "savepath=")) << config();
}

// A theme that is listed but cannot be loaded, applied from the GUI tab, is rolled back with a
// message in the language of the GUI. Run in English and in French (the test catalogue), the
// French message box is the wider one; the file keeps the theme and the language as they were.
TEST_F(QuarnLauncherOnX, ABrokenThemeIsRolledBackWithAMessageInTheGuisLanguage) {
	if (!TestSupport::requireTool("zip") || !TestSupport::requireTool("python3"))
		GTEST_SKIP() << "zip or python3 not installed";
	writeThemes();
	// The width of the part of the message's rows in `after` that differs from `before`: the
	// message box.
	const auto boxWidth = [](const RGBPicture &before, const RGBPicture &after) {
		int left = after.width, right = -1;
		for (int y = kBoxTop; y < kBoxTop + kBoxHeight && y < after.height && y < before.height; ++y)
			for (int x = 0; x < after.width && x < before.width; ++x) {
				const size_t at = 3 * ((size_t)y * after.width + x);
				for (int c = 0; c < 3; ++c)
					if (std::abs(after.rgb[at + c] - before.rgb[at + c]) > 60) {
						left = std::min(left, x);
						right = std::max(right, x);
					}
			}
		return right < left ? 0 : right - left + 1;
	};
	const auto rollBack = [&](const std::string &language, std::string &file) {
		writeConfig();
		std::string text = config();
		text.insert(text.find("\n") + 1, "themepath=" + _root + "/themes\n" + language);
		std::ofstream(_root + "/vantrel.ini") << text;
		RGBPicture launcher, gui, chosen, message, p;
		const Walk w = walk({
		    {"Global Options opens",
		     [&] {
			     return pictureSettles(RGBPicture(), launcher).empty() && after([&] { click(397, 374); }, p).empty();
		     }},
		    {"the GUI tab shows", [&] { return after([&] { click(357, 80); }, gui).empty(); }},
		    {"the theme button opens the theme browser", [&] { return after([&] { click(86, 122); }, p).empty(); }},
		    // Its rows: the built-in theme, then the broken one.
		    {"the broken theme is chosen",
		     [&] {
			     click(100, 127);
			     return after([&] { click(560, 288); }, chosen).empty();
		     }},
		    {"Apply shows the message", [&] { return after([&] { click(421, 288); }, message).empty(); }},
		    {"the message closes",
		     [&] {
			     key("Return");
			     return pictureUntil([&](const RGBPicture &q) { return !alike(box(q), box(message)); }, p);
		     }},
		    {"OK closes the options",
		     [&] {
			     click(537, 288);
			     return pictureUntil([&](const RGBPicture &q) { return !alike(box(q), box(gui)); }, p);
		     }},
		});
		EXPECT_FALSE(_window.empty()) << "the program opened no window\n" << w.run.out;
		EXPECT_EQ(w.failed, "") << language << w.run.out << "\n" << config();
		file = config();
		return boxWidth(chosen, message);
	};
	std::string english, french;
	const int englishWidth = rollBack("", english);
	const int frenchWidth = rollBack("gui_language=fr\n", french);
	EXPECT_GT(englishWidth, 0);
	// "Le thème ne peut pas être chargé !" / "Les réglages divers seront rétablis." against
	// "Theme cannot be loaded!" / "Misc settings will be restored."
	EXPECT_GT(frenchWidth, englishWidth + 20);
	EXPECT_TRUE(has(french, "gui_language=fr\n")) << french;
	EXPECT_FALSE(has(english, "gui_language=")) << english;
	for (const std::string *file : {&english, &french})
		EXPECT_FALSE(has(*file, "broken")) << *file;
}

} // namespace

#endif

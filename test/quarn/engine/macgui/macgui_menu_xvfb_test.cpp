// The real program plays a written Macintosh Monkey Island (v5_play with the writer's executable:
// its MENU, STRS, CURS, DLOG/DITL 502 and its own font) with the games' own interface, in a
// window under a virtual X server. The pointer resting at the top shows the menu bar in the
// Macintosh fonts; a press on File opens its list and the release on Save opens the Save dialog;
// a typed name and Return save it, and `--list-saves` lists that name. File, Open and a double
// click on the save load it. Pause shows the game's banner until a key; with "confirm_exit" off
// Ctrl+Q ends the program while the bar is hidden. With "confirm_exit" on, Ctrl+Q and closing
// the window ask the dialog's question: No plays on, Return (Yes) ends the program with 0. File,
// Options opens the writer's dialog 1000, a click at the right end of its text-speed track and
// Return write the speed; the Apple menu's About plays its steps over the writer's pictures. In
// the version-6 Tentacle, Open shows the save's thumbnail as ImageMagick reduces it to 245 colours.
// On the same game without its colour cycle, every dialog the menus reach, the banner and the
// question of closing the window give the screen back: a picture after equals the one before.
// A menu choice that a loaded X server loses is made again while the screen stays as it was.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "common/memstream.h"
#include "game_on_x.h"
#include "graphics/thumbnail.h"
#include "mac_application.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/x11_probe.h" // last: Xlib's macros

namespace {

using namespace QuarnTest;

// The Macintosh screen is 640 pixels wide; the window shows it at the window's width.
const int kMacWidth = 640;
// Where the pointer rests to show the bar: right of its titles.
const int kPointerX = 600;

class QuarnMacMenuOnX : public GameOnX {
protected:
	QuarnMacMenuOnX() : GameOnX("quarn-mac-menu-x", "vantrel-mac-menu-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		writeGame(macDescription());
		settings("");
	}

	// v5_play with the writer's Macintosh executable and font.
	static std::string macDescription() {
		std::string description = exampleDescription("v5_play.txt");
		// The data files stay the CD release's (with its track), the platform is the command line's.
		const std::string pc = "gid=11 version=5 platform=pc";
		replaceOnce(description, pc, pc + " features=mac_executable macfont=mac_font.bdf");
		return description;
	}
	static void replaceOnce(std::string &text, const std::string &from, const std::string &to) {
		const size_t at = text.find(from);
		ASSERT_NE(at, std::string::npos) << "v5_play changed: " << from;
		text.replace(at, from.size(), to);
	}

	void settings(const std::string &more) {
		std::ofstream(_root + "/vantrel.ini") << "[vantrel]\noriginal_gui=true\n" << more;
	}
	// The game as a target of the configuration, whose settings the program keeps there; a game
	// started by its id alone keeps them for the run.
	void addTarget() {
		std::ofstream(_root + "/vantrel.ini", std::ios::app)
		    << "[" << _target << "]\nengineid=quarn\ngameid=" << _target << "\n";
	}
	StartupTest::ChildResult run(const std::function<void(const std::string &, pid_t)> &watch) {
		return play(watch, {"--platform=macintosh"});
	}

	// The window's pixels a Macintosh pixel, from a picture of it.
	static int scale(const RGBPicture &p) { return p.width >= kMacWidth ? p.width / kMacWidth : 1; }
	static int luminance(const RGBPicture &p, int x, int y) {
		const int s = scale(p);
		const size_t at = ((size_t)(y * s) * p.width + (size_t)(x * s)) * 3;
		if (at + 2 >= p.rgb.size())
			return -1;
		return (p.rgb[at] * 3 + p.rgb[at + 1] * 6 + p.rgb[at + 2]) / 10;
	}
	// Dialog windows move down by the rows the taller screen adds above the game.
	static int dialogDown(const RGBPicture &p) { return std::max(0, (p.height / scale(p) - 400) / 2); }
	// Where the item at (left, top) of a dialog whose DLOG starts at (dlogLeft, dlogTop) lies: the
	// window is put 8 pixels left of the DLOG's rectangle and 48 up, then moved down with the
	// screen; its inner area is 6 pixels in, and the items 2 more.
	static std::pair<int, int> dialogItem(const RGBPicture &p, int dlogLeft, int dlogTop, int left, int top) {
		return {dlogLeft - 8 + 6 + 2 + left, dlogTop - 48 + dialogDown(p) + 6 + 2 + top};
	}
	static bool dark(const RGBPicture &p, int x, int y) {
		const int l = luminance(p, x, y);
		return l >= 0 && l < 80;
	}
	// The bar: its second row light across the screen.
	static bool barShown(const RGBPicture &p) {
		int light = 0;
		for (int x = 0; x < kMacWidth; x++)
			light += luminance(p, x, 2) > 170;
		return light > kMacWidth * 9 / 10;
	}
	// Runs of columns (or rows) with a dark pixel, apart by at least `gap` light ones.
	static std::vector<std::pair<int, int>> runs(const std::function<bool(int)> &darkAt, int from, int to, int gap) {
		std::vector<std::pair<int, int>> out;
		int light = gap;
		for (int i = from; i < to; i++) {
			if (!darkAt(i)) {
				light++;
				continue;
			}
			if (light >= gap || out.empty())
				out.push_back({i, i});
			out.back().second = i;
			light = 0;
		}
		return out;
	}
	// The titles of the bar: runs of dark columns in the rows of its text, left of the pointer.
	static std::vector<std::pair<int, int>> titles(const RGBPicture &p) {
		return runs(
		    [&](int x) {
			    for (int y = 4; y < 16; y++)
				    if (dark(p, x, y))
					    return true;
			    return false;
		    },
		    5, kPointerX - 20, 4); // right of the screen's rounded corner
	}
	// The item rows of an open list under a title starting at x: runs of dark rows in the columns
	// of its texts' first letters, each a line of text high. A picture of the bar whose list is
	// not drawn yet shows the black band above the room there, one long run that is no item.
	static std::vector<std::pair<int, int>> itemRows(const RGBPicture &p, int x) {
		std::vector<std::pair<int, int>> texts;
		for (const auto &run : runs(
		         [&](int y) {
			         for (int c = x + 1; c < x + 40; c++)
				         if (dark(p, c, y))
					         return true;
			         return false;
		         },
		         21, 250, 3))
			if (run.second - run.first >= 4 && run.second - run.first <= 20) // not a frame, a line or the band
				texts.push_back(run);
		return texts;
	}

	// The pointer to Macintosh pixel (x, y) of the window, then the xdotool actions.
	void pointer(const RGBPicture &p, int x, int y, const std::string &then = "") {
		const int s = scale(p);
		xdo("mousemove --window " + _window + " " + std::to_string(x * s + s / 2) + " " +
		    std::to_string(y * s + s / 2) + (then.empty() ? "" : " " + then));
	}

	// The bar shown by the pointer resting at the top, its titles into bar; "" then.
	std::string showBar(RGBPicture &got, std::vector<std::pair<int, int>> &bar) {
		RGBPicture any;
		if (!shot(any))
			return "no picture";
		// The bar shows when the pointer has rested at the top; it moves there in two steps.
		const auto rest = [&] {
			pointer(any, kPointerX, 1, "sleep 0.3");
			pointer(any, kPointerX + 2, 2);
		};
		if (!actUntil(barShown, got, rest))
			return "the menu bar did not show";
		bar = titles(got);
		// The Apple menu's title, then File, Edit and Window (and Graphics and Sound in version 6).
		return bar.size() == _titles
		           ? ""
		           : "the bar shows " + std::to_string(bar.size()) + " titles, not " + std::to_string(_titles);
	}
	// A press on the File title, the list open, and the release on its item `item` (0 Open, 1
	// Save); "" then.
	std::string chooseFromFile(int item) { return choose(1, (size_t)item); }
	// A press on the title at bar index `title`, the list open, and the release on its text row
	// `item`; "" then.
	std::string choose(size_t title, size_t item) {
		RGBPicture got;
		std::vector<std::pair<int, int>> bar;
		std::string why = showBar(got, bar);
		if (!why.empty())
			return why;
		const int x = bar[title].first, mid = (bar[title].first + bar[title].second) / 2;
		RGBPicture open;
		std::vector<std::pair<int, int>> rows;
		if (!actUntil(
		        [&](const RGBPicture &p) {
			        rows = itemRows(p, x);
			        return rows.size() > item;
		        },
		        open, [&] { pointer(got, mid, 10, "mousedown 1"); }))
			return "the list did not open";
		pointer(open, x + 8, (rows[item].first + rows[item].second) / 2, "mouseup 1");
		return "";
	}
	// The pointer to `at`, then pictures until two in a row are alike with the bar hidden (and
	// `also` of the last), into got.
	bool settled(
	    std::pair<int, int> at, RGBPicture &got,
	    const std::function<bool(const RGBPicture &)> &also = [](const RGBPicture &) { return true; }) {
		RGBPicture any, previous;
		bool havePrevious = false;
		if (!shot(any))
			return false;
		return actUntil(
		    [&](const RGBPicture &p) {
			    const bool same = havePrevious && alike(p, previous) && !barShown(p) && also(p);
			    previous = p;
			    havePrevious = true;
			    return same;
		    },
		    got, [&] { pointer(any, at.first, at.second); });
	}
	// The choice of the title's item (see choose), then the pointer back at `rest`, and pictures
	// until one is `shown`, into got; "" then. A loaded server can lose the press or the release
	// (or the program take the press before the bar is ready): a picture that is again `before`
	// (taken with the pointer at rest, the bar hidden) 10 s after a choice means that nothing came
	// of it, and the choice is made again. The pictures of a failure are kept.
	std::string chooseUntil(size_t title, size_t item, const RGBPicture &before, std::pair<int, int> rest,
	                        const std::function<bool(const RGBPicture &)> &shown, RGBPicture &got) {
		auto again = std::chrono::steady_clock::now();
		const auto deadline = again + std::chrono::seconds(kDeadlineSeconds);
		bool chosen = false;
		int choices = 0;
		while (std::chrono::steady_clock::now() < deadline) {
			if (!chosen || (std::chrono::steady_clock::now() >= again && alike(got, before))) {
				const std::string why = choose(title, item);
				if (!why.empty()) {
					if (!shot(got))
						got = RGBPicture();
					keepShots(before, got);
					return why;
				}
				pointer(before, rest.first, rest.second);
				chosen = true;
				++choices;
				again = std::chrono::steady_clock::now() + std::chrono::seconds(10);
			}
			if (!shot(got))
				got = RGBPicture();
			else if (shown(got))
				return "";
		}
		keepShots(before, got);
		return "nothing came of the choice, made " + std::to_string(choices) + " times";
	}
	// The pictures of a failure into the test's folder, which is kept then.
	void keepShots(const RGBPicture &before, const RGBPicture &after) {
		writePPM(_root + "/before.ppm", before);
		writePPM(_root + "/last-seen.ppm", after);
	}
	// Options, File's item `item` (its DLOG at dlogLeft, dlogTop): the slider's track seen at the
	// dialog's item (left, top) of it, a click at (clickX, clickY) of the track, the handle seen
	// moved, and Return until the dialog has closed; the program ends then, so that its settings
	// can be read. "" when all went so.
	std::string setOnSlider(size_t item, int dlogLeft, int dlogTop, int left, int top,
	                        const std::function<bool(const RGBPicture &, int, int)> &track, int clickX, int clickY,
	                        const std::function<bool(const RGBPicture &, int, int)> &moved) {
		RGBPicture got, any;
		if (!findWindow() || !shot(any))
			return "no window";
		std::string why = chooseFromFile((int)item);
		if (!why.empty())
			return why;
		const std::pair<int, int> at = dialogItem(any, dlogLeft, dlogTop, left, top);
		const auto shown = [&](const RGBPicture &p) { return track(p, at.first, at.second); };
		if (!actUntil(shown, got, [] {}))
			return "the slider did not show";
		pointer(got, at.first + clickX, at.second + clickY, "click 1");
		if (!actUntil([&](const RGBPicture &p) { return moved(p, at.first, at.second); }, got, [] {}))
			return "the handle did not move";
		if (!actUntil([&](const RGBPicture &p) { return !shown(p); }, got, [&] { key("Return"); }))
			return "the dialog did not close";
		closeWindow();
		return "";
	}
	std::string ini() {
		std::ifstream in(_root + "/vantrel.ini");
		return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	}
	void closeWindow() {
		TestSupport::X11Probe probe(_x->display());
		ASSERT_TRUE(probe.ok());
		EXPECT_TRUE(probe.close((Window)std::stoul(_window)));
	}
	size_t _titles = 4;
};

TEST_F(QuarnMacMenuOnX, FileSaveThroughTheMenuBarAndOpenLoadsIt) {
	int step = 0;
	size_t mark = 0;
	std::string saveChosen = "not reached", openChosen = "not reached";
	RGBPicture barPicture;
	std::vector<std::pair<int, int>> bar;
	std::string barWhy = "not reached";
	StartupTest::ChildResult r = run([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			if (!findWindow() || !(barWhy = showBar(barPicture, bar)).empty() ||
			    !(saveChosen = chooseFromFile(1)).empty()) {
				kill(pid, SIGTERM);
				return;
			}
			mark = out.size();
		} else if (step == 1 && has(out, "MacListBox: Drawing list box", mark)) {
			++step;
			// The name field's text is all selected: the typed name takes its place.
			xdo("windowactivate --sync " + _window + " type --delay 50 Harbour");
			key("Return");
			mark = out.size();
		} else if (step == 2 && has(out, "State saved as 'monkey.s01'", mark)) {
			++step;
			mark = out.size();
			if (!(openChosen = chooseFromFile(0)).empty()) {
				kill(pid, SIGTERM);
				return;
			}
		} else if (step == 3 && has(out, "MacListBox: Drawing list box", mark)) {
			++step;
			mark = out.size();
			// The first save's row in the Open dialog's list: the window at (88, 28), its inner
			// area 6 pixels in, the list at (14, 31) of it. The dialog tells a double click by the
			// time it takes the two presses, so a loaded machine can make one of two single
			// clicks: the double click is made again until the window's left edge is gone.
			RGBPicture any, got;
			if (!shot(any))
				return;
			const int down = dialogDown(any);
			const auto edge = [&](const RGBPicture &p) {
				for (int y = 28 + down + 4; y < 210 + down - 4; y += 8)
					if (!dark(p, 88, y))
						return false;
				return true;
			};
			actUntil([&](const RGBPicture &p) { return !edge(p); }, got,
			         [&] { pointer(any, 88 + 6 + 14 + 40, 28 + down + 6 + 31 + 8, "click --repeat 2 --delay 80 1"); });
		} else if (step == 4 && has(out, "State loaded from 'monkey.s01'", mark)) {
			++step;
			closeWindow(); // "confirm_exit" off: the program ends at once
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(barWhy, "") << r.out;
	if (barWhy.empty()) {
		// The Apple glyph first, then File, Edit and Window, each some letters of the system font wide.
		EXPECT_GE(bar[bar.size() - 3].first, 18);
		for (size_t i = bar.size() - 3; i < bar.size(); i++)
			EXPECT_GE(bar[i].second - bar[i].first, 12) << i;
	}
	EXPECT_EQ(saveChosen, "");
	EXPECT_EQ(openChosen, "");
	EXPECT_EQ(step, 5) << r.out;
	EXPECT_EQ(r.status, 0) << r.out;
	const StartupTest::ChildResult list = listSaves();
	EXPECT_NE(list.out.find("Harbour"), std::string::npos) << list.out;
}

// Dialog 1000 of the writer, its DLOG at (160, 110): the text-speed track is item 4 at (10, 70),
// 120 wide and 16 high, with a black bar across rows 7 and 8.
TEST_F(QuarnMacMenuOnX, OptionsWriteTheTextSpeedChosenOnTheSlider) {
	addTarget();
	int step = 0;
	std::string why = "not reached";
	StartupTest::ChildResult r = run([&](const std::string &out, pid_t pid) {
		if (step != 0 || !has(out, "Loading room 1"))
			return;
		++step;
		// The frame's top row and the bar, whichever the handle's place.
		const auto track = [&](const RGBPicture &p, int left, int top) {
			for (int x = left + 2; x < left + 118; x += 4)
				if (!dark(p, x, top) || !dark(p, x, top + 7))
					return false;
			return !dark(p, left - 2, top + 7) && !dark(p, left + 122, top + 7);
		};
		// The handle at the right end (the value 9).
		const auto right = [&](const RGBPicture &p, int left, int top) {
			return dark(p, left + 112, top + 3) && !dark(p, left + 60, top + 3);
		};
		// File: Open, Save, Restart, Pause, Voice, Options.
		if (!(why = setOnSlider(5, 160, 110, 10, 70, track, 118, 8, right)).empty())
			kill(pid, SIGTERM);
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(why, "");
	EXPECT_EQ(r.status, 0) << r.out;
	EXPECT_NE(ini().find("original_gui_text_speed=9"), std::string::npos) << ini();
}

// The About box of Monkey Island at (112, 117), 416 wide, its inner area 6 pixels in: step 0
// shows the writer's framed white picture 5000 at (64, 2) on black; step 3 (2.1 s) string 10
// centred at row 68 on white, before step 4's shapes at row 141; step 12 (7 s) the black bar of
// picture 5001 at (2, 54) and string 11 at the top left. Closing the window ends the wait.
TEST_F(QuarnMacMenuOnX, AboutPlaysItsStepsOverThePictures) {
	int step = 0;
	std::string chosen = "not reached", why = "not reached";
	StartupTest::ChildResult r = run([&](const std::string &out, pid_t pid) {
		if (step != 0 || !has(out, "Loading room 1"))
			return;
		++step;
		// The picture that places the box is taken first: step 0 lasts 3.6 s.
		RGBPicture got, any;
		if (!findWindow() || !shot(any) || !(chosen = choose(0, 0)).empty()) {
			kill(pid, SIGTERM);
			return;
		}
		const int left = 112 + 6, top = 117 + dialogDown(any) + 6;
		const auto light = [&](const RGBPicture &p, int x, int y) { return luminance(p, left + x, top + y) > 170; };
		const auto black = [&](const RGBPicture &p, int x, int y) { return dark(p, left + x, top + y); };
		const struct {
			const char *name;
			std::function<bool(const RGBPicture &)> seen;
		} steps[] = {{"step 0: the picture on black",
		              [&](const RGBPicture &p) {
			              return black(p, 30, 50) && black(p, 64, 50) && light(p, 64 + 20, 50) &&
			                     light(p, 64 + 200, 100);
		              }},
		             {"step 3: string 10 centred on white",
		              [&](const RGBPicture &p) {
			              if (!light(p, 30, 50) || !light(p, 64, 50) || !light(p, 82, 141))
				              return false;
			              for (int y = 66; y < 86; y++)
				              for (int x = 170; x < 235; x++)
					              if (black(p, x, y))
						              return true;
			              return false;
		              }},
		             {"step 12: the bar and string 11", [&](const RGBPicture &p) {
			              if (!black(p, 50, 74) || !light(p, 50, 100) || !light(p, 150, 74))
				              return false;
			              for (int y = 7; y < 20; y++)
				              for (int x = 0; x < 30; x++)
					              if (black(p, x, y))
						              return true;
			              return false;
		              }}};
		// Every picture is held against every step until the last is seen, so that a slow picture
		// of one step does not lose the next.
		bool seen[3] = {};
		int pictures = 0;
		actUntil(
		    [&](const RGBPicture &p) {
			    ++pictures;
			    for (size_t i = 0; i < 3; i++)
				    seen[i] = seen[i] || steps[i].seen(p);
			    return seen[2];
		    },
		    got, [] {});
		why = "";
		for (size_t i = 0; i < 3; i++)
			if (!seen[i])
				why += std::string(steps[i].name) + " was not seen; ";
		if (!why.empty()) {
			why += "in " + std::to_string(pictures) + " pictures";
			kill(pid, SIGTERM);
			return;
		}
		closeWindow();
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(chosen, "");
	EXPECT_EQ(why, "");
	EXPECT_EQ(r.status, 0) << r.out;
}

// The question's No button lies over the sea, whose colours cycle: a picture there tells
// nothing of where the cursor is. The cursor is first seen on the plain sand beside the palm,
// and the pointer's move to No has been taken once the sand shows no cursor any more.
TEST_F(QuarnMacMenuOnX, ConfirmExitAsksOnCtrlQAndOnClosingTheWindow) {
	settings("confirm_exit=true\n");
	int step = 0;
	size_t mark = 0;
	RGBPicture before;
	std::string back = "not reached", moved = "not reached", closed = "not reached";
	StartupTest::ChildResult r = run([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			RGBPicture any;
			if (!findWindow() || !shot(any)) {
				kill(pid, SIGTERM);
				return;
			}
			// The sand left of the palm, in Macintosh pixels: the room's row 112, columns 40 and 75.
			const int down = dialogDown(any);
			const int sandX = 80, sandY = down + 16 * 2 + 112 * 2, plainX = 150;
			// Whether the room is drawn, and the cursor on the sand (a pixel near it not of the
			// sand's colour).
			enum Sand { kNotDrawn, kPlain, kCursor };
			const auto sand = [&](const RGBPicture &p) {
				const int s = scale(p);
				if ((sandY + 24) * s > p.height || (plainX + 24) * s > p.width)
					return kNotDrawn;
				const uint8_t *plain = &p.rgb[((size_t)(sandY * s) * p.width + (size_t)(plainX * s)) * 3];
				if (plain[0] < 80)
					return kNotDrawn;
				for (int y = sandY - 24; y < sandY + 24; y++)
					for (int x = sandX - 24; x < sandX + 24; x++) {
						const uint8_t *here = &p.rgb[((size_t)(y * s) * p.width + (size_t)(x * s)) * 3];
						for (int c = 0; c < 3; c++)
							if (std::abs(here[c] - plain[c]) > kWindowChannelTolerance)
								return kCursor;
					}
				return kPlain;
			};
			RGBPicture seen;
			if (!actUntil([&](const RGBPicture &p) { return sand(p) == kCursor; }, seen,
			              [&] { pointer(any, sandX, sandY); })) {
				moved = "the cursor did not show on the sand";
				kill(pid, SIGTERM);
				return;
			}
			// No: the question's second button, in its window at (150, 120) with the inner area 6
			// pixels in. The pointer rests there before the question and after it, so the game's
			// cursor is in the same place in both pictures.
			if (!actUntil([&](const RGBPicture &p) { return sand(p) == kPlain; }, before,
			              [&] { pointer(any, 150 + 6 + 162 + 35, 120 + down + 6 + 58 + 10); })) {
				moved = "the cursor did not leave the sand";
				kill(pid, SIGTERM);
				return;
			}
			moved = "";
			mark = out.size();
			key("ctrl+q"); // the bar hidden: Quit's command key
		} else if (step == 1 && has(out, "MacButton: Drawing button", mark)) {
			++step;
			// The buttons are drawn before the question reaches the window: No is clicked once
			// the white inside of the question's frame shows, or the click and the window's
			// close would find the question not yet asked. White, not light: the sky there is
			// light already.
			RGBPicture asked;
			const int down = dialogDown(before);
			const auto questionShown = [&](const RGBPicture &p) {
				return luminance(p, 150 + 6 + 4, 120 + down + 6 + 4) > 240;
			};
			if (!actUntil(questionShown, asked, [] {})) {
				back = "the question did not show";
				kill(pid, SIGTERM);
				return;
			}
			xdo("click 1");
			// The game plays on, the screen as it was before the question.
			back = pictureReturnsTo(before);
			if (!back.empty()) {
				kill(pid, SIGTERM);
				return;
			}
			closeWindow();
			// The close's question is waited for in the window, not in the output: the output
			// read so far stops where this step began, and what the first question printed after
			// that (its buttons drawn again as No was pressed) would pass for the second. A Return
			// sent before the second question is up is taken by the quit request's clearing of
			// the events, and the question then waits for an answer that never comes.
			if (!actUntil(questionShown, asked, [] {})) {
				closed = "closing the window asked nothing";
				kill(pid, SIGTERM);
				return;
			}
			closed = "";
			++step;
			key("Return"); // Yes, the default
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(moved, "") << r.out;
	EXPECT_EQ(back, "") << "No gives the screen back";
	EXPECT_EQ(closed, "") << r.out;
	EXPECT_EQ(step, 3) << r.out;
	EXPECT_EQ(r.status, 0) << r.out;
}

// With "confirm_exit" off, Quit's command key ends the program at once while the bar is hidden.
TEST_F(QuarnMacMenuOnX, CtrlQQuitsWithTheBarHidden) {
	int step = 0;
	bool hidden = false;
	StartupTest::ChildResult r = run([&](const std::string &out, pid_t pid) {
		if (step != 0 || !has(out, "Loading room 1"))
			return;
		++step;
		RGBPicture any, got;
		if (!findWindow() || !shot(any)) {
			kill(pid, SIGTERM);
			return;
		}
		// The pointer away from the top: the bar stays hidden.
		hidden = actUntil([](const RGBPicture &p) { return !barShown(p); }, got, [&] { pointer(any, 320, 300); });
		if (!hidden) {
			kill(pid, SIGTERM);
			return;
		}
		key("ctrl+q");
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_TRUE(hidden);
	EXPECT_EQ(step, 1) << r.out;
	EXPECT_EQ(r.status, 0) << r.out;
}

// The copy with its Macintosh application added as a user adds it, with the settings as they
// come: --add makes the Macintosh release a target of its own beside the DOS one, and that
// target, started by its name alone, shows the 640 x 480 Macintosh screen with its menu bar
// under the pointer at the top; Alt+Q asks the interface's question ("confirm_exit" is on by
// default) and Return (Yes) ends the program with 0. With the games' own interface Alt+X is the
// game's key, for its scripts to answer; v5_play's do not.
TEST_F(QuarnMacMenuOnX, TheAddedMacintoshTargetShowsItsBarAndEndsOnAltQ) {
	std::ofstream(_root + "/vantrel.ini") << "[vantrel]\n";
	const std::string root = _root, game = _game;
	const StartupTest::ChildResult added = StartupTest::runInChild([root, game]() {
		StartupTest::execProgram(VANTREL_PROGRAM,
		                         {VANTREL_PROGRAM, "--config=" + root + "/vantrel.ini", "--add", "--path=" + game},
		                         {"HOME=" + root + "/home", "XDG_CONFIG_HOME=" + root + "/config",
		                          "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
	});
	ASSERT_EQ(added.status, 0) << added.out;
	EXPECT_TRUE(has(added.out, "Target:   monkey-mac\n")) << added.out;
	EXPECT_TRUE(has(added.out, "Target:   monkey\n")) << "the DOS release beside it\n" << added.out;

	_target = "monkey-mac";
	int step = 0;
	size_t mark = 0;
	std::string barWhy = "not reached", asked = "not reached";
	RGBPicture got;
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			std::vector<std::pair<int, int>> bar;
			if (!findWindow() || !(barWhy = showBar(got, bar)).empty()) {
				kill(pid, SIGTERM);
				return;
			}
			mark = out.size();
			key("alt+q");
		} else if (step == 1 && has(out, "MacButton: Drawing button", mark)) {
			++step;
			// The question's window at (150, 120), its inner area 6 pixels in: white once it is
			// up, and Return before that would go to the game.
			const int down = dialogDown(got);
			RGBPicture question;
			if (!actUntil([&](const RGBPicture &p) { return luminance(p, 150 + 6 + 4, 120 + down + 6 + 4) > 240; },
			              question, [] {})) {
				kill(pid, SIGTERM);
				return;
			}
			asked = "";
			key("Return");
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(barWhy, "") << r.out;
	EXPECT_EQ(got.width / scale(got), kMacWidth);
	EXPECT_EQ(got.height / scale(got), 480) << "the Macintosh screen";
	EXPECT_FALSE(has(r.out, "inconsistent with platform override")) << r.out;
	EXPECT_EQ(asked, "") << "the question did not show\n" << r.out;
	EXPECT_EQ(r.status, 0) << r.out;
}

// File, Pause: the game's banner over the middle of the picture, whose colours stop cycling,
// until a key; then the game plays on without it.
TEST_F(QuarnMacMenuOnX, PauseShowsTheBannerUntilAKey) {
	int step = 0;
	std::string why = "not reached";
	StartupTest::ChildResult r = run([&](const std::string &out, pid_t pid) {
		if (step != 0 || !has(out, "Loading room 1"))
			return;
		++step;
		RGBPicture any, before, got;
		if (!findWindow() || !shot(any)) {
			kill(pid, SIGTERM);
			return;
		}
		// The room drawn: the sand left of the palm (room row 112, column 75) is light.
		const int sandY = dialogDown(any) + 16 * 2 + 112 * 2;
		if (!actUntil([&](const RGBPicture &p) { return luminance(p, 150, sandY) >= 80; }, before, [] {})) {
			why = "the room was not drawn";
			kill(pid, SIGTERM);
			return;
		}
		// The banner's box is at least 100 game pixels wide about the middle: rows of the
		// middle columns in one colour that they were not before.
		const auto banner = [&](const RGBPicture &p) {
			if (p.width != before.width || p.height != before.height)
				return false;
			const int s = scale(p);
			int rows = 0;
			for (int y = 0; y < p.height / s; y++) {
				const auto at = [&](const RGBPicture &q, int x) {
					return &q.rgb[((size_t)(y * s) * q.width + (size_t)(x * s)) * 3];
				};
				const uint8_t *fill = at(p, 320);
				int same = 0, changed = 0;
				for (int x = 220; x < 420; x++) {
					const uint8_t *here = at(p, x), *was = at(before, x);
					const bool is =
					    std::abs(here[0] - fill[0]) + std::abs(here[1] - fill[1]) + std::abs(here[2] - fill[2]) <=
					    3 * kWindowChannelTolerance;
					same += is;
					changed +=
					    is && std::abs(was[0] - fill[0]) + std::abs(was[1] - fill[1]) + std::abs(was[2] - fill[2]) >
					              3 * kWindowChannelTolerance;
				}
				rows += same >= 150 && changed >= 100;
			}
			return rows >= 4;
		};
		if (!(why = choose(1, 3)).empty()) { // File: Open, Save, Restart, Pause
			kill(pid, SIGTERM);
			return;
		}
		if (!actUntil(banner, got, [] {})) {
			why = "the banner did not show";
			kill(pid, SIGTERM);
			return;
		}
		// Paused: once the banner's drawing has settled (the first picture of it may be taken
		// while it is drawn), the picture stands still.
		RGBPicture prev = got, settled;
		if (!actUntil(
		        [&](const RGBPicture &p) {
			        const bool same = firstDifference(p, prev, kWindowChannelTolerance).empty();
			        prev = p;
			        return same;
		        },
		        settled, [] {})) {
			why = "the paused picture never settled";
			kill(pid, SIGTERM);
			return;
		}
		for (int i = 0; i < 5; i++) {
			RGBPicture later;
			if (!shot(later) || !firstDifference(later, settled, kWindowChannelTolerance).empty()) {
				why = "the paused picture changed";
				kill(pid, SIGTERM);
				return;
			}
		}
		if (!actUntil([&](const RGBPicture &p) { return !banner(p); }, got, [&] { key("a"); })) {
			why = "the banner stayed after a key";
			kill(pid, SIGTERM);
			return;
		}
		why = "";
		closeWindow();
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(why, "") << r.out;
	EXPECT_EQ(r.status, 0) << r.out;
}

// The title of a case whose question comes from closing the window, "confirm_exit" on.
const size_t kByClosing = 99;

// One dialog (or the banner) that the menus open on the still game, and how it is closed.
struct DialogCase {
	const char *name;
	size_t title, item; // the bar's title (0 Apple, 1 File) and the item's text row in its list
	// The window's top edge on the Macintosh screen (left, top, right) before it moves down.
	int left, top, right;
	// Closed by a click at this place of the screen (before moving down), or else by the keys.
	int clickX, clickY;
	const char *typed, *keys;
	// Closed by clicks at the rest place, as many as it takes.
	bool clicksThrough = false;
};

// Named in test lists by its name alone (its bytes hold addresses).
void PrintTo(const DialogCase &c, std::ostream *os) {
	*os << c.name;
}

// File: Open, Save, Restart, Pause, Voice, Options, Quit. The Standard File windows and their
// Cancel buttons are the dialogs' own layout, 6 pixels in; the question is DLOG 502 at (158,
// 168), No its second button at (160, 56) of the items, 2 more pixels in; Options is DLOG 1000
// at (160, 110), Cancel at (160, 146). About is Monkey Island's box at (112, 117), 416 wide, each
// click ending one of its steps and the last. Pause shows the engine's banner, a black box over the
// middle of the room.
const DialogCase kDialogCases[] = {
    {"SaveCancelled", 1, 1, 110, 27, 470, 110 + 6 + 294, 27 + 6 + 142, nullptr, nullptr},
    {"SaveTaken", 1, 1, 110, 27, 470, 0, 0, "Harbour", "Return"},
    {"OpenCancelled", 1, 0, 88, 28, 448, 88 + 6 + 294, 28 + 6 + 116, nullptr, nullptr},
    {"RestartAnsweredNo", 1, 2, 150, 120, 490, 150 + 6 + 2 + 195, 120 + 6 + 2 + 66, nullptr, nullptr},
    {"QuitAnsweredNo", 1, 6, 150, 120, 490, 150 + 6 + 2 + 195, 120 + 6 + 2 + 66, nullptr, nullptr},
    {"CloseAnsweredNo", kByClosing, 0, 150, 120, 490, 150 + 6 + 2 + 195, 120 + 6 + 2 + 66, nullptr, nullptr},
    {"OptionsCancelled", 1, 5, 152, 62, 488, 152 + 6 + 2 + 190, 62 + 6 + 2 + 156, nullptr, nullptr},
    {"PauseBanner", 1, 3, 192, 160, 450, 0, 0, nullptr, "a"},
    {"AboutClickedThrough", 0, 0, 112, 117, 528, 0, 0, nullptr, nullptr, true},
};

// v5_play without its sea's colour cycle: nothing on the screen moves but the cursor and what
// the interface draws, so that a picture before a dialog and one after it, the pointer resting
// at one place for both, can be held together pixel for pixel.
class QuarnMacDialogOnX : public QuarnMacMenuOnX, public testing::WithParamInterface<DialogCase> {
protected:
	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		std::string description = macDescription();
		replaceOnce(description, "  cycle 1 rate=4096 start=5 end=7\n", "");
		writeGame(description);
		settings(GetParam().title == kByClosing ? "confirm_exit=true\n" : "");
	}
	// Where the pointer rests outside the dialogs: on the plain sand left of the palm (room row
	// 114), away from the bar, the verbs and the ego; where clicks go through a dialog, on the
	// black band above the room (its row 8), where a click does nothing.
	static std::pair<int, int> rest(const DialogCase &c) {
		return c.clicksThrough ? std::make_pair(560, 2 * (20 + 8)) : std::make_pair(100, 2 * (20 + 16 + 114));
	}

	// The game's cross-hair at the rest place: pixels about it not of the colour that the place
	// has 40 pixels to either side.
	static bool cursorAtRest(const DialogCase &c, const RGBPicture &p) {
		const int x0 = rest(c).first, y0 = rest(c).second;
		const int ground = luminance(p, x0 - 40, y0);
		if (std::abs(luminance(p, x0 + 40, y0) - ground) > kWindowChannelTolerance)
			return false;
		int other = 0;
		for (int y = y0 - 8; y <= y0 + 8; y++)
			for (int x = x0 - 8; x <= x0 + 8; x++)
				other += std::abs(luminance(p, x, y) - ground) > kWindowChannelTolerance;
		return other >= 10;
	}

	// The window's second row light (a dialog's) or dark (the banner's) from side to side, not
	// all as it was in `before`: the window is shown.
	static bool windowShown(const DialogCase &c, const RGBPicture &p, const RGBPicture &before) {
		const int y = c.top + dialogDown(p) + 1;
		const bool light = luminance(p, c.left + 8, y) > 170;
		bool changed = false;
		for (int x = c.left + 8; x < c.right - 8; x += 4) {
			const int l = luminance(p, x, y);
			if (light ? l <= 170 : l >= 80)
				return false;
			changed = changed || std::abs(luminance(before, x, y) - l) > 3 * kWindowChannelTolerance;
		}
		return changed;
	}
	// Pictures until two in a row are alike with the bar hidden and the cursor at the rest place,
	// into got; the pointer is put there first (and again should it not show there).
	bool still(const DialogCase &c, RGBPicture &got) {
		return settled(rest(c), got, [&](const RGBPicture &p) { return cursorAtRest(c, p); });
	}
};

// Each dialog gives back the screen it covered, and the bar greyed under it: once it has gone
// and the pointer rests where it rested before, the picture is the one before it opened.
TEST_P(QuarnMacDialogOnX, PutsTheScreenBackExactly) {
	const DialogCase &c = GetParam();
	int step = 0;
	std::string why = "not reached";
	StartupTest::ChildResult r = run([&](const std::string &out, pid_t pid) {
		if (step != 0 || !has(out, "Loading room 1"))
			return;
		++step;
		RGBPicture any, before, got;
		if (!findWindow() || !shot(any)) {
			why = "no window";
			kill(pid, SIGTERM);
			return;
		}
		// The room drawn: the sand left of the palm (room row 112, column 75) is light.
		const int sandY = dialogDown(any) + 16 * 2 + 112 * 2;
		if (!actUntil([&](const RGBPicture &p) { return luminance(p, 150, sandY) >= 80; }, got, [] {}) ||
		    !still(c, before)) {
			why = "the room did not settle";
			kill(pid, SIGTERM);
			return;
		}
		const auto shown = [&](const RGBPicture &p) { return windowShown(c, p, before); };
		if (c.title == kByClosing) {
			closeWindow();
			if (!actUntil(shown, got, [] {})) {
				why = "the question did not show";
				keepShots(before, got);
				kill(pid, SIGTERM);
				return;
			}
		} else if (!(why = chooseUntil(c.title, c.item, before, rest(c), shown, got)).empty()) {
			kill(pid, SIGTERM);
			return;
		}
		// A close that the loaded server loses is made again while the dialog stays.
		const auto close = [&] {
			if (c.clicksThrough)
				pointer(got, rest(c).first, rest(c).second, "click 1");
			if (c.typed)
				xdo("windowactivate --sync " + _window + " type --delay 50 " + c.typed);
			if (c.keys)
				key(c.keys);
			else if (!c.clicksThrough)
				pointer(got, c.clickX, c.clickY + dialogDown(got), "click 1");
		};
		// Clicks that go through are made at every picture that still shows the dialog.
		const auto gone = [&](const RGBPicture &p) {
			if (!shown(p))
				return true;
			if (c.clicksThrough)
				pointer(p, rest(c).first, rest(c).second, "click 1");
			return false;
		};
		if (!actUntil(gone, got, close)) {
			why = "the dialog did not close";
			keepShots(before, got);
			kill(pid, SIGTERM);
			return;
		}
		// The bar stays until the pointer leaves it: it goes back to its rest.
		why = "";
		RGBPicture back;
		if (!actUntil(
		        [&](const RGBPicture &p) {
			        why = firstDifference(p, before, kWindowChannelTolerance);
			        return why.empty();
		        },
		        back, [&] { pointer(got, rest(c).first, rest(c).second); })) {
			why = "the screen differs at " + why;
			keepShots(before, back);
			kill(pid, SIGTERM);
			return;
		}
		closeWindow();
		// The question again, answered Yes (the default) this time.
		if (c.title == kByClosing && !actUntil(shown, got, [] {}))
			why = "closing did not ask again";
		if (c.title == kByClosing)
			key("Return");
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(why, "") << r.out;
	EXPECT_EQ(r.status, 0) << r.out;
	if (c.typed)
		EXPECT_NE(listSaves().out.find(c.typed), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EachDialog, QuarnMacDialogOnX, testing::ValuesIn(kDialogCases),
                         [](const testing::TestParamInfo<DialogCase> &info) { return std::string(info.param.name); });

// A written Day of the Tentacle in its Macintosh container, the writer's executable beside it:
// the version-6 interface with its menu bar 128 (Apple, File, Edit, Graphics and Sound).
class QuarnMacV6OnX : public QuarnMacMenuOnX {
protected:
	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		writeGame("game id=tentacle gid=15 version=6 features=mac_container|mac_executable|xor\n"
		          "room 1 width=640 height=144\n  entry asm{ stopObjectCode }\nend\n"
		          "script 1 asm{\n    pushByte 1\n    loadRoom\n    stopObjectCode\n}\n");
		// The palette as the file holds it, to compare the About screen with.
		settings("gamma_correction=false\n");
		_titles = 5;
		_target = "tentacle";
	}
	// Where the pointer rests before a choice: the bottom right corner, outside the About
	// screen's picture and the dialogs.
	static constexpr std::pair<int, int> kRest = {630, 470};
	// No music plays here: the sliders are judged by the settings they write.
	StartupTest::ChildResult run(const std::function<void(const std::string &, pid_t)> &watch) {
		return play(watch, {"--platform=macintosh", "--music-driver=null"});
	}
};

// The About screen is the "ABOUT" the writer made from mac_about/about.ppm: that picture centred
// on the screen, the rest in the file's entry 255 (black, the picture having fewer colours);
// Escape ends it.
TEST_F(QuarnMacV6OnX, AboutShowsTheAboutFilesPicture) {
	writeGame("game id=tentacle gid=15 version=6 features=mac_container|mac_executable|xor "
	          "macabout=mac_about/about.ppm\n"
	          "room 1 width=640 height=144\n  entry asm{ stopObjectCode }\nend\n"
	          "script 1 asm{\n    pushByte 1\n    loadRoom\n    stopObjectCode\n}\n");
	RGBPicture picture;
	std::string error;
	ASSERT_TRUE(readPPM(std::string(QUARN_TESTGAME_GAMES_DIR) + "/mac_about/about.ppm", picture, &error)) << error;
	ASSERT_EQ(picture.width, testgame::kMacAboutWidth);
	ASSERT_EQ(picture.height, testgame::kMacAboutHeight);
	// The window shows it through its 16-bit surface.
	for (size_t i = 0; i < picture.rgb.size(); i += 3)
		throughRGB565(&picture.rgb[i]);
	int step = 0;
	std::string chosen = "not reached", why = "not reached";
	StartupTest::ChildResult r = run([&](const std::string &out, pid_t pid) {
		if (step != 0 || !has(out, "Loading room 1"))
			return;
		++step;
		RGBPicture before;
		if (!findWindow() || !settled(kRest, before)) {
			kill(pid, SIGTERM);
			return;
		}
		std::string last;
		const auto same = [&](const RGBPicture &p) {
			const int s = scale(p), height = p.height / s;
			const int left = (kMacWidth - testgame::kMacAboutWidth) / 2, top = (height - testgame::kMacAboutHeight) / 2;
			for (int y = 0; y < height; y += 3)
				for (int x = 0; x < kMacWidth; x += 3) {
					const int ax = x - left, ay = y - top;
					const bool inside =
					    ax >= 0 && ax < testgame::kMacAboutWidth && ay >= 0 && ay < testgame::kMacAboutHeight;
					const size_t want = 3 * (size_t)(ay * testgame::kMacAboutWidth + ax);
					const size_t at = ((size_t)(y * s) * p.width + (size_t)(x * s)) * 3;
					for (int c = 0; c < 3; c++) {
						const int expected = inside ? picture.rgb[want + (size_t)c] : 0;
						if (std::abs((int)p.rgb[at + (size_t)c] - expected) > kWindowChannelTolerance) {
							last = "(" + std::to_string(x) + ", " + std::to_string(y) + ") differs";
							return false;
						}
					}
				}
			return true;
		};
		RGBPicture got;
		if (!(chosen = chooseUntil(0, 0, before, kRest, same, got)).empty()) {
			why = "the About screen was not seen: " + last;
			kill(pid, SIGTERM);
			return;
		}
		why = "";
		key("Escape");
		closeWindow();
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(chosen, "");
	EXPECT_EQ(why, "");
	EXPECT_EQ(r.status, 0) << r.out;
}

// Options (File's sixth named item, 205): dialog 257 of the writer, its DLOG at (140, 80); the
// music slider's track at (152, 63) of the inner area, 147 wide and 12 high. A click at its left
// end and Return write "music_volume" 0.
TEST_F(QuarnMacV6OnX, OptionsMusicSliderWritesTheVolume) {
	addTarget();
	int step = 0;
	std::string why = "not reached";
	StartupTest::ChildResult r = run([&](const std::string &out, pid_t pid) {
		if (step != 0 || !has(out, "Loading room 1"))
			return;
		++step;
		const auto track = [&](const RGBPicture &p, int left, int top) {
			return dark(p, left + 70, top) && luminance(p, left + 70, top + 6) > 170 && dark(p, left, top + 6);
		};
		// The handle (colour icon 300, 13 wide, from 6 left of the track) at its left end.
		const auto left = [&](const RGBPicture &p, int x, int y) { return dark(p, x + 3, y + 6); };
		// File: Open, Save, Skip Scene, Pause, Restart, Options. The track is drawn on the inner
		// area, not as an item: 2 pixels back.
		if (!(why = setOnSlider(5, 140, 80, 152 - 2, 63 - 2, track, 1, 6, left)).empty())
			kill(pid, SIGTERM);
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(why, "");
	EXPECT_EQ(r.status, 0) << r.out;
	EXPECT_NE(ini().find("music_volume=0\n"), std::string::npos) << ini();
}

// Day of the Tentacle on the beach of v5_play, so that its save's thumbnail has colours to reduce.
class QuarnMacV6ThumbnailOnX : public QuarnMacV6OnX {
protected:
	void SetUp() override {
		QuarnMacV6OnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		writeGame("game id=tentacle gid=15 version=6 features=mac_container|mac_executable|xor\n"
		          "picture beach file=v5_play/beach.ppm\n"
		          "room 1 width=640 height=144\n"
		          "  palette file=v5_play/palette.ppm\n"
		          "  image picture=beach codecs=1\n"
		          "  entry asm{ stopObjectCode }\nend\n"
		          "script 1 asm{\n"
		          "    pushWord 319\n" // VAR_MAINMENU_KEY: saving and loading are offered
		          "    writeWordVar V50\n"
		          "    pushByte 1\n    loadRoom\n    stopObjectCode\n}\n");
	}
	// The beach drawn: its sand below the sea.
	static bool beachShown(const RGBPicture &p) { return luminance(p, 100, 290) > 100; }
	// A Standard File window shown: a row of its white inside across the middle of the screen,
	// wider than the cloud and than any list of the bar.
	static bool fileWindowShown(const RGBPicture &p) {
		for (int y = 40; y < 300; y++) {
			bool light = true;
			for (int x = 150; x < 490 && light; x += 4)
				light = luminance(p, x, y) > 170;
			if (light)
				return true;
		}
		return false;
	}
	// The thumbnail block of the save file `name`, its pixels as RGB; empty when there is none.
	RGBPicture savedThumbnail(const std::string &name) {
		std::ifstream in(_root + "/saves/" + name, std::ios::binary);
		const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		RGBPicture out;
		const std::string text(bytes.begin(), bytes.end());
		const size_t at = text.find("THMB");
		if (at == std::string::npos)
			return out;
		Common::MemoryReadStream stream((const byte *)bytes.data() + at, (uint32)(bytes.size() - at));
		Graphics::Surface *thumb = nullptr;
		if (!Graphics::loadThumbnail(stream, thumb) || !thumb)
			return out;
		out.width = thumb->w;
		out.height = thumb->h;
		out.rgb.resize((size_t)out.width * out.height * 3);
		for (int y = 0; y < thumb->h; y++)
			for (int x = 0; x < thumb->w; x++) {
				uint8_t *p = &out.rgb[((size_t)y * out.width + x) * 3];
				thumb->format.colorToRGB(thumb->getPixel(x, y), p[0], p[1], p[2]);
			}
		thumb->free();
		delete thumb;
		return out;
	}
};

// Save (dialog 258) writes the save with its thumbnail of the screen, 160 x 120 for the tall
// screen; Open (dialog 256, its DLOG at (55, 60)) shows its rows 10 to 109 at (12, 32) of the
// inner area, reduced to 245 colours and dithered. ImageMagick's "-colors 245" reduces the same
// rows with a dither of its own, so the two are held together by the means of 8 x 10 blocks.
TEST_F(QuarnMacV6ThumbnailOnX, OpenShowsTheSavesThumbnailReducedTo245Colours) {
	const int kBlockW = 8, kBlockH = 10, kTolerance = 12;
	int step = 0;
	size_t mark = 0;
	std::string saveChosen = "not reached", openChosen = "not reached", why = "not reached", saved;
	RGBPicture shown;
	StartupTest::ChildResult r = run([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			RGBPicture beach, before, got;
			if (!findWindow() || !actUntil(beachShown, beach, [] {}) || !settled(kRest, before) ||
			    !(saveChosen = chooseUntil(1, 1, before, kRest, fileWindowShown, got)).empty()) {
				kill(pid, SIGTERM);
				return;
			}
			mark = out.size();
		} else if (step == 1 && has(out, "MacListBox: Drawing list box", mark)) {
			++step;
			xdo("windowactivate --sync " + _window + " type --delay 50 Beach");
			key("Return");
			mark = out.size();
		} else if (step == 2 && has(out, "State saved as '", mark)) {
			const size_t from = out.find("State saved as '", mark) + 16, to = out.find('\'', from);
			if (to == std::string::npos)
				return; // the rest of the line is still to come
			++step;
			saved = out.substr(from, to - from);
			mark = out.size();
			RGBPicture before, got;
			if (!settled(kRest, before) ||
			    !(openChosen = chooseUntil(1, 0, before, kRest, fileWindowShown, got)).empty())
				kill(pid, SIGTERM);
		} else if (step == 3 && has(out, "MacListBox: Drawing list box", mark)) {
			++step;
			RGBPicture any;
			if (!shot(any)) {
				kill(pid, SIGTERM);
				return;
			}
			// The inner area of the window: 8 pixels left of the DLOG and 48 up, then 6 in.
			const int left = 55 - 8 + 6 + 12, top = 60 - 48 + dialogDown(any) + 6 + 32;
			// The black frame around the area, and the area no longer blank.
			const auto drawn = [&](const RGBPicture &p) {
				for (int x = left - 1; x <= left + 160; x += 8)
					if (!dark(p, x, top - 1) || !dark(p, x, top + 100))
						return false;
				int white = 0;
				for (int y = 0; y < 100; y += 5)
					for (int x = 0; x < 160; x += 5)
						white += luminance(p, left + x, top + y) > 250;
				return white < 20 * 32 / 2;
			};
			if (!actUntil(drawn, shown, [] {})) {
				why = "the thumbnail was not drawn";
				kill(pid, SIGTERM);
				return;
			}
			const int s = scale(shown);
			RGBPicture area;
			area.width = 160;
			area.height = 100;
			area.rgb.resize((size_t)160 * 100 * 3);
			for (int y = 0; y < 100; y++)
				for (int x = 0; x < 160; x++)
					for (int c = 0; c < 3; c++)
						area.rgb[((size_t)y * 160 + x) * 3 + c] =
						    shown.rgb[((size_t)((top + y) * s) * shown.width + (size_t)((left + x) * s)) * 3 + c];
			shown = area;
			why = "";
			key("Escape");
			closeWindow();
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(saveChosen, "");
	EXPECT_EQ(openChosen, "");
	ASSERT_EQ(why, "") << r.out;
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;

	const RGBPicture thumb = savedThumbnail(saved);
	ASSERT_EQ(thumb.width, 160) << saved;
	ASSERT_EQ(thumb.height, 120);
	const std::string in = _root + "/thumb.ppm", reduced = _root + "/reduced.ppm";
	ASSERT_TRUE(writePPM(in, cropped(thumb, 0, 10, 160, 100)));
	ASSERT_EQ(TestSupport::runTool("convert " + TestSupport::shellQuote(in) + " -colors 245 " +
	                               TestSupport::shellQuote("ppm:" + reduced)),
	          0);
	RGBPicture peer;
	std::string error;
	ASSERT_TRUE(readPPM(reduced, peer, &error)) << error;
	ASSERT_EQ(peer.width, 160);
	ASSERT_EQ(peer.height, 100);
	for (size_t i = 0; i < peer.rgb.size(); i += 3)
		throughRGB565(&peer.rgb[i]);

	// A picture of some colours, not one plain field that any reduction keeps.
	std::vector<uint8_t> seen;
	for (size_t i = 0; i < thumb.rgb.size(); i += 3)
		seen.push_back((uint8_t)((thumb.rgb[i] >> 5) << 5 | (thumb.rgb[i + 1] >> 5) << 2 | thumb.rgb[i + 2] >> 6));
	std::sort(seen.begin(), seen.end());
	EXPECT_GE(std::unique(seen.begin(), seen.end()) - seen.begin(), 8);

	const auto mean = [](const RGBPicture &p, int bx, int by, int c) {
		int sum = 0;
		for (int y = by; y < by + kBlockH; y++)
			for (int x = bx; x < bx + kBlockW; x++)
				sum += p.rgb[((size_t)y * p.width + x) * 3 + (size_t)c];
		return sum / (kBlockW * kBlockH);
	};
	int worst = 0;
	std::string where;
	for (int by = 0; by < 100; by += kBlockH)
		for (int bx = 0; bx < 160; bx += kBlockW)
			for (int c = 0; c < 3; c++) {
				const int d = std::abs(mean(shown, bx, by, c) - mean(peer, bx, by, c));
				if (d > worst) {
					worst = d;
					where =
					    "block (" + std::to_string(bx) + ", " + std::to_string(by) + ") channel " + std::to_string(c);
				}
			}
	EXPECT_LE(worst, kTolerance) << where;
}

} // namespace

#endif

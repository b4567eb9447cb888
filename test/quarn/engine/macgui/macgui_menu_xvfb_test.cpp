// The real program plays a written Macintosh Monkey Island (v5_play with the writer's executable:
// its MENU, STRS, CURS, DLOG/DITL 502 and its own font) with the games' own interface, in a
// window under a virtual X server. The pointer resting at the top shows the menu bar in the
// Macintosh fonts; a press on File opens its list and the release on Save opens the Save dialog;
// a typed name and Return save it, and `--list-saves` lists that name. File, Open and a double
// click on the save load it. With "confirm_exit" on, Ctrl+Q and closing the window ask the
// dialog's question: No plays on, Return (Yes) ends the program with 0.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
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
		std::string description = exampleDescription("v5_play.txt");
		// The data files stay the CD release's (with its track), the platform is the command line's.
		const std::string pc = "gid=11 version=5 platform=pc";
		const size_t at = description.find(pc);
		ASSERT_NE(at, std::string::npos) << "v5_play's game line changed";
		description.replace(at, pc.size(), pc + " features=mac_executable macfont=mac_font.bdf");
		writeGame(description);
		settings("");
	}

	void settings(const std::string &more) {
		std::ofstream(_root + "/vantrel.ini") << "[vantrel]\noriginal_gui=true\n" << more;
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
	// of its texts' first letters.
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
			if (run.second - run.first >= 4) // not a frame or a separator line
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
		// The Apple menu's title, then File, Edit and Window.
		return bar.size() == 4 ? "" : "the bar shows " + std::to_string(bar.size()) + " titles, not 4";
	}
	// A press on the File title, the list open, and the release on its item `item` (0 Open, 1
	// Save); "" then.
	std::string chooseFromFile(int item) {
		RGBPicture got;
		std::vector<std::pair<int, int>> bar;
		std::string why = showBar(got, bar);
		if (!why.empty())
			return why;
		const std::pair<int, int> &file = bar[bar.size() - 3];
		const int fileX = file.first, fileMid = (file.first + file.second) / 2;
		RGBPicture open;
		std::vector<std::pair<int, int>> rows;
		if (!actUntil(
		        [&](const RGBPicture &p) {
			        rows = itemRows(p, fileX);
			        return rows.size() >= 4;
		        },
		        open, [&] { pointer(got, fileMid, 10, "mousedown 1"); }))
			return "the File list did not open";
		pointer(open, fileX + 8, (rows[(size_t)item].first + rows[(size_t)item].second) / 2, "mouseup 1");
		return "";
	}
	void closeWindow() {
		TestSupport::X11Probe probe(_x->display());
		ASSERT_TRUE(probe.ok());
		EXPECT_TRUE(probe.close((Window)std::stoul(_window)));
	}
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
			// area 6 pixels in, the list at (14, 31) of it.
			RGBPicture any;
			if (shot(any))
				pointer(any, 88 + 6 + 14 + 40, 28 + dialogDown(any) + 6 + 31 + 8, "click --repeat 2 --delay 80 1");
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

// The question's No button lies over the sea, whose colours cycle: a picture there tells
// nothing of where the cursor is. The cursor is first seen on the plain sand beside the palm,
// and the pointer's move to No has been taken once the sand shows no cursor any more.
TEST_F(QuarnMacMenuOnX, ConfirmExitAsksOnCtrlQAndOnClosingTheWindow) {
	settings("confirm_exit=true\n");
	int step = 0;
	size_t mark = 0;
	RGBPicture before;
	std::string back = "not reached", moved = "not reached";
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
			xdo("click 1");
			// The game plays on, the screen as it was before the question.
			back = pictureReturnsTo(before);
			mark = out.size();
			closeWindow();
		} else if (step == 2 && has(out, "MacButton: Drawing button", mark)) {
			++step;
			key("Return"); // Yes, the default
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(moved, "") << r.out;
	EXPECT_EQ(back, "") << "No gives the screen back";
	EXPECT_EQ(step, 3) << r.out;
	EXPECT_EQ(r.status, 0) << r.out;
}

} // namespace

#endif

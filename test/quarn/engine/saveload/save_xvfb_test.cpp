// The real program under a virtual X server saves and loads a game: in the written v5_play,
// as it stands (its boot names F5 its main-menu key), a click on the verb "Pick up" and one on
// the shell pick it up, Alt+1 saves in slot 1, Alt+X quits; started again, Ctrl+1 loads the
// slot, and started with "--save-slot=1" the program loads it by itself: each time the room
// shows without the shell, the ego where it stood, as the golden draws it. The program's debug
// output at level 1, with the scripts' channel, tells each step that the one before was done.
// Without the game's own menus, Ctrl+F5 and Load open the list of saves: a save's line shows its
// thumbnail, Delete and Return remove slot 1's file, slot 2 loads the room without the shell, the
// last of the 100 lines is slot 99; at 1280x960 the grid shows the two saves left.
#ifdef VANTREL_PROGRAM

#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <map>
#include <unistd.h>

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
		// Without the games' own interface Alt+digit saves with the program's message and Alt+X
		// quits.
		std::ofstream(_root + "/vantrel.ini") << "[vantrel]\noriginal_gui=false\n";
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

	// The picked-up room saved in slot 2 and the booted one in slot 1, by the program itself.
	void saveTwoSlots() {
		int step = 0;
		StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
			if (step == 0 && has(out, "Loading room 1")) {
				++step;
				if (!findWindow()) {
					kill(pid, SIGTERM);
					return;
				}
				key("alt+1");
			} else if (step == 1 && has(out, "Timed message closed", out.find("State saved as 'monkey.s01'"))) {
				++step;
				clickGamePixel(100, 170); // "Pick up"
			} else if (step == 2 && has(out, "runScript(Global-2)")) {
				++step;
				clickGamePixel(208, 132); // the shell
			} else if (step == 3 && has(out, "runScript(Global-3)")) {
				++step;
				key("alt+2");
			} else if (step == 4 && has(out, "Timed message closed", out.find("State saved as 'monkey.s02'"))) {
				++step;
				key("alt+x");
			}
		});
		ASSERT_EQ(step, 5) << r.out;
		ASSERT_EQ(r.status, 0) << r.out;
	}

	// The configuration with key=value in a section: an existing line of the key replaced, else
	// one added, with the section where it is missing.
	void configure(const std::string &section, const std::string &key, const std::string &value) {
		std::ifstream in(_root + "/vantrel.ini");
		std::string ini, line;
		bool inSection = false, done = false;
		while (std::getline(in, line)) {
			if (!line.empty() && line[0] == '[') {
				if (inSection && !done)
					ini += key + "=" + value + "\n";
				done = done || inSection;
				inSection = line == "[" + section + "]";
			} else if (inSection && line.compare(0, key.size() + 1, key + "=") == 0) {
				if (!done)
					ini += key + "=" + value + "\n";
				done = true;
				continue;
			}
			ini += line + "\n";
		}
		if (!done)
			ini += (inSection ? "" : "[" + section + "]\n") + key + "=" + value + "\n";
		std::ofstream(_root + "/vantrel.ini") << ini;
	}

	// Separate runs of columns that hold at least `least` pixels of the room's commonest colours
	// (sand, sky and sea): one for each thumbnail of the room on screen. A run goes on over a gap
	// narrower than the palm's trunk in a thumbnail and a bit.
	int roomPicturesShown(const RGBPicture &got, int least) const {
		int runs = 0, gap = kGap;
		for (int x = 0; x < got.width; ++x) {
			int count = 0;
			for (int y = 0; y < got.height; ++y) {
				const uint8_t *p = &got.rgb[((size_t)y * got.width + x) * 3];
				for (const std::array<int, 3> &c : _roomColours)
					if (abs(p[0] - c[0]) <= 8 && abs(p[1] - c[1]) <= 8 && abs(p[2] - c[2]) <= 8) {
						++count;
						break;
					}
			}
			if (count < least) {
				++gap;
				continue;
			}
			if (gap >= kGap)
				++runs;
			gap = 0;
		}
		return runs;
	}
	void findRoomColours() {
		std::map<int, int> counts;
		for (size_t i = 0; i + 2 < _want.rgb.size(); i += 3)
			++counts[_want.rgb[i] << 16 | _want.rgb[i + 1] << 8 | _want.rgb[i + 2]];
		std::vector<std::pair<int, int>> byCount;
		for (const auto &c : counts)
			byCount.push_back({c.second, c.first});
		std::sort(byCount.rbegin(), byCount.rend());
		for (size_t i = 0; i < byCount.size() && i < _roomColours.size(); ++i)
			_roomColours[i] = {byCount[i].second >> 16 & 0xff, byCount[i].second >> 8 & 0xff, byCount[i].second & 0xff};
	}

	// Pictures until `wanted` holds of one, into got; "" then, else what the last one showed.
	std::string pictureUntil(const std::function<bool(const RGBPicture &)> &wanted, RGBPicture &got,
	                         const char *again = nullptr) {
		Resend resend{*this, again};
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline) {
			resend();
			if (shot(got) && wanted(got))
				return "";
		}
		return "the window never showed it";
	}

	static constexpr int kGap = 16;
	RGBPicture _want;
	std::array<std::array<int, 3>, 6> _roomColours{};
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

TEST_F(QuarnSaveOnX, AnEmptySlotAskedForAtStartIsNamedAndTheGameBoots) {
	bool booted = false;
	StartupTest::ChildResult r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (!booted && has(out, "runScript(Global-1)")) {
			    booted = true;
			    kill(pid, SIGTERM);
		    }
	    },
	    {"-x", "1"});
	EXPECT_TRUE(booted) << "the game boots when slot 1 holds nothing\n" << r.out;
	EXPECT_TRUE(has(r.out, "Save slot 1 is empty ('monkey.s01' does not exist)")) << r.out;
}

TEST_F(QuarnSaveOnX, TheListAndGridChoosersOfTheMainMenuLoadAndDeleteTheProgramsSaves) {
	saveTwoSlots();
	if (HasFatalFailure())
		return;
	findRoomColours();
	// The last slot a game of this kind offers holds a save too.
	TestSupport::runTool("cp " + TestSupport::shellQuote(_root + "/saves/monkey.s02") + " " +
	                     TestSupport::shellQuote(_root + "/saves/monkey.s99"));
	configure("monkey", "original_gui", "false");
	configure("vantrel", "gui_saveload_chooser", "list");
	const std::string slot1 = _root + "/saves/monkey.s01";
	struct stat st;
	ASSERT_EQ(stat(slot1.c_str(), &st), 0);

	int step = 0;
	size_t mark = 0;
	RGBPicture game, menu, list, empty, saved, asked, shown;
	std::string menuShown = "not reached", listShown = "not reached", thumbnail = "not reached",
	            deleted = "not reached", slot2 = "not reached", slot99 = "not reached";
	auto openList = [&]() {
		key("ctrl+F5");
		menuShown = pictureSettles(game, menu, "ctrl+F5");
		key("l");
		listShown = pictureSettles(menu, list, "l");
	};
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			if (!findWindow() || !shot(game)) {
				kill(pid, SIGTERM);
				return;
			}
			openList();
			// Slot 0 holds nothing; slot 1's line shows its picture beside the list.
			key("Home");
			pictureSettles(list, empty);
			key("Down");
			thumbnail = pictureUntil([&](const RGBPicture &p) { return roomPicturesShown(p, 24) == 1; }, saved);
			// Delete asks first; Return says yes.
			key("Delete");
			pictureSettles(saved, asked);
			key("Return");
			deleted = "the file stayed";
			const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
			while (std::chrono::steady_clock::now() < deadline && stat(slot1.c_str(), &st) == 0)
				shot(shown); // paced by the pictures, which the program's drawing slows
			if (stat(slot1.c_str(), &st) != 0)
				deleted = "";
			mark = out.size();
			key("Down");
			pictureLeaves({&asked}, shown);
			key("Return");
		} else if (step == 1 && has(out, "State loaded from 'monkey.s02'", mark)) {
			++step;
			slot2 = roomAreaShowsGolden();
			mark = out.size();
			openList();
			key("End");
			pictureLeaves({&list}, shown);
			key("Return");
		} else if (step == 2 && has(out, "State loaded from 'monkey.s99'", mark)) {
			++step;
			slot99 = "";
			key("alt+x");
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(menuShown, "") << "Ctrl+F5 opens the main menu";
	EXPECT_EQ(listShown, "") << "Load opens the list";
	EXPECT_EQ(roomPicturesShown(empty, 24), 0) << "an empty line shows no thumbnail";
	EXPECT_EQ(thumbnail, "") << "slot 1's line shows its thumbnail";
	EXPECT_EQ(deleted, "") << "Delete confirmed removes monkey.s01";
	EXPECT_EQ(slot2, "") << "slot 2 loads the room without the shell";
	EXPECT_EQ(slot99, "") << "the last line is slot 99, so the list holds 100\n" << r.out;
	EXPECT_EQ(r.status, 0) << r.out;

	// The grid at 1280x960: the two saves left, each with its thumbnail, on one page.
	configure("vantrel", "gui_saveload_chooser", "grid");
	std::string gridShown = "not reached";
	RGBPicture grid;
	step = 0;
	r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (step == 0 && has(out, "Loading room 1")) {
			    ++step;
			    if (!findWindow() || !shot(game)) {
				    kill(pid, SIGTERM);
				    return;
			    }
			    key("ctrl+F5");
			    menuShown = pictureSettles(game, menu, "ctrl+F5");
			    key("l");
			    gridShown = pictureUntil([&](const RGBPicture &p) { return roomPicturesShown(p, 24) == 2; }, grid);
			    kill(pid, SIGTERM);
		    }
	    },
	    {"--scale-factor=4", "--aspect-ratio"});
	ASSERT_FALSE(_window.empty()) << r.out;
	// The aspect-corrected window of factor 4: 960 rows, and the width 4:3 gives them, to a pixel
	// or two of rounding.
	EXPECT_EQ(grid.height, 960);
	EXPECT_GE(grid.width, 1276);
	EXPECT_EQ(gridShown, "") << "the grid shows two thumbnails";
	if (getenv("VANTREL_KEEP_SHOTS")) {
		writePPM(_root + "/list.ppm", list);
		writePPM(_root + "/saved.ppm", saved);
		writePPM(_root + "/grid.ppm", grid);
	}
}

} // namespace

#endif

// The game's own main menu in the real program's window under a virtual X server, on v5_banner
// with the games' own interface on: F5 opens it over the room with the Save button framed in
// string 21's colours; Save, row 1, "beach" and Return save and give the room back, and the
// program lists the save; with the shell picked up, F5, Load and row 1 bring the saved room back
// with the shell. A save into a folder the program may not write fails and the save page stays up
// (the program run as the user nobody when the tests run as root).
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace QuarnTest;

const char *const kFixtures = VANTREL_TEST_DATA_DIR "/fixtures/quarn/v5_banner/";

// The room's screen starts below the 16-row band and is 144 rows high: the menu centres on 88.
const int kCentre = 88;
// The palette goes to the screen through the game's six bits a channel: 200 shows as 202 or 205.
const int kPaletteTolerance = 8;

class QuarnGameMenuOnX : public GameOnX {
protected:
	QuarnGameMenuOnX() : GameOnX("quarn-game-menu-x", "vantrel-game-menu-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		writeGame(exampleDescription("v5_banner.txt"));
		std::ofstream(_root + "/vantrel.ini") << "[vantrel]\noriginal_gui=true\n";
		std::string error;
		RGBPicture room;
		ASSERT_TRUE(readPPM(std::string(kFixtures) + "room.ppm", room, &error)) << error;
		_room = scaledForWindow(room, kFactor);
		ASSERT_TRUE(readPPM(QUARN_TESTGAME_GAMES_DIR "/v5_play/palette.ppm", _palette, &error)) << error;
	}

	// The pointer waits outside the window, so that no cursor covers the room.
	std::string roomShown(const char *resend = nullptr) {
		xdo("mousemove 1279 1023");
		return pictureReturnsTo(_room, resend);
	}
	// The colour of game pixel (x, y) in the window, as "r g b".
	static std::string colourAt(const RGBPicture &got, int x, int y) {
		const size_t at = ((size_t)(y * kFactor) * got.width + (size_t)(x * kFactor)) * 3;
		if (at + 2 >= got.rgb.size())
			return "outside";
		return std::to_string(got.rgb[at]) + " " + std::to_string(got.rgb[at + 1]) + " " +
		       std::to_string(got.rgb[at + 2]);
	}
	// Whether game pixel (x, y) has palette entry `entry`'s colour.
	bool hasColour(const RGBPicture &got, int x, int y, int entry) const {
		const size_t at = ((size_t)(y * kFactor) * got.width + (size_t)(x * kFactor)) * 3;
		if (at + 2 >= got.rgb.size())
			return false;
		for (int i = 0; i < 3; ++i)
			if (abs(got.rgb[at + i] - _palette.rgb[(size_t)entry * 3 + i]) > kPaletteTolerance)
				return false;
		return true;
	}
	// act, then pictures until game pixel (x, y) has palette entry `entry`'s colour, into got; ""
	// then.
	std::string waitForColour(int x, int y, int entry, RGBPicture &got, const std::function<void()> &act) {
		if (actUntil([&](const RGBPicture &p) { return hasColour(p, x, y, entry); }, got, act))
			return "";
		return "(" + std::to_string(x) + ", " + std::to_string(y) + ") stayed " + colourAt(got, x, y);
	}
	// Pictures until the room area is no longer the booted room's; "" then.
	std::string roomChanges() {
		xdo("mousemove 1279 1023");
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline) {
			RGBPicture got;
			if (shot(got) && !alike(cropped(got, 0, 0, _room.width, _room.height), _room))
				return "";
		}
		return "the room did not change";
	}
	// F5 and the main page up: the Save button's top edge in slot 17's colour (entry 25).
	std::string mainPageShown(RGBPicture &got) {
		return waitForColour(267, kCentre - 23, 25, got, [this] { key("F5"); });
	}
	// Save or Load clicked and its page up: row 1 in slot 9's colour (entry 17).
	std::string slotPageShown(int buttonY) {
		RGBPicture got;
		return waitForColour(150, kCentre - 40, 17, got, [=] { clickGame(267, buttonY); });
	}

	// The pixels of a word in v5_play's charset 1 that the reference renderer draws in the text
	// colour; -1 when it draws nothing.
	int inkOf(const char *word) {
		const std::string out = _root + "/word.ppm";
		if (TestSupport::runTool("python3 " VANTREL_SOURCE_DIR "/devtools/quarn-testgame/render.py text " +
		                         TestSupport::shellQuote(QUARN_TESTGAME_GAMES_DIR "/v5_play.txt") +
		                         " --room 1 --charset 1 --color 15 --background 18 --text " +
		                         TestSupport::shellQuote(word) + " " + TestSupport::shellQuote(out)) != 0)
			return -1;
		RGBPicture p;
		std::string error;
		if (!readPPM(out, p, &error))
			return -1;
		int ink = 0;
		for (size_t i = 0; i + 2 < p.rgb.size(); i += 3)
			ink += std::equal(p.rgb.begin() + i, p.rgb.begin() + i + 3, _palette.rgb.begin() + 15 * 3) ? 1 : 0;
		return ink;
	}

	RGBPicture _room, _palette;
};

TEST_F(QuarnGameMenuOnX, F5SavesThroughTheMenuAndLoadBringsTheShellBack) {
	int step = 0;
	size_t mark = 0;
	std::string booted = "not reached", menu = "not reached", savePage = "not reached", rowChosen = "not reached",
	            afterSave = "not reached", pickedUp = "not reached", loadPage = "not reached",
	            afterLoad = "not reached", frame;
	StartupTest::ChildResult r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (step == 0 && has(out, "Loading room 1")) {
			    ++step;
			    RGBPicture shown;
			    if (!findWindow() || !(booted = roomShown()).empty() || !(menu = mainPageShown(shown)).empty()) {
				    kill(-pid, SIGKILL);
				    return;
			    }
			    // The Save button's frame: top, bottom, left and right edges in slots 17 to 20.
			    const int edges[4][3] = {
			        {267, kCentre - 23, 25}, {267, kCentre - 11, 17}, {242, kCentre - 17, 30}, {292, kCentre - 17, 31}};
			    for (const auto &e : edges)
				    if (!hasColour(shown, e[0], e[1], e[2]))
					    frame += "(" + std::to_string(e[0]) + ", " + std::to_string(e[1]) + ") is " +
					             colourAt(shown, e[0], e[1]) + "; ";
			    RGBPicture chosen;
			    if (!(savePage = slotPageShown(kCentre - 17)).empty()) {
				    kill(-pid, SIGKILL);
				    return;
			    }
			    // Row 1, highlighted in slot 12's colour.
			    if (!(rowChosen = waitForColour(150, kCentre - 40, 25, chosen, [this] {
				          clickGame(150, kCentre - 40);
			          })).empty()) {
				    kill(-pid, SIGKILL);
				    return;
			    }
			    // The menu reads a key a tick: keys as a person types them.
			    xdo("windowactivate --sync " + _window + " key --delay 150 b e a c h Return");
			    if (!(afterSave = roomShown()).empty()) {
				    kill(-pid, SIGKILL);
				    return;
			    }
			    mark = out.size();
			    clickGame(100, 170); // "Pick up"
		    } else if (step == 1 && has(out, "runScript(Global-2)", mark)) {
			    ++step;
			    mark = out.size();
			    clickGame(208, 132); // the shell
		    } else if (step == 2 && has(out, "runScript(Global-3)", mark)) {
			    ++step;
			    RGBPicture shown;
			    if ((pickedUp = roomChanges()).empty() && mainPageShown(shown).empty() &&
			        (loadPage = slotPageShown(kCentre - 2)).empty()) {
				    clickGame(150, kCentre - 40); // row 1 loads at once
				    afterLoad = roomShown();
			    }
			    kill(-pid, SIGKILL);
		    }
	    },
	    {"--debugflags=SCRIPTS"});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(booted, "");
	EXPECT_EQ(menu, "") << "F5 opens the menu";
	EXPECT_EQ(frame, "") << "the Save button is framed in string 21's colours";
	EXPECT_EQ(savePage, "");
	EXPECT_EQ(rowChosen, "");
	EXPECT_EQ(afterSave, "") << "Return saves and the room is back";
	EXPECT_EQ(step, 3) << r.out;
	EXPECT_EQ(pickedUp, "") << "the shell is gone";
	EXPECT_EQ(loadPage, "");
	EXPECT_EQ(afterLoad, "") << "the saved room, with the shell";

	StartupTest::ChildResult listed = listSaves();
	EXPECT_EQ(listed.status, 0) << listed.out;
	EXPECT_TRUE(has(listed.out, "  1    beach\n")) << listed.out;
}

// The README's example as a user gets it, no "original_gui" set: F5 opens the game's own menu,
// drawn in the colours its boot script puts in string 21, each button's word whole in its text
// colour on the button's fill: as many pixels of it as the reference renderer draws of the word
// in the game's charset, which has a glyph for each of its characters.
TEST_F(QuarnGameMenuOnX, TheExampleGamesOwnMenuShowsItsWordsWholeByDefault) {
	writeGame(exampleDescription("v5_play.txt"));
	std::ofstream(_root + "/vantrel.ini") << "[vantrel]\n";
	// The buttons from the top, each 15 rows below the last: a word and its first row inside.
	const struct {
		const char *word;
		int top;
	} buttons[] = {{"Save", kCentre - 21}, {"Load", kCentre - 6}, {"Play", kCentre + 9}, {"Quit", kCentre + 24}};
	std::string menu = "not reached";
	std::vector<int> text, fill;
	bool started = false;
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (started || !has(out, "Loading room 1"))
			return;
		started = true;
		RGBPicture shown;
		xdo("mousemove 1279 1023");
		if (findWindow() && (menu = mainPageShown(shown)).empty()) {
			// Inside each button's frame: its fill (slot 4) and its word (slot 5).
			for (const auto &b : buttons) {
				text.push_back(0);
				fill.push_back(0);
				for (int y = b.top; y <= b.top + 8; ++y)
					for (int x = 244; x <= 290; ++x) {
						text.back() += hasColour(shown, x, y, 15) ? 1 : 0;
						fill.back() += hasColour(shown, x, y, 18) ? 1 : 0;
					}
			}
		}
		kill(-pid, SIGKILL);
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	ASSERT_EQ(menu, "") << "F5 opens the game's menu";
	ASSERT_EQ(text.size(), std::size(buttons));
	for (size_t i = 0; i < text.size(); ++i) {
		SCOPED_TRACE(buttons[i].word);
		for (const char *c = buttons[i].word; *c; ++c)
			EXPECT_GT(inkOf(std::string(1, *c).c_str()), 0) << "the charset has a glyph for '" << *c << "'";
		EXPECT_EQ(text[i], inkOf(buttons[i].word)) << "the button's word is drawn whole in its text colour";
		EXPECT_GT(fill[i], 0) << "on the button's fill";
	}
}

// Its boot script names Space its pause key, as real games do: Space puts the pause banner up
// in the fill colour string 21 gives it (entry 18, which the room above the ego does not show),
// and Space takes it away again.
TEST_F(QuarnGameMenuOnX, SpacePausesTheExampleGameByDefault) {
	writeGame(exampleDescription("v5_play.txt"));
	std::ofstream(_root + "/vantrel.ini") << "[vantrel]\n";
	const auto bannerUp = [this](const RGBPicture &p) {
		for (int x = 0; x < 320; ++x)
			if (hasColour(p, x, 86, 18))
				return true;
		return false;
	};
	bool started = false, paused = false, resumed = false;
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (started || !has(out, "Loading room 1"))
			return;
		started = true;
		xdo("mousemove 1279 1023");
		RGBPicture got;
		if (findWindow() && (paused = actUntil(bannerUp, got, [this] { key("space"); })))
			resumed = actUntil([&](const RGBPicture &p) { return !bannerUp(p); }, got, [this] { key("space"); });
		kill(-pid, SIGKILL);
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_TRUE(paused) << "Space shows the pause banner";
	EXPECT_TRUE(resumed) << "Space takes it away";
}

// Whether every folder from the root down to path (and path itself) may be entered by anyone.
bool openToEveryone(const std::string &path) {
	for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
		struct stat st;
		if (stat(path.substr(0, end).c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
			return false;
		if (end == std::string::npos)
			return true;
	}
}

TEST_F(QuarnGameMenuOnX, ASaveIntoAFolderThatCannotBeWrittenSaysSoAndTheGameGoesOn) {
	if (geteuid() == 0) {
		if (!openToEveryone(VANTREL_PROGRAM))
			GTEST_SKIP() << "the user nobody cannot reach " << VANTREL_PROGRAM;
		_runAsUid = 65534;
	}
	for (const std::string &dir : {_root, _game, _root + "/saves"})
		ASSERT_EQ(chmod(dir.c_str(), 0755), 0) << dir;
	if (geteuid() != 0)
		ASSERT_EQ(chmod((_root + "/saves").c_str(), 0555), 0);
	ASSERT_EQ(chmod((_root + "/vantrel.ini").c_str(), 0644), 0);

	int step = 0;
	std::string menu = "not reached";
	bool stayed = false;
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			RGBPicture shown, chosen;
			if (!findWindow() || !roomShown().empty() || !(menu = mainPageShown(shown)).empty() ||
			    !slotPageShown(kCentre - 17).empty()) {
				kill(-pid, SIGKILL);
				return;
			}
			if (!waitForColour(150, kCentre - 40, 25, chosen, [this] { clickGame(150, kCentre - 40); }).empty()) {
				kill(-pid, SIGKILL);
				return;
			}
			xdo("windowactivate --sync " + _window + " key --delay 150 x Return");
		} else if (step == 1 && has(out, "State save as 'monkey.s01' FAILED")) {
			++step;
			RGBPicture got;
			// The save page stays up, its title saying what failed.
			stayed = shot(got) && hasColour(got, 150, kCentre - 40, 25);
			kill(-pid, SIGKILL);
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(menu, "");
	EXPECT_EQ(step, 2) << r.out;
	EXPECT_TRUE(stayed) << "the menu stays up with its title";
	EXPECT_FALSE(has(r.out, "State saved as")) << r.out;
	EXPECT_EQ(access((_root + "/saves/monkey.s01").c_str(), F_OK), -1);
}

} // namespace

#endif

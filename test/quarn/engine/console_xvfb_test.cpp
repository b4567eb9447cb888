// The real program under a virtual X server opens the debugger's console over the written
// v5_play: Ctrl+Alt+D slides it in (the window's picture changes), "help" lists the commands,
// "exit" gives the game back, Alt+X ends the program with status 0, and the save folder then
// holds the console's history. A damaged instruction in the room's entry script opens the
// console with the error; without a window the program ends with status 1 instead. The
// console's output reaches the program's debug output, which tells each step that the one
// before was done. The engine's commands work there: "room 2" shows the hut, "box" lists its
// walk boxes, and "savegame" writes a save that the program then lists. "box 1" fills the
// beach's first walk box in the ring's first colour, palette entry 1, which the room shows once
// the console is gone. A countdown set in the console opens it again by itself.
#ifdef VANTREL_PROGRAM

#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace QuarnTest;

class QuarnConsoleOnX : public GameOnX {
protected:
	QuarnConsoleOnX() : GameOnX("quarn-console-x", "vantrel-console-test") {}
	// Alt+X is the program's quit key only without the games' own interface.
	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		std::ofstream(_root + "/vantrel.ini") << "[vantrel]\noriginal_gui=false\n";
	}

	// The example with the beach's entry script made an instruction no version-5 game has.
	void damageTheGame() {
		std::string text = exampleDescription("v5_play.txt");
		const std::string entry = "  entry asm{ stopObjectCode }";
		const size_t at = text.find(entry);
		ASSERT_NE(at, std::string::npos);
		text.replace(at, entry.size(), "  entry hex{2f}");
		writeGame(text);
	}

	void type(const std::string &text) {
		xdo("windowactivate --sync " + _window + " type --delay 30 " + TestSupport::shellQuote(text));
	}
	void typeLine(const std::string &line) {
		type(line);
		key("Return");
	}
	// Once room 1 is up (its picture into game), Ctrl+Alt+D; without a window or a room the
	// program is ended and false returned.
	bool askForTheConsoleOverTheRoom(pid_t pid, RGBPicture &game) {
		if (!findWindow() || !roomShown(game)) {
			kill(pid, SIGTERM);
			return false;
		}
		key("ctrl+alt+d");
		return true;
	}
	// Pictures until the console is fully down, "" then. It drops the keys typed while it slides,
	// and two pictures alike do not tell that the slide has ended: a loaded machine can hold the
	// program still in the middle of it. Fully down in the 400-row window, the console is two
	// thirds of it in whole lines of its 8-row font (266 rows), and its frame's shadow runs along
	// row 268; while it slides, that shadow lies higher.
	std::string consoleFullyOpen() {
		const int shadowRow = 268, from = 16, to = 622;
		const uint8_t shadow[3] = {65, 64, 65};
		std::string last = "no picture";
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline) {
			RGBPicture got;
			if (!shot(got))
				continue;
			if (got.width < to || got.height <= shadowRow) {
				last = "the window is " + std::to_string(got.width) + "x" + std::to_string(got.height);
				continue;
			}
			last = "";
			for (int x = from; x < to && last.empty(); x++) {
				const uint8_t *p = &got.rgb[((size_t)shadowRow * got.width + (size_t)x) * 3];
				for (int c = 0; c < 3; c++)
					if (std::abs(p[c] - shadow[c]) > kWindowChannelTolerance)
						last = "the console is not fully down: column " + std::to_string(x) + " of row " +
						       std::to_string(shadowRow) + " is not its shadow";
			}
			if (last.empty())
				return "";
		}
		return last;
	}
};

TEST_F(QuarnConsoleOnX, CtrlAltDOpensTheConsoleHelpListsExitReturnsAndTheHistoryIsKept) {
	int step = 0;
	size_t mark = 0;
	RGBPicture game;
	std::string slidIn = "not reached", slidOut = "not reached";
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			if (!findWindow() || !roomShown(game)) {
				kill(pid, SIGTERM);
				return;
			}
			mark = out.size();
			key("ctrl+alt+d");
		} else if (step == 1 && has(out, "Debugger started, type 'exit' to return to the game.", mark)) {
			++step;
			slidIn = consoleFullyOpen();
			mark = out.size();
			type("help");
			key("Return");
		} else if (step == 2 && has(out, "Unknown command or variable", mark)) {
			// A loaded X server can lose typed keys: the console said so, and it is typed again.
			mark = out.size();
			type("help");
			key("Return");
		} else if (step == 2 && has(out, "Commands are:", mark) && has(out, "debuglevel", mark)) {
			++step;
			mark = out.size();
			type("exit");
			key("Return");
			// The console slides up; the game has the keys again once its picture is gone.
			slidOut = stillRowsReturnTo(game);
			// A lost "exit" leaves the console up: it is typed again.
			if (!slidOut.empty()) {
				type("exit");
				key("Return");
				slidOut = stillRowsReturnTo(game);
			}
			key("alt+x");
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(slidIn, "") << "the console slides in over the game";
	EXPECT_EQ(slidOut, "") << "exit gives the game its window back";
	ASSERT_EQ(step, 3) << r.out;
	EXPECT_EQ(r.status, 0) << "Alt+X ends the program after exit\n" << r.out;
	// Mesa's OpenGL renderer redraws the window each frame: it gets the game unscaled.
	EXPECT_TRUE(has(r.out, "The game goes to the renderer unscaled: 320x200 into 640x400")) << r.out;

	std::ifstream history(_root + "/saves/vantrel-history.txt");
	std::stringstream text;
	text << history.rdbuf();
	EXPECT_EQ(text.str(), "help\nexit\n");
}

// "debug_countdown" set in the console asks for it again after that many frames: "exit" gives
// the game back, and the console comes back by itself once the game has drawn them, under the
// default output too.
TEST_F(QuarnConsoleOnX, ACountdownSetInTheConsoleOpensItAgainAfterItsFrames) {
	{
		// The default output, the SDL surface.
		const char *mode = "normal";
		int step = 0;
		size_t mark = 0;
		RGBPicture game;
		std::string slidOut = "not reached", back = "not reached";
		// About five seconds of frames at full speed: long enough to see the game between the
		// two consoles, short enough for a loaded machine.
		const std::string countdown = "debug_countdown 500";
		StartupTest::ChildResult r = play(
		    [&](const std::string &out, pid_t pid) {
			    if (step == 0 && has(out, "Loading room 1")) {
				    ++step;
				    mark = out.size();
				    if (!askForTheConsoleOverTheRoom(pid, game))
					    return;
			    } else if (step == 1 && has(out, "Debugger started", mark)) {
				    ++step;
				    consoleFullyOpen();
				    mark = out.size();
				    typeLine(countdown);
			    } else if (step == 2 && has(out, "Unknown command or variable", mark)) {
				    mark = out.size();
				    typeLine(countdown);
			    } else if (step == 2 && has(out, "(int)debug_countdown = 500", mark)) {
				    ++step;
				    typeLine("exit");
				    slidOut = stillRowsReturnTo(game);
				    back = consoleFullyOpen();
				    mark = out.size();
				    typeLine("debug_countdown");
			    } else if (step == 3 && has(out, "Unknown command or variable", mark)) {
				    mark = out.size();
				    typeLine("debug_countdown");
			    } else if (step == 3 && has(out, "(int)debug_countdown = 0", mark)) {
				    ++step;
				    typeLine("exit");
				    stillRowsReturnTo(game);
				    key("alt+x");
			    }
		    },
		    {std::string("--gfx-mode=") + mode});
		ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
		EXPECT_EQ(slidOut, "") << "exit gives the game its window back";
		EXPECT_EQ(back, "") << "the console comes back after its frames";
		ASSERT_EQ(step, 4) << "the console that came back answers\n" << r.out;
		EXPECT_EQ(r.status, 0) << r.out;
	}
}

// The window's picture of the room area against a golden of the room, the ego's place left out.
std::string roomAreaDiffers(const RGBPicture &got, const RGBPicture &want, int factor) {
	RGBPicture area = cropped(got, 0, 16 * factor, want.width, want.height);
	if (area.width != want.width)
		return "no room area";
	RGBPicture masked = want;
	for (int y = 50 * factor; y < 130 * factor; y++)
		for (int x = 140 * factor; x < 184 * factor; x++)
			for (int c = 0; c < 3; c++)
				masked.rgb[((size_t)y * want.width + x) * 3 + c] = area.rgb[((size_t)y * want.width + x) * 3 + c];
	return firstDifference(area, masked, kWindowChannelTolerance);
}

TEST_F(QuarnConsoleOnX, RoomBoxAndSavegameTypedAtTheConsoleReachTheGame) {
	const int factor = 2;
	RGBPicture hut;
	std::string error;
	ASSERT_TRUE(readPPM(VANTREL_TEST_DATA_DIR "/fixtures/quarn/v5_play/room2_cam160.ppm", hut, &error)) << error;
	hut = scaledForWindow(hut, factor);

	int step = 0;
	size_t mark = 0;
	std::string inHut = "not reached";
	RGBPicture shown;
	RGBPicture game;
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			mark = out.size();
			if (!askForTheConsoleOverTheRoom(pid, game))
				return;
		} else if (step == 1 && has(out, "Debugger started", mark)) {
			++step;
			// The console says so before it slides in, and drops the keys typed while it slides.
			consoleFullyOpen();
			mark = out.size();
			typeLine("room 2");
		} else if (step == 2 && has(out, "Unknown command or variable", mark)) {
			mark = out.size();
			typeLine("room 2");
		} else if (step == 2 && has(out, "Loading room 2", mark)) {
			++step;
			// The console has closed: the hut comes up in the room area.
			const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
			while (std::chrono::steady_clock::now() < deadline) {
				if (!shot(shown))
					continue;
				inHut = roomAreaDiffers(shown, hut, factor);
				if (inHut.empty())
					break;
			}
			mark = out.size();
			key("ctrl+alt+d");
			consoleFullyOpen();
			typeLine("box");
		} else if (step == 3 && has(out, "Unknown command or variable", mark)) {
			mark = out.size();
			typeLine("box");
		} else if (step == 3 && has(out, "Walk boxes:", mark) && has(out, "1: [0 x 100]", mark)) {
			++step;
			mark = out.size();
			typeLine("savegame 3 test");
			typeLine("room");
		} else if (step == 4 && has(out, "Unknown command or variable", mark)) {
			mark = out.size();
			typeLine("savegame 3 test");
			typeLine("room");
		} else if (step == 4 && has(out, "Current room: 2 [2]", mark)) {
			++step;
			mark = out.size();
			// The save is written in the first game frame after the console closes, and says so.
			typeLine("continue");
		} else if (step == 5 && has(out, "Timed message closed", mark)) {
			++step;
			key("alt+x");
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(inHut, "") << "room 2 shows the hut";
	ASSERT_EQ(step, 6) << r.out;
	EXPECT_EQ(r.status, 0) << r.out;
	EXPECT_TRUE(has(r.out, "Current room: 2 [2] - use 'room <roomnum>' to switch")) << "the log holds the output";

	StartupTest::ChildResult listed = listSaves();
	EXPECT_EQ(listed.status, 0) << listed.out;
	EXPECT_TRUE(has(listed.out, "  3    test\n")) << listed.out;
}

TEST_F(QuarnConsoleOnX, BoxOneIsFilledOnScreenInPaletteColourOne) {
	const int factor = kFactor;
	RGBPicture palette;
	std::string error;
	ASSERT_TRUE(readPPM(QUARN_TESTGAME_GAMES_DIR "/v5_play/palette.ppm", palette, &error)) << error;
	ASSERT_GE(palette.rgb.size(), 6u);
	const uint8_t *colour1 = &palette.rgb[3];

	// Box 1 of the beach spans room rows 96 to 136 and, at the starting camera, the screen's
	// columns up to 8 times the last strip less one; the ego's columns are left out.
	auto boxFilled = [&](const RGBPicture &got) {
		for (int y = 96; y <= 136; ++y)
			for (int x = 0; x < 312; ++x) {
				if (x >= 140 && x < 184)
					continue;
				const uint8_t *p = &got.rgb[((size_t)(16 + y) * factor * got.width + (size_t)x * factor) * 3];
				for (int c = 0; c < 3; ++c)
					if (abs(p[c] - colour1[c]) > kWindowChannelTolerance)
						return false;
			}
		return true;
	};
	int step = 0;
	size_t mark = 0;
	bool filled = false;
	RGBPicture shown;
	auto typeLine = [&](const std::string &line) {
		type(line);
		key("Return");
	};
	// Each "box 1" the console takes fills the box in the next colour, so it is typed once the
	// console has answered a line that does nothing (the typing of its slide-in is dropped).
	std::unique_ptr<Repeating> probe;
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			if (!findWindow() || !shot(shown)) {
				kill(pid, SIGTERM);
				return;
			}
			ASSERT_EQ(shown.height, 200 * factor);
			EXPECT_FALSE(boxFilled(shown)) << "the sand is not colour 1 already";
			mark = out.size();
			key("ctrl+alt+d");
		} else if (step == 1 && has(out, "Debugger started", mark)) {
			++step;
			// The console says so before it slides in.
			consoleFullyOpen();
			mark = out.size();
			probe.reset(new Repeating([this, &typeLine] {
				key("ctrl+a ctrl+k");
				typeLine("room");
			}));
		} else if (step == 2 && has(out, "Current room: 1 [1]", mark)) {
			++step;
			probe.reset();
			mark = out.size();
			typeLine("box 1");
		} else if (step == 3 && has(out, "Unknown command or variable", mark)) {
			mark = out.size();
			typeLine("box 1");
		} else if (step == 3 && has(out, "1: [0 x 96] [0 x 136] [320 x 96] [320 x 136]", mark)) {
			++step;
			typeLine("exit");
			const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
			while (!filled && std::chrono::steady_clock::now() < deadline)
				filled = shot(shown) && shown.height == 200 * factor && boxFilled(shown);
			kill(pid, SIGTERM);
		}
	});
	probe.reset();
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	ASSERT_EQ(step, 4) << r.out;
	EXPECT_TRUE(filled) << "box 1 shows in palette colour 1 after the console closes";
}

TEST_F(QuarnConsoleOnX, ADamagedInstructionOpensTheConsoleWithTheErrorOrEndsHeadless) {
	damageTheGame();
	int step = 0;
	std::string slidIn = "not reached";
	size_t mark = 0;
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "ERROR: ") && has(out, "Invalid opcode '2f'")) {
			++step;
			if (!findWindow()) {
				kill(pid, SIGTERM);
				return;
			}
			slidIn = consoleFullyOpen();
			mark = out.size();
			type("exit");
			key("Return");
		} else if (step == 1 && has(out, "Unknown command or variable", mark)) {
			// A loaded X server can lose typed keys: the console said so, and it is typed again.
			mark = out.size();
			type("exit");
			key("Return");
		}
	});
	ASSERT_EQ(step, 1) << "the console shows the error\n" << r.out;
	EXPECT_EQ(slidIn, "") << "the console comes to rest";
	EXPECT_EQ(r.status, 1) << "leaving the console ends the program with the error's status\n" << r.out;

	// Without a window no console could be answered: the error ends the program at once.
	const auto started = std::chrono::steady_clock::now();
	r = play([](const std::string &, pid_t) {}, {}, "dummy");
	const auto seconds =
	    std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
	EXPECT_EQ(r.status, 1) << r.out;
	EXPECT_TRUE(has(r.out, "Invalid opcode '2f'")) << r.out;
	EXPECT_FALSE(has(r.out, "Debugger started")) << r.out;
	EXPECT_LT(seconds, 30) << r.out;
}

} // namespace

#endif

// The real program's Help over the written v5_play under a virtual X server: F5 opens the main
// menu, its Help button the help (rich text, the first the program shows in the run), Escape
// closes it and Resume gives the game back with its own colours and its own cursor, the same
// pixels as before F5.
#ifdef VANTREL_PROGRAM

#include "game_on_x.h"
#include "gui/support/gui_test_kit.h"

#include "gui/main-menu.h"
#include "gui/widget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>

namespace {

using namespace QuarnTest;

// The palette goes to the screen through the game's six bits a channel.
const int kPaletteTolerance = 8;
// The sea cycles entries 5 to 7 the whole time.
const int kFirstCycled = 5, kLastCycled = 7;

class QuarnHelpOverGameOnX : public GameOnX {
protected:
	QuarnHelpOverGameOnX() : GameOnX("quarn-help-x", "vantrel-help-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		// F5 opens the program's own menu, not the game's.
		std::ofstream(_root + "/vantrel.ini") << "[vantrel]\noriginal_gui=false\n";
		std::string error;
		ASSERT_TRUE(readPPM(QUARN_TESTGAME_GAMES_DIR "/v5_play/palette.ppm", _palette, &error)) << error;
	}
	// The middle of the main menu's Help button in the game's 640x400 window, where the built-in
	// theme lays it out.
	static void helpButton(int &x, int &y) {
		TestSupport::GuiRig rig(640, 400);
		MainMenuDialog menu(nullptr);
		menu.reflowLayout();
		const GUI::Widget *help = GUI::Widget::findWidgetInChain(menu.getFirstWidget(), "GlobalMenu.MainHelp");
		ASSERT_NE(help, nullptr);
		x = help->getAbsX() + help->getWidth() / 2;
		y = help->getAbsY() + help->getHeight() / 2;
	}
	bool cycled(const uint8_t *rgb) const {
		for (int entry = kFirstCycled; entry <= kLastCycled; ++entry) {
			bool same = true;
			for (int i = 0; i < 3; ++i)
				same = same && abs(rgb[i] - _palette.rgb[(size_t)entry * 3 + i]) <= kPaletteTolerance;
			if (same)
				return true;
		}
		return false;
	}
	// The first pixel of the room (window rows 32 to 319) that is not the colour it had, the
	// cycling sea left out; "" when none.
	std::string roomDifference(const RGBPicture &got, const RGBPicture &want) const {
		if (got.width != want.width || got.height != want.height)
			return "the window's size changed";
		for (int y = 32; y < 320 && y < want.height; ++y)
			for (int x = 0; x < want.width; ++x) {
				const size_t at = ((size_t)y * want.width + x) * 3;
				if (cycled(&want.rgb[at]) || cycled(&got.rgb[at]))
					continue;
				for (int i = 0; i < 3; ++i)
					if (abs(got.rgb[at + i] - want.rgb[at + i]) > kWindowChannelTolerance)
						return std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got.rgb[at]) + " " +
						       std::to_string(got.rgb[at + 1]) + " " + std::to_string(got.rgb[at + 2]) + " against " +
						       std::to_string(want.rgb[at]) + " " + std::to_string(want.rgb[at + 1]) + " " +
						       std::to_string(want.rgb[at + 2]);
			}
		return "";
	}

	// Whether the game's cursor is drawn at the pointer's place in the band: a lit pixel near it.
	static bool cursorShown(const RGBPicture &p) {
		const RGBPicture near = cropped(p, kPointerX - 16, kPointerY - 16, 32, 32);
		for (uint8_t c : near.rgb)
			if (c > 60)
				return true;
		return false;
	}
	// Pictures until two in a row have the same rows below the room with the game's cursor in
	// them (it has come to rest; the example's cursor changes its shape every second or so, and
	// the same shape comes round again), into got; false at the deadline.
	bool bandSettles(RGBPicture &got) {
		RGBPicture previous;
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline) {
			if (!shot(got) || !cursorShown(got))
				continue;
			if (previous.height == got.height &&
			    alike(cropped(got, 0, 320, got.width, 80), cropped(previous, 0, 320, got.width, 80)))
				return true;
			previous = got;
		}
		return false;
	}
	void pointerToBand() {
		xdo("mousemove --window " + _window + " " + std::to_string(kPointerX) + " " + std::to_string(kPointerY));
	}
	static constexpr int kPointerX = 600, kPointerY = 360;

	RGBPicture _palette;
};

TEST_F(QuarnHelpOverGameOnX, ClosingHelpLeavesTheGamesColoursAndCursor) {
	int helpX = 0, helpY = 0;
	helpButton(helpX, helpY);
	bool started = false;
	std::string menuShown = "not reached", helpShown = "not reached", menuBack = "not reached", band = "not reached",
	            room = "not reached";
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (started || !has(out, "Loading room 1"))
			return;
		started = true;
		RGBPicture game, menu, help, back;
		// The pointer rests in the empty part of the verbs' band, below the room: its cursor is
		// the game's, drawn in rows that do not animate.
		if (!findWindow() || !roomShown(game)) {
			kill(pid, SIGTERM);
			return;
		}
		pointerToBand();
		if (!bandSettles(game)) {
			kill(pid, SIGTERM);
			return;
		}
		key("F5");
		menuShown = pictureSettles(game, menu, "F5");
		xdo("mousemove --window " + _window + " " + std::to_string(helpX) + " " + std::to_string(helpY) + " click 1");
		helpShown = pictureSettles(menu, help);
		key("Escape");
		menuBack = pictureLeaves({&help}, back);
		pointerToBand();
		key("p");
		band = stillRowsReturnTo(game);
		RGBPicture now;
		if (band.empty() && shot(now))
			room = roomDifference(now, game);
		key("F5");
		key("q");
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(menuShown, "") << "F5 opens the menu";
	EXPECT_EQ(helpShown, "") << "Help opens the help";
	EXPECT_EQ(menuBack, "") << "Escape closes it";
	EXPECT_EQ(band, "") << "the verbs and the game's cursor over them are as before F5";
	EXPECT_EQ(room, "") << "the room keeps its colours";
	EXPECT_EQ(r.status, 0) << r.out;
}

} // namespace

#endif

// The real program under a virtual X server opens the main menu over the written v5_play: F5
// shows it, About opens the about box whose text scrolls (two pictures differ), "v" opens the
// volleyball game, Escape closes the game and a second Escape the about box, the menu is there
// again and Resume gives the game back; F5 and Quit then end the program with status 0.
#ifdef VANTREL_PROGRAM

#include "game_on_x.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace QuarnTest;

const char *const kWindowClass = "vantrel-menu-test";

class QuarnMainMenuOnX : public GameOnX {
protected:
	QuarnMainMenuOnX() : GameOnX("quarn-menu-x", kWindowClass) {}
};

TEST_F(QuarnMainMenuOnX, F5AboutScrollsTheGameOpensAndQuitEndsTheProgram) {
	bool started = false;
	std::string menuShown = "not reached", aboutShown = "not reached", aboutScrolls = "not reached",
	            gameShown = "not reached", menuBack = "not reached", resumed = "not reached", menuAgain = "not reached";
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (started || !has(out, "Loading room 1"))
			return;
		started = true;
		RGBPicture game, menu, about, scrolled, volley, again;
		if (!findWindow() || !shot(game)) {
			kill(pid, SIGTERM);
			return;
		}
		key("F5");
		menuShown = pictureSettles(game, menu, "F5");
		key("a");
		aboutShown = pictureLeaves({&game, &menu}, about, "a");
		// After its pause the text moves a pixel every 60 ms.
		aboutScrolls = pictureLeaves({&game, &menu, &about}, scrolled);
		key("v");
		gameShown = pictureLeaves({&game, &menu, &about, &scrolled}, volley, "v");
		key("Escape");
		key("Escape");
		menuBack = pictureReturnsTo(menu);
		key("p");
		resumed = pictureReturnsTo(game);
		// The game behind it may have moved on: the menu is a new picture over it.
		key("F5");
		menuAgain = pictureSettles(game, again);
		key("q");
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(menuShown, "") << "F5 opens the menu";
	EXPECT_EQ(aboutShown, "") << "About opens the about box";
	EXPECT_EQ(aboutScrolls, "") << "its text scrolls";
	EXPECT_EQ(gameShown, "") << "v opens the game";
	EXPECT_EQ(menuBack, "") << "two Escapes close the game and the about box";
	EXPECT_EQ(resumed, "") << "Resume gives the game back";
	EXPECT_EQ(menuAgain, "") << "F5 opens the menu again";
	EXPECT_EQ(r.status, 0) << "Quit ends the program\n" << r.out;
}

} // namespace

#endif

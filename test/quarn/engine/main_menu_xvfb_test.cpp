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

	static bool alike(const RGBPicture &a, const RGBPicture &b) {
		return firstDifference(a, b, kWindowChannelTolerance).empty();
	}
	// A busy X server can lose a key: one that does nothing a second time is sent again when
	// the window has not answered it for a while.
	struct Resend {
		QuarnMainMenuOnX &test;
		const char *key;
		std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		void operator()() {
			if (!key || std::chrono::steady_clock::now() < next)
				return;
			test.key(key);
			next = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		}
	};
	// Pictures until one differs from every picture of `away`; "" when one did, into `got`.
	std::string pictureLeaves(const std::vector<const RGBPicture *> &away, RGBPicture &got,
	                          const char *again = nullptr) {
		Resend resend{*this, again};
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline) {
			resend();
			if (!shot(got))
				continue;
			bool fresh = true;
			for (const RGBPicture *picture : away)
				fresh = fresh && !alike(got, *picture);
			if (fresh)
				return "";
		}
		return "the window did not change";
	}
	// Pictures until two in a row are alike and differ from `before`; "" then, into `got`.
	std::string pictureSettles(const RGBPicture &before, RGBPicture &got, const char *again = nullptr) {
		RGBPicture previous;
		bool havePrevious = false;
		Resend resend{*this, again};
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline) {
			if (alike(got, before) || !havePrevious)
				resend();
			if (!shot(got))
				continue;
			if (!alike(got, before) && havePrevious && alike(got, previous))
				return "";
			previous = got;
			havePrevious = true;
		}
		return "the window did not settle";
	}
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

// The real program under a virtual X server opens the main menu over the written v5_play, the
// games' own interface switched off: F5 shows it, About opens the about box whose text scrolls (two pictures differ),
// "v" opens the volleyball game, Escape closes the game and a second Escape the about box, the menu is there again and
// Resume gives the game back; F5 and Quit then end the program with status 0. A second run opens the menu's Options,
// ticks "Mute all" and leaves with OK, which writes it to the game's settings in the configuration file.
#ifdef VANTREL_PROGRAM

#include "game_on_x.h"
#include "gui/support/gui_test_kit.h"

#include "gui/options.h"
#include "gui/widget.h"
#include "gui/widgets/tab.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

namespace {

using namespace QuarnTest;

const char *const kWindowClass = "vantrel-menu-test";

class QuarnMainMenuOnX : public GameOnX {
protected:
	QuarnMainMenuOnX() : GameOnX("quarn-menu-x", kWindowClass) {}

	std::string config() const {
		std::ifstream in(_root + "/vantrel.ini");
		return std::string(std::istreambuf_iterator<char>(in), {});
	}
	// The middle of the options' "Mute all" box in the game's 640x400 window, where the
	// built-in theme lays out the in-game options' audio tab.
	static void muteBox(int &x, int &y) {
		TestSupport::GuiRig rig(640, 400);
		struct AudioTab : GUI::OptionsDialog {
			AudioTab() : GUI::OptionsDialog("", "GlobalConfig") {
				_tabWidget = new GUI::TabWidget(this, "GlobalConfig.TabWidget");
				_tabWidget->addTab(Common::U32String("Audio"), "GlobalConfig_Audio");
				addVolumeControls(_tabWidget, "GlobalConfig_Audio.");
				addSubtitleControls(_tabWidget, "GlobalConfig_Audio.");
			}
		} options;
		options.reflowLayout();
		const GUI::CheckboxWidget *mute = options._muteCheckbox;
		x = mute->getAbsX() + mute->getHeight() / 2;
		y = mute->getAbsY() + mute->getHeight() / 2;
	}
};

TEST_F(QuarnMainMenuOnX, F5AboutScrollsTheGameOpensAndQuitEndsTheProgram) {
	std::ofstream(_root + "/vantrel.ini") << "[vantrel]\noriginal_gui=false\n";
	bool started = false;
	std::string menuShown = "not reached", aboutShown = "not reached", aboutScrolls = "not reached",
	            gameShown = "not reached", menuBack = "not reached", resumed = "not reached", menuAgain = "not reached";
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (started || !has(out, "Loading room 1"))
			return;
		started = true;
		RGBPicture game, menu, about, scrolled, volley, again;
		if (!findWindow() || !roomShown(game)) {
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
		// Both keys can reach the game before it ends, which then takes the second with it:
		// the about box is still up, and one more Escape closes it.
		if (!menuBack.empty()) {
			key("Escape");
			menuBack = pictureReturnsTo(menu);
		}
		key("p");
		resumed = stillRowsReturnTo(game);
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

// The example game has no options of its own to change while it runs, so the options open on
// their Audio tab.
TEST_F(QuarnMainMenuOnX, OptionsTickedAndOkWriteTheGamesSetting) {
	int muteX = 0, muteY = 0;
	muteBox(muteX, muteY);
	// The game as the launcher would have added it.
	std::ofstream(_root + "/vantrel.ini")
	    << "[monkey]\nengineid=quarn\ngameid=monkey\ndescription=V5 Play\noriginal_gui=false\npath=" << _game << "\n";
	bool started = false;
	std::string menuShown = "not reached", optionsShown = "not reached", written = "not reached";
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (started || !has(out, "Loading room 1"))
			return;
		started = true;
		RGBPicture game, menu, options, ticked;
		if (!findWindow() || !roomShown(game)) {
			kill(pid, SIGTERM);
			return;
		}
		key("F5");
		menuShown = pictureSettles(game, menu, "F5");
		key("o");
		optionsShown = pictureSettles(menu, options, "o");
		xdo("mousemove --window " + _window + " " + std::to_string(muteX) + " " + std::to_string(muteY) + " click 1");
		if (optionsShown.empty() && pictureSettles(options, ticked).empty()) {
			key("o");
			const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
			while (!has(config(), "mute=true") && std::chrono::steady_clock::now() < deadline)
				usleep(100 * 1000);
			written = has(config(), "mute=true") ? "" : "no mute=true in\n" + config();
		}
		key("F5");
		key("q");
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(menuShown, "") << "F5 opens the menu";
	EXPECT_EQ(optionsShown, "") << "Options opens the options";
	EXPECT_EQ(written, "") << "OK writes the ticked box";
	const std::string c = config();
	const size_t game = c.find("[monkey]");
	ASSERT_NE(game, std::string::npos) << c;
	const size_t next = c.find("\n[", game);
	EXPECT_NE(c.substr(game, next == std::string::npos ? std::string::npos : next - game).find("mute=true"),
	          std::string::npos)
	    << "the box is the game's setting\n"
	    << c;
	EXPECT_EQ(r.status, 0) << r.out;
}

} // namespace

#endif

// The engine's own small dialogs on the toolkit's test rig: the yes/no keys, the pause box, the
// text mode switch and the value bar on the test clock, the box sizes, the FM-Towns Loom
// levels, the key help pages and the menu's help.
#include "backends/fs/posix/posix-fs-factory.h"
#include "backends/fs/temp_tree.h"
#include "common/config-manager.h"
#include "common/translation.h"
#include "engines/quarn/dialogs/dialogs.h"
#include "gui/support/gui_test_kit.h"
#include "gui/theme-eval.h"
#include "gui/widgets/scrollbar.h"
#include "harness.h"
#include "support/outside_tool.h"
#include "support/scoped_fs_system.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace {

using Quarn::QuarnEngine;
using QuarnTest::Harness;
using TestSupport::GuiRig;

class QuarnSmallDialogs : public testing::Test {
protected:
	// The flag is static and would outlast the fixture, so the destructor puts it back for the
	// tests that follow. Both bodies run while harness and rig exist: members are built before the
	// constructor's body and destroyed after the destructor's.
	QuarnSmallDialogs() { GUI::GuiManager::setWindowAvailable(true); }
	~QuarnSmallDialogs() override { GUI::GuiManager::setWindowAvailable(false); }

	QuarnEngine &engine(int version = 5) { return _h.createEngine(Harness::record(version)); }
	// A key, then the rest of the frame without events: the loop of a dialog that the key
	// closes ends before it reads on.
	void press(Common::KeyCode code, uint16 ascii, byte flags = 0) {
		_rig.events().key(code, ascii, flags);
		_rig.events().endFrame();
	}
	// The position is in overlay coordinates. A dialog has its final place only once it is open,
	// so tests that aim at one call this from a scripted call() while the dialog runs.
	void clickAt(int x, int y) {
		_rig.events().click(x, y);
		_rig.events().endFrame();
	}

	// The rig is built after the harness and destroyed before it.
	Harness _h;
	GuiRig _rig;
};

std::string text(const Common::U32String &s) {
	return s.encode().c_str();
}

// The tail of a text, for messages whose start is in a code page of their own.
std::string tail(const Common::U32String &s, size_t n) {
	// The length is counted in encoded bytes, which is enough for the plain endings compared here.
	// A shorter text comes back whole, so an expected "" is met by an empty message and by no
	// other.
	const std::string t = text(s);
	return t.size() < n ? t : t.substr(t.size() - n);
}

// Two rules meet in the table. The confirm letter is matched by the character typed and by its
// case, so 's' answers the Spanish question and 'S' does not. The Y and N keys are matched by key
// code, so Y says yes even where it types 'z', and N says no with no character at all.
TEST_F(QuarnSmallDialogs, ConfirmationKeys) {
	QuarnEngine &vm = engine();
	struct Case {
		Common::Language language;
		int stringNumber; // 0: no message
		const char *shownEnd;
		// The letter goes with the text shown: the engine's Spanish question takes 's', while a
		// game's own text ending in "(S/N)" falls back to 'y'.
		char confirm;
		Common::KeyCode code;
		uint16 ascii;
		int result;                     // -1: not answered, then Escape
		const char *gameText = nullptr; // the game's own string 5, for the rows after it
	} cases[] = {
	    {Common::kLangEnglish, 5, "(y/n)", 'y', Common::KEYCODE_y, 'y', 1},
	    {Common::kLangEnglish, 5, "(y/n)", 'y', Common::KEYCODE_n, 'n', 0},
	    {Common::kLangSpanish, 5, "(S/N)", 's', Common::KEYCODE_s, 's', 1},
	    {Common::kLangSpanish, 5, "(S/N)", 's', Common::KEYCODE_s, 'S', -1},
	    {Common::kLangSpanish, 5, "(S/N)", 's', Common::KEYCODE_y, 'z', 1}, // the Y key whatever it types
	    {Common::kLangSpanish, 5, "(S/N)", 's', Common::KEYCODE_n, 0, 0},
	    {Common::kLangGerman, 6, "(j/n)", 'j', Common::KEYCODE_j, 'j', 1},
	    {Common::kLangEnglish, 0, "", 'y', Common::KEYCODE_y, 'y', 1},
	    {Common::kLangEnglish, 0, "", 'y', Common::KEYCODE_x, 'x', -1},
	    {Common::kLangEnglish, 5, "(y/n)", 'y', Common::KEYCODE_ESCAPE, 27, -1},
	    // Ending in ')' the text names no key of its own: it is shown whole and y/n answer.
	    {Common::kLangEnglish, 5, "(y/n)", 'y', Common::KEYCODE_y, 'y', 1, "Restart? (y/n)"},
	    {Common::kLangSpanish, 5, "(S/N)", 'y', Common::KEYCODE_s, 's', -1, "Reiniciar? (S/N)"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.language) + " " + std::to_string(c.ascii));
		// Language and game string are in place before the dialog is built, because its message
		// and keys are checked before it ever runs.
		vm._language = c.language;
		if (c.gameText) {
			// The string table is allocated once, when it has no slot 5 yet. Nothing takes the
			// stored string out again, so rows that use the engine's own question 5 have to come
			// before the rows with a game text.
			if (vm._res->_types[Quarn::rtString].size() <= 5)
				vm._res->allocResTypeData(Quarn::rtString, 0, 10, Quarn::kResModeDynamic);
			// No length is passed, so the text must end in a null character, as these literals do.
			vm.storeStringResource(Quarn::rtString, 5, (const byte *)c.gameText);
		}
		Quarn::ConfirmDialog dialog(&vm, c.stringNumber);
		EXPECT_EQ(tail(dialog.message(), 5), c.shownEnd);
		EXPECT_EQ(dialog.textWidget()->getLabel(), dialog.message());
		EXPECT_EQ(dialog.confirmKey(), c.confirm);
		EXPECT_EQ(dialog.rejectKey(), 'n');
		// Input is scripted in advance and read by runModal() later, so all presses of a row are
		// queued before the dialog opens.
		press(c.code, c.ascii);
		// A key that does not answer leaves the question up; Escape then closes it.
		if (c.result == -1 && c.code != Common::KEYCODE_ESCAPE)
			press(Common::KEYCODE_ESCAPE, 27);
		EXPECT_EQ(dialog.runModal(), c.result);
		// Left-over events would mean that the dialog closed too early, and they would leak into
		// the next row.
		EXPECT_TRUE(_rig.events().scriptDone());
		// The earlier check covers the last five characters, so this one proves that nothing was
		// cut from the game's text.
		if (c.gameText)
			EXPECT_EQ(text(dialog.message()), c.gameText);
	}
	vm._language = Common::kLangEnglish;
	// The last row left the language Spanish and slot 5 filled with a game text, hence the reset
	// and the use of string 6.
	Quarn::ConfirmDialog clicked(&vm, 6);
	// The click is queued from inside the running dialog, because _x and _y are read when the
	// lambda runs and not when it is scripted.
	_rig.events().call([&] { clickAt(clicked._x + 2, clicked._y + 2); });
	EXPECT_EQ(clicked.runModal(), 0) << "a click says no";
}

// In a German GUI 'j' says yes to an English game's question too.
TEST_F(QuarnSmallDialogs, TheGuiLanguagesYesKeyAnswers) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	TestSupport::TempTree tree;
	// The translations are compiled into a temporary folder from the German fixture, so the test
	// does not depend on an installed data file. The paths are quoted because they pass through a
	// shell.
	tree.dir("translations");
	ASSERT_EQ(TestSupport::runTool(
	              "python3 " +
	              TestSupport::shellQuote(std::string(VANTREL_SOURCE_DIR) + "/devtools/create_translations.py") +
	              " -o " + TestSupport::shellQuote(tree.path("translations/translations.dat")) + " " +
	              TestSupport::shellQuote(std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/common/po/de_DE.po")),
	          0);
	// The folder is put on the theme path, where the translation manager finds translations.dat.
	ConfMan.set("themepath", tree.path("translations").c_str(), Common::ConfigManager::kTransientDomain);
	// The GUI manager sets the translation from this when the engine makes it anew.
	ConfMan.set("gui_language", "de_DE", Common::ConfigManager::kTransientDomain);
	// The manager is a singleton that may already have been made without this file. Destroying it
	// makes the next use of TransMan build a new one, which finds the German data.
	Common::MainTranslationManager::destroy();
	TransMan.setLanguage("de_DE");
	ASSERT_EQ(TransMan.currentLanguageCode(), "de_DE");
	QuarnEngine &vm = engine();
	// Checked a second time because creating the engine sets the language again from gui_language.
	ASSERT_EQ(TransMan.currentLanguageCode(), "de_DE");
	// The game stays English, so a yes from 'j' can come from the GUI's language alone, and 'y'
	// must go on working beside it.
	vm._language = Common::kLangEnglish;
	struct Case {
		Common::KeyCode code;
		uint16 ascii;
		int result;
	} cases[] = {{Common::KEYCODE_j, 'j', 1}, {Common::KEYCODE_y, 'y', 1}, {Common::KEYCODE_n, 'n', 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.ascii);
		Quarn::ConfirmDialog dialog(&vm, 5);
		EXPECT_EQ(tail(dialog.message(), 5), "(y/n)");
		press(c.code, c.ascii);
		EXPECT_EQ(dialog.runModal(), c.result);
		EXPECT_TRUE(_rig.events().scriptDone());
	}
	// Translation state is global to the process. The singleton is destroyed again so that later
	// tests do not run with data loaded from the temporary folder.
	ConfMan.removeKey("gui_language", Common::ConfigManager::kTransientDomain);
	TransMan.setLanguage("en");
	Common::MainTranslationManager::destroy();
	ConfMan.removeKey("themepath", Common::ConfigManager::kTransientDomain);
}

TEST_F(QuarnSmallDialogs, PauseIgnoresLettersAndSpaceEscapeOrAClickCloseIt) {
	QuarnEngine &vm = engine();
	// One dialog is run three times, which also shows that a closed box can be opened again: space
	// gives 0, Escape -1 and a click 0.
	Quarn::PauseDialog pause(&vm);
	bool open = false;
	press(Common::KEYCODE_a, 'a');
	// This runs between the two keys, so it sees whether the box outlived the letter. The answer
	// goes into a flag and is checked after the run.
	_rig.events().call([&] { open = pause.isVisible(); });
	press(Common::KEYCODE_SPACE, ' ');
	EXPECT_EQ(pause.runModal(), 0);
	EXPECT_TRUE(open) << "a letter keeps it";
	press(Common::KEYCODE_ESCAPE, 27);
	EXPECT_EQ(pause.runModal(), -1);
	_rig.events().call([&] { clickAt(pause._x + 1, pause._y + 1); });
	EXPECT_EQ(pause.runModal(), 0);
	// The count covers all three runs. Zero means that the scripted input closed each of them, and
	// not the end of the script.
	EXPECT_EQ(_rig.events().quitsForExhaustion(), 0);
}

TEST_F(QuarnSmallDialogs, InfoBoxSizeFollowsItsText) {
	QuarnEngine &vm = engine();
	Quarn::InfoDialog info(&vm, Common::U32String("Short"));
	// The size is worked out in the reflow: the text's width plus 16 by the font height plus 8,
	// centred on the 640 x 480 overlay. A new text therefore shows in _w only after another
	// reflow.
	info.reflowLayout();
	const int fontH = _rig.gui().getFontHeight();
	const int w = _rig.gui().getStringWidth(Common::U32String("Short")) + 16;
	EXPECT_EQ(info._w, w);
	EXPECT_EQ(info._h, fontH + 8);
	EXPECT_EQ(info._x, (640 - w) / 2);
	EXPECT_EQ(info._y, (480 - (fontH + 8)) / 2);
	EXPECT_EQ(info.textWidget()->getWidth(), w);

	info.setInfoText(Common::U32String("A much longer message than before"));
	info.reflowLayout();
	EXPECT_GT(info._w, w) << "a reused box grows";
	// 400 wide letters need far more than 640 pixels. The width stops at the overlay's, and
	// centring then gives x = (640 - 640) / 2 = 0.
	info.setInfoText(Common::U32String(std::string(400, 'W').c_str()));
	info.reflowLayout();
	EXPECT_EQ(info._w, 640) << "never wider than the overlay";
	EXPECT_EQ(info._x, 0);
	// A key closes a plain box with its character.
	press(Common::KEYCODE_q, 'q');
	EXPECT_EQ(info.runModal(), 'q');
}

TEST_F(QuarnSmallDialogs, SubtitleSwitchCyclesAndTimesOut) {
	QuarnEngine &vm = engine();
	{
		// Opening the dialog is itself the first change: it is built with 0 and already shows mode
		// 1 when it appears. Two presses of Ctrl+T then lead through 2 and back to 0.
		Quarn::SubtitleSettingsDialog dialog(&vm, 0);
		std::string first;
		_rig.events().call([&] { first = text(dialog.message()); });
		press(Common::KEYCODE_t, 't', Common::KBD_CTRL);
		press(Common::KEYCODE_t, 't', Common::KBD_CTRL);
		// 1400 ms after the last press the box must still be up. The next 200 ms make 1600 and
		// pass the limit of 1500, so it closes by itself.
		_rig.events().idle(1400);
		_rig.events().call([&] { EXPECT_TRUE(dialog.isVisible()) << "1500 ms from the last change"; });
		_rig.events().idle(200);
		EXPECT_EQ(dialog.runModal(), 0) << "three cycles from 0";
		EXPECT_EQ(first, "Speech and Subtitles");
		EXPECT_EQ(text(dialog.message()), "Speech Only");
		EXPECT_EQ(_rig.events().quitsForExhaustion(), 0);
	}
	{
		Quarn::SubtitleSettingsDialog dialog(&vm, 1);
		// Built with 1, the dialog moves to 2 on opening. With Shift held the key closes it and
		// does not change the mode again, or the result would be 0.
		press(Common::KEYCODE_t, 't', Common::KBD_CTRL | Common::KBD_SHIFT);
		EXPECT_EQ(dialog.runModal(), 2) << "Ctrl+Shift+T closes";
		EXPECT_EQ(text(dialog.message()), "Subtitles Only");
	}
}

TEST_F(QuarnSmallDialogs, SubtitleSwitchOnALowResolutionOverlay) {
	// The overlay is made small before the dialog exists, and the narrow screen gets the shorter
	// wording. Any mode change has the same cause as before: opening moves 0 to 1, and 'x' closes
	// the box without another step.
	_rig.system().resizeOverlay(320, 200);
	QuarnEngine &vm = engine();
	Quarn::SubtitleSettingsDialog dialog(&vm, 0);
	press(Common::KEYCODE_x, 'x');
	EXPECT_EQ(dialog.runModal(), 1);
	EXPECT_EQ(text(dialog.message()), "Speech & Subs");
}

TEST_F(QuarnSmallDialogs, ValueBarStepsAndTimesOut) {
	// The value starts at its maximum, so the raise key has nothing to change and its effect on
	// the timer can be seen alone.
	Quarn::ValueDisplayDialog dialog(Common::U32String("Music volume: "), 0, 16, 16, ']', '[');
	bool openAfterRaise = false;
	_rig.events().idle(1000);
	press(Common::KEYCODE_RIGHTBRACKET, ']');
	// About 2000 ms have passed since the opening but 1000 since the key, so the box is still open
	// if the key restarted the time. The further 600 ms then let it run out.
	_rig.events().idle(1000);
	_rig.events().call([&] { openAfterRaise = dialog.isVisible(); });
	_rig.events().idle(600);
	EXPECT_EQ(dialog.runModal(), 16);
	EXPECT_TRUE(openAfterRaise) << "the raise key at the maximum restarts the time";
	EXPECT_EQ(_rig.events().quitsForExhaustion(), 0);
	EXPECT_EQ(dialog.barWidth(), 100);
	EXPECT_EQ(dialog._w, _rig.gui().getStringWidth(Common::U32String("Music volume: ")) + 100 + 16);
	EXPECT_EQ(dialog._h, _rig.gui().getFontHeight() + 8);

	// The second run goes on from the 16 kept in the dialog: two lower keys give 14, and 'a'
	// closes without changing it.
	press(Common::KEYCODE_LEFTBRACKET, '[');
	press(Common::KEYCODE_LEFTBRACKET, '[');
	press(Common::KEYCODE_a, 'a');
	EXPECT_EQ(dialog.runModal(), 14) << "another key closes with the last value";
	// The division is done in whole numbers: 1400 / 16 is 87.5, and 87 pixels are filled.
	EXPECT_EQ(dialog.filledWidth(), 100 * 14 / 16);
}

// A start value outside the range is pulled to the nearer end, so 25 becomes 16 and -3 becomes 0.
// Where minimum and maximum are equal there is no span to divide by, and the bar is expected to be
// full.
TEST_F(QuarnSmallDialogs, ValueBarOutsideItsRangeOrWithoutOne) {
	struct Case {
		int min, max, value, want, filled;
	} cases[] = {{0, 16, 25, 16, 100}, {0, 16, -3, 0, 0}, {5, 5, 5, 5, 100}, {5, 5, 9, 5, 100}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value);
		Quarn::ValueDisplayDialog dialog(Common::U32String("V"), c.min, c.max, c.value, '+', '-');
		dialog.reflowLayout();
		EXPECT_EQ(dialog.getValue(), c.want);
		EXPECT_EQ(dialog.filledWidth(), c.filled);
		// One raise and then a closing key: 0 becomes 1, while 16 and 5 are at their maximum
		// already and stay.
		press(Common::KEYCODE_PLUS, '+');
		press(Common::KEYCODE_a, 'a');
		EXPECT_EQ(dialog.runModal(), MIN(c.want + 1, c.max));
	}
}

TEST_F(QuarnSmallDialogs, TownsLoomLevels) {
	struct Case {
		const char *button;
		int level;
	} cases[] = {{"LoomTownsDifficultyDialog.Practice", 0},
	             {"LoomTownsDifficultyDialog.Standard", 1},
	             {"LoomTownsDifficultyDialog.Expert", 2},
	             {nullptr, -1}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.level);
		Quarn::LoomTownsDifficultyDialog dialog;
		if (c.button) {
			// The button is looked up while the dialog is open and laid out. A failed assertion in
			// here leaves just the lambda, so the click is then never queued.
			_rig.events().call([&] {
				GUI::Widget *b = dialog.findWidget(c.button);
				ASSERT_NE(b, nullptr);
				clickAt(b->getAbsX() + 2, b->getAbsY() + 2);
			});
		} else {
			press(Common::KEYCODE_ESCAPE, 27);
		}
		dialog.runModal();
		// The level is read from the dialog after the run and not from runModal()'s result. It is
		// -1 when the dialog was left without a choice.
		EXPECT_EQ(dialog.getSelectedDifficulty(), c.level);
	}
}

TEST(QuarnHelpPages, PageCountsAndLines) {
	// The page texts go through the translations, which look for their file.
	TestSupport::ScopedFsSystem system(new POSIXFilesystemFactory());
	// The index is the game's id, so the order is fixed by the ids and a new game has to be added
	// at its own number. An id outside the table, such as 200, gets 2 pages.
	const int counts[] = {3, 3, 3, 2, 2, 6, 5, 3, 4, 3, 3, 3, 3, 2, 3, 3, 4, 2};
	for (int id = 0; id < 18; ++id)
		EXPECT_EQ(Quarn::getNumHelpPages((byte)id), counts[id]) << id;
	EXPECT_EQ(Quarn::getNumHelpPages(200), 2);

	// Version and platform count as well as the game: Zak's page 4 has 13 lines in version 2 and
	// 15 in version 3, and Loom's page 1 has one line more on the PC-Engine than on DOS. A page
	// past the last one gives an empty title and no lines.
	struct Case {
		byte id, version;
		Common::Platform platform;
		int page, lines;
		const char *title;
	} cases[] = {
	    {Quarn::GID_LOOM, 3, Common::kPlatformPCEngine, 1, 13, "Common keyboard commands:"},
	    {Quarn::GID_LOOM, 3, Common::kPlatformDOS, 1, 12, "Common keyboard commands:"},
	    {Quarn::GID_LOOM, 3, Common::kPlatformDOS, 2, 14, "Special keyboard commands:"},
	    {Quarn::GID_LOOM, 3, Common::kPlatformDOS, 3, 9, "Spinning drafts on the keyboard:"},
	    {Quarn::GID_MONKEY, 5, Common::kPlatformSegaCD, 3, 11, "Main game controls:"},
	    {Quarn::GID_MONKEY, 5, Common::kPlatformDOS, 3, 9, "Main game controls:"},
	    {Quarn::GID_MANIAC, 1, Common::kPlatformNES, 3, 12, "Main game controls:"},
	    {Quarn::GID_MANIAC, 2, Common::kPlatformDOS, 4, 12, "Other game controls:"},
	    {Quarn::GID_ZAK, 2, Common::kPlatformDOS, 4, 13, "Other game controls:"},
	    {Quarn::GID_ZAK, 3, Common::kPlatformDOS, 4, 15, "Other game controls:"},
	    {Quarn::GID_INDY3, 3, Common::kPlatformDOS, 4, 9, "Other game controls:"}, // and an empty tenth
	    {Quarn::GID_ATLANTIS, 5, Common::kPlatformDOS, 4, 6, "Other game controls:"},
	    {Quarn::GID_INDY3, 3, Common::kPlatformDOS, 5, 14, "Fighting controls (numpad):"},
	    {Quarn::GID_ATLANTIS, 5, Common::kPlatformDOS, 5, 15, "Fighting controls (numpad):"},
	    {Quarn::GID_INDY3, 3, Common::kPlatformDOS, 6, 9, "Biplane controls (numpad):"},
	    {Quarn::GID_SAMNMAX, 6, Common::kPlatformDOS, 4, 0, "Other game controls:"},
	    {Quarn::GID_SAMNMAX, 6, Common::kPlatformDOS, 5, 0, ""},
	    {Quarn::GID_INDY3, 3, Common::kPlatformDOS, 7, 0, ""},
	    {Quarn::GID_REBEL1, 6, Common::kPlatformDOS, 3, 0, "Main game controls:"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.id) + " page " + std::to_string(c.page));
		Common::U32String title, keys[15], descriptions[15];
		// The last slot is filled beforehand to show that getHelpPage() clears the lines it does
		// not use. Callers pass the same arrays for one page after another, and old text would
		// otherwise stay on screen.
		keys[14] = Common::U32String("stale");
		Quarn::getHelpPage(c.id, c.version, c.platform, {}, c.page, title, keys, descriptions);
		EXPECT_EQ(text(title), c.title);
		// Blank lines between texts are counted, since the last line with a key or a description
		// sets the number.
		int lines = 0; // up to the last line with a text
		for (int i = 0; i < 15; ++i)
			if (!keys[i].empty() || !descriptions[i].empty())
				lines = i + 1;
		EXPECT_EQ(lines, c.lines);
		for (int i = c.lines; i < 15; ++i)
			EXPECT_TRUE(keys[i].empty() && descriptions[i].empty()) << i;
	}

	Common::U32String title, keys[15], descriptions[15];
	Quarn::getHelpPage(Quarn::GID_LOOM, 3, Common::kPlatformPCEngine, {}, 1, title, keys, descriptions);
	EXPECT_EQ(text(keys[1]), "F6");
	// The same line of Maniac's page 3 is compared on two platforms: the NES has "Go to" on its
	// sixth line, where version 2 on DOS has "Read".
	Quarn::getHelpPage(Quarn::GID_MANIAC, 1, Common::kPlatformNES, {}, 3, title, keys, descriptions);
	EXPECT_EQ(text(keys[5]) + ":" + text(descriptions[5]), "x:Go to");
	Quarn::getHelpPage(Quarn::GID_MANIAC, 2, Common::kPlatformDOS, {}, 3, title, keys, descriptions);
	EXPECT_EQ(text(descriptions[5]), "Read");
	Quarn::getHelpPage(Quarn::GID_LOOM, 3, Common::kPlatformDOS, {}, 2, title, keys, descriptions);
	EXPECT_EQ(text(keys[1]), "CtrlAlt d");
	EXPECT_EQ(text(keys[5]), "Ctrl Alt 9, 0");
}

// The help's quit line names the keys that end the game as it runs: Alt+X where the program
// takes it (without the game's own interface, which HE 70 and the PC-Engine never use) or the game
// asks its quit question on it (up to version 4), Alt+Q in versions 5 and 6 but HE, Ctrl+Q always.
TEST_F(QuarnSmallDialogs, TheKeyHelpNamesTheKeysThatQuit) {
	TestSupport::ScopedFsSystem system(new POSIXFilesystemFactory());
	const struct {
		int version, he;
		Common::Platform platform;
		bool ownInterface;
		const char *keys;
	} rows[] = {
	    {2, 0, Common::kPlatformDOS, true, "Alt x, Ctrl q"},         // the game asks, as Alt+X tells it
	    {4, 0, Common::kPlatformDOS, true, "Alt x, Ctrl q"},         //
	    {3, 0, Common::kPlatformPCEngine, true, "Alt x, Ctrl q"},    // never the game's own interface
	    {5, 0, Common::kPlatformDOS, true, "Alt q, Ctrl q"},         // Alt+X reaches the game
	    {5, 0, Common::kPlatformDOS, false, "Alt x, Alt q, Ctrl q"}, //
	    {6, 0, Common::kPlatformDOS, true, "Alt q, Ctrl q"},         //
	    {6, 60, Common::kPlatformDOS, true, "Ctrl q"},               // HE: no Alt+Q
	    {6, 60, Common::kPlatformDOS, false, "Alt x, Ctrl q"},       //
	    {6, 70, Common::kPlatformWindows, true, "Alt x, Ctrl q"},    // never the game's own interface
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(std::to_string(row.version) + " HE " + std::to_string(row.he) + (row.ownInterface ? " own" : ""));
		// Each row gets an engine of its own version. The other fields are overwritten after that
		// and before quitKeys() reads them from the engine.
		QuarnEngine &vm = engine(row.version);
		vm._game.heversion = (byte)row.he;
		vm._game.platform = row.platform;
		vm._useOriginalGUI = row.ownInterface;
		Common::U32String title, keys[15], descriptions[15];
		Quarn::getHelpPage(vm._game.id, vm._game.version, vm._game.platform, Quarn::quitKeys(vm), 1, title, keys,
		                   descriptions);
		// The start value makes a page without a quit line fail with a readable text.
		std::string quit = "no line";
		for (int i = 0; i < 15; ++i)
			if (text(descriptions[i]) == "Quit")
				quit = text(keys[i]);
		EXPECT_EQ(quit, row.keys);
	}
}

TEST_F(QuarnSmallDialogs, HelpPagingAndLines) {
	QuarnEngine &vm = engine(3);
	// This game has six pages, enough to reach both ends with the buttons and to stop between
	// them.
	vm._game.id = Quarn::GID_INDY3;
	Quarn::HelpDialog help(vm._game, {});
	help.reflowLayout();
	int16 x, y, w, h;
	ASSERT_TRUE(_rig.gui().xmlEval()->getWidgetData("QuarnHelp.HelpText", x, y, w, h));
	// The dialog shows as many lines as fit into the text area at the font's height, but never
	// more than the 15 a page can hold.
	EXPECT_EQ(help.numLines(), MIN(h / _rig.gui().getFontHeight(), 15));
	EXPECT_EQ(text(help.title()->getLabel()), "Common keyboard commands:");
	EXPECT_EQ(text(help.keyWidget(0)->getLabel()), "F5");
	EXPECT_EQ(help.keyWidget(0)->getAlign(), Graphics::kTextAlignRight);
	EXPECT_EQ(help.keyWidget(1)->_y - help.keyWidget(0)->_y, _rig.gui().getFontHeight());
	// The keys are right-aligned in a column a fifth of the area wide, and the descriptions start
	// 32 pixels beyond it.
	EXPECT_EQ(help.descriptionWidget(0)->_x - help.keyWidget(0)->_x, w / 5 + 32);
	EXPECT_FALSE(help.prevButton()->isEnabled());
	EXPECT_TRUE(help.nextButton()->isEnabled());

	// Pages count from 1, so five steps lead to the sixth and last, where the next button must go
	// dead. One step back has to revive it.
	for (int i = 0; i < 5; ++i)
		help.handleCommand(nullptr, GUI::fourCC("NEXT"), 0);
	EXPECT_EQ(help.page(), 6);
	EXPECT_FALSE(help.nextButton()->isEnabled());
	EXPECT_TRUE(help.prevButton()->isEnabled());
	EXPECT_EQ(text(help.title()->getLabel()), "Biplane controls (numpad):");
	help.handleCommand(nullptr, GUI::fourCC("PREV"), 0);
	EXPECT_TRUE(help.nextButton()->isEnabled());
	EXPECT_EQ(help.page(), 5);

	// The page is kept between runs.
	press(Common::KEYCODE_c, 'c');
	// Running the dialog lays it out and opens it again, and neither may send it back to page 1.
	help.runModal();
	EXPECT_EQ(help.page(), 5);
	EXPECT_EQ(text(help.title()->getLabel()), "Fighting controls (numpad):");
}

// Every line of every page, in the large layout and in the small one of a 320 x 200 screen,
// comes to stand whole inside the dialog, in a widget that is shown, at its place among the
// lines: at once, or by scrolling the box's bar where it is too low for the page.
TEST_F(QuarnSmallDialogs, EveryLineOfEveryHelpPageIsShownInBothLayouts) {
	struct Game {
		byte id, version;
		Common::Platform platform;
	} games[] = {{Quarn::GID_MONKEY, 5, Common::kPlatformDOS},   {Quarn::GID_INDY3, 3, Common::kPlatformDOS},
	             {Quarn::GID_ATLANTIS, 5, Common::kPlatformDOS}, {Quarn::GID_LOOM, 3, Common::kPlatformPCEngine},
	             {Quarn::GID_ZAK, 3, Common::kPlatformDOS},      {Quarn::GID_MANIAC, 1, Common::kPlatformNES}};
	QuarnEngine &vm = engine(5);
	for (const int16 height : {480, 200}) {
		// 480 goes with a width of 640 and 200 with 320, which picks the large and the small
		// layout.
		_rig.system().resizeOverlay(height == 480 ? 640 : 320, height);
		// The GUI has to notice the new overlay size before a dialog is built, or the layout would
		// still be the one for the old screen.
		_rig.gui().checkScreenChange();
		for (const Game &g : games) {
			// The dialog takes its game from vm._game, so id, version and platform are all changed
			// before it is built.
			vm._game.id = g.id;
			vm._game.version = g.version;
			vm._game.platform = g.platform;
			Quarn::HelpDialog help(vm._game, {});
			help.reflowLayout();
			const Common::Rect dialog(help._x, help._y, help._x + help._w, help._y + help._h);
			ASSERT_TRUE(Common::Rect(g_system->getOverlayWidth(), g_system->getOverlayHeight()).contains(dialog));
			for (int page = 1; page <= help.numPages(); ++page) {
				// The dialog opens on page 1. Sending NEXT before each later page keeps it in step
				// with the loop's counter.
				if (page > 1)
					help.handleCommand(nullptr, GUI::fourCC("NEXT"), 0);
				// The expected texts come straight from getHelpPage(), with the same empty quit
				// keys as the dialog, so the widgets are compared with their source.
				Common::U32String title, keys[15], descriptions[15];
				Quarn::getHelpPage(g.id, g.version, g.platform, {}, page, title, keys, descriptions);
				int lines = 0;
				for (int i = 0; i < 15; ++i)
					if (!keys[i].empty() || !descriptions[i].empty())
						lines = i + 1;
				const bool scrolls = lines > help.numLines();
				EXPECT_EQ(help.scrollBar()->isVisible(), scrolls);
				std::vector<bool> seen(lines, false);
				// Each position of the bar, as a drag or the wheel sets it.
				for (int first = 0; first <= (scrolls ? lines - help.numLines() : 0); ++first) {
					help.handleCommand(nullptr, GUI::kSetPositionCmd, first);
					ASSERT_EQ(help.firstLine(), first);
					// The second condition stops at the page's last line, as a short page leaves
					// rows over.
					for (int row = 0; row < help.numLines() && first + row < lines; ++row) {
						const int i = first + row;
						SCOPED_TRACE("height " + std::to_string(height) + ", game " + std::to_string(g.id) + ", page " +
						             std::to_string(page) + ", line " + std::to_string(i + 1));
						GUI::StaticTextWidget *key = help.keyWidget(row), *dsc = help.descriptionWidget(row);
						EXPECT_EQ(text(key->getLabel()), text(keys[i]));
						EXPECT_EQ(text(dsc->getLabel()), text(descriptions[i]));
						for (GUI::StaticTextWidget *w : {key, dsc}) {
							EXPECT_TRUE(w->isVisible());
							EXPECT_GE(w->getHeight(), _rig.gui().getFontHeight());
							// The text stands inside its widget, and the widget's drawn text inside the
							// dialog clear of the bar.
							const int tw = _rig.gui().getStringWidth(w->getLabel());
							EXPECT_LE(tw, w->getWidth()) << text(w->getLabel());
							// Widget positions are relative to the dialog, so its own position is
							// added before they are compared with its rectangle.
							const int left = help._x + w->_x, right = left + w->getWidth();
							// A key's text ends at the widget's right edge and a description's
							// begins at its left edge. With a widget 100 wide and a text of 30,
							// the key is drawn over the last 30 pixels and the description over
							// the first 30.
							const int from = w == key ? right - tw : left, to = w == key ? right : left + tw;
							EXPECT_GE(from, dialog.left);
							// While the bar is shown the text has to end before the bar's left
							// edge, and otherwise before the dialog's.
							EXPECT_LE(to, scrolls ? help._x + help.scrollBar()->_x : dialog.right);
							EXPECT_GE(help._y + w->_y, dialog.top);
							EXPECT_LE(help._y + w->_y + w->getHeight(), dialog.bottom);
						}
						seen[i] = true;
					}
				}
				// The checks above cover the lines that came up. This one catches a line that no
				// position of the bar ever brought into view.
				for (int i = 0; i < lines; ++i)
					EXPECT_TRUE(seen[i]) << "height " << height << ", game " << (int)g.id << ", page " << page
					                     << ", line " << i + 1 << " never shown";
			}
		}
	}
}

TEST_F(QuarnSmallDialogs, TheMenuOffersTheKeyHelp) {
	QuarnEngine &vm = engine();
	// The engine's menu, as the framework makes it when the menu first opens.
	std::unique_ptr<GUI::Dialog> made(vm.makeMainMenuDialog());
	Quarn::QuarnMenuDialog *menu = vm._quarnMenuDialog;
	ASSERT_EQ(menu, made.get());
	EXPECT_TRUE(menu->helpButton()->isEnabled());
	EXPECT_TRUE(menu->helpButton()->isVisible());
	bool helpUp = false;
	// The help opens modally inside handleCommand(), which returns after it has closed. The check
	// and the closing Escape must therefore be scripted before the command is sent.
	_rig.events().call([&] { helpUp = _rig.gui().getTopDialog() == menu->helpDialog(); });
	press(Common::KEYCODE_ESCAPE, 27);
	menu->handleCommand(nullptr, GUI::fourCC("HELP"), 0);
	EXPECT_TRUE(helpUp);
}

} // namespace

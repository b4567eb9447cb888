// The games' own main menu on the harness: where each form puts its controls, saving and
// loading through the slot rows, the pages and their scrolling, typing a description, the
// sliders and the text display, the quit question; and Loom's drafts screen.
#include "../resource_game.h"
#include "audio/mixer.h"
#include "common/config-manager.h"
#include "engines/quarn/quarn.h"
#include "game_folder.h"
#include "harness.h"
#include "least_charset.h"
#include "script_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Quarn::QuarnEngine;
using QuarnTest::Harness;

// Text measured as five pixels a character in a font of the height asked.
class SizedCharset : public QuarnTest::LeastCharsetRenderer {
public:
	SizedCharset(QuarnEngine *vm, int height) : LeastCharsetRenderer(vm), _height(height) {}
	int getFontHeight() override { return _height; }
	int getCharWidth(uint16 /*chr*/) override { return 5; }

private:
	int _height;
};

// Tests queue their clicks and keys first and run the menu afterwards. layOut puts the engine on
// the page the menu will have reached by then, so that clickControl can read where a control lies;
// runMenu then plays the queue through showMainMenu. The slider, scrolling and layout tests skip
// the queue and call the engine's methods directly.
class QuarnMainMenu : public testing::Test {
protected:
	// Builds an engine by version, game id, language, variant and platform, with the original menu
	// switched on. Calling it again in one test makes another engine on the same harness, and the
	// saves put there earlier stay visible to it.
	QuarnEngine &engine(int version, byte id = Harness::kTestGameIdByte,
	                    Common::Language language = Common::kLangEnglish, const char *variant = "",
	                    Common::Platform platform = Common::kPlatformDOS) {
		Quarn::DetectorResult record = Harness::record(version, 0, platform, 0, id);
		record.language = language;
		// The engine's record takes a bare pointer to the text, so the text lives in the fixture.
		// The pointer is good until the next call of engine() assigns _variant again.
		_variant = variant;
		QuarnEngine &vm = _h.createEngine(record);
		vm._game.variant = _variant.c_str();
		vm._language = language;
		vm._useOriginalGUI = true;
		vm._res->allocResTypeData(Quarn::rtString, 0, 50, Quarn::kResModeDynamic);
		// String 21 is filled with 100, 101, 102 and so on, so a colour read from it tells its
		// slot: 104 is slot 4 and 113 is slot 13.
		byte *table = vm._res->createResource(Quarn::rtString, 21, 40);
		for (int i = 0; i < 40; ++i)
			table[i] = (byte)(100 + i);
		return vm;
	}
	// A written game, whose saves load and whose restart resets every role it has.
	QuarnEngine &writtenEngine(byte id) {
		// The written game is kept in the fixture, not in a local, so that it is still there when
		// the test runs the menu and loads or restarts.
		_game.reset(new QuarnTest::WrittenGame(QuarnTest::exampleDescription("v5_minimal.txt")));
		EXPECT_TRUE(_game->ok()) << _game->error();
		Quarn::DetectorResult record = _game->record();
		record.game.id = id;
		QuarnEngine &vm = _h.createEngine(record);
		vm.setupQuarnVars();
		vm._useOriginalGUI = true;
		vm._res->allocResTypeData(Quarn::rtString, 0, 50, Quarn::kResModeDynamic);
		return vm;
	}
	// The room's screen centred on row 100.
	static void centreOn100(QuarnEngine &vm) {
		// Half the height is taken off 100, so a screen 144 rows high gets top 28 and its middle
		// falls on row 100. Tests that give rows as plain numbers need this first. The ASSERT
		// leaves only this helper, not the test that called it.
		Quarn::VirtScreen &main = vm._virtscr[Quarn::kRoomScreen];
		main.top = (uint16)(100 - main.h / 2);
		ASSERT_EQ(vm.menuCentre(), 100);
	}
	// One event at a time, once the engine has taken the last one.
	void gate() {
		// An event is let through when the last key has been cleared, bit 2 of both button states
		// is down again and no wheel turn is waiting. Without this a second click could arrive
		// before the menu had looked at the first. While a quit is pending the gate stays shut;
		// with no engine it stands open.
		_h.events().setTypingGate([this] {
			const QuarnEngine *vm = _h.engine();
			return !vm || (!_h.events().shouldQuit() && vm->_keyPressed.keycode == 0 && !(vm->_leftButtonState & 2) &&
			               !(vm->_rightButtonState & 2) && !vm->_wheelInput);
		});
	}
	// Runs the menu on the events given; a quit after them ends a menu they did not leave.
	void runMenu(QuarnEngine &vm) {
		// The quit goes in behind everything the test has queued. A menu that was not left by then
		// ends on it instead of waiting for input that does not come.
		Common::Event quit;
		quit.type = Common::EVENT_QUIT;
		_h.events().pushTyped(quit);
		gate();
		vm.showMainMenu();
		// A menu left by Play or by a load has not used up the quit. It is dropped here, and the
		// quit state reset, so that a second runMenu in the same test starts afresh.
		_h.events().clear();
		_h.events().resetQuit();
	}
	// Queues the press and the release at one place; the gate keeps the release back until the
	// engine has taken the press.
	void click(int x, int y, bool right = false) {
		Common::Event e;
		e.type = right ? Common::EVENT_RBUTTONDOWN : Common::EVENT_LBUTTONDOWN;
		e.mouse = Common::Point((int16)x, (int16)y);
		_h.events().pushTyped(e);
		e.type = right ? Common::EVENT_RBUTTONUP : Common::EVENT_LBUTTONUP;
		_h.events().pushTyped(e);
	}
	// The pointer is moved to the place before the wheel turns, because what the wheel does
	// depends on the control under the pointer. The same event object is reused, so both events
	// carry the position.
	void wheel(int x, int y, bool up) {
		Common::Event e;
		e.type = Common::EVENT_MOUSEMOVE;
		e.mouse = Common::Point((int16)x, (int16)y);
		_h.events().pushTyped(e);
		e.type = up ? Common::EVENT_WHEELUP : Common::EVENT_WHEELDOWN;
		_h.events().pushTyped(e);
	}
	// Key code and character are given apart, since keys such as Backspace (8) and Return (13)
	// have no printable character. Only the key going down is queued.
	void press(int code, int ascii) {
		Common::Event e;
		e.type = Common::EVENT_KEYDOWN;
		e.kbd = Common::KeyState((Common::KeyCode)code, (uint16)ascii);
		_h.events().pushTyped(e);
	}
	// The character serves as its own key code, which holds for lower-case letters, digits and
	// plain signs. An upper-case letter has no key code of its own and would have to go through
	// press.
	void type(const std::string &text) {
		for (char c : text)
			press(c, c);
	}
	// A click in the middle of a control of the page the menu will be on.
	void clickControl(QuarnEngine &vm, int id) {
		// The place is read now, when the click is queued, not when it is played. layOut for the
		// right page must therefore come first. A box from 242,77 to 292,89 is clicked at 267,83.
		const QuarnEngine::GuiControl &c = vm._guiControls[id];
		click((c.left + c.right) / 2, (c.top + c.bottom) / 2);
	}
	// Puts the menu on its page and lays it out, as it stands when that page is drawn.
	static void layOut(QuarnEngine &vm, int state) {
		// The page set here stays set after the call. Several tests leave it on a later page and
		// still queue a main page button as their first click, so they count on showMainMenu
		// opening on the main page.
		vm._guiMenuState = state;
		vm.fillSavegameLabels();
		vm.setUpMainMenuControls();
	}
	// Reads the description out of the stored file: it starts at byte 12 and has 32 bytes, which
	// makes the 44 asked for below, and it ends at its first zero byte. A slot with no file, or a
	// file shorter than that, gives an empty string.
	std::string saveDescription(int slot) {
		char name[32];
		snprintf(name, sizeof(name), "quarn-test.s%02d", slot);
		const std::string bytes = _h.saves().get(name);
		return bytes.size() >= 44 ? std::string(bytes.c_str() + 12) : std::string();
	}
	std::string _variant;
	std::unique_ptr<QuarnTest::WrittenGame> _game;
	// Declared last and so destroyed first, while the variant's text and the written game are
	// still there.
	Harness _h;
};

// Controls go by number: 1 to 9 are the slot rows, 10 Save, 11 Load, 12 Play, 13 Quit, 14 OK, 15
// Cancel, 16 and 17 the up and down arrows, 19 the music slider, 22 the text speed bar, 25
// Restart, 26 the outer and 27 the inner panel. Pages are 0 main, 1 save, 2 load and 3 restart.
TEST_F(QuarnMainMenu, EachFormPutsItsControlsWhereTheGameDoes) {
	const Common::Language en = Common::kLangEnglish;
	// The rows hold for a menu centred on row 100. The slot rows lie 11 pixels apart: the first
	// starts at 55, the third at 77 and the ninth at 55 + 8 * 11 = 143.
	const struct {
		const char *name;
		int version;
		byte id;
		Common::Language language;
		int state, request, fontHeight;
		int control, left, top, right, bottom; // left -1: absent
	} rows[] = {
	    {"v5 Save", 5, 255, en, 0, 0, 0, 10, 242, 77, 292, 89},
	    {"v5 Quit", 5, 255, en, 0, 0, 0, 13, 242, 122, 292, 134},
	    {"v5 inner panel", 5, 255, en, 0, 0, 0, 27, 26, 53, 212, 155},
	    {"v5 up arrow on the main page", 5, 255, en, 0, 0, 0, 16, 216, 57, 232, 104},
	    {"v5 first slot row", 5, 255, en, 1, 0, 0, 1, 28, 55, 210, 64},
	    {"v5 ninth slot row", 5, 255, en, 1, 0, 0, 9, 28, 143, 210, 152},
	    {"v5 OK on the save page", 5, 255, en, 1, 0, 0, 14, 242, 92, 292, 104},
	    {"v5 Cancel on the load page", 5, 255, en, 2, 0, 0, 15, 242, 99, 292, 111},
	    {"v5 no OK on the load page", 5, 255, en, 2, 0, 0, 14, -1, 0, 0, 0},
	    {"v5 no Save on the save page", 5, 255, en, 1, 0, 0, 10, -1, 0, 0, 0},
	    {"monkey has no arrows on its main page", 5, Quarn::GID_MONKEY, en, 0, 0, 0, 16, -1, 0, 0, 0},
	    {"but on its save page", 5, Quarn::GID_MONKEY, en, 1, 0, 0, 17, 216, 107, 232, 152},
	    {"loom v4 Save", 4, Quarn::GID_LOOM, en, 0, 0, 0, 10, 232, 77, 292, 89},
	    {"loom v4 arrow", 4, Quarn::GID_LOOM, en, 1, 0, 0, 17, 206, 107, 222, 152},
	    {"loom v4 row", 4, Quarn::GID_LOOM, en, 1, 0, 0, 3, 28, 77, 200, 86},
	    {"loom v4 inner panel", 4, Quarn::GID_LOOM, en, 1, 0, 0, 27, 26, 53, 202, 155},
	    {"Japanese atlantis outer panel", 5, Quarn::GID_ATLANTIS, Common::kLangJapanese, 0, 0, 0, 26, 20, 36, 300, 164},
	    {"Japanese atlantis Load", 5, Quarn::GID_ATLANTIS, Common::kLangJapanese, 0, 0, 0, 11, 232, 82, 292, 100},
	    {"Japanese atlantis C:/FATE", 5, Quarn::GID_ATLANTIS, Common::kLangJapanese, 2, 0, 0, 18, 232, 61, 292, 79},
	    {"Japanese atlantis Cancel on the load page", 5, Quarn::GID_ATLANTIS, Common::kLangJapanese, 2, 0, 0, 15, 232,
	     92, 292, 110},
	    {"Japanese atlantis row", 5, Quarn::GID_ATLANTIS, Common::kLangJapanese, 1, 0, 0, 2, 28, 70, 200, 79},
	    {"v4 outer panel", 4, Quarn::GID_MONKEY_EGA, en, 0, 0, 0, 26, 20, 42, 300, 158},
	    {"v4 Play", 4, Quarn::GID_MONKEY_EGA, en, 0, 0, 0, 12, 242, 103, 292, 115},
	    {"v4 without arrows", 4, Quarn::GID_MONKEY_EGA, en, 1, 0, 0, 16, -1, 0, 0, 0},
	    {"v4 without an inner panel", 4, Quarn::GID_MONKEY_EGA, en, 1, 0, 0, 27, -1, 0, 0, 0},
	    {"v4 OK on its load page", 4, Quarn::GID_MONKEY_EGA, en, 2, 0, 0, 14, 242, 89, 292, 101},
	    {"v4 row", 4, Quarn::GID_MONKEY_EGA, en, 2, 0, 0, 1, 28, 55, 234, 64},
	    {"v6 Save, a 10-pixel font", 6, 255, en, 0, 0, 10, 10, 232, 77, 292, 91},
	    {"v6 Cancel on the load page", 6, 255, en, 2, 0, 10, 15, 232, 99, 292, 113},
	    {"v6 text speed bar", 6, 255, en, 0, 0, 10, 22, 102, 131, 192, 145},
	    {"v6 music slider", 6, 255, en, 0, 0, 10, 19, 102, 61, 192, 73},
	    {"marlock Save of five", 5, Quarn::GID_DEMAKE, en, 0, 0, 0, 10, 242, 63, 292, 75},
	    {"marlock Restart", 5, Quarn::GID_DEMAKE, en, 0, 0, 0, 25, 242, 108, 292, 120},
	    {"marlock by script: no Save", 5, Quarn::GID_DEMAKE, en, 0, 2, 0, 10, -1, 0, 0, 0},
	    {"marlock by script: no Restart", 5, Quarn::GID_DEMAKE, en, 0, 2, 0, 25, -1, 0, 0, 0},
	    {"marlock by script: Play first", 5, Quarn::GID_DEMAKE, en, 0, 2, 0, 12, 242, 78, 292, 90},
	    {"marlock restart page OK", 5, Quarn::GID_DEMAKE, en, 3, 0, 0, 14, 94, 104, 150, 116},
	    {"marlock restart page Cancel", 5, Quarn::GID_DEMAKE, en, 3, 0, 0, 15, 170, 104, 226, 116},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		// A new engine for every row, so that no control laid out for one form is left over for
		// the next. The CD variant is what gives the version 6 rows their sliders.
		QuarnEngine &vm = engine(r.version, r.id, r.language, "CD");
		centreOn100(vm);
		// The version 6 buttons take their height from the font. With 10 pixels Save runs from 77
		// to 91, 14 rows, where version 5 has 12, so these rows need a font whose height is known.
		if (r.fontHeight)
			vm._charset = new SizedCharset(&vm, r.fontHeight);
		// The layout depends on the request, so it is set before layOut. With 2, the menu opened
		// by script, Save and Restart are left out and Play moves up to the first place.
		vm._mainMenuRequest = (byte)r.request;
		layOut(vm, r.state);
		const QuarnEngine::GuiControl &c = vm._guiControls[r.control];
		EXPECT_EQ(c.left, r.left);
		// For an absent control only the -1 counts; the zeros in its row are fillers.
		if (r.left != -1) {
			EXPECT_EQ(c.top, r.top);
			EXPECT_EQ(c.right, r.right);
			EXPECT_EQ(c.bottom, r.bottom);
		}
	}

	// Where monkey's main page has no arrow, a click finds the outer panel; the colours are
	// string 21's slots, the version-4 Loom's fixed indices.
	QuarnEngine &monkey = engine(5, Quarn::GID_MONKEY);
	centreOn100(monkey);
	layOut(monkey, 0);
	// The point 224,80 lies inside the box that the arrow has in the plain version 5 form (216 to
	// 232, 57 to 104) and to the right of the inner panel, so only the outer panel is left to be
	// found.
	EXPECT_EQ(monkey.findGuiControlAt(224, 80), 26);
	EXPECT_EQ(monkey._guiControls[10].fillColor, 104);
	EXPECT_EQ(monkey._guiControls[10].label, "Save");
	EXPECT_EQ(monkey._guiControls[26].topEdgeColor, 113);
	QuarnEngine &loom = engine(4, Quarn::GID_LOOM);
	layOut(loom, 1);
	// Both colours lie below 100, so they cannot have come from string 21 as it is filled here.
	EXPECT_EQ(loom._guiControls[27].topEdgeColor, 8);
	EXPECT_EQ(loom._guiControls[1].highlightTextColor, 14);
	// The Floppy version 6 has no sliders.
	QuarnEngine &floppy = engine(6, 255, Common::kLangEnglish, "Floppy");
	layOut(floppy, 0);
	EXPECT_EQ(floppy._guiControls[19].left, -1);
	// Save being there shows that the page was laid out, and that the slider is absent by itself.
	EXPECT_NE(floppy._guiControls[10].left, -1);
}

// A label is the slot number in two places, a dot, a space and the description. Row i of page p,
// both counted from 0, shows slot p * 9 + i + 1, so slot 7 is label 6 and page 10 starts at 91.
TEST_F(QuarnMainMenu, SlotLabelsByFormAndPage) {
	QuarnEngine &vm = engine(5);
	_h.putSave(7, "beach");
	_h.putSave(9, "dock", 3); // a version this engine does not read
	_h.putSave(93, "far");
	vm.fillSavegameLabels();
	ASSERT_EQ(vm._savegameLabels.size(), 9u);
	EXPECT_EQ(vm._savegameLabels[0], " 1. ");
	EXPECT_EQ(vm._savegameLabels[6], " 7. beach");
	EXPECT_EQ(vm._savegameLabels[8], " 9. WARNING: wrong save version");
	vm._saveSlotPage = 10;
	vm.fillSavegameLabels();
	EXPECT_EQ(vm._savegameLabels[0], "91. ");
	EXPECT_EQ(vm._savegameLabels[2], "93. far");

	// The second engine finds the same saves in the harness and starts on the first page again, so
	// slot 7 is label 6 here too.
	QuarnEngine &v4 = engine(4, Quarn::GID_MONKEY_EGA);
	v4.fillSavegameLabels();
	EXPECT_EQ(v4._savegameLabels[6], "beach") << "no number in the plain version-4 form";
	EXPECT_EQ(v4._savegameLabels[0], "");
	// With no number in front there is nothing for the typing to protect, so the whole label can
	// be edited.
	EXPECT_EQ(v4.menuLabelPrefixLength(), 0);
}

// The menu runs until it is left; every test feeds it clicks and keys first.
TEST_F(QuarnMainMenu, SaveInARowOfAPageThenLoadIt) {
	QuarnEngine &vm = writtenEngine(255);
	_h.putSave(12, "old"); // overwritten without a question
	layOut(vm, 0);
	clickControl(vm, 10); // Save
	layOut(vm, 1);
	clickControl(vm, 17); // down: page 1, slots 10 to 18
	// Row 3 of page 1 is slot 9 + 3 = 12.
	clickControl(vm, 3);  // slot 12
	// Three Backspaces take away the three letters of "old", which the row offers for editing
	// because the slot is in use.
	press(Common::KEYCODE_BACKSPACE, 8);
	press(Common::KEYCODE_BACKSPACE, 8);
	press(Common::KEYCODE_BACKSPACE, 8);
	type("beach{");
	press(Common::KEYCODE_RETURN, 13);
	// The queued clicks hold one press of the down arrow, so the menu has to start on page 0 to
	// reach slot 12.
	vm._saveSlotPage = 0;
	runMenu(vm);
	EXPECT_EQ(saveDescription(12), "beach") << "\"{\" is not typed";
	EXPECT_EQ(vm._saveSlotPage, 1);
	EXPECT_EQ(vm._saveLoadResult, 0) << "given to the script after the menu, then cleared";
	EXPECT_FALSE(vm._gameMenuActive);
	EXPECT_FALSE(vm.isPaused());
	EXPECT_EQ(vm._menuThumbnail.getPixels(), nullptr) << "the picture is freed";

	// Load the same slot: a click on its row loads at once.
	const int spare = vm._numVariables - 1;
	const int32 before = vm._quarnVars[spare];
	vm._quarnVars[spare] = before + 1234;
	// The first run left the list on page 1. Another press of the down arrow from there would lead
	// to page 2, where row 3 is slot 21.
	vm._saveSlotPage = 0;
	layOut(vm, 0);
	clickControl(vm, 11);
	layOut(vm, 2);
	clickControl(vm, 17);
	clickControl(vm, 3);
	runMenu(vm);
	EXPECT_EQ(vm._quarnVars[spare], before) << "the saved state is back";
	EXPECT_EQ(vm._lastMenuTitle, "Loading 'beach'");
}

// The clicks are aimed for a fixed course of pages. OK with no row chosen and a click on an empty
// slot must both leave the page as it is, or the Cancel queued after them would be aimed at the
// wrong page.
TEST_F(QuarnMainMenu, CancelAnEmptyNameAndAnEmptySlot) {
	QuarnEngine &vm = engine(5);
	layOut(vm, 0);
	clickControl(vm, 10);
	layOut(vm, 1);
	clickControl(vm, 14); // OK without a row
	clickControl(vm, 15); // Cancel
	layOut(vm, 0);
	clickControl(vm, 11); // Load
	layOut(vm, 2);
	clickControl(vm, 5); // an empty slot: nothing loaded, the page stays
	clickControl(vm, 15);
	layOut(vm, 0);
	clickControl(vm, 12); // Play
	runMenu(vm);
	EXPECT_EQ(vm._guiMenuState, 0);
	// Trying to load an empty slot must not create a file for it.
	EXPECT_TRUE(_h.saves().get("quarn-test.s05").empty());
}

TEST_F(QuarnMainMenu, PagesStopAtTenAndLoomScrollsByTheClicksDistance) {
	QuarnEngine &vm = engine(5);
	vm._guiMenuState = 2;
	// Twelve steps are more than the ten pages there are to go, so the last two run against the
	// limit; the same count upwards below runs against page 0.
	for (int i = 0; i < 12; ++i)
		vm.scrollMainMenu(17, 0);
	EXPECT_EQ(vm._saveSlotPage, 10);
	vm.fillSavegameLabels();
	// Page 10 ends with slot 10 * 9 + 9 = 99, the highest number two digits can hold.
	EXPECT_EQ(vm._savegameLabels[8], "99. ");
	for (int i = 0; i < 12; ++i)
		vm.scrollMainMenu(16, 0);
	vm.fillSavegameLabels();
	EXPECT_EQ(vm._savegameLabels[0], " 1. ") << "slot 0 is never shown";

	QuarnEngine &loom = engine(4, Quarn::GID_LOOM);
	centreOn100(loom);
	// 52 / 14 is 3 in whole numbers, so the list moves from slot 0 to 3. The arithmetic takes the
	// centre to be row 100, hence centreOn100 above.
	loom.scrollMainMenu(17, 107); // the top of the down arrow: (107 - 100 + 45) / 14
	EXPECT_EQ(loom._loomFirstSlot, 3);
	// (152 - 100 + 45) / 14 is 97 / 14 = 6, and 3 + 6 = 9. The lower on the arrow the click, the
	// further the list goes.
	loom.scrollMainMenu(17, 152); // its bottom
	EXPECT_EQ(loom._loomFirstSlot, 9);
	// 50 / 14 is 3, so the list goes back from 9 to 6.
	loom.scrollMainMenu(16, 104); // -((100 - 104 + 54) / 14)
	EXPECT_EQ(loom._loomFirstSlot, 6);
	// Thirty steps of 6 from slot 6 would come to 186; the list stops at 90.
	for (int i = 0; i < 30; ++i)
		loom.scrollMainMenu(17, 152);
	EXPECT_EQ(loom._loomFirstSlot, 90);
}

TEST_F(QuarnMainMenu, TypingKeepsThePrefixAndTheHeadersLength) {
	QuarnEngine &vm = engine(5);
	layOut(vm, 0);
	clickControl(vm, 10);
	layOut(vm, 1);
	clickControl(vm, 7);
	// The row is empty and shows only its number, so all six Backspaces meet the prefix and must
	// leave it alone.
	for (int i = 0; i < 6; ++i)
		press(Common::KEYCODE_BACKSPACE, 8);
	// Forty letters are more than fit: the header has 32 bytes for the description, and one of
	// them is needed for the closing zero.
	type(std::string(40, 'a'));
	press(Common::KEYCODE_RETURN, 13);
	runMenu(vm);
	EXPECT_EQ(saveDescription(7), std::string(31, 'a')) << "the prefix stays; 31 bytes at most";
}

TEST_F(QuarnMainMenu, TheWheelScrollsOnlyOverTheList) {
	QuarnEngine &vm = engine(5);
	// The wheel is given plain window positions instead of controls, so the menu must be centred
	// where they were worked out.
	centreOn100(vm);
	layOut(vm, 0);
	EXPECT_EQ(vm.findGuiControlAt(100, 60), 26);
	EXPECT_FALSE(vm.wheelOverSlotList(26, 100, 60)) << "the main page has no list";
	clickControl(vm, 11);
	layOut(vm, 2);
	wheel(260, 83, false); // over a button of the load page: nothing
	// Row 1 spans 28 to 210 and 55 to 64, so 100,60 is inside it. These two turns are the ones
	// that count, one page each, which makes the 2 expected at the end; the turns at 260 and at 24
	// fall outside the rows.
	wheel(100, 60, false); // over row 1
	wheel(100, 60, false);
	wheel(24, 60, false); // over the outer panel beside the rows: nothing
	clickControl(vm, 15);
	layOut(vm, 0);
	clickControl(vm, 12);
	runMenu(vm);
	EXPECT_EQ(vm._saveSlotPage, 2);
}

TEST_F(QuarnMainMenu, SlidersTextSpeedAndTextDisplay) {
	QuarnEngine &vm = engine(6, 255, Common::kLangEnglish, "CD");
	// The order matters for the checks after the loop: the last music row leaves 254 and the last
	// talkspeed row leaves text speed 2. The x of 101 and 200 lie outside the bar, which spans 102
	// to 192, and are held to its ends.
	const struct {
		int control, x;
		const char *key;
		int stored;
	} rows[] = {
	    {19, 105, "music_volume", 0}, {19, 192, "music_volume", 254}, {20, 148, "speech_volume", 126},
	    {21, 60, "sfx_volume", 0},    {22, 101, "talkspeed", 0},      {22, 200, "talkspeed", 255},
	    {22, 120, "talkspeed", 57},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(testing::Message() << r.key << " at x " << r.x);
		bool loaded = false;
		// False means that the menu goes on; setting a slider does not close it.
		EXPECT_FALSE(vm.executeMainMenuOperation(r.control, r.x, 0, loaded));
		EXPECT_EQ(ConfMan.getInt(r.key), r.stored);
	}
	EXPECT_EQ(_h.system().getMixer()->getVolumeForSoundType(Audio::Mixer::kMusicSoundType), 254);
	// The mixer and the configuration hold twice the menu's own volume, which runs from 0 to 127:
	// 254 is 2 * 127.
	EXPECT_EQ(vm.getMusicVolume(), 127);
	// Talkspeed spreads the speeds 0 to 9 over 0 to 255, so speed 2 is 2 * 255 / 9, about 56.7,
	// stored as 57.
	EXPECT_EQ(ConfMan.getInt("original_gui_text_speed"), 2);

	vm.VAR_VOICE_MODE = 60;
	// Mode 1 turns to 0, and both 2 and 0 turn to 1, so a second use of the control switches
	// between 0 and 1 only. Subtitles are on in the configuration exactly when the new mode is 1.
	for (const int from : {1, 2, 0}) {
		vm._quarnVars[60] = from;
		vm.toggleTextStatusMode();
		EXPECT_EQ(vm._quarnVars[60], from == 1 ? 0 : 1) << from;
		EXPECT_EQ(ConfMan.getInt("original_gui_text_status"), from == 1 ? 0 : 1);
		EXPECT_EQ(ConfMan.getBool("subtitles"), from != 1);
	}
}

TEST_F(QuarnMainMenu, VolumesFromTheConfigurationAreClamped) {
	QuarnEngine &vm = engine(6, 255, Common::kLangEnglish, "CD");
	// One value far above the range and one below zero, so that both ends are tried for the volume
	// and for the text delay.
	for (const int stored : {999, -5}) {
		_h.system().getMixer()->setVolumeForSoundType(Audio::Mixer::kMusicSoundType, stored);
		const int v = vm.getMusicVolume();
		EXPECT_GE(v, 0);
		EXPECT_LE(v, 127);
		vm.VAR_CHARINC = 61;
		vm._quarnVars[61] = stored;
		vm._guiMenuState = 0;
		// The drawing writes the markers into the labels of controls that are already laid out, so
		// the layout comes first.
		vm.setUpMainMenuControls();
		vm.drawMainMenuSettings(); // the bars' markers stay inside them
		// A marker put outside the bar would change the label's length or write past it; 16
		// characters show that it replaced one of the bar's own.
		EXPECT_EQ(vm._guiControls[19].label.size(), 16u);
		EXPECT_EQ(vm._guiControls[22].label.size(), 16u);
	}
}

TEST_F(QuarnMainMenu, ClosingTheWindowAsksToQuit) {
	QuarnEngine &vm = engine(5);
	ConfMan.setBool("confirm_exit", true);
	Common::Event quit;
	quit.type = Common::EVENT_QUIT;
	_h.events().pushTyped(quit);
	// Answers the question the quit raises. The Play click queued after it can only take effect if
	// the menu is still running.
	press('n', 'n');
	layOut(vm, 0);
	clickControl(vm, 12);
	runMenu(vm);
	EXPECT_FALSE(vm.shouldQuit()) << "declined: the menu stayed until Play";
	EXPECT_TRUE(vm._lastBannerText.contains("quit")) << vm._lastBannerText.c_str();
	// The configuration is shared by the tests in the process, so the key set above is taken out
	// again. The checks before it are EXPECTs, which do not leave the test early.
	ConfMan.removeKey("confirm_exit", ConfMan.getActiveDomainName());
}

TEST_F(QuarnMainMenu, MarlocksRestartPage) {
	QuarnEngine &vm = writtenEngine(Quarn::GID_DEMAKE);
	layOut(vm, 0);
	clickControl(vm, 25);
	layOut(vm, 3);
	clickControl(vm, 15); // Cancel: back to the main page
	layOut(vm, 0);
	clickControl(vm, 25);
	layOut(vm, 3);
	// The second time round OK is clicked, and the restart really happens.
	clickControl(vm, 14);
	vm._guiMenuState = 0;
	// A room number set by hand as a mark: the restart must replace it.
	vm._currentRoom = 7;
	vm._screenEffectFlag = true; // the room is on screen
	runMenu(vm);
	EXPECT_EQ(vm._guiMenuState, 0);
	EXPECT_NE(vm._currentRoom, 7) << "the game started again";
}

TEST_F(QuarnMainMenu, ADamagedSaveIsRefusedAndTheMenuStays) {
	QuarnEngine &vm = writtenEngine(255);
	// The length is given because the text holds zero bytes and would otherwise end after its
	// first four letters. The 18 bytes are 12 of header and then "broken", so the file stops
	// inside the description, well short of the 44 bytes of a full start.
	_h.saves().put("quarn-test.s02", std::string("VNTR\0\0\0\0\x7c\0\0\0broken", 18));
	layOut(vm, 0);
	clickControl(vm, 11);
	layOut(vm, 2);
	clickControl(vm, 2); // the menu stays; the quit after it ends it
	runMenu(vm);
	EXPECT_EQ(vm._lastMenuTitle, "The game was NOT loaded");
	EXPECT_FALSE(vm._gameMenuActive);
}

TEST_F(QuarnMainMenu, ASaveThatFailsSaysSoAndKeepsTheMenu) {
	QuarnEngine &vm = writtenEngine(255);
	// Set before the menu runs, so the save made from the typed description is the one that fails.
	// The menu then stays open, and the quit added by runMenu ends it.
	_h.saves().failWriting = true;
	layOut(vm, 0);
	clickControl(vm, 10);
	layOut(vm, 1);
	clickControl(vm, 4);
	type("x");
	press(Common::KEYCODE_RETURN, 13);
	runMenu(vm);
	EXPECT_EQ(vm._lastMenuTitle, "The game was NOT saved (disk full?)");
	EXPECT_TRUE(_h.saves().get("quarn-test.s04").empty());
}

// The Sega CD's monkey: its script 61 counts the runs without a code in V101 and, given 1234,
// takes it as the passcode of a restored game (V63) and marks the restore in V100.
class QuarnSegaMenu : public QuarnMainMenu {
protected:
	// Makes a Sega CD engine whose global script 61 comes from memory, in place of the game's own.
	// Here the keypad's digits are controls 1 to 9, with 10 for 0 and 23 for delete, and the pages
	// are 0 main, 2 passcode, 3 the restart question and 4 the passcode question.
	QuarnEngine &segaEngine(Common::Language language = Common::kLangEnglish) {
		QuarnEngine &vm = engine(5, Quarn::GID_MONKEY, language, "", Common::kPlatformSegaCD);
		// The script's code starts behind a resource header, so zeros of that size go in front of
		// the assembled bytes.
		std::vector<byte> script((size_t)vm._resourceHeaderSize, 0);
		// isEqual goes on to the next line when the two are equal and jumps to the label when they
		// are not. With 0 the counter goes up; with 1111 both tests jump, and the script ends
		// without changing a variable.
		const std::vector<byte> body = QuarnTest::ScriptRig::assemble(5, "isEqual L0, 0, coded\n"
		                                                                 "increment V101\n"
		                                                                 "stopObjectCode\n"
		                                                                 "coded:\n"
		                                                                 "isEqual L0, 1234, done\n"
		                                                                 "move V63, 1234\n"
		                                                                 "move V100, 1\n"
		                                                                 "done:\n"
		                                                                 "stopObjectCode");
		script.insert(script.end(), body.begin(), body.end());
		_code.put(Quarn::WIO_GLOBAL, 61, script);
		vm.setupOpcodes();
		vm._codeSource = &_code;
		// Numbers run from 0, so 62 scripts are needed for 61 to be in range.
		vm._numGlobalScripts = vm._numScripts = 62;
		vm._quarnVars[63] = 4321; // the passcode of the game as it stands
		centreOn100(vm);
		return vm;
	}
	// The harness's clock, read before and after an operation to measure how long a message was
	// held on screen.
	uint32 millis() { return _h.system().getMillis(); }
	QuarnTest::MemoryCodeSource _code;
};

TEST_F(QuarnSegaMenu, ItsPagesPutTheirControlsWhereTheGameDoes) {
	const Common::Language en = Common::kLangEnglish, ja = Common::kLangJapanese;
	// The keypad is laid out like a number pad in cells of 14 pixels: columns start at 197, 211
	// and 225, rows at 101, 115, 129 and 143. So 5 is at 211,115 in the middle, and 0 and delete
	// share the bottom row.
	const struct {
		const char *name;
		Common::Language language;
		int state, control, left, top, right, bottom; // left -1: absent
	} rows[] = {
	    {"outer panel", en, 0, 26, 20, 40, 300, 160},
	    {"Load", en, 0, 11, 44, 69, 103, 91},
	    {"Play", en, 2, 12, 44, 95, 103, 117},
	    {"Restart", en, 3, 13, 44, 121, 103, 143},
	    {"Japanese Load", ja, 0, 11, 26, 69, 111, 91},
	    {"no OK on the main page", en, 0, 14, -1, 0, 0, 0},
	    {"OK of the restart question", en, 3, 14, 149, 121, 200, 143},
	    {"Cancel of the passcode question", en, 4, 15, 206, 121, 257, 143},
	    {"Japanese OK", ja, 4, 14, 115, 121, 200, 143},
	    {"Japanese Cancel", ja, 3, 15, 206, 121, 291, 143},
	    {"7 tops the keypad", en, 2, 7, 197, 101, 211, 115},
	    {"5 in its middle", en, 2, 5, 211, 115, 225, 129},
	    {"3 ends its third row", en, 2, 3, 225, 129, 239, 143},
	    {"0", en, 2, 10, 197, 143, 211, 157},
	    {"delete", en, 2, 23, 211, 143, 239, 157},
	    {"no keypad on the main page", en, 0, 5, -1, 0, 0, 0},
	    {"slower", en, 0, 16, 235, 118, 247, 134},
	    {"faster", en, 0, 17, 248, 118, 260, 134},
	    {"the speed bar", en, 0, 22, 152, 118, 235, 134},
	    {"no speed bar on the passcode page", en, 2, 22, -1, 0, 0, 0},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		QuarnEngine &vm = segaEngine(r.language);
		vm._guiMenuState = r.state;
		vm.setUpMainMenuControls();
		const QuarnEngine::GuiControl &c = vm._guiControls[r.control];
		EXPECT_EQ(c.left, r.left);
		if (r.left != -1) {
			EXPECT_EQ(c.top, r.top);
			EXPECT_EQ(c.right, r.right);
			EXPECT_EQ(c.bottom, r.bottom);
		}
	}
}

TEST_F(QuarnSegaMenu, TheKeypadTakesFourDigitsThenAsks) {
	QuarnEngine &vm = segaEngine();
	layOut(vm, 2);
	bool loaded = false;
	vm.executeMainMenuOperation(23, 0, 0, loaded); // delete on an empty input
	EXPECT_STREQ(vm._segaPasscodeInput, "");
	// Three digits leave the page as it is. Delete takes the 3 off, the next press puts it back,
	// and the 0 that follows is the fourth digit, which opens the question.
	for (int digit : {1, 2, 3})
		vm.executeMainMenuOperation(digit, 0, 0, loaded);
	EXPECT_STREQ(vm._segaPasscodeInput, "123") << "what the frame shows";
	vm.executeMainMenuOperation(23, 0, 0, loaded);
	vm.executeMainMenuOperation(3, 0, 0, loaded);
	EXPECT_EQ(vm._guiMenuState, 2);
	const uint32 before = millis();
	vm.executeMainMenuOperation(10, 0, 0, loaded);
	// A tick is a sixtieth of a second, so 120 ticks are 2000 milliseconds.
	EXPECT_GE(millis() - before, 2000u) << "120 ticks with the fourth digit in the frame";
	EXPECT_STREQ(vm._segaPasscodeInput, "1230");
	EXPECT_EQ(vm._guiMenuState, 4);
	EXPECT_EQ(vm._guiControls[14].left, 149) << "the question's OK is laid out";
	vm.executeMainMenuOperation(9, 0, 0, loaded);
	EXPECT_STREQ(vm._segaPasscodeInput, "1230") << "no fifth digit";
	vm.executeMainMenuOperation(15, 0, 0, loaded); // Cancel: the main page empties it
	EXPECT_EQ(vm._guiMenuState, 0);
	EXPECT_STREQ(vm._segaPasscodeInput, "");
}

TEST_F(QuarnSegaMenu, AWrongCodeWaitsOnTheMainPageAndTheRightOneResumes) {
	QuarnEngine &vm = segaEngine();
	layOut(vm, 4);
	// The input is filled in directly, as if typed, so this test does not go through the keypad
	// and its wait.
	strcpy(vm._segaPasscodeInput, "1111");
	bool loaded = false;
	uint32 before = millis();
	EXPECT_FALSE(vm.executeMainMenuOperation(14, 0, 0, loaded));
	// 420 ticks at 60 a second are 7 seconds.
	EXPECT_GE(millis() - before, 7000u) << "string 59 stays 420 ticks";
	EXPECT_FALSE(loaded);
	EXPECT_EQ(vm._guiMenuState, 0);
	EXPECT_STREQ(vm._segaPasscodeInput, "");
	EXPECT_EQ(vm._quarnVars[63], 4321);
	EXPECT_EQ(vm._bootParam, 0);
	// The menu is not opened here, so the count has no run from an opening. The run with 1111 is
	// not counted, and the one with 0 after it is.
	EXPECT_EQ(vm._quarnVars[101], 1) << "run with the code, then with 0";

	layOut(vm, 4);
	strcpy(vm._segaPasscodeInput, "1234");
	EXPECT_TRUE(vm.executeMainMenuOperation(14, 0, 0, loaded)) << "the menu ends";
	EXPECT_TRUE(loaded);
	EXPECT_EQ(vm._quarnVars[100], 1) << "the game took the code";
	EXPECT_EQ(vm._bootParam, 0) << "it held the code only while the script checked it";
}

TEST_F(QuarnSegaMenu, TextSpeedByItsKeysAndItsBar) {
	QuarnEngine &vm = segaEngine();
	// Pressing slower from 12 gives 9, not 11, because the speed is held to 0 to 9; 0 and 9 stay
	// put at their ends. The last two rows are on the passcode page, which has no speed controls,
	// so nothing changes there.
	const struct {
		int state, from, control, x, speed;
	} rows[] = {
	    {0, 5, 22, 145, 0}, {0, 5, 22, 234, 9}, {0, 5, 22, 141, 0}, {0, 5, 22, 177, 3},
	    {0, 0, 16, 0, 0},   {0, 12, 16, 0, 9},  {0, 4, 16, 0, 3},   {0, 9, 17, 0, 9},
	    {0, 4, 17, 0, 5},   {2, 4, 16, 0, 4},   {2, 4, 17, 0, 4},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(testing::Message() << "control " << r.control << " from " << r.from << " at x " << r.x
		                                << " on page " << r.state);
		layOut(vm, r.state);
		vm._defaultTextSpeed = (int16)r.from;
		bool loaded = false;
		EXPECT_FALSE(vm.executeMainMenuOperation(r.control, r.x, 0, loaded));
		EXPECT_EQ(vm._defaultTextSpeed, r.speed);
		// When the speed did not change, the configuration may still hold the value of an earlier
		// row, so it is compared only after a change.
		if (r.speed != r.from)
			EXPECT_EQ(ConfMan.getInt("original_gui_text_speed"), r.speed);
	}
	vm.VAR_CHARINC = 61;
	vm._quarnVars[61] = 2;
	layOut(vm, 0);
	vm.drawMainMenuSettings();
	// A delay of 2 puts the mark at 9 - 2 = 7, counted from 0, among ten places.
	EXPECT_EQ(vm._guiControls[22].label, ":::::::;::") << "the mark at 9 minus the text delay";
	vm._quarnVars[61] = 99; // kept inside the bar
	vm.drawMainMenuSettings();
	// 9 - 99 is far below zero, so the mark is held at the first place.
	EXPECT_EQ(vm._guiControls[22].label, ";:::::::::");
}

// The whole menu on clicks: the script readies the passcode as it opens, Load, four digits, OK.
TEST_F(QuarnSegaMenu, APasscodeTypedOnTheKeypadResumesTheGame) {
	QuarnEngine &vm = segaEngine();
	layOut(vm, 0);
	clickControl(vm, 11);
	layOut(vm, 2);
	// The fourth digit leads to the question by itself after its wait, so the OK below is laid out
	// for page 4 with no click in between.
	for (int digit : {1, 2, 3, 4})
		clickControl(vm, digit);
	layOut(vm, 4);
	clickControl(vm, 14);
	runMenu(vm);
	EXPECT_EQ(vm._quarnVars[100], 1);
	EXPECT_EQ(vm._quarnVars[101], 2) << "once at the opening, once after the code";
	EXPECT_FALSE(vm._gameMenuActive);
	EXPECT_FALSE(vm.isPaused());
}

class QuarnDrafts : public QuarnMainMenu {};

TEST_F(QuarnDrafts, NotesNamesAndColoursByForm) {
	QuarnEngine &vm = engine(4, Quarn::GID_LOOM);
	centreOn100(vm);
	// A draft is a word with bit 0x2000 for learned and four notes of three bits, the lowest
	// first. Here 0, 1, 2 and 7 read as c, d, e and C. Drafts are two variables apart in this
	// form: 100 is draft 0, 102 draft 1 and 116 draft 8.
	vm._quarnVars[100] = 0x2000 + (0 + 1 * 8 + 2 * 64 + 7 * 512);
	vm._quarnVars[102] = 0x4000 | 0x0FFF; // not learned: its notes are not shown
	vm._quarnVars[116] = 0x2000 | 0x4000 | 0x0FFF;
	vm.setUpDraftsControls();
	vm.drawDraftsScreen();
	const auto &t = vm._lastDraftTexts;
	// Sixteen drafts with two texts each, the name and then the notes, so draft n is at 2n and 2n
	// + 1.
	ASSERT_EQ(t.size(), 32u);
	EXPECT_EQ(t[0].text, "Opening:");
	EXPECT_EQ(t[0].color, 1);
	EXPECT_EQ(t[0].x, 31);
	EXPECT_EQ(t[1].text, "cdeC");
	EXPECT_EQ(t[1].color, 14);
	// The notes are set flush right: they end at 32 + 127 = 159, whatever their width.
	EXPECT_EQ(t[1].x, 32 + 127 - vm.getGuiStringWidth("cdeC"));
	EXPECT_EQ(t[2].text, "Unknown:");
	EXPECT_EQ(t[3].text, "????");
	EXPECT_EQ(t[3].color, 8);
	EXPECT_EQ(t[16].text, "Terror:") << "draft 8 heads the second column";
	EXPECT_EQ(t[16].x, 167);
	EXPECT_EQ(t[16].y, 60);
	EXPECT_EQ(t[17].text, "CCCC");
	EXPECT_EQ(t[17].color, 1) << "bit 0x4000 in the highlight colour";
	EXPECT_EQ(vm._guiControls[27].right, 294);
	EXPECT_EQ(vm._lastMenuTitle, "Drafts");

	// Slot colours, a wide language and Hebrew.
	QuarnEngine &v5 = engine(5, Quarn::GID_LOOM, Common::kLangFrench);
	// In version 5 the drafts start at variable 50 instead of 100.
	v5._quarnVars[50] = 0x2000;
	v5.setUpDraftsControls();
	v5.drawDraftsScreen();
	// 118 and 121 are slots 18 and 21 of string 21 as engine() fills it.
	EXPECT_EQ(v5._lastDraftTexts[0].color, 118);
	EXPECT_EQ(v5._lastDraftTexts[0].x, 20);
	EXPECT_EQ(v5._lastDraftTexts[1].color, 121);
	EXPECT_EQ(v5._lastDraftTexts[16].x, 167);
	EXPECT_EQ(v5._lastDraftTexts[17].x, 175 + 127 - v5.getGuiStringWidth("????"));
	EXPECT_EQ(v5._guiControls[26].left, 10);
	QuarnEngine &hebrew = engine(5, Quarn::GID_LOOM, Common::kLangHebrew);
	hebrew.setUpDraftsControls();
	hebrew.drawDraftsScreen();
	// In Hebrew the columns are mirrored: the notes start at the left edge of a column, and the
	// names end at its right edge, 302 for the first draft.
	EXPECT_EQ(hebrew._lastDraftTexts[1].x, 167);
	EXPECT_EQ(hebrew._lastDraftTexts[17].x, 20);
	EXPECT_EQ(hebrew._lastDraftTexts[0].x, 302 - hebrew.getGuiStringWidth("Unknown:"));
}

TEST_F(QuarnDrafts, KeysDoNotCloseItARightClickDoes) {
	QuarnEngine &vm = engine(4, Quarn::GID_LOOM);
	// Variable 106 belongs to draft 3, whose name is text 6. It is marked as learned, but the
	// count of 105 set next puts it out of range, so the screen must show it as unknown.
	vm._quarnVars[106] = 0x2000;
	vm._numVariables = 105; // drafts past the variables read as unknown
	press('a', 'a');
	press(Common::KEYCODE_RETURN, 13);
	click(100, 100, true);
	press('b', 'b');
	gate();
	vm.showDraftsScreen();
	EXPECT_EQ(vm._lastDraftTexts[6].text, "Unknown:");
	EXPECT_FALSE(vm.isPaused());
	EXPECT_FALSE(vm._inGuiMenu);
}

// The FM-Towns Loom: the text layer's rows over the room and the room's picture come back as they
// were, whatever the screen drew over them.
TEST_F(QuarnDrafts, OnTheFmTownsTheTextLayerAndTheRoomComeBack) {
	QuarnEngine &vm = engine(3, Quarn::GID_LOOM, Common::kLangEnglish, "", Common::kPlatformFMTowns);
	Quarn::VirtScreen &main = vm._virtscr[Quarn::kRoomScreen];
	Graphics::Surface &text = vm._textSurface;
	// The surface is made only if the engine has none yet, with one byte a pixel so that the rows
	// can be filled with memset.
	if (!text.getPixels())
		text.create(vm._screenWidth * vm._textSurfaceMultiplier, vm._screenHeight * vm._textSurfaceMultiplier,
		            Graphics::PixelFormat::createFormatCLUT8());
	// The rows get different values, and the room below gets another pattern, so a row put back at
	// the wrong height or from the wrong layer would show up in the comparison.
	for (int y = 0; y < text.h; ++y)
		memset(text.getBasePtr(0, y), (byte)(y * 7), (size_t)text.w);
	for (int y = 0; y < main.h; ++y)
		memset(main.getPixels(0, y), (byte)(y * 3 + 1), (size_t)MIN<int>(vm._screenWidth, main.pitch));
	// The copy takes whole rows by pitch, so bytes beyond the visible width are compared as well.
	const std::vector<byte> textBefore((const byte *)text.getPixels(),
	                                   (const byte *)text.getPixels() + text.h * text.pitch);
	const std::vector<byte> roomBefore(main.getPixels(0, 0), main.getPixels(0, 0) + main.h * main.pitch);
	click(100, 100, true);
	gate();
	vm.showDraftsScreen();
	EXPECT_TRUE(std::equal(textBefore.begin(), textBefore.end(), (const byte *)text.getPixels()));
	EXPECT_TRUE(std::equal(roomBefore.begin(), roomBefore.end(), main.getPixels(0, 0)));
	EXPECT_TRUE(vm._guiTextCopy.empty() && vm._guiMainCopy.empty()) << "the copies are given up";
}

} // namespace

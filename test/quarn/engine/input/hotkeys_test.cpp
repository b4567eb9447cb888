// The engine's hotkeys: what each version makes of a key as the scripts' input code, the keys
// that the engine acts on itself (its dialogs, the cutscene skip, volumes and text speed), the
// switches and prompts of the games' own interfaces, the version-6 forms, and the key that
// starts and stops a replay of recorded input.
#include "../resource_game.h"
#include "common/config-manager.h"
#include "engines/quarn/quarn_v3.h"
#include "game_folder.h"
#include "gui/main-menu.h"
#include "gui/message.h"
#include "harness.h"
#include "script_rig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using Quarn::QuarnEngine;
using QuarnTest::Harness;

// Rows and calls that pass this id test a rule that does not hang on one game. A rule that does
// belongs to a row with its own GID_ constant.
const byte kAnyGame = Harness::kTestGameIdByte;

// Takes plain numbers so the tables can stay compact. In flags 1 is Ctrl, 2 is Alt, 4 is Shift and
// 0x10 is a lock bit; key(289, 0, 4), for example, is Shift+F8.
Common::KeyState key(int code, int ascii, byte flags = 0) {
	return Common::KeyState((Common::KeyCode)code, (uint16)ascii, flags);
}

std::vector<std::string> g_boxes;
// Answers in the user's place, so a dialog run inside processKeyboard ends at once with 1 and does
// not hold up the test.
int answerNo(const GUI::MessageDialog &dialog) {
	g_boxes.push_back(dialog.message().encode().c_str());
	return 1;
}
int g_menus = 0;
// Counts a menu that would have opened and returns -1 in its place, so a test can tell one opening
// from none by g_menus.
int countMenu(Engine &) {
	++g_menus;
	return -1;
}

// The tests share the one Harness of their fixture and take a new engine from it for each case.
// They then call processKeyboard and read what is left behind: _inputCode, the last banner or
// dialog text, the settings and the events still waiting.
class QuarnHotkeys : public testing::Test {
protected:
	// The globals outlive a test, so they are emptied before the responders that fill them are
	// installed.
	void SetUp() override {
		g_boxes.clear();
		g_menus = 0;
		GUI::MessageDialog::setResponder(answerNo);
		MainMenuDialog::setResponder(countMenu);
	}
	// The responders are set on the dialog classes, not on the fixture, and would stay in force
	// for later tests of the same program if they were not taken back here.
	void TearDown() override {
		GUI::MessageDialog::setResponder(nullptr);
		MainMenuDialog::setResponder(nullptr);
	}
	// Keys the banners will read, one event each.
	void pressKeys(const std::string &keys) {
		// Has to run before the processKeyboard call that reads the keys, because a banner waits
		// for its input inside that call. The typing gate holds a key back while _keyPressed still
		// has one, so two quick keys cannot overwrite each other.
		for (char c : keys) {
			Common::Event event;
			event.type = Common::EVENT_KEYDOWN;
			// A character doubles as its own key code here; Return is written as '\r' and gets its
			// named code.
			event.kbd = key(c == '\r' ? Common::KEYCODE_RETURN : c, c);
			_h.events().pushTyped(event);
			// The next key once the engine has taken this one.
			_h.events().setTypingGate([this] { return !_h.engine() || _h.engine()->_keyPressed.keycode == 0; });
		}
	}
	// A table calls this once per row, so a switch flipped by one row does not carry over into the
	// engine of the next.
	QuarnEngine &engine(int version, Common::Platform platform = Common::kPlatformDOS, byte id = kAnyGame,
	                    bool original = false, int heversion = 0, uint32 features = 0) {
		QuarnEngine &vm = _h.createEngine(Harness::record(version, heversion, platform, features, id));
		// Decides which set of keys is under test: the engine's own dialogs and messages when
		// false, the banners and prompts of the game's interface when true.
		vm._useOriginalGUI = original;
		// The old versions' messages are spoken by the narrator, whose variable the rig lacks.
		if (version <= 2 && version > 0)
			vm.VAR_TALK_ACTOR = 41;
		return vm;
	}
	Harness _h;
};

// Hands the key straight to processKeyboard, without events or frames, so a wrong code can come
// from the translation alone.
TEST_F(QuarnHotkeys, EachVersionMakesItsInputCodeOfAKey) {
	const Common::Platform dos = Common::kPlatformDOS, sega = Common::kPlatformSegaCD;
	const struct {
		const char *name;
		int version;
		Common::Platform platform;
		byte id;
		bool original;
		// Goes into _cursorState, where 1 means the cursor shows. It matters for Return and Tab:
		// in version 5 on DOS, Return gives 0x8000 with the cursor shown and plain 13 with it
		// hidden.
		int cursor;
		Common::KeyState k;
		// The expected _inputCode. Function keys keep their order from 315 on, so F9 is 315 + (290
		// - 282) = 323. Ctrl with a letter gives its place in the alphabet, so z is 26. Alt+a in
		// Monkey Island 2 is 97 + 154 = 251. A 0 means the scripts get nothing.
		int code;
	} rows[] = {
	    {"F1", 5, dos, kAnyGame, false, 0, key(282, 0), 315},
	    {"F9", 5, dos, kAnyGame, false, 0, key(290, 0), 323},
	    {"Shift+F8 is no restart", 5, dos, kAnyGame, false, 0, key(289, 0, 4), 322},
	    {"Ctrl+a in version 5", 5, dos, kAnyGame, false, 0, key('a', 'a', 1), 1},
	    {"Ctrl+z in version 3", 3, dos, kAnyGame, false, 0, key('z', 'z', 1), 26},
	    {"Ctrl+a in version 2 is its character", 2, dos, kAnyGame, false, 0, key('a', 'a', 1), 'a'},
	    {"the lock bits do not count", 5, dos, kAnyGame, false, 0, key('a', 'a', 1 | 0x10), 1},
	    {"Alt+a in Monkey Island 2", 5, dos, Quarn::GID_MONKEY2, false, 0, key('a', 'a', 2), 251},
	    {"Sega CD cursor up", 5, sega, Quarn::GID_MONKEY, false, 0, key(273, 0), '6'},
	    {"Sega CD cursor right", 5, sega, Quarn::GID_MONKEY, false, 0, key(275, 0), '9'},
	    {"Sega CD keypad 8", 5, sega, Quarn::GID_MONKEY, false, 0, key(264, '8'), '6'},
	    {"Sega CD keypad 5 gives nothing", 5, sega, Quarn::GID_MONKEY, false, 0, key(261, '5'), 0},
	    {"keypad 5 elsewhere", 5, dos, kAnyGame, false, 0, key(261, '5'), '5'},
	    {"cursor up, the game's interface", 5, dos, kAnyGame, true, 0, key(273, 0), 328},
	    {"cursor left, Loom on the PC Engine", 4, Common::kPlatformPCEngine, Quarn::GID_LOOM, false, 0, key(276, 0),
	     331},
	    {"cursor keys give nothing otherwise", 5, dos, kAnyGame, false, 0, key(274, 0), 0},
	    {"Delete, the game's interface", 5, dos, kAnyGame, true, 0, key(127, 127), 339},
	    {"Delete otherwise", 5, dos, kAnyGame, false, 0, key(127, 127), 127},
	    {"Return while the cursor shows", 5, dos, kAnyGame, false, 1, key(13, 13), 0x8000},
	    {"Return while it is hidden", 5, dos, kAnyGame, false, 0, key(13, 13), 13},
	    {"Return on the Sega CD", 5, sega, Quarn::GID_MONKEY, false, 0, key(13, 13), 0x8000},
	    {"Return in version 3", 3, dos, kAnyGame, false, 1, key(13, 13), 0x8000},
	    {"Tab while the cursor shows", 5, dos, kAnyGame, false, 1, key(9, 9), 0x4000},
	    {"Tab in version 3", 3, dos, kAnyGame, false, 1, key(9, 9), 9},
	    {"Ctrl+m is Return", 5, dos, kAnyGame, false, 1, key('m', 'm', 1), 0x8000},
	    {"Escape with Shift", 5, dos, kAnyGame, false, 0, key(27, 27, 4), 27},
	    {"Escape skips without a key variable", 5, dos, kAnyGame, false, 0, key(27, 27), 0},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		QuarnEngine &vm = engine(row.version, row.platform, row.id, row.original);
		vm._cursorState = (int8)row.cursor;
		// Cleared first, so that a row expecting 0 shows that the key itself gave nothing.
		vm._inputCode = 0;
		vm.processKeyboard(row.k);
		EXPECT_EQ(vm._inputCode, row.code);
	}
}

// The same translation reached the long way: a scripted key event is picked up by the frame loop,
// which has to bring it to processKeyboard.
TEST_F(QuarnHotkeys, AKeyEventReachesTheScriptsThroughTheFrame) {
	QuarnEngine &vm = engine(5);
	ASSERT_TRUE(_h.setEventScript("frame 2: keydown 290 323\n"));
	_h.runFrames(2);
	EXPECT_EQ(vm._inputCode, 323);
	// The last number is the flags, here Alt. The same key gives 251 in Monkey Island 2, so the
	// plain 97 expected below shows that the Alt codes belong to that game.
	ASSERT_TRUE(_h.setEventScript("frame 1: keydown 97 97 2\n"));
	_h.runFrames(1);
	EXPECT_EQ(vm._inputCode, 'a') << "Alt+a outside Monkey Island 2";
}

// Runs the four combinations of the two conditions for a skip: a key variable that holds Escape,
// and an override offset that is not 0.
TEST_F(QuarnHotkeys, EscapeSkipsOnlyWhereACutsceneHasAnOverridePoint) {
	for (int exitKey : {0, 27}) {
		for (bool overridePoint : {false, true}) {
			SCOPED_TRACE(std::to_string(exitKey) + (overridePoint ? " with" : " without") + " an override point");
			QuarnEngine &vm = engine(5);
			// The VAR_ members hold the number of a script variable, not its value. Setting one to
			// 24 gives the game such a variable, and TVAR then writes the value into it.
			vm.VAR_CUTSCENE_EXIT_KEY = 24;
			TVAR(vm, VAR_CUTSCENE_EXIT_KEY) = exitKey;
			// The cutscene at stack position 1 belongs to script slot 3, which is paused at offset
			// 0x10. A skip has to find the slot through this entry.
			vm._cutsceneStackPos = 1;
			vm._cutsceneSlot[1] = 3;
			// The offset the script jumps to when the scene is skipped; 0 stands for no override
			// point.
			vm._cutsceneOffset[1] = overridePoint ? 0x40 : 0;
			vm._slots[3].offset = 0x10;
			vm._slots[3].status = Quarn::ssPaused;
			vm.processKeyboard(key(27, 27));
			// With 27 and 0x40 the slot moves from 0x10 to 0x40, runs again and VAR_OVERRIDE
			// becomes 1. In the other three cases the slot stays paused at 0x10 and the variable
			// stays 0.
			const bool skipped = exitKey != 0 && overridePoint;
			EXPECT_EQ(vm._slots[3].offset, skipped ? 0x40u : 0x10u);
			EXPECT_EQ(vm._slots[3].status, skipped ? Quarn::ssRunning : Quarn::ssPaused);
			EXPECT_EQ(TVAR(vm, VAR_OVERRIDE), skipped ? 1 : 0);
			EXPECT_EQ(vm._inputCode, 27) << "the key reaches the scripts either way";
		}
	}
}

// First the engine has no variables for these keys and acts on them itself. Then it gets the
// variables, still at 0, and the same three keys have to pass through as input codes.
TEST_F(QuarnHotkeys, TheEnginesOwnKeysOpenItsDialogs) {
	QuarnEngine &vm = engine(5);
	vm.processKeyboard(key(289, 0));
	EXPECT_EQ(vm._lastMessageDialogText.encode(), "Are you sure you want to restart? (y/n)");
	vm.processKeyboard(key(' ', ' '));
	EXPECT_EQ(vm._lastMessageDialogText.encode(), "Game paused, press SPACE to continue.  ");
	vm.processKeyboard(key(286, 0));
	EXPECT_EQ(g_menus, 1) << "F5 opens the main menu";
	// The restart, pause and menu keys were used up by the engine and left nothing for the
	// scripts.
	EXPECT_EQ(vm._inputCode, 0);

	// Switched off by their variables, the keys reach the scripts.
	vm.VAR_RESTART_KEY = 25;
	vm.VAR_PAUSE_KEY = 26;
	vm.VAR_MAINMENU_KEY = 27;
	// Emptied so that the pause text from above cannot hide whether one of the next keys opened a
	// dialog.
	vm._lastMessageDialogText.clear();
	vm.processKeyboard(key(289, 0));
	EXPECT_EQ(vm._inputCode, 322);
	vm.processKeyboard(key(' ', ' '));
	EXPECT_EQ(vm._inputCode, ' ');
	vm.processKeyboard(key(286, 0));
	EXPECT_EQ(vm._inputCode, 319);
	EXPECT_TRUE(vm._lastMessageDialogText.empty()) << "no dialog ran";
	EXPECT_EQ(g_menus, 1);

	// A full stop cuts the current line short: the time left for the talk drops from 50 to 0 at
	// once.
	vm._talkDelay = 50;
	vm.processKeyboard(key('.', '.'));
	EXPECT_EQ(vm._talkDelay, 0);
}

// The brackets move the music volume by 16 within 0 to 256, so 250 + 16 = 266 is held at 256. Plus
// and minus move the talk speed by 1 within 0 to 9.
TEST_F(QuarnHotkeys, BracketsAndPlusAndMinusChangeTheStoredSettings) {
	const struct {
		char k;
		int volume, talkSpeed; // before
		int wantVolume, wantTalkSpeed;
	} rows[] = {
	    {'[', 128, 5, 112, 5}, {']', 128, 5, 144, 5}, {']', 250, 5, 256, 5}, {'[', 0, 5, 0, 5},
	    {'+', 128, 5, 128, 6}, {'-', 128, 5, 128, 4}, {'-', 128, 0, 128, 0}, {'+', 128, 9, 128, 9},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(std::string(1, row.k) + " " + std::to_string(row.volume) + " " + std::to_string(row.talkSpeed));
		QuarnEngine &vm = engine(5);
		// Without a variable of this number the new talk speed could not be seen from the scripts'
		// side.
		vm.VAR_CHARINC = 28;
		ConfMan.setInt("music_volume", row.volume);
		vm.setTalkSpeed(row.talkSpeed);
		vm.processKeyboard(key(row.k, row.k));
		EXPECT_EQ(ConfMan.getInt("music_volume"), row.wantVolume);
		EXPECT_EQ(vm.getTalkSpeed(), row.wantTalkSpeed);
		// The scripts' variable runs the other way from the setting, as a delay: plus takes the
		// speed from 5 to 6 and the variable to 9 - 6 = 3. The brackets leave the speed alone, so
		// it is not checked for them.
		if (row.k == '+' || row.k == '-')
			EXPECT_EQ(TVAR(vm, VAR_CHARINC), 9 - row.wantTalkSpeed);
		// The key counts as used even where the value was already at its limit and did not change.
		EXPECT_EQ(vm._inputCode, 0);
	}
}

// Here the games' own interface is off, so the news of the switch comes as an on-screen message
// and not as a banner.
TEST_F(QuarnHotkeys, CtrlRSwitchesSnapScrollingInVersions2To4) {
	for (int version : {2, 4, 5}) {
		SCOPED_TRACE(version);
		QuarnEngine &vm = engine(version);
		vm.VAR_CAMERA_FAST_X = 29;
		vm.processKeyboard(key('r', 'r', 1));
		// Version 5 lies just past the limit: there the switch stays off and the key becomes an
		// ordinary Ctrl code, 18 for the eighteenth letter.
		const bool acts = version <= 4;
		EXPECT_EQ(vm._snapScroll, acts);
		EXPECT_EQ(TVAR(vm, VAR_CAMERA_FAST_X), acts ? 1 : 0);
		if (acts)
			EXPECT_EQ(_h.system().osdMessages().back(), "Snap scroll on");
		else
			EXPECT_EQ(vm._inputCode, 18) << "Ctrl+r for the scripts";
	}
}

// The switches of the games' own interfaces: the state they flip and the text and banner they
// show.
TEST_F(QuarnHotkeys, TheSwitchesOfTheGamesOwnInterfaces) {
	const Common::Platform dos = Common::kPlatformDOS, towns = Common::kPlatformFMTowns;
	const struct {
		const char *name;
		int version, heversion;
		Common::Platform platform;
		byte id;
		// Room 50 is the quiet room: on FM-Towns the sound key does nothing to the sound there and
		// goes to the scripts, while room 49, or DOS in room 50, still switches it.
		int room;
		Common::KeyState k;
		const char *text; // the text the banner shows, or null
		// Counted in sixtieths of a second: 90 ticks are 90 * 1000 / 60 = 1500 ms. The check
		// allows 34 ms either way, about two ticks.
		int ticks;        // how long the banner stays, 0 for none
		// The states after the key. A switch that was not touched reads sound 1, snap 0 and mouse
		// 1, so a row differs from these in the one it flips.
		int sound, snap, mouse;
		// 0 in the rows with a banner, since the interface used the key up; in the rows without
		// one the key passes on to the scripts.
		int code; // what reaches the scripts
	} rows[] = {
	    {"sound off in a quiet room of FM-Towns Zak", 3, 0, towns, Quarn::GID_ZAK, 50, key('s', 'S', 4), nullptr, 0, 1,
	     0, 1, 'S'},
	    {"sound off elsewhere", 3, 0, towns, Quarn::GID_ZAK, 49, key('s', 'S', 4), "Sounds Off", 90, 0, 0, 1, 0},
	    {"sound in DOS Zak's quiet room", 3, 0, dos, Quarn::GID_ZAK, 50, key('s', 'S', 4), "Sounds Off", 90, 0, 0, 1,
	     0},
	    {"snap scrolling in version 2", 2, 0, dos, kAnyGame, 1, key('s', 'S', 4), "Snap Scroll On", 90, 1, 1, 1, 0},
	    {"sound in version 2", 2, 0, dos, kAnyGame, 1, key(287, 0, 1), "Sounds Off", 90, 0, 0, 1, 0},
	    {"the mouse in version 1", 1, 0, dos, kAnyGame, 1, key('m', 'M', 4), "Mouse Off", 90, 1, 0, 0, 0},
	    {"a text in version 1", 1, 0, dos, kAnyGame, 1, key('v', 'V', 4), "VGA Graphics", 90, 1, 0, 1, 0},
	    {"snap scrolling in version 3", 3, 0, dos, kAnyGame, 1, key('i', 'i', 2), "Screen reposition instantly", 90, 1,
	     1, 1, 0},
	    {"snap scrolling in version 4", 4, 0, dos, kAnyGame, 1, key('r', 'r', 1), "Horizontal Screen Snap", 90, 1, 1, 1,
	     0},
	    {"the joystick text in version 4", 4, 0, dos, kAnyGame, 1, key('j', 'J', 4), "Recalibrating Joystick", 90, 1, 0,
	     1, 0},
	    {"the mouse text in version 5", 5, 0, dos, kAnyGame, 1, key('m', 'M', 4), "Mouse Mode", 90, 1, 0, 1, 0},
	    {"Ctrl+n in version 6", 6, 0, dos, kAnyGame, 1, key('n', 'n', 1), "Mouse Mode", 90, 1, 0, 1, 0},
	    {"Ctrl+n in HE is the scripts'", 6, 60, dos, kAnyGame, 1, key('n', 'n', 1), nullptr, 0, 1, 0, 1, 14},
	    {"Shift+s on the NES", 2, 0, Common::kPlatformNES, kAnyGame, 1, key('s', 'S', 4), nullptr, 0, 1, 0, 1, 'S'},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		QuarnEngine &vm = engine(row.version, row.platform, row.id, true, row.heversion);
		vm._currentRoom = (byte)row.room;
		// processKeyboard returns after the banner has had its time, so the clock before and after
		// the call measures how long it stayed.
		const uint32 before = _h.system().getMillis();
		vm.processKeyboard(row.k);
		if (row.text)
			EXPECT_EQ(vm._lastBannerText, row.text);
		if (row.ticks)
			EXPECT_NEAR((double)(_h.system().getMillis() - before), row.ticks * 1000.0 / 60, 34) << "the banner's time";
		else
			EXPECT_TRUE(vm._lastBannerText.empty());
		EXPECT_EQ(vm._soundEnabled, row.sound);
		EXPECT_EQ(vm._snapScroll, row.snap != 0);
		EXPECT_EQ(vm._mouseSwitch, row.mouse != 0);
		EXPECT_EQ(vm._inputCode, row.code);
	}
}

TEST_F(QuarnHotkeys, TheGamesOwnTextSpeedVoiceAndPauseKeys) {
	{
		// The banner shows the reverse of the stored speed: after plus the speed is 4 and the text
		// says 9 - 4 = 5.
		SCOPED_TRACE("version 2: + lowers the talk speed");
		QuarnEngine &vm = engine(2, Common::kPlatformDOS, kAnyGame, true);
		vm.setTalkSpeed(5);
		const uint32 before = _h.system().getMillis();
		vm.processKeyboard(key('=', '+', 4));
		EXPECT_EQ(vm.getTalkSpeed(), 4);
		EXPECT_EQ(ConfMan.getInt("original_gui_text_speed"), 4);
		EXPECT_EQ(vm._lastBannerText, "TextRate 5");
		EXPECT_NEAR((double)(_h.system().getMillis() - before), 1000, 34) << "a second on the screen";
	}
	{
		SCOPED_TRACE("version 5: + lowers the delay per character");
		QuarnEngine &vm = engine(5, Common::kPlatformDOS, kAnyGame, true);
		vm.VAR_CHARINC = 28;
		// From version 5 on the variable is what the key changes, and the speed follows from it: 3
		// goes down to 2, and 9 - 2 = 7 is stored.
		TVAR(vm, VAR_CHARINC) = 3;
		vm.processKeyboard(key('=', '+', 4));
		EXPECT_EQ(TVAR(vm, VAR_CHARINC), 2);
		EXPECT_EQ(vm.getTalkSpeed(), 7);
		EXPECT_EQ(ConfMan.getInt("original_gui_text_speed"), 7);
		// The bar of ten with its marker on segment 9 - 2.
		EXPECT_EQ(vm._lastBannerText, "Text Speed   Slow  \v\v\v\v\v\v\v\f\v\v  Fast");
		EXPECT_TRUE(vm._bannerSavedRows.empty()) << "the banner was taken away";
		EXPECT_FALSE(vm.isPaused());
	}
	{
		SCOPED_TRACE("version 5 talkie: Ctrl+t steps the text mode");
		QuarnEngine &vm = engine(5, Common::kPlatformDOS, kAnyGame, true, 0, 0x40000);
		// Starting from 0, three presses go round the whole cycle and back to voice only.
		for (int mode : {1, 2, 0}) {
			vm.processKeyboard(key('t', 't', 1));
			EXPECT_EQ(vm._voiceMode, mode);
			EXPECT_EQ(ConfMan.getInt("original_gui_text_status"), mode);
			// Two settings describe the three modes: mode 0 is speech without subtitles, mode 1
			// has both, and mode 2 mutes the speech and keeps the subtitles.
			EXPECT_EQ(ConfMan.getBool("speech_mute"), mode == 2);
			EXPECT_EQ(ConfMan.getBool("subtitles"), mode != 0);
			EXPECT_EQ(vm._lastBannerText, mode == 1   ? "Voice and Text"
			                              : mode == 2 ? "Text Display Only"
			                                          : "Voice Only");
		}
	}
	{
		SCOPED_TRACE("the pause key hides the cursor while the pause text shows");
		QuarnEngine &vm = engine(5, Common::kPlatformDOS, kAnyGame, true);
		vm.VAR_PAUSE_KEY = 26;
		TVAR(vm, VAR_PAUSE_KEY) = 'p';
		vm._cursorState = 1;
		// Queued before the pause key is handled, because the pause waits for this space inside
		// processKeyboard.
		pressKeys(" ");
		vm.processKeyboard(key('p', 'p'));
		EXPECT_EQ(vm._lastBannerText, "Game paused, press SPACE to continue.  ");
		// Back at the value from before the pause, so hiding the cursor for the text did not lose
		// its state.
		EXPECT_EQ(vm._cursorState, 1);
		EXPECT_EQ(vm._inputCode, 0);
	}
	{
		SCOPED_TRACE("the memory information");
		QuarnEngine &vm = engine(5, Common::kPlatformDOS, kAnyGame, true);
		// The clock is read again after the call, as the banner blocks until its two seconds are
		// over.
		const uint32 before = _h.system().getMillis();
		vm.processKeyboard(key('k', 'k', 1));
		EXPECT_EQ(vm._lastBannerText, Common::String::format("Heap %dK", (int)(vm._res->_totalAllocated / 1024)));
		EXPECT_NEAR((double)(_h.system().getMillis() - before), 2000, 34) << "two seconds on the screen";
	}
}

TEST_F(QuarnHotkeys, Version6ChangesTheVolumesAndTheTextMode) {
	{
		QuarnEngine &vm = engine(6, Common::kPlatformDOS, kAnyGame, true);
		ConfMan.setInt("music_volume", 100);
		// The key after the first ends the changing.
		Common::Event next;
		// The volume banner reads on after its first key and takes more changes, so a key that is
		// no volume key has to be waiting before the call. The single step from the first key is
		// 100 - 16 = 84.
		next.type = Common::EVENT_KEYDOWN;
		next.kbd = key('x', 'x');
		_h.events().pushEvent(next);
		vm.processKeyboard(key('o', 'O', 4));
		EXPECT_EQ(ConfMan.getInt("music_volume"), 84);
		// 84 / 15: the marker on segment 5 of the nine.
		EXPECT_EQ(vm._lastBannerText, "Music Volume    Low  \v\v\v\v\v\f\v\v\v  High");
		EXPECT_EQ(vm._inputCode, 0);
	}
	{
		// Here the games' own interface is off, and the switch ends by itself when no key follows.
		QuarnEngine &vm = engine(6);
		// Left alone, the switch keeps the mode its opening moved to.
		vm._voiceMode = 1;
		vm.processKeyboard(key('t', 't', 1));
		EXPECT_EQ(vm._voiceMode, 2);
		EXPECT_TRUE(ConfMan.getBool("speech_mute"));
		EXPECT_TRUE(ConfMan.getBool("subtitles"));
		EXPECT_EQ(vm._inputCode, 0);
	}
}

// Covers the three outcomes of the key: a name that cannot be opened, a start, and a stop while a
// replay runs. The typed answers are queued ahead of each call, since the prompts wait inside it.
TEST_F(QuarnHotkeys, ShiftF10StartsAndStopsAReplayOnDos) {
	QuarnTest::WrittenGame game(QuarnTest::exampleDescription("v5_minimal.txt"));
	ASSERT_TRUE(game.ok()) << game.error();
	{
		// The inner block closes the stream, so the bytes are in the file before the engine opens
		// it.
		std::ofstream out(game.dir() + "/session.rec", std::ios::binary);
		out << std::string("\x01\xFF\x20\x0A\x14\x20\x0B\x15", 8);
	}
	QuarnEngine &vm = _h.createEngine(game.record());
	const Common::KeyState shiftF10 = key(291, 0, 4);

	// The name typed into the banner, then a key that takes the answer's banner away.
	pressKeys("missing.rec\r ");
	vm.processKeyboard(shiftF10);
	EXPECT_FALSE(vm._playback._playing);
	EXPECT_EQ(vm._lastBannerText, "Can't open playback file 'missing.rec'");
	// The banner takes 63 characters of a name.
	pressKeys(std::string(70, 'x') + "\r ");
	vm.processKeyboard(shiftF10);
	EXPECT_EQ(std::string(vm._lastBannerText.c_str()), "Can't open playback file '" + std::string(63, 'x') + "'");

	// No further key follows the Return, unlike after the names that fail, where a banner with the
	// error has to be taken away.
	pressKeys("session.rec\r");
	vm.processKeyboard(shiftF10);
	ASSERT_TRUE(vm._playback._playing);
	EXPECT_EQ(vm._playback._events.size(), 2u);

	// A key left over from the replay, to show that stopping clears it. The space queued next is
	// held by the typing gate until this one is gone.
	vm._keyPressed = key('a', 'a');
	pressKeys(" ");
	// While a replay runs the same key asks for no name: it stops the replay, drops its events and
	// names the file it came from.
	vm.processKeyboard(shiftF10);
	EXPECT_FALSE(vm._playback._playing);
	EXPECT_TRUE(vm._playback._events.empty());
	EXPECT_EQ(vm._keyPressed.keycode, Common::KEYCODE_INVALID) << "the input state is cleared";
	EXPECT_EQ(vm._lastBannerText, "Done with record/playback of 'session.rec'");

	QuarnEngine &amiga = _h.createEngine(Harness::record(5, 0, Common::kPlatformAmiga));
	amiga.processKeyboard(shiftF10);
	EXPECT_TRUE(amiga._lastBannerText.empty()) << "only on DOS";
}

// The DOS demo of Monkey Island 2 loads "demo.rec" by itself, sets its variables in room 3 and
// replays from room 4 on; a setting switches that off.
TEST_F(QuarnHotkeys, TheMonkey2DemoReplaysItsRecordingFromRoom4) {
	QuarnTest::WrittenGame game(QuarnTest::exampleDescription("v5_minimal.txt"));
	ASSERT_TRUE(game.ok()) << game.error();
	{
		std::ofstream out(game.dir() + "/demo.rec", std::ios::binary);
		out << std::string("\x01\xFF\x20\x0A\x14\x20\x0B\x15", 8);
	}
	for (bool disabled : {false, true}) {
		SCOPED_TRACE(disabled ? "disabled" : "enabled");
		Quarn::DetectorResult record = game.record();
		// The recording is meant for the demo of this one game, so the written game is passed off
		// as it by both its id and the demo flag.
		record.game.id = Quarn::GID_MONKEY2;
		record.game.features |= Quarn::GF_DEMO;
		QuarnEngine &vm = _h.createEngine(record);
		// Set after the engine is made and still obeyed, so it is read when the variables are
		// updated.
		ConfMan.setBool("disable_mi2_ni_demo", disabled);
		// Room 3 is the preparing step: the file is loaded and the variables are set, but the
		// replay does not run yet.
		vm._currentRoom = 3;
		vm.loopUpdateVars();
		EXPECT_EQ(vm._playback._loaded, !disabled);
		EXPECT_EQ(vm._quarnVars[56], disabled ? 0 : 203);
		EXPECT_EQ(TVAR(vm, VAR_OVERRIDE), disabled ? 0 : 1);
		EXPECT_FALSE(vm._playback._playing);
		vm._currentRoom = 4;
		vm.loopUpdateVars();
		EXPECT_EQ(vm._playback._playing, !disabled);
		// The replay starts and takes its first record within one loopUpdateVars call, so the next
		// event is already number 1.
		EXPECT_EQ(vm._playback._nextEvent, disabled ? 0u : 1u) << "the first record plays in the same frame";
	}
}

// "i" in Indiana Jones and the Last Crusade merges the episode's points into the series file
// and shows both sums.
TEST_F(QuarnHotkeys, IndysIQKeyMergesTheEpisodesPointsIntoTheSeries) {
	QuarnEngine &vm = engine(3, Common::kPlatformDOS, Quarn::GID_INDY3);
	// The points live in string resource 7, so the resource type needs its table before the 73
	// bytes can be created in it.
	vm._res->allocResTypeData(Quarn::rtString, 0, 10, Quarn::kResModeDynamic);
	byte *episode = vm._res->createResource(Quarn::rtString, 7, 73);
	ASSERT_NE(episode, nullptr);
	episode[0] = 0x40; // none here; the series has 5
	episode[1] = 7;
	// The saved counterpart, byte for byte. Entry 0 has 5 where the episode has none, entry 1 is 0
	// where the episode has 7, and the 0x40 in entry 2 must add nothing: the sum is 5 + 7 = 12,
	// not 76.
	std::string series(73, '\0');
	series[0] = 5;
	series[2] = 0x40;
	const std::string file = std::string(Harness::kTarget) + ".iq";
	_h.saves().put(file, series);
	// This sum is given by the test, while variable 245 below is worked out by the merge.
	vm._quarnVars[244] = 12;
	vm.processKeyboard(key('i', 'i'));
	EXPECT_EQ(vm._quarnVars[245], 12) << "5 + 7";
	EXPECT_EQ(episode[0], 5) << "the series' points come back into the episode";
	const std::string written = _h.saves().get(file);
	ASSERT_EQ(written.size(), 73u);
	EXPECT_EQ(written[0], 5);
	EXPECT_EQ(written[1], 7);
	EXPECT_EQ(vm._lastMessageDialogText.encode(), "IQ Points: Episode = 12, Series = 12");
	EXPECT_EQ(vm._inputCode, 'i') << "the key reaches the scripts too";

	// A series file shorter than the 73 bytes is reported with the number of bytes that were read.
	// The update is called directly here, without the key.
	_h.saves().put(file, std::string(10, '\1'));
	static_cast<Quarn::QuarnEngine_v4 &>(vm).updateIQPoints();
	EXPECT_EQ(_h.warnings().back(), "QuarnEngine_v4::loadIQPoints(): read 10 bytes, expected >= 73");
}

// The prompts and menus of the games' own interfaces that their keys open.
TEST_F(QuarnHotkeys, TheGamesOwnKeysOpenTheirPromptsAndMenus) {
	const Common::Platform dos = Common::kPlatformDOS;
	const struct {
		const char *name;
		int version, heversion;
		Common::Platform platform;
		// A 0 leaves the VAR_ member as the engine made it; another value is the key code the
		// game's variable will hold.
		int pauseKey, restartKey, mainMenuKey; // the variables' values; 0: the game has none
		Common::KeyState k;
		const char *opens; // "restart" (the question), "menu" (the main menu) or null
		int code;
	} rows[] = {
	    {"the restart key", 5, 0, dos, 0, 'r', 0, key('r', 'r'), "restart", 0},
	    {"F8 restarts in version 2", 2, 0, dos, 0, 0, 0, key(289, 322), "restart", 0},
	    {"but not on the NES", 2, 0, Common::kPlatformNES, 0, 0, 0, key(289, 322), nullptr, 322},
	    {"the main-menu key of HE", 6, 60, dos, 0, 0, 'q', key('q', 'q'), "menu", 0},
	    {"and of every game from version 4 on", 5, 0, dos, 0, 0, 319, key(286, 319), "menu", 0},
	    {"below version 4 it is the scripts'", 3, 0, dos, 0, 0, 'q', key('q', 'q'), nullptr, 'q'},
	    {"the Sega CD pause opens the menu", 5, 0, Common::kPlatformSegaCD, ' ', 0, 1, key(' ', ' '), "menu", 0},
	};
	// Declared outside the loop because an engine keeps a pointer to it, so it has to outlive the
	// row that sets it.
	QuarnTest::MemoryCodeSource code;
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		QuarnEngine &vm = engine(row.version, row.platform, kAnyGame, true, row.heversion);
		// Pairs the engine's member with a variable number and the wanted value. For the restart
		// row VAR_RESTART_KEY becomes 26 and variable 26 holds 'r'.
		const struct {
			byte &role;
			byte number;
			int value;
		} vars[] = {{vm.VAR_PAUSE_KEY, 25, row.pauseKey},
		            {vm.VAR_RESTART_KEY, 26, row.restartKey},
		            {vm.VAR_MAINMENU_KEY, 27, row.mainMenuKey}};
		for (const auto &v : vars) {
			if (v.value) {
				v.role = v.number;
				vm._quarnVars[v.number] = v.value;
			}
		}
		// The Sega CD's menu runs the game's passcode script as it opens.
		if (row.platform == Common::kPlatformSegaCD) {
			// The engine expects a resource header in front of the script's code, so that many
			// zero bytes come first.
			std::vector<byte> script((size_t)vm._resourceHeaderSize, 0);
			const std::vector<byte> body = QuarnTest::ScriptRig::assemble(5, "stopObjectCode");
			script.insert(script.end(), body.begin(), body.end());
			code.put(Quarn::WIO_GLOBAL, 61, script);
			vm.setupOpcodes();
			vm._codeSource = &code;
			// Script 61 is in range once the count is 62.
			vm._numGlobalScripts = vm._numScripts = 62;
		}
		pressKeys("n"); // the answer to a question
		// A menu that opens is left by its Play button.
		vm.setUpMainMenuControls();
		// The controls are laid out ahead of the key just to learn where the Play button lies; the
		// click below goes to the middle of its rectangle.
		const QuarnEngine::GuiControl &play = vm._guiControls[12];
		Common::Event e;
		e.type = Common::EVENT_LBUTTONDOWN;
		e.mouse = Common::Point((int16)((play.left + play.right) / 2), (int16)((play.top + play.bottom) / 2));
		_h.events().pushTyped(e);
		vm.processKeyboard(row.k);
		// The question takes its answer and leaves the click; the menu takes both; else neither.
		const bool question = row.opens && !strcmp(row.opens, "restart");
		// Two events are waiting, the n and the click, so the number left over tells which screen
		// opened, if one did.
		EXPECT_EQ(_h.events().typedPending(), !row.opens ? 2u : question ? 1u : 0u);
		EXPECT_EQ(vm._lastBannerText.contains("restart"), question) << vm._lastBannerText.c_str();
		// Whatever a row did not use must not answer the prompt of the next one.
		_h.events().clear();
		EXPECT_EQ(vm._inputCode, row.code);
	}
}

TEST_F(QuarnHotkeys, LoomsDraftsMacSmoothingTheSaveScreensPictureAndTheOldQuitKeys) {
	// The drafts screen depends on bit 0x100 of the setting: 511 has it and 7 does not.
	for (int enhancements : {7, 511}) {
		SCOPED_TRACE(enhancements);
		ConfMan.setInt("enhancements", enhancements);
		QuarnEngine &vm = engine(4, Common::kPlatformDOS, Quarn::GID_LOOM, true);
		Common::Event click; // closes the drafts screen
		click.type = Common::EVENT_RBUTTONDOWN;
		_h.events().pushTyped(click);
		vm.processKeyboard(key('d', 'd', 1));
		// The screen eats the click that closes it, so none left means it opened, and one left
		// means the key did nothing but go on to the scripts.
		EXPECT_EQ(_h.events().typedPending(), enhancements & 0x100 ? 0u : 1u) << "the drafts screen took the click";
		_h.events().clear();
		EXPECT_EQ(vm._inputCode, 4) << "the key goes on to the scripts";
	}
	{
		QuarnEngine &vm = engine(5);
		vm.processKeyboard(key('g', 'g', 2));
		EXPECT_EQ(vm._inputCode, 'g') << "no Macintosh screen";
		// An empty surface is enough, since the key acts once the pointer is set. It flips the
		// smoothing, which ends up off both in the engine and in the settings.
		vm._macScreen = new Graphics::Surface();
		vm.processKeyboard(key('g', 'g', 2));
		EXPECT_FALSE(vm._useMacGraphicsSmoothing);
		EXPECT_FALSE(ConfMan.getBool("mac_graphics_smoothing"));
		EXPECT_FALSE(vm._fullRedraw) << "a full redraw would take the text off the room";
	}
	{
		QuarnEngine &vm = engine(3, Common::kPlatformDOS, kAnyGame, true);
		vm.processKeyboard(key(286, 319));
		// The headless screen cannot be locked: the try at the picture shows in its warning.
		EXPECT_EQ(_h.warnings(),
		          std::vector<std::string>{"Couldn't create thumbnail from screen, aborting thumbnail save"})
		    << "F5 takes the save screen's picture first";
		EXPECT_EQ(vm._inputCode, 319);
	}
	// Ctrl+c and Alt+x do not end the engine on the spot: they put a quit event in the queue,
	// which the test takes out itself.
	for (const Common::KeyState &quit : {key('c', 'c', 1), key('x', 'x', 2)}) {
		QuarnEngine &vm = engine(4, Common::kPlatformDOS, kAnyGame, true);
		vm.processKeyboard(quit);
		Common::Event e;
		ASSERT_TRUE(_h.events().pollEvent(e));
		EXPECT_EQ(e.type, Common::EVENT_QUIT);
	}
}

} // namespace

// Input handling: the events of a frame become the input code, the mouse variables, the held
// keys and actions and the queued quick saves; the screen-mode mappings of the mouse; the quit
// handling of the game's own interface; the blocking wait of the in-engine dialogs.
#include "common/system.h"
#include "engines/quarn/macgui/macgui.h"
#include "harness.h"
#include "recording_verb_canvas.h"

#include <gtest/gtest.h>

namespace {

using Quarn::QuarnEngine;
using QuarnTest::Harness;

// Builds a key-down event for handing straight to parseEvent or the event queue. A key-up is made
// by changing the type of the result afterwards. The character goes through uint16, so values
// above 255, such as 512 and 600 further down, arrive unchanged.
Common::Event keyDown(int code, int ascii, byte flags = 0) {
	Common::Event e;
	e.type = Common::EVENT_KEYDOWN;
	e.kbd = Common::KeyState((Common::KeyCode)code, (uint16)ascii, flags);
	return e;
}

// Serves moves and button events alike: the event type decides what it means, the position is
// filled in the same way. Coordinates must fit int16.
Common::Event mouse(Common::EventType type, int x, int y) {
	Common::Event e;
	e.type = type;
	e.mouse = Common::Point((int16)x, (int16)y);
	return e;
}

// Each row puts its events into frame 2 of a new engine and reads the code that frame leaves:
// 0x8000 for the left button, 0x4000 for the right, otherwise the key's character. Both buttons
// within one frame count together, which is why two rows carry two events.
TEST(QuarnInput, FrameEventsBecomeTheInputCode) {
	const struct {
		const char *name;
		int version;
		byte id;
		const char *events;
		int code;
	} rows[] = {
	    {"left click", 5, Harness::kTestGameIdByte, "lbuttondown 10 20", 0x8000},
	    {"right click from version 4", 5, Harness::kTestGameIdByte, "rbuttondown 10 20", 0x4000},
	    {"right click in version 4", 4, Harness::kTestGameIdByte, "rbuttondown 10 20", 0x4000},
	    {"right click in version 3 is Escape", 3, Harness::kTestGameIdByte, "rbuttondown 10 20", 27},
	    {"right click in version 3 Loom", 3, Quarn::GID_LOOM, "rbuttondown 10 20", 0x4000},
	    {"both buttons are Escape", 5, Harness::kTestGameIdByte, "lbuttondown 10 20\nrbuttondown 10 20", 27},
	    {"both buttons in old Loom", 3, Quarn::GID_LOOM, "lbuttondown 10 20\nrbuttondown 10 20", 0x8000},
	    {"a click already released counts", 5, Harness::kTestGameIdByte, "lbuttondown 10 20\nlbuttonup 10 20", 0x8000},
	    {"a key", 5, Harness::kTestGameIdByte, "keydown 97", 97},
	    {"a move only", 5, Harness::kTestGameIdByte, "mousemove 10 20", 0},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(row.version, 0, Common::kPlatformDOS, 0, row.id));
		// Escape reaches the scripts as the cutscene-exit key that the game names.
		vm.VAR_CUTSCENE_EXIT_KEY = 24;
		// VAR_CUTSCENE_EXIT_KEY holds the number of a script variable, set to 24 just above; this
		// stores the key in that variable. 27 is the Escape character the rows expect.
		TVAR(vm, VAR_CUTSCENE_EXIT_KEY) = 27;
		std::string script;
		// Splits the row's events at the newlines and gives each the same frame: "lbuttondown 10
		// 20\nrbuttondown 10 20" becomes two "frame 2:" lines. The last event has no newline, so
		// adding its length puts p on the terminating zero and ends the loop.
		for (const char *p = row.events; *p;) {
			const char *end = strchr(p, '\n');
			const std::string line = end ? std::string(p, end) : std::string(p);
			script += "frame 2: " + line + "\n";
			p = end ? end + 1 : p + line.size();
		}
		// A script that is refused must stop the row here, because the row with a move only
		// expects 0 and would also pass with no events.
		ASSERT_TRUE(h.setEventScript(script));
		h.runFrames(2);
		EXPECT_EQ(vm._inputCode, row.code);
		// Only bit 2, the click still to be taken, must be gone. Bit 1 is left out of the check
		// since several rows never release the button.
		EXPECT_EQ(vm._leftButtonState & 2, 0) << "the clicks are taken";
		EXPECT_EQ(vm._rightButtonState & 2, 0);
	}
}

// The room's top is at row 16 and it is scrolled by 40, so the mouse at 100,50 is at 140,34 in the
// room. Screen coordinates are clamped, while a row outside the room gives -1 instead of a clamped
// value.
TEST(QuarnInput, TheMouseVariablesFollowTheMouseAndTheScroll) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	vm._virtscr[Quarn::kRoomScreen].scrollX = 40;
	ASSERT_TRUE(h.setEventScript("frame 1: mousemove 100 50\n"));
	h.runFrames(1);
	EXPECT_EQ(TVAR(vm, VAR_MOUSE_X), 100);
	EXPECT_EQ(TVAR(vm, VAR_MOUSE_Y), 50);
	EXPECT_EQ(TVAR(vm, VAR_VIRT_MOUSE_X), 140);
	EXPECT_EQ(TVAR(vm, VAR_VIRT_MOUSE_Y), 34);
	// Frame numbers start again with each script, so this is the next frame run, not a repeat of
	// the first. The position breaks both limits at once: 400 is past the last column, 319, and
	// 180 is below the room.
	ASSERT_TRUE(h.setEventScript("frame 1: mousemove 400 180\n"));
	h.runFrames(1);
	EXPECT_EQ(TVAR(vm, VAR_MOUSE_X), 319) << "clamped into the screen";
	EXPECT_EQ(TVAR(vm, VAR_VIRT_MOUSE_Y), -1) << "below the room";
	ASSERT_TRUE(h.setEventScript("frame 1: mousemove 5 8\n"));
	h.runFrames(1);
	EXPECT_EQ(TVAR(vm, VAR_VIRT_MOUSE_Y), -1) << "above the room";
}

// The first half goes through a whole frame, so the queued request is also carried out. The later
// checks call parseEvent alone, with no step to use up the request, so the flag can be read
// directly.
TEST(QuarnInput, TheQuickSaveKeysQueueASaveOrALoad) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	vm._setupIsComplete = true;
	vm._currentRoom = 1;
	vm.VAR_MAINMENU_KEY = 50;
	TVAR(vm, VAR_MAINMENU_KEY) = 319;
	// Alt+0 (flags 2) in a frame: the save is queued for slot 10 and performed by the step.
	ASSERT_TRUE(h.setEventScript("frame 1: keydown 48 48 2\n"));
	// Digit 0 stands for slot 10, whereas the other digits give their own number, as 3 does below.
	h.runFrames(1);
	EXPECT_TRUE(h.saves().has(vm.makeSavegameName(10, false).c_str())) << "the step wrote it";
	EXPECT_EQ(vm._saveLoadSlot, 10);
	EXPECT_EQ(vm._saveLoadDescription, "Quicksave 10");
	EXPECT_FALSE(vm._saveTemporaryState);
	EXPECT_EQ(vm._inputCode, 0) << "the key is not recorded";

	// Ctrl with a digit asks for a load, seen as flag 2, where Alt asks for a save. Num Lock is
	// added to show that lock bits are masked out before the modifiers are compared.
	vm.parseEvent(keyDown('3', '3', Common::KBD_CTRL | Common::KBD_NUM)); // lock bits do not count
	EXPECT_EQ(vm._saveLoadFlag, 2);
	EXPECT_EQ(vm._saveLoadSlot, 3);
	vm._saveLoadFlag = 0;

	// Without a room nothing may be saved: the key goes on as a key.
	vm._currentRoom = 0;
	// Removes any earlier key, so that finding '5' afterwards proves that this very event was
	// recorded. The request flag was set to 0 above for the same reason.
	vm._keyPressed.reset();
	vm.parseEvent(keyDown('5', '5', Common::KBD_ALT));
	EXPECT_EQ(vm._saveLoadFlag, 0);
	EXPECT_EQ(vm._keyPressed.keycode, '5');
	// Shift with a digit is a key too.
	vm._currentRoom = 1;
	vm.parseEvent(keyDown('6', '6', Common::KBD_ALT | Common::KBD_SHIFT));
	EXPECT_EQ(vm._saveLoadFlag, 0);
}

// The map is indexed by character, not by key code, and keeps a key held from its key-down to its
// key-up. The keypad event carries character 0, so the digit has to be worked out from the key
// code on both the press and the release.
TEST(QuarnInput, KeysAreHeldAndReleasedInTheKeyMap) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	vm.parseEvent(keyDown(Common::KEYCODE_KP5, 0));
	EXPECT_EQ(vm._keyPressed.ascii, '5') << "keypad digits give their character";
	EXPECT_TRUE(vm._keyDownMap['5']);
	Common::Event up = keyDown(Common::KEYCODE_KP5, 0);
	up.type = Common::EVENT_KEYUP;
	vm.parseEvent(up);
	EXPECT_FALSE(vm._keyDownMap['5']);

	vm.parseEvent(keyDown('a', 'a'));
	vm._keyDownMap['A'] = true;
	// Only the lower-case key-up arrives here. A letter pressed with Shift and released after
	// Shift would otherwise stay held in its upper-case form.
	up = keyDown('a', 'a');
	up.type = Common::EVENT_KEYUP;
	vm.parseEvent(up);
	EXPECT_FALSE(vm._keyDownMap['a']);
	EXPECT_FALSE(vm._keyDownMap['A']) << "the upper-case form is released with it";

	// Character codes beyond the map are kept as the key but never indexed.
	vm.parseEvent(keyDown(Common::KEYCODE_F1, 512));
	EXPECT_EQ(vm._keyPressed.ascii, 512);
	// 511 is the last index of the map, so 512 and 600 lie outside it. The release of 600 has no
	// expectation of its own; it is there to go through the key-up path with such a character.
	up = keyDown(Common::KEYCODE_F1, 600);
	up.type = Common::EVENT_KEYUP;
	vm.parseEvent(up);
	vm.parseEvent(keyDown(Common::KEYCODE_F1, 511));
	EXPECT_TRUE(vm._keyDownMap[511]);
}

// A key the engine takes must not also reach the game, so each row checks both sides: whether a
// quit event was pushed and whether the key was recorded. Alt+x depends on whose interface is in
// use, Alt+q on the version and on HE.
TEST(QuarnInput, EngineKeysAreTakenBeforeTheGame) {
	const struct {
		const char *name;
		int version, heversion;
		bool originalGui;
		Common::KeyState key;
		bool quits, recorded;
	} rows[] = {
	    {"Alt+x quits", 5, 0, false, Common::KeyState(Common::KEYCODE_x, 'x', Common::KBD_ALT), true, false},
	    {"Alt+x with the game's interface", 5, 0, true, Common::KeyState(Common::KEYCODE_x, 'x', Common::KBD_ALT),
	     false, true},
	    {"Alt+q in version 5", 5, 0, true, Common::KeyState(Common::KEYCODE_q, 'q', Common::KBD_ALT), true, false},
	    {"Alt+q in version 4", 4, 0, false, Common::KeyState(Common::KEYCODE_q, 'q', Common::KBD_ALT), false, true},
	    {"Alt+q in HE", 6, 60, false, Common::KeyState(Common::KEYCODE_q, 'q', Common::KBD_ALT), false, true},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(row.version, row.heversion));
		vm._useOriginalGUI = row.originalGui;
		Common::Event e;
		e.type = Common::EVENT_KEYDOWN;
		e.kbd = row.key;
		vm.parseEvent(e);
		EXPECT_EQ(h.events().pending() > 0, row.quits) << "a quit event is pushed";
		EXPECT_EQ(vm._keyPressed.keycode == row.key.keycode, row.recorded);
		h.events().clear();
	}

	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	// The two keys switch separate bits of _fastMode: Ctrl+f gives 1, Ctrl+g adds 2 to make 3, and
	// the second Ctrl+f takes the 1 away again and leaves 2.
	vm.parseEvent(keyDown(Common::KEYCODE_f, 'f', Common::KBD_CTRL));
	vm.parseEvent(keyDown(Common::KEYCODE_g, 'g', Common::KBD_CTRL));
	EXPECT_EQ(vm._fastMode, 3);
	vm.parseEvent(keyDown(Common::KEYCODE_f, 'f', Common::KBD_CTRL));
	EXPECT_EQ(vm._fastMode, 2);
	EXPECT_EQ(vm._keyPressed.keycode, Common::KEYCODE_INVALID);
}

// An action stays held between its start and end events, across frames, so the end can come in a
// later run.
TEST(QuarnInput, CustomActionsAreHeldWhileOn) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	ASSERT_TRUE(h.setEventScript("frame 1: actionstart 13\nframe 1: actionstart 14\n"));
	h.runFrames(1);
	EXPECT_TRUE(vm._actionHeld[13]);
	ASSERT_TRUE(h.setEventScript("frame 1: actionend 13\n"));
	h.runFrames(1);
	EXPECT_FALSE(vm._actionHeld[13]);
}

// Hercules takes off a left margin of 40 and halves the column, (380 - 40) / 2 = 170, and scales
// rows by 4/7, 350 to 200. In version 2 room rows are halved from the room's top instead, 16 +
// (100 - 16) / 2 = 58, and rows above it stay. Verb rows are mapped differently again: the same
// halving would give 158 for row 300, not 172.
TEST(QuarnInput, TheMousePositionFollowsTheScreenMode) {
	const struct {
		const char *name;
		int version;
		Common::RenderMode mode;
		bool dither, macScreen;
		int x, y, gameX, gameY;
	} rows[] = {
	    {"Hercules", 5, Common::kRenderHercG, false, false, 380, 350, 170, 200},
	    {"Hercules amber", 5, Common::kRenderHercA, false, false, 360, 70, 160, 40},
	    {"Hercules version 2, room rows", 2, Common::kRenderHercG, false, false, 360, 100, 160, 58},
	    {"Hercules version 2, above the room", 2, Common::kRenderHercG, false, false, 360, 10, 160, 10},
	    {"Hercules version 2, verb rows", 2, Common::kRenderHercG, false, false, 360, 300, 160, 172},
	    {"CGA black and white", 5, Common::kRenderCGA_BW, false, false, 300, 100, 150, 50},
	    {"EGA dithering", 5, Common::kRenderEGA, true, false, 300, 100, 150, 50},
	    {"EGA without dithering", 5, Common::kRenderEGA, false, false, 300, 100, 300, 100},
	    {"Macintosh screen", 5, Common::kRenderDefault, false, true, 300, 100, 150, 50},
	    {"plain", 5, Common::kRenderDefault, false, false, 300, 100, 300, 100},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(row.version));
		vm._renderMode = row.mode;
		// EGA mode alone does not double the picture; the position is halved only when this flag
		// is set too, which the two EGA rows tell apart.
		vm._supportsEGADithering = row.dither;
		Graphics::Surface mac;
		if (row.macScreen)
			vm._macScreen = &mac;
		vm.parseEvent(mouse(Common::EVENT_MOUSEMOVE, row.x, row.y));
		// The surface is a local declared after the harness and is destroyed before it, so the
		// engine must let go of the pointer before the row ends.
		vm._macScreen = nullptr;
		EXPECT_EQ(vm._mouse.x, row.gameX);
		EXPECT_EQ(vm._mouse.y, row.gameY);
	}
}

// A request the game's own script made is carried out by its prompt without a question:
// it comes back once as a confirmed event and ends the game.
TEST(QuarnInput, QuitWithTheGamesOwnInterfaceGoesThroughItsPrompt) {
	// The last four columns are outcomes: the request goes through at once, the text prompt takes
	// it, the Macintosh prompt takes it, or it is put off until a banner ends.
	const struct {
		const char *name;
		Common::Platform platform;
		bool confirmed, menu, banner, mac, toLauncher;
		bool stillQuits, prompt, macPrompt, duringBanner;
	} rows[] = {
	    {"prompt", Common::kPlatformDOS, false, false, false, false, false, false, true, false, false},
	    {"prompt, to the launcher", Common::kPlatformDOS, false, false, false, false, true, false, true, false, false},
	    {"Macintosh", Common::kPlatformMacintosh, false, false, false, true, false, false, false, true, false},
	    {"confirmed", Common::kPlatformDOS, true, false, false, false, false, true, false, false, false},
	    {"from the game's menu", Common::kPlatformDOS, false, true, false, false, false, true, false, false, false},
	    {"during a banner", Common::kPlatformDOS, false, false, true, false, false, false, false, false, true},
	    {"NES", Common::kPlatformNES, false, false, false, false, false, true, false, false, false},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(5, 0, row.platform));
		vm._useOriginalGUI = true;
		vm._quitConfirmedByPrompt = row.confirmed;
		vm._gameMenuActive = row.menu;
		vm._bannerShowing = row.banner;
		// Serves as the answer to the prompt, so no row has to wait for a key. Whether it is still
		// set afterwards also shows which path ran, as only the text prompt clears it.
		vm._quitByScript = true;
		// The interface is made for a game it has a variant for; the rows' own game stays.
		const byte id = vm._game.id;
		vm._game.id = Quarn::GID_MONKEY;
		Quarn::MacGui mac(&vm, Common::Path("Game"));
		vm._game.id = id;
		if (row.mac)
			vm._macGui = &mac;
		// A leftover click, so that the check for a cleared input code has something to clear.
		vm._inputCode = 0x8000;
		if (row.toLauncher)
			h.events().requestReturnToLauncher();
		else
			h.events().requestQuit();
		// The request has two halves: the event manager notes it above, and the matching event is
		// handed to the engine here, as if it had been polled.
		Common::Event quit;
		quit.type = row.toLauncher ? Common::EVENT_RETURN_TO_LAUNCHER : Common::EVENT_QUIT;
		vm.parseEvent(quit);
		EXPECT_EQ(vm._inputCode, 0) << "the input is cleared";
		// The prompt takes the script's own quit as its answer.
		EXPECT_EQ(vm._quitByScript, !row.prompt);
		EXPECT_EQ(vm._quitDuringBanner, row.duringBanner);
		const bool answered = row.prompt || row.macPrompt;
		if (answered) {
			EXPECT_TRUE(vm._quitConfirmedByPrompt);
			EXPECT_EQ(vm._quitByScript, !row.prompt) << "the prompt clears the script's quit";
			// The answer comes back as one event of the request's kind, which goes through.
			ASSERT_EQ(h.events().pending(), 1u);
			Common::Event again;
			ASSERT_TRUE(h.events().pollEvent(again));
			EXPECT_EQ(again.type, quit.type);
			// Set again because a second prompt would clear it; finding it still set proves that
			// the confirmed event passed without being asked.
			vm._quitByScript = true;
			vm.parseEvent(again);
			EXPECT_TRUE(vm._quitByScript) << "no prompt this time";
			EXPECT_EQ(h.events().pending(), 0u) << "the request that came back is not asked again";
		} else {
			// In the banner row the event manager must no longer report a quit: the request has
			// been withdrawn and lives on only in _quitDuringBanner.
			EXPECT_EQ(h.events().shouldQuit() != 0, row.stillQuits);
		}
		EXPECT_EQ(vm.shouldQuit(), row.stillQuits || answered);
		// mac is destroyed before the harness, so the engine must not keep its address.
		vm._macGui = nullptr;
	}
}

// The wheel leaves one value, 9 for down and 8 for up, and a later turn replaces an earlier one.
// Outside the game's menus it is ignored, except in the Sega CD game below, where it becomes a
// key.
TEST(QuarnInput, TheWheelCountsInTheGamesMenus) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	Common::Event wheel;
	wheel.type = Common::EVENT_WHEELDOWN;
	vm.parseEvent(wheel);
	EXPECT_EQ(vm._wheelInput, 0);
	vm._gameMenuActive = true;
	vm.parseEvent(wheel);
	EXPECT_EQ(vm._wheelInput, 9);
	wheel.type = Common::EVENT_WHEELUP;
	vm.parseEvent(wheel);
	EXPECT_EQ(vm._wheelInput, 8);
	vm.clearInputState();
	EXPECT_EQ(vm._wheelInput, 0);

	QuarnEngine &sega = h.createEngine(Harness::record(5, 0, Common::kPlatformSegaCD, 0, Quarn::GID_MONKEY));
	// The event is still the wheel-up from above, and no menu is open in this new engine.
	sega.parseEvent(wheel);
	EXPECT_EQ(sega._keyPressed.ascii, '6');
}

// The hold variables tell whether a button is down now, unlike the input code, which reports a
// click even when the button is already up again.
TEST(QuarnInput, VersionSixSeesTheButtonsHeld) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(6));
	ASSERT_TRUE(h.setEventScript("frame 1: lbuttondown 10 20\n"));
	h.runFrames(1);
	EXPECT_EQ(TVAR(vm, VAR_LEFTBTN_HOLD), 1);
	EXPECT_EQ(TVAR(vm, VAR_RIGHTBTN_HOLD), 0);
	ASSERT_TRUE(h.setEventScript("frame 1: lbuttonup 10 20\n"));
	h.runFrames(1);
	EXPECT_EQ(TVAR(vm, VAR_LEFTBTN_HOLD), 0);
}

// Calls processInput directly with a key waiting. Without the request that key would become the
// input code, 97 for 'a', so a code of 0 shows that handling stopped at the menu request.
TEST(QuarnInput, MarlocksMenuRequestTakesTheFrame) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5, 0, Common::kPlatformDOS, 0, Quarn::GID_DEMAKE));
	vm._mainMenuRequest = 1;
	vm._keyPressed = Common::KeyState(Common::KEYCODE_a, 'a');
	vm.processInput();
	EXPECT_EQ(vm._mainMenuRequest, 0);
	EXPECT_EQ(vm._inputCode, 0) << "nothing else happens this frame: the key is not taken";
}

TEST(QuarnInput, TheDialogWaitEndsOnInput) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	Common::KeyState key;
	// Both start as true so that the false results below prove that the wait writes them, even
	// when a key ended it.
	bool left = true, right = true;

	// Without a limit a letter ends it, after one step.
	h.events().pushEvent(keyDown(Common::KEYCODE_b, 'b'));
	vm.waitForGuiInput(0, &key, &left, &right, false);
	EXPECT_EQ(key.keycode, Common::KEYCODE_b);
	EXPECT_FALSE(left);
	EXPECT_FALSE(right);

	// A click ends it before a step.
	vm._keyPressed.reset();
	// Unlike the letter above, which waits in the queue until the wait polls for it, this click is
	// parsed beforehand and is already there when the wait begins. The clock must therefore not
	// have moved at all.
	vm.parseEvent(mouse(Common::EVENT_RBUTTONDOWN, 5, 5));
	uint32 start = h.system().getMillis();
	vm.waitForGuiInput(-1, &key, &left, &right, false);
	EXPECT_EQ(h.system().getMillis(), start);

	// With a limit it ends by itself once the ticks have passed (60 ticks at 240 Hz are 1 s);
	// an Alt key alone does not end it, a cursor key does.
	const struct {
		const char *name;
		int keycode;
		bool waitsOut;
	} rows[] = {{"nothing", 0, true}, {"Alt", Common::KEYCODE_LALT, true}, {"cursor up", Common::KEYCODE_UP, false}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		// Input left over from the part before would end the wait early and spoil the rows that
		// should run to the limit.
		vm.clearInputState();
		if (row.keycode)
			h.events().pushEvent(keyDown(row.keycode, 0));
		start = h.system().getMillis();
		vm.waitForGuiInput(60, &key, &left, &right, false);
		const uint32 waited = h.system().getMillis() - start;
		if (row.waitsOut) {
			EXPECT_GE(waited, 1000u);
			EXPECT_LE(waited, 1040u);
		} else {
			// Far below the 1000 ms of the other rows, so it was the key and not the limit that
			// ended the wait.
			EXPECT_LT(waited, 40u);
		}
	}

	// A quit seen during a banner ends it and is handed on.
	vm.clearInputState();
	vm._quitDuringBanner = true;
	// Empties the queue so that the one event counted below can only be the quit handed on. With
	// no limit and no input waiting, the flag is the only thing that can end this wait.
	h.events().clear();
	vm.waitForGuiInput(-1, &key, &left, &right, false);
	EXPECT_FALSE(vm._quitDuringBanner);
	EXPECT_EQ(h.events().pending(), 1u);
}

// The syllables fill lead bytes 0xB0 to 0xC8 with 94 trail bytes each, 0xA1 to 0xFE, so 0xC8 0xFE
// is number 24 * 94 + 93 = 2349 counted from 0. The result is 0 both for a syllable without a
// final consonant and for bytes outside that range, so a caller can't tell these apart.
TEST(QuarnInput, KoreanSyllablesGiveTheirFinalConsonant) {
	const struct {
		int lead, trail, index;
	} rows[] = {
	    {0xB0, 0xA1, 0},  // the first syllable has none
	    {0xB0, 0xA2, 1},  // the second the first final
	    {0xC8, 0xFE, 21}, // the last of the 2350
	    {0xAF, 0xA2, 0},  // outside the syllables
	    {0xB0, 0xFF, 0},  {0xC9, 0xA1, 0},
	};
	for (const auto &row : rows)
		EXPECT_EQ(QuarnEngine::getKoreanGlyphIndex(row.lead, row.trail), row.index)
		    << std::hex << row.lead << " " << row.trail;
}

} // namespace

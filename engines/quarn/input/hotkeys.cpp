// The engine's hotkeys: once a frame the frame's key either makes the engine act (menus, pause,
// restart, volumes, text speed, cutscene skipping, the switches of the games' own interfaces,
// the replay of recorded input) or reaches the scripts as the frame's input code.

#include "common/config-manager.h"
#include "common/events.h"
#include "common/system.h"
#include "common/translation.h"
#include "engines/quarn/dialogs/dialogs.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v6.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"
#include "graphics/thumbnail.h"

#include <cstring>

namespace Quarn {

namespace {

// Masking with 0x8F drops bits 4 to 6, so a hotkey still matches while a lock key is on.
const int kModifierMask = 0x8F; // the lock bits never count
// The talkie releases of version 5 whose text mode the key switches without a variable for it.
const uint32 kVoiceModeFeature = 0x40000;

int modifiers(const Common::KeyState &k) {
	return k.flags & kModifierMask;
}

// The modifiers must match exactly: a test for KBD_CTRL fails when Shift is held too, and 0
// demands that no modifier is down.
bool is(const Common::KeyState &k, Common::KeyCode code, int mods) {
	return k.keycode == code && modifiers(k) == mods;
}

// A game without a variant matches no name, and the test in front keeps a null pointer out of
// strcmp.
bool variantIs(const GameSettings &game, const char *variant) {
	return game.variant && !strcmp(game.variant, variant);
}

// The colours of the version-0 to 2 switches' texts.
int v2SwitchColor(int version, bool on) {
	if (version == 2)
		return on ? 2 : 4;
	return on ? 5 : 2;
}

} // namespace

// An index of 0xFF means that the game has no such variable, and the hotkey then counts as on. The
// test must come first, so that roleVar is not asked for that index. Otherwise a script can switch
// the key off by setting the variable to 0.
bool QuarnEngine::hotkeyEnabled(byte var) {
	return var == 0xFF || *roleVar(var, "hotkey variable", __FILE__, __LINE__) != 0;
}

// Flips the engine's flag, mirrors it into the script variable where the game has one, and returns
// the new state, from which the callers choose their message.
bool QuarnEngine::toggleSnapScroll() {
	_snapScroll = !_snapScroll;
	if (VAR_CAMERA_FAST_X != 0xFF)
		VAR(VAR_CAMERA_FAST_X) = _snapScroll;
	return _snapScroll;
}

void QuarnEngine::toggleInputPlayback() {
	if (_playback._playing) {
		// The name is copied before the reset, so the banner below does not depend on what the
		// reset leaves in _playback.
		const Common::String name = _playback._fileName;
		_playback.reset();
		// Drops the pending clicks, key and input code, so that nothing left of the playback acts
		// on the game afterwards.
		clearInputState();
		showBannerAndPause(0, -1, "Done with record/playback of '%s'", {name.c_str()});
		return;
	}
	Common::String name;
	// An empty name skips the load and ends in the same banner as a file that fails to load.
	queryTextInBanner(0, "Enter playback file name:", name, 63);
	if (!name.empty() && _playback.load(Common::Path(name)))
		_playback.start(*this);
	else
		showBannerAndPause(0, -1, "Can't open playback file '%s'", {name.c_str()});
}

// Takes the key that processInput picked for the frame. The first branch that matches wins. A key
// that no hotkey takes goes to keyToInputCode and so to the scripts, which makes the order of the
// branches part of the behaviour.
void QuarnEngine::processKeyboard(const Common::KeyState &key) {
	const bool original = isUsingOriginalGUI();
	const bool sega = _game.platform == Common::kPlatformSegaCD;
	// On FM-Towns the restart key works even where the variable holds 0.
	const bool restartEnabled = hotkeyEnabled(VAR_RESTART_KEY) || _game.platform == Common::kPlatformFMTowns;
	const bool pauseEnabled = hotkeyEnabled(VAR_PAUSE_KEY);
	const bool talkStopEnabled = hotkeyEnabled(VAR_TALKSTOP_KEY);
	const bool cutsceneExitEnabled = hotkeyEnabled(VAR_CUTSCENE_EXIT_KEY);
	const bool mainMenuEnabled = hotkeyEnabled(VAR_MAINMENU_KEY);

	if (_game.platform == Common::kPlatformDOS && is(key, Common::KEYCODE_F10, Common::KBD_SHIFT)) {
		toggleInputPlayback();
		return;
	}

	// The original interface has first refusal. If it declines, the key can still stop talk, leave
	// a cutscene or become an input code, while the branches marked !original stay closed to it.
	if (original && processOriginalGuiKey(key, mainMenuEnabled))
		return;

	if (is(key, Common::KEYCODE_F5, 0) && mainMenuEnabled && !original) {
		// The script before the menu and the one after it run only where the game names them and a
		// room is loaded; room 0 means there is none.
		if (VAR_BEFORE_SAVELOAD_SCRIPT != 0xFF && _currentRoom != 0)
			runScript(VAR(VAR_BEFORE_SAVELOAD_SCRIPT), false, false, nullptr);
		openMainMenuDialog();
		// Read again because the setting can have changed while the menu was open.
		_enableAudioOverride = ConfMan.getBool(Settings::kAudioOverride);
		if (VAR_AFTER_SAVELOAD_SCRIPT != 0xFF && _currentRoom != 0)
			runScript(VAR(VAR_AFTER_SAVELOAD_SCRIPT), false, false, nullptr);
	} else if (is(key, Common::KEYCODE_F8, 0) && restartEnabled && !original) {
		confirmRestartDialog();
	} else if (is(key, Common::KEYCODE_SPACE, 0) && pauseEnabled && !original) {
		pauseGame();
	} else if (key.ascii == '.' && talkStopEnabled) {
		// Clearing the delay ends the wait for a line shown as text; stopTalk is needed in
		// addition when speech is sounding.
		_talkDelay = 0;
		if (_sound && _sound->isTalkSoundPlaying())
			stopTalk();
	} else if (is(key, Common::KEYCODE_ESCAPE, 0) && cutsceneExitEnabled) {
		// This branch also serves the mouse, since processInput turns some clicks into Escape. The
		// scripts then get the value of their own exit variable as input, and not 27.
		abortCutscene();
		if (VAR_CUTSCENE_EXIT_KEY != 0xFF)
			_inputCode = (uint16)VAR(VAR_CUTSCENE_EXIT_KEY);
	} else if (_game.version >= 2 && _game.version <= 4 && !original && is(key, Common::KEYCODE_r, Common::KBD_CTRL)) {
		const bool on = toggleSnapScroll();
		_system->displayMessageOnOSD(Common::U32String(on ? "Snap scroll on" : "Snap scroll off"));
	} else if (!original && (key.ascii == '[' || key.ascii == ']')) {
		// The dialog counts in steps of 16: settings of 192 and 200 both open at 12, and a result
		// of 13 is stored as 208. Passing the opening key to handleKey makes the first press count
		// as a change already.
		ValueDisplayDialog dialog(_("Music volume: "), 0, 16, ConfMan.getInt(Settings::kMusicVolume) / 16, ']', '[');
		dialog.handleKey(key.ascii);
		runDialog(dialog);
		ConfMan.setInt(Settings::kMusicVolume, MIN(dialog.getValue() * 16, 256));
		syncSoundSettings();
	} else if (!original && (key.ascii == '+' || key.ascii == '-')) {
		ValueDisplayDialog dialog(_("Subtitle speed: "), 0, 9, getTalkSpeed(), '+', '-');
		dialog.handleKey(key.ascii);
		runDialog(dialog);
		// The script variable runs against the speed: speed 9 gives 0, speed 6 gives 3.
		setTalkSpeed(dialog.getValue());
		if (VAR_CHARINC != 0xFF)
			VAR(VAR_CHARINC) = 9 - dialog.getValue();
	} else if (!keyToInputCode(key)) {
		// False means the code is final or the key has none, so the button mapping below must not
		// touch it.
		return;
	}

	// Return and Tab stand for the buttons while the cursor shows.
	if (_game.heversion <= 70 && (_cursorState > 0 || sega)) {
		// 0x8000 and 0x4000 are the codes that processInput gives for a left and a right click, so
		// scripts cannot tell Return or Tab from the buttons. Sega CD gets the mapping even with
		// the cursor hidden.
		if (_inputCode == 13 && _game.version <= 6)
			_inputCode = 0x8000;
		else if (_inputCode == 9 && _game.version >= 4 && _game.version <= 6)
			_inputCode = 0x4000;
	}
}

// Turns a key into the frame's input code. True lets processKeyboard go on to its Return and Tab
// mapping, false ends the key there. Where no code is assigned, _inputCode keeps what processInput
// put in it, such as a click.
bool QuarnEngine::keyToInputCode(const Common::KeyState &key) {
	const int mods = modifiers(key);
	const bool sega = _game.platform == Common::kPlatformSegaCD;
	const int code = key.keycode;

	if (is(key, Common::KEYCODE_g, Common::KBD_ALT) && _macScreen && _game.version > 3 && !_game.heversion) {
		mac_toggleSmoothing();
		return true;
	}
	if (code >= Common::KEYCODE_F1 && code <= Common::KEYCODE_F9) {
		// F1 gives 315 and F9 gives 323. Later function keys fall through to their character code.
		_inputCode = (uint16)(315 + code - Common::KEYCODE_F1);
		return false;
	}
	// The range and the tables rely on the key codes running up, down, right, left. Right is index
	// 2, so it gives '9' on Sega CD and 333 elsewhere. With neither the original interface nor the
	// PC Engine Loom, an arrow leaves the input code alone.
	if (code >= Common::KEYCODE_UP && code <= Common::KEYCODE_LEFT) {
		// Up, down, right, left.
		static const char kSegaKeys[4] = {'6', '7', '9', '8'};
		static const uint16 kScanCodes[4] = {328, 336, 333, 331};
		const int i = code - Common::KEYCODE_UP;
		if (sega)
			_inputCode = (uint16)kSegaKeys[i];
		else if (isUsingOriginalGUI() || (_game.id == GID_LOOM && _game.platform == Common::kPlatformPCEngine))
			_inputCode = kScanCodes[i];
		return false;
	}
	if (sega && code >= Common::KEYCODE_KP0 && code <= Common::KEYCODE_KP9) {
		// The keypad's 8, 2, 6 and 4 give the same characters as the arrows; its other digits set
		// the code to 0.
		static const char kSegaKeypad[10] = {0, 0, '7', 0, '8', 0, '9', 0, '6', 0};
		_inputCode = (uint16)kSegaKeypad[code - Common::KEYCODE_KP0];
		return false;
	}
	if (code == Common::KEYCODE_DELETE && isUsingOriginalGUI()) {
		_inputCode = 339;
		return false;
	}
	// Ctrl with a letter gives its place in the alphabet: Ctrl+C is 3. Ctrl+M is 13, so the Return
	// mapping in processKeyboard applies to it as well. This is a bit test, so further modifiers
	// may be down. For Alt in Monkey 2, 154 is added to the key code: Alt+A is 97 + 154 = 251.
	if ((mods & Common::KBD_CTRL) && code >= Common::KEYCODE_a && code <= Common::KEYCODE_z && _game.version >= 3 &&
	    _game.version <= 6)
		_inputCode = (uint16)(code - Common::KEYCODE_a + 1);
	else if (_game.id == GID_MONKEY2 && (mods & Common::KBD_ALT))
		_inputCode = (uint16)(code + 154);
	else
		_inputCode = key.ascii;
	return true;
}

// Returns true once the key is used up, and false to let processKeyboard go on with it. Pause and
// restart are tested before the fixed keys, so a key that a script variable assigns to them wins
// over a later use of the same key.
bool QuarnEngine::processOriginalGuiKey(const Common::KeyState &key, bool mainMenuEnabled) {
	const int mods = modifiers(key);
	const int version = _game.version;
	const Common::Platform platform = _game.platform;
	const bool nes = platform == Common::kPlatformNES, sega = platform == Common::kPlatformSegaCD;
	const bool towns = platform == Common::kPlatformFMTowns;

	// The picture has to be taken here, before a menu further down is drawn over the game.
	if (key.keycode == Common::KEYCODE_F5 && version <= 3) {
		_menuThumbnail.free();
		Graphics::createScreenThumbnail(_menuThumbnail);
	}

	// The test for a nonzero character keeps a key without one from matching a variable that holds
	// 0. Demos take Space as well, whatever the variable says.
	const bool pauseKey = (VAR_PAUSE_KEY != 0xFF && key.ascii && key.ascii == VAR(VAR_PAUSE_KEY)) ||
	                      (key.ascii == ' ' && (_game.features & GF_DEMO));
	if (pauseKey) {
		// On Sega CD the pause key opens the game's menu in place of a banner. It is used up even
		// when no menu opens.
		if (sega) {
			if (VAR(VAR_MAINMENU_KEY) != 0 && !_game.heversion)
				showMainMenu();
			return true;
		}
		// The pointer is set by hand for the time of the banner and put back afterwards. State and
		// visible pointer are changed together each time, or the two would disagree.
		const int8 savedCursor = _cursorState;
		_cursorState =
		    (_game.id == GID_MONKEY && platform == Common::kPlatformMacintosh && (_game.features & GF_CD_AUDIO)) ? 1
		                                                                                                         : 0;
		_system->showMouse(_cursorState > 0);
		const Common::String text = getGUIString(0);
		if (version <= 4)
			showOldStyleBannerAndPause(text.c_str(), 12, -1);
		else
			showBannerAndPause(0, -1, text.c_str());
		_cursorState = savedCursor;
		_system->showMouse(_cursorState > 0);
		return true;
	}
	// Reached when Space was not already taken as the pause key above.
	if (key.ascii == ' ' && (nes || version <= 2)) {
		if (nes)
			runScript(163, false, false, nullptr);
		else
			printMessageAndWait(getGUIString(0).c_str(), 0, -1, true);
		return true;
	}

	const bool restartKey = (VAR_RESTART_KEY != 0xFF && key.ascii && key.ascii == VAR(VAR_RESTART_KEY)) ||
	                        ((version <= 2 || (towns && version == 3)) && is(key, Common::KEYCODE_F8, 0));
	// NES and Sega CD do not restart here; their key passes on to the tests below.
	if (restartKey && !nes && !sega) {
		if (_macGui) {
			if (_macGui->runRestartDialog())
				restart();
		} else {
			queryRestartPrompt();
		}
		return true;
	}

	if (is(key, Common::KEYCODE_t, Common::KBD_CTRL) &&
	    (VAR_VOICE_MODE != 0xFF ||
	     (version == 5 && ((_game.features & kVoiceModeFeature) ||
	                       (_game.id == GID_ATLANTIS && !variantIs(_game, "Floppy") && !variantIs(_game, "Amiga")))))) {
		// Version 5 keeps the mode in the engine, the others in a script variable. The mode steps
		// 0, 1, 2 and back to 0, and a value outside that range, such as 5, also starts again at
		// 0.
		const int current = version == 5 ? _voiceMode : VAR(VAR_VOICE_MODE);
		const int mode = (current >= 0 && current < 2) ? current + 1 : 0;
		if (version == 5)
			_voiceMode = mode;
		// Indexed by the new mode: mode 0 shows text 25, mode 1 text 23, mode 2 text 24.
		static const int kModeText[3] = {25, 23, 24};
		showBannerAndPause(0, 120, getGUIString(kModeText[mode]).c_str());
		// The settings are written before syncSoundSettings is called, so that it finds the new
		// mode.
		setTextStatusMode(mode);
		ConfMan.flushToDisk();
		syncSoundSettings();
		return true;
	}

	if (version >= 4 && version <= 6 && !sega && (key.ascii == '+' || key.ascii == '-')) {
		if (VAR_CHARINC == 0xFF)
			return true;
		// The engine stays paused for as long as the token lives, which is until this block
		// returns.
		PauseToken token = pauseEngine();
		Common::KeyState next = key;
		// The key that came in makes the first step. Each further plus or minus during the wait
		// makes another, and any other key or the end of the time leaves the loop.
		do {
			int charinc = VAR(VAR_CHARINC);
			// A smaller value is faster text, so plus counts down: from 3 it goes to 2, stored as
			// speed 7. The ends are 0 and 9.
			charinc = next.ascii == '+' ? MAX(charinc - 1, 0) : MIN(charinc + 1, 9);
			VAR(VAR_CHARINC) = charinc;
			setTalkSpeed(9 - charinc);
			ConfMan.setInt(Settings::kOriginalGuiTextSpeed, 9 - charinc);
			syncSoundSettings();
			const Common::String text = getSliderString(2, charinc);
			if (version == 4)
				showOldStyleBannerAndPause(text.c_str(), 9, 0);
			else
				showBannerAndPause(0, 0, text.c_str());
			next.reset();
			waitForGuiInput(60, &next, nullptr, nullptr, false);
			// The wait leaves its key in _keyPressed. Without this reset the next frame would
			// treat it as a new press.
			_keyPressed.reset();
		} while (next.ascii == '+' || next.ascii == '-');
		clearBanner();
		return true;
	}
	if (version <= 2 && (key.ascii == '+' || key.ascii == '>' || key.ascii == '-' || key.ascii == '<')) {
		const bool faster = key.ascii == '+' || key.ascii == '>';
		const int speed = faster ? MAX(getTalkSpeed() - 1, 0) : MIN(getTalkSpeed() + 1, 9);
		setTalkSpeed(speed);
		ConfMan.setInt(Settings::kOriginalGuiTextSpeed, speed);
		syncSoundSettings();
		const int color = faster ? (version == 2 ? 14 : 7) : (version == 2 ? 4 : 2);
		printMessageAndWait(getSliderString(2, 9 - speed).c_str(), color, 60, false);
		return true;
	}

	if ((version == 5 || version == 6) && is(key, Common::KEYCODE_k, Common::KBD_CTRL) && !sega) {
		const int kb = (int)(_res ? _res->_totalAllocated / 1024 : 0);
		// Text 62 is given two numbers and text 30 one, so the choice of text and the argument
		// list must change together. Without the variable the shorter text is used.
		const bool withEms =
		    (_game.id == GID_TENTACLE ||
		     (_game.id == GID_SAMNMAX && (variantIs(_game, "Floppy") || (_game.features & GF_DEMO)))) &&
		    VAR_V6_EMSSPACE != 0xFF;
		if (withEms)
			showBannerAndPause(0, 120, getGUIString(62).c_str(), {kb, VAR(VAR_V6_EMSSPACE)});
		else
			showBannerAndPause(0, 120, getGUIString(30).c_str(), {kb});
		return true;
	}
	if (version <= 4 && (is(key, Common::KEYCODE_c, Common::KBD_CTRL) || is(key, Common::KEYCODE_x, Common::KBD_ALT))) {
		if (_eventMan) {
			// The quit is posted as an event and not carried out here, so it passes through
			// parseEvent and gets the same prompt as a quit from the window.
			Common::Event quit;
			quit.type = Common::EVENT_QUIT;
			_eventMan->pushEvent(quit);
		}
		return true;
	}

	// The game's own menu takes the main-menu key in every game of version 4 or later that
	// uses it; HE games take it even where a script switched it off.
	const bool menuKeyOn = _game.heversion || (version >= 4 && mainMenuEnabled);
	// Only the bare key counts; with a modifier held it goes on to the tests below.
	if (menuKeyOn && VAR_MAINMENU_KEY != 0xFF && key.ascii && key.ascii == VAR(VAR_MAINMENU_KEY) && mods == 0) {
		if (sega || _macGui)
			openMainMenuDialog();
		else
			showMainMenu();
		return true;
	}
	if (key.keycode == Common::KEYCODE_F5 && nes)
		openMainMenuDialog();
	else if (key.keycode == Common::KEYCODE_F5 && version <= 3 && platform == Common::kPlatformMacintosh) {
		openMainMenuDialog();
		return true;
	}

	if (_game.id == GID_LOOM && enhancementEnabled(0x100) && mainMenuEnabled &&
	    is(key, Common::KEYCODE_d, Common::KBD_CTRL)) {
		if (_macGui)
			_macGui->runDraftsInventory();
		else
			showDraftsInventory();
	}

	// These two platforms have no interface switches, so the key goes back to processKeyboard.
	if (nes || sega)
		return false;
	return processInterfaceSwitch(key);
}

// The last stop for a key in the original interface. False hands it on toward the scripts. The
// version 0 to 2 block always returns, so the tests after it deal with version 3 and later.
bool QuarnEngine::processInterfaceSwitch(const Common::KeyState &key) {
	const int version = _game.version;
	const bool shift = modifiers(key) == Common::KBD_SHIFT;
	const Common::KeyCode code = key.keycode;
	// An old-style banner of versions 3 and 4, 90 ticks.
	auto oldStyle = [&](int text, int color) { showOldStyleBannerAndPause(getGUIString(text).c_str(), color, 90); };
	// The text for "off" follows the one for "on": onText 45 shows 45 or 46.
	auto v2Switch = [&](bool on, int onText) {
		printMessageAndWait(getGUIString(on ? onText : onText + 1).c_str(), v2SwitchColor(version, on), 90, false);
	};

	if (version <= 2) {
		if (version == 2 && shift && code == Common::KEYCODE_s) {
			const bool on = toggleSnapScroll();
			printMessageAndWait(getGUIString(on ? 41 : 42).c_str(), on ? 2 : 14, 90, false);
			return true;
		}
		if (shift && code == Common::KEYCODE_m) {
			_mouseSwitch = !_mouseSwitch;
			v2Switch(_mouseSwitch, 45);
			return true;
		}
		if (shift && code == Common::KEYCODE_j) {
			_joystickSwitch = !_joystickSwitch;
			v2Switch(_joystickSwitch, 47);
			return true;
		}
		if (code == Common::KEYCODE_F6) {
			_soundEnabled = !_soundEnabled;
			v2Switch(_soundEnabled != 0, 49);
			return true;
		}
		static const Common::KeyCode kTextKeys[5] = {Common::KEYCODE_v, Common::KEYCODE_e, Common::KEYCODE_c,
		                                             Common::KEYCODE_h, Common::KEYCODE_t};
		// Key and text share the index: H is 3 and shows text 54. Version 0 never enters the loop.
		// These keys change no setting here, they just show their text.
		for (int i = 0; version >= 1 && shift && i < 5; ++i) {
			if (code == kTextKeys[i]) {
				printMessageAndWait(getGUIString(51 + i).c_str(), version == 1 ? 5 : 2, 90, false);
				return true;
			}
		}
		return false;
	}

	if (version == 3 && is(key, Common::KEYCODE_i, Common::KBD_ALT)) {
		oldStyle(toggleSnapScroll() ? 41 : 42, 9);
		return true;
	}
	if ((version == 3 || version == 4) && shift && code == Common::KEYCODE_s) {
		const int room = _currentRoom;
		const bool quietRoom = (_game.id == GID_ZAK && room == 50) || (_game.id == GID_INDY3 && room == 14) ||
		                       (_game.id == GID_LOOM && room == 70);
		// In these rooms Shift+S is left to the scripts and the sound stays as it was, in version
		// 3 outside DOS.
		if (version == 3 && _game.platform != Common::kPlatformDOS && quietRoom)
			return false;
		_soundEnabled = !_soundEnabled;
		oldStyle(_soundEnabled ? 49 : 50, 9);
		return true;
	}
	if (version == 4 && is(key, Common::KEYCODE_r, Common::KBD_CTRL)) {
		oldStyle(toggleSnapScroll() ? 41 : 42, 9);
		return true;
	}
	if (version >= 4 && shift && (code == Common::KEYCODE_j || code == Common::KEYCODE_m)) {
		const int text = code == Common::KEYCODE_j ? 43 : 44;
		if (version == 4)
			oldStyle(text, 2);
		else if (!_macGui)
			showBannerAndPause(0, 90, getGUIString(text).c_str());
		else
			return false;
		return true;
	}
	// HE games take Ctrl+J here but not Ctrl+N.
	if (version == 6 && (is(key, Common::KEYCODE_j, Common::KBD_CTRL) ||
	                     (!_game.heversion && is(key, Common::KEYCODE_n, Common::KBD_CTRL)))) {
		showBannerAndPause(0, 90, getGUIString(code == Common::KEYCODE_j ? 43 : 44).c_str());
		return true;
	}
	return false;
}

// Keeps three settings in agreement: mode 0 is speech alone, 1 speech with subtitles, 2 subtitles
// with speech muted.
void QuarnEngine::setTextStatusMode(int mode) {
	ConfMan.setInt(Settings::kOriginalGuiTextStatus, mode);
	ConfMan.setBool(Settings::kSpeechMute, mode == 2);
	ConfMan.setBool(Settings::kSubtitles, mode >= 1);
}

// Takes the volume keys of the original interface and the subtitle dialog of the other one, then
// leaves the rest to the base method. HE games skip the volume keys.
void QuarnEngine_v6::processKeyboard(const Common::KeyState &key) {
	const int mods = modifiers(key);
	if (isUsingOriginalGUI() && !_game.heversion && mods == Common::KBD_SHIFT) {
		static const struct {
			Common::KeyCode down, up;
			const Common::ConfigKey &setting;
			int slider;
		} kVolumes[] = {
		    {Common::KEYCODE_o, Common::KEYCODE_p, Settings::kMusicVolume, 27},
		    {Common::KEYCODE_k, Common::KEYCODE_l, Settings::kSpeechVolume, 28},
		    {Common::KEYCODE_n, Common::KEYCODE_m, Settings::kSfxVolume, 29},
		};
		for (const auto &v : kVolumes) {
			if (key.keycode != v.down && key.keycode != v.up)
				continue;
			PauseToken token = pauseEngine();
			Common::KeyState next = key;
			do {
				int volume = Settings::clampToRange(v.setting, ConfMan.getInt(v.setting));
				// Steps of 16, held within 0 and 127: 120 goes up to 127 and down to 104.
				volume = next.keycode == v.down ? MAX(volume - 16, 0) : MIN(volume + 16, 127);
				ConfMan.setInt(v.setting, volume);
				showBannerAndPause(0, 0, getSliderString(v.slider, volume).c_str());
				// A click already pending ends the wait before it writes a key. Were next not
				// emptied, the old key would then repeat the step.
				next.reset();
				waitForGuiInput(-1, &next, nullptr, nullptr, false);
				_keyPressed.reset();
			} while ((next.keycode == v.down || next.keycode == v.up) && modifiers(next) == Common::KBD_SHIFT);
			clearBanner();
			// The sound side is told once, after the last step, and not for each press.
			syncSoundSettings();
			return;
		}
	}
	if (!isUsingOriginalGUI() && is(key, Common::KEYCODE_t, Common::KBD_CTRL)) {
		SubtitleSettingsDialog dialog(this, _voiceMode);
		_voiceMode = runDialog(dialog);
		ConfMan.setBool(Settings::kSpeechMute, _voiceMode == 2);
		ConfMan.setBool(Settings::kSubtitles, _voiceMode >= 1);
		syncSoundSettings();
		return;
	}
	QuarnEngine::processKeyboard(key);
}

} // namespace Quarn

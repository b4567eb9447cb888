// The games' own main menu over the paused game: the main page with Save, Load, Play and Quit
// (and the version-6 sliders), the save and load pages of nine slot rows, Marlock's restart
// question; saves and loads go through the engine's own save files.

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "engines/engine.h"
#include "engines/quarn/dialogs/gui_strings.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/quarn.h"
#include "graphics/cursorman.h"
#include "graphics/thumbnail.h"

#include <cstring>

namespace Quarn {

namespace {

// Pages run from 0 to 10, eleven pages of nine rows. The last one starts after slot 90 and shows
// 91 to 99, the highest slot the menu handles.
const int kMaxSavePage = 10;
// Loom scrolls by single slots instead of pages; a first slot of 90 also puts 91 to 99 in the nine
// rows.
const int kMaxLoomFirstSlot = 90;
// What a description may hold: the save header keeps 31 bytes and its end.
const int kMaxDescription = 31;

bool isLoom4(const GameSettings &game) {
	return game.id == GID_LOOM && game.version == 4;
}

// The version-4 games other than Loom: no slot numbers, OK to load, row 1 chosen first.
bool isPlainV4(const GameSettings &game) {
	return game.version == 4 && game.id != GID_LOOM;
}

bool isSega(const GameSettings &game) {
	return game.platform == Common::kPlatformSegaCD;
}

} // namespace

// Stops early once a quit is requested, so a message held for 60 or 300 ticks doesn't delay
// leaving.
void QuarnEngine::waitMenuTicks(int ticks) {
	// A tick is four quarter ticks of the engine's timer.
	for (int i = 0; i < ticks && !shouldQuit(); ++i)
		waitForTimer(4, true);
}

// The length of the "%2d. " that fillSavegameLabels puts before the name: two places for the
// number, a dot and a space. Editing, saving and loading all cut the label at this offset, so it
// must change together with that format.
int QuarnEngine::menuLabelPrefixLength() const {
	return isPlainV4(_game) ? 0 : 4;
}

// The slot just before the first row, so that a row from 1 to 9 is simply added to it: row 1 on
// page 2 is slot 9 * 2 + 1 = 19.
int QuarnEngine::menuFirstSlot() const {
	return isLoom4(_game) ? _loomFirstSlot : 9 * _saveSlotPage;
}

void QuarnEngine::fillSavegameLabels() {
	// Indexed by slot number, which is why it has 100 entries for slots up to 99.
	bool marks[100];
	memset(marks, 0, sizeof(marks));
	listSavegames(marks, 100);
	const bool numbered = !isPlainV4(_game);
	const int first = menuFirstSlot();
	_savegameLabels.clear();
	for (int i = 0; i < 9; ++i) {
		const int slot = first + i + 1;
		Common::String desc, label;
		if (slot >= 1 && slot < 100 && marks[slot]) {
			// A save whose name can't be read still gets a text, so its row doesn't count as empty
			// and menuLoad will try to load it.
			if (!getSavegameName(slot, desc))
				desc = "WARNING: wrong save version";
			else if ((int)desc.size() > kMaxDescription)
				desc = Common::String(desc.c_str(), (uint32)kMaxDescription);
		}
		// An empty slot in a numbered list becomes just "12. ", exactly the prefix length;
		// menuSave and menuLoad recognise an empty row by that.
		label = numbered ? Common::String::format("%2d. %s", slot, desc.c_str()) : desc;
		_savegameLabels.push_back(label);
	}
}

// Keeps a single saved value, so each call needs a restoreCursorAfterMenu before the next one; two
// in a row would store the menu's own state as the game's.
void QuarnEngine::saveCursorBeforeMenu() {
	_savedCursorState = _cursorState;
	_cursorState = 1;
	CursorMan.showMouse(true);
}

void QuarnEngine::restoreCursorAfterMenu() {
	_cursorState = _savedCursorState;
	CursorMan.showMouse(_cursorState > 0);
}

int QuarnEngine::getMusicVolume() {
	return menuVolume(Audio::Mixer::kMusicSoundType);
}

int QuarnEngine::getSpeechVolume() {
	return menuVolume(Audio::Mixer::kSpeechSoundType);
}

int QuarnEngine::getSfxVolume() {
	return menuVolume(Audio::Mixer::kSFXSoundType);
}

int QuarnEngine::menuVolume(int soundType) const {
	if (!_mixer)
		return 0;
	// The menu works with half the mixer's scale. The mixer's full 256 halves to 128 and is
	// clipped to 127, so that the volume divided by 8 stays a valid index, 0 to 15, into the
	// slider bars.
	return CLIP(_mixer->getVolumeForSoundType((Audio::Mixer::SoundType)soundType) / 2, 0, 127);
}

// Shared by the three volume setters. Takes a menu volume, clips it and doubles it back to the
// mixer's scale, so 127 is stored as 254. The setting is written before syncSoundSettings so that
// the sync finds the new value.
void QuarnEngine::setMenuVolume(int soundType, const char *key, int volume) {
	const int stored = CLIP(volume, 0, 127) * 2;
	if (_mixer && _game.version <= 6)
		_mixer->setVolumeForSoundType((Audio::Mixer::SoundType)soundType, stored);
	ConfMan.setInt(key, stored);
	ConfMan.flushToDisk();
	syncSoundSettings();
}

void QuarnEngine::setMusicVolume(int volume) {
	setMenuVolume(Audio::Mixer::kMusicSoundType, Settings::kMusicVolume.name, volume);
}

void QuarnEngine::setSpeechVolume(int volume) {
	setMenuVolume(Audio::Mixer::kSpeechSoundType, Settings::kSpeechVolume.name, volume);
}

void QuarnEngine::setSfxVolume(int volume) {
	setMenuVolume(Audio::Mixer::kSFXSoundType, Settings::kSfxVolume.name, volume);
}

void QuarnEngine::toggleTextStatusMode() {
	// An index of 0xFF means the game has no such variable, so there is nothing to toggle.
	if (VAR_VOICE_MODE == 0xFF)
		return;
	// Switches between 0 and 1: 1 becomes 0, and anything else, a 2 included, becomes 1. Subtitles
	// are therefore on for the new mode 1 and off for 0.
	const int mode = VAR(VAR_VOICE_MODE) == 1 ? 0 : 1;
	VAR(VAR_VOICE_MODE) = mode;
	ConfMan.setInt(Settings::kOriginalGuiTextStatus, mode);
	ConfMan.setBool(Settings::kSpeechMute, mode == 2);
	ConfMan.setBool(Settings::kSubtitles, mode > 0);
	syncSoundSettings();
	ConfMan.flushToDisk();
}

void QuarnEngine::setMenuTextSpeed(int speed) {
	// The clipped value is the one stored, saved and applied, so callers may pass a speed computed
	// from a click beyond the slider's ends.
	_defaultTextSpeed = (int16)CLIP(speed, 0, 9);
	ConfMan.setInt(Settings::kOriginalGuiTextSpeed, _defaultTextSpeed);
	setTalkSpeed(_defaultTextSpeed);
	syncSoundSettings();
	ConfMan.flushToDisk();
}

// Paints the bar again and centres the text on it, so each call replaces the title before. The
// save and load messages are shown this way too. The Sega CD menu has no such bar.
void QuarnEngine::drawMainMenuTitle(const char *title) {
	if (isSega(_game))
		return;
	const int cy = menuCentre();
	int fill, text, x1 = 22, x2 = 298, y1 = cy - 56, y2 = cy - 48;
	if (isLoom4(_game) || (_game.id == GID_LOOM && _game.platform == Common::kPlatformFMTowns)) {
		fill = 7;
		text = 0;
		if (isLoom4(_game)) {
			y1 = cy - 57;
			y2 = cy - 49;
		}
	} else if (_game.version == 4) {
		fill = getBannerColor(6);
		text = getBannerColor(8);
		x1 = 21;
		x2 = 299;
		y1 = cy - 55;
		y2 = cy - 47;
	} else {
		fill = getBannerColor(4);
		text = getBannerColor(2);
		// The Japanese menu gets a bar 16 rows high instead of 8, around the same middle line.
		if (isJapaneseAtlantisMenu()) {
			y1 = cy - 60;
			y2 = cy - 44;
		}
	}
	// Keeps a copy because callers pass the text of a temporary string. A null title becomes an
	// empty one and leaves a bare bar.
	_lastMenuTitle = title ? title : "";
	drawBox(x1, _viewTop + y1, x2, _viewTop + y2, fill);
	drawGuiText(_lastMenuTitle.c_str(), nullptr, 160, y1, text, true);
	drawDirtyScreenParts();
	_system->updateScreen();
}

// Version-4 games, and the two Monkey games, get no opening title here unless they run on Amiga or
// FM Towns.
void QuarnEngine::drawMainMenuOpeningTitle() {
	const bool amigaOrTowns = _game.platform == Common::kPlatformAmiga || _game.platform == Common::kPlatformFMTowns;
	if (amigaOrTowns)
		drawMainMenuTitle(getGUIString(40).c_str());
	else if (_game.version > 4 && _game.id != GID_MONKEY && _game.id != GID_MONKEY2)
		drawMainMenuTitle(getGUIString(32).c_str());
}

void QuarnEngine::drawMainMenuControls() {
	if (isSega(_game)) {
		drawMainMenuControlsSegaCD();
		return;
	}
	const int version = _game.version;
	const bool monkeys = _game.id == GID_MONKEY || _game.id == GID_MONKEY2;
	const bool marlock = _game.id == GID_DEMAKE;
	const bool amigaOrTowns = _game.platform == Common::kPlatformAmiga || _game.platform == Common::kPlatformFMTowns;
	// Panel 26 goes first since the other controls are drawn on top of it.
	drawGuiControl(26, false);
	// The menu states: 0 is the main page, 1 the save page, 2 the load page and 3 the restart
	// question.
	if (_guiMenuState == 0) {
		for (int id : {10, 11, 12, 13})
			drawGuiControl(id, false);
		if (marlock)
			drawGuiControl(25, false);
		if (version > 4 && !monkeys && !marlock && !amigaOrTowns)
			drawGuiControl(27, false);
		if (version == 6 || (version == 5 && !monkeys && !marlock && !amigaOrTowns)) {
			drawGuiControl(16, false);
			drawGuiControl(17, false);
		}
		if ((VAR_FIXEDDISK != 0xFF && VAR(VAR_FIXEDDISK) == 0) || amigaOrTowns)
			drawMainMenuTitle(getGUIString(40).c_str());
	} else if (_guiMenuState == 1 || _guiMenuState == 2) {
		if ((version > 4 && !marlock) || isLoom4(_game))
			drawGuiControl(27, false);
		for (int id : {18, 14, 15})
			drawGuiControl(id, false);
		// The load page of these games starts with row 1 really selected, so OK has a slot to work
		// on. On the save page the loop below only highlights row 1 while the selection stays 0,
		// and menuSave then asks for a name.
		if (isPlainV4(_game) && _selectedSlotControl == 0 && _guiMenuState == 2)
			_selectedSlotControl = 1;
		for (int id = 1; id <= 9; ++id)
			drawGuiControl(id, isPlainV4(_game) && _selectedSlotControl == 0 && id == 1);
		if (version > 4 || isLoom4(_game)) {
			drawGuiControl(16, false);
			drawGuiControl(17, false);
		}
		drawMainMenuTitle(getGUIString(_guiMenuState == 1 ? 16 : 17).c_str());
	} else if (_guiMenuState == 3) {
		drawMainMenuTitle(gameStringOr(30, "Are you sure you want to restart?").c_str());
		drawGuiControl(14, false);
		drawGuiControl(15, false);
	}
	// The selected row was drawn plain in the loop above, so it is drawn once more, highlighted.
	if (_guiMenuState != 3 && _selectedSlotControl >= 1 && _selectedSlotControl <= 9)
		drawGuiControl(_selectedSlotControl, true);
	drawDirtyScreenParts();
	_system->updateScreen();
}

void QuarnEngine::drawMainMenuSettings() {
	if (isSega(_game)) {
		drawMainMenuSettingsSegaCD();
		return;
	}
	// The sliders exist only on version 6's main page, and not for the Floppy variant. The null
	// test has to come before strcmp.
	if (_game.version != 6 || _guiMenuState != 0 || !_game.variant || !strcmp(_game.variant, "Floppy"))
		return;
	// Each bar is a string of 16 track characters, 0x0B, with one replaced by the knob, 0x0C. A
	// volume of 100 puts the knob at 100 / 8 = 12. The 17th byte ends the string.
	char bars[4][17];
	for (auto &bar : bars) {
		memset(bar, 0x0B, 16);
		bar[16] = 0;
	}
	bars[0][getMusicVolume() / 8] = 0x0C;
	bars[1][getSpeechVolume() / 8] = 0x0C;
	bars[2][getSfxVolume() / 8] = 0x0C;
	if (VAR_CHARINC != 0xFF)
		bars[3][15 - CLIP(VAR(VAR_CHARINC), 0, 9) * 15 / 9] = 0x0C;
	for (int i = 0; i < 4; ++i)
		_guiControls[19 + i].label = bars[i];
	_guiControls[24].label = _menuFlag24 ? "x" : " ";
	_guiControls[23].label = "x";
	// Has to follow the loop that fills controls 19 to 22: in mode 0 the text-speed bar just set
	// in control 22 is replaced by string 33.
	if (VAR_VOICE_MODE != 0xFF && VAR(VAR_VOICE_MODE) == 0) {
		_guiControls[23].label = " ";
		_guiControls[22].label = getGUIString(33);
	}
	for (int id : {19, 20, 21, 23, 22})
		drawGuiControl(id, false);
	const int cy = menuCentre();
	const int color = getBannerColor(2);
	// Read in step with kRows: string 34 stands at 36 rows above the centre, string 37 at 34 below
	// it.
	static const int kStrings[5] = {34, 35, 36, 38, 37};
	static const int kRows[5] = {-36, -22, -8, 19, 34};
	for (int i = 0; i < 5; ++i)
		drawGuiText(getGUIString(kStrings[i]).c_str(), nullptr, 33, cy + kRows[i], color, false);
	static const int kSeparator[4] = {17, 4, 4, 18};
	for (int i = 0; i < 4; ++i)
		drawLine(27, cy + 8 + i, 201, cy + 8 + i, getBannerColor(kSeparator[i]));
	drawDirtyScreenParts();
	_system->updateScreen();
}

// State and selection are reset before the controls are set up and drawn. The title comes after
// the controls because panel 26 would paint over it.
void QuarnEngine::openMainMenuPage() {
	_guiMenuState = 0;
	_selectedSlotControl = 0;
	setUpMainMenuControls();
	drawMainMenuControls();
	drawMainMenuOpeningTitle();
	drawMainMenuSettings();
}

void QuarnEngine::redrawMainMenuPage() {
	drawMainMenuControls();
	drawMainMenuSettings();
}

void QuarnEngine::waitForMenuInput(Common::KeyState &key, bool &leftClick, bool &rightClick, bool wheel) {
	waitForGuiInput(-1, nullptr, nullptr, nullptr, wheel);
	// Input that came during the tick before the wait is the wait's answer too.
	key = _keyPressed;
	// Bit 2 reports a click, while bit 1, which showMainMenu tests for dragging, tells that the
	// button is still down.
	leftClick = (_leftButtonState & 2) != 0;
	rightClick = (_rightButtonState & 2) != 0;
}

// Edits the selected row's name until Enter or a click. Returns true only if Enter led to a
// finished save; a click is handed back through leftClick for showMainMenu to act on, and a failed
// save returns false and keeps the menu open.
bool QuarnEngine::handleSaveNameInput(Common::KeyState &key, bool &leftClick, bool &rightClick) {
	// Switched off so that typed letters arrive as text. Each way out of the loop is a break, not
	// a return, so that the keymap is always switched on again below.
	disableEngineKeymap();
	bool result = false;
	const int prefix = menuLabelPrefixLength();
	while (!shouldQuit()) {
		waitForTimer(4, true);
		waitForMenuInput(key, leftClick, rightClick, false);
		if (rightClick && !leftClick && !key.keycode) {
			clearInputState();
			continue;
		}
		if (key.keycode == Common::KEYCODE_RETURN || key.keycode == Common::KEYCODE_KP_ENTER) {
			clearInputState();
			bool hasLoaded = false;
			// Enter does the same as the OK button, which on the save page leads to menuSave. That
			// never sets hasLoaded, so the local is dropped.
			result = executeMainMenuOperation(14, _mouse.x, _mouse.y, hasLoaded);
			break;
		}
		if (leftClick)
			break; // the loop takes the click
		const int row = _selectedSlotControl - 1;
		if (row < 0 || row >= (int)_savegameLabels.size())
			break;
		Common::String &label = _savegameLabels[row];
		if (key.keycode == Common::KEYCODE_BACKSPACE || key.ascii == 8) {
			// Backspace stops at the prefix, so the slot number can't be erased: "12. A" becomes
			// "12. " and stays so.
			if ((int)label.size() > prefix)
				label.chop();
		} else if (key.ascii >= ' ' && key.ascii <= 'z' && (int)label.size() < prefix + kMaxDescription) {
			// The limit counts the prefix, so a numbered label ends at 4 + 31 = 35 characters and
			// the name itself at 31.
			label += (char)key.ascii;
		}
		clearInputState();
		// The text lives in two places: _savegameLabels is what menuSave reads, the control's
		// label is what gets drawn. Both have to change together.
		_guiControls[_selectedSlotControl].label = label;
		drawGuiControl(_selectedSlotControl, true);
		drawDirtyScreenParts();
		_system->updateScreen();
	}
	enableEngineKeymap();
	return result;
}

bool QuarnEngine::menuSave() {
	const int prefix = menuLabelPrefixLength();
	const Common::String label = _selectedSlotControl >= 1 ? savegameLabel(_selectedSlotControl - 1) : "";
	// Without a selected row, or with nothing typed after the number, string 11 is shown and the
	// page stays open.
	if (_selectedSlotControl < 1 || (int)label.size() <= prefix) {
		drawMainMenuTitle(getGUIString(11).c_str());
		return false;
	}
	const Common::String desc(label.c_str() + prefix);
	drawMainMenuTitle(formatGuiText(getGUIString(14).c_str(), {desc.c_str()}).c_str());
	waitMenuTicks(60);
	// saveState takes no description, so it has to be in this member before the call.
	_saveLoadDescription = desc;
	// Row 3 on page 1 gives 3 + 9 = slot 12.
	const int slot = _selectedSlotControl + menuFirstSlot();

	// During the save the cursor and shake are put back to the game's own values, so the menu's
	// are not what is in force when the state is written. Both are switched to the menu's again
	// afterwards, whether or not the save worked.
	restoreCursorAfterMenu();
	setShake(_savedShakeState);
	Common::String fileName;
	const bool saved = saveState(slot, false, fileName);
	setShake(false);
	saveCursorBeforeMenu();
	if (!saved) {
		drawMainMenuTitle(getGUIString(12).c_str());
		return false;
	}
	// Passed by showMainMenu to the game's after-save script as its first argument; a load reports
	// 203 in the same way.
	_saveLoadResult = 201;
	redrawMainMenuPage();
	return true;
}

bool QuarnEngine::menuLoad(bool &hasLoaded) {
	const int prefix = menuLabelPrefixLength();
	const Common::String label = _selectedSlotControl >= 1 ? savegameLabel(_selectedSlotControl - 1) : "";
	const Common::String desc((int)label.size() > prefix ? label.c_str() + prefix : "");
	drawMainMenuTitle(formatGuiText(getGUIString(15).c_str(), {desc.c_str()}).c_str());
	// An empty slot is never loaded. The plain version-4 games show string 13 for 300 ticks first;
	// the others just redraw the page.
	if (desc.empty()) {
		if (isPlainV4(_game)) {
			drawMainMenuTitle(getGUIString(13).c_str());
			waitMenuTicks(300);
		}
		redrawMainMenuPage();
		return false;
	}
	waitMenuTicks(60);
	if (!isLoom4(_game))
		_forceCharsetBgRestore = true;
	const int slot = _selectedSlotControl + menuFirstSlot();
	if (!loadState(slot, false)) {
		drawMainMenuTitle(getGUIString(13).c_str());
		return false;
	}
	// Tells showMainMenu that the screen now belongs to the loaded game, so the old picture and
	// cursor must not be put back.
	hasLoaded = true;
	setGuiFlag(0);
	_saveLoadResult = 203;
	return true;
}

void QuarnEngine::setGuiFlag(int value) {
	if (_game.version == 6)
		_guiFlag = value != 0;
}

// In Loom the arrow is a long strip and the step depends on where it was hit: 30 pixels above the
// centre on the up arrow goes back 84 / 14 = 6 slots, 25 below it on the down arrow goes forward
// 70 / 14 = 5. The other games move one page per click.
void QuarnEngine::scrollMainMenu(int id, int mouseY) {
	if (isLoom4(_game)) {
		const VirtScreen &main = _virtscr[kRoomScreen];
		const int cy = main.top + main.h / 2;
		const int step = id == 16 ? -((cy - mouseY + 54) / 14) : (mouseY - cy + 45) / 14;
		_loomFirstSlot = CLIP(_loomFirstSlot + step, 0, kMaxLoomFirstSlot);
	} else {
		_saveSlotPage = CLIP(_saveSlotPage + (id == 16 ? -1 : 1), 0, kMaxSavePage);
	}
}

// Carries out one control's action and returns true when the menu should close: after Play, a
// finished save, a load or a restart. hasLoaded is set only by the last two, where the game behind
// the menu has been replaced.
bool QuarnEngine::executeMainMenuOperation(int id, int mouseX, int mouseY, bool &hasLoaded) {
	if (isSega(_game))
		return executeMainMenuOperationSegaCD(id, mouseX, mouseY, hasLoaded);
	switch (id) {
		case 10:
		case 11:
			_selectedSlotControl = 0;
			fillSavegameLabels();
			_guiMenuState = id == 10 ? 1 : 2;
			setUpMainMenuControls();
			redrawMainMenuPage();
			return false;
		case 12:
			return true;
		case 13: {
			// Read before the resets below wipe it. The pending quit is cleared because
			// shouldQuit() would otherwise stay true and end the menu even if the player answers
			// no.
			const bool toLauncher = _eventMan && _eventMan->shouldReturnToLauncher();
			if (_eventMan) {
				_eventMan->resetQuit();
				_eventMan->resetReturnToLauncher();
			}
			queryQuitPrompt(toLauncher);
			return false;
		}
		case 14:
			if (_guiMenuState == 1)
				return menuSave();
			if (_guiMenuState == 2)
				return menuLoad(hasLoaded);
			if (_guiMenuState == 3 && _game.id == GID_DEMAKE) {
				// A restart counts as a load, so the picture of the abandoned game isn't copied
				// back.
				hasLoaded = true;
				_guiMenuState = 0;
				restart();
				return true;
			}
			return false;
		case 15:
			openMainMenuPage();
			return false;
		case 16:
		case 17:
			// On the main page the arrows have nothing to scroll and are just drawn again.
			if (_guiMenuState == 0) {
				drawGuiControl(id, false);
				return false;
			}
			scrollMainMenu(id, mouseY);
			// The selected row would now stand for another slot, so the selection is dropped.
			_selectedSlotControl = 0;
			fillSavegameLabels();
			// Scrolling doesn't set the controls up anew, so the fresh labels are copied into them
			// here. Control 1 shows label 0.
			for (int row = 1; row <= 9; ++row)
				_guiControls[row].label = savegameLabel(row - 1);
			redrawMainMenuPage();
			return false;
		case 18:
			drawMainMenuSettings();
			return false;
		case 19:
		case 20:
		case 21: {
			// Maps the slider's 87 pixels from x = 105 to 0 to 128: x = 148 gives 43 * 128 / 87 =
			// 63. Values outside the range, such as 128 at x = 192, are clipped in setMenuVolume.
			const int value = ((mouseX - 105) * 128) / 87;
			if (id == 19)
				setMusicVolume(value);
			else if (id == 20)
				setSpeechVolume(value);
			else
				setSfxVolume(value);
			drawMainMenuSettings();
			return false;
		}
		case 22:
			// Nine pixels for each step from x = 102, so x = 147 gives speed 5. setMenuTextSpeed
			// limits anything past the right end to 9.
			setMenuTextSpeed(mouseX - 102 < -8 ? 0 : (mouseX - 102) / 9);
			drawMainMenuSettings();
			return false;
		case 23:
			toggleTextStatusMode();
			drawMainMenuSettings();
			return false;
		case 24:
			_menuFlag24 = !_menuFlag24;
			drawMainMenuSettings();
			return false;
		case 25:
			if (_game.id == GID_DEMAKE && _guiMenuState == 0) {
				_guiMenuState = 3;
				setUpMainMenuControls();
				redrawMainMenuPage();
			}
			return false;
		default:
			return false;
	}
}

// Whether the wheel turned over the slot list: a row, or panel 26 within the rows' rectangle.
bool QuarnEngine::wheelOverSlotList(int control, int x, int y) const {
	if (control >= 1 && control <= 9)
		return true;
	// A left edge of -1 marks a control that isn't shown, so without rows there is no list to
	// scroll.
	if (control != 26 || _guiControls[1].left == -1 || _guiControls[9].left == -1)
		return false;
	return x >= _guiControls[1].left && y >= _guiControls[1].top && x <= _guiControls[9].right &&
	       y <= _guiControls[9].bottom;
}

// Runs the whole menu: keeps the game's screens, cursor, shake and sound state, loops over input
// until an operation asks to leave or the engine quits, then puts back what a load hasn't
// replaced. Both save/load scripts run while the engine is paused.
void QuarnEngine::showMainMenu() {
	const bool sega = isSega(_game);
	// The game's passcode script readies variable 63 for the main page.
	if (sega)
		runScript(61, false, false, nullptr);
	_menuThumbnail.free();
	// Taken before the menu is drawn, so that the picture shows the game and not the menu.
	Graphics::createScreenThumbnail(_menuThumbnail);

	PauseToken pause = pauseEngine();
	if (VAR_BEFORE_SAVELOAD_SCRIPT != 0xFF && VAR(VAR_BEFORE_SAVELOAD_SCRIPT))
		runScript(VAR(VAR_BEFORE_SAVELOAD_SCRIPT), false, false, nullptr);

	const int32 savedSoundState = _saveSoundState;
	_saveSoundState = 1;
	_savedShakeState = _shakeEnabled;
	setShake(false);
	if (_game.version >= 3 && _game.version <= 6 &&
	    !(_game.version == 3 && _game.platform == Common::kPlatformFMTowns)) {
		// The screens must be copied before openMainMenuPage paints over them;
		// copyScreensBackAfterGui returns them at the end if nothing was loaded.
		copyScreensBeforeGui();
		if (_charset && _charset->_hasMask && _charset->_textScreenID == kRoomScreen && !isLoom4(_game) &&
		    !(_game.version == 5 && _game.platform == Common::kPlatformFMTowns))
			restoreCharsetBg();
	}

	openMainMenuPage();
	saveCursorBeforeMenu();
	_inGuiMenu = true;
	_gameMenuActive = true;
	// Drops the input that opened the menu, which would otherwise count as its first click or key.
	clearInputState();

	bool hasLoaded = false, leave = false;
	while (!leave && !shouldQuit()) {
		waitForTimer(4, true);
		Common::KeyState key;
		bool leftClick = false, rightClick = false;
		// Once a save row is selected, its name editor does the waiting. Otherwise this is a plain
		// wait, with the wheel heard only off the main page.
		if (_guiMenuState == 1 && _selectedSlotControl >= 1) {
			if (handleSaveNameInput(key, leftClick, rightClick))
				break;
		} else {
			waitForMenuInput(key, leftClick, rightClick, _guiMenuState != 0);
		}

		if (leftClick || rightClick || _wheelInput) {
			int control = findGuiControlAt(_mouse.x, _mouse.y);
			const int wheel = _wheelInput;
			if (wheel && !leftClick && !rightClick) {
				// The wheel is turned into a click on an arrow, up for 8 and down for any other
				// value, provided that arrow is shown. The -1 otherwise matches neither branch
				// below.
				const int arrow = wheel == 8 ? 16 : 17;
				control = wheelOverSlotList(control, _mouse.x, _mouse.y) && _guiControls[arrow].left != -1 ? arrow : -1;
			}
			if (_game.version == 6 && _guiMenuState == 0 && leftClick && control >= 19 && control <= 22) {
				// A slider follows the mouse while the button is held. After the release the code
				// below runs the operation once more, so even a click too short for this loop sets
				// a value.
				while ((_leftButtonState & 1) && !shouldQuit()) {
					executeMainMenuOperation(control, _mouse.x, _mouse.y, hasLoaded);
					waitForTimer(4, true);
					parseEvents();
				}
			}
			clearInputState();
			// The Sega CD's controls 1 to 9 are its keypad, not slot rows.
			if (control >= 1 && control <= 9 && !sega) {
				if (_selectedSlotControl >= 1 && _selectedSlotControl <= 9)
					drawGuiControl(_selectedSlotControl, false);
				// Row 1 may be highlighted without being selected, so the lines above wouldn't
				// have cleared it.
				if (isPlainV4(_game))
					drawGuiControl(1, false);
				_selectedSlotControl = control;
				drawGuiControl(control, true);
				drawDirtyScreenParts();
				_system->updateScreen();
				// Clicking a row on the load page loads it at once, except in the plain version-4
				// games, where it only selects the row for OK.
				if (_guiMenuState == 2 && !isPlainV4(_game))
					leave = executeMainMenuOperation(14, _mouse.x, _mouse.y, hasLoaded);
			} else if (control >= 0 && control != 26 && control != 27) {
				drawGuiControl(control, true);
				drawDirtyScreenParts();
				_system->updateScreen();
				// Buttons are shown pressed for 60 ticks before they act. The sliders, 19 to 22,
				// are left out so that they respond without a delay.
				if ((control >= 10 && control <= 18) || control == 23 || control == 24 ||
				    (control == 25 && _game.id == GID_DEMAKE) || sega)
					waitMenuTicks(60);
				drawGuiControl(control, false);
				drawDirtyScreenParts();
				leave = executeMainMenuOperation(control, _mouse.x, _mouse.y, hasLoaded);
			}
		} else {
			clearInputState();
		}

		// A quit requested from outside, such as by closing the window, is put to the player
		// through the Quit operation, which clears the request first. One already confirmed at the
		// prompt isn't asked about again.
		if (!leave && shouldQuit() && !_quitConfirmedByPrompt && !sega) {
			clearInputState();
			bool unused = false;
			executeMainMenuOperation(13, 0, 0, unused);
		}
	}

	_saveSoundState = savedSoundState;
	_inGuiMenu = false;
	_gameMenuActive = false;
	if (_saveLoadFlag == 2)
		_cursorState = (_game.id == GID_MONKEY && _game.platform == Common::kPlatformMacintosh) ? 1 : 0;
	else if (!hasLoaded)
		restoreCursorAfterMenu();

	if (VAR_AFTER_SAVELOAD_SCRIPT != 0xFF && VAR(VAR_AFTER_SAVELOAD_SCRIPT)) {
		const int result = _saveLoadResult;
		// Version 6 gets its script after every visit to the menu, with 0 if nothing was saved or
		// loaded; the others only after a save or a load.
		if (result || _game.version == 6) {
			int args[kNumLocals];
			memset(args, 0, sizeof(args));
			args[0] = result;
			runScript(VAR(VAR_AFTER_SAVELOAD_SCRIPT), false, false, args);
		}
	}
	// Reset so that the next visit doesn't report this one's result again.
	_saveLoadResult = 0;

	if (!hasLoaded) {
		copyScreensBackAfterGui();
		setShake(_savedShakeState);
	} else {
		// After a load or restart the kept copies show the old game, so they are thrown away and
		// the flag is lowered instead of copying them back.
		_guiTextCopy.clear();
		_guiMainCopy.clear();
		_guiVerbCopy.clear();
		_guiScreensCopied = false;
	}
	_menuThumbnail.free();
	pause.clear();
	clearInputState();
	// Marks each control as not shown, the -1 that wheelOverSlotList and the wheel handling test
	// for.
	for (GuiControl &c : _guiControls)
		c.left = -1;
}

} // namespace Quarn

// Input: the backend's events become the engine's input state as they arrive, and once a frame
// that state becomes what the scripts see (the mouse, the frame's input code, the key that the
// hotkeys examine). Also the small blocking wait of the in-engine dialogs and the switch of the
// engine's keymap while text is typed.

#include "backends/keymapper/keymap.h"
#include "backends/keymapper/keymapper.h"
#include "common/debug.h"
#include "common/events.h"
#include "common/system.h"
#include "engines/quarn/input/input_korean.h"
#include "engines/quarn/input/quit_keys.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

namespace {

const int kModifierMask = 0x8F; // the lock bits never count

int modifiers(const Common::KeyState &k) {
	return k.flags & kModifierMask;
}

bool isKeypadDigit(int keycode) {
	return keycode >= Common::KEYCODE_KP0 && keycode <= Common::KEYCODE_KP9;
}

bool isAltKey(int keycode) {
	return keycode == Common::KEYCODE_RALT || keycode == Common::KEYCODE_LALT;
}

bool isAltS(const Common::KeyState &k) {
	return k.keycode == Common::KEYCODE_s && modifiers(k) == Common::KBD_ALT;
}

bool isSegaMonkey(const QuarnEngine &vm) {
	return vm._game.id == GID_MONKEY && vm._game.platform == Common::kPlatformSegaCD;
}

// The game picture sits inside a Macintosh screen taller than twice its height when the menu
// bar's offset is in use.
bool macScreenHasOffset(const QuarnEngine &vm) {
	return vm._macScreen && vm._macScreen->h > 2 * vm._screenHeight;
}

} // namespace

// Empties the queue, so the state covers all that has arrived. Of several keys in one pass the
// last one stays in _keyPressed.
void QuarnEngine::parseEvents() {
	if (!_eventMan)
		return;
	Common::Event event;
	while (_eventMan->pollEvent(event))
		parseEvent(event);
}

// Alt must be the sole modifier. Alt+X quits directly only outside the original interface, which
// handles that key itself in processOriginalGuiKey. Alt+Q works in versions 5 and 6 under either
// interface, HE games excepted.
bool isQuitKey(const QuarnEngine &vm, const Common::KeyState &key) {
	if (modifiers(key) != Common::KBD_ALT)
		return false;
	if (key.keycode == Common::KEYCODE_x)
		return !vm.isUsingOriginalGUI();
	return key.keycode == Common::KEYCODE_q && !vm._game.heversion && (vm._game.version == 5 || vm._game.version == 6);
}

// Asks isQuitKey about made-up key presses, so the answer follows the real test. Versions up to 4
// are added for Alt+X because their original interface quits on it elsewhere.
QuitKeys quitKeys(const QuarnEngine &vm) {
	const auto alt = [&vm](Common::KeyCode code) {
		return isQuitKey(vm, Common::KeyState(code, (uint16)code, Common::KBD_ALT));
	};
	QuitKeys keys;
	keys.altX = alt(Common::KEYCODE_x) || vm._game.version <= 4;
	keys.altQ = alt(Common::KEYCODE_q);
	return keys;
}

// Records events as state for processInput to read later. An event that the Macintosh interface
// takes leaves no trace here.
void QuarnEngine::parseEvent(const Common::Event &event) {
	if (_macGui && _macGui->handleEvent(event))
		return;

	switch (event.type) {
		case Common::EVENT_KEYDOWN: {
			const Common::KeyState &k = event.kbd;
			const int mods = modifiers(k);
			// Alt with a digit asks for a save, Ctrl for a load, and 0 stands for slot 10. The
			// request is only noted. When saving or loading is not possible now, the digit goes on
			// as an ordinary key.
			if (k.keycode >= Common::KEYCODE_0 && k.keycode <= Common::KEYCODE_9 &&
			    ((mods == Common::KBD_ALT && canSaveGameStateCurrently()) ||
			     (mods == Common::KBD_CTRL && canLoadGameStateCurrently()))) {
				_saveLoadSlot = k.keycode - Common::KEYCODE_0;
				if (_saveLoadSlot == 0)
					_saveLoadSlot = 10;
				_saveLoadDescription = Common::String::format("Quicksave %d", _saveLoadSlot);
				_saveTemporaryState = false;
				_saveLoadFlag = mods == Common::KBD_ALT ? 1 : 2;
				break;
			}
			if (mods == Common::KBD_CTRL && (k.keycode == Common::KEYCODE_f || k.keycode == Common::KEYCODE_g)) {
				// Each key flips its own bit, F bit 0 and G bit 1, so the two modes can be on
				// together.
				_fastMode ^= k.keycode == Common::KEYCODE_f ? 1 : 2;
				break;
			}
			if (isQuitKey(*this, k)) {
				quitGame();
				break;
			}
			_keyPressed = k;
			// Keypad digits get the character of the digit: KP0 is 256, and 256 - 208 = 48, which
			// is '0'.
			if (isKeypadDigit(_keyPressed.keycode))
				_keyPressed.ascii = (uint16)(_keyPressed.keycode - 208);
			// The map has a cell per character code; larger codes are not held.
			if (_keyPressed.ascii >= kKeyMapSize)
				debug(1, "_keyPressed > 512 (%d)", _keyPressed.ascii);
			else
				_keyDownMap[_keyPressed.ascii] = true;
			break;
		}
		case Common::EVENT_KEYUP: {
			Common::KeyState k = event.kbd;
			// The same conversion as on key down, so that the release clears the cell that the
			// press set.
			if (isKeypadDigit(k.keycode)) {
				k.ascii = (uint16)(k.keycode - 208);
				k.flags |= Common::KBD_NUM;
			}
			if (k.ascii >= kKeyMapSize) {
				debug(1, "keyPressed > 512 (%d)", k.ascii);
			} else {
				_keyDownMap[k.ascii] = false;
				// If Shift is let go before the letter, the press set 'A' but the release says
				// 'a'. Clearing both keeps the capital from staying held.
				if (k.ascii >= 'a' && k.ascii <= 'z')
					_keyDownMap[k.ascii - 'a' + 'A'] = false;
			}
			break;
		}
		case Common::EVENT_LBUTTONDOWN:
			// Bit 0 means held, bit 1 a click not yet seen. The release clears bit 0 alone, so a
			// press and release within one frame still reach processInput.
			_leftButtonState |= 3;
			break;
		case Common::EVENT_RBUTTONDOWN:
			_rightButtonState |= 3;
			break;
		case Common::EVENT_LBUTTONUP:
			_leftButtonState &= ~1;
			break;
		case Common::EVENT_RBUTTONUP:
			_rightButtonState &= ~1;
			break;
		case Common::EVENT_WHEELUP:
		case Common::EVENT_WHEELDOWN: {
			const bool up = event.type == Common::EVENT_WHEELUP;
			// '6' and '7' are what keyToInputCode gives for up and down on Sega CD, so the wheel
			// acts as those arrows.
			if (isSegaMonkey(*this))
				_keyPressed = Common::KeyState(up ? Common::KEYCODE_6 : Common::KEYCODE_7, up ? '6' : '7');
			if (_gameMenuActive)
				_wheelInput = up ? 8 : 9;
			break;
		}
		case Common::EVENT_QUIT:
		case Common::EVENT_RETURN_TO_LAUNCHER: {
			// Cleared first, so that an earlier click or key cannot answer the prompt.
			clearInputState();
			if (!isUsingOriginalGUI() || _game.platform == Common::kPlatformNES ||
			    _game.platform == Common::kPlatformSegaCD)
				break;
			// A confirmed prompt, or the game's own menu, lets the request go on.
			if (_quitConfirmedByPrompt || _gameMenuActive)
				break;
			const bool toLauncher = event.type == Common::EVENT_RETURN_TO_LAUNCHER;
			if (_eventMan) {
				// The request is withdrawn before the player is asked. Left standing, it would
				// make shouldQuit true and end the game whatever the answer.
				_eventMan->resetQuit();
				_eventMan->resetReturnToLauncher();
			}
			// With a banner up no prompt is opened. The flag ends the wait in waitForGuiInput,
			// which then posts the quit again.
			if (_bannerShowing)
				_quitDuringBanner = true;
			else if (_macGui)
				_macGui->runQuitDialog(toLauncher);
			else
				queryQuitPrompt(toLauncher);
			break;
		}
		case Common::EVENT_MAINMENU:
			if (isUsingOriginalGUI() && _gameMenuActive)
				openMainMenuDialog();
			break;
		case Common::EVENT_CUSTOM_ENGINE_ACTION_START:
		case Common::EVENT_CUSTOM_ENGINE_ACTION_END:
			if (event.customType >= (uint32)kQuarnActionCount)
				debug(1, "customType >= kQuarnActionCount (%d)", (int)event.customType);
			else
				_actionHeld[event.customType] = event.type == Common::EVENT_CUSTOM_ENGINE_ACTION_START;
			break;
		default:
			break;
	}

	// Button presses update the position too, so a click counts where it happened even if no move
	// came before it.
	if (event.type != Common::EVENT_MOUSEMOVE && event.type != Common::EVENT_LBUTTONDOWN &&
	    event.type != Common::EVENT_RBUTTONDOWN)
		return;

	int x = event.mouse.x, y = event.mouse.y;
	if (_renderMode == Common::kRenderHercA || _renderMode == Common::kRenderHercG) {
		// The picture is doubled and centred in the Hercules width of 720. At a width of 320, x 40
		// becomes 0 and 679 becomes 319; the margins fall outside and are clipped in processInput.
		x = (x + _screenWidth - 360) / 2;
		if (_game.version >= 3) {
			y = y * 4 / 7;
		} else {
			// Only the room is doubled in height. With tops at 16 and 144, y 116 becomes 66, while
			// from 272 on the line is moved up by 128, so 272 becomes 144 and the two parts meet.
			const int mainTop = _virtscr[kRoomScreen].top;
			const int verbTop = _virtscr[kLowerBand].top;
			if (y > mainTop && y < 2 * verbTop - mainTop)
				y = mainTop + (y - mainTop) / 2;
			else if (y >= 2 * verbTop - mainTop)
				y -= verbTop - mainTop;
		}
	} else if (_textSurfaceMultiplier == 2 || _macScreen || _renderMode == Common::kRenderCGA_BW ||
	           (_renderMode == Common::kRenderEGA && _supportsEGADithering)) {
		x /= 2;
		y /= 2;
	}
	// Subtracted after the halving, so the offset counts in game pixels.
	if (macScreenHasOffset(*this))
		y -= _macScreenDrawOffset;
	_mouse = Common::Point((int16)x, (int16)y);
}

void QuarnEngine::clearInputState() {
	// The held bits stay, since the button may still be down; just the unseen clicks are dropped.
	_leftButtonState &= ~2;
	_rightButtonState &= ~2;
	_keyPressed.reset();
	_inputCode = 0;
	_wheelInput = 0;
}

// Runs once a frame: clips the mouse, turns clicks into an input code or Escape, and passes the
// key to processKeyboard.
void QuarnEngine::processInput() {
	Common::KeyState key = _keyPressed;
	// Emptied at once, so the key acts in one frame and a wait opened by a hotkey does not see it
	// again.
	_keyPressed.reset();

	// Clipped before updateVirtualMouse, which works from these values.
	_mouse.x = (int16)CLIP<int>(_mouse.x, 0, _screenWidth - 1);
	_mouse.y = (int16)CLIP<int>(_mouse.y, 0, _screenHeight - 1);
	updateVirtualMouse();

	_inputCode = 0;
	const bool left = (_leftButtonState & 2) != 0, right = (_rightButtonState & 2) != 0;
	const bool oldLoom = _game.id == GID_LOOM && _game.version <= 3;
	bool escape = false;
	// Both buttons together mean Escape, except in Loom up to version 3, where they count as a
	// left click. The right button alone is also Escape in games before version 4, other than
	// Loom.
	if (left && right) {
		if (oldLoom)
			_inputCode = 0x8000;
		else
			escape = true;
	} else if (left) {
		_inputCode = 0x8000;
	} else if (right) {
		if (_game.version >= 4 || _game.id == GID_LOOM)
			_inputCode = 0x4000;
		else
			escape = true;
	}
	if (escape)
		key = Common::KeyState(Common::KEYCODE_ESCAPE, 27);

	if (_game.version >= 6) {
		VAR(VAR_LEFTBTN_HOLD) = _leftButtonState & 1;
		VAR(VAR_RIGHTBTN_HOLD) = _rightButtonState & 1;
	}

	// The clicks are used up here, before processKeyboard, or a dialog opened there would take
	// them for its own.
	_leftButtonState &= ~2;
	_rightButtonState &= ~2;

	if (_game.id == GID_DEMAKE && _mainMenuRequest == 1) {
		if (isUsingOriginalGUI()) {
			_mainMenuRequest = 2;
			showMainMenu();
		}
		// The key of this frame is dropped along with the request.
		_mainMenuRequest = 0;
		return;
	}

	// A key without a character code stops here, so even a function key needs a nonzero one to
	// work as a hotkey.
	if (key.ascii || escape)
		processKeyboard(key);
}

// Changes screen to room coordinates. With a scroll of 80, a room top of 16 and a height of 128,
// point (10, 143) becomes (90, 127); at y 144 the mouse is below the room and y is -1.
void QuarnEngine::updateVirtualMouse() {
	const VirtScreen &main = _virtscr[kRoomScreen];
	_virtualMouse.x = (int16)(_mouse.x + main.scrollX);
	if (_mouse.y >= main.top && _mouse.y < main.top + main.h)
		_virtualMouse.y = (int16)(_mouse.y - main.top);
	else
		_virtualMouse.y = -1;
}

// Blocks until input, a quit or the time limit; 0 and -1 mean no limit. The outputs may be null
// and hold the state of the last step.
void QuarnEngine::waitForGuiInput(int timeLimit, Common::KeyState *key, bool *leftClick, bool *rightClick, bool wheel) {
	const bool limited = timeLimit != 0 && timeLimit != -1;
	const bool animates = _game.version <= 6 && (limited || _game.version >= 3);
	const uint32 start = _system->getMillis();
	bool quitSeen = false;

	auto clicked = [&]() { return (_leftButtonState & 2) || (_rightButtonState & 2); };
	auto step = [&]() {
		waitForTimer(4, true);
		if (animates) {
			// The count runs from 0 to 16, so the cursor changes on each 17th step.
			if (_guiCursorStep >= 16) {
				animateCursor();
				_guiCursorStep = 0;
			} else {
				++_guiCursorStep;
			}
		}
		if (key)
			*key = _keyPressed;
		if (leftClick)
			*leftClick = (_leftButtonState & 2) != 0;
		if (rightClick)
			*rightClick = (_rightButtonState & 2) != 0;
	};

	if (limited) {
		// The limit counts in units of four timer ticks: at 240 ticks a second, 60 lasts one
		// second.
		while (timeLimit > getTimerFrequency() * (double)(_system->getMillis() - start) * 0.25 / 1000.0) {
			step();
			const Common::KeyState &k = _keyPressed;
			if ((k.keycode != 0 && !isAltKey(k.keycode) && !isAltS(k)) || clicked() || (wheel && _wheelInput) ||
			    shouldQuit())
				break;
			if (_quitDuringBanner) {
				quitSeen = true;
				break;
			}
		}
	} else {
		// A click already pending ends this wait before its first step, leaving the outputs
		// unwritten. Unlike the timed wait, this one also ignores the arrows and all the modifier
		// keys from right Shift to left Alt.
		while (!clicked() && !(wheel && _wheelInput)) {
			step();
			if (shouldQuit())
				break;
			if (_quitDuringBanner) {
				quitSeen = true;
				break;
			}
			const int code = _keyPressed.keycode;
			const bool cursorKey = code >= Common::KEYCODE_UP && code <= Common::KEYCODE_LEFT;
			const bool modifierKey = code >= Common::KEYCODE_RSHIFT && code <= Common::KEYCODE_LALT;
			if (code != 0 && !cursorKey && !modifierKey && !isAltS(_keyPressed))
				break;
		}
	}

	if (quitSeen) {
		// Cleared before the event is posted, or the next wait would end at once.
		_quitDuringBanner = false;
		if (_eventMan) {
			Common::Event quit;
			quit.type = Common::EVENT_QUIT;
			_eventMan->pushEvent(quit);
		}
	}
}

// With the keymap off, typed keys are not turned into engine actions. It has to be paired with
// enableEngineKeymap, which undoes both steps.
void QuarnEngine::disableEngineKeymap() {
	Common::Keymapper *keymapper = _eventMan ? _eventMan->getKeymapper() : nullptr;
	if (keymapper && keymapper->getKeymap("engine-default"))
		keymapper->getKeymap("engine-default")->setEnabled(false);
	_system->setFeatureState(OSystem::kFeatureVirtualKeyboard, true);
}

void QuarnEngine::enableEngineKeymap() {
	Common::Keymapper *keymapper = _eventMan ? _eventMan->getKeymapper() : nullptr;
	if (keymapper && keymapper->getKeymap("engine-default"))
		keymapper->getKeymap("engine-default")->setEnabled(true);
	_system->setFeatureState(OSystem::kFeatureVirtualKeyboard, false);
}

int QuarnEngine::getKoreanGlyphIndex(int lead, int trail) {
	// Each of the 25 lead bytes has 94 trail bytes, so the table needs 2350 entries: B0 A1 reads
	// entry 0, B1 A1 entry 94. Any other pair gives 0, which guards the table's bounds.
	if (lead < 0xB0 || lead > 0xC8 || trail < 0xA1 || trail > 0xFE)
		return 0;
	return kKoreanFinalConsonants[(lead - 0xB0) * 94 + trail - 0xA1];
}

} // namespace Quarn

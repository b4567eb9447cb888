#ifndef ENGINES_QUARN_INPUT_INPUT_STATE_H
#define ENGINES_QUARN_INPUT_INPUT_STATE_H

// The input's state: the mouse, the keys and buttons held, the frame's input code, the verbs
// and the replay of recorded input. The engine object derives from it, so its members keep
// their names there.

#include "common/array.h"
#include "common/keyboard.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/str.h"
#include "engines/quarn/input/input_playback.h"
#include "engines/quarn/input/verbs.h"

namespace Quarn {

struct InputState {
	// The engine's hotkeys' switches (hotkeys.cpp).
	bool _snapScroll = false;
	// The switches of the versions-0-to-2 interface that nothing else reads.
	bool _mouseSwitch = true, _joystickSwitch = true;
	// The replay of recorded input (input_playback.cpp).
	using Playback = InputPlayback;
	Playback _playback;
	// Mouse, keys and buttons (input.cpp).
	enum { kKeyMapSize = 512, kQuarnActionCount = 14 };
	Common::Point _mouse;
	Common::Point _virtualMouse;  // y -1 outside the main screen
	Common::KeyState _keyPressed; // the last key not yet processed
	bool _keyDownMap[kKeyMapSize] = {};
	bool _actionHeld[kQuarnActionCount] = {};
	byte _leftButtonState = 0, _rightButtonState = 0; // bit 0 held, bit 1 clicked since the last frame
	uint16 _inputCode = 0;                            // 0 none, 1 to 511 a key, 0x8000 left click, 0x4000 right click
	int32 _wheelInput = 0;                            // 8 up, 9 down
	bool _bannerShowing = false;
	bool _quitDuringBanner = false;
	bool _quitConfirmedByPrompt = false;
	bool _gameMenuActive = false;
	int _guiCursorStep = 0; // the steps of waitForGuiInput since the cursor last animated
	Common::String _saveLoadDescription;
	// Verbs (verbs.cpp).
	Common::Array<VerbSlot> _verbs;
	int16 _verbMouseOver = 0;
	int8 _userPut = 0;
	uint16 _userState = 0; // versions 0 to 2: bit 0x40 inventory shown, 0x80 verbs shown
	Common::ScopedPtr<VerbCanvas> _verbCanvas;
};

} // namespace Quarn

#endif

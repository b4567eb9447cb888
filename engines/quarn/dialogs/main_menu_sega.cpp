// The Sega CD release's menu: no saves, a four-digit passcode that the game's script 61 checks,
// a restart question and the text speed.

#include "common/config-manager.h"
#include "common/system.h"
#include "engines/quarn/dialogs/gui_strings.h"
#include "engines/quarn/quarn.h"
#include "graphics/cursorman.h"

#include <cstdlib>
#include <cstring>

namespace Quarn {

namespace {

// Page numbers of the passcode menu.
enum { kSegaMain = 0, kSegaPasscode = 2, kSegaRestart = 3, kSegaConfirm = 4, kSegaWrong = 5 };

// _segaPasscodeInput has five bytes, these digits and the end mark. A larger count needs a larger
// buffer there and a wider "%04d" where the code is shown.
const int kPasscodeDigits = 4;
// The game keeps the passcode of its current state here.
const int kPasscodeVar = 63;

// Without variables, or with too few of them, the passcode reads as 0.
int32 passcodeOf(const int32 *vars, int count) {
	return vars && kPasscodeVar < count ? vars[kPasscodeVar] : 0;
}

} // namespace

void QuarnEngine::drawMainMenuControlsSegaCD() {
	const int n = menuCentre();
	const bool japanese = _language == Common::kLangJapanese;
	const int text = getBannerColor(2);
	// The panel, 26, comes first because the three buttons lie on top of it.
	for (int id : {26, 11, 12, 13})
		drawGuiControl(id, false);
	drawGuiText(getGUIString(0).c_str(), nullptr, japanese ? 38 : 24, n - 52, text, false);
	drawGuiText(getGUIString(56).c_str(), nullptr, japanese ? 128 : 137, n - 52, text, false);
	const int code = passcodeOf(_quarnVars, _numVariables);
	// Leading zeros are kept: a code of 42 is shown as 0042.
	drawGuiText(Common::String::format("%04d", code).c_str(), nullptr, 184, n - 34, text, false);
	// The confirm page must keep the digits, since its question and checkSegaPasscode both read
	// them.
	if (_guiMenuState != kSegaPasscode && _guiMenuState != kSegaConfirm)
		memset(_segaPasscodeInput, 0, sizeof(_segaPasscodeInput));

	switch (_guiMenuState) {
		case kSegaMain:
			for (int id : {22, 16, 17})
				drawGuiControl(id, false);
			break;
		case kSegaPasscode:
			for (int id = 1; id <= 10; ++id)
				drawGuiControl(id, false);
			for (int id : {23, 14, 15})
				drawGuiControl(id, false);
			drawGuiText(getGUIString(57).c_str(), nullptr, japanese ? 166 : 146, n - 18, text, false);
			break;
		case kSegaRestart:
			drawGuiControl(14, false);
			drawGuiControl(15, false);
			drawGuiText(getGUIString(61).c_str(), nullptr, japanese ? 163 : 151, n + 4, text, false);
			break;
		case kSegaConfirm:
			drawGuiControl(14, false);
			drawGuiControl(15, false);
			drawGuiText(formatGuiText(getGUIString(58).c_str(), {atoi(_segaPasscodeInput)}).c_str(), nullptr,
			            japanese ? 129 : 135, n + 4, text, false);
			break;
		case kSegaWrong:
			drawGuiText(getGUIString(59).c_str(), nullptr, japanese ? 152 : 141, n + 28, text, false);
			break;
		default:
			break;
	}
	drawDirtyScreenParts();
	_system->updateScreen();
}

void QuarnEngine::drawMainMenuSettingsSegaCD() {
	const int n = menuCentre();
	const bool japanese = _language == Common::kLangJapanese;
	const int text = getBannerColor(2);
	if (_guiMenuState == kSegaMain) {
		char bar[11];
		memset(bar, ':', 10);
		bar[10] = 0;
		if (VAR_CHARINC != 0xFF)
			bar[9 - CLIP(VAR(VAR_CHARINC), 0, 9)] = ';';
		// Laying out the page resets this label to a blank, so the bar is written again before
		// each draw.
		_guiControls[22].label = bar;
		drawGuiControl(22, false);
		drawGuiText(getGUIString(37).c_str(), nullptr, japanese ? 118 : 167, n, text, false);
		drawGuiText(getGUIString(60).c_str(), nullptr, japanese ? 151 : 158, n + 37, text, false);
	} else if (_guiMenuState == kSegaPasscode) {
		const int frame = getBannerColor(17);
		drawLine(155, n + 15, 191, n + 15, frame);
		drawLine(155, n + 28, 191, n + 28, frame);
		drawLine(155, n + 15, 155, n + 28, frame);
		drawLine(191, n + 15, 191, n + 28, frame);
		drawGuiText(_segaPasscodeInput, nullptr, 157, n + 16, text, false);
	}
	drawDirtyScreenParts();
	_system->updateScreen();
}

bool QuarnEngine::checkSegaPasscode() {
	// The code goes to script 61 both as boot parameter and as first argument. The script then
	// runs a second time with argument 0, and only after that is the boot parameter compared with
	// the passcode variable. Both runs must end before the parameter is cleared.
	_bootParam = atoi(_segaPasscodeInput);
	int args[kNumLocals];
	memset(args, 0, sizeof(args));
	args[0] = _bootParam;
	runScript(61, false, false, args);
	args[0] = 0;
	runScript(61, false, false, args);
	const bool accepted = _bootParam == passcodeOf(_quarnVars, _numVariables);
	_bootParam = 0;
	return accepted;
}

bool QuarnEngine::executeMainMenuOperationSegaCD(int id, int mouseX, int mouseY, bool &hasLoaded) {
	(void)mouseY;
	// The state is set before the layout, which reads it. Nothing is drawn; callers that return
	// early draw the page themselves.
	auto toPage = [&](int page) {
		_guiMenuState = page;
		setUpMainMenuControls();
	};
	const int speed = _defaultTextSpeed;
	switch (id) {
		case 1:
		case 2:
		case 3:
		case 4:
		case 5:
		case 6:
		case 7:
		case 8:
		case 9:
		case 10: {
			const size_t len = strlen(_segaPasscodeInput);
			if (_guiMenuState != kSegaPasscode || len >= (size_t)kPasscodeDigits)
				break;
			// No end mark is written: the bytes after the text are already 0, because the buffer
			// is cleared whole and deleting puts a 0 back.
			_segaPasscodeInput[len] = id == 10 ? '0' : (char)('0' + id);
			if (len + 1 == (size_t)kPasscodeDigits) {
				// Drawn before the wait so that the fourth digit is seen for two seconds before
				// the question replaces the keypad.
				drawMainMenuSettingsSegaCD();
				waitMenuTicks(120);
				toPage(kSegaConfirm);
			}
			break;
		}
		case 23: {
			const size_t len = strlen(_segaPasscodeInput);
			if (len)
				_segaPasscodeInput[len - 1] = 0;
			break;
		}
		case 11:
			toPage(kSegaPasscode);
			break;
		// Leaves the menu with hasLoaded untouched, so the running game goes on.
		case 12:
			return true;
		case 13:
			toPage(kSegaRestart);
			drawMainMenuControlsSegaCD();
			return false;
		case 14:
			if (_guiMenuState == kSegaRestart) {
				_cursorState = 0;
				CursorMan.showMouse(false);
				hasLoaded = true;
				restart();
				return true;
			}
			if (_guiMenuState == kSegaConfirm) {
				if (checkSegaPasscode()) {
					hasLoaded = true;
					return true;
				}
				// The refusal stands for 420 ticks, seven seconds, and then the main page returns.
				// Drawing the refusal page also empties the typed code.
				toPage(kSegaWrong);
				drawMainMenuControlsSegaCD();
				drawMainMenuSettingsSegaCD();
				waitMenuTicks(420);
				toPage(kSegaMain);
				drawMainMenuControlsSegaCD();
				return false;
			}
			break;
		case 15:
			toPage(kSegaMain);
			break;
		case 16:
			if (_guiMenuState == kSegaMain)
				setMenuTextSpeed(speed > 10 ? 9 : speed - 1);
			break;
		case 17:
			if (_guiMenuState == kSegaMain)
				setMenuTextSpeed(speed + 1);
			break;
		case 22:
			// Nine columns make one step: column 200 gives 50 / 9 = 5, and the slider's ends, 152
			// and 235, give 0 and 9.
			setMenuTextSpeed(mouseX < 142 ? 0 : (mouseX - 150) / 9);
			drawMainMenuSettingsSegaCD();
			break;
		default:
			return false;
	}
	// Cases that break rather than return come here and have the current page drawn anew.
	drawMainMenuControlsSegaCD();
	drawMainMenuSettingsSegaCD();
	return false;
}

} // namespace Quarn

// The transient dialogs the hotkeys open: the value bar and the text mode switch. Each closes
// itself 1500 ms after its last change.

#include "common/system.h"
#include "common/translation.h"
#include "engines/quarn/dialogs/dialogs.h"
#include "engines/quarn/quarn.h"
#include "gui/gui-manager.h"
#include "gui/widget.h"

namespace Quarn {

namespace {
const uint32 kTransientMillis = 1500;
} // namespace

// Raising the maximum to at least the minimum keeps the range valid: 5 to 3 becomes 5 to 5. The
// value is clipped against both members, so the class must declare them ahead of it.
ValueDisplayDialog::ValueDisplayDialog(const Common::U32String &caption, int minValue, int maxValue, int value,
                                       uint16 raiseKey, uint16 lowerKey)
    : GUI::Dialog(0, 0, 0, 0), _caption(caption), _min(minValue), _max(MAX(minValue, maxValue)), _raiseKey(raiseKey),
      _lowerKey(lowerKey), _barWidth(0), _value(CLIP(value, _min, _max)), _closeTime(0) {}

// True means the key belongs to the bar, even at a limit where the value stays put; false makes
// the caller close the dialog.
bool ValueDisplayDialog::handleKey(uint16 ascii) {
	if (ascii == _raiseKey && _value < _max)
		++_value;
	else if (ascii == _lowerKey && _value > _min)
		--_value;
	else if (ascii != _raiseKey && ascii != _lowerKey)
		return false;
	return true;
}

int ValueDisplayDialog::filledWidth() const {
	// An empty range shows a full bar.
	if (_max == _min)
		return _barWidth;
	// Multiplying before dividing keeps the fraction: a 100-pixel bar at 64 in a range of 0 to 256
	// fills 25 pixels.
	return _barWidth * (_value - _min) / (_max - _min);
}

// With no window to draw in, the answer is the unchanged value.
int ValueDisplayDialog::runModal() {
	if (!GUI::GuiManager::windowAvailable())
		return _value;
	return GUI::Dialog::runModal();
}

void ValueDisplayDialog::reflowLayout() {
	const int overlayW = g_system->getOverlayWidth(), overlayH = g_system->getOverlayHeight();
	// The bar scales with the overlay: 100 pixels at a width of 640, 50 at 320.
	_barWidth = overlayW * 100 / 640;
	const int width = g_gui.getStringWidth(_caption) + _barWidth + 16;
	const int height = g_gui.getFontHeight() + 8;
	_w = (uint16)width;
	_h = (uint16)height;
	_x = (int16)((overlayW - width) / 2);
	_y = (int16)((overlayH - height) / 2);
}

void ValueDisplayDialog::open() {
	GUI::Dialog::open();
	// Set at once, so that closing without a key press still returns the current value.
	setResult(_value);
	_closeTime = GUI::GuiManager::getMillis() + kTransientMillis;
}

void ValueDisplayDialog::drawDialog(GUI::DrawLayer layer, bool resetClip) {
	GUI::Dialog::drawDialog(layer, resetClip);
	GUI::ThemeEngine *theme = g_gui.theme();
	if (!_visible || !theme)
		return;
	// The layout's 16 spare pixels leave the caption 8 more than its text and a margin of 4 on
	// either side, so the slider gets exactly the bar width.
	const int captionW = _w - 8 - _barWidth;
	const int fontH = g_gui.getFontHeight();
	theme->drawText(Common::Rect(_x + 4, _y + 4, _x + 4 + captionW, _y + 4 + fontH), _caption,
	                GUI::ThemeEngine::kStateEnabled, Graphics::kTextAlignCenter, GUI::ThemeEngine::kTextInversionNone,
	                0, true);
	theme->drawSlider(Common::Rect(_x + captionW + 4, _y + 4, _x + _w - 4, _y + _h - 4), filledWidth(),
	                  GUI::ThemeEngine::kStateEnabled, false);
}

void ValueDisplayDialog::handleTickle() {
	if (GUI::GuiManager::getMillis() > _closeTime)
		close();
}

void ValueDisplayDialog::handleMouseDown(int, int, int, int) {
	close();
}

void ValueDisplayDialog::handleKeyDown(Common::KeyState state) {
	if (!handleKey(state.ascii)) {
		close();
		return;
	}
	setResult(_value);
	_closeTime = GUI::GuiManager::getMillis() + kTransientMillis;
	g_gui.scheduleTopDialogRedraw();
}

SubtitleSettingsDialog::SubtitleSettingsDialog(QuarnEngine *vm, int mode)
    : InfoDialog(vm, Common::U32String()), _mode(CLIP(mode, 0, 2)), _closeTime(0) {}

// Steps 0, 1, 2 and back to 0, and restarts the timer. The new text may differ in width, so an
// open dialog needs a new layout afterwards.
void SubtitleSettingsDialog::cycleValue() {
	_mode = _mode == 2 ? 0 : _mode + 1;
	if (_mode == 1 && g_system->getOverlayWidth() <= 320)
		setInfoText(_c("Speech & Subs", "lowres"));
	else if (_mode == 1)
		setInfoText(_("Speech and Subtitles"));
	else
		setInfoText(_mode == 0 ? _("Speech Only") : _("Subtitles Only"));
	_closeTime = GUI::GuiManager::getMillis() + kTransientMillis;
}

// Gives the mode that opening the dialog and leaving it alone would give, without showing it.
int SubtitleSettingsDialog::answerUnseen() {
	cycleValue();
	return _mode;
}

void SubtitleSettingsDialog::open() {
	// Opening already advances the mode: started with 2, the dialog shows "Speech Only" and
	// returns 0 unless cycled further.
	cycleValue();
	InfoDialog::open();
	setResult(_mode);
}

void SubtitleSettingsDialog::handleTickle() {
	GUI::Dialog::handleTickle();
	if (GUI::GuiManager::getMillis() > _closeTime)
		close();
}

void SubtitleSettingsDialog::handleMouseDown(int, int, int, int) {
	close();
}

void SubtitleSettingsDialog::handleKeyDown(Common::KeyState state) {
	if (quitOnQuitKey(_vm, state))
		return;
	// Within the mask Ctrl must be the sole flag; flags outside it are ignored. Any other key
	// closes the dialog and keeps the last mode.
	if (state.keycode == Common::KEYCODE_t && (state.flags & 0x8F) == Common::KBD_CTRL) {
		cycleValue();
		reflowLayout();
		setResult(_mode);
		g_gui.scheduleTopDialogRedraw();
	} else {
		close();
	}
}

} // namespace Quarn

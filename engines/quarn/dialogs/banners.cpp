// The small dialogs of the games' own interfaces that the hotkeys open, in the least form the
// engine core needs until the engine's dialogs are built: nothing is drawn and each run is
// recorded.

#include "engines/quarn/dialogs/dialogs.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

void QuarnEngine::showDraftsInventory() {
	_noteCall("menus.showDraftsInventory");
}

ValueDisplayDialog::ValueDisplayDialog(QuarnEngine *vm, const char *label, int minValue, int maxValue, int value,
                                       uint16 increaseKey, uint16 decreaseKey)
    : _vm(vm), _label(label), _min(minValue), _max(maxValue), _value(CLIP(value, minValue, maxValue)),
      _increaseKey(increaseKey), _decreaseKey(decreaseKey) {}

void ValueDisplayDialog::handleKey(uint16 ascii) {
	if (ascii == _increaseKey)
		_value = MIN(_value + 1, _max);
	else if (ascii == _decreaseKey)
		_value = MAX(_value - 1, _min);
}

int ValueDisplayDialog::runModal() {
	_vm->_noteCall("menus.valueDisplayDialog", {_value});
	return _value;
}

int SubtitleSettingsDialog::runModal() {
	_vm->_noteCall("menus.subtitleSettingsDialog", {_mode});
	return _mode;
}

} // namespace Quarn

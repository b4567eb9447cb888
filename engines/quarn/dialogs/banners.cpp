// The banners, prompts and small dialogs of the games' own interfaces that the hotkeys show, in
// the least form the engine core needs until the in-game menus are built: nothing is drawn,
// each call is recorded, the texts are empty and a prompt is answered by its responder (none:
// nothing was typed).

#include "common/str.h"
#include "engines/quarn/dialogs/dialogs.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/quarn.h"

#include <cstdarg>
#include <cstdio>

namespace Quarn {

namespace {

QuarnEngine::BannerTextResponder g_bannerTextResponder = nullptr;

} // namespace

Common::String QuarnEngine::getGUIString(int id) {
	_noteCall("menus.getGUIString", {id});
	return Common::String();
}

Common::String QuarnEngine::getSliderString(int id, int value) {
	_noteCall("menus.getSliderString", {id, value});
	return Common::String();
}

void QuarnEngine::showBannerAndPause(int bannerId, int32 waitTime, const char *msg, ...) {
	char text[1024];
	va_list args;
	va_start(args, msg);
	vsnprintf(text, sizeof(text), msg, args);
	va_end(args);
	_lastBannerText = text;
	_noteCall("menus.showBannerAndPause", {bannerId, (int)waitTime});
}

void QuarnEngine::showOldStyleBannerAndPause(const char *msg, int color, int32 waitTime) {
	_lastBannerText = msg;
	_noteCall("menus.showOldStyleBannerAndPause", {color, (int)waitTime});
}

void QuarnEngine::showBannerV2(const char *msg, int color, int32 waitTime, bool wait) {
	_lastBannerText = msg;
	_noteCall("menus.showBannerV2", {color, (int)waitTime, wait ? 1 : 0});
}

void QuarnEngine::clearBanner() {
	_noteCall("menus.clearBanner");
}

bool QuarnEngine::queryTextInBanner(const char *prompt, Common::String &text, int maxLength) {
	_lastBannerText = prompt;
	_noteCall("menus.queryTextInBanner", {maxLength});
	text.clear();
	if (g_bannerTextResponder && g_bannerTextResponder(prompt, text) && (int)text.size() > maxLength)
		text = Common::String(text.c_str(), (uint32)maxLength);
	return !text.empty();
}

QuarnEngine::BannerTextResponder QuarnEngine::setBannerTextResponder(BannerTextResponder responder) {
	BannerTextResponder previous = g_bannerTextResponder;
	g_bannerTextResponder = responder;
	return previous;
}

void QuarnEngine::queryRestartPrompt() {
	_noteCall("menus.queryRestartPrompt");
}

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

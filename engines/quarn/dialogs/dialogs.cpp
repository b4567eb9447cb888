// The engine's message boxes from a format, how the engine runs its pause, information and
// confirmation dialogs, and the code page the game's texts are shown in.

#include "engines/quarn/dialogs/dialogs.h"

#include "common/events.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "engines/quarn/quarn.h"
#include "gui/message.h"

#include <cstdarg>
#include <cstdio>

namespace Quarn {

namespace {

// The text of a message box, cut at 1023 characters.
Common::U32String formatMessage(const char *format, va_list args) {
	char text[1024];
	vsnprintf(text, sizeof(text), format, args);
	return Common::String(text).decode();
}

// The engine's message boxes end the program on its quit keys, as its own dialogs do; a box
// left that way has no button chosen (-1), so that a question is not answered yes.
class QuitKeyMessageDialog : public GUI::MessageDialog {
public:
	QuitKeyMessageDialog(const QuarnEngine &vm, const Common::U32String &text) : GUI::MessageDialog(text), _vm(vm) {}
	QuitKeyMessageDialog(const QuarnEngine &vm, const Common::U32String &text, const Common::U32String &defaultButton,
	                     const Common::Array<Common::U32String> &others)
	    : GUI::MessageDialog(text, defaultButton, others), _vm(vm) {}

	void handleKeyDown(Common::KeyState state) override {
		if (quitOnQuitKey(&_vm, state))
			setResult(-1);
		else
			GUI::MessageDialog::handleKeyDown(state);
	}

private:
	const QuarnEngine &_vm;
};

// A message box with two buttons, run through the engine; the box's answer.
int runMessageBox(QuarnEngine &vm, const Common::U32String &text, const Common::U32String &defaultButton,
                  const Common::U32String &otherButton) {
	Common::Array<Common::U32String> others;
	others.push_back(otherButton);
	QuitKeyMessageDialog dialog(vm, text, defaultButton, others);
	return vm.runDialog(dialog);
}

} // namespace

int QuarnEngine::showMessageDialog(const Common::U32String &message) {
	_lastMessageDialogText = message;
	QuitKeyMessageDialog dialog(*this, message);
	return runDialog(dialog);
}

void QuarnEngine::pauseGame() {
	if (!_pauseDialog)
		_pauseDialog = new PauseDialog(this);
	runDialog(*_pauseDialog);
}

int QuarnEngine::showInfoDialog(const Common::U32String &text) {
	if (!_infoDialog)
		_infoDialog = new InfoDialog(this, text);
	else
		_infoDialog->setInfoText(text);
	return runDialog(*_infoDialog);
}

void QuarnEngine::confirmExitDialog() {
	ConfirmDialog dialog(this, 6);
	if (runDialog(dialog) == 1)
		quitGame();
}

void QuarnEngine::confirmRestartDialog() {
	ConfirmDialog dialog(this, 5);
	if (runDialog(dialog) == 1)
		restart();
}

int QuarnEngine::displayMessage(const char *format, ...) {
	va_list args;
	va_start(args, format);
	QuitKeyMessageDialog dialog(*this, formatMessage(format, args));
	va_end(args);
	return runDialog(dialog);
}

bool QuarnEngine::displayMessageYesNo(const char *format, ...) {
	va_list args;
	va_start(args, format);
	const Common::U32String text = formatMessage(format, args);
	va_end(args);
	return runMessageBox(*this, text, _("Yes"), _("No")) == 0;
}

bool QuarnEngine::displayMessageOKQuit(const char *format, ...) {
	va_list args;
	va_start(args, format);
	const Common::U32String text = formatMessage(format, args);
	va_end(args);
	return runMessageBox(*this, text, _("OK"), _("Quit")) == 0;
}

Common::CodePage QuarnEngine::getDialogCodePage() const {
	switch (_language) {
		case Common::kLangHebrew:
			return (_game.id == GID_LOOM || _game.id == GID_ZAK) ? Common::kDos862 : Common::kWindows1255;
		case Common::kLangJapanese:
			return Common::kWindows932;
		case Common::kLangKorean:
			return Common::kWindows949;
		case Common::kLangRussian:
			return Common::kDos866;
		case Common::kLangChineseSimplified:
			return Common::kWindows936;
		case Common::kLangChineseTraditional:
			return Common::kWindows950;
		default:
			return Common::kDos850;
	}
}

void QuarnEngine::carryOutQuitRequest(bool toLauncher) {
	_quitConfirmedByPrompt = true;
	if (!toLauncher) {
		quitGame();
		return;
	}
	if (_eventMan) {
		Common::Event event;
		event.type = Common::EVENT_RETURN_TO_LAUNCHER;
		_eventMan->pushEvent(event);
	}
}

} // namespace Quarn

// The engine's one-line message boxes: information, pause, yes/no and IQ points, and the
// FM-Towns Loom proficiency choice.

#include "common/events.h"
#include "common/language.h"
#include "common/system.h"
#include "common/translation.h"
#include "engines/quarn/dialogs/dialogs.h"
#include "engines/quarn/input/quit_keys.h"
#include "engines/quarn/quarn.h"
#include "gui/gui-manager.h"
#include "gui/widget.h"

namespace Quarn {

namespace {

// Shows small modal boxes and turns a key or click into their answer. An InfoDialog keeps its
// message, sizes itself around that one line when it is laid out, and closes on a click or key;
// the dialogs derived from it mainly change which keys count. The information, pause and confirm
// boxes offer a key to quitOnQuitKey before reading it as an answer. Where no window is available,
// runModal answers at once instead of waiting. The Loom choice stands apart: it has buttons placed
// by a named layout and keeps its answer in _difficulty.
bool usesExtraFont(Common::Language language) {
	return language == Common::kLangJapanese || language == Common::kLangKorean ||
	       language == Common::kLangChineseSimplified || language == Common::kLangChineseTraditional;
}

// Strips white space from both ends and keeps what lies inside. For a text of blanks alone begin
// meets end, and the result is empty.
Common::U32String trimmed(const Common::U32String &text) {
	auto space = [](uint32 c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
	uint32 begin = 0, end = text.size();
	while (begin < end && space(text[begin]))
		++begin;
	while (end > begin && space(text[end - 1]))
		--end;
	return Common::U32String(text.c_str() + begin, end - begin);
}

} // namespace

QuarnDialog::QuarnDialog(int x, int y, int w, int h) : GUI::Dialog(x, y, w, h) {
	_backgroundType = GUI::ThemeEngine::kDialogBackgroundSpecial;
}

QuarnDialog::QuarnDialog(const Common::String &layoutName) : GUI::Dialog(layoutName) {
	_backgroundType = GUI::ThemeEngine::kDialogBackgroundSpecial;
}

InfoDialog::InfoDialog(QuarnEngine *vm, const Common::U32String &message)
    : QuarnDialog(0, 0, 0, 0), _vm(vm), _message(message), _fontStyle(GUI::ThemeEngine::kFontStyleDefault) {
	// The 10 by 10 size is provisional; reflowLayout gives the text the size of the box. The
	// dialog, as parent, owns the widget and deletes it.
	_text = new GUI::StaticTextWidget(this, 0, 0, 10, 10, _message, Graphics::kTextAlignCenter);
}

InfoDialog::InfoDialog(QuarnEngine *vm, int stringNumber)
    : QuarnDialog(0, 0, 0, 0), _vm(vm), _fontStyle(GUI::ThemeEngine::kFontStyleDefault) {
	_message = lookUpGuiMessage(stringNumber);
	if (vm->_game.version <= 2)
		_message = trimmed(_message);
	Common::Language language = Common::kLangUnknown;
	// The widget needs the language to draw with the extra font, and _fontStyle makes reflowLayout
	// measure with that same font. If the two differed, the box would not fit its text.
	if (usesExtraFont(vm->_language)) {
		language = vm->_language;
		_fontStyle = GUI::ThemeEngine::kFontStyleLangExtra;
	}
	_text = new GUI::StaticTextWidget(this, 0, 0, 10, 10, _message, Graphics::kTextAlignCenter, Common::U32String(),
	                                  GUI::ThemeEngine::kFontStyleDefault, language);
}

// Changes the text but not the box, which keeps its size until the next layout.
void InfoDialog::setInfoText(const Common::U32String &message) {
	_message = message;
	_text->setLabel(_message);
}

int InfoDialog::runModal() {
	// Recorded before the window test, so the last message is known even when the box is never
	// shown.
	if (_vm)
		_vm->_lastMessageDialogText = _message;
	if (!GUI::GuiManager::windowAvailable())
		return answerUnseen();
	return GUI::Dialog::runModal();
}

void InfoDialog::reflowLayout() {
	const GUI::ThemeEngine::FontStyle style = (GUI::ThemeEngine::FontStyle)_fontStyle;
	const int overlayW = g_system->getOverlayWidth(), overlayH = g_system->getOverlayHeight();
	// Wider than the overlay, the box takes its width and the text ends in an ellipsis.
	const int width = MIN(g_gui.getStringWidth(_message, style) + 16, overlayW);
	const int height = g_gui.getFontHeight(style) + 8;
	// On an overlay 640 wide, a text of 200 gives a box of 216 at x = 212.
	_w = (uint16)width;
	_h = (uint16)height;
	_x = (int16)((overlayW - width) / 2);
	_y = (int16)((overlayH - height) / 2);
	_text->setSize(width, height);
}

void InfoDialog::handleMouseDown(int, int, int, int) {
	setResult(0);
	close();
}

// Quits by queuing a quit event, not by closing the dialog or setting a result. True tells the
// caller that the key is used up; without an engine the answer is false and the key is handled as
// usual.
bool quitOnQuitKey(const QuarnEngine *vm, const Common::KeyState &state) {
	if (!vm || !isQuitKey(*vm, state) || !g_system->getEventManager())
		return false;
	Common::Event quit;
	quit.type = Common::EVENT_QUIT;
	g_system->getEventManager()->pushEvent(quit);
	return true;
}

void InfoDialog::handleKeyDown(Common::KeyState state) {
	if (quitOnQuitKey(_vm, state))
		return;
	// The character itself is the result, so the caller can tell which key closed the box; a key
	// without a character gives 0.
	setResult(state.ascii);
	close();
}

void PauseDialog::handleKeyDown(Common::KeyState state) {
	if (quitOnQuitKey(_vm, state))
		return;
	// Space closes without setting a result. Other keys go to the base class, past InfoDialog's
	// rule that any key closes.
	if (state.ascii == ' ')
		close();
	else
		GUI::Dialog::handleKeyDown(state);
}

ConfirmDialog::ConfirmDialog(QuarnEngine *vm, int stringNumber) : InfoDialog(vm, stringNumber) {
	// A last character other than ')' is not text but the confirm key. "Restart? (Y/N)Y" gives the
	// key 'y' and leaves "Restart? (Y/N)" on the screen. A message ending in ')' is shown whole
	// and _confirmKey keeps its value.
	if (!_message.empty() && _message.lastChar() != ')') {
		uint32 key = _message.lastChar() & 0xFF;
		if (key >= 'A' && key <= 'Z')
			key += 'a' - 'A';
		_confirmKey = (char)key;
		_message.erase(_message.size() - 1);
		// The size follows when the dialog opens.
		_text->setLabel(_message);
	}
}

void ConfirmDialog::handleKeyDown(Common::KeyState state) {
	if (quitOnQuitKey(_vm, state))
		return;
	// Stand as defaults in case the call below sets no letters for the language.
	int yes = 'y', no = 'n';
	Common::getLanguageYesNo(yes, no);
	// The refusal is tested first, so a key that fits both answers counts as no. The n and y keys
	// work in every language, beside the message's and the language's own letters.
	if (state.keycode == Common::KEYCODE_n || state.ascii == (byte)_rejectKey || state.ascii == no) {
		setResult(0);
		close();
	} else if (state.keycode == Common::KEYCODE_y || state.ascii == (byte)_confirmKey || state.ascii == yes) {
		setResult(1);
		close();
	} else {
		GUI::Dialog::handleKeyDown(state);
	}
}

Indy3IQPointsDialog::Indy3IQPointsDialog(QuarnEngine *vm, const char *text)
    : InfoDialog(vm, Common::String(text).decode(Common::kUtf8)) {}

void Indy3IQPointsDialog::handleKeyDown(Common::KeyState state) {
	// Every key but 'i' goes to GUI::Dialog, the quit key included.
	if (state.ascii == 'i')
		close();
	else
		GUI::Dialog::handleKeyDown(state);
}

namespace {
const uint32 kStandardCmd = GUI::fourCC("STDD");
const uint32 kPracticeCmd = GUI::fourCC("PRAD");
const uint32 kExpertCmd = GUI::fourCC("EXPD");
} // namespace

// A difficulty of -1 means that no button has been pressed yet.
LoomTownsDifficultyDialog::LoomTownsDifficultyDialog() : GUI::Dialog("LoomTownsDifficultyDialog"), _difficulty(-1) {
	GUI::StaticTextWidget *line =
	    new GUI::StaticTextWidget(this, "LoomTownsDifficultyDialog.Description1", _("Select a Proficiency Level."));
	line->setAlign(Graphics::kTextAlignCenter);
	line = new GUI::StaticTextWidget(this, "LoomTownsDifficultyDialog.Description2",
	                                 _("Refer to your Loom(TM) manual for help."));
	line->setAlign(Graphics::kTextAlignCenter);
	new GUI::ButtonWidget(this, "LoomTownsDifficultyDialog.Standard", _("Standard"), Common::U32String(), kStandardCmd);
	new GUI::ButtonWidget(this, "LoomTownsDifficultyDialog.Practice", _("Practice"), Common::U32String(), kPracticeCmd);
	new GUI::ButtonWidget(this, "LoomTownsDifficultyDialog.Expert", _("Expert"), Common::U32String(), kExpertCmd);
}

int LoomTownsDifficultyDialog::runModal() {
	// Without a window the return value is 0 and _difficulty stays at -1.
	if (!GUI::GuiManager::windowAvailable())
		return 0;
	return GUI::Dialog::runModal();
}

void LoomTownsDifficultyDialog::handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) {
	if (cmd == kPracticeCmd || cmd == kStandardCmd || cmd == kExpertCmd) {
		// The values run practice 0, standard 1, expert 2, which is not the order in which the
		// buttons are made.
		_difficulty = cmd == kPracticeCmd ? 0 : cmd == kStandardCmd ? 1 : 2;
		close();
		return;
	}
	GUI::Dialog::handleCommand(sender, cmd, data);
}

} // namespace Quarn

/*
 * Shows message boxes and reports their outcome as a number, logging the text so that it is also
 * seen without a window. The constructors funnel into init, which creates the buttons;
 * reflowLayout later wraps the text, sizes the box and places everything. A button's command
 * becomes the result in handleCommand, while the timed forms close themselves from handleTickle. A
 * file-wide responder can answer in place of the user, and runModal consults it before it looks
 * for a window.
 */
#include "gui/message.h"

#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "gui/gui-manager.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"

#include <cstring>

namespace GUI {

namespace {

// While this is set, runModal returns its answer, and displayErrorDialog only logs.
MessageDialog::Responder g_messageResponder = nullptr;

void show(LogMessageType::Type type, const Common::U32String &text) {
	Common::String line = text.encode();
	line += '\n';
	g_system->logMessage(type, line.c_str());
}

// Turns an empty label into an empty list, so an absent alternative creates no button and does not
// take up a result number.
Common::Array<Common::U32String> oneOrNone(const Common::U32String &label) {
	Common::Array<Common::U32String> list;
	if (!label.empty())
		list.push_back(label);
	return list;
}

} // namespace

// Errors are logged at error level whether or not a box can be shown. An installed responder is
// not asked about them.
void displayErrorDialog(const Common::U32String &text) {
	show(LogMessageType::kError, text);
	if (GuiManager::windowAvailable() && !g_messageResponder) {
		// The line is in the log already: the box runs without logging it again.
		MessageDialog box(text);
		box.Dialog::runModal();
	}
}

// The translated description is appended after one space, and the joined text takes the same path
// as a plain error.
void displayErrorDialog(const Common::Error &error, const Common::U32String &text) {
	Common::U32String message = text;
	message += Common::U32String(" ");
	message += error.getTranslatedDesc();
	displayErrorDialog(message);
}

MessageDialog::MessageDialog(const Common::U32String &message, const Common::U32String &defaultButton,
                             const Common::U32String &altButton, Graphics::TextAlign alignment, const char *url,
                             const Common::U32String &extraMessage)
    : Dialog(30, 20, 260, 124) {
	init(message, defaultButton, oneOrNone(altButton), alignment, url, extraMessage);
}

MessageDialog::MessageDialog(const Common::String &message, const Common::String &defaultButton,
                             const Common::String &altButton, Graphics::TextAlign alignment, const char *url)
    : Dialog(30, 20, 260, 124) {
	init(message.decode(), defaultButton.decode(), oneOrNone(altButton.decode()), alignment, url, Common::U32String());
}

MessageDialog::MessageDialog(const Common::U32String &message, const Common::U32String &defaultButton,
                             const Common::Array<Common::U32String> &altButtons, Graphics::TextAlign alignment)
    : Dialog(30, 20, 260, 124) {
	init(message, defaultButton, altButtons, alignment, nullptr, Common::U32String());
}

MessageDialog::MessageDialog(const Common::U32String &message) : Dialog(30, 20, 260, 124) {
	init(message, _("OK"), Common::Array<Common::U32String>(), Graphics::kTextAlignCenter, nullptr,
	     Common::U32String());
}

MessageDialog::MessageDialog(const Common::String &message) : MessageDialog(message.decode()) {}

void MessageDialog::init(const Common::U32String &message, const Common::U32String &defaultButton,
                         const Common::Array<Common::U32String> &altButtons, Graphics::TextAlign alignment,
                         const char *url, const Common::U32String &extraMessage) {
	// The pointer is stored without copying the characters, so the string must outlive the dialog.
	_url = url;
	_message = message;
	_alignment = alignment;
	_extraMessage = nullptr;

	// An empty default label means no default button; with no alternatives either, the box has no
	// buttons, as in TimedMessageDialog.
	if (!defaultButton.empty()) {
		_buttons.push_back(new ButtonWidget(this, 0, 0, 0, 0, defaultButton, Common::U32String(), kDefaultButtonCmd,
		                                    Common::KEYCODE_RETURN));
		_labels.push_back(defaultButton);
	}
	// Escape belongs to a lone alternative; several get only the hotkeys their labels mark.
	const uint8 altHotkey = altButtons.size() == 1 ? (uint8)Common::KEYCODE_ESCAPE : 0;
	// Commands are numbered from kAltButtonCmd + 1, so that the offset is the result: the second
	// alternative has i = 1, sends kAltButtonCmd + 2 and yields 2. Zero is left for the default
	// button.
	for (uint i = 0; i < altButtons.size(); ++i) {
		_buttons.push_back(
		    new ButtonWidget(this, 0, 0, 0, 0, altButtons[i], Common::U32String(), kAltButtonCmd + 1 + i, altHotkey));
		_labels.push_back(altButtons[i]);
	}
	if (!extraMessage.empty())
		_extraMessage = new StaticTextWidget(this, 0, 0, 0, 0, extraMessage, Graphics::kTextAlignLeft);
}

// Without a window or responder the answer is 0, the same as pressing the default button, so
// callers must give that button a meaning suited to unattended runs.
int MessageDialog::runModal() {
	show(LogMessageType::kInfo, _message);
	if (g_messageResponder)
		return g_messageResponder(*this);
	if (!GuiManager::windowAvailable())
		return 0;
	return Dialog::runModal();
}

void MessageDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	if (cmd == kDefaultButtonCmd) {
		setResult(0);
		close();
	} else if (cmd > kAltButtonCmd && cmd <= kAltButtonCmd + _buttons.size()) {
		// With a URL set, an alternative opens it where the platform can, and the result is 0
		// either way. Callers thus cannot tell this from the default button.
		if (_url) {
			if (g_system->hasFeature(OSystem::kFeatureOpenUrl))
				g_system->openUrl(_url);
			setResult(0);
		} else {
			setResult((int)(cmd - kAltButtonCmd));
		}
		close();
	} else {
		Dialog::handleCommand(sender, cmd, data);
	}
}

// Sizes are computed from the text on each pass, so the nominal rectangle given to the
// constructors does not last. The box is centred on the whole overlay and then, if it fits, moved
// inside the safe area.
void MessageDialog::reflowLayout() {
	const Common::Rect safe = g_system->getOverlayArea();
	const int screenW = g_system->getOverlayWidth(), screenH = g_system->getOverlayHeight();
	ThemeEval *eval = g_gui.xmlEval();
	const int buttonWidth = eval ? eval->getVar("Globals.Button.Width", 0) : 0;
	const int buttonHeight = eval ? eval->getVar("Globals.Button.Height", 0) : 0;
	const Graphics::Font *font = g_gui.theme() ? g_gui.theme()->getFont(ThemeEngine::kFontStyleDefault) : nullptr;
	const int lineHeight = g_gui.getFontHeight(ThemeEngine::kFontStyleDefault) + 2;

	Common::Array<Common::U32String> wrapped;
	// Without a font nothing is wrapped, and the box is sized by its buttons alone.
	const int maxLine =
	    font ? font->wordWrapText(_message, safe.width() - 40, wrapped, 0, Graphics::kWrapOnNewlines) : 0;

	const int buttonCount = (int)_buttons.size();
	// Each button is followed by a gap of 10 except the last: two buttons of width 80 need 2 * 90
	// - 10 = 170.
	const int rowWidth = buttonCount ? buttonCount * (buttonWidth + 10) - 10 : 0;
	int w = MAX(maxLine, rowWidth) + 20;
	// The 24 covers 10 above the text, 8 between text and buttons and 6 below them; without
	// buttons only the 10 and 6 remain. Changing the positions used further down means changing
	// these sums.
	int h = buttonCount ? buttonHeight + 24 : 16;
	if (_extraMessage)
		h += lineHeight;

	// What does not fit on the screen is dropped.
	int lineCount = (int)wrapped.size();
	// With a safe height of 200, h at 40 and lines of 12, room is 140 / 12 = 11 lines. A negative
	// room is raised to 0, so the clip range stays valid.
	const int room = (safe.height() - 20 - h) / lineHeight;
	lineCount = CLIP(lineCount, 0, MAX(room, 0));
	h += lineHeight * lineCount;

	int x = (screenW - w) / 2, y = (screenH - h) / 2;
	if (w <= safe.width() && h <= safe.height()) {
		if (x < safe.left)
			x = safe.left;
		else if (x + w > safe.right)
			x = safe.right - w;
		if (y < safe.top)
			y = safe.top;
		else if (y + h > safe.bottom)
			y = safe.bottom - h;
	}
	_x = (int16)x;
	_y = (int16)y;
	_w = (uint16)w;
	_h = (uint16)h;

	// Line widgets from an earlier pass are reused, new ones are made only for extra lines, and
	// surplus ones are removed below. Afterwards _lines holds exactly lineCount widgets.
	for (int k = 0; k < lineCount; ++k) {
		if ((uint)k < _lines.size()) {
			StaticTextWidget *line = _lines[k];
			line->setPos(10, 10 + k * lineHeight);
			line->setSize(maxLine, lineHeight);
			line->setLabel(wrapped[k]);
		} else {
			_lines.push_back(
			    new StaticTextWidget(this, 10, 10 + k * lineHeight, maxLine, lineHeight, wrapped[k], _alignment));
		}
	}
	while (_lines.size() > (uint)lineCount) {
		StaticTextWidget *surplus = _lines.back();
		_lines.pop_back();
		// The dialog must let go of the widget before it is deleted, or it would keep a pointer to
		// freed memory.
		removeWidget(surplus);
		delete surplus;
	}

	int rowY = 10 + lineCount * lineHeight + 8;
	int bx = (w - rowWidth) / 2;
	for (ButtonWidget *b : _buttons) {
		b->resize(bx, rowY, buttonWidth, buttonHeight, false);
		bx += buttonWidth + 10;
	}
	// The extra line sits under the buttons, or under the text if there are none, and uses the
	// lineHeight added to h above.
	const int below = buttonCount ? rowY + buttonHeight : 10 + lineCount * lineHeight;
	if (_extraMessage)
		_extraMessage->resize(10, below + 6, maxLine, lineHeight, false);
}

// --- the timed forms ---

TimedMessageDialog::TimedMessageDialog(const Common::U32String &message, uint32 duration)
    : MessageDialog(message, Common::U32String(), Common::Array<Common::U32String>()) {
	// The time runs from construction, not from when the box is first shown.
	_timer = GuiManager::getMillis() + duration;
}

// The box closes on the first tick after the deadline, so it can stay up slightly longer than the
// duration. No result is set here.
void TimedMessageDialog::handleTickle() {
	MessageDialog::handleTickle();
	if (GuiManager::getMillis() > _timer)
		close();
}

CountdownMessageDialog::CountdownMessageDialog(const Common::U32String &message, uint32 duration,
                                               const Common::U32String &defaultButton,
                                               const Common::U32String &altButton, Graphics::TextAlign alignment,
                                               const Common::U32String &countdownMessage)
    : MessageDialog(message, defaultButton, altButton, alignment, nullptr, countdownMessage),
      _countdownMessage(countdownMessage) {
	// The base class has already created the extra line with the raw text, so the countdown is
	// filled in at once, before the placeholder can be seen. The template is kept in
	// _countdownMessage because the label loses its placeholder.
	_startTime = GuiManager::getMillis();
	_timer = _startTime + duration;
	updateCountdown();
}

// An empty countdown text creates no extra line, so updateCountdown returns early and only the
// deadline has an effect.
CountdownMessageDialog::CountdownMessageDialog(const Common::U32String &message, uint32 duration)
    : CountdownMessageDialog(message, duration, _("OK"), Common::U32String(), Graphics::kTextAlignCenter,
                             Common::U32String()) {}

void CountdownMessageDialog::updateCountdown() {
	if (!_extraMessage)
		return;
	const uint32 now = GuiManager::getMillis();
	// The comparison keeps the unsigned subtraction from wrapping after the deadline. Whole
	// seconds are rounded down: 9999 ms left shows 9, and the last second shows 0.
	const uint32 left = now < _timer ? (_timer - now) / 1000 : 0;
	// The number replaces the text's one placeholder; the text is never used as a format.
	Common::String text = _countdownMessage.encode();
	const char *p = strstr(text.c_str(), "%u");
	if (!p)
		p = strstr(text.c_str(), "%d");
	if (p) {
		// In "Reverting in %u s" the placeholder is at 13; the text before it, the number and the
		// text from 15 on are joined, giving "Reverting in 9 s". A text without a placeholder is
		// shown unchanged.
		const uint at = (uint)(p - text.c_str());
		text = Common::String(text.c_str(), at) + Common::String::format("%u", (unsigned)left) +
		       Common::String(text.c_str() + at + 2);
	}
	_extraMessage->setLabel(text.decode());
}

void CountdownMessageDialog::handleTickle() {
	updateCountdown();
	MessageDialog::handleTickle();
	if (GuiManager::getMillis() > _timer) {
		// A timeout gives the same result as the first alternative, so running out of time counts
		// as choosing it.
		setResult(1);
		close();
	}
}

// The second button is the alternative that handleCommand turns into opening the URL. Being the
// only alternative, it also gets the Escape key.
MessageDialogWithURL::MessageDialogWithURL(const Common::U32String &message, const char *url,
                                           const Common::U32String &defaultButton, Graphics::TextAlign alignment)
    : MessageDialog(message, defaultButton, _("Open URL"), alignment, url) {}

MessageDialogWithURL::MessageDialogWithURL(const Common::U32String &message, const char *url)
    : MessageDialogWithURL(message, url, _("OK")) {}

MessageDialogWithURL::MessageDialogWithURL(const Common::String &message, const char *url)
    : MessageDialogWithURL(message.decode(), url) {}

// Passing null brings back real boxes; the returned value lets nested users restore the earlier
// responder.
MessageDialog::Responder MessageDialog::setResponder(Responder responder) {
	Responder previous = g_messageResponder;
	g_messageResponder = responder;
	return previous;
}

} // namespace GUI

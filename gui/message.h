#ifndef GUI_MESSAGE_H
#define GUI_MESSAGE_H

// Message boxes of the standard dialogs. A message box lays itself
// out from its text and the theme's button size and answers which button was pressed. Without
// a window, or while a test installs a responder, a box is a console line and the responder
// (by default the default button) answers.

#include "common/error.h"
#include "common/str-array.h"
#include "common/str.h"
#include "common/ustr.h"
#include "graphics/font.h"
#include "gui/dialog.h"

namespace GUI {

class ButtonWidget;
class StaticTextWidget;

void displayErrorDialog(const Common::U32String &text);
// The text, a blank and the error's translated description.
void displayErrorDialog(const Common::Error &error, const Common::U32String &text);

class MessageDialog : public Dialog {
public:
	MessageDialog(const Common::U32String &message, const Common::U32String &defaultButton,
	              const Common::U32String &altButton, Graphics::TextAlign alignment = Graphics::kTextAlignCenter,
	              const char *url = nullptr, const Common::U32String &extraMessage = Common::U32String());
	MessageDialog(const Common::String &message, const Common::String &defaultButton,
	              const Common::String &altButton = Common::String(),
	              Graphics::TextAlign alignment = Graphics::kTextAlignCenter, const char *url = nullptr);
	MessageDialog(const Common::U32String &message, const Common::U32String &defaultButton,
	              const Common::Array<Common::U32String> &altButtons,
	              Graphics::TextAlign alignment = Graphics::kTextAlignCenter);
	explicit MessageDialog(const Common::U32String &message);
	explicit MessageDialog(const Common::String &message);

	// 0 for the default button, 1, 2, ... for the alternatives in order, -1 for Escape when no
	// button carries it.
	int runModal() override;
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void reflowLayout() override;

	const Common::U32String &message() const { return _message; }
	// The labels, the default one first (as the responders see them).
	const Common::Array<Common::U32String> &buttons() const { return _labels; }
	const Common::Array<StaticTextWidget *> &lineWidgets() const { return _lines; }
	const Common::Array<ButtonWidget *> &buttonWidgets() const { return _buttons; }
	StaticTextWidget *extraMessageWidget() const { return _extraMessage; }

	typedef int (*Responder)(const MessageDialog &dialog);
	// Null restores the default answer. Returns the previous responder.
	static Responder setResponder(Responder responder);

protected:
	void init(const Common::U32String &message, const Common::U32String &defaultButton,
	          const Common::Array<Common::U32String> &altButtons, Graphics::TextAlign alignment, const char *url,
	          const Common::U32String &extraMessage);

	const char *_url;
	Common::U32String _message;
	Graphics::TextAlign _alignment;
	Common::Array<StaticTextWidget *> _lines;
	Common::Array<ButtonWidget *> _buttons;
	StaticTextWidget *_extraMessage;
	Common::Array<Common::U32String> _labels;
};

// Closes itself once its time, counted from construction, has passed.
class TimedMessageDialog : public MessageDialog {
public:
	TimedMessageDialog(const Common::U32String &message, uint32 duration);
	void handleTickle() override;

private:
	uint32 _timer;
};

// Shows the whole seconds left; running out counts as the first alternative button.
class CountdownMessageDialog : public MessageDialog {
public:
	CountdownMessageDialog(const Common::U32String &message, uint32 duration, const Common::U32String &defaultButton,
	                       const Common::U32String &altButton, Graphics::TextAlign alignment,
	                       const Common::U32String &countdownMessage);
	CountdownMessageDialog(const Common::U32String &message, uint32 duration);
	void handleTickle() override;

private:
	void updateCountdown();

	uint32 _timer;
	uint32 _startTime;
	Common::U32String _countdownMessage;
};

// The alternative button opens the web address when the system can.
class MessageDialogWithURL : public MessageDialog {
public:
	MessageDialogWithURL(const Common::U32String &message, const char *url, const Common::U32String &defaultButton,
	                     Graphics::TextAlign alignment = Graphics::kTextAlignCenter);
	MessageDialogWithURL(const Common::U32String &message, const char *url);
	MessageDialogWithURL(const Common::String &message, const char *url);
};

} // namespace GUI

#endif

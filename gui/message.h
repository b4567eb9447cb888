#ifndef GUI_MESSAGE_H
#define GUI_MESSAGE_H

// Message boxes of the standard dialogs. Until the GUI draws them they go to the console
// and the log, and a box with buttons answers with its default button.

#include "common/error.h"
#include "common/str.h"
#include "common/ustr.h"

namespace GUI {

void displayErrorDialog(const Common::U32String &text);
// The text, a blank and the error's translated description.
void displayErrorDialog(const Common::Error &error, const Common::U32String &text);

class MessageDialog {
public:
	explicit MessageDialog(const Common::U32String &message) : _message(message) {}
	explicit MessageDialog(const Common::String &message) : _message(message) {}
	// 0 for the default button.
	int runModal();

private:
	Common::U32String _message;
};

} // namespace GUI

#endif

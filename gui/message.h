#ifndef GUI_MESSAGE_H
#define GUI_MESSAGE_H

// Message boxes and the save/load chooser of the standard dialogs. Until the GUI draws them,
// messages go to the console and the log, and a responder stands in for the user: by default
// a box answers with its default button and the chooser is cancelled.

#include "common/error.h"
#include "common/str-array.h"
#include "common/str.h"
#include "common/ustr.h"
#include "gui/dialog.h"

namespace GUI {

void displayErrorDialog(const Common::U32String &text);
// The text, a blank and the error's translated description.
void displayErrorDialog(const Common::Error &error, const Common::U32String &text);

class MessageDialog : public Dialog {
public:
	explicit MessageDialog(const Common::U32String &message);
	explicit MessageDialog(const Common::String &message);
	MessageDialog(const Common::U32String &message, const Common::U32String &defaultButton,
	              const Common::Array<Common::U32String> &altButtons);

	// 0 for the default button, 1, 2, ... for the alternatives in order.
	int runModal() override;

	const Common::U32String &message() const { return _message; }
	const Common::Array<Common::U32String> &buttons() const { return _buttons; }

	typedef int (*Responder)(const MessageDialog &dialog);
	// Null restores the default answer. Returns the previous responder.
	static Responder setResponder(Responder responder);

private:
	Common::U32String _message;
	Common::Array<Common::U32String> _buttons; // the default one first
};

class SaveLoadChooser {
public:
	explicit SaveLoadChooser(bool saveMode) : _saveMode(saveMode) {}

	// The chosen slot of the running target, or a negative value when cancelled.
	int runModalWithCurrentTarget();
	// The description typed in save mode.
	const Common::U32String &getResultString() const { return _result; }
	// A description from the current date and time.
	Common::U32String createDefaultSaveDescription(int slot) const;
	bool isSaveMode() const { return _saveMode; }

	// The responder gives the slot and, in save mode, the description.
	typedef int (*Responder)(bool saveMode, Common::U32String &description);
	static Responder setResponder(Responder responder);

private:
	bool _saveMode;
	Common::U32String _result;
};

} // namespace GUI

#endif

#include "gui/message.h"

#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"

namespace GUI {

namespace {

MessageDialog::Responder g_messageResponder = nullptr;
SaveLoadChooser::Responder g_chooserResponder = nullptr;

void show(LogMessageType::Type type, const Common::U32String &text) {
	Common::String line = text.encode();
	line += '\n';
	g_system->logMessage(type, line.c_str());
}

} // namespace

void displayErrorDialog(const Common::U32String &text) {
	show(LogMessageType::kError, text);
}

void displayErrorDialog(const Common::Error &error, const Common::U32String &text) {
	Common::U32String message = text;
	message += Common::U32String(" ");
	message += error.getTranslatedDesc();
	show(LogMessageType::kError, message);
}

MessageDialog::MessageDialog(const Common::U32String &message) : _message(message) {
	_buttons.push_back(_("OK"));
}

MessageDialog::MessageDialog(const Common::String &message) : MessageDialog(message.decode()) {}

MessageDialog::MessageDialog(const Common::U32String &message, const Common::U32String &defaultButton,
                             const Common::Array<Common::U32String> &altButtons)
    : _message(message) {
	_buttons.push_back(defaultButton);
	for (const Common::U32String &b : altButtons)
		_buttons.push_back(b);
}

int MessageDialog::runModal() {
	show(LogMessageType::kInfo, _message);
	return g_messageResponder ? g_messageResponder(*this) : 0;
}

MessageDialog::Responder MessageDialog::setResponder(Responder responder) {
	Responder previous = g_messageResponder;
	g_messageResponder = responder;
	return previous;
}

int SaveLoadChooser::runModalWithCurrentTarget() {
	_result.clear();
	return g_chooserResponder ? g_chooserResponder(_saveMode, _result) : -1;
}

Common::U32String SaveLoadChooser::createDefaultSaveDescription(int slot) const {
	TimeDate t;
	g_system->getTimeAndDate(t);
	(void)slot;
	return Common::U32String(Common::String::format("%04d-%02d-%02d / %02d:%02d:%02d", 1900 + t.tm_year, 1 + t.tm_mon,
	                                                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec));
}

SaveLoadChooser::Responder SaveLoadChooser::setResponder(Responder responder) {
	Responder previous = g_chooserResponder;
	g_chooserResponder = responder;
	return previous;
}

} // namespace GUI

#include "gui/message.h"

#include "common/system.h"

namespace GUI {

namespace {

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

int MessageDialog::runModal() {
	show(LogMessageType::kInfo, _message);
	return 0;
}

} // namespace GUI

/*
 * Prints the question, reads one line and compares it with the button names; without a terminal it
 * prints the answer it assumes.
 */
#include "backends/events/default/console-confirmation.h"

#include "common/str.h"

#include <cctype>
#include <unistd.h>

bool ConsoleExitConfirmation::confirm(const Common::U32String &message, const Common::U32String &defaultButton,
                                      const Common::U32String &otherButton) {
	const Common::String text = message.encode();
	const Common::String yes = defaultButton.encode();
	const Common::String no = otherButton.encode();
	if (!isatty(fileno(_in))) {
		fprintf(_out, "%s [%s/%s] No console to answer on: %s.\n", text.c_str(), yes.c_str(), no.c_str(), yes.c_str());
		fflush(_out);
		return true;
	}
	fprintf(_out, "%s [%s/%s] ", text.c_str(), yes.c_str(), no.c_str());
	// The prompt has no newline, so without the flush it could stay in the buffer while fgets
	// waits.
	fflush(_out);
	char line[256];
	if (!fgets(line, sizeof(line), _in)) {
		fputc('\n', _out);
		fflush(_out);
		return true;
	}
	const Common::String answer(Common::trim(line));
	if (answer.empty() || answer.equalsIgnoreCase(yes))
		return true;
	// Just one letter counts as short for the name: with "Quit", "q" confirms and "qu" cancels.
	return answer.size() == 1 && !yes.empty() && tolower((unsigned char)answer[0]) == tolower((unsigned char)yes[0]);
}

ConsoleExitConfirmation *ConsoleExitConfirmation::instance() {
	static ConsoleExitConfirmation console(stdin, stdout);
	return &console;
}

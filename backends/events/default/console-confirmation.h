#ifndef BACKENDS_EVENTS_DEFAULT_CONSOLE_CONFIRMATION_H
#define BACKENDS_EVENTS_DEFAULT_CONSOLE_CONFIRMATION_H

#include "backends/events/default/default-events.h"

#include <cstdio>

// The exit question asked on the terminal, until the GUI draws its message dialog. An empty
// line, the default button's name or its first letter (in any case) confirm; any other answer
// cancels. A run without a terminal to answer on (its input is no terminal, or it ends) takes
// the question as confirmed, so that a window can always be closed.
class ConsoleExitConfirmation : public ExitConfirmation {
public:
	// The streams are not owned.
	ConsoleExitConfirmation(FILE *in, FILE *out) : _in(in), _out(out) {}

	bool confirm(const Common::U32String &message, const Common::U32String &defaultButton,
	             const Common::U32String &otherButton) override;

	// The one on the process's standard input and output.
	static ConsoleExitConfirmation *instance();

private:
	FILE *_in;
	FILE *_out;
};

#endif

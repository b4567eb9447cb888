/*
 * Formats warnings and fatal errors and hands them to the installed hooks and the system backend.
 * Three static pointers hold the hooks, null meaning none. A warning goes to the watcher, then to
 * the log, and returns. An error passes the formatter, watcher, log, handler and message box in
 * that order and then ends the process.
 */
#include "common/textconsole.h"

#include "common/str.h"
#include "common/system.h"

#include <cstdarg>
#include <cstdio>
#include <unistd.h>

namespace Common {

static LogWatcher s_logWatcher = nullptr;
static ErrorFormatter s_errorFormatter = nullptr;
static ErrorHandler s_errorHandler = nullptr;

void installLogWatcher(LogWatcher watcher) {
	s_logWatcher = watcher;
}

LogWatcher currentLogWatcher() {
	return s_logWatcher;
}

void installErrorFormatter(ErrorFormatter formatter) {
	s_errorFormatter = formatter;
}

void installErrorHandler(ErrorHandler handler) {
	s_errorHandler = handler;
}

} // namespace Common

void warning(const char *s, ...) {
	va_list va;
	va_start(va, s);
	Common::String output = Common::String::vformat(s, va);
	va_end(va);

	if (Common::LogWatcher watcher = Common::currentLogWatcher())
		watcher(LogMessageType::kWarning, 0, 0, output.c_str());

	output = "WARNING: " + output + "!\n";
	if (g_system)
		g_system->logMessage(LogMessageType::kWarning, output.c_str());
}

void error(const char *s, ...) {
	char buf_input[1024];
	char buf_output[1024];
	va_list va;

	buf_input[0] = 0;
	va_start(va, s);
	vsnprintf(buf_input, sizeof(buf_input), s, va);
	va_end(va);

	if (Common::s_errorFormatter) {
		buf_output[0] = 0;
		Common::s_errorFormatter(buf_output, buf_input, sizeof(buf_output));
	} else {
		Common::strlcpy(buf_output, buf_input, sizeof(buf_output));
	}

	// Room for the "!\n" and the terminator whatever the formatter left.
	buf_output[sizeof(buf_output) - 3] = 0;
	buf_output[sizeof(buf_output) - 2] = 0;
	buf_output[sizeof(buf_output) - 1] = 0;
	// At most 1021 characters are left here, so the two added ones and the terminator just fill
	// the 1024 bytes.
	strcat_s(buf_output, sizeof(buf_output), "!\n");

	if (Common::LogWatcher watcher = Common::currentLogWatcher())
		watcher(LogMessageType::kError, 0, 0, buf_output);

	if (g_system)
		g_system->logMessage(LogMessageType::kError, buf_output);

	bool shown = false;
	if (Common::s_errorHandler)
		shown = Common::s_errorHandler(buf_output);

	// The message box is the fallback when no handler is installed or the handler returned false.
	if (!shown && g_system)
		g_system->messageBox(LogMessageType::kError, buf_output);

	if (g_system)
		g_system->fatalError();

	// Whatever a backend's fatalError did, a fatal error ends with status 1.
	fflush(nullptr);
	// _exit runs no atexit handlers or static destructors and flushes no stdio buffers, hence the
	// flush before it.
	_exit(1);
}

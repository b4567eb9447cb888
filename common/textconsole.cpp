#include "common/textconsole.h"

#include "common/system.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Bounded append: never writes past size bytes and always leaves dst terminated.
static void appendBounded(char *dst, size_t size, const char *src) {
	size_t len = strnlen(dst, size);
	if (len >= size)
		return;
	size_t room = size - len - 1;
	size_t n = strlen(src);
	if (n > room)
		n = room;
	memcpy(dst + len, src, n);
	dst[len + n] = 0;
}

void warning(const char *s, ...) {
	va_list va;
	va_start(va, s);
	va_list copy;
	va_copy(copy, va);
	int len = vsnprintf(nullptr, 0, s, copy);
	va_end(copy);
	if (len < 0)
		len = 0;
	static const char kPrefix[] = "WARNING: ";
	static const char kSuffix[] = "!\n";
	size_t prefixLen = sizeof(kPrefix) - 1;
	// One buffer holds the whole line; the watcher sees the bare text inside it.
	char *line = (char *)malloc(prefixLen + len + sizeof(kSuffix));
	if (!line) {
		va_end(va);
		return;
	}
	memcpy(line, kPrefix, prefixLen);
	line[prefixLen] = 0;
	vsnprintf(line + prefixLen, len + 1, s, va);
	va_end(va);

	if (Common::LogWatcher watcher = Common::currentLogWatcher())
		watcher(LogMessageType::kWarning, 0, 0, line + prefixLen);

	memcpy(line + prefixLen + len, kSuffix, sizeof(kSuffix));
	if (g_system)
		g_system->logMessage(LogMessageType::kWarning, line);
	free(line);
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
		size_t n = strnlen(buf_input, sizeof(buf_input) - 1);
		memcpy(buf_output, buf_input, n);
		buf_output[n] = 0;
	}

	// Room for the "!\n" and the terminator whatever the formatter left.
	buf_output[sizeof(buf_output) - 3] = 0;
	buf_output[sizeof(buf_output) - 2] = 0;
	buf_output[sizeof(buf_output) - 1] = 0;
	appendBounded(buf_output, sizeof(buf_output), "!\n");

	if (Common::LogWatcher watcher = Common::currentLogWatcher())
		watcher(LogMessageType::kError, 0, 0, buf_output);

	if (g_system)
		g_system->logMessage(LogMessageType::kError, buf_output);

	bool shown = false;
	if (Common::s_errorHandler)
		shown = Common::s_errorHandler(buf_output);

	if (!shown && g_system)
		g_system->messageBox(LogMessageType::kError, buf_output);

	if (g_system)
		g_system->fatalError();

	// Whatever a backend's fatalError did, a fatal error ends with status 1.
	fflush(nullptr);
	_exit(1);
}

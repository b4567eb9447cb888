#ifndef COMMON_TEXTCONSOLE_H
#define COMMON_TEXTCONSOLE_H

#include "common/types.h"

#include <cstddef>

// The kind of a log line, as the backend's log and message box receive it.
namespace LogMessageType {
enum Type { kInfo = 0, kError = 1, kWarning = 2, kDebug = 3 };
} // namespace LogMessageType

namespace Common {

// Sees every debug line, warning and error before the backend does (console, log window).
typedef void (*LogWatcher)(LogMessageType::Type type, int level, uint32 channel, const char *message);

// May rewrite the text of a fatal error: writes at most dstSize bytes into dst.
typedef void (*ErrorFormatter)(char *dst, const char *src, size_t dstSize);

// Called on every fatal error; true means the error was already shown to the user.
typedef bool (*ErrorHandler)(const char *message);

// Installing null removes a hook.
void installLogWatcher(LogWatcher watcher);
LogWatcher currentLogWatcher();
void installErrorFormatter(ErrorFormatter formatter);
void installErrorHandler(ErrorHandler handler);

} // namespace Common

// Non-fatal: the text reaches the log as "WARNING: " + text + "!".
void warning(const char *s, ...) GCC_PRINTF(1, 2);

// Fatal: logs and shows the text with "!" appended, then ends the program with exit status 1.
NORETURN_PRE void error(const char *s, ...) GCC_PRINTF(1, 2) NORETURN_POST;

#endif

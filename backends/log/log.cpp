/*
 * Copies messages to a stream it owns, stamping the time where a line starts. The public calls
 * take the lock, and printLocked does the writing, remembering in _startOfLine whether the last
 * text ended a line, so that one line can be built from several calls. The lock must be
 * re-entrant, since open holds it while calling close.
 */
#include "backends/log/log.h"

#include "common/str.h"
#include "common/stream.h"
#include "common/system.h"
#include "common/version.h"

#include <cstring>

namespace Backends {
namespace Log {

const char *featureBanner() {
	return "RGB SDL2 OpenGL (with shaders) ";
}

Log::Log(OSystem *system) : _system(system), _stream(nullptr), _startOfLine(true), _lock(nullptr) {
	assert(system);
	_lock = system->createMutex();
}

Log::~Log() {
	// Closing takes the lock, so the lock is deleted after it.
	close();
	delete _lock;
}

void Log::open(Common::WriteStream *stream) {
	Common::StackLock lock(_lock);
	close();
	_stream = stream;
	_startOfLine = true;
	if (_stream) {
		printLocked(Common::fullVersion().c_str(), true);
		printLocked("\n", true);
		printLocked(featureBanner(), true);
		printLocked("\n", true);
		printLocked("--- Log opened.\n", true);
	}
	_startOfLine = true;
}

void Log::close() {
	Common::StackLock lock(_lock);
	if (!_stream)
		return;
	printLocked("--- Log closed successfully.\n", true);
	delete _stream;
	_stream = nullptr;
}

void Log::print(const char *message, bool printTimeOnNewline) {
	Common::StackLock lock(_lock);
	printLocked(message, printTimeOnNewline);
}

void Log::printLocked(const char *message, bool printTimeOnNewline) {
	if (!_stream)
		return;
	while (*message) {
		if (_startOfLine) {
			// Cleared even when no stamp is wanted, or the next call could put one in the middle
			// of this line.
			_startOfLine = false;
			if (printTimeOnNewline)
				printTimeStamp();
		}
		const char *msgStart = message;
		// One chunk a line, the newline with it.
		while (*message && *message != '\n')
			++message;
		if (*message == '\n') {
			++message;
			_startOfLine = true;
		}
		_stream->write(msgStart, message - msgStart);
	}
	_stream->flush();
}

void Log::printTimeStamp() {
	TimeDate date;
	_system->getTimeAndDate(date, true);
	// The year counts from 1900 and the month from 0, so 124 and 0 print as 2024-01.
	const Common::String stamp =
	    Common::String::format("[%d-%02d-%02d %02d:%02d:%02d] ", date.tm_year + 1900, date.tm_mon + 1, date.tm_mday,
	                           date.tm_hour, date.tm_min, date.tm_sec);
	_stream->write(stamp.c_str(), stamp.size());
}

} // namespace Log
} // namespace Backends

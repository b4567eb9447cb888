#ifndef BACKENDS_LOG_LOG_H
#define BACKENDS_LOG_LOG_H

#include "common/mutex.h"

class OSystem;

namespace Common {
class WriteStream;
}

namespace Backends {
namespace Log {

// Writes every logged message into the log file too, with the time of day at the start of
// each line, between a banner and a closing line. Messages come from every thread (the
// audio and timer threads among them), so writing takes a lock.
class Log {
public:
	explicit Log(OSystem *system);
	~Log();

	// Closes the open file, then takes ownership of the stream and writes the banner. A
	// null stream leaves the writer closed.
	void open(Common::WriteStream *stream);
	// Writes the closing line and closes the file.
	void close();

	void print(const char *message, bool printTimeOnNewline = true);

private:
	void printTimeStamp();
	void printLocked(const char *message, bool printTimeOnNewline);

	OSystem *_system;
	Common::WriteStream *_stream;
	bool _startOfLine;
	Common::MutexInternal *_lock;
};

// The features compiled in, the banner's second line; the first is the version text of "--version".
const char *featureBanner();

} // namespace Log
} // namespace Backends

#endif

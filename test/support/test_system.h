#ifndef TEST_SUPPORT_TEST_SYSTEM_H
#define TEST_SUPPORT_TEST_SYSTEM_H

// A system object for tests: a clock the test sets, captured log lines (also echoed to
// stdout/stderr like the real backend) and message boxes, and recursive mutexes.
// Everything else answers the base defaults or nothing. The test main installs one as
// g_system for the whole run; LogCapture installs a fresh one for a scope.

#include "common/system.h"

#include <mutex>
#include <string>
#include <vector>

namespace TestSupport {

struct LogLine {
	LogMessageType::Type type;
	std::string text;
};

class TestSystem : public OSystem {
public:
	TestSystem();
	~TestSystem() override;

	// Clock: starts at 0 and moves only when the test (or delayMillis) moves it.
	uint32 getMillis(bool skipRecord = false) override;
	void delayMillis(uint msecs) override;
	void setMillis(uint32 millis);
	void advanceMillis(uint32 millis);

	void getTimeAndDate(TimeDate &td, bool skipRecord = false) const override;
	void setTimeAndDate(const TimeDate &td);

	Common::MutexInternal *createMutex() override;

	// Records the request; a test cannot end the process here.
	void quit() override;
	int quitCount() const;

	void logMessage(LogMessageType::Type type, const char *message) override;
	void messageBox(LogMessageType::Type type, const char *message) override;

	std::vector<LogLine> logLines() const;
	std::vector<LogLine> messageBoxes() const;
	void clearLog();

private:
	mutable std::mutex _lock; // log lines may come from other threads
	uint32 _millis;
	TimeDate _timeDate;
	int _quitCount;
	std::vector<LogLine> _log;
	std::vector<LogLine> _boxes;
};

} // namespace TestSupport

#endif

#ifndef TEST_SUPPORT_LOG_CAPTURE_H
#define TEST_SUPPORT_LOG_CAPTURE_H

// Installs a fresh TestSystem as g_system for a scope and exposes what reached it:
//   TestSupport::LogCapture log;
//   doSomething();
//   EXPECT_THAT(log.warnings(), ElementsAre("Savefile 'x' does not exist"));
// The debug level, the channels-only switch and the log watcher are restored on exit,
// so a test may change them freely.

#include "support/test_system.h"

#include "common/debug.h"

#include <string>
#include <vector>

namespace TestSupport {

// The warning texts a system received, without the "WARNING: " and "!\n" that warning adds.
inline std::vector<std::string> warningTexts(const TestSystem &system) {
	static const std::string kPrefix = "WARNING: ", kSuffix = "!\n";
	std::vector<std::string> out;
	for (const LogLine &line : system.logLines()) {
		if (line.type != LogMessageType::kWarning)
			continue;
		std::string text = line.text;
		if (text.compare(0, kPrefix.size(), kPrefix) == 0)
			text.erase(0, kPrefix.size());
		if (text.size() >= kSuffix.size() && text.compare(text.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
			text.erase(text.size() - kSuffix.size());
		out.push_back(text);
	}
	return out;
}

class LogCapture {
public:
	LogCapture()
	    : _previous(g_system), _debugLevel(g_debugLevel), _channelsOnly(g_debugChannelsOnly),
	      _watcher(Common::currentLogWatcher()) {
		g_system = &_system;
	}
	~LogCapture() {
		g_system = _previous;
		g_debugLevel = _debugLevel;
		g_debugChannelsOnly = _channelsOnly;
		Common::installLogWatcher(_watcher);
	}
	LogCapture(const LogCapture &) = delete;
	LogCapture &operator=(const LogCapture &) = delete;

	TestSystem &system() { return _system; }

	// Every line as the backend received it.
	std::vector<LogLine> lines() const { return _system.logLines(); }
	// The texts of the lines of one kind, as received.
	std::vector<std::string> lines(LogMessageType::Type type) const {
		std::vector<std::string> out;
		for (const LogLine &line : _system.logLines())
			if (line.type == type)
				out.push_back(line.text);
		return out;
	}
	// The warning texts without the "WARNING: " and "!\n" that warning adds.
	std::vector<std::string> warnings() const { return warningTexts(_system); }
	// Debug lines as received (with their newline, when the form adds one).
	std::vector<std::string> debugLines() const { return lines(LogMessageType::kDebug); }
	void clear() { _system.clearLog(); }

private:
	TestSystem _system;
	OSystem *_previous;
	int _debugLevel;
	bool _channelsOnly;
	Common::LogWatcher _watcher;
};

} // namespace TestSupport

#endif

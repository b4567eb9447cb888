/*
 * Checks the plain debug calls, the ones without a channel, by comparing what a log capture
 * recorded with the expected lines. Each test sets the global level the calls read, then logs and
 * compares. One test also installs a watcher that copies messages into a file-wide vector, to be
 * compared with the captured lines.
 */
#include "common/debug.h"

#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::IsEmpty;

TEST(Debug, PlainFormsFollowLevelAndChannelsOnly) {
	struct Case {
		int debugLevel;
		bool channelsOnly;
		int level; // -100: the form without a level
		bool newline;
		bool prints;
	};
	const Case cases[] = {
	    {-1, false, -100, true, true}, // the level-less form prints even at -1
	    {-1, false, -100, false, true}, {-1, false, 5, true, false},    {-1, false, 0, true, false},
	    {5, false, 5, true, true},      {5, false, 6, false, false},    {5, false, 0, false, true},
	    {11, false, 11, true, true},    {11, true, 1, true, false}, // channels only silences the plain forms
	    {11, true, -100, true, false},  {-1, true, -100, false, false},
	};
	for (const Case &c : cases) {
		// A fresh capture per case means the expected result is one line or none.
		TestSupport::LogCapture log;
		g_debugLevel = c.debugLevel;
		g_debugChannelsOnly = c.channelsOnly;
		if (c.level == -100) {
			if (c.newline)
				debug("n=%d", 1);
			else
				debugNoNewline("n=%d", 1);
		} else {
			if (c.newline)
				debug(c.level, "n=%d", 1);
			else
				debugNoNewline(c.level, "n=%d", 1);
			// The query must agree with the printing, channels-only included: level 1 under debug
			// level 11 is still off.
			EXPECT_EQ(debugLevelEnabled(c.level), c.prints);
		}
		std::vector<std::string> expected;
		if (c.prints)
			expected.push_back(c.newline ? "n=1\n" : "n=1");
		EXPECT_EQ(log.debugLines(), expected)
		    << "debugLevel " << c.debugLevel << " channelsOnly " << c.channelsOnly << " level " << c.level;
	}
}

namespace {
std::vector<std::pair<int, std::string>> g_debugWatched;
// Plain debug calls arrive as channel 0. The text is copied into a string, so the pointer is not
// kept after the call.
void watchDebug(LogMessageType::Type type, int level, uint32 channel, const char *text) {
	if (type == LogMessageType::kDebug && channel == 0)
		g_debugWatched.push_back({level, text});
}
} // namespace

TEST(Debug, WatcherGetsLevelAndTextBeforeBackend) {
	TestSupport::LogCapture log;
	g_debugLevel = 3;
	g_debugWatched.clear();
	Common::installLogWatcher(watchDebug);
	debug(2, "two");
	debug("none");
	debugNoNewline(3, "%s", "three");
	// The level-less form reports level 0, and the newline is already part of the text.
	EXPECT_THAT(g_debugWatched,
	            ElementsAre(std::make_pair(2, std::string("two\n")), std::make_pair(0, std::string("none\n")),
	                        std::make_pair(3, std::string("three"))));
	EXPECT_THAT(log.debugLines(), ElementsAre("two\n", "none\n", "three"));
}

TEST(Debug, LongLinesAreKeptWhole) {
	TestSupport::LogCapture log;
	std::string big(3000, 'd');
	debug("%s", big.c_str());
	EXPECT_THAT(log.debugLines(), ElementsAre(big + "\n"));
}

/*
 * Checks warning and error: the text they format, who receives it, and how error ends the process.
 * A warning goes to the backend through g_system and to the log watcher, and the program carries
 * on. An error may pass through an installed formatter and handler on its way, and must then exit
 * with status 1 whatever the backend does. The error tests run their statements in child
 * processes, so the hooks and systems they install do not carry over to other tests.
 */
#include "common/textconsole.h"

#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

struct Watched {
	LogMessageType::Type type;
	int level;
	uint32 channel;
	std::string text;
};
// The watcher is a plain function with no context argument, so it leaves its records in this
// global. A test must clear it before counting entries.
std::vector<Watched> g_watched;

// Copies the text into a string, so the record does not depend on the pointer after the call.
void recordWatch(LogMessageType::Type type, int level, uint32 channel, const char *text) {
	g_watched.push_back({type, level, channel, text});
}

} // namespace

TEST(Warning, ReachesBackendDecoratedAndWatcherBare) {
	struct Case {
		const char *text;
		const char *line;
	};
	const Case cases[] = {
	    {"x", "WARNING: x!\n"},
	    {"", "WARNING: !\n"},
	    {"100% sure", "WARNING: 100% sure!\n"}, // outside text stays an argument
	    {"two\nlines", "WARNING: two\nlines!\n"},
	};
	for (const Case &c : cases) {
		TestSupport::LogCapture log;
		g_watched.clear();
		Common::installLogWatcher(recordWatch);
		// The text goes in as an argument of "%s", so the percent sign in "100% sure" is not read
		// as a format.
		warning("%s", c.text);
		EXPECT_THAT(log.lines(LogMessageType::kWarning), ElementsAre(c.line)) << c.text;
		ASSERT_EQ(g_watched.size(), 1u);
		EXPECT_EQ(g_watched[0].type, LogMessageType::kWarning);
		EXPECT_EQ(g_watched[0].level, 0);
		EXPECT_EQ(g_watched[0].channel, 0u);
		// The watcher gets the bare text, without the "WARNING: " prefix, the "!" or the line
		// break of the backend's line.
		EXPECT_EQ(g_watched[0].text, c.text);
	}
}

TEST(Warning, FormatsAnyLengthAndNeedsNoSystem) {
	TestSupport::LogCapture log;
	// Far longer than the 1021 characters at which error cuts its text. A warning must come
	// through whole.
	std::string big(5000, 'w');
	warning("%d:%s", 7, big.c_str());
	EXPECT_THAT(log.warnings(), ElementsAre("7:" + big));

	g_watched.clear();
	Common::installLogWatcher(recordWatch);
	// With no system the warning still has to reach the watcher. The pointer is put back straight
	// away, since the capture relies on its own system.
	g_system = nullptr;
	warning("alone");
	g_system = &log.system();
	ASSERT_EQ(g_watched.size(), 1u);
	EXPECT_EQ(g_watched[0].text, "alone");
}

TEST(Warning, LogWatcherCanBeReadAndRemoved) {
	TestSupport::LogCapture log;
	Common::installLogWatcher(recordWatch);
	EXPECT_EQ(Common::currentLogWatcher(), &recordWatch);
	// Passing null removes the watcher. Warnings then go to the backend alone.
	Common::installLogWatcher(nullptr);
	EXPECT_EQ(Common::currentLogWatcher(), nullptr);
	g_watched.clear();
	warning("unwatched");
	EXPECT_TRUE(g_watched.empty());
	EXPECT_THAT(log.warnings(), ElementsAre("unwatched"));
}

using ErrorDeathTest = testing::Test;

TEST(ErrorDeathTest, LogsShowsAndExitsWithStatusOne) {
	// The text appears twice, once as the logged line and once in the message box. The brackets
	// are escaped because the expected output is a regular expression.
	EXPECT_EXIT(error("Bad %s %d", "thing", 3), testing::ExitedWithCode(1),
	            "Bad thing 3!\n\\[messageBox\\] Bad thing 3!\n");
}

TEST(ErrorDeathTest, LongTextIsCutTo1021Characters) {
	std::string text(2000, 'a');
	// Exactly 1021 letters, then the "!" that error appends.
	EXPECT_EXIT(error("%s", text.c_str()), testing::ExitedWithCode(1), "(^|[^a])a{1021}!\n");
}

// True says that the error has been shown, and error then leaves out the message box.
bool handledError(const char *) {
	return true;
}
// False leaves the error to the message box, just as if no handler were installed.
bool unhandledError(const char *) {
	return false;
}
// Builds the new text in dst and stays within size. The "!" is added afterwards, so "boom" ends up
// as "[boom]!".
void bracketError(char *dst, const char *src, size_t size) {
	snprintf(dst, size, "[%s]", src);
}
// Fills the whole buffer and writes no terminator, so error has to bound the text by itself. The
// test expects 1021 letters again.
void unterminatedError(char *dst, const char *, size_t size) {
	memset(dst, 'z', size);
}

TEST(ErrorDeathTest, HandlerDecidesOnTheMessageBox) {
	EXPECT_EXIT(
	    {
		    Common::installErrorHandler(handledError);
		    error("handled");
	    },
	    testing::ExitedWithCode(1), Not(HasSubstr("[messageBox]")));
	EXPECT_EXIT(
	    {
		    Common::installErrorHandler(unhandledError);
		    error("unhandled");
	    },
	    testing::ExitedWithCode(1), HasSubstr("[messageBox] unhandled!\n"));
}

TEST(ErrorDeathTest, FormatterRewritesTheText) {
	EXPECT_EXIT(
	    {
		    Common::installErrorFormatter(bracketError);
		    error("boom");
	    },
	    testing::ExitedWithCode(1), HasSubstr("[boom]!\n"));
	// A formatter that fills its buffer without a terminator still gives a bounded line.
	EXPECT_EXIT(
	    {
		    Common::installErrorFormatter(unterminatedError);
		    error("boom");
	    },
	    testing::ExitedWithCode(1), "(^|[^z])z{1021}!\n");
}

TEST(ErrorDeathTest, WatcherSeesTheFinalText) {
	EXPECT_EXIT(
	    {
		    Common::installLogWatcher([](LogMessageType::Type type, int, uint32, const char *text) {
			    // Prints to stderr because the child's memory is lost when it exits, and its
			    // stderr is what the test can match. Unlike a warning, an error reaches the
			    // watcher with its "!" and line break already added.
			    if (type == LogMessageType::kError)
				    fprintf(stderr, "watched<%s>", text);
		    });
		    error("seen");
	    },
	    testing::ExitedWithCode(1), HasSubstr("watched<seen!\n>"));
}

// A backend whose quit ends the process with status 0 must not turn an error into success.
class ExitingQuitSystem : public TestSupport::TestSystem {
public:
	// _exit ends the process on the spot, so status 0 would win if error called quit before
	// settling the status itself.
	void quit() override { _exit(0); }
};

// A backend whose fatalError returns must not let error return.
class ReturningFatalSystem : public TestSupport::TestSystem {
public:
	void fatalError() override {}
};

// Covers a backend that would exit with 0, one whose fatal hook comes back, and no backend at all.
// In each case error itself has to make sure of status 1.
TEST(ErrorDeathTest, StatusIsOneWhateverTheBackendDoes) {
	EXPECT_EXIT(
	    {
		    static ExitingQuitSystem system;
		    g_system = &system;
		    error("quit exits");
	    },
	    testing::ExitedWithCode(1), HasSubstr("quit exits!"));
	EXPECT_EXIT(
	    {
		    static ReturningFatalSystem system;
		    g_system = &system;
		    error("fatal returns");
	    },
	    testing::ExitedWithCode(1), HasSubstr("fatal returns!"));
	EXPECT_EXIT(
	    {
		    g_system = nullptr;
		    error("no system");
	    },
	    testing::ExitedWithCode(1), "");
}

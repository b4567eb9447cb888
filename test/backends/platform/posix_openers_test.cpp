/*
 * Tests how the POSIX system object hands URLs and its log file to outside programs. A test writes
 * fake openers into the only PATH folder, calls openUrl() or displayLogFile(), and then reads the
 * shared record to see which programs ran, in what order and with which arguments. Exit statuses
 * steer the choice of the next opener, and the wait time decides whether the call stays until the
 * opener ends.
 */
#include "backends/fs/temp_tree.h"
#include "backends/platform/sdl/posix/posix.h"

#include "common/config-manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Opens through fake openers: scripts in a folder that is all of PATH, each noting its
// name and arguments, one a line, in a shared record.
class OpenerTest : public testing::Test {
protected:
	class System : public OSystem_POSIX {
	public:
		void setWait(uint32 millis) { _openerWaitMillis = millis; }
		void setLogFile(const std::string &path) { _logFilePath = Common::Path(path.c_str()); }
	};

	OpenerTest() {
		_tree.dir("bin");
		const char *path = getenv("PATH");
		_oldPath = path ? path : "";
		// With nothing else on PATH, no real browser can start, and the scripts can use only what
		// the shell has built in: printf, read and exit.
		setenv("PATH", _tree.path("bin").c_str(), 1);
		unsetenv("BROWSER");
		unsetenv("DEFAULT_BROWSER");
		// A loaded machine may start a script slowly: judge every opener by its exit.
		_system.setWait(600000);
	}
	~OpenerTest() override { setenv("PATH", _oldPath.c_str(), 1); }

	// A fake opener that exits with the status after noting its call; before it exits it
	// may block until the test writes to a pipe.
	void opener(const std::string &name, int status, bool waitForPipe = false) {
		const std::string script = _tree.path("bin/" + name);
		// Called with openURL and a URL, the script for kfmclient appends three lines: kfmclient,
		// [openURL] and [the URL]. The quoted "$@" keeps an argument with spaces on one line, and
		// the brackets show where it starts and ends. The name and the tree's path stand in single
		// quotes, so neither may contain one.
		_tree.file("bin/" + name, "#!/bin/sh\n"
		                          "{ printf '%s\\n' '" +
		                              name + "'; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } >>'" +
		                              _tree.path("record") + "'\n" +
		                              (waitForPipe ? "read line <'" + _tree.path("pipe") + "'\n" : "") + "exit " +
		                              std::to_string(status) + "\n");
		ASSERT_EQ(chmod(script.c_str(), 0755), 0);
	}

	std::vector<std::string> record() {
		std::vector<std::string> lines;
		std::istringstream in(_tree.read("record"));
		for (std::string line; std::getline(in, line);)
			lines.push_back(line);
		return lines;
	}

	// No child of ours is left unreaped.
	void expectNoChildren() {
		int status;
		// -1 with ECHILD means that no child exists at all; one still running would give 0, and
		// one ended but not reaped its process id.
		EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
		EXPECT_EQ(errno, ECHILD);
	}

	TestSupport::FsLogCapture _log;
	TestSupport::TempTree _tree;
	std::string _oldPath;
	System _system;
};

TEST_F(OpenerTest, TheUrlReachesTheOpenerAsOneArgumentWhateverItHolds) {
	opener("xdg-open", 0);
	// A shell on the way would split or expand these characters; the record must show each URL
	// unchanged as a single argument.
	const char *const urls[] = {"https://example.com/a b", "https://example.com/;touch pwned",
	                            "https://example.com/$(touch pwned)", "https://example.com/`touch pwned`'\"x"};
	for (const char *url : urls)
		EXPECT_TRUE(_system.openUrl(url)) << url;
	EXPECT_THAT(record(),
	            ElementsAre("xdg-open", "[https://example.com/a b]", "xdg-open", "[https://example.com/;touch pwned]",
	                        "xdg-open", "[https://example.com/$(touch pwned)]", "xdg-open",
	                        "[https://example.com/`touch pwned`'\"x]"));
	EXPECT_FALSE(_tree.exists("bin/pwned"));
	EXPECT_FALSE(_tree.exists("pwned"));
	expectNoChildren();
}

TEST_F(OpenerTest, AFailingOpenerHandsOverToTheNext) {
	opener("xdg-open", 3);
	opener("mybrowser", 0);
	// Set here because the constructor clears the variable. The opener it names is tried after
	// xdg-open has failed with status 3, and a later success leaves no warning.
	setenv("DEFAULT_BROWSER", "mybrowser", 1);
	EXPECT_TRUE(_system.openUrl("https://example.com/"));
	EXPECT_THAT(record(), ElementsAre("xdg-open", "[https://example.com/]", "mybrowser", "[https://example.com/]"));
	EXPECT_THAT(_log.warnings(), IsEmpty());
	expectNoChildren();
}

TEST_F(OpenerTest, KfmclientIsAskedToOpenTheUrl) {
	opener("kfmclient", 0);
	EXPECT_TRUE(_system.openUrl("https://example.com/"));
	EXPECT_THAT(record(), ElementsAre("kfmclient", "[openURL]", "[https://example.com/]"));
}

TEST_F(OpenerTest, WhenEveryOpenerFailsTheUrlIsNotOpened) {
	opener("xdg-open", 1);
	opener("firefox", 1);
	EXPECT_FALSE(_system.openUrl("https://example.com/"));
	EXPECT_THAT(record(), ElementsAre("xdg-open", "[https://example.com/]", "firefox", "[https://example.com/]"));
	// One warning for the whole call, not one for each opener that failed.
	EXPECT_THAT(_log.warnings(), ElementsAre("openUrl() (POSIX) failed to open URL"));
	expectNoChildren();
}

TEST_F(OpenerTest, AUrlThatLooksLikeAnOptionIsRefused) {
	// This opener would succeed, so the refusal comes from openUrl() itself, and the empty record
	// shows that nothing was started.
	opener("xdg-open", 0);
	EXPECT_FALSE(_system.openUrl("--help"));
	EXPECT_FALSE(_system.openUrl(""));
	EXPECT_THAT(record(), IsEmpty());
	EXPECT_THAT(_log.warnings(),
	            ElementsAre("openUrl() (POSIX) refused the URL '--help'", "openUrl() (POSIX) refused the URL ''"));
}

TEST_F(OpenerTest, TheLogViewerRunsWithoutHoldingTheProgram) {
	EXPECT_FALSE(_system.displayLogFile()) << "no log file yet";
	EXPECT_THAT(record(), IsEmpty());

	// The pipe must exist before the script runs, as both the script and the test open it by name.
	ASSERT_EQ(mkfifo(_tree.path("pipe").c_str(), 0600), 0);
	opener("xdg-open", 0, true);
	_system.setLogFile(_tree.path("my logs/vantrel.log"));
	// With the fixture's long wait the call would sit here, because the viewer cannot end before
	// the test writes to the pipe.
	_system.setWait(0);
	// The viewer is still blocked on the pipe when this returns.
	EXPECT_TRUE(_system.displayLogFile());
	// Opening the pipe waits for the viewer, which noted its call before reading.
	const int fd = open(_tree.path("pipe").c_str(), O_WRONLY);
	ASSERT_GE(fd, 0);
	EXPECT_THAT(record(), ElementsAre("xdg-open", "[" + _tree.path("my logs/vantrel.log") + "]"));
	// The newline completes the line that the script's read waits for, so the viewer can exit.
	EXPECT_EQ(write(fd, "go\n", 3), 3);
	close(fd);
}

TEST_F(OpenerTest, WithoutXdgOpenTheLogIsShownInATerminal) {
	opener("xdg-open", 1);
	opener("xterm", 0);
	// A name that starts with a dash could be taken for an option, so it is passed on as
	// "./-odd.log".
	_system.setLogFile("-odd.log");
	EXPECT_TRUE(_system.displayLogFile());
	EXPECT_THAT(record(), ElementsAre("xdg-open", "[./-odd.log]", "xterm", "[-e]", "[less]", "[./-odd.log]"));
	expectNoChildren();

	// xdg-open still fails with status 1, so without xterm nothing is left to show the log.
	unlink(_tree.path("bin/xterm").c_str());
	EXPECT_FALSE(_system.displayLogFile());
}

} // namespace

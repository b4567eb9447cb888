#ifndef TEST_SUPPORT_XVFB_SESSION_H
#define TEST_SUPPORT_XVFB_SESSION_H

// A virtual X server with a window manager for tests of the real window:
//   TestSupport::XvfbSession x(72);
//   if (!x.ok()) { if (x.mayBeSkipped()) GTEST_SKIP() << x.error(); FAIL() << x.error(); }
//   setenv("DISPLAY", x.display().c_str(), 1);
// Xvfb picks a free display number itself (-displayfd) and reports it once it accepts
// clients; openbox reports through its start-up command once it manages the screen. Both
// reports are read with a bounded wait on a pipe, never by sleeping. The processes are
// ended (by their own ids) when the object goes.

#include "support/outside_tool.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace TestSupport {

class XvfbSession {
public:
	explicit XvfbSession(int dpi, int width = 1024, int height = 768) {
		// Mesa's software GL keeps one worker thread a core alive until exit; with dozens of
		// threads left, LeakSanitizer's exit-time check can crash on a loaded machine. The
		// rendering is the same on one thread.
		setenv("LP_NUM_THREADS", "0", 1);
		if (!toolAvailable("Xvfb") || !toolAvailable("openbox") || !toolAvailable("xdotool") ||
		    !toolAvailable("xwininfo") || !toolAvailable("xprop")) {
			_error = "Xvfb, openbox, xdotool or x11-utils not installed";
			_missing = true;
			return;
		}
		int xfd[2];
		if (pipe(xfd) != 0) {
			_error = "pipe failed";
			return;
		}
		const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
		_xvfb = spawn({"Xvfb", "-displayfd", std::to_string(xfd[1]), "-screen", "0", screen, "-dpi",
		               std::to_string(dpi), "-nolisten", "tcp", "-noreset"},
		              {});
		close(xfd[1]);
		std::string number;
		if (_xvfb <= 0 || !readLine(xfd[0], _xvfb, number)) {
			close(xfd[0]);
			_error = "Xvfb did not start";
			return;
		}
		close(xfd[0]);
		_display = ":" + number;

		// openbox closes inherited descriptors: its start-up command reports through a FIFO.
		char dir[] = "/tmp/vantrel-wm-XXXXXX";
		if (!mkdtemp(dir)) {
			_error = "mkdtemp failed";
			return;
		}
		_fifoDir = dir;
		const std::string fifo = _fifoDir + "/ready";
		if (mkfifo(fifo.c_str(), 0600) != 0) {
			_error = "mkfifo failed";
			return;
		}
		const int wfd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
		if (wfd < 0) {
			_error = "FIFO open failed";
			return;
		}
		const std::string startup = "/bin/sh -c 'echo ready > " + fifo + "'";
		_wm = spawn({"openbox", "--sm-disable", "--startup", startup}, {"DISPLAY=" + _display});
		std::string ready;
		const bool wmUp = _wm > 0 && readLine(wfd, _wm, ready);
		close(wfd);
		if (!wmUp) {
			_error = "openbox did not start";
			return;
		}
		_ok = true;
	}

	~XvfbSession() {
		stop(_wm);
		stop(_xvfb);
		if (!_fifoDir.empty()) {
			unlink((_fifoDir + "/ready").c_str());
			rmdir(_fifoDir.c_str());
		}
	}

	XvfbSession(const XvfbSession &) = delete;
	XvfbSession &operator=(const XvfbSession &) = delete;

	bool ok() const { return _ok; }
	const std::string &error() const { return _error; }
	const std::string &display() const { return _display; }
	// Outside CI a machine without the tools skips; under CI the tools must be there.
	bool mayBeSkipped() const {
		const char *ci = getenv("CI");
		return _missing && !(ci && !strcmp(ci, "true"));
	}

	// Runs a command against this display; answers its exit status.
	int run(const std::string &command, std::string *output = nullptr) const {
		return runTool("DISPLAY=" + _display + " " + command, output);
	}

	using Clock = std::chrono::steady_clock;

	// The newest shown window that xdotool's search finds (its arguments, e.g. "--class C" or
	// "--pid N"); "" when none shows before the deadline. A program replaces its first window
	// when its renderer asks for one that draws through OpenGL, and xdotool's search ends with
	// an X error when a window goes while it walks the tree: that is no answer, so it is asked
	// again.
	std::string findWindow(const std::string &search, Clock::time_point deadline) const {
		for (;;) {
			const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
			if (left <= 0)
				return "";
			std::string out;
			// --sync waits for a match itself; timeout keeps it within the deadline.
			const int status = run("timeout " + std::to_string((left + 999) / 1000) +
			                           " xdotool search --sync --onlyvisible " + search + " 2>&1",
			                       &out);
			std::string newest;
			for (const std::string &line : splitLines(out))
				if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
					newest = line;
			if (status == 0 && !newest.empty())
				return newest;
			if (out.find("X Error") == std::string::npos)
				return "";
		}
	}

	// Whether the window is there and mapped.
	bool windowShown(const std::string &window) const {
		std::string out;
		return run("xwininfo -id " + window + " 2>/dev/null", &out) == 0 &&
		       out.find("Map State: IsViewable") != std::string::npos;
	}

	// Runs the command on the window. While it fails because the window has gone or is hidden
	// (the program replaced it), the window is found again by the search and the command runs
	// on the new one, until the deadline; window is then the one it last ran on.
	int onWindow(std::string &window, const std::string &search, Clock::time_point deadline,
	             const std::function<int(const std::string &window)> &command) const {
		int status = command(window);
		while (status != 0 && !window.empty() && !windowShown(window)) {
			const std::string now = findWindow(search, deadline);
			if (now.empty())
				return status;
			window = now;
			status = command(window);
		}
		return status;
	}

	// The command with each word that is the old window's id replaced by the new one's.
	static std::string withWindow(std::string command, const std::string &was, const std::string &now) {
		if (was.empty() || was == now)
			return command;
		for (size_t at = command.find(was); at != std::string::npos; at = command.find(was, at + 1)) {
			const size_t end = at + was.size();
			if ((at == 0 || command[at - 1] == ' ') && (end == command.size() || command[end] == ' ')) {
				command.replace(at, was.size(), now);
				at += now.size() - 1;
			}
		}
		return command;
	}

private:
	static const int kStartDeadlineMs = 20000;

	pid_t _xvfb = -1, _wm = -1;
	std::string _display, _error, _fifoDir;
	bool _ok = false, _missing = false;

	// Starts the program with the extra environment; descriptors without close-on-exec are inherited.
	static pid_t spawn(const std::vector<std::string> &args, const std::vector<std::string> &env) {
		std::vector<char *> argv;
		for (const std::string &a : args)
			argv.push_back(const_cast<char *>(a.c_str()));
		argv.push_back(nullptr);
		// The extra variables replace the inherited ones: an earlier test's DISPLAY names an
		// X server that is gone.
		std::vector<std::string> envStore;
		for (char **e = environ; *e; ++e) {
			const std::string entry = *e;
			bool replaced = false;
			for (const std::string &extra : env)
				replaced |= entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
			if (!replaced)
				envStore.push_back(entry);
		}
		for (const std::string &e : env)
			envStore.push_back(e);
		std::vector<char *> envp;
		for (std::string &e : envStore)
			envp.push_back(const_cast<char *>(e.c_str()));
		envp.push_back(nullptr);

		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
		if (devnull >= 0) {
			posix_spawn_file_actions_adddup2(&actions, devnull, 1);
			posix_spawn_file_actions_adddup2(&actions, devnull, 2);
		}
		pid_t pid = -1;
		if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
			pid = -1;
		posix_spawn_file_actions_destroy(&actions);
		if (devnull >= 0)
			close(devnull);
		return pid;
	}

	// Reads one line from fd, waiting at most the start deadline; false when the process
	// ended or the deadline passed first.
	static bool readLine(int fd, pid_t pid, std::string &line) {
		line.clear();
		int waited = 0;
		while (waited < kStartDeadlineMs) {
			struct pollfd p = {fd, POLLIN, 0};
			const int step = 100;
			const int r = poll(&p, 1, step);
			if (r < 0 && errno != EINTR)
				return false;
			if (r > 0) {
				char c;
				const ssize_t n = read(fd, &c, 1);
				if (n <= 0)
					return false;
				if (c == '\n')
					return !line.empty();
				line += c;
				continue;
			}
			waited += step;
			int status;
			if (waitpid(pid, &status, WNOHANG) == pid)
				return false;
		}
		return false;
	}

	static void stop(pid_t &pid) {
		if (pid <= 0)
			return;
		kill(pid, SIGTERM);
		int status;
		waitpid(pid, &status, 0);
		pid = -1;
	}
};

} // namespace TestSupport

#endif

#ifndef TEST_SUPPORT_RUNNING_PROGRAM_H
#define TEST_SUPPORT_RUNNING_PROGRAM_H

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace TestSupport {

// The program, started by the test itself so that it can be watched and stopped; its
// standard output and error are collected as they come.
class RunningProgram {
public:
	RunningProgram(const std::string &program, const std::vector<std::string> &args,
	               const std::vector<std::string> &env, const std::string &dir) {
		int fds[2];
		if (pipe(fds) != 0)
			return;
		_pid = fork();
		if (_pid == 0) {
			close(fds[0]);
			dup2(fds[1], STDOUT_FILENO);
			dup2(fds[1], STDERR_FILENO);
			const int in = open("/dev/null", O_RDONLY);
			dup2(in, STDIN_FILENO);
			if (chdir(dir.c_str()) != 0)
				_exit(97);
			std::vector<std::string> argv = {program};
			argv.insert(argv.end(), args.begin(), args.end());
			std::vector<std::string> envCopy = env;
			std::vector<char *> cargv, cenv;
			for (std::string &a : argv)
				cargv.push_back(&a[0]);
			cargv.push_back(nullptr);
			for (std::string &e : envCopy)
				cenv.push_back(&e[0]);
			cenv.push_back(nullptr);
			execve(program.c_str(), cargv.data(), cenv.data());
			_exit(96);
		}
		close(fds[1]);
		_out = fds[0];
		fcntl(_out, F_SETFL, O_NONBLOCK);
	}
	~RunningProgram() {
		if (_pid > 0 && _status == kRunning) {
			kill(_pid, SIGKILL);
			waitpid(_pid, nullptr, 0);
		}
		if (_out >= 0)
			close(_out);
	}

	bool started() const { return _pid > 0; }
	const std::string &output() const { return _output; }
	bool running() {
		reap();
		return _status == kRunning;
	}

	// Collects what the program wrote, waiting up to the time for something to come.
	void pump(int waitMs) {
		struct pollfd p = {_out, POLLIN, 0};
		if (poll(&p, 1, waitMs) <= 0)
			return;
		char buf[4096];
		ssize_t n;
		while ((n = read(_out, buf, sizeof(buf))) > 0)
			_output.append(buf, n);
	}

	// Whether the program ends by itself before the time.
	bool endsBefore(std::chrono::steady_clock::time_point time) {
		while (running() && std::chrono::steady_clock::now() < time)
			pump(50);
		return !running();
	}

	// The exit status once the program ended by itself before the deadline, else -1 (it is
	// killed then).
	int waitForExit(std::chrono::steady_clock::time_point deadline) {
		if (!endsBefore(deadline)) {
			kill(_pid, SIGKILL);
			waitpid(_pid, nullptr, 0);
			_status = kKilled;
		}
		pump(0);
		return _status;
	}

	void signal(int sig) {
		if (running())
			kill(_pid, sig);
	}

private:
	static const int kRunning = -2, kKilled = -1;

	void reap() {
		if (_pid <= 0 || _status != kRunning)
			return;
		int status;
		if (waitpid(_pid, &status, WNOHANG) == _pid)
			_status = WIFEXITED(status) ? WEXITSTATUS(status) : kKilled;
	}

	pid_t _pid = -1;
	int _out = -1;
	int _status = kRunning;
	std::string _output;
};

} // namespace TestSupport

#endif

// Starting the program to print its version text (`vantrel --version`), against starting the
// Python interpreter to do nothing (`python3 -c pass`): both are mostly the loading of shared
// objects. The two alternate, round after round, so that a machine whose load changes treats
// them alike. Each start has its own wall time; its configuration file exists from a first run.
#include "support/temp_folders.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

const int kRounds = 3;
const int kStartsPerRound = 40;

// The caller's environment with a home of the benchmark's own.
std::vector<std::string> environment() {
	static std::string home;
	if (home.empty()) {
		char folder[] = "/tmp/vantrel-startup-XXXXXX";
		if (mkdtemp(folder))
			home = folder;
		BenchSupport::removeAtExit(home);
	}
	std::vector<std::string> env{"HOME=" + home, "XDG_CONFIG_HOME=" + home, "XDG_DATA_HOME=" + home,
	                             "XDG_CACHE_HOME=" + home};
	for (char **e = environ; *e; ++e) {
		const std::string entry(*e);
		if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0)
			env.push_back(entry);
	}
	return env;
}

// False when the program cannot be started or fails.
bool runOnce(std::vector<std::string> args) {
	std::vector<std::string> env = environment();
	std::vector<char *> argv, envp;
	for (std::string &a : args)
		argv.push_back(&a[0]);
	argv.push_back(nullptr);
	for (std::string &e : env)
		envp.push_back(&e[0]);
	envp.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	pid_t pid;
	const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
	posix_spawn_file_actions_destroy(&actions);
	int status = 0;
	return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void starts(benchmark::State &state, const std::vector<std::string> &args) {
	if (!runOnce(args)) {
		state.SkipWithError("cannot be started");
		return;
	}
	for (auto _ : state) {
		const auto start = std::chrono::steady_clock::now();
		if (!runOnce(args)) {
			state.SkipWithError("failed");
			break;
		}
		state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
	}
}

const bool kRegistered = [] {
	const std::vector<std::string> ours{VANTREL_PROGRAM, "--version"};
	const std::vector<std::string> peer{"/usr/bin/python3", "-c", "pass"};
	for (int round = 1; round <= kRounds; ++round) {
		const std::string n = "/" + std::to_string(round);
		benchmark::RegisterBenchmark(("version_start/ours" + n).c_str(), starts, ours)
		    ->UseManualTime()
		    ->Unit(benchmark::kMillisecond)
		    ->Iterations(kStartsPerRound);
		benchmark::RegisterBenchmark(("version_start/peer" + n).c_str(), starts, peer)
		    ->UseManualTime()
		    ->Unit(benchmark::kMillisecond)
		    ->Iterations(kStartsPerRound);
	}
	return true;
}();

} // namespace

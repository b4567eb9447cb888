#ifndef TEST_QUARN_SUPPORT_BOOT_SCRIPT_RUN_H
#define TEST_QUARN_SUPPORT_BOOT_SCRIPT_RUN_H

// A run of the real program on a written game with SDL's disk audio driver, ended by SIGTERM
// once the opcode trace shows the boot script's last instruction and the sound has caught up.

#include "game_folder.h"
#include "test/base/startup_support.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace QuarnTest {

// argv is the program's own (the trace's "--debuglevel=1 --debugflags=OPCODES" among it); the
// run goes in root, its audio into raw. *ended: the boot script was seen to end.
// The disk driver writes the sound at its own pace, which a loaded machine puts behind the
// script's real time, so the run ends only once the file holds as much sound (16-bit stereo at
// the "--output-rate" given, else 44100 Hz) as the time from its first bytes to the script's end:
// nothing the script started is cut off, however far behind the sound was.
inline StartupTest::ChildResult runUntilBootScriptEnds(const std::vector<std::string> &program, const std::string &root,
                                                       const std::string &raw, bool *ended) {
	using Clock = std::chrono::steady_clock;
	std::vector<std::string> argv = {"timeout", "--kill-after=10", "120"};
	argv.insert(argv.end(), program.begin(), program.end());
	long rate = 44100;
	for (const std::string &a : program)
		if (a.compare(0, 14, "--output-rate=") == 0)
			rate = std::atol(a.c_str() + 14);
	auto start = [&] {
		if (chdir(root.c_str()) != 0)
			_exit(97);
		std::vector<std::string> env = runEnvironment(root, "disk", raw);
		env.push_back("ASAN_OPTIONS=detect_leaks=0");
		StartupTest::execProgram("/usr/bin/timeout", argv, env);
	};
	auto written = [&]() -> long long {
		struct stat st;
		return stat(raw.c_str(), &st) == 0 ? (long long)st.st_size : 0;
	};
	static const std::regex end("^Script 1, offset 0x[0-9a-f]+: \\[0\\] o5_stopObjectCode\\(\\)$");
	size_t scanned = 0;
	*ended = false;
	bool sent = false, sounding = false;
	Clock::time_point firstBytes, deadline;
	long long firstSize = 0, wanted = 0;
	return StartupTest::runInChildWatched(
	    start,
	    [&](const std::string &o, pid_t pid) {
		    if (sent)
			    return;
		    if (!sounding && (firstSize = written()) > 0) {
			    sounding = true;
			    firstBytes = Clock::now();
		    }
		    for (size_t eol; !*ended && (eol = o.find('\n', scanned)) != std::string::npos; scanned = eol + 1)
			    if (std::regex_search(o.begin() + scanned, o.begin() + eol, end)) {
				    *ended = true;
				    const double behind = std::chrono::duration<double>(Clock::now() - firstBytes).count();
				    wanted = sounding ? firstSize + 4 * (long long)(behind * rate) : 0;
				    deadline = Clock::now() + std::chrono::seconds(60);
			    }
		    if (*ended && (written() >= wanted || Clock::now() >= deadline)) {
			    kill(pid, SIGTERM);
			    sent = true;
		    }
	    },
	    100);
}

} // namespace QuarnTest

#endif

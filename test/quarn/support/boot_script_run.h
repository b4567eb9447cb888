#ifndef TEST_QUARN_SUPPORT_BOOT_SCRIPT_RUN_H
#define TEST_QUARN_SUPPORT_BOOT_SCRIPT_RUN_H

// A run of the real program on a written game with SDL's disk audio driver, ended by SIGTERM
// once the opcode trace shows the boot script's last instruction.

#include "game_folder.h"
#include "test/base/startup_support.h"

#include <csignal>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace QuarnTest {

// argv is the program's own (the trace's "--debuglevel=1 --debugflags=OPCODES" among it); the
// run goes in root, its audio into raw. *ended: the boot script was seen to end.
inline StartupTest::ChildResult runUntilBootScriptEnds(const std::vector<std::string> &program, const std::string &root,
                                                       const std::string &raw, bool *ended) {
	std::vector<std::string> argv = {"timeout", "--kill-after=10", "120"};
	argv.insert(argv.end(), program.begin(), program.end());
	auto start = [&] {
		if (chdir(root.c_str()) != 0)
			_exit(97);
		std::vector<std::string> env = runEnvironment(root, "disk", raw);
		env.push_back("ASAN_OPTIONS=detect_leaks=0");
		StartupTest::execProgram("/usr/bin/timeout", argv, env);
	};
	static const std::regex end("^Script 1, offset 0x[0-9a-f]+: \\[0\\] o5_stopObjectCode\\(\\)$");
	size_t scanned = 0;
	*ended = false;
	return StartupTest::runInChildWatched(start, [&](const std::string &o, pid_t pid) {
		for (size_t eol; !*ended && (eol = o.find('\n', scanned)) != std::string::npos; scanned = eol + 1)
			if (std::regex_search(o.begin() + scanned, o.begin() + eol, end)) {
				kill(pid, SIGTERM);
				*ended = true;
			}
	});
}

} // namespace QuarnTest

#endif

#ifndef TEST_QUARN_SUPPORT_USER_PROGRAM_H
#define TEST_QUARN_SUPPORT_USER_PROGRAM_H

// The real program started as a user starts a written game: a fresh home and XDG folders,
// SDL's dummy drivers, the game's folder added with --add, then a target named. With the
// opcode trace on, its lines show how far the scripts ran.
#ifdef VANTREL_PROGRAM

#include "support/outside_tool.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace QuarnTest {

class UserProgram : public testing::Test {
protected:
	void SetUp() override {
		char tmpl[] = "/tmp/vantrel-user-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		_root = tmpl;
		for (const char *dir : {"/home", "/config", "/data", "/cache"})
			ASSERT_EQ(mkdir((_root + dir).c_str(), 0755), 0) << dir;
	}
	void TearDown() override { TestSupport::runTool("rm -rf " + TestSupport::shellQuote(_root)); }

	// Writes the description (a file) into a folder of its own and adds it; the targets --add
	// made, in the order it printed them.
	std::vector<std::string> writeAndAdd(const std::string &descriptionFile) {
		const std::string game = _root + "/game";
		EXPECT_EQ(TestSupport::runTool(TestSupport::shellQuote(QUARN_TESTGAME_PATH) + " " +
		                               TestSupport::shellQuote(descriptionFile) + " " + TestSupport::shellQuote(game) +
		                               " > /dev/null"),
		          0)
		    << descriptionFile;
		const StartupTest::ChildResult r = run({"--add", "--path=" + game});
		EXPECT_EQ(r.status, 0) << r.out;
		std::vector<std::string> targets;
		static const std::regex target("\n  Target:   ([^\n]+)\n");
		for (std::sregex_iterator i(r.out.begin(), r.out.end(), target), end; i != end; ++i)
			targets.push_back((*i)[1]);
		return targets;
	}
	std::vector<std::string> writeTextAndAdd(const std::string &description) {
		const std::string file = _root + "/game.txt";
		std::ofstream(file) << description;
		return writeAndAdd(file);
	}

	// Runs the program; once a line of its output matches stop, it gets SIGTERM as from a user
	// closing it. A program deaf to the signal is killed 10 s after it.
	StartupTest::ChildResult run(const std::vector<std::string> &args, const std::regex *stop = nullptr,
	                             bool *stopped = nullptr) {
		const std::string root = _root;
		auto start = [&]() {
			if (chdir(root.c_str()) != 0)
				_exit(97);
			std::vector<std::string> argv = {"timeout", "--kill-after=10", "60", VANTREL_PROGRAM};
			argv.insert(argv.end(), args.begin(), args.end());
			StartupTest::execProgram("/usr/bin/timeout", argv,
			                         {"HOME=" + root + "/home", "XDG_CONFIG_HOME=" + root + "/config",
			                          "XDG_DATA_HOME=" + root + "/data", "XDG_CACHE_HOME=" + root + "/cache",
			                          "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin",
			                          "ASAN_OPTIONS=detect_leaks=0"});
		};
		size_t scanned = 0;
		bool sent = false;
		StartupTest::ChildResult r = StartupTest::runInChildWatched(start, [&](const std::string &out, pid_t pid) {
			for (size_t eol; stop && !sent && (eol = out.find('\n', scanned)) != std::string::npos; scanned = eol + 1)
				if (std::regex_search(out.begin() + scanned, out.begin() + eol, *stop)) {
					kill(pid, SIGTERM);
					sent = true;
				}
		});
		if (stopped)
			*stopped = sent;
		return r;
	}

	// The end of the output, where a fault shows.
	static std::string tail(const std::string &out) { return out.substr(out.size() > 4000 ? out.size() - 4000 : 0); }

	std::string _root;
};

} // namespace QuarnTest

#endif

#endif

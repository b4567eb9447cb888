#ifndef TEST_BASE_PROGRAM_ON_X_H
#define TEST_BASE_PROGRAM_ON_X_H

// The real program on a virtual X server, as a user starts it on a desktop: a private tree of
// home, configuration, data and cache folders for it, the written test games, and a probe
// of the server's windows.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "support/outside_tool.h"
#include "support/running_program.h"
#include "support/xvfb_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

// Last: Xlib's macros clash with the headers above.
#include "support/x11_probe.h"

namespace ProgramOnX {

using Clock = std::chrono::steady_clock;

// A loaded machine can keep the program (an ASan build) and the X server busy for long.
const std::chrono::seconds kDeadline(90);

class Fixture : public testing::Test {
protected:
	// The root's folders are made under /tmp/vantrel-<name>-XXXXXX.
	explicit Fixture(const char *name) : _name(name) {}

	// A derived SetUp goes on only when neither skipped nor failed here.
	void SetUp() override {
		_x.reset(new TestSupport::XvfbSession(96));
		if (!_x->ok()) {
			if (_x->mayBeSkipped())
				GTEST_SKIP() << _x->error();
			FAIL() << _x->error();
		}
		_probe.reset(new TestSupport::X11Probe(_x->display()));
		ASSERT_TRUE(_probe->ok());
		std::string tmpl = "/tmp/vantrel-" + _name + "-XXXXXX";
		ASSERT_NE(mkdtemp(&tmpl[0]), nullptr);
		_root = tmpl;
		for (const char *dir : {"/home", "/config", "/config/vantrel", "/data", "/cache"})
			ASSERT_EQ(mkdir((_root + dir).c_str(), 0755), 0) << dir;
	}
	void TearDown() override {
		_probe.reset();
		_x.reset();
		if (!_root.empty())
			TestSupport::runTool("rm -rf " + TestSupport::shellQuote(_root));
	}
	bool ready() const { return !IsSkipped() && !HasFatalFailure(); }

	// A file of the source tree's dists/ copied to the root, or below it.
	static void copyDist(const char *name, const std::string &to) {
		std::ifstream in(std::string(VANTREL_SOURCE_DIR "/dists/") + name, std::ios::binary);
		ASSERT_TRUE(in.good()) << name;
		std::ofstream(to, std::ios::binary) << in.rdbuf();
	}

	// The game of a script under the test games, written into the folder.
	static void writeGame(const char *script, const std::string &folder) {
		const std::string write = std::string(QUARN_TESTGAME_PATH) + " " QUARN_TESTGAME_GAMES_DIR "/" + script + " " +
		                          TestSupport::shellQuote(folder) + " > /dev/null";
		ASSERT_EQ(system(write.c_str()), 0) << script;
	}

	// The program with the arguments, its folders in the root, on this server.
	std::unique_ptr<TestSupport::RunningProgram> run(const std::vector<std::string> &args,
	                                                 const std::vector<std::string> &extraEnv = {}) {
		// Leak checking is left to the runs on SDL's dummy driver and to the test on X that is
		// about it.
		std::vector<std::string> env = {"HOME=" + _root + "/home",
		                                "XDG_CONFIG_HOME=" + _root + "/config",
		                                "XDG_DATA_HOME=" + _root + "/data",
		                                "XDG_CACHE_HOME=" + _root + "/cache",
		                                "DISPLAY=" + _x->display(),
		                                "SDL_AUDIODRIVER=dummy",
		                                "LP_NUM_THREADS=0",
		                                "PATH=/usr/bin:/bin",
		                                "ASAN_OPTIONS=detect_leaks=0"};
		// An extra entry replaces the one of the same name: the program sees the first.
		for (const std::string &extra : extraEnv) {
			const std::string name = extra.substr(0, extra.find('=') + 1);
			bool replaced = false;
			for (std::string &e : env)
				if (e.compare(0, name.size(), name) == 0) {
					e = extra;
					replaced = true;
				}
			if (!replaced)
				env.push_back(extra);
		}
		return std::unique_ptr<TestSupport::RunningProgram>(
		    new TestSupport::RunningProgram(VANTREL_PROGRAM, args, env, _root));
	}

	static bool samePicture(const TestSupport::XImageGrab &a, const TestSupport::XImageGrab &b) {
		return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
	}
	static bool oneColour(const TestSupport::XImageGrab &img) {
		for (uint32_t p : img.pixels)
			if (p != img.pixels[0])
				return false;
		return true;
	}
	// The program's window once it shows more than one colour; 0 at the deadline.
	Window drawnWindow(TestSupport::RunningProgram &program, Clock::time_point deadline) {
		while (program.running() && Clock::now() < deadline) {
			program.pump(100);
			for (Window w : _probe->windowsOfClass("vantrel")) {
				const TestSupport::XImageGrab img = _probe->grab(w);
				if (!img.empty() && !oneColour(img))
					return w;
			}
		}
		return 0;
	}
	// A grab that stays the same over two looks, or an empty one at the deadline.
	TestSupport::XImageGrab settled(TestSupport::RunningProgram &program, Window w, Clock::time_point deadline) {
		TestSupport::XImageGrab last = _probe->grab(w);
		while (program.running() && Clock::now() < deadline) {
			program.pump(300);
			TestSupport::XImageGrab now = _probe->grab(w);
			if (!now.empty() && !last.empty() && samePicture(now, last))
				return now;
			last = now;
		}
		return TestSupport::XImageGrab();
	}

	// The program's first picture, settled: the launcher of a 640 x 480 window.
	void showLauncher(TestSupport::RunningProgram &program, Clock::time_point deadline, Window &window,
	                  TestSupport::XImageGrab &launcher) {
		ASSERT_TRUE(program.started());
		window = drawnWindow(program, deadline);
		ASSERT_NE(window, 0u) << program.output();
		launcher = settled(program, window, deadline);
		ASSERT_FALSE(launcher.empty()) << program.output();
		ASSERT_EQ(launcher.width, 640);
		ASSERT_EQ(launcher.height, 480);
	}
	void click(Window w, int x, int y) {
		_x->run("xdotool mousemove --window " + std::to_string(w) + " " + std::to_string(x) + " " + std::to_string(y) +
		        " click 1");
	}

	std::unique_ptr<TestSupport::XvfbSession> _x;
	std::unique_ptr<TestSupport::X11Probe> _probe;
	std::string _root;

private:
	const std::string _name;
};

} // namespace ProgramOnX

#endif

#endif

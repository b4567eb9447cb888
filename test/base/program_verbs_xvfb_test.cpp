// The verb interface in the real program's window on a virtual X server: in the written game
// test/quarn/games/v5_verbs.txt, a click on its verb and then on the object runs the object's
// verb code, and a key press reaches the game's input script. The game's scripts say what they
// were given through the debug instruction, which the program prints at debug level 1. The
// engine's hotkeys give function and control keys their codes for the scripts.
#ifdef VANTREL_PROGRAM

#include "test/base/startup_support.h"

#include "support/outside_tool.h"
#include "support/xvfb_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <sys/stat.h>

namespace {

// The window's class, set through SDL, so that the test finds the program's window alone.
const char *const kWindowClass = "vantrel-verbs-test";

bool has(const std::string &text, const std::string &part) {
	return text.find(part) != std::string::npos;
}

class ProgramVerbsOnXTest : public testing::Test {
protected:
	void SetUp() override {
		_x.reset(new TestSupport::XvfbSession(96));
		if (!_x->ok()) {
			if (_x->mayBeSkipped())
				GTEST_SKIP() << _x->error();
			FAIL() << _x->error();
		}
		char tmpl[] = "/tmp/vantrel-verbs-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		_root = tmpl;
		for (const char *dir : {"/home", "/config", "/config/vantrel", "/data", "/cache"})
			ASSERT_EQ(mkdir((_root + dir).c_str(), 0755), 0) << dir;
		const std::string write = std::string(QUARN_TESTGAME_PATH) + " " QUARN_TESTGAME_GAMES_DIR "/v5_verbs.txt " +
		                          TestSupport::shellQuote(_root + "/game") + " > /dev/null";
		ASSERT_EQ(system(write.c_str()), 0);
	}
	void TearDown() override {
		if (!_root.empty())
			TestSupport::runTool("rm -rf " + TestSupport::shellQuote(_root));
	}

	// The window's id and size, once it is mapped; false when none appears in time.
	bool findWindow(std::string &id, int &width, int &height) {
		id = _x->findWindow(std::string("--class ") + kWindowClass,
		                    std::chrono::steady_clock::now() + std::chrono::seconds(30));
		std::string out;
		if (id.empty() || _x->run("xdotool getwindowgeometry " + id, &out) != 0)
			return false;
		const size_t at = out.find("Geometry: ");
		return at != std::string::npos && sscanf(out.c_str() + at, "Geometry: %dx%d", &width, &height) == 2;
	}

	// xdotool's command on the window, the window found again if the program replaced it.
	void xdo(const std::string &command) {
		const std::string was = _window;
		_x->onWindow(_window, std::string("--class ") + kWindowClass,
		             std::chrono::steady_clock::now() + std::chrono::seconds(20), [&](const std::string &window) {
			             return _x->run("xdotool " + TestSupport::XvfbSession::withWindow(command, was, window));
		             });
	}

	// A click at the centre of a game pixel, the window scaled from the game's 320 by 200.
	void clickGamePixel(int x, int y) {
		const int wx = (2 * x + 1) * _width / 640, wy = (2 * y + 1) * _height / 400;
		xdo("mousemove --window " + _window + " " + std::to_string(wx) + " " + std::to_string(wy) + " click 1");
	}

	std::unique_ptr<TestSupport::XvfbSession> _x;
	std::string _root, _window;
	int _width = 0, _height = 0;
	bool _noWindow = false;
};

TEST_F(ProgramVerbsOnXTest, AClickOnTheVerbAndTheObjectRunsItsCodeAndKeysReachTheGame) {
	const std::string root = _root, display = _x->display();
	auto start = [&]() {
		int in = open("/dev/null", O_RDONLY);
		dup2(in, STDIN_FILENO);
		if (chdir(root.c_str()) != 0)
			_exit(97);
		std::vector<std::string> env = {
		    "HOME=" + root + "/home", "XDG_CONFIG_HOME=" + root + "/config", "XDG_DATA_HOME=" + root + "/data",
		    "XDG_CACHE_HOME=" + root + "/cache", "DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
		    std::string("SDL_VIDEO_X11_WMCLASS=") + kWindowClass, "LP_NUM_THREADS=0", "PATH=/usr/bin:/bin",
		    // On X, SDL unloads Mesa at exit, whose own start-up
		    // allocations LeakSanitizer would report.
		    "ASAN_OPTIONS=detect_leaks=0"};
		StartupTest::execProgram("/usr/bin/timeout",
		                         {"timeout", "120", VANTREL_PROGRAM, "-d1", "--path=" + root + "/game", "monkey"}, env);
	};

	// Each step waits for what the game said about the one before.
	int step = 0;
	const StartupTest::ChildResult r = StartupTest::runInChildWatched(start, [&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			if (!findWindow(_window, _width, _height)) {
				_noWindow = true;
				kill(pid, SIGTERM);
				return;
			}
			clickGamePixel(20, 152); // the verb "Use"
		} else if (step == 1 && has(out, "o5_debug(1001)")) {
			++step;
			clickGamePixel(30, 60); // the lamp
		} else if (step == 2 && has(out, "o5_debug(4242)")) {
			++step;
			xdo("windowactivate --sync " + _window + " key k");
		} else if (step == 3 && has(out, "o5_debug(10107)")) {
			++step;
			xdo("windowactivate --sync " + _window + " key F9");
		} else if (step == 4 && has(out, "o5_debug(10323)")) {
			++step;
			xdo("windowactivate --sync " + _window + " key ctrl+a");
		} else if (step == 5 && has(out, "o5_debug(10001)")) {
			++step;
			kill(pid, SIGTERM);
		}
	});
	ASSERT_FALSE(_noWindow) << "the program opened no window";
	EXPECT_EQ(r.status, 0) << r.out;
	EXPECT_TRUE(has(r.out, "o5_debug(1001)")) << "the verb click reached the input script";
	EXPECT_TRUE(has(r.out, "o5_debug(4242)")) << "the object's verb code ran";
	EXPECT_TRUE(has(r.out, "o5_debug(10107)")) << "the key reached the input script";
	EXPECT_TRUE(has(r.out, "o5_debug(10323)")) << "F9 is 323 for the scripts";
	EXPECT_TRUE(has(r.out, "o5_debug(10001)")) << "Ctrl+a is the control code 1";
}

} // namespace

#endif

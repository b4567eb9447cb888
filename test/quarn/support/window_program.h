#ifndef TEST_QUARN_SUPPORT_WINDOW_PROGRAM_H
#define TEST_QUARN_SUPPORT_WINDOW_PROGRAM_H

// The real program started on a game in a window, and the game screen as that window shows
// it: each pixel a factor x factor block, as the normal scaler draws it, through the window's
// 16-bit surface.

#include "ppm.h"
#include "support/outside_tool.h"
#include "support/xvfb_session.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace QuarnTest {

// The window shows the game screen through a 16-bit surface; SDL widens its 5- and 6-bit
// channels by tables of its own, so a channel may differ from bit replication by a few steps.
const int kWindowChannelTolerance = 4;

// What a colour becomes on the 16-bit surface, widened back by bit replication.
inline void throughRGB565(uint8_t *rgb) {
	const int r = rgb[0] >> 3, g = rgb[1] >> 2, b = rgb[2] >> 3;
	rgb[0] = (uint8_t)((r << 3) | (r >> 2));
	rgb[1] = (uint8_t)((g << 2) | (g >> 4));
	rgb[2] = (uint8_t)((b << 3) | (b >> 2));
}

inline RGBPicture scaledForWindow(const RGBPicture &p, int factor) {
	RGBPicture out;
	out.width = p.width * factor;
	out.height = p.height * factor;
	out.rgb.resize((size_t)out.width * out.height * 3);
	for (int y = 0; y < out.height; ++y)
		for (int x = 0; x < out.width; ++x)
			for (int c = 0; c < 3; ++c)
				out.rgb[((size_t)y * out.width + x) * 3 + c] =
				    p.rgb[((size_t)(y / factor) * p.width + x / factor) * 3 + c];
	for (size_t i = 0; i < out.rgb.size(); i += 3)
		throughRGB565(&out.rgb[i]);
	return out;
}

// Skips the test (or fails it where skipping is not allowed) without an X session, and skips it
// without ImageMagick's import, which takes the window's pictures.
#define QUARN_REQUIRE_WINDOW_SESSION(x)                                                                                \
	do {                                                                                                               \
		if (!(x).ok()) {                                                                                               \
			if ((x).mayBeSkipped())                                                                                    \
				GTEST_SKIP() << (x).error();                                                                           \
			FAIL() << (x).error();                                                                                     \
		}                                                                                                              \
		if (!TestSupport::requireTool("import"))                                                                       \
			GTEST_SKIP() << "ImageMagick missing";                                                                     \
	} while (0)

// The program, started with its own home and configuration; ended by its id.
class Program {
public:
	Program(const std::string &path, const std::vector<std::string> &args, const std::vector<std::string> &env) {
		std::vector<char *> argv, envp;
		std::vector<std::string> a = {path};
		a.insert(a.end(), args.begin(), args.end());
		for (std::string &s : a)
			argv.push_back(&s[0]);
		argv.push_back(nullptr);
		std::vector<std::string> e = env;
		for (std::string &s : e)
			envp.push_back(&s[0]);
		envp.push_back(nullptr);
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
		if (posix_spawn(&_pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
			_pid = -1;
		posix_spawn_file_actions_destroy(&actions);
	}
	~Program() {
		// Once reaped, the id may already belong to another process: it gets no signal.
		if (_pid <= 0 || _reaped)
			return;
		// A program that does not end on SIGTERM (stuck in its shut-down on a loaded machine)
		// must not hold the test until CTest's timeout.
		kill(_pid, SIGTERM);
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
		int status;
		while (waitpid(_pid, &status, WNOHANG) == 0) {
			if (std::chrono::steady_clock::now() >= deadline) {
				kill(_pid, SIGKILL);
				waitpid(_pid, &status, 0);
				break;
			}
			poll(nullptr, 0, 20);
		}
	}
	Program(const Program &) = delete;
	Program &operator=(const Program &) = delete;
	pid_t pid() const { return _pid; }
	bool running() {
		if (_pid <= 0 || _reaped)
			return false;
		int status;
		const pid_t r = waitpid(_pid, &status, WNOHANG);
		if (r == _pid || (r < 0 && errno == ECHILD))
			_reaped = true;
		return r == 0;
	}

private:
	pid_t _pid = -1;
	bool _reaped = false;
};

// The program playing a target of a game folder in a window of the X session, with a home and
// configuration of its own (removed afterwards unless VANTREL_KEEP_SHOTS is set), scaled by
// the normal scaler or the one named; options go before the target.
class GameWindow {
public:
	GameWindow(const std::string &program, TestSupport::XvfbSession &x, const std::string &gameFolder,
	           const std::string &target, int factor, const std::string &scaler = "normal",
	           const std::vector<std::string> &options = {})
	    : _x(x) {
		char tmpl[] = "/tmp/quarn-window-home-XXXXXX";
		if (!mkdtemp(tmpl))
			return;
		_home = tmpl;
		_shot = _home + "/shot.ppm";
		std::vector<std::string> args = {"--config=" + _home + "/vantrel.ini", "--path=" + gameFolder,
		                                 "--scaler=" + scaler, "--scale-factor=" + std::to_string(factor),
		                                 "--no-aspect-ratio"};
		args.insert(args.end(), options.begin(), options.end());
		args.push_back(target);
		_program.reset(new Program(program, args,
		                           {"HOME=" + _home, "XDG_CONFIG_HOME=" + _home, "XDG_DATA_HOME=" + _home,
		                            "XDG_CACHE_HOME=" + _home, "DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11",
		                            "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin", "LP_NUM_THREADS=0"}));
	}
	~GameWindow() {
		_program.reset();
		if (!_home.empty() && !getenv("VANTREL_KEEP_SHOTS"))
			TestSupport::runTool("rm -rf " + TestSupport::shellQuote(_home));
	}
	GameWindow(const GameWindow &) = delete;
	GameWindow &operator=(const GameWindow &) = delete;

	bool started() const { return _program && _program->pid() > 0; }
	bool running() { return _program && _program->running(); }
	const std::string &home() const { return _home; }

	// Where the pointer stands once the window is found, in window pixels, and whether a pixel
	// may show the game's cursor there (a cursor of up to 32 x 32 game pixels, scaled by 2).
	static const int kPointerX = 600, kPointerY = 390;
	static bool underPointer(int x, int y) { return abs(x - kPointerX) < 64 && abs(y - kPointerY) < 64; }
	// A test of the cursor itself puts the pointer where it looks.
	void setPointer(int x, int y) {
		_pointerX = x;
		_pointerY = y;
	}

	// The window's picture now; false with the reason in why (no window yet, no picture).
	bool shot(RGBPicture &got, std::string &why) {
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kFindSeconds);
		if (_window.empty()) {
			_window = _x.findWindow(search(), deadline);
			if (_window.empty()) {
				why = "no window of the program";
				return false;
			}
		}
		// The program draws the game's cursor where the pointer is: it goes where the pictures
		// are not compared, before every picture, since the window manager can still move the
		// window. Once it stands, the pointer stays put.
		onWindow(deadline, [&](const std::string &window) {
			return _x.run("xdotool mousemove --window " + window + " " + std::to_string(_pointerX) + " " +
			              std::to_string(_pointerY));
		});
		if (onWindow(deadline, [&](const std::string &window) {
			    return _x.run("timeout 30 import -window " + window +
			                  " -depth 8 ppm:" + TestSupport::shellQuote(_shot));
		    }) != 0) {
			why = "no picture of window " + _window;
			// The program may have replaced its window since: look again next time.
			_window.clear();
			return false;
		}
		return readPPM(_shot, got, &why);
	}

	// A click of the left button at the centre of game pixel (x, y), the window scaled by
	// factor; the pointer then goes back where the pictures are not compared. False before the
	// window is found.
	bool click(int x, int y, int factor) {
		if (_window.empty())
			return false;
		const std::string at = std::to_string(x * factor + factor / 2) + " " + std::to_string(y * factor + factor / 2);
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kFindSeconds);
		return onWindow(deadline, [&](const std::string &window) {
			       return _x.run("xdotool mousemove --window " + window + " " + at + " click 1 mousemove --window " +
			                     window + " " + std::to_string(_pointerX) + " " + std::to_string(_pointerY));
		       }) == 0;
	}

private:
	TestSupport::XvfbSession &_x;
	std::string _home, _shot, _window;
	std::unique_ptr<Program> _program;
	int _pointerX = kPointerX, _pointerY = kPointerY;
	// How long a window is looked for, at first and after the program replaced it.
	static constexpr int kFindSeconds = 10;

	std::string search() const { return "--pid " + std::to_string(_program->pid()); }
	int onWindow(std::chrono::steady_clock::time_point deadline,
	             const std::function<int(const std::string &window)> &command) {
		return _x.onWindow(_window, search(), deadline, command);
	}
};

// A test of a game in a window: its X session (the test is skipped without one) and the game's
// folder, removed afterwards unless VANTREL_KEEP_SHOTS is set.
class WindowGameTest : public testing::Test {
protected:
	void SetUp() override {
		_x.reset(new TestSupport::XvfbSession(96, 1280, 1024));
		QUARN_REQUIRE_WINDOW_SESSION(*_x);
	}
	void TearDown() override {
		if (!_game.empty() && !getenv("VANTREL_KEEP_SHOTS"))
			TestSupport::runTool("rm -rf " + TestSupport::shellQuote(_game));
	}
	std::unique_ptr<TestSupport::XvfbSession> _x;
	std::string _game;
};

} // namespace QuarnTest

#endif

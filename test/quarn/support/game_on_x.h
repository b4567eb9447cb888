#ifndef TEST_QUARN_SUPPORT_GAME_ON_X_H
#define TEST_QUARN_SUPPORT_GAME_ON_X_H

// The real program on the written v5_play in a window on a virtual X server: a folder of the
// test's own for the program's home, configuration and saves, the game written beside it,
// and the program started on it as a user starts it, its window found by its class. Only for
// sources that know the program (VANTREL_PROGRAM).

#include "game_folder.h"
#include "ppm.h"
#include "support/outside_tool.h"
#include "support/xvfb_session.h"
#include "test/base/startup_support.h"
#include "window_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace QuarnTest {

class GameOnX : public testing::Test {
protected:
	// name: the start of the test's folders' names; windowClass: the class the window gets.
	GameOnX(const char *name, const char *windowClass) : _name(name), _windowClass(windowClass) {}

	void SetUp() override {
		_x.reset(new TestSupport::XvfbSession(96, 1280, 1024));
		QUARN_REQUIRE_WINDOW_SESSION(*_x);
		std::string tmpl = "/tmp/" + _name + "-XXXXXX";
		ASSERT_NE(mkdtemp(&tmpl[0]), nullptr);
		_root = tmpl;
		for (const char *dir : {"/home", "/config", "/data", "/cache", "/saves"})
			ASSERT_EQ(mkdir((_root + dir).c_str(), 0755), 0) << dir;
		writeGame(exampleDescription("v5_play.txt"));
	}
	// A failed test keeps its folder, with the pictures it took, to tell why.
	void TearDown() override {
		if (getenv("VANTREL_KEEP_SHOTS"))
			return;
		if (HasFailure() && !_root.empty())
			std::cerr << "the test's pictures are kept in " << _root << "\n";
		for (const std::string &dir : {HasFailure() ? std::string() : _root, _game})
			if (!dir.empty())
				TestSupport::runTool("rm -rf " + TestSupport::shellQuote(dir));
	}

	// The game folder written again from this description.
	void writeGame(const std::string &description) {
		if (!_game.empty())
			TestSupport::runTool("rm -rf " + TestSupport::shellQuote(_game));
		std::string error;
		_game = writeGameFolder(description, _name.c_str(), &error, QUARN_TESTGAME_GAMES_DIR);
		ASSERT_FALSE(_game.empty()) << error;
	}

	// Runs the program once at scale factor 2, the options before the target; watch gets its
	// output as it grows.
	StartupTest::ChildResult play(const std::function<void(const std::string &, pid_t)> &watch,
	                              const std::vector<std::string> &options = {}, const char *videoDriver = "x11") {
		_window.clear();
		const std::string root = _root, game = _game, display = _x->display(), driver = videoDriver,
		                  windowClass = _windowClass;
		const int uid = _runAsUid;
		const std::string target = _target, audioFile = _audioFile;
		auto start = [root, game, display, driver, windowClass, options, uid, target, audioFile]() {
			if (uid >= 0 && (setgroups(0, nullptr) != 0 || setgid((gid_t)uid) != 0 || setuid((uid_t)uid) != 0))
				_exit(126);
			std::vector<std::string> env = {"HOME=" + root + "/home",
			                                "XDG_CONFIG_HOME=" + root + "/config",
			                                "XDG_DATA_HOME=" + root + "/data",
			                                "XDG_CACHE_HOME=" + root + "/cache",
			                                "DISPLAY=" + display,
			                                "SDL_VIDEODRIVER=" + driver,
			                                "SDL_AUDIODRIVER=" + std::string(audioFile.empty() ? "dummy" : "disk"),
			                                "SDL_DISKAUDIOFILE=" + audioFile,
			                                "SDL_VIDEO_X11_WMCLASS=" + windowClass,
			                                "LP_NUM_THREADS=0",
			                                "PATH=/usr/bin:/bin",
			                                "ASAN_OPTIONS=detect_leaks=0"};
			// A program that does not end on the TERM (a question of the game's own waits) is killed.
			std::vector<std::string> args = {"timeout",
			                                 "--kill-after=10",
			                                 "150",
			                                 VANTREL_PROGRAM,
			                                 "-d1",
			                                 "--config=" + root + "/vantrel.ini",
			                                 "--savepath=" + root + "/saves",
			                                 "--path=" + game,
			                                 "--scaler=normal",
			                                 "--scale-factor=" + std::to_string(kFactor),
			                                 "--no-aspect-ratio"};
			args.insert(args.end(), options.begin(), options.end());
			args.push_back(target);
			StartupTest::execProgram("/usr/bin/timeout", args, env);
		};
		return StartupTest::runInChildWatched(start, watch);
	}

	// A start with `options` (`-x 1` for a save slot) with its sound to the dummy driver: once
	// the output holds `mark`, the window is found and `whenThere` runs, which ends the program;
	// its "" or what failed is returned, "not reached" when the mark never came. The program's end
	// in `r`.
	std::string startedUntil(const std::string &mark, const std::vector<std::string> &options,
	                         const std::function<std::string(pid_t)> &whenThere, StartupTest::ChildResult &r) {
		_audioFile.clear();
		std::string result = "not reached";
		bool reached = false;
		r = play(
		    [&](const std::string &out, pid_t pid) {
			    if (reached || !has(out, mark))
				    return;
			    reached = true;
			    if (!findWindow()) {
				    result = "no window";
				    kill(pid, SIGTERM);
				    return;
			    }
			    result = whenThere(pid);
		    },
		    options);
		return result;
	}

	// Adds the game folder with --add to the test's configuration, as a user does; the program's
	// output.
	StartupTest::ChildResult addGame() {
		const std::string root = _root, game = _game;
		return StartupTest::runInChild([root, game]() {
			StartupTest::execProgram("/usr/bin/timeout",
			                         {"timeout", "--kill-after=10", "60", VANTREL_PROGRAM,
			                          "--config=" + root + "/vantrel.ini", "--add", "--path=" + game},
			                         {"HOME=" + root + "/home", "XDG_CONFIG_HOME=" + root + "/config",
			                          "XDG_DATA_HOME=" + root + "/data", "XDG_CACHE_HOME=" + root + "/cache",
			                          "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin",
			                          "ASAN_OPTIONS=detect_leaks=0"});
		});
	}

	bool findWindow(int seconds = 30) {
		const std::string found =
		    _x->findWindow("--class " + _windowClass, std::chrono::steady_clock::now() + std::chrono::seconds(seconds));
		if (found.empty())
			return false;
		_window = found;
		return true;
	}
	// The first window the program maps is not always the one it keeps: SDL makes the window
	// anew when the first renderer that draws through OpenGL is created, and a test on a busy
	// machine can find the first one before that. A command that failed while its window is
	// gone runs again on the window found anew (the old id replaced in it); a program that
	// ended has none to find, soon.
	int onWindow(const std::function<int(const std::string &window)> &command) {
		return _x->onWindow(_window, "--class " + _windowClass,
		                    std::chrono::steady_clock::now() + std::chrono::seconds(kFindAgainSeconds), command);
	}
	void xdo(const std::string &command) {
		const std::string was = _window;
		onWindow([&](const std::string &window) {
			return _x->run("xdotool " + TestSupport::XvfbSession::withWindow(command, was, window));
		});
	}
	void key(const std::string &keys) { xdo("windowactivate --sync " + _window + " key " + keys); }

	bool shot(RGBPicture &got) {
		const std::string file = _root + "/shot.ppm";
		std::string error;
		// import may hang on a busy X server: it is given up, and the caller tries again.
		return onWindow([&](const std::string &window) {
			       return _x->run("timeout 30 import -window " + window +
			                      " -depth 8 ppm:" + TestSupport::shellQuote(file));
		       }) == 0 &&
		       readPPM(file, got, &error);
	}
	// A busy X server can lose a key: one that does nothing a second time is sent again when
	// the window has not answered it for a while.
	struct Resend {
		GameOnX &test;
		const char *key;
		std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		void operator()() {
			if (!key || std::chrono::steady_clock::now() < next)
				return;
			test.key(key);
			next = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		}
	};
	// act at once and then every 10 s on a thread of its own until stopped (or destroyed), for
	// keys whose answer only the program's output shows: the watch that sees the answer stops
	// it. act must be harmless to repeat, and nothing else may use the window until it stops.
	class Repeating {
	public:
		explicit Repeating(std::function<void()> act)
		    : _thread([this, act] {
			      std::unique_lock<std::mutex> lock(_mutex);
			      while (!_stopped) {
				      lock.unlock();
				      act();
				      lock.lock();
				      _wake.wait_for(lock, std::chrono::seconds(10), [this] { return _stopped; });
			      }
		      }) {}
		~Repeating() { stop(); }
		void stop() {
			{
				std::lock_guard<std::mutex> lock(_mutex);
				_stopped = true;
			}
			_wake.notify_all();
			if (_thread.joinable())
				_thread.join();
		}

	private:
		std::mutex _mutex;
		std::condition_variable _wake;
		bool _stopped = false;
		std::thread _thread;
	};
	// Pictures until one is `want` again (over want's area, from the top left when it is the
	// smaller); the last difference, "" on a match.
	std::string pictureReturnsTo(const RGBPicture &want, const char *again = nullptr) {
		Resend resend{*this, again};
		std::string last = "no picture";
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline) {
			resend();
			RGBPicture got;
			if (!shot(got))
				continue;
			if (got.width >= want.width && got.height >= want.height &&
			    (got.width != want.width || got.height != want.height))
				got = cropped(got, 0, 0, want.width, want.height);
			last = firstDifference(got, want, kWindowChannelTolerance);
			if (last.empty())
				break;
		}
		return last;
	}
	// Pictures until the game's room and verbs are drawn (a verb-row pixel that is not black),
	// into got; the boot's black screen comes first, for a time that depends on the machine.
	bool roomShown(RGBPicture &got) {
		return actUntil(
		    [](const RGBPicture &p) {
			    const size_t at = ((size_t)338 * p.width + 20) * 3;
			    return p.height > 338 && p.width > 20 && (p.rgb[at] | p.rgb[at + 1] | p.rgb[at + 2]) != 0;
		    },
		    got, [] {});
	}
	// Pictures until the rows that do not animate (the black band above the room, rows 0 to 31,
	// and the verbs, rows 320 to 399) equal want's; the room between cycles its colours.
	std::string stillRowsReturnTo(const RGBPicture &want, const char *again = nullptr) {
		Resend resend{*this, again};
		std::string last = "no picture";
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline) {
			resend();
			RGBPicture got;
			if (!shot(got))
				continue;
			last = firstDifference(cropped(got, 0, 0, want.width, 32), cropped(want, 0, 0, want.width, 32),
			                       kWindowChannelTolerance);
			if (last.empty())
				last = firstDifference(cropped(got, 0, 320, want.width, 80), cropped(want, 0, 320, want.width, 80),
				                       kWindowChannelTolerance);
			if (last.empty())
				break;
		}
		return last;
	}
	// act, then pictures until one is `wanted`, into got; true then. A busy X server can lose a
	// click or key: act is done again every 10 s it has no answer.
	bool actUntil(const std::function<bool(const RGBPicture &)> &wanted, RGBPicture &got,
	              const std::function<void()> &act) {
		auto next = std::chrono::steady_clock::now();
		const auto deadline = next + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline) {
			if (std::chrono::steady_clock::now() >= next) {
				act();
				next = std::chrono::steady_clock::now() + std::chrono::seconds(10);
			}
			if (shot(got) && wanted(got))
				return true;
		}
		return false;
	}
	// act (again every 10 s without an answer; none when empty) and pointerAway after it, then
	// pictures until wanted: "" then, else `what`, with the last picture kept in the test's folder
	// as what.ppm.
	std::string seen(const char *what, const std::function<bool(const RGBPicture &)> &wanted,
	                 const std::function<void()> &act, const std::function<void()> &pointerAway) {
		RGBPicture got;
		if (actUntil(wanted, got, [&] {
			    if (act)
				    act();
			    pointerAway();
		    }))
			return "";
		writePPM(_root + "/" + what + ".ppm", got);
		return what;
	}
	// The bytes SDL's disk audio driver has written so far.
	off_t audioBytes() const {
		struct stat st;
		return stat(_audioFile.c_str(), &st) == 0 ? st.st_size : 0;
	}
	// Whether SDL's disk audio driver wrote silence in its first `before` bytes and sound after
	// them: "" then, else what it did not.
	std::string silentThenHeard(off_t before) const {
		const std::vector<int16_t> left = diskOutputLeft(_audioFile);
		const size_t mark = std::min(left.size(), (size_t)before / 4);
		if (!std::all_of(left.begin(), left.begin() + mark, [](int16_t s) { return s == 0; }))
			return "sound before";
		if (!std::any_of(left.begin() + mark, left.end(), [](int16_t s) { return s != 0; }))
			return "silence after, of " + std::to_string(left.size()) + " samples";
		return "";
	}
	// The pointer to the centre of a game pixel, and a click.
	void clickGame(int x, int y) {
		xdo("mousemove --window " + _window + " " + std::to_string(x * kFactor + 1) + " " +
		    std::to_string(y * kFactor + 1) + " click 1");
	}
	// What `vantrel --list-saves` prints for monkey with the test's saves (the configuration
	// written anew with monkey's section alone).
	StartupTest::ChildResult listSaves() {
		std::ofstream(_root + "/vantrel.ini") << "[monkey]\nengineid=quarn\ngameid=monkey\n";
		const std::string root = _root;
		return StartupTest::runInChild([root]() {
			StartupTest::execProgram(VANTREL_PROGRAM,
			                         {VANTREL_PROGRAM, "--config=" + root + "/vantrel.ini",
			                          "--savepath=" + root + "/saves", "--list-saves", "--game=monkey"},
			                         {"HOME=" + root + "/home", "XDG_CONFIG_HOME=" + root + "/config",
			                          "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
		});
	}

	// The reference renderer's one golden of `entry` (a manifest entry without its file) for the
	// example game `description`, scaled `factor` times as the window shows it.
	void renderedGolden(const std::string &description, const std::string &entry, int factor, RGBPicture &scaled) {
		const std::string file = _root + "/golden.ppm", manifest = _root + "/goldens.json";
		std::ofstream(manifest) << "{\"goldens\": [{\"file\": \"golden.ppm\", " << entry << "}]}";
		ASSERT_EQ(
		    TestSupport::runTool("python3 " VANTREL_SOURCE_DIR "/devtools/quarn-testgame/render.py goldens " +
		                         TestSupport::shellQuote(std::string(QUARN_TESTGAME_GAMES_DIR) + "/" + description) +
		                         " " + TestSupport::shellQuote(manifest)),
		    0);
		RGBPicture want;
		std::string error;
		ASSERT_TRUE(readPPM(file, want, &error)) << error;
		scaled = scaledForWindow(want, factor);
	}

	static bool alike(const RGBPicture &a, const RGBPicture &b) {
		return firstDifference(a, b, kWindowChannelTolerance).empty();
	}
	// Pictures until one differs from every picture of `away`; "" when one did, into `got`.
	std::string pictureLeaves(const std::vector<const RGBPicture *> &away, RGBPicture &got,
	                          const char *again = nullptr) {
		Resend resend{*this, again};
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline) {
			resend();
			if (!shot(got))
				continue;
			bool fresh = true;
			for (const RGBPicture *picture : away)
				fresh = fresh && !alike(got, *picture);
			if (fresh)
				return "";
		}
		return "the window did not change";
	}
	// Pictures until two in a row are alike and differ from `before`; "" then, into `got`.
	std::string pictureSettles(const RGBPicture &before, RGBPicture &got, const char *again = nullptr) {
		RGBPicture previous;
		bool havePrevious = false;
		Resend resend{*this, again};
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline) {
			if (alike(got, before) || !havePrevious)
				resend();
			if (!shot(got))
				continue;
			if (!alike(got, before) && havePrevious && alike(got, previous))
				return "";
			previous = got;
			havePrevious = true;
		}
		return "the window did not settle";
	}

	static bool has(const std::string &text, const std::string &part, size_t from = 0) {
		return text.find(part, from) != std::string::npos;
	}

	// Set before play(): the user the program runs as (the test must be root), -1 the test's own.
	int _runAsUid = -1;
	// Set before play(): the game the program is asked for.
	std::string _target = "monkey";
	// Set before play(): the file SDL's disk audio driver writes the sound into; none, no sound.
	std::string _audioFile;
	static constexpr int kFactor = 2;            // window pixels a game pixel
	static constexpr int kDeadlineSeconds = 60;  // for a picture; generous on a loaded machine
	static constexpr int kFindAgainSeconds = 20; // for the window that replaced the one a command missed
	std::unique_ptr<TestSupport::XvfbSession> _x;
	std::string _root, _game, _window;

private:
	const std::string _name, _windowClass;
};

} // namespace QuarnTest

#endif

// Finding a program's window again on a virtual X server: the window tests' search is not put
// off by windows that come and go while it walks the tree, and a command whose window was
// replaced runs on the new one.
#include "support/xvfb_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifdef HAVE_X11
// Last: Xlib's macros clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

using TestSupport::XvfbSession;

TEST(WindowSearch, AnOldIdIsReplacedOnlyAsAWholeWord) {
	struct Case {
		const char *command, *was, *now, *want;
	} cases[] = {
	    {"mousemove --window 123 5 1230 click 1", "123", "456", "mousemove --window 456 5 1230 click 1"},
	    {"windowactivate --sync 123 key a mousemove --window 123 1 1", "123", "4567",
	     "windowactivate --sync 4567 key a mousemove --window 4567 1 1"},
	    {"123", "123", "45", "45"},
	    {"key 1123 0123", "123", "456", "key 1123 0123"},
	    {"click 1", "", "456", "click 1"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(XvfbSession::withWindow(c.command, c.was, c.now), c.want) << c.command;
}

#ifdef HAVE_X11

class WindowSearchOnX : public testing::Test {
protected:
	void SetUp() override {
		XInitThreads();
		_x.reset(new XvfbSession(96));
		if (!_x->ok()) {
			if (_x->mayBeSkipped())
				GTEST_SKIP() << _x->error();
			FAIL() << _x->error();
		}
		_display = XOpenDisplay(_x->display().c_str());
		ASSERT_NE(_display, nullptr);
	}
	void TearDown() override {
		if (_display)
			XCloseDisplay(_display);
		_x.reset();
	}

	// A mapped window of the class, as the window manager will show it.
	static Window open(Display *d, const char *cls) {
		const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 64, 48, 0, 0, 0);
		XClassHint hint = {const_cast<char *>(cls), const_cast<char *>(cls)};
		XSetClassHint(d, w, &hint);
		XMapWindow(d, w);
		XSync(d, 0);
		return w;
	}
	static std::string id(Window w) { return std::to_string(w); }
	static std::chrono::steady_clock::time_point deadline() {
		return std::chrono::steady_clock::now() + std::chrono::seconds(60);
	}

	std::unique_ptr<XvfbSession> _x;
	Display *_display = nullptr;
};

// A starting program makes and drops windows (its probe window, its first window) while the
// test looks for the one it keeps; the search that a vanished window ended is asked again.
TEST_F(WindowSearchOnX, WindowsThatComeAndGoDoNotHideTheOneThatStays) {
	const Window steady = open(_display, "steady");
	std::atomic<bool> done(false);
	std::thread churn([&] {
		Display *d = XOpenDisplay(_x->display().c_str());
		if (!d)
			return;
		while (!done) {
			const Window w = open(d, "churn");
			XDestroyWindow(d, w);
			XSync(d, 0);
		}
		XCloseDisplay(d);
	});
	std::vector<std::string> found;
	for (int i = 0; i < 8; ++i)
		found.push_back(_x->findWindow("--class steady", deadline()));
	done = true;
	churn.join();
	EXPECT_EQ(found, std::vector<std::string>(8, id(steady)));
}

// The program replaced its window (destroyed it, or hid it) and mapped another: the command
// that failed on the old one runs on the new one, which the caller keeps.
TEST_F(WindowSearchOnX, ACommandThatMissedAReplacedWindowRunsOnTheNewOne) {
	for (const bool destroyed : {true, false}) {
		SCOPED_TRACE(destroyed ? "destroyed" : "hidden");
		const std::string cls = destroyed ? "gone" : "hidden";
		const Window old = open(_display, cls.c_str());
		std::string window = _x->findWindow("--class " + cls, deadline());
		ASSERT_EQ(window, id(old));
		if (destroyed)
			XDestroyWindow(_display, old);
		else
			XUnmapWindow(_display, old);
		XSync(_display, 0);
		const Window now = open(_display, cls.c_str());
		std::vector<std::string> ranOn;
		const int status = _x->onWindow(window, "--class " + cls, deadline(), [&](const std::string &w) {
			ranOn.push_back(w);
			// xdotool reads a hidden window's geometry as well: what needs it shown, as a
			// picture of it does, fails there.
			if (!destroyed && !_x->windowShown(w))
				return 1;
			return _x->run("xdotool getwindowgeometry " + w + " >/dev/null 2>&1");
		});
		EXPECT_EQ(status, 0);
		EXPECT_EQ(window, id(now));
		EXPECT_EQ(ranOn, (std::vector<std::string>{id(old), id(now)}));
	}
}

// A command that fails on a window that still shows is the command's own failure: it is not
// run again, and the window stays.
TEST_F(WindowSearchOnX, AFailureOnAWindowThatStaysIsNotRetried) {
	const Window w = open(_display, "stays");
	std::string window = _x->findWindow("--class stays", deadline());
	ASSERT_EQ(window, id(w));
	int runs = 0;
	EXPECT_EQ(_x->onWindow(window, "--class stays", deadline(),
	                       [&](const std::string &) {
		                       ++runs;
		                       return 1;
	                       }),
	          1);
	EXPECT_EQ(runs, 1);
	EXPECT_EQ(window, id(w));
}

#endif

} // namespace

#ifndef TEST_SUPPORT_HARNESS_ON_X_H
#define TEST_SUPPORT_HARNESS_ON_X_H

// A harness program in a real window on a virtual X server: the server with room for a window
// twice the overlay's size, a probe of its windows, a folder of the test's own that is the
// program's home, and the window of class "vantrel" once it is mapped. Pictures are compared
// with ImageMagick's compare -metric AE.

#include "support/outside_tool.h"
#include "support/running_program.h"
#include "support/x11_probe.h"
#include "support/xvfb_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class HarnessOnX : public testing::Test {
protected:
	// folderPrefix: the start of the test folder's name under /tmp.
	explicit HarnessOnX(const char *folderPrefix) : _folderPrefix(folderPrefix) {}

	void SetUp() override {
		_x.reset(new XvfbSession(96, 1600, 1200));
		if (!_x->ok()) {
			if (_x->mayBeSkipped())
				GTEST_SKIP() << _x->error();
			FAIL() << _x->error();
		}
		_probe.reset(new X11Probe(_x->display()));
		ASSERT_TRUE(_probe->ok());
		std::string tmpl = "/tmp/" + _folderPrefix + "-XXXXXX";
		ASSERT_NE(mkdtemp(&tmpl[0]), nullptr);
		_root = tmpl;
	}
	void TearDown() override {
		_program.reset();
		_probe.reset();
		_x.reset();
		if (!_root.empty())
			runTool("rm -rf " + shellQuote(_root));
	}

	// The harness with its home in the test folder, on the virtual server.
	void startProgram(const std::string &path, const std::vector<std::string> &args) {
		const std::vector<std::string> env = {
		    "HOME=" + _root, "XDG_CONFIG_HOME=" + _root, "XDG_CACHE_HOME=" + _root, "XDG_DATA_HOME=" + _root,
		    "DISPLAY=" + _x->display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "SDL_VIDEO_X11_WMCLASS=vantrel",
		    "LP_NUM_THREADS=0", "PATH=/usr/bin:/bin", "ASAN_OPTIONS=detect_leaks=0",
		    // The virtual server has no graphics card: Mesa's software rasteriser serves OpenGL.
		    "LIBGL_ALWAYS_SOFTWARE=1"};
		_program.reset(new RunningProgram(path, args, env, _root));
	}

	// Whether the harness's window is mapped now; _window is then that window.
	bool windowMapped() {
		for (Window w : _probe->windowsOfClass("vantrel"))
			if (_probe->viewable(w)) {
				_window = w;
				return true;
			}
		return false;
	}

	// xdotool's command. One that failed because the window went (the harness replaced it)
	// runs again on the window mapped in its place, the old id replaced in it.
	int xdo(const std::string &args) {
		const std::string was = _window ? windowId() : std::string();
		std::string window = was;
		const int status = _x->onWindow(window, "--class vantrel", findAgainDeadline(), [&](const std::string &now) {
			return _x->run("xdotool " + XvfbSession::withWindow(args, was, now));
		});
		adopt(window);
		return status;
	}
	// ImageMagick's picture of the window, as PPM, into the file; its exit status. A window
	// that went is found again and taken once more.
	int importWindow(const std::string &file) {
		std::string window = _window ? windowId() : std::string();
		const int status = _x->onWindow(window, "--class vantrel", findAgainDeadline(), [&](const std::string &now) {
			return _x->run("import -window " + now + " -depth 8 ppm:" + shellQuote(file));
		});
		adopt(window);
		return status;
	}
	// The window's pixels; a window that went is found again and read once more.
	XImageGrab grab() {
		XImageGrab img = _probe->grab(_window);
		if (img.empty() && _window && !_probe->viewable(_window)) {
			adopt(_x->findWindow("--class vantrel", findAgainDeadline()));
			img = _probe->grab(_window);
		}
		return img;
	}
	std::string windowId() const { return std::to_string(_window); }

	// How many pixels of two pictures differ (a small fuzz for the rounding of colours); -1 when
	// compare fails.
	long differingPixelsOf(const std::string &a, const std::string &b) {
		std::string out;
		// compare answers 1 when the pictures differ; its figure goes to the standard error.
		const int status =
		    runTool("compare -metric AE -fuzz 2% " + shellQuote(a) + " " + shellQuote(b) + " null: 2>&1", &out);
		if (status != 0 && status != 1)
			return -1;
		try {
			return (long)std::stod(out);
		} catch (...) {
			return -1;
		}
	}

	std::unique_ptr<XvfbSession> _x;
	std::unique_ptr<X11Probe> _probe;
	std::unique_ptr<RunningProgram> _program;
	std::string _root;
	Window _window = 0;

private:
	const std::string _folderPrefix;

	static std::chrono::steady_clock::time_point findAgainDeadline() {
		return std::chrono::steady_clock::now() + std::chrono::seconds(20);
	}
	void adopt(const std::string &window) {
		if (!window.empty())
			_window = std::stoul(window);
	}
};

} // namespace TestSupport

#endif

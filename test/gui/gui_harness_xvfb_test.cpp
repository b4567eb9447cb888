// The GUI in the real window on a virtual X server: the harness program shows one dialog,
// xdotool types and clicks into it, and the answers come back on its standard output.
#if defined(GUI_HARNESS) && defined(HAVE_X11)

#include "support/fixture_bytes.h"
#include "support/outside_tool.h"
#include "support/running_program.h"
#include "support/x11_probe.h"
#include "support/xvfb_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;
using testing::HasSubstr;

const std::chrono::seconds kDeadline(90);

// Where two PPM pictures first differ in the top bits of each channel (the overlay's own
// bits: the window's 8-bit expansion of them may round otherwise than ours), with the count
// of differing pixels; "" when equal.
std::string firstDifference(const std::string &got, const std::string &want, const int bits[3]) {
	if (got.size() != want.size())
		return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
	const size_t header = want.find("255\n") + 4;
	size_t first = std::string::npos, count = 0;
	auto differs = [&](size_t i) {
		for (int c = 0; c < 3; ++c)
			if (((uint8_t)got[i + c] >> (8 - bits[c])) != ((uint8_t)want[i + c] >> (8 - bits[c])))
				return true;
		return false;
	};
	for (size_t i = header; i + 2 < want.size(); i += 3)
		if (differs(i)) {
			if (first == std::string::npos)
				first = i;
			++count;
		}
	if (!count)
		return "";
	auto rgb = [](const std::string &s, size_t i) {
		return std::to_string((uint8_t)s[i]) + "," + std::to_string((uint8_t)s[i + 1]) + "," +
		       std::to_string((uint8_t)s[i + 2]);
	};
	return std::to_string(count) + " pixels differ, the first (pixel " + std::to_string((first - header) / 3) + ") " +
	       rgb(got, first) + " in the window, " + rgb(want, first) + " drawn";
}

struct Rect {
	int x = 0, y = 0, w = 0, h = 0;
};

class HarnessOnXTest : public testing::Test {
protected:
	void SetUp() override {
		_x.reset(new TestSupport::XvfbSession(96));
		if (!_x->ok()) {
			if (_x->mayBeSkipped())
				GTEST_SKIP() << _x->error();
			FAIL() << _x->error();
		}
		_probe.reset(new TestSupport::X11Probe(_x->display()));
		ASSERT_TRUE(_probe->ok());
		char tmpl[] = "/tmp/vantrel-guix-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		_root = tmpl;
	}
	void TearDown() override {
		_program.reset();
		_probe.reset();
		_x.reset();
		if (!_root.empty())
			TestSupport::runTool("rm -rf " + TestSupport::shellQuote(_root));
	}

	// Starts the harness and waits until its dialog is up and its window mapped.
	bool start(const std::string &dialog, const std::vector<std::string> &more = {}) {
		const std::vector<std::string> env = {"HOME=" + _root,
		                                      "XDG_CONFIG_HOME=" + _root,
		                                      "XDG_CACHE_HOME=" + _root,
		                                      "XDG_DATA_HOME=" + _root,
		                                      "DISPLAY=" + _x->display(),
		                                      "SDL_VIDEODRIVER=x11",
		                                      "SDL_VIDEO_X11_WMCLASS=vantrel",
		                                      "SDL_AUDIODRIVER=dummy",
		                                      "LP_NUM_THREADS=0",
		                                      "PATH=/usr/bin:/bin",
		                                      "ASAN_OPTIONS=detect_leaks=0"};
		std::vector<std::string> args = {"--dialog=" + dialog};
		args.insert(args.end(), more.begin(), more.end());
		_program.reset(new TestSupport::RunningProgram(GUI_HARNESS, args, env, _root));
		const Clock::time_point deadline = Clock::now() + kDeadline;
		while (Clock::now() < deadline && _program->running()) {
			_program->pump(20);
			if (_program->output().find("ready\n") == std::string::npos)
				continue;
			for (Window w : _probe->windowsOfClass("vantrel"))
				if (_probe->viewable(w)) {
					_window = w;
					readRects();
					return true;
				}
		}
		return false;
	}

	void readRects() {
		std::istringstream in(_program->output());
		std::string word;
		while (in >> word) {
			if (word == "overlay") {
				in >> _overlayW >> _overlayH;
			} else if (word == "button" || word == "slider" || word == "checkbox") {
				int i;
				Rect r;
				in >> i >> r.x >> r.y >> r.w >> r.h;
				_rects[word + std::to_string(i)] = r;
			}
		}
	}

	// A window point of an overlay point.
	void toWindow(int ox, int oy, int &wx, int &wy) {
		const TestSupport::XImageGrab img = _probe->grab(_window);
		wx = _overlayW ? ox * img.width / _overlayW : ox;
		wy = _overlayH ? oy * img.height / _overlayH : oy;
	}

	int xdo(const std::string &args) { return _x->run("xdotool " + args); }
	std::string windowId() const { return std::to_string(_window); }

	void key(const std::string &name) { xdo("windowactivate --sync " + windowId() + " key " + name); }
	void moveTo(int ox, int oy) {
		int wx, wy;
		toWindow(ox, oy, wx, wy);
		xdo("mousemove --window " + windowId() + " " + std::to_string(wx) + " " + std::to_string(wy));
	}
	void clickAt(int ox, int oy) {
		moveTo(ox, oy);
		xdo("click 1");
	}
	Rect rect(const std::string &name) { return _rects[name]; }
	Rect rectOf(int index) {
		// The harness lists buttons newest first.
		return _rects["button" + std::to_string(index)];
	}

	// Whether the window shows more than one colour before the deadline.
	bool drawnSoon() {
		const Clock::time_point deadline = Clock::now() + kDeadline;
		while (Clock::now() < deadline && _program->running()) {
			const TestSupport::XImageGrab img = _probe->grab(_window);
			for (uint32_t p : img.pixels)
				if (p != img.pixels[0])
					return true;
			_program->pump(50);
		}
		return false;
	}

	int finish() { return _program->waitForExit(Clock::now() + kDeadline); }

	std::unique_ptr<TestSupport::XvfbSession> _x;
	std::unique_ptr<TestSupport::X11Probe> _probe;
	std::unique_ptr<TestSupport::RunningProgram> _program;
	std::string _root;
	Window _window = 0;
	int _overlayW = 0, _overlayH = 0;
	std::map<std::string, Rect> _rects;
};

TEST_F(HarnessOnXTest, TheMessageBoxAnswersReturnEscapeAndItsSecondButton) {
	struct Case {
		const char *input; // a key name, or "click" for the second button
		const char *result;
	} cases[] = {{"Return", "result 0"}, {"Escape", "result 1"}, {"click", "result 1"}};
	for (const Case &c : cases) {
		ASSERT_TRUE(start("message")) << (_program ? _program->output() : "");
		// The box draws over the cleared overlay.
		EXPECT_TRUE(drawnSoon()) << c.input;
		if (std::string(c.input) == "click") {
			// The buttons are listed newest first: the alternative ("Cancel") comes first.
			const Rect r = rect("button0");
			clickAt(r.x + r.w / 2, r.y + r.h / 2);
		} else {
			key(c.input);
		}
		EXPECT_EQ(finish(), 0) << _program->output();
		EXPECT_THAT(_program->output(), HasSubstr(c.result)) << c.input;
	}
}

TEST_F(HarnessOnXTest, TheGalleryReportsButtonsTheCheckBoxAndTheSliderEnds) {
	ASSERT_TRUE(start("gallery")) << (_program ? _program->output() : "");
	// Newest first: Close, then the two buttons Second and First.
	const Rect second = rect("button1"), first = rect("button2"), close = rect("button0");
	clickAt(first.x + 10, first.y + 10);
	clickAt(second.x + 10, second.y + 10);
	const Rect check = rect("checkbox0");
	clickAt(check.x + 5, check.y + 5);
	const Rect slider = rect("slider0");
	moveTo(slider.x + 100, slider.y + slider.h / 2);
	xdo("mousedown 1");
	moveTo(slider.x + slider.w + 60, slider.y + slider.h / 2);
	moveTo(slider.x - 60, slider.y + slider.h / 2);
	xdo("mouseup 1");
	clickAt(close.x + 10, close.y + 10);
	EXPECT_EQ(finish(), 0) << _program->output();
	const std::string out = _program->output();
	EXPECT_THAT(out, HasSubstr("command BTN1 0"));
	EXPECT_THAT(out, HasSubstr("command BTN2 0"));
	EXPECT_THAT(out, HasSubstr("command CHEK 1"));
	EXPECT_THAT(out, HasSubstr("command SLID 100"));
	EXPECT_THAT(out, HasSubstr("command SLID 0"));
	EXPECT_THAT(out, HasSubstr("command clos 0"));
}

TEST_F(HarnessOnXTest, ATooltipShowsOnceTheMouseRestsOverAButton) {
	ASSERT_TRUE(start("gallery")) << (_program ? _program->output() : "");
	ASSERT_TRUE(drawnSoon());
	const Rect second = rect("button1");
	const int mx = second.x + 10, my = second.y + 10;
	const TestSupport::XImageGrab before = _probe->grab(_window);
	moveTo(mx, my);
	const Clock::time_point moved = Clock::now();
	// Below and right of the mouse, outside the button: only the tooltip paints there.
	int wx0, wy0, wx1, wy1;
	toWindow(second.x + 30, second.y + second.h + 8, wx0, wy0);
	toWindow(second.x + 60, second.y + second.h + 14, wx1, wy1);
	bool shown = false;
	const Clock::time_point deadline = Clock::now() + kDeadline;
	while (!shown && Clock::now() < deadline && _program->running()) {
		const TestSupport::XImageGrab now = _probe->grab(_window);
		for (int y = wy0; y < wy1 && !shown; ++y)
			for (int x = wx0; x < wx1 && !shown; ++x)
				shown = now.at(x, y) != before.at(x, y);
		_program->pump(50);
	}
	EXPECT_TRUE(shown);
	EXPECT_GE(Clock::now() - moved, std::chrono::milliseconds(1250));
	key("Escape");
	key("Escape");
	EXPECT_EQ(finish(), 0) << _program->output();
}

TEST_F(HarnessOnXTest, TheWindowShowsTheSheetAsItWasDrawnInTheProgram) {
	if (!TestSupport::requireTool("import"))
		GTEST_SKIP() << "ImageMagick not installed";
	const std::string dump = _root + "/dump.ppm", shot = _root + "/shot.ppm";
	ASSERT_TRUE(start("sheet", {"--dump=" + dump})) << (_program ? _program->output() : "");
	std::ifstream in(dump, std::ios::binary);
	std::stringstream drawn;
	drawn << in.rdbuf();
	ASSERT_GT(drawn.str().size(), 100u) << _program->output();
	int bits[3] = {0, 0, 0};
	{
		const std::string out = _program->output();
		std::istringstream line(out.substr(out.find("bits ") + 5));
		line >> bits[0] >> bits[1] >> bits[2];
		ASSERT_TRUE(bits[0] >= 5 && bits[1] >= 5 && bits[2] >= 5) << out;
	}

	// The window shows the frame once SDL has presented it; until the deadline, each picture
	// of it is held against the dump.
	std::string last = "no picture";
	const Clock::time_point deadline = Clock::now() + kDeadline;
	while (Clock::now() < deadline && _program->running()) {
		if (_x->run("import -window " + windowId() + " -depth 8 ppm:" + TestSupport::shellQuote(shot)) != 0) {
			_program->pump(50);
			continue;
		}
		std::ifstream pic(shot, std::ios::binary);
		std::stringstream got;
		got << pic.rdbuf();
		last = firstDifference(got.str(), drawn.str(), bits);
		if (last.empty())
			break;
		_program->pump(50);
	}
	EXPECT_EQ(last, "") << "window picture differs from the dump";

	// The program drew what the in-process golden of its renderer and overlay format holds.
	const std::string out = _program->output();
	std::string renderer;
	int bytes = 0;
	std::istringstream(out.substr(out.find("renderer ") + 9)) >> renderer;
	std::istringstream(out.substr(out.find("bytes ") + 6)) >> bytes;
	const std::string golden = TestSupport::fixturePath("gui/theme/widgets/" + renderer + "-" +
	                                                    (bytes == 4 ? "argb8888" : "rgb565") + "-640x480.png");
	const std::string converted = _root + "/golden.ppm";
	ASSERT_EQ(TestSupport::runTool("convert " + TestSupport::shellQuote(golden) +
	                               " -depth 8 ppm:" + TestSupport::shellQuote(converted)),
	          0)
	    << golden;
	std::ifstream gin(converted, std::ios::binary);
	std::stringstream want;
	want << gin.rdbuf();
	EXPECT_EQ(firstDifference(drawn.str(), want.str(), bits), "") << golden;
	key("Escape");
	EXPECT_EQ(finish(), 0) << _program->output();
}

} // namespace

#endif

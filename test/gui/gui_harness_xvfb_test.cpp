// The GUI in the real window on a virtual X server: the harness program shows one dialog,
// xdotool types and clicks into it, and the answers come back on its standard output. The
// window's pictures are taken with ImageMagick's import and held against the overlay the
// harness dumped, or against each other, with compare -metric AE.
#if defined(GUI_HARNESS) && defined(HAVE_X11)

#include "support/fixture_bytes.h"
#include "support/harness_on_x.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <utility>
#include <vector>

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

// Empty when the file cannot be read.
std::string fileBytes(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	std::stringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

struct Rect {
	int x = 0, y = 0, w = 0, h = 0;
	bool empty() const { return w <= 0 || h <= 0; }
	bool inside(const Rect &o) const { return x >= o.x && y >= o.y && x + w <= o.x + o.w && y + h <= o.y + o.h; }
	Rect grown(int n) const { return Rect{x - n, y - n, w + 2 * n, h + 2 * n}; }
};

std::ostream &operator<<(std::ostream &os, const Rect &r) {
	return os << r.w << "x" << r.h << "+" << r.x << "+" << r.y;
}

class HarnessOnXTest : public TestSupport::HarnessOnX {
protected:
	HarnessOnXTest() : HarnessOnX("vantrel-guix") {}

	// After a change that makes the overlay 1280 x 960: the box is laid out again in its
	// middle, the window shows the overlay as drawn after the reflow (the cursor twice as
	// large) and a click on the moved button answers.
	void expectReflowedInto1280x960(const Rect &before, int firstW) {
		const Clock::time_point deadline = Clock::now() + kDeadline;
		auto reflowed = [&] {
			const std::string &out = _program->output();
			const size_t larger = out.find("overlay 1280 960\n");
			return larger != std::string::npos && out.find("reflowed\n", larger) != std::string::npos;
		};
		while (!reflowed() && Clock::now() < deadline && _program->running())
			_program->pump(50);
		ASSERT_TRUE(reflowed()) << _program->output();
		readRects();
		EXPECT_EQ(_overlayW, 1280);
		EXPECT_EQ(_overlayH, 960);
		const Rect after = rect("button0");
		EXPECT_EQ(after.x + after.w / 2 - 640, before.x + before.w / 2 - firstW / 2);
		EXPECT_GT(after.y, before.y);
		const int px = 16, py = 16;
		long differing = -1;
		while (differing != 0 && Clock::now() < deadline && _program->running()) {
			const TestSupport::XImageGrab img = grab();
			if (img.width == 1280 && img.height == 960) {
				moveTo(px, py);
				differing = differingPixels(dumpPath(), shot(), {cursorArea(px, py, 2)});
			}
			_program->pump(50);
		}
		EXPECT_EQ(differing, 0);
		clickAt(after.x + after.w / 2, after.y + after.h / 2);
		EXPECT_EQ(finish(), 0) << _program->output();
		EXPECT_THAT(_program->output(), HasSubstr("result 1"));
	}

	// Starts the harness and waits until its dialog is up and its window mapped.
	// With dump the harness writes its overlay to dumpPath(); more are further arguments.
	bool start(const std::string &dialog, bool dump = false, const std::vector<std::string> &more = {}) {
		std::vector<std::string> args = {"--dialog=" + dialog};
		if (dump)
			args.push_back("--dump=" + dumpPath());
		args.insert(args.end(), more.begin(), more.end());
		startProgram(GUI_HARNESS, args);
		const Clock::time_point deadline = Clock::now() + kDeadline;
		while (Clock::now() < deadline && _program->running()) {
			_program->pump(20);
			if (_program->output().find("ready\n") == std::string::npos)
				continue;
			if (windowMapped()) {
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
			} else if (word == "line") {
				in >> _lineHeight;
			} else if (word == "button" || word == "slider" || word == "checkbox" || word == "popup" ||
			           word == "edit" || word == "list" || word == "up" || word == "help" || word == "slot" ||
			           word == "mapping") {
				int i;
				Rect r;
				in >> i >> r.x >> r.y >> r.w >> r.h;
				_rects[word + std::to_string(i)] = r;
			}
		}
	}

	// A window point of an overlay point.
	void toWindow(int ox, int oy, int &wx, int &wy) {
		const TestSupport::XImageGrab img = grab();
		wx = _overlayW ? ox * img.width / _overlayW : ox;
		wy = _overlayH ? oy * img.height / _overlayH : oy;
	}

	int _lineHeight = 0;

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
			const TestSupport::XImageGrab img = grab();
			for (uint32_t p : img.pixels)
				if (p != img.pixels[0])
					return true;
			_program->pump(50);
		}
		return false;
	}

	int finish() { return _program->waitForExit(Clock::now() + kDeadline); }

	// Whether done holds before the deadline, the program's output read meanwhile.
	bool waitUntil(const std::function<bool()> &done) {
		const Clock::time_point deadline = Clock::now() + kDeadline;
		while (!done() && Clock::now() < deadline && _program->running())
			_program->pump(50);
		return done();
	}

	// The overlay as the harness drew it, before the first frame reached the window.
	std::string dumpPath() const { return _root + "/overlay.ppm"; }

	// The window's picture now, as a file.
	std::string shot() {
		const std::string path = _root + "/shot-" + std::to_string(++_shots) + ".ppm";
		EXPECT_EQ(importWindow(path), 0);
		return path;
	}

	// The part r (window pixels) of a picture, as a file of its own.
	std::string crop(const std::string &picture, const Rect &r) {
		const std::string path = _root + "/crop-" + std::to_string(++_shots) + ".ppm";
		const std::string geometry =
		    std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y);
		EXPECT_EQ(TestSupport::runTool("convert " + TestSupport::shellQuote(picture) + " -crop " + geometry +
		                               " +repage ppm:" + TestSupport::shellQuote(path)),
		          0);
		return path;
	}

	// How many pixels of two pictures differ (ImageMagick's absolute error, a small fuzz for the
	// rounding of 16-bit colours), the rectangles masked out of both; -1 when compare fails.
	long differingPixels(const std::string &a, const std::string &b, const std::vector<Rect> &masks = {}) {
		std::string draw;
		for (const Rect &r : masks)
			draw += " -draw 'rectangle " + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
			        std::to_string(r.x + r.w - 1) + "," + std::to_string(r.y + r.h - 1) + "'";
		const std::string ma = _root + "/mask-a.ppm", mb = _root + "/mask-b.ppm";
		for (const auto &io : {std::make_pair(a, ma), std::make_pair(b, mb)})
			if (TestSupport::runTool("convert " + TestSupport::shellQuote(io.first) + " -fill black" + draw +
			                         " ppm:" + TestSupport::shellQuote(io.second)) != 0)
				return -1;
		return differingPixelsOf(ma, mb);
	}

	// The smallest rectangle (window pixels) that holds every pixel where two pictures differ,
	// the rectangles masked out of both; empty when none does.
	Rect changedArea(const std::string &a, const std::string &b, const std::vector<Rect> &masks) {
		if (differingPixels(a, b, masks) <= 0)
			return Rect();
		std::string out;
		// The masked pictures of the count above; their difference, trimmed to what is not black.
		TestSupport::runTool("convert " + TestSupport::shellQuote(_root + "/mask-a.ppm") + " " +
		                         TestSupport::shellQuote(_root + "/mask-b.ppm") +
		                         " -compose difference -composite -threshold 2% -format %@ info:",
		                     &out);
		Rect r;
		if (sscanf(out.c_str(), "%dx%d+%d+%d", &r.w, &r.h, &r.x, &r.y) != 4)
			return Rect();
		return r;
	}

	// Window pixels of an overlay rectangle.
	Rect inWindow(const Rect &o) {
		Rect r;
		toWindow(o.x, o.y, r.x, r.y);
		int right, bottom;
		toWindow(o.x + o.w, o.y + o.h, right, bottom);
		r.w = right - r.x;
		r.h = bottom - r.y;
		return r;
	}

	// The square of window pixels the cursor covers with the pointer at overlay (ox, oy), the
	// cursor drawn scale times its size.
	Rect cursorArea(int ox, int oy, int scale = 1) {
		int wx, wy;
		toWindow(ox, oy, wx, wy);
		return Rect{wx - 8 * scale, wy - 8 * scale, 17 * scale, 17 * scale};
	}

	// Moves the pointer to overlay (px, py), where the dumped overlay is plain, and waits for
	// the frame that draws the cursor there (it also takes it off where it was). picture gets
	// the window's picture then; the answer is how many pixels the cursor changed, 0 when it
	// never showed.
	long restPointer(int px, int py, std::string &picture) {
		moveTo(px, py);
		const Rect cursor = cursorArea(px, py);
		long cross = 0;
		const Clock::time_point deadline = Clock::now() + kDeadline;
		while (cross <= 0 && Clock::now() < deadline && _program->running()) {
			picture = shot();
			cross = differingPixels(crop(dumpPath(), cursor), crop(picture, cursor));
			_program->pump(50);
		}
		return cross;
	}

	// Starts the harness on the dialog with a dump of its overlay, then waits until a picture of
	// the window equals the dump in the overlay's own channel bits (SDL's widening of 5 or 6 bits
	// to 8 rounds otherwise than ours). drawn gets the dump, bits the overlay's channel widths.
	void expectWindowShowsDump(const std::string &dialog, std::string &drawn, int bits[3]) {
		ASSERT_TRUE(start(dialog, true)) << (_program ? _program->output() : "");
		drawn = fileBytes(dumpPath());
		ASSERT_GT(drawn.size(), 100u) << _program->output();
		ASSERT_NO_FATAL_FAILURE(readBits(bits));
		EXPECT_EQ(windowShowsDump(bits), "") << "window picture differs from the dump";
	}
	// The overlay's channel widths the harness printed.
	void readBits(int bits[3]) {
		const std::string out = _program->output();
		std::istringstream line(out.substr(out.find("bits ") + 5));
		line >> bits[0] >> bits[1] >> bits[2];
		ASSERT_TRUE(bits[0] >= 5 && bits[1] >= 5 && bits[2] >= 5) << out;
	}

	// Where the harness printed "reflowed" after the overlay of that size, both after from;
	// npos before it did.
	size_t reflowedAt(int w, int h, size_t from) const {
		const std::string &out = _program->output();
		const size_t at = out.find("overlay " + std::to_string(w) + " " + std::to_string(h) + "\n", from);
		return at == std::string::npos ? at : out.find("reflowed\n", at);
	}
	// Waits for the layout of that overlay size, after from; from moves past it.
	bool waitForReflowTo(int w, int h, size_t &from) {
		if (!waitUntil([&] { return reflowedAt(w, h, from) != std::string::npos; }))
			return false;
		from = reflowedAt(w, h, from);
		return true;
	}
	// The number after the last word the harness printed; 0 when it printed none.
	static int printedLast(const std::string &out, const std::string &word) {
		const size_t at = out.rfind("\n" + word + " ");
		return at == std::string::npos ? 0 : atoi(out.c_str() + at + word.size() + 2);
	}
	// "" once a picture of the window equals the dump in the overlay's channel bits (SDL's
	// widening of 5 or 6 bits to 8 rounds otherwise than ours), else the last difference at
	// the deadline. The window shows a frame once SDL has presented it.
	std::string windowShowsDump(const int bits[3]) {
		const std::string picture = _root + "/shot.ppm";
		std::string last = "no picture";
		const Clock::time_point deadline = Clock::now() + kDeadline;
		while (Clock::now() < deadline && _program->running()) {
			if (importWindow(picture) == 0) {
				last = firstDifference(fileBytes(picture), fileBytes(dumpPath()), bits);
				if (last.empty())
					break;
			}
			_program->pump(50);
		}
		return last;
	}

	int _overlayW = 0, _overlayH = 0;
	std::map<std::string, Rect> _rects;
	int _shots = 0;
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

TEST_F(HarnessOnXTest, TheWindowShowsTheBoxAsDrawnUnderTheCrossCursor) {
	ASSERT_TRUE(start("message", true)) << (_program ? _program->output() : "");
	ASSERT_TRUE(drawnSoon());
	// The pointer rests left of the box, where the overlay is plain.
	const Rect box = rect("button0");
	const int px = 16, py = box.y;
	const Rect cursor = cursorArea(px, py);
	std::string picture;
	const long cross = restPointer(px, py, picture);
	// Without the cursor the window shows the overlay exactly as drawn.
	EXPECT_EQ(differingPixels(dumpPath(), picture, {cursor}), 0);
	// The cross: row and column 7 of 15 pixels, each without its three middle pixels.
	EXPECT_EQ(cross, 24);
	key("Return");
	EXPECT_EQ(finish(), 0) << _program->output();
}

TEST_F(HarnessOnXTest, AResizedWindowShowsTheBoxStretchedAndClicksStillFindTheirButtons) {
	ASSERT_TRUE(start("message", true)) << (_program ? _program->output() : "");
	ASSERT_TRUE(drawnSoon());
	ASSERT_EQ(xdo("windowsize --sync " + windowId() + " 1280 960"), 0);
	// The overlay keeps the size the game screen gives it; the window shows it stretched,
	// pixel for pixel twice.
	const std::string twice = _root + "/overlay-twice.ppm";
	ASSERT_EQ(TestSupport::runTool("convert " + TestSupport::shellQuote(dumpPath()) +
	                               " -sample 200% ppm:" + TestSupport::shellQuote(twice)),
	          0);
	const int px = 16, py = 16;
	moveTo(px, py);
	long differing = -1;
	const Clock::time_point deadline = Clock::now() + kDeadline;
	while (differing != 0 && Clock::now() < deadline && _program->running()) {
		const TestSupport::XImageGrab img = grab();
		if (img.width == 1280 && img.height == 960) {
			const Rect c = cursorArea(px, py);
			differing = differingPixels(twice, shot(), {Rect{c.x - 8, c.y - 8, c.w + 16, c.h + 16}});
		}
		_program->pump(50);
	}
	EXPECT_EQ(differing, 0);
	EXPECT_EQ(_overlayW, 640);
	// A click on the stretched second button reaches it.
	const Rect r = rect("button0");
	clickAt(r.x + r.w / 2, r.y + r.h / 2);
	EXPECT_EQ(finish(), 0) << _program->output();
	EXPECT_THAT(_program->output(), HasSubstr("result 1"));
}

// Through the OpenGL output the overlay is the window's size: a window made larger by the
// window manager gives a screen change, the box is laid out again in the middle of the larger
// overlay, the window shows the overlay as drawn after the reflow, and a click on the moved
// button reaches it.
TEST_F(HarnessOnXTest, AResizedOpenGLWindowReflowsTheBoxIntoTheLargerOverlay) {
	ASSERT_TRUE(start("message", true, {"--gfx-mode=opengl"})) << (_program ? _program->output() : "");
	ASSERT_TRUE(drawnSoon());
	// The first window size comes from the desktop's; the overlay is the window's.
	const int firstW = _overlayW;
	ASSERT_LT(firstW, 1280);
	const Rect before = rect("button0");
	ASSERT_EQ(xdo("windowsize --sync " + windowId() + " 1280 960"), 0);
	expectReflowedInto1280x960(before, firstW);
}

TEST_F(HarnessOnXTest, AScaleChangeReflowsTheBoxIntoTheLargerOverlay) {
	ASSERT_TRUE(start("message", true)) << (_program ? _program->output() : "");
	ASSERT_TRUE(drawnSoon());
	ASSERT_EQ(_overlayW, 640);
	const Rect before = rect("button0");
	// The graphics keys' larger scale factor: a new mode, a larger overlay, a screen change.
	// Its binding is Ctrl+Alt+PLUS; X has plus only shifted (which SDL reports as EQUALS), so
	// the key gets it unshifted. (Ctrl+Alt+KP_Add is the X server's own video-mode switch.)
	ASSERT_EQ(_x->run("xmodmap -e 'keycode 21 = plus equal'"), 0);
	key("ctrl+alt+plus");
	expectReflowedInto1280x960(before, 640);
}

// The overlay follows a window made smaller than the mode, through the surface output as
// through the OpenGL one: at 420 x 300 the launcher is laid out anew for that size with the
// small layouts, its buttons inside the window, its text in a font no smaller, and the window
// shows the overlay pixel for pixel, not shrunk; at the first size again the first layout
// comes back.
TEST_F(HarnessOnXTest, AWindowSmallerThanTheModeLaysTheLauncherOutForItsSize) {
	if (!TestSupport::requireTool("import"))
		GTEST_SKIP() << "ImageMagick not installed";
	for (const char *output : {"surfacesdl", "opengl"}) {
		SCOPED_TRACE(output);
		_rects.clear();
		ASSERT_TRUE(start("launcher", true, {std::string("--gfx-mode=") + output}))
		    << (_program ? _program->output() : "");
		// The surface output's first window is the mode's; the OpenGL one's comes from the
		// desktop's size.
		const int firstW = _overlayW, firstH = _overlayH;
		if (!strcmp(output, "surfacesdl")) {
			ASSERT_EQ(firstW, 640);
			ASSERT_EQ(firstH, 480);
			// The launcher's bottom row ("Start" is the newest button) in the normal layout.
			ASSERT_EQ(rect("button0").h, 20);
		}
		ASSERT_GE(firstH, 400);
		const std::map<std::string, Rect> first = _rects;
		const int font = printedLast(_program->output(), "font");
		ASSERT_GT(font, 0) << _program->output();
		int bits[3];
		ASSERT_NO_FATAL_FAILURE(readBits(bits));

		size_t from = 0;
		ASSERT_EQ(xdo("windowsize --sync " + windowId() + " 420 300"), 0);
		ASSERT_TRUE(waitForReflowTo(420, 300, from)) << _program->output();
		_rects.clear();
		readRects();
		EXPECT_GE(printedLast(_program->output(), "font"), font) << "the small layouts' font is no smaller";
		const Rect window{0, 0, 420, 300};
		for (const auto &r : _rects) {
			EXPECT_FALSE(r.second.empty()) << r.first;
			EXPECT_TRUE(r.second.inside(window)) << r.first << " " << r.second;
		}
		EXPECT_EQ(rect("button0").h, 12) << "the small layout's bottom row";
		EXPECT_EQ(windowShowsDump(bits), "") << "the window shows the overlay unscaled";

		ASSERT_EQ(xdo("windowsize --sync " + windowId() + " " + std::to_string(firstW) + " " + std::to_string(firstH)),
		          0);
		ASSERT_TRUE(waitForReflowTo(firstW, firstH, from)) << _program->output();
		_rects.clear();
		readRects();
		for (const auto &r : first) {
			const Rect now = rect(r.first);
			EXPECT_TRUE(now.x == r.second.x && now.y == r.second.y && now.w == r.second.w && now.h == r.second.h)
			    << r.first << " " << now << " was " << r.second;
		}
		EXPECT_EQ(windowShowsDump(bits), "");
		// The search field has the focus: the first Escape leaves it.
		key("Escape");
		key("Escape");
		EXPECT_EQ(finish(), 0) << _program->output();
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

// The options over a written configuration file: a dragged music slider and OK store the
// new volume in the file; Cancel leaves the file as it was, byte for byte.
TEST_F(HarnessOnXTest, TheOptionsStoreADraggedVolumeOnOkAndNothingOnCancel) {
	const std::string ini = _root + "/options.ini";
	const std::string written = "[vantrel]\nmusic_volume=20\nsfx_volume=192\n";
	for (bool ok : {false, true}) {
		SCOPED_TRACE(ok ? "OK" : "Cancel");
		{ std::ofstream(ini, std::ios::binary) << written; }
		ASSERT_TRUE(start("optionsbase", false, {"--config=" + ini})) << (_program ? _program->output() : "");
		// Newest first: OK, Apply, Cancel.
		const Rect slider = rect("slider0"), okButton = rect("button0"), cancel = rect("button2");
		ASSERT_FALSE(slider.empty()) << _program->output();
		moveTo(slider.x + 2, slider.y + slider.h / 2);
		xdo("mousedown 1");
		moveTo(slider.x + slider.w * 3 / 4, slider.y + slider.h / 2);
		xdo("mouseup 1");
		const Rect button = ok ? okButton : cancel;
		clickAt(button.x + button.w / 2, button.y + button.h / 2);
		EXPECT_EQ(finish(), 0) << _program->output();
		const std::string out = _program->output();
		const std::string after = fileBytes(ini);
		if (!ok) {
			EXPECT_EQ(after, written);
			continue;
		}
		const size_t at = out.find("music_volume ");
		ASSERT_NE(at, std::string::npos) << out;
		const int volume = std::stoi(out.substr(at + 13));
		EXPECT_GT(volume, 20) << out;
		EXPECT_THAT(after, HasSubstr("music_volume=" + std::to_string(volume) + "\n"));
		EXPECT_THAT(after, HasSubstr("sfx_volume=192\n"));
	}
}

// The keymap tab over the real keymapper: a click on the main-menu row's button and a press
// and release of x add x to the row, the window shows the row as drawn, OK stores the
// binding in the configuration file and the key mapper then answers x with the main menu.
TEST_F(HarnessOnXTest, AKeyPressedForAKeymapRowIsShownStoredOnOkAndAnswered) {
	const std::string ini = _root + "/keymaps.ini";
	{ std::ofstream(ini, std::ios::binary) << "[vantrel]\n"; }
	ASSERT_TRUE(start("keymaps", true, {"--config=" + ini})) << (_program ? _program->output() : "");
	const Rect mapping = rect("mapping0"), okButton = rect("button0");
	ASSERT_FALSE(mapping.empty()) << _program->output();
	ASSERT_THAT(_program->output(), HasSubstr("ready\n"));
	// The button part of the row, away from its drop-down arrow.
	clickAt(mapping.x + mapping.w / 4, mapping.y + mapping.h / 2);
	// The pointer rests in the corner, outside the dialog, where no tooltip opens.
	const int restX = _overlayW - 4, restY = _overlayH - 4;
	moveTo(restX, restY);
	const Clock::time_point deadline = Clock::now() + kDeadline;
	// x again until the harness says what it waits for: a second x adds nothing to the row,
	// and presses nothing else.
	auto pressXUntil = [&](const std::string &said) {
		auto done = [&] { return _program->output().find(said) != std::string::npos; };
		while (!done() && Clock::now() < deadline && _program->running()) {
			key("x");
			const Clock::time_point wait = Clock::now() + std::chrono::seconds(3);
			while (!done() && Clock::now() < wait && _program->running())
				_program->pump(50);
		}
		return done();
	};
	ASSERT_TRUE(pressXUntil("bound ")) << _program->output();
	EXPECT_THAT(_program->output(), HasSubstr("bound Ctrl+F5, x\n"));
	long differing = -1;
	while (differing != 0 && Clock::now() < deadline && _program->running()) {
		differing = differingPixels(dumpPath(), shot(), {cursorArea(restX, restY, 2)});
		_program->pump(50);
	}
	EXPECT_EQ(differing, 0);

	clickAt(okButton.x + okButton.w / 2, okButton.y + okButton.h / 2);
	ASSERT_TRUE(waitUntil([&] { return _program->output().find("waiting\n") != std::string::npos; }))
	    << _program->output();
	EXPECT_THAT(_program->output(), HasSubstr("result 1\n"));
	EXPECT_THAT(_program->output(), HasSubstr("live MENU C+F5 x\n"));
	EXPECT_THAT(fileBytes(ini), HasSubstr("[keymapper]\nkeymap_global_MENU=C+F5 x\n"));
	EXPECT_TRUE(pressXUntil("answered main menu\n")) << _program->output();
	EXPECT_EQ(finish(), 0) << _program->output();
}

TEST_F(HarnessOnXTest, AClickOpensThePopUpAndAnotherChoosesTypedAndPastedTextLandInTheField) {
	if (!TestSupport::requireTool("xclip"))
		GTEST_SKIP() << "xclip not installed";
	ASSERT_TRUE(start("fields")) << (_program ? _program->output() : "");
	ASSERT_GT(_lineHeight, 0);
	const Rect popup = rect("popup0"), field = rect("edit0");
	// The list opens with the selected first entry over the field; the click's own release
	// leaves it open.
	clickAt(popup.x + 10, popup.y + 5);
	clickAt(popup.x + 10, popup.y + 1 + 2 * _lineHeight + _lineHeight / 2);
	clickAt(field.x + field.w - 10, field.y + field.h / 2);
	xdo("type --delay 20 abc");
	// A line feed in the clipboard is refused like a typed one.
	const std::string clip = _root + "/clipboard.txt";
	std::ofstream(clip) << "XY\nZ";
	// xclip stays behind to serve the selection: nothing of it may hold our pipe.
	ASSERT_EQ(_x->run("xclip -selection clipboard -i " + TestSupport::shellQuote(clip) + " >/dev/null 2>&1"), 0);
	key("ctrl+v");
	key("Return");
	key("Escape");
	EXPECT_EQ(finish(), 0) << _program->output();
	const std::string out = _program->output();
	EXPECT_THAT(out, HasSubstr("command CHOS 3"));
	EXPECT_THAT(out, HasSubstr("text xabcXYZ"));
}

TEST_F(HarnessOnXTest, TheGalleryRepaintsOnlyTheCheckBoxAndTheSliderItMoves) {
	ASSERT_TRUE(start("gallery", true)) << (_program ? _program->output() : "");
	ASSERT_TRUE(drawnSoon());
	// The pointer rests on the dialog away from every widget between the steps.
	const int restX = 300, restY = 230;
	const Rect cursor = cursorArea(restX, restY);
	moveTo(restX, restY);
	// The built-in theme's check mark is a cross of stroke 2, which reaches a pixel past its box.
	const Rect check = inWindow(rect("checkbox0")).grown(1), slider = inWindow(rect("slider0"));
	// Each step waits until the window holds its picture: the changes inside the widget it
	// touched, against the overlay as first drawn.
	auto settlesInside = [&](const std::string &command, const std::vector<Rect> &masks, const Rect &widget) {
		Rect changed;
		const Clock::time_point deadline = Clock::now() + kDeadline;
		while (Clock::now() < deadline && _program->running()) {
			_program->pump(50);
			if (_program->output().find(command) == std::string::npos)
				continue;
			changed = changedArea(dumpPath(), shot(), masks);
			if (!changed.empty() && changed.inside(widget))
				return true;
		}
		ADD_FAILURE() << command << ": changed " << changed << ", widget " << widget;
		return false;
	};
	const Rect c = rect("checkbox0");
	clickAt(c.x + 5, c.y + 5);
	moveTo(restX, restY);
	EXPECT_TRUE(settlesInside("command CHEK 1", {cursor}, check));
	const Rect s = rect("slider0");
	moveTo(s.x + 100, s.y + s.h / 2);
	xdo("mousedown 1");
	moveTo(s.x + s.w + 60, s.y + s.h / 2);
	xdo("mouseup 1");
	moveTo(restX, restY);
	EXPECT_TRUE(settlesInside("command SLID 100", {cursor, check}, slider));
	key("Escape");
	EXPECT_EQ(finish(), 0) << _program->output();
}

TEST_F(HarnessOnXTest, ATooltipShowsOnceTheMouseRestsOverAButton) {
	ASSERT_TRUE(start("gallery", true)) << (_program ? _program->output() : "");
	ASSERT_TRUE(drawnSoon());
	const Rect second = rect("button1");
	const int mx = second.x + 10, my = second.y + 10;
	// The pointer comes from a resting place on the dialog, where its cursor is masked.
	const int restX = 300, restY = 230;
	std::string beforeShot;
	ASSERT_GT(restPointer(restX, restY, beforeShot), 0);
	const TestSupport::XImageGrab before = grab();
	moveTo(mx, my);
	const Clock::time_point moved = Clock::now();
	// Below and right of the mouse, outside the button: only the tooltip paints there.
	int wx0, wy0, wx1, wy1;
	toWindow(second.x + 30, second.y + second.h + 8, wx0, wy0);
	toWindow(second.x + 60, second.y + second.h + 14, wx1, wy1);
	bool shown = false;
	const Clock::time_point deadline = Clock::now() + kDeadline;
	while (!shown && Clock::now() < deadline && _program->running()) {
		const TestSupport::XImageGrab now = grab();
		for (int y = wy0; y < wy1 && !shown; ++y)
			for (int x = wx0; x < wx1 && !shown; ++x)
				shown = now.at(x, y) != before.at(x, y);
		_program->pump(50);
	}
	EXPECT_TRUE(shown);
	EXPECT_GE(Clock::now() - moved, std::chrono::milliseconds(1250));
	// Besides the hovered button and the cursors, only the tooltip changed: below and right of
	// the mouse, inside the window.
	const Rect tip = changedArea(beforeShot, shot(), {cursorArea(restX, restY), cursorArea(mx, my), inWindow(second)});
	int wx, wy;
	toWindow(mx, my, wx, wy);
	const TestSupport::XImageGrab img = grab();
	EXPECT_FALSE(tip.empty());
	EXPECT_TRUE(tip.inside(Rect{wx, wy, img.width - wx, img.height - wy})) << tip;
	key("Escape");
	key("Escape");
	EXPECT_EQ(finish(), 0) << _program->output();
}

TEST_F(HarnessOnXTest, TheWindowShowsTheSheetAsItWasDrawnInTheProgram) {
	if (!TestSupport::requireTool("import"))
		GTEST_SKIP() << "ImageMagick not installed";
	std::string drawn;
	int bits[3];
	ASSERT_NO_FATAL_FAILURE(expectWindowShowsDump("sheet", drawn, bits));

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
	EXPECT_EQ(firstDifference(drawn, fileBytes(converted), bits), "") << golden;
	key("Escape");
	EXPECT_EQ(finish(), 0) << _program->output();
}

// The launcher as the built-in layouts place it, and the global options over it (the launcher
// dimmed behind, the options' background darkened): the window shows each as drawn.
TEST_F(HarnessOnXTest, TheWindowShowsTheLaidOutLauncherAndGlobalOptionsAsDrawn) {
	if (!TestSupport::requireTool("import"))
		GTEST_SKIP() << "ImageMagick not installed";
	for (const char *dialog : {"launcher", "options"}) {
		SCOPED_TRACE(dialog);
		std::string drawn;
		int bits[3];
		ASSERT_NO_FATAL_FAILURE(expectWindowShowsDump(dialog, drawn, bits));
		// The launcher's search field has the focus: its first Escape only leaves the field.
		if (!strcmp(dialog, "launcher"))
			key("Escape");
		key("Escape");
		EXPECT_EQ(finish(), 0) << _program->output();
	}
}

// The last "scroll N" the harness printed, 0 before any.
int lastScroll(const std::string &out) {
	const size_t at = out.rfind("scroll ");
	return at == std::string::npos ? 0 : atoi(out.c_str() + at + 7);
}

TEST_F(HarnessOnXTest, AChooserOfTwoHundredRowsScrollsTypesAheadAndTakesADoubleClick) {
	ASSERT_TRUE(start("chooser")) << (_program ? _program->output() : "");
	const Rect list = rect("list0");
	ASSERT_GT(list.h, 0) << _program->output();

	// Three wheel notches down.
	moveTo(list.x + 30, list.y + list.h / 2);
	for (int i = 0; i < 3; ++i)
		xdo("click 5");
	EXPECT_TRUE(waitUntil([&] { return lastScroll(_program->output()) > 0; })) << _program->output();
	EXPECT_TRUE(waitUntil([&] {
		const int now = lastScroll(_program->output());
		_program->pump(200);
		return lastScroll(_program->output()) == now;
	}));
	const int afterWheel = lastScroll(_program->output());

	// A drag upwards moves the content further down.
	moveTo(list.x + 30, list.y + list.h - 10);
	xdo("mousedown 1");
	for (int dy = 10; dy <= 80; dy += 10)
		moveTo(list.x + 30, list.y + list.h - 10 - dy);
	xdo("mouseup 1");
	EXPECT_TRUE(waitUntil([&] { return lastScroll(_program->output()) > afterWheel + 40; })) << _program->output();
	EXPECT_TRUE(waitUntil([&] {
		const int now = lastScroll(_program->output());
		_program->pump(200);
		return lastScroll(_program->output()) == now;
	}));

	// Typing selects the row that begins with the typed text and brings it into view.
	xdo("windowactivate --sync " + windowId());
	xdo("type --delay 30 'Row 150'");
	ASSERT_TRUE(waitUntil([&] { return _program->output().find("selected 150 ") != std::string::npos; }))
	    << _program->output();
	const std::string &out = _program->output();
	const int y = atoi(out.c_str() + out.rfind("selected 150 ") + 13);
	ASSERT_GT(y, list.y);
	ASSERT_LT(y, list.y + list.h);
	moveTo(list.x + 30, y);
	xdo("click --repeat 2 --delay 80 1");
	EXPECT_EQ(finish(), 0) << _program->output();
	EXPECT_THAT(_program->output(), HasSubstr("result 150"));
}

// A number the harness printed after the word, 0 when it did not.
int printed(const std::string &out, const std::string &word) {
	const size_t at = out.find(word + " ");
	return at == std::string::npos ? 0 : atoi(out.c_str() + at + word.size() + 1);
}

// Pixel x, y of a binary PPM as r, g, b; false outside it.
bool ppmPixel(const std::string &ppm, int x, int y, int rgb[3]) {
	int w = 0, h = 0, max = 0, used = 0;
	if (sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || x < 0 || y < 0 || x >= w || y >= h)
		return false;
	const size_t at = (size_t)used + 1 + ((size_t)y * w + x) * 3;
	if (at + 2 >= ppm.size())
		return false;
	for (int c = 0; c < 3; ++c)
		rgb[c] = (uint8_t)ppm[at + c];
	return true;
}

// In the OpenGL mode a new shader is tried on the test card: the window shows the card (through
// the scanline preset, every other row of it at half brightness) while the question counts down,
// and when nobody answers the shader is taken back.
TEST_F(HarnessOnXTest, ANewShaderShowsTheTestCardAndIsRolledBackWhenTheCountdownEnds) {
	const std::string icons = _root + "/icons", ini = _root + "/options.ini", card = _root + "/card.ppm";
	ASSERT_EQ(mkdir(icons.c_str(), 0755), 0);
	{
		std::ifstream in(VANTREL_SOURCE_DIR "/dists/shaders.dat", std::ios::binary);
		std::ofstream(icons + "/shaders.dat", std::ios::binary) << in.rdbuf();
	}
	std::ofstream(ini) << "[vantrel]\niconspath=" << icons << "\n";
	ASSERT_EQ(TestSupport::runTool(
	              "convert " +
	              TestSupport::shellQuote(TestSupport::fixturePath("graphics/testcard/testcard-320x240.bmp")) +
	              " -depth 8 ppm:" + TestSupport::shellQuote(card)),
	          0);
	const std::string cardBytes = fileBytes(card);
	ASSERT_TRUE(start("optionsbase", false, {"--config=" + ini, "--gfx-mode=opengl", "--shader=scanlines.glslp"}))
	    << (_program ? _program->output() : "");
	const Rect okButton = rect("button0");
	clickAt(okButton.x + okButton.w / 2, okButton.y + okButton.h / 2);
	const Clock::time_point asked = Clock::now();
	ASSERT_TRUE(waitUntil([&] {
		return _program->output().find("A test pattern should be displayed") != std::string::npos;
	})) << _program->output();

	// The card's left and right edges, which the question in the middle leaves alone: the rows
	// of the window that show a card pixel show it as it is, or darker where the scanlines fall.
	std::string seen = "no picture";
	auto cardShown = [&](const std::string &picture) {
		int width = 0, height = 0, matched = 0, probes = 0;
		seen = "a picture that is no PPM of the window";
		if (sscanf(picture.c_str(), "P6 %d %d", &width, &height) != 2 || width < 320 || height < 240)
			return false;
		for (int cy = 4; cy < 236; cy += 7)
			for (int cx : {3, 10, 46, 273, 310, 316}) {
				int want[3], got[3];
				if (!ppmPixel(cardBytes, cx, cy, want))
					return false;
				++probes;
				const int x = (2 * cx + 1) * width / 640;
				bool near = false;
				for (int y = cy * height / 240; y < (cy + 1) * height / 240 && !near; ++y)
					near = ppmPixel(picture, x, y, got) && abs(got[0] - want[0]) <= 8 && abs(got[1] - want[1]) <= 8 &&
					       abs(got[2] - want[2]) <= 8;
				matched += near;
			}
		seen = std::to_string(matched) + " of " + std::to_string(probes) + " probes, window " + std::to_string(width) +
		       "x" + std::to_string(height);
		return matched * 10 >= probes * 9;
	};
	bool shown = false;
	const Clock::time_point deadline = Clock::now() + kDeadline;
	while (!shown && Clock::now() < deadline && _program->running()) {
		// The new mode may have made the window anew.
		if (windowMapped()) {
			const std::string path = _root + "/card-shot.ppm";
			if (importWindow(path) == 0)
				shown = cardShown(fileBytes(path));
		}
		_program->pump(50);
	}
	EXPECT_TRUE(shown) << "the window shows the test card: " << seen << "\n" << _program->output();
	EXPECT_EQ(finish(), 0) << _program->output();
	EXPECT_GE(Clock::now() - asked, std::chrono::seconds(10)) << "the question waits its ten seconds";
	EXPECT_THAT(_program->output(), HasSubstr("result 1\n"));
	EXPECT_THAT(_program->output(), HasSubstr("\nshader \n")) << "the shader is taken back";
	EXPECT_THAT(_program->output(), testing::Not(HasSubstr("the shader could not be changed")));
}

TEST_F(HarnessOnXTest, TheLoadListShowsEverySlotAndAThumbnailDeletesAfterTheQuestionAndLoads) {
	const std::string saves = _root + "/saves";
	ASSERT_EQ(mkdir(saves.c_str(), 0755), 0);
	ASSERT_TRUE(start("saveload", false, {"--folder=" + saves})) << (_program ? _program->output() : "");
	EXPECT_THAT(_program->output(), HasSubstr("lines 100\n"));
	struct stat st;
	ASSERT_EQ(stat((saves + "/target.s01").c_str(), &st), 0) << "the framework wrote the saves";
	const Rect list = rect("list0"), choose = rect("button0"), del = rect("button1");

	clickAt(list.x + 30, printed(_program->output(), "row 1"));
	ASSERT_TRUE(waitUntil([&] {
		return _program->output().find("selected 1\npicture 160 120\n") != std::string::npos;
	})) << _program->output();
	clickAt(del.x + del.w / 2, del.y + del.h / 2);
	ASSERT_TRUE(waitUntil([&] { return _program->output().find("asking\n") != std::string::npos; }))
	    << _program->output();
	key("Return");
	EXPECT_TRUE(waitUntil([&] { return stat((saves + "/target.s01").c_str(), &st) != 0; }))
	    << "Delete confirmed: the save leaves the folder\n"
	    << _program->output();

	clickAt(list.x + 30, printed(_program->output(), "row 2"));
	ASSERT_TRUE(waitUntil([&] { return _program->output().find("selected 2\n") != std::string::npos; }))
	    << _program->output();
	clickAt(choose.x + choose.w / 2, choose.y + choose.h / 2);
	EXPECT_EQ(finish(), 0) << _program->output();
	EXPECT_THAT(_program->output(), HasSubstr("result 2\nleft target.s02\n"));
	EXPECT_THAT(_program->output(), testing::Not(HasSubstr("left target.s01")));
}

TEST_F(HarnessOnXTest, TheGridAt1280x960ShowsBothThumbnailsOnOnePage) {
	const std::string saves = _root + "/saves";
	ASSERT_EQ(mkdir(saves.c_str(), 0755), 0);
	ASSERT_TRUE(start("saveload", false, {"--folder=" + saves, "--grid", "--size=1280x960"}))
	    << (_program ? _program->output() : "");
	const std::string &out = _program->output();
	EXPECT_THAT(out, HasSubstr("overlay 1280 960\n"));
	EXPECT_THAT(out, HasSubstr("shown 2\npage 1/1\n"));
	EXPECT_THAT(out, HasSubstr("picture 160 120\n"));
	for (int slot = 0; slot < 2; ++slot) {
		const Rect button = rect("slot" + std::to_string(slot));
		ASSERT_FALSE(button.empty()) << out;
		// The thumbnail's red top band, then its green one, in the middle of the button.
		int wx, wy, rgb[3] = {0, 0, 0};
		std::string picture;
		const bool red = waitUntil([&] {
			toWindow(button.x + button.w / 2, button.y + button.h / 2 - 45, wx, wy);
			picture = fileBytes(shot());
			return ppmPixel(picture, wx, wy, rgb) && rgb[0] > 200 && rgb[1] < 60 && rgb[2] < 60;
		});
		EXPECT_TRUE(red) << slot << ": " << rgb[0] << "," << rgb[1] << "," << rgb[2];
		toWindow(button.x + button.w / 2, button.y + button.h / 2 - 15, wx, wy);
		ASSERT_TRUE(ppmPixel(picture, wx, wy, rgb));
		EXPECT_TRUE(rgb[0] < 60 && rgb[1] > 200 && rgb[2] < 60)
		    << slot << ": " << rgb[0] << "," << rgb[1] << "," << rgb[2];
	}
	key("Escape");
	EXPECT_EQ(finish(), 0) << out;
	EXPECT_THAT(_program->output(), HasSubstr("result -1\n"));
}

// The y of the row that reads name in the browser's last listing, 0 when it has none.
int rowOf(const std::string &out, const std::string &name) {
	const size_t listing = out.rfind("folder ");
	if (listing == std::string::npos)
		return 0;
	std::istringstream in(out.substr(listing));
	std::string line;
	while (std::getline(in, line)) {
		int index = 0, y = 0, used = 0;
		if (sscanf(line.c_str(), "row %d %d %n", &index, &y, &used) == 2 && used > 0 && line.substr(used) == name)
			return y;
	}
	return 0;
}

TEST_F(HarnessOnXTest, TheBrowserWalksATreeAndChoosesAFile) {
	const std::string tree = _root + "/tree";
	ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
	ASSERT_EQ(mkdir((tree + "/Games").c_str(), 0755), 0);
	std::ofstream(tree + "/Games/deep.txt") << "x";
	std::ofstream(tree + "/readme.txt") << "x";
	ASSERT_TRUE(start("browser", false, {"--folder=" + tree})) << (_program ? _program->output() : "");
	const Rect list = rect("list0"), up = rect("up0");
	ASSERT_GT(list.h, 0) << _program->output();
	ASSERT_GT(up.h, 0) << _program->output();
	auto listed = [&](const std::string &folder) {
		const std::string heading = "folder " + folder + "\n";
		return waitUntil([&] {
			const std::string &out = _program->output();
			const size_t at = out.rfind("folder ");
			return at != std::string::npos && out.compare(at, heading.size(), heading) == 0 &&
			       out.find("listed\n", at) != std::string::npos;
		});
	};
	ASSERT_TRUE(listed(tree)) << _program->output();

	// Help runs the help over the browser: its page's text changes far more of the window than
	// a hovered button does. Escape ends the help.
	const Rect help = rect("help0");
	ASSERT_GT(help.h, 0) << _program->output();
	const TestSupport::XImageGrab browser = grab();
	clickAt(help.x + help.w / 2, help.y + help.h / 2);
	ASSERT_TRUE(waitUntil([&] { return _program->output().find("help\n") != std::string::npos; }))
	    << _program->output();
	bool covered = false;
	const Clock::time_point deadline = Clock::now() + kDeadline;
	while (!covered && Clock::now() < deadline && _program->running()) {
		const TestSupport::XImageGrab now = grab();
		long differing = 0;
		if (now.width == browser.width && now.height == browser.height)
			for (size_t i = 0; i < now.pixels.size(); ++i)
				differing += now.pixels[i] != browser.pixels[i];
		covered = differing > (long)browser.pixels.size() / 20;
		_program->pump(50);
	}
	EXPECT_TRUE(covered) << "the help did not show";
	key("Escape");
	ASSERT_TRUE(waitUntil([&] { return _program->output().find("help closed\n") != std::string::npos; }))
	    << _program->output();

	// A double click opens the folder.
	const int games = rowOf(_program->output(), "Games/");
	ASSERT_GT(games, 0) << _program->output();
	moveTo(list.x + 30, games);
	xdo("click --repeat 2 --delay 80 1");
	ASSERT_TRUE(listed(tree + "/Games")) << _program->output();
	EXPECT_GT(rowOf(_program->output(), "deep.txt"), 0) << _program->output();

	// Go up comes back to where it started.
	clickAt(up.x + up.w / 2, up.y + up.h / 2);
	ASSERT_TRUE(listed(tree)) << _program->output();

	// A double click on a file chooses it.
	const int readme = rowOf(_program->output(), "readme.txt");
	ASSERT_GT(readme, 0) << _program->output();
	moveTo(list.x + 30, readme);
	xdo("click --repeat 2 --delay 80 1");
	EXPECT_EQ(finish(), 0) << _program->output();
	EXPECT_THAT(_program->output(), HasSubstr("chosen " + tree + "/readme.txt\nresult 1"));
}

} // namespace

#endif

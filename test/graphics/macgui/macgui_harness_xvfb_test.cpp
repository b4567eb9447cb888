// The window toolkit in the real window on a virtual X server: the harness shows framed
// windows, xdotool clicks and drags in them, and the harness says on its standard output what
// changed. The window's picture (ImageMagick's import) is held against the frame the harness
// dumped, and the clipboard is read and filled by xclip.
#if defined(MACGUI_HARNESS) && defined(HAVE_X11)

#include "support/harness_on_x.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using testing::HasSubstr;

const std::chrono::seconds kDeadline(90);

// Three windows, the last in front: back, middle and front.
const std::vector<std::string> kThreeWindows = {"--window=20,40,260,200,Back", "--window=200,120,260,200,Middle",
                                                "--window=380,200,240,220,Front"};

class MacGuiHarnessOnXTest : public TestSupport::HarnessOnX {
protected:
	MacGuiHarnessOnXTest() : HarnessOnX("vantrel-macguix") {}
	void TearDown() override {
		if (_program) {
			_program->signal(SIGTERM);
			_program->waitForExit(Clock::now() + kDeadline);
		}
		HarnessOnX::TearDown();
	}

	bool start(std::vector<std::string> args) {
		args.push_back("--dump=" + dumpPath());
		startProgram(MACGUI_HARNESS, args);
		if (!waitFor("ready\n"))
			return false;
		const Clock::time_point deadline = Clock::now() + kDeadline;
		while (Clock::now() < deadline && _program->running()) {
			if (windowMapped())
				return true;
			_program->pump(20);
		}
		return false;
	}

	// Waits until the output holds the text after what was seen before.
	bool waitFor(const std::string &text) {
		const Clock::time_point deadline = Clock::now() + kDeadline;
		while (Clock::now() < deadline && _program->running()) {
			const size_t at = _program->output().find(text, _seen);
			if (at != std::string::npos) {
				_seen = at + text.size();
				return true;
			}
			_program->pump(20);
		}
		return _program->output().find(text, _seen) != std::string::npos;
	}

	// Window pixels of a screen point.
	void toWindow(int sx, int sy, int &wx, int &wy) {
		const TestSupport::XImageGrab img = grab();
		wx = sx * img.width / 640 + img.width / 1280;
		wy = sy * img.height / 480 + img.height / 960;
	}
	void moveTo(int sx, int sy) {
		int wx, wy;
		toWindow(sx, sy, wx, wy);
		xdo("mousemove --window " + windowId() + " " + std::to_string(wx) + " " + std::to_string(wy));
	}
	void clickAt(int sx, int sy) {
		moveTo(sx, sy);
		xdo("click 1");
	}
	void dragFromTo(int x0, int y0, int x1, int y1) {
		moveTo(x0, y0);
		xdo("mousedown 1");
		moveTo((x0 + x1) / 2, (y0 + y1) / 2);
		moveTo(x1, y1);
		xdo("mouseup 1");
	}

	std::string dumpPath() const { return _root + "/frame.ppm"; }

	// Pixels where the window, brought to 640 x 480, differs from the dumped frame (a small fuzz
	// for the server's rounding of colours), with the cursor's square at screen (cx, cy) masked
	// out of both; -1 when a tool fails.
	long differingFromDump(int cx, int cy) {
		const std::string shot = _root + "/shot.ppm", a = _root + "/a.ppm", b = _root + "/b.ppm";
		if (importWindow(shot) != 0)
			return -1;
		const std::string mask = " -fill black -draw 'rectangle " + std::to_string(cx - 2) + "," +
		                         std::to_string(cy - 2) + " " + std::to_string(cx + 14) + "," +
		                         std::to_string(cy + 18) + "'";
		if (TestSupport::runTool("convert " + TestSupport::shellQuote(shot) + " -sample 640x480! " + mask +
		                         " ppm:" + TestSupport::shellQuote(a)) != 0 ||
		    TestSupport::runTool("convert " + TestSupport::shellQuote(dumpPath()) + mask +
		                         " ppm:" + TestSupport::shellQuote(b)) != 0)
			return -1;
		return differingPixelsOf(a, b);
	}

	// The same, retried until the window shows the dumped frame or the deadline passes.
	long differingFromDumpAfterWaiting(int cx, int cy) {
		long differing = -1;
		const Clock::time_point deadline = Clock::now() + kDeadline;
		while (differing != 0 && Clock::now() < deadline && _program->running()) {
			differing = differingFromDump(cx, cy);
			_program->pump(50);
		}
		return differing;
	}

	size_t _seen = 0;
};

TEST_F(MacGuiHarnessOnXTest, ThreeFramedWindowsShowAsDrawnAndAnswerTheMouse) {
	ASSERT_TRUE(start(kThreeWindows)) << _program->output();
	// The pointer rests on the desktop; the frames, titles and desktop are the dumped frame.
	moveTo(620, 20);
	EXPECT_EQ(differingFromDumpAfterWaiting(620, 20), 0);

	// A click in the back window's content raises it.
	clickAt(60, 100);
	EXPECT_TRUE(waitFor("active 0\n")) << _program->output();
	// Its title bar drags it by 30, 20.
	dragFromTo(150, 48, 180, 68);
	EXPECT_TRUE(waitFor("window 0 50 60 260 200\n")) << _program->output();
	// Its bottom-right frame corner resizes it, never below 70 x 70.
	dragFromTo(309, 259, 5, 5);
	EXPECT_TRUE(waitFor("window 0 50 60 70 70\n")) << _program->output();
	// The close box (content left + 8, content top - 15, 11 square) closes it.
	clickAt(51 + 13, 79 - 10);
	EXPECT_TRUE(waitFor("closed 0\n")) << _program->output();
}

TEST_F(MacGuiHarnessOnXTest, TheIBeamOverEditableContentAndTheClipboardBothWays) {
	std::vector<std::string> args = kThreeWindows;
	args.push_back("--editable");
	args.push_back("--copy=Hello from the toolkit");
	ASSERT_TRUE(start(args)) << _program->output();
	moveTo(500, 300); // inside the front window's content
	EXPECT_TRUE(waitFor("cursor 1\n")) << _program->output();
	moveTo(620, 20);
	EXPECT_TRUE(waitFor("cursor 0\n")) << _program->output();

	std::string text;
	EXPECT_EQ(_x->run("xclip -o -selection clipboard", &text), 0);
	EXPECT_EQ(text, "Hello from the toolkit");
	const std::string other = _root + "/other.txt";
	EXPECT_EQ(TestSupport::runTool("printf 'From elsewhere' > " + TestSupport::shellQuote(other)), 0);
	// xclip stays to serve the selection until the server goes: its output is not ours to wait on.
	EXPECT_EQ(_x->run("xclip -i -selection clipboard " + TestSupport::shellQuote(other) + " >/dev/null 2>&1"), 0);
	xdo("windowactivate --sync " + windowId() + " key p");
	EXPECT_TRUE(waitFor("paste From elsewhere\n")) << _program->output();
}

TEST_F(MacGuiHarnessOnXTest, TheTextWindowTakesTypingAndCopiesAndPastesThroughTheClipboard) {
	ASSERT_TRUE(start({"--text-window"})) << _program->output();
	moveTo(620, 20);
	// The caret blinks: the frame shows as dumped while it is off.
	EXPECT_EQ(differingFromDumpAfterWaiting(620, 20), 0);

	xdo("windowactivate --sync " + windowId() + " type hello");
	EXPECT_TRUE(waitFor("input hello\n")) << _program->output();
	xdo("windowactivate --sync " + windowId() + " key Return");
	EXPECT_TRUE(waitFor("entered hello\n")) << _program->output();
	EXPECT_TRUE(waitFor("text Type here:|> hello|")) << _program->output();

	// The first line marked from its start to past its end, and copied.
	int x, y, w, h;
	const std::string &out = _program->output();
	const size_t at = out.find("console ");
	ASSERT_NE(at, std::string::npos) << out;
	ASSERT_EQ(sscanf(out.c_str() + at, "console %d %d %d %d", &x, &y, &w, &h), 4);
	dragFromTo(x + 1, y + 5, x + w - 10, y + 5);
	xdo("windowactivate --sync " + windowId() + " key ctrl+c");
	std::string text;
	const Clock::time_point deadline = Clock::now() + kDeadline;
	while (text != "Type here:" && Clock::now() < deadline && _program->running()) {
		_x->run("xclip -o -selection clipboard", &text);
		_program->pump(50);
	}
	EXPECT_EQ(text, "Type here:");

	// Another program's text replaces the marked line, as plain text.
	const std::string other = _root + "/other.txt";
	EXPECT_EQ(TestSupport::runTool("printf 'From elsewhere' > " + TestSupport::shellQuote(other)), 0);
	EXPECT_EQ(_x->run("xclip -i -selection clipboard " + TestSupport::shellQuote(other) + " >/dev/null 2>&1"), 0);
	xdo("windowactivate --sync " + windowId() + " key ctrl+v");
	EXPECT_TRUE(waitFor("text From elsewhere|> hello|")) << _program->output();
}

// A help page: a link first, headers, lists and a table.
const char kHelpPage[] = "[The Vantrel site](https://example.org/help)\n\n"
                         "# Help\n\nSome *emphasis* and **bold** text.\n\n"
                         "1. First item\n2. Second item\n\n* Bullet\n\n"
                         "| Key | Action |\n|-----|-------:|\n| F5  | Menu   |\n\nClosing paragraph.\n";

class MacTextOnXTest : public MacGuiHarnessOnXTest {
protected:
	std::string writeDocument(const std::string &text) {
		const std::string path = _root + "/doc.md";
		std::ofstream(path, std::ios::binary) << text;
		return path;
	}
	// The count the last "lines N" gave.
	int lastLines() {
		const std::string &out = _program->output();
		const size_t at = out.rfind("lines ");
		return at == std::string::npos ? -1 : atoi(out.c_str() + at + 6);
	}
};

TEST_F(MacTextOnXTest, ADocumentShowsAsDrawnAndItsLinkAnswersAClick) {
	ASSERT_TRUE(start({"--markdown=" + writeDocument(kHelpPage), "--width=400"})) << _program->output();
	moveTo(620, 20);
	EXPECT_EQ(differingFromDumpAfterWaiting(620, 20), 0);
	// The link is the first line's text, at the top left of the content (20, 40).
	clickAt(30, 45);
	EXPECT_TRUE(waitFor("link https://example.org/help\n")) << _program->output();
}

TEST_F(MacTextOnXTest, AResizeRewrapsTheDocument) {
	const std::string para = "A paragraph long enough to wrap several times when the window is made narrow, "
	                         "so that a resize shows in the count of laid-out lines.\n";
	ASSERT_TRUE(start({"--markdown=" + writeDocument(para), "--width=400"})) << _program->output();
	int x, y, w, h;
	const std::string &out = _program->output();
	const size_t at = out.find("document ");
	ASSERT_NE(at, std::string::npos) << out;
	ASSERT_EQ(sscanf(out.c_str() + at, "document %d %d %d %d", &x, &y, &w, &h), 4);
	const int before = lastLines();
	ASSERT_GT(before, 0);
	// The frame's bottom-right corner dragged 200 pixels to the left.
	dragFromTo(x + w - 1, y + h - 1, x + w - 201, y + h - 1);
	EXPECT_TRUE(waitFor("window ")) << _program->output();
	const Clock::time_point deadline = Clock::now() + kDeadline;
	while (lastLines() <= before && Clock::now() < deadline && _program->running())
		_program->pump(20);
	EXPECT_GT(lastLines(), before) << _program->output();
}

} // namespace

#endif

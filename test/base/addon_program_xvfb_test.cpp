// The add-on scan's dialogs in the program's real window: the main routine with the
// table-driven add-on engine, started with a target whose folder holds an unknown variant of
// an add-on, or one add-on that several entries match, on a virtual X server.
#include "test/base/program_on_x.h"

#if defined(VANTREL_PROGRAM) && defined(HAVE_X11) && defined(ADDON_PROGRAM)

#include <gmock/gmock.h>

#include <map>
#include <sstream>
#include <thread>

namespace {

using ProgramOnX::Clock;
using testing::HasSubstr;

struct Rect {
	int x = 0, y = 0, w = 0, h = 0;
};

class AddOnDialogOnX : public ProgramOnX::Fixture {
protected:
	AddOnDialogOnX() : Fixture("addonx") {}

	void SetUp() override {
		Fixture::SetUp();
		if (!ready())
			return;
		if (!TestSupport::requireTool("xdotool") || !TestSupport::requireTool("xclip") ||
		    !TestSupport::requireTool("import"))
			GTEST_SKIP() << "xdotool, xclip or ImageMagick not installed";
		file("base/base.dat", "base game");
		file("base/odd/solo.dat", "not solo"); // an add-on's file name, not its checksum
		std::ofstream(_root + "/vantrel.ini")
		    << "[base]\nengineid=addontest\ngameid=adbase\npath=" << _root << "/base\n";
		// The browser: records the address it was asked to open.
		ASSERT_EQ(mkdir((_root + "/bin").c_str(), 0755), 0);
		const std::string opener = _root + "/bin/xdg-open";
		std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << _root << "/opened.txt'\n";
		ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
	}

	void file(const std::string &rel, const std::string &text) {
		const std::string path = _root + "/" + rel;
		ASSERT_EQ(TestSupport::runTool("mkdir -p \"$(dirname " + TestSupport::shellQuote(path) + ")\""), 0);
		std::ofstream(path) << text;
	}

	// Starts the program and waits for the marker and the window; reads the rectangles the
	// program printed.
	bool launch(const char *marker) {
		std::vector<std::string> env = {"HOME=" + _root + "/home",
		                                "XDG_CONFIG_HOME=" + _root + "/config",
		                                "XDG_DATA_HOME=" + _root + "/data",
		                                "XDG_CACHE_HOME=" + _root + "/cache",
		                                "DISPLAY=" + _x->display(),
		                                "SDL_AUDIODRIVER=dummy",
		                                "LP_NUM_THREADS=0",
		                                "PATH=" + _root + "/bin:/usr/bin:/bin",
		                                "ASAN_OPTIONS=detect_leaks=0"};
		_program.reset(
		    new TestSupport::RunningProgram(ADDON_PROGRAM, {"-c", _root + "/vantrel.ini", "base"}, env, _root));
		const Clock::time_point deadline = Clock::now() + ProgramOnX::kDeadline;
		while (Clock::now() < deadline && _program->running()) {
			_program->pump(50);
			if (_program->output().find(marker) == std::string::npos)
				continue;
			// SDL names the window's class after the program that runs.
			for (const char *cls : {"vantrel", "addon-program"})
				for (Window w : _probe->windowsOfClass(cls))
					if (_probe->viewable(w) && !_probe->grab(w).empty())
						_window = w;
			if (_window)
				break;
		}
		if (!_window)
			return false;
		// Line by line: the report itself holds some of these words.
		std::istringstream lines(_program->output());
		std::string line;
		while (std::getline(lines, line)) {
			std::istringstream in(line);
			std::string word;
			in >> word;
			Rect r;
			int row;
			if (word == "overlay")
				in >> _overlayW >> _overlayH;
			else if ((word == "copy" || word == "report" || word == "close" || word == "text") &&
			         (in >> r.x >> r.y >> r.w >> r.h))
				_rects[word] = r;
			else if (word == "row" && (in >> row >> r.x >> r.y >> r.w >> r.h))
				_rects["row" + std::to_string(row)] = r;
		}
		return _overlayW > 0;
	}
	bool start() { return launch("\nready\n") && _rects.count("copy") && _rects.count("report"); }

	std::string id() const { return std::to_string(_window); }
	// The middle of an overlay rectangle in window pixels.
	void middle(const Rect &r, int &wx, int &wy) {
		const TestSupport::XImageGrab img = _probe->grab(_window);
		wx = (r.x + r.w / 2) * img.width / _overlayW;
		wy = (r.y + r.h / 2) * img.height / _overlayH;
	}
	void click(const std::string &what, int button = 1, int times = 1) {
		int wx, wy;
		middle(_rects[what], wx, wy);
		ASSERT_EQ(_x->run("xdotool mousemove --window " + id() + " " + std::to_string(wx) + " " + std::to_string(wy) +
		                  " click --repeat " + std::to_string(times) + " --delay 80 " + std::to_string(button)),
		          0);
	}
	// The text's pixels now.
	std::vector<uint32_t> textPixels() {
		const TestSupport::XImageGrab img = _probe->grab(_window);
		const Rect &t = _rects["text"];
		std::vector<uint32_t> out;
		for (int y = t.y * img.height / _overlayH; y < (t.y + t.h) * img.height / _overlayH && y < img.height; ++y)
			for (int x = t.x * img.width / _overlayW; x < (t.x + t.w) * img.width / _overlayW && x < img.width; ++x)
				out.push_back(img.at(x, y));
		return out;
	}
	// Asks until the condition holds or the deadline passes.
	template<class F>
	bool eventually(F condition) {
		const Clock::time_point deadline = Clock::now() + ProgramOnX::kDeadline;
		while (Clock::now() < deadline && _program->running()) {
			if (condition())
				return true;
			_program->pump(50);
		}
		return condition();
	}

	std::unique_ptr<TestSupport::RunningProgram> _program;
	Window _window = 0;
	int _overlayW = 0, _overlayH = 0;
	std::map<std::string, Rect> _rects;
};

TEST_F(AddOnDialogOnX, TheReportScrollsCopiesAndOpensItsFormAndEscapeStartsTheGame) {
	ASSERT_TRUE(start()) << (_program ? _program->output() : "");
	EXPECT_THAT(_program->output(), testing::Not(HasSubstr("[runs")));

	// The wheel over a button scrolls the report.
	const std::vector<uint32_t> before = textPixels();
	click("close", 5);
	click("close", 5);
	EXPECT_TRUE(eventually([&] { return textPixels() != before; })) << "the report did not scroll";

	click("copy");
	std::string clip;
	EXPECT_TRUE(eventually([&] {
		_x->run("xclip -o -selection clipboard", &clip);
		return clip.find("seems to be an unknown game variant") != std::string::npos;
	})) << clip;
	EXPECT_THAT(clip, HasSubstr("Matched game IDs for the addontest engine: adextra-addon"));

	click("report");
	std::string opened;
	EXPECT_TRUE(eventually([&] {
		std::ifstream in(_root + "/opened.txt");
		std::stringstream s;
		s << in.rdbuf();
		opened = s.str();
		return !opened.empty();
	}));
	EXPECT_THAT(opened, HasSubstr("unknowngame?engine=addontest&description="));
	EXPECT_THAT(opened, HasSubstr("adextra-addon"));

	ASSERT_EQ(_x->run("xdotool windowactivate --sync " + id() + " key Escape"), 0);
	EXPECT_EQ(_program->waitForExit(Clock::now() + ProgramOnX::kDeadline), 0) << _program->output();
	EXPECT_THAT(_program->output(), HasSubstr("[runs 1]"));
}

// One add-on file that three entries match: the chooser lists them.
TEST_F(AddOnDialogOnX, ADoubleClickOnTheSecondAddOnCreatesItsTargetAndStartsTheGame) {
	ASSERT_EQ(TestSupport::runTool("rm -rf " + TestSupport::shellQuote(_root + "/base/odd")), 0);
	file("base/trio/trio.dat", "addon three");
	ASSERT_TRUE(launch("chooser ready\n")) << (_program ? _program->output() : "");
	ASSERT_TRUE(_rects.count("row0") && _rects.count("row1") && _rects.count("row2")) << _program->output();
	click("row1", 1, 2);
	EXPECT_EQ(_program->waitForExit(Clock::now() + ProgramOnX::kDeadline), 0) << _program->output();
	EXPECT_THAT(_program->output(), HasSubstr("[runs 1]"));
	std::ifstream in(_root + "/vantrel.ini");
	std::stringstream cfg;
	cfg << in.rdbuf();
	EXPECT_THAT(cfg.str(), HasSubstr("[triotwo-addon]"));
	EXPECT_THAT(cfg.str(), testing::Not(HasSubstr("[trioone-addon]")));
}

} // namespace

#endif

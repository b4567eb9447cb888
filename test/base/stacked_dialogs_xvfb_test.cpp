// The real program on a virtual X server: the launcher's global options, opened with their
// button, stepped through their tabs with Tab and back: the window shows the first tab as it
// was first drawn, with no trace of the tabs seen between, and the launcher beneath dimmed as
// at the opening.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "test/base/program_on_x.h"

namespace {

using ProgramOnX::Clock;
using ProgramOnX::kDeadline;
using TestSupport::RunningProgram;

class StackedDialogsOnXTest : public ProgramOnX::Fixture {
protected:
	StackedDialogsOnXTest() : ProgramOnX::Fixture("stacked-x") {}

	void key(Window w, const std::string &name) {
		_x->run("xdotool windowactivate --sync " + std::to_string(w) + " key " + name);
	}
	static int differing(const TestSupport::XImageGrab &a, const TestSupport::XImageGrab &b) {
		if (a.width != b.width || a.height != b.height)
			return a.width * a.height + 1;
		int n = 0;
		for (size_t i = 0; i < a.pixels.size(); ++i)
			n += a.pixels[i] != b.pixels[i];
		return n;
	}
	// Does the input until the settled picture differs from the one given (an input lost while
	// the window was not yet ready is given again).
	TestSupport::XImageGrab after(RunningProgram &program, Window w, const std::function<void()> &input,
	                              const TestSupport::XImageGrab &before, Clock::time_point deadline) {
		TestSupport::XImageGrab now;
		while (program.running() && Clock::now() < deadline) {
			input();
			now = settled(program, w, deadline);
			if (!now.empty() && differing(now, before) > 1000)
				return now;
		}
		return TestSupport::XImageGrab();
	}
};

TEST_F(StackedDialogsOnXTest, TheGlobalOptionsAfterTabSwitchesShowTheirFirstTabAsFirstDrawn) {
	std::unique_ptr<RunningProgram> program = run({"--config=" + _root + "/vantrel.ini"});
	const Clock::time_point deadline = Clock::now() + kDeadline;
	Window window = 0;
	TestSupport::XImageGrab launcher;
	ASSERT_NO_FATAL_FAILURE(showLauncher(*program, deadline, window, launcher));
	// "Global Options..." is the third button of the launcher's bottom row.
	const TestSupport::XImageGrab opened = after(
	    *program, window, [&] { click(window, 397, 462); }, launcher, deadline);
	ASSERT_FALSE(opened.empty()) << "the options did not open\n" << program->output();
	const auto tab = [&] { key(window, "Tab"); };
	const TestSupport::XImageGrab second = after(*program, window, tab, opened, deadline);
	ASSERT_FALSE(second.empty()) << "Tab did not change the tab\n" << program->output();
	const TestSupport::XImageGrab third = after(*program, window, tab, second, deadline);
	ASSERT_FALSE(third.empty()) << program->output();
	// Back over the two tabs to the first.
	key(window, "shift+Tab");
	settled(*program, window, deadline);
	key(window, "shift+Tab");
	const TestSupport::XImageGrab back = settled(*program, window, deadline);
	EXPECT_EQ(differing(back, opened), 0) << "the first tab after the switches differs from its first drawing";
}

} // namespace

#endif

// The real program on a virtual X server: the launcher's "?" opens the help over it, the
// Keyboard tab shows the platform's page, and a click on the General page's web link reaches
// the desktop's opener (a stand-in "xdg-open" first on PATH that notes what it was given).
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

#include "test/base/program_on_x.h"

namespace {

using ProgramOnX::Clock;
using ProgramOnX::kDeadline;
using TestSupport::RunningProgram;

class HelpOnXTest : public ProgramOnX::Fixture {
protected:
	HelpOnXTest() : ProgramOnX::Fixture("help-x") {}

	void SetUp() override {
		ProgramOnX::Fixture::SetUp();
		if (!ready())
			return;
		ASSERT_EQ(mkdir((_root + "/bin").c_str(), 0755), 0);
		const std::string opener = _root + "/bin/xdg-open";
		std::ofstream(opener) << "#!/bin/sh\necho \"$@\" >> '" << _root << "/opened.txt'\n";
		ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
	}
	std::string opened() const {
		std::ifstream in(_root + "/opened.txt");
		return std::string(std::istreambuf_iterator<char>(in), {});
	}
	// How many pixels of a band of rows differ between two pictures of one size.
	static int differing(const TestSupport::XImageGrab &a, const TestSupport::XImageGrab &b, int top, int bottom) {
		if (a.width != b.width || a.height != b.height)
			return a.width * (bottom - top);
		int n = 0;
		for (int y = top; y < bottom && y < a.height; ++y)
			for (int x = 0; x < a.width; ++x)
				n += a.at(x, y) != b.at(x, y);
		return n;
	}
};

TEST_F(HelpOnXTest, TheLaunchersQuestionMarkOpensTheHelpAndItsWebLinkReachesTheOpener) {
	std::unique_ptr<RunningProgram> program =
	    run({"--config=" + _root + "/vantrel.ini"}, {"PATH=" + _root + "/bin:/usr/bin:/bin"});
	const Clock::time_point deadline = Clock::now() + kDeadline;
	Window window = 0;
	TestSupport::XImageGrab launcher;
	ASSERT_NO_FATAL_FAILURE(showLauncher(*program, deadline, window, launcher));

	// The "?" at the launcher's top left; the help covers the list below it. A lost click is
	// sent again: over the open help it lands outside the dialog and does nothing.
	TestSupport::XImageGrab help;
	while (program->running() && Clock::now() < deadline) {
		click(window, 27, 19);
		help = settled(*program, window, deadline);
		if (!help.empty() && differing(help, launcher, 60, 400) > 20000)
			break;
	}
	ASSERT_GT(differing(help, launcher, 60, 400), 20000) << "the help did not open\n" << program->output();

	// The Keyboard tab shows another page; General comes back with its link.
	click(window, 112, 50);
	const TestSupport::XImageGrab keyboard = settled(*program, window, deadline);
	EXPECT_GT(differing(keyboard, help, 70, 390), 5000) << "the Keyboard tab shows its own page";
	TestSupport::XImageGrab general;
	while (program->running() && Clock::now() < deadline) {
		click(window, 60, 50);
		general = settled(*program, window, deadline);
		if (differing(general, help, 70, 390) == 0)
			break;
	}
	EXPECT_EQ(differing(general, help, 70, 390), 0) << "General shows its page as first drawn";

	// "Vantrel web site" on the second section's second line.
	while (opened().empty() && program->running() && Clock::now() < deadline) {
		click(window, 150, 345);
		program->pump(1000);
	}
	EXPECT_EQ(opened().substr(0, opened().find('\n')), "https://www.vantrel.org/") << program->output();
}

} // namespace

#endif

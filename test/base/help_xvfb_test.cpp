// The real program on a virtual X server: the launcher's "?" opens the help over it, the
// Keyboard tab shows the platform's page, and a click on the General page's web link reaches
// the desktop's opener (a stand-in "xdg-open" first on PATH that notes what it was given); the
// page's heading reads with its words apart.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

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

	// The help opened over the launcher, settled.
	void openHelp(RunningProgram &program, Clock::time_point deadline, Window &window, TestSupport::XImageGrab &help) {
		TestSupport::XImageGrab launcher;
		ASSERT_NO_FATAL_FAILURE(showLauncher(program, deadline, window, launcher));
		// The "?" at the launcher's top left; the help covers the list below it. A lost click is
		// sent again: over the open help it lands outside the dialog and does nothing.
		while (program.running() && Clock::now() < deadline) {
			click(window, 27, 19);
			help = settled(program, window, deadline);
			if (!help.empty() && differing(help, launcher, 60, 400) > 20000)
				break;
		}
		ASSERT_GT(differing(help, launcher, 60, 400), 20000) << "the help did not open\n" << program.output();
	}
};

TEST_F(HelpOnXTest, TheLaunchersQuestionMarkOpensTheHelpAndItsWebLinkReachesTheOpener) {
	std::unique_ptr<RunningProgram> program =
	    run({"--config=" + _root + "/vantrel.ini"}, {"PATH=" + _root + "/bin:/usr/bin:/bin"});
	const Clock::time_point deadline = Clock::now() + kDeadline;
	Window window = 0;
	TestSupport::XImageGrab help;
	ASSERT_NO_FATAL_FAILURE(openHelp(*program, deadline, window, help));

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

// The General page's heading, "Welcome to Vantrel", reads as its spaces give: of the gaps
// between the inked columns of the page's first line the two widest are its spaces, and the
// word between them, "to", is the narrowest.
TEST_F(HelpOnXTest, TheHeadingsWordsStandApartWhereItsSpacesAre) {
	std::unique_ptr<RunningProgram> program = run({"--config=" + _root + "/vantrel.ini"});
	const Clock::time_point deadline = Clock::now() + kDeadline;
	Window window = 0;
	TestSupport::XImageGrab help;
	ASSERT_NO_FATAL_FAILURE(openHelp(*program, deadline, window, help));

	// Green text on the page, left of its scroll bar; frames are grey.
	const int left = 42, right = 570;
	auto ink = [&](int x, int y) {
		const uint32_t p = help.at(x, y);
		return (int)((p >> 8) & 0xFF) > (int)((p >> 16) & 0xFF) + 40;
	};
	auto rowInked = [&](int y) {
		for (int x = left; x < right; ++x)
			if (ink(x, y))
				return true;
		return false;
	};
	int top = 66;
	while (top < 200 && !rowInked(top))
		++top;
	int bottom = top;
	while (bottom < 200 && rowInked(bottom))
		++bottom;
	ASSERT_LT(top, 200) << "no heading";
	std::vector<bool> column;
	for (int x = left; x < right; ++x) {
		bool any = false;
		for (int y = top; y < bottom; ++y)
			any = any || ink(x, y);
		column.push_back(any);
	}
	// Runs of ink and the gaps between them.
	std::vector<std::pair<int, int>> runs; // first, end
	for (int x = 0; x < (int)column.size(); ++x)
		if (column[x] && (x == 0 || !column[x - 1]))
			runs.push_back({x, x + 1});
		else if (column[x])
			runs.back().second = x + 1;
	ASSERT_GE(runs.size(), 3u);

	// A gap as the eye takes it: the narrowest white between the two inks along a row both
	// reach (the lower arms of a 'W' stand further from the 'e' than its serifs do).
	auto edge = [&](const std::pair<int, int> &run, int y, bool rightmost) {
		int found = -1;
		for (int x = run.first; x < run.second; ++x)
			if (ink(left + x, y) && (found < 0 || rightmost))
				found = x;
		return found;
	};
	std::vector<int> gaps;
	for (size_t i = 1; i < runs.size(); ++i) {
		int gap = -1;
		for (int y = top; y < bottom; ++y) {
			const int a = edge(runs[i - 1], y, true), b = edge(runs[i], y, false);
			if (a >= 0 && b >= 0 && (gap < 0 || b - a - 1 < gap))
				gap = b - a - 1;
		}
		gaps.push_back(gap >= 0 ? gap : runs[i].first - runs[i - 1].second);
	}

	std::vector<size_t> order(gaps.size());
	for (size_t i = 0; i < order.size(); ++i)
		order[i] = i;
	std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return gaps[a] > gaps[b]; });
	const size_t first = std::min(order[0], order[1]), second = std::max(order[0], order[1]);
	if (order.size() > 2)
		EXPECT_GT(gaps[order[1]], gaps[order[2]]) << "two gaps stand out";
	const int welcome = runs[first].second - runs[0].first;
	const int to = runs[second].second - runs[first + 1].first;
	const int vantrel = runs.back().second - runs[second + 1].first;
	EXPECT_LT(to, welcome);
	EXPECT_LT(to, vantrel);
	EXPECT_GT(welcome, vantrel) << "Welcome, to, Vantrel";
}

} // namespace

#endif

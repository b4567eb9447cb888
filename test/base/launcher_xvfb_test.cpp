// The real program on a virtual X server, started afresh as a user first meets it: the launcher
// comes up on the theme the program registers as its default, which the build ships, so the
// start warns about nothing of the program's own data.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "test/base/program_on_x.h"

namespace {

using ProgramOnX::Clock;
using ProgramOnX::kDeadline;
using testing::HasSubstr;
using testing::Not;
using TestSupport::RunningProgram;

class LauncherOnXTest : public ProgramOnX::Fixture {
protected:
	LauncherOnXTest() : ProgramOnX::Fixture("launcher-x") {}
};

TEST_F(LauncherOnXTest, AFreshStartFindsTheDefaultThemeAndWarnsAboutNoneOfItsData) {
	if (!TestSupport::requireTool("xdotool"))
		GTEST_SKIP() << "xdotool not installed";
	std::unique_ptr<RunningProgram> program = run({"--config=" + _root + "/vantrel.ini", "--debuglevel=6"});
	const Clock::time_point deadline = Clock::now() + kDeadline;
	Window window = 0;
	TestSupport::XImageGrab launcher;
	ASSERT_NO_FATAL_FAILURE(showLauncher(*program, deadline, window, launcher));
	_x->run("xdotool windowactivate --sync " + std::to_string(window) + " key ctrl+q");
	EXPECT_EQ(program->waitForExit(Clock::now() + kDeadline), 0) << program->output();
	EXPECT_THAT(program->output(), HasSubstr("Finished loading theme zudidadidiziraz.zip"));
	EXPECT_THAT(program->output(), Not(HasSubstr("Could not find theme")));
	EXPECT_THAT(program->output(), Not(HasSubstr("Failed to load")));
	EXPECT_THAT(program->output(), Not(HasSubstr("Missing data asset")));
}

} // namespace

#endif

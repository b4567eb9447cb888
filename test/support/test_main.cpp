// The main of every test program: death tests run in a re-executed child, which is
// safe with the threads that the mixer and queue tests start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/debug.h"
#include "lsan_suppressions.h"
#include "support/test_system.h"

namespace {

// A test that raises the debug level for its own lines would otherwise leave it raised for
// every test after it in the same process.
class DebugLevelReset : public testing::EmptyTestEventListener {
	void OnTestStart(const testing::TestInfo &) override { g_debugLevel = -1; }
};

} // namespace

int main(int argc, char **argv) {
	// No test reaches the desktop it was started from: a message box there would wait for a
	// user that is not coming. Tests of the real window start an X server of their own.
	unsetenv("DISPLAY");
	unsetenv("WAYLAND_DISPLAY");
	setenv("SDL_VIDEODRIVER", "dummy", 0);
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	testing::InitGoogleTest(&argc, argv);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	testing::UnitTest::GetInstance()->listeners().Append(new DebugLevelReset);
	// Every test runs with a system object, so that mutexes can be made and the text of
	// warnings and errors reaches stderr.
	TestSupport::TestSystem::reportSharedSettings = [](const std::string &message) { ADD_FAILURE() << message; };
	TestSupport::TestSystem testSystem;
	g_system = &testSystem;
	int result = RUN_ALL_TESTS();
	g_system = nullptr;
	return result;
}

// Leaks of system libraries that the tests cannot free, for LeakSanitizer.
extern "C" const char *__lsan_default_suppressions() {
	return kLsanSuppressions;
}

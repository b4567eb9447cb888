// One list of the system libraries' leaks serves every sanitizer run: the tests, the fuzz
// targets and the program itself carry the same file.
#include "support/leak_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

extern "C" const char *__lsan_default_suppressions();

namespace {

std::string readAll(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

TEST(LeakSuppressions, TheTestsAndTheProgramCarryTheOneFile) {
	const std::string list = readAll(VANTREL_SOURCE_DIR "/tools/lsan-suppressions.txt");
	ASSERT_NE(list.find("leak:libdbus-1.so\n"), std::string::npos);
	EXPECT_EQ(list, __lsan_default_suppressions());
#ifdef VANTREL_PROGRAM
	EXPECT_NE(readAll(VANTREL_PROGRAM).find(list), std::string::npos) << "the program's own list";
#endif
}

#ifdef VANTREL_HAS_LSAN
// Blocks that nothing points to once this returns: many, so that no copy left in a register or
// on the stack keeps them all reachable.
__attribute__((noinline)) void leakOwnBlocks() {
	for (int i = 0; i < 64; ++i) {
		volatile char *block = new char[48];
		block[0] = (char)i;
	}
}
#endif

// The list holds system libraries' leaks only: a block our own code loses is still a leak
// that ends the run with LeakSanitizer's report.
TEST(LeakSuppressions, AnOwnLeakIsStillReported) {
#ifdef VANTREL_HAS_LSAN
	const char *options = getenv("ASAN_OPTIONS");
	if (options && strstr(options, "detect_leaks=0"))
		GTEST_SKIP() << "LeakSanitizer is switched off";
	EXPECT_EXIT(
	    {
		    leakOwnBlocks();
		    _exit(__lsan_do_recoverable_leak_check() ? 3 : 0);
	    },
	    testing::ExitedWithCode(3), "detected memory leaks");
#else
	GTEST_SKIP() << "no LeakSanitizer in this build";
#endif
}

} // namespace

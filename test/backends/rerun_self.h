#ifndef TEST_BACKENDS_RERUN_SELF_H
#define TEST_BACKENDS_RERUN_SELF_H

// Runs the current test again in a child process behind a wrapper command (a file-size
// limit, a fake clock): the child sees the marker variable set and runs
// the body, the parent only judges the child's exit status.
//   if (!TestSupport::inRerun("VANTREL_FAKETIME")) {
//       TestSupport::rerunCurrentTest("faketime -f ...", "VANTREL_FAKETIME");
//       return;
//   }

#include "support/outside_tool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits.h>
#include <string>
#include <unistd.h>

namespace TestSupport {

inline bool inRerun(const char *marker) {
	return getenv(marker) != nullptr;
}

// The exit status of the child; its output goes to *output.
inline int rerunCurrentTest(const std::string &wrapper, const char *marker, std::string *output = nullptr) {
	char exe[PATH_MAX];
	const ssize_t len = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
	if (len <= 0)
		return -1;
	exe[len] = 0;
	const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
	const std::string filter = std::string(info->test_suite_name()) + "." + info->name();
	const std::string command = "env " + std::string(marker) + "=1 " + wrapper + " " + shellQuote(exe) +
	                            " --gtest_filter=" + shellQuote(filter) + " 2>&1";
	std::string out;
	const int status = runTool(command, &out);
	if (output)
		*output = out;
	if (status != 0)
		ADD_FAILURE() << "the child failed:\n" << out;
	return status;
}

} // namespace TestSupport

#endif

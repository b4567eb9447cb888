/*
 * Runs a check without root's rights: directly when the test is not root, else in a forked child
 * that gives up root first. What the child changes in memory is lost to the test, so its result
 * returns as an exit status. The parent turns that status into a test result.
 */
#include "support/unprivileged.h"

#include "support/outside_tool.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

namespace {

const uid_t kNobody = 65534;
// The child's exit status when it could not drop root.
const int kCannotDrop = 77;

bool dropRoot() {
	// The groups go first, because once the user id is dropped the process may no longer change
	// them.
	return setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
	       setresuid(kNobody, kNobody, kNobody) == 0 && geteuid() == kNobody;
}

} // namespace

bool runUnprivileged(const std::function<void()> &body) {
	if (geteuid() != 0) {
		body();
		return true;
	}
	// Text still buffered at the fork would be printed by both processes.
	fflush(stdout);
	fflush(stderr);
	const pid_t pid = fork();
	if (pid < 0) {
		ADD_FAILURE() << "fork: " << strerror(errno);
		return false;
	}
	if (pid == 0) {
		if (!dropRoot()) {
			fprintf(stderr, "cannot become uid %u: %s\n", (unsigned)kNobody, strerror(errno));
			_exit(kCannotDrop);
		}
		body();
		fflush(stdout);
		fflush(stderr);
		// _exit: the parent owns everything else, the leak check and the test's results.
		_exit(testing::Test::HasFailure() ? 1 : 0);
	}
	int status = 0;
	// A signal can interrupt the wait, which is then repeated.
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	if (!WIFEXITED(status)) {
		ADD_FAILURE() << "the check as uid " << kNobody << " ended by signal " << WTERMSIG(status);
		return true;
	}
	// Answers false, so that the caller can skip.
	if (WEXITSTATUS(status) == kCannotDrop)
		return checkAvailable(false, "a way to drop root for the check");
	EXPECT_EQ(WEXITSTATUS(status), 0) << "the check as uid " << kNobody << " failed (its messages are above)";
	return true;
}

void openToEveryone(const std::string &folder) {
	EXPECT_EQ(chmod(folder.c_str(), 0755), 0) << folder << ": " << strerror(errno);
}

} // namespace TestSupport

#ifndef TEST_SUPPORT_UNPRIVILEGED_H
#define TEST_SUPPORT_UNPRIVILEGED_H

// Checks of access rights mean nothing to root, and CI runs the tests as root. These run a
// check as the unprivileged user 65534 ("nobody") instead: in a child process that drops
// root with setresuid before the body runs. The body's assertions print as usual, and any
// failure in it fails the calling test. Without root the body runs in this process. Answers
// false when root could not be dropped (a failure under CI), so that the caller can skip.
// Whatever the body opens must be reachable by that user (a temporary folder under /tmp
// with openToEveryone on its root).

#include <functional>
#include <string>

namespace TestSupport {

bool runUnprivileged(const std::function<void()> &body);

// Lets every user enter and read the folder (mode 0755).
void openToEveryone(const std::string &folder);

} // namespace TestSupport

#endif

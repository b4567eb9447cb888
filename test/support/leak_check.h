#ifndef TEST_SUPPORT_LEAK_CHECK_H
#define TEST_SUPPORT_LEAK_CHECK_H

// VANTREL_HAS_LSAN is defined where LeakSanitizer runs, with its interface included, so that a
// test can ask for a leak check of its own (__lsan_do_recoverable_leak_check).

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define VANTREL_HAS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define VANTREL_HAS_LSAN 1
#endif
#endif

#endif

// Every fuzz target reports leaks as the tests and the program do.
#include "lsan_suppressions.h"

extern "C" const char *__lsan_default_suppressions() {
	return kLsanSuppressions;
}

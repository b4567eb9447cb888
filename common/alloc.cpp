/*
 * Wraps the C allocation calls so that callers get usable memory or the program ends: a failure
 * goes through allocationFailure to error(), and a refused operator new reaches error() through
 * its own handler.
 */
#include "common/alloc.h"

#include "common/textconsole.h"

#include <cstdlib>
#include <new>

namespace Common {

void allocationFailure(const char *owner, uint64 bytes) {
	error("%s: failure to allocate %llu bytes", owner, (unsigned long long)bytes);
}

void *allocateOrFail(size_t bytes, const char *owner) {
	// malloc(0) may give null; a zero-byte request still gets a block of its own.
	void *p = malloc(bytes ? bytes : 1);
	if (!p)
		allocationFailure(owner, bytes);
	return p;
}

void *allocateZeroedOrFail(size_t count, size_t size, const char *owner) {
	// Dividing tests for overflow without multiplying; the all-ones value is reported because the
	// true product does not fit size_t.
	if (size && count > (size_t)-1 / size)
		allocationFailure(owner, ~(uint64)0);
	void *p = calloc(count ? count : 1, size ? size : 1);
	if (!p)
		allocationFailure(owner, (uint64)count * size);
	return p;
}

void *reallocateOrFail(void *ptr, size_t bytes, const char *owner) {
	void *p = realloc(ptr, bytes ? bytes : 1);
	if (!p)
		allocationFailure(owner, bytes);
	return p;
}

namespace {

void newFailed() {
	error("operator new: failure to allocate memory");
}

} // namespace

void installAllocationFailureHandler() {
	std::set_new_handler(newFailed);
}

} // namespace Common

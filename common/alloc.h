#ifndef COMMON_ALLOC_H
#define COMMON_ALLOC_H

#include "common/types.h"

#include <cstddef>

namespace Common {

// Memory the program asks for itself (buffers, tables, pages it sizes) comes from these: a
// failure ends the program with "OWNER: failure to allocate N bytes". A size read from a file is
// not an internal allocation: its reader checks it against the data and refuses it (a warning, a
// null, an error state) instead, with plain malloc.
NORETURN_PRE void allocationFailure(const char *owner, uint64 bytes) NORETURN_POST;

void *allocateOrFail(size_t bytes, const char *owner);
// Zero-filled count * size bytes; an overflowing product fails like any other request.
void *allocateZeroedOrFail(size_t count, size_t size, const char *owner);
void *reallocateOrFail(void *ptr, size_t bytes, const char *owner);

// Makes a refused operator new end the same way ("operator new: failure to allocate memory"):
// with exceptions off there is no one to catch std::bad_alloc. Installed by the system object.
void installAllocationFailureHandler();

} // namespace Common

#endif

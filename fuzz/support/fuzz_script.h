#ifndef FUZZ_SUPPORT_FUZZ_SCRIPT_H
#define FUZZ_SUPPORT_FUZZ_SCRIPT_H

// Helpers shared by the fuzz targets.

#include "common/types.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

// Reads the operation script; past its end every value is 0.
struct Script {
	const uint8_t *data;
	size_t size;
	byte next() { return size ? (--size, *data++) : 0; }
	uint32 next16() { return next() | (uint32)next() << 8; }
};

// A broken invariant ends the run where the fuzzer sees it.
inline void check(bool ok) {
	if (!ok)
		abort();
}

} // namespace FuzzSupport

// The same, naming the condition and its line.
#define FUZZ_CHECK(cond)                                                                                               \
	do {                                                                                                               \
		if (!(cond)) {                                                                                                 \
			fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, #cond);                            \
			abort();                                                                                                   \
		}                                                                                                              \
	} while (0)

namespace FuzzSupport {} // namespace FuzzSupport

#endif

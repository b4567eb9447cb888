#ifndef COMMON_TYPES_H
#define COMMON_TYPES_H

// The basic fixed-width types and compiler helpers every file of the program uses.

#include <cassert>
#include <cstddef>
#include <cstdint>

typedef uint8_t byte;
typedef uint8_t uint8;
typedef int8_t int8;
typedef uint16_t uint16;
typedef int16_t int16;
typedef uint32_t uint32;
typedef int32_t int32;
typedef uint64_t uint64;
typedef int64_t int64;
typedef unsigned int uint;

#if defined(__GNUC__)
#define GCC_PRINTF(x, y) __attribute__((__format__(__printf__, x, y)))
#define NORETURN_PRE
#define NORETURN_POST __attribute__((__noreturn__))
#else
#define GCC_PRINTF(x, y)
#define NORETURN_PRE [[noreturn]]
#define NORETURN_POST
#endif

// Number of elements of a true array (not of a pointer).
template<typename T, size_t N>
constexpr size_t ARRAYSIZE_impl(const T (&)[N]) {
	return N;
}
#define ARRAYSIZE(x) ARRAYSIZE_impl(x)

namespace DisposeAfterUse {
// Whether a wrapper deletes what it wraps when it is destroyed, or only borrows it.
enum Flag { NO = 0, YES = 1 };
} // namespace DisposeAfterUse

#endif

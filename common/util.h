#ifndef COMMON_UTIL_H
#define COMMON_UTIL_H

// Small value helpers used all over the coordinate and pixel code.

#include "common/types.h"

#include <utility>

template<typename T>
constexpr T ABS(T x) {
	return (x >= 0) ? x : -x;
}

template<typename T>
constexpr T MIN(T a, T b) {
	return (a < b) ? a : b;
}

template<typename T>
constexpr T MAX(T a, T b) {
	return (a > b) ? a : b;
}

// Limits v to [amin, amax]; an inverted range is a caller's bug.
template<typename T>
inline T CLIP(T v, T amin, T amax) {
	assert(amin <= amax);
	if (v < amin)
		return amin;
	if (v > amax)
		return amax;
	return v;
}

template<typename T>
inline void SWAP(T &a, T &b) {
	T tmp = std::move(a);
	a = std::move(b);
	b = std::move(tmp);
}

#endif

#ifndef COMMON_HASH_STR_H
#define COMMON_HASH_STR_H

// Hashes of text keys: the plain and the case-insensitive pair.

#include "common/func.h"
#include "common/types.h"

#include <cstring>

namespace Common {

// h = first byte * 128, then h = (h * 1000003) ^ byte for every byte, then h ^ length.
uint hashString(const char *str);

// The same over the text folded to lower case.
uint hashIgnoreCase(const char *str);

template<>
struct Hash<const char *> : public UnaryFunction<const char *, uint> {
	uint operator()(const char *s) const { return hashString(s); }
};

// Text equality for zero-terminated keys (pointer equality would be the default).
template<>
struct EqualTo<const char *> : public BinaryFunction<const char *, const char *, bool> {
	bool operator()(const char *x, const char *y) const { return strcmp(x, y) == 0; }
};

} // namespace Common

#endif

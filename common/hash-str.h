#ifndef COMMON_HASH_STR_H
#define COMMON_HASH_STR_H

// Hashes of text keys: the plain and the case-insensitive pair, and the string map.

#include "common/func.h"
#include "common/str.h"
#include "common/types.h"

#include <cstring>

namespace Common {

// h = first byte * 128, then h = (h * 1000003) ^ byte for every byte, then h ^ length.
uint hashString(const char *str);

// The same over the text folded to lower case.
uint hashIgnoreCase(const char *str);

// String::equalsIgnoreCase by the same folding as hashIgnoreCase, so that keys equal under
// the one always hash alike under the other, whatever the locale.
bool equalsIgnoreCaseAscii(const char *x, const char *y);

template<>
struct Hash<const char *> : public UnaryFunction<const char *, uint> {
	uint operator()(const char *s) const { return hashString(s); }
};

// Text equality for zero-terminated keys (pointer equality would be the default).
template<>
struct EqualTo<const char *> : public BinaryFunction<const char *, const char *, bool> {
	bool operator()(const char *x, const char *y) const { return strcmp(x, y) == 0; }
};

template<>
struct Hash<String> : public UnaryFunction<String, uint> {
	uint operator()(const String &s) const { return s.hash(); }
};

// Setting keys, domain names and most name tables ignore case.
struct IgnoreCase_Hash : public UnaryFunction<String, uint> {
	uint operator()(const String &x) const { return hashIgnoreCase(x.c_str()); }
};

struct IgnoreCase_EqualTo : public BinaryFunction<String, String, bool> {
	bool operator()(const String &x, const String &y) const { return equalsIgnoreCaseAscii(x.c_str(), y.c_str()); }
};

NORETURN_PRE void unknownKeyError(const String &key) NORETURN_POST;

} // namespace Common

#include "common/hashmap.h"

namespace Common {

typedef HashMap<String, String, IgnoreCase_Hash, IgnoreCase_EqualTo> StringMap;

} // namespace Common

#endif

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

namespace HashStrInternal {

// ASCII folding, as the C library's tolower does it in the "C" locale the program runs
// in, but without a call per byte and without depending on the locale. Inline, as the
// case-insensitive maps fold every key they hash and compare.
struct FoldTable {
	byte lower[256];
	constexpr FoldTable() : lower() {
		for (int i = 0; i < 256; ++i)
			lower[i] = (byte)((i >= 'A' && i <= 'Z') ? i + ('a' - 'A') : i);
	}
};

inline constexpr FoldTable kFold;

} // namespace HashStrInternal

// The same over the text folded to lower case.
inline uint hashIgnoreCase(const char *p) {
	const byte *fold = HashStrInternal::kFold.lower;
	// The seed folds the first byte as the C library does: a negative byte comes back
	// as its unsigned value.
	uint hash = (uint)fold[(byte)*p] * 128u;
	uint size = 0;
	for (; *p; ++p, ++size)
		hash = (1000003 * hash) ^ (uint)fold[(byte)*p];
	return hash ^ size;
}

// String::equalsIgnoreCase by the same folding as hashIgnoreCase, so that keys equal under
// the one always hash alike under the other, whatever the locale.
inline bool equalsIgnoreCaseAscii(const char *x, const char *y) {
	const byte *fold = HashStrInternal::kFold.lower;
	byte a, b;
	do {
		a = fold[(byte)*x++];
		b = fold[(byte)*y++];
	} while (a && a == b);
	return a == b;
}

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

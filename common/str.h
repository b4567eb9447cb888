#ifndef COMMON_STR_H
#define COMMON_STR_H

// Common::String, the 8-bit text of every subsystem, and the byte-wise operations that sit
// beside it: formatting, prefix and wildcard tests, path helpers, printable forms and bounded
// copies into fixed arrays. Letters are those of ASCII only.

#include "common/base-str.h"
#include "common/encoding.h"
#include "common/types.h"

#include <cstdarg>

namespace Common {

class U32String;

class String : public BaseString<char> {
public:
	typedef unsigned char unsigned_type;

	using BaseString<char>::BaseString;
	String() : BaseString<char>() {}
	String(const String &str) : BaseString<char>(str) {}
	String(String &&str) : BaseString<char>(static_cast<BaseString<char> &&>(str)) {}
	String(const BaseString<char> &str) : BaseString<char>(str) {}
	// The text encoded in the code page ('?' for what it cannot hold).
	explicit String(const U32String &str, CodePage page = kUtf8);

	String &operator=(const String &str) {
		BaseString<char>::operator=(str);
		return *this;
	}
	String &operator=(String &&str) {
		BaseString<char>::operator=(static_cast<BaseString<char> &&>(str));
		return *this;
	}
	String &operator=(const char *str) {
		BaseString<char>::operator=(str);
		return *this;
	}
	String &operator=(char c) {
		BaseString<char>::operator=(c);
		return *this;
	}

	String &operator+=(const String &str) {
		BaseString<char>::operator+=(str);
		return *this;
	}
	String &operator+=(const char *str) {
		BaseString<char>::operator+=(str);
		return *this;
	}
	String &operator+=(char c) {
		BaseString<char>::operator+=(c);
		return *this;
	}

	bool hasPrefix(const String &x) const { return hasPrefix(x.c_str()); }
	bool hasPrefix(const char *x) const;
	bool hasPrefixIgnoreCase(const String &x) const { return hasPrefixIgnoreCase(x.c_str()); }
	bool hasPrefixIgnoreCase(const char *x) const;
	bool hasSuffix(const String &x) const { return hasSuffix(x.c_str()); }
	bool hasSuffix(const char *x) const;
	bool hasSuffixIgnoreCase(const String &x) const { return hasSuffixIgnoreCase(x.c_str()); }
	bool hasSuffixIgnoreCase(const char *x) const;

	// Unlike the template's string form, the empty text is contained in every string.
	using BaseString<char>::contains;
	bool contains(const String &x) const { return contains(x.c_str()); }
	bool contains(const char *x) const;

	bool equalsIgnoreCase(const String &x) const { return equalsIgnoreCase(x.c_str()); }
	bool equalsIgnoreCase(const char *x) const;
	int compareToIgnoreCase(const String &x) const { return compareToIgnoreCase(x.c_str()); }
	int compareToIgnoreCase(const char *x) const;
	// The order of titles in lists: case ignored, a leading article skipped.
	int compareDictionary(const String &x) const { return compareDictionary(x.c_str()); }
	int compareDictionary(const char *x) const;

	bool matchString(const char *pat, bool ignoreCase = false, const char *wildcardExclusions = nullptr) const;
	bool matchString(const String &pat, bool ignoreCase = false, const char *wildcardExclusions = nullptr) const;

	using BaseString<char>::replace;
	// Replaces the first occurrence of a by b.
	void replace(const String &a, const String &b);

	// From pos, at most len characters; len npos means up to the first zero character.
	String substr(uint32 pos = 0, uint32 len = npos) const;

	static String format(const char *fmt, ...) GCC_PRINTF(1, 2);
	static String vformat(const char *fmt, va_list args);

	// The text read in the code page.
	U32String decode(CodePage page = kUtf8) const;
};

bool operator==(const char *x, const String &y);
bool operator!=(const char *x, const String &y);

String operator+(const String &x, const String &y);
String operator+(const char *x, const String &y);
String operator+(const String &x, const char *y);
String operator+(char x, const String &y);
String operator+(const String &x, char y);

// Splits text at every '\n', runs func on each line with a fresh copy of the arguments, and
// joins the results with '\n'.
String forEachLine(const String &text, String (*func)(const String &line, va_list args), ...);

int stricmp(const char *s1, const char *s2);
int strnicmp(const char *s1, const char *s2, uint n);
// The first occurrence of needle in s ignoring case; s itself for an empty needle.
const char *strcasestr(const char *s, const char *needle);
// s past a leading "the ", "a " or "an " (any case).
const char *skipLeadingArticle(const char *s);
int compareDictionary(const char *s1, const char *s2);
// A malloc'd copy (released with free), or null.
char *strdup(const char *s);
size_t strnlen(const char *src, size_t maxSize);
// BSD semantics: the length of the text they tried to make.
size_t strlcpy(char *dst, const char *src, size_t size);
size_t strlcat(char *dst, const char *src, size_t size);

// In place on writable text: ltrim returns the first byte that is no white space; rtrim
// overwrites trailing white space with zeros.
char *ltrim(char *t);
char *rtrim(char *t);
char *trim(char *t);

bool matchString(const char *str, const char *pat, bool ignoreCase = false, const char *wildcardExclusions = nullptr);

// Four characters, the most significant byte first; unprintable bytes become '.', or
// "\ooo" (octal) when escaping.
String fourCCToString(uint32 tag, bool escape = false);
// Text with control characters, quotes and backslashes escaped C-style.
String makePrintable(const String &in, bool keepNewLines = true);
// Percent-encoding of everything outside RFC 3986's unreserved set.
String percentEncode(const String &in);

String lastPathComponent(const String &path, const char sep);
String stripLastPathComponent(const String &path, const char sep);
// Drops empty and "." components and folds "..", keeping a leading separator.
String normalizePath(const String &path, const char sep);

} // namespace Common

// Copies that never write past size bytes: they warn and truncate instead of overflowing.
void strcpy_s(char *dst, size_t size, const char *src);
void strcat_s(char *dst, size_t size, const char *src);
int vsprintf_s(char *dst, size_t size, const char *format, va_list ap) GCC_PRINTF(3, 0);
int sprintf_s(char *dst, size_t size, const char *format, ...) GCC_PRINTF(3, 4);

#endif

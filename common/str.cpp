/*
 * Formats, compares, matches and cuts text, partly as String members and partly as free functions
 * on terminated text, to which several members simply forward. Comparisons that ignore case fold
 * bytes through lowerByte(). The path functions work on the text alone and do not consult the file
 * system. Functions returning a String build a new one, while the trim functions and bounded
 * copies write to or point into the caller's buffer. Those copies stand outside the namespace and
 * warn about bad arguments and truncation.
 */
#include "common/str.h"

#include "common/chartype.h"
#include "common/hash-str.h"
#include "common/textconsole.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Common {

// ASCII folding, the same as the C library's in the "C" locale the program runs in, without
// a call per byte.
static inline int lowerByte(char c) {
	return HashStrInternal::kFold.lower[(byte)c];
}

// ---------------------------------------------------------------------------------------------
// Formatting

String String::format(const char *fmt, ...) {
	va_list va;
	va_start(va, fmt);
	String output = vformat(fmt, va);
	va_end(va);
	return output;
}

String String::vformat(const char *fmt, va_list args) {
	String output;

	// Most results fit the inline buffer: format there first, and again only when they don't.
	va_list va;
	// A va_list can be walked only once, so each vsnprintf() call gets its own copy and args stays
	// fresh for the second pass.
	va_copy(va, args);
	int len = vsnprintf(output._str, kInlineCapacity, fmt, va);
	va_end(va);

	if (len < 0) {
		output = "<vsnprintf error for \"";
		output += fmt;
		output += "\">";
		return output;
	}
	// vsnprintf() returns the length of the whole text without its terminator, so a length equal
	// to the capacity is already one byte too long: if the capacity were 24, 23 characters would
	// fit and 24 would not.
	if (len >= (int)kInlineCapacity) {
		output.ensureCapacity((uint32)len, false);
		va_copy(va, args);
		int len2 = vsnprintf(output._str, (size_t)len + 1, fmt, va);
		va_end(va);
		assert(len == len2);
	}
	output._size = (uint32)len;
	return output;
}

String forEachLine(const String &text, String (*func)(const String &line, va_list args), ...) {
	String result;
	va_list args;
	va_start(args, func);
	uint32 start = 0;
	for (;;) {
		// The piece after the last '\n' is processed even when empty: "a\n" calls func with "a"
		// and then "", and an empty text calls it once.
		uint32 newline = text.find('\n', start);
		uint32 end = (newline == String::npos) ? text.size() : newline;
		String line(text.c_str() + start, end - start);
		va_list copy;
		va_copy(copy, args);
		result += func(line, copy);
		va_end(copy);
		if (newline == String::npos)
			break;
		result += '\n';
		start = newline + 1;
	}
	va_end(args);
	return result;
}

// ---------------------------------------------------------------------------------------------
// Members

bool String::hasPrefix(const char *x) const {
	assert(x != nullptr);
	size_t len = ::strlen(x);
	return len <= _size && memcmp(_str, x, len) == 0;
}

bool String::hasPrefixIgnoreCase(const char *x) const {
	assert(x != nullptr);
	size_t len = ::strlen(x);
	return len <= _size && strnicmp(_str, x, (uint)len) == 0;
}

bool String::hasSuffix(const char *x) const {
	assert(x != nullptr);
	size_t len = ::strlen(x);
	return len <= _size && memcmp(_str + _size - len, x, len) == 0;
}

bool String::hasSuffixIgnoreCase(const char *x) const {
	assert(x != nullptr);
	size_t len = ::strlen(x);
	if (len > _size)
		return false;
	const char *tail = _str + _size - len;
	for (size_t i = 0; i < len; ++i)
		if (lowerByte(tail[i]) != lowerByte(x[i]))
			return false;
	return true;
}

bool String::contains(const char *x) const {
	assert(x != nullptr);
	return ::strstr(_str, x) != nullptr;
}

bool String::equalsIgnoreCase(const char *x) const {
	assert(x != nullptr);
	return stricmp(_str, x) == 0;
}

int String::compareToIgnoreCase(const char *x) const {
	assert(x != nullptr);
	return stricmp(_str, x);
}

int String::compareDictionary(const char *x) const {
	assert(x != nullptr);
	// The qualification reaches the free function, which the member of the same name would
	// otherwise hide.
	return Common::compareDictionary(_str, x);
}

bool String::matchString(const char *pat, bool ignoreCase, const char *wildcardExclusions) const {
	return Common::matchString(c_str(), pat, ignoreCase, wildcardExclusions);
}

bool String::matchString(const String &pat, bool ignoreCase, const char *wildcardExclusions) const {
	return Common::matchString(c_str(), pat.c_str(), ignoreCase, wildcardExclusions);
}

void String::replace(const String &a, const String &b) {
	uint32 pos = find(a);
	if (pos != npos)
		BaseString<char>::replace(pos, a.size(), b);
}

String String::substr(uint32 pos, uint32 len) const {
	if (pos >= _size)
		return String();
	if (len == npos)
		return String(_str + pos);
	// Comparing with what is left avoids adding pos and len, which could wrap around. With size 5,
	// pos 3 and len 10, two characters are returned.
	return String(_str + pos, len < _size - pos ? len : _size - pos);
}

// ---------------------------------------------------------------------------------------------
// Operators

bool operator==(const char *x, const String &y) {
	return y.equals(x);
}

bool operator!=(const char *x, const String &y) {
	return !y.equals(x);
}

String operator+(const String &x, const String &y) {
	String temp(x);
	temp += y;
	return temp;
}

String operator+(const char *x, const String &y) {
	String temp(x);
	temp += y;
	return temp;
}

String operator+(const String &x, const char *y) {
	String temp(x);
	temp += y;
	return temp;
}

String operator+(char x, const String &y) {
	String temp(x);
	temp += y;
	return temp;
}

String operator+(const String &x, char y) {
	String temp(x);
	temp += y;
	return temp;
}

// ---------------------------------------------------------------------------------------------
// Free functions on terminated text

int stricmp(const char *s1, const char *s2) {
	assert(s1);
	assert(s2);
	int l1, l2;
	// Testing l1 for the end is enough: if s2 ends first, its zero differs from l1 and stops the
	// loop. The result is the difference of the folded bytes, so "a" against "B" gives -1.
	do {
		l1 = lowerByte(*s1++);
		l2 = lowerByte(*s2++);
	} while (l1 && l1 == l2);
	return l1 - l2;
}

int strnicmp(const char *s1, const char *s2, uint n) {
	assert(s1);
	assert(s2);
	int l1 = 0, l2 = 0;
	for (; n > 0; --n) {
		l1 = lowerByte(*s1++);
		l2 = lowerByte(*s2++);
		if (!l1 || l1 != l2)
			return l1 - l2;
	}
	return 0;
}

const char *strcasestr(const char *s, const char *needle) {
	assert(s);
	assert(needle);
	if (!*needle)
		return s;
	int first = lowerByte(*needle);
	size_t rest = ::strlen(needle + 1);
	for (; *s; ++s)
		if (lowerByte(*s) == first && strnicmp(s + 1, needle + 1, (uint)rest) == 0)
			return s;
	return nullptr;
}

const char *skipLeadingArticle(const char *s) {
	// The space is part of the test, so "Another" stays whole. Only one article is skipped: "The A
	// Team" becomes "A Team". The result points into s.
	if (strnicmp(s, "the ", 4) == 0)
		return s + 4;
	if (strnicmp(s, "a ", 2) == 0)
		return s + 2;
	if (strnicmp(s, "an ", 3) == 0)
		return s + 3;
	return s;
}

int compareDictionary(const char *s1, const char *s2) {
	return stricmp(skipLeadingArticle(s1), skipLeadingArticle(s2));
}

char *strdup(const char *s) {
	size_t len = ::strlen(s) + 1;
	char *copy = (char *)malloc(len);
	if (copy)
		memcpy(copy, s, len);
	return copy;
}

size_t strnlen(const char *src, size_t maxSize) {
	size_t len = 0;
	while (len < maxSize && src[len])
		++len;
	return len;
}

size_t strlcpy(char *dst, const char *src, size_t size) {
	if (!src) {
		if (size > 0)
			*dst = 0;
		return 0;
	}
	// The full length of src is returned, so a result of size or more tells the caller that the
	// text was cut: "hello" into 4 bytes stores "hel" and returns 5.
	size_t len = ::strlen(src);
	if (size > 0) {
		size_t n = len < size - 1 ? len : size - 1;
		memcpy(dst, src, n);
		dst[n] = 0;
	}
	return len;
}

size_t strlcat(char *dst, const char *src, size_t size) {
	size_t srcLen = src ? ::strlen(src) : 0;
	if (size == 0)
		return srcLen;
	size_t dstLen = strnlen(dst, size);
	// A dst without a terminator inside size is left as it is. Otherwise the result is the length
	// the joined text needs: "cde" appended to "ab" in 5 bytes stores "abcd" and returns 5.
	if (dstLen == size)
		return size + srcLen;
	size_t room = size - dstLen - 1;
	size_t n = srcLen < room ? srcLen : room;
	memcpy(dst + dstLen, src, n);
	dst[dstLen + n] = 0;
	return dstLen + srcLen;
}

char *ltrim(char *t) {
	// Nothing is moved, so the result may point into the middle of the buffer; allocated text must
	// be released through the original pointer.
	while (isSpace((byte)*t))
		++t;
	return t;
}

char *rtrim(char *t) {
	size_t len = ::strlen(t);
	while (len > 0 && isSpace((byte)t[len - 1]))
		t[--len] = 0;
	return t;
}

char *trim(char *t) {
	return rtrim(ltrim(t));
}

// ---------------------------------------------------------------------------------------------
// Wildcards

bool matchString(const char *str, const char *pat, bool ignoreCase, const char *wildcardExclusions) {
	assert(str);
	assert(pat);

	// Where the pattern resumes after the last '*', and the text byte it had reached.
	const char *starPat = nullptr;
	const char *starStr = nullptr;
	bool escaped = false;
	const bool exclusionsInForce = wildcardExclusions && *wildcardExclusions;

	// A '*' first matches nothing; on a later mismatch the walk returns to the last star and lets
	// it take one byte more. For "*.dat" on "a.b.dat" the first '.' matches, 'd' fails against
	// 'b', and further retries reach the final ".dat".
	for (;;) {
		// strchr also finds the terminator: the end of the text counts as excluded.
		if (wildcardExclusions && ::strchr(wildcardExclusions, *str)) {
			starPat = starStr = nullptr;
			if (*pat == '?')
				return false;
		}

		const char curPat = *pat;
		if (curPat == '?') {
			if (!*str)
				return false;
			++pat;
			++str;
			escaped = false;
			continue;
		}
		if (curPat == '*') {
			++pat;
			if (*str) {
				starPat = pat;
				starStr = str;
			} else {
				starPat = starStr = nullptr;
			}
			// With exclusions in force the rest of the text must still be scanned for an excluded
			// byte, so a trailing star cannot accept at once.
			if (!*pat && !exclusionsInForce)
				return true;
			escaped = false;
			continue;
		}
		if (curPat == '#' && !escaped) {
			// No backtracking here: a non-digit ends the match.
			if (!isDigit((byte)*str))
				return false;
			++pat;
			++str;
			continue;
		}
		// A backslash makes a following '#' or backslash literal; '?' and '*' are tested earlier
		// and stay wildcards.
		if (curPat == '\\' && !escaped) {
			escaped = true;
			++pat;
			continue;
		}

		escaped = false;
		bool same = ignoreCase ? lowerByte(curPat) == lowerByte(*str) : curPat == *str;
		if (same) {
			if (!*str)
				return true; // both ended
			++pat;
			++str;
			continue;
		}
		if (!starPat)
			return false;
		pat = starPat;
		str = ++starStr;
		// The star has now taken the whole rest of the text, which is a match only if nothing
		// follows it in the pattern.
		if (!*str)
			return !*pat;
	}
}

// ---------------------------------------------------------------------------------------------
// Text transformations

String fourCCToString(uint32 tag, bool escape) {
	String out;
	// The highest byte comes first: 0x52494646 gives "RIFF". An unprintable 0x01 becomes \001 with
	// escape and a dot without.
	for (int shift = 24; shift >= 0; shift -= 8) {
		byte b = (byte)(tag >> shift);
		if (isPrint(b))
			out += (char)b;
		else if (escape)
			out += String::format("\\%03o", b);
		else
			out += '.';
	}
	return out;
}

String makePrintable(const String &in, bool keepNewLines) {
	String out;
	for (const char *p = in.c_str(); *p; ++p) {
		const byte c = (byte)*p;
		switch (c) {
			case '\n':
				if (keepNewLines)
					out += '\n';
				else
					out += "\\n";
				break;
			case 0x07:
				out += "\\a";
				break;
			case 0x08:
				out += "\\b";
				break;
			case 0x09:
				out += "\\t";
				break;
			case 0x0B:
				out += "\\v";
				break;
			case 0x0C:
				out += "\\f";
				break;
			case 0x0D:
				out += "\\r";
				break;
			case 0x1B:
				out += "\\e";
				break;
			case '"':
			case '\'':
			case '\\':
				out += '\\';
				out += (char)c;
				break;
			default:
				if (c < 0x20 || c >= 0x7F)
					out += String::format("\\x%02x", c);
				else
					out += (char)c;
				break;
		}
	}
	return out;
}

String percentEncode(const String &in) {
	String out;
	for (uint32 i = 0; i < in.size(); ++i) {
		const byte c = (byte)in[i];
		// A '/' is encoded as well, as %2F, so pass single components rather than a whole path
		// whose separators must survive.
		if (isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
			out += (char)c;
		else
			out += String::format("%%%02X", c);
	}
	return out;
}

// ---------------------------------------------------------------------------------------------
// Paths

String lastPathComponent(const String &path, const char sep) {
	const char *str = path.c_str();
	const char *last = str + path.size();
	// Trailing separators do not count as an empty component: "a/b/" gives "b", and a path of
	// separators alone gives an empty string.
	while (last > str && last[-1] == sep)
		--last;
	const char *first = last;
	while (first > str && first[-1] != sep)
		--first;
	return String(first, last);
}

String stripLastPathComponent(const String &path, const char sep) {
	const char *str = path.c_str();
	const char *last = str + path.size();
	while (last > str && last[-1] == sep)
		--last;
	// The separator before the removed component stays: "a/b/" gives "a/", and "b" gives an empty
	// string.
	while (last > str && last[-1] != sep)
		--last;
	return String(str, last);
}

String normalizePath(const String &path, const char sep) {
	if (path.empty())
		return path;

	const char *cur = path.c_str();
	const char *const end = cur + path.size();
	const bool absolute = *cur == sep;
	while (cur < end && *cur == sep)
		++cur;

	// The components kept so far, joined by single separators.
	String body;
	while (cur < end) {
		const char *compEnd = cur;
		while (compEnd < end && *compEnd != sep)
			++compEnd;
		const uint32 len = (uint32)(compEnd - cur);

		// A ".." removes the component before it, so "/a/./b//../c" becomes "/a/c". With no
		// component left, or another ".." before it, there is nothing to cancel and it is kept:
		// "../.." stays unchanged.
		if (len == 2 && cur[0] == '.' && cur[1] == '.') {
			uint32 lastSep = body.rfind(sep);
			uint32 lastStart = (lastSep == String::npos) ? 0 : lastSep + 1;
			bool lastIsDotDot = body.size() - lastStart == 2 && body[lastStart] == '.' && body[lastStart + 1] == '.';
			if (!body.empty() && !lastIsDotDot) {
				if (lastSep == String::npos)
					body.clear();
				else
					body.erase(lastSep);
			} else {
				if (!body.empty())
					body += sep;
				body += "..";
			}
		} else if (len != 0 && !(len == 1 && cur[0] == '.')) {
			if (!body.empty())
				body += sep;
			body.append(cur, compEnd);
		}

		cur = compEnd;
		while (cur < end && *cur == sep)
			++cur;
	}

	if (!absolute)
		return body;
	String result(sep);
	result += body;
	return result;
}

} // namespace Common

// ---------------------------------------------------------------------------------------------
// Bounded copies

// The checks both copies share; false when there is nothing to do.
static bool checkCopyArguments(const char *name, const char *dst, size_t size, const char *src) {
	// A rejected call leaves dst untouched, so after a null src it keeps its former content.
	if (!dst) {
		warning("%s: dst is nullptr", name);
		return false;
	}
	if (!src) {
		warning("%s: src is nullptr", name);
		return false;
	}
	if (!size) {
		warning("%s: size is zero", name);
		return false;
	}
	return true;
}

// Copies src with its terminator to dst, stopping at end; a text that does not fit is cut.
static void copyBounded(const char *name, char *dst, char *const end, const char *src) {
	// Both callers make sure that dst is not yet at end; the write to end[-1] depends on it. In 4
	// bytes "abc" fits with its terminator, while "hello" is cut to "hel".
	while (dst != end) {
		if (!(*dst++ = *src++))
			return;
	}
	warning("%s: truncating string", name);
	end[-1] = 0;
}

void strcpy_s(char *dst, size_t size, const char *src) {
	if (!checkCopyArguments("strcpy_s", dst, size, src) || dst == src)
		return;
	copyBounded("strcpy_s", dst, dst + size, src);
}

void strcat_s(char *dst, size_t size, const char *src) {
	if (!checkCopyArguments("strcat_s", dst, size, src))
		return;
	char *const end = dst + size;
	while (dst != end && *dst)
		++dst;
	if (dst == end) {
		warning("%s: dst is unterminated", "strcat_s");
		return;
	}
	copyBounded("strcat_s", dst, end, src);
}

int vsprintf_s(char *dst, size_t size, const char *format, va_list ap) {
	static const char *const kName = "vsprintf_s";
	if (!dst) {
		warning("%s: dst is nullptr", kName);
		return 0;
	}
	if (!size) {
		warning("%s: size is zero", kName);
		return 0;
	}
	if (!format) {
		warning("%s: format is nullptr", kName);
		dst[0] = 0;
		return 0;
	}
	int ret = vsnprintf(dst, size, format, ap);
	// The result counts the characters stored, not those needed as vsnprintf() does: "hello" into
	// 4 bytes stores "hel" and returns 3.
	if (ret >= 0 && (size_t)ret < size)
		return ret;
	warning("%s: truncating string", kName);
	dst[size - 1] = 0;
	return (int)(size - 1);
}

int sprintf_s(char *dst, size_t size, const char *format, ...) {
	va_list ap;
	va_start(ap, format);
	int ret = vsprintf_s(dst, size, format, ap);
	va_end(ap);
	return ret;
}

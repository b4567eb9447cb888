#ifndef COMMON_USTR_H
#define COMMON_USTR_H

// A string of 32-bit Unicode code points: what everything that draws or compares text by
// character works on. Built from 8-bit text in a code page and encoded back into one.

#include "common/base-str.h"
#include "common/encoding.h"

#include <cstdarg>

namespace Common {

class String;

class U32String : public BaseString<char32_t> {
public:
	typedef char32_t value_type;
	typedef uint32 unsigned_type;

	using BaseString<char32_t>::BaseString;
	U32String() : BaseString<char32_t>() {}
	U32String(const U32String &str) : BaseString<char32_t>(str) {}
	U32String(U32String &&str) : BaseString<char32_t>(static_cast<BaseString<char32_t> &&>(str)) {}
	U32String(const BaseString<char32_t> &str) : BaseString<char32_t>(str) {}

	// From 8-bit text in a code page.
	U32String(const char *str, CodePage page = kUtf8);
	U32String(const char *str, uint32 len, CodePage page);
	U32String(const char *beginP, const char *endP, CodePage page = kUtf8);
	U32String(const String &str, CodePage page = kUtf8);

	U32String &operator=(const U32String &str);
	U32String &operator=(U32String &&str);
	U32String &operator=(const value_type *str);
	U32String &operator=(value_type c);
	// 8-bit text is taken as UTF-8.
	U32String &operator=(const String &str);
	U32String &operator=(const char *str);

	U32String &operator+=(const U32String &str);
	U32String &operator+=(const value_type *str);
	U32String &operator+=(value_type c);

	using BaseString<char32_t>::operator==;
	using BaseString<char32_t>::operator!=;

	// The empty string for a position at or past the end; len npos means to the end.
	U32String substr(uint32 pos = 0, uint32 len = npos) const;

	// '?' stands for every character that the code page cannot hold.
	String encode(CodePage page = kUtf8) const;
	// Fills target (expected empty) and returns true when some character had to be
	// replaced by the replacement.
	bool encodeWithReplacement(CodePage page, String &target, char replacement) const;

	// Empties the string and decodes len bytes of text.
	void decodeInternal(const char *str, uint32 len, CodePage page);

	// Conversions: "%%", "%S" (32-bit text), "%c" (code point), "%d", "%i", "%u" and "%s"
	// (8-bit UTF-8 text; null appends nothing). Anything else is dropped with a warning.
	template<class... Args>
	static U32String format(const U32String &fmt, Args... args) {
		return formatPtr(&fmt, args...);
	}
	template<class... Args>
	static U32String format(const char *fmt, Args... args) {
		U32String f(fmt ? fmt : "");
		return formatPtr(&f, args...);
	}
	static int vformat(const value_type *fmtBegin, const value_type *fmtEnd, U32String &output, va_list args);

	// Escapes backslash, quotes and control characters; a line feed stays when asked.
	U32String makePrintable(bool keepNewLines = false) const;

	// Surrogate pairs above 0xFFFF; a lone or unpaired surrogate decodes to U+FFFD.
	static U32String decodeUTF16BE(const uint16 *start, uint len);
	static U32String decodeUTF16Native(const uint16 *start, uint len);
	// A new[] array of 2 * size() + 1 units, NUL-terminated; len receives the units written.
	uint16 *encodeUTF16BE(uint *len = nullptr) const;
	uint16 *encodeUTF16Native(uint *len = nullptr) const;

private:
	static U32String formatPtr(const U32String *fmt, ...);
	static U32String decodeUTF16(const uint16 *start, uint len, bool swap);
	uint16 *encodeUTF16(uint *len, bool swap) const;
};

U32String operator+(const U32String &x, const U32String &y);
U32String operator+(const U32String &x, const U32String::value_type *y);
U32String operator+(const U32String::value_type *x, const U32String &y);
U32String operator+(const U32String &x, U32String::value_type y);
U32String operator+(U32String::value_type x, const U32String &y);

String stringFromU32String(const U32String &str, CodePage page = kUtf8);

} // End of namespace Common

#endif

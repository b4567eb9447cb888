/*
 * Implements the 32-bit character string: conversion from and to code pages and UTF-16, a small
 * printf-style formatter and escaping for display. Text in a code page enters through
 * decodeInternal and leaves through encodeCodePage, while storage and appending are left to
 * BaseString. The String members that need both string types are defined here as well.
 */
#include "common/ustr.h"

#include "common/str.h"
#include "common/textconsole.h"

#include <cstring>

namespace Common {

// A null pointer gives an empty string here; the forms with a length or an end pointer assert on
// null through decodeInternal.
U32String::U32String(const char *str, CodePage page) : BaseString<char32_t>() {
	if (str)
		decodeInternal(str, (uint32)strlen(str), page);
}

U32String::U32String(const char *str, uint32 len, CodePage page) : BaseString<char32_t>() {
	decodeInternal(str, len, page);
}

U32String::U32String(const char *beginP, const char *endP, CodePage page) : BaseString<char32_t>() {
	assert(endP >= beginP);
	decodeInternal(beginP, (uint32)(endP - beginP), page);
}

U32String::U32String(const String &str, CodePage page) : BaseString<char32_t>() {
	decodeInternal(str.c_str(), str.size(), page);
}

U32String &U32String::operator=(const U32String &str) {
	BaseString<char32_t>::operator=(str);
	return *this;
}

U32String &U32String::operator=(U32String &&str) {
	// The cast is needed because a named rvalue reference is itself an lvalue; without it the base
	// would copy instead of move.
	BaseString<char32_t>::operator=(static_cast<BaseString<char32_t> &&>(str));
	return *this;
}

U32String &U32String::operator=(const value_type *str) {
	BaseString<char32_t>::operator=(str);
	return *this;
}

U32String &U32String::operator=(value_type c) {
	BaseString<char32_t>::operator=(c);
	return *this;
}

U32String &U32String::operator=(const String &str) {
	decodeInternal(str.c_str(), str.size(), kUtf8);
	return *this;
}

U32String &U32String::operator=(const char *str) {
	// Cleared first, so that assigning null leaves an empty string, not the old text.
	clear();
	if (str)
		decodeInternal(str, (uint32)strlen(str), kUtf8);
	return *this;
}

U32String &U32String::operator+=(const U32String &str) {
	BaseString<char32_t>::operator+=(str);
	return *this;
}

U32String &U32String::operator+=(const value_type *str) {
	BaseString<char32_t>::operator+=(str);
	return *this;
}

U32String &U32String::operator+=(value_type c) {
	BaseString<char32_t>::operator+=(c);
	return *this;
}

U32String U32String::substr(uint32 pos, uint32 len) const {
	if (pos >= _size)
		return U32String();
	// Compares with the room left instead of adding pos and len, which could wrap around in 32
	// bits.
	if (len == npos || len > _size - pos)
		len = _size - pos;
	return U32String(_str + pos, len);
}

void U32String::decodeInternal(const char *str, uint32 len, CodePage page) {
	assert(str);
	// Replaces the old value. vformat calls decodeCodePage directly because its output already
	// holds text.
	clear();
	decodeCodePage(*this, str, len, page);
}

// Puts '?' in place of what the code page cannot hold and drops the result of the conversion;
// encodeWithReplacement lets the caller choose the character and returns that result.
String U32String::encode(CodePage page) const {
	String out;
	encodeCodePage(out, *this, page, '?');
	return out;
}

bool U32String::encodeWithReplacement(CodePage page, String &target, char replacement) const {
	return encodeCodePage(target, *this, page, replacement);
}

String::String(const U32String &str, CodePage page) : BaseString<char>() {
	encodeCodePage(*this, str, page, '?');
}

U32String String::decode(CodePage page) const {
	return U32String(*this, page);
}

String stringFromU32String(const U32String &str, CodePage page) {
	return str.encode(page);
}

// Takes the format by pointer because va_start must not be given a parameter of reference type.
// fmt must not be null.
U32String U32String::formatPtr(const U32String *fmt, ...) {
	U32String output;
	va_list va;
	va_start(va, fmt);
	vformat(fmt->begin(), fmt->end(), output, va);
	va_end(va);
	return output;
}

namespace {

void appendDecimal(U32String &out, uint64 magnitude, bool negative) {
	// A 64-bit number has at most 20 digits. They are collected from the lowest up and then
	// appended in reverse.
	char32_t buf[24];
	int n = 0;
	// The body runs at least once, so 0 gives "0".
	do {
		buf[n++] = (char32_t)('0' + magnitude % 10);
		magnitude /= 10;
	} while (magnitude);
	if (negative)
		out += (char32_t)'-';
	while (n > 0)
		out += buf[--n];
}

} // End of anonymous namespace

// Understands %%, %S, %c, %d, %i, %u and %s, without widths, flags or precision. output is cleared
// first, and the return value is its length in characters.
int U32String::vformat(const value_type *fmtBegin, const value_type *fmtEnd, U32String &output, va_list args) {
	output.clear();
	for (const value_type *p = fmtBegin; p < fmtEnd; ++p) {
		if (*p != '%') {
			output += *p;
			continue;
		}
		// A lone '%' at the end must stop here, before the switch reads past the format.
		if (++p == fmtEnd) {
			warning("Unexpected formatting type for U32String::Format.");
			break;
		}
		switch (*p) {
			case '%':
				output += (value_type)'%';
				break;
			case 'S': {
				// %S takes a 32-bit string and %s a UTF-8 one; null adds nothing for either.
				const value_type *s = va_arg(args, const value_type *);
				if (s)
					output += s;
				break;
			}
			case 'c':
				output += (value_type)va_arg(args, int);
				break;
			case 'd':
			case 'i': {
				int v = va_arg(args, int);
				// Widened before negating, since the negative of the smallest int does not fit in
				// an int.
				appendDecimal(output, v < 0 ? (uint64)(-(int64)v) : (uint64)v, v < 0);
				break;
			}
			case 'u':
				appendDecimal(output, va_arg(args, unsigned int), false);
				break;
			case 's': {
				const char *s = va_arg(args, const char *);
				if (s)
					decodeCodePage(output, s, (uint32)strlen(s), kUtf8);
				break;
			}
			default:
				// No argument is taken for an unknown letter, because its type is not known.
				warning("Unexpected formatting type for U32String::Format.");
				break;
		}
	}
	return (int)output.size();
}

U32String U32String::makePrintable(bool keepNewLines) const {
	static const char kNamed[] = "abtnvfr"; // 7 to 13
	U32String out;
	for (uint32 i = 0; i < _size; ++i) {
		value_type c = _str[i];
		// Tested before the range 7 to 13, which would otherwise turn the newline into "\n".
		if (c == '\n' && keepNewLines) {
			out += c;
		} else if (c == '\\' || c == '"' || c == '\'') {
			out += (value_type)'\\';
			out += c;
		} else if (c >= 7 && c <= 13) {
			out += (value_type)'\\';
			// Newline is 10, so index 3 picks 'n'.
			out += (value_type)kNamed[c - 7];
		} else if (c < 32) {
			static const char kHex[] = "0123456789abcdef";
			out += (value_type)'\\';
			out += (value_type)'x';
			// Escape, 27, has the halves 1 and 11 and becomes "\x1b".
			out += (value_type)kHex[c >> 4];
			out += (value_type)kHex[c & 15];
		} else {
			out += c;
		}
	}
	return out;
}

// len counts 16-bit units, not characters. swap exchanges the bytes of each unit before it is
// examined.
U32String U32String::decodeUTF16(const uint16 *start, uint len, bool swap) {
	U32String out;
	for (uint i = 0; i < len; ++i) {
		uint16 u = start[i];
		if (swap)
			u = (uint16)((u >> 8) | (u << 8));
		if (u >= 0xD800 && u <= 0xDBFF && i + 1 < len) {
			uint16 next = start[i + 1];
			if (swap)
				next = (uint16)((next >> 8) | (next << 8));
			if (next >= 0xDC00 && next <= 0xDFFF) {
				// 0xD83D followed by 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the second
				// unit is then skipped.
				out += (value_type)(0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
				++i;
				continue;
			}
		}
		// A surrogate without its partner becomes U+FFFD. Only that unit is replaced; the next one
		// is decoded on its own.
		out += (u >= 0xD800 && u <= 0xDFFF) ? (value_type)0xFFFD : (value_type)u;
	}
	return out;
}

U32String U32String::decodeUTF16BE(const uint16 *start, uint len) {
#ifdef __BYTE_ORDER__
	return decodeUTF16(start, len, __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
#else
	// Without the byte order macros a little-endian machine is assumed.
	return decodeUTF16(start, len, true);
#endif
}

U32String U32String::decodeUTF16Native(const uint16 *start, uint len) {
	return decodeUTF16(start, len, false);
}

// Returns a new array with a closing 0 that the caller must release with delete[]. len may be
// null; otherwise it receives the number of units without the terminator.
uint16 *U32String::encodeUTF16(uint *len, bool swap) const {
	// Room for the worst case, in which every character needs two units, plus the terminator.
	uint16 *out = new uint16[2 * _size + 1];
	uint n = 0;
	for (uint32 i = 0; i < _size; ++i) {
		value_type c = _str[i];
		if (c >= 0x10000 && c < 0x110000) {
			c -= 0x10000;
			out[n++] = (uint16)(0xD800 + (c >> 10));
			out[n++] = (uint16)(0xDC00 + (c & 0x3FF));
		} else {
			// Values above the Unicode range become U+FFFD.
			out[n++] = (uint16)(c < 0x110000 ? c : 0xFFFD);
		}
	}
	out[n] = 0;
	if (swap)
		for (uint i = 0; i < n; ++i)
			out[i] = (uint16)((out[i] >> 8) | (out[i] << 8));
	if (len)
		*len = n;
	return out;
}

uint16 *U32String::encodeUTF16BE(uint *len) const {
#ifdef __BYTE_ORDER__
	return encodeUTF16(len, __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
#else
	return encodeUTF16(len, true);
#endif
}

uint16 *U32String::encodeUTF16Native(uint *len) const {
	return encodeUTF16(len, false);
}

U32String operator+(const U32String &x, const U32String &y) {
	U32String t(x);
	t += y;
	return t;
}

U32String operator+(const U32String &x, const U32String::value_type *y) {
	U32String t(x);
	t += y;
	return t;
}

// The left operand is turned into a U32String first, so the result keeps the order of the
// operands.
U32String operator+(const U32String::value_type *x, const U32String &y) {
	U32String t(x);
	t += y;
	return t;
}

U32String operator+(const U32String &x, U32String::value_type y) {
	U32String t(x);
	t += y;
	return t;
}

U32String operator+(U32String::value_type x, const U32String &y) {
	U32String t(x);
	t += y;
	return t;
}

} // End of namespace Common

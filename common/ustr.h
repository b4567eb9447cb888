#ifndef COMMON_USTR_H
#define COMMON_USTR_H

// Common::U32String: text as 32-bit Unicode code points, for everything that draws or
// compares text by character.

#include "common/base-str.h"

namespace Common {

class U32String : public BaseString<char32_t> {
public:
	typedef uint32 unsigned_type;

	using BaseString<char32_t>::BaseString;
	U32String() : BaseString<char32_t>() {}
	U32String(const U32String &str) : BaseString<char32_t>(str) {}
	U32String(U32String &&str) : BaseString<char32_t>(static_cast<BaseString<char32_t> &&>(str)) {}
	U32String(const BaseString<char32_t> &str) : BaseString<char32_t>(str) {}

	U32String &operator=(const U32String &str) {
		BaseString<char32_t>::operator=(str);
		return *this;
	}
	U32String &operator=(U32String &&str) {
		BaseString<char32_t>::operator=(static_cast<BaseString<char32_t> &&>(str));
		return *this;
	}
	U32String &operator=(const char32_t *str) {
		BaseString<char32_t>::operator=(str);
		return *this;
	}
	U32String &operator=(char32_t c) {
		BaseString<char32_t>::operator=(c);
		return *this;
	}
};

} // namespace Common

#endif

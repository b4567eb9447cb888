#ifndef COMMON_CHARTYPE_H
#define COMMON_CHARTYPE_H

// Character classes that never depend on the locale: only ASCII counts, so every value of
// 128 and above, and every negative value, is in no class.

namespace Common {

bool isAscii(int c);  // below 128
bool isAlnum(int c);  // A-Z, a-z, 0-9
bool isAlpha(int c);  // A-Z, a-z
bool isDigit(int c);  // 0-9
bool isXDigit(int c); // 0-9, A-F, a-f
bool isLower(int c);  // a-z
bool isUpper(int c);  // A-Z
bool isSpace(int c);  // space, \t, \n, \v, \f, \r
bool isPrint(int c);  // 0x20-0x7E
bool isGraph(int c);  // 0x21-0x7E
bool isPunct(int c);  // 0x21-0x7E except letters and digits
bool isCntrl(int c);  // 0x00-0x1F and 0x7F
bool isBlank(int c);  // space and \t

} // namespace Common

#endif

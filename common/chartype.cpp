/*
 * Tests integers against fixed ASCII ranges; the wider classes build on the narrower ones, so a
 * change to isLower or isUpper also changes isAlpha, isAlnum and isPunct.
 */
#include "common/chartype.h"

namespace Common {

bool isAscii(int c) {
	return c >= 0 && c < 128;
}

bool isAlnum(int c) {
	return isAlpha(c) || isDigit(c);
}

bool isAlpha(int c) {
	return isLower(c) || isUpper(c);
}

bool isDigit(int c) {
	return c >= '0' && c <= '9';
}

bool isXDigit(int c) {
	return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool isLower(int c) {
	return c >= 'a' && c <= 'z';
}

bool isUpper(int c) {
	return c >= 'A' && c <= 'Z';
}

bool isSpace(int c) {
	// The codes from \t (9) to \r (13) are consecutive, so one range covers \n, \v and \f.
	return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isPrint(int c) {
	return c >= 0x20 && c <= 0x7E;
}

bool isGraph(int c) {
	return c >= 0x21 && c <= 0x7E;
}

bool isPunct(int c) {
	return isGraph(c) && !isAlnum(c);
}

bool isCntrl(int c) {
	return (c >= 0 && c <= 0x1F) || c == 0x7F;
}

bool isBlank(int c) {
	return c == ' ' || c == '\t';
}

} // namespace Common

/*
 * Checks twelve character-class functions against their C library counterparts through one table
 * of function pairs, then pins isAscii and the underscore separately.
 */
#include "common/chartype.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>

// In the C locale the classes agree with <cctype> for ASCII; outside it every class is false,
// whatever locale is active.
TEST(CharType, AsciiMatchesTheCLocaleAndNothingElseBelongs) {
	struct Row {
		const char *name;
		bool (*ours)(int);
		int (*libc)(int);
	};
	const Row rows[] = {
	    {"isAlnum", Common::isAlnum, isalnum}, {"isAlpha", Common::isAlpha, isalpha},
	    {"isDigit", Common::isDigit, isdigit}, {"isXDigit", Common::isXDigit, isxdigit},
	    {"isLower", Common::isLower, islower}, {"isUpper", Common::isUpper, isupper},
	    {"isSpace", Common::isSpace, isspace}, {"isPrint", Common::isPrint, isprint},
	    {"isGraph", Common::isGraph, isgraph}, {"isPunct", Common::isPunct, ispunct},
	    {"isCntrl", Common::isCntrl, iscntrl}, {"isBlank", Common::isBlank, isblank},
	};
	setlocale(LC_CTYPE, "C");
	for (const Row &r : rows) {
		// libc may return any non-zero int for true, so it is reduced to a bool before comparing.
		for (int c = 0; c < 128; ++c)
			EXPECT_EQ(r.ours(c), r.libc(c) != 0) << r.name << " " << c;
		// 0x10020 would turn into a space if cut to 16 or 8 bits, and -0x60 is what 0xA0 becomes
		// in a signed char.
		for (int c : {128, 0xA0, 0xE9, 0xFF, 0x100, 0x10020, -1, -128, -0x60})
			EXPECT_FALSE(r.ours(c)) << r.name << " " << c;
	}
	EXPECT_TRUE(Common::isAscii(0) && Common::isAscii(127));
	EXPECT_FALSE(Common::isAscii(128) || Common::isAscii(-1));
	EXPECT_TRUE(Common::isPunct('_'));
}

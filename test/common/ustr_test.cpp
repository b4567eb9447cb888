/*
 * Checks 32-bit strings against known bytes: conversion between them and UTF-8, ISO 8859-1 and
 * UTF-16, then slicing, printf-like formatting and escaping. Most results pass through utf8(), so
 * that they compare and print as ordinary strings.
 */
#include "common/ustr.h"

#include "common/str.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using Common::String;
using Common::U32String;
using testing::ElementsAre;

namespace {

std::string utf8(const U32String &s) {
	return s.encode().c_str();
}

TEST(U32String, ConstructionFromEightBitText) {
	EXPECT_EQ(utf8(U32String("caf\xc3\xa9")), "caf\xc3\xa9");
	EXPECT_EQ(U32String("caf\xe9", Common::kISO8859_1).size(), 4u);
	const char text[] = "abcdef";
	// The end pointer is exclusive: offsets 1 and 2 are taken, 3 is not.
	EXPECT_EQ(utf8(U32String(text + 1, text + 3)), "bc");
	EXPECT_EQ(utf8(U32String(String("x\xc3\xa9"))), "x\xc3\xa9");
	U32String a;
	a = String("\xc3\xa9");
	EXPECT_EQ(a.size(), 1u);
	a = "\xe2\x82\xac";
	// The three bytes are one character: (0x2 << 12) | (0x02 << 6) | 0x2C = 0x20AC.
	EXPECT_EQ(a[0], (char32_t)0x20AC);
	EXPECT_EQ(utf8(String("\xe9t\xe9", 3).decode(Common::kISO8859_1)), "\xc3\xa9t\xc3\xa9");
	EXPECT_STREQ(String(U32String(U"\u00e9"), Common::kISO8859_1).c_str(), "\xe9");
	EXPECT_STREQ(Common::stringFromU32String(U32String(U"ab")).c_str(), "ab");
}

TEST(U32String, SubstrAndConcatenation) {
	U32String s(U"hello");
	EXPECT_EQ(utf8(s.substr(1, 3)), "ell");
	EXPECT_EQ(utf8(s.substr(2)), "llo");
	// A start at or beyond the end gives an empty string, and a length that runs over is cut.
	EXPECT_EQ(utf8(s.substr(5)), "");
	EXPECT_EQ(utf8(s.substr(9, 2)), "");
	EXPECT_EQ(utf8(s.substr(3, 100)), "lo");
	EXPECT_EQ(utf8(s + U32String(U"!") + U"?" + (char32_t)'x'), "hello!?x");
	EXPECT_EQ(utf8((char32_t)'>' + s), ">hello");
}

TEST(U32String, Format) {
	TestSupport::LogCapture log;
	EXPECT_EQ(utf8(U32String::format("%d", -5)), "-5");
	EXPECT_EQ(utf8(U32String::format("%i|%u|%c|%%|%s|%S", 42, 4000000000u, 0x20AC, "caf\xc3\xa9", U"w\u00e9")),
	          "42|4000000000|\xe2\x82\xac|%|caf\xc3\xa9|w\xc3\xa9");
	EXPECT_EQ(utf8(U32String::format(U32String(U"[%s]"), (const char *)nullptr)), "[]");
	// The lowest int has no positive counterpart, so it cannot simply be negated and printed.
	EXPECT_EQ(utf8(U32String::format("%d", (int)0x80000000)), "-2147483648");
	EXPECT_TRUE(log.warnings().empty());
	// An unknown %x and a lone % at the end vanish while the text around them stays. These three
	// calls log two warnings in all.
	EXPECT_EQ(utf8(U32String::format("a%xb", 3)), "ab");
	EXPECT_EQ(utf8(U32String::format("end%")), "end");
	EXPECT_EQ(utf8(U32String::format((const char *)nullptr)), "");
	EXPECT_THAT(log.warnings(), ElementsAre("Unexpected formatting type for U32String::Format.",
	                                        "Unexpected formatting type for U32String::Format."));
}

TEST(U32String, MakePrintable) {
	// 7 and 13 have letter escapes, 1 and 0x1f get two hex digits, and 0xe9 is kept as it is. The
	// final 0 ends the string.
	const char32_t in[] = {'a', '\n', '\\', '"', '\'', 7, 13, 1, 0x1f, 0xe9, 0};
	EXPECT_EQ(utf8(U32String(in).makePrintable()), "a\\n\\\\\\\"\\'\\a\\r\\x01\\x1f\xc3\xa9");
	// With true only the newline differs: it stays a real one.
	EXPECT_EQ(utf8(U32String(in).makePrintable(true)), "a\n\\\\\\\"\\'\\a\\r\\x01\\x1f\xc3\xa9");
}

TEST(U32String, Utf16WithSurrogates) {
	U32String s(U"A\u00e9\U0001F600");
	uint len = 0;
	// The caller owns the array. U+1F600 takes two units: 0x1F600 - 0x10000 = 0xF600, whose upper
	// ten bits give 0xD83D and lower ten 0xDE00. The length leaves out the closing zero, which is
	// why five units are read below.
	std::unique_ptr<uint16[]> native(s.encodeUTF16Native(&len));
	ASSERT_EQ(len, 4u);
	EXPECT_THAT(std::vector<uint16>(native.get(), native.get() + 5), ElementsAre(0x41, 0xE9, 0xD83D, 0xDE00, 0));
	std::unique_ptr<uint16[]> be(s.encodeUTF16BE());
	// Compared byte by byte, so the check holds whatever the byte order of the machine.
	const byte *bytes = (const byte *)be.get();
	EXPECT_THAT(std::vector<byte>(bytes, bytes + 8), ElementsAre(0, 0x41, 0, 0xE9, 0xD8, 0x3D, 0xDE, 0x00));
	EXPECT_EQ(U32String::decodeUTF16Native(native.get(), len), s);
	EXPECT_EQ(U32String::decodeUTF16BE(be.get(), len), s);

	// Lone and unpaired surrogates become U+FFFD; the unit after a lone high one is kept.
	const uint16 bad[] = {0xD800, 'x', 0xDC00, 0xD83D};
	U32String d = U32String::decodeUTF16Native(bad, 4);
	EXPECT_THAT(std::vector<char32_t>(d.begin(), d.end()), ElementsAre(0xFFFD, 'x', 0xFFFD, 0xFFFD));
}

} // namespace

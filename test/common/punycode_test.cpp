#include "common/punycode.h"

#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Common::String;
using Common::U32String;

namespace {

std::string utf8(const U32String &s) {
	return s.encode().c_str();
}

// Samples of RFC 3492 section 7.1 (checked against Python's punycode codec).
struct RfcSample {
	const char *utf8;
	const char *encoded;
};

const RfcSample kRfcSamples[] = {
    {"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631\u0628\u064A\u061F",
     "xn--egbpdaj6bu4bxfgehfvwxn"},
    {"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587", "xn--ihqwcrb4cv8a8dqg056pqjye"},
    {"3\u5E74B\u7D44\u91D1\u516B\u5148\u751F", "xn--3B-ww4c5e180e575a65lsy2b"},
    {"\u5B89\u5BA4\u5948\u7F8E\u6075-with-SUPER-MONKEYS", "xn---with-SUPER-MONKEYS-pc58ag80a8qai00g7n9n"},
    {"Maji\u3067Koi\u3059\u308B5\u79D2\u524D", "xn--MajiKoi5-783gue6qz075azm5e"},
    {"\u305D\u306E\u30B9\u30D4\u30FC\u30C9\u3067", "xn--d9juau41awczczp"},
};

TEST(Punycode, RfcSamplesEncodeAndDecode) {
	for (const RfcSample &s : kRfcSamples) {
		SCOPED_TRACE(s.encoded);
		EXPECT_STREQ(Common::punycode_encode(U32String(s.utf8)).c_str(), s.encoded);
		bool error = true;
		EXPECT_EQ(utf8(Common::punycode_decode(s.encoded, &error)), s.utf8);
		EXPECT_FALSE(error);
	}
}

TEST(Punycode, BasicNamesStayUnlessTheyWouldBeMisread) {
	struct Case {
		const char *name, *encoded;
	} cases[] = {
	    {"readme.txt", "readme.txt"}, {"", ""}, {"name.", "xn--name.-"}, {"name ", "xn--name -"},
	    {"xn--abc", "xn--xn--abc-"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		String enc = Common::punycode_encode(U32String(c.name));
		EXPECT_STREQ(enc.c_str(), c.encoded);
		EXPECT_EQ(utf8(Common::punycode_decode(enc)), c.name);
	}
}

TEST(Punycode, DecodeKeepsTheExtensionAfterTheEncodedPart) {
	// "xn--" + encoded name + ".txt": the part after the '.' is copied.
	String enc = Common::punycode_encode(U32String("\u00e9t\u00e9")) + ".txt";
	EXPECT_EQ(utf8(Common::punycode_decode(enc)), "\u00e9t\u00e9.txt");
}

TEST(Punycode, MalformedInputIsReturnedUnchangedWithAWarning) {
	struct Case {
		const char *text, *warning;
	} cases[] = {
	    {"xn--ab_c", "punycode_decode: malformed string for string (xn--ab_c)"},
	    {"xn--99999999999", "punycode_decode: overflow1 for string (xn--99999999999)"},
	    {"xn--a-9", "punycode_decode: incorrect digit for string (xn--a-9)"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		TestSupport::LogCapture log;
		bool error = true;
		EXPECT_EQ(utf8(Common::punycode_decode(c.text, &error)), c.text);
		EXPECT_TRUE(error);
		EXPECT_THAT(log.warnings(), testing::ElementsAre(c.warning));
	}
	// Not punycode at all, or 8-bit bytes after the prefix: plain UTF-8 decoding, silently.
	TestSupport::LogCapture log;
	EXPECT_EQ(utf8(Common::punycode_decode("plain")), "plain");
	EXPECT_EQ(utf8(Common::punycode_decode("xn--\xc3\xa9")), "xn--\u00e9");
	EXPECT_TRUE(log.warnings().empty());
}

TEST(Punycode, NeedsEncoding) {
	struct Case {
		const char *name;
		bool needs;
	} cases[] = {
	    {"plain.dat", false}, {"", false},           {"xn--", false}, {"xn--a", true},  {"a:b", true},
	    {"a/b", true},        {"a\"b", true},        {"a*b", true},   {"a|b", true},    {"a\\b", true},
	    {"a?b", true},        {"a%b", true},         {"a<b", true},   {"a>b", true},    {"a\x7f", true},
	    {"a\x1f", true},      {"caf\xc3\xa9", true}, {"dot.", true},  {"space ", true}, {"in side", false},
	};
	for (const Case &c : cases)
		EXPECT_EQ(Common::punycode_needsencoding(c.name), c.needs) << c.name;
}

TEST(Punycode, FileNamesRoundTripThroughTheEscapes) {
	const char *names[] = {"a:b", "dir/name", "tab\there", "pct%", "\xc2\x81raw", "Caf\u00e9.", "x|y", "plain"};
	for (const char *name : names) {
		SCOPED_TRACE(name);
		String enc = Common::punycode_encodefilename(U32String(name));
		for (uint32 i = 0; i < enc.size(); ++i)
			EXPECT_LT((byte)enc[i], 0x80) << enc.c_str();
		EXPECT_EQ(utf8(Common::punycode_decodefilename(enc)), name);
	}
	// ':' becomes 0x81 0xBA before encoding.
	EXPECT_EQ(utf8(Common::punycode_decode(Common::punycode_encodefilename(U32String("a:b")))), "a\u0081\u00bab");
}

} // namespace

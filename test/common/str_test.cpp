/*
 * Exercises Common::String and the free text functions around it: formatting, searching,
 * comparing, wildcard matching, path handling, escaping and bounded copying. Most tests walk a
 * table of inputs and expected results, often calling the const char * and String forms on the
 * same row. The str helper turns results into std::string for comparison, and Inline reveals where
 * a String keeps its text. Tests of warnings create a LogCapture before the call, then compare the
 * messages it collected. Wildcards and path normalizing are also compared with fnmatch and with a
 * fixture file.
 */
#include "common/str-array.h"
#include "common/str.h"

#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <fnmatch.h>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

using Common::String;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Built from the size rather than up to the first zero, so text with embedded zeros compares in
// full.
std::string str(const String &s) {
	return std::string(s.c_str(), s.size());
}

struct Inline : String {
	// The member is named through Inline, but the pointer has the type of the base class member.
	// It can therefore be called on a plain String that is not an Inline object.
	static bool is(const String &s) { return (s.*(&Inline::isStorageIntern))(); }
};

} // namespace

TEST(StringFormat, SecondPassOnlyPastTheInlineBuffer) {
	struct Row {
		uint32 len;
		bool intern;
	};
	// 19 characters are the longest text here that stays inline; with its terminator that is 20
	// bytes. At 20 characters the text has to live elsewhere.
	for (const Row &r : {Row{0, true}, Row{19, true}, Row{20, false}, Row{21, false}, Row{5000, false}}) {
		std::string text(r.len, 'f');
		String s = String::format("%s", text.c_str());
		EXPECT_EQ(str(s), text);
		EXPECT_EQ(Inline::is(s), r.intern) << r.len;
	}
	// 2.25 is exact in binary and lies halfway between 2.2 and 2.3, so it rounds to the even
	// digit. Width 5 with zero padding then gives 002.2.
	EXPECT_EQ(str(String::format("%d-%s-%c-%05.1f", -42, "x", 'c', 2.25)), "-42-x-c-002.2");
	// The result has 32 characters, past the inline length, so the longer form must still see both
	// arguments from the first one on.
	EXPECT_EQ(str(String::format("%s|%s", std::string(30, 'a').c_str(), "b")), std::string(30, 'a') + "|b");
}

TEST(StringFormat, FormattingErrorGivesAMarkerText) {
	// A wide character with no form in the C locale makes vsnprintf fail.
	const char *previous = setlocale(LC_ALL, nullptr);
	// A later setlocale call may overwrite the string returned by the first, so the name is copied
	// before the locale changes.
	std::string saved = previous ? previous : "C";
	setlocale(LC_ALL, "C");
	const wchar_t wide[] = {0x1234, 0};
	String s = String::format("%ls", wide);
	// The locale belongs to the whole process, so it is put back before the result is checked.
	setlocale(LC_ALL, saved.c_str());
	EXPECT_EQ(str(s), "<vsnprintf error for \"%ls\">");
}

namespace {
// The va_arg calls must follow the order in which the tests pass the arguments: the number first,
// then the tag. They also use up the list, so forEachLine has to hand each line a list that starts
// afresh.
String tagLine(const String &line, va_list args) {
	int n = va_arg(args, int);
	const char *tag = va_arg(args, const char *);
	return String::format("%s[%s]%d", tag, line.c_str(), n);
}
} // namespace

TEST(StringForEachLine, EveryLineSeesTheArgumentsFromTheStart) {
	// The newline at the end leaves an empty fourth line, which is passed to the callback as well.
	// Results are joined by newlines, with none added after the last.
	EXPECT_EQ(str(Common::forEachLine("a\n\nb\n", tagLine, 7, "t")), "t[a]7\nt[]7\nt[b]7\nt[]7");
	EXPECT_EQ(str(Common::forEachLine("whole", tagLine, 1, "")), "[whole]1");
	EXPECT_EQ(str(Common::forEachLine("", tagLine, 2, "e")), "e[]2");
}

TEST(StringOperations, PrefixSuffixAndContains) {
	// The two IC columns are for the calls that ignore case. contains respects case, which is why
	// "hello" is not found in "Hello World".
	struct Row {
		const char *s, *x;
		bool prefix, prefixIC, suffix, suffixIC, contains;
	};
	const Row rows[] = {
	    {"Hello World", "", true, true, true, true, true},
	    {"", "a", false, false, false, false, false},
	    {"", "", true, true, true, true, true},
	    {"Hello World", "hello", false, true, false, false, false},
	    {"Hello World", "Hello", true, true, false, false, true},
	    {"Hello World", "WORLD", false, false, false, true, false},
	    {"Hello World", "World", false, false, true, true, true},
	    {"Hello World", "o W", false, false, false, false, true},
	    {"ab", "abc", false, false, false, false, false},
	};
	for (const Row &r : rows) {
		String s(r.s);
		EXPECT_EQ(s.hasPrefix(r.x), r.prefix) << r.s << "/" << r.x;
		EXPECT_EQ(s.hasPrefix(String(r.x)), r.prefix) << r.s << "/" << r.x;
		EXPECT_EQ(s.hasPrefixIgnoreCase(r.x), r.prefixIC) << r.s << "/" << r.x;
		EXPECT_EQ(s.hasSuffix(r.x), r.suffix) << r.s << "/" << r.x;
		EXPECT_EQ(s.hasSuffixIgnoreCase(String(r.x)), r.suffixIC) << r.s << "/" << r.x;
		EXPECT_EQ(s.contains(r.x), r.contains) << r.s << "/" << r.x;
	}
	// The template's own string form finds no empty string.
	String s("abc");
	// The qualified name bypasses String's own contains, which does find the empty string in the
	// table above.
	EXPECT_FALSE(s.Common::BaseString<char>::contains(Common::BaseString<char>()));
	EXPECT_TRUE(s.contains('b'));
}

TEST(StringOperations, CaseInsensitiveComparison) {
	struct Row {
		const char *a, *b;
		int sign;
	};
	// The last two rows pin down the character order. 0xC4 must compare as 196, not as a negative
	// char, to come after 'a'. '[' is 0x5B, below 'a' at 0x61 but above 'A' at 0x41, so letters
	// have to be folded to lower case.
	const Row rows[] = {{"abc", "ABC", 0}, {"abc", "abd", -1}, {"ABD", "abc", 1}, {"ab", "abc", -1},
	                    {"abc", "ab", 1},  {"", "", 0},        {"\xC4", "a", 1},  {"[", "a", -1}};
	for (const Row &r : rows) {
		int got = Common::stricmp(r.a, r.b);
		// Reduces the result to -1, 0 or 1, since the table fixes the sign and not the size.
		EXPECT_EQ((got > 0) - (got < 0), r.sign) << r.a << " " << r.b;
		EXPECT_EQ(String(r.a).equalsIgnoreCase(r.b), r.sign == 0);
		got = String(r.a).compareToIgnoreCase(String(r.b));
		EXPECT_EQ((got > 0) - (got < 0), r.sign) << r.a << " " << r.b;
	}
	// The shorter string's terminator is compared with 'c', giving 0 - 99.
	EXPECT_EQ(Common::stricmp("ab", "abc"), -'c');
	EXPECT_EQ(Common::strnicmp("abcX", "ABCy", 3), 0);
	// With the fourth character included, 'x' is compared with 'y'; with a limit of 3 the strings
	// were equal.
	EXPECT_LT(Common::strnicmp("abcX", "ABCy", 4), 0);
	EXPECT_EQ(Common::strnicmp("a", "b", 0), 0);

	const char *text = "The Quick Brown";
	// The result points into the searched text: "Quick" starts after the four characters of "The
	// ".
	EXPECT_EQ(Common::strcasestr(text, "quick"), text + 4);
	EXPECT_EQ(Common::strcasestr(text, ""), text);
	EXPECT_EQ(Common::strcasestr(text, "brownie"), nullptr);
	EXPECT_EQ(Common::strcasestr(text, "N"), text + 14);
}

TEST(StringOperations, DictionaryOrderSkipsArticles) {
	struct Row {
		const char *in, *out;
	};
	// An article counts when a space follows it, in either case of letters. "Anvil" and "Theme"
	// therefore stay whole, and so does a lone "A".
	for (const Row &r : {Row{"The Dig", "Dig"}, Row{"An Apple", "Apple"}, Row{"Anvil", "Anvil"}, Row{"A", "A"},
	                     Row{"a tale", "tale"}, Row{"THE END", "END"}, Row{"Theme", "Theme"}})
		EXPECT_STREQ(Common::skipLeadingArticle(r.in), r.out);

	std::vector<String> titles = {"Dark", "The Cave", "Blue", "an Eel", "A Zebra"};
	std::sort(titles.begin(), titles.end(),
	          [](const String &a, const String &b) { return a.compareDictionary(b) < 0; });
	std::vector<std::string> sorted;
	for (const String &t : titles)
		sorted.push_back(str(t));
	// The effective keys are Blue, Cave, Dark, Eel and Zebra; the articles stay in the titles.
	EXPECT_THAT(sorted, ElementsAre("Blue", "The Cave", "Dark", "an Eel", "A Zebra"));
}

TEST(StringOperations, SubstrReplaceAndConcatenation) {
	String s("hello");
	EXPECT_EQ(str(s.substr(1, 3)), "ell");
	EXPECT_EQ(str(s.substr(3)), "lo");
	// A start at or past the end gives an empty string, and a length that is too large is cut to
	// what remains.
	EXPECT_EQ(str(s.substr(5)), "");
	EXPECT_EQ(str(s.substr(9, 2)), "");
	EXPECT_EQ(str(s.substr(2, 100)), "llo");
	EXPECT_EQ(str(String("ab\0cd", 5).substr(1)), "b"); // npos stops at a zero character
	// With an explicit length the zero counts as an ordinary character, so three characters come
	// back.
	EXPECT_EQ(str(String("ab\0cd", 5).substr(1, 3)), std::string("b\0c", 3));

	String r("one two one");
	// Just the first occurrence is replaced; the later "one" stays.
	r.replace(String("one"), String("three"));
	EXPECT_EQ(str(r), "three two one");
	r.replace(String("absent"), String("x"));
	EXPECT_EQ(str(r), "three two one");

	EXPECT_EQ(str(String("a") + String("b")), "ab");
	EXPECT_EQ(str("x" + String("y")), "xy");
	EXPECT_EQ(str(String("x") + "y"), "xy");
	EXPECT_EQ(str('c' + String("d")), "cd");
	// A zero character put in front adds nothing, while the one appended below is stored and makes
	// the size 2.
	EXPECT_EQ(str('\0' + String("d")), "d");
	EXPECT_EQ(str(String("d") + 'e'), "de");
	EXPECT_TRUE("abc" == String("abc"));
	EXPECT_TRUE("abc" != String("abd"));

	// Created just before the append, so the single warning counted below belongs to that call.
	TestSupport::LogCapture log;
	EXPECT_EQ(str(String("d") + '\0'), std::string("d\0", 2));
	EXPECT_EQ(log.warnings().size(), 1u);
}

TEST(StringOperations, NullTextArgumentsAreAssertions) {
	String s("abc");
	// Each pattern requires the function's name before the failed condition, so an assertion
	// raised elsewhere does not satisfy it.
	EXPECT_DEATH(s.hasPrefix((const char *)nullptr), "hasPrefix.*x != nullptr");
	EXPECT_DEATH(s.hasSuffixIgnoreCase((const char *)nullptr), "hasSuffixIgnoreCase.*x != nullptr");
	EXPECT_DEATH(s.contains((const char *)nullptr), "contains.*x != nullptr");
	EXPECT_DEATH(s.equalsIgnoreCase((const char *)nullptr), "equalsIgnoreCase.*x != nullptr");
	EXPECT_DEATH(Common::matchString(nullptr, "*"), "Assertion .str. failed");
	EXPECT_DEATH(Common::matchString("a", nullptr), "Assertion .pat. failed");
}

TEST(StringMatch, WildcardsDigitsEscapesAndExclusions) {
	struct Row {
		const char *text, *pattern;
		bool ignoreCase;
		const char *exclusions;
		bool expected;
	};
	const Row rows[] = {
	    {"data.001", "data.###", false, nullptr, true},
	    {"data.001", "data.##", false, nullptr, false},
	    {"data.0a1", "data.###", false, nullptr, false},
	    {"ab/cd", "a*d", false, "/", false},
	    {"ab/cd", "a*d", false, nullptr, true},
	    {"ab/cd", "a*/*d", false, "/", true},
	    {"ab/cd", "a?/cd", false, "/", true},
	    {"a/", "a?", false, "/", false},
	    {"abc", "a\\*", false, nullptr, true}, // the star stays a wildcard
	    {"a?", "a\\?", false, nullptr, true},
	    {"a#", "a\\#", false, nullptr, true},
	    {"a1", "a\\#", false, nullptr, false},
	    {"a\\", "a\\\\", false, nullptr, true},
	    {"a1", "*#", false, nullptr, false}, // '#' fails on the 'a' before any backtracking
	    {"a1", "*1", false, nullptr, true},
	    {"README.TXT", "readme.*", true, nullptr, true},
	    {"README.TXT", "readme.*", false, nullptr, false},
	    {"", "*", false, nullptr, true},
	    {"", "?", false, nullptr, false},
	    {"", "", false, nullptr, true},
	    {"abc", "*", false, "", true},
	    {"abc", "*", false, "/", true},
	    {"abc", "a*", false, "b", false},
	    {"mississippi", "m*iss*ppi", false, nullptr, true},
	    {"mississippi", "m*iss*pi*x", false, nullptr, false},
	    {"x", "x*", false, "/", true},
	};
	for (const Row &r : rows) {
		EXPECT_EQ(Common::matchString(r.text, r.pattern, r.ignoreCase, r.exclusions), r.expected)
		    << "'" << r.text << "' against '" << r.pattern << "'" << (r.exclusions ? " excluding" : "");
		EXPECT_EQ(String(r.text).matchString(String(r.pattern), r.ignoreCase, r.exclusions), r.expected);
	}
}

// Without '#' or '\\', '*' and '?' mean what fnmatch(3) gives them; with '/' excluded they
// behave as under FNM_PATHNAME.
TEST(StringMatch, AgreesWithFnmatch) {
	// The fixed seed repeats the same 20000 pairs on each run, so a mismatch can be reproduced.
	std::mt19937 rng(99);
	const char textChars[] = "ab/";
	const char patChars[] = "ab/*?";
	for (int i = 0; i < 20000; ++i) {
		std::string text, pattern;
		// The length is drawn once, before the loop: 0 to 6 characters for the text and 0 to 5 for
		// the pattern, so empty strings are covered too.
		for (uint32 n = rng() % 7; n > 0; --n)
			text += textChars[rng() % 3];
		for (uint32 n = rng() % 6; n > 0; --n)
			pattern += patChars[rng() % 5];
		// fnmatch returns 0 for a match, hence the comparison.
		bool plain = fnmatch(pattern.c_str(), text.c_str(), 0) == 0;
		bool path = fnmatch(pattern.c_str(), text.c_str(), FNM_PATHNAME) == 0;
		ASSERT_EQ(Common::matchString(text.c_str(), pattern.c_str()), plain) << text << " / " << pattern;
		ASSERT_EQ(Common::matchString(text.c_str(), pattern.c_str(), false, "/"), path) << text << " / " << pattern;
	}
}

TEST(StringPaths, NormalizePath) {
	struct Row {
		const char *in, *out;
	};
	// A ".." removes the component before it and is kept when there is none left. In
	// "a/b/../../../c" the first two cancel b and a, and the third remains, giving "../c".
	// Repeated and trailing separators collapse, and "." disappears, even when that leaves
	// nothing.
	const Row rows[] = {
	    {"", ""},
	    {"one/./two//six/../ten", "one/two/ten"},
	    {"/x/..", "/"},
	    {"../one", "../one"},
	    {"one/../..", ".."},
	    {"///a//b///", "/a/b"},
	    {"/..", "/.."},
	    {".", ""},
	    {"a/b/../../../c", "../c"},
	    {"../../a/..", "../.."},
	};
	for (const Row &r : rows)
		EXPECT_EQ(str(Common::normalizePath(r.in, '/')), r.out) << r.in;
	EXPECT_EQ(str(Common::normalizePath("\\a\\.\\b", '\\')), "\\a\\b");
}

// Expectations made by Python's posixpath.normpath (see the script beside the fixture), for
// the paths where the two agree: relative or singly rooted, not climbing above the root.
TEST(StringPaths, NormalizePathAgreesWithPosixNormpath) {
	std::ifstream in(VANTREL_TEST_DATA_DIR "/fixtures/common/normpath.txt");
	ASSERT_TRUE(in.good());
	std::string line;
	int rows = 0;
	while (std::getline(in, line)) {
		// Each fixture line holds a path, a tab and the expected result. A line without a tab
		// stops the test.
		size_t tab = line.find('\t');
		ASSERT_NE(tab, std::string::npos) << line;
		std::string path = line.substr(0, tab), expected = line.substr(tab + 1);
		EXPECT_EQ(str(Common::normalizePath(path.c_str(), '/')), expected) << path;
		++rows;
	}
	// Without this, a fixture that was empty or cut short would pass with few or no comparisons.
	EXPECT_GT(rows, 100);
}

TEST(StringPaths, LastAndStrippedComponents) {
	struct Row {
		const char *in, *last, *stripped;
	};
	// Trailing separators do not count as a component. The stripped part keeps the separators in
	// front of the last component, so "a//b//" gives "b" and "a//".
	const Row rows[] = {
	    {"one/two/six", "six", "one/two/"},
	    {"one/two/six/", "six", "one/two/"},
	    {"six", "six", ""},
	    {"/six", "six", "/"},
	    {"", "", ""},
	    {"///", "", ""},
	    {"a//b//", "b", "a//"},
	};
	for (const Row &r : rows) {
		EXPECT_EQ(str(Common::lastPathComponent(r.in, '/')), r.last) << r.in;
		EXPECT_EQ(str(Common::stripLastPathComponent(r.in, '/')), r.stripped) << r.in;
	}
}

TEST(StringTransform, FourCCPrintableAndPercentEncoding) {
	// The highest byte comes first: 0x52, 0x49, 0x46, 0x46 are R, I, F, F. Unprintable bytes
	// become a dot, or three octal digits when the second argument is true, so 0x01 gives \001 and
	// 0xFF gives \377.
	EXPECT_EQ(str(Common::fourCCToString(0x52494646)), "RIFF");
	EXPECT_EQ(str(Common::fourCCToString(0x41014243)), "A.BC");
	EXPECT_EQ(str(Common::fourCCToString(0x41014243, true)), "A\\001BC");
	EXPECT_EQ(str(Common::fourCCToString(0xFF202020, true)), "\\377   ");

	struct Row {
		const char *in;
		bool keepNewLines;
		const char *out;
	};
	// The flag affects the line feed alone: a carriage return is escaped even when new lines are
	// kept. Bytes without a short escape, including 0x7F and 0xFF, become two hex digits.
	const Row rows[] = {
	    {"\t\"", true, "\\t\\\""},
	    {"a\nb", true, "a\nb"},
	    {"a\nb", false, "a\\nb"},
	    {"\a\b\v\f\r\x1b", true, "\\a\\b\\v\\f\\r\\e"},
	    {"\x01\x1f\x7f\xff", true, "\\x01\\x1f\\x7f\\xff"},
	    {"it's \\", true, "it\\'s \\\\"},
	};
	for (const Row &r : rows)
		EXPECT_EQ(str(Common::makePrintable(r.in, r.keepNewLines)), r.out) << r.in;
	// Text handed to makePrintable ends at the first zero, whereas percentEncode below goes by the
	// size and turns the zero into %00.
	EXPECT_EQ(str(Common::makePrintable(String("a\0b", 3), true)), "a");

	EXPECT_EQ(str(Common::percentEncode("Az09-._~")), "Az09-._~");
	EXPECT_EQ(str(Common::percentEncode(String("a b/\x7f\xe9\0", 7))), "a%20b%2F%7F%E9%00");
}

TEST(StringBoundedCopy, StrlcpyAndStrlcat) {
	char buf[8];
	struct Row {
		const char *src;
		size_t size;
		size_t result;
		const char *stored;
	};
	// The result is the full source length, whatever was stored. "hello" into 4 bytes stores "hel"
	// and returns 5, so a result of at least the size tells the caller that text was cut. A null
	// source counts as empty.
	for (const Row &r :
	     {Row{"hello", 8, 5, "hello"}, Row{"hello", 4, 5, "hel"}, Row{"hello", 1, 5, ""}, Row{nullptr, 8, 0, ""}}) {
		// The filler makes a missing terminator or a byte written too far visible.
		memset(buf, 'Z', sizeof(buf));
		EXPECT_EQ(Common::strlcpy(buf, r.src, r.size), r.result);
		EXPECT_STREQ(buf, r.stored);
		if (r.size < sizeof(buf) && r.src) {
			EXPECT_EQ(buf[r.size], 'Z'); // nothing written past size
		}
	}
	memset(buf, 'Z', sizeof(buf));
	// With size 0 not even a terminator is written, yet the source length is still returned.
	EXPECT_EQ(Common::strlcpy(buf, "x", 0), 1u);
	EXPECT_EQ(buf[0], 'Z');

	strcpy(buf, "abc");
	// Three characters are present and three are offered, so the result is 6, although 5 bytes
	// leave room for just one more and the terminator.
	EXPECT_EQ(Common::strlcat(buf, "def", 5), 6u);
	EXPECT_STREQ(buf, "abcd");
	EXPECT_EQ(Common::strlcat(buf, "xy", 0), 2u);
	char unterminated[4] = {'a', 'b', 'c', 'd'};
	// No terminator lies within the 4 bytes, so the existing length counts as 4. The result is 4 +
	// 2, and nothing is appended.
	EXPECT_EQ(Common::strlcat(unterminated, "xy", 4), 6u);
	EXPECT_EQ(memcmp(unterminated, "abcd", 4), 0);

	EXPECT_EQ(Common::strnlen("abc", 2), 2u);
	EXPECT_EQ(Common::strnlen("abc", 10), 3u);
	char *copy = Common::strdup("dup");
	EXPECT_STREQ(copy, "dup");
	// The copy is released with free, not delete.
	free(copy);

	char text[] = " \t trim me \n";
	// ltrim goes first, because trim shortens the array itself. Both return a pointer past the
	// leading blanks, which stay in the array, as the last check shows.
	EXPECT_STREQ(Common::ltrim(text), "trim me \n");
	EXPECT_STREQ(Common::trim(text), "trim me");
	EXPECT_STREQ(text, " \t trim me");
}

// The buffers are exactly size bytes on the heap, so a write past them is an ASan error.
TEST(StringBoundedCopy, SafeCopiesWarnAndTruncate) {
	struct Row {
		const char *what;
		const char *initial; // the destination's text before, null for a null destination
		// bufSize is what gets allocated and size is what the function is told; they differ in the
		// rows for size zero and for a null destination.
		size_t bufSize, size;
		const char *src;
		const char *stored;
		std::vector<std::string> warnings;
	};
	// A null source or a size of zero leaves the old text in place. Truncation keeps size - 1
	// characters, so 4 bytes hold "hel" and the terminator.
	const Row copies[] = {
	    {"fits", "", 6, 6, "hello", "hello", {}},
	    {"truncates", "", 4, 4, "hello", "hel", {"strcpy_s: truncating string"}},
	    {"null dst", nullptr, 0, 4, "hello", nullptr, {"strcpy_s: dst is nullptr"}},
	    {"null src", "keep", 5, 5, nullptr, "keep", {"strcpy_s: src is nullptr"}},
	    {"size zero", "keep", 5, 0, "x", "keep", {"strcpy_s: size is zero"}},
	};
	for (const Row &r : copies) {
		// A fresh capture for each row keeps one row's warnings out of the next.
		TestSupport::LogCapture log;
		std::unique_ptr<char[]> dst;
		if (r.initial) {
			dst.reset(new char[r.bufSize]);
			memset(dst.get(), 'Z', r.bufSize);
			strcpy(dst.get(), r.initial);
		}
		strcpy_s(dst.get(), r.size, r.src);
		if (r.stored) {
			EXPECT_STREQ(dst.get(), r.stored) << r.what;
		}
		EXPECT_EQ(log.warnings(), r.warnings) << r.what;
	}

	// The size covers the text already there: "ab" in 4 bytes leaves room for "c" and the
	// terminator.
	const Row cats[] = {
	    {"fits", "ab", 6, 6, "cde", "abcde", {}},
	    {"truncates", "ab", 4, 4, "cde", "abc", {"strcat_s: truncating string"}},
	    {"null src", "ab", 4, 4, nullptr, "ab", {"strcat_s: src is nullptr"}},
	    {"null dst", nullptr, 0, 4, "x", nullptr, {"strcat_s: dst is nullptr"}},
	};
	for (const Row &r : cats) {
		TestSupport::LogCapture log;
		std::unique_ptr<char[]> dst;
		if (r.initial) {
			dst.reset(new char[r.bufSize]);
			strcpy(dst.get(), r.initial);
		}
		strcat_s(dst.get(), r.size, r.src);
		if (r.stored) {
			EXPECT_STREQ(dst.get(), r.stored) << r.what;
		}
		EXPECT_EQ(log.warnings(), r.warnings) << r.what;
	}

	TestSupport::LogCapture log;
	std::unique_ptr<char[]> full(new char[3]);
	// Fills all three bytes without a terminator, so strcat_s finds no end to append to and must
	// leave the bytes alone.
	memcpy(full.get(), "abc", 3);
	strcat_s(full.get(), 3, "d");
	strcat_s(full.get(), 0, "d");
	EXPECT_EQ(memcmp(full.get(), "abc", 3), 0);
	char same[8] = "same";
	// Copying a string onto itself keeps the text and adds no warning to the two listed below.
	strcpy_s(same, sizeof(same), same);
	EXPECT_STREQ(same, "same");
	EXPECT_THAT(log.warnings(), ElementsAre("strcat_s: dst is unterminated", "strcat_s: size is zero"));
}

TEST(StringBoundedCopy, SprintfWarnsAndReturnsWhatFits) {
	TestSupport::LogCapture log;
	std::unique_ptr<char[]> dst(new char[6]);
	EXPECT_EQ(sprintf_s(dst.get(), 6, "%d", 1234), 4);
	EXPECT_STREQ(dst.get(), "1234");
	EXPECT_THAT(log.warnings(), IsEmpty());
	// Six bytes hold five characters and the terminator, so 5 is returned. The standard snprintf
	// would return 7, the full length.
	EXPECT_EQ(sprintf_s(dst.get(), 6, "%s", "toolong"), 5);
	EXPECT_STREQ(dst.get(), "toolo");
	EXPECT_EQ(sprintf_s(nullptr, 6, "%d", 1), 0);
	EXPECT_EQ(sprintf_s(dst.get(), 0, "%d", 1), 0);
	// The volatile pointer keeps the compiler from knowing that the format is null when it checks
	// the call.
	const char *volatile noFormat = nullptr;
	EXPECT_EQ(sprintf_s(dst.get(), 6, noFormat), 0);
	// A null format empties the destination, which still held "toolo" before that call.
	EXPECT_STREQ(dst.get(), "");
	EXPECT_THAT(log.warnings(), ElementsAre("vsprintf_s: truncating string", "vsprintf_s: dst is nullptr",
	                                        "vsprintf_s: size is zero", "vsprintf_s: format is nullptr"));
}

TEST(StringArray, HoldsSharedCopies) {
	Common::StringArray names;
	// 40 characters do not fit inline, so copies can share one character buffer. The equal c_str()
	// pointers below show that they still do after 20 insertions.
	String longName(40, 'n');
	for (int i = 0; i < 20; ++i)
		names.push_back(i % 2 ? longName : String::format("%d", i));
	EXPECT_EQ(names.size(), 20u);
	EXPECT_EQ(names[1].c_str(), longName.c_str());
	EXPECT_EQ(str(names[18]), "18");
}

// Code-page conversions, checked against glibc's iconv where it has the same character set.

#include "common/encoding.h"

#include "backends/fs/temp_tree.h"
#include "common/fs.h"
#include "common/memstream.h"
#include "common/searchman.h"
#include "common/str.h"
#include "common/ustr.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <string>
#include <vector>

using Common::CodePage;
using Common::String;
using Common::U32String;
using testing::ElementsAre;

namespace {

// One sequence through iconv: the single code point it gives, or 0 when it gives an error
// or anything but exactly one character.
class Iconv {
public:
	explicit Iconv(const char *charset) : _cd(iconv_open("UTF-32LE", charset)) {}
	~Iconv() {
		if (ok())
			iconv_close(_cd);
	}
	bool ok() const { return _cd != (iconv_t)-1; }
	char32_t one(const std::string &bytes) {
		iconv(_cd, nullptr, nullptr, nullptr, nullptr);
		char in[8], out[16];
		memcpy(in, bytes.data(), bytes.size());
		char *ip = in, *op = out;
		size_t il = bytes.size(), ol = sizeof(out);
		if (iconv(_cd, &ip, &il, &op, &ol) == (size_t)-1 || il != 0)
			return 0;
		// glibc holds back a letter that a combining mark could still join (CP1255's Hebrew
		// letters) until the input ends: flush it out.
		if (iconv(_cd, nullptr, nullptr, &op, &ol) == (size_t)-1 || sizeof(out) - ol != 4)
			return 0;
		uint32 cp;
		memcpy(&cp, out, 4);
		return cp;
	}

private:
	iconv_t _cd;
};

std::vector<char32_t> decode(const std::string &bytes, CodePage page) {
	U32String s(bytes.data(), (uint32)bytes.size(), page);
	return std::vector<char32_t>(s.begin(), s.end());
}

std::string encode(const std::vector<char32_t> &cps, CodePage page) {
	U32String s(cps.data(), (uint32)cps.size());
	return s.encode(page).c_str();
}

std::string readFile(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::string &encodingDat() {
	static const std::string data = readFile(std::string(VANTREL_SOURCE_DIR) + "/dists/encoding.dat");
	return data;
}

bool loadFrom(const std::string &data) {
	Common::MemoryReadStream stream((const byte *)data.data(), (uint32)data.size());
	return Common::loadEncodingData(stream);
}

// Every test starts from released tables and installs the generated file when it wants it.
class Encoding : public testing::Test {
protected:
	void SetUp() override { Common::releaseCodePageTables(); }
	void TearDown() override { Common::releaseCodePageTables(); }
	void loadTables() { ASSERT_TRUE(loadFrom(encodingDat())); }
	// The file is looked for through the search path, which needs the host file system.
	TestSupport::FsLogCapture log;
};

struct EightBitPage {
	CodePage page;
	const char *iconvName;
};

const EightBitPage kEightBitPages[] = {
    {Common::kWindows1250, "CP1250"},   {Common::kWindows1251, "CP1251"},
    {Common::kWindows1252, "CP1252"},   {Common::kWindows1253, "CP1253"},
    {Common::kWindows1254, "CP1254"},   {Common::kWindows1255, "CP1255"},
    {Common::kWindows1256, "CP1256"},   {Common::kWindows1257, "CP1257"},
    {Common::kISO8859_1, "ISO-8859-1"}, {Common::kISO8859_2, "ISO-8859-2"},
    {Common::kISO8859_5, "ISO-8859-5"}, {Common::kMacCentralEurope, "MAC-CENTRALEUROPE"},
    {Common::kMacRoman, "MACINTOSH"},   {Common::kDos850, "CP850"},
    {Common::kDos862, "CP862"},         {Common::kDos866, "CP866"},
};

TEST_F(Encoding, EightBitPagesRoundTripAgainstIconv) {
	for (const EightBitPage &p : kEightBitPages) {
		Iconv ref(p.iconvName);
		ASSERT_TRUE(ref.ok()) << p.iconvName;
		for (int b = 0x80; b <= 0xFF; ++b) {
			SCOPED_TRACE(testing::Message() << p.iconvName << " byte " << std::hex << b);
			std::string byte1(1, (char)b);
			char32_t expected = ref.one(byte1);
			// Deliberate difference: classic Mac OS Roman has the currency sign at 0xDB.
			if (p.page == Common::kMacRoman && b == 0xDB)
				expected = 0x00A4;
			// Bytes the character set leaves undefined stand for themselves.
			if (!expected)
				expected = (char32_t)b;
			EXPECT_THAT(decode(byte1, p.page), ElementsAre(expected));
			if (expected >= 0x3000) { // beyond the reverse table: not encodable
				EXPECT_EQ(encode({expected}, p.page), "?");
			} else {
				EXPECT_EQ(encode({expected}, p.page), byte1);
			}
		}
		EXPECT_EQ(encode({'A', 'z'}, p.page), "Az");
	}
}

// A second reference that shares no code with glibc: the tables of Python's codecs, kept in
// fixtures/common/codepages/python_codecs.txt by the script beside it.
TEST_F(Encoding, EightBitPagesDecodeLikePythonCodecs) {
	std::ifstream in(std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/common/codepages/python_codecs.txt");
	ASSERT_TRUE(in.good());
	// Where the two references disagree, glibc's choice (or our own) is kept.
	struct Known {
		CodePage page;
		int byte;
		char32_t ours;
	} known[] = {
	    {Common::kMacRoman, 0xC6, 0x0394}, // Python: U+2206 INCREMENT
	    {Common::kMacRoman, 0xDB, 0x00A4}, // classic currency sign; Python has the euro
	    {Common::kMacRoman, 0xF0, 0xE01E}, // Python: the Apple logo in U+F8FF
	};
	int pages = 0;
	int number;
	std::string codec;
	while (in >> number >> codec) {
		++pages;
		const CodePage page = (CodePage)number;
		for (int b = 0x80; b <= 0xFF; ++b) {
			unsigned int cp = 0;
			ASSERT_TRUE(bool(in >> std::hex >> cp >> std::dec)) << codec;
			char32_t expected = cp ? (char32_t)cp : (char32_t)b; // undefined bytes stand for themselves
			for (const Known &k : known)
				if (k.page == page && k.byte == b)
					expected = k.ours;
			EXPECT_THAT(decode(std::string(1, (char)b), page), ElementsAre(expected))
			    << codec << " byte " << std::hex << b;
		}
	}
	EXPECT_EQ(pages, 16);
}

TEST_F(Encoding, HebrewLettersRoundTripThroughCodePage1255) {
	// alef, shin, tav and the Yiddish double vav (U+05F0 at 0xD4)
	EXPECT_THAT(decode("\xE0\xF9\xFA\xD4", Common::kWindows1255), ElementsAre(0x05D0, 0x05E9, 0x05EA, 0x05F0));
	EXPECT_EQ(encode({0x05D0, 0x05E9, 0x05EA, 0x05F0}, Common::kWindows1255), "\xE0\xF9\xFA\xD4");
}

TEST_F(Encoding, AsciiHasNoEightBitCharacters) {
	EXPECT_THAT(decode("a\x80\xff", Common::kASCII), ElementsAre('a', 0xFFFD, 0xFFFD));
	String out;
	EXPECT_TRUE(U32String(U"\u00e9").encodeWithReplacement(Common::kASCII, out, '#'));
	EXPECT_STREQ(out.c_str(), "#");
}

TEST_F(Encoding, Utf8DecodingIsLenient) {
	struct Case {
		std::string bytes;
		std::vector<char32_t> cps;
	} cases[] = {
	    {"\xE2\x82\xAC", {0x20AC}},
	    {"a\xE2\x82", {'a'}}, // truncated: the rest is dropped
	    {"\xA9", {0x29}},     // stray continuation byte: its low seven bits
	    {"\xF0\x9F\x98\x80", {0x1F600}},
	    {"\xF0\x9F\x98", {}},
	    {"\xC3", {}},
	    {"\xC3\x28", {0xE8}}, // continuation bytes are not checked
	    {"\xFF\xFE", {0x7F, 0x7E}},
	    {std::string("a\0b", 3), {'a', 0, 'b'}},
	    // ASCII runs go eight bytes at a time: sequences and damage on either side of them.
	    {"abcdefgh\xC3\xA9ijklmnopq",
	     {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xE9, 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q'}},
	    {"0123456\xE2\x82\xAC", {'0', '1', '2', '3', '4', '5', '6', 0x20AC}},
	    {"01234567\xE2\x82", {'0', '1', '2', '3', '4', '5', '6', '7'}},
	    {std::string("\x80\0\0\0\0\0\0\0\0x", 10), {0, 0, 0, 0, 0, 0, 0, 0, 0, 'x'}},
	};
	for (const Case &c : cases)
		EXPECT_EQ(decode(c.bytes, Common::kUtf8), c.cps);
}

TEST_F(Encoding, Utf8Encoding) {
	EXPECT_EQ(encode({0x41, 0xE9, 0x20AC, 0x1F600}, Common::kUtf8), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
	String out;
	EXPECT_TRUE(U32String(U"\U0010FFFF").encode().size() == 4);
	char32_t big[] = {0x110000, 0};
	EXPECT_TRUE(U32String(big).encodeWithReplacement(Common::kUtf8, out, '?'));
	EXPECT_STREQ(out.c_str(), "\xEF\xBF\xBD");
	char32_t withNul[] = {'a', 0, 'b'};
	EXPECT_EQ(U32String(withNul, 3).encode().size(), 2u);
}

TEST_F(Encoding, EightBitEncodingTransliteratesOrReplaces) {
	EXPECT_EQ(encode({0x20AC}, Common::kWindows1252), "\x80");
	String out;
	EXPECT_TRUE(U32String(U"\u20AC").encodeWithReplacement(Common::kISO8859_1, out, '?'));
	EXPECT_STREQ(out.c_str(), "?");
	EXPECT_EQ(encode({0x041C, 0x043E, 0x0441, 0x043A, 0x0432, 0x0430}, Common::kWindows1252), "Moskva");
	EXPECT_EQ(encode({0xFB01}, Common::kMacRoman), "?");
	// The stand-ins are no loss.
	out.clear();
	EXPECT_FALSE(
	    U32String(U"\u00A0\u00AD\u2116\u0401\u042D\u044F\u045F").encodeWithReplacement(Common::kASCII, out, '?'));
	EXPECT_STREQ(out.c_str(), " -NEEad");
}

TEST_F(Encoding, TransliterationCoversTheWholeCyrillicBlock) {
	const std::string expected = "EDGEZIIJLNCKIUD"
	                             "ABVGDEZZIJKLMNOPRSTUFHCCSS\"Y'EUA"
	                             "abvgdezzijklmnoprstufhccss\"y'eua"
	                             "eedgeziijlnckiud";
	std::vector<char32_t> cps;
	for (char32_t c = 0x401; c <= 0x45F; ++c)
		cps.push_back(c);
	EXPECT_EQ(encode(cps, Common::kASCII), expected);
}

struct DoubleBytePage {
	CodePage page;
	const char *iconvName;
	std::vector<std::pair<int, int>> leads, trails;
	int duplicates; // pairs whose character another pair of the table also has
};

std::vector<DoubleBytePage> doubleBytePages() {
	return {
	    {Common::kWindows932,
	     "CP932",
	     {{0x81, 0x84}, {0x87, 0x9F}, {0xE0, 0xEE}, {0xFA, 0xFC}},
	     {{0x40, 0xFF}},
	     398}, // NEC and IBM rows repeat each other
	    {Common::kWindows936, "CP936", {{0x81, 0xFE}}, {{0x40, 0x7E}, {0x80, 0xFE}}, 0},
	    {Common::kWindows949, "CP949", {{0x81, 0xFE}}, {{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}}, 0},
	    {Common::kWindows950,
	     "CP950",
	     {{0xA1, 0xF9}},
	     {{0x40, 0x7E}, {0xA1, 0xFE}},
	     11}, // compatibility ideographs and doubled symbols
	    {Common::kJohab, "JOHAB", {{0x84, 0xD3}}, {{0x41, 0x7E}, {0x81, 0xFE}}, 0},
	};
}

TEST_F(Encoding, DoubleBytePagesDecodeLikeIconv) {
	loadTables();
	for (const DoubleBytePage &p : doubleBytePages()) {
		Iconv ref(p.iconvName);
		ASSERT_TRUE(ref.ok()) << p.iconvName;
		int pairs = 0, duplicates = 0;
		for (auto leads : p.leads) {
			for (int lead = leads.first; lead <= leads.second; ++lead) {
				for (auto trails : p.trails) {
					for (int trail = trails.first; trail <= trails.second; ++trail) {
						std::string pair = {(char)lead, (char)trail};
						char32_t expected = ref.one(pair);
						if (expected > 0xFFFF || !expected)
							expected = 0xFFFD;
						std::vector<char32_t> got = decode(pair, p.page);
						ASSERT_THAT(got, ElementsAre(expected))
						    << p.iconvName << std::hex << " " << lead << " " << trail;
						if (expected == 0xFFFD)
							continue;
						++pairs;
						// Two pairs of one character encode to the one the table lists last.
						if (encode({expected}, p.page) != pair)
							++duplicates;
					}
				}
			}
		}
		// Vendor tables hold some characters twice; the count pins the visiting order.
		EXPECT_EQ(duplicates, p.duplicates) << p.iconvName;
		EXPECT_GT(pairs, 7000) << p.iconvName;
	}
}

TEST_F(Encoding, DoubleByteSingleBytesAndSpecialRanges) {
	loadTables();
	EXPECT_THAT(decode("\x82\xA0\xB1", Common::kWindows932), ElementsAre(0x3042, 0xFF71));
	EXPECT_EQ(encode({0x3042, 0xFF71, 'a'}, Common::kWindows932), "\x82\xA0\xB1"
	                                                              "a");
	EXPECT_THAT(decode("\x80\xFF", Common::kWindows936), ElementsAre(0x20AC, 0xFFFD));
	EXPECT_THAT(decode("\x80\xFF", Common::kWindows950), ElementsAre(0x20AC, 0xFFFD));
	EXPECT_THAT(decode("\x80\xFF", Common::kWindows949), ElementsAre(0xFFFD, 0xFFFD));
	EXPECT_THAT(decode("\x80\xFF", Common::kJohab), ElementsAre(0xFFFD, 0xFFFD));
	// Big5's user-defined areas map to the Private Use Area and back.
	EXPECT_THAT(decode("\x81\x40\xFA\x40\x8E\x40", Common::kWindows950), ElementsAre(0xEEB8, 0xE000, 0xE311));
	EXPECT_EQ(encode({0xEEB8, 0xE000, 0xE311, 0x20AC}, Common::kWindows950), "\x81\x40\xFA\x40\x8E\x40\x80");
	EXPECT_EQ(encode({0xF6B1}, Common::kWindows950), "\xC6\xA1");
	// Big5 transliterates like the 8-bit pages; the others only replace.
	EXPECT_EQ(encode({0x00A0}, Common::kWindows950), " ");
	EXPECT_EQ(encode({0x1F600}, Common::kWindows932), "?");
	EXPECT_EQ(Common::lookupUHC(0xB0, 0xA1), 0xAC00);
	EXPECT_EQ(Common::lookupUHC(0xB0, 0x30), 0);
}

TEST_F(Encoding, BadDoubleByteSequences) {
	loadTables();
	struct Case {
		CodePage page;
		std::string bytes;
		std::vector<char32_t> cps;
	} cases[] = {
	    {Common::kWindows932, "a\x82", {'a', 0xFFFD}},     // lead byte at the end
	    {Common::kWindows932, "\x82\x20z", {0xFFFD, 'z'}}, // trail below 0x40: both bytes go
	    {Common::kWindows932, "\x85\x40", {0xFFFD}},       // lead outside the table
	    {Common::kWindows936, "\x81\x7F", {0xFFFD}},
	    {Common::kWindows936, "\x81", {0xFFFD}},
	    {Common::kWindows949, "\x81\x30", {0xFFFD}},
	    {Common::kWindows950, "\xA1\x80", {0xFFFD}},
	    {Common::kJohab, "\xD4\x41", {0xFFFD}},
	    {Common::kJohab, "\x84\x7F", {0xFFFD}},
	};
	for (const Case &c : cases)
		EXPECT_EQ(decode(c.bytes, c.page), c.cps);
}

TEST_F(Encoding, WithoutTheFileDoubleBytePairsAreReplacedAndTheWarningComesOnce) {
	EXPECT_THAT(decode("\x82\xA0", Common::kWindows932), ElementsAre(0xFFFD));
	EXPECT_THAT(decode("\x82\xA0\xB1", Common::kWindows932), ElementsAre(0xFFFD, 0xFF71));
	EXPECT_THAT(decode("\x81\x40", Common::kWindows950), ElementsAre(0xEEB8));
	EXPECT_EQ(encode({0xEEB8, 0x20AC, 0x4E00}, Common::kWindows950), "?\x80?");
	EXPECT_THAT(log.warnings(), ElementsAre("encoding.dat is not found. Support for CJK is disabled"));
}

TEST_F(Encoding, TheFileIsFoundThroughTheSearchPath) {
	SearchMan.addDirectory("encoding-test-dists", Common::FSNode(Common::Path(VANTREL_SOURCE_DIR "/dists")), 0, 1,
	                       false);
	EXPECT_THAT(decode("\x82\xA0", Common::kWindows932), ElementsAre(0x3042));
	SearchMan.remove("encoding-test-dists");
	EXPECT_TRUE(log.warnings().empty());
}

std::string header(const char *magic, uint32 version, uint32 count) {
	std::string h(magic, 8);
	h.append((const char *)&version, 4);
	h.append((const char *)&count, 4);
	return h;
}

TEST_F(Encoding, DamagedEncodingDatIsRefused) {
	const std::string good = encodingDat();
	std::string badOffset = good;
	uint32 huge = 0xFFFFFFF0;
	memcpy(&badOffset[16 + 4], &huge, 4);
	std::string truncated = good.substr(0, good.size() - 2);
	struct Case {
		const char *what;
		std::string data;
		const char *warning;
	} cases[] = {
	    {"short", good.substr(0, 27), "encoding.dat is invalid. Support for CJK is disabled"},
	    {"bad magic", header("VNTRXXXX", 0, 5) + std::string(64, '\0'),
	     "encoding.dat is invalid. Support for CJK is disabled"},
	    {"version", header("VNTRENCD", 1, 5) + std::string(64, '\0'),
	     "encoding.dat is of incompatible version. Support for CJK is disabled"},
	    {"two tables", header("VNTRENCD", 0, 2) + std::string(64, '\0'),
	     "encoding.dat is of incompatible version. Support for CJK is disabled"},
	    {"huge count", header("VNTRENCD", 0, 0x40000000) + std::string(64, '\0'),
	     "encoding.dat is invalid. Support for CJK is disabled"},
	    {"offset past the end", badOffset, "encoding.dat is invalid. Support for CJK is disabled"},
	    {"last table cut short", truncated, "encoding.dat is invalid. Support for CJK is disabled"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		log.clear();
		EXPECT_FALSE(loadFrom(c.data));
		EXPECT_THAT(log.warnings(), ElementsAre(c.warning));
		// Nothing of the damaged file is used, and no later load is tried.
		EXPECT_THAT(decode("\x82\xA0", Common::kWindows932), ElementsAre(0xFFFD));
		EXPECT_THAT(log.warnings(), ElementsAre(c.warning));
	}
}

TEST_F(Encoding, SubstitutionTable) {
	std::string data = encodingDat();
	// Append table 5: one pair, U+3042 -> U+30A2.
	uint32 count = 6, offset = (uint32)data.size() + 4;
	std::string withSub = data.substr(0, 12) + std::string((const char *)&count, 4) + data.substr(16, 20) +
	                      std::string((const char *)&offset, 4);
	// The five offsets moved by the 4 bytes of the sixth; shift them.
	for (int i = 0; i < 5; ++i) {
		uint32 o;
		memcpy(&o, &withSub[16 + 4 * i], 4);
		o += 4;
		memcpy(&withSub[16 + 4 * i], &o, 4);
	}
	withSub += data.substr(36);
	uint32 pairs = 1;
	uint16 pair[2] = {0x3042, 0x30A2};
	withSub.append((const char *)&pairs, 4);
	withSub.append((const char *)pair, 4);
	ASSERT_TRUE(loadFrom(withSub));
	EXPECT_THAT(decode("\x82\xA0", Common::kWindows932), ElementsAre(0x3042));
	U32String sub = Common::substituteCodePoints(U32String(U"\u3042x"));
	EXPECT_EQ(std::vector<char32_t>(sub.begin(), sub.end()), (std::vector<char32_t>{0x30A2, 'x'}));

	// A count that reaches past the end refuses the whole file.
	std::string badSub = withSub;
	uint32 tooMany = 1000;
	memcpy(&badSub[badSub.size() - 8], &tooMany, 4);
	EXPECT_FALSE(loadFrom(badSub));
	sub = Common::substituteCodePoints(U32String(U"\u3042"));
	EXPECT_EQ(sub[0], (char32_t)0x3042);
}

TEST(EncodingDeathTest, InvalidCodePageIsAnInternalError) {
	EXPECT_DEATH(U32String("x", (CodePage)23), "Invalid codepage");
	EXPECT_DEATH(U32String(U"x").encode(Common::kCodePageInvalid), "Invalid codepage");
}

} // namespace

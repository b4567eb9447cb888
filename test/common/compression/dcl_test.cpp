// The streams here come from the test writer in support/dcl_writer.h (no implode packer
// ships with Debian), except the published "AIAIAIAIAIAIA" example. The writer holds the
// code lengths apart from the decoder and derives its code values by another rule.
#include "common/compression/dcl.h"
#include "common/memstream.h"

#include "support/dcl_writer.h"
#include "support/log_capture.h"
#include "support/stream_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using TestSupport::DclWriter;
using TestSupport::LogCapture;

namespace {

// Decodes with the fixed-size stream form; "<null>" on failure.
std::string decodeFixed(const std::string &packed, uint32 size) {
	Common::MemoryReadStream src((const byte *)packed.data(), (uint32)packed.size());
	// Passing both sizes selects the form that must produce exactly `size` bytes; the unique_ptr
	// owns the returned stream, and a null one is the failure case.
	std::unique_ptr<Common::SeekableReadStream> s(Common::decompressDCL(&src, (uint32)packed.size(), size));
	return s ? TestSupport::streamBytes(s.get()) : "<null>";
}

// Decodes with the form that is told no sizes and so depends on the end marker; "<null>" on
// failure, as above.
std::string decodeToEnd(const std::string &packed) {
	Common::MemoryReadStream src((const byte *)packed.data(), (uint32)packed.size());
	std::unique_ptr<Common::SeekableReadStream> s(Common::decompressDCL(&src));
	return s ? TestSupport::streamBytes(s.get()) : "<null>";
}

// Holds the values 0 to 255 in order, so a literal test built on it touches each entry of the
// literal code once.
std::string allBytes() {
	std::string s;
	for (int i = 0; i < 256; ++i)
		s.push_back((char)i);
	return s;
}

} // namespace

TEST(Dcl, DecodesThePublishedExample) {
	// The explicit length 8 is needed because the first byte is zero; built from the bare literal,
	// the string would be empty.
	const std::string packed("\x00\x04\x82\x24\x25\x8f\x80\x7f", 8);
	EXPECT_EQ(decodeToEnd(packed), "AIAIAIAIAIAIA");
	EXPECT_EQ(decodeFixed(packed, 13), "AIAIAIAIAIAIA");
	byte buf[13];
	Common::MemoryReadStream src((const byte *)packed.data(), 8);
	ASSERT_TRUE(Common::decompressDCL(&src, buf, 8, 13));
	EXPECT_EQ(std::string((const char *)buf, 13), "AIAIAIAIAIAIA");
}

// A code as the bits sent, first bit first.
std::string codeBits(const std::pair<uint32_t, uint32_t> &code) {
	std::string s;
	// Walks from the highest of code.second bits down to bit 0, so leading zeros are kept: value 1
	// in 3 bits gives "001".
	for (uint32_t i = code.second; i-- > 0;)
		s += (code.first >> i) & 1 ? '1' : '0';
	return s;
}

TEST(Dcl, CodeTablesAreCompletePrefixCodes) {
	struct Case {
		const char *what;
		Common::DclCode code;
		const std::vector<uint8_t> &lengths;
	} cases[] = {
	    {"length code", Common::kDclLengthCode, DclWriter::lengthLengths()},
	    {"distance code", Common::kDclDistanceCode, DclWriter::distanceLengths()},
	    {"literal code", Common::kDclLiteralCode, DclWriter::literalLengths()},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		uint32 n = 0;
		// The table's length comes back through n, which bounds the copy into the vector below.
		const uint8 *table = Common::dclCodeLengths(c.code, n);
		const std::vector<uint8_t> lengths(table, table + n);
		EXPECT_EQ(lengths, c.lengths);
		// Kraft's sum is exactly 1: no code is missing and none is over-subscribed.
		uint64 kraft = 0;
		// A code of len bits takes 2^(16 - len) of the 65536 possible 16-bit patterns, so a 2-bit
		// code takes 16384. The two asserts keep the shift within 0 to 15.
		for (uint8_t len : lengths) {
			ASSERT_GE(len, 1);
			ASSERT_LE(len, 16);
			kraft += 1u << (16 - len);
		}
		EXPECT_EQ(kraft, 1u << 16);
		// Sorted, a code that is a prefix of another is a prefix of the one after it.
		std::vector<std::string> codes;
		for (const auto &code : DclWriter::codes(lengths))
			codes.push_back(codeBits(code));
		std::sort(codes.begin(), codes.end());
		// Starts at 1 because each entry is held against the one before it. compare() clamps its
		// count to the string's end, so an entry shorter than its predecessor simply counts as
		// different.
		for (size_t i = 1; i < codes.size(); ++i)
			EXPECT_NE(codes[i].compare(0, codes[i - 1].size(), codes[i - 1]), 0) << codes[i - 1] << " " << codes[i];
	}
}

TEST(Dcl, CodesHaveTheirPublishedValues) {
	const auto literal = DclWriter::codes(DclWriter::literalLengths());
	const auto length = DclWriter::codes(DclWriter::lengthLengths());
	const auto distance = DclWriter::codes(DclWriter::distanceLengths());
	// Kraft's sum and the prefix check would also pass with each bit inverted. Pinning an all-ones
	// and an all-zeros code in each table fixes the polarity and the order in which values are
	// handed out.
	EXPECT_EQ(codeBits(literal[0x20]), "1111");
	EXPECT_EQ(codeBits(literal[0xFF]), std::string(13, '0'));
	EXPECT_EQ(codeBits(length[15]), std::string(7, '0'));
	EXPECT_EQ(codeBits(length[1]), "11");
	EXPECT_EQ(codeBits(distance[63]), std::string(8, '0'));
	EXPECT_EQ(codeBits(distance[0]), "11");
}

TEST(Dcl, DecodesWriterStreams) {
	// The matching case builds this from 1 literal + 518 + 81 copied bytes = 600.
	std::string longRun(600, 'x');
	std::string wrap;
	for (int i = 0; i < 1500; ++i)
		wrap.push_back((char)('a' + i % 23));
	// The match starts at byte 1500 - 1024 = 476 and copies 300 bytes; 1024 is the farthest
	// distance that four dictionary bits can express.
	std::string wrapped = wrap + wrap.substr(wrap.size() - 1024, 300);
	std::string dict4k;
	// Multiplying by 7 makes each run of 256 bytes hold every value once, and i / 256 shifts each
	// run by one from the last. A copy taken from the wrong run therefore differs.
	for (int i = 0; i < 4096; ++i)
		dict4k.push_back((char)(i * 7 + i / 256));
	struct Case {
		const char *what;
		std::string packed;
		std::string expected;
	} cases[] = {
	    {"raw literals", DclWriter(0, 4).literals("Hello").end().bytes(), "Hello"},
	    {"every coded literal", DclWriter(1, 6).literals(allBytes()).end().bytes(), allBytes()},
	    {"every raw literal", DclWriter(0, 5).literals(allBytes()).end().bytes(), allBytes()},
	    {"overlapping match repeats", DclWriter(0, 4).literal('A').match(5, 1).end().bytes(), "AAAAAA"},
	    {"length 2 with two low distance bits", DclWriter(1, 4).literals("abcdef").match(2, 6).end().bytes(),
	     "abcdefab"},
	    {"length 518, the longest", DclWriter(0, 4).literal('x').match(518, 1).match(81, 1).end().bytes(), longRun},
	    {"distance wraps the 1 KiB dictionary", DclWriter(0, 4).literals(wrap).match(300, 1024).end().bytes(), wrapped},
	    {"distance 4096 in the 4 KiB dictionary", DclWriter(0, 6).literals(dict4k).match(16, 4096).end().bytes(),
	     dict4k + dict4k.substr(0, 16)},
	    {"empty data", DclWriter(1, 5).end().bytes(), ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Each stream is decoded both ways: up to its end marker, and up to the known size. For
		// "empty data" the second call asks for 0 bytes.
		EXPECT_EQ(decodeToEnd(c.packed), c.expected);
		EXPECT_EQ(decodeFixed(c.packed, (uint32)c.expected.size()), c.expected);
	}
	// Every distance symbol, with its low bits.
	std::string base;
	// Neighbouring bytes differ by 13 or 14 modulo 256, so a distance that is off by one copies a
	// visibly different byte.
	for (int i = 0; i < 1024; ++i)
		base.push_back((char)(i * 13 + i / 7));
	for (uint32 sym = 0; sym < 64; ++sym) {
		// The symbol supplies the high part and sym % 16 the four low bits; the 1 is added because
		// distances start at 1. Symbol 17 gives 272 + 1 + 1 = 274, and symbol 63 gives 1008 + 15 +
		// 1 = 1024.
		const uint32 distance = sym * 16 + sym % 16 + 1;
		std::string packed = DclWriter(0, 4).literals(base).match(3, distance).end().bytes();
		std::string expected = base;
		// Appending one byte at a time lets the copy read bytes it has just written, which
		// distances below 3 need: symbol 0 has distance 1 and repeats the last byte three times.
		for (int i = 0; i < 3; ++i)
			expected.push_back(expected[expected.size() - distance]);
		ASSERT_EQ(decodeToEnd(packed), expected) << sym;
	}
	// Every match length the length code can say, each after one literal.
	for (uint32 len = 2; len <= 518; ++len) {
		// The output is len + 1 bytes long, as the literal comes before the copied ones.
		std::string packed = DclWriter(0, 4).literal('q').match(len, 1).end().bytes();
		ASSERT_EQ(decodeToEnd(packed), std::string(len + 1, 'q')) << len;
	}
}

TEST(Dcl, FixedSizeEndsAtTheTarget) {
	// Ten bytes end decoding without an end marker; what follows is never read.
	EXPECT_EQ(decodeFixed(DclWriter(0, 4).literals("0123456789").literal('!').bytes(), 10), "0123456789");
	// A zero target needs no token at all.
	EXPECT_EQ(decodeFixed(std::string("\x00\x04", 2), 0), "");
}

TEST(Dcl, RefusesDamagedStreams) {
	struct Case {
		const char *what;
		std::string packed;
		// The unpacked size passed to the decoder, which several of the warnings quote back.
		uint32 size;
		const char *warning;
	} cases[] = {
	    {"literal mode 2", std::string("\x02\x04\x00\x00", 4), 1,
	     "DCL-IMPLODE: Error: Encountered mode 02, expected 00 or 01"},
	    {"dictionary bits 3", std::string("\x00\x03\x00\x00", 4), 1,
	     "DCL-IMPLODE: Error: unsupported dictionary type 03"},
	    {"dictionary bits 7", std::string("\x01\x07\x00\x00", 4), 1,
	     "DCL-IMPLODE: Error: unsupported dictionary type 07"},
	    {"distance before the start", DclWriter(0, 4).literals("ab").match(3, 3).end().bytes(), 5,
	     "DCL-IMPLODE Error: Attempt to copy from before beginning of input stream (declared unpacked size is 5 "
	     "bytes, current is 2 bytes)"},
	    {"match past the target", DclWriter(0, 4).literals("ab").match(9, 1).end().bytes(), 10,
	     "DCL-IMPLODE Error: Write out of bounds while copying 9 bytes (declared unpacked size is 10 bytes, current "
	     "is 2 + 9 bytes)"},
	    {"end marker before the target", DclWriter(0, 4).literals("012345678").end().bytes(), 10,
	     "DCL-IMPLODE Error: Inconsistent bytes written (9) and target buffer size (10)"},
	    {"source ends before the target", DclWriter(0, 4).literals("0123").bytes(), 10,
	     "DCL-IMPLODE Error: Source ended after 4 of 10 bytes"},
	    {"only a header byte", std::string("\x00", 1), 0, "DCL-IMPLODE Error: Source ended before the header"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// A fresh capture for each case keeps warnings from piling up, and ElementsAre then
		// demands exactly one. In "match past the target", for example, 2 + 9 = 11 bytes would
		// overrun the 10 declared.
		LogCapture log;
		EXPECT_EQ(decodeFixed(c.packed, c.size), "<null>");
		EXPECT_THAT(log.warnings(), ElementsAre(c.warning));
	}
}

TEST(Dcl, ToTheEndMarkerFailsOnASourceWithoutOne) {
	LogCapture log;
	// Zero bits past the end would decode as literals for ever.
	EXPECT_EQ(decodeToEnd(DclWriter(0, 4).literals("abc").bytes()), "<null>");
	// The 3 counts the literals "abc" that were decoded before the source ran out.
	EXPECT_THAT(log.warnings(), ElementsAre(HasSubstr("Source ended after 3")));
}

TEST(Dcl, RefusesSizesThePackedDataCannotHold) {
	LogCapture log;
	// This stream is sound and unpacks to 1 + 518 = 519 bytes, so only the requested size can
	// cause the refusal.
	const std::string packed = DclWriter(0, 4).literal('a').match(518, 1).end().bytes();
	// Far beyond what any implode stream of this size expands to: refused before allocating.
	EXPECT_EQ(decodeFixed(packed, 0xFFFFFFF0u), "<null>");
	EXPECT_THAT(log.warnings(), ElementsAre(HasSubstr("beyond what")));
}

TEST(Dcl, BufferFormChecksItsArguments) {
	byte out[4];
	// The source carries a valid header, so the second call can only be refused for its null
	// buffer.
	Common::MemoryReadStream src((const byte *)"\x00\x04", 2);
	EXPECT_FALSE(Common::decompressDCL(nullptr, out, 2, 4));
	EXPECT_FALSE(Common::decompressDCL(&src, nullptr, 2, 4));
	// A packed size larger than the source reads what is there.
	std::string packed = DclWriter(0, 4).literals("abcd").bytes();
	// A new stream is used so that reading starts at the first packed byte, whatever the calls
	// above did to src.
	Common::MemoryReadStream src2((const byte *)packed.data(), (uint32)packed.size());
	ASSERT_TRUE(Common::decompressDCL(&src2, out, 0x7FFFFFFF, 4));
	EXPECT_EQ(std::string((const char *)out, 4), "abcd");
}

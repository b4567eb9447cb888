/*
 * Tests the operations that the stream base classes build on plain reading and writing: integers
 * in both byte orders, lines, strings, substreams and stream copies. Input usually comes from a
 * Reader, which keeps its bytes alive beside the memory stream over them. The helpers bufferLines
 * and bytesOf collect results into standard containers, which are then compared with table rows.
 * Several tests also check pos() and eos(), because the end is reported when a read asks for more
 * than is left, not when the last byte is taken.
 */
#include "common/stream.h"

#include "common/array.h"
#include "common/memstream.h"
#include "support/test_streams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Common::MemoryReadStream;
using Common::MemoryWriteStreamDynamic;
using TestSupport::ForwardOnlyReadStream;
using TestSupport::LimitedWriteStream;

namespace {

// A memory stream over its own copy of the bytes.
struct Reader {
	explicit Reader(const std::string &bytes) : data(bytes), stream((const byte *)data.data(), (uint32)data.size()) {}
	// Must stay declared before stream: members are initialized in declaration order, and the
	// stream is built from this string's pointer and size.
	std::string data;
	MemoryReadStream stream;
};

// Stands for a null result, since a std::string cannot be made from a null pointer.
const char *const kNull = "<null>";

// Every call of the buffer form until it returns null, the null included.
std::vector<std::string> bufferLines(Common::SeekableReadStream &s, size_t bufSize, bool handleCR) {
	std::vector<std::string> lines;
	std::vector<char> buf(bufSize);
	// The limit ends the loop even if null never comes; the tables need far fewer calls.
	for (int i = 0; i < 20; ++i) {
		const char *line = s.readLine(buf.data(), bufSize, handleCR);
		lines.push_back(line ? line : kNull);
		if (!line)
			break;
	}
	return lines;
}

std::string bytesOf(Common::SeekableReadStream &s) {
	// Sized from the current position, so this returns the unread rest and moves the stream to its
	// end.
	std::string out((size_t)(s.size() - s.pos()), '\0');
	if (!out.empty())
		s.read(&out[0], (uint32)out.size());
	return out;
}

std::string bytesOf(MemoryWriteStreamDynamic &w) {
	return std::string((const char *)w.getData(), (size_t)w.size());
}

} // namespace

TEST(ReadStream, IntegerReadersConvertTheirByteOrder) {
	Reader r(std::string("\x81\x01\x02\xFE\xFF\x01\x02\x03\x04\xFE\xFF\xFF\xFF\x7F\x80\x12", 16));
	Common::ReadStream &s = r.stream;
	EXPECT_EQ(0x81, s.readByte());
	// The bytes 01 02 read low byte first give 0x0201; the next two, FE FF, give 0xFFFE, which is
	// -2 when signed.
	EXPECT_EQ(0x0201, s.readUint16LE());
	EXPECT_EQ(-2, s.readSint16LE());
	EXPECT_EQ(0x01020304u, s.readUint32BE());
	EXPECT_EQ(-2, s.readSint32LE());
	EXPECT_EQ(0x7F, s.readSByte());
	EXPECT_EQ(-128, s.readSByte());
	// 15 of the 16 bytes are used here, and the two-byte read that follows is what reaches past
	// the end.
	EXPECT_FALSE(s.eos());
	s.readUint16BE(); // one byte short
	EXPECT_TRUE(s.eos());
	EXPECT_EQ(0, s.readByte()); // nothing left reads as 0
}

TEST(WriteStream, EndianWritersRoundTripThroughTheReaders) {
	MemoryWriteStreamDynamic w(DisposeAfterUse::YES);
	w.writeByte(0xAB);
	w.writeSByte(-5);
	w.writeUint16LE(0x1234);
	w.writeUint16BE(0x1234);
	w.writeUint32LE(0xDEADBEEFu);
	w.writeUint32BE(0xDEADBEEFu);
	w.writeSint16LE(-300);
	w.writeSint16BE(-300);
	w.writeSint32LE(-70000);
	w.writeSint32BE(-70000);
	// The first 14 bytes are the two single bytes and the unsigned values. The 12 bytes of the
	// signed ones are checked by reading them back.
	EXPECT_EQ(std::string("\xAB\xFB\x34\x12\x12\x34\xEF\xBE\xAD\xDE\xDE\xAD\xBE\xEF", 14), bytesOf(w).substr(0, 14));

	MemoryReadStream r(w.getData(), (uint32)w.size());
	EXPECT_EQ(0xAB, r.readByte());
	EXPECT_EQ(-5, r.readSByte());
	EXPECT_EQ(0x1234, r.readUint16LE());
	EXPECT_EQ(0x1234, r.readUint16BE());
	EXPECT_EQ(0xDEADBEEFu, r.readUint32LE());
	EXPECT_EQ(0xDEADBEEFu, r.readUint32BE());
	EXPECT_EQ(-300, r.readSint16LE());
	EXPECT_EQ(-300, r.readSint16BE());
	EXPECT_EQ(-70000, r.readSint32LE());
	EXPECT_EQ(-70000, r.readSint32BE());
	// All 26 bytes are used up, but nothing has asked for more, so eos is still false.
	EXPECT_EQ(r.size(), r.pos());
	EXPECT_FALSE(r.eos());
}

TEST(SeekableReadStream, ReadLineBufferFormEndsLinesAtLfAndOptionallyCr) {
	struct Case {
		const char *input;
		bool handleCR;
		size_t bufSize;
		std::vector<std::string> lines;
	};
	// One byte of the buffer goes to the terminator, so size 4 splits "pqrstu\n" into "pqr", "stu"
	// and "\n". When CR is handled, CR LF and a lone CR both come back as a single "\n".
	const Case cases[] = {
	    {"pq\r\nrs\rt", true, 256, {"pq\n", "rs\n", "t", kNull}},
	    {"pq\r\nrs\rt", false, 256, {"pq\r\n", "rs\rt", kNull}},
	    {"pqrstu\n", true, 4, {"pqr", "stu", "\n", kNull}},
	    {"ab\r", true, 256, {"ab\n", kNull}}, // CR at the very end
	    {"\r\r\n\n", true, 256, {"\n", "\n", "\n", kNull}},
	    {"a\n\rb", true, 256, {"a\n", "\n", "b", kNull}}, // LF CR is two line ends
	    {"\r\n", true, 2, {"\n", kNull}},                 // the pair fits a one-byte buffer
	    {"ab\r\n", true, 3, {"ab", "\n", kNull}},         // the CR waits for the next call
	    {"", true, 256, {kNull}},
	    {"last", true, 256, {"last", kNull}},
	};
	for (const Case &c : cases) {
		Reader r(c.input);
		EXPECT_EQ(c.lines, bufferLines(r.stream, c.bufSize, c.handleCR)) << '"' << c.input << "\" cr " << c.handleCR;
	}
}

TEST(SeekableReadStream, ReadLineHidesTheEndAfterATrailingCr) {
	Reader r("ab\r");
	char buf[16];
	ASSERT_NE(nullptr, r.stream.readLine(buf, sizeof(buf), true));
	EXPECT_STREQ("ab\n", buf);
	// Whether an LF follows the CR cannot be known without trying to read past the data. That
	// attempt must not show, since a complete line was returned; the next call reports the end.
	EXPECT_FALSE(r.stream.eos());
	EXPECT_EQ(nullptr, r.stream.readLine(buf, sizeof(buf), true));
	EXPECT_TRUE(r.stream.eos());
}

TEST(SeekableReadStream, ReadLineStringFormDropsTheLineEnd) {
	struct Case {
		std::string input;
		bool handleCR;
		std::vector<std::string> lines; // the last one read at the end
	};
	const std::string longLine(600, 'z');
	const Case cases[] = {
	    {"x\n\ny", true, {"x", "", "y", ""}},
	    {"a\r\nb\rc\n", true, {"a", "b", "c", ""}},
	    {"a\r\nb", false, {"a\r", "b", ""}},
	    {longLine + "\nq", true, {longLine, "q", ""}}, // longer than one buffer piece
	};
	for (const Case &c : cases) {
		Reader r(c.input);
		std::vector<std::string> lines;
		// The string form has no null result to mark the end, so the number of calls comes from
		// the table. The last call returns an empty or final piece and has to set eos.
		for (size_t i = 0; i < c.lines.size(); ++i)
			lines.push_back(r.stream.readLine(c.handleCR).c_str());
		EXPECT_EQ(c.lines, lines) << c.input.substr(0, 10);
		EXPECT_TRUE(r.stream.eos());
	}
}

TEST(SeekableReadStreamDeathTest, ReadLineNeedsARealBuffer) {
	Reader r("abc");
	char buf[4];
	EXPECT_DEATH(r.stream.readLine(nullptr, 4, true), "buf != nullptr && bufSize > 1");
	// One byte would hold just the terminator, so a call could never return any text.
	EXPECT_DEATH(r.stream.readLine(buf, 1, true), "buf != nullptr && bufSize > 1");
}

TEST(ReadStream, ReadStringConsumesFixedWidthFieldsWhole) {
	struct Case {
		std::string input;
		char terminator;
		uint32 len;
		std::string result;
		uint32 consumed;
	};
	// The length is given explicitly because the field contains a zero, where a plain literal
	// conversion would stop.
	const std::string field("pq\0rstuvw", 9);
	// With a width, the bytes after the terminator are consumed too: width 8 yields "pq" but moves
	// 8 bytes. With 0xFFFFFFFF reading stops right after the terminator, at 3.
	const Case cases[] = {
	    {field, 0, 8, "pq", 8},
	    {field, 0, 0xFFFFFFFF, "pq", 3},
	    {field, 0, 2, "pq", 2}, // width reached before the terminator
	    {field, 0, 0, "", 0},
	    {field, 0, 20, "pq", 9}, // the field is cut by the end of the stream
	    {"ab,cd", ',', 0xFFFFFFFF, "ab", 3},
	    {"abcd", ',', 0xFFFFFFFF, "abcd", 4}, // no terminator: up to the end
	};
	for (const Case &c : cases) {
		Reader r(c.input);
		EXPECT_EQ(c.result, r.stream.readString(c.terminator, c.len).c_str()) << c.len;
		EXPECT_EQ(c.consumed, r.stream.pos()) << c.len;
	}
}

TEST(ReadStream, ReadLengthPrefixedString) {
	struct Case {
		std::string input;
		bool crToLf;
		std::string result;
	};
	// The literals are split because a hex escape takes in all hex digits that follow, so "\x03a"
	// would be one character. The prefix 3 leaves the final z out of the text.
	const Case cases[] = {
	    {std::string("\x03"
	                 "a\rbz",
	                 5),
	     false, "a\rb"},
	    {std::string("\x03"
	                 "a\rbz",
	                 5),
	     true, "a\nb"},
	    {std::string("\x04"
	                 "ab\0c",
	                 5),
	     false, "ab"}, // an embedded NUL ends the text
	    {std::string("\x09"
	                 "abc",
	                 4),
	     false, "abc"}, // length beyond the data
	    {"", false, ""},
	};
	for (const Case &c : cases) {
		Reader r(c.input);
		EXPECT_EQ(c.result, r.stream.readLengthPrefixedString(c.crToLf).c_str());
	}
}

TEST(ReadStream, ReadStreamTakesWhatIsThereAndNoMore) {
	struct Case {
		const char *name;
		bool seekable;
		uint32 count;
		std::string expected;
		bool eos;
	};
	const std::string data = "0123456789";
	// Taking exactly the 10 bytes leaves eos false, while asking for more sets it. A count far
	// beyond the data must give what is there, whether or not the source can seek.
	const Case cases[] = {
	    {"part", true, 4, "0123", false},
	    {"exact", true, 10, data, false},
	    {"huge count", true, 0xFFFFFFFF, data, true},
	    {"part, forward-only", false, 4, "0123", false},
	    {"huge count, forward-only", false, 0xFFFFFFFF, data, true},
	    {"zero", true, 0, "", false},
	};
	for (const Case &c : cases) {
		std::unique_ptr<Common::ReadStream> source;
		if (c.seekable)
			source.reset(new MemoryReadStream((const byte *)data.data(), (uint32)data.size()));
		else
			source.reset(new ForwardOnlyReadStream(data));
		// The caller owns the returned stream, so it goes straight into a unique_ptr.
		std::unique_ptr<Common::SeekableReadStream> taken(source->readStream(c.count));
		ASSERT_NE(nullptr, taken) << c.name;
		EXPECT_EQ(c.expected, bytesOf(*taken)) << c.name;
		EXPECT_EQ(c.eos, source->eos()) << c.name;
	}
}

TEST(ReadStream, ReadStreamAtTheEndGivesAnEmptyStream) {
	Reader r("ab");
	r.stream.seek(0, SEEK_END);
	std::unique_ptr<Common::SeekableReadStream> taken(r.stream.readStream(100));
	// At the end the result is still a stream, just an empty one, and its own eos is set by the
	// first read.
	ASSERT_NE(nullptr, taken);
	EXPECT_EQ(0, taken->size());
	EXPECT_EQ(0, taken->readByte());
	EXPECT_TRUE(taken->eos());
}

TEST(ReadStream, TextLinesSplitWholeAndMarkNulBytes) {
	const struct {
		std::string text;
		std::vector<std::string> lines; // a NUL-damaged line starts with '!'
	} cases[] = {
	    {"a\nb\r\nc\rd", {"a", "b", "c", "d"}},
	    {"a\n\nb\n", {"a", "", "b"}},
	    {std::string("k=v\0w\nnext\n", 11), {"!k=v?w", "next"}},
	    {"", {}},
	};
	for (const auto &c : cases) {
		Reader r(c.text);
		// LF, CR LF and a lone CR each end a line, and a line end at the very end adds no empty
		// line. A zero byte becomes '?' in the text and sets hasNul, so the rest of that line is
		// kept.
		Common::Array<Common::TextLine> lines;
		EXPECT_TRUE(Common::readTextLines(r.stream, lines));
		std::vector<std::string> got;
		for (const Common::TextLine &l : lines)
			got.push_back((l.hasNul ? "!" : "") + std::string(l.text.c_str()));
		EXPECT_EQ(c.lines, got) << c.text;
	}
}

TEST(WriteStream, WriteStreamCopiesInChunks) {
	std::string data(200000, '\0');
	// i * 7 alone repeats every 256 bytes, which would make chunks of 65536 bytes identical. The
	// second term shifts the pattern by 261 or 262 over that distance, so a repeated or misplaced
	// chunk is noticed.
	for (size_t i = 0; i < data.size(); ++i)
		data[i] = (char)(i * 7 + i / 251);

	struct Case {
		const char *name;
		bool whole; // the form without a count
		uint32 count;
		size_t accept; // what the destination takes
		size_t copied;
	};
	// A destination that stops at 70000 is filled partway through a later chunk, after 65536 bytes
	// at most in the first. The result must count the bytes accepted, not those read.
	const Case cases[] = {
	    {"whole stream", true, 0, 1000000, 200000},
	    {"counted", false, 150000, 1000000, 150000},
	    {"count beyond the end", false, 0xFFFFFFFF, 1000000, 200000},
	    {"full destination", false, 0xFFFFFFFF, 70000, 70000},
	    {"full destination, whole", true, 0, 70000, 70000},
	};
	for (const Case &c : cases) {
		Reader r(data);
		std::string sink;
		LimitedWriteStream w(c.accept, &sink);
		uint32 n = c.whole ? w.writeStream(&r.stream) : w.writeStream(&r.stream, c.count);
		EXPECT_EQ(c.copied, n) << c.name;
		// Compared as a plain condition so that a failure does not print up to 200000 bytes.
		EXPECT_TRUE(sink == data.substr(0, c.copied)) << c.name;
		for (uint32 size : w.writes)
			EXPECT_LE(size, 65536u) << c.name;
	}
}

TEST(WriteStream, WriteStringHasNoTerminator) {
	MemoryWriteStreamDynamic w(DisposeAfterUse::YES);
	w.writeString("abc");
	w.writeString("");
	// Three bytes in all: no terminator follows "abc", and the empty string adds nothing.
	EXPECT_EQ("abc", bytesOf(w));
}

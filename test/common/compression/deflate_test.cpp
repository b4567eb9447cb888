/*
 * Inflates fixture files and hand-made bit streams and compares the result with a 70000-byte
 * sample, the gzip tool or literal bytes. Fixtures are read whole, copied into a memory stream
 * that becomes the decoder's parent, and drained in chunks; BitWriter builds the small streams
 * that need exact control over single bits. Damage is judged by the stream's error flag together
 * with the one captured warning. The last tests cover the buffer functions, the Clickteam block
 * layout and the two checksums.
 */
#include "common/compression/deflate.h"

#include "common/compression/crc32.h"
#include "common/memstream.h"
#include "support/allocation_probe.h"
#include "support/log_capture.h"
#include "support/outside_tool.h"
#include "support/test_streams.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Common::GzioReadStream;
using Common::MemoryReadStream;
using Common::SeekableReadStream;
using TestSupport::CountingReadStream;

namespace {

std::string fixturePath(const std::string &name) {
	return std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/common/compression/" + name;
}

// A file that can't be opened yields an empty string and no error, so callers that compare two
// results must also make sure that the data isn't empty.
std::string readFile(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

// The static is filled on the first call and shared by the tests after that; callers get a
// reference and no new copy.
const std::string &sample() {
	static const std::string data = readFile(fixturePath("sample.bin"));
	return data;
}

// A stream over its own copy of the bytes.
SeekableReadStream *memStream(const std::string &bytes) {
	// The extra byte keeps the request above zero for empty input, where malloc(0) might return
	// null. DisposeAfterUse::YES hands the copy to the stream.
	byte *copy = (byte *)malloc(bytes.size() + 1);
	memcpy(copy, bytes.data(), bytes.size());
	return new MemoryReadStream(copy, (uint32)bytes.size(), DisposeAfterUse::YES);
}

// Everything a stream delivers in reads of `chunk` bytes; stops at an error.
std::string drain(Common::ReadStream &s, uint32 chunk = 4096) {
	std::string out;
	std::vector<char> buf(chunk);
	for (;;) {
		// A short read covers both the end of the data and an error. When the length is an exact
		// multiple of chunk, one more read returning 0 ends the loop.
		uint32 n = s.read(buf.data(), chunk);
		out.append(buf.data(), n);
		if (n < chunk)
			break;
	}
	return out;
}

// Raw deflate has no header to recognise, so it goes straight to GzioReadStream; framed files go
// through detection, which may return null. The parent passes to the new stream, and the caller
// owns the result.
std::unique_ptr<SeekableReadStream> open(const std::string &name, bool raw) {
	SeekableReadStream *parent = memStream(readFile(fixturePath(name)));
	if (raw)
		return std::unique_ptr<SeekableReadStream>(new GzioReadStream(parent, DisposeAfterUse::YES, 0));
	return std::unique_ptr<SeekableReadStream>(Common::makeDecompressingStream(parent));
}

// Deflate data written bit by bit, for hand-made streams.
class BitWriter {
public:
	// Fields go in least significant bit first.
	BitWriter &bits(uint32 value, uint32 n) {
		// bits(2, 2) sends 0 and then 1.
		for (uint32 i = 0; i < n; ++i)
			put((value >> i) & 1);
		return *this;
	}
	// Huffman codes go in most significant bit first.
	BitWriter &code(uint32 value, uint32 n) {
		// The reverse order of bits(): code(1, 7) sends six zeros and then a 1.
		for (uint32 i = n; i-- > 0;)
			put((value >> i) & 1);
		return *this;
	}
	// Fills the current byte up with zero bits; on a byte boundary it adds nothing.
	BitWriter &align() {
		while (_count)
			put(0);
		return *this;
	}
	// Aligns first because the length words of a stored block start on a byte boundary.
	BitWriter &byteOut(byte b) {
		align();
		_out.push_back((char)b);
		return *this;
	}
	// A literal of the fixed code.
	BitWriter &fixedLiteral(byte c) { return c < 144 ? code(0x30 + c, 8) : code(0x190 + c - 144, 9); }
	// The end-of-block symbol 256 is seven zero bits in the fixed code.
	BitWriter &fixedEnd() { return code(0, 7); }
	// Without the alignment, up to seven pending bits would be missing from the result.
	std::string str() {
		align();
		return _out;
	}

private:
	// Bits fill each byte from its lowest position up: bits(1, 1) followed by bits(3, 2) leaves 7
	// in _cur. The byte moves to _out once eight bits are in.
	void put(uint32 bit) {
		_cur |= bit << _count;
		if (++_count == 8) {
			_out.push_back((char)_cur);
			_cur = 0;
			_count = 0;
		}
	}
	std::string _out;
	uint32 _cur = 0, _count = 0;
};

struct DecodeResult {
	std::string data;
	bool err;
};

DecodeResult decodeRaw(const std::string &bytes, GzioReadStream::Mode mode = GzioReadStream::kModeDeflate) {
	// The final 0 means that no unpacked size is given, so decoding has to find the end from the
	// data itself.
	GzioReadStream s(mode, memStream(bytes), DisposeAfterUse::YES, 0);
	DecodeResult r;
	r.data = drain(s);
	r.err = s.err();
	return r;
}

TEST(InflateCorpus, EveryFramingAndStrategyDecodesToTheSample) {
	struct Case {
		const char *file;
		bool raw;
	} cases[] = {
	    {"sample-1.gz", false},        {"sample-6.gz", false},       {"sample-9.gz", false},
	    {"sample-py.gz", false},       {"sample.zlib", false},       {"sample.raw", true},
	    {"sample-fixed.zlib", false},  {"sample-huffman.raw", true}, {"sample-rle.zlib", false},
	    {"sample-stored.zlib", false},
	};
	// Stops here if the sample couldn't be read; otherwise empty fixtures could match an empty
	// sample.
	ASSERT_EQ(70000u, sample().size());
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		// 4096 takes 17 full reads and a short one of 368 bytes; 70001 asks for one byte more than
		// exists, so a single read must meet the end; 1 << 20 goes far past it.
		for (uint32 chunk : {4096u, 70001u, 1u << 20}) {
			std::unique_ptr<SeekableReadStream> s = open(c.file, c.raw);
			ASSERT_TRUE(s);
			std::string got = drain(*s, chunk);
			EXPECT_FALSE(s->err());
			EXPECT_TRUE(s->eos());
			EXPECT_TRUE(got == sample()) << "chunk " << chunk << " got " << got.size() << " bytes";
		}
	}
}

TEST(InflateCorpus, GzipFilesMatchTheGzipTool) {
	if (!TestSupport::requireTool("gzip"))
		GTEST_SKIP() << "gzip not available";
	for (const char *name : {"sample-1.gz", "sample-6.gz", "sample-9.gz", "fields.gz"}) {
		SCOPED_TRACE(name);
		std::string cmd = "gzip -dc '" + fixturePath(name) + "' 2>/dev/null";
		FILE *p = popen(cmd.c_str(), "r");
		ASSERT_TRUE(p);
		std::string expected;
		char buf[4096];
		size_t n;
		while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
			expected.append(buf, n);
		// pclose gives the exit status, so a gzip failure stops the test before partial output can
		// serve as the expected data.
		ASSERT_EQ(pclose(p), 0) << cmd;
		ASSERT_FALSE(expected.empty());
		std::unique_ptr<SeekableReadStream> s = open(name, false);
		ASSERT_TRUE(s);
		EXPECT_TRUE(drain(*s) == expected);
		EXPECT_FALSE(s->err());
	}
}

TEST(InflateCorpus, GzipHeaderWithEveryOptionalField) {
	std::unique_ptr<SeekableReadStream> s = open("fields.gz", false);
	ASSERT_TRUE(s);
	// open() passes no size, so the 5000 has to come from the gzip trailer. The optional header
	// fields must be skipped exactly, or decoding would start at the wrong byte.
	EXPECT_EQ(5000, s->size());
	EXPECT_TRUE(drain(*s) == sample().substr(0, 5000));
	EXPECT_FALSE(s->err());
}

TEST(InflateCorpus, PresetDictionary) {
	// The zlib framing cannot supply a dictionary: not opened at all.
	EXPECT_FALSE(open("sample-dict.zlib", false));
	// Raw data with the dictionary given decodes; without it the first match points before the data.
	std::string raw = readFile(fixturePath("sample-dict.raw"));
	const std::string dict = "window inflate block quarn";
	GzioReadStream with(memStream(raw), DisposeAfterUse::YES, 0, (const byte *)dict.data(), (uint32)dict.size());
	EXPECT_TRUE(drain(with) == sample());
	EXPECT_FALSE(with.err());
	// The capture starts after the successful decode, so the single expected warning belongs to
	// the stream without the dictionary.
	TestSupport::LogCapture log;
	GzioReadStream without(memStream(raw), DisposeAfterUse::YES, 0);
	drain(without);
	EXPECT_TRUE(without.err());
	EXPECT_THAT(log.warnings(), testing::ElementsAre("GzioReadStream: distance too far back"));
}

TEST(InflateSeek, ReadsBehindAndAcrossTheWindow) {
	const std::string &want = sample();
	std::unique_ptr<SeekableReadStream> s = open("sample-6.gz", false);
	ASSERT_TRUE(s);
	// 32868 is deflate's 32768-byte window plus 100, so the oldest 100 bytes have already left the
	// window.
	std::string buf(32868, '\0');
	ASSERT_EQ(32868u, s->read(&buf[0], 32868));
	// Within the window: the copy wraps at its end.
	ASSERT_TRUE(s->seek(28672));
	// 28672 + 4196 = 32868, so this read crosses offset 32768 and ends exactly where decoding had
	// stopped.
	buf.assign(4196, '\0');
	ASSERT_EQ(4196u, s->read(&buf[0], 4196));
	EXPECT_TRUE(buf == want.substr(28672, 4196));
	// Further back than the window: decoding starts over.
	ASSERT_TRUE(s->seek(60000));
	buf.assign(100, '\0');
	ASSERT_EQ(100u, s->read(&buf[0], 100));
	// The position is 60100, so offset 10 lies 60090 bytes back, well over the 32768 that the
	// window holds.
	ASSERT_TRUE(s->seek(10));
	ASSERT_EQ(100u, s->read(&buf[0], 100));
	EXPECT_TRUE(buf == want.substr(10, 100));
	EXPECT_EQ(110, s->pos());
	ASSERT_TRUE(s->seek(-50, SEEK_END));
	EXPECT_EQ(69950, s->pos());
	// The target would be 70000 - 70001 = -1, before the start, so the seek must be refused.
	EXPECT_FALSE(s->seek(-70001, SEEK_END));
}

TEST(InflateSeek, ShortReadAtTheEndThenBackWithoutDecoding) {
	std::string gz = readFile(fixturePath("sample-6.gz"));
	// The raw pointer is kept only to read the counters; the decompressing stream owns the parent,
	// so it must not be used after s is gone.
	CountingReadStream *parent = new CountingReadStream(gz);
	std::unique_ptr<SeekableReadStream> s(Common::makeDecompressingStream(parent));
	ASSERT_TRUE(s);
	// Leaves 10 of the 70000 bytes, which makes the 100-byte read below come up short and set eos.
	ASSERT_TRUE(s->seek(69990));
	std::string buf(100, '\0');
	EXPECT_EQ(10u, s->read(&buf[0], 100));
	EXPECT_TRUE(s->eos());
	// Taken after the end has been reached, so any later change would mean that the compressed
	// data was touched again.
	int reads = parent->reads, seeks = parent->seeks;
	// Goes from 70000 back to 69990 and must also clear the end flag.
	ASSERT_TRUE(s->seek(-10, SEEK_CUR));
	EXPECT_FALSE(s->eos());
	EXPECT_EQ(10u, s->read(&buf[0], 10));
	EXPECT_TRUE(buf.substr(0, 10) == sample().substr(69990));
	EXPECT_EQ(reads, parent->reads);
	EXPECT_EQ(seeks, parent->seeks);
}

TEST(MakeDecompressingStream, RecognisesByTheFirstTwoBytes) {
	// The zlib check needs the first two bytes, read as a big-endian number, to be divisible by
	// 31: 0x78BB is 30907 = 31 * 997, while 0x78BC is 30908. In 0xBB, bit 0x20 is the dictionary
	// flag.
	struct Case {
		std::string bytes;
		const char *what; // "null", "same", "wrapped"
	} cases[] = {
	    {"", "null"},
	    {"x", "null"},
	    {"plain text", "same"},
	    {"\x78\xBC....", "same"},                     // zlib method but the check fails
	    {"\x78\xBB....", "null"},                     // valid check, dictionary flag set
	    {"\x1F\x8B\x09\0\0\0\0\0\0\0\0\0", "null"},   // gzip magic, unknown method
	    {"\x1F\x8B\x08\x20\0\0\0\0\0\0\0\0", "null"}, // reserved flag
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what + (" " + c.bytes));
		SeekableReadStream *in = memStream(c.bytes);
		if (c.bytes.size() > 2)
			in->seek(0);
		SeekableReadStream *out = Common::makeDecompressingStream(in);
		if (std::string(c.what) == "null") {
			EXPECT_EQ(nullptr, out);
		} else {
			// Uncompressed input comes back as the same object, so it is deleted once, through
			// out.
			ASSERT_EQ(in, out);
			EXPECT_EQ(0, out->pos());
			delete out;
		}
	}
	// A plain stream keeps the position it had.
	SeekableReadStream *in = memStream("0123456789");
	in->seek(3);
	// With DisposeAfterUse::NO the caller keeps ownership, hence the delete below.
	EXPECT_EQ(in, Common::makeDecompressingStream(in, DisposeAfterUse::NO));
	EXPECT_EQ(3, in->pos());
	delete in;
}

TEST(MakeDecompressingStream, SizeComesFromTheGzipTrailerOrTheCaller) {
	std::unique_ptr<SeekableReadStream> gz(
	    Common::makeDecompressingStream(memStream(readFile(fixturePath("sample-9.gz"))), DisposeAfterUse::YES, 5));
	ASSERT_TRUE(gz);
	// The trailer's size wins over the 5 given by the caller.
	EXPECT_EQ(70000, gz->size());
	std::unique_ptr<SeekableReadStream> z(
	    Common::makeDecompressingStream(memStream(readFile(fixturePath("sample.zlib"))), DisposeAfterUse::YES, 1234));
	ASSERT_TRUE(z);
	// zlib framing has no size field, so the caller's number is reported although the data unpacks
	// to 70000 bytes.
	EXPECT_EQ(1234, z->size());
}

// The size of a decompressing stream is what the data claims; readStream must not take it
// for what the stream can give.
TEST(InflateSize, ReadStreamAllocatesByWhatInflateCanGiveNotByTheClaim) {
	const std::string gz = readFile(fixturePath("zeros.gz"));
	ASSERT_GT(gz.size(), 1000u);
	// Does not fit in a signed 32-bit int, so the size checks below compare as int64. In the
	// trailer it is stored low byte first, as 00 00 00 D0.
	const uint32 kClaim = 0xD0000000;
	struct Case {
		const char *name;
		std::string bytes; // gzip data, or raw deflate when raw
		bool raw;
		uint32 expected; // bytes readStream gives at most
	} cases[] = {
	    // Cut in half, its last four bytes now claim 3.5 GB; what decodes before the cut comes.
	    {"truncated gzip", gz.substr(0, gz.size() / 2) + std::string("\0\0\0\xD0", 4), false, 2097152},
	    // Sound data under a caller's wrong size: 4 MiB arrive, and memory follows them.
	    {"raw deflate, size claimed", gz.substr(10, gz.size() - 18), true, 4194304},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::unique_ptr<SeekableReadStream> s(c.raw
		                                          ? new GzioReadStream(memStream(c.bytes), DisposeAfterUse::YES, kClaim)
		                                          : Common::makeDecompressingStream(memStream(c.bytes)));
		ASSERT_TRUE(s);
		EXPECT_EQ((int64)kClaim, s->size());
		EXPECT_FALSE(s->sizeIsHeld());
		// Deflate expands by at most 1032 to 1, since a 258-byte match needs at least two bits.
		// The bound must follow the packed size and not the claim; the 16 leaves a little slack.
		EXPECT_LE(s->readableBound(), (uint64)(c.bytes.size() + 16) * 1032);
		if (c.raw)
			EXPECT_GE(s->readableBound(), (uint64)c.expected);

		// Created after the stream, so that building the decoder and its input copy does not count
		// towards the largest allocation.
		TestSupport::AllocationProbe probe;
		std::unique_ptr<SeekableReadStream> taken(s->readStream(0xFFFFFFFF));
		const size_t largest = probe.largest();
		ASSERT_TRUE(taken);
		if (c.raw)
			EXPECT_EQ((int64)c.expected, taken->size());
		// The truncated case has only an upper limit, because the place of the cut decides how
		// much decodes.
		EXPECT_LE(taken->size(), (int64)c.expected);
		// Memory follows the bytes: at most twice what arrived, plus the first step.
		if (TestSupport::AllocationProbe::available())
			EXPECT_LE(largest, (size_t)(2 * taken->size() + 131072));
	}
}

TEST(InflateBuffer, ZlibBufferNeedsRoomForAllData) {
	std::string z = readFile(fixturePath("sample.zlib"));
	std::vector<byte> out(70000);
	// Carries the buffer's capacity in and the number of bytes written out.
	uint64 len = 70000;
	EXPECT_TRUE(Common::inflateZlibBuffer(out.data(), len, (const byte *)z.data(), (uint32)z.size()));
	EXPECT_EQ(70000u, len);
	EXPECT_TRUE(std::string(out.begin(), out.end()) == sample());
	// One byte less than the data needs; the call must fail, and the value must still be 69999
	// afterwards.
	len = 69999;
	EXPECT_FALSE(Common::inflateZlibBuffer(out.data(), len, (const byte *)z.data(), (uint32)z.size()));
	EXPECT_EQ(69999u, len);
	// Data that is not compressed comes through unchanged.
	const std::string plain = "not compressed";
	// Room for more than the 14 plain bytes, so the comparison below also checks that len was
	// lowered to the real count.
	len = 100;
	EXPECT_TRUE(Common::inflateZlibBuffer(out.data(), len, (const byte *)plain.data(), (uint32)plain.size()));
	EXPECT_EQ(plain, std::string(out.begin(), out.begin() + len));
}

TEST(InflateBuffer, RawBufferReportsDamage) {
	std::string raw = readFile(fixturePath("sample.raw"));
	// Larger than the data on purpose: success must report the real 70000 and not the capacity.
	std::vector<byte> out(80000);
	uint32 len = 80000;
	EXPECT_TRUE(Common::inflateRawDeflateBuffer(out.data(), len, (const byte *)raw.data(), (uint32)raw.size()));
	EXPECT_EQ(70000u, len);
	TestSupport::LogCapture log;
	// Set again because the successful call changed it to 70000.
	len = 80000;
	EXPECT_FALSE(Common::inflateRawDeflateBuffer(out.data(), len, (const byte *)raw.data(), (uint32)raw.size() / 2));
}

TEST(InflateDamage, BadDataSetsTheErrorFlag) {
	std::string zlib = readFile(fixturePath("sample.zlib"));
	std::string gz = readFile(fixturePath("sample-6.gz"));
	std::string stored = readFile(fixturePath("sample-stored.zlib"));
	std::string badAdler = zlib;
	// The last byte belongs to the big-endian Adler-32 that ends a zlib stream; the compressed
	// data before it stays intact.
	badAdler[badAdler.size() - 1] ^= 1;
	std::string badCrc = gz;
	// A gzip file ends with four CRC bytes and then four size bytes, so this hits the first CRC
	// byte. The flip below hits the top byte of the size and turns 70000 into 16847216.
	badCrc[badCrc.size() - 8] ^= 1;
	std::string badSize = gz;
	badSize[badSize.size() - 1] ^= 1;
	// Worked values from the table: a stored length of 5 needs the complement 0xFFFA, sent as FA
	// FF. Four one-bit codes fill 4 * 1/2 = 2 times the code space. A length field of 30 means 30
	// + 257 = 287 codes, over the limit of 286. Fixed code 1 in seven bits is symbol 257, a match
	// of length 3.
	struct Case {
		const char *what;
		std::string bytes;
		bool raw;
		const char *warning;
	} cases[] = {
	    {"block type 3", BitWriter().bits(1, 1).bits(3, 2).str(), true, "invalid block type"},
	    {"stored length check",
	     BitWriter().bits(1, 1).bits(0, 2).byteOut(5).byteOut(0).byteOut(0).byteOut(0).str() + "hello", true,
	     "stored block length check failed"},
	    {"stored block cut short",
	     BitWriter().bits(1, 1).bits(0, 2).byteOut(5).byteOut(0).byteOut(0xFA).byteOut(0xFF).str() + "hel", true,
	     "data ends inside a block"},
	    // Four code-length codes of one bit each.
	    {"over-subscribed code",
	     BitWriter()
	         .bits(1, 1)
	         .bits(2, 2)
	         .bits(0, 5)
	         .bits(0, 5)
	         .bits(0, 4)
	         .bits(1, 3)
	         .bits(1, 3)
	         .bits(1, 3)
	         .bits(1, 3)
	         .str(),
	     true, "bad code-length code"},
	    {"too many length codes", BitWriter().bits(1, 1).bits(2, 2).bits(30, 5).bits(0, 5).bits(0, 4).str(), true,
	     "too many length or distance codes"},
	    // A match of length 3, distance 1, before any byte.
	    {"distance too far back", BitWriter().bits(1, 1).bits(1, 2).code(1, 7).code(0, 5).fixedEnd().str(), true,
	     "distance too far back"},
	    {"invalid distance code 30", BitWriter().bits(1, 1).bits(1, 2).fixedLiteral('a').code(1, 7).code(30, 5).str(),
	     true, "invalid distance code"},
	    {"huffman block cut short", zlib.substr(0, zlib.size() / 2), false, "data ends inside a block"},
	    {"stored zlib cut short", stored.substr(0, 40000), false, "data ends inside a block"},
	    {"zlib without its trailer", zlib.substr(0, zlib.size() - 4), false, "data ends before its checksum"},
	    {"Adler-32 mismatch", badAdler, false, "Adler-32 mismatch"},
	    {"CRC-32 mismatch", badCrc, false, "CRC-32 mismatch"},
	    {"gzip size mismatch", badSize, false, "size mismatch"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		TestSupport::LogCapture log;
		std::unique_ptr<SeekableReadStream> s(c.raw ? new GzioReadStream(memStream(c.bytes), DisposeAfterUse::YES, 0)
		                                            : Common::makeDecompressingStream(memStream(c.bytes)));
		// Opening must still succeed: these faults lie behind the header and show up only while
		// draining.
		ASSERT_TRUE(s);
		drain(*s);
		EXPECT_TRUE(s->err());
		EXPECT_THAT(log.warnings(), testing::ElementsAre(std::string("GzioReadStream: ") + c.warning));
		// The flag sticks until cleared.
		char b;
		EXPECT_EQ(0u, s->read(&b, 1));
	}
}

TEST(InflateDamage, RawDataMayEndBetweenBlocks) {
	// A non-final fixed block holding "ab", then nothing.
	DecodeResult r = decodeRaw(BitWriter().bits(0, 1).bits(1, 2).fixedLiteral('a').fixedLiteral('b').fixedEnd().str());
	EXPECT_EQ("ab", r.data);
	// Running out at a block boundary counts as a normal end, unlike the cases above that are cut
	// inside a block.
	EXPECT_FALSE(r.err);
}

TEST(InflateClickteam, BlockCodesComeBeforeTheFinalFlag) {
	// Stored (code 7) without a complement word, then fixed (code 5), final.
	std::string s = BitWriter().bits(7, 3).bits(0, 1).byteOut(3).byteOut(0).str() + "abc";
	// A second writer can simply be appended because str() fills its last byte and a stored block
	// ends on a byte boundary. Literal 200 takes the nine-bit form: 0x190 + 200 - 144 = 0x1C8.
	s += BitWriter().bits(5, 3).bits(1, 1).fixedLiteral('d').fixedLiteral(200).fixedEnd().str();
	DecodeResult r = decodeRaw(s, GzioReadStream::kModeClickteam);
	EXPECT_EQ(std::string("abcd\xC8"), r.data);
	EXPECT_FALSE(r.err);

	std::vector<byte> out(16);
	// Capacity going in; on return it is 5, three stored bytes plus two fixed literals.
	uint32 len = 16;
	EXPECT_TRUE(Common::inflateClickteamBuffer(out.data(), len, (const byte *)s.data(), (uint32)s.size()));
	EXPECT_EQ(5u, len);

	// Installed only now, so the list holds nothing but the warning for the unknown block type.
	TestSupport::LogCapture log;
	r = decodeRaw(BitWriter().bits(2, 3).bits(1, 1).str(), GzioReadStream::kModeClickteam);
	EXPECT_TRUE(r.err);
	EXPECT_THAT(log.warnings(), testing::ElementsAre("Unsupported clickteam block type 2"));
}

TEST(Crc32, CheckValueAndPiecewiseUpdate) {
	EXPECT_EQ(0xCBF43926u, Common::CRC32::crc("123456789", 9));
	EXPECT_EQ(0u, Common::CRC32::crc("", 0));
	EXPECT_EQ(0x77073096u, Common::CRC32::tableEntry(1));
	// Every alignment and length through the wide loop agrees with the byte-wise one.
	const std::string &d = sample();
	// Starts 0 to 8 give every offset within an 8-byte word, and the lengths sit just below, at
	// and just above 8 and 16, where a wide loop hands over to single bytes.
	for (size_t start = 0; start < 9; ++start) {
		for (size_t len : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 1000u}) {
			// The running value must pass through init() first and finalize() last; crc() is
			// expected to match that whole sequence in one call.
			uint32 bytewise = Common::CRC32::init();
			for (size_t i = 0; i < len; ++i)
				bytewise = Common::CRC32::update(bytewise, d.data() + start + i, 1);
			EXPECT_EQ(Common::CRC32::finalize(bytewise), Common::CRC32::crc(d.data() + start, len));
		}
	}
}

TEST(Adler32, KnownValues) {
	// With no bytes the seed comes back unchanged, and the null pointer must not be read.
	EXPECT_EQ(1u, Common::adler32(1, nullptr, 0));
	EXPECT_EQ(0x11E60398u, Common::adler32(1, (const byte *)"Wikipedia", 9));
	// Long runs exercise the reduction between chunks.
	std::string ff(100000, '\xFF');
	// The reference reduces both sums modulo 65521 after each byte, so they stay small. Bytes of
	// 0xFF make unreduced sums grow fastest, which would expose a reduction that comes too late.
	uint32 a = 1, b = 0;
	for (unsigned char c : ff) {
		a = (a + c) % 65521;
		b = (b + a) % 65521;
	}
	// The second sum forms the high 16 bits and the first sum the low 16.
	EXPECT_EQ((b << 16) | a, Common::adler32(1, (const byte *)ff.data(), ff.size()));
}

} // namespace

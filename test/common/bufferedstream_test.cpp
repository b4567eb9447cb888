/*
 * Tests the wrappers that put a buffer in front of a read, seekable read or write stream. The
 * parents used here record their reads, seeks or writes, so a test can check both the bytes
 * delivered and whether a call was served from the buffer or reached the parent. pattern makes the
 * test data and readN returns just the bytes a read delivered. A seekable reader is also compared
 * with a plain memory stream under random operations. The write tests follow data from the buffer
 * to the parent, including what is reported when the parent takes less than it was given.
 */
#include "common/bufferedstream.h"

#include "common/memstream.h"
#include "support/log_capture.h"
#include "support/test_streams.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

using testing::ElementsAre;
using testing::IsEmpty;
using TestSupport::CountingReadStream;
using TestSupport::ForwardOnlyReadStream;
using TestSupport::LimitedWriteStream;

namespace {

std::string pattern(size_t n) {
	std::string s(n, '\0');
	// The letters repeat every 23 bytes, which is no multiple of the buffer sizes used, and shift
	// by one every 997, so a block delivered from the wrong offset shows as a difference.
	for (size_t i = 0; i < n; ++i)
		s[i] = (char)('A' + i % 23 + i / 997);
	return s;
}

std::string readN(Common::ReadStream &s, uint32 n) {
	std::string out(n, '\0');
	// Cuts the string to the count that read returned, so a short read gives a short string and
	// not trailing zeros.
	out.resize(s.read(&out[0], n));
	return out;
}

} // namespace

TEST(BufferedStreams, NullParentGivesNull) {
	EXPECT_EQ(nullptr, Common::bufferReadStream(nullptr, 16, DisposeAfterUse::YES));
	EXPECT_EQ(nullptr, Common::bufferSeekableReadStream(nullptr, 16, DisposeAfterUse::YES));
	EXPECT_EQ(nullptr, Common::bufferWriteStream(nullptr, 16));
}

TEST(BufferedReadStream, DeliversTheParentsBytesForAnyReadPattern) {
	const std::string data = pattern(1000);
	struct Case {
		uint32 bufSize;
		std::vector<uint32> reads; // repeated until the end
	};
	const Case cases[] = {
	    {16, {1}},        {16, {3, 16, 17, 5}}, {16, {40}}, // every read bypasses the buffer
	    {64, {63, 1, 2}}, {1, {2, 1}},          {0, {3}},   // no buffering at all still works
	};
	for (const Case &c : cases) {
		std::unique_ptr<Common::ReadStream> s(
		    Common::bufferReadStream(new ForwardOnlyReadStream(data), c.bufSize, DisposeAfterUse::YES));
		std::string out;
		// The end is reported only once a read asks for more than is left, so the last read may be
		// short or empty. The limit on i stops a stream that never reports its end.
		for (size_t i = 0; !s->eos() && i < 10000; ++i)
			out += readN(*s, c.reads[i % c.reads.size()]);
		EXPECT_TRUE(out == data) << "buffer " << c.bufSize;
		EXPECT_FALSE(s->err());
	}
}

TEST(BufferedReadStream, SmallReadsComeFromTheBufferLargeOnesBypassIt) {
	CountingReadStream parent(pattern(100));
	std::unique_ptr<Common::ReadStream> s(Common::bufferReadStream(&parent, 16, DisposeAfterUse::NO));
	EXPECT_EQ(pattern(100).substr(0, 4), readN(*s, 4));
	// With the four bytes already read, twelve more use up the buffer of 16 exactly.
	for (int i = 0; i < 12; ++i)
		s->readByte();
	EXPECT_EQ(1, parent.reads); // one refill served all sixteen bytes
	EXPECT_EQ(pattern(100).substr(16, 40), readN(*s, 40));
	EXPECT_EQ(2, parent.reads); // straight into the caller's memory
	// The parent stands at 56: the 16 buffered bytes and the 40 read directly.
	EXPECT_EQ(40, parent.pos() - 16);
}

TEST(BufferedReadStream, EndAndErrorFollowTheParent) {
	CountingReadStream parent("abcdef");
	std::unique_ptr<Common::ReadStream> s(Common::bufferReadStream(&parent, 4, DisposeAfterUse::NO));
	EXPECT_EQ("abc", readN(*s, 3));
	EXPECT_FALSE(s->eos()); // the refill hit the parent's end, the caller did not
	// Only "d" is left of the four buffered bytes, so this read joins it with two bytes from a
	// second refill.
	EXPECT_EQ("def", readN(*s, 3));
	EXPECT_FALSE(s->eos());
	// Taking exactly the last byte is not yet the end; asking for one more is.
	EXPECT_EQ("", readN(*s, 1));
	EXPECT_TRUE(s->eos());
	s->clearErr();
	EXPECT_FALSE(s->eos());
	// No read follows, so err() must ask the parent and not rely on a state remembered from
	// earlier.
	parent.failRead = true;
	EXPECT_TRUE(s->err());
}

TEST(BufferedSeekableReadStream, ShortSeeksAreServedFromTheBuffer) {
	const std::string data = pattern(100);
	struct Case {
		uint32 readFirst;
		int64 offset;
		int whence;
		int64 pos;
		bool fromBuffer;
	};
	// Buffer of 16; each case first reads readFirst bytes.
	const Case cases[] = {
	    {10, -4, SEEK_CUR, 6, true},    {10, 3, SEEK_CUR, 13, true},
	    {10, 6, SEEK_CUR, 16, true}, // the end of the buffered bytes
	    {10, 7, SEEK_CUR, 17, false},   {10, 2, SEEK_SET, 2, true},
	    {10, 30, SEEK_SET, 30, false},  {10, -90, SEEK_END, 10, true},
	    {10, -50, SEEK_END, 50, false}, {40, -16, SEEK_CUR, 24, true}, // after a bypassing read the tail stays buffered
	    {40, -17, SEEK_CUR, 23, false},
	};
	for (const Case &c : cases) {
		CountingReadStream parent(data);
		std::unique_ptr<Common::SeekableReadStream> s(
		    Common::bufferSeekableReadStream(&parent, 16, DisposeAfterUse::NO));
		readN(*s, c.readFirst);
		int seeksBefore = parent.seeks;
		// The parent has read ahead of the position the caller sees; a seek inside the buffer must
		// leave it there.
		int64 parentPos = parent.pos();
		EXPECT_TRUE(s->seek(c.offset, c.whence));
		EXPECT_EQ(c.pos, s->pos()) << c.readFirst << " " << c.offset << " whence " << c.whence;
		EXPECT_EQ(c.fromBuffer, parent.seeks == seeksBefore) << c.readFirst << " " << c.offset;
		if (c.fromBuffer) {
			EXPECT_EQ(parentPos, parent.pos());
		}
		// Twenty bytes are more than the buffer holds, so this also checks that the parent
		// continues at the right place after the seek.
		EXPECT_EQ(data.substr((size_t)c.pos, 20), readN(*s, 20)) << c.readFirst << " " << c.offset;
	}
}

TEST(BufferedSeekableReadStream, SeekReportsTheParentsResult) {
	CountingReadStream parent(pattern(100));
	std::unique_ptr<Common::SeekableReadStream> s(Common::bufferSeekableReadStream(&parent, 16, DisposeAfterUse::NO));
	readN(*s, 10);
	// The three targets are 500, -490 and 101, outside the range 0 to 100.
	EXPECT_FALSE(s->seek(500, SEEK_SET));
	EXPECT_FALSE(s->seek(-500, SEEK_CUR));
	EXPECT_FALSE(s->seek(1, SEEK_END));
	// A refused seek leaves the position, and the buffered bytes, alone.
	EXPECT_EQ(10, s->pos());
	EXPECT_EQ(pattern(100).substr(10, 8), readN(*s, 8));
	EXPECT_TRUE(s->seek(-1, SEEK_END));
	EXPECT_EQ(99, s->pos());
	EXPECT_EQ(100, s->size());
}

TEST(BufferedSeekableReadStream, MatchesItsParentUnderRandomReadsAndSeeks) {
	const std::string data = pattern(3000);
	// The unbuffered reference, over the same bytes as the parent of the buffered stream.
	Common::MemoryReadStream oracle((const byte *)data.data(), (uint32)data.size());
	std::unique_ptr<Common::SeekableReadStream> s(Common::bufferSeekableReadStream(
	    new Common::MemoryReadStream((const byte *)data.data(), (uint32)data.size()), 64, DisposeAfterUse::YES));
	std::mt19937 rng(7);
	for (int i = 0; i < 5000; ++i) {
		uint32 op = rng() % 4;
		if (op == 0) {
			int64 offset = (int64)(rng() % 200) - 100;
			int whence = (int)(rng() % 3);
			if (whence == SEEK_SET)
				offset = rng() % 3000;
			else if (whence == SEEK_END)
				offset = -(int64)(rng() % 3000);
			int64 target = whence == SEEK_SET ? offset : whence == SEEK_CUR ? oracle.pos() + offset : 3000 + offset;
			// Targets outside the data are left out, so that the seek below can be required to
			// succeed; refused seeks have their own test.
			if (target < 0 || target > 3000)
				continue;
			oracle.seek(offset, whence);
			ASSERT_TRUE(s->seek(offset, whence));
		} else {
			// One operation in four reads up to 199 bytes, often more than the buffer of 64; the
			// small reads, up to 7 bytes, work mostly inside it.
			uint32 n = op == 3 ? rng() % 200 : rng() % 8;
			ASSERT_EQ(readN(oracle, n), readN(*s, n)) << i;
			ASSERT_EQ(oracle.eos(), s->eos()) << i;
		}
		ASSERT_EQ(oracle.pos(), s->pos()) << i;
	}
}

TEST(BufferedSeekableReadStream, LinesWithCrSteppingBackInsideTheBuffer) {
	// A CR alone ends a line just as CR LF does. Telling them apart takes a look at the next byte,
	// and the 'c' at offset 3, the last one in the first buffer of 4, must then be given back.
	CountingReadStream parent("ab\rcd\r\nef");
	std::unique_ptr<Common::SeekableReadStream> s(Common::bufferSeekableReadStream(&parent, 4, DisposeAfterUse::NO));
	EXPECT_EQ("ab", std::string(s->readLine().c_str()));
	EXPECT_EQ("cd", std::string(s->readLine().c_str()));
	EXPECT_EQ("ef", std::string(s->readLine().c_str()));
	EXPECT_TRUE(s->eos());
}

TEST(BufferedWriteStream, CollectsSmallWritesAndPassesLargeOnes) {
	std::string sink;
	// The plain pointer is kept to look at the parent's writes; it may be used only while w lives.
	LimitedWriteStream *parent = new LimitedWriteStream(1000, &sink);
	std::unique_ptr<Common::SeekableWriteStream> w(Common::bufferWriteStream(parent, 8));
	EXPECT_EQ(3u, w->write("abc", 3));
	EXPECT_EQ(5u, w->write("defgh", 5)); // fills the buffer exactly
	EXPECT_THAT(parent->writes, IsEmpty());
	EXPECT_EQ(8, w->pos());
	EXPECT_EQ(1u, w->write("i", 1)); // drains the full buffer first
	EXPECT_THAT(parent->writes, ElementsAre(8u));
	EXPECT_EQ(10u, w->write("0123456789", 10)); // larger than the buffer: drain, then straight on
	// The single buffered byte goes out before the ten new ones, which keeps the bytes in order.
	EXPECT_THAT(parent->writes, ElementsAre(8u, 1u, 10u));
	EXPECT_EQ(2u, w->write("jk", 2));
	// Counts the bytes accepted from the caller, 8 + 1 + 10 + 2, whether or not they have reached
	// the parent.
	EXPECT_EQ(21, w->pos());
	EXPECT_EQ(-1, w->size()); // the parent cannot tell
	EXPECT_FALSE(w->seek(0));
	EXPECT_TRUE(w->flush());
	EXPECT_EQ("abcdefghi0123456789jk", sink);
	EXPECT_FALSE(w->err());
	w->finalize();
}

TEST(BufferedWriteStream, SizeAndSeekGoThroughASeekableParent) {
	Common::MemoryWriteStreamDynamic *parent = new Common::MemoryWriteStreamDynamic(DisposeAfterUse::YES);
	std::unique_ptr<Common::SeekableWriteStream> w(Common::bufferWriteStream(parent, 16));
	w->write("hello world", 11);
	// The size includes the 11 bytes still in the buffer, although the parent has received none.
	EXPECT_EQ(11, w->size());
	EXPECT_EQ(0, parent->size());
	// Seeking has to drain the buffer first, or the pending bytes would be written at offset 6
	// instead of 0.
	EXPECT_TRUE(w->seek(6));
	EXPECT_EQ(11, parent->size());
	w->write("W", 1);
	// The buffered byte overwrites offset 6, inside the existing data, so it must not be added to
	// the size.
	EXPECT_EQ(11, w->size());
	EXPECT_EQ(7, w->pos());
	EXPECT_TRUE(w->flush());
	EXPECT_EQ("hello World", std::string((const char *)parent->getData(), 11));
}

TEST(BufferedWriteStream, ParentThatAcceptsLessIsAFailure) {
	struct Case {
		const char *name;
		std::vector<std::string> writes;
		bool flushFirst;
		std::vector<uint32> results;
	};
	// The parent takes 2 bytes in total. Writes that only fill the buffer report success, so the
	// loss appears later: at the flush, or at the next write that has to drain first. In the
	// second row 6 + 6 bytes exceed the buffer of 8, the drain fails and that write returns 0.
	const Case cases[] = {
	    {"flush", {"abcdef"}, true, {6}},
	    {"drain on a small write", {"abcdef", "ghijkl"}, false, {6, 0}},
	    {"drain before a large write", {"abc", "0123456789"}, false, {3, 0}},
	};
	for (const Case &c : cases) {
		std::string sink;
		std::unique_ptr<Common::SeekableWriteStream> w(Common::bufferWriteStream(new LimitedWriteStream(2, &sink), 8));
		std::vector<uint32> results;
		for (const std::string &data : c.writes)
			results.push_back(w->write(data.data(), (uint32)data.size()));
		EXPECT_EQ(c.results, results) << c.name;
		if (c.flushFirst) {
			EXPECT_FALSE(w->flush()) << c.name;
		}
		EXPECT_TRUE(w->err()) << c.name;
		EXPECT_FALSE(w->flush()) << c.name; // the loss is remembered
		// Forgets the remembered loss as well, so that err() is false again.
		w->clearErr();
		EXPECT_FALSE(w->err()) << c.name;
	}
}

TEST(BufferedWriteStream, LossAtDestructionIsWarned) {
	TestSupport::LogCapture log;
	Common::SeekableWriteStream *w = Common::bufferWriteStream(new LimitedWriteStream(2), 8);
	// Only fills the buffer, so it succeeds; the parent's limit of 2 is met when the destructor
	// writes the bytes out.
	w->write("abcdef", 6);
	delete w;
	EXPECT_THAT(log.warnings(), ElementsAre("Buffered write stream: the last buffered bytes could not be written"));

	// Removes the expected warning, so that the second stream, whose parent has room for the six
	// bytes, is checked on its own.
	log.clear();
	w = Common::bufferWriteStream(new LimitedWriteStream(20), 8);
	w->write("abcdef", 6);
	delete w;
	EXPECT_THAT(log.warnings(), IsEmpty());
}

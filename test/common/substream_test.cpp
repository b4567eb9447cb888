/*
 * Checks windows of bytes cut from a longer parent stream: a plain one, a seekable one, one that
 * finds its own place in the parent before it reads, and one that does this under a mutex. The
 * tests build a window over in-memory data, drain it through readAll and compare the result with
 * the matching slice of the source. Several windows may sit on one parent, whose read position
 * they then share. That shared position is what separates the plain windows from the safe ones.
 */
#include "common/substream.h"

#include "common/memstream.h"
#include "common/mutex.h"
#include "support/test_streams.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using Common::MemoryReadStream;
using Common::SafeMutexedSeekableSubReadStream;
using Common::SafeSeekableSubReadStream;
using Common::SeekableSubReadStream;
using Common::SubReadStream;

namespace {

const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz";

// The caller owns the stream. The tests hand it to a window with DisposeAfterUse::YES, which then
// frees it.
MemoryReadStream *alphabet() {
	return new MemoryReadStream((const byte *)kAlphabet.data(), (uint32)kAlphabet.size());
}

// Shrinks the buffer to the count that read reports, so a short read shows up as a shorter string.
// The default of 100 exceeds the 26 letters, so it drains the window and runs into its end.
std::string readAll(Common::ReadStream &s, uint32 ask = 100) {
	std::string out(ask, '\0');
	out.resize(s.read(&out[0], ask));
	return out;
}

} // namespace

TEST(SubReadStream, EndsAtItsLengthWhileTheParentGoesOn) {
	MemoryReadStream *parent = alphabet();
	// The window starts where the parent stands when it is built, so length 3 from here covers
	// "cde".
	parent->seek(2);
	SubReadStream sub(parent, 3, DisposeAfterUse::YES);
	EXPECT_EQ("cde", readAll(sub, 5));
	EXPECT_TRUE(sub.eos());
	EXPECT_FALSE(parent->eos());
	// Asking for 5 bytes took just 3 from the parent, which now stands at 5.
	EXPECT_EQ('f', parent->readByte());
	sub.clearErr();
	EXPECT_FALSE(sub.eos());
	// Clearing the flag does not lengthen the window: the next read is empty again.
	EXPECT_EQ("", readAll(sub, 1));
}

TEST(SeekableSubReadStream, PositionsAreRelativeToTheWindow) {
	struct Case {
		int64 offset;
		int whence;
		bool ok;
		int64 pos; // afterwards
	};
	// Window "fghij" (5 to 10); the stream stands at 2 before each seek.
	const Case cases[] = {
	    {0, SEEK_SET, true, 0},
	    {5, SEEK_SET, true, 5},
	    {-1, SEEK_END, true, 4},
	    {-5, SEEK_END, true, 0},
	    {2, SEEK_CUR, true, 4},
	    {-2, SEEK_CUR, true, 0},
	    {6, SEEK_SET, false, 2},  // past the window
	    {-1, SEEK_SET, false, 2}, // before it
	    {1, SEEK_END, false, 2},
	    {-3, SEEK_CUR, false, 2},
	    {0x100000000LL, SEEK_SET, false, 2}, // would wrap into the window in 32 bits
	};
	for (const Case &c : cases) {
		SeekableSubReadStream sub(alphabet(), 5, 10, DisposeAfterUse::YES);
		EXPECT_EQ(5, sub.size());
		sub.seek(2);
		EXPECT_EQ(c.ok, sub.seek(c.offset, c.whence)) << c.offset << " whence " << c.whence;
		EXPECT_EQ(c.pos, sub.pos()) << c.offset << " whence " << c.whence;
		// After a refused seek the stream must still read from 2: substr(7, 3) gives "hij". At
		// position 5 the expected rest is empty.
		EXPECT_EQ(kAlphabet.substr(5 + c.pos, 5 - c.pos), readAll(sub));
	}
}

TEST(SeekableSubReadStream, WindowBeyondTheParentReadsShort) {
	struct Case {
		uint32 begin, end;
		std::string bytes;
	};
	const Case cases[] = {
	    {20, 40, "uvwxyz"},
	    {26, 30, ""},
	    {50, 60, ""},
	    {0, 0xFFFFFFFF, kAlphabet},
	};
	for (const Case &c : cases) {
		MemoryReadStream parent((const byte *)kAlphabet.data(), (uint32)kAlphabet.size());
		SeekableSubReadStream sub(&parent, c.begin, c.end);
		// The size comes from the bounds alone: 20 to 40 reports 20, though the parent can supply
		// only six letters.
		EXPECT_EQ(c.end - c.begin, sub.size());
		EXPECT_EQ(c.bytes, readAll(sub));
		EXPECT_TRUE(sub.eos());
		// Seeking to 0 succeeds even where the window begins at 50, past the parent's 26 bytes,
		// and it clears the end state.
		EXPECT_TRUE(sub.seek(0));
		EXPECT_FALSE(sub.eos());
	}
}

TEST(SeekableSubReadStream, LinesOfAWindow) {
	const std::string text = "one\r\ntwo\rthree\nfour";
	MemoryReadStream parent((const byte *)text.data(), (uint32)text.size());
	// "one\r\n" fills offsets 0 to 4. A lone "\r" ends the first line, and the second ends at the
	// window's edge, before the "\n" at 14, hence the end state.
	SeekableSubReadStream sub(&parent, 5, 14); // "two\rthree"
	EXPECT_EQ("two", std::string(sub.readLine().c_str()));
	EXPECT_EQ("three", std::string(sub.readLine().c_str()));
	EXPECT_TRUE(sub.eos());
}

TEST(SeekableSubReadStreamDeathTest, CallerErrors) {
	MemoryReadStream parent((const byte *)kAlphabet.data(), (uint32)kAlphabet.size());
	EXPECT_DEATH(SubReadStream(nullptr, 3), "parentStream");
	EXPECT_DEATH(SeekableSubReadStream(&parent, 4, 3), "_begin <= _end");
}

TEST(SafeSeekableSubReadStream, WindowsOnOneParentReadAlternately) {
	MemoryReadStream parent((const byte *)kAlphabet.data(), (uint32)kAlphabet.size());
	SafeSeekableSubReadStream first(&parent, 0, 6);
	SafeSeekableSubReadStream second(&parent, 10, 16);
	std::string a, b;
	// Each read leaves the parent inside the other window, so both must go back to their own
	// place: "ab", "kl", "cd", "mn" and so on.
	for (int i = 0; i < 3; ++i) {
		a += readAll(first, 2);
		b += readAll(second, 2);
	}
	EXPECT_EQ("abcdef", a);
	EXPECT_EQ("klmnop", b);
	EXPECT_EQ("", readAll(first, 1));
	EXPECT_TRUE(first.eos());
	EXPECT_EQ("", readAll(first, 0)); // repositioning the parent leaves our end state alone
	EXPECT_TRUE(first.eos());

	// The plain window trusts the parent's position and so reads the other window's bytes.
	SeekableSubReadStream plainFirst(&parent, 0, 6);
	// Building this window moves the parent to 10, so the read below gets "kl" and not "ab".
	SeekableSubReadStream plainSecond(&parent, 10, 16);
	EXPECT_EQ("kl", readAll(plainFirst, 2));
}

TEST(SafeMutexedSeekableSubReadStream, WindowsReadFromTwoThreads) {
	std::string data(1 << 16, '\0');
	// The lower half uses a to m and the upper half n to z, so a byte taken from the wrong window
	// cannot pass for a right one.
	for (size_t i = 0; i < data.size(); ++i)
		data[i] = (char)(i < data.size() / 2 ? 'a' + i % 13 : 'n' + i % 13);
	MemoryReadStream parent((const byte *)data.data(), (uint32)data.size());
	Common::Mutex mutex;
	const uint32 half = (uint32)data.size() / 2;
	SafeMutexedSeekableSubReadStream low(&parent, 0, half, DisposeAfterUse::NO, mutex);
	SafeMutexedSeekableSubReadStream high(&parent, half, 2 * half, DisposeAfterUse::NO, mutex);

	auto drain = [](Common::ReadStream *s, std::string *out) {
		// Seven does not divide the 32768 bytes of a half, so the last filled read is a short one
		// of a single byte.
		char buf[7];
		uint32 n;
		while ((n = s->read(buf, sizeof(buf))) > 0)
			out->append(buf, n);
	};
	std::string lowBytes, highBytes;
	std::thread t1(drain, &low, &lowBytes);
	std::thread t2(drain, &high, &highBytes);
	// Both threads use the parent, the mutex and the strings on this stack, so they must end
	// before the results are compared or the scope closes.
	t1.join();
	t2.join();
	EXPECT_TRUE(lowBytes == data.substr(0, half));
	EXPECT_TRUE(highBytes == data.substr(half));
}

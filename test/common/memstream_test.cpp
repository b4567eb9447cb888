#include "common/memstream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using Common::MemoryReadStream;
using Common::MemoryWriteStream;
using Common::MemoryWriteStreamDynamic;

namespace {
const byte kTen[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
} // namespace

TEST(MemoryReadStream, SeekTargetsOutsideTheBlockGoToTheEnd) {
	struct Case {
		int64 start; // position before the seek
		int64 offset;
		int whence;
		int64 pos;
	};
	const Case cases[] = {
	    {0, 4, SEEK_SET, 4},
	    {3, 2, SEEK_CUR, 5},
	    {3, -3, SEEK_CUR, 0},
	    {0, -2, SEEK_END, 8},
	    {0, 0, SEEK_END, 10},
	    {0, 15, SEEK_SET, 10}, // past the end
	    {2, -3, SEEK_CUR, 10}, // before the start
	    {0, -11, SEEK_END, 10},
	    {0, 0x100000004LL, SEEK_SET, 10}, // would wrap to 4 in 32 bits
	    {4, 0xFFFFFFFFLL, SEEK_CUR, 10},  // would wrap to 3 in 32 bits
	    {0, INT64_MIN, SEEK_SET, 10},
	};
	for (const Case &c : cases) {
		MemoryReadStream s(kTen, sizeof(kTen));
		s.seek(c.start);
		EXPECT_TRUE(s.seek(c.offset, c.whence));
		EXPECT_EQ(c.pos, s.pos()) << c.offset << " whence " << c.whence;
		byte b = 0xEE;
		EXPECT_EQ(c.pos < 10 ? 1u : 0u, s.read(&b, 1));
		if (c.pos < 10) {
			EXPECT_EQ(kTen[c.pos], b);
		}
	}
}

TEST(MemoryReadStream, EndOfStreamComesFromAskingTooMuchAndSeekClearsIt) {
	MemoryReadStream s(kTen, sizeof(kTen));
	byte buf[16];
	EXPECT_EQ(10u, s.read(buf, 10)); // exactly what is left
	EXPECT_FALSE(s.eos());

	s.seek(5, SEEK_END);
	EXPECT_EQ(s.size(), s.pos());
	EXPECT_EQ(0u, s.read(buf, 1));
	EXPECT_TRUE(s.eos());
	s.seek(0, SEEK_SET);
	EXPECT_FALSE(s.eos());
	EXPECT_EQ('0', s.readByte());

	s.seek(8);
	EXPECT_EQ(2u, s.read(buf, 5));
	EXPECT_TRUE(s.eos());
	s.clearErr();
	EXPECT_FALSE(s.eos());
	EXPECT_FALSE(s.err());
	EXPECT_EQ(0u, s.read(nullptr, 5)); // a null destination reads nothing
}

namespace {

// Reads through read() alone, as every stream without a window of its own does: the
// reference the memory stream's inline readers must agree with.
class PlainReadStream : public Common::SeekableReadStream {
public:
	PlainReadStream(const byte *data, uint32 size) : _data(data), _size(size) {}
	uint32 read(void *dataPtr, uint32 dataSize) override {
		if (dataSize > _size - _pos) {
			dataSize = _size - _pos;
			_eos = true;
		}
		memcpy(dataPtr, _data + _pos, dataSize);
		_pos += dataSize;
		return dataSize;
	}
	bool eos() const override { return _eos; }
	void clearErr() override { _eos = false; }
	int64 pos() const override { return _pos; }
	int64 size() const override { return _size; }
	bool seek(int64 offset, int whence = SEEK_SET) override {
		_pos = (uint32)seekTarget(offset, whence, 0, _pos, _size);
		_eos = false;
		return true;
	}

private:
	const byte *_data;
	uint32 _size;
	uint32 _pos = 0;
	bool _eos = false;
};

} // namespace

TEST(MemoryReadStream, IntegerReadersKeepPositionAndEndFlagOfRead) {
	const byte data[7] = {0x01, 0x82, 0x03, 0x84, 0x05, 0x86, 0x07};
	// Every reader from every start, through the stream itself and through the interface,
	// up to and past the end of the block: values, positions and end flags as read() gives.
	for (int reader = 0; reader < 9; ++reader) {
		for (uint32 start = 0; start <= sizeof(data); ++start) {
			MemoryReadStream ours(data, sizeof(data));
			PlainReadStream ref(data, sizeof(data));
			ours.seek(start);
			ref.seek(start);
			Common::ReadStream *sides[2] = {&ours, &ref};
			for (int round = 0; round < 3; ++round) {
				uint32 got[2];
				for (int side = 0; side < 2; ++side) {
					Common::ReadStream &s = *sides[side];
					switch (reader) {
						case 0:
							got[side] = s.readByte();
							break;
						case 1:
							got[side] = (uint32)s.readSByte();
							break;
						case 2:
							got[side] = s.readUint16LE();
							break;
						case 3:
							got[side] = s.readUint16BE();
							break;
						case 4:
							got[side] = s.readUint32LE();
							break;
						case 5:
							got[side] = s.readUint32BE();
							break;
						case 6:
							got[side] = (uint32)s.readSint16BE();
							break;
						case 7:
							got[side] = (uint32)s.readSint32LE();
							break;
						default:
							got[side] = (uint32)s.readSint16LE();
							break;
					}
				}
				SCOPED_TRACE(testing::Message() << "reader " << reader << " start " << start << " round " << round);
				EXPECT_EQ(got[1], got[0]);
				EXPECT_EQ(ref.pos(), ours.pos());
				EXPECT_EQ(ref.eos(), ours.eos());
			}
		}
	}
}

TEST(MemoryReadStream, ReadersAfterSeekAndClearErr) {
	const byte data[6] = {1, 2, 3, 4, 5, 6};
	MemoryReadStream s(data, sizeof(data));
	s.seek(4);
	EXPECT_EQ(0x0605u, s.readUint16LE());
	EXPECT_FALSE(s.eos());
	EXPECT_EQ(0u, s.readByte()); // nothing left
	EXPECT_TRUE(s.eos());
	s.clearErr();
	s.seek(-6, SEEK_END);
	EXPECT_EQ(0x01020304u, s.readUint32BE());
	EXPECT_EQ(4, s.pos());
	// A null block reads as empty.
	MemoryReadStream empty(nullptr, 0);
	EXPECT_EQ(0u, empty.readUint32LE());
	EXPECT_TRUE(empty.eos());
	EXPECT_EQ(0, empty.pos());
}

TEST(MemoryReadStream, OwnsOrSharesItsBlock) {
	// The leak checker sees a block that is not released.
	byte *owned = (byte *)malloc(4);
	memcpy(owned, "abcd", 4);
	{
		MemoryReadStream s(owned, 4, DisposeAfterUse::YES);
		EXPECT_EQ(0x64636261u, s.readUint32LE());
	}

	Common::SharedPtr<byte> shared(new byte[3]{'x', 'y', 'z'}, Common::ArrayDeleter<byte>());
	MemoryReadStream *s = new MemoryReadStream(shared, 3);
	shared.reset();
	EXPECT_EQ('x', s->readByte()); // still alive through the stream
	delete s;
}

TEST(MemoryWriteStream, FullBufferCutsTheWriteAndSetsErr) {
	byte buf[4] = {};
	MemoryWriteStream w(buf, sizeof(buf));
	EXPECT_EQ(4u, w.write("abcdef", 6));
	EXPECT_TRUE(w.err());
	EXPECT_EQ(0, memcmp(buf, "abcd", 4));
	EXPECT_EQ(4, w.pos());
	EXPECT_EQ(4, w.size());
	w.clearErr();
	EXPECT_FALSE(w.err());
	EXPECT_EQ(0u, w.write("g", 1));
	EXPECT_TRUE(w.err());
	EXPECT_FALSE(w.seek(0));
}

TEST(MemoryWriteStreamDynamic, GrowsInPowersOfTwoFromEight) {
	struct Case {
		std::vector<uint32> writes;
		uint64 capacity;
	};
	const Case cases[] = {
	    {{}, 0},      {{1}, 8},       {{1, 8}, 16}, // 9 bytes in total
	    {{17}, 32},                                 // 17 at once
	    {{8}, 8},     {{8, 0}, 8},    {{3, 3, 3, 3, 3, 3}, 32},
	    {{100}, 128}, {{4096}, 4096},
	};
	const std::vector<byte> source(5000, 0x5A);
	for (const Case &c : cases) {
		MemoryWriteStreamDynamic w(DisposeAfterUse::YES);
		uint32 total = 0;
		for (uint32 n : c.writes) {
			EXPECT_EQ(n, w.write(source.data(), n));
			total += n;
		}
		EXPECT_EQ(c.capacity, w.capacity()) << c.writes.size();
		EXPECT_EQ(total, w.size());
		EXPECT_EQ(total, w.pos());
		EXPECT_FALSE(w.err());
	}
}

TEST(MemoryWriteStreamDynamic, SeekBackOverwritesAndSizeOnlyGrows) {
	MemoryWriteStreamDynamic w(DisposeAfterUse::YES);
	w.write("abcdefghij", 10);
	EXPECT_TRUE(w.seek(2));
	w.write("XY", 2);
	EXPECT_EQ(4, w.pos());
	EXPECT_EQ(10, w.size());
	EXPECT_TRUE(w.seek(-1, SEEK_END));
	w.write("123", 3); // grows from inside the data, keeping what is there
	EXPECT_EQ(12, w.size());
	EXPECT_TRUE(w.seek(-12, SEEK_CUR));
	EXPECT_EQ(0, w.pos());
	EXPECT_EQ(std::string("abXYefghi123"), std::string((const char *)w.getData(), 12));
}

TEST(MemoryWriteStreamDynamicDeathTest, SeekOutsideTheData) {
	MemoryWriteStreamDynamic w(DisposeAfterUse::YES);
	w.write("abc", 3);
	EXPECT_DEATH(w.seek(4), "target >= 0 && target <= \\(int64\\)_size");
	EXPECT_DEATH(w.seek(-1), "target >= 0 && target <= \\(int64\\)_size");
}

TEST(MemoryWriteStreamDynamic, RefusesToGrowPastFourGigabytes) {
	// The source is never touched: the write is refused before any copy.
	const byte source[8] = {};
	struct Case {
		uint32 first;
		uint32 second;
	};
	const Case cases[] = {
	    {1, 0xFFFFFFFFu},  // 2^32 in total: would wrap to 0
	    {32, 0xFFFFFFF0u}, // wraps to 16, inside the capacity
	    {8, 0xFFFFFFF9u},
	};
	for (const Case &c : cases) {
		MemoryWriteStreamDynamic w(DisposeAfterUse::YES);
		std::vector<byte> first(c.first, 0x11);
		ASSERT_EQ(c.first, w.write(first.data(), c.first));
		uint64 capacity = w.capacity();
		EXPECT_EQ(0u, w.write(source, c.second));
		EXPECT_TRUE(w.err());
		EXPECT_EQ(c.first, w.size());
		EXPECT_EQ(c.first, w.pos());
		EXPECT_EQ(capacity, w.capacity());
		EXPECT_EQ(0x11, w.getData()[c.first - 1]);
		w.clearErr();
		EXPECT_EQ(1u, w.write(source, 1)); // still usable
	}
}

TEST(MemoryWriteStreamDynamic, CallerTakesTheBufferOver) {
	byte *data;
	uint32 size;
	{
		MemoryWriteStreamDynamic w(DisposeAfterUse::NO);
		w.writeUint32BE(0x01020304);
		data = w.getData();
		size = (uint32)w.size();
	}
	// The buffer outlives the writer and comes from malloc: a reader may free it.
	MemoryReadStream r(data, size, DisposeAfterUse::YES);
	EXPECT_EQ(0x01020304u, r.readUint32BE());
}

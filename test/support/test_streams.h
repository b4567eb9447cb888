#ifndef TEST_SUPPORT_TEST_STREAMS_H
#define TEST_SUPPORT_TEST_STREAMS_H

// Stream doubles for tests: a parent that counts what is asked of it, a read stream that
// cannot seek, and a write stream that accepts only so many bytes.

#include "common/memstream.h"
#include "common/stream.h"

#include <string>
#include <vector>

namespace TestSupport {

// A seekable stream over a copy of the bytes that counts reads and seeks. Like a file it
// refuses a seek before the start; unlike memory it refuses one past the end.
class CountingReadStream : public Common::SeekableReadStream {
public:
	explicit CountingReadStream(const std::string &bytes) : _bytes(bytes.begin(), bytes.end()) {}

	uint32 read(void *dataPtr, uint32 dataSize) override {
		++reads;
		uint64 left = _bytes.size() - _pos;
		if (dataSize > left) {
			dataSize = (uint32)left;
			_eos = true;
		}
		if (dataSize)
			memcpy(dataPtr, _bytes.data() + _pos, dataSize);
		_pos += dataSize;
		return dataSize;
	}
	bool eos() const override { return _eos; }
	bool err() const override { return failRead; }
	void clearErr() override { _eos = false; }
	int64 pos() const override { return _pos; }
	int64 size() const override { return (int64)_bytes.size(); }
	bool seek(int64 offset, int whence = SEEK_SET) override {
		++seeks;
		int64 target = whence == SEEK_SET ? offset : whence == SEEK_CUR ? _pos + offset : size() + offset;
		if (target < 0 || target > size())
			return false;
		_pos = target;
		_eos = false;
		return true;
	}

	int reads = 0;
	int seeks = 0;
	bool failRead = false; // err() answers true while set

private:
	std::vector<byte> _bytes;
	int64 _pos = 0;
	bool _eos = false;
};

// Reads a copy of the bytes front to back; no positioning at all.
class ForwardOnlyReadStream : public Common::ReadStream {
public:
	explicit ForwardOnlyReadStream(const std::string &bytes) : _bytes(bytes) {}
	uint32 read(void *dataPtr, uint32 dataSize) override {
		size_t left = _bytes.size() - _pos;
		if (dataSize > left) {
			dataSize = (uint32)left;
			_eos = true;
		}
		memcpy(dataPtr, _bytes.data() + _pos, dataSize);
		_pos += dataSize;
		return dataSize;
	}
	bool eos() const override { return _eos; }

private:
	std::string _bytes;
	size_t _pos = 0;
	bool _eos = false;
};

// Collects what is written until `limit` bytes are in, then accepts no more. Records the
// size of every write call.
class LimitedWriteStream : public Common::WriteStream {
public:
	explicit LimitedWriteStream(size_t limit, std::string *sink = nullptr)
	    : _limit(limit), _sink(sink ? sink : &_own) {}
	uint32 write(const void *dataPtr, uint32 dataSize) override {
		writes.push_back(dataSize);
		size_t room = _limit - _sink->size();
		if (dataSize > room)
			dataSize = (uint32)room;
		_sink->append((const char *)dataPtr, dataSize);
		return dataSize;
	}
	int64 pos() const override { return (int64)_sink->size(); }

	std::vector<uint32> writes;

private:
	size_t _limit;
	std::string _own;
	std::string *_sink;
};

} // namespace TestSupport

#endif

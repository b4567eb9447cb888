#ifndef COMMON_MEMSTREAM_H
#define COMMON_MEMSTREAM_H

// Streams over blocks of memory.

#include "common/ptr.h"
#include "common/stream.h"
#include "common/types.h"

#include <cstring>

namespace Common {

// Reads a block of memory. With DisposeAfterUse::YES the block, which must come from
// malloc, is freed with the stream; a shared reference may keep the block alive instead.
class MemoryReadStream : public SeekableReadStream {
public:
	MemoryReadStream(const byte *dataPtr, uint32 dataSize, DisposeAfterUse::Flag disposeMemory = DisposeAfterUse::NO)
	    : _ptrOrig(dataPtr), _disposeMemory(disposeMemory), _size(dataSize), _eos(false) {
		setWindow();
	}
	MemoryReadStream(const SharedPtr<byte> &ptr, uint32 dataSize)
	    : _ptrOrig(ptr.get()), _disposeMemory(DisposeAfterUse::NO), _ptrShared(ptr), _size(dataSize), _eos(false) {
		setWindow();
	}
	~MemoryReadStream() override;

	MemoryReadStream(const MemoryReadStream &) = delete;
	MemoryReadStream &operator=(const MemoryReadStream &) = delete;

	// The whole block is the readers' window: _fastPtr is the position, _fastEnd the end,
	// so that the inline integer readers and this agree on both.
	uint32 read(void *dataPtr, uint32 dataSize) final {
		if (!dataPtr)
			return 0;
		uint32 left = (uint32)(_fastEnd - _fastPtr);
		if (dataSize > left) {
			dataSize = left;
			_eos = true;
		}
		if (dataSize) {
			memcpy(dataPtr, _fastPtr, dataSize);
			_fastPtr += dataSize;
		}
		return dataSize;
	}

	bool eos() const override { return _eos; }
	void clearErr() override { _eos = false; }
	int64 pos() const override { return _fastPtr - _ptrOrig; }
	int64 size() const override { return _size; }
	// A target outside the block puts the stream at its end; always succeeds.
	bool seek(int64 offset, int whence = SEEK_SET) override;

private:
	// A null block reads as empty.
	void setWindow() {
		_fastPtr = _ptrOrig;
		_fastEnd = _ptrOrig ? _ptrOrig + _size : _ptrOrig;
	}

	const byte *const _ptrOrig;
	DisposeAfterUse::Flag _disposeMemory;
	SharedPtr<byte> _ptrShared;
	uint32 _size;
	bool _eos;
};

// Writes into a fixed buffer of the caller. A write that does not fit is cut short and
// sets err(). Does not seek.
class MemoryWriteStream : public SeekableWriteStream {
public:
	MemoryWriteStream(byte *buf, uint32 len) : _bufSize(len), _ptr(buf), _pos(0), _err(false) {}

	uint32 write(const void *dataPtr, uint32 dataSize) override;
	int64 pos() const override { return _pos; }
	int64 size() const override { return _bufSize; }
	bool seek(int64, int = SEEK_SET) override { return false; }
	bool err() const override { return _err; }
	void clearErr() override { _err = false; }

private:
	const uint32 _bufSize;
	byte *_ptr;
	uint32 _pos;
	bool _err;
};

// Writes into a buffer it grows itself in powers of two (at least 8 bytes). With
// DisposeAfterUse::NO the caller takes the buffer (from malloc) over with getData().
// Seeking back and writing overwrites in place; the size only grows. A write that would
// take the stream past 4 GiB, or whose memory cannot be had, is refused and sets err().
class MemoryWriteStreamDynamic : public SeekableWriteStream {
public:
	explicit MemoryWriteStreamDynamic(DisposeAfterUse::Flag disposeMemory)
	    : _capacity(0), _size(0), _ptr(nullptr), _data(nullptr), _pos(0), _disposeMemory(disposeMemory), _err(false) {}
	~MemoryWriteStreamDynamic() override;

	MemoryWriteStreamDynamic(const MemoryWriteStreamDynamic &) = delete;
	MemoryWriteStreamDynamic &operator=(const MemoryWriteStreamDynamic &) = delete;

	uint32 write(const void *dataPtr, uint32 dataSize) override;
	int64 pos() const override { return _pos; }
	int64 size() const override { return _size; }
	// The target must lie within the data written so far.
	bool seek(int64 offset, int whence = SEEK_SET) override;
	bool err() const override { return _err; }
	void clearErr() override { _err = false; }

	byte *getData() { return _data; }
	// Bytes allocated, for the growth policy.
	uint64 capacity() const { return _capacity; }

private:
	uint64 _capacity;
	uint32 _size;
	byte *_ptr;
	byte *_data;
	uint32 _pos;
	DisposeAfterUse::Flag _disposeMemory;
	bool _err;
};

} // namespace Common

#endif

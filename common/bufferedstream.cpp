/*
 * Puts a memory buffer between a caller and a parent stream. On the read side the parent stands at
 * the end of the buffered bytes, so the caller's position is the parent's minus the unread rest,
 * and a seek first tries to move the index within the buffer. On the write side the parent lags
 * behind by the waiting bytes, which go out when new data does not fit, on flush, before a seek
 * and at destruction. The factories at the end allocate the buffer and hand it to the wrapper,
 * which frees it.
 */
#include "common/bufferedstream.h"

#include "common/textconsole.h"
#include "common/wrapping-stream.h"

#include <cstdlib>
#include <cstring>

namespace Common {

namespace {

// Base as for WrappingReadStream.
template<class Base>
class BufferedReadStream : public WrappingReadStream<Base> {
public:
	// Takes ownership of buf, which must come from malloc because the destructor calls free.
	// Nothing is buffered yet, so the first read that asks for data goes to the parent.
	BufferedReadStream(ReadStream *parentStream, byte *buf, uint32 bufSize, DisposeAfterUse::Flag disposeParentStream)
	    : WrappingReadStream<Base>(parentStream, disposeParentStream), _buf(buf), _pos(0), _bufSize(0),
	      _realBufSize(bufSize) {}
	~BufferedReadStream() override { free(_buf); }

	BufferedReadStream(const BufferedReadStream &) = delete;
	BufferedReadStream &operator=(const BufferedReadStream &) = delete;

	// The parent can reach its end while unread bytes remain here, so its flag is not passed
	// through; read() raises our own once the buffered bytes are used up.
	bool eos() const override { return this->_eos; }
	uint32 read(void *dataPtr, uint32 dataSize) override;

protected:
	byte *_buf;
	uint32 _pos;         // read index into _buf
	uint32 _bufSize;     // valid bytes in _buf
	uint32 _realBufSize; // capacity of _buf
};

// Uses up the buffered bytes, then either reads the rest straight into the caller's memory or
// refills the buffer. With a capacity of 8 and 3 bytes unread, a request for 10 copies 3, refills
// and copies 7; a request for 20 copies 3 and reads 17 directly.
template<class Base>
uint32 BufferedReadStream<Base>::read(void *dataPtr, uint32 dataSize) {
	byte *dst = (byte *)dataPtr;
	uint32 buffered = _bufSize - _pos;
	if (dataSize <= buffered) {
		if (dataSize)
			memcpy(dst, _buf + _pos, dataSize);
		_pos += dataSize;
		return dataSize;
	}

	if (buffered) {
		memcpy(dst, _buf + _pos, buffered);
		dst += buffered;
		dataSize -= buffered;
	}
	_pos = _bufSize;

	if (dataSize > _realBufSize) {
		uint32 got = this->_parentStream->read(dst, dataSize);
		if (this->_parentStream->eos())
			this->_eos = true;
		// Keep the tail of what was read, consumed, so a short step back still hits the buffer.
		uint32 kept = got < _realBufSize ? got : _realBufSize;
		if (kept)
			memcpy(_buf, dst + got - kept, kept);
		// Index and count are equal, so nothing counts as unread and the kept bytes are reached
		// only by seeking back.
		_bufSize = _pos = kept;
		return buffered + got;
	}

	_bufSize = this->_parentStream->read(_buf, _realBufSize);
	_pos = 0;
	// If the parent ended but enough bytes arrived, the caller has not met the end yet, so the
	// flag stays down.
	if (_bufSize < dataSize) {
		if (this->_parentStream->eos())
			this->_eos = true;
		dataSize = _bufSize;
	}
	if (dataSize)
		memcpy(dst, _buf, dataSize);
	_pos = dataSize;
	return buffered + dataSize;
}

class BufferedSeekableReadStream : public BufferedReadStream<SeekableReadStream> {
public:
	BufferedSeekableReadStream(SeekableReadStream *parentStream, byte *buf, uint32 bufSize,
	                           DisposeAfterUse::Flag disposeParentStream)
	    : BufferedReadStream<SeekableReadStream>(parentStream, buf, bufSize, disposeParentStream),
	      _seekableParent(parentStream) {}

	int64 pos() const override { return _seekableParent->pos() - (_bufSize - _pos); }
	int64 size() const override { return _seekableParent->size(); }
	bool seek(int64 offset, int whence = SEEK_SET) override;

private:
	SeekableReadStream *_seekableParent;
};

// Turns the target into an index into the buffer and asks the parent only if it falls outside.
// With 8 bytes buffered, _pos 3 and the parent at 108, we stand at 103, so SEEK_SET 101 gives 3 +
// 101 - 103 = 1.
bool BufferedSeekableReadStream::seek(int64 offset, int whence) {
	_eos = false;
	int64 unread = _bufSize - _pos;
	int64 candidate;
	if (whence == SEEK_CUR) {
		candidate = (int64)_pos + offset;
	} else {
		int64 logical = _seekableParent->pos() - unread;
		if (whence == SEEK_END)
			candidate = (int64)_pos + _seekableParent->size() + offset - logical;
		else
			candidate = (int64)_pos + offset - logical;
	}
	// An index equal to _bufSize is accepted too: everything is then consumed and the next read
	// refills.
	if (candidate >= 0 && candidate <= (int64)_bufSize) {
		_pos = (uint32)candidate;
		return true;
	}

	// The parent stands `unread` bytes ahead of us.
	if (whence == SEEK_CUR)
		offset -= unread;
	// A refused seek keeps the buffer, so the position stays where it was.
	if (!_seekableParent->seek(offset, whence))
		return false;
	// The old bytes no longer lie just before the parent's position, so they must be dropped.
	_bufSize = _pos = 0;
	return true;
}

class BufferedWriteStream : public SeekableWriteStream {
public:
	// _seekableParent is the same object as _parentStream, or null if the parent cannot seek;
	// size() then answers -1 and seek() fails.
	BufferedWriteStream(WriteStream *parentStream, byte *buf, uint32 bufSize)
	    : _parentStream(parentStream), _seekableParent(dynamic_cast<SeekableWriteStream *>(parentStream)), _buf(buf),
	      _pos(0), _bufSize(bufSize), _err(false) {}
	~BufferedWriteStream() override {
		// The parent must still exist to take the last bytes, so draining comes before its
		// deletion.
		if (!drain())
			warning("Buffered write stream: the last buffered bytes could not be written");
		delete _parentStream;
		free(_buf);
	}

	BufferedWriteStream(const BufferedWriteStream &) = delete;
	BufferedWriteStream &operator=(const BufferedWriteStream &) = delete;

	uint32 write(const void *dataPtr, uint32 dataSize) override;
	// _err persists, so after a short drain flush keeps failing until clearErr() is called.
	bool flush() override { return drain() && !_err; }
	int64 pos() const override { return _parentStream->pos() + _pos; }
	int64 size() const override;
	bool seek(int64 offset, int whence = SEEK_SET) override;
	bool err() const override { return _err || _parentStream->err(); }
	void clearErr() override {
		_err = false;
		_parentStream->clearErr();
	}

private:
	// Hands the buffered bytes to the parent. Bytes it does not accept are lost; that
	// is remembered in the error state.
	bool drain();

	WriteStream *_parentStream;
	SeekableWriteStream *_seekableParent;
	byte *_buf;
	uint32 _pos;     // bytes waiting in _buf
	uint32 _bufSize; // capacity of _buf
	bool _err;
};

bool BufferedWriteStream::drain() {
	if (_pos == 0)
		return true;
	uint32 waiting = _pos;
	// Emptied before the write, so that refused bytes are not sent again by a later drain or the
	// destructor.
	_pos = 0;
	if (_parentStream->write(_buf, waiting) == waiting)
		return true;
	_err = true;
	return false;
}

uint32 BufferedWriteStream::write(const void *dataPtr, uint32 dataSize) {
	if (_bufSize - _pos >= dataSize) {
		if (dataSize)
			memcpy(_buf + _pos, dataPtr, dataSize);
		_pos += dataSize;
		return dataSize;
	}
	// Older bytes must reach the parent before newer ones. If they do not, none of the new data is
	// taken.
	if (!drain())
		return 0;
	if (dataSize <= _bufSize) {
		memcpy(_buf, dataPtr, dataSize);
		_pos = dataSize;
		return dataSize;
	}
	return _parentStream->write(dataPtr, dataSize);
}

// Waiting bytes may extend the parent: size 100, position 98 and 5 waiting give 103, while at
// position 10 the answer stays 100.
int64 BufferedWriteStream::size() const {
	if (!_seekableParent)
		return -1;
	int64 parentSize = _seekableParent->size();
	int64 end = _seekableParent->pos() + _pos;
	return parentSize > end ? parentSize : end;
}

bool BufferedWriteStream::seek(int64 offset, int whence) {
	// The waiting bytes belong at the old position. Draining them also brings the parent level
	// with the caller, so SEEK_CUR needs no correction as it does in the reader.
	drain();
	if (!_seekableParent)
		return false;
	return _seekableParent->seek(offset, whence);
}

// One byte at least, so that a zero-sized buffer is still a valid pointer. On failure the
// parent is released as the wrapper would have released it.
byte *allocateBuffer(uint32 bufSize, Stream *parentStream, DisposeAfterUse::Flag disposeParentStream) {
	byte *buf = (byte *)malloc(bufSize ? bufSize : 1);
	if (!buf) {
		warning("Cannot allocate a stream buffer of %u bytes", bufSize);
		if (disposeParentStream == DisposeAfterUse::YES)
			delete parentStream;
	}
	return buf;
}

} // namespace

ReadStream *bufferReadStream(ReadStream *parentStream, uint32 bufSize, DisposeAfterUse::Flag disposeParentStream) {
	if (!parentStream)
		return nullptr;
	byte *buf = allocateBuffer(bufSize, parentStream, disposeParentStream);
	if (!buf)
		return nullptr;
	return new BufferedReadStream<ReadStream>(parentStream, buf, bufSize, disposeParentStream);
}

SeekableReadStream *bufferSeekableReadStream(SeekableReadStream *parentStream, uint32 bufSize,
                                             DisposeAfterUse::Flag disposeParentStream) {
	if (!parentStream)
		return nullptr;
	byte *buf = allocateBuffer(bufSize, parentStream, disposeParentStream);
	if (!buf)
		return nullptr;
	return new BufferedSeekableReadStream(parentStream, buf, bufSize, disposeParentStream);
}

SeekableWriteStream *bufferWriteStream(WriteStream *parentStream, uint32 bufSize) {
	if (!parentStream)
		return nullptr;
	// YES because the wrapper would own the parent in any case, so a failed allocation must delete
	// it too.
	byte *buf = allocateBuffer(bufSize, parentStream, DisposeAfterUse::YES);
	if (!buf)
		return nullptr;
	return new BufferedWriteStream(parentStream, buf, bufSize);
}

} // namespace Common

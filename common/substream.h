#ifndef COMMON_SUBSTREAM_H
#define COMMON_SUBSTREAM_H

// Windows onto a parent stream.

#include "common/stream.h"
#include "common/types.h"
#include "common/wrapping-stream.h"

namespace Common {

class Mutex;

// The next `end` bytes of a parent read stream, from where the parent stands now; Base as
// for WrappingReadStream.
template<class Base>
class SubReadStreamOf : public WrappingReadStream<Base> {
public:
	SubReadStreamOf(ReadStream *parentStream, uint32 end, DisposeAfterUse::Flag disposeParentStream);

	bool eos() const override { return this->_eos || this->_parentStream->eos(); }
	uint32 read(void *dataPtr, uint32 dataSize) override;

protected:
	uint32 _pos;
	uint32 _end;
};

class SubReadStream : public SubReadStreamOf<ReadStream> {
public:
	SubReadStream(ReadStream *parentStream, uint32 end, DisposeAfterUse::Flag disposeParentStream = DisposeAfterUse::NO)
	    : SubReadStreamOf<ReadStream>(parentStream, end, disposeParentStream) {}
};

// The bytes [begin, end) of a seekable parent; position 0 is the parent's begin, and the
// stream starts there. The window is not checked against the parent: bytes the parent
// does not have read short and set eos().
class SeekableSubReadStream : public SubReadStreamOf<SeekableReadStream> {
public:
	SeekableSubReadStream(SeekableReadStream *parentStream, uint32 begin, uint32 end,
	                      DisposeAfterUse::Flag disposeParentStream = DisposeAfterUse::NO);

	int64 pos() const override { return _pos - _begin; }
	int64 size() const override { return _end - _begin; }
	// A target outside the window fails and leaves the position alone: such offsets come
	// from damaged data far more often than from a wrong caller.
	bool seek(int64 offset, int whence = SEEK_SET) override;

protected:
	SeekableReadStream *_seekableParent;
	uint32 _begin;
};

// Puts the shared parent back at its own position before every read, so that several
// windows onto one parent can be read alternately.
class SafeSeekableSubReadStream : public SeekableSubReadStream {
public:
	SafeSeekableSubReadStream(SeekableReadStream *parentStream, uint32 begin, uint32 end,
	                          DisposeAfterUse::Flag disposeParentStream = DisposeAfterUse::NO)
	    : SeekableSubReadStream(parentStream, begin, end, disposeParentStream) {}

	uint32 read(void *dataPtr, uint32 dataSize) override;
};

// As SafeSeekableSubReadStream, for windows read from several threads: every reposition
// and read holds the caller's mutex, which must outlive the stream.
class SafeMutexedSeekableSubReadStream : public SafeSeekableSubReadStream {
public:
	SafeMutexedSeekableSubReadStream(SeekableReadStream *parentStream, uint32 begin, uint32 end,
	                                 DisposeAfterUse::Flag disposeParentStream, Mutex &mutex)
	    : SafeSeekableSubReadStream(parentStream, begin, end, disposeParentStream), _mutex(mutex) {}

	uint32 read(void *dataPtr, uint32 dataSize) override;

private:
	Mutex &_mutex;
};

} // namespace Common

#endif

#ifndef COMMON_WRAPPING_STREAM_H
#define COMMON_WRAPPING_STREAM_H

#include "common/ptr.h"
#include "common/stream.h"

namespace Common {

// What every read stream over a parent stream shares: the parent, owned or not; the wrapper's
// own end of stream; and the parent's error state, which is the wrapper's. Base is ReadStream
// or SeekableReadStream, so that a seekable wrapper has one ReadStream without a virtual base.
template<class Base = ReadStream>
class WrappingReadStream : public Base {
public:
	bool err() const override { return _parentStream->err(); }
	void clearErr() override {
		_eos = false;
		_parentStream->clearErr();
	}

protected:
	WrappingReadStream(ReadStream *parentStream, DisposeAfterUse::Flag disposeParentStream)
	    : _parentStream(parentStream, disposeParentStream), _eos(false) {}

	DisposablePtr<ReadStream> _parentStream;
	bool _eos;
};

} // namespace Common

#endif

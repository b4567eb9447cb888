/*
 * Clips reads to a window of a parent stream and forwards them, counting consumed bytes in _pos.
 * In the seekable forms _pos and _end are absolute parent offsets; otherwise they count from where
 * the parent stood at construction.
 */
#include "common/substream.h"

#include "common/mutex.h"

namespace Common {

template<class Base>
SubReadStreamOf<Base>::SubReadStreamOf(ReadStream *parentStream, uint32 end, DisposeAfterUse::Flag disposeParentStream)
    : WrappingReadStream<Base>(parentStream, disposeParentStream), _pos(0), _end(end) {
	assert(parentStream);
}

template<class Base>
uint32 SubReadStreamOf<Base>::read(void *dataPtr, uint32 dataSize) {
	// Subtracting cannot wrap, as _pos never passes _end: with 10 bytes left, asking for 10 leaves
	// _eos unset, asking for 11 sets it.
	if (dataSize > _end - _pos) {
		dataSize = _end - _pos;
		this->_eos = true;
	}
	dataSize = this->_parentStream->read(dataPtr, dataSize);
	_pos += dataSize;
	return dataSize;
}

// The member bodies are visible only here, so other bases would not link.
template class SubReadStreamOf<ReadStream>;
template class SubReadStreamOf<SeekableReadStream>;

SeekableSubReadStream::SeekableSubReadStream(SeekableReadStream *parentStream, uint32 begin, uint32 end,
                                             DisposeAfterUse::Flag disposeParentStream)
    : SubReadStreamOf<SeekableReadStream>(parentStream, end, disposeParentStream), _seekableParent(parentStream),
      _begin(begin) {
	assert(_begin <= _end);
	_pos = _begin;
	_seekableParent->seek(_pos);
	_eos = false;
}

bool SeekableSubReadStream::seek(int64 offset, int whence) {
	// For a window [100, 150), SEEK_SET 5 gives 105 and SEEK_END -10 gives 140; 150 itself is
	// allowed.
	int64 target = seekTarget(offset, whence, _begin, _pos, _begin + size());
	if (target < (int64)_begin || target > (int64)_end)
		return false;

	_pos = (uint32)target;
	bool ok = _seekableParent->seek(_pos);
	if (ok)
		_eos = false;
	return ok;
}

uint32 SafeSeekableSubReadStream::read(void *dataPtr, uint32 dataSize) {
	// Another window may have moved the shared parent since our last read. Only the parent
	// moves: our own end-of-stream state is the caller's to clear.
	_seekableParent->seek(_pos);
	return SeekableSubReadStream::read(dataPtr, dataSize);
}

uint32 SafeMutexedSeekableSubReadStream::read(void *dataPtr, uint32 dataSize) {
	// Held across both the reposition and the read, so no other holder moves the parent in
	// between.
	StackLock lock(_mutex);
	return SafeSeekableSubReadStream::read(dataPtr, dataSize);
}

} // namespace Common

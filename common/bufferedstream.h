#ifndef COMMON_BUFFEREDSTREAM_H
#define COMMON_BUFFEREDSTREAM_H

// Buffering wrappers. Small reads and writes are served from a buffer of the caller's
// chosen size; reads larger than the buffer go straight to the parent, and short
// backward seeks are served from the buffer without touching the parent.
// Each factory returns null for a null parent.

#include "common/stream.h"
#include "common/types.h"

namespace Common {

ReadStream *bufferReadStream(ReadStream *parentStream, uint32 bufSize, DisposeAfterUse::Flag disposeParentStream);

// Seeks report the parent's result.
SeekableReadStream *bufferSeekableReadStream(SeekableReadStream *parentStream, uint32 bufSize,
                                             DisposeAfterUse::Flag disposeParentStream);

// Always takes ownership of the parent. If the parent accepts fewer bytes than are drained
// into it, the stream keeps an error state: err() is true and flush() fails; losing bytes
// at destruction gives a warning.
SeekableWriteStream *bufferWriteStream(WriteStream *parentStream, uint32 bufSize);

} // namespace Common

#endif

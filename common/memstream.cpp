/*
 * Moves bytes between callers and memory blocks while keeping a position pointer and counter in
 * step. The fixed writer truncates at its buffer's end; the growing one reallocates first and then
 * copies. Both signal trouble through _err, which stays set across later writes until it is
 * cleared.
 */
#include "common/memstream.h"

#include <cstdlib>
#include <cstring>

namespace Common {

namespace {
// Positions and sizes of the memory streams are 32-bit.
const uint64 kMaxMemoryStreamSize = 0xFFFFFFFFu;
} // namespace

MemoryReadStream::~MemoryReadStream() {
	if (_disposeMemory == DisposeAfterUse::YES)
		free(const_cast<byte *>(_ptrOrig));
}

bool MemoryReadStream::seek(int64 offset, int whence) {
	int64 target = seekTarget(offset, whence, 0, pos(), _size);
	if (target < 0 || target > (int64)_size)
		target = _size;
	if (_ptrOrig)
		_fastPtr = _ptrOrig + target;
	_eos = false;
	return true;
}

uint32 MemoryWriteStream::write(const void *dataPtr, uint32 dataSize) {
	// Subtracting cannot wrap, since _pos never passes _bufSize; adding dataSize to _pos could.
	if (dataSize > _bufSize - _pos) {
		dataSize = _bufSize - _pos;
		_err = true;
	}
	if (dataSize)
		memcpy(_ptr, dataPtr, dataSize);
	_ptr += dataSize;
	_pos += dataSize;
	return dataSize;
}

MemoryWriteStreamDynamic::~MemoryWriteStreamDynamic() {
	if (_disposeMemory == DisposeAfterUse::YES)
		free(_data);
}

uint32 MemoryWriteStreamDynamic::write(const void *dataPtr, uint32 dataSize) {
	uint64 needed = (uint64)_pos + dataSize;
	if (needed > kMaxMemoryStreamSize) {
		_err = true;
		return 0;
	}
	if (needed >= _capacity) {
		// Rounds up from 8, so 9 bytes take 16. An empty first write allocates 8 bytes too. The
		// 64-bit type lets the doubling pass 2 GiB without wrapping to zero.
		uint64 newCapacity = 8;
		while (newCapacity < needed)
			newCapacity *= 2;
		if (newCapacity > _capacity) {
			byte *grown = (byte *)malloc((size_t)newCapacity);
			if (!grown) {
				_err = true;
				return 0;
			}
			if (_data) {
				memcpy(grown, _data, _size);
				free(_data);
			}
			_data = grown;
			_capacity = newCapacity;
			_ptr = _data + _pos;
		}
	}
	if (dataSize) {
		memcpy(_ptr, dataPtr, dataSize);
		_ptr += dataSize;
		_pos += dataSize;
		if (_pos > _size)
			_size = _pos;
	}
	return dataSize;
}

bool MemoryWriteStreamDynamic::seek(int64 offset, int whence) {
	int64 target = seekTarget(offset, whence, 0, _pos, _size);
	assert(target >= 0 && target <= (int64)_size);
	_pos = (uint32)target;
	_ptr = _data + _pos;
	return true;
}

} // namespace Common

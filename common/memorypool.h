#ifndef COMMON_MEMORYPOOL_H
#define COMMON_MEMORYPOOL_H

// Pools of equal-sized chunks carved from geometrically growing pages: no per-chunk
// header, constant-time allocation and release. Hash-map nodes and string reference
// counts live in them.

#include "common/array.h"
#include "common/noncopyable.h"
#include "common/types.h"

namespace Common {

class MemoryPool : NonCopyable {
protected:
	struct Page {
		void *start;
		size_t numChunks;
	};

	size_t _chunkSize;
	Array<Page> _pages;
	void *_next;           // head of the free list, threaded through the free chunks
	size_t _chunksPerPage; // size of the next page

	void allocPage();
	void threadPageChunks(const Page &page);
	bool pageContains(const void *ptr, const Page &page) const;

public:
	explicit MemoryPool(size_t chunkSize);
	~MemoryPool();

	// Inline: these are the hot path of every hash-map insertion and erasure.
	void *allocChunk() {
		if (!_next)
			allocPage();
		assert(_next);

		void *result = _next;
		_next = *(void **)result;
		return result;
	}

	// Last in, first out. The chunk must come from this pool; nothing checks it.
	void returnChunk(void *ptr) {
		*(void **)ptr = _next;
		_next = ptr;
	}

	// Gives back to the heap every page none of whose chunks is in use.
	void freeEmptyPages();

	size_t getChunkSize() const { return _chunkSize; }
};

// A pool with inline room for its first NUM_INTERNAL_CHUNKS chunks, so that a small owner
// never touches the heap. The inline page is never listed, hence never freed.
template<size_t CHUNK_SIZE, size_t NUM_INTERNAL_CHUNKS = 32>
class FixedSizeMemoryPool : public MemoryPool {
private:
	enum { REAL_CHUNK_SIZE = CHUNK_SIZE < 8 ? 8 : (CHUNK_SIZE + 7) & ~(size_t)7 };

	// Chunks promise 8-byte alignment; more would make a pool owner (a map of maps) unpoolable.
	alignas(8) byte _storage[NUM_INTERNAL_CHUNKS * REAL_CHUNK_SIZE];

public:
	FixedSizeMemoryPool() : MemoryPool(CHUNK_SIZE) {
		assert(REAL_CHUNK_SIZE == _chunkSize);
		Page internalPage = {_storage, NUM_INTERNAL_CHUNKS};
		threadPageChunks(internalPage);
	}
};

template<size_t CHUNK_SIZE>
class FixedSizeMemoryPool<CHUNK_SIZE, 0> : public MemoryPool {
public:
	FixedSizeMemoryPool() : MemoryPool(CHUNK_SIZE) {}
};

// Fill count elements with value; a count of 0 stores nothing.
void memset16(uint16 *dst, uint16 val, size_t count);
void memset32(uint32 *dst, uint32 val, size_t count);
void memset64(uint64 *dst, uint64 val, size_t count);

} // namespace Common

// Placement into a pool chunk. The matching release is: run the destructor, then
// pool.returnChunk(ptr).
inline void *operator new(size_t nbytes, Common::MemoryPool &pool) {
	assert(nbytes <= pool.getChunkSize());
	return pool.allocChunk();
}

// Only reached if a constructor placed in a pool fails to complete.
inline void operator delete(void *p, Common::MemoryPool &pool) {
	pool.returnChunk(p);
}

#endif

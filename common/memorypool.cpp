#include "common/memorypool.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cstdlib>

namespace Common {

namespace {

enum { kInitialChunksPerPage = 8, kMaxPageBytes = 16 * 1024 * 1024 };

size_t adjustChunkSize(size_t chunkSize) {
	// Every free chunk holds the free-list link, so 8 bytes at least, in steps of 8.
	const size_t rounded = (chunkSize + 7) & ~(size_t)7;
	return rounded < 8 ? 8 : rounded;
}

} // namespace

MemoryPool::MemoryPool(size_t chunkSize)
    : _chunkSize(adjustChunkSize(chunkSize)), _next(nullptr), _chunksPerPage(kInitialChunksPerPage) {}

MemoryPool::~MemoryPool() {
	for (uint i = 0; i < _pages.size(); ++i)
		::free(_pages[i].start);
}

void MemoryPool::allocPage() {
	Page page;

	page.numChunks = _chunksPerPage;
	assert(page.numChunks * _chunkSize < 16 * 1024 * 1024);

	page.start = ::malloc(page.numChunks * _chunkSize);
	assert(page.start);

	_pages.push_back(page);

	// Double the next page, but stop at the largest size under the page limit rather
	// than let a big pool run into the assertion above.
	if (_chunksPerPage * 2 * _chunkSize < kMaxPageBytes)
		_chunksPerPage *= 2;

	threadPageChunks(page);
}

void MemoryPool::threadPageChunks(const Page &page) {
	// Link the chunks in address order; the last one links to the old head, so fresh
	// chunks are handed out in ascending order before any chunk freed earlier.
	void *current = page.start;
	for (size_t i = 1; i < page.numChunks; ++i) {
		void *next = (byte *)current + _chunkSize;
		*(void **)current = next;
		current = next;
	}
	*(void **)current = _next;
	_next = page.start;
}

bool MemoryPool::pageContains(const void *ptr, const Page &page) const {
	const uintptr_t p = reinterpret_cast<uintptr_t>(ptr);
	const uintptr_t start = reinterpret_cast<uintptr_t>(page.start);
	return start <= p && p < start + page.numChunks * _chunkSize;
}

void MemoryPool::freeEmptyPages() {
	const uint numPages = _pages.size();
	if (numPages == 0)
		return;

	// Count the free chunks of every page; chunks outside the list (an inline page)
	// count nowhere.
	Array<size_t> freeCounts(numPages, 0);
	for (void *iterator = _next; iterator; iterator = *(void **)iterator) {
		for (uint i = 0; i < numPages; ++i) {
			if (pageContains(iterator, _pages[i])) {
				++freeCounts[i];
				break;
			}
		}
	}

	// Even when no page is empty, the next page size below is set anew from the pages kept.
	Array<bool> freeIt(numPages, false);
	for (uint i = 0; i < numPages; ++i) {
		if (freeCounts[i] == _pages[i].numChunks)
			freeIt[i] = true;
	}

	// One pass unlinks the chunks of the pages to be freed, keeping the others' order.
	void **link = &_next;
	while (*link) {
		void *chunk = *link;
		bool drop = false;
		for (uint i = 0; i < numPages; ++i) {
			if (pageContains(chunk, _pages[i])) {
				drop = freeIt[i];
				break;
			}
		}
		if (drop)
			*link = *(void **)chunk;
		else
			link = (void **)chunk;
	}

	Array<Page> survivors;
	for (uint i = 0; i < numPages; ++i) {
		if (freeIt[i])
			::free(_pages[i].start);
		else
			survivors.push_back(_pages[i]);
	}
	_pages = survivors;

	// The next page is as large as the largest survivor; with none left, 8 chunks again.
	_chunksPerPage = kInitialChunksPerPage;
	for (uint i = 0; i < _pages.size(); ++i) {
		if (_chunksPerPage < _pages[i].numChunks)
			_chunksPerPage = _pages[i].numChunks;
	}
}

#ifdef __SSE2__
// Rows of pixels: one unaligned vector at each end and aligned vectors between, eight to a
// turn, as pixman fills. The ends overlap the middle, storing the same value twice. A start
// that is not aligned like T would put the pattern out of step with the vectors; it takes the
// plain loop.
template<typename T>
static inline bool fillVectors(T *dst, T val, size_t count) {
	const size_t bytes = count * sizeof(T);
	if (bytes < 16 || (uintptr_t)dst % sizeof(T) != 0)
		return false;
	__m128i v;
	if constexpr (sizeof(T) == 2)
		v = _mm_set1_epi16((short)val);
	else if constexpr (sizeof(T) == 4)
		v = _mm_set1_epi32((int)val);
	else
		v = _mm_set1_epi64x((long long)val);
	byte *p = (byte *)dst;
	byte *const end = p + bytes;
	_mm_storeu_si128((__m128i *)p, v);
	_mm_storeu_si128((__m128i *)(end - 16), v);
	p = (byte *)(((uintptr_t)p + 16) & ~(uintptr_t)15);
	for (; end - p >= 128; p += 128) {
		_mm_store_si128((__m128i *)p, v);
		_mm_store_si128((__m128i *)(p + 16), v);
		_mm_store_si128((__m128i *)(p + 32), v);
		_mm_store_si128((__m128i *)(p + 48), v);
		_mm_store_si128((__m128i *)(p + 64), v);
		_mm_store_si128((__m128i *)(p + 80), v);
		_mm_store_si128((__m128i *)(p + 96), v);
		_mm_store_si128((__m128i *)(p + 112), v);
	}
	for (; end - p >= 16; p += 16)
		_mm_store_si128((__m128i *)p, v);
	return true;
}
#endif

// Vectors where the processor has them; otherwise blocks of eight, then the remaining 0 to
// 7 one by one.
template<typename T>
static inline void fillElements(T *dst, T val, size_t count) {
#ifdef __SSE2__
	if (fillVectors(dst, val, count))
		return;
#endif
	for (size_t blocks = count >> 3; blocks; --blocks) {
		dst[0] = val;
		dst[1] = val;
		dst[2] = val;
		dst[3] = val;
		dst[4] = val;
		dst[5] = val;
		dst[6] = val;
		dst[7] = val;
		dst += 8;
	}
	for (size_t rest = count & 7; rest; --rest)
		*dst++ = val;
}

void memset16(uint16 *dst, uint16 val, size_t count) {
	fillElements(dst, val, count);
}

void memset32(uint32 *dst, uint32 val, size_t count) {
	fillElements(dst, val, count);
}

void memset64(uint64 *dst, uint64 val, size_t count) {
	fillElements(dst, val, count);
}

} // namespace Common

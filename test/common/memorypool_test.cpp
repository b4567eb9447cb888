/*
 * Checks how the memory pool sizes its pages, hands out and takes back chunks, and releases pages,
 * then checks the memset16, memset32 and memset64 fills. PoolProbe and FixedProbe derive from the
 * pools to read their protected state. The page tests rely on fresh chunks being served in order,
 * page after page, so an index into the list of allocated chunks tells which page a chunk lies in.
 * checkFill runs one fill over many lengths and start offsets and looks for writes outside the
 * requested range.
 */
#include "common/memorypool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Exposes the page list and free list for inspection.
class PoolProbe : public Common::MemoryPool {
public:
	explicit PoolProbe(size_t chunkSize) : MemoryPool(chunkSize) {}

	std::vector<size_t> pageChunks() const {
		std::vector<size_t> result;
		for (uint i = 0; i < _pages.size(); ++i)
			result.push_back(_pages[i].numChunks);
		return result;
	}

	// This is the size of the page to be added next, not of the newest one: with pages of 8 and 16
	// it reads 32.
	size_t nextPageChunks() const { return _chunksPerPage; }

	// A free chunk stores the address of the next free one in its own first bytes, so the list
	// needs no extra memory. The walk starts with the chunk that allocChunk would hand out next.
	std::vector<void *> freeList() const {
		std::vector<void *> result;
		for (void *p = _next; p; p = *(void **)p)
			result.push_back(p);
		return result;
	}
};

template<size_t CHUNK, size_t N>
class FixedProbe : public Common::FixedSizeMemoryPool<CHUNK, N> {
public:
	// The base class depends on the template parameters, so _pages is found only through this->.
	uint pageCount() const { return this->_pages.size(); }
};

TEST(MemoryPool, ChunkSizeRoundsUpToEightByteSteps) {
	const struct {
		size_t requested;
		size_t expected;
	} cases[] = {{0, 8}, {1, 8}, {8, 8}, {12, 16}, {13, 16}, {48, 48}};
	for (const auto &c : cases) {
		Common::MemoryPool pool(c.requested);
		EXPECT_EQ(pool.getChunkSize(), c.expected) << "requested " << c.requested;
	}
}

TEST(MemoryPool, PagesDoubleAndFreshChunksAscend) {
	PoolProbe pool(12);
	std::vector<byte *> chunks;
	for (int i = 0; i < 9; ++i)
		chunks.push_back((byte *)pool.allocChunk());

	// The request for 12 bytes rounds up to 16, hence the spacing checked below. The ninth chunk
	// no longer fits in the first page of 8 and brings in one of 16. The spacing loop stops before
	// it, as separate pages need not be adjacent.
	EXPECT_EQ(pool.pageChunks(), (std::vector<size_t>{8, 16}));
	for (int i = 1; i < 8; ++i)
		EXPECT_EQ(chunks[i], chunks[i - 1] + 16) << "chunk " << i;
	EXPECT_EQ(pool.nextPageChunks(), 32u);
}

TEST(MemoryPool, ReturnedChunkComesBackFirst) {
	Common::MemoryPool pool(8);
	void *a = pool.allocChunk();
	void *b = pool.allocChunk();
	pool.returnChunk(a);
	pool.returnChunk(b);
	EXPECT_EQ(pool.allocChunk(), b);
	EXPECT_EQ(pool.allocChunk(), a);
}

TEST(MemoryPool, FreeEmptyPagesWithAllChunksBackFreesEverything) {
	PoolProbe pool(8);
	std::vector<void *> chunks;
	for (int i = 0; i < 30; ++i)
		chunks.push_back(pool.allocChunk());
	for (void *p : chunks)
		pool.returnChunk(p);

	// Thirty chunks need pages of 8, 16 and 32, so 26 chunks of the last page were never handed
	// out. They count as free too, or that page would stay.
	pool.freeEmptyPages();
	EXPECT_TRUE(pool.pageChunks().empty());
	// A link left pointing into a released page would make the next allocChunk return freed
	// memory.
	EXPECT_TRUE(pool.freeList().empty());
	EXPECT_EQ(pool.nextPageChunks(), 8u);

	pool.allocChunk();
	EXPECT_EQ(pool.pageChunks(), (std::vector<size_t>{8}));
}

TEST(MemoryPool, FreeEmptyPagesFreesOnlyWhollyFreePages) {
	PoolProbe pool(8);
	std::vector<byte *> chunks;
	for (int i = 0; i < 8 + 16 + 32; ++i)
		chunks.push_back((byte *)pool.allocChunk());
	ASSERT_EQ(pool.pageChunks(), (std::vector<size_t>{8, 16, 32}));

	// Give back the whole 16-chunk page and some chunks of the others.
	for (int i = 8; i < 24; ++i)
		pool.returnChunk(chunks[i]);
	pool.returnChunk(chunks[2]);
	pool.returnChunk(chunks[30]);
	pool.returnChunk(chunks[5]);

	pool.freeEmptyPages();
	EXPECT_EQ(pool.pageChunks(), (std::vector<size_t>{8, 32}));
	// Index 30 lies in the 32-chunk page, which starts at index 24. The links of the released page
	// are cut out, and the rest keep their order, last returned first.
	EXPECT_EQ(pool.freeList(), (std::vector<void *>{chunks[5], chunks[30], chunks[2]}));
	EXPECT_EQ(pool.nextPageChunks(), 32u);
}

// The next page always follows the largest page left, whether or not a page was freed.
TEST(MemoryPool, FreeEmptyPagesSizesTheNextPageByTheLargestSurvivor) {
	const struct {
		int allocated;
		int returnedFromStart; // chunks given back, first allocated first
		std::vector<size_t> pagesAfter;
		size_t nextAfter;
	} cases[] = {
	    {9, 0, {8, 16}, 16},           // nothing free: 32 falls back to 16
	    {9, 1, {8, 16}, 16},           // a partly free page is no empty page
	    {8 + 16 + 1, 8, {16, 32}, 32}, // the 8-chunk page goes, 32 stays the largest
	    {8, 8, {}, 8},                 // nothing left: 8 again
	};
	for (const auto &c : cases) {
		PoolProbe pool(8);
		std::vector<void *> chunks;
		for (int i = 0; i < c.allocated; ++i)
			chunks.push_back(pool.allocChunk());
		// Fresh chunks come page by page, so returning the first 8 empties exactly the first page.
		for (int i = 0; i < c.returnedFromStart; ++i)
			pool.returnChunk(chunks[i]);

		pool.freeEmptyPages();
		EXPECT_EQ(pool.pageChunks(), c.pagesAfter) << "allocated " << c.allocated;
		EXPECT_EQ(pool.nextPageChunks(), c.nextAfter) << "allocated " << c.allocated;
	}
}

TEST(MemoryPool, FixedSizePoolServesInlineChunksFirst) {
	FixedProbe<24, 10> pool;
	std::vector<void *> chunks;
	for (int i = 0; i < 10; ++i)
		chunks.push_back(pool.allocChunk());
	EXPECT_EQ(pool.pageCount(), 0u);

	chunks.push_back(pool.allocChunk());
	EXPECT_EQ(pool.pageCount(), 1u);

	for (void *p : chunks)
		pool.returnChunk(p);
	// Inline chunks share returnChunk with those from the heap, but their storage is part of the
	// pool object. Only the heap page may go, and the inline chunks must remain on the free list.
	pool.freeEmptyPages();
	EXPECT_EQ(pool.pageCount(), 0u);

	// The inline chunks stay usable after the heap page is gone.
	for (int i = 0; i < 10; ++i)
		pool.allocChunk();
	EXPECT_EQ(pool.pageCount(), 0u);
}

TEST(MemoryPool, PlacementNewChecksChunkSize) {
	Common::MemoryPool pool(8);
	struct Small {
		uint32 a, b;
	};
	Small *s = new (pool) Small{1, 2};
	EXPECT_EQ(s->b, 2u);
	pool.returnChunk(s);

	struct Big {
		uint64 a, b;
	};
	// Big takes 16 bytes and the chunk has 8. The death test runs the statement in a child
	// process, and the expected text exists only when assertions are compiled in.
	EXPECT_DEATH(new (pool) Big(), "Assertion `nbytes <= pool.getChunkSize\\(\\)' failed");
}

// Every width, short runs and runs around the length where the fill changes its method,
// from starts at every element offset of a 64-byte line; guards all around.
template<typename T>
void checkFill(void (*fill)(T *, T, size_t), T value, std::initializer_list<size_t> longCounts) {
	std::vector<size_t> counts;
	for (size_t count = 0; count <= 17; ++count)
		counts.push_back(count);
	counts.insert(counts.end(), longCounts);
	const size_t kGuard = 9;
	for (size_t count : counts) {
		for (size_t offset = 0; offset < 64 / sizeof(T); ++offset) {
			// The two extra lines pay for rounding up to a line and for the offset. For uint16,
			// each takes at most 31 elements, 62 of the 64 added.
			std::vector<T> storage(count + 2 * kGuard + 2 * 64 / sizeof(T), 0);
			T *line = (T *)(((uintptr_t)storage.data() + 63) & ~(uintptr_t)63);
			T *start = line + offset;
			// The complement differs from the value in every bit, so a single wrong byte shows.
			// The cast cuts off the integer promotion: ~0xBEEF becomes 0x4110 again for uint16.
			const T guard = (T)~value;
			std::fill(storage.begin(), storage.end(), guard);
			fill(start + kGuard, value, count);
			for (T *p = storage.data(); p < storage.data() + storage.size(); ++p) {
				const bool inside = p >= start + kGuard && p < start + kGuard + count;
				if (*p != (inside ? value : guard)) {
					ADD_FAILURE() << sizeof(T) * 8 << "-bit fill of " << count << " at offset " << offset
					              << ": element " << (p - start - (ptrdiff_t)kGuard) << " wrong";
					break;
				}
			}
		}
	}
}

TEST(MemoryPool, MemsetWritesExactlyCountElements) {
	// The long counts lie around 2048 bytes at each width: 1024 * 2, 512 * 4 and 256 * 8, with one
	// element less, one more and seven more.
	checkFill<uint16>(Common::memset16, 0xBEEF, {1023, 1024, 1025, 1031, 4099});
	checkFill<uint32>(Common::memset32, 0xDEADBEEF, {511, 512, 513, 519, 1920, 2053});
	checkFill<uint64>(Common::memset64, 0x0123456789ABCDEFull, {255, 256, 257, 263, 1027});
}

} // namespace

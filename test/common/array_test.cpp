/*
 * Checks Common::Array for capacity, contents, element lifetimes and failure behaviour. Contents
 * are compared by copying the array into a std::vector through toStd, while moves of the storage
 * are seen by comparing data() pointers taken before and after an edit. Tracked keeps one static
 * count for its objects, so the test using it resets the count first and reads it again once the
 * arrays are gone. The last two tests expect the process to end and match the message it prints.
 */
#include "common/array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template<class T>
std::vector<T> toStd(const Common::Array<T> &a) {
	return std::vector<T>(a.begin(), a.end());
}

// Counts live objects, to show every constructed element is destroyed exactly once.
struct Tracked {
	static int live;
	int value;
	Tracked(int v = 0) : value(v) { ++live; }
	Tracked(const Tracked &o) : value(o.value) { ++live; }
	// A moved-from object stays live until its own destructor runs, so a move counts one more
	// object just as a copy does.
	Tracked(Tracked &&o) : value(o.value) { ++live; }
	Tracked &operator=(const Tracked &) = default;
	Tracked &operator=(Tracked &&) = default;
	~Tracked() { --live; }
	bool operator==(const Tracked &o) const { return value == o.value; }
};
int Tracked::live = 0;

TEST(Array, CapacityFollowsGrowthRules) {
	Common::Array<int> a;
	EXPECT_EQ(a.capacity(), 0u);
	EXPECT_EQ(a.data(), nullptr);

	const struct {
		uint pushes;
		uint capacity;
	} steps[] = {{1, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 32}, {33, 64}};
	// Carried over between steps: each row only adds the missing pushes, so one array passes
	// through 8, 16, 32 and 64.
	uint pushed = 0;
	for (const auto &step : steps) {
		while (pushed < step.pushes)
			a.push_back(pushed++);
		EXPECT_EQ(a.capacity(), step.capacity) << "after " << step.pushes << " pushes";
	}

	// Copies and reservations are exact.
	Common::Array<int> copy(a);
	// 33 elements sit in 64 slots here; the copy gets 33.
	EXPECT_EQ(copy.capacity(), a.size());
	Common::Array<int> reserved;
	reserved.reserve(5);
	EXPECT_EQ(reserved.capacity(), 5u);
	reserved.reserve(3);
	EXPECT_EQ(reserved.capacity(), 5u);
	// The source has room for 5 but holds nothing, and copying follows the size, so the capacity
	// becomes 0.
	copy = reserved;
	EXPECT_EQ(copy.capacity(), 0u);
}

TEST(Array, EmplaceBeforeTheEndReallocates) {
	Common::Array<int> a;
	a.push_back(1);
	a.push_back(2);
	a.push_back(3);
	ASSERT_EQ(a.capacity(), 8u);
	const int *before = a.data();

	// Four elements would fit the 8 slots, yet emplacing before the end moves to new storage;
	// pointers into the old one must not be used afterwards.
	a.emplace(a.begin(), 0);
	EXPECT_NE(a.data(), before);
	EXPECT_EQ(toStd(a), (std::vector<int>{0, 1, 2, 3}));
	EXPECT_EQ(a.capacity(), 8u);

	// insert_at is a range insertion: it fits, so the tail moves in place.
	before = a.data();
	a.insert_at(0, -1);
	EXPECT_EQ(a.data(), before);
	EXPECT_EQ(toStd(a), (std::vector<int>{-1, 0, 1, 2, 3}));
}

TEST(Array, InsertionOfOwnElementsIsSafe) {
	Common::Array<std::string> a;
	for (const char *s : {"a", "b", "c"})
		a.push_back(s);

	a.push_back(a[0]); // element of the storage, when the array is not full
	// From a b c a this gives a c b c a; the next call puts those five after the first two, making
	// ten.
	a.insert_at(1, a[2]);
	a.insert_at(2, a); // the whole array into itself
	EXPECT_EQ(toStd(a), (std::vector<std::string>{"a", "c", "a", "c", "b", "c", "a", "b", "c", "a"}));

	// Full array appending its own element: the argument lives in the old storage.
	Common::Array<std::string> full;
	// Eight pushes fill the capacity of 8, so the ninth has to reallocate while its argument still
	// refers to the old storage.
	for (int i = 0; i < 8; ++i)
		full.push_back(std::string(30, 'a' + i));
	full.push_back(full[3]);
	EXPECT_EQ(full.back(), std::string(30, 'd'));

	// Growing by copies of an own element, and assigning an own sub-range.
	Common::Array<std::string> grown(2, std::string(40, 'x'));
	grown.resize(50, grown[1]);
	EXPECT_EQ(grown[49], std::string(40, 'x'));
	grown.assign(grown.begin() + 1, grown.begin() + 3);
	EXPECT_EQ(grown.size(), 2u);
	EXPECT_EQ(grown[1], std::string(40, 'x'));
}

TEST(Array, RangeInsertionInPlace) {
	const struct {
		uint idx;
		std::vector<int> inserted;
		std::vector<int> expected;
	} cases[] = {
	    {0, {7, 8}, {7, 8, 1, 2, 3, 4}}, // the tail is longer than the range
	    {3, {7, 8}, {1, 2, 3, 7, 8, 4}}, // the range reaches past the old end
	    {4, {7}, {1, 2, 3, 4, 7}},
	    {2, {}, {1, 2, 3, 4}},
	};
	for (const auto &c : cases) {
		Common::Array<int> a;
		// Room for 16 keeps the largest result, six elements, from reallocating, so the data
		// pointer must stay the same.
		a.reserve(16);
		for (int v : {1, 2, 3, 4})
			a.push_back(v);
		Common::Array<int> range(c.inserted.data(), (uint)c.inserted.size());
		const int *storage = a.data();
		a.insert_at(c.idx, range);
		EXPECT_EQ(toStd(a), c.expected) << "at " << c.idx;
		EXPECT_EQ(a.data(), storage) << "at " << c.idx;
	}
}

TEST(Array, RemoveAtReturnsElementAndClosesGap) {
	Common::Array<int> a{10, 20, 30, 40};
	EXPECT_EQ(a.remove_at(3), 40);
	EXPECT_EQ(toStd(a), (std::vector<int>{10, 20, 30}));
	EXPECT_EQ(a.remove_at(0), 10);
	EXPECT_EQ(toStd(a), (std::vector<int>{20, 30}));
}

TEST(Array, ElementsAreDestroyedExactlyOnce) {
	Tracked::live = 0;
	{
		Common::Array<Tracked> a;
		for (int i = 0; i < 20; ++i)
			a.push_back(Tracked(i));
		a.insert_at(5, Tracked(99));
		a.remove_at(0);
		a.resize(30);
		a.resize(4);
		Common::Array<Tracked> b = a;
		b.pop_back();
		b.erase(b.begin());
		// a was cut to 4 elements; b began as a copy of those 4 and lost one at each end, leaving
		// 2.
		EXPECT_EQ(Tracked::live, 4 + 2);
		a = b;
		EXPECT_EQ(a, b);
		a.clear();
		EXPECT_EQ(a.capacity(), 0u);
	}
	EXPECT_EQ(Tracked::live, 0);
}

TEST(Array, IndexChecksEndTheProgram) {
	Common::Array<int> a{1, 2, 3};
	const Common::Array<int> &ca = a;
	Common::Array<int> empty;
	EXPECT_DEATH(a[3], "Assertion `idx < _size' failed");
	// The const reference selects the const index operator, which has to check as well.
	EXPECT_DEATH(ca[3], "Assertion `idx < _size' failed");
	EXPECT_DEATH(a.remove_at(3), "Assertion `idx < _size' failed");
	// Index 3, the size, would be a valid place to insert; 4 is the first bad one.
	EXPECT_DEATH(a.insert_at(4, 0), "Assertion `idx <= _size' failed");
	EXPECT_DEATH(empty.pop_back(), "Assertion `_size > 0' failed");
	EXPECT_DEATH(empty.front(), "Assertion `_size > 0' failed");
	EXPECT_DEATH(empty.back(), "Assertion `_size > 0' failed");
	// The expected text is a regular expression, so the plus sign is escaped to be matched
	// literally.
	EXPECT_DEATH(a.emplace(a.end() + 1, 5), "Assertion `pos >= _storage && pos <= _storage \\+ _size' failed");
}

TEST(Array, ImpossibleSizesAreFatalNotOverflows) {
	struct Block {
		byte bytes[4096];
	};
	Common::Array<Block> blocks;
	// 2^20 blocks of 4 KiB: the byte count does not fit 32 bits.
	EXPECT_DEATH(blocks.reserve(1u << 20), "Common::Array: failure to allocate 4294967295 bytes");
	// The message names the largest 32-bit value, 4294967295, since the true byte count cannot be
	// expressed in 32 bits.
	EXPECT_DEATH(blocks.resize(0xFFFFFFFFu), "Common::Array: failure to allocate 4294967295 bytes");
}

} // namespace

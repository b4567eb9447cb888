#include "common/algorithm.h"
#include "common/array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<int> makeInput(const char *kind, size_t n) {
	std::vector<int> v(n);
	std::mt19937 rng(42);
	for (size_t i = 0; i < n; ++i) {
		switch (kind[0]) {
			case 'r': // random
				v[i] = (int)(rng() % 1000000);
				break;
			case 's': // sorted
				v[i] = (int)i;
				break;
			case 'd': // descending
				v[i] = (int)(n - i);
				break;
			case 'e': // all equal
				v[i] = 7;
				break;
			case 'f': // few distinct keys
				v[i] = (int)(rng() % 3);
				break;
			case 'o': // organ pipe
				v[i] = (int)(i < n / 2 ? i : n - i);
				break;
		}
	}
	return v;
}

TEST(Sort, AgreesWithStdSort) {
	for (const char *kind : {"random", "sorted", "descending", "equal", "few", "organ"}) {
		for (size_t n : {0, 1, 2, 3, 15, 16, 17, 100, 1000, 4097}) {
			std::vector<int> ours = makeInput(kind, n);
			std::vector<int> expected = ours;
			std::sort(expected.begin(), expected.end());
			Common::sort(ours.begin(), ours.end());
			EXPECT_EQ(ours, expected) << kind << " n=" << n;
		}
	}
}

TEST(Sort, ComparisonDecidesTheOrder) {
	Common::Array<int> a{3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};
	Common::sort(a.begin(), a.end(), Common::Greater<int>());
	for (uint i = 1; i < a.size(); ++i)
		EXPECT_GE(a[i - 1], a[i]);

	// A non-strict comparison still yields an ordered result.
	std::vector<int> v = makeInput("few", 5000);
	Common::sort(v.begin(), v.end(), [](int x, int y) { return x <= y; });
	EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
}

// Counted in comparisons, not in time, so that a loaded machine gives the same answer. A
// quadratic sort would need some 1e12 here; the budget, a few n log n, stops it early.
TEST(Sort, MillionEqualKeysStayFast) {
	struct OverBudget {};
	const size_t n = 1000000;
	const uint64_t budget = 4 * (uint64_t)n * 20; // log2(1e6) is about 20
	for (const char *kind : {"equal", "sorted", "descending", "organ", "random"}) {
		std::vector<int> v = makeInput(kind, n);
		uint64_t comparisons = 0;
		bool finished = true;
		try {
			Common::sort(v.begin(), v.end(), [&](int a, int b) {
				if (++comparisons > budget)
					throw OverBudget();
				return a < b;
			});
		} catch (const OverBudget &) {
			finished = false;
		}
		EXPECT_TRUE(finished) << kind << ": more than " << budget << " comparisons";
		EXPECT_TRUE(std::is_sorted(v.begin(), v.end())) << kind;
	}
}

TEST(Sort, MovesElementsWithoutLosingThem) {
	std::vector<std::vector<int>> v;
	std::mt19937 rng(3);
	for (int i = 0; i < 300; ++i)
		v.push_back(std::vector<int>(1 + rng() % 4, (int)(rng() % 50)));
	std::vector<std::vector<int>> expected = v;
	std::sort(expected.begin(), expected.end());
	Common::sort(v.begin(), v.end());
	EXPECT_EQ(v, expected);
}

} // namespace

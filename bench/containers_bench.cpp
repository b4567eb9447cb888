// The containers against the standard library: hash-map lookups, pool churn, sorting.
#include "common/algorithm.h"
#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/memorypool.h"
#include "common/str.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const int kIntKeys = 1000000;

// Built at the first call and shared from then on, so both maps are filled with the same keys in
// the same order. Random 32-bit draws can repeat; a repeat stores the same key ^ 1 again, and the
// map just ends up with slightly fewer than a million entries.
const std::vector<uint> &intKeys() {
	static std::vector<uint> keys = [] {
		std::vector<uint> k(kIntKeys);
		std::mt19937 rng(99);
		for (uint &key : k)
			key = rng();
		return k;
	}();
	return keys;
}

// Lookup order differs from insertion order so that neither side walks memory linearly.
const std::vector<uint> &intProbes() {
	static std::vector<uint> probes = [] {
		// A copy, so the shuffle leaves the insertion order in intKeys as it was.
		std::vector<uint> p = intKeys();
		std::shuffle(p.begin(), p.end(), std::mt19937(5));
		return p;
	}();
	return probes;
}

void hashmapIntLookupOurs(benchmark::State &state) {
	Common::HashMap<uint, uint> map;
	for (uint key : intKeys())
		map[key] = key ^ 1;
	// The map is filled before this loop, so only lookups are timed. The sum may wrap, which is
	// harmless for an unsigned value; it is there to keep the lookups from being optimised away.
	for (auto _ : state) {
		uint sum = 0;
		for (uint key : intProbes())
			sum += map.getVal(key);
		benchmark::DoNotOptimize(sum);
	}
}

void hashmapIntLookupPeer(benchmark::State &state) {
	std::unordered_map<uint, uint> map;
	for (uint key : intKeys())
		map[key] = key ^ 1;
	for (auto _ : state) {
		uint sum = 0;
		// Each probe was inserted above, so find cannot return end() and its result is read
		// without a check.
		for (uint key : intProbes())
			sum += map.find(key)->second;
		benchmark::DoNotOptimize(sum);
	}
}

BENCHMARK(hashmapIntLookupOurs)->Name("hashmap_int_lookup/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(hashmapIntLookupPeer)->Name("hashmap_int_lookup/peer")->Unit(benchmark::kMillisecond);

const int kStringKeys = 100000;

// Setting-like names; lookups use a different case than the insertions.
std::vector<std::string> stringKeys(bool upper) {
	std::vector<std::string> keys;
	// The fixed seed makes both calls yield the same names in the same order, differing only in
	// case, so each upper-case probe has its entry.
	std::mt19937 rng(11);
	for (int i = 0; i < kStringKeys; ++i) {
		char buf[32];
		// The longest result, such as Speech_99999999_volume, is 22 characters and fits the
		// buffer.
		snprintf(buf, sizeof(buf), "%s_%u_volume", (rng() & 1) ? "music" : "Speech", (uint)(rng() % 100000000));
		// The index at the end keeps the keys distinct even when the random numbers repeat.
		std::string key = buf + std::to_string(i);
		if (upper) {
			for (char &c : key)
				c = (char)toupper((unsigned char)c);
		}
		keys.push_back(key);
	}
	return keys;
}

void hashmapStringLookupOurs(benchmark::State &state) {
	Common::HashMap<Common::String, int, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> map;
	// The probes are converted before the loop, so that building strings is not timed.
	std::vector<Common::String> probes;
	for (const std::string &key : stringKeys(false))
		map[Common::String(key.c_str())] = (int)key.size();
	for (const std::string &key : stringKeys(true))
		probes.push_back(Common::String(key.c_str()));
	// The same seed and length as in the peer give the same permutation, so both sides look the
	// names up in the same order.
	std::shuffle(probes.begin(), probes.end(), std::mt19937(5));
	for (auto _ : state) {
		int sum = 0;
		for (const Common::String &key : probes)
			sum += map.getVal(key);
		benchmark::DoNotOptimize(sum);
	}
}

// The peer gets a case-folding FNV-1a hash and a folding compare.
struct PeerFoldHash {
	size_t operator()(const std::string &s) const {
		uint64 h = 14695981039346656037ull;
		// Folds each character before mixing it in, because keys that PeerFoldEqual calls equal
		// must hash alike: 'A' and 'a' both enter as 97. The unsigned type keeps tolower's
		// argument from being negative.
		for (unsigned char c : s)
			h = (h ^ (uint64)tolower(c)) * 1099511628211ull;
		return (size_t)h;
	}
};

struct PeerFoldEqual {
	bool operator()(const std::string &a, const std::string &b) const {
		// Folding does not change the length, so different sizes settle it without looking at a
		// character.
		if (a.size() != b.size())
			return false;
		for (size_t i = 0; i < a.size(); ++i) {
			if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i]))
				return false;
		}
		return true;
	}
};

void hashmapStringLookupPeer(benchmark::State &state) {
	std::unordered_map<std::string, int, PeerFoldHash, PeerFoldEqual> map;
	for (const std::string &key : stringKeys(false))
		map[key] = (int)key.size();
	std::vector<std::string> probes = stringKeys(true);
	std::shuffle(probes.begin(), probes.end(), std::mt19937(5));
	for (auto _ : state) {
		int sum = 0;
		for (const std::string &key : probes)
			sum += map.find(key)->second;
		benchmark::DoNotOptimize(sum);
	}
}

BENCHMARK(hashmapStringLookupOurs)->Name("hashmap_string_nocase_lookup/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(hashmapStringLookupPeer)->Name("hashmap_string_nocase_lookup/peer")->Unit(benchmark::kMillisecond);

// Allocation churn as a hash map or string pool sees it: a working set that keeps
// being released and refilled.
const int kChurnSlots = 1024;
const size_t kChurnChunk = 48;

void poolChurnOurs(benchmark::State &state) {
	Common::MemoryPool pool(kChurnChunk);
	void *slots[kChurnSlots];
	for (int i = 0; i < kChurnSlots; ++i)
		slots[i] = pool.allocChunk();
	uint step = 0;
	for (auto _ : state) {
		for (int round = 0; round < kChurnSlots; ++round) {
			// 613 is odd and so shares no factor with 1024: the rounds visit each slot exactly
			// once, as 613, 202, 815 and so on, and end at slot 0. Wrapping of step does no harm,
			// since 2^32 is a multiple of 1024.
			const uint i = (step += 613) % kChurnSlots;
			// Release comes before allocation, so the number of live chunks does not rise above
			// 1024.
			pool.returnChunk(slots[i]);
			slots[i] = pool.allocChunk();
			benchmark::DoNotOptimize(slots[i]);
		}
	}
	for (int i = 0; i < kChurnSlots; ++i)
		pool.returnChunk(slots[i]);
}

void poolChurnPeer(benchmark::State &state) {
	void *slots[kChurnSlots];
	for (int i = 0; i < kChurnSlots; ++i)
		slots[i] = malloc(kChurnChunk);
	uint step = 0;
	for (auto _ : state) {
		for (int round = 0; round < kChurnSlots; ++round) {
			// The same walk as in poolChurnOurs, so both allocators see the same order of
			// releases.
			const uint i = (step += 613) % kChurnSlots;
			free(slots[i]);
			slots[i] = malloc(kChurnChunk);
			benchmark::DoNotOptimize(slots[i]);
		}
	}
	for (int i = 0; i < kChurnSlots; ++i)
		free(slots[i]);
}

BENCHMARK(poolChurnOurs)->Name("pool_churn/ours");
BENCHMARK(poolChurnPeer)->Name("pool_churn/peer");

const int kSortSize = 1000000;

std::vector<int> sortInput(int kind) {
	std::vector<int> v(kSortSize);
	std::mt19937 rng(17);
	// Only kind 0 draws numbers, and its cast to int gives negative values too.
	for (int i = 0; i < kSortSize; ++i)
		v[i] = kind == 0 ? (int)rng() : kind == 1 ? i : 42;
	return v;
}

// Both sides pay the same copy of the input each round.
template<bool kOurs>
void sortBench(benchmark::State &state) {
	const std::vector<int> input = sortInput((int)state.range(0));
	// Built from the input to give the array its full length; the copy in the loop overwrites
	// elements and does not grow it.
	Common::Array<int> work(input.data(), (uint)input.size());
	for (auto _ : state) {
		// Without a fresh copy, each round after the first would sort data that is already in
		// order.
		std::copy(input.begin(), input.end(), work.begin());
		// A template constant, so the choice costs nothing at run time.
		if (kOurs)
			Common::sort(work.begin(), work.end());
		else
			std::sort(work.begin(), work.end());
		benchmark::DoNotOptimize(work.data());
	}
}

// Argument: 0 random, 1 sorted, 2 all equal.
BENCHMARK_TEMPLATE(sortBench, true)->Name("sort/ours")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(sortBench, false)->Name("sort/peer")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

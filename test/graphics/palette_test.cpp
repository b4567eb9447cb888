/*
 * Pins down how a palette finds the nearest colour, stores its entries and refuses bad ranges, and
 * how the caching lookup has to answer. A plain search written here is the reference for the
 * palette, and the palette's own search is then the reference for the lookup, so when both groups
 * fail the palette is the place to start. Random inputs come from fixed seeds, which makes a
 * failure repeatable. Ties run through the search cases, because the lowest index has to win
 * whatever order the entries are visited in.
 */
#include "graphics/palette.h"

#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

using Graphics::ColorDistanceMethod;
using Graphics::Palette;
using Graphics::PaletteLookup;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

Palette paletteOf(std::initializer_list<std::array<byte, 3>> colors) {
	Palette p(colors.size());
	uint i = 0;
	for (const auto &c : colors)
		p.set(i++, c[0], c[1], c[2]);
	return p;
}

// The nearest colour by a plain reading of the three measures.
uint bruteForce(const byte *colors, uint count, int r, int g, int b, int method) {
	// A negative best means that no entry has been taken yet, so the first one is accepted at
	// whatever distance and an empty list yields 0.
	int64_t best = -1;
	uint index = 0;
	for (uint i = 0; i < count; ++i) {
		const int dr = colors[i * 3] - r, dg = colors[i * 3 + 1] - g, db = colors[i * 3 + 2] - b;
		int64_t d;
		if (method == 0)
			d = dr * dr + dg * dg + db * db;
		else if (method == 1)
			d = 3 * dr * dr + 5 * dg * dg + 2 * db * db;
		else {
			// The red and blue weights shift with the mean of the two reds: 512/256 and 767/256 at
			// m = 0, 767/256 and 512/256 at m = 255. The two quotients are truncated separately,
			// so merging the divisions could change the winner between close entries.
			const int m = (colors[i * 3] + r) / 2;
			d = ((512 + m) * dr * dr) / 256 + 4 * dg * dg + ((767 - m) * db * db) / 256;
		}
		// Strictly less, so an equal distance further on does not displace the lower index.
		if (best < 0 || d < best) {
			best = d;
			index = i;
		}
	}
	return index;
}

} // namespace

TEST(Palette, NearestColourTakesExactMatchesAndTheLowestIndexAmongEquals) {
	// The first two entries are at distance 1 and come earlier, yet the exact match at index 3 has
	// to win.
	const Palette exact = paletteOf({{1, 0, 0}, {0, 1, 0}, {9, 9, 9}, {0, 0, 0}});
	EXPECT_EQ(exact.findBestColor(0, 0, 0, Graphics::kColorDistanceEuclidean), 3);
	const Palette ties = paletteOf({{50, 0, 0}, {10, 0, 0}, {0, 10, 0}});
	EXPECT_EQ(ties.findBestColor(0, 0, 0, Graphics::kColorDistanceEuclidean), 1);

	const Palette weighted = paletteOf({{10, 0, 0}, {0, 0, 12}});
	EXPECT_EQ(weighted.findBestColor(0, 0, 0, Graphics::kColorDistanceWeighted), 1);  // 300 against 288
	EXPECT_EQ(weighted.findBestColor(0, 0, 0, Graphics::kColorDistanceEuclidean), 0); // 100 against 144
	// A value outside the three measures still gets an answer; here it differs from the 1 that the
	// weighted measure gives.
	EXPECT_EQ(weighted.findBestColor(0, 0, 0, (ColorDistanceMethod)3), 0);
	// With no entries the answer is also 0, so the result alone does not prove that there is an
	// entry to read.
	EXPECT_EQ(Palette(0u).findBestColor(5, 5, 5), 0);
}

TEST(Palette, NearestColourMatchesABruteForceSearch) {
	std::mt19937 rng(7);
	std::vector<byte> colors(40 * 3);
	for (byte &c : colors)
		c = rng() & 0xFF;
	const Palette p(colors.data(), 40);
	for (int method = 0; method < 3; ++method) {
		for (int i = 0; i < 3000; ++i) {
			const int r = rng() & 0xFF, g = rng() & 0xFF, b = rng() & 0xFF;
			ASSERT_EQ(p.findBestColor(r, g, b, (ColorDistanceMethod)method),
			          bruteForce(colors.data(), 40, r, g, b, method))
			    << method << " " << r << "," << g << "," << b;
		}
	}
}

TEST(Palette, SearchIsLimitedToTheIndicesAByteCanName) {
	Palette big(300);
	for (uint i = 0; i < 300; ++i)
		big.set(i, 100, 100, 100);
	// The distance from 7,7,7 is 0 at index 299 and 3 at index 200, so 200 can win only if the
	// search stops before index 256.
	big.set(299, 7, 7, 7); // exact, but not nameable by a byte
	big.set(200, 8, 8, 8);
	EXPECT_EQ(big.findBestColor(7, 7, 7, Graphics::kColorDistanceEuclidean), 200);
}

TEST(Palette, ResizeKeepsOrDropsEntries) {
	Palette p = paletteOf({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}});
	// Growing with the entries kept: the first 12 bytes survive and the 12 new ones are zero.
	p.resize(8, true);
	ASSERT_EQ(p.size(), 8u);
	const byte grown[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
	EXPECT_EQ(memcmp(p.data(), grown, sizeof(grown)), 0);
	const byte *storage = p.data();
	// Shrinking keeps the same storage and the leading entries, even when keeping them was not
	// asked for.
	p.resize(2, false);
	EXPECT_EQ(p.size(), 2u);
	EXPECT_EQ(p.data(), storage);
	EXPECT_EQ(p.data()[3], 4);
	// Growing without keeping clears entries 0 and 1 as well, not just the four that are added.
	p.resize(6, false);
	ASSERT_EQ(p.size(), 6u);
	for (uint i = 0; i < 18; ++i)
		EXPECT_EQ(p.data()[i], 0) << i;
}

TEST(Palette, CopiesOwnTheirEntriesAndBorrowedDataIsLeftAlone) {
	byte borrowed[6] = {1, 2, 3, 4, 5, 6};
	{
		// The view works directly on the caller's array, which lives on the stack and so must not
		// be freed by it.
		Palette view(borrowed, 2, DisposeAfterUse::NO);
		view.set(0, 9, 9, 9);
		EXPECT_EQ(borrowed[0], 9);
		Palette copy(view);
		copy.set(1, 0, 0, 0);
		EXPECT_EQ(borrowed[3], 4);
		Palette assigned(5);
		// The target held five entries before; equality afterwards shows that it took over the
		// size as well as the colours.
		assigned = view;
		EXPECT_TRUE(assigned.equals(view));
		assigned = assigned; // self-assignment keeps the entries
		EXPECT_TRUE(assigned.equals(view));
		view.clear();
		EXPECT_TRUE(view.empty());
	}
	EXPECT_EQ(borrowed[4], 5); // not freed

	// A disposing palette releases this block with free, so it has to come from malloc and not
	// from new.
	byte *owned = (byte *)malloc(3);
	owned[0] = 1;
	Palette taker(owned, 1, DisposeAfterUse::YES); // freed by the palette: ASan would report a leak otherwise

	Palette ega = Palette::makeEGAPalette();
	ASSERT_EQ(ega.size(), 16u);
	byte r, g, b;
	ega.get(6, r, g, b);
	EXPECT_EQ(r, 170);
	EXPECT_EQ(g, 85);
	EXPECT_EQ(b, 0);
	ega.set(6, 1, 1, 1); // the built-in table stays as it is
	Palette::makeEGAPalette().get(6, r, g, b);
	EXPECT_EQ(g, 85);
	EXPECT_TRUE(Palette(nullptr, 4).empty());
}

TEST(Palette, EqualsAndContainsCompareLeadingEntries) {
	// Containing means starting with the same entries: the two-entry head and the empty palette
	// are both contained. Equality needs the same size too.
	const Palette p = paletteOf({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
	const Palette head = paletteOf({{1, 2, 3}, {4, 5, 6}});
	const Palette other = paletteOf({{1, 2, 3}, {4, 5, 7}});
	EXPECT_TRUE(p.contains(p));
	EXPECT_TRUE(p.contains(head));
	EXPECT_TRUE(p.contains(Palette(0u)));
	EXPECT_FALSE(p.contains(other));
	EXPECT_FALSE(head.contains(p));
	EXPECT_FALSE(p.equals(head));
	EXPECT_TRUE(head.equals(paletteOf({{1, 2, 3}, {4, 5, 6}})));
}

TEST(PaletteDeathTest, RangesMustLieInsideThePalette) {
	Palette p(5);
	const byte colors[15] = {};
	byte out[15];
	// Start 4 plus one entry ends exactly at the size of 5, the last range that is accepted.
	p.set(colors, 4, 1);
	// A start equal to the size is refused even for zero entries. The brackets and the plus sign
	// are escaped because the expected text is a regular expression.
	EXPECT_DEATH(p.set(colors, 5, 0), "start < _size && \\(start \\+ num\\) <= _size");
	EXPECT_DEATH(p.set(colors, 3, 3), "start < _size && \\(start \\+ num\\) <= _size");
	EXPECT_DEATH(p.grab(out, 0, 6), "start < _size && \\(start \\+ num\\) <= _size");
	EXPECT_DEATH(p.set(5, 0, 0, 0), "entry < _size");
	byte r, g, b;
	EXPECT_DEATH(p.get(7, r, g, b), "entry < _size");
	Palette small(2);
	// Here the count exceeds the source palette, although the target has room for three entries.
	EXPECT_DEATH(p.set(small, 0, 3), "num <= p._size");
}

// The lookup searches in green order and caches; the plain search walks the indices. Coarse
// palettes repeat entries and tie distances, where the lower index must win either way.
TEST(PaletteLookup, CacheAgreesWithAnUncachedSearch) {
	std::mt19937 rng(11);
	for (const uint count : {1u, 7u, 245u, 256u}) {
		for (const bool coarse : {false, true}) {
			std::vector<byte> colors(count * 3);
			// Coarse channels take the values 0, 64, 128 and 192, which makes 64 different colours
			// at most, so the palettes of 245 and 256 entries must contain repeats.
			for (byte &c : colors)
				c = coarse ? (byte)(64 * (rng() % 4)) : (byte)(rng() & 0xFF);
			PaletteLookup lookup(colors.data(), count);
			const Palette plain(colors.data(), count);
			std::vector<std::array<byte, 3>> asked;
			// Coarse palettes are asked halfway between their levels too, where distances tie.
			const auto level = [&] { return coarse ? (byte)(32 * (rng() % 8)) : (byte)(rng() & 0xFF); };
			for (int i = 0; i < 2000; ++i)
				asked.push_back({level(), level(), level()});
			// The three measures take turns on the same colour, so a cached answer that was reused
			// for another measure would already show in the first pass.
			for (int pass = 0; pass < 2; ++pass) // the second pass answers from the cache
				for (const auto &c : asked)
					for (int method = 0; method < 3; ++method)
						ASSERT_EQ(lookup.findBestColor(c[0], c[1], c[2], (ColorDistanceMethod)method),
						          plain.findBestColor(c[0], c[1], c[2], (ColorDistanceMethod)method))
						    << count << " " << coarse << " " << pass << " " << method;
		}
	}
}

TEST(PaletteLookup, AnswersOnlyWithIndicesOfThePaletteSet) {
	const byte longer[] = {0, 0, 0, 255, 255, 255, 250, 0, 0};
	const byte shorter[] = {0, 0, 0, 255, 255, 255};
	PaletteLookup lookup(longer, 3);
	// This puts index 2 in reach of the cache, so the question repeated below also shows whether
	// setPalette dropped the old answer.
	EXPECT_EQ(lookup.findBestColor(250, 0, 0), 2);
	EXPECT_TRUE(lookup.setPalette(shorter, 2));
	// Entry 2 still holds the red of the longer palette, but it is no longer the caller's.
	EXPECT_LT(lookup.findBestColor(250, 0, 0), 2);
}

TEST(PaletteLookup, SettingTheSamePaletteKeepsTheCache) {
	const byte colors[] = {0, 0, 0, 200, 200, 200};
	PaletteLookup lookup;
	EXPECT_TRUE(lookup.setPalette(colors, 2));
	EXPECT_FALSE(lookup.setPalette(colors, 2));
	// The bytes are the same but the count is not, and that counts as a change.
	EXPECT_TRUE(lookup.setPalette(colors, 1));
	EXPECT_EQ(lookup.findBestColor(190, 190, 190), 0);
	const byte changed[] = {0, 0, 0, 180, 180, 180};
	EXPECT_TRUE(lookup.setPalette(changed, 2));
	// The same colour answered 0 a moment ago with one entry; 1 shows that the change emptied the
	// cache.
	EXPECT_EQ(lookup.findBestColor(190, 190, 190), 1);
}

TEST(PaletteLookup, WithoutAPaletteItWarnsAndAnswersZero) {
	TestSupport::LogCapture log;
	PaletteLookup lookup;
	EXPECT_EQ(lookup.findBestColor(10, 20, 30), 0);
	EXPECT_EQ(lookup.findBestColor(10, 20, 30), 0);
	// Two identical questions give two warnings, so the answer given without a palette is not
	// silently repeated.
	EXPECT_THAT(log.warnings(), ElementsAre("PaletteLookup::findBestColor(): Palette was not set",
	                                        "PaletteLookup::findBestColor(): Palette was not set"));
}

TEST(PaletteLookup, RemapTableIsNullWhenThePaletteAlreadyFits) {
	const byte colors[] = {0, 0, 0, 255, 0, 0, 0, 255, 0};
	PaletteLookup lookup(colors, 3);
	// Null tells the caller that the indices can stay as they are: both source entries already sit
	// at their own index.
	EXPECT_EQ(lookup.buildRemapTable(colors, 2, Graphics::kColorDistanceEuclidean), nullptr);
	const byte swapped[] = {0, 250, 0, 250, 0, 0, 1, 1, 1, 0, 0, 0};
	// Green goes to 2, red to 1, and the two dark entries share 0, so a map need not be one to
	// one. The caller owns the array.
	uint32 *map = lookup.buildRemapTable(swapped, 4, Graphics::kColorDistanceEuclidean);
	ASSERT_NE(map, nullptr);
	EXPECT_EQ(map[0], 2u);
	EXPECT_EQ(map[1], 1u);
	EXPECT_EQ(map[2], 0u);
	EXPECT_EQ(map[3], 0u);
	delete[] map;
}

TEST(PaletteLookupDeathTest, RefusesMoreThan256Entries) {
	std::vector<byte> colors(257 * 3);
	EXPECT_DEATH(PaletteLookup(colors.data(), 257), "count <= 256");
	PaletteLookup lookup;
	EXPECT_DEATH(lookup.setPalette(colors.data(), 257), "count <= 256");
}

// The HQ scaler's pieces one by one: its YUV table and colour test, its blends, its case tables.
#include "graphics/scaler/hq.h"
#include "scaler_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <tuple>

using namespace ScalerTest;

namespace {

// Cells of the 3x3 neighbourhood, row by row, with M the pixel being scaled. The same numbers
// stand in the arg fields of HQValue and index kMirror. Pattern bits skip M, so E is cell 5 but
// bit 4.
enum { NW = 0, N = 1, NE = 2, W = 3, M = 4, E = 5, SW = 6, S = 7, SE = 8 };

const HQLayout kLayouts[] = {kHQLayout565, kHQLayout555, kHQLayoutAlphaLow, kHQLayoutAlphaHigh, kHQLayoutNoAlpha};

// The colour is used as the index just as it is, so callers pass 16-bit values even for a 32-bit
// scaler.
uint32 entry(const HQScaler &s, uint32 colour) {
	return s.yuvTable()[colour];
}

} // namespace

TEST(HQScaler, YuvTableEntries) {
	const HQScaler rgb565(Graphics::PixelFormat::createFormatRGB565());
	// An entry packs Y, U and V from the high byte down: Y = (r+g+b)>>2, U = 128+((r-b)>>2), V =
	// 128+((2g-r-b)>>3), on channels widened to 8 bits. For 0x8410 the channels are 132, 130 and
	// 132, so Y = 394>>2 = 0x62, U = 0x80 and V = 128+(-4>>3) = 0x7F.
	const std::pair<uint32, uint32> cases565[] = {{0x0000, 0x008080}, {0xFFFF, 0xBF8080}, {0xF800, 0x3FBF60},
	                                              {0x07E0, 0x3F80BF}, {0x001F, 0x3F4060}, {0x8410, 0x62807F}};
	for (const auto &c : cases565)
		EXPECT_EQ(c.second, entry(rgb565, c.first)) << std::hex << c.first;
	const HQScaler rgb555(Graphics::PixelFormat::createFormatRGB555());
	EXPECT_EQ(0xBF8080u, entry(rgb555, 0x7FFF));
	EXPECT_EQ(0x3FBF60u, entry(rgb555, 0x7C00));
	// A 32-bit scaler looks its pixels up in the RGB565 table.
	const HQScaler argb(Graphics::PixelFormat::createFormatARGB8888());
	for (uint32 c = 0; c < 65536; c += 251)
		ASSERT_EQ(entry(rgb565, c), entry(argb, c)) << c;

	// Red of 3 bits at shift 8 and no green: each red step widens by repeating its bits.
	const HQScaler odd(Graphics::PixelFormat(2, 3, 0, 5, 0, 8, 0, 0, 0));
	// Three bits abc widen to abcabcab: 1 becomes 00100100 = 36 and 5 becomes 10110110 = 182.
	const int reds[8] = {0, 36, 73, 109, 146, 182, 219, 255};
	for (int r = 0; r < 8; ++r) {
		const uint32 e = entry(odd, (uint32)r << 8);
		EXPECT_EQ((uint32)(reds[r] >> 2), e >> 16) << r;
		EXPECT_EQ((uint32)((reds[r] >> 2) + 128), (e >> 8) & 0xFF) << r;
		// The minus binds before the shift, so the result rounds downwards: red 36 gives -36>>3 =
		// -5 and an entry of 123, where -(36>>3) would give 124.
		EXPECT_EQ((uint32)((-reds[r] >> 3) + 128), e & 0xFF) << r;
	}
	// The green bits are not read at all.
	EXPECT_EQ(entry(odd, 0x001F), entry(odd, 0x00FF));
}

TEST(HQScaler, YuvDiffersAtItsThresholds) {
	// Each component lies far enough from 0 and 255 that no offset below carries or borrows into
	// its neighbour, so every case moves one component alone.
	const uint32 base = 0x608080;
	struct Case {
		uint32 other;
		bool differs;
	};
	// The limits are inclusive: a gap of 0x30 in Y, 7 in U or 6 in V still counts as alike, and
	// one more in any of them makes the colours differ. The top byte takes no part.
	const Case cases[] = {
	    {base + 0x0700, false},     {base + 0x0800, true},   {base - 0x0700, false},   {base - 0x0800, true},
	    {base + 6, false},          {base + 7, true},        {base - 6, false},        {base - 7, true},
	    {base + 0x300000, false},   {base + 0x310000, true}, {base - 0x300000, false}, {base - 0x310000, true},
	    {base | 0xFF000000, false}, {base, false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.differs, yuvDiffers(base, c.other)) << std::hex << c.other;
		// Swapping the arguments must not change the answer, which catches a comparison that
		// handles the sign of a difference in one direction only.
		EXPECT_EQ(c.differs, yuvDiffers(c.other, base)) << std::hex << c.other;
	}
}

TEST(HQScaler, TableIndexOf32BitPixels) {
	struct Case {
		HQLayout layout;
		uint32 pixel, index;
	};
	// The index keeps the top 5, 6 and 5 bits of three bytes, so 0x070307 falls wholly below the
	// kept bits and gives 0. With alpha low the three upper bytes are used, the highest landing in
	// the low five bits. A 16-bit pixel is its own index, bit 15 included.
	const Case cases[] = {
	    {kHQLayoutAlphaHigh, 0x00FF0000, 0xF800}, {kHQLayoutAlphaHigh, 0x0000FF00, 0x07E0},
	    {kHQLayoutAlphaHigh, 0x000000FF, 0x001F}, {kHQLayoutAlphaHigh, 0xFF000000, 0},
	    {kHQLayoutAlphaHigh, 0x00070307, 0},      {kHQLayoutNoAlpha, 0x00FF0000, 0xF800},
	    {kHQLayoutNoAlpha, 0xFF070307, 0},        {kHQLayoutAlphaLow, 0xFF000000, 0x001F},
	    {kHQLayoutAlphaLow, 0x00FF0000, 0x07E0},  {kHQLayoutAlphaLow, 0x0000FF00, 0xF800},
	    {kHQLayoutAlphaLow, 0x070307FF, 0},       {kHQLayout555, 0xFFFF, 0xFFFF},
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.index, hqTableIndex(c.layout, c.pixel)) << c.layout << " " << std::hex << c.pixel;
}

TEST(HQScaler, LayoutByFormat) {
	using PF = Graphics::PixelFormat;
	struct Case {
		PF format;
		HQLayout layout;
	};
	// Two-byte formats other than the 565 ones, even 4444, take the 555 layout. For four bytes the
	// alpha decides: 8 bits at shift 0 is low, 8 bits at another shift is high, and an alpha of 0
	// or 2 bits counts as none. Which colour sits in which field does not matter.
	const Case cases[] = {
	    {PF::createFormatRGB565(), kHQLayout565},
	    {PF::createFormatBGR565(), kHQLayout565},
	    {PF::createFormatRGB555(), kHQLayout555},
	    {PF::createFormatARGB1555(), kHQLayout555},
	    {PF(2, 4, 4, 4, 4, 12, 8, 4, 0), kHQLayout555},
	    {PF(4, 8, 8, 8, 8, 24, 16, 8, 0), kHQLayoutAlphaLow},
	    {PF::createFormatARGB8888(), kHQLayoutAlphaHigh},
	    {PF(4, 8, 8, 8, 8, 0, 16, 24, 8), kHQLayoutAlphaHigh},
	    {PF(4, 8, 8, 8, 8, 16, 8, 0, 16), kHQLayoutAlphaHigh},
	    {PF::createFormatXRGB8888(), kHQLayoutNoAlpha},
	    {PF(4, 8, 8, 8, 2, 16, 8, 0, 24), kHQLayoutNoAlpha},
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.layout, HQScaler::layoutOf(c.format)) << c.format.toString().c_str();
}

// ---------------------------------------------------------------------------------------------
// Blends.

TEST(HQScaler, BlendValues) {
	struct Case {
		HQLayout layout;
		HQBlend blend;
		uint32 p1, p2, p3, want;
	};
	// First row: 3/4 of 31 is 23 and 3/4 of 63 is 47, which pack to 0xBDF7. In the fourth row bit
	// 15 makes red read as 32, and 3/4 of that is 24, or 0x6000. For the 2:3:3 row the second
	// argument's 7 is counted twice in the rounding, (21+21)/8 = 5, while the true mean is 21/8 =
	// 2.
	const Case cases[] = {
	    {kHQLayout565, kHQBlend31, 0xFFFF, 0x0000, 0, 0xBDF7},
	    {kHQLayout565, kHQBlend71, 0xFFFF, 0x0000, 0, 0xDEFB},
	    {kHQLayout555, kHQBlend31, 0x7FFF, 0x0000, 0, 0x5EF7},
	    // Bit 15 of 555 rides on red in the remainder form and is dropped by the split form.
	    {kHQLayout555, kHQBlend31, 0x8000, 0x0000, 0, 0x6000},
	    {kHQLayout555, kHQBlend31, 0x8000, 0x8000, 0, 0x8000},
	    {kHQLayout555, kHQBlend233, 0x8000, 0x0000, 0x0000, 0x0000},
	    // The 32-bit rounding term reads the second argument for the third.
	    {kHQLayoutAlphaHigh, kHQBlend211, 0x00, 0x03, 0x00, 0x01},
	    {kHQLayoutAlphaHigh, kHQBlend211, 0x00, 0x00, 0x03, 0x00},
	    {kHQLayoutAlphaLow, kHQBlend233, 0x00, 0x07, 0x00, 0x05},
	    {kHQLayoutAlphaHigh, kHQBlend277, 0x00, 0x0F, 0x00, 0x0D},
	    {kHQLayoutAlphaHigh, kHQBlend277, 0x00, 0x00, 0x0F, 0x00},
	    {kHQLayoutAlphaHigh, kHQBlend277, 0x0F000000, 0, 0, 0x01000000},
	    // Without alpha the blends of total 2 and 4 clear the top byte.
	    {kHQLayoutNoAlpha, kHQBlend31, 0x00FFFFFF, 0x00FFFFFF, 0, 0x00FFFFFF},
	    {kHQLayoutNoAlpha, kHQBlend211, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x00FFFFFF},
	    {kHQLayoutNoAlpha, kHQBlend11, 0xFF000000, 0xFF000000, 0, 0},
	    {kHQLayoutNoAlpha, kHQBlend71, 0xAB123456, 0xAB123456, 0, 0xAB123456},
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.want, hqBlend(c.layout, c.blend, c.p1, c.p2, c.p3))
		    << c.layout << " blend " << c.blend << " " << std::hex << c.p1 << " " << c.p2 << " " << c.p3;
	// Without alpha the colour bytes never see the top byte.
	EXPECT_EQ(0x123456u, hqBlend(kHQLayoutNoAlpha, kHQBlend71, 0xFF123456, 0x00123456) & 0xFFFFFF);
	EXPECT_EQ(0u, hqBlend(kHQLayoutNoAlpha, kHQBlend277, 0, 0xFF000000, 0x12000000) & 0xFFFFFF);
}

namespace {

// The weights of a blend's three arguments, which add up to 1 << k. A third weight of 0 marks a
// two-pixel blend, and the mean test relies on that to choose its bound.
struct Weights {
	HQBlend blend;
	int w[3];
	int k;
};
const Weights kWeights[] = {{kHQBlend11, {1, 1, 0}, 1},  {kHQBlend31, {3, 1, 0}, 2},    {kHQBlend71, {7, 1, 0}, 3},
                            {kHQBlend211, {2, 1, 1}, 2}, {kHQBlend521, {5, 2, 1}, 3},   {kHQBlend611, {6, 1, 1}, 3},
                            {kHQBlend233, {2, 3, 3}, 3}, {kHQBlend1411, {14, 1, 1}, 4}, {kHQBlend277, {2, 7, 7}, 4}};

struct Field {
	int shift, bits;
};

// Lists only the fields that must follow the weighted mean. Bit 15 of 555 and the top byte without
// alpha are left out because the blends treat them differently.
std::vector<Field> fieldsOf(HQLayout l) {
	switch (l) {
		case kHQLayout565:
			return {{0, 5}, {5, 6}, {11, 5}};
		case kHQLayout555:
			return {{0, 5}, {5, 5}, {10, 5}};
		case kHQLayoutNoAlpha:
			return {{0, 8}, {8, 8}, {16, 8}};
		default:
			return {{0, 8}, {8, 8}, {16, 8}, {24, 8}};
	}
}

} // namespace

// 16-bit blends are the floor of the weighted mean of every field; 32-bit two-pixel blends too,
// and three-pixel ones depart from it by at most the bounds below, only where the two last
// arguments differ in their k low bits. A blend of one pixel is that pixel.
TEST(HQScaler, BlendsAgainstTheWeightedMean) {
	// The fixed seed gives the same pixels on every run, so a failure can be repeated.
	std::mt19937 rng(79);
	for (HQLayout l : kLayouts)
		for (const Weights &wt : kWeights) {
			SCOPED_TRACE(testing::Message() << "layout " << l << " blend " << wt.blend);
			const int total = wt.w[0] + wt.w[1] + wt.w[2];
			// The error comes from taking the second argument's k low bits for the third's. For
			// 2:3:3 it is at most 3*7/8 = 2.6, which can move the floor by 3; for 2:7:7 it is
			// 7*15/16 = 6.6, so 7. A third weight of 1 stays under one whole step.
			const int bound = wt.blend == kHQBlend233 ? 3 : wt.blend == kHQBlend277 ? 7 : wt.w[2] ? 1 : 0;
			const bool sixteen = l == kHQLayout565 || l == kHQLayout555;
			// Bit 15 is cleared for 555 because the remainder form would carry it into red and
			// spoil the comparison with the mean.
			const uint32 mask = l == kHQLayout565 ? 0xFFFF : l == kHQLayout555 ? 0x7FFF : 0xFFFFFFFF;
			for (int i = 0; i < 4000; ++i) {
				const uint32 p[3] = {rng() & mask, rng() & mask, rng() & mask};
				// Two-pixel blends get a random third pixel too; its weight is 0 in the sum, so a
				// blend that let it in would miss the mean.
				const uint32 got = hqBlend(l, wt.blend, p[0], p[1], p[2]);
				for (const Field &f : fieldsOf(l)) {
					const uint32 fm = (1u << f.bits) - 1;
					int sum = 0;
					for (int a = 0; a < 3; ++a)
						sum += wt.w[a] * (int)((p[a] >> f.shift) & fm);
					const int d = (int)((got >> f.shift) & fm) - sum / total;
					const uint32 low = (1u << wt.k) - 1;
					// When the low bits agree, reading the wrong argument changes nothing, and the
					// 32-bit result must be exact as well.
					const bool lowAgree = ((p[1] >> f.shift) & low) == ((p[2] >> f.shift) & low);
					if (sixteen || !wt.w[2] || lowAgree)
						ASSERT_EQ(0, d) << std::hex << p[0] << " " << p[1] << " " << p[2];
					else
						ASSERT_LE(std::abs(d), bound) << std::hex << p[0] << " " << p[1] << " " << p[2];
				}
				const uint32 same = rng() & mask;
				const uint32 keep = l == kHQLayoutNoAlpha && wt.k <= 2 ? 0x00FFFFFF : 0xFFFFFFFF;
				ASSERT_EQ(same & keep, hqBlend(l, wt.blend, same, same, same)) << std::hex << same;
			}
		}
}

// ---------------------------------------------------------------------------------------------
// The case tables.

namespace {

// Unused arguments default to M. sameValue compares all three slots of a blend, so the tables have
// to hold M in the unused ones for a match.
HQValue v(HQBlend b, int a0 = M, int a1 = M, int a2 = M) {
	return HQValue{(uint8)b, {(uint8)a0, (uint8)a1, (uint8)a2}};
}
// A rule without a test carries its value in both branches, and the cut in key() depends on that.
HQRule r(HQValue x) {
	return HQRule{kHQPairNone, x, x};
}
// The first value applies when the tested pair differs in colour, the second when it does not.
HQRule r(HQPair p, HQValue a, HQValue b) {
	return HQRule{(uint8)p, a, b};
}

// A copy has no use for its arguments, so two copies are equal whatever those hold.
bool sameValue(const HQValue &a, const HQValue &b) {
	if (a.blend != b.blend)
		return false;
	return a.blend == kHQCopy || std::equal(a.arg, a.arg + 3, b.arg);
}
bool sameRule(const HQRule &a, const HQRule &b) {
	if (a.test != b.test || !sameValue(a.otherwise, b.otherwise))
		return false;
	return a.test == kHQPairNone || sameValue(a.ifDiffers, b.ifDiffers);
}

// The numbered rules of the top left (and for factor 3 the top edge), index 0 unused.
std::vector<HQRule> numberedRules(int factor) {
	// The place in the list is the rule number used by CaseTablesMatchTheirCounts, so inserting or
	// moving a rule shifts the expected counts.
	if (factor == 2)
		return {r(v(kHQCopy)),
		        r(v(kHQBlend211, M, W, N)),
		        r(v(kHQBlend211, M, NW, N)),
		        r(v(kHQBlend211, M, NW, W)),
		        r(v(kHQBlend31, M, NW)),
		        r(v(kHQBlend31, M, N)),
		        r(v(kHQBlend31, M, W)),
		        r(kHQPairWS, v(kHQBlend31, M, N), v(kHQBlend521, M, W, N)),
		        r(kHQPairNE, v(kHQBlend31, M, W), v(kHQBlend521, M, N, W)),
		        r(kHQPairNW, v(kHQBlend31, M, NW), v(kHQBlend211, M, W, N)),
		        r(kHQPairNW, v(kHQBlend31, M, NW), v(kHQBlend611, M, W, N)),
		        r(kHQPairNW, v(kHQBlend31, M, NW), v(kHQBlend233, M, W, N)),
		        r(kHQPairNW, v(kHQCopy), v(kHQBlend211, M, W, N)),
		        r(kHQPairNW, v(kHQCopy), v(kHQBlend233, M, W, N)),
		        r(kHQPairNW, v(kHQCopy), v(kHQBlend1411, M, W, N))};
	return {r(v(kHQCopy)),
	        r(v(kHQBlend211, M, W, N)),
	        r(v(kHQBlend31, M, NW)),
	        r(v(kHQBlend31, M, W)),
	        r(v(kHQBlend31, M, N)),
	        r(kHQPairNE, v(kHQBlend31, M, W), v(kHQBlend211, M, W, N)),
	        r(kHQPairWS, v(kHQBlend31, M, N), v(kHQBlend211, M, W, N)),
	        r(kHQPairNW, v(kHQBlend31, M, NW), v(kHQBlend211, M, W, N)),
	        r(kHQPairNW, v(kHQBlend31, M, NW), v(kHQBlend277, M, W, N)),
	        r(kHQPairNW, v(kHQBlend31, M, NW), v(kHQBlend11, W, N)),
	        r(kHQPairNW, v(kHQCopy), v(kHQBlend211, M, W, N)),
	        r(kHQPairNW, v(kHQCopy), v(kHQBlend277, M, W, N)),
	        r(kHQPairNW, v(kHQCopy), v(kHQBlend11, W, N)),
	        r(v(kHQBlend31, M, N)),
	        r(v(kHQCopy)),
	        r(kHQPairNW, v(kHQCopy), v(kHQBlend71, M, N)),
	        r(kHQPairNE, v(kHQCopy), v(kHQBlend71, M, N)),
	        r(kHQPairNW, v(kHQCopy), v(kHQBlend31, M, N)),
	        r(kHQPairNE, v(kHQCopy), v(kHQBlend31, M, N)),
	        r(kHQPairNW, v(kHQCopy), v(kHQBlend31, N, M)),
	        r(kHQPairNE, v(kHQCopy), v(kHQBlend31, N, M))};
}

// Factor 3 numbers its edge rules from 13; rule 13 repeats rule 4.
int numberOf(int factor, int position, const HQRule &rule) {
	const std::vector<HQRule> rules = numberedRules(factor);
	// Edge outputs must start at 13, or a 3:1 blend of M and N would be found as corner rule 4.
	// The corner search may run on past 12, since it meets rule 4 before its repeat.
	for (size_t i = position ? 13 : 1; i < rules.size(); ++i)
		if (sameRule(rules[i], rule))
			return (int)i;
	// 0 means that no rule matched. No expected map has a key 0, so a stray rule makes the count
	// test fail.
	return 0;
}

// Across the NW-SE diagonal.
const int kMirror[9] = {NW, W, SW, N, M, S, NE, E, SE};
// Each output bit is read from the mirrored cell: pattern 2 (N) becomes 8 (W), while pattern 10 (N
// and W) maps to itself. The -1 for M is never used as a shift, because M is skipped and no other
// cell mirrors to it.
int mirrorPattern(int pattern) {
	const int bit[9] = {0, 1, 2, 3, -1, 4, 5, 6, 7};
	int out = 0;
	for (int p = 0; p < 9; ++p)
		if (p != M && ((pattern >> bit[kMirror[p]]) & 1))
			out |= 1 << bit[p];
	return out;
}
HQValue mirrorValue(HQValue x) {
	HQValue m{x.blend, {(uint8)kMirror[x.arg[0]], (uint8)kMirror[x.arg[1]], (uint8)kMirror[x.arg[2]]}};
	// Arguments of equal weight may stand either way round.
	if (m.blend == kHQBlend11 && m.arg[0] > m.arg[1])
		std::swap(m.arg[0], m.arg[1]);
	// In the excluded blends the second and third arguments differ in weight or the third is
	// unused. Sorting a 3:1 blend of M and S, stored as (M, S, M), would turn it into M with M.
	if (m.blend != kHQBlend11 && m.blend != kHQBlend31 && m.blend != kHQBlend71 && m.blend != kHQBlend521 &&
	    m.arg[1] > m.arg[2])
		std::swap(m.arg[1], m.arg[2]);
	return m;
}
// Mirroring twice brings every cell back, so all that remains is the sorting of equal-weight
// arguments: (M, W, N) comes out as (M, N, W).
HQRule canonical(HQRule x) {
	return HQRule{x.test, mirrorValue(mirrorValue(x.ifDiffers)), mirrorValue(mirrorValue(x.otherwise))};
}
// N trades places with W and E with S, so the pair NE becomes WS and the reverse, while NW and ES
// stay. The array is indexed by the numeric test, so its order must follow the values of HQPair.
HQRule mirrorRule(HQRule x) {
	const uint8 pairs[5] = {kHQPairNone, kHQPairNW, kHQPairWS, kHQPairNE, kHQPairES};
	return HQRule{pairs[x.test], mirrorValue(x.ifDiffers), mirrorValue(x.otherwise)};
}

std::string key(const HQRule &x) {
	std::string k(1, (char)('0' + x.test));
	for (const HQValue *val : {&x.ifDiffers, &x.otherwise}) {
		k += (char)('a' + val->blend);
		if (val->blend != kHQCopy)
			for (int i = 0; i < 3; ++i)
				k += (char)('0' + val->arg[i]);
	}
	// Keeps the test digit and the second half, dropping ifDiffers. Two blends make 1+4+4 = 9
	// characters and the cut at 9/2+1 = 5 leaves the last four; two copies make 3 and the cut at 2
	// leaves one. This needs halves of equal length.
	if (x.test == kHQPairNone)
		k = k.substr(0, 1) + k.substr(k.size() / 2 + 1);
	return k;
}

} // namespace

TEST(HQScaler, CaseTablesMatchTheirCounts) {
	struct Count {
		int factor, position;
		std::map<int, int> byRule;
	};
	// Each map adds up to 256, one output rule per pattern, so a changed count must be balanced by
	// another.
	const Count counts[] = {
	    {2,
	     0,
	     {{1, 64},
	      {2, 32},
	      {3, 32},
	      {4, 10},
	      {5, 27},
	      {6, 27},
	      {7, 5},
	      {8, 5},
	      {9, 2},
	      {10, 14},
	      {11, 4},
	      {12, 20},
	      {13, 6},
	      {14, 8}}},
	    {3,
	     0,
	     {{1, 64}, {2, 74}, {3, 27}, {4, 27}, {5, 5}, {6, 5}, {7, 14}, {8, 2}, {9, 4}, {10, 8}, {11, 20}, {12, 6}}},
	    {3, 1, {{13, 128}, {14, 72}, {15, 18}, {16, 18}, {17, 5}, {18, 5}, {19, 5}, {20, 5}}},
	};
	for (const Count &c : counts) {
		SCOPED_TRACE(testing::Message() << "factor " << c.factor << " position " << c.position);
		std::map<int, int> got;
		for (int p = 0; p < 256; ++p)
			++got[numberOf(c.factor, c.position, hqRule(c.factor, p, c.position))];
		EXPECT_EQ(c.byRule, got);
	}
	for (int factor = 2; factor <= 3; ++factor) {
		std::set<std::string> blocks;
		std::map<int, int> byTests;
		// Indexed by the pair value; slot 0 stays empty because untested rules are not put into
		// the set.
		int perPair[5] = {0, 0, 0, 0, 0};
		for (int p = 0; p < 256; ++p) {
			std::string block;
			std::set<int> tests;
			for (int pos = 0; pos < factor * factor; ++pos) {
				const HQRule rule = hqRule(factor, p, pos);
				// Keys vary in length, so the bar keeps neighbouring outputs from running together
				// into the same string.
				block += key(rule) + "|";
				if (rule.test)
					tests.insert(rule.test);
			}
			blocks.insert(block);
			++byTests[(int)tests.size()];
			// The set holds a pair once however many outputs test it, so this counts patterns and
			// not outputs.
			for (int t : tests)
				++perPair[t];
			if (factor == 3) {
				EXPECT_TRUE(sameRule(r(v(kHQCopy)), hqRule(3, p, 4))) << p;
				// These four are 255 with one diagonal neighbour's bit cleared: SE, SW, NE and NW
				// in turn.
				if (tests.size() == 3) {
					EXPECT_TRUE(p == 127 || p == 223 || p == 251 || p == 254) << p;
				}
				// 90 sets just N, W, E and S; the next four each add one diagonal neighbour, and
				// 255 sets all eight. The check runs one way only, and the totals after the loop
				// make both lists exact.
				if (tests.size() == 4) {
					EXPECT_TRUE(p == 90 || p == 91 || p == 94 || p == 122 || p == 218 || p == 255) << p;
				}
			}
		}
		EXPECT_EQ(157u, blocks.size()) << factor;
		if (factor == 3) {
			// The totals agree with the loop below: 88 + 2*46 + 3*4 + 4*6 = 216 tested pairs,
			// which is 4 * 54.
			EXPECT_EQ((std::map<int, int>{{0, 112}, {1, 88}, {2, 46}, {3, 4}, {4, 6}}), byTests);
			for (int pair = 1; pair <= 4; ++pair)
				EXPECT_EQ(54, perPair[pair]) << pair;
		}
	}
}

// Mirroring across the NW-SE diagonal maps each table onto itself, up to the order of arguments
// of equal weight; with nine equal pixels every output is the pixel.
TEST(HQScaler, CaseTablesAreSymmetric) {
	for (int factor = 2; factor <= 3; ++factor)
		for (int p = 0; p < 256; ++p)
			for (int i = 0; i < factor; ++i)
				for (int j = 0; j < factor; ++j) {
					const HQRule here = hqRule(factor, p, i * factor + j);
					// The output at row i, column j moves to row j, column i along with the
					// mirrored pattern.
					const HQRule there = hqRule(factor, mirrorPattern(p), j * factor + i);
					// mirrorRule leaves equal-weight arguments sorted, so the table's own rule is
					// sorted by canonical() before the keys are compared.
					ASSERT_EQ(key(canonical(there)), key(mirrorRule(here)))
					    << "factor " << factor << " pattern " << p << " output " << i << j;
				}
}

TEST(HQScaler, CaseTableExamples) {
	struct Case {
		int factor, pattern, position;
		HQRule rule;
	};
	// Unlike the symmetry test, this one fixes the order of equal-weight arguments too. It matters
	// because the 32-bit rounding treats the second and third differently. For pattern 0 the side
	// neighbours run clockwise: N, E at top right, E, S at bottom right and S, W at bottom left.
	const Case cases[] = {
	    {2, 0, 1, r(v(kHQBlend211, M, N, E))},
	    {2, 0, 2, r(v(kHQBlend211, M, S, W))},
	    {2, 0, 3, r(v(kHQBlend211, M, E, S))},
	    {2, 10, 1, r(v(kHQBlend211, M, NE, E))},
	    {2, 41, 2, r(v(kHQBlend31, M, S))},
	    {2, 73, 2, r(kHQPairWS, v(kHQBlend31, M, SW), v(kHQBlend233, M, S, W))},
	    {2, 73, 3, r(v(kHQBlend211, M, SE, E))},
	    {2, 90, 3, r(kHQPairES, v(kHQBlend31, M, SE), v(kHQBlend611, M, E, S))},
	    {2, 255, 2, r(kHQPairWS, v(kHQCopy), v(kHQBlend1411, M, S, W))},
	    {3, 0, 5, r(v(kHQBlend31, M, E))},
	    {3, 0, 6, r(v(kHQBlend211, M, S, W))},
	    {3, 2, 1, r(v(kHQCopy))},
	    {3, 10, 3, r(kHQPairNW, v(kHQCopy), v(kHQBlend71, M, W))},
	    {3, 19, 2, r(kHQPairNE, v(kHQBlend31, M, NE), v(kHQBlend11, N, E))},
	    {3, 19, 5, r(kHQPairNE, v(kHQCopy), v(kHQBlend31, M, E))},
	    {3, 26, 5, r(kHQPairNE, v(kHQCopy), v(kHQBlend71, M, E))},
	    {3, 41, 3, r(v(kHQCopy))},
	    {3, 90, 8, r(kHQPairES, v(kHQBlend31, M, SE), v(kHQBlend211, M, E, S))},
	    {3, 255, 6, r(kHQPairWS, v(kHQCopy), v(kHQBlend211, M, S, W))},
	};
	for (const Case &c : cases)
		EXPECT_EQ(key(c.rule), key(hqRule(c.factor, c.pattern, c.position)))
		    << "factor " << c.factor << " pattern " << c.pattern << " position " << c.position;
	// 31 is 26 plus the bits of NW and NE, and those two change no output here.
	for (int pos = 0; pos < 9; ++pos)
		EXPECT_EQ(key(hqRule(3, 31, pos)), key(hqRule(3, 26, pos))) << pos;
	// All sixteen combinations of the four diagonal bits 1, 4, 32 and 128: with no side neighbour
	// set, the diagonals have no effect at factor 3.
	const int alike[] = {0, 1, 4, 5, 32, 33, 36, 37, 128, 129, 132, 133, 160, 161, 164, 165};
	for (int p : alike)
		for (int pos = 0; pos < 9; ++pos)
			EXPECT_EQ(key(hqRule(3, 0, pos)), key(hqRule(3, p, pos))) << p << " " << pos;
}

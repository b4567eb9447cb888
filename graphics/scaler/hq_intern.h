#ifndef GRAPHICS_SCALER_HQ_INTERN_H
#define GRAPHICS_SCALER_HQ_INTERN_H

// What the HQ kernels share: the case tables, the blends and the layouts, and the hand-over to
// the vector blocks. Included by the plain kernels and by the vector file, which is built for
// another processor: so that no function compiled for one is linked into the other, every
// function here but the hand-over has internal linkage, a copy in each file.

#include "graphics/scaler/hq.h"

#include <cstddef>
#include <utility>

// A band of rows whose patterns and pair tests are known, handed to the vector blocks.
struct HQBand {
	const uint8 *pattern, *tests; // of pixel x of row r at r * kHQStrip + x
	int n, rows;
	const uint8 *src; // the band's first pixel
	ptrdiff_t srcStep;
	uint8 *dst; // its block
	ptrdiff_t dstStep;
	const uint32 *select; // a pixel's choice of every output, by (tests >> 1) << 8 | pattern
	// The plain blocks by pattern, for the columns after the last whole group: the chain from
	// first through next[] (0xFFFF ends it), pixel i at column i of a row.
	void (*const *runs)(int first, const uint16 *next, const uint8 *src, ptrdiff_t srcStep, const uint8 *tests,
	                    uint8 *dst, ptrdiff_t dstStep);
};
typedef void (*HQBandBlocks)(const HQBand &band);

// The vector blocks of a layout and factor, or null where this processor or build has none.
HQBandBlocks hqAvx2Blocks(HQLayout layout, int factor);

// Columns a strip of the row walk holds.
const int kHQStrip = 256;

namespace {

// Window positions in reading order.
enum { NW = 0, N = 1, NE = 2, W = 3, M = 4, E = 5, SW = 6, S = 7, SE = 8 };

// ---------------------------------------------------------------------------------------------
// The case tables, as data. A corner's rule depends on the bits of its own three neighbours
// (NW, N, W for the top left), and in four of their combinations also on the other five bits
// through a second table. The other corners and edges are the top left ones turned.

constexpr HQValue val(HQBlend blend, int a = M, int b = M, int c = M) {
	return HQValue{(uint8)blend, {(uint8)a, (uint8)b, (uint8)c}};
}
constexpr HQRule plain(HQValue v) {
	return HQRule{kHQPairNone, v, v};
}
constexpr HQRule choose(HQPair pair, HQValue ifDiffers, HQValue otherwise) {
	return HQRule{(uint8)pair, ifDiffers, otherwise};
}

// Factor 2, top left output; numbered from 1.
constexpr HQRule k2xRules[15] = {
    plain(val(kHQCopy)),
    plain(val(kHQBlend211, M, W, N)),
    plain(val(kHQBlend211, M, NW, N)),
    plain(val(kHQBlend211, M, NW, W)),
    plain(val(kHQBlend31, M, NW)),
    plain(val(kHQBlend31, M, N)),
    plain(val(kHQBlend31, M, W)),
    choose(kHQPairWS, val(kHQBlend31, M, N), val(kHQBlend521, M, W, N)),
    choose(kHQPairNE, val(kHQBlend31, M, W), val(kHQBlend521, M, N, W)),
    choose(kHQPairNW, val(kHQBlend31, M, NW), val(kHQBlend211, M, W, N)),
    choose(kHQPairNW, val(kHQBlend31, M, NW), val(kHQBlend611, M, W, N)),
    choose(kHQPairNW, val(kHQBlend31, M, NW), val(kHQBlend233, M, W, N)),
    choose(kHQPairNW, val(kHQCopy), val(kHQBlend211, M, W, N)),
    choose(kHQPairNW, val(kHQCopy), val(kHQBlend233, M, W, N)),
    choose(kHQPairNW, val(kHQCopy), val(kHQBlend1411, M, W, N)),
};

// Factor 3: rules 1 to 12 of the top left corner, 13 to 20 of the top edge.
constexpr HQRule k3xRules[21] = {
    plain(val(kHQCopy)),
    plain(val(kHQBlend211, M, W, N)),
    plain(val(kHQBlend31, M, NW)),
    plain(val(kHQBlend31, M, W)),
    plain(val(kHQBlend31, M, N)),
    choose(kHQPairNE, val(kHQBlend31, M, W), val(kHQBlend211, M, W, N)),
    choose(kHQPairWS, val(kHQBlend31, M, N), val(kHQBlend211, M, W, N)),
    choose(kHQPairNW, val(kHQBlend31, M, NW), val(kHQBlend211, M, W, N)),
    choose(kHQPairNW, val(kHQBlend31, M, NW), val(kHQBlend277, M, W, N)),
    choose(kHQPairNW, val(kHQBlend31, M, NW), val(kHQBlend11, W, N)),
    choose(kHQPairNW, val(kHQCopy), val(kHQBlend211, M, W, N)),
    choose(kHQPairNW, val(kHQCopy), val(kHQBlend277, M, W, N)),
    choose(kHQPairNW, val(kHQCopy), val(kHQBlend11, W, N)),
    plain(val(kHQBlend31, M, N)),
    plain(val(kHQCopy)),
    choose(kHQPairNW, val(kHQCopy), val(kHQBlend71, M, N)),
    choose(kHQPairNE, val(kHQCopy), val(kHQBlend71, M, N)),
    choose(kHQPairNW, val(kHQCopy), val(kHQBlend31, M, N)),
    choose(kHQPairNE, val(kHQCopy), val(kHQBlend31, M, N)),
    choose(kHQPairNW, val(kHQCopy), val(kHQBlend31, N, M)),
    choose(kHQPairNE, val(kHQCopy), val(kHQBlend31, N, M)),
};

// The top left corner by (NW << 2 | N << 1 | W): a rule, or kColumn + c where column c of the
// second table decides. The columns stand for NW N W = 101, 110, 011, 111.
enum { kColumn = 100 };
constexpr uint8 k2xCornerFirst[8] = {1, 2, 3, kColumn + 2, 1, kColumn + 0, kColumn + 1, kColumn + 3};
constexpr uint8 k3xCornerFirst[8] = {1, 2, 2, kColumn + 2, 1, kColumn + 0, kColumn + 1, kColumn + 3};

// Second tables of the top left corner, rows by (NE << 4 | E << 3 | SW << 2 | S << 1 | SE).
constexpr uint8 k2xCornerSecond[32][4] = {
    {5, 6, 9, 12},  {5, 6, 9, 12},  {7, 6, 12, 12}, {5, 6, 10, 12}, {5, 6, 11, 13}, {5, 6, 11, 13}, {7, 6, 4, 12},
    {5, 6, 10, 12}, {5, 8, 12, 12}, {5, 6, 10, 12}, {5, 6, 10, 12}, {5, 6, 10, 12}, {5, 8, 10, 12}, {5, 6, 10, 13},
    {5, 6, 10, 12}, {5, 6, 4, 12},  {5, 6, 11, 13}, {5, 6, 11, 13}, {7, 6, 10, 12}, {5, 6, 10, 13}, {5, 6, 10, 14},
    {5, 6, 10, 14}, {7, 6, 4, 14},  {5, 6, 4, 14},  {5, 8, 4, 12},  {5, 6, 10, 12}, {5, 6, 10, 12}, {5, 6, 4, 12},
    {5, 8, 4, 14},  {5, 6, 4, 14},  {7, 8, 4, 14},  {5, 6, 4, 14}};
constexpr uint8 k3xCornerSecond[32][4] = {
    {4, 3, 8, 11}, {4, 3, 8, 11},  {6, 3, 11, 11}, {4, 3, 7, 11}, {4, 3, 9, 12}, {4, 3, 9, 12}, {6, 3, 2, 11},
    {4, 3, 7, 11}, {4, 5, 11, 11}, {4, 3, 7, 11},  {4, 3, 7, 11}, {4, 3, 7, 11}, {4, 5, 7, 11}, {4, 3, 7, 12},
    {4, 3, 7, 11}, {4, 3, 2, 11},  {4, 3, 9, 12},  {4, 3, 9, 12}, {6, 3, 7, 11}, {4, 3, 7, 12}, {4, 3, 7, 10},
    {4, 3, 7, 10}, {6, 3, 2, 10},  {4, 3, 2, 10},  {4, 5, 2, 11}, {4, 3, 7, 11}, {4, 3, 7, 11}, {4, 3, 2, 11},
    {4, 5, 2, 10}, {4, 3, 2, 10},  {6, 5, 2, 10},  {4, 3, 2, 10}};

// The top edge of factor 3 where N differs (rule 13 where it does not), rows by
// (W << 4 | E << 3 | SW << 2 | S << 1 | SE), columns by (NE << 1 | NW).
constexpr uint8 k3xEdge[32][4] = {
    {14, 14, 14, 14}, {14, 14, 14, 14}, {14, 14, 14, 14}, {14, 14, 14, 14}, {14, 14, 14, 14}, {14, 14, 14, 14},
    {14, 14, 14, 14}, {14, 14, 14, 14}, {16, 20, 16, 20}, {18, 14, 18, 14}, {16, 14, 16, 16}, {14, 14, 16, 14},
    {16, 20, 16, 20}, {18, 14, 18, 14}, {14, 14, 16, 20}, {14, 14, 16, 14}, {15, 15, 19, 19}, {15, 15, 19, 19},
    {15, 15, 14, 15}, {14, 15, 14, 19}, {17, 17, 14, 14}, {17, 17, 14, 14}, {14, 15, 14, 14}, {14, 15, 14, 14},
    {14, 15, 16, 14}, {14, 15, 16, 14}, {14, 15, 16, 14}, {14, 15, 16, 16}, {14, 15, 16, 14}, {14, 17, 18, 14},
    {14, 15, 16, 15}, {14, 15, 16, 14}};

// Turns of the window: the position each position goes to, a quarter clockwise, a half turn,
// a quarter anticlockwise.
constexpr uint8 kTurns[4][9] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8}, {2, 5, 8, 1, 4, 7, 0, 3, 6}, {8, 7, 6, 5, 4, 3, 2, 1, 0}, {6, 3, 0, 7, 4, 1, 8, 5, 2}};

constexpr int bitOf(int position) {
	return position < M ? position : position - 1;
}
constexpr bool bitSet(int pattern, int position) {
	return (pattern >> bitOf(position)) & 1;
}

// The pattern as the turned window sees it.
constexpr int turnPattern(int pattern, int turn) {
	int out = 0;
	for (int p = 0; p < 9; ++p)
		if (p != M && bitSet(pattern, kTurns[turn][p]))
			out |= 1 << bitOf(p);
	return out;
}

constexpr uint8 pairOf(int a, int b) {
	const int lo = a < b ? a : b, hi = a < b ? b : a;
	return lo == N && hi == W ? kHQPairNW : lo == N && hi == E ? kHQPairNE : lo == W && hi == S ? kHQPairWS : kHQPairES;
}

constexpr HQValue turnValue(HQValue v, int turn) {
	return HQValue{v.blend, {kTurns[turn][v.arg[0]], kTurns[turn][v.arg[1]], kTurns[turn][v.arg[2]]}};
}

constexpr HQRule turnRule(HQRule r, int turn) {
	const uint8 test = r.test == kHQPairNone ? (uint8)kHQPairNone
	                   : r.test == kHQPairNW ? pairOf(kTurns[turn][N], kTurns[turn][W])
	                   : r.test == kHQPairNE ? pairOf(kTurns[turn][N], kTurns[turn][E])
	                   : r.test == kHQPairWS ? pairOf(kTurns[turn][W], kTurns[turn][S])
	                                         : pairOf(kTurns[turn][E], kTurns[turn][S]);
	return HQRule{test, turnValue(r.ifDiffers, turn), turnValue(r.otherwise, turn)};
}

constexpr int cornerRuleNumber(int factor, int pattern) {
	const int first = (bitSet(pattern, NW) << 2) | (bitSet(pattern, N) << 1) | bitSet(pattern, W);
	const int pick = factor == 2 ? k2xCornerFirst[first] : k3xCornerFirst[first];
	if (pick < kColumn)
		return pick;
	const int row = (bitSet(pattern, NE) << 4) | (bitSet(pattern, E) << 3) | (bitSet(pattern, SW) << 2) |
	                (bitSet(pattern, S) << 1) | bitSet(pattern, SE);
	return factor == 2 ? k2xCornerSecond[row][pick - kColumn] : k3xCornerSecond[row][pick - kColumn];
}

constexpr int edgeRuleNumber(int pattern) {
	if (!bitSet(pattern, N))
		return 13;
	const int row = (bitSet(pattern, W) << 4) | (bitSet(pattern, E) << 3) | (bitSet(pattern, SW) << 2) |
	                (bitSet(pattern, S) << 1) | bitSet(pattern, SE);
	return k3xEdge[row][(bitSet(pattern, NE) << 1) | bitSet(pattern, NW)];
}

// Where each output comes from: the turn, and whether it is a corner (else an edge).
struct Source {
	int turn;
	bool corner;
};
constexpr Source k2xSources[4] = {{0, true}, {1, true}, {3, true}, {2, true}};
constexpr Source k3xSources[9] = {{0, true},  {0, false}, {1, true},  {3, false}, {0, false},
                                  {1, false}, {3, true},  {2, false}, {2, true}};

constexpr HQRule ruleAt(int factor, int pattern, int pos) {
	if (factor == 3 && pos == 4)
		return plain(val(kHQCopy));
	const Source s = factor == 2 ? k2xSources[pos] : k3xSources[pos];
	const int turned = turnPattern(pattern, s.turn);
	const HQRule base = factor == 2 ? k2xRules[cornerRuleNumber(2, turned)]
	                    : s.corner  ? k3xRules[cornerRuleNumber(3, turned)]
	                                : k3xRules[edgeRuleNumber(turned)];
	return turnRule(base, s.turn);
}

// A rule in one number, to be a template argument: the test, then each value's blend and
// arguments in four bits each.
constexpr uint64 encodeValue(HQValue v) {
	return v.blend | (uint64)v.arg[0] << 4 | (uint64)v.arg[1] << 8 | (uint64)v.arg[2] << 12;
}
constexpr uint64 encode(HQRule r) {
	return r.test | encodeValue(r.ifDiffers) << 4 | encodeValue(r.otherwise) << 20;
}

// ---------------------------------------------------------------------------------------------
// Blends, written once for a packed pixel in a uint32 and for a vector of them (W), so that both
// give the same bits. Every weight total is a power of two, so the division is a shift; masks
// keep the fields of a packed pixel apart so that all of them are blended at once.

// x * K in shifts and adds, which vectors of 32-bit lanes have and a multiply they lack.
template<uint32 K, class W>
[[gnu::always_inline]] inline W times(W x) {
	static_assert(K > 0 && K < 16, "weights are small");
	if constexpr (K == 1)
		return x;
	else if constexpr ((K & (K + 1)) == 0) // 3, 7, 15: one shift and a subtraction
		return (x << (K == 3 ? 2 : K == 7 ? 3 : 4)) - x;
	else if constexpr (K % 2 == 0)
		return times<K / 2>(x << 1);
	else
		return times<K - 1>(x) + x;
}

// 16-bit fields: each blend is the floor of the weighted mean of every field.
template<uint32 L1, uint32 L1s1, uint32 L1s2, uint32 L2, uint32 L2s1, uint32 L3, uint32 RB, uint32 G>
struct Blend16 {
	template<class W>
	static W b11(W p1, W p2) {
		return ((p1 + p2) - ((p1 ^ p2) & L1)) >> 1;
	}
	template<class W>
	static W b31(W p1, W p2) {
		const W rem = ((p1 & L2) + (p2 & L2) + ((p1 << 1) & L1s1)) & L2;
		return ((times<3>(p1) + p2) - rem) >> 2;
	}
	template<class W>
	static W b71(W p1, W p2) {
		const W rem = ((p1 & L3) + (p2 & L3) + ((p1 << 2) & L1s2) + ((p1 << 1) & L2s1)) & L3;
		return ((times<7>(p1) + p2) - rem) >> 3;
	}
	template<class W>
	static W b211(W p1, W p2, W p3) {
		const W rem = (((p1 << 1) & L1s1) + (p2 & L2) + (p3 & L2)) & L2;
		return ((times<2>(p1) + p2 + p3) - rem) >> 2;
	}
	template<class W>
	static W b521(W p1, W p2, W p3) {
		const W rem = ((p1 & L3) + ((p1 << 2) & L1s2) + ((p2 << 1) & L2s1) + (p3 & L3)) & L3;
		return ((times<5>(p1) + times<2>(p2) + p3) - rem) >> 3;
	}
	template<class W>
	static W b611(W p1, W p2, W p3) {
		const W rem = ((p2 & L3) + (p3 & L3) + times<2>((p1 & L2) + ((p1 << 1) & L1s1))) & L3;
		return ((times<6>(p1) + p2 + p3) - rem) >> 3;
	}
	// Red and blue apart from green, so that no field's sum reaches the next.
	template<int K, uint32 W1, uint32 W2, uint32 W3, class W>
	static W split(W p1, W p2, W p3) {
		const W rb = times<W1>(p1 & RB) + times<W2>(p2 & RB) + times<W3>(p3 & RB);
		const W g = times<W1>(p1 & G) + times<W2>(p2 & G) + times<W3>(p3 & G);
		return ((rb & (RB << K)) | (g & (G << K))) >> K;
	}
	template<class W>
	static W b233(W p1, W p2, W p3) {
		return split<3, 2, 3, 3>(p1, p2, p3);
	}
	template<class W>
	static W b1411(W p1, W p2, W p3) {
		return split<4, 14, 1, 1>(p1, p2, p3);
	}
	template<class W>
	static W b277(W p1, W p2, W p3) {
		return split<4, 2, 7, 7>(p1, p2, p3);
	}
};
typedef Blend16<0x0821, 0x1042, 0x2084, 0x1863, 0x30C6, 0x38E7, 0xF81F, 0x07E0> Blend565;
typedef Blend16<0x0421, 0x0842, 0x1084, 0x0C63, 0x18C6, 0x1CE7, 0x7C1F, 0x03E0> Blend555;

// Bytes: the high parts are weighted exactly; the rounding term is made from the low bits of
// the first two arguments only, the second standing in for the third. Without alpha the top
// byte is cleared in the blends of total 2 and 4 and blended as a byte in the others.
template<bool NoAlpha>
struct Blend32 {
	static const uint32 kTop = NoAlpha ? 0x00FFFFFF : 0xFFFFFFFF;
	static const uint32 kL1 = 0x01010101 & kTop, kL2 = 0x03030303 & kTop, kL3 = 0x07070707, kL4 = 0x0F0F0F0F;
	template<class W>
	static W hi1(W p) {
		return (p >> 1) & (0x7F7F7F7F & kTop);
	}
	template<class W>
	static W hi2(W p) {
		return (p >> 2) & (0x3F3F3F3F & kTop);
	}
	template<class W>
	static W hi3(W p) {
		return (p >> 3) & 0x1F1F1F1F;
	}
	template<class W>
	static W hi4(W p) {
		return (p >> 4) & 0x0F0F0F0F;
	}
	template<class W>
	static W dbl2(W p) {
		return (p >> 1) & (0x7E7E7E7E & kTop);
	}
	template<class W>
	static W dbl3(W p) {
		return (p >> 2) & 0x3E3E3E3E;
	}
	template<class W>
	static W dbl4(W p) {
		return (p >> 3) & 0x1E1E1E1E;
	}

	template<class W>
	static W b11(W p1, W p2) {
		return hi1(p1) + hi1(p2) + (p1 & p2 & kL1);
	}
	template<class W>
	static W b31(W p1, W p2) {
		return times<3>(hi2(p1)) + hi2(p2) + (((times<3>(p1 & kL2) + (p2 & kL2)) >> 2) & kL2);
	}
	template<class W>
	static W b71(W p1, W p2) {
		return times<7>(hi3(p1)) + hi3(p2) + (((times<7>(p1 & kL3) + (p2 & kL3)) >> 3) & kL3);
	}
	template<class W>
	static W b211(W p1, W p2, W p3) {
		return dbl2(p1) + hi2(p2) + hi2(p3) + (((times<2>(p1 & kL2) + times<2>(p2 & kL2)) >> 2) & kL2);
	}
	template<class W>
	static W b521(W p1, W p2, W p3) {
		return times<5>(hi3(p1)) + dbl3(p2) + hi3(p3) + (((times<5>(p1 & kL3) + times<3>(p2 & kL3)) >> 3) & kL3);
	}
	template<class W>
	static W b611(W p1, W p2, W p3) {
		return times<6>(hi3(p1)) + hi3(p2) + hi3(p3) + (((times<3>(p1 & kL3) + (p2 & kL3)) >> 2) & kL3);
	}
	template<class W>
	static W b233(W p1, W p2, W p3) {
		return dbl3(p1) + times<3>(hi3(p2)) + times<3>(hi3(p3)) + ((((p1 & kL3) + times<3>(p2 & kL3)) >> 2) & kL3);
	}
	template<class W>
	static W b1411(W p1, W p2, W p3) {
		return times<14>(hi4(p1)) + hi4(p2) + hi4(p3) + (((times<14>(p1 & kL4) + times<2>(p2 & kL4)) >> 4) & kL4);
	}
	template<class W>
	static W b277(W p1, W p2, W p3) {
		return dbl4(p1) + times<7>(hi4(p2)) + times<7>(hi4(p3)) + ((((p1 & kL4) + times<7>(p2 & kL4)) >> 3) & kL4);
	}
};

// ---------------------------------------------------------------------------------------------
// The layouts: pixel size, table index, blends.

struct Layout565 {
	static const HQLayout kId = kHQLayout565;
	typedef uint16 Pixel;
	typedef Blend565 Blend;
	static uint32 index(uint32 p) { return p; }
};
struct Layout555 {
	static const HQLayout kId = kHQLayout555;
	typedef uint16 Pixel;
	typedef Blend555 Blend;
	static uint32 index(uint32 p) { return p; }
};
// Colour in bytes 3, 2, 1 as blue, green, red of RGB565.
struct LayoutAlphaLow {
	static const HQLayout kId = kHQLayoutAlphaLow;
	typedef uint32 Pixel;
	typedef Blend32<false> Blend;
	static uint32 index(uint32 p) { return (p >> 27) | (p & 0xF800) | ((p >> 13) & 0x7E0); }
};
// Colour in bytes 2, 1, 0 as red, green, blue of RGB565.
struct LayoutAlphaHigh {
	static const HQLayout kId = kHQLayoutAlphaHigh;
	typedef uint32 Pixel;
	typedef Blend32<false> Blend;
	static uint32 index(uint32 p) { return ((p >> 8) & 0xF800) | ((p >> 5) & 0x7E0) | ((p >> 3) & 0x1F); }
};
struct LayoutNoAlpha {
	static const HQLayout kId = kHQLayoutNoAlpha;
	typedef uint32 Pixel;
	typedef Blend32<true> Blend;
	static uint32 index(uint32 p) { return LayoutAlphaHigh::index(p); }
};

template<class L, int Blend, int A, int B, int C, class W>
[[gnu::always_inline]] inline W value(const W *w) {
	typedef typename L::Blend Bl;
	if constexpr (Blend == kHQCopy)
		return w[M];
	else if constexpr (Blend == kHQBlend11)
		return Bl::b11(w[A], w[B]);
	else if constexpr (Blend == kHQBlend31)
		return Bl::b31(w[A], w[B]);
	else if constexpr (Blend == kHQBlend71)
		return Bl::b71(w[A], w[B]);
	else if constexpr (Blend == kHQBlend211)
		return Bl::b211(w[A], w[B], w[C]);
	else if constexpr (Blend == kHQBlend521)
		return Bl::b521(w[A], w[B], w[C]);
	else if constexpr (Blend == kHQBlend611)
		return Bl::b611(w[A], w[B], w[C]);
	else if constexpr (Blend == kHQBlend233)
		return Bl::b233(w[A], w[B], w[C]);
	else if constexpr (Blend == kHQBlend1411)
		return Bl::b1411(w[A], w[B], w[C]);
	else
		return Bl::b277(w[A], w[B], w[C]);
}

template<class L, uint64 Value, class W>
[[gnu::always_inline]] inline W valueOf(const W *w) {
	return value<L, Value & 15, (Value >> 4) & 15, (Value >> 8) & 15, (Value >> 12) & 15>(w);
}

// ---------------------------------------------------------------------------------------------
// The values each output can take, over all patterns and both answers of its test, the copy
// first. The vector blocks work out all of them and pick each pixel's by an index of a few bits;
// a pixel's indices of all outputs make its selection word.

struct Candidates {
	int count;
	HQValue value[12];
};
struct CandidateTable {
	Candidates pos[9];
	int shift[9]; // of the position's index in the selection word
};

constexpr bool sameValue(HQValue a, HQValue b) {
	return a.blend == b.blend && a.arg[0] == b.arg[0] && a.arg[1] == b.arg[1] && a.arg[2] == b.arg[2];
}

constexpr int indexOf(const Candidates &c, HQValue v) {
	for (int i = 0; i < c.count; ++i)
		if (sameValue(c.value[i], v))
			return i;
	return -1;
}

constexpr int bitsFor(int count) {
	int bits = 0;
	while ((1 << bits) < count)
		++bits;
	return bits;
}

constexpr CandidateTable candidateTable(int factor) {
	CandidateTable t{};
	int shift = 0;
	for (int pos = 0; pos < factor * factor; ++pos) {
		Candidates &c = t.pos[pos];
		c.value[c.count++] = val(kHQCopy);
		for (int pattern = 0; pattern < 256; ++pattern) {
			const HQRule r = ruleAt(factor, pattern, pos);
			for (const HQValue v : {r.ifDiffers, r.otherwise})
				if (indexOf(c, v) < 0)
					c.value[c.count++] = v;
		}
		t.shift[pos] = shift;
		shift += bitsFor(c.count);
	}
	return t;
}
constexpr CandidateTable k2xCandidates = candidateTable(2), k3xCandidates = candidateTable(3);
static_assert(k2xCandidates.pos[0].count == 12 && k3xCandidates.pos[0].count == 7, "the candidates fit their lists");
static_assert(k2xCandidates.shift[3] + 4 <= 32 && k3xCandidates.shift[8] + 3 <= 32, "a selection word holds them");

} // namespace

#endif

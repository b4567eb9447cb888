#include "graphics/scaler/hq.h"

#include "common/textconsole.h"
#include "graphics/scaler/pixel_blend.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// Blends. Every weight total is a power of two, so the division is a shift; masks keep the
// fields of a packed pixel apart so that all of them are blended at once.

// 16-bit fields: each blend is the floor of the weighted mean of every field.
template<uint32 L1, uint32 L1s1, uint32 L1s2, uint32 L2, uint32 L2s1, uint32 L3, uint32 RB, uint32 G>
struct Blend16 {
	static uint32 b11(uint32 p1, uint32 p2) { return ((p1 + p2) - ((p1 ^ p2) & L1)) >> 1; }
	static uint32 b31(uint32 p1, uint32 p2) {
		const uint32 rem = ((p1 & L2) + (p2 & L2) + ((p1 << 1) & L1s1)) & L2;
		return ((p1 * 3 + p2) - rem) >> 2;
	}
	static uint32 b71(uint32 p1, uint32 p2) {
		const uint32 rem = ((p1 & L3) + (p2 & L3) + ((p1 << 2) & L1s2) + ((p1 << 1) & L2s1)) & L3;
		return ((p1 * 7 + p2) - rem) >> 3;
	}
	static uint32 b211(uint32 p1, uint32 p2, uint32 p3) {
		const uint32 rem = (((p1 << 1) & L1s1) + (p2 & L2) + (p3 & L2)) & L2;
		return ((p1 * 2 + p2 + p3) - rem) >> 2;
	}
	static uint32 b521(uint32 p1, uint32 p2, uint32 p3) {
		const uint32 rem = ((p1 & L3) + ((p1 << 2) & L1s2) + ((p2 << 1) & L2s1) + (p3 & L3)) & L3;
		return ((p1 * 5 + p2 * 2 + p3) - rem) >> 3;
	}
	static uint32 b611(uint32 p1, uint32 p2, uint32 p3) {
		const uint32 rem = ((p2 & L3) + (p3 & L3) + 2 * ((p1 & L2) + ((p1 << 1) & L1s1))) & L3;
		return ((p1 * 6 + p2 + p3) - rem) >> 3;
	}
	// Red and blue apart from green, so that no field's sum reaches the next.
	template<int K, uint32 W1, uint32 W2, uint32 W3>
	static uint32 split(uint32 p1, uint32 p2, uint32 p3) {
		const uint32 rb = (p1 & RB) * W1 + (p2 & RB) * W2 + (p3 & RB) * W3;
		const uint32 g = (p1 & G) * W1 + (p2 & G) * W2 + (p3 & G) * W3;
		return ((rb & (RB << K)) | (g & (G << K))) >> K;
	}
	static uint32 b233(uint32 p1, uint32 p2, uint32 p3) { return split<3, 2, 3, 3>(p1, p2, p3); }
	static uint32 b1411(uint32 p1, uint32 p2, uint32 p3) { return split<4, 14, 1, 1>(p1, p2, p3); }
	static uint32 b277(uint32 p1, uint32 p2, uint32 p3) { return split<4, 2, 7, 7>(p1, p2, p3); }
};
typedef Blend16<0x0821, 0x1042, 0x2084, 0x1863, 0x30C6, 0x38E7, 0xF81F, 0x07E0> Blend565;
typedef Blend16<0x0421, 0x0842, 0x1084, 0x0C63, 0x18C6, 0x1CE7, 0x7C1F, 0x03E0> Blend555;

// Bytes: the high parts are weighted exactly; the rounding term is made from the low bits of
// the first two arguments only, the second standing in for the third. Without alpha the top
// byte is cleared in the blends of total 2 and 4 and blended as a byte in the others.
template<bool NoAlpha>
struct Blend32 {
	static const uint32 kTop = NoAlpha ? 0x00FFFFFF : 0xFFFFFFFF;
	static uint32 hi1(uint32 p) { return (p >> 1) & (0x7F7F7F7F & kTop); }
	static uint32 hi2(uint32 p) { return (p >> 2) & (0x3F3F3F3F & kTop); }
	static uint32 hi3(uint32 p) { return (p >> 3) & 0x1F1F1F1F; }
	static uint32 hi4(uint32 p) { return (p >> 4) & 0x0F0F0F0F; }
	static uint32 dbl2(uint32 p) { return (p >> 1) & (0x7E7E7E7E & kTop); }
	static uint32 dbl3(uint32 p) { return (p >> 2) & 0x3E3E3E3E; }
	static uint32 dbl4(uint32 p) { return (p >> 3) & 0x1E1E1E1E; }
	static const uint32 kL1 = 0x01010101 & kTop, kL2 = 0x03030303 & kTop, kL3 = 0x07070707, kL4 = 0x0F0F0F0F;

	static uint32 b11(uint32 p1, uint32 p2) { return hi1(p1) + hi1(p2) + (p1 & p2 & kL1); }
	static uint32 b31(uint32 p1, uint32 p2) {
		return 3 * hi2(p1) + hi2(p2) + (((3 * (p1 & kL2) + (p2 & kL2)) >> 2) & kL2);
	}
	static uint32 b71(uint32 p1, uint32 p2) {
		return 7 * hi3(p1) + hi3(p2) + (((7 * (p1 & kL3) + (p2 & kL3)) >> 3) & kL3);
	}
	static uint32 b211(uint32 p1, uint32 p2, uint32 p3) {
		return dbl2(p1) + hi2(p2) + hi2(p3) + (((2 * (p1 & kL2) + 2 * (p2 & kL2)) >> 2) & kL2);
	}
	static uint32 b521(uint32 p1, uint32 p2, uint32 p3) {
		return 5 * hi3(p1) + dbl3(p2) + hi3(p3) + (((5 * (p1 & kL3) + 3 * (p2 & kL3)) >> 3) & kL3);
	}
	static uint32 b611(uint32 p1, uint32 p2, uint32 p3) {
		return 6 * hi3(p1) + hi3(p2) + hi3(p3) + (((3 * (p1 & kL3) + (p2 & kL3)) >> 2) & kL3);
	}
	static uint32 b233(uint32 p1, uint32 p2, uint32 p3) {
		return dbl3(p1) + 3 * hi3(p2) + 3 * hi3(p3) + ((((p1 & kL3) + 3 * (p2 & kL3)) >> 2) & kL3);
	}
	static uint32 b1411(uint32 p1, uint32 p2, uint32 p3) {
		return 14 * hi4(p1) + hi4(p2) + hi4(p3) + (((14 * (p1 & kL4) + 2 * (p2 & kL4)) >> 4) & kL4);
	}
	static uint32 b277(uint32 p1, uint32 p2, uint32 p3) {
		return dbl4(p1) + 7 * hi4(p2) + 7 * hi4(p3) + ((((p1 & kL4) + 7 * (p2 & kL4)) >> 3) & kL4);
	}
};

// ---------------------------------------------------------------------------------------------
// The layouts: pixel size, table index, blends.

struct Layout565 {
	typedef uint16 Pixel;
	typedef Blend565 Blend;
	static uint32 index(uint32 p) { return p; }
};
struct Layout555 {
	typedef uint16 Pixel;
	typedef Blend555 Blend;
	static uint32 index(uint32 p) { return p; }
};
// Colour in bytes 3, 2, 1 as blue, green, red of RGB565.
struct LayoutAlphaLow {
	typedef uint32 Pixel;
	typedef Blend32<false> Blend;
	static uint32 index(uint32 p) { return (p >> 27) | (p & 0xF800) | ((p >> 13) & 0x7E0); }
};
// Colour in bytes 2, 1, 0 as red, green, blue of RGB565.
struct LayoutAlphaHigh {
	typedef uint32 Pixel;
	typedef Blend32<false> Blend;
	static uint32 index(uint32 p) { return ((p >> 8) & 0xF800) | ((p >> 5) & 0x7E0) | ((p >> 3) & 0x1F); }
};
struct LayoutNoAlpha {
	typedef uint32 Pixel;
	typedef Blend32<true> Blend;
	static uint32 index(uint32 p) { return LayoutAlphaHigh::index(p); }
};

template<class L, int Blend, int A, int B, int C>
[[gnu::always_inline]] inline uint32 value(const uint32 *w) {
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

template<class L, uint64 Value>
[[gnu::always_inline]] inline uint32 valueOf(const uint32 *w) {
	return value<L, Value & 15, (Value >> 4) & 15, (Value >> 8) & 15, (Value >> 12) & 15>(w);
}

// The pair tests of a pixel, bit p for pair p, and whether pair Test differs.
template<int Test>
inline bool pairDiffers(uint32 tests) {
	return (tests >> Test) & 1;
}

template<class L, uint64 Rule>
[[gnu::always_inline]] inline uint32 output(const uint32 *w, uint32 tests) {
	constexpr int test = Rule & 15;
	constexpr uint64 ifDiffers = (Rule >> 4) & 0xFFFF, otherwise = (Rule >> 20) & 0xFFFF;
	if constexpr (test == kHQPairNone) {
		return valueOf<L, otherwise>(w);
	} else {
		// Both values and a mask: which one wins depends on the art, and a branch on it is
		// mispredicted as often as not.
		const uint32 a = valueOf<L, ifDiffers>(w), b = valueOf<L, otherwise>(w);
		return b ^ ((a ^ b) & (0u - (uint32)pairDiffers<test>(tests)));
	}
}

// One pattern's block, stored straight into the destination. The window is read where it
// stands; the loads that no output of the pattern needs are dropped by the compiler. Inlined
// into each loop that runs it, so that the loop keeps its pointers in registers.
template<class L, int Factor, int Pattern, size_t... Pos>
[[gnu::always_inline]] inline void cell(const uint8 *src, ptrdiff_t srcStep, uint32 tests, uint8 *dst,
                                        ptrdiff_t dstStep, std::index_sequence<Pos...>) {
	typedef typename L::Pixel Pixel;
	const ptrdiff_t px = sizeof(Pixel);
	uint32 w[9];
	for (int p = 0; p < 9; ++p)
		w[p] = ScalerBlend::load<Pixel>(src + (p / 3 - 1) * srcStep + (p % 3 - 1) * px);
	(ScalerBlend::store<Pixel>(dst + (ptrdiff_t)(Pos / Factor) * dstStep + (ptrdiff_t)(Pos % Factor) * px,
	                           (Pixel)output<L, encode(ruleAt(Factor, Pattern, (int)Pos))>(w, tests)),
	 ...);
}

// Columns a strip holds: the row buffers stay on the stack and in the first-level cache.
const int kStrip = 256;
// Rows whose blocks are taken together.
const int kBand = 4;

// The blocks of a chain of pixels of a band of rows that share a pattern: from index first
// through next[] to kEndOfChain, pixel i standing in row i / kStrip and column i % kStrip of
// the band, its pair tests at tests[i]; src and dst are the band's first row and column.
const uint16 kEndOfChain = 0xFFFF;
typedef void (*Run)(int first, const uint16 *next, const uint8 *src, ptrdiff_t srcStep, const uint8 *tests, uint8 *dst,
                    ptrdiff_t dstStep);

// A chain within one row (Band false) spares the row's address arithmetic.
template<class L, int Factor, bool Band, int Pattern>
void runOf(int first, const uint16 *next, const uint8 *src, ptrdiff_t srcStep, const uint8 *tests, uint8 *dst,
           ptrdiff_t dstStep) {
	const ptrdiff_t px = sizeof(typename L::Pixel);
	for (int i = first; i != kEndOfChain; i = next[i]) {
		const ptrdiff_t row = Band ? i / kStrip : 0, x = Band ? i % kStrip : i;
		cell<L, Factor, Pattern>(src + row * srcStep + x * px, srcStep, tests[i],
		                         dst + row * Factor * dstStep + x * Factor * px, dstStep,
		                         std::make_index_sequence<Factor * Factor>());
	}
}

// The 256 runs of a kernel, by pattern. A call through this table keeps the row loop small;
// one switch over all of them inlined ran out of registers and spilled the window.
template<class L, int Factor, bool Band, size_t... P>
constexpr std::array<Run, 256> runsOf(std::index_sequence<P...>) {
	return {{&runOf<L, Factor, Band, (int)P>...}};
}
template<class L, int Factor, bool Band = false>
struct Runs {
	static constexpr std::array<Run, 256> table = runsOf<L, Factor, Band>(std::make_index_sequence<256>());
};

// yuvDiffers without early exits: with no branch to mispredict it is cheaper than the look-ups
// it could save.
inline bool differsAll(uint32 a, uint32 b) {
	const int du = (int)((a >> 8) & 0xFF) - (int)((b >> 8) & 0xFF);
	const int dv = (int)(a & 0xFF) - (int)(b & 0xFF);
	const int dy = (int)((a >> 16) & 0xFF) - (int)((b >> 16) & 0xFF);
	return (du > 7) | (du < -7) | (dv > 6) | (dv < -6) | (dy > 48) | (dy < -48);
}

// Bit p of the pattern is set where neighbour p differs from the middle. Equal pixels have equal
// table entries, so comparing the entries alone gives the same bits.
inline uint32 patternOf(const uint32 *yuv) {
	uint32 pattern = 0;
	for (int p = 0; p < 9; ++p)
		if (p != M)
			pattern |= (uint32)differsAll(yuv[M], yuv[p]) << bitOf(p);
	return pattern;
}

inline uint32 testsOf(const uint32 *yuv) {
	return (uint32)differsAll(yuv[N], yuv[W]) << kHQPairNW | (uint32)differsAll(yuv[N], yuv[E]) << kHQPairNE |
	       (uint32)differsAll(yuv[W], yuv[S]) << kHQPairWS | (uint32)differsAll(yuv[E], yuv[S]) << kHQPairES;
}

// A pitch that is not a whole number of pixels loses its remainder.
template<class L>
inline ptrdiff_t stepOf(uint32 pitch) {
	return (ptrdiff_t)(pitch / sizeof(typename L::Pixel)) * (ptrdiff_t)sizeof(typename L::Pixel);
}

// One pixel at a time, each with its own window and tests: the plain walk that the row walk
// below must equal.
template<class L, int Factor>
void pixelKernel(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width, int height,
                 const uint32 *table) {
	typedef typename L::Pixel Pixel;
	const ptrdiff_t px = sizeof(Pixel), srcStep = stepOf<L>(srcPitch), dstStep = stepOf<L>(dstPitch);
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x) {
			const uint8 *s = srcPtr + y * srcStep + x * px;
			uint32 yuv[9];
			for (int p = 0; p < 9; ++p)
				yuv[p] = table[L::index(ScalerBlend::load<Pixel>(s + (p / 3 - 1) * srcStep + (p % 3 - 1) * px))];
			const uint16 end = kEndOfChain;
			const uint8 tests = (uint8)testsOf(yuv);
			Runs<L, Factor>::table[patternOf(yuv)](0, &end, s, srcStep, &tests,
			                                       dstPtr + (ptrdiff_t)y * Factor * dstStep + x * Factor * px, dstStep);
		}
}

// ---------------------------------------------------------------------------------------------
// The row walk. Every colour test of a pixel is one between two pixels of neighbouring columns
// or rows, and each such pair serves several pixels: the pattern of (x, y) takes NW from the
// falling diagonal between rows y - 1 and y at column x - 1, N from the vertical at x, NE from
// the rising diagonal at x, W and E from the horizontals of row y at x - 1 and x, and SW, S, SE
// likewise from rows y and y + 1; the pair tests are diagonals too. So each row is looked up
// once, each pair is tested once, a few columns at a time, and only the blocks are per pixel.

// out[i] is 0xFF where a[i] and b[i] differ, else 0.
void differsRow(const uint32 *a, const uint32 *b, uint8 *out, int n) {
	int i = 0;
#if defined(__SSE2__)
	// |a - b| of each byte less its threshold: the pair differs where any of Y, U, V is left
	// over. Byte 3 is always 0 in the table.
	const __m128i limit = _mm_set1_epi32((int)0xFF300706), zero = _mm_setzero_si128();
	const auto same = [&](int at) {
		const __m128i x = _mm_loadu_si128((const __m128i *)(a + at)), y = _mm_loadu_si128((const __m128i *)(b + at));
		const __m128i d = _mm_or_si128(_mm_subs_epu8(x, y), _mm_subs_epu8(y, x));
		return _mm_cmpeq_epi32(_mm_subs_epu8(d, limit), zero);
	};
	for (; i + 16 <= n; i += 16) {
		const __m128i lo = _mm_packs_epi32(same(i), same(i + 4)), hi = _mm_packs_epi32(same(i + 8), same(i + 12));
		_mm_storeu_si128((__m128i *)(out + i), _mm_xor_si128(_mm_packs_epi16(lo, hi), _mm_set1_epi8(-1)));
	}
#endif
	for (; i < n; ++i)
		out[i] = differsAll(a[i], b[i]) ? 0xFF : 0;
}

// The tests of one pair of rows, for columns -1 to n - 1 at index column + 1.
struct RowPairs {
	uint8 down[kStrip + 1], fall[kStrip + 1], rise[kStrip + 1];
};

// Rows a (above) and b (below), columns -1 to n, at index column + 1.
void pairRows(const uint32 *a, const uint32 *b, RowPairs &out, int n) {
	differsRow(a, b, out.down, n + 1);
	differsRow(a, b + 1, out.fall, n + 1);
	differsRow(a + 1, b, out.rise, n + 1);
}

// The pattern and pair tests of pixels 0 to n - 1 from the tests of the rows above and below
// and of the row's horizontals.
void patternsRow(const RowPairs &up, const uint8 *across, const RowPairs &low, uint8 *pattern, uint8 *tests, int n) {
	int x = 0;
#if defined(__SSE2__)
	const auto at = [](const uint8 *p, int i) { return _mm_loadu_si128((const __m128i *)(p + i)); };
	const auto bits = [](__m128i v, int bit) { return _mm_and_si128(v, _mm_set1_epi8((char)(1 << bit))); };
	for (; x + 16 <= n; x += 16) {
		__m128i p = bits(at(up.fall, x), 0);
		p = _mm_or_si128(p, bits(at(up.down, x + 1), 1));
		p = _mm_or_si128(p, bits(at(up.rise, x + 1), 2));
		p = _mm_or_si128(p, bits(at(across, x), 3));
		p = _mm_or_si128(p, bits(at(across, x + 1), 4));
		p = _mm_or_si128(p, bits(at(low.rise, x), 5));
		p = _mm_or_si128(p, bits(at(low.down, x + 1), 6));
		p = _mm_or_si128(p, bits(at(low.fall, x + 1), 7));
		_mm_storeu_si128((__m128i *)(pattern + x), p);
		__m128i t = bits(at(up.rise, x), kHQPairNW);
		t = _mm_or_si128(t, bits(at(up.fall, x + 1), kHQPairNE));
		t = _mm_or_si128(t, bits(at(low.fall, x), kHQPairWS));
		t = _mm_or_si128(t, bits(at(low.rise, x + 1), kHQPairES));
		_mm_storeu_si128((__m128i *)(tests + x), t);
	}
#endif
	for (; x < n; ++x) {
		pattern[x] =
		    (uint8)((up.fall[x] & 1) | (up.down[x + 1] & 2) | (up.rise[x + 1] & 4) | (across[x] & 8) |
		            (across[x + 1] & 16) | (low.rise[x] & 32) | (low.down[x + 1] & 64) | (low.fall[x + 1] & 128));
		tests[x] = (uint8)((up.rise[x] & (1 << kHQPairNW)) | (up.fall[x + 1] & (1 << kHQPairNE)) |
		                   (low.fall[x] & (1 << kHQPairWS)) | (low.rise[x + 1] & (1 << kHQPairES)));
	}
}

// How many times the pattern changes along a row of n.
int changesOf(const uint8 *pattern, int n) {
	int x = 1, same = 0;
#if defined(__SSE2__)
	// Each lane counts its equal neighbours; at most 16 rounds, so no lane overflows.
	__m128i count = _mm_setzero_si128();
	for (; x + 16 <= n; x += 16) {
		const __m128i here = _mm_loadu_si128((const __m128i *)(pattern + x));
		const __m128i left = _mm_loadu_si128((const __m128i *)(pattern + x - 1));
		count = _mm_sub_epi8(count, _mm_cmpeq_epi8(here, left));
	}
	const __m128i sums = _mm_sad_epu8(count, _mm_setzero_si128());
	same = _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
#endif
	for (; x < n; ++x)
		same += pattern[x] == pattern[x - 1];
	return n - 1 - same;
}

// The blocks of a band of rows of n pixels. Smooth pictures have long runs of one pattern, each
// taken in one call. Where the pattern changes often, as on drawn art, a call for every run
// would go to a target the processor cannot guess, so the pixels are first chained by pattern
// (the blocks are independent) and each pattern's pixels of the whole band are taken together.
void walkBand(const Run *rowRuns, const Run *bandRuns, const uint8 *pattern, const uint8 *tests, int n, int rows,
              int factor, const uint8 *src, ptrdiff_t srcStep, uint8 *dst, ptrdiff_t dstStep) {
	uint16 next[kBand * kStrip];
	int changes = 0;
	for (int r = 0; r < rows; ++r)
		changes += changesOf(pattern + r * kStrip, n);
	if (changes * 8 < n * rows) {
		for (int r = 0; r < rows; ++r) {
			const uint8 *row = pattern + r * kStrip;
			for (int x = 0; x < n; ++x)
				next[x] = (uint16)(x + 1);
			for (int x = 0; x < n;) {
				const int from = x, p = row[x];
				while (++x < n && row[x] == p) {
				}
				next[x - 1] = kEndOfChain;
				rowRuns[p](from, next, src + r * srcStep, srcStep, tests + r * kStrip, dst + r * factor * dstStep,
				           dstStep);
			}
		}
		return;
	}
	// Each pixel writes its pattern at used[kinds] and keeps it only if it is new, so once all
	// 256 have turned up the following pixels write one past them.
	uint16 head[256];
	uint8 used[256 + 1];
	memset(head, 0xFF, sizeof(head));
	int kinds = 0;
	for (int r = 0; r < rows; ++r)
		for (int i = r * kStrip; i < r * kStrip + n; ++i) {
			const int p = pattern[i];
			used[kinds] = (uint8)p;
			kinds += head[p] == kEndOfChain;
			next[i] = head[p];
			head[p] = (uint16)i;
		}
	for (int k = 0; k < kinds; ++k)
		bandRuns[used[k]](head[used[k]], next, src, srcStep, tests, dst, dstStep);
}

// The table entries of columns -1 to n of a row, at index column + 1.
template<class L>
void lookUpRow(const uint8 *row, int n, const uint32 *table, uint32 *out) {
	typedef typename L::Pixel Pixel;
	const uint8 *p = row - sizeof(Pixel);
	for (int i = 0; i < n + 2; ++i, p += sizeof(Pixel))
		out[i] = table[L::index(ScalerBlend::load<Pixel>(p))];
}

template<class L, int Factor>
void kernel(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width, int height,
            const uint32 *table) {
	typedef typename L::Pixel Pixel;
	const ptrdiff_t px = sizeof(Pixel), srcStep = stepOf<L>(srcPitch), dstStep = stepOf<L>(dstPitch);
	uint32 rows[3][kStrip + 2];
	RowPairs pairs[2];
	uint8 across[kStrip + 1], pattern[kBand * kStrip], tests[kBand * kStrip];
	for (int x0 = 0; x0 < width; x0 += kStrip) {
		const int n = std::min(kStrip, width - x0);
		const uint8 *col = srcPtr + x0 * px;
		uint32 *above = rows[0], *mid = rows[1], *below = rows[2];
		RowPairs *up = &pairs[0], *low = &pairs[1];
		for (int y0 = 0; y0 < height; y0 += kBand) {
			const int band = std::min(kBand, height - y0);
			for (int r = 0; r < band; ++r) {
				const uint8 *src = col + (y0 + r) * srcStep;
				if (y0 + r == 0) {
					lookUpRow<L>(src - srcStep, n, table, above);
					lookUpRow<L>(src, n, table, mid);
					pairRows(above, mid, *up, n);
				}
				lookUpRow<L>(src + srcStep, n, table, below);
				pairRows(mid, below, *low, n);
				differsRow(mid, mid + 1, across, n + 1);
				patternsRow(*up, across, *low, pattern + r * kStrip, tests + r * kStrip, n);
				std::swap(up, low);
				uint32 *const oldAbove = above;
				above = mid;
				mid = below;
				below = oldAbove;
			}
			walkBand(Runs<L, Factor>::table.data(), Runs<L, Factor, true>::table.data(), pattern, tests, n, band,
			         Factor, col + y0 * srcStep, srcStep,
			         dstPtr + (ptrdiff_t)y0 * Factor * dstStep + (ptrdiff_t)x0 * Factor * px, dstStep);
		}
	}
}

template<class L>
uint32 blendIn(HQBlend blend, uint32 p1, uint32 p2, uint32 p3) {
	typedef typename L::Blend B;
	const uint32 mask = sizeof(typename L::Pixel) == 2 ? 0xFFFF : 0xFFFFFFFF;
	p1 &= mask;
	p2 &= mask;
	p3 &= mask;
	uint32 r = p1;
	switch (blend) {
		case kHQCopy:
			break;
		case kHQBlend11:
			r = B::b11(p1, p2);
			break;
		case kHQBlend31:
			r = B::b31(p1, p2);
			break;
		case kHQBlend71:
			r = B::b71(p1, p2);
			break;
		case kHQBlend211:
			r = B::b211(p1, p2, p3);
			break;
		case kHQBlend521:
			r = B::b521(p1, p2, p3);
			break;
		case kHQBlend611:
			r = B::b611(p1, p2, p3);
			break;
		case kHQBlend233:
			r = B::b233(p1, p2, p3);
			break;
		case kHQBlend1411:
			r = B::b1411(p1, p2, p3);
			break;
		case kHQBlend277:
			r = B::b277(p1, p2, p3);
			break;
	}
	return r & mask;
}

// The channel expanded to 8 bits by repeating its bits downwards.
int widen(uint32 v, int loss) {
	const int bits = 8 - loss;
	if (bits <= 0)
		return 0;
	const uint32 x = v & ((1u << bits) - 1);
	int out = 0;
	for (int shift = 8 - bits; shift > -bits; shift -= bits)
		out |= shift >= 0 ? (int)(x << shift) : (int)(x >> -shift);
	return out & 0xFF;
}

bool isRGB565(const Graphics::PixelFormat &f) {
	return f.rLoss == 3 && f.gLoss == 2 && f.bLoss == 3 && f.aLoss == 8 && f.gShift == 5 &&
	       ((f.rShift == 11 && f.bShift == 0) || (f.rShift == 0 && f.bShift == 11));
}

// Bit 15 may hold a 1-bit alpha.
bool isRGB555(const Graphics::PixelFormat &f) {
	return f.rLoss == 3 && f.gLoss == 3 && f.bLoss == 3 && (f.aLoss == 8 || (f.aLoss == 7 && f.aShift == 15)) &&
	       f.gShift == 5 && ((f.rShift == 10 && f.bShift == 0) || (f.rShift == 0 && f.bShift == 10));
}

enum { kWarnedSize = 1, kWarnedFactor = 2 };

} // namespace

bool yuvDiffers(uint32 a, uint32 b) {
	if (abs((int32)(a & 0xFF00) - (int32)(b & 0xFF00)) > 0x700)
		return true;
	if (abs((int32)(a & 0xFF) - (int32)(b & 0xFF)) > 6)
		return true;
	return abs((int32)(a & 0xFF0000) - (int32)(b & 0xFF0000)) > 0x300000;
}

uint32 hqTableIndex(HQLayout layout, uint32 pixel) {
	switch (layout) {
		case kHQLayout565:
		case kHQLayout555:
			return pixel & 0xFFFF;
		case kHQLayoutAlphaLow:
			return LayoutAlphaLow::index(pixel);
		default:
			return LayoutAlphaHigh::index(pixel);
	}
}

uint32 hqBlend(HQLayout layout, HQBlend blend, uint32 p1, uint32 p2, uint32 p3) {
	switch (layout) {
		case kHQLayout565:
			return blendIn<Layout565>(blend, p1, p2, p3);
		case kHQLayout555:
			return blendIn<Layout555>(blend, p1, p2, p3);
		case kHQLayoutNoAlpha:
			return blendIn<LayoutNoAlpha>(blend, p1, p2, p3);
		default:
			return blendIn<LayoutAlphaHigh>(blend, p1, p2, p3);
	}
}

HQRule hqRule(int factor, int pattern, int position) {
	assert(factor == 2 || factor == 3);
	assert(pattern >= 0 && pattern < 256 && position >= 0 && position < factor * factor);
	return ruleAt(factor, pattern, position);
}

namespace {

typedef void (*Kernel)(const uint8 *, uint32, uint8 *, uint32, int, int, const uint32 *);

template<template<class, int> class K>
struct Kernels {
	static constexpr Kernel table[2][5] = {{K<Layout565, 2>::run, K<Layout555, 2>::run, K<LayoutAlphaLow, 2>::run,
	                                        K<LayoutAlphaHigh, 2>::run, K<LayoutNoAlpha, 2>::run},
	                                       {K<Layout565, 3>::run, K<Layout555, 3>::run, K<LayoutAlphaLow, 3>::run,
	                                        K<LayoutAlphaHigh, 3>::run, K<LayoutNoAlpha, 3>::run}};
};
template<class L, int Factor>
struct RowWalk {
	static constexpr Kernel run = kernel<L, Factor>;
};
template<class L, int Factor>
struct PixelWalk {
	static constexpr Kernel run = pixelKernel<L, Factor>;
};

} // namespace

void hqKernel(HQLayout layout, int factor, const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch,
              int width, int height, const uint32 *yuvTable) {
	if (factor == 2 || factor == 3)
		Kernels<RowWalk>::table[factor - 2][layout](srcPtr, srcPitch, dstPtr, dstPitch, width, height, yuvTable);
}

void hqKernelPerPixel(HQLayout layout, int factor, const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch,
                      int width, int height, const uint32 *yuvTable) {
	if (factor == 2 || factor == 3)
		Kernels<PixelWalk>::table[factor - 2][layout](srcPtr, srcPitch, dstPtr, dstPitch, width, height, yuvTable);
}

HQPlugin::HQPlugin() {
	_supportedFactors.push_back(2);
	_supportedFactors.push_back(3);
}

Scaler *HQPlugin::createInstance(const Graphics::PixelFormat &format) const {
	// Other 16-bit fields would be blended with the wrong masks.
	if (format.bytesPerPixel == 2 && !isRGB565(format) && !isRGB555(format)) {
		warning("The HQ scaler takes 16-bit pixels as RGB565 or RGB555 only");
		return nullptr;
	}
	return new HQScaler(format);
}

HQScaler::HQScaler(const Graphics::PixelFormat &format) : Scaler(format), _yuvTable(nullptr), _warned(0) {
	_factor = 2;
	initLUT(format.bytesPerPixel == 2 ? format : Graphics::PixelFormat::createFormatRGB565());
}

HQScaler::~HQScaler() {
	delete[] _yuvTable;
}

HQLayout HQScaler::layoutOf(const Graphics::PixelFormat &format) {
	if (format.bytesPerPixel == 2)
		return format.gLoss == 2 ? kHQLayout565 : kHQLayout555;
	if (format.aLoss == 0)
		return format.aShift ? kHQLayoutAlphaHigh : kHQLayoutAlphaLow;
	return kHQLayoutNoAlpha;
}

void HQScaler::initLUT(Graphics::PixelFormat format) {
	assert(format.bytesPerPixel == 2);
	if (!_yuvTable)
		_yuvTable = new uint32[65536];
	for (uint32 i = 0; i < 65536; ++i) {
		const int r = widen(i >> format.rShift, format.rLoss);
		const int g = widen(i >> format.gShift, format.gLoss);
		const int b = widen(i >> format.bShift, format.bLoss);
		// Arithmetic shifts: a negative difference rounds towards minus infinity.
		const int y = (r + g + b) >> 2;
		const int u = ((r - b) >> 2) + 128;
		const int v = ((2 * g - r - b) >> 3) + 128;
		_yuvTable[i] = ((uint32)y << 16) | ((uint32)u << 8) | (uint32)v;
	}
}

uint HQScaler::increaseFactor() {
	if (_factor < 3)
		setFactor(_factor + 1);
	return _factor;
}

uint HQScaler::decreaseFactor() {
	if (_factor > 2)
		setFactor(_factor - 1);
	return _factor;
}

void HQScaler::scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width, int height,
                           int, int) {
	const int bpp = _format.bytesPerPixel;
	// Other pixel sizes would run the 32-bit kernels past the rows.
	if (bpp != 2 && bpp != 4) {
		if (!(_warned & kWarnedSize))
			warning("The HQ scaler has no kernels for pixels of %d bytes", bpp);
		_warned |= kWarnedSize;
		return;
	}
	if (_factor != 2 && _factor != 3) {
		if (!(_warned & kWarnedFactor))
			warning("The HQ scaler has no kernels for factor %u", _factor);
		_warned |= kWarnedFactor;
		return;
	}
	if (width < 0 || height <= 0)
		return;
	assert(dstPitch / bpp >= _factor * (uint32)width);
	hqKernel(layoutOf(_format), (int)_factor, srcPtr, srcPitch, dstPtr, dstPitch, width, height, _yuvTable);
}

PluginObject *createHQPlugin() {
	return new HQPlugin();
}

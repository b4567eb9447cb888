/*
 * Enlarges a picture by 2 or 3 and smooths its edges by classifying the 3 by 3 neighbourhood of
 * every pixel. scaleWithOldSource selects a smoothPass for the layout and factor, and the pass
 * takes a block from the old output, a flat fill or a cache where it can. Otherwise
 * selectToneTable, estimateAxis, resolveShape and settleSlant run in that order to find a shape
 * code, from which smoothBlock2x or smoothBlock3x writes the block. The steps communicate through
 * members such as _table, _tones, _simFlags and _similarCount, so a later step is valid only after
 * the earlier ones for the same pixel.
 */
#include "graphics/scaler/edge.h"

#include "common/alloc.h"
#include "graphics/scaler/pixel_blend.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace ScalerBlend;

namespace {

// The tables are indexed by an RGB565 value; each layout turns a pixel into one.
inline uint16 indexOf565(uint32 p) {
	return (uint16)p;
}
inline uint16 indexOf555(uint32 p) {
	// Red and green move up one bit, and green's new lowest bit stays zero. The mask also drops
	// bit 5, where the top blue bit lands after the shift. White, 0x7FFF, becomes 0xFFDF.
	return (uint16)(((p << 1) & 0xFFC0) | (p & 0x1F));
}
inline uint16 indexOf32(uint32 p) {
	// Keeps the top 5, 6 and 5 bits of the three lower bytes and ignores the highest byte:
	// 0x00FF8040 becomes 0xFC08.
	return (uint16)(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
}

// Selects the conversion at compile time, so the inner loops need no test of the layout for each
// pixel. colourIndex is the counterpart that decides at run time.
template<class Lay>
struct Index;
template<>
struct Index<Layout565> {
	static uint16 of(uint32 p) { return indexOf565(p); }
};
template<>
struct Index<Layout555> {
	static uint16 of(uint32 p) { return indexOf555(p); }
};
template<>
struct Index<Layout8888> {
	static uint16 of(uint32 p) { return indexOf32(p); }
};
template<>
struct Index<Layout888> {
	static uint16 of(uint32 p) { return indexOf32(p); }
};

// Pixel positions of the neighbourhood, in reading order.
enum { NW = 0, N = 1, NE = 2, W = 3, C = 4, E = 5, SW = 6, S = 7, SE = 8 };
// The eight neighbours in their order.
const int kNeighbours[8] = {NW, N, NE, W, E, SW, S, SE};

// Neighbour sets whose near-equal members flip the axis weights, each a shape with its
// rotations and reflections.
#define BIT(p) (1u << (p))
constexpr uint32 kFlipSets[20] = {
    BIT(NW) | BIT(N) | BIT(W),
    BIT(N) | BIT(NE) | BIT(E),
    BIT(W) | BIT(SW) | BIT(S),
    BIT(E) | BIT(S) | BIT(SE),
    BIT(NW) | BIT(N) | BIT(E) | BIT(SW),
    BIT(NW) | BIT(NE) | BIT(W) | BIT(S),
    BIT(NW) | BIT(NE) | BIT(E) | BIT(S),
    BIT(NW) | BIT(E) | BIT(SW) | BIT(S),
    BIT(N) | BIT(NE) | BIT(W) | BIT(SE),
    BIT(N) | BIT(W) | BIT(SW) | BIT(SE),
    BIT(N) | BIT(E) | BIT(SW) | BIT(SE),
    BIT(NE) | BIT(W) | BIT(S) | BIT(SE),
    BIT(NW) | BIT(N) | BIT(NE) | BIT(W) | BIT(SE),
    BIT(NW) | BIT(N) | BIT(NE) | BIT(E) | BIT(SW),
    BIT(NW) | BIT(N) | BIT(W) | BIT(SW) | BIT(SE),
    BIT(NW) | BIT(NE) | BIT(W) | BIT(SW) | BIT(S),
    BIT(NW) | BIT(NE) | BIT(E) | BIT(S) | BIT(SE),
    BIT(NW) | BIT(E) | BIT(SW) | BIT(S) | BIT(SE),
    BIT(N) | BIT(NE) | BIT(E) | BIT(SW) | BIT(SE),
    BIT(NE) | BIT(W) | BIT(SW) | BIT(S) | BIT(SE),
};
#undef BIT

// Whether a set of near neighbours (by position bit) is one of the sets above: one look-up.
struct FlipTable {
	// One entry for each subset of nine positions. The centre's bit occurs in none of the sets, so
	// entries with it stay false.
	bool flips[512];
	constexpr FlipTable() : flips() {
		for (uint32 set : kFlipSets)
			flips[set] = true;
	}
};
constexpr FlipTable kFlipTable;

// 2^24 / m for every largest tone difference m there can be (tones run from 0 to 4096): the
// normalisation takes a look-up instead of a division.
struct ReciprocalTable {
	int32 of[4097];
	constexpr ReciprocalTable() : of() {
		// Starts at 1; entry 0 stays zero and is not looked up, because estimateAxis raises a
		// largest difference of 0 to 1.
		for (int m = 1; m <= 4096; ++m)
			of[m] = 16777216 / m;
	}
};
constexpr ReciprocalTable kReciprocals;

// The axis classes by the rounded angle of the principal direction, in hundredths of a degree.
int axisOfAngle(int angle) {
	// The input runs from 0 to 18000. Both ends of that range are horizontal, since an axis
	// pointing at 0 degrees and one pointing at 180 are the same line.
	if (angle <= 2250)
		return kAxisHorizontal;
	if (angle <= 6749)
		return kAxisRising;
	if (angle <= 11250)
		return kAxisVertical;
	if (angle <= 15749)
		return kAxisFalling;
	return kAxisHorizontal;
}

// One term of a directional sum: weight times the tone difference of two positions.
struct Term {
	uint8 weight, a, b;
};
// A sum is up to nine terms, ended by a zero weight; sums 1 to 4 take the smaller of two.
struct SumDef {
	// Ten places leave room for the terminator after nine terms. The initialiser fills unused
	// places with zeros, which sumOf relies on when it adds all ten.
	Term alt[2][10];
};

#define T1(a, b)                                                                                                       \
	{ 1, a, b }
#define T2(a, b)                                                                                                       \
	{ 2, a, b }
#define T4(a, b)                                                                                                       \
	{ 4, a, b }
#define END                                                                                                            \
	{ 0, 0, 0 }

// Per direction: S0, S1..S4 (two alternatives each), S5..S8 (scaled by 6/13).
const SumDef kHorizontal[9] = {
    {{{T1(0, 1), T1(1, 2), T1(3, 4), T1(4, 5), T1(6, 7), T1(7, 8), END}, {END}}},
    {{{T1(0, 4), T1(3, 7), T1(4, 5), T1(7, 8), T2(1, 2), END},
      {T1(0, 2), T1(0, 4), T1(3, 6), T1(4, 5), T1(6, 7), T1(7, 8), END}}},
    {{{T1(0, 1), T1(1, 5), T1(3, 4), T1(4, 8), T2(6, 7), END},
      {T1(0, 1), T1(1, 2), T1(2, 5), T1(3, 4), T1(4, 8), T1(6, 8), END}}},
    {{{T1(2, 4), T1(3, 4), T1(5, 7), T1(6, 7), T2(0, 1), END},
      {T1(0, 2), T1(2, 4), T1(3, 4), T1(5, 8), T1(6, 7), T1(7, 8), END}}},
    {{{T1(1, 2), T1(1, 3), T1(4, 5), T1(4, 6), T2(7, 8), END},
      {T1(0, 1), T1(0, 3), T1(1, 2), T1(4, 5), T1(4, 6), T1(6, 8), END}}},
    {{{T1(0, 6), T1(1, 3), T1(1, 7), T1(2, 8), T1(3, 7), T2(2, 4), T2(4, 8), T4(4, 5), END}, {END}}},
    {{{T1(0, 6), T1(1, 5), T1(1, 7), T1(2, 8), T1(5, 7), T2(0, 4), T2(4, 6), T4(3, 4), END}, {END}}},
    {{{T1(0, 2), T1(1, 3), T1(1, 5), T1(3, 5), T1(6, 8), T2(3, 7), T2(4, 6), T2(4, 8), T2(5, 7), END}, {END}}},
    {{{T1(0, 2), T1(3, 5), T1(3, 7), T1(5, 7), T1(6, 8), T2(0, 4), T2(1, 3), T2(1, 5), T2(2, 4), END}, {END}}},
};

// Sum 0 compares vertically adjacent pixels, so it is small when every column has an even tone.
// The weights of sums 0 to 4 add up to 6 and those of sums 5 to 8 to 13, here and in the other
// three tables; a change must keep these totals or the sums are no longer comparable.
const SumDef kVertical[9] = {
    {{{T1(0, 3), T1(1, 4), T1(2, 5), T1(3, 6), T1(4, 7), T1(5, 8), END}, {END}}},
    {{{T1(0, 4), T1(1, 5), T1(4, 7), T1(5, 8), T2(3, 6), END},
      {T1(0, 4), T1(0, 6), T1(1, 2), T1(2, 5), T1(4, 7), T1(5, 8), END}}},
    {{{T1(0, 3), T1(1, 4), T1(3, 7), T1(4, 8), T2(2, 5), END},
      {T1(0, 3), T1(1, 4), T1(2, 8), T1(3, 6), T1(4, 8), T1(6, 7), END}}},
    {{{T1(1, 3), T1(2, 4), T1(3, 6), T1(4, 7), T2(5, 8), END},
      {T1(0, 1), T1(0, 3), T1(2, 4), T1(2, 8), T1(3, 6), T1(4, 7), END}}},
    {{{T1(1, 4), T1(2, 5), T1(4, 6), T1(5, 7), T2(0, 3), END},
      {T1(0, 6), T1(1, 4), T1(2, 5), T1(4, 6), T1(5, 8), T1(7, 8), END}}},
    {{{T1(0, 6), T1(1, 3), T1(1, 7), T1(2, 8), T1(3, 7), T2(1, 5), T2(2, 4), T2(4, 8), T2(5, 7), END}, {END}}},
    {{{T1(0, 6), T1(1, 5), T1(1, 7), T1(2, 8), T1(5, 7), T2(0, 4), T2(1, 3), T2(3, 7), T2(4, 6), END}, {END}}},
    {{{T1(0, 2), T1(1, 3), T1(1, 5), T1(3, 5), T1(6, 8), T2(4, 6), T2(4, 8), T4(4, 7), END}, {END}}},
    {{{T1(0, 2), T1(3, 5), T1(3, 7), T1(5, 7), T1(6, 8), T2(0, 4), T2(2, 4), T4(1, 4), END}, {END}}},
};

// Sum 0 compares pixels along the rising diagonal. Sums 1 to 4 hold the same pairs as slanted sums
// of the two tables above, so one slant gets one code whichever axis led to it: sum 1 here matches
// vertical sum 3, and both yield code 7.
const SumDef kRising[9] = {
    {{{T1(2, 4), T1(4, 6), T2(1, 3), T2(5, 7), END}, {END}}},
    {{{T1(0, 1), T1(0, 3), T1(2, 4), T1(2, 8), T1(3, 6), T1(4, 7), END},
      {T1(1, 3), T1(2, 4), T1(3, 6), T1(4, 7), T2(5, 8), END}}},
    {{{T1(0, 6), T1(1, 4), T1(2, 5), T1(4, 6), T1(5, 8), T1(7, 8), END},
      {T1(1, 4), T1(2, 5), T1(4, 6), T1(5, 7), T2(0, 3), END}}},
    {{{T1(0, 2), T1(2, 4), T1(3, 4), T1(5, 8), T1(6, 7), T1(7, 8), END},
      {T1(2, 4), T1(3, 4), T1(5, 7), T1(6, 7), T2(0, 1), END}}},
    {{{T1(0, 1), T1(0, 3), T1(1, 2), T1(4, 5), T1(4, 6), T1(6, 8), END},
      {T1(1, 2), T1(1, 3), T1(4, 5), T1(4, 6), T2(7, 8), END}}},
    {{{T1(0, 6), T1(1, 3), T1(1, 7), T1(2, 8), T1(3, 7), T2(1, 5), T2(2, 4), T2(4, 8), T2(5, 7), END}, {END}}},
    {{{T1(0, 6), T1(1, 5), T1(1, 7), T1(2, 8), T1(5, 7), T2(0, 4), T2(1, 3), T2(3, 7), T2(4, 6), END}, {END}}},
    {{{T1(0, 2), T1(1, 3), T1(1, 5), T1(3, 5), T1(6, 8), T2(3, 7), T2(4, 6), T2(4, 8), T2(5, 7), END}, {END}}},
    {{{T1(0, 2), T1(3, 5), T1(3, 7), T1(5, 7), T1(6, 8), T2(0, 4), T2(1, 3), T2(1, 5), T2(2, 4), END}, {END}}},
};

// The mirrored arrangement: sums 1 and 2 match horizontal sums 1 and 2, and sums 3 and 4 match
// vertical sums 1 and 2.
const SumDef kFalling[9] = {
    {{{T1(0, 4), T1(4, 8), T2(1, 5), T2(3, 7), END}, {END}}},
    {{{T1(0, 2), T1(0, 4), T1(3, 6), T1(4, 5), T1(6, 7), T1(7, 8), END},
      {T1(0, 4), T1(3, 7), T1(4, 5), T1(7, 8), T2(1, 2), END}}},
    {{{T1(0, 1), T1(1, 2), T1(2, 5), T1(3, 4), T1(4, 8), T1(6, 8), END},
      {T1(0, 1), T1(1, 5), T1(3, 4), T1(4, 8), T2(6, 7), END}}},
    {{{T1(0, 4), T1(0, 6), T1(1, 2), T1(2, 5), T1(4, 7), T1(5, 8), END},
      {T1(0, 4), T1(1, 5), T1(4, 7), T1(5, 8), T2(3, 6), END}}},
    {{{T1(0, 3), T1(1, 4), T1(2, 8), T1(3, 6), T1(4, 8), T1(6, 7), END},
      {T1(0, 3), T1(1, 4), T1(3, 7), T1(4, 8), T2(2, 5), END}}},
    {{{T1(0, 6), T1(1, 3), T1(1, 7), T1(2, 8), T1(3, 7), T2(1, 5), T2(2, 4), T2(4, 8), T2(5, 7), END}, {END}}},
    {{{T1(0, 6), T1(1, 5), T1(1, 7), T1(2, 8), T1(5, 7), T2(0, 4), T2(1, 3), T2(3, 7), T2(4, 6), END}, {END}}},
    {{{T1(0, 2), T1(1, 3), T1(1, 5), T1(3, 5), T1(6, 8), T2(3, 7), T2(4, 6), T2(4, 8), T2(5, 7), END}, {END}}},
    {{{T1(0, 2), T1(3, 5), T1(3, 7), T1(5, 7), T1(6, 8), T2(0, 4), T2(1, 3), T2(1, 5), T2(2, 4), END}, {END}}},
};

#undef T1
#undef T2
#undef T4
#undef END

// Works in int, so the difference of two 16-bit tones cannot overflow.
inline int toneDiff(const int16 t[9], int a, int b) {
	return abs((int)t[a] - (int)t[b]);
}

// Forces inlining, which the constant folding described below depends on; as an ordinary call the
// tables would be read at run time.
#define EDGE_INLINE inline __attribute__((always_inline))

// Unused terms have weight 0 and name position 0 twice, so all ten can be added without a test.
// Unrolled over a table known at compile time, the weights and positions become constants and
// each tone difference is worked out once for all the sums of a direction that use it.
EDGE_INLINE int sumOf(const Term *terms, const int16 t[9]) {
	int sum = 0;
#pragma GCC unroll 10
	for (int i = 0; i < 10; ++i)
		sum += terms[i].weight * toneDiff(t, terms[i].a, terms[i].b);
	return sum;
}

// S0 to S8 of a direction: S1 to S4 the smaller of their two forms, S5 to S8 scaled by 6/13.
template<const SumDef *Defs>
EDGE_INLINE void directionalSums(const int16 t[9], int s[9]) {
#pragma GCC unroll 9
	// Defs is a template argument, so each direction gets its own unrolled copy with its table
	// built in.
	for (int i = 0; i < 9; ++i) {
		s[i] = sumOf(Defs[i].alt[0], t);
		if (i >= 1 && i <= 4) {
			const int other = sumOf(Defs[i].alt[1], t);
			if (other < s[i])
				s[i] = other;
		} else if (i >= 5) {
			// Brings a total weight of 13 down to the 6 of the other sums before they are
			// compared. The division truncates: 26 becomes 12, and 27 becomes 12 too.
			s[i] = s[i] * 6 / 13;
		}
	}
}

// Per rising and falling direction: the main code, the codes of sums 1 to 4, their overrides,
// and the single-similar prelude's neighbours and codes.
struct DiagonalRules {
	// Lets one piece of code in resolveShape serve both diagonals, with the positions and result
	// codes as data. Entry i - 1 of codes and overrides belongs to sum i.
	int mainCode;
	int codes[4];
	int overrides[4][3];
	int nearN, farN, cornerA, cornerB, oppositeNear, oppositeFar;
	int nearHit, farHitIfSame, farHitElse;
};

// The values follow the field order, so inserting a field means changing both initialisers.
const DiagonalRules kRisingRules = {kShapeCornersTLBR,
                                    {7, 8, 10, 11},
                                    {{NE, E, S}, {N, W, SW}, {N, NE, W}, {E, SW, S}},
                                    NE,
                                    SW,
                                    NW,
                                    SE,
                                    SW,
                                    NE,
                                    kShapeCornerBL,
                                    kShapeCornerTR,
                                    kShapeCornersTRBL};
const DiagonalRules kFallingRules = {kShapeCornersTRBL,
                                     {1, 2, 4, 5},
                                     {{NW, N, E}, {W, S, SE}, {NW, W, S}, {N, E, SE}},
                                     NW,
                                     SE,
                                     NE,
                                     SW,
                                     SE,
                                     NW,
                                     kShapeCornerBR,
                                     kShapeCornerTL,
                                     kShapeCornerTL};

// Positions for one wedge test: a side, the two corners beside it, the two opposite corners, the
// opposite side and the two sides that remain. confirmWedge finds its row by subtracting 5 from
// the sum's number.
struct WedgeTest {
	int x, beside[2], opposite[2], oppositeSide, remaining[2];
};
// Tests 5 to 8.
const WedgeTest kWedgeTests[4] = {
    {E, {NE, SE}, {NW, SW}, W, {N, S}},
    {W, {NW, SW}, {NE, SE}, E, {N, S}},
    {S, {SW, SE}, {NW, NE}, N, {W, E}},
    {N, {NW, NE}, {SW, SE}, S, {W, E}},
};

struct SlantRule {
	int code, a, b;
};
// The two neighbours that mark each slant. The codes must stay in ascending order, because
// settleSlant collects matches in this order and tests pairs such as 1 and 5 only that way round.
const SlantRule kSlantPairs[8] = {
    {1, NW, E}, {2, W, SE}, {4, NW, S}, {5, N, SE}, {7, NE, S}, {8, N, SW}, {10, NE, W}, {11, SW, E},
};

// The slants are codes 1 to 11 without 3, 6 and 9.
bool isSlant(int code) {
	return code == 1 || code == 2 || code == 4 || code == 5 || code == 7 || code == 8 || code == 10 || code == 11;
}

// Block positions: 2 by 2 as TL, TR, BL, BR; 3 by 3 in reading order.
enum Corner { kTL, kTR, kBL, kBR };
// The 3 by 3 cells are numbered like the nine outputs of smoothBlock3x, so a cell can index them
// directly.
enum Cell3 { k3TL, k3T, k3TR, k3L, k3M, k3R, k3BL, k3B, k3BR };

struct CornerPair {
	int a, b;
};
// The two sides that meet at each corner, indexed by Corner. Their colours are the candidates for
// that corner, next to the centre's own.
const CornerPair kCornerPairs[4] = {{N, W}, {N, E}, {W, S}, {E, S}};
const Cell3 kCornerCell3[4] = {k3TL, k3TR, k3BL, k3BR};

// What a slant draws: the corner it fills, then the place it may spread to, which is a second
// corner for factor 2 or the edge cell between the corners for factor 3. The check neighbour
// decides whether it spreads.
struct SlantOutput {
	int code;
	Corner main;
	Corner second;
	Cell3 edge;
	int check;
};
const SlantOutput kSlantOutputs[8] = {
    {1, kBL, kBR, k3B, SE}, {2, kTR, kTL, k3T, NW}, {4, kTR, kBR, k3R, SE},  {5, kBL, kTL, k3L, NW},
    {7, kTL, kBL, k3L, SW}, {8, kBR, kTR, k3R, NE}, {10, kBR, kBL, k3B, SW}, {11, kTL, kTR, k3T, NE},
};

// A null result tells the drawing code that the shape is not a slant, so the lookup doubles as the
// test.
const SlantOutput *slantOutput(int code) {
	for (const SlantOutput &s : kSlantOutputs)
		if (s.code == code)
			return &s;
	return nullptr;
}

struct WedgeCorner {
	Corner corner;
	int special[2];
};
// Codes 12 to 15: the two corners, each with its special neighbours.
const WedgeCorner kWedgeCorners[4][2] = {
    {{kTL, {E, NE}}, {kBL, {E, SE}}},
    {{kTR, {W, NW}}, {kBR, {W, SW}}},
    {{kTL, {S, SW}}, {kTR, {S, SE}}},
    {{kBL, {N, NW}}, {kBR, {N, NE}}},
};

// The corners that codes 3, 9 and 16 to 19 fill, -1 ending the list.
const int *cornersOf(int code) {
	// Corners count from 0, so -1 cannot be mistaken for one. The lists are static because the
	// caller walks them after this function has returned.
	static const int k3[] = {kTR, kBL, -1}, k9[] = {kTL, kBR, -1}, k16[] = {kBL, -1}, k17[] = {kTR, -1},
	                 k18[] = {kBR, -1}, k19[] = {kTL, -1};
	switch (code) {
		case kShapeCornersTRBL:
			return k3;
		case kShapeCornersTLBR:
			return k9;
		case kShapeCornerBL:
			return k16;
		case kShapeCornerTR:
			return k17;
		case kShapeCornerBR:
			return k18;
		case kShapeCornerTL:
			return k19;
		default:
			return nullptr;
	}
}

// The pattern check of a lone diagonal, written for the rising direction: the falling one is
// its mirror image, left and right swapped in the positions and in the corners it names.
int diagonalPattern(bool falling, const uint32 pix[9], const bool sim[9], int similarCount) {
	// Swaps left and right in every row of positions; the centre and the two middle columns map to
	// themselves.
	static const int kMirror[9] = {NE, N, NW, E, C, W, SE, S, SW};
	auto at = [&](int p) { return falling ? kMirror[p] : p; };
	auto px = [&](int p) { return pix[at(p)]; };
	auto similar = [&](int p) { return sim[at(p)]; };
	const int both = falling ? kShapeCornersTRBL : kShapeCornersTLBR;
	const int cornerBR = falling ? kShapeCornerBL : kShapeCornerBR,
	          cornerTL = falling ? kShapeCornerTR : kShapeCornerTL;
	const int cornerBL = falling ? kShapeCornerBR : kShapeCornerBL,
	          cornerTR = falling ? kShapeCornerTL : kShapeCornerTR;
	const uint32 c = pix[C];
	// When the flags of the sides disagree in both pairs of either pairing, no single corner is
	// favoured and both are filled.
	if ((sim[N] != sim[W] && sim[E] != sim[S]) || (sim[N] != sim[E] && sim[W] != sim[S]))
		return both;
	// A centre that continues in exactly its own colour into one off-diagonal corner keeps that
	// side, so only the corner opposite is filled. With NW equal to the centre in the rising case,
	// that is the bottom right.
	if (px(N) == px(E) || px(S) == px(W) || ((px(NE) == c) != (px(SW) == c))) {
		if (px(NW) == c)
			return cornerBR;
		if (px(SE) == c)
			return cornerTL;
	}
	// The remaining tests describe arrangements of exactly three similar neighbours.
	if (similarCount != 3)
		return both;
	// Here the four sides share one exact colour, and both ends of the diagonal are similar to the
	// centre. The third similar neighbour then picks the corner on the other side.
	if (similar(NE) && similar(SW) && pix[N] == pix[W] && pix[W] == pix[E] && pix[E] == pix[S])
		return similar(NW) ? cornerBR : similar(SE) ? cornerTL : both;
	if (similar(NE) && similar(NW) && similar(SE))
		return cornerBL;
	if (!similar(NE) && similar(NW) && similar(SE) && similar(SW))
		return cornerTR;
	return both;
}

// A neighbourhood's nine pixels as they were, all bits included, and the block they gave: a
// block depends on nothing else, and drawn art repeats a few colours in the same arrangements,
// within a frame and from one frame to the next.
template<class P, int N>
struct CachedBlock {
	// Zero in newly allocated memory, so an unused slot does not match.
	bool filled;
	// The whole key is compared on a hit, so two neighbourhoods with the same hash cost a
	// recalculation but cannot exchange blocks.
	P key[9];
	P block[N * N];
};

// About 4 MiB of blocks whatever their size: more slots for the smaller ones.
const size_t kBlockCacheBytes = size_t(4) << 20;
// Also the length of the rings kinds and hashes in smoothPass, which hold one entry per pixel
// looked at but not yet drawn.
const int kPrefetchAhead = 12;

// A slot may straddle two cache lines: both are asked for.
template<class Slot>
inline void prefetchSlot(const Slot *slot) {
	__builtin_prefetch(slot, 1);
	__builtin_prefetch((const char *)slot + sizeof(Slot) - 1, 1);
}

// Mixes every bit of the nine pixels into the top bits, which pick the cache slot.
inline uint32 neighbourhoodHash(const uint32 pix[9]) {
	uint32 h = 0x2545F491;
	// Multiplication carries bits upwards only, so each round adds the shifted old value to bring
	// high bits back down. The arithmetic is unsigned and may wrap.
	for (int i = 0; i < 9; ++i)
		h = (h ^ pix[i]) * 0x9E3779B1u + (h >> 15);
	// Folds the high half into the low one before the final multiplication, so the top bits used
	// for the slot depend on all of h.
	return (h ^ (h >> 16)) * 0x85EBCA6Bu;
}

} // namespace

EdgePlugin::EdgePlugin() {
	_supportedFactors.push_back(2);
	_supportedFactors.push_back(3);
}

Scaler *EdgePlugin::createInstance(const Graphics::PixelFormat &format) const {
	if (format.bytesPerPixel != 2 && format.bytesPerPixel != 4)
		return nullptr;
	return new EdgeScaler(format);
}

PluginObject *createEdgePlugin() {
	return new EdgePlugin();
}

EdgeScaler::EdgeScaler(const Graphics::PixelFormat &format)
    : SourceScaler(format), _blockCacheBytes(kBlockCacheBytes), _blockCache(nullptr), _blockCacheFactor(0),
      _blockCacheBits(0), _table(1), _similarCount(0), _lastAngle(-1), _layout(layoutOf(format)) {
	// The block cache is not allocated here; blockCache does that in the first pass, when the
	// factor is known.
	_factor = 2;
	memset(_tones, 0, sizeof(_tones));
	// One entry for each possible 16-bit colour index, so the tables do not depend on the pixel
	// format.
	_channelTable = (Channels *)Common::allocateOrFail(sizeof(Channels) * 65536, "EdgeScaler");
	_toneTables = (int16(*)[4])Common::allocateOrFail(sizeof(int16[4]) * 65536, "EdgeScaler");
	buildTables();
}

EdgeScaler::~EdgeScaler() {
	// Null if no pass has run, which free accepts.
	free(_blockCache);
	free(_channelTable);
	free(_toneTables);
}

uint EdgeScaler::increaseFactor() {
	// Only 2 and 3 occur. The cached blocks become useless after a change, and blockCache replaces
	// them when the next pass asks for them.
	if (_factor == 2)
		setFactor(3);
	return _factor;
}

uint EdgeScaler::decreaseFactor() {
	if (_factor == 3)
		setFactor(2);
	return _factor;
}

void EdgeScaler::buildTables() {
	for (int r = 0; r < 32; ++r)
		for (int g = 0; g < 64; ++g)
			for (int b = 0; b < 32; ++b) {
				const int index = (r << 11) | (g << 5) | b;
				// Scales every channel to the range 0 to 1, so that six-bit green and the five-bit
				// channels weigh alike.
				const double R = r / 31.0, G = g / 63.0, B = b / 31.0;
				const double M = (B + G + R) / 3.0;
				// Three weightings, each leaning towards one channel: red, green and blue in turn.
				// An edge that is faint in one may be clear in another, and selectToneTable
				// chooses among them.
				const double w[3] = {0.571 * R + 0.286 * G + 0.143 * B, 0.286 * R + 0.571 * G + 0.143 * B,
				                     0.143 * R + 0.286 * G + 0.571 * B};
				// Nine parts of the weighting and one part of the plain mean, scaled to 4096 and
				// rounded. White gives 4096 in all three tables; pure red gives 2241, 1191 and
				// 664.
				for (int k = 0; k < 3; ++k)
					_toneTables[index][k] = (int16)(((9.0 * w[k] + M) / 10.0) * 4096.0 + 0.5);
				// Pads the entry to eight bytes, which the vector code loads at once, and keeps
				// the fourth lane of its sums at zero.
				_toneTables[index][3] = 0;
				// Channels on a common scale of 0 to 8192, used by chooseColour to measure colour
				// distances.
				_channelTable[index].r = (int16)(R * 8192.0 + 0.5);
				_channelTable[index].g = (int16)(G * 8192.0 + 0.5);
				_channelTable[index].b = (int16)(B * 8192.0 + 0.5);
			}
}

uint16 EdgeScaler::colourIndex(uint32 pixel) const {
	switch (_layout) {
		case kKind565:
			return indexOf565(pixel);
		case kKind555:
			return indexOf555(pixel);
		default:
			return indexOf32(pixel);
	}
}

// Picks the tone table in which the neighbours differ most from the centre, measured by the sum of
// squares. On success it sets _table and _tones and fills diffs; it returns false, and leaves all
// three alone, when no table shows any difference.
bool EdgeScaler::selectToneTable(const uint32 *, const uint16 idx[9], int16 diffs[8]) {
	const int16(*tones)[4] = _toneTables;
	// Eight squares of at most 4096 * 4096 add up to 134217728, well within 32 bits.
	int32 q[4];
	// The differences of the eight neighbours in the three tables, neighbour i at [i / 2][i % 2 * 4 + table].
	int16 d[4][8];
#if defined(__SSE2__)
	// Two neighbours a vector, each with its three tones and a zero; the squares in 32 bits.
	auto tonesOf = [&](int p) {
		int64 v;
		// Copies the four 16-bit tones as one value without an alignment or aliasing assumption.
		memcpy(&v, tones[idx[p]], sizeof(v));
		return v;
	};
	const __m128i centre = _mm_set1_epi64x(tonesOf(C));
	__m128i sums = _mm_setzero_si128();
	for (int j = 0; j < 4; ++j) {
		// The even-numbered neighbour goes into the low half, because set_epi64x takes the high
		// half first; this gives the order that d is read in below.
		const __m128i dv =
		    _mm_sub_epi16(_mm_set_epi64x(tonesOf(kNeighbours[2 * j + 1]), tonesOf(kNeighbours[2 * j])), centre);
		_mm_storeu_si128((__m128i *)d[j], dv);
		// The low and high halves of the 16-bit products are interleaved into full 32-bit squares,
		// and the two neighbours' squares are added lane by lane.
		const __m128i lo = _mm_mullo_epi16(dv, dv), hi = _mm_mulhi_epi16(dv, dv);
		sums = _mm_add_epi32(sums, _mm_add_epi32(_mm_unpacklo_epi16(lo, hi), _mm_unpackhi_epi16(lo, hi)));
	}
	_mm_storeu_si128((__m128i *)q, sums);
#else
	// The same sums without vectors. The fourth total stays unset here and is not read.
	q[0] = q[1] = q[2] = 0;
	for (int i = 0; i < 8; ++i)
		for (int k = 0; k < 4; ++k) {
			const int16 v = (int16)(tones[idx[kNeighbours[i]]][k] - tones[idx[C]][k]);
			d[i / 2][i % 2 * 4 + k] = v;
			if (k < 3)
				q[k] += (int32)v * v;
		}
#endif
	int chosen;
	// Ties go to table 1 first, then to table 0: totals of 5, 5, 3 choose table 1, and 5, 3, 5
	// choose table 0.
	if (q[1] >= q[0] && q[1] >= q[2])
		chosen = 1;
	else if (q[0] > q[1] && q[0] >= q[2])
		chosen = 0;
	else
		chosen = 2;
	// The chosen total is the largest, so zero here means all three are zero.
	if (q[chosen] == 0)
		return false;
	_table = chosen;
	for (int i = 0; i < 9; ++i)
		_tones[i] = tones[idx[i]][chosen];
	for (int i = 0; i < 8; ++i)
		diffs[i] = d[i / 2][i % 2 * 4 + chosen];
	return true;
}

// Finds the direction in which the similar neighbours line up. Each neighbour becomes a point
// around the centre, placed farther out the more weight it has, and the spread of these points
// gives the axis. It also fills the similar flags and _similarCount, which resolveShape,
// settleSlant and the drawing code read.
int EdgeScaler::estimateAxis(const int16 diffs[8], bool similar[9], bool exactAngle) {
	_lastAngle = -1;
	int a[8], e[8];
	int most = 0;
	for (int i = 0; i < 8; ++i) {
		a[i] = abs((int)diffs[i]);
		if (a[i] > most)
			most = a[i];
	}
	// Avoids dividing by zero; all differences are then 0 and stay 0.
	if (most == 0)
		most = 1;
	// Differences taken from the tone tables do not exceed 4096, so they use the look-up; the
	// division covers larger input.
	const int32 f = most <= 4096 ? kReciprocals.of[most] : 16777216 / most;
	uint32 nearSet = 0;
	int nearCount = 0;
	for (int i = 0; i < 8; ++i) {
		// Rescales each difference so that the largest becomes about 4096. With a = 300 and a
		// largest difference of 1200, f is 13981 and the result is 1024, a quarter of the scale.
		e[i] = (int)(((int64)a[i] * f + 2048) >> 12);
		// Near means less than an eighth of the largest difference, a stricter limit than the half
		// used for the similar flags.
		if (e[i] < 512) {
			nearSet |= 1u << kNeighbours[i];
			++nearCount;
		}
	}
	// Every flip set has 3 to 5 members.
	const bool flip = nearCount >= 3 && nearCount <= 5 && kFlipTable.flips[nearSet];
	// Normally a neighbour close to the centre's tone weighs most. In a flipped arrangement the
	// differing neighbours weigh most, so they determine the axis instead.
	int w[8];
	for (int i = 0; i < 8; ++i)
		w[i] = flip ? e[i] : 4096 - e[i];

	int count = 0;
	for (int i = 0; i < 9; ++i)
		similar[i] = false;
	// Similar means less than half of the largest difference. The centre is not among the
	// neighbours, so its own flag stays false.
	for (int i = 0; i < 8; ++i)
		if (e[i] < 2048) {
			similar[kNeighbours[i]] = true;
			++count;
		}
	_similarCount = (int8)count;
	// With no similar neighbour there is no line to follow; resolveShape turns this axis into
	// kShapeNone.
	if (count == 0)
		return kAxisIsolated;

	// Multiplies by 2896 / 4096, about 0.7071, so that a diagonal neighbour of full weight lies as
	// far from the centre as a straight one.
	auto q = [](int v) { return (v * 2896 + 2048) >> 12; };
	// x grows to the right and y upwards, so NW has a negative x and a positive y.
	int16 x[9] = {(int16)-q(w[0]), 0, (int16)q(w[2]), (int16)-w[3], 0, (int16)w[4], (int16)-q(w[5]), 0, (int16)q(w[7])};
	int16 y[9] = {(int16)q(w[0]), (int16)w[1], (int16)q(w[2]), 0, 0, 0, (int16)-q(w[5]), (int16)-w[6], (int16)-q(w[7])};
	int16 sx = 0, sy = 0;
	for (int i = 0; i < 9; ++i) {
		sx = (int16)(sx + x[i]);
		sy = (int16)(sy + y[i]);
	}
	// The means include the centre, which sits at the origin, hence the division by 9.
	const int16 mx = (int16)(sx / 9), my = (int16)(sy / 9);
	int32 sxx = 0, syy = 0, sxy = 0;
	for (int i = 0; i < 9; ++i) {
		const int32 cx = (int16)(x[i] - mx), cy = (int16)(y[i] - my);
		// Sums of squares and products around the mean. They describe the spread of the points,
		// and its longest direction is the axis.
		sxx += cx * cx;
		syy += cy * cy;
		sxy += cx * cy;
	}
	// A drawing pass needs only the class and avoids most of the floating-point work; analyse asks
	// for the angle itself.
	if (!exactAngle)
		return axisOfMoments(sxx, syy, sxy);
	const int angle = principalAngle(sxx, syy, sxy);
	if (angle < 0)
		return kAxisIsotropic;
	_lastAngle = angle;
	return axisOfAngle(angle);
}

// Finds the direction of greatest spread from the eigenvalues of the 2 by 2 matrix of moments. It
// returns -1 when both are equal, since the points then spread evenly in all directions.
int EdgeScaler::principalAngle(int32 sxx, int32 syy, int32 sxy) {
	const double twoSxy = 2.0 * (double)sxy, diff = (double)sxx - (double)syy;
	const double r = std::sqrt(twoSxy * twoSxy + diff * diff);
	// These are twice the eigenvalues, which is why l is halved below.
	const double l1 = ((double)sxx + syy) + r, l2 = ((double)sxx + syy) - r;
	if (l1 == l2)
		return -1;
	const double l = l1 > l2 ? l1 : l2;
	// The eigenvector can be written from either row of the matrix; adding both forms gives these
	// two components, vertical first. For an exact falling diagonal they cancel to zero, a case
	// angleOfDirection handles.
	return angleOfDirection(sxy + l / 2 - sxx, sxy + l / 2 - syy);
}

int EdgeScaler::axisOfMoments(int32 sxx, int32 syy, int32 sxy) {
	// Twice the axis's angle points along (Sxx - Syy, 2 Sxy), so the class boundaries at 22.5
	// and 67.5 degrees are where the two are equal in size. Away from there (a margin of 2 %,
	// far more than the rounding of the angle and the arctangent's error shift them) two
	// integer comparisons decide; near them the angle is worked out.
	const int64 d = (int64)sxx - syy, twoS = 2 * (int64)sxy;
	const int64 ad = d < 0 ? -d : d, as = twoS < 0 ? -twoS : twoS;
	if (ad == 0 && as == 0)
		return kAxisIsotropic;
	// The horizontal and vertical spreads differ clearly more than the diagonal term, so the
	// larger of them decides. Values of 100 and 90 pass, since 90 * 50 is less than 100 * 49.
	if (as * 50 < ad * 49)
		return d > 0 ? kAxisHorizontal : kAxisVertical;
	if (ad * 50 < as * 49)
		return twoS > 0 ? kAxisRising : kAxisFalling;
	const int angle = principalAngle(sxx, syy, sxy);
	return angle < 0 ? kAxisIsotropic : axisOfAngle(angle);
}

// Returns the angle of a direction with vertical part A and horizontal part B, in hundredths of a
// degree from 0 to 18000.
int EdgeScaler::angleOfDirection(double A, double B) {
	// Both parts zero is the falling diagonal left over by principalAngle, so the answer is 135
	// degrees; otherwise the direction is straight up.
	if (B == 0)
		return A == 0 ? 13500 : 9000;
	const double z = A / B, z2 = z * z;
	// Approximates the arctangent by a ratio of polynomials. Beyond 1 in size it works on the
	// reciprocal and subtracts from a quarter turn, then restores the sign.
	double v;
	if (std::fabs(z) <= 1)
		v = z * (7.400279975541 * z2 + 17.14695869537) / ((z2 + 11.63393762882) * (z2 + 1.47387404544));
	else {
		v = 1.570796326795 - std::fabs(z) * (z2 + 0.43157974) / ((z2 + 0.678484029598) * (z2 + 0.0859554204018));
		if (z < 0)
			v = -v;
	}
	// Converts radians to hundredths of a degree and rounds to the nearest.
	int angle = (int)std::floor(v * 5729.577951307 + 0.5);
	// Brings opposite directions together: -4500 becomes 31500, and the next step makes that
	// 13500.
	if (angle < 0)
		angle += 36000;
	if (angle > 18000)
		angle -= 18000;
	return angle;
}

// Decides whether a wedge suggested by sum 5 to 8 really exists. It first rules out arrangements
// by exact colour, then demands symmetry in the similar flags, and last looks at the corners
// beside the wedge's side.
bool EdgeScaler::confirmWedge(int test, const uint32 pix[9], const bool similar[9], bool half) {
	const WedgeTest &t = kWedgeTests[test - 5];
	const uint32 c = pix[C];
	const bool besideSame = pix[t.beside[0]] == c && pix[t.beside[1]] == c;
	const bool oppA = pix[t.opposite[0]] == c, oppB = pix[t.opposite[1]] == c;
	// All four corners have the centre's colour but the side does not, so nothing points towards
	// that side.
	if (besideSame && oppA && oppB && pix[t.x] != c)
		return false;
	// The side shares its colour with both remaining sides, so it does not stand out. The wedge
	// fails if just one opposite corner matches the centre, or if both do and the opposite side
	// has another colour.
	if (besideSame && pix[t.remaining[0]] == pix[t.x] && pix[t.x] == pix[t.remaining[1]] &&
	    (oppA != oppB || (oppA && pix[t.oppositeSide] != pix[t.remaining[0]])))
		return false;
	// The opposite corners must agree with each other, and so must the three sides other than the
	// wedge's own.
	if (similar[t.opposite[0]] != similar[t.opposite[1]] || similar[t.oppositeSide] != similar[t.remaining[0]] ||
	    similar[t.oppositeSide] != similar[t.remaining[1]])
		return false;
	if (similar[t.beside[0]] && similar[t.beside[1]])
		return true;
	// The relaxed form accepts one similar corner together with the side itself, if these are the
	// only two similar neighbours. resolveShape allows it for horizontal and vertical axes only.
	if (half && _similarCount == 2 && similar[t.x] && (similar[t.beside[0]] || similar[t.beside[1]]))
		return true;
	return false;
}

// Turns an axis into a shape code. It works out nine directional sums, where a small sum means
// that tones change little along that pattern, and takes the pattern with the smallest. Ties,
// single similar neighbours and exact colours can then change the result.
int EdgeScaler::resolveShape(int axis, const uint32 pix[9], const int16 t[9], const bool sim[9]) {
	if (axis == kAxisIsotropic)
		return kShapeIsotropic;
	int s[9];
	switch (axis) {
		case kAxisHorizontal:
			directionalSums<kHorizontal>(t, s);
			break;
		case kAxisVertical:
			directionalSums<kVertical>(t, s);
			break;
		case kAxisRising:
			directionalSums<kRising>(t, s);
			break;
		case kAxisFalling:
			directionalSums<kFalling>(t, s);
			break;
		default:
			// An isolated pixel ends here and gets no smoothing.
			return kShapeNone;
	}
	int m = s[0];
	for (int i = 1; i < 9; ++i)
		if (s[i] < m)
			m = s[i];
	// On a tie k is the last of the equal sums, so k == 0 later means that sum 0 alone is the
	// smallest.
	int k = 0, equal = 0;
	for (int i = 0; i < 9; ++i)
		if (s[i] == m) {
			k = i;
			++equal;
		}
	const bool tie = equal > 1;

	if (axis == kAxisHorizontal || axis == kAxisVertical) {
		const bool horizontal = axis == kAxisHorizontal;
		// A straight line needs no smoothing, and a tie gives no reason to prefer a slant, so both
		// end as the plain shape.
		if (s[0] == m || tie)
			return horizontal ? kShapeHorizontal : kShapeVertical;
		if (k <= 4) {
			// Slant codes for sums 1 to 4 of each table.
			static const int kH[4] = {1, 2, 10, 11}, kV[4] = {4, 5, 7, 8};
			return horizontal ? kH[k - 1] : kV[k - 1];
		}
		// Sums 5 to 8 become codes 12 to 15.
		return confirmWedge(k, pix, sim, true) ? k + 7 : kShapeNone;
	}

	const DiagonalRules &rules = axis == kAxisRising ? kRisingRules : kFallingRules;
	// On a tie the diagonal still wins if its main sum is among the smallest.
	const int tieResult = s[0] == m ? rules.mainCode : kShapeNone;
	// Exactly three neighbours are similar, and they are the three listed for sum i. That settles
	// the slant even when the sums tie.
	auto overrideHolds = [&](int i) {
		const int *o = rules.overrides[i - 1];
		return _similarCount == 3 && sim[o[0]] && sim[o[1]] && sim[o[2]];
	};

	// With a single similar neighbour the sums say little, so a few direct tests come first. If
	// none of them returns, the ordinary rules below still apply.
	if (_similarCount == 1) {
		const int t4 = t[C];
		// The four sides share one colour that neither corner across the diagonal has.
		const uint32 p1 = pix[N];
		const bool cross =
		    p1 == pix[W] && p1 == pix[E] && p1 == pix[S] && p1 != pix[rules.cornerA] && p1 != pix[rules.cornerB];
		// True when x differs more from the centre's tone than the two corners do on average, and
		// both corners lie on the other side of that tone. With the centre at 1000, x at 1600 and
		// corners at 900 and 800 it holds: 300 is less than 1200.
		auto beyond = [&](int x) {
			const int ta = t[rules.cornerA], tb = t[rules.cornerB], tx = t[x];
			if (toneDiff(t, C, rules.cornerA) + toneDiff(t, C, rules.cornerB) >= 2 * toneDiff(t, C, x))
				return false;
			return tx >= t4 ? (ta < t4 && tb < t4) : (ta > t4 && tb > t4);
		};
		// An absolute limit of an eighth of the tone scale, unlike the similar flags, which depend
		// on the largest difference around the pixel.
		auto close = [&](int n) { return sim[n] && toneDiff(t, n, C) < 512; };
		const int closeCode = rules.mainCode;
		if (!cross) {
			if (close(rules.nearN) || close(rules.farN))
				return closeCode;
		} else if (sim[rules.nearN] && beyond(rules.oppositeNear)) {
			return rules.nearHit;
		} else if (!sim[rules.farN]) {
			if (close(rules.nearN))
				return closeCode;
		} else {
			// Only the rising direction distinguishes whether SW has exactly the centre's colour;
			// the falling rules have one result for both cases.
			if (beyond(rules.oppositeFar))
				return axis == kAxisRising ? (pix[SW] == pix[C] ? rules.farHitIfSame : rules.farHitElse)
				                           : rules.farHitIfSame;
			if (close(rules.nearN) || close(rules.farN))
				return closeCode;
		}
	}

	if (k >= 5) {
		if (tie)
			return tieResult;
		// On a diagonal axis the wedge must pass the strict test, with both corners beside its
		// side similar.
		return confirmWedge(k, pix, sim, false) ? k + 7 : kShapeNone;
	}
	if (k >= 1)
		return (overrideHolds(k) || !tie) ? rules.codes[k - 1] : tieResult;
	// Sum 0 alone was the smallest, but three matching neighbours can still turn the diagonal into
	// a slant before the pattern check.
	for (int i = 1; i <= 4; ++i)
		if (overrideHolds(i))
			return rules.codes[i - 1];

	return diagonalPattern(axis == kAxisFalling, pix, sim, _similarCount);
}

// Confirms or replaces a slant by looking at exact colours. Neighbour pairs that equal the centre
// count as evidence for a slant, and the similar flags only decide whether the original code has
// support. Other shapes pass through unchanged.
int EdgeScaler::settleSlant(int shape, const uint32 pix[9], const bool sim[9]) {
	if (!isSlant(shape))
		return shape;
	const uint32 c = pix[C];
	const SlantRule *own = nullptr;
	for (const SlantRule &r : kSlantPairs)
		if (r.code == shape)
			own = &r;
	// Two versions of the support: f counts when NW has the centre's colour and g when it does
	// not.
	bool f = false, g = false;
	if (sim[own->a] && sim[own->b]) {
		f = g = true;
		// A third similar neighbour can withdraw the support. For shape 1 with SW similar and
		// equal to the centre, f becomes false while g stays true.
		if (_similarCount == 3) {
			switch (shape) {
				case 1:
					if (sim[SW])
						f = pix[SW] != c;
					break;
				case 2:
					if (sim[NE] && pix[NE] == c)
						f = g = pix[SE] != c;
					break;
				case 4:
					if (sim[NE] && pix[NE] == c)
						f = false;
					break;
				case 5:
					if (sim[SW] && pix[SW] == c)
						f = g = pix[SE] != c;
					break;
				case 7:
					if (sim[NW] && pix[NE] == c)
						f = false;
					break;
				case 8:
					if (sim[SE] && pix[SW] == c)
						f = g = pix[SE] != c;
					break;
				case 10:
					if (sim[SE] && pix[NE] == c)
						f = g = pix[SE] != c;
					break;
				case 11:
					if (sim[NW])
						f = pix[SW] != c;
					break;
			}
		}
	}
	const bool support = pix[NW] == c ? f : g;
	// Collects every slant whose two neighbours both have exactly the centre's colour, whatever
	// shape was passed in.
	int present = 0;
	int presentCodes[8];
	for (const SlantRule &r : kSlantPairs)
		if (pix[r.a] == c && pix[r.b] == c)
			presentCodes[present++] = r.code;
	if (present == 0)
		return support ? shape : kShapeNone;
	// A single exact match wins even over a different code, and needs no support.
	if (present == 1)
		return presentCodes[0];
	// These pairs of slants belong to one diagonal, so the corners at both of its ends are filled
	// instead.
	if (present == 2) {
		const int x = presentCodes[0], y = presentCodes[1];
		if ((x == 1 && y == 5) || (x == 2 && y == 4))
			return kShapeCornersTRBL;
		if ((x == 7 && y == 11) || (x == 8 && y == 10))
			return kShapeCornersTLBR;
	}
	// With several matches and no such pair, the original slant survives only if it is among them
	// and has support.
	const bool ownPresent = pix[own->a] == c && pix[own->b] == c;
	return ownPresent && support ? shape : kShapeNone;
}

template<class Lay>
uint32 EdgeScaler::chooseColour(uint32 a, uint32 b, uint32 centre, int *toneOfMean) {
	// The mean only picks a colour; it is never written.
	const uint32 v = mean3<Lay>((typename Lay::Pixel)a, (typename Lay::Pixel)b, (typename Lay::Pixel)centre);
	const Channels &cv = _channelTable[Index<Lay>::of(v)];
	*toneOfMean = _toneTables[Index<Lay>::of(v)][_table];
	// The centre is a candidate too, so a corner may keep its colour. On equal distances the
	// earlier entry wins, because the comparison below is strict.
	const uint32 options[3] = {a, b, centre};
	uint32 best = a;
	int64 bestDist = -1;
	for (uint32 o : options) {
		const Channels &co = _channelTable[Index<Lay>::of(o)];
		// Squared after weighting, so green counts sixteen times and red four times as much as
		// blue.
		const int64 dr = 2 * (co.r - cv.r), dg = 4 * (co.g - cv.g), db = co.b - cv.b;
		const int64 dist = dr * dr + dg * dg + db * db;
		if (bestDist < 0 || dist < bestDist) {
			bestDist = dist;
			best = o;
		}
	}
	return best;
}

// Chooses the colour Q of a corner; false when the corner is gated and its gate keeps the centre.
template<class Lay>
bool EdgeScaler::cornerColour(int corner, bool gated, const uint32 pix[9], uint32 &q) {
	const CornerPair &pair = kCornerPairs[corner];
	int toneV;
	q = chooseColour<Lay>(pix[pair.a], pix[pair.b], pix[C], &toneV);
	if (!gated)
		return true;
	const int t4 = _tones[C];
	const int da = abs(_tones[pair.a] - t4), db = abs(_tones[pair.b] - t4);
	// The gate opens only if the mean's tone is no farther from the centre than the nearer of the
	// two sides. With sides 600 and 900 away, a mean 500 away passes and one 700 away does not.
	return (da < db ? da : db) >= abs(toneV - t4);
}

// A slant's check: its neighbour lies nearer the centre's tone than Q does.
template<class Lay>
bool EdgeScaler::checkHolds(int neighbour, uint32 q) const {
	const int t4 = _tones[C];
	return abs(_tones[neighbour] - t4) < abs((int)_toneTables[Index<Lay>::of(q)][_table] - t4);
}

// Starts from four copies of the centre and changes only the corners that the shape names,
// blending Q with the centre to soften the step.
template<class Lay>
void EdgeScaler::smoothBlock2x(uint8 *dst, uint32 dstPitch, const uint32 pix[9], int shape) {
	typedef typename Lay::Pixel P;
	const int n = sizeof(P);
	const P c = (P)pix[C];
	P out[4] = {c, c, c, c};
	uint32 q;
	if (const SlantOutput *s = slantOutput(shape)) {
		if (cornerColour<Lay>(s->main, true, pix, q)) {
			// If the check holds, the edge ends at this corner and one blend is enough. Otherwise
			// it runs on, and the second corner gets a share as well.
			if (checkHolds<Lay>(s->check, q)) {
				out[s->main] = avg<Lay>(c, (P)q);
			} else {
				out[s->main] = q31<Lay>((P)q, c);
				out[s->second] = q31<Lay>(c, (P)q);
			}
		}
	} else if (const int *corners = cornersOf(shape)) {
		for (; *corners >= 0; ++corners) {
			// Without a gate the function returns true every time, so its result is not looked at.
			cornerColour<Lay>(*corners, false, pix, q);
			out[*corners] = avg<Lay>(c, (P)q);
		}
	} else if (shape >= kShapeWedgeLeft && shape <= kShapeWedgeBottom) {
		const WedgeCorner *wc = kWedgeCorners[shape - kShapeWedgeLeft];
		for (int i = 0; i < 2; ++i) {
			if (!cornerColour<Lay>(wc[i].corner, true, pix, q))
				continue;
			// With just these two neighbours similar, the wedge leans to one side. This corner
			// takes the stronger blend, the other one is derived from it, replacing any earlier
			// value, and the loop ends.
			if (_similarCount == 2 && _simFlags[wc[i].special[0]] && _simFlags[wc[i].special[1]]) {
				out[wc[i].corner] = avg<Lay>(c, (P)q);
				out[wc[1 - i].corner] = third<Lay>(c, out[wc[i].corner]);
				break;
			}
			out[wc[i].corner] = third<Lay>(c, (P)q);
		}
	}
	store(dst, out[kTL]);
	store(dst + n, out[kTR]);
	store(dst + dstPitch, out[kBL]);
	store(dst + dstPitch + n, out[kBR]);
}

// Factor 3 has room for the steps of an edge, so its cells take Q unblended. The pointer names the
// middle cell of the block, not its top left one.
template<class Lay>
void EdgeScaler::smoothBlock3x(uint8 *mid, uint32 dstPitch, const uint32 pix[9], int shape) {
	typedef typename Lay::Pixel P;
	const int n = sizeof(P);
	const P c = (P)pix[C];
	P out[9] = {c, c, c, c, c, c, c, c, c};
	uint32 q;
	if (const SlantOutput *s = slantOutput(shape)) {
		if (cornerColour<Lay>(s->main, true, pix, q)) {
			out[kCornerCell3[s->main]] = (P)q;
			// An edge that runs on also fills the cell beside the corner.
			if (!(checkHolds<Lay>(s->check, q)))
				out[s->edge] = (P)q;
		}
	} else if (const int *corners = cornersOf(shape)) {
		for (; *corners >= 0; ++corners) {
			cornerColour<Lay>(*corners, false, pix, q);
			out[kCornerCell3[*corners]] = (P)q;
		}
	} else if (shape >= kShapeWedgeLeft && shape <= kShapeWedgeBottom) {
		const WedgeCorner *wc = kWedgeCorners[shape - kShapeWedgeLeft];
		for (int i = 0; i < 2; ++i)
			if (cornerColour<Lay>(wc[i].corner, true, pix, q))
				out[kCornerCell3[wc[i].corner]] = (P)q;
	}
	// Steps back from the middle cell to the top left one.
	uint8 *top = mid - dstPitch - n;
	for (int r = 0; r < 3; ++r)
		for (int col = 0; col < 3; ++col)
			store(top + r * dstPitch + col * n, out[3 * r + col]);
}

// Classifies one neighbourhood without drawing it and reports the intermediate results, including
// the exact angle. It runs the same steps as a drawing pass and overwrites the same members.
EdgeScaler::Analysis EdgeScaler::analyse(const uint32 pixels[9]) {
	Analysis a;
	uint16 idx[9];
	for (int i = 0; i < 9; ++i)
		idx[i] = colourIndex(pixels[i]);
	int16 diffs[8];
	a.angle = -1;
	a.axis = 0;
	a.similarCount = 0;
	memset(a.similar, 0, sizeof(a.similar));
	a.flat = !selectToneTable(pixels, idx, diffs);
	if (a.flat) {
		// The code for a flat neighbourhood matches the one smoothPass uses.
		a.shape = kShapeHorizontal;
		return a;
	}
	a.axis = estimateAxis(diffs, _simFlags, true);
	a.angle = _lastAngle;
	a.similarCount = _similarCount;
	memcpy(a.similar, _simFlags, sizeof(a.similar));
	a.shape = resolveShape(a.axis, pixels, _tones, _simFlags);
	if (a.shape >= 0)
		a.shape = settleSlant(a.shape, pixels, _simFlags);
	return a;
}

// Returns the cache for blocks of the given factor, creating it on first use and again after a
// change of factor. Only the factor is compared, since the pixel type follows from the layout set
// in the constructor.
template<class P, int N>
void *EdgeScaler::blockCache() {
	if (_blockCacheFactor != N) {
		free(_blockCache);
		_blockCacheBits = 1;
		// Takes the largest power of two that fits the budget. With 16-bit pixels at factor 2 a
		// slot has 28 bytes, so 4 MiB hold 2^17 slots. At least one bit remains, which keeps the
		// later shift by 32 minus the bits valid.
		while (_blockCacheBits < 24 && (sizeof(CachedBlock<P, N>) << (_blockCacheBits + 1)) <= _blockCacheBytes)
			++_blockCacheBits;
		// Zeroed memory marks every slot as not filled.
		_blockCache = Common::allocateZeroedOrFail(size_t(1) << _blockCacheBits, sizeof(CachedBlock<P, N>),
		                                           "EdgeScaler::blockCache");
		_blockCacheFactor = N;
	}
	return _blockCache;
}

// Draws all blocks of the rectangle, using the cheapest source for each: the old output, a flat
// fill, the cache, or the full analysis. It reads one source pixel beyond the rectangle on every
// side, and the same around the old source when there is one.
template<class Lay, int Nf>
void EdgeScaler::smoothPass(const uint8 *src, uint8 *dst, int width, int height, uint32 srcPitch, uint32 dstPitch,
                            bool haveOld, const uint8 *oldSrc, uint32 oldSrcPitch, const uint8 *oldOut,
                            uint32 oldOutPitch) {
	typedef typename Lay::Pixel P;
	typedef CachedBlock<P, Nf> Cached;
	const int n = sizeof(P);
	Cached *const cache = (Cached *)blockCache<P, Nf>();
	uint32 pix[9];
	uint16 idx[9];
	int16 diffs[8];
	for (int y = 0; y < height; ++y) {
		const uint8 *row = src + (size_t)y * srcPitch;
		const uint8 *oldRow = haveOld ? oldSrc + (size_t)y * oldSrcPitch : nullptr;
		uint8 *out = dst + (size_t)y * Nf * dstPitch;
		const uint8 *oldBlockRow = haveOld ? oldOut + (size_t)y * Nf * oldOutPitch : nullptr;
		// Each pixel is looked at kPrefetchAhead pixels before it is worked out: whether its old
		// block serves, whether it is flat, and else its cache slot, asked for from memory then.
		auto gather = [&](int x, uint32 into[9]) {
			const uint8 *s = row + x * n;
			// The pitch is cast to a signed type because r - 1 is negative for the row above; with
			// the unsigned pitch the product would wrap.
			for (int r = 0; r < 3; ++r)
				for (int col = 0; col < 3; ++col)
					into[3 * r + col] = load<P>(s + (r - 1) * (ptrdiff_t)srcPitch + (col - 1) * n);
		};
		enum Kind : uint8 { kReuse, kFlat, kWork };
		// Ring buffers: pixel x uses entry x % kPrefetchAhead.
		Kind kinds[kPrefetchAhead];
		uint32 hashes[kPrefetchAhead];
		auto lookAhead = [&](int x) {
			uint32 p[9];
			gather(x, p);
			Kind &kind = kinds[x % kPrefetchAhead];
			if (haveOld) {
				const uint8 *o = oldRow + x * n;
				// The centre is compared first, which quickly settles most changed pixels. The
				// neighbours must match as well, because a block depends on all nine.
				bool same = load<P>(o) == (P)p[C];
				for (int r = 0; same && r < 3; ++r)
					for (int col = 0; same && col < 3; ++col)
						same = load<P>(o + (r - 1) * (ptrdiff_t)oldSrcPitch + (col - 1) * n) == (P)p[3 * r + col];
				if (same) {
					kind = kReuse;
					return;
				}
			}
			// Nine equal pixels are flat, whatever the tables say.
			bool uniform = true;
			for (int i = 0; i < 9; ++i)
				uniform = uniform && p[i] == p[C];
			if (uniform) {
				kind = kFlat;
				return;
			}
			kind = kWork;
			hashes[x % kPrefetchAhead] = neighbourhoodHash(p);
			// The shift leaves exactly _blockCacheBits bits, so the index lies within the table.
			prefetchSlot(&cache[hashes[x % kPrefetchAhead] >> (32 - _blockCacheBits)]);
		};
		// Fills the ring for the first pixels; from then on each step of the main loop adds one.
		for (int x = 0; x < width && x < kPrefetchAhead; ++x)
			lookAhead(x);
		for (int x = 0; x < width; ++x) {
			// The entry must be read before the look-ahead below, which writes pixel x +
			// kPrefetchAhead into the same place.
			const Kind kind = kinds[x % kPrefetchAhead];
			const uint32 hash = hashes[x % kPrefetchAhead];
			if (x + kPrefetchAhead < width)
				lookAhead(x + kPrefetchAhead);
			uint8 *block = out + x * Nf * n;
			if (kind == kReuse) {
				const uint8 *ob = oldBlockRow + x * Nf * n;
				for (int r = 0; r < Nf; ++r)
					memcpy(block + r * dstPitch, ob + r * oldOutPitch, Nf * n);
				continue;
			}
			// Loaded again, since the look-ahead keeps only the kind and the hash.
			gather(x, pix);
			if (kind == kFlat) {
				for (int r = 0; r < Nf; ++r)
					for (int col = 0; col < Nf; ++col)
						store(block + r * dstPitch + col * n, (P)pix[C]);
				continue;
			}
			// Narrowed to the pixel type, so the stored key has no padding and memcmp compares
			// pixels alone.
			P key[9];
			for (int i = 0; i < 9; ++i)
				key[i] = (P)pix[i];
			Cached &slot = cache[hash >> (32 - _blockCacheBits)];
			if (slot.filled && !memcmp(slot.key, key, sizeof(key))) {
				for (int r = 0; r < Nf; ++r)
					memcpy(block + r * dstPitch, slot.block + r * Nf, Nf * n);
				continue;
			}
			for (int i = 0; i < 9; ++i)
				idx[i] = Index<Lay>::of(pix[i]);
			int shape;
			if (!selectToneTable(pix, idx, diffs)) {
				// The colours differ, but not in any tone table, so the block is filled with the
				// centre's colour.
				shape = kShapeHorizontal;
			} else {
				const int axis = estimateAxis(diffs, _simFlags, false);
				shape = resolveShape(axis, pix, _tones, _simFlags);
				if (shape >= 0)
					shape = settleSlant(shape, pix, _simFlags);
			}
			// These shapes have no corner to smooth, so the whole block takes the centre's colour.
			if (shape == kShapeHorizontal || shape == kShapeVertical || shape == kShapeNone ||
			    shape == kShapeIsotropic) {
				const P c = (P)pix[C];
				for (int r = 0; r < Nf; ++r)
					for (int col = 0; col < Nf; ++col)
						store(block + r * dstPitch + col * n, c);
			} else if (Nf == 2) {
				smoothBlock2x<Lay>(block, dstPitch, pix, shape);
			} else {
				smoothBlock3x<Lay>(block + dstPitch + n, dstPitch, pix, shape);
			}
			// The finished block is copied back from the destination into the slot, replacing
			// whatever neighbourhood was there. Flat fills for shapes without corners are kept
			// too, which saves their analysis next time.
			memcpy(slot.key, key, sizeof(key));
			for (int r = 0; r < Nf; ++r)
				memcpy(slot.block + r * Nf, block + r * dstPitch, Nf * n);
			slot.filled = true;
		}
	}
}

void EdgeScaler::scaleWithOldSource(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, const uint8 *oldSrc,
                                    uint32 oldSrcPitch, int width, int height, const uint8 *oldOut,
                                    uint32 oldOutPitch) {
	if (height <= 0 || width <= 0)
		return;
	// Reuse needs the previous source to detect unchanged pixels and the previous output to copy
	// from; with one missing, everything is drawn anew.
	const bool haveOld = oldSrc != nullptr && oldOut != nullptr;
#define PASS(L, F)                                                                                                     \
	smoothPass<L, F>(src, dst, width, height, srcPitch, dstPitch, haveOld, oldSrc, oldSrcPitch, oldOut, oldOutPitch)
	const bool two = _factor == 2;
	// Each combination of layout and factor has its own compiled pass, so this choice is made once
	// per call. Any factor other than 2 is drawn as 3.
	switch (_layout) {
		case kKind565:
			two ? PASS(Layout565, 2) : PASS(Layout565, 3);
			break;
		case kKind555:
			two ? PASS(Layout555, 2) : PASS(Layout555, 3);
			break;
		case kKind8888:
			two ? PASS(Layout8888, 2) : PASS(Layout8888, 3);
			break;
		default:
			two ? PASS(Layout888, 2) : PASS(Layout888, 3);
			break;
	}
#undef PASS
}

#ifndef GRAPHICS_SCALER_HQ_WALK_H
#define GRAPHICS_SCALER_HQ_WALK_H

// The plain kernels: each pattern's block and the row walk that finds the patterns. A layout
// and factor has 512 block functions; built in one file, all of them took that file more than
// ten minutes with sanitizers, so each table of 256 is built in a file of its own (hq_runs/)
// and the walks reach them through hqRunTable. Like the rest of hq_intern.h, what is here but
// the tables has internal linkage, a copy in each file.

#include "graphics/blit/cpu_features.h"
#include "graphics/scaler/hq_intern.h"
#include "graphics/scaler/pixel_blend.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// One pattern's blocks for a chain of pixels: from index first through next[] to 0xFFFF, pixel i
// standing in row i / kHQStrip and column i % kHQStrip of a band (or column i of a row), its
// pair tests at tests[i]; src and dst are the band's first row and column.
typedef void (*HQRun)(int first, const uint16 *next, const uint8 *src, ptrdiff_t srcStep, const uint8 *tests,
                      uint8 *dst, ptrdiff_t dstStep);

// The 256 blocks of a layout and factor by pattern, for chains along one row or through a band.
template<HQLayout Layout, int Factor, bool Band>
const HQRun *hqRunTable();

// Every table, each built in a file of its own under hq_runs/.
#define VANTREL_HQ_EACH_TABLE(X)                                                                                       \
	X(kHQLayout565, Layout565, 2, false)                                                                               \
	X(kHQLayout565, Layout565, 2, true)                                                                                \
	X(kHQLayout565, Layout565, 3, false)                                                                               \
	X(kHQLayout565, Layout565, 3, true)                                                                                \
	X(kHQLayout555, Layout555, 2, false)                                                                               \
	X(kHQLayout555, Layout555, 2, true)                                                                                \
	X(kHQLayout555, Layout555, 3, false)                                                                               \
	X(kHQLayout555, Layout555, 3, true)                                                                                \
	X(kHQLayoutAlphaLow, LayoutAlphaLow, 2, false)                                                                     \
	X(kHQLayoutAlphaLow, LayoutAlphaLow, 2, true)                                                                      \
	X(kHQLayoutAlphaLow, LayoutAlphaLow, 3, false)                                                                     \
	X(kHQLayoutAlphaLow, LayoutAlphaLow, 3, true)                                                                      \
	X(kHQLayoutAlphaHigh, LayoutAlphaHigh, 2, false)                                                                   \
	X(kHQLayoutAlphaHigh, LayoutAlphaHigh, 2, true)                                                                    \
	X(kHQLayoutAlphaHigh, LayoutAlphaHigh, 3, false)                                                                   \
	X(kHQLayoutAlphaHigh, LayoutAlphaHigh, 3, true)                                                                    \
	X(kHQLayoutNoAlpha, LayoutNoAlpha, 2, false)                                                                       \
	X(kHQLayoutNoAlpha, LayoutNoAlpha, 2, true)                                                                        \
	X(kHQLayoutNoAlpha, LayoutNoAlpha, 3, false)                                                                       \
	X(kHQLayoutNoAlpha, LayoutNoAlpha, 3, true)
#define VANTREL_HQ_DECLARE_TABLE(Id, L, F, B)                                                                          \
	template<>                                                                                                         \
	const HQRun *hqRunTable<Id, F, B>();
VANTREL_HQ_EACH_TABLE(VANTREL_HQ_DECLARE_TABLE)
#undef VANTREL_HQ_DECLARE_TABLE

// The body of a table's file.
#define VANTREL_HQ_DEFINE_TABLE(Id, L, F, B)                                                                           \
	template<>                                                                                                         \
	const HQRun *hqRunTable<Id, F, B>() {                                                                              \
		return Runs<L, F, B>::table.data();                                                                            \
	}

namespace {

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
const int kStrip = kHQStrip;
// Rows whose blocks are taken together.
const int kBand = 4;

// The blocks of a chain of pixels of a band of rows that share a pattern: from index first
// through next[] to kEndOfChain, pixel i standing in row i / kStrip and column i % kStrip of
// the band, its pair tests at tests[i]; src and dst are the band's first row and column.
const uint16 kEndOfChain = 0xFFFF;
typedef HQRun Run;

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
			hqRunTable<L::kId, Factor, false>()[patternOf(yuv)](
			    0, &end, s, srcStep, &tests, dstPtr + (ptrdiff_t)y * Factor * dstStep + x * Factor * px, dstStep);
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
inline void differsRow(const uint32 *a, const uint32 *b, uint8 *out, int n) {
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
inline void pairRows(const uint32 *a, const uint32 *b, RowPairs &out, int n) {
	differsRow(a, b, out.down, n + 1);
	differsRow(a, b + 1, out.fall, n + 1);
	differsRow(a + 1, b, out.rise, n + 1);
}

// The pattern and pair tests of pixels 0 to n - 1 from the tests of the rows above and below
// and of the row's horizontals.
inline void patternsRow(const RowPairs &up, const uint8 *across, const RowPairs &low, uint8 *pattern, uint8 *tests,
                        int n) {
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
inline int changesOf(const uint8 *pattern, int n) {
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
inline void walkBand(const Run *rowRuns, const Run *bandRuns, const uint8 *pattern, const uint8 *tests, int n, int rows,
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

// The selection words of a factor's outputs, by (tests >> 1) << 8 | pattern: for each output the
// index of its value among the candidates.
inline std::array<uint32, 4096> selectionWords(int factor) {
	const CandidateTable &t = factor == 2 ? k2xCandidates : k3xCandidates;
	std::array<uint32, 4096> words{};
	for (int i = 0; i < 4096; ++i) {
		const int pattern = i & 0xFF, tests = (i >> 8) << 1;
		for (int pos = 0; pos < factor * factor; ++pos) {
			const HQRule r = ruleAt(factor, pattern, pos);
			const bool differs = r.test != kHQPairNone && ((tests >> r.test) & 1);
			words[i] |= (uint32)indexOf(t.pos[pos], differs ? r.ifDiffers : r.otherwise) << t.shift[pos];
		}
	}
	return words;
}

inline const uint32 *selectionTable(int factor) {
	static const std::array<uint32, 4096> words2 = selectionWords(2), words3 = selectionWords(3);
	return factor == 2 ? words2.data() : words3.data();
}

template<class L, int Factor>
void kernel(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width, int height,
            const uint32 *table) {
	typedef typename L::Pixel Pixel;
	const ptrdiff_t px = sizeof(Pixel), srcStep = stepOf<L>(srcPitch), dstStep = stepOf<L>(dstPitch);
	const HQBandBlocks vector = Graphics::Internal::useAvx2() ? hqAvx2Blocks(L::kId, Factor) : nullptr;
	const uint32 *select = vector ? selectionTable(Factor) : nullptr;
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
			const uint8 *bandSrc = col + y0 * srcStep;
			uint8 *bandDst = dstPtr + (ptrdiff_t)y0 * Factor * dstStep + (ptrdiff_t)x0 * Factor * px;
			if (vector)
				vector(HQBand{pattern, tests, n, band, bandSrc, srcStep, bandDst, dstStep, select,
				              hqRunTable<L::kId, Factor, false>()});
			else
				walkBand(hqRunTable<L::kId, Factor, false>(), hqRunTable<L::kId, Factor, true>(), pattern, tests, n,
				         band, Factor, bandSrc, srcStep, bandDst, dstStep);
		}
	}
}

} // namespace

#endif

// The HQ blocks in 256-bit vectors, eight pixels a group: every value an output can take is
// blended for the whole group with the plain kernels' own formulas, and each pixel's is picked
// by its selection word, so no pixel waits for a branch on its pattern. Built with -mavx2; runs
// only after the processor has been asked.

#include "graphics/scaler/hq_intern.h"

#if defined(__AVX2__)

#include <immintrin.h>

namespace {

// Eight packed pixels, one a 32-bit lane, with the operators the blends use.
struct V {
	__m256i v;
};
[[gnu::always_inline]] inline V operator+(V a, V b) {
	return {_mm256_add_epi32(a.v, b.v)};
}
[[gnu::always_inline]] inline V operator-(V a, V b) {
	return {_mm256_sub_epi32(a.v, b.v)};
}
[[gnu::always_inline]] inline V operator&(V a, V b) {
	return {_mm256_and_si256(a.v, b.v)};
}
[[gnu::always_inline]] inline V operator|(V a, V b) {
	return {_mm256_or_si256(a.v, b.v)};
}
[[gnu::always_inline]] inline V operator^(V a, V b) {
	return {_mm256_xor_si256(a.v, b.v)};
}
[[gnu::always_inline]] inline V operator&(V a, uint32 mask) {
	return {_mm256_and_si256(a.v, _mm256_set1_epi32((int)mask))};
}
[[gnu::always_inline]] inline V operator<<(V a, int bits) {
	return {_mm256_slli_epi32(a.v, bits)};
}
[[gnu::always_inline]] inline V operator>>(V a, int bits) {
	return {_mm256_srli_epi32(a.v, bits)};
}

// Eight pixels from p on, widened to lanes.
template<class Pixel>
[[gnu::always_inline]] inline V loadGroup(const uint8 *p) {
	if constexpr (sizeof(Pixel) == 4)
		return {_mm256_loadu_si256((const __m256i *)p)};
	else
		return {_mm256_cvtepu16_epi32(_mm_loadu_si128((const __m128i *)p))};
}

// Twenty-four lanes, in order, to pixels. Blends of 16-bit pixels never leave 16 bits, so the
// saturating pack is a plain narrowing.
template<class Pixel>
[[gnu::always_inline]] inline void store3(uint8 *d, __m256i o0, __m256i o1, __m256i o2) {
	if constexpr (sizeof(Pixel) == 4) {
		_mm256_storeu_si256((__m256i *)d, o0);
		_mm256_storeu_si256((__m256i *)(d + 32), o1);
		_mm256_storeu_si256((__m256i *)(d + 64), o2);
	} else {
		_mm256_storeu_si256((__m256i *)d, _mm256_permute4x64_epi64(_mm256_packus_epi32(o0, o1), 0xD8));
		_mm_storeu_si128((__m128i *)(d + 32),
		                 _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(o2, o2), 0xD8)));
	}
}
template<class Pixel>
[[gnu::always_inline]] inline void store2(uint8 *d, __m256i o0, __m256i o1) {
	if constexpr (sizeof(Pixel) == 4) {
		_mm256_storeu_si256((__m256i *)d, o0);
		_mm256_storeu_si256((__m256i *)(d + 32), o1);
	} else {
		_mm256_storeu_si256((__m256i *)d, _mm256_permute4x64_epi64(_mm256_packus_epi32(o0, o1), 0xD8));
	}
}

// One output row of three blocks' columns a, b, c: a0 b0 c0 a1 b1 c1 ... Each input is turned
// once so that its pixels stand where all three vectors want them; blends take them apart.
template<class Pixel>
[[gnu::always_inline]] inline void rowOf3(uint8 *d, V a, V b, V c) {
	const __m256i ta = _mm256_permutevar8x32_epi32(a.v, _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5));
	const __m256i tb = _mm256_permutevar8x32_epi32(b.v, _mm256_setr_epi32(5, 0, 3, 6, 1, 4, 7, 2));
	const __m256i tc = _mm256_permutevar8x32_epi32(c.v, _mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7));
	store3<Pixel>(d, _mm256_blend_epi32(_mm256_blend_epi32(ta, tb, 0x92), tc, 0x24),
	              _mm256_blend_epi32(_mm256_blend_epi32(ta, tb, 0x24), tc, 0x49),
	              _mm256_blend_epi32(_mm256_blend_epi32(ta, tb, 0x49), tc, 0x92));
}
template<class Pixel>
[[gnu::always_inline]] inline void rowOf2(uint8 *d, V a, V b) {
	const __m256i lo = _mm256_unpacklo_epi32(a.v, b.v), hi = _mm256_unpackhi_epi32(a.v, b.v);
	store2<Pixel>(d, _mm256_permute2x128_si256(lo, hi, 0x20), _mm256_permute2x128_si256(lo, hi, 0x31));
}

// Halves the candidates, bit by bit of the index: where the bit is set the odd one wins.
template<int Count, int Bit>
[[gnu::always_inline]] inline void pickLevel(V *c, __m256i select) {
	if constexpr (Count > 1) {
		const __m256 odd = _mm256_castsi256_ps(_mm256_slli_epi32(select, 31 - Bit));
		for (int i = 0; i < Count / 2; ++i)
			c[i].v = _mm256_castps_si256(
			    _mm256_blendv_ps(_mm256_castsi256_ps(c[2 * i].v), _mm256_castsi256_ps(c[2 * i + 1].v), odd));
		if (Count % 2)
			c[Count / 2] = c[Count - 1];
		pickLevel<(Count + 1) / 2, Bit + 1>(c, select);
	}
}

template<class L, int Factor, int Pos, int... K>
[[gnu::always_inline]] inline V outputOf(const V *w, __m256i select, std::integer_sequence<int, K...>) {
	constexpr const CandidateTable &t = Factor == 2 ? k2xCandidates : k3xCandidates;
	V c[sizeof...(K)] = {valueOf<L, encodeValue(t.pos[Pos].value[K])>(w)...};
	pickLevel<(int)sizeof...(K), t.shift[Pos]>(c, select);
	return c[0];
}

template<class L, int Factor, int Pos>
[[gnu::always_inline]] inline V output(const V *w, __m256i select) {
	constexpr const CandidateTable &t = Factor == 2 ? k2xCandidates : k3xCandidates;
	return outputOf<L, Factor, Pos>(w, select, std::make_integer_sequence<int, t.pos[Pos].count>());
}

template<class L, int Factor>
void bandBlocks(const HQBand &b) {
	typedef typename L::Pixel Pixel;
	const ptrdiff_t px = sizeof(Pixel);
	const int groups = b.n / 8;
	uint32 select[kHQStrip];
	for (int r = 0; r < b.rows; ++r) {
		const uint8 *pattern = b.pattern + r * kHQStrip, *tests = b.tests + r * kHQStrip;
		const uint8 *src = b.src + r * b.srcStep;
		uint8 *dst = b.dst + r * Factor * b.dstStep;
		for (int x = 0; x < groups * 8; ++x)
			select[x] = b.select[(tests[x] >> 1) << 8 | pattern[x]];
		for (int g = 0; g < groups; ++g) {
			const uint8 *s = src + g * 8 * px;
			uint8 *d = dst + g * 8 * Factor * px;
			V w[9];
			for (int p = 0; p < 9; ++p)
				w[p] = loadGroup<Pixel>(s + (p / 3 - 1) * b.srcStep + (p % 3 - 1) * px);
			const __m256i sel = _mm256_loadu_si256((const __m256i *)(select + g * 8));
			if (_mm256_testz_si256(sel, sel)) {
				// Every output the copy, as in the inside of any flat area.
				for (int row = 0; row < Factor; ++row)
					if constexpr (Factor == 3)
						rowOf3<Pixel>(d + row * b.dstStep, w[M], w[M], w[M]);
					else
						rowOf2<Pixel>(d + row * b.dstStep, w[M], w[M]);
				continue;
			}
			if constexpr (Factor == 3) {
				rowOf3<Pixel>(d, output<L, 3, 0>(w, sel), output<L, 3, 1>(w, sel), output<L, 3, 2>(w, sel));
				rowOf3<Pixel>(d + b.dstStep, output<L, 3, 3>(w, sel), w[M], output<L, 3, 5>(w, sel));
				rowOf3<Pixel>(d + 2 * b.dstStep, output<L, 3, 6>(w, sel), output<L, 3, 7>(w, sel),
				              output<L, 3, 8>(w, sel));
			} else {
				rowOf2<Pixel>(d, output<L, 2, 0>(w, sel), output<L, 2, 1>(w, sel));
				rowOf2<Pixel>(d + b.dstStep, output<L, 2, 2>(w, sel), output<L, 2, 3>(w, sel));
			}
		}
		const uint16 end = 0xFFFF;
		for (int x = groups * 8; x < b.n; ++x)
			b.runs[pattern[x]](0, &end, src + x * px, b.srcStep, tests + x, dst + x * Factor * px, b.dstStep);
	}
}

const HQBandBlocks kBlocks[2][5] = {{bandBlocks<Layout565, 2>, bandBlocks<Layout555, 2>, bandBlocks<LayoutAlphaLow, 2>,
                                     bandBlocks<LayoutAlphaHigh, 2>, bandBlocks<LayoutNoAlpha, 2>},
                                    {bandBlocks<Layout565, 3>, bandBlocks<Layout555, 3>, bandBlocks<LayoutAlphaLow, 3>,
                                     bandBlocks<LayoutAlphaHigh, 3>, bandBlocks<LayoutNoAlpha, 3>}};

} // namespace

HQBandBlocks hqAvx2Blocks(HQLayout layout, int factor) {
	return factor == 2 || factor == 3 ? kBlocks[factor - 2][layout] : nullptr;
}

#else

HQBandBlocks hqAvx2Blocks(HQLayout, int) {
	return nullptr;
}

#endif

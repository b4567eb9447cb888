// The blend blitter in 256-bit integer registers, 8 pixels a group. Built with -mavx2;
// runs only after the processor query has confirmed AVX2.

#include "graphics/blit/blend_vector.h"

#if VANTREL_BLEND_VECTOR

#include <immintrin.h>

namespace Graphics {

namespace {

struct AVX2 {
	typedef __m256i R;
	static const uint32 kPixels = 8;

	static inline R zero() { return _mm256_setzero_si256(); }
	static inline R set32(uint32 v) { return _mm256_set1_epi32((int)v); }
	static inline R set16(uint16 v) { return _mm256_set1_epi16((short)v); }
	// Bytes to 16-bit lanes and back, within each 128-bit half: lo takes pixels 0, 1, 4 and 5,
	// hi 2, 3, 6 and 7, and pack puts them back in order.
	static inline R lo(R v) { return _mm256_unpacklo_epi8(v, zero()); }
	static inline R hi(R v) { return _mm256_unpackhi_epi8(v, zero()); }
	static inline R pack(R l, R h) { return _mm256_packus_epi16(l, h); }
	static inline R packs(R l, R h) { return _mm256_packs_epi16(l, h); }
	// Each pixel's alpha (its first 16-bit lane) in all four of its lanes.
	static inline R alpha16(R v) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0), 0); }
	static inline R mullo(R a, R b) { return _mm256_mullo_epi16(a, b); }
	static inline R mulhi(R a, R b) { return _mm256_mulhi_epu16(a, b); }
	static inline R shr8(R a) { return _mm256_srli_epi16(a, 8); }
	static inline R add16(R a, R b) { return _mm256_add_epi16(a, b); }
	static inline R sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
	static inline R subs16(R a, R b) { return _mm256_subs_epu16(a, b); }
	static inline R add8(R a, R b) { return _mm256_add_epi8(a, b); }
	static inline R cmpeq16(R a, R b) { return _mm256_cmpeq_epi16(a, b); }
	static inline R cmpeq32(R a, R b) { return _mm256_cmpeq_epi32(a, b); }
	static inline R and_(R a, R b) { return _mm256_and_si256(a, b); }
	static inline R or_(R a, R b) { return _mm256_or_si256(a, b); }
	static inline R andnot(R a, R b) { return _mm256_andnot_si256(a, b); }
	// mask ? a : b, bit by bit.
	static inline R select(R mask, R a, R b) {
		return _mm256_or_si256(_mm256_and_si256(mask, a), _mm256_andnot_si256(mask, b));
	}
	static inline R reverse(R v) { return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0)); }
};

} // namespace

template<>
void BlendBlit::blitT<BlendBlitImpl_AVX2>(Args &args, const TSpriteBlendMode &blendMode, const AlphaType &alphaType) {
	dispatchBlend<VectorRows<AVX2>>(args, blendMode, alphaType);
}

} // namespace Graphics

#endif

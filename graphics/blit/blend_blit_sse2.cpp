// The blend blitter in 128-bit integer registers, 4 pixels a group. Built with -msse2;
// runs only after the processor query has confirmed SSE2.

#include "graphics/blit/blend_vector.h"

#if VANTREL_BLEND_VECTOR

#include <emmintrin.h>

namespace Graphics {

namespace {

struct SSE2 {
	typedef __m128i R;
	static const uint32 kPixels = 4;

	static inline R zero() { return _mm_setzero_si128(); }
	static inline R set32(uint32 v) { return _mm_set1_epi32((int)v); }
	static inline R set16(uint16 v) { return _mm_set1_epi16((short)v); }
	// Bytes to 16-bit lanes and back: lo takes the first two pixels, hi the last two.
	static inline R lo(R v) { return _mm_unpacklo_epi8(v, zero()); }
	static inline R hi(R v) { return _mm_unpackhi_epi8(v, zero()); }
	static inline R pack(R l, R h) { return _mm_packus_epi16(l, h); }
	static inline R packs(R l, R h) { return _mm_packs_epi16(l, h); }
	// Each pixel's alpha (its first 16-bit lane) in all four of its lanes.
	static inline R alpha16(R v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0), 0); }
	static inline R mullo(R a, R b) { return _mm_mullo_epi16(a, b); }
	static inline R mulhi(R a, R b) { return _mm_mulhi_epu16(a, b); }
	static inline R shr8(R a) { return _mm_srli_epi16(a, 8); }
	static inline R add16(R a, R b) { return _mm_add_epi16(a, b); }
	static inline R sub16(R a, R b) { return _mm_sub_epi16(a, b); }
	static inline R subs16(R a, R b) { return _mm_subs_epu16(a, b); }
	static inline R add8(R a, R b) { return _mm_add_epi8(a, b); }
	static inline R cmpeq16(R a, R b) { return _mm_cmpeq_epi16(a, b); }
	static inline R cmpeq32(R a, R b) { return _mm_cmpeq_epi32(a, b); }
	static inline R and_(R a, R b) { return _mm_and_si128(a, b); }
	static inline R or_(R a, R b) { return _mm_or_si128(a, b); }
	static inline R andnot(R a, R b) { return _mm_andnot_si128(a, b); }
	// mask ? a : b, bit by bit.
	static inline R select(R mask, R a, R b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
	static inline R reverse(R v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3)); }
};

} // namespace

template<>
void BlendBlit::blitT<BlendBlitImpl_SSE2>(Args &args, const TSpriteBlendMode &blendMode, const AlphaType &alphaType) {
	dispatchBlend<VectorRows<SSE2>>(args, blendMode, alphaType);
}

} // namespace Graphics

#endif

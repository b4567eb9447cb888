#ifndef GRAPHICS_BLIT_BLEND_VECTOR_H
#define GRAPHICS_BLIT_BLEND_VECTOR_H

// The blend equations over groups of pixels, for an instruction set described by V (see
// blend_blit_sse2.cpp). Each product is formed exactly in 16-bit lanes, taking the high
// half where a wider product is shifted by 16 or 24, so every lane gives the bytes of the
// one-pixel equations in blend_ops.h. Pixels that must stay as they were keep their
// destination value through a per-lane select.

#include "graphics/blit/blend_ops.h"

#include <cstring>

namespace Graphics {
namespace {

// The colour in 16-bit lanes, once per blit.
template<class V>
struct VecColor {
	typename V::R m16;   // the colour's bytes widened, in every pixel's lanes
	typename V::R mA16;  // the colour's alpha in every lane
	typename V::R alpha; // 0xFF in each pixel's alpha byte
	explicit VecColor(uint32 color)
	    : m16(V::lo(V::set32(color))), mA16(V::set16((uint16)(color & 0xFF))), alpha(V::set32(0xFF)) {}
};

template<class V, class Op>
struct VecOp;

template<class V, bool OnOff>
struct VecOp<V, OpCopy<OnOff>> {
	typedef typename V::R R;
	static inline R group(R d, R s, const VecColor<V> &c) {
		const R copied = V::or_(s, c.alpha);
		if (!OnOff)
			return copied;
		return V::select(V::cmpeq32(V::and_(s, c.alpha), V::zero()), d, copied);
	}
};

// The effective alpha of each pixel, broadcast over its lanes.
template<class V, bool AM>
inline typename V::R effectiveAlpha(typename V::R sA, const VecColor<V> &c) {
	return AM ? V::shr8(V::mullo(sA, c.mA16)) : sA;
}

// Byte mask of the pixels whose effective alpha is 0.
template<class V>
inline typename V::R zeroAlphaMask(typename V::R caLo, typename V::R caHi) {
	return V::packs(V::cmpeq16(caLo, V::zero()), V::cmpeq16(caHi, V::zero()));
}

template<class V, bool CM, bool AM>
struct VecOp<V, OpNormal<CM, AM>> {
	typedef typename V::R R;
	static inline R half(R S, R D, R ca, const VecColor<V> &c) {
		const R inv = V::sub16(V::set16(255), ca);
		R out;
		if (CM) {
			const R sm = V::mullo(S, c.m16);
			out = V::add16(V::mulhi(sm, ca), V::shr8(V::mullo(D, inv)));
			if (!AM)
				out = V::select(V::cmpeq16(ca, V::set16(255)), V::shr8(sm), out);
		} else {
			out = V::shr8(V::add16(V::mullo(D, inv), V::mullo(S, ca)));
			if (!AM)
				out = V::select(V::cmpeq16(ca, V::set16(255)), S, out);
		}
		return out;
	}
	static inline R group(R d, R s, const VecColor<V> &c) {
		const R sLo = V::lo(s), sHi = V::hi(s);
		const R caLo = effectiveAlpha<V, AM>(V::alpha16(sLo), c), caHi = effectiveAlpha<V, AM>(V::alpha16(sHi), c);
		const R out = V::or_(V::pack(half(sLo, V::lo(d), caLo, c), half(sHi, V::hi(d), caHi, c)), c.alpha);
		return V::select(zeroAlphaMask<V>(caLo, caHi), d, out);
	}
};

// The weighted source term of ADD and MUL in 16-bit lanes.
template<class V, bool CM, bool AM>
inline typename V::R weightedHalf(typename V::R S, typename V::R ca, const VecColor<V> &c) {
	typedef typename V::R R;
	R t;
	if (CM) {
		const R sm = V::mullo(S, c.m16);
		t = V::mulhi(sm, ca);
		if (!AM)
			t = V::select(V::cmpeq16(ca, V::set16(255)), V::shr8(sm), t);
	} else {
		t = V::shr8(V::mullo(S, ca));
		if (!AM)
			t = V::select(V::cmpeq16(ca, V::set16(255)), S, t);
	}
	return t;
}

template<class V, bool CM, bool AM>
struct VecOp<V, OpWeighted<CM, AM, AddCombine>> {
	typedef typename V::R R;
	static inline R group(R d, R s, const VecColor<V> &c) {
		const R sLo = V::lo(s), sHi = V::hi(s);
		const R caLo = effectiveAlpha<V, AM>(V::alpha16(sLo), c), caHi = effectiveAlpha<V, AM>(V::alpha16(sHi), c);
		const R t = V::pack(weightedHalf<V, CM, AM>(sLo, caLo, c), weightedHalf<V, CM, AM>(sHi, caHi, c));
		// An effective alpha of 0 adds 0; the alpha byte adds nothing.
		return V::add8(d, V::andnot(c.alpha, t));
	}
};

template<class V, bool CM, bool AM>
struct VecOp<V, OpWeighted<CM, AM, MulCombine>> {
	typedef typename V::R R;
	static inline R group(R d, R s, const VecColor<V> &c) {
		const R sLo = V::lo(s), sHi = V::hi(s);
		const R caLo = effectiveAlpha<V, AM>(V::alpha16(sLo), c), caHi = effectiveAlpha<V, AM>(V::alpha16(sHi), c);
		const R outLo = V::shr8(V::mullo(weightedHalf<V, CM, AM>(sLo, caLo, c), V::lo(d)));
		const R outHi = V::shr8(V::mullo(weightedHalf<V, CM, AM>(sHi, caHi, c), V::hi(d)));
		const R out = V::select(c.alpha, d, V::pack(outLo, outHi));
		return V::select(zeroAlphaMask<V>(caLo, caHi), d, out);
	}
};

template<class V, bool CM>
struct VecOp<V, OpSub<CM>> {
	typedef typename V::R R;
	static inline R half(R S, R D, const VecColor<V> &c) {
		const R sA = V::alpha16(S);
		const R opaque = V::cmpeq16(sA, V::set16(255));
		R u;
		if (CM) {
			const R sm = V::mullo(S, c.m16);
			// (S M D sA) >> 24 is the high half of the 32-bit product (S M)(D sA), shifted by 8.
			u = V::select(opaque, V::mulhi(sm, D), V::shr8(V::mulhi(sm, V::mullo(D, sA))));
		} else {
			const R sd = V::mullo(S, D);
			u = V::select(opaque, V::shr8(sd), V::mulhi(sd, sA));
		}
		// A source alpha of 0 gives u = 0, so those pixels keep their colour.
		return V::subs16(D, u);
	}
	static inline R group(R d, R s, const VecColor<V> &c) {
		return V::or_(V::pack(half(V::lo(s), V::lo(d), c), half(V::hi(s), V::hi(d), c)), c.alpha);
	}
};

template<class V>
inline typename V::R loadPixels(const byte *p) {
	typename V::R r;
	memcpy(&r, p, sizeof(r));
	return r;
}

template<class V>
inline void storePixels(byte *p, typename V::R r) {
	memcpy(p, &r, sizeof(r));
}

// Rows in groups of V::kPixels, the rest of each row one pixel at a time.
template<class V>
struct VectorRows {
	typedef typename V::R R;
	static const uint32 N = V::kPixels;

	template<class Op>
	static void run(BlendBlit::Args &a) {
		if (a.stepX == 256 && a.stepY == 256) {
			if (a.srcPixelStep < 0)
				unscaled<Op, true>(a);
			else
				unscaled<Op, false>(a);
		} else {
			scaled<Op>(a);
		}
	}

	template<class Op, bool Mirrored>
	static void unscaled(BlendBlit::Args &a) {
		const BlendColor m(a.color);
		const VecColor<V> c(a.color);
		for (uint32 y = 0; y < a.height; ++y) {
			const byte *s = a.srcPixels;
			byte *d = a.dstPixels;
			uint32 x = 0;
			for (; x + N <= a.width; x += N) {
				// Mirrored, the group's pixels end at the current one and come in reverse.
				const R src = Mirrored ? V::reverse(loadPixels<V>(s - (ptrdiff_t)(x + N - 1) * 4))
				                       : loadPixels<V>(s + (ptrdiff_t)x * 4);
				storePixels<V>(d + x * 4, VecOp<V, Op>::group(loadPixels<V>(d + x * 4), src, c));
			}
			for (; x < a.width; ++x)
				Op::pixel(d + x * 4, s + (ptrdiff_t)x * a.srcPixelStep, m);
			a.srcPixels += a.srcRowStep;
			a.dstPixels += a.dstPitch;
		}
	}

	template<class Op>
	static void scaled(BlendBlit::Args &a) {
		const BlendColor m(a.color);
		const VecColor<V> c(a.color);
		for (uint32 y = 0; y < a.height; ++y) {
			const byte *row = a.srcPixels + (ptrdiff_t)(((int64)a.fracY + (int64)y * a.stepY) / 256) * a.srcRowStep;
			byte *d = a.dstPixels;
			int64 pos = a.fracX;
			uint32 x = 0;
			for (; x + N <= a.width; x += N) {
				uint32 lanes[N];
				for (uint32 i = 0; i < N; ++i, pos += a.stepX)
					memcpy(&lanes[i], row + (ptrdiff_t)(pos / 256) * a.srcPixelStep, 4);
				const R src = loadPixels<V>((const byte *)lanes);
				storePixels<V>(d + x * 4, VecOp<V, Op>::group(loadPixels<V>(d + x * 4), src, c));
			}
			for (; x < a.width; ++x, pos += a.stepX)
				Op::pixel(d + x * 4, row + (ptrdiff_t)(pos / 256) * a.srcPixelStep, m);
			a.dstPixels += a.dstPitch;
		}
	}
};

} // namespace
} // namespace Graphics

#endif

#ifndef GRAPHICS_BLIT_BLEND_OPS_H
#define GRAPHICS_BLIT_BLEND_OPS_H

// The per-pixel equations of the blend blitter and the choice of loop, shared by its
// implementations. Everything here has internal linkage on purpose: the vector files are
// built for their own instruction sets, and no copy of a function compiled there may stand
// in for the baseline one elsewhere.

#include "graphics/blit/blend_blit.h"

#include <cassert>

namespace Graphics {
namespace {

// The modulation colour by byte position, as the pixels hold it: 0 alpha, 1 blue, 2 green, 3 red.
struct BlendColor {
	uint32 c[4];
	explicit BlendColor(uint32 color) {
		for (int i = 0; i < 4; ++i)
			c[i] = (color >> (8 * i)) & 0xFF;
	}
};

// Each op: pixel() blends one source pixel into one destination pixel. CM is colour
// modulation, AM alpha modulation. The opaque case (no alpha modulation, source alpha 255)
// has its own exact form in every mode.

template<bool OnOff>
struct OpCopy {
	static inline void pixel(byte *d, const byte *s, const BlendColor &) {
		if (OnOff && s[0] == 0)
			return;
		d[0] = 255;
		d[1] = s[1];
		d[2] = s[2];
		d[3] = s[3];
	}
};

template<bool CM, bool AM>
struct OpNormal {
	static inline void pixel(byte *d, const byte *s, const BlendColor &m) {
		const uint32 sA = s[0];
		const uint32 ca = AM ? (sA * m.c[0]) >> 8 : sA;
		if (ca == 0)
			return;
		if (!AM && sA == 255) {
			for (int i = 1; i < 4; ++i)
				d[i] = (byte)(CM ? (s[i] * m.c[i]) >> 8 : s[i]);
		} else {
			for (int i = 1; i < 4; ++i) {
				const uint32 S = s[i], D = d[i];
				d[i] =
				    (byte)(CM ? ((S * m.c[i] * ca) >> 16) + ((D * (255 - ca)) >> 8) : (D * (255 - ca) + S * ca) >> 8);
			}
		}
		d[0] = 255;
	}
};

// ADD and MUL: the weighted source term t of each channel, combined with the destination;
// pixels of effective alpha 0 stay as they were, and so does the destination alpha.
template<bool CM, bool AM, class Combine>
struct OpWeighted {
	static inline void pixel(byte *d, const byte *s, const BlendColor &m) {
		const uint32 sA = s[0];
		const uint32 ca = AM ? (sA * m.c[0]) >> 8 : sA;
		if (ca == 0)
			return;
		const bool opaque = !AM && sA == 255;
		for (int i = 1; i < 4; ++i) {
			const uint32 S = s[i];
			const uint32 t = opaque ? (CM ? (S * m.c[i]) >> 8 : S) : (CM ? (S * m.c[i] * ca) >> 16 : (S * ca) >> 8);
			d[i] = (byte)Combine::apply(d[i], t);
		}
	}
};

struct AddCombine {
	static inline uint32 apply(uint32 D, uint32 t) { return (D + t) & 0xFF; }
};

struct MulCombine {
	static inline uint32 apply(uint32 D, uint32 t) { return (t * D) >> 8; }
};

template<bool CM, bool AM>
using OpAdd = OpWeighted<CM, AM, AddCombine>;
template<bool CM, bool AM>
using OpMul = OpWeighted<CM, AM, MulCombine>;

// SUB ignores the colour's alpha and makes every pixel of the area opaque.
template<bool CM>
struct OpSub {
	static inline void pixel(byte *d, const byte *s, const BlendColor &m) {
		const uint32 sA = s[0];
		d[0] = 255;
		if (sA == 0)
			return;
		for (int i = 1; i < 4; ++i) {
			const uint32 S = s[i], D = d[i];
			uint32 u;
			if (sA == 255)
				u = CM ? (S * m.c[i] * D) >> 16 : (S * D) >> 8;
			else
				u = CM ? (S * m.c[i] * D * sA) >> 24 : (S * D * sA) >> 16;
			d[i] = (byte)(D > u ? D - u : 0);
		}
	}
};

// The plain loops, one pixel at a time.
struct ReferenceRows {
	template<class Op>
	static void run(BlendBlit::Args &a) {
		const BlendColor m(a.color);
		if (a.stepX == 256 && a.stepY == 256) {
			for (uint32 y = 0; y < a.height; ++y) {
				const byte *s = a.srcPixels;
				byte *d = a.dstPixels;
				for (uint32 x = 0; x < a.width; ++x, s += a.srcPixelStep, d += 4)
					Op::pixel(d, s, m);
				a.srcPixels += a.srcRowStep;
				a.dstPixels += a.dstPitch;
			}
			return;
		}
		for (uint32 y = 0; y < a.height; ++y) {
			const byte *row = a.srcPixels + (ptrdiff_t)(((int64)a.fracY + (int64)y * a.stepY) / 256) * a.srcRowStep;
			byte *d = a.dstPixels;
			int64 pos = a.fracX;
			for (uint32 x = 0; x < a.width; ++x, pos += a.stepX, d += 4)
				Op::pixel(d, row + (ptrdiff_t)(pos / 256) * a.srcPixelStep, m);
			a.dstPixels += a.dstPitch;
		}
	}
};

// The same choice of loop in every implementation; Rows runs the chosen op over the area.
template<class Rows>
void dispatchBlend(BlendBlit::Args &a, const TSpriteBlendMode &blendMode, const AlphaType &alphaType) {
	if (blendMode == BLEND_NORMAL && a.color == 0xFFFFFFFF && alphaType == ALPHA_OPAQUE) {
		Rows::template run<OpCopy<false>>(a);
		return;
	}
	if (blendMode == BLEND_NORMAL && a.color == 0xFFFFFFFF && alphaType == ALPHA_ON_OFF) {
		Rows::template run<OpCopy<true>>(a);
		return;
	}
	const bool cm = a.colorModulated, am = a.alphaModulated;
	switch (blendMode) {
		case BLEND_NORMAL:
			if (cm)
				am ? Rows::template run<OpNormal<true, true>>(a) : Rows::template run<OpNormal<true, false>>(a);
			else
				am ? Rows::template run<OpNormal<false, true>>(a) : Rows::template run<OpNormal<false, false>>(a);
			return;
		case BLEND_ADD:
			if (cm)
				am ? Rows::template run<OpAdd<true, true>>(a) : Rows::template run<OpAdd<true, false>>(a);
			else
				am ? Rows::template run<OpAdd<false, true>>(a) : Rows::template run<OpAdd<false, false>>(a);
			return;
		case BLEND_SUB:
			cm ? Rows::template run<OpSub<true>>(a) : Rows::template run<OpSub<false>>(a);
			return;
		case BLEND_MUL:
			if (cm)
				am ? Rows::template run<OpMul<true, true>>(a) : Rows::template run<OpMul<true, false>>(a);
			else
				am ? Rows::template run<OpMul<false, true>>(a) : Rows::template run<OpMul<false, false>>(a);
			return;
		default:
			// A mode outside the four is the caller's error.
			assert(blendMode == BLEND_NORMAL);
			return;
	}
}

} // namespace
} // namespace Graphics

#endif

/*
 * Blends rectangles of 4-byte pixels, or one constant colour, into a destination buffer. Each
 * entry point leaves empty rectangles alone, packs its parameters into an Args and calls through
 * an atomic function pointer that the first call fills in. Flipping is settled while packing, by
 * starting at the far edge of the source with negative steps. Nothing is clipped here, so the
 * rectangle must lie inside the buffer.
 */
#include "graphics/blit/blend_blit.h"

#include "common/system.h"
#include "graphics/blit/blend_ops.h"

namespace Graphics {

std::atomic<BlendBlit::BlitFunc> BlendBlit::activeBlitter(nullptr);
std::atomic<BlendBlit::FillFunc> BlendBlit::activeFiller(nullptr);

template<>
void BlendBlit::blitT<BlendBlitImpl_Default>(Args &args, const TSpriteBlendMode &blendMode,
                                             const AlphaType &alphaType) {
	dispatchBlend<ReferenceRows>(args, blendMode, alphaType);
}

namespace {

// Every value the pointer takes on the way is a whole implementation, so a blit racing with
// the first one at worst runs the reference.
BlendBlit::BlitFunc chooseBlitter() {
	BlendBlit::BlitFunc chosen = &BlendBlit::blitT<BlendBlitImpl_Default>;
	BlendBlit::activeBlitter.store(chosen);
#if VANTREL_BLEND_VECTOR
	if (g_system && g_system->hasFeature(OSystem::kFeatureCpuSSE2)) {
		chosen = &BlendBlit::blitT<BlendBlitImpl_SSE2>;
		BlendBlit::activeBlitter.store(chosen);
	}
	// Tested last so that AVX2 wins over SSE2. The choice sticks: if g_system is still null at the
	// first blit, later blits keep the reference.
	if (g_system && g_system->hasFeature(OSystem::kFeatureCpuAVX2)) {
		chosen = &BlendBlit::blitT<BlendBlitImpl_AVX2>;
		BlendBlit::activeBlitter.store(chosen);
	}
#endif
	return chosen;
}

BlendBlit::Args makeArgs(uint32 color) {
	BlendBlit::Args a;
	// The low byte of the colour is alpha, the upper three the channels: 0xFFFFFF80 modulates
	// alpha only.
	a.colorModulated = (color & 0xFFFFFF00) != 0xFFFFFF00;
	a.alphaModulated = (color & 0xFF) != 0xFF;
	a.startColumn = 0;
	a.startRow = 0;
	a.srcPixelStep = 4;
	a.srcRowStep = 0;
	a.srcPixels = nullptr;
	a.dstPixels = nullptr;
	a.stepX = a.stepY = a.fracX = a.fracY = 0;
	a.dstPitch = 0;
	a.width = a.height = 0;
	a.color = color;
	a.flip = 0;
	return a;
}

} // namespace

BlendBlit::Args BlendBlit::makeBlitArgs(byte *dst, const byte *src, uint32 dstPitch, uint32 srcPitch, int32 posX,
                                        int32 posY, uint32 width, uint32 height, int32 stepX, int32 stepY, int32 fracX,
                                        int32 fracY, uint32 color, uint32 flip) {
	Args a = makeArgs(color);
	a.srcRowStep = (int32)srcPitch;
	a.srcPixels = src;
	a.stepX = stepX;
	a.stepY = stepY;
	a.fracX = fracX;
	a.fracY = fracY;
	a.dstPitch = dstPitch;
	a.width = width;
	a.height = height;
	a.flip = flip;
	const bool scaled = stepX != 256 || stepY != 256;
	if (flip & kFlipHorizontal) {
		a.srcPixelStep = -4;
		// Steps are in 1/256 of a source pixel: width 10 at stepX 128 starts at column 9 * 128 /
		// 256 = 4. The product is taken in 64 bits so that it cannot overflow.
		a.startColumn = scaled ? (int32)(((int64)width - 1) * stepX / 256) : (int32)width - 1;
		a.srcPixels += (ptrdiff_t)a.startColumn * 4;
	}
	if (flip & kFlipVertical) {
		a.srcRowStep = -(int32)srcPitch;
		a.startRow = scaled ? (int32)(((int64)height - 1) * stepY / 256) : (int32)height - 1;
		a.srcPixels += (ptrdiff_t)a.startRow * srcPitch;
	}
	a.dstPixels = dst + (ptrdiff_t)posY * dstPitch + (ptrdiff_t)posX * 4;
	return a;
}

void BlendBlit::blitPixels(byte *dst, const byte *src, uint32 dstPitch, uint32 srcPitch, int32 posX, int32 posY,
                           uint32 width, uint32 height, int32 stepX, int32 stepY, int32 fracX, int32 fracY,
                           uint32 color, uint32 flip, TSpriteBlendMode blendMode, AlphaType alphaType) {
	// An empty rectangle must stop here, as a flip would start it at row or column -1.
	if (width == 0 || height == 0)
		return;
	BlitFunc blitter = activeBlitter.load();
	if (!blitter)
		blitter = chooseBlitter();
	Args a =
	    makeBlitArgs(dst, src, dstPitch, srcPitch, posX, posY, width, height, stepX, stepY, fracX, fracY, color, flip);
	blitter(a, blendMode, alphaType);
}

void BlendBlit::fillPixels(byte *dst, uint32 dstPitch, uint32 width, uint32 height, uint32 color,
                           TSpriteBlendMode blendMode) {
	if (width == 0 || height == 0)
		return;
	FillFunc filler = activeFiller.load();
	if (!filler) {
		filler = &fillT<BlendBlitImpl_Default>;
		activeFiller.store(filler);
	}
	Args a = makeArgs(color);
	a.dstPixels = dst;
	a.dstPitch = dstPitch;
	a.width = width;
	a.height = height;
	filler(a, blendMode);
}

namespace {

// Moves a.dstPixels down as it goes, so an Args serves for one fill only.
template<class Pixel>
void fillRows(BlendBlit::Args &a, Pixel pixel) {
	for (uint32 y = 0; y < a.height; ++y, a.dstPixels += a.dstPitch) {
		byte *d = a.dstPixels;
		for (uint32 x = 0; x < a.width; ++x, d += 4)
			pixel(d);
	}
}

} // namespace

template<>
void BlendBlit::fillT<BlendBlitImpl_Default>(Args &a, const TSpriteBlendMode &blendMode) {
	const BlendColor k(a.color);
	const uint32 A = k.c[0];
	const bool white = (a.color & 0xFFFFFF00) == 0xFFFFFF00;
	// The term ADD adds and MUL multiplies by, per channel.
	uint32 v[4];
	// Alpha 128 turns a channel of 200 into 100. White takes alpha itself, 128, where the shift
	// would give 127.
	for (int i = 1; i < 4; ++i)
		v[i] = A == 255 ? k.c[i] : white ? A : (k.c[i] * A) >> 8;

	switch (blendMode) {
		case BLEND_NORMAL:
			// At alpha 128 over a destination of 100, white gives (12700 + 32640) >> 8 = 177, and
			// a channel of 200 gives 99 + 49 = 148.
			fillRows(a, [&](byte *d) {
				for (int i = 1; i < 4; ++i)
					d[i] = (byte)(white ? (d[i] * (255 - A) + 255 * A) >> 8
					                    : ((k.c[i] * A * 255) >> 16) + ((d[i] * (255 - A)) >> 8));
				d[0] = 255;
			});
			return;
		case BLEND_ADD:
			// The sum wraps: 200 + 100 gives 44. The destination's alpha byte is left as it was.
			fillRows(a, [&](byte *d) {
				for (int i = 1; i < 4; ++i)
					d[i] = (byte)((d[i] + v[i]) & 0xFF);
			});
			return;
		case BLEND_SUB:
			// The fill's alpha plays no part. White is set to 0 outright, since the shift would
			// leave 200 - 199 = 1.
			fillRows(a, [&](byte *d) {
				for (int i = 1; i < 4; ++i)
					d[i] = (byte)(white ? 0 : d[i] - ((d[i] * k.c[i]) >> 8));
				d[0] = 255;
			});
			return;
		case BLEND_MUL:
			// Opaque white must leave the pixels alone, but the shift would turn 200 into 199;
			// alpha 0 would turn them black.
			if ((white && A == 255) || A == 0)
				return;
			fillRows(a, [&](byte *d) {
				for (int i = 1; i < 4; ++i)
					d[i] = (byte)((d[i] * v[i]) >> 8);
			});
			return;
		default:
			assert(blendMode == BLEND_NORMAL);
			return;
	}
}

} // namespace Graphics

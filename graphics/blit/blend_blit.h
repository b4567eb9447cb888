#ifndef GRAPHICS_BLIT_BLEND_BLIT_H
#define GRAPHICS_BLIT_BLEND_BLIT_H

// The blend blitter: draws RGBA32 pixels (R << 24 | G << 16 | B << 8 | A, so byte 0 of a
// pixel is alpha) onto RGBA32 pixels in one of four blend modes, with an optional modulation
// colour (0xFFFFFFFF for none), nearest-neighbour scaling in 1/256-pixel steps and mirroring;
// and blends a solid colour into a rectangle. Integer arithmetic throughout: shifts by 8
// stand in for divisions by 255.
//
// Neither entry clips or checks formats: the caller passes a destination area inside the
// destination buffer and a source geometry whose every read lies inside the source.
//
// The blit runs one of three implementations, chosen on first use from the processor's
// features: AVX2, then SSE2, then the plain reference. All three give the same bytes.

#include "common/types.h"
#include "graphics/surface.h"

#include <atomic>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VANTREL_BLEND_VECTOR 1
#else
#define VANTREL_BLEND_VECTOR 0
#endif

namespace Graphics {

enum TSpriteBlendMode : int {
	BLEND_NORMAL = 0, // alpha blending; every written pixel becomes opaque
	BLEND_ADD = 1,    // adds the weighted source, wrapping modulo 256 per channel
	BLEND_SUB = 2,    // darkens the destination by the product of source and destination
	BLEND_MUL = 3     // multiplies the destination by the weighted source
};

// Tags of the three implementations.
struct BlendBlitImpl_Default {};
struct BlendBlitImpl_SSE2 {};
struct BlendBlitImpl_AVX2 {};

class BlendBlit {
public:
	// One call's scratch record; the implementations advance the pixel pointers in it.
	struct Args {
		bool colorModulated; // red, green or blue of the colour below 255
		bool alphaModulated; // the colour's alpha below 255
		int32 startColumn;   // where a horizontally mirrored row starts in the source
		int32 startRow;      // where a vertically mirrored blit starts in the source
		int32 srcPixelStep;  // +4, or -4 mirrored horizontally
		int32 srcRowStep;    // the source pitch, negated mirrored vertically
		const byte *srcPixels;
		byte *dstPixels;
		int32 stepX, stepY; // source advance per destination pixel, in 1/256 pixel
		int32 fracX, fracY; // source position of the first destination pixel, in 1/256 pixel
		uint32 dstPitch;
		uint32 width, height;
		uint32 color; // modulation colour, or the fill colour
		uint32 flip;  // kFlipHorizontal | kFlipVertical
	};

	typedef void (*BlitFunc)(Args &, const TSpriteBlendMode &, const AlphaType &);
	typedef void (*FillFunc)(Args &, const TSpriteBlendMode &);

	// src is the source area's top-left pixel before mirroring; the area is drawn at
	// (posX, posY) of dst, width x height destination pixels. Steps of 256 are unscaled.
	// alphaType matters only to BLEND_NORMAL without modulation: ALPHA_OPAQUE and
	// ALPHA_ON_OFF then copy pixels (made opaque; ALPHA_ON_OFF leaves out alpha 0).
	static void blitPixels(byte *dst, const byte *src, uint32 dstPitch, uint32 srcPitch, int32 posX, int32 posY,
	                       uint32 width, uint32 height, int32 stepX, int32 stepY, int32 fracX, int32 fracY,
	                       uint32 color, uint32 flip, TSpriteBlendMode blendMode, AlphaType alphaType);
	// Blends the colour into width x height pixels from dst.
	static void fillPixels(byte *dst, uint32 dstPitch, uint32 width, uint32 height, uint32 color,
	                       TSpriteBlendMode blendMode);

	// The record blitPixels hands to the implementation, mirroring applied.
	static Args makeBlitArgs(byte *dst, const byte *src, uint32 dstPitch, uint32 srcPitch, int32 posX, int32 posY,
	                         uint32 width, uint32 height, int32 stepX, int32 stepY, int32 fracX, int32 fracY,
	                         uint32 color, uint32 flip);

	// Each implementation's loops, for the entries and for tests that call one directly.
	// The vector forms exist where VANTREL_BLEND_VECTOR is 1 and may run only on a processor
	// with the instruction set.
	template<class Impl>
	static void blitT(Args &args, const TSpriteBlendMode &blendMode, const AlphaType &alphaType);
	template<class Impl>
	static void fillT(Args &args, const TSpriteBlendMode &blendMode);

	// The implementations in use, chosen on the first non-empty call and kept for the run.
	static std::atomic<BlitFunc> activeBlitter;
	static std::atomic<FillFunc> activeFiller;
};

template<>
void BlendBlit::blitT<BlendBlitImpl_Default>(Args &, const TSpriteBlendMode &, const AlphaType &);
template<>
void BlendBlit::fillT<BlendBlitImpl_Default>(Args &, const TSpriteBlendMode &);
#if VANTREL_BLEND_VECTOR
template<>
void BlendBlit::blitT<BlendBlitImpl_SSE2>(Args &, const TSpriteBlendMode &, const AlphaType &);
template<>
void BlendBlit::blitT<BlendBlitImpl_AVX2>(Args &, const TSpriteBlendMode &, const AlphaType &);
#endif

} // namespace Graphics

#endif

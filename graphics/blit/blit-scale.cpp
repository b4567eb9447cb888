// Nearest and bilinear scaling, and rotation with zoom, between two buffers of one format.
// Positions are 16.16 fixed point; only the per-call set-up uses floating point.

#include "graphics/blit.h"

#include "graphics/blit/cpu_features.h"
#include "graphics/blit/pixel_access.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Graphics {

using PixelAccess::load;
using PixelAccess::store;

namespace {

// Source positions advance by whole steps from 0 and the upper 16 bits pick the pixel. With 2
// source rows and 4 destination rows stepY is 32768, so posY runs 0, 32768, 65536, 98304 and picks
// rows 0, 0, 1, 1. Flipping changes only where a pixel is written, so a mirrored result holds the
// same samples in reverse order.
template<int Bpp>
VANTREL_ALWAYS_INLINE void scaleNearestBody(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint dstW,
                                            uint dstH, uint stepX, uint stepY, byte flip) {
	const bool mirrorX = flip & kFlipHorizontal;
	const bool mirrorY = flip & kFlipVertical;
	const size_t rowBytes = (size_t)dstW * Bpp;
	// Points at the last destination row that was really sampled. It starts null so that the first
	// row is never taken for a repeat of source row 0.
	const byte *previous = nullptr;
	uint32 previousRow = 0;
	uint32 posY = 0;
	for (uint i = 0; i < dstH; ++i, posY += stepY) {
		const uint row = mirrorY ? dstH - 1 - i : i;
		byte *d = dst + (size_t)row * dstPitch;
		// An upscaled source row is drawn once and then copied.
		if (previous && (posY >> 16) == previousRow) {
			memcpy(d, previous, rowBytes);
			continue;
		}
		previous = d;
		previousRow = posY >> 16;
		const byte *s = src + (size_t)(posY >> 16) * srcPitch;
		uint32 posX = 0;
		if (mirrorX) {
			// The source still runs left to right while the destination fills from the right.
			// Testing j before the decrement ends the loop at 0 without an unsigned wrap spoiling
			// the index.
			for (uint j = dstW; j-- > 0; posX += stepX)
				memcpy(d + (size_t)j * Bpp, s + (size_t)(posX >> 16) * Bpp, Bpp);
		} else {
			for (uint j = 0; j < dstW; ++j, posX += stepX)
				memcpy(d + (size_t)j * Bpp, s + (size_t)(posX >> 16) * Bpp, Bpp);
		}
	}
}

template<int Bpp>
void scaleNearestPlain(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint dstW, uint dstH, uint stepX,
                       uint stepY, byte flip) {
	scaleNearestBody<Bpp>(dst, src, dstPitch, srcPitch, dstW, dstH, stepX, stepY, flip);
}

#if VANTREL_BLIT_AVX2
// Same body as the plain form, instantiated inside a function that carries the AVX2 target. It may
// be entered only after useAvx2() has said yes, which scaleNearest checks on each call.
template<int Bpp>
VANTREL_TARGET_AVX2 void scaleNearestAvx2(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint dstW,
                                          uint dstH, uint stepX, uint stepY, byte flip) {
	scaleNearestBody<Bpp>(dst, src, dstPitch, srcPitch, dstW, dstH, stepX, stepY, flip);
}
#endif

template<int Bpp>
void scaleNearest(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint dstW, uint dstH, uint stepX,
                  uint stepY, byte flip) {
#if VANTREL_BLIT_AVX2
	if (Internal::useAvx2()) {
		scaleNearestAvx2<Bpp>(dst, src, dstPitch, srcPitch, dstW, dstH, stepX, stepY, flip);
		return;
	}
#endif
	scaleNearestPlain<Bpp>(dst, src, dstPitch, srcPitch, dstW, dstH, stepX, stepY, flip);
}

// Channels of one pixel as 8-bit values, in the order a, r, g, b.
struct Channels {
	int c[4];
};

// How each format is split into channels and put back together for interpolation.
struct LayoutARGB8888 {
	static const int kBpp = 4;
	static Channels unpack(uint32 p, const PixelFormat &) {
		return {{(int)(p >> 24), (int)((p >> 16) & 0xFF), (int)((p >> 8) & 0xFF), (int)(p & 0xFF)}};
	}
	static uint32 pack(const Channels &ch, const PixelFormat &) {
		return (uint32)ch.c[0] << 24 | (uint32)ch.c[1] << 16 | (uint32)ch.c[2] << 8 | (uint32)ch.c[3];
	}
};

// The unused top byte is read as 0 and written as 0, whatever the source held there.
struct LayoutXRGB8888 {
	static const int kBpp = 4;
	static Channels unpack(uint32 p, const PixelFormat &) {
		return {{0, (int)((p >> 16) & 0xFF), (int)((p >> 8) & 0xFF), (int)(p & 0xFF)}};
	}
	static uint32 pack(const Channels &ch, const PixelFormat &) {
		return (uint32)ch.c[1] << 16 | (uint32)ch.c[2] << 8 | (uint32)ch.c[3];
	}
};

// The 16-bit layouts widen by plain shifts, without repeating bits.
struct LayoutRGB565 {
	static const int kBpp = 2;
	// A 5-bit 31 becomes 248 and a 6-bit 63 becomes 252, not 255. pack shifts the same amounts
	// back down, so a pixel that is not blended returns unchanged.
	static Channels unpack(uint32 p, const PixelFormat &) {
		return {{0, (int)(((p >> 11) & 0x1F) << 3), (int)(((p >> 5) & 0x3F) << 2), (int)((p & 0x1F) << 3)}};
	}
	static uint32 pack(const Channels &ch, const PixelFormat &) {
		return (uint32)(ch.c[1] >> 3) << 11 | (uint32)(ch.c[2] >> 2) << 5 | (uint32)(ch.c[3] >> 3);
	}
};

// Bit 15 belongs to no channel here: unpack ignores it and pack leaves it 0.
struct LayoutRGB555 {
	static const int kBpp = 2;
	static Channels unpack(uint32 p, const PixelFormat &) {
		return {{0, (int)(((p >> 10) & 0x1F) << 3), (int)(((p >> 5) & 0x1F) << 3), (int)((p & 0x1F) << 3)}};
	}
	static uint32 pack(const Channels &ch, const PixelFormat &) {
		return (uint32)(ch.c[1] >> 3) << 10 | (uint32)(ch.c[2] >> 3) << 5 | (uint32)(ch.c[3] >> 3);
	}
};

// Fallback for formats without a layout of their own. It asks the PixelFormat for every pixel,
// which is why all layouts take a format argument, even those that ignore it.
template<int Bpp>
struct LayoutGeneric {
	static const int kBpp = Bpp;
	static Channels unpack(uint32 p, const PixelFormat &fmt) {
		uint8 a, r, g, b;
		fmt.colorToARGB(p, a, r, g, b);
		return {{a, r, g, b}};
	}
	static uint32 pack(const Channels &ch, const PixelFormat &fmt) {
		return fmt.ARGBToColor((uint8)ch.c[0], (uint8)ch.c[1], (uint8)ch.c[2], (uint8)ch.c[3]);
	}
};

// The four-pixel interpolation shared by the bilinear scaler and the filtered rotation.
template<class Layout>
uint32 interpolate(uint32 p00, uint32 p01, uint32 p10, uint32 p11, int fx, int fy, const PixelFormat &fmt) {
	// fx and fy are fractions from 0 to 65535 of the way to the right and the lower neighbour. Two
	// horizontal blends come first, then one vertical blend between their results.
	const Channels c00 = Layout::unpack(p00, fmt), c01 = Layout::unpack(p01, fmt);
	const Channels c10 = Layout::unpack(p10, fmt), c11 = Layout::unpack(p11, fmt);
	Channels out;
	for (int k = 0; k < 4; ++k) {
		// The shift rounds towards the lower value, also for a negative difference: 100 to 200 at
		// fx 32768 gives 150, and 0 to 255 at fx 65535 gives 254. The result stays between the two
		// inputs, so the cast to 8 bits loses nothing, and the product fits an int.
		const int top = (uint8)(c00.c[k] + (((c01.c[k] - c00.c[k]) * fx) >> 16));
		const int bottom = (uint8)(c10.c[k] + (((c11.c[k] - c10.c[k]) * fx) >> 16));
		out.c[k] = (uint8)(top + (((bottom - top) * fy) >> 16));
	}
	return Layout::pack(out, fmt);
}

// sax and say hold one 16.16 source position per destination column and row. Unlike the nearest
// scaler, a flip here mirrors the source index and leaves the destination order alone.
template<class Layout>
void scaleBilinear(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint dstW, uint dstH, uint srcW, uint srcH,
                   const PixelFormat &fmt, byte flip, const int64 *sax, const int64 *say) {
	const int bpp = Layout::kBpp;
	const bool mirrorX = flip & kFlipHorizontal;
	const bool mirrorY = flip & kFlipVertical;
	for (uint i = 0; i < dstH; ++i) {
		const uint iy = (uint)(say[i] >> 16);
		const int fy = (int)(say[i] & 0xFFFF);
		const uint row0 = mirrorY ? srcH - 1 - iy : iy;
		// The edge test uses the unmirrored index, so one test serves both directions. At the last
		// position the neighbour is the pixel itself; otherwise a mirrored row0 of 0 would step to
		// -1. With 4 rows mirrored, iy 0 pairs rows 3 and 2, and iy 3 pairs row 0 with itself.
		const uint row1 = iy < srcH - 1 ? (mirrorY ? row0 - 1 : row0 + 1) : row0;
		const byte *s0 = src + (size_t)row0 * srcPitch;
		const byte *s1 = src + (size_t)row1 * srcPitch;
		byte *d = dst + (size_t)i * dstPitch;
		for (uint j = 0; j < dstW; ++j, d += bpp) {
			const uint ix = (uint)(sax[j] >> 16);
			const int fx = (int)(sax[j] & 0xFFFF);
			const uint col0 = mirrorX ? srcW - 1 - ix : ix;
			const uint col1 = ix < srcW - 1 ? (mirrorX ? col0 - 1 : col0 + 1) : col0;
			const uint32 p00 = load<bpp>(s0 + (size_t)col0 * bpp), p01 = load<bpp>(s0 + (size_t)col1 * bpp);
			const uint32 p10 = load<bpp>(s1 + (size_t)col0 * bpp), p11 = load<bpp>(s1 + (size_t)col1 * bpp);
			store<bpp>(d, interpolate<Layout>(p00, p01, p10, p11, fx, fy, fmt));
		}
	}
}

// Position table of a bilinear axis: the first entry samples the first source pixel, the
// last the last one, and no entry passes the last one.
void fillPositions(int64 *table, uint dstSize, uint srcSize) {
	// A single destination pixel only ever samples position 0.
	const float stepF = dstSize > 1 ? ((float)(srcSize - 1) * 65536.0f) / (float)(dstSize - 1) : 0.0f;
	// The fraction of the step is dropped. For 2 source and 4 destination pixels it is 21845, and
	// the fourth entry is 65535: pixel 0 blended almost fully into pixel 1.
	const int64 step = (int64)stepF;
	// The highest position whose whole part is still srcSize - 1; clamping to it keeps the index
	// inside the source even if the float step came out slightly large.
	const int64 limit = (int64)srcSize * 65536 - 1;
	table[0] = 0;
	// Writes table[dstSize] too, so the table needs dstSize + 1 entries. srcSize must not be 0, or
	// srcSize - 1 above would wrap.
	for (uint k = 0; k < dstSize; ++k) {
		const int64 next = table[k] + step;
		table[k + 1] = next < limit ? next : limit;
	}
}

// These formats get a layout with fixed shifts; both bilinear entry points compare the caller's
// format with them.
const PixelFormat kARGB8888 = PixelFormat::createFormatARGB8888();
const PixelFormat kXRGB8888 = PixelFormat::createFormatXRGB8888();
const PixelFormat kRGB565 = PixelFormat::createFormatRGB565();
const PixelFormat kRGB555 = PixelFormat::createFormatRGB555();

// The rotation's fixed-point set-up: per destination column the source position moves by
// (cosX, sinY), per row the start moves by (-sinX, -cosY).
struct Rotation {
	// Source steps in 16.16 per destination pixel. cosX and sinX carry the horizontal zoom, cosY
	// and sinY the vertical one.
	int32 cosX, sinX, cosY, sinY;
	// Set when either zoom is 0: the picture has no area, and the divisions below would be by
	// zero. Callers must test it before using the steps.
	bool empty;

	explicit Rotation(const TransformStruct &transform) : cosX(0), sinX(0), cosY(0), sinY(0), empty(false) {
		if (transform._zoom.x == 0 || transform._zoom.y == 0) {
			empty = true;
			return;
		}
		// The loop maps destination pixels back to the source, so it turns by the opposite angle:
		// 90 becomes 270.
		const int32 theta = 360 - transform._angle % 360;
		const float radians = (float)theta * 0.017453292f;
		const float sine = sinf(radians), cosine = cosf(radians);
		// Zoom is in percent, and the step is its inverse: 100 gives 65536, one source pixel per
		// destination pixel, and 200 gives 32768, half a pixel.
		const float kx = 6553600.0f / (float)transform._zoom.x;
		const float ky = 6553600.0f / (float)transform._zoom.y;
		cosX = (int32)(cosine * kx);
		sinX = (int32)(sine * kx);
		cosY = (int32)(cosine * ky);
		sinY = (int32)(sine * ky);
	}
};

// 32-bit wrapping arithmetic, as the fixed-point accumulators expect.
inline int32 wrapMul(int32 a, int32 b) {
	// Signed overflow is undefined in C++, so the work is done in unsigned, where it wraps modulo
	// 2^32.
	return (int32)((uint32)a * (uint32)b);
}
inline int32 wrapAdd(int32 a, int32 b) {
	return (int32)((uint32)a + (uint32)b);
}
inline int32 wrapNeg(int32 a) {
	return (int32)(0u - (uint32)a);
}

template<class Layout, bool Filter>
void rotoscaleBlitLogic(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint dstW, uint dstH, uint srcW,
                        uint srcH, const PixelFormat &fmt, const TransformStruct &transform,
                        const Common::Point &newHotspot, const Rotation &rot) {
	const int bpp = Layout::kBpp;
	const bool mirrorX = transform._flip & kFlipHorizontal;
	const bool mirrorY = transform._flip & kFlipVertical;
	// Filtering also reads the pixel at x + 1 and y + 1, so the last column and row cannot be a
	// base pixel. A filtered source only one pixel wide or high therefore draws nothing.
	const int64 limitX = Filter ? (int64)srcW - 1 : (int64)srcW;
	const int64 limitY = Filter ? (int64)srcH - 1 : (int64)srcH;
	const int32 hotspotX = wrapMul(transform._hotspot.x, 65536);
	const int32 hotspotY = wrapMul(transform._hotspot.y, 65536);

	for (uint i = 0; i < dstH; ++i) {
		// Each row start is computed afresh from its distance to newHotspot, so destination pixel
		// newHotspot lands on the source hotspot. One row further down, sx falls by sinX and sy
		// rises by cosY.
		const int32 v = newHotspot.y - (int32)i;
		int32 sx = wrapAdd(wrapAdd(wrapMul(rot.sinX, v), wrapNeg(wrapMul(rot.cosX, newHotspot.x))), hotspotX);
		int32 sy = wrapAdd(wrapAdd(wrapNeg(wrapMul(rot.sinY, newHotspot.x)), wrapNeg(wrapMul(rot.cosY, v))), hotspotY);
		byte *d = dst + (size_t)i * dstPitch;
		for (uint j = 0; j < dstW; ++j, d += bpp, sx = wrapAdd(sx, rot.cosX), sy = wrapAdd(sy, rot.sinY)) {
			// The shift rounds down, so position -0.5 becomes -1 and is rejected below. Rounding
			// towards 0 would draw an extra edge column.
			int64 x = sx >> 16, y = sy >> 16;
			if (mirrorX)
				x = (int64)srcW - 1 - x;
			if (mirrorY)
				y = (int64)srcH - 1 - y;
			// Pixels that fall outside the source are skipped, so the destination keeps what it
			// held there.
			if (x < 0 || x >= limitX || y < 0 || y >= limitY)
				continue;
			const byte *s = src + (size_t)y * srcPitch + (size_t)x * bpp;
			if (!Filter) {
				memcpy(d, s, bpp);
				continue;
			}
			// Mirrored, the interpolation runs from the farther pixel towards the nearer one.
			const byte *s0 = mirrorY ? s + srcPitch : s;
			const byte *s1 = mirrorY ? s : s + srcPitch;
			const int c0 = mirrorX ? bpp : 0, c1 = mirrorX ? 0 : bpp;
			const uint32 p00 = load<bpp>(s0 + c0), p01 = load<bpp>(s0 + c1);
			const uint32 p10 = load<bpp>(s1 + c0), p11 = load<bpp>(s1 + c1);
			store<bpp>(d, interpolate<Layout>(p00, p01, p10, p11, sx & 0xFFFF, sy & 0xFFFF, fmt));
		}
	}
}

} // namespace

bool scaleBlit(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint dstW, uint dstH, uint srcW, uint srcH,
               const PixelFormat &fmt, byte flip) {
	// The steps below shift the size up by 16 bits in 32-bit arithmetic; 65535 is the largest size
	// that still fits.
	assert(srcW <= 65535);
	assert(srcH <= 65535);
	const uint bpp = fmt.bytesPerPixel;
	// Nothing to write, or nothing to sample.
	if (dstW == 0 || dstH == 0 || srcW == 0 || srcH == 0)
		return true;

	// With equal widths and no horizontal flip, whole rows can be copied. This path never looks at
	// the pixel depth, so it also accepts depths that the switch below refuses.
	if (dstW == srcW && !(flip & kFlipHorizontal)) {
		if (dstH == srcH && !(flip & kFlipVertical)) {
			copyBlit(dst, src, dstPitch, srcPitch, dstW, dstH, bpp);
			return true;
		}
		const uint32 step = (srcH << 16) / dstH;
		const size_t rowBytes = (size_t)dstW * bpp;
		uint32 pos = 0;
		for (uint i = 0; i < dstH; ++i, pos += step) {
			const uint row = (flip & kFlipVertical) ? dstH - 1 - i : i;
			memcpy(dst + (size_t)row * dstPitch, src + (size_t)(pos >> 16) * srcPitch, rowBytes);
		}
		return true;
	}

	// Division rounds down, so the last position stays below the source size. From 3 columns to 2
	// the step is 98304 and columns 0 and 1 are read.
	const uint32 stepX = (srcW << 16) / dstW;
	const uint32 stepY = (srcH << 16) / dstH;
	switch (bpp) {
		case 1:
			scaleNearest<1>(dst, src, dstPitch, srcPitch, dstW, dstH, stepX, stepY, flip);
			return true;
		case 2:
			scaleNearest<2>(dst, src, dstPitch, srcPitch, dstW, dstH, stepX, stepY, flip);
			return true;
		case 3:
			scaleNearest<3>(dst, src, dstPitch, srcPitch, dstW, dstH, stepX, stepY, flip);
			return true;
		case 4:
			scaleNearest<4>(dst, src, dstPitch, srcPitch, dstW, dstH, stepX, stepY, flip);
			return true;
		default:
			return false;
	}
}

bool scaleBlitBilinear(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint dstW, uint dstH, uint srcW,
                       uint srcH, const PixelFormat &fmt, byte flip) {
	const uint bpp = fmt.bytesPerPixel;
	// One-byte pixels are refused because blending two palette indices gives no meaningful colour.
	// This test precedes the one for empty sizes, so a bad depth returns false even when there is
	// nothing to draw.
	if (bpp < 2 || bpp > 4)
		return false;
	if (dstW == 0 || dstH == 0 || srcW == 0 || srcH == 0)
		return true;

	int64 *sax = (int64 *)malloc(((size_t)dstW + 1) * sizeof(int64));
	int64 *say = (int64 *)malloc(((size_t)dstH + 1) * sizeof(int64));
	assert(sax && say);
	fillPositions(sax, dstW, srcW);
	fillPositions(say, dstH, srcH);

	// The exact formats must be tried before the fallbacks by depth, which would also match them.
	if (fmt == kARGB8888)
		scaleBilinear<LayoutARGB8888>(dst, src, dstPitch, srcPitch, dstW, dstH, srcW, srcH, fmt, flip, sax, say);
	else if (fmt == kXRGB8888)
		scaleBilinear<LayoutXRGB8888>(dst, src, dstPitch, srcPitch, dstW, dstH, srcW, srcH, fmt, flip, sax, say);
	else if (fmt == kRGB565)
		scaleBilinear<LayoutRGB565>(dst, src, dstPitch, srcPitch, dstW, dstH, srcW, srcH, fmt, flip, sax, say);
	else if (fmt == kRGB555)
		scaleBilinear<LayoutRGB555>(dst, src, dstPitch, srcPitch, dstW, dstH, srcW, srcH, fmt, flip, sax, say);
	else if (bpp == 4)
		scaleBilinear<LayoutGeneric<4>>(dst, src, dstPitch, srcPitch, dstW, dstH, srcW, srcH, fmt, flip, sax, say);
	else if (bpp == 3)
		scaleBilinear<LayoutGeneric<3>>(dst, src, dstPitch, srcPitch, dstW, dstH, srcW, srcH, fmt, flip, sax, say);
	else
		scaleBilinear<LayoutGeneric<2>>(dst, src, dstPitch, srcPitch, dstW, dstH, srcW, srcH, fmt, flip, sax, say);

	free(sax);
	free(say);
	return true;
}

bool rotoscaleBlit(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint dstW, uint dstH, uint srcW, uint srcH,
                   const PixelFormat &fmt, const TransformStruct &transform, const Common::Point &newHotspot) {
	assert(transform._angle != kDefaultAngle);
	const Rotation rot(transform);
	if (rot.empty)
		return true;
#define ROTATE(LAYOUT)                                                                                                 \
	rotoscaleBlitLogic<LAYOUT, false>(dst, src, dstPitch, srcPitch, dstW, dstH, srcW, srcH, fmt, transform,            \
	                                  newHotspot, rot)
	// Without filtering, pixels are copied as bytes and never unpacked, so the generic layout
	// serves every format and only its width matters.
	switch (fmt.bytesPerPixel) {
		case 1:
			ROTATE(LayoutGeneric<1>);
			return true;
		case 2:
			ROTATE(LayoutGeneric<2>);
			return true;
		case 3:
			ROTATE(LayoutGeneric<3>);
			return true;
		case 4:
			ROTATE(LayoutGeneric<4>);
			return true;
		default:
			return false;
	}
#undef ROTATE
}

bool rotoscaleBlitBilinear(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint dstW, uint dstH, uint srcW,
                           uint srcH, const PixelFormat &fmt, const TransformStruct &transform,
                           const Common::Point &newHotspot) {
	assert(transform._angle != kDefaultAngle);
	const uint bpp = fmt.bytesPerPixel;
	if (bpp < 2 || bpp > 4)
		return false;
	const Rotation rot(transform);
	if (rot.empty)
		return true;
#define ROTATE(LAYOUT)                                                                                                 \
	rotoscaleBlitLogic<LAYOUT, true>(dst, src, dstPitch, srcPitch, dstW, dstH, srcW, srcH, fmt, transform, newHotspot, \
	                                 rot)
	// ROTATE expands to a single call without its semicolon, which lets it stand as an unbraced
	// branch before else.
	if (fmt == kARGB8888)
		ROTATE(LayoutARGB8888);
	else if (fmt == kXRGB8888)
		ROTATE(LayoutXRGB8888);
	else if (fmt == kRGB565)
		ROTATE(LayoutRGB565);
	else if (fmt == kRGB555)
		ROTATE(LayoutRGB555);
	else if (bpp == 4)
		ROTATE(LayoutGeneric<4>);
	else if (bpp == 3)
		ROTATE(LayoutGeneric<3>);
	else
		ROTATE(LayoutGeneric<2>);
#undef ROTATE
	return true;
}

// Zooms in percent, then rotates about the origin, then mirrors along the destination's axes. With
// zoom 200 and angle 90, (10, 0) becomes (20, 0) and then about (0, 20): clockwise where y grows
// downwards.
FloatPoint transformPoint(FloatPoint point, float angle, Common::Point zoom, bool mirrorX, bool mirrorY) {
	const float x = (float)zoom.x * point.x / 100.0f;
	const float y = (float)zoom.y * point.y / 100.0f;
	const float radians = angle * 0.017453292f;
	const float cosine = cosf(radians), sine = sinf(radians);
	FloatPoint result(x * cosine - y * sine, x * sine + y * cosine);
	if (mirrorX)
		result.x = -result.x;
	if (mirrorY)
		result.y = -result.y;
	return result;
}

// Moves the corners so that the hotspot is the origin, transforms them and takes the box around
// them. For rect (0, 0, 10, 20), hotspot (5, 5), zoom 200 and angle 0, the box is -10 to 10 by -10
// to 30, the new hotspot (10, 10) and the result (-5, -5, 15, 35).
Common::Rect newRectFromTransform(const Common::Rect &rect, const TransformStruct &transform,
                                  Common::Point *newHotspot) {
	const int16 hx = transform._hotspot.x, hy = transform._hotspot.y;
	const FloatPoint corners[4] = {
	    FloatPoint((int16)(rect.left - hx), (int16)(rect.top - hy)),
	    FloatPoint((int16)(rect.right - hx), (int16)(rect.top - hy)),
	    FloatPoint((int16)(rect.left - hx), (int16)(rect.bottom - hy)),
	    FloatPoint((int16)(rect.right - hx), (int16)(rect.bottom - hy)),
	};
	float minX = 0, minY = 0, maxX = 0, maxY = 0;
	for (int k = 0; k < 4; ++k) {
		const FloatPoint p = transformPoint(corners[k], (float)transform._angle, transform._zoom);
		// The first corner seeds all four bounds. Starting from 0 would always pull the hotspot
		// into the box, even when it lies outside the rectangle.
		if (k == 0 || p.x < minX)
			minX = p.x;
		if (k == 0 || p.x > maxX)
			maxX = p.x;
		if (k == 0 || p.y < minY)
			minY = p.y;
		if (k == 0 || p.y > maxY)
			maxY = p.y;
	}
	// Rounded outwards so that partly covered pixels stay inside: 2.3 to 7.1 becomes 2 to 8.
	const int left = (int)floorf(minX), top = (int)floorf(minY);
	const int right = (int)ceilf(maxX), bottom = (int)ceilf(maxY);
	// The hotspot measured from the new rectangle's top left corner, the form in which the
	// rotation blits take newHotspot. Passing null skips it.
	if (newHotspot)
		*newHotspot = Common::Point((int16)-left, (int16)-top);
	return Common::Rect((int16)(hx + left), (int16)(hy + top), (int16)(hx + right), (int16)(hy + bottom));
}

} // namespace Graphics

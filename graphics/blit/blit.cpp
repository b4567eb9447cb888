#include "graphics/blit.h"

#include "common/endian.h"

#include "graphics/blit/cpu_features.h"
#include "graphics/blit/pixel_access.h"

#include <cstdint>
#include <cstring>

namespace Graphics {

using PixelAccess::load;
using PixelAccess::store;

namespace {

// Rows at least this long go through copyRow when they are not aligned like their source.
const size_t kOwnCopyMin = 64;

// Unaligned loads, aligned stores, in vectors of K bytes. The C library's large-copy path
// (rep movsb) slows down badly on some processors when source and destination differ in their
// alignment mod 64, and rows of the screen and the overlay reach copyBlit at any offset. The
// two ends are copied with unaligned moves that overlap the body, so no byte outside the row
// is written. n is at least 2 * K.
template<size_t K>
VANTREL_ALWAYS_INLINE void copyRowWith(byte *dst, const byte *src, size_t n) {
	typedef byte Vec __attribute__((vector_size(K)));
	Vec head, tail, a, b, c, e;
	memcpy(&head, src, K);
	memcpy(&tail, src + n - K, K);
	byte *d = dst + (K - ((uintptr_t)dst & (K - 1)));
	const byte *s = src + (d - dst);
	byte *const end = dst + n - K;
	for (; d + 4 * K <= end; d += 4 * K, s += 4 * K) {
		memcpy(&a, s, K);
		memcpy(&b, s + K, K);
		memcpy(&c, s + 2 * K, K);
		memcpy(&e, s + 3 * K, K);
		byte *at = (byte *)__builtin_assume_aligned(d, K);
		memcpy(at, &a, K);
		memcpy(at + K, &b, K);
		memcpy(at + 2 * K, &c, K);
		memcpy(at + 3 * K, &e, K);
	}
	for (; d < end; d += K, s += K) {
		memcpy(&a, s, K);
		memcpy(__builtin_assume_aligned(d, K), &a, K);
	}
	memcpy(dst, &head, K);
	memcpy(end, &tail, K);
}

#if VANTREL_BLIT_AVX2
VANTREL_TARGET_AVX2 void copyRowAvx2(byte *dst, const byte *src, size_t n) {
	copyRowWith<32>(dst, src, n);
}
#endif

void copyRow(byte *dst, const byte *src, size_t n) {
#if VANTREL_BLIT_AVX2
	if (Internal::useAvx2()) {
		copyRowAvx2(dst, src, n);
		return;
	}
#endif
	copyRowWith<16>(dst, src, n);
}

// One row or block, whichever copy suits its alignment. Overlapping ranges keep memmove.
inline void copyBytes(byte *dst, const byte *src, size_t n) {
	const uintptr_t d = (uintptr_t)dst, s = (uintptr_t)src;
	const bool overlap = d < s + n && s < d + n;
	if (n >= kOwnCopyMin && !overlap && ((d ^ s) & 63) != 0)
		copyRow(dst, src, n);
	else
		memmove(dst, src, n);
}

} // namespace

void copyBlit(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, uint bytesPerPixel) {
	if (dst == src)
		return;
	const size_t rowBytes = (size_t)w * bytesPerPixel;
	if (dstPitch == srcPitch && dstPitch == rowBytes) {
		copyBytes(dst, src, rowBytes * h);
		return;
	}
	if (h == 0)
		return;
	// Each row is copied as if read first; walking up from the bottom keeps a rectangle right
	// that overlaps its source from below.
	const uintptr_t d = (uintptr_t)dst, s = (uintptr_t)src;
	if (d > s && d < s + (uintptr_t)(h - 1) * srcPitch + rowBytes) {
		for (uint y = h; y-- > 0;)
			copyBytes(dst + (size_t)y * dstPitch, src + (size_t)y * srcPitch, rowBytes);
	} else {
		for (uint y = 0; y < h; ++y)
			copyBytes(dst + (size_t)y * dstPitch, src + (size_t)y * srcPitch, rowBytes);
	}
}

namespace {

// Plain, keyed and masked forms share one loop shape.
enum BlitMode { kModePlain, kModeKey, kModeMask };

template<int Bpp, BlitMode Mode>
VANTREL_ALWAYS_INLINE void sameFormatLoop(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch,
                                          uint maskPitch, uint w, uint h, uint32 key) {
	// A 3-byte pixel is compared by its 24-bit value.
	if (Bpp == 3)
		key &= 0xFFFFFF;
	for (uint y = 0; y < h; ++y) {
		byte *d = dst + (size_t)y * dstPitch;
		const byte *s = src + (size_t)y * srcPitch;
		const byte *m = mask ? mask + (size_t)y * maskPitch : nullptr;
		// Branch-free: every destination pixel is rewritten, with its own value where the
		// source pixel is skipped, so that the loop vectorises and random keys cost nothing.
		for (uint x = 0; x < w; ++x, d += Bpp, s += Bpp) {
			const uint32 sv = load<Bpp>(s);
			const bool copy = Mode == kModeMask ? m[x] != 0 : sv != key;
			store<Bpp>(d, copy ? sv : load<Bpp>(d));
		}
	}
}

template<int Bpp, BlitMode Mode>
void sameFormatLoopPlain(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch,
                         uint w, uint h, uint32 key) {
	sameFormatLoop<Bpp, Mode>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, key);
}

#if VANTREL_BLIT_AVX2
template<int Bpp, BlitMode Mode>
VANTREL_TARGET_AVX2 void sameFormatLoopAvx2(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch,
                                            uint maskPitch, uint w, uint h, uint32 key) {
	sameFormatLoop<Bpp, Mode>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, key);
}
#endif

template<int Bpp, BlitMode Mode>
void sameFormatRect(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch, uint w,
                    uint h, uint32 key) {
#if VANTREL_BLIT_AVX2
	if (Internal::useAvx2()) {
		sameFormatLoopAvx2<Bpp, Mode>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, key);
		return;
	}
#endif
	sameFormatLoopPlain<Bpp, Mode>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, key);
}

template<BlitMode Mode>
bool sameFormatBlit(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch, uint w,
                    uint h, uint bytesPerPixel, uint32 key) {
	switch (bytesPerPixel) {
		case 1:
			sameFormatRect<1, Mode>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, key);
			return true;
		case 2:
			sameFormatRect<2, Mode>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, key);
			return true;
		case 3:
			sameFormatRect<3, Mode>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, key);
			return true;
		case 4:
			sameFormatRect<4, Mode>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, key);
			return true;
		default:
			return false;
	}
}

// The generic conversion of one pixel, with every per-channel decision taken once per call:
// widening an n-bit value by repeating its bits is (v * mul) >> k, and the truncation to the
// destination's width folds into the same right shift.
struct ChannelMap {
	uint32 shift[4];
	uint32 mask[4];
	uint32 mul[4];
	uint32 down[4];
	uint32 up[4];
	uint32 base;

	ChannelMap(const PixelFormat &dstFmt, const PixelFormat &srcFmt) {
		static const uint32 kMul[9] = {0, 255, 85, 73, 17, 33, 65, 129, 1};
		static const uint32 kDown[9] = {0, 0, 0, 1, 0, 2, 4, 6, 0};
		const uint8 srcLoss[4] = {srcFmt.aLoss, srcFmt.rLoss, srcFmt.gLoss, srcFmt.bLoss};
		const uint8 srcShift[4] = {srcFmt.aShift, srcFmt.rShift, srcFmt.gShift, srcFmt.bShift};
		const uint8 dstLoss[4] = {dstFmt.aLoss, dstFmt.rLoss, dstFmt.gLoss, dstFmt.bLoss};
		const uint8 dstShift[4] = {dstFmt.aShift, dstFmt.rShift, dstFmt.gShift, dstFmt.bShift};
		base = 0;
		for (int c = 0; c < 4; ++c) {
			shift[c] = mask[c] = mul[c] = down[c] = up[c] = 0;
			const bool srcHas = srcLoss[c] < 8 && srcShift[c] < 32;
			const bool dstHas = dstLoss[c] < 8 && dstShift[c] < 32;
			if (!dstHas)
				continue;
			if (!srcHas) {
				// A missing alpha reads as opaque; missing colours read as 0.
				if (c == 0)
					base |= (255u >> dstLoss[c]) << dstShift[c];
				continue;
			}
			const uint bits = 8 - srcLoss[c];
			shift[c] = srcShift[c];
			mask[c] = (1u << bits) - 1;
			mul[c] = kMul[bits];
			down[c] = kDown[bits] + dstLoss[c];
			up[c] = dstShift[c];
		}
	}

	VANTREL_ALWAYS_INLINE uint32 convert(uint32 p) const {
		uint32 out = base;
		for (int c = 0; c < 4; ++c)
			out |= ((((p >> shift[c]) & mask[c]) * mul[c]) >> down[c]) << up[c];
		return out;
	}
};

// One run of pixels, forwards or backwards; the run is a row, or the whole rectangle
// when both buffers are packed.
template<int SrcBpp, int DstBpp, bool Backward>
VANTREL_ALWAYS_INLINE void convertRun(byte *dst, const byte *src, size_t n, const ChannelMap &map) {
	if (Backward) {
		for (size_t i = n; i-- > 0;)
			store<DstBpp>(dst + i * DstBpp, map.convert(load<SrcBpp>(src + i * SrcBpp)));
	} else {
		for (size_t i = 0; i < n; ++i)
			store<DstBpp>(dst + i * DstBpp, map.convert(load<SrcBpp>(src + i * SrcBpp)));
	}
}

template<int SrcBpp, int DstBpp, bool Backward>
VANTREL_ALWAYS_INLINE void convertRectBody(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h,
                                           const ChannelMap &map) {
	if (dstPitch == (size_t)w * DstBpp && srcPitch == (size_t)w * SrcBpp) {
		convertRun<SrcBpp, DstBpp, Backward>(dst, src, (size_t)w * h, map);
		return;
	}
	if (Backward) {
		for (uint y = h; y-- > 0;)
			convertRun<SrcBpp, DstBpp, Backward>(dst + (size_t)y * dstPitch, src + (size_t)y * srcPitch, w, map);
	} else {
		for (uint y = 0; y < h; ++y)
			convertRun<SrcBpp, DstBpp, Backward>(dst + (size_t)y * dstPitch, src + (size_t)y * srcPitch, w, map);
	}
}

template<int SrcBpp, int DstBpp, bool Backward>
void convertRectPlain(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, const ChannelMap &map) {
	convertRectBody<SrcBpp, DstBpp, Backward>(dst, src, dstPitch, srcPitch, w, h, map);
}

#if VANTREL_BLIT_AVX2
template<int SrcBpp, int DstBpp, bool Backward>
VANTREL_TARGET_AVX2 void convertRectAvx2(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h,
                                         const ChannelMap &map) {
	convertRectBody<SrcBpp, DstBpp, Backward>(dst, src, dstPitch, srcPitch, w, h, map);
}
#endif

template<int SrcBpp, int DstBpp, bool Backward>
void convertRectIn(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, const ChannelMap &map) {
#if VANTREL_BLIT_AVX2
	if (Internal::useAvx2()) {
		convertRectAvx2<SrcBpp, DstBpp, Backward>(dst, src, dstPitch, srcPitch, w, h, map);
		return;
	}
#endif
	convertRectPlain<SrcBpp, DstBpp, Backward>(dst, src, dstPitch, srcPitch, w, h, map);
}

// Whether the bytes the two rectangles span meet.
bool spansOverlap(const byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, uint dstBpp,
                  uint srcBpp) {
	if (w == 0 || h == 0)
		return false;
	const uintptr_t d = (uintptr_t)dst, s = (uintptr_t)src;
	const uintptr_t dEnd = d + (uintptr_t)(h - 1) * dstPitch + (uintptr_t)w * dstBpp;
	const uintptr_t sEnd = s + (uintptr_t)(h - 1) * srcPitch + (uintptr_t)w * srcBpp;
	return d < sEnd && s < dEnd;
}

template<int SrcBpp, int DstBpp>
void convertRect(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, const ChannelMap &map) {
	// A growing pixel walks backwards so that a buffer can be widened in place. Apart
	// buffers give the same result in either order, and forwards is the faster one.
	if (DstBpp > SrcBpp && spansOverlap(dst, src, dstPitch, srcPitch, w, h, DstBpp, SrcBpp))
		convertRectIn<SrcBpp, DstBpp, true>(dst, src, dstPitch, srcPitch, w, h, map);
	else
		convertRectIn<SrcBpp, DstBpp, false>(dst, src, dstPitch, srcPitch, w, h, map);
}

template<int SrcBpp>
bool convertRectTo(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, uint dstBpp,
                   const ChannelMap &map) {
	switch (dstBpp) {
		case 2:
			convertRect<SrcBpp, 2>(dst, src, dstPitch, srcPitch, w, h, map);
			return true;
		case 3:
			convertRect<SrcBpp, 3>(dst, src, dstPitch, srcPitch, w, h, map);
			return true;
		case 4:
			convertRect<SrcBpp, 4>(dst, src, dstPitch, srcPitch, w, h, map);
			return true;
		default:
			return false;
	}
}

// The keyed and masked conversions and the map blits: per pixel, growing pixels walking
// backwards. The key is compared with the raw source value, before conversion.
template<int SrcBpp, int DstBpp, BlitMode Mode, class Convert>
void convertRectSelective(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch,
                          uint w, uint h, const Convert &convert, uint32 key) {
	const bool backward = DstBpp > SrcBpp;
	for (uint row = 0; row < h; ++row) {
		const uint y = backward ? h - 1 - row : row;
		byte *d = dst + (size_t)y * dstPitch;
		const byte *s = src + (size_t)y * srcPitch;
		const byte *m = Mode == kModeMask ? mask + (size_t)y * maskPitch : nullptr;
		for (uint col = 0; col < w; ++col) {
			const uint x = backward ? w - 1 - col : col;
			const uint32 p = load<SrcBpp>(s + (size_t)x * SrcBpp);
			if (Mode == kModeKey && p == key)
				continue;
			if (Mode == kModeMask && !m[x])
				continue;
			store<DstBpp>(d + (size_t)x * DstBpp, convert(p));
		}
	}
}

struct ChannelConvert {
	const ChannelMap &map;
	uint32 operator()(uint32 p) const { return map.convert(p); }
};

struct PaletteConvert {
	const uint32 *map;
	uint32 operator()(uint32 index) const { return map[index]; }
};

template<BlitMode Mode, int SrcBpp>
bool convertSelectiveTo(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch,
                        uint w, uint h, uint dstBpp, const ChannelMap &map, uint32 key) {
	const ChannelConvert convert{map};
	switch (dstBpp) {
		case 2:
			convertRectSelective<SrcBpp, 2, Mode>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, convert, key);
			return true;
		case 3:
			convertRectSelective<SrcBpp, 3, Mode>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, convert, key);
			return true;
		case 4:
			convertRectSelective<SrcBpp, 4, Mode>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, convert, key);
			return true;
		default:
			return false;
	}
}

// The refusals every format-converting blit shares: palette indices need a map, and the
// destination must hold a colour.
bool refusesConversion(const PixelFormat &dstFmt, const PixelFormat &srcFmt) {
	return srcFmt.bytesPerPixel == 1 || srcFmt.bytesPerPixel == 0 || srcFmt.bytesPerPixel > 4 ||
	       dstFmt.bytesPerPixel < 2 || dstFmt.bytesPerPixel > 4;
}

template<BlitMode Mode>
bool crossSelective(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch, uint w,
                    uint h, const PixelFormat &dstFmt, const PixelFormat &srcFmt, uint32 key) {
	if (refusesConversion(dstFmt, srcFmt))
		return false;
	if (dstFmt == srcFmt) {
		if (dst == src)
			return true;
		return sameFormatBlit<Mode>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, srcFmt.bytesPerPixel, key);
	}
	const ChannelMap map(dstFmt, srcFmt);
	switch (srcFmt.bytesPerPixel) {
		case 2:
			return convertSelectiveTo<Mode, 2>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h,
			                                   dstFmt.bytesPerPixel, map, key);
		case 3:
			return convertSelectiveTo<Mode, 3>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h,
			                                   dstFmt.bytesPerPixel, map, key);
		default:
			return convertSelectiveTo<Mode, 4>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h,
			                                   dstFmt.bytesPerPixel, map, key);
	}
}

// Palette lookups into a buffer apart from the source: forward, eight pixels a turn, with no
// byte store that could alias the map or the source in the compiler's view.
template<int DstBpp>
void mapRectApart(byte *__restrict dst, const byte *__restrict src, uint dstPitch, uint srcPitch, uint w, uint h,
                  const uint32 *__restrict map) {
	for (uint y = 0; y < h; ++y) {
		const byte *__restrict s = src + (size_t)y * srcPitch;
		byte *__restrict d = dst + (size_t)y * dstPitch;
		uint x = 0;
		// Eight indices in one load, taken apart by shifts: the compiler's own vector form of
		// this loop spilled each lane through the stack.
		for (; x + 8 <= w; x += 8) {
			uint64_t eight;
			memcpy(&eight, s + x, 8);
			byte *at = d + (size_t)x * DstBpp;
			for (int i = 0; i < 8; ++i) {
#if defined(VANTREL_LITTLE_ENDIAN)
				const int shift = 8 * i;
#else
				const int shift = 8 * (7 - i);
#endif
				store<DstBpp>(at + i * DstBpp, map[(eight >> shift) & 0xFF]);
			}
		}
		for (; x < w; ++x)
			store<DstBpp>(d + (size_t)x * DstBpp, map[s[x]]);
	}
}

bool rectsApart(const byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, uint dstBpp) {
	const uintptr_t d0 = (uintptr_t)dst, s0 = (uintptr_t)src;
	const uintptr_t d1 = d0 + (uintptr_t)dstPitch * (h - 1) + (uintptr_t)w * dstBpp;
	const uintptr_t s1 = s0 + (uintptr_t)srcPitch * (h - 1) + w;
	return d1 <= s0 || s1 <= d0;
}

template<BlitMode Mode>
bool mapBlit(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch, uint w, uint h,
             uint dstBytesPerPixel, const uint32 *map, uint32 key) {
	if (Mode == kModePlain && w && h && (dstBytesPerPixel == 2 || dstBytesPerPixel == 4) &&
	    rectsApart(dst, src, dstPitch, srcPitch, w, h, dstBytesPerPixel)) {
		if (dstBytesPerPixel == 4)
			mapRectApart<4>(dst, src, dstPitch, srcPitch, w, h, map);
		else
			mapRectApart<2>(dst, src, dstPitch, srcPitch, w, h, map);
		return true;
	}
	// Wider destinations walk backwards, so that a CLUT8 buffer can be widened in place.
	const PaletteConvert convert{map};
	switch (dstBytesPerPixel) {
		case 1:
			convertRectSelective<1, 1, Mode>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, convert, key);
			return true;
		case 2:
			convertRectSelective<1, 2, Mode>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, convert, key);
			return true;
		case 3:
			convertRectSelective<1, 3, Mode>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, convert, key);
			return true;
		case 4:
			convertRectSelective<1, 4, Mode>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, convert, key);
			return true;
		default:
			return false;
	}
}

} // namespace

bool keyBlit(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, uint bytesPerPixel, uint32 key) {
	if (dst == src)
		return true;
	return sameFormatBlit<kModeKey>(dst, src, nullptr, dstPitch, srcPitch, 0, w, h, bytesPerPixel, key);
}

bool maskBlit(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch, uint w,
              uint h, uint bytesPerPixel) {
	if (dst == src)
		return true;
	return sameFormatBlit<kModeMask>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, bytesPerPixel, 0);
}

bool crossBlit(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, const PixelFormat &dstFmt,
               const PixelFormat &srcFmt) {
	if (refusesConversion(dstFmt, srcFmt))
		return false;
	if (dstFmt == srcFmt) {
		copyBlit(dst, src, dstPitch, srcPitch, w, h, dstFmt.bytesPerPixel);
		return true;
	}
	if (FastBlitFunc fast = findFastConversion(dstFmt, srcFmt)) {
		fast(dst, src, dstPitch, srcPitch, w, h);
		return true;
	}
	const ChannelMap map(dstFmt, srcFmt);
	switch (srcFmt.bytesPerPixel) {
		case 2:
			return convertRectTo<2>(dst, src, dstPitch, srcPitch, w, h, dstFmt.bytesPerPixel, map);
		case 3:
			return convertRectTo<3>(dst, src, dstPitch, srcPitch, w, h, dstFmt.bytesPerPixel, map);
		default:
			return convertRectTo<4>(dst, src, dstPitch, srcPitch, w, h, dstFmt.bytesPerPixel, map);
	}
}

bool crossKeyBlit(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, const PixelFormat &dstFmt,
                  const PixelFormat &srcFmt, uint32 key) {
	return crossSelective<kModeKey>(dst, src, nullptr, dstPitch, srcPitch, 0, w, h, dstFmt, srcFmt, key);
}

bool crossMaskBlit(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch, uint w,
                   uint h, const PixelFormat &dstFmt, const PixelFormat &srcFmt) {
	return crossSelective<kModeMask>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, dstFmt, srcFmt, 0);
}

bool crossBlitMap(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, uint dstBytesPerPixel,
                  const uint32 *map) {
	return mapBlit<kModePlain>(dst, src, nullptr, dstPitch, srcPitch, 0, w, h, dstBytesPerPixel, map, 0);
}

bool crossKeyBlitMap(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, uint dstBytesPerPixel,
                     const uint32 *map, uint32 key) {
	return mapBlit<kModeKey>(dst, src, nullptr, dstPitch, srcPitch, 0, w, h, dstBytesPerPixel, map, key);
}

bool crossMaskBlitMap(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch,
                      uint w, uint h, uint dstBytesPerPixel, const uint32 *map) {
	return mapBlit<kModeMask>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, dstBytesPerPixel, map, 0);
}

} // namespace Graphics

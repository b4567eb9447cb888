/*
 * Draws pixels onto 2-byte and 4-byte destinations with a weight per pixel, and rewrites key
 * colours or alpha values across a rectangle. The public blits fix the kind of transparency, then
 * directBlit or mapBlit turns the run-time pixel sizes into template arguments and ends in
 * alphaCrossBlitLogic. Plain blits between identical 32-bit formats of whole bytes leave that path
 * for plain8888, whose AVX2 and scalar loops give equal results. Source and mask are read forwards
 * throughout; mirroring comes from DestWalk running the destination backwards. Nothing here clips,
 * and a false return from a blit means the pixel sizes are not handled.
 */
#include "graphics/blit.h"

#include "graphics/blit/cpu_features.h"
#include "graphics/blit/pixel_access.h"

#include <cstddef>

#if VANTREL_BLIT_AVX2
#include <immintrin.h>
#endif

namespace Graphics {

using PixelAccess::load;
using PixelAccess::store;

namespace {

// Selects what leaves a pixel out and what weighs it: its own alpha, a comparison with a key
// value, or a coverage byte from a separate mask. Only the plain kind lets the source's alpha bits
// influence the weight.
enum AlphaKind { kAlphaPlain, kAlphaKey, kAlphaMask };

// The alpha field in its place within a stored pixel, or 0 for a format without alpha, which
// callers use as the test for "no alpha". With aLoss 4 and aShift 12 it is 15 << 12 = 0xF000.
inline uint32 alphaMaskOf(const PixelFormat &f) {
	return f.aLoss >= 8 ? 0 : ((255u >> f.aLoss) << f.aShift);
}

// Where the destination rectangle's row y starts, and which way its pixels run.
struct DestWalk {
	byte *first;
	ptrdiff_t rowStep;
	ptrdiff_t pixelStep;

	// A flip moves the start to the far edge and negates the step, so the loops need no flip cases
	// of their own. With w = 5 and bpp = 4, a horizontal flip starts 16 bytes into the row and
	// steps by -4.
	DestWalk(byte *dst, uint dstPitch, uint w, uint h, uint bpp, byte flip) {
		first = dst;
		rowStep = (ptrdiff_t)dstPitch;
		pixelStep = (ptrdiff_t)bpp;
		if (flip & kFlipHorizontal) {
			first += (ptrdiff_t)(w - 1) * bpp;
			pixelStep = -pixelStep;
		}
		if (flip & kFlipVertical) {
			first += (ptrdiff_t)(h - 1) * dstPitch;
			rowStep = -rowStep;
		}
	}

	byte *row(uint y) const { return first + (ptrdiff_t)y * rowStep; }
};

// out = (W * s + (255 - W) * d) >> 8 per colour channel, packed opaque.
VANTREL_ALWAYS_INLINE uint32 blendPixel(uint32 sv, const PixelFormat &srcFmt, uint32 dv, const PixelFormat &dstFmt,
                                        uint weight) {
	// The two weights add up to 255 while the shift divides by 256, so even weight 255 loses a
	// little: 255 * 255 >> 8 is 254. Callers therefore have to copy fully opaque pixels instead of
	// sending them through here.
	uint8 sr, sg, sb, dr, dg, db;
	srcFmt.colorToRGB(sv, sr, sg, sb);
	dstFmt.colorToRGB(dv, dr, dg, db);
	const uint inv = 255 - weight;
	return dstFmt.RGBToColor((uint8)((weight * sr + inv * dr) >> 8), (uint8)((weight * sg + inv * dg) >> 8),
	                         (uint8)((weight * sb + inv * db) >> 8));
}

// The generic loop: one instance per pair of pixel sizes and kind. For the map forms the
// source is one index byte a pixel and its colours stand in the destination format.
template<int SrcBpp, int DstBpp, AlphaKind Kind, bool IsMap>
void alphaCrossBlitLogic(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch,
                         uint w, uint h, const PixelFormat &dstFmt, const PixelFormat &srcFmtArg, const uint32 *map,
                         uint32 key, byte flip, byte alpha) {
	// Map entries are already destination pixels, so the destination format also describes where
	// their alpha and colours lie, and a direct store needs no conversion.
	const PixelFormat &srcFmt = IsMap ? dstFmt : srcFmtArg;
	const bool raw = IsMap || srcFmt == dstFmt;
	const uint32 aMask = alphaMaskOf(srcFmt);
	const uint aBits = 8 - srcFmt.aLoss;
	const DestWalk walk(dst, dstPitch, w, h, DstBpp, flip);

	for (uint y = 0; y < h; ++y) {
		const byte *s = src + (size_t)y * srcPitch;
		const byte *m = Kind == kAlphaMask ? mask + (size_t)y * maskPitch : nullptr;
		byte *d = walk.row(y);
		for (uint x = 0; x < w; ++x, s += SrcBpp, d += walk.pixelStep) {
			const uint32 stored = load<SrcBpp>(s);
			const uint32 sv = IsMap ? map[stored & 0xFF] : stored;
			uint weight;
			bool direct;
			// Kind is a template argument, so these tests are settled at compile time and each
			// instance keeps a single branch. Each branch either skips the pixel or sets both
			// direct and weight.
			if (Kind == kAlphaPlain) {
				const uint32 bits = sv & aMask;
				// Testing aMask first keeps a format without alpha from being skipped entirely,
				// since its bits are 0 for every pixel. Such pixels count as alpha 255 below, and
				// are copied directly when the constant alpha is 255.
				if (aMask && bits == 0)
					continue;
				direct = bits == aMask && alpha == 255;
				// The skip above looks at the stored alpha, not at this product. An 8-bit alpha of
				// 1 with constant alpha 128 gives weight 128 >> 8 = 0, and the pixel is still
				// written through the blend. The 8888 loops follow the same rule, so the two paths
				// must change together.
				const uint a8 = aMask ? expandChannel(sv >> srcFmt.aShift, aBits) : 255;
				weight = (a8 * alpha) >> 8;
			} else if (Kind == kAlphaKey) {
				// The key is compared with the value as stored, alpha bits included. In the map
				// forms that value is the index byte, not the colour it maps to.
				if (stored == key)
					continue;
				direct = alpha == 255;
				weight = alpha;
			} else {
				// The mask is indexed by the source column, so under a flip it stays attached to
				// the source picture and is mirrored with it.
				const uint coverage = m[x];
				if (coverage == 0)
					continue;
				// The AND of two bytes is 255 only if both are 255. Full coverage with constant
				// alpha 128 takes the blend instead, with weight 255 * 128 >> 8 = 127.
				direct = (coverage & alpha) == 255;
				weight = (coverage * alpha) >> 8;
			}
			if (direct) {
				// With equal formats the pixel is stored unchanged, so in the key and mask kinds
				// the source's own alpha bits reach the destination as they are, whereas the other
				// two stores pack the colour anew.
				if (raw) {
					store<DstBpp>(d, sv);
				} else {
					uint8 r, g, b;
					srcFmt.colorToRGB(sv, r, g, b);
					store<DstBpp>(d, dstFmt.RGBToColor(r, g, b));
				}
			} else {
				store<DstBpp>(d, blendPixel(sv, srcFmt, load<DstBpp>(d), dstFmt, weight));
			}
		}
	}
}

// Identical 4-byte formats whose four channels are whole bytes: every byte blends alike, two
// channels at a time in one word, and the alpha byte is set afterwards.
inline bool isWhole8888(const PixelFormat &f) {
	// The last test makes the four shifts distinct: each contributes one bit, and two channels
	// sharing a byte would leave a gap in 0x01010101. The order of the channels does not matter,
	// because blend8888 treats all bytes alike and needs only the alpha position.
	return f.bytesPerPixel == 4 && f.rLoss == 0 && f.gLoss == 0 && f.bLoss == 0 && f.aLoss == 0 && f.rShift % 8 == 0 &&
	       f.gShift % 8 == 0 && f.bShift % 8 == 0 && f.aShift % 8 == 0 &&
	       ((1u << f.rShift) | (1u << f.gShift) | (1u << f.bShift) | (1u << f.aShift)) == 0x01010101u;
}

// Each 16-bit half holds one channel's sum, at most 255 * 255 = 65025, so nothing carries into its
// neighbour. The upper pair needs no shift back, as the high byte of each sum already lies at byte
// 1 or 3. For s = 200, d = 100 and weight 128, the sum is 25600 + 12700 = 38300, giving 149. ORing
// alphaBits replaces whatever was blended into the alpha byte.
VANTREL_ALWAYS_INLINE uint32 blend8888(uint32 s, uint32 d, uint32 weight, uint32 alphaBits) {
	const uint32 inv = 255 - weight;
	const uint32 lo = (((s & 0x00FF00FF) * weight + (d & 0x00FF00FF) * inv) >> 8) & 0x00FF00FF;
	const uint32 hi = ((((s >> 8) & 0x00FF00FF) * weight + ((d >> 8) & 0x00FF00FF) * inv)) & 0xFF00FF00;
	return lo | hi | alphaBits;
}

// Surfaces and sub-areas may start at any byte, so pixels go through load and store.
VANTREL_ALWAYS_INLINE void plain8888Run(byte *d, ptrdiff_t step, const byte *s, uint n, uint aShift,
                                        uint32 constAlpha) {
	const uint32 alphaBits = 0xFFu << aShift;
	for (uint x = 0; x < n; ++x, d += step, s += 4) {
		const uint32 sv = load<4>(s);
		const uint32 a8 = (sv >> aShift) & 0xFF;
		if (a8 == 0)
			continue;
		// Copying is exact where the blend would turn 255 into 254, and sv already carries alpha
		// 255, so it needs no alphaBits.
		if (a8 == 255 && constAlpha == 255)
			store<4>(d, sv);
		else
			store<4>(d, blend8888(sv, load<4>(d), (a8 * constAlpha) >> 8, alphaBits));
	}
}

#if VANTREL_BLIT_AVX2
// Eight pixels at a time; lanes that are left out or opaque are selected after the blend, so
// the results are those of the scalar loop bit for bit.
VANTREL_TARGET_AVX2 void plain8888Avx2(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h,
                                       uint aShift, byte flip, uint32 constAlpha) {
	const DestWalk walk(dst, dstPitch, w, h, 4, flip);
	const bool mirrored = (flip & kFlipHorizontal) != 0;
	const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
	const __m256i byteMask = _mm256_set1_epi32(0xFF);
	const __m256i alphaBits = _mm256_set1_epi32((int)(0xFFu << aShift));
	const __m256i k255 = _mm256_set1_epi16(255);
	const __m256i zero = _mm256_setzero_si256();
	const __m256i constA = _mm256_set1_epi32((int)constAlpha);
	// With a constant alpha below 255 this is all zero, which clears isFull and so switches off
	// both the whole-group copy and the per-lane choice of the source.
	const __m256i opaqueAllowed = constAlpha == 255 ? _mm256_set1_epi32(-1) : zero;
	const __m128i shiftCount = _mm_cvtsi32_si128((int)aShift);

	for (uint y = 0; y < h; ++y) {
		const byte *s = src + (size_t)y * srcPitch;
		byte *rowStart = walk.row(y);
		uint x = 0;
		for (; x + 8 <= w; x += 8) {
			// The eight destination pixels of source pixels x .. x + 7; mirrored, they run
			// backwards in memory, so the source lanes are turned round to match.
			byte *d = mirrored ? rowStart - (ptrdiff_t)(x + 7) * 4 : rowStart + (ptrdiff_t)x * 4;
			__m256i sv = _mm256_loadu_si256((const __m256i *)(s + (size_t)x * 4));
			// Pixels are turned round as whole 32-bit units, so the bytes within each keep their
			// order and aShift stays valid.
			if (mirrored)
				sv = _mm256_permutevar8x32_epi32(sv, reverse);
			const __m256i a8 = _mm256_and_si256(_mm256_srl_epi32(sv, shiftCount), byteMask);
			const __m256i isZero = _mm256_cmpeq_epi32(a8, zero);
			const __m256i isFull = _mm256_and_si256(_mm256_cmpeq_epi32(a8, byteMask), opaqueAllowed);
			// A movemask of -1 means all 32 bytes are set, so all eight pixels are transparent and
			// the destination is left unwritten. A mixed group goes on to the blend and has its
			// transparent lanes restored at the end.
			if (_mm256_movemask_epi8(isZero) == -1)
				continue;
			if (_mm256_movemask_epi8(isFull) == -1) {
				_mm256_storeu_si256((__m256i *)d, sv);
				continue;
			}
			const __m256i dv = _mm256_loadu_si256((const __m256i *)d);
			// Weight per pixel, then copied into the pixel's four 16-bit lanes.
			const __m256i weight = _mm256_srli_epi32(_mm256_mullo_epi16(a8, constA), 8);
			// The 16-bit product above cannot overflow, being at most 65025, and its upper half is
			// 0, so after the shift each 32-bit lane holds just the weight. Doubling it here fills
			// both halves, and the unpacks below then give four copies per pixel.
			const __m256i weight2 = _mm256_or_si256(weight, _mm256_slli_epi32(weight, 16));
			// Unpacking works within each 128-bit half, so the low register holds the weights of
			// pixels 0, 1, 4 and 5. The byte unpacks below split the pixels in the same way, and
			// packus later restores the order.
			const __m256i wLo = _mm256_unpacklo_epi32(weight2, weight2);
			const __m256i wHi = _mm256_unpackhi_epi32(weight2, weight2);
			const __m256i sLo = _mm256_unpacklo_epi8(sv, zero), sHi = _mm256_unpackhi_epi8(sv, zero);
			const __m256i dLo = _mm256_unpacklo_epi8(dv, zero), dHi = _mm256_unpackhi_epi8(dv, zero);
			// The sums reach 65025, beyond the signed 16-bit range, so the shift has to be the
			// logical one. The results are at most 254, and packus never saturates them.
			const __m256i oLo = _mm256_srli_epi16(
			    _mm256_add_epi16(_mm256_mullo_epi16(sLo, wLo), _mm256_mullo_epi16(dLo, _mm256_sub_epi16(k255, wLo))),
			    8);
			const __m256i oHi = _mm256_srli_epi16(
			    _mm256_add_epi16(_mm256_mullo_epi16(sHi, wHi), _mm256_mullo_epi16(dHi, _mm256_sub_epi16(k255, wHi))),
			    8);
			__m256i out = _mm256_or_si256(_mm256_packus_epi16(oLo, oHi), alphaBits);
			// The blend lowers opaque pixels slightly and would change transparent ones, so both
			// are put back from their unblended values. No lane can be in both masks, so the order
			// of the two selections is free.
			out = _mm256_blendv_epi8(out, sv, isFull);
			out = _mm256_blendv_epi8(out, dv, isZero);
			_mm256_storeu_si256((__m256i *)d, out);
		}
		// The remaining pixels, at most seven, take the scalar run in the same direction. With w =
		// 21, x is 16, and in a mirrored row the run starts 64 bytes below rowStart and goes on
		// downwards.
		if (x < w)
			plain8888Run(rowStart + walk.pixelStep * (ptrdiff_t)x, walk.pixelStep, s + (size_t)x * 4, w - x, aShift,
			             constAlpha);
	}
}
#endif

void plain8888(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, uint aShift, byte flip,
               uint32 constAlpha) {
#if VANTREL_BLIT_AVX2
	// The build setting only makes the vector loop available; whether it runs is decided here at
	// run time, with the scalar rows below as the fallback.
	if (Internal::useAvx2()) {
		plain8888Avx2(dst, src, dstPitch, srcPitch, w, h, aShift, flip, constAlpha);
		return;
	}
#endif
	const DestWalk walk(dst, dstPitch, w, h, 4, flip);
	for (uint y = 0; y < h; ++y)
		plain8888Run(walk.row(y), walk.pixelStep, src + (size_t)y * srcPitch, w, aShift, constAlpha);
}

// Turns the destination's run-time pixel size into a template argument, so the inner loop is
// compiled with fixed load and store widths.
template<AlphaKind Kind, int SrcBpp>
bool dispatchDest(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch, uint w,
                  uint h, const PixelFormat &dstFmt, const PixelFormat &srcFmt, uint32 key, byte flip, byte alpha) {
	switch (dstFmt.bytesPerPixel) {
		case 2:
			alphaCrossBlitLogic<SrcBpp, 2, Kind, false>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, dstFmt,
			                                            srcFmt, nullptr, key, flip, alpha);
			return true;
		case 4:
			alphaCrossBlitLogic<SrcBpp, 4, Kind, false>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, dstFmt,
			                                            srcFmt, nullptr, key, flip, alpha);
			return true;
		default:
			return false;
	}
}

template<AlphaKind Kind>
bool directBlit(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch, uint w,
                uint h, const PixelFormat &dstFmt, const PixelFormat &srcFmt, uint32 key, byte flip, byte alpha) {
	const uint dstBpp = dstFmt.bytesPerPixel;
	const uint srcBpp = srcFmt.bytesPerPixel;
	// The sizes are checked before the empty case, so an unsupported pair returns false even when
	// there would be nothing to draw. This check also lets the switch below treat its default as 4
	// bytes.
	if ((dstBpp != 2 && dstBpp != 4) || srcBpp < 2 || srcBpp > 4)
		return false;
	// A constant alpha of 0 has to stop here: blending with weight 0 still computes (255 * d) >>
	// 8, which would turn a channel of 255 into 254.
	if (alpha == 0 || w == 0 || h == 0)
		return true;
	// Only the plain kind may take this path, as plain8888 receives neither key nor mask. The
	// formats must be equal because it copies and blends bytes in place, without converting
	// channels.
	if (Kind == kAlphaPlain && srcFmt == dstFmt && isWhole8888(srcFmt)) {
		plain8888(dst, src, dstPitch, srcPitch, w, h, srcFmt.aShift, flip, alpha);
		return true;
	}
	switch (srcBpp) {
		case 2:
			return dispatchDest<Kind, 2>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, dstFmt, srcFmt, key, flip,
			                             alpha);
		case 3:
			return dispatchDest<Kind, 3>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, dstFmt, srcFmt, key, flip,
			                             alpha);
		default:
			return dispatchDest<Kind, 4>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, dstFmt, srcFmt, key, flip,
			                             alpha);
	}
}

// The source is fixed at one index byte per pixel, so only the destination size is left to choose.
// The destination format is passed twice because the map's colours are in it; map needs an entry
// for each index that occurs in the source.
template<AlphaKind Kind>
bool mapBlit(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch, uint w, uint h,
             const PixelFormat &dstFmt, const uint32 *map, uint32 key, byte flip, byte alpha) {
	switch (dstFmt.bytesPerPixel) {
		case 2:
			alphaCrossBlitLogic<1, 2, Kind, true>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, dstFmt, dstFmt,
			                                      map, key, flip, alpha);
			return true;
		case 4:
			alphaCrossBlitLogic<1, 4, Kind, true>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, dstFmt, dstFmt,
			                                      map, key, flip, alpha);
			return true;
		default:
			return false;
	}
}

// Runs fn over every pixel of the rectangle; the in-place routines read and write one pixel
// at a time, so the destination may be the source.
template<int Bpp, typename Fn>
void eachPixel(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, Fn fn) {
	for (uint y = 0; y < h; ++y) {
		byte *d = dst + (size_t)y * dstPitch;
		const byte *s = src + (size_t)y * srcPitch;
		for (uint x = 0; x < w; ++x, d += Bpp, s += Bpp)
			fn(d, load<Bpp>(s));
	}
}

// The default case stands for 4 bytes, so callers must have refused sizes other than 1, 2 and 4
// beforehand, as both routines below do.
template<typename Fn>
void eachPixelOfSize(uint bpp, byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, Fn fn) {
	switch (bpp) {
		case 1:
			eachPixel<1>(dst, src, dstPitch, srcPitch, w, h, fn);
			break;
		case 2:
			eachPixel<2>(dst, src, dstPitch, srcPitch, w, h, fn);
			break;
		default:
			eachPixel<4>(dst, src, dstPitch, srcPitch, w, h, fn);
			break;
	}
}

// Covers only the bits that carry colour, leaving out alpha and any unused bits; a channel with a
// loss of 8 or more is absent and adds nothing. For 5-6-5 with shifts 11, 5 and 0, the parts are
// 0xF800, 0x07E0 and 0x001F.
inline uint32 colorMaskOf(const PixelFormat &f) {
	uint32 m = 0;
	if (f.rLoss < 8)
		m |= (255u >> f.rLoss) << f.rShift;
	if (f.gLoss < 8)
		m |= (255u >> f.gLoss) << f.gShift;
	if (f.bLoss < 8)
		m |= (255u >> f.bLoss) << f.bShift;
	return m;
}

// Masking removes the alpha given to ARGBToColor, so the result can be compared directly with a
// pixel masked by colorMaskOf, and stored as it is it has alpha 0.
inline uint32 packRGBOnly(const PixelFormat &f, byte r, byte g, byte b) {
	return f.ARGBToColor(255, r, g, b) & colorMaskOf(f);
}

} // namespace

bool alphaCrossBlit(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, const PixelFormat &dstFmt,
                    const PixelFormat &srcFmt, byte flip, byte alpha) {
	return directBlit<kAlphaPlain>(dst, src, nullptr, dstPitch, srcPitch, 0, w, h, dstFmt, srcFmt, 0, flip, alpha);
}

bool alphaCrossKeyBlit(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h,
                       const PixelFormat &dstFmt, const PixelFormat &srcFmt, uint32 key, byte flip, byte alpha) {
	return directBlit<kAlphaKey>(dst, src, nullptr, dstPitch, srcPitch, 0, w, h, dstFmt, srcFmt, key, flip, alpha);
}

bool alphaCrossMaskBlit(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch,
                        uint w, uint h, const PixelFormat &dstFmt, const PixelFormat &srcFmt, byte flip, byte alpha) {
	return directBlit<kAlphaMask>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, dstFmt, srcFmt, 0, flip, alpha);
}

bool alphaCrossBlitMap(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h,
                       const PixelFormat &dstFmt, const uint32 *map, byte flip, byte alpha) {
	return mapBlit<kAlphaPlain>(dst, src, nullptr, dstPitch, srcPitch, 0, w, h, dstFmt, map, 0, flip, alpha);
}

// The key is a palette index. With key 3, a pixel of index 5 is still drawn even if map[5] equals
// map[3].
bool alphaCrossKeyBlitMap(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h,
                          const PixelFormat &dstFmt, const uint32 *map, uint32 key, byte flip, byte alpha) {
	return mapBlit<kAlphaKey>(dst, src, nullptr, dstPitch, srcPitch, 0, w, h, dstFmt, map, key, flip, alpha);
}

bool alphaCrossMaskBlitMap(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch,
                           uint w, uint h, const PixelFormat &dstFmt, const uint32 *map, byte flip, byte alpha) {
	return mapBlit<kAlphaMask>(dst, src, mask, dstPitch, srcPitch, maskPitch, w, h, dstFmt, map, 0, flip, alpha);
}

// Matching pixels become the new colour with alpha 0; the pixel's own alpha plays no part in the
// match. Pixels that don't match are stored only with overwriteAlpha, which makes them fully
// opaque. A false result means either that no pixel matched or that the format has no alpha or an
// unhandled size.
bool keyColorToTransparent(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h,
                           const PixelFormat &format, bool overwriteAlpha, byte rKey, byte gKey, byte bKey, byte rNew,
                           byte gNew, byte bNew) {
	const uint bpp = format.bytesPerPixel;
	if (format.aLoss >= 8 || (bpp != 1 && bpp != 2 && bpp != 4))
		return false;
	const uint32 colorMask = colorMaskOf(format);
	const uint32 alphaMask = alphaMaskOf(format);
	const uint32 key = packRGBOnly(format, rKey, gKey, bKey);
	const uint32 replacement = packRGBOnly(format, rNew, gNew, bNew);
	bool matched = false;
	eachPixelOfSize(bpp, dst, src, dstPitch, srcPitch, w, h, [&](byte *d, uint32 p) {
		if ((p & colorMask) == key) {
			store(d, bpp, replacement);
			matched = true;
		} else if (overwriteAlpha) {
			store(d, bpp, p | alphaMask);
		}
	});
	return matched;
}

bool setAlphaChannel(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h,
                     const PixelFormat &format, bool skipTransparent, byte alpha) {
	const uint bpp = format.bytesPerPixel;
	if (format.aLoss >= 8 || (bpp != 1 && bpp != 2 && bpp != 4))
		return false;
	const uint32 colorMask = colorMaskOf(format);
	const uint32 alphaMask = alphaMaskOf(format);
	// The 8-bit alpha is cut to the format's width before being placed: with aLoss 4 and aShift
	// 12, alpha 200 becomes 12 and the bits are 0xC000.
	const uint32 alphaBits = ((uint32)(alpha >> format.aLoss)) << format.aShift;
	eachPixelOfSize(bpp, dst, src, dstPitch, srcPitch, w, h, [&](byte *d, uint32 p) {
		// Transparent pixels are stored unchanged rather than skipped, so a separate destination
		// still receives the whole picture.
		if (skipTransparent && (p & alphaMask) == 0)
			store(d, bpp, p);
		else
			store(d, bpp, (p & colorMask) | alphaBits);
	});
	return true;
}

} // namespace Graphics

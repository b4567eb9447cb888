/*
 * Converts planar YUV pictures into 16-bit or 32-bit RGB surfaces. The public convert functions
 * check their arguments, clip the picture to the destination and fetch a lookup for its pixel
 * format and luminance scale, which the manager keeps until another pair is asked for. A Packer
 * wraps that lookup, and the row templates run once per row or pair of rows with the pixel type
 * chosen from bytesPerPixel. With SSE2 or AVX2, vector code converts the leading pixels of a row
 * and returns the index where the scalar loop goes on. Both ways must give identical pixels, so a
 * change to the tables' rounding or clamping has to be made in the vector arithmetic too. The
 * 4:1:0 path interpolates its chroma and uses the scalar Packer alone.
 */
#include "graphics/yuv_to_rgb.h"

#include "common/textconsole.h"
#include "graphics/surface.h"

#include "graphics/blit/cpu_features.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if VANTREL_BLIT_AVX2
#include <immintrin.h>
#endif

namespace Graphics {

// Builds two sets of tables: _channelTab turns a biased sum of luminance and chroma into a clamped
// channel value already reduced by the channel's loss, and _colorTab turns a chroma sample into an
// offset into _channelTab.
YUVToRGBLookup::YUVToRGBLookup(const PixelFormat &format, YUVToRGBManager::LuminanceScale scale)
    : _format(format), _scale(scale) {
	// Channels of equal loss read one table; the others get tables of their own after it.
	const uint redTable = 0;
	// For 5-6-5 bits the losses are 3, 2 and 3, so red and blue share table 0, green gets table 1
	// and the count is 2. With three equal losses everything reads table 0.
	const uint greenTable = format.gLoss == format.rLoss ? 0 : 1;
	uint blueTable;
	if (format.bLoss == format.rLoss)
		blueTable = 0;
	else if (format.bLoss == format.gLoss)
		blueTable = greenTable;
	else
		blueTable = greenTable == 0 ? 1 : 2;
	_tableCount = (greenTable > blueTable ? greenTable : blueTable) + 1;

	const uint8 losses[3] = {format.rLoss, format.gLoss, format.bLoss};
	const uint tables[3] = {redTable, greenTable, blueTable};
	for (uint c = 0; c < 3; ++c) {
		byte *tab = _channelTab + tables[c] * 768;
		const uint loss = losses[c];
		// Index k stands for luminance plus chroma term plus 256. The terms run from -226 to 225,
		// both for blue, so k stays within 30 to 736 and the 768 entries need no bounds check.
		for (int k = 0; k < 768; ++k) {
			int v;
			if (scale == YUVToRGBManager::kLuminanceScaleFull) {
				v = k - 256;
				v = v < 0 ? 0 : (v > 255 ? 255 : v);
			} else {
				// Limited luminance 16 to 235 sits at 272 to 491 once biased. For example k = 382
				// gives t = 110 and 110 * 255 / 219 = 128.
				const int t = k < 272 ? 272 : (k > 491 ? 491 : k);
				v = (int)((uint)(t - 272) * 255u / 219u);
			}
			// A loss of 8 (a missing channel) leaves 0.
			tab[k] = (byte)(loss >= 8 ? 0 : (uint)v >> loss);
		}
	}
	// Tables that no channel uses are zeroed, so the whole array has defined contents.
	for (uint c = _tableCount; c < 3; ++c)
		for (int k = 0; k < 768; ++k)
			_channelTab[c * 768 + k] = 0;

	// The chroma entries carry the start of their channel's table, so that one addition of the
	// luminance gives the final index.
	const int greenOffset = (int)greenTable * 768, blueOffset = (int)blueTable * 768;
	for (int i = 0; i < 256; ++i) {
		const int d = i - 128;
		// The product is truncated toward zero before the bias is added. Adding 256 first would
		// round negative products down instead: for d = -128 red gives -179.37, which must become
		// -179 and the entry 77. The vector code relies on this rounding.
		_colorTab[i] = (int16)((int)(1.4013377926421404 * d) + 256);
		_colorTab[256 + i] = (int16)((int)(-0.7136038186157518 * d) + 256 + greenOffset);
		// Green is the sum of two entries, so the bias and table offset are in the Cr entry only;
		// having them here as well would count them twice.
		_colorTab[512 + i] = (int16)((int)(-0.34441087613293053 * d));
		_colorTab[768 + i] = (int16)((int)(1.7734138972809665 * d) + 256 + blueOffset);
	}
}

namespace {

// What one chroma sample adds to the luminance of each channel, as offsets into the tables.
struct Chroma {
	int r, g, b;
};

// Scalar conversion of single pixels. It copies the shifts and table pointers out of the lookup
// but does not own the lookup, which has to outlive it.
class Packer {
public:
	explicit Packer(const YUVToRGBLookup &lookup) : _lookup(lookup), _tab(lookup.channelTables()) {
		const PixelFormat &f = lookup.getFormat();
		_crR = lookup.crToRed();
		_crG = lookup.crToGreen();
		_cbG = lookup.cbToGreen();
		_cbB = lookup.cbToBlue();
		_rShift = f.rShift;
		_gShift = f.gShift;
		_bShift = f.bShift;
		_aShift = f.aShift;
		_aLoss = f.aLoss;
		// Must come after _aShift and _aLoss are set, because alphaBits reads both.
		_opaque = alphaBits(255);
	}

	// A neutral sample of 128 yields the bare bias: with u = v = 128 red is 256, so luminance 255
	// reads entry 511, which is 255 in a full-range table without loss.
	Chroma chroma(byte u, byte v) const {
		Chroma c;
		c.r = _crR[v];
		c.g = (int16)(_cbG[u] + _crG[v]);
		c.b = _cbB[u];
		return c;
	}

	// A loss of 8 means the format has no alpha, and the result is then 0 whatever the shift is.
	uint32 alphaBits(byte a) const { return _aLoss >= 8 ? 0 : ((uint32)(a >> _aLoss) << _aShift); }

	// No clamping is needed here, since the table entries are already clamped and shortened to the
	// channel's width. The alpha argument must already be in position, as alphaBits or opaque
	// returns it.
	uint32 pack(byte y, const Chroma &c, uint32 alpha) const {
		return alpha | ((uint32)_tab[y + c.r] << _rShift) | ((uint32)_tab[y + c.g] << _gShift) |
		       ((uint32)_tab[y + c.b] << _bShift);
	}
	uint32 opaque() const { return _opaque; }
	const YUVToRGBLookup &lookup() const { return _lookup; }

private:
	const YUVToRGBLookup &_lookup;
	const byte *_tab;
	const int16 *_crR, *_crG, *_cbG, *_cbB;
	uint _rShift, _gShift, _bShift, _aShift, _aLoss;
	uint32 _opaque;
};

#if defined(__SSE2__)
// Reads exactly eight bytes, at any alignment, and zero-extends them to 16-bit lanes.
inline __m128i widen8(const byte *p) {
	return _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)p), _mm_setzero_si128());
}

// Multipliers m with floor(c x a) = (2a x m) >> 16 for every a in 0..128, c the four chroma factors.
const int16 kCrToRed = (int16)45919, kCrToGreen = (int16)23383, kCbToGreen = (int16)11284, kCbToBlue = (int16)58110;

// trunc(c x d) for d in -128..127 and 0 < c < 2, given m: floor(c x |d|) is (2|d| x m) >> 16
// exactly for every |d| up to 128 with the multipliers used below.
inline __m128i scaleChroma(__m128i magnitude2, __m128i sign, int16 m) {
	// The multipliers are the factors times 32768, and the doubled magnitude supplies the missing
	// factor of two. Those above 32767 turn negative as int16, but the unsigned multiply reads the
	// same bits as the intended value. For d = -128 red is (256 * 45919) >> 16 = 179.
	const __m128i p = _mm_mulhi_epu16(magnitude2, _mm_set1_epi16(m));
	// Where sign is -1 this negates, and where it is 0 it changes nothing. Working on the
	// magnitude and restoring the sign afterwards is what truncates toward zero, as the tables do.
	return _mm_sub_epi16(_mm_xor_si128(p, sign), sign);
}

// Eight pixels at a time, with the same results as the tables: the chroma terms are the tables'
// products computed exactly, and clamping, range scaling and loss are done as arithmetic.
class VectorPacker {
public:
	// Prepares the shift counts for the format and picks one of three ways to build pixels: whole
	// bytes, two 16-bit halves, or 32-bit lanes when a channel crosses bit 16.
	VectorPacker(const YUVToRGBLookup &lookup, uint32 opaque) {
		const PixelFormat &f = lookup.getFormat();
		_limited = lookup.getScale() == YUVToRGBManager::kLuminanceScaleLimited;
		_rLoss = _mm_cvtsi32_si128(f.rLoss);
		_gLoss = _mm_cvtsi32_si128(f.gLoss);
		_bLoss = _mm_cvtsi32_si128(f.bLoss);
		_aLoss = _mm_cvtsi32_si128(f.aLoss);
		// A 32-bit pixel is built as two 16-bit halves; a shift of 16 or more puts nothing in a half.
		_split = true;
		const uint8 losses[4] = {f.rLoss, f.gLoss, f.bLoss, f.aLoss};
		const uint8 shifts[4] = {f.rShift, f.gShift, f.bShift, f.aShift};
		for (int c = 0; c < 4; ++c) {
			const int bits = losses[c] >= 8 ? 0 : 8 - losses[c];
			int low = 16, high = 16;
			// Eight bits at shift 8 end at bit 16 and go to the low half; at shift 16 they go to
			// the high half with shift 0; at shift 10 they cover bits 10 to 17, fit neither half
			// and rule out the split.
			if (bits && shifts[c] + bits <= 16)
				low = shifts[c];
			else if (bits && shifts[c] >= 16)
				high = shifts[c] - 16;
			else if (bits)
				_split = false;
			_low[c] = _mm_cvtsi32_si128(low);
			_high[c] = _mm_cvtsi32_si128(high);
			_shift[c] = _mm_cvtsi32_si128(shifts[c]);
		}
		// Full-range 8-bit channels on byte boundaries: saturating packs do the clamping and
		// byte interleaving builds the pixels.
		_bytes = f.bytesPerPixel == 4 && !_limited && f.rLoss == 0 && f.gLoss == 0 && f.bLoss == 0 &&
		         (f.aLoss == 0 || f.aLoss == 8);
		// The byte index is the shift divided by 8, which matches memory order because x86 is
		// little-endian. The entries for red, green and blue mean something only while _bytes
		// stays true.
		const int positions[4] = {f.rShift / 8, f.gShift / 8, f.bShift / 8, f.aLoss == 0 ? f.aShift / 8 : -1};
		bool used[4] = {false, false, false, false};
		for (int c = 0; c < 4 && _bytes; ++c) {
			if (positions[c] < 0)
				continue;
			// The range test has to come before used[] is indexed. Two channels on the same byte
			// are refused as well, since each one needs a slot of its own.
			if (shifts[c] % 8 != 0 || positions[c] > 3 || used[positions[c]])
				_bytes = false;
			else
				used[positions[c]] = true;
		}
		for (int c = 0; c < 4; ++c)
			_position[c] = positions[c];
		_opaqueLow = _mm_set1_epi16((int16)(opaque & 0xFFFF));
		_opaqueHigh = _mm_set1_epi16((int16)(opaque >> 16));
		_opaque = _mm_set1_epi32((int)opaque);
	}

	// What eight chroma samples add to the luminance of each channel.
	static void terms(const byte *u, const byte *v, __m128i &r, __m128i &g, __m128i &b) {
		// Centred samples lie in -128 to 127. The arithmetic shift by 15 makes a mask of -1 or 0
		// from the sign, and au and av become twice the magnitude, at most 256. Unlike the table
		// entries, the resulting terms carry no bias of 256.
		const __m128i du = _mm_sub_epi16(widen8(u), _mm_set1_epi16(128));
		const __m128i dv = _mm_sub_epi16(widen8(v), _mm_set1_epi16(128));
		const __m128i su = _mm_srai_epi16(du, 15), sv = _mm_srai_epi16(dv, 15);
		const __m128i au = _mm_slli_epi16(_mm_sub_epi16(_mm_xor_si128(du, su), su), 1);
		const __m128i av = _mm_slli_epi16(_mm_sub_epi16(_mm_xor_si128(dv, sv), sv), 1);
		r = scaleChroma(av, sv, kCrToRed);
		b = scaleChroma(au, su, kCbToBlue);
		// Both green coefficients are negative.
		g = _mm_sub_epi16(_mm_setzero_si128(),
		                  _mm_add_epi16(scaleChroma(av, sv, kCrToGreen), scaleChroma(au, su, kCbToGreen)));
	}

	// Packs eight pixels of any supported format. With kAlpha false the argument a is ignored and
	// the constant opaque bits are used. The inputs are 16-bit lanes, and y plus a term stays
	// within -226 to 480, so it cannot overflow.
	template<typename Pixel, bool kAlpha>
	void pack8(Pixel *dst, __m128i y, __m128i r, __m128i g, __m128i b, __m128i a) const {
		r = channel(_mm_add_epi16(y, r), _rLoss);
		g = channel(_mm_add_epi16(y, g), _gLoss);
		b = channel(_mm_add_epi16(y, b), _bLoss);
		if (kAlpha)
			a = _mm_srl_epi16(a, _aLoss);
		// A 16-bit pixel has all its channels in the low half, so it takes this path even if
		// _split is false.
		if (sizeof(Pixel) == 2 || _split) {
			__m128i lo = _mm_or_si128(_mm_or_si128(_mm_sll_epi16(r, _low[0]), _mm_sll_epi16(g, _low[1])),
			                          _mm_sll_epi16(b, _low[2]));
			lo = _mm_or_si128(lo, kAlpha ? _mm_sll_epi16(a, _low[3]) : _opaqueLow);
			if (sizeof(Pixel) == 2) {
				_mm_storeu_si128((__m128i *)dst, lo);
				return;
			}
			__m128i hi = _mm_or_si128(_mm_or_si128(_mm_sll_epi16(r, _high[0]), _mm_sll_epi16(g, _high[1])),
			                          _mm_sll_epi16(b, _high[2]));
			hi = _mm_or_si128(hi, kAlpha ? _mm_sll_epi16(a, _high[3]) : _opaqueHigh);
			// Interleaving puts each low half before its high half, which is the little-endian
			// layout of a 32-bit pixel.
			_mm_storeu_si128((__m128i *)dst, _mm_unpacklo_epi16(lo, hi));
			_mm_storeu_si128((__m128i *)dst + 1, _mm_unpackhi_epi16(lo, hi));
			return;
		}
		// A channel across the two halves: whole 32-bit lanes.
		const __m128i zero = _mm_setzero_si128();
		// Zero-extending each channel to 32 bits first lets the shift carry bits across bit 16,
		// where 16-bit lanes would lose them.
		__m128i lo = _mm_or_si128(_mm_or_si128(_mm_sll_epi32(_mm_unpacklo_epi16(r, zero), _shift[0]),
		                                       _mm_sll_epi32(_mm_unpacklo_epi16(g, zero), _shift[1])),
		                          _mm_sll_epi32(_mm_unpacklo_epi16(b, zero), _shift[2]));
		__m128i hi = _mm_or_si128(_mm_or_si128(_mm_sll_epi32(_mm_unpackhi_epi16(r, zero), _shift[0]),
		                                       _mm_sll_epi32(_mm_unpackhi_epi16(g, zero), _shift[1])),
		                          _mm_sll_epi32(_mm_unpackhi_epi16(b, zero), _shift[2]));
		if (kAlpha) {
			lo = _mm_or_si128(lo, _mm_sll_epi32(_mm_unpacklo_epi16(a, zero), _shift[3]));
			hi = _mm_or_si128(hi, _mm_sll_epi32(_mm_unpackhi_epi16(a, zero), _shift[3]));
		} else {
			lo = _mm_or_si128(lo, _opaque);
			hi = _mm_or_si128(hi, _opaque);
		}
		_mm_storeu_si128((__m128i *)dst, lo);
		_mm_storeu_si128((__m128i *)dst + 1, hi);
	}

	// Has to be true before pack16Bytes or the AVX2 rows are used, because they index their slots
	// with bytePositions without checking.
	bool byteChannels() const { return _bytes; }
	const int *bytePositions() const { return _position; }

	// Sixteen pixels of a byte-channel format; the terms cover pixels 0-7 and 8-15.
	void pack16Bytes(uint32 *dst, const byte *yp, __m128i rl, __m128i rh, __m128i gl, __m128i gh, __m128i bl,
	                 __m128i bh, const byte *ap) const {
		const __m128i zero = _mm_setzero_si128();
		const __m128i yv = _mm_loadu_si128((const __m128i *)yp);
		const __m128i ylo = _mm_unpacklo_epi8(yv, zero), yhi = _mm_unpackhi_epi8(yv, zero);
		// A slot that no channel claims stays zero, so a format without alpha gets 0 in its spare
		// byte, the same as the scalar opaque bits.
		__m128i slot[4] = {zero, zero, zero, zero};
		// The saturating pack is the clamp to 0 to 255: -226 becomes 0 and 480 becomes 255. It
		// does no range scaling, which is why limited luminance is kept off this path.
		slot[_position[0]] = _mm_packus_epi16(_mm_add_epi16(ylo, rl), _mm_add_epi16(yhi, rh));
		slot[_position[1]] = _mm_packus_epi16(_mm_add_epi16(ylo, gl), _mm_add_epi16(yhi, gh));
		slot[_position[2]] = _mm_packus_epi16(_mm_add_epi16(ylo, bl), _mm_add_epi16(yhi, bh));
		if (_position[3] >= 0)
			slot[_position[3]] = ap ? _mm_loadu_si128((const __m128i *)ap) : _mm_set1_epi8((char)0xFF);
		// Bytes 0 and 1 of every pixel are paired, then bytes 2 and 3; interleaving those pairs as
		// 16-bit units gives whole pixels in order.
		const __m128i lo01 = _mm_unpacklo_epi8(slot[0], slot[1]), hi01 = _mm_unpackhi_epi8(slot[0], slot[1]);
		const __m128i lo23 = _mm_unpacklo_epi8(slot[2], slot[3]), hi23 = _mm_unpackhi_epi8(slot[2], slot[3]);
		_mm_storeu_si128((__m128i *)dst, _mm_unpacklo_epi16(lo01, lo23));
		_mm_storeu_si128((__m128i *)dst + 1, _mm_unpackhi_epi16(lo01, lo23));
		_mm_storeu_si128((__m128i *)dst + 2, _mm_unpacklo_epi16(hi01, hi23));
		_mm_storeu_si128((__m128i *)dst + 3, _mm_unpackhi_epi16(hi01, hi23));
	}

private:
	// Arithmetic twin of _channelTab for an unbiased sum k: clamp, stretch if limited, then drop
	// the loss bits. A loss of 8 shifts everything out and leaves 0.
	__m128i channel(__m128i k, __m128i loss) const {
		__m128i t;
		if (_limited) {
			// (t * 255) / 219 for t in 0..219 is t + (t * 10774) >> 16, exactly.
			t = _mm_sub_epi16(_mm_min_epi16(_mm_max_epi16(k, _mm_set1_epi16(16)), _mm_set1_epi16(235)),
			                  _mm_set1_epi16(16));
			// For t = 110 the product 110 * 10774 has a high half of 18, and 110 + 18 = 128, as in
			// the table. For t = 219 it is 219 + 36 = 255.
			t = _mm_add_epi16(t, _mm_mulhi_epu16(t, _mm_set1_epi16(10774)));
		} else {
			t = _mm_min_epi16(_mm_max_epi16(k, _mm_setzero_si128()), _mm_set1_epi16(255));
		}
		return _mm_srl_epi16(t, loss);
	}

	bool _limited, _split, _bytes;
	int _position[4]; // byte of r, g, b and a in a byte-channel pixel; -1 for none
	__m128i _rLoss, _gLoss, _bLoss, _aLoss;
	__m128i _low[4], _high[4], _shift[4];
	__m128i _opaqueLow, _opaqueHigh, _opaque;
};

#if VANTREL_BLIT_AVX2
// The byte-channel path with 32 pixels a step, for processors with AVX2.
VANTREL_TARGET_AVX2 inline __m256i scaleChroma256(__m256i magnitude2, __m256i sign, int16 m) {
	const __m256i p = _mm256_mulhi_epu16(magnitude2, _mm256_set1_epi16(m));
	return _mm256_sub_epi16(_mm256_xor_si256(p, sign), sign);
}

// The terms of sixteen chroma samples, in order.
VANTREL_TARGET_AVX2 inline void terms16(const byte *u, const byte *v, __m256i &r, __m256i &g, __m256i &b) {
	// The widening load keeps the samples in order across both 128-bit lanes: 0-7 in the low one
	// and 8-15 in the high one. Callers depend on that when they rearrange the terms.
	const __m256i du =
	    _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128((const __m128i *)u)), _mm256_set1_epi16(128));
	const __m256i dv =
	    _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128((const __m128i *)v)), _mm256_set1_epi16(128));
	const __m256i su = _mm256_srai_epi16(du, 15), sv = _mm256_srai_epi16(dv, 15);
	const __m256i au = _mm256_slli_epi16(_mm256_sub_epi16(_mm256_xor_si256(du, su), su), 1);
	const __m256i av = _mm256_slli_epi16(_mm256_sub_epi16(_mm256_xor_si256(dv, sv), sv), 1);
	r = scaleChroma256(av, sv, kCrToRed);
	b = scaleChroma256(au, su, kCbToBlue);
	g = _mm256_sub_epi16(_mm256_setzero_si256(),
	                     _mm256_add_epi16(scaleChroma256(av, sv, kCrToGreen), scaleChroma256(au, su, kCbToGreen)));
}

// Thirty-two pixels; lo holds the terms of pixels 0-7 and 16-23, hi those of 8-15 and 24-31,
// the order in which the in-lane unpacking meets them.
VANTREL_TARGET_AVX2 inline void pack32Bytes(uint32 *dst, const byte *yp, const __m256i lo[3], const __m256i hi[3],
                                            const byte *ap, const int position[4]) {
	const __m256i zero = _mm256_setzero_si256();
	const __m256i yv = _mm256_loadu_si256((const __m256i *)yp);
	const __m256i ylo = _mm256_unpacklo_epi8(yv, zero), yhi = _mm256_unpackhi_epi8(yv, zero);
	__m256i slot[4] = {zero, zero, zero, zero};
	// Packing works within each lane too, so it undoes the split made by the unpacking, and every
	// slot holds its 32 bytes in pixel order, just like the alpha loaded below.
	for (int c = 0; c < 3; ++c)
		slot[position[c]] = _mm256_packus_epi16(_mm256_add_epi16(ylo, lo[c]), _mm256_add_epi16(yhi, hi[c]));
	if (position[3] >= 0)
		slot[position[3]] = ap ? _mm256_loadu_si256((const __m256i *)ap) : _mm256_set1_epi8((char)0xFF);
	const __m256i lo01 = _mm256_unpacklo_epi8(slot[0], slot[1]), hi01 = _mm256_unpackhi_epi8(slot[0], slot[1]);
	const __m256i lo23 = _mm256_unpacklo_epi8(slot[2], slot[3]), hi23 = _mm256_unpackhi_epi8(slot[2], slot[3]);
	// Pixels 0-3 with 16-19, 4-7 with 20-23, 8-11 with 24-27 and 12-15 with 28-31.
	const __m256i a = _mm256_unpacklo_epi16(lo01, lo23), b = _mm256_unpackhi_epi16(lo01, lo23);
	const __m256i c = _mm256_unpacklo_epi16(hi01, hi23), d = _mm256_unpackhi_epi16(hi01, hi23);
	// Selector 0x20 joins the low lanes of both operands and 0x31 the high ones, so the four
	// stores write pixels 0-7, 8-15, 16-23 and 24-31.
	_mm256_storeu_si256((__m256i *)dst, _mm256_permute2x128_si256(a, b, 0x20));
	_mm256_storeu_si256((__m256i *)dst + 1, _mm256_permute2x128_si256(c, d, 0x20));
	_mm256_storeu_si256((__m256i *)dst + 2, _mm256_permute2x128_si256(a, b, 0x31));
	_mm256_storeu_si256((__m256i *)dst + 3, _mm256_permute2x128_si256(c, d, 0x31));
}

VANTREL_TARGET_AVX2 int avx2Row(uint32 *dst, const byte *y, const byte *u, const byte *v, const byte *a, int width,
                                const int position[4]) {
	int x = 0;
	for (; x + 32 <= width; x += 32) {
		__m256i t0[3], t1[3], lo[3], hi[3];
		terms16(u + x, v + x, t0[0], t0[1], t0[2]);
		terms16(u + x + 16, v + x + 16, t1[0], t1[1], t1[2]);
		for (int c = 0; c < 3; ++c) {
			// t0 holds the terms of pixels 0-7 and 8-15, t1 those of 16-23 and 24-31. Taking the
			// low lanes of both and then the high lanes gives the order pack32Bytes expects.
			lo[c] = _mm256_permute2x128_si256(t0[c], t1[c], 0x20);
			hi[c] = _mm256_permute2x128_si256(t0[c], t1[c], 0x31);
		}
		pack32Bytes(dst + x, y + x, lo, hi, a ? a + x : nullptr, position);
	}
	return x;
}

// Converts one or two rows with chroma halved across. A null dst1 means a single row, and y1 and
// a1 are then not read.
VANTREL_TARGET_AVX2 int avx2RowPair(uint32 *dst0, uint32 *dst1, const byte *y0, const byte *y1, const byte *u,
                                    const byte *v, const byte *a0, const byte *a1, int width, const int position[4]) {
	int x = 0;
	for (; x + 32 <= width; x += 32) {
		__m256i t[3], lo[3], hi[3];
		terms16(u + x / 2, v + x / 2, t[0], t[1], t[2]);
		for (int c = 0; c < 3; ++c) {
			// Unpacking a register with itself doubles each sample. In-lane, lo gets samples 0-3
			// and 8-11, which are pixels 0-7 and 16-23, so no lane exchange is needed here.
			lo[c] = _mm256_unpacklo_epi16(t[c], t[c]);
			hi[c] = _mm256_unpackhi_epi16(t[c], t[c]);
		}
		pack32Bytes(dst0 + x, y0 + x, lo, hi, a0 ? a0 + x : nullptr, position);
		if (dst1)
			pack32Bytes(dst1 + x, y1 + x, lo, hi, a1 ? a1 + x : nullptr, position);
	}
	return x;
}
#endif

// Full-resolution chroma, eight pixels a step; returns the first pixel left undone.
template<typename Pixel>
int vectorRow(const VectorPacker &vp, Pixel *dst, const byte *y, const byte *u, const byte *v, const byte *a,
              int width) {
	int x = 0;
#if VANTREL_BLIT_AVX2
	// The loops share x and hand over from wide to narrow steps. With AVX2 and a width of 45, 32
	// pixels are done here, the 16-pixel loop has no room, the 8-pixel loop reaches 40 and the
	// caller does the last five.
	if (sizeof(Pixel) == 4 && vp.byteChannels() && Internal::useAvx2())
		x = avx2Row((uint32 *)dst, y, u, v, a, width, vp.bytePositions());
#endif
	if (sizeof(Pixel) == 4 && vp.byteChannels())
		for (; x + 16 <= width; x += 16) {
			__m128i r0, g0, b0, r1, g1, b1;
			VectorPacker::terms(u + x, v + x, r0, g0, b0);
			VectorPacker::terms(u + x + 8, v + x + 8, r1, g1, b1);
			vp.pack16Bytes((uint32 *)(dst + x), y + x, r0, r1, g0, g1, b0, b1, a ? a + x : nullptr);
		}
	for (; x + 8 <= width; x += 8) {
		__m128i r, g, b;
		VectorPacker::terms(u + x, v + x, r, g, b);
		if (a)
			vp.pack8<Pixel, true>(dst + x, widen8(y + x), r, g, b, widen8(a + x));
		else
			vp.pack8<Pixel, false>(dst + x, widen8(y + x), r, g, b, _mm_setzero_si128());
	}
	return x;
}

// Chroma halved across, sixteen pixels of one or two rows a step; returns the first pixel left.
template<typename Pixel>
int vectorRowPair(const VectorPacker &vp, Pixel *dst0, Pixel *dst1, const byte *y0, const byte *y1, const byte *u,
                  const byte *v, const byte *a0, const byte *a1, int width) {
	int x = 0;
#if VANTREL_BLIT_AVX2
	if (sizeof(Pixel) == 4 && vp.byteChannels() && Internal::useAvx2())
		x = avx2RowPair((uint32 *)dst0, (uint32 *)dst1, y0, y1, u, v, a0, a1, width, vp.bytePositions());
#endif
	// Each step reads eight chroma samples for sixteen pixels, so it stays within the samples that
	// the width covers. There is no 8-pixel step, and up to 15 pixels are left to the caller.
	for (; x + 16 <= width; x += 16) {
		__m128i r, g, b;
		VectorPacker::terms(u + x / 2, v + x / 2, r, g, b);
		const __m128i rl = _mm_unpacklo_epi16(r, r), rh = _mm_unpackhi_epi16(r, r);
		const __m128i gl = _mm_unpacklo_epi16(g, g), gh = _mm_unpackhi_epi16(g, g);
		const __m128i bl = _mm_unpacklo_epi16(b, b), bh = _mm_unpackhi_epi16(b, b);
		Pixel *dsts[2] = {dst0, dst1};
		const byte *ys[2] = {y0, y1}, *as[2] = {a0, a1};
		// Stops at a null second destination, which is how convertRow passes a single row; ys[1]
		// is null then and must not be touched.
		for (int row = 0; row < 2 && dsts[row]; ++row) {
			if (sizeof(Pixel) == 4 && vp.byteChannels()) {
				vp.pack16Bytes((uint32 *)(dsts[row] + x), ys[row] + x, rl, rh, gl, gh, bl, bh,
				               as[row] ? as[row] + x : nullptr);
			} else if (as[row]) {
				vp.pack8<Pixel, true>(dsts[row] + x, widen8(ys[row] + x), rl, gl, bl, widen8(as[row] + x));
				vp.pack8<Pixel, true>(dsts[row] + x + 8, widen8(ys[row] + x + 8), rh, gh, bh, widen8(as[row] + x + 8));
			} else {
				vp.pack8<Pixel, false>(dsts[row] + x, widen8(ys[row] + x), rl, gl, bl, _mm_setzero_si128());
				vp.pack8<Pixel, false>(dsts[row] + x + 8, widen8(ys[row] + x + 8), rh, gh, bh, _mm_setzero_si128());
			}
		}
	}
	return x;
}
#endif

// One row whose chroma samples each serve 1 << chromaShift pixels.
template<typename Pixel>
void convertRow(const Packer &p, Pixel *dst, const byte *y, const byte *u, const byte *v, const byte *a, int width,
                int chromaShift) {
	const uint32 opaque = p.opaque();
	int x = 0;
#if defined(__SSE2__)
	const VectorPacker vp(p.lookup(), p.opaque());
	// Any shift other than 0 goes to a routine that assumes two pixels per sample, so chromaShift
	// has to be 0 or 1.
	x = chromaShift == 0 ? vectorRow<Pixel>(vp, dst, y, u, v, a, width)
	                     : vectorRowPair<Pixel>(vp, dst, nullptr, y, nullptr, u, v, a, nullptr, width);
#endif
	// Finishes what the vector code left, or does the whole row where SSE2 is absent.
	for (; x < width; ++x) {
		const int j = x >> chromaShift;
		const Chroma c = p.chroma(u[j], v[j]);
		dst[x] = (Pixel)p.pack(y[x], c, a ? p.alphaBits(a[x]) : opaque);
	}
}

// Two rows sharing one row of chroma samples, each sample serving a 2 x 2 block.
template<typename Pixel>
void convertRowPair(const Packer &p, Pixel *dst0, Pixel *dst1, const byte *y0, const byte *y1, const byte *u,
                    const byte *v, const byte *a0, const byte *a1, int width) {
	const uint32 opaque = p.opaque();
	int x = 0;
#if defined(__SSE2__)
	const VectorPacker vp(p.lookup(), p.opaque());
	x = vectorRowPair<Pixel>(vp, dst0, dst1, y0, y1, u, v, a0, a1, width);
#endif
	// The chroma is looked up once per column and used for both rows. Clipping can leave an odd
	// width, and the last sample then serves one column.
	for (; x < width; ++x) {
		const Chroma c = p.chroma(u[x >> 1], v[x >> 1]);
		dst0[x] = (Pixel)p.pack(y0[x], c, a0 ? p.alphaBits(a0[x]) : opaque);
		dst1[x] = (Pixel)p.pack(y1[x], c, a1 ? p.alphaBits(a1[x]) : opaque);
	}
}

// The source planes of one picture, with pitches in bytes. The alpha plane is as large as the
// luminance plane and uses yPitch; a null a means opaque pixels.
struct Planes {
	const byte *y, *u, *v, *a;
	int yPitch, uvPitch;
};

// Later code treats every depth other than 2 bytes as 32-bit pixels, so other depths have to be
// stopped here. The casts to void keep the parameters used where assert expands to nothing.
void checkArguments(const Surface *dst, const byte *ySrc, const byte *uSrc, const byte *vSrc) {
	assert(dst && dst->getPixels());
	assert(dst->format.bytesPerPixel == 2 || dst->format.bytesPerPixel == 4);
	assert(ySrc && uSrc && vSrc);
	(void)dst;
	(void)ySrc;
	(void)uSrc;
	(void)vSrc;
}

// The part of the picture that the destination can take: nothing for an empty picture.
bool clipToDestination(const Surface *dst, int &width, int &height) {
	// Only the right and bottom edges are cut, so the source pointers and pitches stay as they
	// are. Both sizes are changed in place for the caller.
	if (width > dst->w)
		width = dst->w;
	if (height > dst->h)
		height = dst->h;
	return width > 0 && height > 0;
}

template<typename Pixel>
Pixel *rowOf(Surface *dst, int row) {
	// The pitch counts bytes, hence the byte pointer. Widening row first keeps the product from
	// overflowing int on 64-bit targets.
	return (Pixel *)((byte *)dst->getPixels() + (ptrdiff_t)row * dst->pitch);
}

template<typename Pixel>
void convertRows(const Packer &p, Surface *dst, const Planes &pl, int width, int height, int chromaShiftX,
                 int chromaShiftY) {
	// Pairs of rows go to convertRowPair, which always halves the chroma across as well, so
	// chromaShiftY of 1 requires chromaShiftX of 1.
	if (chromaShiftY == 1) {
		int row = 0;
		for (; row + 1 < height; row += 2) {
			const byte *y0 = pl.y + (ptrdiff_t)row * pl.yPitch;
			const byte *y1 = y0 + pl.yPitch;
			const byte *u = pl.u + (ptrdiff_t)(row >> 1) * pl.uvPitch;
			const byte *v = pl.v + (ptrdiff_t)(row >> 1) * pl.uvPitch;
			const byte *a0 = pl.a ? pl.a + (ptrdiff_t)row * pl.yPitch : nullptr;
			convertRowPair<Pixel>(p, rowOf<Pixel>(dst, row), rowOf<Pixel>(dst, row + 1), y0, y1, u, v, a0,
			                      a0 ? a0 + pl.yPitch : nullptr, width);
		}
		// The callers assert an even height, but clipping can make it odd. If five rows fit, rows
		// 0 to 3 are done in pairs and row 4 is converted alone with chroma row 2.
		if (row < height)
			convertRow<Pixel>(p, rowOf<Pixel>(dst, row), pl.y + (ptrdiff_t)row * pl.yPitch,
			                  pl.u + (ptrdiff_t)(row >> 1) * pl.uvPitch, pl.v + (ptrdiff_t)(row >> 1) * pl.uvPitch,
			                  pl.a ? pl.a + (ptrdiff_t)row * pl.yPitch : nullptr, width, chromaShiftX);
		return;
	}
	for (int row = 0; row < height; ++row)
		convertRow<Pixel>(p, rowOf<Pixel>(dst, row), pl.y + (ptrdiff_t)row * pl.yPitch,
		                  pl.u + (ptrdiff_t)row * pl.uvPitch, pl.v + (ptrdiff_t)row * pl.uvPitch,
		                  pl.a ? pl.a + (ptrdiff_t)row * pl.yPitch : nullptr, width, chromaShiftX);
}

void convertPlanes(const YUVToRGBLookup &lookup, Surface *dst, const Planes &pl, int width, int height,
                   int chromaShiftX, int chromaShiftY) {
	const Packer p(lookup);
	if (dst->format.bytesPerPixel == 2)
		convertRows<uint16>(p, dst, pl, width, height, chromaShiftX, chromaShiftY);
	else
		convertRows<uint32>(p, dst, pl, width, height, chromaShiftX, chromaShiftY);
}

// Each chroma sample covers a 4 x 4 block and is blended linearly with its right and lower
// neighbours.
template<typename Pixel>
void convert410Rows(const Packer &p, Surface *dst, const Planes &pl, int width, int height, int chromaWidth,
                    int chromaHeight) {
	for (int i = 0; i < height; ++i) {
		const int r0 = i / 4;
		// At the last chroma row the lower neighbour is that row itself, so the samples repeat
		// instead of being read past the plane. Picture row 5 has r0 = 1, r1 = 2 and weights l = 3
		// and h = 1.
		const int r1 = r0 + 1 < chromaHeight ? r0 + 1 : chromaHeight - 1;
		const int h = i % 4, l = 4 - h;
		const byte *y = pl.y + (ptrdiff_t)i * pl.yPitch;
		const byte *u0 = pl.u + (ptrdiff_t)r0 * pl.uvPitch, *u1 = pl.u + (ptrdiff_t)r1 * pl.uvPitch;
		const byte *v0 = pl.v + (ptrdiff_t)r0 * pl.uvPitch, *v1 = pl.v + (ptrdiff_t)r1 * pl.uvPitch;
		Pixel *out = rowOf<Pixel>(dst, i);
		for (int k = 0; 4 * k < width; ++k) {
			const int k1 = k + 1 < chromaWidth ? k + 1 : chromaWidth - 1;
			// Four times the vertically interpolated samples of columns k and k + 1.
			const int uk = l * u0[k] + h * u1[k], uk1 = l * u0[k1] + h * u1[k1];
			const int vk = l * v0[k] + h * v1[k], vk1 = l * v0[k1] + h * v1[k1];
			// The sums are already scaled by 4, so the divisors are 4, 16, 8 and 16. Neighbouring
			// samples 100 and 120 with h = 0 give 400 and 480, and then 100, 105, 110 and 115. The
			// results are weighted averages of bytes, so they fit a byte.
			const byte us[4] = {(byte)(uk / 4), (byte)((3 * uk + uk1) / 16), (byte)((uk + uk1) / 8),
			                    (byte)((uk + 3 * uk1) / 16)};
			const byte vs[4] = {(byte)(vk / 4), (byte)((3 * vk + vk1) / 16), (byte)((vk + vk1) / 8),
			                    (byte)((vk + 3 * vk1) / 16)};
			// The second test cuts the last block short when clipping leaves a width that is not a
			// multiple of 4.
			for (int n = 0; n < 4 && 4 * k + n < width; ++n) {
				const int x = 4 * k + n;
				out[x] = (Pixel)p.pack(y[x], p.chroma(us[n], vs[n]), p.opaque());
			}
		}
	}
}

} // namespace

// The lookup is built on the first request, not here.
YUVToRGBManager::YUVToRGBManager() : _lookup(nullptr) {}

YUVToRGBManager::~YUVToRGBManager() {
	delete _lookup;
}

// Holds a single lookup. A request for another format or scale deletes the old one, so a reference
// from an earlier call is valid only until then; alternating between two formats rebuilds the
// tables every time.
const YUVToRGBLookup &YUVToRGBManager::lookupFor(const PixelFormat &format, LuminanceScale scale) {
	if (!_lookup || !(_lookup->getFormat() == format) || _lookup->getScale() != scale) {
		delete _lookup;
		_lookup = new YUVToRGBLookup(format, scale);
	}
	return *_lookup;
}

// The manager keeps ownership: the caller must not delete the result, nor use it after a request
// for another format or scale or after the manager is gone.
const YUVToRGBLookup *YUVToRGBManager::getLookup(const PixelFormat &format, LuminanceScale scale) {
	return &lookupFor(format, scale);
}

void YUVToRGBManager::convertPlanar(Surface *dst, LuminanceScale scale, const byte *ySrc, const byte *uSrc,
                                    const byte *vSrc, const byte *aSrc, int yWidth, int yHeight, int yPitch,
                                    int uvPitch, int chromaShiftX, int chromaShiftY) {
	// Returning before lookupFor means that an empty picture neither builds nor replaces the
	// tables.
	if (!clipToDestination(dst, yWidth, yHeight))
		return;
	const Planes planes = {ySrc, uSrc, vSrc, aSrc, yPitch, uvPitch};
	convertPlanes(lookupFor(dst->format, scale), dst, planes, yWidth, yHeight, chromaShiftX, chromaShiftY);
}

void YUVToRGBManager::convert444(Surface *dst, LuminanceScale scale, const byte *ySrc, const byte *uSrc,
                                 const byte *vSrc, int yWidth, int yHeight, int yPitch, int uvPitch) {
	checkArguments(dst, ySrc, uSrc, vSrc);
	convertPlanar(dst, scale, ySrc, uSrc, vSrc, nullptr, yWidth, yHeight, yPitch, uvPitch, 0, 0);
}

void YUVToRGBManager::convert422(Surface *dst, LuminanceScale scale, const byte *ySrc, const byte *uSrc,
                                 const byte *vSrc, int yWidth, int yHeight, int yPitch, int uvPitch) {
	checkArguments(dst, ySrc, uSrc, vSrc);
	// This checks the width of the whole picture. The clipped width may still be odd: five columns
	// use the chroma samples 0, 0, 1, 1 and 2.
	assert((yWidth & 1) == 0);
	convertPlanar(dst, scale, ySrc, uSrc, vSrc, nullptr, yWidth, yHeight, yPitch, uvPitch, 1, 0);
}

void YUVToRGBManager::convert420(Surface *dst, LuminanceScale scale, const byte *ySrc, const byte *uSrc,
                                 const byte *vSrc, int yWidth, int yHeight, int yPitch, int uvPitch) {
	checkArguments(dst, ySrc, uSrc, vSrc);
	assert((yWidth & 1) == 0);
	assert((yHeight & 1) == 0);
	convertPlanar(dst, scale, ySrc, uSrc, vSrc, nullptr, yWidth, yHeight, yPitch, uvPitch, 1, 1);
}

void YUVToRGBManager::convert420Alpha(Surface *dst, LuminanceScale scale, const byte *ySrc, const byte *uSrc,
                                      const byte *vSrc, const byte *aSrc, int yWidth, int yHeight, int yPitch,
                                      int uvPitch) {
	checkArguments(dst, ySrc, uSrc, vSrc);
	// A null alpha plane would otherwise pass silently as an opaque picture, since the row code
	// takes null to mean no alpha.
	assert(aSrc);
	assert((yWidth & 1) == 0);
	assert((yHeight & 1) == 0);
	convertPlanar(dst, scale, ySrc, uSrc, vSrc, aSrc, yWidth, yHeight, yPitch, uvPitch, 1, 1);
}

void YUVToRGBManager::convert410(Surface *dst, LuminanceScale scale, const byte *ySrc, const byte *uSrc,
                                 const byte *vSrc, int yWidth, int yHeight, int yPitch, int uvPitch) {
	checkArguments(dst, ySrc, uSrc, vSrc);
	assert((yWidth & 3) == 0);
	assert((yHeight & 3) == 0);
	// The chroma plane's size follows the whole picture, not the part the destination takes.
	const int chromaWidth = (yWidth + 3) / 4, chromaHeight = (yHeight + 3) / 4;
	if (!clipToDestination(dst, yWidth, yHeight))
		return;
	const Planes planes = {ySrc, uSrc, vSrc, nullptr, yPitch, uvPitch};
	// The packer refers to the lookup owned by this manager, which stays in place because no other
	// format is requested during the conversion.
	const Packer p(lookupFor(dst->format, scale));
	if (dst->format.bytesPerPixel == 2)
		convert410Rows<uint16>(p, dst, planes, yWidth, yHeight, chromaWidth, chromaHeight);
	else
		convert410Rows<uint32>(p, dst, planes, yWidth, yHeight, chromaWidth, chromaHeight);
}

} // namespace Graphics

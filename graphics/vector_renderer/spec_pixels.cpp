// The pixel routines of the plain renderer: colours, blending, row fills and the dithered
// vertical gradient.
#include "common/algorithm.h"
#include "graphics/managed_surface.h"
#include "graphics/vector_renderer/canvas.h"
#include "graphics/vector_renderer/renderer_spec.h"
#include "graphics/vector_renderer/simd.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Graphics {

namespace {

bool isWholeByte(uint8 loss, uint8 shift) {
	return loss == 0 && shift % 8 == 0 && shift <= 24;
}

} // namespace

template<typename PixelType>
VectorRendererSpec<PixelType>::VectorRendererSpec(const PixelFormat &format)
    : _format(format), _redMask((PixelType)((255u >> format.rLoss) << format.rShift)),
      _greenMask((PixelType)((255u >> format.gLoss) << format.gShift)),
      _blueMask((PixelType)((255u >> format.bLoss) << format.bShift)),
      _alphaMask((PixelType)((255u >> format.aLoss) << format.aShift)), _fgColor(0), _bgColor(0), _gradientStart(0),
      _gradientEnd(0), _gradientDeltaRed(0), _gradientDeltaGreen(0), _gradientDeltaBlue(0), _bevelColor(0),
      _byteChannels(false), _alphaByte(0) {
	if (sizeof(PixelType) == 4 && isWholeByte(format.rLoss, format.rShift) &&
	    isWholeByte(format.gLoss, format.gShift) && isWholeByte(format.bLoss, format.bShift) &&
	    format.rShift != format.gShift && format.gShift != format.bShift && format.rShift != format.bShift) {
		if (format.aLoss >= 8) {
			_byteChannels = true;
		} else if (isWholeByte(format.aLoss, format.aShift) && format.aShift != format.rShift &&
		           format.aShift != format.gShift && format.aShift != format.bShift) {
			_byteChannels = true;
			_alphaByte = 0xFFu << format.aShift;
		}
	}
}

template<typename PixelType>
PixelType VectorRendererSpec<PixelType>::colorFromRGB(uint8 r, uint8 g, uint8 b) const {
	const uint32 c = ((255u >> _format.aLoss) << _format.aShift) | ((uint32)(r >> _format.rLoss) << _format.rShift) |
	                 ((uint32)(g >> _format.gLoss) << _format.gShift) |
	                 ((uint32)(b >> _format.bLoss) << _format.bShift);
	return (PixelType)c;
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::setGradientColors(uint8 r1, uint8 g1, uint8 b1, uint8 r2, uint8 g2, uint8 b2) {
	_gradientStart = colorFromRGB(r1, g1, b1);
	_gradientEnd = colorFromRGB(r2, g2, b2);
	// 32-bit deltas are channel values; narrower ones stay in place in their fields.
	auto delta = [this](PixelType mask, uint8 shift) {
		const int32 end = (int32)(_gradientEnd & mask);
		const int32 start = (int32)(_gradientStart & mask);
		return sizeof(PixelType) == 4 ? (end >> shift) - (start >> shift) : end - start;
	};
	_gradientDeltaRed = delta(_redMask, _format.rShift);
	_gradientDeltaGreen = delta(_greenMask, _format.gShift);
	_gradientDeltaBlue = delta(_blueMask, _format.bShift);
}

template<typename PixelType>
PixelType VectorRendererSpec<PixelType>::gradientColorAt(int position, int size) const {
	// pos runs from 0 to 4096; a factor above 1 reaches the end colour early and stays there.
	uint32 pos = 4096;
	if (size > 0) {
		const uint32 scaled = (uint32)position * (uint32)_gradientFactor;
		pos = MIN(scaled, (uint32)size) * 4096 / (uint32)size;
	}
	// Unsigned products: a negative delta wraps, and the bits the mask keeps are those of
	// the floor division by 4096.
	auto channel = [&](PixelType mask, uint8 shift, int32 deltaValue) {
		uint32 step = (pos * (uint32)deltaValue) >> 12;
		if (sizeof(PixelType) == 4)
			step <<= shift;
		return ((uint32)(_gradientStart & mask) + step) & mask;
	};
	return (PixelType)(channel(_redMask, _format.rShift, _gradientDeltaRed) |
	                   channel(_greenMask, _format.gShift, _gradientDeltaGreen) |
	                   channel(_blueMask, _format.bShift, _gradientDeltaBlue) | _alphaMask);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::buildGradientTable(int size) {
	_gradientColors.clear();
	_gradientIndexes.clear();
	if (size < -1)
		return;
	// The start colour, every row where the colour changes, and the end colour twice (rows
	// size and size + 1), so that rows 0 to size all fall inside a band.
	PixelType previous = 0;
	for (int i = 0;; ++i) {
		const PixelType c = gradientColorAt(i, size);
		if (i == 0 || i >= size || c != previous) {
			_gradientColors.push_back(c);
			_gradientIndexes.push_back(i);
			if (i > size)
				break;
		}
		previous = c;
	}
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::fillGradientRow(PixelType *row, int width, int x, int y) const {
	const int entries = (int)_gradientIndexes.size();
	if (entries < 2 || width <= 0)
		return;
	// The band of y; rows past the last band take the last one.
	const int *first = _gradientIndexes.begin();
	int k = (int)(std::upper_bound(first, first + entries, y) - first) - 1;
	k = CLIP(k, 0, entries - 2);
	const int lo = _gradientIndexes[k];
	const int span = _gradientIndexes[k + 1] - lo;
	const PixelType c0 = _gradientColors[k];
	const PixelType c1 = _gradientColors[k + 1];
	const int quarter = ((y - lo) % span) * 4 / span;
	const bool oddRow = (y & 1) != 0;

	// A 2 x 2 pattern by quarter: 1 of 4 pixels in c1, then the odd row, then all but the
	// even row's even column.
	if (quarter == 0 || span == 1 || c0 == c1) {
		fillSpan(row, row + width, c0);
		return;
	}
	if (oddRow && quarter >= 2) {
		fillSpan(row, row + width, c1);
		return;
	}
	if (!oddRow && quarter != 3) {
		fillSpan(row, row + width, c0);
		return;
	}
	// Alternating: c1 in the odd columns.
	const PixelType even = c0, odd = c1;
	int j = 0;
	if (x & 1) {
		row[0] = odd;
		j = 1;
	}
	for (; j + 1 < width; j += 2) {
		row[j] = even;
		row[j + 1] = odd;
	}
	if (j < width)
		row[j] = even;
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::fillGradientRowClipped(int width, int x, int y, int realX, int realY) {
	if (surfaceReady())
		ClippedCanvas<PixelType>(*this).gradientSpan(realX, realY, width, x, y);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::fillRowClipped(int x, int y, int n, PixelType color) {
	if (surfaceReady())
		ClippedCanvas<PixelType>(*this).span(x, y, n, color);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::fillColumnClipped(int x, int y, int n, PixelType color) {
	if (surfaceReady())
		ClippedCanvas<PixelType>(*this).column(x, y, n, color);
}

namespace {

// The 16-bit blend of one colour at one alpha over a run: the fields in place.
struct Blend16 {
	uint32 mask[3], source[3], keep;
	uint32 alphaMask, alpha;
};

VANTREL_VR_INLINE void blendRun16(uint16 *p, int n, const Blend16 &b) {
	for (int i = 0; i < n; ++i) {
		const uint32 d = p[i];
		uint32 out = (((d & b.mask[0]) * b.keep + b.source[0]) >> 8) & b.mask[0];
		out |= (((d & b.mask[1]) * b.keep + b.source[1]) >> 8) & b.mask[1];
		out |= (((d & b.mask[2]) * b.keep + b.source[2]) >> 8) & b.mask[2];
		out |= ((d & b.alphaMask) + ((~d & b.alphaMask) * b.alpha >> 8)) & b.alphaMask;
		p[i] = (uint16)out;
	}
}

#if VANTREL_VR_AVX2
VANTREL_VR_TARGET_AVX2 void blendRun16AVX2(uint16 *p, int n, const Blend16 &b) {
	blendRun16(p, n, b);
}
#endif

} // namespace

template<typename PixelType>
void VectorRendererSpec<PixelType>::blendSpan(PixelType *first, int n, PixelType color, uint8 alpha) const {
	if (alpha == 255) {
		fillSpan(first, first + n, (PixelType)(color | _alphaMask));
		return;
	}
	int i = 0;
	if (sizeof(PixelType) == 2 && alpha >= 1) {
		// The same arithmetic as blendPixel's, in a loop the compiler can widen.
		const PixelType masks[3] = {_redMask, _greenMask, _blueMask};
		Blend16 b;
		for (int c = 0; c < 3; ++c) {
			b.mask[c] = masks[c];
			b.source[c] = (color & masks[c]) * (uint32)alpha;
		}
		b.keep = 256 - alpha;
		b.alphaMask = _alphaMask;
		b.alpha = alpha;
#if VANTREL_VR_AVX2
		if (processorHasAVX2()) {
			blendRun16AVX2((uint16 *)first, n, b);
			return;
		}
#endif
		blendRun16((uint16 *)first, n, b);
		return;
	}
#ifdef __SSE2__
	if (sizeof(PixelType) == 4 && _byteChannels) {
		// The scalar byte blend, four pixels at a time: (dst * (256 - a) + src * a) >> 8 never
		// leaves 16 bits.
		const uint32 src = (uint32)color | _alphaByte;
		const uint32 keepMask = _redMask | _greenMask | _blueMask | _alphaMask;
		const __m128i zero = _mm_setzero_si128();
		const __m128i srcWide =
		    _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32((int)src), zero), _mm_set1_epi16((short)alpha));
		const __m128i keep = _mm_set1_epi16((short)(256 - alpha));
		const __m128i mask = _mm_set1_epi32((int)keepMask);
		for (; i + 4 <= n; i += 4) {
			__m128i *p = (__m128i *)(first + i);
			const __m128i d = _mm_loadu_si128(p);
			const __m128i lo =
			    _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep), srcWide), 8);
			const __m128i hi =
			    _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep), srcWide), 8);
			_mm_storeu_si128(p, _mm_and_si128(_mm_packus_epi16(lo, hi), mask));
		}
	}
#endif
	for (; i < n; ++i)
		blendPixel(first + i, color, alpha);
}

template<typename PixelType>
bool VectorRendererSpec<PixelType>::surfaceReady() const {
	return _activeSurface && _activeSurface->getPixels() && _activeSurface->format.bytesPerPixel == sizeof(PixelType);
}

template<typename PixelType>
PixelBox VectorRendererSpec<PixelType>::effectiveClip() const {
	if (!surfaceReady())
		return PixelBox{0, 0, 0, 0};
	return PixelBox{MAX<int>(_clipRect.left, 0), MAX<int>(_clipRect.top, 0),
	                MIN<int>(_clipRect.right, _activeSurface->w), MIN<int>(_clipRect.bottom, _activeSurface->h)};
}

template<typename PixelType>
bool VectorRendererSpec<PixelType>::needsClipping(const PixelBox &box, const PixelBox &extent) const {
	const bool boxInside = _clipRect.left <= box.left && box.right <= _clipRect.right && _clipRect.top <= box.top &&
	                       box.bottom <= _clipRect.bottom;
	return !boxInside || !effectiveClip().contains(extent);
}

// The shape sources instantiate their own members.
template class VectorRendererSpec<uint8>;
template class VectorRendererSpec<uint16>;
template class VectorRendererSpec<uint32>;

} // namespace Graphics

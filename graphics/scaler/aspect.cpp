/*
 * Stretches a picture in place so that five lines fill six, either by repeating lines or by
 * blending neighbouring ones. stretch200To240 picks the form from the filter setting and the pixel
 * format, and makeRectStretchable prepares a rectangle for the blending form. The stretching loops
 * run from the bottom line upwards, because a line's source lies at or above it and must be read
 * before it is overwritten.
 */
#include "graphics/scaler/aspect.h"

#include <cstring>

namespace {

// The low three bits of each channel of the addends, masked per format.
template<bool is565>
struct BlendMasks {
	// Each mask keeps the bits below 8 of one partial sum in all three channels at once. The
	// partial sums reach at most 7 + 7 + 4 + 6 = 24 per channel, which fits into five bits and so
	// does not run into the next channel.
	static const uint32 kLow = is565 ? 0x38E7 : 0x1CE7;    // A and B
	static const uint32 kQuad = is565 ? 0x2084 : 0x1084;   // 4B
	static const uint32 kDouble = is565 ? 0x30C6 : 0x18C6; // 2B or 2A
};

// Computes all three channels in one integer. Subtracting each channel's remainder modulo 8 first
// makes the shift exact, so no bits fall into the channel below. For a = 1 and b = 2 in the lowest
// channel, the sum is 15, the remainder 7 and the result 1.
template<bool is565>
inline uint16 blendPixel17(uint32 a, uint32 b) {
	typedef BlendMasks<is565> M;
	const uint32 sum = a + 7 * b;
	const uint32 rest = ((a & M::kLow) + (b & M::kLow) + ((b << 2) & M::kQuad) + ((b << 1) & M::kDouble)) & M::kLow;
	return (uint16)((sum - rest) >> 3);
}

// The same method with 3a taken as 2a + a and 5b as 4b + b, so here a supplies the doubled term.
template<bool is565>
inline uint16 blendPixel35(uint32 a, uint32 b) {
	typedef BlendMasks<is565> M;
	const uint32 sum = 3 * a + 5 * b;
	const uint32 rest = ((a & M::kLow) + (b & M::kLow) + ((b << 2) & M::kQuad) + ((a << 1) & M::kDouble)) & M::kLow;
	return (uint16)((sum - rest) >> 3);
}

template<bool is565>
int stretchInterpolated(uint8 *buf, uint32 pitch, int width, int height, int srcX, int srcY, int origSrcY) {
	const int bottom = real2Aspect(height + origSrcY - 1);
	uint8 *base = buf + srcX * 2;
	// How far the source lines stand below their own numbers in the buffer.
	const int shift = srcY - origSrcY;
	for (int y = bottom; y >= srcY; --y) {
		const int s = aspect2Real(y) + shift;
		uint16 *dst = (uint16 *)(base + (size_t)y * pitch);
		const uint16 *line = (const uint16 *)(base + (size_t)s * pitch);
		const uint16 *above = (const uint16 *)(base + (size_t)(s - 1) * pitch);
		switch (y % 6) {
			case 0:
			case 5:
				if (s != y)
					memcpy(dst, line, width * 2);
				break;
			case 1:
				blend1To7<is565>(dst, above, line, width);
				break;
			case 2:
				blend3To5<is565>(dst, above, line, width);
				break;
			case 3:
				blend3To5<is565>(dst, line, above, width);
				break;
			case 4:
				blend1To7<is565>(dst, line, above, width);
				break;
		}
	}
	return bottom + 1 - srcY;
}

} // namespace

template<bool is565>
void blend1To7(uint16 *dst, const uint16 *a, const uint16 *b, int n) {
	for (int i = 0; i < n; ++i)
		dst[i] = blendPixel17<is565>(a[i], b[i]);
}

template<bool is565>
void blend3To5(uint16 *dst, const uint16 *a, const uint16 *b, int n) {
	for (int i = 0; i < n; ++i)
		dst[i] = blendPixel35<is565>(a[i], b[i]);
}

// The templates are defined here and only declared in the header, so these instantiations are what
// other source files link against.
template void blend1To7<true>(uint16 *, const uint16 *, const uint16 *, int);
template void blend1To7<false>(uint16 *, const uint16 *, const uint16 *, int);
template void blend3To5<true>(uint16 *, const uint16 *, const uint16 *, int);
template void blend3To5<false>(uint16 *, const uint16 *, const uint16 *, int);

void makeRectStretchable(int &x, int &y, int &w, int &h, bool interpolate) {
	if (!interpolate)
		return;
	// Moves the top up to a line that is copied exactly, so that no blend needs the line above the
	// rectangle. For y = 7 the corrected line is 8 and m is 2, so y becomes 5, whose corrected
	// line is 6.
	const int m = real2Aspect(y) % 6;
	if (m != 0 && m != 5) {
		y -= m;
		h += m;
	}
	// Makes both the left edge and the width even: x = 3 with w = 4 becomes x = 2 with w = 6.
	if (x & 1) {
		--x;
		++w;
	}
	if (w & 1)
		++w;
}

int stretch200To240Nearest(uint8 *buf, uint32 pitch, int width, int height, int srcX, int srcY, int origSrcY,
                           const Graphics::PixelFormat &format) {
	const int bpp = format.bytesPerPixel;
	const int bottom = real2Aspect(height + origSrcY - 1);
	uint8 *base = buf + srcX * bpp;
	const int shift = srcY - origSrcY;
	const size_t rowBytes = (size_t)width * bpp;
	for (int y = bottom; y >= srcY; --y) {
		const int s = aspect2Real(y) + shift;
		// From here up the lines already stand where they belong, so the rest needs no copying.
		if (s == y)
			break;
		memcpy(base + (size_t)y * pitch, base + (size_t)s * pitch, rowBytes);
	}
	return bottom + 1 - srcY;
}

int stretch200To240Interpolated565(uint8 *buf, uint32 pitch, int width, int height, int srcX, int srcY, int origSrcY) {
	return stretchInterpolated<true>(buf, pitch, width, height, srcX, srcY, origSrcY);
}

int stretch200To240Interpolated555(uint8 *buf, uint32 pitch, int width, int height, int srcX, int srcY, int origSrcY) {
	return stretchInterpolated<false>(buf, pitch, width, height, srcX, srcY, origSrcY);
}

int stretch200To240(uint8 *buf, uint32 pitch, int width, int height, int srcX, int srcY, int origSrcY, bool interpolate,
                    const Graphics::PixelFormat &format) {
	if (interpolate && format.bytesPerPixel == 2) {
		// A green loss of 2 means six green bits and a loss of 3 means five; other 16-bit formats
		// fall through to the duplicating form.
		if (format.gLoss == 2)
			return stretch200To240Interpolated565(buf, pitch, width, height, srcX, srcY, origSrcY);
		if (format.gLoss == 3)
			return stretch200To240Interpolated555(buf, pitch, width, height, srcX, srcY, origSrcY);
	}
	return stretch200To240Nearest(buf, pitch, width, height, srcX, srcY, origSrcY, format);
}

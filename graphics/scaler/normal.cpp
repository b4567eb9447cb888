/*
 * Enlarges a rectangle by repeating each source pixel as an N by N block, with no blending.
 * scaleIntern picks the pixel type from the format's byte size, scaleBy turns the run-time factor
 * into a template instance, and normal2x or normalNx does the writing. Pixels move through memcpy,
 * so their colour layout never matters.
 */
#include "graphics/scaler/normal.h"

#include <cstdint>
#include <cstring>

// Holds only for n a power of two: n - 1 is then a mask of the low address bits that must be 0.
#define IS_ALIGNED(ptr, n) ((((uintptr_t)(ptr)) & ((n)-1)) == 0)

namespace {

template<typename T>
inline void store(uint8 *p, T v) {
	memcpy(p, &v, sizeof(T));
}

// Factor 2: each source pixel becomes one word of two pixels, then the row is doubled.
template<typename Pixel, typename Pair>
void normal2x(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	const int shift = sizeof(Pixel) * 8;
	while (height--) {
		const Pixel *s = (const Pixel *)src;
		uint8 *d0 = dst;
		uint8 *d1 = dst + dstPitch;
		for (int i = 0; i < width; ++i) {
			Pixel p;
			memcpy(&p, s + i, sizeof(Pixel));
			// Both halves are equal, so byte order does not matter: the 16-bit pixel 0x1234
			// becomes 0x12341234.
			const Pair pair = (Pair)p | ((Pair)p << shift);
			store(d0 + i * sizeof(Pair), pair);
			store(d1 + i * sizeof(Pair), pair);
		}
		src += srcPitch;
		dst += dstPitch * 2;
	}
}

// Factors 3 to 5: the first row is built pixel by pixel, the others are copies of it.
template<typename Pixel, int N>
void normalNx(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	// Counts only the pixels written, so the row copies leave the padding between width * N pixels
	// and dstPitch untouched.
	const size_t rowBytes = (size_t)width * N * sizeof(Pixel);
	while (height--) {
		const Pixel *s = (const Pixel *)src;
		uint8 *d = dst;
		for (int i = 0; i < width; ++i) {
			Pixel p;
			memcpy(&p, s + i, sizeof(Pixel));
			for (int k = 0; k < N; ++k)
				store(d + (i * N + k) * sizeof(Pixel), p);
		}
		// Starts at 1 because row 0 is the source of the copies and must be complete first.
		for (int k = 1; k < N; ++k)
			memcpy(dst + k * dstPitch, dst, rowBytes);
		src += srcPitch;
		dst += dstPitch * N;
	}
}

template<typename Pixel>
void scaleBy(uint factor, const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width, int height) {
	switch (factor) {
		case 2:
			if (sizeof(Pixel) == 1)
				normal2x<uint8, uint16>(src, srcPitch, dst, dstPitch, width, height);
			else if (sizeof(Pixel) == 2)
				normal2x<uint16, uint32>(src, srcPitch, dst, dstPitch, width, height);
			else
				normal2x<uint32, uint64>(src, srcPitch, dst, dstPitch, width, height);
			break;
		case 3:
			normalNx<Pixel, 3>(src, srcPitch, dst, dstPitch, width, height);
			break;
		case 4:
			normalNx<Pixel, 4>(src, srcPitch, dst, dstPitch, width, height);
			break;
		case 5:
			normalNx<Pixel, 5>(src, srcPitch, dst, dstPitch, width, height);
			break;
		default:
			break;
	}
}

} // namespace

NormalPlugin::NormalPlugin() {
	for (uint f = 1; f <= 5; ++f)
		_supportedFactors.push_back(f);
}

Scaler *NormalPlugin::createInstance(const Graphics::PixelFormat &format) const {
	return new NormalScaler(format);
}

uint NormalScaler::increaseFactor() {
	// Steps stop at 5, the largest factor scaleBy handles; at the limit the factor is returned
	// unchanged.
	if (_factor <= 4)
		setFactor(_factor + 1);
	return _factor;
}

uint NormalScaler::decreaseFactor() {
	if (_factor >= 2)
		setFactor(_factor - 1);
	return _factor;
}

void NormalScaler::scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width,
                               int height, int, int) {
	// Needed by the loops below: while (height--) would not stop at 0 for a negative height, and a
	// negative width would become a huge rowBytes.
	if (width <= 0 || height <= 0)
		return;
	if (_format.bytesPerPixel == 1) {
		assert(IS_ALIGNED(dstPtr, 2));
		scaleBy<uint8>(_factor, srcPtr, srcPitch, dstPtr, dstPitch, width, height);
	} else if (_format.bytesPerPixel == 2) {
		if (_factor == 2)
			assert(IS_ALIGNED(dstPtr, 4));
		else
			assert(IS_ALIGNED(dstPtr, 2));
		scaleBy<uint16>(_factor, srcPtr, srcPitch, dstPtr, dstPitch, width, height);
	} else {
		assert(_format.bytesPerPixel == 4);
		assert(IS_ALIGNED(dstPtr, 2));
		scaleBy<uint32>(_factor, srcPtr, srcPitch, dstPtr, dstPitch, width, height);
	}
}

PluginObject *createNormalPlugin() {
	return new NormalPlugin();
}

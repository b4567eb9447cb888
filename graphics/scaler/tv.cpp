/*
 * Turns each source pixel into a 2 x 2 block: the upper row keeps the value, the lower one gets
 * its darkened form. scaleIntern picks a 16- or 32-bit pixel type by the format's byte count. tv
 * then builds one lookup table per color channel for the call, so the pixel loop does no
 * arithmetic on channel levels.
 */
#include "graphics/scaler/tv.h"

#include "graphics/scaler/pixel_blend.h"

using ScalerBlend::load;
using ScalerBlend::store;

namespace {

// The darkened form of a channel value of every width: widened to 8 bits by repeating its bits
// from the top, times 7/8, narrowed again.
struct ChannelDim {
	uint8 loss, shift;
	uint32 field;
	uint8 table[256];

	void init(uint8 l, uint8 s) {
		loss = l;
		shift = s;
		const int bits = l >= 8 ? 0 : 8 - l;
		field = bits ? ((1u << bits) - 1) : 0;
		// Repeating the bits makes the top level widen to 255: for 5 bits, 31 gives 248 | 7 = 255,
		// then 223, and 223 >> 3 stores 27.
		for (uint32 v = 0; v <= field && bits; ++v) {
			uint32 wide = v << (8 - bits);
			for (int k = bits; k < 8; k *= 2)
				wide |= wide >> k;
			table[v] = (uint8)(((wide & 0xFF) * 7 / 8) >> (8 - bits));
		}
	}
	// A channel without bits has field 0 and an unfilled table, so it yields 0 without a lookup.
	uint32 dim(uint32 p) const { return field ? (uint32)table[(p >> shift) & field] << shift : 0; }
};

template<typename T>
void tv(const Graphics::PixelFormat &format, const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width,
        int height) {
	ChannelDim r, g, b;
	r.init(format.rLoss, format.rShift);
	g.init(format.gLoss, format.gShift);
	b.init(format.bLoss, format.bShift);
	// The dimmed channels carry no alpha, so darkened pixels get full alpha here.
	const uint32 alpha = format.aLoss < 8 ? (uint32)(255 >> format.aLoss) << format.aShift : 0;
	const int n = sizeof(T);
	for (int row = 0; row < height; ++row) {
		const uint8 *s = src + (size_t)row * srcPitch;
		uint8 *d0 = dst + (size_t)row * 2 * dstPitch;
		uint8 *d1 = d0 + dstPitch;
		for (int col = 0; col < width; ++col) {
			const T p = load<T>(s + col * n);
			const T d = (T)(r.dim(p) | g.dim(p) | b.dim(p) | alpha);
			store(d0 + 2 * col * n, p);
			store(d0 + (2 * col + 1) * n, p);
			store(d1 + 2 * col * n, d);
			store(d1 + (2 * col + 1) * n, d);
		}
	}
}

} // namespace

void TVScaler::scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width, int height,
                           int, int) {
	if (width <= 0 || height <= 0)
		return;
	if (_format.bytesPerPixel == 2)
		tv<uint16>(_format, srcPtr, srcPitch, dstPtr, dstPitch, width, height);
	else
		tv<uint32>(_format, srcPtr, srcPitch, dstPtr, dstPitch, width, height);
}

Scaler *TVPlugin::createInstance(const Graphics::PixelFormat &format) const {
	return isSmoothingFormat(format) ? new TVScaler(format) : nullptr;
}

PluginObject *createTVPlugin() {
	return new TVPlugin();
}

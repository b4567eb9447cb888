/*
 * Doubles each pixel into a 2 by 2 block and takes a quarter off selected colour channels in each
 * of the four copies. The constructor turns the fixed pattern into sixteen masks for the pixel
 * format, and scaleIntern hands them to dotMatrix, which picks four of them per source pixel by
 * the parity of its row and column. Drawing needs only a shift, a mask and a subtraction per
 * output pixel.
 */
#include "graphics/scaler/dotmatrix.h"

#include "graphics/scaler/pixel_blend.h"

using ScalerBlend::load;
using ScalerBlend::store;

namespace {

// Names which channels an entry darkens.
enum MaskKind { kNone, kRed, kGreen, kBlue, kAll };

// One row a table entry, in index order.
const MaskKind kPattern[16] = {
    kGreen, kBlue, kRed,   kNone, // even row, upper: even column left/right, odd column left/right
    kAll,   kNone, kAll,   kNone, // even row, lower
    kRed,   kNone, kGreen, kBlue, // odd row, upper
    kAll,   kNone, kAll,   kNone, // odd row, lower
};

// A channel's field without its top two bits: (pixel >> 2) & mask is a quarter of it.
uint32 quarterMask(uint8 loss, uint8 shift) {
	// A five-bit channel has loss 3, and 0x3F >> 3 leaves three bits, exactly what remains of the
	// field after dividing by four. A channel that is absent has a loss of 8 and gets an empty
	// mask.
	return loss >= 8 ? 0 : (uint32)(0x3F >> loss) << shift;
}

template<typename T>
void dotMatrix(const uint32 *masks, const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, int width,
               int height, int x, int y) {
	const int n = sizeof(T);
	for (int row = 0; row < height; ++row) {
		const uint8 *s = src + (size_t)row * srcPitch;
		uint8 *d0 = dst + (size_t)row * 2 * dstPitch;
		uint8 *d1 = d0 + dstPitch;
		// Parity comes from the frame position, so a partly redrawn rectangle joins the pattern
		// around it without a seam.
		const uint32 *rowMasks = masks + ((y + row) & 1) * 8;
		for (int col = 0; col < width; ++col) {
			const T p = load<T>(s + col * n);
			// One shift serves all channels; the masks remove bits that slid in from the channel
			// above. A field of 20 loses 5 and becomes 15, and since a quarter cannot exceed its
			// field, no borrow reaches a neighbouring channel.
			const T q = (T)(p >> 2);
			const uint32 *m = rowMasks + ((x + col) & 1) * 2;
			// Entries 0 and 1 serve the upper left and right copies, 4 and 5 the lower ones; the
			// row and column parity are already in the pointer.
			store(d0 + 2 * col * n, (T)(p - (q & (T)m[0])));
			store(d0 + (2 * col + 1) * n, (T)(p - (q & (T)m[1])));
			store(d1 + 2 * col * n, (T)(p - (q & (T)m[4])));
			store(d1 + (2 * col + 1) * n, (T)(p - (q & (T)m[5])));
		}
	}
}

} // namespace

DotMatrixScaler::DotMatrixScaler(const Graphics::PixelFormat &format) : DoublingScaler(format) {
	const uint32 r = quarterMask(format.rLoss, format.rShift);
	const uint32 g = quarterMask(format.gLoss, format.gShift);
	const uint32 b = quarterMask(format.bLoss, format.bShift);
	// 16-bit entries carry the alpha field too; 32-bit ones never do.
	const uint32 alpha =
	    format.bytesPerPixel == 2 && format.aLoss < 8 ? (uint32)(255 >> format.aLoss) << format.aShift : 0;
	for (int i = 0; i < 16; ++i) {
		uint32 m = 0;
		switch (kPattern[i]) {
			case kRed:
				m = r;
				break;
			case kGreen:
				m = g;
				break;
			case kBlue:
				m = b;
				break;
			case kAll:
				m = r | g | b;
				break;
			case kNone:
				break;
		}
		_masks[i] = format.bytesPerPixel == 2 ? (uint16)(m | alpha) : m;
	}
}

void DotMatrixScaler::scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width,
                                  int height, int x, int y) {
	if (width <= 0 || height <= 0)
		return;
	// createInstance admits only pixels of 2 and 4 bytes, so everything else here is 32-bit.
	if (_format.bytesPerPixel == 2)
		dotMatrix<uint16>(_masks, srcPtr, srcPitch, dstPtr, dstPitch, width, height, x, y);
	else
		dotMatrix<uint32>(_masks, srcPtr, srcPitch, dstPtr, dstPitch, width, height, x, y);
}

Scaler *DotMatrixPlugin::createInstance(const Graphics::PixelFormat &format) const {
	return isSmoothingFormat(format) ? new DotMatrixScaler(format) : nullptr;
}

PluginObject *createDotMatrixPlugin() {
	return new DotMatrixPlugin();
}

/*
 * Turns a pixel format and a scale factor into the HQ kernel that fits them, and builds the colour
 * table that kernel compares with. The plugin turns away 16-bit formats the blend masks do not
 * fit; the scaler's constructor then fills the YUV table, which has to exist before scaling. Each
 * scaling call checks pixel size and factor, derives the layout from the format and goes through a
 * table of kernel instantiations. The free functions give the same blends, table indices and case
 * rules for layouts and factors chosen at run time.
 */
#include "graphics/scaler/hq.h"
#include "graphics/scaler/hq_intern.h"
#include "graphics/scaler/hq_walk.h"

#include "common/textconsole.h"

#include <cstdlib>

namespace {

template<class L>
uint32 blendIn(HQBlend blend, uint32 p1, uint32 p2, uint32 p3) {
	typedef typename L::Blend B;
	// The blends compute in 32 bits, so stray bits above a 16-bit pixel would be shifted down into
	// its fields.
	const uint32 mask = sizeof(typename L::Pixel) == 2 ? 0xFFFF : 0xFFFFFFFF;
	p1 &= mask;
	p2 &= mask;
	p3 &= mask;
	uint32 r = p1;
	switch (blend) {
		case kHQCopy:
			break;
		case kHQBlend11:
			r = B::b11(p1, p2);
			break;
		case kHQBlend31:
			r = B::b31(p1, p2);
			break;
		case kHQBlend71:
			r = B::b71(p1, p2);
			break;
		case kHQBlend211:
			r = B::b211(p1, p2, p3);
			break;
		case kHQBlend521:
			r = B::b521(p1, p2, p3);
			break;
		case kHQBlend611:
			r = B::b611(p1, p2, p3);
			break;
		case kHQBlend233:
			r = B::b233(p1, p2, p3);
			break;
		case kHQBlend1411:
			r = B::b1411(p1, p2, p3);
			break;
		case kHQBlend277:
			r = B::b277(p1, p2, p3);
			break;
	}
	return r & mask;
}

// The channel expanded to 8 bits by repeating its bits downwards.
int widen(uint32 v, int loss) {
	const int bits = 8 - loss;
	// A channel without bits counts as 0; the return also keeps the loop below from stepping by
	// zero for ever.
	if (bits <= 0)
		return 0;
	const uint32 x = v & ((1u << bits) - 1);
	int out = 0;
	// For 5 bits the shifts are 3 and -2: 10110 gives 10110000 | 101 = 10110101, so the full value
	// 31 becomes 255 and not 248.
	for (int shift = 8 - bits; shift > -bits; shift -= bits)
		out |= shift >= 0 ? (int)(x << shift) : (int)(x >> -shift);
	return out & 0xFF;
}

// Red and blue may stand either way round, since the blend masks treat both alike and the YUV
// table is built from the format's own shifts.
bool isRGB565(const Graphics::PixelFormat &f) {
	return f.rLoss == 3 && f.gLoss == 2 && f.bLoss == 3 && f.aLoss == 8 && f.gShift == 5 &&
	       ((f.rShift == 11 && f.bShift == 0) || (f.rShift == 0 && f.bShift == 11));
}

// Bit 15 may hold a 1-bit alpha.
bool isRGB555(const Graphics::PixelFormat &f) {
	return f.rLoss == 3 && f.gLoss == 3 && f.bLoss == 3 && (f.aLoss == 8 || (f.aLoss == 7 && f.aShift == 15)) &&
	       f.gShift == 5 && ((f.rShift == 10 && f.bShift == 0) || (f.rShift == 0 && f.bShift == 10));
}

enum { kWarnedSize = 1, kWarnedFactor = 2 };

} // namespace

// The fields are compared in place, so the limits carry each field's shift: more than 7 in U, 6 in
// V or 48 in Y differs. Y values of 100 and 148 still count as alike, 100 and 149 do not.
bool yuvDiffers(uint32 a, uint32 b) {
	if (abs((int32)(a & 0xFF00) - (int32)(b & 0xFF00)) > 0x700)
		return true;
	if (abs((int32)(a & 0xFF) - (int32)(b & 0xFF)) > 6)
		return true;
	return abs((int32)(a & 0xFF0000) - (int32)(b & 0xFF0000)) > 0x300000;
}

// A 16-bit pixel is its own index; 32-bit ones are cut down to RGB565. With alpha high, 0xFF8040C0
// gives 0x8000 | 0x200 | 0x18 = 0x8218.
uint32 hqTableIndex(HQLayout layout, uint32 pixel) {
	switch (layout) {
		case kHQLayout565:
		case kHQLayout555:
			return pixel & 0xFFFF;
		case kHQLayoutAlphaLow:
			return LayoutAlphaLow::index(pixel);
		default:
			return LayoutAlphaHigh::index(pixel);
	}
}

uint32 hqBlend(HQLayout layout, HQBlend blend, uint32 p1, uint32 p2, uint32 p3) {
	switch (layout) {
		case kHQLayout565:
			return blendIn<Layout565>(blend, p1, p2, p3);
		case kHQLayout555:
			return blendIn<Layout555>(blend, p1, p2, p3);
		case kHQLayoutNoAlpha:
			return blendIn<LayoutNoAlpha>(blend, p1, p2, p3);
		// Alpha low lands here too: its blends are the same as those of alpha high, which treat
		// all four bytes alike.
		default:
			return blendIn<LayoutAlphaHigh>(blend, p1, p2, p3);
	}
}

HQRule hqRule(int factor, int pattern, int position) {
	assert(factor == 2 || factor == 3);
	assert(pattern >= 0 && pattern < 256 && position >= 0 && position < factor * factor);
	return ruleAt(factor, pattern, position);
}

namespace {

typedef void (*Kernel)(const uint8 *, uint32, uint8 *, uint32, int, int, const uint32 *);

// Rows go by factor - 2 and columns by HQLayout, so the order of the layouts here must stay that
// of the enum.
template<template<class, int> class K>
struct Kernels {
	static constexpr Kernel table[2][5] = {{K<Layout565, 2>::run, K<Layout555, 2>::run, K<LayoutAlphaLow, 2>::run,
	                                        K<LayoutAlphaHigh, 2>::run, K<LayoutNoAlpha, 2>::run},
	                                       {K<Layout565, 3>::run, K<Layout555, 3>::run, K<LayoutAlphaLow, 3>::run,
	                                        K<LayoutAlphaHigh, 3>::run, K<LayoutNoAlpha, 3>::run}};
};
// A function template cannot be a template template argument, so each walk is wrapped in a struct.
template<class L, int Factor>
struct RowWalk {
	static constexpr Kernel run = kernel<L, Factor>;
};
template<class L, int Factor>
struct PixelWalk {
	static constexpr Kernel run = pixelKernel<L, Factor>;
};

} // namespace

void hqKernel(HQLayout layout, int factor, const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch,
              int width, int height, const uint32 *yuvTable) {
	if (factor == 2 || factor == 3)
		Kernels<RowWalk>::table[factor - 2][layout](srcPtr, srcPitch, dstPtr, dstPitch, width, height, yuvTable);
}

void hqKernelPerPixel(HQLayout layout, int factor, const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch,
                      int width, int height, const uint32 *yuvTable) {
	if (factor == 2 || factor == 3)
		Kernels<PixelWalk>::table[factor - 2][layout](srcPtr, srcPitch, dstPtr, dstPitch, width, height, yuvTable);
}

HQPlugin::HQPlugin() {
	_supportedFactors.push_back(2);
	_supportedFactors.push_back(3);
}

Scaler *HQPlugin::createInstance(const Graphics::PixelFormat &format) const {
	// Other 16-bit fields would be blended with the wrong masks.
	if (format.bytesPerPixel == 2 && !isRGB565(format) && !isRGB555(format)) {
		warning("The HQ scaler takes 16-bit pixels as RGB565 or RGB555 only");
		return nullptr;
	}
	// Sizes other than 2 and 4 bytes still get a scaler; scaleIntern refuses them with a warning.
	return new HQScaler(format);
}

HQScaler::HQScaler(const Graphics::PixelFormat &format) : Scaler(format), _yuvTable(nullptr), _warned(0) {
	_factor = 2;
	// The table pointer must already be null here, as initLUT allocates only then. 32-bit pixels
	// are looked up by their RGB565 index, hence that format for them.
	initLUT(format.bytesPerPixel == 2 ? format : Graphics::PixelFormat::createFormatRGB565());
}

HQScaler::~HQScaler() {
	delete[] _yuvTable;
}

HQLayout HQScaler::layoutOf(const Graphics::PixelFormat &format) {
	// Green's loss alone tells the two apart, which relies on createInstance having let only 565
	// and 555 through.
	if (format.bytesPerPixel == 2)
		return format.gLoss == 2 ? kHQLayout565 : kHQLayout555;
	if (format.aLoss == 0)
		return format.aShift ? kHQLayoutAlphaHigh : kHQLayoutAlphaLow;
	return kHQLayoutNoAlpha;
}

void HQScaler::initLUT(Graphics::PixelFormat format) {
	assert(format.bytesPerPixel == 2);
	if (!_yuvTable)
		_yuvTable = new uint32[65536];
	for (uint32 i = 0; i < 65536; ++i) {
		const int r = widen(i >> format.rShift, format.rLoss);
		const int g = widen(i >> format.gShift, format.gLoss);
		const int b = widen(i >> format.bShift, format.bLoss);
		// Arithmetic shifts: a negative difference rounds towards minus infinity.
		const int y = (r + g + b) >> 2;
		// The offset of 128 keeps U and V within 64 to 191, and Y reaches at most 191, so each
		// fits its byte when packed. Pure red gives Y 63, U 191 and V 96, packed as 0x3FBF60.
		const int u = ((r - b) >> 2) + 128;
		const int v = ((2 * g - r - b) >> 3) + 128;
		_yuvTable[i] = ((uint32)y << 16) | ((uint32)u << 8) | (uint32)v;
	}
}

uint HQScaler::increaseFactor() {
	if (_factor < 3)
		setFactor(_factor + 1);
	return _factor;
}

uint HQScaler::decreaseFactor() {
	if (_factor > 2)
		setFactor(_factor - 1);
	return _factor;
}

void HQScaler::scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width, int height,
                           int, int) {
	const int bpp = _format.bytesPerPixel;
	// Other pixel sizes would run the 32-bit kernels past the rows.
	if (bpp != 2 && bpp != 4) {
		// Each reason has its own bit, so a scaler warns once for each and not on every frame.
		if (!(_warned & kWarnedSize))
			warning("The HQ scaler has no kernels for pixels of %d bytes", bpp);
		_warned |= kWarnedSize;
		return;
	}
	if (_factor != 2 && _factor != 3) {
		if (!(_warned & kWarnedFactor))
			warning("The HQ scaler has no kernels for factor %u", _factor);
		_warned |= kWarnedFactor;
		return;
	}
	if (width < 0 || height <= 0)
		return;
	// Negative widths have to be gone by now, as the cast would make them huge. A width of 320 at
	// factor 3 needs 960 pixels a row, which is 1920 bytes at 2 bytes each.
	assert(dstPitch / bpp >= _factor * (uint32)width);
	hqKernel(layoutOf(_format), (int)_factor, srcPtr, srcPitch, dstPtr, dstPitch, width, height, _yuvTable);
}

PluginObject *createHQPlugin() {
	return new HQPlugin();
}

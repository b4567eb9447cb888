#ifndef GRAPHICS_PIXELFORMAT_H
#define GRAPHICS_PIXELFORMAT_H

#include "common/str.h"
#include "common/types.h"

namespace Graphics {

// Widens an n-bit channel value to 8 bits by repeating its high bits below it, so that
// the largest n-bit value becomes 255. n = 0 gives 0 (callers treat missing alpha apart).
inline uint8 expandChannel(uint32 v, uint bits) {
	switch (bits) {
		case 8:
			return (uint8)v;
		case 7:
			v &= 0x7F;
			return (uint8)((v << 1) | (v >> 6));
		case 6:
			v &= 0x3F;
			return (uint8)((v << 2) | (v >> 4));
		case 5:
			v &= 0x1F;
			return (uint8)((v << 3) | (v >> 2));
		case 4:
			return (uint8)((v & 0x0F) * 17);
		case 3:
			v &= 0x07;
			return (uint8)((v * 36) | (v >> 1));
		case 2:
			return (uint8)((v & 0x03) * 85);
		case 1:
			return (v & 1) ? 255 : 0;
		default:
			return 0;
	}
}

// How one pixel is laid out: its size, and per channel the bits lost from 8 and the
// position of the lowest bit. A loss of 8 means the channel is absent.
struct PixelFormat {
	uint8 bytesPerPixel;
	uint8 rLoss, gLoss, bLoss, aLoss;
	uint8 rShift, gShift, bShift, aShift;

	// All zero: no format.
	constexpr PixelFormat()
	    : bytesPerPixel(0), rLoss(0), gLoss(0), bLoss(0), aLoss(0), rShift(0), gShift(0), bShift(0), aShift(0) {}

	// From channel bit counts (0 = absent) and shifts.
	constexpr PixelFormat(uint8 bytes, uint8 rBits, uint8 gBits, uint8 bBits, uint8 aBits, uint8 rs, uint8 gs, uint8 bs,
	                      uint8 as)
	    : bytesPerPixel(bytes), rLoss(8 - rBits), gLoss(8 - gBits), bLoss(8 - bBits), aLoss(8 - aBits), rShift(rs),
	      gShift(gs), bShift(bs), aShift(as) {}

	static constexpr PixelFormat createFormatCLUT8() { return PixelFormat(1, 0, 0, 0, 0, 0, 0, 0, 0); }
	static constexpr PixelFormat createFormatRGB565() { return PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0); }
	static constexpr PixelFormat createFormatBGR565() { return PixelFormat(2, 5, 6, 5, 0, 0, 5, 11, 0); }
	static constexpr PixelFormat createFormatRGB555() { return PixelFormat(2, 5, 5, 5, 0, 10, 5, 0, 0); }
	static constexpr PixelFormat createFormatBGR555() { return PixelFormat(2, 5, 5, 5, 0, 0, 5, 10, 0); }
	static constexpr PixelFormat createFormatARGB1555() { return PixelFormat(2, 5, 5, 5, 1, 10, 5, 0, 15); }
	static constexpr PixelFormat createFormatABGR1555() { return PixelFormat(2, 5, 5, 5, 1, 0, 5, 10, 15); }
	static constexpr PixelFormat createFormatRGBA5551() { return PixelFormat(2, 5, 5, 5, 1, 11, 6, 1, 0); }
	static constexpr PixelFormat createFormatBGRA5551() { return PixelFormat(2, 5, 5, 5, 1, 1, 6, 11, 0); }
	static constexpr PixelFormat createFormatRGB888() { return PixelFormat(3, 8, 8, 8, 0, 16, 8, 0, 0); }
	static constexpr PixelFormat createFormatRGBA8888() { return PixelFormat(4, 8, 8, 8, 8, 24, 16, 8, 0); }
	static constexpr PixelFormat createFormatARGB8888() { return PixelFormat(4, 8, 8, 8, 8, 16, 8, 0, 24); }
	static constexpr PixelFormat createFormatABGR8888() { return PixelFormat(4, 8, 8, 8, 8, 0, 8, 16, 24); }
	static constexpr PixelFormat createFormatBGRA8888() { return PixelFormat(4, 8, 8, 8, 8, 8, 16, 24, 0); }
	static constexpr PixelFormat createFormatXRGB8888() { return PixelFormat(4, 8, 8, 8, 0, 16, 8, 0, 0); }

	bool operator==(const PixelFormat &f) const {
		return bytesPerPixel == f.bytesPerPixel && rLoss == f.rLoss && gLoss == f.gLoss && bLoss == f.bLoss &&
		       aLoss == f.aLoss && rShift == f.rShift && gShift == f.gShift && bShift == f.bShift && aShift == f.aShift;
	}
	bool operator!=(const PixelFormat &f) const { return !(*this == f); }

	// Packing truncates: the low bits of each channel are dropped, never rounded.
	uint32 ARGBToColor(uint8 a, uint8 r, uint8 g, uint8 b) const {
		return (((uint32)(a >> aLoss)) << aShift) | (((uint32)(r >> rLoss)) << rShift) |
		       (((uint32)(g >> gLoss)) << gShift) | (((uint32)(b >> bLoss)) << bShift);
	}
	uint32 RGBToColor(uint8 r, uint8 g, uint8 b) const { return ARGBToColor(255, r, g, b); }

	void colorToARGB(uint32 color, uint8 &a, uint8 &r, uint8 &g, uint8 &b) const {
		a = aLoss >= 8 ? 255 : expandChannel(color >> aShift, 8 - aLoss);
		r = expandChannel(color >> rShift, 8 - rLoss);
		g = expandChannel(color >> gShift, 8 - gLoss);
		b = expandChannel(color >> bShift, 8 - bLoss);
	}
	void colorToRGB(uint32 color, uint8 &r, uint8 &g, uint8 &b) const {
		uint8 a;
		colorToARGB(color, a, r, g, b);
	}

	bool isCLUT8() const { return bytesPerPixel == 1 && rShift == 0 && gShift == 0 && bShift == 0 && aShift == 0; }

	uint rBits() const { return 8 - rLoss; }
	uint gBits() const { return 8 - gLoss; }
	uint bBits() const { return 8 - bLoss; }
	uint aBits() const { return 8 - aLoss; }

	// "CLUT8" for any 1-byte format, else the channels from the highest shift down with
	// their bit counts and the byte count, as "RGB565@2".
	Common::String toString() const;
};

} // namespace Graphics

#endif

#ifndef GRAPHICS_SCALER_PIXEL_BLEND_H
#define GRAPHICS_SCALER_PIXEL_BLEND_H

// Per-channel blends of packed pixels for the smoothing scalers. A pixel is spread into a wider
// word with empty bits above every channel, so that weighted sums of up to eight pixels never
// carry from one channel into the next; every blend rounds each channel down.

#include "common/types.h"
#include "graphics/pixelformat.h"

#include <cstring>

namespace ScalerBlend {

// Red 11-15, green 5-10, blue 0-4.
struct Layout565 {
	typedef uint16 Pixel;
	typedef uint32 Wide;
	static const Wide kMask = 0x07E0F81F;
	static const Pixel kColour = 0xFFFF, kAboveLowest = 0xF7DE;
	static Wide spread(Pixel p) { return ((Wide)p | ((Wide)p << 16)) & kMask; }
	static Pixel fold(Wide w) {
		w &= kMask;
		return (Pixel)((w & 0xFFFF) | (w >> 16));
	}
};

// Red 10-14, green 5-9, blue 0-4; bit 15 carries no colour and is 0 in every blend.
struct Layout555 {
	typedef uint16 Pixel;
	typedef uint32 Wide;
	static const Wide kMask = 0x03E07C1F;
	static const Pixel kColour = 0x7FFF, kAboveLowest = 0x7BDE;
	static Wide spread(Pixel p) { return ((Wide)p | ((Wide)p << 16)) & kMask; }
	static Pixel fold(Wide w) {
		w &= kMask;
		return (Pixel)((w & 0xFFFF) | (w >> 16));
	}
};

// Four 8-bit channels; alpha is blended like a colour.
struct Layout8888 {
	typedef uint32 Pixel;
	typedef uint64 Wide;
	static const Wide kMask = 0x00FF00FF00FF00FFULL;
	static const Pixel kColour = 0xFFFFFFFF, kAboveLowest = 0xFEFEFEFE;
	static Wide spread(Pixel p) { return ((Wide)(p & 0x00FF00FF)) | ((Wide)(p & 0xFF00FF00) << 24); }
	static Pixel fold(Wide w) {
		w &= kMask;
		return (Pixel)((w & 0x00FF00FF) | ((w >> 24) & 0xFF00FF00));
	}
};

// Three 8-bit channels; the top byte is 0 in every blend.
struct Layout888 {
	typedef uint32 Pixel;
	typedef uint64 Wide;
	static const Wide kMask = 0x000000FF00FF00FFULL;
	static const Pixel kColour = 0x00FFFFFF, kAboveLowest = 0x00FEFEFE;
	static Wide spread(Pixel p) { return ((Wide)(p & 0x00FF00FF)) | ((Wide)(p & 0x0000FF00) << 24); }
	static Pixel fold(Wide w) {
		w &= kMask;
		return (Pixel)((w & 0x00FF00FF) | ((w >> 24) & 0x0000FF00));
	}
};

// (x + y) / 2, as x & y plus half of x ^ y in each channel: the same result as the spread
// sum, without spreading (the scalers' commonest blend). kColour are the bits a blend keeps,
// kAboveLowest each channel's bits but its lowest, which the halving would move into the
// channel below.
template<class L>
inline typename L::Pixel avg(typename L::Pixel x, typename L::Pixel y) {
	typedef typename L::Pixel P;
	return (P)(((x & y) + ((P)(x ^ y) & L::kAboveLowest) / 2) & L::kColour);
}

// (w + x + y + z) / 4
template<class L>
inline typename L::Pixel avg4(typename L::Pixel w, typename L::Pixel x, typename L::Pixel y, typename L::Pixel z) {
	return L::fold((L::spread(w) + L::spread(x) + L::spread(y) + L::spread(z)) >> 2);
}

// (3x + y) / 4
template<class L>
inline typename L::Pixel q31(typename L::Pixel x, typename L::Pixel y) {
	return L::fold((L::spread(x) * 3 + L::spread(y)) >> 2);
}

// (6x + y + z) / 8
template<class L>
inline typename L::Pixel e611(typename L::Pixel x, typename L::Pixel y, typename L::Pixel z) {
	return L::fold((L::spread(x) * 6 + L::spread(y) + L::spread(z)) >> 3);
}

// Divides every channel of a wide sum by 3, rounding down: a division by 3 has no shift form,
// so each channel (one run of set bits of kMask) is taken out alone. The sum may hold up to
// three times each channel's largest value.
template<class L>
inline typename L::Wide divideBy3(typename L::Wide sum) {
	typedef typename L::Wide W;
	W out = 0;
	W rest = L::kMask;
	while (rest) {
		const int shift = __builtin_ctzll((uint64)rest);
		W run = rest >> shift;
		int bits = 0;
		while (run & 1) {
			run >>= 1;
			++bits;
		}
		const W field = (((W)1 << (bits + 2)) - 1) << shift;
		out |= (((sum & field) >> shift) / 3) << shift;
		rest &= ~((((W)1 << bits) - 1) << shift);
	}
	return out;
}

// (2x + y) / 3
template<class L>
inline typename L::Pixel third(typename L::Pixel x, typename L::Pixel y) {
	return L::fold(divideBy3<L>(L::spread(x) * 2 + L::spread(y)));
}

// (x + y + z) / 3
template<class L>
inline typename L::Pixel mean3(typename L::Pixel x, typename L::Pixel y, typename L::Pixel z) {
	return L::fold(divideBy3<L>(L::spread(x) + L::spread(y) + L::spread(z)));
}

template<typename T>
inline T load(const uint8 *p) {
	T v;
	memcpy(&v, p, sizeof(T));
	return v;
}

template<typename T>
inline void store(uint8 *p, T v) {
	memcpy(p, &v, sizeof(T));
}

// Which of the four blend layouts a format takes: 2-byte formats by their green loss, every
// other size by whether it has an 8-bit alpha channel.
enum LayoutKind { kKind565, kKind555, kKind8888, kKind888 };

inline LayoutKind layoutOf(const Graphics::PixelFormat &format) {
	if (format.bytesPerPixel == 2)
		return format.gLoss == 2 ? kKind565 : kKind555;
	return format.aLoss == 0 ? kKind8888 : kKind888;
}

} // namespace ScalerBlend

#endif

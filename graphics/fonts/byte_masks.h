#ifndef GRAPHICS_FONTS_BYTE_MASKS_H
#define GRAPHICS_FONTS_BYTE_MASKS_H

// Bitmap fonts keep a pixel a bit, the leftmost in the high bit of a byte; a word of eight
// 1-byte pixels takes a bitmap byte's ink with one mask from this table, without a test a pixel.

#include "common/endian.h"
#include "common/types.h"

namespace Graphics {

// For each bitmap byte, 0xFF in the bytes (in memory order) of the pixels its set bits stand for.
struct ByteMasks {
	uint64 spread[256];
	constexpr ByteMasks() : spread() {
		for (int v = 0; v < 256; ++v)
			for (int j = 0; j < 8; ++j)
				if (v & (0x80 >> j))
#if defined(VANTREL_LITTLE_ENDIAN)
					spread[v] |= (uint64)0xFF << (8 * j);
#else
					spread[v] |= (uint64)0xFF << (56 - 8 * j);
#endif
	}
};
inline constexpr ByteMasks kByteMasks;

} // namespace Graphics

#endif

#ifndef GRAPHICS_BLIT_PIXEL_ACCESS_H
#define GRAPHICS_BLIT_PIXEL_ACCESS_H

// Reading and writing one pixel of 1 to 4 bytes: 2- and 4-byte pixels are native words,
// 3-byte pixels least significant byte first. Through memcpy, so that any alignment is fine.

#include "common/types.h"

#include <cstring>

namespace Graphics {
namespace PixelAccess {

template<int Bpp>
inline uint32 load(const byte *p) {
	if (Bpp == 1)
		return *p;
	if (Bpp == 2) {
		uint16 v;
		memcpy(&v, p, 2);
		return v;
	}
	if (Bpp == 3)
		return (uint32)p[0] | (uint32)p[1] << 8 | (uint32)p[2] << 16;
	uint32 v;
	memcpy(&v, p, 4);
	return v;
}

template<int Bpp>
inline void store(byte *p, uint32 v) {
	if (Bpp == 1) {
		*p = (byte)v;
	} else if (Bpp == 2) {
		const uint16 w = (uint16)v;
		memcpy(p, &w, 2);
	} else if (Bpp == 3) {
		p[0] = (byte)v;
		p[1] = (byte)(v >> 8);
		p[2] = (byte)(v >> 16);
	} else {
		memcpy(p, &v, 4);
	}
}

inline uint32 load(const byte *p, uint bpp) {
	switch (bpp) {
		case 1:
			return load<1>(p);
		case 2:
			return load<2>(p);
		case 3:
			return load<3>(p);
		default:
			return load<4>(p);
	}
}

inline void store(byte *p, uint bpp, uint32 v) {
	switch (bpp) {
		case 1:
			store<1>(p, v);
			break;
		case 2:
			store<2>(p, v);
			break;
		case 3:
			store<3>(p, v);
			break;
		default:
			store<4>(p, v);
			break;
	}
}

} // namespace PixelAccess
} // namespace Graphics

#endif

#ifndef GRAPHICS_SCALER_ASPECT_H
#define GRAPHICS_SCALER_ASPECT_H

// Aspect-ratio correction of 200-line pictures: every 5 lines become 6, in place, on the
// scaled screen. Line numbers are those of the scaled picture.

#include "common/types.h"
#include "graphics/pixelformat.h"

// The corrected line that holds an exact copy of source line y.
inline int real2Aspect(int y) {
	return y + (y + 1) / 5;
}

// The source line that corrected line y shows.
inline int aspect2Real(int y) {
	return (y * 5 + 4) / 6;
}

// With filtering, widens a rectangle so that the blending form needs no line outside it.
void makeRectStretchable(int &x, int &y, int &w, int &h, bool interpolate);

// The rectangle's source lines stand from corrected line srcY downwards; spreads them over
// its corrected lines and returns the corrected height.
int stretch200To240(uint8 *buf, uint32 pitch, int width, int height, int srcX, int srcY, int origSrcY, bool interpolate,
                    const Graphics::PixelFormat &format);
// The duplicating form.
int stretch200To240Nearest(uint8 *buf, uint32 pitch, int width, int height, int srcX, int srcY, int origSrcY,
                           const Graphics::PixelFormat &format);
// The blending forms, for 16-bit pixels only.
int stretch200To240Interpolated565(uint8 *buf, uint32 pitch, int width, int height, int srcX, int srcY, int origSrcY);
int stretch200To240Interpolated555(uint8 *buf, uint32 pitch, int width, int height, int srcX, int srcY, int origSrcY);

// Per channel, rounded down: (a + 7b) / 8 and (3a + 5b) / 8 of packed 16-bit pixels.
template<bool is565>
void blend1To7(uint16 *dst, const uint16 *a, const uint16 *b, int n);
template<bool is565>
void blend3To5(uint16 *dst, const uint16 *a, const uint16 *b, int n);

#endif

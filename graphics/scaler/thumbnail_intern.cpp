/*
 * Grabs the screen or takes a given picture, and reduces it to a small RGB565 thumbnail. The
 * sources are first brought to RGB565, then createThumbnail sizes the output and scaleThumbnail
 * shrinks the picture with box filters before a final centred copy or bilinear fit. The filters
 * work in place, so the input picture is destroyed on the way, and createThumbnail frees it at the
 * end. grabScreenTrueColor stands apart and yields a full-size RGBA copy for screens of more than
 * two bytes a pixel.
 */
#include "graphics/scaler/thumbnail_intern.h"

#include "common/endian.h"
#include "common/palette-manager.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/managed_surface.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace {

const Graphics::PixelFormat kRGB565 = Graphics::PixelFormat::createFormatRGB565();
const int kThumbnailWidth = 160;

// Each channel of the result is the floor of the mean of the four: the sum is taken after
// the two low bits of every channel are dropped from it, so no channel carries into the next.
inline uint16 mean4(uint32 p1, uint32 p2, uint32 p3, uint32 p4) {
	// The mask 0x1863 covers the two low bits of each RGB565 channel. For blues 1, 2, 3 and 3 the
	// sum is 9, its low part is 1, and (9 - 1) >> 2 gives 2. The sums need 32 bits, as four 16-bit
	// pixels can overflow 16.
	const uint32 low = ((p1 & 0x1863) + (p2 & 0x1863) + (p3 & 0x1863) + (p4 & 0x1863)) & 0x1863;
	return (uint16)((p1 + p2 + p3 + p4 - low) >> 2);
}

inline uint16 *row(Graphics::Surface &s, int y) {
	// The pitch counts bytes, so the offset is added before the cast to 16-bit pixels.
	return (uint16 *)((byte *)s.getPixels() + (size_t)y * s.pitch);
}

void boxFilter2(Graphics::Surface &in) {
	// An odd last column or row is dropped, matching the caller's halving: a width of 5 gives 2
	// pixels.
	const int w = in.w & ~1, h = in.h & ~1;
	for (int y = 0; y < h; y += 2) {
		const uint16 *r0 = row(in, y), *r1 = row(in, y + 1);
		// Writing into the source is possible because the target never lies ahead of the pixels
		// being read: row y / 2 and column x / 2 have already been used. The pitch stays that of
		// the full picture.
		uint16 *dst = row(in, y / 2);
		for (int x = 0; x < w; x += 2)
			dst[x / 2] = mean4(r0[x], r0[x + 1], r1[x], r1[x + 1]);
	}
}

void boxFilter4(Graphics::Surface &in) {
	const int w = in.w & ~3, h = in.h & ~3;
	for (int y = 0; y < h; y += 4) {
		const uint16 *r0 = row(in, y), *r1 = row(in, y + 1), *r2 = row(in, y + 2), *r3 = row(in, y + 3);
		uint16 *dst = row(in, y / 4);
		for (int x = 0; x < w; x += 4) {
			const uint16 tl = mean4(r0[x], r0[x + 1], r1[x], r1[x + 1]);
			const uint16 tr = mean4(r0[x + 2], r0[x + 3], r1[x + 2], r1[x + 3]);
			const uint16 bl = mean4(r2[x], r2[x + 1], r3[x], r3[x + 1]);
			const uint16 br = mean4(r2[x + 2], r2[x + 3], r3[x + 2], r3[x + 3]);
			// Rounds down twice, so it can fall below the true mean: quarter sums of 3, 3, 3 and 7
			// give 0, 0, 0 and 1, and so 0, although 16 / 16 is 1.
			dst[x / 4] = mean4(tl, tr, bl, br);
		}
	}
}

void scaleBilinear(Graphics::Surface &in, Graphics::Surface &out) {
	const float r = (float)in.w / (float)in.h;
	const float R = (float)out.w / (float)out.h;
	int tw, th, ox = 0, oy = 0;
	// Fits the picture inside out with its proportions kept and centres it. A 320 by 160 picture
	// in a 160 by 120 output gets tw = 160, th = 80 and oy = 20; the rows above and below are not
	// written.
	if (r > R) {
		tw = out.w;
		th = (int)(out.w / r);
		oy = (out.h - th) >> 1;
		assert(th <= out.h);
	} else if (r < R) {
		th = out.h;
		tw = (int)(r * out.h);
		ox = (out.w - tw) >> 1;
		assert(tw <= out.w);
	} else {
		tw = out.w;
		th = out.h;
	}
	// Divides by the input size, so in must not be empty; scaleThumbnail returns before the call
	// in that case.
	const float sx = (float)tw / (float)in.w;
	const float sy = (float)th / (float)in.h;

	for (int i = 0; i < th; i++) {
		const float fy0 = i / sy;
		const int y0 = (int)fy0;
		// The last row has no successor and is paired with itself, which keeps the read inside the
		// picture; x1 does the same for columns.
		const int y1 = y0 + 1 >= in.h ? in.h - 1 : y0 + 1;
		const float fy = fy0 - y0;
		const uint16 *r0 = row(in, y0), *r1 = row(in, y1);
		uint16 *dst = row(out, oy + i) + ox;
		for (int j = 0; j < tw; j++) {
			const float fx0 = j / sx;
			const int x0 = (int)fx0;
			const int x1 = x0 + 1 >= in.w ? in.w - 1 : x0 + 1;
			const float fx = fx0 - x0;
			const uint16 p00 = r0[x0], p10 = r0[x1], p01 = r1[x0], p11 = r1[x1];
			int ch[3];
			for (int c = 0; c < 3; c++) {
				float v00, v10, v01, v11;
				switch (c) {
					case 0:
						// Channels are widened to the 8-bit scale with their low bits 0, so red
						// and blue reach at most 248 and green 252.
						v00 = (float)((p00 >> 11) * 8), v10 = (float)((p10 >> 11) * 8);
						v01 = (float)((p01 >> 11) * 8), v11 = (float)((p11 >> 11) * 8);
						break;
					case 1:
						v00 = (float)((p00 >> 3) & 0xFC), v10 = (float)((p10 >> 3) & 0xFC);
						v01 = (float)((p01 >> 3) & 0xFC), v11 = (float)((p11 >> 3) & 0xFC);
						break;
					default:
						v00 = (float)((p00 << 3) & 0xFF), v10 = (float)((p10 << 3) & 0xFF);
						v01 = (float)((p01 << 3) & 0xFF), v11 = (float)((p11 << 3) & 0xFF);
						break;
				}
				ch[c] = (int)((v11 * fx + v01 * (1 - fx)) * fy + (v10 * fx + v00 * (1 - fx)) * (1 - fy));
			}
			// Undoes the widening: a red of 248 becomes 0xF800 and a green of 252 becomes 0x07E0.
			dst[j] = (uint16)(((ch[0] << 8) & 0xF800) | ((ch[1] * 8) & 0x07E0) | ((ch[2] & 0xFF) >> 3));
		}
	}
}

// A row of 8-bit channels into RGB565, truncating as RGBToColor does.
inline void rowFrom8888(const byte *src, uint16 *dst, int w, int rs, int gs, int bs) {
	for (int x = 0; x < w; x++) {
		const uint32 p = READ_UINT32(src + x * 4);
		// With shifts 16, 8 and 0, the pixel 0x00FF8040 becomes 0xF800 | 0x0400 | 0x0008 = 0xFC08.
		dst[x] = (uint16)((((p >> rs) & 0xF8) << 8) | (((p >> gs) & 0xFC) << 3) | (((p >> bs) & 0xFF) >> 3));
	}
}

// Passes the shifts as constants, so the compiler can build a loop for one fixed layout. The call
// inside has six arguments and so reaches the plain function above.
template<int RS, int GS, int BS>
void rowFrom8888(const byte *src, uint16 *dst, int w) {
	rowFrom8888(src, dst, w, RS, GS, BS);
}

} // namespace

bool grabScreen565(Graphics::Surface *surf) {
	assert(surf);
	Graphics::Surface *screen = g_system->lockScreen();
	if (!screen)
		return false;
	const int bpp = screen->format.bytesPerPixel;
	// From here on every way out must unlock the screen.
	if ((bpp != 1 && bpp != 2 && bpp != 4) || !screen->getPixels()) {
		warning("Cannot grab a screen of %d bytes a pixel", bpp);
		g_system->unlockScreen();
		return false;
	}

	// The colour layout comes from the system, while bpp comes from the locked surface; the fast
	// paths below are taken only where the two agree.
	const Graphics::PixelFormat format = g_system->getScreenFormat();
	surf->create(screen->w, screen->h, kRGB565);

	byte palette[256 * 3];
	// Without a palette manager the entries stay 0, and every pixel of a paletted screen comes out
	// black.
	memset(palette, 0, sizeof(palette));
	if (format.bytesPerPixel == 1) {
		PaletteManager *pm = g_system->getPaletteManager();
		if (pm)
			pm->grabPalette(palette, 0, 256);
	}

	for (int y = 0; y < screen->h; y++) {
		const byte *src = (const byte *)screen->getPixels() + (size_t)y * screen->pitch;
		uint16 *dst = row(*surf, y);
		if (format == kRGB565 && bpp == 2) {
			// Copied row by row because the two surfaces may have different pitches.
			memcpy(dst, src, (size_t)screen->w * 2);
			continue;
		}
		// A loss of 0 means a full 8-bit channel, which shifts and masks alone can convert;
		// anything else takes the slower loop below.
		if (bpp == 4 && format.bytesPerPixel == 4 && !format.rLoss && !format.gLoss && !format.bLoss) {
			if (format.rShift == 16 && format.gShift == 8 && format.bShift == 0)
				rowFrom8888<16, 8, 0>(src, dst, screen->w); // the usual desktop screen
			else
				rowFrom8888(src, dst, screen->w, format.rShift, format.gShift, format.bShift);
			continue;
		}
		for (int x = 0; x < screen->w; x++) {
			byte r = 0, g = 0, b = 0;
			if (format.bytesPerPixel == 1) {
				const byte *c = palette + src[x * bpp] * 3;
				r = c[0], g = c[1], b = c[2];
			} else if (format.bytesPerPixel == 2) {
				format.colorToRGB(bpp == 2 ? READ_UINT16(src + x * 2) : src[x * bpp], r, g, b);
			} else if (format.bytesPerPixel == 4) {
				format.colorToRGB(bpp == 4 ? READ_UINT32(src + x * 4) : src[x * bpp], r, g, b);
			}
			dst[x] = (uint16)kRGB565.RGBToColor(r, g, b);
		}
	}

	g_system->unlockScreen();
	return true;
}

bool grabScreenTrueColor(Graphics::Surface *surf) {
	assert(surf);
	const Graphics::PixelFormat format = g_system->getScreenFormat();
	// Done before locking, since grabScreen565 takes its own lock. The result is then RGB565, so
	// callers must go by the format of surf.
	if (format.bytesPerPixel <= 2)
		return grabScreen565(surf);
	Graphics::Surface *screen = g_system->lockScreen();
	if (!screen)
		return false;
	if (screen->format.bytesPerPixel != 4 || !screen->getPixels()) {
		warning("Cannot grab a screen of %d bytes a pixel", screen->format.bytesPerPixel);
		g_system->unlockScreen();
		return false;
	}
	const Graphics::PixelFormat rgba = Graphics::PixelFormat::createFormatRGBA8888();
	surf->create(screen->w, screen->h, rgba);
	for (int y = 0; y < screen->h; y++) {
		const uint32 *src = (const uint32 *)((const byte *)screen->getPixels() + (size_t)y * screen->pitch);
		uint32 *dst = (uint32 *)((byte *)surf->getPixels() + (size_t)y * surf->pitch);
		for (int x = 0; x < screen->w; x++) {
			byte a, r, g, b;
			// Going through separate channels gives RGBA8888 whatever the screen's channel order.
			format.colorToARGB(src[x], a, r, g, b);
			dst[x] = rgba.ARGBToColor(a, r, g, b);
		}
	}
	g_system->unlockScreen();
	return true;
}

void scaleThumbnail(Graphics::Surface &in, Graphics::Surface &out) {
	// in must be RGB565 as well, as the filters read it as 16-bit pixels.
	assert(out.format == kRGB565);
	// Also guards the divisions by out.w and out.h below.
	if (out.w <= 0 || out.h <= 0 || !out.getPixels())
		return;

	// Both sides shrink together, even if only one is too large. For 1280 by 800 into 160 by 100
	// the ratio 8 takes one pass of 4 to 320 by 200, and the next loop one pass of 2 to the final
	// size.
	while (in.w / out.w > 3 || in.h / out.h > 3) {
		boxFilter4(in);
		in.w /= 4;
		in.h /= 4;
	}
	while (in.w / out.w > 1 || in.h / out.h > 1) {
		boxFilter2(in);
		in.w /= 2;
		in.h /= 2;
	}
	// A picture reduced to nothing in one direction has nothing to show.
	if (in.w <= 0 || in.h <= 0 || !in.getPixels())
		return;

	// One side fits exactly and the other is smaller, so the pixels are copied unscaled: 160 by
	// 100 in 160 by 120 starts at row 10.
	if ((in.w == out.w && in.h < out.h) || (in.w < out.w && in.h == out.h)) {
		const int ox = (out.w - in.w) / 2, oy = (out.h - in.h) / 2;
		for (int y = 0; y < in.h; y++)
			memcpy(row(out, oy + y) + ox, row(in, y), (size_t)in.w * 2);
		return;
	}
	scaleBilinear(in, out);
}

bool createThumbnail(Graphics::Surface &out, Graphics::Surface &in) {
	// Tested before scaling, which changes in.w and in.h. These two sizes get 160 by 100, which
	// they reach by exact halving; any other size gets 160 by 120.
	const bool small = (in.w == 320 && in.h == 200) || (in.w == 640 && in.h == 400);
	out.create(kThumbnailWidth, small ? 100 : 120, kRGB565);
	scaleThumbnail(in, out);
	// The input is used up here, so callers pass a surface they own and do not free it themselves.
	in.free();
	return true;
}

bool createThumbnailFromScreen(Graphics::Surface *surf) {
	assert(surf);
	Graphics::Surface screen;
	if (!grabScreen565(&screen))
		return false;
	return createThumbnail(*surf, screen);
}

bool createThumbnail(Graphics::Surface *surf, const uint8 *pixels, int w, int h, const uint8 *palette) {
	assert(surf);
	// The sizes must fit the int16 casts below. An empty picture is accepted, and its pixels and
	// palette may then be null because the loops never read them.
	if (w < 0 || h < 0 || w > 0x7FFF || h > 0x7FFF || (w && h && (!pixels || !palette)))
		return false;
	Graphics::Surface screen;
	screen.create((int16)w, (int16)h, kRGB565);
	for (int y = 0; y < h; y++) {
		uint16 *dst = row(screen, y);
		// Rows are taken as tightly packed, w bytes each with no padding.
		const uint8 *src = pixels + (size_t)y * w;
		for (int x = 0; x < w; x++) {
			const uint8 *c = palette + src[x] * 3;
			dst[x] = (uint16)kRGB565.RGBToColor(c[0], c[1], c[2]);
		}
	}
	return createThumbnail(*surf, screen);
}

bool createThumbnail(Graphics::Surface *surf, Graphics::ManagedSurface *in) {
	assert(surf);
	const Graphics::Surface &inner = in->rawSurface();
	if (in->hasPalette()) {
		byte palette[256 * 3];
		memset(palette, 0, sizeof(palette));
		in->grabPalette(palette, 0, 256);
		// A surface that views part of another has a pitch wider than its rows.
		const int w = inner.w, h = inner.h;
		// The extra byte keeps the size above 0, since malloc(0) may return null and would look
		// like a failure.
		byte *packed = (byte *)malloc((size_t)w * h + 1);
		if (!packed)
			return false;
		for (int y = 0; y < h; y++)
			memcpy(packed + (size_t)y * w, (const byte *)inner.getPixels() + (size_t)y * inner.pitch, w);
		const bool made = createThumbnail(surf, packed, w, h, palette);
		// No longer needed: the call above has already turned the indices into colours in a
		// surface of its own.
		free(packed);
		return made;
	}
	Graphics::Surface copy;
	// A converted copy is needed because the scaling overwrites and then frees its input, while
	// the caller's surface must stay intact.
	copy.convertFrom(inner, kRGB565);
	return createThumbnail(*surf, copy);
}

/*
 * Converts surfaces between pixel formats, into a new surface or within the existing buffer, and
 * also scales, rotates, classifies alpha and prints surfaces as text. Conversion to one byte per
 * pixel goes through the dither routine, which works on an RGB copy and spreads each pixel's
 * rounding error by the chosen kernel. Wider targets go to the blit helpers, with a prebuilt
 * 256-entry colour map when the source is paletted. The in-place conversion has no dithering path,
 * so it accepts only targets of two to four bytes.
 */
#include "graphics/surface.h"

#include "common/debug.h"
#include "common/str.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "graphics/blit.h"
#include "graphics/blit/pixel_access.h"
#include "graphics/palette.h"

#include <cstdlib>
#include <cstring>

namespace Graphics {

namespace {

// One neighbour that receives a share of a pixel's error. In the table below, dy is never negative
// and dx is positive whenever dy is 0, so error reaches only pixels that a top-down, left-to-right
// walk has yet to visit.
struct DitherEntry {
	int8 dy, dx;
	uint8 weight;
};

// A neighbour gets error * weight / divisor. The weights add up to the divisor except in the naive
// kernel, which has no entries, and in Atkinson, whose weights make 6 of 8 and so drop a quarter
// of the error.
struct DitherKernel {
	int divisor;
	uint count;
	DitherEntry entries[12];
};

// Indexed by DitherMethod. Entries are (rows down, columns right, weight).
// clang-format off
const DitherKernel kDitherKernels[] = {
    {1, 0, {}},                                                                                  // naive
    {16, 4, {{0, 1, 7}, {1, -1, 3}, {1, 0, 5}, {1, 1, 1}}},                                      // Floyd-Steinberg
    {8, 6, {{0, 1, 1}, {0, 2, 1}, {1, -1, 1}, {1, 0, 1}, {1, 1, 1}, {2, 0, 1}}},                 // Atkinson
    {32, 7, {{0, 1, 8}, {0, 2, 4}, {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2}}},    // Burkes
    {8, 3, {{0, 1, 3}, {1, 0, 3}, {1, 1, 2}}},                                                   // false Floyd
    {32, 10, {{0, 1, 5}, {0, 2, 3}, {1, -2, 2}, {1, -1, 4}, {1, 0, 5}, {1, 1, 4}, {1, 2, 2}, {2, -1, 2}, {2, 0, 3},
              {2, 1, 2}}},                                                                       // Sierra
    {16, 7, {{0, 1, 4}, {0, 2, 3}, {1, -2, 1}, {1, -1, 2}, {1, 0, 3}, {1, 1, 2}, {1, 2, 1}}},    // Sierra two-row
    {4, 3, {{0, 1, 2}, {1, -1, 1}, {1, 0, 1}}},                                                  // Sierra lite
    {42, 12, {{0, 1, 8}, {0, 2, 4}, {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2}, {2, -2, 1}, {2, -1, 2},
              {2, 0, 4}, {2, 1, 2}, {2, 2, 1}}},                                                 // Stucki
    {48, 12, {{0, 1, 7}, {0, 2, 5}, {1, -2, 3}, {1, -1, 5}, {1, 0, 7}, {1, 1, 5}, {1, 2, 3}, {2, -2, 1}, {2, -1, 3},
              {2, 0, 5}, {2, 1, 3}, {2, 2, 1}}},                                                 // Jarvis-Judice-Ninke
};
// clang-format on

const PixelFormat kFormatRGB332(1, 3, 3, 2, 0, 5, 2, 0, 0);
// One red, two green and one blue bit give values 0 to 15, each stored in a whole byte.
const PixelFormat kFormatRGB121(1, 1, 2, 1, 0, 3, 1, 0, 0);

// Without the clamp the cast would wrap: a channel pushed up to 260 would become 4, turning bright
// into dark.
inline byte clampByte(int v) {
	return (byte)(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Palette counts from callers, cut to what one byte can name.
inline uint entryCount(int count) {
	return count <= 0 ? 0 : (count > 256 ? 256 : (uint)count);
}

// 256 destination pixel values, opaque; indexes beyond the palette map to 0.
void buildColorMap(uint32 *map, const PixelFormat &dstFormat, const byte *palette, uint count) {
	// All 256 entries are filled, so any source byte is a valid index into the map however short
	// the palette is.
	for (uint i = 0; i < 256; ++i)
		map[i] = i < count ? dstFormat.ARGBToColor(255, palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]) : 0;
}

} // namespace

// Returns a surface allocated with new, which the caller must dispose of; this surface is
// unchanged. srcPalette is needed only for a one-byte source, and dstPalette only for a one-byte
// target other than RGB332 or RGB121.
Surface *Surface::convertTo(const PixelFormat &dstFormat, const byte *srcPalette, int srcPaletteCount,
                            const byte *dstPalette, int dstPaletteCount, DitherMethod method) const {
	assert(pixels);
	Surface *surface = new Surface();

	// Paletted to paletted is a plain copy when either palette is absent or both are equal. With
	// differing palettes it falls through to the dithering below, which remaps the indexes to the
	// target palette.
	if (format == dstFormat && format.bytesPerPixel == 1) {
		if (!srcPalette || !dstPalette ||
		    (srcPaletteCount == dstPaletteCount &&
		     memcmp(srcPalette, dstPalette, (size_t)entryCount(srcPaletteCount) * 3) == 0)) {
			surface->copyFrom(*this);
			return surface;
		}
	} else {
		if (format.bytesPerPixel < 1 || format.bytesPerPixel > 4)
			error("Surface::convertTo(): Can only convert from 1Bpp, 2Bpp, 3Bpp, and 4Bpp but have %dbpp",
			      format.bytesPerPixel);
		if (dstFormat.bytesPerPixel < 1 || dstFormat.bytesPerPixel > 4)
			error("Surface::convertTo(): Can only convert to 1Bpp, 2Bpp, 3Bpp and 4Bpp but requested %dbpp",
			      dstFormat.bytesPerPixel);
	}

	surface->create(w, h, dstFormat);
	if (!surface->pixels)
		return surface;

	// This test comes first so that a one-byte source with a one-byte target is also dithered; the
	// colour map further down serves only wider targets.
	if (dstFormat.bytesPerPixel == 1) {
		ditherFloydImage(srcPalette, srcPaletteCount, surface, dstPalette, dstPaletteCount, method, dstFormat);
	} else if (format.bytesPerPixel != 1) {
		crossBlit((byte *)surface->pixels, (const byte *)pixels, surface->pitch, pitch, w, h, dstFormat, format);
	} else {
		assert(srcPalette);
		uint32 map[256];
		buildColorMap(map, dstFormat, srcPalette, entryCount(srcPaletteCount));
		crossBlitMap((byte *)surface->pixels, (const byte *)pixels, surface->pitch, pitch, w, h,
		             dstFormat.bytesPerPixel, map);
	}
	return surface;
}

// Rewrites the surface's own buffer, leaving rows packed with no padding. The palette is read only
// for a one-byte source. Nothing happens when the format already matches or there are no pixels.
void Surface::convertToInPlace(const PixelFormat &dstFormat, const byte *palette, uint16 paletteCount) {
	if (format == dstFormat || !pixels)
		return;
	if (format.bytesPerPixel < 1 || format.bytesPerPixel > 4)
		error("Surface::convertToInPlace(): Can only convert from 1Bpp, 2Bpp, 3Bpp, and 4Bpp but have %dbpp",
		      format.bytesPerPixel);
	if (dstFormat.bytesPerPixel < 2 || dstFormat.bytesPerPixel > 4)
		error("Surface::convertToInPlace(): Can only convert to 2Bpp, 3Bpp and 4Bpp but requested %dbpp",
		      dstFormat.bytesPerPixel);

	const uint dstPitch = (uint)w * dstFormat.bytesPerPixel;
	const size_t newSize = (size_t)dstPitch * h;
	if (dstFormat.bytesPerPixel > format.bytesPerPixel) {
		// Both walks below run backwards, so the wider pixels never overtake unread ones.
		void *grown = realloc(pixels, newSize);
		if (!grown)
			error("Surface::convertToInPlace(): Out of memory");
		// realloc may have moved the block, so the member must be updated before the blits use it
		// as source and destination.
		pixels = grown;
		if (format.bytesPerPixel == 1) {
			assert(palette);
			uint32 map[256];
			buildColorMap(map, dstFormat, palette, entryCount(paletteCount));
			crossBlitMap((byte *)pixels, (const byte *)pixels, dstPitch, pitch, w, h, dstFormat.bytesPerPixel, map);
		} else {
			crossBlit((byte *)pixels, (const byte *)pixels, dstPitch, pitch, w, h, dstFormat, format);
		}
	} else {
		// Pixels of equal or smaller size are written first and the block is shrunk afterwards;
		// shrinking first would cut off source pixels not yet read.
		crossBlit((byte *)pixels, (const byte *)pixels, dstPitch, pitch, w, h, dstFormat, format);
		if (dstFormat.bytesPerPixel < format.bytesPerPixel) {
			void *shrunk = realloc(pixels, newSize);
			if (!shrunk)
				error("Surface::convertToInPlace(): Freeing memory failed");
			pixels = shrunk;
		}
	}
	// Set only after the blits, which still need the old format and pitch to read the source.
	format = dstFormat;
	pitch = dstPitch;
}

// Error diffusion into dstSurf, which must have one byte per pixel and be at least as large as
// this surface. Each pixel is matched to the palette, or cut to the bits of dstFormat when there
// is none, and the difference is added to its neighbours in the working copy before they are
// matched.
void Surface::ditherFloydImage(const byte *srcPalette, int srcPaletteCount, Surface *dstSurf, const byte *dstPalette,
                               int dstPaletteCount, DitherMethod method, const PixelFormat &dstFormat) const {
	const uint bpp = format.bytesPerPixel;
	if (bpp < 1 || bpp > 4)
		error("Surface::ditherFloydImage(): Unsupported bit depth: %d", bpp);
	if (!dstPalette && dstFormat != kFormatRGB332 && dstFormat != kFormatRGB121)
		error("Unsupported dithering target format or missing palette");
	// The unsigned cast turns a negative method into a huge number, so one comparison catches both
	// ends of the range.
	if ((uint)method >= ARRAYSIZE(kDitherKernels)) {
		warning("Surface::ditherFloydImage(): Unknown dither method %d, using no diffusion", (int)method);
		method = kDitherNaive;
	}
	const DitherKernel &kernel = kDitherKernels[method];
	if (w <= 0 || h <= 0)
		return;

	// Working copy as RGB triples, so errors can be added and clamped.
	const size_t count = (size_t)w * h;
	byte *work = (byte *)malloc(count * 3);
	assert(work);
	const uint srcEntries = entryCount(srcPaletteCount);
	if (bpp == 1)
		assert(srcPalette);
	byte *out = work;
	for (int y = 0; y < h; ++y) {
		const byte *row = (const byte *)getBasePtr(0, y);
		for (int x = 0; x < w; ++x, row += bpp, out += 3) {
			const uint32 v = PixelAccess::load(row, bpp);
			if (bpp == 1) {
				// Indexes beyond the palette read as black.
				if (v < srcEntries)
					memcpy(out, srcPalette + v * 3, 3);
				else
					out[0] = out[1] = out[2] = 0;
			} else {
				format.colorToRGB(v, out[0], out[1], out[2]);
			}
		}
	}

	PaletteLookup lookup;
	const uint dstEntries = entryCount(dstPaletteCount);
	if (dstPalette)
		lookup.setPalette(dstPalette, dstEntries);

	// The order matters: c must already hold the error from the pixels above and to the left when
	// it is matched.
	for (int y = 0; y < h; ++y) {
		byte *dstRow = (byte *)dstSurf->getBasePtr(0, y);
		for (int x = 0; x < w; ++x) {
			byte *c = work + ((size_t)y * w + x) * 3;
			int err[3];
			if (dstPalette) {
				const byte index = lookup.findBestColor(c[0], c[1], c[2], kColorDistanceRedMean);
				dstRow[x] = index;
				// Errors here can be negative. An index past the given entries gets no error,
				// which also avoids reading beyond the palette.
				for (int i = 0; i < 3; ++i)
					err[i] = index < dstEntries ? c[i] - dstPalette[index * 3 + i] : 0;
			} else {
				dstRow[x] = (byte)dstFormat.ARGBToColor(0, c[0], c[1], c[2]);
				// The error is the low bits that the format drops. For RGB332 red loses 5 bits, so
				// 200 is stored as 192 with error 200 & 31 = 8. Floyd-Steinberg then adds 8 * 7 /
				// 16 = 3 to the right neighbour, the division rounding towards zero.
				err[0] = c[0] & ((1 << dstFormat.rLoss) - 1);
				err[1] = c[1] & ((1 << dstFormat.gLoss) - 1);
				err[2] = c[2] & ((1 << dstFormat.bLoss) - 1);
			}
			for (uint k = 0; k < kernel.count; ++k) {
				const DitherEntry &e = kernel.entries[k];
				const int nx = x + e.dx, ny = y + e.dy;
				// Shares that fall outside the image are dropped, not handed to other neighbours.
				// ny needs no lower check because dy is never negative.
				if (nx < 0 || nx >= w || ny >= h)
					continue;
				byte *n = work + ((size_t)ny * w + nx) * 3;
				for (int i = 0; i < 3; ++i)
					n[i] = clampByte(n[i] + err[i] * e.weight / kernel.divisor);
			}
		}
	}
	::free(work);
}

// Opaque when no pixel has zero alpha, on/off when alpha is only zero or maximal, and full at the
// first value in between. A surface without pixels counts as opaque.
AlphaType Surface::detectAlpha() const {
	if (format.isCLUT8() || format.aLoss >= 8)
		return ALPHA_OPAQUE;
	// Selects the alpha bits in place: with aLoss 4 and aShift 12 the mask is 15 << 12 = 0xF000,
	// and a pixel masked to 0x7000 ends the scan.
	const uint32 mask = (255u >> format.aLoss) << format.aShift;
	bool sawTransparent = false;
	for (int y = 0; y < h; ++y) {
		for (int x = 0; x < w; ++x) {
			const uint32 a = getPixel(x, y) & mask;
			if (a == 0)
				sawTransparent = true;
			else if (a != mask)
				return ALPHA_FULL;
		}
	}
	return sawTransparent ? ALPHA_ON_OFF : ALPHA_OPAQUE;
}

// The result keeps this format and is allocated with new for the caller. If either surface has no
// pixels it is returned without being drawn to.
Surface *Surface::scale(int16 newWidth, int16 newHeight, bool filtering, byte flip) const {
	Surface *target = new Surface();
	target->create(newWidth, newHeight, format);
	if (target->pixels && pixels) {
		if (filtering)
			scaleBlitBilinear((byte *)target->pixels, (const byte *)pixels, target->pitch, pitch, target->w, target->h,
			                  w, h, format, flip);
		else
			scaleBlit((byte *)target->pixels, (const byte *)pixels, target->pitch, pitch, target->w, target->h, w, h,
			          format, flip);
	}
	return target;
}

Surface *Surface::rotoscale(const TransformStruct &transform, bool filtering) const {
	Common::Point hotspot;
	// Computed before the target exists, since the transformed bounds set its size and the hotspot
	// filled in here is passed on to the blit.
	const Common::Rect bounds = newRectFromTransform(Common::Rect(w, h), transform, &hotspot);
	Surface *target = new Surface();
	target->create(bounds.width(), bounds.height(), format);
	if (target->pixels && pixels) {
		if (filtering)
			rotoscaleBlitBilinear((byte *)target->pixels, (const byte *)pixels, target->pitch, pitch, target->w,
			                      target->h, w, h, format, transform, hotspot);
		else
			rotoscaleBlit((byte *)target->pixels, (const byte *)pixels, target->pitch, pitch, target->w, target->h, w,
			              h, format, transform, hotspot);
	}
	return target;
}

// Prints a window of the surface through debug(), one character for each block of scale by scale
// pixels. A width or height of 0 or less means the whole surface's.
void Surface::debugPrint(int debuglevel, int width, int height, int x, int y, int scale, int maxwidth,
                         const byte *palette) const {
	static const char kRamp[] = " .:';+*<?F7RQ&%#";

	if (width <= 0)
		width = w;
	if (height <= 0)
		height = h;
	// A start beyond the surface is pulled to its edge, where the loops find no pixels to print.
	x = x < 0 ? 0 : (x > w ? w : x);
	y = y < 0 ? 0 : (y > h ? h : y);
	// Two columns are set aside for the frame at either side.
	const int textWidth = maxwidth - 2 < 0 ? 80 : maxwidth - 2;
	// Rounds up so that the requested width fits: with maxwidth 160 and width 320, (158 + 320 - 1)
	// / 158 = 3, giving 107 characters.
	if (scale <= 0) {
		scale = textWidth > 0 ? (textWidth + width - 1) / textWidth : 1;
		if (scale < 1)
			scale = 1;
	}
	const int endX = MIN<int>(w, x + width);
	const int endY = MIN<int>(h, y + height);

	debug(debuglevel, "Surface: %d x %d, bpp: %d, format: %s, address: %p", w, h, format.bytesPerPixel,
	      format.toString().c_str(), (const void *)this);
	debug(debuglevel, "displaying: %d x %d @ %d,%d, scale: %d", width, height, x, y, scale);

	Common::String border("+");
	// Steps exactly like the pixel loop below, so the border is as long as the lines it frames.
	for (int xx = x; xx < endX; xx += scale)
		border += '-';
	border += '+';
	debug(debuglevel, "%s", border.c_str());

	const uint bpp = format.bytesPerPixel;
	for (int yy = y; yy < endY; yy += scale) {
		Common::String line("|");
		for (int xx = x; xx < endX; xx += scale) {
			double sum = 0;
			int pixelCount = 0;
			// Blocks cut off by the surface's edge hold fewer pixels, which is why the pixels are
			// counted as they are summed.
			for (int py = yy; py < MIN<int>(yy + scale, h); ++py) {
				for (int px = xx; px < MIN<int>(xx + scale, w); ++px) {
					if (bpp == 0 || bpp > 4)
						error("Surface::debugPrint: Unsupported bpp: %d", bpp);
					const uint32 v = getPixel(px, py);
					byte r, g, b;
					if (bpp == 1) {
						// No entry count is passed, so the palette must cover every index in the
						// printed area. Without one the index itself serves as a grey level.
						if (palette) {
							r = palette[v * 3];
							g = palette[v * 3 + 1];
							b = palette[v * 3 + 2];
						} else {
							r = g = b = (byte)v;
						}
					} else {
						format.colorToRGB(v, r, g, b);
					}
					sum += (0.29 * r + 0.58 * g + 0.11 * b) / 3;
					++pixelCount;
				}
			}
			int index = pixelCount ? (int)(sum / pixelCount * 0.0625) : 0;
			if (index > 15)
				index = 15;
			line += kRamp[index];
		}
		line += '|';
		debug(debuglevel, "%s", line.c_str());
	}
	debug(debuglevel, "%s", border.c_str());
}

} // namespace Graphics

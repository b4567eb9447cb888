/*
 * Copies pixel rectangles between surfaces in four ways: unscaled, unscaled through a mask, scaled
 * with source alpha, and scaled with a colour key, mirroring and overall alpha. The public
 * overloads fill in rectangles, palettes and keys, then hand on to one inner method for each way.
 * The simple and mask blits cut their rectangles first and leave the row work to outside blit
 * functions. The scaled ones keep their rectangles uncut and test bounds while stepping over the
 * destination in 1/256 source pixels. A blit that gets past its early checks ends by reporting its
 * destination rectangle as dirty.
 */
#include "graphics/managed_surface.h"

#include "common/textconsole.h"
#include "graphics/blit.h"
#include "graphics/blit/pixel_access.h"

#include <cstring>

namespace Graphics {

using PixelAccess::load;
using PixelAccess::store;

namespace {

// A rectangle of the given size at the position, its far edges held inside int16.
Common::Rect rectAt(const Common::Point &pos, int width, int height) {
	// The sum is made in int and capped before the cast: x 32000 with width 1000 gives 32767,
	// where a bare int16 cast would wrap to a negative edge.
	const int right = MIN<int>(pos.x + width, 32767);
	const int bottom = MIN<int>(pos.y + height, 32767);
	return Common::Rect(pos.x, pos.y, (int16)right, (int16)bottom);
}

// Cuts the source rectangle to the source, moving the destination position along, so that
// no blit reads outside the source. False when nothing of it is left.
bool clipToSource(const Surface &src, Common::Rect &srcRect, Common::Point &destPos) {
	// An empty rectangle still counts as valid here; the last line of the function turns it away.
	if (!srcRect.isValidRect() || !src.pixels)
		return false;
	if (srcRect.left < 0) {
		// Subtracting a negative edge moves the destination right: left -5 with destination x 10
		// becomes source 0 at x 15, so the remaining pixels land where they would have without the
		// cut.
		destPos.x -= srcRect.left;
		srcRect.left = 0;
	}
	if (srcRect.top < 0) {
		destPos.y -= srcRect.top;
		srcRect.top = 0;
	}
	if (srcRect.right > src.w)
		srcRect.right = src.w;
	if (srcRect.bottom > src.h)
		srcRect.bottom = src.h;
	return srcRect.left < srcRect.right && srcRect.top < srcRect.bottom;
}

// The part of a blit of srcRect at destPos that both surfaces hold, the source rectangle
// mirrored for the flip flags. False when nothing is left to draw.
bool clipBlit(const Surface &src, const Surface &dst, const Common::Rect &srcRectArg, const Common::Point &destPosArg,
              byte flip, Common::Rect &srcRect, Common::Rect &destRect) {
	srcRect = srcRectArg;
	Common::Point destPos(destPosArg);
	// After a false result the output rectangles must not be used; destRect may not have been set
	// at all.
	if (!clipToSource(src, srcRect, destPos) || !dst.pixels)
		return false;
	destRect = rectAt(destPos, srcRect.width(), srcRect.height());
	// The full source size goes along because mirroring needs it to place the cut rectangle from
	// the other edge.
	return dst.clip(srcRect, destRect, src.w, src.h, flip);
}

// Destination pixel values for the source palette's indexes, opaque; the rest 0.
void buildColorMap(uint32 *map, const PixelFormat &dstFormat, const Palette &palette) {
	// All 256 entries are filled, so any byte can index the map. An index past the palette's end
	// yields pixel value 0, which a caller that wants such pixels left undrawn must test for
	// itself.
	for (uint i = 0; i < 256; ++i) {
		map[i] = 0;
		if (i < palette.size()) {
			byte r, g, b;
			palette.get(i, r, g, b);
			map[i] = dstFormat.ARGBToColor(255, r, g, b);
		}
	}
}

// Straight alpha over a destination that is itself partly transparent.
void blendOverTranslucent(uint8 a, uint8 r, uint8 g, uint8 b, uint8 &dA, uint8 &dR, uint8 &dG, uint8 &dB) {
	const double sA = a / 255.0;
	// The destination shows only through what the source leaves uncovered. With a = 128 over dA =
	// 128, sA is about 0.502 and bA about 0.25, so the new alpha is 191; red 255 over red 0
	// becomes 170.
	const double bA = (1.0 - sA) * (dA / 255.0);
	// The sum is the divisor below, so a and dA must not both be 0. The callers pass a non-zero a.
	const double sum = sA + bA;
	dR = (uint8)((dR * bA + r * sA) / sum);
	dG = (uint8)((dG * bA + g * sA) / sum);
	dB = (uint8)((dB * bA + b * sA) / sum);
	dA = (uint8)(sum * 255);
}

// The transparent blit for one pair of pixel types.
template<typename TSrc, typename TDst>
void transBlitLoop(const Surface &src, const Common::Rect &srcRect, Surface &dst, const Common::Rect &destRect,
                   uint32 transColorArg, bool flipped, uint32 alpha, const Palette *srcPalette,
                   const Palette *dstPalette, bool dstHasKey, uint32 dstKey) {
	// Both sizes are compile-time constants, so the tests on them below are settled separately for
	// each pair of pixel types.
	const int SrcBpp = sizeof(TSrc), DstBpp = sizeof(TDst);
	const PixelFormat &srcFormat = src.format;
	const PixelFormat &dstFormat = dst.format;
	// Steps are in 1/256 source pixels per destination pixel: 10 columns onto 20 give 128, so
	// destination column 3 reads source column 384 / 256 = 1. The caller must have refused an
	// empty destRect, or these lines divide by zero.
	const int xStep = srcRect.width() * 256 / destRect.width();
	const int yStep = srcRect.height() * 256 / destRect.height();
	// The key is cut to the source pixel's width, so 0xFFFFFFFF is compared as 255 against
	// one-byte pixels and as 0xFFFF against two-byte ones.
	const TSrc transColor = (TSrc)transColorArg;
	// Keeps a * alpha / 255 further down within a byte.
	if (alpha > 255)
		alpha = 255;

	byte *indexMap = nullptr;
	uint indexMapSize = 0;
	if (SrcBpp == 1 && DstBpp == 1 && srcPalette && dstPalette) {
		indexMap = buildPaletteMap(srcPalette, dstPalette);
		// The map has one entry for each source palette colour, so its size is kept to test every
		// index before the lookup. It stays 0 when no map could be made.
		indexMapSize = indexMap ? srcPalette->size() : 0;
	}

	// With an alpha channel in the source, the key is matched on red, green and blue alone,
	// whatever the pixel's alpha. Key 0 is matched on the whole value instead, so in a 32-bit
	// format with alpha an opaque black pixel is still drawn while an all-zero one is skipped.
	const bool srcKeyByColor =
	    srcFormat.aLoss < 8 && transColor != 0 && (SrcBpp != 4 || (uint32)transColor != 0xFFFFFFFF);
	uint8 keyR = 0, keyG = 0, keyB = 0;
	if (srcKeyByColor)
		srcFormat.colorToRGB(transColor, keyR, keyG, keyB);
	// The destination's own key follows the same idea, but here key 0 is matched by colour too.
	const bool dstKeyByColor = dstFormat.aLoss < 8;
	uint8 dKeyR = 0, dKeyG = 0, dKeyB = 0;
	if (dstHasKey && dstKeyByColor)
		dstFormat.colorToRGB(dstKey, dKeyR, dKeyG, dKeyB);

	const bool needsPalette = SrcBpp == 1 && DstBpp != 1;
	if (needsPalette)
		assert(srcPalette != nullptr && srcPalette->size() > 0);

	// A source pixel of alpha a (not 0) and colour r, g, b onto the destination pixel at d.
	auto over = [&](byte *d, uint8 a, uint8 r, uint8 g, uint8 b) {
		TDst dv = (TDst)load<DstBpp>(d);
		// A destination pixel holding the surface's key counts as empty and is taken as 0, so the
		// key colour does not bleed into the blend. If the format has alpha, 0 decodes as fully
		// transparent and the source colour comes through unmixed.
		if (dstHasKey) {
			bool empty;
			if (dstKeyByColor) {
				uint8 kr, kg, kb;
				dstFormat.colorToRGB(dv, kr, kg, kb);
				empty = kr == dKeyR && kg == dKeyG && kb == dKeyB;
			} else {
				empty = (uint32)dv == dstKey;
			}
			if (empty)
				dv = 0;
		}
		// An opaque source replaces the pixel outright, with no decoding or blending of the old
		// one.
		if (a == 255) {
			store<DstBpp>(d, dstFormat.ARGBToColor(255, r, g, b));
			return;
		}
		uint8 dA, dR, dG, dB;
		dstFormat.colorToARGB(dv, dA, dR, dG, dB);
		blendOverTranslucent(a, r, g, b, dA, dR, dG, dB);
		store<DstBpp>(d, dstFormat.ARGBToColor(dA, dR, dG, dB));
	};

	// The nearest source pixels of row y (source row srcY) inside both surfaces, as runs of
	// destination pixels that show the same source pixel: run(d, n, sv). A source stretched
	// wider (a window border's edges and its empty middle) costs a test a source pixel.
	auto walkRow = [&](int y, int srcY, auto &&run) {
		// Only columns are cut here; the row loop below has already rejected rows outside either
		// surface before it calls this.
		const int xBegin = MAX<int>(destRect.left, 0), xEnd = MIN<int>(destRect.right, dst.w);
		const byte *srcRow = (const byte *)src.getBasePtr(0, srcY);
		byte *dstRow = (byte *)dst.getBasePtr(0, y);
		// i counts from the destination rectangle's left edge; its source column is i * xStep / 256.
		for (int i = xBegin - destRect.left, iEnd = xEnd - destRect.left; i < iEnd;) {
			// The run ends at the rounded-up quotient. With xStep 100, i = 0 gives offset 0 and
			// next = (256 + 99) / 100 = 3, and i = 3 is indeed the first with 300 / 256 = 1. From
			// 256 up, each destination pixel is its own run. A step of 0, as for 1 column onto
			// 300, makes the rest of the row one run.
			const int offset = (int)((int64)i * xStep / 256);
			// The first i of the next source column.
			const int next = xStep >= 256 ? i + 1
			                 : xStep <= 0 ? iEnd
			                              : (int)MIN<int64>(((int64)(offset + 1) * 256 + xStep - 1) / xStep, iEnd);
			// Mirroring counts back from the rectangle's last column: left 4 and width 10 put
			// offset 0 at column 13.
			const int srcX = srcRect.left + (flipped ? srcRect.width() - 1 - offset : offset);
			// The source rectangle was not cut to the source, so this test is what keeps the load
			// inside the row. Runs that fall outside are left undrawn.
			if (srcX >= 0 && srcX < src.w)
				run(dstRow + (ptrdiff_t)(destRect.left + i) * DstBpp, next - i,
				    (TSrc)load<SrcBpp>(srcRow + (ptrdiff_t)SrcBpp * srcX));
			i = next;
		}
	};
	// At full alpha two common cases need nothing per pixel but the key: both sides in one
	// format of four 8-bit channels, where an opaque pixel is copied as it is (its colour at
	// alpha 255 is itself), and palette indexes onto a wider surface, through a table of the
	// palette's colours.
	const bool sameFormat32 = SrcBpp == 4 && DstBpp == 4 && srcFormat == dstFormat && srcFormat.aLoss == 0 &&
	                          srcFormat.rLoss == 0 && srcFormat.gLoss == 0 && srcFormat.bLoss == 0 && alpha == 255;
	// These two serve only the sameFormat32 branch, where alpha is a full 8 bits. With aShift 24
	// and key 0xFF102030, keyBits is 0x00102030.
	const uint32 alphaMask = (uint32)0xFF << srcFormat.aShift;
	const uint32 keyBits = (uint32)transColor & ~alphaMask;
	// Filled only when mapped is true, and read only in that branch.
	uint32 colorMap[256];
	const uint paletteSize = needsPalette ? srcPalette->size() : 0;
	const bool mapped = needsPalette && alpha == 255;
	if (mapped)
		buildColorMap(colorMap, dstFormat, *srcPalette);

	int rowAcc = 0;
	// rowAcc advances in the loop header so that skipped rows still count: with top -3 and a step
	// of 256, the first visible row shows the fourth source row.
	for (int y = destRect.top; y < destRect.bottom; ++y, rowAcc += yStep) {
		if (y < 0 || y >= dst.h)
			continue;
		const int srcY = srcRect.top + rowAcc / 256;
		if (srcY < 0 || srcY >= src.h)
			continue;
		if (sameFormat32) {
			walkRow(y, srcY, [&](byte *d, int n, TSrc sv) {
				// The key and alpha are tested once for a whole run, since all its pixels show the
				// same source value.
				if (srcKeyByColor ? ((uint32)sv & ~alphaMask) == keyBits : sv == transColor)
					return;
				const uint32 a = ((uint32)sv & alphaMask) >> srcFormat.aShift;
				// At most one of the two loops runs: opaque values are copied, partly transparent
				// ones blended, and alpha 0 falls through both and leaves the destination alone.
				for (int k = 0; k < n && a == 255; ++k)
					store<4>(d + 4 * k, (uint32)sv);
				// Every channel is 8 bits wide in this branch, so a shift and a cast to a byte
				// extract it without the format's decoder.
				for (int k = 0; k < n && a != 0 && a != 255; ++k)
					over(d + 4 * k, (uint8)a, (uint8)((uint32)sv >> srcFormat.rShift),
					     (uint8)((uint32)sv >> srcFormat.gShift), (uint8)((uint32)sv >> srcFormat.bShift));
			});
			continue;
		}
		if (mapped) {
			walkRow(y, srcY, [&](byte *d, int n, TSrc sv) {
				// The size test comes before the table is used, because entries past the palette
				// hold 0 and would otherwise be drawn as that pixel value.
				if (sv == transColor || (uint)sv >= paletteSize)
					return;
				for (int k = 0; k < n; ++k)
					store<DstBpp>(d + DstBpp * k, colorMap[(byte)sv]);
			});
			continue;
		}
		int colAcc = 0;
		// The general path, pixel by pixel: index to index, two-byte sources, differing formats
		// and any alpha below 255. As with rows, colAcc also advances over columns that are
		// skipped.
		for (int x = destRect.left; x < destRect.right; ++x, colAcc += xStep) {
			if (x < 0 || x >= dst.w)
				continue;
			// Mirrored within the source rectangle.
			const int offset = colAcc / 256;
			const int srcX = srcRect.left + (flipped ? srcRect.width() - 1 - offset : offset);
			if (srcX < 0 || srcX >= src.w)
				continue;
			const TSrc sv = (TSrc)load<SrcBpp>((const byte *)src.getBasePtr(srcX, srcY));

			if (srcKeyByColor) {
				uint8 r, g, b;
				srcFormat.colorToRGB(sv, r, g, b);
				if (r == keyR && g == keyG && b == keyB)
					continue;
			} else if (sv == transColor) {
				continue;
			}

			byte *d = (byte *)dst.getBasePtr(x, y);
			// Indexes cannot be blended, so alpha is only a switch here: 0 draws nothing and any
			// other value stores the index in full. The destination's key plays no part.
			if (SrcBpp == 1 && DstBpp == 1) {
				// Without a map, or for an index past its end, the index is stored unchanged.
				if (alpha != 0)
					store<1>(d, indexMap && sv < indexMapSize ? indexMap[sv] : (byte)sv);
				continue;
			}

			uint8 a, r, g, b;
			if (SrcBpp == 1) {
				// An index the palette does not hold is not drawn.
				if (sv >= srcPalette->size())
					continue;
				srcPalette->get(sv, r, g, b);
				a = 255;
			} else {
				srcFormat.colorToARGB(sv, a, r, g, b);
			}
			// The pixel's own alpha and the blit's are multiplied: 128 at alpha 128 gives 64.
			// Small products round down to 0, as 1 at 128 does, and the test below drops them,
			// which also keeps the blend's divisor from being 0.
			if (alpha != 255)
				a = (uint8)(a * alpha / 255);
			// Nothing to draw: the destination stays as it is, keyed pixels included.
			if (a == 0)
				continue;

			over(d, a, r, g, b);
		}
	}
	// The map belongs to this call. The loops above leave rows and pixels only by continue, so
	// this line is reached; deleting null does nothing.
	delete[] indexMap;
}

// Second half of the type choice: the source type is already fixed by the template argument, and
// this switch adds the destination's. The surface must match the chosen type in bytes per pixel,
// as the loop steps through rows by those sizes.
template<typename TSrc>
void transBlitToDest(const Surface &src, const Common::Rect &srcRect, Surface &dst, const Common::Rect &destRect,
                     uint32 transColor, bool flipped, uint32 alpha, const Palette *srcPalette,
                     const Palette *dstPalette, bool dstHasKey, uint32 dstKey) {
	switch (dst.format.bytesPerPixel) {
		case 1:
			transBlitLoop<TSrc, uint8>(src, srcRect, dst, destRect, transColor, flipped, alpha, srcPalette, dstPalette,
			                           dstHasKey, dstKey);
			break;
		case 2:
			transBlitLoop<TSrc, uint16>(src, srcRect, dst, destRect, transColor, flipped, alpha, srcPalette, dstPalette,
			                            dstHasKey, dstKey);
			break;
		case 4:
			transBlitLoop<TSrc, uint32>(src, srcRect, dst, destRect, transColor, flipped, alpha, srcPalette, dstPalette,
			                            dstHasKey, dstKey);
			break;
		// Three-byte pixels are refused by the transparent blits, on either side, though
		// blitFromInner accepts them.
		default:
			error("Surface::transBlitFrom: bytesPerPixel must be 1, 2, or 4");
	}
}

} // namespace

// Returns a new array that the caller must delete[], or null when either palette is missing or
// empty. It has only as many entries as the source palette, so callers must check an index before
// using it.
byte *buildPaletteMap(const Palette *srcPalette, const Palette *dstPalette) {
	if (!srcPalette || !dstPalette || srcPalette->empty() || dstPalette->empty())
		return nullptr;
	const uint count = srcPalette->size();
	byte *map = new byte[count];
	for (uint i = 0; i < count; ++i) {
		byte r, g, b;
		srcPalette->get(i, r, g, b);
		byte dr, dg, db;
		// The same slot is preferred when its colour matches exactly. If slots 0 and 5 are both
		// black in both palettes, index 5 stays 5, where a search by colour alone might choose
		// another slot.
		if (i < dstPalette->size()) {
			dstPalette->get(i, dr, dg, db);
			if (dr == r && dg == g && db == b) {
				map[i] = (byte)i;
				continue;
			}
		}
		map[i] = dstPalette->findBestColor(r, g, b, kColorDistanceRedMean);
	}
	return map;
}

// ---- simple blits

void ManagedSurface::simpleBlitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Point &destPos,
                                    byte flip, bool srcAlpha, byte alpha, const Palette *srcPalette) {
	// A plain Surface brings no key, so the unkeyed functions are chosen.
	simpleBlitFromInner(src, srcRect, destPos, srcPalette, false, 0, flip, srcAlpha, alpha);
}

void ManagedSurface::simpleBlitFrom(const ManagedSurface &src, const Common::Rect &srcRect,
                                    const Common::Point &destPos, byte flip, bool srcAlpha, byte alpha) {
	// Palette and key both come from the source surface; the key of the destination is not
	// consulted.
	simpleBlitFromInner(src._inner, srcRect, destPos, src._palette, src._hasTransColor, src._transColor, flip, srcAlpha,
	                    alpha);
}

void ManagedSurface::simpleBlitFrom(const Surface &src, byte flip, bool srcAlpha, byte alpha,
                                    const Palette *srcPalette) {
	simpleBlitFrom(src, Common::Rect(src.w, src.h), Common::Point(0, 0), flip, srcAlpha, alpha, srcPalette);
}

void ManagedSurface::simpleBlitFrom(const Surface &src, const Common::Point &destPos, byte flip, bool srcAlpha,
                                    byte alpha, const Palette *srcPalette) {
	simpleBlitFrom(src, Common::Rect(src.w, src.h), destPos, flip, srcAlpha, alpha, srcPalette);
}

void ManagedSurface::simpleBlitFrom(const ManagedSurface &src, const Common::Point &destPos, byte flip, bool srcAlpha,
                                    byte alpha) {
	simpleBlitFrom(src, Common::Rect(src.w, src.h), destPos, flip, srcAlpha, alpha);
}

void ManagedSurface::simpleBlitFrom(const ManagedSurface &src, byte flip, bool srcAlpha, byte alpha) {
	simpleBlitFrom(src, Common::Rect(src.w, src.h), Common::Point(0, 0), flip, srcAlpha, alpha);
}

// Chooses a blit function by three questions: whether the pixels can be copied unchanged, whether
// the source holds palette indexes, and whether a key is set. Nothing is scaled; the size is that
// of the cut source rectangle.
void ManagedSurface::simpleBlitFromInner(const Surface &src, const Common::Rect &srcRectArg,
                                         const Common::Point &destPosArg, const Palette *srcPalette,
                                         bool transparentColorSet, uint transColor, byte flip, bool srcAlpha,
                                         byte alpha) {
	Common::Rect srcRect, destRect;
	// Returning here also avoids marking anything dirty when nothing would be drawn.
	if (alpha == 0 || !clipBlit(src, _inner, srcRectArg, destPosArg, flip, srcRect, destRect))
		return;

	// The pointers must be taken after clipping, because they address the corners of the cut
	// rectangles and the functions below receive no bounds of the surfaces.
	const byte *srcPtr = (const byte *)src.getBasePtr(srcRect.left, srcRect.top);
	byte *dstPtr = (byte *)_inner.getBasePtr(destRect.left, destRect.top);
	const uint width = srcRect.width(), height = srcRect.height();
	// A flip alone is enough to leave the plain path, as the plain functions take no flip
	// argument.
	const bool plainCopy = !flip && !srcAlpha && alpha == 255;

	if (src.format == format && plainCopy) {
		if (transparentColorSet)
			keyBlit(dstPtr, srcPtr, pitch, src.pitch, width, height, format.bytesPerPixel, transColor);
		else
			copyBlit(dstPtr, srcPtr, pitch, src.pitch, width, height, format.bytesPerPixel);
	} else if (src.format.isCLUT8()) {
		assert(srcPalette);
		// Indexes onto an indexed surface are handled only by the plain copy above; flipping or
		// fading them is not supported and stops here.
		assert(!format.isCLUT8());
		uint32 map[256];
		// Indexes are turned into destination pixels once, so the functions below need only a
		// table lookup. An index past the palette becomes pixel value 0.
		buildColorMap(map, format, *srcPalette);
		if (plainCopy) {
			if (transparentColorSet)
				crossKeyBlitMap(dstPtr, srcPtr, pitch, src.pitch, width, height, format.bytesPerPixel, map, transColor);
			else
				crossBlitMap(dstPtr, srcPtr, pitch, src.pitch, width, height, format.bytesPerPixel, map);
		} else {
			// These take the whole destination format instead of a pixel size, since blending has
			// to decode what is already there.
			if (transparentColorSet)
				alphaCrossKeyBlitMap(dstPtr, srcPtr, pitch, src.pitch, width, height, format, map, transColor, flip,
				                     alpha);
			else
				alphaCrossBlitMap(dstPtr, srcPtr, pitch, src.pitch, width, height, format, map, flip, alpha);
		}
	} else if (plainCopy) {
		if (transparentColorSet)
			crossKeyBlit(dstPtr, srcPtr, pitch, src.pitch, width, height, format, src.format, transColor);
		else
			crossBlit(dstPtr, srcPtr, pitch, src.pitch, width, height, format, src.format);
	} else {
		if (transparentColorSet)
			alphaCrossKeyBlit(dstPtr, srcPtr, pitch, src.pitch, width, height, format, src.format, transColor, flip,
			                  alpha);
		else
			alphaCrossBlit(dstPtr, srcPtr, pitch, src.pitch, width, height, format, src.format, flip, alpha);
	}
	addDirtyRect(destRect);
}

// ---- mask blits

void ManagedSurface::maskBlitFrom(const Surface &src, const Surface &mask, const Common::Rect &srcRect,
                                  const Common::Point &destPos, byte flip, bool srcAlpha, byte alpha,
                                  const Palette *srcPalette) {
	maskBlitFromInner(src, mask, srcRect, destPos, srcPalette, flip, srcAlpha, alpha);
}

void ManagedSurface::maskBlitFrom(const ManagedSurface &src, const ManagedSurface &mask, const Common::Rect &srcRect,
                                  const Common::Point &destPos, byte flip, bool srcAlpha, byte alpha) {
	// Only the palette is taken from the source here. A key set on it has no effect, as the mask
	// is what the blit goes by.
	maskBlitFromInner(src._inner, mask._inner, srcRect, destPos, src._palette, flip, srcAlpha, alpha);
}

void ManagedSurface::maskBlitFrom(const Surface &src, const Surface &mask, byte flip, bool srcAlpha, byte alpha,
                                  const Palette *srcPalette) {
	maskBlitFrom(src, mask, Common::Rect(src.w, src.h), Common::Point(0, 0), flip, srcAlpha, alpha, srcPalette);
}

void ManagedSurface::maskBlitFrom(const Surface &src, const Surface &mask, const Common::Point &destPos, byte flip,
                                  bool srcAlpha, byte alpha, const Palette *srcPalette) {
	maskBlitFrom(src, mask, Common::Rect(src.w, src.h), destPos, flip, srcAlpha, alpha, srcPalette);
}

void ManagedSurface::maskBlitFrom(const ManagedSurface &src, const ManagedSurface &mask, byte flip, bool srcAlpha,
                                  byte alpha) {
	maskBlitFrom(src, mask, Common::Rect(src.w, src.h), Common::Point(0, 0), flip, srcAlpha, alpha);
}

void ManagedSurface::maskBlitFrom(const ManagedSurface &src, const ManagedSurface &mask, const Common::Point &destPos,
                                  byte flip, bool srcAlpha, byte alpha) {
	maskBlitFrom(src, mask, Common::Rect(src.w, src.h), destPos, flip, srcAlpha, alpha);
}

void ManagedSurface::maskBlitFromInner(const Surface &src, const Surface &mask, const Common::Rect &srcRectArg,
                                       const Common::Point &destPosArg, const Palette *srcPalette, byte flip,
                                       bool srcAlpha, byte alpha) {
	// A mask of another size would be read outside its rows: refuse rather than guess.
	if (src.w != mask.w || src.h != mask.h) {
		warning("Surface::maskBlitFrom: mask dimensions do not match src");
		return;
	}
	Common::Rect srcRect, destRect;
	// clipBlit checks the pixels of source and destination only, so the mask's are checked here.
	if (alpha == 0 || !mask.pixels || !clipBlit(src, _inner, srcRectArg, destPosArg, flip, srcRect, destRect))
		return;

	const byte *srcPtr = (const byte *)src.getBasePtr(srcRect.left, srcRect.top);
	// The mask starts at the same corner as the source and so stays in step with it, which relies
	// on the equal sizes checked above. Its pitch may differ and is passed separately.
	const byte *maskPtr = (const byte *)mask.getBasePtr(srcRect.left, srcRect.top);
	byte *dstPtr = (byte *)_inner.getBasePtr(destRect.left, destRect.top);
	const uint width = srcRect.width(), height = srcRect.height();
	const bool plainCopy = !flip && !srcAlpha && alpha == 255;

	if (src.format == format && plainCopy) {
		maskBlit(dstPtr, srcPtr, maskPtr, pitch, src.pitch, mask.pitch, width, height, format.bytesPerPixel);
	} else if (src.format.isCLUT8()) {
		assert(srcPalette);
		// As in the simple blits, an indexed destination is accepted only by the plain same-format
		// copy.
		assert(!format.isCLUT8());
		uint32 map[256];
		buildColorMap(map, format, *srcPalette);
		if (plainCopy)
			crossMaskBlitMap(dstPtr, srcPtr, maskPtr, pitch, src.pitch, mask.pitch, width, height, format.bytesPerPixel,
			                 map);
		else
			alphaCrossMaskBlitMap(dstPtr, srcPtr, maskPtr, pitch, src.pitch, mask.pitch, width, height, format, map,
			                      flip, alpha);
	} else if (plainCopy) {
		crossMaskBlit(dstPtr, srcPtr, maskPtr, pitch, src.pitch, mask.pitch, width, height, format, src.format);
	} else {
		alphaCrossMaskBlit(dstPtr, srcPtr, maskPtr, pitch, src.pitch, mask.pitch, width, height, format, src.format,
		                   flip, alpha);
	}
	addDirtyRect(destRect);
}

// ---- scaled blits

void ManagedSurface::blitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Point &destPos,
                              const Palette *srcPalette) {
	// Checked before width() and height() are used, which would be negative for a reversed
	// rectangle.
	if (!srcRect.isValidRect())
		return;
	blitFromInner(src, srcRect, rectAt(destPos, srcRect.width(), srcRect.height()), srcPalette);
}

void ManagedSurface::blitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Rect &destRect,
                              const Palette *srcPalette) {
	blitFromInner(src, srcRect, destRect, srcPalette);
}

void ManagedSurface::blitFrom(const Surface &src, const Palette *srcPalette) {
	blitFromInner(src, Common::Rect(src.w, src.h), Common::Rect(src.w, src.h), srcPalette);
}

void ManagedSurface::blitFrom(const Surface &src, const Common::Point &destPos, const Palette *srcPalette) {
	blitFromInner(src, Common::Rect(src.w, src.h), rectAt(destPos, src.w, src.h), srcPalette);
}

void ManagedSurface::blitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Point &destPos) {
	if (!srcRect.isValidRect())
		return;
	// The 0 passed as key is not used as such: that overload replaces it with the source's own
	// key, since one is set.
	if (src._hasTransColor)
		transBlitFrom(src, srcRect, destPos, 0, false, 0xFF);
	else
		blitFromInner(src._inner, srcRect, rectAt(destPos, srcRect.width(), srcRect.height()), src._palette);
}

void ManagedSurface::blitFrom(const ManagedSurface &src) {
	blitFrom(src, Common::Rect(src.w, src.h), Common::Point(0, 0));
}

void ManagedSurface::blitFrom(const ManagedSurface &src, const Common::Point &destPos) {
	blitFrom(src, Common::Rect(src.w, src.h), destPos);
}

void ManagedSurface::blitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Rect &destRect) {
	// The key goes straight to the inner method, because the overload taking two rectangles would
	// keep a 0 as a real key.
	if (src._hasTransColor)
		transBlitFromInner(src._inner, srcRect, destRect, src._transColor, false, 0xFF, src._palette, _palette);
	else
		blitFromInner(src._inner, srcRect, destRect, src._palette);
}

// Scales to the nearest source pixel and honours source alpha: opaque pixels replace, transparent
// ones are skipped, the rest are blended. Rectangles may reach outside either surface; pixels out
// of range are skipped one by one or cut by row.
void ManagedSurface::blitFromInner(const Surface &src, const Common::Rect &srcRect, const Common::Rect &destRect,
                                   const Palette *srcPalette) {
	// An empty destination must leave here, as its width and height are divisors below.
	if (destRect.right <= destRect.left || destRect.bottom <= destRect.top)
		return;
	if (srcRect.bottom < srcRect.top || srcRect.right < srcRect.left)
		return;
	if (!src.pixels || !_inner.pixels)
		return;

	const PixelFormat &srcFormat = src.format;
	const PixelFormat &destFormat = format;
	const bool sameFormat = srcFormat == destFormat;
	// Between different formats an indexed source needs a palette and a destination that is not
	// indexed. Indexes copied between equal formats need no palette.
	if (!sameFormat) {
		assert(destFormat.bytesPerPixel == 1 || destFormat.bytesPerPixel == 2 || destFormat.bytesPerPixel == 3 ||
		       destFormat.bytesPerPixel == 4);
		assert(srcFormat.bytesPerPixel == 1 || srcFormat.bytesPerPixel == 2 || srcFormat.bytesPerPixel == 3 ||
		       srcFormat.bytesPerPixel == 4);
		if (srcFormat.bytesPerPixel == 1)
			assert(!destFormat.isCLUT8() && srcPalette && srcPalette->size() > 0);
	}

	// Builds the mask from the number of alpha bits: aLoss 0 gives (2 << 7) - 1 = 255 and aLoss 4
	// gives 15, moved to the channel's place. Without alpha the mask is 0.
	const uint32 alphaMask = srcFormat.aLoss >= 8 ? 0 : ((2u << (7 - srcFormat.aLoss)) - 1) << srcFormat.aShift;
	const int xStep = srcRect.width() * 256 / destRect.width();
	const int yStep = srcRect.height() * 256 / destRect.height();
	const bool unscaled = xStep == 256 && yStep == 256;
	const uint srcBpp = srcFormat.bytesPerPixel, dstBpp = destFormat.bytesPerPixel;

	int rowAcc = 0;
	for (int y = destRect.top; y < destRect.bottom; ++y, rowAcc += yStep) {
		if (y < 0 || y >= h)
			continue;
		const int srcY = srcRect.top + rowAcc / 256;
		if (srcY < 0 || srcY >= src.h)
			continue;

		if (destFormat.isCLUT8() && unscaled && srcBpp == 1) {
			// Index rows copy as bytes, cut to both surfaces.
			int srcX = srcRect.left, dstX = destRect.left, count = srcRect.width();
			// A negative destination edge drops the same number of pixels from the source: dstX -3
			// moves srcX on by 3 and shortens count by 3. The next block does the reverse for a
			// negative source edge.
			if (dstX < 0) {
				srcX -= dstX;
				count += dstX;
				dstX = 0;
			}
			if (srcX < 0) {
				dstX -= srcX;
				count += srcX;
				srcX = 0;
			}
			count = MIN<int>(count, MIN<int>(w - dstX, src.w - srcX));
			// count can be negative after the cuts, and memcpy would take that as a huge size.
			if (count > 0)
				memcpy(_inner.getBasePtr(dstX, y), src.getBasePtr(srcX, srcY), count);
			continue;
		}

		int colAcc = 0;
		for (int x = destRect.left; x < destRect.right; ++x, colAcc += xStep) {
			if (x < 0 || x >= w)
				continue;
			const int srcX = srcRect.left + colAcc / 256;
			if (srcX < 0 || srcX >= src.w)
				continue;
			const uint32 sv = load((const byte *)src.getBasePtr(srcX, srcY), srcBpp);
			byte *d = (byte *)_inner.getBasePtr(x, y);
			// Indexes are stored as they are, with no matching of palettes; only the transparent
			// blits can remap them.
			if (destFormat.isCLUT8()) {
				*d = (byte)sv;
				continue;
			}

			uint8 a, r, g, b;
			if (srcBpp == 1) {
				// An index the palette does not hold is not drawn.
				if (!srcPalette || sv >= srcPalette->size())
					continue;
				srcPalette->get(sv, r, g, b);
				a = 255;
			} else {
				const uint32 m = sv & alphaMask;
				// This test must come before the one for 0. Without an alpha channel both m and
				// the mask are 0, and the pixel has to count as opaque, not as transparent.
				if (m == alphaMask) {
					if (sameFormat) {
						store(d, dstBpp, sv);
						continue;
					}
					srcFormat.colorToARGB(sv, a, r, g, b);
				} else if (m == 0) {
					continue;
				} else {
					srcFormat.colorToARGB(sv, a, r, g, b);
					uint8 dA, dR, dG, dB;
					destFormat.colorToARGB(load(d, dstBpp), dA, dR, dG, dB);
					// An opaque destination stays opaque, so integer arithmetic is enough and no
					// division by a combined alpha is needed.
					if (dA == 255) {
						const uint32 inv = 255 - a;
						// The multiply and shift stand in for a division by 255. Red 200 at alpha
						// 128 over red 100 gives 38300, which comes out as 150. The largest sum,
						// 65025, times 66049 still fits in 32 bits and yields 255.
						r = (uint8)(((r * a + dR * inv) * 66049u) >> 24);
						g = (uint8)(((g * a + dG * inv) * 66049u) >> 24);
						b = (uint8)(((b * a + dB * inv) * 66049u) >> 24);
						a = 255;
					} else {
						// The helper writes its result into the destination variables, so they are
						// copied back for the common store below.
						blendOverTranslucent(a, r, g, b, dA, dR, dG, dB);
						a = dA;
						r = dR;
						g = dG;
						b = dB;
					}
				}
			}
			store(d, dstBpp, destFormat.ARGBToColor(a, r, g, b));
		}
	}
	// Unlike in the simple and mask blits, the rectangle is passed on uncut and may extend past
	// the surface.
	addDirtyRect(destRect);
}

// ---- transparent blits

void ManagedSurface::transBlitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Rect &destRect,
                                   uint32 transColor, bool flipped, uint32 alpha, const Palette *srcPalette) {
	// A plain Surface source passes no destination palette, so indexes drawn onto an indexed
	// surface are stored without remapping.
	transBlitFromInner(src, srcRect, destRect, transColor, flipped, alpha, srcPalette, nullptr);
}

void ManagedSurface::transBlitFrom(const Surface &src, uint32 transColor, bool flipped, uint32 alpha,
                                   const Palette *srcPalette) {
	// With no position given, the source is stretched over this whole surface, whereas
	// simpleBlitFrom and blitFrom keep its size.
	transBlitFromInner(src, Common::Rect(src.w, src.h), Common::Rect(w, h), transColor, flipped, alpha, srcPalette,
	                   nullptr);
}

void ManagedSurface::transBlitFrom(const Surface &src, const Common::Point &destPos, uint32 transColor, bool flipped,
                                   uint32 alpha, const Palette *srcPalette) {
	transBlitFromInner(src, Common::Rect(src.w, src.h), rectAt(destPos, src.w, src.h), transColor, flipped, alpha,
	                   srcPalette, nullptr);
}

void ManagedSurface::transBlitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Point &destPos,
                                   uint32 transColor, bool flipped, uint32 alpha, const Palette *srcPalette) {
	if (!srcRect.isValidRect())
		return;
	transBlitFromInner(src, srcRect, rectAt(destPos, srcRect.width(), srcRect.height()), transColor, flipped, alpha,
	                   srcPalette, nullptr);
}

void ManagedSurface::transBlitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Rect &destRect,
                                   const Palette *srcPalette) {
	// The key is 0 here, so source pixels of value 0 are left out.
	transBlitFromInner(src, srcRect, destRect, 0, false, 0xFF, srcPalette, nullptr);
}

void ManagedSurface::transBlitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Rect &destRect,
                                   uint32 transColor, bool flipped, uint32 alpha) {
	// 0xFFFFFFFF asks for the source's own key. A key of 0 is kept as given, unlike in the
	// overload below that takes a source rectangle and a point.
	if (transColor == 0xFFFFFFFF && src._hasTransColor)
		transColor = src._transColor;
	transBlitFromInner(src._inner, srcRect, destRect, transColor, flipped, alpha, src._palette, _palette);
}

void ManagedSurface::transBlitFrom(const ManagedSurface &src, uint32 transColor, bool flipped, uint32 alpha) {
	transBlitFrom(src, Common::Rect(src.w, src.h), Common::Rect(w, h), transColor, flipped, alpha);
}

void ManagedSurface::transBlitFrom(const ManagedSurface &src, const Common::Point &destPos, uint32 transColor,
                                   bool flipped, uint32 alpha) {
	transBlitFrom(src, Common::Rect(src.w, src.h), rectAt(destPos, src.w, src.h), transColor, flipped, alpha);
}

void ManagedSurface::transBlitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Point &destPos,
                                   uint32 transColor, bool flipped, uint32 alpha) {
	if (!srcRect.isValidRect())
		return;
	// Both 0 and 0xFFFFFFFF give way to the source's key here; blitFrom relies on this when it
	// passes 0.
	if ((transColor == 0 || transColor == 0xFFFFFFFF) && src._hasTransColor)
		transColor = src._transColor;
	transBlitFromInner(src._inner, srcRect, rectAt(destPos, srcRect.width(), srcRect.height()), transColor, flipped,
	                   alpha, src._palette, _palette);
}

// First half of the type choice, by source pixel size. The rectangles are passed on uncut, as the
// loop tests each row and column against both surfaces.
void ManagedSurface::transBlitFromInner(const Surface &src, const Common::Rect &srcRect, const Common::Rect &destRect,
                                        uint32 transColor, bool flipped, uint32 alpha, const Palette *srcPalette,
                                        const Palette *dstPalette) {
	// The empty destination is refused because the loop divides by its width and height.
	if (src.w == 0 || src.h == 0 || destRect.isEmpty() || !srcRect.isValidRect())
		return;
	if (!src.pixels || !_inner.pixels)
		return;
	switch (src.format.bytesPerPixel) {
		case 1:
			// This surface's own key goes along so that destination pixels holding it are treated
			// as empty when something is blended over them.
			transBlitToDest<uint8>(src, srcRect, _inner, destRect, transColor, flipped, alpha, srcPalette, dstPalette,
			                       _hasTransColor, _transColor);
			break;
		case 2:
			transBlitToDest<uint16>(src, srcRect, _inner, destRect, transColor, flipped, alpha, srcPalette, dstPalette,
			                        _hasTransColor, _transColor);
			break;
		case 4:
			transBlitToDest<uint32>(src, srcRect, _inner, destRect, transColor, flipped, alpha, srcPalette, dstPalette,
			                        _hasTransColor, _transColor);
			break;
		default:
			error("Surface::transBlitFrom: bytesPerPixel must be 1, 2, or 4");
	}
	addDirtyRect(destRect);
}

} // namespace Graphics

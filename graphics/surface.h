#ifndef GRAPHICS_SURFACE_H
#define GRAPHICS_SURFACE_H

#include "common/rect.h"
#include "common/types.h"
#include "graphics/pixelformat.h"
#include "graphics/transform_struct.h"

namespace Graphics {

// Error-diffusion kernels for conversions down to one byte per pixel.
enum DitherMethod {
	kDitherNaive = 0, // nearest colour, no diffusion
	kDitherFloyd,
	kDitherAtkinson,
	kDitherBurkes,
	kDitherFalseFloyd,
	kDitherSierra,
	kDitherSierraTwoRow,
	kDitherSierraLite,
	kDitherStucki,
	kDitherJarvis
};

// How a surface uses its alpha channel.
enum AlphaType {
	ALPHA_OPAQUE = 0, // every pixel opaque
	ALPHA_ON_OFF = 1, // alphas only fully on or off, at least one off
	ALPHA_FULL = 2    // some alpha strictly between
};

// A plain rectangle of pixels in one format. A bare record: copying it copies the pointer.
// Pixels from create, copyFrom or convertFrom are owned and must be released with free;
// a surface made by init or getSubArea only views memory that somebody else owns.
struct Surface {
	int16 w;
	int16 h;
	int32 pitch;
	void *pixels;
	PixelFormat format;

	Surface() : w(0), h(0), pitch(0), pixels(nullptr), format() {}

	const void *getPixels() const { return pixels; }
	void *getPixels() { return pixels; }
	void setPixels(void *newPixels) { pixels = newPixels; }

	const void *getBasePtr(int x, int y) const {
		return static_cast<const byte *>(pixels) + (ptrdiff_t)y * pitch + (ptrdiff_t)x * format.bytesPerPixel;
	}
	void *getBasePtr(int x, int y) {
		return static_cast<byte *>(pixels) + (ptrdiff_t)y * pitch + (ptrdiff_t)x * format.bytesPerPixel;
	}

	Common::Rect getBounds() const { return Common::Rect(w, h); }

	// Allocates a zero-filled buffer; a zero width or height allocates nothing.
	void create(int16 width, int16 height, const PixelFormat &f);
	// Releases the pixels and zeroes the whole record.
	void free();
	// Views foreign memory; allocates nothing.
	void init(int16 width, int16 height, int16 pitch, void *pixels, const PixelFormat &f);

	// Becomes an owned copy of the source, same size and format.
	void copyFrom(const Surface &surf);
	// Becomes an owned copy converted to the format; a CLUT8 source leaves the pixels zero.
	void convertFrom(const Surface &surf, const PixelFormat &f);

	// A view of the part of this surface inside the area (clipped to the surface).
	Surface getSubArea(const Common::Rect &area);
	const Surface getSubArea(const Common::Rect &area) const;

	uint32 getPixel(int x, int y) const;
	void setPixel(int x, int y, uint32 pixel);

	// Copies into this surface; the rectangle must lie inside it.
	void copyRectToSurface(const void *buffer, int srcPitch, int destX, int destY, int width, int height);
	void copyRectToSurface(const Surface &srcSurface, int destX, int destY, const Common::Rect subRect);
	// The same, skipping source pixels equal to the key.
	void copyRectToSurfaceWithKey(const void *buffer, int srcPitch, int destX, int destY, int width, int height,
	                              uint32 key);
	void copyRectToSurfaceWithKey(const Surface &srcSurface, int destX, int destY, const Common::Rect subRect,
	                              uint32 key);

	// Lines and fills clip to the surface; colours are pixel values in its format.
	void hLine(int x, int y, int x2, uint32 color);
	void vLine(int x, int y, int y2, uint32 color);
	void fillRect(Common::Rect r, uint32 color);
	void frameRect(const Common::Rect &r, uint32 color);

	// Shapes through the surface's primitives (graphics/primitives.h), clipped to the surface.
	void drawLine(int x0, int y0, int x1, int y1, uint32 color);
	void drawThickLine(int x0, int y0, int x1, int y1, int penX, int penY, uint32 color);
	void drawRoundRect(const Common::Rect &rect, int arc, uint32 color, bool filled);
	void drawPolygonScan(const int *polyX, const int *polyY, int npoints, const Common::Rect &bbox, uint32 color);
	void drawEllipse(int x0, int y0, int x1, int y1, uint32 color, bool filled);

	// Scrolls the top `height` rows in place; vacated pixels keep their old contents.
	void move(int dx, int dy, int height);

	void flipVertical(const Common::Rect &r);
	void flipHorizontal(const Common::Rect &r);

	// Fits a blit of a srcW x srcH source into this surface: trims both rectangles and
	// mirrors the source one for the flip flags. False when nothing is left to draw.
	bool clip(Common::Rect &srcBounds, Common::Rect &destBounds, uint srcW, uint srcH, byte flip = kFlipNone) const;

	// A converted copy owned by the caller (free it, then delete it). A one-byte target is
	// dithered onto dstPalette, or packed into RGB332 or RGB121 when there is none. Palettes
	// are RGB triples; a one-byte source needs srcPalette.
	Surface *convertTo(const PixelFormat &dstFormat, const byte *srcPalette = nullptr, int srcPaletteCount = 256,
	                   const byte *dstPalette = nullptr, int dstPaletteCount = 0,
	                   DitherMethod method = kDitherFloyd) const;
	// Converts the owned buffer (pitch w x bytesPerPixel) to a format of 2 to 4 bytes.
	void convertToInPlace(const PixelFormat &dstFormat, const byte *palette = nullptr, uint16 paletteCount = 256);
	// The dither step of convertTo, into an already created one-byte surface of this size.
	void ditherFloydImage(const byte *srcPalette, int srcPaletteCount, Surface *dstSurf, const byte *dstPalette,
	                      int dstPaletteCount, DitherMethod method, const PixelFormat &dstFormat) const;
	AlphaType detectAlpha() const;

	// Resized and rotated copies owned by the caller.
	Surface *scale(int16 newWidth, int16 newHeight, bool filtering = false, byte flip = kFlipNone) const;
	Surface *rotoscale(const TransformStruct &transform, bool filtering = false) const;

	// Draws the surface as text into the debug output.
	void debugPrint(int debuglevel = 0, int width = 0, int height = 0, int x = 0, int y = 0, int scale = -1,
	                int maxwidth = 160, const byte *palette = nullptr) const;

	// Pixels of the key colour become transparent (keeping or taking the new colour); with
	// overwriteAlpha the others become opaque. True when some pixel matched.
	bool applyColorKey(byte rKey, byte gKey, byte bKey, bool overwriteAlpha = false);
	bool applyColorKey(byte rKey, byte gKey, byte bKey, bool overwriteAlpha, byte rNew, byte gNew, byte bNew);
	// Sets the alpha of every pixel, optionally of the opaque-or-partial ones only.
	bool setAlpha(byte alpha, bool skipTransparent = false);
};

} // namespace Graphics

#endif

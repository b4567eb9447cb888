#ifndef GRAPHICS_MANAGED_SURFACE_H
#define GRAPHICS_MANAGED_SURFACE_H

#include "common/rect.h"
#include "common/types.h"
#include "graphics/blit/blend_blit.h"
#include "graphics/palette.h"
#include "graphics/pixelformat.h"
#include "graphics/surface.h"
#include "graphics/transform_struct.h"

namespace Graphics {

// A surface that may own its pixels, may view a rectangle of a parent (reporting every change
// up as a dirty rectangle), and carries a palette and a transparent colour.
// A sub-area must not outlive its parent, and the parent must not be recreated meanwhile.
class ManagedSurface {
public:
	// The transparent colour (a pixel value in this surface's format) and whether it is in
	// force; the blits honour it when this surface is their source.
	uint32 _transColor;
	bool _hasTransColor;
	// Owned; never shared between two surfaces.
	Palette *_palette;

	// Views of the inner record's fields.
	int16 &w;
	int16 &h;
	int32 &pitch;
	PixelFormat &format;

	ManagedSurface();
	ManagedSurface(int width, int height);
	ManagedSurface(int width, int height, const PixelFormat &pixelFormat);
	// A sub-area of the parent; the bounds are clipped to the parent.
	ManagedSurface(ManagedSurface &parent, const Common::Rect &bounds);
	// Always an owned deep copy.
	ManagedSurface(const ManagedSurface &other);
	ManagedSurface(ManagedSurface &&other);
	virtual ~ManagedSurface();

	// A deep copy when the other owns its pixels, otherwise another view of the same memory.
	ManagedSurface &operator=(const ManagedSurface &other);
	ManagedSurface &operator=(ManagedSurface &&other);

	// Releases everything, then views the given pixels (w, h, pitch and format as free left them).
	virtual void setPixels(void *newPixels);
	virtual void create(int16 width, int16 height);
	virtual void create(int16 width, int16 height, const PixelFormat &pixelFormat);
	// Makes this surface view the part of the parent inside the bounds.
	virtual void create(ManagedSurface &parent, const Common::Rect &bounds);
	virtual void free();
	virtual void emptyHook() {}
	// Reports a changed rectangle up the chain of parents, clipped and offset at each level.
	virtual void addDirtyRect(const Common::Rect &r);

	Surface &rawSurface() { return _inner; }
	const Surface &rawSurface() const { return _inner; }
	void *getPixels() { return _inner.pixels; }
	const void *getPixels() const { return _inner.pixels; }
	void *getBasePtr(int x, int y) { return _inner.getBasePtr(x, y); }
	const void *getBasePtr(int x, int y) const { return _inner.getBasePtr(x, y); }
	Common::Rect getBounds() const { return Common::Rect(w, h); }
	uint32 getPixel(int x, int y) const { return _inner.getPixel(x, y); }
	void setPixel(int x, int y, uint32 pixel) { _inner.setPixel(x, y, pixel); }
	DisposeAfterUse::Flag disposeAfterUse() const { return _disposePixels; }
	ManagedSurface *getParent() const { return _parent; }
	Common::Point getOffsetFromOwner() const { return _parentOffset; }

	void markAllDirty();
	void clear(uint32 color = 0);

	void copyFrom(const ManagedSurface &surf);
	void copyFrom(const Surface &surf);
	void convertFrom(const ManagedSurface &surf, const PixelFormat &f);
	void convertFrom(const Surface &surf, const PixelFormat &f);
	// Converts the owned pixels; the palette stays.
	void convertToInPlace(const PixelFormat &dstFormat);

	bool hasPalette() const { return _palette && !_palette->empty(); }
	void grabPalette(byte *colors, uint start, uint num) const;
	// Sets entries here and in every parent up the chain, giving 256-entry palettes to those
	// without one.
	void setPalette(const byte *colors, uint start, uint num);
	void clearPalette();

	// New surfaces owned by the caller (delete them).
	ManagedSurface *scale(int16 newWidth, int16 newHeight, bool filtering = false, byte flip = kFlipNone) const;
	ManagedSurface *rotoscale(const TransformStruct &transform, bool filtering = false) const;

	// Unscaled, clipped copies with format conversion, transparent colour, mirroring, constant
	// opacity and (on request) the source's own alpha.
	void simpleBlitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Point &destPos,
	                    byte flip = kFlipNone, bool srcAlpha = false, byte alpha = 255,
	                    const Palette *srcPalette = nullptr);
	void simpleBlitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Point &destPos,
	                    byte flip = kFlipNone, bool srcAlpha = false, byte alpha = 255);
	void simpleBlitFrom(const Surface &src, byte flip = kFlipNone, bool srcAlpha = false, byte alpha = 255,
	                    const Palette *srcPalette = nullptr);
	void simpleBlitFrom(const Surface &src, const Common::Point &destPos, byte flip = kFlipNone, bool srcAlpha = false,
	                    byte alpha = 255, const Palette *srcPalette = nullptr);
	void simpleBlitFrom(const ManagedSurface &src, const Common::Point &destPos, byte flip = kFlipNone,
	                    bool srcAlpha = false, byte alpha = 255);
	void simpleBlitFrom(const ManagedSurface &src, byte flip = kFlipNone, bool srcAlpha = false, byte alpha = 255);

	// The same through an 8-bit mask of the source's size.
	void maskBlitFrom(const Surface &src, const Surface &mask, const Common::Rect &srcRect,
	                  const Common::Point &destPos, byte flip = kFlipNone, bool srcAlpha = false, byte alpha = 255,
	                  const Palette *srcPalette = nullptr);
	void maskBlitFrom(const ManagedSurface &src, const ManagedSurface &mask, const Common::Rect &srcRect,
	                  const Common::Point &destPos, byte flip = kFlipNone, bool srcAlpha = false, byte alpha = 255);
	void maskBlitFrom(const Surface &src, const Surface &mask, byte flip = kFlipNone, bool srcAlpha = false,
	                  byte alpha = 255, const Palette *srcPalette = nullptr);
	void maskBlitFrom(const Surface &src, const Surface &mask, const Common::Point &destPos, byte flip = kFlipNone,
	                  bool srcAlpha = false, byte alpha = 255, const Palette *srcPalette = nullptr);
	void maskBlitFrom(const ManagedSurface &src, const ManagedSurface &mask, byte flip = kFlipNone,
	                  bool srcAlpha = false, byte alpha = 255);
	void maskBlitFrom(const ManagedSurface &src, const ManagedSurface &mask, const Common::Point &destPos,
	                  byte flip = kFlipNone, bool srcAlpha = false, byte alpha = 255);

	// Copies, scaled from the source rectangle to the destination rectangle, blending by the
	// source's alpha channel. A managed source with a transparent colour goes through the
	// transparent blit.
	void blitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Point &destPos,
	              const Palette *srcPalette = nullptr);
	void blitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Rect &destRect,
	              const Palette *srcPalette = nullptr);
	void blitFrom(const Surface &src, const Palette *srcPalette = nullptr);
	void blitFrom(const Surface &src, const Common::Point &destPos, const Palette *srcPalette = nullptr);
	void blitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Point &destPos);
	void blitFrom(const ManagedSurface &src);
	void blitFrom(const ManagedSurface &src, const Common::Point &destPos);
	void blitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Rect &destRect);

	// Scaled copies that leave out a transparent source colour, draw over this surface's own
	// transparent colour as over nothing, map palettes and blend with a constant opacity.
	// For a managed source 0xFFFFFFFF stands for the source's own transparent colour.
	void transBlitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Rect &destRect,
	                   uint32 transColor = 0, bool flipped = false, uint32 alpha = 0xFF,
	                   const Palette *srcPalette = nullptr);
	void transBlitFrom(const Surface &src, uint32 transColor = 0, bool flipped = false, uint32 alpha = 0xFF,
	                   const Palette *srcPalette = nullptr);
	void transBlitFrom(const Surface &src, const Common::Point &destPos, uint32 transColor = 0, bool flipped = false,
	                   uint32 alpha = 0xFF, const Palette *srcPalette = nullptr);
	void transBlitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Point &destPos,
	                   uint32 transColor = 0, bool flipped = false, uint32 alpha = 0xFF,
	                   const Palette *srcPalette = nullptr);
	void transBlitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Rect &destRect,
	                   const Palette *srcPalette);
	void transBlitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Rect &destRect,
	                   uint32 transColor = 0, bool flipped = false, uint32 alpha = 0xFF);
	void transBlitFrom(const ManagedSurface &src, uint32 transColor = 0, bool flipped = false, uint32 alpha = 0xFF);
	void transBlitFrom(const ManagedSurface &src, const Common::Point &destPos, uint32 transColor = 0,
	                   bool flipped = false, uint32 alpha = 0xFF);
	void transBlitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Point &destPos,
	                   uint32 transColor = 0, bool flipped = false, uint32 alpha = 0xFF);

	// Blends RGBA32 pixels onto this RGBA32 surface (graphics/blit/blend_blit.h): the source
	// rectangle scaled onto the destination rectangle, clipped to this surface, the colour
	// modulating the source (0xFFFFFFFF for none; alpha 0 draws nothing). Other formats get a
	// warning and nothing else. The forms without a rectangle stretch the whole source over
	// this surface, or draw it unscaled at a position.
	void blendBlitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Rect &destRect,
	                   int flip = kFlipNone, uint32 color = 0xFFFFFFFF, TSpriteBlendMode blend = BLEND_NORMAL,
	                   AlphaType alphaType = ALPHA_FULL);
	void blendBlitFrom(const Surface &src, int flip = kFlipNone, uint32 color = 0xFFFFFFFF,
	                   TSpriteBlendMode blend = BLEND_NORMAL, AlphaType alphaType = ALPHA_FULL);
	void blendBlitFrom(const Surface &src, const Common::Point &destPos, int flip = kFlipNone,
	                   uint32 color = 0xFFFFFFFF, TSpriteBlendMode blend = BLEND_NORMAL,
	                   AlphaType alphaType = ALPHA_FULL);
	void blendBlitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Point &destPos,
	                   int flip = kFlipNone, uint32 color = 0xFFFFFFFF, TSpriteBlendMode blend = BLEND_NORMAL,
	                   AlphaType alphaType = ALPHA_FULL);
	void blendBlitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Rect &destRect,
	                   int flip = kFlipNone, uint32 color = 0xFFFFFFFF, TSpriteBlendMode blend = BLEND_NORMAL,
	                   AlphaType alphaType = ALPHA_FULL);
	void blendBlitFrom(const ManagedSurface &src, int flip = kFlipNone, uint32 color = 0xFFFFFFFF,
	                   TSpriteBlendMode blend = BLEND_NORMAL, AlphaType alphaType = ALPHA_FULL);
	void blendBlitFrom(const ManagedSurface &src, const Common::Point &destPos, int flip = kFlipNone,
	                   uint32 color = 0xFFFFFFFF, TSpriteBlendMode blend = BLEND_NORMAL,
	                   AlphaType alphaType = ALPHA_FULL);
	void blendBlitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Point &destPos,
	                   int flip = kFlipNone, uint32 color = 0xFFFFFFFF, TSpriteBlendMode blend = BLEND_NORMAL,
	                   AlphaType alphaType = ALPHA_FULL);
	// Blends this surface (or the rectangle of it) into the target at (x, y), scaled to
	// width x height (-1: the rectangle's own). Answers (0, 0, drawn width, drawn height);
	// nothing is marked dirty in a managed target.
	Common::Rect blendBlitTo(Surface &target, int x, int y, int flip = kFlipNone, const Common::Rect *srcRect = nullptr,
	                         uint32 color = 0xFFFFFFFF, int width = -1, int height = -1,
	                         TSpriteBlendMode blend = BLEND_NORMAL, AlphaType alphaType = ALPHA_FULL) const;
	Common::Rect blendBlitTo(ManagedSurface &target, int x, int y, int flip = kFlipNone,
	                         const Common::Rect *srcRect = nullptr, uint32 color = 0xFFFFFFFF, int width = -1,
	                         int height = -1, TSpriteBlendMode blend = BLEND_NORMAL,
	                         AlphaType alphaType = ALPHA_FULL) const;
	// Blends the colour into the rectangle (clipped); normal blending of an opaque colour is
	// a plain fill.
	void blendFillRect(const Common::Rect r, uint32 color, TSpriteBlendMode blend = BLEND_NORMAL);

protected:
	void blendBlitFromInner(const Surface &src, const Common::Rect &srcRect, const Common::Rect &destRect, int flip,
	                        uint32 color, TSpriteBlendMode blend, AlphaType alphaType);
	void simpleBlitFromInner(const Surface &src, const Common::Rect &srcRect, const Common::Point &destPos,
	                         const Palette *srcPalette, bool transparentColorSet, uint transColor, byte flip,
	                         bool srcAlpha, byte alpha);
	void maskBlitFromInner(const Surface &src, const Surface &mask, const Common::Rect &srcRect,
	                       const Common::Point &destPos, const Palette *srcPalette, byte flip, bool srcAlpha,
	                       byte alpha);
	void blitFromInner(const Surface &src, const Common::Rect &srcRect, const Common::Rect &destRect,
	                   const Palette *srcPalette);
	void transBlitFromInner(const Surface &src, const Common::Rect &srcRect, const Common::Rect &destRect,
	                        uint32 transColor, bool flipped, uint32 alpha, const Palette *srcPalette,
	                        const Palette *dstPalette);

private:
	Surface _inner;
	DisposeAfterUse::Flag _disposePixels;
	ManagedSurface *_parent;
	Common::Point _parentOffset;

	void resetFields();
	void takeOver(ManagedSurface &other);
	void copyPaletteFrom(const ManagedSurface &other);
	void carryTransparencyAndPaletteTo(ManagedSurface &target) const;
};

// The nearest destination index for each source palette entry (one byte each, as many as
// the source has; free with delete[]), or null when either palette is empty.
byte *buildPaletteMap(const Palette *srcPalette, const Palette *dstPalette);

} // namespace Graphics

#endif

#ifndef GRAPHICS_BLIT_H
#define GRAPHICS_BLIT_H

// The loops that move rectangles of pixels between raw buffers. None of them clips: the
// caller passes a rectangle that lies inside both buffers. Those that can refuse return
// false before writing anything.

#include "common/rect.h"
#include "common/types.h"
#include "graphics/pixelformat.h"
#include "graphics/transform_struct.h"

namespace Graphics {

// Converts a whole rectangle between one fixed pair of formats.
typedef void (*FastBlitFunc)(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h);

// Overlapping buffers are allowed: the copy behaves as if the source were read first.
void copyBlit(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, uint bytesPerPixel);

// Copies every source pixel except those equal to the key.
bool keyBlit(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, uint bytesPerPixel, uint32 key);

// Copies the source pixels whose mask byte is non-zero.
bool maskBlit(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch, uint w,
              uint h, uint bytesPerPixel);

// Format conversion. A CLUT8 source is refused (use the map forms). Pairs whose destination
// pixel is larger walk backwards, so that a buffer can be widened in place.
bool crossBlit(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, const PixelFormat &dstFmt,
               const PixelFormat &srcFmt);
bool crossKeyBlit(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, const PixelFormat &dstFmt,
                  const PixelFormat &srcFmt, uint32 key);
bool crossMaskBlit(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch, uint w,
                   uint h, const PixelFormat &dstFmt, const PixelFormat &srcFmt);

// CLUT8 source through a table of 256 destination pixel values.
bool crossBlitMap(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, uint dstBytesPerPixel,
                  const uint32 *map);
bool crossKeyBlitMap(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, uint dstBytesPerPixel,
                     const uint32 *map, uint32 key);
bool crossMaskBlitMap(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch,
                      uint w, uint h, uint dstBytesPerPixel, const uint32 *map);

// Mirroring and alpha-aware blits into 2- and 4-byte destinations. The flip flags act on
// the destination side; the constant alpha scales every pixel's opacity. Every pixel that
// is converted or blended comes out opaque. False, writing nothing, for an unserved pair of
// pixel sizes (the direct-colour forms serve sources of 2, 3 and 4 bytes).
// Plain: the source pixel's own alpha is its opacity; pixels with alpha 0 are left out.
bool alphaCrossBlit(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h, const PixelFormat &dstFmt,
                    const PixelFormat &srcFmt, byte flip, byte alpha);
// Keyed: source pixels equal to the key are left out, the rest drawn with the constant alpha.
bool alphaCrossKeyBlit(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h,
                       const PixelFormat &dstFmt, const PixelFormat &srcFmt, uint32 key, byte flip, byte alpha);
// Masked: each mask byte is the pixel's coverage.
bool alphaCrossMaskBlit(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch,
                        uint w, uint h, const PixelFormat &dstFmt, const PixelFormat &srcFmt, byte flip, byte alpha);
// The same for a CLUT8 source through 256 destination pixel values.
bool alphaCrossBlitMap(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h,
                       const PixelFormat &dstFmt, const uint32 *map, byte flip, byte alpha);
bool alphaCrossKeyBlitMap(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h,
                          const PixelFormat &dstFmt, const uint32 *map, uint32 key, byte flip, byte alpha);
bool alphaCrossMaskBlitMap(byte *dst, const byte *src, const byte *mask, uint dstPitch, uint srcPitch, uint maskPitch,
                           uint w, uint h, const PixelFormat &dstFmt, const uint32 *map, byte flip, byte alpha);

// Pixels whose colour equals the key become the new colour with alpha 0; with overwriteAlpha
// all others become opaque. True when some pixel matched. Needs an alpha channel.
bool keyColorToTransparent(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h,
                           const PixelFormat &format, bool overwriteAlpha, byte rKey, byte gKey, byte bKey, byte rNew,
                           byte gNew, byte bNew);
// Sets every pixel's alpha (optionally keeping pixels whose alpha is 0). Needs an alpha channel.
bool setAlphaChannel(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint w, uint h,
                     const PixelFormat &format, bool skipTransparent, byte alpha);

// The specialised converter for the pair, or null.
FastBlitFunc findFastConversion(const PixelFormat &dstFmt, const PixelFormat &srcFmt);

// Nearest-neighbour scaling between two buffers of one format, with optional mirroring.
bool scaleBlit(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint dstW, uint dstH, uint srcW, uint srcH,
               const PixelFormat &fmt, byte flip = kFlipNone);
// Bilinear scaling for 2, 3 and 4 bytes per pixel.
bool scaleBlitBilinear(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint dstW, uint dstH, uint srcW,
                       uint srcH, const PixelFormat &fmt, byte flip = kFlipNone);

// Rotation and zoom about the transform's pivot, which lands on newHotspot in the
// destination. Destination pixels that map outside the source keep their contents.
bool rotoscaleBlit(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint dstW, uint dstH, uint srcW, uint srcH,
                   const PixelFormat &fmt, const TransformStruct &transform, const Common::Point &newHotspot);
bool rotoscaleBlitBilinear(byte *dst, const byte *src, uint dstPitch, uint srcPitch, uint dstW, uint dstH, uint srcW,
                           uint srcH, const PixelFormat &fmt, const TransformStruct &transform,
                           const Common::Point &newHotspot);

struct FloatPoint {
	float x, y;
	FloatPoint() : x(0), y(0) {}
	FloatPoint(float x1, float y1) : x(x1), y(y1) {}
};

// Zooms (percent) and then rotates a point about the origin.
FloatPoint transformPoint(FloatPoint point, float angle, Common::Point zoom, bool mirrorX = false,
                          bool mirrorY = false);

// The bounding rectangle of the transformed rectangle; newHotspot (may be null) receives
// the pivot's place inside it.
Common::Rect newRectFromTransform(const Common::Rect &rect, const TransformStruct &transform,
                                  Common::Point *newHotspot);

} // namespace Graphics

#endif

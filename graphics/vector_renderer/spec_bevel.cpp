// Bevelled squares: the inside tinted (or darkened when the background is black), framed by
// light top and left bands and dark bottom and right bands that meet in 45-degree mitres.
#include "common/system.h"
#include "common/util.h"
#include "graphics/managed_surface.h"
#include "graphics/vector_renderer/canvas.h"
#include "graphics/vector_renderer/renderer_spec.h"
#include "graphics/vector_renderer/simd.h"

namespace Graphics {

namespace {

// The inside's darkening: each pixel p becomes ((p & clear) >> 2) + add.
template<typename PixelType>
VANTREL_VR_INLINE void darkenRun(PixelType *p, int n, uint32 clear, uint32 add) {
	for (int i = 0; i < n; ++i)
		p[i] = (PixelType)(((p[i] & clear) >> 2) + add);
}

#if VANTREL_VR_AVX2
template<typename PixelType>
VANTREL_VR_TARGET_AVX2 void darkenRunAVX2(PixelType *p, int n, uint32 clear, uint32 add) {
	darkenRun(p, n, clear, add);
}
#endif

template<typename PixelType>
void darken(PixelType *p, int n, uint32 clear, uint32 add) {
#if VANTREL_VR_AVX2
	if (processorHasAVX2()) {
		darkenRunAVX2(p, n, clear, add);
		return;
	}
#endif
	darkenRun(p, n, clear, add);
}

} // namespace

template<typename PixelType>
void VectorRendererSpec<PixelType>::drawBeveledSquare(int x, int y, int w, int h) {
	if (!surfaceReady())
		return;
	if (wrap16(x + w) < wrap16(x) || wrap16(y + h) < wrap16(y))
		return;
	const int b = _bevelSize;
	const int width = _activeSurface->w, height = _activeSurface->h;
	// The frame is cut to the surface from clamped corners (see the primitive); its bands
	// may still reach past the rectangle on a narrow surface.
	const int x0 = MAX(x - b, 0), y0 = MAX(y - b, 0);
	const int x1 = MIN(x0 + w + 2 * b, width), y1 = MIN(y0 + h + 2 * b, height);
	PixelBox extent{x, y, x + w, y + h};
	extent = extent.unite(PixelBox{MIN(x0, x1 - MAX(b, 1)), MIN(y0, y1 - b), MAX(x1, x0 + b), MAX(y1, y0 + b)});
	const PixelBox box{x, y, x + w, y + h};
	if (needsClipping(box, extent))
		bevelSquarePrimitiveClipped(x, y, w, h, b, _bevelColor, _fgColor);
	else
		bevelSquarePrimitive(x, y, w, h, b, _bevelColor, _fgColor);
}

template<typename PixelType>
template<class Canvas>
void VectorRendererSpec<PixelType>::bevelWalk(Canvas &c, int x, int y, int w, int h, int b, PixelType top,
                                              PixelType bottom) {
	const PixelFormat &f = _format;
	if (w > 0 && h > 0) {
		if ((_bgColor & ~_alphaMask) == 0) {
			// A black background darkens the inside to a quarter.
			const uint32 low = (3u << f.rShift) | (3u << f.gShift) | (3u << f.bShift);
			const bool overlayAlpha = g_system && g_system->hasFeature(OSystem::kFeatureOverlaySupportsAlpha);
			// With an overlay alpha, alpha becomes a quarter plus three quarters of full scale (a
			// transparent pixel ends 3/4 opaque, an opaque one stays opaque); without, it is full.
			// The shifted value has no alpha bits in the second case, so adding the mask sets them.
			const uint32 clear = overlayAlpha ? ~(low | (3u << (f.aShift & 31))) : ~(low | (uint32)_alphaMask);
			const uint32 add = overlayAlpha ? 3u << ((uint32)(f.aShift + 6 - f.aLoss) & 31) : (uint32)_alphaMask;
			for (int row = y; row < y + h; ++row)
				c.runSpan(x, row, w, [clear, add](PixelType *p, int n) { darken(p, n, clear, add); });
		} else {
			for (int row = y; row < y + h; ++row)
				c.blendSpan(x, row, w, _bgColor, 200);
		}
	}

	const int x0 = MAX(x - b, 0), y0 = MAX(y - b, 0);
	const int x1 = MIN(x0 + w + 2 * b, (int)_activeSurface->w);
	const int y1 = MIN(y0 + h + 2 * b, (int)_activeSurface->h);
	for (int row = y0; row < y0 + b; ++row)
		c.span(x0, row, x1 - x0, top);
	if (y1 - y0 - b > 0) {
		for (int row = y0 + b; row < y1; ++row)
			c.span(x0, row, b, top);
	}
	// The upper rows of the bottom band start further right: the bottom-left mitre.
	for (int m = 0; m < b; ++m)
		c.span(x0 + b - 1 - m, y1 - b + m, x1 - (x0 + b - 1 - m), bottom);
	// The top rows of the right band start further right: the top-right mitre.
	if (y1 - y0 - b > 0) {
		int i = b - 1;
		for (int row = y0; row < y1 - b; ++row) {
			c.span(x1 - b + i, row, b - i, bottom);
			if (i > 0)
				i--;
		}
	}
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::bevelSquarePrimitive(int x, int y, int w, int h, int bevel, PixelType topColor,
                                                         PixelType bottomColor) {
	DirectCanvas<PixelType> c(*this);
	bevelWalk(c, x, y, w, h, bevel, topColor, bottomColor);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::bevelSquarePrimitiveClipped(int x, int y, int w, int h, int bevel,
                                                                PixelType topColor, PixelType bottomColor) {
	ClippedCanvas<PixelType> c(*this);
	bevelWalk(c, x, y, w, h, bevel, topColor, bottomColor);
}

#define VANTREL_BEVEL_MEMBERS(P)                                                                                       \
	template void VectorRendererSpec<P>::drawBeveledSquare(int, int, int, int);                                        \
	template void VectorRendererSpec<P>::bevelSquarePrimitive(int, int, int, int, int, P, P);                          \
	template void VectorRendererSpec<P>::bevelSquarePrimitiveClipped(int, int, int, int, int, P, P);
VANTREL_BEVEL_MEMBERS(uint8)
VANTREL_BEVEL_MEMBERS(uint16)
VANTREL_BEVEL_MEMBERS(uint32)
#undef VANTREL_BEVEL_MEMBERS

} // namespace Graphics

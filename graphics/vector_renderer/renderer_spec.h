#ifndef GRAPHICS_VECTOR_RENDERER_RENDERER_SPEC_H
#define GRAPHICS_VECTOR_RENDERER_RENDERER_SPEC_H

// The renderer for one pixel width (uint8, uint16 or uint32 pixels): colours kept as pixels
// of the format, the shared pixel routines (blend, row fills, the dithered vertical
// gradient) and every shape, plain (no anti-aliasing; the 8-bit blend is a threshold).

#include "common/array.h"
#include "common/memorypool.h"
#include "graphics/pixelformat.h"
#include "graphics/vector_renderer/raster_math.h"
#include "graphics/vector_renderer/vector_renderer.h"

#include <cstddef>
#include <cstdint>

namespace Graphics {

template<typename PixelType>
class DirectCanvas;
template<typename PixelType>
class ClippedCanvas;

template<typename PixelType>
class VectorRendererSpec : public VectorRenderer {
public:
	explicit VectorRendererSpec(const PixelFormat &format);
	~VectorRendererSpec() override {}

	void drawLine(int x1, int y1, int x2, int y2) override;
	void drawCircle(int cx, int cy, int r) override;
	void drawSquare(int x, int y, int w, int h) override;
	void drawRoundedSquare(int x, int y, int r, int w, int h) override;
	void drawTriangle(int x, int y, int w, int h, TriangleOrientation orientation) override;
	void drawBeveledSquare(int x, int y, int w, int h) override;
	void drawTab(int x, int y, int r, int w, int h, int s) override;

	void setForegroundColor(uint8 r, uint8 g, uint8 b) override { _fgColor = colorFromRGB(r, g, b); }
	void setBackgroundColor(uint8 r, uint8 g, uint8 b) override { _bgColor = colorFromRGB(r, g, b); }
	void setBevelColor(uint8 r, uint8 g, uint8 b) override { _bevelColor = colorFromRGB(r, g, b); }
	void setGradientColors(uint8 r1, uint8 g1, uint8 b1, uint8 r2, uint8 g2, uint8 b2) override;

	void fillSurface() override;
	void setClippingRect(const Common::Rect &clippingArea) override { _clipRect = clippingArea; }

	void copyFrame(OSystem *sys, const Common::Rect &r) override;
	void copyWholeFrame(OSystem *sys) override;
	void blitSurface(const ManagedSurface *source, const Common::Rect &r) override;
	void blitManagedSurface(const ManagedSurface *source, const Common::Point &p, AlphaType alphaType) override;
	void drawString(const Font *font, const Common::U32String &text, const Common::Rect &area, TextAlign alignH,
	                TextAlignVertical alignV, int deltax, bool useEllipsis,
	                const Common::Rect &textDrawableArea) override;
	void applyScreenShading(ShadingStyle style) override;

protected:
	template<typename>
	friend class DirectCanvas;
	template<typename>
	friend class ClippedCanvas;

	// The primitives: each clipped form draws the pixels of its unclipped form that lie
	// inside the clipping rectangle cut to the surface.
	virtual void linePrimitive(int x1, int y1, int x2, int y2, int dx, int dy, PixelType color);
	virtual void linePrimitiveClipped(int x1, int y1, int x2, int y2, int dx, int dy, PixelType color);
	virtual void circlePrimitive(int cx, int cy, int r, PixelType color, FillMode fill);
	virtual void circlePrimitiveClipped(int cx, int cy, int r, PixelType color, FillMode fill);
	virtual void roundedSquarePrimitive(int x, int y, int r, int w, int h, PixelType color, FillMode fill);
	virtual void roundedSquarePrimitiveClipped(int x, int y, int r, int w, int h, PixelType color, FillMode fill);
	// Edge alphas in the order top, right, bottom, left.
	virtual void roundedSquareBorder(int x, int y, int r, int w, int h, PixelType color, FillMode fill, uint8 alphaT,
	                                 uint8 alphaR, uint8 alphaB, uint8 alphaL);
	virtual void roundedSquareBorderClipped(int x, int y, int r, int w, int h, PixelType color, FillMode fill,
	                                        uint8 alphaT, uint8 alphaR, uint8 alphaB, uint8 alphaL);
	virtual void roundedSquareInterior(int x, int y, int r, int w, int h, PixelType color, FillMode fill);
	virtual void roundedSquareInteriorClipped(int x, int y, int r, int w, int h, PixelType color, FillMode fill);
	// fill 0 draws the border, 3 the gradient, anything else a solid fill.
	virtual void squarePrimitive(int x, int y, int w, int h, PixelType color, int fill);
	virtual void squarePrimitiveClipped(int x, int y, int w, int h, PixelType color, int fill);
	virtual void triangleHorizontal(int x, int y, int w, int h, bool inverted, PixelType color, FillMode fill);
	virtual void triangleHorizontalClipped(int x, int y, int w, int h, bool inverted, PixelType color, FillMode fill);
	virtual void triangleHorizontalSquare(int x, int y, int size, bool inverted, PixelType color, FillMode fill);
	virtual void triangleVertical(int x, int y, int w, int h, bool inverted, PixelType color, FillMode fill);
	virtual void triangleVerticalClipped(int x, int y, int w, int h, bool inverted, PixelType color, FillMode fill);
	virtual void triangleVerticalSquare(int x, int y, int size, bool inverted, PixelType color, FillMode fill);
	virtual void bevelSquarePrimitive(int x, int y, int w, int h, int bevel, PixelType topColor, PixelType bottomColor);
	virtual void bevelSquarePrimitiveClipped(int x, int y, int w, int h, int bevel, PixelType topColor,
	                                         PixelType bottomColor);
	virtual void tabPrimitive(int x, int y, int w, int h, int r, PixelType color, FillMode fill, int baseLeft,
	                          int baseRight, bool flag);
	virtual void tabPrimitiveClipped(int x, int y, int w, int h, int r, PixelType color, FillMode fill, int baseLeft,
	                                 int baseRight, bool flag);
	virtual void tabShadow(int x, int y, int w, int h, int r, int offset, uint32 intensity, bool flag);
	virtual void tabShadowClipped(int x, int y, int w, int h, int r, int offset, uint32 intensity, bool flag);
	virtual void bevelTabPrimitive(int x, int y, int w, int h, int bevel, PixelType topColor, PixelType bottomColor,
	                               int baseLeft, int baseRight, bool flag);
	virtual void bevelTabPrimitiveClipped(int x, int y, int w, int h, int bevel, PixelType topColor,
	                                      PixelType bottomColor, int baseLeft, int baseRight, bool flag);
	virtual void squareShadow(int x, int y, int w, int h, int s);
	virtual void squareShadowClipped(int x, int y, int w, int h, int s);
	virtual void roundedSquareShadow(int x, int y, int r, int w, int h, int s, uint32 intensity);
	virtual void roundedSquareShadowClipped(int x, int y, int r, int w, int h, int s, uint32 intensity);

	// Pixels of the format; always fully opaque.
	PixelType colorFromRGB(uint8 r, uint8 g, uint8 b) const;

	// The gradient table for a gradient spanning size rows.
	void buildGradientTable(int size);
	// width pixels of gradient row y from row; x is the dither column of the first pixel.
	void fillGradientRow(PixelType *row, int width, int x, int y) const;
	// The same for the pixel run starting at (realX, realY), less what lies outside the clip.
	void fillGradientRowClipped(int width, int x, int y, int realX, int realY);
	// The undithered colour at row position of a gradient spanning size rows.
	PixelType gradientColorAt(int position, int size) const;

	inline void blendPixel(PixelType *pixel, PixelType color, uint8 alpha) const;
	// blendPixel over n pixels.
	void blendSpan(PixelType *first, int n, PixelType color, uint8 alpha) const;
	static inline void fillSpan(PixelType *first, PixelType *last, PixelType color);
	// The run of n pixels from (x, y) along the row or the column, less what lies outside the clip.
	void fillRowClipped(int x, int y, int n, PixelType color);
	void fillColumnClipped(int x, int y, int n, PixelType color);

	// The clipping rectangle cut to the active surface; empty without a usable surface.
	PixelBox effectiveClip() const;
	// A primitive draws clipped unless its box lies inside the clipping rectangle and every
	// pixel it can touch (its extent) inside the effective clip.
	bool needsClipping(const PixelBox &box, const PixelBox &extent) const;
	// An active surface of this renderer's pixel size.
	bool surfaceReady() const;

	// The algorithms behind each unclipped and clipped pair, written once over a canvas.
	template<class Canvas>
	void lineWalk(Canvas &c, int x1, int y1, int x2, int y2, int dx, int dy, PixelType color);
	template<class Canvas>
	void circleWalk(Canvas &c, int cx, int cy, int r, PixelType color, FillMode fill);
	template<class Canvas>
	void squareWalk(Canvas &c, int x, int y, int w, int h, PixelType color, int fill);
	template<class Canvas>
	void squareShadowWalk(Canvas &c, int x, int y, int w, int h, int s);
	template<class Canvas>
	void roundedShadowWalk(Canvas &c, int x, int y, int r, int w, int h, int s, uint32 intensity);
	template<class Canvas>
	void roundedBorderWalk(Canvas &c, int x, int y, int r, int w, int h, PixelType color, uint8 alphaT, uint8 alphaR,
	                       uint8 alphaB, uint8 alphaL);
	template<class Canvas>
	void roundedInteriorWalk(Canvas &c, int x, int y, int r, int w, int h, PixelType color, FillMode fill);
	template<class Canvas>
	void bevelWalk(Canvas &c, int x, int y, int w, int h, int bevel, PixelType topColor, PixelType bottomColor);
	template<class Canvas>
	void triangleWalk(Canvas &c, int x, int y, int w, int h, bool inverted, PixelType color, FillMode fill);
	template<class Canvas>
	void triangleSquareWalk(Canvas &c, int x, int y, int size, bool inverted, PixelType color, FillMode fill);
	template<class Canvas>
	void tabWalk(Canvas &c, int x, int y, int w, int h, int r, PixelType color, FillMode fill, int baseLeft,
	             int baseRight);
	template<class Canvas>
	void tabFillWalk(Canvas &c, int x, int y, int w, int h, int r, PixelType color, FillMode fill);
	template<class Canvas>
	void tabOutlineWalk(Canvas &c, int x, int y, int w, int h, int r, PixelType color, int baseLeft, int baseRight);
	template<class Canvas>
	void tabShadowWalk(Canvas &c, int x, int y, int w, int h, int r, int offset, uint32 intensity);
	template<class Canvas>
	void bevelTabWalk(Canvas &c, int x, int y, int w, int h, int bevel, PixelType topColor, PixelType bottomColor,
	                  int baseLeft, int baseRight);

	// The interior and the border (two borders for a bevelled shape), the interior first or last.
	void roundedSquareParts(int x, int y, int r, int w, int h, PixelType color, FillMode fill, bool clipped,
	                        bool interiorLast);

	// The tab's sides and base lines, shared by the plain and the anti-aliased outline.
	template<class Canvas>
	void tabSidesAndBase(Canvas &c, int x, int y, int w, int h, int r, PixelType color, int baseLeft, int baseRight);

	PixelFormat _format;
	PixelType _redMask;
	PixelType _greenMask;
	PixelType _blueMask;
	PixelType _alphaMask;

	PixelType _fgColor;
	PixelType _bgColor;
	PixelType _gradientStart;
	PixelType _gradientEnd;
	int32 _gradientDeltaRed;
	int32 _gradientDeltaGreen;
	int32 _gradientDeltaBlue;
	Common::Array<PixelType> _gradientColors;
	Common::Array<int> _gradientIndexes; // the first row of each colour, ascending

	PixelType _bevelColor;

	// 32-bit formats whose channels are whole bytes blend two channels per multiply.
	bool _byteChannels;
	uint32 _alphaByte; // the alpha channel's byte when there is one: blends treat it as 255
};

template<typename PixelType>
inline void VectorRendererSpec<PixelType>::fillSpan(PixelType *first, PixelType *last, PixelType color) {
	const ptrdiff_t n = last - first;
	// Short runs (most of a circle's) are cheaper stored in place than through a call.
	if constexpr (sizeof(PixelType) == 4) {
		if (n >= 16) {
			Common::memset32((uint32 *)first, color, n);
			return;
		}
	} else if constexpr (sizeof(PixelType) == 2) {
		// Two pixels a word from a word boundary.
		if (n >= 16) {
			PixelType *p = first;
			if ((uintptr_t)p & 2)
				*p++ = color;
			const ptrdiff_t words = (last - p) >> 1;
			Common::memset32((uint32 *)p, (uint32)color * 0x10001u, words);
			p += words * 2;
			if (p < last)
				*p = color;
			return;
		}
	}
	for (PixelType *p = first; p < last; ++p)
		*p = color;
}

template<typename PixelType>
inline void VectorRendererSpec<PixelType>::blendPixel(PixelType *pixel, PixelType color, uint8 alpha) const {
	if (alpha == 255) {
		*pixel = color | _alphaMask;
		return;
	}
	if (sizeof(PixelType) == 1) {
		// Palette pixels cannot be mixed: half coverage or more takes the colour.
		if (alpha >= 128)
			*pixel = color;
		return;
	}
	const uint32 d = *pixel;
	const uint32 s = color;
	const uint32 keep = 256 - alpha;
	// dst + floor((src - dst) * alpha / 256), computed without a negative intermediate.
	if (sizeof(PixelType) == 2) {
		uint32 out = (((d & _redMask) * keep + (s & _redMask) * alpha) >> 8) & _redMask;
		out |= (((d & _greenMask) * keep + (s & _greenMask) * alpha) >> 8) & _greenMask;
		out |= (((d & _blueMask) * keep + (s & _blueMask) * alpha) >> 8) & _blueMask;
		out |= ((d & _alphaMask) + ((~d & _alphaMask) * alpha >> 8)) & _alphaMask;
		*pixel = (PixelType)out;
		return;
	}
	if (_byteChannels) {
		const uint32 src = s | _alphaByte;
		const uint32 rb = (((d & 0xFF00FF) * keep + (src & 0xFF00FF) * alpha) >> 8) & 0xFF00FF;
		const uint32 ag = (((d >> 8) & 0xFF00FF) * keep + ((src >> 8) & 0xFF00FF) * alpha) & 0xFF00FF00;
		*pixel = (PixelType)((rb | ag) & (_redMask | _greenMask | _blueMask | _alphaMask));
		return;
	}
	uint32 out = 0;
	const uint32 masks[3] = {_redMask, _greenMask, _blueMask};
	const uint8 shifts[3] = {_format.rShift, _format.gShift, _format.bShift};
	for (int i = 0; i < 3; ++i) {
		const uint32 dc = (d & masks[i]) >> shifts[i];
		const uint32 sc = (s & masks[i]) >> shifts[i];
		out |= ((((dc * keep + sc * alpha) >> 8) & 0xFF) << shifts[i]) & masks[i];
	}
	const uint32 da = (d & _alphaMask) >> _format.aShift;
	out |= ((((da * keep + 255 * alpha) >> 8) & 0xFF) << _format.aShift) & _alphaMask;
	*pixel = (PixelType)out;
}

} // namespace Graphics

#endif

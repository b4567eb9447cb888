#ifndef GRAPHICS_VECTOR_RENDERER_RENDERER_AA_H
#define GRAPHICS_VECTOR_RENDERER_RENDERER_AA_H

// The anti-aliased renderer for 16- and 32-bit pixels: lines, circles, rounded squares and
// tabs whose edges are blended by their coverage. Shapes that need clipping are drawn by
// the plain clipped primitives it inherits, without anti-aliasing.

#include "graphics/vector_renderer/renderer_spec.h"

namespace Graphics {

template<typename PixelType>
class VectorRendererAA : public VectorRendererSpec<PixelType> {
	typedef VectorRendererSpec<PixelType> Base;

public:
	explicit VectorRendererAA(const PixelFormat &format) : VectorRendererSpec<PixelType>(format) {}

protected:
	typedef VectorRenderer::FillMode FillMode;

	void linePrimitive(int x1, int y1, int x2, int y2, int dx, int dy, PixelType color) override;
	void circlePrimitive(int cx, int cy, int r, PixelType color, FillMode fill) override;
	// The border first and the interior over its inner side.
	void roundedSquarePrimitive(int x, int y, int r, int w, int h, PixelType color, FillMode fill) override;
	void roundedSquareBorder(int x, int y, int r, int w, int h, PixelType color, FillMode fill, uint8 alphaT,
	                         uint8 alphaR, uint8 alphaB, uint8 alphaL) override;
	void roundedSquareInterior(int x, int y, int r, int w, int h, PixelType color, FillMode fill) override;
	void tabPrimitive(int x, int y, int w, int h, int r, PixelType color, FillMode fill, int baseLeft, int baseRight,
	                  bool flag) override;
	// The same shadow as the plain renderer's.
	void roundedSquareShadow(int x, int y, int r, int w, int h, int s, uint32 intensity) override {
		Base::roundedSquareShadow(x, y, r, w, h, s, intensity);
	}
};

} // namespace Graphics

#endif

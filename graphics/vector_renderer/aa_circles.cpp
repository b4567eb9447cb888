// Anti-aliased circles: Wu's algorithm, the edge coverage from a fixed-point square root.
#include "graphics/vector_renderer/canvas.h"
#include "graphics/vector_renderer/renderer_aa.h"

namespace Graphics {

template<typename PixelType>
void VectorRendererAA<PixelType>::circlePrimitive(int cx, int cy, int r, PixelType color, FillMode fill) {
	DirectCanvas<PixelType> c(*this);
	const uint32 rsq = (uint32)r * (uint32)r;
	// The eight pixels (+-p, +-d) and (+-d, +-p), in the order they are blended.
	auto octants = [&](int p, int d, uint8 alpha) {
		c.blend(cx + p, cy - d, color, alpha);
		c.blend(cx + d, cy - p, color, alpha);
		c.blend(cx - d, cy - p, color, alpha);
		c.blend(cx - p, cy - d, color, alpha);
		c.blend(cx - p, cy + d, color, alpha);
		c.blend(cx - d, cy + p, color, alpha);
		c.blend(cx + d, cy + p, color, alpha);
		c.blend(cx + p, cy + d, color, alpha);
	};

	if (fill != VectorRenderer::kFillModeNone) {
		if (r < 0)
			return;
		c.span(cx - r, cy, 2 * r + 1, color);
		int p = 0, q = r;
		uint32 previous = 0;
		while (q > p) {
			p++;
			const uint32 t = sqrtFixed16(rsq - (uint32)(p * p)) ^ 0xFFFF;
			if (t < previous)
				q--;
			previous = t;
			// The part of the edge pixel that the circle covers.
			const uint8 covered = (uint8)(255 - ((t >> 8) & 255));
			// The runs take in the left edge pixels, whose blends then change nothing: the left
			// edge stays solid and only the right, upper and lower edges are smoothed.
			c.span(cx - q, cy + p, 2 * q, color);
			c.span(cx - q, cy - p, 2 * q, color);
			c.span(cx - p, cy + q, 2 * p, color);
			c.span(cx - p, cy - q, 2 * p, color);
			octants(p, q, covered);
		}
		return;
	}

	const int stroke = this->_strokeWidth;
	for (int k = 0; k < stroke; ++k) {
		int q = r - k;
		if (q < 0)
			break;
		int p = 0;
		uint32 previous = 0;
		// The axis pixels are stored as the colour is, without adding the alpha bits.
		c.pixel(cx + q, cy, color);
		c.pixel(cx - q, cy, color);
		c.pixel(cx, cy + q, color);
		c.pixel(cx, cy - q, color);
		const bool edgeRing = k == 0 || k == stroke - 1;
		while (q > p) {
			p++;
			// Every ring is the outer one moved inward: the root is always that of r.
			const uint32 t = sqrtFixed16(rsq - (uint32)(p * p)) ^ 0xFFFF;
			if (t < previous)
				q--;
			previous = t;
			uint8 inner = 255, outer = 255;
			if (edgeRing) {
				inner = (uint8)((t >> 8) & 255);
				outer = (uint8)(255 - inner);
			}
			octants(p, q - 1, inner);
			octants(p, q, outer);
		}
	}
}

template void VectorRendererAA<uint16>::circlePrimitive(int, int, int, uint16, FillMode);
template void VectorRendererAA<uint32>::circlePrimitive(int, int, int, uint32, FillMode);

} // namespace Graphics

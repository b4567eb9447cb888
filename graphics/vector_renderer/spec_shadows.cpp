// Soft drop shadows: the square's two fading bands and corner, and the rounded square's
// stack of nested rounded rings, each black blended at a small alpha.
#include "graphics/managed_surface.h"
#include "graphics/vector_renderer/canvas.h"
#include "graphics/vector_renderer/renderer_spec.h"

namespace Graphics {

template<typename PixelType>
template<class Canvas>
void VectorRendererSpec<PixelType>::squareShadowWalk(Canvas &c, int x, int y, int w, int h, int s) {
	if (w <= 0 || h <= 0 || s <= 0)
		return;
	// Alphas fall linearly over the offset; an alpha of 256 wraps to 0 and leaves the pixel.
	for (int row = y + s; row < y + h; ++row) {
		for (int j = s - 1; j >= 0; --j)
			c.blend(x + w - 1 + j, row, 0, (uint8)((int64)(s - j) * 256 / s));
	}
	for (int i = 0; i <= s; ++i) {
		const uint8 alpha = (uint8)((int64)(s - i) * 256 / s);
		for (int j = w - s - 1; j >= 0; --j)
			c.blend(x + s + j, y + h - 1 + i, 0, alpha);
	}
	for (int i = 1; i < s; ++i) {
		for (int j = s - 2; j >= 0; --j)
			c.blend(x + w + j, y + h - 1 + i, 0, (uint8)((int64)(s - j) * (s - i) * 256 / ((int64)s * s)));
	}
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::squareShadow(int x, int y, int w, int h, int s) {
	DirectCanvas<PixelType> c(*this);
	squareShadowWalk(c, x, y, w, h, s);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::squareShadowClipped(int x, int y, int w, int h, int s) {
	ClippedCanvas<PixelType> c(*this);
	squareShadowWalk(c, x, y, w, h, s);
}

template<typename PixelType>
template<class Canvas>
void VectorRendererSpec<PixelType>::roundedShadowWalk(Canvas &c, int x, int y, int r, int w, int h, int s,
                                                      uint32 intensity) {
	if (s < 0 || (uint64)intensity + (uint64)s * 65536 > 0xFFFFFFFFull)
		return;
	if (wrap16(w + s) < 2 * r || wrap16(h + s) < 2 * r)
		return;
	const uint32 limit = (uint32)s * 65536;
	uint16 alpha = sizeof(PixelType) <= 2 ? 8 : 4;
	int left = x, top = y, right = x + w + s, bottom = y + h + s; // right and bottom inclusive
	uint32 accumulator = intensity, previous = 0;

	for (;;) {
		const uint8 a = (uint8)alpha;
		// One ring: its corners, then its body; runs that come out empty are skipped.
		auto run = [&](int row, int from, int to) { c.blendSpan(from, row, to - from + 1, 0, a); };
		const int tr = top + r, br = bottom - r, lc = left + r, rc = right - r;
		if (r > 0) {
			// Each row distance is darkened once per ring, though the walk meets it twice.
			ShadedDistances done;
			MidpointCircle m(r);
			while (m.p < m.q) {
				m.step();
				const int p = m.p, q = m.q;
				if (done.firstAsP(p)) {
					run(tr - p, lc - q, rc + q - 1);
					run(br + p, lc - q, rc + q - 1);
				}
				if (done.firstAsQ(q)) {
					run(tr - q, lc - p, rc + p - 1);
					run(br + q, lc - p, rc + p - 1);
				}
			}
		}
		for (int i = tr; i <= br; ++i) {
			if (y + r <= i && i < y + h - r) {
				// Beside the shape's straight sides only what lies outside it.
				if (left < x)
					run(i, left, x - 1);
				if (right >= x + w)
					run(i, x + w, right);
			} else {
				run(i, left, right);
			}
		}

		if (accumulator > limit)
			break;
		const int step = (int)(accumulator / 65536 - previous);
		left += step;
		right -= step;
		if (wrap16(right - left) < 2 * r)
			break;
		top += step;
		bottom -= step;
		if (wrap16(bottom - top) < 2 * r)
			break;
		if (_shadowFillMode == kShadowFillExponential)
			alpha = (uint16)((alpha * 3u) >> 1);
		previous = accumulator / 65536;
		accumulator += intensity;
	}
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::roundedSquareShadow(int x, int y, int r, int w, int h, int s, uint32 intensity) {
	DirectCanvas<PixelType> c(*this);
	roundedShadowWalk(c, x, y, r, w, h, s, intensity);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::roundedSquareShadowClipped(int x, int y, int r, int w, int h, int s,
                                                               uint32 intensity) {
	ClippedCanvas<PixelType> c(*this);
	roundedShadowWalk(c, x, y, r, w, h, s, intensity);
}

#define VANTREL_SHADOW_MEMBERS(P)                                                                                      \
	template void VectorRendererSpec<P>::squareShadow(int, int, int, int, int);                                        \
	template void VectorRendererSpec<P>::squareShadowClipped(int, int, int, int, int);                                 \
	template void VectorRendererSpec<P>::roundedSquareShadow(int, int, int, int, int, int, uint32);                    \
	template void VectorRendererSpec<P>::roundedSquareShadowClipped(int, int, int, int, int, int, uint32);
VANTREL_SHADOW_MEMBERS(uint8)
VANTREL_SHADOW_MEMBERS(uint16)
VANTREL_SHADOW_MEMBERS(uint32)
#undef VANTREL_SHADOW_MEMBERS

} // namespace Graphics

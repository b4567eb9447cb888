// Anti-aliased lines: Wu's algorithm, the minor axis carried in a 16-bit accumulator whose
// high byte is the weight of the second pixel.
#include "graphics/vector_renderer/canvas.h"
#include "graphics/vector_renderer/renderer_aa.h"

namespace Graphics {

// Expects dx and dy as absolute distances, not both zero, and y1 <= y2, since y only ever grows;
// xdir carries the horizontal direction.
template<typename PixelType>
void VectorRendererAA<PixelType>::linePrimitive(int x1, int y1, int x2, int y2, int dx, int dy, PixelType color) {
	DirectCanvas<PixelType> c(*this);
	const int stroke = this->_strokeWidth;
	const bool thick = stroke >= 2;
	const int half = thick ? stroke >> 1 : 0;
	// half + end equals the stroke: 4 gives 2 and 2, 5 gives 2 and 3. A thick line thus has stroke
	// - 1 solid pixels between two blended ones.
	const int end = thick ? half + (stroke & 1) : 1;
	const int xdir = x1 < x2 ? 1 : -1;
	const bool xMajor = dy < dx;

	// The end points are solid, shaped as the plain walk shapes them.
	plotStroke(c, x1, y1, color, stroke, xMajor);
	int x = x1, y = y1;
	uint32 accumulator = 0;
	if (xMajor) {
		// With dx 8 and dy 2 the step is 16384: the first pixel gets weights 191 and 64, and the
		// fourth addition reaches 65536, which moves y on and leaves 0.
		const uint32 step = (uint32)dy * 65536u / (uint32)dx;
		for (int i = 1; i < dx; ++i) {
			accumulator += step;
			if (accumulator > 0xFFFF) {
				accumulator &= 0xFFFF;
				y++;
			}
			x += xdir;
			const uint8 w = (uint8)(accumulator >> 8);
			if (!thick) {
				c.blend(x, y, color, (uint8)(255 - w));
				c.blend(x, y + 1, color, w);
			} else {
				c.blend(x, y - half, color, (uint8)(255 - w));
				c.column(x, y - half + 1, half + end - 1, color);
				c.blend(x, y + end, color, w);
			}
		}
	} else {
		// An exact diagonal comes here with step 65536, so x moves on every row and the second
		// weight stays 0.
		const uint32 step = (uint32)dx * 65536u / (uint32)dy;
		for (int i = 1; i < dy; ++i) {
			accumulator += step;
			if (accumulator > 0xFFFF) {
				accumulator &= 0xFFFF;
				x += xdir;
			}
			y++;
			const uint8 w = (uint8)(accumulator >> 8);
			if (!thick) {
				c.blend(x, y, color, (uint8)(255 - w));
				c.blend(x + xdir, y, color, w);
			} else {
				// A line running left advances towards its left edge, so the two weights change
				// sides.
				c.blend(x - half, y, color, xdir > 0 ? (uint8)(255 - w) : w);
				c.span(x - half + 1, y, stroke - 1, color);
				c.blend(x + end, y, color, xdir > 0 ? w : (uint8)(255 - w));
			}
		}
	}
	plotStroke(c, x2, y2, color, stroke, xMajor);
}

template void VectorRendererAA<uint16>::linePrimitive(int, int, int, int, int, int, uint16);
template void VectorRendererAA<uint32>::linePrimitive(int, int, int, int, int, int, uint32);

} // namespace Graphics

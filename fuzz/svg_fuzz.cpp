// Renders the input as an SVG document: the first two bytes choose the size (1 to 64 each),
// the rest is the document. A rendering is either empty or of the size asked, and a pixel
// without coverage carries no colour.
#include "common/memstream.h"
#include "graphics/svg.h"
#include "support/fuzz_system.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static FuzzSystem fuzzSystem;
	g_system = &fuzzSystem;
	if (size < 2)
		return 0;
	const int width = data[0] % 64 + 1, height = data[1] % 64 + 1;
	Common::MemoryReadStream stream(data + 2, (uint32)(size - 2));
	Graphics::SVGBitmap bitmap(&stream, width, height);
	if (bitmap.w == 0 && bitmap.h == 0 && !bitmap.getPixels())
		return 0;
	if (bitmap.w != width || bitmap.h != height || bitmap.format != Graphics::PixelFormat::createFormatABGR8888())
		abort();
	for (int y = 0; y < height; ++y) {
		const uint8_t *p = (const uint8_t *)bitmap.getBasePtr(0, y);
		for (int x = 0; x < width; ++x, p += 4)
			if (p[3] == 0 && (p[0] | p[1] | p[2]))
				abort();
	}
	return 0;
}

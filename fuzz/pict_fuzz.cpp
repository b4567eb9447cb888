// Reads the input as a QuickDraw picture, then reads every pixel of what came out, so that a
// surface smaller than it claims to be shows. Nothing may be read or written outside what is
// held (the sanitizers watch), and no picture may end the program. Seeds: the PICT fixtures.
#include "common/memstream.h"
#include "image/pict.h"
#include "support/fuzz_system.h"

#include <cassert>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static FuzzSystem fuzzSystem;
	g_system = &fuzzSystem;
	static Image::PICTDecoder decoder;
	Common::MemoryReadStream stream(data, (uint32)size);
	if (!decoder.loadStream(stream))
		return 0;
	const Graphics::Surface *surface = decoder.getSurface();
	assert(surface);
	uint32 sum = 0;
	for (int y = 0; y < surface->h; ++y)
		for (int x = 0; x < surface->w; ++x)
			sum += surface->getPixel(x, y);
	const Graphics::Palette &palette = decoder.getPalette();
	for (uint i = 0; i < palette.size(); ++i)
		sum += palette.data()[i * 3 + 2];
	static volatile uint32 sink;
	sink = sum;
	return 0;
}

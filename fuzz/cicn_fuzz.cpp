// Reads the input as a Macintosh colour icon, then reads every pixel of the icon and its mask,
// so that a surface smaller than it claims to be shows. Nothing may be read or written outside
// what is held (the sanitizers watch), and no icon may end the program. Seeds: the cicn
// fixtures.
#include "common/memstream.h"
#include "image/cicn.h"
#include "support/fuzz_system.h"

#include <cassert>

namespace {

uint32 sumOf(const Graphics::Surface *surface) {
	uint32 sum = 0;
	for (int y = 0; surface && y < surface->h; ++y)
		for (int x = 0; x < surface->w; ++x)
			sum += surface->getPixel(x, y);
	return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static FuzzSystem fuzzSystem;
	g_system = &fuzzSystem;
	static Image::CicnDecoder decoder;
	Common::MemoryReadStream stream(data, (uint32)size);
	if (!decoder.loadStream(stream))
		return 0;
	assert(decoder.getSurface());
	const uint32 sum = sumOf(decoder.getSurface()) + sumOf(decoder.getMask()) + decoder.getPalette().size();
	static volatile uint32 sink;
	sink = sum;
	return 0;
}

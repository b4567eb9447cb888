// Reads the input as a TGA file; a loaded image is a surface of the header's size in one of
// the decoder's formats. Seeds: the fixtures of test/fixtures/image/still.
#include "common/memstream.h"
#include "image/tga.h"
#include "support/fuzz_script.h"
#include "support/fuzz_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static FuzzSystem fuzzSystem;
	g_system = &fuzzSystem;
	Common::MemoryReadStream stream(data, (uint32)size);
	Image::TGADecoder decoder;
	if (!decoder.loadStream(stream))
		return 0;
	const Graphics::Surface *s = decoder.getSurface();
	FUZZ_CHECK(s && s->w >= 0 && s->h >= 0);
	FUZZ_CHECK(s->w == 0 || s->h == 0 || s->pixels);
	uint32 sum = 0;
	for (int y = 0; y < s->h; ++y)
		for (int x = 0; x < s->w * s->format.bytesPerPixel; ++x)
			sum += ((const byte *)s->pixels)[(ptrdiff_t)y * s->pitch + x];
	(void)sum;
	return 0;
}

// Reads the input as a BMP file; whatever loads must come back as a surface the size of its
// header, and is written out again as a BMP. Seeds: the fixtures of test/fixtures/image/still.
#include "common/memstream.h"
#include "image/bmp.h"
#include "support/fuzz_script.h"
#include "support/fuzz_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static FuzzSystem fuzzSystem;
	g_system = &fuzzSystem;
	Common::MemoryReadStream stream(data, (uint32)size);
	Image::BitmapDecoder decoder;
	if (!decoder.loadStream(stream))
		return 0;
	const Graphics::Surface *s = decoder.getSurface();
	FUZZ_CHECK(s);
	// Touch every pixel, so that the sanitizers see a surface smaller than it claims.
	uint32 sum = 0;
	for (int y = 0; y < s->h; ++y)
		for (int x = 0; x < s->w * s->format.bytesPerPixel; ++x)
			sum += ((const byte *)s->pixels)[(ptrdiff_t)y * s->pitch + x];
	(void)sum;
	byte palette[768] = {};
	const Graphics::Palette &p = decoder.getPalette();
	if (!p.empty())
		p.grab(palette, 0, p.size() > 256 ? 256 : p.size());
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	FUZZ_CHECK(Image::writeBMP(out, *s, palette, 256));
	return 0;
}

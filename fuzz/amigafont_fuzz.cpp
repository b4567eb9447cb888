// Loads the input as an Amiga disk-font file and draws and measures every character code,
// single and double height, partly off the surface, so every table entry it claims is read.
#include "common/memstream.h"
#include "graphics/fonts/amigafont.h"
#include "graphics/surface.h"
#include "support/fuzz_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static FuzzSystem fuzzSystem;
	g_system = &fuzzSystem;
	Common::MemoryReadStream stream(data, (uint32)size);
	Graphics::AmigaFont font(&stream);
	Graphics::Surface dst;
	dst.create(40, 40, Graphics::PixelFormat::createFormatCLUT8());
	for (uint32 c = 0; c < 257; ++c) {
		font.drawChar(&dst, c, (int)(c % 8) * 6 - 4, (int)(c / 32) * 6 - 4, 1);
		font.drawCharDoubleHeight(&dst, c, (int)(c % 5) * 9 - 3, (int)(c / 64) * 12 - 6, 2);
		font.getCharWidth(c);
		font.getKerningOffset('A', c);
	}
	font.drawString(&dst, Common::String("The quick brown fox"), -3, 10, 60, 1, Graphics::kTextAlignCenter, 0, true);
	font.getMaxCharWidth();
	dst.free();
	return 0;
}

// Loads the input as a BDF font; a font that loads is drawn, measured and scaled, so every
// glyph it claims must be readable.
#include "common/memstream.h"
#include "graphics/fonts/bdf.h"
#include "graphics/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	Common::MemoryReadStream stream(input, (uint32)size);
	Graphics::BdfFont *font = Graphics::BdfFont::loadFont(stream);
	if (!font)
		return 0;
	Graphics::Surface dst;
	dst.create(64, 64, Graphics::PixelFormat::createFormatCLUT8());
	for (uint32 c = 0; c < 256; ++c)
		font->drawChar(&dst, c, (int)(c % 8) * 8 - 4, (int)(c / 32) * 8 - 4, 1);
	font->drawString(&dst, Common::String("The quick brown fox"), 0, 10, 60, 1, Graphics::kTextAlignCenter, 0, true);
	Graphics::BdfFont *scaled = Graphics::BdfFont::scaleFont(font, font->getFontSize() % 64 * 2 + 1);
	if (scaled) {
		for (uint32 c = 0; c < 256; ++c)
			scaled->drawChar(&dst, c, 3, 3, 1);
		delete scaled;
	}
	dst.free();
	delete font;
	return 0;
}

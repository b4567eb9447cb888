// Loads the input as a font cache file; a font that loads has every glyph drawn.
#include "common/memstream.h"
#include "graphics/fonts/bdf.h"
#include "graphics/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	Common::MemoryReadStream stream(input, (uint32)size);
	Graphics::BdfFont *font = Graphics::BdfFont::loadFromCache(stream);
	if (!font)
		return 0;
	Graphics::Surface dst;
	dst.create(48, 48, Graphics::PixelFormat::createFormatCLUT8());
	const Graphics::BdfFontData &d = font->getFontData();
	for (int i = 0; i < d.numCharacters; ++i)
		font->drawChar(&dst, (uint32)(d.firstCharacter + i), -2, -2, 1);
	font->getStringWidth(Common::String("abc"));
	dst.free();
	delete font;
	return 0;
}

// Loads the input as a Windows raster font. Bit 0 of the first byte reads the rest as an NE or
// PE executable instead of an FNT font; bit 1 then asks for a named face instead of the
// first; the upper bits give the size the font is scaled to. A font that loads is drawn and
// measured, so every glyph it claims must be readable.
#include "common/memstream.h"
#include "graphics/fonts/winfont.h"
#include "graphics/surface.h"
#include "support/fuzz_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static FuzzSystem fuzzSystem;
	g_system = &fuzzSystem;
	if (size < 1)
		return 0;
	const byte mode = data[0];
	Common::MemoryReadStream stream(data + 1, (uint32)(size - 1));
	Graphics::WinFont font;
	bool loaded;
	if (mode & 1) {
		const Graphics::WinFontFace face =
		    (mode & 2) ? Graphics::WinFontFace("MS Sans Serif", 10) : Graphics::WinFontFace();
		loaded = font.loadFromEXE(&stream, face);
	} else {
		loaded = font.loadFromFNT(stream);
	}
	if (!loaded)
		return 0;

	Graphics::Surface dst;
	dst.create(64, 64, Graphics::PixelFormat::createFormatCLUT8());
	for (uint32 c = 0; c < 257; ++c)
		font.drawChar(&dst, c, (int)(c % 8) * 8 - 4, (int)(c / 32) * 8 - 4, 1);
	font.drawString(&dst, Common::String("The quick brown fox"), 0, 10, 60, 1, Graphics::kTextAlignCenter, 0, true);
	volatile int sum = font.getScaledSize(72) + font.getStyle() + font.getMaxCharWidth() + font.getFontAscent();
	(void)sum;
	Graphics::WinFont *scaled = Graphics::WinFont::scaleFont(&font, (mode >> 2) + 1);
	if (scaled) {
		for (uint32 c = 0; c < 257; ++c)
			scaled->drawChar(&dst, c, 3, 3, 1);
		delete scaled;
	}
	dst.free();
	return 0;
}

// Reads the input as a MacBinary font file into the toolkit's font manager (its FOND families
// and the NFNT and FONT strikes they list), then asks for each family it registered in two
// sizes and styles, so missing ones are scaled. Seeds: the families of dists/classicmacfonts.dat
// and a fixture whose FOND lists missing strikes.
#include "common/memstream.h"
#include "graphics/font.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/surface.h"
#include "support/fuzz_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static FuzzSystem fuzzSystem;
	g_system = &fuzzSystem;
	// Built-in mode: the bundle stays out, so only the input's fonts are there.
	Graphics::MacFontManager fm(8, Common::kLangUnknown);
	fm.loadFonts(new Common::MemoryReadStream(data, (uint32)size));

	Graphics::Surface dst;
	dst.create(32, 32, Graphics::PixelFormat::createFormatCLUT8());
	// Scaled down plain, and up with bold, italic and outline at once: every step of scaling.
	static const struct { int size, slant; } kRequests[] = {{7, 0}, {25, 1 | 2 | 8}};
	for (const Graphics::MacFontFamily *family : fm.getFontFamilies())
		for (const auto &r : kRequests) {
			Graphics::MacFont request(family->getFontFamilyId(), r.size, r.slant);
			if (const Graphics::Font *font = fm.getFont(request))
				font->drawString(&dst, Common::String("Ag"), 0, 0, 32, 1);
		}
	dst.free();
	return 0;
}

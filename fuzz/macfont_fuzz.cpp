// Loads a FOND family and an NFNT strike from the input, draws and kerns every character, then
// scales and styles the font and draws that too.
//   byte 0: style bits for scaling; byte 1: the new size; bytes 2-3: the FOND's length (BE);
//   then the FOND, then the NFNT.
#include "common/memstream.h"
#include "graphics/fonts/macfont.h"
#include "graphics/surface.h"

#include <memory>

namespace {

void exercise(const Graphics::MacFONTFont &font, Graphics::Surface &dst) {
	for (uint32 c = 0; c < 258; ++c) {
		font.drawChar(&dst, c, (int)(c % 16) * 4 - 8, (int)(c / 16) * 4 - 8, 1);
		(void)font.getCharWidth(c);
		(void)font.getKerningOffset(c, 'A');
	}
	font.drawString(&dst, Common::String("AVATAR To"), -3, 20, 60, 1, Graphics::kTextAlignCenter, 0, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 4)
		return 0;
	const int slant = input[0] & 0x7F, newSize = input[1] % 48 + 1;
	const size_t fondLength = (size_t)(input[2] << 8 | input[3]);
	input += 4;
	size -= 4;
	const size_t split = fondLength < size ? fondLength : size;

	Graphics::MacFontFamily family("fuzz");
	bool haveFamily = false;
	if (split) {
		Common::MemoryReadStream fond(input, (uint32)split);
		haveFamily = family.load(fond);
		if (haveFamily)
			for (int s = 0; s < 4; ++s)
				(void)family.getStyleWidth(s, 'A');
	}
	Common::MemoryReadStream nfnt(input + split, (uint32)(size - split));
	Graphics::MacFONTFont font;
	if (!font.loadFont(nfnt, haveFamily ? &family : nullptr, 12, 0))
		return 0;

	Graphics::Surface dst;
	dst.create(72, 72, Graphics::PixelFormat::createFormatCLUT8());
	exercise(font, dst);
	std::unique_ptr<Graphics::MacFONTFont> scaled(Graphics::MacFONTFont::scaleFont(&font, newSize, slant));
	if (scaled)
		exercise(*scaled, dst);
	dst.free();
	return 0;
}

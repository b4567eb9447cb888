// Offers the input (after a selector byte) as "SJIS.FNT", "FONT.BMP" or one of the ROM dumps
// on the search path and loads it with the font that reads that file. A font that loads
// draws every code in every mode, so each glyph it hands out must lie inside its data.
#include "common/searchman.h"
#include "graphics/sjis.h"
#include "test/support/memory_archive.h"

#include "fuzz/support/fuzz_script.h"

#include <memory>
#include <string>
#include <vector>

namespace {

void drawEverything(Graphics::FontSJIS &font, uint8 seed) {
	// Room for the widest cell (18 x 18) and the left shadow of mode 3.
	std::vector<uint16> canvas(24 * 24, 0);
	for (int mode = 0; mode <= 5; ++mode) {
		font.setDrawingMode(mode);
		font.toggleFatPrint(seed & 1);
		font.toggleFlippedMode(seed & 2);
		FUZZ_CHECK(font.getFontHeight() <= 18 && font.getWideCharWidth() <= 18);
		for (uint32 ch = 0; ch <= 0xFFFF; ch += 1 + (seed >> 2)) {
			const int maxW = (ch & 0x300) ? (int)(ch % 19) : -1;
			font.drawChar(&canvas[24 + 1], (uint16)ch, 48, 2, 1, 2, maxW, -1);
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	static const char *const kFiles[] = {"SJIS.FNT", "SJIS.FNT", "FONT.BMP", "FMT_FNT.ROM", "FONT.ROM", "pce.cdbios"};
	const uint8 sel = data[0] % 6;
	// The ROM dumps are big: their tails are padded from the input so that a load can succeed.
	std::string bytes((const char *)data + 1, size - 1);
	if (sel >= 3) {
		const size_t want = sel == 5 ? (size_t)0x3F254 : (sel == 3 ? (size_t)0x3E800 : (size_t)0x46EE0);
		if (!bytes.empty())
			while (bytes.size() < want)
				bytes += bytes.substr(0, want - bytes.size());
	}
	TestSupport::MemoryArchive archive;
	archive.add(kFiles[sel], bytes);
	SearchMan.add("sjis-fuzz", &archive, 100, false);

	std::unique_ptr<Graphics::FontSJIS> font;
	switch (sel) {
		case 0:
			font.reset(new Graphics::FontSjisKTL(16, 16));
			break;
		case 1:
			font.reset(new Graphics::FontSjisKTL(12, 12));
			break;
		case 2: {
			Graphics::FontPC98 *pc98 = new Graphics::FontPC98();
			font.reset(pc98);
			if (!pc98->loadBitmapFont())
				font.reset();
			break;
		}
		case 3:
			font.reset(new Graphics::FontTowns());
			break;
		case 4:
			font.reset(new Graphics::FontPC98());
			break;
		default:
			font.reset(new Graphics::FontPCEngine());
			break;
	}
	if (font && (sel == 2 || font->loadData()))
		drawEverything(*font, size > 1 ? data[1] : 0);
	SearchMan.remove("sjis-fuzz");
	return 0;
}

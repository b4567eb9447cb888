// Offers the input (after a selector byte) as "SJIS.FNT", "FONT.BMP" or one of the ROM dumps
// on the search path and loads it with the font that reads that file. A font that loads
// hands out glyphs that must lie inside its data, and draws.
#include "common/searchman.h"
#include "graphics/sjis.h"
#include "test/support/memory_archive.h"

#include "fuzz/support/fuzz_script.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Every glyph handed out is read whole (as ASan sees the data file's tables): the single-byte
// codes, and a row (one lead byte, every trail) and a column (every lead, one trail) that the
// input picks, so that a run sweeps every code while an input stays quick. The boundary leads
// and the picked one are drawn with a set of trails around the boundaries, in one mode chosen
// by the input.
void drawEverything(Graphics::FontSJISBase &font, int glyphBytes, int halfBytes, uint8 seed, uint8 row, uint8 column) {
	volatile uint8 sink = 0;
	auto read = [&](uint16 ch) {
		const uint8 *g = font.getGlyphData(ch);
		if (!g)
			return;
		const int n = ch <= 0xFF ? halfBytes : glyphBytes;
		for (int i = 0; i < n; ++i)
			sink = sink + g[i];
	};
	for (uint32 i = 0; i <= 0xFF; ++i) {
		read((uint16)i);
		read((uint16)(row | i << 8));
		read((uint16)(i | column << 8));
	}
	// Room for the widest cell (18 x 18) and the left shadow of mode 3.
	std::vector<uint16> canvas(24 * 24, 0);
	font.setDrawingMode(seed % 6);
	font.toggleFatPrint(seed & 0x40);
	font.toggleFlippedMode(seed & 0x80);
	FUZZ_CHECK(font.getFontHeight() <= 18 && font.getWideCharWidth() <= 18);
	static const uint8 kLeads[] = {0x00, 0x1F, 0x20, 0x7F, 0x80, 0x81, 0x84, 0x88, 0x9F,
	                               0xA0, 0xDF, 0xE0, 0xEA, 0xEF, 0xF0, 0xFC, 0xFD, 0xFF};
	static const uint8 kTrails[] = {0x00, 0x3F, 0x40, 0x7E, 0x7F, 0x80, 0x9E, 0x9F, 0xBE, 0xDE, 0xFC, 0xFD, 0xFF};
	auto drawLead = [&](uint8 lead) {
		for (uint8 trail : kTrails) {
			const uint16 ch = (uint16)(lead | trail << 8);
			const int maxW = (lead & 3) ? -1 : (int)(lead % 19);
			font.drawChar(&canvas[24 + 1], ch, 48, 2, 1, 2, maxW, (lead & 4) ? -1 : 9);
		}
	};
	for (uint8 lead : kLeads)
		drawLead(lead);
	drawLead(row);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	static const char *const kFiles[] = {"SJIS.FNT", "SJIS.FNT", "FONT.BMP", "FMT_FNT.ROM", "FONT.ROM", "pce.cdbios"};
	const uint8 sel = data[0] % 6;
	// FONT.BMP and the ROM dumps are big: they are padded with repeats of the input so that
	// a load can succeed.
	std::string bytes((const char *)data + 1, size - 1);
	if (sel >= 2) {
		static const size_t kWant[] = {62 + 2048 * 256, 0x3E800, 0x46EE0, 0x3F254};
		const size_t want = kWant[sel - 2];
		if (!bytes.empty())
			while (bytes.size() < want)
				bytes += bytes.substr(0, want - bytes.size());
	}
	TestSupport::MemoryArchive archive;
	archive.add(kFiles[sel], bytes);
	SearchMan.add("sjis-fuzz", &archive, 100, false);

	std::unique_ptr<Graphics::FontSJISBase> font;
	int glyphBytes = 32, halfBytes = 16;
	bool loaded = false;
	switch (sel) {
		case 0:
			font.reset(new Graphics::FontSjisKTL(16, 16));
			break;
		case 1:
			font.reset(new Graphics::FontSjisKTL(12, 12));
			glyphBytes = 24;
			halfBytes = 0;
			break;
		case 2: {
			Graphics::FontPC98 *pc98 = new Graphics::FontPC98();
			font.reset(pc98);
			loaded = pc98->loadBitmapFont();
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
			glyphBytes = Graphics::FontPCEngine::kGlyphBytes;
			halfBytes = 0;
			break;
	}
	if (sel != 2)
		loaded = font->loadData();
	if (loaded)
		drawEverything(*font, glyphBytes, halfBytes, size > 1 ? data[1] : 0, data[size - 1],
		               size > 2 ? data[size - 2] : 0);
	SearchMan.remove("sjis-fuzz");
	return 0;
}

// 10,000 lines of 60 characters drawn by the classic charset renderer into the verb screen,
// character by character as the engine prints them, against FreeType rendering the same
// bitmap font (the 5 x 8 fixed font, a BDF file) glyph by glyph into a 1-byte surface: once
// loading every glyph again, once through its small-bitmap cache. The charset is made of the
// BDF font's own glyphs, each a 1-bit glyph of its advance's width and the font's height.
#include "common/endian.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/resource/resource.h"
#include "harness.h"
#include "support/bdf_fixture.h"
#include "support/freetype_peer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const char *const kLine = BenchSupport::kTextLine;
const int kLines = 10000;
const std::string kFontPath = std::string(VANTREL_FONT_FIXTURES) + "/5x8-ISO8859-1.bdf";
const int kW = 320, kH = 32, kTop = 4;

// The classic charset resource of the font's characters 0 to 127.
std::vector<byte> charsetOf(const Graphics::BdfFontData &font) {
	const int count = 128;
	std::vector<byte> offsets(4 * count, 0), glyphs;
	for (int c = 32; c < 127; ++c) {
		const int i = c - font.firstCharacter;
		if (i < 0 || i >= font.numCharacters || !font.bitmaps[i])
			continue;
		const Graphics::BdfBoundingBox box = font.boxes ? font.boxes[i] : font.defaultBox;
		const int width = font.advances ? font.advances[i] : font.maxAdvance, height = font.height;
		const int top = font.ascent - box.yOffset - box.height, pitch = (box.width + 7) / 8;
		WRITE_LE_UINT32(&offsets[4 * c], (uint32)(4 + offsets.size() + glyphs.size()));
		glyphs.insert(glyphs.end(), {(byte)width, (byte)height, 0, 0});
		uint bits = 0, n = 0;
		for (int y = 0; y < height; ++y)
			for (int x = 0; x < width; ++x) {
				const int bx = x - box.xOffset, by = y - top;
				const bool set = bx >= 0 && by >= 0 && bx < box.width && by < box.height &&
				                 (font.bitmaps[i][by * pitch + bx / 8] & (0x80 >> (bx & 7)));
				bits = bits << 1 | (set ? 1 : 0);
				if (++n == 8) {
					glyphs.push_back((byte)bits);
					bits = n = 0;
				}
			}
		if (n)
			glyphs.push_back((byte)(bits << (8 - n)));
	}
	std::vector<byte> body(6 + 15, 0);
	body.insert(body.end(), {1, (byte)font.height, (byte)count, 0});
	body.insert(body.end(), offsets.begin(), offsets.end());
	body.insert(body.end(), glyphs.begin(), glyphs.end());
	std::vector<byte> res = {'C', 'H', 'A', 'R', 0, 0, 0, 0};
	WRITE_BE_UINT32(&res[4], (uint32)(8 + body.size()));
	res.insert(res.end(), body.begin(), body.end());
	return res;
}

void drawLinesOurs(benchmark::State &state) {
	const std::unique_ptr<Graphics::BdfFont> font = BenchSupport::loadBdfFont(kFontPath);
	if (!font) {
		state.SkipWithError("cannot load the font");
		return;
	}
	QuarnTest::Harness h;
	Quarn::QuarnEngine &vm = h.createEngine(QuarnTest::Harness::record(5));
	vm._res->allocResTypeData(Quarn::rtCharset, Quarn::makeTag('C', 'H', 'A', 'R'), 2, Quarn::kResModeStatic);
	vm._numCharsets = 2;
	const std::vector<byte> charset = charsetOf(font->getFontData());
	memcpy(vm._res->createResource(Quarn::rtCharset, 1, (uint32)charset.size()), charset.data(), charset.size());
	vm._charset = new Quarn::CharsetRendererClassic(&vm); // the engine deletes it
	Quarn::CharsetRenderer &cs = *vm._charset;
	cs.setCurID(1);
	cs.setColor(1);
	const Quarn::VirtScreen &band = vm._virtscr[Quarn::kLowerBand];
	for (auto _ : state) {
		for (int line = 0; line < kLines; ++line) {
			cs._left = cs._startLeft = 2;
			cs._top = band.top + kTop;
			cs._right = kW - 1;
			cs._firstChar = true;
			for (const char *p = kLine; *p; ++p)
				cs.printChar((byte)*p, true);
		}
		benchmark::DoNotOptimize(band.pixels);
	}
	state.SetItemsProcessed(state.iterations() * kLines * 60);
}
BENCHMARK(drawLinesOurs)->Name("draw_10000_lines/ours")->Unit(benchmark::kMillisecond);

#ifdef HAVE_PEER_FREETYPE2

const BenchSupport::PeerText kPeerText = {kFontPath, kLine, kLines, kW, kH, kTop};

void drawLinesFreeType(benchmark::State &state) {
	BenchSupport::drawTextFreeType(state, kPeerText);
}
BENCHMARK(drawLinesFreeType)->Name("draw_10000_lines/peer")->Unit(benchmark::kMillisecond);

void drawLinesFreeTypeCached(benchmark::State &state) {
	BenchSupport::drawTextFreeTypeCached(state, kPeerText);
}
BENCHMARK(drawLinesFreeTypeCached)->Name("draw_10000_lines_cached/peer")->Unit(benchmark::kMillisecond);

// The same case as ours, so that the cached peer gets a ratio of its own.
BENCHMARK(drawLinesOurs)->Name("draw_10000_lines_cached/ours")->Unit(benchmark::kMillisecond);

#endif

} // namespace

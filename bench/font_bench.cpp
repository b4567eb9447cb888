// A 60-character line drawn with a BDF font (bold Helvetica 12 as pcf2bdf writes it) into a
// 1-byte surface: our drawString against FreeType loading and rendering the same file's glyphs
// and blitting them, once without a cache and once through its small-bitmap cache.
#include "graphics/surface.h"
#include "support/bdf_fixture.h"
#include "support/freetype_peer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

const char *const kLine = BenchSupport::kTextLine;
const std::string kFontPath = std::string(VANTREL_FONT_FIXTURES) + "/helvB12-ISO8859-1.bdf";
const int kW = 640, kH = 32, kTop = 8;

struct Canvas {
	Graphics::Surface s;
	Canvas() { s.create(kW, kH, Graphics::PixelFormat::createFormatCLUT8()); }
	~Canvas() { s.free(); }
};

void drawStringOurs(benchmark::State &state) {
	const std::unique_ptr<Graphics::BdfFont> font = BenchSupport::loadBdfFont(kFontPath);
	if (!font) {
		state.SkipWithError("cannot load the font");
		return;
	}
	const Common::String line(kLine);
	Canvas canvas;
	for (auto _ : state) {
		font->drawString(&canvas.s, line, 2, kTop, kW - 4, 1);
		benchmark::DoNotOptimize(canvas.s.getPixels());
	}
	state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(drawStringOurs)->Name("drawString_60_chars/ours");

#ifdef HAVE_PEER_FREETYPE2

const BenchSupport::PeerText kPeerText = {kFontPath, kLine, 1, kW, kH, kTop};

void drawStringFreeTypeUncached(benchmark::State &state) {
	BenchSupport::drawTextFreeType(state, kPeerText);
}
BENCHMARK(drawStringFreeTypeUncached)->Name("drawString_60_chars/peer");

void drawStringFreeTypeCached(benchmark::State &state) {
	BenchSupport::drawTextFreeTypeCached(state, kPeerText);
}
BENCHMARK(drawStringFreeTypeCached)->Name("drawString_60_chars_cached/peer");

// The same case as ours, so that the cached peer gets a ratio of its own.
BENCHMARK(drawStringOurs)->Name("drawString_60_chars_cached/ours");

#endif

} // namespace

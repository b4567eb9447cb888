// The Open dialog's thumbnail of a version-6 Macintosh release: a save's 160 x 100 picture
// reduced to 245 colours and dithered onto them, against ImageMagick's own quantisation of the
// same picture in this process (what "convert -colors 245" runs, with its default dithering),
// without the start of a process or any file between. The picture is the thumbnail the engine
// puts in a save of v5_play's beach after its boot. Budget: under 20 ms a thumbnail.
#include "engines/quarn/macgui/macgui_v6.h"
#include "graphics/surface.h"
#include "graphics/thumbnail.h"
#include "test/quarn/engine/resource_game.h"
#include "test/quarn/support/game_folder.h"

#include <benchmark/benchmark.h>

#ifdef HAVE_PEER_MAGICKPP
#include <Magick++.h>
#endif

#include <string>
#include <vector>

namespace {

const int kW = 160, kH = 100;

// The engine's save thumbnail of the written room, as RGB bytes; empty, with the benchmark's
// error set, when the game does not boot or the thumbnail is not 160 x 100.
std::vector<uint8_t> savedThumbnail(benchmark::State &state) {
	QuarnTest::WrittenGame game(QuarnTest::exampleDescription("v5_play.txt"), QUARN_TESTGAME_GAMES_DIR);
	if (!game.ok()) {
		state.SkipWithError(game.error().c_str());
		return {};
	}
	QuarnTest::Harness h;
	h.hashFrames = false;
	Quarn::QuarnEngine &vm = h.createEngine(game.record());
	if (h.runGame(30).getCode() != Common::kNoError) {
		state.SkipWithError("the game does not boot");
		return {};
	}
	h.system().lendScreen = true; // what a save grabs its thumbnail from
	Graphics::Surface thumb;
	if (!Graphics::createScreenThumbnail(thumb) || thumb.w != kW || thumb.h != kH) {
		const std::string error = "the thumbnail is " + std::to_string(thumb.w) + " x " + std::to_string(thumb.h);
		thumb.free();
		state.SkipWithError(error.c_str());
		return {};
	}
	std::vector<uint8_t> rgb((size_t)kW * kH * 3);
	for (int y = 0; y < kH; y++)
		for (int x = 0; x < kW; x++) {
			uint8_t *p = &rgb[((size_t)y * kW + x) * 3];
			thumb.format.colorToRGB(thumb.getPixel(x, y), p[0], p[1], p[2]);
		}
	thumb.free();
	return rgb;
}

void QuantizeOurs(benchmark::State &state) {
	const std::vector<uint8_t> rgb = savedThumbnail(state);
	if (rgb.empty())
		return;
	Graphics::Surface thumb;
	thumb.create(kW, kH, Graphics::PixelFormat::createFormatRGB565());
	for (int y = 0; y < kH; y++)
		for (int x = 0; x < kW; x++) {
			const uint8_t *p = &rgb[((size_t)y * kW + x) * 3];
			thumb.setPixel(x, y, thumb.format.RGBToColor(p[0], p[1], p[2]));
		}
	for (auto _ : state) {
		byte palette[3 * 256] = {};
		Quarn::MacV6Gui::thumbnailColours(thumb, 0, kH, palette);
		Graphics::Surface *out = thumb.convertTo(Graphics::PixelFormat::createFormatCLUT8(), nullptr, 256, palette, 256,
		                                         Graphics::kDitherFloyd);
		benchmark::DoNotOptimize(out->getPixels());
		out->free();
		delete out;
	}
	thumb.free();
}

#ifdef HAVE_PEER_MAGICKPP
void QuantizePeer(benchmark::State &state) {
	const std::vector<uint8_t> rgb = savedThumbnail(state);
	if (rgb.empty())
		return;
	Magick::InitializeMagick(nullptr);
	// One thread, as ours runs; OpenMP's start-up on so small a picture would only slow it.
	Magick::ResourceLimits::thread(1);
	const Magick::Image source(kW, kH, "RGB", Magick::CharPixel, rgb.data());
	for (auto _ : state) {
		Magick::Image image(source);
		image.quantizeColors(245);
		image.quantizeDither(true);
		image.quantizeDitherMethod(Magick::RiemersmaDitherMethod); // convert's default
		image.quantize();
		benchmark::DoNotOptimize(image.getConstPixels(0, 0, kW, kH));
	}
}
BENCHMARK(QuantizePeer)->Name("mac_thumbnail_245_colours/peer")->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(QuantizeOurs)->Name("mac_thumbnail_245_colours/ours")->Unit(benchmark::kMillisecond);

} // namespace

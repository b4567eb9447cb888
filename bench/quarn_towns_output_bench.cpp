// The FM-Towns output of a whole frame: both layers (a 512-wide 16-bit picture under an 8-bit
// text layer, scrolled) composed to the RGB555 screen by TownsScreen::updateOutputBuffer,
// against SDL_ConvertPixels turning a 320 x 200 frame of 32-bit pixels into RGB555.
#include "engines/quarn/gfx/towns_screen.h"
#include "engines/quarn/quarn.h"
#include "script_rig.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#ifdef HAVE_PEER_SDL2
#include <SDL.h>
#endif

namespace {

const int kW = 320, kH = 200;
const Graphics::PixelFormat kRGB555(2, 5, 5, 5, 0, 10, 5, 0, 0);

void BM_TownsOutput(benchmark::State &state) {
	QuarnTest::ScriptRig rig(5, 0, Quarn::GID_MONKEY, Common::kPlatformFMTowns);
	QuarnTest::HeadlessSystem &sys = rig.harness().system();
	Quarn::QuarnEngine &vm = rig.vm();
	sys.initSize(kW, kH, &kRGB555);
	sys.lendScreen = true;
	vm._outputPixelFormat = kRGB555;
	vm.towns_setupLayers();
	Quarn::TownsScreen &screen = *vm._townsScreen;
	Quarn::TownsScreenLayer &picture = *screen.layer(0), &text = *screen.layer(1);
	for (int y = 0; y < picture.height; ++y)
		for (int x = 0; x < picture.width; ++x) {
			const uint16 v = (uint16)((x * 31 + y * 7) & 0x7FFF);
			memcpy(picture.pixels + y * picture.pitch + 2 * x, &v, 2);
		}
	// Text over a tenth of the screen.
	for (int y = 150; y < 170; ++y)
		memset(text.pixels + y * text.pitch, 0x0F, kW);
	screen.scrollLayerStep(0, 8, 0, kH, false);
	for (auto _ : state) {
		screen.addDirtyRect(0, 0, kW, kH);
		screen.updateOutputBuffer();
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_TownsOutput)->Name("towns_output_vs_sdl_convert_rgb555/ours");

#ifdef HAVE_PEER_SDL2
void BM_SDLConvert(benchmark::State &state) {
	std::vector<uint32> src((size_t)kW * kH);
	for (size_t i = 0; i < src.size(); ++i)
		src[i] = (uint32)(i * 2654435761u);
	std::vector<uint16> dst((size_t)kW * kH);
	for (auto _ : state) {
		SDL_ConvertPixels(kW, kH, SDL_PIXELFORMAT_ARGB8888, src.data(), kW * 4, SDL_PIXELFORMAT_RGB555, dst.data(),
		                  kW * 2);
		benchmark::DoNotOptimize(dst.data());
	}
	state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_SDLConvert)->Name("towns_output_vs_sdl_convert_rgb555/peer");
#endif

} // namespace

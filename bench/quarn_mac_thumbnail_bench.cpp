// The Open dialog's thumbnail of a version-6 Macintosh release: a 160 x 100 save picture
// reduced to 245 colours and dithered onto them, against ImageMagick reducing the same
// picture with "convert -colors 245" (which also dithers).
#include "engines/quarn/macgui/macgui_v6.h"
#include "graphics/surface.h"
#include "support/temp_folders.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

const int kW = 160, kH = 100;

// A picture like a game screen: smooth gradients with a few hundred colours and some noise.
std::vector<uint8_t> picture() {
	std::vector<uint8_t> rgb((size_t)kW * kH * 3);
	std::mt19937 rng(3);
	for (int y = 0; y < kH; y++)
		for (int x = 0; x < kW; x++) {
			uint8_t *p = &rgb[((size_t)y * kW + x) * 3];
			p[0] = (uint8_t)(x * 255 / kW + rng() % 8);
			p[1] = (uint8_t)(y * 255 / kH + rng() % 8);
			p[2] = (uint8_t)((x + y) * 2 + rng() % 8);
		}
	return rgb;
}

void QuantizeOurs(benchmark::State &state) {
	const std::vector<uint8_t> rgb = picture();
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

void QuantizePeer(benchmark::State &state) {
	const std::string dir = (std::filesystem::temp_directory_path() / "vantrel-thumb-bench").string();
	std::filesystem::create_directories(dir);
	BenchSupport::removeAtExit(dir);
	const std::string in = dir + "/thumb.rgb";
	const std::vector<uint8_t> rgb = picture();
	FILE *f = fopen(in.c_str(), "wb");
	if (!f || fwrite(rgb.data(), 1, rgb.size(), f) != rgb.size()) {
		if (f)
			fclose(f);
		state.SkipWithError("cannot write the picture");
		return;
	}
	fclose(f);
	const std::string cmd =
	    "convert -size 160x100 -depth 8 'rgb:" + in + "' -colors 245 'ppm:" + dir + "/out.ppm' 2>/dev/null";
	if (system(cmd.c_str()) != 0) {
		state.SkipWithError("ImageMagick's convert is not there");
		return;
	}
	for (auto _ : state)
		benchmark::DoNotOptimize(system(cmd.c_str()));
}

BENCHMARK(QuantizeOurs)->Name("mac_thumbnail_245_colours/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(QuantizePeer)->Name("mac_thumbnail_245_colours/peer")->Unit(benchmark::kMillisecond);

} // namespace

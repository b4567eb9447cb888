// The Macintosh smoothing of a whole 320 x 200 frame to 640 x 400 against our AdvMame 2x scaler
// (the same Scale2x rule) on the same 8-bit frame.
#include "engines/quarn/gfx/screen.h"
#include "graphics/scaler/advmame.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int kW = 320, kH = 200;

// Blocky art: runs of colour with diagonal edges, as room pictures have.
std::vector<byte> frame(int pad) {
	std::vector<byte> f((size_t)(kW + 2 * pad) * (kH + 2 * pad), 0);
	for (int y = 0; y < kH; ++y)
		for (int x = 0; x < kW; ++x)
			f[(size_t)(y + pad) * (kW + 2 * pad) + x + pad] = (byte)(((x + y) / 7 + (x / 23) * 3) & 15);
	return f;
}

void BM_MacSmoothing(benchmark::State &state) {
	const std::vector<byte> src = frame(0);
	std::vector<byte> dst((size_t)4 * kW * kH);
	for (auto _ : state) {
		Quarn::macSmoothRect(src.data(), kW, kW, kH, dst.data(), 2 * kW, 0, 0, kW, kH);
		benchmark::DoNotOptimize(dst.data());
	}
	state.SetItemsProcessed(state.iterations() * kW * kH);
}

void BM_AdvMame2x(benchmark::State &state) {
	// The kernel reads one row and one pixel around the frame; its source starts a row above.
	const int pitch = kW + 2;
	const std::vector<byte> src = frame(1);
	std::vector<byte> dst((size_t)4 * kW * kH);
	for (auto _ : state) {
		scale2x(dst.data(), 2 * kW, src.data() + 1, pitch, 1, kW, kH);
		benchmark::DoNotOptimize(dst.data());
	}
	state.SetItemsProcessed(state.iterations() * kW * kH);
}

} // namespace

BENCHMARK(BM_MacSmoothing)->Name("mac_smoothing_vs_advmame2x/ours");
BENCHMARK(BM_AdvMame2x)->Name("mac_smoothing_vs_advmame2x/peer");

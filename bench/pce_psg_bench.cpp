// 60 s at 44100 Hz of the PC-Engine's wave generator with all six channels on, each with its
// own waveform, pitch and balance, the pitches changing every tick as the player's sequencer
// does. No peer emulates the chip in Debian; the figure is how many times faster than real
// time one core renders it.
#include "engines/quarn/players/player_pce.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int kRate = 44100;
const int kSeconds = 60;
const int kFramesPerTick = 731;

void pcePsg(benchmark::State &state) {
	Quarn::PcePsg psg(3579545.0, kRate);
	for (int ch = 0; ch < 6; ++ch) {
		psg.write(0, ch);
		psg.write(5, 0xED - ch);
		psg.write(4, 0x40);
		psg.write(4, 0);
		for (int i = 0; i < 32; ++i)
			psg.write(6, (i * (ch + 3)) & 0x1F);
		psg.write(4, 0x98 + ch);
	}
	std::vector<int16> buffer(2 * kFramesPerTick);
	const int ticks = kSeconds * kRate / kFramesPerTick;
	for (auto _ : state) {
		for (int t = 0; t < ticks; ++t) {
			for (int ch = 0; ch < 6; ++ch) {
				const int period = 100 + ((t * 7 + ch * 131) % 2000);
				psg.write(0, ch);
				psg.write(2, period & 0xFF);
				psg.write(3, period >> 8);
			}
			psg.render(buffer.data(), kFramesPerTick);
		}
		benchmark::DoNotOptimize(buffer.data());
	}
	state.counters["x_real_time"] =
	    benchmark::Counter(double(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(pcePsg)->Name("PCE_PSG_60s_six_channels/ours")->Unit(benchmark::kMillisecond);

} // namespace

// 60 s at 44100 Hz of the Apple II speaker's square waves as the player's wave routine makes
// them: half periods of 1292 - 5i and 1287 - 5i CPU cycles, the interval i changing every
// hundred periods, turned into samples by the player's converter. No peer in Debian; the
// figure is how many times faster than real time one core renders it.
#include "engines/quarn/players/player_appleII.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int kRate = 44100;
const int kSeconds = 60;
const double kCyclesPerSecond = 1020484.5;

void appleIISpeaker(benchmark::State &state) {
	Quarn::SampleConverter converter;
	converter.setRate(kRate);
	std::vector<int16> out(4096);
	for (auto _ : state) {
		converter.reset();
		double cycles = 0;
		bool level = false;
		for (int period = 0; cycles < kSeconds * kCyclesPerSecond; ++period) {
			const int interval = 20 + (period / 100) % 200;
			converter.addCycles(level, 1292 - 5 * interval);
			level = !level;
			converter.addCycles(level, 1287 - 5 * interval);
			level = !level;
			cycles += 2579 - 10 * interval;
			while (converter.available() >= (int)out.size())
				converter.take(out.data(), (int)out.size());
		}
		benchmark::DoNotOptimize(out.data());
	}
	state.counters["x_real_time"] =
	    benchmark::Counter(double(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(appleIISpeaker)->Name("AppleII_speaker_60s/ours")->Unit(benchmark::kMillisecond);

} // namespace

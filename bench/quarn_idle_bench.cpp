// Game steps per second of an idle engine on the harness's clock, which moves only while the
// engine waits: the cost of the frame loop itself, against which later work can be measured.
#include "harness.h"

#include <benchmark/benchmark.h>

namespace {

void idleFrames(benchmark::State &state, int version, int heversion) {
	const int kFrames = 1000;
	QuarnTest::Harness h;
	Quarn::QuarnEngine &vm = h.createEngine(QuarnTest::Harness::record(version, heversion));
	vm._currentRoom = 1; // the whole room path of the step runs
	h.hashFrames = false;
	for (auto _ : state)
		h.runFrames(kFrames);
	state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
	state.counters["frames_per_second"] =
	    benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}

void idleV5(benchmark::State &state) {
	idleFrames(state, 5, 0);
}
BENCHMARK(idleV5)->Name("quarn_idle_1000_frames/v5")->Unit(benchmark::kMillisecond);

void idleV2(benchmark::State &state) {
	idleFrames(state, 2, 0);
}
BENCHMARK(idleV2)->Name("quarn_idle_1000_frames/v2")->Unit(benchmark::kMillisecond);

void idleHE70(benchmark::State &state) {
	idleFrames(state, 6, 70);
}
BENCHMARK(idleHE70)->Name("quarn_idle_1000_frames/he70")->Unit(benchmark::kMillisecond);

} // namespace

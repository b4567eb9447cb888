#ifndef BENCH_SUPPORT_GME_PEER_H
#define BENCH_SUPPORT_GME_PEER_H

// libgme, the peer of the sound-chip benchmarks: renders a music file's first track.

#ifdef HAVE_PEER_LIBGME
#include <benchmark/benchmark.h>
#include <gme/gme.h>

#include <vector>

namespace BenchSupport {

// Each iteration opens the file and renders seconds of it at rate, one second at a time;
// ignoreSilence keeps libgme from ending a track it finds quiet.
inline void renderWithLibgme(benchmark::State &state, const void *file, long size, int rate, int seconds,
                             bool ignoreSilence = false) {
	// libgme renders stereo.
	std::vector<short> buf(2 * (size_t)rate);
	for (auto _ : state) {
		Music_Emu *emu = nullptr;
		gme_open_data(file, size, &emu, rate);
		if (ignoreSilence)
			gme_ignore_silence(emu, 1);
		gme_start_track(emu, 0);
		for (int s = 0; s < seconds; ++s)
			gme_play(emu, (int)buf.size(), buf.data());
		gme_delete(emu);
		benchmark::DoNotOptimize(buf.data());
	}
	state.counters["x_realtime"] = benchmark::Counter(seconds * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace BenchSupport

#endif

#endif

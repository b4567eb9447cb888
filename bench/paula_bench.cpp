// 60 s at 44100 Hz of Paula's four voices playing a looped 32-byte wave, each voice taking a new
// note every six ticks of 50 Hz, against libxmp (nearest-neighbour, no filter) playing a 4-channel
// ProTracker module of the same notes at the same density.
#include "audio/mods/paula.h"
#include "support/audio/chip_system.h"
#include "support/audio/protracker_module.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#ifdef HAVE_PEER_LIBXMP
#include "support/xmp_peer.h"
#endif

namespace {

const int kRate = 44100;
const int kSeconds = 60;
const int kPatterns = 8; // 8 x 64 rows of 6 ticks at 50 Hz: 61.4 s
const int kTicksPerRow = 6;

const std::string &wave() {
	static const std::string w = std::string(16, (char)64) + std::string(16, (char)-64);
	return w;
}

// The note of a voice on a row of the song: periods of three octaves.
uint16 period(int row, int voice) {
	static const uint16 periods[] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
	                                 428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
	                                 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
	return periods[(row * 7 + voice * 5) % 36];
}

class SongPaula : public Audio::Paula {
public:
	explicit SongPaula(FilterMode mode = kFilterModeNone, bool led = false) : Paula(true, kRate, kRate / 50, mode) {
		setAudioFilter(led);
		const int8 *data = (const int8 *)wave().data();
		for (byte v = 0; v < 4; ++v) {
			setChannelData(v, data, data, (uint32)wave().size(), (uint32)wave().size());
			setChannelVolume(v, 64);
		}
		startPlay();
	}

protected:
	void interrupt() override {
		if (_tick % kTicksPerRow == 0)
			for (byte v = 0; v < 4; ++v)
				setChannelPeriod(v, (int16)period(_tick / kTicksPerRow, v));
		++_tick;
	}

private:
	int _tick = 0;
};

void oursPaula(benchmark::State &state) {
	TestSupport::ChipSystem sys(kRate);
	std::vector<int16> buffer(kRate / 10 * 2);
	for (auto _ : state) {
		SongPaula paula;
		for (int part = 0; part < kSeconds * 10; ++part)
			paula.readBuffer(buffer.data(), (int)buffer.size());
		benchmark::DoNotOptimize(buffer.data());
	}
	state.counters["x_real_time"] =
	    benchmark::Counter(double(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(oursPaula)->Name("Paula_60s_four_voices/ours")->Unit(benchmark::kMillisecond);

// The same song through the A1200 filter with the LED on, as a song that switches it on plays.
void oursPaulaA1200Led(benchmark::State &state) {
	TestSupport::ChipSystem sys(kRate);
	std::vector<int16> buffer(kRate / 10 * 2);
	for (auto _ : state) {
		SongPaula paula(Audio::Paula::kFilterModeA1200, true);
		for (int part = 0; part < kSeconds * 10; ++part)
			paula.readBuffer(buffer.data(), (int)buffer.size());
		benchmark::DoNotOptimize(buffer.data());
	}
	state.counters["x_real_time"] =
	    benchmark::Counter(double(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(oursPaulaA1200Led)->Name("Paula_60s_four_voices/ours_a1200_led")->Unit(benchmark::kMillisecond);

#ifdef HAVE_PEER_LIBXMP
void peerXmp(benchmark::State &state) {
	const std::string module = TestSupport::protrackerModule(wave(), kPatterns, period);
	std::vector<int16> buffer(kRate / 10 * 2);
	for (auto _ : state) {
		if (!BenchSupport::renderWithXmp(module, kRate, kSeconds * 10, buffer)) {
			state.SkipWithError("libxmp refused the module");
			return;
		}
		benchmark::DoNotOptimize(buffer.data());
	}
	state.counters["x_real_time"] =
	    benchmark::Counter(double(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(peerXmp)->Name("Paula_60s_four_voices/peer")->Unit(benchmark::kMillisecond);
#endif

} // namespace

// 60 s at 44100 Hz of Paula's four voices playing a looped 32-byte wave, each voice taking a new
// note every six ticks of 50 Hz, against libxmp (nearest-neighbour, no filter) playing a 4-channel
// ProTracker module of the same notes at the same density; and the TFMX player on a module of
// those notes, one pattern a voice with a note every six ticks of its 49.5 Hz (tempo 125). A
// song switches the LED filter on, so the TFMX player pays for the A1200's filter, which the
// peer does not run.
#include "audio/mods/paula.h"
#include "audio/mods/tfmx.h"
#include "common/memstream.h"
#include "support/audio/chip_system.h"
#include "support/audio/protracker_module.h"
#include "support/audio/tfmx_module.h"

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

// The same song as TFMX notes 12 to 47 (periods 856 to 113) of a macro that plays the wave.
std::string tfmxSong() {
	using TestSupport::cmd;
	TestSupport::TfmxModule w;
	w.step({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
	for (int v = 0; v < 4; ++v) {
		std::vector<TestSupport::TfmxModule::Entry> pattern;
		for (int row = 0; row < kPatterns * 64; ++row)
			pattern.push_back(cmd((byte)(0x80 | (12 + (row * 7 + v * 5) % 36)), 0, (byte)v, kTicksPerRow - 1));
		pattern.push_back(cmd(0xF0, 0, 0, 0));
		w.patterns.push_back(pattern);
	}
	w.macros = {{cmd(0x02, 0, 0, 32), cmd(0x03, 0, 0, 16), cmd(0x08, 0, 0, 0), cmd(0x0E, 0, 0, 64), cmd(0x01, 0, 0, 0),
	             cmd(0x04, 0, 0xFF, 0xFF)}};
	return w.bytes();
}

void oursTfmx(benchmark::State &state) {
	TestSupport::ChipSystem sys(kRate);
	const std::string module = tfmxSong();
	const std::string samples = std::string(32, '\0') + wave();
	std::vector<int16> buffer(kRate / 10 * 2);
	for (auto _ : state) {
		Audio::Tfmx player(kRate, true);
		Common::MemoryReadStream m((const byte *)module.data(), (uint32)module.size());
		Common::MemoryReadStream s((const byte *)samples.data(), (uint32)samples.size());
		if (!player.load(m, s)) {
			state.SkipWithError("the TFMX module was refused");
			return;
		}
		player.doSong(0);
		for (int part = 0; part < kSeconds * 10; ++part)
			player.readBuffer(buffer.data(), (int)buffer.size());
		benchmark::DoNotOptimize(buffer.data());
		// 709379 / 14323 ticks a second: a song that stopped early would flatter the figure.
		if (!player.playing() || player.getTicks() < kSeconds * 49) {
			state.SkipWithError("the TFMX song stopped early");
			return;
		}
	}
	state.counters["x_real_time"] =
	    benchmark::Counter(double(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(oursTfmx)->Name("Tfmx_60s_four_voices/ours")->Unit(benchmark::kMillisecond);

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
// The same peer run against the TFMX player.
BENCHMARK(peerXmp)->Name("Tfmx_60s_four_voices/peer")->Unit(benchmark::kMillisecond);
#endif

} // namespace

// The HE mixer's frame service with its eight channels busy: seven samples that have not
// drained and a spooled song whose stream the audio thread has emptied down to one chunk, so
// that each frame refills it with 8192 bytes from the song's file.
#include "audio/audiostream.h"
#include "common/memstream.h"
#include "common/system.h"
#include "engines/quarn/he/mixer_he.h"
#include "engines/quarn/resource/resource.h"
#include "harness.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

void serviceBusyChannels(benchmark::State &state) {
	QuarnTest::Harness h;
	Quarn::QuarnEngine &vm = h.createEngine(QuarnTest::Harness::record(6, 60));
	vm._res->allocResTypeData(Quarn::rtSound, 0, 16, Quarn::kResModeDynamic);
	// As the index reader of the HE games makes it.
	vm._res->allocResTypeData(Quarn::rtSpoolBuffer, 0, 9, Quarn::kResModeStatic);
	const int kSampleBytes = 1 << 20;
	for (int n = 1; n <= 7; ++n) {
		byte *p = vm._res->createResource(Quarn::rtSound, n, 40 + kSampleBytes);
		memcpy(p, "DIGI", 4);
		memset(p + 40, 128 + n, kSampleBytes);
	}
	int reports = 0;
	Quarn::HEMixer mixer(g_system->getMixer(), &vm, [&](int, int, bool) { ++reports; });
	for (int c = 0; c < 7; ++c)
		mixer.startChannel(c, Quarn::rtSound, c + 1, 40, kSampleBytes, 11025, 255, c, Quarn::HEMixer::kFlagActive);
	const std::vector<byte> song(16 << 20, 0x90);
	Common::MemoryReadStream file(song.data(), (uint32)song.size());
	auto startSong = [&] {
		file.seek(0);
		mixer.startSpoolingChannel(7, 100, &file, (int)song.size(), 11025, 255, 7, Quarn::HEMixer::kFlagActive);
		mixer.serviceChannels();
	};
	startSong();
	std::vector<int16> drained(Quarn::HEMixer::kSpoolChunk);
	int64 refills = 0;
	for (auto _ : state) {
		state.PauseTiming();
		// What the audio thread plays of the song in the frames one chunk lasts.
		Audio::QueuingAudioStream *stream = mixer.channel(7).stream;
		if (!stream || (mixer.channel(7).flags & Quarn::HEMixer::kFlagLastPart))
			startSong();
		else
			stream->readBuffer(drained.data(), (int)drained.size());
		const int before = mixer.channel(7).filePosition;
		state.ResumeTiming();
		mixer.serviceChannels();
		benchmark::DoNotOptimize(mixer.channel(7).filePosition);
		refills += mixer.channel(7).filePosition != before;
	}
	state.counters["refills_per_frame"] = benchmark::Counter((double)refills / (double)state.iterations());
	benchmark::DoNotOptimize(reports);
}
BENCHMARK(serviceBusyChannels)->Name("quarn_he_mixer/service_eight_busy_and_a_refill")->Unit(benchmark::kMicrosecond);

} // namespace

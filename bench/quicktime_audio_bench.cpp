// The mixer callback with one QuickTime sound channel playing, against the same callback with
// a raw stream over the same samples. Both loop 10 s of 44100 Hz stereo 16-bit sound; the
// movie holds it in chunks of half a second, so some callbacks read and queue a chunk and
// one in each pass rewinds. "worst_us" is the slowest callback measured in the thread's own CPU
// time, so that the other work of a busy machine does not count.
#include "audio/audiostream.h"
#include "audio/decoders/quicktime.h"
#include "audio/decoders/raw.h"
#include "audio/mixer.h"
#include "common/memstream.h"
#include "common/system.h"
#include "support/test_system.h"
#include "test/audio/decoders/quicktime_movie.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

const uint32 kRate = 44100;
const uint kBufFrames = 1024;

void installSystem() {
	static TestSupport::TestSystem system;
	if (!g_system)
		g_system = &system;
}

const QtMovie::Track &track() {
	static const QtMovie::Track t = QtMovie::pcmTrack("twos", 2, 16, kRate, std::vector<uint32_t>(20, kRate / 2));
	return t;
}

Common::SeekableReadStream *memory(const std::string &bytes) {
	byte *copy = (byte *)malloc(bytes.size());
	memcpy(copy, bytes.data(), bytes.size());
	return new Common::MemoryReadStream(copy, (uint32)bytes.size(), DisposeAfterUse::YES);
}

Audio::AudioStream *quickTimeStream() {
	QtMovie::Movie m;
	m.timeScale = 600;
	m.tracks = {track()};
	static const std::string bytes = m.build();
	return Audio::makeLoopingAudioStream(Audio::makeQuickTimeStream(memory(bytes), DisposeAfterUse::YES), 0);
}

Audio::AudioStream *rawStream() {
	std::string pcm;
	for (const std::string &c : track().chunks)
		pcm += c;
	return Audio::makeLoopingAudioStream(
	    Audio::makeRawStream(memory(pcm), (int)kRate, Audio::kRaw16Bits | Audio::kRawStereo, DisposeAfterUse::YES), 0);
}

double threadMicros() {
	timespec t;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

void mixOneChannel(benchmark::State &state, Audio::AudioStream *stream) {
	Audio::MixerImpl mixer(kRate, true, kBufFrames, 2, true);
	mixer.setReady(true);
	Audio::SoundHandle h;
	mixer.playStream(Audio::Mixer::kMusicSoundType, &h, stream, -1, 255, 0, DisposeAfterUse::YES, false, false);
	std::vector<int16> out(2 * kBufFrames);
	double worst = 0;
	for (auto _ : state) {
		const double start = threadMicros();
		mixer.mixCallback((byte *)out.data(), (uint)(out.size() * 2));
		const double us = threadMicros() - start;
		if (us > worst)
			worst = us;
		benchmark::DoNotOptimize(out.data());
	}
	state.counters["worst_us"] = worst;
}

void BM_QuickTime(benchmark::State &state) {
	installSystem();
	mixOneChannel(state, quickTimeStream());
}
BENCHMARK(BM_QuickTime)->Name("mixer_one_channel_1024_frames/quicktime")->Unit(benchmark::kMicrosecond);

void BM_Raw(benchmark::State &state) {
	installSystem();
	mixOneChannel(state, rawStream());
}
BENCHMARK(BM_Raw)->Name("mixer_one_channel_1024_frames/raw_stream")->Unit(benchmark::kMicrosecond);

} // namespace

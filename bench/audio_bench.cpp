// The rate converter against libsamplerate's linear converter, and one full mixer callback.
#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "audio/rate.h"
#include "common/system.h"
#include "support/test_system.h"

#include <benchmark/benchmark.h>

#ifdef HAVE_PEER_SAMPLERATE
#include <samplerate.h>
#endif

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

const int kFrames = 4096; // output frames per converter call

// The same seed gives the same samples, so both converters read identical input.
std::vector<int16> noise(size_t n, unsigned seed) {
	std::mt19937 rng(seed);
	std::vector<int16> v(n);
	for (int16 &s : v)
		s = (int16)(uint16)(rng() >> 8);
	return v;
}

// An endless stream that replays a block of noise.
class EndlessStream : public Audio::AudioStream {
public:
	EndlessStream(int rate, bool stereo, unsigned seed) : _data(noise(8192, seed)), _rate(rate), _stereo(stereo) {}

	// Copies runs up to the block's end and wraps, so the request is always met in full: at
	// position 8000, 512 samples are copied as 192 and 320, leaving the position at 320.
	int readBuffer(int16 *buffer, const int numSamples) override {
		int done = 0;
		while (done < numSamples) {
			const int n = std::min(numSamples - done, (int)(_data.size() - _pos));
			memcpy(buffer + done, _data.data() + _pos, (size_t)n * 2);
			done += n;
			_pos = (_pos + (size_t)n) % _data.size();
		}
		return done;
	}
	bool isStereo() const override { return _stereo; }
	int getRate() const override { return _rate; }
	// Never ending keeps a mixer channel busy for as long as the benchmark runs.
	bool endOfData() const override { return false; }

private:
	std::vector<int16> _data;
	size_t _pos = 0;
	int _rate;
	bool _stereo;
};

// The mixer's mutexes need a system object; nothing else of it is used here.
void installSystem() {
	// Static, since g_system keeps pointing at it after the return; a system already installed is
	// left alone.
	static TestSupport::TestSystem system;
	if (!g_system)
		g_system = &system;
}

void convertOurs(benchmark::State &state, uint32 inRate, uint32 outRate) {
	EndlessStream stream((int)inRate, true, 1);
	// Made once, so the converter's state carries over from call to call as in continuous
	// playback, and its construction is not timed.
	std::unique_ptr<Audio::RateConverter> conv(Audio::makeRateConverter(inRate, outRate, true, true));
	std::vector<int16> out(2 * kFrames);
	for (auto _ : state) {
		// The converter adds to what the buffer holds; without clearing, the passes would pile up
		// until the samples clamp.
		memset(out.data(), 0, out.size() * 2);
		conv->flow(stream, (byte *)out.data(), 2, kFrames, 256, 256, Audio::MIX_CLAMPED_ADD);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * kFrames);
}

#ifdef HAVE_PEER_SAMPLERATE
// The same work for libsamplerate: 16-bit frames in, converted, added into a 16-bit buffer.
void convertPeer(benchmark::State &state, uint32 inRate, uint32 outRate) {
	EndlessStream stream((int)inRate, true, 1);
	int err = 0;
	SRC_STATE *src = src_new(SRC_LINEAR, 2, &err);
	const double ratio = (double)outRate / inRate;
	// Enough input for one buffer plus two spare frames: 4096 / 2 + 2 = 2050 from 22050 to 44100,
	// and 3763 + 2 = 3765 from 44100 to 48000.
	const int inFrames = (int)(kFrames / ratio) + 2;
	std::vector<int16> in(2 * (size_t)inFrames);
	std::vector<float> fin(in.size()), fout(2 * kFrames);
	std::vector<int16> converted(2 * kFrames), out(2 * kFrames);
	for (auto _ : state) {
		memset(out.data(), 0, out.size() * 2);
		long made = 0;
		// One src_process call may make fewer frames than asked, so it is repeated with fresh
		// input, each result going behind the last; the offset is 2 * made because the floats are
		// interleaved stereo.
		while (made < kFrames) {
			stream.readBuffer(in.data(), (int)in.size());
			src_short_to_float_array(in.data(), fin.data(), (int)in.size());
			SRC_DATA data = {};
			data.data_in = fin.data();
			data.input_frames = inFrames;
			data.data_out = fout.data() + 2 * made;
			data.output_frames = kFrames - made;
			data.src_ratio = ratio;
			src_process(src, &data);
			made += data.output_frames_gen;
		}
		src_float_to_short_array(fout.data(), converted.data(), 2 * kFrames);
		for (size_t i = 0; i < out.size(); ++i) {
			// Added in 32 bits and clamped, the counterpart of MIX_CLAMPED_ADD in our run. The
			// buffer was just zeroed, so the sum is simply the converted sample; the step keeps
			// the work of both sides alike.
			const int32 sum = out[i] + converted[i];
			out[i] = (int16)(sum > 32767 ? 32767 : sum < -32768 ? -32768 : sum);
		}
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * kFrames);
	src_delete(src);
}
#endif

void BM_Up_Ours(benchmark::State &state) {
	convertOurs(state, 22050, 44100);
}
void BM_Interp_Ours(benchmark::State &state) {
	convertOurs(state, 44100, 48000);
}
BENCHMARK(BM_Up_Ours)->Name("rate_22050_to_44100_stereo/ours");
BENCHMARK(BM_Interp_Ours)->Name("rate_44100_to_48000_stereo/ours");
#ifdef HAVE_PEER_SAMPLERATE
void BM_Up_Peer(benchmark::State &state) {
	convertPeer(state, 22050, 44100);
}
void BM_Interp_Peer(benchmark::State &state) {
	convertPeer(state, 44100, 48000);
}
BENCHMARK(BM_Up_Peer)->Name("rate_22050_to_44100_stereo/peer");
BENCHMARK(BM_Interp_Peer)->Name("rate_44100_to_48000_stereo/peer");
#endif

// One device buffer of 1024 frames with all 32 channels busy, at assorted rates, layouts and
// volumes. "realtime" is how many times faster than the buffer plays the callback runs.
void BM_MixerCallback(benchmark::State &state) {
	// Has to come first, as the mixer's mutexes come from the system object.
	installSystem();
	const uint32 kOutRate = 44100;
	const uint kBufFrames = 1024;
	Audio::MixerImpl mixer(kOutRate, true, kBufFrames, 2, true);
	mixer.setReady(true);
	const int rates[] = {11025, 22050, 44100, 48000, 8000, 32000, 22000, 88200};
	// Rates repeat every eight channels and the layout flips every eight, so each rate occurs in
	// mono and in stereo. Every third channel has volume 255 and the others 100 + i, which is 131
	// for channel 31; balances run from -60 to 60 in steps of 30.
	for (int i = 0; i < Audio::MixerImpl::kNumChannels; ++i) {
		Audio::SoundHandle h;
		mixer.playStream(
		    (Audio::Mixer::SoundType)(i % 4), &h, new EndlessStream(rates[i % 8], (i / 8) % 2 == 1, (unsigned)i), -1,
		    (byte)(i % 3 == 0 ? 255 : 100 + i), (int8)((i % 5) * 30 - 60), DisposeAfterUse::YES, false, i % 7 == 0);
	}
	std::vector<int16> out(2 * kBufFrames);
	for (auto _ : state) {
		mixer.mixCallback((byte *)out.data(), (uint)(out.size() * 2));
		benchmark::DoNotOptimize(out.data());
	}
	// 1024 / 44100 is about 23.2 ms of sound a pass, so a callback taking 0.232 ms reads as 100.
	const double playSeconds = (double)kBufFrames / kOutRate;
	state.counters["realtime"] =
	    benchmark::Counter(playSeconds * (double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixerCallback)->Name("mixer_32_channels_1024_frames")->Unit(benchmark::kMicrosecond);

} // namespace

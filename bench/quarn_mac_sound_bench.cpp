// The Macintosh sound core, 60 s at 44100 Hz: four looped sampled channels at 22254.5 Hz through
// the low-level driver and the output stream with interpolation, against libsamplerate's linear
// converter on the same four channels mixed by a plain summing loop. And a song of the
// Macintosh Indiana Jones on each synthesizer, in multiples of real time.
#include "common/config-manager.h"
#include "common/mutex.h"
#include "engines/quarn/players/mac_audio_stream.h"
#include "engines/quarn/players/mac_indy3.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "harness.h"

#include <benchmark/benchmark.h>

#ifdef HAVE_PEER_SAMPLERATE
#include <samplerate.h>
#endif

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Drv = Quarn::MacLowLevelPCMDriver;

// Renders a minute of sound per pass in small blocks and reports how much faster than real time
// each path runs. The driver and the converter draw on the same generated loops, so both resample
// equal input; the song benchmark instead writes a sound resource by hand and lets the engine's
// player read it.
const int kRate = 44100;
const int kSeconds = 60;
const int kBlock = 512;
// Fixed point with 16 fraction bits, as BM_Peer's division by 65536.0 shows, so it can't be used
// as plain hertz.
const uint32 kMacRate = Quarn::MacSoundDriver::kMacRate;
const int kChannels = 4;
const int kLoopLen = 2000;

// Four looped sines of different periods, unsigned 8-bit.
std::vector<std::vector<byte>> voices() {
	std::vector<std::vector<byte>> v(kChannels, std::vector<byte>(kLoopLen));
	// Channel c makes (c + 1) * 5 whole cycles in 2000 samples: 5 for the first, 20 for the last.
	// Whole cycles let the loop's end meet its start without a click, and an amplitude of 100
	// about 128 stays within 28 to 228, so the cast never wraps.
	for (int c = 0; c < kChannels; ++c)
		for (int i = 0; i < kLoopLen; ++i)
			v[c][i] = (byte)(128 + std::lround(100 * std::sin(2 * M_PI * i * (c + 1) * 5 / kLoopLen)));
	return v;
}

// The driver alone behind the stream, serving the music type.
struct Client : Quarn::VblTaskClientDriver {
	explicit Client(Drv &d) : drv(d) {}
	void onVblTick() override {}
	void generateData(int8 *dst, uint32 len, Audio::Mixer::SoundType type, bool expandStereo) const override {
		// Clears the block first, so that nothing left from an earlier one can sound.
		memset(dst, 0, len);
		drv.feed(dst, len, type, expandStereo);
	}
	const Quarn::MacSoundDriver::Status &getDriverStatus(Audio::Mixer::SoundType type) const override {
		return drv.getStatus(type);
	}
	// Only borrowed: the driver must outlive the client, as the order of the locals in BM_Ours
	// ensures.
	Drv &drv;
};

void BM_Ours(benchmark::State &state) {
	QuarnTest::Harness h;
	const auto v = voices();
	std::vector<int16> out(kBlock);
	for (auto _ : state) {
		Common::Mutex mutex;
		Drv drv(mutex, kMacRate, true);
		Client client(drv);
		Quarn::MacPlayerAudioStream stream(&client, kRate, false, true, true);
		stream.initBuffers(1024);
		stream.addVolumeGroup(Audio::Mixer::kMusicSoundType);
		for (int c = 0; c < kChannels; ++c) {
			Drv::PCMSound s;
			// Each sound gets its own copy of the loop, so v serves every pass unchanged.
			s.data = std::make_shared<std::vector<byte>>(v[c]);
			s.len = kLoopLen;
			// The driver was built with this same rate, which leaves the step to 44100 Hz to the
			// stream.
			s.rate = kMacRate;
			s.loopst = 0;
			s.loopend = kLoopLen;
			s.baseFreq = 60;
			const Drv::ChanHandle ch = drv.createChannel(Audio::Mixer::kMusicSoundType, Drv::kSampledSynth, 0, nullptr);
			drv.playSamples(ch, false, &s);
		}
		// One sample counts as one frame: 2646000 samples take 5168 blocks, the last running 16
		// over.
		for (int done = 0; done < kRate * kSeconds; done += kBlock) {
			stream.readBuffer(out.data(), kBlock);
			benchmark::DoNotOptimize(out.data());
		}
	}
	// Ten passes in 3 s of measured time give 600 / 3 = 200 times real time.
	state.counters["x_realtime"] = benchmark::Counter(kSeconds * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Ours)->Name("quarn_mac_sound/four_channels_60s/ours")->Unit(benchmark::kMillisecond);

#ifdef HAVE_PEER_SAMPLERATE
void BM_Peer(benchmark::State &state) {
	const auto v = voices();
	const double inRate = kMacRate / 65536.0;
	const double ratio = kRate / inRate;
	// The ratio is about 1.98, so 512 output frames need about 258.4 input frames. The cast and
	// the 2 spare frames give 260, enough for some 515.
	const int inFrames = (int)(kBlock / ratio) + 2;
	std::vector<float> fin(inFrames), fout(kBlock);
	std::vector<int16> out(kBlock);
	for (auto _ : state) {
		int err = 0;
		SRC_STATE *src = src_new(SRC_LINEAR, 1, &err);
		size_t pos = 0;
		for (int done = 0; done < kRate * kSeconds;) {
			// The summing loop over the four channels.
			for (int i = 0; i < inFrames; ++i, ++pos) {
				int sum = 0;
				for (int c = 0; c < kChannels; ++c)
					sum += v[c][pos % kLoopLen] - 128;
				// Without their offset of 128, four bytes sum to between -512 and 508, which this
				// scale brings into the converter's range of -1 to 1.
				fin[i] = sum * (1.0f / 512);
			}
			// The zeroes also clear end_of_input, so the converter expects more blocks to follow.
			SRC_DATA data = {};
			data.data_in = fin.data();
			data.input_frames = inFrames;
			data.data_out = fout.data();
			data.output_frames = kBlock;
			data.src_ratio = ratio;
			src_process(src, &data);
			src_float_to_short_array(fout.data(), out.data(), (int)data.output_frames_gen);
			// A call may yield fewer frames than asked. One that yields none still counts as a
			// block, or the loop might never end.
			done += (int)data.output_frames_gen ? (int)data.output_frames_gen : kBlock;
			benchmark::DoNotOptimize(out.data());
		}
		src_delete(src);
	}
	state.counters["x_realtime"] = benchmark::Counter(kSeconds * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Peer)->Name("quarn_mac_sound/four_channels_60s/peer")->Unit(benchmark::kMillisecond);
#endif

// A song of four channels of notes, looped by a counted jump, on one synthesizer.
void BM_Indy3Song(benchmark::State &state) {
	QuarnTest::Harness h;
	ConfMan.setInt("music_volume", 255);
	Quarn::QuarnEngine &vm = h.createEngine(QuarnTest::Harness::record(3, 0, Common::kPlatformMacintosh, 0, 5));
	vm._res->allocResTypeData(Quarn::rtSound, 0, 100, Quarn::kResModeDynamic);
	// Each channel: var 19 = 0; A: two notes; FE var 19 back to A, for ever (a counter of 0 jumps).
	std::vector<byte> song(22, 0);
	for (int c = 0; c < 4; ++c) {
		// After the 22-byte header each channel takes 16 bytes, so they start at 22, 38, 54 and
		// 70.
		const int start = (int)song.size();
		const int a = start + 4;
		const byte code[] = {0xFF,
		                     38,
		                     0,
		                     0,
		                     (byte)(c << 5 | 0x10),
		                     (byte)(0x80 | (48 + 5 * c)),
		                     (byte)(c << 5 | 0x10),
		                     (byte)(0x80 | (52 + 5 * c)),
		                     0xFE,
		                     38,
		                     0,
		                     0,
		                     0xFF,
		                     0,
		                     0,
		                     0};
		song.insert(song.end(), code, code + sizeof(code));
		const int after = start + 12;
		// The jump counts from the byte after its operand. For the first channel a is 26 and after
		// is 34, so o is -8, stored low byte first as F8 FF over the two zeros left for it.
		const int o = a - after;
		song[start + 10] = (byte)(o & 0xFF);
		song[start + 11] = (byte)((o >> 8) & 0xFF);
		// Both offset tables have two bytes an entry, and only the low one is written. That holds
		// while each start is below 256.
		song[6 + 2 * c] = song[14 + 2 * c] = (byte)start;
	}
	song[0] = (byte)song.size();
	byte *p = vm._res->createResource(Quarn::rtSound, 83, (uint32)song.size());
	memcpy(p, song.data(), song.size());
	std::shared_ptr<Quarn::Indy3MacSnd> snd = Quarn::Indy3MacSnd::open(&vm, h.system().getMixer());
	snd->setQuality((int)state.range(0));
	std::vector<int16> out(kBlock);
	for (auto _ : state) {
		snd->startSound(83);
		for (int done = 0; done < kRate * kSeconds; done += kBlock) {
			snd->stream()->readBuffer(out.data(), kBlock);
			benchmark::DoNotOptimize(out.data());
		}
	}
	state.counters["x_realtime"] = benchmark::Counter(kSeconds * state.iterations(), benchmark::Counter::kIsRate);
}
// Each Arg reaches setQuality through state.range(0), so 9 and 1 are timed as separate rows.
BENCHMARK(BM_Indy3Song)->Name("quarn_mac_sound/indy3_song_60s")->Arg(9)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

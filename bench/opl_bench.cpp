// 60 s at 44100 Hz of a fixed register log (an OPL2 with six melodic voices and the five
// rhythm sounds, all nine channels busy; an OPL3 with eighteen voices) through each of our
// wrappers and libadplug's emulator of the same family. The audio-thread case renders the
// OPL3 log in the mixer's 512-frame buffers and reports the 99th percentile of one buffer's
// time as a part of the buffer's duration.
#include "audio/softsynth/opl/dosbox.h"
#include "audio/softsynth/opl/mame.h"
#include "audio/softsynth/opl/nuked.h"
#include "support/audio/chip_system.h"
#include "support/register_log.h"

#include <benchmark/benchmark.h>

#ifdef HAVE_PEER_ADPLUG
#include <adplug/emuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>
#endif

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using OPL::Config;

const int kRate = 44100;
const int kSeconds = 60;

using BenchSupport::Write;

// The operator registers of channel ch (0-17) for a voice of the given brightness.
void voice(std::vector<Write> &log, int frame, int ch, int brightness) {
	const int set = ch / 9 * 0x100, c = ch % 9;
	const int op = (c / 3) * 8 + c % 3;
	const int regs[][2] = {{0x20 + op, 0x21 + (brightness & 1)},
	                       {0x23 + op, 0x01},
	                       {0x40 + op, 0x18 + brightness},
	                       {0x43 + op, 0x00},
	                       {0x60 + op, 0xF3},
	                       {0x63 + op, 0xF2},
	                       {0x80 + op, 0x45},
	                       {0x83 + op, 0x35},
	                       {0xE0 + op, brightness & 3},
	                       {0xE3 + op, 0x00}};
	for (const auto &r : regs)
		log.push_back({frame, set + r[0], r[1]});
	log.push_back({frame, set + 0xC0 + c, 0x30 | ((brightness % 7) << 1)});
}

// Notes every 1/8 s on one channel after the other, each held for a second.
std::vector<Write> makeLog(bool opl3) {
	std::vector<Write> log;
	const int channels = opl3 ? 18 : 6;
	if (opl3) {
		log.push_back({0, 0x105, 1});
	} else {
		log.push_back({0, 0x01, 0x20});
		// The rhythm channels: bass drum, then the four others on 7 and 8.
		for (int c = 6; c < 9; ++c)
			voice(log, 0, c, c);
		log.push_back({0, 0xA6, 0x40});
		log.push_back({0, 0xB6, 0x09});
		log.push_back({0, 0xA7, 0x50});
		log.push_back({0, 0xB7, 0x0D});
		log.push_back({0, 0xA8, 0x50});
		log.push_back({0, 0xB8, 0x0D});
	}
	for (int ch = 0; ch < channels; ++ch)
		voice(log, 0, ch, ch % 5);
	const int step = kRate / 8;
	int n = 0;
	for (int frame = step; frame < kSeconds * kRate; frame += step, ++n) {
		const int ch = n % channels;
		const int set = ch / 9 * 0x100, c = ch % 9;
		const int fnum = 0x158 + (n * 37) % 0x200, block = 2 + (n * 5) % 4;
		log.push_back({frame, set + 0xB0 + c, (block << 2) | (fnum >> 8)});
		log.push_back({frame, set + 0xA0 + c, fnum & 0xFF});
		log.push_back({frame, set + 0xB0 + c, 0x20 | (block << 2) | (fnum >> 8)});
		if (!opl3) {
			// A rhythm pattern on every beat: bass drum and hi-hat, snare, tom and cymbal.
			static const int kPattern[4] = {0x31, 0x28, 0x21, 0x26};
			log.push_back({frame, 0xBD, 0x20});
			log.push_back({frame, 0xBD, kPattern[n % 4]});
		}
	}
	return log;
}

const std::vector<Write> &opl2Log() {
	static const std::vector<Write> log = makeLog(false);
	return log;
}

const std::vector<Write> &opl3Log() {
	static const std::vector<Write> log = makeLog(true);
	return log;
}

template<class WriteFn, class RenderFn>
void play(const std::vector<Write> &log, WriteFn write, RenderFn render) {
	BenchSupport::replay(log, kSeconds * kRate, write, render);
}

template<class Chip>
class Bench : public Chip {
public:
	using Chip::Chip;
	void render(int16 *out, int n) { this->generateSamples(out, n); }
};

template<class Chip, class... Args>
void runOurs(benchmark::State &state, const std::vector<Write> &log, Args... args) {
	TestSupport::ChipSystem system(kRate, true);
	std::vector<int16> buf(2 * kRate);
	for (auto _ : state) {
		Bench<Chip> chip(args...);
		chip.init();
		const int channels = chip.isStereo() ? 2 : 1;
		play(
		    log, [&](int reg, int value) { chip.writeReg(reg, value); },
		    [&](int frames) {
			    while (frames > 0) {
				    const int n = std::min(frames, kRate);
				    chip.render(buf.data(), n * channels);
				    frames -= n;
			    }
		    });
		benchmark::DoNotOptimize(buf.data());
	}
	state.counters["x_realtime"] = benchmark::Counter(kSeconds * state.iterations(), benchmark::Counter::kIsRate);
}

#ifdef HAVE_PEER_ADPLUG
void runPeer(benchmark::State &state, const std::vector<Write> &log, Copl &peer, bool stereo) {
	std::vector<short> buf(2 * kRate);
	for (auto _ : state) {
		peer.init();
		play(
		    log,
		    [&](int reg, int value) {
			    peer.setchip(reg >> 8);
			    peer.write(reg & 0xFF, value);
		    },
		    [&](int frames) {
			    while (frames > 0) {
				    const int n = std::min(frames, kRate);
				    peer.update(buf.data(), n);
				    frames -= n;
			    }
		    });
		benchmark::DoNotOptimize(buf.data());
	}
	(void)stereo;
	state.counters["x_realtime"] = benchmark::Counter(kSeconds * state.iterations(), benchmark::Counter::kIsRate);
}
#endif

void BM_Opl2_DOSBox_Ours(benchmark::State &s) {
	runOurs<OPL::DOSBox::OPL>(s, opl2Log(), Config::kOpl2);
}
#ifdef HAVE_PEER_ADPLUG
void BM_Opl2_DOSBox_Peer(benchmark::State &s) {
	CWemuopl peer(kRate, true, false);
	runPeer(s, opl2Log(), peer, false);
}
#endif
void BM_Opl2_MAME_Ours(benchmark::State &s) {
	runOurs<OPL::MAME::OPL>(s, opl2Log());
}
#ifdef HAVE_PEER_ADPLUG
void BM_Opl2_MAME_Peer(benchmark::State &s) {
	CEmuopl peer(kRate, true, false);
	runPeer(s, opl2Log(), peer, false);
}
#endif
void BM_Opl2_Nuked_Ours(benchmark::State &s) {
	runOurs<OPL::NUKED::OPL>(s, opl2Log(), Config::kOpl2);
}
#ifdef HAVE_PEER_ADPLUG
void BM_Opl2_Nuked_Peer(benchmark::State &s) {
	CNemuopl peer(kRate);
	runPeer(s, opl2Log(), peer, true);
}
#endif
void BM_Opl3_DOSBox_Ours(benchmark::State &s) {
	runOurs<OPL::DOSBox::OPL>(s, opl3Log(), Config::kOpl3);
}
#ifdef HAVE_PEER_ADPLUG
void BM_Opl3_DOSBox_Peer(benchmark::State &s) {
	CWemuopl peer(kRate, true, true);
	runPeer(s, opl3Log(), peer, true);
}
#endif
void BM_Opl3_Nuked_Ours(benchmark::State &s) {
	runOurs<OPL::NUKED::OPL>(s, opl3Log(), Config::kOpl3);
}
#ifdef HAVE_PEER_ADPLUG
void BM_Opl3_Nuked_Peer(benchmark::State &s) {
	CNemuopl peer(kRate);
	runPeer(s, opl3Log(), peer, true);
}
#endif

// The thread's own processor time, which a loaded machine's preemptions do not inflate.
double threadSeconds() {
	timespec t;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return t.tv_sec + t.tv_nsec * 1e-9;
}

// The mixer's view: 512-frame buffers of the OPL3 log through readBuffer, paced at 60 Hz by
// a callback that does nothing. p99 is one buffer's processor time at the 99th percentile, as
// a part of the buffer's 11.6 ms.
template<class Chip>
void audioThreadBudget(benchmark::State &state, Config::OplType type) {
	TestSupport::ChipSystem system(kRate, true);
	std::vector<int16> buf(1024);
	std::vector<double> times;
	struct Nothing : Common::Functor0<void> {
		bool isValid() const override { return true; }
		void operator()() const override {}
	};
	for (auto _ : state) {
		Chip chip(type);
		chip.init();
		// Paced as on the mixer, but read here (the mixer is never called): no other work is
		// timed.
		chip.start(new Nothing(), 60);
		times.clear();
		// Whole buffers as the mixer asks for them; the writes that fall inside one come
		// before it.
		const std::vector<Write> &log = opl3Log();
		size_t next = 0;
		for (int frame = 0; frame < kSeconds * kRate; frame += 512) {
			for (; next < log.size() && log[next].frame < frame + 512; ++next)
				chip.writeReg(log[next].reg, log[next].value);
			const double t0 = threadSeconds();
			chip.readBuffer(buf.data(), 1024);
			times.push_back(threadSeconds() - t0);
		}
		chip.stop();
	}
	std::sort(times.begin(), times.end());
	const double p99 = times[times.size() * 99 / 100];
	state.counters["p99_of_buffer_pct"] = p99 / (512.0 / kRate) * 100.0;
}

void BM_Budget_DOSBox(benchmark::State &s) {
	audioThreadBudget<OPL::DOSBox::OPL>(s, Config::kOpl3);
}
void BM_Budget_Nuked(benchmark::State &s) {
	audioThreadBudget<OPL::NUKED::OPL>(s, Config::kOpl3);
}

} // namespace

BENCHMARK(BM_Opl2_DOSBox_Ours)->Name("opl2_9voices_rhythm_60s_dosbox/ours")->Unit(benchmark::kMillisecond);
#ifdef HAVE_PEER_ADPLUG
BENCHMARK(BM_Opl2_DOSBox_Peer)->Name("opl2_9voices_rhythm_60s_dosbox/peer")->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_Opl2_MAME_Ours)->Name("opl2_9voices_rhythm_60s_mame/ours")->Unit(benchmark::kMillisecond);
#ifdef HAVE_PEER_ADPLUG
BENCHMARK(BM_Opl2_MAME_Peer)->Name("opl2_9voices_rhythm_60s_mame/peer")->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_Opl2_Nuked_Ours)->Name("opl2_9voices_rhythm_60s_nuked/ours")->Unit(benchmark::kMillisecond);
#ifdef HAVE_PEER_ADPLUG
BENCHMARK(BM_Opl2_Nuked_Peer)->Name("opl2_9voices_rhythm_60s_nuked/peer")->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_Opl3_DOSBox_Ours)->Name("opl3_18voices_60s_dosbox/ours")->Unit(benchmark::kMillisecond);
#ifdef HAVE_PEER_ADPLUG
BENCHMARK(BM_Opl3_DOSBox_Peer)->Name("opl3_18voices_60s_dosbox/peer")->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_Opl3_Nuked_Ours)->Name("opl3_18voices_60s_nuked/ours")->Unit(benchmark::kMillisecond);
#ifdef HAVE_PEER_ADPLUG
BENCHMARK(BM_Opl3_Nuked_Peer)->Name("opl3_18voices_60s_nuked/peer")->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_Budget_DOSBox)->Name("audio_thread_512_frames_opl3_dosbox")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Budget_Nuked)->Name("audio_thread_512_frames_opl3_nuked")->Unit(benchmark::kMillisecond)->Iterations(1);

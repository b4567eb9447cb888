// 60 s at 44100 Hz of a dense General MIDI song (three chord parts, a bass and drums, a new
// beat every 1/8 s, all nine voices busy) through the AdLib driver on our DOSBox OPL2. The
// same run's register log replayed on our chip alone gives the driver's own cost (the run
// minus the replay); libadplug's DOSBox emulator replaying the log is the peer.
#include "audio/adlib.h"
#include "audio/softsynth/opl/dosbox.h"
#include "support/audio/chip_system.h"
#include "support/register_log.h"

#include <benchmark/benchmark.h>

#ifdef HAVE_PEER_ADPLUG
#include <adplug/wemuopl.h>
#endif

#include <vector>

namespace {

const int kRate = 44100;
const int kSeconds = 60;
const int kTicks = kSeconds * 250;

using BenchSupport::Write;

// Our chip, rendered by hand, writing down what it is told.
class LoggingOpl : public ::OPL::DOSBox::OPL {
public:
	LoggingOpl() : ::OPL::DOSBox::OPL(::OPL::Config::kOpl2) {}
	void writeReg(int reg, int value) override {
		if (log)
			log->push_back({frame, reg, value});
		::OPL::DOSBox::OPL::writeReg(reg, value);
	}
	void render(int16 *out, int n) { generateSamples(out, n); }
	void tick() { runCallback(); }

	std::vector<Write> *log = nullptr;
	int frame = 0;
};

class BenchDriver : public MidiDriver_ADLIB {
public:
	LoggingOpl *chip = nullptr;

protected:
	::OPL::OPL *createChip(::OPL::Config::OplType type) override {
		if (type != ::OPL::Config::kOpl2)
			return nullptr;
		chip = new LoggingOpl();
		return chip;
	}
};

// The song's messages of one 250 Hz tick.
void songTick(MidiDriver &driver, int tick) {
	static const int kChords[4] = {60, 65, 67, 62};
	if (tick == 0) {
		for (int ch : {0, 1, 2, 3, 9})
			driver.send(0xB0 | ch, 7, 110);
		driver.send(0xC0, 0, 0);
		driver.send(0xC1, 48, 0);
		driver.send(0xC2, 80, 0);
		driver.send(0xC3, 33, 0);
	}
	if (tick % 31 == 0) // a beat every 1/8 s
	{
		const int beat = tick / 31;
		const int root = kChords[(beat / 8) % 4];
		for (int ch = 0; ch < 3; ++ch) {
			driver.send(0x80 | ch, root + 4 * ch, 0);
			driver.send(0x90 | ch, root + 4 * ch + (beat % 3), 80 + beat % 40);
		}
		driver.send(0x83, root - 24, 0);
		driver.send(0x93, root - 24 + (beat % 2) * 7, 100);
		driver.send(0x99, beat % 2 ? 38 : 36, 110);
		driver.send(0x99, 42, 70);
	}
	if (tick % 7 == 0)
		driver.send(0xE3, 0, 64 + (tick / 7) % 16);
}

// The song through the driver, rendering between the ticks; the log when asked.
void runSong(std::vector<int16> &buf, std::vector<Write> *log) {
	BenchDriver driver;
	driver.open();
	driver.chip->log = log;
	for (int t = 0; t < kTicks; ++t) {
		driver.chip->frame = (int)((int64)t * kRate / 250);
		songTick(driver, t);
		driver.chip->tick();
		const int next = (int)((int64)(t + 1) * kRate / 250);
		driver.chip->render(buf.data(), next - driver.chip->frame);
	}
	driver.close();
}

const std::vector<Write> &songLog() {
	static std::vector<Write> log;
	if (log.empty()) {
		TestSupport::ChipSystem system(kRate, false);
		std::vector<int16> buf(kRate);
		runSong(buf, &log);
	}
	return log;
}

void BM_Song_Driver_And_Chip(benchmark::State &state) {
	TestSupport::ChipSystem system(kRate, false);
	std::vector<int16> buf(kRate);
	for (auto _ : state) {
		runSong(buf, nullptr);
		benchmark::DoNotOptimize(buf.data());
	}
	state.counters["x_realtime"] = benchmark::Counter(kSeconds * state.iterations(), benchmark::Counter::kIsRate);
}

template<class WriteFn, class RenderFn>
void replay(const std::vector<Write> &log, WriteFn write, RenderFn render) {
	BenchSupport::replay(log, kSeconds * kRate, write, render);
}

void BM_Song_Replay_Chip(benchmark::State &state) {
	const std::vector<Write> &log = songLog();
	TestSupport::ChipSystem system(kRate, false);
	std::vector<int16> buf(kRate);
	for (auto _ : state) {
		LoggingOpl chip;
		chip.init();
		replay(
		    log, [&](int reg, int value) { chip.writeReg(reg, value); },
		    [&](int frames) { chip.render(buf.data(), frames); });
		benchmark::DoNotOptimize(buf.data());
	}
	state.counters["x_realtime"] = benchmark::Counter(kSeconds * state.iterations(), benchmark::Counter::kIsRate);
	state.counters["writes"] = (double)log.size();
}

#ifdef HAVE_PEER_ADPLUG
void BM_Song_Replay_Peer(benchmark::State &state) {
	const std::vector<Write> &log = songLog();
	std::vector<short> buf(kRate);
	CWemuopl peer(kRate, true, false);
	for (auto _ : state) {
		peer.init();
		replay(
		    log, [&](int reg, int value) { peer.write(reg & 0xFF, value); },
		    [&](int frames) { peer.update(buf.data(), frames); });
		benchmark::DoNotOptimize(buf.data());
	}
	state.counters["x_realtime"] = benchmark::Counter(kSeconds * state.iterations(), benchmark::Counter::kIsRate);
}
#endif

} // namespace

BENCHMARK(BM_Song_Driver_And_Chip)->Name("adlib_gm_song_60s/driver_and_chip")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Song_Replay_Chip)->Name("adlib_gm_song_60s/replay_chip")->Unit(benchmark::kMillisecond);
#ifdef HAVE_PEER_ADPLUG
BENCHMARK(BM_Song_Replay_Peer)->Name("adlib_gm_song_60s/replay_peer")->Unit(benchmark::kMillisecond);
#endif

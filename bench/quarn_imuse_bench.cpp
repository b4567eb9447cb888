// The hour of dense music of the parser's benchmark played by the music sequencer (a player,
// sixteen parts and their channels) into a driver that only counts, tick by tick at 10 ms,
// against libsmf loading the file and walking its events with their times. Then one tick
// with all eight players busy on the same music.
#include "common/system.h"
#include "engines/quarn/imuse/imuse_internal.h"
#include "support/hour_smf.h"
#include "support/smf_peer.h"
#include "support/test_system.h"
#include "test/support/audio/channel_pool_driver.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

void installSystem() {
	static TestSupport::TestSystem system;
	if (!g_system)
		g_system = &system;
}

const std::string &theSound() {
	static const std::string sound = [] {
		const std::string file = BenchSupport::hourLongFile();
		const uint32 n = (uint32)file.size();
		std::string s = "MIDI";
		s += (char)(n >> 24);
		s += (char)(n >> 16);
		s += (char)(n >> 8);
		s += (char)n;
		return s + file;
	}();
	return sound;
}

// Counts every channel operation into the driver's state.
class CountingChannel : public MidiChannel {
public:
	CountingChannel(MidiDriver *drv, byte, uint32 *count) : _drv(drv), _count(count) {}
	MidiDriver *device() override { return _drv; }
	byte getNumber() override { return 0; }
	void release() override { used = false; }
	void send(uint32) override { ++*_count; }
	void noteOff(byte) override { ++*_count; }
	void noteOn(byte, byte) override { ++*_count; }
	void programChange(byte) override { ++*_count; }
	void pitchBend(int16) override { ++*_count; }
	void controlChange(byte, byte) override { ++*_count; }
	void pitchBendFactor(byte) override { ++*_count; }
	void sysEx_customInstrument(uint32, const byte *, uint32) override { ++*_count; }
	bool used = false;

private:
	MidiDriver *_drv;
	uint32 *_count;
};

typedef TestSupport::ChannelPoolDriver<CountingChannel, uint32> CountingDriver;

struct Sequencer {
	Sequencer() : drv(new CountingDriver(16)), se(nullptr, 1024, false, 0) {
		se._soundLookup = [](int, uint32 &size) -> const byte * {
			size = (uint32)theSound().size();
			return (const byte *)theSound().data();
		};
		se.initialize(drv, nullptr);
		se.setMusicVolume(255);
	}
	CountingDriver *drv; // the sequencer's
	Quarn::IMuseInternal se;
};

// Ticks until the song ends; the channel operations it made.
uint32 playOurs() {
	Sequencer s;
	s.se.startSound(1);
	while (s.se.getSoundStatus(1))
		s.drv->tick();
	return s.drv->state;
}

void BM_Ours(benchmark::State &state) {
	installSystem();
	theSound();
	uint32 messages = 0;
	for (auto _ : state) {
		messages = playOurs();
		benchmark::DoNotOptimize(messages);
	}
	state.SetItemsProcessed(state.iterations() * messages);
	state.counters["channel_ops"] = messages;
}
BENCHMARK(BM_Ours)->Name("imuse_smf_hour_16_channels/ours")->Unit(benchmark::kMillisecond);

#ifdef HAVE_PEER_SMF
void BM_Peer(benchmark::State &state) {
	installSystem();
	const std::string file = BenchSupport::hourLongFile();
	uint32 messages = 0;
	double lastSeconds = 0;
	for (auto _ : state) {
		const int64_t walked = BenchSupport::walkWithLibsmf(file, lastSeconds);
		if (walked < 0) {
			state.SkipWithError("libsmf refused the file");
			return;
		}
		messages = (uint32)walked;
		benchmark::DoNotOptimize(lastSeconds);
	}
	state.SetItemsProcessed(state.iterations() * messages);
	state.counters["events"] = messages;
	state.counters["seconds"] = lastSeconds;
}
BENCHMARK(BM_Peer)->Name("imuse_smf_hour_16_channels/peer")->Unit(benchmark::kMillisecond);
#endif

// One tick of eight busy players; each restarts when its music ends.
void BM_TickEightPlayers(benchmark::State &state) {
	installSystem();
	Sequencer s;
	for (int i = 1; i <= 8; ++i)
		s.se.startSound(i);
	for (auto _ : state) {
		s.drv->tick();
		if (s.se.getSoundStatus(-1) == 0)
			for (int i = 1; i <= 8; ++i)
				s.se.startSound(i);
	}
	state.counters["channel_ops"] = s.drv->state;
}
BENCHMARK(BM_TickEightPlayers)->Name("imuse_tick_8_players")->Unit(benchmark::kMicrosecond);

} // namespace

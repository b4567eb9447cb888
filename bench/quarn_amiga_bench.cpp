// The Amiga sound, 60 s at 44100 Hz each, in one run:
// - Player_MOD mixing 24 looped channels at 4182 to 29837 Hz against libxmp (nearest-neighbour,
//   no filter) playing bench/data/player_mod_24.xm, a 24-channel module of the same wave and
//   pitches (written by bench/data/make-player-mod-xm.py);
// - the iMUSE Amiga driver playing four notes that change every six of its ticks against a bare
//   Paula whose four voices play the same looped sine at the same periods and times, so that the
//   difference is the driver's own cost (it must stay under a tenth of Paula's).
#include "audio/mods/paula.h"
#include "backends/fs/posix/posix-fs-factory.h"
#include "common/searchman.h"
#include "engines/quarn/imuse/drivers/amiga.h"
#include "engines/quarn/players/player_mod.h"
#include "gui/message.h"
#include "quarn/engine/players/amiga_ims.h"
#include "support/audio/chip_system.h"
#include "support/memory_archive.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef HAVE_PEER_LIBXMP
#include "support/xmp_peer.h"
#endif

namespace {

const int kRate = 44100;
const int kSeconds = 60;
const int kBlock = 512; // frames, as the mixer asks
const int kChannels = 24;

// The module's wave and its channels' semitones against C-4 (8363 Hz on the linear table).
const std::string &wave() {
	static const std::string w = std::string(16, (char)64) + std::string(16, (char)-64);
	return w;
}
int channelRate(int i) {
	const int step = -12 + (34 * i) / (kChannels - 1);
	return (int)std::lround(8363.0 * std::pow(2.0, step / 12.0));
}

void oursPlayerMod(benchmark::State &state) {
	TestSupport::ChipSystem sys(kRate);
	std::vector<int16> buffer(kBlock * 2);
	for (auto _ : state) {
		Quarn::Player_MOD mod(&sys.mixer());
		for (int i = 0; i < kChannels; ++i) {
			void *data = malloc(wave().size());
			memcpy(data, wave().data(), wave().size());
			mod.startChannel(i + 1, data, (int)wave().size(), channelRate(i), 255, 0, (int)wave().size());
		}
		for (int done = 0; done < kSeconds * kRate; done += kBlock)
			mod.readBuffer(buffer.data(), (int)buffer.size());
		benchmark::DoNotOptimize(buffer.data());
	}
	state.counters["x_real_time"] =
	    benchmark::Counter(double(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(oursPlayerMod)->Name("quarn_amiga/player_mod_24_channels_60s/ours")->Unit(benchmark::kMillisecond);

#ifdef HAVE_PEER_LIBXMP
void peerXmp(benchmark::State &state) {
	std::ifstream in(VANTREL_BENCH_DATA_DIR "/player_mod_24.xm", std::ios::binary);
	const std::string module((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	std::vector<int16> buffer(kBlock * 2);
	for (auto _ : state) {
		if (!BenchSupport::renderWithXmp(module, kRate, (kSeconds * kRate + kBlock - 1) / kBlock, buffer)) {
			state.SkipWithError("libxmp refused player_mod_24.xm");
			return;
		}
		benchmark::DoNotOptimize(buffer.data());
	}
	state.counters["x_real_time"] =
	    benchmark::Counter(double(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(peerXmp)->Name("quarn_amiga/player_mod_24_channels_60s/peer")->Unit(benchmark::kMillisecond);
#endif

// The notes the four voices take: a new one on each every six ticks, over two octaves.
const int kTicksPerNote = 6;
int noteOf(int change, int voice) {
	return 48 + (change * 7 + voice * 5) % 24;
}

// The driver's files are looked up through the search manager, which asks for a file system.
struct FileChipSystem : TestSupport::ChipSystem {
	FileChipSystem() : ChipSystem(kRate) { _fsFactory = new POSIXFilesystemFactory(); }
};

struct Banks {
	Banks() {
		QuarnTest::ImsSample s;
		s.data = QuarnTest::imsSine(32, 64);
		s.loopStart = 0;
		s.loopEnd = (unsigned)s.data.size();
		s.sustain = 62;
		QuarnTest::ImsProgram p;
		p.samples.push_back(s);
		archive.add("amiga1.ims", QuarnTest::imsBank({{0, p}}));
		archive.add("amiga2.ims", QuarnTest::imsBank({}));
		SearchMan.add("quarn-amiga-bench", &archive, 0, false);
		previous = GUI::MessageDialog::setResponder([](const GUI::MessageDialog &) { return 0; });
	}
	~Banks() {
		GUI::MessageDialog::setResponder(previous);
		SearchMan.remove("quarn-amiga-bench");
	}
	TestSupport::MemoryArchive archive;
	GUI::MessageDialog::Responder previous;
};

// The driver, with the state of Paula's voices after each of its interrupts kept when asked.
class RecordingDriver : public Quarn::IMuseDriver_Amiga {
public:
	using Voices = std::array<Channel, 4>;
	explicit RecordingDriver(Audio::Mixer *mixer) : IMuseDriver_Amiga(mixer) {}
	std::vector<Voices> *record = nullptr;

protected:
	void interrupt() override {
		IMuseDriver_Amiga::interrupt();
		if (record) {
			Voices v;
			for (byte i = 0; i < 4; ++i)
				v[i] = voice(i);
			record->push_back(v);
		}
	}
};

// 60 s of the notes on an opened driver; with record, the voices after each interrupt.
bool playNotes(RecordingDriver &driver, std::vector<int16> &buffer, std::vector<RecordingDriver::Voices> *record) {
	if (driver.open() != 0)
		return false;
	driver.record = record;
	MidiChannel *parts[4];
	for (MidiChannel *&c : parts) {
		c = driver.allocateChannel();
		c->priority(100);
		c->programChange(0);
		c->volume(127);
	}
	const int framesPerChange = (int)((kRate * 1000 / 2) / 90909) * kTicksPerNote;
	int change = -1;
	for (int done = 0; done < kSeconds * kRate; done += kBlock) {
		if (done / framesPerChange != change) {
			for (int v = 0; v < 4; ++v) {
				if (change >= 0)
					parts[v]->noteOff((byte)noteOf(change, v));
				parts[v]->noteOn((byte)noteOf(change + 1, v), 100);
			}
			++change;
		}
		driver.readBuffer(buffer.data(), (int)buffer.size());
	}
	benchmark::DoNotOptimize(buffer.data());
	for (MidiChannel *c : parts)
		c->release();
	driver.record = nullptr;
	return true;
}

void driverNotes(benchmark::State &state) {
	FileChipSystem sys;
	Banks banks;
	std::vector<int16> buffer(kBlock * 2);
	for (auto _ : state) {
		RecordingDriver driver(&sys.mixer());
		if (!playNotes(driver, buffer, nullptr)) {
			state.SkipWithError("the driver did not open");
			return;
		}
		driver.close();
	}
	state.counters["x_real_time"] =
	    benchmark::Counter(double(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(driverNotes)->Name("quarn_amiga/imuse_driver_60s/driver_on_paula")->Unit(benchmark::kMillisecond);

// Paula alone, configured as the driver's, whose voices take the driver's state at each of its
// interrupts: the same mixing and filtering without the driver's work.
class ReplayPaula : public Audio::Paula {
public:
	explicit ReplayPaula(const std::vector<RecordingDriver::Voices> &voices)
	    : Paula(true, kRate, (uint)((kRate * 1000 / 2) / 90909), kFilterModeA1200, 1), _voices(voices) {
		setAudioFilter(true);
		startPlay();
	}

protected:
	void interrupt() override {
		if (_tick < _voices.size())
			for (byte v = 0; v < 4; ++v)
				voice(v) = _voices[_tick][v];
		++_tick;
	}

private:
	const std::vector<RecordingDriver::Voices> &_voices;
	size_t _tick = 0;
};

void paulaAlone(benchmark::State &state) {
	FileChipSystem sys;
	Banks banks;
	std::vector<int16> buffer(kBlock * 2);
	// The driver stays open: the recorded voices point into its samples.
	RecordingDriver driver(&sys.mixer());
	std::vector<RecordingDriver::Voices> voices;
	if (!playNotes(driver, buffer, &voices)) {
		state.SkipWithError("the driver did not open");
		return;
	}
	for (auto _ : state) {
		ReplayPaula paula(voices);
		for (int done = 0; done < kSeconds * kRate; done += kBlock)
			paula.readBuffer(buffer.data(), (int)buffer.size());
		benchmark::DoNotOptimize(buffer.data());
	}
	state.counters["x_real_time"] =
	    benchmark::Counter(double(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(paulaAlone)->Name("quarn_amiga/imuse_driver_60s/paula_alone")->Unit(benchmark::kMillisecond);

} // namespace

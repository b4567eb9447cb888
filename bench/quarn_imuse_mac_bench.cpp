// The Macintosh iMUSE driver, 60 s at 44100 Hz each, in one run: the newer sound system's 12
// voices and the older (two-channel) one's 8, each holding one looped note of the test
// fixture's 441 Hz tone, through the driver's output stream, against libxmp (nearest-neighbour,
// no filter, mono as ours) playing a module of the same tone and notes that
// bench/data/make-imuse-mac-xm.py writes (imuse_mac_new_12.xm, imuse_mac_djm_8.xm).
#include "backends/fs/posix/posix-fs-factory.h"
#include "common/mutex.h"
#include "common/searchman.h"
#include "engines/quarn/imuse/drivers/macintosh.h"
#include "support/audio/chip_system.h"
#include "support/memory_archive.h"

#include <benchmark/benchmark.h>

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

const byte kMonkey2 = 12, kTentacle = 15;

// The notes the module's channels hold (its script's tables).
std::vector<int> newNotes() {
	std::vector<int> n;
	for (int i = 0; i < 12; ++i)
		n.push_back(48 + 3 * i);
	return n;
}
std::vector<int> djmNotes() {
	std::vector<int> n;
	for (int i = 0; i < 8; ++i)
		n.push_back(48 + 4 * i);
	return n;
}

std::string readFile(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The driver's files are looked up through the search manager, which asks for a file system.
struct FileChipSystem : TestSupport::ChipSystem {
	FileChipSystem() : ChipSystem(kRate, false) { _fsFactory = new POSIXFilesystemFactory(); }
};

// The games' instrument files of the driver's tests on the search path.
struct Instruments {
	Instruments() {
		for (const char *n : {"iMUSE Setups.rsrc", "Instruments", "Day of the Tentacle.rsrc"})
			archive.add(n, readFile(std::string(VANTREL_IMUSE_MAC_FIXTURES "/") + n));
		SearchMan.add("quarn-imuse-mac-bench", &archive, 0, false);
	}
	~Instruments() { SearchMan.remove("quarn-imuse-mac-bench"); }
	TestSupport::MemoryArchive archive;
};

// 60 s of the notes held on program, one part each; false when the driver did not open or
// stayed silent.
bool playNotes(Audio::Mixer *mixer, byte game, int program, const std::vector<int> &notes, std::vector<int16> &buffer) {
	Quarn::IMuseDriver_Macintosh driver(nullptr, mixer, game);
	if (driver.open() != 0)
		return false;
	driver.property(4, 255);
	std::vector<MidiChannel *> parts;
	for (int note : notes) {
		MidiChannel *c = driver.allocateChannel();
		if (!c)
			return false;
		c->priority(100);
		c->programChange((byte)program);
		c->volume(127);
		c->noteOn((byte)note, 127);
		parts.push_back(c);
	}
	Audio::AudioStream *stream = driver.device()->stream();
	bool heard = false;
	for (int done = 0; done < kSeconds * kRate; done += kBlock) {
		// As the audio thread reads it.
		Common::StackLock lock(mixer->mutex());
		stream->readBuffer(buffer.data(), (int)buffer.size());
		heard = heard || buffer[0] != 0;
	}
	benchmark::DoNotOptimize(buffer.data());
	for (MidiChannel *c : parts)
		c->release();
	driver.close();
	return heard;
}

void ours(benchmark::State &state, byte game, int program, const std::vector<int> &notes) {
	FileChipSystem sys;
	Instruments files;
	std::vector<int16> buffer(kBlock);
	for (auto _ : state) {
		if (!playNotes(&sys.mixer(), game, program, notes, buffer)) {
			state.SkipWithError("the driver did not open or stayed silent");
			return;
		}
	}
	state.counters["x_real_time"] =
	    benchmark::Counter(double(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}

void oursNew(benchmark::State &state) {
	// Instrument 1 of the fixture plays sample 100 over every note.
	ours(state, kTentacle, 1, newNotes());
}
BENCHMARK(oursNew)->Name("quarn_imuse_mac/new_12_voices_60s/ours")->Unit(benchmark::kMillisecond);

void oursDjm(benchmark::State &state) {
	// Program 0 of the music bank is 'snd ' 1000.
	ours(state, kMonkey2, 0, djmNotes());
}
BENCHMARK(oursDjm)->Name("quarn_imuse_mac/djm_8_voices_60s/ours")->Unit(benchmark::kMillisecond);

#ifdef HAVE_PEER_LIBXMP
void peer(benchmark::State &state, const char *name) {
	const std::string module = readFile(std::string(VANTREL_BENCH_DATA_DIR "/") + name);
	std::vector<int16> buffer(kBlock);
	for (auto _ : state) {
		if (!BenchSupport::renderWithXmp(module, kRate, (kSeconds * kRate + kBlock - 1) / kBlock, buffer,
		                                 XMP_FORMAT_MONO)) {
			state.SkipWithError((std::string("libxmp refused ") + name).c_str());
			return;
		}
		benchmark::DoNotOptimize(buffer.data());
	}
	state.counters["x_real_time"] =
	    benchmark::Counter(double(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}

void peerNew(benchmark::State &state) {
	peer(state, "imuse_mac_new_12.xm");
}
BENCHMARK(peerNew)->Name("quarn_imuse_mac/new_12_voices_60s/peer")->Unit(benchmark::kMillisecond);

void peerDjm(benchmark::State &state) {
	peer(state, "imuse_mac_djm_8.xm");
}
BENCHMARK(peerDjm)->Name("quarn_imuse_mac/djm_8_voices_60s/peer")->Unit(benchmark::kMillisecond);
#endif

} // namespace

// The early DOS players, 60 s at 44100 Hz each. The PCjr (three tones and the noise) against
// sox synthesising as many square waves and a noise; the AdLib and CMS players on their chips
// against a replay of the register writes they made on the same chip alone, so that the
// difference is the players' own cost.
#include "audio/softsynth/cms.h"
#include "audio/softsynth/opl/mame.h"
#include "common/config-manager.h"
#include "common/mutex.h"
#include "engines/quarn/players/player_ad.h"
#include "engines/quarn/players/player_v2.h"
#include "engines/quarn/players/player_v2cms.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "harness.h"
#include "support/register_log.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using BenchSupport::Write;

const int kRate = 44100;
const int kSeconds = 60;
const int kBlock = 512; // frames, as the mixer asks

// An engine of a DOS game of the version whose sound 1 holds the bytes.
struct Game {
	Game(int version, byte game, uint32 features, const std::vector<int> &sound)
	    : vm(h.createEngine(QuarnTest::Harness::record(version, 0, Common::kPlatformDOS, features, game))) {
		ConfMan.setInt("music_volume", 255);
		ConfMan.setInt("sfx_volume", 255);
		ConfMan.setBool("mute", false);
		vm._res->allocResTypeData(Quarn::rtSound, 0, 4, Quarn::kResModeDynamic);
		byte *p = vm._res->createResource(Quarn::rtSound, 1, (uint32)sound.size());
		for (size_t i = 0; i < sound.size(); ++i)
			p[i] = (byte)sound[i];
	}
	QuarnTest::Harness h;
	Quarn::QuarnEngine &vm;
};

// The old bundle's sound: four streams for the speaker and the same for the PCjr. Each
// stream sets its volume to full and plays its note at length index 20, 32 times; channel 3 on
// the PCjr is the noise.
std::vector<int> pcjrSound() {
	std::vector<int> b(22, 0);
	b[4] = 1;
	const int notes[4] = {36, 43, 48, 40};
	for (int c = 0; c < 4; ++c) {
		const int offset = (int)b.size();
		b[6 + 2 * c] = b[14 + 2 * c] = offset & 0xFF;
		b[7 + 2 * c] = b[15 + 2 * c] = offset >> 8;
		b.insert(b.end(), {0xFF, 2 * Quarn::Player_V2Base::kVolume, 0xFF, 0xFF}); // full volume
		for (int i = 0; i < 32; ++i)
			b.insert(b.end(), {20, 0x80 | notes[c]});
		b.insert(b.end(), {0x00, 0x80});
	}
	return b;
}

void pcjrPlayer(benchmark::State &state) {
	Game g(2, QuarnTest::Harness::kTestGameIdByte, Quarn::GF_OLD_BUNDLE, pcjrSound());
	std::vector<int16> buf(2 * kBlock);
	int64 audible = 0;
	for (auto _ : state) {
		Quarn::Player_V2 player(&g.vm, g.h.system().getMixer(), true);
		audible = 0;
		for (int frames = 0; frames < kSeconds * kRate; frames += kBlock) {
			if (!player.getSoundStatus(1))
				player.startSound(1);
			player.readBuffer(buf.data(), (int)buf.size());
			for (int16 v : buf)
				if (v) {
					++audible;
					break;
				}
		}
		benchmark::DoNotOptimize(buf.data());
	}
	// The share of blocks that begin with sound: the tones really play.
	state.counters["sounding"] = (double)audible * kBlock / (kSeconds * kRate);
	state.counters["x_realtime"] = benchmark::Counter(kSeconds * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(pcjrPlayer)->Name("quarn_players/pcjr_60s/ours")->Unit(benchmark::kMillisecond)->UseRealTime();

void pcjrSox(benchmark::State &state) {
	if (std::system("command -v sox > /dev/null") != 0) {
		state.SkipWithError("sox is not installed");
		return;
	}
	const std::string command = "sox -n -r 44100 -b 16 -c 4 -t raw /dev/null synth 60 square 130.8 square 196 "
	                            "square 261.6 whitenoise remix 1-4 1-4";
	for (auto _ : state) {
		if (std::system(command.c_str()) != 0) {
			state.SkipWithError("sox failed");
			return;
		}
	}
	state.counters["x_realtime"] = benchmark::Counter(kSeconds * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(pcjrSox)->Name("quarn_players/pcjr_60s/peer")->Unit(benchmark::kMillisecond)->UseRealTime();

// A chip that renders as the mixer has it render and, when asked, logs the writes it takes
// at the frame they fall on.
template<class Chip>
class LoggedChip : public Chip {
public:
	using Chip::Chip;
	void writeReg(int reg, int value) override {
		if (log)
			log->push_back({frame, reg, value});
		Chip::writeReg(reg, value);
	}
	void write(int port, int value) override {
		if (log)
			log->push_back({frame, port, value});
		Chip::write(port, value);
	}
	void render(int16 *out, int samples) { this->generateSamples(out, samples); }
	std::vector<Write> *log = nullptr;
	int frame = 0;

protected:
	void generateSamples(int16 *buffer, int numSamples) override {
		Chip::generateSamples(buffer, numSamples);
		frame += numSamples / (this->isStereo() ? 2 : 1);
	}
};

// Plays 60 s through the chip's stream, whose timer runs the player between blocks.
template<class Chip>
void playThroughChip(LoggedChip<Chip> &chip, std::vector<int16> &buf) {
	const int channels = chip.isStereo() ? 2 : 1;
	buf.resize((size_t)channels * kBlock);
	for (int frames = 0; frames < kSeconds * kRate; frames += kBlock)
		chip.readBuffer(buf.data(), channels * kBlock);
}

// The same 60 s on a bare chip from the log, by port (write) or by register.
template<class Chip>
void replayOnChip(const std::vector<Write> &log, bool ports, std::vector<int16> &buf) {
	LoggedChip<Chip> chip;
	chip.init();
	const int channels = chip.isStereo() ? 2 : 1;
	buf.resize((size_t)channels * kBlock);
	BenchSupport::replay(
	    log, kSeconds * kRate,
	    [&](int reg, int value) {
		    if (ports)
			    chip.write(reg, value);
		    else
			    chip.writeReg(reg, value);
	    },
	    [&](int frames) {
		    while (frames > 0) {
			    const int n = std::min(frames, kBlock);
			    chip.render(buf.data(), n * channels);
			    frames -= n;
		    }
	    });
}

// An AdLib song of four melodic instruments on MIDI channels 1-4, a chord changing every
// eighth of a second, looping.
std::vector<int> adlibSong() {
	std::vector<int> b(147, 0);
	b[2] = 0x80;
	b[3] = 0xFF;
	b[4] = 0; // loops
	b[10] = 4;
	const int instrument[14] = {0, 0, 0x01, 0x21, 0x41, 0x61, 0x81, 0xE1, 0x22, 0x10, 0x62, 0x82, 0xE2, 0};
	for (int j = 0; j < 4; ++j) {
		b[11 + j] = j + 1;
		for (int k = 0; k < 14; ++k)
			b[19 + 16 * j + k] = instrument[k];
	}
	for (int step = 0; step < 16; ++step) {
		for (int c = 0; c < 4; ++c)
			b.insert(b.end(), {0x90 | c, 48 + (step * 5 + c * 4) % 24, 0x7F, 0});
		b.back() = 30; // the chord's length in music ticks, twice
		for (int c = 0; c < 4; ++c)
			b.insert(b.end(), {0x80 | c, 48 + (step * 5 + c * 4) % 24, 0, 0});
	}
	b.insert(b.end(), {0xFF, 0x2F});
	return b;
}

struct AdLib {
	using Chip = OPL::MAME::OPL;
	static Game *game() { return new Game(3, Quarn::GID_INDY3, 0, adlibSong()); }
	static Quarn::MusicEngine *player(Game &g, LoggedChip<Chip> *chip, Common::Mutex &mutex) {
		return new Quarn::Player_AD(&g.vm, mutex, chip);
	}
	static const bool kPorts = false;
};

// A CMS song of the same chords: instruments with an attack of 255 on channels 1-4.
std::vector<int> cmsSong() {
	std::vector<int> b(151, 0);
	b[6] = 0x80;
	b[7] = 0xFF;
	b[8] = 0; // loops
	b[14] = 4;
	for (int j = 0; j < 4; ++j) {
		b[15 + j] = j + 1;
		b[23 + 16 * j + 10] = 0xF0;
	}
	for (int step = 0; step < 16; ++step) {
		for (int c = 0; c < 4; ++c)
			b.insert(b.end(), {0x90 | c, 48 + (step * 5 + c * 4) % 24, 0x7F, 0});
		b.back() = 60;
		for (int c = 0; c < 4; ++c)
			b.insert(b.end(), {0x80 | c, 48 + (step * 5 + c * 4) % 24, 0, 0});
	}
	b.insert(b.end(), {0xFF, 0x2F});
	return b;
}

struct Cms {
	using Chip = CMS::DOSBoxCMS;
	static Game *game() { return new Game(3, Quarn::GID_LOOM, 0, cmsSong()); }
	static Quarn::MusicEngine *player(Game &g, LoggedChip<Chip> *chip, Common::Mutex &) {
		return new Quarn::Player_V2CMS(&g.vm, chip);
	}
	static const bool kPorts = true;
};

// The player on its chip: the whole cost.
template<class Kind>
void playerOnChip(benchmark::State &state) {
	std::unique_ptr<Game> g(Kind::game());
	Common::Mutex mutex;
	std::vector<int16> buf;
	for (auto _ : state) {
		auto *chip = new LoggedChip<typename Kind::Chip>();
		std::unique_ptr<Quarn::MusicEngine> player(Kind::player(*g, chip, mutex));
		player->startSound(1);
		playThroughChip(*chip, buf);
		benchmark::DoNotOptimize(buf.data());
	}
	state.counters["x_realtime"] = benchmark::Counter(kSeconds * state.iterations(), benchmark::Counter::kIsRate);
}

// The chip alone, given what the player wrote in the same 60 s.
template<class Kind>
void chipAlone(benchmark::State &state) {
	std::vector<Write> log;
	// Its system gives the bare chip its rate too.
	std::unique_ptr<Game> g(Kind::game());
	{
		Common::Mutex mutex;
		std::vector<int16> buf;
		auto *chip = new LoggedChip<typename Kind::Chip>();
		chip->log = &log;
		std::unique_ptr<Quarn::MusicEngine> player(Kind::player(*g, chip, mutex));
		player->startSound(1);
		playThroughChip(*chip, buf);
		chip->log = nullptr;
	}
	std::vector<int16> buf;
	for (auto _ : state) {
		replayOnChip<typename Kind::Chip>(log, Kind::kPorts, buf);
		benchmark::DoNotOptimize(buf.data());
	}
	state.counters["writes"] = (double)log.size();
	state.counters["x_realtime"] = benchmark::Counter(kSeconds * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK_TEMPLATE(playerOnChip, AdLib)->Name("quarn_players/adlib_60s/player_on_chip")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(chipAlone, AdLib)->Name("quarn_players/adlib_60s/chip_replay")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(playerOnChip, Cms)->Name("quarn_players/cms_60s/player_on_chip")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(chipAlone, Cms)->Name("quarn_players/cms_60s/chip_replay")->Unit(benchmark::kMillisecond);

} // namespace

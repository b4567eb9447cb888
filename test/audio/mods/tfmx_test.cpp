// The TFMX player over modules written here: a header, the tables, track steps, patterns and
// macros, each placed at offsets the writer chooses.
#include "audio/mods/tfmx.h"

#include "common/memstream.h"
#include "support/audio/chip_system.h"
#include "support/audio/tfmx_module.h"
#include "support/fixture_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class TestTfmx : public Audio::Tfmx {
public:
	TestTfmx() : Tfmx(44100, false) {}
	using Paula::playing;
	using Paula::voice;
	using Tfmx::interrupt;
};

using Entry = TestSupport::TfmxModule::Entry;
using TestSupport::cmd;
typedef TestSupport::TfmxModule ModuleWriter;

const std::string kSamples(256, '\x40');

bool load(Audio::Tfmx &player, const std::string &module, const std::string &samples = kSamples) {
	Common::MemoryReadStream m((const byte *)module.data(), (uint32)module.size());
	Common::MemoryReadStream s((const byte *)samples.data(), (uint32)samples.size());
	return player.load(m, s);
}

// One pattern that plays a note of macro 0 and ends.
ModuleWriter oneNote() {
	ModuleWriter w;
	w.step({{0, 0}});
	w.patterns = {{cmd(0x80, 0, 0, 0), cmd(0xF0, 0, 0, 0)}};
	w.macros = {{cmd(0x04, 0, 0, 0)}};
	return w;
}

TEST(Tfmx, TheTempoSetsTheTimerAndTheSpeed) {
	TestSupport::ChipSystem sys;
	const struct {
		uint16 tempo, flags;
		uint32 timer;
		uint16 speed;
	} rows[] = {{125, 0, 14323, 0}, {6, 2, 11822, 6}, {6, 0, 14320, 6}, {16, 2, 111903, 0}};
	for (const auto &r : rows) {
		ModuleWriter w = oneNote();
		w.tempo = r.tempo;
		w.flags = r.flags;
		TestTfmx player;
		ASSERT_TRUE(load(player, w.bytes()));
		player.doSong(0);
		EXPECT_EQ(player.getTimerValue(), r.timer) << r.tempo;
		EXPECT_EQ(player.getPatternSpeed(), r.speed) << r.tempo;
		EXPECT_EQ(player.getSongIndex(), 0);
		EXPECT_TRUE(player.playing());
	}
	EXPECT_THAT(sys.warnings(), IsEmpty());
}

// Passes over pattern 0, which writes signal 0 once a pass, until the song stops.
int passes(TestTfmx &player, uint16 *signal) {
	int count = 0;
	for (int tick = 0; tick < 500 && player.getSongIndex() >= 0 && player.playing(); ++tick) {
		*signal = 0;
		player.interrupt();
		count += *signal;
	}
	return count;
}

TEST(Tfmx, TheTrackLoopRepeatsItsCountAndZeroOnce) {
	TestSupport::ChipSystem sys;
	const struct {
		uint16 count;
		int passes;
	} rows[] = {{0, 2}, {1, 2}, {3, 4}};
	for (const auto &r : rows) {
		ModuleWriter w;
		w.step({{0, 0}});
		w.command(1, 0, r.count); // back to step 0
		w.command(0);             // stop
		w.last = 2;
		w.patterns = {{cmd(0xFD, 0, 0, 1), cmd(0xF3, 0, 0, 0), cmd(0xF0, 0, 0, 0)}};
		w.macros = {{cmd(0x04, 0, 0, 0)}};
		TestTfmx player;
		ASSERT_TRUE(load(player, w.bytes()));
		uint16 signal = 0;
		player.setSignalPtr(&signal, 1);
		player.doSong(0);
		EXPECT_EQ(passes(player, &signal), r.passes) << r.count;
		EXPECT_FALSE(player.playing()) << "the stop step ends the output";
	}
}

TEST(Tfmx, AWaitingNoteIsTransposedAndWaitsItsTicks) {
	TestSupport::ChipSystem sys;
	ModuleWriter w;
	w.step({{0, 3}});
	w.patterns = {{cmd(0x85, 0, 0, 5), cmd(0xFD, 0, 0, 1), cmd(0xF4, 0, 0, 0)}};
	w.macros = {{cmd(0x08, 0, 0, 0), cmd(0x07, 0, 0, 0)}}; // the note's period, then stop
	TestTfmx player;
	ASSERT_TRUE(load(player, w.bytes()));
	uint16 signal = 0;
	player.setSignalPtr(&signal, 1);
	player.doSong(0);
	int signalledAt = 0;
	for (int tick = 1; tick <= 10 && !signalledAt; ++tick) {
		player.interrupt();
		if (signal)
			signalledAt = tick;
	}
	// Note 0x85 + 3 is note 8; the wait of 5 ticks follows the tick that played it.
	EXPECT_EQ(player.voice(0).period, 1077);
	EXPECT_EQ(signalledAt, 7);
}

TEST(Tfmx, AnEffectPlaysOnTheChannelOfItsEntry) {
	TestSupport::ChipSystem sys;
	ModuleWriter w = oneNote();
	// Note, macro, volume and channel with a song, fine tune, channel without one, priority.
	w.effects = {{{0x10, 0, 0x01, 0, 0x02, 0x20, 0, 0}}, {{0xFB, 0, 0, 0, 0, 0, 0, 0}}};
	TestTfmx player;
	ASSERT_TRUE(load(player, w.bytes()));
	EXPECT_EQ(player.doSfx(0), 2);
	player.doSong(0);
	EXPECT_EQ(player.doSfx(0, true), 1);
	EXPECT_EQ(player.doSfx(1), -1);
	EXPECT_THAT(sys.warnings(), ElementsAre("Tfmx: custom patterns are not supported"));
}

TEST(Tfmx, TheSongSoundsThroughTheMixerAtItsTempo) {
	TestSupport::ChipSystem sys;
	ModuleWriter w;
	w.step({{0, 0}});
	w.patterns = {{cmd(0x18, 0, 0xF0, 0), cmd(0xF3, 255, 0, 0), cmd(0xF0, 0, 0, 0)}};
	// Samples from 0, 16 words of them, the note's period, volume 64, on, then wait.
	w.macros = {{cmd(0x02, 0, 0, 0), cmd(0x03, 0, 0, 16), cmd(0x08, 0, 0, 0), cmd(0x0E, 0, 0, 64), cmd(0x01, 0, 0, 0),
	             cmd(0x04, 0, 0xFF, 0xFF)}};
	TestTfmx player;
	ASSERT_TRUE(load(player, w.bytes()));
	player.doSong(0);
	std::vector<int16> out(44100);
	ASSERT_EQ(player.readBuffer(out.data(), (int)out.size()), (int)out.size());
	// 709379 / 14323 ticks a second.
	EXPECT_NEAR((double)player.getTicks(), 709379.0 / 14323.0, 1.0);
	EXPECT_EQ(player.voice(0).period, 428);
	int loud = 0;
	for (int16 v : out)
		loud += v > 1000;
	// The loop of 32 bytes sounds but for its first 4, which loading silences.
	EXPECT_GT(loud, 35000);
	EXPECT_LT(loud, 40000);
}

TEST(Tfmx, ALockedChannelRefusesLowerPrioritiesAndTheSameEffectAgain) {
	TestSupport::ChipSystem sys;
	ModuleWriter w;
	w.step({{0, 0}});
	// The song locks channel 1 for 20 ticks, then waits.
	w.patterns = {{cmd(0xFC, 1, 1, 20), cmd(0xF3, 100, 0, 0), cmd(0xF0, 0, 0, 0)}};
	w.macros = {{cmd(0x04, 0, 0, 0)}};
	w.effects = {{{0x10, 0, 0x01, 0, 0x01, 0x20, 0, 0}},
	             {{0x10, 0, 0x01, 0, 0x01, 0x10, 0, 0}},
	             {{0x10, 0, 0x01, 0, 0x01, 0xA0, 0, 0}}};
	TestTfmx player;
	ASSERT_TRUE(load(player, w.bytes()));
	player.doSong(0);
	player.interrupt();            // the lock
	EXPECT_EQ(player.doSfx(0), 1); // priority 0x20 over none
	player.interrupt();
	EXPECT_EQ(player.doSfx(1), -1); // lower, while the lock time runs
	EXPECT_EQ(player.doSfx(0), 1);  // the same effect may restart
	player.interrupt();
	EXPECT_EQ(player.doSfx(2), 1); // as high, another index
	player.interrupt();
	EXPECT_EQ(player.doSfx(2), -1); // the same, with "not again" set
	EXPECT_EQ(player.doSfx(2, true), 1);
}

TEST(Tfmx, TheTempoStepTakesItsTempoAsTheSubsongsDo) {
	TestSupport::ChipSystem sys;
	// Speed 3 always; the timer only for a tempo in the low 9 bits with bit 15 clear.
	const struct {
		uint16 word3;
		uint32 timer;
	} rows[] = {{125, 14323}, {0x8000 | 125, 14320}, {0x0200, 14320}, {0, 14320}};
	for (const auto &r : rows) {
		ModuleWriter w = oneNote();
		w.tempo = 6;
		w.steps.clear();
		w.command(2, 3, r.word3);
		w.step({{0, 0}});
		w.last = 1;
		TestTfmx player;
		ASSERT_TRUE(load(player, w.bytes()));
		player.doSong(0);
		EXPECT_EQ(player.getTimerValue(), r.timer) << r.word3;
		EXPECT_EQ(player.getPatternSpeed(), 3) << r.word3;
	}
}

TEST(Tfmx, APortamentoDownOfAnyRateEnds) {
	TestSupport::ChipSystem sys;
	for (uint16 rate : {255, 256, 0x1000}) {
		ModuleWriter w;
		w.step({{0, 0}});
		w.patterns = {{cmd(0x00, 0, 0, 0), cmd(0xF3, 100, 0, 0), cmd(0xF0, 0, 0, 0)}};
		// Period 400, a slide down to 200; once it has ended a new period is taken at once.
		w.macros = {{cmd(0x17, 0, 0x01, 0x90), cmd(0x0B, 1, (byte)(rate >> 8), (byte)rate), cmd(0x17, 0, 0, 200),
		             cmd(0x04, 0, 0, 3), cmd(0x17, 0, 0x01, 0x2C), cmd(0x04, 0, 0xFF, 0xFF)}};
		TestTfmx player;
		ASSERT_TRUE(load(player, w.bytes()));
		player.doSong(0);
		for (int tick = 0; tick < 8; ++tick)
			player.interrupt();
		EXPECT_EQ(player.voice(0).period, 300) << rate;
	}
}

TEST(Tfmx, TheFadeStepMovesTheMasterVolumeToItsEnd) {
	TestSupport::ChipSystem sys;
	// Speed (byte 5) and end volume (byte 7); the note's macro plays at volume 64.
	const struct {
		uint16 speed, end;
		int ticks;
		byte volume;
	} rows[] = {{0, 16, 6, 16}, {1, 32, 30, 32}, {200, 0, 8, 64}};
	for (const auto &r : rows) {
		ModuleWriter w;
		w.command(4, r.speed, r.end);
		w.step({{0, 0}});
		w.last = 1;
		w.patterns = {{cmd(0x00, 0, 0, 0), cmd(0xF3, 200, 0, 0), cmd(0xF0, 0, 0, 0)}};
		w.macros = {{cmd(0x02, 0, 0, 0), cmd(0x03, 0, 0, 16), cmd(0x08, 0, 0, 0), cmd(0x0E, 0, 0, 64),
		             cmd(0x01, 0, 0, 0), cmd(0x04, 0, 0xFF, 0xFF)}};
		TestTfmx player;
		ASSERT_TRUE(load(player, w.bytes()));
		player.doSong(0);
		for (int tick = 0; tick < r.ticks; ++tick)
			player.interrupt();
		EXPECT_EQ(player.voice(0).volume, r.volume) << r.speed;
	}
}

TEST(Tfmx, ATrackOfCommandsEndsAtItsLastStep) {
	TestSupport::ChipSystem sys;
	ModuleWriter w = oneNote();
	w.steps.clear();
	w.command(7); // unknown: skipped
	w.command(2, 6, 0);
	w.last = 1;
	TestTfmx player;
	ASSERT_TRUE(load(player, w.bytes()));
	player.doSong(0);
	EXPECT_FALSE(player.playing());
	EXPECT_THAT(sys.warnings(), ElementsAre("Tfmx: Reached invalid Song-Position"));
}

TEST(Tfmx, AnEffectAcceptedOnALockedChannelPlaysAndKeepsTheSongOff) {
	TestSupport::ChipSystem sys;
	ModuleWriter w;
	w.step({{0, 0}});
	// The song locks channel 1 for 20 ticks; its later note there (signal 9) must not play.
	w.patterns = {
	    {cmd(0xFC, 1, 1, 20), cmd(0xF3, 3, 0, 0), cmd(0x00, 2, 0x01, 0), cmd(0xF3, 100, 0, 0), cmd(0xF0, 0, 0, 0)}};
	w.macros = {
	    {cmd(0x04, 0, 0, 0)}, {cmd(0x20, 0, 0, 7), cmd(0x07, 0, 0, 0)}, {cmd(0x20, 0, 0, 9), cmd(0x07, 0, 0, 0)}};
	w.effects = {{{0x10, 1, 0x01, 0, 0x01, 0x20, 0, 0}}};
	TestTfmx player;
	ASSERT_TRUE(load(player, w.bytes()));
	uint16 signal = 0;
	player.setSignalPtr(&signal, 1);
	player.doSong(0);
	player.interrupt(); // the lock
	ASSERT_EQ(player.doSfx(0), 1);
	player.interrupt();
	EXPECT_EQ(signal, 7) << "the effect's macro ran";
	for (int tick = 0; tick < 6; ++tick)
		player.interrupt();
	EXPECT_EQ(signal, 7) << "the song's note stays off the locked channel";
}

// The classic layout from its files: the player holds the module from 0x600 on and finds the
// effects where pattern pointer 127 points.
TEST(Tfmx, AClassicModulePlaysItsSongAndEffects) {
	TestSupport::ChipSystem sys;
	TestTfmx player;
	ASSERT_TRUE(load(player, TestSupport::fixtureBytes("audio/tfmx/classic.mdat"),
	                 TestSupport::fixtureBytes("audio/tfmx/classic.smpl")));
	uint16 signal = 0;
	player.setSignalPtr(&signal, 1);
	EXPECT_EQ(player.doSfx(0), 3) << "without a song, the channel of byte 4";
	player.doSong(0, true); // the effect waiting on channel 3 goes with the audio
	EXPECT_EQ(player.getTimerValue(), 11822u);
	EXPECT_EQ(player.getPatternSpeed(), 6);
	for (int tick = 0; tick < 5; ++tick)
		player.interrupt();
	const int16 periods[4] = {856, 428, 214, 113};
	for (byte v = 0; v < 4; ++v) {
		EXPECT_EQ(player.voice(v).period, periods[v]) << (int)v;
		EXPECT_EQ(player.voice(v).volume, 64) << (int)v;
	}
	EXPECT_EQ(signal, 0);
	EXPECT_EQ(player.doSfx(0), 2) << "with a song, the channel of byte 2";
	player.interrupt();
	EXPECT_EQ(signal, 5) << "the effect's macro ran";
	EXPECT_THAT(sys.warnings(), IsEmpty());
}

// Under AddressSanitizer: data the player owns is freed once, data it borrows never.
TEST(Tfmx, GivenDataPlaysAndIsFreedOnlyWhenOwned) {
	TestSupport::ChipSystem sys;
	const std::string mdat = TestSupport::fixtureBytes("audio/tfmx/classic.mdat");
	const std::string smpl = TestSupport::fixtureBytes("audio/tfmx/classic.smpl");
	auto read = [&](Audio::Tfmx::Module &module, uint32 &sampleLen) {
		Common::MemoryReadStream m((const byte *)mdat.data(), (uint32)mdat.size());
		Common::MemoryReadStream s((const byte *)smpl.data(), (uint32)smpl.size());
		EXPECT_TRUE(Audio::Tfmx::readModule(m, module));
		return Audio::Tfmx::readSamples(s, sampleLen);
	};
	Audio::Tfmx::Module borrowed;
	uint32 borrowedLen = 0;
	const int8 *borrowedSamples = read(borrowed, borrowedLen);
	{
		TestTfmx owner, borrower;
		Audio::Tfmx::Module module;
		uint32 sampleLen = 0;
		const int8 *samples = read(module, sampleLen);
		owner.setModuleData(module, samples, sampleLen, true);
		owner.setModuleData(module, samples, sampleLen, true); // the same data again
		owner.setModuleData(owner);
		borrower.setModuleData(borrowed, borrowedSamples, borrowedLen, false);
		for (TestTfmx *player : {&owner, &borrower}) {
			player->doSong(0);
			for (int tick = 0; tick < 5; ++tick)
				player->interrupt();
			EXPECT_EQ(player->voice(0).period, 856);
		}
	}
	delete[] borrowed.data;
	delete[] borrowedSamples;

	Audio::Tfmx::Module module;
	uint32 sampleLen = 0;
	Common::MemoryReadStream shortModule((const byte *)mdat.data(), 511), shortSamples((const byte *)smpl.data(), 3);
	EXPECT_FALSE(Audio::Tfmx::readModule(shortModule, module));
	EXPECT_EQ(Audio::Tfmx::readSamples(shortSamples, sampleLen), nullptr);
	EXPECT_THAT(sys.warnings(), ElementsAre("Tfmx: File is not a Tfmx Module", "Tfmx: Can't load Samplefile"));
}

TEST(Tfmx, RefusedFilesLeaveThePlayerAsItWas) {
	TestSupport::ChipSystem sys;
	TestTfmx player;
	const std::string good = oneNote().bytes();
	ASSERT_TRUE(load(player, good));
	std::string noMagic = good;
	noMagic[0] = 'X';
	std::string tableOutside = good;
	tableOutside[0x1D6] = 0x7F; // pattern table at 0x7F0600
	const struct {
		std::string module, samples, warning;
	} rows[] = {
	    {good.substr(0, 511), kSamples, "Tfmx: File is not a Tfmx Module"},
	    {noMagic, kSamples, "Tfmx: File is not a Tfmx Module"},
	    {good, std::string(2, '\0'), "Tfmx: Can't load Samplefile"},
	    {tableOutside, kSamples, "Tfmx: Encountered IO-Error"},
	};
	for (const auto &r : rows) {
		sys.clearLog();
		EXPECT_FALSE(load(player, r.module, r.samples));
		EXPECT_THAT(sys.warnings(), ElementsAre(r.warning));
	}
	player.doSong(0);
	EXPECT_TRUE(player.playing()) << "the data loaded first is still there";

	// A header whose tables lie inside it loads; its song finds nothing to play.
	std::string headerOnly = good.substr(0, 0x200);
	headerOnly.replace(0x1D4, 8, std::string(8, '\0'));
	sys.clearLog();
	ASSERT_TRUE(load(player, headerOnly));
	player.doSong(0);
	EXPECT_EQ(player.getSongIndex(), -1);
	EXPECT_THAT(sys.warnings(), ElementsAre("Tfmx: a track step lies past the module; the song stops"));
}

TEST(Tfmx, BadMacrosStopTheirChannelAndNothingLoops) {
	TestSupport::ChipSystem sys;
	const struct {
		const char *name;
		std::vector<Entry> macro;
		std::vector<std::string> warnings;
	} rows[] = {
	    {"a jump to itself", {cmd(0x06, 0, 0, 0)}, {"Tfmx: a macro runs without end on channel 0; the channel stops"}},
	    {"a start past the samples",
	     {cmd(0x02, 0x01, 0x00, 0x00)},
	     {"Tfmx: a sample starts past the sample data on channel 0; the channel stops"}},
	    {"20000 words",
	     {cmd(0x03, 0, 0x4E, 0x20), cmd(0x07, 0, 0, 0)},
	     {"Paula: sample length of 20000 words is cut to 16383"}},
	    {"a read past the module",
	     {cmd(0x0A, 0, 0, 0)},
	     {"Tfmx: a macro reads past the module on channel 0; the channel stops"}},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		sys.clearLog();
		ModuleWriter w;
		w.step({{0, 0}});
		w.patterns = {{cmd(0x00, 0, 0, 0), cmd(0xF3, 50, 0, 0), cmd(0xF0, 0, 0, 0)}};
		w.macros = {r.macro};
		TestTfmx player;
		ASSERT_TRUE(load(player, w.bytes()));
		player.doSong(0);
		for (int tick = 0; tick < 5; ++tick)
			player.interrupt();
		EXPECT_EQ(sys.warnings(), r.warnings);
	}
}

TEST(Tfmx, BadPatternsStopTheSongInsteadOfReadingOnOrSpinning) {
	TestSupport::ChipSystem sys;
	const struct {
		Entry entry;
		const char *warning;
	} rows[] = {
	    // No end: the next entry lies past the file.
	    {cmd(0xFF, 0, 0, 0), "Tfmx: a pattern reads past the module; the song stops"},
	    // A pattern that ends at once, on a track of one step, ends again and again.
	    {cmd(0xF0, 0, 0, 0), "Tfmx: the patterns run without end; the song stops"},
	};
	for (const auto &r : rows) {
		sys.clearLog();
		ModuleWriter w;
		w.step({{0, 0}});
		w.patterns = {{r.entry}};
		w.macros = {{cmd(0x04, 0, 0, 0)}};
		TestTfmx player;
		ASSERT_TRUE(load(player, w.bytes()));
		player.doSong(0);
		player.interrupt();
		EXPECT_EQ(player.getSongIndex(), -1);
		EXPECT_FALSE(player.playing());
		EXPECT_THAT(sys.warnings(), ElementsAre(r.warning));
	}
}

// Four voices of looped, enveloped, vibrato, sliding and one-shot notes under a master fade, read
// in parts of random lengths: the hashes were taken from the mixer before it was made faster, so
// the player must still give the same samples bit for bit.
TEST(Tfmx, ASongOfEveryVoiceEffectGivesTheSameSamples) {
	TestSupport::ChipSystem sys;
	ModuleWriter w;
	w.last = 3;
	w.command(4, 3, 40); // fade to 40 a step every 3 ticks
	w.step({{0, 0}, {1, 0}, {2, 3}, {3, 0}});
	w.command(1, 1, 1); // the patterns once more
	w.command(0);
	for (byte v = 0; v < 4; ++v) {
		std::vector<Entry> pattern;
		for (int row = 0; row < 24; ++row) {
			const byte note = (byte)(8 + (row * 5 + v * 7) % 30);
			if (row % 7 == 6)
				pattern.push_back(cmd((byte)(0xC0 | note), 2, (byte)(0x30 | v), 12)); // slide
			else
				pattern.push_back(cmd((byte)(0x80 | note), (byte)((row + v) % 3), (byte)(v << 4 | v), 3));
			if (row % 9 == 4)
				pattern.push_back(cmd(0xF5, 0, v, 0));
		}
		pattern.push_back(cmd(0xF0, 0, 0, 0));
		w.patterns.push_back(pattern);
	}
	w.macros = {
	    // A looped wave with vibrato.
	    {cmd(0x02, 0, 0, 32), cmd(0x03, 0, 0, 16), cmd(0x08, 0, 0, 0), cmd(0x0E, 0, 0, 64), cmd(0x0C, 8, 0, 3),
	     cmd(0x01, 0, 0, 0), cmd(0x04, 0, 0xFF, 0xFF)},
	    // A longer loop whose volume falls, its start swept, released on a key up.
	    {cmd(0x02, 0, 0, 64), cmd(0x03, 0, 0, 48), cmd(0x08, 0, 0, 0), cmd(0x0D, 0, 0, 40), cmd(0x0F, 2, 1, 8),
	     cmd(0x01, 0, 0, 0), cmd(0x11, 4, 0, 2), cmd(0x04, 0, 0, 1), cmd(0x10, 0, 0, 7), cmd(0x0F, 4, 0, 0),
	     cmd(0x04, 0, 0xFF, 0xFF)},
	    // A one-shot of 200 bytes at a fixed note, then the silent repeat.
	    {cmd(0x02, 0, 0, 0), cmd(0x03, 0, 0, 100), cmd(0x09, 30, 0, 0), cmd(0x0E, 0, 0, 50), cmd(0x01, 0, 0, 0),
	     cmd(0x19, 0, 0, 0), cmd(0x04, 0, 0xFF, 0xFF)},
	};
	std::string samples(256, '\0');
	std::mt19937 bytes(115);
	for (char &c : samples)
		c = (char)bytes();
	const uint64 hashes[2] = {10536067908804665228ull, 38914338029340183ull};
	for (int stereo = 0; stereo < 2; ++stereo) {
		Audio::Tfmx player(44100, stereo != 0);
		ASSERT_TRUE(load(player, w.bytes(), samples));
		player.doSong(0);
		std::mt19937 sizes(9);
		uint64 hash = 14695981039346656037ull;
		int nonZero = 0;
		for (int part = 0; part < 600; ++part) {
			std::vector<int16> out(2 * (1 + sizes() % 1500));
			player.readBuffer(out.data(), (int)out.size());
			for (int16 s : out) {
				nonZero += s != 0;
				hash = (hash ^ (uint16)s) * 1099511628211ull;
			}
		}
		EXPECT_FALSE(player.playing()) << "the song ran to its end";
		EXPECT_GT(nonZero, 100000) << "the song plays";
		EXPECT_EQ(hash, hashes[stereo]) << "stereo " << stereo;
	}
	EXPECT_THAT(sys.warnings(), IsEmpty());
}

} // namespace

// The fuzz input's form: two slots of a pattern that plays a note 251 times over a loop before it
// waits, every tick, at the fastest tempo. Its 1,004 commands a tick kept 2 s of song busy for
// longer than 2 s; it stops at its first tick. Eight patterns of 28 notes a tick still play.
TEST(Tfmx, ASongOfHundredsOfCommandsATickStopsAndAFullOneDoesNot) {
	TestSupport::ChipSystem sys;
	ModuleWriter w;
	w.command(2, 0, 0x1FF);
	w.step({{0, 0}, {0, 0}});
	w.last = 1;
	w.patterns = {{cmd(0x00, 0, 0, 0), cmd(0xF1, 250, 0, 0), cmd(0xF3, 0, 0, 0), cmd(0xF2, 0, 0, 0)}};
	w.macros = {{cmd(0x04, 0, 0, 0)}};
	TestTfmx player;
	ASSERT_TRUE(load(player, w.bytes()));
	player.doSong(0);
	for (int tick = 0; tick < 405 && player.getSongIndex() >= 0; ++tick) // 2 s at 202 Hz
		player.interrupt();
	EXPECT_EQ(player.getSongIndex(), -1);
	EXPECT_THAT(sys.warnings(), ElementsAre("Tfmx: the patterns run without end; the song stops"));

	sys.clearLog();
	ModuleWriter full;
	full.step({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
	std::vector<Entry> notes;
	for (int i = 0; i < 28; ++i)
		notes.push_back(cmd(0x00, 0, (byte)(i & 3), 0));
	notes.push_back(cmd(0xF3, 0, 0, 0));
	notes.push_back(cmd(0xF2, 0, 0, 0));
	full.patterns = {notes};
	full.macros = {{cmd(0x04, 0, 0, 0)}};
	TestTfmx fullPlayer;
	ASSERT_TRUE(load(fullPlayer, full.bytes()));
	fullPlayer.doSong(0);
	for (int tick = 0; tick < 100; ++tick)
		fullPlayer.interrupt();
	EXPECT_EQ(fullPlayer.getSongIndex(), 0);
	EXPECT_THAT(sys.warnings(), IsEmpty());
}

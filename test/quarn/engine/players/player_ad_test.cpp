// The AdLib player on a chip that logs its registers and whose timer the test runs: a written
// song's instruments, frequencies, drums and levels, the clock of each game, the effects with
// their envelopes, slots and channel priority, a save resumed at its offset, and damaged data.
#include "common/config-manager.h"
#include "common/memstream.h"
#include "common/serializer.h"
#include "engines/quarn/players/player_ad.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "quarn/imuse/old_imuse_save.h"
#include "sound_rig.h"
#include "ticked_chips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::Bytes;
using QuarnTest::TickedOpl;

// A music resource: header with its instruments (channel byte, 16-byte record), then events.
Bytes music(int tempo, bool loops, const std::vector<std::pair<int, Bytes>> &instruments, const Bytes &events,
            int loopStart = 0) {
	Bytes b(147, 0);
	b[2] = 0x80;
	b[3] = tempo;
	b[4] = loops ? 0 : 1;
	b[5] = loopStart & 0xFF;
	b[6] = loopStart >> 8;
	b[10] = (int)instruments.size();
	for (size_t j = 0; j < instruments.size() && j < 8; ++j) {
		b[11 + j] = instruments[j].first;
		for (size_t k = 0; k < instruments[j].second.size(); ++k)
			b[19 + 16 * j + k] = instruments[j].second[k];
	}
	b.insert(b.end(), events.begin(), events.end());
	return b;
}

// The call that runs the first events at tempo 255: 40 music ticks, the first call giving none.
const int kFirstEvent = 41;

// A melodic instrument: C0 = 0x01 (additive), modulator 21 41 61 81 E1, carrier 22 10 62 82 E2.
const Bytes kPiano = {0, 0, 0x01, 0x21, 0x41, 0x61, 0x81, 0xE1, 0x22, 0x10, 0x62, 0x82, 0xE2, 0};

struct Rig : QuarnTest::SoundRig {
	explicit Rig(byte game = GID_INDY3) : SoundRig(3, game), player(new Player_AD(&vm, mixerMutex, chip)) {}
	~Rig() { delete player; }
	// The log's lines since the last call.
	std::vector<std::string> take() {
		std::vector<std::string> out;
		out.swap(chip->log);
		return out;
	}
	bool wrote(const std::vector<std::string> &log, const std::string &line) {
		return std::find(log.begin(), log.end(), line) != log.end();
	}
	Common::Mutex mixerMutex;
	TickedOpl *chip = new TickedOpl();
	Player_AD *player;
};

// The tick of the first write of a line, counting from now; -1 when it does not come.
int ticksUntil(Rig &r, const std::string &line, int limit) {
	for (int t = 1; t <= limit; ++t) {
		r.chip->tick();
		if (r.wrote(r.take(), line))
			return t;
	}
	return -1;
}

TEST(QuarnPlayerAD, StartsItsChipAndClock) {
	Rig r;
	EXPECT_EQ(r.chip->frequency(), 472);
	EXPECT_EQ(r.take(), (std::vector<std::string>{"R 001=00", "R 0BD=00", "R 008=00", "R 001=20"}));
}

TEST(QuarnPlayerAD, ASongsInstrumentsFrequenciesAndNoteOff) {
	Rig r;
	// Note 60 on channel 1 after the 40-tick start, a delay of 8 (4 ticks), its note off, the end.
	r.put(1, music(0xFF, false, {{1, kPiano}}, {0x90, 60, 0x7F, 8, 0x80, 60, 0, 0, 0xFF, 0x2F}));
	r.player->startSound(1);
	EXPECT_EQ(r.player->getSoundStatus(1), 1);
	r.take();
	// The tempo byte 255 against 256 gives a music tick on every call but the first.
	r.chip->tick(kFirstEvent);
	const std::vector<std::string> on = r.take();
	const std::vector<std::string> expected = {"R 0C0=01", "R 020=21", "R 040=41", "R 060=61", "R 080=81", "R 0E0=E1",
	                                           "R 023=22", "R 043=10", "R 063=62", "R 083=82", "R 0E3=E2",
	                                           // n = 29: block 2, F-number 683 = 0x2AB
	                                           "R 0A0=AB", "R 0B0=2A"};
	EXPECT_EQ(on, expected);
	EXPECT_EQ(ticksUntil(r, "R 0B0=0A", 10), 4);
	r.chip->tick(2);
	EXPECT_EQ(r.player->getSoundStatus(1), 0) << "the end of a piece that plays once";
}

TEST(QuarnPlayerAD, FrequenciesOfNotes) {
	const struct {
		int note;
		const char *a0, *b0;
	} rows[] = {
	    {31, "R 0A0=00", "R 0B0=22"},  // n = 0: block 0, 512
	    {20, "R 0A0=00", "R 0B0=22"},  // below 31 plays as 31
	    {42, "R 0A0=C7", "R 0B0=23"},  // n = 11: 967
	    {43, "R 0A0=00", "R 0B0=26"},  // n = 12: block 1, 512
	    {127, "R 0A0=00", "R 0B0=22"}, // n = 96: block 8 wraps into the key bit
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.note);
		Rig r;
		r.put(1, music(0xFF, false, {{1, kPiano}}, {0x90, row.note, 0x7F, 0, 0xFF, 0x2F}));
		r.player->startSound(1);
		r.take();
		r.chip->tick(kFirstEvent);
		const std::vector<std::string> log = r.take();
		EXPECT_TRUE(r.wrote(log, row.a0));
		EXPECT_TRUE(r.wrote(log, row.b0));
	}
}

TEST(QuarnPlayerAD, DrumsTakeChannelsSixToEightAndRegisterBD) {
	Rig r;
	Bytes snare = kPiano;
	snare[0] = 0x55;
	snare[1] = 0x2B; // key bit set in the data: never written
	snare[13] = 2;
	// Eight melodic notes and a snare: the melodic notes find six channels only.
	Bytes events;
	for (int i = 0; i < 7; ++i)
		events.insert(events.end(), {0x90, 50 + i, 0x7F, 0});
	events.insert(events.end(), {0x91, 60, 0x7F, 0, 0x81, 60, 0, 0, 0xFF, 0x2F});
	r.put(1, music(0xFF, true, {{1, kPiano}, {2, snare}}, events));
	r.player->startSound(1);
	EXPECT_TRUE(r.wrote(r.take(), "R 0BD=20"));
	r.chip->tick(kFirstEvent);
	const std::vector<std::string> log = r.take();
	for (int ch = 0; ch < 6; ++ch)
		EXPECT_TRUE(r.wrote(log, "R 0C" + std::to_string(ch) + "=01")) << ch;
	EXPECT_FALSE(r.wrote(log, "R 0C6=01"));
	// The snare: its operator 0x14 from the carrier bytes, channel 7's A0/B0/C0, bit 0x08.
	for (const char *line : {"R 034=22", "R 054=10", "R 0A7=55", "R 0B7=0B", "R 0C7=01", "R 0BD=28", "R 0BD=20"})
		EXPECT_TRUE(r.wrote(log, line)) << line;
}

TEST(QuarnPlayerAD, LevelsFollowTheVolumesAndVolumeZeroHoldsTheKey) {
	Rig r;
	ConfMan.setInt("music_volume", 128);
	r.put(1, music(0xFF, true, {{1, kPiano}}, {0x90, 60, 0x7F, 0x7F, 0xFF, 0x2F}));
	r.player->startSound(1);
	r.chip->tick(kFirstEvent);
	std::vector<std::string> log = r.take();
	// Additive: both levels scale; 63 - 128 x (63 - 16) / 255 = 40; 63 - 128 x (63 - 1) / 255 = 32.
	EXPECT_TRUE(r.wrote(log, "R 043=28"));
	EXPECT_TRUE(r.wrote(log, "R 040=60"));
	ConfMan.setInt("music_volume", 0);
	r.player->setMusicVolume(0);
	log = r.take();
	EXPECT_TRUE(r.wrote(log, "R 0B0=0A")) << "volume 0 takes the key off";
	EXPECT_TRUE(r.wrote(log, "R 043=3F"));
	EXPECT_EQ(r.player->cachedRegister(0xB0), 0x2A) << "the cache keeps the note";
	ConfMan.setInt("music_volume", 255);
	r.player->setMusicVolume(255);
	EXPECT_TRUE(r.wrote(r.take(), "R 0B0=2A")) << "raising the volume keys the held note again";
}

TEST(QuarnPlayerAD, TheClockOfEachGame) {
	const struct {
		const char *name;
		byte game;
		int tempo;
		Bytes delay;
		double calls; // timer calls from the first note to the second
	} rows[] = {
	    {"Indy 3 at tempo 128: delay 32 is 16 music ticks, one every second call", GID_INDY3, 128, {32}, 32},
	    {"the two-byte delay 80 00 waits one music tick", GID_INDY3, 0xFF, {0x80, 0x00}, 1},
	    {"two bytes: (1 << 7 | 2) >> 1 = 65", GID_INDY3, 0xFF, {0x81, 0x02}, 65},
	    {"Loom: a quarter of the delay, twice the tempo, against 473", GID_LOOM, 128, {32}, 8 * 473 / 256.0},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		Rig r(row.game);
		Bytes events = {0x90, 60, 0x7F};
		events.insert(events.end(), row.delay.begin(), row.delay.end());
		events.insert(events.end(), {0x91, 62, 0x7F, 0x7F, 0xFF, 0x2F});
		Bytes second = kPiano;
		second[2] = 0x03;
		r.put(1, music(row.tempo, true, {{1, kPiano}, {2, second}}, events));
		r.player->startSound(1);
		r.take();
		ASSERT_GT(ticksUntil(r, "R 0C0=01", 1000), 0);
		EXPECT_NEAR(ticksUntil(r, "R 0C1=03", 20000), row.calls, 1);
	}
}

TEST(QuarnPlayerAD, TheMusicTimerStepsOncePer121MusicTicks) {
	Rig r;
	r.put(1, music(0xFF, true, {{1, kPiano}}, {0x90, 60, 0x7F, 0x7F, 0xFF, 0x2F}));
	r.player->startSound(1);
	// 256 calls give 255 music ticks.
	r.chip->tick(121 * 256 / 255 + 1);
	EXPECT_EQ(r.player->getMusicTimer(), 1);
}

// An effect: priority, a skipped byte, channel 0's commands.
Bytes effect(int priority, const Bytes &commands) {
	Bytes b = {priority, 0};
	b.insert(b.end(), commands.begin(), commands.end());
	return b;
}

// The instrument command: A0 = 0x40, B0 = 0x31 (key bit dropped), C0 = 0x00, modulator, carrier.
const Bytes kSfxInstrument = {0x01, 0x40, 0x31, 0x00, 0x21, 0x30, 0x61, 0x81, 0xE1, 0x22, 0x20, 0x62, 0x82, 0xE2, 0};

// A note whose first envelope ramps the carrier level (parameter 2) to level index 15 over 4 steps
// and ends; the second is unused.
Bytes note(int flags = 0x82, int phase0 = 0x1F, int phase1 = 0x10, int byte3 = 0x00, int time = 0) {
	return {0x02, flags, phase0, phase1, byte3, time, 0, 0, 0, 0, 0};
}

// The instrument command, the note, and the end when `end` is given.
Bytes instrumentAndNote(const Bytes &n, Bytes end = {0xFF}) {
	Bytes b = kSfxInstrument;
	b.insert(b.end(), n.begin(), n.end());
	b.insert(b.end(), end.begin(), end.end());
	return b;
}

// A channel whose note holds on: its envelope repeats.
Bytes heldChannel(Bytes end = {0xFF}) {
	return instrumentAndNote(note(0x8A, 0x9F, 0x90, 0xF0), end);
}

TEST(QuarnPlayerAD, AnEffectsInstrumentNoteAndEnvelope) {
	Rig r;
	const Bytes cmds = instrumentAndNote(note());
	r.put(2, effect(10, cmds));
	r.player->startSound(2);
	EXPECT_TRUE(r.wrote(r.take(), "R 0BD=00")) << "an effect silences the drums";
	// Every fourth call runs the effects: the first one parses.
	r.chip->tick(4);
	std::vector<std::string> log = r.take();
	for (const char *line : {"R 0C0=00", "R 023=22", "R 043=20", "R 0A0=40", "R 0B0=11", "R 0B0=31"})
		EXPECT_TRUE(r.wrote(log, line)) << line;
	// The level starts at 63 - 0x20 = 31 and ramps to (65535 x 63) >> 16 = 62 in 4 steps of 7 and
	// the carried remainder of 3 a step, written as 63 - value: 25, 17, 9, 1.
	std::vector<std::string> levels;
	for (int step = 0; step < 4; ++step) {
		r.chip->tick(4);
		for (const std::string &line : r.take())
			if (line.compare(0, 6, "R 043=") == 0)
				levels.push_back(line);
	}
	EXPECT_EQ(levels, (std::vector<std::string>{"R 043=19", "R 043=11", "R 043=09", "R 043=01"}));
}

TEST(QuarnPlayerAD, EffectSlotsAndChannelPriority) {
	Rig r;
	const Bytes held = heldChannel();
	for (int s = 1; s <= 4; ++s)
		r.put(s, effect(s * 10, held));
	for (int s = 1; s <= 3; ++s)
		r.player->startSound(s);
	// A fourth effect of higher priority takes the weakest slot.
	r.player->startSound(4);
	EXPECT_EQ(r.player->getSoundStatus(1), 0);
	EXPECT_EQ(r.player->getSoundStatus(4), 1);
	// A weaker one finds no slot.
	r.put(5, effect(5, held));
	r.player->startSound(5);
	EXPECT_EQ(r.player->getSoundStatus(5), 0);

	// Music notes take the effects' channels: nine notes stop all three effects.
	Bytes events;
	for (int i = 0; i < 9; ++i)
		events.insert(events.end(), {0x90, 50 + i, 0x7F, 0});
	events.insert(events.end(), {0x90, 70, 0x7F, 0x7F, 0xFF, 0x2F});
	r.put(9, music(0xFF, true, {{1, kPiano}}, events));
	r.player->startSound(9);
	r.chip->tick(kFirstEvent);
	for (int s = 2; s <= 4; ++s)
		EXPECT_EQ(r.player->getSoundStatus(s), 0) << s;
	// The tenth note finds all nine channels held by music and is dropped.
	EXPECT_FALSE(r.wrote(r.take(), "R 0B0=36"));
	// Effects never take music channels.
	r.player->startSound(2);
	EXPECT_EQ(r.player->getSoundStatus(2), 0);
}

TEST(QuarnPlayerAD, DrumModeStopsTheEffectsOnItsChannels) {
	Rig r;
	// Three effects of three channels each fill all nine.
	Bytes three = heldChannel({0x00});
	for (const Bytes &more : {heldChannel({0x00}), heldChannel()})
		three.insert(three.end(), more.begin(), more.end());
	for (int s = 1; s <= 3; ++s) {
		r.put(s, effect(100, three));
		r.player->startSound(s);
		EXPECT_EQ(r.player->getSoundStatus(s), 1) << s;
	}
	Bytes snare = kPiano;
	snare[13] = 2;
	r.put(9, music(0xFF, true, {{1, snare}}, {0x90, 60, 0x7F, 0x7F, 0xFF, 0x2F}));
	r.player->startSound(9);
	EXPECT_EQ(r.player->getSoundStatus(1), 1);
	EXPECT_EQ(r.player->getSoundStatus(2), 1);
	EXPECT_EQ(r.player->getSoundStatus(3), 0) << "the effect on channels 6-8";
	r.chip->tick(400);
	r.player->stopAllSounds();
	EXPECT_EQ(r.player->getSoundStatus(9), 0);
}

TEST(QuarnPlayerAD, ASaveOfVersion96ResumesTheMusicAtItsOffset) {
	Bytes events;
	for (int i = 0; i < 6; ++i)
		events.insert(events.end(), {0x90, 50 + i, 0x7F, 20});
	events.insert(events.end(), {0xFF, 0x2F});
	const Bytes song = music(0xFF, true, {{1, kPiano}}, events);
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	std::vector<std::string> played;
	{
		Rig r;
		r.put(1, song);
		r.put(2, effect(10, {0xFF}));
		r.player->startSound(1);
		r.chip->tick(kFirstEvent + 3 * 10);
		played = r.take();
		Common::Serializer s(nullptr, &out);
		s.setVersion(96);
		r.player->saveLoadWithSerializer(s);
	}
	EXPECT_EQ(out.size(), 36u);
	Rig r;
	r.put(1, song);
	Common::MemoryReadStream in(out.getData(), out.size());
	Common::Serializer s(&in, nullptr);
	s.setVersion(96);
	r.take();
	r.player->saveLoadWithSerializer(s);
	EXPECT_EQ(in.pos(), in.size());
	EXPECT_EQ(r.player->getSoundStatus(1), 1);
	const std::vector<std::string> resumed = r.take();
	// The held notes of the first four sound again, and nothing was keyed during the seek.
	for (int ch = 0; ch < 4; ++ch) {
		const byte b0 = r.player->cachedRegister(0xB0 + ch);
		EXPECT_TRUE(b0 & 0x20) << ch;
		char line[16];
		snprintf(line, sizeof(line), "R 0B%d=%02X", ch, b0);
		EXPECT_EQ(std::count(resumed.begin(), resumed.end(), line), 1) << line;
	}
	EXPECT_EQ(r.player->cachedRegister(0xB4), 0) << "the fifth note was not reached";
}

TEST(QuarnPlayerAD, ASaveBelowVersion95ReadsTheMusicSystemsStateAndPlaysOn) {
	// Then the interactive music system played these games: its state, one player on sound 1.
	QuarnTest::OldIMuseSave old{94, {}};
	std::string bytes = old.make(128);
	const size_t state = bytes.size();
	bytes += std::string("\xEE\xFF\xC0\x00", 4); // the save's next field
	Rig r;
	r.put(1, music(0xFF, true, {{1, kPiano}}, {0x90, 60, 0x7F, 0x7F, 0xFF, 0x2F}));
	r.player->startSound(1);
	Common::MemoryReadStream in((const byte *)bytes.data(), (uint32)bytes.size());
	Common::Serializer s(&in, nullptr);
	s.setVersion(94);
	r.player->saveLoadWithSerializer(s);
	EXPECT_EQ((size_t)in.pos(), state) << "reads exactly the state of that version";
	uint32 after = 0;
	s.syncAsUint32LE(after);
	EXPECT_EQ(after, 0xC0FFEEu);
	EXPECT_EQ(r.player->getSoundStatus(1), 1) << "what plays goes on";
	EXPECT_TRUE(r.h.warnings().empty());
}

TEST(QuarnPlayerAD, DamagedDataEndsTheSoundWithAWarning) {
	const struct {
		const char *name;
		Bytes data;
		const char *warning; // null: none
		bool playing;        // after 2000 calls
	} rows[] = {
	    {"a tempo of 0 is ignored",
	     music(0xFF, true, {{1, kPiano}}, {0xFF, 0x51, 2, 0, 0, 0, 0x90, 60, 0x7F, 0x7F, 0xFF, 0x2F}), nullptr, true},
	    {"a meta length past the end", music(0xFF, true, {}, {0xFF, 0x01, 0x40, 1, 2}),
	     "Player_AD: music 1 has a meta event past its data", false},
	    {"no end of track", music(0xFF, true, {}, {0x90, 60, 0x7F}), "Player_AD: music 1 ends inside a delay", false},
	    {"a loop of no delay", music(0xFF, true, {}, {0x90, 60, 0x7F, 0, 0xFF, 0x2F}),
	     "Player_AD: music 1 loops without a delay", false},
	    {"a loop start past the end", music(0xFF, true, {}, {0x90, 60, 0x7F, 0, 0xFF, 0x2F}, 500),
	     "Player_AD: music 1 runs past its data", false},
	    {"more than eight instruments",
	     [] {
		     Bytes m = music(0xFF, true, {{1, kPiano}}, {0x90, 60, 0x7F, 0x7F, 0xFF, 0x2F});
		     m[10] = 200;
		     return m;
	     }(),
	     nullptr, true},
	    {"a header cut short", Bytes{0, 0, 0x80, 1, 0, 0, 0, 0, 0, 0, 0},
	     "Player_AD: music 1 is too short for its header", false},
	    {"three bytes", Bytes{0, 0, 0x80}, "Player_AD: music 1 is too short for its header", false},
	    {"two bytes", Bytes{0, 0}, "Player_AD: sound 1 is too short", false},
	    {"an effect that loops with no note", effect(10, instrumentAndNote({}, {0x80})),
	     "Player_AD: effect 1 loops without a note", false},
	    {"an effect of four channels", effect(10, {0x00, 0x00, 0x00, 0xFF}),
	     "AD SFX resource 1 uses more than 3 channels", false},
	    {"an effect note cut short", effect(10, {0x02, 0x82, 0x1F}), nullptr, false},
	    {"an effect whose descriptor names parameter 7", effect(10, instrumentAndNote(note(0x87, 0x1F, 0x1F, 0x00, 0))),
	     nullptr, false},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		Rig r;
		r.put(1, row.data);
		r.player->startSound(1);
		r.chip->tick(2000);
		std::vector<std::string> expected;
		if (row.warning)
			expected.push_back(row.warning);
		EXPECT_EQ(r.h.warnings(), expected);
		EXPECT_EQ(r.player->getSoundStatus(1), row.playing ? 1 : 0);
		// A sound the chip's timer ended lets its resource go at the frame's next call.
		r.player->getMusicTimer();
		EXPECT_EQ(r.vm._res->isLocked(rtSound, 1), row.playing);
	}
}

TEST(QuarnPlayerAD, AMissingResourceIsIgnored) {
	Rig r;
	r.player->startSound(7);
	r.player->stopSound(7);
	EXPECT_EQ(r.player->getSoundStatus(7), 0);
}

} // namespace

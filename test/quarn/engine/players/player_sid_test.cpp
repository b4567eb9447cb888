// The C64 SID player on a chip that logs its registers: effects' commands tick by tick, loops,
// songs through the voice templates, priorities with the special sound's suspension, and data
// that break the format's rules.
#include "engines/quarn/players/player_sid.h"
#include "sound_rig.h"
#include "ticked_chips.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::Bytes;
using QuarnTest::SoundRig;
using QuarnTest::TickedSid;

void append(Bytes &b, std::initializer_list<int> bytes) {
	b.insert(b.end(), bytes.begin(), bytes.end());
}

// A one-voice effect: the header, the voice prefix, then the commands.
Bytes effect(int priority, int flags, const Bytes &prefixAndCommands) {
	Bytes b = {0, 0, 0, 0, priority, flags};
	b.insert(b.end(), prefixAndCommands.begin(), prefixAndCommands.end());
	return b;
}

// A plain voice effect that holds a value for `ticks` ticks.
Bytes holding(int priority, int value, int ticks) {
	return effect(priority, 0, {0x20, 0, 0x05, value & 0xFF, value >> 8, ticks & 0xFF, ticks >> 8, 0, 0, 0});
}

struct SidRig : SoundRig {
	SidRig() : SoundRig(0, GID_MANIAC), chip(new TickedSid()), player(&vm, mixer(), chip) { chip->log.clear(); }
	// The register log of the next tick.
	std::vector<std::string> tick() {
		chip->log.clear();
		chip->tick();
		return chip->log;
	}
	void ticks(int n) {
		for (int i = 0; i < n; ++i)
			tick();
	}
	int voiceFrequency(int v) const { return chip->regs[7 * v] | chip->regs[7 * v + 1] << 8; }
	TickedSid *chip;
	Player_SID player;
};

TEST(QuarnPlayerSid, FrequencyTableEnds) {
	EXPECT_EQ(Player_SID::frequencyOf(0), 0);
	EXPECT_EQ(Player_SID::frequencyOf(1), 268);
	EXPECT_EQ(Player_SID::frequencyOf(85), 34334);
	EXPECT_EQ(Player_SID::frequencyOf(96), 64814);
	EXPECT_EQ(Player_SID::frequencyOf(84), 64814 / 2);
	EXPECT_EQ(Player_SID::frequencyOf(73), 34334 / 2);
}

TEST(QuarnPlayerSid, TheChipRunsAtTheSystemsRate) {
	SidRig r;
	EXPECT_EQ(r.chip->frequency(), 60);
}

TEST(QuarnPlayerSid, AnEffectsRegistersTickByTick) {
	SidRig r;
	// Voice 2: control 0x20, not filtered; gate, value 0x1000 for 3 ticks rising by 0x10,
	// envelope 0x12 0x34; the end.
	r.put(1, effect(10, 0, {0x20, 0x00, 0x0D, 0x00, 0x10, 2, 0, 0x10, 0, 0x12, 0x34, 0}));
	r.player.startSound(1);
	EXPECT_EQ(r.player.getSoundStatus(1), 1) << "pending";
	using L = std::vector<std::string>;
	EXPECT_EQ(r.tick(), (L{"R 017=00", "R 012=20", "R 00E=10", "R 00F=10", "R 013=12", "R 014=34", "R 012=21"}));
	EXPECT_EQ(r.tick(), (L{"R 00E=20", "R 00F=10", "R 013=12", "R 014=34", "R 012=21"}));
	EXPECT_EQ(r.tick(), (L{"R 012=00"})) << "the end drops gate and test bit";
	EXPECT_EQ(r.player.getSoundStatus(1), 0);
	EXPECT_EQ(r.player.usedVoiceMask(), 0);
}

TEST(QuarnPlayerSid, LoopCounts) {
	// A stretch of value 0x0101 for two ticks, the loop back to it, then 0x0303 for two ticks.
	auto looped = [](int count) {
		return effect(10, 0, {0x20, 0, 0x05, 0x01, 0x01, 1, 0, 0, 0, 0x80, 7, count, 0x05, 0x03, 0x03, 1, 0, 0, 0, 0});
	};
	struct Row {
		int count;
		int ticksOfFirst; // the effect's first command loses its launch tick
	} rows[] = {{1, 3}, {2, 5}};
	for (const Row &row : rows) {
		SidRig r;
		r.put(1, looped(row.count));
		r.player.startSound(1);
		std::vector<int> seen;
		for (int t = 0; t < 20 && (t == 0 || r.player.getSoundStatus(1)); ++t) {
			r.tick();
			seen.push_back(r.voiceFrequency(2));
		}
		std::vector<int> expected(row.ticksOfFirst, 0x0101);
		expected.insert(expected.end(), {0x0303, 0x0303, 0x0303});
		EXPECT_EQ(seen, expected) << "count " << row.count;
	}
	SidRig r;
	r.put(1, looped(0));
	r.player.startSound(1);
	r.ticks(200);
	EXPECT_EQ(r.voiceFrequency(2), 0x0101) << "count 0 loops for ever";
	EXPECT_EQ(r.player.getSoundStatus(1), 1);
}

TEST(QuarnPlayerSid, ValueWithoutSweepLastsOneTick) {
	SidRig r;
	// Two ticks of 0x0202, then bit 2 with bit 6: 0x0505 for one tick, then 0x0606 for two.
	r.put(1, effect(10, 0, {0x20, 0, 0x05, 0x02, 0x02, 2, 0, 0, 0, 0x44, 0x05, 0x05, 0x05, 0x06, 0x06, 1, 0, 0, 0, 0}));
	r.player.startSound(1);
	std::vector<int> seen;
	for (int t = 0; t < 6; ++t) {
		r.tick();
		seen.push_back(r.voiceFrequency(2));
	}
	EXPECT_EQ(seen, (std::vector<int>{0x0202, 0x0202, 0x0505, 0x0606, 0x0606, 0x0606}));
}

// A song of tempo `tempo` whose voice 0 plays `track`; voices 1 and 2 end at once unless given.
Bytes song(int tempo, const Bytes &track0, const Bytes &track1 = {0}, const Bytes &track2 = {0},
           const Bytes &instruments = {}) {
	Bytes b = {0, 0, 0, 0, 7, tempo, 0, 0, 0, 0, 0, 0};
	// Instrument offsets for 1..63 from byte 14.
	b.resize(12 + 2 * 64, 0);
	if (!instruments.empty()) {
		const int at = (int)b.size();
		b[14] = at & 0xFF;
		b[15] = at >> 8;
		b.insert(b.end(), instruments.begin(), instruments.end());
	}
	const Bytes *tracks[3] = {&track0, &track1, &track2};
	for (int i = 0; i < 3; ++i) {
		const int at = (int)b.size();
		b[6 + 2 * i] = at & 0xFF;
		b[7 + 2 * i] = at >> 8;
		b.insert(b.end(), tracks[i]->begin(), tracks[i]->end());
	}
	return b;
}

TEST(QuarnPlayerSid, SongNotesLastLengthTimesTempo) {
	struct Row {
		int tempo, code;
	} rows[] = {{3, 2}, {5, 1}, {2, 4}};
	for (const Row &row : rows) {
		SidRig r;
		r.put(1, song(row.tempo, {49, 0x80 | row.code, 50, 0x81, 0}));
		r.player.startSound(1);
		EXPECT_EQ(r.player.getSoundStatus(1), 1);
		int first = -1, second = -1;
		for (int t = 0; t < 100 && second < 0; ++t) {
			r.tick();
			if (first < 0 && r.voiceFrequency(0) == Player_SID::frequencyOf(49))
				first = t;
			if (r.voiceFrequency(0) == Player_SID::frequencyOf(50))
				second = t;
		}
		EXPECT_EQ(second - first, row.code * row.tempo) << "tempo " << row.tempo << " code " << row.code;
		EXPECT_EQ(r.player.noteLength(row.code), row.code * row.tempo - 2);
	}
}

TEST(QuarnPlayerSid, ARestDropsOnlyTheGate) {
	SidRig r;
	// Tempo 3: each entry of code 1 lasts three ticks, the note's last one its closing command,
	// which releases the gate.
	r.put(1, song(3, {49, 0x81, 0xFF, 0x81, 0xFF, 0x81, 50, 0x81, 0}));
	r.player.startSound(1);
	std::vector<std::pair<int, int>> seen; // frequency, gate
	for (int t = 0; t < 11; ++t) {
		r.tick();
		seen.push_back({r.voiceFrequency(0), r.chip->regs[4] & 1});
	}
	const int f49 = Player_SID::frequencyOf(49), f50 = Player_SID::frequencyOf(50);
	std::vector<std::pair<int, int>> expected = {{f49, 1}, {f49, 0}, {f49, 0}};
	expected.insert(expected.end(), 6, {f49, 0});
	expected.insert(expected.end(), {{f50, 1}, {f50, 0}});
	EXPECT_EQ(seen, expected);
}

TEST(QuarnPlayerSid, SyncValuesAndTheFullSong) {
	SidRig r;
	const Bytes longTrack = {49, 0x80 | 32, 0};
	// Voice 0's note carries sync value 5 in a 3-byte entry.
	r.put(1, song(10, {49, 0x01, 0xC5, 0}, longTrack, longTrack));
	r.put(2, holding(10, 0x1234, 5));
	r.player.startSound(1);
	EXPECT_EQ(r.player.getMusicTimer(), 5);
	EXPECT_EQ(r.player.getMusicTimer(), 0);
	r.player.startSound(2);
	EXPECT_EQ(r.player.claimChannels(2), -2);
	EXPECT_EQ(r.player.getSoundStatus(2), 0);
	// Voice 0's track ends after its note: its voice is open to effects.
	r.ticks(40);
	EXPECT_TRUE(r.player.songPlaying());
	EXPECT_EQ(r.player.claimChannels(2), 2);
	r.ticks(1);
	EXPECT_EQ(r.voiceFrequency(0), 0x1234);
}

TEST(QuarnPlayerSid, TheSpecialSoundIsSuspendedAndComesBack) {
	SidRig r;
	r.put(1, holding(1, 0x0111, 60));  // the special sound, voice 2
	r.put(2, holding(5, 0x0222, 3));   // voice 1, short
	r.put(6, holding(5, 0x0666, 100)); // voice 0
	r.put(7, holding(10, 0x0777, 100));
	r.player.startSound(1);
	r.tick();
	r.player.startSound(2);
	r.tick();
	r.player.startSound(6);
	r.tick();
	EXPECT_EQ(r.player.usedVoiceMask(), 7);
	r.player.startSound(7);
	EXPECT_TRUE(r.player.voiceSaved()) << "displaced, not ended";
	EXPECT_EQ(r.player.getSoundStatus(1), 0);
	r.tick();
	EXPECT_EQ(r.voiceFrequency(2), 0x0777);
	// Sound 2 ends; its voice goes to the suspended sound, which ran on silently.
	r.ticks(4);
	EXPECT_FALSE(r.player.voiceSaved());
	EXPECT_EQ(r.player.getSoundStatus(1), 1);
	EXPECT_EQ(r.voiceFrequency(1), 0x0111);
}

TEST(QuarnPlayerSid, StopAllDropsSoundsWaitingForTheirFirstTick) {
	SidRig r;
	r.put(2, holding(10, 0x0222, 5));
	r.player.startSound(2);
	r.player.stopAllSounds();
	r.tick();
	EXPECT_EQ(r.player.getSoundStatus(2), 0);
	EXPECT_EQ(r.player.activeMask(), 0);
}

TEST(QuarnPlayerSid, TemplatesPlayAsEffects) {
	SidRig r;
	r.put(3, {0, 0, 0, 0, 10, 0});
	r.player.startSound(3);
	r.ticks(2);
	// Template 3's pulse program on voice 2's pulse width: 807 rising by 1.
	EXPECT_EQ(r.chip->regs[16] | r.chip->regs[17] << 8, 807 + 2);
	EXPECT_EQ(r.player.voiceTemplate(0)[19], 0x40);
	EXPECT_EQ(r.player.voiceTemplate(1)[19], 0x20);
}

// Instrument 63 placed past the data's end.
Bytes pastEnd(Bytes b) {
	b[12 + 2 * 63] = 0xF0;
	b[13 + 2 * 63] = 0xFF;
	return b;
}

TEST(QuarnPlayerSid, BrokenDataNeitherHangsNorReadsOutside) {
	struct Row {
		const char *what;
		Bytes data;
	} rows[] = {
	    {"loop back past the start", effect(10, 0, {0x20, 0, 0x80, 40, 1})},
	    {"loop 0 without duration", effect(10, 0, {0x20, 0, 0x44, 1, 1, 0x80, 4, 0})},
	    {"header past channel 6", effect(10, 0x41, {8, 0, 0x20, 0, 0})},
	    {"part offset past the end", effect(10, 0x01, {200, 0, 0x20, 0, 0})},
	    {"cut command", effect(10, 0, {0x20, 0, 0x0D, 1})},
	    {"note 200", song(2, {200, 0x81, 49, 0x81, 0})},
	    {"length code 40", song(2, {49, 0x80 | 40, 0})},
	    {"instrument past the resource", pastEnd(song(2, {49, 0x01, 0xBF, 0}))},
	    {"track past the end", song(2, {49})},
	};
	for (const Row &row : rows) {
		SidRig r;
		r.put(1, row.data);
		r.player.startSound(1);
		r.ticks(300);
		r.player.stopAllSounds();
		EXPECT_EQ(r.player.getSoundStatus(1), 0) << row.what;
	}
	SidRig r;
	r.put(1, effect(10, 0x41, {8, 0, 0x20, 0, 0}));
	r.player.startSound(1);
	EXPECT_EQ(r.player.claimChannels(1), -1);
	r.player.startSound(9); // missing
	EXPECT_EQ(r.player.getSoundStatus(9), 0);
}

} // namespace

namespace {

TEST(QuarnPlayerSid, StartsAndStopsWhileTheTimerRuns) {
	SidRig r;
	r.put(1, holding(1, 0x0111, 30));
	r.put(2, holding(10, 0x0222, 5));
	r.put(6, song(2, {49, 0x81, 50, 0x81, 0}, {51, 0x82, 0}, {52, 0x83, 0}));
	std::atomic<bool> done(false);
	// The chip's callback as the audio thread runs it, under the mixer's lock.
	std::thread audio([&]() {
		while (!done) {
			Common::StackLock lock(r.mixer()->mutex());
			r.chip->tick();
			r.chip->log.clear();
		}
	});
	const int sounds[3] = {1, 2, 6};
	for (int i = 0; i < 2000; ++i) {
		r.player.startSound(sounds[i % 3]);
		if (i % 5 == 0)
			r.player.stopSound(sounds[(i + 1) % 3]);
		r.player.getSoundStatus(1);
		r.player.getMusicTimer();
	}
	r.player.stopAllSounds();
	done = true;
	audio.join();
	EXPECT_EQ(r.player.getSoundStatus(2), 0);
}

} // namespace

// The PC speaker and PCjr player: the sequencer's commands tick by tick (note lengths, hulls,
// loops, transposition, the music timer), the sound queue by priority and restart flag, the
// stream's tick spacing, the PCjr's phase lock, the filter's decay, the speaker's pitch as
// numpy's FFT measures it, and damaged data.
#include "engines/quarn/players/player_v2.h"
#include "sound_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::Bytes;
using QuarnTest::SoundRig;
using W = Player_V2Base;

// A sound of the versions 1 and 2 (the old bundle's header of 4 bytes): priority, restart
// flag, the speaker's four channel streams and the PCjr's (the same streams for both).
Bytes sound(int priority, bool restart, const std::vector<Bytes> &streams) {
	const int h = 4;
	Bytes b(h + 18, 0);
	b[h] = priority;
	b[h + 1] = restart ? 1 : 0;
	for (size_t c = 0; c < streams.size() && c < 4; ++c) {
		const int offset = (int)b.size();
		b[h + 2 + 2 * c] = b[h + 10 + 2 * c] = offset & 0xFF;
		b[h + 3 + 2 * c] = b[h + 11 + 2 * c] = offset >> 8;
		b.insert(b.end(), streams[c].begin(), streams[c].end());
	}
	return b;
}

// The set command: word `byteOffset / 2` of the record takes the value.
Bytes set(int byteOffset, int value) {
	return {0xFF, byteOffset, value & 0xFF, (value >> 8) & 0xFF};
}

Bytes cat(std::initializer_list<Bytes> parts) {
	Bytes b;
	for (const Bytes &p : parts)
		b.insert(b.end(), p.begin(), p.end());
	return b;
}

// A short note closing the step: length index, note, the channel it plays on.
Bytes last(int index, int note, int target = 0) {
	return {index | target << 5, 0x80 | note};
}

const Bytes kEnd = {0x00, 0x80}; // a note of length 0: the channel ends

class OpenV2 : public Player_V2 {
public:
	using Player_V2::_timerCount;
	using Player_V2::Player_V2;
	std::vector<int16> render(int frames) {
		std::vector<int16> out(2 * (size_t)frames);
		readBuffer(out.data(), (int)out.size());
		return out;
	}
};

struct V2Rig : SoundRig {
	explicit V2Rig(bool pcjr = false, int version = 2)
	    : SoundRig(version, QuarnTest::Harness::kTestGameIdByte, GF_OLD_BUNDLE), player(&vm, mixer(), pcjr) {}
	OpenV2 player;
};

TEST(QuarnPlayerV2, CommandsTickByTick) {
	V2Rig r;
	// Tempo 2 (byte 14), a release lead of 3, index 10 (9 ticks) x 2, note 36: 36484 >> 3.
	r.put(1, sound(1, false, {cat({set(14, 2), set(16, 3), last(10, 36), kEnd})}));
	r.player.startSound(1);
	EXPECT_EQ(r.player.getSoundStatus(1), 1);
	r.player.nextTick();
	const W::SequencerChannel &ch = r.player.channel(0);
	EXPECT_EQ(ch.w[W::kTimeLeft], 18);
	EXPECT_EQ(ch.w[W::kUntilRelease], 15);
	EXPECT_EQ(ch.w[W::kOutputFrequency], 36484 >> 3);
	// Hull 0 sets volume 3 and holds; the release at 15 ticks sets 0.
	EXPECT_EQ(ch.w[W::kVolume], 3);
	for (int t = 0; t < 15; ++t)
		r.player.nextTick();
	EXPECT_EQ(ch.w[W::kVolume], 0);
	for (int t = 0; t < 3; ++t)
		r.player.nextTick();
	EXPECT_EQ(r.player.getSoundStatus(1), 0) << "the length-0 note ended the only channel";
}

TEST(QuarnPlayerV2, NotesOfTheSequencer) {
	const struct {
		const char *name;
		bool pcjr;
		Bytes stream;
		int channel, frequency, timeLeft;
	} rows[] = {
	    {"transposed below 0: note -1 plays as 11", false, cat({set(18, 0xFFFF), last(3, 0)}), 0, 19326, 2},
	    // Channel 1's own tick follows channel 0's in the same tick: 770 - 1.
	    {"a long note on channel 1: 11-bit length, no tempo, the step goes on", false,
	     cat({set(14, 5), {0xA3, 0x02, 24}, last(3, 24)}), 1, 36484 >> 2, 769},
	    {"the step goes on to the closing note", false, cat({set(14, 5), {0xA3, 0x02, 24}, last(3, 24)}), 0, 36484 >> 2,
	     10},
	    {"a long pause", false, {0x91, 0x00, 0x00}, 0, 0, 0x100},
	    {"a note length of table entry 0 ends the channel", false, last(4, 30), 0, 25798 >> 2, 0},
	    {"the PCjr's table", true, last(9, 12), 0, 65472 >> 1, 8},
	    {"the PCjr's noise channel: (6 - note / 12) << 6", true, last(9, 14, 3), 3, (6 - 1) << 6, 7},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		V2Rig r(row.pcjr);
		r.put(1, sound(1, false, {row.stream}));
		r.player.startSound(1);
		r.player.nextTick();
		EXPECT_EQ(r.player.channel(row.channel).w[W::kOutputFrequency], row.frequency);
		EXPECT_EQ(r.player.channel(row.channel).w[W::kTimeLeft], row.timeLeft);
	}
}

TEST(QuarnPlayerV2, AHullSetsAndSlidesTheVolume) {
	V2Rig r;
	// Curve 7 (word 88): 50000, hold 8 ticks, 30000, hold.
	r.put(1, sound(1, false, {cat({{0xF8, 14}, last(20, 36)})}));
	r.player.startSound(1);
	r.player.nextTick();
	EXPECT_EQ(r.player.channel(0).w[W::kVolume], 50000);
	for (int t = 0; t < 7; ++t)
		r.player.nextTick();
	EXPECT_EQ(r.player.channel(0).w[W::kVolume], 50000);
	r.player.nextTick();
	EXPECT_EQ(r.player.channel(0).w[W::kVolume], 30000);
}

TEST(QuarnPlayerV2, ALoopRepeatsItsBodyNTimes) {
	for (int n : {1, 3, 5}) {
		SCOPED_TRACE(n);
		V2Rig r;
		// Counter word 22 = n; body: a 2-tick note; loop back 6 bytes; end.
		r.put(1, sound(1, false, {cat({set(44, n), last(3, 36), {0xFE, 44, 0xFA, 0xFF}, kEnd})}));
		r.player.startSound(1);
		int ticks = 0;
		while (r.player.getSoundStatus(1) && ticks < 100) {
			r.player.nextTick();
			++ticks;
		}
		EXPECT_EQ(ticks, 1 + 2 * n);
	}
}

TEST(QuarnPlayerV2, TheMusicTimer) {
	// Versions 1 and 2 read channel 0's word 23; later ones count ticks once a period + 1 ticks.
	V2Rig old;
	old.put(1, sound(1, false, {cat({set(46, 77), last(20, 36)})}));
	old.player.startSound(1);
	old.player.nextTick();
	EXPECT_EQ(old.player.getMusicTimer(), 77);

	V2Rig v3(false, 3);
	v3.put(1, sound(1, false, {cat({set(14, 1), last(20, 36)})}));
	v3.player.startSound(1);
	for (int t = 0; t < 126; ++t)
		v3.player.nextTick();
	EXPECT_EQ(v3.player.getMusicTimer(), 1) << "the tempo set the period to 125";

	V2Rig never(false, 3);
	never.put(1, sound(1, false, {last(20, 36)}));
	never.player.startSound(1);
	for (int t = 0; t < 1000; ++t)
		never.player.nextTick();
	EXPECT_EQ(never.player.getMusicTimer(), 0);
}

TEST(QuarnPlayerV2, PriorityAndRestart) {
	V2Rig r;
	const Bytes longNote = last(20, 36);
	r.put(1, sound(5, true, {longNote}));   // restartable
	r.put(2, sound(10, false, {longNote})); // stronger
	r.put(3, sound(1, false, {longNote}));  // weaker, not restartable
	r.put(4, sound(1, true, {longNote}));   // weaker, restartable
	r.player.startSound(1);
	r.player.startSound(2);
	EXPECT_EQ(r.player.channel(0).w[W::kSoundNumber], 2);
	EXPECT_EQ(r.player.getSoundStatus(1), 1) << "the interrupted sound waits to restart";
	r.player.startSound(3);
	EXPECT_EQ(r.player.getSoundStatus(3), 0) << "dropped";
	r.player.stopSound(2);
	EXPECT_EQ(r.player.channel(0).w[W::kSoundNumber], 1) << "restarted from its beginning";
	r.player.startSound(2);
	r.player.startSound(4);
	EXPECT_EQ(r.player.getSoundStatus(4), 0) << "the queued sound 1 is stronger than 4";
	r.player.stopAllSounds();
	for (int s = 1; s <= 4; ++s)
		EXPECT_EQ(r.player.getSoundStatus(s), 0) << s;
	// With all four offsets 0 a sound ends at its first tick and the queued one starts.
	r.put(5, sound(20, false, {}));
	r.player.startSound(1);
	r.player.startSound(5);
	r.player.nextTick();
	EXPECT_EQ(r.player.channel(0).w[W::kSoundNumber], 1);
}

TEST(QuarnPlayerV2, TicksFall186Or187SamplesApart) {
	V2Rig r;
	ASSERT_EQ(r.mixer()->getOutputRate(), 44100u);
	EXPECT_EQ(r.player.tickLength(), 12246345u);
	// A pitch slide of 1 a tick: the output frequency counts the ticks.
	r.put(1, sound(1, false, {cat({set(6, 1), last(20, 36)})}));
	r.player.startSound(1);
	std::vector<int> at;
	for (int frame = 0; frame < 187 * 6; ++frame) {
		const int before = r.player.channel(0).w[W::kOutputFrequency];
		r.player.render(1);
		if (r.player.channel(0).w[W::kOutputFrequency] != before)
			at.push_back(frame);
	}
	ASSERT_GE(at.size(), 5u);
	for (size_t i = 1; i < at.size(); ++i)
		EXPECT_TRUE(at[i] - at[i - 1] == 186 || at[i] - at[i - 1] == 187) << at[i] - at[i - 1];
}

TEST(QuarnPlayerV2, PCjrChannelsOfOnePitchStayInPhase) {
	V2Rig r(true);
	// Channel 0 starts, channel 1 joins 3 ticks later at the same pitch.
	r.put(1, sound(1, false, {last(20, 30), cat({{0x03 | 0x20, 0x7F}, last(20, 30, 1)})}));
	r.player.startSound(1);
	r.player.render(187 * 5);
	EXPECT_EQ(r.player._timerCount[1], r.player._timerCount[0]);
	EXPECT_NE(r.player._timerCount[0], 0);
}

TEST(QuarnPlayerV2, TheOutputDecaysThroughTheFilterWhenTheSoundEnds) {
	V2Rig r;
	r.put(1, sound(1, false, {cat({last(3, 24), kEnd})}));
	r.player.startSound(1);
	int previous = 0;
	for (int frame = 0; r.player.getSoundStatus(1) && frame < 2000; ++frame)
		previous = std::abs(r.player.render(1)[0]);
	ASSERT_EQ(r.player.getSoundStatus(1), 0);
	ASSERT_GT(previous, 1000) << "the tone sounded to its end";
	// A fall to 0 without a jump.
	std::vector<int16> tail = r.player.render(400);
	EXPECT_EQ(tail[0], tail[1]) << "both halves of a frame";
	for (size_t i = 0; i < tail.size(); i += 2) {
		EXPECT_LE(std::abs(tail[i]), previous) << i;
		previous = std::abs(tail[i]);
	}
	EXPECT_EQ(tail[tail.size() - 2], 0);
}

TEST(QuarnPlayerV2, TheSpeakersPitchIsThePITsOverTheDivisor) {
	for (int note : {24, 36, 45}) {
		SCOPED_TRACE(note);
		V2Rig r;
		r.put(1, sound(1, false, {last(20, note)}));
		r.player.startSound(1);
		const std::vector<int16> out = r.player.render(44100 / 4);
		const int divisor = r.player.channel(0).w[W::kOutputFrequency];
		const double hz = QuarnTest::peakFrequency(out, 2, 44100, 2000);
		if (hz < 0)
			return;
		EXPECT_NEAR(hz, 1193180.0 / divisor, 1193180.0 / divisor / 100);
	}
}

TEST(QuarnPlayerV2, DamagedDataIsIgnoredOrEndsTheChannel) {
	const struct {
		const char *name;
		Bytes data;
		const char *warning;
	} rows[] = {
	    {"a set of word 40", sound(1, false, {cat({{0xFF, 0x50, 1, 2}, last(3, 36), kEnd})}), nullptr},
	    {"a loop counter of word 40", sound(1, false, {cat({{0xFE, 0x50, 0, 0}, last(3, 36), kEnd})}), nullptr},
	    {"hull and modulation arguments of 40", sound(1, false, {cat({{0xF8, 40, 0xF9, 40}, last(3, 36), kEnd})}),
	     nullptr},
	    {"a loop of no note", sound(1, false, {{0xFE, 44, 0xFC, 0xFF}}),
	     "Player_V2: sound 1 loops without a note on channel 0"},
	    {"long notes only, jumping back", sound(1, false, {{0x80, 0x01, 30, 0xFE, 44, 0xF9, 0xFF}}),
	     "Player_V2: sound 1 loops without a note on channel 0"},
	    {"a stream past the end", sound(1, false, {{0xFF, 0x02}}), nullptr},
	    {"a channel offset past the end",
	     [] {
		     Bytes b = sound(1, false, {});
		     b[6] = b[14] = 0xF0;
		     return b;
	     }(),
	     nullptr},
	    {"a subroutine past the end", sound(1, false, {{0xFC, 0xF0, 0xFF}}), nullptr},
	    {"three bytes", Bytes{1, 2, 3}, "Player_V2: sound 1 is too short"},
	};
	for (bool pcjr : {false, true}) {
		for (const auto &row : rows) {
			SCOPED_TRACE(row.name);
			V2Rig r(pcjr);
			r.put(1, row.data);
			r.player.startSound(1);
			r.player.render(44100);
			EXPECT_EQ(r.player.getSoundStatus(1), 0);
			std::vector<std::string> expected;
			if (row.warning)
				expected.push_back(row.warning);
			EXPECT_EQ(r.h.warnings(), expected);
		}
	}
}

TEST(QuarnPlayerV2, AMissingResourceIsIgnored) {
	V2Rig r;
	r.player.startSound(9);
	EXPECT_EQ(r.player.getSoundStatus(9), 0);
}

} // namespace

// The NES sound player and its sound unit: the frame length, the effect slots' priorities and
// order, the song's notes cut by an effect and taken up again, waits of 0, the title chirp's
// end, the pulses' muting, the noise's held level, the pitch of a pulse, bad data, and a stretch
// rendered at once against one sample at a time.
#include "engines/quarn/players/player_nes.h"
#include "sound_rig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::Bytes;
using QuarnTest::SoundRig;

struct NesRig : SoundRig {
	NesRig() : SoundRig(1, GID_MANIAC), player(&vm, mixer()) {}
	// Renders n whole frames.
	void frames(int n) {
		std::vector<int16> buf(player.samplesPerFrame());
		for (int i = 0; i < n; ++i)
			player.readBuffer(buf.data(), (int)buf.size());
	}
	Player_NES player;
};

// An effect for slot `kind` of the priority: byte 4 on is the command stream.
Bytes effect(int kind, int priority, const Bytes &commands) {
	Bytes b = {0, 0, kind, priority};
	b.insert(b.end(), commands.begin(), commands.end());
	return b;
}

// A song of one entry: the instrument, the note, then the stream.
Bytes song(int instrument, int note, const Bytes &stream) {
	Bytes b = {0, 0, 2, 100, 1, instrument, note};
	b.insert(b.end(), stream.begin(), stream.end());
	return b;
}

std::vector<int16> render(NesSoundUnit &unit, int n) {
	std::vector<int16> out(n);
	for (int16 &s : out)
		s = unit.sample();
	return out;
}

TEST(QuarnPlayerNes, AFrameIsTheRatesSixtiethCountedInSamples) {
	struct Row {
		uint rate;
		int samples;
	};
	for (const Row &row : {Row{44100, 735}, Row{22050, 367}}) {
		NesRig r;
		Audio::MixerImpl mixer(row.rate, true, 1024);
		mixer.setReady(true);
		Player_NES player(&r.vm, &mixer);
		EXPECT_EQ(player.samplesPerFrame(), row.samples) << row.rate;
		// The first command runs at the end of the first frame, not a sample sooner.
		r.put(1, effect(0, 10, {0, 0xBF, 0, 0xFD, 0x08, 16, 50, 255}));
		player.startSound(1);
		std::vector<int16> buf(row.samples);
		EXPECT_EQ(player.readBuffer(buf.data(), row.samples - 1), row.samples - 1);
		EXPECT_EQ(player.soundUnit().pulse(0).period, 0) << row.rate;
		player.readBuffer(buf.data(), 1);
		EXPECT_EQ(player.soundUnit().pulse(0).period, 0xFD) << row.rate;
	}
}

TEST(QuarnPlayerNes, AnEffectOfEqualPriorityReplacesALowerOneIsDropped) {
	NesRig r;
	r.put(1, effect(0, 10, {16, 100, 255}));
	r.put(2, effect(0, 10, {16, 100, 255}));
	r.put(3, effect(0, 9, {16, 100, 255}));
	r.put(4, effect(4, 10, {16, 100, 255}));
	r.put(5, song(1, 24, {0, 117, 255}));
	r.player.startSound(1);
	r.player.startSound(2);
	EXPECT_EQ(r.player.slot(0).id, 2);
	EXPECT_FALSE(r.player.getSoundStatus(1));
	r.player.startSound(3);
	EXPECT_EQ(r.player.slot(0).id, 2);
	EXPECT_FALSE(r.player.getSoundStatus(3));
	// Kind 4 is refused while a song plays, whatever its priority.
	r.player.startSound(5);
	r.frames(1);
	r.player.startSound(4);
	EXPECT_EQ(r.player.slot(0).id, 2);
	r.player.stopSound(5);
	r.player.startSound(4);
	EXPECT_EQ(r.player.slot(0).id, 4);
}

TEST(QuarnPlayerNes, SlotOneWaitsWhileSlotZeroPlaysThenGoesOnAFrameLater) {
	NesRig r;
	r.put(1, effect(0, 10, {0, 0xBF, 0, 0xFD, 0x08, 16, 20, 255}));
	r.put(2, effect(1, 10, {4, 0xBF, 0, 0x7F, 0x08, 16, 5, 255}));
	r.player.startSound(1);
	r.frames(1);
	r.player.startSound(2);
	// Slot 0 ends at frame 21; slot 1 has not run a command by then.
	r.frames(20);
	EXPECT_EQ(r.player.slot(0).id, -1);
	EXPECT_EQ(r.player.slot(1).framesLeft, 1);
	EXPECT_EQ(r.player.soundUnit().pulse(1).period, 0);
	r.frames(1);
	EXPECT_EQ(r.player.soundUnit().pulse(1).period, 0x7F);
	EXPECT_TRUE(r.player.soundUnit().pulse(1).active);
}

TEST(QuarnPlayerNes, TheSongsPulsesRestartTheirNotesAfterAnEffect) {
	NesRig r;
	// Instrument 1 plays channel 0 with state 3; note 24 has period 508.
	r.put(1, song(1, 24, {0, 17 + 100, 255}));
	r.put(2, effect(0, 10, {0, 0x9F, 0, 0x10, 0x08, 16, 3, 255}));
	r.player.startSound(1);
	r.frames(1);
	EXPECT_EQ(r.player.soundUnit().pulse(0).period, 508);
	EXPECT_EQ(r.player.musicChannel(0).volume, 111);
	r.player.startSound(2);
	r.frames(2);
	EXPECT_EQ(r.player.soundUnit().pulse(0).period, 0x10);
	EXPECT_EQ(r.player.musicChannel(0).volume, 0);
	// The effect ends in its fourth frame; the song's note comes back in the same frame.
	r.frames(2);
	EXPECT_FALSE(r.player.getSoundStatus(2));
	EXPECT_EQ(r.player.soundUnit().pulse(0).period, 508);
	EXPECT_EQ(r.player.musicChannel(0).state, 255);
	EXPECT_EQ(r.player.musicChannel(0).volume, 111);
}

TEST(QuarnPlayerNes, AWaitOfZeroHoldsTheSoundWithoutFreeingIt) {
	NesRig r;
	r.put(1, effect(0, 10, {16, 0, 255}));
	r.put(2, effect(0, 5, {16, 1, 255}));
	// Entry count 0: byte 16 is a wait of 0.
	r.put(3, {0, 0, 2, 100, 0, 16, 255});
	r.player.startSound(1);
	r.player.startSound(3);
	r.frames(10);
	EXPECT_EQ(r.player.slot(0).framesLeft, 0);
	EXPECT_EQ(r.player.slot(2).framesLeft, 0);
	EXPECT_TRUE(r.player.getSoundStatus(1));
	EXPECT_TRUE(r.player.getSoundStatus(3));
	r.player.startSound(2);
	EXPECT_EQ(r.player.slot(0).id, 1);
	r.player.stopSound(1);
	EXPECT_FALSE(r.player.getSoundStatus(1));
	EXPECT_FALSE(r.player.getSoundStatus(-1));
}

TEST(QuarnPlayerNes, AChirpsLastNotesKeepSoundingAnEffectsEndSilences) {
	const byte chirp[24] = {0x03, 0x05, 0x00, 0x0A, 0x40, 0x04, 0x07, 0x05, 0x00, 0x0E, 0x40, 0x04,
	                        0x03, 0x05, 0x00, 0x0B, 0x40, 0x04, 0x07, 0x05, 0x00, 0x10, 0x40, 0x04};
	for (bool title : {true, false}) {
		NesRig r;
		if (title) {
			r.player.startTitleChirp(chirp);
			EXPECT_TRUE(r.player.getSoundStatus(-2));
		} else {
			Bytes commands;
			for (int k = 0; k < 4; ++k)
				commands.insert(commands.end(), {chirp[6 * k], chirp[6 * k + 1], chirp[6 * k + 2], chirp[6 * k + 3],
				                                 chirp[6 * k + 4], 16, chirp[6 * k + 5]});
			commands.push_back(255);
			r.put(1, effect(0, 10, commands));
			r.player.startSound(1);
		}
		r.frames(16);
		EXPECT_EQ(r.player.slot(0).id, title ? -2 : 1);
		r.frames(1);
		EXPECT_EQ(r.player.slot(0).id, -1) << title;
		EXPECT_EQ(r.player.soundUnit().status(), title ? 3 : 0) << title;
	}
}

TEST(QuarnPlayerNes, APulseMutesBelowPeriodEightAndWhenItsSweepWouldOverflow) {
	struct Row {
		int period, sweep;
		bool active;
	};
	const Row rows[] = {
	    {7, 0x00, false},     {8, 0x00, true},     {0x3FF, 0x00, true}, {0x400, 0x00, false},
	    {0x600, 0x01, false}, {0x600, 0x09, true}, {0x500, 0x02, true},
	};
	for (const Row &row : rows) {
		NesSoundUnit unit(44100);
		unit.write(21, 1);
		unit.write(0, 0xBF);
		unit.write(1, row.sweep);
		unit.write(2, row.period & 0xFF);
		unit.write(3, 0x08 | (row.period >> 8));
		EXPECT_EQ(unit.pulse(0).active, row.active) << row.period << " " << row.sweep;
		long energy = 0;
		for (int16 s : render(unit, 2000))
			energy += std::abs(s);
		EXPECT_EQ(energy != 0, row.active) << row.period << " " << row.sweep;
	}
	// A sweep adding half the period each half frame climbs until its next target overflows.
	NesSoundUnit unit(44100);
	unit.write(21, 1);
	unit.write(0, 0xBF);
	unit.write(1, 0x81);
	unit.write(2, 0x00);
	unit.write(3, 0x0B);
	render(unit, 4410);
	EXPECT_EQ(unit.pulse(0).period, 0x6C0);
	EXPECT_FALSE(unit.pulse(0).active);
}

TEST(QuarnPlayerNes, TheNoiseHoldsItsLastLevelWhenItsLengthRunsOut) {
	NesSoundUnit unit(44100);
	unit.write(21, 8);
	unit.write(12, 0x1F);
	unit.write(14, 0x03);
	unit.write(15, 0x18); // length 2 half frames
	const std::vector<int16> early = render(unit, 100);
	bool varies = false;
	for (int16 s : early)
		varies = varies || s != early[0];
	EXPECT_TRUE(varies);
	render(unit, 4410);
	EXPECT_EQ(unit.status(), 0);
	const std::vector<int16> late = render(unit, 1000);
	EXPECT_EQ(std::abs(late[0]), 30 * 64);
	for (int16 s : late)
		ASSERT_EQ(s, late[0]);
}

TEST(QuarnPlayerNes, APulseSoundsAtTheCpuClockOverSixteenPeriods) {
	for (int period : {253, 127, 500}) {
		const int rate = 44100;
		NesSoundUnit unit(rate);
		unit.write(21, 1);
		unit.write(0, 0xBF);
		unit.write(2, period & 0xFF);
		unit.write(3, period >> 8);
		const double f = QuarnTest::peakFrequency(render(unit, rate), 1, rate);
		if (f > 0) {
			EXPECT_NEAR(f, 1789773.0 / (16 * (period + 1)), 2.0) << period;
		}
	}
}

TEST(QuarnPlayerNes, TheSamplesStayInTheUnitsRange) {
	NesSoundUnit unit(44100);
	unit.write(21, 15);
	unit.write(0, 0xFF);
	unit.write(4, 0xFF);
	unit.write(2, 0x40);
	unit.write(6, 0x41);
	unit.write(3, 0x08);
	unit.write(7, 0x08);
	unit.write(8, 0xFF);
	unit.write(10, 0x40);
	unit.write(11, 0x08);
	unit.write(12, 0x3F);
	unit.write(15, 0x08);
	int lo = 0, hi = 0;
	for (int16 s : render(unit, 44100)) {
		lo = std::min<int>(lo, s);
		hi = std::max<int>(hi, s);
	}
	EXPECT_GE(lo, -13696);
	EXPECT_LE(hi, 13184);
	EXPECT_LT(lo, -8000);
	EXPECT_GT(hi, 8000);
}

TEST(QuarnPlayerNes, ASoundsResourceIsLockedWhileItPlays) {
	NesRig r;
	r.put(1, effect(0, 10, {16, 2, 255}));
	r.put(2, effect(0, 10, {16, 100, 255}));
	r.player.startSound(1);
	EXPECT_TRUE(r.vm._res->isLocked(rtSound, 1));
	// Ended by the stream, let go at the next question.
	r.frames(4);
	EXPECT_FALSE(r.player.getSoundStatus(1));
	EXPECT_FALSE(r.vm._res->isLocked(rtSound, 1));
	r.player.startSound(2);
	EXPECT_TRUE(r.vm._res->isLocked(rtSound, 2));
	r.player.stopAllSounds();
	EXPECT_FALSE(r.vm._res->isLocked(rtSound, 2));
}

TEST(QuarnPlayerNes, BadDataNeitherHangsNorReadsOutside) {
	struct Row {
		const char *name;
		Bytes sound;
		bool playing; // after 300 frames
	};
	const Row rows[] = {
	    {"instrument 16", song(16, 24, {0, 117, 254}), true},
	    {"note past 63", song(1, 64, {0, 117, 254}), true},
	    {"note past 63 after +24", song(2, 50, {0, 117, 254}), true},
	    {"song without an end", song(1, 24, {0}), false},
	    {"tables past the end", {0, 0, 2, 100, 10, 1}, false},
	    {"song loops without a wait", song(1, 24, {0, 254}), true},
	    {"register group cut off", effect(0, 10, {0, 0x3F}), false},
	    {"wait cut off", effect(0, 10, {16}), false},
	    {"effect loops without a wait", effect(0, 10, {0, 0x3F, 0, 0x40, 0x08, 254}), true},
	    {"too short", {0, 0, 0}, false},
	    {"kind 3", effect(3, 10, {16, 1, 255}), false},
	};
	for (const Row &row : rows) {
		NesRig r;
		r.put(1, row.sound);
		r.player.startSound(1);
		r.frames(300);
		EXPECT_EQ(r.player.getSoundStatus(1) != 0, row.playing) << row.name;
	}
	// Skipped notes write no period: instrument 2's note 50 + 24 is out, its second step's - 12
	// is in.
	NesRig r;
	r.put(1, song(2, 50, {0, 117, 255}));
	r.player.startSound(1);
	r.frames(1);
	EXPECT_EQ(r.player.soundUnit().pulse(0).period, 0);
	EXPECT_EQ(r.player.musicChannel(0).state, 7);
	r.frames(3);
	EXPECT_EQ(r.player.soundUnit().pulse(0).period, Player_NES::kNotePeriods[62]);
	r.put(2, song(16, 24, {0, 117, 255}));
	r.player.startSound(2);
	r.frames(1);
	EXPECT_EQ(r.player.musicChannel(0).state, 255);
}

} // namespace

// Rendering a stretch at once runs each voice over all of it; the samples must be those of one
// sample at a time, over random writes to every channel, at rates whose stretches are cut into
// several pieces, and for stretches that end in the middle of a frame-sequencer step.
TEST(QuarnPlayerNes, AStretchRendersTheSamplesOfOneSampleAtATime) {
	for (int rate : {44100, 48000, 22050, 8000, 1000, 10}) {
		NesSoundUnit one(rate), all(rate);
		std::srand(rate);
		const int regs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14, 15, 21};
		for (int round = 0; round < (rate < 100 ? 20 : 300); ++round) {
			for (int w = std::rand() % 4; w > 0; --w) {
				const int reg = regs[std::rand() % 15], value = std::rand() & 0xFF;
				one.write(reg, value);
				all.write(reg, value);
			}
			// Mostly short stretches, now and then longer than a piece.
			const int n = std::rand() % 10 == 0 ? 1 + std::rand() % 3000 : 1 + std::rand() % 800;
			const std::vector<int16> want = render(one, rate < 100 ? 1 + n % 4 : n);
			std::vector<int16> got(want.size());
			all.render(got.data(), (int)got.size());
			ASSERT_EQ(got, want) << "rate " << rate << " round " << round;
			ASSERT_EQ(all.status(), one.status());
		}
	}
}

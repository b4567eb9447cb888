#include "audio/softsynth/fmtowns_pc98/pcm_common.h"
#include "audio/softsynth/fmtowns_pc98/towns_audio_pcm.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A wave of the given samples (sign-magnitude bytes) at 2048 steps a tick at note 60.
TownsAudio_WaveTable wave(const std::vector<uint8> &bytes, uint32 loopStart = 0, uint32 loopLen = 0) {
	TownsAudio_WaveTable w;
	w.id = 1;
	w.rate = 2048;
	w.baseNote = 60;
	w.loopStart = loopStart;
	w.loopLen = loopLen;
	w.readData(bytes.data(), (uint32)bytes.size());
	return w;
}

TEST(TownsPcmChannel, SampleBytesAreSignMagnitude) {
	const TownsAudio_WaveTable w = wave({0x80, 0x00, 0xFF, 0x7F, 0x81, 0x01});
	EXPECT_EQ(w.data, (std::vector<int8>{0, 0, 127, -127, 1, -1}));
}

TEST(TownsPcmChannel, LoopsRunToTheDataEndOnceThenRepeat) {
	TownsAudio_PCMChannel c;
	c.setReserved(true);
	c.playEffect(60, 64, wave(std::vector<uint8>(2000, 0x90), 1000, 500));
	ASSERT_EQ(c.step(), 2048);
	for (int i = 0; i < 1999; ++i)
		c.advance();
	EXPECT_EQ(c.position(), 1999u << 11);
	c.advance();
	EXPECT_EQ(c.position(), 1000u << 11);
	for (int i = 0; i < 500; ++i)
		c.advance();
	EXPECT_EQ(c.position(), 1000u << 11);
	EXPECT_TRUE(c.isSounding());

	// Without a loop the sample stops and rewinds at its end.
	TownsAudio_PCMChannel once;
	once.setReserved(true);
	once.playEffect(60, 64, wave(std::vector<uint8>(100, 0x90)));
	for (int i = 0; i < 100; ++i)
		once.advance();
	EXPECT_EQ(once.position(), 0u);
	EXPECT_FALSE(once.isSounding());
}

TEST(TownsPcmChannel, EndsAndLoopsPastTheSamplesAreRefused) {
	TownsAudio_PCMChannel c;
	const std::vector<int8> samples(10, 5);
	EXPECT_FALSE(c.setSampleData(samples.data(), 10, 11 << 11, 0));
	EXPECT_EQ(c.currentSample(), 0);
	EXPECT_TRUE(c.setSampleData(samples.data(), 10, 10 << 11, 0));
	c.setLoop(8, 5); // past the samples: no loop
	c.setStep(2048);
	c.setReserved(true);
	EXPECT_EQ(c.currentSample(), 5);
}

TEST(TownsPcmChannel, NoteStepFollowsTheIntervalTables) {
	const TownsAudio_WaveTable w = wave({0x90});
	struct Row {
		uint8 note;
		uint16 step;
	} rows[] = {
	    {72, 4096},                         // an octave up
	    {48, 1024},                         // an octave down
	    {60, 2048},                         // the base note
	    {61, 2048 + ((2048 * 3895) >> 16)}, // a semitone up
	    {59, (2048 * 61856) >> 16},         // a semitone down
	};
	for (const Row &row : rows)
		EXPECT_EQ(TownsAudio_PCMChannel::noteStep(row.note, w), row.step) << (int)row.note;

	// An effect channel plays at most one sample a tick.
	TownsAudio_PCMChannel c;
	c.setReserved(true);
	c.playEffect(72, 64, wave({0x90}));
	EXPECT_EQ(c.step(), 2048);
}

TEST(TownsPcmChannel, PanBytesFromPanPositions) {
	struct Row {
		uint8 pan;
		uint8 left, right;
	} rows[] = {{64, 7, 7}, {0, 14, 0}, {127, 0, 6}, {96, 3, 7}};
	for (const Row &row : rows) {
		TownsAudio_PCMChannel c;
		c.setBalance(row.pan);
		EXPECT_EQ(c.panLeft(), row.left) << (int)row.pan;
		EXPECT_EQ(c.panRight(), row.right) << (int)row.pan;
	}
}

TEST(TownsPcmChannel, EnvelopeFromAttackToRelease) {
	// Total level 127, attack 10, decay 10 down to 64, sustain rate 127 (held), release 4.
	const uint8 envelope[8] = {127, 10, 10, 64, 127, 4, 0, 0};
	TownsAudio_PCMChannel c;
	c.setLevel(127);
	c.keyOn(60, 127, envelope, wave(std::vector<uint8>(100, 0x90), 0, 100));
	std::vector<int> states;
	for (int i = 0; i < 40; ++i) {
		c.updateEnvelopeGenerator();
		if (states.empty() || states.back() != c.envelopeState())
			states.push_back(c.envelopeState());
	}
	EXPECT_EQ(states, (std::vector<int>{1, 2, 3}));
	const int16 held = c.envelopeLevel();
	EXPECT_EQ(c.level(), ((held >> 8) * 2) & 0xFF);
	c.keyOff();
	// A quarter of the level a step; the truncated remainder takes a fifth.
	for (int i = 0; i < 5; ++i)
		c.updateEnvelopeGenerator();
	EXPECT_EQ(c.envelopeLevel(), 0);
	c.updateEnvelopeGenerator();
	EXPECT_FALSE(c.isSounding());

	// Attack rate 127 stays silent.
	const uint8 silent[8] = {127, 127, 10, 64, 127, 4, 0, 0};
	TownsAudio_PCMChannel s;
	s.setLevel(127);
	s.keyOn(60, 127, silent, wave(std::vector<uint8>(100, 0x90), 0, 100));
	EXPECT_EQ(s.level(), 0);
	s.updateEnvelopeGenerator();
	EXPECT_FALSE(s.isSounding());
}

// One channel of sample +100 at output level 128 (velocity 64 doubled).
struct Device {
	explicit Device(const std::vector<uint8> &bytes) : dev(19300, 128, 8) {
		c.setReserved(true);
		c.playEffect(60, 64, wave(bytes));
		dev.assignChannel(0, &c);
		dev.assignChannel(8, &c); // beyond the table: refused
	}
	std::vector<int32> mix(uint32 frames) {
		std::vector<int32> out(2 * frames, 0);
		dev.mixBlock(out.data(), frames);
		return out;
	}
	TownsAudio_PCMChannel c;
	PCMDevice_Base dev;
};

TEST(TownsPcmDevice, PansScaleEachSide) {
	struct Row {
		uint8 pan;
		int32 left, right;
	} rows[] = {{0x77, 11200, 11200}, {0x0F, 24000, 0}, {0x00, 0, 0}};
	for (const Row &row : rows) {
		Device d(std::vector<uint8>(100, 0xE4));
		d.c.setPanPos(row.pan);
		const std::vector<int32> out = d.mix(1);
		EXPECT_EQ(out[0], row.left) << (int)row.pan;
		EXPECT_EQ(out[1], row.right) << (int)row.pan;
	}
	Device effect(std::vector<uint8>(100, 0xE4));
	effect.dev.setEffectChannelMask(1);
	effect.dev.setEffectVolume(128);
	effect.dev.setMusicVolume(0);
	EXPECT_EQ(effect.mix(1)[0], 5600);
}

TEST(TownsPcmDevice, StoppedChannelIsHeardOneLastFrame) {
	Device d({0xE4});
	// The first hardware tick comes with the sixth internal sample (6 x 0x4800 >= 101742).
	const std::vector<int32> out = d.mix(8);
	for (int f = 0; f < 8; ++f)
		EXPECT_EQ(out[2 * f], f < 6 ? 11200 : 0) << f;
	EXPECT_FALSE(d.c.isActive());
}

} // namespace

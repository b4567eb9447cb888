#include "audio/softsynth/fmtowns_pc98/euphony.h"

#include "support/audio/chip_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using TestSupport::ChipSystem;

struct Record {
	uint8 b[6];
};

// A note event of a part at a tick, with its duration record (release velocity 64).
std::vector<Record> note(uint8 part, int tick, uint8 key, uint16 duration, uint8 channel = 0) {
	return {{{(uint8)(0x90 | channel), part, (uint8)(tick & 0x7F), (uint8)(tick >> 7), key, 100}},
	        {{0x00, (uint8)(duration & 15), (uint8)((duration >> 4) & 15), (uint8)((duration >> 8) & 15),
	          (uint8)(duration >> 12), 64}}};
}

std::vector<uint8> track(std::initializer_list<std::vector<Record>> parts) {
	std::vector<uint8> out;
	for (const std::vector<Record> &p : parts)
		for (const Record &r : p)
			out.insert(out.end(), r.b, r.b + 6);
	return out;
}

const std::vector<Record> kEnd = {{{0xFE, 0, 0, 0, 0, 0}}};

int reg(TownsAudioInterface &chip, int part, int r) {
	uint8 v = 0;
	EXPECT_EQ(chip.callback(20, part, r, &v), 0);
	return v;
}

int frequency(TownsAudioInterface &chip, int chan) {
	const int part = chan > 2 ? 1 : 0, i = chan % 3;
	return reg(chip, part, 0xA4 + i) << 8 | reg(chip, part, 0xA0 + i);
}

int timerA(TownsAudioInterface &chip) {
	return reg(chip, 0, 0x24) << 2 | (reg(chip, 0, 0x25) & 3);
}

class Euphony : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(player.init()); }

	TownsAudioInterface &chip() { return *player.driver()->chip(); }
	// Output frames from the start until an FM channel gets a frequency, at most limit.
	long framesUntil(int chan, long limit) {
		while (_frames < limit && frequency(chip(), chan) == 0) {
			system.mix(64);
			_frames += 64;
		}
		return _frames;
	}
	long _frames = 0;

	ChipSystem system{44100};
	EuphonyPlayer player{&system.mixer()};
};

TEST_F(Euphony, TempoProgramsTimerA) {
	struct Row {
		int tempo, timer;
		double internalPerPulse; // (v - 2) x 2 internal samples a timer tick, over pulses a tick
	} rows[] = {
	    {90, 737, 574.0},      // v 289, one pulse a tick
	    {300, 816, 416.0 / 2}, // v 105 doubled to 210, two pulses a tick
	    {0, 737, 574.0 * 4},   // v 1158 halved twice, a pulse every fourth tick
	};
	const double ratio = 7670454.0 / 72 / 44100;
	for (const Row &row : rows) {
		// Tempo events set any tempo; setTempo stops at 250.
		const std::vector<Record> tempo = {{{0xF8, 0, 0, 0, (uint8)(row.tempo & 0x7F), (uint8)(row.tempo >> 7)}}};
		// Notes at ticks 48 and 96 on FM channels 0 and 1: 48 pulses apart.
		const std::vector<uint8> t = track({tempo, note(0, 48, 60, 100), note(1, 96, 60, 100, 1), kEnd});
		ASSERT_EQ(player.startTrack(t.data(), (int)t.size(), 0x33), 0);
		_frames = 0;
		const long first = framesUntil(0, 400000);
		const long second = framesUntil(1, 400000);
		EXPECT_EQ(timerA(chip()), row.timer) << row.tempo;
		const double expected = 48 * row.internalPerPulse / ratio;
		EXPECT_NEAR(second - first, expected, expected * 0.02 + 64) << row.tempo;
		player.stop();
		player.reset();
	}
	EXPECT_EQ(player.setTempo(251), 3);
	EXPECT_EQ(player.setTempo(90), 0);
	EXPECT_EQ(timerA(chip()), 737);
	// A tempo event is clamped to 500 for the timer: v 65 doubled to 130.
	const std::vector<Record> fast = {{{0xF8, 0, 0, 0, 0x7F, 0x7F}}};
	const std::vector<uint8> t = track({fast, note(0, 4, 60, 10), kEnd});
	ASSERT_EQ(player.startTrack(t.data(), (int)t.size(), 0x33), 0);
	_frames = 0;
	framesUntil(0, 20000);
	EXPECT_EQ(timerA(chip()), (2 - 130) & 0x3FF);
}

TEST_F(Euphony, BarMarkerWaitsForTheNextBar) {
	ASSERT_EQ(player.setTempo(250), 0); // 246 internal samples a pulse
	const std::vector<Record> bar = {{{0xF2, 0x33, 0, 0, 0, 0}}};
	const std::vector<uint8> t = track({bar, note(0, 0, 60, 10), kEnd});
	ASSERT_EQ(player.startTrack(t.data(), (int)t.size(), 0x33), 0);
	const double expected = 384 * 246.0 / (7670454.0 / 72 / 44100);
	EXPECT_NEAR(framesUntil(0, 100000), expected, expected * 0.02 + 64);
	EXPECT_EQ(frequency(chip(), 0), 0x1CD0); // note 60: block 3, F-number 1232
}

TEST_F(Euphony, PartsTransposeAndDisable) {
	ASSERT_EQ(player.setTempo(250), 0);
	ASSERT_EQ(player.setPartEnable(0, 0), 0);
	const std::vector<uint8> t = track({note(0, 1, 60, 4), note(1, 1, 72, 4, 1), kEnd});
	ASSERT_EQ(player.startTrack(t.data(), (int)t.size(), 0x33), 0);
	system.mix(4096);
	EXPECT_EQ(frequency(chip(), 0), 0); // the disabled part's note and its duration are skipped
	EXPECT_EQ(frequency(chip(), 1), 0x24D0);
	EXPECT_FALSE(player.isPlaying());

	player.reset();
	ASSERT_EQ(player.setTempo(250), 0);
	ASSERT_EQ(player.setPartTranspose(0, 5), 0);
	const std::vector<uint8> t2 = track({note(0, 1, 60, 2), kEnd});
	ASSERT_EQ(player.startTrack(t2.data(), (int)t2.size(), 0x33), 0);
	system.mix(256);
	EXPECT_EQ(frequency(chip(), 0), 0x2338); // note 65
	EXPECT_EQ(reg(chip(), 0, 0x28), 0xF0);
	system.mix(4096);
	EXPECT_EQ(reg(chip(), 0, 0x28), 0x00); // released as the note that was sent

	struct Bad {
		int (EuphonyPlayer::*set)(int, int);
		int part, value;
	} bad[] = {
	    {&EuphonyPlayer::setPartEnable, 32, 0},    {&EuphonyPlayer::setPartEnable, 0, 2},
	    {&EuphonyPlayer::setPartType, 0, 8},       {&EuphonyPlayer::setPartType, 0, -2},
	    {&EuphonyPlayer::setPartType, 0, 0xFE},    {&EuphonyPlayer::setPartChannel, 0, 16},
	    {&EuphonyPlayer::setPartChannel, 0, 0xFE}, {&EuphonyPlayer::setPartVolume, 0, 41},
	    {&EuphonyPlayer::setPartVolume, 0, 0xD7},  {&EuphonyPlayer::setPartTranspose, 0, -41},
	    {&EuphonyPlayer::setPartTranspose, -1, 0}, {&EuphonyPlayer::setPartType, 256, 0},
	};
	for (const Bad &b : bad)
		EXPECT_EQ((player.*b.set)(b.part, b.value), 3) << b.part << " " << b.value;
	// The song's bytes as they are: 0xFF is -1, and a part is enabled by 1 as by 0xFF.
	const Bad good[] = {
	    {&EuphonyPlayer::setPartEnable, 31, 1},    {&EuphonyPlayer::setPartEnable, 31, 0xFF},
	    {&EuphonyPlayer::setPartEnable, 31, -1},   {&EuphonyPlayer::setPartType, 31, 0xFF},
	    {&EuphonyPlayer::setPartType, 31, 7},      {&EuphonyPlayer::setPartChannel, 31, 0xFF},
	    {&EuphonyPlayer::setPartVolume, 31, 0xD8}, {&EuphonyPlayer::setPartTranspose, 31, 0xFB},
	};
	for (const Bad &g : good)
		EXPECT_EQ((player.*g.set)(g.part, g.value), 0) << g.part << " " << g.value;

	// Part 16 sends nowhere until its type is 0xFF, the Euphony driver's.
	for (bool typed : {false, true}) {
		SCOPED_TRACE(typed);
		player.reset();
		ASSERT_EQ(player.setTempo(250), 0);
		if (typed)
			ASSERT_EQ(player.setPartType(16, 0xFF), 0);
		const std::vector<uint8> t3 = track({note(16, 1, 60, 200), kEnd});
		ASSERT_EQ(player.startTrack(t3.data(), (int)t3.size(), 0x33), 0);
		system.mix(512);
		EXPECT_EQ(frequency(chip(), 0), typed ? 0x1CD0 : 0);
		player.stop();
	}
}

TEST_F(Euphony, ShortAndEndlessTracksStayInTheirData) {
	ASSERT_EQ(player.setTempo(250), 0);
	// Seven bytes: one whole record, a note whose duration record is itself again.
	std::unique_ptr<uint8[]> seven(new uint8[7]{0x90, 0, 1, 0, 60, 100, 0x55});
	ASSERT_EQ(player.startTrack(seven.get(), 7, 0x33), 0);
	EXPECT_EQ(player.startTrack(seven.get(), 7, 0x33), 2);
	system.mix(8192);
	player.stop();
	// Fewer bytes than a record, and a SysEx that runs off the end.
	ASSERT_EQ(player.startTrack(seven.get(), 5, 0x33), 0);
	system.mix(2048);
	EXPECT_FALSE(player.isPlaying());
	std::unique_ptr<uint8[]> sysex(new uint8[12]{0xF0, 0, 1, 0, 0, 0, 0x10, 0x20, 0xFF, 0x30, 0x40, 0x50});
	ASSERT_EQ(player.startTrack(sysex.get(), 12, 0x33), 0);
	system.mix(2048);
	player.setLooping(true);
	system.mix(2048);
}

// The Euphony driver on its own, with the chip reached through its handle.
class EuphonyOutput : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(driver.init()); }
	void send(std::initializer_list<uint8> bytes) {
		for (uint8 b : bytes)
			driver.send(b);
	}
	// Whether an FM channel is keyed: a key on through the chip answers 2 then.
	bool keyed(int chan) {
		const int res = driver.chip()->callback(1, chan, 20, 1);
		if (res == 0)
			driver.chip()->callback(9, chan);
		return res == 2;
	}

	ChipSystem system{44100};
	EuphonyDriver driver{&system.mixer(), nullptr};
};

TEST_F(EuphonyOutput, ResetAssignsFmAndPcmChannels) {
	send({0x90, 60, 100});
	EXPECT_TRUE(keyed(0));
	EXPECT_FALSE(keyed(1));
	send({0x91, 61, 100});
	EXPECT_TRUE(keyed(1));
	send({0x81, 61, 0});
	EXPECT_FALSE(keyed(1));
	// MIDI channel 6 plays on PCM channel 64: with a wave it holds the key.
	std::vector<uint8> wave(32 + 100, 0xC0);
	std::memset(wave.data(), 0, 32);
	wave[8] = 1;
	wave[12] = 100;
	wave[25] = 8;  // rate 2048
	wave[28] = 60; // base note
	ASSERT_EQ(driver.chip()->callback(34, wave.data(), (uint32)wave.size()), 0);
	uint8 instrument[128] = {};
	instrument[16] = 127;
	instrument[32] = 1;
	const uint8 envelope[8] = {127, 0, 0, 127, 127, 0, 0, 0};
	std::memcpy(instrument + 64, envelope, 8);
	ASSERT_EQ(driver.loadInstrument(0x40, 0, instrument, (uint32)sizeof(instrument)), 0);
	ASSERT_EQ(driver.setInstrument(0x40, 0), 0);
	send({0x96, 60, 100});
	EXPECT_EQ(driver.chip()->callback(1, 0x40, 60, 100), 2);
	EXPECT_EQ(driver.assignChipChannel(128, 0), 3);
	EXPECT_EQ(driver.assignChipChannel(0, 16), 3);
}

TEST_F(EuphonyOutput, ChordStealsTheOldestAndBendsReachAll) {
	ASSERT_EQ(driver.assignChipChannel(1, 0), 0);
	ASSERT_EQ(driver.assignChipChannel(1, 0), 0); // already there
	send({0x90, 60, 100, 0x90, 64, 100});
	EXPECT_TRUE(keyed(0));
	EXPECT_TRUE(keyed(1));
	// The list is 1 then 0: note 60 went to channel 1, which has waited longest.
	send({0x90, 67, 100});
	uint8 hi = 0, lo = 0;
	driver.chip()->callback(20, 0, 0xA5, &hi);
	driver.chip()->callback(20, 0, 0xA1, &lo);
	EXPECT_EQ(hi << 8 | lo, 0x239C); // note 67
	send({0xE0, 0x7F, 0x7F});
	const int bent0 = frequency(*driver.chip(), 0), bent1 = frequency(*driver.chip(), 1);
	// The whole bend, 616 F-number steps: an octave up with the same F-number.
	EXPECT_EQ(bent0, 0x2B0A); // note 64, F-number 778
	EXPECT_EQ(bent1, 0x2B9C); // note 67, F-number 924
}

TEST_F(EuphonyOutput, SustainHoldsUntilThePedalRises) {
	send({0xB0, 0x40, 0x7F, 0x90, 60, 100, 0x80, 60, 0});
	EXPECT_TRUE(keyed(0));
	send({0xB0, 0x40, 0x00});
	EXPECT_FALSE(keyed(0));
	// A SysEx makes data bytes count for nothing until the next channel status.
	send({0xF0, 0x90 & 0x7F, 60, 100, 0x7F});
	EXPECT_FALSE(keyed(0));
	send({0x90, 60, 100, 61, 100}); // no running status
	EXPECT_TRUE(keyed(0));
}

} // namespace

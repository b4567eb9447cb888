#include "audio/softsynth/pcspk.h"

#include "support/audio/chip_system.h"
#include "support/audio/sox_frequency.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Audio::PCSpeaker;
using Audio::PCSpeakerStream;

std::vector<int16> read(PCSpeakerStream &s, int count) {
	std::vector<int16> out(count, 12345);
	EXPECT_EQ(s.readBuffer(out.data(), count), count);
	return out;
}

// Runs of equal samples: (value, length) pairs.
std::vector<std::pair<int, int>> runs(const std::vector<int16> &v) {
	std::vector<std::pair<int, int>> out;
	for (int16 s : v) {
		if (out.empty() || out.back().first != s)
			out.push_back({s, 0});
		++out.back().second;
	}
	return out;
}

TEST(PCSpeakerStream, ADirectToneIsASquareWaveOfItsLength) {
	TestSupport::ChipSystem sys; // the stream's mutex comes from the system object
	PCSpeakerStream s(44100);
	EXPECT_FALSE(s.isPlaying());
	s.play(PCSpeaker::kWaveFormSquare, 441, 10, 20);
	EXPECT_TRUE(s.isPlaying());
	const std::vector<int16> out = read(s, 500);
	// A period of 100: each cycle is 50 samples high and 51 low, for 441 samples.
	std::vector<std::pair<int, int>> expected;
	for (int left = 441; left > 0;) {
		expected.push_back({2540, std::min(50, left)});
		left -= expected.back().second;
		if (left <= 0)
			break;
		expected.push_back({-2560, std::min(51, left)});
		left -= expected.back().second;
	}
	expected.push_back({0, 59});
	EXPECT_EQ(runs(out), expected);
	EXPECT_FALSE(s.isPlaying());
}

TEST(PCSpeakerStream, StopEndsAnEndlessToneOrLetsItSoundItsDelay) {
	TestSupport::ChipSystem sys;
	PCSpeakerStream s(1000);
	s.play(PCSpeaker::kWaveFormSquare, 100, -1, 1);
	for (int i = 0; i < 3; ++i) {
		const std::vector<int16> second = read(s, 1000);
		EXPECT_EQ(std::count(second.begin(), second.end(), 0), 0) << "an endless tone keeps sounding";
	}
	EXPECT_TRUE(s.isPlaying());
	s.stop(0);
	EXPECT_FALSE(s.isPlaying());
	EXPECT_EQ(runs(read(s, 10)), (std::vector<std::pair<int, int>>{{0, 10}}));

	s.play(PCSpeaker::kWaveFormSquare, 100, -1, 1);
	s.stop(7); // 7 ms at 1000 Hz
	const std::vector<int16> out = read(s, 20);
	EXPECT_EQ(std::count(out.begin(), out.begin() + 7, 0), 0);
	EXPECT_EQ(std::count(out.begin() + 7, out.end(), 0), 13);
}

TEST(PCSpeakerStream, QueuedTonesPlayInTurnAndRestsAreSilent) {
	TestSupport::ChipSystem sys;
	PCSpeakerStream s(1000);
	s.playQueue(PCSpeaker::kWaveFormSquare, 0, 3000, 10);  // frequency 0: the low level held
	s.playQueue(PCSpeaker::kWaveFormSquare, 100, 400, 10); // 0.4 samples: skipped
	s.playQueue(PCSpeaker::kWaveFormSilence, 100, 2000, 10);
	s.playQueue(PCSpeaker::kWaveFormSquare, 250, 4000, 1);
	s.playQueue(7, 100, 2000, 10); // no such waveform: a rest, never a read past the table
	EXPECT_TRUE(s.isPlaying());
	EXPECT_EQ(runs(read(s, 14)), (std::vector<std::pair<int, int>>{{-1280, 3}, {0, 2}, {127, 2}, {-128, 2}, {0, 5}}));
	EXPECT_FALSE(s.isPlaying());
}

TEST(PCSpeakerStream, TheQueueTakesOverFromADirectToneAtOnce) {
	TestSupport::ChipSystem sys;
	PCSpeakerStream s(1000);
	s.play(PCSpeaker::kWaveFormSquare, 10, -1, 1);
	EXPECT_EQ(runs(read(s, 4)), (std::vector<std::pair<int, int>>{{127, 4}}));
	s.playQueue(PCSpeaker::kWaveFormSilence, 0, 2000, 1);
	s.playQueue(PCSpeaker::kWaveFormSquare, 0, 2000, 3);
	EXPECT_EQ(runs(read(s, 6)), (std::vector<std::pair<int, int>>{{0, 2}, {-384, 2}, {0, 2}}));
	// A direct tone started while a queued one plays is a direct one: a later queue takes over
	// again, even from an endless tone.
	s.playQueue(PCSpeaker::kWaveFormSquare, 0, 5000, 1);
	EXPECT_EQ(runs(read(s, 1)), (std::vector<std::pair<int, int>>{{-128, 1}}));
	s.play(PCSpeaker::kWaveFormSquare, 10, -1, 1);
	EXPECT_EQ(runs(read(s, 2)), (std::vector<std::pair<int, int>>{{127, 2}}));
	s.playQueue(PCSpeaker::kWaveFormSilence, 0, 1000, 1);
	EXPECT_EQ(runs(read(s, 2)), (std::vector<std::pair<int, int>>{{0, 2}}));
	// A frequency of 0 plays directly as the held low level, never dividing by it.
	s.play(PCSpeaker::kWaveFormSquare, 0, 2, 1);
	EXPECT_EQ(runs(read(s, 3)), (std::vector<std::pair<int, int>>{{-128, 2}, {0, 1}}));
}

TEST(PCSpeaker, PlaysOnTheMixerAsAnEffectForItsWholeLife) {
	TestSupport::ChipSystem sys(22050, false);
	{
		PCSpeaker speaker;
		speaker.init();
		speaker.play(PCSpeaker::kWaveFormSquare, 441, 100);
		EXPECT_TRUE(speaker.isPlaying());
		const std::vector<int16> out = sys.mix(22050 / 10);
		EXPECT_GT(std::count_if(out.begin(), out.end(), [](int16 v) { return v != 0; }), 2000);
		EXPECT_FALSE(speaker.isPlaying());
		// Silent but still there: a new tone needs no new stream.
		sys.mix(100);
		speaker.playQueue(PCSpeaker::kWaveFormSquare, 441, 10000);
		EXPECT_TRUE(speaker.isPlaying());
		sys.mix(1000);
		EXPECT_FALSE(speaker.isPlaying());
		EXPECT_TRUE(sys.mixer().isReady());
	}
	// Gone with its owner: the mixer plays nothing more.
	const std::vector<int16> out = sys.mix(100);
	EXPECT_EQ(std::count(out.begin(), out.end(), 0), 100);
}

// sox measures the frequency the stream renders.
TEST(PCSpeakerStream, SoxHearsTheRequestedFrequency) {
	if (!TestSupport::requireTool("sox"))
		GTEST_SKIP() << "sox is not installed";
	TestSupport::ChipSystem sys;
	for (int freq : {220, 441, 1000}) {
		PCSpeakerStream s(44100);
		s.play(PCSpeaker::kWaveFormSquare, freq, 1000, 100);
		const std::vector<int16> out = read(s, 44100);
		const double measured = TestSupport::soxRoughFrequency(out, 44100, 1, "sinc -" + std::to_string(freq * 3 / 2));
		// The period is whole samples: 44100 / freq rounded down, one more sample a cycle.
		const double rendered = 44100.0 / (44100 / freq + 1);
		EXPECT_NEAR(measured, rendered, rendered * 0.01) << freq;
	}
}

} // namespace

/*
 * Checks when the two kinds of chip run their callback. A RealChip is driven by the system timer
 * and catches up with extra calls in a tick, while an EmulatedChip counts the frames it renders
 * and splits its reads at callback times. ChipSystem supplies the timer, mixer and log, and is
 * created before the chip so that the chip is stopped and destroyed first.
 */
#include "audio/chip.h"

#include "support/audio/chip_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using testing::Each;
using testing::ElementsAre;
using TestSupport::ChipSystem;

// Calls a function when run; the chip owns it.
class Call : public Common::Functor0<void> {
public:
	explicit Call(std::function<void()> f) : _f(std::move(f)) {}
	bool isValid() const override { return true; }
	void operator()() const override { _f(); }

private:
	std::function<void()> _f;
};

// Counts what it is asked to render and when the callback runs, in frames.
class PacedChip : public Audio::EmulatedChip {
public:
	explicit PacedChip(bool stereo = false) : _stereo(stereo) {}
	// Stops while generateSamples() and the vectors still exist; a base class destructor would run
	// after they are gone.
	~PacedChip() override { stop(); }

	bool isStereo() const override { return _stereo; }
	void generateSamples(int16 *buffer, int numSamples) override {
		// Requests count samples of both channels, so a stereo one advances frames by half.
		// Requests of 0 are noted too.
		requests.push_back(numSamples);
		for (int i = 0; i < numSamples; ++i)
			buffer[i] = 100;
		frames += numSamples / (_stereo ? 2 : 1);
	}

	// Starts pacing with a callback that notes the frame it ran at.
	void startCounting(int frequency, std::function<void()> extra = nullptr) {
		// The frame is noted before extra runs, so a callback that changes the frequency still
		// logs its own time. extra is copied because the Call outlives this function.
		start(new Call([this, extra] {
			      callbackFrames.push_back(frames);
			      if (extra)
				      extra();
		      }),
		      frequency);
	}
	using Audio::EmulatedChip::setCallbackFrequency;

	std::vector<int> requests;
	std::vector<long> callbackFrames;
	long frames = 0;

private:
	const bool _stereo;
};

class CountingRealChip : public Audio::RealChip {
public:
	~CountingRealChip() override { stop(); }
	int calls = 0;
	void startCounting(int frequency) {
		start(new Call([this] { ++calls; }), frequency);
	}
};

TEST(RealChipPacing, CallbacksPerTimerTick) {
	struct Row {
		int frequency;
		int32 interval;
		std::vector<int> perTick; // the first ticks' callbacks
	};
	std::vector<int> hundredOne(100, 1);
	hundredOne[99] = 2; // the hundredth tick catches up the extra one
	// Intervals are in microseconds: 1000000 / 60 = 16666. Above 100 Hz the interval stays at
	// 10000 and some ticks run more callbacks: 250 Hz is 2.5 a tick, so 2 and 3 in turn.
	const Row rows[] = {
	    {60, 16666, {1, 1, 1, 1}},
	    {100, 10000, {1, 1, 1, 1}},
	    {101, 10000, hundredOne},
	    {250, 10000, {2, 3, 2, 3, 2, 3}},
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.frequency);
		ChipSystem system;
		CountingRealChip chip;
		chip.startCounting(row.frequency);
		ASSERT_EQ(system.timer().installed.size(), 1u);
		EXPECT_EQ(system.timer().installed[0].interval, row.interval);
		EXPECT_EQ(system.timer().installed[0].id, "RealChip");
		std::vector<int> perTick;
		for (size_t i = 0; i < row.perTick.size(); ++i) {
			const int before = chip.calls;
			system.timer().tick();
			perTick.push_back(chip.calls - before);
		}
		EXPECT_EQ(perTick, row.perTick);
		chip.stop();
		EXPECT_TRUE(system.timer().installed.empty());
	}
}

TEST(RealChipPacing, ANewFrequencyRestartsTheTimerAndARefusedTimerWarns) {
	ChipSystem system;
	CountingRealChip chip;
	chip.startCounting(60);
	chip.setCallbackFrequency(250);
	// One entry shows that the 60 Hz timer was removed; with both installed, callbacks would come
	// at both rates.
	ASSERT_EQ(system.timer().installed.size(), 1u);
	EXPECT_EQ(system.timer().installed[0].interval, 10000);
	chip.stop();

	system.timer().accept = false;
	chip.startCounting(60);
	EXPECT_THAT(system.warnings(), ElementsAre("RealChip: the timer could not be installed"));
}

TEST(EmulatedChipPacing, TwoHundredFiftyHertzAt44100) {
	ChipSystem system(44100, false);
	PacedChip chip;
	chip.startCounting(250);
	int16 buffer[512];
	// A period is 44100 / 250 = 176.4 frames, so a read covers 2.5 periods and the countdown must
	// carry over between reads. The carried fraction makes two gaps in five 177 long.
	for (long done = 0; done < 44100; done += 441)
		chip.readBuffer(buffer, 441);
	EXPECT_NEAR((double)chip.callbackFrames.size(), 250.0, 1.0);
	for (size_t i = 1; i < chip.callbackFrames.size(); ++i) {
		const long gap = chip.callbackFrames[i] - chip.callbackFrames[i - 1];
		EXPECT_TRUE(gap == 176 || gap == 177) << gap;
	}
	// The first read runs the callback before it renders anything.
	EXPECT_EQ(chip.callbackFrames[0], 0);
	// No block spans a callback period.
	EXPECT_THAT(chip.requests, Each(testing::Le(177)));
}

TEST(EmulatedChipPacing, StereoRequestsPaceFramesInEvenCounts) {
	ChipSystem system;
	PacedChip chip(true);
	chip.startCounting(250);
	int16 buffer[1024];
	EXPECT_EQ(chip.readBuffer(buffer, 1024), 1024);
	EXPECT_EQ(chip.frames, 512);
	int total = 0;
	// An odd count would split a left and right pair and swap the channels from there on.
	for (int n : chip.requests) {
		EXPECT_EQ(n % 2, 0);
		total += n;
	}
	EXPECT_EQ(total, 1024);
}

TEST(EmulatedChipPacing, AnEmptyRequestStillRunsADueCallback) {
	ChipSystem system;
	PacedChip chip;
	chip.startCounting(250);
	int16 buffer[1];
	EXPECT_EQ(chip.readBuffer(buffer, 0), 0);
	// generateSamples() is still called, with a count of 0, so a chip has to accept that.
	EXPECT_THAT(chip.requests, ElementsAre(0));
	EXPECT_EQ(chip.callbackFrames.size(), 1u);
}

TEST(EmulatedChipPacing, ABufferReadBeforeAnyPeriodIsRenderedWhole) {
	ChipSystem system;
	PacedChip chip;
	int16 buffer[64];
	EXPECT_EQ(chip.readBuffer(buffer, 64), 64);
	EXPECT_THAT(chip.requests, ElementsAre(64));
	EXPECT_TRUE(chip.callbackFrames.empty());
}

TEST(EmulatedChipPacing, AFrequencyChangedInsideTheCallbackTimesTheNextPeriod) {
	ChipSystem system(44100, false);
	PacedChip chip;
	bool changed = false;
	// The callback at frame 0 switches to 100 Hz, so the next is due 44100 / 100 = 441 frames
	// later, not 176. This holds only if the next period is taken after the callback returns.
	chip.startCounting(250, [&] {
		if (!changed) {
			changed = true;
			chip.setCallbackFrequency(100);
		}
	});
	int16 buffer[2000];
	chip.readBuffer(buffer, 2000);
	ASSERT_GE(chip.callbackFrames.size(), 3u);
	EXPECT_EQ(chip.callbackFrames[1] - chip.callbackFrames[0], 441);
	EXPECT_EQ(chip.callbackFrames[2] - chip.callbackFrames[1], 441);
}

TEST(EmulatedChipPacing, AFrequencyAboveTheOutputRateRunsCallbacksBackToBack) {
	ChipSystem system(8000, false);
	PacedChip chip;
	chip.startCounting(20000); // 2.5 callbacks a frame
	int16 buffer[400];
	// A period is 8000 / 20000 = 0.4 frame, so 400 frames hold 1000 callbacks. Those with no whole
	// frame between them show up as requests of 0.
	chip.readBuffer(buffer, 400);
	EXPECT_NEAR((double)chip.callbackFrames.size(), 1000.0, 3.0);
	int rendered = 0;
	for (int n : chip.requests)
		rendered += n;
	EXPECT_EQ(rendered, 400);
	EXPECT_THAT(chip.requests, testing::Contains(0));
}

TEST(EmulatedChipPacing, PeriodsAtTheEdgesOfThe16Dot16Countdown) {
	{
		// 50000 Hz at 44100: the fraction's shift would overflow 32 bits.
		ChipSystem system(44100, false);
		PacedChip chip;
		// The remainder of 44100 by 50000 is 44100 itself; shifted by 16 bits it is 2890137600,
		// above the signed limit of 2147483647. At 0.882 frame a period, 441 frames hold 500
		// callbacks.
		chip.startCounting(50000);
		int16 buffer[441];
		chip.readBuffer(buffer, 441);
		EXPECT_NEAR((double)chip.callbackFrames.size(), 500.0, 2.0);
		EXPECT_TRUE(system.warnings().empty());
	}
	{
		// Below 44100 / 32768 Hz a period does not fit: the longest one is taken, with a
		// warning.
		ChipSystem system(44100, false);
		PacedChip chip;
		// 1 Hz needs 44100 frames, but a signed 16.16 value holds 32767 whole ones. Callbacks then
		// fall at 0, 32767 and 65534, and the next, at 98301, is past the 70000 read.
		chip.startCounting(1);
		EXPECT_THAT(system.warnings(),
		            ElementsAre("EmulatedChip: callback frequency 1 is below what the pacing holds"));
		std::vector<int16> buffer(70000);
		chip.readBuffer(buffer.data(), 70000);
		ASSERT_EQ(chip.callbackFrames.size(), 3u);
		EXPECT_EQ(chip.callbackFrames[1], 32767);
		EXPECT_EQ(chip.callbackFrames[2], 2 * 32767);
	}
}

TEST(EmulatedChipPacing, StopAllLeavesTheChipPlayingAndStopEndsIt) {
	ChipSystem system;
	PacedChip chip;
	chip.startCounting(100);
	system.mix(256);
	EXPECT_FALSE(chip.callbackFrames.empty());
	// The mixer must go on pulling frames from the chip after this, and cease once the chip's own
	// stop() has run.
	system.mixer().stopAll();
	const size_t before = chip.callbackFrames.size();
	system.mix(2048);
	EXPECT_GT(chip.callbackFrames.size(), before);

	chip.stop();
	const long frames = chip.frames;
	system.mix(2048);
	EXPECT_EQ(chip.frames, frames);
}

TEST(EmulatedChipPacing, TheMixerHearsTheRenderedSamples) {
	ChipSystem system(44100, false);
	PacedChip chip;
	chip.startCounting(60);
	// A 60 Hz period is 735 frames here, so all 64 come from one block, and the chip's constant
	// 100 has to arrive unscaled.
	const std::vector<int16> out = system.mix(64);
	EXPECT_THAT(out, Each(100));
}

TEST(EmulatedChipPacingDeathTest, FrequencyZeroIsAProgrammingError) {
	// The block runs in a child process, so its system and chip leave this one untouched. The
	// string is matched against the error output, so the test needs assertions compiled in and
	// depends on their wording.
	EXPECT_DEATH(
	    {
		    ChipSystem system;
		    PacedChip chip;
		    chip.startCounting(0);
	    },
	    "_baseFreq != 0");
	EXPECT_DEATH(
	    {
		    ChipSystem system;
		    CountingRealChip chip;
		    chip.startCounting(0);
	    },
	    "_baseFreq > 0");
}

} // namespace

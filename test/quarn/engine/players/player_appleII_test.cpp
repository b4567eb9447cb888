// The Apple II speaker player: the sample converter's scale, the toggles and periods of its
// routines, the passes of a loop, the pitch of a wave, and starts the routines cannot play.
#include "engines/quarn/players/player_appleII.h"
#include "sound_rig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::Bytes;
using QuarnTest::SoundRig;

// Lays out the resource these tests feed in: four zero bytes, the type at byte 4, the loop count
// at byte 5 and the routine's parameters from byte 6 on.
Bytes sound(int type, int loop, const Bytes &params) {
	Bytes b = {0, 0, 0, 0, type, loop};
	b.insert(b.end(), params.begin(), params.end());
	return b;
}

// The noise position is reset through a static call, so it outlives a single player; without the
// reset a noise sound would start wherever an earlier rig had left it. The base is built first and
// destroyed last, so the player's vm and mixer outlast it.
struct AppleRig : SoundRig {
	AppleRig() : SoundRig(0, GID_MANIAC), player(&vm, mixer()) { Player_AppleII::resetNoisePosition(); }
	// Renders until the sound ends (at most `limit` samples).
	std::vector<int16> render(int limit = 44100 * 20) {
		std::vector<int16> out;
		int16 buf[1024];
		// The limit is tested before a read, so full buffers can pass it: 882000 ends at 862 x
		// 1024 = 882688 samples.
		while ((int)out.size() < limit) {
			const int n = player.readBuffer(buf, 1024);
			if (n <= 0)
				break;
			out.insert(out.end(), buf, buf + n);
		}
		return out;
	}
	Player_AppleII player;
};

// Lengths of the runs of equal level.
std::vector<int> runs(const std::vector<int16> &s) {
	std::vector<int> r;
	int len = 0;
	for (size_t i = 0; i < s.size(); ++i) {
		++len;
		// A level of 0 counts as low, and the last sample closes its run: 5, 5, -5 gives 2, 1.
		if (i + 1 == s.size() || (s[i] > 0) != (s[i + 1] > 0)) {
			r.push_back(len);
			len = 0;
		}
	}
	return r;
}

TEST(QuarnPlayerAppleII, CyclesPerSampleAtTheMixersRate) {
	AppleRig r;
	// Cycles per sample carry 7 fractional bits: 1020484.5 x 128 = 130622016, and over 44100 that
	// truncates to 2961, about 23.1 cycles.
	EXPECT_EQ(r.player.converter().cyclesPerSampleFP(), 130622016 / (int)r.mixer()->getOutputRate());
	SampleConverter c;
	c.setRate(44100);
	EXPECT_EQ(c.cyclesPerSampleFP(), 2961);
}

// A sweep gives count + 1 toggles per step, and reaching the limit ends it: 10, 15 play and 20
// does not. Downwards, 30 and 25 play and 20 is past 21. The loop byte multiplies whole passes, 3
// x 8 = 24.
TEST(QuarnPlayerAppleII, TogglesAndPeriodsOfTheRoutines) {
	struct Row {
		const char *what;
		Bytes data;
		uint32 toggles;
	} rows[] = {
	    // Count 3: 4 toggles per interval step; one step, as 10 + 10 passes the limit 15.
	    {"sweep, count 3", sound(1, 1, {10, 3, 10, 15, 0}), 4},
	    {"sweep, two steps", sound(1, 1, {5, 3, 10, 20, 0}), 8},
	    {"sweep down", sound(1, 1, {5, 1, 30, 21, 64}), 2 * 2},
	    // Count 2, interval 16: 2 + 16 / 8 = 4 periods of two toggles.
	    {"symmetric wave", sound(2, 1, {2, 16, 255}), 8},
	    {"asymmetric wave", sound(3, 1, {3, 20, 254, 20, 255}), 6},
	    {"loop 3", sound(2, 3, {2, 16, 255}), 24},
	    {"noise", sound(5, 1, {2}), 10 * 2 * 2},
	};
	for (const Row &row : rows) {
		AppleRig r;
		r.put(1, row.data);
		r.player.startSound(1);
		EXPECT_EQ(r.player.getSoundStatus(1), 1) << row.what;
		r.render();
		EXPECT_EQ(r.player.toggles(), row.toggles) << row.what;
		EXPECT_EQ(r.player.getSoundStatus(1), 0) << row.what << ": ended";
	}
}

TEST(QuarnPlayerAppleII, SymmetricWaveHalfPeriodsInSamples) {
	AppleRig r;
	r.put(1, sound(2, 1, {40, 100, 255}));
	r.player.startSound(1);
	const std::vector<int16> s = r.render();
	const std::vector<int> lengths = runs(s);
	// Makes sure the loop below has runs to compare.
	ASSERT_GT(lengths.size(), 10u);
	// 1292 - 500 and 1287 - 500 cycles: about 34 samples each at 44100 Hz.
	const double rate = r.mixer()->getOutputRate();
	const double cycle = 1020484.5 / rate;
	// The two runs at either end are left out, as they may be partial. Even runs are the 792-cycle
	// half, odd ones the 787-cycle half.
	for (size_t i = 2; i + 2 < lengths.size(); ++i)
		EXPECT_NEAR(lengths[i], (i % 2 ? 787 : 792) / cycle, 2.0) << i;
	const double f = QuarnTest::peakFrequency(s, 1, (int)rate);
	if (f > 0) {
		EXPECT_NEAR(f, 1020484.5 / (792 + 787), 15.0);
	}
}

// The third parameter sets the length: 250 starts the count at 1539, leaving 63997 steps, or about
// 116193 samples at 2961. The factor 128 matches the converter's fixed point.
TEST(QuarnPlayerAppleII, PolyphoneEndsAtItsMarker) {
	AppleRig r;
	r.put(1, sound(4, 1, {20, 30, 250, 1, 0, 0}));
	r.player.startSound(1);
	const std::vector<int16> s = r.render();
	EXPECT_GT(r.player.toggles(), 0u);
	// (256 - 250) * 256 + 3 .. 65535: 42 cycles a step, at the converter's cycles a sample.
	EXPECT_NEAR((double)s.size(), (65536 - 6 * 256 - 3) * 42.0 * 128 / r.player.converter().cyclesPerSampleFP(), 1.0);
	EXPECT_EQ(r.player.getSoundStatus(1), 0);
}

// The status is asked before anything is rendered, so the refusal must come from the start itself.
// The zero wave interval stands second in its list, so checking the first interval alone would not
// be enough.
TEST(QuarnPlayerAppleII, StartsTheRoutinesCannotPlayAreIgnored) {
	struct Row {
		const char *what;
		Bytes data;
	} rows[] = {
	    {"loop 0", sound(2, 0, {2, 16, 255})},
	    {"sweep delta 0", sound(1, 1, {0, 3, 10, 15, 0})},
	    {"sweep count 0", sound(1, 1, {1, 0, 10, 15, 0})},
	    {"sweep interval 0", sound(1, 1, {1, 3, 0, 15, 0})},
	    {"sweep cut short", sound(1, 1, {1, 3})},
	    {"wave count 0", sound(2, 1, {0, 16, 255})},
	    {"wave interval 0", sound(3, 1, {2, 16, 0, 255})},
	    {"noise 0", sound(5, 1, {0})},
	    {"too short", {0, 0, 0, 0, 2}},
	};
	for (const Row &row : rows) {
		AppleRig r;
		r.put(1, row.data);
		r.player.startSound(1);
		EXPECT_EQ(r.player.getSoundStatus(1), 0) << row.what;
	}
	// Parameters that run out end the routine rather than read on.
	AppleRig r;
	// With no 255 at the end, running out of data closes a pass and the loop still repeats:
	// intervals 16 and 20 give 4 periods each, 16 toggles a pass, 32 in two.
	r.put(1, sound(2, 2, {2, 16, 20}));
	r.put(2, sound(4, 1, {20, 30}));
	r.player.startSound(1);
	r.render();
	EXPECT_EQ(r.player.toggles(), 2u * (2 * 4 + 2 * 4));
	r.player.startSound(2);
	r.render();
	EXPECT_EQ(r.player.getSoundStatus(2), 0);
	r.player.startSound(9);
	EXPECT_EQ(r.player.getSoundStatus(9), 0);
}

// A sound of type 0 ends the one playing and does not count as playing itself.
TEST(QuarnPlayerAppleII, TypeZeroAndStopsSilence) {
	AppleRig r;
	r.put(1, sound(2, 1, {2, 16, 255}));
	r.put(2, sound(0, 1, {}));
	r.player.startSound(1);
	r.player.startSound(2);
	EXPECT_EQ(r.player.getSoundStatus(1), 0);
	EXPECT_EQ(r.player.getSoundStatus(2), 0);
	r.player.startSound(1);
	r.player.stopSound(1);
	int16 buf[64];
	EXPECT_EQ(r.player.readBuffer(buf, 64), 0);
}

} // namespace

namespace {

// No samples are compared here: the test is that starts, stops and status calls can overlap with
// rendering and still leave the player silent.
TEST(QuarnPlayerAppleII, StartsAndStopsWhileTheMixerRenders) {
	AppleRig r;
	r.put(1, sound(2, 3, {2, 16, 40, 255}));
	r.put(2, sound(5, 1, {3}));
	std::atomic<bool> done(false);
	std::thread audio([&]() {
		int16 buf[512];
		while (!done)
			r.player.readBuffer(buf, 512);
	});
	for (int i = 0; i < 2000; ++i) {
		r.player.startSound(1 + i % 2);
		// Sound 1 is stopped both just after its own start (i = 0) and just after sound 2's (i =
		// 3).
		if (i % 3 == 0)
			r.player.stopSound(1);
		r.player.getSoundStatus(1);
	}
	r.player.stopAllSounds();
	// The thread uses the rig by reference, so it must be told to finish and be joined before the
	// rig goes out of scope.
	done = true;
	audio.join();
	EXPECT_EQ(r.player.getSoundStatus(1), 0);
}

} // namespace

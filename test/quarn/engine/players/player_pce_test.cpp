// The PC-Engine sound player and its wave generator: the tick length, the volume table, the
// pitch of a channel, the built-in sounds' ends, ties under one envelope and numbers it has not.
#include "engines/quarn/players/player_pce.h"
#include "sound_rig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::SoundRig;

// The vm and mixer() belong to the base, which is built before the player and destroyed after it,
// so both outlive the player that holds them.
struct PceRig : SoundRig {
	PceRig() : SoundRig(3, GID_LOOM), player(&vm, mixer()) {}
	Player_PCE player;
};

TEST(QuarnPlayerPce, ATickIsTheRatesSixtiethAndABit) {
	PceRig r;
	// The tick length is cut down to whole samples, not rounded: 44100 / 60.2698 is about 731.7
	// and gives 731.
	EXPECT_EQ(r.player.samplesPerTick(), (int)(r.mixer()->getOutputRate() / 60.269817483836206));
	EXPECT_EQ((int)(44100 / 60.269817483836206), 731);
	// readBuffer always fills what is asked, across tick boundaries.
	std::vector<int16> buf(3000);
	EXPECT_EQ(r.player.readBuffer(buf.data(), 3000), 3000);
}

TEST(QuarnPlayerPce, VolumeTable) {
	const int expected[31] = {341, 287, 241, 203, 171, 143, 121, 101, 85, 72, 60, 51, 42, 36, 30, 25,
	                          21,  18,  15,  12,  10,  9,   7,   6,   5,  4,  3,  3,  2,  2,  1};
	for (int k = 0; k < 31; ++k)
		EXPECT_EQ(PcePsg::volumeTable(k), expected[k]) << k;
	// Step 30 still sounds at 1. Step 31 breaks off the curve of roughly 0.84 per step and is
	// exactly silent.
	EXPECT_EQ(PcePsg::volumeTable(31), 0);
}

TEST(QuarnPlayerPce, APsgChannelSoundsAtClockOver32Periods) {
	for (int period : {400, 212}) {
		const int rate = 44100;
		PcePsg psg(3579545.0, rate);
		// The order matters: register 0 selects the channel the later writes go to, and setting
		// then clearing 0x40 in register 4 rewinds the wave index, so the 32 writes to register 6
		// fill the wave from its start. Only then does 0x9F switch the channel on at full volume.
		psg.write(0, 0);
		psg.write(2, period & 0xFF);
		psg.write(3, period >> 8);
		psg.write(5, 0xFF);
		psg.write(4, 0x40);
		psg.write(4, 0);
		for (int i = 0; i < 32; ++i)
			psg.write(6, i < 16 ? 0x1E : 0x01);
		psg.write(4, 0x9F);
		std::vector<int16> out(2 * rate);
		psg.render(out.data(), rate);
		EXPECT_NE(out[10], 0);
		const double f = QuarnTest::peakFrequency(out, 2, rate);
		if (f > 0) {
			// Sixteen high and sixteen low steps make one cycle per 32 periods: 3579545 / (32 *
			// 400) is about 279.7 Hz, and period 212 gives about 527.6 Hz.
			EXPECT_NEAR(f, 3579545.0 / (32 * period), 2.0) << period;
		}
	}
}

TEST(QuarnPlayerPce, SoundZeroEndsEveryChannelAndStatusIgnoresTheNumber) {
	PceRig r;
	EXPECT_EQ(r.player.getSoundStatus(1), 0);
	r.player.startSound(1);
	EXPECT_EQ(r.player.getSoundStatus(77), 1);
	r.player.tickForTest();
	EXPECT_TRUE(r.player.channelActive(0));
	EXPECT_FALSE(r.player.channelActive(2)) << "an empty stream ends at once";
	r.player.startSound(0);
	r.player.tickForTest();
	for (int k = 0; k < 6; ++k)
		EXPECT_FALSE(r.player.channelActive(k)) << k;
	EXPECT_EQ(r.player.getSoundStatus(1), 0);
	// Numbers it has not are ignored.
	r.player.startSound(1);
	r.player.startSound(255);
	r.player.startSound(-3);
	r.player.tickForTest();
	EXPECT_TRUE(r.player.channelActive(0));
}

TEST(QuarnPlayerPce, SoundTensTiedNotesShareOneEnvelope) {
	PceRig r;
	r.player.startSound(10);
	std::vector<int> volumes;
	int notes = 0, last = -1, lastFreq = 0;
	// startSound must mark the channel active at once, or this loop would end before its first
	// tick with no notes counted.
	for (int t = 0; t < 400 && r.player.channelActive(1); ++t) {
		r.player.tickForTest();
		const int f = r.player.channelFrequency(1);
		// A note is counted when the frequency changes, which works because neighbouring notes
		// differ, being 212 or 200.
		if (f != lastFreq) {
			++notes;
			EXPECT_TRUE(f == 212 || f == 200) << f;
			lastFreq = f;
		}
		const int v = r.player.channelVolume(1);
		// Only changes are kept, so a volume held over several ticks does not upset the strict
		// comparison below.
		if (v != last)
			volumes.push_back(v);
		last = v;
		EXPECT_TRUE(r.player.envelopeRunning(1) || !r.player.channelActive(1));
	}
	EXPECT_EQ(notes, 24);
	// One envelope: the volume rises once and then only falls.
	size_t peak = 0;
	while (peak + 1 < volumes.size() && volumes[peak + 1] > volumes[peak])
		++peak;
	// A second attack on a tied note would show up here as a rise after the peak.
	for (size_t i = peak + 1; i < volumes.size(); ++i)
		EXPECT_LT(volumes[i], volumes[i - 1]) << i;
	EXPECT_GT(peak, 0u);
}

TEST(QuarnPlayerPce, ANotesLengthCountsTheChannelsOwnTicks) {
	PceRig r;
	// Sound 1, channel 0: length 8 at unit 15: 120 channel ticks, every second tick.
	r.player.startSound(1);
	int ticks = 0;
	while (r.player.channelActive(0) && ticks < 1000) {
		r.player.tickForTest();
		++ticks;
	}
	// 8 * 15 = 120 channel ticks at every second player tick make 240, and one more tick ends the
	// channel.
	EXPECT_EQ(ticks, 2 * 120 + 1);
	EXPECT_EQ(r.player.channelVolume(0), 0);
}

} // namespace

namespace {

// Nothing is compared here: the test passes when both threads finish without a crash or a
// deadlock. The numbers run from 0 to 12, so stops by sound 0 are mixed in with the starts.
TEST(QuarnPlayerPce, StartsWhileTheMixerRenders) {
	PceRig r;
	std::atomic<bool> done(false);
	std::thread audio([&]() {
		std::vector<int16> buf(1024);
		while (!done)
			r.player.readBuffer(buf.data(), (int)buf.size());
	});
	for (int i = 0; i < 2000; ++i) {
		r.player.startSound(i % 13);
		r.player.getSoundStatus(0);
	}
	done = true;
	audio.join();
	SUCCEED();
}

} // namespace

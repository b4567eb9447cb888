// The Macintosh output stream: its vertical-blank clock, the rate conversion of its group
// buffers with and without interpolation, group divisors and volumes, refused groups,
// 16-bit groups mixed the same to the bit, and playback before it is set up.
#include "engines/quarn/players/mac_audio_stream.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace Quarn;
using ::testing::ElementsAre;

// Counts the ticks with the frame they came in, and feeds a ramp of 8-bit samples (or a
// constant) at 22254 Hz.
struct FakeEngine : VblTaskClientDriver {
	void onVblTick() override { ticks.push_back(*frame); }
	void generateData(int8 *dst, uint32 len, Audio::Mixer::SoundType type, bool) const override {
		for (uint32 i = 0; i < len; ++i)
			dst[i] = type == Audio::Mixer::kSFXSoundType ? (int8)sfxValue : (int8)(next++ * 10 % 120);
	}
	const MacSoundDriver::Status &getDriverStatus(Audio::Mixer::SoundType type) const override {
		return type == Audio::Mixer::kSFXSoundType ? sfx : music;
	}
	MacSoundDriver::Status music{22254u << 16, 1, true, 0}, sfx{22254u << 16, 1, true, 0};
	mutable int next = 0;
	int sfxValue = 50;
	std::vector<int> ticks;
	const int *frame = nullptr;
};

struct StreamRig {
	explicit StreamRig(bool interpolate = false, bool effects = false)
	    : stream(&engine, 44100, false, interpolate, false), tick(&engine, &FakeEngine::onVblTick) {
		engine.frame = &frame;
		stream.initBuffers(1024);
		stream.addVolumeGroup(Audio::Mixer::kMusicSoundType);
		if (effects) {
			stream.addVolumeGroup(Audio::Mixer::kSFXSoundType);
			stream.setMasterVolume(Audio::Mixer::kSFXSoundType, 256);
		}
		stream.setVblCallback(&tick);
	}
	std::vector<int16> read(int frames) {
		std::vector<int16> out;
		int16 s;
		for (int i = 0; i < frames; ++i, ++frame) {
			stream.readBuffer(&s, 1);
			out.push_back(s);
		}
		return out;
	}
	FakeEngine engine;
	MacPlayerAudioStream stream;
	Common::Functor0Mem<void, FakeEngine> tick;
	int frame = 0;
};

TEST(QuarnMacAudioStream, TicksAtTheVerticalBlankRate) {
	StreamRig r;
	r.read(733 * 200);
	ASSERT_GE(r.engine.ticks.size(), 150u);
	// The first tick comes before frame 733 is mixed (the 733rd frame).
	EXPECT_EQ(r.engine.ticks[0], 732);
	int longer = 0;
	for (size_t i = 1; i < r.engine.ticks.size(); ++i) {
		const int gap = r.engine.ticks[i] - r.engine.ticks[i - 1];
		EXPECT_TRUE(gap == 733 || gap == 734) << gap;
		longer += gap == 734;
	}
	// 733.1986 frames on average: about one gap in five is 734.
	EXPECT_NEAR((double)longer / (r.engine.ticks.size() - 1), 0.1986, 0.02);
}

TEST(QuarnMacAudioStream, ConvertsTheDeviceRateWithOrWithoutInterpolation) {
	for (bool interpolate : {false, true}) {
		StreamRig r(interpolate);
		// The first buffer is silence; then the ramp 0, 10, 20 ... arrives.
		std::vector<int16> out = r.read(4000);
		int first = -1;
		for (size_t i = 0; i < out.size(); ++i)
			if (out[i]) {
				first = (int)i;
				break;
			}
		ASSERT_GT(first, 0);
		// Volume 1024, one group, shifted by 2: 256 per sample step.
		std::vector<int> levels;
		for (int i = first; i < first + 40; ++i)
			levels.push_back(out[i] / 256);
		int halfway = 0, repeats = 0;
		for (size_t i = 1; i < levels.size(); ++i) {
			repeats += levels[i] == levels[i - 1];
			halfway += levels[i] % 10 != 0;
		}
		if (interpolate) {
			EXPECT_GT(halfway, 10) << "steps between neighbours";
		} else {
			EXPECT_EQ(halfway, 0);
			// One byte about every second frame.
			EXPECT_NEAR(repeats, 20, 2);
		}
	}
}

TEST(QuarnMacAudioStream, GroupsDivisorsAndVolumes) {
	{
		StreamRig r(false, true);
		r.engine.music.streamDivisor = 0;
		std::vector<int16> out = r.read(4000);
		// Only the effects sound, and the sum is still halved: 50 * 1024 / 2 >> 2.
		EXPECT_EQ(out[3999], 50 * 1024 / 2 / 4);
		r.engine.sfx.streamDivisor = 0;
		EXPECT_EQ(r.read(10)[9], 0);
	}
	TestSupport::LogCapture log;
	StreamRig r(false, true);
	r.stream.addVolumeGroup(Audio::Mixer::kPlainSoundType);
	r.stream.addVolumeGroup(Audio::Mixer::kSpeechSoundType);
	r.stream.addVolumeGroup(Audio::Mixer::kMusicSoundType);
	EXPECT_EQ(r.stream.numGroups(), 2);
	const struct { int volume, expected; } rows[] = {{256, 1024}, {300, 1024}, {0, 0}, {128, 430}};
	for (const auto &row : rows) {
		r.stream.setMasterVolume(Audio::Mixer::kSFXSoundType, (uint16)row.volume);
		EXPECT_EQ(r.stream.groupVolume(1), row.expected) << row.volume;
	}
	EXPECT_THAT(log.warnings(),
	            ElementsAre("addVolumeGroup(): Group 'kPlainSoundType' cannot be added, since this is the default, "
	                        "when no groups are defined",
	                        "addVolumeGroup(): Group 'kSpeechSoundType' is not supported.",
	                        "setMasterVolume(): Volume 300 out of range (0, 256)"));
}

// 16-bit mono output without interpolation, as the sampled synthesizers play, hashed: a faster
// mixing must keep every sample. The groups run at the output rate and below it, their
// divisors and volumes change at vertical blanks, and blocks of random lengths are read.
TEST(QuarnMacAudioStream, SixteenBitGroupsMixTheSameToTheBit) {
	struct Words : VblTaskClientDriver {
		void onVblTick() override {
			++ticks;
			if (ticks % 7 == 0)
				music.streamDivisor = (music.streamDivisor + 1) % 4;
			if (stream && ticks % 5 == 0)
				stream->setMasterVolume(Audio::Mixer::kSFXSoundType, (uint16)(ticks * 37 % 257));
		}
		void generateData(int8 *dst, uint32 len, Audio::Mixer::SoundType, bool) const override {
			for (uint32 i = 0; i + 1 < len; i += 2) {
				seed = seed * 1103515245u + 12345u;
				const int16 v = (int16)(seed >> 16);
				memcpy(dst + i, &v, 2);
			}
		}
		const MacSoundDriver::Status &getDriverStatus(Audio::Mixer::SoundType type) const override {
			return type == Audio::Mixer::kSFXSoundType ? sfx : music;
		}
		MacSoundDriver::Status music{44100u << 16, 1, true, 0}, sfx{44100u << 16, 1, true, 0};
		mutable uint32 seed = 122;
		int ticks = 0;
		MacPlayerAudioStream *stream = nullptr;
	};
	const struct {
		uint32 musicRate, sfxRate;
		bool effects;
		uint16 volumeShift;
		uint64 hash;
	} rows[] = {{44100, 44100, true, 0, 10517097864238908841ull}, {44100, 44100, false, 0, 8289390363752386405ull},
	            {22254, 44100, true, 0, 16473624561412648075ull}, {22254, 11127, true, 0, 12182645429139538837ull},
	            {44100, 44100, true, 6, 3598285213387351366ull},  {30000, 30000, false, 6, 4213930745619248014ull}};
	for (const auto &row : rows) {
		SCOPED_TRACE(testing::Message() << row.musicRate << " " << row.sfxRate << " " << row.effects << " "
		                                << row.volumeShift);
		Words engine;
		engine.music.deviceRate = row.musicRate << 16;
		engine.sfx.deviceRate = row.sfxRate << 16;
		MacPlayerAudioStream stream(&engine, 44100, false, false, true);
		Common::Functor0Mem<void, Words> tick(&engine, &Words::onVblTick);
		stream.initBuffers(1024);
		stream.addVolumeGroup(Audio::Mixer::kMusicSoundType);
		if (row.effects)
			stream.addVolumeGroup(Audio::Mixer::kSFXSoundType);
		stream.setVblCallback(&tick);
		stream.setShifts(row.volumeShift, 5);
		engine.stream = &stream;
		uint32 lengths = 7;
		uint64 hash = 14695981039346656037ull;
		std::vector<int16> out(2000);
		for (int block = 0; block < 300; ++block) {
			lengths = lengths * 1664525u + 1013904223u;
			const int n = 1 + (int)(lengths >> 8) % 2000;
			stream.readBuffer(out.data(), n);
			for (int i = 0; i < n; ++i)
				for (int b = 0; b < 2; ++b)
					hash = (hash ^ (byte)((uint16)out[i] >> (8 * b))) * 1099511628211ull;
		}
		EXPECT_GT(engine.ticks, 300);
		EXPECT_EQ(hash, row.hash);
	}
}

TEST(QuarnMacAudioStreamDeathTest, PlaybackBeforeItIsSetUp) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	FakeEngine engine;
	int16 s[2];
	EXPECT_DEATH(
	    {
		    MacPlayerAudioStream stream(&engine, 44100, false, true, true);
		    stream.readBuffer(s, 2);
	    },
	    "readBuffer\\(\\): initBuffers\\(\\) must be called before playback");
	EXPECT_DEATH(
	    {
		    MacPlayerAudioStream stream(&engine, 44100, false, true, true);
		    stream.initBuffers(1024);
		    stream.readBuffer(s, 2);
	    },
	    "readBuffer\\(\\): initDrivers\\(\\) must be called before playback");
}

} // namespace

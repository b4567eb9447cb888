/*
 * Checks how the mixer managers read their settings, open a device and move sound to it. The first
 * tests work without real output: they ask for the specification, make init() fail, step the null
 * mixer by hand, or replace openDevice() to see how it is called. The last two run the SDL mixer
 * on SDL's disk driver through playToDisk() and have sox measure the raw file. The driver is
 * picked through the environment, so it has to be set before init() and put back to dummy
 * afterwards.
 */
#include "backends/mixer/null/null-mixer.h"
#include "backends/mixer/sdl/sdl-mixer.h"
#include "backends/watched_stream.h"
#include "support/audio/test_stream.h"
#include "support/log_capture.h"
#include "support/outside_tool.h"

#include "common/config-manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/stat.h>

using testing::Contains;
using testing::HasSubstr;

namespace {

// Every test starts and ends with an empty configuration.
class MixerManagerTest : public testing::Test {
protected:
	MixerManagerTest() { Common::ConfigManager::destroy(); }
	~MixerManagerTest() override { Common::ConfigManager::destroy(); }
	TestSupport::LogCapture _log;
};

TEST_F(MixerManagerTest, WantedSpecificationFollowsTheSettings) {
	// Each row makes at most one setting. The default buffer grows with the rate, 1024 at 44100
	// and 2048 at 48000, and a configured size is rounded down to a power of two, 3000 to 2048.
	// The last row sets the size in the active game's domain, where it has no effect.
	const struct {
		const char *key;
		const char *value;
		const char *domain; // null: the application domain
		int freq, channels, samples;
		const char *warning; // null: none
	} cases[] = {
	    {nullptr, nullptr, nullptr, 44100, 2, 1024, nullptr},
	    {"output_rate", "48000", nullptr, 48000, 2, 2048, nullptr},
	    {"output_rate", "0", nullptr, 44100, 2, 1024, nullptr},
	    {"output_rate", "-5", nullptr, 44100, 2, 1024, "Ignoring the output rate -5: it must lie between 1 and 384000"},
	    {"output_rate", "fast", nullptr, 44100, 2, 1024, "Ignoring the setting output_rate: 'fast' is not a number"},
	    {"output_channels", "1", nullptr, 44100, 1, 1024, nullptr},
	    {"output_channels", "6", nullptr, 44100, 2, 1024,
	     "Ignoring 6 output channels: only mono and stereo are supported"},
	    {"audio_buffer_size", "3000", nullptr, 44100, 2, 2048, nullptr},
	    {"audio_buffer_size", "256", nullptr, 44100, 2, 256, nullptr},
	    {"audio_buffer_size", "32768", nullptr, 44100, 2, 32768, nullptr},
	    {"audio_buffer_size", "100", nullptr, 44100, 2, 1024,
	     "Ignoring the audio buffer size 100: it must lie between 256 and 32768"},
	    {"audio_buffer_size", "40000", nullptr, 44100, 2, 1024,
	     "Ignoring the audio buffer size 40000: it must lie between 256 and 32768"},
	    {"audio_buffer_size", "512", "game", 44100, 2, 1024, nullptr},
	};
	for (const auto &c : cases) {
		Common::ConfigManager::destroy();
		_log.clear();
		if (c.key) {
			if (c.domain) {
				ConfMan.addGameDomain(c.domain);
				ConfMan.setActiveDomain(c.domain);
			}
			ConfMan.set(c.key, c.value, c.domain ? c.domain : Common::ConfigManager::kApplicationDomain);
		}
		SdlMixerManager manager;
		// init() is not called: the specification comes from the settings alone. The 44100 passed
		// in comes back wherever no usable output_rate is set.
		const SDL_AudioSpec spec = manager.getAudioSpec(44100);
		const std::string label = std::string(c.key ? c.key : "none") + "=" + (c.value ? c.value : "");
		EXPECT_EQ(spec.freq, c.freq) << label;
		EXPECT_EQ(spec.channels, c.channels) << label;
		EXPECT_EQ(spec.samples, c.samples) << label;
		EXPECT_EQ(spec.format, AUDIO_S16SYS) << label;
		if (c.warning)
			EXPECT_THAT(_log.warnings(), Contains(std::string(c.warning))) << label;
		else
			EXPECT_TRUE(_log.warnings().empty()) << label;
	}
}

TEST_F(MixerManagerTest, DisabledOrMissingAudioLeavesTheManagerWithoutAMixer) {
	ConfMan.setBool("disable_sdl_audio", true);
	{
		SdlMixerManager manager;
		manager.init();
		EXPECT_EQ(manager.getMixer(), nullptr);
	}
	EXPECT_THAT(_log.warnings(),
	            Contains(std::string("SDL audio subsystem was forcibly disabled by disable_sdl_audio option")));

	ConfMan.setBool("disable_sdl_audio", false);
	setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
	// The count below must see only this failure, not the warning of the disabled case.
	_log.clear();
	{
		SdlMixerManager manager;
		manager.init();
		EXPECT_EQ(manager.getMixer(), nullptr);
	}
	ASSERT_EQ(_log.warnings().size(), 1u);
	EXPECT_THAT(_log.warnings()[0], HasSubstr("Could not initialize SDL audio subsystem: "));
	setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST_F(MixerManagerTest, NullMixerPlaysStreamsToTheirEndWithoutADevice) {
	NullMixerManager manager;
	manager.init();
	ASSERT_NE(manager.getMixer(), nullptr);
	EXPECT_TRUE(manager.isNullDevice());
	EXPECT_EQ(manager.getMixer()->getOutputRate(), 22050u);

	// 1024 stereo frames: two buffers of 512 frames each.
	Audio::SoundHandle handle;
	manager.getMixer()->playStream(Audio::Mixer::kPlainSoundType, &handle,
	                               new TestSupport::VectorStream(std::vector<int16_t>(2048, 1000), 22050, true), -1,
	                               Audio::Mixer::kMaxChannelVolume, 0, DisposeAfterUse::YES, false, false);
	manager.update(2);
	EXPECT_TRUE(manager.getMixer()->isSoundHandleActive(handle)) << "every second call mixes";
	manager.suspendAudio();
	// Four updates would be more than enough to finish the stream, as three do after the resume.
	for (int i = 0; i < 4; ++i)
		manager.update();
	EXPECT_TRUE(manager.getMixer()->isSoundHandleActive(handle)) << "nothing plays while suspended";
	EXPECT_EQ(manager.resumeAudio(), 0);
	// The first resume undid the suspension, so the second finds nothing to undo and says so with
	// -2.
	EXPECT_EQ(manager.resumeAudio(), -2);
	manager.update();
	manager.update();
	manager.update();
	EXPECT_FALSE(manager.getMixer()->isSoundHandleActive(handle));
}

// A device that offers what it was told, asked through SDL with no out-parameter, or
// something else when SDL may choose.
class OfferingMixer : public SdlMixerManager {
public:
	int offeredChannels = 2;
	Uint16 offeredFormat = AUDIO_S16SYS;
	// One entry per call of openDevice(), true if it was given somewhere to store what the device
	// obtained.
	std::vector<bool> askedWithOut;

protected:
	int openDevice(SDL_AudioSpec *desired, SDL_AudioSpec *obtained) override {
		askedWithOut.push_back(obtained != nullptr);
		if (obtained) {
			*obtained = *desired;
			obtained->channels = offeredChannels;
			obtained->format = offeredFormat;
		}
		return 0;
	}
	// No device was really opened, so there is none to start.
	void startAudio() override {}
};

// SDL converts to what is asked, whatever the device: the mixer is made at the asked rate and
// layout before the device opens, and the device is opened once.
TEST_F(MixerManagerTest, TheDeviceIsOpenedOnceForSdlToConvertToTheMixersLayout) {
	const struct {
		int channels;
		Uint16 format;
	} cases[] = {{2, AUDIO_S16SYS}, {1, AUDIO_S16SYS}, {6, AUDIO_S16SYS}, {0, AUDIO_S16SYS}, {2, AUDIO_F32SYS}};
	for (const auto &c : cases) {
		_log.clear();
		OfferingMixer manager;
		manager.offeredChannels = c.channels;
		manager.offeredFormat = c.format;
		manager.init();
		ASSERT_NE(manager.getMixer(), nullptr) << c.channels;
		EXPECT_TRUE(manager.askedWithOut.empty()) << "not opened by init";
		EXPECT_EQ(manager.getMixer()->getOutputRate(), 44100u);
		EXPECT_TRUE(manager.getMixer()->getOutputStereo());
		EXPECT_TRUE(manager.openAudio());
		EXPECT_TRUE(manager.openAudio()) << "already open";
		// One entry means the second openAudio() opened nothing, and false means that SDL was
		// given no place for an obtained format. The odd offers, 6 or 0 channels or float samples,
		// therefore never reach the manager.
		EXPECT_EQ(manager.askedWithOut, std::vector<bool>({false})) << c.channels;
		EXPECT_TRUE(_log.warnings().empty()) << c.channels;
	}
}

TEST_F(MixerManagerTest, ResumingWithoutSuspendingChangesNothing) {
	SdlMixerManager manager;
	EXPECT_EQ(manager.resumeAudio(), -2);
}

using TestSupport::WatchedStream;

struct SoxStat {
	// An amplitude of -1 means that sox printed no such line; silence measures 0.
	double roughFrequency = 0, rmsAmplitude = -1;
};

// sox's statistics of one channel of the raw 16-bit file, leading silence trimmed when asked.
SoxStat soxStat(const std::string &file, int rate, int channels, int channel, bool trim = true) {
	std::string output;
	// remix counts channels from 1, -n discards the sound, and 2>&1 is needed because stat prints
	// to the error output. The silence effect cuts the start until the level passes 1%, so that
	// the quiet before the tone does not lower the measured values.
	const std::string cmd = "sox -t raw -r " + std::to_string(rate) + " -e signed -b 16 -c " +
	                        std::to_string(channels) + " " + TestSupport::shellQuote(file) + " -n remix " +
	                        std::to_string(channel) + (trim ? " silence 1 0.001 1%" : "") + " stat 2>&1";
	TestSupport::runTool(cmd, &output);
	SoxStat stat;
	for (const std::string &line : TestSupport::splitLines(output)) {
		// Both labels are 18 characters long, spaces included; the number starts after them.
		if (line.rfind("Rough   frequency:", 0) == 0)
			stat.roughFrequency = atof(line.c_str() + 18);
		else if (line.rfind("RMS     amplitude:", 0) == 0)
			stat.rmsAmplitude = atof(line.c_str() + 18);
	}
	return stat;
}

// A 441 Hz tone on the left channel only, for a second at the rate.
std::vector<int16_t> leftTone(int rate) {
	std::vector<int16_t> samples;
	for (int i = 0; i < rate; ++i) {
		// The peak of 12000 is about 0.37 of full scale, an RMS of 0.26, well above the limits of
		// 0.1 and 0.05 that the file tests set.
		samples.push_back((int16_t)(12000 * sin(2 * M_PI * 441 * i / rate)));
		samples.push_back(0);
	}
	return samples;
}

// Plays the tone through the SDL mixer on the disk driver until half of it was mixed.
void playToDisk(const std::string &file) {
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
	{
		SdlMixerManager manager;
		manager.init();
		ASSERT_NE(manager.getMixer(), nullptr);
		ASSERT_TRUE(manager.openAudio());
		const int rate = manager.getMixer()->getOutputRate();
		// Two values make a frame, so the tone has twice rate values and the last argument marks
		// its half.
		WatchedStream *stream = new WatchedStream(leftTone(rate), rate, true, rate);
		Audio::SoundHandle handle;
		manager.getMixer()->playStream(Audio::Mixer::kPlainSoundType, &handle, stream, -1,
		                               Audio::Mixer::kMaxChannelVolume, 0, DisposeAfterUse::NO, false, false);
		EXPECT_TRUE(stream->waitUntilReached());
		// Order matters: SDL mixes on its own thread, so the sound is stopped and the device
		// suspended before the stream, which DisposeAfterUse::NO leaves to this function, is
		// deleted.
		manager.getMixer()->stopHandle(handle);
		manager.suspendAudio(); // no more callbacks into the stream
		delete stream;
	}
	setenv("SDL_AUDIODRIVER", "dummy", 1);
}

long fileSize(const std::string &path) {
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? (long)st.st_size : -1;
}

TEST_F(MixerManagerTest, DiskDeviceHoldsTheMixedOutputAtTheDefaultSpecification) {
	if (!TestSupport::requireTool("sox"))
		GTEST_SKIP() << "sox is not installed";
	TestSupport::TempFile file("", ".raw");
	// The specification lines are debug output, so the level is raised before the mixer starts.
	g_debugLevel = 1;
	playToDisk(file.path());
	EXPECT_THAT(_log.debugLines(), Contains(std::string("Output sample rate: 44100 Hz\n")));
	EXPECT_THAT(_log.debugLines(), Contains(std::string("Output buffer size: 1024 samples\n")));
	EXPECT_THAT(_log.debugLines(), Contains(std::string("Output channels: 2\n")));
	const long size = fileSize(file.path());
	ASSERT_GT(size, 0);
	EXPECT_EQ(size % (1024 * 4), 0) << "whole buffers of 1024 stereo frames";
	// The right channel is not trimmed: it is silent throughout, and trimming would leave nothing
	// to measure.
	const SoxStat left = soxStat(file.path(), 44100, 2, 1), right = soxStat(file.path(), 44100, 2, 2, false);
	// sox estimates the frequency roughly, so 3%, about 13 Hz, is allowed either way.
	EXPECT_NEAR(left.roughFrequency, 441, 441 * 0.03);
	EXPECT_GT(left.rmsAmplitude, 0.1);
	EXPECT_LT(right.rmsAmplitude, 0.001);
}

TEST_F(MixerManagerTest, DiskDeviceFollowsConfiguredRateChannelsAndBufferSize) {
	if (!TestSupport::requireTool("sox"))
		GTEST_SKIP() << "sox is not installed";
	ConfMan.set("output_rate", "22050");
	ConfMan.set("output_channels", "1");
	ConfMan.set("audio_buffer_size", "512");
	TestSupport::TempFile file("", ".raw");
	playToDisk(file.path());
	const long size = fileSize(file.path());
	ASSERT_GT(size, 0);
	EXPECT_EQ(size % (512 * 2), 0) << "whole buffers of 512 mono frames";
	// The mixer folds the stereo tone into the one channel.
	const SoxStat mono = soxStat(file.path(), 22050, 1, 1);
	EXPECT_NEAR(mono.roughFrequency, 441, 441 * 0.03);
	// Averaged with the silent right channel, the tone falls to an RMS of about 0.13, so the limit
	// is lower than for stereo.
	EXPECT_GT(mono.rmsAmplitude, 0.05);
}

} // namespace

// A Euphony song through the FM-Towns chip, the real mixer and SDL's disk audio driver: sox
// hears the note at the chip's pitch for its F-number and block.
#include "audio/softsynth/fmtowns_pc98/euphony.h"
#include "backends/mixer/sdl/sdl-mixer.h"
#include "common/config-manager.h"
#include "support/audio/euphony_instrument.h"
#include "support/log_capture.h"
#include "support/outside_tool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Tells the test when the song has ended itself.
class WatchedPlayer : public EuphonyPlayer {
public:
	using EuphonyPlayer::EuphonyPlayer;
	void timerCallback(int timerId) override {
		EuphonyPlayer::timerCallback(timerId);
		// Only a song that was seen playing can end: ticks before its start say nothing.
		if (isPlaying()) {
			_started = true;
			return;
		}
		if (!_started)
			return;
		std::lock_guard<std::mutex> lock(_m);
		_ended = true;
		_cv.notify_all();
	}
	bool waitForEnd() {
		std::unique_lock<std::mutex> lock(_m);
		return _cv.wait_for(lock, std::chrono::seconds(60), [this] { return _ended; });
	}

private:
	std::mutex _m;
	std::condition_variable _cv;
	bool _ended = false;
	bool _started = false; // the audio thread's alone
};

TEST(EuphonySong, PlaysThroughTheDiskDriverAtItsPitch) {
	if (!TestSupport::requireTool("sox"))
		GTEST_SKIP() << "sox is not installed";
	Common::ConfigManager::destroy();
	TestSupport::LogCapture log;
	TestSupport::TempFile file("", ".raw");
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", file.path().c_str(), 1);
	{
		SdlMixerManager manager;
		manager.init();
		ASSERT_TRUE(manager.openAudio()); // the program opens it after its first graphics set-up
		ASSERT_NE(manager.getMixer(), nullptr);
		ASSERT_EQ(manager.getMixer()->getOutputRate(), 44100u);
		{
			WatchedPlayer player(manager.getMixer());
			ASSERT_TRUE(player.init());
			const std::vector<uint8> instrument = TestSupport::euphonySineInstrument();
			ASSERT_EQ(player.driver()->loadInstrument(0, 1, instrument.data(), (uint32)instrument.size()), 0);
			ASSERT_EQ(player.setTempo(120), 0);
			// Program 1, then note 69 for 200 ticks, then the end.
			const uint8 song[] = {
			    0xC0, 0, 0,  0, 1,  0,   // program change
			    0x90, 0, 1,  0, 69, 100, // note on at tick 1
			    0x00, 8, 12, 0, 0,  64,  // its duration: 200 ticks
			    0xFE, 0, 0,  0, 0,  0,   // end
			};
			ASSERT_EQ(player.startTrack(song, (int)sizeof(song), 0x33), 0);
			EXPECT_TRUE(player.waitForEnd());
			manager.suspendAudio(); // no more callbacks into the chip
		}
	}
	setenv("SDL_AUDIODRIVER", "dummy", 1);

	std::string out;
	const std::string cmd = "sox -t raw -r 44100 -e signed -b 16 -c 2 " + TestSupport::shellQuote(file.path()) +
	                        " -n remix 1 silence 1 0.01 1% reverse silence 1 0.01 1% stat 2>&1";
	TestSupport::runTool(cmd, &out);
	double frequency = 0, rms = 0;
	for (const std::string &line : TestSupport::splitLines(out)) {
		if (line.rfind("Rough   frequency:", 0) == 0)
			frequency = atof(line.c_str() + 18);
		else if (line.rfind("RMS     amplitude:", 0) == 0)
			rms = atof(line.c_str() + 18);
	}
	// F-number 1038 in block 4 on a 7670454 Hz chip: 1038 x 7670454 / 144 / 2^17.
	const double expected = 1038 * 7670454.0 / 144 / 131072;
	EXPECT_NEAR(frequency, expected, expected * 0.03) << out;
	EXPECT_GT(rms, 0.1) << out;
}

} // namespace

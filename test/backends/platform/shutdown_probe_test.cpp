// The system object goes while sounds play and a timer procedure runs: the audio device and
// the timer thread stop before anything they read is torn down, round after round.
#include "backends/platform/shutdown_probe.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::ShutdownProbe;

TEST(ShutdownProbe, DestroyWhileTheAudioDeviceMixes) {
	for (int i = 0; i < ShutdownProbe::kRounds && !testing::Test::HasFailure(); ++i)
		ShutdownProbe("dummy").round();
}

// Without an audio driver the timer thread paces the silent mixer.
TEST(ShutdownProbe, DestroyWhileTheTimerDrivesTheSilentMixer) {
	for (int i = 0; i < ShutdownProbe::kRounds && !testing::Test::HasFailure(); ++i)
		ShutdownProbe("no-such-driver").round();
}

// Once stopThreads returns, the device is closed and SDL's timer thread is joined: neither
// calls back again, and the managers are all still there.
TEST(ShutdownProbe, NoCallbackAfterTheThreadsStop) {
	for (const char *driver : {"dummy", "no-such-driver"}) {
		std::atomic<bool> stopped(false), late(false);
		TestSupport::ProbeCallbacks callbacks;
		callbacks.onMix = [&] { late = late || stopped; };
		callbacks.onTimer = [&] { late = late || stopped; };
		ShutdownProbe(driver, callbacks).round([&](OSystem_POSIX &system) {
			system.stopThreads();
			stopped = true;
			EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_STOPPED);
			EXPECT_EQ(SDL_WasInit(SDL_INIT_TIMER), 0u);
			system.stopThreads();
			EXPECT_NE(system.getMixer(), nullptr);
			EXPECT_NE(system.getTimerManager(), nullptr);
			system.destroy();
		});
		EXPECT_FALSE(late) << driver;
	}
}

} // namespace

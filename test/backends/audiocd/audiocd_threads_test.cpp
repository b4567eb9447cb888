// The CD stream with the real timer thread and audio thread: run under ThreadSanitizer too.
#include "backends/audiocd/audiocd-stream.h"
#include "backends/audiocd/fake_cd_drive.h"
#include "backends/audiocd/linux/linux-audiocd.h"
#include "backends/audiocd/track_folder.h"
#include "backends/mixer/sdl/sdl-mixer.h"
#include "backends/timer/sdl/sdl-timer.h"
#include "backends/watched_stream.h"
#include "support/test_system.h"

#include "common/config-manager.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

using TestSupport::FakeDrive;

namespace {

// The system's clock is SDL's, as the timer thread's is.
class RealClockSystem : public TestSupport::TestSystem {
public:
	uint32 getMillis(bool = false) override { return SDL_GetTicks(); }
};

class AudioCDThreads : public testing::Test {
protected:
	AudioCDThreads() : _previous(g_system) {
		Common::ConfigManager::destroy();
		g_system = &_system;
		ConfMan.set("cdrom", "0");
	}
	~AudioCDThreads() override {
		g_system = _previous;
		Common::ConfigManager::destroy();
	}

	RealClockSystem _system;
	OSystem *_previous;
	FakeDrive drive;
};

// Waits until the mixer took that many more samples from a silent stream beside the CD.
void waitForMixing(Audio::Mixer *mixer, size_t samples) {
	TestSupport::WatchedStream *watch =
	    new TestSupport::WatchedStream(std::vector<int16_t>(samples, 0), 44100, true, samples);
	Audio::SoundHandle handle;
	mixer->playStream(Audio::Mixer::kPlainSoundType, &handle, watch, -1, 0, 0, DisposeAfterUse::NO, false, false);
	EXPECT_TRUE(watch->waitUntilReached());
	mixer->stopHandle(handle);
	delete watch;
}

TEST_F(AudioCDThreads, StreamsStopAndOverlapWhilePlaying) {
	SdlTimerManager timer;
	SdlMixerManager mixer;
	mixer.init();
	ASSERT_NE(mixer.getMixer(), nullptr);
	ASSERT_TRUE(mixer.openAudio());
	{
		LinuxAudioCDManager cd(FakeDrive::calls(), mixer.getMixer(), &timer);
		ASSERT_TRUE(cd.open());
		ASSERT_TRUE(cd.isDriveOpen());

		// Endless, stopped and destroyed while the timer thread reads and the audio thread mixes.
		ASSERT_TRUE(cd.play(1, -1, 0, 150));
		ASSERT_TRUE(drive.waitForReads(100));
		// Replaced by another: the first is stopped during playback.
		ASSERT_TRUE(cd.play(2, -1, 0, 0));
		const size_t before = drive.reads().size();
		ASSERT_TRUE(drive.waitForReads(before + 20));

		// A second stream beside the manager's: both read ahead at once.
		AudioCDStream *extra = nullptr;
		std::atomic<int> *extraReads = nullptr;
		{
			cdrom_tocentry start = cd.tocEntries()[1], end = cd.tocEntries()[2];
			struct Source : AudioCD::TrackSource {
				int first, last;
				std::atomic<int> reads{0};
				int firstFrame() const override { return first; }
				int endFrame() const override { return last; }
				bool readRawFrame(int frame, int16 *buffer) override {
					TestSupport::fakeDiscFrame(frame, buffer);
					++reads;
					return true;
				}
			};
			Source *source = new Source();
			source->first = start.cdte_addr.msf.second * 75;
			source->last = end.cdte_addr.msf.minute * 4500;
			extraReads = &source->reads;
			extra = new AudioCDStream(source, &timer);
		}
		Audio::SoundHandle extraHandle;
		mixer.getMixer()->playStream(Audio::Mixer::kMusicSoundType, &extraHandle, extra, -1, 255, 0,
		                             DisposeAfterUse::YES, false, false);
		const size_t more = drive.reads().size();
		ASSERT_TRUE(drive.waitForReads(more + 20));
		waitForMixing(mixer.getMixer(), 44100);
		EXPECT_GT(*extraReads, 75) << "the stream beside read ahead too";
		mixer.getMixer()->stopHandle(extraHandle);
		AudioCDStream::reapStoppedReaders();
		EXPECT_TRUE(cd.isPlaying());

		// A short range ends by itself on the audio thread; update then sees it.
		ASSERT_TRUE(cd.play(1, 1, 0, 5));
		waitForMixing(mixer.getMixer(), 2 * 44100);
		cd.update();
		EXPECT_FALSE(cd.isPlaying());
	}
	mixer.stopAudio();
	timer.stopThread();
}

TEST_F(AudioCDThreads, StoppingUnderASlowDriveNeverHoldsUpTheAudioCallback) {
	TestSupport::PulledMixer pulled;
	SdlTimerManager timer;
	LinuxAudioCDManager cd(FakeDrive::calls(), &pulled.mixer, &timer);
	ASSERT_TRUE(cd.open());

	// The audio thread: mixes without pause, counts its callbacks and keeps the longest.
	std::atomic<bool> done{false};
	std::atomic<long> longestMicros{0};
	std::mutex pullLock;
	std::condition_variable pulledMore;
	long pulls = 0;
	std::thread audio([&] {
		while (!done) {
			const auto begin = std::chrono::steady_clock::now();
			pulled.pull(1024);
			const long micros =
			    (long)std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin)
			        .count();
			if (micros > longestMicros)
				longestMicros = micros;
			std::lock_guard<std::mutex> guard(pullLock);
			++pulls;
			pulledMore.notify_all();
		}
	});
	// Whether the audio thread finishes a few more callbacks.
	const auto audioGoesOn = [&] {
		std::unique_lock<std::mutex> guard(pullLock);
		const long from = pulls;
		return pulledMore.wait_for(guard, std::chrono::seconds(60), [&] { return pulls >= from + 3; });
	};

	// A read held back inside the timer thread: deleting the stream, as the mixer does,
	// must not wait for it, nor may the callbacks.
	ASSERT_TRUE(cd.play(1, -1, 0, 0));
	drive.closeGate();
	ASSERT_TRUE(drive.waitUntilAReadWaits());
	Audio::SoundHandle handle;
	{
		// The manager's stop would also reap, which waits for the tick: stop the channel alone.
		struct Peek : LinuxAudioCDManager {
			static Audio::SoundHandle of(const LinuxAudioCDManager &m) {
				return static_cast<const Peek &>(m)._soundHandle;
			}
		};
		handle = Peek::of(cd);
	}
	pulled.mixer.stopHandle(handle);
	EXPECT_FALSE(pulled.mixer.isSoundHandleActive(handle));
	pulled.pull(1024);
	drive.openGate();

	// Then whole stops through the manager while a read-ahead read is held at the drive: the
	// stop waits for that tick, and the audio callbacks go on meanwhile. Counted callbacks,
	// not their length, so that a loaded machine gives the same answer.
	for (int i = 0; i < 3; ++i) {
		const size_t before = drive.reads().size();
		ASSERT_TRUE(cd.play(1, -1, 0, 0));
		ASSERT_TRUE(drive.waitForReads(before + 77)) << "the first second, then the timer's";
		drive.closeGate();
		ASSERT_TRUE(drive.waitUntilAReadWaits());
		std::thread stopper([&] { cd.stop(); });
		EXPECT_TRUE(audioGoesOn()) << "an audio callback waited for the drive while a stream stopped";
		drive.openGate();
		stopper.join();
		EXPECT_FALSE(cd.isPlaying());
	}
	done = true;
	audio.join();
	timer.stopThread();
	printf("Longest audio callback while streams stopped: %ld us\n", (long)longestMicros);
	RecordProperty("longest_callback_us", (int)longestMicros);
}

// The FM-Towns chip hands its CD output levels to the manager as it renders, on the audio thread
// with the mixer's lock held, while the main thread reads the status.
TEST_F(AudioCDThreads, TheVolumeSetOnTheAudioThreadIsReadWithTheStatus) {
	TestSupport::PulledMixer pulled;
	DefaultAudioCDManager cd(&pulled.mixer);
	// Relaxed: they order nothing, so only the manager's own locking keeps the two apart.
	std::atomic<bool> reading{false}, set{false};
	std::thread audio([&] {
		while (!reading.load(std::memory_order_relaxed))
			std::this_thread::yield();
		for (int v = 0; v < 256; ++v) {
			Common::StackLock lock(pulled.mixer.mutex());
			cd.setVolume((byte)v);
			cd.setBalance((int8)(v - 128));
		}
		set.store(true, std::memory_order_relaxed);
	});
	while (!set.load(std::memory_order_relaxed)) {
		cd.getStatus();
		reading.store(true, std::memory_order_relaxed);
	}
	audio.join();
	EXPECT_EQ(cd.getStatus().volume, 255);
	EXPECT_EQ(cd.getStatus().balance, 127);
}

} // namespace

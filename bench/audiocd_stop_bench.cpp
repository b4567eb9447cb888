// The longest audio callback while CD streams start and stop under a slow drive, against the
// same mixing with the stream left playing (what the machine's own preemption gives). A thread of
// ours mixes 1024-frame blocks (23 ms of sound each) without pause through the real mixer,
// the real SDL timer thread reads ahead, and every read it makes takes 100 ms; the main
// thread plays a track, waits for the read-ahead to be under way and stops it again. A
// callback that waited for a read would last 100 ms; one that waited for the main thread's
// play or stop lasts as long as the mixer's lock is held there.
#include "audio/mixer.h"
#include "backends/audiocd/audiocd-stream.h"
#include "backends/audiocd/linux/linux-audiocd.h"
#include "backends/fs/posix/posix-fs-factory.h"
#include "backends/timer/sdl/sdl-timer.h"
#include "common/config-manager.h"
#include "support/test_system.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <linux/cdrom.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <vector>

namespace {

const int kReadDelayMs = 100;
const int kStops = 4;
const int kBlockFrames = 1024;

// A disc of a data track and one audio track behind the drive's calls; reads off the main
// thread take kReadDelayMs, as a drive spinning up would.
struct SlowDisc {
	std::mutex lock;
	std::condition_variable changed;
	long timerReads = 0;
	std::thread::id mainThread = std::this_thread::get_id();

	static SlowDisc *&current() {
		static SlowDisc *disc = nullptr;
		return disc;
	}

	static const int kAudioStart = 150, kLeadOut = 45150;
	static const int kFd = 1000;

	static int open(const char *path, int) {
		if (strcmp(path, "/dev/cdrom") != 0) {
			errno = ENOENT;
			return -1;
		}
		return kFd;
	}
	static int close(int) { return 0; }
	static int stat(const char *path, struct stat *st) {
		if (strcmp(path, "/dev/cdrom") != 0)
			return ::stat(path, st);
		return fstat(kFd, st);
	}
	static int fstat(int, struct stat *st) {
		memset(st, 0, sizeof(*st));
		st->st_mode = S_IFBLK | 0660;
		st->st_rdev = makedev(11, 0);
		return 0;
	}
	static void toMsf(int frame, cdrom_msf0 *msf) {
		msf->minute = (__u8)(frame / 4500);
		msf->second = (__u8)(frame / 75 % 60);
		msf->frame = (__u8)(frame % 75);
	}
	static int ioctl(int, unsigned long request, void *arg) {
		switch (request) {
			case CDROM_GET_CAPABILITY:
				return CDC_PLAY_AUDIO;
			case CDROMREADTOCHDR: {
				cdrom_tochdr *hdr = (cdrom_tochdr *)arg;
				hdr->cdth_trk0 = 1;
				hdr->cdth_trk1 = 2;
				return 0;
			}
			case CDROMREADTOCENTRY: {
				cdrom_tocentry *entry = (cdrom_tocentry *)arg;
				const int track = entry->cdte_track;
				entry->cdte_ctrl = track == 1 ? CDROM_DATA_TRACK : 0;
				toMsf(track == 1 ? 0 : track == 2 ? kAudioStart : kLeadOut, &entry->cdte_addr.msf);
				return 0;
			}
			case CDROMREADRAW: {
				SlowDisc *d = current();
				if (std::this_thread::get_id() != d->mainThread) {
					std::this_thread::sleep_for(std::chrono::milliseconds(kReadDelayMs));
					std::lock_guard<std::mutex> guard(d->lock);
					++d->timerReads;
					d->changed.notify_all();
				}
				int16 *samples = (int16 *)arg;
				for (int i = 0; i < AudioCD::kSamplesPerFrame; ++i)
					samples[i] = (int16)(i * 37);
				return 0;
			}
			default:
				errno = EINVAL;
				return -1;
		}
	}

	static const CDDriveCalls &calls() {
		static const CDDriveCalls table = {open, close, ioctl, stat, fstat};
		return table;
	}

	void waitForTimerReads(long n) {
		std::unique_lock<std::mutex> guard(lock);
		changed.wait(guard, [&] { return timerReads >= n; });
	}
};

// The timer thread's clock is SDL's; so is the system's. The drive search looks at folders.
class SdlClockSystem : public TestSupport::TestSystem {
public:
	SdlClockSystem() { _fsFactory = new POSIXFilesystemFactory(); }
	uint32 getMillis(bool = false) override { return SDL_GetTicks(); }
};

void StopUnderASlowDrive(benchmark::State &state) {
	SdlClockSystem system;
	OSystem *previous = g_system;
	g_system = &system;
	Common::ConfigManager::destroy();
	ConfMan.set("cdrom", "0");
	SlowDisc disc;
	SlowDisc::current() = &disc;

	// Wall time of every callback, and apart those that the scheduler took the core from
	// (the machine's load, not our locks) and those that slept (waited for a lock).
	std::vector<long> callbacks, unpreempted, blocked;
	for (auto _ : state) {
		Audio::MixerImpl mixer(44100, true, kBlockFrames, 2, true);
		mixer.setReady(true);
		SdlTimerManager timer;
		LinuxAudioCDManager cd(SlowDisc::calls(), &mixer, &timer);
		if (!cd.open()) {
			state.SkipWithError("the fake drive did not open");
			break;
		}

		std::atomic<bool> done{false};
		std::thread audio([&] {
			std::vector<int16> block(kBlockFrames * 2);
			while (!done) {
				rusage before, after;
				getrusage(RUSAGE_THREAD, &before);
				const auto begin = std::chrono::steady_clock::now();
				mixer.mixCallback((byte *)block.data(), (uint)(block.size() * sizeof(int16)));
				const auto end = std::chrono::steady_clock::now();
				getrusage(RUSAGE_THREAD, &after);
				const long ns = (long)std::chrono::duration_cast<std::chrono::nanoseconds>(end - begin).count();
				callbacks.push_back(ns);
				if (after.ru_nivcsw == before.ru_nivcsw)
					unpreempted.push_back(ns);
				if (after.ru_nvcsw != before.ru_nvcsw)
					blocked.push_back(ns);
			}
		});
		const bool stopping = state.range(0) != 0;
		for (int i = 0; i < (stopping ? kStops : 1); ++i) {
			long before;
			{
				std::lock_guard<std::mutex> guard(disc.lock);
				before = disc.timerReads;
			}
			if (!cd.play(1, -1, 0, 0)) {
				state.SkipWithError("the track did not play");
				break;
			}
			// Stopped while the timer thread is inside a read; the baseline plays as long
			// and is stopped only after the audio thread ended.
			disc.waitForTimerReads(before + (stopping ? 2 : 2 * kStops));
			if (stopping)
				cd.stop();
		}
		done = true;
		audio.join();
		cd.stop();
		timer.stopThread();
	}

	if (!callbacks.empty()) {
		std::sort(callbacks.begin(), callbacks.end());
		state.counters["callbacks"] = (double)callbacks.size();
		state.counters["p999_us"] = callbacks[callbacks.size() * 999 / 1000] / 1000.0;
		state.counters["longest_us"] = callbacks.back() / 1000.0;
		state.counters["longest_unpreempted_us"] =
		    unpreempted.empty() ? 0 : *std::max_element(unpreempted.begin(), unpreempted.end()) / 1000.0;
		state.counters["blocked"] = (double)blocked.size();
		state.counters["longest_blocked_us"] =
		    blocked.empty() ? 0 : *std::max_element(blocked.begin(), blocked.end()) / 1000.0;
	}
	SlowDisc::current() = nullptr;
	Common::ConfigManager::destroy();
	g_system = previous;
}

// Argument 1: four plays and stops; 0: the baseline, one play as long, no stop meanwhile.
BENCHMARK(StopUnderASlowDrive)
    ->Name("audiocd_stop_under_slow_drive")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

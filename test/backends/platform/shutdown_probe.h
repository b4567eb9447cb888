#ifndef TEST_BACKENDS_PLATFORM_SHUTDOWN_PROBE_H
#define TEST_BACKENDS_PLATFORM_SHUTDOWN_PROBE_H

// The real system object with its threads busy: four endless sounds on the mixer and a 1 ms
// timer procedure that asks the mixer about them, both calling back until the test ends the
// system. The sanitizers judge what happens while it goes.

#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "backends/fs/temp_tree.h"
#include "backends/platform/sdl/posix/posix.h"
#include "backends/platform/test_home.h"
#include "common/events.h"
#include "common/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>

namespace TestSupport {

// Counts the callbacks of one thread; the test waits for the first.
class Arrivals {
public:
	void arrive() {
		std::lock_guard<std::mutex> guard(_lock);
		if (_count++ == 0)
			_changed.notify_all();
	}
	// False when a minute passed without a callback.
	bool waitForFirst() {
		std::unique_lock<std::mutex> guard(_lock);
		return _changed.wait_for(guard, std::chrono::seconds(60), [this] { return _count > 0; });
	}

private:
	std::mutex _lock;
	std::condition_variable _changed;
	int _count = 0;
};

// What the two threads run; a probe adds its own checks through the hooks.
struct ProbeCallbacks {
	std::function<void()> onMix;   // on the thread that mixes
	std::function<void()> onTimer; // on the timer thread
};

// A sound that never ends; every read is an arrival of the mixing thread.
class EndlessSound : public Audio::AudioStream {
public:
	EndlessSound(Arrivals &mixes, const ProbeCallbacks &callbacks) : _mixes(mixes), _callbacks(callbacks) {}
	int readBuffer(int16 *buffer, const int numSamples) override {
		for (int i = 0; i < numSamples; ++i)
			buffer[i] = (int16)(i & 0xFF);
		if (_callbacks.onMix)
			_callbacks.onMix();
		_mixes.arrive();
		return numSamples;
	}
	bool isStereo() const override { return false; }
	int getRate() const override { return 22050; }
	bool endOfData() const override { return false; }

private:
	Arrivals &_mixes;
	const ProbeCallbacks &_callbacks;
};

class ShutdownProbe {
public:
	// audioDriver: an SDL audio driver, or one that does not exist for the silent mixer.
	explicit ShutdownProbe(const char *audioDriver, ProbeCallbacks callbacks = ProbeCallbacks())
	    : _home(_tree, audioDriver), _previous(g_system), _callbacks(std::move(callbacks)) {}
	~ShutdownProbe() { g_system = _previous; }

	// Starts the system as the program's entry and main routine do, and returns once the
	// sounds have been mixed and the timer procedure has run.
	OSystem_POSIX *start() {
		OSystem_POSIX *system = new OSystem_POSIX();
		g_system = system;
		system->init();
		system->initBackend();
		// The main routine's first graphics set-up, after which the audio device opens.
		system->beginGFXTransaction();
		system->initSize(320, 200);
		system->endGFXTransaction();
		_mixer = system->getMixer();
		for (Audio::SoundHandle &handle : _handles)
			_mixer->playStream(Audio::Mixer::kSFXSoundType, &handle, new EndlessSound(_mixes, _callbacks));
		system->getTimerManager()->installTimerProc(timerProc, 1000, this, "shutdown-probe");
		EXPECT_TRUE(_mixes.waitForFirst()) << "no sound was mixed";
		EXPECT_TRUE(_timers.waitForFirst()) << "the timer procedure never ran";
		return system;
	}

	static void pumpEvents(OSystem &system) {
		Common::Event event;
		for (int i = 0; i < 4; ++i) {
			while (system.getEventManager()->pollEvent(event)) {
			}
		}
	}

	// The one round of this probe: start, pump, end through the given step (destroy by default).
	void round(const std::function<void(OSystem_POSIX &)> &end = nullptr) {
		OSystem_POSIX *system = start();
		pumpEvents(*system);
		if (end)
			end(*system);
		else
			system->destroy();
		EXPECT_EQ(g_system, nullptr);
	}

	// Enough rounds for a late callback to meet a torn-down object in practice.
	static const int kRounds = 150;

private:
	static void timerProc(void *refCon) {
		ShutdownProbe *probe = static_cast<ShutdownProbe *>(refCon);
		for (const Audio::SoundHandle &handle : probe->_handles) {
			probe->_mixer->isSoundHandleActive(handle);
			probe->_mixer->getSoundElapsedTime(handle);
		}
		if (probe->_callbacks.onTimer)
			probe->_callbacks.onTimer();
		probe->_timers.arrive();
	}

	TempTree _tree;
	TestHome _home;
	OSystem *_previous;
	ProbeCallbacks _callbacks;
	Arrivals _mixes, _timers;
	Audio::Mixer *_mixer = nullptr;
	Audio::SoundHandle _handles[4];
};

} // namespace TestSupport

#endif

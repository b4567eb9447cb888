#ifndef TEST_SUPPORT_AUDIO_CHIP_SYSTEM_H
#define TEST_SUPPORT_AUDIO_CHIP_SYSTEM_H

// A system object for sound chips: a real mixer that the test drives as the audio thread
// would, and a timer manager whose ticks the test gives by hand. Installed as g_system for
// its scope, like LogCapture (whose warning texts work on it too).

#include "audio/mixer.h"
#include "common/timer.h"
#include "support/log_capture.h"
#include "support/manual_timer.h"
#include "support/test_system.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class ChipSystem : public TestSystem {
public:
	explicit ChipSystem(uint rate = 44100, bool stereo = true)
	    : _previous(g_system), _debugLevel(g_debugLevel), _watcher(Common::currentLogWatcher()) {
		// The mixer's mutex comes from the system object.
		g_system = this;
		_mixer.reset(new Audio::MixerImpl(rate, stereo, 512, 2, true, &zeroClock));
		_mixer->setReady(true);
		_timer = new ManualTimer();
		_timerManager = _timer; // the system object deletes it
	}
	~ChipSystem() override {
		_mixer.reset();
		g_system = _previous;
		g_debugLevel = _debugLevel;
		Common::installLogWatcher(_watcher);
	}
	ChipSystem(const ChipSystem &) = delete;
	ChipSystem &operator=(const ChipSystem &) = delete;

	Audio::Mixer *getMixer() override { return _mixer.get(); }
	Audio::MixerImpl &mixer() { return *_mixer; }
	ManualTimer &timer() { return *_timer; }
	std::vector<std::string> warnings() const { return warningTexts(*this); }

	// Frames of the mixer's output, as one device buffer.
	std::vector<int16> mix(size_t frames) {
		std::vector<int16> out(frames * (_mixer->getOutputStereo() ? 2 : 1));
		_mixer->mixCallback((byte *)out.data(), (uint)(out.size() * sizeof(int16)));
		return out;
	}

private:
	static uint32 zeroClock() { return 0; }

	std::unique_ptr<Audio::MixerImpl> _mixer;
	ManualTimer *_timer;
	OSystem *_previous;
	int _debugLevel;
	Common::LogWatcher _watcher;
};

} // namespace TestSupport

#endif

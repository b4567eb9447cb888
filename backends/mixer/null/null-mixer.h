#ifndef BACKENDS_MIXER_NULL_NULL_MIXER_H
#define BACKENDS_MIXER_NULL_NULL_MIXER_H

#include "backends/mixer/mixer.h"

namespace Common {
class TimerManager;
}

// The silent output used when SDL audio is disabled or fails: a mixer at 22050 Hz whose
// output is thrown away. Driven by a timer, it still plays streams to their end, so that
// a game waiting for a sound does not wait for ever.
class NullMixerManager : public MixerManager {
public:
	// The clock times the channels on the timer thread (see Audio::MixerImpl).
	explicit NullMixerManager(Common::MillisClock clock = nullptr);
	~NullMixerManager() override;

	void init() override;
	// Drives, at its own rate, a mixer made for another output whose device failed; the
	// mixer's users keep the mixer they hold.
	void takeOver(Audio::MixerImpl *mixer);
	void suspendAudio() override;
	int resumeAudio() override;
	bool isNullDevice() const override { return true; }
	// Takes the pacing off the timer; when it returns, the timer no longer mixes.
	void stopAudio() override;

	// Mixes one buffer every callbackPeriod calls.
	void update(uint8 callbackPeriod = 1);

	// Lets the timer call update in real time until the manager goes; the timer manager
	// must outlive this manager.
	void startTimer(Common::TimerManager *timer);

	static const int kOutputRate = 22050;
	static const int kSamples = 2048; // bytes a buffer: 512 stereo or 1024 mono frames of 16 bits

private:
	static void timerProc(void *refCon);

	const Common::MillisClock _clock;
	int _outputRate;
	int _callsCounter;
	int _samples;
	uint8 *_samplesBuf;
	Common::TimerManager *_timer;
};

#endif

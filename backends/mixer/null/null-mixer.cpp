/*
 * Keeps a mixer running without a sound device by mixing into a buffer that nobody reads. The
 * mixer comes from init or from takeOver, and startTimer belongs after either, since it fixes its
 * period from the rate and channels known by then. The timer then calls update through timerProc
 * until stopAudio.
 */
#include "backends/mixer/null/null-mixer.h"

#include "common/timer.h"

NullMixerManager::NullMixerManager(Common::MillisClock clock)
    : _clock(clock), _outputRate(kOutputRate), _callsCounter(0), _samples(kSamples),
      _samplesBuf(new uint8[kSamples * 4]), _timer(nullptr) {}

NullMixerManager::~NullMixerManager() {
	// Must come before the buffer and, in the base destructor, the mixer are freed, as the timer
	// uses both.
	stopAudio();
	delete[] _samplesBuf;
}

void NullMixerManager::stopAudio() {
	// The procedure runs under the timer's lock, which the removal takes: it is not running
	// when this returns.
	if (_timer)
		_timer->removeTimerProc(timerProc);
	_timer = nullptr;
}

void NullMixerManager::init() {
	_mixer = new Audio::MixerImpl(_outputRate, true, _samples, 2, true, _clock);
	assert(_mixer);
	_mixer->setReady(true);
}

void NullMixerManager::takeOver(Audio::MixerImpl *mixer) {
	assert(mixer && !_mixer);
	_mixer = mixer;
	_outputRate = (int)mixer->getOutputRate();
	_mixer->setReady(true);
}

void NullMixerManager::update(uint8 callbackPeriod) {
	if (_audioSuspended)
		return;
	assert(_mixer);
	// Suspended calls are not counted. A period of 3 mixes on calls 3, 6 and 9; 0 mixes on each
	// call and is kept away from the division.
	_callsCounter++;
	if (callbackPeriod == 0 || _callsCounter % callbackPeriod == 0)
		_mixer->mixCallback(_samplesBuf, _samples);
}

void NullMixerManager::startTimer(Common::TimerManager *timer) {
	if (_timer || !timer)
		return;
	_timer = timer;
	// One buffer lasts its frames at the mixer's rate.
	const int frameBytes = _mixer && !_mixer->getOutputStereo() ? 2 : 4;
	// At 22050 Hz in stereo, 2048 bytes are 512 frames, which gives 23219 microseconds.
	const int32 bufferMicros = (int32)((_samples / frameBytes) * 1000000LL / _outputRate);
	_timer->installTimerProc(timerProc, bufferMicros, this, "NullMixerManager");
}

void NullMixerManager::timerProc(void *refCon) {
	static_cast<NullMixerManager *>(refCon)->update(1);
}

void NullMixerManager::suspendAudio() {
	_audioSuspended = true;
}

int NullMixerManager::resumeAudio() {
	if (!_audioSuspended)
		return -2;
	_audioSuspended = false;
	return 0;
}

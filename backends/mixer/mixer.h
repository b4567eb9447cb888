#ifndef BACKENDS_MIXER_MIXER_H
#define BACKENDS_MIXER_MIXER_H

#include "audio/mixer.h"

// Connects the software mixer to an audio output. The manager owns the mixer, which
// exists once init succeeded.
class MixerManager {
public:
	MixerManager() : _mixer(nullptr), _audioSuspended(false) {}
	virtual ~MixerManager() { delete _mixer; }

	virtual void init() = 0;
	Audio::MixerImpl *getMixer() { return _mixer; }
	// Hands the mixer, with its channels, to the caller; the manager keeps none.
	Audio::MixerImpl *releaseMixer() {
		Audio::MixerImpl *mixer = _mixer;
		_mixer = nullptr;
		return mixer;
	}

	virtual void suspendAudio() = 0;
	// 0 when resumed, -1 when the device could not be reopened, -2 when it was not suspended.
	virtual int resumeAudio() = 0;
	virtual bool isNullDevice() const { return false; }
	// Stops the output for good: when it returns, no thread mixes any more. The mixer and its
	// channels stay until the manager goes; the output cannot be resumed.
	virtual void stopAudio() = 0;

protected:
	Audio::MixerImpl *_mixer;
	bool _audioSuspended;
};

#endif

#ifndef AUDIO_SOFTSYNTH_EMUMIDI_H
#define AUDIO_SOFTSYNTH_EMUMIDI_H

// A MIDI driver whose device is rendered in software: an audio stream that the mixer pulls,
// and whose client's timer procedure runs between the rendered pieces, base frequency times a
// second of output, in step with the sound and on the audio thread.

#include "audio/audiostream.h"
#include "audio/mididrv.h"
#include "audio/mixer.h"

class MidiDriver_Emulated : public Audio::AudioStream, public MidiDriver {
public:
	explicit MidiDriver_Emulated(Audio::Mixer *mixer)
	    : _isOpen(false), _mixer(mixer), _timerProc(nullptr), _timerParam(nullptr), _nextTick(0), _samplesPerTick(0),
	      _baseFreq(250) {}

	// Marks the driver open and works out the samples a tick at the stream's rate.
	int open() override {
		_isOpen = true;
		const int rate = getRate();
		_samplesPerTick = ((rate / _baseFreq) << 16) + (((rate % _baseFreq) << 16) / _baseFreq);
		_nextTick = 0;
		return 0;
	}
	bool isOpen() const override { return _isOpen; }

	void setTimerCallback(void *param, Common::TimerManager::TimerProc proc) override {
		_timerProc = proc;
		_timerParam = param;
	}
	uint32 getBaseTempo() override { return 1000000 / _baseFreq; }

	// Renders in pieces that end at the ticks; the first call starts with one.
	int readBuffer(int16 *data, const int numSamples) override {
		const int channels = isStereo() ? 2 : 1;
		int frames = numSamples / channels;
		do {
			const int step = MIN<int>(frames, _nextTick >> 16);
			generateSamples(data, step);
			_nextTick -= step << 16;
			if (!(_nextTick >> 16)) {
				if (_timerProc)
					(*_timerProc)(_timerParam);
				onTimer();
				_nextTick += _samplesPerTick;
			}
			data += step * channels;
			frames -= step;
		} while (frames);
		return numSamples;
	}
	bool endOfData() const override { return false; }

protected:
	// len frames.
	virtual void generateSamples(int16 *buf, int len) = 0;
	virtual void onTimer() {}

	bool _isOpen;
	Audio::Mixer *_mixer;
	Audio::SoundHandle _mixerSoundHandle;

private:
	Common::TimerManager::TimerProc _timerProc;
	void *_timerParam;
	int _nextTick;       // 16.16 samples until the next tick
	int _samplesPerTick; // 16.16

protected:
	int _baseFreq; // ticks a second
};

#endif

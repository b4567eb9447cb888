#ifndef AUDIO_CHIP_H
#define AUDIO_CHIP_H

#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "common/func.h"
#include "common/types.h"

namespace Audio {

// A sound chip, real or emulated, that is also the clock of the music driving it: the driver
// hands it a callback and a frequency, and the chip calls the callback that many times a
// second. The chip interfaces (OPL, CMS, SID) derive from it virtually, so a concrete chip
// has exactly one.
class Chip {
public:
	Chip();
	virtual ~Chip();

	// May be called at any time, also from inside the callback.
	virtual void setCallbackFrequency(int timerFrequency) = 0;

	// Takes the callback (replacing any installed one), then starts pacing.
	void start(Common::Functor0<void> *callback, int timerFrequency);
	// Stops pacing, then deletes the callback: it never runs once this returns.
	void stop();

protected:
	virtual void startCallbacks(int timerFrequency) = 0;
	virtual void stopCallbacks() = 0;

	// Runs the callback if one is installed and valid; the pointer is read anew each time.
	void runCallback();

	Common::Functor0<void> *_callback; // owned
};

// A chip on real hardware, paced by the timer manager on the timer thread. The timer runs at
// the callback frequency up to 100 Hz, and at 100 Hz above, with as many callbacks a tick as
// the frequency asks.
class RealChip : virtual public Chip {
public:
	RealChip();
	~RealChip() override;

	void setCallbackFrequency(int timerFrequency) override;

protected:
	void startCallbacks(int timerFrequency) override;
	void stopCallbacks() override;

	virtual void onTimer();

private:
	static void timerProc(void *refCon);

	uint32 _baseFreq;  // callbacks per second; 0 while stopped
	uint32 _tickCarry; // 0..99: the frequency's remainder carried from tick to tick
};

// An emulated chip: an audio stream the mixer plays permanently. It renders on the audio
// thread and calls the callback between blocks of samples, so the music's time is counted in
// output samples and stays locked to the sound whatever the buffer size.
class EmulatedChip : public AudioStream, virtual public Chip {
public:
	EmulatedChip();
	~EmulatedChip() override;

	int readBuffer(int16 *buffer, const int numSamples) override;
	int getRate() const override;
	bool endOfData() const override { return false; }
	bool endOfStream() const override { return false; }

	// Changes only the period that follows the countdown in progress.
	void setCallbackFrequency(int timerFrequency) override;

protected:
	void startCallbacks(int timerFrequency) override;
	void stopCallbacks() override;

	// Renders exactly numSamples samples of the chip's current state (interleaved when
	// stereo). Never asked for more than one callback period at once.
	virtual void generateSamples(int16 *buffer, int numSamples) = 0;

private:
	int32 _baseFreq;            // callbacks per second; 0 until the first frequency
	int32 _framesUntilCallback; // 16.16: output frames to render before the next callback
	int32 _framesPerCallback;   // 16.16: output frames of one callback period
	SoundHandle _soundHandle;   // the mixer channel that plays the chip
};

// Holds the one place of a kind of chip for its owner's life: a second one is fatal.
class ChipSlot {
public:
	ChipSlot(bool &taken, const char *whenTaken);
	~ChipSlot() { _taken = false; }
	ChipSlot(const ChipSlot &) = delete;
	ChipSlot &operator=(const ChipSlot &) = delete;

private:
	bool &_taken;
};

} // namespace Audio

#endif

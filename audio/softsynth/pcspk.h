#ifndef AUDIO_SOFTSYNTH_PCSPK_H
#define AUDIO_SOFTSYNTH_PCSPK_H

// The PC's built-in speaker: square-wave tones, set directly or queued with their lengths and
// played by the mixer thread without further help from the caller.

#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "audio/null.h"
#include "common/list.h"
#include "common/mutex.h"

namespace Audio {

class PCSpeakerStream : public AudioStream {
public:
	struct Command {
		int32 waveForm;
		float frequency; // Hz
		uint32 length;   // microseconds
		byte volume;
	};

	explicit PCSpeakerStream(int rate);
	~PCSpeakerStream() override;

	// A tone of length milliseconds, or until stop when length is -1. Only the square wave
	// plays directly.
	void play(int wave, int freq, int32 length, byte volume = 20);
	// Appends a tone of length microseconds; the silent waveform gives rests.
	void playQueue(int wave, float freq, uint32 length, byte volume = 20);
	// Empties the queue and lets the current tone sound delay more milliseconds.
	void stop(int32 delay = 0);
	bool isPlaying() const;

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return false; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return false; }
	bool endOfStream() const override { return false; }

private:
	// The queue's next command becomes the tone; false when the queue is empty.
	bool takeCommand();

	mutable Common::Mutex _mutex;
	const int32 _rate;
	int32 _wave;
	bool _playForever;
	int32 _wavePeriod;
	int32 _oscSamples;
	int32 _remainingSamples;
	byte _volume;
	Common::List<Command> _commands;
	bool _commandActive;
};

// Makes the stream and keeps it playing on the mixer as an effect for its whole life.
class PCSpeaker {
public:
	enum WaveForm { kWaveFormSquare = 0, kWaveFormSilence };

	PCSpeaker();
	~PCSpeaker();

	// Stops an earlier stream and, when the mixer is ready, starts one at the mixer's rate.
	void init();
	void quit();

	void play(WaveForm wave, int freq, int32 length);
	void playQueue(WaveForm wave, float freq, uint32 length);
	void stop(int32 delay = 0);
	bool isPlaying() const;

private:
	PCSpeakerStream *_speakerStream;
	SoundHandle _handle;
};

} // namespace Audio

// The two devices: the PC speaker and the PCjr, whose three voices the engine's player makes.
// Neither has a MIDI driver of its own.
class PCSpeakerMusicPlugin : public NullDriverMusicPlugin {
public:
	PCSpeakerMusicPlugin() : NullDriverMusicPlugin("PC Speaker emulator", "pcspk", MT_PCSPK) {}
};

class PCjrMusicPlugin : public NullDriverMusicPlugin {
public:
	PCjrMusicPlugin() : NullDriverMusicPlugin("IBM PCjr emulator", "pcjr", MT_PCJR) {}
};

#endif

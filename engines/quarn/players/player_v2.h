#ifndef ENGINES_QUARN_PLAYERS_PLAYER_V2_H
#define ENGINES_QUARN_PLAYERS_PLAYER_V2_H

// The PC speaker and PCjr sound of the early DOS games: the sequencer joined to a stream the
// mixer plays for the player's whole life, whose reads drive the sequencer at 236 ticks a
// second and render band-limited square waves: one channel at a time on the speaker, three
// tones and a noise on the PCjr.

#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "common/mutex.h"
#include "engines/quarn/players/player_v2base.h"

namespace Quarn {

class Player_V2 : public Audio::AudioStream, public Player_V2Base {
public:
	Player_V2(QuarnEngine *vm, Audio::Mixer *mixer, bool pcjr) : Player_V2(vm, mixer, pcjr, true) {}
	~Player_V2() override;

	const char *name() const override { return "Player_V2"; }

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return true; }
	int getRate() const override { return _sampleRate; }
	bool endOfData() const override { return false; }

	void setMusicVolume(int vol) override;
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;

	// The stream's tick length, in 16.16 samples.
	uint32 tickLength() const { return _nextTickLength; }

protected:
	// startStream: whether the mixer plays the stream at once; a derived player starts it itself
	// once it is whole, since the mixer's thread calls its overrides.
	Player_V2(QuarnEngine *vm, Audio::Mixer *mixer, bool pcjr, bool startStream);
	void startStream();
	// Not under the player's lock: the mixer holds its own while it reads the stream, and the
	// read takes the player's. A derived player stops it in its own destructor.
	void stopStream() { stopThenFree(_mixer, _soundHandle); }

	virtual void generateSpkSamples(int16 *data, uint len);
	virtual void generatePCjrSamples(int16 *data, uint len);

	// Half waves of frequency f on generator channel c at amplitude index a, added to the first
	// sample of each of the len frames; nf: the noise feedback, 0 for a tone.
	void squareGenerator(int channel, int freq, int vol, int noiseFeedback, int16 *sample, uint len);
	// The filter, in place over both halves of every frame.
	void lowPassFilter(int16 *data, uint len);
	// Moves the tick length to a new value (the version-1 player's changing rate).
	void setTickLength(uint32 length) { _nextTickLength = length; }

	const int _sampleRate;
	mutable Common::Mutex _mutex;

	int _freqStep;
	int _decay;
	int _level = 0;
	uint _randomState = 0xF35;
	int _volumeTable[16];
	int _timerCount[4] = {0, 0, 0, 0};
	int _outputBits = 0; // bit n: the level of generator channel n

private:
	Audio::SoundHandle _soundHandle;
	uint32 _nextTick = 0;
	uint32 _nextTickLength;
};

} // namespace Quarn

#endif
